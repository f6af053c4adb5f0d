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
#include "room/kivorenderhelper.h"
#include "room/kivoroomcontrollermanager.h"
#include "room/kivoroomloginhandler.h"
#include "room/kivoroomwindowmanager.h"
#include "services/kivoaccountservice.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoplatformseam.h"
#include "services/kivopreference.h"
#include "services/kivoroomservice.h"
#include "services/kivoservicecreators.h"
#include "settings/kivosettingsmeetinghooks.h"
#include "sharing/kivosharingmodulewindowfactory.h"
#include "video/kivovideosourcefactory.h"
#include "video/kivovideosourceplayer.h"

namespace {

void createRoomParts(KivoRoomService *owner, KivoRoomParts *parts)
{
    if (!parts->whiteboardManager) {
        parts->whiteboardManager = KivoWhiteboardManager::instance();
        // The meeting's room keeps the whiteboard drawings.
        parts->whiteboardManager->attachRoom(owner->roomEngine()->canvasItemManager());
    }

    if (!parts->loginHandler) {
        parts->loginHandler = new KivoRoomLoginHandler(owner);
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
        QObject::connect(login, &KivoRoomLoginHandler::disconnect, manager, &KivoRoomControllerManager::onRoomDisconnect);
        QObject::connect(login, &KivoRoomLoginHandler::kickout, manager, &KivoRoomControllerManager::onRoomKickout);
        QObject::connect(login, &KivoRoomLoginHandler::conferenceEndding, manager,
                         &KivoRoomControllerManager::onRoomConferenceEnd);
        QObject::connect(manager, &KivoRoomControllerManager::neededRegisterVideoParams, parts->videoSourceFactory,
                         &KivoVideoSourceFactory::onNeededRegisterSelfVideoParams);
    }

    if (!parts->roomWindowManager) {
        parts->roomWindowManager = new KivoRoomWindowManager(owner);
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
        QObject::connect(login, &KivoRoomLoginHandler::networkBroken, windows,
                         &KivoRoomWindowManager::onRoomNetworkBroken);
        QObject::connect(login, &KivoRoomLoginHandler::reconnect, windows, &KivoRoomWindowManager::onRoomReconnect);
    }
}

void releaseRoomWindows(KivoRoomParts *parts)
{
    if (parts->loginHandler)
        parts->loginHandler->logout();
    if (parts->roomWindowManager)
        parts->roomWindowManager->uninitialize();

    delete parts->roomControllerManager;
    parts->roomControllerManager = nullptr;
    delete parts->roomWindowManager;
    parts->roomWindowManager = nullptr;
    parts->roomWindows = nullptr;
    delete parts->loginHandler;
    parts->loginHandler = nullptr;
}

void releaseRoomFactories(KivoRoomParts *parts)
{
    if (parts->whiteboardManager) {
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

void followRoom(KivoCoreService *core)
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
                if (core->documentService() && core->accountService())
                    core->documentService()->reset();
            });
        }
    }

    KivoAppMiscService *misc = core->appMiscService();
    KivoPreference *preference = misc ? misc->preference() : nullptr;
    KivoRoomControllerManager *manager = room->roomControllerManager();
    if (preference && manager) {
        QObject::connect(preference, &KivoPreference::updated, manager, &KivoRoomControllerManager::onPreferenceUpdated,
                         Qt::QueuedConnection);
    }
}

KivoVideoSourceFactory *videoSourceFactory()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    return room ? room->videoSourceFactory() : nullptr;
}

// What the settings reach of the meeting: the camera preview's player, the own video, the
// sharing kind of a stream, tips on the meeting windows.
void installSettingsHooks()
{
    KivoSettingsMeetingHooks hooks;
    hooks.previewPlayer = [](QWidget *parent) -> QWidget * {
        auto *player = new KivoVideoSourcePlayer(parent);
        player->setAdditiveComposition(true);
        return player;
    };
    hooks.attachPreview = [](QWidget *player, QSharedPointer<KivoVideoSourceModel> source) {
        if (auto *videoPlayer = qobject_cast<KivoVideoSourcePlayer *>(player))
            videoPlayer->attach(source);
    };
    hooks.setPreviewDisplayMode = [](QWidget *player, int mode) {
        if (auto *videoPlayer = qobject_cast<KivoVideoSourcePlayer *>(player))
            videoPlayer->setDisplayMode(mode);
    };
    hooks.stopUserVideo = [](const QString &userId) {
        KivoVideoSourceFactory *factory = videoSourceFactory();
        bool onStage = false;
        if (VideoSourceModel source = factory ? factory->queryVideoSourceOfUser(userId, onStage) : nullptr)
            source->stopPresent();
    };
    hooks.sharingKindOfUser = [](const QString &userId) {
        KivoVideoSourceFactory *factory = videoSourceFactory();
        KivoSharingModuleWindowFactory *sharing = factory ? factory->sharingModuleWindowFactory() : nullptr;
        if (!sharing)
            return 0;
        if (sharing->querySharingModuleOfUser(userId, 1))
            return 1;
        if (sharing->querySharingModuleOfUser(userId, 2))
            return 2;
        return 0;
    };
    hooks.showTipOnMeetingWindows = [](const QString &text) {
        KivoRoomService *room = KivoCoreService::instance()->roomService();
        KivoRoomWindowManager *windows = room ? room->roomWindowManager() : nullptr;
        if (!windows)
            return false;
        windows->showTipAllWindow(text);
        return true;
    };
    kivoSettingsMeetingHooks() = hooks;

    KivoRenderHelper::setPlayerTick([](QWidget *widget) {
        auto *player = qobject_cast<KivoVideoSourcePlayer *>(widget);
        if (player)
            player->renderTick();
        return player != nullptr;
    });
}

} // namespace

void KivoMeetingCreators::connectLoginHandler(KivoRoomManager *manager, KivoRoomLoginHandler *handler)
{
    QObject::connect(manager, &KivoRoomManager::enterResult, handler, &KivoRoomLoginHandler::onLogin);
    QObject::connect(manager, &KivoRoomManager::leaveResult, handler, &KivoRoomLoginHandler::onLogout);
    QObject::connect(manager, &KivoRoomManager::disconnect, handler, &KivoRoomLoginHandler::onDisconnect);
    QObject::connect(manager, &KivoRoomManager::reconnect, handler, &KivoRoomLoginHandler::onReconnect);
    QObject::connect(manager, &KivoRoomManager::kickout, handler, &KivoRoomLoginHandler::onKickout);
    QObject::connect(manager, &KivoRoomManager::conferenceEnd, handler, &KivoRoomLoginHandler::onConferenceEndding);
}

void KivoMeetingCreators::install()
{
    // Filled on a copy and put in place in one piece: the services never see some entries only.
    if (kivoServiceCreators().hasMeetingEntries())
        return;
    KivoServiceCreators creators = kivoServiceCreators();

    creators.createRoomParts = createRoomParts;
    creators.releaseRoomWindows = releaseRoomWindows;
    creators.releaseRoomFactories = releaseRoomFactories;
    creators.roomLoggedIn = [](const KivoRoomParts &parts) {
        return parts.loginHandler && parts.loginHandler->isLoggedIn();
    };
    creators.followRoom = followRoom;

    creators.documentService = [](KivoCoreService *) {
        auto *documents = new KivoDocumentService(nullptr);
        documents->setCustomUploadTarget(KivoCoreService::documentUploadTarget());
        documents->initialize();
        return documents;
    };
    creators.deleteDocumentService = [](KivoDocumentService *documents) { delete documents; };
    kivoServiceCreators() = creators;
    installSettingsHooks();
}

bool kivoMeetingLayerRegister(const char *logFolder, const char *cacheFolder)
{
    KivoCoursewareModel::registerMetaType();
    KivoPlatformSeam::hooks().docsUninit = &kivo_docs_uninit;
    if (logFolder && *logFolder)
        KivoDocumentService::setLogFolder(QString::fromUtf8(logFolder));
    if (cacheFolder && *cacheFolder)
        KivoDocumentService::setCacheFolder(QString::fromUtf8(cacheFolder));
    KivoMeetingCreators::install();
    return kivoServiceCreators().hasMeetingEntries();
}

// The meeting layer's parts are there as soon as its library is.
namespace {
const struct KivoMeetingCreatorsAtLoad
{
    KivoMeetingCreatorsAtLoad() { KivoMeetingCreators::install(); }
} kivoMeetingCreatorsAtLoad;
} // namespace
