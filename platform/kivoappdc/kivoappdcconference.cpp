#include "platform/kivoappdc/kivoappdcexport.h"
#include "platform/kivoappdc/kivoappdcrecordmaps.h"

extern "C" {

KivoSeq kivo_appdc_conference_create_context()
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::ConferenceCreateContext,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_conference_free_context()
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::ConferenceFreeContext,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_conference_add_department(uint32_t departmentId)
{
    return KivoAppDCEngine::instance().request(__func__, {departmentId}, KivoAppDCReply::ConferenceAddDepartment,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_conference_reduce_department(uint32_t departmentId)
{
    return KivoAppDCEngine::instance().request(__func__, {departmentId}, KivoAppDCReply::ConferenceReduceDepartment,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_conference_add_attendee(const char *json)
{
    return KivoAppDCEngine::instance().request(__func__, {kivoAppDCText(json)}, KivoAppDCReply::ConferenceAddAttendee,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_conference_reduce_attendee(const char *json)
{
    return KivoAppDCEngine::instance().request(__func__, {kivoAppDCText(json)}, KivoAppDCReply::ConferenceReduceAttendee,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_conference_restore_selection()
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::ConferenceRestoreSelection,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_conference_get_selected_members()
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::ConferenceSelectedMembers,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_conference_save_selection()
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::None,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_conference_get_attendees()
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::ConferenceAttendees,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_conference_create(const char *json)
{
    return KivoAppDCEngine::instance().request(__func__, {kivoAppDCText(json)}, KivoAppDCReply::ConferenceCreate,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_conference_update(const char *json)
{
    return KivoAppDCEngine::instance().request(__func__, {kivoAppDCText(json)}, KivoAppDCReply::ConferenceUpdate,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_conference_delete(const char *confId, const char *instanceId, int flag)
{
    return KivoAppDCEngine::instance().request(__func__, {kivoAppDCText(confId), kivoAppDCText(instanceId), flag}, KivoAppDCReply::ConferenceDelete,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_conference_details(const char *confId, const char *instanceId)
{
    return KivoAppDCEngine::instance().request(__func__, {kivoAppDCText(confId), kivoAppDCText(instanceId)}, KivoAppDCReply::ConferenceDetails,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_conference_get_password(const char *confId, const char *instanceId)
{
    return KivoAppDCEngine::instance().request(__func__, {kivoAppDCText(confId), kivoAppDCText(instanceId)}, KivoAppDCReply::ConferencePassword,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_conference_query(const KivoConferenceQueryParam *param)
{
    const QVariant args = param ? QVariant(kivoQueryParamToMap(*param)) : QVariant();
    return KivoAppDCEngine::instance().request(__func__, {args}, KivoAppDCReply::ConferenceScheduleQuery,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_conference_schedule_days(int64_t beginMs, int64_t endMs)
{
    return KivoAppDCEngine::instance().request(__func__, {static_cast<qlonglong>(beginMs), static_cast<qlonglong>(endMs)}, KivoAppDCReply::ConferenceScheduleDays,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_conference_attend(const char *tokenId, const char *password, int recordHistory)
{
    return KivoAppDCEngine::instance().request(__func__, {kivoAppDCText(tokenId), kivoAppDCText(password), recordHistory}, KivoAppDCReply::ConferenceAttend,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_conference_quit()
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::ConferenceQuit,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_conference_end(const char *roomId)
{
    return KivoAppDCEngine::instance().request(__func__, {kivoAppDCText(roomId)}, KivoAppDCReply::ConferenceEnd,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_conference_lock(const char *roomId)
{
    return KivoAppDCEngine::instance().request(__func__, {kivoAppDCText(roomId)}, KivoAppDCReply::ConferenceLock,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_conference_unlock(const char *roomId)
{
    return KivoAppDCEngine::instance().request(__func__, {kivoAppDCText(roomId)}, KivoAppDCReply::ConferenceUnlock,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_conference_query_status(const char *roomId)
{
    return KivoAppDCEngine::instance().request(__func__, {kivoAppDCText(roomId)}, KivoAppDCReply::ConferenceQueryStatus,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_conference_room_history()
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::ConferenceRoomHistory,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_conference_delete_room_history(const char *roomNumber)
{
    return KivoAppDCEngine::instance().request(__func__, {kivoAppDCText(roomNumber)}, KivoAppDCReply::None,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_conference_room_query_available(int64_t beginMs, int64_t endMs, const char *confId)
{
    return KivoAppDCEngine::instance().request(__func__, {static_cast<qlonglong>(beginMs), static_cast<qlonglong>(endMs), kivoAppDCText(confId)}, KivoAppDCReply::ConferenceRoomAvailable,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_conference_room_query_schedule(int64_t beginMs, int64_t endMs)
{
    return KivoAppDCEngine::instance().request(__func__, {static_cast<qlonglong>(beginMs), static_cast<qlonglong>(endMs)}, KivoAppDCReply::ConferenceRoomSchedule,
                                               [] { return kivoAppDCNotAvailable(); });
}

KIVO_APPDC_DEFINE_REG(kivo_appdc_conference_reg_create_context_callback, KivoAppDCStatusCallback, KivoAppDCReply::ConferenceCreateContext)

KIVO_APPDC_DEFINE_REG(kivo_appdc_conference_reg_free_context_callback, KivoAppDCStatusCallback, KivoAppDCReply::ConferenceFreeContext)

KIVO_APPDC_DEFINE_REG(kivo_appdc_conference_reg_add_department_callback, KivoAppDCMembersCallback, KivoAppDCReply::ConferenceAddDepartment)

KIVO_APPDC_DEFINE_REG(kivo_appdc_conference_reg_reduce_department_callback, KivoAppDCMembersCallback, KivoAppDCReply::ConferenceReduceDepartment)

KIVO_APPDC_DEFINE_REG(kivo_appdc_conference_reg_add_attendee_callback, KivoAppDCMembersCallback, KivoAppDCReply::ConferenceAddAttendee)

KIVO_APPDC_DEFINE_REG(kivo_appdc_conference_reg_reduce_attendee_callback, KivoAppDCMembersCallback, KivoAppDCReply::ConferenceReduceAttendee)

KIVO_APPDC_DEFINE_REG(kivo_appdc_conference_reg_restore_selection_callback, KivoAppDCMembersCallback, KivoAppDCReply::ConferenceRestoreSelection)

KIVO_APPDC_DEFINE_REG(kivo_appdc_conference_reg_get_selected_members_callback, KivoAppDCMembersCallback, KivoAppDCReply::ConferenceSelectedMembers)

KIVO_APPDC_DEFINE_REG(kivo_appdc_conference_reg_get_attendees_callback, KivoAppDCTextCallback, KivoAppDCReply::ConferenceAttendees)

KIVO_APPDC_DEFINE_REG(kivo_appdc_conference_reg_create_callback, KivoAppDCTextCallback, KivoAppDCReply::ConferenceCreate)

KIVO_APPDC_DEFINE_REG(kivo_appdc_conference_reg_delete_callback, KivoAppDCStatusCallback, KivoAppDCReply::ConferenceDelete)

KIVO_APPDC_DEFINE_REG(kivo_appdc_conference_reg_update_callback, KivoAppDCTextCallback, KivoAppDCReply::ConferenceUpdate)

KIVO_APPDC_DEFINE_REG(kivo_appdc_conference_reg_details_callback, KivoAppDCTextCallback, KivoAppDCReply::ConferenceDetails)

KIVO_APPDC_DEFINE_REG(kivo_appdc_conference_reg_attend_callback, KivoAppDCAttendCallback, KivoAppDCReply::ConferenceAttend)

KIVO_APPDC_DEFINE_REG(kivo_appdc_conference_reg_password_callback, KivoAppDCTextCallback, KivoAppDCReply::ConferencePassword)

KIVO_APPDC_DEFINE_REG(kivo_appdc_conference_reg_schedule_query_callback, KivoAppDCTextCallback, KivoAppDCReply::ConferenceScheduleQuery)

KIVO_APPDC_DEFINE_REG(kivo_appdc_conference_reg_room_history_callback, KivoAppDCHistoryCallback, KivoAppDCReply::ConferenceRoomHistory)

KIVO_APPDC_DEFINE_REG(kivo_appdc_conference_reg_lock_callback, KivoAppDCStatusCallback, KivoAppDCReply::ConferenceLock)

KIVO_APPDC_DEFINE_REG(kivo_appdc_conference_reg_unlock_callback, KivoAppDCStatusCallback, KivoAppDCReply::ConferenceUnlock)

KIVO_APPDC_DEFINE_REG(kivo_appdc_conference_reg_end_callback, KivoAppDCStatusCallback, KivoAppDCReply::ConferenceEnd)

KIVO_APPDC_DEFINE_REG(kivo_appdc_conference_reg_quit_callback, KivoAppDCStatusCallback, KivoAppDCReply::ConferenceQuit)

KIVO_APPDC_DEFINE_REG(kivo_appdc_conference_reg_query_status_callback, KivoAppDCConferenceStatusCallback, KivoAppDCReply::ConferenceQueryStatus)

KIVO_APPDC_DEFINE_REG(kivo_appdc_conference_reg_room_query_available_callback, KivoAppDCTextCallback, KivoAppDCReply::ConferenceRoomAvailable)

KIVO_APPDC_DEFINE_REG(kivo_appdc_conference_reg_room_query_schedule_callback, KivoAppDCTextCallback, KivoAppDCReply::ConferenceRoomSchedule)

KIVO_APPDC_DEFINE_REG(kivo_appdc_conference_reg_schedule_days_callback, KivoAppDCScheduleDaysCallback, KivoAppDCReply::ConferenceScheduleDays)

KivoSeq kivo_appdc_conference_query_attend_status()
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::ConferenceAttendStatus,
                                               [] { return kivoAppDCNotAvailable(); });
}

KIVO_APPDC_DEFINE_REG(kivo_appdc_conference_reg_attend_status_callback, KivoAppDCTextCallback, KivoAppDCReply::ConferenceAttendStatus)


} // extern "C"
