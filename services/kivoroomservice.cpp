#include "services/kivoroomservice.h"

#include "courseware/kivocoursewarefactory.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivowhiteboard/kivowhiteboardmanager.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomask.h"
#include "room/kivoconditionevaluator.h"
#include "room/kivoroomcontrollermanager.h"
#include "room/kivoroomloginhandler.h"
#include "room/kivoroomwindowmanager.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "video/kivovideosourcefactory.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {
const char *const kModule = "RoomService";
const char *const kFeaturesResource = ":/config/features";
const int kAppSignSize = 32;
}

KivoRoomService::KivoRoomService(QObject *parent)
    : QObject(parent)
{
    KIVO_LOG(kModule, "[%s][%s] construct room service");
}

KivoRoomService::~KivoRoomService()
{
    KIVO_LOG(kModule, "[%s][%s] ~destruct room service");
    uninitialize();
    m_features.clear();
}

void KivoRoomService::initialize(uint appId, const QByteArray &appSign, int bizType)
{
    if (m_initialized) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] already init, no necessary for init");
        return;
    }
    const QString uploadTarget = KivoCoreService::documentUploadTarget();
    KIVO_LOG(kModule, "[%s][%s] appid: %u, app sign size: %u, biz type: %d, document upload target: %s", appId,
             static_cast<uint>(appSign.size()), bizType, kivoMaskUrl(uploadTarget).toUtf8().constData());

    loadFeaturesConfig();

    if (!m_roomEngine) {
        m_roomEngine = new KivoRoomEngine();
        if (appId != 0 && appSign.size() == kAppSignSize)
            m_roomEngine->initialize(appId, appSign, bizType);
        else
            m_roomEngine->initialize();
        // The meeting's room keeps the whiteboard drawings.
        KivoWhiteboardManager::instance()->attachRoom(m_roomEngine->canvasItemManager());
    }

    if (!m_loginHandler) {
        m_loginHandler = new KivoRoomLoginHandler(this);
        KivoRoomManager *manager = m_roomEngine->roomManager();
        connect(manager, &KivoRoomManager::enterResult, m_loginHandler, &KivoRoomLoginHandler::onLogin);
        connect(manager, &KivoRoomManager::leaveResult, m_loginHandler, &KivoRoomLoginHandler::onLogout);
        connect(manager, &KivoRoomManager::disconnect, m_loginHandler, &KivoRoomLoginHandler::onDisconnect);
        connect(manager, &KivoRoomManager::reconnect, m_loginHandler, &KivoRoomLoginHandler::onReconnect);
        connect(manager, &KivoRoomManager::kickout, m_loginHandler, &KivoRoomLoginHandler::onKickout);
        connect(manager, &KivoRoomManager::conferenceEnd, m_loginHandler, &KivoRoomLoginHandler::onConferenceEndding);
    }

    if (!m_coursewareFactory)
        m_coursewareFactory = new KivoCoursewareFactory(this);

    if (!m_videoSourceFactory)
        m_videoSourceFactory = new KivoVideoSourceFactory(this);

    if (!m_roomControllerManager) {
        m_roomControllerManager = new KivoRoomControllerManager(this);
        KivoRoomControllerManager *manager = m_roomControllerManager;
        connect(m_loginHandler, &KivoRoomLoginHandler::loginSucceed, manager,
                &KivoRoomControllerManager::onRoomLoginSucceed);
        connect(m_loginHandler, &KivoRoomLoginHandler::loginFailed, manager,
                &KivoRoomControllerManager::onRoomLoginFailed);
        connect(m_loginHandler, &KivoRoomLoginHandler::willLogout, manager,
                &KivoRoomControllerManager::onRoomWillLogout);
        connect(m_loginHandler, &KivoRoomLoginHandler::networkBroken, manager,
                &KivoRoomControllerManager::onRoomNetworkBroken);
        connect(m_loginHandler, &KivoRoomLoginHandler::reconnect, manager, &KivoRoomControllerManager::onRoomReconnect);
        connect(m_loginHandler, &KivoRoomLoginHandler::disconnect, manager,
                &KivoRoomControllerManager::onRoomDisconnect);
        connect(m_loginHandler, &KivoRoomLoginHandler::kickout, manager, &KivoRoomControllerManager::onRoomKickout);
        connect(m_loginHandler, &KivoRoomLoginHandler::conferenceEndding, manager,
                &KivoRoomControllerManager::onRoomConferenceEnd);
        connect(manager, &KivoRoomControllerManager::neededRegisterVideoParams, m_videoSourceFactory,
                &KivoVideoSourceFactory::onNeededRegisterSelfVideoParams);
    }

    if (!m_roomWindowManager) {
        m_roomWindowManager = new KivoRoomWindowManager(this);
        m_roomWindowManager->initialize(true);
        KivoRoomWindowManager *windows = m_roomWindowManager;
        connect(m_roomControllerManager, &KivoRoomControllerManager::preLoad, windows, &KivoRoomWindowManager::onPreLoad);
        connect(m_roomControllerManager, &KivoRoomControllerManager::postLoad, windows,
                &KivoRoomWindowManager::onPostLoad);
        connect(m_roomControllerManager, &KivoRoomControllerManager::preUnload, windows,
                &KivoRoomWindowManager::onPreUnload);
        connect(m_roomControllerManager, &KivoRoomControllerManager::postUnload, windows,
                &KivoRoomWindowManager::onPostUnload);
        connect(m_loginHandler, &KivoRoomLoginHandler::networkBroken, windows,
                &KivoRoomWindowManager::onRoomNetworkBroken);
        connect(m_loginHandler, &KivoRoomLoginHandler::reconnect, windows, &KivoRoomWindowManager::onRoomReconnect);
    }

    if (KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService()) {
        disconnect(misc, &KivoAppMiscService::roomSDKInitFinished, this, &KivoRoomService::onRoomSDKInitFinished);
        connect(misc, &KivoAppMiscService::roomSDKInitFinished, this, &KivoRoomService::onRoomSDKInitFinished);
    }

    m_initialized = true;
    KIVO_LOG(kModule, "[%s][%s] init function finish");
}

void KivoRoomService::uninitialize()
{
    if (!m_initialized) {
        KIVO_LOG(kModule, "[%s][%s] already uninit, no necessary for uninit");
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] entry");

    if (KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService())
        disconnect(misc, &KivoAppMiscService::roomSDKInitFinished, this, &KivoRoomService::onRoomSDKInitFinished);

    m_features.clear();

    if (m_loginHandler)
        m_loginHandler->logout();
    if (m_roomWindowManager)
        m_roomWindowManager->uninitialize();

    delete m_roomControllerManager;
    m_roomControllerManager = nullptr;
    delete m_roomWindowManager;
    m_roomWindowManager = nullptr;
    delete m_loginHandler;
    m_loginHandler = nullptr;

    KivoWhiteboardManager::instance()->uninitialize(false);

    if (m_coursewareFactory) {
        m_coursewareFactory->uninitialize();
        delete m_coursewareFactory;
        m_coursewareFactory = nullptr;
    }
    if (m_videoSourceFactory) {
        m_videoSourceFactory->uninitialize();
        delete m_videoSourceFactory;
        m_videoSourceFactory = nullptr;
    }
    if (m_roomEngine) {
        m_roomEngine->uninitialize();
        delete m_roomEngine;
        m_roomEngine = nullptr;
    }

    // The meeting is over: its share link must not be offered for the next one.
    if (KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService(); misc && misc->preference())
        misc->preference()->clearRoomShareLink();

    m_initialized = false;
    KIVO_LOG(kModule, "[%s][%s] uninit function finish");
}

void KivoRoomService::loadFeaturesConfig()
{
    QFile file(QString::fromLatin1(kFeaturesResource));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] fail to load features config");
        return;
    }
    m_features = document.object().toVariantMap();
}

bool KivoRoomService::isFeatureEnabled(const QString &feature, bool defaultValue) const
{
    if (!m_initialized || !m_features.contains(feature) || !m_loginHandler || !m_loginHandler->isLoggedIn())
        return defaultValue;
    const QByteArray condition = m_features.value(feature).toString().toUtf8();
    const KivoConditionContext context = buildConditionContext(QString(), false);
    return evaluateCondition(condition.constData(), context) != 0;
}

void KivoRoomService::onRoomSDKInitFinished(int error_code)
{
    KIVO_LOG(kModule, "[%s][%s] error code: %d", error_code);
    if (m_roomEngine && m_roomEngine->streamManager())
        m_roomEngine->streamManager()->enableLowLatency(true);
}

KivoRoomEngine *KivoRoomService::roomEngine() const
{
    return m_roomEngine;
}

KivoRoomLoginHandler *KivoRoomService::loginHandler() const
{
    return m_loginHandler;
}

KivoCoursewareFactory *KivoRoomService::coursewareFactory() const
{
    return m_coursewareFactory;
}

KivoVideoSourceFactory *KivoRoomService::videoSourceFactory() const
{
    return m_videoSourceFactory;
}

KivoRoomWindowManager *KivoRoomService::roomWindowManager() const
{
    return m_roomWindowManager;
}

KivoRoomControllerManager *KivoRoomService::roomControllerManager() const
{
    return m_roomControllerManager;
}

KivoRoomControllerManager *KivoRoomService::controllerManager() const
{
    return m_roomControllerManager;
}

KivoWhiteboardManager *KivoRoomService::whiteboardManager() const
{
    return m_roomEngine ? KivoWhiteboardManager::instance() : nullptr;
}

QWidget *KivoRoomService::screenshotView() const
{
    return m_screenshotView;
}

void KivoRoomService::setScreenshotView(QWidget *view)
{
    m_screenshotView = view;
}
