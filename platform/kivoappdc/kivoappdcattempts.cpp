#include "platform/kivoappdc/kivoappdcattempts.h"

#include "platform/kivoappdc/kivoappdccontext.h"
#include "platform/kivoappdc/kivoappdcerrors.h"
#include "platform/kivoappdc/kivoappdclogger.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QVector>

#include <algorithm>
#include <chrono>

namespace {

// Keys one table keeps at most: past it, those idle longest are forgotten first.
constexpr int kMostKeys = 100000;
// Every so many calls, entries idle for a whole window are dropped.
constexpr int kPruneEvery = 1024;

enum Table {
    CodesByTarget,
    CodesByAddress,
    CodeFailuresByTarget,
    CodeFailuresByAddress,
    PasswordsByAccount,
    PasswordsByAddress,
    MeetingsByMeeting,
    MeetingsByAddress,
    kTables
};

struct Entry
{
    QVector<qint64> times; // counted events within the window (oldest first)
    int failures = 0;      // back-off tables: failures in a row, forgotten a window after the last
    qint64 lastMs = 0;     // the last event
    qint64 lockedUntilMs = 0;
};

struct State
{
    QMutex mutex;
    KivoAppDCAttempts::Settings settings;
    QHash<QString, Entry> tables[kTables];
    int calls = 0;
};

State &state()
{
    static State *s = new State;
    return *s;
}

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString callerAddress()
{
    return KivoAppDCContext::current()->peerAddress();
}

// The caller holds the lock. Events of the window still counted for the entry.
int recent(const KivoAppDCAttempts::Settings &s, Entry &e, qint64 now)
{
    const auto first = std::find_if(e.times.begin(), e.times.end(), [&](qint64 t) { return now - t < s.windowMs; });
    e.times.erase(e.times.begin(), first);
    return e.times.size();
}

void count(const KivoAppDCAttempts::Settings &s, Entry &e, qint64 now, int most)
{
    recent(s, e, now);
    e.times.append(now);
    // Only whether the bound is reached matters: no entry keeps more than it.
    while (e.times.size() > most)
        e.times.removeFirst();
    e.lastMs = now;
}

// Whether an attempt now must wait for the back-off of the failures so far.
bool backingOff(const KivoAppDCAttempts::Settings &s, Entry &e, int free, qint64 now)
{
    if (e.failures > 0 && now - e.lastMs >= s.windowMs)
        e.failures = 0;
    if (e.failures < free)
        return false;
    const int doublings = std::min(e.failures - free, 40);
    const qint64 wait = std::min(s.backoffMostMs, s.backoffMs << doublings);
    return now - e.lastMs < wait;
}

void forgetIdle(State &st, qint64 now)
{
    const qint64 window = st.settings.windowMs;
    for (QHash<QString, Entry> &table : st.tables) {
        for (auto it = table.begin(); it != table.end();) {
            if (now - it->lastMs >= window && it->lockedUntilMs <= now)
                it = table.erase(it);
            else
                ++it;
        }
        if (table.size() <= kMostKeys)
            continue;
        QVector<qint64> last;
        last.reserve(table.size());
        for (const Entry &e : qAsConst(table))
            last.append(e.lastMs);
        std::nth_element(last.begin(), last.begin() + (table.size() - kMostKeys), last.end());
        const qint64 cut = last.at(table.size() - kMostKeys);
        for (auto it = table.begin(); it != table.end() && table.size() > kMostKeys;) {
            if (it->lastMs < cut)
                it = table.erase(it);
            else
                ++it;
        }
    }
}

// Each call starts here: now and then the tables are pruned (never while a call holds one of
// their entries).
void maintain(State &st, qint64 now)
{
    if (++st.calls % kPruneEvery == 0)
        forgetIdle(st, now);
    for (const QHash<QString, Entry> &table : st.tables) {
        if (table.size() > kMostKeys) {
            forgetIdle(st, now);
            return;
        }
    }
}

// The entry of a key, made on first use (as if last seen now).
Entry &entry(State &st, Table table, const QString &key, qint64 now)
{
    auto it = st.tables[table].find(key);
    if (it == st.tables[table].end()) {
        it = st.tables[table].insert(key, Entry());
        it->lastMs = now;
    }
    return *it;
}

// One call of the counts: the caller's address, the state held locked, and now (the tables
// pruned now and then first).
class Call
{
public:
    Call()
        : address(callerAddress())
        , now(nowMs())
        , m_state(state())
        , m_lock(&m_state.mutex)
    {
        if (enabled())
            maintain(m_state, now);
    }
    bool enabled() const { return m_state.settings.enabled; }
    const KivoAppDCAttempts::Settings &settings() const { return m_state.settings; }
    Entry &at(Table table, const QString &key) { return entry(m_state, table, key, now); }

    const QString address;
    const qint64 now;

private:
    State &m_state;
    QMutexLocker m_lock;
};

// A kind of password whose wrong tries make the next ones wait: its tables, how many failures
// are free per key and per address, and its name in log lines.
struct BackOff
{
    Table byKey;
    Table byAddress;
    int KivoAppDCAttempts::Settings::*freeForKey;
    int KivoAppDCAttempts::Settings::*freeForAddress;
    const char *what;
    const char *keyName;
};
const BackOff kPasswords{PasswordsByAccount, PasswordsByAddress, &KivoAppDCAttempts::Settings::passwordFailures,
                         &KivoAppDCAttempts::Settings::passwordFailuresPerAddress, "passwords", "account"};
const BackOff kMeetingPasswords{MeetingsByMeeting, MeetingsByAddress, &KivoAppDCAttempts::Settings::meetingFailures,
                                &KivoAppDCAttempts::Settings::meetingFailuresPerAddress, "meeting passwords", "meeting"};

// 0 when a try for the key (and from the caller's address) may go on now.
int allowTry(const BackOff &kind, const QString &key)
{
    Call call;
    if (!call.enabled())
        return 0;
    const KivoAppDCAttempts::Settings &s = call.settings();
    if (!key.isEmpty() && backingOff(s, call.at(kind.byKey, key), s.*kind.freeForKey, call.now))
        return KIVO_APPDC_ERR_TOO_FREQUENT;
    if (!call.address.isEmpty() && backingOff(s, call.at(kind.byAddress, call.address), s.*kind.freeForAddress, call.now))
        return KIVO_APPDC_ERR_TOO_FREQUENT;
    return 0;
}

void noteTry(const BackOff &kind, const QString &key, bool right)
{
    Call call;
    if (!call.enabled())
        return;
    const KivoAppDCAttempts::Settings &s = call.settings();
    if (!key.isEmpty()) {
        Entry &e = call.at(kind.byKey, key);
        if (right) {
            e.failures = 0;
        } else {
            backingOff(s, e, s.*kind.freeForKey, call.now);
            if (++e.failures == s.*kind.freeForKey)
                KIVO_APPDC_WARN("%d wrong %s in a row for one %s: further tries wait", e.failures, kind.what, kind.keyName);
        }
        e.lastMs = call.now;
    }
    if (!right && !call.address.isEmpty()) {
        Entry &e = call.at(kind.byAddress, call.address);
        backingOff(s, e, s.*kind.freeForAddress, call.now);
        if (++e.failures == s.*kind.freeForAddress)
            KIVO_APPDC_WARN("%d wrong %s from %s: further tries wait", e.failures, kind.what, call.address.toUtf8().constData());
        e.lastMs = call.now;
    }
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
    for (QHash<QString, Entry> &table : state().tables)
        table.clear();
}

int KivoAppDCAttempts::allowCode(const QString &target)
{
    Call call;
    if (!call.enabled())
        return 0;
    const Settings &s = call.settings();
    Entry &locked = call.at(CodeFailuresByTarget, target);
    Entry &byTarget = call.at(CodesByTarget, target);
    Entry *byAddress = call.address.isEmpty() ? nullptr : &call.at(CodesByAddress, call.address);
    if (locked.lockedUntilMs > call.now || recent(s, byTarget, call.now) >= s.codesPerTarget
        || (byAddress && recent(s, *byAddress, call.now) >= s.codesPerAddress))
        return KIVO_APPDC_ERR_TOO_FREQUENT;
    count(s, byTarget, call.now, s.codesPerTarget);
    if (byAddress)
        count(s, *byAddress, call.now, s.codesPerAddress);
    return 0;
}

int KivoAppDCAttempts::allowCodeEntry(const QString &target, bool signIn)
{
    Call call;
    if (!call.enabled())
        return 0;
    if (!target.isEmpty() && call.at(CodeFailuresByTarget, target).lockedUntilMs > call.now)
        return signIn ? KIVO_APPDC_ERR_ACCOUNT_FROZEN : KIVO_APPDC_ERR_TOO_FREQUENT;
    if (!call.address.isEmpty()
        && recent(call.settings(), call.at(CodeFailuresByAddress, call.address), call.now) >= call.settings().codeFailuresPerAddress)
        return KIVO_APPDC_ERR_TOO_FREQUENT;
    return 0;
}

void KivoAppDCAttempts::noteCodeEntry(const QString &target, bool right)
{
    Call call;
    if (!call.enabled() || right)
        return;
    const Settings &s = call.settings();
    if (!target.isEmpty()) {
        Entry &e = call.at(CodeFailuresByTarget, target);
        count(s, e, call.now, s.codeFailuresPerTarget);
        if (e.times.size() >= s.codeFailuresPerTarget && e.lockedUntilMs <= call.now) {
            e.lockedUntilMs = call.now + s.windowMs;
            e.times.clear();
            KIVO_APPDC_WARN("%d wrong codes for one number or address: its code sign-ins are locked for %lld s",
                            s.codeFailuresPerTarget, static_cast<long long>(s.windowMs / 1000));
        }
    }
    if (!call.address.isEmpty()) {
        Entry &e = call.at(CodeFailuresByAddress, call.address);
        count(s, e, call.now, s.codeFailuresPerAddress);
        if (e.times.size() == s.codeFailuresPerAddress)
            KIVO_APPDC_WARN("%d wrong codes from %s: it may enter no more for now", s.codeFailuresPerAddress,
                            call.address.toUtf8().constData());
    }
}

int KivoAppDCAttempts::allowPassword(const QString &account)
{
    return allowTry(kPasswords, account);
}

void KivoAppDCAttempts::notePassword(const QString &account, bool right)
{
    noteTry(kPasswords, account, right);
}

int KivoAppDCAttempts::allowMeetingPassword(const QString &meeting)
{
    return allowTry(kMeetingPasswords, meeting);
}

void KivoAppDCAttempts::noteMeetingPassword(const QString &meeting, bool right)
{
    noteTry(kMeetingPasswords, meeting, right);
}
