/*
 * Builds up and takes down what one meeting needs, and answers whether a room feature is on.
 * initialize() reads the feature conditions, creates the engine, lets the registered meeting layer
 * fill m_parts and then listens for the end of the SDK start. uninitialize() goes the other way,
 * with the parts released before the engine they work on. The accessors hand out what m_parts and
 * m_roomEngine hold at that moment, so their results can be null outside this span.
 */
#include "services/kivoroomservice.h"

#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomask.h"
#include "services/kivoconditionevaluator.h"
#include "services/ikivomeetingparts.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"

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
    // Does nothing when uninitialize() has already run, since m_initialized is then false.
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

    // The engine must exist before the parts are made below: the meeting layer receives this
    // service and attaches the whiteboard manager to the engine's drawings.
    if (!m_roomEngine) {
        m_roomEngine = new KivoRoomEngine();
        // The given id and sign count only as a pair: with an id of 0 or a sign of, say, 31 bytes,
        // the engine is started through its overload without arguments.
        if (appId != 0 && appSign.size() == kAppSignSize)
            m_roomEngine->initialize(appId, appSign, bizType);
        else
            m_roomEngine->initialize();
    }

    if (IKivoMeetingParts *meeting = IKivoMeetingParts::registered())
        meeting->createRoomParts(this, &m_parts);

    if (KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService()) {
        // Removing the connection first keeps it single; with two of them the slot would run twice
        // for one signal.
        disconnect(misc, &KivoAppMiscService::roomSDKInitFinished, this, &KivoRoomService::onRoomSDKInitFinished);
        connect(misc, &KivoAppMiscService::roomSDKInitFinished, this, &KivoRoomService::onRoomSDKInitFinished);
    }

    // Set last, so isFeatureEnabled gives its default while the engine and the parts are still
    // being made.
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

    // Emptied before the windows go, so a feature asked for during the teardown gets its default
    // instead of a condition evaluated on a half-released room.
    m_features.clear();

    if (IKivoMeetingParts *meeting = IKivoMeetingParts::registered()) {
        // Windows go first, then the factories, and the engine last, because the parts are built
        // on it.
        meeting->releaseRoomWindows(&m_parts);
        meeting->releaseRoomFactories(&m_parts);
    }
    if (m_roomEngine) {
        m_roomEngine->uninitialize();
        delete m_roomEngine;
        // Reset so that a later initialize() creates a new engine and whiteboardManager() returns
        // null until then.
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
    // Without the resource m_features stays as it was, which is empty after construction or
    // uninitialize(), so each feature answers with its default.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QJsonParseError error;
    const QJsonDocument document = KivoJsonReader::read(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] fail to load features config");
        return;
    }
    // JSON whose top level is not an object gives an empty map here, without an error.
    m_features = document.object().toVariantMap();
}

bool KivoRoomService::isFeatureEnabled(const QString &feature, bool defaultValue) const
{
    IKivoMeetingParts *meeting = IKivoMeetingParts::registered();
    // Conditions depend on the room and the user, so they are evaluated only after the login. The
    // order matters too: roomLoggedIn is asked about m_parts only once initialize() has completed.
    if (!m_initialized || !m_features.contains(feature) || !meeting || !meeting->roomLoggedIn(m_parts))
        return defaultValue;
    // The condition is handled as text, so a JSON true would reach the evaluator as "true". Any
    // result other than 0 switches the feature on.
    const QByteArray condition = m_features.value(feature).toString().toUtf8();
    const KivoConditionContext context = buildConditionContext(QString(), false);
    return evaluateCondition(condition.constData(), context) != 0;
}

void KivoRoomService::onRoomSDKInitFinished(int error_code)
{
    KIVO_LOG(kModule, "[%s][%s] error code: %d", error_code);
    // The signal comes from a longer-lived service, so engine and stream manager are checked when
    // it arrives.
    if (m_roomEngine && m_roomEngine->streamManager())
        m_roomEngine->streamManager()->enableLowLatency(true);
}

KivoRoomEngine *KivoRoomService::roomEngine() const
{
    return m_roomEngine;
}

KivoRoomLoginHandler *KivoRoomService::loginHandler() const
{
    return m_parts.loginHandler;
}

KivoCoursewareFactory *KivoRoomService::coursewareFactory() const
{
    return m_parts.coursewareFactory;
}

KivoVideoSourceFactory *KivoRoomService::videoSourceFactory() const
{
    return m_parts.videoSourceFactory;
}

KivoRoomWindowManager *KivoRoomService::roomWindowManager() const
{
    return m_parts.roomWindowManager;
}

KivoRoomWindows *KivoRoomService::roomWindows() const
{
    return m_parts.roomWindows;
}

KivoRoomControllerManager *KivoRoomService::roomControllerManager() const
{
    return m_parts.roomControllerManager;
}

KivoRoomControllerManager *KivoRoomService::controllerManager() const
{
    return m_parts.roomControllerManager;
}

KivoWhiteboardManager *KivoRoomService::whiteboardManager() const
{
    // The manager works on the engine's drawings, so without an engine it is withheld, whatever
    // m_parts still holds.
    return m_roomEngine ? m_parts.whiteboardManager : nullptr;
}

QWidget *KivoRoomService::screenshotView() const
{
    return m_screenshotView;
}

void KivoRoomService::setScreenshotView(QWidget *view)
{
    // Only the pointer is kept: the service does not delete the view, and uninitialize() leaves it
    // set.
    m_screenshotView = view;
}
