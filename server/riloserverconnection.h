#pragma once
// One client connection of rilo-server: its socket, whether it said hello, the session bound to
// it after a sign-in, and its request budget (a token bucket: `burst` requests at once, refilled
// at `perSecond`). A connection read without a network has no socket: what is sent to it and its
// close go to its outlet instead.
// A connection on a socket whose TCP stream is known writes its text frames to that stream
// itself (a frame made once, wireFrame(), goes as it is to every connection it is sent to),
// beside what the WebSocket writes there (pings, the close); without it, and for texts larger
// than one frame of the WebSocket's own, they go through the WebSocket. The frames sent to such a
// connection wait in it until writeQueued() (the server calls it once a pass for every connection
// sent to) writes them together: on a plain TCP stream whose own buffer is empty, straight to the
// network in one call, and only what the network does not take then through the stream's buffer.

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWebSocketProtocol>

#include <functional>
#include <memory>
#include <vector>

class KivoAppDCContext;

class QHostAddress;
class QTcpSocket;
class QWebSocket;

class RiloServerConnection
{
public:
    struct Outlet
    {
        std::function<void(const QByteArray &frame)> send;
        std::function<void(QWebSocketProtocol::CloseCode code, const QString &reason)> close;
    };

    // `stream`: the TCP stream the socket was upgraded from (null: unknown).
    RiloServerConnection(QWebSocket *socket, int perSecond, int burst, QTcpSocket *stream = nullptr);
    // Without a socket: `peer` names it in log lines ("address:port").
    RiloServerConnection(const QString &peer, Outlet outlet, int perSecond, int burst);
    ~RiloServerConnection();
    RiloServerConnection(const RiloServerConnection &) = delete;
    RiloServerConnection &operator=(const RiloServerConnection &) = delete;

    // Null for a connection without a socket.
    QWebSocket *socket() const { return m_socket; }
    // "127.0.0.1:50312", for log lines.
    QString peer() const { return m_peer; }
    // The peer's address without the port: the connections of one address are counted together.
    QString address() const { return m_address; }
    // An address as address() gives it ("[..]" around an IPv6 one).
    static QString addressText(const QHostAddress &address);
    // What the caps per address count by: the address, or for IPv6 its /64 network ("[2001:db8::]/64"),
    // which one host holds as a whole.
    QString network() const { return m_network; }
    static QString networkText(const QHostAddress &address);
    // Milliseconds since the connection was made.
    qint64 ageMs() const { return m_clock.elapsed(); }

    // Sends one text frame (UTF-8 JSON); `wire`: the same made by wireFrame() (empty: made here
    // when needed). True when it waits for writeQueued() (see above).
    bool send(const QByteArray &frame, const QByteArray &wire = QByteArray());
    // Writes the frames that wait (nothing once the WebSocket is closing).
    void writeQueued();
    // writeQueued() in three steps, so that the middle one may run on another thread: the
    // socket's descriptor when the frames that wait may go straight to the network now (a plain
    // stream, open, its own buffer empty; -1: not), then writeDirect() with it, which touches no
    // Qt object (only the descriptor and the frames' bytes, from any thread, one at a time), then
    // finishQueued() on the connection's thread, which hands what the network left to the stream.
    int directDescriptor() const;
    void writeDirect(int descriptor);
    void finishQueued();
    bool hasQueued() const { return !m_queued.empty(); }
    // How many times frames that waited went out (one write of all that waited each time).
    qint64 writes() const { return m_writes; }
    // A text frame as it goes on the wire from a server (unmasked): its WebSocket header, then
    // the text. Empty for a text larger than kLargestWireFrame.
    static QByteArray wireFrame(const QByteArray &frame);
    // The largest text sent as one frame of this connection's own (QWebSocket's default frame).
    static constexpr int kLargestWireFrame = 512 * 1024;
    // Closes with a close frame (code and reason).
    void close(QWebSocketProtocol::CloseCode code, const QString &reason);
    // Bytes sent that still wait to go out on the network (those queued as well).
    qint64 pendingBytes() const;
    // The same as it was after the last write, with what was queued since: at least as much as
    // waits now (the stream's buffer only drains), and asked of no socket.
    qint64 pendingBytesAtMost() const { return m_queuedBytes + m_streamBytes; }
    // Hands the network what it takes now, without waiting (what is queued first).
    void flush();

    bool greeted = false;
    // Set when the peer stopped reading and the connection is being dropped, or once it has
    // closed: nothing more is sent.
    bool stalled = false;
    // The signed-in member of the session bound to this connection (0: none).
    quint32 memberId = 0;
    // Joined a meeting without signing in (a guest): it may stay as a member's may.
    bool guest = false;
    // Requests of a guest's join under way (their ids), until answered.
    QList<qint64> guestJoins;
    // Signed in, or a guest: not a stranger's connection any more.
    bool known() const { return memberId != 0 || guest; }
    QByteArray sessionToken;
    // Requests held back (RiloServer::holdRequests): whether, the messages waiting (or, for one
    // that could not wait, its refusal, which keeps its place), and their UTF-8 bytes.
    struct Waiting
    {
        QString message;
        QByteArray refusal;
    };
    bool requestsHeld = false;
    // Its time to sign in ran out while its requests were held for a sign-in: checked again once
    // that sign-in is answered.
    bool signInOverdue = false;
    QList<Waiting> waiting;
    qint64 waitingBytes = 0;
    // The backend core's context of this connection (made with its first request).
    std::shared_ptr<KivoAppDCContext> context;

    // Takes one request from the budget; false when it is spent (the request is refused).
    bool admit();
    // Refusals not paid off yet: each one adds one, and they are paid off at the sustained rate.
    // A client that sends now and then more than its budget pays them off; one that keeps
    // sending faster than twice the rate piles them up, whatever it gets through meanwhile.
    double unpaidRefusals() const { return m_unpaid; }
    // Refusals since the last one told in the log.
    int refusedUntold = 0;
    // When a refusal was last told (-1: never).
    qint64 refusalToldMs = -1;
    // Closed for flooding: what it still sends is dropped unread.
    bool closing = false;
    // In the server's list of connections with frames queued.
    bool listed = false;

private:
    QWebSocket *m_socket = nullptr;
    // The TCP stream under the socket (null: not known, frames go through the socket); the
    // socket owns it.
    QPointer<QTcpSocket> m_stream;
    // Written straight to the stream's socket when its own buffer is empty (not under TLS).
    bool m_plainStream = false;
    // The WebSocket is open (its state, kept as it changes: asked for every frame sent).
    bool m_open = false;
    QMetaObject::Connection m_stateWatch;
    std::vector<QByteArray> m_queued;
    qint64 m_queuedBytes = 0;
    // How far writeDirect() came: the first frame not wholly written, and what of it was.
    size_t m_writtenFrames = 0;
    qint64 m_writtenOffset = 0;
    // What waited in the stream's (or the WebSocket's) buffer after the last write.
    qint64 m_streamBytes = 0;
    qint64 m_writes = 0;
    Outlet m_outlet;
    QString m_peer;
    QString m_address;
    QString m_network;
    double m_perMs;
    double m_burst;
    double m_tokens;
    QElapsedTimer m_clock;
    qint64 m_lastMs = 0;
    double m_unpaid = 0;
    qint64 m_unpaidMs = 0;
};
