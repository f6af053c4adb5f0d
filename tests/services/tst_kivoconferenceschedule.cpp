// The conference service's schedules, days with meetings, details, create, update, delete and
// password requests, and how their replies reach the asker.
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "services/kivoconferenceservice.h"
#include "services/kivoconferenceserviceprivate.h"
#include "services/kivocoreservice.h"
#include "tests/services/kivoservicetestsupport.h"
#include "tests/support/kivologcapture.h"

#include <QtTest>

using ConferenceService::KivoConferenceModel;

namespace {

// Gives the newest recorded call of a library function. With no call it returns a default
// KivoAppDCCall, so the caller's args.value(0) yields an invalid QVariant and the comparison
// fails, where last() on an empty list would be undefined.
KivoAppDCCall lastCall(const char *function)
{
    const QList<KivoAppDCCall> calls = KivoAppDCTesting::callsOf(QString::fromLatin1(function));
    return calls.isEmpty() ? KivoAppDCCall() : calls.last();
}

} // namespace

// Qt Test runs init() and cleanup() around each test, so a scripted answer or a service does not
// carry over to the next one. A test that needs a reply scripts it first, sends the request, then
// calls deliver(); callback results are checked after that, while the sent arguments can be read
// from the recorded calls straight away.
class TestKivoConferenceSchedule : public QObject
{
    Q_OBJECT

private:
    // Owned by the fixture: created in init(), deleted in cleanup() and null in between.
    KivoConferenceService *m_service = nullptr;

private slots:
    // Runs once before the first test and is paired with cleanupTestCase(), so the tests share one
    // initialised misc service while each gets its own conference service.
    void initTestCase() { KivoCoreService::instance()->initAppMiscService(); }
    void cleanupTestCase() { KivoCoreService::instance()->uninitAppMiscService(); }

    void init()
    {
        // The scripted library has to be up before the service is constructed; cleanup() goes the
        // other way round and deletes the service while the library is still there.
        startScriptedLibrary();
        m_service = new KivoConferenceService();
    }

    void cleanup()
    {
        delete m_service;
        m_service = nullptr;
        finishScriptedLibrary();
    }

    // The filter column is the statusFilter expected for the displayAll value of the row: 7 for
    // true, 3 for false. The two rows also cover a missing and a given end.
    void scheduleRecordCarriesThePeriodPageAndFilter_data()
    {
        QTest::addColumn<bool>("nullEnd");
        QTest::addColumn<bool>("displayAll");
        QTest::addColumn<int>("filter");
        QTest::newRow("null end, all") << true << true << 7;
        QTest::newRow("end, not ended") << false << false << 3;
    }

    // Checks what is handed to the library at the time of the call. No reply is scripted and
    // deliver() is not called, so the callback can stay empty.
    void scheduleRecordCarriesThePeriodPageAndFilter()
    {
        QFETCH(bool, nullEnd);
        QFETCH(bool, displayAll);
        QFETCH(int, filter);
        KivoLogCapture log;
        const QDateTime begin(QDate(2026, 12, 14), QTime(8, 0));
        const QDateTime end = nullEnd ? QDateTime() : begin.addDays(1);
        QObject caller;
        QVERIFY(m_service->querySchedule(begin, end, 3, 1, displayAll, &caller,
                                         [](int, QVector<KivoConferenceModel>) {}));
        // Pins the size of the record. A field added to the struct that makes it grow fails here,
        // before the contents are compared.
        QCOMPARE(sizeof(KivoConferenceQueryParam), std::size_t(32));
        const QVariantMap sent = lastCall("kivo_appdc_conference_query").args.value(0).toMap();
        // Zeroed first, so a field that the test does not set is expected to be 0 in the
        // comparison of the two maps below.
        KivoConferenceQueryParam expected = {};
        expected.beginMs = begin.toMSecsSinceEpoch();
        // A null end is expected as 0 in the record, not as the conversion of an invalid date.
        expected.endMs = nullEnd ? 0 : end.toMSecsSinceEpoch();
        expected.page = 3;
        // The test does not pass a page size, so 16 is the value the service itself has to supply.
        expected.pageSize = 16;
        expected.statusFilter = filter;
        expected.flag = 1;
        QCOMPARE(sent, KivoAppDCTesting::queryParamToMap(expected));
        // The expected text stops after "to " because the end differs between the rows and is null
        // in one of them.
        QVERIFY(log.contains(QStringLiteral("[Conference][KivoConferenceService::querySchedule] from 2026-12-14 08:00:00 to ")));
        QVERIFY(log.contains(displayAll ? QStringLiteral("page:3, display all:true")
                                        : QStringLiteral("page:3, display all:false")));
    }

    // Separates a bad element from a bad reply. The number 7 in the list still yields a model,
    // with an empty id, so two elements give two models. A missing list, or one that is not an
    // array, gives an empty result without a parse error; only malformed JSON logs one.
    void listReplyGivesOneModelPerElement_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<bool>("parseError");
        QTest::newRow("two, one unusable")
            << 0 << QByteArray(R"({"conference_list":[{"id":"a","subject":"s"},7]})") << QStringList{"a", ""} << false;
        QTest::newRow("no list") << 0 << QByteArray(R"({"other":[]})") << QStringList() << false;
        QTest::newRow("list not an array") << 0 << QByteArray(R"({"conference_list":{"id":"a"}})") << QStringList()
                                           << false;
        QTest::newRow("not json") << 0 << QByteArray("{oops") << QStringList() << true;
        // The payload holds a usable element, yet no id is expected: with an error code the list
        // is dropped and the code alone reaches the caller.
        QTest::newRow("error") << 20001 << QByteArray(R"({"conference_list":[{"id":"a"}]})") << QStringList() << false;
    }

    void listReplyGivesOneModelPerElement()
    {
        QFETCH(int, error);
        QFETCH(QByteArray, payload);
        QFETCH(QStringList, ids);
        QFETCH(bool, parseError);
        KivoLogCapture log;
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceScheduleQuery, KivoAppDCScript::payload(payload, error));
        // Counting the calls shows that the callback runs exactly once in each row, also for
        // broken payloads. The code starts at -1, which no row expects.
        int calls = 0;
        int code = -1;
        QStringList got;
        QObject caller;
        QVERIFY(m_service->querySchedule(QDateTime(), QDateTime(), 1, 0, false, &caller,
                                         [&](int e, QVector<KivoConferenceModel> list) {
                                             ++calls;
                                             code = e;
                                             for (const KivoConferenceModel &m : list)
                                                 got << m.id;
                                         }));
        deliver();
        QCOMPARE(calls, 1);
        QCOMPARE(code, error);
        QCOMPARE(got, ids);
        // Compared with the expected flag instead of just verified, so a parse error logged for a
        // well-formed payload fails as well.
        QCOMPARE(log.contains(QStringLiteral("json parse error:")), parseError);
    }

    void daysCollapseDuplicates()
    {
        const QDateTime day(QDate(2026, 12, 15), QTime(0, 0));
        KivoAppDCAnswer answer;
        // The days arrive as milliseconds since the epoch. Of these three records two are equal,
        // so the set ends up with two days, 15 and 17 December.
        answer.records = {day.toMSecsSinceEpoch(), day.toMSecsSinceEpoch(), day.addDays(2).toMSecsSinceEpoch()};
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceScheduleDays, KivoAppDCScript::with(answer));
        QSet<QDateTime> days;
        QObject caller;
        QVERIFY(m_service->getSchedule(day, day.addDays(7), &caller, [&](int, QSet<QDateTime> d) { days = d; }));
        deliver();
        // The extra parentheses keep the commas of the braced list from being taken as separators
        // of the macro's arguments.
        QCOMPARE(days, (QSet<QDateTime>{day, day.addDays(2)}));
        const KivoAppDCCall call = lastCall("kivo_appdc_conference_schedule_days");
        QCOMPARE(call.args.value(0).toLongLong(), day.toMSecsSinceEpoch());
        QCOMPARE(call.args.value(1).toLongLong(), day.addDays(7).toMSecsSinceEpoch());
    }

    void detailsReplyFillsTheModelAlsoOnError()
    {
        // Two answers of one kind are used up in the order of the requests: c1 gets the first one,
        // c2 the second with error 20001.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceDetails,
                                     KivoAppDCScript::payload(R"({"id":"c1","subject":"Plan","duration":90})"));
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceDetails, KivoAppDCScript::payload(R"({"id":"c2"})", 20001));
        QList<QPair<int, KivoConferenceModel>> got;
        QObject caller;
        auto record = [&](int e, KivoConferenceModel m) { got.append({e, m}); };
        QVERIFY(m_service->queryConference(QStringLiteral("c1"), QStringLiteral("c1_0"), &caller, record));
        QVERIFY(m_service->queryConference(QStringLiteral("c2"), QString(), &caller, record));
        deliver();
        QCOMPARE(got.size(), 2);
        QCOMPARE(got.at(0).first, 0);
        QCOMPARE(got.at(0).second.id, QStringLiteral("c1"));
        // The reply gives the duration in minutes, so 90 becomes the time 1:30.
        QCOMPARE(got.at(0).second.duration(), QTime(1, 30));
        QCOMPARE(got.at(1).first, 20001);
        // With an error the callback still runs and gets the code, but the model's id stays empty
        // although the payload names c2.
        QVERIFY(got.at(1).second.id.isEmpty());
        const KivoAppDCCall call = KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_conference_details")).first();
        QCOMPARE(call.args, (QVariantList{QStringLiteral("c1"), QStringLiteral("c1_0")}));
    }

    // Create and update read the id from different places. For the same full payload create gives
    // the outer id, c9, and update gives con_token_id from conference_detail, 123456789. Without
    // the detail, update therefore has an empty id while create keeps c9. A beginMs of -1 stands
    // for an expected null date.
    void createAndUpdateRepliesGiveIdAndBegin_data()
    {
        QTest::addColumn<bool>("update");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("id");
        QTest::addColumn<qint64>("beginMs");
        const QByteArray full = R"({"id":"c9","conference_detail":{"con_token_id":"123456789","begin_timestamp":1765701000000}})";
        QTest::newRow("create") << false << full << QStringLiteral("c9") << qint64(1765701000000);
        QTest::newRow("update") << true << full << QStringLiteral("123456789") << qint64(1765701000000);
        QTest::newRow("create without detail") << false << QByteArray(R"({"id":"c9"})") << QStringLiteral("c9") << qint64(-1);
        QTest::newRow("update without detail") << true << QByteArray(R"({"id":"c9"})") << QString() << qint64(-1);
        QTest::newRow("not json") << false << QByteArray("nope") << QString() << qint64(-1);
    }

    void createAndUpdateRepliesGiveIdAndBegin()
    {
        QFETCH(bool, update);
        QFETCH(QByteArray, payload);
        QFETCH(QString, id);
        QFETCH(qint64, beginMs);
        KivoAppDCTesting::scriptNext(update ? KivoAppDCReply::ConferenceUpdate : KivoAppDCReply::ConferenceCreate,
                                     KivoAppDCScript::payload(payload));
        QSignalSpy changed(m_service, &KivoConferenceService::conferenceChanged);
        // Starts with a text that no row expects. Some rows expect an empty id and a null begin,
        // which untouched variables would otherwise satisfy even if the callback had not run.
        QString gotId = QStringLiteral("unset");
        QDateTime gotBegin;
        QObject caller;
        auto record = [&](int, QString i, QDateTime b) {
            gotId = i;
            gotBegin = b;
        };
        KivoConferenceModel model;
        model.id = QStringLiteral("c9");
        QVERIFY(update ? m_service->updateConference(model, &caller, record)
                       : m_service->createConference(model, &caller, record));
        deliver();
        QCOMPARE(gotId, id);
        QCOMPARE(gotBegin, beginMs < 0 ? QDateTime() : QDateTime::fromMSecsSinceEpoch(beginMs));
        // One signal is expected in each row, including the ones with unreadable JSON or no
        // detail: announcing the change does not depend on what could be read from the reply.
        QCOMPARE(changed.count(), 1);
    }

    // The password has to reach the library in full but must not appear in the log. The log
    // capture spans both requests, so the last check covers create and update together.
    void createSendsTheBodyButLogsThePasswordMasked()
    {
        KivoLogCapture log;
        KivoConferenceModel model;
        model.subject = QStringLiteral("Plan");
        model.password = QStringLiteral("s3cret-pw");
        QObject caller;
        QVERIFY(m_service->createConference(model, &caller, [](int, QString, QDateTime) {}));
        const QString sent = lastCall("kivo_appdc_conference_create").args.value(0).toString();
        QCOMPARE(sent, KivoConferenceService::createConferenceJson(model));
        // Checked on its own, because the comparison above uses the service's own JSON builder and
        // would still pass if that builder left the password out.
        QVERIFY(sent.contains(QStringLiteral("s3cret-pw")));
        // Makes the next check meaningful: the body was logged, so a missing password means it was
        // masked and not that nothing was written.
        QVERIFY(log.contains(QStringLiteral("[Conference][KivoConferenceService::createConference] json:")));
        QVERIFY(!log.contains(QStringLiteral("s3cret-pw")));

        model.id = QStringLiteral("c1");
        QVERIFY(m_service->updateConference(model, &caller, [](int, QString, QDateTime) {}));
        QVERIFY(lastCall("kivo_appdc_conference_update").args.value(0).toString().contains(QStringLiteral("s3cret-pw")));
        QVERIFY(!log.contains(QStringLiteral("s3cret-pw")));
    }

    void deleteAndPasswordComplete()
    {
        // Answers are matched by kind, not by the overall order of scripting: the password answer
        // is scripted first although the delete request is sent first. The password text is passed
        // on even with the non-zero code 7.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferencePassword, KivoAppDCScript::payload("4321", 7));
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceDelete, KivoAppDCScript::error(0));
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceDelete, KivoAppDCScript::error(0));
        QSignalSpy changed(m_service, &KivoConferenceService::conferenceChanged);
        int deleteCode = -1;
        QPair<int, QString> password;
        // Allocated on the heap so that the test can destroy it between a request and its reply.
        auto *caller = new QObject;
        QVERIFY(m_service->deleteConference(QStringLiteral("c1"), QStringLiteral("c1_2"), 1, caller,
                                            [&](int e) { deleteCode = e; }));
        QVERIFY(m_service->queryPassword(QStringLiteral("c1"), QString(), caller,
                                         [&](int e, QString p) { password = {e, p}; }));
        QCOMPARE(lastCall("kivo_appdc_conference_delete").args,
                 (QVariantList{QStringLiteral("c1"), QStringLiteral("c1_2"), qint64(1)}));
        deliver();
        QCOMPARE(deleteCode, 0);
        QCOMPARE(password, qMakePair(7, QStringLiteral("4321")));
        // Two replies have arrived but one signal is expected: the delete announces a change, the
        // password query does not.
        QCOMPARE(changed.count(), 1);

        // A closed window gets nothing, but the change is still announced.
        QVERIFY(m_service->deleteConference(QStringLiteral("c1"), QString(), 2, caller, [&](int e) { deleteCode = e + 100; }));
        // Has to come after the request was accepted and before deliver(), so that the reply finds
        // its caller gone.
        delete caller;
        KivoLogCapture log;
        deliver();
        // The second callback would have set 100, that is 0 + 100, so the unchanged 0 shows that
        // it did not run.
        QCOMPARE(deleteCode, 0);
        QCOMPARE(changed.count(), 2);
        QVERIFY(log.contains(QStringLiteral("CALLBACK IS NOT VALID!!! caller is nullptr")));
    }

    // The kind is stored as an int, so the column needs no metatype for the enum; the test casts
    // it back. Each line is the text the service has to log for that refused request.
    void refusedRequestsReturnFalse_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("line");
        QTest::newRow("schedule") << int(KivoAppDCReply::ConferenceScheduleQuery) << "fail to query conference schedule";
        QTest::newRow("days") << int(KivoAppDCReply::ConferenceScheduleDays) << "fail to get user schedule";
        QTest::newRow("details") << int(KivoAppDCReply::ConferenceDetails) << "fail to query conference";
        QTest::newRow("create") << int(KivoAppDCReply::ConferenceCreate) << "fail to create conference";
        QTest::newRow("update") << int(KivoAppDCReply::ConferenceUpdate) << "fail to update conference";
        QTest::newRow("delete") << int(KivoAppDCReply::ConferenceDelete) << "fail to remove conference";
        QTest::newRow("password") << int(KivoAppDCReply::ConferencePassword) << "fail to query password";
    }

    void refusedRequestsReturnFalse()
    {
        QFETCH(int, kind);
        QFETCH(QString, line);
        KivoLogCapture log;
        const auto reply = static_cast<KivoAppDCReply>(kind);
        KivoAppDCTesting::scriptNext(reply, KivoAppDCScript::refused());
        int calls = 0;
        QObject caller;
        // Starts as true, so a branch that fails to store its result cannot pass the check for
        // false.
        bool sent = true;
        switch (reply) {
        case KivoAppDCReply::ConferenceScheduleQuery:
            sent = m_service->querySchedule(QDateTime(), QDateTime(), 1, 0, true, &caller,
                                            [&](int, QVector<KivoConferenceModel>) { ++calls; });
            break;
        case KivoAppDCReply::ConferenceScheduleDays:
            sent = m_service->getSchedule(QDateTime(), QDateTime(), &caller, [&](int, QSet<QDateTime>) { ++calls; });
            break;
        case KivoAppDCReply::ConferenceDetails:
            sent = m_service->queryConference("c", "", &caller, [&](int, KivoConferenceModel) { ++calls; });
            break;
        case KivoAppDCReply::ConferenceCreate:
            sent = m_service->createConference(KivoConferenceModel(), &caller, [&](int, QString, QDateTime) { ++calls; });
            break;
        case KivoAppDCReply::ConferenceUpdate:
            sent = m_service->updateConference(KivoConferenceModel(), &caller, [&](int, QString, QDateTime) { ++calls; });
            break;
        case KivoAppDCReply::ConferenceDelete:
            sent = m_service->deleteConference("c", "", 1, &caller, [&](int) { ++calls; });
            break;
        // Serves the password row. A new kind added to the data needs its own case, otherwise it
        // would end up here as a password request.
        default:
            sent = m_service->queryPassword("c", "", &caller, [&](int, QString) { ++calls; });
            break;
        }
        // Delivered even though the request was refused, to show that no late reply reaches the
        // callback.
        deliver();
        QVERIFY(!sent);
        QCOMPARE(calls, 0);
        QVERIFY(log.contains(line));
    }
};

// Supplies main() with the application object. The .moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestKivoConferenceSchedule)
#include "tst_kivoconferenceschedule.moc"
