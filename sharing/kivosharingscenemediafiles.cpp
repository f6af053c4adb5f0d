/*
 * Puts a media file into the room as a shared module and picks the place for its window. A
 * replacement first ends the old module and keeps the new path until the old window is removed; a
 * start runs through the player's asynchronous start and pause before the encoding is set and the
 * module requested. These steps share mediaSharingPending in the controller's private part, which
 * a failed answer clears again. The callbacks hold a QPointer to the controller, because it can be
 * destroyed before an answer arrives. The geometry functions do not depend on this chain.
 */
#include "sharing/kivosharingscenemediafiles.h"

#include "app/kivoroomconfigkeys.h"
#include "platform/kivoroomengine/kivomediaplayer.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/oscompat/kivolog.h"
#include "settings/room/kivoroomaccess.h"
#include "room/kivoroomcontrollermanager.h"
#include "screenshare/kivosharingvideocontroller.h"
#include "sharing/kivocurrentsharingmodulecontroller.h"
#include "sharing/kivosharingmodulewindowfactory.h"
#include "sharing/kivosharingscene.h"
#include "sharing/kivosharingscenecontext.h"
#include "sharing/kivosharingscenecontroller.h"
#include "sharing/kivosharingscenecontrollerprivate.h"
#include "video/kivovideosourcefactory.h"

#include <QFileInfo>
#include <QMessageBox>

namespace {
const char *const kModule = "Sharing";
// The row of the resolution table and the frame rate used at most, the window's longer side (on
// a 1280 wide area), and how a new window steps away from occupied places.
constexpr int kSharingMediaResolutionRow = 2;
// Serves both as the value handed in with the config key and as the upper bound, so the config can
// lower the rate but not raise it.
constexpr int kSharingMediaMaxFps = 15;
constexpr int kSharingMediaWidth = 400;
// Used just for an empty resolution; otherwise the shorter side follows from the file's
// proportions.
constexpr int kSharingMediaHeight = 225;
// The centred place counts as the first, so a window ends up at most four steps, 80 px each way,
// from the centre.
constexpr int kSharingMediaPlaces = 5;
// In plain pixels: the step does not grow with the area as the window size does.
constexpr int kSharingMediaStep = 20;
} // namespace

// The owner keeps this object in a unique_ptr, so the plain back pointer relies on the owner
// living longer.
KivoSharingSceneMediaFiles::KivoSharingSceneMediaFiles(KivoSharingSceneControllerPrivate *owner)
    : w(owner)
{
}

// Nothing is played here: the old module is ended, and the answer stores the path and connects the
// controller's slot to windowRemoved. A null module or a missing controller returns before the
// pending flag is touched, so the state stays as it was.
void KivoSharingSceneMediaFiles::replaceOwnMediaFile(const SharingModuleModel &module, const QString &path)
{
    // Lines of the operation of the controller's private part.
    constexpr const char *kOperation = "KivoSharingSceneControllerPrivate::replaceOwnMediaFile";
    KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation,
                 "[%s][%s] [handleMediaPlayRequested] end current sharing media file, and play the new one, path: %s",
                 path.toUtf8().constData());
    KivoRoomControllerManager *controllers = KivoSharingSceneContext::controllers();
    auto *current = controllers ? controllers->controller<KivoCurrentSharingModuleController>(false) : nullptr;
    if (!current || !module)
        return;
    // An empty module list must not end the sharing state meanwhile.
    w->mediaSharingPending = true;
    QPointer<KivoSharingSceneController> guard(w->q);
    current->endUpSharingModule(module, true, [guard, path](int result) {
        KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation,
                     "[%s][%s] [handleMediaPlayRequested] close sharing module result: %d, try continue to sharing a new "
                     "media file: %s",
                     result, path.toUtf8().constData());
        if (!guard)
            return;
        // The state is reached through the guarded controller, since the guard says nothing about
        // a captured this.
        KivoSharingSceneControllerPrivate *self = guard->d_func();
        // Any result but 0 drops the new path. The flag has to go back too, or an empty module
        // list would still be kept from ending the sharing state.
        if (result != 0) {
            KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation,
                         "[%s][%s] [handleMediaPlayRequested] close sharing module is failed, error: %d, abort play next",
                         result);
            self->mediaSharingPending = false;
            return;
        }
        // Checked only now because ending the module takes time, during which the file can be
        // deleted or moved.
        if (!QFileInfo::exists(path)) {
            KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation,
                         "[%s][%s] [handleMediaPlayRequested] media file: %s is NOT exists now, ABORT play the next file",
                         path.toUtf8().constData());
            self->mediaSharingPending = false;
            return;
        }
        // Played once the old file's window has gone.
        self->pendingMediaPath = path;
        KivoVideoSourceFactory *sources = KivoSharingSceneContext::videos();
        if (KivoSharingModuleWindowFactory *windows = sources ? sources->sharingModuleWindowFactory() : nullptr) {
            // Dropping an earlier connection first keeps it single: after two replacements the
            // slot would otherwise run twice for one removed window.
            QObject::disconnect(windows, &KivoSharingModuleWindowFactory::windowRemoved, guard.data(),
                                &KivoSharingSceneController::onMediaPlayRequestedAfterSharingVideoWindowRemoved);
            QObject::connect(windows, &KivoSharingModuleWindowFactory::windowRemoved, guard.data(),
                             &KivoSharingSceneController::onMediaPlayRequestedAfterSharingVideoWindowRemoved);
        }
    });
}

// Each step waits for the answer of the one before, and the last answer leads into
// startMediaSharing. The method does not set mediaSharingPending itself; it clears it when start
// or pause reports a code other than 0, or when the player is gone after the start.
void KivoSharingSceneMediaFiles::startMediaPlay(const QString &path)
{
    // Lines of the operation of the controller's private part.
    constexpr const char *kOperation = "KivoSharingSceneControllerPrivate::startMediaPlay";
    KivoMediaPlayer *player = KivoSharingSceneContext::mediaPlayer();
    if (!player)
        return;
    player->reset(path, false);
    // Set before start, so that the short playback until the pause takes effect makes no sound.
    player->setVolume(0);
    QPointer<KivoSharingSceneController> guard(w->q);
    player->start([guard, path](int code) {
        KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation,
                     "[%s][%s] [handleMediaPlayRequested], path started: %s, code: %d",
                     path.toUtf8().constData(), code);
        if (!guard) {
            KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation, "[%s][%s] pointer is nullptr");
            return;
        }
        // Fetched again instead of captured, as the player may no longer be there when the answer
        // comes.
        KivoMediaPlayer *started = KivoSharingSceneContext::mediaPlayer();
        if (code != 0 || !started) {
            guard->d_func()->mediaSharingPending = false;
            return;
        }
        // Shared paused at its start: the owner starts playback from the media window.
        started->pause([guard, path](int pauseCode) {
            KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation,
                         "[%s][%s] [handleMediaPlayRequested], path paused: %s, code: %d", path.toUtf8().constData(),
                         pauseCode);
            if (!guard) {
                KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation, "[%s][%s] pointer is nullptr");
                return;
            }
            if (pauseCode != 0) {
                guard->d_func()->mediaSharingPending = false;
                return;
            }
            // startMediaSharing insists on the paused state, so this call belongs inside the pause
            // answer and must not directly follow the pause request.
            guard->d_func()->mediaFiles->startMediaSharing();
        });
    });
}

// Checks that the player is paused, fits the encoding to the room's limits and asks the video
// controller for the module. Each early return clears mediaSharingPending; past them it stays set
// only while the request waits for its answer.
void KivoSharingSceneMediaFiles::startMediaSharing()
{
    // Lines of the operation of the controller's private part.
    constexpr const char *kOperation = "KivoSharingSceneControllerPrivate::startMediaSharing";
    KivoMediaPlayer *player = KivoSharingSceneContext::mediaPlayer();
    if (!player) {
        w->mediaSharingPending = false;
        return;
    }
    if (player->playState() != KivoMediaPlayer::kStatePaused) {
        KIVO_LOG_FOR(KivoLogLevel::Error, kModule, kOperation,
                     "[ERROR][%s][%s] media player is NOT in suspended, state: %d, abort", player->playState());
        w->mediaSharingPending = false;
        return;
    }
    // The file goes out on the own sharing stream.
    KivoRoomEngine *engine = KivoSharingSceneContext::engine();
    KivoStreamManager *streams = engine ? engine->streamManager() : nullptr;
    const UserModel self = w->currentUser();
    // Without a stream manager or a current user the stream is null. The encoding step is then
    // skipped, but the module is still requested.
    const StreamModel stream = streams && self ? streams->queryUserStream(self->id(), false) : StreamModel();
    const QString streamId = stream ? stream->id() : QString();

    const QSize resolution = player->resolution();
    // The config holds a row of the resolution table, not a size. The width of that row is the one
    // limit passed on below.
    const int row = kivoRoomConfig(kKivoRoomConfigMaxSharingMediaResolution,
                                   kSharingMediaResolutionRow)
                        .toInt();
    const int limitedWidth =
        kivoRoomConfigResolution(row, kSharingMediaResolutionRow).width();
    // The limit comes before the bit rate, because the rate is calculated from the size that is
    // really encoded and not from the file's own size.
    const QSize limited = KivoStreamManager::toLimitedResolution(resolution, limitedWidth);
    const uint bitrate = KivoStreamManager::calcMatchedMediaBitrate(limited);
    KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation,
                 "[%s][%s] current play state: %d, stream id: %s, orignal resolution: (%d * %d), limited width: %d, final "
                 "resolution: (%d, %d), final bitrate: %u",
                 player->playState(), streamId.toUtf8().constData(), resolution.width(), resolution.height(), limitedWidth,
                 limited.width(), limited.height(), bitrate);
    if (limited.isEmpty() || limited.isNull() || bitrate == 0) {
        QMessageBox::information(nullptr, QStringLiteral("Fatal Error"),
                                 QStringLiteral("resolution(%1 * %2) or bitrate(%3) is invalid.")
                                     .arg(limited.width())
                                     .arg(limited.height())
                                     .arg(bitrate));
    }
    if (stream) {
        // A configured 30 gives 15, while a configured 10 stays 10.
        const int fps = qMin(kivoRoomConfig(kKivoRoomConfigMaxSharingMediaVideoFps,
                                            kSharingMediaMaxFps)
                                 .toInt(),
                             kSharingMediaMaxFps);
        stream->setStreamParams(
            {{kKivoStreamEncodeResolution, limited}, {kKivoStreamFramerate, fps}, {kKivoStreamBitrate, bitrate}});
        stream->enableSVC(kivoRoomConfig(kKivoRoomConfigEnableMediaVideoSvc, 1).toBool());
    }

    KivoRoomControllerManager *controllers = KivoSharingSceneContext::controllers();
    auto *videos = controllers ? controllers->controller<KivoSharingVideoController>(false) : nullptr;
    // No request goes out in this case, so no answer would ever clear the flag.
    if (!videos) {
        w->mediaSharingPending = false;
        return;
    }
    QPointer<KivoSharingSceneController> guard(w->q);
    // The module gets the file's own resolution; the limited size concerns the stream alone.
    // Without a scene the area is passed as a null rectangle.
    const uint seq = videos->createMediaFileSharingModule(
        player->currentMediaFileName(), uint(player->duration()), player->isCurrentMediaFileAudioOnly(),
        player->resolution(), player->playState(), w->scene ? w->scene->effectiveGeometry() : QRect(),
        [guard](uint, int error, quint64, SharingModuleModel, WindowModel) {
            // The window refresh and the player reset go through the context, so they run even
            // when the controller has gone. Just the flag needs the guard.
            if (error != 0) {
                if (KivoVideoSourceFactory *sources = KivoSharingSceneContext::videos())
                    sources->refresh(true, KivoVideoSourceFactory::MediaFileArea);
                KIVO_LOG_FOR(KivoLogLevel::Error, kModule, kOperation,
                             "[ERROR][%s][%s] [createMediaFileSharingVideo] startMediaSharing is failed: %d", error);
                if (KivoMediaPlayer *failed = KivoSharingSceneContext::mediaPlayer())
                    failed->reset(QString(), false);
            }
            // Cleared on success and on failure alike, since the request has been answered either
            // way.
            if (guard)
                guard->d_func()->mediaSharingPending = false;
        });
    // A request that was never sent has no answer to wait for.
    if (seq == 0)
        w->mediaSharingPending = false;
}

// Keeps the proportions, and adds 0.5 before the cast to round to the nearest pixel. 1920 x 1080
// gives 400 x 225 and 1080 x 1920 gives 225 x 400. A square has a ratio of exactly 1, takes the
// last return and gives 400 x 400.
QSize KivoSharingSceneMediaFiles::mediaWindowBaseSize(QSize resolution)
{
    // This also keeps a zero width or height out of the divisions below.
    if (resolution.isEmpty())
        resolution = QSize(kSharingMediaWidth, kSharingMediaHeight);
    const int side = kSharingMediaWidth;
    if (double(resolution.height()) / resolution.width() > 1)
        return QSize(int(resolution.width() * double(side) / resolution.height() + 0.5), side);
    return QSize(side, int(resolution.height() * double(side) / resolution.width() + 0.5));
}

// Returns the first free one of five places, beginning at the centre. For a 1920 x 1080 file in a
// 2560 x 1440 area at (0, 0) the factor is 2, the window 800 x 450 and the first place (880, 495);
// if that is taken, (900, 515) comes next.
QRect KivoSharingSceneMediaFiles::findMediaSharingWindowProperInitGeometry(QSize resolution)
{
    // Lines of the operation of the controller's private part.
    constexpr const char *kOperation = "KivoSharingSceneControllerPrivate::findMediaSharingWindowProperInitGeometry";
    const QSize base = mediaWindowBaseSize(resolution);
    // There is no area to scale to or centre in, so the base size is returned at the origin.
    if (!w->scene)
        return QRect(QPoint(0, 0), base);
    const QRect effective = w->scene->effectiveGeometry();
    // At a width of 1280 the base size is used unchanged. The area's height does not enter, so one
    // factor scales both sides and the proportions stay.
    const double factor = effective.width() / 1280.0;
    QRect rect(QPoint(0, 0), QSize(qRound(base.width() * factor), qRound(base.height() * factor)));
    rect.moveTo(effective.x() + (effective.width() - rect.width()) / 2,
                effective.y() + (effective.height() - rect.height()) / 2);
    // Windows opened one after another step down and right instead of covering each other.
    for (int place = 0; place < kSharingMediaPlaces; ++place) {
        // The query gets the top left corner and the media kind, not the whole rectangle, so
        // overlapping alone is not what is asked.
        if (!w->scene->isWindowAtPosition(rect.x(), rect.y(), KivoSharingScene::MediaWindow)) {
            KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation,
                         "[%s][%s] choose a proper geometry: (%d, %d) (%d * %d) for media player", rect.x(), rect.y(),
                         rect.width(), rect.height());
            return rect;
        }
        rect.translate(kSharingMediaStep, kSharingMediaStep);
    }
    // Reached when all five places are occupied. The size is then the base one without the factor,
    // as in the case without a scene.
    return QRect(QPoint(0, 0), base);
}
