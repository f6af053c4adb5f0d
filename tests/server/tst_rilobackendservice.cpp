// The backend core served by rilo-server to two clients at once, over real sockets on
// 127.0.0.1: sign-in gives a session bound to the connection, identity comes from that session
// only, rights are the core's (another member's meeting cannot be changed), a meeting reaches
// its invited member's connection as a push, a session comes back on a new connection with its
// token, and the per-client state of one connection is not another's; sign-ins past the
// password slots wait and are taken an address at a time (one from another address goes before
// the rest of a crowd from one address), and one that waits too long is refused as busy; a
// password hashed or
// checked for one client (sign-up, reset, change, check) holds up that client's later requests
// and no other client's, and one whose client went meanwhile is dropped; verification codes
// belong to the connection that asked for them, whatever numbers other connections use; a
// sign-in by a verification code hashes no password and waits for no password slot. Every
// case runs on both stores: the SQLite file and a PostgreSQL database of a server the test
// starts (skipped, with the reason, where none can start).
#include "platform/kivoappdc/kivoappdccontext.h"
#include "platform/kivoappdc/kivoappdcerrors.h"
#include "platform/kivoappdc/kivoappdcwire.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "server/rilobackendservice.h"
#include "server/rilorequestrouter.h"
#include "server/riloserver.h"
#include "server/riloserverconfig.h"
#include "server/riloserverconnection.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoscopedtimescale.h"
#include "tests/support/kivotestpostgres.h"
#include "tests/support/kivotestrawwireclient.h"
#include "tests/support/kivotestwireclient.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

namespace {

using Client = KivoTestWireClient;

} // namespace

class TestRiloBackendService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();
    void cleanupTestCase();
    void signInBindsTheSessionToTheConnection();
    void identityComesOnlyFromTheSession();
    void meetingReachesItsAttendeeAndRightsHold();
    void sessionResumesOnANewConnection();
    void wrongPasswordGivesNoSession();
    void aSecondSignInEndsTheFirstSession();
    void orderQueriesOfTwoClientsStayApart();
    void noMemberSharesTheAccountLessSpace();
    void aSignInsSecondFactorStaysWithItsConnection();
    void twoClientsWithTheSameIdsKeepTheirOwnCodes();
    void anotherConnectionsCodeIsAnUnknownCode();
    void aClosedConnectionsCodesGoWithIt();
    void signInsPastTheSlotsWaitTheirAddresssTurn();
    void aSignInThatWaitsTooLongIsBusy();
    void codeSignInsTakeNoPasswordSlot_data();
    void codeSignInsTakeNoPasswordSlot();
    void aPasswordsWorkHoldsUpNoOtherClient_data();
    void aPasswordsWorkHoldsUpNoOtherClient();
    void aClientGoneDuringItsPasswordsWorkIsDropped();
    void textWaitingForASignInIsCountedInBytes();

private:
    QTemporaryDir m_dir;
    KivoTestPostgres m_postgres;
    QString m_postgresMissing; // why no PostgreSQL could start
    KivoStoreServer m_database;
    QString m_store; // the store kind the server runs on now
    QSet<QString> m_seeded;
    std::unique_ptr<RiloServer> m_server;
    std::unique_ptr<RiloBackendService> m_backend;
    QString signIn(Client &client, const char *mail);
    QString codeSentTo(const QString &phone) const;
    void stopServer();
    // With the passwords' checks held: `count` new connections from 127.0.0.1 sign Bob in; returns
    // once the slots are taken and the server has read every one of them.
    void crowdSignsIn(const KivoLogCapture &log, int count, std::vector<std::unique_ptr<Client>> *crowd);
    // Asks for a mail code (its request's number, 0 when refused) and reads the code the
    // library wrote to its outbox.
    qint64 requestMailCode(Client &client, const QString &mail, int purpose, QString *code);
};

void TestRiloBackendService::initTestCase_data()
{
    QTest::addColumn<QString>("store");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("postgresql") << QStringLiteral("postgresql");
}

void TestRiloBackendService::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // One PostgreSQL server for the whole program.
    if (m_postgres.start(&m_postgresMissing))
        m_database = m_postgres.createDatabase(QStringLiteral("rilo_backend"), &m_postgresMissing);
}

void TestRiloBackendService::stopServer()
{
    if (m_server)
        m_server->stop();
    if (m_backend)
        m_backend->close();
    m_backend.reset();
    m_server.reset();
    m_store.clear();
}

// The server runs on the store of the case's row; a switch reopens the store kept from before.
void TestRiloBackendService::init()
{
    QFETCH_GLOBAL(QString, store);
    if (store == m_store)
        return;
    stopServer();
    const bool postgres = store == QLatin1String("postgresql");
    if (postgres && !m_database.isSet())
        QSKIP(qPrintable(QStringLiteral("no PostgreSQL for this test: ") + m_postgresMissing));
    RiloServerConfig config;
    config.port = 0;
    config.store = m_dir.filePath(store);
    // Crowds of sign-ins come from this one address; two at a time are checked.
    config.connectionsPerAddress = 128;
    config.passwordSlots = 2;
    config.passwordWaitMs = 20000;
    // The members of the demo company are this test's.
    config.demoData = true;
    // Codes and sign-ins come from one address, many to one number: what strangers may try is
    // not what is tested here.
    config.attempts.enabled = false;
    if (postgres)
        config.database = m_database;
    m_server = std::make_unique<RiloServer>(config);
    m_backend = std::make_unique<RiloBackendService>(m_server.get());
    RiloRequestRouter router(m_server.get());
    router.otherwise(m_backend.get(), &RiloBackendService::dispatch);
    router.install();
    QString error;
    QVERIFY2(m_backend->open(config.store, config.database, &error), qPrintable(error));
    QVERIFY2(m_server->start(&error), qPrintable(error));
    m_store = store;
    if (m_seeded.contains(store))
        return;
    m_seeded.insert(store);
    // Two members of the seeded company get a password.
    QVERIFY(Client::givePasswords());
}

void TestRiloBackendService::cleanupTestCase()
{
    stopServer();
    m_postgres.stop();
}

QString TestRiloBackendService::signIn(Client &client, const char *mail)
{
    const QJsonObject reply = client.call(QStringLiteral("kivo_appdc_user_login_by_mail"),
                                          {QString::fromLatin1(mail), QString::fromLatin1(Client::kPassword)});
    if (reply.value(QStringLiteral("error")).toInt() != 0)
        return {};
    // The session's push comes before the sign-in's answer.
    const int replyAt = client.received.indexOf(reply);
    for (int i = 0; i < replyAt; ++i) {
        if (client.received.at(i).value(QStringLiteral("push")).toString() == QLatin1String("session"))
            return client.received.at(i).value(QStringLiteral("token")).toString();
    }
    return {};
}

// The last code the server "sent" to a phone number of country code 86 (its outbox file).
QString TestRiloBackendService::codeSentTo(const QString &phone) const
{
    QFile outbox(QDir(m_dir.filePath(m_store)).filePath(QStringLiteral("verification-outbox.txt")));
    if (!outbox.open(QIODevice::ReadOnly))
        return {};
    QString code;
    const QRegularExpression line(QStringLiteral("to \\+86 %1: (\\S+)$").arg(QRegularExpression::escape(phone)),
                                  QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(QString::fromUtf8(outbox.readAll())); it.hasNext();)
        code = it.next().captured(1);
    return code;
}

void TestRiloBackendService::signInBindsTheSessionToTheConnection()
{
    Client alice;
    QVERIFY(alice.connectTo(m_server->url()).value(QStringLiteral("server")).isString());
    const QString token = signIn(alice, Client::kAliceMail);
    QVERIFY(token.size() >= 32);
    const QJsonObject self = alice.call(QStringLiteral("kivo_appdc_user_get_self_info"), {});
    QCOMPARE(self.value(QStringLiteral("error")).toInt(), 0);
    QCOMPARE(self.value(QStringLiteral("record")).toObject().value(QStringLiteral("id")).toInt(), int(Client::kAlice));
    // Another connection is nobody until it signs in.
    Client other;
    QVERIFY(!other.connectTo(m_server->url()).isEmpty());
    QCOMPARE(other.call(QStringLiteral("kivo_appdc_user_get_self_info"), {}).value(QStringLiteral("error")).toInt(),
             KIVO_APPDC_ERR_NOT_SIGNED_IN);
}

void TestRiloBackendService::identityComesOnlyFromTheSession()
{
    Client bob;
    QVERIFY(!bob.connectTo(m_server->url()).isEmpty());
    QVERIFY(!signIn(bob, Client::kBobMail).isEmpty());
    // A member id sent along is an argument like any other: the answer is Bob's own.
    const QJsonObject self = bob.call(QStringLiteral("kivo_appdc_user_get_self_info"), {int(Client::kAlice)});
    QCOMPARE(self.value(QStringLiteral("record")).toObject().value(QStringLiteral("id")).toInt(), int(Client::kBob));
}

void TestRiloBackendService::meetingReachesItsAttendeeAndRightsHold()
{
    Client alice;
    Client bob;
    QVERIFY(!alice.connectTo(m_server->url()).isEmpty());
    QVERIFY(!bob.connectTo(m_server->url()).isEmpty());
    QVERIFY(!signIn(alice, Client::kAliceMail).isEmpty());
    QVERIFY(!signIn(bob, Client::kBobMail).isEmpty());

    const qint64 begin = (QDateTime::currentMSecsSinceEpoch() / 60000 + 120) * 60000;
    QJsonObject body;
    body.insert(QStringLiteral("subject"), QStringLiteral("Backend review"));
    body.insert(QStringLiteral("begin_timestamp"), begin);
    body.insert(QStringLiteral("duration"), 30);
    body.insert(QStringLiteral("attendees"),
                QJsonArray{QJsonObject{{QStringLiteral("id"), qint64(Client::kBob)}, {QStringLiteral("name"), QStringLiteral("Bob Li")}}});
    const QJsonObject created = alice.call(QStringLiteral("kivo_appdc_conference_create"),
                                           {QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))});
    QCOMPARE(created.value(QStringLiteral("error")).toInt(), 0);
    const QString meeting =
        QJsonDocument::fromJson(created.value(QStringLiteral("text")).toString().toUtf8()).object().value(QStringLiteral("id")).toString();
    QVERIFY(!meeting.isEmpty());

    // Bob hears of it without asking; Alice's own connection is not told again.
    const QJsonObject pushed = bob.waitFor([](const QJsonObject &o) {
        return o.value(QStringLiteral("push")).toString() == QLatin1String("meeting_changed");
    });
    QCOMPARE(pushed.value(QStringLiteral("meeting")).toString(), meeting);
    QCOMPARE(pushed.value(QStringLiteral("change")).toString(), QStringLiteral("create"));
    QVERIFY(alice.push(QStringLiteral("meeting_changed")).isEmpty());

    // Bob sees it in his schedule.
    QVariantMap query;
    query.insert(QStringLiteral("begin_ms"), begin - 3600000);
    query.insert(QStringLiteral("end_ms"), begin + 3600000);
    query.insert(QStringLiteral("page"), 1);
    query.insert(QStringLiteral("page_size"), 16);
    query.insert(QStringLiteral("status_filter"), 7);
    const QJsonObject schedule = bob.call(QStringLiteral("kivo_appdc_conference_query"), {query});
    QCOMPARE(schedule.value(QStringLiteral("error")).toInt(), 0);
    QVERIFY2(schedule.value(QStringLiteral("text")).toString().contains(meeting),
             qPrintable(schedule.value(QStringLiteral("text")).toString()));

    // Bob may not change or delete Alice's meeting; the meeting stays as it was.
    QJsonObject edit = body;
    edit.insert(QStringLiteral("id"), meeting);
    edit.insert(QStringLiteral("subject"), QStringLiteral("Taken over"));
    const QJsonObject refusedEdit = bob.call(QStringLiteral("kivo_appdc_conference_update"),
                                             {QString::fromUtf8(QJsonDocument(edit).toJson(QJsonDocument::Compact))});
    QCOMPARE(refusedEdit.value(QStringLiteral("error")).toInt(), KIVO_APPDC_ERR_NOT_ALLOWED);
    const QJsonObject refusedDelete =
        bob.call(QStringLiteral("kivo_appdc_conference_delete"), {meeting, QString(), 0});
    QCOMPARE(refusedDelete.value(QStringLiteral("error")).toInt(), KIVO_APPDC_ERR_NOT_ALLOWED);
    QCOMPARE(KivoLocalBackend::row(QStringLiteral("SELECT title FROM meetings WHERE id = ?"), {meeting})
                 .value(QStringLiteral("title"))
                 .toString(),
             QStringLiteral("Backend review"));

    // The host's deletion reaches Bob too.
    bob.received.clear();
    QCOMPARE(alice.call(QStringLiteral("kivo_appdc_conference_delete"), {meeting, QString(), 0})
                 .value(QStringLiteral("error"))
                 .toInt(),
             0);
    const QJsonObject deleted = bob.waitFor([](const QJsonObject &o) {
        return o.value(QStringLiteral("push")).toString() == QLatin1String("meeting_changed");
    });
    QCOMPARE(deleted.value(QStringLiteral("change")).toString(), QStringLiteral("delete"));
}

void TestRiloBackendService::sessionResumesOnANewConnection()
{
    QString token;
    {
        Client first;
        QVERIFY(!first.connectTo(m_server->url()).isEmpty());
        token = signIn(first, Client::kAliceMail);
        QVERIFY(!token.isEmpty());
    }
    Client again;
    const QJsonObject hello = again.connectTo(m_server->url(), token);
    QCOMPARE(hello.value(QStringLiteral("signed_in")).toBool(), true);
    const QJsonObject self = again.call(QStringLiteral("kivo_appdc_user_get_self_info"), {});
    QCOMPARE(self.value(QStringLiteral("record")).toObject().value(QStringLiteral("id")).toInt(), int(Client::kAlice));

    // A token one character off (whatever that character was) opens nothing.
    QString guessed = token;
    guessed[0] = guessed.at(0) == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    Client stranger;
    const QJsonObject refused = stranger.connectTo(m_server->url(), guessed);
    QCOMPARE(refused.value(QStringLiteral("signed_in")).toBool(), false);
    QCOMPARE(stranger.call(QStringLiteral("kivo_appdc_user_get_self_info"), {}).value(QStringLiteral("error")).toInt(),
             KIVO_APPDC_ERR_NOT_SIGNED_IN);

    // Signing out (a request answered by nothing) ends the session: the connection's next
    // request is served signed out, and so is every connection that presents it later.
    again.socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(
        again.nextId++, QStringLiteral("kivo_appdc_user_logout"), {QString::fromLatin1(Client::kAliceMail)})));
    QCOMPARE(again.call(QStringLiteral("kivo_appdc_user_get_self_info"), {}).value(QStringLiteral("error")).toInt(),
             KIVO_APPDC_ERR_NOT_SIGNED_IN);
    Client late;
    QCOMPARE(late.connectTo(m_server->url(), token).value(QStringLiteral("signed_in")).toBool(), false);
}

void TestRiloBackendService::wrongPasswordGivesNoSession()
{
    Client client;
    QVERIFY(!client.connectTo(m_server->url()).isEmpty());
    const QJsonObject reply = client.call(QStringLiteral("kivo_appdc_user_login_by_mail"),
                                          {QString::fromLatin1(Client::kBobMail), QStringLiteral("not-the-password")});
    QCOMPARE(reply.value(QStringLiteral("error")).toInt(), KIVO_APPDC_ERR_ACCOUNT_OR_PASSWORD);
    QVERIFY(client.push(QStringLiteral("session")).isEmpty());
    QCOMPARE(client.call(QStringLiteral("kivo_appdc_user_get_self_info"), {}).value(QStringLiteral("error")).toInt(),
             KIVO_APPDC_ERR_NOT_SIGNED_IN);
}

void TestRiloBackendService::aSecondSignInEndsTheFirstSession()
{
    Client first;
    Client second;
    QVERIFY(!first.connectTo(m_server->url()).isEmpty());
    QVERIFY(!second.connectTo(m_server->url()).isEmpty());
    const QString firstToken = signIn(first, Client::kBobMail);
    QVERIFY(!firstToken.isEmpty());
    // The same account on another computer.
    QVERIFY(!signIn(second, Client::kBobMail).isEmpty());
    const QJsonObject notice = first.waitFor([](const QJsonObject &o) {
        return o.value(QStringLiteral("push")).toString() == QLatin1String("notice")
               && o.value(QStringLiteral("kind")).toString() == QLatin1String("AppError");
    });
    QCOMPARE(notice.value(QStringLiteral("error")).toInt(), 20);
    // The first connection is nobody now, and its token opens nothing later.
    QCOMPARE(first.call(QStringLiteral("kivo_appdc_user_get_self_info"), {}).value(QStringLiteral("error")).toInt(),
             KIVO_APPDC_ERR_NOT_SIGNED_IN);
    Client late;
    QCOMPARE(late.connectTo(m_server->url(), firstToken).value(QStringLiteral("signed_in")).toBool(), false);
    // The second keeps its session; other accounts are not touched.
    QCOMPARE(second.call(QStringLiteral("kivo_appdc_user_get_self_info"), {})
                 .value(QStringLiteral("record")).toObject().value(QStringLiteral("id")).toInt(),
             int(Client::kBob));
    QVERIFY(second.push(QStringLiteral("notice")).isEmpty());
}

void TestRiloBackendService::noMemberSharesTheAccountLessSpace()
{
    Client alice;
    Client bob;
    QVERIFY(!alice.connectTo(m_server->url()).isEmpty() && !bob.connectTo(m_server->url()).isEmpty());
    QVERIFY(!signIn(alice, Client::kAliceMail).isEmpty() && !signIn(bob, Client::kBobMail).isEmpty());
    const auto body = [](const QJsonObject &o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); };
    const QString newFolder = body({{"file_info", QJsonObject{{"name", "Alice's notes"}, {"parent_id", ""}}}});
    const QString root = body({{"file_id", ""}});
    // A record that a store may hold from before: a file of that space.
    QVERIFY(KivoLocalBackend::exec(QStringLiteral("INSERT INTO files (id, space, owner_id, parent_id, name, size, type,"
                                                  " docs_id, timestamp_ms, creator_id) VALUES (?, 2, 0, '', ?, 1, 1, '', 0, ?)"),
                                   {QStringLiteral("left-on-the-server"), QStringLiteral("Alice's old file.pdf"), Client::kAlice}));
    const QString file = body({{"file_list", QJsonArray{QJsonObject{{"file_id", "left-on-the-server"}}}}});
    const QString rename = body({{"file_info", QJsonObject{{"id", "left-on-the-server"}, {"name", "Bob's now.pdf"}}}});
    // Space 2 is a device's without account: no member of a server reaches it, so nobody
    // lists, makes, renames, shares or deletes another member's files there.
    const int notAllowed = KIVO_APPDC_ERR_NOT_ALLOWED;
    const struct
    {
        Client *client;
        const char *call;
        QVariantList args;
        int error;
    } refused[] = {{&alice, "kivo_appdc_sharedfile_create_folder", {2, newFolder}, notAllowed},
                   {&bob, "kivo_appdc_sharedfile_get_list_folder", {2, root}, notAllowed},
                   {&bob, "kivo_appdc_sharedfile_get_all_folder", {2, root}, notAllowed},
                   {&bob, "kivo_appdc_sharedfile_rename", {2, rename}, notAllowed},
                   {&bob, "kivo_appdc_sharedfile_move", {2, QString(), body({{"file_id_list", QJsonArray{"left-on-the-server"}}})},
                    notAllowed},
                   {&bob, "kivo_appdc_sharedfile_delete", {2, file}, notAllowed},
                   // As another member's file is: gone for the caller.
                   {&bob, "kivo_appdc_sharedfile_share", {2, QStringLiteral("left-on-the-server"), 3600, 0},
                    KIVO_APPDC_ERR_FILE_DELETED}};
    for (const auto &r : refused)
        QVERIFY2(r.client->code(QLatin1String(r.call), r.args) == r.error, r.call);
    QCOMPARE(KivoLocalBackend::row(QStringLiteral("SELECT name FROM files WHERE id = ?"), {QStringLiteral("left-on-the-server")})
                 .value(QStringLiteral("name"))
                 .toString(),
             QStringLiteral("Alice's old file.pdf"));
    QVERIFY(KivoLocalBackend::exec(QStringLiteral("DELETE FROM files WHERE id = ?"), {QStringLiteral("left-on-the-server")}));
    // A member's own space is still its own.
    QCOMPARE(alice.code(QStringLiteral("kivo_appdc_sharedfile_create_folder"), {0, newFolder}), 0);
    const QJsonObject bobs = bob.call(QStringLiteral("kivo_appdc_sharedfile_get_list_folder"), {0, root});
    QCOMPARE(bobs.value(QStringLiteral("error")).toInt(), 0);
    QVERIFY(!bobs.value(QStringLiteral("text")).toString().contains(QLatin1String("Alice's notes")));
}

void TestRiloBackendService::orderQueriesOfTwoClientsStayApart()
{
    // The payer comes after 1.5 s instead of 3 s.
    KivoScopedTimeScale faster(0.5);
    Client alice;
    Client bob;
    QVERIFY(!alice.connectTo(m_server->url()).isEmpty());
    QVERIFY(!bob.connectTo(m_server->url()).isEmpty());
    QVERIFY(!signIn(alice, Client::kAliceMail).isEmpty());
    QVERIFY(!signIn(bob, Client::kBobMail).isEmpty());
    const auto order = [](Client &c) {
        const QJsonObject made = c.call(QStringLiteral("kivo_appdc_order_create"), {QStringLiteral("{\"product_id\":1}")});
        return QJsonDocument::fromJson(made.value(QStringLiteral("text")).toString().toUtf8())
            .object()
            .value(QStringLiteral("order_id"))
            .toString();
    };
    const QString aliceOrder = order(alice);
    const QString bobOrder = order(bob);
    QVERIFY(!aliceOrder.isEmpty() && !bobOrder.isEmpty());
    // Both clients happen to number their waiting queries alike.
    constexpr int kSameId = 500;
    const auto query = [](const QString &id) {
        return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("order_id"), id}}).toJson(QJsonDocument::Compact));
    };
    alice.socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(kSameId, QStringLiteral("kivo_appdc_order_query"), {query(aliceOrder)})));
    bob.socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(kSameId, QStringLiteral("kivo_appdc_order_query"), {query(bobOrder)})));
    // Bob gives up waiting: only his query ends, cancelled.
    bob.socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(kSameId + 1, QStringLiteral("kivo_appdc_order_query_cancel"), {0})));
    const auto answerOf = [](Client &c) {
        return c.waitFor([](const QJsonObject &o) { return !o.contains(QStringLiteral("push")) && o.value(QStringLiteral("id")).toInt() == kSameId; }, 20000);
    };
    QCOMPARE(answerOf(bob).value(QStringLiteral("error")).toInt(), KIVO_APPDC_ERR_CANCELLED);
    const QJsonObject paid = answerOf(alice);
    QCOMPARE(paid.value(QStringLiteral("error")).toInt(), 0);
    QCOMPARE(QJsonDocument::fromJson(paid.value(QStringLiteral("text")).toString().toUtf8()).object().value(QStringLiteral("order_id")).toString(),
             aliceOrder);
}

void TestRiloBackendService::aSignInsSecondFactorStaysWithItsConnection()
{
    // Both clients number their requests from 1: the second factor of Alice's sign-in is
    // hers alone, whatever number another connection names.
    Client alice;
    Client mallory;
    QVERIFY(!alice.connectTo(m_server->url()).isEmpty());
    QVERIFY(!mallory.connectTo(m_server->url()).isEmpty());
    QCOMPARE(alice.nextId, mallory.nextId);
    const qint64 signInId = alice.nextId;
    QVERIFY(!signIn(alice, Client::kAliceMail).isEmpty());
    const auto codeFor = [signInId](Client &c) {
        return c.call(QStringLiteral("kivo_appdc_user_request_second_factor_code"), {signInId}).value(QStringLiteral("error")).toInt();
    };
    QCOMPARE(codeFor(mallory), KIVO_APPDC_ERR_ACCOUNT_OR_PASSWORD);
    // Alice's connection is in its new session now; the second factor still serves her sign-in.
    QCOMPARE(codeFor(alice), 0);
    const QString code = codeSentTo(QStringLiteral("13800000002"));
    QVERIFY(!code.isEmpty());
    // Mallory naming that sign-in with the right code is answered as for a sign-in never made.
    QJsonObject unknown = mallory.call(QStringLiteral("kivo_appdc_user_login_by_second_factor"), {4000000000LL, code});
    QCOMPARE(unknown.value(QStringLiteral("error")).toInt(), KIVO_APPDC_ERR_CODE_WRONG);
    QJsonObject named = mallory.call(QStringLiteral("kivo_appdc_user_login_by_second_factor"), {signInId, code});
    named.remove(QStringLiteral("id"));
    unknown.remove(QStringLiteral("id"));
    QCOMPARE(named, unknown);
    QVERIFY(mallory.push(QStringLiteral("session")).isEmpty());
    QCOMPARE(mallory.code(QStringLiteral("kivo_appdc_user_get_self_info"), {}), KIVO_APPDC_ERR_NOT_SIGNED_IN);
    QCOMPARE(alice.code(QStringLiteral("kivo_appdc_user_login_by_second_factor"), {signInId, code}), 0);
}

void TestRiloBackendService::twoClientsWithTheSameIdsKeepTheirOwnCodes()
{
    // Both number their requests from 1: the code request, its check and the sign-up name the
    // same number on both connections, and each registers its own phone number.
    const QStringList phones{QStringLiteral("13900000101"), QStringLiteral("13900000102")};
    Client first;
    Client second;
    QVERIFY(!first.connectTo(m_server->url()).isEmpty());
    QVERIFY(!second.connectTo(m_server->url()).isEmpty());
    Client *const clients[] = {&first, &second};
    QList<qint64> verifySeqs;
    for (int i = 0; i < 2; ++i) {
        const QJsonObject sent = clients[i]->call(QStringLiteral("kivo_appdc_user_request_mobile_code"), {QStringLiteral("86"), phones.at(i), 1});
        QCOMPARE(sent.value(QStringLiteral("error")).toInt(-1000), 0);
        verifySeqs.append(QJsonDocument::fromJson(sent.value(QStringLiteral("text")).toString().toUtf8())
                              .object()
                              .value(QStringLiteral("verify_seq"))
                              .toVariant()
                              .toLongLong());
    }
    QCOMPARE(verifySeqs.at(0), verifySeqs.at(1));
    const qint64 verifySeq = verifySeqs.at(0);
    for (int i = 0; i < 2; ++i) {
        const QString code = codeSentTo(phones.at(i));
        QVERIFY(!code.isEmpty());
        const QJsonObject checked = clients[i]->call(QStringLiteral("kivo_appdc_user_check_verification_code"), {verifySeq, code});
        QCOMPARE(checked.value(QStringLiteral("error")).toInt(-1000), 0);
    }
    for (int i = 0; i < 2; ++i) {
        const QJsonObject made = clients[i]->call(QStringLiteral("kivo_appdc_user_sign_up"),
                                                  {verifySeq, QString(), QStringLiteral("Member %1").arg(i), QStringLiteral("Own-Code-2026"), QString()});
        QCOMPARE(made.value(QStringLiteral("error")).toInt(-1000), 0);
        const QJsonObject self = clients[i]->call(QStringLiteral("kivo_appdc_user_get_self_info"), {});
        QCOMPARE(self.value(QStringLiteral("record")).toObject().value(QStringLiteral("cellphone")).toString(), phones.at(i));
    }
}

void TestRiloBackendService::anotherConnectionsCodeIsAnUnknownCode()
{
    // A password-reset code for Alice's number, checked by the connection that asked for it.
    Client owner;
    Client stranger;
    QVERIFY(!owner.connectTo(m_server->url()).isEmpty());
    QVERIFY(!stranger.connectTo(m_server->url()).isEmpty());
    QVERIFY(!signIn(stranger, Client::kBobMail).isEmpty());
    const QString phone = QStringLiteral("13800000002");
    const qint64 seq = owner.nextId;
    QCOMPARE(owner.code(QStringLiteral("kivo_appdc_user_request_mobile_code"), {QStringLiteral("86"), phone, 2}), 0);
    const QString code = codeSentTo(phone);
    QVERIFY(!code.isEmpty());
    QCOMPARE(owner.code(QStringLiteral("kivo_appdc_user_check_verification_code"), {seq, code}), 0);

    // Every call of the stranger that names the owner's number is answered exactly as the same
    // call naming a number no code went out under; the wrong entries do not void the code.
    constexpr qint64 kNeverSent = 4000000000LL;
    const QString stolen = QStringLiteral("Stolen-Pass-2026");
    struct Case
    {
        const char *function;
        std::function<QVariantList(qint64)> args;
    };
    const std::vector<Case> cases{
        {"kivo_appdc_user_reset_password", [&](qint64 n) { return QVariantList{n, QString(), stolen}; }},
        {"kivo_appdc_user_reset_password", [&](qint64 n) { return QVariantList{n, code, stolen}; }},
        {"kivo_appdc_user_sign_up", [&](qint64 n) { return QVariantList{n, QString(), QStringLiteral("Mallory"), stolen, QString()}; }},
        {"kivo_appdc_user_bind_mobile", [&](qint64 n) { return QVariantList{n, QString()}; }},
        {"kivo_appdc_user_bind_mobile", [&](qint64 n) { return QVariantList{n, phone}; }},
        {"kivo_appdc_user_check_verification_code", [&](qint64 n) { return QVariantList{n, code}; }},
        {"kivo_appdc_user_modify_password", [&](qint64 n) { return QVariantList{n, stolen}; }},
    };
    for (const Case &c : cases) {
        QJsonObject unknown = stranger.call(QString::fromLatin1(c.function), c.args(kNeverSent));
        QJsonObject named = stranger.call(QString::fromLatin1(c.function), c.args(seq));
        QVERIFY2(unknown.value(QStringLiteral("error")).toInt() != 0, c.function);
        unknown.remove(QStringLiteral("id"));
        named.remove(QStringLiteral("id"));
        // The code check answers with the number it was asked about.
        if (unknown.value(QStringLiteral("value1")).toVariant().toLongLong() == kNeverSent)
            unknown.insert(QStringLiteral("value1"), seq);
        QVERIFY2(named == unknown, c.function);
    }
    for (int i = 0; i < 6; ++i)
        QCOMPARE(stranger.code(QStringLiteral("kivo_appdc_user_check_verification_code"), {seq, QStringLiteral("000000")}),
                 KIVO_APPDC_ERR_CODE_WRONG);
    // Nor does another connection sign in by that code.
    Client another;
    QVERIFY(!another.connectTo(m_server->url()).isEmpty());
    QCOMPARE(another.code(QStringLiteral("kivo_appdc_user_login_by_code"), {seq, code}), KIVO_APPDC_ERR_CODE_WRONG);
    QVERIFY(another.push(QStringLiteral("session")).isEmpty());

    // Alice's password is untouched, and her own connection's code still serves, once.
    Client check;
    QVERIFY(!check.connectTo(m_server->url()).isEmpty());
    QVERIFY(!signIn(check, Client::kAliceMail).isEmpty());
    QCOMPARE(owner.code(QStringLiteral("kivo_appdc_user_reset_password"), {seq, QString(), QString::fromLatin1(Client::kPassword)}), 0);
    QCOMPARE(owner.code(QStringLiteral("kivo_appdc_user_reset_password"), {seq, QString(), stolen}), KIVO_APPDC_ERR_CODE_WRONG);
}

void TestRiloBackendService::aClosedConnectionsCodesGoWithIt()
{
    // The codes live in the connection's context: once the connection is gone, nothing holds it.
    std::weak_ptr<KivoAppDCContext> context;
    {
        Client client;
        QVERIFY(!client.connectTo(m_server->url()).isEmpty());
        QCOMPARE(client.code(QStringLiteral("kivo_appdc_user_request_mobile_code"), {QStringLiteral("86"), QStringLiteral("13900000201"), 1}), 0);
        for (RiloServerConnection *c : m_server->connections()) {
            if (c->context && c->context->memberId() == 0 && c->socket()
                && c->socket()->peerPort() == client.socket.localPort())
                context = c->context;
        }
        QVERIFY(!context.expired());
        client.socket.close();
    }
    QTRY_VERIFY_WITH_TIMEOUT(context.expired(), Client::kWaitMs);
}

void TestRiloBackendService::crowdSignsIn(const KivoLogCapture &log, int count, std::vector<std::unique_ptr<Client>> *crowd)
{
    for (int i = 0; i < count; ++i) {
        auto client = std::make_unique<Client>();
        QVERIFY(!client->connectTo(m_server->url()).isEmpty());
        client->socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(
            client->nextId++, QStringLiteral("kivo_appdc_user_login_by_mail"),
            {QString::fromLatin1(Client::kBobMail), QString::fromLatin1(Client::kPassword)})));
        crowd->push_back(std::move(client));
    }
    QTRY_COMPARE_WITH_TIMEOUT(KivoAppDCTesting::offloadedCount(), 2, Client::kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(log.matching(QStringLiteral("127.0.0.1:")).filter(QStringLiteral("kivo_appdc_user_login_by_mail")).size(),
                              count, Client::kWaitMs);
}

void TestRiloBackendService::signInsPastTheSlotsWaitTheirAddresssTurn()
{
    // The passwords' checks are held: two sign-ins (the slots) are with the library, the rest of
    // a crowd from 127.0.0.1 waits, and none is refused. A sign-in from 127.0.0.2 that comes
    // after the crowd gets the next slot but one: each address has its turn.
    const KivoLogCapture log;
    KivoAppDCTesting::holdOffloaded(true);
    const auto release = qScopeGuard([] { KivoAppDCTesting::holdOffloaded(false); });
    std::vector<std::unique_ptr<Client>> crowd;
    crowdSignsIn(log, 8, &crowd);
    if (QTest::currentTestFailed())
        return;
    KivoTestRawWireClient other;
    QVERIFY(other.connectTo(m_server->port(), QHostAddress(QStringLiteral("127.0.0.2"))));
    const qint64 otherId = other.send(QStringLiteral("kivo_appdc_user_login_by_mail"),
                                      {QString::fromLatin1(Client::kAliceMail), QString::fromLatin1(Client::kPassword)});
    // It waits too (the slots are taken), and nobody is refused.
    QTRY_VERIFY_WITH_TIMEOUT(!log.matching(QStringLiteral("127.0.0.2:")).filter(QStringLiteral("kivo_appdc_user_login_by_mail")).isEmpty(),
                             Client::kWaitMs);
    QCOMPARE(KivoAppDCTesting::offloadedCount(), 2);

    // In the order the answers come, the other address's sign-in is answered before the last
    // ones of the crowd.
    QList<QString> order;
    QHash<const Client *, bool> answered;
    bool otherAnswered = false;
    KivoAppDCTesting::holdOffloaded(false);
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (const auto &client : crowd) {
                if (!answered.value(client.get()) && !client->waitFor([](const QJsonObject &o) {
                                                          return !o.contains(QStringLiteral("push")) && o.value(QStringLiteral("id")).toInt() == 1;
                                                      }, 0).isEmpty()) {
                    answered.insert(client.get(), true);
                    order << QStringLiteral("crowd");
                }
            }
            if (!otherAnswered && !other.replyTo(otherId, 0).isEmpty()) {
                otherAnswered = true;
                order << QStringLiteral("other");
            }
            return order.size() == int(crowd.size()) + 1;
        },
        Client::kWaitMs));
    // It gets the fourth slot (after the two held and the crowd's next); the answers of the two
    // slots running at once may come in either order: some of the crowd's come after it all the
    // same, where in the order they came it would be last.
    QVERIFY2(order.indexOf(QStringLiteral("other")) <= int(crowd.size()) - 3, qPrintable(order.join(QLatin1Char(' '))));
    QCOMPARE(other.replyTo(otherId).value(QStringLiteral("error")).toInt(-1000), 0);
    for (const auto &client : crowd) {
        const QJsonObject answer = client->waitFor([](const QJsonObject &o) {
            return !o.contains(QStringLiteral("push")) && o.value(QStringLiteral("id")).toInt() == 1;
        });
        QCOMPARE(answer.value(QStringLiteral("error")).toInt(-1000), 0);
    }
}

void TestRiloBackendService::aSignInThatWaitsTooLongIsBusy()
{
    // With the checks held, the sign-ins with the library stay, one that waits for a slot
    // longer than the server's wait is refused as busy, and the connection may go on.
    QFETCH_GLOBAL(QString, store);
    if (store != QLatin1String("sqlite"))
        QSKIP("the wait does not depend on the store");
    stopServer();
    RiloServerConfig config;
    config.port = 0;
    config.store = m_dir.filePath(QStringLiteral("sqlite"));
    config.passwordSlots = 1;
    config.passwordWaitMs = 300;
    config.demoData = true;
    config.attempts.enabled = false;
    m_server = std::make_unique<RiloServer>(config);
    m_backend = std::make_unique<RiloBackendService>(m_server.get());
    RiloRequestRouter router(m_server.get());
    router.otherwise(m_backend.get(), &RiloBackendService::dispatch);
    router.install();
    QString error;
    QVERIFY2(m_backend->open(config.store, config.database, &error), qPrintable(error));
    QVERIFY2(m_server->start(&error), qPrintable(error));
    m_store = QStringLiteral("sqlite");
    const auto restore = qScopeGuard([this] { stopServer(); });

    KivoAppDCTesting::holdOffloaded(true);
    const auto release = qScopeGuard([] { KivoAppDCTesting::holdOffloaded(false); });
    Client first;
    Client second;
    QVERIFY(!first.connectTo(m_server->url()).isEmpty());
    QVERIFY(!second.connectTo(m_server->url()).isEmpty());
    const QVariantList bob{QString::fromLatin1(Client::kBobMail), QString::fromLatin1(Client::kPassword)};
    first.socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(first.nextId++, QStringLiteral("kivo_appdc_user_login_by_mail"), bob)));
    QTRY_COMPARE_WITH_TIMEOUT(KivoAppDCTesting::offloadedCount(), 1, Client::kWaitMs);
    const QJsonObject refused = second.call(QStringLiteral("kivo_appdc_user_login_by_mail"), bob);
    QCOMPARE(refused.value(QStringLiteral("error")).toInt(-1000), KIVO_APPDC_ERR_BUSY);
    QVERIFY(refused.value(QStringLiteral("text")).toString().contains(QLatin1String("try again shortly")));
    QVERIFY(second.push(QStringLiteral("session")).isEmpty());
    // Its further requests are read again.
    QCOMPARE(second.code(QStringLiteral("kivo_appdc_user_get_self_info"), {}), KIVO_APPDC_ERR_NOT_SIGNED_IN);
    KivoAppDCTesting::holdOffloaded(false);
    QCOMPARE(first.waitFor([](const QJsonObject &o) { return o.value(QStringLiteral("id")).toInt() == 1; })
                 .value(QStringLiteral("error"))
                 .toInt(-1000),
             0);
    QVERIFY(!signIn(second, Client::kBobMail).isEmpty());
}

void TestRiloBackendService::codeSignInsTakeNoPasswordSlot_data()
{
    QTest::addColumn<bool>("rightCode");
    QTest::addColumn<int>("answer");
    QTest::newRow("wrong code") << false << int(KIVO_APPDC_ERR_CODE_WRONG);
    QTest::newRow("right code") << true << 0;
}

void TestRiloBackendService::codeSignInsTakeNoPasswordSlot()
{
    // Every password slot is taken by a sign-in whose password is still being checked, and more
    // wait for one: a sign-in by a verification code, which hashes no password, is answered
    // meanwhile, without waiting for a slot (which would end in a refusal as busy), whether its
    // code is right or wrong; the password sign-ins are answered as before.
    QFETCH(bool, rightCode);
    QFETCH(int, answer);
    Client member;
    QVERIFY(!member.connectTo(m_server->url()).isEmpty());
    member.nextId = rightCode ? 9100 : 9200;
    QString code;
    const qint64 seq = requestMailCode(member, QString::fromLatin1(Client::kAliceMail), 4, &code);
    QVERIFY(seq != 0 && !code.isEmpty());

    const KivoLogCapture log;
    KivoAppDCTesting::holdOffloaded(true);
    const auto release = qScopeGuard([] { KivoAppDCTesting::holdOffloaded(false); });
    std::vector<std::unique_ptr<Client>> crowd;
    crowdSignsIn(log, 4, &crowd);
    if (QTest::currentTestFailed())
        return;

    const QJsonObject signedIn = member.call(QStringLiteral("kivo_appdc_user_login_by_code"),
                                             {seq, rightCode ? code : QStringLiteral("000000")});
    QCOMPARE(signedIn.value(QStringLiteral("error")).toInt(-1000), answer);
    QCOMPARE(member.push(QStringLiteral("session")).isEmpty(), !rightCode);
    // Answered while the passwords were still held: none of them was let through for it.
    QCOMPARE(KivoAppDCTesting::offloadedCount(), 2);
    // The connection's further requests are read in the session it has now.
    QCOMPARE(member.code(QStringLiteral("kivo_appdc_user_get_self_info"), {}),
             rightCode ? 0 : int(KIVO_APPDC_ERR_NOT_SIGNED_IN));

    KivoAppDCTesting::holdOffloaded(false);
    for (const auto &client : crowd) {
        const QJsonObject reply = client->waitFor([](const QJsonObject &o) {
            return !o.contains(QStringLiteral("push")) && o.value(QStringLiteral("id")).toInt() == 1;
        });
        QCOMPARE(reply.value(QStringLiteral("error")).toInt(-1000), 0);
    }
}

qint64 TestRiloBackendService::requestMailCode(Client &client, const QString &mail, int purpose, QString *code)
{
    const qint64 seq = client.nextId;
    if (client.code(QStringLiteral("kivo_appdc_user_request_mail_code"), {mail, purpose}) != 0)
        return 0;
    QFile outbox(QDir(m_dir.filePath(m_store)).filePath(QStringLiteral("verification-outbox.txt")));
    if (!outbox.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> lines = outbox.readAll().trimmed().split('\n');
    const QByteArray last = lines.last();
    if (!last.contains(mail.toUtf8()))
        return 0;
    *code = QString::fromUtf8(last.mid(last.lastIndexOf(' ') + 1));
    return seq;
}

void TestRiloBackendService::aPasswordsWorkHoldsUpNoOtherClient_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("answer");
    const QString right = QString::fromLatin1(Client::kPassword);
    QTest::newRow("sign-up") << QStringLiteral("kivo_appdc_user_sign_up") << right << 0;
    QTest::newRow("password reset") << QStringLiteral("kivo_appdc_user_reset_password") << right << 0;
    QTest::newRow("password change") << QStringLiteral("kivo_appdc_user_modify_password") << right << 0;
    QTest::newRow("password check") << QStringLiteral("kivo_appdc_user_verify_password") << right << 0;
    QTest::newRow("password check, wrong") << QStringLiteral("kivo_appdc_user_verify_password") << QStringLiteral("not-it")
                                           << int(KIVO_APPDC_ERR_PASSWORD_WRONG);
}

void TestRiloBackendService::aPasswordsWorkHoldsUpNoOtherClient()
{
    QFETCH(QString, call);
    QFETCH(QString, password);
    QFETCH(int, answer);
    // Request numbers of their own: the library keeps codes under them.
    static qint64 firstId = 7000;
    firstId += 100;
    Client slow;
    QVERIFY(!slow.connectTo(m_server->url()).isEmpty());
    slow.nextId = firstId;
    Client other;
    QVERIFY(!other.connectTo(m_server->url()).isEmpty());
    other.nextId = firstId + 50;
    QVERIFY(!signIn(other, Client::kBobMail).isEmpty());

    // What the call needs before it: a checked code, the current password checked, a session.
    QVariantList args;
    QString code;
    if (call == QLatin1String("kivo_appdc_user_sign_up")) {
        const QString mail = QStringLiteral("new-%1@rilo.invalid").arg(firstId);
        const qint64 seq = requestMailCode(slow, mail, 1, &code);
        QVERIFY(seq != 0);
        QCOMPARE(slow.code(QStringLiteral("kivo_appdc_user_check_verification_code"), {seq, code}), 0);
        args = {seq, QString(), QStringLiteral("New Member"), password, QString()};
    } else if (call == QLatin1String("kivo_appdc_user_reset_password")) {
        const qint64 seq = requestMailCode(slow, QString::fromLatin1(Client::kAliceMail), 2, &code);
        QVERIFY(seq != 0);
        args = {seq, code, password};
    } else {
        QVERIFY(!signIn(slow, Client::kAliceMail).isEmpty());
        if (call == QLatin1String("kivo_appdc_user_modify_password")) {
            const qint64 seq = slow.nextId;
            QCOMPARE(slow.code(QStringLiteral("kivo_appdc_user_verify_password"), {QString::fromLatin1(Client::kPassword)}), 0);
            args = {seq, password};
        } else {
            args = {password};
        }
    }

    // The password's work waits on the pool: the client's request and the one it sends after
    // it wait with it; another client is served meanwhile.
    KivoAppDCTesting::holdOffloaded(true);
    auto release = qScopeGuard([] { KivoAppDCTesting::holdOffloaded(false); });
    const qint64 held = slow.nextId++;
    const qint64 after = slow.nextId++;
    slow.socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(held, call, args)));
    slow.socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(after, QStringLiteral("kivo_appdc_user_get_self_info"), {})));
    QTRY_COMPARE_WITH_TIMEOUT(KivoAppDCTesting::offloadedCount(), 1, Client::kWaitMs);
    QCOMPARE(other.code(QStringLiteral("kivo_appdc_user_get_self_info"), {}), 0);
    const auto answerTo = [&slow](qint64 id) {
        for (int i = 0; i < slow.received.size(); ++i) {
            if (!slow.received.at(i).contains(QStringLiteral("push")) && slow.received.at(i).value(QStringLiteral("id")).toDouble() == id)
                return i;
        }
        return -1;
    };
    QCOMPARE(answerTo(held), -1);
    QCOMPARE(answerTo(after), -1);

    // Once the work goes on, the request is answered as ever, and the next one after it.
    release.dismiss();
    KivoAppDCTesting::holdOffloaded(false);
    QTRY_VERIFY_WITH_TIMEOUT(answerTo(held) >= 0 && answerTo(after) >= 0, Client::kWaitMs);
    QCOMPARE(slow.received.at(answerTo(held)).value(QStringLiteral("error")).toInt(-1000), answer);
    QVERIFY(answerTo(held) < answerTo(after));
    QCOMPARE(slow.received.at(answerTo(after)).value(QStringLiteral("error")).toInt(-1000), 0);
    QTRY_COMPARE_WITH_TIMEOUT(KivoAppDCTesting::offloadedCount(), 0, Client::kWaitMs);
}

void TestRiloBackendService::aClientGoneDuringItsPasswordsWorkIsDropped()
{
    const KivoLogCapture log;
    auto gone = std::make_unique<Client>();
    QVERIFY(!gone->connectTo(m_server->url()).isEmpty());
    QVERIFY(!signIn(*gone, Client::kAliceMail).isEmpty());
    KivoAppDCTesting::holdOffloaded(true);
    auto release = qScopeGuard([] { KivoAppDCTesting::holdOffloaded(false); });
    gone->socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(
        gone->nextId++, QStringLiteral("kivo_appdc_user_verify_password"), {QString::fromLatin1(Client::kPassword)})));
    QTRY_COMPARE_WITH_TIMEOUT(KivoAppDCTesting::offloadedCount(), 1, Client::kWaitMs);
    gone.reset();
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("closed during its kivo_appdc_user_verify_password: it is dropped")),
                             Client::kWaitMs);
    release.dismiss();
    KivoAppDCTesting::holdOffloaded(false);
    // The work ends without an answer to anyone, and the server serves on.
    QTRY_COMPARE_WITH_TIMEOUT(KivoAppDCTesting::offloadedCount(), 0, Client::kWaitMs);
    Client next;
    QVERIFY(!next.connectTo(m_server->url()).isEmpty());
    QVERIFY(!signIn(next, Client::kAliceMail).isEmpty());
    QCOMPARE(next.code(QStringLiteral("kivo_appdc_user_verify_password"), {QString::fromLatin1(Client::kPassword)}), 0);
}

void TestRiloBackendService::textWaitingForASignInIsCountedInBytes()
{
    // Three requests of text in three-byte characters, each under a frame's limit, sent behind
    // a sign-in whose password check is held: together their bytes pass what may wait (their
    // characters do not), so the third is refused, in its place.
    QFETCH_GLOBAL(QString, store);
    if (store != QLatin1String("sqlite"))
        QSKIP("the wait does not depend on the store");
    const KivoLogCapture log;
    Client client;
    QVERIFY(!client.connectTo(m_server->url()).isEmpty());
    KivoAppDCTesting::holdOffloaded(true);
    auto release = qScopeGuard([] { KivoAppDCTesting::holdOffloaded(false); });
    client.socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(
        1, QStringLiteral("kivo_appdc_user_login_by_mail"), {QString::fromLatin1(Client::kBobMail), QString::fromLatin1(Client::kPassword)})));
    QTRY_COMPARE_WITH_TIMEOUT(KivoAppDCTesting::offloadedCount(), 1, Client::kWaitMs);
    const QString text(int(RiloServerConfig().maxFrameBytes * 2 / 5 / 3), QChar(0x20ac));
    for (int id = 2; id <= 4; ++id)
        client.socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(id, QStringLiteral("room_chat"), {QVariantMap{{"text", text}}})));
    // The last one was read (and refused) while the sign-in still ran.
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("while its sign-in runs: refusing")), Client::kWaitMs);
    release.dismiss();
    KivoAppDCTesting::holdOffloaded(false);
    QVERIFY(!client.waitFor([](const QJsonObject &o) { return !o.contains(QStringLiteral("push")) && o.value(QStringLiteral("id")).toInt() == 4; })
                 .isEmpty());
    QList<int> order;
    QList<int> busy;
    for (const QJsonObject &o : qAsConst(client.received)) {
        if (o.contains(QStringLiteral("push")) || o.contains(QStringLiteral("hello")))
            continue;
        order << o.value(QStringLiteral("id")).toInt();
        if (o.value(QStringLiteral("error")).toInt() == KIVO_APPDC_ERR_BUSY)
            busy << o.value(QStringLiteral("id")).toInt();
    }
    QCOMPARE(order, (QList<int>{1, 2, 3, 4}));
    QCOMPARE(busy, QList<int>{4});
}

QTEST_GUILESS_MAIN(TestRiloBackendService)
#include "tst_rilobackendservice.moc"
