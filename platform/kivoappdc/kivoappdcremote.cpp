#include "platform/kivoappdc/kivoappdcremote.h"

#include "platform/kivoappdc/kivoappdcengine.h"
#include "platform/kivoappdc/kivoappdclogger.h"
#include "platform/kivoappdc/kivoappdcwire.h"
#include "platform/oscompat/kivodeployment.h"
#include "platform/oscompat/kivopaths.h"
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

struct Waiting
{
    KivoAppDCReply kind = KivoAppDCReply::None;
    qint64 deadlineMs = 0;
};

// A request made while the first connection is still being made.
struct Held
{
    KivoAppDCReply kind = KivoAppDCReply::None;
    KivoSeq seq = 0;
    QString function;
    QVariantList args;
    qint64 deadlineMs = 0;
    qint64 roomId = 0; // a room intent's id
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
using CallSlotPtr = std::shared_ptr<CallSlot>;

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
        m_keepAlive->setInterval(kivoScaledMs(KivoAppDCRemote::kPingIntervalMs));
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
        if (!m_ready && m_connecting) {
            Held h{KivoAppDCReply::None, 0, call, args, m_clock.elapsed() + requestTimeoutMs()};
            h.roomId = id;
            m_held.append(h);
            return;
        }
        if (!m_ready) {
            tellRoom(roomNetworkError(id));
            return;
        }
        m_roomWaiting.insert(id, m_clock.elapsed() + requestTimeoutMs());
        m_socket->sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(id, call, args)));
    }

    void send(KivoAppDCReply kind, KivoSeq seq, const QString &function, const QVariantList &args)
    {
        if (!m_ready && m_connecting) {
            m_held.append(Held{kind, seq, function, args, m_clock.elapsed() + requestTimeoutMs()});
            return;
        }
        if (!m_ready) {
            if (kind != KivoAppDCReply::None)
                KivoAppDCEngine::instance().answerRemote(kind, seq, networkError());
            return;
        }
        if (kind != KivoAppDCReply::None)
            m_waiting.insert(seq, Waiting{kind, m_clock.elapsed() + requestTimeoutMs()});
        m_socket->sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(seq, function, args)));
    }

    void call(const QString &function, const QVariantList &args, const CallSlotPtr &slot)
    {
        if (!m_ready) {
            slot->finish(networkError());
            return;
        }
        const qint64 id = m_nextCallId++;
        slot->deadlineMs = m_clock.elapsed() + slot->deadlineMs;
        m_calls.insert(id, slot);
        m_socket->sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(id, function, args)));
    }

private:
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
            const QList<Held> held = m_held;
            m_held.clear();
            for (const Held &h : held) {
                if (h.roomId != 0)
                    sendRoom(h.roomId, h.function, h.args);
                else
                    send(h.kind, h.seq, h.function, h.args);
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
        if (id >= kFirstRoomId) {
            if (m_roomWaiting.remove(id) > 0)
                tellRoom(o);
            return;
        }
        if (id >= kFirstCallId) {
            if (const CallSlotPtr slot = m_calls.take(id))
                slot->finish(KivoAppDCWire::answerFrom(o));
            return;
        }
        const KivoSeq seq = static_cast<KivoSeq>(id);
        const auto it = m_waiting.find(seq);
        if (seq == 0 || it == m_waiting.end())
            return;
        const KivoAppDCReply kind = it->kind;
        m_waiting.erase(it);
        engine.answerRemote(kind, seq, KivoAppDCWire::answerFrom(o));
    }


    void failAll()
    {
        const auto calls = m_calls;
        m_calls.clear();
        for (const CallSlotPtr &slot : calls)
            slot->finish(networkError());
        const QList<Held> held = m_held;
        m_held.clear();
        for (const Held &h : held) {
            if (h.roomId != 0)
                tellRoom(roomNetworkError(h.roomId));
            else if (h.kind != KivoAppDCReply::None)
                KivoAppDCEngine::instance().answerRemote(h.kind, h.seq, networkError());
        }
        const QList<qint64> rooms = m_roomWaiting.keys();
        m_roomWaiting.clear();
        for (qint64 id : rooms)
            tellRoom(roomNetworkError(id));
        const auto waiting = m_waiting;
        m_waiting.clear();
        for (auto it = waiting.begin(); it != waiting.end(); ++it)
            KivoAppDCEngine::instance().answerRemote(it->kind, it.key(), networkError());
    }

    void expire()
    {
        const qint64 now = m_clock.elapsed();
        for (auto it = m_calls.begin(); it != m_calls.end();) {
            if ((*it)->deadlineMs <= now) {
                (*it)->finish(networkError());
                it = m_calls.erase(it);
            } else {
                ++it;
            }
        }
        for (int i = m_held.size() - 1; i >= 0; --i) {
            if (m_held.at(i).deadlineMs <= now) {
                const Held h = m_held.takeAt(i);
                if (h.roomId != 0)
                    tellRoom(roomNetworkError(h.roomId));
                else if (h.kind != KivoAppDCReply::None)
                    KivoAppDCEngine::instance().answerRemote(h.kind, h.seq, networkError());
            }
        }
        for (auto it = m_roomWaiting.begin(); it != m_roomWaiting.end();) {
            if (it.value() <= now) {
                tellRoom(roomNetworkError(it.key()));
                it = m_roomWaiting.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = m_waiting.begin(); it != m_waiting.end();) {
            if (it->deadlineMs <= now) {
                KIVO_APPDC_WARN("seq: %u not answered in time", it.key());
                KivoAppDCEngine::instance().answerRemote(it->kind, it.key(), networkError());
                it = m_waiting.erase(it);
            } else {
                ++it;
            }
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
    QHash<KivoSeq, Waiting> m_waiting;
    QHash<qint64, qint64> m_roomWaiting; // room intent id -> deadline
    QList<Held> m_held;
    QHash<qint64, CallSlotPtr> m_calls;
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
    auto *thread = new QThread;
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
