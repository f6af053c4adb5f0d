/*
 * Creates, connects and releases the parts a room service needs for a meeting, and registers
 * itself as their provider. Engine results enter the login handler through connectLoginHandler;
 * from there they fan out to the controller manager, whose load and unload signals drive the
 * window manager. Release happens in two steps, first the windows with the login handler and
 * controllers, then the factories, and released pointers are set to null so that createRoomParts
 * can build the parts again. Registration happens while the library loads and may be repeated
 * through kivoMeetingLayerRegister.
 */
#include "room/kivomeetingcreators.h"

#include "courseware/kivocoursewarefactory.h"
#include "courseware/kivocoursewaremodel.h"
#include "courseware/kivodocumentservice.h"
#include "platform/kivodocs/kivodocs.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivouserinterface.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivowhiteboard/kivowhiteboardmanager.h"
#include "room/kivomeetingsettingshooks.h"
#include "room/kivoroomcontrollermanager.h"
#include "services/roomlogin/kivoroomloginhandler.h"
#include "room/kivoroomwindowmanager.h"
#include "services/kivoaccountservice.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoplatformseam.h"
#include "services/kivopreference.h"
#include "services/kivoroomservice.h"
#include "settings/ikivosettingsmeetinghooks.h"
#include "video/kivovideosourcefactory.h"

// Fills only the slots that are still null, so a call after releaseRoomWindows rebuilds the login
// handler and both managers and keeps the factories. The order matters: the controller manager is
// connected to the login handler and the video source factory, and the window manager to the login
// handler and the controllers, so those must exist first.
void KivoMeetingCreators::createRoomParts(KivoRoomService *owner, KivoRoomParts *parts)
{
    if (!parts->whiteboardManager) {
        parts->whiteboardManager = KivoWhiteboardManager::instance();
        // The meeting's room keeps the whiteboard drawings.
        parts->whiteboardManager->attachRoom(owner->roomEngine()->canvasItemManager());
    }

    if (!parts->loginHandler) {
        parts->loginHandler = new KivoRoomLoginHandler(owner);
        // Connected only when the handler is new. Doing it again for the same handler would
        // deliver each engine result twice.
        KivoMeetingCreators::connectLoginHandler(owner->roomEngine()->roomManager(), parts->loginHandler);
    }

    if (!parts->coursewareFactory)
        parts->coursewareFactory = new KivoCoursewareFactory(owner);

    if (!parts->videoSourceFactory)
        parts->videoSourceFactory = new KivoVideoSourceFactory(owner);

    KivoRoomLoginHandler *login = parts->loginHandler;
    if (!parts->roomControllerManager) {
        parts->roomControllerManager = new KivoRoomControllerManager(owner);
        KivoRoomControllerManager *manager = parts->roomControllerManager;
        QObject::connect(login, &KivoRoomLoginHandler::loginSucceed, manager,
                         &KivoRoomControllerManager::onRoomLoginSucceed);
        QObject::connect(login, &KivoRoomLoginHandler::loginFailed, manager, &KivoRoomControllerManager::onRoomLoginFailed);
        QObject::connect(login, &KivoRoomLoginHandler::willLogout, manager, &KivoRoomControllerManager::onRoomWillLogout);
        QObject::connect(login, &KivoRoomLoginHandler::networkBroken, manager,
                         &KivoRoomControllerManager::onRoomNetworkBroken);
        QObject::connect(login, &KivoRoomLoginHandler::reconnect, manager, &KivoRoomControllerManager::onRoomReconnect);
        // The disconnect named here is the handler's own signal, which hides QObject::disconnect
        // inside that class.
        QObject::connect(login, &KivoRoomLoginHandler::disconnect, manager, &KivoRoomControllerManager::onRoomDisconnect);
        QObject::connect(login, &KivoRoomLoginHandler::kickout, manager, &KivoRoomControllerManager::onRoomKickout);
        QObject::connect(login, &KivoRoomLoginHandler::conferenceEndding, manager,
                         &KivoRoomControllerManager::onRoomConferenceEnd);
        QObject::connect(manager, &KivoRoomControllerManager::neededRegisterVideoParams, parts->videoSourceFactory,
                         &KivoVideoSourceFactory::onNeededRegisterSelfVideoParams);
    }

    if (!parts->roomWindowManager) {
        parts->roomWindowManager = new KivoRoomWindowManager(owner);
        // A second pointer to the same object, not a second owner. It has to be cleared together
        // with roomWindowManager.
        parts->roomWindows = parts->roomWindowManager;
        parts->roomWindowManager->initialize(true);
        KivoRoomWindowManager *windows = parts->roomWindowManager;
        KivoRoomControllerManager *controllers = parts->roomControllerManager;
        QObject::connect(controllers, &KivoRoomControllerManager::preLoad, windows, &KivoRoomWindowManager::onPreLoad);
        QObject::connect(controllers, &KivoRoomControllerManager::postLoad, windows, &KivoRoomWindowManager::onPostLoad);
        QObject::connect(controllers, &KivoRoomControllerManager::preUnload, windows,
                         &KivoRoomWindowManager::onPreUnload);
        QObject::connect(controllers, &KivoRoomControllerManager::postUnload, windows,
                         &KivoRoomWindowManager::onPostUnload);
        // The controllers were connected to these two signals earlier, and Qt calls direct
        // connections in the order they were made, so the controllers react to a network change
        // before the windows do.
        QObject::connect(login, &KivoRoomLoginHandler::networkBroken, windows,
                         &KivoRoomWindowManager::onRoomNetworkBroken);
        QObject::connect(login, &KivoRoomLoginHandler::reconnect, windows, &KivoRoomWindowManager::onRoomReconnect);
    }
}

// Logging out comes first, while both managers still exist and are connected, so a willLogout sent
// during it reaches the controllers. The windows are then uninitialized before anything is
// deleted.
void KivoMeetingCreators::releaseRoomWindows(KivoRoomParts *parts)
{
    if (parts->loginHandler)
        parts->loginHandler->logout();
    if (parts->roomWindowManager)
        parts->roomWindowManager->uninitialize();

    // The controllers go before the windows that listen to them, and the login handler goes last
    // because both managers receive its signals. Deleting each object also drops its connections.
    delete parts->roomControllerManager;
    parts->roomControllerManager = nullptr;
    delete parts->roomWindowManager;
    parts->roomWindowManager = nullptr;
    parts->roomWindows = nullptr;
    delete parts->loginHandler;
    parts->loginHandler = nullptr;
}

void KivoMeetingCreators::releaseRoomFactories(KivoRoomParts *parts)
{
    if (parts->whiteboardManager) {
        // The whiteboard manager is a shared instance obtained from instance(), so it is
        // uninitialized and let go but not deleted. The two factories below were created here and
        // are deleted.
        parts->whiteboardManager->uninitialize(false);
        parts->whiteboardManager = nullptr;
    }
    if (parts->coursewareFactory) {
        parts->coursewareFactory->uninitialize();
        delete parts->coursewareFactory;
        parts->coursewareFactory = nullptr;
    }
    if (parts->videoSourceFactory) {
        parts->videoSourceFactory->uninitialize();
        delete parts->videoSourceFactory;
        parts->videoSourceFactory = nullptr;
    }
}

bool KivoMeetingCreators::roomLoggedIn(const KivoRoomParts &parts) const
{
    // Without a login handler, before creation or after release, the answer is false.
    return parts.loginHandler && parts.loginHandler->isLoggedIn();
}

// Expects the room service to exist; a missing login handler, controller manager, document service
// or preference just skips its connection. The connections are plain ones, so a second call for
// the same objects would make the slots run twice. Connections to a released handler or manager
// vanish with it, and new ones need another call.
void KivoMeetingCreators::followRoom(KivoCoreService *core)
{
    KivoRoomService *room = core->roomService();
    KivoRoomLoginHandler *loginHandler = room->loginHandler();
    if (KivoDocumentService *documents = core->documentService()) {
        // The document service follows the own permissions in the room engine.
        if (KivoRoomEngine *engine = room->roomEngine()) {
            QObject::connect(engine->userInterface(), &KivoUserInterface::selfPermissionsChanged, documents,
                             &KivoDocumentService::onSelfPermissionsChanged);
        }
        if (loginHandler) {
            QObject::connect(loginHandler, &KivoRoomLoginHandler::willLogout, core, [core] {
                // The services are looked up when the logout happens, not captured, because either
                // may be gone by then. With core as the context object, the connection also ends
                // when core is destroyed.
                if (core->documentService() && core->accountService())
                    core->documentService()->reset();
            });
        }
    }

    KivoAppMiscService *misc = core->appMiscService();
    KivoPreference *preference = misc ? misc->preference() : nullptr;
    KivoRoomControllerManager *manager = room->roomControllerManager();
    if (preference && manager) {
        // Queued, so the controllers handle a changed preference from the event loop and not in
        // the middle of the code that changed it.
        QObject::connect(preference, &KivoPreference::updated, manager, &KivoRoomControllerManager::onPreferenceUpdated,
                         Qt::QueuedConnection);
    }
}

KivoDocumentService *KivoMeetingCreators::createDocumentService(KivoCoreService *core)
{
    Q_UNUSED(core);
    // Created without a parent, so the caller owns it and gives it back through
    // deleteDocumentService. The upload target is set before initialize().
    auto *documents = new KivoDocumentService(nullptr);
    documents->setCustomUploadTarget(KivoCoreService::documentUploadTarget());
    documents->initialize();
    return documents;
}

void KivoMeetingCreators::deleteDocumentService(KivoDocumentService *documents)
{
    // Null is accepted, since deleting a null pointer does nothing.
    delete documents;
}

void KivoMeetingCreators::connectLoginHandler(KivoRoomManager *manager, KivoRoomLoginHandler *handler)
{
    QObject::connect(manager, &KivoRoomManager::enterResult, handler, &KivoRoomLoginHandler::onLogin);
    QObject::connect(manager, &KivoRoomManager::leaveResult, handler, &KivoRoomLoginHandler::onLogout);
    // As in the login handler, this disconnect is a signal of the room manager and not
    // QObject::disconnect.
    QObject::connect(manager, &KivoRoomManager::disconnect, handler, &KivoRoomLoginHandler::onDisconnect);
    QObject::connect(manager, &KivoRoomManager::reconnect, handler, &KivoRoomLoginHandler::onReconnect);
    QObject::connect(manager, &KivoRoomManager::kickout, handler, &KivoRoomLoginHandler::onKickout);
    QObject::connect(manager, &KivoRoomManager::conferenceEnd, handler, &KivoRoomLoginHandler::onConferenceEndding);
}

void KivoMeetingCreators::install()
{
    // Never deleted: the services and the settings may reach them while they are taken down at
    // exit.
    static KivoMeetingCreators *const parts = new KivoMeetingCreators;
    // A function-local static is created once, so a repeated install() registers the same two
    // objects again instead of making new ones.
    static KivoMeetingSettingsHooks *const hooks = new KivoMeetingSettingsHooks;
    IKivoMeetingParts::setRegistered(parts);
    IKivoSettingsMeetingHooks::setRegistered(hooks);
}

// A null or empty folder leaves the document service's setting as it is; other values are read as
// UTF-8. The result tells whether meeting parts are registered afterwards.
bool kivoMeetingLayerRegister(const char *logFolder, const char *cacheFolder)
{
    KivoCoursewareModel::registerMetaType();
    // Hands the platform layer a pointer to the document library's shutdown function; it is stored
    // here, not called.
    KivoPlatformSeam::hooks().docsUninit = &kivo_docs_uninit;
    if (logFolder && *logFolder)
        KivoDocumentService::setLogFolder(QString::fromUtf8(logFolder));
    if (cacheFolder && *cacheFolder)
        KivoDocumentService::setCacheFolder(QString::fromUtf8(cacheFolder));
    KivoMeetingCreators::install();
    return IKivoMeetingParts::registered() != nullptr;
}

// The meeting layer's parts are there as soon as its library is.
namespace {
// The constructor runs during static initialization, before main() when linked in directly. What
// install() constructs must therefore not depend on globals of other source files, whose
// initialization order is not fixed.
const struct KivoMeetingCreatorsAtLoad
{
    KivoMeetingCreatorsAtLoad() { KivoMeetingCreators::install(); }
} kivoMeetingCreatorsAtLoad;
} // namespace
