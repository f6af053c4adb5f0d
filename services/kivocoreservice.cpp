/*
 * Holds the single set of client services and controls when each one is created and destroyed. A
 * null member pointer means the service does not exist: the init methods test it so that a
 * repeated call keeps the object, and the uninit methods clear it so that a later init can build a
 * new one. Setup order matters, because the account controllers take their preference from the
 * misc service, and the room service needs both the misc service and the meeting layer. The
 * document service is created and deleted through that layer, not directly here.
 */
#include "services/kivocoreservice.h"

#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivouserinterface.h"
#include "platform/oscompat/kivodeployment.h"
#include "platform/oscompat/kivolog.h"
#include "services/ikivoaccountcontrollers.h"
#include "services/ikivomeetingparts.h"
#include "services/kivoaccountservice.h"
#include "services/kivoanalytics.h"
#include "services/kivoappmiscservice.h"
#include "services/kivoclientreport.h"
#include "services/kivoconferenceservice.h"
#include "services/kivoplatformseam.h"
#include "services/kivopreference.h"
#include "services/kivoroomservice.h"

#include <QCoreApplication>

#include <mutex>

namespace {

constexpr const char *kModule = "CoreService";

// Every log line of the client goes to the data-collection library's logger. Installed once,
// when the client library is loaded, before any service writes a line.
[[maybe_unused]] const bool g_logSinksInstalled = [] {
    kivoSetLogSinks(&kivo_appdc_logger_notice, &kivo_appdc_logger_warn, &kivo_appdc_logger_error);
    return true;
}();

KivoCoreService *g_coreService = nullptr;
std::once_flag g_coreServiceOnce;

} // namespace

KivoCoreService *KivoCoreService::instance()
{
    // Threads that race on the first call wait here until the pointer is published, so they all
    // get the same locator.
    std::call_once(g_coreServiceOnce, [] {
        auto *locator = new KivoCoreService();
        // The locator is a context of GUI-thread connections, whichever thread asked first.
        if (QCoreApplication *app = QCoreApplication::instance())
            locator->moveToThread(app->thread());
        // Published only after the thread move: moveToThread() has to run in the thread that
        // currently owns the object, which is the creating one.
        g_coreService = locator;
    });
    return g_coreService;
}

QString KivoCoreService::documentUploadTarget()
{
    return kivoDeploymentText(QStringLiteral("document_upload_target"));
}

KivoCoreService::KivoCoreService()
    : QObject(nullptr)
{
}

KivoCoreService::~KivoCoreService()
{
    // The misc service goes last because the account controllers may have been handed its
    // preference.
    uninitRoomService();
    uninitAccountService();
    uninitAppMiscService();
}

KivoAppMiscService *KivoCoreService::appMiscService() const
{
    return m_appMiscService;
}

KivoAccountService *KivoCoreService::accountService() const
{
    return m_accountService;
}

KivoConferenceService *KivoCoreService::conferenceService() const
{
    return m_conferenceService;
}

KivoRoomService *KivoCoreService::roomService() const
{
    return m_roomService;
}

KivoClientReport *KivoCoreService::clientReport() const
{
    return m_clientReport;
}

KivoAnalytics *KivoCoreService::analytics() const
{
    return m_analytics;
}

KivoDocumentService *KivoCoreService::documentService() const
{
    return m_documentService;
}

void KivoCoreService::initAppMiscService()
{
    if (m_appMiscService)
        return;
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Its initialize() is the application object's call.
    m_appMiscService = new KivoAppMiscService(nullptr);
}

void KivoCoreService::initAccountService()
{
    if (m_accountService)
        return;
    KIVO_LOG(kModule, "[%s][%s] entry");
    m_accountService = new KivoAccountService(nullptr);
    // Initialised before its controllers are requested below.
    m_accountService->initialize();
    IKivoAccountControllers *controllers = m_accountService->accountControllers();
    // The misc service is not created here. If it does not exist yet, the controllers get no
    // preference, and a later call returns early without making up for it; so call
    // initAppMiscService() first.
    KivoPreference *preference = m_appMiscService ? m_appMiscService->preference() : nullptr;
    if (controllers && preference)
        controllers->followPreference(preference);
}

void KivoCoreService::initConferenceService()
{
    if (!m_conferenceService) {
        KIVO_LOG(kModule, "[%s][%s] entry");
        m_conferenceService = new KivoConferenceService(nullptr);
    }
    // Runs on each call, also when the service already existed; only the construction is guarded.
    m_conferenceService->initialize();
}

void KivoCoreService::initRoomService()
{
    // Comes before the layer check, so the misc service exists afterwards even when no room
    // service could be created.
    initAppMiscService();
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Without the meeting layer a room service would have no parts to enter a room with.
    IKivoMeetingParts *meeting = IKivoMeetingParts::loaded();
    if (!meeting) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] the meeting layer is missing, no room service");
        return;
    }
    // A second call reuses the object but still goes through the document service and followRoom()
    // steps below.
    if (!m_roomService) {
        m_roomService = new KivoRoomService(nullptr);
        KIVO_LOG(kModule, "[%s][%s] new room service instance");
    }
    // The room service refuses a second initialisation itself.
    m_roomService->initialize(0, QByteArray(), 0);
    // Done before the layer receives the locator, so documentService() can already return the
    // object when followRoom() runs.
    initDocumentService();
    meeting->followRoom(this);
}

void KivoCoreService::initClientReport()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (m_clientReport)
        return;
    m_clientReport = new KivoClientReport(nullptr);
    // Registered once per report object, since a repeated call has returned above. After
    // uninitClientReport() the next init registers it again on the new object.
    m_clientReport->registerOperation(0, QStringLiteral("kivo_room_enter_with_token"));
}

void KivoCoreService::initAnalytics()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (m_analytics)
        return;
    m_analytics = new KivoAnalytics(nullptr);
    m_analytics->initialize();
}

void KivoCoreService::initDocumentService()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (m_documentService)
        return;
    initAppMiscService();
    // Without the meeting layer, or if it returns null, the pointer stays null and a later call
    // tries again.
    if (IKivoMeetingParts *meeting = IKivoMeetingParts::loaded())
        m_documentService = meeting->createDocumentService(this);
}

// Leaves the document service in place, although initRoomService() may have created it; that one
// needs its own uninitDocumentService() call.
void KivoCoreService::uninitRoomService()
{
    if (!m_roomService)
        return;
    KIVO_LOG(kModule, "[%s][%s] entry");
    // The member still points to the service during this call, so roomService() keeps returning it
    // until the deletion below is done.
    m_roomService->uninitialize();
    delete m_roomService;
    m_roomService = nullptr;
    KIVO_LOG(kModule, "[%s][%s] room service uninit function finish");
}

void KivoCoreService::uninitAnalytics()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!m_analytics)
        return;
    // Shut down while the object is still whole, then deleted; the null pointer lets
    // initAnalytics() start over.
    m_analytics->uninitialize();
    delete m_analytics;
    m_analytics = nullptr;
}

void KivoCoreService::uninitClientReport()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!m_clientReport)
        return;
    m_clientReport->uninitialize();
    delete m_clientReport;
    m_clientReport = nullptr;
}

void KivoCoreService::uninitDocumentService()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!m_documentService)
        return;
    // Runs while the document service still exists, and only when there was one to remove.
    KivoPlatformSeam::docsUninit();
    // The layer that created the object also deletes it, so there is no plain delete here.
    if (IKivoMeetingParts *meeting = IKivoMeetingParts::registered())
        meeting->deleteDocumentService(m_documentService);
    m_documentService = nullptr;
}

void KivoCoreService::uninitConferenceService()
{
    if (!m_conferenceService)
        return;
    KIVO_LOG(kModule, "[%s][%s] entry");
    // No separate uninitialize() step as for the room service; the destructor is the whole
    // shutdown.
    delete m_conferenceService;
    m_conferenceService = nullptr;
}

void KivoCoreService::uninitAccountService()
{
    if (!m_accountService)
        return;
    KIVO_LOG(kModule, "[%s][%s] entry");
    delete m_accountService;
    m_accountService = nullptr;
}

void KivoCoreService::uninitAppMiscService()
{
    if (!m_appMiscService)
        return;
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Pointers obtained earlier from appMiscService() dangle after this, so callers should fetch
    // it again.
    delete m_appMiscService;
    m_appMiscService = nullptr;
}
