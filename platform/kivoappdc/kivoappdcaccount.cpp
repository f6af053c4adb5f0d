// Account requests of the local backend: sign-in (password, code, second factor, automatic),
// verification codes (sent through KivoAppDCDelivery), sign-up, passwords, profile, devices,
// service data, trade flow, feedback and the country search.
#include "platform/kivoappdc/kivoappdcexport.h"
#include "platform/oscompat/kivojsonreader.h"

#include "platform/kivoappdc/kivoappdcattempts.h"
#include "platform/kivoappdc/kivoappdccontext.h"
#include "platform/kivoappdc/kivoappdcpasswordtries.h"
#include "platform/kivoappdc/kivoappdcdelivery.h"

#include "platform/kivoappdc/kivoappdcrecordmaps.h"
#include "platform/kivoappdc/kivoappdcsession.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "platform/oscompat/kivopaths.h"
#include "platform/oscompat/kivotimescale.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSet>
#include <QSysInfo>

#include <initializer_list>
#include <memory>

namespace {

// Backend codes the sign-in screens know.
constexpr int kErrPhoneUnregistered = KIVO_APPDC_ERR_PHONE_NOT_REGISTERED;
constexpr int kErrMailUnregistered = KIVO_APPDC_ERR_MAIL_NOT_REGISTERED;
constexpr int kErrAlreadyRegistered = KIVO_APPDC_ERR_ALREADY_REGISTERED;
constexpr int kErrAccountOrPassword = KIVO_APPDC_ERR_ACCOUNT_OR_PASSWORD;
constexpr int kErrCodeWrong = KIVO_APPDC_ERR_CODE_WRONG;
constexpr int kErrCodeExpired = KIVO_APPDC_ERR_CODE_EXPIRED;
constexpr int kErrNoPassword = KIVO_APPDC_ERR_NO_PASSWORD;
constexpr int kErrPhoneRegistered = KIVO_APPDC_ERR_PHONE_REGISTERED;
constexpr int kErrMailRegistered = KIVO_APPDC_ERR_MAIL_REGISTERED;
constexpr int kCodeValidMs = 5 * 60 * 1000;
// How long a successful check of the current password lets its member set a new one.
constexpr int kPasswordCheckValidMs = 5 * 60 * 1000;
// Purposes of a code request (its request type): a registration or binding needs a number or
// address nobody holds, a password reset one that has an account. Other purposes (sign-in by
// code, the bind-phone stage of a mail registration) send to any number.
constexpr int kPurposeSignUp = 1;
constexpr int kPurposeReset = 2;
constexpr int kPurposeMailSignUp = 128;
// Wrong entries a code survives; the next one voids it.
constexpr int kCodeMaxFailures = 5;
// Codes and password sign-ins a client keeps: past these, the oldest go (a client that keeps
// asking cannot make its state grow without end).
constexpr int kMostCodes = 64;
constexpr int kMostPasswordSignIns = 16;

struct SentCode
{
    QString target;      // phone number or mail address
    QString countryCode; // phone numbers: without "+"
    bool isMail = false;
    int requestType = 0;
    quint32 memberId = 0; // second-factor codes: the member of the sign-in ...
    KivoSeq loginSeq = 0; // ... and the sign-in's request number
    QString code;
    qint64 sentMs = 0;
    int failures = 0;     // wrong entries so far
    bool checked = false; // confirmed by a code check: sign-up and binding may use it
    bool used = false;    // used up, or voided by too many wrong entries
};

// A successful check of the current password: whose, and when.
struct PasswordCheck
{
    quint32 memberId = 0;
    qint64 checkedMs = 0;
};

// Kept per client (the context): a server serves many, and numbers the requests of each by the
// client's own ids, so two clients may well use the same numbers. A number names only the
// calling client's codes and sign-ins; another client's is as unknown as one never sent. All
// of it goes with the client's context.
struct AccountState
{
    QMutex mutex;
    QHash<KivoSeq, SentCode> codes;               // by the request number of the code request
    QHash<KivoSeq, PasswordCheck> passwordSignIns; // by sign-in number: its member (second factor)
    QHash<KivoSeq, PasswordCheck> verifiedPasswords; // password verifications that succeeded
    QString countryFile;
};

// Drops the oldest entries of a table past its bound (time read by `sinceMs`).
template <class T, class Since>
void keepLatest(QHash<KivoSeq, T> &table, int most, Since sinceMs)
{
    while (table.size() > most) {
        auto oldest = table.begin();
        for (auto it = table.begin(); it != table.end(); ++it) {
            if (sinceMs(*it) < sinceMs(*oldest) || (sinceMs(*it) == sinceMs(*oldest) && it.key() < oldest.key()))
                oldest = it;
        }
        table.erase(oldest);
    }
}

AccountState &accountState()
{
    return KivoAppDCContext::current()->part<AccountState>();
}

bool passwordMatches(const QVariantMap &row, const QString &password)
{
    return KivoLocalBackend::checkPassword(password, row.value(QStringLiteral("pwd_salt")).toByteArray(),
                                           row.value(QStringLiteral("pwd_hash")).toByteArray());
}

// A new password as it is kept: its salt and hash (hex); empty for no password.
struct KeptPassword
{
    QByteArray salt;
    QByteArray hash;
};

KeptPassword keptPassword(const QString &password)
{
    KeptPassword kept;
    if (password.isEmpty())
        return kept;
    kept.salt = KivoLocalBackend::newSalt();
    kept.hash = KivoLocalBackend::passwordHash(password, kept.salt);
    return kept;
}

bool setPassword(quint32 memberId, const KeptPassword &password)
{
    return KivoLocalBackend::exec(QStringLiteral("UPDATE members SET pwd_salt = ?, pwd_hash = ? WHERE id = ?"),
                                  {QString::fromLatin1(password.salt), QString::fromLatin1(password.hash), memberId});
}

// Work on a password (hashing it) and then what the request does with it. The embedded library
// does both at once. A server serves many clients at once: the work is done on the library's
// pool while the other requests go on, and `then` runs afterwards on the library thread, its
// answer delivered under `kind` and `seq`; a client that went meanwhile (its context has no
// outlet any more) has its request dropped, and `dropped` runs then (on the library thread).
KivoAppDCResult afterPasswordWork(KivoAppDCReply kind, KivoSeq seq, const char *what, std::function<void()> work,
                                  std::function<KivoAppDCResult()> then, std::function<void()> dropped = {})
{
    if (KivoAppDCContext::current()->isEmbedded()) {
        work();
        return then();
    }
    KivoAppDCEngine::instance().offload(
        [work] {
            if (KivoAppDCContext::current()->outlet())
                work();
        },
        [kind, seq, what, then, dropped] {
            if (!KivoAppDCContext::current()->outlet()) {
                KIVO_APPDC_LOG("%s %u dropped: its client went", what, seq);
                if (dropped)
                    dropped();
                return;
            }
            KivoAppDCEngine::instance().post(kind, seq, KivoAppDCEngine::answerKept(then).answer);
        });
    return KivoAppDCResult::none();
}

// The request handler's own request: `then` gets the new password hashed (see afterPasswordWork).
KivoAppDCResult withKeptPassword(KivoAppDCReply kind, const char *what, const QString &password,
                                 std::function<KivoAppDCResult(const KeptPassword &)> then)
{
    const auto kept = std::make_shared<KeptPassword>();
    return afterPasswordWork(
        kind, KivoAppDCEngine::handlerSeq(), what, [kept, password] { *kept = keptPassword(password); },
        [kept, then] { return then(*kept); });
}

// A successful sign-in: the session is kept and the account JSON answered.
KivoAppDCResult signedIn(const QVariantMap &row)
{
    const quint32 id = row.value(QStringLiteral("id")).toUInt();
    if (!KivoAppDCSession::instance().signIn(id))
        return KivoAppDCResult::error(KIVO_APPDC_ERR_STORE);
    KivoAppDCResult r;
    r.answer.text = kivoAppDCCompact(KivoAppDCSession::accountJson(KivoAppDCSession::memberRow(id)));
    r.answer.text2 = KivoAppDCSession::accountText(row).toUtf8();
    return r;
}

QString newCode()
{
    const QVariant fixed = KivoAppDCInterceptor::current()->value(KivoAppDCValue::VerificationCode);
    if (fixed.isValid())
        return fixed.toString();
    return QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QLatin1Char('0'));
}

// The number or address a code goes to, as the counts of what strangers try know it.
QString attemptTarget(const SentCode &sent)
{
    return KivoAppDCPasswordTries::targetKey(sent.target, sent.countryCode, sent.isMail);
}

// The account a password sign-in names: the member it found, else the name it was asked by.
QString attemptAccount(const QVariantMap &row, const SentCode &account)
{
    return row.isEmpty() ? attemptTarget(account) : KivoAppDCPasswordTries::memberKey(row.value(QStringLiteral("id")).toUInt());
}

// Sends a code and answers the request `seq` (of the reply kind `kind`) with its verify seq,
// or with KIVO_APPDC_ERR_CODE_NOT_SENT when it could not go (KivoAppDCDelivery): only a code that
// went is kept. `shape` (optional) makes the request's answer of the code's. A code by mail goes
// to the mail program on the library's pool, as a password's work does (see afterPasswordWork).
KivoAppDCResult sendCode(KivoAppDCReply kind, KivoSeq seq, SentCode sent,
                         std::function<KivoAppDCResult(KivoAppDCResult)> shape = nullptr)
{
    if (const int refused = KivoAppDCAttempts::allowCode(attemptTarget(sent)))
        return KivoAppDCResult::error(refused);
    sent.code = newCode();
    sent.sentMs = QDateTime::currentMSecsSinceEpoch();
    const QString target =
        sent.isMail || sent.countryCode.isEmpty() ? sent.target : QStringLiteral("+%1 %2").arg(sent.countryCode, sent.target);
    const auto finish = [seq, sent, shape](int error) {
        KivoAppDCResult r;
        if (error != 0) {
            r = KivoAppDCResult::error(error);
        } else {
            {
                QMutexLocker lock(&accountState().mutex);
                accountState().codes.insert(seq, sent);
                keepLatest(accountState().codes, kMostCodes, [](const SentCode &c) { return c.sentMs; });
            }
            QJsonObject o;
            o.insert(QStringLiteral("verify_seq"), static_cast<qint64>(seq));
            o.insert(QStringLiteral("expire_seconds"), kCodeValidMs / 1000);
            r = KivoAppDCResult::text(kivoAppDCCompact(o));
        }
        return shape ? shape(r) : r;
    };
    if (!KivoAppDCDelivery::byMail())
        return finish(KivoAppDCDelivery::deliverCode(target, sent.isMail, sent.code));
    const auto error = std::make_shared<int>(KIVO_APPDC_ERR_CODE_NOT_SENT);
    const bool isMail = sent.isMail;
    const QString code = sent.code;
    return afterPasswordWork(
        kind, seq, "code", [error, target, isMail, code] { *error = KivoAppDCDelivery::deliverCode(target, isMail, code); },
        [error, finish] { return finish(*error); });
}

// Marks the client's codes of those requests used up (the caller holds the lock); numbers it
// does not keep (0, or dropped meanwhile) are passed over.
void markUsed(std::initializer_list<KivoSeq> seqs)
{
    for (const KivoSeq seq : seqs) {
        auto it = accountState().codes.find(seq);
        if (it != accountState().codes.end())
            it->used = true;
    }
}

bool codeExpired(const SentCode &sent)
{
    return QDateTime::currentMSecsSinceEpoch() - sent.sentMs > kivoScaledMs(kCodeValidMs);
}

// 0 when a code that was checked earlier may still serve the step that names it (sign-up,
// binding, password change): not used up, not voided and not expired.
int checkedCodeUsable(const SentCode &sent)
{
    if (!sent.checked || sent.used)
        return kErrCodeWrong;
    return codeExpired(sent) ? kErrCodeExpired : 0;
}

// 0 when the code of that request matches and is still valid; it is used up then (`consume`:
// a sign-in), or else marked checked. A wrong code counts against the request; after
// kCodeMaxFailures wrong ones the code is void. Wrong codes count against their number or
// address and the caller's network address too (KivoAppDCAttempts), which may refuse the
// entry before it is checked.
int takeCode(KivoSeq verifySeq, const QString &code, SentCode *out, bool consume = true)
{
    QMutexLocker lock(&accountState().mutex);
    auto it = accountState().codes.find(verifySeq);
    const QString target = it == accountState().codes.end() ? QString() : attemptTarget(*it);
    if (const int refused = KivoAppDCAttempts::allowCodeEntry(target, consume))
        return refused;
    if (it == accountState().codes.end() || it->used) {
        KivoAppDCAttempts::noteCodeEntry(QString(), false);
        return kErrCodeWrong;
    }
    if (codeExpired(*it))
        return kErrCodeExpired;
    if (code.isEmpty() || it->code != code) {
        if (++it->failures >= kCodeMaxFailures)
            it->used = true;
        KivoAppDCAttempts::noteCodeEntry(target, false);
        return kErrCodeWrong;
    }
    if (consume)
        it->used = true;
    else
        it->checked = true;
    if (out)
        *out = *it;
    return 0;
}

// 0 when the code of that request was checked and may still serve; it is used up then.
int takeCheckedCode(KivoSeq verifySeq, SentCode *out)
{
    QMutexLocker lock(&accountState().mutex);
    auto it = accountState().codes.find(verifySeq);
    if (it == accountState().codes.end())
        return kErrCodeWrong;
    if (const int error = checkedCodeUsable(*it))
        return error;
    it->used = true;
    *out = *it;
    return 0;
}

QVariantMap memberOfCode(const SentCode &sent)
{
    if (sent.memberId != 0)
        return KivoAppDCSession::memberRow(sent.memberId);
    return sent.isMail ? KivoAppDCSession::memberByMail(sent.target) : KivoAppDCSession::memberByPhone(sent.countryCode, sent.target);
}

KivoAppDCResult currentMemberRecord(int error = 0)
{
    KivoAppDCResult r;
    r.answer.error = error;
    const quint32 id = KivoAppDCSession::instance().memberId();
    const QVariantMap row = id ? KivoAppDCSession::memberRow(id) : QVariantMap();
    if (row.isEmpty()) {
        r.answer.error = error ? error : KIVO_APPDC_ERR_NOT_SIGNED_IN;
        r.answer.nullRecord = true;
        return r;
    }
    r.answer.record = KivoAppDCSession::memberRecordMap(row);
    return r;
}

KivoSeq loginRequest(const char *function, const QVariantList &args, std::function<KivoAppDCResult(KivoSeq)> handler)
{
    // The handler needs the request's own number (second-factor chains name it).
    return KivoAppDCEngine::instance().request(function, args, KivoAppDCReply::UserLogin,
                                               [handler] { return handler(KivoAppDCEngine::handlerSeq()); });
}

KivoSeq codeRequest(const char *function, const QVariantList &args, std::function<KivoAppDCResult(KivoSeq)> handler)
{
    return KivoAppDCEngine::instance().request(function, args, KivoAppDCReply::UserVerificationCode,
                                               [handler] { return handler(KivoAppDCEngine::handlerSeq()); });
}

bool hasPassword(const QVariantMap &row)
{
    return !row.value(QStringLiteral("pwd_hash")).isNull();
}

// A password sign-in whose password was checked: signed in when it matched.
KivoAppDCResult checkedSignIn(KivoSeq seq, const QVariantMap &row, bool matches)
{
    if (!matches)
        return KivoAppDCResult::error(kErrAccountOrPassword);
    {
        QMutexLocker lock(&accountState().mutex);
        accountState().passwordSignIns.insert(
            seq, PasswordCheck{row.value(QStringLiteral("id")).toUInt(), QDateTime::currentMSecsSinceEpoch()});
        keepLatest(accountState().passwordSignIns, kMostPasswordSignIns,
                   [](const PasswordCheck &c) { return c.checkedMs; });
    }
    return signedIn(row);
}

// `account` is the phone number (with its country code) or mail address the sign-in named. A
// server's client asking for an account nobody holds gets the answer of a wrong password, after
// as long (a password is hashed for it as well): the answer tells strangers no account. The
// embedded default, one user's own, answers `unknownCode`.
KivoAppDCResult passwordSignIn(KivoSeq seq, const QVariantMap &row, const QString &password, int unknownCode,
                               const SentCode &account)
{
    // Wrong passwords of the account, and of the caller's address, make the next tries wait.
    const QString attempted = attemptAccount(row, account);
    if (const int refused = KivoAppDCAttempts::allowPassword(attempted))
        return KivoAppDCResult::error(refused);
    // A try whose client went before its answer told it nothing.
    const auto withdraw = [attempted] { KivoAppDCAttempts::withdrawPassword(attempted); };
    if (row.isEmpty()) {
        if (KivoAppDCContext::current()->isEmbedded())
            return KivoAppDCResult::error(unknownCode);
        static const QByteArray unknownSalt = KivoLocalBackend::newSalt();
        return afterPasswordWork(
            KivoAppDCReply::UserLogin, seq, "sign-in", [password] { KivoLocalBackend::passwordHash(password, unknownSalt); },
            [attempted] {
                KivoAppDCAttempts::notePassword(attempted, false);
                return KivoAppDCResult::error(kErrAccountOrPassword);
            },
            withdraw);
    }
    if (!hasPassword(row)) {
        // Not activated yet: a code goes to the account under the sign-in's number; setting a
        // password with it activates the account.
        KivoAppDCAttempts::withdrawPassword(attempted);
        SentCode sent = account;
        sent.memberId = row.value(QStringLiteral("id")).toUInt();
        sent.loginSeq = seq;
        sent.requestType = kPurposeReset;
        const QByteArray target = account.target.toUtf8();
        return sendCode(KivoAppDCReply::UserLogin, seq, sent, [seq, target](KivoAppDCResult r) {
            if (r.answer.error != 0)
                return r;
            r.answer.error = KIVO_APPDC_ERR_NOT_ACTIVATED;
            r.answer.value1 = seq;
            r.answer.text2 = target;
            return r;
        });
    }
    const auto matches = std::make_shared<bool>(false);
    return afterPasswordWork(
        KivoAppDCReply::UserLogin, seq, "sign-in", [matches, row, password] { *matches = passwordMatches(row, password); },
        [seq, matches, row, attempted] {
            KivoAppDCAttempts::notePassword(attempted, *matches);
            return checkedSignIn(seq, row, *matches);
        },
        withdraw);
}

// Sign-up and password answers: verify seq, account JSON, account text, can sign in.
KivoAppDCResult accountAnswer(KivoSeq verifySeq, quint32 memberId)
{
    KivoAppDCSession::instance().signIn(memberId);
    const QVariantMap row = KivoAppDCSession::memberRow(memberId);
    KivoAppDCResult r;
    r.answer.value1 = verifySeq;
    r.answer.text = kivoAppDCCompact(KivoAppDCSession::accountJson(row));
    r.answer.text2 = KivoAppDCSession::accountText(row).toUtf8();
    r.answer.flag = true;
    return r;
}

QJsonArray builtInCountries()
{
    struct Country { const char *key; const char *name; const char *code; };
    const Country list[] = {{"C", "China", "86"},          {"G", "Germany", "49"},     {"H", "Hong Kong", "852"},
                            {"J", "Japan", "81"},          {"K", "Korea", "82"},       {"S", "Singapore", "65"},
                            {"T", "Taiwan", "886"},        {"U", "United Kingdom", "44"}, {"U", "United States", "1"}};
    QJsonArray sections;
    QJsonObject current;
    QJsonArray data;
    QString key;
    for (const Country &c : list) {
        if (key != QLatin1String(c.key)) {
            if (!key.isEmpty()) {
                current.insert(QStringLiteral("data"), data);
                sections.append(current);
            }
            key = QLatin1String(c.key);
            current = QJsonObject{{QStringLiteral("key"), key}};
            data = QJsonArray();
        }
        data.append(QJsonObject{{QStringLiteral("countryName"), QLatin1String(c.name)},
                                {QStringLiteral("phoneCode"), QLatin1String(c.code)}});
    }
    current.insert(QStringLiteral("data"), data);
    sections.append(current);
    return sections;
}

} // namespace

extern "C" {

KivoSeq kivo_appdc_user_login_by_mail(const char *mail, const char *password)
{
    const QString m = kivoAppDCText(mail);
    const QString p = kivoAppDCText(password);
    return loginRequest(__func__, {m, p}, [m, p](KivoSeq seq) {
        NEED_STORE()
        SentCode account;
        account.target = m.trimmed();
        account.isMail = true;
        return passwordSignIn(seq, KivoAppDCSession::memberByMail(m), p, kErrMailUnregistered, account);
    });
}

KivoSeq kivo_appdc_user_login_by_mobile(const char *countryCode, const char *mobile, const char *password)
{
    const QString cc = kivoAppDCText(countryCode);
    const QString phone = kivoAppDCText(mobile);
    const QString p = kivoAppDCText(password);
    return loginRequest(__func__, {cc, phone, p}, [cc, phone, p](KivoSeq seq) {
        NEED_STORE()
        SentCode account;
        account.target = phone.trimmed();
        account.countryCode = KivoAppDCSession::countryCode(cc);
        return passwordSignIn(seq, KivoAppDCSession::memberByPhone(cc, phone), p, kErrPhoneUnregistered, account);
    });
}

KivoSeq kivo_appdc_user_login_by_code(uint32_t verifySeq, const char *code)
{
    const QString c = kivoAppDCText(code);
    return loginRequest(__func__, {verifySeq, c}, [verifySeq, c](KivoSeq) {
        NEED_STORE()
        SentCode sent;
        const int error = takeCode(verifySeq, c, &sent);
        if (error != 0)
            return KivoAppDCResult::error(error);
        const QVariantMap row = memberOfCode(sent);
        if (row.isEmpty())
            return KivoAppDCResult::error(sent.isMail ? kErrMailUnregistered : kErrPhoneUnregistered);
        return signedIn(row);
    });
}

KivoSeq kivo_appdc_user_login_by_second_factor(uint32_t loginSeq, const char *code)
{
    const QString c = kivoAppDCText(code);
    return loginRequest(__func__, {loginSeq, c}, [loginSeq, c](KivoSeq) {
        NEED_STORE()
        KivoSeq codeSeq = 0;
        {
            QMutexLocker lock(&accountState().mutex);
            // The latest code requested for that sign-in.
            qint64 latest = -1;
            for (auto it = accountState().codes.constBegin(); it != accountState().codes.constEnd(); ++it) {
                if (it->memberId != 0 && it->loginSeq == loginSeq && !it->used && it->sentMs > latest) {
                    codeSeq = it.key();
                    latest = it->sentMs;
                }
            }
        }
        SentCode sent;
        const int error = takeCode(codeSeq, c, &sent);
        if (error != 0)
            return KivoAppDCResult::error(error);
        return signedIn(KivoAppDCSession::memberRow(sent.memberId));
    });
}

KivoSeq kivo_appdc_user_login_by_wechat(const char *appId, const char *authCode)
{
    // WeChat authorisation needs the vendor's service; the local backend has none.
    return KivoAppDCEngine::instance().request(__func__, {kivoAppDCText(appId), kivoAppDCText(authCode)},
                                               KivoAppDCReply::UserLogin, [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_user_auto_login(void)
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::UserLogin, [] {
        NEED_STORE()
        const quint32 id = KivoAppDCSession::instance().storedSessionMember();
        const QVariantMap row = id ? KivoAppDCSession::memberRow(id) : QVariantMap();
        if (row.isEmpty())
            return KivoAppDCResult::error(KIVO_APPDC_ERR_NO_SESSION);
        return signedIn(row);
    });
}

KivoSeq kivo_appdc_user_request_mobile_code(const char *countryCode, const char *phone, int requestType)
{
    const QString cc = kivoAppDCText(countryCode);
    const QString number = kivoAppDCText(phone).trimmed();
    return codeRequest(__func__, {cc, number, requestType}, [cc, number, requestType](KivoSeq seq) {
        NEED_STORE()
        if (number.isEmpty())
            return KivoAppDCResult::error(KIVO_APPDC_ERR_BAD_ARGUMENT);
        const bool registered = !KivoAppDCSession::memberByPhone(cc, number).isEmpty();
        if (requestType == kPurposeSignUp && registered)
            return KivoAppDCResult::error(kErrPhoneRegistered);
        if (requestType == kPurposeReset && !registered)
            return KivoAppDCResult::error(kErrPhoneUnregistered);
        SentCode sent;
        sent.target = number;
        sent.countryCode = KivoAppDCSession::countryCode(cc);
        sent.requestType = requestType;
        return sendCode(KivoAppDCReply::UserVerificationCode, seq, sent);
    });
}

KivoSeq kivo_appdc_user_request_mail_code(const char *mail, int requestType)
{
    const QString address = kivoAppDCText(mail).trimmed();
    return codeRequest(__func__, {address, requestType}, [address, requestType](KivoSeq seq) {
        NEED_STORE()
        if (!address.contains(QLatin1Char('@')))
            return KivoAppDCResult::error(KIVO_APPDC_ERR_BAD_ARGUMENT);
        const bool registered = !KivoAppDCSession::memberByMail(address).isEmpty();
        if ((requestType == kPurposeSignUp || requestType == kPurposeMailSignUp) && registered)
            return KivoAppDCResult::error(kErrMailRegistered);
        if (requestType == kPurposeReset && !registered)
            return KivoAppDCResult::error(kErrMailUnregistered);
        SentCode sent;
        sent.target = address;
        sent.isMail = true;
        sent.requestType = requestType;
        return sendCode(KivoAppDCReply::UserVerificationCode, seq, sent);
    });
}

KivoSeq kivo_appdc_user_request_second_factor_code(uint32_t loginSeq)
{
    return codeRequest(__func__, {loginSeq}, [loginSeq](KivoSeq seq) {
        NEED_STORE()
        quint32 memberId = 0;
        {
            QMutexLocker lock(&accountState().mutex);
            memberId = accountState().passwordSignIns.value(loginSeq).memberId;
        }
        const QVariantMap row = memberId ? KivoAppDCSession::memberRow(memberId) : QVariantMap();
        if (row.isEmpty())
            return KivoAppDCResult::error(kErrAccountOrPassword);
        SentCode sent;
        sent.memberId = memberId;
        sent.loginSeq = loginSeq;
        sent.target = row.value(QStringLiteral("cellphone")).toString();
        sent.countryCode = KivoAppDCSession::countryCode(row.value(QStringLiteral("country_code")).toString());
        if (sent.target.isEmpty()) {
            sent.target = row.value(QStringLiteral("email")).toString();
            sent.isMail = true;
        }
        return sendCode(KivoAppDCReply::UserVerificationCode, seq, sent);
    });
}

KivoSeq kivo_appdc_user_check_verification_code(uint32_t verifySeq, const char *code)
{
    const QString c = kivoAppDCText(code);
    return KivoAppDCEngine::instance().request(__func__, {verifySeq, c}, KivoAppDCReply::UserCheckVerificationCode,
                                               [verifySeq, c] {
                                                   NEED_STORE()
                                                   SentCode sent;
                                                   // The code stays usable for the step that follows.
                                                   const int error = takeCode(verifySeq, c, &sent, false);
                                                   KivoAppDCResult r;
                                                   r.answer.error = error;
                                                   r.answer.value1 = verifySeq;
                                                   if (error == 0) {
                                                       // Bind status 1: the number or address belongs to an
                                                       // account; active: that account has a password.
                                                       const QVariantMap row = memberOfCode(sent);
                                                       r.answer.value2 = row.isEmpty() ? 0 : 1;
                                                       r.answer.flag = !row.isEmpty() && hasPassword(row);
                                                   }
                                                   return r;
                                               });
}

int kivo_appdc_user_get_code_countdown(uint32_t seq)
{
    const QVariant fixed = KivoAppDCInterceptor::current()->value(KivoAppDCValue::CodeCountdown);
    if (fixed.isValid())
        return fixed.toInt();
    QMutexLocker lock(&accountState().mutex);
    auto it = accountState().codes.constFind(seq);
    if (it == accountState().codes.constEnd())
        return 60;
    // Seconds elapsed since the code went out, at most 60.
    const qint64 elapsed = (QDateTime::currentMSecsSinceEpoch() - it->sentMs) / 1000;
    return static_cast<int>(qBound<qint64>(0, elapsed, 60));
}

// A sign-up whose password is hashed: the member is made, with it, when the checked code allows.
static KivoAppDCResult signUp(KivoSeq verifySeq, const QString &n, const QString &m, const KeptPassword &kept)
{
    NEED_STORE()
    SentCode sent;
    KivoSeq mailCodeSeq = 0;
    {
        // The code was checked before; the sign-up names its request.
        QMutexLocker lock(&accountState().mutex);
        auto it = accountState().codes.constFind(verifySeq);
        if (it == accountState().codes.constEnd() || it->memberId != 0)
            return KivoAppDCResult::error(kErrCodeWrong);
        if (const int error = checkedCodeUsable(*it))
            return KivoAppDCResult::error(error);
        sent = *it;
        // A mail address given besides a phone number is kept only when a code sent to
        // that address was checked too; otherwise the account starts without one.
        if (!sent.isMail && !m.isEmpty()) {
            for (auto mail = accountState().codes.constBegin(); mail != accountState().codes.constEnd(); ++mail) {
                if (mail->isMail && mail->memberId == 0 && mail->target.compare(m, Qt::CaseInsensitive) == 0
                    && checkedCodeUsable(*mail) == 0)
                    mailCodeSeq = mail.key();
            }
        }
    }
    const QString phone = sent.isMail ? QString() : sent.target;
    const QString email = sent.isMail ? sent.target : (mailCodeSeq != 0 ? m : QString());
    if (!memberOfCode(sent).isEmpty())
        return KivoAppDCResult::error(sent.isMail ? kErrMailRegistered : kErrPhoneRegistered);
    if (!email.isEmpty() && !KivoAppDCSession::memberByMail(email).isEmpty())
        return KivoAppDCResult::error(kErrMailRegistered);
    const QString countryCode = sent.isMail ? QString::fromLatin1(KivoAppDCSession::kDefaultCountryCode) : sent.countryCode;
    // The member and its password go in one statement: no account is made that cannot sign in.
    QList<QVariantMap> inserted;
    if (!KivoLocalBackend::exec(QStringLiteral("INSERT INTO members (name, short_name, email, cellphone, country_code,"
                                               " conference_time, bind_status, pwd_salt, pwd_hash)"
                                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"),
                                {n, n.left(1), email, phone, countryCode, 600, 0, QString::fromLatin1(kept.salt),
                                 QString::fromLatin1(kept.hash)},
                                &inserted)
        || inserted.isEmpty())
        return KivoAppDCResult::error(KIVO_APPDC_ERR_STORE);
    const QVariant newId = inserted.constFirst().value(QStringLiteral("id"));
    {
        QMutexLocker lock(&accountState().mutex);
        markUsed({verifySeq, mailCodeSeq});
    }
    return accountAnswer(verifySeq, newId.toUInt());
}

KivoSeq kivo_appdc_user_sign_up(uint32_t verifySeq, const char *reserved, const char *name, const char *password,
                                const char *mail)
{
    const QString n = kivoAppDCText(name).trimmed();
    const QString p = kivoAppDCText(password);
    const QString m = kivoAppDCText(mail).trimmed();
    return KivoAppDCEngine::instance().request(
        __func__, {verifySeq, kivoAppDCText(reserved), n, p, m}, KivoAppDCReply::UserSignUp, [verifySeq, n, p, m] {
            NEED_STORE()
            if (n.isEmpty() || p.isEmpty())
                return KivoAppDCResult::error(KIVO_APPDC_ERR_BAD_ARGUMENT);
            {
                // The code is checked before the password is hashed: a sign-up without a
                // checked code of its own costs no hashing, and counts as a wrong code entry.
                if (const int refused = KivoAppDCAttempts::allowCodeEntry(QString(), false))
                    return KivoAppDCResult::error(refused);
                QMutexLocker lock(&accountState().mutex);
                auto it = accountState().codes.constFind(verifySeq);
                const int error = it == accountState().codes.constEnd() || it->memberId != 0 ? kErrCodeWrong
                                                                                             : checkedCodeUsable(*it);
                if (error != 0) {
                    KivoAppDCAttempts::noteCodeEntry(QString(), false);
                    return KivoAppDCResult::error(error);
                }
            }
            return withKeptPassword(KivoAppDCReply::UserSignUp, "sign-up", p,
                                    [verifySeq, n, m](const KeptPassword &kept) { return signUp(verifySeq, n, m, kept); });
        });
}

KivoSeq kivo_appdc_user_sign_up_by_wechat(uint32_t loginSeq, uint32_t verifySeq, const char *password, const char *name)
{
    return KivoAppDCEngine::instance().request(__func__, {loginSeq, verifySeq, kivoAppDCText(password), kivoAppDCText(name)},
                                               KivoAppDCReply::UserSignUp, [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_user_reset_password(uint32_t verifySeq, const char *code, const char *newPassword)
{
    const QString c = kivoAppDCText(code);
    const QString p = kivoAppDCText(newPassword);
    return KivoAppDCEngine::instance().request(__func__, {verifySeq, c, p}, KivoAppDCReply::UserResetPassword,
                                               [verifySeq, c, p] {
                                                   NEED_STORE()
                                                   if (p.isEmpty())
                                                       return KivoAppDCResult::error(KIVO_APPDC_ERR_BAD_ARGUMENT);
                                                   SentCode sent;
                                                   // Without a code: the code of that request was
                                                   // checked before; it is used up now.
                                                   const int error = c.isEmpty() ? takeCheckedCode(verifySeq, &sent)
                                                                                 : takeCode(verifySeq, c, &sent);
                                                   if (error != 0)
                                                       return KivoAppDCResult::error(error);
                                                   const QVariantMap row = memberOfCode(sent);
                                                   if (row.isEmpty())
                                                       return KivoAppDCResult::error(sent.isMail ? kErrMailUnregistered
                                                                                                 : kErrPhoneUnregistered);
                                                   const quint32 id = row.value(QStringLiteral("id")).toUInt();
                                                   return withKeptPassword(KivoAppDCReply::UserResetPassword, "password reset", p,
                                                                           [verifySeq, id](const KeptPassword &kept) {
                                                                               if (!setPassword(id, kept))
                                                                                   return KivoAppDCResult::error(KIVO_APPDC_ERR_STORE);
                                                                               return accountAnswer(verifySeq, id);
                                                                           });
                                               });
}

KivoSeq kivo_appdc_user_modify_password(uint32_t verifySeq, const char *newPassword)
{
    const QString p = kivoAppDCText(newPassword);
    return KivoAppDCEngine::instance().request(__func__, {verifySeq, p}, KivoAppDCReply::UserResetPassword,
                                               [verifySeq, p]() {
                                                   NEED_MEMBER(id)
                                                   bool verified = false;
                                                   {
                                                       QMutexLocker lock(&accountState().mutex);
                                                       // A check of this member's current password,
                                                       // used once and only while it is fresh.
                                                       auto check = accountState().verifiedPasswords.find(verifySeq);
                                                       if (check != accountState().verifiedPasswords.end() && check->memberId == id) {
                                                           verified = QDateTime::currentMSecsSinceEpoch() - check->checkedMs
                                                                      <= kivoScaledMs(kPasswordCheckValidMs);
                                                           accountState().verifiedPasswords.erase(check);
                                                       }
                                                       // Or a second-factor code of this member that
                                                       // was entered and checked, still valid.
                                                       auto it = accountState().codes.find(verifySeq);
                                                       if (!verified && it != accountState().codes.end()
                                                           && it->memberId == id && checkedCodeUsable(*it) == 0) {
                                                           verified = true;
                                                           it->used = true;
                                                       }
                                                   }
                                                   if (!verified)
                                                       return KivoAppDCResult::error(kErrAccountOrPassword);
                                                   if (p.isEmpty())
                                                       return KivoAppDCResult::error(KIVO_APPDC_ERR_BAD_ARGUMENT);
                                                   return withKeptPassword(KivoAppDCReply::UserResetPassword, "password change", p,
                                                                           [verifySeq, id](const KeptPassword &kept) {
                                                                               if (!setPassword(id, kept))
                                                                                   return KivoAppDCResult::error(KIVO_APPDC_ERR_STORE);
                                                                               return accountAnswer(verifySeq, id);
                                                                           });
                                               });
}

// A check of the signed-in member's current password, done: kept for a password change while
// it is fresh.
static KivoAppDCResult passwordChecked(KivoSeq seq, quint32 id, bool matches)
{
    if (!matches)
        return KivoAppDCResult::error(KIVO_APPDC_ERR_PASSWORD_WRONG);
    QMutexLocker lock(&accountState().mutex);
    auto &checks = accountState().verifiedPasswords;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (auto it = checks.begin(); it != checks.end();) {
        if (now - it->checkedMs > kivoScaledMs(kPasswordCheckValidMs))
            it = checks.erase(it);
        else
            ++it;
    }
    checks.insert(seq, PasswordCheck{id, now});
    keepLatest(checks, kMostPasswordSignIns, [](const PasswordCheck &c) { return c.checkedMs; });
    return KivoAppDCResult::error(0);
}

KivoSeq kivo_appdc_user_verify_password(const char *password)
{
    const QString p = kivoAppDCText(password);
    return KivoAppDCEngine::instance().request(__func__, {p}, KivoAppDCReply::UserVerifyPassword,
                                                            [p]() {
                                                                NEED_MEMBER(id)
                                                                const KivoSeq seq = KivoAppDCEngine::handlerSeq();
                                                                const QVariantMap row = KivoAppDCSession::memberRow(id);
                                                                const QString attempted = attemptAccount(row, SentCode());
                                                                if (const int refused = KivoAppDCAttempts::allowPassword(attempted))
                                                                    return KivoAppDCResult::error(refused);
                                                                const auto matches = std::make_shared<bool>(false);
                                                                return afterPasswordWork(
                                                                    KivoAppDCReply::UserVerifyPassword, seq, "password check",
                                                                    [matches, row, p] { *matches = passwordMatches(row, p); },
                                                                    [matches, id, seq, attempted] {
                                                                        KivoAppDCAttempts::notePassword(attempted, *matches);
                                                                        return passwordChecked(seq, id, *matches);
                                                                    },
                                                                    [attempted] { KivoAppDCAttempts::withdrawPassword(attempted); });
                                                            });
}

KivoSeq kivo_appdc_user_query_password_set(void)
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::UserPasswordSet, []() {
        NEED_MEMBER(id)
        const QVariantMap row = KivoAppDCSession::memberRow(id);
        return KivoAppDCResult::error(row.value(QStringLiteral("pwd_hash")).isNull() ? kErrNoPassword : 0);
    });
}

KivoSeq kivo_appdc_user_logout(const char *account)
{
    return KivoAppDCEngine::instance().request(__func__, {kivoAppDCText(account)}, KivoAppDCReply::None, [] {
        if (kivoAppDCStoreReady())
            KivoAppDCSession::instance().signOut();
        return KivoAppDCResult::none();
    });
}

KivoSeq kivo_appdc_user_get_self_info(void)
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::UserSelfInfo, [] {
        NEED_STORE()
        return currentMemberRecord();
    });
}

// Other devices of the account learn of a member change through the member synchronisation notice.
static void announceMemberSync()
{
    KivoAppDCEngine::instance().post(KivoAppDCReply::SyncMember, 0, KivoAppDCAnswer());
}

KivoSeq kivo_appdc_user_update_name(const char *name)
{
    const QString n = kivoAppDCText(name).trimmed();
    return KivoAppDCEngine::instance().request(__func__, {n}, KivoAppDCReply::UserUpdateName, [n]() {
        NEED_MEMBER(id)
        if (n.isEmpty())
            return currentMemberRecord(KIVO_APPDC_ERR_BAD_ARGUMENT);
        if (!KivoLocalBackend::exec(QStringLiteral("UPDATE members SET name = ?, short_name = ? WHERE id = ?"),
                                    {n, n.left(1), id}))
            return currentMemberRecord(KIVO_APPDC_ERR_STORE);
        announceMemberSync();
        return currentMemberRecord();
    });
}

// Binds a mobile number or mail address to the signed-in member: only with a checked, unused
// code sent to that very target, and only when no other member holds it. The text names the
// target, or is empty or a JSON object when the code request names it; the object's
// "password" sets the password of a member that has none yet in the same step (a member with
// a password changes it with the current one, never through a binding).
static KivoAppDCResult bindContact(uint32_t codeSeq, const QString &text, bool isMail, const KeptPassword &kept)
{
    NEED_MEMBER(id)
    const bool byCode = text.isEmpty() || text.startsWith(QLatin1Char('{'));
    QString password;
    if (byCode && !text.isEmpty()) {
        QJsonParseError parseError;
        const QJsonDocument body = KivoJsonReader::read(text.toUtf8(), &parseError);
        if (parseError.error != QJsonParseError::NoError || !body.isObject())
            return currentMemberRecord(KIVO_APPDC_ERR_BAD_ARGUMENT);
        const QJsonValue value = body.object().value(QStringLiteral("password"));
        if (!value.isUndefined()) {
            password = value.toString();
            if (password.isEmpty())
                return currentMemberRecord(KIVO_APPDC_ERR_BAD_ARGUMENT);
            if (hasPassword(KivoAppDCSession::memberRow(id)))
                return currentMemberRecord(kErrAccountOrPassword);
        }
    }
    QString target = text;
    QString countryCode;
    {
        QMutexLocker lock(&accountState().mutex);
        auto it = accountState().codes.find(codeSeq);
        if (it == accountState().codes.end() || it->memberId != 0 || it->isMail != isMail)
            return currentMemberRecord(kErrCodeWrong);
        if (byCode)
            target = it->target;
        const bool sameTarget = isMail ? it->target.compare(target, Qt::CaseInsensitive) == 0 : it->target == target;
        if (!sameTarget)
            return currentMemberRecord(kErrCodeWrong);
        if (const int error = checkedCodeUsable(*it))
            return currentMemberRecord(error);
        it->used = true;
        countryCode = it->countryCode;
    }
    const QVariantMap other = isMail ? KivoAppDCSession::memberByMail(target) : KivoAppDCSession::memberByPhone(countryCode, target);
    if (!other.isEmpty() && other.value(QStringLiteral("id")).toUInt() != id)
        return currentMemberRecord(kErrAlreadyRegistered);
    if (isMail)
        KivoLocalBackend::exec(QStringLiteral("UPDATE members SET email = ? WHERE id = ?"), {target, id});
    else
        KivoLocalBackend::exec(QStringLiteral("UPDATE members SET cellphone = ?, country_code = ? WHERE id = ?"),
                               {target, countryCode, id});
    if (!password.isEmpty() && !setPassword(id, kept))
        return currentMemberRecord(KIVO_APPDC_ERR_STORE);
    announceMemberSync();
    return currentMemberRecord();
}

// A binding's request may set a password (the "password" of its JSON text): `then` gets it
// hashed (see afterPasswordWork), or none.
static KivoAppDCResult withBindingPassword(const QString &text, std::function<KivoAppDCResult(const KeptPassword &)> then)
{
    const QString password = KivoJsonReader::read(text.toUtf8()).object().value(QStringLiteral("password")).toString();
    if (password.isEmpty())
        return then(KeptPassword());
    return withKeptPassword(KivoAppDCReply::UserBind, "binding", password, std::move(then));
}

KivoSeq kivo_appdc_user_bind_mobile(uint32_t verifySeq, const char *mobile)
{
    const QString phone = kivoAppDCText(mobile).trimmed();
    return KivoAppDCEngine::instance().request(__func__, {verifySeq, phone}, KivoAppDCReply::UserBind,
                                               [verifySeq, phone]() {
                                                   return withBindingPassword(phone, [verifySeq, phone](const KeptPassword &kept) {
                                                       return bindContact(verifySeq, phone, false, kept);
                                                   });
                                               });
}

// A mail registration whose verified phone number already has an account: the checked mail
// address joins that account, which gets the name and password of the request when they are
// given (an account without a password needs one), and is signed in. Both the number (the last
// checked code of the mail registration's bind-phone stage) and the address were proven by codes.
static KivoAppDCResult bindMailToVerifiedPhone(uint32_t mailCodeSeq, const QJsonObject &request, const KeptPassword &kept)
{
    const QString name = request.value(QStringLiteral("name")).toString().trimmed();
    const QString password = request.value(QStringLiteral("password")).toString();
    SentCode mail;
    SentCode phone;
    KivoSeq phoneSeq = 0;
    {
        QMutexLocker lock(&accountState().mutex);
        auto it = accountState().codes.constFind(mailCodeSeq);
        if (it == accountState().codes.constEnd() || !it->isMail || it->memberId != 0)
            return currentMemberRecord(kErrCodeWrong);
        if (const int error = checkedCodeUsable(*it))
            return currentMemberRecord(error);
        mail = *it;
        qint64 latest = -1;
        for (auto code = accountState().codes.constBegin(); code != accountState().codes.constEnd(); ++code) {
            if (!code->isMail && code->memberId == 0 && code->requestType == kPurposeMailSignUp
                && checkedCodeUsable(*code) == 0
                // Codes sent within one millisecond: the later request is the later code.
                && (code->sentMs > latest || (code->sentMs == latest && code.key() > phoneSeq))) {
                phoneSeq = code.key();
                latest = code->sentMs;
            }
        }
        if (phoneSeq == 0)
            return currentMemberRecord(kErrCodeWrong);
        phone = accountState().codes.value(phoneSeq);
    }
    const QVariantMap row = memberOfCode(phone);
    if (row.isEmpty())
        return currentMemberRecord(kErrPhoneUnregistered);
    if (!KivoAppDCSession::memberByMail(mail.target).isEmpty())
        return currentMemberRecord(kErrMailRegistered);
    if (!row.value(QStringLiteral("email")).toString().isEmpty())
        return currentMemberRecord(KIVO_APPDC_ERR_PHONE_BOUND);
    if (!hasPassword(row) && password.isEmpty())
        return currentMemberRecord(KIVO_APPDC_ERR_BAD_ARGUMENT);
    const quint32 id = row.value(QStringLiteral("id")).toUInt();
    {
        QMutexLocker lock(&accountState().mutex);
        markUsed({mailCodeSeq, phoneSeq});
    }
    if (!KivoLocalBackend::exec(QStringLiteral("UPDATE members SET email = ? WHERE id = ?"), {mail.target, id})
        || (!name.isEmpty()
            && !KivoLocalBackend::exec(QStringLiteral("UPDATE members SET name = ?, short_name = ? WHERE id = ?"),
                                       {name, name.left(1), id}))
        || (!password.isEmpty() && !setPassword(id, kept)))
        return currentMemberRecord(KIVO_APPDC_ERR_STORE);
    KivoAppDCSession::instance().signIn(id);
    announceMemberSync();
    return currentMemberRecord();
}

KivoSeq kivo_appdc_user_bind_mail(uint32_t mailCodeSeq, const char *mail)
{
    const QString text = kivoAppDCText(mail).trimmed();
    return KivoAppDCEngine::instance().request(__func__, {mailCodeSeq, text}, KivoAppDCReply::UserBind,
                                               [mailCodeSeq, text]() {
                                                   NEED_STORE()
                                                   return withBindingPassword(text, [mailCodeSeq, text](const KeptPassword &kept) {
                                                       // The sign-in screen's request is a JSON object and
                                                       // comes while nobody is signed in.
                                                       const QJsonDocument request = KivoJsonReader::read(text.toUtf8());
                                                       if (request.isObject() && KivoAppDCSession::instance().memberId() == 0)
                                                           return bindMailToVerifiedPhone(mailCodeSeq, request.object(), kept);
                                                       return bindContact(mailCodeSeq, text, true, kept);
                                                   });
                                               });
}

// Devices of an account besides this machine, kept in the library's settings as a JSON array.
// An account seen for the first time has a seeded phone, so that signing a device out can be
// tried locally.
static QString otherDevicesKey(quint32 memberId)
{
    return QStringLiteral("devices/%1").arg(memberId);
}

static QJsonArray otherDevices(quint32 memberId)
{
    bool found = false;
    const QString stored = KivoLocalBackend::value(QStringLiteral("settings"), otherDevicesKey(memberId), &found);
    if (found)
        return KivoJsonReader::read(stored.toUtf8()).array();
    // Platforms as the backend numbers them: 2 macOS, 4 iOS, 8 Android, others desktop;
    // "device_classify" "1" marks a mobile device.
    QJsonObject phone;
    phone.insert(QStringLiteral("id"), 2);
    phone.insert(QStringLiteral("device_id"), QStringLiteral("phone-%1").arg(memberId));
    phone.insert(QStringLiteral("device_name"), QStringLiteral("Phone"));
    phone.insert(QStringLiteral("device_classify"), QStringLiteral("1"));
    phone.insert(QStringLiteral("platform"), 8);
    phone.insert(QStringLiteral("system_version"), QStringLiteral("13"));
    phone.insert(QStringLiteral("login_time"), QDateTime::currentMSecsSinceEpoch() - 24LL * 3600 * 1000);
    phone.insert(QStringLiteral("login_status"), 1);
    phone.insert(QStringLiteral("is_current"), false);
    return QJsonArray{phone};
}

static bool storeOtherDevices(quint32 memberId, const QJsonArray &devices)
{
    // An empty list is stored as "[]": the seeded phone does not come back.
    return KivoLocalBackend::setValue(QStringLiteral("settings"), otherDevicesKey(memberId),
                                      QString::fromUtf8(QJsonDocument(devices).toJson(QJsonDocument::Compact)));
}

KivoSeq kivo_appdc_user_get_device(void)
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::UserDevice, []() {
        NEED_MEMBER(id)
        QJsonObject device;
        device.insert(QStringLiteral("id"), 1);
        device.insert(QStringLiteral("device_id"), QString::fromUtf8(KivoAppDCState::instance().deviceId()));
        device.insert(QStringLiteral("device_name"), QSysInfo::machineHostName());
        device.insert(QStringLiteral("device_classify"), QStringLiteral("0"));
        device.insert(QStringLiteral("platform"), 1);
        device.insert(QStringLiteral("system_version"), QSysInfo::productVersion());
        device.insert(QStringLiteral("login_time"), QDateTime::currentMSecsSinceEpoch());
        device.insert(QStringLiteral("login_status"), 1);
        device.insert(QStringLiteral("is_current"), true);
        QJsonArray devices{device};
        for (const QJsonValue &other : otherDevices(id))
            devices.append(other);
        QJsonObject o;
        o.insert(QStringLiteral("data"), devices);
        return KivoAppDCResult::text(kivoAppDCCompact(o));
    });
}

KivoSeq kivo_appdc_user_kickout_device(const char *deviceId)
{
    const QString device = kivoAppDCText(deviceId);
    return KivoAppDCEngine::instance().request(__func__, {device}, KivoAppDCReply::UserKickoutDevice, [device]() {
        NEED_MEMBER(id)
        if (device.isEmpty() || device == QString::fromUtf8(KivoAppDCState::instance().deviceId()))
            return KivoAppDCResult::error(KIVO_APPDC_ERR_BAD_ARGUMENT); // this machine cannot sign itself out here
        QJsonArray devices = otherDevices(id);
        for (int i = 0; i < devices.size(); ++i) {
            if (devices.at(i).toObject().value(QStringLiteral("device_id")).toString() == device) {
                devices.removeAt(i);
                return KivoAppDCResult::error(storeOtherDevices(id, devices) ? 0 : KIVO_APPDC_ERR_STORE);
            }
        }
        return KivoAppDCResult::error(KIVO_APPDC_ERR_BAD_ARGUMENT);
    });
}

KivoSeq kivo_appdc_user_get_service_data(void)
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::UserServiceData, []() {
        NEED_MEMBER(id)
        const QVariantMap row = KivoAppDCSession::memberRow(id);
        QJsonObject data;
        data.insert(QStringLiteral("con_time"), row.value(QStringLiteral("conference_time")).toInt());
        QJsonObject o;
        o.insert(QStringLiteral("data"), data);
        return KivoAppDCResult::text(kivoAppDCCompact(o));
    });
}

KivoSeq kivo_appdc_user_query_conference_time_flow(const char *json)
{
    const QString body = kivoAppDCText(json);
    return KivoAppDCEngine::instance().request(__func__, {body}, KivoAppDCReply::UserTimeFlow, [body]() {
        NEED_MEMBER(id)
        const QJsonObject q = kivoAppDCObject(body.toUtf8().constData());
        const qint64 begin = static_cast<qint64>(q.value(QStringLiteral("begin_timestamp")).toDouble(0));
        qint64 end = static_cast<qint64>(q.value(QStringLiteral("end_timestamp")).toDouble(0));
        if (end <= 0)
            end = std::numeric_limits<qint64>::max();
        const int pageSize = qBound(1, q.value(QStringLiteral("page_size")).toInt(20), 100);
        // Newest first. A "sub_id" is the cursor: the "sub_id" of the last line already shown
        // (-1 or 0: from the newest line); without it, "page" counts pages from 1.
        const QString select = QStringLiteral("SELECT id, type, delta_time, description, create_time, id AS sub_id FROM trade_flow"
                                              " WHERE member_id = ? AND create_time >= ? AND create_time <= ?");
        QList<QVariantMap> rows;
        if (q.contains(QStringLiteral("sub_id"))) {
            const qint64 cursor = static_cast<qint64>(q.value(QStringLiteral("sub_id")).toDouble(-1));
            rows = KivoLocalBackend::rows(select + QStringLiteral(" AND (? <= 0 OR id < ?) ORDER BY id DESC LIMIT ?"),
                                          {id, begin, end, cursor, cursor, pageSize});
        } else {
            const int page = qMax(1, q.value(QStringLiteral("page")).toInt(1));
            rows = KivoLocalBackend::rows(select + QStringLiteral(" ORDER BY id DESC LIMIT ? OFFSET ?"),
                                          {id, begin, end, pageSize, (page - 1) * pageSize});
        }
        QJsonArray data;
        for (const QVariantMap &r : rows)
            data.append(QJsonObject::fromVariantMap(r));
        QJsonObject o;
        o.insert(QStringLiteral("data"), data);
        return KivoAppDCResult::text(kivoAppDCCompact(o));
    });
}

KivoSeq kivo_appdc_user_commit_feedback(const KivoFeedbackRecord *record)
{
    const QVariantMap map = record ? kivoFeedbackRecordToMap(*record) : QVariantMap();
    return KivoAppDCEngine::instance().request(__func__, {record ? QVariant(map) : QVariant()}, KivoAppDCReply::UserFeedback,
                                               [map]() {
                                                   NEED_STORE()
                                                   if (map.isEmpty())
                                                       return KivoAppDCResult::error(KIVO_APPDC_ERR_BAD_ARGUMENT);
                                                   const bool ok = KivoLocalBackend::exec(
                                                       QStringLiteral("INSERT INTO feedback (category, contact, host_name, content, created_ms)"
                                                                      " VALUES (?, ?, ?, ?, ?)"),
                                                       {map.value(QStringLiteral("category")), map.value(QStringLiteral("contact")),
                                                        map.value(QStringLiteral("host_name")), map.value(QStringLiteral("content")),
                                                        QDateTime::currentMSecsSinceEpoch()});
                                                   return KivoAppDCResult::error(ok ? 0 : KIVO_APPDC_ERR_STORE);
                                               });
}

KivoSeq kivo_appdc_country_search(const char *text)
{
    const QString needle = kivoAppDCText(text).trimmed();
    return KivoAppDCEngine::instance().request(__func__, {needle}, KivoAppDCReply::CountrySearch, [needle] {
        QString file;
        {
            QMutexLocker lock(&accountState().mutex);
            file = accountState().countryFile;
        }
        QJsonArray sections;
        QFile f(file);
        if (!file.isEmpty() && f.open(QIODevice::ReadOnly)) {
            const QJsonDocument doc = KivoJsonReader::read(f.read(8 * 1024 * 1024));
            if (doc.isArray())
                sections = doc.array();
        }
        if (sections.isEmpty())
            sections = builtInCountries();
        QJsonArray result;
        for (const QJsonValue &sectionValue : sections) {
            const QJsonObject section = sectionValue.toObject();
            QJsonArray hits;
            for (const QJsonValue &entryValue : section.value(QStringLiteral("data")).toArray()) {
                const QJsonObject entry = entryValue.toObject();
                const QString name = entry.value(QStringLiteral("countryName")).toString();
                const QString code = entry.value(QStringLiteral("phoneCode")).toString();
                if (needle.isEmpty() || name.contains(needle, Qt::CaseInsensitive) || code.startsWith(needle)
                    || (QLatin1Char('+') + code).startsWith(needle))
                    hits.append(entry);
            }
            if (!hits.isEmpty()) {
                QJsonObject out;
                out.insert(QStringLiteral("key"), section.value(QStringLiteral("key")));
                out.insert(QStringLiteral("data"), hits);
                result.append(out);
            }
        }
        return KivoAppDCResult::text(kivoAppDCCompact(result));
    });
}

bool kivo_appdc_country_set_config(const char *nativePath)
{
    const QString path = kivoAppDCText(nativePath);
    KivoAppDCEngine::instance().journalCall(__func__, {path});
    if (path.isEmpty() || !QFile::exists(path))
        return false;
    QMutexLocker lock(&accountState().mutex);
    accountState().countryFile = path;
    return true;
}

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_verification_code_callback, KivoAppDCTextCallback, KivoAppDCReply::UserVerificationCode)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_check_verification_code_callback, KivoAppDCCheckCodeCallback, KivoAppDCReply::UserCheckVerificationCode)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_sign_up_callback, KivoAppDCSignUpCallback, KivoAppDCReply::UserSignUp)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_reset_password_callback, KivoAppDCSignUpCallback, KivoAppDCReply::UserResetPassword)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_verify_password_callback, KivoAppDCStatusCallback, KivoAppDCReply::UserVerifyPassword)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_query_password_set_callback, KivoAppDCStatusCallback, KivoAppDCReply::UserPasswordSet)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_login_callback, KivoAppDCLoginCallback, KivoAppDCReply::UserLogin)

KIVO_APPDC_DEFINE_REG(kivo_appdc_country_reg_search_callback, KivoAppDCTextCallback, KivoAppDCReply::CountrySearch)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_account_update_notify, KivoAppDCAccountUpdateNotify, KivoAppDCReply::AccountUpdate)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_company_info_callback, KivoAppDCCompanyInfoCallback, KivoAppDCReply::CompanyInfo)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_organization_status_change_notify, KivoAppDCOrganizationStatusNotify, KivoAppDCReply::OrganizationStatusChange)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_self_info_callback, KivoAppDCMemberCallback, KivoAppDCReply::UserSelfInfo)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_update_name_callback, KivoAppDCMemberCallback, KivoAppDCReply::UserUpdateName)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_bind_callback, KivoAppDCMemberCallback, KivoAppDCReply::UserBind)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_member_change_notify, KivoAppDCMemberChangeNotify, KivoAppDCReply::MemberChange)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_get_device_callback, KivoAppDCTextCallback, KivoAppDCReply::UserDevice)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_kickout_device_callback, KivoAppDCStatusCallback, KivoAppDCReply::UserKickoutDevice)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_commit_feedback_callback, KivoAppDCStatusCallback, KivoAppDCReply::UserFeedback)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_message_change_callback, KivoAppDCMessageNotify, KivoAppDCReply::UserMessage)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_get_service_data_callback, KivoAppDCTextCallback, KivoAppDCReply::UserServiceData)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_query_conference_time_flow_callback, KivoAppDCTextCallback, KivoAppDCReply::UserTimeFlow)

} // extern "C"
