#include "platform/localbackend/kivolocalbackend.h"

#include "platform/localbackend/kivostoredialect.h"

#include "platform/oscompat/kivodeployment.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivopaths.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <utility>

#include <sqlite3.h>

#include <dlfcn.h>

namespace {

struct BackendState
{
    QMutex mutex;
    KivoLocalBackend::DemoData demo = KivoLocalBackend::DemoData::Embedded;
    QString folder; // the folder of the open store
    QString file;
    KivoStoreServer server; // set: the store is this PostgreSQL database, not the file
    bool serverOpen = false;
    QString openError;
    int generation = 0;
    // The generation whose store failed for good (-1: none; a later generation is another
    // opening).
    int failedGeneration = -1;
    KivoLocalBackend::FailureNotice notice;
    // An open left for later (openLater), until a thread takes it over.
    bool pending = false;
    QString pendingFolder;
    std::function<void(bool)> pendingDone;
};

BackendState &state()
{
    static BackendState *s = new BackendState;
    return *s;
}

// True from openLater() until the open it left has ended: a thread that sees it waits for the
// thread opening (openingMutex) before it looks at the store.
std::atomic<bool> g_openPending{false};

QRecursiveMutex &openingMutex()
{
    static QRecursiveMutex *m = new QRecursiveMutex;
    return *m;
}

// Opens a store left for later, once: the first thread to come opens it, others wait for it.
// The opening thread itself comes back here (open() uses the store) and finds nothing to do.
void openLeftForLater()
{
    if (!g_openPending.load(std::memory_order_acquire))
        return;
    QMutexLocker opening(&openingMutex());
    QString folder;
    std::function<void(bool)> done;
    {
        QMutexLocker lock(&state().mutex);
        if (!state().pending)
            return;
        state().pending = false;
        folder = std::exchange(state().pendingFolder, QString());
        done = std::exchange(state().pendingDone, {});
    }
    const bool opened = KivoLocalBackend::open(folder);
    if (done)
        done(opened);
    g_openPending.store(false, std::memory_order_release);
}

bool withDemoData()
{
    QMutexLocker lock(&state().mutex);
    return state().demo != KivoLocalBackend::DemoData::None;
}

// The members of the demo company.
struct DemoMember
{
    int id;
    int dept;
    const char *name;
    const char *mail;
    const char *phone;
    int admin;
};
const DemoMember kDemoMembers[] = {
    {10001, 1, "Demo User", "demo@rilo.invalid", "13800000000", 1},
    {10002, 2, "Alice Chen", "alice@rilo.invalid", "13800000002", 0},
    {10003, 3, "Bob Li", "bob@rilo.invalid", "13800000003", 0},
    {10004, 4, "Carol Wang", "carol@rilo.invalid", "13800000004", 0},
    {10005, 5, "Dan Zhou", "dan@rilo.invalid", "13800000005", 0},
    {10006, 2, "Eve Sun", "eve@rilo.invalid", "13800000006", 0},
};

constexpr int kPbkdf2Rounds = 20000;
// PRAGMA auto_vacuum's answer for INCREMENTAL.
constexpr int kIncrementalVacuum = 2;
// What the test face changed (KivoLocalBackendTesting); the program never does.
std::atomic<int> g_passwordRounds{kPbkdf2Rounds};
std::atomic<bool> g_commitsWithoutSync{false};

// Schema statements (CREATE, ALTER) are written for SQLite and run in the database's own
// dialect; statements without values run as they are, the others with bound values.
bool run(QSqlDatabase &db, const QString &sql, const QVariantList &values = QVariantList())
{
    QSqlQuery q(db);
    if (values.isEmpty()) {
        const bool schema = sql.startsWith(QLatin1String("CREATE ")) || sql.startsWith(QLatin1String("ALTER "));
        return q.exec(schema ? KivoStoreDialect::schemaStatement(KivoStoreDialect::kindOf(db), sql) : sql);
    }
    if (!q.prepare(sql))
        return false;
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q.exec();
}

// Version 1: the tables.
bool migration1(QSqlDatabase &db)
{
    const char *statements[] = {
        "CREATE TABLE kv (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
        "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
        "CREATE TABLE companies (id INTEGER PRIMARY KEY, name TEXT NOT NULL, app_id INTEGER NOT NULL DEFAULT 0,"
        " edition INTEGER NOT NULL DEFAULT 2, mode INTEGER NOT NULL DEFAULT 1)",
        "CREATE TABLE departments (id INTEGER PRIMARY KEY, company_id INTEGER NOT NULL, parent_id INTEGER,"
        " name TEXT NOT NULL, sort INTEGER NOT NULL DEFAULT 0)",
        "CREATE TABLE members (id INTEGER PRIMARY KEY, company_id INTEGER NOT NULL DEFAULT 0,"
        " department_id INTEGER NOT NULL DEFAULT 0, name TEXT NOT NULL, short_name TEXT NOT NULL DEFAULT '',"
        " wechat_name TEXT NOT NULL DEFAULT '', email TEXT NOT NULL DEFAULT '', cellphone TEXT NOT NULL DEFAULT '',"
        " country_code TEXT NOT NULL DEFAULT '', is_admin INTEGER NOT NULL DEFAULT 0,"
        " pwd_salt TEXT, pwd_hash TEXT, conference_time INTEGER NOT NULL DEFAULT 0,"
        " version INTEGER NOT NULL DEFAULT 1, bind_status INTEGER NOT NULL DEFAULT 1)",
        "CREATE TABLE sessions (token_hash TEXT PRIMARY KEY, member_id INTEGER NOT NULL, created_ms INTEGER NOT NULL)",
        "CREATE TABLE meetings (id TEXT PRIMARY KEY, instance_id TEXT NOT NULL DEFAULT '', number TEXT NOT NULL UNIQUE,"
        " token_id TEXT NOT NULL UNIQUE, title TEXT NOT NULL DEFAULT '', host_id INTEGER NOT NULL,"
        " begin_ms INTEGER NOT NULL, duration_min INTEGER NOT NULL DEFAULT 60, status INTEGER NOT NULL DEFAULT 1,"
        " lock_status INTEGER NOT NULL DEFAULT 0, password TEXT NOT NULL DEFAULT '',"
        " repeat_type INTEGER NOT NULL DEFAULT 0, repeat_end_ms INTEGER NOT NULL DEFAULT 0,"
        " room_id INTEGER NOT NULL DEFAULT 0, body TEXT NOT NULL DEFAULT '{}', created_ms INTEGER NOT NULL,"
        " updated_ms INTEGER NOT NULL)",
        "CREATE TABLE meeting_attendees (meeting_id TEXT NOT NULL, member_id INTEGER NOT NULL DEFAULT 0,"
        " email TEXT NOT NULL DEFAULT '', name TEXT NOT NULL DEFAULT '')",
        "CREATE TABLE attend_history (member_id INTEGER NOT NULL, room_number TEXT NOT NULL,"
        " timestamp_ms INTEGER NOT NULL, PRIMARY KEY (member_id, room_number))",
        "CREATE TABLE rooms (id INTEGER PRIMARY KEY, company_id INTEGER NOT NULL, name TEXT NOT NULL,"
        " capacity INTEGER NOT NULL DEFAULT 0, location TEXT NOT NULL DEFAULT '')",
        "CREATE TABLE files (id TEXT PRIMARY KEY, space INTEGER NOT NULL, owner_id INTEGER NOT NULL DEFAULT 0,"
        " parent_id TEXT NOT NULL DEFAULT '', name TEXT NOT NULL, size INTEGER NOT NULL DEFAULT 0,"
        " type INTEGER NOT NULL, docs_id TEXT NOT NULL DEFAULT '', timestamp_ms INTEGER NOT NULL,"
        " creator_id INTEGER NOT NULL DEFAULT 0)",
        "CREATE TABLE file_shares (token TEXT PRIMARY KEY, file_id TEXT NOT NULL, docs_id TEXT NOT NULL DEFAULT '',"
        " expires_ms INTEGER NOT NULL)",
        "CREATE TABLE products (id INTEGER PRIMARY KEY, name TEXT NOT NULL, price_fen INTEGER NOT NULL,"
        " purchase_duration INTEGER NOT NULL, gift_duration INTEGER NOT NULL DEFAULT 0)",
        "CREATE TABLE orders (id TEXT PRIMARY KEY, member_id INTEGER NOT NULL, product_id INTEGER NOT NULL,"
        " status INTEGER NOT NULL DEFAULT 1, created_ms INTEGER NOT NULL)",
        "CREATE TABLE trade_flow (id INTEGER PRIMARY KEY AUTOINCREMENT, member_id INTEGER NOT NULL,"
        " sub_id TEXT NOT NULL DEFAULT '', type INTEGER NOT NULL, delta_time INTEGER NOT NULL,"
        " description TEXT NOT NULL DEFAULT '', create_time INTEGER NOT NULL)",
        "CREATE TABLE reports (id INTEGER PRIMARY KEY AUTOINCREMENT, body TEXT NOT NULL, created_ms INTEGER NOT NULL)",
        "CREATE TABLE feedback (id INTEGER PRIMARY KEY AUTOINCREMENT, category INTEGER NOT NULL,"
        " contact TEXT NOT NULL, host_name TEXT NOT NULL, content TEXT NOT NULL, created_ms INTEGER NOT NULL)",
    };
    for (const char *sql : statements) {
        if (!run(db, QString::fromLatin1(sql)))
            return false;
    }
    return true;
}

// Version 2: the service plans, and the demo company (unless the store is made without it).
bool migration2(QSqlDatabase &db)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    bool ok = run(db, QStringLiteral("INSERT INTO products (id, name, price_fen, purchase_duration, gift_duration) VALUES (?, ?, ?, ?, ?)"),
                  {1, QStringLiteral("Monthly plan"), 9900, 30, 0});
    ok = ok && run(db, QStringLiteral("INSERT INTO products (id, name, price_fen, purchase_duration, gift_duration) VALUES (?, ?, ?, ?, ?)"),
                   {2, QStringLiteral("Yearly plan"), 99900, 365, 30});
    if (!ok || !withDemoData())
        return ok;
    ok = run(db, QStringLiteral("INSERT INTO companies (id, name, app_id, edition, mode) VALUES (?, ?, ?, ?, ?)"),
             {KivoLocalBackend::kDemoCompanyId, QStringLiteral("Rilo Demo Company"), 1, 2, 1});
    struct Dept { int id; int parent; const char *name; };
    const Dept depts[] = {{1, 0, "Rilo Demo Company"}, {2, 1, "Engineering"}, {3, 1, "Sales"},
                          {4, 1, "Support"}, {5, 2, "Video Team"}};
    int sort = 0;
    for (const Dept &d : depts) {
        ok = ok && run(db, QStringLiteral("INSERT INTO departments (id, company_id, parent_id, name, sort) VALUES (?, ?, ?, ?, ?)"),
                       {d.id, KivoLocalBackend::kDemoCompanyId, d.parent == 0 ? QVariant() : QVariant(d.parent),
                        QString::fromUtf8(d.name), sort++});
    }
    for (const DemoMember &m : kDemoMembers) {
        const QString name = QString::fromUtf8(m.name);
        ok = ok && run(db, QStringLiteral("INSERT INTO members (id, company_id, department_id, name, short_name, email,"
                                          " cellphone, country_code, is_admin, conference_time) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {m.id, KivoLocalBackend::kDemoCompanyId, m.dept, name, name.left(1),
                        QString::fromUtf8(m.mail), QString::fromUtf8(m.phone), QStringLiteral("86"), m.admin, 600});
    }
    struct Room { int id; const char *name; int capacity; };
    const Room rooms[] = {{1, "Room Aurora", 8}, {2, "Room Borealis", 12}, {3, "Room Cirrus", 20}};
    for (const Room &r : rooms) {
        ok = ok && run(db, QStringLiteral("INSERT INTO rooms (id, company_id, name, capacity, location) VALUES (?, ?, ?, ?, ?)"),
                       {r.id, KivoLocalBackend::kDemoCompanyId, QString::fromUtf8(r.name), r.capacity, QStringLiteral("HQ")});
    }
    ok = ok && run(db, QStringLiteral("INSERT INTO trade_flow (member_id, sub_id, type, delta_time, description, create_time)"
                                      " VALUES (?, ?, ?, ?, ?, ?)"),
                   {KivoLocalBackend::kDemoUserId, QStringLiteral(""), 1, 600, QStringLiteral("New user gift"), now});
    return ok;
}

// Version 3: occurrences of repeating meetings that were removed or detached.
bool migration3(QSqlDatabase &db)
{
    return run(db, QStringLiteral("CREATE TABLE meeting_exceptions (meeting_id TEXT NOT NULL, instance_id TEXT NOT NULL,"
                                  " PRIMARY KEY (meeting_id, instance_id))"));
}

// Version 4: bookings of the demo company's meeting rooms, so that the room pickers show busy
// and free rooms: a weekly review in "Room Borealis" from the next day at 09:00 and a one-off
// training in "Room Cirrus" two days later at 15:00 (local times of the first start).
// Existing meetings stay as they are; a seeded meeting whose number is taken is left out. A
// store without the demo company gets none.
bool migration4(QSqlDatabase &db)
{
    if (!withDemoData())
        return true;
    struct Booking
    {
        const char *number;
        const char *title;
        int host;
        int attendee;
        int room;
        int daysAhead;
        int hour;
        int duration;
        bool weekly;
    };
    const Booking bookings[] = {
        {"900000001", "Sales weekly review", 10003, 10002, 2, 1, 9, 60, true},
        {"900000002", "Support training", 10004, 10005, 3, 2, 15, 90, false},
    };
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (const Booking &b : bookings) {
        const QString number = QString::fromLatin1(b.number);
        const QString id = QStringLiteral("c") + number;
        const qint64 begin =
            QDateTime(QDate::currentDate().addDays(b.daysAhead), QTime(b.hour, 0)).toMSecsSinceEpoch();
        QJsonObject settings;
        settings.insert(QStringLiteral("enable_host_cam"), true);
        settings.insert(QStringLiteral("enable_host_mic"), true);
        settings.insert(QStringLiteral("enable_attendee_cam"), true);
        settings.insert(QStringLiteral("enable_attendee_mic"), true);
        settings.insert(QStringLiteral("enable_wait"), false);
        QJsonObject body;
        body.insert(QStringLiteral("subject"), QString::fromLatin1(b.title));
        body.insert(QStringLiteral("begin_timestamp"), begin);
        body.insert(QStringLiteral("duration"), b.duration);
        body.insert(QStringLiteral("password"), QString());
        body.insert(QStringLiteral("host"), QJsonObject{{QStringLiteral("id"), b.host}, {QStringLiteral("email"), QString()}});
        body.insert(QStringLiteral("attendees"),
                    QJsonArray{QJsonObject{{QStringLiteral("id"), b.attendee}, {QStringLiteral("email"), QString()}}});
        body.insert(QStringLiteral("settings"), settings);
        if (b.weekly)
            body.insert(QStringLiteral("recurrence"), QJsonObject{{QStringLiteral("freq"), QStringLiteral("weekly")}});
        body.insert(QStringLiteral("room"), QJsonObject{{QStringLiteral("real_id"), b.room}, {QStringLiteral("id"), b.room}});
        const QString text = QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO meetings (id, instance_id, number, token_id, title, host_id,"
                                 " begin_ms, duration_min, status, password, repeat_type, room_id, body, created_ms,"
                                 " updated_ms) VALUES (?, '', ?, ?, ?, ?, ?, ?, 1, '', ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING"));
        for (const QVariant &v : QVariantList{id, number, number, QString::fromLatin1(b.title), b.host, begin,
                                              b.duration, b.weekly ? 1 : 0, b.room, text, now, now})
            q.addBindValue(v);
        if (!q.exec())
            return false;
        if (q.numRowsAffected() > 0
            && !run(db, QStringLiteral("INSERT INTO meeting_attendees (meeting_id, member_id, email, name) VALUES (?, ?, '', '')"),
                    {id, b.attendee}))
            return false;
    }
    return true;
}

// Adds a column unless the table has it already (a store set back to an older version is
// migrated again).
bool addColumn(QSqlDatabase &db, const QString &table, const QString &column, const QString &type)
{
    if (KivoStoreDialect::hasColumn(db, table, column))
        return true;
    return run(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, column, type));
}

// Version 5: sessions expire a while after their last use, and the store keeps only the hash of
// a session token (the token itself lives in the library's own owner-only file). Sessions of
// earlier versions, whose token was kept here in clear, end: their owners sign in once more.
bool migration5(QSqlDatabase &db)
{
    return addColumn(db, QStringLiteral("sessions"), QStringLiteral("used_ms"), QStringLiteral("INTEGER NOT NULL DEFAULT 0"))
           && run(db, QStringLiteral("DELETE FROM sessions"))
           && run(db, QStringLiteral("DELETE FROM settings WHERE key = 'session_token'"));
}

// Version 6: orders keep the amount charged and the time they were paid; the plans count their
// duration in minutes, as the plan tiles show it (the first seed counted days).
bool migration6(QSqlDatabase &db)
{
    return addColumn(db, QStringLiteral("orders"), QStringLiteral("amount_fen"), QStringLiteral("INTEGER NOT NULL DEFAULT 0"))
           && addColumn(db, QStringLiteral("orders"), QStringLiteral("paid_ms"), QStringLiteral("INTEGER NOT NULL DEFAULT 0"))
           && run(db, QStringLiteral("UPDATE products SET name = ?, purchase_duration = ?, gift_duration = ?"
                                     " WHERE id = 1 AND name = 'Monthly plan' AND purchase_duration = 30"),
                  {QStringLiteral("Starter plan"), 1000, 0})
           && run(db, QStringLiteral("UPDATE products SET name = ?, purchase_duration = ?, gift_duration = ?"
                                     " WHERE id = 2 AND name = 'Yearly plan' AND purchase_duration = 365"),
                  {QStringLiteral("Professional plan"), 12000, 1200});
}

// Version 7: the demo account is invited to the two seeded meetings, so that its home screen
// lists them by day and week.
bool migration7(QSqlDatabase &db)
{
    return run(db, QStringLiteral("INSERT INTO meeting_attendees (meeting_id, member_id, email, name)"
                                  " SELECT m.id, 10001, '', '' FROM meetings m WHERE m.id IN ('c900000001', 'c900000002')"
                                  " AND NOT EXISTS (SELECT 1 FROM meeting_attendees a"
                                  " WHERE a.meeting_id = m.id AND a.member_id = 10001)"));
}

// Version 8: what the document library made of each converted document (its page count, the
// size of its first page in pixels and the address it is served from), read into the cloud
// disk's file records.
bool migration8(QSqlDatabase &db)
{
    return run(db, QStringLiteral("CREATE TABLE IF NOT EXISTS documents (docs_id TEXT PRIMARY KEY,"
                                  " page_count INTEGER NOT NULL DEFAULT 0, page_width INTEGER NOT NULL DEFAULT 0,"
                                  " page_height INTEGER NOT NULL DEFAULT 0, url TEXT NOT NULL DEFAULT '')"));
}

// Version 9: the seeded members belong to the demo company, so they are bound to it (4), not
// "without organisation" (1), which made the personal centre offer to join the company the
// member is already in. Members that left or applied keep their state.
bool migration9(QSqlDatabase &db)
{
    return run(db, QStringLiteral("UPDATE members SET bind_status = 4 WHERE company_id <> 0 AND bind_status = 1"));
}

// Version 10: who uploaded each converted document (the document library's user id: a member id
// as text, or the device's guest id), so that a cloud-disk record names a document only for its
// uploader or for a member who already reaches it. Documents recorded before stay without one.
bool migration10(QSqlDatabase &db)
{
    return addColumn(db, QStringLiteral("documents"), QStringLiteral("uploader"), QStringLiteral("TEXT NOT NULL DEFAULT ''"));
}

// Version 11 made the tables of rilo-server's running meetings; the server's own room store
// makes them now (RiloRoomStore::createTables), so a store that only a client opens has none.
// Stores that went through it keep theirs.
bool migration11(QSqlDatabase &)
{
    return true;
}

// Version 12: what strangers tried (wrong passwords, codes asked for and entered), counted where
// every server of a store sees the same counts and a restart keeps them. Keys are hashes (no
// number, address or account in the clear); see KivoAppDCAttempts.
bool migration12(QSqlDatabase &db)
{
    return run(db, QStringLiteral("CREATE TABLE IF NOT EXISTS attempts (key TEXT PRIMARY KEY,"
                                  " failures INTEGER NOT NULL DEFAULT 0, count INTEGER NOT NULL DEFAULT 0,"
                                  " window_ms INTEGER NOT NULL DEFAULT 0, last_ms INTEGER NOT NULL DEFAULT 0,"
                                  " until_ms INTEGER NOT NULL DEFAULT 0)"));
}

const std::function<bool(QSqlDatabase &)> kMigrations[] = {migration1, migration2, migration3, migration4,
                                                           migration5, migration6, migration7, migration8,
                                                           migration9, migration10, migration11, migration12};

// Each thread gets its own connection; the serial (not the OS thread id, which can be reused)
// keeps a new thread from picking up the connection of a finished one.
QString connectionName(int generation)
{
    static std::atomic<int> nextSerial{1};
    thread_local const int serial = nextSerial++;
    return QStringLiteral("kivolocal_%1_%2").arg(generation).arg(serial);
}

// The statements exec() ran on this thread's SQLite connection, kept prepared: parsing one
// anew costs SQLite more than running most of them. Only SQLite's: a PostgreSQL connection
// that was opened again has lost what was prepared on it.
struct PreparedStatements
{
    QString connection;
    QHash<QString, QSqlQuery> queries;
};

// The opening of the store a connection was made for (see connectionName).
int generationOf(const QString &connection)
{
    return connection.section(QLatin1Char('_'), 1, 1).toInt();
}

// When the last connection to a SQLite file closes, SQLite copies the file's log into it. The
// log of a store that failed stays as it is instead: its pages past a hole the disk left may be
// anything, and only the log's own checks, at the next opening, find where it ends.
// SQLite is reached through the driver's own copy, already loaded with the driver: linking it
// here would load it, and bind its symbols, at every start of the program, before the store is
// even opened.
void keepLogAtClose(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (!connection)
        return;
    using DbConfig = int (*)(sqlite3 *, int, ...);
    static const DbConfig dbConfig = []() -> DbConfig {
        void *library = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
        return library ? reinterpret_cast<DbConfig>(dlsym(library, "sqlite3_db_config")) : nullptr;
    }();
    if (!dbConfig || dbConfig(connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr) != SQLITE_OK)
        KIVO_LOG_WARN("KivoLocalBackend", "[WARN][%s][%s] the failed store's log could not be kept as it is at close");
}

// What a thread holds of the store: the connections it made and the statements kept on them.
// Only the thread itself ends them (a connection is never closed under the thread using it);
// a thread that ends without KivoLocalBackend::endThread() lets them go as it ends.
struct ThreadStore
{
    QStringList connections;
    PreparedStatements prepared;
    // The connection of this thread that writes nothing any more (its store failed).
    QString sealed;

    ~ThreadStore() { release(); }
    void release()
    {
        // The statements first: closing their connection under them would finalize them.
        prepared.queries.clear();
        prepared.connection.clear();
        sealed.clear();
        int failed = -1;
        {
            QMutexLocker lock(&state().mutex);
            failed = state().failedGeneration;
        }
        for (const QString &name : std::exchange(connections, {})) {
            {
                QSqlDatabase db = QSqlDatabase::database(name, false);
                if (db.isOpen() && generationOf(name) == failed)
                    keepLogAtClose(db);
                if (db.isOpen())
                    db.close();
            }
            QSqlDatabase::removeDatabase(name);
        }
    }
};

ThreadStore &threadStore()
{
    static thread_local ThreadStore store;
    return store;
}

// A connection this thread made (it ends with endThread() or the thread).
void noteConnection(const QString &name)
{
    QStringList &names = threadStore().connections;
    if (!names.contains(name))
        names.append(name);
}

} // namespace

QString KivoLocalBackend::fileNameIn(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("rilo-local.sqlite"));
}

void KivoLocalBackend::setDemoData(DemoData demo)
{
    QMutexLocker lock(&state().mutex);
    state().demo = demo;
}

void KivoLocalBackend::setStoreServer(const KivoStoreServer &server)
{
    QMutexLocker lock(&state().mutex);
    state().server = server;
}

KivoStoreServer KivoLocalBackend::storeServer()
{
    QMutexLocker lock(&state().mutex);
    return state().server;
}

bool KivoLocalBackend::open(const QString &folder)
{
    // Password hashes, meeting passwords and personal data: owner-only from the first byte
    // (SQLite gives its journal files the mode of the database file).
    if (folder.isEmpty() || !kivoMakePrivateFolder(folder))
        return false;
    {
        QMutexLocker lock(&state().mutex);
        state().folder = folder;
    }
    if (storeServer().isSet())
        return openServer();
    const QString file = fileNameIn(folder);
    if (!kivoMakePrivateFile(file))
        return false;
    kivoRepairPrivateFile(file + QStringLiteral("-wal"));
    kivoRepairPrivateFile(file + QStringLiteral("-shm"));
    kivoRepairPrivateFile(file + QStringLiteral("-journal"));
    {
        QMutexLocker lock(&state().mutex);
        // A store that failed is opened afresh, on connections that may write again.
        if (state().file != file || state().serverOpen || state().failedGeneration == state().generation) {
            state().file = file;
            state().serverOpen = false;
            ++state().generation;
        }
    }
    return openedDatabaseReady();
}

void KivoLocalBackend::openLater(const QString &folder, std::function<void(bool)> done)
{
    QMutexLocker opening(&openingMutex());
    QMutexLocker lock(&state().mutex);
    state().pending = true;
    state().pendingFolder = folder;
    state().pendingDone = std::move(done);
    g_openPending.store(true, std::memory_order_release);
}

bool KivoLocalBackend::isPending()
{
    QMutexLocker lock(&state().mutex);
    return state().pending;
}

bool KivoLocalBackend::openServer()
{
    {
        QMutexLocker lock(&state().mutex);
        // The address names the store (no password); every open starts new connections.
        state().file = state().server.describe();
        state().serverOpen = true;
        ++state().generation;
    }
    return openedDatabaseReady();
}

bool KivoLocalBackend::openedDatabaseReady()
{
    QSqlDatabase db = database();
    QString problem;
    if (!db.isValid() || !db.isOpen())
        problem = db.isValid() ? db.lastError().text() : QStringLiteral("no database driver");
    else if (!migrate(db))
        problem = QStringLiteral("the schema cannot be brought to version %1: %2").arg(kSchemaVersion).arg(db.lastError().text());
    if (!problem.isEmpty()) {
        close();
        QMutexLocker lock(&state().mutex);
        state().openError = problem.trimmed();
        return false;
    }
    DemoData demo = DemoData::Embedded;
    QString folder;
    {
        QMutexLocker lock(&state().mutex);
        demo = state().demo;
        folder = state().folder;
    }
    if (demo == DemoData::Embedded)
        applyDemoPassword(db);
    else
        applyServedDemoPasswords(db, folder, demo);
    QMutexLocker lock(&state().mutex);
    state().openError.clear();
    return true;
}

void KivoLocalBackend::close()
{
    QMutexLocker opening(&openingMutex());
    QMutexLocker lock(&state().mutex);
    state().pending = false;
    state().pendingFolder.clear();
    state().pendingDone = {};
    g_openPending.store(false, std::memory_order_release);
    state().file.clear();
    state().serverOpen = false;
    ++state().generation;
}

bool KivoLocalBackend::failStore(const QString &why)
{
    QString file;
    FailureNotice notice;
    {
        QMutexLocker lock(&state().mutex);
        BackendState &s = state();
        if (s.file.isEmpty() || s.serverOpen || s.failedGeneration == s.generation)
            return false;
        s.failedGeneration = s.generation;
        file = s.file;
        notice = s.notice;
    }
    if (notice)
        notice(file, why);
    else
        KIVO_LOG_ERROR("KivoLocalBackend", "[ERROR][%s][%s] the store %s failed: %s; nothing is written to it any more: "
                                           "the program must be restarted",
                       qUtf8Printable(file), qUtf8Printable(why));
    return true;
}

bool KivoLocalBackend::storeFailed()
{
    QMutexLocker lock(&state().mutex);
    return !state().file.isEmpty() && state().failedGeneration == state().generation;
}

bool KivoLocalBackend::noteError(const QSqlError &error)
{
    // SQLite's I/O errors, extended codes (a failed sync, write or read of the file) included.
    constexpr int kIoError = 10;
    bool number = false;
    const int code = error.nativeErrorCode().toInt(&number);
    // A commit's error may come without the code, with SQLite's own text.
    const bool io = number ? (code & 0xff) == kIoError : error.databaseText().contains(QLatin1String("disk I/O error"));
    if (io)
        failStore(QStringLiteral("the disk did not take a change (%1)").arg(error.databaseText().trimmed()));
    return storeFailed();
}

void KivoLocalBackend::setFailureNotice(FailureNotice notice)
{
    QMutexLocker lock(&state().mutex);
    state().notice = std::move(notice);
}

void KivoLocalBackend::endThread()
{
    threadStore().release();
}

bool KivoLocalBackend::isOpen()
{
    openLeftForLater();
    QMutexLocker lock(&state().mutex);
    return !state().file.isEmpty();
}

QString KivoLocalBackend::databaseFile()
{
    QMutexLocker lock(&state().mutex);
    return state().file;
}

QSqlDatabase KivoLocalBackend::database()
{
    openLeftForLater();
    QString file;
    int generation = 0;
    bool onServer = false;
    bool failed = false;
    KivoStoreServer server;
    {
        QMutexLocker lock(&state().mutex);
        file = state().file;
        generation = state().generation;
        onServer = state().serverOpen;
        failed = state().failedGeneration == generation;
        if (onServer)
            server = state().server;
    }
    if (file.isEmpty())
        return QSqlDatabase();
    const QString name = connectionName(generation);
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!db.isOpen())
            db.open();
        if (failed && !onServer && db.isOpen() && threadStore().sealed != name) {
            // The failed store is written no more on this connection: SQLite refuses every
            // statement that would (reads go on).
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("PRAGMA query_only=ON")))
                threadStore().sealed = name;
        }
        return db;
    }
    noteConnection(name);
    if (onServer) {
        QSqlDatabase db = server.addConnection(name);
        db.open();
        return db;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (db.open()) {
        QSqlQuery q(db);
        // A new file gives the pages its deleted rows leave back (PRAGMA incremental_vacuum);
        // the log is cut back to this after each checkpoint. Setting the mode writes and syncs
        // the file even when it is already set, so a file that has it is left as it is: opening
        // the store writes nothing.
        if (!q.exec(QStringLiteral("PRAGMA auto_vacuum")) || !q.next() || q.value(0).toInt() != kIncrementalVacuum) {
            q.finish();
            q.exec(QStringLiteral("PRAGMA auto_vacuum=INCREMENTAL"));
        }
        q.finish();
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA journal_size_limit=67108864"));
        q.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        if (g_commitsWithoutSync.load())
            q.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        if (failed && q.exec(QStringLiteral("PRAGMA query_only=ON")))
            threadStore().sealed = name;
    }
    return db;
}

void KivoLocalBackend::setPasswordRounds(int rounds)
{
    g_passwordRounds.store(rounds > 0 ? rounds : kPbkdf2Rounds);
}

void KivoLocalBackend::setCommitsWithoutSync(bool on)
{
    g_commitsWithoutSync.store(on);
}

int KivoLocalBackend::schemaVersionOf(QSqlDatabase db)
{
    return KivoStoreDialect::schemaVersion(db);
}

QString KivoLocalBackend::openError()
{
    QMutexLocker lock(&state().mutex);
    return state().openError;
}

bool KivoLocalBackend::migrate(QSqlDatabase db)
{
    int version = schemaVersionOf(db);
    if (version < 0)
        return false;
    if (version > kSchemaVersion)
        return false; // a newer program wrote it; do not touch
    int from = -1; // the version this program migrated from
    while (version < kSchemaVersion) {
        if (!db.transaction())
            return false;
        // Another server sharing the database may have migrated meanwhile: the version is
        // read again under the lock.
        bool ok = KivoStoreDialect::lockForMigration(db);
        const int now = ok ? schemaVersionOf(db) : -1;
        if (now != version) {
            db.rollback();
            if (now < 0 || now > kSchemaVersion)
                return false;
            version = now;
            continue;
        }
        ok = kMigrations[version](db) && KivoStoreDialect::syncIdentities(db)
             && KivoStoreDialect::setSchemaVersion(db, version + 1);
        if (!ok || !db.commit()) {
            db.rollback();
            return false;
        }
        if (from < 0)
            from = version;
        ++version;
    }
    if (from >= 0)
        KIVO_LOG("KivoLocalBackend", "[%s][%s] schema migrated from version %d to %d", from, version);
    return true;
}

void KivoLocalBackend::applyDemoPassword(QSqlDatabase db)
{
    const QString password = kivoDeploymentText(QStringLiteral("local_demo_password"));
    if (password.isEmpty())
        return;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT pwd_hash FROM members WHERE id = ?"));
    q.addBindValue(kDemoUserId);
    if (!q.exec() || !q.next() || !q.value(0).isNull())
        return; // a password is already set (possibly changed by the user)
    q.finish(); // the read ends before the write (see applyServedDemoPasswords)
    const QByteArray salt = newSalt();
    run(db, QStringLiteral("UPDATE members SET pwd_salt = ?, pwd_hash = ? WHERE id = ?"),
        {QString::fromLatin1(salt), QString::fromLatin1(passwordHash(password, salt)), kDemoUserId});
}

QString KivoLocalBackend::randomPassword()
{
    static const char kLetters[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ";
    static const char kDigits[] = "23456789";
    QRandomGenerator *random = QRandomGenerator::system();
    QString password;
    password += QLatin1Char(kLetters[random->bounded(int(sizeof kLetters) - 1)]);
    password += QLatin1Char(kDigits[random->bounded(int(sizeof kDigits) - 1)]);
    while (password.size() < 12) {
        const bool digit = random->bounded(4) == 0;
        password += QLatin1Char(digit ? kDigits[random->bounded(int(sizeof kDigits) - 1)]
                                      : kLetters[random->bounded(int(sizeof kLetters) - 1)]);
    }
    std::shuffle(password.begin(), password.end(), *random);
    return password;
}

void KivoLocalBackend::applyServedDemoPasswords(QSqlDatabase db, const QString &folder, DemoData demo)
{
    // The deployment file ships with the program: its demo password is known to anyone.
    const QString known = kivoDeploymentText(QStringLiteral("local_demo_password"));
    QStringList lines;
    for (const DemoMember &m : kDemoMembers) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT pwd_salt, pwd_hash FROM members WHERE id = ? AND lower(email) = ?"));
        q.addBindValue(m.id);
        q.addBindValue(QString::fromLatin1(m.mail));
        if (!q.exec() || !q.next())
            continue;
        const bool none = q.value(1).isNull();
        const bool isPublic = !none && !known.isEmpty()
                             && checkPassword(known, q.value(0).toByteArray(), q.value(1).toByteArray());
        // The read ends before the write: a write from a read that another connection (the
        // room writer's) has overtaken fails at once instead of waiting its turn.
        q.finish();
        if (demo == DemoData::None) {
            if (!isPublic)
                continue;
            if (run(db, QStringLiteral("UPDATE members SET pwd_salt = NULL, pwd_hash = NULL WHERE id = ?"), {m.id}))
                KIVO_LOG_WARN("KivoLocalBackend", "[WARN][%s][%s] demo account %s had the demo password of the deployment "
                                                  "file, which anyone may read: it has no password now",
                              m.mail);
            else
                KIVO_LOG_ERROR("KivoLocalBackend", "[ERROR][%s][%s] demo account %s has the demo password of the deployment "
                                                   "file, which anyone may read, and it could not be taken away",
                               m.mail);
            continue;
        }
        if (!none && !isPublic)
            continue;
        const QString password = randomPassword();
        const QByteArray salt = newSalt();
        if (run(db, QStringLiteral("UPDATE members SET pwd_salt = ?, pwd_hash = ? WHERE id = ?"),
                {QString::fromLatin1(salt), QString::fromLatin1(passwordHash(password, salt)), m.id}))
            lines << QStringLiteral("%1 %2\n").arg(QLatin1String(m.mail), password);
    }
    if (lines.isEmpty())
        return;
    const QString path = QDir(folder).filePath(QLatin1String(kDemoAccountsFile));
    QFile file(path);
    // Owner-only from its first byte; never anywhere else.
    if (!kivoMakePrivateFile(path) || !file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        KIVO_LOG_WARN("KivoLocalBackend", "[WARN][%s][%s] %s cannot be written: the demo accounts' new passwords are lost",
                      qUtf8Printable(path));
        return;
    }
    if (file.size() == 0)
        file.write("# Demo accounts of this store, each with its password (made at random): mail password\n");
    file.write(lines.join(QString()).toUtf8());
    KIVO_LOG("KivoLocalBackend", "[%s][%s] %d demo account(s) got a password made at random: see %s", lines.size(),
             qUtf8Printable(path));
}

namespace {

QString &execError()
{
    static thread_local QString why;
    return why;
}

thread_local quint64 t_writesRefused = 0;

// Past this many (statements whose text is made each time) they are all let go.
constexpr int kMostPrepared = 256;

// The connection's prepared statement of the text (prepared now when it is new); null with
// execError() set when it cannot be prepared.
QSqlQuery *preparedQuery(QSqlDatabase &db, const QString &sql)
{
    PreparedStatements &prepared = threadStore().prepared;
    if (prepared.connection != db.connectionName()) {
        prepared.queries.clear();
        prepared.connection = db.connectionName();
    }
    auto it = prepared.queries.find(sql);
    if (it != prepared.queries.end())
        return &it.value();
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        execError() = q.lastError().text();
        return nullptr;
    }
    if (prepared.queries.size() >= kMostPrepared)
        prepared.queries.clear();
    return &prepared.queries.insert(sql, q).value();
}

} // namespace

QString KivoLocalBackend::lastExecError()
{
    return execError();
}

quint64 KivoLocalBackend::writesRefused()
{
    return t_writesRefused;
}

bool KivoLocalBackend::exec(const QString &sql, const QVariantList &values, QList<QVariantMap> *rows,
                            QVariant *lastInsertId, int *changed)
{
    QSqlDatabase db = database();
    if (!db.isOpen()) {
        execError() = QStringLiteral("the store is not open");
        return false;
    }
    std::optional<QSqlQuery> own;
    QSqlQuery *kept = nullptr;
    if (db.driverName() == QLatin1String("QSQLITE")) {
        kept = preparedQuery(db, sql);
        if (!kept)
            return false;
    } else {
        own.emplace(db);
        if (!own->prepare(sql)) {
            execError() = own->lastError().text();
            return false;
        }
    }
    QSqlQuery &q = kept ? *kept : *own;
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        // A null QString is an empty text here; SQL NULL is bound as an invalid QVariant.
        // Truth values are stored as 0 and 1 (PostgreSQL puts no boolean into a number).
        if (v.type() == QVariant::String && v.toString().isNull())
            q.bindValue(i, QStringLiteral(""));
        else if (v.type() == QVariant::Bool)
            q.bindValue(i, v.toBool() ? 1 : 0);
        else
            q.bindValue(i, v);
    }
    const bool done = q.exec();
    if (!done) {
        const QSqlError error = q.lastError();
        execError() = error.text();
        if (kept) {
            // SQLite's answer to a write on a connection that may write no more.
            constexpr int kReadOnly = 8;
            bool number = false;
            const int code = error.nativeErrorCode().toInt(&number);
            if (number && (code & 0xff) == kReadOnly && storeFailed()) {
                ++t_writesRefused;
                execError() = QStringLiteral("the store failed: nothing is written to it any more");
            } else {
                noteError(error);
            }
        }
    } else {
        if (changed)
            *changed = q.numRowsAffected();
        if (rows) {
            while (q.next()) {
                const QSqlRecord record = q.record();
                QVariantMap map;
                for (int i = 0; i < record.count(); ++i)
                    map.insert(record.fieldName(i), record.value(i));
                rows->append(map);
            }
        }
        if (lastInsertId)
            *lastInsertId = q.lastInsertId();
    }
    // A kept statement is reset at once: one left running would hold its read of the store.
    if (kept)
        q.finish();
    return done;
}

int KivoLocalBackend::changeCount(const QString &sql, const QVariantList &values)
{
    int changed = 0;
    return exec(sql, values, nullptr, nullptr, &changed) ? changed : -1;
}

QVariantMap KivoLocalBackend::row(const QString &sql, const QVariantList &values)
{
    QList<QVariantMap> result;
    if (!exec(sql, values, &result) || result.isEmpty())
        return QVariantMap();
    return result.first();
}

QList<QVariantMap> KivoLocalBackend::rows(const QString &sql, const QVariantList &values)
{
    QList<QVariantMap> result;
    exec(sql, values, &result);
    return result;
}

QByteArray KivoLocalBackend::newSalt()
{
    QByteArray salt(16, '\0');
    QRandomGenerator *generator = QRandomGenerator::system();
    for (int i = 0; i < salt.size(); ++i)
        salt[i] = static_cast<char>(generator->bounded(256));
    return salt.toHex();
}

QByteArray KivoLocalBackend::passwordHash(const QString &password, const QByteArray &saltHex)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(),
                                              QByteArray::fromHex(saltHex), g_passwordRounds.load(), 32)
        .toHex();
}

bool KivoLocalBackend::checkPassword(const QString &password, const QByteArray &saltHex, const QByteArray &hashHex)
{
    if (saltHex.isEmpty() || hashHex.isEmpty())
        return false;
    const QByteArray computed = passwordHash(password, saltHex);
    if (computed.size() != hashHex.size())
        return false;
    // Compare in constant time.
    unsigned char diff = 0;
    for (int i = 0; i < computed.size(); ++i)
        diff |= static_cast<unsigned char>(computed.at(i) ^ hashHex.at(i));
    return diff == 0;
}

bool KivoLocalBackend::setValue(const QString &table, const QString &key, const QString &value)
{
    // Table names are ours, never outside input.
    if (table != QLatin1String("kv") && table != QLatin1String("settings"))
        return false;
    if (value.isEmpty())
        return exec(QStringLiteral("DELETE FROM %1 WHERE key = ?").arg(table), {key});
    return exec(QStringLiteral("INSERT INTO %1 (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value")
                    .arg(table),
                {key, value});
}

QString KivoLocalBackend::value(const QString &table, const QString &key, bool *found)
{
    if (found)
        *found = false;
    if (table != QLatin1String("kv") && table != QLatin1String("settings"))
        return QString();
    const QVariantMap r = row(QStringLiteral("SELECT value FROM %1 WHERE key = ?").arg(table), {key});
    if (r.isEmpty())
        return QString();
    if (found)
        *found = true;
    return r.value(QStringLiteral("value")).toString();
}

bool KivoLocalBackend::validFileName(const QString &name)
{
    if (name.isEmpty() || name != name.trimmed() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.toUtf8().size() > kMaxFileNameBytes)
        return false;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        const bool turnsDirection = (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069);
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control
            || c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph || turnsDirection)
            return false;
    }
    return true;
}

bool KivoLocalBackend::mayReadDocument(const QString &docsId, const QString &memberId, bool deviceSpace)
{
    if (docsId.isEmpty())
        return false;
    bool numeric = false;
    const qint64 member = memberId.toLongLong(&numeric);
    const qint64 me = numeric ? member : 0;
    return !row(QStringLiteral("SELECT f.id FROM files f WHERE f.docs_id = ? AND ((f.space = 2 AND ? <> 0)"
                               " OR (f.space = 0 AND ? <> 0 AND f.owner_id = ?)"
                               " OR (f.space = 1 AND f.owner_id <> 0"
                               " AND f.owner_id = (SELECT m.company_id FROM members m WHERE m.id = ?))) LIMIT 1"),
                {docsId, deviceSpace ? 1 : 0, me, me, me})
                .isEmpty();
}

QString KivoLocalBackend::resolveShareToken(const QString &token, QString *fileId)
{
    if (fileId)
        fileId->clear();
    if (token.isEmpty())
        return QString();
    const QVariantMap r = row(QStringLiteral("SELECT s.file_id, f.docs_id FROM file_shares s JOIN files f ON f.id = s.file_id"
                                             " WHERE s.token = ? AND s.expires_ms > ?"),
                              {token, QDateTime::currentMSecsSinceEpoch()});
    if (r.isEmpty())
        return QString();
    if (fileId)
        *fileId = r.value(QStringLiteral("file_id")).toString();
    return r.value(QStringLiteral("docs_id")).toString();
}

bool KivoLocalBackend::recordDocument(const QString &docsId, int pageCount, const QSize &pageSize, const QString &url,
                                      const QString &uploader)
{
    if (docsId.isEmpty() || pageCount <= 0 || !pageSize.isValid() || pageSize.isEmpty())
        return false;
    return exec(QStringLiteral("INSERT INTO documents (docs_id, page_count, page_width, page_height, url, uploader)"
                               " VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (docs_id) DO UPDATE SET page_count = excluded.page_count,"
                               " page_width = excluded.page_width, page_height = excluded.page_height, url = excluded.url,"
                               " uploader = excluded.uploader"),
                {docsId, pageCount, pageSize.width(), pageSize.height(), url, uploader});
}

QString KivoLocalBackend::uploaderOf(const QString &docsId)
{
    if (docsId.isEmpty())
        return QString();
    return row(QStringLiteral("SELECT uploader FROM documents WHERE docs_id = ?"), {docsId})
        .value(QStringLiteral("uploader"))
        .toString();
}

bool KivoLocalBackend::documentOf(const QString &docsId, int *pageCount, QSize *pageSize, QString *url)
{
    if (docsId.isEmpty())
        return false;
    const QVariantMap r =
        row(QStringLiteral("SELECT page_count, page_width, page_height, url FROM documents WHERE docs_id = ?"), {docsId});
    if (r.isEmpty())
        return false;
    *pageCount = r.value(QStringLiteral("page_count")).toInt();
    *pageSize = QSize(r.value(QStringLiteral("page_width")).toInt(), r.value(QStringLiteral("page_height")).toInt());
    *url = r.value(QStringLiteral("url")).toString();
    return true;
}
