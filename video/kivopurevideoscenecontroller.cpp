/*
 * Builds the video-only scene and feeds it in stages. onInitScene must come first, because it
 * makes both the scene and the list model that onLoadScene fills. Loading then creates the page
 * for one reason, and for another wires the video source factory, the member list and the
 * callbacks of the list model. From then on factory refreshes go to the scene, while member state
 * changes go straight to the list model. Tool clicks end in signals, and sharing started from a
 * tool button passes through the permission test in requestSharing.
 */
#include "video/kivopurevideoscenecontroller.h"

#include "app/kivouitexts.h"
#include "clouddisk/kivomycoursewarelistcontroller.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivofiledialog.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivolog.h"
#include "settings/room/kivoroomaccess.h"
#include "room/kivoroomcontrollermanager.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "settings/kivosettingsmodel.h"
#include "sharing/kivocurrentsharingmodulecontroller.h"
#include "video/kivocameramenucontroller.h"
#include "settings/video/kivoobrinsourcemodel.h"
#include "video/kivopurevideopage.h"
#include "video/kivopurevideoscene.h"
#include "video/kivoroomstreameconomizetablemodel.h"
#include "video/kivovideosourcefactory.h"

#include <QAction>
#include <QGraphicsView>
#include <QPointer>
#include <QStandardPaths>
#include <QStyle>

namespace {
const char *const kModule = "PureVideo";
// Compared with the names that arrive in onToolTriggered and onToolStateChanged. They are also
// handed on unchanged in sharingRequested, so its receivers see the same strings. Only the screen
// share name is turned into a signal of its own.
const QString kToolSharings = QStringLiteral("room_share__sharings");
const QString kToolCoursewaresDisk = QStringLiteral("room_share__coursewares_disk");
const QString kToolMediaShare = QStringLiteral("room_share__media_share");
const QString kToolScreenShare = QStringLiteral("room_share__screen_share");
const QString kToolCanvas = QStringLiteral("room_share__canvas");
const QString kToolContinueSharing = QStringLiteral("continue_to_sharing");
const QString kToolWindowSwitch = QStringLiteral("window_switch");
const QString kToolCameraMenu = QStringLiteral("camera_device_extern");
const QString kMediaFilter =
    QStringLiteral("Files(*.mp3 *.mp4 *.m4a *.flv *.avi *.wav *.aac *.rmvb *.mkv *.wmv *.webm)");

// Null while there is no core room service, so callers have to test the result. They fall back to
// empty or unfiltered source lists.
KivoVideoSourceFactory *videoSourceFactory()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    return room ? room->videoSourceFactory() : nullptr;
}

bool fillMode()
{
    KivoSettingsModel *settings = kivoSettingsModel();
    return settings && settings->isCameraFillModeEnabled();
}

// Looks the member up anew on each call, so the callbacks that use it keep only a user id and no
// member. The result is empty when there is no current room.
UserModel roomMember(const QString &userId)
{
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    return room ? room->queryMember(userId) : UserModel();
}

// The folder the media file dialog starts in, determined once.
QString mediaStartFolder()
{
    static const QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return folder;
}
} // namespace

KivoPureVideoSceneController::KivoPureVideoSceneController(QObject *parent)
    : KivoRoomSceneController(parent)
{
    KIVO_LOG(kModule, "[%s][%s] [new controller] pure video scene");
}

// The scene was created without a parent and has to be deleted here. The list model is a child of
// this controller and goes later, with the QObject base. The member connections end at that model,
// so they are cut while it still exists.
KivoPureVideoSceneController::~KivoPureVideoSceneController()
{
    KIVO_LOG(kModule, "[%s][%s] [delete controller] pure video scene");
    for (const QMetaObject::Connection &connection : qAsConst(m_memberStateConnections))
        disconnect(connection);
    delete m_pureVideoScene;
}

QString KivoPureVideoSceneController::sceneName()
{
    return QStringLiteral("purevideo");
}

QGraphicsScene *KivoPureVideoSceneController::scene()
{
    return m_pureVideoScene;
}

KivoRoomStreamEconomizeTableModel *KivoPureVideoSceneController::economizeModel() const
{
    return m_economizeModel;
}

// The layout mode is applied again only for a real window. Passing null, as when the scene is
// taken out of a window, leaves the scene's layout alone.
void KivoPureVideoSceneController::setParentWindow(QWidget *window)
{
    KivoRoomSceneController::setParentWindow(window);
    if (m_pureVideoScene && window)
        m_pureVideoScene->reapplyLayoutMode(true);
}

void KivoPureVideoSceneController::onInitScene()
{
    if (m_pureVideoScene) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] pure video scene is already exists");
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] entry");
    m_pureVideoScene = new KivoPureVideoScene(nullptr);
    // Clears the pointer when the scene is deleted by someone else, so the null tests throughout
    // this class hold. The comparison ignores a scene that is no longer the current one.
    connect(m_pureVideoScene, &QObject::destroyed, this, [this](QObject *gone) {
        if (gone != m_pureVideoScene)
            return;
        KIVO_LOG(kModule, "[%s][%s] pure video scene is destroyed");
        m_pureVideoScene = nullptr;
    });
    // A new scene gets a new list model; the previous one and its member connections go.
    for (const QMetaObject::Connection &connection : qAsConst(m_memberStateConnections))
        disconnect(connection);
    m_memberStateConnections.clear();
    delete m_economizeModel;
    m_economizeModel = new KivoRoomStreamEconomizeTableModel(this);
}

void KivoPureVideoSceneController::onUninitScene()
{
    if (!m_pureVideoScene)
        return;
    KIVO_LOG(kModule, "[%s][%s] entry");
    KivoPureVideoScene *scene = m_pureVideoScene;
    // The member is cleared before anything is torn down, so a call that comes back here during
    // destroyPage finds no scene and returns. The disconnect then keeps the destroyed handler from
    // running for a deletion made on purpose.
    m_pureVideoScene = nullptr;
    scene->destroyPage();
    disconnect(scene, nullptr, this, nullptr);
    delete scene;
}

// Acts on two reasons only: 1 creates the page and follows the own user's permission, 3 connects
// the sources and fills the scene. Any other reason ends after the base class call. The scene must
// have been made by onInitScene, since the list model is used below without a test of its own.
void KivoPureVideoSceneController::onLoadScene(int reason)
{
    KivoRoomSceneController::onLoadScene(reason);
    KIVO_LOG(kModule, "[%s][%s] reason: %d", reason);
    const QSharedPointer<KivoUserModelQt> self = kivoCurrentUser();
    if (reason == 1 && m_pureVideoScene) {
        KIVO_LOG(kModule, "[%s][%s] init pure video scene");
        m_pureVideoScene->createPage();
        if (self) {
            // Removing the connection first keeps it single when the scene is loaded again.
            // Otherwise one permission change would show its notice several times.
            disconnect(self.data(), &KivoUserModelQt::permissionChanged, this,
                       &KivoPureVideoSceneController::onSelfPermissionChanged);
            connect(self.data(), &KivoUserModelQt::permissionChanged, this,
                    &KivoPureVideoSceneController::onSelfPermissionChanged);
        }
        return;
    }
    if (reason != 3)
        return;
    KIVO_LOG(kModule, "[%s][%s] connect factory and refresh pure video scene by seats list");
    KivoVideoSourceFactory *factory = videoSourceFactory();
    if (factory) {
        // Drops whatever this controller had connected to the factory, so repeated loads leave one
        // refresh connection and each refresh updates the scene once.
        disconnect(factory, nullptr, this, nullptr);
        connect(factory, &KivoVideoSourceFactory::refreshRequest, this,
                &KivoPureVideoSceneController::onVideoSourceChanged);
    }
    if (!m_pureVideoScene)
        return;
    if (factory)
        m_pureVideoScene->setStreamEconomizeAction(factory->streamEconomizeAction());

    // A source made for the own user alone, which the list model keeps apart from the others. It
    // stays null without a current user, and selfUserId is then empty as well.
    QSharedPointer<KivoVideoSourceModel> preview;
    if (self) {
        preview = QSharedPointer<KivoVideoSourceModel>(
            new KivoObrinSourceModel(self->id(), self->name(), nullptr, true, true));
        preview->setVideoState(1);
        preview->setBackgroundIcon(QStringLiteral("camera_disabled"));
        if (QAction *close = preview->closeAction())
            close->setVisible(false);
        // These are the user's own action objects, shared with the preview and not copied. The
        // property set on them below therefore stays visible to everyone else who holds the same
        // actions.
        const QSharedPointer<QAction> mute = self->action(kKivoUserMuteAction);
        const QSharedPointer<QAction> camera = self->action(kKivoUserVideoAction);
        preview->setAction(QStringLiteral("mute"), mute);
        preview->setAction(QStringLiteral("camera"), camera);
        if (mute)
            mute->setProperty("add_to_menu", true);
        if (camera)
            camera->setProperty("add_to_menu", true);
    }
    m_economizeModel->setSelfSource(preview);
    m_economizeModel->selfUserId = self ? self->id() : QString();
    // Puts the sources in the order of the member list and drops those that match no listed
    // member. The own user and members the room skips are left out. With members A, self, B and
    // sources B, X, A the result is A, B. Only the first source with a matching id is taken, and
    // without a room the list becomes empty.
    m_economizeModel->setArrangeFunc([](QVector<QSharedPointer<KivoVideoSourceModel>> &sources) {
        const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
        QStringList ids;
        for (int i = 0; room && i < room->memberListCount(); ++i) {
            const UserModel member = room->memberAt(i);
            if (member && !member->isCurrentUser() && !room->isMemberSkip(member))
                ids.append(member->id());
        }
        QVector<QSharedPointer<KivoVideoSourceModel>> arranged;
        for (const QString &id : qAsConst(ids)) {
            for (const QSharedPointer<KivoVideoSourceModel> &source : qAsConst(sources)) {
                if (source && source->id() == id) {
                    arranged.append(source);
                    break;
                }
            }
        }
        sources = arranged;
    });
    // The role is read at the time of the call, so a role that changes later needs no new
    // callback. An unknown member is not an administrator, and likewise not a host below.
    m_economizeModel->setIsAdminFunc([](QString userId) {
        const UserModel member = roomMember(userId);
        return member && member->role() == KivoUserRoleAdministrator;
    });
    m_economizeModel->setIsHostFunc([](QString userId) {
        const UserModel member = roomMember(userId);
        return member && member->role() == KivoUserRoleHost;
    });
    // A member that cannot be found counts as muted, the opposite default to the two role
    // callbacks.
    m_economizeModel->setIsMutedFunc([](QString userId) {
        const UserModel member = roomMember(userId);
        return !member || member->isMuted();
    });
    m_pureVideoScene->setStreamEconomizeModel(m_economizeModel);

    const videoSourceVector sources = factory ? factory->videoSources() : videoSourceVector();
    m_pureVideoScene->updateVideoSources(sources, factory ? factory->filterVideoSources(sources, false) : sources,
                                         fillMode());
    // Called directly because the signal connected below reports only later changes. Members who
    // are already in the room would otherwise have no state connections.
    onMemberListUpdated();
    if (const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom()) {
        disconnect(room.data(), &KivoRoomModelQt::memberListUpdated, this,
                   &KivoPureVideoSceneController::onMemberListUpdated);
        connect(room.data(), &KivoRoomModelQt::memberListUpdated, this,
                &KivoPureVideoSceneController::onMemberListUpdated);
    }
    disconnect(m_pureVideoScene, &KivoPureVideoScene::selfNetworkQualityResetRequest, this,
               &KivoPureVideoSceneController::onSelfNetworkQualityResetResponse);
    connect(m_pureVideoScene, &KivoPureVideoScene::selfNetworkQualityResetRequest, this,
            &KivoPureVideoSceneController::onSelfNetworkQualityResetResponse);
}

// Cuts everything the factory and the room send to this controller. The connections of single
// members are not touched here: onMemberListUpdated, onInitScene and the destructor replace or
// remove them.
void KivoPureVideoSceneController::onUnloadScene(int reason)
{
    KivoRoomSceneController::onUnloadScene(reason);
    KIVO_LOG(kModule, "[%s][%s] reason: %d", reason);
    if (KivoVideoSourceFactory *factory = videoSourceFactory())
        disconnect(factory, nullptr, this, nullptr);
    if (const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom())
        disconnect(room.data(), nullptr, this, nullptr);
}

void KivoPureVideoSceneController::onSceneActivated()
{
    if (m_pureVideoScene)
        m_pureVideoScene->setPageVisible(true);
}

// The page is only hidden and keeps its state. Activating the scene again needs no new load.
void KivoPureVideoSceneController::onSceneDeactivated()
{
    if (m_pureVideoScene)
        m_pureVideoScene->setPageVisible(false);
}

void KivoPureVideoSceneController::handleNetworkBroken(int) {}

void KivoPureVideoSceneController::handleReconnect(int) {}

void KivoPureVideoSceneController::onLayoutModeChanged(RoomService::LayoutMode mode)
{
    if (m_pureVideoScene)
        m_pureVideoScene->setLayoutMode(mode);
}

// Uses only the full seat list. The second list given to the scene is derived from it by the
// factory's filter, as in onLoadScene, so both ways of updating agree. Without a factory the full
// list serves as both.
void KivoPureVideoSceneController::onVideoSourceChanged(QVector<QSharedPointer<KivoVideoSourceModel>> totalSeats,
                                                        QVector<QSharedPointer<KivoVideoSourceModel>>,
                                                        QVector<QSharedPointer<KivoVideoSourceModel>>)
{
    if (!m_pureVideoScene)
        return;
    const bool fill = fillMode();
    KIVO_LOG(kModule, "[%s][%s] refresh pure video scene, total source count: %d", int(totalSeats.size()));
    KivoVideoSourceFactory *factory = videoSourceFactory();
    m_pureVideoScene->updateVideoSources(totalSeats, factory ? factory->filterVideoSources(totalSeats, false) : totalSeats,
                                         fill);
}

// Rebuilds all member connections from scratch. The handles are stored because the signals run
// from members to the list model, so they cannot be removed by naming this controller as the
// receiver. Members who left lose their connections this way, and those who stayed do not get a
// second set.
void KivoPureVideoSceneController::onMemberListUpdated()
{
    for (const QMetaObject::Connection &connection : qAsConst(m_memberStateConnections))
        disconnect(connection);
    m_memberStateConnections.clear();
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    if (!room || !m_economizeModel)
        return;
    for (int i = 0; i < room->memberListCount(); ++i) {
        const UserModel member = room->memberAt(i);
        if (!member)
            continue;
        // Queued, so the list model reacts from the event loop and not in the middle of the
        // member's own state change.
        m_memberStateConnections.append(connect(member.data(), &KivoUserModelQt::muteStateChanged, m_economizeModel,
                                                &KivoRoomStreamEconomizeTableModel::onUserMuteStateChanged,
                                                Qt::QueuedConnection));
        m_memberStateConnections.append(connect(member.data(), &KivoUserModelQt::videoStateChanged, m_economizeModel,
                                                &KivoRoomStreamEconomizeTableModel::onUserVideoStateChanged,
                                                Qt::QueuedConnection));
    }
}

// Only the sharings tool matters here: its state switches the forwarding of the lists' requests on
// and off. The result is true for every tool, known or not.
bool KivoPureVideoSceneController::onToolStateChanged(QString toolName, bool state)
{
    if (toolName == kToolSharings)
        connectCoursewaresSharingRequest(toolName, state);
    return true;
}

// The disk tool and the camera menu are toggles and follow the checked flag. The remaining tools
// act on each trigger whatever the flag says. The position is used for the camera menu alone.
bool KivoPureVideoSceneController::onToolTriggered(QString toolName, QPoint pos, bool checked)
{
    if (toolName == kToolCoursewaresDisk)
        connectCoursewaresSharingRequest(toolName, checked);
    else if (toolName == kToolMediaShare)
        openMediaFile();
    else if (toolName == kToolScreenShare || toolName == kToolCanvas || toolName == kToolContinueSharing)
        requestSharing(toolName, QVariantMap());
    else if (toolName == kToolWindowSwitch)
        emit windowsSwitch();
    else if (toolName == kToolCameraMenu)
        showCameraMenu(pos, checked);
    return true;
}

// Places the menu relative to the clicked position horizontally and to the bottom of the first
// view vertically. The menu widget is needed even for closing, so without one nothing changes.
void KivoPureVideoSceneController::showCameraMenu(QPoint pos, bool checked)
{
    auto *scene = qobject_cast<KivoPureVideoScene *>(this->scene());
    if (!scene)
        return;
    QRect viewGeometry;
    QWidget *window = nullptr;
    if (!scene->views().isEmpty()) {
        QGraphicsView *view = scene->views().first();
        viewGeometry = view->geometry();
        // Climbs from the view to its top-level window, because the full-screen state that decides
        // the offset belongs to that window. With no view the pointer stays null and the smaller
        // offset applies.
        window = view;
        while (window && !window->isTopLevel())
            window = window->parentWidget();
    }
    const int topOffset = window && window->isFullScreen() ? 96 : 56;
    KivoRoomControllerManager *manager = kivoRoomControllerManager();
    KivoCameraMenuController *menu = manager ? manager->controller<KivoCameraMenuController>(true) : nullptr;
    QWidget *menuView = menu ? menu->mainView(true) : nullptr;
    if (!menuView)
        return;
    // Centres the menu on the position and then moves it 68 to the left. A click at x 600 with a
    // menu 240 wide gives 600 - 120 - 68 = 412.
    const int x = pos.x() - menuView->width() / 2 - 68;
    // Aligns the menu with the bottom edge of the view and lifts it by 4 plus the offset. In a
    // view at y 0 that is 700 high, a menu 200 high starts at 500 - 4 - 56 = 440, or at 400 in
    // full screen.
    const int y = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignBottom, menuView->size(), viewGeometry).y() - 4 -
                  topOffset;
    scene->attachCameraMenu(checked ? menuView : nullptr, QPoint(x, y));
}

void KivoPureVideoSceneController::showNoPermissionTip()
{
    KIVO_LOG_WARN(kModule, "[WARN][%s][%s] no permissions for sharing");
    if (m_pureVideoScene)
        showTextHUD(kText_meetingRoom_no_permission_tips, false);
}

// Needs a current user whose permissions are not zero. Screen sharing leaves through its own
// signal, which carries neither the tool name nor the parameters, so params are dropped in that
// case.
bool KivoPureVideoSceneController::requestSharing(const QString &toolName, const QVariantMap &params)
{
    const QSharedPointer<KivoUserModelQt> self = kivoCurrentUser();
    if (!self || self->permissions() == 0) {
        showNoPermissionTip();
        return false;
    }
    if (toolName == kToolScreenShare)
        emit sharingScreenRequested();
    else
        emit sharingRequested(toolName, params);
    return true;
}

// The permission is tested before the dialog opens, so nobody picks a file only to be refused.
// requestSharing tests it once more afterwards, which catches a permission withdrawn in the
// meantime.
void KivoPureVideoSceneController::openMediaFile()
{
    const QSharedPointer<KivoUserModelQt> self = kivoCurrentUser();
    if (!self || self->permissions() == 0) {
        showNoPermissionTip();
        return;
    }
    const QString folder = mediaStartFolder();
    KIVO_LOG(kModule, "[%s][%s] last open folder: %s", folder.toUtf8().constData());
    const QString path = KivoFileDialog::getOpenFileName(nullptr, kText_open_media_file, folder, kMediaFilter);
    // The user is fetched again because the one tested above may be gone by the time the dialog
    // returns. A cancelled dialog gives an empty path, and a wait state other than 0 drops the
    // chosen file without a notice.
    const QSharedPointer<KivoUserModelQt> waiting = kivoCurrentUser();
    if (path.isEmpty() || !waiting || waiting->waitState() != 0)
        return;
    requestSharing(kToolMediaShare, {{QStringLiteral("media_path"), path}});
}

void KivoPureVideoSceneController::connectCoursewaresSharingRequest(const QString &toolName, bool enabled)
{
    KIVO_LOG(kModule, "[%s][%s] enabled: %s", enabled ? "true" : "false");
    KivoRoomControllerManager *manager = kivoRoomControllerManager();
    if (!manager)
        return;
    for (const QString &name : {QStringLiteral("myList"), QStringLiteral("orgList")}) {
        KivoMyCoursewareListController *list = manager->controller<KivoMyCoursewareListController>(name, true);
        if (!list)
            continue;
        // Done for both values of enabled: switching off needs nothing more, and switching on
        // twice does not forward a request twice.
        disconnect(list, nullptr, this, nullptr);
        if (!enabled)
            continue;
        // The lambda keeps its own copy of the tool name, so a request that arrives much later is
        // still sent on under the tool that was active when the connection was made.
        connect(list, &KivoMyCoursewareListController::requestSetRoomToSharingState, this,
                [this, toolName](QVariantMap params) { emit sharingRequested(toolName, params); });
        connect(list, &KivoMyCoursewareListController::requestQuitSharing, this,
                &KivoPureVideoSceneController::requestQuitSharing);
    }
    if (auto *current = manager->controller<KivoCurrentSharingModuleController>(true)) {
        disconnect(current, nullptr, this, nullptr);
        if (enabled)
            connect(current, &KivoCurrentSharingModuleController::requestSharing, this,
                    [this, toolName](QVariantMap params) { emit sharingRequested(toolName, params); });
    }
}

// Runs in three steps: the dialog asks, confirming ends the media sharing, and only a successful
// end requests the screen sharing. If no view shows the scene, showDialog returns without a dialog
// and nothing follows.
void KivoPureVideoSceneController::onConfirmEndMediaSharingForScreenSharing(
    QString tip, QStringList btns, QSharedPointer<KivoSharingModuleModelQt> mediaSharingModule)
{
    if (!parentWindow()) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] lost parent window, not the CURRENT scene too, abort");
        return;
    }
    if (!m_pureVideoScene) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] lost scene, fatal error");
        return;
    }
    if (!mediaSharingModule)
        return;
    // The dialog can outlast both this controller and the shared module. The callback therefore
    // holds a guarded pointer to the one and a weak reference to the other, so an open dialog does
    // not keep the module alive.
    QPointer<KivoPureVideoSceneController> guard(this);
    const QWeakPointer<KivoSharingModuleModelQt> weakModule = mediaSharingModule;
    m_pureVideoScene->showDialog(
        tip, btns, QString(), QString(), QString(),
        [guard, weakModule](KivoToolButton *clicked, bool) {
            // The button is recognised by its text. Any other button, or closing without one,
            // leaves the media sharing as it is.
            if (!guard || !clicked || clicked->text() != kText_confirm)
                return;
            KIVO_LOG(kModule, "[%s][%s] end current sharing media file, and sharing the SCREEN");
            KivoRoomControllerManager *manager = kivoRoomControllerManager();
            auto *current = manager ? manager->controller<KivoCurrentSharingModuleController>(false) : nullptr;
            const SharingModuleModel module = weakModule.toStrongRef();
            if (!current || !module)
                return;
            current->endUpSharingModule(module, true, [guard](int result) {
                KIVO_LOG(kModule, "[%s][%s] close sharing module result: %d, try continue to sharing SCREEN", result);
                if (result != 0) {
                    KIVO_LOG(kModule, "[%s][%s] close sharing module is failed, error: %d, abort sharing SCREEN",
                             result);
                    return;
                }
                // The result may arrive after the controller has been deleted, so the guard is
                // tested again here and not only when the button is clicked.
                if (guard)
                    emit guard->sharingScreenRequested();
            });
        },
        true, QVariantList());
}

// Shown to attendees only; other roles get no notice. Any nonzero value counts as granted, so a
// change from one nonzero set of permissions to another shows the granted text again.
void KivoPureVideoSceneController::onSelfPermissionChanged(QSharedPointer<KivoUserModelQt> user, uint permissions)
{
    if (!user || user->role() != KivoUserRoleAttendee || !m_pureVideoScene)
        return;
    showTextHUD(permissions != 0 ? kText_share_authotization_granted : kText_authorization_cancelled, false);
}

// Answers the scene's request by clearing the quality count on the own user's stream. Without a
// user or a stream there is nothing to clear.
void KivoPureVideoSceneController::onSelfNetworkQualityResetResponse()
{
    const QSharedPointer<KivoUserModelQt> self = kivoCurrentUser();
    if (const StreamModel stream = self ? self->stream(true) : StreamModel())
        stream->clearNetworkQualityCount();
}
