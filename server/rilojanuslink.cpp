/*
 * Wraps one QWebSocket, made by the first open() and reused by later ones, and passes its signals
 * on as the link's own. Until then there is no socket: the link counts as closed, and sending or
 * aborting does nothing.
 */
#include "server/rilojanuslink.h"

#include <QNetworkRequest>
#include <QWebSocket>

RiloJanusLink::RiloJanusLink(QObject *parent)
    : QObject(parent)
{
}

RiloJanusLink::~RiloJanusLink()
{
    // Disconnected before the abort, which can make the socket emit disconnected(): the signal
    // would otherwise be passed on from a link already being destroyed.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void RiloJanusLink::open(const QNetworkRequest &request)
{
    // Made at the first use: a subclass that carries the messages otherwise never makes it.
    if (!m_socket) {
        m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
        connect(m_socket, &QWebSocket::connected, this, &RiloJanusLink::connected);
        connect(m_socket, &QWebSocket::disconnected, this, &RiloJanusLink::disconnected);
        connect(m_socket, &QWebSocket::textMessageReceived, this, &RiloJanusLink::textReceived);
        connect(m_socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
                [this](QAbstractSocket::SocketError) { emit failed(); });
    }
    m_socket->open(request);
}

bool RiloJanusLink::isClosed() const
{
    return !m_socket || m_socket->state() == QAbstractSocket::UnconnectedState;
}

void RiloJanusLink::sendText(const QString &text)
{
    if (m_socket)
        m_socket->sendTextMessage(text);
}

void RiloJanusLink::abort()
{
    if (m_socket)
        m_socket->abort();
}

QString RiloJanusLink::errorString() const
{
    return m_socket ? m_socket->errorString() : QString();
}
