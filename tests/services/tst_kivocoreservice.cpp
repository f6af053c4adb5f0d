// The service locator: one instance for all threads, services created once and deleted on request.
#include "courseware/kivodocumentservice.h"
#include "home/kivoaccountcontrollermanager.h"
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivouserinterface.h"
#include "platform/oscompat/kivodeployment.h"
#include "room/kivoroomcontrollermanager.h"
#include "services/roomlogin/kivoroomloginhandler.h"
#include "room/kivoroomwindowmanager.h"
#include "services/ikivomeetingparts.h"
#include "services/kivoaccountservice.h"
#include "services/kivoanalytics.h"
#include "services/kivoappmiscservice.h"
#include "services/kivoclientreport.h"
#include "services/kivoconferenceservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoplatformseam.h"
#include "services/kivopreference.h"
#include "services/kivoroomservice.h"
#include "services/kivoroomwindows.h"
#include "tests/services/kivoservicetestsupport.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoscriptedmeetinglayerloader.h"
#include "tests/support/kivoteststart.h"

#include <QScopeGuard>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

// Number of connections to a signal. QObject::receivers is protected: a class that makes it
// public gives a pointer to QObject's own member, which is called on the object as it is.
struct ReceiverPeek : QObject
{
    using QObject::receivers;
};

// The signal has to be given through the SIGNAL() macro. Its text is not checked by the compiler,
// so a changed signature must be updated by hand where this is called.
int receiverCount(QObject *object, const char *signal)
{
    int (QObject::*receivers)(const char *) const = &ReceiverPeek::receivers;
    return (object->*receivers)(signal);
}

// Looks the locator up on each call instead of keeping a pointer, which also makes it usable from
// the helpers outside the class.
KivoCoreService *core()
{
    return KivoCoreService::instance();
}

// Ends the room service first and the app-misc service last, because the room and account services
// are connected to the preference it holds. Ending a service that does not exist is allowed, so
// this can follow a test no matter which services it started.
void tearDownAll()
{
    core()->uninitRoomService();
    core()->uninitAnalytics();
    core()->uninitDocumentService();
    core()->uninitConferenceService();
    core()->uninitAccountService();
    core()->uninitClientReport();
    core()->uninitAppMiscService();
}

} // namespace

// Tests the locator that the whole process shares. Since services would otherwise live on from one
// test into the next, cleanup() ends them, and each test starts the ones it needs. Creation,
// repeated creation and deletion are checked mainly through the getters, the number of signal
// connections and the exact log lines.
class TestKivoCoreService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // First use of the locator in this process: two threads at once get one locator.
        std::atomic<int> ready{0};
        // Each thread writes to a pointer of its own, so the two results need no lock.
        KivoCoreService *first = nullptr;
        KivoCoreService *second = nullptr;
        auto run = [&ready](KivoCoreService **out) {
            ++ready;
            // Both threads wait here until the other has arrived, so that their first calls to
            // instance() overlap as closely as possible.
            while (ready.load() < 2) {
            }
            *out = KivoCoreService::instance();
        };
        std::thread a(run, &first);
        std::thread b(run, &second);
        // The pointers may be read only after both threads have been joined.
        a.join();
        b.join();
        QVERIFY(first);
        QCOMPARE(first, second);
        QCOMPARE(KivoCoreService::instance(), first);
        // Without a parent, no other QObject deletes the locator.
        QVERIFY(!first->parent());
        // Created on another thread, it still belongs to the GUI thread.
        QCOMPARE(first->thread(), qApp->thread());
    }

    // QtTest also runs this after a failed check has left a test early, so leftover services do
    // not reach the next test.
    void cleanup() { tearDownAll(); }

    void clientLinesReachTheLibraryLogger()
    {
        QTemporaryDir dir;
        // Set before the first service starts, so that its entry line already lands in the
        // temporary folder.
        kivo_appdc_logger_set_folder(dir.path().toUtf8().constData(), 0);
        core()->initAnalytics();
        // Just the last placeholder gets its value here. The macro fills the first two with the
        // tag and the name of the calling function, as the expected line below shows.
        KIVO_LOG_WARN("CoreService", "[WARN][%s][%s] marker %d", 4711);
        // Directs the logger away from the folder before its files are read and the temporary
        // directory is removed.
        kivo_appdc_logger_set_folder("", 0);
        QString text;
        // The name of the log file is not assumed: the text of the files found is joined and
        // searched as a whole.
        const QStringList files = QDir(dir.path()).entryList(QDir::Files);
        for (const QString &name : files) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            text += QString::fromUtf8(file.readAll());
        }
        QVERIFY(text.contains("[CoreService][KivoCoreService::initAnalytics] entry"));
        QVERIFY(text.contains("[WARN][CoreService][TestKivoCoreService::clientLinesReachTheLibraryLogger] marker 4711"));
    }

    // Also called by the last test as a plain function, to check the state after everything has
    // been ended.
    void gettersAreNullUntilInit()
    {
        QVERIFY(!core()->appMiscService());
        QVERIFY(!core()->accountService());
        QVERIFY(!core()->conferenceService());
        QVERIFY(!core()->roomService());
        QVERIFY(!core()->clientReport());
        QVERIFY(!core()->analytics());
        QVERIFY(!core()->documentService());
    }

    // Calls the init methods twice and compares pointers, connections and log lines from the
    // second round with the first.
    void secondInitCreatesNothing()
    {
        KivoLogCapture log;
        core()->initAppMiscService();
        KivoAppMiscService *misc = core()->appMiscService();
        QVERIFY(misc);
        // Done before the account service starts, which connects its controller manager to the
        // preference.
        misc->initialize();
        core()->initAccountService();
        core()->initClientReport();
        core()->initAnalytics();
        core()->initDocumentService();
        core()->initConferenceService();
        KivoAccountService *account = core()->accountService();
        KivoClientReport *report = core()->clientReport();
        KivoAnalytics *analytics = core()->analytics();
        KivoDocumentService *docs = core()->documentService();
        KivoConferenceService *conference = core()->conferenceService();
        QVERIFY(account && report && analytics && docs && conference);
        // These services have no QObject parent, so their lifetime rests on the locator's uninit
        // methods.
        QVERIFY(!account->parent() && !report->parent() && !analytics->parent() && !docs->parent());
        QVERIFY(account->controllerManager());
        // The single receiver comes from the account service. The same count is checked after the
        // second round, where 2 would mean that the connection had been made again.
        QCOMPARE(receiverCount(misc->preference(), SIGNAL(updated(bool))), 1);

        // Clears the lines of the first round, so the full comparison at the end sees the second
        // round alone.
        log.clear();
        core()->initAppMiscService();
        core()->initAccountService();
        core()->initClientReport();
        core()->initAnalytics();
        core()->initDocumentService();
        core()->initConferenceService();
        QCOMPARE(core()->appMiscService(), misc);
        QCOMPARE(core()->accountService(), account);
        QCOMPARE(core()->clientReport(), report);
        QCOMPARE(core()->analytics(), analytics);
        QCOMPARE(core()->documentService(), docs);
        QCOMPARE(core()->conferenceService(), conference);
        QCOMPARE(receiverCount(misc->preference(), SIGNAL(updated(bool))), 1);
        // Only these write their entry line again; the conference service is initialised again.
        QCOMPARE(log.lines(),
                 (QStringList{"[CoreService][KivoCoreService::initClientReport] entry",
                              "[CoreService][KivoCoreService::initAnalytics] entry",
                              "[CoreService][KivoCoreService::initDocumentService] entry",
                              "[Conference][KivoConferenceService::initialize] entry"}));
    }

    void accountManagerFollowsPreferenceQueued()
    {
        core()->initAppMiscService();
        core()->appMiscService()->initialize();
        core()->initAccountService();
        KivoPreference *preference = core()->appMiscService()->preference();
        KivoAccountControllerManager *manager = core()->accountService()->controllerManager();
        // disconnect() returns true only if it removed something, so this proves the connection
        // exists without having to emit the signal.
        QVERIFY(QObject::disconnect(preference, &KivoPreference::updated, manager,
                                    &KivoAccountControllerManager::onPreferenceUpdated));
    }

    void documentServiceGetsTheUploadTarget()
    {
        QTemporaryDir dir;
        // The deployment settings have to be in place before the document service starts, because
        // it takes the upload target from them at that moment.
        QVERIFY(KivoTestStart::useDeployment(
            dir.path(), "[deployment]\ndocument_upload_target=http://127.0.0.1:9/convert?token=SECRET\n"));
        KivoLogCapture log;
        core()->initDocumentService();
        // The target has been read by now, so the settings are dropped at once and do not affect
        // later tests.
        KivoTestStart::dropDeployment();
        // The document service brings the app-misc service with it.
        QVERIFY(core()->appMiscService());
        // The target may carry an access token: logged masked.
        QVERIFY(log.contains("[Document][KivoDocumentService::setCustomUploadTarget] setCustomUploadTarget, "
                             "url = http://127.0.0.1:9/convert?token=***"));
        QVERIFY(!log.contains("SECRET"));
    }

    // Goes through the life of the room service: first start, a second start while it is running,
    // its end and a new start.
    void roomServiceOncePerMeeting()
    {
        core()->initAppMiscService();
        core()->appMiscService()->initialize();
        KivoPreference *preference = core()->appMiscService()->preference();
        KivoLogCapture log;
        core()->initRoomService();
        KivoRoomService *room = core()->roomService();
        QVERIFY(room);
        QVERIFY(core()->documentService());
        QVERIFY(log.contains("[CoreService][KivoCoreService::initRoomService] new room service instance"));
        // No account service runs in this test, so the one receiver counted here was added by
        // starting the room service.
        QCOMPARE(receiverCount(preference, SIGNAL(updated(bool))), 1);
        // The room controller manager's connection and the locator's.
        QCOMPARE(receiverCount(room->loginHandler(), SIGNAL(willLogout())), 2);
        // The own permissions in the room engine reach the document service.
        emit room->roomEngine()->userInterface()->selfPermissionsChanged(5);
        // Exactly one line, so the permission signal is connected once and not twice.
        QCOMPARE(log.matching("[Document][KivoDocumentService::onSelfPermissionsChanged] permissions: 5").size(), 1);

        log.clear();
        core()->initRoomService();
        QCOMPARE(core()->roomService(), room);
        QVERIFY(!log.contains("new room service instance"));
        QVERIFY(log.contains("[WARN][RoomService][KivoRoomService::initialize] already init, no necessary for init"));
        // The connections are made again on every call.
        QCOMPARE(receiverCount(preference, SIGNAL(updated(bool))), 2);
        // One of the two connections is made again, so the count goes from 2 to 3 and not to 4.
        QCOMPARE(receiverCount(room->loginHandler(), SIGNAL(willLogout())), 3);

        log.clear();
        core()->uninitRoomService();
        QVERIFY(!core()->roomService());
        // The filter keeps just the locator's own lines, since other objects may also log while
        // the room service is ending.
        QCOMPARE(log.matching("[CoreService]"), (QStringList{"[CoreService][KivoCoreService::uninitRoomService] entry",
                                           "[CoreService][KivoCoreService::uninitRoomService] room service uninit "
                                           "function finish"}));
        // Connections ended with the room service's objects.
        QCOMPARE(receiverCount(preference, SIGNAL(updated(bool))), 0);

        // A new room service can be started after the old one has ended, as happens with the next
        // meeting.
        core()->initRoomService();
        QVERIFY(core()->roomService());
    }

    void roomServiceLoadsTheMeetingLayerOnFirstUse()
    {
        // As in the program before the meeting layer is loaded: its parts are missing and the
        // loader registers them.
        IKivoMeetingParts *const parts = IKivoMeetingParts::registered();
        QVERIFY(parts);
        // The guard puts the parts back even if a check below leaves the test early. Otherwise
        // later tests would run without them.
        const auto restore = qScopeGuard([parts] { IKivoMeetingParts::setRegistered(parts); });
        IKivoMeetingParts::setRegistered(nullptr);
        // Stands in for loading the layer: it registers the saved parts again and reports success.
        KivoScriptedMeetingLayerLoader loader([parts] {
            IKivoMeetingParts::setRegistered(parts);
            return true;
        });
        core()->initRoomService();
        // One start of the room service asks for the layer a single time.
        QCOMPARE(loader.loads(), 1);
        KivoRoomService *room = core()->roomService();
        QVERIFY(room && room->loginHandler() && room->roomWindows());
        // The two getters return different types. Converting both to QObject makes their addresses
        // comparable and shows that they are the same object.
        QCOMPARE(static_cast<QObject *>(room->roomWindows()), static_cast<QObject *>(room->roomWindowManager()));
        QVERIFY(core()->documentService());
    }

    void willLogoutResetsDocumentsOnlyWithAnAccount()
    {
        // No account service exists yet, so the first logout signal must leave the documents
        // alone.
        core()->initRoomService();
        KivoRoomLoginHandler *handler = core()->roomService()->loginHandler();
        QVERIFY(handler);
        {
            KivoLogCapture log;
            emit handler->willLogout();
            QVERIFY(!log.contains("[Document][KivoDocumentService::reset]"));
        }
        // The account service is added after the room service has made its connections. The reset
        // below therefore shows that the account is looked up when the signal arrives, not when it
        // is connected.
        core()->initAccountService();
        {
            KivoLogCapture log;
            emit handler->willLogout();
            QCOMPARE(log.matching("[Document][KivoDocumentService::reset]").size(), 1);
        }
    }

    // Ending services that were never started must do no harm.
    void uninitOfMissingServices()
    {
        KivoLogCapture log;
        core()->uninitRoomService();
        core()->uninitAnalytics();
        core()->uninitDocumentService();
        core()->uninitConferenceService();
        core()->uninitAccountService();
        core()->uninitClientReport();
        core()->uninitAppMiscService();
        // The whole log is compared. Three of the methods write their entry line before finding
        // nothing to end, and the other four stay silent.
        QCOMPARE(log.lines(), (QStringList{"[CoreService][KivoCoreService::uninitAnalytics] entry",
                                           "[CoreService][KivoCoreService::uninitDocumentService] entry",
                                           "[CoreService][KivoCoreService::uninitClientReport] entry"}));
    }

    void unconnectedPlatformEntryIsReported()
    {
        // The record of unconnected calls is shared by the process, and earlier tests that ended a
        // document service may have added to it.
        KivoPlatformSeam::clearUnconnectedCalls();
        KivoLogCapture log;
        // The service is started and ended twice, while the missing hook is expected in the log
        // only once.
        core()->initDocumentService();
        core()->uninitDocumentService();
        core()->initDocumentService();
        core()->uninitDocumentService();
        QVERIFY(KivoPlatformSeam::unconnectedCalls().contains("docsUninit"));
        QCOMPARE(log.matching("[ERROR][PlatformSeam][KivoPlatformSeam::reportUnconnected] docsUninit is not "
                              "connected").size(), 1);

        // Static, so that the hook can count without capturing anything.
        static int ended = 0;
        KivoPlatformSeam::hooks().docsUninit = [] { ++ended; };
        core()->initDocumentService();
        core()->uninitDocumentService();
        QCOMPARE(ended, 1);
        // The hook is process-wide. Left in place, it would also be called by the teardown of
        // later tests.
        KivoPlatformSeam::hooks().docsUninit = nullptr;
        KivoPlatformSeam::clearUnconnectedCalls();
    }

    void uninitDeletesAndForgets()
    {
        core()->initAppMiscService();
        core()->initAccountService();
        core()->initConferenceService();
        core()->initClientReport();
        core()->initAnalytics();
        core()->initDocumentService();
        // A QPointer turns null when its object is destroyed. It can thus tell a service that was
        // really deleted from one that the locator has merely forgotten.
        QPointer<QObject> account = core()->accountService();
        QPointer<QObject> conference = core()->conferenceService();
        QPointer<QObject> misc = core()->appMiscService();
        QPointer<QObject> docs = core()->documentService();
        tearDownAll();
        QVERIFY(account.isNull() && conference.isNull() && misc.isNull() && docs.isNull());
        // The second half of the check: the getters must return null and not an address of a
        // deleted service.
        gettersAreNullUntilInit();
    }
};

// The generated main() creates the application object before the tests run, which the thread check
// in initTestCase() relies on through qApp.
QTEST_MAIN(TestKivoCoreService)
#include "tst_kivocoreservice.moc"
