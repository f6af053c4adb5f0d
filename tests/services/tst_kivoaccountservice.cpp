// The account service: self-information refresh with back-off, password-set query, replies and
// notifications from the library, sign-out and the account controller manager.
#include "home/kivoaccountcontrollermanager.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/oscompat/kivotimescale.h"
#include "services/ikivoaccountcontrollers.h"
#include "services/ikivohomeparts.h"
#include "services/kivoaccountservice.h"
#include "services/kivoaccountserviceprivate.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "tests/services/kivoservicetestsupport.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoscopedtimescale.h"

#include <QScopeGuard>
#include <QtTest>

using AccountService::KivoAccountModel;

namespace {

// The names under which calls of the library are looked up in the journal; the waits in the tests
// poll the number of calls recorded for them.
const QString kSelfInfo = QStringLiteral("kivo_appdc_user_get_self_info");
const QString kPasswordSet = QStringLiteral("kivo_appdc_user_query_password_set");

// The home layer's parts as a test gives them: account controllers that record what they are told.
class RecordingControllers : public IKivoAccountControllers
{
public:
    // The list belongs to the caller and must outlive this object, because even the destructor
    // still appends to it.
    explicit RecordingControllers(QStringList *calls)
        : m_calls(calls)
    {
    }
    // Deletion is recorded as an event of its own, so a test can check that it comes after the
    // sign-out calls.
    ~RecordingControllers() override { m_calls->append(QStringLiteral("deleted")); }
    KivoAccountControllerManager *controllerManager() override { return nullptr; }
    bool isLogin() const override { return login; }
    void onAccountLoginSucceed() override { m_calls->append(QStringLiteral("succeed")); }
    void onAccountLoginFailed(int errorCode) override { m_calls->append(QStringLiteral("failed %1").arg(errorCode)); }
    void onAccountWillLogout() override { m_calls->append(QStringLiteral("will logout")); }
    void onAccountLogout() override { m_calls->append(QStringLiteral("logout")); }
    void followPreference(KivoPreference *) override { m_calls->append(QStringLiteral("follow")); }

    // Set directly by the test. The callbacks above only record and leave it alone, so a change in
    // the service's answer can only come from here.
    bool login = false;

private:
    QStringList *m_calls;
};

// One list takes both the creation call and the callbacks of the controllers, which gives a single
// order over both. A service that uses these parts has to be deleted before this object goes,
// since its controllers write into the list.
class RecordingHomeParts : public IKivoHomeParts
{
public:
    IKivoAccountControllers *createAccountControllers(KivoAccountService *) override
    {
        calls.append(QStringLiteral("create"));
        made = new RecordingControllers(&calls);
        // The caller takes ownership. Nothing here deletes the controllers, so the stored pointer
        // must not be used once the service is gone.
        return made;
    }

    QStringList calls;
    RecordingControllers *made = nullptr;
};

// The count covers the whole journal, not the time since the last look. A test that has seen six
// requests therefore waits for 7, not for 1.
int callCount(const QString &function)
{
    return KivoAppDCTesting::callsOf(function).size();
}

// The id is the one signIn() gives the account, so a record built here describes the same member
// under another name.
QVariantMap member(const QString &name, const QString &mail = QString())
{
    QVariantMap record;
    record.insert(QStringLiteral("id"), 42);
    record.insert(QStringLiteral("name"), name);
    record.insert(QStringLiteral("email"), mail);
    record.insert(QStringLiteral("is_user"), 1);
    return record;
}

KivoAppDCScript memberAnswer(int error, const QVariantMap &record = QVariantMap())
{
    KivoAppDCAnswer answer;
    answer.error = error;
    answer.record = record;
    // Without a record the answer carries a null record instead of an empty one, so
    // memberAnswer(0) means success with no member data.
    answer.nullRecord = record.isEmpty();
    return KivoAppDCScript::with(answer);
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so a test starts
// with a fresh service. The usual course is to script the library's reply, make the request, wait
// until it is in the journal and then let deliver() hand over the answer.
class TestKivoAccountService : public QObject
{
    Q_OBJECT

private:
    KivoAccountService *m_service = nullptr;

    // The private part is looked up anew on each call as a child of the current service, so no
    // pointer survives into the next test. It needs an existing service.
    KivoAccountServicePrivate *priv() const { return m_service->findChild<KivoAccountServicePrivate *>(); }

    // Makes a signed-in state without any library request. The account record, the text sent at
    // sign-out and the manager's flag are separate pieces of state, and isLogined() follows only
    // the last one, so all three are set here. It needs initialize() to have made the manager.
    void signIn(const QString &name)
    {
        QVariantMap json;
        json.insert(QStringLiteral("name"), name);
        json.insert(QStringLiteral("id"), 42);
        priv()->parseAccount(json);
        priv()->accountText = QStringLiteral("alice@example.org");
        m_service->controllerManager()->onAccountLoginSucceed();
    }

    // Waits for the next self-information request, then answers it.
    bool nextAttempt(int expectedCalls)
    {
        // The outcome is returned because a QVERIFY in a helper would leave only the helper and
        // not the test. The 5000 ms are real time, while the service's own delays are shortened by
        // the time scale.
        if (!QTest::qWaitFor([&] { return callCount(kSelfInfo) >= expectedCalls; }, 5000))
            return false;
        deliver();
        return true;
    }

private slots:
    // The library is started and the time scale set before the service exists, so nothing the
    // service does during construction or initialize() runs without them.
    void init()
    {
        startScriptedLibrary();
        kivoSetTimeScale(0.02);
        m_service = new KivoAccountService();
        m_service->initialize();
    }

    // Qt Test also calls this after a failed check. The service goes before the library it uses,
    // and the time scale is put back because it outlives the test object; tests may therefore
    // change the scale without restoring it.
    void cleanup()
    {
        delete m_service;
        m_service = nullptr;
        finishScriptedLibrary();
        kivoSetTimeScale(1.0);
    }

    void initializeCreatesOneManager()
    {
        KivoAccountControllerManager *manager = m_service->controllerManager();
        QVERIFY(manager);
        QCOMPARE(manager->parent(), m_service);
        // A repeated initialize() must keep the existing manager, because others may already hold
        // the pointer.
        m_service->initialize();
        QCOMPARE(m_service->controllerManager(), manager);
        QVERIFY(!m_service->isLogined());
        QVERIFY(m_service->currentAccount().isNull());
        // The country-code action exists from construction and is shared.
        QVERIFY(priv()->countryCodeAction);
        QCOMPARE(priv()->countryCodeAction->text(), QStringLiteral("+86"));
    }

    // The service reaches the account-bound controllers only through the home layer's registered
    // parts: without them it goes without controllers (signed out, sign-out still works); with
    // them it makes one set, tells it the sign-out in order, reads its flag and deletes it.
    void controllersComeFromTheRegisteredHomeLayer()
    {
        IKivoHomeParts *const program = IKivoHomeParts::registered();
        QVERIFY(program);
        // The registration is shared by the whole program, and a failed check returns early, so
        // only a scope guard makes sure that later tests find the real home layer again.
        const auto restore = qScopeGuard([program] { IKivoHomeParts::setRegistered(program); });

        IKivoHomeParts::setRegistered(nullptr);
        auto *bare = new KivoAccountService();
        bare->initialize();
        QVERIFY(!bare->controllerManager());
        QVERIFY(!bare->accountControllers());
        QVERIFY(!bare->isLogined());
        // Neither controllers nor an account exist at this point, so sign-out has to cope with
        // both missing.
        bare->logout();
        delete bare;

        RecordingHomeParts home;
        IKivoHomeParts::setRegistered(&home);
        auto *service = new KivoAccountService();
        service->initialize();
        // The second call must not ask for another set; the next check still finds a single
        // "create".
        service->initialize();
        QCOMPARE(home.calls, QStringList{QStringLiteral("create")});
        QCOMPARE(service->accountControllers(), home.made);
        QVERIFY(!service->isLogined());
        // No callback accompanies this change, so the service has to read the flag at the time of
        // the question and not keep a copy.
        home.made->login = true;
        QVERIFY(service->isLogined());
        service->logout();
        delete service;
        // The whole list is compared, so an extra callback would fail the test just as a missing
        // or misplaced one would. "deleted" at the end shows that the service owns the controllers
        // and tells them of the sign-out first.
        QCOMPARE(home.calls, (QStringList{QStringLiteral("create"), QStringLiteral("will logout"),
                                          QStringLiteral("logout"), QStringLiteral("deleted")}));
    }

    // Attempt i is checked twice: the gap before it against the delay of the previous failure, and
    // the delay chosen after it against its own entry in the table.
    void refreshBacksOffAndResetsAfterSuccess()
    {
        // With the 0.02 from init() a delay of 500 ms would last 10 ms, less than the 15 ms of
        // slack allowed below, and the lower bound would prove nothing. At 0.1 it lasts 50 ms.
        kivoSetTimeScale(0.1);
        for (int i = 0; i < 6; ++i)
            KivoAppDCTesting::scriptNext(KivoAppDCReply::UserSelfInfo, memberAnswer(10500));
        QElapsedTimer clock;
        clock.start();
        m_service->requestSelfUpdate();
        // Even the first attempt is not sent at once but after 10 ms, which lets requests made
        // shortly after one another share one call.
        QCOMPARE(priv()->lastRefreshDelayMs, 10);

        // After each failure the next attempt waits 500, 500, 1000, 3000, 5000, 5000 ms.
        const QList<int> delays{500, 500, 1000, 3000, 5000, 5000};
        qint64 previous = 0;
        for (int i = 0; i < delays.size(); ++i) {
            QVERIFY2(QTest::qWaitFor([&] { return callCount(kSelfInfo) >= i + 1; }, 10000),
                     "no self-information request");
            const qint64 now = clock.elapsed();
            if (i > 0) {
                // The attempt does not come before the previous failure's (scaled) delay; a coarse
                // timer may fire up to 5 % early, and the slack covers the polling of the wait.
                const qint64 gap = now - previous;
                // Example: after a delay of 500 the scaled value is 50, and 95 % of it is 47, so a
                // gap of 32 ms still passes. After 3000 the limit is 285, so the gap must be at
                // least 270 ms.
                QVERIFY2(gap + 15 >= kivoScaledMs(delays.at(i - 1)) * 95 / 100, qPrintable(QString::number(gap)));
            }
            previous = now;
            deliver();
            // The next delay is chosen while the failure is handled, so it can be read before the
            // next request goes out. For the fourth failure (i = 3) it is 3000.
            QCOMPARE(priv()->lastRefreshDelayMs, delays.at(i));
        }
        QCOMPARE(callCount(kSelfInfo), 6);

        // The seventh attempt succeeds; a later failure starts the back-off from 500 again.
        kivoSetTimeScale(0.02);
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserSelfInfo, memberAnswer(0, member(QStringLiteral("Alice"))));
        QVERIFY(nextAttempt(7));
        // The property counts failed attempts, for instance 1 after a single failure, and a
        // success sets it back to 0.
        QCOMPARE(m_service->property("count_self_upd_self_req").toInt(), 0);
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserSelfInfo, memberAnswer(10500));
        m_service->requestSelfUpdate();
        QVERIFY(nextAttempt(8));
        // Without the reset this failure would stay at the end of the table and wait 5000.
        QCOMPARE(priv()->lastRefreshDelayMs, 500);
    }

    // A refused call has no answer to deliver, so the failure must be noticed when the call
    // returns. That is why the delay is already 500 without deliver().
    void refusedRefreshRetriesWithBackOff()
    {
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserSelfInfo, KivoAppDCScript::refused());
        // Success without a member record is enough to end the back-off.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserSelfInfo, memberAnswer(0));
        m_service->requestSelfUpdate();
        QVERIFY(QTest::qWaitFor([] { return callCount(kSelfInfo) >= 1; }, 5000));
        QCOMPARE(priv()->lastRefreshDelayMs, 500);
        QVERIFY(nextAttempt(2));
        QCOMPARE(m_service->property("count_self_upd_self_req").toInt(), 0);
    }

    void twoRequestsWithinTheFirstDelaySendOne()
    {
        // At 0.02 the first delay of 10 ms would shrink to a fraction of a millisecond; full time
        // keeps the window open for both calls.
        const KivoScopedTimeScale fullTime(1.0);
        // A request that stays unanswered can cause no follow-up, so the count and the timer show
        // what the two calls alone did.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserSelfInfo, KivoAppDCScript::never());
        m_service->requestSelfUpdate();
        m_service->requestSelfUpdate();
        QTRY_COMPARE(callCount(kSelfInfo), 1);
        // Nothing else is scheduled: no second request can follow.
        QCOMPARE(priv()->refreshTimer, -1);
    }

    // The action is used up by the first completed refresh: the second one still changes the name,
    // but the counter stays at 1.
    void refreshUpdatesTheAccountAndRunsTheActionOnce()
    {
        signIn(QStringLiteral("Alice"));
        QSignalSpy updated(m_service, &KivoAccountService::selfUpdated);
        int actions = 0;
        priv()->afterRefreshAction = [&actions] { ++actions; };

        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserSelfInfo,
                                     memberAnswer(0, member(QStringLiteral("Alicia"), QStringLiteral("a@b.c"))));
        m_service->requestSelfUpdate();
        QVERIFY(nextAttempt(1));
        QCOMPARE(m_service->currentAccount()->m_name, QStringLiteral("Alicia"));
        QVERIFY(updated.count() >= 1);
        QCOMPARE(actions, 1);

        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserSelfInfo, memberAnswer(0, member(QStringLiteral("Al"))));
        m_service->requestSelfUpdate();
        QVERIFY(nextAttempt(2));
        QCOMPARE(m_service->currentAccount()->m_name, QStringLiteral("Al"));
        QCOMPARE(actions, 1);
    }

    // An answer never creates an account. The signal and the waiting action still come once, so
    // whoever waits for the end of the refresh is not left hanging.
    void refreshWithoutAccountCopiesNothing()
    {
        QSignalSpy updated(m_service, &KivoAccountService::selfUpdated);
        int actions = 0;
        priv()->afterRefreshAction = [&actions] { ++actions; };
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserSelfInfo, memberAnswer(0, member(QStringLiteral("Bob"))));
        m_service->requestSelfUpdate();
        QVERIFY(nextAttempt(1));
        QVERIFY(m_service->currentAccount().isNull());
        QCOMPARE(updated.count(), 1);
        QCOMPARE(actions, 1);
    }

    // Error 0 and error 18 are both final answers, "set" and "not set". Another error, here 10500,
    // says nothing about the password and leads to another query.
    void passwordQuery_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("passwordSet");
        QTest::addColumn<bool>("retries");
        QTest::newRow("set") << 0 << true << false;
        QTest::newRow("not set") << 18 << false << false;
        QTest::newRow("failure") << 10500 << false << true;
    }

    void passwordQuery()
    {
        QFETCH(int, error);
        QFETCH(bool, passwordSet);
        QFETCH(bool, retries);
        signIn(QStringLiteral("Alice"));
        // The flag starts as the opposite of the expected value, so the answer has to write it. In
        // the "set" row it starts as false.
        m_service->currentAccount()->m_passwordSet = !passwordSet;
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserPasswordSet, KivoAppDCScript::error(error));
        // Keeps the retry of the failure row open, so that it neither completes nor schedules a
        // third query.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserPasswordSet, KivoAppDCScript::never());
        priv()->restartPasswordQueryTimer(KivoAccountServicePrivate::kFirstAttemptMs);
        QVERIFY(QTest::qWaitFor([] { return callCount(kPasswordSet) >= 1; }, 5000));
        deliver();
        // After a failure the flag has no defined value to check; only the two final answers are
        // compared.
        if (!retries)
            QCOMPARE(m_service->currentAccount()->m_passwordSet, passwordSet);
        if (retries)
            QTRY_COMPARE(callCount(kPasswordSet), 2);
        // The retry (never answered) is the last: no query is scheduled any more.
        QCOMPARE(priv()->passwordQueryTimer, -1);
        QCOMPARE(callCount(kPasswordSet), retries ? 2 : 1);
    }

    void answersAfterSignOutTouchNoAccount()
    {
        signIn(QStringLiteral("Alice"));
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserPasswordSet, KivoAppDCScript::error(0));
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserSelfInfo, memberAnswer(0, member(QStringLiteral("Eve"))));
        priv()->restartPasswordQueryTimer(KivoAccountServicePrivate::kFirstAttemptMs);
        m_service->requestSelfUpdate();
        // Both requests must be out before the sign-out. Otherwise logout() would stop the timers,
        // no answer would be on its way and the test would check nothing.
        QVERIFY(QTest::qWaitFor([] { return callCount(kPasswordSet) >= 1 && callCount(kSelfInfo) >= 1; }, 5000));
        m_service->logout();
        deliver(); // the answers arrive for a signed-out service
        QVERIFY(m_service->currentAccount().isNull());
    }

    // -1 is the idle value of both timer ids. The failed refresh leaves its retry timer running
    // and the query timer is started by hand, so logout() finds both active.
    void signOutStopsTimersAndResetsCounters()
    {
        signIn(QStringLiteral("Alice"));
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserSelfInfo, memberAnswer(10500));
        m_service->requestSelfUpdate();
        QVERIFY(nextAttempt(1));
        QCOMPARE(m_service->property("count_self_upd_self_req").toInt(), 1);
        priv()->restartPasswordQueryTimer(1000);
        m_service->logout();
        QCOMPARE(priv()->refreshTimer, -1);
        QCOMPARE(priv()->passwordQueryTimer, -1);
        QCOMPARE(m_service->property("count_self_upd_self_req").toInt(), 0);
        QCOMPARE(callCount(kSelfInfo), 1);
        QCOMPARE(callCount(kPasswordSet), 0);
    }

    // Sign-out has to hand the account text to the library, clear all that belongs to the account,
    // and unload in a fixed order that the log lines make visible.
    void logoutOrder()
    {
        KivoCoreService *core = KivoCoreService::instance();
        core->initAppMiscService();
        core->appMiscService()->initialize();
        KivoPreference *preference = core->appMiscService()->preference();
        KivoAppDCTesting::setServerConfig(QByteArrayLiteral("{\"allow_use_camera\":false}"));
        preference->updateServerConfig();
        deliver();
        QCOMPARE(preference->getServerConfig(2), QVariant(false));

        signIn(QStringLiteral("Alice"));
        // These stand for a code request and a sign-in still in progress; logout() must bring them
        // back to kNoSeq so that the next user cannot continue them.
        priv()->verificationSeq = 5;
        priv()->signInSeq = 6;
        priv()->codeSource = QStringLiteral("13800000000");
        QVERIFY(m_service->isLogined());
        KivoAppDCTesting::clearJournal();
        KivoLogCapture log;
        QSignalSpy done(m_service, &KivoAccountService::logoutResponse);

        m_service->logout();

        QCOMPARE(done.count(), 1);
        QVERIFY(m_service->currentAccount().isNull());
        QVERIFY(!m_service->isLogined());
        QCOMPARE(priv()->verificationSeq, KivoAccountServicePrivate::kNoSeq);
        QCOMPARE(priv()->signInSeq, KivoAccountServicePrivate::kNoSeq);
        QVERIFY(priv()->codeSource.isNull());
        QVERIFY(priv()->accountText.isEmpty());
        const QList<KivoAppDCCall> calls = KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_user_logout"));
        QCOMPARE(calls.size(), 1);
        // The text reaches the library although accountText is empty afterwards, so it has to be
        // passed on before it is cleared.
        QCOMPARE(calls.first().args.value(0).toString(), QStringLiteral("alice@example.org"));
        // The next account does not read the previous company's switches.
        QCOMPARE(preference->getServerConfig(2), QVariant(1));

        const QStringList lines = log.lines();
        // QStringList::indexOf() matches the whole line, hence the leading ".*". It returns -1 for
        // no match, so the first check anchors the order and a missing later line fails its
        // comparison too.
        const int account = lines.indexOf(QRegularExpression(".*\\[Entry\\]\\[KivoAccountService::logout\\] account:.*"));
        const int willLeave = lines.indexOf(QRegularExpression(".*unload for account will leave$"));
        const int leave = lines.indexOf(QRegularExpression(".*unload for account leave$"));
        QVERIFY(account >= 0);
        QVERIFY(willLeave > account);
        QVERIFY(leave > willLeave);

        // Without an account: the library still hears the sign-out, with an empty text.
        log.clear();
        m_service->logout();
        QVERIFY(log.contains(QStringLiteral("[Entry][KivoAccountService::logout] account is null")));
        QCOMPARE(KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_user_logout")).last().args.value(0).toString(),
                 QString());
        // The response signal also comes for a sign-out without an account, so a caller may wait
        // for it in either case.
        QCOMPARE(done.count(), 2);

        // cleanup() does not do this, and the core service is reached through instance(), so the
        // test itself removes what it set up there.
        core->uninitAppMiscService();
    }

    // isLogined() follows the manager. A failed sign-in leaves it false, the announcement of a
    // sign-out leaves it true, so code running at that moment still sees a signed-in service, and
    // a kick-out clears it.
    void managerFlag()
    {
        KivoAccountControllerManager *manager = m_service->controllerManager();
        KivoLogCapture log;
        manager->onAccountLoginFailed(10013);
        QVERIFY(!m_service->isLogined());
        QVERIFY(log.contains(QStringLiteral("[ERROR][AccountCtrlManager][KivoAccountControllerManager::onAccountLoginFailed] error code: 10013, account enter failed")));
        manager->onAccountLoginSucceed();
        QVERIFY(m_service->isLogined());
        manager->onAccountWillLogout();
        QVERIFY(m_service->isLogined());
        manager->onAccountKickout(3);
        QVERIFY(!m_service->isLogined());
        QVERIFY(log.contains(QStringLiteral("reason: 3, account kickoutd")));
    }

    void notifications()
    {
        signIn(QStringLiteral("Alice"));
        QSignalSpy changed(m_service, &KivoAccountService::accountChanged);
        QSignalSpy updated(m_service, &KivoAccountService::selfUpdated);

        // The text belongs to an account other than the signed-in one and is passed on as it is.
        // The member change below is the one that alters the current account.
        KivoAppDCTesting::injectAccountUpdate(QStringLiteral("bob@example.org"));
        KivoAppDCTesting::injectMemberChange(member(QStringLiteral("Alice B")));
        deliver();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), QStringLiteral("bob@example.org"));
        QCOMPARE(updated.count(), 1);
        QCOMPARE(m_service->currentAccount()->m_name, QStringLiteral("Alice B"));

        // Member synchronisation starts a refresh; share-file and hierarchy ones do nothing.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserSelfInfo, KivoAppDCScript::never());
        KivoAppDCTesting::injectSynchronize(0);
        KivoAppDCTesting::injectSynchronize(1);
        deliver();
        // Checked before the third kind is injected, so that the later request can only come from
        // that one.
        QCOMPARE(priv()->refreshTimer, -1);
        QCOMPARE(callCount(kSelfInfo), 0);
        KivoAppDCTesting::injectSynchronize(2);
        deliver();
        QVERIFY(QTest::qWaitFor([] { return callCount(kSelfInfo) == 1; }, 5000));
    }

    // This differs from a refresh answer, which raises selfUpdated even without an account: a
    // member change with nobody signed in is dropped without a signal.
    void memberChangeWithoutAccountDoesNothing()
    {
        QSignalSpy updated(m_service, &KivoAccountService::selfUpdated);
        KivoAppDCTesting::injectMemberChange(member(QStringLiteral("Mallory")));
        deliver();
        QCOMPARE(updated.count(), 0);
        QVERIFY(m_service->currentAccount().isNull());
    }

    void serviceMessages_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("messages");
        QTest::addColumn<QString>("line");
        QTest::newRow("message") << QByteArray("[{\"msg_type\":3,\"content\":\"plan expires\"}]") << 1
                                 << QStringLiteral("messageId : 3, content: plan expires");
        QTest::newRow("not json") << QByteArray("[{") << 0 << QStringLiteral("json parse error:");
        QTest::newRow("no type") << QByteArray("[{\"content\":\"x\"}]") << 0
                                 << QStringLiteral("jsonValues do not contains msg_type");
        // An object at the top level is valid JSON, so it ends with the message for a missing type
        // and not with a parse error.
        QTest::newRow("no array") << QByteArray("{\"msg_type\":1,\"content\":\"x\"}") << 0
                                  << QStringLiteral("jsonValues do not contains msg_type");
    }

    void serviceMessages()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, messages);
        QFETCH(QString, line);
        KivoLogCapture log;
        QSignalSpy spy(m_service, &KivoAccountService::appDCMessageNotify);
        KivoAppDCTesting::injectUserMessage(json);
        deliver();
        QCOMPARE(spy.count(), messages);
        QVERIFY(log.contains(line));
        // The arguments are read only when a signal is expected, because first() must not be
        // called on an empty list.
        if (messages) {
            QCOMPARE(spy.first().at(0).toInt(), 3);
            QCOMPARE(spy.first().at(1).toString(), QStringLiteral("plan expires"));
        }
    }

    // The events are emitted on the private object itself, which reaches keys and request numbers
    // that the scripted library would not produce. processEvents() then handles whatever the
    // emission has queued.
    void dispatcherEdges()
    {
        signIn(QStringLiteral("Alice"));
        KivoLogCapture log;
        QSignalSpy updated(m_service, &KivoAccountService::selfUpdated);

        // Keys outside the table and keys without work: only the first log line.
        for (int key : {33, 16, 21, 30, 31})
            emit priv()->accountEvent(9, 0, key, QVariant());
        QCoreApplication::processEvents();
        QCOMPARE(updated.count(), 0);
        QCOMPARE(log.matching(QStringLiteral("seq:9, code:0, key:")).size(), 5);

        // A self-information answer for a caller that is gone: warned, nothing happens.
        QObject *caller = new QObject;
        int calls = 0;
        // The request is entered under number 77 and its caller deleted before the answer comes,
        // so the table has to notice by itself that the caller is gone.
        QVERIFY(priv()->profileTable.store(77, caller, [&calls](int, KivoAccountModel) { ++calls; }));
        delete caller;
        emit priv()->accountEvent(77, 0, 11, KivoAccountServicePrivate::memberRecordToMap(nullptr));
        QCoreApplication::processEvents();
        QCOMPARE(calls, 0);
        QCOMPARE(updated.count(), 0);
        QVERIFY(log.contains(QStringLiteral(
            "[WARN][Entry][KivoAccountServicePrivate::onAccountEvent] CALLBACK IS NOT VALID!!! caller is nullptr")));
        // The entry is taken out even though its callback could not run; otherwise it would stay
        // in the table for good.
        QVERIFY(!priv()->profileTable.contains(77));

        // An answer nobody waits for is dropped without a line.
        log.clear();
        emit priv()->accountEvent(78, 0, 5, QVariant());
        QCoreApplication::processEvents();
        QVERIFY(!log.contains(QStringLiteral("CALLBACK IS NOT")));
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc file has to be
// included after it.
QTEST_MAIN(TestKivoAccountService)
#include "tst_kivoaccountservice.moc"
