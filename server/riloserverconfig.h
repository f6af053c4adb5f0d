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
// Documents and rooms:
//   document_quota_bytes
//                      per member: the most bytes its documents may take in the document store,
//                      uploads under way counted at their announced size (more are refused;
//                      0: no limit)
//   upload_idle_seconds
//                      an upload that gets no part for this long is thrown away
//   conversion_seconds the time one conversion may take, from its start to its end (over it,
//                      it fails); each member has one conversion running at a time
//   room_modules, room_module_bytes
//                      per running meeting: the most sharing modules, and the most bytes
//                      their properties take together (more are refused); of the bytes at most
//                      a quarter of send_queue_bytes is served (roomModuleBytesServed)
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
    // Documents and rooms.
    qint64 documentQuotaBytes = 1LL << 30;
    int uploadIdleSeconds = 60;
    int conversionSeconds = 60;
    int roomModules = 100;
    qint64 roomModuleBytes = 4 * 1024 * 1024;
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
    // The largest message made for one client (a room's snapshot): half the send queue, so that
    // a client that gets one is still sent what follows it.
    qint64 largestMessageBytes() const;
    // The bytes a room's modules may take: room_module_bytes, at most half the largest message.
    qint64 roomModuleBytesServed() const;
    // "ws://127.0.0.1:8181" for the port given (the port actually bound).
    QString urlFor(quint16 boundPort) const;

    // "127.0.0.1:8181" -> address and port; false when it is none.
    static bool parseListen(const QString &text, QHostAddress *address, quint16 *port);

private:
    bool readDatabase(QSettings &ini, const QString &path, QString *error);
    bool readJanus(QSettings &ini, const QString &path, QString *error);
    // The document and room limits of the [server] group.
    bool readDocumentAndRoomLimits(const QSettings &ini, const QString &path, QString *error);
};
