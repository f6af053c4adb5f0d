// The analytics service over the kit's test face: typed properties and their log lines, the
// common properties and the time property, the on/off switch, flush workers and the bounded
// wait for them at the end.

#include "platform/analytics/testing/sensorsanalyticstesting.h"
#include "platform/oscompat/kivotimescale.h"
#include "services/kivoanalytics.h"
#include "services/kivoanalyticsclock.h"
#include "tests/services/kivoservicetestsupport.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoscopedtimescale.h"
#include "tests/support/kivoteststart.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The analytics service is driven through its public calls, and what reached the kit is read back
// from SensorsAnalyticsTesting, what was logged from a log capture. Before each test a new service
// is started on an empty staging file and the log is cleared; afterwards held uploads are released
// and the service is shut down. Uploads run on worker threads, so tests wait for them before
// reading counts. Waits are scaled to a hundredth unless a test asks for full time. The fixed
// clock value has 33 seconds, which shows that the "time" property is cut to minutes.
const QDateTime kNow(QDate(2026, 3, 4), QTime(9, 7, 33));
} // namespace

class TestKivoAnalytics : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void initStartsKitWithDeploymentCollector();
    void failedInitIsOnlyLogged();
    void emptyEventNameSendsNothing();
    void typedProperties_data();
    void typedProperties();
    void commonPropertiesAndTime();
    void convenienceForms();
    void profileAndIdentity();
    void disabledDropsEverythingButCommonProperties();
    void flushCounts_data();
    void flushCounts();
    void twoFlushesAreWaitedForEach();
    void stuckWorkerSkipsKitShutdown();
    void disabledUninitializeStillWaits();
    void roleOutsideMeeting();
    void destructionLogs();

private:
    QString stat() const { return m_dir.filePath("analytics.stat"); }
    // Returns a copy of the newest record. The list must not be empty, so call it only after an
    // event that the kit accepted.
    const SensorsAnalyticsTesting::Record lastTracked() const { return SensorsAnalyticsTesting::tracked().constLast(); }

    QTemporaryDir m_dir;
    // One capture lives as long as the test object, so lines of earlier tests would still be in it
    // without the clear() in init().
    KivoLogCapture m_log;
    KivoAnalytics *m_analytics = nullptr;
};

void TestKivoAnalytics::initTestCase()
{
    // Shortens the service's bounded waits: 5000 ms becomes 50 ms, which keeps the test with a
    // stuck worker quick.
    kivoSetTimeScale(0.01);
    // The address itself contains = and & signs; the first test compares it whole, so the reader
    // must split the line at its first = only.
    QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\nanalytics_collector_url=http://collector.invalid/sa?project=production&token=0123456789abcdef\n"));
    // Replaces the real clock, so that the time property can be compared with a fixed text.
    KivoAnalyticsClock::setSource([]() { return kNow; });
}

// The order counts: the kit's test state and the old staging file go first, then the service is
// started, and the log is cleared last, so that start-up lines do not disturb tests which expect
// an empty log.
void TestKivoAnalytics::init()
{
    SensorsAnalyticsTesting::reset();
    QFile::remove(stat());
    m_analytics = new KivoAnalytics();
    m_analytics->initialize();
    m_analytics->init(stat(), "device-1", false);
    m_log.clear();
}

// Deliveries are released before the shutdown; a worker still held would use up the bounded wait
// and be left running into the next test. Some tests have already called uninitialize(), so a
// second call has to be harmless.
void TestKivoAnalytics::cleanup()
{
    SensorsAnalyticsTesting::holdDeliveries(false);
    m_analytics->uninitialize();
    delete m_analytics;
    m_analytics = nullptr;
}

void TestKivoAnalytics::initStartsKitWithDeploymentCollector()
{
    const auto calls = SensorsAnalyticsTesting::initCalls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].stagingFile, stat());
    QCOMPARE(calls[0].serverUrl, QString("http://collector.invalid/sa?project=production&token=0123456789abcdef"));
    QCOMPARE(calls[0].distinctId, QString("device-1"));
    QCOMPARE(calls[0].isLoginId, false);
    QCOMPARE(calls[0].maxRecords, 1000);

    // A second service is needed to see the init line, because the fixture's own line was cleared
    // in init().
    KivoAnalytics other;
    other.init(stat(), "device-2", true);
    QVERIFY(m_log.contains(QString("[Analytics][KivoAnalytics::init] stat file: %1, distinct id: device-2, init return true")
                               .arg(stat())));
}

void TestKivoAnalytics::failedInitIsOnlyLogged()
{
    // Set after the fixture has started, so the failure hits just the second service.
    SensorsAnalyticsTesting::setInitFails(true);
    KivoAnalytics other;
    other.init(stat(), "device-2", false);
    QVERIFY(m_log.contains("distinct id: device-2, init return false"));
    // Later calls still go to the kit, which drops them.
    other.trackPlainEvent("Dropped");
    QCOMPARE(SensorsAnalyticsTesting::tracked().size(), 0);
    QVERIFY(m_log.contains("[Analytics][KivoAnalytics::trackEvent] track event: Dropped"));
}

// Both entry points return before the kit call and before logging, so an empty name leaves no
// trace at all.
void TestKivoAnalytics::emptyEventNameSendsNothing()
{
    m_analytics->trackEvent(QString(), {KivoAnalyticsProperty{"k", "string", "v"}});
    m_analytics->trackEventWithMap(QString(), {{"k", 1}});
    QVERIFY(SensorsAnalyticsTesting::tracked().isEmpty());
    QVERIFY(m_log.lines().isEmpty());
}

// Each row gives the declared type and value, the type and value that the kit should receive, and
// the end of the log line.
void TestKivoAnalytics::typedProperties_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("kitType");
    QTest::addColumn<QJsonValue>("kitValue");
    QTest::addColumn<QString>("logLine");

    QTest::newRow("number") << "number" << QVariant(90) << "number" << QJsonValue(90)
                            << "track event: Ev, pro: p, is number, value: 90";
    // Five billion does not fit into 32 bits, so this row fails if the number is narrowed to int
    // on its way to the kit or the log.
    QTest::newRow("64-bit number") << "number" << QVariant(qlonglong(5000000000LL)) << "number"
                                   << QJsonValue(5000000000.0) << "is number, value: 5000000000";
    // Type names are compared with case: "Number" is not "number", and the value 90 is sent as the
    // text "90".
    QTest::newRow("Number is text") << "Number" << QVariant(90) << "string" << QJsonValue("90")
                                    << "track event: Ev, pro: p, value: 90";
    QTest::newRow("bool") << "bool" << QVariant(true) << "bool" << QJsonValue(true)
                          << "track event: Ev, pro: p, value: true";
    QTest::newRow("datetime") << "datetime" << QVariant(QDateTime(QDate(2026, 1, 2), QTime(13, 4, 5))) << "datetime"
                              << QJsonValue("2026-01-02 13:04:05") << "track event: Ev, pro: p, value: 2026-01-02 13:04:05";
    // An invalid date keeps its type but is sent as an empty text, and the event is still tracked.
    QTest::newRow("invalid datetime") << "datetime" << QVariant(QDateTime()) << "datetime" << QJsonValue("")
                                      << "track event: Ev, pro: p, value: ";
    // The two spaces before "pro" and the trailing comma and space belong to the expected line:
    // the separator follows each element, the last one included.
    QTest::newRow("list") << "list" << QVariant(QVariantList{"a", "b"}) << "list" << QJsonValue(QJsonArray{"a", "b"})
                          << "track event: Ev,  pro: p, value: a, b, ";
    // The declared type decides, not the type held by the variant: the integer 12 arrives as text.
    QTest::newRow("string") << "string" << QVariant(12) << "string" << QJsonValue("12")
                            << "track event: Ev, pro: p, value: 12";
}

void TestKivoAnalytics::typedProperties()
{
    QFETCH(QString, type);
    QFETCH(QVariant, value);
    QFETCH(QString, kitType);
    QFETCH(QJsonValue, kitValue);
    QFETCH(QString, logLine);

    m_analytics->trackEvent("Ev", {KivoAnalyticsProperty{"p", type, value}});
    const auto record = lastTracked();
    QCOMPARE(record.event, QString("Ev"));
    QCOMPARE(record.types.value("p"), kitType);
    QCOMPARE(record.properties.value("p"), kitValue);
    const QStringList lines = m_log.matching("[Analytics][KivoAnalytics::trackEvent] ");
    // One property gives exactly one line; the automatically added time property is not logged.
    QCOMPARE(lines.size(), 1);
    // Only the end is compared, since some rows leave out the start of the message.
    QVERIFY2(lines[0].endsWith(logLine), qPrintable(lines[0]));
}

void TestKivoAnalytics::commonPropertiesAndTime()
{
    // Mixes text and a number to show the conversion, and includes "shared" so that an event can
    // override it further down.
    m_analytics->setCommonProperties({{"$os", "Linux"}, {"$screen_width", 1920}, {"shared", "common"}});
    m_analytics->setCommonProperty("version", "pro");
    m_analytics->trackPlainEvent("Plain");
    auto record = lastTracked();
    // 09:07:33 from the fixed clock becomes 09:07.
    QCOMPARE(record.properties.value("time").toString(), QString("2026-03-04 09:07"));
    // The time is put in first, so common properties and then event properties of the same name
    // can replace it.
    QCOMPARE(record.order.first(), QString("time"));
    // Every common property is sent as text.
    QCOMPARE(record.types.value("$screen_width"), QString("string"));
    QCOMPARE(record.properties.value("$screen_width").toString(), QString("1920"));
    QCOMPARE(record.properties.value("version").toString(), QString("pro"));
    QVERIFY(m_log.contains("[Analytics][KivoAnalytics::trackEvent] track event: Plain"));

    // An event property overrides a common one of the same name, and both override "time".
    m_analytics->trackEvent("Ev", {KivoAnalyticsProperty{"shared", "number", 3}, KivoAnalyticsProperty{"time", "string", "t"}});
    record = lastTracked();
    // The type changes together with the value: the common text "common" gives way to the number
    // 3.
    QCOMPARE(record.types.value("shared"), QString("number"));
    QCOMPARE(record.properties.value("shared").toInt(), 3);
    QCOMPARE(record.properties.value("time").toString(), QString("t"));

    // setCommonProperties replaces the whole set.
    m_analytics->setCommonProperties({{"only", "one"}});
    // The version set on its own earlier is gone too, not just the keys of the first map.
    QCOMPARE(m_analytics->commonProperties().keys(), QStringList({"only"}));
}

void TestKivoAnalytics::convenienceForms()
{
    // Map values carry no declared type, so they go out as text, unlike the typed properties of
    // trackEvent().
    m_analytics->trackEventWithMap("Map", {{"a", 3}, {"b", true}});
    auto record = lastTracked();
    QCOMPARE(record.types.value("a"), QString("string"));
    // QJsonValue::toString() gives an empty string for a number instead of converting it, so a
    // match proves that text was sent.
    QCOMPARE(record.properties.value("a").toString(), QString("3"));
    QCOMPARE(record.properties.value("b").toString(), QString("true"));

    m_analytics->trackEventWithFlag("Flag", "on", false);
    record = lastTracked();
    QCOMPARE(record.types.value("on"), QString("string"));
    QCOMPARE(record.properties.value("on").toString(), QString("false"));

    m_analytics->trackEventWithText("Text", "k", "v");
    QCOMPARE(lastTracked().properties.value("k").toString(), QString("v"));
}

void TestKivoAnalytics::profileAndIdentity()
{
    m_analytics->profileSet({{"version", "basic"}, {"n", 5}});
    const auto profiles = SensorsAnalyticsTesting::profiles();
    QCOMPARE(profiles.size(), 1);
    QCOMPARE(profiles[0].properties.value("n").toString(), QString("5"));

    // An empty user id is not passed on; the kit sees no login until a real id follows.
    m_analytics->bindUserId(QString());
    QVERIFY(SensorsAnalyticsTesting::loginIds().isEmpty());
    m_analytics->bindUserId("77");
    QCOMPARE(SensorsAnalyticsTesting::loginIds(), QStringList({"77"}));
    QVERIFY(m_log.contains("[Analytics][KivoAnalytics::bindUserId] bindDeviceId, userid: 77"));
}

void TestKivoAnalytics::disabledDropsEverythingButCommonProperties()
{
    // The switch stops events, profiles, logins and flushes, while common properties are still
    // stored, so they are ready when it is turned on again.
    m_analytics->setEnabled(false);
    m_analytics->trackPlainEvent("Ev");
    m_analytics->profileSet({{"a", 1}});
    m_analytics->bindUserId("77");
    m_analytics->flush(0);
    m_analytics->setCommonProperty("kept", "yes");
    QVERIFY(SensorsAnalyticsTesting::tracked().isEmpty());
    QVERIFY(SensorsAnalyticsTesting::profiles().isEmpty());
    QVERIFY(SensorsAnalyticsTesting::loginIds().isEmpty());
    // A flush while switched off does not even create a worker, whose constructor would have
    // logged.
    QVERIFY(!m_log.contains("AnalyticsWorkThread"));
    QCOMPARE(m_analytics->commonProperties().value("kept").toString(), QString("yes"));

    KivoAnalytics other;
    other.setEnabled(false);
    other.init(stat(), "device-2", false);
    // The one call is the fixture's; a service that is off does not start the kit.
    QCOMPARE(SensorsAnalyticsTesting::initCalls().size(), 1);

    m_analytics->setEnabled(true);
    m_analytics->trackPlainEvent("Ev");
    // The event sent while switched off was dropped, not queued, so just the new one counts.
    QCOMPARE(SensorsAnalyticsTesting::tracked().size(), 1);
}

// Zero and negative counts both reach the kit as 0 and deliver all 150 records. A count of 100 is
// passed on unchanged and leaves 50 staged.
void TestKivoAnalytics::flushCounts_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("delivered");
    QTest::addColumn<int>("kitCall");
    QTest::newRow("0 is all") << 0 << 150 << 0;
    QTest::newRow("-5 is all") << -5 << 150 << 0;
    QTest::newRow("100 at most") << 100 << 100 << 100;
}

void TestKivoAnalytics::flushCounts()
{
    QFETCH(int, count);
    QFETCH(int, delivered);
    QFETCH(int, kitCall);
    for (int i = 0; i < 150; ++i)
        m_analytics->trackPlainEvent("Ev");
    m_analytics->flush(count);
    // The worker calls the kit from its own thread, so the call is polled for first; the numbers
    // below are read only after the wait has ended.
    QTRY_COMPARE(SensorsAnalyticsTesting::flushCalls().size(), 1);
    {
        // The full 5000 ms: a loaded machine still ends the upload within it.
        const KivoScopedTimeScale fullTime(1.0);
        m_analytics->waitAllFinish();
    }
    QCOMPARE(SensorsAnalyticsTesting::flushCalls().at(0), kitCall);
    QCOMPARE(SensorsAnalyticsTesting::deliveredCount(), delivered);
    QCOMPARE(SensorsAnalyticsTesting::stagedCount(), 150 - delivered);
    QVERIFY(m_log.contains("[Analytics][AnalyticsWorkThread::AnalyticsWorkThread] entry"));
    QVERIFY(m_log.contains("[Analytics][AnalyticsWorkThread::run] entry"));
}

void TestKivoAnalytics::twoFlushesAreWaitedForEach()
{
    m_analytics->trackPlainEvent("Ev");
    // The delay makes it likely that both workers are alive at once when the wait begins.
    SensorsAnalyticsTesting::setDeliveryDelayMs(30);
    m_analytics->flush(100);
    m_analytics->flush(100);
    // Checked without waiting, because flush() builds the worker in the calling thread; only its
    // run() happens elsewhere.
    QCOMPARE(m_log.matching("[AnalyticsWorkThread::AnalyticsWorkThread] entry").size(), 2);
    {
        // The full 5000 ms each: both uploads end well within it.
        const KivoScopedTimeScale fullTime(1.0);
        m_analytics->waitAllFinish();
    }
    QCOMPARE(SensorsAnalyticsTesting::flushCalls().size(), 2);
    QCOMPARE(SensorsAnalyticsTesting::runningDeliveries(), 0);
    m_analytics->uninitialize();
    // With no worker left, uninitialize() goes on to shut the kit down, in contrast to the stuck
    // case in the next test.
    QCOMPARE(SensorsAnalyticsTesting::shutdownCount(), 1);
}

void TestKivoAnalytics::stuckWorkerSkipsKitShutdown()
{
    SensorsAnalyticsTesting::holdDeliveries(true);
    m_analytics->flush(0);
    // The timer may start only once the worker is inside the kit; otherwise the measured time
    // could include its start.
    QTRY_COMPARE(SensorsAnalyticsTesting::runningDeliveries(), 1);
    // The expected wait is 50 ms; the check asks for 40, which leaves room for timer inaccuracy.
    QElapsedTimer timer;
    timer.start();
    m_analytics->uninitialize();
    // It waited its bounded time (5000 ms scaled by 0.01) and returned with the delivery still
    // held.
    QVERIFY(timer.elapsed() >= 40);
    QCOMPARE(SensorsAnalyticsTesting::runningDeliveries(), 1);
    // The kit must not be shut down while a worker is still inside it, so the service skips that
    // step and logs a warning.
    QCOMPARE(SensorsAnalyticsTesting::shutdownCount(), 0);
    QVERIFY(m_log.contains("[WARN][Analytics][KivoAnalytics::uninitialize] 1 flush thread(s) still running, kit shutdown skipped"));
    // Lets the worker end here, so that cleanup() finds nothing running.
    SensorsAnalyticsTesting::holdDeliveries(false);
    QTRY_COMPARE(SensorsAnalyticsTesting::runningDeliveries(), 0);
    m_analytics->waitAllFinish();
}

void TestKivoAnalytics::disabledUninitializeStillWaits()
{
    for (int i = 0; i < 3; ++i)
        m_analytics->trackPlainEvent("Ev");
    SensorsAnalyticsTesting::setDeliveryDelayMs(20);
    m_analytics->flush(0);
    // Switched off while the upload runs: the worker is still waited for, the kit stays up.
    m_analytics->setEnabled(false);
    {
        // At the scale of 0.01 the wait would end after 50 ms, too close to the delayed upload on
        // a busy machine.
        const KivoScopedTimeScale fullTime(1.0);
        m_analytics->uninitialize();
    }
    QCOMPARE(SensorsAnalyticsTesting::deliveredCount(), 3);
    // Waiting depends on running workers, shutdown on the switch: all three records are delivered,
    // yet the kit is not shut down.
    QCOMPARE(SensorsAnalyticsTesting::shutdownCount(), 0);
    QVERIFY(m_log.contains("[Analytics][KivoAnalytics::waitAllFinish] entry"));
}

void TestKivoAnalytics::roleOutsideMeeting()
{
    // No meeting is set up in this test, and the role then falls back to "attendee".
    QCOMPARE(m_analytics->selfRoleName(), QString("attendee"));
}

void TestKivoAnalytics::destructionLogs()
{
    // A separate object is used because the fixture's service has to survive until cleanup().
    delete new KivoAnalytics();
    const QStringList lines = m_log.lines();
    const int pub = lines.indexOf("[Analytics][KivoAnalytics::~KivoAnalytics] entry");
    const int priv = lines.indexOf("[Analytics][KivoAnalyticsPrivate::~KivoAnalyticsPrivate] entry");
    QVERIFY(pub >= 0);
    // The public destructor logs on entry, before its private part is destroyed, so its line must
    // come first.
    QVERIFY(priv > pub);
}

QTEST_MAIN(TestKivoAnalytics)
#include "tst_kivoanalytics.moc"
