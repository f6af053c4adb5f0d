/*
 * Pairs each accepted client connection with a second socket to the target port and copies bytes
 * between the two. pass does the copying both ways; m_cut is looked at when a connection comes and
 * m_silent when data does. m_incoming holds the client sides so that cut can abort them.
 */
#include "tests/support/kivotestrelay.h"

#include <QTcpSocket>

bool KivoTestRelay::start(quint16 target)
{
    m_target = target;
    connect(&m_listener, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *in = m_listener.nextPendingConnection()) {
            if (m_cut) {
                in->abort();
                in->deleteLater();
                continue;
            }
            // The outgoing socket is a child of the incoming one and is deleted with it.
            auto *out = new QTcpSocket(in);
            out->connectToHost(QHostAddress::LocalHost, m_target);
            m_incoming.append(in);
            connect(in, &QTcpSocket::readyRead, this, [this, in, out] { pass(in, out); });
            connect(out, &QTcpSocket::readyRead, this, [this, in, out] { pass(out, in); });
            // Client data that came before this connection was made was left unread by pass; this
            // call sends it on.
            connect(out, &QTcpSocket::connected, this, [this, in, out] { pass(in, out); });
            // A side that closes closes the other.
            connect(in, &QTcpSocket::disconnected, out, &QTcpSocket::disconnectFromHost);
            connect(out, &QTcpSocket::disconnected, in, &QTcpSocket::disconnectFromHost);
            // No server to reach: the client's connection is closed, as a refused one is.
            connect(out, &QTcpSocket::errorOccurred, in, [in, out] {
                if (out->state() == QAbstractSocket::UnconnectedState)
                    in->disconnectFromHost();
            });
        }
    });
    return m_listener.listen(QHostAddress::LocalHost, 0);
}

void KivoTestRelay::cut()
{
    m_cut = true;
    for (const QPointer<QTcpSocket> &in : qAsConst(m_incoming)) {
        if (in) {
            in->abort();
            in->deleteLater();
        }
    }
    m_incoming.clear();
}

void KivoTestRelay::putBack()
{
    m_cut = false;
    m_silent = false;
}

void KivoTestRelay::pass(QTcpSocket *from, QTcpSocket *to)
{
    if (to->state() != QAbstractSocket::ConnectedState)
        return;
    const QByteArray data = from->readAll();
    // Data is read even when silent, and dropped: putBack does not bring it back.
    if (!m_silent)
        to->write(data);
}
