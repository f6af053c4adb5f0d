#include "platform/kivoappdc/kivoappdcattempts.h"

#include "platform/kivoappdc/kivoappdccontext.h"
#include "platform/kivoappdc/kivoappdcerrors.h"
#include "platform/kivoappdc/kivoappdclogger.h"
#include "platform/localbackend/kivolocalbackend.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>
#include <QVector>

#include <algorithm>
#include <functional>

namespace {

// Every so many calls, rows idle for a whole window are dropped from the store.
constexpr int kPruneEvery = 512;
// How often a change of one row is tried again when another server changed it meanwhile.
constexpr int kChangeTries = 32;
// Doublings of a back-off at most (the wait is capped long before).
constexpr int kMostDoublings = 30;

// One counted key as the store keeps it: failures in a row (forgotten a window after the
// last event), events counted in the window that began at windowMs, the last event, and a
// lock (codes) or nothing.
struct Entry
{
    qint64 failures = 0;
    qint64 count = 0;
    qint64 windowMs = 0;
    qint64 lastMs = 0;
    qint64 untilMs = 0;

    bool operator==(const Entry &o) const
    {
        return failures == o.failures && count == o.count && windowMs == o.windowMs && lastMs == o.lastMs
               && untilMs == o.untilMs;
    }
};

struct State
{
    QMutex mutex;
    KivoAppDCAttempts::Settings settings;
    int calls = 0;
};

State &state()
{
    static State *s = new State;
    return *s;
}

// The caller's network address as it is counted (a server names an IPv6 one by its /64).
QString callerAddress()
{
    return KivoAppDCContext::current()->peerAddress();
}

// The store's key of one counted thing: a hash of what it counts, so that the store holds no
// number, mail address, account or network address.
QString storeKey(const char *what, const QString &key, const QString &address)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(what);
    hash.addData("\n", 1);
    hash.addData(key.toUtf8());
    hash.addData("\n", 1);
    hash.addData(address.toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

bool readEntry(const QString &key, Entry *e, bool *exists)
{
    QList<QVariantMap> rows;
    if (!KivoLocalBackend::exec(
            QStringLiteral("SELECT failures, count, window_ms, last_ms, until_ms FROM attempts WHERE key = ?"), {key}, &rows))
        return false;
    *exists = !rows.isEmpty();
    *e = Entry();
    if (*exists) {
        const QVariantMap &row = rows.constFirst();
        e->failures = row.value(QStringLiteral("failures")).toLongLong();
        e->count = row.value(QStringLiteral("count")).toLongLong();
        e->windowMs = row.value(QStringLiteral("window_ms")).toLongLong();
        e->lastMs = row.value(QStringLiteral("last_ms")).toLongLong();
        e->untilMs = row.value(QStringLiteral("until_ms")).toLongLong();
    }
    return true;
}

// Writes `e` over `old` only when the row is still `old` (another server may have changed it
// meanwhile): *written tells.
bool writeEntry(const QString &key, const Entry &old, bool exists, const Entry &e, bool *written)
{
    int changed = 0;
    bool done = false;
    if (exists) {
        done = KivoLocalBackend::exec(
            QStringLiteral("UPDATE attempts SET failures = ?, count = ?, window_ms = ?, last_ms = ?, until_ms = ?"
                           " WHERE key = ? AND failures = ? AND count = ? AND window_ms = ? AND last_ms = ? AND until_ms = ?"),
            {e.failures, e.count, e.windowMs, e.lastMs, e.untilMs, key, old.failures, old.count, old.windowMs, old.lastMs,
             old.untilMs},
            nullptr, nullptr, &changed);
    } else {
        done = KivoLocalBackend::exec(
            QStringLiteral("INSERT INTO attempts (key, failures, count, window_ms, last_ms, until_ms) VALUES (?, ?, ?, ?, ?, ?)"
                           " ON CONFLICT (key) DO NOTHING"),
            {key, e.failures, e.count, e.windowMs, e.lastMs, e.untilMs}, nullptr, nullptr, &changed);
    }
    *written = changed == 1;
    return done;
}

// Reads a key's entry, lets `change` decide (0, or the error to answer) and change it, and
// writes the change back as one step against other servers: read again and decided anew when
// the row changed meanwhile. KIVO_APPDC_ERR_STORE when the store failed.
int changeEntry(const QString &key, const std::function<int(Entry &)> &change)
{
    for (int i = 0; i < kChangeTries; ++i) {
        Entry old;
        bool exists = false;
        if (!readEntry(key, &old, &exists))
            break;
        Entry e = old;
        const int result = change(e);
        if (e == old)
            return result;
        bool written = false;
        if (!writeEntry(key, old, exists, e, &written))
            break;
        if (written)
            return result;
    }
    KIVO_APPDC_WARN("the counts of what strangers try cannot be kept: %s", KivoLocalBackend::lastExecError().toUtf8().constData());
    return KIVO_APPDC_ERR_STORE;
}

Entry peek(const QString &key)
{
    Entry e;
    bool exists = false;
    readEntry(key, &e, &exists);
    return e;
}

// One call of the counts: the caller's address, now, the settings; the calls of this process
// take turns (those of other servers are ordered by the store), and now and then the rows idle
// for a whole window are dropped.
class Call
{
public:
    Call()
        : address(callerAddress())
        , now(QDateTime::currentMSecsSinceEpoch())
        , m_lock(&state().mutex)
        , s(state().settings)
    {
        if (s.enabled && ++state().calls % kPruneEvery == 0)
            KivoLocalBackend::exec(QStringLiteral("DELETE FROM attempts WHERE last_ms < ? AND until_ms < ?"),
                                   {now - s.windowMs, now});
    }
    bool enabled() const { return s.enabled; }

    qint64 failuresNow(const Entry &e) const { return now - e.lastMs >= s.windowMs ? 0 : e.failures; }
    qint64 countNow(const Entry &e) const { return now - e.windowMs >= s.windowMs ? 0 : e.count; }
    void addFailure(Entry &e) const
    {
        e.failures = failuresNow(e) + 1;
        e.lastMs = now;
    }
    void addCount(Entry &e) const
    {
        if (now - e.windowMs >= s.windowMs) {
            e.count = 0;
            e.windowMs = now;
        }
        ++e.count;
        e.lastMs = now;
    }
    // The wait after the n-th event past the free ones (n from 0): the back-off doubled n times.
    qint64 wait(qint64 n, qint64 most) const
    {
        return std::min(most, s.backoffMs << std::min<qint64>(n, kMostDoublings));
    }
    // Whether a try now must wait for the back-off of the failures so far.
    bool backingOff(const Entry &e, int free) const
    {
        const qint64 failures = failuresNow(e);
        return failures >= free && now - e.lastMs < wait(failures - free, s.backoffMostMs);
    }

    const QString address;
    const qint64 now;

private:
    QMutexLocker m_lock;

public:
    const KivoAppDCAttempts::Settings s;
};

// A kind of password whose wrong tries make the next ones wait: the names of its counts, how
// many failures are free per key and per address, and its name in log lines.
struct BackOff
{
    const char *pair;
    const char *whole;
    const char *byAddress;
    int KivoAppDCAttempts::Settings::*freeForKey;
    int KivoAppDCAttempts::Settings::*freeForAddress;
    const char *what;
    const char *keyName;
};
const BackOff kPasswords{"password/pair", "password/account", "password/address",
                         &KivoAppDCAttempts::Settings::passwordFailures,
                         &KivoAppDCAttempts::Settings::passwordFailuresPerAddress, "passwords", "account"};
const BackOff kMeetingPasswords{"meeting/pair", "meeting/meeting", "meeting/address",
                                &KivoAppDCAttempts::Settings::meetingFailures,
                                &KivoAppDCAttempts::Settings::meetingFailuresPerAddress, "meeting passwords", "meeting"};

// Takes back one counted failure (a try that was refused further on, or not checked).
void uncount(const QString &key)
{
    changeEntry(key, [](Entry &e) {
        e.failures = std::max<qint64>(0, e.failures - 1);
        return 0;
    });
}

// The store's keys of a try for the key from the caller's address: of the address, of the
// pair, of the key from everywhere (empty when there is no such count).
struct TryKeys
{
    TryKeys(const BackOff &kind, const QString &key, const Call &call)
        : byAddress(call.address.isEmpty() ? QString() : storeKey(kind.byAddress, QString(), call.address))
        , pair(storeKey(kind.pair, key, call.address))
        , whole(key.isEmpty() ? QString() : storeKey(kind.whole, key, QString()))
    {
    }
    const QString byAddress;
    const QString pair;
    const QString whole;
};

// Whether the back-off holds a try back, on what the store reads, writing nothing.
int heldBack(const BackOff &kind, const TryKeys &keys, const Call &call)
{
    const int freeForKey = call.s.*kind.freeForKey;
    if (!keys.byAddress.isEmpty() && call.backingOff(peek(keys.byAddress), call.s.*kind.freeForAddress))
        return KIVO_APPDC_ERR_TOO_FREQUENT;
    const Entry ofPair = peek(keys.pair);
    if (call.backingOff(ofPair, freeForKey))
        return KIVO_APPDC_ERR_TOO_FREQUENT;
    if (!keys.whole.isEmpty() && call.failuresNow(ofPair) > 0 && call.backingOff(peek(keys.whole), freeForKey))
        return KIVO_APPDC_ERR_TOO_FREQUENT;
    return 0;
}

// 0 when a try for the key from the caller's address may go on now; it is counted as wrong
// then (until noteTry tells otherwise).
int allowTry(const BackOff &kind, const QString &key)
{
    Call call;
    if (!call.enabled())
        return 0;
    const int freeForKey = call.s.*kind.freeForKey;
    const int freeForAddress = call.s.*kind.freeForAddress;
    const TryKeys keys(kind, key, call);
    const QString &byAddress = keys.byAddress;
    const QString &pair = keys.pair;
    const QString &whole = keys.whole;
    // A try the back-off holds is refused on what the store reads, writing nothing: a guesser's
    // refused tries cost the store no write (and the members whose requests wait behind them
    // nothing). What is read may have changed before the counting below, which decides again.
    if (const int refused = heldBack(kind, keys, call))
        return refused;
    QStringList counted;
    const auto refuse = [&](int error) {
        for (const QString &k : qAsConst(counted))
            uncount(k);
        return error;
    };
    if (!byAddress.isEmpty()) {
        const int refused = changeEntry(byAddress, [&](Entry &e) {
            if (call.backingOff(e, freeForAddress))
                return KIVO_APPDC_ERR_TOO_FREQUENT;
            call.addFailure(e);
            return 0;
        });
        if (refused)
            return refused;
        counted << byAddress;
    }
    // The pair: what this address tried for the key. One that tried it wrongly before is held
    // back by the key's failures from everywhere too; one that never did is not.
    bool triedBefore = false;
    if (const int refused = changeEntry(pair, [&](Entry &e) {
            if (call.backingOff(e, freeForKey))
                return KIVO_APPDC_ERR_TOO_FREQUENT;
            triedBefore = call.failuresNow(e) > 0;
            call.addFailure(e);
            return 0;
        }))
        return refuse(refused);
    counted << pair;
    if (!whole.isEmpty()) {
        if (const int refused = changeEntry(whole, [&](Entry &e) {
                if (triedBefore && call.backingOff(e, freeForKey))
                    return KIVO_APPDC_ERR_TOO_FREQUENT;
                call.addFailure(e);
                return 0;
            }))
            return refuse(refused);
    }
    return 0;
}

enum class Outcome { Wrong, Right, Unchecked };

void noteTry(const BackOff &kind, const QString &key, Outcome outcome)
{
    Call call;
    if (!call.enabled())
        return;
    const QString pair = storeKey(kind.pair, key, call.address);
    const QString whole = storeKey(kind.whole, key, QString());
    const QString byAddress = storeKey(kind.byAddress, QString(), call.address);
    switch (outcome) {
    case Outcome::Wrong: {
        // Counted when it was allowed: only told here.
        if (call.failuresNow(peek(pair)) == call.s.*kind.freeForKey)
            KIVO_APPDC_WARN("%d wrong %s in a row for one %s from %s: further tries from there wait",
                            call.s.*kind.freeForKey, kind.what, kind.keyName, call.address.toUtf8().constData());
        if (!key.isEmpty() && call.failuresNow(peek(whole)) == call.s.*kind.freeForKey)
            KIVO_APPDC_WARN("%d wrong %s in a row for one %s: further tries from addresses that tried it wait",
                            call.s.*kind.freeForKey, kind.what, kind.keyName);
        if (!call.address.isEmpty() && call.failuresNow(peek(byAddress)) == call.s.*kind.freeForAddress)
            KIVO_APPDC_WARN("%d wrong %s from %s: further tries wait", call.s.*kind.freeForAddress, kind.what,
                            call.address.toUtf8().constData());
        return;
    }
    case Outcome::Right: {
        const auto clear = [&](Entry &e) {
            e.failures = 0;
            e.lastMs = call.now;
            return 0;
        };
        changeEntry(pair, clear);
        if (!key.isEmpty())
            changeEntry(whole, clear);
        // The address's failures are its wrong tries only.
        if (!call.address.isEmpty())
            uncount(byAddress);
        return;
    }
    case Outcome::Unchecked:
        uncount(pair);
        if (!key.isEmpty())
            uncount(whole);
        if (!call.address.isEmpty())
            uncount(byAddress);
        return;
    }
}

// Names of the code counts.
constexpr const char *kCodesToPair = "code/pair";
constexpr const char *kCodesToNumber = "code/number";
constexpr const char *kCodesFromAddress = "code/address";
constexpr const char *kCodeFailuresOfPair = "code-failure/pair";
constexpr const char *kCodeFailuresFromAddress = "code-failure/address";

// Takes back one counted event.
void uncountEvent(const QString &key)
{
    changeEntry(key, [](Entry &e) {
        e.count = std::max<qint64>(0, e.count - 1);
        return 0;
    });
}

} // namespace

void KivoAppDCAttempts::configure(const Settings &settings)
{
    QMutexLocker lock(&state().mutex);
    state().settings = settings;
}

KivoAppDCAttempts::Settings KivoAppDCAttempts::settings()
{
    QMutexLocker lock(&state().mutex);
    return state().settings;
}

void KivoAppDCAttempts::clear()
{
    QMutexLocker lock(&state().mutex);
    if (KivoLocalBackend::isOpen())
        KivoLocalBackend::exec(QStringLiteral("DELETE FROM attempts"));
}

int KivoAppDCAttempts::allowCode(const QString &target)
{
    Call call;
    if (!call.enabled())
        return 0;
    const Settings &s = call.s;
    // An address whose wrong codes locked the number gets no more codes for it either.
    if (peek(storeKey(kCodeFailuresOfPair, target, call.address)).untilMs > call.now)
        return KIVO_APPDC_ERR_TOO_FREQUENT;
    QStringList counted;
    const auto refuse = [&](int error) {
        for (const QString &k : qAsConst(counted))
            uncountEvent(k);
        return error;
    };
    if (!call.address.isEmpty()) {
        const QString byAddress = storeKey(kCodesFromAddress, QString(), call.address);
        if (const int refused = changeEntry(byAddress, [&](Entry &e) {
                if (call.countNow(e) >= s.codesPerAddress)
                    return KIVO_APPDC_ERR_TOO_FREQUENT;
                call.addCount(e);
                return 0;
            }))
            return refused;
        counted << byAddress;
    }
    const QString pair = storeKey(kCodesToPair, target, call.address);
    if (const int refused = changeEntry(pair, [&](Entry &e) {
            if (call.countNow(e) >= s.codesPerTarget)
                return KIVO_APPDC_ERR_TOO_FREQUENT;
            call.addCount(e);
            return 0;
        }))
        return refuse(refused);
    counted << pair;
    // From all addresses together: past the bound, the number's codes are spaced.
    if (const int refused = changeEntry(storeKey(kCodesToNumber, target, QString()), [&](Entry &e) {
            const qint64 sent = call.countNow(e);
            if (sent >= s.codesPerTarget
                && call.now - e.lastMs < call.wait(sent - s.codesPerTarget, std::min(s.backoffMostMs, s.codeSpacingMostMs)))
                return KIVO_APPDC_ERR_TOO_FREQUENT;
            call.addCount(e);
            return 0;
        }))
        return refuse(refused);
    return 0;
}

int KivoAppDCAttempts::allowCodeEntry(const QString &target, bool signIn)
{
    Call call;
    if (!call.enabled())
        return 0;
    if (!target.isEmpty() && peek(storeKey(kCodeFailuresOfPair, target, call.address)).untilMs > call.now)
        return signIn ? KIVO_APPDC_ERR_ACCOUNT_FROZEN : KIVO_APPDC_ERR_TOO_FREQUENT;
    if (!call.address.isEmpty()
        && call.countNow(peek(storeKey(kCodeFailuresFromAddress, QString(), call.address))) >= call.s.codeFailuresPerAddress)
        return KIVO_APPDC_ERR_TOO_FREQUENT;
    return 0;
}

void KivoAppDCAttempts::noteCodeEntry(const QString &target, bool right)
{
    Call call;
    if (!call.enabled() || right)
        return;
    const Settings &s = call.s;
    if (!target.isEmpty()) {
        changeEntry(storeKey(kCodeFailuresOfPair, target, call.address), [&](Entry &e) {
            call.addCount(e);
            if (e.count >= s.codeFailuresPerTarget && e.untilMs <= call.now) {
                e.untilMs = call.now + s.windowMs;
                e.count = 0;
                KIVO_APPDC_WARN("%d wrong codes for one number or address from %s: its code sign-ins from there are"
                                " locked for %lld s",
                                s.codeFailuresPerTarget, call.address.toUtf8().constData(),
                                static_cast<long long>(s.windowMs / 1000));
            }
            return 0;
        });
    }
    if (!call.address.isEmpty()) {
        changeEntry(storeKey(kCodeFailuresFromAddress, QString(), call.address), [&](Entry &e) {
            call.addCount(e);
            if (e.count == s.codeFailuresPerAddress)
                KIVO_APPDC_WARN("%d wrong codes from %s: it may enter no more for now", s.codeFailuresPerAddress,
                                call.address.toUtf8().constData());
            return 0;
        });
    }
}

int KivoAppDCAttempts::allowPassword(const QString &account)
{
    return allowTry(kPasswords, account);
}

int KivoAppDCAttempts::passwordHeldBack(const QString &account)
{
    Call call;
    return call.enabled() ? heldBack(kPasswords, TryKeys(kPasswords, account, call), call) : 0;
}

void KivoAppDCAttempts::notePassword(const QString &account, bool right)
{
    noteTry(kPasswords, account, right ? Outcome::Right : Outcome::Wrong);
}

void KivoAppDCAttempts::withdrawPassword(const QString &account)
{
    noteTry(kPasswords, account, Outcome::Unchecked);
}

int KivoAppDCAttempts::allowMeetingPassword(const QString &meeting)
{
    return allowTry(kMeetingPasswords, meeting);
}

void KivoAppDCAttempts::noteMeetingPassword(const QString &meeting, bool right)
{
    noteTry(kMeetingPasswords, meeting, right ? Outcome::Right : Outcome::Wrong);
}
