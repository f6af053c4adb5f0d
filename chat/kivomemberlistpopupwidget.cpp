/*
 * Builds a small dark pop-up with a button for all cameras and three switches. The constructor
 * does the work: a frame that leaves room for the shadow, a fixed body of 240 by 129 inside it,
 * and in the body an upper part for the button and a lower part for the switches. Nothing is
 * connected here; the controls are reached through the accessors.
 */
#include "chat/kivomemberlistpopupwidget.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPalette>
#include <QVBoxLayout>

KivoMemberListPopupWidget::KivoMemberListPopupWidget(QWidget *parent)
    : QWidget(parent)
{
    // Qt::Popup makes a click outside close the window.
    setWindowFlags(windowFlags() | Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);

    const int radius = KivoWindowShadowEffect::toLimitedBlurRadius(8, false);
    // The visible body starts this far inside the window, so code that places the pop-up has to
    // allow for it. A radius of 8 would make the frame 256 by 145.
    m_shadowMargin = radius;
    auto *frame = new QWidget(this);
    frame->setFixedSize(240 + 2 * radius, 129 + 2 * radius);
    auto *main = new QWidget(frame);
    main->setObjectName(QStringLiteral("popwidget_main_container"));
    main->setFixedSize(240, 129);
    // The pop-up is dark: its button and switches need light texts to be read.
    main->setStyleSheet(QStringLiteral(
        "KivoToolButton#close_all_video_btn { color: #ffffff; border: 1px solid #5b5e63; border-radius: 4px; }"
        "KivoToolButton#close_all_video_btn:hover { border-color: #2953ff; }"
        "KivoToolButton#close_all_video_btn:disabled { color: #8a8d91; }"));

    auto *top = new QWidget(main);
    top->setObjectName(QStringLiteral("popwidget_top_container"));
    // The 51 here and the 78 of the lower part add up to the body's 129; within this part 10 + 30
    // + 11 fill the height.
    top->setFixedHeight(51);
    m_closeAllVideo = new KivoToolButton(QString(), top);
    // The style sheet set on the body finds the button by this name; a different one would lose it
    // the light text and the border.
    m_closeAllVideo->setObjectName(QStringLiteral("close_all_video_btn"));
    m_closeAllVideo->setFixedSize(208, 30);
    m_closeAllVideo->setText(kText_control_all_camera_off);
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setSpacing(0);
    topLayout->setContentsMargins(0, 10, 0, 11);
    topLayout->addStretch();
    topLayout->addWidget(m_closeAllVideo);
    topLayout->addStretch();

    auto *bottom = new QWidget(main);
    bottom->setObjectName(QStringLiteral("popwidget_bottom_container"));
    bottom->setFixedHeight(78);
    m_allowMicrophone = new QCheckBox(kText_control_allow_on_mic, bottom);
    m_allowCamera = new QCheckBox(kText_control_allow_on_camera, bottom);
    m_allowChat = new QCheckBox(kText_control_allow_on_chat, bottom);
    // Light names; the boxes keep their dark check marks on a light ground.
    for (QCheckBox *box : {m_allowMicrophone, m_allowCamera, m_allowChat}) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::WindowText, QColor(0xff, 0xff, 0xff));
        box->setPalette(palette);
    }
    auto *bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setSpacing(0);
    // The side margins of 16 return in boxWidth below, so change them together. The upper 6 leaves
    // 72 pixels for three switches, 24 for each.
    bottomLayout->setContentsMargins(16, 6, 16, 0);
    bottomLayout->addWidget(m_allowMicrophone);
    bottomLayout->addWidget(m_allowCamera);
    bottomLayout->addWidget(m_allowChat);
    // The switches have one line of the pop-up's width; a longer text (some languages) is elided,
    // with the whole text in the tool tip.
    const int boxWidth = 240 - 16 - 16;
    for (QCheckBox *box : {m_allowMicrophone, m_allowCamera, m_allowChat}) {
        // The size hint depends on style and font, which are settled only after polishing.
        box->ensurePolished();
        const int over = box->sizeHint().width() - boxWidth;
        if (over <= 0)
            continue;
        const QString whole = box->text();
        const QFontMetrics metrics(box->font());
        // The check mark's box and its spacing cannot shrink, so the whole excess comes off the
        // text. A hint of 230 against 208 is 22 over; a text of 190 is then elided to 190 - 22 - 2
        // = 166.
        box->setText(metrics.elidedText(whole, Qt::ElideRight, metrics.horizontalAdvance(whole) - over - 2));
        box->setToolTip(whole);
    }

    auto *mainLayout = new QVBoxLayout(main);
    mainLayout->setSpacing(0);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->addWidget(top);
    mainLayout->addWidget(bottom);

    auto *frameLayout = new QHBoxLayout(frame);
    frameLayout->setSpacing(0);
    frameLayout->setContentsMargins(radius, radius, radius, radius);
    frameLayout->addWidget(main);
    // A radius of 0 leaves no margin to draw a shadow in, so the effect is left out.
    if (radius > 0) {
        auto *shadow = KivoWindowShadowEffect::decorate(frame, radius, main);
        shadow->setShadowColor(QColor(0, 0, 0), qRound(0.3 * 255));
        shadow->setBackgroundColor(QColor(0x27, 0x29, 0x2b));
    }
}

KivoMemberListPopupWidget::~KivoMemberListPopupWidget() = default;

int KivoMemberListPopupWidget::shadowMargin() const
{
    return m_shadowMargin;
}

KivoToolButton *KivoMemberListPopupWidget::closeAllVideoButton() const
{
    return m_closeAllVideo;
}

QCheckBox *KivoMemberListPopupWidget::allowMicrophoneCheckBox() const
{
    return m_allowMicrophone;
}

QCheckBox *KivoMemberListPopupWidget::allowCameraCheckBox() const
{
    return m_allowCamera;
}

QCheckBox *KivoMemberListPopupWidget::allowChatCheckBox() const
{
    return m_allowChat;
}
