#include "platform/kivoappdc/kivoappdcremote.h"

#include "platform/kivoappdc/kivoappdcengine.h"
#include "platform/kivoappdc/kivoappdclogger.h"
#include "platform/kivoappdc/kivoappdcwire.h"
#include "platform/oscompat/kivodeployment.h"
#include "platform/oscompat/kivopaths.h"
#include "platform/oscompat/kivothread.h"
#include "platform/oscompat/kivotimescale.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QWaitCondition>
#include <QPointer>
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

// The connection, living on a thread of its own.
class Link : public QObject
{
public:
    Link(const QUrl &url, const QString &folder)
        : m_url(url)
        , m_tokenFile(folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("server-session")))
    {
        m_clock.start();
    }

    void begin()
    {
        m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
        trustConfiguredAuthority();
        m_retry = new QTimer(this);
        m_retry->setSingleShot(true);
        m_sweep = new QTimer(this);
        m_sweep->setInterval(250);
        m_keepAlive = new QTimer(this);
        m_keepAlive->setInterval(kivoScaledMs(KivoAppDCRemote::kPingIntervalMs, KivoAppDCRemote::kLeastPingIntervalMs));
        QObject::connect(m_keepAlive, &QTimer::timeout, this, [this] { keepAlive(); });
        QObject::connect(m_socket, &QWebSocket::pong, this, [this] { m_unanswered = 0; });
        QObject::connect(m_retry, &QTimer::timeout, this, [this] { m_socket->open(m_url); });
        QObject::connect(m_sweep, &QTimer::timeout, this, [this] { expire(); });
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
        QObject::connect(m_socket, &QWebSocket::textMessageReceived, this,
                         [this](const QString &text) { onMessage(text.toUtf8()); });
        m_sweep->start();
        m_keepAlive->start();
        m_socket->open(m_url);
    }

    void end()
    {
        m_ending = true;
        m_retry->stop();
        m_sweep->stop();
        m_keepAlive->stop();
        m_socket->close(QWebSocketProtocol::CloseCodeNormal);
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
        Pending p;
        p.kind = kind;
        request(seq, p, function, args);
    }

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
        p.function.clear();
        p.args.clear();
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

    void onMessage(const QByteArray &frame)
    {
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
        const qint64 id = static_cast<qint64>(o.value(QStringLiteral("id")).toDouble());
        const auto it = m_pending.constFind(id);
        if (id == 0 || it == m_pending.constEnd() || !it->sent)
            return;
        const Pending p = it.value();
        m_pending.erase(it);
        finish(id, p, o);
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
        }
    }

    void onLost()
    {
        if (m_retry->isActive())
            return; // told already (error and disconnected both come)
        const bool wasReady = m_ready;
        m_ready = false;
        m_connecting = false;
        failAll();
        if (m_ending)
            return;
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

    QUrl m_url;
    QString m_tokenFile;
    QWebSocket *m_socket = nullptr;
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
    Listener listener;
    {
        QMutexLocker lock(&listeners().mutex);
        listener = listeners().byKind.value(kind);
    }
    if (!listener.call)
        return false;
    if (!listener.bound) {
        listener.call(message);
        return true;
    }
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
    const QUrl url(state().url);
    if (state().url.isEmpty() || state().serving)
        return;
    if (!url.isValid() || (url.scheme() != QLatin1String("ws") && url.scheme() != QLatin1String("wss"))) {
        KIVO_APPDC_WARN("server address is no ws:// or wss:// address: the local backend answers");
        return;
    }
    KIVO_APPDC_LOG("backend server %s", url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery).toUtf8().constData());
    // A crash on the connection's thread still leaves a dump (its own alternate signal stack).
    auto *thread = new KivoThread;
    thread->setObjectName(QStringLiteral("rilo-appdc-remote"));
    auto *link = new Link(url, folder);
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
    QMutexLocker lock(&listeners().mutex);
    if (listener)
        listeners().byKind.insert(kind, Listener{std::move(listener), context != nullptr, context});
    else
        listeners().byKind.remove(kind);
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
