/*
 * Picks the user's own source out of the room's list and feeds both into the strip.
 */
#include "screenshare/kivodesktopvideocontrollerprivate.h"

#include "platform/kivoroomengine/kivousermodelqt.h"
#include "settings/room/kivoroomaccess.h"
#include "screenshare/kivodesktopvideocontroller.h"
#include "screenshare/kivodesktopvideowindow.h"

KivoDesktopVideoControllerPrivate::KivoDesktopVideoControllerPrivate(KivoDesktopVideoController *controller)
    : QObject(controller)
    , q(controller)
{
}

KivoDesktopVideoControllerPrivate::~KivoDesktopVideoControllerPrivate() = default;

void KivoDesktopVideoControllerPrivate::updateVideoSources(videoSourceVector totalSeats, videoSourceVector,
                                                           videoSourceVector)
{
    const QSharedPointer<KivoUserModelQt> self = kivoCurrentUser();
    QSharedPointer<KivoVideoSourceModel> own;
    // own stays null when the user has no source or is unknown; null is passed on too, which
    // clears an earlier own source.
    for (const VideoSourceModel &source : totalSeats) {
        if (self && source && source->id() == self->id()) {
            own = source;
            break;
        }
    }
    if (!window)
        return;
    // Set before the refresh, since the strip may be in the mode that draws only the own seat.
    window->setSelfVideoSourceModel(own);
    window->refreshPlayerView(totalSeats, videoSourceVector(), videoSourceVector());
}
