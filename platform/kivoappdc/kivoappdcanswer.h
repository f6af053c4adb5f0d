#pragma once
// What the data-collection library answers with, in the form its seam and its test face use:
// the reply kinds (one per reply-callback registration and notification), the content of one
// answer, and one call of a library function as the seam sees it.

#include "platform/kivoappdc/kivoappdc.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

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

// One call of a library function.
struct KivoAppDCCall
{
    QString function;   // "kivo_appdc_conference_attend"
    QVariantList args;  // decoded: texts as QString, records as QVariantMap, numbers as qint64/bool
    KivoSeq seq = 0;    // request number returned (0 for refused requests and non-requests)
};

