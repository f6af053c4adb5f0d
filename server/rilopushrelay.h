#pragma once
// Pushes between the rilo-servers that share one PostgreSQL store. A change one server serves
// may concern members connected to another (a meeting created, changed, deleted or ended; an
// account signed in anew, which ends its sessions everywhere): the server tells its own
// connections and publishes the change on the channel "rilo_push" with PostgreSQL's NOTIFY;
// every server LISTENs on that channel through a connection of its own (on the server's
// thread, apart from the store's) and hands what comes to the handler of its kind (serve()).
// A server does not hear its own notifications (each carries its server's mark, "from").
//
// A notification is a JSON object {"kind":...,...} of at most kMostPayloadBytes, and holds no
// secret (no token, no password): PostgreSQL shows the channel to every role that listens. A
// server that hears of a sign-in checks its own connections' sessions against the store.
// PostgreSQL lets every role NOTIFY on every channel: what the servers publish is signed
// ({"push": the notice's text, "sign": its HMAC-SHA256}) with a key kept in the store's settings
// (made by the first server, read by the others), which only the servers' role may read, and
// carries its time ("at"). A notification without a right sign, older than kMostAgeMs, or one
// heard before (a copy sent again), is ignored (told once per kNoteIntervalMs with the count).
//
// With the SQLite store (one server alone) nothing is published nor heard. A connection to the
// database that is lost (or never made) is tried again after kFirstRetryMs, then at doubled
// waits up to kMostRetryMs; the outage is logged once. What is published while it is away does
// not reach the other servers (logged once per outage with the count).

#include "platform/localbackend/kivostoreserver.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSqlDriver>

#include <functional>

class QTimer;

class RiloPushRelay : public QObject
{
    Q_OBJECT
public:
    explicit RiloPushRelay(QObject *parent = nullptr);
    ~RiloPushRelay() override;

    // Listens on the database (nothing when it is not set: the SQLite store). Connects now
    // and goes on trying when it cannot.
    void open(const KivoStoreServer &database);
    void close();
    // Whether the notifications of the other servers are heard now.
    bool isListening() const { return m_listening; }

    using Handler = std::function<void(const QJsonObject &notice)>;
    // What another server published of that kind goes to the handler.
    void serve(const QString &kind, Handler handler);
    // Tells the other servers (fields holds no "kind"); false when it could not be sent (no
    // database, not connected, too large).
    bool publish(const QString &kind, const QJsonObject &fields);
    // A notice whose sign and age were checked (the text inside the signed envelope): read, and
    // given to the handler of its kind unless it is this server's own or nobody serves its kind.
    void hear(const QString &payload);
    // A member a notification names: its id when the value is a whole number from 1 to 2^32-1,
    // else 0 (none), never an id cut down to fit.
    static quint32 memberId(const QJsonValue &value);

    static constexpr const char *kChannel = "rilo_push";
    // PostgreSQL takes payloads shorter than 8000 bytes.
    static constexpr int kMostPayloadBytes = 7900;
    static constexpr int kFirstRetryMs = 500;
    static constexpr int kMostRetryMs = 5000;
    // A connection that looks open is checked so often (a database that restarted leaves it
    // dead without a word).
    static constexpr int kCheckMs = 5000;
    // How old a notification may be when it is heard, and how often ignored ones are told.
    static constexpr qint64 kMostAgeMs = 60000;
    static constexpr qint64 kNoteIntervalMs = 10000;

signals:
    // The notifications of the other servers are heard from now on (true), or no longer.
    void listeningChanged(bool listening);

private:
    void connectNow();
    void goDown(const QString &why);
    void check();
    void onNotification(const QString &name, QSqlDriver::NotificationSource source, const QVariant &payload);

    const QString m_self; // this server's mark on what it publishes
    KivoStoreServer m_database;
    QString m_connection; // the QSqlDatabase connection's name (empty: none)
    bool m_listening = false;
    QTimer *m_retry = nullptr;
    QTimer *m_check = nullptr;
    int m_retryMs = kFirstRetryMs;
    bool m_outageLogged = false;
    int m_lost = 0; // published while away, since the outage was logged
    QHash<QString, Handler> m_handlers;
    // The servers' key (hex), read from the store when connected.
    QByteArray m_key;
    // Signs heard within kMostAgeMs, with the time of their notice.
    QHash<QByteArray, qint64> m_heard;
    // Notifications ignored since the last time that was told, and when it was.
    int m_ignored = 0;
    qint64 m_ignoredToldMs = 0;
    bool readKey(QSqlDatabase &db);
    void ignore(const char *why);
};
