/*
 * Decides which layout the meeting shows and keeps it in step with the one the room synchronises
 * between members. Local events such as sharing or a second screen set flags from which a mode is
 * recomputed, signalled and, while this client leads, sent to the room. Layouts synchronised by
 * the room take a separate path that signals and stores them without sending. The last normal and
 * the last sharing mode are remembered apart, so that starting or ending a share finds the
 * matching one. init() needs a current room to connect to, and uninit() drops the connections and
 * the state.
 */
#include "room/kivoroomlayoutmanager.h"

#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/oscompat/kivolog.h"
#include "room/kivoroomwindowmanager.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "video/kivovideosourcefactory.h"

#include <QPointer>

namespace {
const char *const kModule = "RoomLayoutManager";

const char *flagText(bool value)
{
    return value ? "true" : "false";
}

KivoRoomService *roomService()
{
    return KivoCoreService::instance()->roomService();
}

KivoRoomManager *roomManager()
{
    KivoRoomService *room = roomService();
    KivoRoomEngine *engine = room ? room->roomEngine() : nullptr;
    return engine ? engine->roomManager() : nullptr;
}

QSharedPointer<KivoRoomModelQt> currentRoom()
{
    KivoRoomManager *manager = roomManager();
    return manager ? manager->currentRoom() : QSharedPointer<KivoRoomModelQt>();
}

QSharedPointer<KivoUserModelQt> selfUser()
{
    KivoRoomManager *manager = roomManager();
    return manager ? manager->currentUser() : QSharedPointer<KivoUserModelQt>();
}

QString selfId()
{
    const QSharedPointer<KivoUserModelQt> self = selfUser();
    return self ? self->id() : QString();
}

// A text tip on every meeting window.
void showTipAllWindow(const QString &tip)
{
    KivoRoomService *room = roomService();
    if (KivoRoomWindowManager *windows = room ? room->roomWindowManager() : nullptr)
        windows->showTipAllWindow(tip);
}

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

} // namespace

KivoRoomLayoutManager *KivoRoomLayoutManager::instance()
{
    static KivoRoomLayoutManager *manager = new KivoRoomLayoutManager();
    return manager;
}

KivoRoomLayoutManager::KivoRoomLayoutManager() = default;

// With several screens the place of the shared content in the layout is dropped: SideBySide and
// DataOnly become Gallery, EmbeddedVideo becomes Speaker. Gallery and Speaker map to themselves,
// and other values, own screen sharing among them, give None.
RoomService::LayoutMode KivoRoomLayoutManager::multiScreenMode(int mode)
{
    switch (mode) {
    case RoomService::LayoutModeGallery:
    case RoomService::LayoutModeSideBySide:
    case RoomService::LayoutModeDataOnly:
        return RoomService::LayoutModeGallery;
    case RoomService::LayoutModeSpeaker:
    case RoomService::LayoutModeEmbeddedVideo:
        return RoomService::LayoutModeSpeaker;
    default:
        return RoomService::LayoutModeNone;
    }
}

bool KivoRoomLayoutManager::isSharingMode(int mode)
{
    return mode == RoomService::LayoutModeSideBySide || mode == RoomService::LayoutModeEmbeddedVideo
           || mode == RoomService::LayoutModeDataOnly;
}

static bool isNormalMode(int mode)
{
    return mode == RoomService::LayoutModeGallery || mode == RoomService::LayoutModeSpeaker;
}

void KivoRoomLayoutManager::init()
{
    if (const QSharedPointer<KivoRoomModelQt> room = currentRoom()) {
        // Dropping the old connections first keeps a repeated init() from handling one room signal
        // twice.
        for (const QMetaObject::Connection &each : qAsConst(m_roomConnections))
            disconnect(each);
        m_roomConnections = {
            connect(room.data(), &KivoRoomModelQt::synchronizeLayoutChanged, this,
                    &KivoRoomLayoutManager::onSyncingLayoutStateChangedByRemote),
            connect(room.data(), &KivoRoomModelQt::sharingStateChangedByRemote, this,
                    &KivoRoomLayoutManager::setIsSharing),
            connect(room.data(), &KivoRoomModelQt::localSpeakerIdChanged, this,
                    &KivoRoomLayoutManager::syncLocalSpeakerToRemote),
        };
        // Entered before it was followed: a layout the room synchronises already holds here too.
        adoptRoomSynchronisation(room);
    }
    KIVO_LOG(kModule, "[%s][%s] Layout mamager has been init!");
}

void KivoRoomLayoutManager::uninit()
{
    for (const QMetaObject::Connection &each : qAsConst(m_roomConnections))
        disconnect(each);
    m_roomConnections.clear();
    reset();
    KIVO_LOG(kModule, "[%s][%s] Layout manager has been uninit!");
}

// Emits no signal for the return to None. The two remembered modes get usable defaults instead of
// None, because updateLayoutMode() starts from them.
void KivoRoomLayoutManager::reset()
{
    m_selfScreenSharing = false;
    m_sharing = false;
    m_multiScreen = false;
    m_remoteSyncing = false;
    m_syncingToRemote = false;
    m_modifier.clear();
    m_currentMode = RoomService::LayoutModeNone;
    m_remoteMode = RoomService::LayoutModeNone;
    m_lastNormalMode = RoomService::LayoutModeGallery;
    m_lastSharingMode = RoomService::LayoutModeSideBySide;
}

RoomService::LayoutMode KivoRoomLayoutManager::layoutMode() const
{
    return static_cast<RoomService::LayoutMode>(m_currentMode);
}

RoomService::LayoutMode KivoRoomLayoutManager::rememberedLayoutMode(bool sharing) const
{
    return static_cast<RoomService::LayoutMode>(sharing ? m_lastSharingMode : m_lastNormalMode);
}

// Whether this client sends its layout to the room; isRemoteSyncing() instead tells whether the
// room reported a synchronised layout. For a host, administrator or assistant both can be true at
// once.
bool KivoRoomLayoutManager::isSyncingToRemote() const
{
    return m_syncingToRemote;
}

bool KivoRoomLayoutManager::isRemoteSyncing() const
{
    return m_remoteSyncing;
}

void KivoRoomLayoutManager::adoptRoomSynchronisation(const QSharedPointer<KivoRoomModelQt> &room)
{
    const KivoRemoteLayoutModeState remote = room->remoteLayoutModeState();
    // Passes announce as false: the state was there before this client followed the room, so
    // remoteSyncingStateChanged may be emitted but no tip is shown.
    if (remote.syncing)
        followRemoteSyncing(true, remote.mode, remote.speakerId, remote.modifyUserId, false);
}

// The mode is stored before anything else, since syncLayoutStateToRemote() reads m_currentMode
// rather than taking a parameter. With no completion given, only the log and the tips report how
// the sending went.
void KivoRoomLayoutManager::applyMode(int mode)
{
    m_currentMode = mode;
    emit layoutModeChanged(static_cast<RoomService::LayoutMode>(mode));
    if (m_syncingToRemote)
        syncLayoutStateToRemote(nullptr);
}

// The flags rank as own screen sharing, several screens, sharing, then the room's synchronised
// mode. The room's mode is used only if its kind fits: with one screen, a synchronised SideBySide
// while nothing is shared leaves m_lastNormalMode, and a synchronised Gallery during a share
// leaves m_lastSharingMode. With several screens a share does not enter the layout, so the last
// normal mode stands.
void KivoRoomLayoutManager::updateLayoutMode()
{
    int mode = m_lastNormalMode;
    if (m_selfScreenSharing) {
        mode = RoomService::LayoutModeOwnScreenSharing;
    } else if (m_multiScreen) {
        if (!m_sharing && m_remoteSyncing)
            mode = multiScreenMode(m_remoteMode);
    } else if (m_sharing) {
        mode = m_remoteSyncing && isSharingMode(m_remoteMode) ? m_remoteMode : m_lastSharingMode;
    } else if (m_remoteSyncing && !isSharingMode(m_remoteMode)) {
        mode = m_remoteMode;
    }
    applyMode(mode);
}

void KivoRoomLayoutManager::setIsMultiScreen(bool multiScreen)
{
    KIVO_LOG(kModule, "[%s][%s] is multi screen:%s", flagText(multiScreen));
    m_multiScreen = multiScreen;
    updateLayoutMode();
}

void KivoRoomLayoutManager::setIsSharing(bool sharing)
{
    KIVO_LOG(kModule, "[%s][%s] is sharing:%s", flagText(sharing));
    m_sharing = sharing;
    updateLayoutMode();
}

// Another member starting a share only clears the own flag and leaves the layout alone. A stop
// clears the flag whoever is named, and the mode is recomputed from the remaining flags.
void KivoRoomLayoutManager::setIsScreenSharing(bool sharing, bool self)
{
    KIVO_LOG(kModule, "[%s][%s] Is screen sharing:%s, is self sharing: %s", flagText(sharing), flagText(self));
    if (sharing && !self) {
        m_selfScreenSharing = false;
        return;
    }
    m_selfScreenSharing = sharing;
    updateLayoutMode();
}

void KivoRoomLayoutManager::setLayoutMode(RoomService::LayoutMode mode)
{
    // A mode of neither kind, such as None, is applied without being remembered, so each fallback
    // keeps a mode of its own kind.
    if (isSharingMode(mode))
        m_lastSharingMode = mode;
    else if (isNormalMode(mode))
        m_lastNormalMode = mode;
    applyMode(mode);
    if (mode == RoomService::LayoutModeEmbeddedVideo) {
        KivoRoomService *room = roomService();
        KivoVideoSourceFactory *videos = room ? room->videoSourceFactory() : nullptr;
        if (!videos || videos->videoSources().isEmpty())
            showTipAllWindow(kText_sync_layout_embed_no_picture);
    }
}

// Sets the flag before the request because the request reads it, then takes it back on failure.
// Listeners can hear two signals: with syncing true and a later error, first true, then false from
// the completion. If sending is refused at once, only the reverted value is emitted.
void KivoRoomLayoutManager::setSyncingStateToRemote(bool syncing)
{
    m_syncingToRemote = syncing;
    QPointer<KivoRoomLayoutManager> guard(this);
    const bool sent = syncLayoutStateToRemote([guard, syncing](int error) {
        if (!guard)
            return;
        if (error != 0) {
            KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] Set syncing state to remote failed: %d", error);
            guard->m_syncingToRemote = !syncing;
            emit guard->remoteSyncingStateChanged(guard->m_syncingToRemote, selfId());
        } else {
            KIVO_LOG(kModule, "[%s][%s] Set syncing state to remote success!");
        }
    });
    if (!sent) {
        KIVO_LOG_ERROR(kModule,
                       "[ERROR][%s][%s] Set syncing state to remote failed cause call syncing function return false!");
        m_syncingToRemote = !syncing;
    }
    emit remoteSyncingStateChanged(m_syncingToRemote, selfId());
}

// Sends the current flag, mode and local speaker. False means that the request was not sent. True
// means that it was sent or that the room already holds the same state; in the second case
// completion is not called, so a caller must not wait for it. A null completion is allowed.
bool KivoRoomLayoutManager::syncLayoutStateToRemote(Completion completion)
{
    if (m_selfScreenSharing || m_multiScreen) {
        KIVO_LOG(kModule, "[%s][%s] Ignore sync layout to remote, is screen sharing:%s, is multi screen:%s",
                 flagText(m_selfScreenSharing), flagText(m_multiScreen));
        return false;
    }
    const QSharedPointer<KivoRoomModelQt> room = currentRoom();
    if (!roomService() || !room) {
        KIVO_LOG(kModule, "[%s][%s] Ignore sync layout to remote cause room service is not abailable!");
        return false;
    }
    const QString speaker = room->localSpeakerId();
    const QString modifier = selfId();
    KIVO_LOG(kModule, "[%s][%s] Try to sync layout state to remote: syncing[%s], layout[%d], speaker[%s],modifyUser[%s]",
             flagText(m_syncingToRemote), m_currentMode, utf8(speaker).constData(), utf8(modifier).constData());
    const KivoRemoteLayoutModeState remote = room->remoteLayoutModeState();
    // The modifier is left out of the comparison, so a second member sending an identical layout
    // does not take over as modifier.
    if (remote.syncing == m_syncingToRemote && remote.mode == m_currentMode && remote.speakerId == speaker) {
        KIVO_LOG(kModule,
                 "[%s][%s] Ignore sync layout state to remote cause same as remote: syncing[%s], layout[%d], "
                 "speaker[%s],modifyUser[%s]",
                 flagText(m_syncingToRemote), m_currentMode, utf8(speaker).constData(), utf8(modifier).constData());
        return true;
    }
    // Chosen now and captured by value, because m_syncingToRemote may have changed by the time the
    // answer arrives.
    const QString succeededTip = m_syncingToRemote ? kText_sync_layout_start_send : kText_sync_layout_cancel_send;
    const QString failedTip = m_syncingToRemote ? kText_sync_layout_start_failed : kText_sync_layout_cancel_failed;
    const bool sent = room->synchronizeLayout(
        m_syncingToRemote, m_currentMode, speaker, modifier, QPointer<QObject>(this),
        [succeededTip, failedTip, completion](int error, QString, QVariant) {
            if (error != 0) {
                KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] Sync layout state to remote failed: %d", error);
                showTipAllWindow(failedTip);
            } else {
                KIVO_LOG(kModule, "[%s][%s] Sync layout state to remote success!");
                showTipAllWindow(succeededTip);
            }
            if (completion)
                completion(error);
        });
    if (!sent) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] Sync layout state to remote failed");
        showTipAllWindow(failedTip);
        return false;
    }
    return true;
}

// Changes only the speaker: the mode and the modifier are taken from the room's state, not from
// this client. Clients that follow through followRemoteSyncing() thus see an unchanged modifier
// and show no tip.
void KivoRoomLayoutManager::syncLocalSpeakerToRemote(QString speaker)
{
    if (m_selfScreenSharing || m_multiScreen) {
        KIVO_LOG(kModule, "[%s][%s] Ignore sync speaker to remote, is screen sharing:%s, is multi screen:%s",
                 flagText(m_selfScreenSharing), flagText(m_multiScreen));
        return;
    }
    const QSharedPointer<KivoRoomModelQt> room = currentRoom();
    if (!roomService() || !room) {
        KIVO_LOG(kModule, "[%s][%s] Ignore sync speaker to remote cause room service is not abailable!");
        return;
    }
    const KivoRemoteLayoutModeState remote = room->remoteLayoutModeState();
    const bool speakerMode = remote.mode == RoomService::LayoutModeSpeaker
                             || remote.mode == RoomService::LayoutModeEmbeddedVideo;
    // The comparison with remote.speakerId also prevents an echo: a speaker taken from the room by
    // followRemoteSyncing() and signalled as a local change is not sent again.
    if (!remote.syncing || !speakerMode || speaker == remote.speakerId)
        return;
    // Only a client that synchronises its own layout to the room speaks for the room's speaker.
    if (!m_syncingToRemote)
        return;
    if (speaker.isEmpty() || !room->queryMember(speaker)) {
        KIVO_LOG_ERROR(kModule,
                       "[ERROR][%s][%s] Speaker is invalid, can't set current layout state to remote, current layout "
                       "mode: %d",
                       m_currentMode);
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] Try to sync speaker to remote: syncing[%s], layout[%d], speaker[%s],modifyUser[%s]",
             flagText(remote.syncing), remote.mode, utf8(speaker).constData(), utf8(remote.modifyUserId).constData());
    const bool sent = room->synchronizeLayout(remote.syncing, remote.mode, speaker, remote.modifyUserId,
                                              QPointer<QObject>(this), [](int error, QString, QVariant) {
        if (error != 0)
            KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] Sync speaket to remote failed, %d", error);
        else
            KIVO_LOG(kModule, "[%s][%s] Sync speaker to remote success!");
    });
    if (!sent)
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] Sync speaket to remote failed!");
}

void KivoRoomLayoutManager::onSyncingLayoutStateChangedByRemote(bool syncing, int layoutMode, QString speaker,
                                                                 QString modifyUserId)
{
    followRemoteSyncing(syncing, layoutMode, speaker, modifyUserId, true);
}

// Shared by the room's change signal and by init(); only announce differs. It emits and stores
// directly instead of calling applyMode(), which would start a new send while m_syncingToRemote is
// set.
void KivoRoomLayoutManager::followRemoteSyncing(bool syncing, int layoutMode, const QString &speaker,
                                                const QString &modifyUserId, bool announce)
{
    const QString ownId = selfId();
    KIVO_LOG(kModule,
             "[%s][%s] Layout syncing state changed: syncing:%s, layoutMode:%d, speaker:%s, modifyUserId: %s, "
             "selfId: %s",
             flagText(syncing), layoutMode, utf8(speaker).constData(), utf8(modifyUserId).constData(),
             utf8(ownId).constData());
    const QSharedPointer<KivoRoomModelQt> room = currentRoom();
    if (const QSharedPointer<KivoUserModelQt> self = selfUser()) {
        const int role = self->role();
        // These roles take over the room's flag whoever started it, so their later layout changes
        // are sent as well, or stop being sent when it ends. Other roles keep their own flag.
        if (role == KivoUserRoleHost || role == KivoUserRoleAdministrator || role == KivoUserRoleAssistant)
            m_syncingToRemote = room ? room->remoteLayoutModeState().syncing : syncing;
    }
    // Only a change of the flag or of the modifier is announced; a new mode or speaker from the
    // same modifier goes straight to the code below.
    if (m_remoteSyncing != syncing || m_modifier != modifyUserId) {
        KIVO_LOG(kModule, "[%s][%s] Remote is syncing: %s", flagText(syncing));
        m_modifier = modifyUserId;
        m_remoteSyncing = syncing;
        emit remoteSyncingStateChanged(syncing, modifyUserId);
        const UserModel modifier = room && !modifyUserId.isEmpty() ? room->queryMember(modifyUserId) : UserModel();
        if (announce && modifier && modifyUserId != ownId) {
            const QString text = syncing ? kText_sync_layout_start_recv_p : kText_sync_layout_cancel_recv_p;
            showTipAllWindow(text.arg(modifier->name()));
        }
    }
    if (syncing) {
        // m_remoteMode keeps the unreduced mode so that updateLayoutMode() can use it again once
        // there is a single screen. EmbeddedVideo, for example, is shown as Speaker with several
        // screens but stays EmbeddedVideo here.
        m_remoteMode = layoutMode;
        const int shown = m_multiScreen ? multiScreenMode(layoutMode) : layoutMode;
        emit layoutModeChanged(static_cast<RoomService::LayoutMode>(shown));
        if ((layoutMode == RoomService::LayoutModeSpeaker || layoutMode == RoomService::LayoutModeEmbeddedVideo)
            && room)
            room->setLocalSpeakerId(speaker);
        // The unreduced mode goes into the memory and the shown one becomes current. Normal modes
        // need no such split, since multiScreenMode() returns Gallery and Speaker unchanged.
        if (isSharingMode(layoutMode)) {
            m_lastSharingMode = layoutMode;
            m_currentMode = shown;
        } else if (isNormalMode(layoutMode)) {
            m_lastNormalMode = layoutMode;
            m_currentMode = layoutMode;
        }
        return;
    }
    m_remoteMode = RoomService::LayoutModeNone;
    // Returns to the remembered modes, which the room itself updated while synchronising, so its
    // last layout of that kind stays. With a share, several screens and a remembered EmbeddedVideo
    // the result is Speaker.
    const int shown = m_sharing ? (m_multiScreen ? multiScreenMode(m_lastSharingMode) : m_lastSharingMode)
                                : m_lastNormalMode;
    emit layoutModeChanged(static_cast<RoomService::LayoutMode>(shown));
}

// Reads the room's present state rather than m_remoteMode, and falls back to the current mode when
// no room is entered or nothing is synchronised.
RoomService::LayoutMode KivoRoomLayoutManager::remoteLayoutMode() const
{
    const QSharedPointer<KivoRoomModelQt> room = currentRoom();
    if (room) {
        const KivoRemoteLayoutModeState remote = room->remoteLayoutModeState();
        if (remote.syncing)
            return m_multiScreen ? multiScreenMode(remote.mode) : static_cast<RoomService::LayoutMode>(remote.mode);
    }
    return static_cast<RoomService::LayoutMode>(m_currentMode);
}
