#include "server/rilobackendservice.h"

#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoappdc/kivoappdcattempts.h"
#include "platform/kivoappdc/kivoappdcdelivery.h"
#include "platform/kivoappdc/kivoappdccalls.h"
#include "platform/kivoappdc/kivoappdccontext.h"
#include "platform/kivoappdc/kivoappdcremote.h"
#include "platform/kivoappdc/kivoappdcsession.h"
#include "platform/kivoappdc/kivoappdcerrors.h"
#include "platform/kivoappdc/kivoappdcpasswordtries.h"
#include "platform/kivoappdc/kivoappdcwire.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivotimescale.h"
#include "server/rilopushrelay.h"
#include "server/riloserver.h"
#include "server/riloserverconnection.h"

#include <QDir>
#include <QJsonDocument>
#include <QTimer>
#include <QUuid>
#include <QWebSocket>

#include <algorithm>

namespace {

const char kModule[] = "RiloServer";
// The library's error notice of a session that a sign-in on another computer ended.
constexpr int kSignedInElsewhere = 20;
// What servers sharing a store tell each other.
const char kRelayMeetingChanged[] = "meeting_changed";
const char kRelaySignIn[] = "sign_in";
// The library's error notice of a session that is no longer valid.
constexpr int kSessionInvalid = 1;
// The store's setting whose value changes when sessions are ended outside the servers.
const char kSessionsEndedSetting[] = "sessions_ended";

QString sessionsEndedMark()
{
    return KivoLocalBackend::row(QStringLiteral("SELECT value FROM settings WHERE key = ?"),
                                 {QLatin1String(kSessionsEndedSetting)})
        .value(QStringLiteral("value"))
        .toString();
}

bool isMeetingCall(const QString &call)
{
    return call == QLatin1String("kivo_appdc_conference_create") || call == QLatin1String("kivo_appdc_conference_update")
           || call == QLatin1String("kivo_appdc_conference_delete") || call == QLatin1String("kivo_appdc_conference_end");
}

// Entering a meeting starts it when it has not started yet: its status changes then.
bool entersMeeting(const QString &call)
{
    return call == QLatin1String("kivo_appdc_conference_attend");
}

// The meeting's status as the store has it (-1 when there is no such meeting).
int meetingStatus(const QString &meeting)
{
    if (meeting.isEmpty())
        return -1;
    const QVariantMap row = KivoLocalBackend::row(
        QStringLiteral("SELECT status FROM meetings WHERE id = ? OR number = ? OR token_id = ?"), {meeting, meeting, meeting});
    return row.isEmpty() ? -1 : row.value(QStringLiteral("status")).toInt();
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

// Those of them that hash a password (or check one against its hash), which is what the few
// password slots bound: a sign-in by a verification code, by a stored session or through
// another service hashes none and takes no slot.
bool hashesPassword(const QString &call)
{
    return call == QLatin1String("kivo_appdc_user_login_by_mail") || call == QLatin1String("kivo_appdc_user_login_by_mobile")
           || (isPasswordCall(call) && !isSignIn(call));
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
    m_clock.start();
    m_overdue = new QTimer(this);
    m_overdue->setInterval(std::max(20, m_server->config().passwordWaitMs / 4));
    connect(m_overdue, &QTimer::timeout, this, &RiloBackendService::refuseOverdue);
    m_server->setOpenCalls(KivoAppDCCalls::openCalls());
    // A stranger let into a meeting (one without a password, or with the right one) is a guest.
    m_server->setGuestCalls({QStringLiteral("kivo_appdc_conference_attend")});
    m_server->setResumer([this](RiloServerConnection *c, const QByteArray &token) { return resume(c, token); });
    connect(m_server, &RiloServer::connectionClosed, this, &RiloBackendService::onConnectionClosed);
    m_sessionsCheck = new QTimer(this);
    m_sessionsCheck->setInterval(kSessionsCheckMs);
    connect(m_sessionsCheck, &QTimer::timeout, this, &RiloBackendService::checkEndedSessions);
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
    // A store file whose disk refused a change is written no more by any writer of the process:
    // the operator is told once, and only a restart writes again.
    KivoLocalBackend::setFailureNotice([](const QString &store, const QString &why) {
        KIVO_LOG_FOR(KivoLogLevel::Error, kModule, "KivoLocalBackend::failStore",
                     "[ERROR][%s][%s] the store %s failed: %s; none is written or answered as stored any more: "
                     "rilo-server must be restarted",
                     qUtf8Printable(store), qUtf8Printable(why));
    });
    // Strangers reach it: what they try is counted, and the store has no demo data (and no
    // password anyone knows) unless the config asks for a trial's.
    KivoAppDCAttempts::configure(m_server->config().attempts);
    KivoAppDCDelivery::configure(m_server->config().mail);
    KivoLocalBackend::setDemoData(m_server->config().demoData ? KivoLocalBackend::DemoData::Trial
                                                              : KivoLocalBackend::DemoData::None);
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
    m_sessionsEndedMark = sessionsEndedMark();
    m_sessionsCheck->start();
    KIVO_LOG(kModule, "[%s][%s] store %s", qUtf8Printable(KivoLocalBackend::databaseFile()));
    if (KivoAppDCDelivery::byMail())
        KIVO_LOG(kModule, "[%s][%s] verification codes go by mail through %s; codes for phone numbers are refused",
                 qUtf8Printable(KivoAppDCDelivery::settings().sendmail));
    else
        KIVO_LOG(kModule, "[%s][%s] verification codes go to the outbox file %s (no [mail] sendmail set: for trials only)",
                 qUtf8Printable(QDir(folder).filePath(QLatin1String(KivoAppDCDelivery::kOutboxFile))));
    return true;
}

void RiloBackendService::close()
{
    if (!m_open)
        return;
    m_open = false;
    m_sessionsCheck->stop();
    for (RiloServerConnection *c : m_server->connections()) {
        if (c->context)
            c->context->setOutlet({});
    }
    kivo_appdc_uninit();
}

void RiloBackendService::setRelay(RiloPushRelay *relay)
{
    m_relay = relay;
    if (!relay)
        return;
    relay->serve(QLatin1String(kRelayMeetingChanged), [this](const QJsonObject &notice) { heardMeetingChanged(notice); });
    relay->serve(QLatin1String(kRelaySignIn), [this](const QJsonObject &notice) { heardSignIn(notice); });
}

void RiloBackendService::prepareContext(RiloServerConnection *c)
{
    if (c->context)
        return;
    c->context = KivoAppDCContext::make();
    // What strangers try is counted by address, an IPv6 one by its /64 network.
    c->context->setPeerAddress(c->network());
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
    // Nothing of the connection overtakes its sign-in (its password may take a while to check):
    // what it sends meanwhile is read once the sign-in is answered, in the new session. So it
    // is with the other password calls. Passwords are hashed on a pool of a few threads: a few
    // calls at a time go to it, the others wait for their address's turn.
    if (isPasswordCall(call)) {
        const KivoSeq seq = static_cast<KivoSeq>(id);
        m_signIns.insert(c, {seq, call, false});
        m_server->holdRequests(c);
        // A try the back-off holds back is refused here, as the library would refuse it, without
        // waiting for a slot or taking one: a flood of held-back guesses delays no sign-in.
        prepareContext(c);
        int heldBack = 0;
        {
            const KivoAppDCContext::Scope scope(c->context.get());
            heldBack = KivoAppDCPasswordTries::heldBack(call, args.toVariantList());
        }
        if (heldBack != 0) {
            KivoAppDCAnswer refused;
            refused.error = heldBack;
            const std::weak_ptr<KivoAppDCContext> context(c->context);
            QTimer::singleShot(kivoScaledMs(kRefusalHoldMs), this, [this, context, seq, refused] {
                deliver(context, KivoAppDCReply::UserLogin, seq, refused, true);
            });
            return;
        }
        // A sign-in that hashes no password (a verification code's) goes to the library at once:
        // a stranger's wrong codes wait for no slot, so they keep no member's password waiting.
        // They count against the address's and the account's tries all the same.
        if (!hashesPassword(call)) {
            run(c, id, call, args);
            return;
        }
        m_waiting[c->address()].append({c, id, call, args, m_clock.elapsed()});
        if (!m_turns.contains(c->address()))
            m_turns.append(c->address());
        runWaiting();
        return;
    }
    run(c, id, call, args);
}

void RiloBackendService::runWaiting()
{
    const int slotCount = m_server->config().passwordSlots;
    while (m_running < slotCount && !m_turns.isEmpty()) {
        const QString address = m_turns.takeFirst();
        QList<Waiting> &queue = m_waiting[address];
        const Waiting next = queue.takeFirst();
        // The address waits for its next turn behind the others.
        if (queue.isEmpty())
            m_waiting.remove(address);
        else
            m_turns.append(address);
        const auto signIn = m_signIns.find(next.connection);
        if (signIn == m_signIns.end() || signIn->seq != static_cast<KivoSeq>(next.id) || signIn->running)
            continue;
        signIn->running = true;
        ++m_running;
        run(next.connection, next.id, next.call, next.args);
    }
    if (m_turns.isEmpty())
        m_overdue->stop();
    else if (!m_overdue->isActive())
        m_overdue->start();
}

void RiloBackendService::refuseOverdue()
{
    const qint64 now = m_clock.elapsed();
    const qint64 most = m_server->config().passwordWaitMs;
    QList<Waiting> overdue;
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        QList<Waiting> &queue = it.value();
        // Each address's calls wait in the order they came: the overdue ones are at the front.
        while (!queue.isEmpty() && now - queue.constFirst().sinceMs > most)
            overdue.append(queue.takeFirst());
        if (queue.isEmpty()) {
            m_turns.removeOne(it.key());
            it = m_waiting.erase(it);
        } else {
            ++it;
        }
    }
    for (const Waiting &w : qAsConst(overdue)) {
        KivoAppDCAnswer a;
        a.error = KIVO_APPDC_ERR_BUSY;
        a.text = isSignIn(w.call) ? QByteArrayLiteral("too many sign-ins are being checked: try again shortly")
                                  : QByteArrayLiteral("too many passwords are being checked: try again shortly");
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] %s: %s waited %lld ms for its password's check: refused as busy",
                      qUtf8Printable(w.connection->peer()), qUtf8Printable(w.call), static_cast<long long>(most));
        m_server->reply(w.connection, w.id, a);
        signInAnswered(w.connection, static_cast<KivoSeq>(w.id));
    }
    if (m_turns.isEmpty())
        m_overdue->stop();
}

void RiloBackendService::run(RiloServerConnection *c, qint64 id, const QString &call, const QJsonArray &args)
{
    const bool passwordCall = isPasswordCall(call);
    prepareContext(c);
    const KivoSeq seq = static_cast<KivoSeq>(id);
    // Kept for the meeting calls only, which are always answered (others may never be: told and
    // forgotten), so that nothing is left behind for a call without an answer.
    if (isMeetingCall(call) || entersMeeting(call)) {
        Pending pending;
        pending.call = call;
        pending.meeting = entersMeeting(call) ? args.at(0).toString().trimmed() : meetingOf(call, args);
        pending.concerned = concernedMembers(pending.meeting);
        if (entersMeeting(call))
            pending.status = meetingStatus(pending.meeting);
        m_pending[c].insert(seq, pending);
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

void RiloBackendService::freeSlot(RiloServerConnection *c, KivoSeq seq)
{
    const auto it = m_signIns.find(c);
    if (it == m_signIns.end() || it->seq != seq || !it->running)
        return;
    it->running = false;
    --m_running;
    runWaiting();
}

void RiloBackendService::signInAnswered(RiloServerConnection *c, KivoSeq seq)
{
    const auto it = m_signIns.find(c);
    if (it == m_signIns.end() || it->seq != seq)
        return;
    const bool running = it->running;
    m_signIns.erase(it);
    if (running) {
        --m_running;
        runWaiting();
    }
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
    // them are signed out and told, as a sign-in on another computer is told; so are those on
    // the other servers.
    for (RiloServerConnection *other : m_server->connections()) {
        if (other == c || other->memberId != c->memberId || other->sessionToken == c->sessionToken || !other->context)
            continue;
        endSession(other, c->memberId);
    }
    if (m_relay)
        m_relay->publish(QLatin1String(kRelaySignIn), {{QStringLiteral("member"), qint64(c->memberId)}});
}

void RiloBackendService::endSession(RiloServerConnection *other, quint32 member)
{
    signOut(other, kSignedInElsewhere, "the account signed in on another computer");
    KIVO_LOG(kModule, "[%s][%s] %s: session of member %u ended by a sign-in elsewhere", qUtf8Printable(other->peer()), member);
}

void RiloBackendService::heardSignIn(const QJsonObject &notice)
{
    const quint32 member = RiloPushRelay::memberId(notice.value(QStringLiteral("member")));
    if (member == 0)
        return;
    // The notice names no session: the store says which of this member's sessions still stand.
    for (RiloServerConnection *other : m_server->connections()) {
        if (other->memberId != member || !other->context)
            continue;
        quint32 stored = 0;
        {
            const KivoAppDCContext::Scope scope(other->context.get());
            stored = KivoAppDCSession::instance().storedSessionMember();
        }
        if (stored != member)
            endSession(other, member);
    }
}

void RiloBackendService::signOut(RiloServerConnection *c, int error, const char *why)
{
    c->context->setMemberId(0);
    c->context->setSessionToken(QByteArray());
    c->memberId = 0;
    c->sessionToken.clear();
    m_server->sendPush(c, QStringLiteral("session"), {{QStringLiteral("token"), QString()}});
    KivoAppDCAnswer ended;
    ended.error = error;
    ended.text = why;
    QJsonObject notice = KivoAppDCWire::answerJson(ended);
    notice.insert(QStringLiteral("kind"), QString::fromLatin1(kivoAppDCReplyName(KivoAppDCReply::AppError)));
    m_server->sendPush(c, QStringLiteral("notice"), notice);
}

bool RiloBackendService::markSessionsEnded()
{
    return KivoLocalBackend::exec(
        QStringLiteral("INSERT INTO settings (key, value) VALUES (?, ?) ON CONFLICT (key) DO UPDATE SET value = excluded.value"),
        {QLatin1String(kSessionsEndedSetting), QUuid::createUuid().toString(QUuid::Id128)});
}

void RiloBackendService::checkEndedSessions()
{
    const QString mark = sessionsEndedMark();
    if (mark == m_sessionsEndedMark)
        return;
    m_sessionsEndedMark = mark;
    for (RiloServerConnection *c : m_server->connections()) {
        if (c->memberId == 0 || !c->context)
            continue;
        quint32 stored = 0;
        {
            const KivoAppDCContext::Scope scope(c->context.get());
            stored = KivoAppDCSession::instance().storedSessionMember();
        }
        if (stored == c->memberId)
            continue;
        const quint32 member = c->memberId;
        signOut(c, kSessionInvalid, "the session was ended on the server");
        KIVO_LOG(kModule, "[%s][%s] %s: session of member %u ended on the server: the connection is closed",
                 qUtf8Printable(c->peer()), member);
        m_server->endConnection(c, QStringLiteral("session ended"));
    }
}

void RiloBackendService::deliver(const std::weak_ptr<KivoAppDCContext> &context, KivoAppDCReply kind, KivoSeq seq,
                                 const KivoAppDCAnswer &answer, bool heldBack)
{
    // Not once its connection has closed (the context may outlive it in the library's work).
    const std::shared_ptr<KivoAppDCContext> held = context.lock();
    RiloServerConnection *c = held ? m_connectionOf.value(held.get()) : nullptr;
    if (!c || !c->context)
        return;
    // A try the back-off refused is answered a while later (holding no thread): a guesser who
    // waits for each answer then guesses a few times a second on a connection, not as fast as
    // the server can refuse, and costs the members it shares the server with nothing.
    const bool refusal = answer.error == KIVO_APPDC_ERR_TOO_FREQUENT || answer.error == KIVO_APPDC_ERR_ACCOUNT_FROZEN;
    if (refusal && seq != 0 && !heldBack) {
        // Its check is over: its password slot goes to the next call now, not when the refusal
        // is told (the connection's further requests still wait for it), so that held refusals
        // keep nobody else's sign-in waiting.
        freeSlot(c, seq);
        QTimer::singleShot(kivoScaledMs(kRefusalHoldMs), this,
                           [this, context, kind, seq, answer] { deliver(context, kind, seq, answer, true); });
        return;
    }
    // The session first: the client has its token before the sign-in's answer.
    syncSession(c);
    if (answer.error == KIVO_APPDC_ERR_TOO_FREQUENT || answer.error == KIVO_APPDC_ERR_ACCOUNT_FROZEN) {
        Note &note = m_refusals[answer.error];
        if (RiloServer::noteDue(m_clock.elapsed(), &note.toldMs, &note.untold)) {
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] %s: refused (%d), too many tries of codes or passwords (%d refused since last told)",
                          qUtf8Printable(c->peer()), answer.error, note.untold);
            note.untold = 0;
        }
    }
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
    if (answer.error == 0 && isMeetingCall(pending.call)) {
        pushMeetingChanged(c, pending, answer);
    } else if (answer.error == 0 && entersMeeting(pending.call)) {
        // The meeting started with this entry: its host and invitees (the one who entered too,
        // on its other connections) see it in progress on their lists.
        const int status = meetingStatus(pending.meeting);
        if (status != pending.status) {
            Pending started = pending;
            started.call = QStringLiteral("started");
            pushMeetingChanged(nullptr, started, answer);
        }
    }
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
    fields.insert(QStringLiteral("change"), pending.call.startsWith(QLatin1String("kivo_appdc_conference_"))
                                                ? pending.call.mid(int(qstrlen("kivo_appdc_conference_")))
                                                : pending.call);
    const int told = tellMeetingChanged(from, members, fields);
    KIVO_LOG(kModule, "[%s][%s] meeting %s: %s, %d connection(s) told", qUtf8Printable(meeting),
             qUtf8Printable(pending.call), told);
    if (m_relay) {
        QJsonArray concerned;
        for (const quint32 member : qAsConst(members))
            concerned.append(qint64(member));
        QJsonObject notice = fields;
        notice.insert(QStringLiteral("members"), concerned);
        m_relay->publish(QLatin1String(kRelayMeetingChanged), notice);
    }
}

int RiloBackendService::tellMeetingChanged(RiloServerConnection *from, const QSet<quint32> &members,
                                           const QJsonObject &fields)
{
    int told = 0;
    for (RiloServerConnection *c : m_server->connections()) {
        if (c == from || c->memberId == 0 || !members.contains(c->memberId))
            continue;
        m_server->sendPush(c, QStringLiteral("meeting_changed"), fields);
        ++told;
    }
    return told;
}

void RiloBackendService::heardMeetingChanged(const QJsonObject &notice)
{
    QSet<quint32> members;
    for (const QJsonValue &v : notice.value(QStringLiteral("members")).toArray())
        members.insert(RiloPushRelay::memberId(v));
    members.remove(0);
    const QString meeting = notice.value(QStringLiteral("meeting")).toString();
    const QString change = notice.value(QStringLiteral("change")).toString();
    if (members.isEmpty() || meeting.isEmpty())
        return;
    const int told = tellMeetingChanged(nullptr, members,
                                        {{QStringLiteral("meeting"), meeting}, {QStringLiteral("change"), change}});
    if (told > 0)
        KIVO_LOG(kModule, "[%s][%s] meeting %s: %s at another server, %d connection(s) told", qUtf8Printable(meeting),
                 qUtf8Printable(change), told);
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
        const bool running = waiting->running;
        m_signIns.erase(waiting);
        // One that waited for a slot leaves its queue; one with the library gives its slot up
        // (the library drops the work of a context without an outlet).
        const auto queue = m_waiting.find(c->address());
        if (queue != m_waiting.end()) {
            queue->erase(std::remove_if(queue->begin(), queue->end(), [c](const Waiting &w) { return w.connection == c; }),
                         queue->end());
            if (queue->isEmpty()) {
                m_waiting.erase(queue);
                m_turns.removeOne(c->address());
            }
        }
        if (running) {
            --m_running;
            runWaiting();
        }
    }
    if (c->context) {
        m_connectionOf.remove(c->context.get());
        c->context->setOutlet({});
    }
}
