#include "sharing/kivosharingscenecontroller.h"

#include "platform/oscompat/kivolog.h"
#include "room/kivoroomcontrollermanager.h"
#include "screenshare/kivosharingvideocontroller.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "sharing/kivosharingtoolcontroller.h"
#include "video/kivoroomscene.h"

namespace {
const char *const kModule = "SharingScene";
}

KivoSharingSceneController::KivoSharingSceneController(QObject *parent)
    : KivoRoomSceneController(parent)
    , m_scene(new KivoRoomScene(this))
{
}

KivoSharingSceneController::~KivoSharingSceneController() = default;

QString KivoSharingSceneController::sceneName()
{
    return QStringLiteral("sharing");
}

QGraphicsScene *KivoSharingSceneController::scene()
{
    return m_scene;
}

void KivoSharingSceneController::setVideoSeatsViewDeferred(bool deferred)
{
    m_videoSeatsDeferred = deferred;
}

bool KivoSharingSceneController::isVideoSeatsViewDeferred() const
{
    return m_videoSeatsDeferred;
}

namespace {
KivoSharingVideoController *sharingVideoController(bool create)
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    KivoRoomControllerManager *controllers = room ? room->roomControllerManager() : nullptr;
    return controllers ? controllers->controller<KivoSharingVideoController>(create) : nullptr;
}
} // namespace

void KivoSharingSceneController::onLoadScene(int reason)
{
    KivoRoomSceneController::onLoadScene(reason);
    if (reason == 1)
        sharingVideoController(true);
}

void KivoSharingSceneController::showVideoSeatsView(bool show)
{
    m_videoSeatsShown = show;
    if (!show)
        return;
    if (KivoSharingVideoController *videos = sharingVideoController(false))
        videos->mainView(true);
}

bool KivoSharingSceneController::isVideoSeatsViewShown() const
{
    return m_videoSeatsShown;
}

void KivoSharingSceneController::setSharingToolController(KivoSharingToolController *controller)
{
    m_toolController = controller;
}

KivoSharingToolController *KivoSharingSceneController::sharingToolController() const
{
    return m_toolController;
}

RoomService::LayoutMode KivoSharingSceneController::layoutMode() const
{
    return m_layoutMode;
}

void KivoSharingSceneController::setRoomSharingState(bool sharing)
{
    m_roomSharingState = sharing;
}

bool KivoSharingSceneController::isRoomSharingState() const
{
    return m_roomSharingState;
}

void KivoSharingSceneController::onSetRoomToSharingStateFinished(QString toolName, QVariantMap)
{
    KIVO_LOG(kModule, "[%s][%s] tool: %s", toolName.toUtf8().constData());
}

void KivoSharingSceneController::onLayoutModeChanged(RoomService::LayoutMode mode)
{
    m_layoutMode = mode;
    if (KivoSharingVideoController *videos = sharingVideoController(true))
        videos->setLayoutMode(mode);
    const bool show = mode == RoomService::LayoutModeSideBySide;
    if (m_videoSeatsDeferred)
        return;
    showVideoSeatsView(show);
}
