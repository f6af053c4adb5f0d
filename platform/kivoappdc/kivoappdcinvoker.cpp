/*
 * Turns a reply kind and its generic answer into one call of a client's C callback. The callback
 * arrives as an untyped pointer, so the kind alone decides which function type it is cast to and
 * which answer fields become arguments. Kinds with the same signature share a branch; the rest
 * have their own, because the same generic fields land in different positions. Strings and records
 * handed over belong to the answer or to locals of the call, so a client must copy what it keeps
 * before its callback returns. A second switch gives the kinds their names as text.
 */
#include "platform/kivoappdc/kivoappdcinvoker.h"

#include "platform/kivoappdc/kivoappdcrecordmaps.h"

#include <vector>

namespace {

// Keeps null and empty apart: constData() of an empty QByteArray still points to a terminated
// string, so a null reaches the client only when nullText is set. The pointer lives no longer than
// the answer's text.
const char *textOf(const KivoAppDCAnswer &a)
{
    return a.nullText ? nullptr : a.text.constData();
}

// The vector gives the callback one contiguous array to walk; the caller must hold it until the
// callback has returned.
std::vector<KivoMemberRecord> membersOf(const KivoAppDCAnswer &a)
{
    std::vector<KivoMemberRecord> records;
    records.reserve(static_cast<std::size_t>(a.records.size()));
    for (const QVariant &v : a.records)
        records.push_back(kivoMemberRecordFromMap(v.toMap()));
    return records;
}

// F must be exactly the type the callback was registered with. The void pointer has lost that
// type, so a wrong F still compiles and the call is then undefined. Casting an object pointer to a
// function pointer is something POSIX platforms support.
template <typename F>
F as(void *callback)
{
    return reinterpret_cast<F>(callback);
}

} // namespace

const char *kivoAppDCReplyName(KivoAppDCReply kind)
{
    switch (kind) {
// #k turns the enumerator into its own spelling, so NAME(Init) returns "Init" and a name can't
// drift from the enum.
#define NAME(k) \
    case KivoAppDCReply::k: \
        return #k;
        NAME(None) NAME(Init) NAME(AppError) NAME(SyncShareFile) NAME(SyncHierarchy) NAME(SyncMember)
        NAME(PreferenceUpdate) NAME(ServerConfig) NAME(ShareLink) NAME(LocalData) NAME(UpdateCheck)
        NAME(ReportSend) NAME(LogUpload) NAME(ConferenceCreateContext) NAME(ConferenceFreeContext)
        NAME(ConferenceAddDepartment) NAME(ConferenceReduceDepartment) NAME(ConferenceAddAttendee)
        NAME(ConferenceReduceAttendee) NAME(ConferenceRestoreSelection) NAME(ConferenceSelectedMembers)
        NAME(ConferenceAttendees) NAME(ConferenceCreate) NAME(ConferenceDelete) NAME(ConferenceUpdate)
        NAME(ConferenceDetails) NAME(ConferenceAttend) NAME(ConferencePassword) NAME(ConferenceScheduleQuery)
        NAME(ConferenceRoomHistory) NAME(ConferenceLock) NAME(ConferenceUnlock) NAME(ConferenceEnd)
        NAME(ConferenceQuit) NAME(ConferenceQueryStatus) NAME(ConferenceRoomAvailable)
        NAME(ConferenceRoomSchedule) NAME(ConferenceScheduleDays) NAME(UserVerificationCode)
        NAME(UserCheckVerificationCode) NAME(UserSignUp) NAME(UserResetPassword) NAME(UserVerifyPassword)
        NAME(UserPasswordSet) NAME(UserLogin) NAME(CountrySearch) NAME(AccountUpdate) NAME(CompanyInfo)
        NAME(OrganizationHierarchy) NAME(OrganizationStatusChange) NAME(UserSelfInfo) NAME(UserUpdateName)
        NAME(OrganizationLeave) NAME(OrganizationJoin) NAME(OrganizationCancelJoin) NAME(UserBind)
        NAME(MemberChange) NAME(UserDevice) NAME(UserKickoutDevice) NAME(ConferenceAttendStatus)
        NAME(OrganizationSearchMember) NAME(ConferenceSelectedMembersFrom) NAME(UserFeedback)
        NAME(UserMessage) NAME(UserServiceData) NAME(UserTimeFlow) NAME(OrderProductList) NAME(OrderCreate)
        NAME(OrderQuery) NAME(FileMove) NAME(FileAllFolder) NAME(FileRename) NAME(FileCreateFolder)
        NAME(FileCreateFile) NAME(FileListFolder) NAME(FileDelete) NAME(FileShare) NAME(RoomKickout)
        NAME(RoomSetAssistant) NAME(RoomAssistantList) NAME(Count)
#undef NAME
    }
    // Reached only by a number that matches no listed enumerator. There is no default label, so a
    // compiler can warn when a new kind is missing above.
    return "?";
}

// Runs the callback synchronously on the calling thread and takes no lock itself. A new kind needs
// a case here with the argument order of its callback type; without one the switch is left without
// a call and the client hears nothing.
void kivoAppDCInvoke(KivoAppDCReply kind, void *callback, void *ud, KivoSeq seq, const KivoAppDCAnswer &a)
{
    if (!callback)
        return;
    switch (kind) {
    case KivoAppDCReply::Init:
        as<KivoAppDCInitCallback>(callback)(a.error, ud);
        return;
    case KivoAppDCReply::AppError:
        as<KivoAppDCErrorNotify>(callback)(a.error, textOf(a), ud);
        return;
    // These notifications carry neither number nor error, so seq and the whole answer are ignored.
    case KivoAppDCReply::SyncShareFile:
    case KivoAppDCReply::SyncHierarchy:
    case KivoAppDCReply::SyncMember:
        as<KivoAppDCSyncCallback>(callback)(ud);
        return;

    // (seq, error, ud)
    case KivoAppDCReply::PreferenceUpdate:
    case KivoAppDCReply::ReportSend:
    case KivoAppDCReply::LogUpload:
    case KivoAppDCReply::ConferenceCreateContext:
    case KivoAppDCReply::ConferenceFreeContext:
    case KivoAppDCReply::ConferenceDelete:
    case KivoAppDCReply::ConferenceLock:
    case KivoAppDCReply::ConferenceUnlock:
    case KivoAppDCReply::ConferenceEnd:
    case KivoAppDCReply::ConferenceQuit:
    case KivoAppDCReply::UserVerifyPassword:
    case KivoAppDCReply::UserPasswordSet:
    case KivoAppDCReply::OrganizationLeave:
    case KivoAppDCReply::OrganizationJoin:
    case KivoAppDCReply::OrganizationCancelJoin:
    case KivoAppDCReply::UserKickoutDevice:
    case KivoAppDCReply::UserFeedback:
    case KivoAppDCReply::FileMove:
    case KivoAppDCReply::FileDelete:
    case KivoAppDCReply::RoomKickout:
    case KivoAppDCReply::RoomSetAssistant:
        as<KivoAppDCStatusCallback>(callback)(seq, a.error, ud);
        return;

    // (seq, error, text, ud)
    case KivoAppDCReply::ServerConfig:
    case KivoAppDCReply::ShareLink:
    case KivoAppDCReply::UpdateCheck:
    case KivoAppDCReply::ConferenceAttendees:
    case KivoAppDCReply::ConferenceCreate:
    case KivoAppDCReply::ConferenceUpdate:
    case KivoAppDCReply::ConferenceDetails:
    case KivoAppDCReply::ConferencePassword:
    case KivoAppDCReply::ConferenceScheduleQuery:
    case KivoAppDCReply::ConferenceRoomAvailable:
    case KivoAppDCReply::ConferenceRoomSchedule:
    case KivoAppDCReply::UserVerificationCode:
    case KivoAppDCReply::CountrySearch:
    case KivoAppDCReply::OrganizationHierarchy:
    case KivoAppDCReply::UserDevice:
    case KivoAppDCReply::ConferenceAttendStatus:
    case KivoAppDCReply::UserServiceData:
    case KivoAppDCReply::UserTimeFlow:
    case KivoAppDCReply::OrderProductList:
    case KivoAppDCReply::OrderCreate:
    case KivoAppDCReply::OrderQuery:
    case KivoAppDCReply::FileAllFolder:
    case KivoAppDCReply::FileRename:
    case KivoAppDCReply::FileCreateFolder:
    case KivoAppDCReply::FileCreateFile:
    case KivoAppDCReply::FileListFolder:
    case KivoAppDCReply::FileShare:
    case KivoAppDCReply::RoomAssistantList:
        as<KivoAppDCTextCallback>(callback)(seq, a.error, textOf(a), ud);
        return;

    // text can arrive as null, text2 can't, since it bypasses textOf; an empty text2 reaches the
    // client as "".
    case KivoAppDCReply::LocalData:
        as<KivoAppDCLocalDataCallback>(callback)(seq, a.error, textOf(a), a.text2.constData(), ud);
        return;

    case KivoAppDCReply::ConferenceAddDepartment:
    case KivoAppDCReply::ConferenceReduceDepartment:
    case KivoAppDCReply::ConferenceAddAttendee:
    case KivoAppDCReply::ConferenceReduceAttendee:
    case KivoAppDCReply::ConferenceRestoreSelection:
    case KivoAppDCReply::ConferenceSelectedMembers:
    case KivoAppDCReply::ConferenceSelectedMembersFrom: {
        // The named local keeps the array alive during the call. An empty list is passed as null
        // with count 0, so clients must go by the count; three records give a pointer to the first
        // and a count of 3.
        const std::vector<KivoMemberRecord> records = membersOf(a);
        as<KivoAppDCMembersCallback>(callback)(seq, a.error, records.empty() ? nullptr : records.data(),
                                               static_cast<int>(records.size()), ud);
        return;
    }

    case KivoAppDCReply::UserSelfInfo:
    case KivoAppDCReply::UserUpdateName:
    case KivoAppDCReply::UserBind: {
        // Built even when nullRecord is set, because the call needs the address of a local in the
        // other case. The flag alone decides whether the client sees the record; an empty map
        // doesn't make it null.
        const KivoMemberRecord record = kivoMemberRecordFromMap(a.record);
        as<KivoAppDCMemberCallback>(callback)(seq, a.error, a.nullRecord ? nullptr : &record, ud);
        return;
    }
    case KivoAppDCReply::MemberChange: {
        const KivoMemberRecord record = kivoMemberRecordFromMap(a.record);
        as<KivoAppDCMemberChangeNotify>(callback)(a.nullRecord ? nullptr : &record, ud);
        return;
    }

    case KivoAppDCReply::ConferenceAttend: {
        const KivoConferenceAttendInfo info = kivoAttendInfoFromMap(a.record);
        as<KivoAppDCAttendCallback>(callback)(seq, a.error, a.nullRecord ? nullptr : &info, a.text2.constData(),
                                              ud);
        return;
    }
    case KivoAppDCReply::ConferenceQueryStatus:
        as<KivoAppDCConferenceStatusCallback>(callback)(seq, a.error, static_cast<int>(a.value1),
                                                        static_cast<int>(a.value2), ud);
        return;
    case KivoAppDCReply::ConferenceRoomHistory:
        as<KivoAppDCHistoryCallback>(callback)(seq, textOf(a), ud);
        return;
    // Here the records are plain numbers rather than maps; a variant that can't be converted
    // becomes 0 and still counts as an entry.
    case KivoAppDCReply::ConferenceScheduleDays: {
        std::vector<int64_t> times;
        for (const QVariant &v : a.records)
            times.push_back(v.toLongLong());
        as<KivoAppDCScheduleDaysCallback>(callback)(seq, a.error, times.empty() ? nullptr : times.data(),
                                                    static_cast<int>(times.size()), ud);
        return;
    }

    // text2 comes before text here, the reverse of the sign-up call below. Both are const char
    // pointers, so swapping them would compile unnoticed.
    case KivoAppDCReply::UserLogin:
        as<KivoAppDCLoginCallback>(callback)(seq, a.error, static_cast<uint32_t>(a.value1),
                                             static_cast<int>(a.value2), a.text2.constData(), textOf(a), ud);
        return;
    case KivoAppDCReply::UserCheckVerificationCode:
        as<KivoAppDCCheckCodeCallback>(callback)(seq, a.error, static_cast<uint32_t>(a.value1),
                                                 static_cast<int>(a.value2), a.flag, ud);
        return;
    case KivoAppDCReply::UserSignUp:
    case KivoAppDCReply::UserResetPassword:
        as<KivoAppDCSignUpCallback>(callback)(seq, a.error, static_cast<uint32_t>(a.value1), textOf(a),
                                              a.text2.constData(), a.flag, ud);
        return;
    case KivoAppDCReply::OrganizationSearchMember:
        as<KivoAppDCSearchMemberCallback>(callback)(seq, a.error, static_cast<uint32_t>(a.value1),
                                                    static_cast<uint32_t>(a.value2), ud);
        return;
    // value1 takes the place where most callbacks get the error; this type has no argument for
    // a.error.
    case KivoAppDCReply::CompanyInfo:
        as<KivoAppDCCompanyInfoCallback>(callback)(seq, static_cast<int>(a.value1), textOf(a), ud);
        return;
    case KivoAppDCReply::AccountUpdate:
        as<KivoAppDCAccountUpdateNotify>(callback)(textOf(a), ud);
        return;
    case KivoAppDCReply::OrganizationStatusChange:
        as<KivoAppDCOrganizationStatusNotify>(callback)(static_cast<int>(a.value1), static_cast<int>(a.value2), ud);
        return;
    case KivoAppDCReply::UserMessage:
        as<KivoAppDCMessageNotify>(callback)(textOf(a), ud);
        return;
    // None and Count have no callback type; listing them keeps the switch complete without a
    // default label.
    case KivoAppDCReply::None:
    case KivoAppDCReply::Count:
        return;
    }
}
