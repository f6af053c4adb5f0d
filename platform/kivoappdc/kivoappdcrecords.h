/*
 * Defines the byte layout of the records shared by both sides of the C boundary, in a form that C
 * and C++ can both include. Packing to one byte removes the compiler's own padding, so each
 * field's place follows from the sizes before it. The assertions at the end fix total sizes and
 * offsets, so a field that is added, resized or moved stops the build instead of shifting data for
 * the other side. An intended layout change therefore needs both sides and the assertions changed
 * together.
 */
#pragma once
// Fixed-layout records that cross the data-collection library's C boundary.
// Little-endian, packed exactly as below; texts are NUL-terminated UTF-8 in their fields.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
// C++ has static_assert as a keyword, while C11 spells it _Static_assert; the macro lets one list
// of checks serve both.
#define KIVO_RECORD_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define KIVO_RECORD_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

#pragma pack(push, 1)

// Schedule-list query (kivo_appdc_conference_query).
typedef struct KivoConferenceQueryParam
{
    int64_t beginMs;      // 0 when no lower bound
    int64_t endMs;
    int32_t page;
    int32_t pageSize;     // 16
    int32_t statusFilter; // 7 all, 3 not ended
    int32_t flag;
} KivoConferenceQueryParam;

// Answer of a join (kivo_appdc_conference_attend).
typedef struct KivoConferenceAttendInfo
{
    // A text field of 128 bytes holds at most 127 bytes of UTF-8 and its NUL. That is fewer
    // characters when they take several bytes: 42 of three bytes each.
    char confId[128];
    char tokenId[128];
    uint32_t hostId;
    char hostName[128];
    uint32_t companyId;
    char companyName[128];
    int64_t createMs;
    int64_t attendMs;
    // The six switches take one byte each, at 536 to 541, and hold 0 or 1 when filled from a map.
    uint8_t hostCameraOn;
    uint8_t hostMicOn;
    uint8_t attendeeCameraOn;
    uint8_t attendeeMicOn;
    uint8_t autoRecord;
    uint8_t attendeeMayRecord;
} KivoConferenceAttendInfo;

// One organisation member.
typedef struct KivoMemberRecord
{
    uint32_t id;
    char name[128];
    char wechat_name[128];
    uint8_t is_user;
    // Explicit filler: is_user is at 260, and three more bytes bring department_id to 264, a
    // multiple of 4. Removing it would move every later field, as packing adds no padding.
    uint8_t reserved0[3];
    uint32_t department_id;
    char department[128];
    uint32_t company_id;
    char company_name[128];
    char country_code[128];
    char cellphone[128];
    char email[128];
    char short_name[128];
    uint8_t is_admin;
    uint8_t can_modify;
    // The same for the numbers below: the two flags end at 1042, and two bytes bring
    // selected_status to 1044.
    uint8_t reserved1[2];
    int32_t selected_status; // 1 = selected
    int32_t bind_status;
    int32_t version;
    int32_t service_mode;
    int32_t unread;
} KivoMemberRecord;

// User feedback (zero-filled before use).
typedef struct KivoFeedbackRecord
{
    int32_t category;
    char contact[128];
    char hostName[128];
    // The one longer text, at most 1023 bytes and the NUL.
    char content[1024];
} KivoFeedbackRecord;

#pragma pack(pop)

// Two 8-byte times and four 4-byte numbers: 16 + 16 = 32.
KIVO_RECORD_STATIC_ASSERT(sizeof(KivoConferenceQueryParam) == 32, "query param size");
KIVO_RECORD_STATIC_ASSERT(offsetof(KivoConferenceQueryParam, endMs) == 8, "endMs");
KIVO_RECORD_STATIC_ASSERT(offsetof(KivoConferenceQueryParam, page) == 16, "page");
KIVO_RECORD_STATIC_ASSERT(offsetof(KivoConferenceQueryParam, pageSize) == 20, "pageSize");
KIVO_RECORD_STATIC_ASSERT(offsetof(KivoConferenceQueryParam, statusFilter) == 24, "statusFilter");
KIVO_RECORD_STATIC_ASSERT(offsetof(KivoConferenceQueryParam, flag) == 28, "flag");

KIVO_RECORD_STATIC_ASSERT(sizeof(KivoConferenceAttendInfo) == 542, "attend info size");
KIVO_RECORD_STATIC_ASSERT(offsetof(KivoConferenceAttendInfo, tokenId) == 128, "tokenId");
KIVO_RECORD_STATIC_ASSERT(offsetof(KivoConferenceAttendInfo, hostId) == 256, "hostId");
KIVO_RECORD_STATIC_ASSERT(offsetof(KivoConferenceAttendInfo, hostName) == 260, "hostName");
KIVO_RECORD_STATIC_ASSERT(offsetof(KivoConferenceAttendInfo, companyId) == 388, "companyId");
KIVO_RECORD_STATIC_ASSERT(offsetof(KivoConferenceAttendInfo, companyName) == 392, "companyName");
// Four texts and two ids come first: 4 x 128 + 2 x 4 = 520.
KIVO_RECORD_STATIC_ASSERT(offsetof(KivoConferenceAttendInfo, createMs) == 520, "createMs");
KIVO_RECORD_STATIC_ASSERT(offsetof(KivoConferenceAttendInfo, attendMs) == 528, "attendMs");
KIVO_RECORD_STATIC_ASSERT(offsetof(KivoConferenceAttendInfo, hostCameraOn) == 536, "hostCameraOn");
KIVO_RECORD_STATIC_ASSERT(offsetof(KivoConferenceAttendInfo, attendeeMayRecord) == 541, "attendeeMayRecord");

// Eight texts (1024), three ids (12), the flags with their filler (8) and five numbers (20) make
// 1064.
KIVO_RECORD_STATIC_ASSERT(sizeof(KivoMemberRecord) == 1064, "member record size");
KIVO_RECORD_STATIC_ASSERT(offsetof(KivoMemberRecord, name) == 4, "name");
KIVO_RECORD_STATIC_ASSERT(offsetof(KivoMemberRecord, wechat_name) == 132, "wechat_name");
KIVO_RECORD_STATIC_ASSERT(offsetof(KivoMemberRecord, is_user) == 260, "is_user");
KIVO_RECORD_STATIC_ASSERT(offsetof(KivoMemberRecord, department_id) == 264, "department_id");
KIVO_RECORD_STATIC_ASSERT(offsetof(KivoMemberRecord, department) == 268, "department");
KIVO_RECORD_STATIC_ASSERT(offsetof(KivoMemberRecord, company_id) == 396, "company_id");
KIVO_RECORD_STATIC_ASSERT(offsetof(KivoMemberRecord, company_name) == 400, "company_name");
KIVO_RECORD_STATIC_ASSERT(offsetof(KivoMemberRecord, country_code) == 528, "country_code");
KIVO_RECORD_STATIC_ASSERT(offsetof(KivoMemberRecord, cellphone) == 656, "cellphone");
KIVO_RECORD_STATIC_ASSERT(offsetof(KivoMemberRecord, email) == 784, "email");
KIVO_RECORD_STATIC_ASSERT(offsetof(KivoMemberRecord, short_name) == 912, "short_name");
KIVO_RECORD_STATIC_ASSERT(offsetof(KivoMemberRecord, is_admin) == 1040, "is_admin");
KIVO_RECORD_STATIC_ASSERT(offsetof(KivoMemberRecord, can_modify) == 1041, "can_modify");
KIVO_RECORD_STATIC_ASSERT(offsetof(KivoMemberRecord, selected_status) == 1044, "selected_status");
KIVO_RECORD_STATIC_ASSERT(offsetof(KivoMemberRecord, bind_status) == 1048, "bind_status");
KIVO_RECORD_STATIC_ASSERT(offsetof(KivoMemberRecord, version) == 1052, "version");
KIVO_RECORD_STATIC_ASSERT(offsetof(KivoMemberRecord, service_mode) == 1056, "service_mode");
KIVO_RECORD_STATIC_ASSERT(offsetof(KivoMemberRecord, unread) == 1060, "unread");

// 4 + 128 + 128 + 1024 = 1284.
KIVO_RECORD_STATIC_ASSERT(sizeof(KivoFeedbackRecord) == 1284, "feedback record size");
KIVO_RECORD_STATIC_ASSERT(offsetof(KivoFeedbackRecord, contact) == 4, "contact");
KIVO_RECORD_STATIC_ASSERT(offsetof(KivoFeedbackRecord, hostName) == 132, "hostName");
KIVO_RECORD_STATIC_ASSERT(offsetof(KivoFeedbackRecord, content) == 260, "content");
