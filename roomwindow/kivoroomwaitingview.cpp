/*
 * Builds the screen as one centred column of title, explanation and leave button, passes a click
 * on as leaveRoomRequest, and puts notices on itself when the window asks by name.
 */
#include "roomwindow/kivoroomwaitingview.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivotoolbutton.h"

#include <QLabel>
#include <QVBoxLayout>

KivoRoomWaitingView::KivoRoomWaitingView(QWidget *parent)
    : QFrame(parent)
{
    m_title = new QLabel(kText_conference_waiting_view_title, this);
    m_title->setObjectName(QStringLiteral("title_label"));
    m_description = new QLabel(kText_conference_waiting_view_desc, this);
    m_description->setObjectName(QStringLiteral("desc_info"));
    m_leave = new KivoToolButton(this);
    m_leave->setObjectName(QStringLiteral("leave_room_btn"));
    m_leave->setText(kText_exit_conference_alert_title);
    m_leave->setFixedSize(114, 40);
    // Signal to signal: no slot of the view runs, so whoever owns the view decides what leaving
    // means.
    connect(m_leave, &KivoToolButton::clicked, this, &KivoRoomWaitingView::leaveRoomRequest);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    // With the stretch below the button taking up spare height, the title stays 291 px from the
    // top.
    layout->addSpacing(291);
    layout->addWidget(m_title, 0, Qt::AlignCenter);
    layout->addSpacing(15);
    layout->addWidget(m_description, 0, Qt::AlignCenter);
    layout->addSpacing(42);
    layout->addWidget(m_leave, 0, Qt::AlignCenter);
    layout->addStretch();
}

KivoRoomWaitingView::~KivoRoomWaitingView() = default;

void KivoRoomWaitingView::showTextHUD(QString message)
{
    KivoIndicatorWrapper::showTextHUD(this, message, QPoint(0, 0), false);
}
