#include "server/rilobackendservice.h"

#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoappdc/kivoappdccalls.h"
#include "platform/kivoappdc/kivoappdccontext.h"
#include "platform/kivoappdc/kivoappdcremote.h"
#include "platform/kivoappdc/kivoappdcsession.h"
#include "platform/kivoappdc/kivoappdcwire.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivolog.h"
#include "server/riloserver.h"
#include "server/riloserverconnection.h"

#include <QDir>
#include <QJsonDocument>

namespace {

const char kModule[] = "RiloServer";
// The library's error notice of a session that a sign-in on another computer ended.
constexpr int kSignedInElsewhere = 20;

bool isMeetingCall(const QString &call)
{
    return call == QLatin1String("kivo_appdc_conference_create") || call == QLatin1String("kivo_appdc_conference_update")
           || call == QLatin1String("kivo_appdc_conference_delete") || call == QLatin1String("kivo_appdc_conference_end");
}

// The sign-ins: a connection's further requests wait until its sign-in is answered.
bool isSignIn(const QString &call)
{
    return call.startsWith(QLatin1String("kivo_appdc_user_login_")) || call == QLatin1String("kivo_appdc_user_auto_login");
}

// The other calls that check or set a password (hashed on the library's pool) wait alike.
bool isPasswordCall(const QString &call)
{
    return isSignIn(call) || call == QLatin1String("kivo_appdc_user_sign_up")
           || call == QLatin1String("kivo_appdc_user_reset_password") || call == QLatin1String("kivo_appdc_user_modify_password")
           || call == QLatin1String("kivo_appdc_user_verify_password") || call == QLatin1String("kivo_appdc_user_bind_mobile")
           || call == QLatin1String("kivo_appdc_user_bind_mail");
}

// The meeting a meeting call names, before it runs (create names none yet).
QString meetingOf(const QString &call, const QJsonArray &args)
{
    if (call == QLatin1String("kivo_appdc_conference_update"))
        return KivoJsonReader::read(args.at(0).toString().toUtf8()).object().value(QStringLiteral("id")).toString();
    if (call == QLatin1String("kivo_appdc_conference_delete") || call == QLatin1String("kivo_appdc_conference_end"))
        return args.at(0).toString();
    return {};
}

// The host and the member attendees of a meeting (by id, number or token).
QSet<quint32> concernedMembers(const QString &meeting)
{
    QSet<quint32> members;
    if (meeting.isEmpty())
        return members;
    const QVariantMap row = KivoLocalBackend::row(
        QStringLiteral("SELECT id, host_id FROM meetings WHERE id = ? OR number = ? OR token_id = ?"), {meeting, meeting, meeting});
    if (row.isEmpty())
        return members;
    members.insert(row.value(QStringLiteral("host_id")).toUInt());
    const QList<QVariantMap> rows = KivoLocalBackend::rows(
        QStringLiteral("SELECT member_id FROM meeting_attendees WHERE meeting_id = ? AND member_id != 0"),
        {row.value(QStringLiteral("id"))});
    for (const QVariantMap &r : rows)
        members.insert(r.value(QStringLiteral("member_id")).toUInt());
    return members;
}

} // namespace

RiloBackendService::RiloBackendService(RiloServer *server, QObject *parent)
    : QObject(parent)
    , m_server(server)
{
    m_server->setOpenCalls(KivoAppDCCalls::openCalls());
    m_server->setDispatcher([this](RiloServerConnection *c, qint64 id, const QString &call, const QJsonArray &args) {
        dispatch(c, id, call, args);
    });
    m_server->setResumer([this](RiloServerConnection *c, const QByteArray &token) { return resume(c, token); });
    connect(m_server, &RiloServer::connectionClosed, this, &RiloBackendService::onConnectionClosed);
}

RiloBackendService::~RiloBackendService()
{
    close();
}

bool RiloBackendService::open(const QString &storeFolder, QString *error)
{
    return open(storeFolder, KivoStoreServer(), error);
}

bool RiloBackendService::open(const QString &storeFolder, const KivoStoreServer &database, QString *error)
{
    const QString folder = QDir(storeFolder).absolutePath();
    // This process is the backend: the library answers from the store, never from a server.
    KivoAppDCRemote::setServing(true);
    KivoLocalBackend::setStoreServer(database);
    if (!kivo_appdc_init("rilo-server", 0, folder.toUtf8().constData()) || !KivoLocalBackend::isOpen()) {
        const QString why = KivoLocalBackend::openError();
        if (database.isSet())
            *error = QStringLiteral("the store in the PostgreSQL database %1 cannot be opened%2")
                         .arg(database.describe(), why.isEmpty() ? QString() : QStringLiteral(": ") + why);
        else
            *error = QStringLiteral("the store in %1 cannot be opened%2")
                         .arg(folder, why.isEmpty() ? QString() : QStringLiteral(": ") + why);
        return false;
    }
    m_open = true;
    KIVO_LOG(kModule, "[%s][%s] store %s", qUtf8Printable(KivoLocalBackend::databaseFile()));
    return true;
}

void RiloBackendService::close()
{
    if (!m_open)
        return;
    m_open = false;
    for (RiloServerConnection *c : m_server->connections()) {
        if (c->context)
            c->context->setOutlet({});
    }
    kivo_appdc_uninit();
}

void RiloBackendService::prepareContext(RiloServerConnection *c)
{
    if (c->context)
        return;
    c->context = KivoAppDCContext::make();
    m_connectionOf.insert(c->context.get(), c);
    const std::weak_ptr<KivoAppDCContext> context(c->context);
    // Runs on the library's thread: the answer goes over to the server's thread.
    c->context->setOutlet([this, context](KivoAppDCReply kind, KivoSeq seq, const KivoAppDCAnswer &answer) {
        QMetaObject::invokeMethod(this, [this, context, kind, seq, answer] { deliver(context, kind, seq, answer); },
                                  Qt::QueuedConnection);
    });
}

bool RiloBackendService::resume(RiloServerConnection *c, const QByteArray &token)
{
    prepareContext(c);
    c->context->setSessionToken(token);
    quint32 member = 0;
    {
        const KivoAppDCContext::Scope scope(c->context.get());
        member = KivoAppDCSession::instance().storedSessionMember();
    }
    if (member == 0) {
        c->context->setSessionToken(QByteArray());
        return false;
    }
    c->context->setMemberId(member);
    c->memberId = member;
    c->sessionToken = token;
    KIVO_LOG(kModule, "[%s][%s] %s resumed the session of member %u", qUtf8Printable(c->peer()), member);
    return true;
}

void RiloBackendService::dispatch(RiloServerConnection *c, qint64 id, const QString &call, const QJsonArray &args)
{
    const KivoAppDCCalls::Served served = KivoAppDCCalls::servedBy(call);
    if (served == KivoAppDCCalls::Served::Unknown || served == KivoAppDCCalls::Served::Local) {
        KivoAppDCAnswer a;
        a.error = KIVO_APPDC_ERR_NOT_AVAILABLE;
        a.text = QStringLiteral("%1 is not served by this server").arg(call).toUtf8();
        m_server->reply(c, id, a);
        return;
    }
    if (id <= 0 || id > 0xFFFFFFFFLL) {
        KivoAppDCAnswer a;
        a.error = KIVO_APPDC_ERR_BAD_ARGUMENT;
        a.text = "a request id is a number from 1 to 4294967295";
        m_server->reply(c, id, a);
        return;
    }
    const bool passwordCall = isPasswordCall(call);
    // Passwords are hashed on a pool of a few threads: past so many requests waiting for it,
    // the others are refused rather than queued without end.
    if (passwordCall && m_signIns.size() >= kMostSignIns) {
        KivoAppDCAnswer a;
        a.error = KIVO_APPDC_ERR_BUSY;
        a.text = isSignIn(call) ? QByteArrayLiteral("too many sign-ins are being checked: try again shortly")
                                : QByteArrayLiteral("too many passwords are being checked: try again shortly");
        m_server->reply(c, id, a);
        return;
    }
    prepareContext(c);
    const KivoSeq seq = static_cast<KivoSeq>(id);
    // Kept for the meeting calls only, which are always answered (others may never be: told and
    // forgotten), so that nothing is left behind for a call without an answer.
    if (isMeetingCall(call)) {
        Pending pending;
        pending.call = call;
        pending.meeting = meetingOf(call, args);
        pending.concerned = concernedMembers(pending.meeting);
        m_pending[c].insert(seq, pending);
    }
    // Nothing of the connection overtakes its sign-in (its password may take a while to check):
    // what it sends meanwhile is read once the sign-in is answered, in the new session. So it
    // is with the other password calls.
    if (passwordCall) {
        m_signIns.insert(c, {seq, call});
        m_server->holdRequests(c);
    }
    KivoSeq accepted = 0;
    {
        const KivoAppDCContext::Scope scope(c->context.get());
        c->context->setRequestNumber(seq);
        accepted = KivoAppDCCalls::invoke(call, args.toVariantList());
        c->context->takeRequestNumber();
    }
    if (accepted == 0) {
        m_pending[c].remove(seq);
        KivoAppDCAnswer a;
        a.error = KIVO_APPDC_ERR_BAD_ARGUMENT;
        a.text = QStringLiteral("%1 refused its arguments").arg(call).toUtf8();
        m_server->reply(c, id, a);
        if (passwordCall)
            signInAnswered(c, seq);
    }
}

void RiloBackendService::signInAnswered(RiloServerConnection *c, KivoSeq seq)
{
    const auto it = m_signIns.find(c);
    if (it == m_signIns.end() || it->seq != seq)
        return;
    m_signIns.erase(it);
    m_server->releaseRequests(c);
}

void RiloBackendService::syncSession(RiloServerConnection *c)
{
    const QByteArray token = c->context->sessionToken();
    c->memberId = c->context->memberId();
    if (token == c->sessionToken)
        return;
    c->sessionToken = token;
    QJsonObject fields;
    fields.insert(QStringLiteral("token"), QString::fromLatin1(token));
    m_server->sendPush(c, QStringLiteral("session"), fields);
    if (!token.isEmpty() && c->memberId != 0)
        endSessionsElsewhere(c);
}

void RiloBackendService::endSessionsElsewhere(RiloServerConnection *c)
{
    // The sign-in ended the account's other sessions in the store; the connections that held
    // them are signed out and told, as a sign-in on another computer is told.
    for (RiloServerConnection *other : m_server->connections()) {
        if (other == c || other->memberId != c->memberId || other->sessionToken == c->sessionToken || !other->context)
            continue;
        other->context->setMemberId(0);
        other->context->setSessionToken(QByteArray());
        other->memberId = 0;
        other->sessionToken.clear();
        m_server->sendPush(other, QStringLiteral("session"), {{QStringLiteral("token"), QString()}});
        KivoAppDCAnswer ended;
        ended.error = kSignedInElsewhere;
        ended.text = "the account signed in on another computer";
        QJsonObject notice = KivoAppDCWire::answerJson(ended);
        notice.insert(QStringLiteral("kind"), QString::fromLatin1(kivoAppDCReplyName(KivoAppDCReply::AppError)));
        m_server->sendPush(other, QStringLiteral("notice"), notice);
        KIVO_LOG(kModule, "[%s][%s] %s: session of member %u ended by a sign-in elsewhere", qUtf8Printable(other->peer()),
                 c->memberId);
    }
}

void RiloBackendService::deliver(const std::weak_ptr<KivoAppDCContext> &context, KivoAppDCReply kind, KivoSeq seq,
                                 const KivoAppDCAnswer &answer)
{
    // Not once its connection has closed (the context may outlive it in the library's work).
    const std::shared_ptr<KivoAppDCContext> held = context.lock();
    RiloServerConnection *c = held ? m_connectionOf.value(held.get()) : nullptr;
    if (!c || !c->context)
        return;
    // The session first: the client has its token before the sign-in's answer.
    syncSession(c);
    if (seq == 0) {
        QJsonObject fields = KivoAppDCWire::answerJson(answer);
        fields.insert(QStringLiteral("kind"), QString::fromLatin1(kivoAppDCReplyName(kind)));
        m_server->sendPush(c, QStringLiteral("notice"), fields);
        return;
    }
    // Taken before the answer goes: a connection that closes while it is written is forgotten.
    Pending pending;
    const auto open = m_pending.find(c);
    if (open != m_pending.end())
        pending = open->take(seq);
    m_server->reply(c, seq, answer);
    if (answer.error == 0 && isMeetingCall(pending.call))
        pushMeetingChanged(c, pending, answer);
    signInAnswered(c, seq);
}

void RiloBackendService::pushMeetingChanged(RiloServerConnection *from, const Pending &pending,
                                            const KivoAppDCAnswer &answer)
{
    QString meeting = pending.meeting;
    if (meeting.isEmpty())
        meeting = KivoJsonReader::read(answer.text).object().value(QStringLiteral("id")).toString();
    QSet<quint32> members = pending.concerned;
    members.unite(concernedMembers(meeting));
    if (members.isEmpty())
        return;
    QJsonObject fields;
    fields.insert(QStringLiteral("meeting"), meeting);
    fields.insert(QStringLiteral("change"), pending.call.mid(int(qstrlen("kivo_appdc_conference_"))));
    int told = 0;
    for (RiloServerConnection *c : m_server->connections()) {
        if (c == from || c->memberId == 0 || !members.contains(c->memberId))
            continue;
        m_server->sendPush(c, QStringLiteral("meeting_changed"), fields);
        ++told;
    }
    KIVO_LOG(kModule, "[%s][%s] meeting %s: %s, %d connection(s) told", qUtf8Printable(meeting),
             qUtf8Printable(pending.call), told);
}

void RiloBackendService::onConnectionClosed(RiloServerConnection *c)
{
    m_pending.remove(c);
    // Its password may still be being checked: the library drops the sign-in (or other password
    // call) of a context without an outlet.
    const auto waiting = m_signIns.constFind(c);
    if (waiting != m_signIns.constEnd()) {
        if (isSignIn(waiting->call))
            KIVO_LOG(kModule, "[%s][%s] %s closed during its sign-in: the sign-in is dropped", qUtf8Printable(c->peer()));
        else
            KIVO_LOG(kModule, "[%s][%s] %s closed during its %s: it is dropped", qUtf8Printable(c->peer()),
                     qUtf8Printable(waiting->call));
        m_signIns.erase(waiting);
    }
    if (c->context) {
        m_connectionOf.remove(c->context.get());
        c->context->setOutlet({});
    }
}
