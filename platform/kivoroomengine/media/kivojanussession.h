#pragma once
// One session at a Janus media server, over a relay (KivoMediaRelay: the member's rilo-server
// connection, which relays it to Janus's API) or, without one, over Janus's WebSocket API itself
// (subprotocol "janus-protocol", every request with the API secret given): the session is
// created on open(), kept alive every 25 s, and plugin handles are attached on it. Over a relay
// the session takes only what belongs to it: messages of another session (one replaced before)
// are ignored, and transactions are unique in the process. Every request answers once through its callback on the GUI thread (never before the call
// returned): the answer's "plugindata.data" (or "data") and its JSEP, or an error text and
// code (Janus's own code or the VideoRoom's "error_code"; 0 where the connection failed).
// Asynchronous plugin events of a handle (publishers joining and leaving, offers, "webrtcup",
// "hangup", trickled candidates of Janus) come as handleEvent. A lost connection, a keep-alive
// refused (the session is unknown to Janus) or still unanswered at the next one, or Janus's
// "timeout" of the session ends the session: every waiting request answers an error and
// closed() is emitted once.

#include "platform/kivoroomengine/kivomediarelay.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class QTimer;
class QWebSocket;

class KivoJanusSession : public QObject
{
    Q_OBJECT
public:
    struct Answer
    {
        bool ok = false;
        int code = 0;       // the error code when !ok
        QString error;      // why not, when !ok
        QJsonObject data;   // the plugin's (or Janus's) data
        QJsonObject jsep;   // the description that came with it, if any
    };
    using Done = std::function<void(const Answer &)>;

    explicit KivoJanusSession(QObject *parent = nullptr);
    ~KivoJanusSession() override;

    // Connects and creates the session; ready() or closed() follows.
    void open(const QUrl &url, const QString &apiSecret = QString());
    // The same over the relay; mediaHost is where Janus's media is reached (for localAddress()).
    // A relay that goes closes the session.
    void open(KivoMediaRelay *relay, const QString &mediaHost);
    void close();
    bool isReady() const;
    // The own address of the connection to Janus (the interface that reaches it).
    QString localAddress() const;

    // Attaches a VideoRoom handle; the answer's data holds "id".
    void attach(Done done);
    void detach(qint64 handle);
    // A plugin message; events that end the transaction asynchronously answer it as well.
    void message(qint64 handle, const QJsonObject &body, const QJsonObject &jsep, Done done);
    // Trickles a candidate (mline index and candidate line), or the end of them when the
    // candidate is empty.
    void trickle(qint64 handle, int mlineIndex, const QString &candidate);

signals:
    void ready();
    void closed(const QString &why);
    // A plugin event of the handle without a waiting request (data, jsep), or Janus's own
    // event of it ("trickle" with a "candidate", "webrtcup", "hangup", "media": in data).
    void handleEvent(qint64 handle, const QString &kind, const QJsonObject &data, const QJsonObject &jsep);

private:
    // Answers the transaction (empty when closed).
    QString send(QJsonObject request, Done done);
    // Over the relay, or to Janus's API with the secret.
    void transmit(QJsonObject request);
    void onText(const QString &text);
    void onMessage(const QJsonObject &message);
    void created();
    void fail(const QString &why);

    QWebSocket *m_socket = nullptr;
    QPointer<KivoMediaRelay> m_relay; // the signalling's road, when relayed
    QString m_apiSecret;              // a secret: never logged
    QString m_localAddress;           // over a relay: the own address towards Janus's media
    // Every 25 s; the test face (KivoRoomEngineMediaTesting) may set another interval.
    QTimer *m_keepAlive = nullptr;
    qint64 m_session = 0;
    quint64 m_nextTransaction = 1;
    QHash<QString, Done> m_waiting;
    bool m_closed = false;
    QString m_keepAliveWaiting; // the transaction of the keep-alive not yet acknowledged

    friend class KivoRoomEngineMediaTesting;
};
