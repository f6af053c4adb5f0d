/*
 * Turns the replies of the data-collection library into completions for the askers of the
 * conference service. A C callback, run on a library thread, copies its arguments into a QVariant
 * and emits conferenceEvent; the queued connection made in the constructor brings that to
 * onConferenceEvent on the object's own thread, where the payload is parsed and handed, with its
 * seq, to the table for that kind of answer. The status query is the exception: it emits the
 * service's signal directly. Callbacks carry the object as userData, so they are registered after
 * the connection exists and cleared again in the destructor.
 */
#include "services/kivoconferenceserviceprivate.h"

#include "app/kivoconferencekeys.h"
#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomask.h"
#include "services/kivoconferenceservice.h"
#include "services/kivomemberrecordconverter.h"
#include "services/kivorequestsupport.h"

#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonParseError>
#include <QMap>

#include <tuple>

using ConferenceService::KivoConferenceAttendee;
using ConferenceService::KivoConferenceModel;
using ConferenceService::KivoConferenceRoom;
using ConferenceService::KivoConferenceRoomSchdule;

namespace {

constexpr const char *kModule = "Conference";

// Makes a QString of its own from the library's text, so nothing queued refers to library memory
// after the callback returns. A null text gives a null string.
QString utf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// Text of a fixed-width field, up to its first NUL (or the field's end).
QString fieldText(const char *field, int width)
{
    // The length is bounded by the field, because a value that fills the whole width has no NUL: a
    // field of 4 bytes holding "abcd" gives all four characters, one holding "ab" and a NUL gives
    // two.
    return QString::fromUtf8(field, static_cast<int>(qstrnlen(field, static_cast<uint>(width))));
}

// Runs on the library's thread and only emits; the work is done later in onConferenceEvent. The
// cast is right only because connectCallback registers a KivoConferenceServicePrivate pointer as
// userData, so that exact type must stay. Callers check userData for null first.
void emitEvent(void *userData, KivoSeq seq, int error, int key, const QVariant &value)
{
    emit static_cast<KivoConferenceServicePrivate *>(userData)->conferenceEvent(seq, error, key, value);
}

// Groups the records while still inside the callback, so the raw record pointer never travels with
// the event. After an error the records are not touched and the value stays invalid; selectionOf
// then returns an empty list because it checks the error code first.
QVariant memberLists(int error, const KivoMemberRecord *records, int count)
{
    QVariant value;
    if (error == 0)
        KivoConferenceServicePrivate::groupMemberRecords(records, count, value);
    return value;
}

} // namespace

// Library callbacks (library threads): log, convert the arguments, emit; nothing else.

static void conference_create_context_callback(KivoSeq seq, int error, void *userData)
{
    KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
    if (userData)
        emitEvent(userData, seq, error, KivoConferenceServicePrivate::KeyContext, QVariant());
}

// Reports under the same key as the creation of a context. Both end in statusTable, where the seq
// tells the two requests apart.
static void conference_free_context_callback(KivoSeq seq, int error, void *userData)
{
    KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
    if (userData)
        emitEvent(userData, seq, error, KivoConferenceServicePrivate::KeyContext, QVariant());
}

// The answer to adding a department carries grouped member records, like those for attendees,
// which is why the department, attendee and selected-member keys all lead to selectionTable.
static void conference_add_department_callback(KivoSeq seq, int error, const KivoMemberRecord *records, int count,
                                               void *userData)
{
    KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
    if (userData)
        emitEvent(userData, seq, error, KivoConferenceServicePrivate::KeyDepartment,
                  memberLists(error, records, count));
}

static void conference_reduce_department_callback(KivoSeq seq, int error, const KivoMemberRecord *records,
                                                  int count, void *userData)
{
    KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
    if (userData)
        emitEvent(userData, seq, error, KivoConferenceServicePrivate::KeyDepartment,
                  memberLists(error, records, count));
}

static void conference_add_attendee_callback(KivoSeq seq, int error, const KivoMemberRecord *records, int count,
                                             void *userData)
{
    KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
    if (userData)
        emitEvent(userData, seq, error, KivoConferenceServicePrivate::KeyAttendee, memberLists(error, records, count));
}

// Also registered for the restored selection.
static void conference_reduce_attendee_callback(KivoSeq seq, int error, const KivoMemberRecord *records, int count,
                                                void *userData)
{
    KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
    if (userData)
        emitEvent(userData, seq, error, KivoConferenceServicePrivate::KeyAttendee, memberLists(error, records, count));
}

static void conference_get_selected_members_callback(KivoSeq seq, int error, const KivoMemberRecord *records,
                                                     int count, void *userData)
{
    KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
    if (userData)
        emitEvent(userData, seq, error, KivoConferenceServicePrivate::KeySelectedMembers,
                  memberLists(error, records, count));
}

// Unlike the selection callbacks, this one delivers JSON text. It is only copied here;
// onConferenceEvent parses it, so the library's thread is not held up by parsing.
static void conference_get_attendees_callback(KivoSeq seq, int error, const char *text, void *userData)
{
    KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
    if (userData)
        emitEvent(userData, seq, error, KivoConferenceServicePrivate::KeyAttendees, utf8(text));
}

// Passes the reply text on unparsed. The key matters beyond routing: parseSavedConference uses it
// to decide where in the JSON the conference id stands.
static void conference_create_callback(KivoSeq seq, int error, const char *text, void *userData)
{
    KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d ", seq, error);
    if (userData)
        emitEvent(userData, seq, error, KivoConferenceServicePrivate::KeyCreate, utf8(text));
}

static void conference_delete_callback(KivoSeq seq, int error, void *userData)
{
    KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
    if (userData)
        emitEvent(userData, seq, error, KivoConferenceServicePrivate::KeyDelete, QVariant());
}

// Shares createTable with the creation, but needs its own key because an update reply carries the
// id in another place.
static void conference_update_callback(KivoSeq seq, int error, const char *text, void *userData)
{
    KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d ", seq, error);
    if (userData)
        emitEvent(userData, seq, error, KivoConferenceServicePrivate::KeyUpdate, utf8(text));
}

static void conference_query_callback(KivoSeq seq, int error, const char *text, void *userData)
{
    KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
    if (userData)
        emitEvent(userData, seq, error, KivoConferenceServicePrivate::KeyDetails, utf8(text));
}

static void conference_attend_callback(KivoSeq seq, int error, const KivoConferenceAttendInfo *info,
                                       const char *roomToken, void *userData)
{
    const QString token = utf8(roomToken);
    // The room token lets its holder enter the room: never written out.
    KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d, room token:%s", seq, error, kivoMask(token).toUtf8().constData());
    // Checked after the log line, so a reply without a receiver still leaves a trace.
    if (!userData)
        return;
    QVariantMap value;
    // Fields are read only for a successful reply that has an info record. Otherwise the map holds
    // just the room token, and onConferenceEvent builds a default model when the error code is not
    // 0.
    if (error == 0 && info) {
        // sizeof gives the field's width only while these members are arrays inside the struct;
        // with pointers it would give the pointer's size and cut the text.
        value.insert(kKivoConferenceConferenceId, fieldText(info->confId, sizeof(info->confId)));
        value.insert(kKivoConferenceConferenceTokenId, fieldText(info->tokenId, sizeof(info->tokenId)));
        value.insert(kKivoConferenceHostId, static_cast<uint>(info->hostId));
        value.insert(kKivoConferenceHostName, fieldText(info->hostName, sizeof(info->hostName)));
        value.insert(kKivoConferenceCreateTime, static_cast<qint64>(info->createMs));
        // The comparison makes a real bool of the library's flag, so any nonzero value is stored
        // as true in the map.
        value.insert(kKivoConferenceIsEnableHostCam, info->hostCameraOn != 0);
        value.insert(kKivoConferenceIsEnableHostMic, info->hostMicOn != 0);
        value.insert(kKivoConferenceIsEnableAttendeeCam, info->attendeeCameraOn != 0);
        value.insert(kKivoConferenceIsEnableAttendeeMic, info->attendeeMicOn != 0);
        value.insert(kKivoConferenceIsAutomaticRecording, info->autoRecord != 0);
        value.insert(kKivoConferenceIsAllowAttendeeRecording, info->attendeeMayRecord != 0);
    }
    // Inserted outside the check above, so the asker gets whatever token came with the reply, even
    // a failed one; a null token arrives as an empty string.
    value.insert(kKivoConferenceRoomToken, token);
    emitEvent(userData, seq, error, KivoConferenceServicePrivate::KeyAttend, value);
}

static void conference_get_password_callback(KivoSeq seq, int error, const char *text, void *userData)
{
    // The event carries the password as it came, since the asker needs it; only the log line gets
    // the masked form.
    const QString password = utf8(text);
    KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d, password:%s", seq, error,
             kivoMask(password).toUtf8().constData());
    if (userData)
        emitEvent(userData, seq, error, KivoConferenceServicePrivate::KeyPassword, password);
}

static void conference_schedule_query_callback(KivoSeq seq, int error, const char *text, void *userData)
{
    KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
    if (userData)
        emitEvent(userData, seq, error, KivoConferenceServicePrivate::KeySchedule, utf8(text));
}

// This callback has no error argument, so the event is sent with 0 and the asker is always told of
// success. A text that cannot be read shows up as an empty history instead.
static void conference_room_history_callback(KivoSeq seq, const char *text, void *userData)
{
    // A null text is replaced for the log because a null pointer is not a valid argument for %s.
    KIVO_LOG(kModule, "[%s][%s] seq: %u, history info:%s", seq, text ? text : "");
    if (userData)
        emitEvent(userData, seq, 0, KivoConferenceServicePrivate::KeyHistory, utf8(text));
}

static void kivo_appdc_conference_lock_callback(KivoSeq seq, int error, void *userData)
{
    KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
    if (userData)
        emitEvent(userData, seq, error, KivoConferenceServicePrivate::KeyLock, QVariant());
}

static void kivo_appdc_conference_unlock_callback(KivoSeq seq, int error, void *userData)
{
    KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
    if (userData)
        emitEvent(userData, seq, error, KivoConferenceServicePrivate::KeyUnlock, QVariant());
}

// A successful end also makes onConferenceEvent emit conferenceChanged; locking, unlocking and
// quitting do not.
static void kivo_appdc_conference_end_callback(KivoSeq seq, int error, void *userData)
{
    KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
    if (userData)
        emitEvent(userData, seq, error, KivoConferenceServicePrivate::KeyEnd, QVariant());
}

static void kivo_appdc_conference_quit_callback(KivoSeq seq, int error, void *userData)
{
    KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
    if (userData)
        emitEvent(userData, seq, error, KivoConferenceServicePrivate::KeyQuit, QVariant());
}

// The status answer goes straight to the service's signal, on this (the library's) thread.
static void kivo_appdc_conference_query_status_callback(KivoSeq seq, int error, int status, int lockStatus,
                                                        void *userData)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d, conference status: %d. lock status: %d", seq, error, status,
             lockStatus);
    // A failed query stops here. The signal has no error argument and no table holds a completion
    // for it, so listeners simply hear nothing.
    if (error != 0 || !userData)
        return;
    emit static_cast<KivoConferenceServicePrivate *>(userData)->service->conferenceStatusChanged(status, lockStatus);
}

static void conference_room_query_available_callback(KivoSeq seq, int error, const char *text, void *userData)
{
    KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
    if (userData)
        emitEvent(userData, seq, error, KivoConferenceServicePrivate::KeyAvailableRooms, utf8(text));
}

static void conference_room_query_schedule_callback(KivoSeq seq, int error, const char *text, void *userData)
{
    KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
    if (userData)
        emitEvent(userData, seq, error, KivoConferenceServicePrivate::KeyRoomSchedule, utf8(text));
}

// A static member rather than a file-level function, but registered with the library in the same
// way. The times are milliseconds since the epoch; they are copied into a list of QDateTime before
// the call returns. An error, a null array or a count of 0 gives an empty list, and the event is
// still sent so that the request gets its answer.
void KivoConferenceServicePrivate::conference_schedule_days_callback(KivoSeq seq, int error, const int64_t *times,
                                                                      int count, void *userData)
{
    if (!userData)
        return;
    QVariantList days;
    if (error == 0 && times) {
        for (int i = 0; i < count; ++i)
            days.append(QDateTime::fromMSecsSinceEpoch(times[i]));
    }
    emitEvent(userData, seq, error, KeyScheduleDays, days);
}

KivoConferenceServicePrivate::KivoConferenceServicePrivate(KivoConferenceService *service)
    : QObject(service)
    , service(service)
{
    KIVO_LOG(kModule, "[%s][%s] construct Conference service private");
    // Comes before the connection because a queued connection can copy only arguments whose types
    // are known to Qt's meta-type system.
    kivoRegisterServiceEventTypes();
    // The object connects to its own signal to change threads: the signal is emitted on a library
    // thread, and the explicit queued type makes the slot run in the event loop of the thread this
    // object lives in. The tables are thus dispatched on one thread only.
    connect(this, &KivoConferenceServicePrivate::conferenceEvent, this,
            &KivoConferenceServicePrivate::onConferenceEvent, Qt::QueuedConnection);
    // Last step of the construction, so that a reply coming in at once already finds the slot
    // connected.
    connectCallback();
}

// Undoes the constructor's two links: first no further emission reaches the slot, then the library
// is told to forget the callbacks and the pointer to this object. Events already queued for the
// object are discarded by Qt when the QObject is destroyed.
KivoConferenceServicePrivate::~KivoConferenceServicePrivate()
{
    KIVO_LOG(kModule, "[%s][%s] ~destruct Conference service private");
    disconnect(this, &KivoConferenceServicePrivate::conferenceEvent, this,
               &KivoConferenceServicePrivate::onConferenceEvent);
    disconnectCallback();
}

// Gives the library each callback together with this object as userData. disconnectCallback has to
// mirror this list: a registration added here without its counterpart there would leave the
// library with a pointer to a destroyed object.
void KivoConferenceServicePrivate::connectCallback()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Converted to void* from exactly this class, which is the type emitEvent casts back to.
    void *self = this;
    kivo_appdc_conference_reg_create_context_callback(conference_create_context_callback, self);
    kivo_appdc_conference_reg_free_context_callback(conference_free_context_callback, self);
    kivo_appdc_conference_reg_add_department_callback(conference_add_department_callback, self);
    kivo_appdc_conference_reg_reduce_department_callback(conference_reduce_department_callback, self);
    kivo_appdc_conference_reg_add_attendee_callback(conference_add_attendee_callback, self);
    kivo_appdc_conference_reg_reduce_attendee_callback(conference_reduce_attendee_callback, self);
    // The restored selection arrives in the same record form and goes to the same table, so the
    // callback for removing an attendee serves both; its log lines do not tell the two apart.
    kivo_appdc_conference_reg_restore_selection_callback(conference_reduce_attendee_callback, self);
    kivo_appdc_conference_reg_get_selected_members_callback(conference_get_selected_members_callback, self);
    kivo_appdc_conference_reg_get_attendees_callback(conference_get_attendees_callback, self);
    kivo_appdc_conference_reg_create_callback(conference_create_callback, self);
    kivo_appdc_conference_reg_delete_callback(conference_delete_callback, self);
    kivo_appdc_conference_reg_update_callback(conference_update_callback, self);
    kivo_appdc_conference_reg_details_callback(conference_query_callback, self);
    kivo_appdc_conference_reg_attend_callback(conference_attend_callback, self);
    kivo_appdc_conference_reg_password_callback(conference_get_password_callback, self);
    kivo_appdc_conference_reg_schedule_query_callback(conference_schedule_query_callback, self);
    kivo_appdc_conference_reg_room_history_callback(conference_room_history_callback, self);
    kivo_appdc_conference_reg_lock_callback(kivo_appdc_conference_lock_callback, self);
    kivo_appdc_conference_reg_unlock_callback(kivo_appdc_conference_unlock_callback, self);
    kivo_appdc_conference_reg_end_callback(kivo_appdc_conference_end_callback, self);
    kivo_appdc_conference_reg_quit_callback(kivo_appdc_conference_quit_callback, self);
    kivo_appdc_conference_reg_query_status_callback(kivo_appdc_conference_query_status_callback, self);
    kivo_appdc_conference_reg_room_query_available_callback(conference_room_query_available_callback, self);
    kivo_appdc_conference_reg_room_query_schedule_callback(conference_room_query_schedule_callback, self);
    kivo_appdc_conference_reg_schedule_days_callback(conference_schedule_days_callback, self);
}

void KivoConferenceServicePrivate::disconnectCallback()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    kivo_appdc_conference_reg_create_context_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_free_context_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_add_department_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_reduce_department_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_add_attendee_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_reduce_attendee_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_restore_selection_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_get_selected_members_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_get_attendees_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_create_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_delete_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_update_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_details_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_attend_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_password_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_schedule_query_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_room_history_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_lock_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_unlock_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_end_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_quit_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_query_status_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_room_query_available_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_room_query_schedule_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_schedule_days_callback(nullptr, nullptr);
}

// Forwards to the shared converter. selectionOf relies on the result being a list of four lists:
// selected and unselected departments, then selected and unselected people.
void KivoConferenceServicePrivate::groupMemberRecords(const KivoMemberRecord *first, int count, QVariant &result)
{
    KivoMemberRecordConverter::groupMemberRecords(first, count, result);
}

// Conference id and begin time of a create (key 7) or update (key 9) answer.
static std::tuple<QString, QDateTime> parseSavedConference(int key, const QVariant &value)
{
    QString conferenceId;
    QDateTime beginTime;
    const QJsonDocument document = KivoJsonReader::read(value.toString().toUtf8());
    // Anything but a JSON object, such as the empty text of a failed request, leaves the id empty
    // and the time null; the asker tells failure by the error code.
    if (document.isObject()) {
        const QJsonObject object = document.object();
        // A missing detail gives an empty object, so the lookups below find nothing instead of
        // failing.
        const QJsonObject detail = object.value(kKivoConferenceConferenceDetail).toObject();
        // A creation has its id at the top level of the reply, an update in the detail object.
        // Going through QVariant accepts the id as a JSON string or number alike.
        if (key == KivoConferenceServicePrivate::KeyCreate)
            conferenceId = object.value(kKivoConferenceId).toVariant().toString();
        else if (detail.contains(kKivoConferenceConTokenId))
            conferenceId = detail.value(kKivoConferenceConTokenId).toVariant().toString();
        // The begin time comes from the detail for both kinds of reply, in milliseconds since the
        // epoch. Without the check a missing value would read as 0 and turn into a date in 1970.
        if (detail.contains(kKivoConferenceBeginTimestamp))
            beginTime = QDateTime::fromMSecsSinceEpoch(
                static_cast<qint64>(detail.value(kKivoConferenceBeginTimestamp).toVariant().toULongLong()));
    }
    return std::make_tuple(conferenceId, beginTime);
}

// The JSON object of a reply text; a text that does not parse is logged (as the dispatcher)
// and gives an empty object.
static QJsonObject parseObject(const KivoLogSite &site, const QVariant &value, bool *parsed = nullptr)
{
    QJsonParseError error;
    const QJsonDocument document = KivoJsonReader::read(value.toString().toUtf8(), &error);
    // Lets the caller tell a text that is not JSON from valid JSON that is no object, such as an
    // array: both return an empty object, but only the first sets this to false.
    if (parsed)
        *parsed = error.error == QJsonParseError::NoError;
    if (error.error != QJsonParseError::NoError) {
        kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] json parse error:%s", site.module, site.function.c_str(),
                     error.errorString().toUtf8().constData());
        return QJsonObject();
    }
    return document.object();
}

// The attendee picker's flat list: selected, then unselected departments, then selected, then
// unselected people.
static QVector<KivoConferenceAttendee> selectionOf(const KivoLogSite &site, int errorCode, const QVariant &value)
{
    QVector<KivoConferenceAttendee> attendees;
    if (errorCode != 0)
        return attendees;
    const QVariantList lists = value.canConvert<QVariantList>() ? value.toList() : QVariantList();
    // The position of a list is its only meaning here, so any other number of lists is logged and
    // answered with an empty selection. The error code passed to the asker stays 0 in that case.
    if (lists.size() != 4) {
        kivoLogWrite(KivoLogLevel::Warn, "[WARN][%s][%s] attendee tree's dataset size is not equal 4", site.module,
                     site.function.c_str());
        return attendees;
    }
    // Flattening keeps the order of the four lists and of the members within each. With list sizes
    // 1, 0, 2 and 3 the result has six entries, the department first.
    for (const QVariant &list : lists) {
        for (const QVariant &member : list.toList()) {
            KivoConferenceAttendee attendee;
            attendee.fromMemberMap(member.toMap());
            attendees.append(attendee);
        }
    }
    return attendees;
}

// Room number as shown: nine characters or more are grouped as "123-456-789..." (three, three,
// the rest).
static QString displayedRoomNumber(const QString &number)
{
    // Eight characters stay as they are; "123456789" becomes "123-456-789" and "12345678901"
    // becomes "123-456-78901".
    if (number.size() < 9)
        return number;
    return QStringLiteral("%1-%2-%3").arg(number.left(3), number.mid(3, 3), number.mid(6));
}

// The attendance history, newest first: (room number as shown, "yyyy/MM/dd hh:mm").
static QVector<QPair<QString, QString>> historyOf(const QVariant &value)
{
    QVector<QPair<QString, QString>> history;
    const QJsonDocument document = KivoJsonReader::read(value.toString().toUtf8());
    if (!document.isObject())
        return history;
    // Time -> room number; of two rooms joined at the same time the later key stays.
    QMap<qint64, QString> byTime;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // The reply is JSON within JSON: each key is a room number and each value a string that
        // itself holds an object with a timestamp. Entries of any other form are skipped, and the
        // rest of the history is kept.
        const QJsonDocument entry = KivoJsonReader::read(it.value().toString().toUtf8());
        if (!entry.isObject() || !entry.object().contains(QStringLiteral("timestamp")))
            continue;
        byTime.insert(entry.object().value(QStringLiteral("timestamp")).toVariant().toLongLong(), it.key());
    }
    // QMap sorts by ascending time, so it is walked backwards to put the newest first: times 1000
    // and 2000 come out as 2000, 1000. The iterator starts past the last entry and must be stepped
    // back before it is read; an empty map never enters the loop.
    for (auto it = byTime.constEnd(); it != byTime.constBegin();) {
        --it;
        history.append(qMakePair(displayedRoomNumber(it.value()),
                                 QDateTime::fromMSecsSinceEpoch(it.key()).toString(QStringLiteral("yyyy/MM/dd hh:mm"))));
    }
    return history;
}

// Picks the table by key; the seq then identifies the request in it. Each lambda returns a tuple
// holding the completion's arguments after the error code, so its types must match the callback
// types of that table. Failed requests are dispatched too, with empty results. After the dispatch,
// a successful create, delete, update or end is announced through conferenceChanged.
void KivoConferenceServicePrivate::onConferenceEvent(uint seq, int errorCode, int key, QVariant value)
{
    KIVO_LOG(kModule, "[%s][%s] seq:%d, code:%d, key:%d", static_cast<int>(seq), errorCode, key);
    // Taken here and passed on, so that messages written inside the helpers and lambdas name this
    // method as their place.
    const KivoLogSite site = KIVO_LOG_SITE(kModule);

    switch (key) {
    case KeyContext:
    case KeyDelete:
    case KeyLock:
    case KeyUnlock:
    case KeyEnd:
    case KeyQuit:
        // These answers consist of the error code alone, hence the empty tuple.
        statusTable.dispatch(site, seq, errorCode, [] { return std::tuple<>(); });
        break;
    case KeyAttend:
        attendTable.dispatch(site, seq, errorCode, [&] {
            const QVariantMap reply = value.toMap();
            // The model is built from the map only on success, since a failed reply holds no
            // meeting fields.
            const KivoConferenceModel model =
                errorCode == 0 ? KivoConferenceModel::fromJoinReply(reply) : KivoConferenceModel();
            return std::make_tuple(model, reply.value(kKivoConferenceRoomToken).toString());
        });
        break;
    case KeyCreate:
    case KeyUpdate:
        createTable.dispatch(site, seq, errorCode, [&] { return parseSavedConference(key, value); });
        break;
    case KeyPassword:
        passwordTable.dispatch(site, seq, errorCode, [&] { return std::make_tuple(value.toString()); });
        break;
    case KeyScheduleDays:
        scheduleDaysTable.dispatch(site, seq, errorCode, [&] {
            // A set drops equal times but compares whole instants: 09:00 and 10:00 of one day
            // would remain two entries.
            QSet<QDateTime> days;
            for (const QVariant &day : value.toList())
                days.insert(day.toDateTime());
            return std::make_tuple(days);
        });
        break;
    case KeyDepartment:
    case KeyAttendee:
    case KeyMembers:
    case KeySelectedMembers:
        selectionTable.dispatch(site, seq, errorCode, [&] { return std::make_tuple(selectionOf(site, errorCode, value)); });
        break;
    case KeyAttendees:
        attendeesTable.dispatch(site, seq, errorCode, [&] {
            QVector<KivoConferenceAttendee> attendees;
            if (errorCode == 0) {
                const QJsonObject object = parseObject(site, value);
                for (const QJsonValue &element : object.value(QStringLiteral("attendees")).toArray()) {
                    KivoConferenceAttendee attendee;
                    attendee.fromMap(element.toObject().toVariantMap());
                    attendees.append(attendee);
                }
            }
            return std::make_tuple(attendees);
        });
        break;
    case KeyDetails:
        detailsTable.dispatch(site, seq, errorCode, [&] {
            KivoConferenceModel model;
            if (errorCode == 0) {
                bool parsed = false;
                const QJsonObject object = parseObject(site, value, &parsed);
                // A text that is not JSON has already been logged by parseObject; this message is
                // for valid JSON that the model does not accept. The model is handed over in
                // either case.
                if (parsed && !model.fromMap(object.toVariantMap()))
                    kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] query conference, parse json error", site.module,
                                 site.function.c_str());
            }
            return std::make_tuple(model);
        });
        break;
    case KeySchedule:
        scheduleTable.dispatch(site, seq, errorCode, [&] {
            QVector<KivoConferenceModel> list;
            if (errorCode == 0) {
                const QJsonObject object = parseObject(site, value);
                // A missing or differently typed list reads as an empty array, so the asker gets
                // no meetings and error code 0.
                for (const QJsonValue &element : object.value(QStringLiteral("conference_list")).toArray()) {
                    KivoConferenceModel model;
                    // The result of fromMap is not looked at: each element yields one entry, so
                    // the list is as long as the array in the reply.
                    model.fromMap(element.toObject().toVariantMap());
                    list.append(model);
                }
            }
            return std::make_tuple(list);
        });
        break;
    case KeyHistory:
        historyTable.dispatch(site, seq, errorCode, [&] { return std::make_tuple(historyOf(value)); });
        break;
    case KeyAvailableRooms:
        roomTable.dispatch(site, seq, errorCode, [&] {
            QVector<KivoConferenceRoom> rooms;
            if (errorCode == 0) {
                const QJsonObject object = parseObject(site, value);
                for (const QJsonValue &element : object.value(QStringLiteral("room_list")).toArray()) {
                    KivoConferenceRoom room;
                    room.fromMap(element.toObject().toVariantMap());
                    rooms.append(room);
                }
            }
            return std::make_tuple(rooms);
        });
        break;
    case KeyRoomSchedule:
        roomScheduleTable.dispatch(site, seq, errorCode, [&] {
            QVector<KivoConferenceRoomSchdule> rooms;
            if (errorCode == 0) {
                const QJsonObject object = parseObject(site, value);
                for (const QJsonValue &element : object.value(QStringLiteral("room_arrangements")).toArray()) {
                    KivoConferenceRoomSchdule room;
                    room.fromMap(element.toObject().toVariantMap());
                    rooms.append(room);
                }
            }
            return std::make_tuple(rooms);
        });
        break;
    // An unknown key completes no request and, not being among the keys tested below, announces no
    // change either.
    default:
        break;
    }

    // Whoever asked, and whether or not the asker is still there.
    if (errorCode == 0 && (key == KeyCreate || key == KeyDelete || key == KeyUpdate || key == KeyEnd))
        emit service->conferenceChanged();
}
