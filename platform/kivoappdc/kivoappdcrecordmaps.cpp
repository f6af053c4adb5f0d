/*
 * Converts the packed C records to Qt maps and back. Each function that fills a record zeroes it
 * first and then sets its fields from the map, so a missing key leaves 0 or an empty text. Texts
 * pass through kivoCopyField on the way in and kivoFieldText on the way out, both bounded by the
 * field's size. The key strings are the contract between the two directions: a key changed in one
 * function must be changed in its counterpart too, or the value is silently lost.
 */
#include "platform/kivoappdc/kivoappdcrecordmaps.h"

#include <cstring>

// Text that is too long is shortened without notice to the caller. size must be at least 1, since
// one byte is kept for the terminator.
void kivoCopyField(char *field, int size, const QString &text)
{
    // Clearing the whole field supplies the terminator and also removes old bytes behind a shorter
    // text.
    std::memset(field, 0, static_cast<std::size_t>(size));
    QByteArray utf8 = text.toUtf8();
    // A character is cut when the first byte left out is a continuation byte (10xxxxxx), so the
    // loop below steps back to the character's first byte. For "ab" plus the three-byte euro sign
    // in a field of 5, length starts at 4, goes to 3 and then 2, and only "ab" is copied. Text
    // that fits has length equal to utf8.size(), so the loop does not start and at() stays within
    // the data.
    int length = qMin(utf8.size(), size - 1);
    // Do not cut a multi-byte character in two.
    while (length > 0 && length < utf8.size() && (static_cast<unsigned char>(utf8.at(length)) & 0xC0) == 0x80)
        --length;
    std::memcpy(field, utf8.constData(), static_cast<std::size_t>(length));
}

// The length is limited to size, so a field filled to its last byte without a NUL is read whole
// and not beyond its end.
QString kivoFieldText(const char *field, int size)
{
    return QString::fromUtf8(field, static_cast<int>(strnlen(field, static_cast<std::size_t>(size))));
}

// Both macros take the field's size with sizeof, which works only while the fields are char
// arrays; for a pointer it would give the pointer's size. COPY_TEXT also expects a QVariantMap
// called map where it is used.
#define COPY_TEXT(rec, name, key) kivoCopyField(rec.name, sizeof(rec.name), map.value(QStringLiteral(key)).toString())
#define READ_TEXT(rec, name) kivoFieldText(rec.name, sizeof(rec.name))

KivoMemberRecord kivoMemberRecordFromMap(const QVariantMap &map)
{
    KivoMemberRecord r;
    // This also zeroes reserved0 and reserved1, which no key fills.
    std::memset(&r, 0, sizeof(r));
    r.id = map.value(QStringLiteral("id")).toUInt();
    COPY_TEXT(r, name, "name");
    COPY_TEXT(r, wechat_name, "wechat_name");
    // Flags are written as 0 or 1; in the other direction every non-zero byte counts as true.
    r.is_user = map.value(QStringLiteral("is_user")).toBool() ? 1 : 0;
    r.department_id = map.value(QStringLiteral("department_id")).toUInt();
    COPY_TEXT(r, department, "department");
    r.company_id = map.value(QStringLiteral("company_id")).toUInt();
    COPY_TEXT(r, company_name, "company_name");
    COPY_TEXT(r, country_code, "country_code");
    COPY_TEXT(r, cellphone, "cellphone");
    COPY_TEXT(r, email, "email");
    COPY_TEXT(r, short_name, "short_name");
    r.is_admin = map.value(QStringLiteral("is_admin")).toBool() ? 1 : 0;
    r.can_modify = map.value(QStringLiteral("can_modify")).toBool() ? 1 : 0;
    r.selected_status = map.value(QStringLiteral("selected_status")).toInt();
    r.bind_status = map.value(QStringLiteral("bind_status")).toInt();
    r.version = map.value(QStringLiteral("version")).toInt();
    r.service_mode = map.value(QStringLiteral("service_mode")).toInt();
    r.unread = map.value(QStringLiteral("unread")).toInt();
    return r;
}

// The reserved bytes have no key, so they do not survive a trip through the map; a record built
// from it has zeros there.
QVariantMap kivoMemberRecordToMap(const KivoMemberRecord &r)
{
    QVariantMap m;
    m.insert(QStringLiteral("id"), r.id);
    m.insert(QStringLiteral("name"), READ_TEXT(r, name));
    m.insert(QStringLiteral("wechat_name"), READ_TEXT(r, wechat_name));
    m.insert(QStringLiteral("is_user"), r.is_user != 0);
    m.insert(QStringLiteral("department_id"), r.department_id);
    m.insert(QStringLiteral("department"), READ_TEXT(r, department));
    m.insert(QStringLiteral("company_id"), r.company_id);
    m.insert(QStringLiteral("company_name"), READ_TEXT(r, company_name));
    m.insert(QStringLiteral("country_code"), READ_TEXT(r, country_code));
    m.insert(QStringLiteral("cellphone"), READ_TEXT(r, cellphone));
    m.insert(QStringLiteral("email"), READ_TEXT(r, email));
    m.insert(QStringLiteral("short_name"), READ_TEXT(r, short_name));
    m.insert(QStringLiteral("is_admin"), r.is_admin != 0);
    m.insert(QStringLiteral("can_modify"), r.can_modify != 0);
    m.insert(QStringLiteral("selected_status"), r.selected_status);
    m.insert(QStringLiteral("bind_status"), r.bind_status);
    m.insert(QStringLiteral("version"), r.version);
    m.insert(QStringLiteral("service_mode"), r.service_mode);
    m.insert(QStringLiteral("unread"), r.unread);
    return m;
}

// The keys here differ from the field names, as confId is kept under "conference_id", so a pair
// has to be checked against kivoAttendInfoToMap.
KivoConferenceAttendInfo kivoAttendInfoFromMap(const QVariantMap &map)
{
    KivoConferenceAttendInfo r;
    std::memset(&r, 0, sizeof(r));
    COPY_TEXT(r, confId, "conference_id");
    COPY_TEXT(r, tokenId, "conference_token_id");
    r.hostId = map.value(QStringLiteral("host_id")).toUInt();
    COPY_TEXT(r, hostName, "host_name");
    r.companyId = map.value(QStringLiteral("company_id")).toUInt();
    COPY_TEXT(r, companyName, "company_name");
    // Times need 64 bits: a millisecond time such as 1700000000000 is far above the 32-bit limit
    // of 4294967295.
    r.createMs = map.value(QStringLiteral("create_time")).toLongLong();
    r.attendMs = map.value(QStringLiteral("attend_time")).toLongLong();
    r.hostCameraOn = map.value(QStringLiteral("is_enable_host_cam")).toBool();
    r.hostMicOn = map.value(QStringLiteral("is_enable_host_mic")).toBool();
    r.attendeeCameraOn = map.value(QStringLiteral("is_enable_attendee_cam")).toBool();
    r.attendeeMicOn = map.value(QStringLiteral("is_enable_attendee_mic")).toBool();
    r.autoRecord = map.value(QStringLiteral("is_automatic_recording")).toBool();
    r.attendeeMayRecord = map.value(QStringLiteral("is_allow_attendee_recording")).toBool();
    return r;
}

QVariantMap kivoAttendInfoToMap(const KivoConferenceAttendInfo &r)
{
    QVariantMap m;
    m.insert(QStringLiteral("conference_id"), READ_TEXT(r, confId));
    m.insert(QStringLiteral("conference_token_id"), READ_TEXT(r, tokenId));
    m.insert(QStringLiteral("host_id"), r.hostId);
    m.insert(QStringLiteral("host_name"), READ_TEXT(r, hostName));
    m.insert(QStringLiteral("company_id"), r.companyId);
    m.insert(QStringLiteral("company_name"), READ_TEXT(r, companyName));
    // int64_t is long on some platforms, and QVariant has no constructor for long. The cast picks
    // the 64-bit one everywhere.
    m.insert(QStringLiteral("create_time"), static_cast<qlonglong>(r.createMs));
    m.insert(QStringLiteral("attend_time"), static_cast<qlonglong>(r.attendMs));
    m.insert(QStringLiteral("is_enable_host_cam"), r.hostCameraOn != 0);
    m.insert(QStringLiteral("is_enable_host_mic"), r.hostMicOn != 0);
    m.insert(QStringLiteral("is_enable_attendee_cam"), r.attendeeCameraOn != 0);
    m.insert(QStringLiteral("is_enable_attendee_mic"), r.attendeeMicOn != 0);
    m.insert(QStringLiteral("is_automatic_recording"), r.autoRecord != 0);
    m.insert(QStringLiteral("is_allow_attendee_recording"), r.attendeeMayRecord != 0);
    return m;
}

QVariantMap kivoFeedbackRecordToMap(const KivoFeedbackRecord &r)
{
    QVariantMap m;
    m.insert(QStringLiteral("category"), r.category);
    m.insert(QStringLiteral("contact"), READ_TEXT(r, contact));
    m.insert(QStringLiteral("host_name"), READ_TEXT(r, hostName));
    m.insert(QStringLiteral("content"), READ_TEXT(r, content));
    return m;
}

QVariantMap kivoQueryParamToMap(const KivoConferenceQueryParam &p)
{
    QVariantMap m;
    m.insert(QStringLiteral("begin_ms"), static_cast<qlonglong>(p.beginMs));
    m.insert(QStringLiteral("end_ms"), static_cast<qlonglong>(p.endMs));
    m.insert(QStringLiteral("page"), p.page);
    m.insert(QStringLiteral("page_size"), p.pageSize);
    m.insert(QStringLiteral("status_filter"), p.statusFilter);
    m.insert(QStringLiteral("flag"), p.flag);
    return m;
}

// The parameter is called m here, so COPY_TEXT cannot be used and the fields are copied directly.
// contact and hostName keep up to 127 bytes of UTF-8, content up to 1023.
KivoFeedbackRecord kivoFeedbackRecordFromMap(const QVariantMap &m)
{
    KivoFeedbackRecord r;
    std::memset(&r, 0, sizeof r);
    r.category = m.value(QStringLiteral("category")).toInt();
    kivoCopyField(r.contact, sizeof r.contact, m.value(QStringLiteral("contact")).toString());
    kivoCopyField(r.hostName, sizeof r.hostName, m.value(QStringLiteral("host_name")).toString());
    kivoCopyField(r.content, sizeof r.content, m.value(QStringLiteral("content")).toString());
    return r;
}

// Numbers are taken as they are, with no range check or default: a missing "page_size" gives 0,
// not the usual 16.
KivoConferenceQueryParam kivoQueryParamFromMap(const QVariantMap &m)
{
    KivoConferenceQueryParam p;
    std::memset(&p, 0, sizeof p);
    p.beginMs = m.value(QStringLiteral("begin_ms")).toLongLong();
    p.endMs = m.value(QStringLiteral("end_ms")).toLongLong();
    p.page = m.value(QStringLiteral("page")).toInt();
    p.pageSize = m.value(QStringLiteral("page_size")).toInt();
    p.statusFilter = m.value(QStringLiteral("status_filter")).toInt();
    p.flag = m.value(QStringLiteral("flag")).toInt();
    return p;
}
