// The local backend's account answers: sign-in with the seeded demo account, verification codes
// through the outbox, automatic sign-in, self information, organisation tree and the
// member-search chain with its follow-up sent from the library thread.
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "platform/oscompat/kivotimescale.h"
#include "tests/support/kivoscopedtimescale.h"
#include "tests/support/kivoteststart.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One shape for the answers of most callbacks, so that tests can read them alike. v1 and v2 depend
// on the callback: a sign-in puts its verification request in v1, a sign-up adds in v2 whether the
// account can sign in, and a search stores its search id and hit count.
struct Reply
{
    KivoSeq seq = 0;
    int error = 0;
    QByteArray json;
    QByteArray account;
    QVariantMap record;
    QVariantList records;
    quint32 v1 = 0;
    quint32 v2 = 0;
};

// Collects answers in order of arrival. The lock is needed because callbacks come from the library
// thread once deterministic mode is off. all() hands out a copy, so a test can look through it
// while further answers arrive.
struct Box
{
    std::mutex mutex;
    QList<Reply> replies;
    void add(const Reply &r)
    {
        std::lock_guard<std::mutex> lock(mutex);
        replies.append(r);
    }
    QList<Reply> all()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return replies;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        replies.clear();
    }
};

// The user pointer must be the Box given at registration. The texts are copied into byte arrays,
// so the reply does not depend on the library's buffers after the callback returns.
void loginCb(KivoSeq seq, int error, uint32_t verifySeq, int, const char *account, const char *json, void *ud)
{
    Reply r;
    r.seq = seq;
    r.error = error;
    r.v1 = verifySeq;
    r.account = account;
    r.json = json;
    static_cast<Box *>(ud)->add(r);
}

void textCb(KivoSeq seq, int error, const char *text, void *ud)
{
    Reply r;
    r.seq = seq;
    r.error = error;
    r.json = text;
    static_cast<Box *>(ud)->add(r);
}

// An answer may come without a record; the map then stays empty and the error tells the outcome.
void memberCb(KivoSeq seq, int error, const KivoMemberRecord *record, void *ud)
{
    Reply r;
    r.seq = seq;
    r.error = error;
    if (record)
        r.record = KivoAppDCTesting::memberRecordToMap(*record);
    static_cast<Box *>(ud)->add(r);
}

// A count of 0 leaves the list empty and does not touch the records pointer.
void membersCb(KivoSeq seq, int error, const KivoMemberRecord *records, int count, void *ud)
{
    Reply r;
    r.seq = seq;
    r.error = error;
    for (int i = 0; i < count; ++i)
        r.records.append(KivoAppDCTesting::memberRecordToMap(records[i]));
    static_cast<Box *>(ud)->add(r);
}

// Passed as user pointer to searchCb, which needs more than a Box. followUp is atomic because the
// library thread writes it and the test thread reads it.
struct SearchChain
{
    Box box;
    std::atomic<KivoSeq> followUp{0};
};

// As the account service does: the follow-up goes out from the library thread.
void searchCb(KivoSeq seq, int error, uint32_t searchId, uint32_t count, void *ud)
{
    // Registered with a SearchChain and not a Box, unlike the other callbacks here.
    auto *chain = static_cast<SearchChain *>(ud);
    Reply r;
    r.seq = seq;
    r.error = error;
    r.v1 = searchId;
    r.v2 = count;
    chain->box.add(r);
    // The number is stored after the request has been sent, so a test must wait until the library
    // is idle before it compares followUp with the answer's number. A failed search sends no
    // follow-up.
    if (error == 0)
        chain->followUp = kivo_appdc_conference_get_selected_members_from(searchId, count);
}

} // namespace

class TestKivoAppDCAccount : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void passwordSignIn_data();
    void passwordSignIn();
    void automaticSignInNeedsStoredSession();
    void codeSignInThroughOutbox();
    void selfInformationAndTree();
    void memberSearchChain();
    void signUpAndChangePassword();
    void memberChangesAreSynchronised();
    void bindingNeedsACheckedCodeForThatNumber();
    void bindingNamedByTheCodeRequest();
    void countryCodeIsPartOfThePhoneNumber();
    void signUpKeepsOnlyAVerifiedMailAddress();
    void codesResistGuessingAndExpire();
    void aClientKeepsItsLatestCodesOnly();
    void passwordChangeNeedsTheEnteredCode();
    void passwordCheckBelongsToItsMemberAndExpires();
    void codePurposes_data();
    void codePurposes();
    void resetAndActivationUseTheCheckedCode();
    void mailRegistrationJoinsTheVerifiedPhone();
    void sessionTokenLivesInAnOwnerOnlyFile();
    void filesAreOwnerOnly();
    void uninitWaitsForARequestAtWork();

private:
    QTemporaryDir m_dir;
    // Data folder of the current test; init() gives each run a new one below m_dir.
    QString m_folder;
    Box m_login;
    Box m_code;
    Box m_text;
    // Takes the single-member answers as well as the lists of selected members, and in some tests
    // the binding answers too. Which one last() gives depends on what was requested last.
    Box m_members;
    SearchChain m_search;
};

void TestKivoAppDCAccount::initTestCase()
{
    // The deployment settings must be in place before the library starts, because the seeded demo
    // account gets its password from them.
    QVERIFY(KivoTestStart::useDeployment(m_dir.path(),
                                         "[deployment]\n"
                                         "local_demo_password=test-pass-1\n"));
}

void TestKivoAppDCAccount::init()
{
    // init() also runs for each data row, so the counter gives misc1, misc2 and so on. Each run
    // starts with a newly seeded store and without an outbox, which codePurposes depends on.
    static int round = 0;
    m_folder = m_dir.filePath(QStringLiteral("misc%1").arg(++round));
    QVERIFY(KivoTestStart::startLibrary(m_folder, 1));
    m_login.clear();
    m_code.clear();
    m_text.clear();
    m_members.clear();
    m_search.box.clear();
    // The boxes are members of the test object and outlive the library run, so the user pointers
    // stay valid until cleanup() takes the callbacks back.
    kivo_appdc_user_reg_login_callback(loginCb, &m_login);
    kivo_appdc_user_reg_verification_code_callback(textCb, &m_code);
    kivo_appdc_user_reg_self_info_callback(memberCb, &m_members);
    kivo_appdc_organization_reg_get_hierarchy_callback(textCb, &m_text);
    kivo_appdc_organization_reg_search_member_callback(searchCb, &m_search);
    kivo_appdc_conference_reg_get_selected_members_from_callback(membersCb, &m_members);
}

void TestKivoAppDCAccount::cleanup()
{
    // The library stops before the callbacks are removed; uninit returns after a request at work
    // has ended, so none is left to use them. A test may have stopped the library itself, as
    // uninitWaitsForARequestAtWork does, and a second stop is accepted.
    kivo_appdc_uninit();
    kivo_appdc_user_reg_login_callback(nullptr, nullptr);
    kivo_appdc_user_reg_verification_code_callback(nullptr, nullptr);
    kivo_appdc_user_reg_self_info_callback(nullptr, nullptr);
    kivo_appdc_organization_reg_get_hierarchy_callback(nullptr, nullptr);
    kivo_appdc_organization_reg_search_member_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_get_selected_members_from_callback(nullptr, nullptr);
}

void TestKivoAppDCAccount::passwordSignIn_data()
{
    QTest::addColumn<bool>("byMail");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("error");
    // The mixed-case spelling must find the seeded address, and the answer gives it in lower case.
    QTest::newRow("mail") << true << "Demo@Rilo.invalid" << "test-pass-1" << 0;
    QTest::newRow("mail, wrong password") << true << "demo@rilo.invalid" << "nope" << 10003;
    // An unknown mail address answers 9 and an unknown phone number 8, while a known account with
    // a wrong password answers 10003.
    QTest::newRow("mail, unknown") << true << "nobody@rilo.invalid" << "test-pass-1" << 9;
    QTest::newRow("mobile") << false << "13800000000" << "test-pass-1" << 0;
    QTest::newRow("mobile, unknown") << false << "13900000000" << "test-pass-1" << 8;
    // This member exists but has no password yet, which is answered differently from a wrong
    // password.
    QTest::newRow("member without password") << false << "13800000002" << "" << 10013;
}

void TestKivoAppDCAccount::passwordSignIn()
{
    QFETCH(bool, byMail);
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(int, error);
    const KivoSeq seq = byMail ? kivo_appdc_user_login_by_mail(account.toUtf8().constData(), password.toUtf8().constData())
                               : kivo_appdc_user_login_by_mobile("+86", account.toUtf8().constData(),
                                                                 password.toUtf8().constData());
    // A request number of 0 means the library did not take the request, and no answer would
    // follow.
    QVERIFY(seq != 0);
    // One request gives exactly one answer, for refused sign-ins as well as for accepted ones.
    QCOMPARE(KivoAppDCTesting::pump(), 1);
    const QList<Reply> replies = m_login.all();
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies.first().seq, seq);
    QCOMPARE(replies.first().error, error);
    // The account details are checked for a successful sign-in only; the other rows end with the
    // error.
    if (error == 0) {
        const QJsonObject json = QJsonDocument::fromJson(replies.first().json).object();
        QCOMPARE(json.value("id").toInt(), 10001);
        QCOMPARE(json.value("company_name").toString(), QStringLiteral("Rilo Demo Company"));
        QVERIFY(json.value("service").isObject());
        QVERIFY(json.value("user_account").toObject().contains("conference_time"));
        // The account is the mail address even for the row that signed in by phone number.
        QCOMPARE(replies.first().account, QByteArray("demo@rilo.invalid"));
    }
}

void TestKivoAppDCAccount::automaticSignInNeedsStoredSession()
{
    kivo_appdc_user_auto_login();
    KivoAppDCTesting::pump();
    // The folder is new, so there is no session to take up yet.
    QCOMPARE(m_login.all().last().error, KIVO_APPDC_ERR_NO_SESSION);

    kivo_appdc_user_login_by_mail("demo@rilo.invalid", "test-pass-1");
    KivoAppDCTesting::pump();
    QCOMPARE(m_login.all().last().error, 0);

    // A new run of the library finds the session in the store.
    kivo_appdc_uninit();
    // The same folder gives the new run the same store. The callbacks registered before the stop
    // still serve it, as the answers below reach m_login without a new registration.
    QVERIFY(kivo_appdc_init("RiloVideoConference", 1, m_folder.toUtf8().constData()));
    KivoAppDCTesting::pump();
    kivo_appdc_user_auto_login();
    KivoAppDCTesting::pump();
    QCOMPARE(m_login.all().last().error, 0);

    // Signing out ends the stored session as well, so the automatic sign-in queued behind it is
    // refused. Both run in one pump, in the order they were sent.
    kivo_appdc_user_logout("demo@rilo.invalid");
    kivo_appdc_user_auto_login();
    KivoAppDCTesting::pump();
    QCOMPARE(m_login.all().last().error, KIVO_APPDC_ERR_NO_SESSION);
}

void TestKivoAppDCAccount::codeSignInThroughOutbox()
{
    const KivoSeq codeSeq = kivo_appdc_user_request_mobile_code("86", "13800000000", 4);
    QVERIFY(codeSeq != 0);
    // Before the request has been handled the countdown stands at its full 60.
    QCOMPARE(kivo_appdc_user_get_code_countdown(codeSeq), 60); // not sent yet
    KivoAppDCTesting::pump();
    QCOMPARE(m_code.all().size(), 1);
    QCOMPARE(m_code.all().first().error, 0);
    QVERIFY(kivo_appdc_user_get_code_countdown(codeSeq) <= 1);

    QFile outbox(QDir(m_folder).filePath("verification-outbox.txt"));
    QVERIFY(outbox.open(QIODevice::ReadOnly));
    const QString line = QString::fromUtf8(outbox.readAll()).trimmed();
    QVERIFY(line.contains("13800000000"));
    // The code is the last word of the line. Trimming comes first, because otherwise the line
    // break would stay attached to it and the size check would see 7 characters.
    const QString code = line.section(QLatin1Char(' '), -1);
    QCOMPARE(code.size(), 6);
    // The code never reaches the library's log.
    QVERIFY(!QFileInfo::exists(QDir(m_folder).filePath("kivoappdc.log")));

    // The wrong guess must differ from the real code, so it switches to ones should the real code
    // be all zeros.
    kivo_appdc_user_login_by_code(codeSeq, "000000" == code ? "111111" : "000000");
    KivoAppDCTesting::pump();
    QCOMPARE(m_login.all().last().error, 10006);
    // One wrong guess has not spent the code: the right one still signs in, and after that the
    // same code is refused like a wrong one.
    kivo_appdc_user_login_by_code(codeSeq, code.toUtf8().constData());
    KivoAppDCTesting::pump();
    QCOMPARE(m_login.all().last().error, 0);
    // Used up.
    kivo_appdc_user_login_by_code(codeSeq, code.toUtf8().constData());
    KivoAppDCTesting::pump();
    QCOMPARE(m_login.all().last().error, 10006);
}

void TestKivoAppDCAccount::selfInformationAndTree()
{
    kivo_appdc_user_get_self_info();
    KivoAppDCTesting::pump();
    // Self information needs a signed-in user; without one the request is still answered, with
    // this error.
    QCOMPARE(m_members.all().last().error, KIVO_APPDC_ERR_NOT_SIGNED_IN);

    kivo_appdc_user_login_by_mail("demo@rilo.invalid", "test-pass-1");
    // The sign-in has not been answered yet when the next two requests are sent. They succeed
    // because requests are handled in the order they were sent.
    kivo_appdc_user_get_self_info();
    kivo_appdc_organization_get_hierarchy();
    KivoAppDCTesting::pump();
    const QVariantMap self = m_members.all().last().record;
    QCOMPARE(self.value("id").toUInt(), 10001u);
    QCOMPARE(self.value("email").toString(), QStringLiteral("demo@rilo.invalid"));
    QCOMPARE(self.value("company_id").toUInt(), 1001u);

    const QJsonObject tree = QJsonDocument::fromJson(m_text.all().last().json).object();
    // "data" is an array of roots, and the seeded company is the first one.
    const QJsonObject root = tree.value("data").toArray().first().toObject();
    QCOMPARE(root.value("name").toString(), QStringLiteral("Rilo Demo Company"));
    QVERIFY(root.value("member_count").toInt() >= 6);
    bool foundUser = false;
    // Looks at the direct children of the company only, not at deeper levels of the tree.
    for (const QJsonValue &child : root.value("children").toArray()) {
        const QJsonObject node = child.toObject();
        // In the tree a member's id is a text with a leading "u", so member 10001 is "u10001",
        // while the self information gives the plain number.
        if (node.value("is_user").toBool() && node.value("id").toString() == QStringLiteral("u10001"))
            foundUser = true;
    }
    QVERIFY(foundUser);
}

namespace {
// Serves both the sign-up and the password reset callbacks. The JSON text comes before the account
// here, the reverse of loginCb; both are plain texts, so the compiler would not notice a swap.
void signUpCb(KivoSeq seq, int error, uint32_t verifySeq, const char *json, const char *account, bool canLogin, void *ud)
{
    Reply r;
    r.seq = seq;
    r.error = error;
    r.v1 = verifySeq;
    r.json = json;
    r.account = account;
    r.v2 = canLogin ? 1 : 0;
    static_cast<Box *>(ud)->add(r);
}

void statusCb(KivoSeq seq, int error, void *ud)
{
    Reply r;
    r.seq = seq;
    r.error = error;
    static_cast<Box *>(ud)->add(r);
}
} // namespace

void TestKivoAppDCAccount::signUpAndChangePassword()
{
    // These boxes live in this function only, so their callbacks are taken back at its end, before
    // the boxes go.
    Box signUp;
    // Shared by the password check and the query whether a password is set. last() belongs to
    // whichever of them was handled last.
    Box status;
    Box password;
    kivo_appdc_user_reg_sign_up_callback(signUpCb, &signUp);
    kivo_appdc_user_reg_reset_password_callback(signUpCb, &password);
    kivo_appdc_user_reg_verify_password_callback(statusCb, &status);
    kivo_appdc_user_reg_query_password_set_callback(statusCb, &status);

    // With the code set beforehand the test need not read it from the outbox.
    KivoAppDCTesting::setVerificationCode(QStringLiteral("246810"));
    const KivoSeq codeSeq = kivo_appdc_user_request_mail_code("new@rilo.invalid", 1);
    KivoAppDCTesting::pump();
    QCOMPARE(m_code.all().last().error, 0);
    // Sign-up names a code request whose code was confirmed first.
    kivo_appdc_user_sign_up(codeSeq, "", "New Person", "first-pass", "new@rilo.invalid");
    KivoAppDCTesting::pump();
    QCOMPARE(signUp.all().last().error, 10006);
    // The check is queued ahead of the sign-up and both are handled in one pump, so the sign-up
    // finds its code confirmed. The refused attempt before has not used up the request.
    kivo_appdc_user_check_verification_code(codeSeq, "246810");
    kivo_appdc_user_sign_up(codeSeq, "", "New Person", "first-pass", "new@rilo.invalid");
    KivoAppDCTesting::pump();
    QCOMPARE(signUp.all().last().error, 0);
    // The answer repeats the number of the code request, by which the caller can match the two.
    QCOMPARE(signUp.all().last().v1, codeSeq);
    QCOMPARE(signUp.all().last().v2, 1u);
    QCOMPARE(signUp.all().last().account, QByteArray("new@rilo.invalid"));
    QCOMPARE(QJsonDocument::fromJson(signUp.all().last().json).object().value("name").toString(), QStringLiteral("New Person"));

    // The same address cannot register twice.
    const KivoSeq again = kivo_appdc_user_request_mail_code("new@rilo.invalid", 1);
    kivo_appdc_user_check_verification_code(again, "246810");
    KivoAppDCTesting::pump();
    kivo_appdc_user_sign_up(again, "", "Other", "x-pass", "new@rilo.invalid");
    KivoAppDCTesting::pump();
    QVERIFY(signUp.all().last().error != 0);

    // Signed in after sign-up: the automatic sign-in takes the new session.
    kivo_appdc_user_auto_login();
    kivo_appdc_user_query_password_set();
    KivoAppDCTesting::pump();
    QCOMPARE(m_login.all().last().error, 0);
    // An error of 0 means that a password is set; a member without one gets
    // KIVO_APPDC_ERR_NO_PASSWORD instead.
    QCOMPARE(status.all().last().error, 0);

    kivo_appdc_user_verify_password("wrong");
    KivoAppDCTesting::pump();
    QCOMPARE(status.all().last().error, 4);
    // The request number of a successful password check is the permission for the change:
    // kivo_appdc_user_modify_password() takes it in place of the old password.
    const KivoSeq verified = kivo_appdc_user_verify_password("first-pass");
    KivoAppDCTesting::pump();
    QCOMPARE(status.all().last().error, 0);
    kivo_appdc_user_modify_password(verified, "second-pass");
    KivoAppDCTesting::pump();
    QCOMPARE(password.all().last().error, 0);

    // Trying the old and the new password shows that the change replaced the password and did not
    // add a second one.
    kivo_appdc_user_login_by_mail("new@rilo.invalid", "first-pass");
    KivoAppDCTesting::pump();
    QCOMPARE(m_login.all().last().error, 10003);
    kivo_appdc_user_login_by_mail("new@rilo.invalid", "second-pass");
    KivoAppDCTesting::pump();
    QCOMPARE(m_login.all().last().error, 0);

    kivo_appdc_user_reg_sign_up_callback(nullptr, nullptr);
    kivo_appdc_user_reg_reset_password_callback(nullptr, nullptr);
    kivo_appdc_user_reg_verify_password_callback(nullptr, nullptr);
    kivo_appdc_user_reg_query_password_set_callback(nullptr, nullptr);
}

void TestKivoAppDCAccount::memberSearchChain()
{
    // From here on the library thread does the work, so the test waits with QTRY and waitIdle()
    // and does not pump. The follow-up request has to be sent from that thread to be tested at
    // all.
    KivoAppDCTesting::setDeterministic(false);
    kivo_appdc_user_login_by_mail("demo@rilo.invalid", "test-pass-1");
    const KivoSeq seq = kivo_appdc_organization_search_member("alice", 0, 0, 0, 0);
    QVERIFY(seq != 0);
    // No self information is requested here, so the first entry in m_members can only be the
    // follow-up's answer.
    QTRY_VERIFY(!m_members.all().isEmpty());
    // The answer may arrive before searchCb has stored the follow-up's number; once the library is
    // idle, both are there to compare.
    QVERIFY(KivoAppDCTesting::waitIdle());
    QCOMPARE(m_search.box.all().size(), 1);
    QCOMPARE(m_search.box.all().first().v2, 1u);
    const Reply follow = m_members.all().last();
    QCOMPARE(follow.seq, m_search.followUp.load());
    QCOMPARE(follow.records.size(), 1);
    QCOMPARE(follow.records.first().toMap().value("name").toString(), QStringLiteral("Alice Chen"));
}

// The remaining slots are defined further down, but they are declared in the class above, so this
// test run includes them.
QTEST_GUILESS_MAIN(TestKivoAppDCAccount)
#include "tst_kivoappdcaccount.moc"

namespace {
// The notify callbacks are lambdas without captures, as a C function pointer demands, so the
// counts are kept outside them. Plain integers will do, since in this test the callbacks run
// inside pump() on the test's thread.
int s_memberSyncs = 0;
int s_hierarchySyncs = 0;
} // namespace

void TestKivoAppDCAccount::memberChangesAreSynchronised()
{
    // The counters outlive a run of the test, so they start from zero here.
    s_memberSyncs = 0;
    s_hierarchySyncs = 0;
    // The first of the three notifications is not watched. The user pointer is passed but not read
    // by the lambdas.
    kivo_appdc_synchronize_reg_notify(
        nullptr, [](void *) { ++s_hierarchySyncs; }, [](void *) { ++s_memberSyncs; }, this);
    kivo_appdc_user_login_by_mail("demo@rilo.invalid", "test-pass-1");
    KivoAppDCTesting::pump();
    // Signing in does not count as a change of member data.
    QCOMPARE(s_memberSyncs, 0);

    kivo_appdc_user_update_name("");
    KivoAppDCTesting::pump();
    QCOMPARE(s_memberSyncs, 0); // a refused change announces nothing

    kivo_appdc_user_update_name("Demo Renamed");
    KivoAppDCTesting::pump();
    QCOMPARE(s_memberSyncs, 1);

    // Leaving the organisation alters the tree, so it is the hierarchy notification that fires.
    kivo_appdc_organization_leave();
    KivoAppDCTesting::pump();
    QCOMPARE(s_hierarchySyncs, 1);
    kivo_appdc_synchronize_reg_notify(nullptr, nullptr, nullptr, nullptr);
}

void TestKivoAppDCAccount::bindingNeedsACheckedCodeForThatNumber()
{
    kivo_appdc_user_reg_bind_callback(memberCb, &m_members);
    kivo_appdc_user_login_by_mail("demo@rilo.invalid", "test-pass-1");
    // Type 1 asks for a code for a number that must not belong to an account yet.
    const KivoSeq codeSeq = kivo_appdc_user_request_mobile_code("86", "13912345678", 1);
    KivoAppDCTesting::pump();
    QFile outbox(QDir(m_folder).filePath("verification-outbox.txt"));
    QVERIFY(outbox.open(QIODevice::ReadOnly));
    // This test sets no fixed code, so it takes the last word of the outbox, which holds one
    // message at this point.
    const QString code = QString::fromUtf8(outbox.readAll()).trimmed().section(QLatin1Char(' '), -1);

    // Not checked yet: refused.
    kivo_appdc_user_bind_mobile(codeSeq, "13912345678");
    KivoAppDCTesting::pump();
    QVERIFY(m_members.all().last().error != 0);

    kivo_appdc_user_check_verification_code(codeSeq, code.toUtf8().constData());
    KivoAppDCTesting::pump();
    // Checked, but for another number: refused.
    kivo_appdc_user_bind_mobile(codeSeq, "13900000000");
    KivoAppDCTesting::pump();
    QVERIFY(m_members.all().last().error != 0);

    kivo_appdc_user_bind_mobile(codeSeq, "13912345678");
    KivoAppDCTesting::pump();
    QCOMPARE(m_members.all().last().error, 0);
    QCOMPARE(m_members.all().last().record.value("cellphone").toString(), QStringLiteral("13912345678"));

    // A code is good for one binding only.
    kivo_appdc_user_bind_mobile(codeSeq, "13912345678");
    KivoAppDCTesting::pump();
    QVERIFY(m_members.all().last().error != 0);
    kivo_appdc_user_reg_bind_callback(nullptr, nullptr);
}

void TestKivoAppDCAccount::bindingNamedByTheCodeRequest()
{
    Box status;
    kivo_appdc_user_reg_bind_callback(memberCb, &m_members);
    kivo_appdc_user_reg_verify_password_callback(statusCb, &status);
    kivo_appdc_user_login_by_mail("demo@rilo.invalid", "test-pass-1");
    KivoAppDCTesting::setVerificationCode(QStringLiteral("135790"));

    // An empty text binds the address the checked code went to.
    const KivoSeq mailSeq = kivo_appdc_user_request_mail_code("new-mail@rilo.invalid", 1);
    // The request number is known at once and the code was set beforehand, so the check can be
    // queued before the code has been sent. One pump then handles request, check and binding in
    // turn.
    kivo_appdc_user_check_verification_code(mailSeq, "135790");
    kivo_appdc_user_bind_mail(mailSeq, "");
    KivoAppDCTesting::pump();
    QCOMPARE(m_members.all().last().error, 0);
    QCOMPARE(m_members.all().last().record.value("email").toString(), QStringLiteral("new-mail@rilo.invalid"));

    // A JSON text binds the number and sets the password with it, for an account that has no
    // password yet; a bad text binds nothing.
    const KivoSeq phoneSeq = kivo_appdc_user_request_mobile_code("86", "13912340000", 1);
    kivo_appdc_user_check_verification_code(phoneSeq, "135790");
    // An empty password, broken JSON and a password that is a number and not a text. The same
    // checked code serves for the three tries.
    for (const char *bad : {"{\"password\":\"\"}", "{broken", "{\"password\":7}"}) {
        kivo_appdc_user_bind_mobile(phoneSeq, bad);
        KivoAppDCTesting::pump();
        QVERIFY2(m_members.all().last().error == KIVO_APPDC_ERR_BAD_ARGUMENT, bad);
    }
    // The demo account has a password: a binding does not replace it (that needs the current
    // one), and binds nothing.
    kivo_appdc_user_bind_mobile(phoneSeq, "{\"password\":\"fresh1234\"}");
    KivoAppDCTesting::pump();
    QCOMPARE(m_members.all().last().error, KIVO_APPDC_ERR_ACCOUNT_OR_PASSWORD);
    // A refused binding still answers with the member's record, and it shows the old number.
    QCOMPARE(m_members.all().last().record.value("cellphone").toString(), QStringLiteral("13800000000"));
    // Both passwords are tried: the new one must fail and the old one must work, which shows that
    // the refusal changed neither number nor password.
    kivo_appdc_user_verify_password("fresh1234");
    KivoAppDCTesting::pump();
    QCOMPARE(status.all().last().error, KIVO_APPDC_ERR_PASSWORD_WRONG);
    kivo_appdc_user_verify_password("test-pass-1");
    KivoAppDCTesting::pump();
    QCOMPARE(status.all().last().error, 0);
    // Carol (13800000004) has none: she binds a number and sets her first password in one step.
    kivo_appdc_user_logout("");
    const KivoSeq signInSeq = kivo_appdc_user_request_mobile_code("86", "13800000004", 4);
    KivoAppDCTesting::pump();
    kivo_appdc_user_login_by_code(signInSeq, "135790");
    KivoAppDCTesting::pump();
    QCOMPARE(m_login.all().last().error, 0);
    // The demo user's refused binding left this number free. Had it been bound, the code request
    // itself would be refused as for a number already taken.
    const KivoSeq carolSeq = kivo_appdc_user_request_mobile_code("86", "13912340000", 1);
    kivo_appdc_user_check_verification_code(carolSeq, "135790");
    kivo_appdc_user_bind_mobile(carolSeq, "{\"password\":\"fresh1234\"}");
    KivoAppDCTesting::pump();
    QCOMPARE(m_members.all().last().error, 0);
    QCOMPARE(m_members.all().last().record.value("cellphone").toString(), QStringLiteral("13912340000"));
    kivo_appdc_user_verify_password("fresh1234");
    KivoAppDCTesting::pump();
    QCOMPARE(status.all().last().error, 0);

    // A mail code does not bind a number.
    const KivoSeq otherSeq = kivo_appdc_user_request_mail_code("other@rilo.invalid", 1);
    kivo_appdc_user_check_verification_code(otherSeq, "135790");
    kivo_appdc_user_bind_mobile(otherSeq, "");
    KivoAppDCTesting::pump();
    // The code was checked, but it went to a mail address, so for a phone binding it counts as if
    // there were none.
    QCOMPARE(m_members.all().last().error, 10006);
    kivo_appdc_user_reg_bind_callback(nullptr, nullptr);
    kivo_appdc_user_reg_verify_password_callback(nullptr, nullptr);
}

namespace {
// Mode bits of a file or folder (0 when it is missing).
int modeOf(const QString &path)
{
    struct stat info{};
    // stat() needs the path in the file system's own encoding, which encodeName() supplies.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    // The mask drops the file type and keeps the permission bits: a regular file with st_mode
    // 0100600 gives 0600.
    return static_cast<int>(info.st_mode & 07777);
}

// Asks a code for the phone number (or mail address) as for a sign-in and answers with its
// request number; the code is "135790".
KivoSeq askCode(const char *countryCode, const char *target)
{
    // Set before the request, because the code is fixed when the library handles it in the pump
    // below.
    KivoAppDCTesting::setVerificationCode(QStringLiteral("135790"));
    // A null country code selects mail, and the target is then an address. Type 4 sends a code to
    // an unknown number as well; it is the later sign-in that is refused.
    const KivoSeq seq = countryCode ? kivo_appdc_user_request_mobile_code(countryCode, target, 4)
                                    : kivo_appdc_user_request_mail_code(target, 4);
    KivoAppDCTesting::pump();
    return seq;
}
} // namespace

void TestKivoAppDCAccount::countryCodeIsPartOfThePhoneNumber()
{
    Box signUp;
    kivo_appdc_user_reg_sign_up_callback(signUpCb, &signUp);
    // Alice holds +86 13800000002; the same number under +1 is nobody yet.
    kivo_appdc_user_login_by_code(askCode("+1", "13800000002"), "135790");
    KivoAppDCTesting::pump();
    QCOMPARE(m_login.all().last().error, 8);

    const KivoSeq codeSeq = askCode("+1", "13800000002");
    kivo_appdc_user_check_verification_code(codeSeq, "135790");
    kivo_appdc_user_sign_up(codeSeq, "", "Other Alice", "pass-1", "");
    KivoAppDCTesting::pump();
    QCOMPARE(signUp.all().last().error, 0);
    const QJsonObject created = QJsonDocument::fromJson(signUp.all().last().json).object();
    // The country code is kept without the plus sign: "+1" becomes "1".
    QCOMPARE(created.value("country_code").toString(), QStringLiteral("1"));
    // 10002 is Alice's id, so a new account was made and hers was not reused.
    QVERIFY(created.value("id").toInt() != 10002);

    struct Case { const char *countryCode; const char *name; };
    // "+86" and "86" must lead to the same member, while "+1" leads to the new one, although the
    // number itself is the same in the three cases.
    for (const Case &c : {Case{"+86", "Alice Chen"}, Case{"86", "Alice Chen"}, Case{"+1", "Other Alice"}}) {
        kivo_appdc_user_login_by_code(askCode(c.countryCode, "13800000002"), "135790");
        KivoAppDCTesting::pump();
        QCOMPARE(m_login.all().last().error, 0);
        QCOMPARE(QJsonDocument::fromJson(m_login.all().last().json).object().value("name").toString(),
                 QString::fromLatin1(c.name));
    }
    kivo_appdc_user_login_by_mobile("+1", "13800000002", "pass-1");
    KivoAppDCTesting::pump();
    QCOMPARE(QJsonDocument::fromJson(m_login.all().last().json).object().value("name").toString(), QStringLiteral("Other Alice"));
    // Under +86 the number belongs to Alice, who has no password. The answer says so, and does not
    // compare the password of her +1 namesake.
    kivo_appdc_user_login_by_mobile("+86", "13800000002", "pass-1");
    KivoAppDCTesting::pump();
    QCOMPARE(m_login.all().last().error, KIVO_APPDC_ERR_NOT_ACTIVATED);
    kivo_appdc_user_reg_sign_up_callback(nullptr, nullptr);
}

void TestKivoAppDCAccount::signUpKeepsOnlyAVerifiedMailAddress()
{
    Box signUp;
    kivo_appdc_user_reg_sign_up_callback(signUpCb, &signUp);
    // A phone sign-up naming a mail address nobody confirmed: the account starts without it.
    KivoSeq phoneSeq = askCode("86", "13900000011");
    kivo_appdc_user_check_verification_code(phoneSeq, "135790");
    kivo_appdc_user_sign_up(phoneSeq, "", "Mallory", "pass-1", "victim@rilo.invalid");
    KivoAppDCTesting::pump();
    QCOMPARE(signUp.all().last().error, 0);
    // An absent "email" and an empty one both read as an empty text here, so either passes.
    QCOMPARE(QJsonDocument::fromJson(signUp.all().last().json).object().value("email").toString(), QString());
    // The owner of the address can still register it.
    const KivoSeq mailSeq = askCode(nullptr, "victim@rilo.invalid");
    // The address gets its code, but the sign-in answers 9, for an unknown mail address: no
    // account holds it.
    kivo_appdc_user_login_by_code(mailSeq, "135790");
    KivoAppDCTesting::pump();
    QCOMPARE(m_login.all().last().error, 9);

    // With a checked code sent to that address, the address is kept.
    const KivoSeq ownMail = askCode(nullptr, "own@rilo.invalid");
    // The sign-up below passes only the phone request. The library has to find this checked mail
    // code by itself, by the address it went to.
    kivo_appdc_user_check_verification_code(ownMail, "135790");
    phoneSeq = askCode("86", "13900000012");
    kivo_appdc_user_check_verification_code(phoneSeq, "135790");
    kivo_appdc_user_sign_up(phoneSeq, "", "Owner", "pass-2", "Own@rilo.invalid");
    KivoAppDCTesting::pump();
    QCOMPARE(signUp.all().last().error, 0);
    // The address is matched without regard to case, and the account keeps the spelling given at
    // sign-up: the code went to "own@", the account shows "Own@".
    QCOMPARE(QJsonDocument::fromJson(signUp.all().last().json).object().value("email").toString(),
             QStringLiteral("Own@rilo.invalid"));
    kivo_appdc_user_reg_sign_up_callback(nullptr, nullptr);
}

void TestKivoAppDCAccount::aClientKeepsItsLatestCodesOnly()
{
    // A client that keeps asking holds its 64 latest codes: the oldest is forgotten (answered
    // as a code never sent), the next oldest and the latest still serve.
    constexpr int kKept = 64;
    QList<KivoSeq> seqs;
    // Running up to and including 64 makes 65 requests, one more than are kept. Index 0 is pushed
    // out, index 1 is then the oldest one left and index 64 the latest.
    for (int i = 0; i <= kKept; ++i)
        seqs.append(askCode("86", "13800000000"));
    QCOMPARE(m_code.all().size(), kKept + 1);
    // Being pushed out later does not change the answer a request got: each of the 65 was sent
    // without error.
    for (const Reply &sent : m_code.all())
        QCOMPARE(sent.error, 0);
    const auto signInWith = [this](KivoSeq seq) {
        kivo_appdc_user_login_by_code(seq, "135790");
        KivoAppDCTesting::pump();
        return m_login.all().last().error;
    };
    QCOMPARE(signInWith(seqs.first()), 10006);
    // If one code more than needed were dropped, this sign-in would fail; with one too few, the
    // one before would succeed.
    QCOMPARE(signInWith(seqs.at(1)), 0);
    QCOMPARE(signInWith(seqs.last()), 0);
}

void TestKivoAppDCAccount::codesResistGuessingAndExpire()
{
    // Five wrong guesses void the code: the right one fails afterwards.
    KivoSeq seq = askCode("86", "13800000000");
    // Each wrong guess is answered with 10006, the same as the right code afterwards, so the
    // answer does not tell that the code has become void.
    for (int i = 0; i < 5; ++i) {
        kivo_appdc_user_login_by_code(seq, "000000");
        KivoAppDCTesting::pump();
        QCOMPARE(m_login.all().last().error, 10006);
    }
    kivo_appdc_user_login_by_code(seq, "135790");
    KivoAppDCTesting::pump();
    QCOMPARE(m_login.all().last().error, 10006);

    // Four wrong guesses leave it usable.
    seq = askCode("86", "13800000000");
    // The four guesses are only queued here; the pump below handles them before the sign-in, which
    // thus comes as the fifth try.
    for (int i = 0; i < 4; ++i)
        kivo_appdc_user_check_verification_code(seq, "000000");
    kivo_appdc_user_login_by_code(seq, "135790");
    KivoAppDCTesting::pump();
    QCOMPARE(m_login.all().last().error, 0);

    // A checked code does not outlive its expiry for the step that follows.
    Box signUp;
    Box check;
    kivo_appdc_user_reg_sign_up_callback(signUpCb, &signUp);
    // No captures are possible in a C callback, so the box travels as the user pointer. The
    // request type and account state in the answer are not needed here.
    kivo_appdc_user_reg_check_verification_code_callback(
        [](KivoSeq seq, int error, uint32_t, int, bool, void *ud) {
            Reply r;
            r.seq = seq;
            r.error = error;
            static_cast<Box *>(ud)->add(r);
        },
        &check);
    seq = askCode("86", "13900000021");
    kivo_appdc_user_check_verification_code(seq, "135790");
    KivoAppDCTesting::pump();
    QCOMPARE(check.all().last().error, 0);
    {
        const KivoScopedTimeScale expiring(0.000001); // codes are now valid for a millisecond
        // The comma expression sends a new check and pumps it at each retry, until the answer
        // turns to 10008. The extra parentheses keep the macro from taking its commas as
        // separators between arguments.
        QTRY_COMPARE((kivo_appdc_user_check_verification_code(seq, "135790"), KivoAppDCTesting::pump(),
                      check.all().last().error),
                     10008);
        // Pumped inside the block, so the sign-up is judged while the short time scale still
        // applies.
        kivo_appdc_user_sign_up(seq, "", "Late", "pass-1", "");
        KivoAppDCTesting::pump();
    }
    QCOMPARE(signUp.all().last().error, 10008);
    kivo_appdc_user_reg_sign_up_callback(nullptr, nullptr);
    kivo_appdc_user_reg_check_verification_code_callback(nullptr, nullptr);
}

// A check of the current password lets only its own member set a new password, once, and only
// for a short while.
void TestKivoAppDCAccount::passwordCheckBelongsToItsMemberAndExpires()
{
    Box status;
    Box password;
    kivo_appdc_user_reg_verify_password_callback(statusCb, &status);
    kivo_appdc_user_reg_query_password_set_callback(statusCb, &status);
    kivo_appdc_user_reg_reset_password_callback(signUpCb, &password);
    kivo_appdc_user_login_by_mail("demo@rilo.invalid", "test-pass-1");
    // The number of this check is kept through sign-out and another user's session, to see to whom
    // it stays tied.
    const KivoSeq demoCheck = kivo_appdc_user_verify_password("test-pass-1");
    KivoAppDCTesting::pump();
    QCOMPARE(status.all().last().error, 0);

    // Bob (13800000003) in the demo user's place: the demo user's check changes nothing for him.
    kivo_appdc_user_logout("");
    kivo_appdc_user_login_by_code(askCode("86", "13800000003"), "135790");
    KivoAppDCTesting::pump();
    QCOMPARE(m_login.all().last().error, 0);
    // Bob is signed in correctly and the check itself succeeded; what is missing is that it was
    // his own.
    kivo_appdc_user_modify_password(demoCheck, "bobs-new-1");
    KivoAppDCTesting::pump();
    QCOMPARE(password.all().last().error, KIVO_APPDC_ERR_ACCOUNT_OR_PASSWORD);
    // The refusal alone could hide a change, so the query confirms that Bob still has no password.
    kivo_appdc_user_query_password_set();
    KivoAppDCTesting::pump();
    QCOMPARE(status.all().last().error, KIVO_APPDC_ERR_NO_PASSWORD);

    // The demo user's own check still works, once.
    kivo_appdc_user_logout("");
    kivo_appdc_user_login_by_mail("demo@rilo.invalid", "test-pass-1");
    // Works although Bob has tried the same number before: a refused use by another member does
    // not spend the check.
    kivo_appdc_user_modify_password(demoCheck, "demo-new-1");
    KivoAppDCTesting::pump();
    QCOMPARE(password.all().last().error, 0);
    kivo_appdc_user_modify_password(demoCheck, "demo-new-2");
    KivoAppDCTesting::pump();
    QCOMPARE(password.all().last().error, KIVO_APPDC_ERR_ACCOUNT_OR_PASSWORD);

    // A check left unused too long has expired.
    {
        const KivoScopedTimeScale expiring(0.000001); // a check is now good for a millisecond
        const KivoSeq stale = kivo_appdc_user_verify_password("demo-new-1");
        KivoAppDCTesting::pump();
        QCOMPARE(status.all().last().error, 0);
        // Waits for more than 5 milliseconds, well past the one millisecond for which the check is
        // now good.
        QElapsedTimer clock;
        clock.start();
        QTRY_VERIFY(clock.elapsed() > 5);
        kivo_appdc_user_modify_password(stale, "demo-new-3");
        KivoAppDCTesting::pump();
        QCOMPARE(password.all().last().error, KIVO_APPDC_ERR_ACCOUNT_OR_PASSWORD);
    }
    // Signing in with the first new password shows that neither of the two later changes took
    // effect.
    kivo_appdc_user_login_by_mail("demo@rilo.invalid", "demo-new-1");
    KivoAppDCTesting::pump();
    QCOMPARE(m_login.all().last().error, 0);
    kivo_appdc_user_reg_verify_password_callback(nullptr, nullptr);
    kivo_appdc_user_reg_query_password_set_callback(nullptr, nullptr);
    kivo_appdc_user_reg_reset_password_callback(nullptr, nullptr);
}

void TestKivoAppDCAccount::passwordChangeNeedsTheEnteredCode()
{
    Box password;
    kivo_appdc_user_reg_reset_password_callback(signUpCb, &password);
    const KivoSeq loginSeq = kivo_appdc_user_login_by_mail("demo@rilo.invalid", "test-pass-1");
    KivoAppDCTesting::pump();
    KivoAppDCTesting::setVerificationCode(QStringLiteral("112233"));
    // This code is requested by the number of the sign-in, not by a phone number or mail address.
    const KivoSeq codeSeq = kivo_appdc_user_request_second_factor_code(loginSeq);
    KivoAppDCTesting::pump();
    QCOMPARE(m_code.all().last().error, 0);

    // Requested but never entered: no change.
    kivo_appdc_user_modify_password(codeSeq, "changed-1");
    KivoAppDCTesting::pump();
    QCOMPARE(password.all().last().error, 10003);
    // A wrong entry does not count as entering the code, so the change queued behind it is refused
    // as before.
    kivo_appdc_user_check_verification_code(codeSeq, "000000");
    kivo_appdc_user_modify_password(codeSeq, "changed-1");
    KivoAppDCTesting::pump();
    QCOMPARE(password.all().last().error, 10003);

    // The earlier refusals and the wrong entry have not spent the request: with the right code the
    // same number now allows the change.
    kivo_appdc_user_check_verification_code(codeSeq, "112233");
    kivo_appdc_user_modify_password(codeSeq, "changed-1");
    KivoAppDCTesting::pump();
    QCOMPARE(password.all().last().error, 0);
    kivo_appdc_user_login_by_mail("demo@rilo.invalid", "changed-1");
    KivoAppDCTesting::pump();
    QCOMPARE(m_login.all().last().error, 0);
    kivo_appdc_user_reg_reset_password_callback(nullptr, nullptr);
}

namespace {
// The starting values of -1 mark a reply that did not arrive; with 0 a missing answer would look
// like success.
struct CheckReply
{
    int error = -1;
    int bindStatus = -1;
    bool active = false;
};

void checkCb(KivoSeq, int error, uint32_t, int bindStatus, bool active, void *ud)
{
    auto *reply = static_cast<CheckReply *>(ud);
    reply->error = error;
    reply->bindStatus = bindStatus;
    reply->active = active;
}

// Checks the code "135790" of that request.
CheckReply checkCode(KivoSeq codeSeq)
{
    CheckReply reply;
    // The reply lives in this function only, so the callback is set just for this one check and
    // taken back before the reply is returned by value. It also replaces a check callback that a
    // test may have registered before.
    kivo_appdc_user_reg_check_verification_code_callback(checkCb, &reply);
    kivo_appdc_user_check_verification_code(codeSeq, "135790");
    KivoAppDCTesting::pump();
    kivo_appdc_user_reg_check_verification_code_callback(nullptr, nullptr);
    return reply;
}

// Like askCode(), but with the request type open and the country code fixed to 86. An "@" in the
// target makes it a mail request.
KivoSeq askCodeFor(const char *target, int requestType)
{
    KivoAppDCTesting::setVerificationCode(QStringLiteral("135790"));
    const bool mail = QByteArray(target).contains('@');
    const KivoSeq seq = mail ? kivo_appdc_user_request_mail_code(target, requestType)
                             : kivo_appdc_user_request_mobile_code("86", target, requestType);
    KivoAppDCTesting::pump();
    return seq;
}

// A member of the company without a password and without a mail address.
void addInactiveMember(int id, const char *phone)
{
    // The placeholders take the id and the phone number in this order. Columns not named here,
    // such as the mail address, keep the table's defaults.
    QVERIFY(KivoLocalBackend::exec(QStringLiteral("INSERT INTO members (id, name, short_name, cellphone, country_code)"
                                                  " VALUES (?, 'Pat', 'P', ?, '86')"),
                                   {id, QString::fromLatin1(phone)}));
}
} // namespace

void TestKivoAppDCAccount::codePurposes_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("requestType");
    QTest::addColumn<int>("error");
    // Type 1 wants a target that is still free: a taken phone number answers 6, a taken mail
    // address 7.
    QTest::newRow("registration, phone taken") << "13800000000" << 1 << 6;
    QTest::newRow("registration, phone free") << "13900000031" << 1 << 0;
    QTest::newRow("registration, mail taken") << "demo@rilo.invalid" << 1 << 7;
    QTest::newRow("mail registration, mail taken") << "Demo@rilo.invalid" << 128 << 7;
    // Type 128 refuses a taken mail address but accepts a taken phone number, because this
    // registration can join an existing account by its phone, as
    // mailRegistrationJoinsTheVerifiedPhone does.
    QTest::newRow("mail registration, phone taken") << "13800000000" << 128 << 0;
    // Type 2 is the reverse of type 1: the account must exist, so unknown targets are refused.
    QTest::newRow("reset, phone unknown") << "13900000031" << 2 << 8;
    QTest::newRow("reset, mail unknown") << "nobody@rilo.invalid" << 2 << 9;
    QTest::newRow("reset, phone known") << "13800000000" << 2 << 0;
    // For type 4 an unknown number still gets a code; the sign-in with that code is what answers
    // 8.
    QTest::newRow("sign-in, phone unknown") << "13900000031" << 4 << 0;
}

void TestKivoAppDCAccount::codePurposes()
{
    QFETCH(QString, target);
    QFETCH(int, requestType);
    QFETCH(int, error);
    const KivoSeq seq = askCodeFor(target.toUtf8().constData(), requestType);
    QCOMPARE(m_code.all().last().seq, seq);
    QCOMPARE(m_code.all().last().error, error);
    // A refused request sends nothing.
    QCOMPARE(QFile::exists(QDir(m_folder).filePath("verification-outbox.txt")), error == 0);
}

void TestKivoAppDCAccount::resetAndActivationUseTheCheckedCode()
{
    Box password;
    kivo_appdc_user_reg_reset_password_callback(signUpCb, &password);
    // A reset names a code request whose code was checked, once.
    KivoSeq seq = askCodeFor("13800000000", 2);
    kivo_appdc_user_reset_password(seq, "", "abc12345");
    KivoAppDCTesting::pump();
    QCOMPARE(password.all().last().error, 10006);
    QCOMPARE(checkCode(seq).error, 0);
    kivo_appdc_user_reset_password(seq, "", "abc12345");
    KivoAppDCTesting::pump();
    QCOMPARE(password.all().last().error, 0);
    // v2 holds the last argument of signUpCb, here from the reset.
    QCOMPARE(password.all().last().v2, 1u); // can sign in
    // The reset has used up the code; the sign-in below with the first new password shows that
    // this second one was not taken.
    kivo_appdc_user_reset_password(seq, "", "other123");
    KivoAppDCTesting::pump();
    QCOMPARE(password.all().last().error, 10006);
    kivo_appdc_user_login_by_mobile("86", "13800000000", "abc12345");
    KivoAppDCTesting::pump();
    QCOMPARE(m_login.all().last().error, 0);

    // An account without a password: the password sign-in sends a code under its own number;
    // setting a password with that code activates the account.
    KivoAppDCTesting::setVerificationCode(QStringLiteral("135790"));
    // Any password will do here, since the account has none to compare it with.
    const KivoSeq login = kivo_appdc_user_login_by_mobile("+86", "13800000003", "whatever1");
    KivoAppDCTesting::pump();
    QCOMPARE(m_login.all().last().error, KIVO_APPDC_ERR_NOT_ACTIVATED);
    // The sign-in's own number also serves as the code request, so the countdown, the check and
    // the reset below take it in place of a separate request.
    QCOMPARE(m_login.all().last().v1, login);
    QCOMPARE(m_login.all().last().account, QByteArray("13800000003"));
    QVERIFY(kivo_appdc_user_get_code_countdown(login) <= 1);
    const CheckReply check = checkCode(login);
    QCOMPARE(check.error, 0);
    // 1 says that the number belongs to an account; a number without one gives 0. The account is
    // not active as long as it has no password.
    QCOMPARE(check.bindStatus, 1);
    QVERIFY(!check.active);
    kivo_appdc_user_reset_password(login, "", "bob12345");
    KivoAppDCTesting::pump();
    QCOMPARE(password.all().last().error, 0);
    kivo_appdc_user_login_by_mobile("+86", "13800000003", "bob12345");
    KivoAppDCTesting::pump();
    QCOMPARE(m_login.all().last().error, 0);
    kivo_appdc_user_reg_reset_password_callback(nullptr, nullptr);
}

void TestKivoAppDCAccount::mailRegistrationJoinsTheVerifiedPhone()
{
    kivo_appdc_user_reg_bind_callback(memberCb, &m_members);
    addInactiveMember(20001, "13700000001");
    // The text carries the new password and name; the mail address is not in it, as it follows
    // from the code request.
    const QByteArray request =
        QJsonDocument(QJsonObject{{"password", "abc12345"}, {"name", "Ann"}}).toJson(QJsonDocument::Compact);
    // Passes the mail request only. The phone number is not an argument: the library takes it from
    // the bind-phone code checked before, so the order of the checks below decides the outcome.
    auto bind = [this, &request](KivoSeq mailSeq) {
        kivo_appdc_user_bind_mail(mailSeq, request.constData());
        KivoAppDCTesting::pump();
        return m_members.all().last();
    };

    // This one mail request is used through the whole test; the refusals in between do not spend
    // its checked code.
    const KivoSeq mailSeq = askCodeFor("ann@rilo.invalid", 128);
    QCOMPARE(checkCode(mailSeq).error, 0);
    // No bind-phone code checked yet.
    QCOMPARE(bind(mailSeq).error, 10006);

    // The phone of an account that already has a mail address.
    KivoSeq phoneSeq = askCodeFor("13800000002", 128);
    CheckReply check = checkCode(phoneSeq);
    QCOMPARE(check.bindStatus, 1);
    QVERIFY(!check.active);
    // Alice's account is inactive like the one joined below, but it has a mail address already,
    // and that is what rules it out.
    QCOMPARE(bind(mailSeq).error, KIVO_APPDC_ERR_PHONE_BOUND);

    // A new number has no account; the demo account is active.
    QCOMPARE(checkCode(askCodeFor("13900000041", 128)).bindStatus, 0);
    check = checkCode(askCodeFor("13800000000", 128));
    QCOMPARE(check.bindStatus, 1);
    QVERIFY(check.active);

    // Checked after the other numbers, so the binding now joins this member, who has neither a
    // password nor a mail address.
    phoneSeq = askCodeFor("13700000001", 128);
    check = checkCode(phoneSeq);
    QCOMPARE(check.bindStatus, 1);
    QVERIFY(!check.active);
    const Reply bound = bind(mailSeq);
    QCOMPARE(bound.error, 0);
    QCOMPARE(bound.record.value("email").toString(), QStringLiteral("ann@rilo.invalid"));
    QCOMPARE(bound.record.value("name").toString(), QStringLiteral("Ann"));
    // Signed in, with the stored session and the new password.
    kivo_appdc_user_auto_login();
    KivoAppDCTesting::pump();
    QCOMPARE(m_login.all().last().error, 0);
    kivo_appdc_user_logout("");
    kivo_appdc_user_login_by_mail("ann@rilo.invalid", "abc12345");
    KivoAppDCTesting::pump();
    QCOMPARE(m_login.all().last().error, 0);
    kivo_appdc_user_logout("");
    // Both codes are used up.
    QCOMPARE(bind(mailSeq).error, 10006);
    kivo_appdc_user_reg_bind_callback(nullptr, nullptr);
}

void TestKivoAppDCAccount::sessionTokenLivesInAnOwnerOnlyFile()
{
    kivo_appdc_user_login_by_mail("demo@rilo.invalid", "test-pass-1");
    KivoAppDCTesting::pump();
    const QString tokenFile = QDir(m_folder).filePath("session-token");
    QFile file(tokenFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray token = file.readAll().trimmed();
    QCOMPARE(token.size(), 64);
    QCOMPARE(modeOf(tokenFile), 0600);
    // The store holds the hash only.
    const QList<QVariantMap> sessions = KivoLocalBackend::rows(QStringLiteral("SELECT * FROM sessions"));
    QCOMPARE(sessions.size(), 1);
    // The hash is taken over the token's text as it stands in the file and stored as hex digits.
    QCOMPARE(sessions.first().value("token_hash").toByteArray(),
             QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex());
    // Starts as true, so the check below passes only if the lookup really reports the setting as
    // absent.
    bool found = true;
    KivoLocalBackend::value(QStringLiteral("settings"), QStringLiteral("session_token"), &found);
    QVERIFY(!found);
    QFile store(KivoLocalBackend::databaseFile());
    QVERIFY(store.open(QIODevice::ReadOnly));
    // Searches the raw database file, which covers tables and columns the queries above do not
    // look at.
    QVERIFY(!store.readAll().contains(token));

    // Used within 30 days: renewed. Unused for longer: ended.
    const qint64 day = 24LL * 3600 * 1000;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Moving the stored time back stands in for waiting. There is a single session, so the update
    // needs no condition.
    QVERIFY(KivoLocalBackend::exec(QStringLiteral("UPDATE sessions SET used_ms = ?"), {now - 29 * day}));
    kivo_appdc_user_auto_login();
    KivoAppDCTesting::pump();
    QCOMPARE(m_login.all().last().error, 0);
    // The sign-in has moved the time of last use forward to now, so the 30 days count from there
    // again.
    QVERIFY(KivoLocalBackend::row(QStringLiteral("SELECT used_ms FROM sessions")).value("used_ms").toLongLong() >= now);

    QVERIFY(KivoLocalBackend::exec(QStringLiteral("UPDATE sessions SET used_ms = ?"), {now - 31 * day}));
    kivo_appdc_user_auto_login();
    KivoAppDCTesting::pump();
    QCOMPARE(m_login.all().last().error, KIVO_APPDC_ERR_NO_SESSION);
    // An expired session also takes its token file with it.
    QVERIFY(!QFile::exists(tokenFile));
}

void TestKivoAppDCAccount::filesAreOwnerOnly()
{
    kivo_appdc_user_request_mobile_code("86", "13800000000", 4);
    KivoAppDCTesting::pump();
    // The log folder and one line are created on purpose: a file that does not exist has mode 0 in
    // modeOf() and would fail the comparison below.
    kivo_appdc_logger_set_folder(QDir(m_folder).filePath("logs").toUtf8().constData(), 0);
    kivo_appdc_logger_notice("a line");
    // The log is named after the day, so 5 March 2026 would give kivoappdc_20260305.log.
    const QString log = QDir(m_folder + "/logs").filePath(
        QStringLiteral("kivoappdc_%1.log").arg(QDate::currentDate().toString("yyyyMMdd")));
    struct Expected { QString path; int mode; };
    const QList<Expected> expected = {
        {m_folder, 0700},
        {KivoLocalBackend::databaseFile(), 0600},
        {KivoLocalBackend::databaseFile() + "-wal", 0600},
        {QDir(m_folder).filePath("verification-outbox.txt"), 0600},
        {m_folder + "/logs", 0700},
        {log, 0600},
    };
    for (const Expected &e : expected)
        QVERIFY2(modeOf(e.path) == e.mode, qPrintable(QStringLiteral("%1: %2").arg(e.path).arg(modeOf(e.path), 0, 8)));
    // Nothing else in the folder is open to others either, whatever the library adds to it.
    QDirIterator all(m_folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                     QDirIterator::Subdirectories);
    while (all.hasNext()) {
        const QString path = all.next();
        const int mode = modeOf(path);
        // Folders must be exactly 0700. For files it is enough that group and others have no
        // rights: 0600 & 077 is 0 and passes, 0640 & 077 is 040 and fails.
        const bool ok = QFileInfo(path).isDir() ? mode == 0700 : (mode & 077) == 0;
        QVERIFY2(ok, qPrintable(QStringLiteral("%1: %2").arg(path).arg(mode, 0, 8)));
    }

    // Files of an earlier run that were readable by others are repaired at start.
    kivo_appdc_uninit();
    // The modes are widened while the library is stopped, so the next start meets them as files
    // left by an earlier run.
    for (const QString &path : {KivoLocalBackend::fileNameIn(m_folder), QDir(m_folder).filePath("verification-outbox.txt")})
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
    QVERIFY(::chmod(QFile::encodeName(m_folder).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(log).constData(), 0644) == 0);
    QVERIFY(kivo_appdc_init("RiloVideoConference", 1, m_folder.toUtf8().constData()));
    KivoAppDCTesting::pump();
    // The log folder is set again for the new run before the log's mode is compared.
    kivo_appdc_logger_set_folder(QDir(m_folder).filePath("logs").toUtf8().constData(), 0);
    QCOMPARE(modeOf(log), 0600);
    QCOMPARE(modeOf(m_folder), 0700);
    QCOMPARE(modeOf(KivoLocalBackend::fileNameIn(m_folder)), 0600);
    QCOMPARE(modeOf(QDir(m_folder).filePath("verification-outbox.txt")), 0600);
    kivo_appdc_logger_set_folder("", 0);
}

void TestKivoAppDCAccount::uninitWaitsForARequestAtWork()
{
    // The country search reads its file on the library thread; from a named pipe it reads
    // until the test closes the pipe's writing end, so the test knows the request is at work.
    KivoAppDCTesting::setDeterministic(false);
    const QString fifo = QDir(m_folder).filePath("countries.fifo");
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    // Opened for reading and writing, because on Linux this does not wait for another party, while
    // opening for writing alone would wait for a reader. As long as this end is open, the
    // library's read does not reach the end of the file.
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_RDWR);
    QVERIFY(writer >= 0);
    // Descriptors of this process open on the pipe.
    const auto openOnPipe = [fifo] {
        int count = 0;
        // The entries of this folder are links to what each descriptor has open. QDir::System is
        // needed to list links whose target is not a regular file or folder.
        for (const QFileInfo &fd : QDir("/proc/self/fd").entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
            count += fd.symLinkTarget() == fifo ? 1 : 0;
        return count;
    };
    QVERIFY(kivo_appdc_country_set_config(QFile::encodeName(fifo).constData()));
    QVERIFY(kivo_appdc_country_search("a") != 0);
    QTRY_COMPARE(openOnPipe(), 2); // ours and the library's

    // -1 stands for not yet counted, so it cannot pass for the expected 0.
    std::atomic<int> leftWhenStopped{-1};
    std::atomic<bool> stopped{false};
    // The stop runs on a thread of its own because it waits for the request, and it is the test's
    // thread that lets the request end.
    std::thread stopper([&] {
        kivo_appdc_uninit();
        // Counted directly after the stop has returned and before the flag is set. A stop that
        // returned too early would still find the library's descriptor open.
        leftWhenStopped = openOnPipe();
        stopped = true;
    });
    // Once the library refuses requests, its stop has begun; then the request may end.
    QTRY_VERIFY(stopped || kivo_appdc_user_get_self_info() == 0);
    // An empty JSON array in two bytes. The request ends when the writing end is closed after it
    // and the read meets the end of the file.
    QCOMPARE(::write(writer, "[]", 2), ssize_t(2));
    ::close(writer);
    // The thread uses local variables by reference, so it must have ended before they are read for
    // the result and before they go.
    stopper.join();
    // The stop returned only after the request had let go of the pipe.
    QCOMPARE(leftWhenStopped.load(), 0);
    QFile::remove(fifo); // later searches read the built-in list again
}
