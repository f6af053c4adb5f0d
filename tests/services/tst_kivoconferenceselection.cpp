// The conference service's editing context with its attendee selection, the attendance
// history and the meeting-room requests.
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "services/kivoconferenceservice.h"
#include "services/kivoconferenceserviceprivate.h"
#include "services/kivocoreservice.h"
#include "tests/services/kivoservicetestsupport.h"
#include "tests/support/kivologcapture.h"

#include <QtTest>

using ConferenceService::KivoConferenceAttendee;
using ConferenceService::KivoConferenceRoom;
using ConferenceService::KivoConferenceRoomSchdule;
using History = QVector<QPair<QString, QString>>;

namespace {

QVariantMap member(quint32 id, const QString &name, bool isUser, int selected)
{
    return {{"id", id}, {"name", name}, {"is_user", isUser}, {"selected_status", selected},
            {"email", name + "@x.invalid"}, {"short_name", name.left(1)}, {"cellphone", "138"}};
}

// Packs the three properties under test into one string, so that a whole list can be compared at
// once: a selected user Pat becomes "Pat:u+", an unselected department Sales becomes "Sales:d-".
// The arg() overload with several arguments replaces them in one pass, so a percent sign in a name
// does no harm.
QString shown(const KivoConferenceAttendee &a)
{
    return QStringLiteral("%1:%2%3").arg(a.name, a.isUser ? "u" : "d", a.selected ? "+" : "-");
}

// One history entry's inner text.
QString stamp(qint64 ms)
{
    // The history reply nests JSON as text inside JSON. This gives the inner document as a string,
    // which is escaped when historyText() puts it into the outer object.
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"timestamp", ms}}).toJson(QJsonDocument::Compact));
}

// The history reply: room number -> inner JSON text (or any other value).
QByteArray historyText(const QList<QPair<QString, QJsonValue>> &entries)
{
    // QJsonObject sorts its keys and keeps one value per key, so the order of the entries passed
    // in is lost: 123456789 followed by 12345 is written with 12345 first. Taking QJsonValue lets
    // a test put in something other than text.
    QJsonObject object;
    for (const auto &entry : entries)
        object.insert(entry.first, entry.second);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Uses local time and stops at minutes, as the history does. Stamps of 1000 and 2000 ms therefore
// give the same text, and such entries can be told apart by their room number alone.
QString timeText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy/MM/dd hh:mm"));
}

} // namespace

// The fixture follows the pattern of one fresh service and one scripted library per test. On top
// of that it offers history() for a complete history round trip, and priv() to feed an event into
// the service that the scripts do not produce.
class TestKivoConferenceSelection : public QObject
{
    Q_OBJECT

private:
    KivoConferenceService *m_service = nullptr;
    // Finds the private object as a QObject child of the service, so it works only while m_service
    // is set, between init() and cleanup().
    KivoConferenceServicePrivate *priv() const { return m_service->findChild<KivoConferenceServicePrivate *>(); }

    // Runs one history request from script to answer. Failures come back as an entry that no test
    // expects: "refused" when the request is not accepted, or "code" with the number when the
    // reply is not 0. If the callback does not run, that number is -1. A failed comparison thus
    // shows its cause.
    History history(const QByteArray &text)
    {
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceRoomHistory, KivoAppDCScript::payload(text));
        History got;
        int code = -1;
        QObject caller;
        if (!m_service->queryAttendHistoryRecord(&caller, [&](int e, History h) {
                code = e;
                got = h;
            }))
            return {{"refused", ""}};
        // Has to happen before the function returns, since the callback writes to local variables
        // through references.
        deliver();
        return code == 0 ? got : History{{"code", QString::number(code)}};
    }

private slots:
    void initTestCase() { KivoCoreService::instance()->initAppMiscService(); }
    void cleanupTestCase() { KivoCoreService::instance()->uninitAppMiscService(); }

    void init()
    {
        // The library comes first here and last in cleanup(), so the service exists only while the
        // scripted library is active.
        startScriptedLibrary();
        m_service = new KivoConferenceService();
    }

    void cleanup()
    {
        delete m_service;
        m_service = nullptr;
        finishScriptedLibrary();
    }

    // Looks at the outgoing arguments only, so there are no scripted answers and one empty
    // callback serves the four requests.
    void attendeeRequestsSendTheirBodies()
    {
        KivoLogCapture log;
        QObject caller;
        auto ignore = [](int, QVector<KivoConferenceAttendee>) {};
        QVERIFY(m_service->addAttendeeToConference(7, QString(), &caller, ignore));
        QVERIFY(m_service->reduceAttendeeToConference(8, QStringLiteral("a@b.c"), &caller, ignore));
        QVERIFY(m_service->addDepartmentToConference(3, &caller, ignore));
        QVERIFY(m_service->reduceDepartmentToConference(4, &caller, ignore));
        // Compared as exact text: email stands before id, and a null QString is sent as an empty
        // string, not left out.
        QCOMPARE(KivoAppDCTesting::callsOf("kivo_appdc_conference_add_attendee").first().args.value(0).toString(),
                 QStringLiteral(R"({"email":"","id":7})"));
        QCOMPARE(KivoAppDCTesting::callsOf("kivo_appdc_conference_reduce_attendee").first().args.value(0).toString(),
                 QStringLiteral(R"({"email":"a@b.c","id":8})"));
        // The department requests pass the bare number instead of a JSON body.
        QCOMPARE(KivoAppDCTesting::callsOf("kivo_appdc_conference_add_department").first().args.value(0).toUInt(), 3u);
        QCOMPARE(KivoAppDCTesting::callsOf("kivo_appdc_conference_reduce_department").first().args.value(0).toUInt(), 4u);
        QVERIFY(log.contains(QStringLiteral("[Conference][KivoConferenceService::addAttendeeToConference] id:7, email: ")));
        QVERIFY(log.contains(QStringLiteral("[Conference][KivoConferenceService::reduceDepartmentToConference] id:4")));
    }

    // The scripted members are mixed on purpose. The result lists departments before users and,
    // within each, selected before unselected: Eng, Sales, Pat, Lee. Status 1 counts as selected;
    // 0 (Lee) and 2 (Sales) do not.
    void selectionRepliesFlattenTheFourGroupsInOrder()
    {
        KivoAppDCAnswer answer;
        answer.records = {member(1, "Pat", true, 1), member(2, "Sales", false, 2), member(3, "Eng", false, 1),
                          member(4, "Lee", true, 0)};
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceAddAttendee, KivoAppDCScript::with(answer));
        // Restored selection: answered through the attendee-removed callback, key 2.
        KivoAppDCAnswer restored;
        restored.records = {member(4, "Lee", true, 1)};
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceRestoreSelection, KivoAppDCScript::with(restored));
        // Scripts an error without members. The callback must still run, with code 5 and an empty
        // list; both variables start at -1 to prove that it did.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceSelectedMembers, KivoAppDCScript::error(5));

        QStringList added;
        QStringList back;
        int selectedCode = -1;
        int selectedCount = -1;
        QObject caller;
        QVERIFY(m_service->addAttendeeToConference(1, QString(), &caller, [&](int, QVector<KivoConferenceAttendee> v) {
            for (const auto &a : v)
                added << shown(a);
        }));
        QVERIFY(m_service->restoreSelectedAttendees(&caller, [&](int, QVector<KivoConferenceAttendee> v) {
            for (const auto &a : v)
                back << shown(a);
        }));
        QVERIFY(m_service->querySelectedAttendees(&caller, [&](int e, QVector<KivoConferenceAttendee> v) {
            selectedCode = e;
            selectedCount = v.size();
        }));
        deliver();
        QCOMPARE(added, (QStringList{"Eng:d+", "Sales:d-", "Pat:u+", "Lee:u-"}));
        QCOMPARE(back, QStringList{"Lee:u+"});
        QCOMPARE(selectedCode, 5);
        QCOMPARE(selectedCount, 0);
    }

    // Feeds in a malformed event by hand. The request is sent first because the event needs the
    // sequence number under which the callback is waiting.
    void selectionReplyWithoutFourListsIsEmpty()
    {
        QObject caller;
        int code = -1;
        int count = -1;
        QVERIFY(m_service->querySelectedAttendees(&caller, [&](int e, QVector<KivoConferenceAttendee> v) {
            code = e;
            count = v.size();
        }));
        const KivoSeq seq = KivoAppDCTesting::callsOf("kivo_appdc_conference_get_selected_members").first().seq;
        KivoLogCapture log;
        // Three lists instead of four, with one member in the first. The expected count of 0 shows
        // that the part that is present is not used.
        const QVariantList three{QVariantList{QVariantMap{{"attendee_id", 1u}}}, QVariantList(), QVariantList()};
        emit priv()->conferenceEvent(seq, 0, KivoConferenceServicePrivate::KeySelectedMembers, three);
        // Handles pending events before the checks, so a delivery that goes through the event
        // queue is covered too.
        QCoreApplication::processEvents();
        // The caller gets the event's code 0 with an empty list, so the warning in the log is the
        // one sign of the malformed data.
        QCOMPARE(code, 0);
        QCOMPARE(count, 0);
        QVERIFY(log.contains(QStringLiteral("[WARN][Conference][KivoConferenceServicePrivate::onConferenceEvent]"
                                            " attendee tree's dataset size is not equal 4")));
    }

    // An empty object in the array still counts as an attendee, with an empty name. A missing key
    // or unreadable JSON gives an empty list, and the code of the reply is passed on unchanged: 3
    // and 0 in these rows.
    void attendeesReplyReadsTheAttendeesArray_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("two") << 0 << QByteArray(R"({"attendees":[{"id":7,"name":"m1"},{}]})") << QStringList{"m1", ""};
        QTest::newRow("no key") << 3 << QByteArray(R"({"x":1})") << QStringList();
        QTest::newRow("not json") << 0 << QByteArray("[") << QStringList();
    }

    void attendeesReplyReadsTheAttendeesArray()
    {
        QFETCH(int, error);
        QFETCH(QByteArray, payload);
        QFETCH(QStringList, names);
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceAttendees, KivoAppDCScript::payload(payload, error));
        QStringList got;
        int code = -1;
        QObject caller;
        QVERIFY(m_service->queryAttendees(&caller, [&](int e, QVector<KivoConferenceAttendee> v) {
            code = e;
            for (const auto &a : v)
                got << a.name;
        }));
        deliver();
        QCOMPARE(code, error);
        QCOMPARE(got, names);
    }

    // Begin has no scripted answer and completes with 0, while end gets the scripted 9; the codes
    // arrive in the order of the requests. Saving takes no callback, so its effect is checked by
    // counting the library call.
    void contextRequestsCompleteAndSaveHasNoAnswer()
    {
        QObject caller;
        QList<int> codes;
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceFreeContext, KivoAppDCScript::error(9));
        QVERIFY(m_service->beginConferenceContext(&caller, [&](int e) { codes << e; }));
        QVERIFY(m_service->saveSelectedAttendees());
        QVERIFY(m_service->endConferenceContext(&caller, [&](int e) { codes << e; }));
        deliver();
        QCOMPARE(codes, (QList<int>{0, 9}));
        QCOMPARE(KivoAppDCTesting::callsOf("kivo_appdc_conference_save_selection").size(), 1);
    }

    void refusedContextRequestsReturnFalse()
    {
        KivoLogCapture log;
        const KivoAppDCReply kinds[] = {KivoAppDCReply::ConferenceCreateContext, KivoAppDCReply::ConferenceFreeContext,
                                        KivoAppDCReply::ConferenceAddDepartment, KivoAppDCReply::ConferenceAttendees,
                                        KivoAppDCReply::ConferenceRoomHistory, KivoAppDCReply::ConferenceRoomAvailable,
                                        KivoAppDCReply::ConferenceRoomSchedule};
        // Each kind is refused once, which matches the single request of that kind below. A
        // request added to this test needs its kind in the array as well.
        for (KivoAppDCReply kind : kinds)
            KivoAppDCTesting::scriptNext(kind, KivoAppDCScript::refused());
        int calls = 0;
        QObject caller;
        QVERIFY(!m_service->beginConferenceContext(&caller, [&](int) { ++calls; }));
        QVERIFY(!m_service->endConferenceContext(&caller, [&](int) { ++calls; }));
        QVERIFY(!m_service->addDepartmentToConference(1, &caller, [&](int, QVector<KivoConferenceAttendee>) { ++calls; }));
        QVERIFY(!m_service->queryAttendees(&caller, [&](int, QVector<KivoConferenceAttendee>) { ++calls; }));
        QVERIFY(!m_service->queryAttendHistoryRecord(&caller, [&](int, History) { ++calls; }));
        QVERIFY(!m_service->queryAvaliableRoom(QDateTime(), QDateTime(), "", &caller,
                                               [&](int, QVector<KivoConferenceRoom>) { ++calls; }));
        QVERIFY(!m_service->queryRoomSchedule(QDateTime(), QDateTime(), &caller,
                                              [&](int, QVector<KivoConferenceRoomSchdule>) { ++calls; }));
        deliver();
        QCOMPARE(calls, 0);
        // The texts are matched exactly as the service logs them, unusual spellings included, so a
        // change to a log message has to be made here too. QVERIFY2 names the missing line.
        for (const char *line : {"fail to create session", "fail to free session", "fail to add deparentment",
                                 "fail to get attendees", "fail to query attend history record",
                                 "fail to query avaliable room", "fail to query room schedule"})
            QVERIFY2(log.contains(QString::fromLatin1(line)), line);
    }

    void historyIsNewestFirstWithGroupedNumbers()
    {
        const QByteArray text = historyText({{"123456789", stamp(1000)}, {"12345", stamp(2000)}});
        // Pins the helper's output first: sorted keys and escaped inner JSON. A failure below then
        // lies in reading the reply and not in building it.
        QCOMPARE(text, QByteArray("{\"12345\":\"{\\\"timestamp\\\":2000}\",\"123456789\":\"{\\\"timestamp\\\":1000}\"}"));
        const History got = history(text);
        // The entry with stamp 2000 comes before the one with 1000. The nine-digit number is
        // grouped as 123-456-789, while the five-digit one stays as it is.
        QCOMPARE(got, (History{{"12345", timeText(2000)}, {"123-456-789", timeText(1000)}}));
    }

    void historyEntries_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("numbers");
        // Two rooms with the same stamp leave a single entry, and the key that sorts later, 222,
        // is the one kept.
        QTest::newRow("same time: later key") << historyText({{"111", stamp(5)}, {"222", stamp(5)}})
                                             << QStringList{"222"};
        // Ten characters are grouped 3-3-4 and eight are left alone. By key 12345678 would come
        // first, so the expected order shows that the stamps decide.
        QTest::newRow("8 and 10 characters") << historyText({{"12345678", stamp(1)}, {"1234567890", stamp(2)}})
                                            << QStringList{"123-456-7890", "12345678"};
        const QString noStamp = QString::fromUtf8(QJsonDocument(QJsonObject{{"time", 1}}).toJson(QJsonDocument::Compact));
        // A value has to be text that holds JSON with a timestamp. Entry 1 lacks the timestamp,
        // entry 2 is not JSON and entry 3 is an object instead of text; each is skipped without
        // losing entry 4.
        QTest::newRow("unreadable entries skipped")
            << historyText({{"1", noStamp}, {"2", QStringLiteral("nope")}, {"3", QJsonObject{{"timestamp", 3}}},
                            {"4", stamp(4)}})
            << QStringList{"4"};
        QTest::newRow("not an object") << QByteArray("[1,2]") << QStringList();
        QTest::newRow("empty") << QByteArray() << QStringList();
    }

    void historyEntries()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, numbers);
        QStringList got;
        // Compares the numbers alone. A refused request or an error code would still show up, as
        // history() puts "refused" or "code" in that place.
        for (const auto &entry : history(text))
            got << entry.first;
        QCOMPARE(got, numbers);
    }

    void deletingHistory()
    {
        KivoLogCapture log;
        // An empty number counts as success, but nothing is sent to the library, as the next check
        // shows.
        QVERIFY(m_service->deleteAttendHistoryRecord(QString()));
        QVERIFY(KivoAppDCTesting::callsOf("kivo_appdc_conference_delete_room_history").isEmpty());
        QVERIFY(m_service->deleteAttendHistoryRecord(QStringLiteral("123456789")));
        // The number goes out as plain digits, without the dashes used in the history list.
        QCOMPARE(KivoAppDCTesting::callsOf("kivo_appdc_conference_delete_room_history").first().args.value(0).toString(),
                 QStringLiteral("123456789"));
        QVERIFY(log.contains(QStringLiteral("[Conference][KivoConferenceService::deleteAttendHistoryRecord] room number:123456789")));
    }

    // Two answers are scripted for each of the two kinds and are used up in request order: first a
    // filled reply, then one without the expected list, which must give an empty result.
    void roomReplies()
    {
        const QDateTime begin(QDate(2026, 12, 15), QTime(9, 0));
        KivoAppDCTesting::scriptNext(
            KivoAppDCReply::ConferenceRoomAvailable,
            KivoAppDCScript::payload(R"({"room_list":[{"real_id":1,"id":1,"name":"A","occupied":true,"occupied_by":"x"},{}]})"));
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceRoomAvailable, KivoAppDCScript::payload(R"({"other":1})"));
        // The begin time is inserted as a number computed from the local date, so the expected end
        // below holds in whatever time zone the test runs.
        KivoAppDCTesting::scriptNext(
            KivoAppDCReply::ConferenceRoomSchedule,
            KivoAppDCScript::payload(QByteArray(R"({"room_arrangements":[{"id":2,"name":"B","conference_list":[{"begin_timestamp":)")
                                     + QByteArray::number(begin.toMSecsSinceEpoch())
                                     + R"(,"duration":30,"host":{"name":"Bob"}}]}]})"));
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceRoomSchedule, KivoAppDCScript::payload("{}", 4));
        QObject caller;
        // Filled together with freeCodes by the shared callback, so the same index in both belongs
        // to the same reply.
        QList<QVector<KivoConferenceRoom>> free;
        QList<int> freeCodes;
        QVector<KivoConferenceRoomSchdule> booked;
        int bookedErrorCount = -1;
        int bookedError = -1;
        auto onFree = [&](int e, QVector<KivoConferenceRoom> v) {
            freeCodes << e;
            free << v;
        };
        QVERIFY(m_service->queryAvaliableRoom(begin, begin.addSecs(3600), QStringLiteral("c1"), &caller, onFree));
        QVERIFY(m_service->queryAvaliableRoom(begin, begin.addSecs(3600), QString(), &caller, onFree));
        QVERIFY(m_service->queryRoomSchedule(begin, begin.addDays(1), &caller,
                                             [&](int, QVector<KivoConferenceRoomSchdule> v) { booked = v; }));
        QVERIFY(m_service->queryRoomSchedule(begin, begin.addDays(1), &caller, [&](int e, QVector<KivoConferenceRoomSchdule> v) {
            bookedError = e;
            bookedErrorCount = v.size();
        }));
        const KivoAppDCCall call = KivoAppDCTesting::callsOf("kivo_appdc_conference_room_query_available").first();
        QCOMPARE(call.args, (QVariantList{begin.toMSecsSinceEpoch(), begin.addSecs(3600).toMSecsSinceEpoch(), "c1"}));
        deliver();
        QCOMPARE(freeCodes, (QList<int>{0, 0}));
        // The empty object counts as a room too, so the list has two entries.
        QCOMPARE(free.at(0).size(), 2);
        QCOMPARE(free.at(0).at(0).name, QStringLiteral("A"));
        QVERIFY(free.at(0).at(0).occupied);
        QCOMPARE(free.at(1).size(), 0);
        QCOMPARE(booked.size(), 1);
        QCOMPARE(booked.at(0).bookings.size(), 1);
        // The reply has no end time. It is worked out from the begin and a duration of 30 minutes,
        // so 9:00 gives 9:30.
        QCOMPARE(booked.at(0).bookings.at(0).end, begin.addSecs(30 * 60));
        QCOMPARE(booked.at(0).bookings.at(0).hostName, QStringLiteral("Bob"));
        QCOMPARE(bookedError, 4);
        QCOMPARE(bookedErrorCount, 0);
    }
};

QTEST_MAIN(TestKivoConferenceSelection)
#include "tst_kivoconferenceselection.moc"
