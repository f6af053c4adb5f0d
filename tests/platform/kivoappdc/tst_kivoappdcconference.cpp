// The local backend's meetings: create, list, details, join with room token, end, weekly
// repetition and attendance history.
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoappdc/kivoappdcrooms.h"
#include "platform/kivoappdc/kivoappdcsession.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "platform/localbackend/kivolocalroomtoken.h"
#include "tests/support/kivoappdclastanswer.h"
#include "tests/support/kivoteststart.h"

#include <QtTest>

namespace {

// Drives the local backend's meeting functions through their C interface and checks the answers
// that come back through callbacks. A registered callback stores its answer in a Last record, so a
// test sends a request, calls KivoAppDCTesting::pump() and only then reads the record. init()
// starts the library anew, registers the callbacks and signs in the demo account; cleanup() stops
// it again. Create, schedule query and details share m_text, so an answer has to be parsed before
// the next of these requests replaces it. The last test also keeps a RiloRoom of its own, which
// the backend consults through a registered source.
struct Last
{
    KivoSeq seq = 0;
    int error = 0;
    QByteArray text;
    QVariantMap info;
    QByteArray token;
    int status = 0;
    int lock = 0;
    int calls = 0;
};

// The shared helper templates are instantiated for this Last, which gives plain function pointers.
// The user data registered with them has to be the address of a Last, as nothing checks the type
// behind a void pointer.
constexpr auto textCb = &kivoKeepTextAnswer<Last>;
constexpr auto statusCb = &kivoKeepStatusAnswer<Last>;

// Turns the info structure into a map and the token into a byte array while the callback runs, so
// a test can read both after pump() without holding on to the caller's pointers. A null info gives
// an empty map.
void attendCb(KivoSeq seq, int error, const KivoConferenceAttendInfo *info, const char *token, void *ud)
{
    auto *l = static_cast<Last *>(ud);
    l->seq = seq;
    l->error = error;
    l->info = info ? KivoAppDCTesting::attendInfoToMap(*info) : QVariantMap();
    l->token = token;
    ++l->calls;
}

// The answer brings two numbers besides the error. A call is counted too, as in the other
// callbacks.
void conferenceStatusCb(KivoSeq seq, int error, int status, int lock, void *ud)
{
    auto *l = static_cast<Last *>(ud);
    l->seq = seq;
    l->error = error;
    l->status = status;
    l->lock = lock;
    ++l->calls;
}

// This answer carries no error code, so error keeps the value the record had before.
void historyCb(KivoSeq seq, const char *json, void *ud)
{
    auto *l = static_cast<Last *>(ud);
    l->seq = seq;
    l->text = json;
    ++l->calls;
}

// Builds the JSON text of a create request. Host 10001, invitee 10002, duration 90 and the camera,
// microphone and recording settings are fixed, and tests compare against them: createListJoinEnd()
// expects 90, the host microphone off and automatic recording on.
QByteArray createBody(const QString &subject, qint64 beginMs, const QString &password, bool weekly, bool waitingRoom)
{
    QJsonObject o;
    o.insert("subject", subject);
    o.insert("begin_timestamp", beginMs);
    o.insert("duration", 90);
    o.insert("password", password);
    o.insert("host", QJsonObject{{"id", 10001}, {"email", ""}});
    o.insert("attendees", QJsonArray{QJsonObject{{"id", 10002}, {"email", ""}}});
    o.insert("settings", QJsonObject{{"enable_host_cam", true}, {"enable_host_mic", false}, {"enable_attendee_cam", true},
                                     {"enable_attendee_mic", true}, {"enable_wait", waitingRoom},
                                     {"recording_policy", QJsonObject{{"automatic_recording", true}, {"allow_attendee_recording", false}}}});
    // A single meeting has no recurrence key at all, rather than one with an empty value.
    if (weekly)
        o.insert("recurrence", QJsonObject{{"freq", "weekly"}});
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

class TestKivoAppDCConference : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots: initTestCase() once, init() and cleanup() around each test
    // function and, for a function with a _data partner, around each of its rows.
    void initTestCase();
    void init();
    void cleanup();
    void createListJoinEnd();
    void joinRules_data();
    void joinRules();
    void weeklyOccurrenceDeleted();
    void weeklyOccurrenceStatus();
    void passwordAndContactsByRole_data();
    void passwordAndContactsByRole();
    void participantRightsInTheRoom();

private:
    QJsonArray query(const KivoConferenceQueryParam &param);
    QString create(const QString &subject, qint64 begin, const QString &password, bool weekly, QString *number = nullptr,
                   bool waitingRoom = false);

    // Holds the deployment and one subfolder per test run, and is deleted with its content when
    // this object goes.
    QTemporaryDir m_dir;
    Last m_text;
    // End, delete, lock and unlock all answer into this record, so it tells about the latest of
    // them.
    Last m_status;
    Last m_attend;
    Last m_state;
    Last m_history;
};

// The password written here has to stay the same as the one init() signs in with. If this check
// fails, Qt Test runs none of the test functions.
void TestKivoAppDCConference::initTestCase()
{
    QVERIFY(KivoTestStart::useDeployment(m_dir.path(),
                                         "[deployment]\n"
                                         "local_demo_password=test-pass-1\n"));
}

// The order counts: the library has to run before the statement can reach its tables, and the
// callbacks are in place before the sign-in and the requests of the test.
void TestKivoAppDCConference::init()
{
    // Counts up over the whole program run, giving misc1, misc2 and so on, so a test starts in a
    // folder that no earlier one has filled with meetings or history.
    static int round = 0;
    QVERIFY(KivoTestStart::startLibrary(m_dir.filePath(QStringLiteral("misc%1").arg(++round)), 1));
    // The lists counted here are the demo account's own meetings: its invitations to the seeded
    // meetings go.
    QVERIFY(KivoLocalBackend::exec(QStringLiteral("DELETE FROM meeting_attendees WHERE member_id = 10001")));
    // One test object serves all test functions, so its records would otherwise still hold the
    // previous test's answers.
    m_text = Last();
    m_status = Last();
    m_attend = Last();
    m_state = Last();
    m_history = Last();
    kivo_appdc_conference_reg_create_callback(textCb, &m_text);
    kivo_appdc_conference_reg_schedule_query_callback(textCb, &m_text);
    kivo_appdc_conference_reg_details_callback(textCb, &m_text);
    kivo_appdc_conference_reg_end_callback(statusCb, &m_status);
    kivo_appdc_conference_reg_delete_callback(statusCb, &m_status);
    kivo_appdc_conference_reg_lock_callback(statusCb, &m_status);
    kivo_appdc_conference_reg_unlock_callback(statusCb, &m_status);
    kivo_appdc_conference_reg_attend_callback(attendCb, &m_attend);
    kivo_appdc_conference_reg_query_status_callback(conferenceStatusCb, &m_state);
    kivo_appdc_conference_reg_room_history_callback(historyCb, &m_history);
    // The tests begin as member 10001, the host named in createBody(). The sign-in is pumped like
    // the other requests.
    kivo_appdc_user_login_by_mail("demo@rilo.invalid", "test-pass-1");
    KivoAppDCTesting::pump();
}

void TestKivoAppDCConference::cleanup()
{
    // The library is stopped before its callbacks are taken away. The registrations carry
    // addresses of this object's records; init() sets them again for the next test.
    kivo_appdc_uninit();
    kivo_appdc_conference_reg_create_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_schedule_query_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_details_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_end_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_delete_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_attend_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_query_status_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_room_history_callback(nullptr, nullptr);
}

// Sends a create request as the account now signed in and returns the meeting's id; the number
// goes to the optional out parameter. Both are needed: lock, unlock, delete and details are called
// with the id, while attend, end, query status and get password are called with the number. An
// answer without these keys gives empty strings, and m_text.error tells why.
QString TestKivoAppDCConference::create(const QString &subject, qint64 begin, const QString &password, bool weekly,
                                        QString *number, bool waitingRoom)
{
    // The temporary byte array lives until the end of this statement, so the pointer is good for
    // the call itself and no longer.
    kivo_appdc_conference_create(createBody(subject, begin, password, weekly, waitingRoom).constData());
    KivoAppDCTesting::pump();
    const QJsonObject reply = QJsonDocument::fromJson(m_text.text).object();
    if (number)
        *number = reply.value("conference_detail").toObject().value("con_token_id").toString();
    return reply.value("id").toString();
}

// Follows one meeting through its life. It begins an hour from now and is listed with status 1;
// the host's join turns that into 2 although the begin time is still ahead; after the end a join
// is refused.
void TestKivoAppDCConference::createListJoinEnd()
{
    const qint64 begin = QDateTime::currentMSecsSinceEpoch() + 3600 * 1000;
    QString number;
    const QString id = create("Planning", begin, QString(), false, &number);
    QCOMPARE(m_text.error, 0);
    QVERIFY(!id.isEmpty());
    QCOMPARE(number.size(), 9);

    KivoConferenceQueryParam param{};
    // Starting one second early keeps the meeting inside the range. endMs stays 0 from the braces,
    // and as the meeting is still expected, 0 does not act as an upper limit.
    param.beginMs = begin - 1000;
    param.pageSize = 16;
    param.page = 1;
    // The filter adds up status values: 1 for not started, 2 for in progress, 4 for ended. So 3
    // takes the first two and leaves ended meetings out, and 7 takes all three.
    param.statusFilter = 3;
    kivo_appdc_conference_query(&param);
    KivoAppDCTesting::pump();
    const QJsonArray list = QJsonDocument::fromJson(m_text.text).object().value("conference_list").toArray();
    QCOMPARE(list.size(), 1);
    const QJsonObject meeting = list.first().toObject();
    QCOMPARE(meeting.value("subject").toString(), QStringLiteral("Planning"));
    QCOMPARE(meeting.value("con_token_id").toString(), number);
    QCOMPARE(meeting.value("duration").toInt(), 90);
    QCOMPARE(meeting.value("status").toInt(), 1);
    QCOMPARE(meeting.value("can_modify").toBool(), true);
    // The request named the attendee by id with an empty mail address, so the name has to come
    // from the backend's own member data.
    QCOMPARE(meeting.value("attendees").toArray().first().toObject().value("name").toString(), QStringLiteral("Alice Chen"));
    // The host and the one attendee: two people take part.
    QCOMPARE(meeting.value("attendees").toArray().size(), 1);
    QCOMPARE(meeting.value("attendee_count").toInt(), 2);

    // The last argument 1 asks for the join to be written to the attendance history, which is read
    // further down. Joins made with 0 leave no entry.
    const KivoSeq joinSeq = kivo_appdc_conference_attend(number.toUtf8().constData(), "", 1);
    KivoAppDCTesting::pump();
    // The number returned by the request comes back with its answer, which ties the two together.
    QCOMPARE(m_attend.seq, joinSeq);
    QCOMPARE(m_attend.error, 0);
    QCOMPARE(m_attend.info.value("conference_token_id").toString(), number);
    QCOMPARE(m_attend.info.value("host_id").toUInt(), 10001u);
    // One setting is expected off and one on. A key missing from the map reads as false, so the
    // second check is the one that shows the settings really arrived.
    QCOMPARE(m_attend.info.value("is_enable_host_mic").toBool(), false);
    QCOMPARE(m_attend.info.value("is_automatic_recording").toBool(), true);
    KivoLocalRoomToken token;
    // The fields are compared only once decoding has succeeded, because QVERIFY leaves the
    // function when it fails.
    QVERIFY(token.decode(m_attend.token));
    QCOMPARE(token.number, number);
    QCOMPARE(token.meetingId, id);
    QCOMPARE(token.title, QStringLiteral("Planning"));
    QCOMPARE(token.beginMs, begin);
    QVERIFY(!token.hasPassword);
    // The token names the joining account, so the room gives it its own role.
    QCOMPARE(token.userId, QString::number(10001));
    QVERIFY(!token.userName.isEmpty());
    // The room reports the host's company on entering.
    QVERIFY(token.companyId != 0);
    QCOMPARE(token.companyName, QStringLiteral("Rilo Demo Company"));
    QVERIFY(!token.waitingRoom);

    kivo_appdc_conference_query_status(number.toUtf8().constData());
    KivoAppDCTesting::pump();
    QCOMPARE(m_state.status, 2);

    kivo_appdc_conference_room_history();
    KivoAppDCTesting::pump();
    const QJsonObject history = QJsonDocument::fromJson(m_history.text).object();
    // The history is an object keyed by meeting number whose values are JSON texts in strings, so
    // each entry needs a second parse to reach its timestamp.
    QVERIFY(history.contains(number));
    QVERIFY(QJsonDocument::fromJson(history.value(number).toString().toUtf8()).object().contains("timestamp"));

    // The host locks and unlocks; doing it twice is answered with the state it is already in.
    const QList<QPair<bool, int>> locks{{true, 0}, {true, 20011}, {false, 0}, {false, 20012}};
    // The pairs build on each other: the first lock succeeds, the second finds the meeting locked
    // and gets 20011, then the first unlock succeeds and the second gets 20012. Reordering them
    // changes the expected codes.
    for (const auto &step : locks) {
        if (step.first)
            kivo_appdc_conference_lock(id.toUtf8().constData());
        else
            kivo_appdc_conference_unlock(id.toUtf8().constData());
        KivoAppDCTesting::pump();
        QCOMPARE(m_status.error, step.second);
    }

    kivo_appdc_conference_end(number.toUtf8().constData());
    KivoAppDCTesting::pump();
    QCOMPARE(m_status.error, 0);
    // Even the host cannot come back to a single meeting once it has ended. A weekly one behaves
    // differently, as weeklyOccurrenceStatus() shows.
    kivo_appdc_conference_attend(number.toUtf8().constData(), "", 0);
    KivoAppDCTesting::pump();
    QCOMPARE(m_attend.error, 20002);
}

// The meeting joined has the password 1234, is hosted by the demo account and has 13800000002
// invited. Host and invitee get in without the password, while 13800000003 has to give it: a wrong
// one is answered with 20003, none at all with 20010.
void TestKivoAppDCConference::joinRules_data()
{
    // Empty stands for the number of the meeting just created, "-" for joining with an empty
    // number; other text is used as the number itself.
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("who"); // phone of the member joining; empty: the host
    QTest::addColumn<int>("error");
    QTest::newRow("right password") << "" << "1234" << "13800000003" << 0;
    QTest::newRow("wrong password") << "" << "9999" << "13800000003" << 20003;
    QTest::newRow("no password") << "" << "" << "13800000003" << 20010;
    QTest::newRow("host without password") << "" << "" << "" << 0;
    QTest::newRow("invitee without password") << "" << "" << "13800000002" << 0;
    QTest::newRow("unknown number") << "000000001" << "1234" << "" << 20001;
    QTest::newRow("empty number") << "-" << "1234" << "" << 20001;
}

void TestKivoAppDCConference::joinRules()
{
    QFETCH(QString, token);
    QFETCH(QString, password);
    QFETCH(QString, who);
    QFETCH(int, error);
    QString number;
    create("Locked", QDateTime::currentMSecsSinceEpoch(), "1234", false, &number, true);
    // The switch of account comes after create(), so that the meeting is made by the demo account
    // and the member joins somebody else's meeting.
    if (!who.isEmpty())
        KivoTestStart::signInByCode(who.toUtf8().constData());
    if (token == "-")
        number.clear();
    else if (!token.isEmpty())
        number = token;
    kivo_appdc_conference_attend(number.toUtf8().constData(), password.toUtf8().constData(), 0);
    KivoAppDCTesting::pump();
    QCOMPARE(m_attend.error, error);
    // Refused joins are judged by their error alone; a token is looked at just for the rows that
    // get in.
    if (error == 0) {
        KivoLocalRoomToken t;
        QVERIFY(t.decode(m_attend.token));
        QVERIFY(t.hasPassword);
        // The room learns of the meeting's waiting room from the token.
        QVERIFY(t.waitingRoom);
        QVERIFY(!m_attend.token.contains("1234"));
    }
}

// A date of a weekly series can be deleted by itself, or the series as a whole. The range is
// exactly 21 days long, so the dates on day 0, 7, 14 and 21 make four, the last one lying right on
// the end of the range.
void TestKivoAppDCConference::weeklyOccurrenceDeleted()
{
    const QDateTime start(QDate::currentDate().addDays(1), QTime(10, 0));
    const QString id = create("Weekly", start.toMSecsSinceEpoch(), QString(), true);
    KivoConferenceQueryParam param{};
    param.beginMs = start.toMSecsSinceEpoch();
    param.endMs = start.addDays(21).toMSecsSinceEpoch();
    param.page = 1;
    param.pageSize = 16;
    param.statusFilter = 7;
    kivo_appdc_conference_query(&param);
    KivoAppDCTesting::pump();
    QJsonArray list = QJsonDocument::fromJson(m_text.text).object().value("conference_list").toArray();
    QCOMPARE(list.size(), 4);
    // All dates of the series share the meeting id; the instance id tells one date from another.
    const QString second = list.at(1).toObject().value("instance_id").toString();
    QCOMPARE(list.at(1).toObject().value("recurrence").toObject().value("freq").toString(), QStringLiteral("weekly"));

    // With 1 as last argument and an instance id, just that date goes and four become three.
    // Below, 2 with an empty instance id removes the whole series.
    kivo_appdc_conference_delete(id.toUtf8().constData(), second.toUtf8().constData(), 1);
    KivoAppDCTesting::pump();
    QCOMPARE(m_status.error, 0);
    kivo_appdc_conference_query(&param);
    KivoAppDCTesting::pump();
    list = QJsonDocument::fromJson(m_text.text).object().value("conference_list").toArray();
    QCOMPARE(list.size(), 3);
    // The count alone would not show which date has gone, so the remaining ones are checked
    // against the deleted id.
    for (const QJsonValue &v : list)
        QVERIFY(v.toObject().value("instance_id").toString() != second);

    kivo_appdc_conference_delete(id.toUtf8().constData(), "", 2);
    KivoAppDCTesting::pump();
    kivo_appdc_conference_query(&param);
    KivoAppDCTesting::pump();
    QCOMPARE(QJsonDocument::fromJson(m_text.text).object().value("conference_list").toArray().size(), 0);
}

// Does the query, pump and parse in one go, replacing what m_text held. An answer without a
// conference_list gives an empty array.
QJsonArray TestKivoAppDCConference::query(const KivoConferenceQueryParam &param)
{
    kivo_appdc_conference_query(&param);
    KivoAppDCTesting::pump();
    return QJsonDocument::fromJson(m_text.text).object().value("conference_list").toArray();
}

void TestKivoAppDCConference::weeklyOccurrenceStatus()
{
    // The first meeting of the series began ten minutes ago.
    const qint64 begin = QDateTime::currentMSecsSinceEpoch() - 10 * 60 * 1000;
    QString number;
    create("Weekly standup", begin, QString(), true, &number);
    // The join is what puts today's date in progress; the begin time lying in the past is not what
    // the test relies on.
    kivo_appdc_conference_attend(number.toUtf8().constData(), "", 0);
    KivoAppDCTesting::pump();
    QCOMPARE(m_attend.error, 0);

    KivoConferenceQueryParam param{};
    param.beginMs = begin;
    // Three weeks from the first date take in the dates 7, 14 and 21 days later, which makes four
    // with the first.
    param.endMs = begin + 21LL * 24 * 3600 * 1000;
    param.page = 1;
    param.pageSize = 16;
    param.statusFilter = 7;
    QJsonArray list = query(param);
    QCOMPARE(list.size(), 4);
    // Only the running meeting is in progress; the later dates have not started.
    QCOMPARE(list.at(0).toObject().value("status").toInt(), 2);
    QVERIFY(list.at(0).toObject().value("meeting_begintimestamp").toDouble() > 0);
    for (int i = 1; i < list.size(); ++i) {
        QCOMPARE(list.at(i).toObject().value("status").toInt(), 1);
        QVERIFY(!list.at(i).toObject().contains("meeting_begintimestamp"));
    }
    // The filter works on single dates, not on the series: status 1 finds the three later dates,
    // status 2 the running one, and together they are the four listed before.
    param.statusFilter = 1;
    QCOMPARE(query(param).size(), 3);
    param.statusFilter = 2;
    QCOMPARE(query(param).size(), 1);

    // Ending it ends this date only: the series can be held again.
    kivo_appdc_conference_end(number.toUtf8().constData());
    KivoAppDCTesting::pump();
    QCOMPARE(m_status.error, 0);
    param.statusFilter = 7;
    list = query(param);
    // Status 4 marks the first date as ended, while the next one still stands at 1.
    QCOMPARE(list.at(0).toObject().value("status").toInt(), 4);
    QCOMPARE(list.at(1).toObject().value("status").toInt(), 1);
    kivo_appdc_conference_attend(number.toUtf8().constData(), "", 0);
    KivoAppDCTesting::pump();
    QCOMPARE(m_attend.error, 0);
}

// The meeting asked about is hosted by the demo account with Alice invited. Each row gives the
// errors for the password and the details, then whether the asker may see the contacts of Alice
// and of the host.
void TestKivoAppDCConference::passwordAndContactsByRole_data()
{
    QTest::addColumn<QString>("phone");    // who asks (empty: nobody signed in)
    QTest::addColumn<int>("passwordError");
    QTest::addColumn<int>("detailsError");
    QTest::addColumn<bool>("seesAliceContact");
    QTest::addColumn<bool>("seesHostContact");
    QTest::newRow("host") << "13800000000" << 0 << 0 << true << true;
    QTest::newRow("invited attendee") << "13800000002" << 0 << 0 << true << false;
    // A member who is not invited may read the details but not the password, and sees nobody's
    // contacts.
    QTest::newRow("member not invited") << "13800000003" << 2 << 0 << false << false;
    // The casts give the values the column's own type, as Qt Test wants the data of a row to match
    // the declared column types.
    QTest::newRow("nobody signed in") << "" << int(KIVO_APPDC_ERR_NOT_SIGNED_IN) << int(KIVO_APPDC_ERR_NOT_SIGNED_IN) << false
                                      << false;
}

void TestKivoAppDCConference::passwordAndContactsByRole()
{
    QFETCH(QString, phone);
    QFETCH(int, passwordError);
    QFETCH(int, detailsError);
    QFETCH(bool, seesAliceContact);
    QFETCH(bool, seesHostContact);
    // Hosted by the demo user, Alice (13800000002) invited.
    QString number;
    const QString id = create("Board", QDateTime::currentMSecsSinceEpoch() + 3600 * 1000, "4321", false, &number);
    // The meeting is created first, while the demo account is signed in. Logging out then leaves
    // the row with an empty phone with nobody signed in.
    kivo_appdc_user_logout("");
    if (!phone.isEmpty()) {
        // The code is fixed before it is requested, so that the test knows what to sign in with.
        // The login also names the request that the code belongs to, through codeSeq.
        KivoAppDCTesting::setVerificationCode("135790");
        const KivoSeq codeSeq = kivo_appdc_user_request_mobile_code("86", phone.toUtf8().constData(), 4);
        KivoAppDCTesting::pump();
        kivo_appdc_user_login_by_code(codeSeq, "135790");
        KivoAppDCTesting::pump();
    }
    // This record lives on the stack, so its callback is taken away before the first comparison: a
    // failing QCOMPARE returns at once and would leave a pointer to a dead variable registered.
    Last password;
    kivo_appdc_conference_reg_password_callback(textCb, &password);
    kivo_appdc_conference_get_password(number.toUtf8().constData(), "");
    KivoAppDCTesting::pump();
    kivo_appdc_conference_reg_password_callback(nullptr, nullptr);
    QCOMPARE(password.error, passwordError);
    QCOMPARE(password.text, passwordError == 0 ? QByteArray("4321") : QByteArray());

    // m_text still holds the create answer, which the checks below must not mistake for the
    // details.
    m_text = Last();
    kivo_appdc_conference_details(id.toUtf8().constData(), "");
    KivoAppDCTesting::pump();
    QCOMPARE(m_text.error, detailsError);
    // For a refused request the chain of lookups ends in an empty object, so cellphone and email
    // read as empty strings, which is what those rows expect. The name is compared just for rows
    // whose details are answered.
    const QJsonObject alice = QJsonDocument::fromJson(m_text.text).object().value("attendees").toArray().first().toObject();
    QCOMPARE(alice.value("cellphone").toString(), seesAliceContact ? QStringLiteral("13800000002") : QString());
    QCOMPARE(alice.value("email").toString(), seesAliceContact ? QStringLiteral("alice@rilo.invalid") : QString());
    if (detailsError == 0)
        QCOMPARE(alice.value("name").toString(), QStringLiteral("Alice Chen"));
    // The host's contacts follow the same rule: everybody sees the host's name, the host alone
    // the mobile number and mail address.
    const QJsonObject host = QJsonDocument::fromJson(m_text.text).object().value("host").toObject();
    QCOMPARE(host.value("cellphone").toString(), seesHostContact ? QStringLiteral("13800000000") : QString());
    QCOMPARE(host.value("email").toString(), seesHostContact ? QStringLiteral("demo@rilo.invalid") : QString());
    if (detailsError == 0)
        QCOMPARE(host.value("name").toString(), QStringLiteral("Demo User"));

    // So do the meeting lists.
    Last list;
    // The list answer is sent to a record of its own for one request; m_text is registered again
    // before the comparisons, as they may leave the function early.
    kivo_appdc_conference_reg_schedule_query_callback(textCb, &list);
    KivoConferenceQueryParam param{};
    param.page = 1;
    param.pageSize = 16;
    param.statusFilter = 7;
    kivo_appdc_conference_query(&param);
    KivoAppDCTesting::pump();
    kivo_appdc_conference_reg_schedule_query_callback(textCb, &m_text);
    const QHash<QString, int> viewers{{"13800000000", 10001}, {"13800000002", 10002}, {"13800000003", 10003}};
    int listedMeetings = 0;
    for (const QJsonValue &v : QJsonDocument::fromJson(list.text).object().value("conference_list").toArray()) {
        ++listedMeetings;
        const QJsonObject listed = v.toObject().value("host").toObject();
        // A phone missing from the table gives -1, which no host id equals, not even the 0 read
        // from a missing id. For 13800000000 the value is 10001, so the contacts are expected just
        // in meetings the demo user hosts.
        const bool own = listed.value("id").toInt() == viewers.value(phone, -1);
        QCOMPARE(listed.contains("cellphone"), own);
        QCOMPARE(listed.contains("email"), own);
    }
    // The loop above checks nothing when the list is empty, so the host and the invitee have to
    // see at least one meeting.
    if (phone == "13800000000" || phone == "13800000002")
        QVERIFY(listedMeetings > 0); // the meeting above at least
}

// Who may make members assistants, remove them and lock the meeting: the meeting's room decides
// (the host and an administrator of the host's company name assistants; managers remove and
// lock; an assistant removes attendees only; nobody acts on the host), and its assistants are
// the room's, also for a member who left and came back.
void TestKivoAppDCConference::participantRightsInTheRoom()
{
    // An administrator of another company.
    QVERIFY(KivoLocalBackend::exec("INSERT INTO companies (id, name) VALUES (2002, 'Other Co')"));
    // Olga is an administrator, but of company 2002. Her refusals below show that the role counts
    // only within the host's company.
    QVERIFY(KivoLocalBackend::exec("INSERT INTO members (id, company_id, name, cellphone, country_code, is_admin)"
                                   " VALUES (20001, 2002, 'Olga', '13900000009', '86', 1)"));
    // Alice (10002) hosts; the demo user (10001) administers her company; Bob (10003), Carol
    // (10004) and Dan (10005) attend.
    KivoTestStart::signInByCode("13800000002");
    // The id is kept here, not the number: the room requests and the room source below go by it.
    const QString room = create("Rights", QDateTime::currentMSecsSinceEpoch() + 3600 * 1000, QString(), false);
    QVERIFY(!room.isEmpty());
    // The meeting's running room, as its server keeps it: the requests ask it; what they allow
    // reaches it as its own intent.
    RiloRoom running(room, 10002, false);
    QSet<quint32> administrators;
    // The room does not look administrators up itself; it is given the set. The steps made by the
    // demo user depend on 10001 being in it.
    QVERIFY(KivoAppDCSession::administratorsOf(10002, &administrators));
    QVERIFY(administrators.contains(10001));
    running.setAdministrators(administrators);
    // Everyone joins under a name that is simply the id as text, which is why the assistant list
    // at the end shows 10003 as a name.
    for (quint32 id : {10002u, 10001u, 10003u, 10004u, 10005u})
        QCOMPARE(running.join(id, QString::number(id)).error, 0);
    // The backend gets a copy of the room as it stands at the time of asking, so it can judge by
    // it but not change it. For other ids the source answers false. The lambda refers to a local
    // variable, so the source has to be removed before this function ends.
    const int source = KivoAppDCRooms::setSource([&running](const QString &id, RiloRoom *out) {
        if (id != running.id())
            return false;
        *out = running;
        return true;
    });

    Last kick;
    Last assist;
    Last list;
    Last lock;
    kivo_appdc_room_reg_kickout_callback(statusCb, &kick);
    kivo_appdc_room_reg_set_assistant_callback(statusCb, &assist);
    kivo_appdc_room_reg_get_assistant_list_callback(textCb, &list);
    // Lock and unlock answers go to this local record during the test instead of m_status.
    kivo_appdc_conference_reg_lock_callback(statusCb, &lock);
    kivo_appdc_conference_reg_unlock_callback(statusCb, &lock);
    // Rejoin is no request to the backend; it makes the target leave and join the room directly.
    enum Kind { Assist, Unassist, Kick, Lock, Unlock, Rejoin };
    struct Step
    {
        const char *who; // phone of the member asking; nullptr: signed out
        Kind kind;
        const char *target;
        int error;
        const char *room = nullptr; // another room than Alice's meeting
    };
    const int refused = KIVO_APPDC_ERR_NOT_ALLOWED;
    const int signedOut = KIVO_APPDC_ERR_NOT_SIGNED_IN;
    // The steps run in order and build on each other. The lock Bob is refused in the third step is
    // granted to him later, because the host has made him an assistant in between.
    const QList<Step> steps = {
        {"13800000003", Assist, "10003", refused},          // an attendee makes himself assistant
        {"13800000003", Kick, "10004", refused},            // an attendee removes another
        {"13800000003", Lock, nullptr, refused},            // ... or locks the meeting
        {nullptr, Assist, "10003", signedOut},
        {nullptr, Kick, "10004", signedOut},
        {"13900000009", Assist, "10003", refused},          // another company's administrator
        {"13900000009", Kick, "10004", refused},
        {"13800000002", Assist, "10003", 0},                // the host
        {"13800000002", Assist, "10002", refused},          // the host is no assistant
        {"13800000000", Assist, "10004", 0},                // the host's company's administrator
        {"13800000003", Assist, "10005", refused},          // an assistant makes no assistants
        {"13800000003", Unassist, "10004", refused},        // ... nor takes the role back
        {"13800000003", Kick, "10004", refused},            // ... removes no assistant
        {"13800000003", Kick, "10002", refused},            // ... nor the host
        {"13800000003", Lock, nullptr, 0},                  // ... but locks the meeting
        {"13800000003", Unlock, nullptr, 0},                // ... and unlocks it
        {nullptr, Rejoin, "10003", 0},                      // Bob leaves and comes back
        {"13800000003", Kick, "10005", 0},                  // ... an assistant still: removes an attendee
        {"13800000000", Kick, "10002", refused},            // nobody removes the host
        {"13800000002", Kick, "10004", 0},                  // the host removes an assistant
        {"13800000002", Assist, "10005", refused, "no-such-room"}, // no meeting of that id
        {"13800000002", Kick, "10005", refused, "no-such-room"},
    };
    int index = 0;
    for (const Step &step : steps) {
        // Lock and unlock steps have no target; a null pointer gives an empty string here.
        const QString target = QString::fromLatin1(step.target);
        // Handled before the sign-in, as no account is needed. The continue skips the end of the
        // loop, so the index is raised here to keep the step numbers in failure messages right.
        if (step.kind == Rejoin) {
            QCOMPARE(running.apply(target.toUInt(), RiloRoomProtocol::Intent::Leave, {}).error, 0);
            QCOMPARE(running.join(target.toUInt(), target).error, 0);
            ++index;
            continue;
        }
        KivoTestStart::signInByCode(step.who);
        const quint32 me = KivoAppDCSession::instance().memberId();
        const QByteArray roomId = step.room ? QByteArray(step.room) : room.toUtf8();
        // Picks the record that the step's callback writes to; making and unmaking an assistant
        // share one. It is emptied first, so that calls == 1 means exactly one answer to this
        // step.
        Last &answer = step.kind == Kick ? kick : step.kind == Lock || step.kind == Unlock ? lock : assist;
        answer = Last();
        if (step.kind == Kick)
            kivo_appdc_room_kickout(roomId.constData(),
                                    QJsonDocument(QJsonObject{{"user_id_list", QJsonArray{target}}}).toJson().constData(), "");
        else if (step.kind == Lock)
            kivo_appdc_conference_lock(roomId.constData());
        else if (step.kind == Unlock)
            kivo_appdc_conference_unlock(roomId.constData());
        else
            kivo_appdc_room_set_assistant(roomId.constData(), step.target, "Someone", step.kind == Assist);
        KivoAppDCTesting::pump();
        QVERIFY2(answer.calls == 1 && answer.error == step.error,
                 qPrintable(QStringLiteral("step %1: error %2").arg(index).arg(answer.error)));
        // An allowed request has left the room here untouched, so the same change is applied to it
        // as the same member. Without that the later steps would be judged by an outdated room,
        // for example with Bob not yet an assistant.
        if (answer.error == 0 && !step.room) {
            const RiloRoomProtocol::Intent intent = step.kind == Kick ? RiloRoomProtocol::Intent::Kick
                                                    : step.kind == Assist || step.kind == Unassist ? RiloRoomProtocol::Intent::Assistant
                                                                                                   : RiloRoomProtocol::Intent::Control;
            // Locking sets the key "locked" to true and unlocking sets it to false. The other
            // intents name the user, and "set" is true just when someone is made an assistant.
            const QJsonObject args = intent == RiloRoomProtocol::Intent::Control
                                         ? QJsonObject{{"key", "locked"}, {"value", step.kind == Lock}}
                                         : QJsonObject{{"user", target}, {"set", step.kind == Assist}};
            QCOMPARE(running.apply(me, intent, args).error, 0);
        }
        ++index;
    }
    // Bob is the one assistant left (Carol was removed, Dan never made one): the room's list.
    kivo_appdc_room_get_assistant_list(room.toUtf8().constData());
    KivoAppDCTesting::pump();
    const QJsonArray assistants = QJsonDocument::fromJson(list.text).object().value("assistant_list").toArray();
    QCOMPARE(assistants.size(), 1);
    QCOMPARE(assistants.first().toObject().value("user_id").toString(), QStringLiteral("10003"));
    // The name comes from the room, where Bob joined as "10003", and not from the "Someone" passed
    // with the assistant request.
    QCOMPARE(assistants.first().toObject().value("user_name").toString(), QStringLiteral("10003"));
    // The source and the callbacks refer to local variables of this function, so they go before it
    // returns.
    KivoAppDCRooms::removeSource(source);
    kivo_appdc_room_reg_kickout_callback(nullptr, nullptr);
    kivo_appdc_room_reg_set_assistant_callback(nullptr, nullptr);
    kivo_appdc_room_reg_get_assistant_list_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_lock_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_unlock_callback(nullptr, nullptr);
}

// Runs the tests with a QCoreApplication, without a GUI. The moc file is included after it because
// the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestKivoAppDCConference)
#include "tst_kivoappdcconference.moc"
