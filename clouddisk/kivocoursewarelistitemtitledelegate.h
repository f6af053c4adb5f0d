#pragma once
// Title cell of a document list: type icon, name and transfer state (upload or cache progress
// with a cancel button, converting with animated dots, failures with a retry icon, the
// not-cached marker). Presses become open, cancel and retry requests; resting on a failure text
// asks for the reason tip. Also the inline rename editor, which keeps a file's extension.

#include <QFont>
#include <QModelIndex>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStyledItemDelegate>

class QTimer;

class KivoCoursewareListItemTitleDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit KivoCoursewareListItemTitleDelegate(QObject *parent = nullptr);
    ~KivoCoursewareListItemTitleDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    // A title that fits is kept; otherwise a name with an extension keeps its last characters
    // before the dot and the extension ("...rt.pdf"), one without is elided in the middle.
    static QString elideTitle(const QString &text, const QFont &font, int maxWidth);
    // The width of the state text last drawn (by any title delegate); the tip zone's width.
    static int stateTextWidth();
    // The animated suffix of the converting text.
    QString dots() const;
    bool isDotTimerActive() const;

signals:
    void itemOpenRequest(QModelIndex index);
    void cancelCacheRequest(QModelIndex index);
    void reUploadRequest(QModelIndex index);
    void cancelUploadRequest(QModelIndex index);
    void popupTip(QPoint pos, int msg_index);
    void hideTip();

public slots:
    void TimerTimeout();

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    enum class StateLook { Running, Error };
    void drawProgress(QPainter *painter, const QStyleOptionViewItem &option, const QRect &textRect,
                      const QString &title, float progress) const;
    void drawStateText(QPainter *painter, const QStyleOptionViewItem &option, const QRect &textRect,
                       const QString &title, const QString &stateText, StateLook look, int errorCode) const;
    static void drawCancelButton(QPainter *painter, const QStyleOptionViewItem &option, const QRect &textRect);

    QString m_dots;
    QTimer *m_dotTimer = nullptr;
};
