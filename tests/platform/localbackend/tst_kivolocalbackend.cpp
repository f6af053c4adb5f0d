// The local store: schema from an empty file, seed data, password hashes, key-value table,
// a store that failed for good (written by no connection, its log left as it is), and the room
// token codec.
#include "platform/localbackend/kivolocalbackend.h"
#include "platform/localbackend/kivolocalroomtoken.h"
#include "platform/localbackend/testing/kivolocalbackendtesting.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <vector>

class TestKivoLocalBackend : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void migratesEmptyFileAndSeeds();
    void reopeningKeepsData();
    void reopeningWritesNothing();
    void openLeftForLaterOpensOnFirstUse();
    void statementsRunAgainReadAfresh();
    void aThreadsStatementsAndConnectionEndWithIt_data();
    void aThreadsStatementsAndConnectionEndWithIt();
    void newerSchemaIsLeftAlone();
    void aFailedStoreIsWrittenNoMore();
    void clearSessionTokenDropped();
    void companyMembersAreBound();
    void documentsKeepTheirUploader();
    void passwordHashes();
    void passwordRoundsOfTheTestFace();
    void roomTokenRoundTrip();
    void roomTokenRejects_data();
    void roomTokenRejects();
};

void TestKivoLocalBackend::cleanup()
{
    KivoLocalBackend::close();
}

void TestKivoLocalBackend::migratesEmptyFileAndSeeds()
{
    QTemporaryDir dir;
    QFile empty(KivoLocalBackend::fileNameIn(dir.path()));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QVERIFY(KivoLocalBackend::open(dir.path()));
    QCOMPARE(KivoLocalBackend::schemaVersionOf(KivoLocalBackend::database()), KivoLocalBackend::kSchemaVersion);
    const QVariantMap company = KivoLocalBackend::row(QStringLiteral("SELECT name FROM companies WHERE id = ?"),
                                                      {KivoLocalBackend::kDemoCompanyId});
    QCOMPARE(company.value("name").toString(), QStringLiteral("Rilo Demo Company"));
    QVERIFY(KivoLocalBackend::rows(QStringLiteral("SELECT id FROM departments")).size() >= 3);
    QVERIFY(KivoLocalBackend::rows(QStringLiteral("SELECT id FROM members")).size() >= 3);
    // The tables of the server's running meetings are the server's own, not a client's.
    QVERIFY(KivoLocalBackend::database().tables().filter(QStringLiteral("running_")).isEmpty());
}

void TestKivoLocalBackend::reopeningKeepsData()
{
    QTemporaryDir dir;
    QVERIFY(KivoLocalBackend::open(dir.path()));
    QVERIFY(KivoLocalBackend::setValue(QStringLiteral("kv"), QStringLiteral("a'b"), QStringLiteral("x\"y")));
    KivoLocalBackend::close();
    QVERIFY(!KivoLocalBackend::isOpen());
    QVERIFY(KivoLocalBackend::open(dir.path()));
    bool found = false;
    QCOMPARE(KivoLocalBackend::value(QStringLiteral("kv"), QStringLiteral("a'b"), &found), QStringLiteral("x\"y"));
    QVERIFY(found);
    QVERIFY(KivoLocalBackend::setValue(QStringLiteral("kv"), QStringLiteral("a'b"), QString()));
    KivoLocalBackend::value(QStringLiteral("kv"), QStringLiteral("a'b"), &found);
    QVERIFY(!found);
    QCOMPARE(KivoLocalBackend::rows(QStringLiteral("SELECT id FROM companies")).size(), 1);
}

void TestKivoLocalBackend::reopeningWritesNothing()
{
    QTemporaryDir dir;
    QVERIFY(KivoLocalBackend::open(dir.path()));
    const QString file = KivoLocalBackend::fileNameIn(dir.path());
    KivoLocalBackend::close();
    {
        // Everything written so far goes into the file; the log is emptied.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("checkpoint"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0); // not blocked
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("checkpoint"));
    QCOMPARE(QFileInfo(file + QStringLiteral("-wal")).size(), 0);

    // A start opens the store again on a new connection: nothing is written (no transaction,
    // no sync of the log), and the file keeps giving back the pages of deleted rows.
    QVERIFY(KivoLocalBackend::open(dir.path()));
    QSqlQuery q(KivoLocalBackend::database());
    QVERIFY(q.exec(QStringLiteral("PRAGMA auto_vacuum")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 2); // INCREMENTAL
    q.finish();
    QCOMPARE(QFileInfo(file + QStringLiteral("-wal")).size(), 0);
}

void TestKivoLocalBackend::openLeftForLaterOpensOnFirstUse()
{
    // Nothing is made before the first use. Threads that use the store at once all find it open:
    // it is opened once, by one of them, and its `done` is told once.
    QTemporaryDir dir;
    const QString file = KivoLocalBackend::fileNameIn(dir.path());
    std::atomic<int> done{0};
    std::atomic<bool> opened{false};
    KivoLocalBackend::openLater(dir.path(), [&](bool ok) {
        ++done;
        opened = ok;
    });
    QVERIFY(KivoLocalBackend::isPending());
    QVERIFY(!QFileInfo::exists(file));
    QSemaphore go;
    std::atomic<int> found{0};
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back(QThread::create([&] {
            go.acquire();
            if (KivoLocalBackend::rows(QStringLiteral("SELECT id FROM companies")).size() == 1)
                ++found;
            KivoLocalBackend::endThread();
        }));
        threads.back()->start();
    }
    go.release(4);
    for (const auto &thread : threads)
        QVERIFY(thread->wait(30000));
    QCOMPARE(found.load(), 4);
    QCOMPARE(done.load(), 1);
    QVERIFY(opened);
    QVERIFY(!KivoLocalBackend::isPending());
    QVERIFY(QFileInfo::exists(file));

    // A store left for later and closed before any use is never opened.
    KivoLocalBackend::close();
    QTemporaryDir other;
    KivoLocalBackend::openLater(other.path(), [&](bool) { ++done; });
    KivoLocalBackend::close();
    QVERIFY(!KivoLocalBackend::isOpen());
    QVERIFY(!QFileInfo::exists(KivoLocalBackend::fileNameIn(other.path())));
    QCOMPARE(done.load(), 1);
}

void TestKivoLocalBackend::statementsRunAgainReadAfresh()
{
    // A statement run again (kept prepared) binds its new values, reads what is there now, and
    // holds no read of the store once it returned: another connection may take the whole
    // write-ahead log into the file meanwhile.
    QTemporaryDir dir;
    QTemporaryDir other;
    QVERIFY(KivoLocalBackend::open(dir.path()));
    const QString read = QStringLiteral("SELECT value FROM kv WHERE key = ?");
    const QString write = QStringLiteral("INSERT INTO kv (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    QVERIFY(KivoLocalBackend::exec(write, {QStringLiteral("a"), QStringLiteral("1")}));
    QVERIFY(KivoLocalBackend::exec(write, {QStringLiteral("b"), QStringLiteral("2")}));
    QCOMPARE(KivoLocalBackend::row(read, {QStringLiteral("a")}).value(QStringLiteral("value")).toString(), QStringLiteral("1"));
    QCOMPARE(KivoLocalBackend::row(read, {QStringLiteral("b")}).value(QStringLiteral("value")).toString(), QStringLiteral("2"));
    QVERIFY(KivoLocalBackend::row(read, {QStringLiteral("c")}).isEmpty());
    QCOMPARE(KivoLocalBackend::rows(QStringLiteral("SELECT key FROM kv WHERE key IN (?, ?) ORDER BY key"),
                                    {QStringLiteral("a"), QStringLiteral("b")})
                 .size(),
             2);
    QCOMPARE(KivoLocalBackend::rows(QStringLiteral("SELECT key FROM kv WHERE key IN (?, ?) ORDER BY key"),
                                    {QStringLiteral("a"), QStringLiteral("b")})
                 .size(),
             2);
    // Its rows not asked for: not read to the end.
    QVERIFY(KivoLocalBackend::exec(read, {QStringLiteral("a")}));
    {
        QSqlDatabase checkpointer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("checkpointer"));
        checkpointer.setDatabaseName(KivoLocalBackend::fileNameIn(dir.path()));
        QVERIFY(checkpointer.open());
        QSqlQuery q(checkpointer);
        QVERIFY(q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) && q.next());
        QCOMPARE(q.value(0).toInt(), 0); // not blocked by a reader
        QVERIFY(q.exec(QStringLiteral("UPDATE kv SET value = '3' WHERE key = 'a'")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("checkpointer"));
    QCOMPARE(KivoLocalBackend::row(read, {QStringLiteral("a")}).value(QStringLiteral("value")).toString(), QStringLiteral("3"));
    // A statement that cannot be prepared says why, and one that fails runs again afterwards.
    QVERIFY(!KivoLocalBackend::exec(QStringLiteral("SELECT nothing FROM nowhere")));
    QVERIFY(!KivoLocalBackend::lastExecError().isEmpty());
    QVERIFY(!KivoLocalBackend::exec(QStringLiteral("INSERT INTO kv (key, value) VALUES (?, ?)"), {QStringLiteral("a"), QStringLiteral("4")}));
    QVERIFY(KivoLocalBackend::exec(QStringLiteral("INSERT INTO kv (key, value) VALUES (?, ?)"), {QStringLiteral("d"), QStringLiteral("4")}));
    // The same text on the store opened elsewhere reads that store.
    QVERIFY(KivoLocalBackend::open(other.path()));
    QVERIFY(KivoLocalBackend::row(read, {QStringLiteral("a")}).isEmpty());
    QVERIFY(KivoLocalBackend::exec(write, {QStringLiteral("a"), QStringLiteral("5")}));
    QCOMPARE(KivoLocalBackend::row(read, {QStringLiteral("a")}).value(QStringLiteral("value")).toString(), QStringLiteral("5"));
}

void TestKivoLocalBackend::aThreadsStatementsAndConnectionEndWithIt_data()
{
    QTest::addColumn<bool>("endedByTheThread"); // it calls endThread() last
    QTest::addColumn<bool>("closedFirst"); // the store is closed while the thread still runs
    QTest::newRow("ended by the thread") << true << false;
    QTest::newRow("ended by the thread, the store closed first") << true << true;
    QTest::newRow("the thread just ends") << false << false;
    QTest::newRow("the thread just ends, the store closed first") << false << true;
}

void TestKivoLocalBackend::aThreadsStatementsAndConnectionEndWithIt()
{
    // A thread's connection (and the statements kept on it) is ended by that thread, never left
    // for the end of the program to close from another thread; one that ends it itself has it
    // gone before those waiting for the thread go on.
    QFETCH(bool, endedByTheThread);
    QFETCH(bool, closedFirst);
    QTemporaryDir dir;
    QVERIFY(KivoLocalBackend::open(dir.path()));
    QSemaphore used;
    QSemaphore mayEnd;
    bool ran = false;
    QString connection;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        ran = KivoLocalBackend::exec(QStringLiteral("INSERT INTO kv (key, value) VALUES (?, ?)"), {QStringLiteral("t"), QStringLiteral("1")})
            && KivoLocalBackend::rows(QStringLiteral("SELECT value FROM kv WHERE key = ?"), {QStringLiteral("t")}).size() == 1;
        connection = KivoLocalBackend::database().connectionName();
        used.release();
        mayEnd.acquire();
        if (endedByTheThread)
            KivoLocalBackend::endThread();
    }));
    thread->start();
    auto letItEnd = qScopeGuard([&] {
        mayEnd.release();
        thread->wait();
    });
    used.acquire();
    QVERIFY(ran);
    QVERIFY(QSqlDatabase::connectionNames().contains(connection));
    if (closedFirst)
        KivoLocalBackend::close();
    letItEnd.dismiss();
    mayEnd.release();
    QVERIFY(thread->wait(30000));
    if (endedByTheThread)
        QVERIFY(!QSqlDatabase::connectionNames().contains(connection));
    else
        QTRY_VERIFY(!QSqlDatabase::connectionNames().contains(connection));
}

void TestKivoLocalBackend::aFailedStoreIsWrittenNoMore()
{
    // Once the disk refused a write, no connection of the process writes the file, another
    // thread's neither; reads go on; the failure is told once; the file's log is left as it is
    // when the connections close (the next opening reads it as far as its checks allow); and the
    // store opened again (a restart) is written again.
    QTemporaryDir dir;
    QVERIFY(KivoLocalBackend::open(dir.path()));
    const QString file = KivoLocalBackend::fileNameIn(dir.path());
    QStringList told;
    KivoLocalBackend::setFailureNotice([&told](const QString &store, const QString &why) { told << store + QLatin1Char(' ') + why; });
    const auto noNotice = qScopeGuard([] { KivoLocalBackend::setFailureNotice({}); });
    QVERIFY(KivoLocalBackend::setValue(QStringLiteral("kv"), QStringLiteral("before"), QStringLiteral("1")));
    // Another thread's connection, made before the failure, writes after it.
    QSemaphore failed;
    QSemaphore done;
    bool otherWrote = true;
    quint64 otherRefused = 0;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        KivoLocalBackend::value(QStringLiteral("kv"), QStringLiteral("before"));
        failed.acquire();
        const quint64 before = KivoLocalBackend::writesRefused();
        otherWrote = KivoLocalBackend::setValue(QStringLiteral("kv"), QStringLiteral("other"), QStringLiteral("1"));
        otherRefused = KivoLocalBackend::writesRefused() - before;
        KivoLocalBackend::endThread();
        done.release();
    }));
    thread->start();
    const auto ended = qScopeGuard([&] {
        failed.release();
        thread->wait();
    });

    QVERIFY(KivoLocalBackend::failStore(QStringLiteral("the disk refused a page")));
    QVERIFY(!KivoLocalBackend::failStore(QStringLiteral("and another")));
    QCOMPARE(told, QStringList{file + QStringLiteral(" the disk refused a page")});
    QVERIFY(KivoLocalBackend::storeFailed());
    const quint64 refused = KivoLocalBackend::writesRefused();
    QVERIFY(!KivoLocalBackend::setValue(QStringLiteral("kv"), QStringLiteral("after"), QStringLiteral("1")));
    QCOMPARE(KivoLocalBackend::writesRefused(), refused + 1);
    QCOMPARE(KivoLocalBackend::value(QStringLiteral("kv"), QStringLiteral("before")), QStringLiteral("1"));
    failed.release();
    QVERIFY(done.tryAcquire(1, 30000));
    QVERIFY(!otherWrote);
    QCOMPARE(otherRefused, quint64(1));

    // Every connection closes: the log is not copied into the file.
    const QString log = file + QStringLiteral("-wal");
    const qint64 logBytes = QFileInfo(log).size();
    QVERIFY(logBytes > 0);
    QFile main(file);
    QVERIFY(main.open(QIODevice::ReadOnly));
    const QByteArray pages = main.readAll();
    main.close();
    KivoLocalBackend::close();
    KivoLocalBackend::endThread();
    QCOMPARE(QFileInfo(log).size(), logBytes);
    QVERIFY(main.open(QIODevice::ReadOnly));
    QVERIFY(main.readAll() == pages);
    main.close();

    QVERIFY(KivoLocalBackend::open(dir.path()));
    QVERIFY(!KivoLocalBackend::storeFailed());
    QVERIFY(KivoLocalBackend::setValue(QStringLiteral("kv"), QStringLiteral("again"), QStringLiteral("1")));
    QCOMPARE(KivoLocalBackend::value(QStringLiteral("kv"), QStringLiteral("before")), QStringLiteral("1"));
    bool found = true;
    KivoLocalBackend::value(QStringLiteral("kv"), QStringLiteral("after"), &found);
    QVERIFY(!found);
}

void TestKivoLocalBackend::newerSchemaIsLeftAlone()
{
    QTemporaryDir dir;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer"));
        db.setDatabaseName(KivoLocalBackend::fileNameIn(dir.path()));
        QVERIFY(db.open());
        QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = 99"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("newer"));
    QVERIFY(!KivoLocalBackend::open(dir.path()));
    QVERIFY(!KivoLocalBackend::isOpen());
}

void TestKivoLocalBackend::clearSessionTokenDropped()
{
    // A store of the version that kept the automatic sign-in token in clear beside its hash.
    QTemporaryDir dir;
    QVERIFY(KivoLocalBackend::open(dir.path()));
    QVERIFY(KivoLocalBackend::setValue(QStringLiteral("settings"), QStringLiteral("session_token"), QStringLiteral("clear")));
    QVERIFY(KivoLocalBackend::exec(QStringLiteral("INSERT INTO sessions (token_hash, member_id, created_ms) VALUES ('h', 10001, 1)")));
    QVERIFY(KivoLocalBackend::exec(QStringLiteral("PRAGMA user_version = 4")));
    KivoLocalBackend::close();

    QVERIFY(KivoLocalBackend::open(dir.path()));
    QCOMPARE(KivoLocalBackend::schemaVersionOf(KivoLocalBackend::database()), KivoLocalBackend::kSchemaVersion);
    bool found = true;
    KivoLocalBackend::value(QStringLiteral("settings"), QStringLiteral("session_token"), &found);
    QVERIFY(!found);
    QVERIFY(KivoLocalBackend::rows(QStringLiteral("SELECT * FROM sessions")).isEmpty());
    QVERIFY(KivoLocalBackend::exec(QStringLiteral("INSERT INTO sessions (token_hash, member_id, created_ms, used_ms) VALUES ('h', 1, 1, 2)")));
}

// Members of a company are bound to it, in a new store and in one of an earlier version; a member
// without a company or with a pending application keeps its state.
void TestKivoLocalBackend::companyMembersAreBound()
{
    QTemporaryDir dir;
    QVERIFY(KivoLocalBackend::open(dir.path()));
    const auto statusOf = [](int id) {
        return KivoLocalBackend::row(QStringLiteral("SELECT bind_status FROM members WHERE id = ?"), {id})
            .value(QStringLiteral("bind_status"))
            .toInt();
    };
    QCOMPARE(statusOf(KivoLocalBackend::kDemoUserId), 4);
    QCOMPARE(KivoLocalBackend::rows(QStringLiteral("SELECT id FROM members WHERE company_id <> 0 AND bind_status <> 4")).size(), 0);

    QVERIFY(KivoLocalBackend::exec(QStringLiteral("UPDATE members SET bind_status = 1")));
    QVERIFY(KivoLocalBackend::exec(QStringLiteral("INSERT INTO members (id, company_id, name, bind_status) VALUES (20001, 0, 'Free', 1)")));
    QVERIFY(KivoLocalBackend::exec(QStringLiteral("INSERT INTO members (id, company_id, name, bind_status) VALUES (20002, 0, 'Asking', 2)")));
    QVERIFY(KivoLocalBackend::exec(QStringLiteral("PRAGMA user_version = 8")));
    KivoLocalBackend::close();
    QVERIFY(KivoLocalBackend::open(dir.path()));
    QCOMPARE(statusOf(KivoLocalBackend::kDemoUserId), 4);
    QCOMPARE(statusOf(10002), 4);
    QCOMPARE(statusOf(20001), 1);
    QCOMPARE(statusOf(20002), 2);
}

// Converted documents keep who uploaded them; a store of an earlier version keeps its documents,
// without an uploader.
void TestKivoLocalBackend::documentsKeepTheirUploader()
{
    QTemporaryDir dir;
    QVERIFY(KivoLocalBackend::open(dir.path()));
    QVERIFY(KivoLocalBackend::recordDocument(QStringLiteral("d1"), 2, QSize(10, 20), QStringLiteral("u1"), QStringLiteral("10002")));
    QCOMPARE(KivoLocalBackend::uploaderOf(QStringLiteral("d1")), QStringLiteral("10002"));
    QCOMPARE(KivoLocalBackend::uploaderOf(QStringLiteral("unknown")), QString());

    QVERIFY(KivoLocalBackend::exec(QStringLiteral("DROP TABLE documents")));
    QVERIFY(KivoLocalBackend::exec(QStringLiteral("CREATE TABLE documents (docs_id TEXT PRIMARY KEY,"
                                                  " page_count INTEGER NOT NULL DEFAULT 0, page_width INTEGER NOT NULL DEFAULT 0,"
                                                  " page_height INTEGER NOT NULL DEFAULT 0, url TEXT NOT NULL DEFAULT '')")));
    QVERIFY(KivoLocalBackend::exec(QStringLiteral("INSERT INTO documents VALUES ('d2', 3, 30, 40, 'u2')")));
    QVERIFY(KivoLocalBackend::exec(QStringLiteral("PRAGMA user_version = 9")));
    KivoLocalBackend::close();
    QVERIFY(KivoLocalBackend::open(dir.path()));
    QCOMPARE(KivoLocalBackend::schemaVersionOf(KivoLocalBackend::database()), KivoLocalBackend::kSchemaVersion);
    int pages = 0;
    QSize size;
    QString url;
    QVERIFY(KivoLocalBackend::documentOf(QStringLiteral("d2"), &pages, &size, &url));
    QCOMPARE(pages, 3);
    QCOMPARE(KivoLocalBackend::uploaderOf(QStringLiteral("d2")), QString());
    QVERIFY(KivoLocalBackend::recordDocument(QStringLiteral("d2"), 3, QSize(30, 40), QStringLiteral("u2"), QStringLiteral("10003")));
    QCOMPARE(KivoLocalBackend::uploaderOf(QStringLiteral("d2")), QStringLiteral("10003"));
}

void TestKivoLocalBackend::passwordHashes()
{
    const QByteArray salt = KivoLocalBackend::newSalt();
    QCOMPARE(salt.size(), 32);
    QVERIFY(salt != KivoLocalBackend::newSalt());
    const QByteArray hash = KivoLocalBackend::passwordHash(QStringLiteral("secret"), salt);
    QVERIFY(KivoLocalBackend::checkPassword(QStringLiteral("secret"), salt, hash));
    QVERIFY(!KivoLocalBackend::checkPassword(QStringLiteral("Secret"), salt, hash));
    QVERIFY(!KivoLocalBackend::checkPassword(QStringLiteral("secret"), QByteArray(), QByteArray()));
}

// The program's hash is PBKDF2-HMAC-SHA256 with its own rounds, whatever a test picked before:
// the hashes stores keep go on matching. A test's fewer rounds make a hash of the same form that
// matches nothing the program made.
void TestKivoLocalBackend::passwordRoundsOfTheTestFace()
{
    const QByteArray salt("00112233445566778899aabbccddeeff");
    const QByteArray program("ce18ce950732e5b60c9b0bdc9a7cb74a9d3d3e0ebd57a10977bac315f77c28a4");
    const QByteArray twoRounds("7b6635868fa2793ec70db71d16cb23ebffb776126959b4379e1970f207537c70");
    QCOMPARE(KivoLocalBackend::passwordHash(QStringLiteral("secret"), salt), program);

    KivoLocalBackendTesting::setPasswordRounds(2);
    QCOMPARE(KivoLocalBackend::passwordHash(QStringLiteral("secret"), salt), twoRounds);
    QVERIFY(KivoLocalBackend::checkPassword(QStringLiteral("secret"), salt, twoRounds));
    QVERIFY(!KivoLocalBackend::checkPassword(QStringLiteral("secret"), salt, program));

    KivoLocalBackendTesting::setPasswordRounds(0);
    QCOMPARE(KivoLocalBackend::passwordHash(QStringLiteral("secret"), salt), program);
    QVERIFY(!KivoLocalBackend::checkPassword(QStringLiteral("secret"), salt, twoRounds));
}

void TestKivoLocalBackend::roomTokenRoundTrip()
{
    KivoLocalRoomToken t;
    t.meetingId = QStringLiteral("m-1");
    t.number = QStringLiteral("123456789");
    t.title = QStringLiteral("Weekly \"sync\" – 周会");
    t.hostId = 4000000000u;
    t.hostName = QStringLiteral("Demo User");
    t.hasPassword = true;
    t.beginMs = 1765700000123;
    const QByteArray token = t.encode();
    QVERIFY(!token.contains('='));
    QVERIFY(!token.contains('+'));
    QVERIFY(!token.contains('/'));
    const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromBase64(token, QByteArray::Base64UrlEncoding)).object();
    QCOMPARE(json.value("number").toString(), t.number);
    QCOMPARE(json.value("has_password").toBool(), true);
    QVERIFY(!json.contains("user_id"));
    KivoLocalRoomToken back;
    QVERIFY(back.decode(token));
    QVERIFY(back == t);

    t.userId = QStringLiteral("10002");
    t.userName = QStringLiteral("Bob");
    KivoLocalRoomToken withUser;
    QVERIFY(withUser.decode(t.encode()));
    QCOMPARE(withUser.userId, QStringLiteral("10002"));
    QCOMPARE(withUser.userName, QStringLiteral("Bob"));
    QVERIFY(!QJsonDocument::fromJson(QByteArray::fromBase64(t.encode(), QByteArray::Base64UrlEncoding))
                 .object().contains("company_id"));

    t.companyId = 4000000001u;
    t.companyName = QStringLiteral("Rilo Demo Company");
    KivoLocalRoomToken withCompany;
    QVERIFY(withCompany.decode(t.encode()));
    QVERIFY(withCompany == t);
}

void TestKivoLocalBackend::roomTokenRejects_data()
{
    QTest::addColumn<QByteArray>("token");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not base64url") << QByteArray("abc+/=");
    QTest::newRow("not json") << QByteArray("bm90IGpzb24");
    QTest::newRow("array") << QByteArray("WzEsMl0");
    QTest::newRow("negative company") << QJsonDocument(QJsonObject{{"meeting_id", "m"}, {"number", "1"}, {"company_id", -3}})
                                             .toJson(QJsonDocument::Compact)
                                             .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    QTest::newRow("no number") << QJsonDocument(QJsonObject{{"meeting_id", "m"}}).toJson(QJsonDocument::Compact)
                                      .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    // A begin time no 64-bit millisecond count can hold.
    QTest::newRow("begin beyond range") << QByteArray(R"({"meeting_id":"m","number":"1","begin_ms":1e300})")
                                                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    QTest::newRow("begin below range") << QByteArray(R"({"meeting_id":"m","number":"1","begin_ms":-1e19})")
                                               .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

void TestKivoLocalBackend::roomTokenRejects()
{
    QFETCH(QByteArray, token);
    KivoLocalRoomToken t;
    t.number = QStringLiteral("keep");
    QVERIFY(!t.decode(token));
    QCOMPARE(t.number, QStringLiteral("keep"));
}

QTEST_GUILESS_MAIN(TestKivoLocalBackend)
#include "tst_kivolocalbackend.moc"
