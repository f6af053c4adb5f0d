// The room login handler on the room service's own engine, driven through the room engine's
// test face: entering with a token or with parameters, what the data-collection library is
// told, failures, connection events, removals and leaving.
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivomeetingroom/kivomeetingroom.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/localbackend/kivolocalroomtoken.h"
#include "platform/oscompat/kivotimescale.h"
#include "services/roomlogin/kivoroomloginhandler.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoteststart.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Fetched again at each use, like the helpers below, so no test holds on to a service across the
// teardown and set-up between tests.
KivoCoreService *core()
{
    return KivoCoreService::instance();
}

// Looked up anew on each call, because init() and cleanup() bring the room service up and down
// around each test and loginRightAfterCreation() does it once more in mid-test. A handler pointer
// kept across those calls could dangle.
KivoRoomLoginHandler *handler()
{
    return core()->roomService()->loginHandler();
}

// Relies on init() having called KivoRoomEngineTesting::instance() first. This helper asks for the
// active face instead of making one, so it belongs inside a running test, before cleanup()
// destroys the face.
KivoRoomEngineTesting *engineFace()
{
    return KivoRoomEngineTesting::active();
}

// Builds a token in the encoding of the local backend. The asserts depend on these values: meeting
// id "r1", user id "8" and user name "Otto" come back in the data-collection calls and log lines
// that enterWithTokenThenRemoval() compares.
QString roomToken(const QString &meetingId = QStringLiteral("r1"))
{
    KivoLocalRoomToken token;
    token.meetingId = meetingId;
    token.number = QStringLiteral("123456789");
    token.title = QStringLiteral("Review");
    token.hostId = 5;
    token.hostName = QStringLiteral("Hanna");
    token.userId = QStringLiteral("8");
    token.userName = QStringLiteral("Otto");
    return QString::fromLatin1(token.encode());
}

// The prefix stops after the colons on purpose. A test appends the method name and the closing
// bracket, so kRoomLog + "login] ..." matches "[RoomLoginHandler][KivoRoomLoginHandler::login]
// ...".
const QString kRoomLog = QStringLiteral("[RoomLoginHandler][KivoRoomLoginHandler::");

} // namespace

// Qt Test runs the private slots as tests: initTestCase() once, then init() and cleanup() around
// each test and each data row. A test therefore starts with a new room service and a handler that
// remembers no earlier token.
class TestKivoRoomLoginHandler : public QObject
{
    Q_OBJECT

private:
    // The deployment set in initTestCase() lives in this directory. Being a member, it stays until
    // the test object goes, which is after the last test.
    QTemporaryDir m_dir;

    // Logs in with the token (or the stored parameters for an empty one) and waits for the
    // entry to settle.
    static bool loginAndSettle(const QString &token)
    {
        // Both spies exist before login() is called, so that no signal of the entry can slip past
        // them.
        QSignalSpy succeeded(handler(), &KivoRoomLoginHandler::loginSucceed);
        QSignalSpy available(handler(), &KivoRoomLoginHandler::canLogin);
        // A refused login() ends here at once thanks to the short circuit; otherwise a refusal
        // would cost the full 30 second wait.
        if (!handler()->login(token) || !succeeded.wait(30000))
            return false;
        // The entry settles in the same turn: the machine is not available any more.
        return available.count() == 1 && available.first().first() == false && handler()->isLoggedIn();
    }

private slots:
    void initTestCase()
    {
        // Process-wide preparation, done once and before init() creates the first service. The
        // deployment written below has its section header but no keys.
        kivoSetTimeScale(0.05);
        KivoRoomEngine::registerMetaType();
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\n"));
    }

    void init()
    {
        // The data-collection library's test journal and the engine's test face are prepared
        // before the services start, and cleanup() resets both after the services are gone. Keep
        // that nesting: the handler talks to both while it lives.
        KivoAppDCTesting::reset();
        KivoRoomEngineTesting::instance();
        core()->initAppMiscService();
        core()->appMiscService()->initialize();
        core()->initRoomService();
        // The spy can be attached after initRoomService() because the handler announces its
        // readiness from the event loop, not during creation. Waiting for it lets the tests call
        // login() without meeting the "machine NOT ready" refusal.
        QSignalSpy canLogin(handler(), &KivoRoomLoginHandler::canLogin);
        QVERIFY(canLogin.wait(30000));
        QCOMPARE(canLogin.first(), QVariantList{true});
        // Drops whatever the start of the services recorded. Tests that expect exactly one
        // kivo_appdc_set_company_info call, or none at all, count from an empty journal.
        KivoAppDCTesting::clearJournal();
    }

    // Takes down the room service first and the engine's test face after the services, since the
    // handler and room service may still call into the engine while they shut down. leaveRefused()
    // counts such calls during a teardown.
    void cleanup()
    {
        core()->uninitRoomService();
        core()->uninitDocumentService();
        core()->uninitAppMiscService();
        KivoRoomEngineTesting::destroy();
        KivoAppDCTesting::reset();
    }

    void enterWithTokenThenRemoval()
    {
        // The company id is sent with the reply to the entry. It is expected back as 7u in the
        // data-collection call and as "extra info: 7" in the log.
        engineFace()->setEnterExtraInfo({{"company_id", 7}});
        // Both values differ from the ones a room without settings gets, which
        // enterWithParameters() shows to be strategy 3 and noise suppression on. The checks for 2
        // and off further down would fail if the room's settings were not applied.
        engineFace()->setRoomConfig("traffic_control_strategy", 2);
        engineFace()->setRoomConfig("enable_noise_suppress", 0);
        KivoLogCapture log;
        QSignalSpy progress(handler(), &KivoRoomLoginHandler::loginProgress);
        QSignalSpy succeeded(handler(), &KivoRoomLoginHandler::loginSucceed);
        const QString token = roomToken();

        QVERIFY(handler()->login(token));
        // The command is posted: entering starts with the event loop.
        QVERIFY(progress.isEmpty());
        // The first progress signal says true when entering begins. The matching false has been
        // sent by the time loginSucceed is seen, so a progress display can rely on the pair.
        QVERIFY(progress.wait(30000));
        QCOMPARE(progress.first(), QVariantList{true});
        QCOMPARE(engineFace()->callCount(KivoRoomOperations::ManagerEnterWithToken), 1);
        QCOMPARE(engineFace()->callCount(KivoRoomOperations::ManagerEnter), 0);
        QVERIFY(log.contains(kRoomLog + "login] login token = ***"));
        // The masked line above is not enough by itself: this makes sure the token does not appear
        // in another captured line either.
        QVERIFY(!log.contains(token));

        QVERIFY(succeeded.wait(30000));
        QCOMPARE(progress.last(), QVariantList{false});
        QVERIFY(handler()->isLoggedIn());

        // The identity of the meeting went to the data-collection library.
        const QList<KivoAppDCCall> company = KivoAppDCTesting::callsOf("kivo_appdc_set_company_info");
        QCOMPARE(company.size(), 1);
        // The extra info carried an id but no name, so the name goes out as an empty string beside
        // 7 and the application's own id.
        QCOMPARE(company.first().args, (QVariantList{7u, QString(), kivo_base_get_appid()}));
        QCOMPARE(KivoAppDCTesting::callsOf("kivo_appdc_set_room_id").first().args, QVariantList{"r1"});
        QCOMPARE(KivoAppDCTesting::callsOf("kivo_appdc_set_user_info").first().args, (QVariantList{"8", "Otto"}));
        QCOMPARE(KivoAppDCTesting::callsOf("kivo_appdc_set_ct1").size(), 1);
        QCOMPARE(KivoAppDCTesting::callsOf("kivo_appdc_set_ct2").size(), 1);
        QVERIFY(log.contains(kRoomLog + "onLogin] error code: 0, room id: r1, extra info: 7"));
        QVERIFY(log.contains(QStringLiteral("onLogin] sync data to AppDC, roomId: r1, userId: 8, userName: Otto, "
                                            "companyId: 7, companyName: , appId: %1").arg(kivo_base_get_appid())));
        // The room's stream settings were applied.
        KivoStreamManager *streams = core()->roomService()->roomEngine()->streamManager();
        QCOMPARE(streams->trafficStrategy(), 2);
        QVERIFY(!streams->isNoiseSuppressEnabled());

        // Made after the entry has settled, so these spies hold just what the removal causes. The
        // canLogin(false) of the entry is not among the signals counted at the end.
        QSignalSpy kickout(handler(), &KivoRoomLoginHandler::kickout);
        QSignalSpy available(handler(), &KivoRoomLoginHandler::canLogin);
        log.clear();
        // The engine's reason is 5 and the custom reason "10012". The custom one is a usable
        // number and wins, so kickout reports 10012; removalReasons() covers the texts that fall
        // back to 5.
        engineFace()->injectKickout(5, "10012");
        QVERIFY(kickout.wait(30000));
        QCOMPARE(kickout.first(), QVariantList{10012});
        QCOMPARE(progress.last(), QVariantList{false});
        QVERIFY(!handler()->isLoggedIn());
        QVERIFY(log.contains(kRoomLog + "onLoginStateChanged] fatal: kickout"));
        QVERIFY(log.contains(kRoomLog + "notifyUi] room state:1, room reason:3, error code:10012"));
        // The machine runs again, so a new login would be taken.
        QCOMPARE(available.count(), 1);
        QCOMPARE(available.first(), QVariantList{true});
    }

    void enterWithParameters()
    {
        // An empty token makes the handler enter with these parameters when it has no earlier
        // token. Room id, user id and role reach the engine call in that order; the title and user
        // name are not among its arguments.
        handler()->setLoginParams({{"room_id", "room-7"},
                                   {"room_title", "Standup"},
                                   {"user_id", "u-3"},
                                   {"user_name", "Ada"},
                                   {"role", 4}});
        QVERIFY(loginAndSettle(QString()));
        const KivoEngineCall call = engineFace()->lastCall(KivoRoomOperations::ManagerEnter);
        QCOMPARE(call.args, (QVariantList{"room-7", "u-3", 4}));
        QCOMPARE(engineFace()->callCount(KivoRoomOperations::ManagerEnterWithToken), 0);
        // Without a company from the room: id 0 and an empty name; default stream settings.
        QCOMPARE(KivoAppDCTesting::callsOf("kivo_appdc_set_company_info").first().args,
                 (QVariantList{0u, QString(), kivo_base_get_appid()}));
        KivoStreamManager *streams = core()->roomService()->roomEngine()->streamManager();
        QCOMPARE(streams->trafficStrategy(), 3);
        QVERIFY(streams->isNoiseSuppressEnabled());

        // Logged in: a new login answers true and sends nothing.
        KivoLogCapture log;
        // The true answer means the caller's wish is already met, not that a command was sent. The
        // unchanged call counts below prove that neither way of entering was used again.
        QVERIFY(handler()->login(roomToken()));
        QCOMPARE(log.matching(kRoomLog + "login]"), QStringList{"[WARN]" + kRoomLog + "login] already login, abort"});
        QCOMPARE(engineFace()->callCount(KivoRoomOperations::ManagerEnter), 1);
        QCOMPARE(engineFace()->callCount(KivoRoomOperations::ManagerEnterWithToken), 0);
    }

    // With both an earlier token and stored parameters at hand, an empty token means the earlier
    // token. Even a token whose entry failed is remembered, which lets a caller retry after an
    // error.
    void emptyTokenEntersWithTheLastToken()
    {
        // The scripted error stays in force until clearScript() below, so the first entry fails
        // with 20002 and the second, with the same token, goes through.
        engineFace()->replyError(KivoRoomOperations::ManagerEnterWithToken, 20002);
        QSignalSpy failed(handler(), &KivoRoomLoginHandler::loginFailed);
        handler()->setLoginParams({{"room_id", "room-7"}, {"user_id", "u-3"}});
        QVERIFY(handler()->login(roomToken()));
        QVERIFY(failed.wait(30000));
        QCOMPARE(failed.first(), QVariantList{20002});
        // A failed entry hands nothing to the data-collection library.
        QVERIFY(KivoAppDCTesting::callsOf("kivo_appdc_set_room_id").isEmpty());
        QVERIFY(!handler()->isLoggedIn());

        engineFace()->clearScript(KivoRoomOperations::ManagerEnterWithToken);
        QVERIFY(loginAndSettle(QString()));
        // Two calls with a token and none with parameters: the retry did not fall back to
        // "room-7".
        QCOMPARE(engineFace()->callCount(KivoRoomOperations::ManagerEnterWithToken), 2);
        QCOMPARE(engineFace()->callCount(KivoRoomOperations::ManagerEnter), 0);
    }

    // The first row fails on a token that cannot be decoded, the second on parameters that lack
    // room_id. The second needs a handler without an earlier token, or the empty token would reuse
    // that one and the parameters would not be looked at.
    void enterRefused_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("line");
        QTest::newRow("unreadable token") << "tok" << QVariantMap() << "fatal: enterWithToken failed";
        QTest::newRow("parameters without a room") << QString() << QVariantMap{{"user_id", "u-3"}}
                                                   << "fatal: enter failed";
    }

    void enterRefused()
    {
        QFETCH(QString, token);
        QFETCH(QVariantMap, params);
        QFETCH(QString, line);
        handler()->setLoginParams(params);
        QSignalSpy failed(handler(), &KivoRoomLoginHandler::loginFailed);
        QSignalSpy progress(handler(), &KivoRoomLoginHandler::loginProgress);
        KivoLogCapture log;
        // login() answers true even for input that cannot work, since it just posts the command.
        // The refusal arrives later as loginFailed(-1), so callers must listen to the signal and
        // not rely on the answer.
        QVERIFY(handler()->login(token));
        QVERIFY(failed.wait(30000));
        QVERIFY(log.contains("[ERROR]" + kRoomLog + "onLoginStateChanged] " + line));
        QCOMPARE(failed.first(), QVariantList{-1});
        // One true and one false: a refused entry still closes the progress it opened.
        QCOMPARE(progress.count(), 2);
        QCOMPARE(progress.last(), QVariantList{false});
        QVERIFY(log.contains(kRoomLog + "onLoginStateChanged] fatal: login failed"));
        QVERIFY(log.contains(kRoomLog + "notifyUi] room state:1, room reason:1, error code:-1"));
    }

    // Right after the room service is created the login is taken; it starts once the machine runs.
    void loginRightAfterCreation()
    {
        // Replaces the service that init() has already waited for, so that login() meets a machine
        // that has not come up. The spies below are attached to the new handler.
        core()->uninitRoomService();
        core()->initRoomService();
        QSignalSpy failed(handler(), &KivoRoomLoginHandler::loginFailed);
        QSignalSpy succeeded(handler(), &KivoRoomLoginHandler::loginSucceed);
        QSignalSpy available(handler(), &KivoRoomLoginHandler::canLogin);
        KivoLogCapture log;
        QVERIFY(handler()->login(roomToken()));
        QVERIFY(failed.isEmpty());
        QVERIFY(!log.contains("machine NOT ready"));
        QVERIFY(succeeded.wait(30000));
        QVERIFY(handler()->isLoggedIn());
        // The machine came up, then the settled entry stopped it.
        QCOMPARE(available.count(), 2);
        QCOMPARE(available.first(), QVariantList{true});
        QCOMPARE(available.last(), QVariantList{false});
        QVERIFY(failed.isEmpty());
        QCOMPARE(engineFace()->callCount(KivoRoomOperations::ManagerEnterWithToken), 1);
    }

    // After a meeting was left the machine stays stopped: a login is refused at once.
    void loginAfterLeavingIsRefused()
    {
        QVERIFY(loginAndSettle(roomToken()));
        QSignalSpy logouted(handler(), &KivoRoomLoginHandler::logouted);
        handler()->logout();
        QTRY_COMPARE_WITH_TIMEOUT(logouted.count(), 1, 30000);
        QSignalSpy failed(handler(), &KivoRoomLoginHandler::loginFailed);
        QSignalSpy progress(handler(), &KivoRoomLoginHandler::loginProgress);
        KivoLogCapture log;
        // Unlike an entry that fails in the engine, this refusal is both the return value and a
        // loginFailed(-1) sent during the call. That is why the count is checked without waiting.
        QVERIFY(!handler()->login(roomToken()));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first(), QVariantList{-1});
        QVERIFY(log.contains("[WARN]" + kRoomLog + "login] machine NOT ready, so can NOT login now, abort"));
        QVERIFY(progress.isEmpty());
        // The one call is the first entry, so the refused login did not reach the engine.
        QCOMPARE(engineFace()->callCount(KivoRoomOperations::ManagerEnterWithToken), 1);
    }

    // A custom reason replaces the engine's reason 5 when it parses as a number other than -1.
    // "10012" is reported as 10012, while "abc", an empty text and "-1" are reported as 5.
    void removalReasons_data()
    {
        QTest::addColumn<QString>("customReason");
        QTest::addColumn<int>("reported");
        QTest::newRow("number") << "10012" << 10012;
        QTest::newRow("not a number") << "abc" << 5;
        QTest::newRow("empty") << QString() << 5;
        QTest::newRow("minus one") << "-1" << 5;
    }

    void removalReasons()
    {
        QFETCH(QString, customReason);
        QFETCH(int, reported);
        QVERIFY(loginAndSettle(roomToken()));
        QSignalSpy kickout(handler(), &KivoRoomLoginHandler::kickout);
        engineFace()->injectKickout(5, customReason);
        QVERIFY(kickout.wait(30000));
        QCOMPARE(kickout.first(), QVariantList{reported});
    }

    void connectionEvents()
    {
        // The second argument of injectDisconnect() decides between two cases. With true the break
        // is temporary, networkBroken is sent and the login stays; with false the meeting is over,
        // disconnect is sent and the handler logs out.
        QSignalSpy broken(handler(), &KivoRoomLoginHandler::networkBroken);
        QSignalSpy reconnect(handler(), &KivoRoomLoginHandler::reconnect);
        QSignalSpy disconnect(handler(), &KivoRoomLoginHandler::disconnect);
        QSignalSpy ending(handler(), &KivoRoomLoginHandler::conferenceEndding);

        // Not logged in: a temporary break and a reconnect emit nothing.
        engineFace()->injectDisconnect(3, true);
        engineFace()->injectReconnect(0);
        // Gives a queued delivery the chance to arrive, so the empty spies below mean that nothing
        // was sent and not that it was still on its way.
        QCoreApplication::processEvents();
        QVERIFY(broken.isEmpty());
        QVERIFY(reconnect.isEmpty());

        QVERIFY(loginAndSettle(roomToken()));
        engineFace()->injectDisconnect(3, true);
        QCOMPARE(broken.count(), 1);
        QCOMPARE(broken.first(), QVariantList{3});
        engineFace()->injectReconnect(0);
        QCOMPARE(reconnect.count(), 1);
        QCOMPARE(reconnect.first(), QVariantList{0});
        QVERIFY(handler()->isLoggedIn());

        engineFace()->injectConferenceEnd("ended by host");
        QCOMPARE(ending.count(), 1);
        QCOMPARE(ending.first(), QVariantList{"ended by host"});

        engineFace()->injectDisconnect(12, false);
        // The final disconnect takes a turn of the event loop, in contrast to the temporary break
        // above, which is checked straight after its injection.
        QVERIFY(disconnect.wait(30000));
        QCOMPARE(disconnect.first(), QVariantList{12});
        QVERIFY(!handler()->isLoggedIn());
        engineFace()->injectDisconnect(3, true);
        engineFace()->injectReconnect(0);
        // Both counts still stand at one from the logged-in phase: connection events are ignored
        // again once the login has ended.
        QCOMPARE(broken.count(), 1);
        QCOMPARE(reconnect.count(), 1);
    }

    void logout()
    {
        KivoLogCapture log;
        QSignalSpy willLogout(handler(), &KivoRoomLoginHandler::willLogout);
        QSignalSpy logouted(handler(), &KivoRoomLoginHandler::logouted);
        handler()->logout();
        // The whole list is compared after filtering on the handler's tag, so the single warning
        // must be all it logs when there is nothing to leave.
        QCOMPARE(log.lines().filter(QStringLiteral("[RoomLoginHandler]")),
                 QStringList{"[WARN]" + kRoomLog + "logout] not login now, no necessary for logout"});
        QVERIFY(willLogout.isEmpty());
        QCOMPARE(engineFace()->callCount(KivoRoomOperations::ManagerLeave), 0);

        QVERIFY(loginAndSettle(roomToken()));
        QSignalSpy progress(handler(), &KivoRoomLoginHandler::loginProgress);
        log.clear();
        handler()->logout();
        // willLogout is sent inside logout(), before the leave is answered, while logouted waits
        // for the result. Listeners can use the time between them while the room still exists.
        QCOMPARE(willLogout.count(), 1);
        QVERIFY(log.contains(kRoomLog + "logout] try logout, invoke sdk leave, logouting = true"));
        QCOMPARE(engineFace()->lastCall(KivoRoomOperations::ManagerLeave).args, (QVariantList{QString(), false}));
        QVERIFY(logouted.wait(30000));
        QVERIFY(!handler()->isLoggedIn());
        QCOMPARE(progress.count(), 1);
        QCOMPARE(progress.first(), QVariantList{false});
        QVERIFY(!core()->roomService()->roomEngine()->roomManager()->currentRoom());
    }

    void leaveUnderWay()
    {
        QVERIFY(loginAndSettle(roomToken()));
        // The leave stays unanswered, which holds the handler in the state between willLogout and
        // logouted for as long as the test needs.
        engineFace()->replyNever(KivoRoomOperations::ManagerLeave);
        QSignalSpy logouted(handler(), &KivoRoomLoginHandler::logouted);
        handler()->logout();
        KivoLogCapture log;
        QVERIFY(!handler()->login(roomToken()));
        // Only the handler's own lines: other services' callbacks of the sign-in may still log.
        QCOMPARE(log.lines().filter(QStringLiteral("[RoomLoginHandler]")),
                 QStringList{"[WARN]" + kRoomLog + "login] logouting now, abort"});
        QVERIFY(handler()->isLoggedIn());
        QVERIFY(logouted.isEmpty());

        // Plays the missing answer by hand. Until this result arrives isLoggedIn() stays true, and
        // the result alone completes the logout, within the same call.
        emit core()->roomService()->roomEngine()->roomManager()->leaveResult(0, "r1");
        QCOMPARE(logouted.count(), 1);
        QVERIFY(!handler()->isLoggedIn());
    }

    void leaveRefused()
    {
        QVERIFY(loginAndSettle(roomToken()));
        // Here the leave call itself is turned down, so no leave result will follow. The handler
        // has to finish the logout on its own or it would stay in the leaving state.
        engineFace()->refuse(KivoRoomOperations::ManagerLeave);
        QSignalSpy willLogout(handler(), &KivoRoomLoginHandler::willLogout);
        QSignalSpy logouted(handler(), &KivoRoomLoginHandler::logouted);
        QSignalSpy progress(handler(), &KivoRoomLoginHandler::loginProgress);
        handler()->logout();
        // The meeting still ends here, as after a leave result.
        QCOMPARE(willLogout.count(), 1);
        QCOMPARE(logouted.count(), 1);
        QVERIFY(!handler()->isLoggedIn());
        QCOMPARE(progress.count(), 1);
        QCOMPARE(progress.first(), QVariantList{false});
        // No second leave from the room service's teardown.
        core()->uninitRoomService();
        // The one call is the refused one. The teardown sees a handler that is no longer logged in
        // and sends nothing more.
        QCOMPARE(engineFace()->callCount(KivoRoomOperations::ManagerLeave), 1);
    }
};

// The Q_OBJECT class is defined in a source file, not a header, so its moc output has to be
// included after it.
QTEST_MAIN(TestKivoRoomLoginHandler)
#include "tst_kivoroomloginhandler.moc"
