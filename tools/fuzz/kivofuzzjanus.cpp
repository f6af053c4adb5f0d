/*
 * Serves Janus requests from WebSockets and in-process lines, which meet in onText(). That records
 * the secrets and tokens named, then replies with the next script line or with answer(), which
 * hands plugin requests to plugin(), the keeper of the rooms. Replies leave through send(),
 * written to a socket directly but queued on the event loop for a line. Sessions, handles and
 * rooms or participants without an id of their own draw numbers from one counter. Nothing is
 * locked: calls belong on the object's thread, whose event loop must run for messages to move, as
 * waitQuiet() makes it do.
 */
#include "tools/fuzz/kivofuzzjanus.h"

#include "platform/oscompat/kivojsonreader.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

namespace {

const QString kPlugin = QStringLiteral("janus.plugin.videoroom");

QJsonObject pluginData(const QJsonObject &data)
{
    return QJsonObject{{QStringLiteral("plugin"), kPlugin}, {QStringLiteral("data"), data}};
}

// A refusal is plugin data as well, so answer() wraps it like a result: a destroy with a wrong
// secret comes back as "janus":"success" with error_code 433 inside its plugindata.
QJsonObject pluginError(int code, const QString &text)
{
    return QJsonObject{{QStringLiteral("videoroom"), QStringLiteral("event")},
                       {QStringLiteral("error_code"), code},
                       {QStringLiteral("error"), text}};
}

qint64 number(const QJsonValue &value)
{
    return KivoJsonReader::wholeNumber(value);
}

} // namespace

KivoFuzzJanus::KivoFuzzJanus(QObject *parent)
    : QObject(parent)
    , m_server(new QWebSocketServer(QStringLiteral("janus"), QWebSocketServer::NonSecureMode, this))
{
    connect(m_server, &QWebSocketServer::newConnection, this, &KivoFuzzJanus::onConnection);
}

// The lines' closed callbacks queued by this call never run, since Qt discards the events still
// posted to an object when it is destroyed.
KivoFuzzJanus::~KivoFuzzJanus()
{
    dropConnections();
}

// Port 0 lets the system choose a free port. A repeated call keeps the port already held, and
// url() names a usable one only after this returned true.
bool KivoFuzzJanus::listen()
{
    return m_server->isListening() || m_server->listen(QHostAddress::LocalHost, 0);
}

QUrl KivoFuzzJanus::url() const
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(m_server->serverPort()));
}

void KivoFuzzJanus::setScript(const QList<QByteArray> &lines)
{
    m_script = lines;
}

void KivoFuzzJanus::unasked(const QByteArray &text)
{
    m_unasked.append(text);
}

// The id and line counters and the traffic count run on, so an id from before the reset is not
// handed out again: a client still using its old session gets error 458.
void KivoFuzzJanus::reset()
{
    m_script.clear();
    m_unasked.clear();
    m_rooms.clear();
    m_sessions.clear();
    m_secrets.clear();
    m_allowedEver.clear();
}

// The calling thread must have an event dispatcher. Any change of m_traffic restarts the quiet
// time, while the 20000 ms bound runs from the start and ends the wait even if messages keep
// coming. Both are checked between rounds, so a long handler can overrun them.
void KivoFuzzJanus::waitQuiet(int quietMs, const std::function<bool()> &done) const
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    QElapsedTimer quiet;
    quiet.start();
    QElapsedTimer bound;
    bound.start();
    int traffic = m_traffic;
    int idleRounds = 0;
    // Wakes the sleeping loop once the quiet time is up.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    while (quiet.elapsed() < quietMs && bound.elapsed() < 20000) {
        // One round of the loop without waiting: false when nothing (a socket, a posted event, a
        // timer due) was there to handle.
        const bool handled = dispatcher->processEvents(QEventLoop::AllEvents);
        if (m_traffic != traffic) {
            traffic = m_traffic;
            quiet.restart();
        }
        idleRounds = handled ? 0 : idleRounds + 1;
        // One empty round is not enough: done() is asked only after two in a row, and a handled
        // event sets the count back to zero.
        if (idleRounds < 2)
            continue;
        if (done && done())
            return;
        const qint64 left = quietMs - quiet.elapsed();
        if (left <= 0)
            break;
        // The timer has no slot; its timeout merely ends the sleep below. With quietMs at 50 and
        // 30 ms already quiet, the loop sleeps for at most about 20 ms, less if an event arrives
        // first.
        wake.start(int(left));
        dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // A timer left running would later count as a handled event and spoil an idle round.
        wake.stop();
        idleRounds = 0;
    }
}

void KivoFuzzJanus::dropConnections()
{
    // The members are emptied before anything is closed. Cutting the signals to this object first
    // keeps abort() from running the disconnected handler of onConnection(), which would touch
    // m_sockets and schedule the deletion itself.
    const QList<QWebSocket *> sockets = std::exchange(m_sockets, {});
    for (QWebSocket *socket : sockets) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    // What was on its way on a line is lost with it, as with a socket.
    const QHash<quint64, Line> lines = std::exchange(m_lines, {});
    for (const Line &line : lines) {
        if (line.closed)
            QMetaObject::invokeMethod(this, line.closed, Qt::QueuedConnection);
    }
}

quint64 KivoFuzzJanus::openLine(std::function<void(const QString &)> received, std::function<void()> closed)
{
    // Numbers start at 1 and are not reused, so 0 can mark a socket's Peer and a late message for
    // a closed line cannot reach a newer one.
    const quint64 number = m_nextLine++;
    m_lines.insert(number, Line{std::move(received), std::move(closed)});
    return number;
}

void KivoFuzzJanus::sendOnLine(quint64 line, const QString &text)
{
    // The line is looked up on delivery, not here, so a text still queued when the line closes is
    // dropped and never counted as traffic.
    QMetaObject::invokeMethod(
        this,
        [this, line, text] {
            if (m_lines.contains(line))
                onText(Peer{nullptr, line}, text);
        },
        Qt::QueuedConnection);
}

void KivoFuzzJanus::closeLine(quint64 line)
{
    m_lines.remove(line);
}

void KivoFuzzJanus::onConnection()
{
    while (QWebSocket *socket = m_server->nextPendingConnection()) {
        m_sockets.append(socket);
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString &text) { onText(Peer{socket, 0}, text); });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            m_sockets.removeOne(socket);
            socket->deleteLater();
        });
    }
}

// Traffic is counted when a message is sent, even if its line closes before delivery. The queued
// call copies the line's number because the Peer reference may no longer be valid when it runs.
void KivoFuzzJanus::send(const Peer &peer, const QByteArray &text)
{
    ++m_traffic;
    if (peer.socket) {
        peer.socket->sendTextMessage(QString::fromUtf8(text));
        return;
    }
    const QString message = QString::fromUtf8(text);
    QMetaObject::invokeMethod(
        this,
        [this, line = peer.line, message] {
            const auto it = m_lines.constFind(line);
            if (it != m_lines.constEnd() && it->received)
                it->received(message);
        },
        Qt::QueuedConnection);
}

void KivoFuzzJanus::onText(const Peer &peer, const QString &text)
{
    ++m_traffic;
    const QJsonObject request = KivoJsonReader::read(text.toUtf8()).object();
    const QString transaction = request.value(QStringLiteral("transaction")).toString();
    // What the client names, whoever answers it.
    const QJsonObject body = request.value(QStringLiteral("body")).toObject();
    for (const QString &key : {QStringLiteral("admin_key"), QStringLiteral("secret"), QStringLiteral("token")}) {
        if (body.contains(key))
            m_secrets.insert(body.value(key).toString());
    }
    // Goes by what was asked, not by the outcome: the tokens of a create count as allowed even if
    // the room is refused. Those of an "allowed" request with action "remove" are recorded as
    // secrets only.
    const bool allowing = body.value(QStringLiteral("request")).toString() == QLatin1String("create")
                          || (body.value(QStringLiteral("request")).toString() == QLatin1String("allowed")
                              && body.value(QStringLiteral("action")).toString() == QLatin1String("add"));
    for (const QJsonValue &token : body.value(QStringLiteral("allowed")).toArray()) {
        m_secrets.insert(token.toString());
        if (allowing)
            m_allowedEver.insert(token.toString());
    }
    if (!m_script.isEmpty()) {
        QByteArray line = m_script.takeFirst();
        if (line != "-") {
            line.replace("$T", transaction.toUtf8());
            line.replace("$S", QByteArray::number(number(request.value(QStringLiteral("session_id")))));
            line.replace("$H", QByteArray::number(number(request.value(QStringLiteral("handle_id")))));
            send(peer, line);
        }
    } else {
        QList<QJsonObject> events;
        const QJsonObject reply = answer(request, &events);
        send(peer, QJsonDocument(reply).toJson(QJsonDocument::Compact));
        for (const QJsonObject &event : qAsConst(events))
            send(peer, QJsonDocument(event).toJson(QJsonDocument::Compact));
    }
    // Sent after a "-" line too, with no "$" replacement. Taking the list out first means each
    // text goes out once.
    for (const QByteArray &event : std::exchange(m_unasked, {}))
        send(peer, event);
}

// Returns the direct reply and puts what must follow it into events, which onText() sends
// afterwards in list order. The transaction is echoed in each reply, errors included, so the
// client can match it.
QJsonObject KivoFuzzJanus::answer(const QJsonObject &request, QList<QJsonObject> *events)
{
    const QString kind = request.value(QStringLiteral("janus")).toString();
    const QJsonValue transaction = request.value(QStringLiteral("transaction"));
    const qint64 session = number(request.value(QStringLiteral("session_id")));
    QJsonObject reply{{QStringLiteral("transaction"), transaction}};
    if (session)
        reply.insert(QStringLiteral("session_id"), session);
    const auto error = [&reply](int code, const QString &reason) {
        reply.insert(QStringLiteral("janus"), QStringLiteral("error"));
        reply.insert(QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("reason"), reason}});
        return reply;
    };
    if (kind == QLatin1String("info")) {
        reply.insert(QStringLiteral("janus"), QStringLiteral("server_info"));
        reply.insert(QStringLiteral("name"), QStringLiteral("Janus WebRTC Server"));
        reply.insert(QStringLiteral("version"), 1102);
        reply.insert(QStringLiteral("plugins"),
                     QJsonObject{{kPlugin, QJsonObject{{QStringLiteral("name"), QStringLiteral("JANUS VideoRoom plugin")}}}});
        return reply;
    }
    if (kind == QLatin1String("create")) {
        // The counter starts at 1000, so the first session is 1001, and a handle attached next is
        // 1002.
        const qint64 id = ++m_nextId;
        m_sessions.insert(id);
        reply.insert(QStringLiteral("janus"), QStringLiteral("success"));
        reply.insert(QStringLiteral("data"), QJsonObject{{QStringLiteral("id"), id}});
        return reply;
    }
    // Only "info" and "create" work without a session, hence their place above this check. A
    // missing session id ends here too, as 0 is never issued.
    if (!m_sessions.contains(session))
        return error(458, QStringLiteral("No such session %1").arg(session));
    if (kind == QLatin1String("keepalive") || kind == QLatin1String("trickle")) {
        reply.insert(QStringLiteral("janus"), QStringLiteral("ack"));
        return reply;
    }
    if (kind == QLatin1String("attach")) {
        if (request.value(QStringLiteral("plugin")).toString() != kPlugin)
            return error(460, QStringLiteral("No such plugin"));
        reply.insert(QStringLiteral("janus"), QStringLiteral("success"));
        reply.insert(QStringLiteral("data"), QJsonObject{{QStringLiteral("id"), ++m_nextId}});
        return reply;
    }
    if (kind == QLatin1String("detach") || kind == QLatin1String("destroy")) {
        if (kind == QLatin1String("destroy"))
            m_sessions.remove(session);
        reply.insert(QStringLiteral("janus"), QStringLiteral("success"));
        return reply;
    }
    if (kind != QLatin1String("message"))
        return error(453, QStringLiteral("Unknown request '%1'").arg(kind));
    const QJsonObject body = request.value(QStringLiteral("body")).toObject();
    const QString what = body.value(QStringLiteral("request")).toString();
    // These six requests get an "ack" first and their result as an event; any other name, even an
    // unknown one, is answered in a single "success" reply.
    const bool synchronous = what != QLatin1String("join") && what != QLatin1String("configure")
                             && what != QLatin1String("publish") && what != QLatin1String("start")
                             && what != QLatin1String("leave") && what != QLatin1String("unpublish");
    const QJsonObject data = plugin(request, body, events);
    const qint64 handle = number(request.value(QStringLiteral("handle_id")));
    if (synchronous) {
        reply.insert(QStringLiteral("janus"), QStringLiteral("success"));
        reply.insert(QStringLiteral("sender"), handle);
        reply.insert(QStringLiteral("plugindata"), pluginData(data));
        return reply;
    }
    // Asynchronous requests: an acknowledgement, then the plugin's event.
    QJsonObject event{{QStringLiteral("janus"), QStringLiteral("event")}, {QStringLiteral("session_id"), session},
                      {QStringLiteral("sender"), handle}, {QStringLiteral("transaction"), transaction},
                      {QStringLiteral("plugindata"), pluginData(data)}};
    // At the front, so that the requester's own result would precede any other event in the list.
    events->prepend(event);
    reply.insert(QStringLiteral("janus"), QStringLiteral("ack"));
    return reply;
}

QJsonObject KivoFuzzJanus::plugin(const QJsonObject &, const QJsonObject &body, QList<QJsonObject> *)
{
    const QString what = body.value(QStringLiteral("request")).toString();
    const qint64 id = number(body.value(QStringLiteral("room")));
    // The iterator gives access to the stored room, so the changes below take effect in m_rooms.
    // It may be used only when known is true, which is why the secret comparison tests that first.
    const auto room = m_rooms.find(id);
    const bool known = room != m_rooms.end();
    const bool secretRight = known && body.value(QStringLiteral("secret")).toString() == room->secret;
    if (what == QLatin1String("create")) {
        const qint64 wanted = id ? id : ++m_nextId;
        if (m_rooms.contains(wanted))
            return pluginError(427, QStringLiteral("Room %1 already exists").arg(wanted));
        Room made;
        made.secret = body.value(QStringLiteral("secret")).toString();
        // The presence of the list decides, not its content: a room created with "allowed":[]
        // checks tokens and admits nobody until one is added.
        made.checkAllowed = body.contains(QStringLiteral("allowed"));
        for (const QJsonValue &token : body.value(QStringLiteral("allowed")).toArray())
            made.allowed.insert(token.toString());
        m_rooms.insert(wanted, made);
        return {{QStringLiteral("videoroom"), QStringLiteral("created")}, {QStringLiteral("room"), wanted},
                {QStringLiteral("permanent"), false}};
    }
    if (what == QLatin1String("exists"))
        return {{QStringLiteral("videoroom"), QStringLiteral("success")}, {QStringLiteral("room"), id},
                {QStringLiteral("exists"), known}};
    if (!known)
        return pluginError(426, QStringLiteral("No such room (%1)").arg(id));
    if (what == QLatin1String("listparticipants")) {
        QJsonArray participants;
        for (const qint64 p : qAsConst(room->participants))
            participants.append(QJsonObject{{QStringLiteral("id"), p}, {QStringLiteral("display"), QString::number(p)},
                                            {QStringLiteral("publisher"), true}});
        return {{QStringLiteral("videoroom"), QStringLiteral("participants")}, {QStringLiteral("room"), id},
                {QStringLiteral("participants"), participants}};
    }
    if (what == QLatin1String("join")) {
        const QString token = body.value(QStringLiteral("token")).toString();
        if (room->checkAllowed && !room->allowed.contains(token))
            return pluginError(433, QStringLiteral("Unauthorized (not in the allowed list)"));
        const qint64 feed = number(body.value(QStringLiteral("id")));
        if (room->participants.contains(feed))
            return pluginError(436, QStringLiteral("User ID %1 already exists").arg(feed));
        // A join without an id gets the next number. The duplicate check above lets 0 through
        // because no participant is ever stored under it.
        const qint64 own = feed ? feed : ++m_nextId;
        QJsonArray publishers;
        for (const qint64 p : qAsConst(room->participants))
            publishers.append(QJsonObject{{QStringLiteral("id"), p}, {QStringLiteral("display"), QString::number(p)}});
        // Added after the publishers were collected, so the newcomer is not told of itself:
        // joining as 9 where 5 and 7 are present lists 5 and 7.
        room->participants.append(own);
        return {{QStringLiteral("videoroom"), QStringLiteral("joined")}, {QStringLiteral("room"), id},
                {QStringLiteral("id"), own}, {QStringLiteral("private_id"), ++m_nextId},
                {QStringLiteral("publishers"), publishers}};
    }
    // Everything below needs the room's secret, while the requests above do not. An unknown
    // request with a wrong secret therefore gets 433, not 422.
    if (!secretRight)
        return pluginError(433, QStringLiteral("Unauthorized (wrong secret)"));
    if (what == QLatin1String("destroy")) {
        m_rooms.erase(room);
        return {{QStringLiteral("videoroom"), QStringLiteral("destroyed")}, {QStringLiteral("room"), id}};
    }
    if (what == QLatin1String("allowed")) {
        const QString action = body.value(QStringLiteral("action")).toString();
        for (const QJsonValue &token : body.value(QStringLiteral("allowed")).toArray()) {
            if (action == QLatin1String("add"))
                room->allowed.insert(token.toString());
            else if (action == QLatin1String("remove"))
                room->allowed.remove(token.toString());
        }
        QJsonArray allowed;
        for (const QString &token : qAsConst(room->allowed))
            allowed.append(token);
        return {{QStringLiteral("videoroom"), QStringLiteral("success")}, {QStringLiteral("room"), id},
                {QStringLiteral("allowed"), allowed}};
    }
    if (what == QLatin1String("kick")) {
        const qint64 who = number(body.value(QStringLiteral("id")));
        // Removing one entry is enough, since join refuses an id already present; nothing removed
        // means the id was not in the room.
        if (!room->participants.removeOne(who))
            return pluginError(428, QStringLiteral("No such user %1 in room %2").arg(who).arg(id));
        return {{QStringLiteral("videoroom"), QStringLiteral("success")}};
    }
    return pluginError(422, QStringLiteral("Unknown request '%1'").arg(what));
}
