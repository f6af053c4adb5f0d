#pragma once
// A stand-in for a Janus media server for the fuzz targets: Janus's WebSocket API (subprotocol
// "janus-protocol") on 127.0.0.1 at a port of its own, answering as Janus 1.x with its
// VideoRoom plugin does: server info, sessions, handles, keep-alives, trickles, and the
// VideoRoom's requests (create, destroy, exists, allowed, listparticipants, kick, and a
// publisher's join, which checks the room's token list and its ids). A created room keeps its
// secret and token list; a wrong secret is refused (433) as Janus refuses it.
//
// A script can answer in its place: each request (of any kind) takes the next line, sent as the
// answer text with "$T" replaced by the request's transaction, "$S" by its session and "$H" by
// its handle; a line "-" answers nothing; once the script is used up the stand-in answers
// itself again. unasked() texts go out after the next answer (events Janus sends on its own).
// What the clients sent is kept, whoever answered it: the secrets and tokens they named and
// every token they asked Janus to allow, for the targets' rules.
//
// Besides its sockets the stand-in takes connections inside the process (openLine()): the same
// messages without a socket, each handed over on the event loop (never inside the call that
// sent it), so that a target's input costs no loopback round trips.

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <functional>

class QWebSocket;
class QWebSocketServer;

class KivoFuzzJanus : public QObject
{
    Q_OBJECT
public:
    explicit KivoFuzzJanus(QObject *parent = nullptr);
    ~KivoFuzzJanus() override;

    // Listens on 127.0.0.1 (a free port); false when it cannot.
    bool listen();
    QUrl url() const;

    void setScript(const QList<QByteArray> &lines);
    void unasked(const QByteArray &text);
    // Forgets rooms, sessions, the script and what was seen (connections stay).
    void reset();

    // Messages taken and sent so far (a client is done with the stand-in when neither changes).
    int traffic() const { return m_traffic; }
    // Runs the event loop until no message came or went for quietMs (at most some seconds), or
    // sooner: as soon as done() holds with nothing left for the loop to handle at once (what
    // waits on a timer, such as a request Janus left unanswered, is not waited for then). With
    // nothing to handle, the loop sleeps until something comes (a socket, a message on a line, a
    // timer due) or the quiet time is up, leaving the processor to the clients' other threads.
    void waitQuiet(int quietMs, const std::function<bool()> &done = {}) const;
    // Script lines not yet taken, and unasked texts not yet sent.
    int scriptLeft() const { return m_script.size() + m_unasked.size(); }
    // Closes every connection to it (a Janus that went away).
    void dropConnections();

    // A connection inside the process: what the stand-in sends comes to `received`, its closing
    // (dropConnections()) to `closed`, both on the event loop. Returns the line's number.
    quint64 openLine(std::function<void(const QString &text)> received, std::function<void()> closed);
    // A message of the line's client, read on the event loop (nothing once the line closed).
    void sendOnLine(quint64 line, const QString &text);
    // The client closes its line (no `closed` then).
    void closeLine(quint64 line);

    struct Room
    {
        QString secret;
        bool checkAllowed = false; // made with a token list: only its tokens join
        QSet<QString> allowed;
        QList<qint64> participants;
    };
    const QHash<qint64, Room> &rooms() const { return m_rooms; }
    // Every secret text a client sent (admin keys, room secrets, tokens) and every token it
    // asked to allow (in a room's creation or an "allowed" "add").
    const QSet<QString> &secretsSeen() const { return m_secrets; }
    const QSet<QString> &tokensAllowed() const { return m_allowedEver; }

private:
    // A client's connection: a socket, or a line inside the process.
    struct Peer
    {
        QWebSocket *socket = nullptr;
        quint64 line = 0;
    };
    struct Line
    {
        std::function<void(const QString &text)> received;
        std::function<void()> closed;
    };
    void onConnection();
    void onText(const Peer &peer, const QString &text);
    QJsonObject answer(const QJsonObject &request, QList<QJsonObject> *events);
    QJsonObject plugin(const QJsonObject &request, const QJsonObject &body, QList<QJsonObject> *events);
    void send(const Peer &peer, const QByteArray &text);

    QWebSocketServer *m_server = nullptr;
    QList<QWebSocket *> m_sockets;
    QHash<quint64, Line> m_lines;
    quint64 m_nextLine = 1;
    QList<QByteArray> m_script;
    QList<QByteArray> m_unasked;
    QHash<qint64, Room> m_rooms;
    QSet<qint64> m_sessions;
    QSet<QString> m_secrets;
    QSet<QString> m_allowedEver;
    qint64 m_nextId = 1000;
    int m_traffic = 0;
};
