#include "roomwindow/kivoroomtoptoolbar.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivotoolbutton.h"

#include <QAction>
#include <QHBoxLayout>

KivoRoomTopToolbar::KivoRoomTopToolbar(QWidget *parent)
    : KivoWidget(QStringLiteral("room_top_toolbar"), parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(8);
    m_infoButton = new KivoToolButton(QStringLiteral("room_info"), this);
    m_infoButton->setObjectName(QStringLiteral("btn_conference_info"));
    connect(m_infoButton, &KivoToolButton::clicked, this, &KivoRoomTopToolbar::requesetConferenceInfo);
    layout->addWidget(m_infoButton);
    layout->addStretch(1);
    m_leaveButton = new KivoToolButton(this);
    m_leaveButton->setObjectName(QStringLiteral("btn_leave_room"));
    m_leaveButton->setText(kText_exit_conference_alert_title);
    connect(m_leaveButton, &KivoToolButton::clicked, this, &KivoRoomTopToolbar::leaveRoomRequest);
    layout->addWidget(m_leaveButton);
    m_fullScreenButton = new KivoToolButton(QStringLiteral("full_screen"), this);
    m_fullScreenButton->setObjectName(QStringLiteral("btn_full_screen"));
    m_fullScreenButton->setCheckable(true);
    layout->addWidget(m_fullScreenButton);
}

KivoRoomTopToolbar::~KivoRoomTopToolbar() = default;

void KivoRoomTopToolbar::attachFullScreenAction(QAction *action)
{
    if (action == m_fullScreenAction)
        return;
    m_fullScreenAction = action;
    m_fullScreenButton->attachAction(action, this);
}

void KivoRoomTopToolbar::setSceneName(QString sceneName)
{
    m_sceneName = sceneName;
}

QString KivoRoomTopToolbar::sceneName() const
{
    return m_sceneName;
}

void KivoRoomTopToolbar::attachToolController(QObject *controller)
{
    m_toolController = controller;
}

void KivoRoomTopToolbar::setIsMultiScreen(bool multiScreen)
{
    m_multiScreen = multiScreen;
}

bool KivoRoomTopToolbar::isMultiScreen() const
{
    return m_multiScreen;
}

void KivoRoomTopToolbar::setCanSyncLayout(bool canSync)
{
    m_canSyncLayout = canSync;
}

bool KivoRoomTopToolbar::canSyncLayout() const
{
    return m_canSyncLayout;
}

void KivoRoomTopToolbar::showConferenceInfoView(QVariantMap info)
{
    m_info = info;
    m_infoButton->setToolTip(info.value(QStringLiteral("conference_subject")).toString());
}

QVariantMap KivoRoomTopToolbar::conferenceInfo() const
{
    return m_info;
}

void KivoRoomTopToolbar::onSelfPermissionsChanged(QSharedPointer<KivoUserModelQt>, uint permissions)
{
    m_permissions = permissions;
}
