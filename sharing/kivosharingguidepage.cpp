/*
 * Builds the page shown while nothing is shared: a title, a tip line and a centred row of four
 * buttons. The constructor makes the widgets once; after that setGuideState switches texts and
 * button visibility, and the attach methods link a button to an action. The two sides are
 * independent, so actions may be attached before or after a state is chosen.
 */
#include "sharing/kivosharingguidepage.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivotoolbutton.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
KivoToolButton *makeGuideButton(QFrame *frame, QHBoxLayout *layout)
{
    auto *button = new KivoToolButton(QString(), frame);
    // With 30 between the buttons, the row is 4 * 114 + 3 * 30 = 546 wide.
    button->setFixedSize(114, 40);
    layout->addWidget(button);
    return button;
}
} // namespace

KivoSharingGuidePage::KivoSharingGuidePage(QWidget *parent)
    : KivoWidget(QStringLiteral("interactive_guide_page"), parent)
{
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("guide_title"));
    m_title->setAlignment(Qt::AlignCenter);

    m_tips = new QLabel(this);
    m_tips->setObjectName(QStringLiteral("guide_tips"));
    m_tips->setAlignment(Qt::AlignCenter);
    m_tips->setText(kText_share_await);

    m_buttonFrame = new QFrame(this);
    auto *buttons = new QHBoxLayout(m_buttonFrame);
    buttons->setSpacing(30);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    m_shareFile = makeGuideButton(m_buttonFrame, buttons);
    m_whiteboard = makeGuideButton(m_buttonFrame, buttons);
    m_screenShare = makeGuideButton(m_buttonFrame, buttons);
    m_mediaFile = makeGuideButton(m_buttonFrame, buttons);
    m_mediaFile->setButtonContentsMargins(0, 0, 0, 2);
    buttons->addStretch();

    auto *page = new QVBoxLayout(this);
    page->setSpacing(0);
    page->setContentsMargins(0, 0, 0, 0);
    // Spare height is split 8 to 15, which puts the content above the middle: of 230 spare pixels,
    // 80 go above the title and 150 below the buttons.
    page->addStretch(8);
    page->addWidget(m_title);
    page->addSpacing(22);
    page->addWidget(m_tips);
    page->addSpacing(40);
    page->addWidget(m_buttonFrame);
    page->addStretch(15);
}

KivoSharingGuidePage::~KivoSharingGuidePage() = default;

void KivoSharingGuidePage::setGuideState(int state)
{
    switch (state) {
    case StartSharing:
        m_title->setText(kText_guide_begin_sharing);
        m_tips->clear();
        m_buttonFrame->show();
        break;
    case WaitingForSharing:
        m_title->setText(kText_waiting_for_sharing);
        m_tips->setText(kText_await_host_to_come);
        m_buttonFrame->hide();
        break;
    default:
        break;
    }
}

void KivoSharingGuidePage::attachShareFileAction(QAction *action)
{
    attach(m_shareFile, kText_share_file, action);
}

void KivoSharingGuidePage::attachWhiteboardAction(QAction *action)
{
    attach(m_whiteboard, kText_whiteboard_cooperation, action);
}

void KivoSharingGuidePage::attachScreenShareAction(QAction *action)
{
    attach(m_screenShare, kText_screen_share, action);
}

void KivoSharingGuidePage::attachMediaFileAction(QAction *action)
{
    attach(m_mediaFile, kText_sharing_media_file, action);
}

void KivoSharingGuidePage::attach(KivoToolButton *button, const QString &text, QAction *action)
{
    // The text is set on the action itself, so it changes wherever else that action is shown. A
    // null action skips this but still reaches the button.
    if (action)
        action->setText(text);
    button->attachAction(action, nullptr);
}
