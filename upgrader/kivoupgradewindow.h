#pragma once
// The upgrade program's only window: a picture, the progress bar, the step and size tip lines,
// the finish tip and the cancel and finish buttons, bound to the upgrade flow's actions. It shows
// the flow's notices and its tip and confirmation dialogs; closing it can be refused while a
// package runs. All texts come from the UI text table.

#include "platform/kivoutils/kivowindow.h"

#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QLabel;
class QProgressBar;

namespace Kivo {
namespace Upgrade {
class KivoToolButton;
}
}

class KivoUpgradeWindow : public Kivo::Upgrade::KivoWindow
{
    Q_OBJECT

public:
    explicit KivoUpgradeWindow(int flags, QWidget *parent = nullptr);
    ~KivoUpgradeWindow() override;

    // 0 checking, 1 downloading (the bar starts again at 0), 2 installing.
    void setState(int state);
    int state() const;
    void setProgress(int value);
    // While false a close request is refused with a notice.
    void setClosable(bool closable);
    // The window has no title bar, so this changes nothing visible.
    void setCloseButtonEnabled(bool enabled);
    bool attachCancelAction(QAction *action);
    void attachFinishAction(QAction *action);
    // The web site the tip dialogs may open (its download page).
    void setWebsite(const QString &website);

    // A one-button tip; pressing it opens the web site when asked, then closes the window.
    void showTipDialog(const QString &text, bool openWebsite);
    // Cancel and confirm buttons; both functions must be set.
    void showConfirmDialog(const QString &title, const QString &text, const std::function<void()> &onConfirm,
                           const std::function<void()> &onCancel);
    void showProgressHUD(const QString &text);
    void showTextHUD(const QString &text);
    void hideHUD();

    // "<value> <unit>" from KB up, value in fixed notation with precision decimals.
    static QString formatSize(qint64 bytes, int precision);

public slots:
    void onDownloadProgressBytesChanged(qlonglong bytesReceived, qlonglong bytesTotal);

protected slots:
    void onCloseClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void onProgressValueChanged(int value);
    // Shows the dialog centred on the window.
    void placeDialog(QWidget *dialog);

    int m_shadowRadius = 0;
    bool m_closable = true;
    int m_state = 0;
    QProgressBar *m_progressBar = nullptr;
    QWidget *m_closeContainer = nullptr;
    QString m_website;
    QLabel *m_rightTipLabel = nullptr;
    QLabel *m_leftTipLabel = nullptr;
    QLabel *m_finishTipLabel = nullptr;
    Kivo::Upgrade::KivoToolButton *m_cancelButton = nullptr;
    Kivo::Upgrade::KivoToolButton *m_finishButton = nullptr;
};
