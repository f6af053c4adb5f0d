#include "roomwindow/kivoroomwaitingview.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivotoolbutton.h"

#include <QLabel>
#include <QVBoxLayout>

KivoRoomWaitingView::KivoRoomWaitingView(QWidget *parent)
    : QFrame(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_title = new QLabel(kText_conference_waiting_view_title, this);
    m_title->setObjectName(QStringLiteral("title_label"));
    m_description = new QLabel(kText_conference_waiting_view_desc, this);
    m_description->setObjectName(QStringLiteral("desc_info"));
    m_leaveButton = new KivoToolButton(this);
    m_leaveButton->setObjectName(QStringLiteral("leave_room_btn"));
    m_leaveButton->setText(kText_exit_conference_alert_title);
    m_leaveButton->setFixedSize(114, 40);
    connect(m_leaveButton, &KivoToolButton::clicked, this, &KivoRoomWaitingView::leaveRoomRequest);
    layout->addSpacing(291);
    layout->addWidget(m_title, 0, Qt::AlignHCenter);
    layout->addSpacing(15);
    layout->addWidget(m_description, 0, Qt::AlignHCenter);
    layout->addSpacing(42);
    layout->addWidget(m_leaveButton, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

KivoRoomWaitingView::~KivoRoomWaitingView() = default;

void KivoRoomWaitingView::showTextHUD(QString message)
{
    KivoIndicatorWrapper::showTextHUD(this, message, QPoint(0, 0), false);
}
