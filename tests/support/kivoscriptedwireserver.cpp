/*
 * Accepts WebSocket connections and handles their text messages in one lambda: a hello is greeted
 * or queued, anything else is recorded, passed to the handler and answered on the same socket.
 * This runs from the event loop, so a test has to let events run before it looks at calls or
 * requests.
 */
#include "tests/support/kivoscriptedwireserver.h"

#include "platform/kivoappdc/kivoappdcwire.h"

#include <QJsonDocument>
#include <QWebSocket>

#include <utility>

KivoScriptedWireServer::KivoScriptedWireServer()
{
    connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
        QWebSocket *socket = m_server.nextPendingConnection();
        m_sockets << socket;
        connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString &text) {
            QString error;
            const QJsonObject o = KivoAppDCWire::parse(text.toUtf8(), &error);
            if (o.contains(QStringLiteral("hello"))) {
                if (holdHellos)
                    heldHellos << socket;
                else
                    welcome(socket);
                return;
            }
            const QString call = o.value(QStringLiteral("call")).toString();
            calls << call;
            requests << o;
            QJsonObject reply = handler ? handler(socket, call, o.value(QStringLiteral("args")).toArray()) : QJsonObject();
            // Set after the handler ran, so the reply carries its request's id even if the handler
            // put in another.
            reply.insert(QStringLiteral("id"), o.value(QStringLiteral("id")));
            if (!reply.contains(QStringLiteral("error")))
                reply.insert(QStringLiteral("error"), 0);
            socket->sendTextMessage(QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
        });
    });
}

bool KivoScriptedWireServer::start()
{
    // Port 0 lets the system pick a free port; url() names it only once this has succeeded.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl KivoScriptedWireServer::url() const
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(m_server.serverPort()));
}

void KivoScriptedWireServer::stop()
{
    m_server.close();
    for (QWebSocket *socket : qAsConst(m_sockets))
        socket->abort();
    qDeleteAll(m_sockets);
    m_sockets.clear();
    // These pointers are the sockets just deleted; calls and requests stay for the test to read.
    heldHellos.clear();
}

void KivoScriptedWireServer::releaseHellos()
{
    holdHellos = false;
    for (QWebSocket *socket : std::exchange(heldHellos, {}))
        welcome(socket);
}

void KivoScriptedWireServer::welcome(QWebSocket *socket)
{
    socket->sendTextMessage(QString::fromUtf8(KivoAppDCWire::helloAccepted(QStringLiteral("scripted"))));
}
