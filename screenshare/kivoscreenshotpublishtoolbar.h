#pragma once
// The small tool bar that follows the region selector: an exit button and a start/stop button
// bound to the actions the desktop view manager gives it. A guard button lies over the share
// button while the chosen region is not allowed, and a spinner shows while a share is being
// started or stopped.

#include "platform/kivoutils/kivowidget.h"

#include <QPointer>

class QAction;
class QFrame;
class QStackedLayout;
class KivoSpinner;
class KivoToolButton;

class KivoScreenshotPublishToolBar : public KivoWidget
{
    Q_OBJECT

public:
    explicit KivoScreenshotPublishToolBar(QWidget *parent = nullptr);
    ~KivoScreenshotPublishToolBar() override;

    void setExitAction(QAction *action);
    void setShareAction(QAction *action);
    void setShareAllowed(bool allowed);
    void enableShareMask(bool on);

    void retranslateUi() override;

signals:
    void sigOperationDenied(QString tip);
    void shareButtonMaskClicked();
    void sizeChanged();

private slots:
    void onShareButtonChanged();
    void onUpdateMicSoundLevel();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QFrame *m_container = nullptr;
    KivoToolButton *m_exitButton = nullptr;
    QFrame *m_line = nullptr;
    QStackedLayout *m_buttonStack = nullptr;
    KivoToolButton *m_shareButton = nullptr;
    KivoToolButton *m_guardButton = nullptr;
    KivoSpinner *m_spinner = nullptr;
    QPointer<QAction> m_shareAction;
};
