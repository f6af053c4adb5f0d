// Conference requests of the local backend: the editing context with its attendee selection,
// schedules, details, create/update/delete with weekly repetition, joining (attend record and
// room token), leave/end/lock/unlock/status, attendance history and meeting rooms.
#include "platform/kivoappdc/kivoappdcexport.h"
#include "platform/oscompat/kivojsonreader.h"

#include "platform/kivoappdc/kivoappdcattempts.h"
#include "platform/kivoappdc/kivoappdccontext.h"

#include "platform/kivoappdc/kivoappdcrecordmaps.h"
#include "platform/kivoappdc/kivoappdcrooms.h"
#include "platform/kivoappdc/kivoappdcsession.h"
#include "platform/kivoappdc/kivoappdcstate.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "platform/localbackend/kivolocalroomtoken.h"

#include <QDateTime>
#include <QJsonArray>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>

namespace {

// Codes the home and scheduling screens know.
constexpr int kErrUnauthorized = KIVO_APPDC_ERR_NOT_ALLOWED;
// Answered when meetingRow finds nothing for the id, number or token given.
// kivo_appdc_conference_query_status also answers it for a meeting that exists but was not joined
// by the unsigned client asking, so the two cases look the same to that client.
constexpr int kErrNotExisted = KIVO_APPDC_ERR_CONFERENCE_NOT_EXISTING;
// Joining answers this for an ended meeting; updating answers it for an ended and for a cancelled
// one alike. The separate cancelled code below is used by joining alone.
constexpr int kErrEnded = KIVO_APPDC_ERR_CONFERENCE_ENDED;
constexpr int kErrPassword = KIVO_APPDC_ERR_CONFERENCE_PASSWORD;
constexpr int kErrPasswordNeeded = KIVO_APPDC_ERR_CONFERENCE_PASSWORD_NEEDED;
// Attend status: the platform of a desktop client, the kind this library serves.
constexpr int kPlatformDesktop = 1;
// Room problems of saving a meeting, as the scheduling form knows them.
constexpr int kErrRoomOccupied = KIVO_APPDC_ERR_ROOM_OCCUPIED;
// Covers an unknown room as well as one that belongs to another company: roomOfCompany looks both
// facts up in one query and cannot tell them apart.
constexpr int kErrRoomNotExisted = KIVO_APPDC_ERR_ROOM_NOT_EXISTING;
constexpr int kErrCancelled = KIVO_APPDC_ERR_CONFERENCE_CANCELLED;

// The four states are separate bits, so the schedule query can test them against a filter with a
// bitwise and: 1 + 2 + 4 = 7 takes everything but cancelled meetings. The SQL in roomBusy and in
// the room schedule spells the first two out as IN (1, 2), so a change of these values has to be
// made there too.
constexpr int kStatusNotStarted = 1;
constexpr int kStatusInProgress = 2;
constexpr int kStatusEnded = 4;
constexpr int kStatusCancelled = 8;

// Has to be 64 bits wide because it is multiplied by the occurrence index: the last index, 51,
// gives 30,844,800,000 ms, far beyond a 32-bit int.
constexpr qint64 kWeekMs = 7LL * 24 * 3600 * 1000;
// Bounds a series that has no end date. The indexes run from 0 to 51, so the last occurrence lies
// 51 weeks after the first. Removed occurrences use up their index as well; a series with two
// exceptions and no end yields 50 entries, not 52.
constexpr int kMaxOccurrences = 52;

// What the user has picked, kept in the form it was picked. A department stands here by its own id
// only; the departments below it and their members are worked out from the store each time the
// selection is read, so a change in the company's structure shows at the next read. A member may
// be picked directly and be covered by a department at once.
struct Selection
{
    QSet<quint32> members;
    QSet<quint32> departments;
    QSet<QString> mails; // invited by mail only
};

// State that outlives a single request: the selection being edited, its saved copy, and the
// meeting joined last. The usual pattern is to lock, copy out or change a field, unlock, and only
// then query the store.
struct ConferenceState
{
    // Guards every other field of this struct. A QMutex is not recursive by default, so a function
    // holding it must not call selectionResult, which locks it again; that is why the change
    // functions close their locked block before they build the answer.
    QMutex mutex;
    Selection current;
    // Snapshot written by save_selection and copied back by restore_selection. Creating or freeing
    // the context empties it together with the current selection, so a restore cannot bring back
    // picks from an earlier editing session.
    Selection saved;
    QString attendedMeeting; // meeting id of the meeting this device is in
    // Number of the same meeting as attendedMeeting. The two are set together by a successful join
    // and cleared together by leaving or ending; an empty number is what the attend status reports
    // as being in no meeting.
    QString attendedNumber;
};

// Kept per client: a server serves many.
ConferenceState &conferenceState()
{
    return KivoAppDCContext::current()->part<ConferenceState>();
}

// Epoch milliseconds, the unit of the begin, created and updated columns. Durations are stored in
// minutes instead, hence the factor 60000 wherever the two meet.
qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Takes whichever handle the caller has, so the exported functions need not know which kind they
// were given. A meeting made by insertMeeting with number 123456789 has the id c123456789 and the
// token 123456789, and all of these find the same row. The answer is an empty map when nothing
// matches, and callers must test for that before they use a column.
QVariantMap meetingRow(const QString &idOrNumber)
{
    return KivoLocalBackend::row(QStringLiteral("SELECT * FROM meetings WHERE id = ? OR number = ? OR token_id = ?"),
                                 {idOrNumber, idOrNumber, idOrNumber});
}

// The body column keeps the whole create or update request as compact JSON. Values that SQL has to
// search or compare have columns of their own; the attendees as sent and the settings are read
// back from here.
QJsonObject bodyOf(const QVariantMap &row)
{
    return KivoJsonReader::read(row.value(QStringLiteral("body")).toByteArray()).object();
}

// Only the value 1 means weekly. A row with any other value, 0 included, is treated as a single
// meeting everywhere in this code.
bool repeatsWeekly(const QVariantMap &row)
{
    return row.value(QStringLiteral("repeat_type")).toInt() == 1;
}

// The upper bound of bounded is exclusive, so numbers run from 100000000 to 999999999: nine
// digits, without a leading zero that could get lost. Each draw is looked up through meetingRow,
// which also compares token ids, and is drawn again as long as some meeting holds it.
QString newNumber()
{
    for (;;) {
        const QString number = QString::number(100000000 + QRandomGenerator::system()->bounded(900000000));
        if (meetingRow(number).isEmpty())
            return number;
    }
}

// A member as a meeting shows it: id, name, mobile number and mail address.
QJsonObject memberObject(quint32 memberId)
{
    // An id without a member row still gives an object, with the id and an empty name.
    // conferenceObject takes the empty name as the sign that the member cannot be looked up.
    const QVariantMap member = KivoAppDCSession::memberRow(memberId);
    QJsonObject o;
    o.insert(QStringLiteral("id"), static_cast<qint64>(memberId));
    o.insert(QStringLiteral("name"), member.value(QStringLiteral("name")).toString());
    o.insert(QStringLiteral("cellphone"), member.value(QStringLiteral("cellphone")).toString());
    o.insert(QStringLiteral("email"), member.value(QStringLiteral("email")).toString());
    return o;
}

// The host of a meeting as `viewer` sees it: the mobile number and mail address, like those of
// the attendees, go to the host only; everybody else gets the id and the name.
QJsonObject hostObject(quint32 hostId, quint32 viewer)
{
    QJsonObject o = memberObject(hostId);
    // The test for 0 comes first because 0 stands for a viewer who is not signed in. Without it, a
    // meeting whose host id is 0 would count such a viewer as its host and keep the contact
    // fields.
    if (viewer == 0 || viewer != hostId) {
        o.remove(QStringLiteral("cellphone"));
        o.remove(QStringLiteral("email"));
    }
    return o;
}

// Gives an empty object for an unknown room and for id 0 if no such row exists; conferenceObject
// then leaves the room out. The id goes out under two keys because requests are read by different
// ones: insertMeeting takes real_id, while updating a whole meeting takes id, so a client can send
// this object back in either request.
QJsonObject roomObject(int roomId)
{
    const QVariantMap room = KivoLocalBackend::row(QStringLiteral("SELECT * FROM rooms WHERE id = ?"), {roomId});
    QJsonObject o;
    if (room.isEmpty())
        return o;
    o.insert(QStringLiteral("real_id"), roomId);
    o.insert(QStringLiteral("id"), roomId);
    o.insert(QStringLiteral("name"), room.value(QStringLiteral("name")).toString());
    o.insert(QStringLiteral("capacity"), room.value(QStringLiteral("capacity")).toInt());
    return o;
}

// One date on which a meeting takes place. The instance id of a weekly series is built from the
// meeting id and the week index, such as c123456789_3 for the fourth week; a single meeting uses
// the value of its instance_id column.
struct Occurrence
{
    QString instanceId;
    qint64 beginMs = 0;
};

// Expands a meeting into its dates, earliest first. Other functions lean on that order:
// occurrenceBegin takes the first entry as the default, and occurrenceStatus walks the list to
// find the occurrence that was held. A single meeting gives exactly one entry; a series gives an
// empty list when each of its weeks has been removed.
QList<Occurrence> occurrencesOf(const QVariantMap &row)
{
    QList<Occurrence> list;
    const QString id = row.value(QStringLiteral("id")).toString();
    const qint64 begin = row.value(QStringLiteral("begin_ms")).toLongLong();
    if (!repeatsWeekly(row)) {
        list.append(Occurrence{row.value(QStringLiteral("instance_id")).toString(), begin});
        return list;
    }
    // The exceptions are loaded once into a set, so the loop below needs no query per week.
    QSet<QString> removed;
    for (const QVariantMap &e : KivoLocalBackend::rows(QStringLiteral("SELECT instance_id FROM meeting_exceptions WHERE meeting_id = ?"),
                                                       {id}))
        removed.insert(e.value(QStringLiteral("instance_id")).toString());
    // The end is inclusive: an occurrence that begins exactly at this time still belongs to the
    // series. A value of 0 means no end, which leaves kMaxOccurrences as the only limit. Stopping
    // at the first date past the end is right because the dates only grow.
    const qint64 repeatEnd = row.value(QStringLiteral("repeat_end_ms")).toLongLong();
    for (int k = 0; k < kMaxOccurrences; ++k) {
        const qint64 at = begin + k * kWeekMs;
        if (repeatEnd > 0 && at > repeatEnd)
            break;
        // The suffix is the week index, not the position in the list. With week 1 removed, the
        // list runs _0, _2, _3, so the remaining ids do not shift and the rows in
        // meeting_exceptions keep pointing at the weeks they were written for.
        const QString instance = QStringLiteral("%1_%2").arg(id).arg(k);
        if (!removed.contains(instance))
            list.append(Occurrence{instance, at});
    }
    return list;
}

// Without an instance id the first remaining occurrence is taken. An id that matches nothing, for
// instance that of a removed week, falls back to the begin of the meeting row, so there is a time
// to answer even for an empty list.
qint64 occurrenceBegin(const QVariantMap &row, const QList<Occurrence> &all, const QString &instanceId)
{
    for (const Occurrence &o : all) {
        if (instanceId.isEmpty() || o.instanceId == instanceId)
            return o.beginMs;
    }
    return row.value(QStringLiteral("begin_ms")).toLongLong();
}

// The status of one occurrence. A weekly series keeps one status: the occurrence that was held
// (the one the series was started for, or the last one begun before it ended) carries it;
// the occurrences after it have not started yet and the ones before it are over.
int occurrenceStatus(const QVariantMap &row, qint64 beginMs, const QList<Occurrence> &all)
{
    const int status = row.value(QStringLiteral("status")).toInt();
    // A series not started or cancelled has that status on all its dates, and so has a single
    // meeting; only a series in progress or ended needs the split into before, held and after. The
    // test for an empty list also protects the constFirst and constLast calls below.
    if (!repeatsWeekly(row) || (status != kStatusInProgress && status != kStatusEnded) || all.isEmpty())
        return status;
    // The time stored with the row serves as the moment of the start or of the end, and the held
    // occurrence is found by comparing it with the dates of the series.
    const qint64 changed = row.value(QStringLiteral("updated_ms")).toLongLong();
    const qint64 length = row.value(QStringLiteral("duration_min")).toLongLong() * 60000;
    // Stays in force for an ended series if no occurrence had begun by the time of the change.
    qint64 held = all.constFirst().beginMs;
    if (status == kStatusInProgress) {
        // Started for the first occurrence not over yet at the start (early joins included).
        held = all.constLast().beginMs;
        // For a one-hour meeting on Mondays at 10:00, started on the second Monday at 9:50: the
        // first occurrence was over a week earlier at 11:00 and is passed by, the second ends
        // today at 11:00, which is later than 9:50, so it is the held one. If the start lies after
        // the end of each occurrence, the last one set above remains.
        for (const Occurrence &o : all) {
            if (o.beginMs + length > changed) {
                held = o.beginMs;
                break;
            }
        }
    } else {
        // Runs through the whole list on purpose: each occurrence begun by then overwrites the one
        // before, and the latest wins. If the Monday meeting ended on the second Monday at 11:05,
        // that date carries the ended status, the first Monday counts as ended and the third as
        // not started.
        for (const Occurrence &o : all) {
            if (o.beginMs <= changed)
                held = o.beginMs;
        }
    }
    if (beginMs == held)
        return status;
    return beginMs > held ? kStatusNotStarted : kStatusEnded;
}

// The conference object of one occurrence (all: the occurrences of its meeting).
QJsonObject conferenceObject(const QVariantMap &row, const QList<Occurrence> &all, const QString &instanceId,
                             qint64 beginMs, quint32 viewer)
{
    // The status of this one date, not the status column of the row, so the entries of one weekly
    // series can show different states in the same list.
    const int status = occurrenceStatus(row, beginMs, all);
    const QJsonObject body = bodyOf(row);
    const quint32 hostId = row.value(QStringLiteral("host_id")).toUInt();
    QJsonObject o;
    o.insert(QStringLiteral("id"), row.value(QStringLiteral("id")).toString());
    o.insert(QStringLiteral("instance_id"), instanceId);
    o.insert(QStringLiteral("con_token_id"), row.value(QStringLiteral("token_id")).toString());
    o.insert(QStringLiteral("status"), status);
    // Tells only that a password exists. Its text is not put in this object;
    // kivo_appdc_conference_get_password answers it after a check of its own.
    o.insert(QStringLiteral("encrypted"), !row.value(QStringLiteral("password")).toString().isEmpty());
    o.insert(QStringLiteral("subject"), row.value(QStringLiteral("title")).toString());
    o.insert(QStringLiteral("begin_timestamp"), beginMs);
    o.insert(QStringLiteral("create_timestamp"), row.value(QStringLiteral("created_ms")).toLongLong());
    o.insert(QStringLiteral("duration"), row.value(QStringLiteral("duration_min")).toInt());
    o.insert(QStringLiteral("host"), hostObject(hostId, viewer));
    const QJsonArray attendees = body.value(QStringLiteral("attendees")).toArray();
    // Phone numbers and mail addresses of the attendees go to the host only (each attendee
    // still sees its own).
    const bool viewerIsHost = viewer != 0 && viewer == hostId;
    // Looked up only when it can matter. The host sees all contact data anyway, and a viewer who
    // is not signed in has no address to compare; in both cases the text stays empty, and the test
    // further down keeps it from matching.
    const QString viewerMail = viewerIsHost || viewer == 0
                                   ? QString()
                                   : KivoAppDCSession::memberRow(viewer).value(QStringLiteral("email")).toString();
    QJsonArray full;
    // Remembers whether the host is also in the attendee list, so that the count below includes
    // the host exactly once. Three attendees without the host count as 4; three of whom one is the
    // host count as 3. A meeting without a host id gets nothing added.
    bool hostListed = false;
    for (const QJsonValue &v : attendees) {
        QJsonObject a = v.toObject();
        const quint32 id = static_cast<quint32>(a.value(QStringLiteral("id")).toDouble());
        hostListed = hostListed || (id != 0 && id == hostId);
        if (id != 0) {
            // The member's present data replaces what the request stored, so a changed name or
            // number shows in older meetings too. If the member cannot be found, the stored entry
            // stays as it is, and the list does not lose a person.
            const QJsonObject member = memberObject(id);
            if (!member.value(QStringLiteral("name")).toString().isEmpty())
                a = member;
        }
        // An attendee with an id is compared by id alone. One invited by mail has id 0 and is
        // compared by address without regard to case, the way meetingsOf and hostOrInvited do it
        // in SQL.
        const bool isViewer = (id != 0 && id == viewer)
                              || (id == 0 && !viewerMail.isEmpty()
                                  && a.value(QStringLiteral("email")).toString().compare(viewerMail, Qt::CaseInsensitive) == 0);
        if (!viewerIsHost && !isViewer) {
            a.remove(QStringLiteral("cellphone"));
            a.remove(QStringLiteral("email"));
        }
        full.append(a);
    }
    o.insert(QStringLiteral("attendees"), full);
    // Everyone taking part, the host included (the form counts the host as well).
    o.insert(QStringLiteral("attendee_count"), full.size() + (hostListed || hostId == 0 ? 0 : 1));
    // The room key is left out altogether when the meeting has no room or the room can no longer
    // be found.
    const QJsonObject room = roomObject(row.value(QStringLiteral("room_id")).toInt());
    if (!room.isEmpty())
        o.insert(QStringLiteral("room"), room);
    QJsonObject settings = body.value(QStringLiteral("settings")).toObject();
    o.insert(QStringLiteral("settings"), settings);
    o.insert(QStringLiteral("enable_wait"), settings.value(QStringLiteral("enable_wait")).toBool());
    o.insert(QStringLiteral("enable_wait_setting"), true);
    // Present for a weekly series only; a client can tell a single meeting by the missing key. The
    // shape is the one insertMeeting reads from a request.
    if (repeatsWeekly(row))
        o.insert(QStringLiteral("recurrence"), QJsonObject{{QStringLiteral("freq"), QStringLiteral("weekly")}});
    // Matches the rule that the update and delete requests enforce themselves: they compare the
    // host id again and do not rely on this flag.
    o.insert(QStringLiteral("can_modify"), viewer != 0 && viewer == hostId);
    if (status == kStatusInProgress)
        o.insert(QStringLiteral("meeting_begintimestamp"), row.value(QStringLiteral("updated_ms")).toLongLong());
    return o;
}

// Meetings the member hosts or is invited to.
QList<QVariantMap> meetingsOf(quint32 member)
{
    // The left join keeps meetings that have no attendee rows, so a host finds a meeting nobody
    // was invited to. DISTINCT folds the duplicates that appear when several attendee rows of one
    // meeting match, or when the host's meeting has many attendees. Meetings of every status come
    // back; callers filter them.
    const QVariantMap me = KivoAppDCSession::memberRow(member);
    const QString mail = me.value(QStringLiteral("email")).toString();
    return KivoLocalBackend::rows(
        QStringLiteral("SELECT DISTINCT m.* FROM meetings m LEFT JOIN meeting_attendees a ON a.meeting_id = m.id"
                       " WHERE m.host_id = ? OR a.member_id = ? OR (a.email != '' AND lower(a.email) = lower(?))"),
        {member, member, mail});
}

// The member hosts the meeting or is among its invited attendees (by id or by mail address).
bool hostOrInvited(const QVariantMap &row, quint32 member)
{
    // Needed for more than speed: storeAttendees writes member id 0 for people invited by mail, so
    // a caller who is not signed in would otherwise match the first such row and count as invited.
    if (member == 0)
        return false;
    // The host need not be in the attendee list, so this is tested apart from it.
    if (row.value(QStringLiteral("host_id")).toUInt() == member)
        return true;
    const QString mail = KivoAppDCSession::memberRow(member).value(QStringLiteral("email")).toString();
    return !KivoLocalBackend::row(QStringLiteral("SELECT 1 AS hit FROM meeting_attendees WHERE meeting_id = ? AND (member_id = ?"
                                                 " OR (email != '' AND lower(email) = lower(?)))"),
                                  {row.value(QStringLiteral("id")), member, mail})
                .isEmpty();
}

// Checks a time span against each occurrence of the meetings that use the room and are not started
// or in progress. exceptMeeting leaves out the meeting being edited, which would otherwise collide
// with its own old time. byWhom receives the title of the first collision found and is not touched
// when the room is free. Room 0 means no room and is never busy.
bool roomBusy(int roomId, qint64 begin, qint64 end, const QString &exceptMeeting, QString *byWhom = nullptr)
{
    if (roomId == 0)
        return false;
    const QList<QVariantMap> rows = KivoLocalBackend::rows(
        QStringLiteral("SELECT * FROM meetings WHERE room_id = ? AND id != ? AND status IN (1, 2)"), {roomId, exceptMeeting});
    for (const QVariantMap &row : rows) {
        const qint64 length = row.value(QStringLiteral("duration_min")).toLongLong() * 60000;
        for (const Occurrence &o : occurrencesOf(row)) {
            // Both spans include their begin and exclude their end, so meetings may follow each
            // other directly. With a booking from 10:00 to 11:00, a request for 11:00 to 12:00
            // fails the second comparison and is free, while one for 10:59 to 12:00 passes both
            // and is refused.
            if (o.beginMs < end && begin < o.beginMs + length) {
                if (byWhom)
                    *byWhom = row.value(QStringLiteral("title")).toString();
                return true;
            }
        }
    }
    return false;
}

// No room (0), or a room of the member's company.
bool roomOfCompany(int roomId, quint32 member)
{
    if (roomId == 0)
        return true;
    return !KivoLocalBackend::row(QStringLiteral("SELECT id FROM rooms WHERE id = ? AND company_id = ?"),
                                  {roomId, KivoAppDCSession::companyOf(member)})
                .isEmpty();
}

// Ids of the meeting rooms of the member's company, in order.
QList<int> companyRooms(quint32 member)
{
    QList<int> ids;
    for (const QVariantMap &row : KivoLocalBackend::rows(QStringLiteral("SELECT id FROM rooms WHERE company_id = ? ORDER BY id"),
                                                         {KivoAppDCSession::companyOf(member)}))
        ids << row.value(QStringLiteral("id")).toInt();
    return ids;
}

// Replaces the whole list. These rows are the searchable copy of the attendees in the meeting's
// body: meetingsOf and hostOrInvited query the rows, whereas conferenceObject shows the body. Both
// must be written from the same array, or a person could be listed without finding the meeting, or
// the other way round.
void storeAttendees(const QString &meetingId, const QJsonArray &attendees)
{
    KivoLocalBackend::exec(QStringLiteral("DELETE FROM meeting_attendees WHERE meeting_id = ?"), {meetingId});
    for (const QJsonValue &v : attendees) {
        const QJsonObject a = v.toObject();
        KivoLocalBackend::exec(QStringLiteral("INSERT INTO meeting_attendees (meeting_id, member_id, email, name) VALUES (?, ?, ?, ?)"),
                               {meetingId, static_cast<qint64>(a.value(QStringLiteral("id")).toDouble()),
                                a.value(QStringLiteral("email")).toString(), a.value(QStringLiteral("name")).toString()});
    }
}

// Creates a meeting from a create body; the new id, or empty with *error set.
QString insertMeeting(const QJsonObject &body, quint32 host, int *error)
{
    // A present-day time in milliseconds, such as 1,700,000,000,000, does not fit an int, so it is
    // read as a double, which holds whole numbers exactly up to 2^53. A missing value becomes 0
    // and is refused below.
    const qint64 begin = static_cast<qint64>(body.value(QStringLiteral("begin_timestamp")).toDouble());
    const int duration = body.value(QStringLiteral("duration")).toInt();
    // Allows 1 to 1439 minutes; a full day of 1440 is refused. An occurrence is therefore always
    // shorter than the week between two of them, and occurrences of one series cannot overlap.
    if (begin <= 0 || duration <= 0 || duration >= 24 * 60) {
        *error = KIVO_APPDC_ERR_BAD_ARGUMENT;
        return QString();
    }
    // A request without a room object ends up with 0 here, which the two checks below accept as a
    // meeting without a room.
    const int roomId = body.value(QStringLiteral("room")).toObject().value(QStringLiteral("real_id")).toInt();
    if (!roomOfCompany(roomId, host)) {
        *error = kErrRoomNotExisted;
        return QString();
    }
    if (roomBusy(roomId, begin, begin + duration * 60000LL, QString())) {
        *error = kErrRoomOccupied;
        return QString();
    }
    // Any other frequency, or none, makes a single meeting; no error is reported for it.
    const bool weekly = body.value(QStringLiteral("recurrence")).toObject().value(QStringLiteral("freq")).toString()
                        == QLatin1String("weekly");
    // Drawn only after all checks have passed. The id gets a letter in front, which keeps it
    // distinct from the number, while the number is also stored as the token id.
    const QString number = newNumber();
    const QString id = QStringLiteral("c") + number;
    const qint64 now = nowMs();
    // A meeting without a subject is listed under the name of its host.
    QString title = body.value(QStringLiteral("subject")).toString();
    if (title.isEmpty())
        title = KivoAppDCSession::memberRow(host).value(QStringLiteral("name")).toString();
    // A refused insert ends the function before any attendee row is written, so no rows are left
    // for a meeting that does not exist. The whole request goes into the body column, since the
    // settings and attendees are read back from it later.
    if (!KivoLocalBackend::exec(
            QStringLiteral("INSERT INTO meetings (id, instance_id, number, token_id, title, host_id, begin_ms, duration_min, status,"
                           " password, repeat_type, room_id, body, created_ms, updated_ms)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {id, QString(""), number, number, title, host, begin, duration, kStatusNotStarted,
             body.value(QStringLiteral("password")).toString(), weekly ? 1 : 0, roomId,
             QString::fromUtf8(kivoAppDCCompact(body)), now, now})) {
        *error = KIVO_APPDC_ERR_STORE;
        return QString();
    }
    storeAttendees(id, body.value(QStringLiteral("attendees")).toArray());
    *error = 0;
    return id;
}

// The departments `roots` and every department below them, each once, breadth first.
QList<quint32> departmentTree(QList<quint32> roots)
{
    // The list is its own work queue: children go to the end and are visited by the same loop
    // later. Starting from 1, with 2 and 3 below it and 4 below 2, it grows to 1, 2, 3, 4. The
    // contains test also ends the walk if departments refer to each other in a circle. The loop
    // counts by index because appending would invalidate iterators.
    for (int i = 0; i < roots.size(); ++i) {
        for (const QVariantMap &child : KivoLocalBackend::rows(
                 QStringLiteral("SELECT id FROM departments WHERE parent_id = ? ORDER BY id"), {roots.at(i)})) {
            const quint32 id = child.value(QStringLiteral("id")).toUInt();
            if (!roots.contains(id))
                roots.append(id);
        }
    }
    return roots;
}

// The members of those departments, department by department.
QList<quint32> departmentMembers(const QList<quint32> &departments)
{
    // A member row names one department, so as long as the list holds each department once, each
    // member comes out once.
    QList<quint32> members;
    for (quint32 department : departments) {
        for (const QVariantMap &m : KivoLocalBackend::rows(
                 QStringLiteral("SELECT id FROM members WHERE department_id = ? ORDER BY id"), {department}))
            members.append(m.value(QStringLiteral("id")).toUInt());
    }
    return members;
}

// Records of the current selection: a chosen department counts with the departments below it
// and all their members; what was just removed and is no longer covered is added unselected.
QVariantList selectionRecords(const Selection &selection, quint32 removedMember = 0, quint32 removedDepartment = 0)
{
    QVariantList records;
    QList<quint32> chosen = selection.departments.values();
    // The order of a QSet is not defined and can differ between runs. Sorting here and below gives
    // the same selection the same order of records every time.
    std::sort(chosen.begin(), chosen.end());
    QList<quint32> departments = departmentTree(chosen);
    std::sort(departments.begin(), departments.end());
    // Builds one entry for the client. is_user tells departments from people in the mixed list,
    // and selected_status tells the client whether to tick or clear the entry.
    auto departmentRecord = [](quint32 id, bool selected) {
        const QVariantMap d = KivoLocalBackend::row(QStringLiteral("SELECT id, name FROM departments WHERE id = ?"), {id});
        QVariantMap m;
        m.insert(QStringLiteral("id"), id);
        m.insert(QStringLiteral("name"), d.value(QStringLiteral("name")));
        m.insert(QStringLiteral("is_user"), false);
        m.insert(QStringLiteral("selected_status"), selected ? 1 : 0);
        return m;
    };
    for (quint32 id : departments)
        records.append(departmentRecord(id, true));
    // Departments that lost their cover with this removal. If 1 has the child 2 and both were
    // chosen, removing 1 leaves 2 covered by its own choice: the tree of 1 is 1 and 2, but only 1
    // is released and reported as unselected.
    QList<quint32> released;
    if (removedDepartment) {
        for (quint32 id : departmentTree({removedDepartment})) {
            if (!departments.contains(id)) {
                records.append(departmentRecord(id, false));
                released.append(id);
            }
        }
    }
    // Starts with the people picked directly and adds those covered by a department, without
    // duplicates. The complete list is needed again below to decide who is really out.
    QList<quint32> members = selection.members.values();
    for (quint32 id : departmentMembers(departments)) {
        if (!members.contains(id))
            members.append(id);
    }
    std::sort(members.begin(), members.end());
    for (quint32 id : members)
        records.append(KivoAppDCSession::memberRecordMap(KivoAppDCSession::memberRow(id), true));
    // Candidates for an unselected record, filtered by the loop below. If member 7 is removed but
    // belongs to a department that is still chosen, 7 is in the member list already and is
    // reported as selected only.
    QList<quint32> dropped = departmentMembers(released);
    if (removedMember)
        dropped.prepend(removedMember);
    for (quint32 id : dropped) {
        if (!members.contains(id))
            records.append(KivoAppDCSession::memberRecordMap(KivoAppDCSession::memberRow(id), false));
    }
    // Somebody invited by mail has no id; the address serves as the name as well, so the client
    // has something to show.
    QStringList mails = selection.mails.values();
    mails.sort();
    for (const QString &mail : mails) {
        QVariantMap m;
        m.insert(QStringLiteral("email"), mail);
        m.insert(QStringLiteral("name"), mail);
        m.insert(QStringLiteral("is_user"), true);
        m.insert(QStringLiteral("selected_status"), 1);
        records.append(m);
    }
    return records;
}

// Works on a copy taken under the lock, so the many store queries of selectionRecords do not hold
// up other users of the state. The two optional ids name what the caller has just removed and are
// passed on so that it can be reported as unselected.
KivoAppDCResult selectionResult(quint32 removedMember = 0, quint32 removedDepartment = 0)
{
    Selection copy;
    {
        QMutexLocker lock(&conferenceState().mutex);
        copy = conferenceState().current;
    }
    KivoAppDCResult r;
    r.answer.records = selectionRecords(copy, removedMember, removedDepartment);
    return r;
}

// Adds or removes one person, given by member id or by mail address. The request is checked in
// full before the state is touched, so a refused one leaves the selection unchanged.
KivoAppDCResult changeAttendee(const QString &json, bool add)
{
    NEED_STORE()
    bool ok = false;
    const QJsonObject o = kivoAppDCObject(json.toUtf8().constData(), &ok);
    if (!ok)
        return KivoAppDCResult::error(KIVO_APPDC_ERR_BAD_ARGUMENT);
    const quint32 id = static_cast<quint32>(o.value(QStringLiteral("id")).toDouble());
    // Trimmed for adding and removing alike, so that both come to the same key in the set. Upper
    // and lower case are kept and do matter there.
    const QString mail = o.value(QStringLiteral("email")).toString().trimmed();
    // An unknown member id is refused for removal as well as for adding. An entry with neither an
    // id nor an address names nobody and is refused next.
    if (id != 0 && KivoAppDCSession::memberRow(id).isEmpty())
        return KivoAppDCResult::error(KIVO_APPDC_ERR_BAD_ARGUMENT);
    if (id == 0 && mail.isEmpty())
        return KivoAppDCResult::error(KIVO_APPDC_ERR_BAD_ARGUMENT);
    {
        QMutexLocker lock(&conferenceState().mutex);
        Selection &s = conferenceState().current;
        // The id wins if the request carries both an id and an address. The casts to void are
        // required: insert and remove return different types, and the conditional operator needs
        // both branches to agree.
        if (id != 0)
            add ? (void)s.members.insert(id) : (void)s.members.remove(id);
        else
            add ? (void)s.mails.insert(mail) : (void)s.mails.remove(mail);
    }
    // Called after the locked block has ended, since it takes the same mutex. A removed member is
    // named so that it can be shown as unselected; after the removal of a mail address the id is
    // 0, and the address is simply absent from the records.
    return selectionResult(add ? 0 : id);
}

// Stores or drops the one department id; nothing is written for the departments below it. Removing
// a department that is only covered by a chosen parent therefore changes nothing, and the records
// still show it as selected.
KivoAppDCResult changeDepartment(quint32 id, bool add)
{
    NEED_STORE()
    if (KivoLocalBackend::row(QStringLiteral("SELECT id FROM departments WHERE id = ?"), {id}).isEmpty())
        return KivoAppDCResult::error(KIVO_APPDC_ERR_BAD_ARGUMENT);
    {
        QMutexLocker lock(&conferenceState().mutex);
        add ? (void)conferenceState().current.departments.insert(id) : (void)conferenceState().current.departments.remove(id);
    }
    return selectionResult(0, add ? 0 : id);
}

// The shared last step of locking, unlocking and ending; the permission checks belong to the
// callers. A column name cannot be a bound parameter in SQL and is put into the text, while the
// values are bound. The time is written along with the value; for an ended series,
// occurrenceStatus later reads it as the moment of the end.
KivoAppDCResult setRoomState(const QString &roomId, const char *column, int value)
{
    NEED_STORE()
    const QVariantMap row = meetingRow(roomId);
    if (row.isEmpty())
        return KivoAppDCResult::error(kErrNotExisted);
    // column is one of our own names, never outside input.
    KivoLocalBackend::exec(QStringLiteral("UPDATE meetings SET %1 = ?, updated_ms = ? WHERE id = ?").arg(QLatin1String(column)),
                           {value, nowMs(), row.value(QStringLiteral("id"))});
    return KivoAppDCResult::error(0);
}

// Locking and unlocking are decided by the meeting's room (the room control "locked"), ending
// by its rule for the end (KivoAppDCRooms: the running room, or one made from the meeting when
// it runs nowhere here, as after its end). Locking a locked meeting (unlocking an unlocked one)
// is answered with the code that names the state the meeting is already in.
KivoAppDCResult setLockState(const QString &roomId, bool locked, const std::shared_ptr<RiloRoom> &running)
{
    NEED_MEMBER(me)
    const QVariantMap row = meetingRow(roomId);
    if (row.isEmpty())
        return KivoAppDCResult::error(kErrNotExisted);
    // The decider is used for its verdict: the code asks it to apply the change and looks at the
    // error alone. What the meeting's row says is changed by setRoomState afterwards.
    RiloRoom decider = KivoAppDCRooms::deciding(running, row, {me});
    const QJsonObject control{{QStringLiteral("key"), RiloRoomProtocol::name(RiloRoomProtocol::Control::Locked)},
                              {QStringLiteral("value"), locked}};
    if (decider.apply(me, RiloRoomProtocol::Intent::Control, control).error != 0)
        return KivoAppDCResult::error(kErrUnauthorized);
    // Comes after the permission check, so a member who may not lock the meeting gets the refusal
    // whatever the present state is. Returning here also keeps a request that changes nothing from
    // writing a new time into the row.
    if ((row.value(QStringLiteral("lock_status")).toInt() != 0) == locked)
        return KivoAppDCResult::error(locked ? KIVO_APPDC_ERR_CONFERENCE_LOCKED : KIVO_APPDC_ERR_CONFERENCE_NOT_LOCKED);
    return setRoomState(roomId, "lock_status", locked ? 1 : 0);
}

// Follows the same steps as setLockState: find the meeting, let the room decide, write the row.
// For a weekly series the ended status applies to the occurrence that was held; attending can
// start the series again as long as a later one remains.
KivoAppDCResult endMeeting(const QString &roomId, const std::shared_ptr<RiloRoom> &running)
{
    NEED_MEMBER(me)
    const QVariantMap row = meetingRow(roomId);
    if (row.isEmpty())
        return KivoAppDCResult::error(kErrNotExisted);
    RiloRoom decider = KivoAppDCRooms::deciding(running, row, {me});
    if (decider.apply(me, RiloRoomProtocol::Intent::End, {}).error != 0)
        return KivoAppDCResult::error(kErrUnauthorized);
    return setRoomState(roomId, "status", kStatusEnded);
}

} // namespace

extern "C" {

// Begins an editing session with nothing selected. The attended meeting in the same state is left
// alone: it follows joining and leaving, and a user may plan a meeting while being in another.
KivoSeq kivo_appdc_conference_create_context(void)
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::ConferenceCreateContext, [] {
        QMutexLocker lock(&conferenceState().mutex);
        conferenceState().current = Selection();
        conferenceState().saved = Selection();
        return KivoAppDCResult::error(0);
    });
}

// Empties the same two selections as creating a context does, so neither picks nor a snapshot stay
// behind after the form is closed.
KivoSeq kivo_appdc_conference_free_context(void)
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::ConferenceFreeContext, [] {
        QMutexLocker lock(&conferenceState().mutex);
        conferenceState().current = Selection();
        conferenceState().saved = Selection();
        return KivoAppDCResult::error(0);
    });
}

KivoSeq kivo_appdc_conference_add_department(uint32_t departmentId)
{
    return KivoAppDCEngine::instance().request(__func__, {departmentId}, KivoAppDCReply::ConferenceAddDepartment,
                                               [departmentId] { return changeDepartment(departmentId, true); });
}

// The answer lists what is still covered as selected and what the removal released as unselected,
// so the client can update its ticks from one reply.
KivoSeq kivo_appdc_conference_reduce_department(uint32_t departmentId)
{
    return KivoAppDCEngine::instance().request(__func__, {departmentId}, KivoAppDCReply::ConferenceReduceDepartment,
                                               [departmentId] { return changeDepartment(departmentId, false); });
}

KivoSeq kivo_appdc_conference_add_attendee(const char *json)
{
    // The text becomes a QString before the request is made, and the lambda captures that QString
    // rather than the caller's pointer. The other functions here that take text do the same.
    const QString body = kivoAppDCText(json);
    return KivoAppDCEngine::instance().request(__func__, {body}, KivoAppDCReply::ConferenceAddAttendee,
                                               [body] { return changeAttendee(body, true); });
}

KivoSeq kivo_appdc_conference_reduce_attendee(const char *json)
{
    const QString body = kivoAppDCText(json);
    return KivoAppDCEngine::instance().request(__func__, {body}, KivoAppDCReply::ConferenceReduceAttendee,
                                               [body] { return changeAttendee(body, false); });
}

// Puts the snapshot back and answers with the complete selection. Nothing saved since the context
// was created means an empty result. Entries dropped by the restore are not listed as unselected,
// so a client has to take the records as the new whole, not as a change to the old one.
KivoSeq kivo_appdc_conference_restore_selection(void)
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::ConferenceRestoreSelection, [] {
        NEED_STORE()
        {
            QMutexLocker lock(&conferenceState().mutex);
            conferenceState().current = conferenceState().saved;
        }
        return selectionResult();
    });
}

KivoSeq kivo_appdc_conference_get_selected_members(void)
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::ConferenceSelectedMembers, [] {
        NEED_STORE()
        return selectionResult();
    });
}

// Overwrites the earlier snapshot; there is one level of undo. The reply kind is None, and no
// callback is registered for it at the end of this code.
KivoSeq kivo_appdc_conference_save_selection(void)
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::None, [] {
        QMutexLocker lock(&conferenceState().mutex);
        conferenceState().saved = conferenceState().current;
        return KivoAppDCResult::none();
    });
}

// Turns the selection into the attendee list of a meeting. Departments do not appear in it: they
// are replaced by their members as of now, so somebody who joins a department later is not added
// to a meeting already saved.
KivoSeq kivo_appdc_conference_get_attendees(void)
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::ConferenceAttendees, [] {
        NEED_STORE()
        Selection copy;
        {
            QMutexLocker lock(&conferenceState().mutex);
            copy = conferenceState().current;
        }
        // The people of the meeting: those chosen one by one and every member of a chosen
        // department (and of the departments below it), each once, then those invited by mail.
        QList<quint32> people = copy.members.values();
        std::sort(people.begin(), people.end());
        // Seeded with the people picked directly, so that a department does not bring them in a
        // second time. With 9 and 4 picked, and a chosen department holding 4 and 6, the result is
        // 4, 9, 6.
        QSet<quint32> seen(copy.members.begin(), copy.members.end());
        QList<quint32> departments = copy.departments.values();
        std::sort(departments.begin(), departments.end());
        for (quint32 id : departmentMembers(departmentTree(departments))) {
            if (!seen.contains(id)) {
                seen.insert(id);
                people.append(id);
            }
        }
        QJsonArray attendees;
        for (quint32 id : people) {
            const QVariantMap m = KivoAppDCSession::memberRow(id);
            QJsonObject a;
            a.insert(QStringLiteral("id"), static_cast<qint64>(id));
            a.insert(QStringLiteral("name"), m.value(QStringLiteral("name")).toString());
            a.insert(QStringLiteral("email"), m.value(QStringLiteral("email")).toString());
            a.insert(QStringLiteral("cellphone"), m.value(QStringLiteral("cellphone")).toString());
            attendees.append(a);
        }
        QStringList mails = copy.mails.values();
        mails.sort();
        for (const QString &mail : mails) {
            // The id 0 marks a person known by address only. storeAttendees and conferenceObject
            // rely on this mark.
            QJsonObject a;
            a.insert(QStringLiteral("id"), 0);
            a.insert(QStringLiteral("name"), mail);
            a.insert(QStringLiteral("email"), mail);
            attendees.append(a);
        }
        // The key and the shape of the entries are those that insertMeeting reads, so the list can
        // go straight into a create or update request.
        return KivoAppDCResult::text(kivoAppDCCompact(QJsonObject{{QStringLiteral("attendees"), attendees}}));
    });
}

KivoSeq kivo_appdc_conference_create(const char *json)
{
    const QString body = kivoAppDCText(json);
    return KivoAppDCEngine::instance().request(__func__, {body}, KivoAppDCReply::ConferenceCreate, [body]() {
        NEED_MEMBER(me)
        bool ok = false;
        const QJsonObject o = kivoAppDCObject(body.toUtf8().constData(), &ok);
        if (!ok)
            return KivoAppDCResult::error(KIVO_APPDC_ERR_BAD_ARGUMENT);
        int error = 0;
        // An empty id is the sign of failure, and the error code is meaningful only then.
        const QString id = insertMeeting(o, me, &error);
        if (id.isEmpty())
            return KivoAppDCResult::error(error);
        // The row is read back so that the answer carries the begin and the token as stored, the
        // token having been made inside insertMeeting.
        const QVariantMap row = meetingRow(id);
        QJsonObject detail;
        detail.insert(QStringLiteral("begin_timestamp"), row.value(QStringLiteral("begin_ms")).toLongLong());
        detail.insert(QStringLiteral("con_token_id"), row.value(QStringLiteral("token_id")).toString());
        QJsonObject reply;
        reply.insert(QStringLiteral("id"), id);
        reply.insert(QStringLiteral("conference_detail"), detail);
        return KivoAppDCResult::text(kivoAppDCCompact(reply));
    });
}

// Changes a whole meeting or takes one occurrence out of a weekly series. Nothing is written
// before the meeting is found, the caller is known to be its host and the status allows it.
KivoSeq kivo_appdc_conference_update(const char *json)
{
    const QString body = kivoAppDCText(json);
    return KivoAppDCEngine::instance().request(__func__, {body}, KivoAppDCReply::ConferenceUpdate, [body]() {
        NEED_MEMBER(me)
        bool ok = false;
        // Not const, because the branch for a single occurrence removes the recurrence from it.
        QJsonObject o = kivoAppDCObject(body.toUtf8().constData(), &ok);
        if (!ok)
            return KivoAppDCResult::error(KIVO_APPDC_ERR_BAD_ARGUMENT);
        const QVariantMap row = meetingRow(o.value(QStringLiteral("id")).toString());
        if (row.isEmpty())
            return KivoAppDCResult::error(kErrNotExisted);
        if (row.value(QStringLiteral("host_id")).toUInt() != me)
            return KivoAppDCResult::error(kErrUnauthorized);
        const int status = row.value(QStringLiteral("status")).toInt();
        if (status == kStatusEnded || status == kStatusCancelled)
            return KivoAppDCResult::error(kErrEnded);
        const QString meetingId = row.value(QStringLiteral("id")).toString();
        const QString instance = o.value(QStringLiteral("instance_id")).toString();
        QString resultId = meetingId;
        // All three conditions are needed: a weekly series, a named occurrence and the flag 1. If
        // one is missing, the request applies to the whole meeting.
        if (repeatsWeekly(row) && !instance.isEmpty() && o.value(QStringLiteral("flag")).toInt() == 1) {
            // One occurrence changes: it leaves the series and becomes a meeting of its own.
            o.remove(QStringLiteral("recurrence"));
            // The recurrence must be gone before this call; with it, the moved occurrence would
            // become a second weekly series.
            int error = 0;
            resultId = insertMeeting(o, me, &error);
            if (resultId.isEmpty())
                return KivoAppDCResult::error(error);
            // Written only once the new meeting exists, so a refused insert leaves the series with
            // all its occurrences. The conflict clause lets the same exception be written twice
            // without an error.
            KivoLocalBackend::exec(QStringLiteral("INSERT INTO meeting_exceptions (meeting_id, instance_id) VALUES (?, ?)"
                                                  " ON CONFLICT DO NOTHING"),
                                   {meetingId, instance});
        } else {
            // The limits are those of insertMeeting: a begin above 0 and 1 to 1439 minutes. A
            // change to one place needs the same change in the other.
            const qint64 begin = static_cast<qint64>(o.value(QStringLiteral("begin_timestamp")).toDouble());
            const int duration = o.value(QStringLiteral("duration")).toInt();
            if (begin <= 0 || duration <= 0 || duration >= 24 * 60)
                return KivoAppDCResult::error(KIVO_APPDC_ERR_BAD_ARGUMENT);
            const int roomId = o.value(QStringLiteral("room")).toObject().value(QStringLiteral("id")).toInt();
            if (!roomOfCompany(roomId, me))
                return KivoAppDCResult::error(kErrRoomNotExisted);
            if (roomBusy(roomId, begin, begin + duration * 60000LL, meetingId))
                return KivoAppDCResult::error(kErrRoomOccupied);
            // The request describes the meeting completely, so a missing recurrence turns a weekly
            // series into a single meeting.
            const bool weekly = o.value(QStringLiteral("recurrence")).toObject().value(QStringLiteral("freq")).toString()
                                == QLatin1String("weekly");
            // The number, the token, the host and the status are not among the updated columns, so
            // invitations already sent out keep working. The exceptions stay as well; they name
            // weeks by index and go on leaving out the same weeks if the begin moves.
            KivoLocalBackend::exec(QStringLiteral("UPDATE meetings SET title = ?, begin_ms = ?, duration_min = ?, password = ?,"
                                                  " repeat_type = ?, room_id = ?, body = ?, updated_ms = ? WHERE id = ?"),
                                   {o.value(QStringLiteral("subject")).toString(), begin, duration,
                                    o.value(QStringLiteral("password")).toString(), weekly ? 1 : 0, roomId,
                                    QString::fromUtf8(kivoAppDCCompact(o)), nowMs(), meetingId});
            storeAttendees(meetingId, o.value(QStringLiteral("attendees")).toArray());
        }
        // After a split this is the new meeting, so the client gets the token of the occurrence it
        // has just changed, not that of the series.
        const QVariantMap updated = meetingRow(resultId);
        QJsonObject detail;
        detail.insert(QStringLiteral("con_token_id"), updated.value(QStringLiteral("token_id")).toString());
        detail.insert(QStringLiteral("begin_timestamp"), updated.value(QStringLiteral("begin_ms")).toLongLong());
        return KivoAppDCResult::text(kivoAppDCCompact(QJsonObject{{QStringLiteral("conference_detail"), detail}}));
    });
}

KivoSeq kivo_appdc_conference_delete(const char *confId, const char *instanceId, int flag)
{
    const QString id = kivoAppDCText(confId);
    const QString instance = kivoAppDCText(instanceId);
    return KivoAppDCEngine::instance().request(__func__, {id, instance, flag}, KivoAppDCReply::ConferenceDelete,
                                               [id, instance, flag]() {
                                                   NEED_MEMBER(me)
                                                   const QVariantMap row = meetingRow(id);
                                                   if (row.isEmpty())
                                                       return KivoAppDCResult::error(kErrNotExisted);
                                                   if (row.value(QStringLiteral("host_id")).toUInt() != me)
                                                       return KivoAppDCResult::error(kErrUnauthorized);
                                                   const QString meetingId = row.value(QStringLiteral("id")).toString();
                                                   // Removing a single occurrence only records an
                                                   // exception. The series, its attendees and its other
                                                   // dates stay, and occurrencesOf skips the week from
                                                   // then on.
                                                   if (repeatsWeekly(row) && !instance.isEmpty() && flag == 1) {
                                                       KivoLocalBackend::exec(
                                                           QStringLiteral("INSERT INTO meeting_exceptions (meeting_id, instance_id)"
                                                                          " VALUES (?, ?) ON CONFLICT DO NOTHING"),
                                                           {meetingId, instance});
                                                       return KivoAppDCResult::error(0);
                                                   }
                                                   // The dependent rows go first and the meeting last.
                                                   // If the work stops in between, the meeting can
                                                   // still be found and deleted again, whereas the
                                                   // opposite order could leave rows of a meeting that
                                                   // is gone. Attendance history is not touched here.
                                                   KivoLocalBackend::exec(QStringLiteral("DELETE FROM meeting_attendees WHERE meeting_id = ?"),
                                                                          {meetingId});
                                                   KivoLocalBackend::exec(QStringLiteral("DELETE FROM meeting_exceptions WHERE meeting_id = ?"),
                                                                          {meetingId});
                                                   KivoLocalBackend::exec(QStringLiteral("DELETE FROM meetings WHERE id = ?"), {meetingId});
                                                   return KivoAppDCResult::error(0);
                                               });
}

KivoSeq kivo_appdc_conference_details(const char *confId, const char *instanceId)
{
    const QString id = kivoAppDCText(confId);
    const QString instance = kivoAppDCText(instanceId);
    return KivoAppDCEngine::instance().request(__func__, {id, instance}, KivoAppDCReply::ConferenceDetails, [id, instance] {
        NEED_MEMBER(me)
        const QVariantMap row = meetingRow(id);
        if (row.isEmpty())
            return KivoAppDCResult::error(kErrNotExisted);
        // The whole list is needed although one occurrence is shown, since its status depends on
        // which date of the series was held. Without an instance id, the begin of the first
        // remaining occurrence is shown.
        const QList<Occurrence> all = occurrencesOf(row);
        return KivoAppDCResult::text(
            kivoAppDCCompact(conferenceObject(row, all, instance, occurrenceBegin(row, all, instance), me)));
    });
}

KivoSeq kivo_appdc_conference_get_password(const char *confId, const char *instanceId)
{
    const QString id = kivoAppDCText(confId);
    // Passed along with the request's arguments, but a series has one password for all its dates,
    // so the lookup uses the meeting id alone.
    const QString instance = kivoAppDCText(instanceId);
    return KivoAppDCEngine::instance().request(__func__, {id, instance}, KivoAppDCReply::ConferencePassword, [id]() {
        NEED_MEMBER(me)
        const QVariantMap row = meetingRow(id);
        if (row.isEmpty())
            return KivoAppDCResult::error(kErrNotExisted);
        // The password goes to the host and the invited attendees only.
        if (!hostOrInvited(row, me))
            return KivoAppDCResult::error(kErrUnauthorized);
        // A meeting without a password answers an empty text, not an error.
        return KivoAppDCResult::text(row.value(QStringLiteral("password")).toString().toUtf8());
    });
}

// Answers one page of the member's schedule. Each weekly series is expanded, so a series can fill
// several entries; the list is then sorted as a whole and cut into pages.
KivoSeq kivo_appdc_conference_query(const KivoConferenceQueryParam *param)
{
    const QVariant args = param ? QVariant(kivoQueryParamToMap(*param)) : QVariant();
    // The struct is copied, so the lambda does not depend on the caller's pointer. A null pointer
    // gives a default one, and the flag below records the difference so that the request is
    // answered with an error through the usual reply.
    const KivoConferenceQueryParam p = param ? *param : KivoConferenceQueryParam{};
    const bool valid = param != nullptr;
    return KivoAppDCEngine::instance().request(__func__, {args}, KivoAppDCReply::ConferenceScheduleQuery, [p, valid]() {
        NEED_MEMBER(me)
        if (!valid)
            return KivoAppDCResult::error(KIVO_APPDC_ERR_BAD_ARGUMENT);
        // An end of 0 or less means no upper limit, and a filter of 0 or less means 7, which is
        // not started, in progress and ended; cancelled meetings appear only if the filter asks
        // for bit 8.
        const qint64 end = p.endMs > 0 ? p.endMs : std::numeric_limits<qint64>::max();
        const int filter = p.statusFilter > 0 ? p.statusFilter : 7;
        QList<QJsonObject> list;
        for (const QVariantMap &row : meetingsOf(me)) {
            const QList<Occurrence> all = occurrencesOf(row);
            for (const Occurrence &o : all) {
                // Both limits are inclusive and apply to the begin alone: a meeting that began
                // before the window is left out even if it is still running. The status is that of
                // the occurrence; with a filter of 3, an ended one gives 4 & 3 = 0 and is dropped.
                if (o.beginMs >= p.beginMs && o.beginMs <= end && (occurrenceStatus(row, o.beginMs, all) & filter) != 0)
                    list.append(conferenceObject(row, all, o.instanceId, o.beginMs, me));
            }
        }
        // The occurrences were collected meeting by meeting, so the list has to be put in time
        // order before it is cut into pages. The sort is stable: meetings with the same begin keep
        // the order in which they were collected.
        std::stable_sort(list.begin(), list.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return a.value(QStringLiteral("begin_timestamp")).toDouble() < b.value(QStringLiteral("begin_timestamp")).toDouble();
        });
        // Pages count from 1 and hold 16 entries unless the caller says otherwise. Page 2 then
        // takes the indexes 16 to 31; a page past the end gives an empty list rather than an
        // error.
        const int pageSize = p.pageSize > 0 ? p.pageSize : 16;
        const int page = qMax(1, p.page);
        QJsonArray out;
        for (int i = (page - 1) * pageSize; i < list.size() && i < page * pageSize; ++i)
            out.append(list.at(i));
        return KivoAppDCResult::text(kivoAppDCCompact(QJsonObject{{QStringLiteral("conference_list"), out}}));
    });
}

// Answers the days that have a meeting, for instance to mark them in a calendar. Ended meetings
// count, cancelled ones do not.
KivoSeq kivo_appdc_conference_schedule_days(int64_t beginMs, int64_t endMs)
{
    return KivoAppDCEngine::instance().request(__func__, {static_cast<qlonglong>(beginMs), static_cast<qlonglong>(endMs)},
                                               KivoAppDCReply::ConferenceScheduleDays, [beginMs, endMs]() {
                                                   NEED_MEMBER(me)
                                                   QSet<qint64> days;
                                                   for (const QVariantMap &row : meetingsOf(me)) {
                                                       const int status = row.value(QStringLiteral("status")).toInt();
                                                       if (status == kStatusCancelled)
                                                           continue;
                                                       for (const Occurrence &o : occurrencesOf(row)) {
                                                           // An end of 0 or less leaves the range open, as in
                                                           // the schedule query.
                                                           if (o.beginMs < beginMs || (endMs > 0 && o.beginMs > endMs))
                                                               continue;
                                                           // The date is taken in local time and turned back
                                                           // into the time of its local midnight. Meetings at
                                                           // 10:00 and 15:00 on one day give the same value,
                                                           // and the set keeps it once.
                                                           const QDateTime day(QDateTime::fromMSecsSinceEpoch(o.beginMs).date(), QTime(0, 0));
                                                           days.insert(day.toMSecsSinceEpoch());
                                                       }
                                                   }
                                                   QList<qint64> sorted = days.values();
                                                   std::sort(sorted.begin(), sorted.end());
                                                   KivoAppDCResult r;
                                                   for (qint64 d : sorted)
                                                       r.answer.records.append(d);
                                                   return r;
                                               });
}

// 0 when a join may go on past the meeting's password (`row` empty: no meeting of that number),
// else the error to answer: none given (20010), or a wrong one (20003). The host and the invited
// members join their meeting without its password. Wrong passwords of the meeting, and of the
// caller's address, make the next tries wait (KivoAppDCAttempts).
static int checkMeetingPassword(const QVariantMap &row, const QString &token, const QString &password, quint32 me)
{
    // Empty for a missing meeting as well as for one without a password. The test below therefore
    // looks at the row first; otherwise an unknown number would pass as a meeting that needs no
    // password.
    const QString expected = row.value(QStringLiteral("password")).toString();
    if (!row.isEmpty() && (expected.isEmpty() || hostOrInvited(row, me)))
        return 0;
    // A join without any password is answered before the attempt counter is asked, so opening a
    // meeting and then being prompted does not count as a wrong try.
    if (password.isEmpty())
        return kErrPasswordNeeded;
    // A known meeting is counted under its id, so tries by number and by id add up in one place.
    // An unknown number has no id and is counted under the text given, which makes it answer like
    // a real meeting.
    const QString meeting = row.isEmpty() ? token : row.value(QStringLiteral("id")).toString();
    if (const int refused = KivoAppDCAttempts::allowMeetingPassword(meeting))
        return refused;
    // The comparison is exact, including case and spaces. The result is noted in both cases, so
    // the counter learns of a right password too.
    const bool right = !row.isEmpty() && expected == password;
    KivoAppDCAttempts::noteMeetingPassword(meeting, right);
    return right ? 0 : kErrPassword;
}

// Joins a meeting, and starts it if it has not begun. The order of the checks decides what a
// caller may learn, and the first write to the store comes after the last refusal. The answer has
// two parts: a record for the client and an encoded token for the room.
KivoSeq kivo_appdc_conference_attend(const char *tokenId, const char *password, int recordHistory)
{
    // Spaces around a pasted number are dropped. The password is taken as typed, since spaces may
    // belong to it.
    const QString token = kivoAppDCText(tokenId).trimmed();
    const QString pwd = kivoAppDCText(password);
    return KivoAppDCEngine::instance().request(__func__, {token, pwd, recordHistory}, KivoAppDCReply::ConferenceAttend,
                                               [token, pwd, recordHistory] {
                                                   NEED_STORE()
                                                   const QVariantMap row = token.isEmpty() ? QVariantMap() : meetingRow(token);
                                                   // 0 when nobody is signed in. An embedded client may
                                                   // go on with 0 and is then handled as a guest, with
                                                   // the same rights to start a meeting as a member;
                                                   // the stranger test below concerns clients of a
                                                   // server only.
                                                   const quint32 me = KivoAppDCSession::instance().memberId();
                                                   const QString expected = row.value(QStringLiteral("password")).toString();
                                                   // A server's client that has not signed in changes nothing and
                                                   // learns nothing of a meeting whose password it has not given: a
                                                   // number nobody holds answers as a meeting with a password.
                                                   const bool stranger = me == 0 && !KivoAppDCContext::current()->isEmbedded();
                                                   // Stands before the checks for existence and status,
                                                   // because those answers would already tell a
                                                   // stranger something about the meeting. A meeting
                                                   // without a password passes straight on.
                                                   if (stranger && (row.isEmpty() || !expected.isEmpty())) {
                                                       if (const int error = checkMeetingPassword(row, token, pwd, me))
                                                           return KivoAppDCResult::error(error);
                                                   }
                                                   if (row.isEmpty())
                                                       return KivoAppDCResult::error(kErrNotExisted);
                                                   int status = row.value(QStringLiteral("status")).toInt();
                                                   // A weekly series whose last held meeting ended starts again for its
                                                   // next occurrence.
                                                   if (status == kStatusEnded && repeatsWeekly(row)) {
                                                       // Looking at the last occurrence is enough, as the
                                                       // dates are in order: if it has not started, at
                                                       // least one remains. Ended at the second of three,
                                                       // the series may start again; ended at the third, it
                                                       // stays ended.
                                                       const QList<Occurrence> all = occurrencesOf(row);
                                                       if (!all.isEmpty() && occurrenceStatus(row, all.constLast().beginMs, all) == kStatusNotStarted)
                                                           status = kStatusNotStarted;
                                                   }
                                                   if (status == kStatusEnded)
                                                       return KivoAppDCResult::error(kErrEnded);
                                                   if (status == kStatusCancelled)
                                                       return KivoAppDCResult::error(kErrCancelled);
                                                   // Strangers were checked above, and a second check
                                                   // would note their password twice. For the others it
                                                   // comes after the status checks, so an ended meeting
                                                   // is reported as ended without asking for a password
                                                   // first.
                                                   if (!stranger) {
                                                       if (const int error = checkMeetingPassword(row, token, pwd, me))
                                                           return KivoAppDCResult::error(error);
                                                   }
                                                   // Only a signed-in member starts a meeting.
                                                   if (stranger && status == kStatusNotStarted)
                                                       return KivoAppDCResult::error(KIVO_APPDC_ERR_CONFERENCE_NOT_STARTED);
                                                   const QString meetingId = row.value(QStringLiteral("id")).toString();
                                                   const qint64 now = nowMs();
                                                   // Only the first join writes the status and the
                                                   // time. Later joins leave both alone, so the time
                                                   // remains that of the start, by which
                                                   // occurrenceStatus finds the held occurrence.
                                                   if (status == kStatusNotStarted)
                                                       KivoLocalBackend::exec(QStringLiteral("UPDATE meetings SET status = ?, updated_ms = ? WHERE id = ?"),
                                                                              {kStatusInProgress, now, meetingId});
                                                   // The table keeps one row per member and meeting
                                                   // number. Joining again moves its time instead of
                                                   // adding a row, so a meeting appears once in the
                                                   // history, at its latest visit.
                                                   if (recordHistory && !stranger)
                                                       KivoLocalBackend::exec(
                                                           QStringLiteral("INSERT INTO attend_history (member_id, room_number, timestamp_ms) VALUES (?, ?, ?)"
                                                                          " ON CONFLICT(member_id, room_number) DO UPDATE SET timestamp_ms = excluded.timestamp_ms"),
                                                           {me, row.value(QStringLiteral("number")), now});
                                                   const quint32 hostId = row.value(QStringLiteral("host_id")).toUInt();
                                                   const QVariantMap host = KivoAppDCSession::memberRow(hostId);
                                                   // Settings missing from the body fall back to the
                                                   // defaults given below: cameras and microphones are
                                                   // enabled, while recording and the waiting room are
                                                   // off.
                                                   const QJsonObject settings = bodyOf(row).value(QStringLiteral("settings")).toObject();
                                                   const QJsonObject policy = settings.value(QStringLiteral("recording_policy")).toObject();
                                                   QVariantMap info;
                                                   info.insert(QStringLiteral("conference_id"), meetingId);
                                                   info.insert(QStringLiteral("conference_token_id"), row.value(QStringLiteral("token_id")));
                                                   info.insert(QStringLiteral("host_id"), hostId);
                                                   info.insert(QStringLiteral("host_name"), host.value(QStringLiteral("name")));
                                                   info.insert(QStringLiteral("company_id"), host.value(QStringLiteral("company_id")));
                                                   info.insert(QStringLiteral("company_name"), host.value(QStringLiteral("company_name")));
                                                   info.insert(QStringLiteral("create_time"), row.value(QStringLiteral("begin_ms")));
                                                   info.insert(QStringLiteral("attend_time"), now);
                                                   info.insert(QStringLiteral("is_enable_host_cam"), settings.value(QStringLiteral("enable_host_cam")).toBool(true));
                                                   info.insert(QStringLiteral("is_enable_host_mic"), settings.value(QStringLiteral("enable_host_mic")).toBool(true));
                                                   info.insert(QStringLiteral("is_enable_attendee_cam"), settings.value(QStringLiteral("enable_attendee_cam")).toBool(true));
                                                   info.insert(QStringLiteral("is_enable_attendee_mic"), settings.value(QStringLiteral("enable_attendee_mic")).toBool(true));
                                                   info.insert(QStringLiteral("is_automatic_recording"), policy.value(QStringLiteral("automatic_recording")).toBool());
                                                   info.insert(QStringLiteral("is_allow_attendee_recording"), policy.value(QStringLiteral("allow_attendee_recording")).toBool());
                                                   // Carries what the room needs to know of the meeting
                                                   // and of the person joining. It holds only the fact
                                                   // that there is a password, not its text.
                                                   KivoLocalRoomToken roomToken;
                                                   roomToken.meetingId = meetingId;
                                                   roomToken.number = row.value(QStringLiteral("number")).toString();
                                                   roomToken.title = row.value(QStringLiteral("title")).toString();
                                                   roomToken.hostId = hostId;
                                                   roomToken.hostName = host.value(QStringLiteral("name")).toString();
                                                   roomToken.hasPassword = !expected.isEmpty();
                                                   roomToken.companyId = host.value(QStringLiteral("company_id")).toUInt();
                                                   roomToken.companyName = host.value(QStringLiteral("company_name")).toString();
                                                   roomToken.beginMs = row.value(QStringLiteral("begin_ms")).toLongLong();
                                                   roomToken.waitingRoom = settings.value(QStringLiteral("enable_wait")).toBool();
                                                   // The room decides the joining member's role from this.
                                                   if (me != 0) {
                                                       roomToken.userId = QString::number(me);
                                                       roomToken.userName = KivoAppDCSession::memberRow(me).value(QStringLiteral("name")).toString();
                                                   } else {
                                                       // Without a sign-in, the id and the name come from
                                                       // the guest data in KivoAppDCState, so the room
                                                       // still gets a user to show.
                                                       roomToken.userId = QString::fromUtf8(KivoAppDCState::instance().guestId());
                                                       roomToken.userName = QString::fromUtf8(KivoAppDCState::instance().guestName());
                                                   }
                                                   {
                                                       // Set at the very end, after each check that can
                                                       // refuse the join. A failed attempt therefore leaves
                                                       // the record of the meeting the device is already in
                                                       // as it was.
                                                       QMutexLocker lock(&conferenceState().mutex);
                                                       conferenceState().attendedMeeting = meetingId;
                                                       conferenceState().attendedNumber = roomToken.number;
                                                   }
                                                   KivoAppDCResult r;
                                                   r.answer.record = info;
                                                   r.answer.text2 = roomToken.encode();
                                                   return r;
                                               });
}

// Forgets the attended meeting on this client only. The meeting's row is not changed, so it stays
// in progress for the others until it is ended.
KivoSeq kivo_appdc_conference_quit(void)
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::ConferenceQuit, [] {
        QMutexLocker lock(&conferenceState().mutex);
        conferenceState().attendedMeeting.clear();
        conferenceState().attendedNumber.clear();
        return KivoAppDCResult::error(0);
    });
}

KivoSeq kivo_appdc_conference_end(const char *roomId)
{
    const QString room = kivoAppDCText(roomId);
    // Looked up before the request is made and captured by the lambda. The shared pointer keeps
    // the room object alive until the lambda has finished, even if the room is dropped elsewhere
    // in the meantime. Locking and unlocking do the same.
    const std::shared_ptr<RiloRoom> running = KivoAppDCRooms::running(room);
    return KivoAppDCEngine::instance().request(__func__, {room}, KivoAppDCReply::ConferenceEnd, [room, running] {
        const KivoAppDCResult r = endMeeting(room, running);
        // The attended meeting is cleared only if the end was granted and written; a refused
        // member is still in the meeting.
        if (r.answer.error == 0) {
            QMutexLocker lock(&conferenceState().mutex);
            conferenceState().attendedMeeting.clear();
            conferenceState().attendedNumber.clear();
        }
        return r;
    });
}

KivoSeq kivo_appdc_conference_lock(const char *roomId)
{
    const QString room = kivoAppDCText(roomId);
    const std::shared_ptr<RiloRoom> running = KivoAppDCRooms::running(room);
    return KivoAppDCEngine::instance().request(__func__, {room}, KivoAppDCReply::ConferenceLock,
                                               [room, running] { return setLockState(room, true, running); });
}

KivoSeq kivo_appdc_conference_unlock(const char *roomId)
{
    const QString room = kivoAppDCText(roomId);
    const std::shared_ptr<RiloRoom> running = KivoAppDCRooms::running(room);
    return KivoAppDCEngine::instance().request(__func__, {room}, KivoAppDCReply::ConferenceUnlock,
                                               [room, running] { return setLockState(room, false, running); });
}

KivoSeq kivo_appdc_conference_query_status(const char *roomId)
{
    const QString room = kivoAppDCText(roomId);
    return KivoAppDCEngine::instance().request(__func__, {room}, KivoAppDCReply::ConferenceQueryStatus, [room] {
        NEED_STORE()
        const QVariantMap row = meetingRow(room);
        if (row.isEmpty())
            return KivoAppDCResult::error(kErrNotExisted);
        // A server's client that has not signed in learns the state of the meeting it joined only.
        if (KivoAppDCSession::instance().memberId() == 0 && !KivoAppDCContext::current()->isEmbedded()) {
            // Compared by meeting id, so the question may use the number, the token or the id,
            // whichever was used to join. The refusal is the same as for an unknown meeting.
            QMutexLocker lock(&conferenceState().mutex);
            if (conferenceState().attendedMeeting != row.value(QStringLiteral("id")).toString())
                return KivoAppDCResult::error(kErrNotExisted);
        }
        KivoAppDCResult r;
        // The status as stored for the meeting as a whole; a weekly series is not broken down by
        // occurrence here, as it is in the schedule and the details.
        r.answer.value1 = row.value(QStringLiteral("status")).toInt();
        r.answer.value2 = row.value(QStringLiteral("lock_status")).toInt();
        return r;
    });
}

KivoSeq kivo_appdc_conference_room_history(void)
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::ConferenceRoomHistory, [] {
        // This reply has no error: an unusable store answers an empty object.
        QJsonObject history;
        if (kivoAppDCStoreReady()) {
            const quint32 me = KivoAppDCSession::instance().memberId();
            // The limit keeps the 50 latest visits. The order serves that choice alone: the result
            // is a JSON object, which QJsonObject sorts by key, so a client that wants them by
            // time has to use the timestamps.
            for (const QVariantMap &row : KivoLocalBackend::rows(
                     QStringLiteral("SELECT room_number, timestamp_ms FROM attend_history WHERE member_id = ?"
                                    " ORDER BY timestamp_ms DESC LIMIT 50"),
                     {me})) {
                const QJsonObject entry{{QStringLiteral("timestamp"), row.value(QStringLiteral("timestamp_ms")).toLongLong()}};
                // The value is a string that itself contains JSON, not a nested object, so the
                // reader has to parse it a second time.
                history.insert(row.value(QStringLiteral("room_number")).toString(), QString::fromUtf8(kivoAppDCCompact(entry)));
            }
        }
        return KivoAppDCResult::text(kivoAppDCCompact(history));
    });
}

KivoSeq kivo_appdc_conference_delete_room_history(const char *roomNumber)
{
    const QString number = kivoAppDCText(roomNumber);
    return KivoAppDCEngine::instance().request(__func__, {number}, KivoAppDCReply::None, [number] {
        // The home screen shows long numbers in hyphenated groups and may hand them back so.
        QString stored = number;
        // The history stores plain digits: 123-456-789 has to become 123456789 to match a row.
        stored.remove(QLatin1Char('-'));
        if (kivoAppDCStoreReady())
            KivoLocalBackend::exec(QStringLiteral("DELETE FROM attend_history WHERE member_id = ? AND room_number = ?"),
                                   {KivoAppDCSession::instance().memberId(), stored});
        return KivoAppDCResult::none();
    });
}

// Lists all rooms of the company, the busy ones included, so the form can show them as taken.
// confId names the meeting being edited, whose own booking does not count against it.
KivoSeq kivo_appdc_conference_room_query_available(int64_t beginMs, int64_t endMs, const char *confId)
{
    const QString except = kivoAppDCText(confId);
    return KivoAppDCEngine::instance().request(
        __func__, {static_cast<qlonglong>(beginMs), static_cast<qlonglong>(endMs), except}, KivoAppDCReply::ConferenceRoomAvailable,
        [beginMs, endMs, except]() {
            NEED_MEMBER(me)
            QJsonArray rooms;
            for (const int id : companyRooms(me)) {
                QJsonObject room = roomObject(id);
                // Stays empty for a free room, as roomBusy writes it only on a collision;
                // otherwise it holds the title of the meeting in the way.
                QString byWhom;
                const bool busy = roomBusy(id, beginMs, endMs, except, &byWhom);
                room.insert(QStringLiteral("occupied"), busy);
                room.insert(QStringLiteral("occupied_by"), byWhom);
                rooms.append(room);
            }
            return KivoAppDCResult::text(kivoAppDCCompact(QJsonObject{{QStringLiteral("room_list"), rooms}}));
        });
}

// Answers the bookings of each room of the member's company in a period. A room without bookings
// is still listed, with an empty array.
KivoSeq kivo_appdc_conference_room_query_schedule(int64_t beginMs, int64_t endMs)
{
    return KivoAppDCEngine::instance().request(
        __func__, {static_cast<qlonglong>(beginMs), static_cast<qlonglong>(endMs)}, KivoAppDCReply::ConferenceRoomSchedule,
        [beginMs, endMs]() {
            NEED_MEMBER(me)
            QJsonArray arrangements;
            for (const int id : companyRooms(me)) {
                QJsonObject room = roomObject(id);
                QJsonArray bookings;
                for (const QVariantMap &m : KivoLocalBackend::rows(
                         QStringLiteral("SELECT * FROM meetings WHERE room_id = ? AND status IN (1, 2)"), {id})) {
                    for (const Occurrence &o : occurrencesOf(m)) {
                        // A booking counts by its begin, and both limits are inclusive. They are
                        // used as given: unlike in the schedule query, an end of 0 does not mean
                        // an open range here.
                        if (o.beginMs < beginMs || o.beginMs > endMs)
                            continue;
                        // A booking shows its time and its host but not its title or attendees,
                        // since any member of the company may ask. hostObject removes the host's
                        // contact data unless the viewer is the host.
                        QJsonObject booking;
                        booking.insert(QStringLiteral("begin_timestamp"), o.beginMs);
                        booking.insert(QStringLiteral("duration"), m.value(QStringLiteral("duration_min")).toInt());
                        booking.insert(QStringLiteral("host"), hostObject(m.value(QStringLiteral("host_id")).toUInt(), me));
                        bookings.append(booking);
                    }
                }
                room.insert(QStringLiteral("conference_list"), bookings);
                arrangements.append(room);
            }
            return KivoAppDCResult::text(kivoAppDCCompact(QJsonObject{{QStringLiteral("room_arrangements"), arrangements}}));
        });
}

KivoSeq kivo_appdc_conference_query_attend_status(void)
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::ConferenceAttendStatus, [] {
        QString number;
        {
            QMutexLocker lock(&conferenceState().mutex);
            // Copied under the lock; the answer is built after it is released.
            number = conferenceState().attendedNumber;
        }
        QJsonObject o;
        // Platform 0 with an empty number means that this client is in no meeting. The number goes
        // out under the token key; for meetings made by insertMeeting the two are the same text.
        o.insert(QStringLiteral("platform"), number.isEmpty() ? 0 : kPlatformDesktop);
        o.insert(QStringLiteral("con_token_id"), number);
        return KivoAppDCResult::text(kivoAppDCCompact(o));
    });
}

// Each line ties a registration function to a callback type and a reply kind. The type has to fit
// what the request with that kind puts in its answer: selection changes fill records, details and
// lists fill text, the status query fills two values. A request with a new reply kind needs a line
// here as well.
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

KIVO_APPDC_DEFINE_REG(kivo_appdc_conference_reg_attend_status_callback, KivoAppDCTextCallback, KivoAppDCReply::ConferenceAttendStatus)

} // extern "C"
