/*
 * Signs members in and out, keeps their sessions and reads their records from the local store. The
 * session calls act on the current context: the embedded one keeps its token in a file, any other
 * in the context itself, while the sessions table holds just the token's hash. signIn makes the
 * token, storedSessionMember turns a kept one back into a member id and renews it, and signOut
 * ends it. The lookups by mail and phone find an id and pass it to memberRow, whose joined row has
 * the columns that memberRecordMap and accountJson read.
 */
#include "platform/kivoappdc/kivoappdcsession.h"

#include "platform/kivoappdc/kivoappdccontext.h"
#include "platform/kivoappdc/kivoappdcstate.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "platform/oscompat/kivopaths.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QRandomGenerator>

namespace {
// A session not used for this long ends; each automatic sign-in renews it.
constexpr qint64 kSessionLifetimeMs = 30LL * 24 * 3600 * 1000;
// Bounds what is read from the token file and what is accepted from a context. The tokens made by
// signIn are 64 characters long, well below it.
constexpr int kTokenFileLimit = 256;

// The same token always gives the same 64 hex digits, so a session can be found by comparing
// hashes in the query. Changing the algorithm or the text form would end every stored session.
QString tokenHash(const QString &token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The token the automatic sign-in presents: the library keeps it in its own owner-only file,
// the store only its hash.
QString tokenFile()
{
    const QString folder = KivoAppDCState::instance().folder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("session-token"));
}

// An empty token means "forget it" and removes the file. Otherwise the file is made private before
// the token is written into it; if that or the opening fails, the token is not stored and nobody
// is told, so the sign-in holds for now but cannot be resumed from the file.
void storeToken(const QString &token)
{
    const QString path = tokenFile();
    if (path.isEmpty())
        return;
    if (token.isEmpty()) {
        QFile::remove(path);
        return;
    }
    QFile file(path);
    if (!kivoMakePrivateFile(path) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(token.toLatin1());
}

// An empty result stands for no folder, no file or an empty one alike. A file longer than the
// limit is cut, which leaves a text whose hash matches no session.
QString storedToken()
{
    const QString path = tokenFile();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QString();
    kivoRepairPrivateFile(path);
    return QString::fromLatin1(file.read(kTokenFileLimit)).trimmed();
}
} // namespace

// Never deleted, so it can still be reached while other static objects are being destroyed at
// exit.
KivoAppDCSession &KivoAppDCSession::instance()
{
    static KivoAppDCSession *session = new KivoAppDCSession;
    return *session;
}

// Answers for the current context, so the same call can give different members under different
// contexts; 0 means that nobody is signed in.
quint32 KivoAppDCSession::memberId()
{
    return KivoAppDCContext::current()->memberId();
}

// The order matters: the sessions this one replaces are deleted, the new one is stored, and only
// then does the context get the member and the token. On false the context is signed out, even if
// a member was signed in before the call.
bool KivoAppDCSession::signIn(quint32 memberId)
{
    KivoAppDCContext *context = KivoAppDCContext::current();
    // A fresh session token; the store keeps only its hash beside the member.
    QByteArray raw(32, '\0');
    // The system generator draws on the operating system's randomness, which keeps tokens
    // unpredictable; a seeded generator would not. The 32 bytes become 64 hex digits.
    for (int i = 0; i < raw.size(); ++i)
        raw[i] = static_cast<char>(QRandomGenerator::system()->bounded(256));
    const QString token = QString::fromLatin1(raw.toHex());
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (context->isEmbedded()) {
        // One device, one session.
        KivoLocalBackend::exec(QStringLiteral("DELETE FROM sessions"));
    } else {
        // The connection's earlier session may belong to another member, whom the delete by
        // member_id below would not reach, so it is ended by its own token.
        const QByteArray previous = context->sessionToken();
        if (!previous.isEmpty())
            KivoLocalBackend::exec(QStringLiteral("DELETE FROM sessions WHERE token_hash = ?"),
                                   {tokenHash(QString::fromLatin1(previous))});
        // One account, one computer: the account's sessions elsewhere end (the server tells
        // the connections that held them).
        KivoLocalBackend::exec(QStringLiteral("DELETE FROM sessions WHERE member_id = ?"), {memberId});
    }
    // Both times start at now, so the lifetime, which is counted from used_ms, begins with the
    // sign-in.
    if (!KivoLocalBackend::exec(QStringLiteral("INSERT INTO sessions (token_hash, member_id, created_ms, used_ms) VALUES (?, ?, ?, ?)"),
                                {tokenHash(token), memberId, now, now})) {
        // A session the store does not keep signs nobody in (it would not come back either).
        signOut();
        return false;
    }
    context->setMemberId(memberId);
    if (context->isEmbedded())
        storeToken(token);
    else
        context->setSessionToken(token.toLatin1());
    return true;
}

// The member is cleared first, so the context counts as signed out even if the store cannot delete
// the row. For the embedded context all sessions go and the token file with them; for any other
// just the session of its own token does.
void KivoAppDCSession::signOut()
{
    KivoAppDCContext *context = KivoAppDCContext::current();
    context->setMemberId(0);
    if (context->isEmbedded()) {
        KivoLocalBackend::exec(QStringLiteral("DELETE FROM sessions"));
        storeToken(QString());
        return;
    }
    // Read before it is cleared below, since its hash is the only key to the row that has to go.
    const QByteArray token = context->sessionToken();
    if (!token.isEmpty())
        KivoLocalBackend::exec(QStringLiteral("DELETE FROM sessions WHERE token_hash = ?"),
                               {tokenHash(QString::fromLatin1(token))});
    context->setSessionToken(QByteArray());
}

// Finds the member whose session the kept token belongs to, or 0 where there is none. It renews
// the session but does not sign the member in: the context's member id is left as it is, so that
// step is the caller's.
quint32 KivoAppDCSession::storedSessionMember()
{
    KivoAppDCContext *context = KivoAppDCContext::current();
    const QString token = context->isEmbedded() ? storedToken() : QString::fromLatin1(context->sessionToken());
    // A token from the file is cut to the limit already; one from a context may have any length
    // and is refused here before it is hashed.
    if (token.isEmpty() || token.size() > kTokenFileLimit)
        return 0;
    const QString hash = tokenHash(token);
    const QVariantMap row = KivoLocalBackend::row(QStringLiteral("SELECT member_id, used_ms FROM sessions WHERE token_hash = ?"),
                                                  {hash});
    if (row.isEmpty())
        return 0;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The lifetime slides with use. A session last used on day 0 and presented on day 29 is
    // renewed and lasts until day 59; presented first on day 31, it is deleted together with the
    // kept token. Exactly 30 days (2,592,000,000 ms) still counts as valid.
    if (now - row.value(QStringLiteral("used_ms")).toLongLong() > kSessionLifetimeMs) {
        KivoLocalBackend::exec(QStringLiteral("DELETE FROM sessions WHERE token_hash = ?"), {hash});
        if (context->isEmbedded())
            storeToken(QString());
        else
            context->setSessionToken(QByteArray());
        return 0;
    }
    KivoLocalBackend::exec(QStringLiteral("UPDATE sessions SET used_ms = ? WHERE token_hash = ?"), {now, hash});
    return row.value(QStringLiteral("member_id")).toUInt();
}

// Clears just the embedded context's member. The sessions row and the token file stay, unlike
// after signOut, so storedSessionMember can still find the member afterwards.
void KivoAppDCSession::reset()
{
    KivoAppDCContext::embedded()->setMemberId(0);
}

// The left joins keep a member who has no company or department: the row still comes back, with
// those columns null. The aliases keep the company's and department's names apart from the
// member's own name.
QVariantMap KivoAppDCSession::memberRow(quint32 id)
{
    return KivoLocalBackend::row(
        QStringLiteral("SELECT m.*, c.name AS company_name, c.app_id AS app_id, c.edition AS edition, c.mode AS mode,"
                       " d.name AS department_name FROM members m LEFT JOIN companies c ON c.id = m.company_id"
                       " LEFT JOIN departments d ON d.id = m.department_id WHERE m.id = ?"),
        {id});
}

// Looks up just the id, ignoring case and outer spaces, and leaves the rest to memberRow, so that
// the result has the joined company and department columns too. An unknown address gives an empty
// map.
QVariantMap KivoAppDCSession::memberByMail(const QString &mail)
{
    const QVariantMap row = KivoLocalBackend::row(QStringLiteral("SELECT id FROM members WHERE lower(email) = lower(?)"),
                                                  {mail.trimmed()});
    if (row.isEmpty())
        return row;
    return memberRow(row.value(QStringLiteral("id")).toUInt());
}

// Both sides are compared without a leading plus, so a stored "+44" matches an argument of "44" or
// "+44". The number itself must match as stored, apart from outer spaces.
QVariantMap KivoAppDCSession::memberByPhone(const QString &countryCode, const QString &phone)
{
    const QVariantMap row = KivoLocalBackend::row(
        QStringLiteral("SELECT id FROM members WHERE cellphone = ? AND ltrim(country_code, '+') = ?"),
        {phone.trimmed(), KivoAppDCSession::countryCode(countryCode)});
    if (row.isEmpty())
        return row;
    return memberRow(row.value(QStringLiteral("id")).toUInt());
}

// Brings a code to the form memberByPhone compares: " +44 " becomes "44", while an empty text or a
// lone "+" becomes the default. The default therefore has to be written without a plus, or the
// lookup would never match it.
QString KivoAppDCSession::countryCode(const QString &code)
{
    QString c = code.trimmed();
    if (c.startsWith(QLatin1Char('+')))
        c.remove(0, 1);
    return c.isEmpty() ? QString::fromLatin1(kDefaultCountryCode) : c;
}

// Gives 0 for an unknown member as well as for one without a company, so callers cannot tell the
// two apart.
quint32 KivoAppDCSession::companyOf(quint32 memberId)
{
    return KivoLocalBackend::row(QStringLiteral("SELECT company_id FROM members WHERE id = ?"), {memberId})
        .value(QStringLiteral("company_id"))
        .toUInt();
}

// Joins the members table with itself to find the administrators who share the host's company, the
// host included if they are one. The test for company 0 keeps members without a company from
// counting as colleagues of each other. False means that the query failed; a host without a
// company gives true and adds nobody. Ids are added to the set, which is not emptied first.
bool KivoAppDCSession::administratorsOf(quint32 hostId, QSet<quint32> *administrators)
{
    QList<QVariantMap> rows;
    if (!KivoLocalBackend::exec(QStringLiteral("SELECT m.id FROM members m JOIN members h ON h.company_id = m.company_id"
                                               " WHERE h.id = ? AND m.company_id != 0 AND m.is_admin != 0"),
                                {hostId}, &rows))
        return false;
    for (const QVariantMap &r : rows)
        administrators->insert(r.value(QStringLiteral("id")).toUInt());
    return true;
}

// Expects a row from memberRow: the department and company names, edition and mode come from its
// joins, and a column that is missing turns into an empty value or 0. Some keys differ from their
// columns: edition goes out as version, mode as service_mode.
QVariantMap KivoAppDCSession::memberRecordMap(const QVariantMap &row, bool selected)
{
    QVariantMap m;
    m.insert(QStringLiteral("id"), row.value(QStringLiteral("id")).toUInt());
    m.insert(QStringLiteral("name"), row.value(QStringLiteral("name")));
    m.insert(QStringLiteral("wechat_name"), row.value(QStringLiteral("wechat_name")));
    m.insert(QStringLiteral("is_user"), true);
    m.insert(QStringLiteral("department_id"), row.value(QStringLiteral("department_id")).toUInt());
    m.insert(QStringLiteral("department"), row.value(QStringLiteral("department_name")));
    m.insert(QStringLiteral("company_id"), row.value(QStringLiteral("company_id")).toUInt());
    m.insert(QStringLiteral("company_name"), row.value(QStringLiteral("company_name")));
    m.insert(QStringLiteral("country_code"), row.value(QStringLiteral("country_code")));
    m.insert(QStringLiteral("cellphone"), row.value(QStringLiteral("cellphone")));
    m.insert(QStringLiteral("email"), row.value(QStringLiteral("email")));
    m.insert(QStringLiteral("short_name"), row.value(QStringLiteral("short_name")));
    m.insert(QStringLiteral("is_admin"), row.value(QStringLiteral("is_admin")).toInt() != 0);
    m.insert(QStringLiteral("can_modify"), false);
    m.insert(QStringLiteral("selected_status"), selected ? 1 : 0);
    m.insert(QStringLiteral("bind_status"), row.value(QStringLiteral("bind_status")).toInt());
    m.insert(QStringLiteral("version"), row.value(QStringLiteral("edition")).toInt());
    m.insert(QStringLiteral("service_mode"), row.value(QStringLiteral("mode")).toInt());
    return m;
}

// Takes the same joined row as memberRecordMap but names several fields differently: wechat_name
// becomes wx_name, bind_status becomes status and app_id becomes appid. The edition and mode sit
// in a nested service object.
QJsonObject KivoAppDCSession::accountJson(const QVariantMap &row)
{
    QJsonObject o;
    // QJsonValue has no unsigned constructor, so the id is widened to 64 bits; an id such as
    // 3000000000 would turn negative as a 32-bit int.
    o.insert(QStringLiteral("id"), static_cast<qint64>(row.value(QStringLiteral("id")).toUInt()));
    o.insert(QStringLiteral("name"), row.value(QStringLiteral("name")).toString());
    o.insert(QStringLiteral("short_name"), row.value(QStringLiteral("short_name")).toString());
    o.insert(QStringLiteral("email"), row.value(QStringLiteral("email")).toString());
    o.insert(QStringLiteral("cellphone"), row.value(QStringLiteral("cellphone")).toString());
    o.insert(QStringLiteral("country_code"), row.value(QStringLiteral("country_code")).toString());
    o.insert(QStringLiteral("company_id"), row.value(QStringLiteral("company_id")).toInt());
    o.insert(QStringLiteral("company_name"), row.value(QStringLiteral("company_name")).toString());
    o.insert(QStringLiteral("department_id"), row.value(QStringLiteral("department_id")).toInt());
    o.insert(QStringLiteral("department_name"), row.value(QStringLiteral("department_name")).toString());
    o.insert(QStringLiteral("is_admin"), row.value(QStringLiteral("is_admin")).toInt() != 0);
    o.insert(QStringLiteral("activated"), true);
    o.insert(QStringLiteral("status"), row.value(QStringLiteral("bind_status")).toInt());
    o.insert(QStringLiteral("wx_name"), row.value(QStringLiteral("wechat_name")).toString());
    o.insert(QStringLiteral("appid"), row.value(QStringLiteral("app_id")).toInt());
    o.insert(QStringLiteral("app_type"), 0);
    o.insert(QStringLiteral("app_status"), 0);
    o.insert(QStringLiteral("business_type"), 0);
    QJsonObject service;
    service.insert(QStringLiteral("edition"), row.value(QStringLiteral("edition")).toInt());
    service.insert(QStringLiteral("mode"), row.value(QStringLiteral("mode")).toInt());
    o.insert(QStringLiteral("service"), service);
    // The conference time comes from the member's own row and goes out nested under user_account,
    // not beside the other fields.
    QJsonObject account;
    account.insert(QStringLiteral("conference_time"), row.value(QStringLiteral("conference_time")).toInt());
    o.insert(QStringLiteral("user_account"), account);
    return o;
}

// The mail address comes first and the cellphone, without its country code, is used when there is
// none; a member with neither gives an empty text.
QString KivoAppDCSession::accountText(const QVariantMap &row)
{
    const QString mail = row.value(QStringLiteral("email")).toString();
    return mail.isEmpty() ? row.value(QStringLiteral("cellphone")).toString() : mail;
}
