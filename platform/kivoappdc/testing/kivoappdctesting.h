#pragma once
// Test face of the data-collection library: scripts the next answers per reply kind, records
// every call with its decoded arguments, injects notices and runs either threaded (a real
// library worker thread, as in the program) or deterministic (answers only inside pump()).
// It works through the library's seam (KivoAppDCInterceptor), installed on first use.
//
//   KivoAppDCTesting::reset();
//   KivoAppDCTesting::setDeterministic(true);
//   KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceDetails, KivoAppDCScript::error(20001));
//   ... request ...
//   KivoAppDCTesting::pump();

#include "platform/kivoappdc/kivoappdcinterceptor.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <thread>

class KivoAppDCTesting
{
public:
    // Back to the program's state: threaded mode, no scripts, empty journal, default settings.
    // Registrations are kept (services own them).
    static void reset();

    // Deterministic mode: nothing is answered until pump(); pump() runs the queued work in
    // order of due time (delays are ignored) on the calling thread, including work queued by
    // the callbacks it runs. Returns the number of callbacks made.
    static void setDeterministic(bool on);
    static bool isDeterministic();
    static int pump();
    // Threaded mode: waits until no work is queued or running (false on time-out).
    static bool waitIdle(int timeoutMs = 5000);
    // Queued answers not yet delivered.
    static int pendingCount();
    // Of those, the ones due later (an answer the library holds back on purpose).
    static int scheduledCount();
    // Work the library offloads to its pool (a password's check on a server) waits before it
    // starts while held, and goes once released (or when the library stops); the offloaded
    // work not finished yet (waiting, held or running).
    static void holdOffloaded(bool on);
    static int offloadedCount();
    // The thread that delivers answers in threaded mode.
    static std::thread::id libraryThreadId();
    // The remote face's keep-alive pings sent so far by this process (every connection): how
    // long a silent server was waited for, counted in pings rather than in time.
    static int remotePingsSent();
    // The remote face reads the frame as one its server sent on the connection open now (on the
    // connection's thread, after what came before): its reading without a socket's round trip.
    // False without a connection.
    static bool receiveRemoteFrame(const QByteArray &frame);

    // The number the next accepted request gets (skipping numbers still outstanding; 0 is
    // never used).
    static void setNextSeq(KivoSeq seq);

    // Scripts are consumed in order, one per accepted request of the kind.
    static void scriptNext(KivoAppDCReply kind, const KivoAppDCScript &script);
    static void clearScripts();

    static QList<KivoAppDCCall> journal();
    static QList<KivoAppDCCall> callsOf(const QString &function);
    // Blocks (any thread) until a call of function that matches is on record; false on time-out.
    // Made under the library's own locks, a call is on record before the library acts on it.
    static bool waitForCall(const QString &function, const std::function<bool(const KivoAppDCCall &)> &matches,
                            int timeoutMs = 60000);
    static void clearJournal();

    // Notices and notifications, delivered like answers (threaded or by pump()).
    static void injectAppError(int code, const QString &description);
    static void injectInitResult(int code);
    static void injectAccountUpdate(const QString &account);
    static void injectOrganizationStatus(int status, int type);
    static void injectMemberChange(const QVariantMap &member);
    static void injectUserMessage(const QByteArray &jsonArray);
    // which: 0 share file, 1 hierarchy, 2 member
    static void injectSynchronize(int which);
    static void injectConferenceStatus(KivoSeq seq, int error, int status, int lockStatus);
    static void inject(KivoAppDCReply kind, const KivoAppDCAnswer &answer, KivoSeq seq = 0);

    // Settings of the embedded default.
    static void setCountdown(int seconds);           // -1: computed from the sent codes
    static void setFeatureBits(quint32 bits);
    static void setServerConfig(const QByteArray &jsonObject);
    static void setPreferenceConfig(const QString &key, const QByteArray &value); // null value: unknown key
    static void setGuestUser(const QString &id, const QString &name, int role);
    static void setDeviceId(const QString &id);
    static void setThreshold(quint32 threshold);
    static void setUpdateFeedReply(const QByteArray &json); // empty: read the feed file
    static void setMemberSearchValues(quint32 searchId, quint32 count);
    static void setVerificationCode(const QString &code);  // next codes "sent" use this text
    static void setInitDelayMs(int ms);
    // The time the library's log writer stamps on its lines (an invalid value returns to the
    // real clock).
    static void setLoggerNow(const QDateTime &now);

    // Record conversions used by the face and the tests.
    static KivoMemberRecord memberRecordFromMap(const QVariantMap &map);
    static QVariantMap memberRecordToMap(const KivoMemberRecord &record);
    static KivoConferenceAttendInfo attendInfoFromMap(const QVariantMap &map);
    static QVariantMap attendInfoToMap(const KivoConferenceAttendInfo &info);
    static QVariantMap feedbackRecordToMap(const KivoFeedbackRecord &record);
    static QVariantMap queryParamToMap(const KivoConferenceQueryParam &param);
};
