#pragma once
// A TCP relay on 127.0.0.1 between a test's client and a server, standing in for the network
// between them: it passes everything both ways until the test makes it go silent (nothing
// passes any more, nothing is closed: a network that went away) or cuts it (every relayed
// connection is closed and new ones are refused until it is put back: a network that is down).

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

class QTcpSocket;

class KivoTestRelay : public QObject
{
public:
    // Listens on a free loopback port and relays to the server's port; false when it cannot.
    bool start(quint16 target);
    quint16 port() const { return m_listener.serverPort(); }

    void goSilent() { m_silent = true; }
    void cut();
    // Connections are taken and passed again.
    void putBack();

private:
    void pass(QTcpSocket *from, QTcpSocket *to);

    QTcpServer m_listener;
    quint16 m_target = 0;
    bool m_silent = false;
    bool m_cut = false;
    QList<QPointer<QTcpSocket>> m_incoming;
};
