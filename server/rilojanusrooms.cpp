/*
 * Holds one Janus session with a VideoRoom handle over a WebSocket, and through it makes rooms for
 * meetings, admits members by token and passes on their own media signalling. Connecting runs
 * open, info, create, attach and then ready; failures end in goDown(), which answers whatever
 * waits and plans the next try. Changes to rooms and grants are steps of one queue, and a step has
 * to call stepFinished() exactly once or the queue stands still. Relayed signalling bypasses the
 * queue and comes back through routeRelayed().
 */
#include "server/rilojanusrooms.h"

#include "server/rilojanuslink.h"
#include "server/rilotimer.h"
#include "server/rilotimers.h"

#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivolog.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QMessageAuthenticationCode>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QCryptographicHash>

#include <memory>

namespace {

const QString kPlugin = QStringLiteral("janus.plugin.videoroom");
// Every member may publish its camera and a shared screen.
constexpr int kPublishersPerRoom = 200;
// VideoRoom's answers to a room it does not know, and to making one that exists.
constexpr int kNoSuchRoom = 426;
constexpr int kRoomExists = 427;
// Room ids stay below 2^53: JSON numbers of every reader hold them exactly.
constexpr quint64 kRoomIdMask = (quint64(1) << 48) - 1;
// Publisher ids too.
constexpr quint64 kFeedIdMask = (quint64(1) << 52) - 1;
// VideoRoom's answer to a participant it does not know (one that left meanwhile).
constexpr int kNoSuchParticipant = 428;

// Destroying needs the room's own secret, so whoever drops a meeting has to keep that secret until
// the destroy is answered; Left does so across an outage.
QJsonObject destroyBody(qint64 room, const QString &secret)
{
    return {{QStringLiteral("request"), QStringLiteral("destroy")},
            {QStringLiteral("secret"), secret},
            {QStringLiteral("room"), room},
            {QStringLiteral("permanent"), false}};
}

// The plugin's errors arrive inside an answer Janus itself calls a success, which is why they are
// worded here and apart from the Janus errors in onMessage().
QString pluginError(const QJsonObject &data)
{
    return QStringLiteral("Janus VideoRoom error %1: %2")
        .arg(data.value(QStringLiteral("error_code")).toInt())
        .arg(data.value(QStringLiteral("error")).toString());
}

} // namespace

RiloJanusRooms::RiloJanusRooms(const Settings &settings, QObject *parent)
    : RiloJanusRooms(settings, new RiloJanusLink, parent)
{
}

RiloJanusRooms::RiloJanusRooms(const Settings &settings, RiloJanusLink *link, QObject *parent)
    : RiloJanusRooms(settings, link, RiloTimers::real(), parent)
{
}

// The link is taken over: it becomes a child of this object and goes with it. The timers' source
// is just borrowed and has to outlive the object.
RiloJanusRooms::RiloJanusRooms(const Settings &settings, RiloJanusLink *link, RiloTimers *timers, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_link(link)
    , m_timers(timers)
    , m_keepAlive(timers->newTimer(this))
    , m_retry(timers->newTimer(this))
    , m_connectTimeout(timers->newTimer(this))
    , m_apiSecret(apiSecretFor(settings.adminKey))
{
    m_keepAlive->setInterval(m_settings.keepAliveMs);
    m_retry->setSingleShot(true);
    m_retryDelayMs = firstRetryMs();
    m_connectTimeout->setSingleShot(true);
    // Bounds the whole way from opening the socket to the attached handle: connectNow() starts it,
    // and the answer to the attach or goDown() stops it. The single requests on that way have
    // timeouts of their own in send().
    m_connectTimeout->setInterval(m_settings.requestTimeoutMs);
    m_link->setParent(this);
    connect(m_link, &RiloJanusLink::connected, this, &RiloJanusRooms::onConnected);
    connect(m_link, &RiloJanusLink::disconnected, this, &RiloJanusRooms::onDisconnected);
    connect(m_link, &RiloJanusLink::textReceived, this, &RiloJanusRooms::onMessage);
    connect(m_link, &RiloJanusLink::failed, this, [this] { goDown(m_link->errorString()); });
    connect(m_retry, &RiloTimer::timeout, this, &RiloJanusRooms::connectNow);
    connect(m_connectTimeout, &RiloTimer::timeout, this, [this] {
        goDown(QStringLiteral("no answer within %1 ms").arg(m_settings.requestTimeoutMs));
    });
    // Janus answers a keepalive with an ack. As send() takes the connection down when no answer
    // comes, this also finds a socket that is dead without having closed. The interval has to stay
    // below Janus's session timeout, or the session expires between two of them.
    connect(m_keepAlive, &RiloTimer::timeout, this, [this] {
        send({{QStringLiteral("janus"), QStringLiteral("keepalive")}}, [this](const QJsonObject &, const QString &error) {
            if (!error.isEmpty())
                goDown(error);
        });
    });
}

RiloJanusRooms::~RiloJanusRooms()
{
    // Answers that can no longer be given are dropped with the object.
    m_pending.clear();
    m_queue.clear();
    // Cut off before abort(), so that a signal sent while closing cannot run goDown() on an object
    // being destroyed.
    m_link->disconnect(this);
    m_link->abort();
}

bool RiloJanusRooms::isConfigured() const
{
    return m_settings.url.isValid() && !m_settings.url.isEmpty();
}

bool RiloJanusRooms::isReady() const
{
    return m_ready;
}

// Clients use the server's own address unless another is set for them.
QUrl RiloJanusRooms::clientUrl() const
{
    return m_settings.clientUrl.isEmpty() ? m_settings.url : m_settings.clientUrl;
}

bool RiloJanusRooms::plainAllowed(const QUrl &url, const QStringList &plainHosts)
{
    if (url.scheme() != QLatin1String("ws"))
        return true;
    const QString host = url.host();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback() || plainHosts.contains(host, Qt::CaseInsensitive);
}

bool RiloJanusRooms::clientPlainTrusted() const
{
    const QUrl url = clientUrl();
    return url.scheme() == QLatin1String("ws") && m_settings.plainHosts.contains(url.host(), Qt::CaseInsensitive);
}

// Empty for an unknown meeting or member; value() adds no entry to the map, so asking does not
// create a meeting.
QString RiloJanusRooms::tokenOf(const QString &meetingId, const QString &memberId) const
{
    return m_meetings.value(meetingId).tokens.value(memberId);
}

// 0 means the meeting has no room here; meetingStarted() and takeMeeting() rely on that.
qint64 RiloJanusRooms::roomOf(const QString &meetingId) const
{
    return m_meetings.value(meetingId).room;
}

// Leaves out members whose new ids are not confirmed yet: others must not learn those before the
// member itself holds them, as checkPublishing() takes holding the id for proof of who it is.
QHash<QString, RiloJanusRooms::Feeds> RiloJanusRooms::feedsOf(const QString &meetingId) const
{
    const Meeting m = m_meetings.value(meetingId);
    QHash<QString, Feeds> feeds = m.feeds;
    for (const QString &member : m.unconfirmed)
        feeds.remove(member);
    return feeds;
}

// A second call does nothing. Without an address the object counts as started but does not
// connect, and its calls are answered with the text for that.
void RiloJanusRooms::start()
{
    if (m_started)
        return;
    m_started = true;
    if (!isConfigured()) {
        KIVO_LOG("RiloJanus", "[%s][%s] no media server configured: meetings run without media");
        return;
    }
    connectNow();
}

void RiloJanusRooms::connectNow()
{
    // A link that is opening or open is left alone, so a retry that fires late does not open a
    // second connection over it.
    if (!m_link->isClosed())
        return;
    QNetworkRequest request(m_settings.url);
    // Janus's WebSocket transport talks to clients that ask for this subprotocol.
    request.setRawHeader("Sec-WebSocket-Protocol", "janus-protocol");
    m_connectTimeout->start();
    m_link->open(request);
}

// The requests of the connecting phase go through send(), not pluginRequest(), because m_ready is
// still false and pluginRequest() would turn them away.
void RiloJanusRooms::onConnected()
{
    // Janus is ready when it answers its API, and of use only with the VideoRoom plugin.
    send({{QStringLiteral("janus"), QStringLiteral("info")}}, [this](const QJsonObject &info, const QString &error) {
        if (!error.isEmpty())
            return goDown(error);
        if (!info.value(QStringLiteral("plugins")).toObject().contains(kPlugin))
            return goDown(QStringLiteral("Janus runs without the VideoRoom plugin"));
        createSession();
    });
}

void RiloJanusRooms::createSession()
{
    send({{QStringLiteral("janus"), QStringLiteral("create")}}, [this](const QJsonObject &data, const QString &error) {
        if (!error.isEmpty())
            return goDown(error);
        // Stored before the attach is sent: send() adds the session id from this field, and an
        // attach without it would belong to no session.
        m_session = KivoJsonReader::wholeNumber(data.value(QStringLiteral("id")));
        send({{QStringLiteral("janus"), QStringLiteral("attach")}, {QStringLiteral("plugin"), kPlugin}},
             [this](const QJsonObject &attached, const QString &attachError) {
                 if (!attachError.isEmpty())
                     return goDown(attachError);
                 m_handle = KivoJsonReader::wholeNumber(attached.value(QStringLiteral("id")));
                 m_connectTimeout->stop();
                 // Set before the rooms left over are dealt with, since pluginRequest() refuses
                 // while this is false and their destroys would fail at once.
                 m_ready = true;
                 m_outageLogged.clear();
                 // The next outage starts with the short delay again, however long the waits of
                 // this one had become.
                 m_retryDelayMs = firstRetryMs();
                 m_keepAlive->start();
                 KIVO_LOG("RiloJanus", "[%s][%s] media server ready at %s",
                          qUtf8Printable(m_settings.url.toString(QUrl::RemoveUserInfo)));
                 // Rooms of meetings that ended while Janus was away go first.
                 destroyLeftRooms();
                 // Emitted last, because listeners may ask for rooms straight away. With derived
                 // ids a meeting gets the same room id as before, so the destroy of its old room
                 // has to stand in the queue ahead of the new create; the other way round it would
                 // remove the new room.
                 emit readyChanged(true);
             });
    });
}

void RiloJanusRooms::onDisconnected()
{
    goDown(m_link->errorString().isEmpty() ? QStringLiteral("connection closed") : m_link->errorString());
}

// The one way out of every failure: closed or failed socket, timeout, error answer, expired
// session. The state is cleared before anything is called or emitted, so code called from here
// finds the object not ready, and a nested call does not emit readyChanged(false) again.
void RiloJanusRooms::goDown(const QString &reason)
{
    const bool wasReady = m_ready;
    m_ready = false;
    m_session = 0;
    m_handle = 0;
    m_keepAlive->stop();
    m_connectTimeout->stop();
    if (m_outageLogged != reason) { // once per outage and cause, not at every retry
        m_outageLogged = reason;
        KIVO_LOG_WARN("RiloJanus", "[WARN][%s][%s] media server at %s not reachable (%s): meetings run without media",
                      qUtf8Printable(m_settings.url.toString(QUrl::RemoveUserInfo)), qUtf8Printable(reason));
    }
    // The members' sessions went with the connection: their clients are told, and join again
    // once they have a grant anew.
    const QHash<QString, Relay> relays = std::exchange(m_relays, {});
    m_relayOfSession.clear();
    m_relayWaits.clear();
    // The client sees the message Janus sends for an expired session, so both cases look alike to
    // it. The session id is 0 if the member's create was still unanswered.
    for (const Relay &r : relays)
        emit relayed(r.meetingId, r.memberId, QJsonObject{{QStringLiteral("janus"), QStringLiteral("timeout")},
                                                          {QStringLiteral("session_id"), r.session}});
    // Whatever waits for an answer gets the outage instead; a closed socket answers nothing more.
    const QHash<QString, Answer> pending = std::exchange(m_pending, {});
    if (!m_link->isClosed())
        m_link->abort();
    // An answer that belongs to a step ends that step, and the next one starts right here; its
    // request finds the server not ready and fails too. The rest of the queue is worked off this
    // way and does not wait for the reconnection.
    for (const Answer &answer : pending)
        answer({}, unavailableText());
    // Comes after the steps were failed, yet before the callers hear of it, since answerLater()
    // hands them their results from the event loop.
    if (wasReady)
        emit readyChanged(false);
    // Tried again soon (a restarted Janus answers within seconds), then less and less often.
    if (m_started && isConfigured() && !m_retry->isActive()) {
        // With retryMs at 10000 the waits are 500, 1000, 2000, 4000, 8000 and then 10000 ms each
        // time. A timer already running is not started again, so several failures in one outage do
        // not lengthen the wait.
        m_retry->start(m_retryDelayMs);
        m_retryDelayMs = qMin(m_retryDelayMs * 2, m_settings.retryMs);
    }
}

// 500 ms, or retryMs where that is shorter: 200 gives 200. checkPublishing() uses the same pause
// between its tries.
int RiloJanusRooms::firstRetryMs() const
{
    return qMax(1, qMin(500, m_settings.retryMs));
}

// This text reaches callers and, through relay(), clients, so a name and password in the address
// are taken out of it.
QString RiloJanusRooms::unavailableText() const
{
    if (!isConfigured())
        return QStringLiteral("no media server configured");
    return QStringLiteral("media server at %1 not reachable").arg(m_settings.url.toString(QUrl::RemoveUserInfo));
}

// For the server's own requests. The answer is called once: with Janus's reply through
// onMessage(), or with an error from goDown(). It is filed before the message goes out, so that a
// reply cannot come before it is known.
void RiloJanusRooms::send(QJsonObject message, Answer answer)
{
    const QString transaction = QString::number(m_nextTransaction++);
    message.insert(QStringLiteral("transaction"), transaction);
    // Still 0 for "info" and "create", which come before there is a session.
    if (m_session)
        message.insert(QStringLiteral("session_id"), m_session);
    m_pending.insert(transaction, std::move(answer));
    sendRaw(message);
    // Not cancelled when the answer comes; it then finds the transaction gone and does nothing.
    // The numbers go on across reconnections, so a timer from an earlier connection cannot hit a
    // later request. One request without an answer takes the whole connection down.
    m_timers->singleShot(m_settings.requestTimeoutMs, this, [this, transaction] {
        if (m_pending.contains(transaction))
            goDown(QStringLiteral("no answer within %1 ms").arg(m_settings.requestTimeoutMs));
    });
}

// Both the server's requests and the relayed ones pass here, so the API secret is added in one
// place and is not part of what the other methods build.
void RiloJanusRooms::sendRaw(QJsonObject message)
{
    if (!m_apiSecret.isEmpty())
        message.insert(QStringLiteral("apisecret"), m_apiSecret);
    m_link->sendText(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void RiloJanusRooms::onMessage(const QString &text)
{
    const QJsonObject message = KivoJsonReader::read(text.toUtf8()).object();
    // Asked first: a "timeout" for a member's session must end that session alone, and would
    // otherwise be looked at as one of the server's.
    if (routeRelayed(message))
        return;
    const QString kind = message.value(QStringLiteral("janus")).toString();
    if (kind == QLatin1String("timeout")) { // the session expired: start again
        const qint64 session = KivoJsonReader::wholeNumber(message.value(QStringLiteral("session_id")));
        // A timeout that names no session is taken as the server's own; one for some other session
        // is ignored.
        if (session == 0 || session == m_session)
            goDown(QStringLiteral("session timed out"));
        return;
    }
    const QString transaction = message.value(QStringLiteral("transaction")).toString();
    // Also unmatched are the replies to the destroys sent as "gone" by endRelay(), which nobody
    // waits for.
    const auto it = m_pending.find(transaction);
    if (it == m_pending.end())
        return; // events of no request of ours
    // Copied and taken out before it is called: an answer often sends the next request, which
    // changes m_pending and would leave the iterator dangling.
    const Answer answer = it.value();
    m_pending.erase(it);
    // A plugin's reply lies one level deeper than Janus's own: the id of a new session is in data,
    // the result of a VideoRoom request in plugindata.data. The caller gets the inner object in
    // both cases.
    if (kind == QLatin1String("success")) {
        const QJsonObject plugin = message.value(QStringLiteral("plugindata")).toObject();
        answer(plugin.isEmpty() ? message.value(QStringLiteral("data")).toObject()
                                : plugin.value(QStringLiteral("data")).toObject(),
               {});
    } else if (kind == QLatin1String("server_info")) {
        // The list of plugins stands at the top of this message, not under "data", so all of it is
        // handed on.
        answer(message, {});
    } else if (kind == QLatin1String("ack")) {
        // Ends the request, which suits a keepalive. The VideoRoom requests sent from here
        // (create, destroy, allowed, listparticipants, kick) are ones the plugin answers directly,
        // without an ack before.
        answer({}, {});
    } else {
        const QJsonObject error = message.value(QStringLiteral("error")).toObject();
        answer({}, QStringLiteral("Janus error %1: %2")
                       .arg(error.value(QStringLiteral("code")).toInt())
                       .arg(error.value(QStringLiteral("reason")).toString()));
    }
}

// The caller can tell three failures apart by the data: none when the server is not ready or Janus
// gave an error or no answer, and an object with error_code when the plugin itself refused.
// destroyRoom() and createRoom() depend on that. When not ready, the answer runs inside this call.
void RiloJanusRooms::pluginRequest(const QJsonObject &body, Answer answer)
{
    if (!m_ready)
        return answer({}, unavailableText());
    send({{QStringLiteral("janus"), QStringLiteral("message")}, {QStringLiteral("handle_id"), m_handle},
          {QStringLiteral("body"), body}},
         [answer](const QJsonObject &data, const QString &error) {
             if (!error.isEmpty())
                 return answer({}, error);
             if (data.contains(QStringLiteral("error_code")))
                 return answer(data, pluginError(data));
             answer(data, {});
         });
}

// An idle queue runs the step at once, inside this call. Working in order keeps a leave behind the
// join it undoes, and an end behind the create it destroys.
void RiloJanusRooms::enqueue(Step step)
{
    m_queue.push_back(std::move(step));
    if (!m_stepRunning)
        stepFinished();
}

void RiloJanusRooms::stepFinished()
{
    m_stepRunning = false;
    if (m_queue.empty())
        return;
    // Moved out of the queue before it runs, because a step may add others. A step that finishes
    // without waiting starts its successor from within its own call.
    Step step = std::move(m_queue.front());
    m_queue.pop_front();
    m_stepRunning = true;
    step();
}

// Results go out from the event loop, so a caller is not called back while it is still inside its
// own call. An empty `done` is allowed, and the result is dropped if the object is gone by then.
void RiloJanusRooms::answerLater(const Done &done, const Result &result)
{
    QPointer<RiloJanusRooms> self(this);
    QMetaObject::invokeMethod(
        this, [self, done, result] {
            if (self && done)
                done(result);
        },
        Qt::QueuedConnection);
}

void RiloJanusRooms::failLater(const Done &done, const QString &error)
{
    Result r;
    r.error = error;
    answerLater(done, r);
}

// roomKey comes first, adminKey where there is none. Ids and secrets use different labels, so one
// value does not give away the other. Changing a label or the key makes the rooms of an earlier
// run unreachable, as their secrets can no longer be worked out.
QByteArray RiloJanusRooms::derive(const QByteArray &label) const
{
    const QByteArray key = m_settings.roomKey.isEmpty() ? m_settings.adminKey.toUtf8() : m_settings.roomKey;
    return QMessageAuthenticationCode::hash(label, key, QCryptographicHash::Sha256);
}

bool RiloJanusRooms::derivesRooms() const
{
    return !m_settings.roomKey.isEmpty() || !m_settings.adminKey.isEmpty();
}

// Reads the first eight bytes as a big-endian number and keeps the low 48 bits: bytes 00 01 02 03
// 04 05 06 07 give 0x020304050607. A result of 0 becomes 1, because 0 stands for no room.
qint64 RiloJanusRooms::derivedRoom(const QString &meetingId) const
{
    const QByteArray mac = derive("rilo media room id\n" + meetingId.toUtf8());
    quint64 id = 0;
    for (int i = 0; i < 8; ++i)
        id = (id << 8) | quint8(mac.at(i));
    id &= kRoomIdMask;
    return static_cast<qint64>(id ? id : 1);
}

// Follows from the room id and the key alone, so takeMeeting() can work it out for a room this run
// did not make.
QString RiloJanusRooms::derivedSecret(qint64 room) const
{
    return QString::fromLatin1(derive("rilo media room secret\n" + QByteArray::number(room))
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Six 32-bit words are 24 random bytes, which make 32 characters in base64. Used for the members'
// tokens, and for room secrets when there is no key to derive them from.
QString RiloJanusRooms::newSecret()
{
    quint32 words[6];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Collects the ids of everyone in the meeting, the member's present ones included, so replacing a
// member's ids cannot give it an old one back. 0 is passed over as the mark for no id, and the
// camera id is noted before the sharing id is drawn, so the two differ.
RiloJanusRooms::Feeds RiloJanusRooms::newFeeds(const Meeting &m)
{
    QSet<qint64> taken;
    for (const Feeds &f : m.feeds)
        taken << f.camera << f.sharing;
    const auto fresh = [&taken] {
        qint64 id = 0;
        while (id == 0 || taken.contains(id))
            id = qint64(QRandomGenerator::system()->generate64() & kFeedIdMask);
        taken.insert(id);
        return id;
    };
    Feeds f;
    f.camera = fresh();
    f.sharing = fresh();
    return f;
}

void RiloJanusRooms::meetingStarted(const QString &meetingId, Done done)
{
    if (!m_ready)
        return failLater(done, unavailableText());
    enqueue([this, meetingId, done] {
        // A repeated start gets the room it has. Looked up inside the step, so two starts in quick
        // succession make one room: the second runs after the first has stored it.
        if (const qint64 room = roomOf(meetingId)) {
            Result r;
            r.ok = true;
            r.room = room;
            answerLater(done, r);
            return stepFinished();
        }
        createRoom(meetingId, done, true);
    });
}

void RiloJanusRooms::createRoom(const QString &meetingId, const Done &done, bool firstTry)
{
    // With a key the room and its secret follow from the meeting: a server started anew
    // reaches the rooms an earlier run of it left in Janus. Without one Janus picks the room
    // and the secret is random (such a room outlives a server that dies).
    const qint64 wanted = derivesRooms() ? derivedRoom(meetingId) : 0;
    const QString secret = wanted ? derivedSecret(wanted) : newSecret();
    // 200 publishers are enough for 100 members with camera and screen at once. The room starts
    // with an empty list of tokens; memberJoined() adds to it.
    QJsonObject body{{QStringLiteral("request"), QStringLiteral("create")},
                     {QStringLiteral("admin_key"), m_settings.adminKey},
                     {QStringLiteral("secret"), secret},
                     {QStringLiteral("is_private"), true},
                     // Receiving a feed takes the private id of a publisher admitted
                     // with its token: Janus checks no token of a subscriber.
                     {QStringLiteral("require_pvtid"), true},
                     {QStringLiteral("permanent"), false},
                     {QStringLiteral("publishers"), kPublishersPerRoom},
                     {QStringLiteral("audiocodec"), QStringLiteral("opus")},
                     {QStringLiteral("videocodec"), QStringLiteral("vp8")},
                     {QStringLiteral("allowed"), QJsonArray()}};
    if (wanted)
        body.insert(QStringLiteral("room"), wanted);
    pluginRequest(body, [this, meetingId, secret, wanted, done, firstTry](const QJsonObject &data, const QString &error) {
        // Tried once: the second attempt comes with firstTry false, and if the room still exists
        // that becomes the error. Without this, a room that cannot be destroyed would be destroyed
        // and made in an endless round.
        if (wanted && firstTry && data.value(QStringLiteral("error_code")).toInt() == kRoomExists) {
            // Left by an earlier run of this server (its members' tokens and peers with
            // it): destroyed and made anew, so that only the tokens granted now admit.
            KIVO_LOG("RiloJanus", "[%s][%s] media room %lld of meeting %s left from before: made anew",
                     static_cast<long long>(wanted), qUtf8Printable(meetingId));
            // The outcome of the destroy is not looked at, as the second create shows it. The step
            // stays open meanwhile and is finished by that create's answer.
            return pluginRequest(destroyBody(wanted, secret), [this, meetingId, done](const QJsonObject &, const QString &) {
                createRoom(meetingId, done, false);
            });
        }
        Result r;
        const qint64 room = KivoJsonReader::wholeNumber(data.value(QStringLiteral("room")));
        if (!error.isEmpty() || room <= 0) {
            r.error = error.isEmpty() ? QStringLiteral("Janus created no room") : error;
            KIVO_LOG_WARN("RiloJanus", "[WARN][%s][%s] no media room for meeting %s: %s",
                          qUtf8Printable(meetingId), qUtf8Printable(r.error));
        } else {
            // The entry is made here, once Janus has confirmed the room. After a failed create
            // there is none, and memberJoined() answers that the meeting has no room.
            Meeting &m = m_meetings[meetingId];
            m.room = room;
            m.secret = secret;
            r.ok = true;
            r.room = room;
            KIVO_LOG("RiloJanus", "[%s][%s] media room %lld for meeting %s", room, qUtf8Printable(meetingId));
        }
        answerLater(done, r);
        stepFinished();
    });
}

// Needs the meeting's room, or a meetingStarted() waiting ahead of it in the queue. The member
// gets a token that Janus is told to admit, and two publisher ids that are chosen here.
void RiloJanusRooms::memberJoined(const QString &meetingId, const QString &memberId, Done done)
{
    if (!m_ready)
        return failLater(done, unavailableText());
    enqueue([this, meetingId, memberId, done] {
        const auto it = m_meetings.constFind(meetingId);
        if (it == m_meetings.constEnd()) {
            failLater(done, QStringLiteral("meeting %1 has no media room").arg(meetingId));
            return stepFinished();
        }
        // A member granted already gets the same token and ids again, so a client that joins twice
        // keeps what it has. The ids are the current ones, even if feedTaken() has just replaced
        // them.
        if (it->tokens.contains(memberId)) {
            Result r;
            r.ok = true;
            r.room = it->room;
            r.token = it->tokens.value(memberId);
            r.camera = it->feeds.value(memberId).camera;
            r.sharing = it->feeds.value(memberId).sharing;
            answerLater(done, r);
            return stepFinished();
        }
        const QString token = newSecret();
        const Feeds feeds = newFeeds(*it);
        const QJsonObject body{{QStringLiteral("request"), QStringLiteral("allowed")},
                               {QStringLiteral("secret"), it->secret},
                               {QStringLiteral("room"), it->room},
                               {QStringLiteral("action"), QStringLiteral("add")},
                               {QStringLiteral("allowed"), QJsonArray{token}}};
        pluginRequest(body, [this, meetingId, memberId, token, feeds, done](const QJsonObject &, const QString &error) {
            Result r;
            // Looked up anew: during an outage leaveMeeting() takes meetings out without waiting
            // for the queue, so the iterator from before the request may no longer hold.
            auto m = m_meetings.find(meetingId);
            if (!error.isEmpty()) {
                r.error = error;
            } else if (m != m_meetings.end()) {
                // Token and ids are put in together and taken out together. Elsewhere a known
                // token is taken as the sign that the ids are there as well.
                m->tokens.insert(memberId, token);
                m->feeds.insert(memberId, feeds);
                r.ok = true;
                r.room = m->room;
                r.token = token;
                r.camera = feeds.camera;
                r.sharing = feeds.sharing;
            } else {
                r.error = QStringLiteral("meeting %1 has no media room").arg(meetingId);
            }
            answerLater(done, r);
            stepFinished();
        });
    });
}

void RiloJanusRooms::memberLeft(const QString &meetingId, const QString &memberId, Done done)
{
    // What the member signals goes nowhere from now on, and what it joined goes with its session.
    endRelay(relayKey(meetingId, memberId));
    if (!m_ready) {
        // With a token still known the caller gets an error, since Janus may go on admitting it;
        // without one there is nothing to take back.
        const auto known = m_meetings.constFind(meetingId);
        if (known != m_meetings.constEnd() && known->tokens.contains(memberId))
            return failLater(done, unavailableText());
        Result r;
        r.ok = true; // nothing to withdraw
        return answerLater(done, r);
    }
    // Queued even when nothing seems to be granted yet: a grant may be waiting in the queue.
    enqueue([this, meetingId, memberId, done] {
        const auto it = m_meetings.constFind(meetingId);
        if (it == m_meetings.constEnd() || !it->tokens.contains(memberId)) {
            Result r;
            r.ok = true;
            answerLater(done, r);
            return stepFinished();
        }
        const QJsonObject body{{QStringLiteral("request"), QStringLiteral("allowed")},
                               {QStringLiteral("secret"), it->secret},
                               {QStringLiteral("room"), it->room},
                               {QStringLiteral("action"), QStringLiteral("remove")},
                               {QStringLiteral("allowed"), QJsonArray{it->tokens.value(memberId)}}};
        // Copied because the iterator must not be used once the answer comes.
        const qint64 room = it->room;
        const QString secret = it->secret;
        pluginRequest(body, [this, meetingId, memberId, room, secret, done](const QJsonObject &, const QString &error) {
            Result r;
            r.room = room;
            if (!error.isEmpty()) {
                r.error = error; // the token stays known, so that it can be withdrawn again
                answerLater(done, r);
                return stepFinished();
            }
            // Filled after the leaving member's ids are gone, it holds those of everyone who
            // stays. If Anna has 11 and 12 and Ben 21 and 22, Anna's leaving makes it 21 and 22: a
            // participant 11 is put out, 21 stays. Anyone else whose id belongs to no grant goes
            // too.
            QSet<qint64> granted;
            auto m = m_meetings.find(meetingId);
            if (m != m_meetings.end()) {
                m->tokens.remove(memberId);
                m->feeds.remove(memberId);
                m->unconfirmed.remove(memberId);
                for (const Feeds &f : qAsConst(m->feeds))
                    granted << f.camera << f.sharing;
            }
            // The token admits no more joins; what the member joined already is ended too.
            const auto stranger = [granted](qint64 id) { return !granted.contains(id); };
            kickWhere(room, secret, stranger, [this, r, done](const QString &kickError) mutable {
                r.ok = kickError.isEmpty();
                r.error = kickError;
                answerLater(done, r);
                stepFinished();
            });
        });
    });
}

// Calls `finished` once, with an empty text when all chosen participants are out or there were
// none. The first kick that fails ends the run, and those after it are not tried.
void RiloJanusRooms::kickWhere(qint64 room, const QString &secret, const std::function<bool(qint64 id)> &kick,
                               std::function<void(const QString &error)> finished)
{
    // A participant is known by its id alone (the name it gives is its own choice). Kicking one
    // ends its publishing and, as the room asks for private ids, the subscriptions it made.
    const QJsonObject list{{QStringLiteral("request"), QStringLiteral("listparticipants")},
                           {QStringLiteral("room"), room}};
    pluginRequest(list, [this, room, secret, kick, finished](const QJsonObject &data, const QString &error) {
        if (!error.isEmpty())
            return finished(error);
        // Shared between the answers, since each of them takes the next id from the same list
        // after this function has returned.
        auto left = std::make_shared<QList<qint64>>();
        for (const QJsonValue &p : data.value(QStringLiteral("participants")).toArray()) {
            const qint64 id = KivoJsonReader::wholeNumber(p.toObject().value(QStringLiteral("id")));
            if (id > 0 && kick(id))
                left->append(id);
        }
        // One kick after the other; each answer goes on to the next.
        auto next = std::make_shared<std::function<void()>>();
        // The function refers to itself weakly; a strong pointer inside it would keep it alive for
        // good. What holds it between two kicks is the strong pointer in the answer being waited
        // for, so it goes when the last answer has run.
        const std::weak_ptr<std::function<void()>> step = next;
        *next = [this, room, secret, left, finished, step] {
            if (left->isEmpty())
                return finished(QString());
            const QJsonObject kick{{QStringLiteral("request"), QStringLiteral("kick")},
                                   {QStringLiteral("secret"), secret},
                                   {QStringLiteral("room"), room},
                                   {QStringLiteral("id"), left->takeFirst()}};
            pluginRequest(kick, [then = step.lock(), finished](const QJsonObject &answer, const QString &kickError) {
                // One that left meanwhile needs no kick.
                if (!kickError.isEmpty() && answer.value(QStringLiteral("error_code")).toInt() != kNoSuchParticipant)
                    return finished(kickError);
                (*then)();
            });
        };
        (*next)();
    });
}

// Counts reports waiting or being worked on, of both kinds. feedTaken() and memberPublishing() do
// not ask this themselves, so the bound holds where their caller asks first.
bool RiloJanusRooms::reportsBusy(const QString &meetingId) const
{
    const auto it = m_meetings.constFind(meetingId);
    return it != m_meetings.constEnd() && it->taking.size() + it->checking.size() >= kReportsPerMeeting;
}

// Gives ids that are not confirmed yet as well, unlike feedsOf(), so the result is meant for the
// member itself. Both ids are 0 without a grant.
RiloJanusRooms::Feeds RiloJanusRooms::grantedFeeds(const QString &meetingId, const QString &memberId) const
{
    return m_meetings.value(meetingId).feeds.value(memberId);
}

// For a member that finds its publisher id in use. It gets new ids at once, the holder of the old
// ones is kicked, and the new ids are kept from feedsOf() until memberPublishing() has found the
// member under them.
void RiloJanusRooms::feedTaken(const QString &meetingId, const QString &memberId, qint64 feed, Done done)
{
    const auto known = m_meetings.find(meetingId);
    if (known == m_meetings.end() || !known->tokens.contains(memberId))
        return failLater(done, QStringLiteral("member %1 has no media grant in meeting %2").arg(memberId, meetingId));
    const Feeds own = known->feeds.value(memberId);
    // Compared with the present ids, so a late report about ids already replaced is refused and
    // does not change them a second time.
    if (feed == 0 || (feed != own.camera && feed != own.sharing))
        return failLater(done, QStringLiteral("%1 is not a publisher id of member %2").arg(feed).arg(memberId));
    if (known->taking.contains(memberId))
        return failLater(done, QStringLiteral("a report of member %1 is being served").arg(memberId));
    if (known->unconfirmed.contains(memberId)) {
        // Ids nobody else was told of: whoever holds them is the member itself (a session of
        // it that Janus has not seen go yet); its grant is all it needs.
        Result r;
        r.ok = true;
        r.room = known->room;
        r.token = known->tokens.value(memberId);
        r.camera = own.camera;
        r.sharing = own.sharing;
        return answerLater(done, r);
    }
    if (!m_ready)
        return failLater(done, unavailableText());
    // Set before the step is queued, so a second report of the member meanwhile is refused; the
    // step takes it out on each of its ways to the end.
    known->taking.insert(memberId);
    enqueue([this, meetingId, memberId, done] {
        // Checked again, because the member may have left, or the meeting ended, while the step
        // waited.
        const auto it = m_meetings.find(meetingId);
        if (it == m_meetings.end() || !it->tokens.contains(memberId)) {
            if (it != m_meetings.end())
                it->taking.remove(memberId);
            failLater(done, QStringLiteral("member %1 has no media grant in meeting %2").arg(memberId, meetingId));
            return stepFinished();
        }
        // Whoever holds the member's ids now is put out of the room; as Janus cannot say whose
        // token let it in, the member publishes under new ids that nobody else learns until it
        // holds them (memberPublishing()).
        const Feeds old = it->feeds.value(memberId);
        // Drawn while the old ids are still in the map, so they cannot be drawn again.
        const Feeds fresh = newFeeds(*it);
        // True when the old ids were not themselves waiting for confirmation, that is, when
        // feedsOf() was giving them out; the caller learns it as `announced`.
        const bool named = !it->unconfirmed.contains(memberId);
        // Stored before the kick is sent, so from here on relay() lets the member join under the
        // new ids and no longer under the old.
        it->feeds.insert(memberId, fresh);
        it->unconfirmed.insert(memberId);
        KIVO_LOG_WARN("RiloJanus", "[WARN][%s][%s] meeting %s: member %s found its publisher id taken: its holder is put out, "
                      "the member publishes under new ids", qUtf8Printable(meetingId), qUtf8Printable(memberId));
        Result r;
        r.ok = true;
        r.announced = named;
        r.room = it->room;
        r.token = it->tokens.value(memberId);
        r.camera = fresh.camera;
        r.sharing = fresh.sharing;
        // Works on a copy of the old ids: by now the map holds the new ones, which must not be
        // kicked.
        const auto holder = [old](qint64 id) { return id == old.camera || id == old.sharing; };
        kickWhere(it->room, it->secret, holder, [this, meetingId, memberId, r, done](const QString &kickError) {
            // The new ids are the member's alone whether the holder went or not: granted all the same.
            if (!kickError.isEmpty()) {
                KIVO_LOG_WARN("RiloJanus", "[WARN][%s][%s] meeting %s: the holder of member %s's old ids not put out: %s",
                              qUtf8Printable(meetingId), qUtf8Printable(memberId), qUtf8Printable(kickError));
            }
            const auto m = m_meetings.find(meetingId);
            if (m != m_meetings.end())
                m->taking.remove(memberId);
            answerLater(done, r);
            stepFinished();
        });
    });
}

// The second half of feedTaken(): once the member says that it publishes, Janus is asked whether
// its new camera id is in the room, and if so the ids count as confirmed and feedsOf() gives them
// out.
void RiloJanusRooms::memberPublishing(const QString &meetingId, const QString &memberId, Done done)
{
    const auto known = m_meetings.find(meetingId);
    if (known == m_meetings.end() || !known->unconfirmed.contains(memberId) || known->checking.contains(memberId)) {
        Result r;
        r.ok = true; // its ids are known to all already, or the check on its way names them
        return answerLater(done, r);
    }
    if (!m_ready)
        return failLater(done, unavailableText());
    // Stays set over all tries, so repeated reports do not start a second check.
    known->checking.insert(memberId);
    // The try made now is already counted: were kPublishingTries 3, triesLeft would run 2, 1, 0.
    enqueue([this, meetingId, memberId, done] { checkPublishing(meetingId, memberId, kPublishingTries - 1, done); });
}

// Runs as a step, and each further try is a step of its own: the queue goes on during the pause,
// and the member may have left or been given other ids by the time of the next try. That is why
// the grant is read afresh at the start.
void RiloJanusRooms::checkPublishing(const QString &meetingId, const QString &memberId, int triesLeft, const Done &done)
{
    const auto it = m_meetings.constFind(meetingId);
    if (it == m_meetings.constEnd() || !it->unconfirmed.contains(memberId)) {
        if (it != m_meetings.constEnd())
            m_meetings[meetingId].checking.remove(memberId);
        Result r;
        r.ok = true;
        answerLater(done, r);
        return stepFinished();
    }
    const QJsonObject list{{QStringLiteral("request"), QStringLiteral("listparticipants")},
                           {QStringLiteral("room"), it->room}};
    const qint64 camera = it->feeds.value(memberId).camera;
    pluginRequest(list, [this, meetingId, memberId, camera, triesLeft, done](const QJsonObject &data, const QString &error) {
        Result r;
        r.error = error;
        auto m = m_meetings.find(meetingId);
        // Asked again only while the server is ready. In an outage, or after the last try, the
        // error goes to the caller and the member may report anew.
        if (!error.isEmpty() && triesLeft > 0 && m != m_meetings.end() && m_ready) {
            // Not answered (Janus slow or busy): asked again after a pause, in the queue's order.
            KIVO_LOG_WARN("RiloJanus", "[WARN][%s][%s] meeting %s: member %s's publishing not checked: %s; tried again",
                          qUtf8Printable(meetingId), qUtf8Printable(memberId), qUtf8Printable(error));
            // `checking` is left set here, as the check is still on its way.
            m_timers->singleShot(firstRetryMs(), this, [this, meetingId, memberId, triesLeft, done] {
                enqueue([this, meetingId, memberId, triesLeft, done] { checkPublishing(meetingId, memberId, triesLeft - 1, done); });
            });
            return stepFinished();
        }
        bool holds = false;
        // The camera id alone counts; a member present under just its sharing id is not confirmed.
        for (const QJsonValue &p : data.value(QStringLiteral("participants")).toArray())
            holds = holds || KivoJsonReader::wholeNumber(p.toObject().value(QStringLiteral("id"))) == camera;
        if (m != m_meetings.end())
            m->checking.remove(memberId);
        // Only the member knows these ids: the one holding the camera id is the member.
        if (error.isEmpty() && holds && m != m_meetings.end() && m->feeds.value(memberId).camera == camera) {
            m->unconfirmed.remove(memberId);
            r.ok = true;
            r.announced = true;
        } else if (error.isEmpty()) {
            // Janus answered, so it is not tried again: the ids stay unconfirmed until the member
            // reports once more.
            r.error = QStringLiteral("member %1 is not in the media room under its ids").arg(memberId);
        }
        answerLater(done, r);
        stepFinished();
    });
}

void RiloJanusRooms::meetingEnded(const QString &meetingId, Done done)
{
    leaveMeeting(meetingId, std::move(done), false);
}

// For a meeting that continues elsewhere: its room here is to go, and nobody waits for the result.
void RiloJanusRooms::meetingMediaMoved(const QString &meetingId)
{
    leaveMeeting(meetingId, [](const Result &) {}, true);
}

// `goesOn` changes nothing but the log line when the room is destroyed later. While not ready the
// meeting is dropped at once and its room noted for destroyLeftRooms().
void RiloJanusRooms::leaveMeeting(const QString &meetingId, Done done, bool goesOn)
{
    if (!m_ready) {
        const Meeting m = takeMeeting(meetingId);
        // Comes about only without a key. With one, takeMeeting() gives a derived id for any
        // meeting, so even one that never had a room here is noted or destroyed.
        if (m.room == 0) {
            Result r;
            r.ok = true; // nothing to destroy
            return answerLater(done, r);
        }
        // Janus keeps the room (and its members' tokens) until told: told when it is back.
        m_undestroyed.insert(m.room, Left{m.secret, meetingId, goesOn});
        return failLater(done, unavailableText());
    }
    enqueue([this, meetingId, done, goesOn] {
        // Taken inside the step and not before it: a create still waiting ahead has then stored
        // its room, which is destroyed here and not left behind.
        const Meeting m = takeMeeting(meetingId);
        if (m.room == 0) {
            Result r;
            r.ok = true;
            answerLater(done, r);
            return stepFinished();
        }
        destroyRoom(m.room, m.secret, meetingId, done, goesOn);
    });
}

RiloJanusRooms::Meeting RiloJanusRooms::takeMeeting(const QString &meetingId)
{
    // values() is a copy, which is needed because endRelay() takes entries out of m_relays during
    // the loop.
    for (const Relay &r : m_relays.values())
        if (r.meetingId == meetingId)
            endRelay(relayKey(r.meetingId, r.memberId));
    Meeting m = m_meetings.take(meetingId);
    // A meeting unknown here may have a room an earlier run of this server made.
    if (m.room == 0 && derivesRooms()) {
        m.room = derivedRoom(meetingId);
        m.secret = derivedSecret(m.room);
    }
    return m;
}

// Runs as a step and finishes it. A derived room that was never made is answered with kNoSuchRoom
// and counts as destroyed.
void RiloJanusRooms::destroyRoom(qint64 room, const QString &secret, const QString &meetingId, const Done &done, bool goesOn)
{
    pluginRequest(destroyBody(room, secret), [this, room, secret, meetingId, done, goesOn](const QJsonObject &data, const QString &error) {
        Result r;
        r.room = room;
        // A room that is gone already (Janus restarted) is as good as destroyed.
        r.ok = error.isEmpty() || data.value(QStringLiteral("error_code")).toInt() == kNoSuchRoom;
        if (!r.ok) {
            r.error = error;
            KIVO_LOG_WARN("RiloJanus", "[WARN][%s][%s] media room %lld of meeting %s not destroyed: %s", room,
                          qUtf8Printable(meetingId), qUtf8Printable(error));
            // Janus did not answer (it went away meanwhile): tried again when it is back. A
            // refusal of the plugin would only be repeated.
            if (!data.contains(QStringLiteral("error_code")))
                m_undestroyed.insert(room, Left{secret, meetingId, goesOn});
        }
        answerLater(done, r);
        stepFinished();
    });
}

void RiloJanusRooms::destroyLeftRooms()
{
    // Emptied before the steps are queued: if Janus goes away again, destroyRoom() puts a room
    // back, and that entry must not be lost.
    const QHash<qint64, Left> left = std::exchange(m_undestroyed, {});
    for (auto it = left.cbegin(); it != left.cend(); ++it) {
        const Left &l = it.value();
        if (l.goesOn)
            KIVO_LOG("RiloJanus",
                     "[%s][%s] destroying media room %lld that meeting %s had before the media server went away (the meeting goes on with its media made anew)",
                     it.key(), qUtf8Printable(l.meetingId));
        else
            KIVO_LOG("RiloJanus", "[%s][%s] destroying media room %lld of meeting %s, which ended while the media server was away",
                     it.key(), qUtf8Printable(l.meetingId));
        // Captures a copy of the entry, since the step may run after `left` is gone. The empty
        // `done` is passed because the meeting's end was answered long before.
        enqueue([this, room = it.key(), l] { destroyRoom(room, l.secret, l.meetingId, {}, l.goesOn); });
    }
}

// Has to give the same bytes as the script, label and newline included, or Janus refuses all
// requests of this server. Without a key the result is empty and sendRaw() adds no secret.
QString RiloJanusRooms::apiSecretFor(const QString &adminKey)
{
    if (adminKey.isEmpty())
        return QString();
    // As scripts/janus-config makes it: the SHA-256 of a label and the key, in hex.
    return QString::fromLatin1(
        QCryptographicHash::hash("rilo janus api secret\n" + adminKey.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// A relay whose create has not been answered has session 0 and is not counted.
int RiloJanusRooms::relaySessions() const
{
    int open = 0;
    for (const Relay &r : m_relays)
        open += r.session != 0;
    return open;
}

// The newline keeps the two ids apart: meeting "a" with member "bc" and meeting "ab" with member
// "c" get different keys, which joined directly they would not.
QString RiloJanusRooms::relayKey(const QString &meetingId, const QString &memberId)
{
    return meetingId + QLatin1Char('\n') + memberId;
}

void RiloJanusRooms::relayAnswer(const QString &meetingId, const QString &memberId, const QJsonObject &message)
{
    // Never inside the call that asked.
    QPointer<RiloJanusRooms> self(this);
    QMetaObject::invokeMethod(
        this, [self, meetingId, memberId, message] {
            if (self)
                emit self->relayed(meetingId, memberId, message);
        },
        Qt::QueuedConnection);
}

// The client speaks Janus's own protocol, but its messages are rebuilt: session, transaction and
// secret are the server's, and its session_id is read for "destroy" alone. Refusals are answered
// from here with Janus's form of an error. A client has to send create, wait for the answer,
// attach, and then use the handle.
void RiloJanusRooms::relay(const QString &meetingId, const QString &memberId, const QJsonObject &message)
{
    using Rules = RiloJanusRelayRules;
    const QString transaction = message.value(QStringLiteral("transaction")).toString();
    if (transaction.isEmpty() || transaction.size() > 64)
        return; // nothing to answer it by
    const auto refuse = [&](int code, const QString &why) {
        relayAnswer(meetingId, memberId, Rules::errorAnswer(transaction, code, why));
    };
    const auto meeting = m_meetings.constFind(meetingId);
    if (meeting == m_meetings.constEnd() || !meeting->tokens.contains(memberId))
        return refuse(Rules::kRefused, QStringLiteral("no media grant in this meeting"));
    if (!m_ready)
        return refuse(Rules::kRefused, unavailableText());
    const QString kind = message.value(QStringLiteral("janus")).toString();
    const QString key = relayKey(meetingId, memberId);
    if (kind == QLatin1String("create")) {
        // One session per member: a new one replaces the one before (a client that joins again).
        endRelay(key);
        Relay &r = m_relays[key];
        r.meetingId = meetingId;
        r.memberId = memberId;
        // Tells this session from others the member had under the same key; routeRelayed()
        // compares it before it applies an answer.
        r.serial = ++m_relaySerial;
        RelayWait wait{key, r.serial, transaction, RelayWait::What::Create, false};
        return sendRelay({{QStringLiteral("janus"), kind}}, 0, wait);
    }
    const auto found = m_relays.find(key);
    // Also refused while the create is unanswered. 458 and, further down, 459 are Janus's own
    // codes for an unknown session and an unknown handle.
    if (found == m_relays.end() || found->session == 0)
        return refuse(458, QStringLiteral("no media session"));
    Relay &r = *found;
    RelayWait wait{key, r.serial, transaction, RelayWait::What::Other, false};
    if (kind == QLatin1String("keepalive")) {
        // The ack is all that Janus answers to a keepalive, so the wait ends with it. A trickle is
        // treated the same way.
        wait.ackEnds = true;
        return sendRelay({{QStringLiteral("janus"), kind}}, r.session, wait);
    }
    if (kind == QLatin1String("destroy")) {
        // A session of the member's that is gone already (replaced) leaves the current one be.
        const qint64 named = KivoJsonReader::wholeNumber(message.value(QStringLiteral("session_id")));
        if (named == 0 || named == r.session)
            endRelay(key);
        // Answered from here, because the destroy that endRelay() sends runs under a transaction
        // whose reply is not passed on.
        return relayAnswer(meetingId, memberId,
                           {{QStringLiteral("janus"), QStringLiteral("success")}, {QStringLiteral("transaction"), transaction}});
    }
    if (kind == QLatin1String("attach")) {
        if (message.value(QStringLiteral("plugin")).toString() != QLatin1String("janus.plugin.videoroom"))
            return refuse(Rules::kRefused, QStringLiteral("only the video room"));
        // Two handles for the member's own camera and screen and two more per granted member,
        // itself included: with 5 members granted, 2 + 2 * 5 = 12.
        const int most = 2 + 2 * int(meeting->tokens.size());
        if (r.handles.size() + r.attaching >= most)
            return refuse(Rules::kRefused, QStringLiteral("at most %1 handles").arg(most));
        // Attaches under way count toward the limit, so many sent at once cannot get past it.
        // routeRelayed() takes this back with the answer, whether the attach worked or not.
        ++r.attaching;
        wait.what = RelayWait::What::Attach;
        return sendRelay({{QStringLiteral("janus"), kind}, {QStringLiteral("plugin"), QStringLiteral("janus.plugin.videoroom")}},
                         r.session, wait);
    }
    const qint64 handle = KivoJsonReader::wholeNumber(message.value(QStringLiteral("handle_id")));
    const auto use = r.handles.find(handle);
    if (kind != QLatin1String("detach") && kind != QLatin1String("message") && kind != QLatin1String("trickle"))
        return refuse(Rules::kRefused, QStringLiteral("a member may not ask that of the media server"));
    if (handle == 0 || use == r.handles.end())
        return refuse(459, QStringLiteral("no such handle"));
    if (kind == QLatin1String("detach")) {
        // Forgotten when asked, not when Janus confirms, so messages after it are refused with
        // 459.
        r.handles.erase(use);
        return sendRelay({{QStringLiteral("janus"), kind}, {QStringLiteral("handle_id"), handle}}, r.session, wait);
    }
    if (kind == QLatin1String("trickle")) {
        QJsonObject candidate;
        if (!Rules::candidate(message.value(QStringLiteral("candidate")), &candidate))
            return refuse(Rules::kRefused, QStringLiteral("not a candidate"));
        wait.ackEnds = true;
        return sendRelay({{QStringLiteral("janus"), kind}, {QStringLiteral("handle_id"), handle}, {QStringLiteral("candidate"), candidate}},
                         r.session, wait);
    }
    Rules::Member member;
    member.memberId = memberId;
    member.room = meeting->room;
    member.token = meeting->tokens.value(memberId);
    const Feeds own = meeting->feeds.value(memberId);
    member.camera = own.camera;
    member.sharing = own.sharing;
    member.privateId = r.privateId;
    // The member's own ids are left out, so the rules refuse a subscription to itself.
    for (auto it = meeting->feeds.cbegin(); it != meeting->feeds.cend(); ++it)
        if (it.key() != memberId)
            member.others << it->camera << it->sharing;
    const Rules::Checked checked = Rules::pluginMessage(message.value(QStringLiteral("body")).toObject(),
                                                        message.value(QStringLiteral("jsep")), use.value(), member);
    if (!checked.ok) {
        KIVO_LOG_WARN("RiloJanus", "[WARN][%s][%s] meeting %s: media request of member %s refused: %s", qUtf8Printable(meetingId),
                      qUtf8Printable(memberId), qUtf8Printable(checked.error));
        return refuse(Rules::kRefused, checked.error);
    }
    // Marks the join whose answer brings the private id. Just the first join as camera qualifies;
    // later requests on that handle have a use other than None.
    if (checked.use == Rules::Use::Camera && use.value() == Rules::Use::None)
        wait.what = RelayWait::What::CameraJoin;
    // Stored on sending, so a second join is refused while the first is under way. It also stays
    // if Janus turns the join down: the client then needs a new handle.
    use.value() = checked.use;
    QJsonObject out{{QStringLiteral("janus"), kind}, {QStringLiteral("handle_id"), handle}, {QStringLiteral("body"), checked.body}};
    if (!checked.jsep.isEmpty())
        out.insert(QStringLiteral("jsep"), checked.jsep);
    sendRelay(out, r.session, wait);
}

// The server's transaction replaces the client's, which waits in `wait` to be put back. The "r"
// keeps it apart from the plain numbers of send(), though both draw on one counter. No timeout is
// set, so a relayed request without an answer does not take the connection down.
void RiloJanusRooms::sendRelay(QJsonObject message, qint64 session, const RelayWait &wait)
{
    const QString transaction = QStringLiteral("r%1").arg(m_nextTransaction++);
    message.insert(QStringLiteral("transaction"), transaction);
    if (session)
        message.insert(QStringLiteral("session_id"), session);
    m_relayWaits.insert(transaction, wait);
    sendRaw(message);
}

// Returns true when the message was a member's and is dealt with. An answer is found by its
// transaction; an event Janus sends unasked is found by its session. Everything else is left to
// onMessage().
bool RiloJanusRooms::routeRelayed(const QJsonObject &message)
{
    const QString kind = message.value(QStringLiteral("janus")).toString();
    const QString transaction = message.value(QStringLiteral("transaction")).toString();
    const auto waiting = m_relayWaits.find(transaction);
    if (!transaction.isEmpty() && waiting != m_relayWaits.end()) {
        // Copied first, since the entry may be erased on the next lines and is needed to the end.
        const RelayWait wait = waiting.value();
        // Janus acknowledges a plugin request and answers it later with an event.
        if (kind != QLatin1String("ack") || wait.ackEnds)
            m_relayWaits.erase(waiting);
        const auto found = m_relays.find(wait.key);
        // 0 when the message carries no such id, as with an error; the branches below then store
        // nothing.
        const qint64 made = KivoJsonReader::wholeNumber(message.value(QStringLiteral("data")).toObject().value(QStringLiteral("id")));
        if (found == m_relays.end() || found->serial != wait.serial) {
            // The member's session ended (or was replaced) meanwhile: one made for it goes too.
            if (wait.what == RelayWait::What::Create && kind == QLatin1String("success") && made)
                sendRaw({{QStringLiteral("janus"), QStringLiteral("destroy")}, {QStringLiteral("session_id"), made},
                         {QStringLiteral("transaction"), QStringLiteral("gone")}});
            return true;
        }
        Relay &r = *found;
        if (wait.what == RelayWait::What::Create && kind == QLatin1String("success") && made) {
            r.session = made;
            // From here on events that carry just the session id can be led to the member.
            m_relayOfSession.insert(made, wait.key);
        } else if (wait.what == RelayWait::What::Attach) {
            --r.attaching;
            if (kind == QLatin1String("success") && made)
                r.handles.insert(made, RiloJanusRelayRules::Use::None);
        } else if (wait.what == RelayWait::What::CameraJoin && kind == QLatin1String("event")) {
            const qint64 privateId = KivoJsonReader::wholeNumber(message.value(QStringLiteral("plugindata")).toObject()
                                                                     .value(QStringLiteral("data")).toObject()
                                                                     .value(QStringLiteral("private_id")));
            if (privateId)
                r.privateId = privateId;
        }
        // The client gets Janus's message as it came, with its own transaction put back so that it
        // can match the answer to its request.
        QJsonObject out = message;
        out.insert(QStringLiteral("transaction"), wait.transaction);
        emit relayed(r.meetingId, r.memberId, out);
        return true;
    }
    const qint64 session = KivoJsonReader::wholeNumber(message.value(QStringLiteral("session_id")));
    const auto owner = m_relayOfSession.constFind(session);
    // Events of the server's own session and of sessions no member has go back to onMessage().
    if (session == 0 || session == m_session || owner == m_relayOfSession.constEnd())
        return false;
    const auto found = m_relays.find(owner.value());
    if (found == m_relays.end())
        return true;
    // A copy, because the entry may be erased below while the member's ids are still needed for
    // the signal.
    const Relay r = *found;
    // Janus closed the handle by itself; forgetting it frees its place under the limit in relay().
    if (kind == QLatin1String("detached"))
        found->handles.remove(KivoJsonReader::wholeNumber(message.value(QStringLiteral("sender"))));
    if (kind == QLatin1String("timeout")) {
        // Janus let the member's session expire (its client stopped keeping it alive).
        m_relayOfSession.remove(session);
        m_relays.erase(found);
    }
    QJsonObject out = message;
    // The transaction belongs to no request the client is waiting on, so it is not shown.
    out.remove(QStringLiteral("transaction"));
    emit relayed(r.meetingId, r.memberId, out);
    return true;
}

// Ends the member's session without telling its client; does nothing if there is none. Answers
// still awaited under the key are forgotten, so they do not reach the client or a session made
// after this one.
void RiloJanusRooms::endRelay(const QString &key)
{
    const auto found = m_relays.find(key);
    if (found == m_relays.end())
        return;
    const Relay r = found.value();
    m_relays.erase(found);
    for (auto it = m_relayWaits.begin(); it != m_relayWaits.end();)
        it = it->key == key ? m_relayWaits.erase(it) : std::next(it);
    if (r.session == 0)
        return;
    m_relayOfSession.remove(r.session);
    // While not ready nothing is sent, as goDown() has already dropped the connection the session
    // belonged to. No wait is filed under "gone", so the reply is ignored.
    if (m_ready)
        sendRaw({{QStringLiteral("janus"), QStringLiteral("destroy")}, {QStringLiteral("session_id"), r.session},
                 {QStringLiteral("transaction"), QStringLiteral("gone")}});
}
