/*
 * Lets tests steer and observe the library through one interceptor object, which holds scripted
 * answers, lasting answers, fixed values and the journal of calls under a single mutex. Tests fill
 * these stores from their own thread, and the library reads them through the interceptor's
 * overrides. Timing, injected notices and counters go to the engine instead, and several settings
 * go straight to the library's state. A test normally calls reset() first, then chooses the mode,
 * scripts answers, makes its requests, and lets them be delivered by pump() or waits for them.
 */
#include "platform/kivoappdc/testing/kivoappdctesting.h"

#include "platform/kivoappdc/kivoappdcengine.h"
#include "platform/kivoappdc/kivoappdclogger.h"
#include "platform/kivoappdc/kivoappdcrecordmaps.h"
#include "platform/kivoappdc/kivoappdcremote.h"
#include "platform/kivoappdc/kivoappdcsession.h"
#include "platform/kivoappdc/kivoappdcstate.h"
#include "platform/kivoappdc/kivoappdcstoregate.h"

#include <QHash>
#include <QMutex>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QWaitCondition>

#include <deque>

namespace {

// Bounds the journal's memory in long runs: once it is full, further calls are not recorded until
// it is cleared.
constexpr int kJournalLimit = 20000;

// The test face's side of the library's seam: scripts, the journal, fixed values and the lasting
// answers of the embedded default's settings.
class KivoAppDCFace : public KivoAppDCInterceptor
{
public:
    void called(const KivoAppDCCall &call) override
    {
        QMutexLocker lock(&mutex);
        if (journal.size() < kJournalLimit)
            journal.append(call);
        // Wakes every waiter, since each may be looking for a different call and only its own test
        // can tell.
        journalGrew.wakeAll();
    }

    // A queued script wins and is used up; otherwise the lasting answer of the kind is given and
    // stays for the next request. With two scripts and a lasting answer, the third request is the
    // first to get the lasting one. False means there is neither, and *script is left untouched.
    bool answer(KivoAppDCReply kind, KivoAppDCScript *script) override
    {
        QMutexLocker lock(&mutex);
        std::deque<KivoAppDCScript> &queue = scripts[static_cast<int>(kind)];
        if (!queue.empty()) {
            *script = queue.front();
            queue.pop_front();
            return true;
        }
        auto lasting = lastingAnswers.constFind(static_cast<int>(kind));
        if (lasting == lastingAnswers.constEnd())
            return false;
        *script = KivoAppDCScript::with(lasting.value());
        return true;
    }

    // An invalid QVariant means that no value is fixed.
    QVariant value(KivoAppDCValue which) override
    {
        QMutexLocker lock(&mutex);
        return values.value(static_cast<int>(which));
    }

    void clear()
    {
        QMutexLocker lock(&mutex);
        for (auto &queue : scripts)
            queue.clear();
        journal.clear();
        values.clear();
        lastingAnswers.clear();
    }

    // Guards all the members below. It is not recursive, so a function holding it must not call
    // another that locks it.
    QMutex mutex;
    std::deque<KivoAppDCScript> scripts[static_cast<int>(KivoAppDCReply::Count)];
    QList<KivoAppDCCall> journal;
    QWaitCondition journalGrew;
    QHash<int, QVariant> values;
    // Answers of a kind for every request without a script (settings of the embedded default).
    QHash<int, KivoAppDCAnswer> lastingAnswers;
};

// Installed on first use; lives as long as the process (the library may call it from its thread
// until the end).
KivoAppDCFace &face()
{
    // The static's initialisation runs once even when several threads arrive together, so a single
    // face is installed. It is never deleted.
    static KivoAppDCFace *instance = [] {
        auto *created = new KivoAppDCFace;
        KivoAppDCInterceptor::install(created);
        return created;
    }();
    return *instance;
}

} // namespace

// Empties the face but leaves it installed, then resets the engine, state, session and store gate
// in turn. Scripts and settings therefore have to be made after this call, not before.
void KivoAppDCTesting::reset()
{
    face().clear();
    KivoAppDCEngine::instance().reset();
    KivoAppDCState::instance().reset();
    KivoAppDCSession::instance().reset();
    KivoAppDCStoreGate::instance().reset();
}

void KivoAppDCTesting::setDeterministic(bool on)
{
    // Called only for its side effect: the interceptor has to be installed before requests are
    // made, or they would miss the journal and scripts.
    face();
    KivoAppDCEngine::instance().setDeterministic(on);
}

bool KivoAppDCTesting::isDeterministic()
{
    return KivoAppDCEngine::instance().deterministic();
}

int KivoAppDCTesting::pump()
{
    return KivoAppDCEngine::instance().pump();
}

bool KivoAppDCTesting::waitIdle(int timeoutMs)
{
    return KivoAppDCEngine::instance().waitIdle(timeoutMs);
}

int KivoAppDCTesting::pendingCount()
{
    return KivoAppDCEngine::instance().pendingCount();
}

int KivoAppDCTesting::scheduledCount()
{
    return KivoAppDCEngine::instance().scheduledCount();
}

void KivoAppDCTesting::holdOffloaded(bool on)
{
    KivoAppDCEngine::instance().holdOffloaded(on);
}

int KivoAppDCTesting::offloadedCount()
{
    return KivoAppDCEngine::instance().offloadedCount();
}

std::thread::id KivoAppDCTesting::libraryThreadId()
{
    return KivoAppDCEngine::instance().workerId();
}

int KivoAppDCTesting::remotePingsSent()
{
    return KivoAppDCRemote::pingsSent();
}

bool KivoAppDCTesting::receiveRemoteFrame(const QByteArray &frame)
{
    return KivoAppDCRemote::receive(frame);
}

void KivoAppDCTesting::scriptNext(KivoAppDCReply kind, const KivoAppDCScript &script)
{
    // The kind indexes the array of queues, so None, Count and anything outside them are dropped
    // without notice.
    if (kind <= KivoAppDCReply::None || kind >= KivoAppDCReply::Count)
        return;
    QMutexLocker lock(&face().mutex);
    face().scripts[static_cast<int>(kind)].push_back(script);
}

void KivoAppDCTesting::setNextSeq(KivoSeq seq)
{
    KivoAppDCEngine::instance().setNextSeq(seq);
}

// Drops queued scripts only; lasting answers and fixed values remain until reset().
void KivoAppDCTesting::clearScripts()
{
    QMutexLocker lock(&face().mutex);
    for (auto &queue : face().scripts)
        queue.clear();
}

// Returns a copy taken under the lock, so the caller can walk it while the library goes on
// recording.
QList<KivoAppDCCall> KivoAppDCTesting::journal()
{
    QMutexLocker lock(&face().mutex);
    return face().journal;
}

QList<KivoAppDCCall> KivoAppDCTesting::callsOf(const QString &function)
{
    QList<KivoAppDCCall> result;
    // Working on the copy keeps the lock free during the search.
    const QList<KivoAppDCCall> all = journal();
    for (const KivoAppDCCall &call : all) {
        if (call.function == function)
            result.append(call);
    }
    return result;
}

// Calls already on record count too, so the call may have been made before the wait began. The
// matches function runs with the face's mutex held: it must be quick and must not use journal() or
// anything else here that takes this mutex, which would deadlock.
bool KivoAppDCTesting::waitForCall(const QString &function,
                                   const std::function<bool(const KivoAppDCCall &)> &matches, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&face().mutex);
    // Number of calls already examined, so each wake-up tests just the new ones: after 5 calls
    // without a match, a sixth is looked at alone.
    int seen = 0;
    while (true) {
        const QList<KivoAppDCCall> &journal = face().journal;
        if (seen > journal.size())
            seen = 0; // cleared meanwhile
        for (; seen < journal.size(); ++seen) {
            if (journal.at(seen).function == function && matches(journal.at(seen)))
                return true;
        }
        // Tested after the scan, so a call that arrives right at the time-out is still found, and
        // a time-out of 0 checks the journal once.
        if (deadline.hasExpired())
            return false;
        // Releases the mutex while sleeping, without which called() could not record anything, and
        // holds it again on return.
        face().journalGrew.wait(&face().mutex, deadline);
    }
}

void KivoAppDCTesting::clearJournal()
{
    QMutexLocker lock(&face().mutex);
    face().journal.clear();
}

// Goes straight to the engine's post(), so no script is used up here. The helpers below only pack
// their arguments into the answer's fields.
void KivoAppDCTesting::inject(KivoAppDCReply kind, const KivoAppDCAnswer &answer, KivoSeq seq)
{
    KivoAppDCEngine::instance().post(kind, seq, answer);
}

void KivoAppDCTesting::injectAppError(int code, const QString &description)
{
    KivoAppDCAnswer a;
    a.error = code;
    a.text = description.toUtf8();
    inject(KivoAppDCReply::AppError, a);
}

void KivoAppDCTesting::injectInitResult(int code)
{
    KivoAppDCAnswer a;
    a.error = code;
    inject(KivoAppDCReply::Init, a);
}

void KivoAppDCTesting::injectAccountUpdate(const QString &account)
{
    KivoAppDCAnswer a;
    a.text = account.toUtf8();
    inject(KivoAppDCReply::AccountUpdate, a);
}

// The status travels in value1 and the type in value2; swapping them would still compile, as both
// are plain integers.
void KivoAppDCTesting::injectOrganizationStatus(int status, int type)
{
    KivoAppDCAnswer a;
    a.value1 = status;
    a.value2 = type;
    inject(KivoAppDCReply::OrganizationStatusChange, a);
}

void KivoAppDCTesting::injectMemberChange(const QVariantMap &member)
{
    KivoAppDCAnswer a;
    a.record = member;
    inject(KivoAppDCReply::MemberChange, a);
}

void KivoAppDCTesting::injectUserMessage(const QByteArray &jsonArray)
{
    KivoAppDCAnswer a;
    a.text = jsonArray;
    inject(KivoAppDCReply::UserMessage, a);
}

void KivoAppDCTesting::injectSynchronize(int which)
{
    static const KivoAppDCReply kinds[] = {KivoAppDCReply::SyncShareFile, KivoAppDCReply::SyncHierarchy,
                                           KivoAppDCReply::SyncMember};
    // Guards the table lookup: 1 picks SyncHierarchy, while -1 or 3 does nothing.
    if (which < 0 || which > 2)
        return;
    inject(kinds[which], KivoAppDCAnswer());
}

// Takes a sequence number, unlike the other helpers, because this answer belongs to a particular
// request.
void KivoAppDCTesting::injectConferenceStatus(KivoSeq seq, int error, int status, int lockStatus)
{
    KivoAppDCAnswer a;
    a.error = error;
    a.value1 = status;
    a.value2 = lockStatus;
    inject(KivoAppDCReply::ConferenceQueryStatus, a, seq);
}

void KivoAppDCTesting::setCountdown(int seconds)
{
    QMutexLocker lock(&face().mutex);
    // Zero is a real value and fixes the countdown at 0; only a negative number removes the
    // setting.
    if (seconds >= 0)
        face().values.insert(static_cast<int>(KivoAppDCValue::CodeCountdown), seconds);
    else
        face().values.remove(static_cast<int>(KivoAppDCValue::CodeCountdown));
}

// The field is written directly and not through a setter, so the state's own mutex has to be taken
// here; the threshold and the init delay are handled the same way.
void KivoAppDCTesting::setFeatureBits(quint32 bits)
{
    QMutexLocker lock(&KivoAppDCState::instance().mutex);
    KivoAppDCState::instance().featureBits = bits;
}

void KivoAppDCTesting::setServerConfig(const QByteArray &jsonObject)
{
    KivoAppDCState::instance().setServerConfig(jsonObject);
}

void KivoAppDCTesting::setPreferenceConfig(const QString &key, const QByteArray &value)
{
    KivoAppDCState::instance().setConfig(key, value);
}

void KivoAppDCTesting::setGuestUser(const QString &id, const QString &name, int role)
{
    KivoAppDCState::instance().setGuest(id, name, role);
}

void KivoAppDCTesting::setDeviceId(const QString &id)
{
    KivoAppDCState::instance().setDeviceId(id);
}

void KivoAppDCTesting::setThreshold(quint32 threshold)
{
    QMutexLocker lock(&KivoAppDCState::instance().mutex);
    KivoAppDCState::instance().threshold = threshold;
}

// The text becomes a lasting answer, given to each update check that has no script, and is not
// checked for being JSON.
void KivoAppDCTesting::setUpdateFeedReply(const QByteArray &json)
{
    QMutexLocker lock(&face().mutex);
    if (json.isEmpty()) {
        face().lastingAnswers.remove(static_cast<int>(KivoAppDCReply::UpdateCheck));
        return;
    }
    KivoAppDCAnswer answer;
    answer.text = json;
    face().lastingAnswers.insert(static_cast<int>(KivoAppDCReply::UpdateCheck), answer);
}

// Stays in force for later searches until reset() or another call replaces it; a script queued for
// the kind still goes first.
void KivoAppDCTesting::setMemberSearchValues(quint32 searchId, quint32 count)
{
    KivoAppDCAnswer answer;
    answer.value1 = searchId;
    answer.value2 = count;
    QMutexLocker lock(&face().mutex);
    face().lastingAnswers.insert(static_cast<int>(KivoAppDCReply::OrganizationSearchMember), answer);
}

void KivoAppDCTesting::setVerificationCode(const QString &code)
{
    QMutexLocker lock(&face().mutex);
    // An empty code removes the fixed value instead of storing an empty text, so value() reports
    // nothing set.
    if (code.isEmpty())
        face().values.remove(static_cast<int>(KivoAppDCValue::VerificationCode));
    else
        face().values.insert(static_cast<int>(KivoAppDCValue::VerificationCode), code);
}

void KivoAppDCTesting::setInitDelayMs(int ms)
{
    QMutexLocker lock(&KivoAppDCState::instance().mutex);
    KivoAppDCState::instance().initDelayMs = ms;
}

void KivoAppDCTesting::setLoggerNow(const QDateTime &now)
{
    KivoAppDCLogger::instance().setFixedNow(now);
}

KivoMemberRecord KivoAppDCTesting::memberRecordFromMap(const QVariantMap &map)
{
    return kivoMemberRecordFromMap(map);
}

QVariantMap KivoAppDCTesting::memberRecordToMap(const KivoMemberRecord &record)
{
    return kivoMemberRecordToMap(record);
}

KivoConferenceAttendInfo KivoAppDCTesting::attendInfoFromMap(const QVariantMap &map)
{
    return kivoAttendInfoFromMap(map);
}

QVariantMap KivoAppDCTesting::attendInfoToMap(const KivoConferenceAttendInfo &info)
{
    return kivoAttendInfoToMap(info);
}

QVariantMap KivoAppDCTesting::feedbackRecordToMap(const KivoFeedbackRecord &record)
{
    return kivoFeedbackRecordToMap(record);
}

QVariantMap KivoAppDCTesting::queryParamToMap(const KivoConferenceQueryParam &param)
{
    return kivoQueryParamToMap(param);
}
