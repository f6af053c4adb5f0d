// The event-tracking kit on its own: staging file, typed properties, identity, flushes of all
// or part of the records, failed deliveries and the bounded staging size.

#include "platform/analytics/sdk.h"
#include "platform/analytics/testing/sensorsanalyticstesting.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QScopeGuard>
#include <QtTest>

using sensors_analytics::PropertiesNode;
using sensors_analytics::Sdk;

namespace {
// Gives -1 when the file cannot be opened, so a missing file is told apart from an empty one,
// which gives 0. Lines that are blank after trimming are not counted.
int fileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    int n = 0;
    while (!file.atEnd()) {
        if (!file.readLine().trimmed().isEmpty())
            ++n;
    }
    return n;
}

// The property "i" runs from 0 to n - 1, so it doubles as the record's position. flushAllOrPart
// reads it back to tell which records are still staged.
void trackMany(int n)
{
    for (int i = 0; i < n; ++i) {
        PropertiesNode node;
        node.SetNumber("i", i);
        Sdk::Track("E", node);
    }
}
} // namespace

class TestSensorsAnalytics : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void initRecordsItsArguments();
    void initFailuresDropRecords_data();
    void initFailuresDropRecords();
    void propertiesKeepTypeAndLastValue();
    void loginAttributesLaterRecords();
    void flushAllOrPart();
    void failedDeliveryKeepsOrDrops();
    void stagingIsBoundedAndSurvivesRestart();
    void heldDeliveryWaitsForRelease();

private:
    QString stat() const { return m_dir.filePath("analytics.stat"); }
    QTemporaryDir m_dir;
};

void TestSensorsAnalytics::init()
{
    // The kit's state is static and outlives a test. failedDeliveryKeepsOrDrops, for one, leaves
    // the delivery failure switched on, and the next test needs a Flush that succeeds. The staging
    // file must go too, because Init takes over the records it finds there.
    SensorsAnalyticsTesting::reset();
    QFile::remove(stat());
}

void TestSensorsAnalytics::cleanup()
{
    SensorsAnalyticsTesting::reset();
}

void TestSensorsAnalytics::initRecordsItsArguments()
{
    QVERIFY(Sdk::Init(stat().toStdString(), "http://collector.invalid/sa?project=production&token=x", "dev-1",
                      false, 1000));
    QVERIFY(SensorsAnalyticsTesting::isInitialised());
    const auto calls = SensorsAnalyticsTesting::initCalls();
    // The count of one relies on the reset in init(), as the list of calls is kept by the kit and
    // not by this object.
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].stagingFile, stat());
    QCOMPARE(calls[0].distinctId, QString("dev-1"));
    QCOMPARE(calls[0].isLoginId, false);
    QCOMPARE(calls[0].maxRecords, 1000);
    QVERIFY(calls[0].result);
    QVERIFY(QFile::exists(stat()));
}

void TestSensorsAnalytics::initFailuresDropRecords_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("injected");
    // The path of this row is not used: with an injected failure the test takes the normal staging
    // file.
    QTest::newRow("injected") << QString() << true;
    QTest::newRow("empty path") << QString("") << false;
    QTest::newRow("missing folder") << QString("/nonexistent-folder/x/analytics.stat") << false;
}

void TestSensorsAnalytics::initFailuresDropRecords()
{
    QFETCH(QString, path);
    QFETCH(bool, injected);
    SensorsAnalyticsTesting::setInitFails(injected);
    // The injected case gets a path that would work, so the refusal can come from the switch
    // alone.
    const QString file = injected ? stat() : path;
    QVERIFY(!Sdk::Init(file.toStdString(), "", "dev-1", false, 1000));
    // A failed Init is still recorded, with a result of false.
    QVERIFY(!SensorsAnalyticsTesting::initCalls().constLast().result);
    Sdk::Track("E", PropertiesNode());
    Sdk::ProfileSet(PropertiesNode());
    QVERIFY(SensorsAnalyticsTesting::tracked().isEmpty());
    QVERIFY(SensorsAnalyticsTesting::profiles().isEmpty());
    // Without a successful Init, Flush reports failure instead of an empty success.
    QVERIFY(!Sdk::Flush());
}

void TestSensorsAnalytics::propertiesKeepTypeAndLastValue()
{
    QVERIFY(Sdk::Init(stat().toStdString(), "", "dev-1", false, 1000));
    PropertiesNode node;
    node.SetString("time", "2026-01-02 03:04");
    node.SetNumber("n", 7);
    node.SetBool("b", true);
    node.SetDateTime("d", "2026-01-02 03:04:05");
    node.SetList("l", {"a", "b"});
    node.SetString("n", "seven"); // replaces, keeps its place
    Sdk::Track("Event", node);

    const auto tracked = SensorsAnalyticsTesting::tracked();
    QCOMPARE(tracked.size(), 1);
    const auto &r = tracked[0];
    QCOMPARE(r.event, QString("Event"));
    // "n" was set second and then set again last; it stays in second place, while its type and
    // value come from the later call.
    QCOMPARE(r.order, QStringList({"time", "n", "b", "d", "l"}));
    QCOMPARE(r.types.value("n"), QString("string"));
    QCOMPARE(r.properties.value("n").toString(), QString("seven"));
    QCOMPARE(r.types.value("b"), QString("bool"));
    QCOMPARE(r.properties.value("b").toBool(), true);
    QCOMPARE(r.types.value("d"), QString("datetime"));
    QCOMPARE(r.properties.value("l").toArray(), QJsonArray({"a", "b"}));
    // The record is in the file as soon as it is tracked; no flush or shutdown has run yet.
    QCOMPARE(fileLines(stat()), 1);

    // The staged line is JSON that names the event and its properties.
    QFile file(stat());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file holds one JSON object per line, so a single readLine() gives one complete record.
    const QJsonObject staged = QJsonDocument::fromJson(file.readLine()).object();
    QCOMPARE(staged.value("event").toString(), QString("Event"));
    QCOMPARE(staged.value("properties").toObject().value("d").toString(), QString("2026-01-02 03:04:05"));

    // An empty event name is not staged.
    Sdk::Track("", node);
    QCOMPARE(SensorsAnalyticsTesting::tracked().size(), 1);
}

void TestSensorsAnalytics::loginAttributesLaterRecords()
{
    QVERIFY(Sdk::Init(stat().toStdString(), "", "dev-1", false, 1000));
    Sdk::Track("Before", PropertiesNode());
    Sdk::Login("42");
    Sdk::Track("After", PropertiesNode());
    const auto tracked = SensorsAnalyticsTesting::tracked();
    // Login does not reach back: the record tracked before it keeps an empty login id.
    QCOMPARE(tracked[0].loginId, QString());
    QCOMPARE(tracked[1].loginId, QString("42"));
    // The login id stands beside the distinct id and does not replace it.
    QCOMPARE(tracked[1].distinctId, QString("dev-1"));
    QCOMPARE(SensorsAnalyticsTesting::loginIds(), QStringList({"42"}));
}

void TestSensorsAnalytics::flushAllOrPart()
{
    QVERIFY(Sdk::Init(stat().toStdString(), "", "dev-1", false, 1000));
    trackMany(150);
    // 150 records less 100 sent leaves 50, both in the kit's count and in the file. The second
    // argument matters when a delivery fails, see failedDeliveryKeepsOrDrops.
    QVERIFY(Sdk::FlushPart(100, false));
    QCOMPARE(SensorsAnalyticsTesting::deliveredCount(), 100);
    QCOMPARE(SensorsAnalyticsTesting::stagedCount(), 50);
    QCOMPARE(fileLines(stat()), 50);
    // The oldest left first: what stays starts at the 101st record.
    QFile file(stat());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(file.readLine()).object().value("properties").toObject().value("i").toInt(), 100);
    file.close();

    QVERIFY(Sdk::Flush());
    QCOMPARE(SensorsAnalyticsTesting::deliveredCount(), 150);
    QCOMPARE(SensorsAnalyticsTesting::stagedCount(), 0);
    QCOMPARE(fileLines(stat()), 0);
    // A full Flush is logged as 0, a partial one as its size.
    QCOMPARE(SensorsAnalyticsTesting::flushCalls(), QVector<int>({100, 0}));
}

void TestSensorsAnalytics::failedDeliveryKeepsOrDrops()
{
    QVERIFY(Sdk::Init(stat().toStdString(), "", "dev-1", false, 1000));
    trackMany(10);
    SensorsAnalyticsTesting::setDeliveryFails(true);
    // With false, a failed part stays staged, so the count remains 10.
    QVERIFY(!Sdk::FlushPart(4, false));
    QCOMPARE(SensorsAnalyticsTesting::stagedCount(), 10);
    // With true, the failed part is dropped: 10 less 4 leaves 6, though nothing was delivered.
    QVERIFY(!Sdk::FlushPart(4, true));
    QCOMPARE(SensorsAnalyticsTesting::stagedCount(), 6);
    QCOMPARE(SensorsAnalyticsTesting::deliveredCount(), 0);
}

void TestSensorsAnalytics::stagingIsBoundedAndSurvivesRestart()
{
    // With room for 5 records, tracking 8 leaves 5 in the count and in the file.
    QVERIFY(Sdk::Init(stat().toStdString(), "", "dev-1", false, 5));
    trackMany(8);
    QCOMPARE(SensorsAnalyticsTesting::stagedCount(), 5);
    QCOMPARE(fileLines(stat()), 5);
    Sdk::Shutdown();
    QCOMPARE(SensorsAnalyticsTesting::shutdownCount(), 1);
    Sdk::Track("AfterShutdown", PropertiesNode());
    // The list of tracked records still holds 8, including those that no longer fit in the
    // staging; the one tracked after Shutdown is not added.
    QCOMPARE(SensorsAnalyticsTesting::tracked().size(), 8);

    // A later start finds the records of the earlier one and sends them.
    QVERIFY(Sdk::Init(stat().toStdString(), "", "dev-1", false, 1000));
    QCOMPARE(SensorsAnalyticsTesting::stagedCount(), 5);
    trackMany(1);
    QVERIFY(Sdk::Flush());
    // Five records from the earlier run plus the new one make 6.
    QCOMPARE(SensorsAnalyticsTesting::deliveredCount(), 6);
}

void TestSensorsAnalytics::heldDeliveryWaitsForRelease()
{
    QVERIFY(Sdk::Init(stat().toStdString(), "", "dev-1", false, 1000));
    trackMany(3);
    SensorsAnalyticsTesting::holdDeliveries(true);
    // Flush does not return while its delivery is held, so it runs on a pool thread. On the test's
    // own thread nothing would be left to release it.
    QFuture<bool> done = QtConcurrent::run([]() { return Sdk::Flush(); });
    // A check that fails leaves no delivery held in the shared pool (its end would wait for it).
    const auto release = qScopeGuard([&done] {
        // Release first, then wait: the other way round would wait for a delivery that is still
        // held. On the normal path both calls simply repeat what the test has done.
        SensorsAnalyticsTesting::holdDeliveries(false);
        done.waitForFinished();
    });
    // The delivery must be at work before more is tracked, otherwise the two later records could
    // join its batch and the counts of 3 and 2 would not hold.
    QTRY_COMPARE(SensorsAnalyticsTesting::runningDeliveries(), 1);
    // Tracking goes on while a delivery runs.
    trackMany(2);
    // Shows that trackMany() came back while the delivery was still held, so tracking does not
    // wait for it.
    QVERIFY(!done.isFinished());
    SensorsAnalyticsTesting::holdDeliveries(false);
    done.waitForFinished();
    QVERIFY(done.result());
    QCOMPARE(SensorsAnalyticsTesting::deliveredCount(), 3);
    QCOMPARE(SensorsAnalyticsTesting::stagedCount(), 2);
}

QTEST_GUILESS_MAIN(TestSensorsAnalytics)
#include "tst_sensorsanalytics.moc"
