// The store in a PostgreSQL database, against a real server the test starts (skipped, with
// the reason, where none can start): an empty database gets the schema and the seed once and a
// second start migrates nothing; a newer schema is left alone; the statements whose dialects
// differ behave alike on both stores, and so does a batch of running rooms' writes in which
// the store refuses one room (the others are kept), and one whose commit the store refuses
// (nothing of it kept, the store going on); rilo-server serves from the database its config names,
// keeps the password out of its log and refuses a config file that others may read. When
// PostgreSQL ends the connection of the server's room writer, the writer makes it anew: the change
// then made is answered as done and stored, and so are those after it.
#include "platform/kivoappdc/kivoappdcerrors.h"
#include "platform/kivoappdc/kivoappdcwire.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "platform/riloroomcore/riloroom.h"
#include "server/riloroomservice.h"
#include "server/riloroomstore.h"
#include "server/rilorequestrouter.h"
#include "server/riloserver.h"
#include "server/riloserverconnection.h"
#include "server/riloserverconfig.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoserverlistening.h"
#include "tests/support/kivostorecommitfault.h"
#include "tests/support/kivotestpostgres.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QWebSocket>
#include <QtTest>

#include <memory>

namespace {

// One statement on a database of the test server, outside the store; the first column of
// the first row.
QVariant lookUp(const KivoStoreServer &server, const QString &sql)
{
    return KivoTestPostgres::lookUp(server, sql);
}

QByteArray iniFor(const KivoStoreServer &db, const QString &password)
{
    return QStringLiteral("[server]\nlisten=127.0.0.1:0\nstore=store\n[postgresql]\nhost=%1\nport=%2\ndatabase=%3\nuser=%4\n"
                          "password=%5\n")
        .arg(db.host)
        .arg(db.port)
        .arg(db.database, db.user, password)
        .toUtf8();
}

bool writeFile(const QString &path, const QByteArray &text, QFileDevice::Permissions mode)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        return false;
    f.close();
    return f.setPermissions(mode);
}

} // namespace

class TestRiloStorePostgres : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void emptyDatabaseGetsTheSchemaOnce();
    void newerSchemaIsLeftAlone();
    void statementsAgreeOnBothStores_data();
    void statementsAgreeOnBothStores();
    void aBatchKeepsWhatTheStoreTook_data();
    void aBatchKeepsWhatTheStoreTook();
    void aFailedCommitKeepsNothingOfTheBatch_data();
    void aFailedCommitKeepsNothingOfTheBatch();
    void theRoomWriterMakesAnEndedConnectionAnew();
    void configNamesTheDatabase_data();
    void configNamesTheDatabase();
    void serverRunsOnTheDatabase();
    void wrongPasswordIsReportedNotLogged();

private:
    QTemporaryDir m_dir;
    KivoTestPostgres m_postgres;
    QString m_missing;
    void needPostgres();
    // Opens a store of the test's own named `name`: a SQLite file, or a new PostgreSQL
    // database; why not when it cannot.
    QString openStore(bool postgres, const QString &name);
};

void TestRiloStorePostgres::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_postgres.start(&m_missing);
}

void TestRiloStorePostgres::cleanup()
{
    KivoLocalBackend::close();
    KivoLocalBackend::setStoreServer(KivoStoreServer());
}

void TestRiloStorePostgres::cleanupTestCase()
{
    m_postgres.stop();
}

void TestRiloStorePostgres::needPostgres()
{
    if (!m_postgres.isRunning())
        QSKIP(qPrintable(QStringLiteral("no PostgreSQL for this test: ") + m_missing));
}

QString TestRiloStorePostgres::openStore(bool postgres, const QString &name)
{
    if (postgres) {
        QString why;
        const KivoStoreServer db = m_postgres.createDatabase(QStringLiteral("rilo_") + name, &why);
        if (!db.isSet())
            return why;
        KivoLocalBackend::setStoreServer(db);
    }
    if (!KivoLocalBackend::open(m_dir.filePath(name + (postgres ? QStringLiteral("-pg") : QStringLiteral("-sqlite")))))
        return KivoLocalBackend::openError();
    // The running rooms' tables, as rilo-server makes them.
    QString error;
    RiloRoomStore().createTables(&error);
    return error;
}

void TestRiloStorePostgres::emptyDatabaseGetsTheSchemaOnce()
{
    needPostgres();
    QString why;
    const KivoStoreServer db = m_postgres.createDatabase(QStringLiteral("rilo_migrate"), &why);
    QVERIFY2(db.isSet(), qPrintable(why));
    const QString folder = m_dir.filePath(QStringLiteral("migrate"));
    KivoLogCapture log;
    KivoLocalBackend::setStoreServer(db);
    QVERIFY2(KivoLocalBackend::open(folder), qPrintable(KivoLocalBackend::openError()));
    QCOMPARE(KivoLocalBackend::databaseFile(), db.describe());
    QVERIFY(!KivoLocalBackend::databaseFile().contains(db.password));
    QCOMPARE(log.matching(QStringLiteral("schema migrated from version 0 to %1").arg(KivoLocalBackend::kSchemaVersion)).size(), 1);
    QCOMPARE(lookUp(db, QStringLiteral("SELECT version FROM rilo_schema")).toInt(), KivoLocalBackend::kSchemaVersion);
    // The seed is there; times in milliseconds fit (they pass 2^31).
    QCOMPARE(KivoLocalBackend::rows(QStringLiteral("SELECT id FROM members")).size(), 6);
    QVERIFY(KivoLocalBackend::row(QStringLiteral("SELECT MIN(begin_ms) AS b FROM meetings")).value(QStringLiteral("b")).toLongLong()
            > (qint64(1) << 31));
    // New members continue after the seeded ids, as in the SQLite file.
    const QList<QVariantMap> added = [] {
        QList<QVariantMap> r;
        KivoLocalBackend::exec(QStringLiteral("INSERT INTO members (name) VALUES (?) RETURNING id"), {QStringLiteral("New One")}, &r);
        return r;
    }();
    QCOMPARE(added.size(), 1);
    QCOMPARE(added.constFirst().value(QStringLiteral("id")).toLongLong(), 10007LL);
    QVERIFY(KivoLocalBackend::exec(QStringLiteral("UPDATE products SET name = ? WHERE id = 1"), {QStringLiteral("Changed plan")}));
    const int ledger = KivoLocalBackend::rows(QStringLiteral("SELECT id FROM trade_flow")).size();
    KivoLocalBackend::close();

    // A second start finds the schema done: nothing migrated, nothing seeded again.
    log.clear();
    QVERIFY2(KivoLocalBackend::open(folder), qPrintable(KivoLocalBackend::openError()));
    QVERIFY(log.matching(QStringLiteral("schema migrated")).isEmpty());
    QCOMPARE(KivoLocalBackend::row(QStringLiteral("SELECT name FROM products WHERE id = 1")).value(QStringLiteral("name")).toString(),
             QStringLiteral("Changed plan"));
    QCOMPARE(KivoLocalBackend::rows(QStringLiteral("SELECT id FROM trade_flow")).size(), ledger);
    QCOMPARE(KivoLocalBackend::rows(QStringLiteral("SELECT id FROM members")).size(), 7);
    QCOMPARE(lookUp(db, QStringLiteral("SELECT COUNT(*) FROM rilo_schema")).toInt(), 1);
}

void TestRiloStorePostgres::newerSchemaIsLeftAlone()
{
    needPostgres();
    QString why;
    const KivoStoreServer db = m_postgres.createDatabase(QStringLiteral("rilo_newer"), &why);
    QVERIFY2(db.isSet(), qPrintable(why));
    lookUp(db, QStringLiteral("CREATE TABLE rilo_schema (version INTEGER NOT NULL)"));
    lookUp(db, QStringLiteral("INSERT INTO rilo_schema (version) VALUES (99)"));
    KivoLocalBackend::setStoreServer(db);
    QVERIFY(!KivoLocalBackend::open(m_dir.filePath(QStringLiteral("newer"))));
    QVERIFY(!KivoLocalBackend::isOpen());
    QVERIFY(KivoLocalBackend::openError().contains(QLatin1String("schema")));
    QCOMPARE(lookUp(db, QStringLiteral("SELECT to_regclass('members') IS NULL")).toBool(), true);
    QCOMPARE(lookUp(db, QStringLiteral("SELECT version FROM rilo_schema")).toInt(), 99);
}

void TestRiloStorePostgres::statementsAgreeOnBothStores_data()
{
    QTest::addColumn<bool>("postgres");
    QTest::newRow("sqlite") << false;
    QTest::newRow("postgresql") << true;
}

// The statements written for both dialects: upserts, "insert unless there", changed rows, a
// truth value bound into a number, a case-blind search.
void TestRiloStorePostgres::statementsAgreeOnBothStores()
{
    QFETCH(bool, postgres);
    if (postgres)
        needPostgres();
    const QString problem = openStore(postgres, QStringLiteral("both"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    QVERIFY(KivoLocalBackend::setValue(QStringLiteral("kv"), QStringLiteral("k"), QStringLiteral("one")));
    QVERIFY(KivoLocalBackend::setValue(QStringLiteral("kv"), QStringLiteral("k"), QStringLiteral("two")));
    QCOMPARE(KivoLocalBackend::value(QStringLiteral("kv"), QStringLiteral("k")), QStringLiteral("two"));

    QVERIFY(KivoLocalBackend::recordDocument(QStringLiteral("d1"), 3, QSize(800, 600), QStringLiteral("u1"), QStringLiteral("10002")));
    QVERIFY(KivoLocalBackend::recordDocument(QStringLiteral("d1"), 5, QSize(640, 480), QStringLiteral("u2"), QStringLiteral("10003")));
    int pages = 0;
    QSize size;
    QString url;
    QVERIFY(KivoLocalBackend::documentOf(QStringLiteral("d1"), &pages, &size, &url));
    QCOMPARE(pages, 5);
    QCOMPARE(size, QSize(640, 480));
    QCOMPARE(KivoLocalBackend::uploaderOf(QStringLiteral("d1")), QStringLiteral("10003"));

    const QString once = QStringLiteral("INSERT INTO meeting_exceptions (meeting_id, instance_id) VALUES (?, ?) ON CONFLICT DO NOTHING");
    QCOMPARE(KivoLocalBackend::changeCount(once, {QStringLiteral("c1"), QStringLiteral("i1")}), 1);
    QCOMPARE(KivoLocalBackend::changeCount(once, {QStringLiteral("c1"), QStringLiteral("i1")}), 0);
    QCOMPARE(KivoLocalBackend::changeCount(QStringLiteral("UPDATE members SET conference_time = conference_time + ? WHERE department_id = ?"),
                                           {1, 2}),
             2);
    QCOMPARE(KivoLocalBackend::changeCount(QStringLiteral("UPDATE nothing_here SET x = 1")), -1);

    QVERIFY(KivoLocalBackend::exec(QStringLiteral("UPDATE members SET is_admin = ? WHERE id = ?"), {true, 10002}));
    QCOMPARE(KivoLocalBackend::row(QStringLiteral("SELECT is_admin FROM members WHERE id = ?"), {10002}).value(QStringLiteral("is_admin")).toInt(), 1);

    const QList<QVariantMap> found = KivoLocalBackend::rows(
        QStringLiteral("SELECT id FROM members WHERE lower(name) LIKE lower(?) ORDER BY id"), {QStringLiteral("%ALICE%")});
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.constFirst().value(QStringLiteral("id")).toLongLong(), 10002LL);
    // Outside text stays a value, whatever it holds.
    const QString hostile = QStringLiteral("x'); DROP TABLE members; --");
    QVERIFY(KivoLocalBackend::setValue(QStringLiteral("kv"), hostile, hostile));
    QCOMPARE(KivoLocalBackend::value(QStringLiteral("kv"), hostile), hostile);
    QCOMPARE(KivoLocalBackend::rows(QStringLiteral("SELECT id FROM members")).size(), 6);
}

void TestRiloStorePostgres::aBatchKeepsWhatTheStoreTook_data()
{
    statementsAgreeOnBothStores_data();
}

// The running rooms' changes of one pass in one transaction: a room the store refuses in it is
// taken back alone, the others are kept (PostgreSQL would throw the whole transaction away
// without a savepoint per room).
void TestRiloStorePostgres::aBatchKeepsWhatTheStoreTook()
{
    QFETCH(bool, postgres);
    if (postgres)
        needPostgres();
    const QString problem = openStore(postgres, QStringLiteral("batch"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QList<std::shared_ptr<RiloRoom>> rooms;
    for (const char *id : {"a", "b", "c"}) {
        rooms.append(std::make_shared<RiloRoom>(QString::fromLatin1(id), 1, false));
        QCOMPARE(rooms.last()->join(1, QStringLiteral("Host")).error, 0);
    }
    const RiloRoom::Outcome line = rooms.at(2)->apply(1, QStringLiteral("room_chat"), {{QStringLiteral("text"), QStringLiteral("kept")}});
    QCOMPARE(line.error, 0);

    // Renaming is no statement PostgreSQL prepares: run as it is, in the store's transaction.
    const auto rename = [](const char *from, const char *to) {
        QSqlQuery q(KivoLocalBackend::database());
        return q.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(QLatin1String(from), QLatin1String(to)));
    };
    RiloRoomStore store;
    const KivoLogCapture log;
    QVERIFY(store.beginBatch());
    QVERIFY(store.save(*rooms.at(0)));
    // The chat is away while room b is written: b's writes fail and are taken back.
    QVERIFY(rename("running_chat", "running_chat_away"));
    QVERIFY(!store.save(*rooms.at(1)));
    QVERIFY(log.contains(QStringLiteral("room b: the store cannot be written (save)")));
    // With the store's own reason, which names the table.
    const QStringList refusal = log.matching(QStringLiteral("room b: the store cannot be written (save): "));
    QVERIFY(!refusal.isEmpty() && refusal.first().contains(QStringLiteral("running_chat")));
    QVERIFY(rename("running_chat_away", "running_chat"));
    QVERIFY(store.save(*rooms.at(2)));
    QVERIFY(store.record(*rooms.at(2), line.events));
    QVERIFY(store.commitBatch());

    bool read = false;
    const QList<RiloRoom::Saved> kept = store.load(&read);
    QVERIFY(read);
    QStringList ids;
    for (const RiloRoom::Saved &saved : kept)
        ids << saved.id;
    QCOMPARE(ids, (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    QCOMPARE(kept.at(1).chat.size(), 1);
    QCOMPARE(kept.at(1).members.size(), 1);
}

void TestRiloStorePostgres::aFailedCommitKeepsNothingOfTheBatch_data()
{
    QTest::addColumn<bool>("postgres");
    QTest::addColumn<bool>("takenAlone"); // the room written whole on its own is taken
    QTest::newRow("sqlite, the room alone taken") << false << true;
    QTest::newRow("sqlite, nothing taken") << false << false;
    QTest::newRow("postgresql, the room alone taken") << true << true;
    QTest::newRow("postgresql, nothing taken") << true << false;
}

// The store refuses the commit of a batch whose statements all passed: the commit says so (with
// the store's reason), nothing of the batch is kept, and the store takes the next writes (the
// room service writes the room again, whole and on its own, before it tells anything of it).
void TestRiloStorePostgres::aFailedCommitKeepsNothingOfTheBatch()
{
    QFETCH(bool, postgres);
    QFETCH(bool, takenAlone);
    if (postgres)
        needPostgres();
    const QString problem = openStore(postgres, takenAlone ? QStringLiteral("commit_alone") : QStringLiteral("commit_none"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    RiloRoom room(QStringLiteral("r"), 1, false);
    QCOMPARE(room.join(1, QStringLiteral("Host")).error, 0);
    RiloRoomStore store;
    QVERIFY(store.save(room));
    const RiloRoom::Outcome line = room.apply(1, QStringLiteral("room_chat"), {{QStringLiteral("text"), QStringLiteral("said")}});
    QCOMPARE(line.error, 0);
    const auto chatKept = [&store] {
        const QList<RiloRoom::Saved> kept = store.load();
        return kept.size() == 1 ? kept.first().chat.size() : -1;
    };

    const KivoLogCapture log;
    QVERIFY(KivoStoreCommitFault::arm(takenAlone ? KivoStoreCommitFault::Reach::Recorded : KivoStoreCommitFault::Reach::Every));
    auto disarm = qScopeGuard([] { KivoStoreCommitFault::disarm(); });
    QVERIFY(store.beginBatch());
    QVERIFY(store.record(room, line.events));
    QVERIFY(!store.commitBatch());
    QVERIFY(!store.inBatch());
    QVERIFY(log.contains(QStringLiteral("the running rooms' changes cannot be committed: ")));
    QCOMPARE(chatKept(), 0);
    QCOMPARE(store.save(room), takenAlone);
    QCOMPARE(chatKept(), takenAlone ? 1 : 0);
    disarm.dismiss();
    QVERIFY(KivoStoreCommitFault::disarm());
    QVERIFY(store.save(room));
    QCOMPARE(chatKept(), 1);
}

void TestRiloStorePostgres::theRoomWriterMakesAnEndedConnectionAnew()
{
    needPostgres();
    QString why;
    const KivoStoreServer db = m_postgres.createDatabase(QStringLiteral("rilo_writer"), &why);
    QVERIFY2(db.isSet(), qPrintable(why));
    KivoLocalBackend::setStoreServer(db);
    QVERIFY2(KivoLocalBackend::open(m_dir.filePath(QStringLiteral("writer"))), qPrintable(KivoLocalBackend::openError()));
    RiloRoomStore store;
    QVERIFY(store.createTables());

    // A server's room service on the store, with one member (the meeting's host) on a connection
    // without a socket: the server reads its requests at once and keeps what it sends.
    RiloServerConfig config;
    config.address = QHostAddress(QHostAddress::LocalHost);
    config.port = 0;
    RiloServer server(config);
    server.setResumer([](RiloServerConnection *c, const QByteArray &token) {
        c->memberId = token == "member-1" ? 1 : 0;
        return c->memberId != 0;
    });
    RiloRoomService rooms(&server);
    RiloRequestRouter router(&server);
    router.serve(QLatin1String(RiloRoomService::kCallPrefix), &rooms, &RiloRoomService::serve);
    router.otherwise([&server](RiloServerConnection *c, qint64 id, const QString &, const QJsonArray &) {
        server.reply(c, id, KivoAppDCAnswer());
    });
    router.install();
    rooms.setMeetingLookup([](const QString &meeting, RiloRoomService::Meeting *out) {
        out->id = meeting;
        out->hostId = 1;
        return true;
    });
    rooms.setNameLookup([](quint32 member) { return QStringLiteral("Member %1").arg(member); });
    rooms.setStore(&store);
    rooms.restoreRooms();
    QList<QJsonObject> received;
    RiloServerConnection::Outlet outlet;
    outlet.send = [&received](const QByteArray &frame) { received.append(QJsonDocument::fromJson(frame).object()); };
    auto *host = new RiloServerConnection(QStringLiteral("127.0.0.1:4000"), outlet, 500, 1000);
    server.addConnection(host);
    server.readMessage(host, QString::fromUtf8(KivoAppDCWire::hello(KivoAppDCWire::version(), QStringLiteral("member-1"))));
    qint64 nextId = 1;
    const auto send = [&](const QString &call, const QVariantMap &fields) {
        const qint64 id = nextId++;
        server.readMessage(host, QString::fromUtf8(KivoAppDCWire::request(id, call, {fields})));
        return id;
    };
    const auto answer = [&received](qint64 id) {
        for (const QJsonObject &o : qAsConst(received)) {
            if (!o.contains(QStringLiteral("push")) && o.value(QStringLiteral("id")).toDouble() == id)
                return o;
        }
        return QJsonObject();
    };
    // The answer's code; none while unanswered.
    const auto code = [&answer](qint64 id) {
        const QJsonObject o = answer(id);
        return o.isEmpty() ? INT_MIN : o.value(QStringLiteral("error")).toInt(-1);
    };
    const auto storedLines = [&db] {
        return KivoTestPostgres::lookUp(db, QStringLiteral("SELECT string_agg(body::json->>'text', '|' ORDER BY id) FROM running_chat"))
            .toString();
    };
    const qint64 join = send(QStringLiteral("room_join"), {{"room", "m1"}});
    QTRY_COMPARE(code(join), 0);
    const qint64 first = send(QStringLiteral("room_chat"), {{"text", "before"}});
    QTRY_COMPARE(code(first), 0);
    QCOMPARE(storedLines(), QStringLiteral("before"));

    // PostgreSQL ends the writer's connection: every connection to the store but the server's
    // main one (this thread's) and the test's own.
    const qint64 main = RiloRoomStore::sessionId();
    QVERIFY(main != 0);
    KivoLogCapture log;
    QCOMPARE(KivoTestPostgres::lookUp(db, QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity"
                                                         " WHERE datname = current_database() AND pid <> pg_backend_pid() AND pid <> ?"),
                                      {main})
                 .toInt(),
             1);
    // The changes made from now on are answered as done and are in the store, each once.
    const qint64 second = send(QStringLiteral("room_chat"), {{"text", "after"}});
    QTRY_VERIFY_WITH_TIMEOUT(code(second) != INT_MIN, 20000);
    QCOMPARE(code(second), 0);
    QCOMPARE(storedLines(), QStringLiteral("before|after"));
    const qint64 third = send(QStringLiteral("room_chat"), {{"text", "later"}});
    QTRY_VERIFY_WITH_TIMEOUT(code(third) != INT_MIN, 20000);
    QCOMPARE(code(third), 0);
    QCOMPARE(storedLines(), QStringLiteral("before|after|later"));
    QCOMPARE(log.matching(QStringLiteral("room writer's connection to the store is gone")).size(), 1);
    // The room as it runs holds each line once too.
    const qint64 again = send(QStringLiteral("room_join"), {{"room", "m1"}});
    QTRY_COMPARE(code(again), 0);
    QStringList lines;
    for (const QJsonValue &line : answer(again).value(QStringLiteral("record")).toObject().value(QStringLiteral("chat")).toArray())
        lines << line.toObject().value(QStringLiteral("text")).toString();
    QCOMPARE(lines.join(QLatin1Char('|')), QStringLiteral("before|after|later"));
    rooms.setStore(nullptr);
}

void TestRiloStorePostgres::configNamesTheDatabase_data()
{
    QTest::addColumn<QByteArray>("postgresql"); // the group's lines
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("problem"); // empty: accepted
    QTest::newRow("socket folder") << QByteArray("host=/run/postgresql\ndatabase=rilo\nuser=rilo\n") << 0644 << QString();
    QTest::newRow("password owner-only") << QByteArray("host=db.invalid\nport=6543\ndatabase=rilo\nuser=rilo\npassword=S3cret-pw\n")
                                         << 0600 << QString();
    QTest::newRow("password readable by the group")
        << QByteArray("database=rilo\npassword=S3cret-pw\n") << 0640 << QStringLiteral("make it owner-only (chmod 600)");
    QTest::newRow("password readable by all")
        << QByteArray("database=rilo\npassword=S3cret-pw\n") << 0644 << QStringLiteral("(mode 0644)");
    QTest::newRow("no database") << QByteArray("host=db.invalid\n") << 0600 << QStringLiteral("names no database");
    QTest::newRow("bad port") << QByteArray("database=rilo\nport=99999\n") << 0600 << QStringLiteral("port must be a number");
    QTest::newRow("unknown key") << QByteArray("database=rilo\npasword=x\n") << 0600 << QStringLiteral("unknown key \"pasword\"");
}

void TestRiloStorePostgres::configNamesTheDatabase()
{
    QFETCH(QByteArray, postgresql);
    QFETCH(int, mode);
    QFETCH(QString, problem);
    const QString path = m_dir.filePath(QStringLiteral("config.ini"));
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (mode & 040)
        permissions |= QFileDevice::ReadGroup;
    if (mode & 004)
        permissions |= QFileDevice::ReadOther;
    QVERIFY(writeFile(path, "[server]\nstore=s\n[postgresql]\n" + postgresql, permissions));
    RiloServerConfig c;
    QString error;
    const bool ok = c.parse({QStringLiteral("rilo-server"), QStringLiteral("--config"), path}, &error);
    QVERIFY2(ok == problem.isEmpty(), qPrintable(error));
    if (!ok) {
        QVERIFY2(error.contains(problem), qPrintable(error));
        QVERIFY(!error.contains(QLatin1String("S3cret-pw")));
        return;
    }
    QVERIFY(c.database.isSet());
    QCOMPARE(c.database.database, QStringLiteral("rilo"));
    QVERIFY(!c.database.describe().contains(QLatin1String("S3cret-pw")));
}

void TestRiloStorePostgres::serverRunsOnTheDatabase()
{
    needPostgres();
    QString why;
    const KivoStoreServer db = m_postgres.createDatabase(QStringLiteral("rilo_program"), &why);
    QVERIFY2(db.isSet(), qPrintable(why));
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("rilo-server.ini"));
    const QString logPath = dir.filePath(QStringLiteral("server.log"));
    QVERIFY(writeFile(config, iniFor(db, db.password), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QProcess server;
    server.start(QStringLiteral(RILO_SERVER_PROGRAM),
                 {QStringLiteral("--config"), config, QStringLiteral("--log"), logPath, QStringLiteral("--demo-data")});
    QVERIFY(server.waitForStarted());
    QByteArray printed;
    const QUrl url = kivoServerListeningUrl(server, 30000, &printed);
    QVERIFY2(!url.isEmpty(), (printed + server.readAllStandardError()).constData());

    // A member of the database's seed (a trial's) signs in: the server checks the password stored there.
    const QByteArray salt = KivoLocalBackend::newSalt();
    lookUp(db, QStringLiteral("UPDATE members SET pwd_salt = '%1', pwd_hash = '%2' WHERE id = 10002")
                   .arg(QString::fromLatin1(salt), QString::fromLatin1(KivoLocalBackend::passwordHash(QStringLiteral("Pg-Test-1"), salt))));
    QWebSocket socket;
    QList<QJsonObject> received;
    QObject::connect(&socket, &QWebSocket::textMessageReceived,
                     [&](const QString &m) { received.append(QJsonDocument::fromJson(m.toUtf8()).object()); });
    QSignalSpy connected(&socket, &QWebSocket::connected);
    socket.open(url);
    QVERIFY(connected.wait(5000));
    socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::hello()));
    socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(
        1, QStringLiteral("kivo_appdc_user_login_by_mail"), {QStringLiteral("alice@rilo.invalid"), QStringLiteral("not-it")})));
    socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(
        2, QStringLiteral("kivo_appdc_user_login_by_mail"), {QStringLiteral("alice@rilo.invalid"), QStringLiteral("Pg-Test-1")})));
    const auto replyTo = [&](int id) {
        for (const QJsonObject &o : qAsConst(received)) {
            if (!o.contains(QStringLiteral("push")) && o.value(QStringLiteral("id")).toInt() == id)
                return o;
        }
        return QJsonObject();
    };
    QTRY_VERIFY_WITH_TIMEOUT(!replyTo(2).isEmpty(), 10000);
    QCOMPARE(replyTo(1).value(QStringLiteral("error")).toInt(), KIVO_APPDC_ERR_ACCOUNT_OR_PASSWORD);
    QCOMPARE(replyTo(2).value(QStringLiteral("error")).toInt(), 0);
    QCOMPARE(lookUp(db, QStringLiteral("SELECT COUNT(*) FROM sessions WHERE member_id = 10002")).toInt(), 1);
    QCOMPARE(lookUp(db, QStringLiteral("SELECT version FROM rilo_schema")).toInt(), KivoLocalBackend::kSchemaVersion);

    server.terminate();
    QVERIFY(server.waitForFinished(10000));
    QCOMPARE(server.exitCode(), 0);
    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray lines = log.readAll();
    QVERIFY2(lines.contains("store " + db.describe().toUtf8()), lines.constData());
    QVERIFY(!lines.contains(db.password.toUtf8()));

    // Others may read the config now: the program refuses it and says why.
    QVERIFY(writeFile(config, iniFor(db, db.password),
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QProcess refused;
    refused.start(QStringLiteral(RILO_SERVER_PROGRAM), {QStringLiteral("--config"), config});
    QVERIFY(refused.waitForFinished(10000));
    QCOMPARE(refused.exitCode(), 2);
    const QByteArray said = refused.readAllStandardError();
    QVERIFY2(said.contains("make it owner-only"), said.constData());
    QVERIFY(!said.contains(db.password.toUtf8()));
}

void TestRiloStorePostgres::wrongPasswordIsReportedNotLogged()
{
    needPostgres();
    QString why;
    const KivoStoreServer db = m_postgres.createDatabase(QStringLiteral("rilo_wrong"), &why);
    QVERIFY2(db.isSet(), qPrintable(why));
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("rilo-server.ini"));
    const QString logPath = dir.filePath(QStringLiteral("server.log"));
    const QString wrong = QStringLiteral("Wrong-") + db.password;
    QVERIFY(writeFile(config, iniFor(db, wrong), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QProcess server;
    server.start(QStringLiteral(RILO_SERVER_PROGRAM), {QStringLiteral("--config"), config, QStringLiteral("--log"), logPath});
    QVERIFY(server.waitForFinished(30000));
    QCOMPARE(server.exitCode(), 1);
    const QByteArray said = server.readAllStandardError();
    QVERIFY2(said.contains("cannot be opened") && said.contains("password authentication failed"), said.constData());
    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray lines = log.readAll();
    QVERIFY(!said.contains(wrong.toUtf8()));
    QVERIFY(!lines.contains(wrong.toUtf8()));
}

QTEST_GUILESS_MAIN(TestRiloStorePostgres)
#include "tst_rilostorepostgres.moc"
