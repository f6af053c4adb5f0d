// The account service's sign-in flows, verification codes and passwords, organisation binding,
// tree and member search, and the country calling-code search.
#include "home/kivoaccountcontrollermanager.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/oscompat/kivotimescale.h"
#include "services/kivoaccountservice.h"
#include "services/kivoaccountserviceprivate.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "tests/services/kivoservicetestsupport.h"
#include "tests/support/kivologcapture.h"

#include <QtTest>

using AccountService::KivoAccountModel;
using AccountService::KivoOrganizationNode;

namespace {

// Two numbers, so that a code requested for the first can be tried with the second.
const QString kPhoneA = QStringLiteral("13800000001");
const QString kPhoneB = QStringLiteral("13800000002");

int callCount(const char *function)
{
    return KivoAppDCTesting::callsOf(QString::fromLatin1(function)).size();
}

// A sign-in answer: account text, parameters JSON, verify request number.
KivoAppDCScript loginAnswer(int error, const QByteArray &parameters = QByteArray("{}"), qint64 verifySeq = 0,
                            const QByteArray &account = QByteArray("bob@rilo.invalid"))
{
    // A verify number of 0 means that the answer names none; the service then goes on with the
    // number of the sign-in itself.
    KivoAppDCAnswer answer;
    answer.error = error;
    answer.text = parameters;
    answer.text2 = account;
    answer.value1 = verifySeq;
    return KivoAppDCScript::with(answer);
}

// The error and the state start at -1, which no test here expects, so a completion that never ran
// is recognised. The call counter also shows a completion that ran twice.
struct SignInResult
{
    int calls = 0;
    int error = -1;
    QString account;
    QVariantMap parameters;
    int state = -1;
};

// The returned function keeps only the pointer, so the result must live until the request is
// answered or its caller is gone. The second argument is not recorded.
KivoAccountService::SignInCompletion recordInto(SignInResult *result)
{
    return [result](int error, QString, QString account, QVariantMap parameters, int state) {
        ++result->calls;
        result->error = error;
        result->account = account;
        result->parameters = parameters;
        result->state = state;
    };
}

} // namespace

// As in the account service tests, each function and data row gets a fresh service. Replies are
// scripted before the request they answer, and numbers that the service remembers are read from
// its private part.
class TestKivoAccountSignIn : public QObject
{
    Q_OBJECT

private:
    KivoAccountService *m_service = nullptr;

    KivoAccountServicePrivate *priv() const { return m_service->findChild<KivoAccountServicePrivate *>(); }

    // Fills only the account record. The manager is not told and accountText stays empty, which
    // failedSignInKeepsTheAccount() relies on.
    void signedInAccount()
    {
        priv()->parseAccount(QVariantMap{{QStringLiteral("name"), QStringLiteral("Alice")}});
    }

private slots:
    // The scripted library and the short time scale have to be in place before the service is
    // made, since it may use both from the start.
    void init()
    {
        startScriptedLibrary();
        kivoSetTimeScale(0.02);
        m_service = new KivoAccountService();
        m_service->initialize();
    }

    // The service is deleted while the library is still there, and the time scale is reset because
    // it would otherwise carry over to whatever runs next.
    void cleanup()
    {
        delete m_service;
        m_service = nullptr;
        finishScriptedLibrary();
        kivoSetTimeScale(1.0);
    }

    // ---------- sign-in ----------

    void codeSignInOnlyForTheCodesPhoneAndSignsIn()
    {
        // The test expects a server configuration request after the sign-in, and the preference
        // that makes it belongs to this service, so it has to exist first.
        KivoCoreService *core = KivoCoreService::instance();
        core->initAppMiscService();
        core->appMiscService()->initialize();

        QVERIFY(m_service->requestVerificationCode(QStringLiteral("86"), 0, 1, kPhoneA, this,
                                                   [](int, QVariantMap, int) {}));
        // The service remembers the number of the code request together with the phone it was made
        // for; the sign-in below depends on both.
        const KivoSeq codeSeq = priv()->verificationSeq;
        QVERIFY(codeSeq != KivoAccountServicePrivate::kNoSeq);
        deliver();
        // Removes the code request from the journal, so that the empty journal after the refused
        // sign-in speaks for that call alone.
        KivoAppDCTesting::clearJournal();

        SignInResult result;
        // The code was requested for the other phone, so the service refuses by itself and the
        // library is never asked.
        QVERIFY(!m_service->loginWithVerificationCode(kPhoneB, QStringLiteral("123456"), this, recordInto(&result)));
        QVERIFY(KivoAppDCTesting::journal().isEmpty());

        KivoLogCapture log;
        QSignalSpy response(m_service, &KivoAccountService::loginResponse);
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserLogin,
                                     loginAnswer(0, QByteArrayLiteral("{\"name\":\"Bob\"}")));
        QVERIFY(m_service->loginWithVerificationCode(kPhoneA, QStringLiteral("123456"), this, recordInto(&result)));
        const QList<KivoAppDCCall> calls = KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_user_login_by_code"));
        QCOMPARE(calls.size(), 1);
        // The sign-in names the code request by its number, which ties the typed code to the
        // message that was sent.
        QCOMPARE(calls.first().args.value(0).toUInt(), codeSeq);
        deliver();

        QCOMPARE(result.calls, 1);
        QCOMPARE(result.error, 0);
        QCOMPARE(response.count(), 1);
        QCOMPARE(response.first().first().toBool(), true);
        QVERIFY(m_service->isLogined());
        QVERIFY(m_service->currentAccount());
        QCOMPARE(m_service->currentAccount()->m_name, QStringLiteral("Bob"));
        QCOMPARE(priv()->accountText, QStringLiteral("bob@rilo.invalid"));
        QCOMPARE(callCount("kivo_appdc_preference_server_config"), 1);
        // The password query follows the sign-in.
        QTRY_VERIFY_WITH_TIMEOUT(callCount("kivo_appdc_user_query_password_set") >= 1, 5000);
        // The code never reaches a log line.
        QVERIFY(!log.contains(QStringLiteral("123456")));
        // The log line keeps the phone but masks the code, so a sign-in can still be followed in
        // the log.
        QVERIFY(log.contains(QStringLiteral("source:13800000001, code:***")));

        core->uninitAppMiscService();
    }

    // Only errors 13 and 14 are turned into a state, from the pair type/status: 1/2 gives 100, 1/4
    // gives 101, 2/2 gives 102 and 2/4 gives 103. Another error, an unknown type or unreadable
    // parameters give 0, as the row with error 12 shows for the very pair that gives 103 with
    // error 13.
    void applicationState_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QByteArray>("parameters");
        QTest::addColumn<int>("state");
        QTest::newRow("13, 2/4") << 13 << QByteArray("{\"app_type\":2,\"app_status\":4}") << 103;
        QTest::newRow("12, 2/4") << 12 << QByteArray("{\"app_type\":2,\"app_status\":4}") << 0;
        QTest::newRow("14, 1/2") << 14 << QByteArray("{\"app_type\":1,\"app_status\":2}") << 100;
        QTest::newRow("13, 1/4") << 13 << QByteArray("{\"app_type\":1,\"app_status\":4}") << 101;
        QTest::newRow("14, 2/2") << 14 << QByteArray("{\"app_type\":2,\"app_status\":2}") << 102;
        QTest::newRow("13, 3/4") << 13 << QByteArray("{\"app_type\":3,\"app_status\":4}") << 0;
        QTest::newRow("13, no JSON") << 13 << QByteArray("not json") << 0;
    }

    // Each row is a failed sign-in, whatever its state. The completion gets the error unchanged,
    // the response signal says false, and neither the manager nor the account record may change.
    void applicationState()
    {
        QFETCH(int, error);
        QFETCH(QByteArray, parameters);
        QFETCH(int, state);
        SignInResult result;
        QSignalSpy response(m_service, &KivoAccountService::loginResponse);
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserLogin, loginAnswer(error, parameters));
        QVERIFY(m_service->loginWithMail(QStringLiteral("a@rilo.invalid"), QStringLiteral("secret"), this,
                                         recordInto(&result)));
        deliver();
        QCOMPARE(result.calls, 1);
        QCOMPARE(result.error, error);
        QCOMPARE(result.state, state);
        QCOMPARE(response.count(), 1);
        QCOMPARE(response.first().first().toBool(), false);
        QVERIFY(!m_service->isLogined());
        QVERIFY(m_service->currentAccount().isNull());
    }

    void verificationStepNamesTheVerifyNumber_data()
    {
        QTest::addColumn<qint64>("verifySeq");
        QTest::newRow("verify seq 0: the sign-in's own") << qint64(0);
        QTest::newRow("verify seq given") << qint64(4711);
    }

    // Error 10013 asks for a further verification step, and the service has to remember which
    // request that step belongs to.
    void verificationStepNamesTheVerifyNumber()
    {
        QFETCH(qint64, verifySeq);
        SignInResult result;
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserLogin, loginAnswer(10013, "{}", verifySeq));
        QVERIFY(m_service->loginWithMobile(QStringLiteral("86"), kPhoneA, QStringLiteral("secret"), this,
                                           recordInto(&result)));
        // Read before the answer arrives, so the comparison does not depend on what the answer
        // does to the stored number.
        const KivoSeq signInSeq = priv()->signInSeq;
        deliver();
        QCOMPARE(result.error, 10013);
        // With 4711 in the answer the next step names 4711; with 0 it names the sign-in's own
        // number.
        QCOMPARE(priv()->verificationSeq, verifySeq ? KivoSeq(verifySeq) : signInSeq);
    }

    void signInAfterTheScreenClosed()
    {
        // The object passed along with the completion stands for the screen that asked; the
        // completion may run only while it lives.
        QObject *screen = new QObject;
        SignInResult result;
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserLogin, loginAnswer(0, "{\"name\":\"Bob\"}"));
        QVERIFY(m_service->loginWithMail(QStringLiteral("a@rilo.invalid"), QStringLiteral("secret"), screen,
                                         recordInto(&result)));
        // Deleted while the request is still open, so the answer meets a caller that no longer
        // exists.
        delete screen;
        KivoLogCapture log;
        QSignalSpy response(m_service, &KivoAccountService::loginResponse);
        deliver();
        // Only the completion is skipped. The signal, the manager and the account are handled as
        // for any successful sign-in.
        QCOMPARE(result.calls, 0);
        QVERIFY(log.contains(QStringLiteral("CALLBACK IS NOT VALID!!! caller is nullptr")));
        QCOMPARE(response.count(), 1);
        QCOMPARE(response.first().first().toBool(), true);
        QVERIFY(m_service->isLogined());
        // The account-bound screens need the account, so it is filled all the same.
        QVERIFY(m_service->currentAccount());
        QCOMPARE(m_service->currentAccount()->m_name, QStringLiteral("Bob"));
        QCOMPARE(priv()->accountText, QStringLiteral("bob@rilo.invalid"));
    }

    void failedSignInKeepsTheAccount()
    {
        signedInAccount();
        SignInResult result;
        QSignalSpy response(m_service, &KivoAccountService::loginResponse);
        // The failed answer carries another name on purpose: if the service read the parameters in
        // spite of the error, the account would become Bob.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserLogin, loginAnswer(20, "{\"name\":\"Bob\"}"));
        QVERIFY(m_service->tryAutoLogin(this, recordInto(&result)));
        deliver();
        QCOMPARE(result.error, 20);
        QCOMPARE(response.first().first().toBool(), false);
        QCOMPARE(m_service->currentAccount()->m_name, QStringLiteral("Alice"));
        // loginAnswer() supplies an account text by default, so an empty text here shows that a
        // failed sign-in stores none.
        QVERIFY(priv()->accountText.isEmpty());
        // An answer nobody waits for: no manager call, no signal.
        emit priv()->accountEvent(999, 0, 6, QVariantMap());
        QCoreApplication::processEvents();
        QCOMPARE(response.count(), 1);
    }

    void preconditionsAndRefusals()
    {
        // Drops whatever the set-up has recorded, so the checks for an empty journal cover just
        // the calls of this test.
        KivoAppDCTesting::clearJournal();
        KivoLogCapture log;
        const auto noop = [](int, QString, QString, QVariantMap, int) {};
        QVERIFY(!m_service->loginWithMail(QString(), QStringLiteral("x"), this, noop));
        QVERIFY(!m_service->loginWithMobile(QStringLiteral("86"), kPhoneA, QString(), this, noop));
        // Two lines, one for the missing mail address and one for the missing password.
        QCOMPARE(log.matching(QStringLiteral("params is empty")).size(), 2);
        // The arguments are complete here, but no code was ever requested. The same holds for the
        // next call and for the code check, which continue a step that has not taken place.
        QVERIFY(!m_service->loginWithVerificationCode(kPhoneA, QStringLiteral("1"), this, noop));
        QVERIFY(!m_service->loginWithVerificationCodeAfterPassword(QStringLiteral("1"), this, noop));
        QVERIFY(!m_service->loginWithWeChat(QStringLiteral("app"), QString(), this, noop));
        QVERIFY(!m_service->checkVerificationCode(QStringLiteral("1"), this, [](int, QVariant) {}));
        QVERIFY(!m_service->signUpByWeChat(QStringLiteral("n"), QStringLiteral("p"), true, this,
                                           [](int, QString, QString, bool) {}));
        // The second argument selects the kind of request. The tests in this file use 0 for a
        // phone, 1 for mail and 2 for the second factor; 3 is refused before the library is
        // called.
        QVERIFY(!m_service->requestVerificationCode(QStringLiteral("86"), 3, 0, kPhoneA, this,
                                                    [](int, QVariantMap, int) {}));
        QVERIFY(KivoAppDCTesting::journal().isEmpty());
        QVERIFY(log.contains(QStringLiteral("fail to request verification code")));
        // With nothing pending the countdown answers 60 without asking the library.
        QCOMPARE(m_service->verificationCodeCountdown(), 60);
        QVERIFY(KivoAppDCTesting::journal().isEmpty());

        // A refused sign-in keeps the remembered numbers; a refused mail code takes the 0.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserLogin, KivoAppDCScript::refused());
        QVERIFY(!m_service->loginWithMail(QStringLiteral("a@rilo.invalid"), QStringLiteral("x"), this, noop));
        QVERIFY(log.contains(QStringLiteral("fail to login with mail")));
        // The number is taken over only from an accepted call, so a refused attempt does not
        // disturb a chain already begun.
        QCOMPARE(priv()->signInSeq, KivoAccountServicePrivate::kNoSeq);
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserVerificationCode, KivoAppDCScript::refused());
        QVERIFY(!m_service->requestVerificationCode(QString(), 1, 0, QStringLiteral("a@rilo.invalid"), this,
                                                    [](int, QVariantMap, int) {}));
        // 0 is what the refused call returned. Only the mail number takes it; the general
        // verification number stays as it was.
        QCOMPARE(priv()->mailCodeSeq, KivoSeq(0));
        QCOMPARE(priv()->verificationSeq, KivoAccountServicePrivate::kNoSeq);
    }

    // Success from the library is not enough: the answer must also name the request whose code was
    // checked. If it names none or another, the service replaces the 0 with its own error
    // 10001001. An error from the library, such as 30, is passed on and the number no longer
    // matters.
    void codeCheck_data()
    {
        QTest::addColumn<int>("libraryError");
        QTest::addColumn<bool>("ownNumber");
        QTest::addColumn<qint64>("verifySeq");
        QTest::addColumn<int>("error");
        QTest::newRow("confirmed for this request") << 0 << true << qint64(0) << 0;
        QTest::newRow("confirmed for none") << 0 << false << qint64(4294967295LL) << 10001001;
        QTest::newRow("confirmed for another") << 0 << false << qint64(5) << 10001001;
        QTest::newRow("library error") << 30 << false << qint64(5) << 30;
    }

    void codeCheck()
    {
        QFETCH(int, libraryError);
        QFETCH(bool, ownNumber);
        QFETCH(qint64, verifySeq);
        QFETCH(int, error);
        // A code must have been requested first, both because the check is refused otherwise and
        // because it sets the number the answer is compared with.
        QVERIFY(m_service->requestVerificationCode(QStringLiteral("86"), 0, 1, kPhoneA, this,
                                                   [](int, QVariantMap, int) {}));
        deliver();
        KivoAppDCAnswer answer;
        answer.error = libraryError;
        // The request number is not known when the data rows are built, so a row can only say that
        // the own number is meant, and it is filled in here.
        answer.value1 = ownNumber ? priv()->verificationSeq : verifySeq;
        answer.value2 = 1;
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserCheckVerificationCode, KivoAppDCScript::with(answer));
        int gotError = -1;
        QVariant gotValue;
        QVERIFY(m_service->checkVerificationCode(QStringLiteral("999999"), this, [&](int e, QVariant v) {
            gotError = e;
            gotValue = v;
        }));
        deliver();
        QCOMPARE(gotError, error);
        // The value is left out only for a library error. An answer for the wrong request still
        // passes it on, together with error 10001001.
        QCOMPARE(gotValue.toMap().isEmpty(), libraryError != 0);
    }

    // A registration can succeed without allowing a sign-in. The account record is then filled and
    // the password query started, but the account text is not kept.
    void registrationThatCannotSignIn()
    {
        QVERIFY(m_service->requestVerificationCode(QStringLiteral("86"), 0, 0, kPhoneA, this,
                                                   [](int, QVariantMap, int) {}));
        deliver();
        KivoAppDCAnswer answer;
        answer.text = QByteArrayLiteral("{\"name\":\"Carol\"}");
        answer.text2 = QByteArrayLiteral("carol@rilo.invalid");
        // This is the answer's word on whether the new account may sign in; it reaches the
        // completion as its last argument.
        answer.flag = false;
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserSignUp, KivoAppDCScript::with(answer));
        // Starts as true, so the completion has to change it for the test to pass.
        bool canLogin = true;
        QString account;
        QVERIFY(m_service->signUp(QStringLiteral("Carol"), QStringLiteral("pw"), QStringLiteral("carol@rilo.invalid"),
                                  this, [&](int, QString, QString a, bool c) {
                                      account = a;
                                      canLogin = c;
                                  }));
        deliver();
        QVERIFY(!canLogin);
        QCOMPARE(account, QStringLiteral("carol@rilo.invalid"));
        QVERIFY(priv()->accountText.isEmpty());
        QCOMPARE(m_service->currentAccount()->m_name, QStringLiteral("Carol"));
        // The password query follows the sign-in.
        QTRY_VERIFY_WITH_TIMEOUT(callCount("kivo_appdc_user_query_password_set") >= 1, 5000);
    }

    // Follow-up calls have to name the earlier request they continue. None of the earlier requests
    // is answered here, so the numbers must be remembered when a call is sent and not when its
    // answer comes.
    void chainsNameTheRememberedNumbers()
    {
        const auto noop = [](int, QString, QString, QVariantMap, int) {};
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserLogin, KivoAppDCScript::never());
        QVERIFY(m_service->loginWithWeChat(QStringLiteral("app"), QStringLiteral("auth"), this, noop));
        const KivoSeq signInSeq = priv()->signInSeq;
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserSignUp, KivoAppDCScript::never());
        QVERIFY(m_service->signUpByWeChat(QStringLiteral("Dan"), QStringLiteral("pw"), false, this,
                                          [](int, QString, QString, bool) {}));
        QVariantList args = KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_user_sign_up_by_wechat")).last().args;
        // The first argument is the number of the sign-in that is being completed, the second that
        // of the code request, or 0 when there is none.
        QCOMPARE(args.value(0).toUInt(), signInSeq);
        QCOMPARE(args.value(1).toUInt(), 0u); // no code was requested

        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserVerificationCode, KivoAppDCScript::never());
        QVERIFY(m_service->requestVerificationCode(QString(), 2, 0, QVariant(), this, [](int, QVariantMap, int) {}));
        QCOMPARE(KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_user_request_second_factor_code"))
                     .last().args.value(0).toUInt(),
                 signInSeq);
        // The code request has just replaced the remembered verification number, and the next
        // registration has to pick up this one.
        const KivoSeq codeSeq = priv()->verificationSeq;
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserSignUp, KivoAppDCScript::never());
        QVERIFY(m_service->signUpByWeChat(QStringLiteral("Dan"), QStringLiteral("pw"), false, this,
                                          [](int, QString, QString, bool) {}));
        args = KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_user_sign_up_by_wechat")).last().args;
        // The same registration as before now names the code request, where it sent 0 while no
        // code had been requested.
        QCOMPARE(args.value(1).toUInt(), codeSeq);
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserSignUp, KivoAppDCScript::never());
        QVERIFY(m_service->signUpByWeChat(QStringLiteral("Dan"), QStringLiteral("pw"), true, this,
                                          [](int, QString, QString, bool) {}));
        args = KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_user_sign_up_by_wechat")).last().args;
        // With the flag set to true the code number is left out, although a code request is still
        // remembered.
        QCOMPARE(args.value(1).toUInt(), 0u);

        // A password change names the password verification's number.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserVerifyPassword, KivoAppDCScript::never());
        QVERIFY(m_service->verifyPassword(QStringLiteral("old"), this, [](int) {}));
        // The password check stores its number in the same field as a code request, so the latest
        // verification of either sort is the one that counts.
        const KivoSeq verifySeq = priv()->verificationSeq;
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserResetPassword, KivoAppDCScript::never());
        KivoLogCapture log;
        QVERIFY(m_service->modifyPassword(QStringLiteral("new-secret"), this, [](int, QString, QString, bool) {}));
        QCOMPARE(KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_user_modify_password")).last().args.value(0).toUInt(),
                 verifySeq);
        // The new password is handed to the library but must not show up in the log.
        QVERIFY(!log.contains(QStringLiteral("new-secret")));
    }

    // ---------- organisation ----------

    void memberSearch_data()
    {
        // The row without members still expects the follow-up request with a count of 0, so the
        // service does not take a short cut for an empty result. A refused follow-up has to end in
        // the service's own error 10001001, since no answer will come.
        QTest::addColumn<bool>("followUpRefused");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("error");
        QTest::newRow("follow-up refused") << true << 0 << 10001001;
        QTest::newRow("no members") << false << 0 << 0;
        QTest::newRow("two members") << false << 2 << 0;
    }

    // The search has two steps. Its first answer gives only a number and a count; a second request
    // with these two values fetches the records, and the completion runs after that. Both replies
    // are scripted in advance because the second request is made while the first answer is
    // handled.
    void memberSearch()
    {
        QFETCH(bool, followUpRefused);
        QFETCH(int, records);
        QFETCH(int, error);
        KivoAppDCAnswer found;
        // The number 7 and the record count come back as the first and second argument of the
        // follow-up request, which is checked at the end.
        found.value1 = 7;
        found.value2 = records;
        KivoAppDCTesting::scriptNext(KivoAppDCReply::OrganizationSearchMember, KivoAppDCScript::with(found));
        if (followUpRefused) {
            KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceSelectedMembersFrom, KivoAppDCScript::refused());
        } else {
            KivoAppDCAnswer details;
            for (int i = 0; i < records; ++i)
                details.records.append(QVariantMap{{QStringLiteral("id"), 100 + i},
                                                   {QStringLiteral("name"), QStringLiteral("M%1").arg(i)}});
            KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceSelectedMembersFrom,
                                         KivoAppDCScript::with(details));
        }
        int gotError = -1;
        // Starts with one entry, so an empty result must really be written by the completion and
        // cannot be mistaken for the initial value.
        QVector<KivoAccountModel> members{KivoAccountModel()};
        QVERIFY(m_service->queryAccountBy(QStringLiteral("m"), 1, 2, 3, 4, this,
                                          [&](int e, QVector<KivoAccountModel> list) {
                                              gotError = e;
                                              members = list;
                                          }));
        QCOMPARE(KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_organization_search_member")).last().args,
                 (QVariantList{QStringLiteral("m"), 1, 2, 3, 4}));
        // One call covers both steps: the search answer and the answer to the request that it
        // triggers.
        deliver();
        QCOMPARE(gotError, error);
        QCOMPARE(members.size(), records);
        for (int i = 0; i < records; ++i)
            QCOMPARE(members.at(i).m_name, QStringLiteral("M%1").arg(i));
        const QVariantList followUp =
            KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_conference_get_selected_members_from")).last().args;
        QCOMPARE(followUp.value(0).toUInt(), 7u);
        QCOMPARE(followUp.value(1).toInt(), records);
        // The entry must be gone in each row, including the one where the follow-up was refused
        // and no further answer could remove it.
        QVERIFY(priv()->memberSearchTable.isEmpty());
    }

    // A status notice is not passed on at once. It starts a refresh, and the signal waits for the
    // answer, so listeners find an up-to-date account. Two notices before the refresh share one
    // request and one signal with the values of the last notice, here 3 and 2.
    void twoStatusNoticesGiveOneSignal()
    {
        signedInAccount();
        QSignalSpy changed(m_service, &KivoAccountService::organizationStatucChange);
        KivoAppDCTesting::injectOrganizationStatus(1, 1);
        KivoAppDCTesting::injectOrganizationStatus(3, 2);
        KivoAppDCAnswer self;
        self.record = QVariantMap{{QStringLiteral("id"), 42}, {QStringLiteral("name"), QStringLiteral("Alice")}};
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserSelfInfo, KivoAppDCScript::with(self));
        deliver();
        // Both notices have been handled by now, but the refresh is still waiting for its timer,
        // so no signal may have come.
        QCOMPARE(changed.count(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(callCount("kivo_appdc_user_get_self_info") == 1, 5000);
        deliver();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().value(0).toInt(), 3);
        QCOMPARE(changed.first().value(1).toInt(), 2);
    }

    // Walks one account through joining, leaving and cancelling. An accepted join sets the bind
    // status to 2, an accepted cancellation sets it to 1, and an accepted join also starts a
    // refresh.
    void organizationAnswers()
    {
        signedInAccount();
        m_service->currentAccount()->m_companyName = QStringLiteral("Old");
        int status = -1;
        // Replies of one kind are used in the order in which they are scripted: the first join
        // answer belongs to the empty name, the second to "Acme".
        KivoAppDCTesting::scriptNext(KivoAppDCReply::OrganizationJoin, KivoAppDCScript::error(0));
        KivoAppDCTesting::scriptNext(KivoAppDCReply::OrganizationJoin, KivoAppDCScript::error(0));
        KivoAppDCTesting::scriptNext(KivoAppDCReply::OrganizationCancelJoin, KivoAppDCScript::error(0));
        // A join for an empty name keeps the company names.
        QVERIFY(m_service->bindOrganization(QString(), this, [&](int e) { status = e; }));
        deliver();
        QCOMPARE(status, 0);
        QCOMPARE(m_service->currentAccount()->m_bindStatus, 2);
        QCOMPARE(m_service->currentAccount()->m_companyName, QStringLiteral("Old"));
        // 10 is the first delay of a new refresh, which shows that the join has requested one.
        QCOMPARE(priv()->lastRefreshDelayMs, 10);
        // The name is kept only until the answer to the join arrives and is then removed, whether
        // or not it was used.
        QVERIFY(priv()->organizationNames.isEmpty());

        QVERIFY(m_service->bindOrganization(QStringLiteral("Acme"), this, [&](int e) { status = e; }));
        deliver();
        QCOMPARE(m_service->currentAccount()->m_companyName, QStringLiteral("Acme"));
        QCOMPARE(m_service->currentAccount()->m_lastCompanyName, QStringLiteral("Acme"));

        // 10009 on leave refreshes but leaves the bind status.
        priv()->lastRefreshDelayMs = -1;
        KivoAppDCTesting::scriptNext(KivoAppDCReply::OrganizationLeave, KivoAppDCScript::error(10009));
        QVERIFY(m_service->unbindOrganization(this, [&](int e) { status = e; }));
        deliver();
        QCOMPARE(status, 10009);
        QCOMPARE(m_service->currentAccount()->m_bindStatus, 2);
        // The field was set to -1 before the call, so the 10 can only come from a refresh that
        // this answer has started.
        QCOMPARE(priv()->lastRefreshDelayMs, 10);

        QVERIFY(m_service->cancelBindOrganization(this, [&](int e) { status = e; }));
        deliver();
        QCOMPARE(status, 0);
        QCOMPARE(m_service->currentAccount()->m_bindStatus, 1);

        // A refused join remembers no name.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::OrganizationJoin, KivoAppDCScript::refused());
        KivoLogCapture log;
        QVERIFY(!m_service->bindOrganization(QStringLiteral("X"), this, [](int) {}));
        QVERIFY(log.contains(QStringLiteral("fail to bind organization")));
        QVERIFY(priv()->organizationNames.isEmpty());
    }

    void organizationTree_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("children");
        QTest::newRow("leaf") << QByteArray("{\"data\":[{\"id\":\"1\",\"name\":\"Acme\"}]}") << "Acme" << 0;
        QTest::newRow("two children")
            << QByteArray("{\"data\":[{\"id\":\"1\",\"name\":\"Acme\",\"children\":[{\"id\":\"2\"},{\"id\":\"3\"}]}]}")
            << "Acme" << 2;
        // Empty data and unreadable JSON are not reported as errors. The completion still gets a
        // root node, without a name or children, so a caller need not handle a null tree.
        QTest::newRow("empty data") << QByteArray("{\"data\":[]}") << QString() << 0;
        QTest::newRow("not json") << QByteArray("{") << QString() << 0;
    }

    void organizationTree()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, name);
        QFETCH(int, children);
        KivoAppDCTesting::scriptNext(KivoAppDCReply::OrganizationHierarchy, KivoAppDCScript::payload(json));
        // The completion hands the tree over to its receiver. The scoped pointer deletes it at the
        // end of the test, which is right only because the root has no parent that would delete it
        // as well.
        QScopedPointer<KivoOrganizationNode> root;
        int error = -1;
        QVERIFY(m_service->queryOrganizationHierarchy(this, [&](int e, KivoOrganizationNode *node) {
            error = e;
            root.reset(node);
        }));
        deliver();
        QCOMPARE(error, 0);
        QVERIFY(root);
        QVERIFY(!root->parent());
        QCOMPARE(root->m_name, name);
        QCOMPARE(root->childCount(), children);
    }

    // ---------- country calling codes ----------

    void countrySearch_data()
    {
        // The answer is turned into a flat list in which a heading letter is followed by its
        // countries. An answer that is not an array gives an empty list.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("lines");
        // "AB" is longer than one letter and gives no heading, while "B" does. The entry under it
        // has a code but no name, so its line is the empty name followed by " +1".
        QTest::newRow("letters and codes") << QByteArray("[{\"key\":\"AB\"},{\"key\":\"B\",\"data\":[{\"phoneCode\":\"1\"}]}]")
                                           << QStringList{QStringLiteral("B"), QStringLiteral(" +1")};
        // The lower-case "a" gives no heading. The empty entry still takes up a line, an empty one
        // without the plus sign, so entries and lines stay in step.
        QTest::newRow("lower-case key, empty entry")
            << QByteArray("[{\"key\":\"a\",\"data\":[{}, {\"countryName\":\"China\",\"phoneCode\":\"86\"}]}]")
            << QStringList{QString(), QStringLiteral("China +86")};
        QTest::newRow("not an array") << QByteArray("{\"key\":\"B\"}") << QStringList();
    }

    void countrySearch()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, lines);
        KivoAppDCTesting::scriptNext(KivoAppDCReply::CountrySearch, KivoAppDCScript::payload(json));
        uint gotSeq = 0;
        // A leftover value, so that the row with an empty result shows that the completion has
        // replaced the list.
        QStringList got{QStringLiteral("stale")};
        const uint seq = m_service->searchCountry(QStringLiteral("b"), this, [&](uint s, QStringList l) {
            gotSeq = s;
            got = l;
        });
        // 0 is reserved for a refused search, so a number from an accepted one must differ from
        // it.
        QVERIFY(seq != 0);
        deliver();
        // The completion receives the number that the call returned, which lets a caller tell the
        // answers of several searches apart.
        QCOMPARE(gotSeq, seq);
        QCOMPARE(got, lines);
    }

    // An error from the library still ends the search: the completion runs once with an empty list
    // and the table entry is removed, so a caller waiting for the result is released.
    void countrySearchErrorCompletesEmpty()
    {
        KivoAppDCTesting::scriptNext(KivoAppDCReply::CountrySearch, KivoAppDCScript::error(40));
        KivoLogCapture log;
        int calls = 0;
        QStringList got{QStringLiteral("stale")};
        const uint seq = m_service->searchCountry(QStringLiteral("b"), this, [&](uint, QStringList l) {
            ++calls;
            got = l;
        });
        deliver();
        QCOMPARE(calls, 1);
        QVERIFY(got.isEmpty());
        QVERIFY(priv()->countrySearchTable.isEmpty());
        QVERIFY(log.contains(QStringLiteral("search country failed, error code: 40, seq: %1").arg(seq)));

        KivoAppDCTesting::scriptNext(KivoAppDCReply::CountrySearch, KivoAppDCScript::refused());
        // A refused search returns 0, and the caller has to take that as the end of it.
        QCOMPARE(m_service->searchCountry(QStringLiteral("b"), this, [](uint, QStringList) {}), 0u);
        // Each call returns the same action object, so places that show the country code share one
        // text.
        QVERIFY(m_service->countryCodeAction() == m_service->countryCodeAction());
        QCOMPARE(m_service->countryCodeAction()->text(), QStringLiteral("+86"));
    }

    // The path is checked before the library is involved. An empty path and a missing file each
    // get a log line of their own, and the library sees only the file that exists.
    void countryConfigFile()
    {
        KivoLogCapture log;
        QVERIFY(!m_service->setCountryConfigFile(QString()));
        QVERIFY(log.contains(QStringLiteral("[ERROR][Entry][KivoAccountService::setCountryConfigFile] path is empty")));
        QVERIFY(!m_service->setCountryConfigFile(QStringLiteral("/nonexistent/country.json")));
        QVERIFY(log.contains(QStringLiteral("path does not exist")));
        QCOMPARE(callCount("kivo_appdc_country_set_config"), 0);

        QTemporaryFile file;
        // QTemporaryFile creates the file and its name only on open(), so this has to come before
        // fileName() is used. The file is removed when the object goes out of scope.
        QVERIFY(file.open());
        QVERIFY(m_service->setCountryConfigFile(file.fileName()));
        // The library gets the path with the separators of the platform: backslashes on Windows,
        // the unchanged path elsewhere.
        QCOMPARE(KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_country_set_config")).last().args.value(0).toString(),
                 QDir::toNativeSeparators(file.fileName()));
    }
};

// Each of the two test classes has its own QTEST_MAIN and so its own main(); they have to be built
// as separate programs.
QTEST_MAIN(TestKivoAccountSignIn)
#include "tst_kivoaccountsignin.moc"
