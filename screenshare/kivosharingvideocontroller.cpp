/*
 * Turns the room's video into shared windows: it builds the JSON and parameter maps from which the
 * window factory creates sharing modules, destroys such modules, and relays video source changes
 * as signals. The lifecycle callbacks divide the set-up: onInitView builds the page, viewWillLoad
 * connects the video source factory, loadView enables it and viewDidLoad refreshes the media file
 * area; viewWillUnload disables it and viewWillUninit disconnects it and deletes the page.
 * Refreshes arrive in onVideoSourceChanged, where m_videoSeatsViewState decides between cleaning
 * up stage windows and publishing the seats. Both factories are looked up again at each use and
 * may be null.
 */
#include "screenshare/kivosharingvideocontroller.h"

#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivodevicemanager.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivotimescale.h"
#include "settings/room/kivoroomaccess.h"
#include "room/kivoroomcontrollermanager.h"
#include "screenshare/kivosharingvideopage.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "settings/kivosettingsmodel.h"
#include "video/kivoroomvideoseatcontroller.h"
#include "video/kivovideosourcefactory.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLayoutItem>
#include <QSet>
#include <QVBoxLayout>

namespace {
const char *const kModule = "Sharing";
constexpr int kReasonEntered = 1;
constexpr int kReasonEnteredAgain = 2;
constexpr int kReasonPrepared = 3;
// Equal to kReasonPrepared, but a separate set of reasons: this one is tested in viewWillUnload,
// the other in loadView and viewDidLoad. Changing one must not change the other.
constexpr int kReasonLeft = 3;
constexpr int kMaxTitleLength = 127;
constexpr qint64 kToggleInterval = 300;
constexpr int kScreenShareWindowState = 2;

KivoRoomService *roomService()
{
    return KivoCoreService::instance()->roomService();
}

KivoVideoSourceFactory *videoSourceFactory()
{
    KivoRoomService *room = roomService();
    return room ? room->videoSourceFactory() : nullptr;
}

// The video-sharing window factory once it finished its post-enter set-up, else null.
KivoSharingModuleWindowFactory *windowFactory()
{
    KivoVideoSourceFactory *factory = videoSourceFactory();
    KivoSharingModuleWindowFactory *windows = factory ? factory->sharingModuleWindowFactory() : nullptr;
    return windows && windows->isInitialized() ? windows : nullptr;
}

// Supplies the z order for new modules, activated windows and released cells, so these values
// share one clock; without a room manager it is 0.
int serverTimestamp()
{
    KivoRoomManager *rooms = kivoRoomManager();
    return rooms ? rooms->serverTimestamp() : 0;
}

const char *flagText(bool value)
{
    return value ? "true" : "false";
}

QString compactJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Wraps the metadata one level deep, so a file name ends up as
// {"video_metadata":{"file_name":"a.mp4"}} without whitespace.
QString contentOf(const QJsonObject &metadata)
{
    return compactJson(QJsonObject{{QStringLiteral("video_metadata"), metadata}});
}

// An empty string stands for both a missing user and a missing stream, so the result goes into the
// module's parameters without a further check.
QString streamIdOf(const UserModel &user, bool main)
{
    const StreamModel stream = user ? user->stream(main) : StreamModel();
    return stream ? stream->id() : QString();
}

// Who created the module: always the own user, with the stream that carries the module's video.
QString sharingParamsOf(const UserModel &self, const QString &streamId)
{
    QJsonObject params;
    params.insert(QStringLiteral("creator_id"), self ? self->id() : QString());
    params.insert(QStringLiteral("creator_name"), self ? self->name() : QString());
    params.insert(QStringLiteral("creator_role"), self ? self->role() : 0);
    params.insert(QStringLiteral("stream_id"), streamId);
    return compactJson(QJsonObject{{QStringLiteral("sharing_params"), params}});
}

// The geometry is split into separate position and size entries. The z order is taken from the
// server timestamp at the time of the call, so build the map just before sending it and don't keep
// it for later.
QVariantMap moduleParams(uint subType, const QString &title, const QString &content, const QString &extraInfo,
                         const QVariant &reserved, const QRect &geometry, int windowState)
{
    QVariantMap params;
    params.insert(kKivoSharingModuleSubType, static_cast<int>(subType));
    params.insert(kKivoSharingModuleTitle, title);
    params.insert(kKivoSharingModuleContent, content);
    params.insert(kKivoSharingModuleExtraInfo, extraInfo);
    params.insert(kKivoSharingModuleReserved, reserved);
    params.insert(kKivoSharingModulePosition, geometry.topLeft());
    params.insert(kKivoSharingModuleSize, geometry.size());
    params.insert(kKivoSharingModuleZOrder, serverTimestamp());
    params.insert(kKivoSharingModuleWindowState, windowState);
    return params;
}

// Window ids are strings while the module calls take numbers. A null window or an id that isn't a
// decimal number gives 0, so callers check the window itself before destroying by this id.
quint64 moduleIdOfWindow(const WindowModel &window)
{
    return window ? window->id().toULongLong() : 0;
}

// Empties the layout without destroying what it shows: deleting a widget's QLayoutItem leaves the
// widget alive with its parent, so the seat view can be added again later. takeAt(0) returns null
// once the layout is empty, which ends the loop.
void takeAllItems(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0))
        delete item;
}

KivoRoomVideoSeatController *videoSeatController()
{
    KivoRoomControllerManager *controllers = kivoRoomControllerManager();
    return controllers ? controllers->controller<KivoRoomVideoSeatController>(true) : nullptr;
}
} // namespace

KivoSharingVideoController::KivoSharingVideoController(QObject *parent)
    : KivoRoomController(QStringLiteral("video_seats_view"), parent)
{
}

// The page is created without a parent, so it is deleted here if it still exists. After
// viewWillUninit, or once the page was destroyed elsewhere, the pointer is null and the delete
// does nothing.
KivoSharingVideoController::~KivoSharingVideoController()
{
    delete m_videoPage;
}

// Returns 0 when the window factory isn't ready or userId isn't a member of the current room; the
// completion isn't called on these paths, so the caller has to handle 0 itself. The content
// describes the shown member, while the extra info names the own user as creator together with the
// member's main stream.
uint KivoSharingVideoController::createVideoSharingModule(const QString &userId, const QRect &geometry,
                                                          CreateCompletion completion)
{
    KivoSharingModuleWindowFactory *windows = roomService() ? windowFactory() : nullptr;
    if (!windows)
        return 0;
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    const UserModel member = room ? room->queryMember(userId) : UserModel();
    if (!member)
        return 0;
    const UserModel self = kivoCurrentUser();
    QJsonObject metadata;
    metadata.insert(QStringLiteral("user_id"), member->id());
    metadata.insert(QStringLiteral("user_name"), member->name());
    metadata.insert(QStringLiteral("user_role"), member->role());
    const QString content = contentOf(metadata);
    const QString extraInfo = sharingParamsOf(self, streamIdOf(member, true));
    QVariantMap params = moduleParams(kKivoSharingModuleSubTypeStageWindow, userId, content, extraInfo, 0, geometry, 0);
    // The flag is 1 just for the own stage window; a window created for another member, or while
    // there is no current user, gets 0. The screen and media file builders pass 1, as they share
    // on behalf of the own user.
    const int deleteFlag = self && userId == self->id() ? 1 : 0;
    return windows->createSharingModule(userId, params, deleteFlag, -1, std::move(completion));
}

// The module belongs to the own user and carries the stream that isn't the main one, since the
// main stream is the one used for stage windows. The size goes into the metadata as the picture's
// dimensions, whereas geometry places the window.
uint KivoSharingVideoController::createScreenSharingModule(int targetType, const QString &targetName, QSize size,
                                                           const QRect &geometry, CreateCompletion completion)
{
    KivoSharingModuleWindowFactory *windows = roomService() ? windowFactory() : nullptr;
    if (!windows)
        return 0;
    const UserModel self = kivoCurrentUser();
    QJsonObject metadata;
    metadata.insert(QStringLiteral("sharing_target_type"), targetType);
    metadata.insert(QStringLiteral("sharing_target_name"), targetName);
    metadata.insert(QStringLiteral("width"), size.width());
    metadata.insert(QStringLiteral("height"), size.height());
    const QString content = contentOf(metadata);
    const QString extraInfo = sharingParamsOf(self, streamIdOf(self, false));
    // The cut comes after the name is filled in, so it limits the whole title: a 120-character
    // name in a text of 20 other characters makes 140, and the last 13 are dropped.
    const QString title = kText_someone_sharing_screen.arg(self ? self->name() : QString()).left(kMaxTitleLength);
    QVariantMap params = moduleParams(kKivoSharingModuleSubTypeScreen, title, content, extraInfo, 0, geometry,
                                      kScreenShareWindowState);
    return windows->createSharingModule(self ? self->id() : QString(), params, 1, -1, std::move(completion));
}

uint KivoSharingVideoController::createMediaFileSharingModule(const QString &fileName, uint duration, bool audioOnly,
                                                              QSize resolution, int playState, const QRect &geometry,
                                                              CreateCompletion completion)
{
    KivoSharingModuleWindowFactory *windows = roomService() ? windowFactory() : nullptr;
    if (!windows)
        return 0;
    const UserModel self = kivoCurrentUser();
    QJsonObject metadata;
    metadata.insert(QStringLiteral("file_name"), fileName);
    metadata.insert(QStringLiteral("duration"), static_cast<qint64>(duration));
    metadata.insert(QStringLiteral("audio_only"), audioOnly ? 1 : 0);
    metadata.insert(QStringLiteral("width"), resolution.width());
    metadata.insert(QStringLiteral("height"), resolution.height());
    const QString content = contentOf(metadata);
    const QString extraInfo = sharingParamsOf(self, streamIdOf(self, false));
    // The play state sits in the top byte and the lower 24 bits stay zero: state 1 becomes
    // 16777216 (0x01000000). The cast to uint comes before the shift so that states from 128 up
    // don't overflow a signed int; bits above the lowest eight of the state are lost.
    const uint reserved = static_cast<uint>(playState) << 24;
    QVariantMap params = moduleParams(kKivoSharingModuleSubTypeMediaFile, fileName, content, extraInfo, reserved,
                                      geometry, kScreenShareWindowState);
    return windows->createSharingModule(self ? self->id() : QString(), params, 1, -1, std::move(completion));
}

// An existing module takes precedence, and requestSeq then goes unused; the pending request is
// cancelled just when no module is found. The result is true for a forced destroy or when the
// factory returned a non-zero request number. Cancelling returns false, so false doesn't mean that
// nothing was done.
bool KivoSharingVideoController::destroyScreenSharingVideo(uint requestSeq, bool force)
{
    KivoSharingModuleWindowFactory *windows = roomService() ? windowFactory() : nullptr;
    if (!windows)
        return false;
    const UserModel self = kivoCurrentUser();
    const SharingModuleModel module =
        windows->querySharingModuleOfUser(self ? self->id() : QString(), kKivoSharingModuleSubTypeScreen);
    if (module) {
        if (force) {
            windows->forceDestroySharingModule(module->id());
            return true;
        }
        KIVO_LOG(kModule, "[%s][%s] destory module: %u", static_cast<uint>(module->id()));
        return windows->destroySharingModule(module->id(), false, nullptr) != 0;
    }
    if (requestSeq != 0) {
        KIVO_LOG(kModule, "[%s][%s] can NOT find out screen sharing source, cancel request: %u", requestSeq);
        windows->cancelCreateRequest(requestSeq);
    }
    return false;
}

// While the state is true, onVideoSourceChanged doesn't emit stageVideoSeatsChanged. Switching
// back to false therefore requests a refresh of all areas, so that listeners can catch up on seats
// that changed meanwhile. Setting the current value again does nothing and causes no refresh.
void KivoSharingVideoController::changeVideoSeatsViewState(bool state)
{
    if (state == m_videoSeatsViewState)
        return;
    m_videoSeatsViewState = state;
    if (!state) {
        if (KivoVideoSourceFactory *factory = videoSourceFactory())
            factory->refresh(true, KivoVideoSourceFactory::AllAreas);
    }
}

bool KivoSharingVideoController::videoSeatsViewState() const
{
    return m_videoSeatsViewState;
}

// The page gets the mode first; a mode without a seat layout (negative seatMode) stops there and
// leaves the column's content as it was. Otherwise the column is emptied before the seat
// controller is asked for, so without that controller the column stays empty.
void KivoSharingVideoController::setLayoutMode(int mode)
{
    if (!m_videoPage)
        return;
    m_videoPage->setLayoutMode(mode);
    const int seatMode = KivoSharingVideoPage::seatLayoutModeOf(mode);
    if (seatMode < 0)
        return;
    QVBoxLayout *column = m_videoPage->seatColumnLayout();
    takeAllItems(column);
    KivoRoomVideoSeatController *seats = videoSeatController();
    if (!seats)
        return;
    // Side by side is the one mode that puts the seat view into this page's column. For the other
    // modes the column stays empty and the seat controller is told to switch its own layout.
    if (mode == RoomService::LayoutModeSideBySide) {
        column->setContentsMargins(0, 2, 0, 2);
        if (QWidget *view = seats->viewForLayoutMode(static_cast<RoomService::LayoutMode>(seatMode)))
            column->addWidget(view);
        return;
    }
    seats->setLayoutMode(static_cast<RoomService::LayoutMode>(seatMode));
}

void KivoSharingVideoController::toggleLocalMediaFilePlayAction()
{
    const qint64 now = kivoMonotonicMs();
    KIVO_LOG(kModule, "[%s][%s] current time: %lld, last toggle time: %lld", static_cast<long long>(now),
             static_cast<long long>(m_lastToggleTime));
    // Times are in milliseconds: with the last accepted toggle at 1000, a call at 1299 is dropped
    // and one at 1300 goes through. Dropped calls don't move the stored time, so rapid clicking
    // can't extend the block.
    if (now - m_lastToggleTime < kToggleInterval) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] filter for toggled interval too short");
        return;
    }
    KivoVideoSourceFactory *factory = videoSourceFactory();
    // The time is stored just when the factory accepted the toggle; after a refused one the user
    // can try again at once.
    if (factory && factory->toggleLocalMediaFilePlayAction())
        m_lastToggleTime = now;
}

void KivoSharingVideoController::destroySelfStageVideoWindow()
{
    KivoSharingModuleWindowFactory *windows = windowFactory();
    if (!windows)
        return;
    const UserModel self = kivoCurrentUser();
    const WindowModel window =
        windows->queryWindowOfUser(self ? self->id() : QString(), kKivoSharingModuleSubTypeStageWindow);
    if (window)
        windows->forceDestroySharingModule(moduleIdOfWindow(window));
}

KivoSharingVideoPage *KivoSharingVideoController::videoPage() const
{
    return m_videoPage;
}

// The height of the visible main view is passed on as a vertical offset: a visible view 120 high
// gives (0, 120), a hidden or missing one (0, 0).
void KivoSharingVideoController::onSharingEffectiverRectChanged(QSize size, QRect rect)
{
    KivoSharingModuleWindowFactory *windows = windowFactory();
    if (!windows)
        return;
    QWidget *view = mainView(false);
    const int viewHeight = view && view->isVisible() ? view->height() : 0;
    windows->setParentWindowSize(size, rect, QPoint(0, viewHeight));
}

// Activating a window gives it a fresh server timestamp as z order, the same source new modules
// use, so both can be compared.
void KivoSharingVideoController::onLocalVideoWindowActiveRequested(QString windowId)
{
    KivoSharingModuleWindowFactory *windows = windowFactory();
    if (!windows)
        return;
    const int zOrder = serverTimestamp();
    const bool result = windows->setActiveWindow(windowId, zOrder);
    KIVO_LOG(kModule, "[%s][%s] set window: %s active, zOrder: %d, result: %s", windowId.toUtf8().constData(), zOrder,
             flagText(result));
}

void KivoSharingVideoController::onInitView()
{
    KivoRoomController::onInitView();
    m_videoPage = new KivoSharingVideoPage();
    if (auto *view = qobject_cast<KivoWindow *>(mainView(true)))
        view->setupCentralWidget(m_videoPage, true);
    // The page can be destroyed by someone else, for example its parent widget, and this keeps
    // m_videoPage from dangling. At this point the page's own destructor has already run, so the
    // sender is compared by address and must not be used as a page.
    connect(m_videoPage, &QObject::destroyed, this, [this](QObject *sender) {
        if (sender == m_videoPage)
            m_videoPage = nullptr;
    });
}

// Connections go first, so that no factory or user signal reaches a controller whose page is being
// removed. The page is then taken out of the main view before it is deleted.
void KivoSharingVideoController::viewWillUninit()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (const UserModel self = kivoCurrentUser())
        disconnect(self.data(), nullptr, this, nullptr);
    if (KivoVideoSourceFactory *factory = videoSourceFactory())
        disconnect(factory, nullptr, this, nullptr);
    if (auto *view = qobject_cast<KivoWindow *>(mainView(false)))
        view->setupCentralWidget(nullptr, false);
    if (KivoSharingVideoPage *page = m_videoPage) {
        disconnect(page, nullptr, this, nullptr);
        // The member is cleared before the delete, so code that runs during the page's destruction
        // finds null and not a half-destroyed page. The destroyed handler was disconnected above
        // and can't do this here.
        m_videoPage = nullptr;
        delete page;
    }
}

// Connections are made for the first entry reason alone; for the second one just the permissions
// are reported again. Other reasons and failed entries are ignored.
void KivoSharingVideoController::viewWillLoad(int reason, int errorCode)
{
    if (errorCode != 0 || (reason != kReasonEntered && reason != kReasonEnteredAgain))
        return;
    const UserModel self = kivoCurrentUser();
    if (reason == kReasonEntered) {
        mainView(true);
        showMainView(false);
        if (KivoVideoSourceFactory *factory = videoSourceFactory()) {
            // Dropping the old connections first keeps a repeated entry from delivering each
            // signal twice. Just those with this controller as receiver are removed.
            disconnect(factory, nullptr, this, nullptr);
            connect(factory, &KivoVideoSourceFactory::refreshRequest, this,
                    &KivoSharingVideoController::onVideoSourceChanged);
            // Signal connected to signal: the factory's notification is passed on unchanged as
            // this controller's own, with no slot in between. The next three connections do the
            // same.
            connect(factory, &KivoVideoSourceFactory::screenSharingVideoSourceRequest, this,
                    &KivoSharingVideoController::screenSharingVideoChanged);
            connect(factory, &KivoVideoSourceFactory::selfScreenSharingStoppedByRemote, this,
                    &KivoSharingVideoController::screenSharingVideoRemovedByRemote);
            connect(factory, &KivoVideoSourceFactory::screenSharingStopped, this,
                    &KivoSharingVideoController::screenSharingVideoRemoved);
            connect(factory, &KivoVideoSourceFactory::mediaFileSharingVideoSourceRequest, this,
                    &KivoSharingVideoController::mediaVideoSourceChanged);
            if (KivoSettingsModel *settings = kivoSettingsModel()) {
                disconnect(settings, nullptr, this, nullptr);
                // The receiver is the factory, so the disconnect above, which covers this
                // controller, doesn't remove this connection. Qt::UniqueConnection prevents a
                // duplicate on the next entry.
                connect(settings, &KivoSettingsModel::currentCameraFlipChanged, factory,
                        &KivoVideoSourceFactory::onSelfVideoFlipedChanged, Qt::UniqueConnection);
                connect(settings, &KivoSettingsModel::currentCameraFillModeChanged, this,
                        &KivoSharingVideoController::onCameraFillModeChanged);
            }
        }
        if (self) {
            disconnect(self.data(), nullptr, this, nullptr);
            connect(self.data(), &KivoUserModelQt::permissionChanged, this,
                    &KivoSharingVideoController::onSelfPermissionChanged);
        }
    }
    onSelfPermissionChanged(self, self ? self->permissions() : 0);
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
    if (KivoRoomEngine *engine = kivoRoomEngine()) {
        if (KivoDeviceManager *devices = engine->deviceManager())
            devices->flushDeviceErrorStates();
    }
}

void KivoSharingVideoController::viewDidLoad(int reason, int errorCode)
{
    if (reason != kReasonPrepared || errorCode != 0)
        return;
    if (KivoVideoSourceFactory *factory = videoSourceFactory())
        factory->refresh(true, KivoVideoSourceFactory::MediaFileArea);
}

// The factory is disabled for any unload reason, but the own stage window is destroyed just when
// the reason is kReasonLeft, so it outlasts other unloads.
void KivoSharingVideoController::viewWillUnload(int reason, int)
{
    if (KivoVideoSourceFactory *factory = videoSourceFactory())
        factory->enable(false);
    if (reason == kReasonLeft) {
        KIVO_LOG(kModule, "[%s][%s] try destroy self stage video window && sharing video window");
        destroySelfStageVideoWindow();
    }
}

void KivoSharingVideoController::onVideoSourceChanged(QVector<QSharedPointer<KivoVideoSourceModel>> totalSeats,
                                                      QVector<QSharedPointer<KivoVideoSourceModel>> lineSeats,
                                                      QVector<QSharedPointer<KivoVideoSourceModel>> stageSeats)
{
    KIVO_LOG(kModule, "[%s][%s] total count: %d, line count: %d, stage count: %d", totalSeats.size(),
             lineSeats.size(), stageSeats.size());
    KivoVideoSourceFactory *factory = videoSourceFactory();
    if (factory) {
        KivoSettingsModel *settings = kivoSettingsModel();
        // The flip setting is handed over at every change, even when there is no page, as the
        // settings signal reports later changes only. Without settings the video counts as
        // flipped.
        factory->onSelfVideoFlipedChanged(settings ? settings->isCameraFlipEnabled() : true);
    }
    if (!m_videoPage)
        return;
    KivoSharingModuleWindowFactory *windows = windowFactory();
    if (m_videoSeatsViewState) {
        // Destroys the stage windows of users who left the stage. With A and B stored and B and C
        // arriving, staying holds B and C, so A's window is destroyed, B's is kept, and nothing is
        // created for C here.
        if (!m_stageSeats.isEmpty()) {
            QSet<QString> staying;
            for (const VideoSourceModel &seat : qAsConst(stageSeats)) {
                if (seat)
                    staying.insert(seat->id());
            }
            for (const VideoSourceModel &seat : qAsConst(m_stageSeats)) {
                if (!seat || staying.contains(seat->id()) || !windows)
                    continue;
                const WindowModel window = windows->queryWindowOfUser(seat->id(), kKivoSharingModuleSubTypeStageWindow);
                if (window)
                    windows->forceDestroySharingModule(moduleIdOfWindow(window));
            }
        }
    } else {
        // Both lists must keep the same length and order, because receivers pair seat i with
        // window i. A seat without a window, or a null seat, therefore adds a null entry and isn't
        // skipped.
        QVector<QSharedPointer<KivoWindowModel>> windowList;
        windowList.reserve(stageSeats.size());
        for (const VideoSourceModel &seat : qAsConst(stageSeats)) {
            windowList.append(windows && seat
                                  ? windows->queryWindowOfUser(seat->id(), kKivoSharingModuleSubTypeStageWindow)
                                  : WindowModel());
        }
        emit stageVideoSeatsChanged(stageSeats, windowList);
    }
    // Has to come after the comparison above, which needs the previous seats. Lists that already
    // share their data are equal, so the assignment is skipped.
    if (!stageSeats.isSharedWith(m_stageSeats))
        m_stageSeats = stageSeats;
}

void KivoSharingVideoController::onSelfPermissionChanged(QSharedPointer<KivoUserModelQt>, uint permissions)
{
    KIVO_LOG(kModule, "[%s][%s] permissions: %u", permissions);
}

// Adds what a receiver needs to place the released cell: whether it is the own video, a fresh z
// order and the fill mode, which counts as crop when there are no settings. A null source is
// dropped without a signal.
void KivoSharingVideoController::onVideoCellPreReleased(QSharedPointer<KivoVideoSourceModel> source)
{
    if (!source)
        return;
    KivoSettingsModel *settings = kivoSettingsModel();
    const bool isCropMode = settings ? settings->isCameraFillModeEnabled() : true;
    const UserModel self = kivoCurrentUser();
    const bool isSelf = self && source->id() == self->id();
    const int zOrder = serverTimestamp();
    emit videoCellReleased(source, isSelf, zOrder, isCropMode);
    KIVO_LOG(kModule, "[%s][%s] video cell released, source: %s, self: %s, zOrder: %d",
             source->id().toUtf8().constData(), flagText(isSelf), zOrder);
}

// The new value itself isn't used; the seat area is just refreshed, and onVideoCellPreReleased
// reads the setting again when it needs it.
void KivoSharingVideoController::onCameraFillModeChanged(bool)
{
    if (KivoVideoSourceFactory *factory = videoSourceFactory())
        factory->refresh(true, KivoVideoSourceFactory::SeatArea);
}
