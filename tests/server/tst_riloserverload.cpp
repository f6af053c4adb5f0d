// The rilo-server program on 127.0.0.1 under load: the changes of many members sent at once
// are written together, and one answered is never lost: the server killed (SIGKILL) while
// chat lines and intents pour in has every line it answered in its store, and started again it
// takes the meeting up with them; so has one killed after its store failed commits (each line
// answered done once it was kept, or else answered with the store's error). Sign-ins check their passwords away from the server's loop:
// what a connection sends after its sign-in is answered after it, in the session it made (or
// refused when it failed); a burst of sign-ins is answered while the meeting goes on; a
// connection that closes while its password is checked has its sign-in dropped, and no password
// is ever in the log.
#include "platform/kivoappdc/kivoappdcerrors.h"
#include "platform/kivoappdc/kivoappdcwire.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "server/riloserver.h"
#include "server/riloserverconfig.h"
#include "tests/support/kivoserverlistening.h"
#include "tests/support/kivostorecommitfault.h"
#include "tests/support/kivotestwait.h"
#include "tests/support/kivotestwireclient.h"
#include "tests/support/kivowhilemoving.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

using Client = KivoTestWireClient;

// The ids of the chat lines a client was answered with, by their text.
QHash<QString, qint64> answeredLines(const Client &client, const QHash<qint64, QString> &sent)
{
    QHash<QString, qint64> lines;
    for (const QJsonObject &o : client.received) {
        if (o.contains(QStringLiteral("push")) || o.value(QStringLiteral("error")).toInt(-1) != 0)
            continue;
        const auto text = sent.constFind(qint64(o.value(QStringLiteral("id")).toDouble()));
        if (text != sent.constEnd())
            lines.insert(*text, qint64(o.value(QStringLiteral("record")).toObject().value(QStringLiteral("id")).toDouble()));
    }
    return lines;
}

// The meeting's chat lines in the store (open in this process), their ids by their texts.
QHash<QString, qint64> keptLines(const QString &meeting)
{
    QHash<QString, qint64> kept;
    for (const QVariantMap &row : KivoLocalBackend::rows(QStringLiteral("SELECT body FROM running_chat WHERE room_id = ?"), {meeting})) {
        const QJsonObject line = QJsonDocument::fromJson(row.value(QStringLiteral("body")).toString().toUtf8()).object();
        kept.insert(line.value(QStringLiteral("text")).toString(), qint64(line.value(QStringLiteral("id")).toDouble()));
    }
    return kept;
}

// A line answered that the store does not keep under the id it was answered with; empty when
// every one is kept.
QString answeredNotKept(const QHash<QString, qint64> &answered, const QHash<QString, qint64> &kept)
{
    for (auto it = answered.cbegin(); it != answered.cend(); ++it) {
        if (kept.value(it.key(), -1) != it.value())
            return QStringLiteral("line \"%1\" (id %2) was answered but is not kept").arg(it.key()).arg(it.value());
    }
    return QString();
}

} // namespace

class TestRiloServerLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void anAnsweredChangeOutlivesAKill();
    void nothingIsAnsweredBeforeItIsKept();
    void anAnsweredChangeOutlivesAFailedCommitAndAKill_data();
    void anAnsweredChangeOutlivesAFailedCommitAndAKill();
    void whatFollowsASignInWaitsForIt_data();
    void whatFollowsASignInWaitsForIt();
    void whatWaitsForASignInIsBounded();
    void aBurstOfSignInsLeavesTheMeetingGoing();
    void aConnectionClosedDuringItsSignIn();

private:
    QTemporaryDir m_dir;
    QString m_store;
    QString m_config;
    QProcess m_server;
    QUrl m_url;
    QString m_meeting;
    std::unique_ptr<Client> m_alice;
    std::unique_ptr<Client> m_bob;
    QString m_aliceSession;
    QString m_bobSession;

    bool startServer();
    QString log() const;
    // A new connection that said hello (with the session when given); null when it could not.
    std::unique_ptr<Client> connectClient(const QString &session = QString());
    bool signIn(Client &client, const char *mail);
    // Signed in again on a new connection with its session, and in the meeting.
    bool backInTheMeeting(std::unique_ptr<Client> &client, const QString &session);
    QString sessionOf(const Client &client) const;
    // Waits until `done` while the server and the clients get on with the work: it fails only
    // when neither the server's log nor what they received moved for Client::kWaitMs, however
    // long a loaded machine (or a sanitizer build) takes for all of it.
    bool whileWorking(const std::function<bool()> &done, const QList<const Client *> &clients) const;
};

bool TestRiloServerLoad::startServer()
{
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start(QStringLiteral(RILO_SERVER_PROGRAM),
                   {QStringLiteral("--config"), m_config, QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                    QStringLiteral("--store"), m_store, QStringLiteral("--log"), m_dir.filePath(QStringLiteral("server.log")),
                    QStringLiteral("--debug")});
    if (!m_server.waitForStarted())
        return false;
    QByteArray said;
    m_url = kivoServerListeningUrl(m_server, 30000, &said);
    return !m_url.isEmpty();
}

QString TestRiloServerLoad::log() const
{
    QFile file(m_dir.filePath(QStringLiteral("server.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool TestRiloServerLoad::whileWorking(const std::function<bool()> &done, const QList<const Client *> &clients) const
{
    const QString log = m_dir.filePath(QStringLiteral("server.log"));
    return kivoWaitWhileMoving(done, [&] {
        long long moved = QFileInfo(log).size();
        for (const Client *client : clients)
            moved += client->received.size() + (client->closed ? 1 : 0);
        return moved;
    }, Client::kWaitMs);
}

std::unique_ptr<Client> TestRiloServerLoad::connectClient(const QString &session)
{
    auto client = std::make_unique<Client>();
    if (client->connectTo(m_url, session).isEmpty())
        return nullptr;
    return client;
}

bool TestRiloServerLoad::signIn(Client &client, const char *mail)
{
    return client.code(QStringLiteral("kivo_appdc_user_login_by_mail"),
                       {QString::fromLatin1(mail), QString::fromLatin1(Client::kPassword)}) == 0;
}

QString TestRiloServerLoad::sessionOf(const Client &client) const
{
    QString token;
    for (const QJsonObject &o : client.pushes(QStringLiteral("session")))
        token = o.value(QStringLiteral("token")).toString();
    return token;
}

bool TestRiloServerLoad::backInTheMeeting(std::unique_ptr<Client> &client, const QString &session)
{
    client = connectClient(session);
    return client && client->code(QStringLiteral("room_join"), {QVariantMap{{QStringLiteral("room"), m_meeting}}}) == 0;
}

void TestRiloServerLoad::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_store = m_dir.filePath(QStringLiteral("store"));
    QVERIFY(QDir().mkpath(m_store));
    QVERIFY2(KivoLocalBackend::open(m_store), qPrintable(KivoLocalBackend::openError()));
    QVERIFY(Client::givePasswords());
    KivoLocalBackend::close();
    m_config = m_dir.filePath(QStringLiteral("rilo-server.ini"));
    QFile ini(m_config);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The members send as fast as they can: the budget is not what is tested here.
    // Sign-ins sent at once count as tries until their passwords are checked: the bursts below
    // of one account from one address are more than a stranger's free tries, which are not
    // what this test is about.
    // A burst's last sign-in waits for the checks of all before it: as long as the server's own
    // bound allows in a plain build, longer where every check is several times slower.
    ini.write("[server]\nrequests_per_second=5000\nrequest_burst=5000\nconnections_per_address=64\n"
              "password_failures=100\npassword_failures_per_address=100\npassword_wait_seconds="
              + QByteArray::number(kivoTestWaitMs(RiloServerConfig().passwordWaitMs) / 1000) + "\n");
    ini.close();
    QVERIFY(startServer());

    m_alice = connectClient();
    m_bob = connectClient();
    QVERIFY(m_alice && m_bob);
    QVERIFY(signIn(*m_alice, Client::kAliceMail));
    QVERIFY(signIn(*m_bob, Client::kBobMail));
    m_aliceSession = sessionOf(*m_alice);
    m_bobSession = sessionOf(*m_bob);
    QVERIFY(!m_aliceSession.isEmpty() && !m_bobSession.isEmpty());
    m_meeting = m_alice->scheduleMeetingWithBob(QStringLiteral("Under load"));
    QVERIFY(!m_meeting.isEmpty());
    for (Client *member : {m_alice.get(), m_bob.get()})
        QCOMPARE(member->code(QStringLiteral("room_join"), {QVariantMap{{QStringLiteral("room"), m_meeting}}}), 0);
}

void TestRiloServerLoad::cleanupTestCase()
{
    m_alice.reset();
    m_bob.reset();
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        QVERIFY(m_server.waitForFinished(20000));
        QCOMPARE(m_server.exitCode(), 0);
    }
    // Never a password in the log, however the sign-ins went.
    QVERIFY(!log().contains(QLatin1String(Client::kPassword)));
}

void TestRiloServerLoad::cleanup()
{
    // A function that failed may leave the server busy with what it sent: the next one starts
    // with the server started again and both members back in the meeting.
    if (!QTest::currentTestFailed())
        return;
    m_server.kill();
    m_server.waitForFinished(20000);
    QVERIFY(startServer());
    QVERIFY(backInTheMeeting(m_alice, m_aliceSession));
    QVERIFY(backInTheMeeting(m_bob, m_bobSession));
}

void TestRiloServerLoad::anAnsweredChangeOutlivesAKill()
{
    // Killed after a few answers, after many, and once more after a few: every line answered
    // before the kill is in the store, whatever the kill cut short.
    int round = 0;
    for (const int killAfter : {5, 120, 40}) {
        ++round;
        // Lines and intents in turn, all sent at once; the lines' texts by their request ids.
        const auto pour = [&](Client &client, quint32 member) {
            QHash<qint64, QString> sent;
            for (int i = 0; i < 400; ++i) {
                const qint64 id = client.nextId++;
                const QString text = QStringLiteral("r%1 %2 %3").arg(round).arg(member).arg(i);
                sent.insert(id, text);
                client.socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(
                    id, QStringLiteral("room_chat"), {QVariantMap{{QStringLiteral("text"), text}}})));
                client.socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(
                    client.nextId++, QStringLiteral("room_mute"),
                    {QVariantMap{{QStringLiteral("user"), QString::number(member)}, {QStringLiteral("mute"), i % 2 == 0}}})));
            }
            client.socket.flush();
            return sent;
        };
        const QHash<qint64, QString> aliceSent = pour(*m_alice, Client::kAlice);
        const QHash<qint64, QString> bobSent = pour(*m_bob, Client::kBob);
        // The server reads what came in one go and commits it before it answers any of it.
        QVERIFY(whileWorking([&] { return answeredLines(*m_alice, aliceSent).size() + answeredLines(*m_bob, bobSent).size() >= killAfter; },
                             {m_alice.get(), m_bob.get()}));
        m_server.kill();
        QVERIFY(m_server.waitForFinished(20000));
        // What the server sent before it died arrives; then both see the connection go.
        QVERIFY(whileWorking([&] { return m_alice->closed && m_bob->closed; }, {m_alice.get(), m_bob.get()}));
        QHash<QString, qint64> answered = answeredLines(*m_alice, aliceSent);
        answered.insert(answeredLines(*m_bob, bobSent));
        QVERIFY(answered.size() >= killAfter);

        // Every answered line is in the store, with the id it was answered with.
        QVERIFY(KivoLocalBackend::open(m_store));
        const QHash<QString, qint64> kept = keptLines(m_meeting);
        KivoLocalBackend::close();
        const QString lost = answeredNotKept(answered, kept);
        QVERIFY2(lost.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(lost)));

        // Started again, the server takes the meeting up: both members are back in it, and the
        // next line follows the last one kept.
        QVERIFY(startServer());
        QVERIFY(backInTheMeeting(m_alice, m_aliceSession));
        QVERIFY(backInTheMeeting(m_bob, m_bobSession));
        qint64 last = 0;
        for (const qint64 id : qAsConst(kept))
            last = qMax(last, id);
        const QJsonObject next = m_alice->call(QStringLiteral("room_chat"), {QVariantMap{{QStringLiteral("text"), QStringLiteral("after")}}});
        QCOMPARE(qint64(next.value(QStringLiteral("record")).toObject().value(QStringLiteral("id")).toDouble()), last + 1);
    }
}

void TestRiloServerLoad::nothingIsAnsweredBeforeItIsKept()
{
    // The store is held by another writer: the server's writes wait (it gives up only after
    // seconds). The lines it reads meanwhile are changed in the room but not yet kept, and
    // killed then, the server has answered none of them.
    QVERIFY(KivoLocalBackend::open(m_store));
    // Let go of the store however this ends, so that a failure here is the only one.
    auto release = qScopeGuard([] {
        KivoLocalBackend::exec(QStringLiteral("ROLLBACK"));
        KivoLocalBackend::close();
    });
    QVERIFY(KivoLocalBackend::exec(QStringLiteral("BEGIN IMMEDIATE")));
    QHash<qint64, QString> sent;
    for (int i = 0; i < 20; ++i) {
        const qint64 id = m_alice->nextId++;
        sent.insert(id, QStringLiteral("held %1").arg(i));
        m_alice->socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(
            id, QStringLiteral("room_chat"), {QVariantMap{{QStringLiteral("text"), sent.value(id)}}})));
    }
    // The server has read the last of them (at debug level it logs each request as it reads it).
    const QString last = QStringLiteral("room_chat id %1\n").arg(m_alice->nextId - 1);
    QVERIFY(whileWorking([&] { return log().contains(last); }, {m_alice.get()}));
    m_server.kill();
    QVERIFY(m_server.waitForFinished(20000));
    QVERIFY(whileWorking([&] { return m_alice->closed; }, {m_alice.get()}));
    QVERIFY(KivoLocalBackend::exec(QStringLiteral("ROLLBACK")));
    const QHash<QString, qint64> kept = keptLines(m_meeting);
    release.dismiss();
    KivoLocalBackend::close();
    const QString lost = answeredNotKept(answeredLines(*m_alice, sent), kept);
    QVERIFY2(lost.isEmpty(), qPrintable(lost));

    QVERIFY(startServer());
    QVERIFY(backInTheMeeting(m_alice, m_aliceSession));
}

void TestRiloServerLoad::anAnsweredChangeOutlivesAFailedCommitAndAKill_data()
{
    QTest::addColumn<bool>("takenAlone");
    QTest::newRow("the room written again on its own is taken") << true;
    QTest::newRow("the store takes nothing of the room") << false;
}

void TestRiloServerLoad::anAnsweredChangeOutlivesAFailedCommitAndAKill()
{
    QFETCH(bool, takenAlone);
    QVERIFY(m_alice);
    // The store fails the commits of the passes that write these lines; the server is killed
    // once every line is answered.
    QVERIFY(KivoLocalBackend::open(m_store));
    QVERIFY(KivoStoreCommitFault::arm(takenAlone ? KivoStoreCommitFault::Reach::Recorded : KivoStoreCommitFault::Reach::Every));
    auto disarm = qScopeGuard([] {
        KivoStoreCommitFault::disarm();
        KivoLocalBackend::close();
    });
    QHash<qint64, QString> sent;
    for (int i = 0; i < 30; ++i) {
        const qint64 id = m_alice->nextId++;
        sent.insert(id, QStringLiteral("failed commit %1 %2").arg(takenAlone).arg(i));
        m_alice->socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(
            id, QStringLiteral("room_chat"), {QVariantMap{{QStringLiteral("text"), sent.value(id)}}})));
    }
    m_alice->socket.flush();
    const auto answers = [&] {
        QList<int> codes;
        for (const QJsonObject &o : qAsConst(m_alice->received)) {
            if (!o.contains(QStringLiteral("push")) && sent.contains(qint64(o.value(QStringLiteral("id")).toDouble())))
                codes << o.value(QStringLiteral("error")).toInt(1);
        }
        return codes;
    };
    // Answered one after another (each a failed commit, written again): waited for while they come.
    QVERIFY(whileWorking([&] { return answers().size() == sent.size(); }, {m_alice.get()}));
    QCOMPARE(answers().size(), sent.size());
    m_server.kill();
    QVERIFY(m_server.waitForFinished(20000));
    QVERIFY(QTest::qWaitFor([&] { return m_alice->closed; }, Client::kWaitMs));
    disarm.dismiss();
    QVERIFY(KivoStoreCommitFault::disarm());
    // Every line answered done is kept; the others were answered with the store's error.
    const QHash<QString, qint64> answered = answeredLines(*m_alice, sent);
    QCOMPARE(answered.size(), takenAlone ? sent.size() : 0);
    for (const int code : answers())
        QCOMPARE(code, takenAlone ? 0 : int(KIVO_APPDC_ERR_STORE));
    const QHash<QString, qint64> kept = keptLines(m_meeting);
    KivoLocalBackend::close();
    const QString lost = answeredNotKept(answered, kept);
    QVERIFY2(lost.isEmpty(), qPrintable(lost));
    for (const QString &text : qAsConst(sent))
        QCOMPARE(kept.contains(text), takenAlone);

    QVERIFY(startServer());
    QVERIFY(backInTheMeeting(m_alice, m_aliceSession));
    QVERIFY(backInTheMeeting(m_bob, m_bobSession));
}

void TestRiloServerLoad::whatFollowsASignInWaitsForIt_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("signInCode");
    QTest::addColumn<int>("joinCode");
    QTest::newRow("right password: the join is in the new session") << QString::fromLatin1(Client::kPassword) << 0 << 0;
    QTest::newRow("wrong password: the join has no session")
        << QStringLiteral("not-the-password") << int(KIVO_APPDC_ERR_ACCOUNT_OR_PASSWORD) << int(KIVO_APPDC_ERR_NOT_SIGNED_IN);
}

void TestRiloServerLoad::whatFollowsASignInWaitsForIt()
{
    QFETCH(QString, password);
    QFETCH(int, signInCode);
    QFETCH(int, joinCode);
    auto client = connectClient();
    QVERIFY(client);
    // Sent in one go: the join does not wait for the sign-in's answer, the server does.
    client->socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(
        1, QStringLiteral("kivo_appdc_user_login_by_mail"), {QString::fromLatin1(Client::kBobMail), password})));
    client->socket.sendTextMessage(QString::fromUtf8(
        KivoAppDCWire::request(2, QStringLiteral("room_join"), {QVariantMap{{QStringLiteral("room"), m_meeting}}})));
    client->socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(3, QStringLiteral("room_leave"), {QVariantMap()})));
    QVERIFY(!client->waitFor([](const QJsonObject &o) { return !o.contains(QStringLiteral("push")) && o.value(QStringLiteral("id")).toInt() == 3; })
                 .isEmpty());
    QList<int> order;
    QList<int> codes;
    for (const QJsonObject &o : qAsConst(client->received)) {
        if (o.contains(QStringLiteral("push")) || o.contains(QStringLiteral("hello")))
            continue;
        order << o.value(QStringLiteral("id")).toInt();
        codes << o.value(QStringLiteral("error")).toInt();
    }
    QCOMPARE(order, (QList<int>{1, 2, 3}));
    QCOMPARE(codes.at(0), signInCode);
    QCOMPARE(codes.at(1), joinCode);
}

void TestRiloServerLoad::whatWaitsForASignInIsBounded()
{
    auto client = connectClient();
    QVERIFY(client);
    // More than may wait, sent with the sign-in in one go: those past the bound are refused,
    // and every answer still comes in the order of the requests.
    const int sent = 1 + RiloServer::kMostWaiting + 6;
    client->socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(
        1, QStringLiteral("kivo_appdc_user_login_by_mail"), {QString::fromLatin1(Client::kBobMail), QString::fromLatin1(Client::kPassword)})));
    for (int id = 2; id <= sent; ++id)
        client->socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(id, QStringLiteral("room_leave"), {QVariantMap()})));
    client->socket.flush();
    QVERIFY(!client->waitFor([sent](const QJsonObject &o) { return !o.contains(QStringLiteral("push")) && o.value(QStringLiteral("id")).toInt() == sent; })
                 .isEmpty());
    QList<int> order;
    int refused = 0;
    for (const QJsonObject &o : qAsConst(client->received)) {
        if (o.contains(QStringLiteral("push")) || o.contains(QStringLiteral("hello")))
            continue;
        order << o.value(QStringLiteral("id")).toInt();
        if (o.value(QStringLiteral("error")).toInt() == KIVO_APPDC_ERR_BUSY)
            ++refused;
        else if (order.size() > 1)
            // Served in the session the sign-in made.
            QVERIFY(o.value(QStringLiteral("error")).toInt() != KIVO_APPDC_ERR_NOT_SIGNED_IN);
    }
    QCOMPARE(order.size(), sent);
    for (int i = 0; i < order.size(); ++i)
        QCOMPARE(order.at(i), i + 1);
    QCOMPARE(refused, 6);
}

void TestRiloServerLoad::aBurstOfSignInsLeavesTheMeetingGoing()
{
    QVERIFY(m_alice && m_bob);
    // Many sign-ins at once (each checks a password); the meeting's chat goes on meanwhile and
    // every sign-in is answered.
    std::vector<std::unique_ptr<Client>> burst;
    for (int i = 0; i < 24; ++i) {
        burst.push_back(connectClient());
        QVERIFY(burst.back());
    }
    for (auto &client : burst)
        client->socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(
            client->nextId++, QStringLiteral("kivo_appdc_user_login_by_mail"),
            {QString::fromLatin1(Client::kBobMail), QString::fromLatin1(Client::kPassword)})));
    QCOMPARE(m_alice->code(QStringLiteral("room_chat"), {QVariantMap{{QStringLiteral("text"), QStringLiteral("during the burst")}}}), 0);
    // The passwords are checked a few at a time: all of them take a while on a loaded machine.
    const auto signInOf = [](const Client &client) {
        for (const QJsonObject &o : client.received) {
            if (!o.contains(QStringLiteral("push")) && o.value(QStringLiteral("id")).toInt() == 1)
                return o.value(QStringLiteral("error")).toInt(-1000);
        }
        return -1000;
    };
    QList<const Client *> clients;
    for (const auto &client : burst)
        clients << client.get();
    QVERIFY(whileWorking([&] {
        return std::all_of(burst.begin(), burst.end(), [&](const auto &client) { return client->closed || signInOf(*client) != -1000; });
    }, clients));
    for (const auto &client : burst)
        QCOMPARE(signInOf(*client), 0);
}

void TestRiloServerLoad::aConnectionClosedDuringItsSignIn()
{
    // Connections that close right after asking to sign in: the sign-ins still on their way
    // are dropped (said in the log), the server goes on, and the account signs in as before.
    for (int i = 0; i < 12; ++i) {
        auto client = connectClient();
        QVERIFY(client);
        client->socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(
            1, QStringLiteral("kivo_appdc_user_login_by_mail"), {QString::fromLatin1(Client::kAliceMail), QString::fromLatin1(Client::kPassword)})));
        client->socket.flush();
        client->socket.abort();
    }
    QTRY_VERIFY_WITH_TIMEOUT(log().contains(QLatin1String("closed during its sign-in: the sign-in is dropped")), Client::kWaitMs);
    QCOMPARE(m_server.state(), QProcess::Running);
    auto again = connectClient();
    QVERIFY(again);
    QVERIFY(signIn(*again, Client::kAliceMail));
}

QTEST_GUILESS_MAIN(TestRiloServerLoad)
#include "tst_riloserverload.moc"
