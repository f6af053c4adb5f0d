/*
 * Sends conference requests to the kivo_appdc C interface and registers the callbacks for their
 * results. Most request methods follow one path: log the arguments, convert them to UTF-8 or epoch
 * milliseconds, make the call, and store the returned sequence value with the caller and callback
 * in a table of the private object d. When store reports false, the method logs the failure and
 * returns false. Requests with the same callback type often share a table, such as statusTable or
 * selectionTable. The record builders and JSON functions at the end only forward to
 * KivoConferenceRules.
 */
#include "services/kivoconferenceservice.h"

#include "platform/kivoappdc/kivoappdc.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomask.h"
#include "services/kivoappmiscservice.h"
#include "services/kivoconferencerules.h"
#include "services/kivoconferenceserviceprivate.h"
#include "services/kivocoreservice.h"

#include <QJsonDocument>
#include <QJsonObject>

using ConferenceService::KivoConferenceAttendee;
using ConferenceService::KivoConferenceModel;
using ConferenceService::KivoConferenceRecurrence;
using ConferenceService::KivoConferenceRoom;
using ConferenceService::KivoConferenceSettings;

namespace {
constexpr const char *kModule = "Conference";

// Sent with each querySchedule request; callers move through a longer result with the page
// argument.
constexpr int32_t kSchedulePageSize = 16;
// querySchedule sends one of these two values as the status filter, chosen by displayAll.
constexpr int32_t kFilterAll = 7;
constexpr int32_t kFilterNotEnded = 3;

// "hh" without an AM/PM mark prints 24-hour time, as in 15:05:00. An invalid time gives an empty
// string.
QByteArray logTime(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
}

// Qt's default text form of a date-time, as the period lines show it.
QByteArray logText(const QDateTime &time)
{
    return time.toString().toUtf8();
}

// Gives querySchedule a defined value for an open end of the period: a null date-time becomes 0.
int64_t msOrZero(const QDateTime &time)
{
    return time.isNull() ? 0 : static_cast<int64_t>(time.toMSecsSinceEpoch());
}

// {"id": id, "email": email} of the attendee requests.
QByteArray attendeeBody(uint id, const QString &email)
{
    QJsonObject body;
    // The id is widened to qint64 because QJsonValue has no unsigned constructor and a plain uint
    // would be ambiguous. An id of 3000000000 therefore stays positive.
    body.insert(QStringLiteral("id"), static_cast<qint64>(id));
    body.insert(QStringLiteral("email"), email);
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}
} // namespace

KivoConferenceService::KivoConferenceService(QObject *parent)
    : QObject(parent)
{
    // The private object holds the callback tables and gets a pointer back to this service, so it
    // must not outlive it.
    d = new KivoConferenceServicePrivate(this);
}

KivoConferenceService::~KivoConferenceService()
{
    // d is a raw pointer owned by this class. It is deleted here, before the QObject base is torn
    // down, while the back pointer still refers to an existing object.
    delete d;
    d = nullptr;
}

void KivoConferenceService::initialize()
{
    // Only logs. The constructor has already created d, so the request methods do not rely on
    // anything done here.
    KIVO_LOG(kModule, "[%s][%s] entry");
}

bool KivoConferenceService::querySchedule(const QDateTime &begin, const QDateTime &end, int page, int flag,
                                          bool displayAll, QPointer<QObject> caller,
                                          std::function<void(int, QVector<KivoConferenceModel>)> callback)
{
    KIVO_LOG(kModule, "[%s][%s] from %s to %s, page:%d, display all:%s", logTime(begin).constData(),
             logTime(end).constData(), page, displayAll ? "true" : "false");
    // Zero-initialized, so a field that is not assigned below reaches the C call as 0.
    KivoConferenceQueryParam param = {};
    param.beginMs = msOrZero(begin);
    param.endMs = msOrZero(end);
    param.page = page;
    param.pageSize = kSchedulePageSize;
    param.statusFilter = displayAll ? kFilterAll : kFilterNotEnded;
    param.flag = flag;
    // The C call runs first, as an argument of store, and its sequence value ties the request to
    // the callback. The callback is moved away here, so it must not be used after this statement.
    if (!d->scheduleTable.store(kivo_appdc_conference_query(&param), caller, std::move(callback))) {
        KIVO_LOG(kModule, "[%s][%s] fail to query conference schedule");
        return false;
    }
    return true;
}

bool KivoConferenceService::getSchedule(const QDateTime &begin, const QDateTime &end, QPointer<QObject> caller,
                                        std::function<void(int, QSet<QDateTime>)> callback)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    KIVO_LOG(kModule, "[%s][%s] from %s to %s", logText(begin).constData(), logText(end).constData());
    // Unlike querySchedule, the times are converted without a null check, so both ends of the
    // period must be valid.
    const KivoSeq seq = kivo_appdc_conference_schedule_days(begin.toMSecsSinceEpoch(), end.toMSecsSinceEpoch());
    if (!d->scheduleDaysTable.store(seq, caller, std::move(callback))) {
        KIVO_LOG(kModule, "[%s][%s] fail to get user schedule");
        return false;
    }
    return true;
}

bool KivoConferenceService::queryConference(const QString &conferenceId, const QString &instanceId,
                                            QPointer<QObject> caller,
                                            std::function<void(int, KivoConferenceModel)> callback)
{
    // The bytes are kept in locals because the log line and the request both use their pointers.
    // An empty instance id is passed as an empty string, not as a null pointer.
    const QByteArray id = conferenceId.toUtf8();
    const QByteArray instance = instanceId.toUtf8();
    KIVO_LOG(kModule, "[%s][%s] conference id:%s, instance id:%s", id.constData(), instance.constData());
    if (!d->detailsTable.store(kivo_appdc_conference_details(id.constData(), instance.constData()), caller,
                               std::move(callback))) {
        KIVO_LOG(kModule, "[%s][%s] fail to query conference");
        return false;
    }
    return true;
}

bool KivoConferenceService::createConference(const KivoConferenceModel &conference, QPointer<QObject> caller,
                                             std::function<void(int, QString, QDateTime)> callback)
{
    // The body is built once, so the masked log line and the request describe the same text. The
    // request itself gets the unmasked JSON.
    const QString json = createConferenceJson(conference);
    // The body carries the meeting's password: the log line shows it masked.
    KIVO_LOG(kModule, "[%s][%s] json:%s", kivoMaskJson(json).toUtf8().constData());
    if (!d->createTable.store(kivo_appdc_conference_create(json.toUtf8().constData()), caller, std::move(callback))) {
        KIVO_LOG(kModule, "[%s][%s] fail to create conference");
        return false;
    }
    return true;
}

bool KivoConferenceService::updateConference(const KivoConferenceModel &conference, QPointer<QObject> caller,
                                             std::function<void(int, QString, QDateTime)> callback)
{
    // The update body always carries the conference id, so the record should come from
    // buildUpdatedConferenceModel or from a reply; buildConferenceModel leaves the id empty.
    const QString json = updateConferenceJson(conference);
    KIVO_LOG(kModule, "[%s][%s] json:%s", kivoMaskJson(json).toUtf8().constData());
    // Updates share createTable with creation because both callbacks take a code, a string and a
    // date-time.
    if (!d->createTable.store(kivo_appdc_conference_update(json.toUtf8().constData()), caller, std::move(callback))) {
        KIVO_LOG(kModule, "[%s][%s] fail to update conference");
        return false;
    }
    return true;
}

bool KivoConferenceService::deleteConference(const QString &conferenceId, const QString &instanceId, int flag,
                                             QPointer<QObject> caller, std::function<void(int)> callback)
{
    const QByteArray id = conferenceId.toUtf8();
    const QByteArray instance = instanceId.toUtf8();
    KIVO_LOG(kModule, "[%s][%s] conference id:%s, instance id:%s, flag:%d", id.constData(), instance.constData(),
             flag);
    // flag is passed on unchanged, even when the instance id is empty. The callback gets only a
    // code, so it goes into statusTable with the other requests of that form.
    if (!d->statusTable.store(kivo_appdc_conference_delete(id.constData(), instance.constData(), flag), caller,
                              std::move(callback))) {
        KIVO_LOG(kModule, "[%s][%s] fail to remove conference");
        return false;
    }
    return true;
}

bool KivoConferenceService::queryPassword(const QString &conferenceId, const QString &instanceId,
                                          QPointer<QObject> caller, std::function<void(int, QString)> callback)
{
    const QByteArray id = conferenceId.toUtf8();
    const QByteArray instance = instanceId.toUtf8();
    // Only the two ids are logged here; the password itself is delivered through the callback.
    KIVO_LOG(kModule, "[%s][%s] conference id:%s, instance id:%s", id.constData(), instance.constData());
    if (!d->passwordTable.store(kivo_appdc_conference_get_password(id.constData(), instance.constData()), caller,
                                std::move(callback))) {
        KIVO_LOG(kModule, "[%s][%s] fail to query password");
        return false;
    }
    return true;
}

bool KivoConferenceService::beginConferenceContext(QPointer<QObject> caller, std::function<void(int)> callback)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Counterpart of endConferenceContext. A true result only means that the request was
    // registered; the outcome arrives as the callback's code.
    if (!d->statusTable.store(kivo_appdc_conference_create_context(), caller, std::move(callback))) {
        KIVO_LOG(kModule, "[%s][%s] fail to create session");
        return false;
    }
    return true;
}

bool KivoConferenceService::endConferenceContext(QPointer<QObject> caller, std::function<void(int)> callback)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Frees the context requested by beginConferenceContext. This is a request with its own
    // callback too, so the context should not be taken as gone when the method returns.
    if (!d->statusTable.store(kivo_appdc_conference_free_context(), caller, std::move(callback))) {
        KIVO_LOG(kModule, "[%s][%s] fail to free session");
        return false;
    }
    return true;
}

bool KivoConferenceService::addAttendeeToConference(uint id, const QString &email, QPointer<QObject> caller,
                                                    AttendeesCallback callback)
{
    KIVO_LOG(kModule, "[%s][%s] id:%u, email: %s", id, email.toUtf8().constData());
    // The JSON bytes are a temporary that lives until the end of the full expression, so the
    // pointer stays valid throughout the C call. The same pattern is used wherever constData is
    // taken inside an argument.
    if (!d->selectionTable.store(kivo_appdc_conference_add_attendee(attendeeBody(id, email).constData()), caller,
                                 std::move(callback))) {
        KIVO_LOG(kModule, "[%s][%s] fail to add attendee");
        return false;
    }
    return true;
}

bool KivoConferenceService::reduceAttendeeToConference(uint id, const QString &email, QPointer<QObject> caller,
                                                       AttendeesCallback callback)
{
    KIVO_LOG(kModule, "[%s][%s] id:%u, email: %s", id, email.toUtf8().constData());
    // Sends the same id and email body as addAttendeeToConference, so an attendee is named in the
    // same way for adding and removing.
    if (!d->selectionTable.store(kivo_appdc_conference_reduce_attendee(attendeeBody(id, email).constData()), caller,
                                 std::move(callback))) {
        KIVO_LOG(kModule, "[%s][%s] fail to reduce attendee");
        return false;
    }
    return true;
}

bool KivoConferenceService::addDepartmentToConference(uint id, QPointer<QObject> caller, AttendeesCallback callback)
{
    KIVO_LOG(kModule, "[%s][%s] id:%u", id);
    // A department is named by its number alone, so no JSON body is needed. The callback has the
    // same type as for single attendees and goes into the same selectionTable.
    if (!d->selectionTable.store(kivo_appdc_conference_add_department(id), caller, std::move(callback))) {
        KIVO_LOG(kModule, "[%s][%s] fail to add deparentment");
        return false;
    }
    return true;
}

bool KivoConferenceService::reduceDepartmentToConference(uint id, QPointer<QObject> caller,
                                                         AttendeesCallback callback)
{
    KIVO_LOG(kModule, "[%s][%s] id:%u", id);
    // The removing side of addDepartmentToConference, again with the bare id and the shared
    // selectionTable.
    if (!d->selectionTable.store(kivo_appdc_conference_reduce_department(id), caller, std::move(callback))) {
        KIVO_LOG(kModule, "[%s][%s] fail to reduce deparentment");
        return false;
    }
    return true;
}

bool KivoConferenceService::querySelectedAttendees(QPointer<QObject> caller, AttendeesCallback callback)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Reads the selection that the add and reduce calls work on. queryAttendees is a separate
    // request with a table of its own, though its callback type is the same.
    if (!d->selectionTable.store(kivo_appdc_conference_get_selected_members(), caller, std::move(callback))) {
        KIVO_LOG(kModule, "[%s][%s] fail to get attendees");
        return false;
    }
    return true;
}

bool KivoConferenceService::restoreSelectedAttendees(QPointer<QObject> caller, AttendeesCallback callback)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Counterpart of saveSelectedAttendees. Unlike saving, it takes a callback, which uses the
    // same attendee-list form as the other selection requests.
    if (!d->selectionTable.store(kivo_appdc_conference_restore_selection(), caller, std::move(callback))) {
        KIVO_LOG(kModule, "[%s][%s] fail to get attendees");
        return false;
    }
    return true;
}

bool KivoConferenceService::saveSelectedAttendees()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // No callback is stored, so the return value is all the caller learns: 0 counts as failure,
    // and any other value is dropped.
    if (kivo_appdc_conference_save_selection() == 0) {
        KIVO_LOG(kModule, "[%s][%s] fail to save selected attendees");
        return false;
    }
    return true;
}

bool KivoConferenceService::queryAttendees(QPointer<QObject> caller, AttendeesCallback callback)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Uses attendeesTable instead of selectionTable, which keeps this request apart from the ones
    // that edit or read the selection.
    if (!d->attendeesTable.store(kivo_appdc_conference_get_attendees(), caller, std::move(callback))) {
        KIVO_LOG(kModule, "[%s][%s] fail to get attendees");
        return false;
    }
    return true;
}

bool KivoConferenceService::queryAttendHistoryRecord(
    QPointer<QObject> caller, std::function<void(int, QVector<QPair<QString, QString>>)> callback)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // The callback receives the history as pairs of strings. deleteAttendHistoryRecord removes an
    // entry by its room number.
    if (!d->historyTable.store(kivo_appdc_conference_room_history(), caller, std::move(callback))) {
        KIVO_LOG(kModule, "[%s][%s] fail to query attend history record");
        return false;
    }
    return true;
}

bool KivoConferenceService::deleteAttendHistoryRecord(const QString &roomNumber)
{
    const QByteArray number = roomNumber.toUtf8();
    KIVO_LOG(kModule, "[%s][%s] room number:%s", number.constData());
    // An empty room number names no entry, so it counts as success and no request is made.
    if (roomNumber.isEmpty())
        return true;
    // As in saveSelectedAttendees, 0 means failure and no callback is registered.
    if (kivo_appdc_conference_delete_room_history(number.constData()) == 0) {
        KIVO_LOG(kModule, "[%s][%s] fail to delete attend history record");
        return false;
    }
    return true;
}

bool KivoConferenceService::queryAvaliableRoom(const QDateTime &begin, const QDateTime &end,
                                               const QString &conferenceId, QPointer<QObject> caller,
                                               std::function<void(int, QVector<KivoConferenceRoom>)> callback)
{
    const QByteArray id = conferenceId.toUtf8();
    KIVO_LOG(kModule, "[%s][%s] from %s to %s, conferenceId: %s", logText(begin).constData(), logText(end).constData(),
             id.constData());
    // The period is converted without a null check, so begin and end must be valid. The conference
    // id may be empty and is then sent as an empty string.
    const KivoSeq seq =
        kivo_appdc_conference_room_query_available(begin.toMSecsSinceEpoch(), end.toMSecsSinceEpoch(), id.constData());
    if (!d->roomTable.store(seq, caller, std::move(callback))) {
        KIVO_LOG(kModule, "[%s][%s] fail to query avaliable room");
        return false;
    }
    return true;
}

bool KivoConferenceService::queryRoomSchedule(
    const QDateTime &begin, const QDateTime &end, QPointer<QObject> caller,
    std::function<void(int, QVector<ConferenceService::KivoConferenceRoomSchdule>)> callback)
{
    KIVO_LOG(kModule, "[%s][%s] from %s to %s", logText(begin).constData(), logText(end).constData());
    // Covers the period for rooms in general: no room or conference id is passed, and the callback
    // gets one schedule per room in a vector. Both times must be valid.
    const KivoSeq seq =
        kivo_appdc_conference_room_query_schedule(begin.toMSecsSinceEpoch(), end.toMSecsSinceEpoch());
    if (!d->roomScheduleTable.store(seq, caller, std::move(callback))) {
        KIVO_LOG(kModule, "[%s][%s] fail to query room schedule");
        return false;
    }
    return true;
}

bool KivoConferenceService::attendConference(const QString &tokenId, const QString &password, bool recordHistory,
                                             QPointer<QObject> caller,
                                             std::function<void(int, KivoConferenceModel, QString)> callback)
{
    // Errors held back for a sign-in no longer matter once the user joins a meeting.
    if (KivoAppMiscService *appMisc = KivoCoreService::instance()->appMiscService())
        appMisc->enablePendingAppdcLoginedErrorCode(false);
    // The password appears masked in the log only; the call below gets the real text.
    KIVO_LOG(kModule, "[%s][%s] token id:%s, password:%s", tokenId.toUtf8().constData(),
             kivoMask(password).toUtf8().constData());
    // The C interface takes the history choice as 1 or 0. Both strings are temporaries that live
    // until this statement ends, which is long enough for the call but not for keeping their
    // pointers.
    const KivoSeq seq =
        kivo_appdc_conference_attend(tokenId.toUtf8().constData(), password.toUtf8().constData(), recordHistory ? 1 : 0);
    if (!d->attendTable.store(seq, caller, std::move(callback))) {
        KIVO_LOG(kModule, "[%s][%s] fail to attend conference");
        return false;
    }
    return true;
}

bool KivoConferenceService::quitConference(QPointer<QObject> caller, std::function<void(int)> callback)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Takes no room id, unlike endConference, lockConference and unlockConference, which name the
    // room they act on.
    if (!d->statusTable.store(kivo_appdc_conference_quit(), caller, std::move(callback))) {
        KIVO_LOG(kModule, "[%s][%s] fail to quit conference");
        return false;
    }
    return true;
}

bool KivoConferenceService::endConference(const QString &roomId, QPointer<QObject> caller,
                                          std::function<void(int)> callback)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // The callback gets only a code, so this request shares statusTable with quitting, locking and
    // unlocking.
    if (!d->statusTable.store(kivo_appdc_conference_end(roomId.toUtf8().constData()), caller, std::move(callback))) {
        KIVO_LOG(kModule, "[%s][%s] fail to end conference");
        return false;
    }
    return true;
}

bool KivoConferenceService::lockConference(const QString &roomId, QPointer<QObject> caller,
                                           std::function<void(int)> callback)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // A true result means the lock request was registered, not that the room is locked; that is
    // known only once the callback reports its code.
    if (!d->statusTable.store(kivo_appdc_conference_lock(roomId.toUtf8().constData()), caller, std::move(callback))) {
        KIVO_LOG(kModule, "[%s][%s] fail to lock conference");
        return false;
    }
    return true;
}

bool KivoConferenceService::unlockConference(const QString &roomId, QPointer<QObject> caller,
                                             std::function<void(int)> callback)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Mirrors lockConference with the opposite call. The two are separate requests, so a caller
    // that toggles quickly should wait for the first callback before relying on the state.
    if (!d->statusTable.store(kivo_appdc_conference_unlock(roomId.toUtf8().constData()), caller,
                              std::move(callback))) {
        KIVO_LOG(kModule, "[%s][%s] fail to unlock conference");
        return false;
    }
    return true;
}

void KivoConferenceService::queryConferenceStatus(const QString &roomId)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // No callback is taken and nothing is returned, so a failed call shows up only in the log.
    if (kivo_appdc_conference_query_status(roomId.toUtf8().constData()) == 0)
        KIVO_LOG(kModule, "[%s][%s] fail to queryConferenceStatus");
}

QString KivoConferenceService::joinErrorMessage(int code)
{
    // An unknown code gives an empty string, so a caller that shows the text needs its own
    // fallback.
    return KivoConferenceRules::joinErrorMessage(code);
}

KivoConferenceModel KivoConferenceService::buildConferenceModel(
    const QString &subject, const QDateTime &beginTime, qint32 durationMinutes, const QString &password,
    const KivoConferenceRecurrence &recurrence, const QVector<KivoConferenceAttendee> &attendees,
    const KivoConferenceSettings &settings, const KivoConferenceRoom &room,
    const QSharedPointer<AccountService::KivoAccountModel> &signedIn)
{
    // Nothing is sent here. The caller gets a record that it can still adjust before passing it to
    // createConference.
    return KivoConferenceRules::buildConferenceModel(subject, beginTime, durationMinutes, password, recurrence,
                                                     attendees, settings, room, signedIn);
}

KivoConferenceModel KivoConferenceService::buildUpdatedConferenceModel(
    const QString &conferenceId, const QString &subject, const QDateTime &beginTime, qint32 durationMinutes,
    const QString &password, const KivoConferenceRecurrence &recurrence, const KivoConferenceAttendee &host,
    const QVector<KivoConferenceAttendee> &attendees, const KivoConferenceSettings &settings,
    const KivoConferenceRoom &room, const QString &instanceId, qint32 updateFlag)
{
    // Takes the host as given, while buildConferenceModel derives it from the signed-in account,
    // so an update does not change the host to whoever edits the conference.
    return KivoConferenceRules::buildUpdatedConferenceModel(conferenceId, subject, beginTime, durationMinutes,
                                                            password, recurrence, host, attendees, settings, room,
                                                            instanceId, updateFlag);
}

KivoConferenceRecurrence KivoConferenceService::makeWeeklyRecurrence()
{
    return KivoConferenceRules::makeWeeklyRecurrence();
}

QString KivoConferenceService::createConferenceJson(const KivoConferenceModel &model)
{
    // createConference uses this same function, so the text returned here equals the body it sends
    // for the same record.
    return KivoConferenceRules::createConferenceJson(model);
}

QString KivoConferenceService::updateConferenceJson(const KivoConferenceModel &model)
{
    // Likewise the body that updateConference sends. It contains the password in plain form, so it
    // must be masked before it is logged.
    return KivoConferenceRules::updateConferenceJson(model);
}
