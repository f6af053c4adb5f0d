#pragma once
// A client of rilo-server that comes from a loopback address of its choice (127.0.0.2, ...): a
// TCP socket bound to that address that makes the WebSocket handshake itself and speaks the
// wire protocol's text frames (masked, as a client sends them). The server counts it as
// another address than 127.0.0.1, which is what a test of per-address limits, or a benchmark
// of clients under attack from elsewhere, needs without leaving the loopback interface.
// Waits are bounded in time and run the event loop.

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QTcpSocket>
#include <QVariantList>

#include <functional>

class KivoTestRawWireClient
{
public:
    KivoTestRawWireClient();

    QTcpSocket socket;
    // The server's address (inside a test's own network namespace, any of 127/8).
    QHostAddress host{QHostAddress::LocalHost};
    QList<QJsonObject> received;
    // Every message as it comes (besides `received`, which keeps them only while keepReceived).
    std::function<void(const QJsonObject &)> onMessage;
    bool keepReceived = true;
    qint64 nextId = 1;
    bool closed = false;
    // The close frame's code, when one came.
    int closeCode = 0;

    // Connects from `from` to host:port (127.0.0.1 unless set), makes the WebSocket handshake and says hello (with
    // a session token when given); false when any of it failed within timeoutMs.
    bool connectTo(quint16 port, const QHostAddress &from, int timeoutMs = 20000, const QString &session = QString());
    // Only the TCP connection (no handshake): true once it is made.
    bool connectBare(quint16 port, const QHostAddress &from, int timeoutMs = 20000);
    // Sends one text frame.
    void sendText(const QByteArray &payload);
    // Sends a request without waiting; its id.
    qint64 send(const QString &function, const QVariantList &args);
    QJsonObject waitFor(const std::function<bool(const QJsonObject &)> &match, int timeoutMs = 20000);
    // The reply to a request sent (waiting for it; empty when none came).
    QJsonObject replyTo(qint64 id, int timeoutMs = 20000);
    QJsonObject call(const QString &function, const QVariantList &args, int timeoutMs = 20000);
    // The reply's error code (-1000 when no reply came).
    int code(const QString &function, const QVariantList &args, int timeoutMs = 20000);

private:
    void onReadyRead();
    QByteArray m_buffer;
    bool m_upgraded = false;
    bool m_greeted = false;
};
