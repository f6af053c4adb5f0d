#pragma once
// The body of the settings window: a narrow list of page names on the left and a stack of
// settings pages on the right. Pages are made on demand from a page id; a page's list row,
// stack index and position in the page list are always the same number. The list paints the
// selection marker and, while a new version is available, a red dot beside the about entry.

#include <QFrame>
#include <QList>
#include <QSharedPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

class QAction;
class QListWidget;
class QStackedWidget;
class KivoSettingsPage;
class KivoToolButton;

class KivoSettingsContainer : public QFrame
{
    Q_OBJECT

public:
    explicit KivoSettingsContainer(QWidget *parent);
    ~KivoSettingsContainer() override;

    virtual QWidget *showDialog(const QString &text, const QStringList &buttons, const QString &text1,
                                const QString &text2, const QString &text3,
                                const std::function<void(KivoToolButton *, bool)> &callback, bool flag,
                                const QVariantList &list);

    KivoSettingsPage *addPage(const QString &pageId);
    KivoSettingsPage *page(const QString &pageId) const;
    QString currentPageId() const;
    void setCurrentPage(const QString &pageId);
    void setPageVisible(const QString &pageId, bool visible);
    void setPageParams(const QVariantMap &params);
    void setRedDotAction(const QSharedPointer<QAction> &action);
    void refreshAboutRow();
    void retranslate();
    void showUpgradeCheckResult(bool needUpgrade, bool isForce, int errorCode);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void currentPageChanged(QString fromItem, QString toItem);

public slots:
    void onPageStackChanged(int index);

private:
    KivoSettingsPage *createPage(const QString &pageId);
    void paintOverlay();
    void fitRowPitch();

    int m_currentIndex = -1;
    QList<int> m_hiddenRows;
    QListWidget *m_pageList = nullptr;
    QStackedWidget *m_pageStack = nullptr;
    QList<KivoSettingsPage *> m_pages;
    QVariantMap m_pageParams;
    QSharedPointer<QAction> m_redDotAction;
    int m_aboutRow = 5;
    int m_rowPitch = 40;
};
