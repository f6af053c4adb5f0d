#pragma once
// What rilo-server is told at start: the config file (ini, group [server]) first, then the
// command line, which wins. Keys and options:
//   listen             "ADDRESS:PORT" ("[::1]:PORT" for IPv6); port 0 picks a free one
//   store              the store's folder (its SQLite file and the backend's own files)
//   cert, key          PEM certificate and private key: the server speaks wss
//   log                the log file (empty: standard error)
//   keys               a file of the secrets (see below), apart from the config so that the
//                      config may be a packaged file anyone may read
//   log_level          notice (the default) or debug (or --debug): debug adds a line for every
//                      request
//   log_lines_per_second
//                      the most notice lines written to the log a second (200; 0: no bound);
//                      those past it are left out and counted in the next line
//   max_frame_bytes    largest message a client may send (bigger: the connection is closed)
//   requests_per_second, request_burst
//                      per connection: the sustained rate and the burst a client may send
//   send_queue_bytes   per connection: the most bytes that may wait to be sent to a client that
//                      does not read them (more when a further message comes: the connection
//                      is dropped)
//   connections_per_address
//                      the most connections open at once from one address (more are refused;
//                      0: no limit)
// What strangers may take, and what they may try (times in seconds, fractions allowed):
//   demo_data          true (or --demo-data): a new store is seeded with the demo company, and
//                      its members get passwords made at random at the first start, written only
//                      to the owner-only file demo-accounts.txt of the store folder (default
//                      false: a server store has no demo data)
//   max_connections    connections at once, those still in their handshake included (0, the
//                      default: as many as the descriptor limit leaves room for; a larger
//                      number is lowered to that)
//   handshakes_per_address, handshake_timeout_seconds
//                      connections of one address still in their TCP, TLS or WebSocket
//                      handshake at once (8), and how long one may take (5)
//   stranger_connections, sign_in_seconds
//                      connections without a session that have not joined as a guest (those
//                      in their handshake included) kept at once (0, the default: half of the
//                      connections the server takes; past it a new connection takes the place
//                      of the oldest of the address holding most), and how long one may stay so
//                      (30; a sign-in under way then is answered first, the connection closed
//                      after it unless it signed in)
//   refusals_before_close
//                      a connection is closed once it has this many refused requests unpaid:
//                      each refusal adds one, and they are paid off at requests_per_second (1000)
//   password_slots, password_wait_seconds
//                      passwords checked or hashed at once on the whole server (8); the others
//                      wait, taken in turn from each address, and one that waited longer than
//                      password_wait_seconds (10) is refused as busy
//   codes_per_recipient, codes_per_address, code_failures_per_recipient,
//   code_failures_per_address
//                      verification codes sent to one phone number or mail address (5) and asked
//                      for from one address (20) per window; wrong codes entered for one number
//                      or mail address (10: then its code sign-ins are locked for a window) and
//                      from one address (30) per window
//   password_failures, password_failures_per_address, meeting_password_failures,
//   meeting_password_failures_per_address
//                      wrong passwords of one account (5) or from one address (20), and wrong
//                      meeting passwords of one meeting (5) or from one address (20), before
//                      each further try waits a back-off
//   attempt_window_seconds, backoff_seconds, backoff_most_seconds
//                      the window of those counts (3600), the back-off's first wait (1), which
//                      doubles with each further failure up to the longest (900)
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
// admin key: a secret, so again only from an owner-only config file). Several Janus instances
// are a list of urls separated by commas (client_url then empty or a list as long, in the same
// order; admin_key and room_key are the same for all): janus holds the first, janusMore the
// others (see RiloJanusPool). Both addresses are wss://
// unless their host is a loopback address or one that plain_hosts (a list) names as reached
// over a trusted network. Without it meetings run without media.
//
// Servers that share a PostgreSQL store (a cluster) serve each running meeting from one of
// them, its owner; the group [cluster] says how clients reach this one: advertised_url (a
// ws:// or wss:// address with its port; default: the address it listens on), the address
// the others send a meeting's members to when this server owns it.
//
// Verification codes and the members' invitations: the group [mail], key sendmail (a mail
// program with sendmail's command line, e.g. /usr/bin/msmtp, or the set-id sendmail of exim4
// or postfix where the server runs without the service's sandbox;
// absolute path), from (the sender's address; default: the mail program's) and server_address
// (the ws:// or wss:// address members give their client, named in invitations; default: the
// [cluster] advertised_url, else the address listened on). Without sendmail, codes go to the
// store folder's outbox file verification-outbox.txt, for trials (see KivoAppDCDelivery); with
// it, codes for phone numbers are refused, as nothing here sends text messages.
//
// The keys file (ini, owner-only, unknown groups and keys refused) holds [janus] admin_key and
// room_key (for every instance) and [postgresql] password; they win over the same keys of the
// config file. The packaged service's set-up makes it with fresh keys at the first start.
//
// Where documents are kept: the group [documents], key folder (relative paths from the config
// file's folder; default: the store folder). The document store is "<folder>/kivodocs". Servers
// that share a PostgreSQL store and serve each other's members name one shared folder here (the
// same on every server, e.g. a network file system mounted at the same place), so that a
// document converted through one is fetched through any.

#include "platform/kivoappdc/kivoappdcattempts.h"
#include "platform/kivoappdc/kivoappdcdelivery.h"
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
    bool debugLog = false;
    int logLinesPerSecond = 200;
    qint64 maxFrameBytes = 1024 * 1024;
    int requestsPerSecond = 50;
    int requestBurst = 200;
    qint64 sendQueueBytes = 16 * 1024 * 1024;
    // The writes of a pass to this many connections or more are spread over helper threads
    // (RiloSocketWriters): this many of them (-1: one fewer than the cores the process may run on,
    // at most three; 0: none).
    int writesSpreadFrom = 64;
    int writeHelpers = -1;
    int connectionsPerAddress = 64;
    // Documents and rooms.
    qint64 documentQuotaBytes = 1LL << 30;
    int uploadIdleSeconds = 60;
    int conversionSeconds = 60;
    int roomModules = 100;
    qint64 roomModuleBytes = 4 * 1024 * 1024;
    KivoStoreServer database;
    RiloJanusRooms::Settings janus;
    QUrl advertisedUrl; // empty: the address listened on
    QString documentsFolder; // [documents] folder; empty: the store folder
    QString documentsFolderOrStore() const { return documentsFolder.isEmpty() ? store : documentsFolder; }
    QList<RiloJanusRooms::Settings> janusMore;
    KivoAppDCDelivery::Settings mail; // [mail] sendmail and from
    QString mailServerAddress;        // [mail] server_address
    // The address members give their client: server_address, else advertised_url, else the
    // address listened on.
    QString clientAddress() const;
    // Every instance: janus, then janusMore.
    QList<RiloJanusRooms::Settings> janusInstances() const { return QList<RiloJanusRooms::Settings>{janus} + janusMore; }
    // What strangers may take and try (the keys above).
    bool demoData = false;
    int maxConnections = 0;
    int handshakesPerAddress = 8;
    int handshakeTimeoutMs = 5000;
    int strangerConnections = 0;
    int signInTimeoutMs = 30000;
    int refusalsBeforeClose = 1000;
    int passwordSlots = 8;
    int passwordWaitMs = 10000;
    KivoAppDCAttempts::Settings attempts = servedAttempts();
    static KivoAppDCAttempts::Settings servedAttempts();

    // Reads the command line (arguments()[0] is the program); false with *error on a bad
    // option, value or config file. *help: only the usage or the version was asked for (in
    // *error, to be printed as it is).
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
    // The keys of what strangers may take and try, in the current group.
    static QStringList strangerKeys();
    bool readStrangerLimits(const QSettings &ini, const QString &path, QString *error);
    bool readJanus(QSettings &ini, const QString &path, QString *error);
    bool readCluster(QSettings &ini, const QString &path, QString *error);
    bool readDocuments(QSettings &ini, const QString &path, QString *error);
    bool readMail(QSettings &ini, const QString &path, QString *error);
    // The keys file named by [server] keys.
    bool readKeys(const QString &path, QString *error);
    // The document and room limits of the [server] group.
    bool readDocumentAndRoomLimits(const QSettings &ini, const QString &path, QString *error);
};
