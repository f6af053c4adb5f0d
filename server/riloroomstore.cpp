#include "server/riloroomstore.h"

#include "platform/localbackend/kivolocalbackend.h"
#include "platform/oscompat/kivojsonreader.h"
#include "platform/localbackend/kivostoredialect.h"
#include "platform/oscompat/kivolog.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

const char kModule[] = "RiloServer";

QString text(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QJsonObject object(const QVariant &v)
{
    return KivoJsonReader::read(v.toString().toUtf8()).object();
}

bool run(const QString &sql, const QVariantList &values)
{
    return KivoLocalBackend::exec(sql, values);
}

void logRefused(const QString &roomId, const char *what, const QString &why)
{
    KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] room %s: the store cannot be written (%s): %s", qUtf8Printable(roomId), what,
                   qUtf8Printable(why));
}

// The most pages tidy() gives back at once (64 MiB of SQLite's default pages).
constexpr int kTidyPages = 16384;

// A statement of the transaction's own (no values; savepoints are no statements to prepare).
bool control(QSqlDatabase &db, const char *sql)
{
    QSqlQuery q(db);
    return q.exec(QLatin1String(sql));
}

} // namespace

template <class Write>
bool RiloRoomStore::write(const QString &roomId, const char *what, Write writes)
{
    // A store that failed for good is written no more (its failure was told once).
    if (KivoLocalBackend::storeFailed())
        return false;
    // A room this server no longer holds is another's to write.
    if (m_fence && !m_fence(roomId)) {
        logRefused(roomId, what, QStringLiteral("the room is not served by this server"));
        return false;
    }
    QSqlDatabase db = KivoLocalBackend::database();
    if (m_batch) {
        // Within the batch: a room that cannot be written takes back its own writes only.
        if (!control(db, "SAVEPOINT room_write")) {
            logRefused(roomId, what, db.lastError().text());
            return false;
        }
        m_writeError.clear();
        if (!writes()) {
            // The statement's own error (the connection's says nothing of it).
            const QString why = m_writeError.isEmpty() ? KivoLocalBackend::lastExecError() : m_writeError;
            control(db, "ROLLBACK TO SAVEPOINT room_write");
            control(db, "RELEASE SAVEPOINT room_write");
            logRefused(roomId, what, why);
            return false;
        }
        if (control(db, "RELEASE SAVEPOINT room_write"))
            return true;
        const QString why = db.lastError().text();
        control(db, "ROLLBACK TO SAVEPOINT room_write");
        control(db, "RELEASE SAVEPOINT room_write");
        logRefused(roomId, what, why);
        return false;
    }
    // One transaction on this thread's store connection: committed when `writes` succeed, else
    // rolled back.
    if (!db.isOpen() || !db.transaction()) {
        logRefused(roomId, what, db.lastError().text());
        return false;
    }
    m_writeError.clear();
    const bool written = writes();
    if (written && db.commit())
        return true;
    const QString why = written ? db.lastError().text() : m_writeError.isEmpty() ? KivoLocalBackend::lastExecError() : m_writeError;
    db.rollback();
    // A commit the disk refused fails the store (told once, then): not this room's refusal.
    if (written && KivoLocalBackend::noteError(db.lastError()))
        return false;
    logRefused(roomId, what, why);
    return false;
}

bool RiloRoomStore::createTables(QString *error)
{
    // Each room with its controls, sharing state and counters, its members, its chat, its
    // sharing modules and the items drawn on its canvases. Members and items keep the order
    // they came in ("entry").
    const char *statements[] = {
        "CREATE TABLE IF NOT EXISTS running_rooms (id TEXT PRIMARY KEY, host_id INTEGER NOT NULL,"
        " waiting_room INTEGER NOT NULL DEFAULT 0, controls TEXT NOT NULL DEFAULT '{}',"
        " sharing TEXT NOT NULL DEFAULT '{}', seq INTEGER NOT NULL DEFAULT 0,"
        " next_message_id INTEGER NOT NULL DEFAULT 1, updated_ms INTEGER NOT NULL DEFAULT 0,"
        " assistants TEXT NOT NULL DEFAULT '[]')",
        "CREATE TABLE IF NOT EXISTS running_members (room_id TEXT NOT NULL, member_id INTEGER NOT NULL,"
        " entry INTEGER NOT NULL, body TEXT NOT NULL, PRIMARY KEY (room_id, member_id))",
        "CREATE TABLE IF NOT EXISTS running_chat (room_id TEXT NOT NULL, id INTEGER NOT NULL, body TEXT NOT NULL,"
        " PRIMARY KEY (room_id, id))",
        "CREATE TABLE IF NOT EXISTS running_modules (room_id TEXT NOT NULL, id INTEGER NOT NULL, body TEXT NOT NULL,"
        " PRIMARY KEY (room_id, id))",
        "CREATE TABLE IF NOT EXISTS running_canvas_items (room_id TEXT NOT NULL, canvas TEXT NOT NULL,"
        " item_id TEXT NOT NULL, entry INTEGER NOT NULL, body TEXT NOT NULL, PRIMARY KEY (room_id, canvas, item_id))",
        "CREATE TABLE IF NOT EXISTS running_owners (room_id TEXT PRIMARY KEY, server TEXT NOT NULL, since_ms INTEGER NOT NULL)",
    };
    QSqlDatabase db = KivoLocalBackend::database();
    // Servers that share a database make them one at a time.
    bool made = db.isOpen() && db.transaction();
    if (made) {
        made = KivoStoreDialect::lockForMigration(db);
        const KivoStoreDialect::Kind kind = KivoStoreDialect::kindOf(db);
        for (const char *sql : statements) {
            QSqlQuery q(db);
            made = made && q.exec(KivoStoreDialect::schemaStatement(kind, QString::fromLatin1(sql)));
            if (!made && error && error->isEmpty())
                *error = q.lastError().text();
        }
        // The room's assistants came later: a store made before gets the column.
        if (made && !KivoStoreDialect::hasColumn(db, QStringLiteral("running_rooms"), QStringLiteral("assistants"))) {
            QSqlQuery q(db);
            made = q.exec(QStringLiteral("ALTER TABLE running_rooms ADD COLUMN assistants TEXT NOT NULL DEFAULT '[]'"));
            if (!made && error && error->isEmpty())
                *error = q.lastError().text();
        }
        made = made && db.commit();
        if (!made)
            db.rollback();
    }
    if (made)
        return true;
    const QString why = error && !error->isEmpty() ? *error : db.lastError().text();
    KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] the store's tables of running rooms cannot be made: %s", qUtf8Printable(why));
    if (error)
        *error = QStringLiteral("the store's tables of running rooms cannot be made: %1").arg(why);
    return false;
}

namespace {

// Puts the SQLite file's write-ahead log, where commits go, on the disk.
bool syncLog(const QByteArray &log)
{
    const int fd = ::open(log.constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fdatasync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return synced;
}

QByteArray logFile()
{
    return QFile::encodeName(KivoLocalBackend::databaseFile() + QStringLiteral("-wal"));
}

} // namespace

struct RiloRoomStore::Prepared
{
    QString connection;
    QHash<QString, QSqlQuery> queries;
};

RiloRoomStore::RiloRoomStore() = default;

RiloRoomStore::~RiloRoomStore() = default;

void RiloRoomStore::restoreSyncLevel(QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA synchronous=%1").arg(m_syncLevel));
}

bool RiloRoomStore::beginBatch()
{
    QSqlDatabase db = KivoLocalBackend::database();
    // SQLite's commit then writes the log without waiting for the disk (set outside a
    // transaction only); commitBatch() sees to the disk.
    // A store whose commits do not wait for the disk anyway (synchronous OFF or NORMAL) is left
    // as it is.
    m_syncApart = false;
    if (db.isOpen() && db.driverName() == QLatin1String("QSQLITE")) {
        QSqlQuery level(db);
        if (level.exec(QStringLiteral("PRAGMA synchronous")) && level.next() && level.value(0).toInt() >= 2) {
            m_syncLevel = level.value(0).toInt();
            level.finish();
            m_syncApart = control(db, "PRAGMA synchronous=NORMAL");
        }
    }
    m_batch = db.isOpen() && db.transaction();
    if (!m_batch && m_syncApart) {
        restoreSyncLevel(db);
        m_syncApart = false;
    }
    if (!m_batch)
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] the store cannot begin a transaction: %s",
                       qUtf8Printable(db.lastError().text()));
    return m_batch;
}

bool RiloRoomStore::commitBatch(bool *syncLater)
{
    if (syncLater)
        *syncLater = false;
    if (!m_batch)
        return false;
    m_batch = false;
    QSqlDatabase db = KivoLocalBackend::database();
    const bool committed = db.commit();
    const QSqlError error = db.lastError();
    const QString why = error.text();
    if (!committed)
        db.rollback();
    if (m_syncApart) {
        restoreSyncLevel(db);
        m_syncApart = false;
        if (committed && syncLater) {
            *syncLater = true;
            return true;
        }
        if (committed && !syncNow())
            return false;
    }
    if (committed)
        return true;
    // A commit the disk refused fails the store (told once, then).
    if (!KivoLocalBackend::noteError(error))
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] the running rooms' changes cannot be committed: %s", qUtf8Printable(why));
    return false;
}

bool RiloRoomStore::syncNow()
{
    if (syncLog(logFile()))
        return true;
    // What the disk refused may be gone while the file still shows it: the store has failed.
    KivoLocalBackend::failStore(QStringLiteral("the disk did not take the running rooms' changes (%1)")
                                    .arg(QString::fromLocal8Bit(std::strerror(errno))));
    return false;
}

RiloRoomStore::Statements RiloRoomStore::forgetStatements(const QString &roomId)
{
    return {{QStringLiteral("DELETE FROM running_canvas_items WHERE room_id = ?"), {roomId}},
            {QStringLiteral("DELETE FROM running_modules WHERE room_id = ?"), {roomId}},
            {QStringLiteral("DELETE FROM running_chat WHERE room_id = ?"), {roomId}},
            {QStringLiteral("DELETE FROM running_members WHERE room_id = ?"), {roomId}},
            {QStringLiteral("DELETE FROM running_rooms WHERE id = ?"), {roomId}}};
}

bool RiloRoomStore::runAll(const Statements &statements)
{
    QSqlDatabase db = KivoLocalBackend::database();
    // SQLite's statements stay prepared in the backend; on a server each is kept prepared here,
    // on this store's connection, so that a statement run again costs one round trip.
    if (db.driverName() == QLatin1String("QSQLITE")) {
        for (const Statement &s : statements) {
            if (!run(s.sql, s.values)) {
                m_writeError = KivoLocalBackend::lastExecError();
                return false;
            }
        }
        return true;
    }
    if (!m_prepared || m_prepared->connection != db.connectionName()) {
        m_prepared = std::make_unique<Prepared>();
        m_prepared->connection = db.connectionName();
    }
    QHash<QString, QSqlQuery> &prepared = m_prepared->queries;
    for (const Statement &s : statements) {
        auto it = prepared.find(s.sql);
        if (it == prepared.end()) {
            QSqlQuery q(db);
            if (!q.prepare(s.sql)) {
                m_writeError = q.lastError().text();
                return false;
            }
            it = prepared.insert(s.sql, q);
        }
        QSqlQuery &q = it.value();
        for (int i = 0; i < s.values.size(); ++i) {
            const QVariant &v = s.values.at(i);
            // As the backend binds them: a null text is an empty one, a truth value a number.
            if (v.type() == QVariant::String && v.toString().isNull())
                q.bindValue(i, QStringLiteral(""));
            else if (v.type() == QVariant::Bool)
                q.bindValue(i, v.toBool() ? 1 : 0);
            else
                q.bindValue(i, v);
        }
        if (!q.exec()) {
            m_writeError = q.lastError().text();
            // Prepared anew next time (its connection may have been made anew).
            prepared.erase(it);
            return false;
        }
        q.finish();
    }
    return true;
}

qint64 RiloRoomStore::sessionId()
{
    QList<QVariantMap> rows;
    if (!KivoLocalBackend::exec(QStringLiteral("SELECT pg_backend_pid() AS session"), {}, &rows) || rows.isEmpty())
        return 0;
    return rows.first().value(QStringLiteral("session")).toLongLong();
}

void RiloRoomStore::dropConnection()
{
    // The statements go before their connection does.
    m_prepared.reset();
    QSqlDatabase db = KivoLocalBackend::database();
    if (db.isOpen())
        db.close();
}

void RiloRoomStore::tidy()
{
    // A store that failed is written no more.
    if (m_batch || KivoLocalBackend::storeFailed())
        return;
    QSqlDatabase db = KivoLocalBackend::database();
    if (!db.isOpen() || db.driverName() != QLatin1String("QSQLITE"))
        return;
    // The pages free after a room's drawing and chat went (a store made with incremental
    // vacuuming), and the log past what the pages need.
    const auto number = [&db](const char *pragma) {
        QSqlQuery q(db);
        return q.exec(QLatin1String(pragma)) && q.next() ? q.value(0).toInt() : 0;
    };
    // 2: incremental (a store made before this setting keeps its pages for later rows).
    const int pages = number("PRAGMA auto_vacuum") == 2 ? number("PRAGMA freelist_count") : 0;
    // Each step of the pragma gives back one page (the driver takes one step a statement); a
    // bounded share each time, in one transaction.
    if (pages > 0 && db.transaction()) {
        for (int i = 0; i < qMin(pages, kTidyPages); ++i)
            control(db, "PRAGMA incremental_vacuum(1)");
        if (!db.commit())
            db.rollback();
    }
    control(db, "PRAGMA wal_checkpoint(TRUNCATE)");
}

bool RiloRoomStore::forget(const QString &roomId)
{
    return writeStatements(roomId, "forget", forgetStatements(roomId));
}

bool RiloRoomStore::writeStatements(const QString &roomId, const char *what, const Statements &statements)
{
    return write(roomId, what, [&] { return runAll(statements); });
}

bool RiloRoomStore::mayWrite(const QString &roomId) const
{
    if (!m_fence || m_fence(roomId))
        return true;
    logRefused(roomId, "write", QStringLiteral("the room is not served by this server"));
    return false;
}

RiloRoomStore::Statement RiloRoomStore::roomStatement(const RiloRoom &room)
{
    QJsonArray assistants;
    for (const quint32 id : room.assistants())
        assistants.append(RiloRoom::idText(id));
    return {QStringLiteral("INSERT INTO running_rooms (id, host_id, waiting_room, controls, sharing, seq, next_message_id,"
                              " updated_ms, assistants) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (id) DO UPDATE SET"
                              " controls = excluded.controls, sharing = excluded.sharing, seq = excluded.seq,"
                              " next_message_id = excluded.next_message_id, updated_ms = excluded.updated_ms,"
                              " assistants = excluded.assistants"),
               {room.id(), room.hostId(), room.waitingRoom() ? 1 : 0, text(room.controls()), text(room.sharing().state()),
                room.lastSeq(), room.nextMessageId(), QDateTime::currentMSecsSinceEpoch(),
                QString::fromUtf8(QJsonDocument(assistants).toJson(QJsonDocument::Compact))}};
}

RiloRoomStore::Statement RiloRoomStore::memberStatement(const RiloRoom &room, quint32 member, qint64 entry)
{
    const RiloRoom::Member *m = room.member(member);
    if (!m)
        return {QStringLiteral("DELETE FROM running_members WHERE room_id = ? AND member_id = ?"), {room.id(), member}};
    // A member keeps its place in the order of entry when its state changes.
    return {QStringLiteral("INSERT INTO running_members (room_id, member_id, entry, body) VALUES (?, ?, ?, ?)"
                           " ON CONFLICT (room_id, member_id) DO UPDATE SET body = excluded.body"),
            {room.id(), member, entry, text(RiloRoom::memberJson(*m))}};
}

RiloRoomStore::Statement RiloRoomStore::moduleStatement(const RiloRoom &room, quint64 module)
{
    const QJsonObject record = room.sharing().moduleRecord(module);
    if (record.isEmpty())
        return {QStringLiteral("DELETE FROM running_modules WHERE room_id = ? AND id = ?"), {room.id(), module}};
    return {QStringLiteral("INSERT INTO running_modules (room_id, id, body) VALUES (?, ?, ?)"
                           " ON CONFLICT (room_id, id) DO UPDATE SET body = excluded.body"),
            {room.id(), module, text(record)}};
}

RiloRoomStore::Statement RiloRoomStore::chatStatement(const QString &roomId, const QJsonObject &line)
{
    return {QStringLiteral("INSERT INTO running_chat (room_id, id, body) VALUES (?, ?, ?)"
                           " ON CONFLICT (room_id, id) DO UPDATE SET body = excluded.body"),
            {roomId, qint64(line.value(QStringLiteral("id")).toDouble()), text(line)}};
}

RiloRoomStore::Statement RiloRoomStore::canvasStatement(const QString &roomId, const QString &canvas, const QJsonObject &item, qint64 entry)
{
    // An item drawn again in its place keeps its place in the drawing order.
    return {QStringLiteral("INSERT INTO running_canvas_items (room_id, canvas, item_id, entry, body) VALUES (?, ?, ?, ?, ?)"
                           " ON CONFLICT (room_id, canvas, item_id) DO UPDATE SET body = excluded.body"),
            {roomId, canvas, item.value(QStringLiteral("id")).toString(), entry, text(item)}};
}

void RiloRoomStore::appendEventStatements(const RiloRoom &room, const QList<RiloRoom::Event> &events, Statements *out)
{
    using Event = RiloRoomProtocol::Event;
    const QString id = room.id();
    for (const RiloRoom::Event &e : events) {
        const QJsonObject &event = e.body;
        const Event kind = RiloRoomProtocol::eventOf(event);
        const qint64 seq = qint64(event.value(QStringLiteral("seq")).toDouble());
        if (kind == Event::MemberJoined) {
            out->append(memberStatement(room, event.value(QStringLiteral("member")).toObject().value(QStringLiteral("id")).toString().toUInt(), seq));
        } else if (kind == Event::MemberState || kind == Event::MemberLeft) {
            out->append(memberStatement(room, event.value(QStringLiteral("user")).toString().toUInt(), seq));
        } else if (kind == Event::Chat) {
            const QJsonObject line = event.value(QStringLiteral("message")).toObject();
            const qint64 lineId = qint64(line.value(QStringLiteral("id")).toDouble());
            // The room keeps the latest lines only; so does the store.
            out->append(chatStatement(id, line));
            out->append({QStringLiteral("DELETE FROM running_chat WHERE room_id = ? AND id <= ?"), {id, lineId - RiloRoom::kMaxHistory}});
        } else if (kind == Event::ModuleAdded) {
            out->append(moduleStatement(room, quint64(event.value(QStringLiteral("module")).toObject().value(QStringLiteral("module_id")).toDouble())));
        } else if (kind == Event::ModuleChanged || kind == Event::ModuleRemoved) {
            out->append(moduleStatement(room, event.value(QStringLiteral("id")).toString().toULongLong()));
        } else if (kind == Event::Canvas) {
            const QString canvas = event.value(QStringLiteral("canvas")).toString();
            const QString op = event.value(QStringLiteral("op")).toString();
            if (op == QLatin1String("clear"))
                out->append({QStringLiteral("DELETE FROM running_canvas_items WHERE room_id = ? AND canvas = ?"), {id, canvas}});
            else if (op == QLatin1String("remove"))
                out->append({QStringLiteral("DELETE FROM running_canvas_items WHERE room_id = ? AND canvas = ? AND item_id = ?"),
                             {id, canvas, event.value(QStringLiteral("id")).toString()}});
            else
                out->append(canvasStatement(id, canvas, event.value(QStringLiteral("item")).toObject(), seq));
        }
        // The rest (controls, current module, sharing, layout) is in the room's own record;
        // commands and removals to one member change nothing kept.
    }
}

RiloRoomStore::Statements RiloRoomStore::recordStatements(const RiloRoom &room, const QList<RiloRoom::Event> &events)
{
    Statements statements{roomStatement(room)};
    appendEventStatements(room, events, &statements);
    return statements;
}

bool RiloRoomStore::record(const RiloRoom &room, const QList<RiloRoom::Event> &events)
{
    if (room.isEmpty())
        return forget(room.id());
    return writeStatements(room.id(), "record", recordStatements(room, events));
}

RiloRoomStore::Statements RiloRoomStore::saveStatements(const RiloRoom &room)
{
    const RiloRoom::Saved s = room.saved();
    Statements statements = forgetStatements(s.id);
    statements.append(roomStatement(room));
    qint64 entry = 0;
    for (const quint32 member : room.memberIds())
        statements.append(memberStatement(room, member, ++entry));
    for (const QJsonValue &line : s.chat)
        statements.append(chatStatement(s.id, line.toObject()));
    for (const QJsonValue &record : s.modules) {
        const QJsonValue id = record.toObject().value(QStringLiteral("params")).toObject().value(QStringLiteral("module_id"));
        statements.append(moduleStatement(room, quint64(id.toDouble())));
    }
    for (auto it = s.canvases.cbegin(); it != s.canvases.cend(); ++it) {
        entry = 0;
        for (const QJsonValue &item : it.value())
            statements.append(canvasStatement(s.id, it.key(), item.toObject(), ++entry));
    }
    return statements;
}

bool RiloRoomStore::save(const RiloRoom &room)
{
    if (room.isEmpty())
        return forget(room.id());
    return writeStatements(room.id(), "save", saveStatements(room));
}

QList<RiloRoom::Saved> RiloRoomStore::load(bool *ok)
{
    QList<RiloRoom::Saved> rooms;
    // All of it in one transaction: every room as one change left it, and a read that fails
    // anywhere fails the whole (a room read in part is never taken for the room).
    QSqlDatabase db = KivoLocalBackend::database();
    const bool read = readWhole(&rooms, QString());
    if (!read) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] the running rooms cannot be read from the store: %s",
                       qUtf8Printable(db.lastError().text()));
        rooms.clear();
    }
    if (ok)
        *ok = read;
    return rooms;
}

bool RiloRoomStore::loadRoom(const QString &roomId, RiloRoom::Saved *room, bool *found)
{
    QList<RiloRoom::Saved> rooms;
    QSqlDatabase db = KivoLocalBackend::database();
    const bool read = readWhole(&rooms, roomId);
    if (!read) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] room %s cannot be read from the store: %s", qUtf8Printable(roomId),
                       qUtf8Printable(db.lastError().text()));
        return false;
    }
    *found = !rooms.isEmpty();
    if (*found)
        *room = rooms.first();
    return true;
}

bool RiloRoomStore::keptRoomIds(QStringList *ids)
{
    QList<QVariantMap> rows;
    if (!KivoLocalBackend::exec(QStringLiteral("SELECT id FROM running_rooms ORDER BY id"), {}, &rows))
        return false;
    for (const QVariantMap &row : qAsConst(rows))
        ids->append(row.value(QStringLiteral("id")).toString());
    return true;
}

bool RiloRoomStore::recordOwner(const QString &roomId, const QString &server)
{
    // Written by the server that has just come to hold the room: past the fence.
    const auto fence = std::exchange(m_fence, nullptr);
    const bool written = write(roomId, "owner", [&] {
        return run(QStringLiteral("INSERT INTO running_owners (room_id, server, since_ms) VALUES (?, ?, ?)"
                                  " ON CONFLICT (room_id) DO UPDATE SET server = excluded.server, since_ms = excluded.since_ms"),
                   {roomId, server, QDateTime::currentMSecsSinceEpoch()});
    });
    m_fence = fence;
    return written;
}

QString RiloRoomStore::ownerOf(const QString &roomId)
{
    return KivoLocalBackend::row(QStringLiteral("SELECT server FROM running_owners WHERE room_id = ?"), {roomId})
        .value(QStringLiteral("server"))
        .toString();
}

bool RiloRoomStore::forgetOwner(const QString &roomId, const QString &server)
{
    const auto fence = std::exchange(m_fence, nullptr);
    const bool written = write(roomId, "owner", [&] {
        return run(QStringLiteral("DELETE FROM running_owners WHERE room_id = ? AND server = ?"), {roomId, server});
    });
    m_fence = fence;
    return written;
}

bool RiloRoomStore::readWhole(QList<RiloRoom::Saved> *rooms, const QString &only)
{
    QSqlDatabase db = KivoLocalBackend::database();
    if (!db.isOpen())
        return false;
    if (!m_batch) {
        if (!db.transaction())
            return false;
        const bool read = readRooms(rooms, only);
        db.commit();
        return read;
    }
    // Within a batch the read goes in its transaction (a commit here would end the batch), on a
    // savepoint: a failed read leaves the batch as it was (PostgreSQL ends a transaction at an
    // error).
    if (!control(db, "SAVEPOINT room_read"))
        return false;
    const bool read = readRooms(rooms, only);
    if (read && control(db, "RELEASE SAVEPOINT room_read"))
        return true;
    control(db, "ROLLBACK TO SAVEPOINT room_read");
    control(db, "RELEASE SAVEPOINT room_read");
    return false;
}

bool RiloRoomStore::readRooms(QList<RiloRoom::Saved> *rooms, const QString &only)
{
    QList<QVariantMap> roomRows;
    const bool read = only.isEmpty()
                          ? KivoLocalBackend::exec(QStringLiteral("SELECT * FROM running_rooms ORDER BY id"), {}, &roomRows)
                          : KivoLocalBackend::exec(QStringLiteral("SELECT * FROM running_rooms WHERE id = ?"), {only}, &roomRows);
    if (!read)
        return false;
    for (const QVariantMap &row : qAsConst(roomRows)) {
        RiloRoom::Saved s;
        s.id = row.value(QStringLiteral("id")).toString();
        s.hostId = row.value(QStringLiteral("host_id")).toUInt();
        s.waitingRoom = row.value(QStringLiteral("waiting_room")).toInt() != 0;
        s.controls = object(row.value(QStringLiteral("controls")));
        s.sharing = object(row.value(QStringLiteral("sharing")));
        s.seq = row.value(QStringLiteral("seq")).toLongLong();
        s.nextMessageId = row.value(QStringLiteral("next_message_id")).toLongLong();
        s.assistants = KivoJsonReader::read(row.value(QStringLiteral("assistants")).toString().toUtf8()).array();
        const QVariantList key{s.id};
        QList<QVariantMap> members;
        QList<QVariantMap> chat;
        QList<QVariantMap> modules;
        QList<QVariantMap> items;
        if (!KivoLocalBackend::exec(QStringLiteral("SELECT body FROM running_members WHERE room_id = ? ORDER BY entry, member_id"),
                                    key, &members)
            || !KivoLocalBackend::exec(QStringLiteral("SELECT body FROM running_chat WHERE room_id = ? ORDER BY id"), key, &chat)
            || !KivoLocalBackend::exec(QStringLiteral("SELECT body FROM running_modules WHERE room_id = ? ORDER BY id"), key,
                                       &modules)
            || !KivoLocalBackend::exec(QStringLiteral("SELECT canvas, body FROM running_canvas_items WHERE room_id = ?"
                                                      " ORDER BY canvas, entry, item_id"),
                                       key, &items))
            return false;
        for (const QVariantMap &m : qAsConst(members))
            s.members.append(object(m.value(QStringLiteral("body"))));
        for (const QVariantMap &c : qAsConst(chat))
            s.chat.append(object(c.value(QStringLiteral("body"))));
        for (const QVariantMap &m : qAsConst(modules))
            s.modules.append(object(m.value(QStringLiteral("body"))));
        for (const QVariantMap &i : qAsConst(items))
            s.canvases[i.value(QStringLiteral("canvas")).toString()].append(object(i.value(QStringLiteral("body"))));
        rooms->append(s);
    }
    return true;
}
