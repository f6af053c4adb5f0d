/*
 * Carries the requests and answers of one media session over either a relay or a WebSocket. send()
 * numbers a request, files its callback in m_waiting and hands it to transmit(); onMessage()
 * matches what comes back by that number. The answer to created() must come first, since it brings
 * the session id that send() adds to later requests. Failures and close() end in fail(), where
 * m_closed makes the first ending final.
 */
#include "platform/kivoroomengine/media/kivojanussession.h"

#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivolog.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUdpSocket>
#include <QWebSocket>

namespace {
const char kModule[] = "RoomEngine";
const QString kJanus = QStringLiteral("janus");
} // namespace

KivoJanusSession::KivoJanusSession(QObject *parent)
    : QObject(parent)
    , m_socket(new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this))
    , m_keepAlive(new QTimer(this))
{
    m_keepAlive->setInterval(25000);
    // Started only once created() has a session id. A server that falls silent is noticed one
    // interval after the unanswered keep-alive: sent at 25 s, given up at 50 s.
    connect(m_keepAlive, &QTimer::timeout, this, [this] {
        // Janus acknowledges a keep-alive; a session it forgot answers an error. One still
        // unanswered at the next means the media server is gone (or stuck) for this session.
        if (!m_keepAliveWaiting.isEmpty()) {
            fail(QStringLiteral("the media server did not answer the keep-alive"));
            return;
        }
        m_keepAliveWaiting = send({{kJanus, QStringLiteral("keepalive")}}, [this](const Answer &a) {
            m_keepAliveWaiting.clear();
            if (!a.ok)
                fail(QStringLiteral("media session lost: %1").arg(a.error));
        });
    });
    connect(m_socket, &QWebSocket::textMessageReceived, this, &KivoJanusSession::onText);
    // One loss can raise both this signal and the error below; whichever comes first gives
    // closed() its reason, as fail() ignores the second.
    connect(m_socket, &QWebSocket::disconnected, this, [this] { fail(QStringLiteral("connection to the media server closed")); });
    connect(m_socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
            [this](QAbstractSocket::SocketError) { fail(m_socket->errorString()); });
    connect(m_socket, &QWebSocket::connected, this, &KivoJanusSession::created);
}

void KivoJanusSession::created()
{
    send({{kJanus, QStringLiteral("create")}}, [this](const Answer &a) {
        if (!a.ok) {
            fail(QStringLiteral("no media session: %1").arg(a.error));
            return;
        }
        m_session = KivoJsonReader::wholeNumber(a.data.value(QStringLiteral("id")));
        m_keepAlive->start();
        emit ready();
    });
}

KivoJanusSession::~KivoJanusSession()
{
    // Unlike fail(), this drops the waiting callbacks uncalled and emits nothing, so a caller that
    // needs its answers has to call close() first.
    m_closed = true;
    m_waiting.clear();
    // send() refuses once m_closed is set, so this goes straight to transmit() with session id and
    // transaction filled in by hand. m_session outlives fail(), so it is also tried for a session
    // that has already ended.
    if (m_session)
        transmit({{kJanus, QStringLiteral("destroy")}, {QStringLiteral("session_id"), m_session},
                  {QStringLiteral("transaction"), QStringLiteral("bye")}});
    if (m_relay)
        m_relay->disconnect(this);
    // Cut before close(), whose disconnected signal would otherwise run fail() on an object being
    // destroyed.
    m_socket->disconnect(this);
    m_socket->close();
}

void KivoJanusSession::open(KivoMediaRelay *relay, const QString &mediaHost)
{
    m_relay = relay;
    if (!relay) {
        QTimer::singleShot(0, this, [this] { fail(QStringLiteral("no road to the media server")); });
        return;
    }
    // The address of this machine that reaches Janus's media: a connected UDP socket sends
    // nothing, the kernel only picks its route.
    QHostAddress host(mediaHost);
    if (host.isNull()) {
        // A host that is not a numeric address is looked up here, and the thread blocks until that
        // ends. A failed lookup gives an empty list, value(0) a null address, and m_localAddress
        // stays empty.
        const QHostInfo info = QHostInfo::fromName(mediaHost);
        host = info.addresses().value(0);
    }
    if (!host.isNull()) {
        QUdpSocket probe;
        probe.connectToHost(host, 9);
        if (probe.waitForConnected(0) || probe.state() == QAbstractSocket::ConnectedState)
            m_localAddress = probe.localAddress().toString();
    }
    connect(relay, &KivoMediaRelay::received, this, &KivoJanusSession::onMessage);
    connect(relay, &QObject::destroyed, this, [this] { fail(QStringLiteral("the road to the media server is gone")); });
    created();
}

void KivoJanusSession::open(const QUrl &url, const QString &apiSecret)
{
    m_apiSecret = apiSecret;
    QNetworkRequest request(url);
    request.setRawHeader("Sec-WebSocket-Protocol", "janus-protocol");
    m_socket->open(request);
}

void KivoJanusSession::close()
{
    fail(QStringLiteral("media session closed"));
}

bool KivoJanusSession::isReady() const { return m_session != 0 && !m_closed; }

QString KivoJanusSession::localAddress() const
{
    // With a relay the socket was never opened, so an unknown address is returned empty rather
    // than asked of it.
    if (m_relay || !m_localAddress.isEmpty())
        return m_localAddress;
    return m_socket->localAddress().toString();
}

void KivoJanusSession::attach(Done done)
{
    send({{kJanus, QStringLiteral("attach")}, {QStringLiteral("plugin"), QStringLiteral("janus.plugin.videoroom")}},
         std::move(done));
}

void KivoJanusSession::detach(qint64 handle)
{
    // Without a callback nothing is filed in m_waiting: an answer that names no sender is then
    // dropped in onMessage().
    if (isReady() && handle)
        send({{kJanus, QStringLiteral("detach")}, {QStringLiteral("handle_id"), handle}}, {});
}

void KivoJanusSession::message(qint64 handle, const QJsonObject &body, const QJsonObject &jsep, Done done)
{
    QJsonObject request{{kJanus, QStringLiteral("message")}, {QStringLiteral("handle_id"), handle}, {QStringLiteral("body"), body}};
    if (!jsep.isEmpty())
        request.insert(QStringLiteral("jsep"), jsep);
    send(request, std::move(done));
}

void KivoJanusSession::trickle(qint64 handle, int mlineIndex, const QString &candidate)
{
    const QJsonObject c = candidate.isEmpty()
        ? QJsonObject{{QStringLiteral("completed"), true}}
        : QJsonObject{{QStringLiteral("sdpMLineIndex"), mlineIndex}, {QStringLiteral("candidate"), candidate}};
    send({{kJanus, QStringLiteral("trickle")}, {QStringLiteral("handle_id"), handle}, {QStringLiteral("candidate"), c}}, {});
}

QString KivoJanusSession::send(QJsonObject request, Done done)
{
    if (m_closed) {
        if (done) {
            QTimer::singleShot(0, this, [done] { done(Answer{false, 0, QStringLiteral("media session closed"), {}, {}}); });
        }
        return QString();
    }
    // Unique in the process: over a relay a session's answers never meet one made before it.
    static quint64 s_nextTransaction = 1;
    // After one relayed session used 1 to 3, the next starts at 4; without a relay each session
    // counts from 1 on its own connection.
    const QString transaction = QString::number(m_relay ? s_nextTransaction++ : m_nextTransaction++);
    request.insert(QStringLiteral("transaction"), transaction);
    if (m_session)
        request.insert(QStringLiteral("session_id"), m_session);
    // Filed before sending, so an answer delivered from within transmit() already finds its
    // callback.
    if (done)
        m_waiting.insert(transaction, std::move(done));
    transmit(request);
    return transaction;
}

void KivoJanusSession::transmit(QJsonObject request)
{
    if (m_relay) {
        m_relay->send(request);
        return;
    }
    // Added last and only on this way, so the secret does not travel over the relay.
    if (!m_apiSecret.isEmpty())
        request.insert(QStringLiteral("apisecret"), m_apiSecret);
    m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
}

void KivoJanusSession::onText(const QString &text)
{
    onMessage(KivoJsonReader::read(text.toUtf8()).object());
}

void KivoJanusSession::onMessage(const QJsonObject &message)
{
    if (m_closed)
        return;
    // Over a relay: what names another session (one before this) is not this session's.
    const qint64 session = KivoJsonReader::wholeNumber(message.value(QStringLiteral("session_id")));
    // With m_session 7, a message naming 5 is dropped and one naming none goes on. The answer to
    // create has to come without one, as m_session is still 0 then.
    if (m_relay && session != 0 && session != m_session)
        return;
    const QString kind = message.value(kJanus).toString();
    const QString transaction = message.value(QStringLiteral("transaction")).toString();
    if (kind == QLatin1String("timeout")) // Janus let the session expire
        return fail(QStringLiteral("media session timed out"));
    if (kind == QLatin1String("ack")) {
        // Requests answer later with their event, a keep-alive with its acknowledgement.
        if (!transaction.isEmpty() && transaction == m_keepAliveWaiting) {
            // The callback is removed uncalled, as it would only clear what is cleared here. For
            // other requests an ack changes nothing: they keep waiting.
            m_keepAliveWaiting.clear();
            m_waiting.remove(transaction);
        }
        return;
    }
    const qint64 sender = KivoJsonReader::wholeNumber(message.value(QStringLiteral("sender")));
    const QJsonObject plugin = message.value(QStringLiteral("plugindata")).toObject().value(QStringLiteral("data")).toObject();
    const QJsonObject jsep = message.value(QStringLiteral("jsep")).toObject();
    const auto waiting = m_waiting.find(transaction);
    if (transaction.isEmpty() || waiting == m_waiting.end()) {
        if (kind == QLatin1String("event"))
            emit handleEvent(sender, kind, plugin, jsep);
        else if (kind == QLatin1String("trickle"))
            emit handleEvent(sender, kind, message.value(QStringLiteral("candidate")).toObject(), {});
        else if (sender)
            emit handleEvent(sender, kind, message, {});
        return;
    }
    const Done done = waiting.value();
    // Taken out before the callback runs, as that may send again and change the hash, and a second
    // answer to the same transaction must not reach it.
    m_waiting.erase(waiting);
    Answer answer;
    if (kind == QLatin1String("error")) {
        const QJsonObject error = message.value(QStringLiteral("error")).toObject();
        answer.code = error.value(QStringLiteral("code")).toInt();
        answer.error = error.value(QStringLiteral("reason")).toString();
    } else if (plugin.contains(QStringLiteral("error_code"))) {
        answer.code = plugin.value(QStringLiteral("error_code")).toInt();
        answer.error = plugin.value(QStringLiteral("error")).toString();
    } else {
        answer.ok = true;
        answer.data = message.contains(QStringLiteral("plugindata")) ? plugin : message.value(QStringLiteral("data")).toObject();
        answer.jsep = jsep;
    }
    if (!answer.ok)
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] media server refused: %d %s", answer.code, qUtf8Printable(answer.error));
    done(answer);
}

void KivoJanusSession::fail(const QString &why)
{
    if (m_closed)
        return;
    // Set before anything is called: the keep-alive's callback may call fail() again and closing
    // the socket can signal disconnected, and both must return at the check above.
    m_closed = true;
    m_keepAlive->stop();
    KIVO_LOG(kModule, "[%s][%s] media session ends: %s", qUtf8Printable(why));
    // Emptied before the callbacks run, so none is answered twice. A hash keeps no order: they may
    // be called in another order than they were sent.
    const auto waiting = m_waiting;
    m_waiting.clear();
    for (const Done &done : waiting)
        done(Answer{false, 0, why, {}, {}});
    if (m_relay)
        m_relay->disconnect(this);
    m_socket->close();
    emit closed(why);
}
