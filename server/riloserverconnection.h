#pragma once
// One client connection of rilo-server: its socket, whether it said hello, the session bound to
// it after a sign-in, and its request budget (a token bucket: `burst` requests at once, refilled
// at `perSecond`).

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <memory>

class KivoAppDCContext;

class QWebSocket;

class RiloServerConnection
{
public:
    RiloServerConnection(QWebSocket *socket, int perSecond, int burst);

    QWebSocket *socket() const { return m_socket; }
    // "127.0.0.1:50312", for log lines.
    QString peer() const { return m_peer; }

    bool greeted = false;
    // The signed-in member of the session bound to this connection (0: none).
    quint32 memberId = 0;
    QByteArray sessionToken;
    // The backend core's context of this connection (made with its first request).
    std::shared_ptr<KivoAppDCContext> context;

    // Takes one request from the budget; false when it is spent (the request is refused).
    bool admit();
    // Requests refused since the last one admitted.
    int refusedInARow() const { return m_refusedInARow; }

private:
    QWebSocket *m_socket;
    QString m_peer;
    double m_perMs;
    double m_burst;
    double m_tokens;
    QElapsedTimer m_clock;
    qint64 m_lastMs = 0;
    int m_refusedInARow = 0;
};
