/*
 * Wires the sharing layout of a meeting window together and keeps its controls in step with the
 * room. The setup methods connect the scene, the courseware widgets, the canvas tool bar, the
 * video seats, the screen manager and the media player to slots of the public controller q, which
 * calls back into this class. Little is cached: the own user, the room and the current module are
 * looked up on each use, and what the scene shows is derived again from them. The scene and the
 * tool controller have to be set before the setup methods run, because most steps are skipped
 * while they are null. Whiteboard input, canvas hot keys and the tool bar change together through
 * setCanvasToolBarVisible, which also applies the permission rule.
 */
#include "sharing/kivosharingscenecontrollerprivate.h"

#include "app/kivoroomconfigkeys.h"
#include "app/kivouitexts.h"
#include "chat/kivochatcontroller.h"
#include "chat/kivomemberlistcontroller.h"
#include "clouddisk/kivomycoursewarelistcontroller.h"
#include "courseware/kivocoursewarefactory.h"
#include "courseware/kivocoursewaremodel.h"
#include "courseware/kivocoursewarepaginationmodel.h"
#include "courseware/kivocoursewaresyncmodel.h"
#include "platform/kivoroomengine/kivomediaplayer.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivowhiteboard/kivowhiteboardmanager.h"
#include "platform/oscompat/kivolog.h"
#include "settings/room/kivoroomaccess.h"
#include "room/kivoroomcontrollermanager.h"
#include "roomwindow/kivoroomhotkeycollection.h"
#include "roomwindow/kivoroomwindowcontroller.h"
#include "screenshare/kivosharingembedvideopage.h"
#include "screenshare/kivosharingscreenmanager.h"
#include "screenshare/kivosharingvideocontroller.h"
#include "services/kivoaccountmodel.h"
#include "services/kivoaccountservice.h"
#include "services/kivoanalytics.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "services/kivoroomservice.h"
#include "sharing/kivocanvastoolbar.h"
#include "sharing/kivocanvastoolbarcontroller.h"
#include "sharing/kivocurrentsharingmodulecontroller.h"
#include "sharing/kivocurrentsharingmodulelistmodel.h"
#include "sharing/kivocurrentsharingmodulewidgetaio.h"
#include "sharing/kivosharingmodulewindowfactory.h"
#include "sharing/kivosharingscene.h"
#include "sharing/kivosharingscenecontext.h"
#include "sharing/kivosharingscenecontroller.h"
#include "sharing/kivosharingscenemediafiles.h"
#include "sharing/kivosharingscenescreensharing.h"
#include "sharing/kivosharingtoolcontroller.h"
#include "video/kivovideosourcefactory.h"
#include "settings/video/kivovideosourcemodel.h"

#include <QAction>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

namespace {

const char *const kSharingSceneControllerPrivateModule = "Sharing";
// Compared with the type() of a sharing module. A module that does not exist is treated as type 0,
// so it matches neither value.
constexpr uint kSharingSceneControllerPrivateTypeVideo = 1001;
constexpr uint kSharingSceneControllerPrivateTypeCourseware = 1002;
// Sub-types have a meaning here only together with the video type;
// updateControlWidgetsForCurrentSharing tests both before it treats a module as a media file.
constexpr uint kSharingSceneControllerPrivateSubTypeScreen = 1;
constexpr uint kSharingSceneControllerPrivateSubTypeMediaFile = 2;
// Kinds of checkIfSharingAvailable.
constexpr int kSharingSceneControllerPrivateKindScreen = 1;
constexpr int kSharingSceneControllerPrivateKindMediaFile = 2;
// At most this many media player windows in a room.
constexpr uint kSharingSceneControllerPrivateMaxMediaWindows = 3;
// Every confirmation of the sharing scene has this name; showing one hides the previous one.
const char *const kSharingSceneControllerPrivateConfirmName = "sharing_confirm";
// Media files: the row of the resolution table and the frame rate used at most, the window's
// longer side (on a 1280 wide area), and how a new window steps away from occupied places.
constexpr int kSharingSceneControllerPrivateMediaResolutionRow = 2;
constexpr int kSharingSceneControllerPrivateMediaMaxFps = 15;
constexpr int kSharingSceneControllerPrivateMediaWidth = 400;
constexpr int kSharingSceneControllerPrivateMediaHeight = 225;
constexpr int kSharingSceneControllerPrivateMediaPlaces = 5;
constexpr int kSharingSceneControllerPrivateMediaStep = 20;
// Handed to the courseware widget set when it is created, as the base of its stacking order in the
// scene.
constexpr int kSharingSceneControllerPrivateBaseZOrder = 120;
// Widest module title in an end-sharing question, in pixels.
constexpr int kSharingSceneControllerPrivateTitleWidth = 300;
// Blank whiteboards a room holds unless its configuration says otherwise.
constexpr int kSharingSceneControllerPrivateWhiteboardLimit = 10;
// The scene width the content sizes are made for.
constexpr double kSharingSceneControllerPrivateContentWidth = 1280.0;

// The log formats print flags with %s, which needs a C string; the literals live for the whole
// program, so the pointer stays valid.
const char *sharingSceneControllerPrivateFlag(bool value)
{
    return value ? "true" : "false";
}

// Gives null while no tool controller is set. Callers test the result and then leave out the
// page-bar part of their work, so the rest of a refresh still happens.
KivoCoursewarePaginationModel *sharingSceneControllerPrivatePagination(KivoSharingToolController *tools)
{
    return tools ? tools->paginationModel() : nullptr;
}

// The list is built on the first call and then shared. enableCanvasHotKeys switches the keys as
// one group, so a key added here follows the visibility of the canvas tool bar without further
// code.
const QStringList &sharingSceneControllerPrivateCanvasKeys()
{
    static const QStringList keys{QStringLiteral("Ctrl+A"), QStringLiteral("Ctrl+P"), QStringLiteral("Ctrl+T"),
                                  QStringLiteral("Ctrl+U"), QStringLiteral("Ctrl+I"), QStringLiteral("Ctrl+E"),
                                  QStringLiteral("Ctrl+Z")};
    return keys;
}

} // namespace

// The actions, and the screen manager, are created without a Qt parent, so no parent deletes them
// and their lifetime has to be handled explicitly. The two helper objects receive this while it is
// still under construction.
KivoSharingSceneControllerPrivate::KivoSharingSceneControllerPrivate(KivoSharingSceneController *controller)
    : q(controller)
    , screenManager(new KivoSharingScreenManager(nullptr))
    , documentAction(new QAction(nullptr))
    , whiteboardAction(new QAction(nullptr))
    , screenAction(new QAction(nullptr))
    , mediaFileAction(new QAction(nullptr))
    , screenSharing(std::make_unique<KivoSharingSceneScreenSharing>(this))
    , mediaFiles(std::make_unique<KivoSharingSceneMediaFiles>(this))
{
}

// The screen manager and the widget set are not deleted here; the widget set has deleteWidgetSet
// for that. Deleting a null pointer does nothing, so the speaker page needs no test when
// setupSpeakerPageLogic never ran.
KivoSharingSceneControllerPrivate::~KivoSharingSceneControllerPrivate()
{
    // The guide-page actions live until the scene is uninitialised; a scene never initialised
    // leaves them here.
    delete documentAction;
    delete whiteboardAction;
    delete screenAction;
    delete mediaFileAction;
    delete speakerPage.data();
}

// --- the room ---------------------------------------------------------------------------------------

UserModel KivoSharingSceneControllerPrivate::currentUser()
{
    // A null user is a normal result here, before the engine or its room manager exists. Callers
    // have to test it before they read an id, a role or permissions.
    KivoRoomEngine *engine = KivoSharingSceneContext::engine();
    KivoRoomManager *rooms = engine ? engine->roomManager() : nullptr;
    return rooms ? rooms->currentUser() : UserModel();
}

QSharedPointer<KivoRoomModelQt> KivoSharingSceneControllerPrivate::currentRoom()
{
    KivoRoomEngine *engine = KivoSharingSceneContext::engine();
    KivoRoomManager *rooms = engine ? engine->roomManager() : nullptr;
    return rooms ? rooms->currentRoom() : QSharedPointer<KivoRoomModelQt>();
}

// Permissions are treated as one yes-or-no right: a value other than 0 allows operating the
// sharing, and an unknown user may not operate.
bool KivoSharingSceneControllerPrivate::mayOperate()
{
    const UserModel self = currentUser();
    return self && self->permissions() != 0;
}

SharingModuleModel KivoSharingSceneControllerPrivate::currentSharingModule()
{
    const QSharedPointer<KivoRoomModelQt> room = currentRoom();
    KivoSharingModuleManager *modules = KivoSharingSceneContext::modules();
    if (!room || !modules)
        return SharingModuleModel();
    // The room keeps the module id as text while the manager wants a number: "42" is looked up as
    // 42. An empty or non-numeric id converts to 0, and the query then runs with 0.
    return modules->queryModule(room->currentSharingModuleId().toULongLong());
}

// A courseware that has a document and also a whiteboard drawn over it does not count, and neither
// does a null one. Callers therefore treat a courseware that cannot be found like a document.
bool KivoSharingSceneControllerPrivate::isWhiteboardOnly(const QSharedPointer<KivoCoursewareModel> &courseware)
{
    return courseware && courseware->hasWhiteboard() && !courseware->hasDocument();
}

bool KivoSharingSceneControllerPrivate::isCurrentModuleWhiteboardOnly()
{
    const SharingModuleModel module = currentSharingModule();
    KivoCoursewareFactory *factory = KivoSharingSceneContext::coursewares();
    if (!module || !factory || module->type() != kSharingSceneControllerPrivateTypeCourseware)
        return false;
    // A courseware module and its courseware share one id, so the module's id string serves as the
    // key in the factory. This holds for courseware modules, hence the type test before it.
    return isWhiteboardOnly(factory->queryCourseware(module->idString()));
}

// The meeting window is known here as a plain widget, so its controller is found by comparing that
// widget with the main view of each room window controller. The result is null before a parent
// window is set or when no controller owns it.
KivoRoomWindowController *KivoSharingSceneControllerPrivate::parentWindowController() const
{
    QWidget *window = q->parentWindow();
    KivoRoomControllerManager *controllers = KivoSharingSceneContext::controllers();
    if (!window || !controllers)
        return nullptr;
    for (KivoRoomController *each : controllers->controllers()) {
        auto *candidate = qobject_cast<KivoRoomWindowController *>(each);
        if (candidate && candidate->mainView(false) == window)
            return candidate;
    }
    return nullptr;
}

// A signed-in account decides the text. Without one the name used in the room is taken, and with
// neither the text is empty.
QString KivoSharingSceneControllerPrivate::watermarkText()
{
    KivoAccountService *accounts = KivoCoreService::instance()->accountService();
    if (accounts && accounts->currentAccount())
        return accounts->watermarkText();
    const UserModel self = currentUser();
    return self ? self->name() : QString();
}

// --- lifecycle --------------------------------------------------------------------------------------

void KivoSharingSceneControllerPrivate::beginSetup()
{
    if (scene) {
        scene->initScene();
        // The scene is initialised before its geometry signal is connected, so changes made inside
        // initScene do not reach the slot. The unique connection keeps the slot from running twice
        // per change if setup is repeated.
        QObject::connect(scene, &KivoSharingScene::effectiveGeometryChanged, q,
                         &KivoSharingSceneController::onEffectiverRectChanged, Qt::UniqueConnection);
    }
    KIVO_LOG(kSharingSceneControllerPrivateModule, "[%s][%s] begin setup finish");
}

// Puts the scene in its closed state whatever the user's permissions are: tool bar hidden,
// whiteboard input off, operating off. Rights are opened later, when doOnSelfPermissionChanged
// runs or the canvas tool bar is asked to show.
void KivoSharingSceneControllerPrivate::endSetup()
{
    setCanvasToolBarVisible(false, true);
    if (KivoWhiteboardManager *whiteboard = KivoSharingSceneContext::whiteboard())
        whiteboard->enableOperate(false);
    // Done here as well because setCanvasToolBarVisible returns early without a scene and would
    // then leave the canvas button of the page bar as it was.
    if (KivoCoursewarePaginationModel *pagination = sharingSceneControllerPrivatePagination(sharingToolController))
        pagination->setCanvasToolVisible(false, true);
    const UserModel self = currentUser();
    if (scene)
        scene->enableOperate(self ? self->id() : QString(), false);
    // The connections below belong to the user and room objects that exist at this moment. If
    // either is null now, its changes are not followed until setup runs again.
    if (self) {
        QObject::connect(self.data(), &KivoUserModelQt::permissionChanged, q,
                         &KivoSharingSceneController::onSelfPermissionChanged, Qt::UniqueConnection);
    }
    if (const QSharedPointer<KivoRoomModelQt> room = currentRoom()) {
        QObject::connect(room.data(), &KivoRoomModelQt::memberListUpdated, q,
                         &KivoSharingSceneController::onMemberListUpdated, Qt::UniqueConnection);
    }
    KIVO_LOG(kSharingSceneControllerPrivateModule, "[%s][%s] end setup finish");
}

void KivoSharingSceneControllerPrivate::setupMemberListLogic()
{
    KivoRoomControllerManager *controllers = KivoSharingSceneContext::controllers();
    KivoMemberListController *members = controllers ? controllers->controller<KivoMemberListController>(true) : nullptr;
    if (!members)
        return;
    QObject::connect(members, &KivoMemberListController::clearSharingsWindowByKickOut, q,
                     &KivoSharingSceneController::onClearSharingsWindowByKickOut, Qt::UniqueConnection);
}

// Keeps a single page, created without a parent. The scene has to exist by the first call: a later
// call returns at the guard and does not attach the page any more.
void KivoSharingSceneControllerPrivate::setupSpeakerPageLogic()
{
    if (speakerPage)
        return;
    speakerPage = new KivoSharingEmbedVideoPage(nullptr);
    if (scene)
        scene->attachSpeakerPage(speakerPage);
}

// Whiteboard input needs the caller's flag and also a room in the sharing state, the right to
// operate and a visible canvas tool in the page bar. If one of them fails, input is switched off,
// so a flag of true is a request and not a guarantee. The page bar's state is read here, so it has
// to be updated before this call.
void KivoSharingSceneControllerPrivate::applyWhiteboardOperateRule(bool flag)
{
    KivoWhiteboardManager *whiteboard = KivoSharingSceneContext::whiteboard();
    if (!whiteboard)
        return;
    const QSharedPointer<KivoRoomModelQt> room = currentRoom();
    KivoCoursewarePaginationModel *pagination = sharingSceneControllerPrivatePagination(sharingToolController);
    whiteboard->enableOperate(flag && room && room->sharingState() != 0 && mayOperate() && pagination &&
                              pagination->isCanvasToolVisible());
}

// The key collection belongs to the window's controller, so nothing is switched until the parent
// window is known and its controller can be found.
void KivoSharingSceneControllerPrivate::enableCanvasHotKeys(bool enabled)
{
    KivoRoomWindowController *window = parentWindowController();
    KivoRoomHotKeyCollection *keys = window ? window->hotKeyCollection() : nullptr;
    if (!keys)
        return;
    for (const QString &key : sharingSceneControllerPrivateCanvasKeys())
        keys->enableHotKey(key, enabled, true);
}

// --- the courseware widget set ----------------------------------------------------------------------

void KivoSharingSceneControllerPrivate::createWidgetSet(const QString &watermark)
{
    // Needs the scene and keeps one set at a time; a second call changes nothing, not even the
    // watermark. To rebuild the set, call deleteWidgetSet first.
    if (!scene || widgetSet)
        return;
    auto *set = new KivoCurrentSharingModuleWidgetAIO(scene, nullptr);
    widgetSet = set;
    set->setBaseZOrder(kSharingSceneControllerPrivateBaseZOrder);
    // The set gets the geometry of this moment directly, because the signal connected at the end
    // of this method reports later changes and not the present state.
    set->setEffectiveGeometry(scene->sceneRect().size().toSize(), scene->effectiveGeometry());
    // The conditions and the converter look everything up when the set calls them, so they follow
    // the room's current module and hold no pointer that could go stale.
    set->registerRefreshCondition([]() {
        const SharingModuleModel module = currentSharingModule();
        return module && module->type() == kSharingSceneControllerPrivateTypeCourseware;
    });
    // Dragging moves the content while whiteboard input is off; with input on, the same drag
    // belongs to drawing. Without a whiteboard manager nothing can be drawn, so panning is
    // allowed.
    set->registerPanCondition([]() {
        KivoWhiteboardManager *whiteboard = KivoSharingSceneContext::whiteboard();
        return !whiteboard || !whiteboard->isOperateEnabled();
    });
    set->registerCoursewareConverter([](SharingModuleModel module) {
        KivoCoursewareFactory *factory = KivoSharingSceneContext::coursewares();
        return factory && module ? factory->queryCourseware(module->idString()) : CoursewareModel();
    });
    // The size function needs this object's scene and zoom, so it reaches them through a guarded
    // pointer to the controller. Once the controller is gone, it returns the size unchanged
    // instead of touching freed memory.
    QPointer<KivoSharingSceneController> guard(q);
    set->registerContentSizeFunc([guard](QSizeF size) {
        KivoSharingSceneControllerPrivate *d = guard ? guard->d_func() : nullptr;
        if (!d || !d->scene)
            return size;
        // Sizes made for a 1280 wide scene are scaled to the real width and then by the zoom. For
        // example, 640 x 360 on a scene 1920 wide is multiplied by 1.5 to 960 x 540, and a zoom of
        // 2 makes that 1920 x 1080. Without a tool controller the zoom step is left out.
        QSizeF scaled = size * (d->scene->sceneRect().width() / kSharingSceneControllerPrivateContentWidth);
        if (d->sharingToolController)
            scaled *= d->sharingToolController->getCurrentZoomValue();
        return scaled;
    });
    set->setWatermarkText(watermark);

    // These connections need no unique flag: the set is new at this point, so none of them can
    // exist already.
    QObject::connect(set, &KivoCurrentSharingModuleWidgetAIO::coursewareLoadFinished, q,
                     &KivoSharingSceneController::onCoursewareLoadFinished);
    QObject::connect(set, &KivoCurrentSharingModuleWidgetAIO::coursewareRenderFinished, q,
                     &KivoSharingSceneController::onCoursewareRenderFinished);
    QObject::connect(set, &KivoCurrentSharingModuleWidgetAIO::coursewareEndSharingRequested, q,
                     &KivoSharingSceneController::onEndCoursewareSharingFromMenuRequested);
    QObject::connect(set, &KivoCurrentSharingModuleWidgetAIO::coursewareScaleValueChanged, scene,
                     &KivoSharingScene::coursewareScaleValueChangedFromWidget);
    KivoRoomEngine *engine = KivoSharingSceneContext::engine();
    if (KivoRoomManager *rooms = engine ? engine->roomManager() : nullptr) {
        QObject::connect(rooms, &KivoRoomManager::selfNeedEntryWaitStateNotify, set,
                         &KivoCurrentSharingModuleWidgetAIO::onWaitStateChanged);
    }
    QObject::connect(scene, &KivoSharingScene::effectiveGeometryChanged, set,
                     &KivoCurrentSharingModuleWidgetAIO::setEffectiveGeometry);
}

void KivoSharingSceneControllerPrivate::deleteWidgetSet()
{
    // Deleting the set also removes its signal connections to the scene, the room manager and q.
    // Clearing the pointer lets createWidgetSet build a new set and turns the forwarding methods
    // below into no-ops.
    delete widgetSet;
    widgetSet = nullptr;
}

// Call it after createWidgetSet. If the set or the module controller is missing, nothing is
// attached and nothing is remembered for later.
void KivoSharingSceneControllerPrivate::attachWidgetSetListModel()
{
    KivoRoomControllerManager *controllers = KivoSharingSceneContext::controllers();
    KivoCurrentSharingModuleController *modules =
        controllers ? controllers->controller<KivoCurrentSharingModuleController>(false) : nullptr;
    if (modules && widgetSet)
        widgetSet->attachListModel(modules->listModel());
}

// This method and the forwards after it do nothing while there is no widget set, so scene events
// may arrive before it is created or after it is deleted.
void KivoSharingSceneControllerPrivate::markCoursewaresOpenSyncFinished()
{
    if (widgetSet)
        widgetSet->markCoursewaresOpenSyncFinished();
}

void KivoSharingSceneControllerPrivate::refreshAllWidgets()
{
    if (widgetSet)
        widgetSet->refreshAllWidgets();
}

void KivoSharingSceneControllerPrivate::widgetSetReadyMaxRestore()
{
    if (widgetSet)
        widgetSet->onRoomWindowReadyMaxRestore();
}

void KivoSharingSceneControllerPrivate::setWidgetSetMemberCount(int count)
{
    if (widgetSet)
        widgetSet->setMemberCount(count);
}

void KivoSharingSceneControllerPrivate::widgetSetJumpToScale(double value)
{
    if (widgetSet)
        widgetSet->jumpToScale(value);
}

void KivoSharingSceneControllerPrivate::notifyWidgetSetCurrentScale()
{
    if (widgetSet)
        widgetSet->notifyCurrentScale();
}

void KivoSharingSceneControllerPrivate::resetAllWidgetContentSize()
{
    if (widgetSet)
        widgetSet->resetAllContentSize();
}

void KivoSharingSceneControllerPrivate::clearWidgetSetDragRect()
{
    if (widgetSet)
        widgetSet->handClearDragRect();
}

// False means either that the courseware is not rendered yet or that there is no widget set;
// callers cannot tell the two apart.
bool KivoSharingSceneControllerPrivate::isCoursewareRenderReady(const QString &coursewareId) const
{
    return widgetSet && widgetSet->isCoursewareRenderReady(coursewareId);
}

// --- control state, permissions and tips --------------------------------------------------------------

void KivoSharingSceneControllerPrivate::updateControlWidgetsForCurrentSharing()
{
    // Works out each control from the present room, user, module and shared screen, apart from the
    // mediaSharingPending flag. Because it does not build on the previous result, it can be called
    // after any change and as often as needed. Without a room or the room service the controls
    // stay as they are.
    const QSharedPointer<KivoRoomModelQt> room = currentRoom();
    if (!KivoSharingSceneContext::roomService() || !room)
        return;
    const bool sharing = room->sharingState() != 0;
    const bool operate = mayOperate();
    const SharingModuleModel module = currentSharingModule();
    const uint type = module ? module->type() : 0;
    const uint subType = module ? module->subType() : 0;
    // A shared screen is looked up among the video sources and not read from the module, since it
    // can be running while the room has no current module.
    bool screenShared = false;
    if (KivoVideoSourceFactory *videos = KivoSharingSceneContext::videos()) {
        QString userId;
        QString userName;
        screenShared = videos->queryScreenSharingUser(userId, userName);
    }
    const bool mediaFile = type == kSharingSceneControllerPrivateTypeVideo &&
                           subType == kSharingSceneControllerPrivateSubTypeMediaFile;
    const bool courseware = type == kSharingSceneControllerPrivateTypeCourseware;
    // In multi-screen mode a sharing room without content does not bring up the guide page. With
    // sharing on, no module, no shared screen and nothing pending, the page is shown in a
    // single-screen window and hidden in a multi-screen one. A pending media sharing keeps it
    // hidden in both.
    const bool multi = q->isMultiScreenMode();
    KIVO_LOG(kSharingSceneControllerPrivateModule,
             "[%s][%s] isSharing: %s, hasPermissions: %s, sharingModule: %s (type = %u, subtype = %u), "
             "ignoreBackToPureVideo:%s",
             sharingSceneControllerPrivateFlag(sharing), sharingSceneControllerPrivateFlag(operate),
             module ? module->title().toUtf8().constData() : "NULL", type, subType,
             sharingSceneControllerPrivateFlag(mediaSharingPending));

    // A shared screen is shown as a stage video, not as the current module: the guide page
    // ("waiting for sharing") would cover it.
    const bool guidePage = (!sharing || (!multi && !module && !screenShared)) && !mediaSharingPending;
    // There has to be something to end and the user has to have the right: a viewer gets no
    // button, and neither does an operator in a sharing room that has no content.
    const bool endButton =
        sharing && (screenShared || type == kSharingSceneControllerPrivateTypeVideo || courseware) && operate;
    // Media files are left out, so for them the features stay 0 and the page bar offers nothing. A
    // shared screen without a current module leaves it false too.
    const bool pageBar = sharing && (type == kSharingSceneControllerPrivateTypeVideo || courseware) && !mediaFile;
    bool syncTip = false;
    if (sharing && courseware) {
        KivoCoursewareFactory *factory = KivoSharingSceneContext::coursewares();
        // The module cannot be null here, because courseware is true only for a module of that
        // type. A blank whiteboard gets no tip; a courseware the factory does not know counts as a
        // document and gets one.
        syncTip = !isWhiteboardOnly(factory ? factory->queryCourseware(module->idString()) : CoursewareModel());
    }
    // The features are bits that add up. For a courseware a viewer gets page number and zoom,
    // while an operator also gets page flip and canvas tool. A video module that is not a media
    // file gets zoom, and only if a screen is being shared.
    uint features = 0;
    if (pageBar) {
        if (courseware)
            features |= KivoCoursewarePaginationModel::FeaturePageNumber;
        if (courseware && operate)
            features |= KivoCoursewarePaginationModel::FeaturePageFlip;
        if (screenShared || courseware)
            features |= KivoCoursewarePaginationModel::FeatureZoom;
        if (courseware && operate)
            features |= KivoCoursewarePaginationModel::FeatureCanvasTool;
    }

    if (scene) {
        // setCanvasToolBarVisible reads the guide page's visibility from the scene, so callers
        // that also show or hide the tool bar run this update first.
        scene->enableGuidePage(guidePage, operate);
        scene->enableEndSharingButton(endButton);
        scene->enableCoursewareSyncTip(syncTip);
        // A media file takes precedence: while it is the current module, the source stays
        // "media_player" even if a screen is shared at the same time.
        scene->updateSourceType(mediaFile      ? QStringLiteral("media_player")
                                : screenShared ? QStringLiteral("screen_sharing")
                                               : QStringLiteral("normal"));
    }
    // Makes the widget set report its scale again, before the page bar gets the features that
    // decide whether zoom is offered.
    notifyWidgetSetCurrentScale();
    if (KivoCoursewarePaginationModel *pagination = sharingSceneControllerPrivatePagination(sharingToolController))
        pagination->setFeatures(features);
    KIVO_LOG(kSharingSceneControllerPrivateModule,
             "[%s][%s] !!!update control!!! guide page[%d, sharer mode = %d], sharing list: [%d], close button: "
             "[%d], page toolbar: [%d, features = %d]",
             int(guidePage), int(operate), int(!multi && sharing && (mediaFile || courseware)), int(endButton),
             int(pageBar), int(features));
}

// The argument decides what happens here, but updateControlWidgetsForCurrentSharing and
// setCanvasToolBarVisible read the permissions stored in the user. The user object therefore has
// to hold the new value before this call. Changes of other members are ignored.
void KivoSharingSceneControllerPrivate::doOnSelfPermissionChanged(QSharedPointer<KivoUserModelQt> user,
                                                                  uint permissions, bool notify)
{
    if (!user || !user->isCurrentUser())
        return;
    KIVO_LOG(kSharingSceneControllerPrivateModule, "[%s][%s] user: %s, permissions: %u",
             user->id().toUtf8().constData(), permissions);
    const bool operate = permissions != 0;
    // Done before the scene test, so a user who loses the right stops a running drag and a pending
    // open-sync even when there is no scene.
    if (!operate) {
        markCoursewaresOpenSyncFinished();
        clearWidgetSetDragRect();
    }
    if (!scene)
        return;
    KIVO_LOG(kSharingSceneControllerPrivateModule, "[%s][%s] [UpdateControl] self permissions is changed");
    // A question put to the user while they had the right must not be confirmed after it is gone,
    // so the open one is dismissed.
    if (!operate)
        scene->hideDialog(QStringLiteral("sharing_confirm"));
    // Comes before the tool bar step below, which refuses to show the bar while the guide page is
    // visible.
    updateControlWidgetsForCurrentSharing();
    if (!operate) {
        setCanvasToolBarVisible(false, true);
    } else {
        // Getting the right does not show the tool bar by itself. The tool bar's controller
        // decides, depending on whether the current module is a plain whiteboard, and answers
        // through a callback.
        checkCanvasToolBarShowProperty(isCurrentModuleWhiteboardOnly());
    }
    scene->enableOperate(user->id(), operate);
    // Only attendees are told, and only if the caller asks for it; for users in other roles the
    // change is applied silently.
    if (notify && user->role() == KivoUserRoleAttendee)
        q->showSharingTip(operate ? kText_share_authotization_granted : kText_authorization_cancelled);
}

// --- documents, whiteboards and the canvas tool bar ---------------------------------------------------

void KivoSharingSceneControllerPrivate::setupWhiteboardLogic()
{
    KIVO_LOG(kSharingSceneControllerPrivateModule, "[%s][%s] entry");
    // One controller is made per scene controller. This guard is also what allows the plain
    // connections below: they are made once, so no click is handled twice.
    if (canvasToolBarController)
        return;
    // q is the parent, so the tool bar's controller is destroyed together with it and is not
    // deleted in the destructor of this class.
    auto *canvas = new KivoCanvasToolBarController(q);
    canvasToolBarController = canvas;
    KivoCanvasToolBar *toolBar = canvas->toolBar();
    if (scene && toolBar)
        scene->attachCanvasToolBar(toolBar);
    if (toolBar) {
        QObject::connect(toolBar, &KivoWindow::hiddenRequest, q, &KivoSharingSceneController::onCanvasToolBarHidden,
                         Qt::UniqueConnection);
    }
    QObject::connect(canvas, &KivoCanvasToolBarController::triggered, q,
                     &KivoSharingSceneController::onCanvasToolItemTriggered);
    QObject::connect(canvas, &KivoCanvasToolBarController::selectedChanged, q,
                     &KivoSharingSceneController::onCanvasToolSelectedItemChanged);
    canvas->resetPainterOptions();
    canvas->hideToolBar();
}

// Connects in both directions: document and module events go to q, and an undo from q goes to the
// module controller. The connections are unique, so repeating the setup does not double the
// handling of an event.
void KivoSharingSceneControllerPrivate::setupDocumentDiskLogic()
{
    KIVO_LOG(kSharingSceneControllerPrivateModule, "[%s][%s] entry");
    KivoRoomControllerManager *controllers = KivoSharingSceneContext::controllers();
    if (controllers) {
        for (const QString &name : {QStringLiteral("myList"), QStringLiteral("orgList")}) {
            if (auto *list = controllers->controller<KivoMyCoursewareListController>(name, true))
                list->setOpenWithCanvas(true);
        }
    }
    KivoCoursewareFactory *factory = KivoSharingSceneContext::coursewares();
    if (factory) {
        QObject::connect(factory, &KivoCoursewareFactory::coursewareCanvasRemoved, q,
                         &KivoSharingSceneController::onCoursewareCanvasRemovedNotify, Qt::UniqueConnection);
    }
    KivoCurrentSharingModuleController *modules =
        controllers ? controllers->controller<KivoCurrentSharingModuleController>(true) : nullptr;
    if (modules) {
        QObject::connect(modules, &KivoCurrentSharingModuleController::currentSharingModuleUpdateToMediaFile, q,
                         &KivoSharingSceneController::onCurrentSharingModuleUpdateToMediaFile, Qt::UniqueConnection);
        QObject::connect(modules, &KivoCurrentSharingModuleController::currentSharingModuleUpdateToCourseware, q,
                         &KivoSharingSceneController::onCurrentSharingModuleUpdateToCourseware, Qt::UniqueConnection);
        QObject::connect(modules, &KivoCurrentSharingModuleController::currentSharingModuleUpdateToEmpty, q,
                         &KivoSharingSceneController::onCurrentSharingModuleUpdateToEmpty, Qt::UniqueConnection);
        QObject::connect(modules, &KivoCurrentSharingModuleController::endUpSharingModuleStateUpdate, q,
                         &KivoSharingSceneController::onClosingSharingModuleRequested, Qt::UniqueConnection);
        // showSharingTip has three overloads, so the one with three arguments has to be named for
        // the connection to compile.
        QObject::connect(modules, &KivoCurrentSharingModuleController::showSharingTip, q,
                         qOverload<QString, bool, bool>(&KivoSharingSceneController::showSharingTip),
                         Qt::UniqueConnection);
        QObject::connect(q, &KivoSharingSceneController::undoActivedCanvas, modules,
                         &KivoCurrentSharingModuleController::onUndoActivedCanvasRequested, Qt::UniqueConnection);
    }
    if (factory) {
        QObject::connect(factory, &KivoCoursewareFactory::requestSetCurrentSharingModulePostOpen, q,
                         &KivoSharingSceneController::onSetCurrentSharingModulePostCoursewareOpen,
                         Qt::UniqueConnection);
    }
    // The model is taken from the tool controller at this moment. If that controller is not set
    // yet, requests to edit the current page stay unconnected.
    if (KivoCoursewarePaginationModel *pagination = sharingSceneControllerPrivatePagination(sharingToolController)) {
        QObject::connect(pagination, &KivoCoursewarePaginationModel::currentPageEditRequest, q,
                         &KivoSharingSceneController::onCoursewareEditCurrentPageRequested, Qt::UniqueConnection);
    }
}

// Copies the colour and size shown in the tool bar to the whiteboard manager, so that drawing
// starts with what the user sees selected. The two sides number the tools differently: for the
// entry {3, 8} the values of tool bar item 3 are set for graphic type 8.
void KivoSharingSceneControllerPrivate::applyCanvasDefaults()
{
    KivoCanvasToolBarController *canvas = canvasToolBarController;
    if (!canvas)
        return;
    // (tool bar item, graphic type): pen, rectangle, ellipse, text.
    static const int items[][2] = {{1, 1}, {3, 8}, {4, 16}, {2, 2}};
    for (const auto &item : items) {
        changeGraphicColor(uint(item[1]), canvas->graphicColor(item[0]));
        changeGraphicSize(uint(item[1]), uint(canvas->graphicSize(item[0])));
    }
}

// The one place where the tool bar, the canvas hot keys and whiteboard input are switched
// together; changing one of them elsewhere would let them drift apart. The visible argument is a
// wish that the checks below can turn down.
void KivoSharingSceneControllerPrivate::setCanvasToolBarVisible(bool visible, bool checkTool)
{
    if (!scene)
        return;
    // A refused request is carried out as a hide and not just ignored. If the user has permissions
    // 0, a call with true hides the bar, disables the hot keys and turns whiteboard input off.
    if (scene->isGuidePageVisible() || !mayOperate())
        visible = false;
    KIVO_LOG(kSharingSceneControllerPrivateModule, "[%s][%s] visible: %s, check tool: %s",
             sharingSceneControllerPrivateFlag(visible), sharingSceneControllerPrivateFlag(checkTool));
    KivoCoursewarePaginationModel *pagination = sharingSceneControllerPrivatePagination(sharingToolController);
    // Comes before applyWhiteboardOperateRule, which reads this state: in the other order, showing
    // the bar would leave input off because the canvas tool still counts as hidden. With checkTool
    // false the page bar keeps its state, and input follows that state.
    if (checkTool && pagination)
        pagination->setCanvasToolVisible(visible, true);
    scene->setCanvasToolBarVisible(visible);
    enableCanvasHotKeys(visible);
    applyWhiteboardOperateRule(visible);
}

// The value goes to the whiteboard manager and is not kept here, so without a manager the change
// is dropped. changeGraphicSize behaves the same way.
void KivoSharingSceneControllerPrivate::changeGraphicColor(uint graphicType, const QColor &color)
{
    KIVO_LOG(kSharingSceneControllerPrivateModule, "[%s][%s] graphic type: %u, color: %s", graphicType,
             color.name().toUtf8().constData());
    if (KivoWhiteboardManager *whiteboard = KivoSharingSceneContext::whiteboard())
        whiteboard->setGraphicColor(graphicType, color);
}

void KivoSharingSceneControllerPrivate::changeGraphicSize(uint graphicType, uint size)
{
    KIVO_LOG(kSharingSceneControllerPrivateModule, "[%s][%s] graphic type: %u, size: %u", graphicType, size);
    if (KivoWhiteboardManager *whiteboard = KivoSharingSceneContext::whiteboard())
        whiteboard->setGraphicSize(graphicType, size);
}

void KivoSharingSceneControllerPrivate::connectCoursewaresSharingRequest(bool enabled)
{
    KIVO_LOG(kSharingSceneControllerPrivateModule, "[%s][%s] enabled: %s", sharingSceneControllerPrivateFlag(enabled));
    KivoRoomControllerManager *controllers = KivoSharingSceneContext::controllers();
    if (!controllers)
        return;
    for (const QString &name : {QStringLiteral("myList"), QStringLiteral("orgList")}) {
        KivoMyCoursewareListController *list = controllers->controller<KivoMyCoursewareListController>(name, true);
        if (!list)
            continue;
        // Disconnecting first makes the call repeatable: enabling twice still leaves one
        // connection, so one request is handled once. With enabled false, this is the whole effect
        // for the list.
        QObject::disconnect(list, &KivoMyCoursewareListController::requestSetRoomToSharingState, q,
                            &KivoSharingSceneController::onCoursewareSharingRequested);
        if (enabled) {
            QObject::connect(list, &KivoMyCoursewareListController::requestSetRoomToSharingState, q,
                             &KivoSharingSceneController::onCoursewareSharingRequested);
        }
    }
    // The list of current modules can ask for sharing too, so it is switched along with the two
    // document lists and ends in the same slot.
    if (KivoCurrentSharingModuleController *modules = controllers->controller<KivoCurrentSharingModuleController>(true)) {
        QObject::disconnect(modules, &KivoCurrentSharingModuleController::requestSharing, q,
                            &KivoSharingSceneController::onCoursewareSharingRequested);
        if (enabled) {
            QObject::connect(modules, &KivoCurrentSharingModuleController::requestSharing, q,
                             &KivoSharingSceneController::onCoursewareSharingRequested);
        }
    }
}

// Checks the right first and the number of open whiteboards second, and tells the user which of
// them stopped the request. Missing services end it without a tip.
void KivoSharingSceneControllerPrivate::requestOpenBlankCanvas()
{
    if (!KivoSharingSceneContext::roomService())
        return;
    if (!mayOperate()) {
        KIVO_LOG_WARN(kSharingSceneControllerPrivateModule, "[WARN][%s][%s] no permissions for open blank canvas now");
        q->showSharingTip(kText_meetingRoom_no_permission_tips);
        return;
    }
    KivoCoursewareFactory *factory = KivoSharingSceneContext::coursewares();
    if (!factory)
        return;
    const int count = int(factory->blankCanvasCount());
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    KivoPreference *preference = misc ? misc->preference() : nullptr;
    // The room configuration may override the limit. A configured value that is not a number
    // converts to 0, which lets no blank whiteboard open.
    const int limit =
        preference ? preference->getRoomConfig(QStringLiteral("max_sharing_whiteboards_count"),
                                               kSharingSceneControllerPrivateWhiteboardLimit)
                         .toInt()
                   : kSharingSceneControllerPrivateWhiteboardLimit;
    // The count is taken before the new whiteboard is added, so with a limit of 10 the request
    // passes at 9 and is refused at 10.
    if (count < limit) {
        KIVO_LOG(kSharingSceneControllerPrivateModule, "[%s][%s] try open blank canvas");
        // The callback just logs and captures nothing, so it may run after this controller is
        // gone. It shows no tip when creation fails.
        factory->openBlankCanvas(true, [](int errorCode, const QString &coursewareId) {
            KIVO_LOG(kSharingSceneControllerPrivateModule,
                     "[%s][%s] blank canvas is created. error code: %d, courseware id: %s", errorCode,
                     coursewareId.toUtf8().constData());
        });
        return;
    }
    KIVO_LOG_WARN(kSharingSceneControllerPrivateModule, "[WARN][%s][%s] blank canvas count: %d is out of limited: %d",
                  count, limit);
    q->showSharingTip(kText_open_blank_count_exceed_limit_p.arg(limit));
}

// The section name tells whether the value is a size or a colour; strokes and text share the same
// two paths, and the graphic type keeps them apart. An unknown section changes no setting, but the
// tool is still marked as checked.
void KivoSharingSceneControllerPrivate::onGraphicsChanged(uint graphicType, const QString &sectionName,
                                                          const QVariant &value, const QString &toolName)
{
    KIVO_LOG(kSharingSceneControllerPrivateModule, "[%s][%s] graphic type: %u, data: %s, canvas tool name: %s",
             graphicType, value.toString().toUtf8().constData(), toolName.toUtf8().constData());
    if (sectionName == QLatin1String("path_size") || sectionName == QLatin1String("text_size"))
        changeGraphicSize(graphicType, value.toUInt());
    else if (sectionName == QLatin1String("path_color") || sectionName == QLatin1String("text_color"))
        changeGraphicColor(graphicType, QColor(value.toString()));
    if (canvasToolBarController)
        canvasToolBarController->setToolChecked(toolName);
}

void KivoSharingSceneControllerPrivate::checkCanvasToolBarShowProperty(bool whiteboardOnly)
{
    KivoCanvasToolBarController *canvas = canvasToolBarController;
    if (!canvas)
        return;
    // The answer comes through a callback whose timing is up to the tool bar's controller, so the
    // guard covers the case that this controller is destroyed first. The answer then passes the
    // permission and guide-page checks of setCanvasToolBarVisible.
    QPointer<KivoSharingSceneController> guard(q);
    canvas->checkShowProperty(whiteboardOnly, [guard](bool shown) {
        if (guard)
            guard->d_func()->setCanvasToolBarVisible(shown, true);
    });
}

KivoCoursewareFactory *KivoSharingSceneControllerPrivate::coursewareFactory()
{
    return KivoSharingSceneContext::coursewares();
}

// --- hot keys, tools and ending a sharing -------------------------------------------------------------

bool KivoSharingSceneControllerPrivate::isWaiting()
{
    // A wait state other than 0 counts as waiting; an unknown user does not.
    const UserModel self = currentUser();
    return self && self->waitState() != 0;
}

// Maps a module to the share type used in the statistics. Each video module counts as a media file
// whatever its sub-type, and a module or courseware that cannot be found is counted as "file".
QString KivoSharingSceneControllerPrivate::shareTypeOf(const SharingModuleModel &module)
{
    if (module && module->type() == kSharingSceneControllerPrivateTypeVideo)
        return QStringLiteral("media_file");
    KivoCoursewareFactory *factory = KivoSharingSceneContext::coursewares();
    const CoursewareModel courseware = factory && module ? factory->queryCourseware(module->idString()) : CoursewareModel();
    return isWhiteboardOnly(courseware) ? QStringLiteral("whiteboard") : QStringLiteral("file");
}

// Reads the room when it is called, so call it while the room still exists; without one the event
// is sent with an empty meeting number.
void KivoSharingSceneControllerPrivate::trackShareEnd(const QString &shareType)
{
    KivoAnalytics *analytics = KivoCoreService::instance()->analytics();
    if (!analytics)
        return;
    const QSharedPointer<KivoRoomModelQt> room = currentRoom();
    analytics->trackEventWithMap(QStringLiteral("Meetingroom_Share_End"),
                                 {{QStringLiteral("share_type"), shareType},
                                  {QStringLiteral("role"), analytics->selfRoleName()},
                                  {QStringLiteral("meeting_id"), room ? room->number() : QString()}});
}

// Either pointer may be null if the caller does not need that value. The outputs are written only
// on success, so on false they keep what the caller put there.
bool KivoSharingSceneControllerPrivate::screenSharer(QString *userId, QString *userName)
{
    KivoVideoSourceFactory *videos = KivoSharingSceneContext::videos();
    QString id;
    QString name;
    if (!videos || !videos->queryScreenSharingUser(id, name))
        return false;
    if (userId)
        *userId = id;
    if (userName)
        *userName = name;
    return true;
}

QString KivoSharingSceneControllerPrivate::endModuleText(const QString &title)
{
    // Measures with the application's default font. The braces matter: with parentheses the line
    // could be read as a function declaration.
    const QFontMetrics metrics{QFont()};
    // A title 450 pixels wide is cut in the middle to fit 300, which keeps its beginning and a
    // file extension at its end readable; one of 200 pixels stays whole.
    const QString shown = metrics.horizontalAdvance(title) > kSharingSceneControllerPrivateTitleWidth
                              ? metrics.elidedText(title, Qt::ElideMiddle, kSharingSceneControllerPrivateTitleWidth)
                              : title;
    // Both texts are filled in with one arg call, so a title that itself contains "%1" or "%2" is
    // shown as it is and not replaced again.
    return QStringLiteral("%1\n%2").arg(kText_make_sure_to_end_sharing_current_module, shown);
}

// Tells whether a key belongs to another part of the window that has the focus, so that the shared
// content leaves it alone. The chat input claims every key and the chat history just Up and Down.
// The document and module lists are asked only if the caller marks the key as one that lists use.
bool KivoSharingSceneControllerPrivate::isKeyForOtherInput(const QString &key, bool listKey) const
{
    KivoRoomControllerManager *controllers = KivoSharingSceneContext::controllers();
    if (!controllers)
        return false;
    const bool upDown = key == QLatin1String("Up") || key == QLatin1String("Down");
    for (KivoRoomController *each : controllers->controllers()) {
        auto *chat = qobject_cast<KivoChatController *>(each);
        if (!chat)
            continue;
        if (chat->inputEditHasFocus() || (upDown && chat->historyViewHasFocus()))
            return true;
        // Ends the search at the first chat controller; if it does not claim the key, the list
        // checks below still follow.
        break;
    }
    if (!listKey)
        return false;
    KivoCurrentSharingModuleController *modules = controllers->controller<KivoCurrentSharingModuleController>(false);
    if (modules && modules->isListFocused())
        return true;
    for (const QString &name : {QStringLiteral("myList"), QStringLiteral("orgList")}) {
        KivoMyCoursewareListController *list = controllers->controller<KivoMyCoursewareListController>(name, false);
        if (list && list->hasFocus())
            return true;
    }
    return false;
}

// Asks a yes-or-no question and runs onConfirm for the confirm button alone. At most one such
// question is open, because a new one replaces the old. Without a scene nothing is asked and
// onConfirm does not run.
void KivoSharingSceneControllerPrivate::askConfirm(const QString &text, const QString &optionText, bool closeOnWait,
                                                   const std::function<void()> &onConfirm)
{
    if (!scene)
        return;
    const QString name = QStringLiteral("sharing_confirm");
    scene->hideDialog(name);
    QWidget *dialog = scene->showDialog(
        text, QStringList{kText_cancel, kText_confirm}, QString(), QString(), optionText,
        [onConfirm](KivoToolButton *clicked, bool) {
            if (clicked && clicked->text() == kText_confirm && onConfirm)
                onConfirm();
        },
        false, QVariantList());
    if (!dialog)
        return;
    dialog->setObjectName(name);
    KivoRoomEngine *engine = KivoSharingSceneContext::engine();
    KivoRoomManager *rooms = engine ? engine->roomManager() : nullptr;
    // A wait-state notice closes the question without an answer. The dialog is the receiver, so
    // the connection disappears with it when the user answers first.
    if (closeOnWait && rooms)
        QObject::connect(rooms, &KivoRoomManager::selfNeedEntryWaitStateNotify, dialog, &QObject::deleteLater);
}

// Leaves the sharing layout in one of three ways: it asks about a shared screen first, then about
// open modules, and quits at once if there is neither. The questions do not block; the actual
// request is sent later from their callbacks.
void KivoSharingSceneControllerPrivate::backToPureVideo()
{
    // Ending the sharing layout is the operators' (the room refuses anybody else's request).
    if (!mayOperate()) {
        KIVO_LOG_WARN(kSharingSceneControllerPrivateModule, "[WARN][%s][%s] no permissions for back to video");
        q->showSharingTip(kText_meetingRoom_no_permission_tips);
        return;
    }
    // The callbacks below can run long after this method has returned, so they hold the controller
    // through a guarded pointer and do nothing once it is gone.
    QPointer<KivoSharingSceneController> guard(q);
    QString userId;
    QString userName;
    KivoVideoSourceFactory *videos = KivoSharingSceneContext::videos();
    // screenSharer has to run before the video source is queried, since it fills in userId; the &&
    // fixes that order. Without a sharer the source is null and the module question comes next.
    const VideoSourceModel source =
        videos && screenSharer(&userId, &userName) ? videos->queryScreenSharingVideoSource(userId) : VideoSourceModel();
    if (source) {
        const QString name = source->name();
        // The name is copied into the callback, because the source may already be gone when the
        // tip is shown after the quit.
        askConfirm(kText_make_sure_to_return_to_video_communication.arg(name), QString(), false, [guard, name]() {
            if (!guard)
                return;
            emit guard->requestQuitSharing(true);
            guard->showSharingTip(kText_screen_share_has_been_exited_p.arg(name));
        });
        return;
    }
    KivoRoomControllerManager *controllers = KivoSharingSceneContext::controllers();
    KivoCurrentSharingModuleController *modules =
        controllers ? controllers->controller<KivoCurrentSharingModuleController>(false) : nullptr;
    KivoCurrentSharingModuleListModel *list = modules ? modules->listModel() : nullptr;
    // Open modules would be closed by leaving, so the user is asked while the list has at least
    // one row. This question also goes away on a wait-state notice.
    if (scene && list && list->rowCount() > 0) {
        askConfirm(kText_back_to_video_mode_altert_text, QString(), true, [guard]() {
            // The wait state is checked again at the moment of the answer, since it may have
            // changed while the question was open.
            if (guard && !isWaiting())
                emit guard->requestQuitSharing(true);
        });
        return;
    }
    emit q->requestQuitSharing(true);
}

// --- screen sharing and stage video -------------------------------------------------------------------

void KivoSharingSceneControllerPrivate::setupVideoSeatsLogic()
{
    KIVO_LOG(kSharingSceneControllerPrivateModule, "[%s][%s] entry");
    if (scene) {
        QObject::connect(scene, &KivoSharingScene::newStageRequest, q,
                         &KivoSharingSceneController::onMemberOnStageRequested, Qt::UniqueConnection);
    }
    KivoRoomControllerManager *controllers = KivoSharingSceneContext::controllers();
    KivoSharingVideoController *videos =
        controllers ? controllers->controller<KivoSharingVideoController>(true) : nullptr;
    if (!videos)
        return;
    if (scene) {
        // The video seats get the present geometry directly; the connection below passes on later
        // changes only, so without this call they would keep no valid area until the first resize.
        videos->onSharingEffectiverRectChanged(scene->sceneRect().size().toSize(), scene->effectiveGeometry());
        QObject::connect(scene, &KivoSharingScene::effectiveGeometryChanged, videos,
                         &KivoSharingVideoController::onSharingEffectiverRectChanged, Qt::UniqueConnection);
        QObject::connect(scene, &KivoSharingScene::stageVideoWindowActiveRequest, videos,
                         &KivoSharingVideoController::onLocalVideoWindowActiveRequested, Qt::UniqueConnection);
        QObject::connect(videos, &KivoSharingVideoController::videoCellPressed, scene,
                         &KivoSharingScene::onVideoSeatPressed, Qt::UniqueConnection);
        QObject::connect(videos, &KivoSharingVideoController::videoCellReleased, scene,
                         &KivoSharingScene::onVideoSeatReleased, Qt::UniqueConnection);
    }
    QObject::connect(videos, &KivoSharingVideoController::stageVideoSeatsChanged, q,
                     &KivoSharingSceneController::onStageVideoSeatsChanged, Qt::UniqueConnection);
    // In multi-screen mode the seats view is not placed beside the shared content but hidden. The
    // connections above are made in both modes, so stage videos keep working.
    if (!q->isMultiScreenMode()) {
        KIVO_LOG(kSharingSceneControllerPrivateModule, "[%s][%s] NOT multi screen mode, attach video seats view");
        QWidget *view = videos->mainView(true);
        if (scene && view)
            scene->attachVideoSeatsView(view);
        if (view)
            view->show();
    } else {
        videos->hideMainView();
    }
}

// Connects the screen manager with the scene controller. The manager gets functions for the
// sharing region and the screen instead of fixed values, so it sees the scene as it is when it
// asks.
void KivoSharingSceneControllerPrivate::setupScreenSharingLogic()
{
    KIVO_LOG(kSharingSceneControllerPrivateModule, "[%s][%s] entry");
    // The screen manager never outlives this private part (the controller's destructor
    // uninitialises and deletes it first), so its callbacks may hold it.
    screenSharingChecker = [this]() { return screenSharing->checkScreenSharingAllowed(); };
    screenManager->initialize();
    screenManager->setScreenSharingChecker(screenSharingChecker);
    screenManager->setSharingRegionGetter([this]() -> QRect {
        if (!scene) {
            KIVO_LOG_ERROR(kSharingSceneControllerPrivateModule, "[ERROR][%s][%s] lost scene for get effective geometry");
            return QRect();
        }
        return scene->effectiveGeometry();
    });
    // Prefers the screen that holds the first view of the scene, so in a setup with several
    // monitors the answer follows the meeting window. The primary screen is used while there is no
    // scene or no view.
    screenManager->setCurrentScreenGetter([this]() -> QScreen * {
        const QList<QGraphicsView *> views = scene ? scene->views() : QList<QGraphicsView *>();
        QScreen *screen = views.isEmpty() || !views.first() ? nullptr : views.first()->screen();
        return screen ? screen : QGuiApplication::primaryScreen();
    });

    KivoSharingScreenManager *manager = screenManager;
    QObject::connect(manager, &KivoSharingScreenManager::showScreenSharingVideoWindow, q,
                     &KivoSharingSceneController::showScreenSharingVideoWindow, Qt::UniqueConnection);
    QObject::connect(manager, &KivoSharingScreenManager::refreshUiForUserScreenSharing, q,
                     &KivoSharingSceneController::onRefreshUiForUserScreenSharing, Qt::UniqueConnection);
    QObject::connect(manager, &KivoSharingScreenManager::thumbnailSelectCancel, q,
                     &KivoSharingSceneController::onScreenSharingQuit, Qt::UniqueConnection);
    QObject::connect(manager, &KivoSharingScreenManager::showTip, q,
                     qOverload<QString, bool, bool>(&KivoSharingSceneController::showSharingTip), Qt::UniqueConnection);
    QObject::connect(manager, &KivoSharingScreenManager::showTipDialog, q,
                     &KivoSharingSceneController::showSharingTipDialog, Qt::UniqueConnection);
    // Connects a signal to a signal: the request is passed on to whoever listens to q, and nothing
    // is done with it here.
    QObject::connect(manager, &KivoSharingScreenManager::roomWindowVisibleRequested, q,
                     &KivoSharingSceneController::roomWindowVisibleRequested, Qt::UniqueConnection);
    // Ready to share: the room enters the sharing state with the screen-share tool.
    KivoSharingSceneController *controller = q;
    // Qt cannot apply a unique connection to a lambda, so this one relies on the setup running
    // once for each screen manager. A second run would request the sharing state twice.
    QObject::connect(manager, &KivoSharingScreenManager::readyShareStateEntered, q, [controller]() {
        emit controller->sharingRequested(QStringLiteral("room_share__screen_share"), QVariantMap());
    });
    // Runs the other way: q emits the wish to share and the manager acts on it. Its answer comes
    // back through readyShareStateEntered above.
    QObject::connect(q, &KivoSharingSceneController::tryStartScreenSharingRequested, manager,
                     &KivoSharingScreenManager::onTryStartScreenSharing, Qt::UniqueConnection);
}

// Unlike askConfirm, it passes each click on to the caller, which has to tell confirm from cancel
// itself, and returns the dialog so that more can be connected to it. Without a scene the result
// is null and the callback does not run.
QWidget *KivoSharingSceneControllerPrivate::showSharingConfirm(const QString &text,
                                                              const std::function<void(KivoToolButton *, bool)> &callback)
{
    if (!scene)
        return nullptr;
    // The old question is hidden before the new one is shown and named, so the name does not pick
    // out the new dialog by mistake.
    scene->hideDialog(kSharingSceneControllerPrivateConfirmName);
    QWidget *dialog = scene->showDialog(text, QStringList{kText_cancel, kText_confirm}, QString(), QString(), QString(),
                                        callback, false, QVariantList());
    if (dialog)
        dialog->setObjectName(kSharingSceneControllerPrivateConfirmName);
    return dialog;
}

// --- media files ----------------------------------------------------------------------------------------

void KivoSharingSceneControllerPrivate::setupMediaSharingLogic()
{
    // Connects the three sources of media events, namely the video controller, the player and the
    // scene. They are independent, so a missing one leaves the others connected.
    KIVO_LOG(kSharingSceneControllerPrivateModule, "[%s][%s] entry");
    KivoRoomControllerManager *controllers = KivoSharingSceneContext::controllers();
    if (auto *videos = controllers ? controllers->controller<KivoSharingVideoController>(true) : nullptr)
        QObject::connect(videos, &KivoSharingVideoController::mediaVideoSourceChanged, q,
                         &KivoSharingSceneController::onMediaVideoSourceChanged, Qt::UniqueConnection);
    if (KivoMediaPlayer *player = KivoSharingSceneContext::mediaPlayer())
        QObject::connect(player, &KivoMediaPlayer::playError, q, &KivoSharingSceneController::onMediaPlayError,
                         Qt::UniqueConnection);
    if (scene)
        QObject::connect(scene, &KivoSharingScene::topLevelMediaWindowHotKeyRequest, q,
                         &KivoSharingSceneController::onTopLevelMediaPlayHotKeyRequested, Qt::UniqueConnection);
}

// The decision is made in the screen-sharing helper, for media files as well as for screens. The
// helper exists from construction on, so it needs no null test here.
bool KivoSharingSceneControllerPrivate::checkIfSharingAvailable(int kind)
{
    return screenSharing->checkIfSharingAvailable(kind);
}

void KivoSharingSceneControllerPrivate::checkIfScreenSharingOnRoomPrepared()
{
    screenSharing->checkIfScreenSharingOnRoomPrepared();
}

QRect KivoSharingSceneControllerPrivate::findMediaSharingWindowProperInitGeometry(QSize resolution)
{
    return mediaFiles->findMediaSharingWindowProperInitGeometry(resolution);
}
