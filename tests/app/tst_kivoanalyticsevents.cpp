// What the application object tells analytics: first start of a day, the common properties,
// profiles, start and end events, and the sign-in switch and identity.

#include "services/kivoanalyticsevents.h"
#include "platform/analytics/testing/sensorsanalyticstesting.h"
#include "services/kivoaccountmodel.h"
#include "services/kivoanalytics.h"
#include "services/kivoanalyticsclock.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// Checks what KivoAnalyticsEvents builds for analytics, mostly by calling its static functions
// with fixed input and comparing the returned maps, lists and texts. Only signIn works on a live
// KivoAnalytics object and reads back what reached the library through the recorder in
// SensorsAnalyticsTesting, which is shared by its rows. Qt Test runs each function ending in _data
// first and then the test of the same name once per row. The test object holds no state, so the
// tests do not depend on their order.
class TestKivoAnalyticsEvents : public QObject
{
    Q_OBJECT
private slots:
    void firstDay_data();
    void firstDay();
    void commonProperties();
    void startAndEnd();
    void statFile();
    void signIn_data();
    void signIn();
};

void TestKivoAnalyticsEvents::firstDay_data()
{
    QTest::addColumn<QDateTime>("stored");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("first");
    const QDateTime morning(QDate(2026, 5, 6), QTime(0, 0, 1));
    QTest::newRow("nothing stored") << QDateTime() << morning << true;
    QTest::newRow("same day") << morning << QDateTime(QDate(2026, 5, 6), QTime(23, 59, 59)) << false;
    // The two times are two seconds apart but on different dates, while the row above spans almost
    // a whole day on one date: the date decides, not the elapsed time.
    QTest::newRow("next day") << QDateTime(QDate(2026, 5, 5), QTime(23, 59, 59)) << morning << true;
    QTest::newRow("a year later, same date") << QDateTime(QDate(2025, 5, 6), QTime(8, 0)) << morning << true;
}

void TestKivoAnalyticsEvents::firstDay()
{
    QFETCH(QDateTime, stored);
    QFETCH(QDateTime, now);
    QFETCH(bool, first);
    // The rows are in local time, so the stored seconds must be read back as local time too. At
    // UTC+2 the "next day" pair falls on one UTC date, 21:59:59 and 22:00:01 on 5 May, and a
    // comparison in UTC would answer false.
    const qint64 launch = stored.isValid() ? stored.toSecsSinceEpoch() : 0;
    QCOMPARE(KivoAnalyticsEvents::isFirstDay(launch, now), first);
}

void TestKivoAnalyticsEvents::commonProperties()
{
    const QVariantMap map = KivoAnalyticsEvents::commonProperties("2.9.1.7", true, "dev-guid", QSize(1920, 1080));
    // QVariantMap keeps its keys sorted, so the expected list must be in that order, and an added
    // property fails here.
    QCOMPARE(map.keys(), QStringList({"$app_version", "$device_id", "$is_first_day", "$os", "$os_version",
                                      "$screen_height", "$screen_width"}));
    QCOMPARE(map.value("$os").toString(), QString("Linux"));
    QCOMPARE(map.value("$os_version").toString(), QSysInfo::kernelVersion());
    QCOMPARE(map.value("$screen_width").toString(), QString("1920"));
    QCOMPARE(map.value("$screen_height").toString(), QString("1080"));
    QCOMPARE(map.value("$is_first_day").toString(), QString("true"));
    QCOMPARE(map.value("$app_version").toString(), QString("2.9.1.7"));
    QCOMPARE(KivoAnalyticsEvents::anonymousProfile("dev-guid"),
             QVariantMap({{"version", "basic"}, {"$device_id", "dev-guid"}}));
}

void TestKivoAnalyticsEvents::startAndEnd()
{
    QCOMPARE(KivoAnalyticsEvents::startProperties(false).value("is_first_time").toString(), QString("false"));
    const auto end = KivoAnalyticsEvents::endProperties(90);
    // A failed QCOMPARE returns from the test, so the accesses to end[0] below run only when there
    // is an entry.
    QCOMPARE(end.size(), 1);
    QCOMPARE(end[0].key, QString("event_duration"));
    QCOMPARE(end[0].type, QString("number"));
    QCOMPARE(end[0].value.toLongLong(), 90LL);
    QCOMPARE(QString(KivoAnalyticsEvents::startEvent()), QString("ClientStart"));
    QCOMPARE(QString(KivoAnalyticsEvents::endEvent()), QString("ClientEnd"));
}

void TestKivoAnalyticsEvents::statFile()
{
    QCOMPARE(KivoAnalyticsEvents::statFile("/home/u/.local/share/RiloVideoConference"),
             QDir::toNativeSeparators("/home/u/.local/share/RiloVideoConference/analytics.stat"));
}

void TestKivoAnalyticsEvents::signIn_data()
{
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<quint32>("accountId");
    QTest::addColumn<bool>("identity");
    // The u suffix is needed: Qt Test requires the streamed type to match the quint32 column.
    QTest::newRow("allowed") << true << 42u << true;
    QTest::newRow("switched off") << false << 42u << false;
    QTest::newRow("no account id") << true << 0u << false;
}

void TestKivoAnalyticsEvents::signIn()
{
    QFETCH(bool, allowed);
    QFETCH(quint32, accountId);
    QFETCH(bool, identity);

    // Without the reset, the login id "42" recorded by the "allowed" row would still be there in
    // the rows that expect none.
    SensorsAnalyticsTesting::reset();
    QTemporaryDir dir;
    KivoAnalytics analytics;
    analytics.init(dir.filePath("analytics.stat"), "dev-guid", false);

    AccountService::KivoAccountModel account;
    account.m_id = accountId;
    account.m_companyId = 9;
    account.m_version = 2;
    KivoAnalyticsEvents::applySignIn(&analytics, allowed, &account, "dev-guid");

    // Collecting follows the switch alone: the row with account id 0 is enabled yet gets no
    // identity.
    QCOMPARE(analytics.isEnabled(), allowed);
    QCOMPARE(analytics.commonProperties().contains("version"), identity);
    QCOMPARE(SensorsAnalyticsTesting::loginIds().isEmpty(), !identity);
    QCOMPARE(SensorsAnalyticsTesting::profiles().size(), identity ? 1 : 0);
    if (identity) {
        QCOMPARE(analytics.commonProperties().value("version").toString(), account.editionName());
        QCOMPARE(SensorsAnalyticsTesting::loginIds(), QStringList({"42"}));
        const auto profile = SensorsAnalyticsTesting::profiles().at(0);
        QCOMPARE(profile.properties.value("version").toString(), account.editionName());
        QCOMPARE(profile.properties.value("company_id").toString(), QString("9"));
        QCOMPARE(profile.properties.value("$device_id").toString(), QString("dev-guid"));
    }
    // No account at all: only the switch.
    KivoAnalyticsEvents::applySignIn(&analytics, true, nullptr, "dev-guid");
    QVERIFY(analytics.isEnabled());
    analytics.uninitialize();
}

QTEST_MAIN(TestKivoAnalyticsEvents)
#include "tst_kivoanalyticsevents.moc"
