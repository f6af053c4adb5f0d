/*
 * Lets one server at a time serve a meeting of a shared PostgreSQL store, by an advisory lock that
 * belongs to the store session and goes when that session ends. m_owned lists the meetings locked
 * here and m_session the session that locked them; when the session is found changed, the whole
 * list is given up and lost() tells of it. claim() takes a lock and records this server's address
 * for the others, release() undoes both, and a timer repeats check(). With another store, claim()
 * and holds() agree to every meeting.
 */
#include "server/riloroomowners.h"

#include "platform/localbackend/kivolocalbackend.h"
#include "platform/localbackend/kivostoredialect.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivotimescale.h"
#include "server/riloroomstore.h"

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QtEndian>

namespace {

const char kModule[] = "RiloServer";

// The meeting's advisory lock: 64 bits of a hash of its id (ids of any form and length).
qint64 lockKey(const QString &meeting)
{
    // Servers must compute the same key for an id, or two could hold one meeting; reading the
    // first 8 hash bytes as big-endian keeps it equal on all machines.
    const QByteArray hash = QCryptographicHash::hash("rilo-room:" + meeting.toUtf8(), QCryptographicHash::Sha256);
    return qFromBigEndian<qint64>(hash.constData());
}

} // namespace

RiloRoomOwners::RiloRoomOwners(RiloRoomStore *store, const QUrl &self, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_self(self)
{
    m_check.setInterval(kivoScaledMs(kCheckMs));
    connect(&m_check, &QTimer::timeout, this, &RiloRoomOwners::check);
}

void RiloRoomOwners::start()
{
    m_shared = KivoStoreDialect::kindOf(KivoLocalBackend::database()) == KivoStoreDialect::Kind::PostgreSQL;
    if (!m_shared)
        return;
    KIVO_LOG(kModule, "[%s][%s] shared store: running meetings are served by one server each; this one is reached at %s",
             qUtf8Printable(m_self.toString()));
    m_check.start();
}

qint64 RiloRoomOwners::sessionId() const
{
    return RiloRoomStore::sessionId();
}

void RiloRoomOwners::loseAll(const char *why)
{
    if (m_owned.isEmpty())
        return;
    const QStringList meetings = m_owned.values();
    // Cleared now though lost() comes later: holds() says no from here on, and a second loseAll()
    // before the signal finds nothing to tell again.
    m_owned.clear();
    KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] %s: the %d running meeting(s) served here are given up", why,
                   meetings.size());
    // Told once the caller (a write of the store, perhaps) is done.
    QMetaObject::invokeMethod(this, [this, meetings] { emit lost(meetings); }, Qt::QueuedConnection);
}

RiloRoomOwners::Claim RiloRoomOwners::claim(const QString &meeting, QUrl *owner)
{
    // PostgreSQL counts repeated locks of one session, so a meeting held already is not locked
    // again: release() unlocks once.
    if (!m_shared || m_owned.contains(meeting))
        return Claim::Owned;
    // Not before the store is reached again (check()).
    if (m_away)
        return Claim::Failed;
    QList<QVariantMap> rows;
    if (!KivoLocalBackend::exec(QStringLiteral("SELECT pg_try_advisory_lock(?) AS taken, pg_backend_pid() AS session"),
                                {lockKey(meeting)}, &rows)
        || rows.isEmpty()) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] meeting %s: who serves it cannot be read from the store",
                      qUtf8Printable(meeting));
        return Claim::Failed;
    }
    const qint64 session = rows.first().value(QStringLiteral("session")).toLongLong();
    // Compared before the new meeting is added to m_owned, or it would be given up along with the
    // old ones.
    if (session != m_session) {
        // A new store session holds none of the locks the old one took.
        loseAll("the connection to the store was made anew");
        m_session = session;
    }
    if (rows.first().value(QStringLiteral("taken")).toBool()) {
        if (!m_store->recordOwner(meeting, m_self.toString())) {
            // Without its address on record the others could not learn who serves the meeting, so
            // the lock is given back at once.
            KivoLocalBackend::exec(QStringLiteral("SELECT pg_advisory_unlock(?)"), {lockKey(meeting)});
            return Claim::Failed;
        }
        m_owned.insert(meeting);
        return Claim::Owned;
    }
    const QUrl at(m_store->ownerOf(meeting), QUrl::StrictMode);
    // Its owner has not written its address yet (or this server's own is left from before).
    if (!at.isValid() || at.isEmpty() || at == m_self)
        return Claim::Failed;
    if (owner)
        *owner = at;
    return Claim::Elsewhere;
}

QStringList RiloRoomOwners::unowned(const QStringList &meetings)
{
    QStringList free;
    if (!m_shared)
        return free;
    // The advisory locks granted in this database: a 64-bit key is listed as its high 32 bits
    // (classid) and its low 32 bits (objid), objsubid 1.
    QList<QVariantMap> rows;
    // A failed query gives an empty list, as if every meeting were held, so nothing is taken up on
    // a guess.
    if (!KivoLocalBackend::exec(QStringLiteral("SELECT classid::bigint AS high, objid::bigint AS low FROM pg_locks"
                                               " WHERE locktype = 'advisory' AND objsubid = 1 AND granted"
                                               " AND database = (SELECT oid FROM pg_database WHERE datname = current_database())"),
                                {}, &rows))
        return free;
    QSet<qint64> held;
    held.reserve(rows.size());
    for (const QVariantMap &row : qAsConst(rows)) {
        const quint64 high = row.value(QStringLiteral("high")).toULongLong();
        const quint64 low = row.value(QStringLiteral("low")).toULongLong();
        // Joined unsigned, then read as signed like the result of lockKey(): high 0xffffffff and
        // low 0xfffffffe make 0xfffffffffffffffe, which is -2.
        held.insert(static_cast<qint64>((high << 32) | (low & 0xffffffffu)));
    }
    for (const QString &meeting : meetings) {
        if (!m_owned.contains(meeting) && !held.contains(lockKey(meeting)))
            free.append(meeting);
    }
    return free;
}

void RiloRoomOwners::release(const QString &meeting)
{
    if (!m_shared || !m_owned.remove(meeting))
        return;
    // The record goes while the lock is still held, before another server can claim the meeting
    // and write its own.
    m_store->forgetOwner(meeting, m_self.toString());
    KivoLocalBackend::exec(QStringLiteral("SELECT pg_advisory_unlock(?)"), {lockKey(meeting)});
    KIVO_LOG(kModule, "[%s][%s] meeting %s is no longer served here", qUtf8Printable(meeting));
}

bool RiloRoomOwners::holds(const QString &meeting)
{
    if (!m_shared)
        return true;
    if (!m_owned.contains(meeting))
        return false;
    if (m_sessionAsked)
        return true;
    if (sessionId() == m_session) {
        // A good answer stands until the event loop runs the queued call that clears the flag, so
        // many holds() in a row ask for the session once.
        m_sessionAsked = true;
        QMetaObject::invokeMethod(this, [this] { m_sessionAsked = false; }, Qt::QueuedConnection);
        return true;
    }
    loseAll("the store session that holds the meetings is gone");
    return false;
}

void RiloRoomOwners::check()
{
    if (m_away && m_sinceTry.elapsed() < kivoScaledMs(m_retryMs))
        return;
    m_sinceTry.start();
    const qint64 session = sessionId();
    if (session == 0) {
        loseAll("the store cannot be reached");
        m_store->dropConnection();
        if (!m_away)
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] the store cannot be reached: tried again from now on, no meeting is"
                                   " served here until it is back");
        // Set before m_away changes: the first failure starts at kFirstRetryMs, and each further
        // one doubles the wait up to kMostRetryMs.
        m_retryMs = m_away ? qMin(m_retryMs * 2, kMostRetryMs) : kFirstRetryMs;
        m_away = true;
        return;
    }
    if (m_away) {
        m_away = false;
        KIVO_LOG(kModule, "[%s][%s] the store is reached again: meetings are served here again");
    }
    if (session != m_session) {
        loseAll("the connection to the store was made anew");
        m_session = session;
    }
    // Sent after every check that reached the store, not only after an outage.
    emit takeUpDue();
}
