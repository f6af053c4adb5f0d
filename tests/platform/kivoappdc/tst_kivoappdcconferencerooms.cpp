// The local backend's meeting rooms (seeded bookings, free rooms, busy or unknown rooms
// refused), the attendance history written by joins, the status filter of schedule pages and
// the editing context's attendee selection and attendees.
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "tests/support/kivoappdclastanswer.h"
#include "tests/support/kivoteststart.h"

#include <QtTest>

namespace {

// Checks the local backend's room bookings, attendance history, status filter and attendee
// selection through the same cycle of request, pump() and callback record. init() starts the
// library in a new folder and works out when the seeded bookings lie, relative to today. The
// helpers roomsFree(), history() and create() each send a request, pump and hand back the parsed
// answer. Room, schedule, create and attendee queries share m_text, while the requests that change
// or read the selection share m_members, so a record holds the answer to the latest request of its
// group. The selection itself belongs to an editing context that is created, saved, restored and
// freed by requests.
struct Last
{
    KivoSeq seq = 0;
    // Starts at -1, so that a request without an answer is not taken for one that succeeded with
    // 0.
    int error = -1;
    QByteArray text;
    QVariantList records;
    int calls = 0;
};

constexpr auto textCb = &kivoKeepTextAnswer<Last>;
constexpr auto statusCb = &kivoKeepStatusAnswer<Last>;

// The interface passes no error for the history; setting 0 here marks that an answer has come.
void historyCb(KivoSeq, const char *json, void *ud)
{
    auto *l = static_cast<Last *>(ud);
    l->error = 0;
    l->text = json;
    ++l->calls;
}

// Keeps the error and the number of calls; the tests here look at the history a join leaves, not
// at its token.
void attendCb(KivoSeq, int error, const KivoConferenceAttendInfo *, const char *, void *ud)
{
    auto *l = static_cast<Last *>(ud);
    l->error = error;
    ++l->calls;
}

// Replaces the records of the previous answer with map copies that stay readable after the
// callback has returned. A null array gives an empty list whatever the count says.
void membersCb(KivoSeq, int error, const KivoMemberRecord *records, int count, void *ud)
{
    auto *l = static_cast<Last *>(ud);
    l->error = error;
    l->records.clear();
    for (int i = 0; records && i < count; ++i)
        l->records.append(KivoAppDCTesting::memberRecordToMap(records[i]));
    ++l->calls;
}

// Text that is empty or no JSON object gives an empty object, so lookups in it fall back to empty
// or zero values.
QJsonObject objectOf(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// "name:selected" of each member record.
QStringList selection(const QVariantList &records)
{
    // An entry is made of the numeric id and the status: id 10002 with selected_status 1 becomes
    // "10002:1". The order of the records is kept, so comparing two lists checks the order as
    // well.
    QStringList out;
    for (const QVariant &r : records)
        out << QStringLiteral("%1:%2").arg(r.toMap().value("id").toUInt()).arg(r.toMap().value("selected_status").toInt());
    return out;
}

} // namespace

class TestKivoAppDCConferenceRooms : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    Last m_text;
    Last m_status;
    Last m_history;
    Last m_attend;
    Last m_members;
    // Seeded bookings: the weekly review in room 2, the training in room 3.
    QDateTime m_review;
    QDateTime m_training;

    // Asks which rooms are occupied between two times and returns them by name. The answer lists
    // occupied rooms too, with a flag. The meeting id in except is left out of the check. A name
    // missing from the result reads as not occupied, so check the size before trusting a free
    // room.
    QJsonObject roomsFree(const QDateTime &begin, const QDateTime &end, const char *except = "")
    {
        kivo_appdc_conference_room_query_available(begin.toMSecsSinceEpoch(), end.toMSecsSinceEpoch(), except);
        KivoAppDCTesting::pump();
        QJsonObject byName;
        for (const QJsonValue &v : objectOf(m_text.text).value("room_list").toArray())
            byName.insert(v.toObject().value("name").toString(), v);
        return byName;
    }

    // Returns the answer as raw text, so that an empty history can be compared with "{}".
    QString history()
    {
        kivo_appdc_conference_room_history();
        KivoAppDCTesting::pump();
        return QString::fromUtf8(m_history.text);
    }

    // Creates a meeting of the demo account with no attendees and duration 30, and returns its
    // number. The error pointer is written without a check and must not be null.
    QString create(qint64 beginMs, int roomId, int *error)
    {
        QJsonObject body{{"subject", "Mine"}, {"begin_timestamp", beginMs}, {"duration", 30}, {"password", ""},
                         {"host", QJsonObject{{"id", 10001}, {"email", ""}}}, {"attendees", QJsonArray()},
                         {"settings", QJsonObject()}};
        // Room 0 stands for a meeting without a room, and the key is then left out altogether.
        if (roomId)
            body.insert("room", QJsonObject{{"real_id", roomId}, {"id", roomId}});
        kivo_appdc_conference_create(QJsonDocument(body).toJson(QJsonDocument::Compact).constData());
        KivoAppDCTesting::pump();
        *error = m_text.error;
        return objectOf(m_text.text).value("conference_detail").toObject().value("con_token_id").toString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(),
                                             "[deployment]\n"
                                             "local_demo_password=test-pass-1\n"));
    }

    void init()
    {
        static int round = 0;
        QVERIFY(KivoTestStart::startLibrary(m_dir.filePath(QStringLiteral("misc%1").arg(++round)), 1));
        // The lists counted here are the demo account's own meetings: its invitations to the seeded
        // meetings go.
        QVERIFY(KivoLocalBackend::exec(QStringLiteral("DELETE FROM meeting_attendees WHERE member_id = 10001")));
        m_text = m_status = m_history = m_attend = m_members = Last();
        // Local wall-clock times that have to agree with the seeded data, since the tests compare
        // the review's begin to the millisecond.
        m_review = QDateTime(QDate::currentDate().addDays(1), QTime(9, 0));
        m_training = QDateTime(QDate::currentDate().addDays(2), QTime(15, 0));
        kivo_appdc_conference_reg_create_callback(textCb, &m_text);
        kivo_appdc_conference_reg_schedule_query_callback(textCb, &m_text);
        kivo_appdc_conference_reg_room_query_available_callback(textCb, &m_text);
        kivo_appdc_conference_reg_room_query_schedule_callback(textCb, &m_text);
        kivo_appdc_conference_reg_get_attendees_callback(textCb, &m_text);
        kivo_appdc_conference_reg_end_callback(statusCb, &m_status);
        kivo_appdc_conference_reg_room_history_callback(historyCb, &m_history);
        kivo_appdc_conference_reg_attend_callback(attendCb, &m_attend);
        // These six callbacks all answer with a list of member records, so one record serves them.
        kivo_appdc_conference_reg_add_attendee_callback(membersCb, &m_members);
        kivo_appdc_conference_reg_reduce_attendee_callback(membersCb, &m_members);
        kivo_appdc_conference_reg_add_department_callback(membersCb, &m_members);
        kivo_appdc_conference_reg_reduce_department_callback(membersCb, &m_members);
        kivo_appdc_conference_reg_restore_selection_callback(membersCb, &m_members);
        kivo_appdc_conference_reg_get_selected_members_callback(membersCb, &m_members);
        kivo_appdc_user_login_by_mail("demo@rilo.invalid", "test-pass-1");
        KivoAppDCTesting::pump();
    }

    void cleanup()
    {
        kivo_appdc_uninit();
        kivo_appdc_conference_reg_create_callback(nullptr, nullptr);
        kivo_appdc_conference_reg_schedule_query_callback(nullptr, nullptr);
        kivo_appdc_conference_reg_room_query_available_callback(nullptr, nullptr);
        kivo_appdc_conference_reg_room_query_schedule_callback(nullptr, nullptr);
        kivo_appdc_conference_reg_get_attendees_callback(nullptr, nullptr);
        kivo_appdc_conference_reg_end_callback(nullptr, nullptr);
        kivo_appdc_conference_reg_room_history_callback(nullptr, nullptr);
        kivo_appdc_conference_reg_attend_callback(nullptr, nullptr);
        kivo_appdc_conference_reg_add_attendee_callback(nullptr, nullptr);
        kivo_appdc_conference_reg_reduce_attendee_callback(nullptr, nullptr);
        kivo_appdc_conference_reg_add_department_callback(nullptr, nullptr);
        kivo_appdc_conference_reg_reduce_department_callback(nullptr, nullptr);
        kivo_appdc_conference_reg_restore_selection_callback(nullptr, nullptr);
        kivo_appdc_conference_reg_get_selected_members_callback(nullptr, nullptr);
    }

    // The range runs from midnight today to eight days after the first review. The reviews on day
    // 0 and day 7 fall into it, the one on day 14 does not. A room without bookings still has its
    // place in the answer, with an empty list, so the index goes with the room.
    void seededBookingsAreListedPerRoom()
    {
        kivo_appdc_conference_room_query_schedule(QDateTime(QDate::currentDate(), QTime(0, 0)).toMSecsSinceEpoch(),
                                                  m_review.addDays(8).toMSecsSinceEpoch());
        KivoAppDCTesting::pump();
        QCOMPARE(m_text.error, 0);
        const QJsonArray rooms = objectOf(m_text.text).value("room_arrangements").toArray();
        QCOMPARE(rooms.size(), 3);
        QCOMPARE(rooms.at(0).toObject().value("conference_list").toArray().size(), 0);
        const QJsonArray review = rooms.at(1).toObject().value("conference_list").toArray();
        QCOMPARE(review.size(), 2); // weekly: tomorrow and a week later
        QCOMPARE(review.at(0).toObject().value("begin_timestamp").toVariant().toLongLong(), m_review.toMSecsSinceEpoch());
        QCOMPARE(review.at(0).toObject().value("host").toObject().value("name").toString(), QStringLiteral("Bob Li"));
        QCOMPARE(review.at(1).toObject().value("begin_timestamp").toVariant().toLongLong(),
                 m_review.addDays(7).toMSecsSinceEpoch());
        const QJsonArray training = rooms.at(2).toObject().value("conference_list").toArray();
        QCOMPARE(training.size(), 1);
        QCOMPARE(training.at(0).toObject().value("duration").toInt(), 90);
    }

    void freeRoomsAndBusyRoomsRefused()
    {
        // The window is 9:30 to 10:30 tomorrow. It begins inside the review that starts at 9:00 in
        // Room Borealis, and a partial overlap is enough to make the room occupied.
        const QJsonObject free = roomsFree(m_review.addSecs(30 * 60), m_review.addSecs(90 * 60));
        QCOMPARE(free.size(), 3);
        QVERIFY(!free.value("Room Aurora").toObject().value("occupied").toBool());
        QVERIFY(free.value("Room Borealis").toObject().value("occupied").toBool());
        QCOMPARE(free.value("Room Borealis").toObject().value("occupied_by").toString(), QStringLiteral("Sales weekly review"));
        QVERIFY(!free.value("Room Cirrus").toObject().value("occupied").toBool());
        // The meeting being edited does not block its own room; the hour after it is free.
        QVERIFY(!roomsFree(m_review, m_review.addSecs(600), "c900000001").value("Room Borealis").toObject().value("occupied").toBool());
        // The window starts at 10:00, just as the review is over: a booking that ends at the
        // moment another begins does not clash with it.
        QVERIFY(!roomsFree(m_review.addSecs(3600), m_review.addSecs(7200)).value("Room Borealis").toObject().value("occupied").toBool());

        int error = -1;
        // The wanted time is 9:15 a week after the first review, so the clash is with a repetition
        // of the weekly booking and not with its first date. It is answered with 40103, an unknown
        // room below with 40108.
        create(m_review.addDays(7).addSecs(15 * 60).toMSecsSinceEpoch(), 2, &error);
        QCOMPARE(error, 40103);
        create(m_review.addDays(30).toMSecsSinceEpoch(), 77, &error);
        QCOMPARE(error, 40108);
        QVERIFY(!create(m_review.addSecs(3600).toMSecsSinceEpoch(), 2, &error).isEmpty());
        QCOMPARE(error, 0);
        // The booking just accepted for 10:00 now makes the room occupied at the time that was
        // free a few lines above.
        QVERIFY(roomsFree(m_review.addSecs(3600), m_review.addSecs(4000)).value("Room Borealis").toObject().value("occupied").toBool());
    }

    void joinsWriteTheHistoryAndDeletingTakesGroupedNumbers()
    {
        int error = -1;
        const QString number = create(QDateTime::currentMSecsSinceEpoch() + 3600000, 0, &error);
        QCOMPARE(error, 0);
        QCOMPARE(history(), QStringLiteral("{}"));

        kivo_appdc_conference_attend(number.toUtf8().constData(), "", 0);
        KivoAppDCTesting::pump();
        QCOMPARE(m_attend.error, 0);
        QCOMPARE(history(), QStringLiteral("{}")); // not asked to record

        kivo_appdc_conference_attend(number.toUtf8().constData(), "", 1);
        KivoAppDCTesting::pump();
        const QJsonObject first = objectOf(history().toUtf8());
        QCOMPARE(first.keys(), QStringList{number});
        // The entry holds the time of the join. The meeting itself begins an hour later, 3600000
        // ms away, so a begin time stored by mistake would fail the 60000 ms check.
        const qint64 firstTime = objectOf(first.value(number).toString().toUtf8()).value("timestamp").toVariant().toLongLong();
        QVERIFY(qAbs(firstTime - QDateTime::currentMSecsSinceEpoch()) < 60000);

        // The seeded review has a number of its own; a second join keeps one entry per room.
        kivo_appdc_conference_attend("900000001", "", 1);
        KivoAppDCTesting::pump();
        kivo_appdc_conference_attend(number.toUtf8().constData(), "", 1);
        KivoAppDCTesting::pump();
        // Three recorded joins to two different numbers leave two entries.
        QCOMPARE(objectOf(history().toUtf8()).size(), 2);

        // Splits the nine digits into groups of three, so 123456789 would become 123-456-789. The
        // history is keyed by the plain number, so the delete request has to see through the
        // dashes.
        const QString grouped = number.left(3) + '-' + number.mid(3, 3) + '-' + number.mid(6);
        kivo_appdc_conference_delete_room_history(grouped.toUtf8().constData());
        KivoAppDCTesting::pump();
        QCOMPARE(objectOf(history().toUtf8()).keys(), QStringList{QStringLiteral("900000001")});
    }

    void statusFilterOfSchedulePages()
    {
        int error = -1;
        const qint64 begin = QDateTime::currentMSecsSinceEpoch() + 1800000;
        const QString number = create(begin, 0, &error);
        // The meeting is ended without anyone having joined and before its begin time, and that is
        // accepted.
        kivo_appdc_conference_end(number.toUtf8().constData());
        KivoAppDCTesting::pump();
        QCOMPARE(m_status.error, 0);
        // An ended meeting has status 4. Filter 3 is 1 + 2 and leaves it out; filter 7 is 1 + 2 +
        // 4 and finds it.
        for (int filter : {3, 7}) {
            KivoConferenceQueryParam param{};
            param.beginMs = begin - 1000;
            param.page = 1;
            param.pageSize = 16;
            param.statusFilter = filter;
            kivo_appdc_conference_query(&param);
            KivoAppDCTesting::pump();
            QCOMPARE(objectOf(m_text.text).value("conference_list").toArray().size(), filter == 7 ? 1 : 0);
        }
    }

    // Follows one selection through adding, saving, removing and restoring. Departments and
    // members appear in the same list, told apart here by their small and large ids.
    void contextSelectionSavedAndRestored()
    {
        kivo_appdc_conference_create_context();
        KivoAppDCTesting::pump();
        kivo_appdc_conference_add_attendee(R"({"email":"","id":10002})");
        KivoAppDCTesting::pump();
        // A chosen department is answered with its members (Sales: Bob Li).
        kivo_appdc_conference_add_department(3);
        KivoAppDCTesting::pump();
        QCOMPARE(selection(m_members.records), (QStringList{"3:1", "10002:1", "10003:1"}));
        // This state, department 3 with 10002 and 10003, is restored twice below, so restoring
        // must not use it up.
        kivo_appdc_conference_save_selection();
        kivo_appdc_conference_reduce_attendee(R"({"email":"","id":10002})");
        KivoAppDCTesting::pump();
        // What a request releases is reported once with status 0, after the members still chosen.
        // The next answer no longer mentions 10002.
        QCOMPARE(selection(m_members.records), (QStringList{"3:1", "10003:1", "10002:0"}));
        // A member of a chosen department stays chosen with it.
        kivo_appdc_conference_reduce_attendee(R"({"email":"","id":10003})");
        KivoAppDCTesting::pump();
        QCOMPARE(selection(m_members.records), (QStringList{"3:1", "10003:1"}));
        kivo_appdc_conference_restore_selection();
        KivoAppDCTesting::pump();
        QCOMPARE(selection(m_members.records), (QStringList{"3:1", "10002:1", "10003:1"}));
        // Engineering comes with Video Team below it and the members of both; taking it away
        // again releases them all, but not Alice, who was chosen by herself.
        kivo_appdc_conference_add_department(2);
        KivoAppDCTesting::pump();
        QCOMPARE(selection(m_members.records),
                 (QStringList{"2:1", "3:1", "5:1", "10002:1", "10003:1", "10005:1", "10006:1"}));
        kivo_appdc_conference_reduce_department(2);
        KivoAppDCTesting::pump();
        // Departments come before members, and within each group the chosen ones come before those
        // just released.
        QCOMPARE(selection(m_members.records), (QStringList{"3:1", "2:0", "5:0", "10002:1", "10003:1", "10006:0", "10005:0"}));
        kivo_appdc_conference_restore_selection();
        KivoAppDCTesting::pump();
        // The attendees are people: chosen departments (with the ones below them) are expanded
        // into their members, each person once.
        kivo_appdc_conference_add_department(2);
        KivoAppDCTesting::pump();
        kivo_appdc_conference_get_attendees();
        KivoAppDCTesting::pump();
        QStringList ids;
        for (const QJsonValue &v : objectOf(m_text.text).value("attendees").toArray())
            ids << QString::number(v.toObject().value("id").toInt());
        // Department ids 2, 3 and 5 do not appear, and Alice is listed once although she was also
        // chosen by herself. The order of the ids is part of the check.
        QCOMPARE(ids, (QStringList{"10002", "10006", "10003", "10005"}));

        // A new context starts empty.
        kivo_appdc_conference_free_context();
        kivo_appdc_conference_create_context();
        KivoAppDCTesting::pump();
        kivo_appdc_conference_get_selected_members();
        KivoAppDCTesting::pump();
        QVERIFY(m_members.records.isEmpty());
        // An id that belongs to no member has to be answered with an error; which one is left
        // open.
        kivo_appdc_conference_add_attendee(R"({"email":"","id":99})");
        KivoAppDCTesting::pump();
        QVERIFY(m_members.error != 0);
    }
};

QTEST_GUILESS_MAIN(TestKivoAppDCConferenceRooms)
#include "tst_kivoappdcconferencerooms.moc"
