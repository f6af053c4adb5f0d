/*
 * Wraps each incoming descriptor in a plain or TLS socket and emits it without a parent, so the
 * receiver has to delete it.
 */
#include "server/riloserverlistener.h"

#include <QSslSocket>

#include <unistd.h>

RiloServerListener::RiloServerListener(QObject *parent)
    : QTcpServer(parent)
{
}

void RiloServerListener::incomingConnection(qintptr descriptor)
{
    if (m_ssl.isNull()) {
        auto *socket = new QTcpSocket;
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            ::close(int(descriptor));
            return;
        }
        emit accepted(socket);
        return;
    }
    auto *socket = new QSslSocket;
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        ::close(int(descriptor));
        return;
    }
    // The configuration must be set before the handshake starts, which uses it; a later
    // setSslConfiguration() reaches only new connections.
    socket->setSslConfiguration(m_ssl);
    socket->startServerEncryption();
    emit accepted(socket);
}
