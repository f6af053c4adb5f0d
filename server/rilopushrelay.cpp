/*
 * Carries pushes between servers that share one database, through PostgreSQL's LISTEN and
 * pg_notify. publish() wraps a notice in a signed payload and sends it; onNotification() checks
 * the sign, origin, age and repetition of what arrives, and hear() hands the rest to the handler
 * of its kind. The signing key lives in the store and is read at every connect, before listening
 * starts. A refused or lost connection ends in goDown(), whose timer calls connectNow() again
 * until close() stops it.
 */
#include "server/rilopushrelay.h"

#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivolog.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

const char kModule[] = "RiloServer";
// Names in the JSON sent: kind, from and at stand in the signed text, push and sign in the
// envelope around it. Servers on one store must agree on them.
const char kKind[] = "kind";
const char kFrom[] = "from";
const char kAt[] = "at";
const char kPush[] = "push";
const char kSign[] = "sign";
const char kKeySetting[] = "push_key";

// The key comes as hex and is decoded first; the result is 64 lowercase hex digits, the form in
// which signs are sent, compared and remembered.
QByteArray signOf(const QByteArray &key, const QByteArray &text)
{
    return QMessageAuthenticationCode::hash(text, QByteArray::fromHex(key), QCryptographicHash::Sha256).toHex();
}

// Compares in a time that does not tell where two signs differ.
bool sameSign(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

QSqlDatabase openConnection(const QString &name, const KivoStoreServer &database)
{
    // A retry uses the same name again, so the connection of the last try is removed before a new
    // one is added. Whether opening worked is left to the caller to ask.
    if (QSqlDatabase::contains(name))
        QSqlDatabase::removeDatabase(name);
    QSqlDatabase db = database.addConnection(name);
    db.open();
    return db;
}

void dropConnection(const QString &name)
{
    if (name.isEmpty() || !QSqlDatabase::contains(name))
        return;
    // The handle is a temporary that is gone when this statement ends, since removeDatabase()
    // wants no handle of the connection still in use. The false keeps a closed connection from
    // being opened just to close it.
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
}

} // namespace

RiloPushRelay::RiloPushRelay(QObject *parent)
    : QObject(parent)
    , m_self(QUuid::createUuid().toString(QUuid::Id128))
{
    m_retry = new QTimer(this);
    m_retry->setSingleShot(true);
    connect(m_retry, &QTimer::timeout, this, &RiloPushRelay::connectNow);
    m_check = new QTimer(this);
    m_check->setInterval(kCheckMs);
    connect(m_check, &QTimer::timeout, this, &RiloPushRelay::check);
}

// Closing here removes the named connections, which Qt keeps in a global list and which would
// otherwise outlive the relay.
RiloPushRelay::~RiloPushRelay()
{
    close();
}

// The first try is made before this returns, so listeningChanged(true) may be emitted during the
// call; a failed try goes on by the timer.
void RiloPushRelay::open(const KivoStoreServer &database)
{
    close();
    if (!database.isSet())
        return;
    m_database = database;
    m_retryMs = kFirstRetryMs;
    connectNow();
}

void RiloPushRelay::close()
{
    m_retry->stop();
    m_check->stop();
    // Remembered so that the signal comes only if the relay was listening, and last, when the
    // state is already that of a closed relay.
    const bool was = m_listening;
    m_listening = false;
    if (!m_connection.isEmpty()) {
        if (QSqlDriver *driver = QSqlDatabase::database(m_connection, false).driver())
            driver->disconnect(this);
        dropConnection(m_connection);
        dropConnection(m_connection + QStringLiteral("_out"));
        m_connection.clear();
    }
    m_database = KivoStoreServer();
    if (was)
        emit listeningChanged(false);
}

void RiloPushRelay::serve(const QString &kind, Handler handler)
{
    m_handlers.insert(kind, std::move(handler));
}

void RiloPushRelay::connectNow()
{
    if (!m_database.isSet())
        return;
    // Made once per open() and kept over the retries, so that openConnection() finds and replaces
    // the old pair.
    if (m_connection.isEmpty())
        m_connection = QStringLiteral("rilo_push_") + QUuid::createUuid().toString(QUuid::Id128);
    // Two connections: one only listens, so that no query of this server's ever reads a
    // notification meant for the listener; the other publishes.
    QSqlDatabase db = openConnection(m_connection, m_database);
    QSqlDatabase out = openConnection(m_connection + QStringLiteral("_out"), m_database);
    if (!db.isOpen() || !out.isOpen()) {
        goDown(QStringLiteral("the database cannot be reached: ")
               + (db.isOpen() ? out : db).lastError().databaseText().trimmed());
        return;
    }
    // Read before LISTEN, because onNotification() refuses everything while there is no key.
    if (!readKey(out)) {
        goDown(QStringLiteral("the servers' key cannot be read from the store: ") + out.lastError().databaseText().trimmed());
        return;
    }
    QSqlDriver *driver = db.driver();
    driver->disconnect(this);
    // Connected before subscribing, so that no notification can arrive with nobody to take it.
    connect(driver, QOverload<const QString &, QSqlDriver::NotificationSource, const QVariant &>::of(&QSqlDriver::notification),
            this, &RiloPushRelay::onNotification);
    if (!driver->subscribeToNotification(QLatin1String(kChannel))) {
        goDown(QStringLiteral("LISTEN was refused: ") + driver->lastError().text());
        return;
    }
    m_listening = true;
    m_retryMs = kFirstRetryMs;
    m_check->start();
    if (m_outageLogged)
        KIVO_LOG(kModule, "[%s][%s] pushes of the other servers heard again (%d published meanwhile did not reach them)",
                 m_lost);
    else
        KIVO_LOG(kModule, "[%s][%s] pushes between servers through %s", qUtf8Printable(m_database.describe()));
    m_outageLogged = false;
    m_lost = 0;
    emit listeningChanged(true);
}

// Every server offers a random key, but the insert leaves an existing row alone: the first one
// stored wins, and all read that one back. 32 random bytes are filled as 8 words of 4 bytes and
// stored as 64 hex digits, hence the size asked for at the end.
bool RiloPushRelay::readKey(QSqlDatabase &db)
{
    QByteArray made(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(made.data()), made.size() / 4);
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO settings (key, value) VALUES (?, ?) ON CONFLICT (key) DO NOTHING"));
    insert.addBindValue(QLatin1String(kKeySetting));
    insert.addBindValue(QString::fromLatin1(made.toHex()));
    QSqlQuery read(db);
    read.prepare(QStringLiteral("SELECT value FROM settings WHERE key = ?"));
    read.addBindValue(QLatin1String(kKeySetting));
    if (!insert.exec() || !read.exec() || !read.next())
        return false;
    m_key = read.value(0).toString().toLatin1();
    return m_key.size() == 64;
}

// The first refusal is logged at once, later ones are only counted until the interval has passed.
// If three fall within it and another comes after it, that one is logged with the count 4.
void RiloPushRelay::ignore(const char *why)
{
    ++m_ignored;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (m_ignoredToldMs != 0 && now - m_ignoredToldMs < kNoteIntervalMs)
        return;
    KIVO_LOG_WARN(kModule, "[WARN][%s][%s] a push on the servers' channel %s: ignored (%d since last told)", why, m_ignored);
    m_ignored = 0;
    m_ignoredToldMs = now;
}

// Only sets the timer and never reconnects at once: check() and publish() still hold a query on a
// connection that connectNow() would remove.
void RiloPushRelay::goDown(const QString &why)
{
    const bool was = m_listening;
    m_listening = false;
    m_check->stop();
    // One warning per outage; connectNow() clears the flag when it succeeds, so failed retries in
    // between stay quiet.
    if (!m_outageLogged) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] pushes of the other servers not heard: %s (trying again)", qUtf8Printable(why));
        m_outageLogged = true;
    }
    m_retry->start(m_retryMs);
    // The wait just started keeps its length and the next one doubles: a first wait of w is
    // followed by 2w, then 4w, up to kMostRetryMs.
    m_retryMs = std::min(m_retryMs * 2, kMostRetryMs);
    if (was)
        emit listeningChanged(false);
}

// A listener that hears nothing looks the same whether the channel is quiet or the connection is
// dead, so both connections are asked a trivial query.
void RiloPushRelay::check()
{
    if (!m_listening)
        return;
    QSqlQuery listener(QSqlDatabase::database(m_connection, false));
    QSqlQuery q(QSqlDatabase::database(m_connection + QStringLiteral("_out"), false));
    if (!listener.exec(QStringLiteral("SELECT 1")) || !q.exec(QStringLiteral("SELECT 1")))
        goDown(QStringLiteral("the connection to the database was lost"));
}

// True means that the database took the notice, not that another server heard it. Notices that
// fail during an outage are counted, not kept for later.
bool RiloPushRelay::publish(const QString &kind, const QJsonObject &fields)
{
    if (!m_database.isSet())
        return false;
    QJsonObject notice = fields;
    // Inserted after the caller's fields, so a field of the same name is overwritten.
    notice.insert(QLatin1String(kKind), kind);
    notice.insert(QLatin1String(kFrom), m_self);
    notice.insert(QLatin1String(kAt), QDateTime::currentMSecsSinceEpoch());
    const QByteArray text = QJsonDocument(notice).toJson(QJsonDocument::Compact);
    // The signed text travels as a string inside the envelope, so the receiver checks the very
    // bytes that were signed and does not depend on how JSON is written out again.
    const QByteArray payload = QJsonDocument(QJsonObject{{QLatin1String(kPush), QString::fromUtf8(text)},
                                                         {QLatin1String(kSign), QString::fromLatin1(signOf(m_key, text))}})
                                   .toJson(QJsonDocument::Compact);
    // Measures the whole envelope, in which each quote of the text is escaped, so the fields
    // themselves must stay below the limit. Such a push is not counted as lost, as no retry would
    // help it.
    if (payload.size() > kMostPayloadBytes) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] push %s of %d bytes is too large for the other servers: not sent",
                      qUtf8Printable(kind), int(payload.size()));
        return false;
    }
    if (!m_listening) {
        ++m_lost;
        return false;
    }
    QSqlQuery q(QSqlDatabase::database(m_connection + QStringLiteral("_out"), false));
    // The function is used because the NOTIFY statement takes no bound values.
    q.prepare(QStringLiteral("SELECT pg_notify(?, ?)"));
    q.addBindValue(QString::fromLatin1(kChannel));
    q.addBindValue(QString::fromUtf8(payload));
    if (!q.exec()) {
        ++m_lost;
        goDown(QStringLiteral("the connection to the database was lost"));
        return false;
    }
    return true;
}

void RiloPushRelay::onNotification(const QString &name, QSqlDriver::NotificationSource source, const QVariant &payload)
{
    Q_UNUSED(source)
    if (name != QLatin1String(kChannel))
        return;
    // Only what a server of this store signed, once, and lately.
    const QJsonObject outer = KivoJsonReader::read(payload.toString().toUtf8()).object();
    // A malformed payload leaves text and sign empty, and an empty sign fails on its size against
    // the 64 digits expected.
    const QByteArray text = outer.value(QLatin1String(kPush)).toString().toUtf8();
    const QByteArray sign = outer.value(QLatin1String(kSign)).toString().toLatin1();
    if (m_key.isEmpty() || !sameSign(sign, signOf(m_key, text))) {
        ignore("that no server of this store signed");
        return;
    }
    const QJsonObject notice = KivoJsonReader::read(text).object();
    // Its own come back too: the server told its connections already.
    if (notice.value(QLatin1String(kFrom)).toString() == m_self)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 at = qint64(notice.value(QLatin1String(kAt)).toDouble());
    // Forgets a sign only once its notice is too old for the check below, so a repeat is refused
    // by one test or the other. The time kept is the sender's: a notice stamped ahead of this
    // clock is remembered that much longer.
    for (auto it = m_heard.begin(); it != m_heard.end();) {
        if (now - it.value() > kMostAgeMs)
            it = m_heard.erase(it);
        else
            ++it;
    }
    // The difference counts both ways, so the servers' clocks must agree to within kMostAgeMs. A
    // notice without a time reads as 0 and is too old.
    if (std::abs(now - at) > kMostAgeMs || m_heard.contains(sign)) {
        ignore("sent again or too old");
        return;
    }
    m_heard.insert(sign, at);
    hear(QString::fromUtf8(text));
}

// Gives 0 for what cannot be a member id: 4294967295 is the largest taken, while 4294967296, 0 and
// negative numbers all give 0.
quint32 RiloPushRelay::memberId(const QJsonValue &value)
{
    const qint64 id = KivoJsonReader::wholeNumber(value);
    return id > 0 && id <= qint64(std::numeric_limits<quint32>::max()) ? quint32(id) : 0;
}

void RiloPushRelay::hear(const QString &payload)
{
    QJsonParseError error{};
    const QJsonDocument document = KivoJsonReader::read(payload.toUtf8(), &error);
    if (document.object().value(QLatin1String(kFrom)).toString() == m_self)
        return;
    // Looked up before the parse error is tested, which is harmless: a failed parse gives an empty
    // object and so an empty kind. The handler gets the whole notice, with kind, from and at
    // beside the publisher's fields.
    const QString kind = document.object().value(QLatin1String(kKind)).toString();
    const auto handler = m_handlers.constFind(kind);
    if (error.error != QJsonParseError::NoError || !document.isObject() || handler == m_handlers.constEnd()) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] a push of another server that this one does not know: ignored");
        return;
    }
    (*handler)(document.object());
}
