// A server whose SQLite store's disk refused a sync of the running rooms' changes: the store has
// failed for every writer of its file, not only for the rooms' own writer. With real sockets on
// 127.0.0.1 and the server's parts as the program puts them together (the backend, the rooms
// with their store, whose syncs the test fails): after the failure a backend request that writes
// (a meeting made or deleted, a sign-in's session) is answered with the store's error, also where
// the request's own code does not look at what the store said, and nothing of it is in the file
// when it is read back, while reads are answered as before; a room's change is answered with the
// store's error at once (neither written again nor told), a leaving and a loss stand in the room
// without any retry of the room's write, the store's owner and tidy writes leave the file as it
// is, and the failure is logged once, naming the file and asking for a restart. So it is when
// SQLite reports an I/O error at a backend request's commit (a write of the file's log that the
// system refuses): that request and every later write, of the rooms too, are refused.
#include "platform/kivoappdc/kivoappdcerrors.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "server/rilobackendservice.h"
#include "server/riloroomservice.h"
#include "server/riloroomstore.h"
#include "server/rilorequestrouter.h"
#include "server/riloserver.h"
#include "server/riloserverconfig.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoscopedtimescale.h"
#include "tests/support/kivotestwireclient.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <memory>

#include <sys/resource.h>

namespace {

using Client = KivoTestWireClient;

// What another program reading the store's file finds: the first column of the first row.
QVariant readBack(const QString &sql, const QVariantList &values)
{
    const QString name = QStringLiteral("read-back");
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(KivoLocalBackend::databaseFile());
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(sql);
            for (const QVariant &v : values)
                q.addBindValue(v);
            if (q.exec() && q.next())
                value = q.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

int countInFile(const QString &sql, const QVariantList &values)
{
    return readBack(sql, values).toInt();
}

// The arguments of a meeting's creation: half an hour, an hour from now.
QVariantList meetingAnHourAhead(const QString &subject)
{
    QJsonObject body;
    body.insert(QStringLiteral("subject"), subject);
    body.insert(QStringLiteral("begin_timestamp"), (QDateTime::currentMSecsSinceEpoch() / 60000 + 60) * 60000);
    body.insert(QStringLiteral("duration"), 30);
    return {QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))};
}

// While it lives, no file of the process grows: a write past a file's end fails (EFBIG), as
// SQLite's write of its log to a failing disk does.
class NoFileGrows
{
public:
    NoFileGrows()
    {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        m_set = ::getrlimit(RLIMIT_FSIZE, &m_limit) == 0;
        rlimit none = m_limit;
        none.rlim_cur = 0;
        m_set = m_set && ::setrlimit(RLIMIT_FSIZE, &none) == 0;
    }
    ~NoFileGrows()
    {
        if (m_set)
            ::setrlimit(RLIMIT_FSIZE, &m_limit);
        std::signal(SIGXFSZ, m_signal);
    }
    bool set() const { return m_set; }

private:
    rlimit m_limit{};
    bool m_set = false;
    void (*m_signal)(int) = SIG_DFL;
};

} // namespace

class TestRiloStoreFailure : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void aBackendWriteAfterAFailedSyncIsRefused_data();
    void aBackendWriteAfterAFailedSyncIsRefused();
    void theRoomsStopWritingOnceTheStoreFailed();
    void anIoErrorAtABackendCommitFailsTheStore();

private:
    QTemporaryDir m_dir;
    int m_stores = 0;
    std::atomic<bool> m_failSyncs{false};
    std::unique_ptr<RiloServer> m_server;
    std::unique_ptr<RiloBackendService> m_backend;
    std::unique_ptr<RiloRoomStore> m_roomStore;
    std::unique_ptr<RiloRoomService> m_rooms;
    std::unique_ptr<Client> m_alice;
    std::unique_ptr<Client> m_bob;
    QString m_meeting;

    // A server on a store of its own, as the program puts it together (the rooms' syncs fail
    // while m_failSyncs is set); Alice and Bob signed in and in a meeting of Alice's.
    void startServer();
    void stopServer();
    // startServer(), then the disk refuses the sync of Alice's chat line (answered with the
    // store's error), and is fine again: what a writer commits from then on would be kept by its
    // sync, but may come after a hole in the log.
    void startAndFailTheStore();
};

void TestRiloStoreFailure::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestRiloStoreFailure::cleanup()
{
    stopServer();
}

void TestRiloStoreFailure::stopServer()
{
    m_alice.reset();
    m_bob.reset();
    if (m_server)
        m_server->stop();
    m_rooms.reset();
    if (m_backend)
        m_backend->close();
    m_backend.reset();
    m_roomStore.reset();
    m_server.reset();
    m_failSyncs = false;
}

void TestRiloStoreFailure::startServer()
{
    RiloServerConfig config;
    config.port = 0;
    config.store = m_dir.filePath(QStringLiteral("store-%1").arg(++m_stores));
    config.demoData = true;
    // What strangers may try is not what is tested here.
    config.attempts.enabled = false;
    m_server = std::make_unique<RiloServer>(config);
    m_backend = std::make_unique<RiloBackendService>(m_server.get());
    m_roomStore = std::make_unique<RiloRoomStore>();
    m_rooms = std::make_unique<RiloRoomService>(m_server.get());
    m_rooms->setStore(m_roomStore.get(), [this] { return !m_failSyncs.load() && RiloRoomStore::syncNow(); });
    RiloRequestRouter router(m_server.get());
    router.serve(QLatin1String(RiloRoomService::kCallPrefix), m_rooms.get(), &RiloRoomService::serve);
    router.watch(QLatin1String(RiloRoomService::kAttendCall), m_rooms.get(), &RiloRoomService::noteAttend);
    router.otherwise(m_backend.get(), &RiloBackendService::dispatch);
    router.install();
    QString error;
    QVERIFY2(m_backend->open(config.store, config.database, &error), qPrintable(error));
    QVERIFY2(m_roomStore->createTables(&error), qPrintable(error));
    QVERIFY2(m_server->start(&error), qPrintable(error));
    QVERIFY(Client::givePasswords());
    m_alice = std::make_unique<Client>();
    m_bob = std::make_unique<Client>();
    for (Client *member : {m_alice.get(), m_bob.get()}) {
        QVERIFY(!member->connectTo(m_server->url()).isEmpty());
        QCOMPARE(member->code(QStringLiteral("kivo_appdc_user_login_by_mail"),
                              {QString::fromLatin1(member == m_alice.get() ? Client::kAliceMail : Client::kBobMail),
                               QString::fromLatin1(Client::kPassword)}),
                 0);
    }
    m_meeting = m_alice->scheduleMeetingWithBob(QStringLiteral("Before the failure"));
    QVERIFY(!m_meeting.isEmpty());
    for (Client *member : {m_alice.get(), m_bob.get()})
        QCOMPARE(member->code(QStringLiteral("room_join"), {QVariantMap{{"room", m_meeting}}}), 0);
}

void TestRiloStoreFailure::startAndFailTheStore()
{
    startServer();
    if (QTest::currentTestFailed())
        return;
    m_failSyncs = true;
    QCOMPARE(m_alice->code(QStringLiteral("room_chat"), {QVariantMap{{"text", "the disk refused it"}}}),
             int(KIVO_APPDC_ERR_STORE));
    m_failSyncs = false;
}

void TestRiloStoreFailure::aBackendWriteAfterAFailedSyncIsRefused_data()
{
    // What a member asks for, and how many rows the file keeps of it when it was refused.
    QTest::addColumn<QString>("write");
    QTest::addColumn<int>("keptIfRefused");
    QTest::newRow("a meeting made") << QStringLiteral("create") << 0;
    // Its own code does not look at what the store said.
    QTest::newRow("a meeting deleted") << QStringLiteral("delete") << 1;
    QTest::newRow("a sign-in's session") << QStringLiteral("sign-in") << 0;
}

void TestRiloStoreFailure::aBackendWriteAfterAFailedSyncIsRefused()
{
    QFETCH(QString, write);
    QFETCH(int, keptIfRefused);
    const KivoLogCapture log;
    startAndFailTheStore();
    if (QTest::currentTestFailed())
        return;

    int code = 0;
    int kept = -1;
    if (write == QLatin1String("create")) {
        code = m_alice->code(QStringLiteral("kivo_appdc_conference_create"), meetingAnHourAhead(QStringLiteral("After the failure")));
        kept = countInFile(QStringLiteral("SELECT COUNT(*) FROM meetings WHERE title = ?"), {QStringLiteral("After the failure")});
    } else if (write == QLatin1String("delete")) {
        code = m_alice->code(QStringLiteral("kivo_appdc_conference_delete"), {m_meeting, QString(), 0});
        kept = countInFile(QStringLiteral("SELECT COUNT(*) FROM meetings WHERE id = ?"), {m_meeting});
    } else {
        Client carol;
        QVERIFY(!carol.connectTo(m_server->url()).isEmpty());
        code = carol.code(QStringLiteral("kivo_appdc_user_login_by_mail"),
                          {QString::fromLatin1(Client::kCarolMail), QString::fromLatin1(Client::kPassword)});
        QVERIFY(carol.pushes(QStringLiteral("session")).isEmpty());
        kept = countInFile(QStringLiteral("SELECT COUNT(*) FROM sessions WHERE member_id = ?"), {Client::kCarol});
    }
    QCOMPARE(code, int(KIVO_APPDC_ERR_STORE));
    QCOMPARE(kept, keptIfRefused);
    // Reads are answered as before.
    const QJsonObject self = m_bob->call(QStringLiteral("kivo_appdc_user_get_self_info"), {});
    QCOMPARE(self.value(QStringLiteral("error")).toInt(-1), 0);
    QCOMPARE(self.value(QStringLiteral("record")).toObject().value(QStringLiteral("id")).toInt(), int(Client::kBob));
    // Told once, naming the file and what the operator must do.
    const QStringList told = log.matching(QStringLiteral("must be restarted"));
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().contains(QLatin1String("[ERROR]")), qPrintable(told.first()));
    QVERIFY2(told.first().contains(KivoLocalBackend::databaseFile()), qPrintable(told.first()));
    QVERIFY2(told.first().contains(QLatin1String("rilo-server")), qPrintable(told.first()));
}

void TestRiloStoreFailure::theRoomsStopWritingOnceTheStoreFailed()
{
    // Retries and grace times pass quickly, in the same proportions.
    const KivoScopedTimeScale fast(0.02);
    const KivoLogCapture log;
    startAndFailTheStore();
    if (QTest::currentTestFailed())
        return;

    // A change is answered with the store's error at once, and nobody hears of it.
    const int bobHeard = m_bob->pushes(QStringLiteral("room")).size();
    QCOMPARE(m_alice->code(QStringLiteral("room_chat"), {QVariantMap{{"text", "after it"}}}), int(KIVO_APPDC_ERR_STORE));
    QCOMPARE(m_bob->pushes(QStringLiteral("room")).size(), bobHeard);
    QVERIFY(m_rooms->room(m_meeting)->saved().chat.isEmpty());

    // The store's other writes of the file leave it as it is: an owner's, and the tidying that
    // would give the log's pages back.
    const QString wal = KivoLocalBackend::databaseFile() + QStringLiteral("-wal");
    const qint64 walBytes = QFileInfo(wal).size();
    QVERIFY(walBytes > 0);
    QVERIFY(!m_roomStore->recordOwner(m_meeting, QStringLiteral("ws://127.0.0.1:9500")));
    QCOMPARE(countInFile(QStringLiteral("SELECT COUNT(*) FROM running_owners WHERE room_id = ?"), {m_meeting}), 0);
    m_roomStore->tidy();
    QCOMPARE(QFileInfo(wal).size(), walBytes);

    // A leaving and a loss stand in the room, with no retry of the room's write: the loss comes
    // only after the grace time, far longer than the first pauses of the retries.
    QCOMPARE(m_alice->code(QStringLiteral("room_leave"), {QVariantMap()}), 0);
    m_bob->socket.abort();
    const QString lost = QStringLiteral("room %1: member %2 lost").arg(m_meeting).arg(Client::kBob);
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(lost), 10000);
    QTRY_VERIFY(!m_rooms->room(m_meeting));
    QCOMPARE(log.matching(QStringLiteral("writing it to the store again")), QStringList());
    // Told once: no change logs its refusal of its own.
    QCOMPARE(log.matching(QStringLiteral("written again before they are told")), QStringList());
    QCOMPARE(log.matching(QStringLiteral("taken back")), QStringList());
    QCOMPARE(log.matching(QStringLiteral("the store cannot be written")), QStringList());
    QCOMPARE(log.matching(QStringLiteral("must be restarted")).size(), 1);
}

void TestRiloStoreFailure::anIoErrorAtABackendCommitFailsTheStore()
{
    const KivoLogCapture log;
    startServer();
    if (QTest::currentTestFailed())
        return;
    // The log starts afresh: the next commit writes it from its start, and that write fails.
    const QString wal = KivoLocalBackend::databaseFile() + QStringLiteral("-wal");
    QVERIFY(KivoLocalBackend::exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
    QCOMPARE(QFileInfo(wal).size(), 0);
    int made = 0;
    {
        const NoFileGrows failing;
        QVERIFY(failing.set());
        made = m_alice->code(QStringLiteral("kivo_appdc_conference_create"), meetingAnHourAhead(QStringLiteral("Not on the disk")));
    }
    QCOMPARE(made, int(KIVO_APPDC_ERR_STORE));
    const QStringList told = log.matching(QStringLiteral("must be restarted"));
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().contains(QLatin1String("I/O")), qPrintable(told.first()));

    // The disk takes writes again, but what came after the refused one may follow a hole: the
    // store writes nothing more, whoever asks.
    QCOMPARE(m_alice->code(QStringLiteral("kivo_appdc_conference_delete"), {m_meeting, QString(), 0}),
             int(KIVO_APPDC_ERR_STORE));
    QCOMPARE(countInFile(QStringLiteral("SELECT COUNT(*) FROM meetings WHERE id = ?"), {m_meeting}), 1);
    const int bobHeard = m_bob->pushes(QStringLiteral("room")).size();
    QCOMPARE(m_alice->code(QStringLiteral("room_chat"), {QVariantMap{{"text", "after the error"}}}), int(KIVO_APPDC_ERR_STORE));
    QCOMPARE(m_bob->pushes(QStringLiteral("room")).size(), bobHeard);
    QCOMPARE(QFileInfo(wal).size(), 0);
    QCOMPARE(m_bob->code(QStringLiteral("kivo_appdc_user_get_self_info"), {}), 0);
    QCOMPARE(log.matching(QStringLiteral("must be restarted")).size(), 1);
}

QTEST_GUILESS_MAIN(TestRiloStoreFailure)
#include "tst_rilostorefailure.moc"
