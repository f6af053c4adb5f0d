/*
 * Decides whether the own user may share a screen or a media file now, and detects shares that the
 * room already has. A screen share has to pass the room's rules, then the own permissions, then
 * the case of an own media file, which must be ended first. That ending is asynchronous: the check
 * refuses at once, and after the user's confirmation and a successful end a signal of the
 * controller asks for the screen share anew. The owner's private part supplies the scene, the
 * dialog and the own user; module and window data come from the scene context.
 */
#include "sharing/kivosharingscenescreensharing.h"

#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivolog.h"
#include "room/kivoroomcontrollermanager.h"
#include "roomwindow/kivoroomwindowcontroller.h"
#include "sharing/kivocurrentsharingmodulecontroller.h"
#include "sharing/kivosharingmodulewindowfactory.h"
#include "sharing/kivosharingscene.h"
#include "sharing/kivosharingscenecontext.h"
#include "sharing/kivosharingscenecontroller.h"
#include "sharing/kivosharingscenecontrollerprivate.h"
#include "video/kivovideosourcefactory.h"

#include <QPointer>

namespace {
const char *const kModule = "Sharing";
constexpr uint kSharingTypeVideo = 1001;
// Subtypes carried by the modules. The kinds below have the same numbers but are a separate set,
// used as the argument of checkIfSharingAvailable.
constexpr uint kSharingSubTypeScreen = 1;
constexpr uint kSharingSubTypeMediaFile = 2;
// Kinds of checkIfSharingAvailable.
constexpr int kSharingKindScreen = 1;
constexpr int kSharingKindMediaFile = 2;
// At most this many media player windows in a room.
constexpr uint kSharingMaxMediaWindows = 3;

// Both results are string literals, so the pointer stays valid for the log call.
const char *flagText(bool value)
{
    return value ? "true" : "false";
}
} // namespace

KivoSharingSceneScreenSharing::KivoSharingSceneScreenSharing(KivoSharingSceneControllerPrivate *owner)
    : w(owner)
{
}

// A screen is refused while anyone shares a screen, the own user included. A media file is refused
// while the own user shares a screen or the window limit is reached; another member's screen does
// not block it. Each of these refusals shows its own tip, but a missing scene returns false
// silently. Without a video source factory these rules cannot be checked and the answer is true.
bool KivoSharingSceneScreenSharing::checkIfSharingAvailable(int kind)
{
    // Lines of the operation of the controller's private part.
    constexpr const char *kOperation = "KivoSharingSceneControllerPrivate::checkIfSharingAvailable";
    if (!w->scene)
        return false;
    KivoVideoSourceFactory *sources = KivoSharingSceneContext::videos();
    if ((kind == kSharingKindScreen || kind == kSharingKindMediaFile)
        && sources) {
        QString userId;
        QString userName;
        if (sources->queryScreenSharingUser(userId, userName)) {
            if (kind == kSharingKindScreen) {
                KIVO_LOG_FOR(KivoLogLevel::Warn, kModule, kOperation,
                             "[WARN][%s][%s] other member is sharing screen now, abort");
                w->q->showSharingTip(kText_sharing_screen);
                return false;
            }
            const UserModel self = KivoSharingSceneControllerPrivate::currentUser();
            // The query reports whoever shares, so the id has to be compared to tell the own
            // screen from another member's.
            if (self && userId == self->id()) {
                KIVO_LOG_FOR(KivoLogLevel::Warn, kModule, kOperation,
                             "[WARN][%s][%s] self in sharing screen now, abort share media file");
                w->q->showSharingTip(kText_share_desk_av_unsupported);
                return false;
            }
        }
    }
    if (kind != kSharingKindMediaFile)
        return true;
    // The test runs before the new window exists: with two windows open a third is allowed, with
    // three the next is refused.
    if (sources && sources->mediaFileSharingCount() >= kSharingMaxMediaWindows) {
        KIVO_LOG_FOR(KivoLogLevel::Warn, kModule, kOperation,
                     "[WARN][%s][%s] media player window is out of limit count");
        w->q->showSharingTip(kText_media_play_beyond_limit);
        return false;
    }
    return true;
}

// Shows the tip itself, so a caller only has to stop on false.
bool KivoSharingSceneScreenSharing::hasPermissionsForScreenSharing()
{
    // Lines of the operation of the controller's private part.
    constexpr const char *kOperation = "KivoSharingSceneControllerPrivate::hasPermissionsForScreenSharing";
    if (w->mayOperate())
        return true;
    KIVO_LOG_FOR(KivoLogLevel::Warn, kModule, kOperation, "[WARN][%s][%s] no permissions for sharing screen");
    w->q->showSharingTip(kText_meetingRoom_no_permission_tips);
    return false;
}

// Null when the window factory is missing or not initialized, when there is no current user, or
// when the query finds nothing. Callers have to test the result.
SharingModuleModel KivoSharingSceneScreenSharing::ownMediaFileModule()
{
    KivoVideoSourceFactory *sources = KivoSharingSceneContext::videos();
    KivoSharingModuleWindowFactory *windows = sources ? sources->sharingModuleWindowFactory() : nullptr;
    const UserModel self = KivoSharingSceneControllerPrivate::currentUser();
    if (!windows || !windows->isInitialized() || !self)
        return SharingModuleModel();
    return windows->querySharingModuleOfUser(self->id(), kSharingSubTypeMediaFile);
}

// Asks the video source factory, whereas ownMediaFileModule asks its window factory, so a caller
// must not take a true here as proof of a module there.
bool KivoSharingSceneScreenSharing::isOwnMediaFileShared()
{
    KivoVideoSourceFactory *sources = KivoSharingSceneContext::videos();
    const UserModel self = KivoSharingSceneControllerPrivate::currentUser();
    return sources && self && sources->isMediaFileSharingExistsOfUser(self->id());
}

// True means that the screen share may start right now. False covers both a plain refusal and the
// case in which the user is still being asked whether to end the own media file; the caller stops
// either way.
bool KivoSharingSceneScreenSharing::checkScreenSharingAllowed()
{
    // Lines of the operation of the controller's private part.
    constexpr const char *kOperation = "KivoSharingSceneControllerPrivate::checkScreenSharingAllowed";
    // The order matters for the user: the room's rules come first, and the permissions are not
    // looked at once those fail, so a single tip appears.
    if (!checkIfSharingAvailable(kSharingKindScreen) || !hasPermissionsForScreenSharing()) {
        KIVO_LOG_FOR(KivoLogLevel::Error, kModule, kOperation,
                     "[ERROR][%s][%s] already sharing screen now, or no permissions, abort");
        return false;
    }
    if (!isOwnMediaFileShared())
        return true;
    KIVO_LOG_FOR(KivoLogLevel::Warn, kModule, kOperation,
                 "[WARN][%s][%s] self sharing media file now, can NOT sharing screen at the same time");
    const SharingModuleModel module = ownMediaFileModule();
    // Without the module there is nothing to end, so the share is refused without a question.
    if (!module)
        return false;
    KIVO_LOG_FOR(KivoLogLevel::Warn, kModule, kOperation,
                 "[WARN][%s][%s] self sharing media file now, can NOT sharing SCREEN directly, title: %s",
                 module->title().toUtf8().constData());
    const QString text = kText_sharing_media_to_share_screen;
    if (!w->q->parentWindow()) {
        // Not the w->scene in front: the other w->scene of the window asks.
        emit w->q->confirmEndMediaSharingForScreenSharing(text, QStringList{kText_cancel, kText_confirm}, module);
        return false;
    }
    if (!w->scene) {
        KIVO_LOG_FOR(KivoLogLevel::Error, kModule, kOperation, "[ERROR][%s][%s] lost w->scene, fatal error");
        return false;
    }
    QPointer<KivoSharingSceneController> guard(w->q);
    // Held weakly so that an open dialog does not keep the module alive. If the module has gone
    // before the user confirms, the strong reference is null and nothing more happens.
    const QWeakPointer<KivoSharingModuleModelQt> weakModule = module;
    w->showSharingConfirm(text, [guard, weakModule](KivoToolButton *clicked, bool) {
        // The button is recognised by its text, so the dialog's confirm button must carry exactly
        // this text.
        if (!guard || !clicked || clicked->text() != kText_confirm)
            return;
        KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation,
                     "[%s][%s] end current sharing media file, and sharing the SCREEN");
        KivoRoomControllerManager *controllers = KivoSharingSceneContext::controllers();
        auto *current = controllers ? controllers->controller<KivoCurrentSharingModuleController>(false) : nullptr;
        const SharingModuleModel media = weakModule.toStrongRef();
        if (!current || !media)
            return;
        current->endUpSharingModule(media, true, [guard](int result) {
            KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation,
                         "[%s][%s] close sharing module result: %d, try continue to sharing SCREEN", result);
            if (result != 0) {
                KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation,
                             "[%s][%s] close sharing module is failed, error: %d, abort sharing SCREEN", result);
                return;
            }
            // Sent only after the media file has ended with result 0, so the new attempt no longer
            // has to ask about that file.
            if (guard)
                emit guard->tryStartScreenSharingRequested();
        });
    });
    // The screen sharing starts again once the user confirmed.
    return false;
}

// The first screen module found settles the matter, and the search stops there even if the sharing
// state was already set. The signal is sent just when setSharingState returns true, so listeners
// are not told of a state that did not change.
void KivoSharingSceneScreenSharing::checkIfScreenSharingOnRoomPrepared()
{
    // Lines of the operation of the controller's private part.
    constexpr const char *kOperation = "KivoSharingSceneControllerPrivate::checkIfScreenSharingOnRoomPrepared";
    KivoSharingModuleManager *modules = KivoSharingSceneContext::modules();
    const QSharedPointer<KivoRoomModelQt> room = w->currentRoom();
    if (!modules || !room)
        return;
    for (const SharingModuleModel &module : modules->enumModuleList(kSharingTypeVideo)) {
        // Null entries and video modules of other subtypes, such as media files, do not count
        // here.
        if (!module || module->subType() != kSharingSubTypeScreen)
            continue;
        if (room->setSharingState(true)) {
            KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation, "[%s][%s] sharing state is changed");
            emit room->sharingStateChangedByRemote(true);
        }
        return;
    }
}

// Answers for the main window only: a secondary window, or a controller without a parent window,
// gets false whatever is shared.
bool KivoSharingSceneScreenSharing::checkIfSharingVideoExists()
{
    // Lines of the operation of the controller's private part.
    constexpr const char *kOperation = "KivoSharingSceneControllerPrivate::checkIfSharingVideoExists";
    KivoRoomWindowController *window = w->parentWindowController();
    if (!w->q->parentWindow() || !window || window->isSecondaryWindow())
        return false;
    KivoVideoSourceFactory *sources = KivoSharingSceneContext::videos();
    QString userId;
    QString userName;
    // The media file query runs only when no screen is shared. The id and name filled by the first
    // query are not used here; the call needs them as outputs.
    const bool exists = sources
                        && (sources->queryScreenSharingUser(userId, userName)
                            || sources->isMediaFileSharingExistsOfUser(QString()));
    KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation, "[%s][%s] screen sharing or media sharing video exists? %s",
             flagText(exists));
    return exists;
}
