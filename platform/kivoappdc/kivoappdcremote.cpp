#include "platform/kivoappdc/kivoappdcremote.h"

#include "platform/kivoappdc/kivoappdcengine.h"
#include "platform/kivoappdc/kivoappdcerrors.h"
#include "platform/kivoappdc/kivoappdclogger.h"
#include "platform/kivoappdc/kivoappdcwire.h"
#include "platform/oscompat/kivodeployment.h"
#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivopaths.h"
#include "platform/oscompat/kivothread.h"
#include "platform/oscompat/kivotimescale.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QMutex>
#include <QWaitCondition>
#include <QPointer>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

constexpr int kFirstPauseMs = 500;
constexpr int kLongestPauseMs = 8000;

// Room intents are numbered from here on, apart from the library's requests.
constexpr qint64 kFirstRoomId = qint64(1) << 40;

// Hands a message to the listener of its kind; false when there is none.
bool tell(const QString &kind, const QJsonObject &message);
void tellRoom(const QJsonObject &message)
{
    tell(QLatin1String(KivoAppDCRemote::kRoomPushes), message);
}

struct CallSlot;
using CallSlotPtr = std::shared_ptr<CallSlot>;

// A request that waits for its answer, whoever made it: the library (its answer goes through
// the library's queue), the room engine (to the room listener) or a blocking call of another
// layer (to the caller waiting on its slot). Until the first connection is made it waits
// unsent, with what it sends.
struct Pending
{
    enum class From { Library, Room, Call };
    From from = From::Library;
    KivoAppDCReply kind = KivoAppDCReply::None; // the library's reply kind
    CallSlotPtr slot;                           // the blocking call's
    qint64 deadlineMs = 0;
    bool sent = false;
    QString function;
    QVariantList args;
    QObject *via = nullptr; // the connection it went out on
};

// A blocking call of another layer: the caller waits on it.
struct CallSlot
{
    QMutex mutex;
    QWaitCondition done;
    bool answered = false;
    KivoAppDCAnswer answer;
    qint64 deadlineMs = 0;

    void finish(const KivoAppDCAnswer &a)
    {
        QMutexLocker lock(&mutex);
        if (answered)
            return;
        answer = a;
        answered = true;
        done.wakeAll();
    }
};

// Ids of blocking calls: above every request number of the library (32 bits).
constexpr qint64 kFirstCallId = qint64(1) << 32;

struct Listener
{
    KivoAppDCRemote::PushListener call;
    bool bound = false; // to a context: called on its thread while it lives
    QPointer<QObject> context;
    QMetaObject::Connection contextGoing; // the context's destroyed(): waits for a post under way
};

struct Listeners
{
    QMutex mutex;
    QHash<QString, Listener> byKind;
};

Listeners &listeners()
{
    static Listeners *l = new Listeners;
    return *l;
}

QJsonObject roomNetworkError(qint64 id)
{
    return QJsonObject{{QStringLiteral("id"), double(id)}, {QStringLiteral("error"), KivoAppDCRemote::kNetworkError}};
}

KivoAppDCReply kindNamed(const QString &name)
{
    for (int i = 0; i < static_cast<int>(KivoAppDCReply::Count); ++i) {
        const auto kind = static_cast<KivoAppDCReply>(i);
        if (name == QLatin1String(kivoAppDCReplyName(kind)))
            return kind;
    }
    return KivoAppDCReply::None;
}

// The code of the sign-in that is no longer valid (the client goes back to its sign-in).
constexpr int kSessionInvalid = 1;

int requestTimeoutMs()
{
    return kivoScaledMs(KivoAppDCRemote::kRequestTimeoutMs);
}

KivoAppDCAnswer networkError()
{
    KivoAppDCAnswer a;
    a.error = KivoAppDCRemote::kNetworkError;
    a.nullText = true;
    a.nullRecord = true;
    return a;
}

// The keep-alive's pings sent by every connection of this process.
std::atomic<int> &pingCount()
{
    static std::atomic<int> count{0};
    return count;
}

// The same server address, however written.
QUrl sameForm(const QUrl &url)
{
    return url.adjusted(QUrl::StripTrailingSlash | QUrl::NormalizePathSegments);
}

// The connection, living on a thread of its own. It goes to one of the servers it knows at a
// time: a lost connection comes back at the next one (in turn), and a room's join that
// another server of the cluster serves moves it there.
class Link : public QObject
{
public:
    Link(const QList<QUrl> &urls, const QString &folder)
        : m_urls(urls)
        , m_url(urls.value(0))
        , m_tokenFile(folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("server-session")))
    {
        m_clock.start();
    }

    void begin()
    {
        makeSocket();
        m_retry = new QTimer(this);
        m_retry->setSingleShot(true);
        m_sweep = new QTimer(this);
        m_sweep->setInterval(250);
        m_keepAlive = new QTimer(this);
        m_keepAlive->setInterval(kivoScaledMs(KivoAppDCRemote::kPingIntervalMs, KivoAppDCRemote::kLeastPingIntervalMs));
        QObject::connect(m_keepAlive, &QTimer::timeout, this, [this] { keepAlive(); });
        QObject::connect(m_retry, &QTimer::timeout, this, [this] {
            trustConfiguredAuthority();
            m_socket->open(m_url);
        });
        QObject::connect(m_sweep, &QTimer::timeout, this, [this] { expire(); });
        m_sweep->start();
        m_keepAlive->start();
        m_socket->open(m_url);
    }

    // The socket of the connection to m_url (a new one after a move).
    void makeSocket()
    {
        m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
        trustConfiguredAuthority();
        QObject::connect(m_socket, &QWebSocket::pong, this, [this] { m_unanswered = 0; });
        QObject::connect(m_socket, &QWebSocket::connected, this, [this] {
            m_unanswered = 0;
            m_presented = storedToken();
            m_socket->sendTextMessage(QString::fromUtf8(KivoAppDCWire::hello(KivoAppDCWire::version(), m_presented)));
        });
        QObject::connect(m_socket, &QWebSocket::disconnected, this, [this] { onLost(); });
        // A connection that cannot be made at all.
        QObject::connect(m_socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
                         [this](QAbstractSocket::SocketError) {
                             if (m_socket->state() == QAbstractSocket::UnconnectedState)
                                 onLost();
                         });
        // An untrusted certificate is not ignored: the connection fails and says why.
        QObject::connect(m_socket, &QWebSocket::sslErrors, this, [](const QList<QSslError> &errors) {
            for (const QSslError &e : errors)
                KIVO_APPDC_WARN("server certificate refused: %s", e.errorString().toUtf8().constData());
        });
        QWebSocket *socket = m_socket;
        QObject::connect(m_socket, &QWebSocket::textMessageReceived, this,
                         [this, socket](const QString &text) { onMessage(text.toUtf8(), socket); });
    }

    void end()
    {
        m_ending = true;
        m_retry->stop();
        m_sweep->stop();
        m_keepAlive->stop();
        m_socket->close(QWebSocketProtocol::CloseCodeNormal);
        for (QWebSocket *old : std::exchange(m_draining, {}))
            old->abort();
        failAll();
    }

    void sendRoom(qint64 id, const QString &call, const QVariantList &args)
    {
        Pending p;
        p.from = Pending::From::Room;
        request(id, p, call, args);
    }

    void send(KivoAppDCReply kind, KivoSeq seq, const QString &function, const QVariantList &args)
    {
        // A meeting's password goes again to the server that serves the meeting, when the
        // connection moves there to join it.
        if (function == QLatin1String(kAttendCall))
            m_attend = args;
        Pending p;
        p.kind = kind;
        request(seq, p, function, args);
    }

    // A frame as if the server had sent it on the connection open now.
    void received(const QByteArray &frame) { onMessage(frame, m_socket); }

    void call(const QString &function, const QVariantList &args, const CallSlotPtr &slot)
    {
        Pending p;
        p.from = Pending::From::Call;
        p.slot = slot;
        p.deadlineMs = slot->deadlineMs;
        request(m_nextCallId++, p, function, args);
    }

private:
    // Sends a request, or holds it while the first connection is being made; without a
    // connection it is answered at once with the network error. Its time-out (deadlineMs: the
    // request's own, or the usual) counts from now.
    void request(qint64 id, Pending p, const QString &function, const QVariantList &args)
    {
        p.deadlineMs = m_clock.elapsed() + (p.deadlineMs > 0 ? p.deadlineMs : requestTimeoutMs());
        if (m_resting) {
            // Connected again for it; it waits meanwhile, as at the start.
            m_resting = false;
            m_connecting = true;
            trustConfiguredAuthority();
            m_socket->open(m_url);
        }
        if (!m_ready && !m_connecting) {
            fail(id, p);
            return;
        }
        if (!m_ready) {
            p.function = function;
            p.args = args;
            m_pending.insert(id, p);
            m_unsent.append(id);
            return;
        }
        transmit(id, p, function, args);
    }

    void transmit(qint64 id, Pending p, const QString &function, const QVariantList &args)
    {
        p.sent = true;
        p.via = m_socket;
        // A room's join keeps what it sends: it goes again to the server that serves the room.
        p.function = p.from == Pending::From::Room && function == QLatin1String(kJoinCall) ? function : QString();
        p.args = p.function.isEmpty() ? QVariantList() : args;
        // A library request without a reply kind expects no answer.
        if (p.from != Pending::From::Library || p.kind != KivoAppDCReply::None)
            m_pending.insert(id, p);
        else
            m_pending.remove(id);
        m_socket->sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(id, function, args)));
    }

    // Gives a request its answer (a reply of the server, or the network error).
    static void finish(qint64 id, const Pending &p, const QJsonObject &reply)
    {
        switch (p.from) {
        case Pending::From::Room:
            tellRoom(reply);
            break;
        case Pending::From::Call:
            p.slot->finish(KivoAppDCWire::answerFrom(reply));
            break;
        case Pending::From::Library:
            if (p.kind != KivoAppDCReply::None)
                KivoAppDCEngine::instance().answerRemote(p.kind, static_cast<KivoSeq>(id), KivoAppDCWire::answerFrom(reply));
            break;
        }
    }

    static void fail(qint64 id, const Pending &p)
    {
        if (p.from == Pending::From::Room)
            tellRoom(roomNetworkError(id));
        else if (p.from == Pending::From::Call)
            p.slot->finish(networkError());
        else if (p.kind != KivoAppDCReply::None)
            KivoAppDCEngine::instance().answerRemote(p.kind, static_cast<KivoSeq>(id), networkError());
    }

    // A server whose certificate no public authority signed: the deployment setting
    // "appdc_server_ca" names a PEM file of the authorities (or the certificate) to trust.
    void trustConfiguredAuthority()
    {
        const QString file = kivoDeploymentText(QStringLiteral("appdc_server_ca"));
        if (file.isEmpty() || m_url.scheme() != QLatin1String("wss"))
            return;
        const QList<QSslCertificate> trusted = QSslCertificate::fromPath(file, QSsl::Pem);
        if (trusted.isEmpty()) {
            KIVO_APPDC_WARN("appdc_server_ca %s holds no PEM certificate", file.toUtf8().constData());
            return;
        }
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        QList<QSslCertificate> authorities = ssl.caCertificates();
        authorities += trusted;
        ssl.setCaCertificates(authorities);
        m_socket->setSslConfiguration(ssl);
    }

    QString storedToken() const
    {
        QFile f(m_tokenFile);
        if (m_tokenFile.isEmpty() || !f.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromLatin1(f.read(256)).trimmed();
    }

    void storeToken(const QString &token)
    {
        if (m_tokenFile.isEmpty())
            return;
        if (token.isEmpty()) {
            QFile::remove(m_tokenFile);
            return;
        }
        QFile f(m_tokenFile);
        if (kivoMakePrivateFile(m_tokenFile) && f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(token.toLatin1());
    }

    // A connection that seems open but whose server stays silent is lost.
    void keepAlive()
    {
        if (!m_ready) {
            // A connection under way that the server does not take up (no handshake, no hello)
            // is given up and tried again.
            if (m_socket->state() == QAbstractSocket::UnconnectedState) {
                m_unanswered = 0;
            } else if (++m_unanswered > KivoAppDCRemote::kMissedPings) {
                KIVO_APPDC_WARN("the server did not take up the connection: trying again");
                m_unanswered = 0;
                m_socket->abort();
                onLost();
            }
            return;
        }
        if (m_unanswered >= KivoAppDCRemote::kMissedPings) {
            KIVO_APPDC_WARN("the server answered no ping %d times: the connection is taken for lost", m_unanswered);
            m_unanswered = 0;
            m_socket->abort();
            onLost();
            return;
        }
        ++m_unanswered;
        ++pingCount();
        m_socket->ping();
    }

    void onMessage(const QByteArray &frame, QWebSocket *from)
    {
        // A connection left behind by a move only brings the answers it still owes.
        if (from != m_socket) {
            answerFrom(frame, from);
            return;
        }
        m_unanswered = 0;
        QString error;
        const QJsonObject o = KivoAppDCWire::parse(frame, &error);
        if (!error.isEmpty()) {
            KIVO_APPDC_WARN("server message not understood: %s", error.toUtf8().constData());
            return;
        }
        KivoAppDCEngine &engine = KivoAppDCEngine::instance();
        if (o.contains(QStringLiteral("hello"))) {
            if (o.contains(QStringLiteral("error"))) {
                // The server closes the connection; what waits for it cannot be served.
                KIVO_APPDC_WARN("server refused the hello: %s",
                                o.value(QStringLiteral("text")).toString().toUtf8().constData());
                m_connecting = false;
                failAll();
                return;
            }
            m_ready = true;
            m_connecting = false;
            m_moving = false;
            m_pauseMs = kFirstPauseMs;
            const bool taken = o.value(QStringLiteral("signed_in")).toBool();
            const bool hadSession = !m_presented.isEmpty();
            m_presented.clear();
            // What was asked while the first connection was being made goes out now, in order.
            for (const qint64 id : std::exchange(m_unsent, {})) {
                const Pending p = m_pending.value(id);
                if (m_pending.contains(id) && !p.sent)
                    transmit(id, p, p.function, p.args);
            }
            KIVO_APPDC_LOG("connected to the server, session %s", taken ? "taken up" : "none");
            if (m_wasLost) {
                m_wasLost = false;
                if (hadSession && !taken) {
                    // The session ended while the connection was down (expired, signed out
                    // elsewhere): the client's sign-in is no longer valid.
                    storeToken(QString());
                    KivoAppDCAnswer invalid;
                    invalid.error = kSessionInvalid;
                    invalid.text = "the session ended while the connection was down";
                    engine.post(KivoAppDCReply::AppError, 0, invalid);
                }
                // Back: the schedule is asked again, the room enters again.
                engine.post(KivoAppDCReply::ConferenceUpdate, 0, KivoAppDCAnswer());
                tellRoom(QJsonObject{{QStringLiteral("link"), QStringLiteral("back")}});
            }
            return;
        }
        const QString push = o.value(QStringLiteral("push")).toString();
        if (!push.isEmpty()) {
            if (push == QLatin1String("session")) {
                storeToken(o.value(QStringLiteral("token")).toString());
            } else if (push == QLatin1String("meeting_changed")) {
                engine.post(KivoAppDCReply::ConferenceUpdate, 0, KivoAppDCAnswer());
            } else if (!tell(push, o) && push == QLatin1String("notice")) {
                const KivoAppDCReply kind = kindNamed(o.value(QStringLiteral("kind")).toString());
                if (kind != KivoAppDCReply::None)
                    engine.post(kind, 0, KivoAppDCWire::answerFrom(o));
            }
            return;
        }
        answer(o);
    }

    void answer(const QJsonObject &o)
    {
        const qint64 id = KivoJsonReader::wholeNumber(o.value(QStringLiteral("id")));
        const auto it = m_pending.constFind(id);
        if (id == 0 || it == m_pending.constEnd() || !it->sent)
            return;
        const Pending p = it.value();
        m_pending.erase(it);
        if (p.from == Pending::From::Room && !p.function.isEmpty()
            && KivoJsonReader::wholeNumber(o.value(QStringLiteral("error"))) == KIVO_APPDC_ERR_ELSEWHERE
            && joinElsewhere(id, p, o))
            return;
        finish(id, p, o);
        closeDrained(p.via);
    }

    void answerFrom(const QByteArray &frame, QWebSocket *from)
    {
        QString error;
        const QJsonObject o = KivoAppDCWire::parse(frame, &error);
        if (error.isEmpty() && !o.contains(QStringLiteral("push")) && !o.contains(QStringLiteral("hello")))
            answer(o);
        closeDrained(from);
    }

    // A room's join that another server serves: the connection moves there (a server this
    // client knows: the session goes only to those) and the join goes again; while that server
    // is not known yet, the join is asked again after a pause, within its time-out.
    bool joinElsewhere(qint64 id, Pending p, const QJsonObject &reply)
    {
        const QUrl to(reply.value(QStringLiteral("record")).toObject().value(QStringLiteral("server")).toString(),
                      QUrl::StrictMode);
        const bool known = std::any_of(m_urls.cbegin(), m_urls.cend(),
                                       [&](const QUrl &u) { return sameForm(u) == sameForm(to); });
        if (!to.isEmpty() && !known) {
            // The server this client trusts with its session names another of its cluster: it is
            // followed where it is reached no less safely than the server that named it.
            const QString why = unsafeToFollow(to);
            if (!why.isEmpty()) {
                KIVO_APPDC_WARN("the meeting is served at an address this client may not follow (%s): not followed",
                                why.toUtf8().constData());
                return false;
            }
            KIVO_APPDC_LOG("%s names %s as the server of the meeting: followed",
                           m_url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery).toUtf8().constData(),
                           to.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery).toUtf8().constData());
        }
        p.sent = false;
        p.via = nullptr;
        if (to.isEmpty() || sameForm(to) == sameForm(m_url)) {
            if (p.deadlineMs <= m_clock.elapsed())
                return false;
            m_pending.insert(id, p);
            QTimer::singleShot(kivoScaledMs(kElsewherePauseMs), this, [this, id] {
                const auto it = m_pending.constFind(id);
                if (it != m_pending.constEnd() && !it->sent && m_ready)
                    transmit(id, it.value(), it->function, it->args);
                else if (it != m_pending.constEnd() && !it->sent && !m_unsent.contains(id))
                    m_unsent.append(id);
            });
            return true;
        }
        moveTo(to);
        // Its password first, then the join, once the new connection is up.
        if (!m_attend.isEmpty()) {
            Pending attend;
            attend.deadlineMs = m_clock.elapsed() + requestTimeoutMs();
            attend.function = QLatin1String(kAttendCall);
            attend.args = m_attend;
            const qint64 attendId = m_nextCallId++;
            m_pending.insert(attendId, attend);
            m_unsent.append(attendId);
        }
        m_pending.insert(id, p);
        m_unsent.append(id);
        return true;
    }

    // Why a server address named by the connected server may not be followed (empty: it may): a
    // WebSocket address with a host, wss:// where the connection now is wss:// (never plain
    // after a secured one), plain ws:// only on this machine's loopback.
    QString unsafeToFollow(const QUrl &to) const
    {
        const QString scheme = to.scheme().toLower();
        if (!to.isValid() || to.host().isEmpty() || (scheme != QLatin1String("ws") && scheme != QLatin1String("wss")))
            return QStringLiteral("no server address");
        if (scheme == QLatin1String("wss"))
            return QString();
        if (m_url.scheme().toLower() == QLatin1String("wss"))
            return QStringLiteral("a plain address after a secured one");
        const QHostAddress host(to.host());
        if (to.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0 && !host.isLoopback())
            return QStringLiteral("a plain address off this machine");
        return QString();
    }

    // Goes on at another server: the connection there is made (its hello presents the
    // session), and the one before stays until it has brought the answers it owes.
    void moveTo(const QUrl &url)
    {
        KIVO_APPDC_LOG("the meeting is served at %s: the connection moves there",
                       url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery).toUtf8().constData());
        m_url = url;
        QWebSocket *old = m_socket;
        QObject::disconnect(old, nullptr, this, nullptr);
        m_draining.append(old);
        QObject::connect(old, &QWebSocket::textMessageReceived, this,
                         [this, old](const QString &text) { onMessage(text.toUtf8(), old); });
        QObject::connect(old, &QWebSocket::disconnected, this, [this, old] { dropDrained(old); });
        makeSocket();
        m_ready = false;
        m_connecting = true;
        m_moving = true;
        m_unanswered = 0;
        m_socket->open(m_url);
        closeDrained(old);
    }

    // A connection left behind that owes no answer any more is closed.
    void closeDrained(QObject *via)
    {
        auto *old = qobject_cast<QWebSocket *>(via);
        if (!old || !m_draining.contains(old))
            return;
        for (const Pending &p : qAsConst(m_pending)) {
            if (p.sent && p.via == old)
                return;
        }
        old->close(QWebSocketProtocol::CloseCodeNormal);
        dropDrained(old);
    }

    // What it still owed gets the network error.
    void dropDrained(QWebSocket *old)
    {
        if (!m_draining.removeOne(old))
            return;
        QList<QPair<qint64, Pending>> owed;
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if (it->sent && it->via == old) {
                owed.append({it.key(), it.value()});
                it = m_pending.erase(it);
            } else {
                ++it;
            }
        }
        for (const auto &o : qAsConst(owed))
            fail(o.first, o.second);
        old->deleteLater();
    }

    void failAll()
    {
        const QHash<qint64, Pending> pending = std::exchange(m_pending, {});
        m_unsent.clear();
        for (auto it = pending.cbegin(); it != pending.cend(); ++it)
            fail(it.key(), it.value());
    }

    void expire()
    {
        const qint64 now = m_clock.elapsed();
        QList<QPair<qint64, Pending>> overdue;
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if (it->deadlineMs > now) {
                ++it;
                continue;
            }
            overdue.append({it.key(), it.value()});
            m_unsent.removeOne(it.key());
            it = m_pending.erase(it);
        }
        for (const auto &o : qAsConst(overdue)) {
            if (o.second.from == Pending::From::Library)
                KIVO_APPDC_WARN("seq: %u not answered in time", static_cast<KivoSeq>(o.first));
            fail(o.first, o.second);
            closeDrained(o.second.via);
        }
    }

    void onLost()
    {
        if (m_retry->isActive() || m_resting)
            return; // told already (error and disconnected both come)
        // The server ends a connection that stays without a sign-in: it is made again when the
        // next request comes, not at once.
        if (!m_moving && m_socket->closeCode() == QWebSocketProtocol::CloseCodePolicyViolated
            && m_socket->closeReason() == QLatin1String(KivoAppDCWire::kNoSignInReason)) {
            KIVO_APPDC_LOG("the server ended the connection without a sign-in: it is made again when needed");
            m_ready = false;
            m_connecting = false;
            m_resting = true;
            failAll();
            return;
        }
        // A move that fails is a lost connection too: it comes back wherever it can.
        const bool wasReady = m_ready || m_moving;
        m_ready = false;
        m_connecting = false;
        m_moving = false;
        failAll();
        if (m_ending)
            return;
        // The next try goes to the next server known (the one lost may be gone for good).
        const int at = int(std::find_if(m_urls.cbegin(), m_urls.cend(), [this](const QUrl &u) {
                               return sameForm(u) == sameForm(m_url);
                           }) - m_urls.cbegin());
        m_url = m_urls.value((at + 1) % m_urls.size());
        if (wasReady) {
            KIVO_APPDC_WARN("connection to the server lost");
            m_wasLost = true;
            tellRoom(QJsonObject{{QStringLiteral("link"), QStringLiteral("lost")}});
            // The schedule is asked again and shows the network failure.
            KivoAppDCEngine::instance().post(KivoAppDCReply::ConferenceUpdate, 0, KivoAppDCAnswer());
        }
        m_retry->start(kivoScaledMs(m_pauseMs));
        m_pauseMs = std::min(m_pauseMs * 2, kLongestPauseMs);
    }

    static constexpr const char *kJoinCall = "room_join";
    static constexpr const char *kAttendCall = "kivo_appdc_conference_attend";
    // A join whose server is not known yet is asked again after this pause.
    static constexpr int kElsewherePauseMs = 250;

    QList<QUrl> m_urls;
    QUrl m_url; // the server of the connection now
    QString m_tokenFile;
    QWebSocket *m_socket = nullptr;
    QList<QWebSocket *> m_draining; // left behind by a move, owing answers
    QVariantList m_attend;           // the last meeting password given (attend's arguments)
    bool m_moving = false;
    QTimer *m_retry = nullptr;
    QTimer *m_sweep = nullptr;
    QTimer *m_keepAlive = nullptr;
    int m_unanswered = 0; // pings the server left unanswered in a row
    QElapsedTimer m_clock;
    QString m_presented; // the session token the last hello presented
    // Every request waiting for its answer, by its id on the wire (the library's numbers, the
    // blocking calls' and the room intents' apart), and the unsent ones in the order they came.
    QHash<qint64, Pending> m_pending;
    QList<qint64> m_unsent;
    qint64 m_nextCallId = kFirstCallId;
    bool m_ready = false;
    bool m_connecting = true; // the first connection is being made
    bool m_resting = false;   // ended by the server for want of a sign-in: made again on demand
    bool m_wasLost = false;
    bool m_ending = false;
    int m_pauseMs = kFirstPauseMs;
};

struct RemoteState
{
    QMutex mutex;
    QString url;
    bool serving = false;
    QThread *thread = nullptr;
    QPointer<Link> link;
    qint64 nextRoomId = kFirstRoomId;
};

RemoteState &state()
{
    static RemoteState *s = new RemoteState;
    return *s;
}

bool tell(const QString &kind, const QJsonObject &message)
{
    QMutexLocker lock(&listeners().mutex);
    const Listener listener = listeners().byKind.value(kind);
    if (!listener.call)
        return false;
    if (!listener.bound) {
        lock.unlock();
        listener.call(message);
        return true;
    }
    // Posted under the lock: a context going away on its own thread meanwhile waits for the post
    // in its destroyed() (or in the removal of its listener) and takes the event with it; it is
    // never posted to an object already freed.
    const QPointer<QObject> context = listener.context;
    if (!context)
        return true; // its context is gone: it listens no more
    QMetaObject::invokeMethod(context.data(), [context, call = listener.call, message] {
        if (context)
            call(message);
    }, Qt::QueuedConnection);
    return true;
}

} // namespace

void KivoAppDCRemote::setServerUrl(const QString &url)
{
    QMutexLocker lock(&state().mutex);
    state().url = url;
}

void KivoAppDCRemote::setServing(bool serving)
{
    QMutexLocker lock(&state().mutex);
    state().serving = serving;
}

bool KivoAppDCRemote::serving()
{
    QMutexLocker lock(&state().mutex);
    return state().serving;
}

QString KivoAppDCRemote::serverUrl()
{
    QMutexLocker lock(&state().mutex);
    return state().url;
}

void KivoAppDCRemote::start(const QString &folder)
{
    stop();
    QMutexLocker lock(&state().mutex);
    if (state().url.trimmed().isEmpty() || state().serving)
        return;
    // One address, or several (servers of one cluster) separated by commas or spaces.
    QList<QUrl> urls;
    QStringList shown;
    for (const QString &text : state().url.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts)) {
        const QUrl url(text);
        if (!url.isValid() || (url.scheme() != QLatin1String("ws") && url.scheme() != QLatin1String("wss"))) {
            KIVO_APPDC_WARN("server address is no ws:// or wss:// address: the local backend answers");
            return;
        }
        urls.append(url);
        shown.append(url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
    }
    KIVO_APPDC_LOG("backend server %s", shown.join(QStringLiteral(", ")).toUtf8().constData());
    // A crash on the connection's thread still leaves a dump (its own alternate signal stack).
    auto *thread = new KivoThread;
    thread->setObjectName(QStringLiteral("rilo-appdc-remote"));
    auto *link = new Link(urls, folder);
    link->moveToThread(thread);
    QObject::connect(thread, &QThread::finished, link, &QObject::deleteLater);
    thread->start();
    QMetaObject::invokeMethod(link, [link] { link->begin(); }, Qt::QueuedConnection);
    state().thread = thread;
    state().link = link;
}

void KivoAppDCRemote::stop()
{
    QThread *thread = nullptr;
    Link *link = nullptr;
    {
        QMutexLocker lock(&state().mutex);
        thread = state().thread;
        link = state().link.data();
        state().thread = nullptr;
        state().link = nullptr;
    }
    if (!thread)
        return;
    if (link)
        QMetaObject::invokeMethod(link, [link] { link->end(); }, Qt::BlockingQueuedConnection);
    thread->quit();
    thread->wait();
    delete thread;
}

bool KivoAppDCRemote::active()
{
    QMutexLocker lock(&state().mutex);
    return state().link != nullptr;
}

int KivoAppDCRemote::pingsSent()
{
    return pingCount().load();
}

bool KivoAppDCRemote::receive(const QByteArray &frame)
{
    QMutexLocker lock(&state().mutex);
    Link *link = state().link.data();
    if (!link)
        return false;
    QMetaObject::invokeMethod(link, [link, frame] { link->received(frame); }, Qt::QueuedConnection);
    return true;
}

void KivoAppDCRemote::send(KivoAppDCReply kind, KivoSeq seq, const QString &function, const QVariantList &args)
{
    QMutexLocker lock(&state().mutex);
    Link *link = state().link.data();
    if (!link) {
        if (kind != KivoAppDCReply::None)
            KivoAppDCEngine::instance().answerRemote(kind, seq, networkError());
        return;
    }
    QMetaObject::invokeMethod(link, [link, kind, seq, function, args] { link->send(kind, seq, function, args); },
                              Qt::QueuedConnection);
}

KivoAppDCAnswer KivoAppDCRemote::call(const QString &function, const QVariantList &args, int timeoutMs)
{
    auto slot = std::make_shared<CallSlot>();
    {
        QMutexLocker lock(&state().mutex);
        Link *link = state().link.data();
        if (!link || QThread::currentThread() == state().thread)
            return networkError();
        slot->deadlineMs = kivoScaledMs(timeoutMs);
        QMetaObject::invokeMethod(link, [link, function, args, slot] { link->call(function, args, slot); },
                                  Qt::QueuedConnection);
    }
    QMutexLocker lock(&slot->mutex);
    // The link answers every call (its sweep ends overdue ones); the bound here only guards
    // against a link that went away with the call still queued.
    const unsigned long bound = static_cast<unsigned long>(kivoScaledMs(timeoutMs)) + 5000;
    if (!slot->answered && !slot->done.wait(&slot->mutex, bound))
        return networkError();
    return slot->answer;
}

void KivoAppDCRemote::setPushListener(const QString &kind, PushListener listener, QObject *context)
{
    Listener added{std::move(listener), context != nullptr, context, {}};
    if (added.call && context) {
        // A push being posted to the context from another thread is finished before the
        // context is freed (tell() posts under the same lock).
        added.contextGoing = QObject::connect(context, &QObject::destroyed, [] { QMutexLocker barrier(&listeners().mutex); });
    }
    QMetaObject::Connection replaced;
    {
        QMutexLocker lock(&listeners().mutex);
        replaced = listeners().byKind.value(kind).contextGoing;
        if (added.call)
            listeners().byKind.insert(kind, added);
        else
            listeners().byKind.remove(kind);
    }
    QObject::disconnect(replaced);
}

qint64 KivoAppDCRemote::sendRoom(const QString &call, const QJsonObject &intent)
{
    QMutexLocker lock(&state().mutex);
    const qint64 id = state().nextRoomId++;
    Link *link = state().link.data();
    const QVariantList args{intent.toVariantMap()};
    if (!link) {
        lock.unlock();
        tellRoom(roomNetworkError(id));
        return id;
    }
    QMetaObject::invokeMethod(link, [link, id, call, args] { link->sendRoom(id, call, args); }, Qt::QueuedConnection);
    return id;
}
