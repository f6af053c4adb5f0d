#pragma once
// Test face of the data-collection library: scripts the next answers per reply kind, records
// every call with its decoded arguments, injects notices and runs either threaded (a real
// library worker thread, as in the program) or deterministic (answers only inside pump()).
//
//   KivoAppDCTesting::reset();
//   KivoAppDCTesting::setDeterministic(true);
//   KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceDetails, KivoAppDCScript::error(20001));
//   ... request ...
//   KivoAppDCTesting::pump();

#include "platform/kivoappdc/kivoappdc.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <thread>

// One value per reply-callback registration (and per notification).
enum class KivoAppDCReply : int {
    None = -1,
    // start-up and notices
    Init = 0,
    AppError,
    SyncShareFile,
    SyncHierarchy,
    SyncMember,
    // preferences, identity, cache, upgrade, report
    PreferenceUpdate,
    ServerConfig,
    ShareLink,
    LocalData,
    UpdateCheck,
    ReportSend,
    LogUpload,
    // conference
    ConferenceCreateContext,
    ConferenceFreeContext,
    ConferenceAddDepartment,
    ConferenceReduceDepartment,
    ConferenceAddAttendee,
    ConferenceReduceAttendee,
    ConferenceRestoreSelection,
    ConferenceSelectedMembers,
    ConferenceAttendees,
    ConferenceCreate,
    ConferenceDelete,
    ConferenceUpdate,
    ConferenceDetails,
    ConferenceAttend,
    ConferencePassword,
    ConferenceScheduleQuery,
    ConferenceRoomHistory,
    ConferenceLock,
    ConferenceUnlock,
    ConferenceEnd,
    ConferenceQuit,
    ConferenceQueryStatus,
    ConferenceRoomAvailable,
    ConferenceRoomSchedule,
    ConferenceScheduleDays,
    // account, organisation, profile, orders, countries
    UserVerificationCode,
    UserCheckVerificationCode,
    UserSignUp,
    UserResetPassword,
    UserVerifyPassword,
    UserPasswordSet,
    UserLogin,
    CountrySearch,
    AccountUpdate,
    CompanyInfo,
    OrganizationHierarchy,
    OrganizationStatusChange,
    UserSelfInfo,
    UserUpdateName,
    OrganizationLeave,
    OrganizationJoin,
    OrganizationCancelJoin,
    UserBind,
    MemberChange,
    UserDevice,
    UserKickoutDevice,
    ConferenceAttendStatus,
    OrganizationSearchMember,
    ConferenceSelectedMembersFrom,
    UserFeedback,
    UserMessage,
    UserServiceData,
    UserTimeFlow,
    OrderProductList,
    OrderCreate,
    OrderQuery,
    // cloud disk
    FileMove,
    FileAllFolder,
    FileRename,
    FileCreateFolder,
    FileCreateFile,
    FileListFolder,
    FileDelete,
    FileShare,
    // participants
    RoomKickout,
    RoomSetAssistant,
    RoomAssistantList,
    Count
};

const char *kivoAppDCReplyName(KivoAppDCReply kind);

// What one answer carries. Each reply kind reads the fields its callback shape needs:
//  text           JSON / plain text (account JSON of a sign-in, link, token, password ...)
//  text2          second text (sign-in and sign-up "account", the room token of a join,
//                 the description of an app error notice, the cache key's value)
//  records        member records as maps (keys of KivoMemberRecord), or int64 times
//  record         one record as a map (member record, attend info)
//  value1/value2  numbers (verify seq, bind status, status/lock status, search values, ...)
//  flag           bool (account active, can login)
//  nullText       hand a null text pointer instead of text
struct KivoAppDCAnswer
{
    int error = 0;
    QByteArray text;
    QByteArray text2;
    QVariantList records;
    QVariantMap record;
    qint64 value1 = 0;
    qint64 value2 = 0;
    bool flag = false;
    bool nullText = false;
    bool nullRecord = false;
};

// The next answer of a reply kind.
struct KivoAppDCScript
{
    enum class When {
        Library,      // on the library thread (after delayMs)
        BeforeReturn, // delivered and finished before the request call returns
        Never         // accepted, never answered
    };
    KivoAppDCAnswer answer;
    When when = When::Library;
    int delayMs = 0;
    bool refuse = false;     // the request returns 0
    int copies = 1;          // 2 or more: the same number answered several times
    KivoSeq answerSeq = 0;   // non-zero: answer with this number instead of the request's

    static KivoAppDCScript error(int code);
    static KivoAppDCScript payload(const QByteArray &text, int error = 0);
    static KivoAppDCScript with(const KivoAppDCAnswer &answer);
    static KivoAppDCScript refused();
    static KivoAppDCScript never();
    static KivoAppDCScript beforeReturn(const KivoAppDCAnswer &answer = KivoAppDCAnswer());
    KivoAppDCScript &delayed(int ms);
    KivoAppDCScript &duplicated(int times = 2);
};

// One recorded call of a library function.
struct KivoAppDCCall
{
    QString function;   // "kivo_appdc_conference_attend"
    QVariantList args;  // decoded: texts as QString, records as QVariantMap, numbers as qint64/bool
    KivoSeq seq = 0;    // request number returned (0 for refused requests and non-requests)
};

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
    // The thread that delivers answers in threaded mode.
    static std::thread::id libraryThreadId();

    // The number the next accepted request gets (skipping numbers still outstanding; 0 is
    // never used).
    static void setNextSeq(KivoSeq seq);

    // Scripts are consumed in order, one per accepted request of the kind.
    static void scriptNext(KivoAppDCReply kind, const KivoAppDCScript &script);
    static void clearScripts();

    static QList<KivoAppDCCall> journal();
    static QList<KivoAppDCCall> callsOf(const QString &function);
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

    // Record conversions used by the face and the tests.
    static KivoMemberRecord memberRecordFromMap(const QVariantMap &map);
    static QVariantMap memberRecordToMap(const KivoMemberRecord &record);
    static KivoConferenceAttendInfo attendInfoFromMap(const QVariantMap &map);
    static QVariantMap attendInfoToMap(const KivoConferenceAttendInfo &info);
    static QVariantMap feedbackRecordToMap(const KivoFeedbackRecord &record);
    static QVariantMap queryParamToMap(const KivoConferenceQueryParam &param);
};
