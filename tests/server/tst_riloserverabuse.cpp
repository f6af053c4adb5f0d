// What strangers may try against the rilo-server program on 127.0.0.1, with short windows set in
// its config file, each case from loopback addresses of its own (127.0.0.x) so that what one case
// tried does not count for another:
//  - verification codes: at most so many to one number from one address, and from one address,
//    per window; past the bound for a number from everywhere its further codes are spaced; the
//    bounds lift when the window has passed;
//  - wrong codes: past the bound for a number from one address, that address's code sign-in is
//    refused as frozen even with the right code, and it gets no codes for the number, until
//    the window has passed, while another address gets a code and signs in; past the bound for
//    an address, it may enter no code;
//  - wrong passwords: past the free ones of an account from one address, the next sign-in from
//    there (even a right one) is refused until the back-off has passed; so for an address that
//    tried several accounts; tries sent at once are checked only as far as the free ones;
//  - no lock-out: strangers from many addresses trying a member's password and codes slow down
//    those addresses, while the member signs in at once with the password, with a stored
//    session, and (once the number's spacing has passed) with a code;
//  - meeting passwords: past the free wrong ones, the next try from that address is refused
//    until the back-off has passed (and opens no room, right password or not), while a member
//    with the right password from elsewhere and the host are not held up; a caller that has not
//    signed in gets the same answers for a number nobody holds as for a wrong password, changes
//    nothing (a scheduled meeting does not start) and learns no meeting's state;
//  - guesses at a meeting's password from several addresses, sent as fast as they are answered,
//    hold no other member up: a sign-in and a chat line in the meeting are answered about as
//    soon as without them (the bound is a generous multiple of what the same test measured
//    before the guessing began), while the guessers stay held back;
//  - guesses at another account's password from other addresses, their refusals held back by
//    the server, hold no member's sign-in from its own address up: its sign-ins are answered
//    within a fraction of that hold of their time without the guesses;
//  - guesses the back-off holds back neither wait for a password slot nor take one: with one
//    slot, and a call refused as busy once it waited for it at all, a flood of them from one
//    address is refused only for the back-off, and a member's sign-ins meanwhile find the slot
//    free;
//  - a password sign-in answers alike for an account nobody holds and for a wrong password;
//  - a sign-up whose code was not checked is refused before its password is hashed, and
//    counts as a wrong code;
//  - the counts are kept in the store: a server started again on it still holds an address back;
//  - connections: strangers from twenty addresses, each holding as many idle connections and
//    half-open handshakes as an address may, keep no more than their share open, and members
//    connect and sign in meanwhile; a connection that does not sign in in time is closed;
//  - the store: without being asked it has no demo data and the deployment's demo password
//    signs nobody in (an older store's demo account loses it); asked (--demo-data), the demo
//    members get passwords made at random, in an owner-only file and nowhere in the log.
#include "platform/kivoappdc/kivoappdcerrors.h"
#include "platform/kivoappdc/kivoappdcwire.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "platform/riloroomcore/riloroom.h"
#include "server/rilobackendservice.h"
#include "tests/support/kivoserverlistening.h"
#include "tests/support/kivotestrawwireclient.h"
#include "tests/support/kivotestwait.h"
#include "tests/support/kivoteststart.h"
#include "tests/support/kivotestwireclient.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include <sys/stat.h>

namespace {

using Raw = KivoTestRawWireClient;

const char kKnownDemoPassword[] = "Deployed2026";
const char kAliceMail[] = "alice@rilo.invalid";
const char kBobMail[] = "bob@rilo.invalid";
const int kWaitMs = kivoTestWaitMs(20000);
// The config's window and back-off (seconds): short, so that a case sees them pass, yet longer
// than the tries a case makes within one window take (each a password's check, several times
// slower in a sanitized build: stretched alike there).
QByteArray config()
{
    const QByteArray window = QByteArray::number(kivoTestWaitMs(4000) / 1000.0);
    const QByteArray backoff = QByteArray::number(kivoTestWaitMs(2000) / 1000.0);
    return "[server]\n"
           "requests_per_second=1000\nrequest_burst=1000\n"
           "codes_per_recipient=3\ncodes_per_address=6\n"
           "code_failures_per_recipient=3\ncode_failures_per_address=8\n"
           "password_failures=3\npassword_failures_per_address=6\n"
           "meeting_password_failures=3\nmeeting_password_failures_per_address=20\n"
           "attempt_window_seconds=" + window + "\nbackoff_seconds=" + backoff + "\nbackoff_most_seconds=" + backoff + "\n";
}

QHostAddress from(int last)
{
    return QHostAddress(QStringLiteral("127.0.0.%1").arg(last));
}

QString errorText(const QJsonObject &reply)
{
    return QStringLiteral("%1 %2").arg(reply.value(QStringLiteral("error")).toInt(-1000)).arg(reply.value(QStringLiteral("text")).toString());
}

} // namespace

class TestRiloServerAbuse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void codesAreBoundedPerRecipientAndAddress();
    void wrongCodesLockTheNumberForThatAddress();
    void wrongCodesFromOneAddress();
    void wrongPasswordsBackOff();
    void wrongPasswordsFromOneAddress();
    void triesSentAtOnceAreCountedBeforeTheyAreChecked();
    void strangersCannotLockAMemberOut();
    void meetingPasswordsBackOff();
    void guessesAtAMeetingsPasswordHoldNobodyElseUp();
    void heldRefusalsHoldNoSignInUp();
    void heldBackGuessesTakeNoPasswordSlot();
    void countsOutliveARestart();
    void strangersCannotFillTheConnections();
    void aSignInUnderWayWhenTheTimeRunsOutIsAnswered();
    void signInAnswersTellNoAccount();
    void signUpChecksTheCodeFirst();
    void strangersLearnNothingAndChangeNothing();
    void aServerStoreHasNoDemoDataUnlessAsked();
    void anOlderStoresPublicDemoPasswordIsTakenAway();

private:
    QTemporaryDir m_dir;
    QString m_store;
    QProcess m_server;
    quint16 m_port = 0;
    QString m_alicePassword;
    QString m_bobPassword;

    // Starts the program on a store folder with the config (the test's usual one unless named);
    // its port (0 when it did not start). With a time scale, the edition whose delays take it.
    quint16 start(QProcess &server, const QString &store, const QStringList &extra = {}, const QString &config = QString(),
                  double timeScale = 0);
    QString log() const;
    // A config file with the text in the folder: its path (empty when it could not be written).
    static QString writeConfig(const QTemporaryDir &dir, const QByteArray &text);
    // A client from 127.0.0.<last>, connected and greeted.
    std::unique_ptr<Raw> client(int last);
    // The last code the server "sent" to that phone number (country code 86) or mail address.
    QString codeSentTo(const QString &target) const;
    // Asks for a sign-in code for a phone number: the reply.
    static QJsonObject askCode(Raw &c, const QString &phone);
    static qint64 verifySeqOf(const QJsonObject &reply);
    // A meeting the member signed in on that client schedules (next full minute, an hour, Bob
    // invited), with that password.
    QString scheduleAsAlice(Raw &alice, const QString &subject, const QString &password);
    // Strangers guessing: eight connections from each of 127.0.0.<first> to <first + 2>, each
    // sending a guess as soon as its last one was answered, while `guessing`.
    struct Guessers
    {
        std::vector<std::unique_ptr<Raw>> clients;
        int answered = 0;
        int heldBack = 0; // refused by the back-off
        bool guessing = true;
    };
    std::unique_ptr<Guessers> startGuessing(int first, const std::function<void(Raw &)> &guess);
    // The median of `rounds` runs of `round` (a time in ms; -1 when any run failed).
    static qint64 median(int rounds, const std::function<qint64()> &round);
};

quint16 TestRiloServerAbuse::start(QProcess &server, const QString &store, const QStringList &extra, const QString &config,
                                   double timeScale)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RILO_DEPLOYMENT_FILE"), m_dir.filePath(QStringLiteral("deployment.ini")));
    if (timeScale > 0)
        env.insert(QStringLiteral("RILO_TIME_SCALE"), QString::number(timeScale));
    server.setProcessEnvironment(env);
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(timeScale > 0 ? QStringLiteral(RILO_SCALED_SERVER_PROGRAM) : QStringLiteral(RILO_SERVER_PROGRAM),
                 QStringList{QStringLiteral("--config"), config.isEmpty() ? m_dir.filePath(QStringLiteral("rilo-server.ini")) : config,
                             QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--store"), store,
                             QStringLiteral("--log"), store + QStringLiteral(".log")}
                     + extra);
    if (!server.waitForStarted())
        return 0;
    return kivoServerListeningUrl(server, 30000).port(0);
}

void TestRiloServerAbuse::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QFile deployment(m_dir.filePath(QStringLiteral("deployment.ini")));
    QVERIFY(deployment.open(QIODevice::WriteOnly));
    deployment.write(QByteArray("[deployment]\nlocal_demo_password=") + kKnownDemoPassword + "\n");
    deployment.close();
    QFile ini(m_dir.filePath(QStringLiteral("rilo-server.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(config());
    ini.close();
    m_store = m_dir.filePath(QStringLiteral("store"));
    m_port = start(m_server, m_store, {QStringLiteral("--demo-data")});
    QVERIFY(m_port != 0);
    m_alicePassword = KivoTestWireClient::demoPassword(m_store, QLatin1String(kAliceMail));
    m_bobPassword = KivoTestWireClient::demoPassword(m_store, QLatin1String(kBobMail));
    QVERIFY(!m_alicePassword.isEmpty() && !m_bobPassword.isEmpty());
}

void TestRiloServerAbuse::cleanupTestCase()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        QVERIFY(m_server.waitForFinished(kWaitMs));
    }
    // No password and no code is ever in the log.
    const QString text = log();
    QVERIFY(!text.isEmpty());
    QVERIFY(!text.contains(m_alicePassword));
    QVERIFY(!text.contains(m_bobPassword));
}

QString TestRiloServerAbuse::writeConfig(const QTemporaryDir &dir, const QByteArray &text)
{
    const QString path = dir.filePath(QStringLiteral("rilo-server.ini"));
    QFile ini(path);
    return ini.open(QIODevice::WriteOnly) && ini.write(text) == text.size() ? path : QString();
}

QString TestRiloServerAbuse::log() const
{
    QFile file(m_store + QStringLiteral(".log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

std::unique_ptr<Raw> TestRiloServerAbuse::client(int last)
{
    auto c = std::make_unique<Raw>();
    if (!c->connectTo(m_port, from(last)))
        return nullptr;
    return c;
}

QString TestRiloServerAbuse::codeSentTo(const QString &target) const
{
    QFile outbox(QDir(m_store).filePath(QStringLiteral("verification-outbox.txt")));
    if (!outbox.open(QIODevice::ReadOnly))
        return {};
    const QString to = target.contains(QLatin1Char('@')) ? target : QStringLiteral("+86 ") + target;
    QString code;
    const QRegularExpression line(QStringLiteral("to %1: (\\S+)$").arg(QRegularExpression::escape(to)),
                                  QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(QString::fromUtf8(outbox.readAll())); it.hasNext();)
        code = it.next().captured(1);
    return code;
}

QJsonObject TestRiloServerAbuse::askCode(Raw &c, const QString &phone)
{
    // Request type 4: the code of a sign-in.
    return c.call(QStringLiteral("kivo_appdc_user_request_mobile_code"), {QStringLiteral("86"), phone, 4});
}

qint64 TestRiloServerAbuse::verifySeqOf(const QJsonObject &reply)
{
    return qint64(QJsonDocument::fromJson(reply.value(QStringLiteral("text")).toString().toUtf8())
                      .object()
                      .value(QStringLiteral("verify_seq"))
                      .toDouble());
}

QString TestRiloServerAbuse::scheduleAsAlice(Raw &alice, const QString &subject, const QString &password)
{
    QJsonObject body;
    body.insert(QStringLiteral("subject"), subject);
    body.insert(QStringLiteral("begin_timestamp"), (QDateTime::currentMSecsSinceEpoch() / 60000 + 1) * 60000);
    body.insert(QStringLiteral("duration"), 60);
    body.insert(QStringLiteral("password"), password);
    body.insert(QStringLiteral("attendees"), QJsonArray{QJsonObject{{QStringLiteral("id"), qint64(KivoTestWireClient::kBob)},
                                                                     {QStringLiteral("name"), QStringLiteral("Bob Li")}}});
    const QJsonObject created = alice.call(QStringLiteral("kivo_appdc_conference_create"),
                                           {QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))});
    if (created.value(QStringLiteral("error")).toInt(-1) != 0)
        return {};
    return QJsonDocument::fromJson(created.value(QStringLiteral("text")).toString().toUtf8()).object().value(QStringLiteral("id")).toString();
}

void TestRiloServerAbuse::codesAreBoundedPerRecipientAndAddress()
{
    auto a = client(11);
    auto b = client(12);
    QVERIFY(a && b);
    // Three codes to one number, then no more this window.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(askCode(*a, QStringLiteral("13900000011")).value(QStringLiteral("error")).toInt(-1000), 0);
    QCOMPARE(askCode(*a, QStringLiteral("13900000011")).value(QStringLiteral("error")).toInt(-1000), KIVO_APPDC_ERR_TOO_FREQUENT);
    // Past the number's bound from everywhere, its further codes are spaced, for every address.
    QCOMPARE(askCode(*b, QStringLiteral("13900000011")).value(QStringLiteral("error")).toInt(-1000), KIVO_APPDC_ERR_TOO_FREQUENT);
    // Six codes from one address, to whichever numbers.
    for (const char *phone : {"13900000012", "13900000013", "13900000014"})
        QCOMPARE(askCode(*a, QString::fromLatin1(phone)).value(QStringLiteral("error")).toInt(-1000), 0);
    QCOMPARE(askCode(*a, QStringLiteral("13900000015")).value(QStringLiteral("error")).toInt(-1000), KIVO_APPDC_ERR_TOO_FREQUENT);
    QCOMPARE(a->code(QStringLiteral("kivo_appdc_user_request_mail_code"), {QStringLiteral("x11@rilo.invalid"), 4}),
             KIVO_APPDC_ERR_TOO_FREQUENT);
    QCOMPARE(askCode(*b, QStringLiteral("13900000015")).value(QStringLiteral("error")).toInt(-1000), 0);
    // Once the window has passed, the number gets codes again.
    QTRY_COMPARE_WITH_TIMEOUT(askCode(*a, QStringLiteral("13900000011")).value(QStringLiteral("error")).toInt(-1000), 0, kWaitMs);
}

void TestRiloServerAbuse::wrongCodesLockTheNumberForThatAddress()
{
    auto c = client(13);
    auto other = client(14);
    QVERIFY(c && other);
    // Alice's number: a code, and three wrong tries of it.
    const QString phone = QStringLiteral("13800000002");
    const qint64 seq = verifySeqOf(askCode(*c, phone));
    QVERIFY(seq > 0);
    const QString right = codeSentTo(phone);
    QVERIFY(!right.isEmpty());
    const QString wrong = right == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
    for (int i = 0; i < 3; ++i)
        QCOMPARE(c->code(QStringLiteral("kivo_appdc_user_login_by_code"), {seq, wrong}), KIVO_APPDC_ERR_CODE_WRONG);
    // Locked for that address: the right code signs nobody in now, and it gets no code for the number.
    const QJsonObject frozen = c->call(QStringLiteral("kivo_appdc_user_login_by_code"), {seq, right});
    QCOMPARE(frozen.value(QStringLiteral("error")).toInt(-1000), KIVO_APPDC_ERR_ACCOUNT_FROZEN);
    QVERIFY(c->waitFor([](const QJsonObject &o) { return o.value(QStringLiteral("push")).toString() == QLatin1String("session")
                                                         && !o.value(QStringLiteral("token")).toString().isEmpty(); }, 0)
                .isEmpty());
    QCOMPARE(askCode(*c, phone).value(QStringLiteral("error")).toInt(-1000), KIVO_APPDC_ERR_TOO_FREQUENT);
    QCOMPARE(c->code(QStringLiteral("kivo_appdc_user_check_verification_code"), {seq, right}), KIVO_APPDC_ERR_TOO_FREQUENT);
    QTRY_VERIFY_WITH_TIMEOUT(log().contains(QStringLiteral("refused (10011)")), kWaitMs);
    // Alice, from her own address, gets a code and signs in with it.
    const QJsonObject mine = askCode(*other, phone);
    QCOMPARE(mine.value(QStringLiteral("error")).toInt(-1000), 0);
    QCOMPARE(other->code(QStringLiteral("kivo_appdc_user_login_by_code"), {verifySeqOf(mine), codeSentTo(phone)}), 0);
    // Once the lock's window has passed, the locked address gets codes again.
    QTRY_COMPARE_WITH_TIMEOUT(askCode(*c, phone).value(QStringLiteral("error")).toInt(-1000), 0, kWaitMs);
}

void TestRiloServerAbuse::wrongCodesFromOneAddress()
{
    auto c = client(15);
    auto other = client(16);
    QVERIFY(c && other);
    // Eight wrong entries from one address, of codes it never had: it may enter no more.
    for (int i = 0; i < 8; ++i)
        QCOMPARE(c->code(QStringLiteral("kivo_appdc_user_login_by_code"), {90000 + i, QStringLiteral("123456")}),
                 KIVO_APPDC_ERR_CODE_WRONG);
    const QString phone = QStringLiteral("13800000004");
    const qint64 seq = verifySeqOf(askCode(*c, phone));
    QVERIFY(seq > 0);
    QCOMPARE(c->code(QStringLiteral("kivo_appdc_user_login_by_code"), {seq, codeSentTo(phone)}), KIVO_APPDC_ERR_TOO_FREQUENT);
    // Another address enters its own code.
    const qint64 mine = verifySeqOf(askCode(*other, QStringLiteral("13800000005")));
    QCOMPARE(other->code(QStringLiteral("kivo_appdc_user_login_by_code"), {mine, codeSentTo(QStringLiteral("13800000005"))}), 0);
}

void TestRiloServerAbuse::wrongPasswordsBackOff()
{
    auto c = client(17);
    QVERIFY(c);
    const QString alice = QLatin1String(kAliceMail);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(c->code(QStringLiteral("kivo_appdc_user_login_by_mail"), {alice, QStringLiteral("Wrong2026x")}),
                 KIVO_APPDC_ERR_ACCOUNT_OR_PASSWORD);
    // The next try, even the right password, waits for the back-off; by mobile number alike.
    QCOMPARE(c->code(QStringLiteral("kivo_appdc_user_login_by_mail"), {alice, m_alicePassword}), KIVO_APPDC_ERR_TOO_FREQUENT);
    QCOMPARE(c->code(QStringLiteral("kivo_appdc_user_login_by_mobile"), {QStringLiteral("86"), QStringLiteral("13800000002"), m_alicePassword}),
             KIVO_APPDC_ERR_TOO_FREQUENT);
    QVERIFY(c->waitFor([](const QJsonObject &o) { return o.value(QStringLiteral("push")).toString() == QLatin1String("session"); }, 0)
                .isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(c->code(QStringLiteral("kivo_appdc_user_login_by_mail"), {alice, m_alicePassword}), 0, kWaitMs);
    // A right password clears the account's failures.
    auto next = client(18);
    QVERIFY(next);
    QCOMPARE(next->code(QStringLiteral("kivo_appdc_user_login_by_mail"), {alice, QStringLiteral("Wrong2026x")}),
             KIVO_APPDC_ERR_ACCOUNT_OR_PASSWORD);
    QCOMPARE(next->code(QStringLiteral("kivo_appdc_user_login_by_mail"), {alice, m_alicePassword}), 0);
}

std::unique_ptr<TestRiloServerAbuse::Guessers> TestRiloServerAbuse::startGuessing(int first,
                                                                                    const std::function<void(Raw &)> &guess)
{
    auto guessers = std::make_unique<Guessers>();
    Guessers *g = guessers.get();
    for (int i = 0; i < 24; ++i) {
        auto c = client(first + i % 3);
        if (!c)
            return nullptr;
        Raw *raw = c.get();
        raw->keepReceived = false;
        raw->onMessage = [g, raw, guess](const QJsonObject &message) {
            if (!message.contains(QStringLiteral("id")))
                return;
            ++g->answered;
            if (message.value(QStringLiteral("error")).toInt() == KIVO_APPDC_ERR_TOO_FREQUENT)
                ++g->heldBack;
            if (g->guessing)
                guess(*raw);
        };
        guess(*raw);
        g->clients.push_back(std::move(c));
    }
    return guessers;
}

qint64 TestRiloServerAbuse::median(int rounds, const std::function<qint64()> &round)
{
    QVector<qint64> times;
    for (int i = 0; i < rounds; ++i)
        times.append(round());
    std::sort(times.begin(), times.end());
    return times.constFirst() < 0 ? qint64(-1) : times.at(times.size() / 2);
}

void TestRiloServerAbuse::wrongPasswordsFromOneAddress()
{
    auto c = client(19);
    auto other = client(20);
    QVERIFY(c && other);
    // Two wrong passwords each for three accounts: six from the address.
    for (const char *mail : {"carol@rilo.invalid", "dan@rilo.invalid", "eve@rilo.invalid"}) {
        for (int i = 0; i < 2; ++i)
            QCOMPARE(c->code(QStringLiteral("kivo_appdc_user_login_by_mail"), {QString::fromLatin1(mail), QStringLiteral("Wrong2026x")}),
                     KIVO_APPDC_ERR_ACCOUNT_OR_PASSWORD);
    }
    QCOMPARE(c->code(QStringLiteral("kivo_appdc_user_login_by_mail"), {QLatin1String(kBobMail), m_bobPassword}),
             KIVO_APPDC_ERR_TOO_FREQUENT);
    QCOMPARE(other->code(QStringLiteral("kivo_appdc_user_login_by_mail"), {QLatin1String(kBobMail), m_bobPassword}), 0);
}

void TestRiloServerAbuse::triesSentAtOnceAreCountedBeforeTheyAreChecked()
{
    auto c = client(29);
    QVERIFY(c);
    // Ten wrong passwords for one account, sent without waiting: only the free ones are checked.
    QList<qint64> ids;
    for (int i = 0; i < 10; ++i)
        ids << c->send(QStringLiteral("kivo_appdc_user_login_by_mail"), {QStringLiteral("someone@rilo.invalid"), QStringLiteral("Wrong2026x%1").arg(i)});
    int checked = 0;
    int refused = 0;
    for (const qint64 id : qAsConst(ids)) {
        const int error = c->replyTo(id).value(QStringLiteral("error")).toInt(-1000);
        QVERIFY2(error == KIVO_APPDC_ERR_ACCOUNT_OR_PASSWORD || error == KIVO_APPDC_ERR_TOO_FREQUENT, qPrintable(QString::number(error)));
        (error == KIVO_APPDC_ERR_ACCOUNT_OR_PASSWORD ? checked : refused)++;
    }
    QCOMPARE(checked, 3);
    QCOMPARE(refused, 7);
}

void TestRiloServerAbuse::strangersCannotLockAMemberOut()
{
    const QString bob = QLatin1String(kBobMail);
    const QString phone = QStringLiteral("13800000003");
    // Six strangers' addresses: each asks a code for Bob's number and enters it wrongly three
    // times, then tries his password.
    // A code for the number, asked until its codes are no longer spaced.
    const auto codeFor = [&phone](Raw &c) {
        QJsonObject asked;
        (void)QTest::qWaitFor([&] { return (asked = askCode(c, phone)).value(QStringLiteral("error")).toInt(-1000) == 0; }, kWaitMs);
        return asked;
    };
    std::vector<std::unique_ptr<Raw>> strangers;
    for (int last = 40; last < 46; ++last) {
        strangers.push_back(client(last));
        Raw *s = strangers.back().get();
        QVERIFY(s);
        const QJsonObject asked = codeFor(*s);
        QCOMPARE(asked.value(QStringLiteral("error")).toInt(-1000), 0);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(s->code(QStringLiteral("kivo_appdc_user_login_by_code"), {verifySeqOf(asked), QStringLiteral("00000%1").arg(i)}),
                     KIVO_APPDC_ERR_CODE_WRONG);
    }
    for (const auto &s : strangers)
        QCOMPARE(s->code(QStringLiteral("kivo_appdc_user_login_by_mail"), {bob, QStringLiteral("Guess2026x")}),
                 KIVO_APPDC_ERR_ACCOUNT_OR_PASSWORD);
    // The account's failures from everywhere are past the free ones: an address that tried it
    // wrongly waits now (a new one too, after its first wrong try).
    QCOMPARE(strangers.front()->code(QStringLiteral("kivo_appdc_user_login_by_mail"), {bob, QStringLiteral("Guess2026y")}),
             KIVO_APPDC_ERR_TOO_FREQUENT);
    auto late = client(46);
    QVERIFY(late);
    QCOMPARE(late->code(QStringLiteral("kivo_appdc_user_login_by_mail"), {bob, QStringLiteral("Guess2026z")}),
             KIVO_APPDC_ERR_ACCOUNT_OR_PASSWORD);
    QCOMPARE(late->code(QStringLiteral("kivo_appdc_user_login_by_mail"), {bob, m_bobPassword}), KIVO_APPDC_ERR_TOO_FREQUENT);
    // Bob, from his own address, signs in with his password at once ...
    auto own = client(47);
    QVERIFY(own);
    QCOMPARE(own->code(QStringLiteral("kivo_appdc_user_login_by_mail"), {bob, m_bobPassword}), 0);
    const QString session = own->waitFor([](const QJsonObject &o) {
                                   return o.value(QStringLiteral("push")).toString() == QLatin1String("session");
                               }).value(QStringLiteral("token")).toString();
    QVERIFY(!session.isEmpty());
    // ... with his stored session from another connection ...
    Raw stored;
    QVERIFY(stored.connectTo(m_port, from(48), kWaitMs, session));
    QCOMPARE(stored.code(QStringLiteral("kivo_appdc_user_get_self_info"), {}), 0);
    // ... and with a code, once the number's codes are no longer spaced.
    const QJsonObject asked = codeFor(*own);
    QCOMPARE(asked.value(QStringLiteral("error")).toInt(-1000), 0);
    QCOMPARE(own->code(QStringLiteral("kivo_appdc_user_login_by_code"), {verifySeqOf(asked), codeSentTo(phone)}), 0);
}

void TestRiloServerAbuse::meetingPasswordsBackOff()
{
    auto alice = client(21);
    auto stranger = client(22);
    auto eve = client(23);
    QVERIFY(alice && stranger && eve);
    QCOMPARE(alice->code(QStringLiteral("kivo_appdc_user_login_by_mail"), {QLatin1String(kAliceMail), m_alicePassword}), 0);
    QCOMPARE(eve->code(QStringLiteral("kivo_appdc_user_login_by_mail"),
                       {QStringLiteral("eve@rilo.invalid"), KivoTestWireClient::demoPassword(m_store, QStringLiteral("eve@rilo.invalid"))}),
             0);
    const QString meeting = scheduleAsAlice(*alice, QStringLiteral("Guarded"), QStringLiteral("135791"));
    QVERIFY(!meeting.isEmpty());
    for (int i = 0; i < 3; ++i)
        QCOMPARE(stranger->code(QStringLiteral("kivo_appdc_conference_attend"), {meeting, QStringLiteral("00000%1").arg(i), 1}),
                 KIVO_APPDC_ERR_CONFERENCE_PASSWORD);
    // The stranger's next try waits for the back-off now, the right password alike.
    QCOMPARE(stranger->code(QStringLiteral("kivo_appdc_conference_attend"), {meeting, QStringLiteral("135791"), 1}),
             KIVO_APPDC_ERR_TOO_FREQUENT);
    const QVariantList room{QVariantMap{{QStringLiteral("room"), meeting}}};
    // A member not invited with the right password, and the host, are not held up.
    QCOMPARE(eve->code(QStringLiteral("kivo_appdc_conference_attend"), {meeting, QStringLiteral("135791"), 1}), 0);
    QCOMPARE(eve->code(QStringLiteral("room_join"), room), 0);
    QCOMPARE(alice->code(QStringLiteral("kivo_appdc_conference_attend"), {meeting, QStringLiteral("135791"), 1}), 0);
    // Once the back-off has passed, the stranger is checked again: the right password lets it in.
    QTRY_COMPARE_WITH_TIMEOUT(stranger->code(QStringLiteral("kivo_appdc_conference_attend"), {meeting, QStringLiteral("135791"), 1}), 0,
                              kWaitMs);
}

void TestRiloServerAbuse::guessesAtAMeetingsPasswordHoldNobodyElseUp()
{
    auto alice = client(61);
    QVERIFY(alice);
    QCOMPARE(alice->code(QStringLiteral("kivo_appdc_user_login_by_mail"), {QLatin1String(kAliceMail), m_alicePassword}), 0);
    const QString meeting = scheduleAsAlice(*alice, QStringLiteral("Busy"), QStringLiteral("246802"));
    QVERIFY(!meeting.isEmpty());
    QCOMPARE(alice->code(QStringLiteral("kivo_appdc_conference_attend"), {meeting, QString(), 1}), 0);
    QCOMPARE(alice->code(QStringLiteral("room_join"), {QVariantMap{{QStringLiteral("room"), meeting}}}), 0);
    // One round: Bob signs in on a new connection and Alice says a line in her meeting; its time
    // in ms (-1 when either failed).
    const auto round = [&]() -> qint64 {
        QElapsedTimer timer;
        timer.start();
        Raw bob;
        if (!bob.connectTo(m_port, from(62))
            || bob.code(QStringLiteral("kivo_appdc_user_login_by_mail"), {QLatin1String(kBobMail), m_bobPassword}) != 0
            || alice->code(QStringLiteral("room_chat"), {QVariantMap{{QStringLiteral("text"), QStringLiteral("still here")}}}) != 0)
            return -1;
        return timer.elapsed();
    };
    const qint64 without = median(7, round);
    QVERIFY(without >= 0);

    // Strangers from three addresses guess the meeting's password.
    const auto guessers = startGuessing(63, [meeting](Raw &g) {
        g.send(QStringLiteral("kivo_appdc_conference_attend"),
               {meeting, QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(1000000), 6, 10, QLatin1Char('0')), 0});
    });
    QVERIFY(guessers);
    // Under way: the back-off holds them.
    QTRY_VERIFY_WITH_TIMEOUT(guessers->heldBack >= 50, kWaitMs);
    const qint64 under = median(7, round);
    const int guessed = guessers->answered;
    guessers->guessing = false;
    QVERIFY(under >= 0);
    // Generous: a guess costs the others next to nothing.
    const qint64 bound = 3 * without + 300;
    QVERIFY2(under <= bound, qPrintable(QStringLiteral("a sign-in and a chat line took %1 ms under %2 guesses, %3 ms without")
                                            .arg(under)
                                            .arg(guessed)
                                            .arg(without)));
    // The guessers stay held back, the right password alike.
    QCOMPARE(client(63)->code(QStringLiteral("kivo_appdc_conference_attend"), {meeting, QStringLiteral("246802"), 0}),
             KIVO_APPDC_ERR_TOO_FREQUENT);
}

void TestRiloServerAbuse::heldRefusalsHoldNoSignInUp()
{
    // A server of its own whose delays are stretched: it answers a refused try a long hold after
    // it was refused, so that a sign-in held up by the refusals would wait far longer than a
    // loaded machine's sign-in ever varies, while one that is not stays as fast as without them.
    constexpr double kStretch = 8;
    const qint64 hold = kivoTestWaitMs(int(RiloBackendService::kRefusalHoldMs * kStretch));
    const QString store = m_dir.filePath(QStringLiteral("held-refusals"));
    QProcess server;
    const quint16 port = start(server, store, {QStringLiteral("--demo-data")}, QString(), kivoTestTimeScale(kStretch));
    QVERIFY(port != 0);
    // The guessers and Dan reach that server; the others the test's usual one again afterwards.
    const quint16 usualPort = std::exchange(m_port, port);
    const auto back = qScopeGuard([&] {
        m_port = usualPort;
        server.terminate();
        server.waitForFinished(kWaitMs);
    });
    const QString dan = QStringLiteral("dan@rilo.invalid");
    const QString danPassword = KivoTestWireClient::demoPassword(store, dan);
    QVERIFY(!danPassword.isEmpty());
    // Dan signs in on a new connection from his own address: the sign-in's time in ms (-1 when
    // it failed).
    const auto signIn = [&]() -> qint64 {
        Raw c;
        if (!c.connectTo(m_port, from(74)))
            return -1;
        QElapsedTimer timer;
        timer.start();
        return c.code(QStringLiteral("kivo_appdc_user_login_by_mail"), {dan, danPassword}) == 0 ? timer.elapsed() : -1;
    };
    const qint64 without = median(9, signIn);
    QVERIFY(without >= 0);

    // Strangers from three addresses guess Alice's password: soon all refused, and held back.
    const auto guessers = startGuessing(70, [](Raw &g) {
        g.send(QStringLiteral("kivo_appdc_user_login_by_mail"),
               {QLatin1String(kAliceMail),
                QStringLiteral("Guess%1x").arg(QRandomGenerator::global()->bounded(1000000), 6, 10, QLatin1Char('0'))});
    });
    QVERIFY(guessers);
    QTRY_VERIFY_WITH_TIMEOUT(guessers->heldBack >= 50, kWaitMs);
    const qint64 under = median(9, signIn);
    guessers->guessing = false;
    QVERIFY(under >= 0);
    qInfo("Dan's sign-in: %lld ms among the guesses, %lld ms without", static_cast<long long>(under),
          static_cast<long long>(without));
    // Held back, Dan would wait a hold for each guesser's turn before his; the margin is half of
    // one, in the build's time (where every refusal also takes several times longer to make).
    QVERIFY2(under < without + hold / 2,
             qPrintable(QStringLiteral("Dan's sign-in took %1 ms among the guesses, %2 ms without").arg(under).arg(without)));
}

void TestRiloServerAbuse::heldBackGuessesTakeNoPasswordSlot()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString config = writeConfig(
        dir, "[server]\nrequests_per_second=1000\nrequest_burst=1000\npassword_slots=1\npassword_wait_seconds=0.001\n"
             "password_failures=1\npassword_failures_per_address=100\n"
             "attempt_window_seconds=3600\nbackoff_seconds=3600\nbackoff_most_seconds=3600\n");
    QVERIFY(!config.isEmpty());
    const QString store = dir.filePath(QStringLiteral("store"));
    QProcess server;
    const quint16 port = start(server, store, {QStringLiteral("--demo-data")}, config);
    QVERIFY(port != 0);
    const auto stop = qScopeGuard([&server] {
        server.terminate();
        server.waitForFinished(kWaitMs);
    });
    const QString bobPassword = KivoTestWireClient::demoPassword(store, QLatin1String(kBobMail));
    QVERIFY(!bobPassword.isEmpty());
    const QString login = QStringLiteral("kivo_appdc_user_login_by_mail");
    const QString alice = QLatin1String(kAliceMail);
    {
        // A stranger's wrong guess at Alice's password: its next ones are held back.
        Raw first;
        QVERIFY(first.connectTo(port, from(160)));
        QCOMPARE(first.code(login, {alice, QStringLiteral("Guess2026x")}), KIVO_APPDC_ERR_ACCOUNT_OR_PASSWORD);
        QCOMPARE(first.code(login, {alice, QStringLiteral("Guess2026y")}), KIVO_APPDC_ERR_TOO_FREQUENT);
    }
    // Seven connections from there guess on, each as soon as it is answered.
    int answered = 0;
    QMap<int, int> errors;
    bool guessing = true;
    std::vector<std::unique_ptr<Raw>> guessers;
    for (int i = 0; i < 7; ++i) {
        auto c = std::make_unique<Raw>();
        QVERIFY(c->connectTo(port, from(160)));
        Raw *raw = c.get();
        raw->keepReceived = false;
        const auto guess = [raw, login, alice, i] {
            raw->send(login, {alice, QStringLiteral("Guess%1x").arg(i)});
        };
        raw->onMessage = [&answered, &errors, &guessing, guess](const QJsonObject &message) {
            if (!message.contains(QStringLiteral("id")))
                return;
            ++answered;
            ++errors[message.value(QStringLiteral("error")).toInt(-1000)];
            if (guessing)
                guess();
        };
        guess();
        guessers.push_back(std::move(c));
    }
    QTRY_VERIFY_WITH_TIMEOUT(answered >= 21, kWaitMs);
    // Bob signs in from his own address meanwhile, again and again: never refused as busy.
    for (int i = 0; i < 5; ++i) {
        Raw bob;
        QVERIFY(bob.connectTo(port, from(161)));
        QCOMPARE(bob.code(login, {QLatin1String(kBobMail), bobPassword}), 0);
    }
    QVERIFY(answered >= 21);
    guessing = false;
    // Every guess was refused for the back-off; none waited for the slot.
    QCOMPARE(errors.keys(), QList<int>{KIVO_APPDC_ERR_TOO_FREQUENT});
}

void TestRiloServerAbuse::countsOutliveARestart()
{
    // A server of its own with a long back-off, started twice on one store.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString config =
        writeConfig(dir, "[server]\npassword_failures=2\nattempt_window_seconds=600\nbackoff_seconds=600\nbackoff_most_seconds=600\n");
    QVERIFY(!config.isEmpty());
    const QString store = dir.filePath(QStringLiteral("store"));
    QProcess server;
    quint16 port = start(server, store, {QStringLiteral("--demo-data")}, config);
    QVERIFY(port != 0);
    const QString alice = QLatin1String(kAliceMail);
    const QString password = KivoTestWireClient::demoPassword(store, alice);
    QVERIFY(!password.isEmpty());
    {
        Raw c;
        QVERIFY(c.connectTo(port, from(30)));
        for (int i = 0; i < 2; ++i)
            QCOMPARE(c.code(QStringLiteral("kivo_appdc_user_login_by_mail"), {alice, QStringLiteral("Wrong2026x")}),
                     KIVO_APPDC_ERR_ACCOUNT_OR_PASSWORD);
        QCOMPARE(c.code(QStringLiteral("kivo_appdc_user_login_by_mail"), {alice, password}), KIVO_APPDC_ERR_TOO_FREQUENT);
    }
    server.terminate();
    QVERIFY(server.waitForFinished(kWaitMs));
    port = start(server, store, {QStringLiteral("--demo-data")}, config);
    QVERIFY(port != 0);
    // Started again, the server still holds that address back; Alice's own is not.
    Raw again;
    QVERIFY(again.connectTo(port, from(30)));
    QCOMPARE(again.code(QStringLiteral("kivo_appdc_user_login_by_mail"), {alice, password}), KIVO_APPDC_ERR_TOO_FREQUENT);
    Raw own;
    QVERIFY(own.connectTo(port, from(31)));
    QCOMPARE(own.code(QStringLiteral("kivo_appdc_user_login_by_mail"), {alice, password}), 0);
    server.terminate();
    QVERIFY(server.waitForFinished(kWaitMs));
}

void TestRiloServerAbuse::strangersLearnNothingAndChangeNothing()
{
    auto alice = client(24);
    auto stranger = client(25);
    QVERIFY(alice && stranger);
    QCOMPARE(alice->code(QStringLiteral("kivo_appdc_user_login_by_mail"), {QLatin1String(kAliceMail), m_alicePassword}), 0);
    const QString guarded = scheduleAsAlice(*alice, QStringLiteral("Board"), QStringLiteral("246802"));
    const QString open = scheduleAsAlice(*alice, QStringLiteral("Open review"), QString());
    QVERIFY(!guarded.isEmpty() && !open.isEmpty());
    // A number nobody holds answers as a meeting with a password: without one, and with a wrong one.
    const auto attend = [&](const QString &number, const QString &password) {
        return errorText(stranger->call(QStringLiteral("kivo_appdc_conference_attend"), {number, password, 1}));
    };
    QCOMPARE(attend(QStringLiteral("987654321"), QString()), attend(guarded, QString()));
    QCOMPARE(attend(QStringLiteral("987654321"), QString()).section(QLatin1Char(' '), 0, 0),
             QString::number(KIVO_APPDC_ERR_CONFERENCE_PASSWORD_NEEDED));
    QCOMPARE(attend(QStringLiteral("987654321"), QStringLiteral("111111")), attend(guarded, QStringLiteral("111111")));
    QCOMPARE(attend(QStringLiteral("987654321"), QStringLiteral("111111")).section(QLatin1Char(' '), 0, 0),
             QString::number(KIVO_APPDC_ERR_CONFERENCE_PASSWORD));
    // A meeting nobody started stays so, and the answer names no host, no company.
    const QJsonObject notStarted = stranger->call(QStringLiteral("kivo_appdc_conference_attend"), {open, QString(), 1});
    QCOMPARE(notStarted.value(QStringLiteral("error")).toInt(-1000), KIVO_APPDC_ERR_CONFERENCE_NOT_STARTED);
    QVERIFY(!notStarted.contains(QStringLiteral("record")) && !notStarted.contains(QStringLiteral("text2")));
    const QJsonObject status = alice->call(QStringLiteral("kivo_appdc_conference_query_status"), {open});
    QCOMPARE(status.value(QStringLiteral("error")).toInt(-1000), 0);
    QCOMPARE(status.value(QStringLiteral("value1")).toInt(), 1);
    // Nor does it learn a meeting's state.
    QCOMPARE(stranger->code(QStringLiteral("kivo_appdc_conference_query_status"), {open}), KIVO_APPDC_ERR_CONFERENCE_NOT_EXISTING);
    // Once its host started it, a stranger joins it as before.
    QCOMPARE(alice->code(QStringLiteral("kivo_appdc_conference_attend"), {open, QString(), 1}), 0);
    const QJsonObject joined = stranger->call(QStringLiteral("kivo_appdc_conference_attend"), {open, QString(), 1});
    QCOMPARE(joined.value(QStringLiteral("error")).toInt(-1000), 0);
    QCOMPARE(joined.value(QStringLiteral("record")).toObject().value(QStringLiteral("host_id")).toInt(), int(KivoTestWireClient::kAlice));
    const QJsonObject joinedStatus = stranger->call(QStringLiteral("kivo_appdc_conference_query_status"), {open});
    QCOMPARE(joinedStatus.value(QStringLiteral("error")).toInt(-1000), 0);
    QCOMPARE(joinedStatus.value(QStringLiteral("value1")).toInt(), 2);
}

void TestRiloServerAbuse::aServerStoreHasNoDemoDataUnlessAsked()
{
    // The trial store: the demo members got passwords made at random, kept only in an
    // owner-only file; the deployment's demo password signs nobody in.
    const QString file = QDir(m_store).filePath(QLatin1String(KivoLocalBackend::kDemoAccountsFile));
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 0777), 0600);
    QFile accounts(file);
    QVERIFY(accounts.open(QIODevice::ReadOnly));
    QCOMPARE(accounts.readAll().count('@'), 6);
    const QString demo = KivoTestWireClient::demoPassword(m_store, QStringLiteral("demo@rilo.invalid"));
    QVERIFY(!demo.isEmpty() && demo != QLatin1String(kKnownDemoPassword) && demo != m_alicePassword);
    auto c = client(26);
    QVERIFY(c);
    QCOMPARE(c->code(QStringLiteral("kivo_appdc_user_login_by_mail"), {QStringLiteral("demo@rilo.invalid"), QLatin1String(kKnownDemoPassword)}),
             KIVO_APPDC_ERR_ACCOUNT_OR_PASSWORD);
    QCOMPARE(c->code(QStringLiteral("kivo_appdc_user_login_by_mail"), {QStringLiteral("demo@rilo.invalid"), demo}), 0);
    QVERIFY(!log().contains(demo));

    // A store not asked for it has no demo company at all, and no such file.
    QProcess plain;
    const QString store = m_dir.filePath(QStringLiteral("plain"));
    const quint16 port = start(plain, store);
    QVERIFY(port != 0);
    Raw stranger;
    QVERIFY(stranger.connectTo(port, from(27)));
    QCOMPARE(stranger.code(QStringLiteral("kivo_appdc_user_login_by_mail"), {QStringLiteral("demo@rilo.invalid"), QLatin1String(kKnownDemoPassword)}),
             KIVO_APPDC_ERR_ACCOUNT_OR_PASSWORD);
    QCOMPARE(stranger.code(QStringLiteral("kivo_appdc_user_login_by_mail"), {QLatin1String(kAliceMail), QLatin1String(kKnownDemoPassword)}),
             KIVO_APPDC_ERR_ACCOUNT_OR_PASSWORD);
    QVERIFY(!QFileInfo::exists(QDir(store).filePath(QLatin1String(KivoLocalBackend::kDemoAccountsFile))));
    plain.terminate();
    QVERIFY(plain.waitForFinished(kWaitMs));
}

void TestRiloServerAbuse::anOlderStoresPublicDemoPasswordIsTakenAway()
{
    // A store made as the embedded default makes it: the demo user has the deployment's password.
    const QString store = m_dir.filePath(QStringLiteral("older"));
    QVERIFY(QDir().mkpath(store));
    QVERIFY(KivoTestStart::useDeployment(m_dir.path(), QByteArray("[deployment]\nlocal_demo_password=") + kKnownDemoPassword + "\n"));
    QVERIFY2(KivoLocalBackend::open(store), qPrintable(KivoLocalBackend::openError()));
    KivoLocalBackend::close();
    QProcess older;
    const quint16 port = start(older, store);
    QVERIFY(port != 0);
    Raw stranger;
    QVERIFY(stranger.connectTo(port, from(28)));
    // The account stays; that password signs it in no more (it has none: its owner sets one).
    QCOMPARE(stranger.code(QStringLiteral("kivo_appdc_user_login_by_mail"), {QStringLiteral("demo@rilo.invalid"), QLatin1String(kKnownDemoPassword)}),
             KIVO_APPDC_ERR_NOT_ACTIVATED);
    older.terminate();
    QVERIFY(older.waitForFinished(kWaitMs));
    QFile serverLog(store + QStringLiteral(".log"));
    QVERIFY(serverLog.open(QIODevice::ReadOnly));
    QVERIFY(serverLog.readAll().contains("had the demo password of the deployment file"));
}

void TestRiloServerAbuse::strangersCannotFillTheConnections()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString config = dir.filePath(QStringLiteral("rilo-server.ini"));
    const auto writeConfig = [&config](const QByteArray &signIn) {
        QFile ini(config);
        return ini.open(QIODevice::WriteOnly | QIODevice::Truncate)
               && ini.write("[server]\nrequests_per_second=1000\nrequest_burst=1000\nmax_connections=40\n"
                            "stranger_connections=20\nconnections_per_address=4\nhandshakes_per_address=2\nsign_in_seconds="
                            + signIn + "\n")
                      > 0;
    };
    QVERIFY(writeConfig("600"));
    const QString store = dir.filePath(QStringLiteral("store"));
    QProcess server;
    quint16 port = start(server, store, {QStringLiteral("--demo-data")}, config);
    QVERIFY(port != 0);
    const QString bobPassword = KivoTestWireClient::demoPassword(store, QLatin1String(kBobMail));
    const QString alicePassword = KivoTestWireClient::demoPassword(store, QLatin1String(kAliceMail));
    Raw bob;
    QVERIFY(bob.connectTo(port, from(130)));
    QCOMPARE(bob.code(QStringLiteral("kivo_appdc_user_login_by_mail"), {QLatin1String(kBobMail), bobPassword}), 0);
    // Twenty addresses, each with four idle connections that said hello and two half-open ones:
    // three times the room the server keeps for strangers.
    std::vector<std::unique_ptr<Raw>> flood;
    for (int last = 100; last < 120; ++last) {
        for (int i = 0; i < 6; ++i) {
            flood.push_back(std::make_unique<Raw>());
            if (i < 4)
                flood.back()->connectTo(port, from(last), 5000);
            else
                flood.back()->connectBare(port, from(last), 5000);
        }
    }
    const auto strangersOpen = [&flood] {
        return int(std::count_if(flood.begin(), flood.end(), [](const std::unique_ptr<Raw> &c) {
            return c->socket.state() == QAbstractSocket::ConnectedState && !c->closed;
        }));
    };
    QTRY_VERIFY2_WITH_TIMEOUT(strangersOpen() <= 20, qPrintable(QString::number(strangersOpen())), kWaitMs);
    // The member signed in before is served; another connects and signs in meanwhile.
    QCOMPARE(bob.code(QStringLiteral("kivo_appdc_user_get_self_info"), {}), 0);
    Raw alice;
    QVERIFY(alice.connectTo(port, from(121)));
    QCOMPARE(alice.code(QStringLiteral("kivo_appdc_user_login_by_mail"), {QLatin1String(kAliceMail), alicePassword}), 0);
    QFile serverLog(store + QStringLiteral(".log"));
    QVERIFY(serverLog.open(QIODevice::ReadOnly));
    QVERIFY(serverLog.readAll().contains("connections of strangers, the most this server keeps"));
    server.terminate();
    QVERIFY(server.waitForFinished(kWaitMs));
    flood.clear();

    // With three seconds to sign in: an idle connection is closed then; a signed-in one stays,
    // and so does a guest let into a meeting that has no password.
    QVERIFY(writeConfig("3"));
    port = start(server, store, {QStringLiteral("--demo-data")}, config);
    QVERIFY(port != 0);
    Raw member;
    QVERIFY(member.connectTo(port, from(131)));
    QCOMPARE(member.code(QStringLiteral("kivo_appdc_user_login_by_mail"), {QLatin1String(kBobMail), bobPassword}), 0);
    const QString open = scheduleAsAlice(member, QStringLiteral("Open to guests"), QString());
    QVERIFY(!open.isEmpty());
    QCOMPARE(member.code(QStringLiteral("kivo_appdc_conference_attend"), {open, QString(), 1}), 0);
    Raw guest;
    QVERIFY(guest.connectTo(port, from(133)));
    QCOMPARE(guest.code(QStringLiteral("kivo_appdc_conference_attend"), {open, QString(), 1}), 0);
    Raw idle;
    QVERIFY(idle.connectTo(port, from(132)));
    QTRY_VERIFY_WITH_TIMEOUT(idle.closed, kWaitMs);
    QCOMPARE(member.code(QStringLiteral("kivo_appdc_user_get_self_info"), {}), 0);
    QVERIFY(!guest.closed);
    QCOMPARE(guest.code(QStringLiteral("kivo_appdc_conference_query_status"), {open}), 0);
    server.terminate();
    QVERIFY(server.waitForFinished(kWaitMs));
}

void TestRiloServerAbuse::aSignInUnderWayWhenTheTimeRunsOutIsAnswered()
{
    // One password checked at a time. Bob signs in while there is time, then the server is
    // started again on its store with a third of a second to sign in.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString config = dir.filePath(QStringLiteral("rilo-server.ini"));
    const auto writeConfig = [&config](int signInMs) {
        QFile ini(config);
        return ini.open(QIODevice::WriteOnly | QIODevice::Truncate)
               && ini.write("[server]\nrequests_per_second=1000\nrequest_burst=1000\npassword_slots=1\n"
                            "password_wait_seconds=600\npassword_failures=100\npassword_failures_per_address=100\n"
                            "sign_in_seconds=" + QByteArray::number(signInMs / 1000.0) + "\n")
                      > 0;
    };
    QVERIFY(writeConfig(600000));
    const QString store = dir.filePath(QStringLiteral("store"));
    QProcess server;
    quint16 port = start(server, store, {QStringLiteral("--demo-data")}, config);
    QVERIFY(port != 0);
    const QString bobPassword = KivoTestWireClient::demoPassword(store, QLatin1String(kBobMail));
    QString session;
    {
        Raw bob;
        QVERIFY(bob.connectTo(port, from(139)));
        QCOMPARE(bob.code(QStringLiteral("kivo_appdc_user_login_by_mail"), {QLatin1String(kBobMail), bobPassword}), 0);
        session = bob.waitFor([](const QJsonObject &o) {
                         return o.value(QStringLiteral("push")).toString() == QLatin1String("session");
                     }).value(QStringLiteral("token")).toString();
    }
    QVERIFY(!session.isEmpty());
    server.terminate();
    QVERIFY(server.waitForFinished(kWaitMs));
    QVERIFY(writeConfig(kivoTestWaitMs(300)));
    port = start(server, store, {}, config);
    QVERIFY(port != 0);
    // Eight connections of Bob's session each have a wrong password checked: a sign-in asked now
    // waits behind them, and is still waiting when its connection's time runs out.
    std::vector<std::unique_ptr<Raw>> ahead;
    for (int i = 0; i < 8; ++i) {
        ahead.push_back(std::make_unique<Raw>());
        QVERIFY(ahead.back()->connectTo(port, from(140 + i), kWaitMs, session));
    }
    for (const auto &c : ahead)
        c->send(QStringLiteral("kivo_appdc_user_verify_password"), {QStringLiteral("Ahead2026x")});
    // The right password: answered, and the connection stays as a member's. A wrong one:
    // answered, then closed.
    Raw right;
    Raw wrong;
    QVERIFY(right.connectTo(port, from(150)));
    QVERIFY(wrong.connectTo(port, from(151)));
    const qint64 rightId = right.send(QStringLiteral("kivo_appdc_user_login_by_mail"), {QLatin1String(kBobMail), bobPassword});
    const qint64 wrongId = wrong.send(QStringLiteral("kivo_appdc_user_login_by_mail"), {QLatin1String(kBobMail), QStringLiteral("Wrong2026x")});
    QCOMPARE(right.replyTo(rightId, kWaitMs).value(QStringLiteral("error")).toInt(-1000), 0);
    QCOMPARE(wrong.replyTo(wrongId, kWaitMs).value(QStringLiteral("error")).toInt(-1000), KIVO_APPDC_ERR_ACCOUNT_OR_PASSWORD);
    QTRY_VERIFY_WITH_TIMEOUT(wrong.closed, kWaitMs);
    QVERIFY(!right.closed);
    QCOMPARE(right.code(QStringLiteral("kivo_appdc_user_get_self_info"), {}), 0);
    for (const auto &c : ahead)
        QVERIFY(!c->closed);
    server.terminate();
    QVERIFY(server.waitForFinished(kWaitMs));
}

void TestRiloServerAbuse::signInAnswersTellNoAccount()
{
    auto c = client(60);
    QVERIFY(c);
    // Unknown and known accounts with a wrong password: the same answer, text included.
    const auto answer = [&c](const QString &call, const QVariantList &args) { return errorText(c->call(call, args)); };
    const QString mail = QStringLiteral("kivo_appdc_user_login_by_mail");
    const QString mobile = QStringLiteral("kivo_appdc_user_login_by_mobile");
    const QString wrong = answer(mail, {QLatin1String(kAliceMail), QStringLiteral("Wrong2026x")});
    QCOMPARE(wrong.section(QLatin1Char(' '), 0, 0), QString::number(KIVO_APPDC_ERR_ACCOUNT_OR_PASSWORD));
    QCOMPARE(answer(mail, {QStringLiteral("nobody@rilo.invalid"), QStringLiteral("Wrong2026x")}), wrong);
    auto d = client(61);
    QVERIFY(d);
    QCOMPARE(errorText(d->call(mobile, {QStringLiteral("86"), QStringLiteral("13800000002"), QStringLiteral("Wrong2026x")})), wrong);
    QCOMPARE(errorText(d->call(mobile, {QStringLiteral("86"), QStringLiteral("13999999999"), QStringLiteral("Wrong2026x")})), wrong);
}

void TestRiloServerAbuse::signUpChecksTheCodeFirst()
{
    auto c = client(62);
    QVERIFY(c);
    // A code for a new number, never checked: each sign-up naming it is a wrong code, and past
    // the address's bound the address may enter no more.
    const qint64 seq = verifySeqOf(c->call(QStringLiteral("kivo_appdc_user_request_mobile_code"), {QStringLiteral("86"), QStringLiteral("13900000062"), 1}));
    QVERIFY(seq > 0);
    const QVariantList signUp{seq, QString(), QStringLiteral("Mallory"), QStringLiteral("Pass2026x"), QString()};
    for (int i = 0; i < 8; ++i)
        QCOMPARE(c->code(QStringLiteral("kivo_appdc_user_sign_up"), signUp), KIVO_APPDC_ERR_CODE_WRONG);
    QCOMPARE(c->code(QStringLiteral("kivo_appdc_user_sign_up"), signUp), KIVO_APPDC_ERR_TOO_FREQUENT);
    // Another address signs up with the code it checked.
    auto d = client(63);
    QVERIFY(d);
    const QString phone = QStringLiteral("13900000063");
    const qint64 mine = verifySeqOf(d->call(QStringLiteral("kivo_appdc_user_request_mobile_code"), {QStringLiteral("86"), phone, 1}));
    QVERIFY(mine > 0);
    QCOMPARE(d->code(QStringLiteral("kivo_appdc_user_check_verification_code"), {mine, codeSentTo(phone)}), 0);
    QCOMPARE(d->code(QStringLiteral("kivo_appdc_user_sign_up"), {mine, QString(), QStringLiteral("Grace"), QStringLiteral("Pass2026x"), QString()}), 0);
}

QTEST_GUILESS_MAIN(TestRiloServerAbuse)
#include "tst_riloserverabuse.moc"
