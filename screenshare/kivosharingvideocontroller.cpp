#include "screenshare/kivosharingvideocontroller.h"

#include "platform/oscompat/kivolog.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "video/kivovideosourcefactory.h"

namespace {
const char *const kModule = "SharingVideo";
constexpr int kReasonPrepared = 3;
// The factory's media-file area.
constexpr int kMediaFileArea = 0x100;

KivoVideoSourceFactory *videoSourceFactory()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    return room ? room->videoSourceFactory() : nullptr;
}
} // namespace

KivoSharingVideoController::KivoSharingVideoController(QObject *parent)
    : KivoRoomController(QStringLiteral("sharing_video"), parent)
{
}

KivoSharingVideoController::~KivoSharingVideoController() = default;

void KivoSharingVideoController::setLayoutMode(RoomService::LayoutMode mode)
{
    m_layoutMode = mode;
}

RoomService::LayoutMode KivoSharingVideoController::layoutMode() const
{
    return m_layoutMode;
}

void KivoSharingVideoController::loadView(int reason, int errorCode)
{
    if (reason != kReasonPrepared || errorCode != 0)
        return;
    KIVO_LOG(kModule, "[%s][%s] enable video seats manager");
    if (KivoVideoSourceFactory *factory = videoSourceFactory()) {
        factory->applySync();
        factory->enable(true);
    }
}

void KivoSharingVideoController::viewDidLoad(int reason, int errorCode)
{
    if (reason != kReasonPrepared || errorCode != 0)
        return;
    if (KivoVideoSourceFactory *factory = videoSourceFactory())
        factory->refresh(true, kMediaFileArea);
}

void KivoSharingVideoController::viewWillUnload(int, int)
{
    if (KivoVideoSourceFactory *factory = videoSourceFactory())
        factory->enable(false);
}
