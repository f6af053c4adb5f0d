/*
 * Builds the managers of a room engine, ties them together and owns them until the engine goes.
 * The constructor makes the managers first and then hands them to each other, so that room events
 * end in one shared applier and member changes in the room manager drive the streams. Callers
 * reach the managers through the plain accessors, while initializing, uninitializing, suspending
 * and resuming are also recorded through KivoEngineCalls. Suspending reaches the stream manager
 * only through a signal. The log folder stands apart: it belongs to the process and not to an
 * engine.
 */
#include "platform/kivoroomengine/kivoroomengine.h"

#include "platform/kivomeetingroom/kivomeetingroombase.h"
#include "platform/kivoroomengine/kivocanvasitemmanager.h"
#include "platform/kivoroomengine/kivocustomcommandinterface.h"
#include "platform/kivoroomengine/kivodevicemanager.h"
#include "platform/kivoroomengine/kivoenginecalls.h"
#include "platform/kivoroomengine/kivolocalroom.h"
#include "platform/kivoroomengine/kivomediaplayer.h"
#include "platform/kivoroomengine/kivomessageinterface.h"
#include "platform/kivoroomengine/kivoremoteroom.h"
#include "platform/kivoroomengine/kivoroomengineinterceptor.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroomevents.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivouserinterface.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/oscompat/kivolog.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPointer>

namespace {

// Guards g_logFolder, which all threads and engines of the process share; hold it for reads as
// well as writes.
QMutex g_logFolderMutex;
QString g_logFolder;

} // namespace

KivoRoomEngine::KivoRoomEngine()
    : QObject(nullptr)
{
    // Made first because the interfaces and managers below are given this pointer as soon as they
    // exist.
    m_roomManager = new KivoRoomManager(this);
    m_userInterface = new KivoUserInterface(this);
    m_messageInterface = new KivoMessageInterface(this);
    m_customCommandInterface = new KivoCustomCommandInterface(this);
    m_sharingModuleManager = new KivoSharingModuleManager(this);
    m_userInterface->setRoomManager(m_roomManager);
    m_messageInterface->setRoomManager(m_roomManager);
    m_customCommandInterface->setRoomManager(m_roomManager);
    m_sharingModuleManager->setRoomManager(m_roomManager);
    m_canvasItemManager = new KivoCanvasItemManager(this);
    m_canvasItemManager->setRoomManager(m_roomManager);
    m_canvasItemManager->setSharingModuleManager(m_sharingModuleManager);
    // The room manager and these two refer to each other, so the links are set afterwards; neither
    // side could get the other ready-made in its constructor.
    m_roomManager->setUserInterface(m_userInterface);
    m_roomManager->setSharingModuleManager(m_sharingModuleManager);
    // Takes the pointers by value, so all five must exist by now. No parent is passed here; the
    // destructor deletes it explicitly.
    m_roomEvents = new KivoRoomEvents({m_roomManager, m_messageInterface, m_customCommandInterface, m_sharingModuleManager,
                                       m_canvasItemManager});
    // The lambdas copy this raw pointer and do not follow m_roomEvents later, so the object must
    // outlive both managers that hold them.
    const KivoRoomEvents *events = m_roomEvents;
    m_sharingModuleManager->setEventApplier([events](const QJsonObject &event) { events->apply(event); });
    m_roomManager->setEventApplier([events](const QList<QJsonObject> &list) { events->apply(list); });
    m_streamManager = new KivoStreamManager(this);
    wireStreams();
    m_deviceManager = new KivoDeviceManager(this);
    // A microphone that is not there cannot be opened: the unmute is refused as "no device".
    m_roomManager->setMicrophoneCheck([this]() {
        // Reads the member at call time: once the destructor has cleared it, the check passes
        // instead of reaching a deleted manager. An empty microphone list is what refuses.
        if (!m_deviceManager || !m_deviceManager->microphoneList().isEmpty())
            return true;
        m_deviceManager->reportDeviceError(QStringLiteral("microphone"), -6);
        return false;
    });
    m_mediaPlayer = new KivoMediaPlayer(this);
    // A shared media file's frames go out on the own sharing stream.
    m_mediaPlayer->setStreamManager(m_streamManager);
    m_localRoom = new KivoLocalRoom(this);
    // Where the client uses a server, the room is the server's.
    if (KivoRemoteRoom::serverInUse())
        m_remoteRoom = new KivoRemoteRoom(this);
    // Comes after all the making and wiring, so the interceptor receives an engine whose managers
    // can already be used.
    KivoRoomEngineInterceptor::current()->engineCreated(this);
    KIVO_LOG("RoomEngine", "[%s][%s] entry");
}

KivoRoomEngine::~KivoRoomEngine()
{
    KIVO_LOG("RoomEngine", "[%s][%s] entry");
    // The reverse order of the making: what goes first may still use what comes after it.
    delete m_remoteRoom;
    m_remoteRoom = nullptr;
    delete m_localRoom;
    m_localRoom = nullptr;
    delete m_mediaPlayer;
    m_mediaPlayer = nullptr;
    delete m_deviceManager;
    m_deviceManager = nullptr;
    // The room manager outlives this one and still holds the stream resolver, which from here on
    // answers with an empty StreamModel.
    delete m_streamManager;
    m_streamManager = nullptr;
    delete m_canvasItemManager;
    m_canvasItemManager = nullptr;
    delete m_sharingModuleManager;
    m_sharingModuleManager = nullptr;
    delete m_customCommandInterface;
    m_customCommandInterface = nullptr;
    delete m_messageInterface;
    m_messageInterface = nullptr;
    delete m_userInterface;
    m_userInterface = nullptr;
    delete m_roomManager;
    m_roomManager = nullptr;
    // The one departure from the reverse order: it was made before the stream manager but goes
    // last, because the appliers held by the sharing module manager and the room manager point to
    // it.
    delete m_roomEvents;
    m_roomEvents = nullptr;
}

// Needs both the room manager and the stream manager. The connections below use the stream manager
// as sender or context, so Qt drops them when it is destroyed; the resolver is a plain function
// without that link and needs its own guard.
void KivoRoomEngine::wireStreams()
{
    KivoStreamManager *streams = m_streamManager;
    QPointer<KivoStreamManager> guard(streams);
    m_roomManager->setStreamResolver([guard](const QString &userId, bool main) {
        return guard ? guard->queryUserStream(userId, main) : StreamModel();
    });
    connect(streams, &KivoStreamManager::streamAttachToUser, m_roomManager, &KivoRoomManager::streamAttachToUser);
    // The own stream exists while in a room; members bring their camera streams along.
    connect(m_roomManager, &KivoRoomManager::currentRoomChanged, streams,
            [streams](const QSharedPointer<KivoRoomModelQt> &room) {
                // A null room means the room was left; a room without an own member is treated
                // alike, since the lines below read the own id and name.
                if (!room || !room->self()) {
                    streams->detachAllStreams();
                    return;
                }
                streams->setLocalUser(room->self()->id(), room->self()->name());
                streams->attachUserStream(room->self()->id(), room->self()->name(), true);
            });
    connect(m_roomManager, &KivoRoomManager::memberOnline, streams,
            [streams](const QString &, const QString &id, const QString &name, int) {
                // The last argument depends on the id alone, and case counts: "sim-3" gives true,
                // "17" and "Sim-3" give false.
                streams->attachUserStream(id, name, true, id.startsWith(QLatin1String("sim-")));
            });
    connect(m_roomManager, &KivoRoomManager::memberOffline, streams,
            [streams](const QString &, const QString &id, const QString &, int) { streams->detachUserStreams(id); });
    connect(this, &KivoRoomEngine::suspendStateChanged, streams,
            [streams](bool suspended) { streams->setPublishingSuspended(suspended); });
}

void KivoRoomEngine::initialize()
{
    // Records zeros for both values. Unlike the other overload, this one leaves the business type
    // as it was.
    KivoEngineCalls::record(KivoRoomOperations::engineInitialize(0, 0));
    m_initialized = true;
    KivoMeetingRoomBase::instance().start(0, QByteArray());
}

void KivoRoomEngine::initialize(uint appId, const QByteArray &appSign, int bizType)
{
    KivoEngineCalls::record(KivoRoomOperations::engineInitialize(appId, bizType));
    KIVO_LOG("RoomEngine", "[%s][%s] app id: %u, business type: %d", appId, bizType);
    m_initialized = true;
    // Set ahead of start(), so the type is already in place when the base starts.
    KivoMeetingRoomBase::instance().setBusinessType(bizType);
    KivoMeetingRoomBase::instance().start(appId, appSign);
}

void KivoRoomEngine::uninitialize()
{
    KivoEngineCalls::record(KivoRoomOperations::shape(KivoRoomOperations::EngineUninitialize));
    KIVO_LOG("RoomEngine", "[%s][%s] entry");
    // Only the flag changes: the managers and their connections stay until the destructor, and
    // suspend() and resume() do not look at it.
    m_initialized = false;
}

bool KivoRoomEngine::isInitialized() const { return m_initialized; }

void KivoRoomEngine::registerMetaType()
{
    // Qt finds the type of a queued argument by the name written in the signal's signature, so a
    // type used under both its alias and its full template name is registered under each. This has
    // to happen before the first queued delivery.
    qRegisterMetaType<UserModel>("UserModel");
    qRegisterMetaType<UserModel>("QSharedPointer<KivoUserModelQt>");
    qRegisterMetaType<SharingModuleModel>("SharingModuleModel");
    qRegisterMetaType<SharingModuleModel>("QSharedPointer<KivoSharingModuleModelQt>");
    qRegisterMetaType<MessageModel>("MessageModel");
    qRegisterMetaType<MessageModel>("QSharedPointer<KivoMessageModelQt>");
    qRegisterMetaType<QVector<MessageModel>>("QVector<QSharedPointer<KivoMessageModelQt>>");
    qRegisterMetaType<QSharedPointer<KivoRoomModelQt>>("QSharedPointer<KivoRoomModelQt>");
    qRegisterMetaType<RoomService::LayoutMode>("RoomService::LayoutMode");
    qRegisterMetaType<KivoScreenCaptureWindowStatus>("KivoScreenCaptureWindowStatus");
    qRegisterMetaType<KivoWindowHandle>("KivoWindowHandle");
    qRegisterMetaType<KivoError>("KivoError");
    qRegisterMetaType<KivoRemoteLayoutModeState>("KivoRemoteLayoutModeState");
    qRegisterMetaType<QList<QVariantMap>>("QList<QVariantMap>");
}

void KivoRoomEngine::setLogFolder(const QString &folder)
{
    QMutexLocker lock(&g_logFolderMutex);
    g_logFolder = folder;
}

QString KivoRoomEngine::logFolder()
{
    QMutexLocker lock(&g_logFolderMutex);
    // The returned copy is made before the lock is released, so a concurrent setLogFolder() cannot
    // change it midway.
    return g_logFolder;
}

// The engine keeps ownership of what these accessors return; the pointers stay the same from the
// constructor to the destructor and must not be deleted or kept beyond it.
KivoRoomManager *KivoRoomEngine::roomManager() const { return m_roomManager; }
KivoStreamManager *KivoRoomEngine::streamManager() const { return m_streamManager; }
KivoDeviceManager *KivoRoomEngine::deviceManager() const { return m_deviceManager; }
KivoUserInterface *KivoRoomEngine::userInterface() const { return m_userInterface; }
KivoMessageInterface *KivoRoomEngine::messageInterface() const { return m_messageInterface; }
KivoCustomCommandInterface *KivoRoomEngine::customCommandInterface() const { return m_customCommandInterface; }
KivoSharingModuleManager *KivoRoomEngine::sharingModuleManager() const { return m_sharingModuleManager; }
KivoMediaPlayer *KivoRoomEngine::mediaPlayer() const { return m_mediaPlayer; }
KivoLocalRoom *KivoRoomEngine::localRoom() const { return m_localRoom; }
const KivoRoomEvents *KivoRoomEngine::roomEvents() const { return m_roomEvents; }
KivoCanvasItemManager *KivoRoomEngine::canvasItemManager() const { return m_canvasItemManager; }

void KivoRoomEngine::suspend()
{
    // Recorded before the check, so repeated calls are logged too: suspend, suspend, resume leaves
    // three records but emits only two signals, true and then false.
    KivoEngineCalls::record(KivoRoomOperations::shape(KivoRoomOperations::EngineSuspend));
    if (m_suspended)
        return;
    // Changed before the signal, so a slot asking isSuspended() sees the new state and one calling
    // suspend() again returns early.
    m_suspended = true;
    emit suspendStateChanged(true);
}

void KivoRoomEngine::resume()
{
    KivoEngineCalls::record(KivoRoomOperations::shape(KivoRoomOperations::EngineResume));
    // A resume without an earlier suspend is recorded but emits nothing.
    if (!m_suspended)
        return;
    m_suspended = false;
    emit suspendStateChanged(false);
}

bool KivoRoomEngine::isSuspended() const { return m_suspended; }
