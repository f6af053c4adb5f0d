/*
 * Carries the room's events to the registered controllers and runs the preparation that follows a
 * successful login. A login decides the own microphone and camera, sends the enter load and starts
 * the preparation modules. Their reports are collected in m_moduleReady, and the last one ends the
 * preparation and sends the second load. Losing the room first ends a running preparation as
 * failed and then unloads. Each pass over the controllers works on a copy of the list, since a
 * hook may add or remove controllers.
 */
#include "room/kivoroomcontrollermanager.h"

#include "app/kivoprotocolparser.h"
#include "courseware/kivocoursewarefactory.h"
#include "courseware/kivodocumentservice.h"
#include "platform/kivoroomengine/kivomediaplayer.h"
#include "platform/kivoroomengine/kivomessageinterface.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivouserinterface.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivowhiteboard/kivowhiteboardmanager.h"
#include "platform/oscompat/kivolog.h"
#include "room/kivoroomcontroller.h"
#include "room/kivoroomcontrollerprivate.h"
#include "services/roomlogin/kivoroomloginhandler.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "services/kivoroomservice.h"
#include "settings/kivosettingscontroller.h"
#include "settings/kivosettingsmodel.h"
#include "video/kivovideosourcefactory.h"

#include <QPointer>

#include <algorithm>

namespace {
const char *const kModule = "CtrlMgr";

// Load reasons. The handlers here pass 1 and 3; a repeated entry is also sent as 1.
constexpr int kReasonEntered = 1;
constexpr int kReasonPrepared = 3;
constexpr int kUnloadDisconnected = 1;
constexpr int kUnloadRemoved = 2;
constexpr int kUnloadLeft = 3;

// Modules of the preparation.
constexpr int kModuleRoom = 0;
// The module numbers are also the keys of m_reports and m_moduleReady, so two modules must not
// share one.
constexpr int kModuleDocuments = 1;
constexpr int kModuleWhiteboard = 2;
constexpr int kModuleVideoSharing = 3;
constexpr int kModuleCourseware = 4;

// The launch attend type while no launch URL says otherwise.
constexpr int kDefaultAttendType = 4;

const char *flagText(bool value)
{
    return value ? "true" : "false";
}

KivoRoomEngine *engineOf(KivoRoomService *room)
{
    return room ? room->roomEngine() : nullptr;
}

// Null passes through these helpers step by step, so a handler that runs without a service, an
// engine or a room gets null or an empty pointer instead of failing.
KivoRoomManager *roomManagerOf(KivoRoomService *room)
{
    KivoRoomEngine *engine = engineOf(room);
    return engine ? engine->roomManager() : nullptr;
}

QSharedPointer<KivoUserModelQt> selfOf(KivoRoomService *room)
{
    KivoRoomManager *manager = roomManagerOf(room);
    return manager ? manager->currentUser() : QSharedPointer<KivoUserModelQt>();
}

QSharedPointer<KivoRoomModelQt> currentRoomOf(KivoRoomService *room)
{
    KivoRoomManager *manager = roomManagerOf(room);
    return manager ? manager->currentRoom() : QSharedPointer<KivoRoomModelQt>();
}

bool isManagerRole(int role)
{
    return role == KivoUserRoleHost || role == KivoUserRoleAssistant;
}

// A room configuration value through the preferences (the room's own value when none exist).
QVariant roomConfig(const QSharedPointer<KivoRoomModelQt> &room, const QString &key, const QVariant &fallback)
{
    // Once preferences exist they alone answer, and the room passed in is not asked. Without them
    // the room answers, and without a room the fallback is returned.
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    if (misc && misc->preference())
        return misc->preference()->getRoomConfig(key, fallback);
    return room ? room->getRoomConfig(key, fallback) : fallback;
}

int launchAttendType()
{
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    KivoProtocolParser *parser = misc ? misc->protocolParser() : nullptr;
    return parser ? parser->attendType() : kDefaultAttendType;
}

} // namespace

KivoRoomControllerManager::KivoRoomControllerManager(QObject *parent)
    : QObject(parent)
{
    // Connects the modules that exist by now; startPrepare() calls this again for those made
    // later.
    connectReports();
}

KivoRoomControllerManager::~KivoRoomControllerManager()
{
    KIVO_LOG(kModule, "[%s][%s] destruct");
    // The reports are cut first, so no module can continue a preparation while the controllers are
    // being taken down.
    for (const QMetaObject::Connection &report : qAsConst(m_reports))
        disconnect(report);
    m_reports.clear();
    const QList<KivoRoomController *> controllers = m_controllers;
    // All controllers finish one phase before the first one enters the next, so a controller can
    // still reach the others during phase 1. The contains() checks skip a controller that an
    // earlier hook has deleted.
    for (KivoRoomController *each : controllers) {
        if (m_controllers.contains(each))
            each->privateController()->uninitialize(1);
    }
    for (KivoRoomController *each : controllers) {
        if (m_controllers.contains(each))
            each->privateController()->uninitialize(2);
    }
    for (KivoRoomController *each : controllers) {
        if (!m_controllers.contains(each))
            continue;
        each->privateController()->uninitialize(3);
        // Taken off the list before the delete, so the destroyed handler finds nothing left to
        // remove.
        m_controllers.removeAll(each);
        delete each;
    }
}

KivoRoomService *KivoRoomControllerManager::roomService() const
{
    // The owning service is preferred to the service locator, so the manager works with the
    // service it belongs to whenever it has one.
    if (auto *owner = qobject_cast<KivoRoomService *>(parent()))
        return owner;
    return KivoCoreService::instance()->roomService();
}

bool KivoRoomControllerManager::isFeatureEnabled(const char *feature) const
{
    KivoRoomService *room = roomService();
    return room && room->isFeatureEnabled(QString::fromLatin1(feature), false);
}

void KivoRoomControllerManager::connectReports()
{
    KivoRoomService *room = roomService();
    auto connectOnce = [this](int module, auto *source, auto signal, auto slot) {
        // A live connection is kept, which makes repeated calls harmless. A missing source is
        // passed over and can be connected by a later call.
        if (!source || m_reports.value(module))
            return;
        m_reports.insert(module, connect(source, signal, this, slot));
    };
    connectOnce(kModuleRoom, roomManagerOf(room), &KivoRoomManager::initializeFinished,
                &KivoRoomControllerManager::onRoomInitFinished);
    connectOnce(kModuleDocuments, KivoCoreService::instance()->documentService(),
                &KivoDocumentService::initializeFinished, &KivoRoomControllerManager::onDocumentInitFinished);
    connectOnce(kModuleWhiteboard, KivoWhiteboardManager::instance(), &KivoWhiteboardManager::initializeFinished,
                &KivoRoomControllerManager::onWhiteboardInitFinished);
    connectOnce(kModuleVideoSharing, room ? room->videoSourceFactory() : nullptr,
                &KivoVideoSourceFactory::initializeFinished,
                &KivoRoomControllerManager::onVideoSharingModuleInitFinished);
    connectOnce(kModuleCourseware, room ? room->coursewareFactory() : nullptr,
                &KivoCoursewareFactory::initializeFinished, &KivoRoomControllerManager::onCoursewareInitFinished);
}

// Returns false for null and for a controller already on the list. Otherwise the manager becomes
// the Qt parent and will delete the controller in its own destructor.
bool KivoRoomControllerManager::addController(KivoRoomController *controller)
{
    if (!controller || m_controllers.contains(controller))
        return false;
    KIVO_LOG(kModule, "[%s][%s] %llu", static_cast<unsigned long long>(reinterpret_cast<quintptr>(controller)));
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    KivoRoomLoginHandler *login = room ? room->loginHandler() : nullptr;
    if (login && login->isLoggedIn()) {
        KIVO_LOG(kModule, "[%s][%s] already login, can load");
        // Records that the enter load is due instead of sending it. This call comes from the
        // controller's base constructor, where the overrides of the derived class cannot be
        // reached yet.
        controller->privateController()->readyStates[kReasonEntered] = true;
    }
    QPointer<KivoRoomControllerManager> self(this);
    // The check holds the manager weakly and answers false once the manager is gone.
    controller->privateController()->setPreparedCheck([self]() { return self && self->isRoomPrepared(); });
    m_controllers.append(controller);
    controller->setParent(this);
    // Covers a controller deleted without removeController(). By the time destroyed arrives, the
    // controller's own part is already destructed, so its address is compared and nothing is
    // called on it.
    connect(controller, &QObject::destroyed, this, [this](QObject *gone) {
        m_controllers.erase(std::remove_if(m_controllers.begin(), m_controllers.end(),
                                           [gone](KivoRoomController *each) {
                                               return static_cast<QObject *>(each) == gone;
                                           }),
                            m_controllers.end());
    });
    return true;
}

void KivoRoomControllerManager::removeController(KivoRoomController *controller)
{
    if (!controller || m_controllers.isEmpty())
        return;
    KIVO_LOG(kModule, "[%s][%s] %llu", static_cast<unsigned long long>(reinterpret_cast<quintptr>(controller)));
    if (!m_controllers.contains(controller))
        return;
    // Takes the controller through all three uninitialise phases in one go, without waiting for
    // the others. It is not deleted here and keeps the manager as its parent.
    for (int phase = 1; phase <= 3; ++phase)
        controller->privateController()->uninitialize(phase);
    m_controllers.removeAll(controller);
}

bool KivoRoomControllerManager::isRoomPrepared() const
{
    // The sizes are compared first, because modules that have not reported have no entry: with two
    // successes out of five modules, all entries are true and the room is still not prepared.
    if (m_moduleReady.size() != m_prepareModules.size())
        return false;
    return std::all_of(m_moduleReady.cbegin(), m_moduleReady.cend(), [](bool ready) { return ready; });
}

void KivoRoomControllerManager::loadPhases(int reason, int errorCode)
{
    emit preLoad(reason, errorCode);
    // The phase is the outer loop. With two controllers the order is first 1, second 1, first 2,
    // second 2, first 3, second 3, so phase 2 of a controller can rely on phase 1 of all the
    // others. The list is copied anew for each phase, so a controller added during phase 1 joins
    // at phase 2.
    for (int phase = 1; phase <= 3; ++phase) {
        const QList<KivoRoomController *> controllers = m_controllers;
        for (KivoRoomController *each : controllers) {
            if (m_controllers.contains(each))
                each->privateController()->ready(reason, errorCode, phase);
        }
    }
    emit postLoad(reason, errorCode);
}

// Works like loadPhases(): one phase for all controllers before the next, between the two signals.
void KivoRoomControllerManager::unloadPhases(int reason, int errorCode)
{
    emit preUnload(reason, errorCode);
    for (int phase = 1; phase <= 3; ++phase) {
        const QList<KivoRoomController *> controllers = m_controllers;
        for (KivoRoomController *each : controllers) {
            if (m_controllers.contains(each))
                each->privateController()->unload(reason, errorCode, phase);
        }
    }
    emit postUnload(reason, errorCode);
}

void KivoRoomControllerManager::clearSelfStreamParams()
{
    if (QSharedPointer<KivoUserModelQt> self = selfOf(roomService()))
        self->registerStreamParamFunc(nullptr);
}

void KivoRoomControllerManager::onRoomLoginSucceed()
{
    KivoRoomService *room = roomService();
    if (!room)
        return;
    KIVO_LOG(kModule, "[%s][%s] load for enter");
    // The own microphone and camera are decided as the room is entered, before the meeting
    // window shows them: a click on its buttons from then on is the member's latest wish, which
    // nothing later in the join (the preparation, the media's start) takes back.
    applyOwnChoice();
    // The enter load comes before startPrepare(), so controllers have had all three of its phases
    // when handleBeginPreparing() reaches them.
    loadPhases(kReasonEntered, 0);

    const QList<KivoRoomController *> controllers = m_controllers;
    // Raised after the three phases, so during them each controller still has its earlier count.
    for (KivoRoomController *each : controllers)
        each->privateController()->increaseLoadCount();

    const bool bigRoom = isFeatureEnabled("bigroom_message_enable");
    KivoRoomEngine *engine = engineOf(room);
    // Called with false as well, so that entering a room without the feature switches off what an
    // earlier room had switched on.
    if (engine && engine->messageInterface())
        engine->messageInterface()->enableBigRoomMessage(bigRoom);
    if (bigRoom)
        KIVO_LOG(kModule, "[%s][%s] enable big room message");

    startPrepare();
    emit neededRegisterVideoParams();
}

void KivoRoomControllerManager::onRoomLoginFailed(int errorCode)
{
    KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] error code: %d, load for enter failed", errorCode);
    // The controllers get the same three phases as on success and tell the difference by the error
    // code. No preparation starts, and m_firstEntry is untouched, so the next successful login
    // still makes the first decision about microphone and camera.
    loadPhases(kReasonEntered, errorCode);
}

void KivoRoomControllerManager::onRoomWillLogout()
{
    KIVO_LOG_WARN(kModule, "[WARN][%s][%s] unload for leave");
    // The stream callback is withdrawn before the controllers unload.
    clearSelfStreamParams();
    unloadPhases(kUnloadLeft, 0);
}

void KivoRoomControllerManager::onRoomNetworkBroken(int errorCode)
{
    // Remembers the own state for applyOwnChoice() at a later login. Unlike a disconnect, a broken
    // network leaves the stream callback and a running preparation alone and sends no unload
    // phases.
    if (QSharedPointer<KivoUserModelQt> self = selfOf(roomService())) {
        m_savedMute = self->isMuted();
        m_savedVideo = self->isVideoEnabled();
        m_savedPermissions = self->permissions();
        KIVO_LOG_WARN(kModule,
                      "[WARN][%s][%s] error code: %d, record self state: mute=%d, video=%d, permissions=%u",
                      errorCode, m_savedMute ? 1 : 0, m_savedVideo ? 1 : 0, m_savedPermissions);
    }
    const QList<KivoRoomController *> controllers = m_controllers;
    for (KivoRoomController *each : controllers) {
        if (m_controllers.contains(each))
            each->privateController()->notifyNetworkState(true, errorCode);
    }
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    // The settings window is closed if there is a settings controller; the controllers have been
    // told about the network before that.
    if (KivoSettingsController *settings = misc ? misc->settingsController() : nullptr)
        settings->closeMainView();
}

void KivoRoomControllerManager::onRoomReconnect(int errorCode)
{
    // Just passes the news on. The saved own state is not applied here but at the next successful
    // login.
    const QList<KivoRoomController *> controllers = m_controllers;
    for (KivoRoomController *each : controllers) {
        if (m_controllers.contains(each))
            each->privateController()->notifyNetworkState(false, errorCode);
    }
}

void KivoRoomControllerManager::onRoomDisconnect(int errorCode)
{
    if (QSharedPointer<KivoUserModelQt> self = selfOf(roomService())) {
        // The callback is withdrawn first; the state is then read while the own user model is
        // still at hand.
        self->registerStreamParamFunc(nullptr);
        m_savedMute = self->isMuted();
        m_savedVideo = self->isVideoEnabled();
        m_savedPermissions = self->permissions();
        KIVO_LOG_ERROR(kModule,
                       "[ERROR][%s][%s] error code: %d, record self state: mute=%d, video=%d, permissions=%u",
                       errorCode, m_savedMute ? 1 : 0, m_savedVideo ? 1 : 0, m_savedPermissions);
    }
    KivoWhiteboardManager::instance()->clearGraphics();
    // A running preparation is ended before the unload, so the controllers receive the failed load
    // for reason 3 first and the unload after it, never the other way round.
    failPreparation();
    unloadPhases(kUnloadDisconnected, errorCode);
}

void KivoRoomControllerManager::onRoomKickout(int reason)
{
    if (QSharedPointer<KivoUserModelQt> self = selfOf(roomService())) {
        self->registerStreamParamFunc(nullptr);
        m_savedMute = self->isMuted();
        m_savedVideo = self->isVideoEnabled();
        // Permissions do not survive a removal. forceSetSelfState() skips the value 0, so the next
        // entry leaves the permissions as the room gives them.
        m_savedPermissions = 0;
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] record self state: mute=%d, video=%d, permissions=%u",
                       m_savedMute ? 1 : 0, m_savedVideo ? 1 : 0, m_savedPermissions);
    }
    failPreparation();
    unloadPhases(kUnloadRemoved, reason);
}

void KivoRoomControllerManager::onRoomConferenceEnd(QString info)
{
    const QList<KivoRoomController *> controllers = m_controllers;
    for (KivoRoomController *each : controllers) {
        if (m_controllers.contains(each))
            each->handleConferenceEnd(info);
    }
}

void KivoRoomControllerManager::onPreferenceUpdated(bool success)
{
    // Controllers are told whatever the result was, so handlePreferenceUpdated() cannot take it as
    // a sign of success.
    Q_UNUSED(success);
    const QList<KivoRoomController *> controllers = m_controllers;
    for (KivoRoomController *each : controllers) {
        if (m_controllers.contains(each))
            each->handlePreferenceUpdated();
    }
}

void KivoRoomControllerManager::startPrepare()
{
    // A second login report during a preparation must not reset the module list, or the reports
    // already counted would be lost.
    if (m_preparing) {
        KIVO_LOG(kModule, "[%s][%s] already preparing now... abort");
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] entry");
    m_prepareModules.clear();
    // Documents and courseware are prepared in every room, the other three by feature. With just
    // "whiteboard_enable" on, the list is 1, 2, 4 and three reports are awaited.
    m_prepareModules.append(kModuleDocuments);
    if (isFeatureEnabled("member_list_visible"))
        m_prepareModules.append(kModuleRoom);
    if (isFeatureEnabled("whiteboard_enable"))
        m_prepareModules.append(kModuleWhiteboard);
    if (isFeatureEnabled("joinlive_window_visible"))
        m_prepareModules.append(kModuleVideoSharing);
    m_prepareModules.append(kModuleCourseware);

    // Set before any module starts, because moduleReported() drops what arrives while this is
    // false, and a module may report from inside its start call.
    m_preparing = true;
    emit beginPrepareRoom();
    const QList<KivoRoomController *> controllers = m_controllers;
    for (KivoRoomController *each : controllers) {
        if (m_controllers.contains(each))
            each->handleBeginPreparing();
    }
    // Results of the previous preparation are dropped before the first module starts; left in
    // place, they would count as reports of this one.
    m_moduleReady.clear();

    if (m_prepareModules.isEmpty()) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] nothing for init");
        m_preparing = false;
        emit endPrepareRoom(true);
        return;
    }
    // The document service may have been made after this manager.
    connectReports();
    // A copy, because a module that reports at once can end the preparation inside this loop and
    // reach code that changes the member list.
    const QVector<int> modules = m_prepareModules;
    for (int module : modules)
        startModule(module);
}

// Starts one module and returns without waiting; the result comes later, or during the call,
// through the handlers set up by connectReports().
void KivoRoomControllerManager::startModule(int module)
{
    KivoRoomService *room = roomService();
    bool started = false;
    switch (module) {
    case kModuleRoom:
        if (KivoRoomManager *manager = roomManagerOf(room)) {
            manager->initializePostEnter();
            started = true;
        }
        break;
    case kModuleDocuments:
        if (KivoDocumentService *documents = KivoCoreService::instance()->documentService()) {
            documents->initializePostEnter();
            started = true;
        }
        break;
    case kModuleWhiteboard:
        KivoWhiteboardManager::instance()->initialize();
        started = true;
        break;
    case kModuleVideoSharing:
        if (KivoVideoSourceFactory *videos = room ? room->videoSourceFactory() : nullptr) {
            videos->initializePostEnter();
            started = true;
        }
        break;
    case kModuleCourseware:
        if (KivoCoursewareFactory *coursewares = room ? room->coursewareFactory() : nullptr) {
            coursewares->initializePostEnter();
            started = true;
        }
        break;
    default:
        break;
    }
    if (started)
        return;
    // Nothing can prepare the module: it fails, after this call, like a failed report.
    KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] module %d cannot be prepared", module);
    // Queued, so the remaining modules are started before the failure is counted. If the
    // preparation has ended and no other is running when the call arrives, moduleReported()
    // ignores it.
    QPointer<KivoRoomControllerManager> guard(this);
    QMetaObject::invokeMethod(
        this,
        [guard, module]() {
            if (guard)
                guard->moduleReported(module, false);
        },
        Qt::QueuedConnection);
}

void KivoRoomControllerManager::moduleReported(int module, bool succeed)
{
    // Only the modules the running preparation started count.
    if (!m_preparing || !m_prepareModules.contains(module))
        return;
    // Keyed by module, so a module that reports twice overwrites its own result and does not raise
    // the count.
    m_moduleReady.insert(module, succeed);
    checkIfRoomPrepared();
}

void KivoRoomControllerManager::onRoomInitFinished(bool succeed)
{
    if (succeed)
        KIVO_LOG(kModule, "[%s][%s] ######## succeed ########");
    else
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] ######## failed ########");
    KivoRoomService *room = roomService();
    const QSharedPointer<KivoUserModelQt> self = selfOf(room);
    // A success without an own user model is counted as a failure, since the own stream could not
    // be started afterwards.
    if (succeed && !self) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] ######## self model is NULL ########");
        moduleReported(kModuleRoom, false);
        return;
    }
    // Done before moduleReported(), which may end the preparation: controllers then see the hosts'
    // and assistants' permissions in the load for reason 3. A report outside a preparation changes
    // nobody.
    if (succeed && m_preparing && m_prepareModules.contains(kModuleRoom)) {
        if (const QSharedPointer<KivoRoomModelQt> current = currentRoomOf(room)) {
            const int count = static_cast<int>(current->memberCount());
            for (int index = 0; index < count; ++index) {
                const UserModel member = current->memberAt(index);
                if (!member || !isManagerRole(member->role()))
                    continue;
                // The cast of -1 to unsigned sets every bit, which grants all permissions.
                member->setPermissions(static_cast<uint>(-1));
                if (QSharedPointer<QAction> action = member->action(kKivoUserPermissionsAction))
                    action->setChecked(true);
            }
        }
    }
    moduleReported(kModuleRoom, succeed);
}

void KivoRoomControllerManager::onDocumentInitFinished(bool succeed)
{
    if (succeed)
        KIVO_LOG(kModule, "[%s][%s] ######## succeed ########");
    else
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] ######## failed ########");
    moduleReported(kModuleDocuments, succeed);
}

void KivoRoomControllerManager::onWhiteboardInitFinished(int error_code)
{
    // This module reports an error code instead of a flag; 0 is success.
    if (error_code == 0)
        KIVO_LOG(kModule, "[%s][%s] ######## succeed ########");
    else
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] ######## failed ########");
    moduleReported(kModuleWhiteboard, error_code == 0);
}

void KivoRoomControllerManager::onVideoSharingModuleInitFinished(bool succeed)
{
    if (succeed)
        KIVO_LOG(kModule, "[%s][%s] ######## succeed ########");
    else
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] ######## failed ########");
    moduleReported(kModuleVideoSharing, succeed);
}

void KivoRoomControllerManager::onCoursewareInitFinished(bool succeed)
{
    if (succeed)
        KIVO_LOG(kModule, "[%s][%s] ######## succeed ########");
    else
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] ######## failed ########");
    moduleReported(kModuleCourseware, succeed);
}

// While reports are outstanding this emits the progress and returns false. Once all are in it ends
// the preparation and returns whether every module succeeded, so false alone does not mean
// failure.
bool KivoRoomControllerManager::checkIfRoomPrepared()
{
    const int started = m_prepareModules.size();
    const int reported = m_moduleReady.size();
    if (reported != started && started != 0) {
        // Divided as doubles, since integers would give 0 until the end: one report out of four
        // gives 25. The value 100 is not emitted, because the last report leads to
        // endPrepareRoom() instead.
        emit prepareProcessing(static_cast<int>(static_cast<double>(reported) / static_cast<double>(started) * 100.0));
        KIVO_LOG(kModule, "[%s][%s] prepare process: %d/%d", reported, started);
        return false;
    }
    bool ok = true;
    for (auto it = m_moduleReady.cbegin(); it != m_moduleReady.cend(); ++it) {
        if (!it.value()) {
            ok = false;
            break;
        }
    }
    if (ok) {
        KIVO_LOG(kModule, "[%s][%s] prepare succeed, then try play self stream");
        // The own stream and the media player start just after a full success, and before the
        // controllers hear of the end.
        tryPlaySelfStream();
        KivoRoomEngine *engine = engineOf(roomService());
        if (engine && engine->mediaPlayer())
            engine->mediaPlayer()->initialize();
    } else {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] prepare failed !!! load for this");
    }
    // Cleared before the signal and the load, so a listener may start a new preparation and a late
    // report is dropped.
    m_preparing = false;
    emit endPrepareRoom(ok);
    // A failed preparation is still loaded, with error code -1, so controllers waiting for reason
    // 3 are not left without an answer.
    loadPhases(kReasonPrepared, ok ? 0 : -1);
    return ok;
}

// Ends a running preparation at once by marking every module as failed, those that had succeeded
// included. The counts then match, so checkIfRoomPrepared() takes its final path with a failure.
// Without a preparation it does nothing.
void KivoRoomControllerManager::failPreparation()
{
    if (!m_preparing)
        return;
    KIVO_LOG(kModule, "[%s][%s] when preparing...");
    for (int module : qAsConst(m_prepareModules))
        m_moduleReady.insert(module, false);
    checkIfRoomPrepared();
}

// Returns true for muted. The checks run from the strongest rule to the weakest and the first
// match decides: the room's ban for members who are neither host nor assistant, the room's mute of
// everyone, the user's setting, then the launch attend type.
bool KivoRoomControllerManager::getMuteState()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    KivoRoomService *room = roomService();
    const QSharedPointer<KivoUserModelQt> self = selfOf(room);
    const QSharedPointer<KivoRoomModelQt> current = currentRoomOf(room);
    if (self && current && !isManagerRole(self->role())
        && !roomConfig(current, QStringLiteral("allow_use_mic"), 1).toBool()) {
        KIVO_LOG(kModule, "[%s][%s] not allow attendee and admin use mic...");
        return true;
    }
    if (current && current->isCloseAllMicrphone())
        return true;
    if (KivoSettingsModel *settings = kivoSettingsModel(); settings && settings->isMicrophoneAutoMutedEnterRoom())
        return true;
    const int attendType = launchAttendType();
    // Types 1 and 4 start muted. Together with getVideoEnableState(), when no earlier rule
    // applies, type 1 gives muted without camera, 4 muted with camera, 8 unmuted with camera, and
    // other values unmuted without camera.
    return attendType == 1 || attendType == 4;
}

// Returns true for camera on, the opposite sense of getMuteState(). Each ban or setting can just
// switch it off; the attend type decides when none applies, and the default type 4 turns the
// camera on.
bool KivoRoomControllerManager::getVideoEnableState()
{
    KivoRoomService *room = roomService();
    const QSharedPointer<KivoUserModelQt> self = selfOf(room);
    const QSharedPointer<KivoRoomModelQt> current = currentRoomOf(room);
    const bool closeAll = current && current->isCloseAllCamera();
    KivoSettingsModel *settings = kivoSettingsModel();
    const bool settingsOff = settings && settings->isDisableCameraEnterRoom();
    const int attendType = launchAttendType();
    KIVO_LOG(kModule,
             "[%s][%s] is room close all camera:%s, action:%d, settings is disable camera enter room:%s",
             flagText(closeAll), attendType, flagText(settingsOff));
    if (self && current && !isManagerRole(self->role())
        && !roomConfig(current, QStringLiteral("allow_use_camera"), 1).toBool()) {
        KIVO_LOG(kModule, "[%s][%s] not allow attendee and admin use camera...");
        return false;
    }
    if (closeAll || settingsOff)
        return false;
    return attendType == 4 || attendType == 8;
}

void KivoRoomControllerManager::applyOwnChoice()
{
    bool mute = m_savedMute;
    bool video = m_savedVideo;
    // The room's rules, the settings and the launch type count at the first entry alone. Later
    // entries take the state saved when the network broke, the room was disconnected or the member
    // was removed, so a member who had unmuted comes back unmuted.
    if (m_firstEntry) {
        mute = getMuteState();
        video = getVideoEnableState();
        m_firstEntry = false;
        KIVO_LOG(kModule, "[%s][%s] mute=%d, video=%d", mute ? 1 : 0, video ? 1 : 0);
    }
    forceSetSelfState(mute, video, m_savedPermissions);
}

void KivoRoomControllerManager::tryPlaySelfStream()
{
    // The own state was decided at the entry; what the member switched since stays.
    if (QSharedPointer<KivoUserModelQt> self = selfOf(roomService()))
        self->beginPlayStream(true);
}

void KivoRoomControllerManager::forceSetSelfState(bool mute, bool video, unsigned int permissions)
{
    KivoRoomService *room = roomService();
    const QSharedPointer<KivoUserModelQt> self = selfOf(room);
    if (!self) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] self model is NULL");
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] final state: mute=%d, video=%d, premissions: %u", mute ? 1 : 0, video ? 1 : 0,
             permissions);
    KivoRoomEngine *engine = engineOf(room);
    KivoUserInterface *users = engine ? engine->userInterface() : nullptr;
    // While the own user's wait state is not 0, the changes stay in the local model and no member
    // request is sent for microphone or camera.
    const bool waiting = self->waitState() != 0;
    // The request goes out when setMute() returns false; its answer is ignored by the empty
    // callback. The camera below follows the same pattern.
    if (!self->setMute(mute) && !waiting && users)
        users->setMemberMute(self->id(), mute, [](int, QString, QVariant) {});
    if (!self->enableVideo(video) && !waiting && users)
        users->enableMemberVideo(self->id(), video, [](int, QString, QVariant) {});
    // Here the request follows a setPermissions() that returned true. Zero means nothing to
    // restore, and roles other than attendee keep what they have.
    if (permissions != 0 && self->role() == KivoUserRoleAttendee && self->setPermissions(permissions) && users)
        users->setMemberPermissions(self->id(), permissions);
    if (KivoSettingsModel *settings = kivoSettingsModel(); settings && settings->isSpeakerEnabled())
        settings->enableSpeaker(true);
}
