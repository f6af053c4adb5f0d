#include "server/riloserverconnection.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QWebSocket>

#include <algorithm>

RiloServerConnection::RiloServerConnection(QWebSocket *socket, int perSecond, int burst, QTcpSocket *stream)
    : m_socket(socket)
    , m_stream(stream)
    , m_perMs(perSecond / 1000.0)
    , m_burst(burst)
    , m_tokens(burst)
{
    m_address = addressText(socket->peerAddress());
    m_network = networkText(socket->peerAddress());
    m_peer = QStringLiteral("%1:%2").arg(m_address).arg(socket->peerPort());
    m_clock.start();
}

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
    if (size < 126) {
        wire.append(char(size));
    } else if (size <= 0xFFFF) {
        wire.append(char(126));
        wire.append(char(size >> 8));
        wire.append(char(size & 0xFF));
    } else {
        wire.append(char(127));
        for (int shift = 56; shift >= 0; shift -= 8)
            wire.append(char((qint64(size) >> shift) & 0xFF));
    }
    wire.append(frame);
    return wire;
}

void RiloServerConnection::send(const QByteArray &frame, const QByteArray &wire)
{
    // Once the WebSocket closes (a close frame sent or received) only it writes to the stream.
    if (m_stream && frame.size() <= kLargestWireFrame && m_socket->state() == QAbstractSocket::ConnectedState) {
        m_stream->write(wire.isEmpty() ? wireFrame(frame) : wire);
        return;
    }
    if (m_socket)
        m_socket->sendTextMessage(QString::fromUtf8(frame));
    else if (m_outlet.send)
        m_outlet.send(frame);
}

void RiloServerConnection::close(QWebSocketProtocol::CloseCode code, const QString &reason)
{
    if (m_socket)
        m_socket->close(code, reason);
    else if (m_outlet.close)
        m_outlet.close(code, reason);
}

qint64 RiloServerConnection::pendingBytes() const
{
    return m_stream ? m_stream->bytesToWrite() : m_socket ? m_socket->bytesToWrite() : 0;
}

void RiloServerConnection::flush()
{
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
        m_unpaid = std::max(0.0, m_unpaid - (now - m_unpaidMs) * m_perMs) + 1.0;
        m_unpaidMs = now;
        return false;
    }
    m_tokens -= 1.0;
    return true;
}
