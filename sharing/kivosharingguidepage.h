#pragma once
// The page of the sharing area while nothing is shared: either an invitation to start sharing
// with four buttons (file, whiteboard, screen, media file) or a plain "please wait" text. The
// owner picks the state and attaches the actions the buttons trigger.

#include "platform/kivoutils/kivowidget.h"

class QAction;
class QFrame;
class QLabel;
class KivoToolButton;

class KivoSharingGuidePage : public KivoWidget
{
    Q_OBJECT
public:
    enum GuideState { StartSharing = 0, WaitingForSharing = 1 };

    explicit KivoSharingGuidePage(QWidget *parent);
    ~KivoSharingGuidePage() override;

    // 0 invites to share (buttons shown), 1 asks to wait (buttons hidden); other values change
    // nothing.
    void setGuideState(int state);

    // Each names the action after its button (when given) and lets the button show and trigger
    // it; null detaches the button.
    void attachShareFileAction(QAction *action);
    void attachWhiteboardAction(QAction *action);
    void attachScreenShareAction(QAction *action);
    void attachMediaFileAction(QAction *action);

private:
    void attach(KivoToolButton *button, const QString &text, QAction *action);

    QLabel *m_title = nullptr;
    QLabel *m_tips = nullptr;
    QFrame *m_buttonFrame = nullptr;
    KivoToolButton *m_shareFile = nullptr;
    KivoToolButton *m_whiteboard = nullptr;
    KivoToolButton *m_screenShare = nullptr;
    KivoToolButton *m_mediaFile = nullptr;
};
