#include "server/rilopushrelay.h"

#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivolog.h"

#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <limits>

namespace {

const char kModule[] = "RiloServer";
const char kKind[] = "kind";
const char kFrom[] = "from";

QSqlDatabase openConnection(const QString &name, const KivoStoreServer &database)
{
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

RiloPushRelay::~RiloPushRelay()
{
    close();
}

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
    QSqlDriver *driver = db.driver();
    driver->disconnect(this);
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

void RiloPushRelay::goDown(const QString &why)
{
    const bool was = m_listening;
    m_listening = false;
    m_check->stop();
    if (!m_outageLogged) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] pushes of the other servers not heard: %s (trying again)", qUtf8Printable(why));
        m_outageLogged = true;
    }
    m_retry->start(m_retryMs);
    m_retryMs = std::min(m_retryMs * 2, kMostRetryMs);
    if (was)
        emit listeningChanged(false);
}

void RiloPushRelay::check()
{
    if (!m_listening)
        return;
    QSqlQuery listener(QSqlDatabase::database(m_connection, false));
    QSqlQuery q(QSqlDatabase::database(m_connection + QStringLiteral("_out"), false));
    if (!listener.exec(QStringLiteral("SELECT 1")) || !q.exec(QStringLiteral("SELECT 1")))
        goDown(QStringLiteral("the connection to the database was lost"));
}

bool RiloPushRelay::publish(const QString &kind, const QJsonObject &fields)
{
    if (!m_database.isSet())
        return false;
    QJsonObject notice = fields;
    notice.insert(QLatin1String(kKind), kind);
    notice.insert(QLatin1String(kFrom), m_self);
    const QByteArray payload = QJsonDocument(notice).toJson(QJsonDocument::Compact);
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
    hear(payload.toString());
}

quint32 RiloPushRelay::memberId(const QJsonValue &value)
{
    const qint64 id = KivoJsonReader::wholeNumber(value);
    return id > 0 && id <= qint64(std::numeric_limits<quint32>::max()) ? quint32(id) : 0;
}

void RiloPushRelay::hear(const QString &payload)
{
    QJsonParseError error{};
    const QJsonDocument document = KivoJsonReader::read(payload.toUtf8(), &error);
    // Its own come back too: the server told its connections already.
    if (document.object().value(QLatin1String(kFrom)).toString() == m_self)
        return;
    const QString kind = document.object().value(QLatin1String(kKind)).toString();
    const auto handler = m_handlers.constFind(kind);
    if (error.error != QJsonParseError::NoError || !document.isObject() || handler == m_handlers.constEnd()) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] a push of another server that this one does not know: ignored");
        return;
    }
    (*handler)(document.object());
}
