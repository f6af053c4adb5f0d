// The client report: timing of operation runs on a fake clock, the report text handed to the
// data-collection library, and the completion of each report.
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "services/kivoclientreport.h"
#include "tests/services/kivoservicetestsupport.h"
#include "tests/support/kivologcapture.h"

#include <QtTest>

namespace {
// Collects the JSON text of each report in sending order, taken from the first argument of the
// library call.
QStringList sentReports()
{
    QStringList reports;
    const QList<KivoAppDCCall> calls = KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_report_send"));
    for (const KivoAppDCCall &call : calls)
        reports << call.args.value(0).toString();
    return reports;
}
} // namespace

// Time moves only when a test changes m_ticks or m_wall, so durations can be compared exactly.
// Each test starts a run, finishes it, and then calls deliver() to let the scripted replies come
// in. sentReports() can be read before that, since it looks at the calls made and not at the
// answers.
class TestKivoClientReport : public QObject
{
    Q_OBJECT

private:
    KivoClientReport *m_report = nullptr;
    // The counter that durations are measured with, in milliseconds; the wall time is kept apart
    // so the two can disagree.
    qint64 m_ticks = 0;
    QDateTime m_wall;

private slots:
    void init()
    {
        startScriptedLibrary();
        // Starts above zero, so a duration taken from the bare counter and not from the difference
        // would be off by 5000.
        m_ticks = 5000;
        m_wall = QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
        m_report = new KivoClientReport;
        // The lambdas read the members on each call, so a test changes the time by assigning to
        // them and need not set the clock again.
        m_report->setClock([this]() { return m_ticks; }, [this]() { return m_wall; });
        m_report->registerOperation(0, QStringLiteral("kivo_room_enter_with_token"));
    }

    void cleanup()
    {
        // Outstanding replies are delivered while the report object still exists; it is deleted
        // after that, and the library is reset last.
        deliver();
        delete m_report;
        m_report = nullptr;
        KivoAppDCTesting::setDeterministic(false);
        KivoAppDCTesting::reset();
    }

    void finishedRunIsReported()
    {
        m_report->startOperation(0, QStringLiteral("token abc"));
        m_ticks += 1234;
        m_wall = m_wall.addMSecs(1234);
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ReportSend, KivoAppDCScript::error(0));
        int calls = 0;
        // Starts as true, so the final check shows that the completion really wrote false.
        bool failed = true;
        QVERIFY(m_report->finishOperation(0, 0, QStringLiteral("entered"), QString(), [&](bool f) {
            ++calls;
            failed = f;
        }));
        // The message comes from the fourth argument. Neither the text given at the start nor
        // "entered" appears in the report.
        QCOMPARE(sentReports(),
                 QStringList{"{\"code\":0,\"cost_time\":1234,\"message\":\"\",\"operate\":\"kivo_room_enter_with_token\"}"});
        QCOMPARE(calls, 0); // never inside the call
        deliver();
        QCOMPARE(calls, 1);
        QVERIFY(!failed);
        // A further delivery must not run the completion again.
        deliver();
        QCOMPARE(calls, 1);
    }

    void completionTellsFailure_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("failed");
        QTest::newRow("success") << 0 << false;
        // Any nonzero answer means failure, whichever its sign.
        QTest::newRow("backend error") << 20001 << true;
        QTest::newRow("negative") << -10098 << true;
    }

    void completionTellsFailure()
    {
        QFETCH(int, error);
        QFETCH(bool, failed);
        m_report->startOperation(0, QString());
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ReportSend, KivoAppDCScript::error(error));
        QList<bool> results;
        // The 3 is the operation's own code and goes into the report, while the completion's flag
        // depends on the library's answer: in the success row code 3 is sent and the flag is still
        // false.
        QVERIFY(m_report->finishOperation(0, 3, QString(), QStringLiteral("bad \"token\""),
                                          [&](bool f) { results << f; }));
        deliver();
        QCOMPARE(results, QList<bool>{failed});
        QCOMPARE(sentReports().value(0),
                 QStringLiteral("{\"code\":3,\"cost_time\":0,\"message\":\"bad \\\"token\\\"\",\"operate\":\"kivo_room_enter_with_token\"}"));
    }

    void runsAndTheirTiming()
    {
        // Finishing twice: both measured from the one start.
        m_report->startOperation(0, QString());
        m_ticks += 100;
        QVERIFY(m_report->finishOperation(0, 0, QString(), QString(), {}));
        m_ticks += 50;
        // Finishing does not end the run, so this one is measured from the same start: 100 + 50 =
        // 150.
        QVERIFY(m_report->finishOperation(0, 1, QString(), QString(), {}));
        // A new start restarts the timing.
        m_ticks += 1000;
        m_report->startOperation(0, QString());
        // The 1000 ms before the new start are not counted, so the report says 7.
        m_ticks += 7;
        QVERIFY(m_report->finishOperation(0, 0, QString(), QString(), {}));
        // The wall clock set back does not change the duration.
        m_report->startOperation(0, QString());
        m_ticks += 20;
        // A duration taken from the wall clock would be about an hour below zero here; the counter
        // gives 20.
        m_wall = m_wall.addSecs(-3600);
        QVERIFY(m_report->finishOperation(0, 0, QString(), QString(), {}));
        // An unregistered operation reports an empty name.
        m_report->startOperation(5, QString());
        // Registration is not needed for sending: the report still goes out, with an empty
        // operation name and, as no time has passed, a cost of 0.
        QVERIFY(m_report->finishOperation(5, 2, QString(), QStringLiteral("m"), {}));

        const QStringList reports = sentReports();
        QCOMPARE(reports.size(), 5);
        QVERIFY(reports.at(0).contains(QLatin1String("\"cost_time\":100,")));
        QVERIFY(reports.at(1).contains(QLatin1String("\"cost_time\":150,")));
        QVERIFY(reports.at(2).contains(QLatin1String("\"cost_time\":7,")));
        QVERIFY(reports.at(3).contains(QLatin1String("\"cost_time\":20,")));
        QCOMPARE(reports.at(4), QStringLiteral("{\"code\":2,\"cost_time\":0,\"message\":\"m\",\"operate\":\"\"}"));
    }

    void unsentReportsAreFalse()
    {
        bool called = false;
        // Never started: nothing is sent.
        QVERIFY(!m_report->finishOperation(0, 0, QString(), QString(), [&](bool) { called = true; }));
        QVERIFY(sentReports().isEmpty());
        // Refused by the library: the completion is never called.
        m_report->startOperation(0, QString());
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ReportSend, KivoAppDCScript::refused());
        // Here the false return is the caller's only sign, so cleanup that must always happen
        // cannot be left to the completion.
        QVERIFY(!m_report->finishOperation(0, 0, QString(), QString(), [&](bool) { called = true; }));
        deliver();
        QVERIFY(!called);
    }

    void repliesAfterUninitializeAreNotDelivered()
    {
        KivoLogCapture log;
        m_report->startOperation(0, QString());
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ReportSend, KivoAppDCScript::error(0));
        bool called = false;
        QVERIFY(m_report->finishOperation(0, 0, QString(), QString(), [&](bool) { called = true; }));
        // The report was accepted and its answer is still outstanding. Uninitialising before
        // deliver() drops the completion, so a true return from finishOperation() is no promise
        // that it will run.
        m_report->uninitialize();
        deliver();
        QVERIFY(!called);
        QVERIFY(log.contains(QStringLiteral("[Entry][KivoClientReport::uninitialize] entry")));
        QVERIFY(log.contains(QStringLiteral("[Entry][KivoClientReportPrivate::disconnectCallback] entry")));
    }

    void replyLogAndUnknownNumbers()
    {
        KivoLogCapture log;
        m_report->startOperation(0, QString());
        // Fixes the number of the next request, so the log lines below can be matched exactly.
        KivoAppDCTesting::setNextSeq(41);
        // The same number answered twice: the completion runs once.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ReportSend, KivoAppDCScript::error(9).duplicated(2));
        int calls = 0;
        QVERIFY(m_report->finishOperation(0, 0, QString(), QString(), [&](bool) { ++calls; }));
        deliver();
        QCOMPARE(calls, 1);
        // Both answers are logged, but only the first still finds a completion waiting under
        // number 41.
        QCOMPARE(log.matching(QStringLiteral("[Entry][KivoClientReportPrivate::onReportEvent] seq:41, code:9, key:0")).size(),
                 2);
    }
};

QTEST_MAIN(TestKivoClientReport)
#include "tst_kivoclientreport.moc"
