/*
 * Holds one chat message's fields and gives shared messages a total order, by time first and by a
 * serial taken at construction when times tie.
 */
#include "platform/kivoroomengine/kivomessagemodelqt.h"

#include <QDateTime>

#include <atomic>

namespace {
// Relaxed order is enough: the atomic add alone gives concurrent constructors different numbers,
// and no other data is published through it.
std::atomic<quint64> g_nextSerial{1};
} // namespace

KivoMessageModelQt::KivoMessageModelQt(int type, QObject *parent)
    : QObject(parent)
    , m_serial(g_nextSerial.fetch_add(1, std::memory_order_relaxed))
    , m_type(type)
{
}

KivoMessageModelQt::~KivoMessageModelQt() = default;

quint64 KivoMessageModelQt::serial() const { return m_serial; }
int KivoMessageModelQt::type() const { return m_type; }
int KivoMessageModelQt::category() const { return m_category; }
void KivoMessageModelQt::setCategory(int category) { m_category = category; }
qint64 KivoMessageModelQt::time() const { return m_time; }
// Sorted containers compare through the shared object, so changing the time of a message they hold
// breaks their order.
void KivoMessageModelQt::setTime(qint64 ms) { m_time = ms; }
QString KivoMessageModelQt::userId() const { return m_userId; }
void KivoMessageModelQt::setUserId(const QString &id) { m_userId = id; }
QString KivoMessageModelQt::userName() const { return m_userName; }
void KivoMessageModelQt::setUserName(const QString &name) { m_userName = name; }
int KivoMessageModelQt::status() const { return m_status; }
void KivoMessageModelQt::setStatus(int status) { m_status = status; }
quint64 KivoMessageModelQt::id() const { return m_id; }
void KivoMessageModelQt::setId(quint64 id) { m_id = id; }
QString KivoMessageModelQt::bigId() const { return m_bigId; }
void KivoMessageModelQt::setBigId(const QString &id) { m_bigId = id; }

QString KivoMessageModelQt::timeString(const QSharedPointer<KivoMessageModelQt> &message, const QString &format)
{
    if (!message)
        return QString();
    // A time never set is 0 and gives the epoch's text, not an empty string.
    return QDateTime::fromMSecsSinceEpoch(message->time()).toString(format);
}

bool operator<(const QSharedPointer<KivoMessageModelQt> &a, const QSharedPointer<KivoMessageModelQt> &b)
{
    // Two nulls are equivalent (false both ways); a null precedes any message.
    if (!a || !b)
        return !a && b;
    if (a->time() != b->time())
        return a->time() < b->time();
    // Serials differ, so two messages of time 1000 with serials 4 and 7 both stay in a set, 4
    // first.
    return a->serial() < b->serial();
}
