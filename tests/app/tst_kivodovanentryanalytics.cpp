// The application object's start-up and shut-down as far as languages, analytics and the
// start-up diagnostics go: Korean translators and country codes, the start event with its
// common properties, the device information, the server's analytics switch arriving after the
// sign-in, and the end event at quit on a fake clock.

#include "program/kivodovanentry.h"
#include "app/kivosettingskeys.h"
#include "app/kivouitexts.h"
#include "home/kivohomecontroller.h"
#include "platform/analytics/testing/sensorsanalyticstesting.h"
#include "platform/kivoappdc/kivoappdcerrors.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/oscompat/kivopaths.h"
#include "platform/oscompat/kivotimescale.h"
#include "services/kivoanalytics.h"
#include "services/kivoanalyticsclock.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "settings/kivosettingsmodel.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoscopedtimescale.h"

#include <QDir>
#include <QJsonDocument>
#include <QScreen>
#include <QSettings>
#include <QTranslator>
#include <QtTest>

namespace {
QDateTime g_now(QDate(2026, 7, 8), QTime(10, 0, 0));

KivoDovanEntry *entry()
{
    return static_cast<KivoDovanEntry *>(QCoreApplication::instance());
}

KivoAppMiscService *appMisc()
{
    return KivoCoreService::instance()->appMiscService();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The client's settings file, before the settings model exists.
QVariant storedValue(const QString &group, const QString &key)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "RiloVideoConference", "RiloVideoConference");
    return settings.value(group + "/" + key);
}

// What the settings window of an earlier run left when the user picked a language.
void storeLanguage(int index)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "RiloVideoConference", "RiloVideoConference");
    settings.setValue(kKivoSettingsAccessibility + "/" + kKivoSettingsLanguage, index);
}
} // namespace

class TestKivoDovanEntryAnalytics : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void koreanTranslatorsAndCountryCodes();
    void startEventAndCommonProperties();
    void diagnosticsAndDeviceInformation();
    void serverSwitchAppliedWhenItArrives();
    void endEventAtQuitAndRestartForNewLanguage();

private:
    KivoLogCapture m_log;
};

void TestKivoDovanEntryAnalytics::initTestCase()
{
    // The settings window stored Korean in an earlier run.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, kivoUserDataFolder() + QDir::separator() + ".settings");
    storeLanguage(4);
    QVERIFY(!storedValue(kKivoSettingsApp, kKivoSettingsAppLanuchTime).isValid());

    entry()->initialize(true);
    QTRY_VERIFY(m_log.contains("[AppEntry][KivoDovanEntry::showEntryView] exit"));
    // The entry window tries the automatic sign-in at once; its answer arrives from the
    // data-collection thread.
    QTRY_VERIFY(SensorsAnalyticsTesting::tracked().size() >= 2);
}

void TestKivoDovanEntryAnalytics::koreanTranslatorsAndCountryCodes()
{
    const QStringList lines = m_log.lines();
    int at = KivoLogCapture::indexOf(lines, "[AppEntry][KivoDovanEntry::initTranslator] entry");
    QVERIFY(at >= 0);
    for (const char *name : {"dovan", "kivoutil", "emoji", "qt"}) {
        const int load = KivoLogCapture::indexOf(lines, QString("[AppEntry][KivoDovanEntry::initTranslator] load :locale/%1_ko").arg(name), at);
        QVERIFY2(load > at, name);
        at = load;
    }
    QVERIFY(m_log.contains("[AppEntry][KivoDovanEntry::initTranslator] name: dovan, lang: "));
    QVERIFY(m_log.contains("[AppEntry][KivoDovanEntry::initTranslator] name: kivoutil, lang: ko"));

    const QList<QTranslator *> translators = entry()->findChildren<QTranslator *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(translators.size(), 4);
    for (QTranslator *translator : translators)
        QCOMPARE(translator->property("lang").toString(), QString("ko"));
    // The program now speaks Korean: its own texts, the widget library's, the emoji names and
    // Qt's standard buttons.
    QCOMPARE(kText_confirm, QString::fromUtf8("\xed\x99\x95\xec\x9d\xb8"));
    QCOMPARE(QCoreApplication::translate("KivoMessageBox", "Cancel"), QString::fromUtf8("\xec\xb7\xa8\xec\x86\x8c"));
    QCOMPARE(QCoreApplication::translate("emoji", "emoji_smile"), QString::fromUtf8("\xeb\xaf\xb8\xec\x86\x8c"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("\xec\xb7\xa8\xec\x86\x8c"));

    const QList<KivoAppDCCall> calls = KivoAppDCTesting::callsOf("kivo_appdc_country_set_config");
    QCOMPARE(calls.size(), 1);
    const QString native = calls[0].args.value(0).toString();
    QVERIFY(!native.startsWith(':'));
    QCOMPARE(readAll(native), readAll(":/countryJson/country_json_ko"));
    QVERIFY(!readAll(native).isEmpty());
}

void TestKivoDovanEntryAnalytics::startEventAndCommonProperties()
{
    const auto inits = SensorsAnalyticsTesting::initCalls();
    QCOMPARE(inits.size(), 1);
    QCOMPARE(inits[0].stagingFile, QDir::toNativeSeparators(kivoUserDataFolder() + "/analytics.stat"));
    QCOMPARE(inits[0].distinctId, appMisc()->deviceGuid());
    QVERIFY(!inits[0].distinctId.isEmpty());
    QCOMPARE(inits[0].isLoginId, false);

    const auto profiles = SensorsAnalyticsTesting::profiles();
    QCOMPARE(profiles.size(), 1);
    QCOMPARE(profiles[0].properties.value("version").toString(), QString("basic"));
    QCOMPARE(profiles[0].properties.value("$device_id").toString(), appMisc()->deviceGuid());

    const auto tracked = SensorsAnalyticsTesting::tracked();
    // The start, then the automatic sign-in that found no stored session.
    QCOMPARE(tracked.size(), 2);
    QCOMPARE(tracked[1].event, QString("Login_Result"));
    QCOMPARE(tracked[1].properties.value("login_type").toString(), QString("sessionid"));
    QCOMPARE(tracked[1].properties.value("error_code").toString(), QString::number(KIVO_APPDC_ERR_NO_SESSION));
    const auto &start = tracked[0];
    QCOMPARE(start.event, QString("ClientStart"));
    QCOMPARE(start.properties.value("is_first_time").toString(), QString("true"));
    QCOMPARE(start.properties.value("$is_first_day").toString(), QString("true"));
    QCOMPARE(start.properties.value("$os").toString(), QString("Linux"));
    QCOMPARE(start.properties.value("$app_version").toString(), appMisc()->appVersion());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(start.properties.value("$screen_width").toString(), QString::number(screen.width()));
    QCOMPARE(start.properties.value("$screen_height").toString(), QString::number(screen.height()));
    QCOMPARE(start.properties.value("time").toString(), QString("2026-07-08 10:00"));

    // This start is stored for the next one.
    QCOMPARE(kivoSettingsModel()->appLaunchTime(), g_now.toSecsSinceEpoch());

    // After the translators and the country codes, before the device information.
    QTRY_VERIFY(m_log.contains("[AppEntry][KivoDovanEntry::describeDevice] device id:"));
    const QStringList lines = m_log.lines();
    const int translators = KivoLogCapture::indexOf(lines, "load :locale/qt_ko");
    const int init = KivoLogCapture::indexOf(lines, "[Analytics][KivoAnalytics::init] stat file:");
    const int device = KivoLogCapture::indexOf(lines, "[AppEntry][KivoDovanEntry::describeDevice] device id:");
    QVERIFY(translators >= 0);
    QVERIFY(init > translators);
    QVERIFY(device > init);
}

void TestKivoDovanEntryAnalytics::diagnosticsAndDeviceInformation()
{
    // Written once the first window is on screen.
    QTRY_VERIFY(m_log.contains("[AppEntry][KivoDovanEntry::describeDevice] device id:"));
    QVERIFY(m_log.contains("[AppEntry][KivoDovanEntry::displaySystemInfo] [system info] *** windows version:0, mac version:65535, build abi:"));
    QVERIFY(m_log.contains(QString("[AppEntry][KivoDovanEntry::displaySystemInfo] [qt info] --qtversion=%1").arg(qVersion())));
    QVERIFY(m_log.contains("[AppEntry][KivoDovanEntry::displaySystemInfo] [timezone] id:" + QTimeZone::systemTimeZoneId()));
    QVERIFY(m_log.contains("[AppEntry][KivoDovanEntry::displaySystemInfo] [system time] "));
    QVERIFY(m_log.contains("[AppEntry][KivoDovanEntry::displayAppInfo] app version:" + appMisc()->appVersion()));
    QVERIFY(m_log.contains(QString("[AppEntry][KivoDovanEntry::displayAppInfo] distribution number:%1").arg(appMisc()->distributionNumber())));
    QVERIFY(m_log.contains(QString("[AppEntry][KivoDovanEntry::displayAppInfo] qt version:%1").arg(qVersion())));
    QVERIFY(m_log.contains("[AppEntry][KivoDovanEntry::displayAppInfo] application scale_factor:"));

    const QString device = QString("[AppEntry][KivoDovanEntry::describeDevice] device id:%1, device name:%2")
                               .arg(appMisc()->deviceGuid(), QSysInfo::machineHostName());
    QVERIFY(m_log.contains(device));

    const QList<KivoAppDCCall> calls = KivoAppDCTesting::callsOf("kivo_appdc_set_app_info");
    QCOMPARE(calls.size(), 1);
    const QJsonObject info = QJsonDocument::fromJson(calls[0].args.value(0).toString().toUtf8()).object();
    QCOMPARE(info.value("device_name").toString(), QSysInfo::machineHostName());
    // Korean is reported as "en".
    QCOMPARE(info.value("language").toString(), QString("en"));
    QVERIFY(info.value("system_version").toString().startsWith(QSysInfo::prettyProductName()));
}

void TestKivoDovanEntryAnalytics::serverSwitchAppliedWhenItArrives()
{
    KivoAnalytics *analytics = KivoCoreService::instance()->analytics();
    QVERIFY(analytics);
    // Signed in before the server configuration came: its default allows analytics.
    emit entry()->currentHomeController()->loginResponse(true);
    QTRY_VERIFY(m_log.contains("[AppEntry][KivoDovanEntry::onLoginResponse] entry"));
    QVERIFY(analytics->isEnabled());

    KivoPreference *preference = appMisc()->preference();
    KivoAppDCTesting::setServerConfig(R"({"enable_analytics_data_upload": false})");
    preference->updateServerConfig();
    QTRY_VERIFY(!analytics->isEnabled());

    KivoAppDCTesting::setServerConfig(R"({"enable_analytics_data_upload": true})");
    preference->updateServerConfig();
    QTRY_VERIFY(analytics->isEnabled());
}

void TestKivoDovanEntryAnalytics::endEventAtQuitAndRestartForNewLanguage()
{
    g_now = g_now.addSecs(90);
    // The user picked English in the settings during this run: the program restarts at quit.
    KivoSettingsModel *settings = kivoSettingsModel();
    QVERIFY(!settings->languageSwitched());
    settings->setCurrentLanguage(2);
    m_log.clear();
    // The quit waits for the uploads a bounded time; unscaled, so a loaded machine still sees
    // them end before the kit is shut down.
    {
        const KivoScopedTimeScale fullTime(1.0);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        qApp->exec();
    }

    const auto tracked = SensorsAnalyticsTesting::tracked();
    QCOMPARE(tracked.constLast().event, QString("ClientEnd"));
    QCOMPARE(tracked.constLast().types.value("event_duration"), QString("number"));
    QCOMPARE(tracked.constLast().properties.value("event_duration").toInt(), 90);
    QVERIFY(m_log.contains("[Analytics][KivoAnalytics::trackEvent] track event: ClientEnd, pro: event_duration, is number, value: 90"));
    // Everything was flushed and waited for before the kit was shut down.
    QCOMPARE(SensorsAnalyticsTesting::flushCalls().constLast(), 0);
    QCOMPARE(SensorsAnalyticsTesting::stagedCount(), 0);
    QCOMPARE(SensorsAnalyticsTesting::shutdownCount(), 1);
    QVERIFY(!KivoCoreService::instance()->analytics());
    QVERIFY(entry()->isRestartRequested());
}

int main(int argc, char *argv[])
{
    KivoDovanEntry::prepareEnvironment();
    KivoDovanEntry::connectPlatformLibraries();
    KivoAppDCTesting::reset();
    SensorsAnalyticsTesting::reset();
    kivoSetTimeScale(0.01);
    KivoAnalyticsClock::setSource([]() { return g_now; });
    // No launch URL on the command line.
    int appArgc = 1;
    char *appArgv[] = {argv[0], nullptr};
    KivoDovanEntry app(QStringLiteral("{rilo-test-entry-analytics}"), appArgc, appArgv);
    app.setQuitOnLastWindowClosed(false);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, &KivoDovanEntry::uninitialize, Qt::DirectConnection);
    TestKivoDovanEntryAnalytics test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_kivodovanentryanalytics.moc"
