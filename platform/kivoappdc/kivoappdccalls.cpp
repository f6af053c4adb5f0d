/*
 * Turns a request's name and a list of variants into a call of the matching C function. One
 * constant table holds a row per request, with its name, where it is served and a small adapter
 * that picks the arguments by position. Lookups by name go through a hash built from that table on
 * first use, while the listings walk the table itself and so keep its order. For a call the list
 * is wrapped in a temporary Args, which owns the memory behind the pointers passed on, so they
 * hold only until the C function returns. A missing argument is not refused here: it arrives as
 * null, zero or false, and the called function decides what that means.
 */
#include "platform/kivoappdc/kivoappdccalls.h"

#include "platform/kivoappdc/kivoappdcrecordmaps.h"

#include <QHash>

namespace {

// Arguments as the C functions take them; texts stay alive until the call returns.
class Args
{
public:
    // Converts each argument to UTF-8 in advance, whatever its type, because text() is const and
    // has to return pointers into memory that outlives the accessor call. Numbers are converted
    // too, although their rows read them through the numeric accessors.
    explicit Args(const QVariantList &args)
        : m_args(args)
    {
        m_texts.reserve(args.size());
        // A null argument also gets a slot, an empty one, so that index i means the same argument
        // in m_texts and in m_args.
        for (const QVariant &v : args)
            m_texts.append(v.isNull() ? QByteArray() : v.toString().toUtf8());
    }
    // Keeps "no text" apart from "empty text": an index past the end or a null argument gives
    // nullptr, while an empty string gives a pointer to a terminating zero. With the single
    // argument "a", text(0) points to "a" and text(1) is nullptr. Only the upper bound is checked,
    // so rows must pass indexes from 0 up.
    const char *text(int i) const
    {
        return i < m_args.size() && !m_args.at(i).isNull() ? m_texts.at(i).constData() : nullptr;
    }
    // Reads through 64 bits so that the upper half of the unsigned range survives: 4000000000 does
    // not fit a signed 32-bit integer but arrives unchanged here. Nothing is range checked; larger
    // or negative values wrap, so 4294967297 becomes 1 and -1 becomes 4294967295. Missing
    // arguments and text that is no number give 0.
    uint32_t u32(int i) const { return static_cast<uint32_t>(value(i).toLongLong()); }
    // Narrows in the same way as u32(), without a range check: 2147483648 arrives as -2147483648.
    int32_t i32(int i) const { return static_cast<int32_t>(value(i).toLongLong()); }
    // The value keeps its full width; the cast only bridges qint64 and int64_t, which can be
    // different types of the same size.
    int64_t i64(int i) const { return static_cast<int64_t>(value(i).toLongLong()); }
    // Follows QVariant's rules for text as well: an empty string, "0" and "false" give false,
    // other strings give true.
    bool flag(int i) const { return value(i).toBool(); }
    // Fills m_query from the map and returns its address, so the result lives as long as this
    // Args, and a second call would overwrite what the first one returned. A missing or null
    // argument stays nullptr, which lets the C function tell "no parameter" from an empty map.
    const KivoConferenceQueryParam *queryParam(int i) const
    {
        if (value(i).isNull())
            return nullptr;
        m_query = kivoQueryParamFromMap(value(i).toMap());
        return &m_query;
    }
    // Works like queryParam() but with storage of its own, so a row could use one record of each
    // kind in the same call.
    const KivoFeedbackRecord *feedback(int i) const
    {
        if (value(i).isNull())
            return nullptr;
        m_feedback = kivoFeedbackRecordFromMap(value(i).toMap());
        return &m_feedback;
    }

private:
    // The bounds check for the numeric, flag and record accessors. An index past the end gives an
    // invalid QVariant, which counts as null and converts to 0 or false, so those accessors need
    // no check of their own.
    QVariant value(int i) const { return i < m_args.size() ? m_args.at(i) : QVariant(); }
    QVariantList m_args;
    // Owns the bytes that text() points into. It must not change after the constructor, or
    // pointers already handed out could dangle.
    QList<QByteArray> m_texts;
    // Mutable because the adapters receive a const Args, yet the records are only built when a row
    // asks for them.
    mutable KivoConferenceQueryParam m_query{};
    mutable KivoFeedbackRecord m_feedback{};
};

using Served = KivoAppDCCalls::Served;

// One row of the table. It stays a plain aggregate so that the rows can be written as brace lists.
struct Entry
{
    const char *name;
    Served served;
    // A plain function pointer: the adapters convert to it only because they capture nothing, so
    // whatever a call needs has to come in through Args.
    KivoSeq (*invoke)(const Args &);
};

// Each adapter must read its arguments in the order the library function records them, with the
// accessor that fits the parameter; a wrong numeric accessor would still compile through implicit
// conversion. For kivo_appdc_sharedfile_share the recorded list is type, file id, seconds,
// reserved, hence i32(0), text(1), u32(2), u32(3). A list with just the first two gives 0 seconds,
// which that function takes as 86400. Names must be unique: of two equal ones the hash would keep
// the later row, while the listings would show both.
const Entry kEntries[] = {
    {"kivo_appdc_preference_update", Served::Local, [](const Args &) { return kivo_appdc_preference_update(); }},
    {"kivo_appdc_preference_server_config", Served::Local, [](const Args &) { return kivo_appdc_preference_server_config(); }},
    {"kivo_appdc_preference_share_link", Served::Local, [](const Args &a) { return kivo_appdc_preference_share_link(a.text(0), a.i32(1)); }},
    {"kivo_appdc_log_upload", Served::Local, [](const Args &) { return kivo_appdc_log_upload(); }},
    {"kivo_appdc_cache_query", Served::Local, [](const Args &a) { return kivo_appdc_cache_query(a.text(0)); }},
    {"kivo_appdc_update_check", Served::Local, [](const Args &a) { return kivo_appdc_update_check(a.i32(0)); }},
    {"kivo_appdc_report_send", Served::Local, [](const Args &a) { return kivo_appdc_report_send(a.text(0)); }},
    {"kivo_appdc_conference_create_context", Served::Member, [](const Args &) { return kivo_appdc_conference_create_context(); }},
    {"kivo_appdc_conference_free_context", Served::Member, [](const Args &) { return kivo_appdc_conference_free_context(); }},
    {"kivo_appdc_conference_add_department", Served::Member, [](const Args &a) { return kivo_appdc_conference_add_department(a.u32(0)); }},
    {"kivo_appdc_conference_reduce_department", Served::Member, [](const Args &a) { return kivo_appdc_conference_reduce_department(a.u32(0)); }},
    {"kivo_appdc_conference_add_attendee", Served::Member, [](const Args &a) { return kivo_appdc_conference_add_attendee(a.text(0)); }},
    {"kivo_appdc_conference_reduce_attendee", Served::Member, [](const Args &a) { return kivo_appdc_conference_reduce_attendee(a.text(0)); }},
    {"kivo_appdc_conference_restore_selection", Served::Member, [](const Args &) { return kivo_appdc_conference_restore_selection(); }},
    {"kivo_appdc_conference_get_selected_members", Served::Member, [](const Args &) { return kivo_appdc_conference_get_selected_members(); }},
    {"kivo_appdc_conference_save_selection", Served::Member, [](const Args &) { return kivo_appdc_conference_save_selection(); }},
    {"kivo_appdc_conference_get_attendees", Served::Member, [](const Args &) { return kivo_appdc_conference_get_attendees(); }},
    {"kivo_appdc_conference_create", Served::Member, [](const Args &a) { return kivo_appdc_conference_create(a.text(0)); }},
    {"kivo_appdc_conference_update", Served::Member, [](const Args &a) { return kivo_appdc_conference_update(a.text(0)); }},
    {"kivo_appdc_conference_delete", Served::Member, [](const Args &a) { return kivo_appdc_conference_delete(a.text(0), a.text(1), a.i32(2)); }},
    {"kivo_appdc_conference_details", Served::Member, [](const Args &a) { return kivo_appdc_conference_details(a.text(0), a.text(1)); }},
    {"kivo_appdc_conference_get_password", Served::Member, [](const Args &a) { return kivo_appdc_conference_get_password(a.text(0), a.text(1)); }},
    {"kivo_appdc_conference_query", Served::Member, [](const Args &a) { return kivo_appdc_conference_query(a.queryParam(0)); }},
    {"kivo_appdc_conference_schedule_days", Served::Member, [](const Args &a) { return kivo_appdc_conference_schedule_days(a.i64(0), a.i64(1)); }},
    {"kivo_appdc_conference_attend", Served::Open, [](const Args &a) { return kivo_appdc_conference_attend(a.text(0), a.text(1), a.i32(2)); }},
    {"kivo_appdc_conference_quit", Served::Member, [](const Args &) { return kivo_appdc_conference_quit(); }},
    {"kivo_appdc_conference_end", Served::Member, [](const Args &a) { return kivo_appdc_conference_end(a.text(0)); }},
    {"kivo_appdc_conference_lock", Served::Member, [](const Args &a) { return kivo_appdc_conference_lock(a.text(0)); }},
    {"kivo_appdc_conference_unlock", Served::Member, [](const Args &a) { return kivo_appdc_conference_unlock(a.text(0)); }},
    {"kivo_appdc_conference_query_status", Served::Open, [](const Args &a) { return kivo_appdc_conference_query_status(a.text(0)); }},
    {"kivo_appdc_conference_room_history", Served::Member, [](const Args &) { return kivo_appdc_conference_room_history(); }},
    {"kivo_appdc_conference_delete_room_history", Served::Member, [](const Args &a) { return kivo_appdc_conference_delete_room_history(a.text(0)); }},
    {"kivo_appdc_conference_room_query_available", Served::Member, [](const Args &a) { return kivo_appdc_conference_room_query_available(a.i64(0), a.i64(1), a.text(2)); }},
    {"kivo_appdc_conference_room_query_schedule", Served::Member, [](const Args &a) { return kivo_appdc_conference_room_query_schedule(a.i64(0), a.i64(1)); }},
    {"kivo_appdc_user_login_by_mail", Served::Open, [](const Args &a) { return kivo_appdc_user_login_by_mail(a.text(0), a.text(1)); }},
    {"kivo_appdc_user_login_by_mobile", Served::Open, [](const Args &a) { return kivo_appdc_user_login_by_mobile(a.text(0), a.text(1), a.text(2)); }},
    {"kivo_appdc_user_login_by_code", Served::Open, [](const Args &a) { return kivo_appdc_user_login_by_code(a.u32(0), a.text(1)); }},
    {"kivo_appdc_user_login_by_second_factor", Served::Open, [](const Args &a) { return kivo_appdc_user_login_by_second_factor(a.u32(0), a.text(1)); }},
    {"kivo_appdc_user_login_by_wechat", Served::Open, [](const Args &a) { return kivo_appdc_user_login_by_wechat(a.text(0), a.text(1)); }},
    {"kivo_appdc_user_auto_login", Served::Open, [](const Args &) { return kivo_appdc_user_auto_login(); }},
    {"kivo_appdc_user_request_mobile_code", Served::Open, [](const Args &a) { return kivo_appdc_user_request_mobile_code(a.text(0), a.text(1), a.i32(2)); }},
    {"kivo_appdc_user_request_mail_code", Served::Open, [](const Args &a) { return kivo_appdc_user_request_mail_code(a.text(0), a.i32(1)); }},
    {"kivo_appdc_user_request_second_factor_code", Served::Open, [](const Args &a) { return kivo_appdc_user_request_second_factor_code(a.u32(0)); }},
    {"kivo_appdc_user_check_verification_code", Served::Open, [](const Args &a) { return kivo_appdc_user_check_verification_code(a.u32(0), a.text(1)); }},
    {"kivo_appdc_user_sign_up", Served::Open, [](const Args &a) { return kivo_appdc_user_sign_up(a.u32(0), a.text(1), a.text(2), a.text(3), a.text(4)); }},
    {"kivo_appdc_user_sign_up_by_wechat", Served::Open, [](const Args &a) { return kivo_appdc_user_sign_up_by_wechat(a.u32(0), a.u32(1), a.text(2), a.text(3)); }},
    {"kivo_appdc_user_reset_password", Served::Open, [](const Args &a) { return kivo_appdc_user_reset_password(a.u32(0), a.text(1), a.text(2)); }},
    {"kivo_appdc_user_modify_password", Served::Member, [](const Args &a) { return kivo_appdc_user_modify_password(a.u32(0), a.text(1)); }},
    {"kivo_appdc_user_verify_password", Served::Member, [](const Args &a) { return kivo_appdc_user_verify_password(a.text(0)); }},
    {"kivo_appdc_user_query_password_set", Served::Member, [](const Args &) { return kivo_appdc_user_query_password_set(); }},
    {"kivo_appdc_user_logout", Served::Member, [](const Args &a) { return kivo_appdc_user_logout(a.text(0)); }},
    {"kivo_appdc_user_get_self_info", Served::Member, [](const Args &) { return kivo_appdc_user_get_self_info(); }},
    {"kivo_appdc_user_update_name", Served::Member, [](const Args &a) { return kivo_appdc_user_update_name(a.text(0)); }},
    {"kivo_appdc_user_bind_mobile", Served::Member, [](const Args &a) { return kivo_appdc_user_bind_mobile(a.u32(0), a.text(1)); }},
    {"kivo_appdc_user_bind_mail", Served::Member, [](const Args &a) { return kivo_appdc_user_bind_mail(a.u32(0), a.text(1)); }},
    {"kivo_appdc_user_get_device", Served::Member, [](const Args &) { return kivo_appdc_user_get_device(); }},
    {"kivo_appdc_user_kickout_device", Served::Member, [](const Args &a) { return kivo_appdc_user_kickout_device(a.text(0)); }},
    {"kivo_appdc_conference_query_attend_status", Served::Member, [](const Args &) { return kivo_appdc_conference_query_attend_status(); }},
    {"kivo_appdc_user_get_service_data", Served::Member, [](const Args &) { return kivo_appdc_user_get_service_data(); }},
    {"kivo_appdc_user_query_conference_time_flow", Served::Member, [](const Args &a) { return kivo_appdc_user_query_conference_time_flow(a.text(0)); }},
    {"kivo_appdc_user_commit_feedback", Served::Member, [](const Args &a) { return kivo_appdc_user_commit_feedback(a.feedback(0)); }},
    {"kivo_appdc_order_get_product_list", Served::Member, [](const Args &) { return kivo_appdc_order_get_product_list(); }},
    {"kivo_appdc_order_create", Served::Member, [](const Args &a) { return kivo_appdc_order_create(a.text(0)); }},
    {"kivo_appdc_order_query", Served::Member, [](const Args &a) { return kivo_appdc_order_query(a.text(0)); }},
    {"kivo_appdc_order_query_cancel", Served::Member, [](const Args &a) { return kivo_appdc_order_query_cancel(a.i32(0)); }},
    {"kivo_appdc_organization_join", Served::Member, [](const Args &a) { return kivo_appdc_organization_join(a.text(0)); }},
    {"kivo_appdc_organization_leave", Served::Member, [](const Args &) { return kivo_appdc_organization_leave(); }},
    {"kivo_appdc_organization_cancel_join", Served::Member, [](const Args &) { return kivo_appdc_organization_cancel_join(); }},
    {"kivo_appdc_organization_get_hierarchy", Served::Member, [](const Args &) { return kivo_appdc_organization_get_hierarchy(); }},
    {"kivo_appdc_organization_search_member", Served::Member, [](const Args &a) { return kivo_appdc_organization_search_member(a.text(0), a.i32(1), a.i32(2), a.i32(3), a.i32(4)); }},
    {"kivo_appdc_conference_get_selected_members_from", Served::Member, [](const Args &a) { return kivo_appdc_conference_get_selected_members_from(a.u32(0), a.u32(1)); }},
    {"kivo_appdc_country_search", Served::Open, [](const Args &a) { return kivo_appdc_country_search(a.text(0)); }},
    {"kivo_appdc_sharedfile_get_list_folder", Served::Member, [](const Args &a) { return kivo_appdc_sharedfile_get_list_folder(a.i32(0), a.text(1)); }},
    {"kivo_appdc_sharedfile_get_all_folder", Served::Member, [](const Args &a) { return kivo_appdc_sharedfile_get_all_folder(a.i32(0), a.text(1)); }},
    {"kivo_appdc_sharedfile_create_folder", Served::Member, [](const Args &a) { return kivo_appdc_sharedfile_create_folder(a.i32(0), a.text(1)); }},
    {"kivo_appdc_sharedfile_create_file", Served::Member, [](const Args &a) { return kivo_appdc_sharedfile_create_file(a.i32(0), a.text(1), a.text(2)); }},
    {"kivo_appdc_sharedfile_rename", Served::Member, [](const Args &a) { return kivo_appdc_sharedfile_rename(a.i32(0), a.text(1)); }},
    {"kivo_appdc_sharedfile_move", Served::Member, [](const Args &a) { return kivo_appdc_sharedfile_move(a.i32(0), a.text(1), a.text(2)); }},
    {"kivo_appdc_sharedfile_delete", Served::Member, [](const Args &a) { return kivo_appdc_sharedfile_delete(a.i32(0), a.text(1)); }},
    {"kivo_appdc_sharedfile_share", Served::Member, [](const Args &a) { return kivo_appdc_sharedfile_share(a.i32(0), a.text(1), a.u32(2), a.u32(3)); }},
    {"kivo_appdc_room_kickout", Served::Member, [](const Args &a) { return kivo_appdc_room_kickout(a.text(0), a.text(1), a.text(2)); }},
    {"kivo_appdc_room_set_assistant", Served::Member, [](const Args &a) { return kivo_appdc_room_set_assistant(a.text(0), a.text(1), a.text(2), a.flag(3)); }},
    {"kivo_appdc_room_get_assistant_list", Served::Member, [](const Args &a) { return kivo_appdc_room_get_assistant_list(a.text(0)); }},
};

// The index by name, built on the first call and constant afterwards. Initialisation of a
// function's static variable runs once even when several threads arrive together, and later calls
// only read.
const QHash<QString, const Entry *> &entries()
{
    static const QHash<QString, const Entry *> table = [] {
        QHash<QString, const Entry *> t;
        // The loop variable has to be a reference: the hash stores its address, which must be that
        // of the array element, valid for the whole run, and not that of a copy that ends with the
        // iteration.
        for (const Entry &e : kEntries)
            t.insert(QLatin1String(e.name), &e);
        return t;
    }();
    return table;
}

} // namespace

// Matches the full name, case included. For an absent name the hash returns its default value, a
// null pointer, which becomes Unknown.
KivoAppDCCalls::Served KivoAppDCCalls::servedBy(const QString &function)
{
    const Entry *e = entries().value(function);
    return e ? e->served : Served::Unknown;
}

// Runs the request whatever its Served value is; a caller that cares about it asks servedBy()
// first, which also tells an unknown name from a call that itself returned 0.
KivoSeq KivoAppDCCalls::invoke(const QString &function, const QVariantList &args)
{
    const Entry *e = entries().value(function);
    // The temporary Args lives until the end of this full expression, so just past the return of
    // the C function. A request that needs its texts later has to copy them first, as the cloud
    // disk functions do by turning them into QString before they make the request.
    return e ? e->invoke(Args(args)) : 0;
}

// Walks the table and not the hash, whose order is arbitrary, so the result is the same on each
// run and begins with kivo_appdc_conference_attend, the first Open row. Local requests are left
// out, although they need no backend session either.
QStringList KivoAppDCCalls::openCalls()
{
    QStringList calls;
    for (const Entry &e : kEntries) {
        if (e.served == Served::Open)
            calls << QLatin1String(e.name);
    }
    return calls;
}

// Lists the rows whatever their Served value, Local ones included, so the place given to a new row
// in the table is also its place in this list.
QStringList KivoAppDCCalls::names()
{
    QStringList calls;
    for (const Entry &e : kEntries)
        calls << QLatin1String(e.name);
    return calls;
}
