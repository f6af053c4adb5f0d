#pragma once
// A WebSocket server on 127.0.0.1 that speaks the wire of rilo-server as a test scripts it: a
// hello is welcome (or held while holdHellos is set, until releaseHellos), every request is kept
// (its call in calls, the whole request in requests) and answered with what the handler returns
// (error 0 unless it says otherwise; no handler: an empty answer).

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QWebSocketServer>

#include <functional>

class QWebSocket;

class KivoScriptedWireServer : public QObject
{
public:
    using Handler = std::function<QJsonObject(QWebSocket *socket, const QString &call, const QJsonArray &args)>;

    KivoScriptedWireServer();
    bool start();
    QUrl url() const;
    // Closes the server and drops its connections.
    void stop();
    void releaseHellos();

    Handler handler;
    QStringList calls;
    QList<QJsonObject> requests;
    // While set, hellos wait unanswered (a connection still being made).
    bool holdHellos = false;
    QList<QWebSocket *> heldHellos;

private:
    static void welcome(QWebSocket *socket);

    QList<QWebSocket *> m_sockets;
    QWebSocketServer m_server{QStringLiteral("scripted"), QWebSocketServer::NonSecureMode};
};
