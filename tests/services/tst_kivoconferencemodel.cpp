/*
 * Reads conference, room, attendee and settings records from JSON, writes them back, and compares
 * the results with literal values. Input travels from text through a variant map into `fromMap()`.
 * Output travels from `toJson()` or the bodies built by `KivoConferenceRules` back into a
 * `QJsonObject` for comparison. Much of what is pinned here concerns partial input: a missing key
 * may mean a default, an off switch or an earlier value kept, depending on the reader. The slots
 * share no state, so they can run in any order.
 */
#include "services/kivoconferencemodel.h"
#include "services/kivoconferenceroomschdule.h"
#include "services/kivoconferencerules.h"

#include <QtTest>

#include <QJsonDocument>
#include <QJsonObject>

using namespace ConferenceService;

namespace {

// Text that is malformed or whose top level is not an object gives an empty map rather than an
// error, so a typing slip in a literal shows up as default values in the comparisons.
QVariantMap parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object().toVariantMap();
}

// The bodies arrive as `QString`, while `fromJson()` takes UTF-8 bytes, hence the conversion.
// Malformed text gives an empty object.
QJsonObject parseObject(const QString &json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

// Starts from a default-constructed model, so a key missing from the text leaves the values
// checked in `newRecordDefaults()`. The result of `fromMap()` is dropped; tests about reading
// twice call it themselves on one model.
KivoConferenceModel read(const char *json)
{
    KivoConferenceModel model;
    model.fromMap(parse(json));
    return model;
}

} // namespace

// QtTest runs each private slot as a test of its own, and a slot ending in `_data` supplies the
// rows for the slot named without that ending. Column names and types must match the `QFETCH`
// calls exactly, or the test aborts at run time.
class TestKivoConferenceModel : public QObject
{
    Q_OBJECT

private slots:
    void newRecordDefaults()
    {
        const KivoConferenceModel m;
        QCOMPARE(m.status, 1);
        QCOMPARE(m.updateFlag, 1);
        QCOMPARE(m.durationMinutes(), 0);
        QVERIFY(m.beginTime.isNull());
        QVERIFY(m.settings.hostCamera && m.settings.hostMicrophone && m.settings.attendeeCamera
                && m.settings.attendeeMicrophone);
        QVERIFY(!m.settings.automaticRecording && !m.settings.allowAttendeeRecording && !m.settings.enableWait
                && !m.settings.enableWaitSetting);
        // The frequency is 1 even though no rule is set, so `enabled` has to be consulted to know
        // whether a meeting repeats.
        QVERIFY(!m.recurrence.enabled);
        QCOMPARE(m.recurrence.freq, 1);
        QCOMPARE(m.host.id, 0);
        QCOMPARE(m.room.realId, 0);
    }

    void fullObject()
    {
        // Milliseconds since the epoch do not fit in 32 bits, so timestamps are held as `qint64`
        // throughout.
        const qint64 begin = 1790000000000;
        const KivoConferenceModel m = read(R"({"id":"c1","con_token_id":123456789,"instance_id":"i9",
            "subject":"Weekly","begin_timestamp":1790000000000,"create_timestamp":1780000000000,"duration":45,
            "status":3,"host":{"id":11,"name":"Ann","cellphone":"130","email":"a@x","short_name":"A"},
            "attendees":[{"id":12,"name":"Bob","email":"b@x"}],
            "settings":{"enable_host_cam":false,"enable_host_mic":true,"enable_attendee_cam":false,
                        "enable_attendee_mic":false,"recording_policy":{"automatic_recording":true,
                        "allow_attendee_recording":true}},
            "enable_wait":true,"enable_wait_setting":true,"recurrence":{"freq":"daily"},"encrypted":true,
            "room":{"real_id":5,"id":6,"capacity":20,"name":"R1","occupied":true,"occupied_by":"x"},
            "can_modify":true,"meeting_begintimestamp":1790000000123})");
        QCOMPARE(m.id, QStringLiteral("c1"));
        // The token is a JSON number in the input but text in the model.
        QCOMPARE(m.tokenId, QStringLiteral("123456789"));
        QCOMPARE(m.instanceId, QStringLiteral("i9"));
        QCOMPARE(m.subject, QStringLiteral("Weekly"));
        QCOMPARE(m.beginTime.toMSecsSinceEpoch(), begin);
        // Two `QDateTime` values for the same instant can differ in time spec, so the millisecond
        // check above would also pass for a UTC value. This one pins local time.
        QCOMPARE(m.beginTime.timeSpec(), Qt::LocalTime);
        QCOMPARE(m.createTime.toMSecsSinceEpoch(), qint64(1780000000000));
        QCOMPARE(m.durationMinutes(), 45);
        QCOMPARE(m.status, 3);
        QCOMPARE(m.host.id, 11);
        QCOMPARE(m.host.name, QStringLiteral("Ann"));
        QCOMPARE(m.host.cellphone, QStringLiteral("130"));
        QCOMPARE(m.host.email, QStringLiteral("a@x"));
        QVERIFY(m.host.shortName.isEmpty()); // not read from a conference object
        QCOMPARE(m.attendees.size(), 1);
        // The input has no `attendee_count`, so the count falls back to the length of the list.
        QCOMPARE(m.attendeeCount, 1);
        // These switches default to on, so the false values in the input prove that the keys were
        // read.
        QVERIFY(!m.settings.hostCamera && m.settings.hostMicrophone && !m.settings.attendeeCamera);
        // Both recording switches sit one level deeper, inside `recording_policy`, and default to
        // off.
        QVERIFY(m.settings.automaticRecording && m.settings.allowAttendeeRecording);
        QVERIFY(m.settings.enableWait && m.settings.enableWaitSetting);
        QVERIFY(m.recurrence.enabled);
        // "daily" maps to 0, which differs from the default of 1, so a reader that skipped the
        // text would fail here.
        QCOMPARE(m.recurrence.freq, 0);
        QVERIFY(m.encrypted);
        QCOMPARE(m.room.realId, 5);
        QCOMPARE(m.room.id, 6);
        QCOMPARE(m.room.capacity, 20);
        QVERIFY(m.room.occupied);
        QCOMPARE(m.room.occupiedBy, QStringLiteral("x"));
        QVERIFY(m.canModify);
        // This time is 123 ms later than `begin_timestamp`, so mixing up the two keys would be
        // noticed.
        QCOMPARE(m.meetingBeginTimestamp, qint64(1790000000123));
    }

    // The waiting-room switches come from the top level only; the media switches keep their
    // values without "settings".
    void settingsAndWaitingRoom_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("camera");
        QTest::addColumn<bool>("wait");
        QTest::addColumn<bool>("waitSetting");
        QTest::addColumn<bool>("autoRecord");
        // Without a `settings` object the host camera keeps its default, which is on.
        QTest::newRow("no settings") << QByteArray("{\"id\":\"1\"}") << true << false << false << false;
        // `KivoConferenceSettings::fromMap()` does accept this nested key, as
        // `settingsRoundTrip()` shows, yet a whole conference object read through the model must
        // end with the switch off.
        QTest::newRow("wait only inside settings")
            << QByteArray(R"({"settings":{"enable_host_cam":true,"enable_wait":true}})") << true << false << false
            << false;
        QTest::newRow("wait at top level") << QByteArray(R"({"enable_wait":true})") << true << true << false << false;
        QTest::newRow("wait setting at top level")
            << QByteArray(R"({"enable_wait_setting":true})") << true << false << true << false;
        // Once a `settings` object is present, a media key missing from it means off. Compare the
        // "no settings" row, where the same switch stays on.
        QTest::newRow("settings without host cam reads off")
            << QByteArray(R"({"settings":{"enable_host_mic":true}})") << false << false << false << false;
        // The camera is off here for the same reason as in the row above: the object exists but
        // does not name it.
        QTest::newRow("recording policy")
            << QByteArray(R"({"settings":{"recording_policy":{"automatic_recording":true}}})") << false << false
            << false << true;
    }
    void settingsAndWaitingRoom()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, camera);
        QFETCH(bool, wait);
        QFETCH(bool, waitSetting);
        QFETCH(bool, autoRecord);
        const KivoConferenceModel m = read(json.constData());
        QCOMPARE(m.settings.hostCamera, camera);
        QCOMPARE(m.settings.enableWait, wait);
        QCOMPARE(m.settings.enableWaitSetting, waitSetting);
        QCOMPARE(m.settings.automaticRecording, autoRecord);
    }

    // Durations are whole minutes both ways; the time view covers less than a day.
    void duration_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QTime>("time");
        QTest::newRow("90") << 90 << QTime(1, 30);
        // Zero minutes is midnight, which is a valid time and not a null one.
        QTest::newRow("0") << 0 << QTime(0, 0);
        // 23 * 60 + 59 = 1439 is the longest length that `QTime` can show in whole minutes.
        QTest::newRow("1439") << 1439 << QTime(23, 59);
        // 1440 minutes is 24:00, which `QTime` cannot express, so the time view turns null while
        // the minute count stays exact.
        QTest::newRow("1440") << 1440 << QTime();
        QTest::newRow("3000") << 3000 << QTime();
    }
    void duration()
    {
        QFETCH(int, minutes);
        QFETCH(QTime, time);
        KivoConferenceModel m;
        // The map is built directly, so the reader meets an `int` variant here instead of a value
        // that came through the JSON parser.
        m.fromMap(QVariantMap{{QStringLiteral("duration"), minutes}});
        QCOMPARE(m.durationMinutes(), minutes);
        QCOMPARE(m.duration(), time);
        // Callers can tell a length of zero from one of a day or more by this: 0 gives a non-null
        // time, 1440 and 3000 give a null one.
        QCOMPARE(m.duration().isNull(), time.isNull());
        // Both bodies must take the minute count. Going through the time view would lose 1440 and
        // 3000.
        QCOMPARE(parseObject(KivoConferenceRules::createConferenceJson(m)).value("duration").toInt(), minutes);
        QCOMPARE(parseObject(KivoConferenceRules::updateConferenceJson(m)).value("duration").toInt(), minutes);
    }

    void setDurationFromTime()
    {
        KivoConferenceModel m;
        // 2 * 60 + 15 = 135.
        m.setDuration(QTime(2, 15));
        QCOMPARE(m.durationMinutes(), 135);
        // A null time resets the length to 0 instead of leaving the 135 set before.
        m.setDuration(QTime());
        QCOMPARE(m.durationMinutes(), 0);
    }

    void recurrence_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("freq");
        // 1 is also the default frequency, so in this row it is `enabled` that shows the text was
        // recognised.
        QTest::newRow("weekly") << QByteArray(R"({"recurrence":{"freq":"weekly"}})") << true << 1;
        QTest::newRow("daily") << QByteArray(R"({"recurrence":{"freq":"daily"}})") << true << 0;
        QTest::newRow("monthly") << QByteArray(R"({"recurrence":{"freq":"monthly"}})") << true << 2;
        QTest::newRow("yearly") << QByteArray(R"({"recurrence":{"freq":"yearly"}})") << true << 3;
        // Unknown text leaves the rule disabled with its default frequency; it is not taken as
        // weekly.
        QTest::newRow("outside the table") << QByteArray(R"({"recurrence":{"freq":"hourly"}})") << false << 1;
        QTest::newRow("case matters") << QByteArray(R"({"recurrence":{"freq":"Weekly"}})") << false << 1;
        QTest::newRow("empty object") << QByteArray(R"({"recurrence":{}})") << false << 1;
        QTest::newRow("absent") << QByteArray(R"({"id":"1"})") << false << 1;
    }
    void recurrence()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, enabled);
        QFETCH(int, freq);
        const KivoConferenceModel m = read(json.constData());
        QCOMPARE(m.recurrence.enabled, enabled);
        QCOMPARE(m.recurrence.freq, freq);
        // The body omits the key for a disabled rule. Without that, a rejected "hourly" would go
        // out as weekly, because its frequency still reads 1.
        QCOMPARE(parseObject(KivoConferenceRules::createConferenceJson(m)).contains("recurrence"), enabled);
    }

    void recurrenceWriter_data()
    {
        QTest::addColumn<int>("freq");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "daily";
        QTest::newRow("1") << 1 << "weekly";
        QTest::newRow("2") << 2 << "monthly";
        QTest::newRow("3") << 3 << "yearly";
        // Values past either end of the table are written as "weekly", so an odd frequency still
        // produces a known word.
        QTest::newRow("4") << 4 << "weekly";
        QTest::newRow("-1") << -1 << "weekly";
    }
    void recurrenceWriter()
    {
        QFETCH(int, freq);
        QFETCH(QString, text);
        // `enabled` is not set here and the rule still writes itself. Leaving out a disabled rule
        // is therefore the job of the code that builds the body.
        KivoConferenceRecurrence rule;
        rule.freq = freq;
        QCOMPARE(rule.toJson(), QJsonObject({{"freq", text}}));
    }

    void attendees_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("count");
        // The attendee reader returns false for an empty map, but the element is still appended,
        // so list positions match the input.
        QTest::newRow("empty element counts") << QByteArray(R"({"attendees":[{},{"id":7,"name":"m1"}]})") << 2 << 2;
        // A supplied count takes precedence over the list: 9 here against 2 entries.
        // `attendeeCount` is therefore no bound for indexing `attendees`.
        QTest::newRow("attendee_count wins")
            << QByteArray(R"({"attendees":[{},{"id":7,"name":"m1"}],"attendee_count":9})") << 2 << 9;
        QTest::newRow("none") << QByteArray(R"({"id":"1"})") << 0 << 0;
    }
    void attendees()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, size);
        QFETCH(int, count);
        const KivoConferenceModel m = read(json.constData());
        QCOMPARE(m.attendees.size(), size);
        QCOMPARE(m.attendeeCount, count);
        // The "none" row has an empty list, where `at(0)` would assert.
        if (size == 2) {
            QCOMPARE(m.attendees.at(0).id, 0);
            QVERIFY(m.attendees.at(0).name.isEmpty());
            QCOMPARE(m.attendees.at(1).id, 7);
            QCOMPARE(m.attendees.at(1).name, QStringLiteral("m1"));
        }
    }

    // Keys read only when present leave an earlier value; the attendee list is replaced.
    void rereadKeepsOptionalKeys()
    {
        KivoConferenceModel m = read(R"({"instance_id":"i1","meeting_begintimestamp":77,
            "attendees":[{"id":1},{"id":2}],"room":{"real_id":4,"occupied":true,"occupied_by":"q"}})");
        // The second read goes into the same model, and its map lacks several keys that the first
        // one had.
        m.fromMap(parse(R"({"id":"x","attendees":[{"id":3}],"room":{"real_id":8}})"));
        QCOMPARE(m.instanceId, QStringLiteral("i1"));
        QCOMPARE(m.meetingBeginTimestamp, qint64(77));
        // Appending would give three entries here.
        QCOMPARE(m.attendees.size(), 1);
        QCOMPARE(m.attendees.at(0).id, 3);
        // The room is merged key by key: `real_id` goes from 4 to 8, while the two occupancy
        // values, missing from the second map, survive from the first.
        QCOMPARE(m.room.realId, 8);
        QVERIFY(m.room.occupied);
        QCOMPARE(m.room.occupiedBy, QStringLiteral("q"));
    }

    void subReadersRefuseEmptyMaps()
    {
        KivoConferenceAttendee attendee;
        attendee.id = 4;
        // An empty map is refused with false before any field is touched, so the id set above must
        // still be there.
        QVERIFY(!attendee.fromMap({}));
        QCOMPARE(attendee.id, 4);
        KivoConferenceRoom room;
        room.name = QStringLiteral("kept");
        QVERIFY(!room.fromMap({}));
        QCOMPARE(room.name, QStringLiteral("kept"));
        KivoConferenceSettings settings;
        // The default is on, so it is switched off first; a reader that reset the record would
        // turn it on again.
        settings.hostCamera = false;
        QVERIFY(!settings.fromMap({}));
        QVERIFY(!settings.hostCamera);
        KivoConferenceRecurrence rule;
        rule.freq = 3;
        QVERIFY(!rule.fromMap({}));
        QCOMPARE(rule.freq, 3);
        KivoConferenceRoomSchdule schedule;
        // The schedule reader differs from the four above and reports success even for an empty
        // map.
        QVERIFY(schedule.fromMap({}));
    }

    void writers()
    {
        KivoConferenceAttendee attendee;
        attendee.id = 7;
        attendee.name = QStringLiteral("n");
        attendee.email = QStringLiteral("e@x");
        attendee.cellphone = QStringLiteral("1");
        // The name and phone number are filled in to show that they are not written. Comparing
        // whole objects also catches any extra key.
        QCOMPARE(attendee.toJson(), QJsonObject({{"id", 7}, {"email", "e@x"}}));

        KivoConferenceRoom room;
        room.realId = 5;
        room.id = 6;
        room.capacity = 30;
        room.name = QStringLiteral("R");
        // The capacity is left out, while the occupancy keys are written even at their default
        // values.
        QCOMPARE(room.toJson(), QJsonObject({{"real_id", 5}, {"id", 6}, {"name", "R"}, {"occupied", false},
                                             {"occupied_by", ""}}));

        KivoConferenceSettings settings;
        settings.enableWaitSetting = true;
        settings.allowAttendeeRecording = true;
        // `enable_wait_setting` is missing from the expected object although the switch is on.
        // `enable_wait` is written inside the settings here, whereas a conference object carries
        // it at the top level.
        QCOMPARE(settings.toJson(),
                 QJsonObject({{"enable_host_cam", true},
                              {"enable_host_mic", true},
                              {"enable_attendee_cam", true},
                              {"enable_attendee_mic", true},
                              {"enable_wait", false},
                              {"recording_policy",
                               QJsonObject({{"automatic_recording", false}, {"allow_attendee_recording", true}})}}));
    }

    void settingsRoundTrip()
    {
        // Values are changed away from their defaults, so the copy can match only if they really
        // travelled through the JSON.
        KivoConferenceSettings settings;
        settings.hostMicrophone = false;
        settings.automaticRecording = true;
        settings.enableWait = true;
        KivoConferenceSettings back;
        QVERIFY(back.fromMap(settings.toJson().toVariantMap()));
        QCOMPARE(back.hostMicrophone, false);
        QCOMPARE(back.automaticRecording, true);
        QCOMPARE(back.enableWait, true);
        QCOMPARE(back.allowAttendeeRecording, false);
    }

    void roomSchedule()
    {
        const qint64 begin = 1790000000000;
        // Both bookings in the input start at the same moment, and the schedule keeps them both
        // without merging or rejecting either.
        KivoConferenceRoomSchdule schedule;
        QVERIFY(schedule.fromMap(parse(R"({"real_id":3,"id":4,"name":"Blue","capacity":8,"occupied":true,
            "conference_list":[{"begin_timestamp":1790000000000,"duration":30,"host":{"name":"Ann"}},
                               {"begin_timestamp":1790000000000,"duration":60}]})")));
        QCOMPARE(schedule.realId, 3);
        QCOMPARE(schedule.id, 4);
        QCOMPARE(schedule.capacity, 8);
        // The input says `occupied` is true, but the schedule does not take that key over.
        QVERIFY(!schedule.occupied);
        QCOMPARE(schedule.bookings.size(), 2);
        QCOMPARE(schedule.bookings.at(0).begin.toMSecsSinceEpoch(), begin);
        // The end is computed from the length in minutes: 30 * 60000 = 1800000 ms after the start.
        QCOMPARE(schedule.bookings.at(0).end.toMSecsSinceEpoch(), begin + 30 * 60000);
        QCOMPARE(schedule.bookings.at(0).hostName, QStringLiteral("Ann"));
        // The second booking names no host, which leaves the name empty and does not drop the
        // booking.
        QVERIFY(schedule.bookings.at(1).hostName.isEmpty());

        // An empty or absent list keeps the bookings.
        QVERIFY(schedule.fromMap(parse(R"({"id":9,"conference_list":[]})")));
        QCOMPARE(schedule.bookings.size(), 2);
        QCOMPARE(schedule.id, 9);
        QVERIFY(schedule.fromMap(parse(R"({"id":10})")));
        QCOMPARE(schedule.bookings.size(), 2);
        // A list with entries replaces the old one, so two bookings become one, not three. A start
        // of 0 is accepted as a time.
        QVERIFY(schedule.fromMap(parse(R"({"conference_list":[{"begin_timestamp":0,"duration":5}]})")));
        QCOMPARE(schedule.bookings.size(), 1);
    }

    void attendeeFromMemberMap()
    {
        KivoConferenceAttendee attendee;
        // Member maps use their own key names, mostly prefixed with `attendee_`, so they need a
        // reader separate from `fromMap()`.
        attendee.fromMemberMap(QVariantMap{{"attendee_id", 42u},
                                           {"attendee_name", "Cai"},
                                           {"short_name", "C"},
                                           {"attendee_cellphone", "139"},
                                           {"attendee_email", "c@x"},
                                           {"attendee_country_code", "+86"},
                                           {"is_selected", true},
                                           {"is_user", true}});
        QCOMPARE(attendee.id, 42);
        QCOMPARE(attendee.name, QStringLiteral("Cai"));
        // One key, `attendee_name`, fills both the name and the display name.
        QCOMPARE(attendee.displayName, QStringLiteral("Cai"));
        QCOMPARE(attendee.shortName, QStringLiteral("C"));
        QCOMPARE(attendee.cellphone, QStringLiteral("139"));
        QCOMPARE(attendee.email, QStringLiteral("c@x"));
        // The map does supply a country code, but this reader leaves the field empty.
        QVERIFY(attendee.countryCode.isEmpty());
        QVERIFY(attendee.selected);
        QVERIFY(attendee.isUser);
    }

    void joinReply()
    {
        const qint64 created = 1790000000000;
        // The join reply is flat, with `is_` switches and no nested settings, and a static
        // function turns it into a fresh model.
        const KivoConferenceModel m = KivoConferenceModel::fromJoinReply(
            QVariantMap{{"conference_id", "c7"},
                        {"conference_token_id", "t7"},
                        {"create_time", created},
                        {"host_id", 4000000000u},
                        {"host_name", "Ann"},
                        {"is_enable_host_cam", true},
                        {"is_enable_host_mic", false},
                        {"is_enable_attendee_cam", false},
                        {"is_enable_attendee_mic", true},
                        {"is_automatic_recording", true},
                        {"is_allow_attendee_recording", false},
                        {"room_token", "rt"}});
        QCOMPARE(m.id, QStringLiteral("c7"));
        QCOMPARE(m.tokenId, QStringLiteral("t7"));
        // The reply's `create_time` becomes the begin time of the model.
        QCOMPARE(m.beginTime.toMSecsSinceEpoch(), created);
        // 4000000000 is above 2147483647, the largest signed 32-bit value. A 32-bit int holds it
        // as -294967296, and the cast brings back the same bits, so ids must be compared as
        // unsigned.
        QCOMPARE(static_cast<quint32>(m.host.id), 4000000000u);
        QCOMPARE(m.host.name, QStringLiteral("Ann"));
        QVERIFY(m.settings.hostCamera && !m.settings.hostMicrophone);
        QVERIFY(!m.settings.attendeeCamera && m.settings.attendeeMicrophone);
        QVERIFY(m.settings.automaticRecording && !m.settings.allowAttendeeRecording);
        // The reply has no waiting-room keys, so both switches stay at their defaults.
        QVERIFY(!m.settings.enableWait && !m.settings.enableWaitSetting);
        QCOMPARE(m.status, 1);
    }

    // A conference read from the backend and written back carries the same values.
    void roundTripThroughBodies()
    {
        // The host and attendees hold just an id and an email, and the room has no capacity,
        // because the writers emit nothing more and whole objects are compared below. The 2000
        // minutes exceed a day, so the length must survive without the time view.
        const QVariantMap source = parse(R"({"id":"c1","instance_id":"i1","subject":"S",
            "begin_timestamp":1790000000000,"duration":2000,"password":"p","host":{"id":11,"email":"h@x"},
            "attendees":[{"id":12,"email":"b@x"},{"id":13,"email":"c@x"}],
            "settings":{"enable_host_cam":true,"enable_host_mic":false,"enable_attendee_cam":true,
                        "enable_attendee_mic":false,"recording_policy":{"automatic_recording":true,
                        "allow_attendee_recording":false}},"enable_wait":true,
            "recurrence":{"freq":"monthly"},"room":{"real_id":5,"id":6,"name":"R","occupied":false,
            "occupied_by":""}})");
        KivoConferenceModel m;
        m.fromMap(source);
        m.password = QStringLiteral("p"); // the password is not part of the conference object
        // The flag is written because the source carries an instance id; an update without one
        // omits it.
        m.updateFlag = 2;
        const QJsonObject body = parseObject(KivoConferenceRules::updateConferenceJson(m));
        const QJsonObject in = QJsonObject::fromVariantMap(source);
        // `settings` is left out of this loop because the two sides place `enable_wait`
        // differently.
        for (const char *key : {"id", "instance_id", "subject", "begin_timestamp", "duration", "password",
                                "host", "attendees", "recurrence", "room"})
            QCOMPARE(body.value(key), in.value(key));
        // The source has `enable_wait` at the top level and the body has it inside the settings,
        // so the expected object is adjusted before comparing.
        QJsonObject settings = in.value("settings").toObject();
        settings.insert("enable_wait", true);
        QCOMPARE(body.value("settings").toObject(), settings);
        QCOMPARE(body.value("flag").toInt(), 2);
    }

    void metaTypes()
    {
        KivoConferenceModel m;
        m.id = QStringLiteral("v");
        // Storing the model in a `QVariant` needs a copyable type known to Qt's meta-type system.
        const QVariant v = QVariant::fromValue(m);
        QCOMPARE(v.value<KivoConferenceModel>().id, QStringLiteral("v"));
    }
};

// Runs on a `QCoreApplication`, so no display is needed. The class is declared in a source file,
// so the moc output included below must follow it to supply the meta-object that QtTest uses to
// find the slots.
QTEST_GUILESS_MAIN(TestKivoConferenceModel)
#include "tst_kivoconferencemodel.moc"
