// The interface language the application object chooses at start-up, with a login link that
// was parsed before the data-collection library was ready: the link's language picks the
// translators, the settings language the country codes, and the error reporter's "--language="
// follows the language in use rather than the system's.
//
// Built twice (see extra.cmake): with a link asking for "en" on a Chinese system, and with a
// link asking for "zh" on an English system; the stored settings language is Japanese in both.

#include "program/kivodovanentry.h"
#include "program/kivoerrorreportcommand.h"
#include "app/kivoprotocolparser.h"
#include "app/kivosettingskeys.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/oscompat/kivocrashhandler.h"
#include "platform/oscompat/kivopaths.h"
#include "platform/oscompat/kivotimescale.h"
#include "services/kivoaccountservice.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "settings/kivosettingsmodel.h"
#include "tests/support/kivologcapture.h"

#include <QDir>
#include <QFileOpenEvent>
#include <QSettings>
#include <QTranslator>
#include <QtTest>

namespace {
#ifdef RILO_LAUNCH_LANGUAGE_ZH
const QLocale::Language kSystemLanguage = QLocale::English;
const char *const kLaunchLanguage = "zh";
const char *const kReporterLanguage = "--language=0";
const char *const kInstanceKey = "{rilo-test-entry-language-zh}";
#else
const QLocale::Language kSystemLanguage = QLocale::Chinese;
const char *const kLaunchLanguage = "en";
const char *const kReporterLanguage = "--language=1";
const char *const kInstanceKey = "{rilo-test-entry-language-en}";
#endif
// The settings language: Japanese.
constexpr int kStoredLanguage = 3;

KivoDovanEntry *entry()
{
    return static_cast<KivoDovanEntry *>(QCoreApplication::instance());
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the settings window of an earlier run left when the user picked a language.
void storeLanguage(int index)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "RiloVideoConference", "RiloVideoConference");
    settings.setValue(kKivoSettingsAccessibility + "/" + kKivoSettingsLanguage, index);
}

// The language the product translator of this run was loaded for.
QTranslator *productTranslator()
{
    return KivoCoreService::instance()->appMiscService()->translator();
}

QString reporterLanguage()
{
    return KivoCrashHandler::reporterArguments().value(11);
}
} // namespace

class TestKivoDovanEntryLanguage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void translatorsFollowTheLinkCountryCodesTheSettings();
    void reporterFollowsTheLanguageInUse();
    void chineseCodes_data();
    void chineseCodes();

private:
    KivoLogCapture m_log;
};

void TestKivoDovanEntryLanguage::initTestCase()
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, kivoUserDataFolder() + QDir::separator() + ".settings");
    storeLanguage(kStoredLanguage);
    // The system language comes from the environment the test is run in (extra.cmake).
    QCOMPARE(QLocale::system().language(), kSystemLanguage);

    KivoAppDCTesting::scriptNext(KivoAppDCReply::Init, KivoAppDCScript::never());
    entry()->initialize(true);
    // Before start-up has finished the reporter speaks the settings language, not the system's.
    QVERIFY(KivoCrashHandler::isInstalled());
    QCOMPARE(reporterLanguage(), QStringLiteral("--language=1"));

    // A login link arrives while the library is still starting: parsed, then parked.
    QFileOpenEvent open(QUrl(QStringLiteral("rilo://login?token=tk-31&lang=%1").arg(kLaunchLanguage)));
    QCoreApplication::sendEvent(qApp, &open);
    QVERIFY(m_log.contains("[AppEntry][KivoDovanEntry::flushPendingProtocol] appdc is not finished yet, wait for finish..."));
    QCOMPARE(KivoCoreService::instance()->appMiscService()->protocolParser()->language(),
             QString::fromLatin1(kLaunchLanguage));

    KivoAppDCTesting::injectInitResult(0);
    QTRY_VERIFY(m_log.contains("[AppEntry][KivoDovanEntry::showEntryView] exit"));
}

void TestKivoDovanEntryLanguage::translatorsFollowTheLinkCountryCodesTheSettings()
{
    const QString lang = QString::fromLatin1(kLaunchLanguage);
    QVERIFY(m_log.contains(QStringLiteral("[AppEntry][KivoDovanEntry::initTranslator] name: dovan, lang: %1").arg(lang)));
    for (const char *name : {"dovan", "kivoutil", "emoji", "qt"})
        QVERIFY2(m_log.contains(QStringLiteral("[AppEntry][KivoDovanEntry::initTranslator] load :locale/%1_%2").arg(name, lang)),
                 name);
    const QList<QTranslator *> translators = entry()->findChildren<QTranslator *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(translators.size(), 4);
    for (QTranslator *translator : translators)
        QCOMPARE(translator->property("lang").toString(), lang);

    // The country codes follow the settings only: Japanese.
    const QList<KivoAppDCCall> calls = KivoAppDCTesting::callsOf("kivo_appdc_country_set_config");
    QCOMPARE(calls.size(), 1);
    const QByteArray countries = readAll(calls[0].args.value(0).toString());
    QVERIFY(!countries.isEmpty());
    QCOMPARE(countries, readAll(":/countryJson/country_json_ja"));
}

void TestKivoDovanEntryLanguage::reporterFollowsTheLanguageInUse()
{
    QCOMPARE(productTranslator()->property("lang").toString(), QString::fromLatin1(kLaunchLanguage));
    QCOMPARE(reporterLanguage(), QString::fromLatin1(kReporterLanguage));
    QVERIFY(m_log.contains(QStringLiteral("[AppEntry][KivoDovanEntry::crashCallback] arg: %1").arg(kReporterLanguage)));

    // Another language picked in the settings during the run shows only after the restart: a
    // later rebuild (here on sign-out) keeps the language on screen.
    kivoSettingsModel()->setCurrentLanguage(1);
    QVERIFY(kivoSettingsModel()->languageSwitched());
    m_log.clear();
    emit KivoCoreService::instance()->accountService()->logoutResponse();
    QVERIFY(m_log.contains("[AppEntry][KivoDovanEntry::crashCallback] entry"));
    QCOMPARE(reporterLanguage(), QString::fromLatin1(kReporterLanguage));
}

void TestKivoDovanEntryLanguage::chineseCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("simplified") << "zh_CN" << true;
    QTest::newRow("link zh") << "zh" << true;
    QTest::newRow("traditional") << "zh_TW" << false;
    QTest::newRow("english") << "en" << false;
    QTest::newRow("japanese") << "ja" << false;
}

void TestKivoDovanEntryLanguage::chineseCodes()
{
    QFETCH(QString, code);
    QFETCH(bool, chinese);
    QTranslator *translator = productTranslator();
    const QVariant inUse = translator->property("lang");
    translator->setProperty("lang", code);
    QCOMPARE(KivoErrorReportCommand::interfaceLanguageIsChinese(), chinese);
    translator->setProperty("lang", inUse);
}

int main(int argc, char *argv[])
{
    KivoDovanEntry::prepareEnvironment();
    KivoDovanEntry::connectPlatformLibraries();
    KivoAppDCTesting::reset();
    kivoSetTimeScale(0.01);
    int appArgc = 1;
    char *appArgv[] = {argv[0], nullptr};
    KivoDovanEntry app(QString::fromLatin1(kInstanceKey), appArgc, appArgv);
    app.setQuitOnLastWindowClosed(false);
    TestKivoDovanEntryLanguage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_kivodovanentrylanguage.moc"
