/*
 * Batches text frames for one client and meters that client's requests. Frames taken by send()
 * stay in m_queued until writeQueued() runs directDescriptor(), writeDirect() and finishQueued()
 * in that order, with m_writtenFrames and m_writtenOffset carrying the progress from the second
 * step to the third. A frame that cannot be queued, a close and a flush all write the queue first,
 * which keeps messages in the order they were sent. admit() stands apart and works only on the
 * clock and the counts.
 */
#include "server/riloserverconnection.h"

#include <QHostAddress>
#include <QSslSocket>
#include <QTcpSocket>
#include <QWebSocket>

#include <algorithm>

#include <cerrno>
#include <sys/socket.h>
#include <sys/uio.h>

RiloServerConnection::RiloServerConnection(QWebSocket *socket, int perSecond, int burst, QTcpSocket *stream)
    : m_socket(socket)
    , m_stream(stream)
    , m_plainStream(stream && !qobject_cast<QSslSocket *>(stream))
    , m_perMs(perSecond / 1000.0)
    , m_burst(burst)
    , m_tokens(burst)
{
    m_address = addressText(socket->peerAddress());
    m_network = networkText(socket->peerAddress());
    m_peer = QStringLiteral("%1:%2").arg(m_address).arg(socket->peerPort());
    // stateChanged reports only later changes, so without this read a socket already connected
    // would leave m_open false and its frames would never queue.
    m_open = socket->state() == QAbstractSocket::ConnectedState;
    m_stateWatch = QObject::connect(socket, &QWebSocket::stateChanged,
                                    [this](QAbstractSocket::SocketState state) { m_open = state == QAbstractSocket::ConnectedState; });
    m_clock.start();
}

RiloServerConnection::~RiloServerConnection()
{
    // The lambda captures this and has no context object to end it, so a socket that outlives the
    // connection would otherwise write m_open into freed memory.
    QObject::disconnect(m_stateWatch);
}

// The cut is at the last colon, so those inside an IPv6 address survive: "[::1]:5000" gives
// "[::1]".
RiloServerConnection::RiloServerConnection(const QString &peer, Outlet outlet, int perSecond, int burst)
    : m_outlet(std::move(outlet))
    , m_peer(peer)
    , m_address(peer.left(peer.lastIndexOf(QLatin1Char(':'))))
    , m_network(m_address)
    , m_perMs(perSecond / 1000.0)
    , m_burst(burst)
    , m_tokens(burst)
{
    m_clock.start();
}

QString RiloServerConnection::addressText(const QHostAddress &address)
{
    return address.protocol() == QAbstractSocket::IPv6Protocol ? QStringLiteral("[%1]").arg(address.toString())
                                                                 : address.toString();
}

QString RiloServerConnection::networkText(const QHostAddress &address)
{
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return addressText(address);
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped)
        return QHostAddress(v4).toString();
    Q_IPV6ADDR bytes = address.toIPv6Address();
    for (int i = 8; i < 16; ++i)
        bytes[i] = 0;
    return QStringLiteral("[%1]/64").arg(QHostAddress(bytes).toString());
}

QByteArray RiloServerConnection::wireFrame(const QByteArray &frame)
{
    const int size = frame.size();
    if (size > kLargestWireFrame)
        return QByteArray();
    QByteArray wire;
    wire.reserve(size + 10);
    wire.append(char(0x81)); // the whole message in this frame, text
    // The length takes one, three or nine bytes, high byte first: a text of 300 bytes starts 0x81,
    // 126, 1, 44, since 300 is 1 * 256 + 44.
    if (size < 126) {
        wire.append(char(size));
    } else if (size <= 0xFFFF) {
        wire.append(char(126));
        wire.append(char(size >> 8));
        wire.append(char(size & 0xFF));
    } else {
        wire.append(char(127));
        // Widened to 64 bits first, because shifting a 32-bit int by 56 is undefined.
        for (int shift = 56; shift >= 0; shift -= 8)
            wire.append(char((qint64(size) >> shift) & 0xFF));
    }
    wire.append(frame);
    return wire;
}

bool RiloServerConnection::send(const QByteArray &frame, const QByteArray &wire)
{
    // Once the WebSocket closes (a close frame sent or received) only it writes to the stream.
    if (m_stream && frame.size() <= kLargestWireFrame && m_open) {
        m_queued.push_back(wire.isEmpty() ? wireFrame(frame) : wire);
        m_queuedBytes += m_queued.back().size();
        return true;
    }
    // What was queued before goes first.
    writeQueued();
    if (m_socket) {
        m_socket->sendTextMessage(QString::fromUtf8(frame));
        m_streamBytes = m_stream ? m_stream->bytesToWrite() : m_socket->bytesToWrite();
    } else if (m_outlet.send) {
        m_outlet.send(frame);
    }
    return false;
}

void RiloServerConnection::writeQueued()
{
    if (m_queued.empty())
        return;
    const int descriptor = directDescriptor();
    if (descriptor >= 0)
        writeDirect(descriptor);
    finishQueued();
}

int RiloServerConnection::directDescriptor() const
{
    // Bytes still in the stream's buffer came earlier and would be overtaken by a direct write;
    // under TLS a direct write would put plain text among the encrypted records.
    if (m_queued.empty() || !m_stream || !m_open || !m_plainStream || m_stream->bytesToWrite() != 0)
        return -1;
    return int(m_stream->socketDescriptor());
}

void RiloServerConnection::writeDirect(int descriptor)
{
    // Straight to the network, as much as it takes now (the socket does not block).
    const std::vector<QByteArray> &queued = m_queued;
    size_t next = m_writtenFrames;
    qint64 offset = m_writtenOffset; // of the frame `next` already written
    constexpr size_t kAtOnce = 64;
    iovec parts[kAtOnce];
    while (next < queued.size()) {
        size_t count = 0;
        size_t offered = 0;
        for (size_t i = next; i < queued.size() && count < kAtOnce; ++i, ++count) {
            const qint64 skip = i == next ? offset : 0;
            parts[count].iov_base = const_cast<char *>(queued[i].constData() + skip);
            parts[count].iov_len = size_t(queued[i].size() - skip);
            offered += parts[count].iov_len;
        }
        msghdr message = {};
        message.msg_iov = parts;
        message.msg_iovlen = count;
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE, which by
        // default ends the process.
        const ssize_t written = ::sendmsg(descriptor, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written < 0 && errno == EINTR)
            continue;
        // Full, or failed: the rest goes through the stream, which tells a failure as it does.
        if (written <= 0)
            break;
        // Spreads the accepted bytes over the frames: with frames of 100 and 200 bytes and 250
        // written, the first is finished, next moves to the second and offset becomes 150.
        size_t left = size_t(written);
        while (left > 0) {
            const size_t rest = size_t(queued[next].size() - offset);
            if (left < rest) {
                offset += qint64(left);
                break;
            }
            left -= rest;
            offset = 0;
            ++next;
        }
        if (size_t(written) < offered)
            break;
    }
    m_writtenFrames = next;
    m_writtenOffset = offset;
}

void RiloServerConnection::finishQueued()
{
    // Emptied as it returns, keeping its room for the next pass.
    struct Emptied
    {
        // A guard, so that the early return below clears the queue and the progress too; stale
        // progress would skip frames of the next batch.
        RiloServerConnection &c;
        ~Emptied()
        {
            c.m_queued.clear();
            c.m_writtenFrames = 0;
            c.m_writtenOffset = 0;
        }
    } emptied{*this};
    m_queuedBytes = 0;
    if (!m_queued.empty())
        ++m_writes;
    // A WebSocket closing has written its close frame: nothing may follow it.
    if (m_queued.empty() || !m_stream || !m_open)
        return;
    size_t next = m_writtenFrames;
    // The offset counts for the first frame only; if writeDirect() did not run, both marks are
    // zero and every frame goes out whole.
    for (qint64 offset = m_writtenOffset; next < m_queued.size(); ++next, offset = 0)
        m_stream->write(m_queued[next].constData() + offset, m_queued[next].size() - offset);
    m_streamBytes = m_stream->bytesToWrite();
}

void RiloServerConnection::close(QWebSocketProtocol::CloseCode code, const QString &reason)
{
    writeQueued();
    if (m_socket)
        m_socket->close(code, reason);
    else if (m_outlet.close)
        m_outlet.close(code, reason);
}

qint64 RiloServerConnection::pendingBytes() const
{
    return m_queuedBytes + (m_stream ? m_stream->bytesToWrite() : m_socket ? m_socket->bytesToWrite() : 0);
}

void RiloServerConnection::flush()
{
    writeQueued();
    if (m_stream)
        m_stream->flush();
    else if (m_socket)
        m_socket->flush();
}

bool RiloServerConnection::admit()
{
    const qint64 now = m_clock.elapsed();
    m_tokens = std::min(m_burst, m_tokens + (now - m_lastMs) * m_perMs);
    m_lastMs = now;
    if (m_tokens < 1.0) {
        // The debt shrinks with the time since the last refusal, not below zero, then grows by
        // one: at 10 a second, two refusals 50 ms apart leave 1 - 0.5 + 1 = 1.5.
        m_unpaid = std::max(0.0, m_unpaid - (now - m_unpaidMs) * m_perMs) + 1.0;
        m_unpaidMs = now;
        return false;
    }
    m_tokens -= 1.0;
    return true;
}
