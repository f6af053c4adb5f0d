#include "server/riloserverconnection.h"

#include <QWebSocket>

#include <algorithm>

RiloServerConnection::RiloServerConnection(QWebSocket *socket, int perSecond, int burst)
    : m_socket(socket)
    , m_perMs(perSecond / 1000.0)
    , m_burst(burst)
    , m_tokens(burst)
{
    const QHostAddress a = socket->peerAddress();
    m_peer = QStringLiteral("%1:%2")
                 .arg(a.protocol() == QAbstractSocket::IPv6Protocol ? QStringLiteral("[%1]").arg(a.toString())
                                                                    : a.toString())
                 .arg(socket->peerPort());
    m_clock.start();
}

bool RiloServerConnection::admit()
{
    const qint64 now = m_clock.elapsed();
    m_tokens = std::min(m_burst, m_tokens + (now - m_lastMs) * m_perMs);
    m_lastMs = now;
    if (m_tokens < 1.0) {
        ++m_refusedInARow;
        return false;
    }
    m_tokens -= 1.0;
    m_refusedInARow = 0;
    return true;
}
