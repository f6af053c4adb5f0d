#pragma once
// KivoAppDC: the data-collection library. Logger, start-up, preferences, identity and every
// backend request with its reply-callback registration, as plain C functions.
//
// Contract of every request:
//  - it returns a KivoSeq; 0 means "not accepted" and no reply will come;
//  - a non-zero number is unique among the outstanding requests and gets at most one reply;
//  - replies arrive on a thread of the library, possibly before the request call returned;
//  - texts are NUL-terminated UTF-8; records are the fixed layouts of kivoappdcrecords.h;
//    every pointer handed to a callback is valid only while the callback runs.
// Every reply kind has a registration (callback, user data); registering (null, null) removes it.
// Requests and registrations are made on the client's GUI thread; callbacks may send new
// requests from the library thread. kivo_appdc_uninit() stops all deliveries.

#include <stdbool.h>
#include <stdint.h>

#include "platform/kivoappdc/kivoappdcerrors.h"
#include "platform/kivoappdc/kivoappdcrecords.h"

#define KIVOAPPDC_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t KivoSeq;

// The room-engine base values handed through kivo_appdc_set_ct1/ct2; opaque here.
typedef const char *KivoAppDCCt;

/* ---------- callback shapes ---------- */
typedef void (*KivoAppDCInitCallback)(int code, void *userData);
typedef void (*KivoAppDCErrorNotify)(int code, const char *description, void *userData);
typedef void (*KivoAppDCSyncCallback)(void *userData);
// (seq, error, user data): replies without payload.
typedef void (*KivoAppDCStatusCallback)(KivoSeq seq, int error, void *userData);
// (seq, error, text, user data): JSON or plain text payload (may be null).
typedef void (*KivoAppDCTextCallback)(KivoSeq seq, int error, const char *text, void *userData);
typedef void (*KivoAppDCLocalDataCallback)(KivoSeq seq, int error, const char *key, const char *value,
                                           void *userData);
typedef void (*KivoAppDCMembersCallback)(KivoSeq seq, int error, const KivoMemberRecord *records,
                                         int count, void *userData);
typedef void (*KivoAppDCMemberCallback)(KivoSeq seq, int error, const KivoMemberRecord *record,
                                        void *userData);
typedef void (*KivoAppDCAttendCallback)(KivoSeq seq, int error, const KivoConferenceAttendInfo *info,
                                        const char *roomToken, void *userData);
typedef void (*KivoAppDCConferenceStatusCallback)(KivoSeq seq, int error, int status, int lockStatus,
                                                  void *userData);
// The attendance history reply carries no error argument.
typedef void (*KivoAppDCHistoryCallback)(KivoSeq seq, const char *json, void *userData);
typedef void (*KivoAppDCScheduleDaysCallback)(KivoSeq seq, int error, const int64_t *times, int count,
                                              void *userData);
typedef void (*KivoAppDCLoginCallback)(KivoSeq seq, int error, uint32_t verifySeq, int unread,
                                       const char *account, const char *json, void *userData);
typedef void (*KivoAppDCCheckCodeCallback)(KivoSeq seq, int error, uint32_t verifySeq, int bindStatus,
                                           bool accountActive, void *userData);
// Sign-up and password reset/change.
typedef void (*KivoAppDCSignUpCallback)(KivoSeq seq, int error, uint32_t verifySeq, const char *json,
                                        const char *account, bool canLogin, void *userData);
// Member search: two values the client hands back unchanged in the selected-members follow-up.
typedef void (*KivoAppDCSearchMemberCallback)(KivoSeq seq, int error, uint32_t searchId, uint32_t count,
                                              void *userData);
// Company information: the middle value is not used; the error is always 0.
typedef void (*KivoAppDCCompanyInfoCallback)(KivoSeq seq, int unread, const char *json, void *userData);
typedef void (*KivoAppDCAccountUpdateNotify)(const char *account, void *userData);
typedef void (*KivoAppDCOrganizationStatusNotify)(int status, int type, void *userData);
typedef void (*KivoAppDCMemberChangeNotify)(const KivoMemberRecord *record, void *userData);
typedef void (*KivoAppDCMessageNotify)(const char *jsonArray, void *userData);

/* ---------- start-up and end ---------- */
KIVOAPPDC_EXPORT void kivo_appdc_set_first_app_instance(bool first);
// name and folder UTF-8; number is the packed build version (treated as opaque).
// true: the init callback follows once, from a library thread.
// The backend server ("ws://" or "wss://" address) the next kivo_appdc_init connects to instead
// of answering from the local store; null or empty: the deployment setting "appdc_server_url",
// and without it the local store.
KIVOAPPDC_EXPORT void kivo_appdc_set_server_url(const char *url);
KIVOAPPDC_EXPORT bool kivo_appdc_init(const char *name, uint32_t number, const char *folder);
// Before kivo_appdc_init: true leaves the open of the local store (and the loading of the SQL
// driver) to kivo_appdc_open_store(), for a program whose first window does not need it; the
// init answer then comes without it. Until the store is open, a request that needs it waits
// for it (one sent before the init answer does not: it opens the store), and a call that needs
// it on the program's own thread opens it at once. Applies to the next kivo_appdc_init only.
KIVOAPPDC_EXPORT void kivo_appdc_open_store_later(bool later);
// Opens a store left for later now, on the calling thread; true when the store is open.
KIVOAPPDC_EXPORT bool kivo_appdc_open_store(void);
KIVOAPPDC_EXPORT void kivo_appdc_reg_init_callback(KivoAppDCInitCallback callback, void *userData);
KIVOAPPDC_EXPORT void kivo_appdc_uninit(void);
KIVOAPPDC_EXPORT void kivo_appdc_set_extern_version(const char *sdk, const char *engine);
KIVOAPPDC_EXPORT void kivo_appdc_set_distribution_number(int number);
KIVOAPPDC_EXPORT void kivo_appdc_base_reg_app_error_notify(KivoAppDCErrorNotify callback, void *userData);
KIVOAPPDC_EXPORT void kivo_appdc_synchronize_reg_notify(KivoAppDCSyncCallback share,
                                                        KivoAppDCSyncCallback hierarchy,
                                                        KivoAppDCSyncCallback member, void *userData);

/* ---------- logger ---------- */
KIVOAPPDC_EXPORT void kivo_appdc_logger_set_folder(const char *utf8Folder, int reserved);
KIVOAPPDC_EXPORT void kivo_appdc_logger_notice(const char *line);
KIVOAPPDC_EXPORT void kivo_appdc_logger_warn(const char *line);
KIVOAPPDC_EXPORT void kivo_appdc_logger_error(const char *line);

/* ---------- preferences and identity ---------- */
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_preference_update(void);
KIVOAPPDC_EXPORT void kivo_appdc_preference_reg_update_callback(KivoAppDCStatusCallback callback,
                                                                void *userData);
// May be null for an unknown key. Valid until the next preference update.
KIVOAPPDC_EXPORT const char *kivo_appdc_preference_get_config(const char *key);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_preference_server_config(void);
KIVOAPPDC_EXPORT void kivo_appdc_preference_reg_server_config_callback(KivoAppDCTextCallback callback,
                                                                       void *userData);
KIVOAPPDC_EXPORT bool kivo_appdc_preference_feature_enabled(int bit);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_preference_share_link(const char *json, int kind);
KIVOAPPDC_EXPORT void kivo_appdc_preference_reg_sharelink_callback(KivoAppDCTextCallback callback,
                                                                   void *userData);

KIVOAPPDC_EXPORT const char *kivo_appdc_get_default_user_id(void);
KIVOAPPDC_EXPORT const char *kivo_appdc_get_default_user_name(void);
KIVOAPPDC_EXPORT int kivo_appdc_get_default_user_role(void);
KIVOAPPDC_EXPORT void kivo_appdc_set_default_user_info(const char *id, const char *name, int role);
KIVOAPPDC_EXPORT const char *kivo_appdc_get_version(void);
KIVOAPPDC_EXPORT const char *kivo_appdc_monitor_get_guid(void);
KIVOAPPDC_EXPORT double kivo_appdc_monitor_get_memory_usage(void);

KIVOAPPDC_EXPORT void kivo_appdc_set_room_id(const char *utf8RoomId);
KIVOAPPDC_EXPORT void kivo_appdc_set_user_info(const char *id, const char *name);
KIVOAPPDC_EXPORT void kivo_appdc_set_company_info(uint32_t id, const char *name, uint32_t appId);
KIVOAPPDC_EXPORT void kivo_appdc_set_ct1(KivoAppDCCt value);
KIVOAPPDC_EXPORT void kivo_appdc_set_ct2(KivoAppDCCt value);

// Text getters: fill the caller's zeroed 1024-byte buffer with NUL-terminated UTF-8.
KIVOAPPDC_EXPORT void kivo_appdc_get_app_sign(char *buffer1024);
KIVOAPPDC_EXPORT void kivo_appdc_get_upload_zip_path(char *buffer1024);
KIVOAPPDC_EXPORT void kivo_appdc_get_upload_file_name(char *buffer1024);
// Compact JSON {"device_name","language","system_version","storage_info","mac"}.
KIVOAPPDC_EXPORT void kivo_appdc_set_app_info(const char *json);
KIVOAPPDC_EXPORT uint32_t kivo_appdc_get_threshold(void);
KIVOAPPDC_EXPORT const char *kivo_appdc_get_certificate_url(void);

// Log upload: zips the log folder into the upload zip path. Reply code 0 = success.
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_log_upload(void);
KIVOAPPDC_EXPORT void kivo_appdc_log_reg_upload_callback(KivoAppDCStatusCallback callback, void *userData);

/* ---------- key-value cache ---------- */
// An empty or null value removes the key. Persists across runs.
KIVOAPPDC_EXPORT void kivo_appdc_cache_set(const char *key, const char *value);
// Answers through the local-data callback; an unknown key gives an empty value with error 0.
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_cache_query(const char *key);
// One receiver per user data: several owners may register; (null, null) clears them all,
// (null, userData) removes that owner only. Answers go to every receiver.
KIVOAPPDC_EXPORT void kivo_appdc_base_reg_local_data_callback(KivoAppDCLocalDataCallback callback,
                                                              void *userData);

/* ---------- upgrade check ---------- */
// kind 1 automatic, 2 manual. The reply JSON is the upgrade-check reply.
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_update_check(int kind);
KIVOAPPDC_EXPORT void kivo_appdc_update_reg_check_callback(KivoAppDCTextCallback callback, void *userData);

/* ---------- client report ---------- */
// Compact JSON {"code","cost_time","message","operate"}.
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_report_send(const char *json);
KIVOAPPDC_EXPORT void kivo_appdc_report_reg_send_callback(KivoAppDCStatusCallback callback, void *userData);

/* ---------- conference (registrations in the order the conference service makes them) ---------- */
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_conference_create_context(void);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_conference_free_context(void);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_conference_add_department(uint32_t departmentId);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_conference_reduce_department(uint32_t departmentId);
// json {"id": uint, "email": text}
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_conference_add_attendee(const char *json);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_conference_reduce_attendee(const char *json);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_conference_restore_selection(void);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_conference_get_selected_members(void);
// No reply.
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_conference_save_selection(void);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_conference_get_attendees(void);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_conference_create(const char *json);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_conference_update(const char *json);
// flag 1 this occurrence, 2 the whole series.
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_conference_delete(const char *confId, const char *instanceId, int flag);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_conference_details(const char *confId, const char *instanceId);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_conference_get_password(const char *confId, const char *instanceId);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_conference_query(const KivoConferenceQueryParam *param);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_conference_schedule_days(int64_t beginMs, int64_t endMs);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_conference_attend(const char *tokenId, const char *password,
                                                      int recordHistory);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_conference_quit(void);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_conference_end(const char *roomId);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_conference_lock(const char *roomId);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_conference_unlock(const char *roomId);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_conference_query_status(const char *roomId);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_conference_room_history(void);
// No reply.
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_conference_delete_room_history(const char *roomNumber);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_conference_room_query_available(int64_t beginMs, int64_t endMs,
                                                                    const char *confId);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_conference_room_query_schedule(int64_t beginMs, int64_t endMs);

KIVOAPPDC_EXPORT void kivo_appdc_conference_reg_create_context_callback(KivoAppDCStatusCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_conference_reg_free_context_callback(KivoAppDCStatusCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_conference_reg_add_department_callback(KivoAppDCMembersCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_conference_reg_reduce_department_callback(KivoAppDCMembersCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_conference_reg_add_attendee_callback(KivoAppDCMembersCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_conference_reg_reduce_attendee_callback(KivoAppDCMembersCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_conference_reg_restore_selection_callback(KivoAppDCMembersCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_conference_reg_get_selected_members_callback(KivoAppDCMembersCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_conference_reg_get_attendees_callback(KivoAppDCTextCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_conference_reg_create_callback(KivoAppDCTextCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_conference_reg_delete_callback(KivoAppDCStatusCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_conference_reg_update_callback(KivoAppDCTextCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_conference_reg_details_callback(KivoAppDCTextCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_conference_reg_attend_callback(KivoAppDCAttendCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_conference_reg_password_callback(KivoAppDCTextCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_conference_reg_schedule_query_callback(KivoAppDCTextCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_conference_reg_room_history_callback(KivoAppDCHistoryCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_conference_reg_lock_callback(KivoAppDCStatusCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_conference_reg_unlock_callback(KivoAppDCStatusCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_conference_reg_end_callback(KivoAppDCStatusCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_conference_reg_quit_callback(KivoAppDCStatusCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_conference_reg_query_status_callback(KivoAppDCConferenceStatusCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_conference_reg_room_query_available_callback(KivoAppDCTextCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_conference_reg_room_query_schedule_callback(KivoAppDCTextCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_conference_reg_schedule_days_callback(KivoAppDCScheduleDaysCallback cb, void *ud);

/* ---------- account, organisation, profile, orders, countries ---------- */
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_user_login_by_mail(const char *mail, const char *password);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_user_login_by_mobile(const char *countryCode, const char *mobile,
                                                         const char *password);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_user_login_by_code(uint32_t verifySeq, const char *code);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_user_login_by_second_factor(uint32_t loginSeq, const char *code);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_user_login_by_wechat(const char *appId, const char *authCode);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_user_auto_login(void);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_user_request_mobile_code(const char *countryCode, const char *phone,
                                                             int requestType);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_user_request_mail_code(const char *mail, int requestType);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_user_request_second_factor_code(uint32_t loginSeq);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_user_check_verification_code(uint32_t verifySeq, const char *code);
// Synchronous: seconds elapsed since the code of that request was sent, 60 when none is pending.
KIVOAPPDC_EXPORT int kivo_appdc_user_get_code_countdown(uint32_t seq);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_user_sign_up(uint32_t verifySeq, const char *reserved, const char *name,
                                                 const char *password, const char *mail);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_user_sign_up_by_wechat(uint32_t loginSeq, uint32_t verifySeq,
                                                           const char *password, const char *name);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_user_reset_password(uint32_t verifySeq, const char *code,
                                                        const char *newPassword);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_user_modify_password(uint32_t verifySeq, const char *newPassword);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_user_verify_password(const char *password);
// Reply error 0 = a password is set, 18 = none.
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_user_query_password_set(void);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_user_logout(const char *account);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_user_get_self_info(void);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_user_update_name(const char *name);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_user_bind_mobile(uint32_t verifySeq, const char *mobile);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_user_bind_mail(uint32_t mailCodeSeq, const char *mail);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_user_get_device(void);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_user_kickout_device(const char *deviceId);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_conference_query_attend_status(void);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_user_get_service_data(void);
// json {"sub_id","begin_timestamp","end_timestamp","page","page_size"}
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_user_query_conference_time_flow(const char *json);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_user_commit_feedback(const KivoFeedbackRecord *record);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_order_get_product_list(void);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_order_create(const char *json);
// json: {"order_id": id} (the bare id is taken too).
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_order_query(const char *json);
// Cancels the waiting order queries: each answers KIVO_APPDC_ERR_CANCELLED now.
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_order_query_cancel(int reserved);

KIVOAPPDC_EXPORT KivoSeq kivo_appdc_organization_join(const char *name);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_organization_leave(void);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_organization_cancel_join(void);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_organization_get_hierarchy(void);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_organization_search_member(const char *keyword, int a, int b, int c, int d);
// Follow-up of a member search answer, with its two values unchanged.
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_conference_get_selected_members_from(uint32_t searchId, uint32_t count);

KIVOAPPDC_EXPORT KivoSeq kivo_appdc_country_search(const char *text);
KIVOAPPDC_EXPORT bool kivo_appdc_country_set_config(const char *nativePath);

// Registrations, in the order the account service makes them.
KIVOAPPDC_EXPORT void kivo_appdc_user_reg_verification_code_callback(KivoAppDCTextCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_user_reg_check_verification_code_callback(KivoAppDCCheckCodeCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_user_reg_sign_up_callback(KivoAppDCSignUpCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_user_reg_reset_password_callback(KivoAppDCSignUpCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_user_reg_verify_password_callback(KivoAppDCStatusCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_user_reg_query_password_set_callback(KivoAppDCStatusCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_user_reg_login_callback(KivoAppDCLoginCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_country_reg_search_callback(KivoAppDCTextCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_user_reg_account_update_notify(KivoAppDCAccountUpdateNotify cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_user_reg_company_info_callback(KivoAppDCCompanyInfoCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_organization_reg_get_hierarchy_callback(KivoAppDCTextCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_user_reg_organization_status_change_notify(KivoAppDCOrganizationStatusNotify cb,
                                                                            void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_user_reg_self_info_callback(KivoAppDCMemberCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_user_reg_update_name_callback(KivoAppDCMemberCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_organization_reg_leave_callback(KivoAppDCStatusCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_organization_reg_join_callback(KivoAppDCStatusCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_organization_reg_cancel_join_callback(KivoAppDCStatusCallback cb, void *ud);
// Answers of both the mobile and the mail binding.
KIVOAPPDC_EXPORT void kivo_appdc_user_reg_bind_callback(KivoAppDCMemberCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_user_reg_member_change_notify(KivoAppDCMemberChangeNotify cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_user_reg_get_device_callback(KivoAppDCTextCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_user_reg_kickout_device_callback(KivoAppDCStatusCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_conference_reg_attend_status_callback(KivoAppDCTextCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_organization_reg_search_member_callback(KivoAppDCSearchMemberCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_conference_reg_get_selected_members_from_callback(KivoAppDCMembersCallback cb,
                                                                                 void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_user_reg_commit_feedback_callback(KivoAppDCStatusCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_user_reg_message_change_callback(KivoAppDCMessageNotify cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_user_reg_get_service_data_callback(KivoAppDCTextCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_user_reg_query_conference_time_flow_callback(KivoAppDCTextCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_order_reg_get_product_list_callback(KivoAppDCTextCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_order_reg_create_callback(KivoAppDCTextCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_order_reg_query_callback(KivoAppDCTextCallback cb, void *ud);

/* ---------- cloud disk (space: 0 personal, 1 organisation, 2 personal without account) ---------- */
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_sharedfile_get_list_folder(int space, const char *json);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_sharedfile_get_all_folder(int space, const char *json);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_sharedfile_create_folder(int space, const char *json);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_sharedfile_create_file(int space, const char *docsId, const char *json);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_sharedfile_rename(int space, const char *json);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_sharedfile_move(int space, const char *targetFolderId, const char *json);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_sharedfile_delete(int space, const char *json);
// Reply: access token text; error 60021 when the file was deleted.
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_sharedfile_share(int sharedFileType, const char *fileId,
                                                     uint32_t validSeconds, uint32_t reserved);
// Registrations, in the order the document service makes them.
KIVOAPPDC_EXPORT void kivo_appdc_sharedfile_reg_move_callback(KivoAppDCStatusCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_sharedfile_reg_get_all_folder_callback(KivoAppDCTextCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_sharedfile_reg_rename_callback(KivoAppDCTextCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_sharedfile_reg_create_folder_callback(KivoAppDCTextCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_sharedfile_reg_create_file_callback(KivoAppDCTextCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_sharedfile_reg_get_list_folder_callback(KivoAppDCTextCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_sharedfile_reg_delete_callback(KivoAppDCStatusCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_sharedfile_reg_share_callback(KivoAppDCTextCallback cb, void *ud);

/* ---------- participants ---------- */
// json {"user_id_list":[...]}
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_room_kickout(const char *roomId, const char *json, const char *reserved);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_room_set_assistant(const char *roomId, const char *userId,
                                                       const char *userName, bool assistant);
KIVOAPPDC_EXPORT KivoSeq kivo_appdc_room_get_assistant_list(const char *roomId);
KIVOAPPDC_EXPORT void kivo_appdc_room_reg_kickout_callback(KivoAppDCStatusCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_room_reg_set_assistant_callback(KivoAppDCStatusCallback cb, void *ud);
KIVOAPPDC_EXPORT void kivo_appdc_room_reg_get_assistant_list_callback(KivoAppDCTextCallback cb, void *ud);

#ifdef __cplusplus
}
#endif
