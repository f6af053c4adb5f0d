#pragma once
// What rilo-server is told at start: the config file (ini, group [server]) first, then the
// command line, which wins. Keys and options:
//   listen             "ADDRESS:PORT" ("[::1]:PORT" for IPv6); port 0 picks a free one
//   store              the store's folder (its SQLite file and the backend's own files)
//   cert, key          PEM certificate and private key: the server speaks wss
//   log                the log file (empty: standard error)
//   max_frame_bytes    largest message a client may send (bigger: the connection is closed)
//   requests_per_second, request_burst
//                      per connection: the sustained rate and the burst a client may send
//   send_queue_bytes   per connection: the most bytes that may wait to be sent to a client that
//                      does not read them (more when a further message comes: the connection
//                      is dropped)
//   connections_per_address
//                      the most connections open at once from one address (more are refused;
//                      0: no limit)
// Without cert and key the server speaks plain ws, and then only on a loopback address.
//
// The store is an SQLite file in the store folder unless the config file's group [postgresql]
// names a database (keys host, port, database, user, password, options: see KivoStoreServer);
// then it is that PostgreSQL database and the folder keeps only the backend's own files. The
// password is read only from the config file (never from the command line, where every user
// sees it), and a config file that holds one must be owner-only: one that the group or others
// may read or write is refused.
//
// The media server is named by the group [janus]: url (Janus's WebSocket API, as the server
// reaches it), client_url (as clients reach it; default: url) and admin_key (the VideoRoom
// admin key: a secret, so again only from an owner-only config file). Both addresses are wss://
// unless their host is a loopback address or one that plain_hosts (a list) names as reached
// over a trusted network. Without it meetings run without media.

#include "platform/localbackend/kivostoreserver.h"
#include "server/rilojanusrooms.h"

#include <QHostAddress>
#include <QSettings>
#include <QString>
#include <QStringList>

class RiloServerConfig
{
public:
    QHostAddress address = QHostAddress(QHostAddress::LocalHost);
    quint16 port = 8181;
    QString store = QStringLiteral("rilo-server-store");
    QString cert;
    QString key;
    QString log;
    qint64 maxFrameBytes = 1024 * 1024;
    int requestsPerSecond = 50;
    int requestBurst = 200;
    qint64 sendQueueBytes = 16 * 1024 * 1024;
    int connectionsPerAddress = 64;
    KivoStoreServer database;
    RiloJanusRooms::Settings janus;

    // Reads the command line (arguments()[0] is the program); false with *error on a bad
    // option, value or config file. *help: only the usage was asked for (in *error).
    bool parse(const QStringList &arguments, QString *error, bool *help = nullptr);
    // Reads one config file into this object.
    bool readFile(const QString &path, QString *error);
    // Empty when the values can be served; else why not (plain ws off loopback, a key
    // without a certificate, limits out of range).
    QString check() const;
    bool secure() const;
    // "ws://127.0.0.1:8181" for the port given (the port actually bound).
    QString urlFor(quint16 boundPort) const;

    // "127.0.0.1:8181" -> address and port; false when it is none.
    static bool parseListen(const QString &text, QHostAddress *address, quint16 *port);

private:
    bool readDatabase(QSettings &ini, const QString &path, QString *error);
    bool readJanus(QSettings &ini, const QString &path, QString *error);
};
