#pragma once
// The listening socket of rilo-server. It takes every TCP connection as it comes and hands it
// over at once (accepted), before any handshake: a TLS connection (with a TLS configuration
// set) has its server handshake started first. The receiver owns the socket; it may count,
// refuse or time out connections before they cost a WebSocket.

#include <QSslConfiguration>
#include <QTcpServer>

class QTcpSocket;

class RiloServerListener : public QTcpServer
{
    Q_OBJECT
public:
    explicit RiloServerListener(QObject *parent = nullptr);

    // Connections speak TLS with this configuration (a null one: plain TCP).
    void setSslConfiguration(const QSslConfiguration &ssl) { m_ssl = ssl; }

signals:
    // A QSslSocket when TLS is set; its handshake is under way.
    void accepted(QTcpSocket *socket);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    QSslConfiguration m_ssl;
};
