// The room service: creation, wiring and teardown of the meeting's objects, room features.
#include "courseware/kivocoursewarefactory.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivowhiteboard/kivowhiteboardmanager.h"
#include "room/kivoroomcontrollermanager.h"
#include "services/roomlogin/kivoroomloginhandler.h"
#include "room/kivoroomwindowmanager.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "tests/support/kivologcapture.h"
#include "video/kivovideosourcefactory.h"

#include <QtTest>


// The features resources are switched by their registration functions, which must be named
// from the global namespace.
// Only the program's features configuration is registered.
static void useProgramFeatures()
{
    // Cleaning up the other resource first leaves at most one of the two registered, whichever
    // test ran before.
    Q_CLEANUP_RESOURCE(tst_kivoroomservice_features);
    Q_INIT_RESOURCE(kivoroomfeatures);
}

// Only the test's features configuration, which is not JSON, is registered.
static void useBrokenFeatures()
{
    Q_CLEANUP_RESOURCE(kivoroomfeatures);
    Q_INIT_RESOURCE(tst_kivoroomservice_features);
}

static void useNoFeatures()
{
    Q_CLEANUP_RESOURCE(kivoroomfeatures);
    Q_CLEANUP_RESOURCE(tst_kivoroomservice_features);
}

namespace {

// The core service is a singleton shared by all tests, so whatever a test initialises here stays
// until cleanup() takes it down.
KivoCoreService *core()
{
    return KivoCoreService::instance();
}

// Null once the room service has been uninitialised, so a pointer taken earlier must not be used
// after that.
KivoRoomService *room()
{
    return core()->roomService();
}

// Enters room "room-1" through the login handler; true once logged in.
bool logIn()
{
    KivoRoomLoginHandler *handler = room()->loginHandler();
    handler->setLoginParams({{"room_id", "room-1"}, {"user_id", "me"}, {"user_name", "Me"}, {"role", 1}});
    // The spy is in place before login() is called, but wait() below reacts only to a signal that
    // arrives while it runs, so this relies on the login finishing through the event loop.
    QSignalSpy succeeded(handler, &KivoRoomLoginHandler::loginSucceed);
    if (!handler->login(QString())) {
        // The login machine starts with the event loop.
        QSignalSpy ready(handler, &KivoRoomLoginHandler::canLogin);
        // The first login() is refused while the login machine has not started. Waiting for
        // canLogin runs the event loop, then the login is tried once more; a timeout or a second
        // refusal counts as failure.
        if (!ready.wait(30000) || !handler->login(QString()))
            return false;
    }
    return succeeded.wait(30000) && handler->isLoggedIn();
}

} // namespace

class TestKivoRoomService : public QObject
{
    Q_OBJECT

private slots:
    // Before the first test no cleanup() has run yet, so the resources have to be put in order
    // here as well.
    void init() { useProgramFeatures(); }

    void cleanup()
    {
        // Runs after failed tests too, and after tests that never created the service or already
        // removed it, so these calls must cope with having nothing to do.
        core()->uninitRoomService();
        core()->uninitDocumentService();
        core()->uninitAppMiscService();
        useProgramFeatures();
    }

    void initializeCreatesAndWiresOnce()
    {
        // The capture starts before the service exists, since the constructor's own line is among
        // those checked.
        KivoLogCapture log;
        core()->initRoomService();
        KivoRoomService *service = room();
        QVERIFY(service);
        QVERIFY(log.contains("[RoomService][KivoRoomService::KivoRoomService] construct room service"));
        QVERIFY(log.contains("[RoomService][KivoRoomService::initialize] appid: 0, app sign size: 0, biz type: 0, "
                             "document upload target: "));
        QVERIFY(log.contains("[RoomService][KivoRoomService::initialize] init function finish"));
        // The engine is the exception to the ownership checked below: it has no parent, so
        // deleting the service does not delete it through the object tree.
        QVERIFY(service->roomEngine() && !service->roomEngine()->parent());
        const QList<QObject *> owned = {service->loginHandler(), service->coursewareFactory(),
                                        service->videoSourceFactory(), service->roomControllerManager(),
                                        service->roomWindowManager()};
        for (QObject *object : owned) {
            QVERIFY(object);
            QCOMPARE(object->parent(), service);
        }
        // The whiteboard manager is a shared instance that the service only hands out, which is
        // why it is not in the owned list.
        QCOMPARE(service->whiteboardManager(), KivoWhiteboardManager::instance());
        // The window manager found the room service in the locator.
        QVERIFY(!log.contains("room service is NOT available, or already init"));

        // The login handler's results reach the controller manager and the window manager.
        QVERIFY(logIn());

        // Drops the lines of the first initialisation, so that what is matched below comes from
        // the second call alone.
        log.clear();
        const QList<QObject *> before = {service->roomEngine(), service->loginHandler(),
                                         service->coursewareFactory(), service->videoSourceFactory(),
                                         service->roomControllerManager(), service->roomWindowManager()};
        core()->initRoomService();
        QCOMPARE(room(), service);
        QCOMPARE(log.matching("already init, no necessary for init"),
                 QStringList{"[WARN][RoomService][KivoRoomService::initialize] already init, no necessary for init"});
        const QList<QObject *> after = {service->roomEngine(), service->loginHandler(),
                                        service->coursewareFactory(), service->videoSourceFactory(),
                                        service->roomControllerManager(), service->roomWindowManager()};
        // Equal pointers show that the second call replaced none of the objects; it may only log
        // its warning.
        QCOMPARE(after, before);
    }

    void sdkInitFinishedConnectedOnce()
    {
        core()->initRoomService();
        KivoRoomService *service = room();
        // A new initialisation after an uninitialisation still leaves one connection.
        service->uninitialize();
        // Runs the same service object through a second initialisation. Had the first connection
        // survived uninitialize(), the signal below would be logged twice.
        service->initialize(0, QByteArray(), 0);
        KivoStreamManager *streams = service->roomEngine()->streamManager();
        QVERIFY(!streams->isLowLatencyEnabled());
        KivoLogCapture log;
        emit core()->appMiscService()->roomSDKInitFinished(7);
        QCOMPARE(log.matching("[RoomService][KivoRoomService::onRoomSDKInitFinished]"),
                 QStringList{"[RoomService][KivoRoomService::onRoomSDKInitFinished] error code: 7"});
        // Low latency is switched on even though the reported error code is 7, not 0.
        QVERIFY(streams->isLowLatencyEnabled());
    }

    void uninitializeTearsDownInOrder()
    {
        core()->initRoomService();
        // A QPointer turns null when its object is destroyed, so the check below proves deletion
        // and not just a cleared getter.
        QPointer<QObject> handler = room()->loginHandler();
        KivoLogCapture log;
        core()->uninitRoomService();
        QVERIFY(!room());
        QVERIFY(!handler);
        // The order is part of the contract. The "already uninit" line after the destructor's
        // shows that uninitialize() is entered a second time during destruction and finds nothing
        // left to do.
        const QStringList wanted = {
            "[RoomService][KivoRoomService::uninitialize] entry",
            "[WARN][RoomLoginHandler][KivoRoomLoginHandler::logout] not login now, no necessary for logout",
            "[RoomWindowManager][KivoRoomWindowManager::uninitialize] entry",
            "[CtrlMgr][KivoRoomControllerManager::~KivoRoomControllerManager] destruct",
            "[RoomWindowManager][KivoRoomWindowManagerPrivate::~KivoRoomWindowManagerPrivate] entry",
            "[RoomLoginHandler][KivoRoomLoginHandler::~KivoRoomLoginHandler] destruct",
            "[Whiteboard][KivoWhiteboardManager::uninitialize] keep cache: 0",
            "[Courseware][KivoCoursewareFactory::uninitialize] entry",
            "[Courseware][KivoCoursewareFactory::~KivoCoursewareFactory] destruct",
            "[RoomEngine][KivoRoomEngine::uninitialize] entry",
            "[RoomService][KivoRoomService::uninitialize] uninit function finish",
            "[RoomService][KivoRoomService::~KivoRoomService] ~destruct room service",
            "[RoomService][KivoRoomService::uninitialize] already uninit, no necessary for uninit",
            "[CoreService][KivoCoreService::uninitRoomService] room service uninit function finish",
        };
        QStringList seen;
        for (const QString &line : log.lines()) {
            for (const QString &text : wanted) {
                // Lines that are not in the list are skipped, while matches are kept in the order
                // they were logged. A missing, repeated or misplaced step therefore makes the two
                // lists differ.
                if (line.endsWith(text))
                    seen << text;
            }
        }
        QCOMPARE(seen, wanted);
    }

    void logoutWhenLoggedInLeavesTheRoom()
    {
        core()->initRoomService();
        KivoRoomLoginHandler *handler = room()->loginHandler();
        QVERIFY(logIn());
        QSignalSpy willLogout(handler, &KivoRoomLoginHandler::willLogout);
        KivoLogCapture log;
        handler->logout();
        // Checked without running the event loop, so willLogout has to be emitted inside logout()
        // itself.
        QCOMPARE(willLogout.count(), 1);
        QVERIFY(log.contains("[RoomLoginHandler][KivoRoomLoginHandler::logout] try logout, invoke sdk leave, "
                             "logouting = true"));
    }

    void gettersAfterUninitialize()
    {
        // Built directly and never initialised, so the core service does not know it. The getters
        // must give null and the features their defaults in this state too.
        KivoRoomService service;
        QVERIFY(!service.whiteboardManager());
        QVERIFY(!service.roomEngine());
        QVERIFY(service.isFeatureEnabled("whiteboard_enable", true));
        QVERIFY(!service.isFeatureEnabled("whiteboard_enable", false));
        KivoLogCapture log;
        service.uninitialize();
        QCOMPARE(log.lines(),
                 QStringList{"[RoomService][KivoRoomService::uninitialize] already uninit, no necessary for uninit"});
        QWidget view;
        service.setScreenshotView(&view);
        QCOMPARE(service.screenshotView(), &view);
        // The view is declared after the service and so is destroyed before it; the pointer is set
        // back while both are alive.
        service.setScreenshotView(nullptr);
        QVERIFY(!service.screenshotView());
    }

    void featureEnabled_data()
    {
        // The values of each row below follow the order in which these columns are added.
        QTest::addColumn<QString>("feature");
        QTest::addColumn<bool>("defaultValue");
        QTest::addColumn<bool>("beforeLogin");
        QTest::addColumn<bool>("afterLogin");
        QTest::newRow("whiteboard") << "whiteboard_enable" << false << false << true;
        QTest::newRow("member list") << "member_list_visible" << false << false << true;
        // The configuration can also switch a feature off: the default true holds before login,
        // and login turns it to false.
        QTest::newRow("big room, default on") << "bigroom_message_enable" << true << true << false;
        QTest::newRow("join live") << "joinlive_window_visible" << false << false << true;
        // A name the configuration lacks gives the caller's default before and after login, which
        // this row and the next check with both defaults.
        QTest::newRow("unknown, default off") << "no_such_feature" << false << false << false;
        QTest::newRow("unknown, default on") << "no_such_feature" << true << true << true;
    }

    void featureEnabled()
    {
        QFETCH(QString, feature);
        QFETCH(bool, defaultValue);
        QFETCH(bool, beforeLogin);
        QFETCH(bool, afterLogin);
        core()->initRoomService();
        QCOMPARE(room()->isFeatureEnabled(feature, defaultValue), beforeLogin);
        QVERIFY(logIn());
        QCOMPARE(room()->isFeatureEnabled(feature, defaultValue), afterLogin);
        // Leaving the room gives the defaults again.
        emit room()->roomEngine()->roomManager()->leaveResult(0, QStringLiteral("room-1"));
        QCOMPARE(room()->isFeatureEnabled(feature, defaultValue), defaultValue);
    }

    void brokenFeaturesConfig()
    {
        // Has to come before initRoomService(), because the configuration is read during
        // initialisation.
        useBrokenFeatures();
        KivoLogCapture log;
        core()->initRoomService();
        QCOMPARE(log.matching("fail to load features config"),
                 QStringList{"[ERROR][RoomService][KivoRoomService::loadFeaturesConfig] fail to load features config"});
        QVERIFY(logIn());
        // With the program's configuration this feature is true after login, so getting the
        // default false shows that nothing was loaded. The login itself is not affected.
        QVERIFY(!room()->isFeatureEnabled("member_list_visible", false));
        QVERIFY(room()->isFeatureEnabled("bigroom_message_enable", true));
    }

    void brokenFeaturesConfigKeepsTheMap()
    {
        core()->initRoomService();
        QVERIFY(logIn());
        QVERIFY(room()->isFeatureEnabled("member_list_visible", false));
        useBrokenFeatures();
        // The first load filled the map from the valid configuration. This one fails, and the
        // values already loaded must stay in force for the room that is logged in.
        room()->loadFeaturesConfig();
        QVERIFY(room()->isFeatureEnabled("member_list_visible", false));
    }

    void missingFeaturesConfig()
    {
        useNoFeatures();
        KivoLogCapture log;
        core()->initRoomService();
        // An absent configuration is not reported at all, unlike one that cannot be parsed, which
        // logs an error.
        QVERIFY(!log.contains("features config"));
        QVERIFY(logIn());
        QVERIFY(!room()->isFeatureEnabled("member_list_visible", false));
    }
};

QTEST_MAIN(TestKivoRoomService)
#include "tst_kivoroomservice.moc"
