// Advertisement banners: reading one banner from the "advertising" preference value, and the
// preference service's banner lists with their visibility flags.
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "services/kivoadverconfig.h"
#include "services/kivopreference.h"
#include "settings/kivosettingsmodel.h"
#include "tests/services/kivoservicetestsupport.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoteststart.h"

#include <QtTest>

namespace {

// Banner JSON is parsed directly and through the preference service, and the resulting fields,
// visibility flags and log lines are checked. A typical test hands a JSON text to
// KivoAppDCTesting, stores closed ids and close times in the settings model, then builds a
// KivoPreference and calls advertisements(), which reads the banner and sets its flags. The stored
// values must be in place before the first successful call, because its result is kept. Settings
// and test face are shared between tests, so init() and cleanup() reset both. The text below holds
// a head banner with id 7 and an interval of 86400 seconds, and no account banner.
const QByteArray kHeadOnly(
    "{\"head_banner\": {\"id\": \"7\", \"interval_time\": \"86400\", \"show_close\": true, \"content_zh\": \"x\","
    " \"content_en\": \"y\", \"target_url\": \"z\", \"concurrent_close\": false}}");

// The banner slots as the home screen and the personal centre store them: the id of the
// closed banner in its slot group, the close time in its close-time group.
void storeClosedId(const QString &group, int id)
{
    kivoSettingsModel()->setAdvertisementsId(group, id);
}

void storeCloseTime(const QString &group, qint64 time)
{
    kivoSettingsModel()->setAdvertisementsTimeStamp(group, time);
}

// Empties the whole settings model, not just the banner groups, so a test must store its slots
// after this has run.
void clearSlots()
{
    kivoSettingsModel()->clear();
}

// Whole seconds since the epoch, the unit in which both the close times and the banner intervals
// are counted.
qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace

class TestKivoAdverConfig : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // The banner slots live in the application's settings model.
        QVERIFY(KivoTestStart::startAppMiscService());
        // The default target URL is built from this address, which is why defaults() expects the
        // same host with /pricing appended.
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\nofficial_website=https://www.rilo.invalid\n"));
    }

    // Runs before each test function and each data row, so a closed banner stored for one row
    // cannot hide the banner in the next.
    void init()
    {
        KivoAppDCTesting::reset();
        KivoAppDCTesting::setDeterministic(true);
        clearSlots();
    }

    void cleanup()
    {
        KivoAppDCTesting::reset();
        clearSlots();
    }

    // These values are also what a failed parse leaves behind; the id of -1 marks a banner that
    // was not read.
    void defaults()
    {
        const KivoAdverConfig config;
        QCOMPARE(config.contentZh, QStringLiteral("<span style=\"color: red\">Dovan</span>"));
        QVERIFY(config.contentEn.isEmpty());
        QCOMPARE(config.targetUrl, QStringLiteral("https://www.rilo.invalid/pricing"));
        QCOMPARE(config.showClose, true);
        QCOMPARE(config.intervalTime, 1);
        QCOMPARE(config.concurrentClose, false);
        QCOMPARE(config.enabled, true);
        QCOMPARE(config.id, -1);
    }

    // Each row stops the parser at a different stage: no text at all, text that is not complete
    // JSON, and valid JSON without the requested key. The first is logged as an error, the other
    // two as warnings.
    void parseFailures_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("logged");
        QTest::newRow("empty") << QString() << QStringLiteral("[ERROR][Preference][KivoParseJsonGetAdverConfig] json is empty...");
        QTest::newRow("not JSON") << QStringLiteral("{\"head_banner\":")
                                  << QStringLiteral("[WARN][Preference][KivoParseJsonGetAdverConfig] parase json falid...");
        QTest::newRow("no such banner") << QStringLiteral("{\"account_banner\":{\"id\":\"3\"}}")
                                        << QStringLiteral("[WARN][Preference][KivoParseJsonGetAdverConfig] invalid banner key....");
    }

    void parseFailures()
    {
        QFETCH(QString, json);
        QFETCH(QString, logged);
        KivoLogCapture log;
        // Starts as true so that the check below passes only if the parser itself writes false.
        bool ok = true;
        const KivoAdverConfig config = KivoParseJsonGetAdverConfig(json, QStringLiteral("head_banner"), ok);
        QVERIFY(!ok);
        QCOMPARE(config.id, -1);
        QCOMPARE(config.intervalTime, 1);
        // Compared with a fresh default object instead of a literal, so the check follows the
        // configured website address.
        QCOMPARE(config.targetUrl, KivoAdverConfig().targetUrl);
        QVERIFY2(log.contains(logged), qPrintable(log.lines().join(QLatin1Char('\n'))));
    }

    void parsesABanner()
    {
        // Starts as false, the opposite of the failure test, so success must be reported by the
        // parser.
        bool ok = false;
        const KivoAdverConfig config =
            KivoParseJsonGetAdverConfig(QString::fromUtf8(kHeadOnly), QStringLiteral("head_banner"), ok);
        QVERIFY(ok);
        QCOMPARE(config.id, 7);
        QCOMPARE(config.intervalTime, 86400);
        QCOMPARE(config.showClose, true);
        QCOMPARE(config.contentZh, QStringLiteral("x"));
        QCOMPARE(config.contentEn, QStringLiteral("y"));
        QCOMPARE(config.targetUrl, QStringLiteral("z"));
        QCOMPARE(config.concurrentClose, false);
        QCOMPARE(config.enabled, true);

        // Numbers must come as strings.
        const KivoAdverConfig numeric = KivoParseJsonGetAdverConfig(
            QStringLiteral("{\"account_banner\":{\"id\":7,\"interval_time\":60,\"concurrent_close\":true}}"),
            QStringLiteral("account_banner"), ok);
        QVERIFY(ok);
        // A JSON number in these fields gives 0, not the defaults of -1 and 1: the key is present,
        // but its value does not read as a string. The boolean field, in contrast, is taken as a
        // real JSON boolean.
        QCOMPARE(numeric.id, 0);
        QCOMPARE(numeric.intervalTime, 0);
        QCOMPARE(numeric.concurrentClose, true);
    }

    // The flags from the stored banner id and close times: a banner shows unless the user closed
    // this very banner less than its interval ago.
    void homeVisibility_data()
    {
        QTest::addColumn<QVariant>("storedId");
        QTest::addColumn<QVariant>("homeClosed");    // seconds since the epoch, or none
        QTest::addColumn<QVariant>("weekDayClosed");
        QTest::addColumn<bool>("home");
        QTest::addColumn<bool>("weekDay");
        // An invalid QVariant means that the test stores nothing for this slot, which differs from
        // storing 0.
        const QVariant none;
        QTest::newRow("never closed") << none << none << none << true << true;
        // 100 seconds is less than the interval of 86400, so the home flag is off. The week-day
        // banner has its own close time and stays visible although both share the stored id.
        QTest::newRow("closed 100 s ago") << QVariant(7) << QVariant(now() - 100) << none << false << true;
        // The home banner was closed exactly one interval ago, which already counts as expired;
        // time passing before the row runs only adds to that. The week-day banner was closed 86000
        // seconds ago, 400 short of the interval, so it stays hidden.
        QTest::newRow("closed a day ago") << QVariant(7) << QVariant(now() - 86400) << QVariant(now() - 86000)
                                          << true << false;
        // Both close times are recent, but the stored id 6 does not match banner 7, so they are
        // ignored.
        QTest::newRow("another banner closed") << QVariant(6) << QVariant(now() - 100) << QVariant(now() - 100)
                                               << true << true;
        // A close time 1000 seconds ahead, as after the clock was set back, does not hide the
        // banner.
        QTest::newRow("closed in the future") << QVariant(7) << QVariant(now() + 1000) << none << true << true;
    }

    void homeVisibility()
    {
        QFETCH(QVariant, storedId);
        QFETCH(QVariant, homeClosed);
        QFETCH(QVariant, weekDayClosed);
        QFETCH(bool, home);
        QFETCH(bool, weekDay);
        if (storedId.isValid())
            storeClosedId(QStringLiteral("head_banner"), storedId.toInt());
        if (homeClosed.isValid())
            storeCloseTime(QStringLiteral("home_avert_key"), homeClosed.toLongLong());
        if (weekDayClosed.isValid())
            storeCloseTime(QStringLiteral("weak_day_avert_key"), weekDayClosed.toLongLong());
        KivoAppDCTesting::setPreferenceConfig(QStringLiteral("advertising"), kHeadOnly);

        KivoPreference preference(QStringLiteral("RiloVideoConference"), nullptr);
        // The flags are false until advertisements() has read the banner, even when nothing was
        // ever closed.
        QVERIFY(!preference.homeAdvertVisible());
        KivoLogCapture log;
        // Type 0 selects the head banner, type 1 the account banner. This call also works out the
        // home and week-day flags, so they are checked after it.
        const QVector<KivoAdverConfig> banners = preference.advertisements(0);
        QCOMPARE(banners.size(), 1);
        QCOMPARE(banners.first().id, 7);
        QCOMPARE(preference.homeAdvertVisible(), home);
        QCOMPARE(preference.weekDayAdvertVisible(), weekDay);
        QVERIFY(!preference.accountAdvertVisible());
        QVERIFY(log.contains(QStringLiteral("[Preference][KivoPreference::advertisements] advertising json: {\"head_banner\"")));
    }

    // The account banner has its own id group and close time. Closed 10 seconds ago with an
    // interval of 60, it is still returned in the list; just its flag is off. The home flag stays
    // false because no head banner was read.
    void accountVisibility()
    {
        storeClosedId(QStringLiteral("account_banner"), 3);
        storeCloseTime(QStringLiteral("account_avert_key"), now() - 10);
        KivoAppDCTesting::setPreferenceConfig(QStringLiteral("advertising"),
                                              "{\"account_banner\":{\"id\":\"3\",\"interval_time\":\"60\"}}");
        KivoPreference preference(QStringLiteral("RiloVideoConference"), nullptr);
        QCOMPARE(preference.advertisements(1).size(), 1);
        QVERIFY(!preference.accountAdvertVisible());
        QVERIFY(!preference.homeAdvertVisible());
    }

    // A banner is read once per run: later configuration changes and closes are not looked at.
    void parsedOncePerRun()
    {
        KivoAppDCTesting::setPreferenceConfig(QStringLiteral("advertising"), kHeadOnly);
        KivoPreference preference(QStringLiteral("RiloVideoConference"), nullptr);
        QCOMPARE(preference.advertisements(0).size(), 1);
        QVERIFY(preference.homeAdvertVisible());

        KivoAppDCTesting::setPreferenceConfig(QStringLiteral("advertising"), "{}");
        // Id 7 closed right now would hide the banner if the slots were read again, and the empty
        // object above would make a new parse fail. The unchanged results therefore show that the
        // kept banner and flag are used.
        storeClosedId(QStringLiteral("head_banner"), 7);
        storeCloseTime(QStringLiteral("home_avert_key"), now());
        KivoLogCapture log;
        const QVector<KivoAdverConfig> again = preference.advertisements(0);
        QCOMPARE(again.size(), 1);
        QCOMPARE(again.first().contentEn, QStringLiteral("y"));
        QVERIFY(preference.homeAdvertVisible());
        // No line at all, not even the JSON line that a first read logs.
        QVERIFY(log.lines().isEmpty());
    }

    void nothingToShow()
    {
        KivoAppDCTesting::setPreferenceConfig(QStringLiteral("advertising"), kHeadOnly);
        KivoPreference preference(QStringLiteral("RiloVideoConference"), nullptr);
        KivoLogCapture log;
        // Missing banner: tried again on each call.
        QVERIFY(preference.advertisements(1).isEmpty());
        // A failed read is not kept, so this second call parses again and both messages appear
        // twice.
        QVERIFY(preference.advertisements(1).isEmpty());
        QCOMPARE(log.matching(QStringLiteral("invalid banner key....")).size(), 2);
        QCOMPARE(log.matching(QStringLiteral("[ERROR][Preference][KivoPreference::advertisements] parse json error!!!")).size(), 2);
        QVERIFY(!preference.accountAdvertVisible());

        log.clear();
        // Types outside 0 and 1 are refused with a warning that names the type, not the JSON.
        QVERIFY(preference.advertisements(2).isEmpty());
        QVERIFY(preference.advertisements(-1).isEmpty());
        QCOMPARE(log.matching(QStringLiteral("[WARN][Preference][KivoPreference::advertisements] advertisements type is invalid...")).size(), 2);

        // Switched off: nothing, not even a line.
        log.clear();
        // Clears the single bit of value 128 and leaves the other 31 set, so the effect comes from
        // that switch alone.
        KivoAppDCTesting::setFeatureBits(0xFFFFFFFFu & ~128u);
        QVERIFY(preference.advertisements(0).isEmpty());
        // Type 5 would be warned about if the type were checked first; the silence shows that the
        // switch is tested before the type.
        QVERIFY(preference.advertisements(5).isEmpty());
        QVERIFY(log.lines().isEmpty());
        QVERIFY(!preference.homeAdvertVisible());
        QCOMPARE(preference.advertisementInterval(), 3);
    }

    // The embedded library seeds a usable configuration for both banners.
    void seededConfiguration()
    {
        // No configuration is set here, so after the reset in init() the service reads what the
        // library provides by itself.
        KivoPreference preference(QStringLiteral("RiloVideoConference"), nullptr);
        const QVector<KivoAdverConfig> head = preference.advertisements(0);
        const QVector<KivoAdverConfig> account = preference.advertisements(1);
        QCOMPARE(head.size(), 1);
        QCOMPARE(account.size(), 1);
        QVERIFY(head.first().id != account.first().id);
        QVERIFY(head.first().intervalTime > 0);
        QVERIFY(head.first().targetUrl.startsWith(QStringLiteral("https://")));
        QVERIFY(!head.first().contentEn.isEmpty() && !head.first().contentZh.isEmpty());
        QVERIFY(preference.homeAdvertVisible() && preference.weekDayAdvertVisible());
        QVERIFY(preference.accountAdvertVisible());
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included below for its
// meta-object to be built.
QTEST_MAIN(TestKivoAdverConfig)
#include "tst_kivoadverconfig.moc"
