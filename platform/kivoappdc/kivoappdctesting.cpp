/*
 * Gives tests a static face over the library's singletons and builds the scripts that shape coming
 * answers. Scripts, the journal, pumping and thread questions go to KivoAppDCEngine; settings go
 * to KivoAppDCState. The inject helpers each pack their arguments into a KivoAppDCAnswer and pass
 * it through inject() to the engine's post(), which takes the reply kind, the request number and
 * the answer. A typical test resets, chooses the mode, applies settings and scripts, makes its
 * request, then pumps or waits before it checks results.
 */
#include "platform/kivoappdc/kivoappdctesting.h"

#include "platform/kivoappdc/kivoappdcengine.h"
#include "platform/kivoappdc/kivoappdcrecordmaps.h"
#include "platform/kivoappdc/kivoappdcsession.h"
#include "platform/kivoappdc/kivoappdcstate.h"

#include <QMutexLocker>

KivoAppDCScript KivoAppDCScript::error(int code)
{
    KivoAppDCScript s;
    s.answer.error = code;
    return s;
}

// Text and error travel together, so payload(text, 20001) describes a failure that still carries a
// body.
KivoAppDCScript KivoAppDCScript::payload(const QByteArray &text, int error)
{
    KivoAppDCScript s;
    s.answer.text = text;
    s.answer.error = error;
    return s;
}

// For reply kinds that read more than text and error, such as records, value1 or flag. Timing
// stays at the defaults: library thread, no delay, one copy.
KivoAppDCScript KivoAppDCScript::with(const KivoAppDCAnswer &answer)
{
    KivoAppDCScript s;
    s.answer = answer;
    return s;
}

// The answer fields keep their defaults because none is delivered; the caller learns of the
// refusal from the 0 the request returns.
KivoAppDCScript KivoAppDCScript::refused()
{
    KivoAppDCScript s;
    s.refuse = true;
    return s;
}

// Unlike refused(), the request is accepted and gets its number, which suits tests of a caller
// left waiting.
KivoAppDCScript KivoAppDCScript::never()
{
    KivoAppDCScript s;
    s.when = When::Never;
    return s;
}

KivoAppDCScript KivoAppDCScript::beforeReturn(const KivoAppDCAnswer &answer)
{
    KivoAppDCScript s;
    s.answer = answer;
    s.when = When::BeforeReturn;
    return s;
}

// Changes this script and returns it, so calls chain: payload(text).delayed(200).duplicated() is
// one script with a 200 ms delay and two copies. Pass the result on or copy it; a reference kept
// to such a temporary dangles after the statement.
KivoAppDCScript &KivoAppDCScript::delayed(int ms)
{
    delayMs = ms;
    return *this;
}

// The number is the total of deliveries, not the extra ones: 2 means answered twice, 1 is the
// normal case.
KivoAppDCScript &KivoAppDCScript::duplicated(int times)
{
    copies = times;
    return *this;
}

// State falls back to its defaults here, so settings such as feature bits, threshold, guest,
// device id and start-up delay have to be made after this call.
void KivoAppDCTesting::reset()
{
    KivoAppDCEngine::instance().resetForTesting();
    KivoAppDCState::instance().reset();
    KivoAppDCSession::instance().reset();
}

void KivoAppDCTesting::setDeterministic(bool on)
{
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

// The same id that KivoAppDCStoreGate::waitWhileHeld() compares with, so a request handled on
// another thread, such as a pumping test's, is not held there.
std::thread::id KivoAppDCTesting::libraryThreadId()
{
    return KivoAppDCEngine::instance().workerId();
}

void KivoAppDCTesting::scriptNext(KivoAppDCReply kind, const KivoAppDCScript &script)
{
    KivoAppDCEngine::instance().scriptNext(kind, script);
}

void KivoAppDCTesting::setNextSeq(KivoSeq seq)
{
    KivoAppDCEngine::instance().setNextSeq(seq);
}

void KivoAppDCTesting::clearScripts()
{
    KivoAppDCEngine::instance().clearScripts();
}

QList<KivoAppDCCall> KivoAppDCTesting::journal()
{
    return KivoAppDCEngine::instance().journal();
}

// Matches the whole name, case included, and keeps the journal's order: for calls A, B, A, asking
// for A gives the first and third. An unknown name gives an empty list.
QList<KivoAppDCCall> KivoAppDCTesting::callsOf(const QString &function)
{
    QList<KivoAppDCCall> result;
    const QList<KivoAppDCCall> all = journal();
    for (const KivoAppDCCall &call : all) {
        if (call.function == function)
            result.append(call);
    }
    return result;
}

void KivoAppDCTesting::clearJournal()
{
    KivoAppDCEngine::instance().clearJournal();
}

// The default number 0 belongs to no request, which fits notices. Pass a request's own number to
// post an answer to it.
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

// Both numbers are plain integers, so the compiler would not notice a swap: status belongs in
// value1, type in value2.
void KivoAppDCTesting::injectOrganizationStatus(int status, int type)
{
    KivoAppDCAnswer a;
    a.value1 = status;
    a.value2 = type;
    inject(KivoAppDCReply::OrganizationStatusChange, a);
}

// The map uses the keys of KivoMemberRecord; memberRecordToMap() can build it from a record.
void KivoAppDCTesting::injectMemberChange(const QVariantMap &member)
{
    KivoAppDCAnswer a;
    a.record = member;
    inject(KivoAppDCReply::MemberChange, a);
}

// The bytes are passed on unparsed, so a test can also send malformed JSON.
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
    // Checked before the table is indexed; a value outside 0 to 2 posts nothing. For example, 1
    // posts SyncHierarchy.
    if (which < 0 || which > 2)
        return;
    inject(kinds[which], KivoAppDCAnswer());
}

// Takes a request number, unlike the other typed inject helpers, because a status query is
// answered per request. Status goes in value1 and lock status in value2.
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
    QMutexLocker lock(&KivoAppDCState::instance().mutex);
    KivoAppDCState::instance().countdownOverride = seconds;
}

void KivoAppDCTesting::setFeatureBits(quint32 bits)
{
    // featureBits is a plain public field, so the lock has to be taken here.
    QMutexLocker lock(&KivoAppDCState::instance().mutex);
    KivoAppDCState::instance().featureBits = bits;
}

// No lock here: the state's setter takes the mutex itself, and holding it already would deadlock.
// The same goes for the preference, guest and device id setters below.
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

// Call this before the guest identity is first asked for; a guest already derived keeps the old
// device id's digits until reset().
void KivoAppDCTesting::setDeviceId(const QString &id)
{
    KivoAppDCState::instance().setDeviceId(id);
}

void KivoAppDCTesting::setThreshold(quint32 threshold)
{
    QMutexLocker lock(&KivoAppDCState::instance().mutex);
    KivoAppDCState::instance().threshold = threshold;
}

void KivoAppDCTesting::setUpdateFeedReply(const QByteArray &json)
{
    QMutexLocker lock(&KivoAppDCState::instance().mutex);
    KivoAppDCState::instance().updateFeedOverride = json;
}

void KivoAppDCTesting::setMemberSearchValues(quint32 searchId, quint32 count)
{
    QMutexLocker lock(&KivoAppDCState::instance().mutex);
    KivoAppDCState::instance().memberSearchSet = true;
    KivoAppDCState::instance().memberSearchId = searchId;
    KivoAppDCState::instance().memberSearchCount = count;
}

void KivoAppDCTesting::setVerificationCode(const QString &code)
{
    QMutexLocker lock(&KivoAppDCState::instance().mutex);
    KivoAppDCState::instance().verificationCodeOverride = code;
}

void KivoAppDCTesting::setInitDelayMs(int ms)
{
    QMutexLocker lock(&KivoAppDCState::instance().mutex);
    KivoAppDCState::instance().initDelayMs = ms;
}

// The conversions from here on forward to the kivo...Map functions unchanged. Member records and
// attend info convert both ways; feedback records and query parameters only to a map.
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
