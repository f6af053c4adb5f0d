/*
 * Reads and writes a handful of values in the user's ini settings, opening a new QSettings object
 * for each access, so no stored value is cached here. Two values live in memory for the run: the
 * language index remembered at start and the code the translators were loaded for.
 * currentLanguage() follows the stored setting at once, while interfaceLanguage() keeps to the
 * code once it is set, so the two can differ after the user picks another language.
 */
#include "settings/kivoentrysettings.h"

#include "app/kivointerfacelanguage.h"
#include "app/kivosettingskeys.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSettings>

namespace {
constexpr int kNoLanguage = -1;
// Stays at kNoLanguage until rememberStartLanguage() runs; languageSwitched() relies on that to
// tell "not remembered yet" from a real index.
int g_startLanguage = kNoLanguage;
// The language the translators were loaded for; empty until they are.
QString g_interfaceLanguage;

// The stored index when it is one of the table's, else kNoLanguage.
int storedLanguage()
{
    const std::unique_ptr<QSettings> settings = KivoEntrySettings::openUserSettings();
    settings->beginGroup(kKivoSettingsAccessibility);
    bool ok = false;
    const int index = settings->value(kKivoSettingsLanguage).toInt(&ok);
    settings->endGroup();
    // A missing or non-numeric value leaves ok false, and a number outside the table, such as 7
    // where the indexes run from 0 to 4, is refused as well. Both then count as nothing stored.
    if (!ok || index < KivoInterfaceLanguage::SimplifiedChinese || index > KivoInterfaceLanguage::Korean)
        return kNoLanguage;
    return index;
}
} // namespace

std::unique_ptr<QSettings> KivoEntrySettings::openUserSettings()
{
    // QSettings needs an organisation name, so the application name stands in for an empty one:
    // "Demo" alone gives Demo/Demo.ini below the user's ini folder. Both names must be set on the
    // application object before the first call, or a different file is opened.
    const QString application = QCoreApplication::applicationName();
    const QString organization = QCoreApplication::organizationName();
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       organization.isEmpty() ? application : organization, application);
}

int KivoEntrySettings::currentLanguage()
{
    const int stored = storedLanguage();
    return stored != kNoLanguage ? stored : KivoInterfaceLanguage::indexOfLocale(QLocale::system());
}

bool KivoEntrySettings::isLanguageChinese()
{
    return currentLanguage() == KivoInterfaceLanguage::SimplifiedChinese;
}

bool KivoEntrySettings::isLanguageChineseVariant()
{
    const int index = currentLanguage();
    return index == KivoInterfaceLanguage::SimplifiedChinese || index == KivoInterfaceLanguage::TraditionalChinese;
}

qint64 KivoEntrySettings::appLaunchTime()
{
    const std::unique_ptr<QSettings> settings = openUserSettings();
    settings->beginGroup(kKivoSettingsApp);
    const qint64 value = settings->value(kKivoSettingsAppLanuchTime, 0).toLongLong();
    settings->endGroup();
    return value;
}

void KivoEntrySettings::setAppLaunchTime(qint64 seconds)
{
    const std::unique_ptr<QSettings> settings = openUserSettings();
    settings->beginGroup(kKivoSettingsApp);
    settings->setValue(kKivoSettingsAppLanuchTime, seconds);
    settings->endGroup();
    // Writes the value to the file now instead of waiting for the settings object to do it.
    settings->sync();
}

void KivoEntrySettings::rememberStartLanguage()
{
    // Has to run before the user can change the setting, since a later call would take the new
    // language as the start language.
    g_startLanguage = currentLanguage();
}

bool KivoEntrySettings::languageSwitched()
{
    // Compares with the setting as it is now: going from 0 to 4 gives true, and going back to 0 in
    // the same run gives false again.
    return g_startLanguage != kNoLanguage && currentLanguage() != g_startLanguage;
}

void KivoEntrySettings::setInterfaceLanguage(const QString &code)
{
    g_interfaceLanguage = code;
}

QString KivoEntrySettings::interfaceLanguage()
{
    return g_interfaceLanguage.isEmpty() ? KivoInterfaceLanguage::codeOf(currentLanguage()) : g_interfaceLanguage;
}

bool KivoEntrySettings::isInterfaceLanguageChinese()
{
    const QString code = interfaceLanguage();
    return code == QLatin1String("zh_CN") || code == QLatin1String("zh");
}

int KivoEntrySettings::advertisementsId(const QString &group)
{
    const std::unique_ptr<QSettings> settings = openUserSettings();
    settings->beginGroup(group);
    // Read without a default, so that a missing key fails the conversion below and gives -1, while
    // a stored 0 is returned as an id.
    const QVariant value = settings->value(QStringLiteral("AdvertisementsId"));
    settings->endGroup();
    bool ok = false;
    const int id = value.toInt(&ok);
    return ok ? id : -1;
}

quint64 KivoEntrySettings::advertisementsTimeStamp(const QString &group)
{
    const std::unique_ptr<QSettings> settings = openUserSettings();
    settings->beginGroup(group);
    const quint64 stamp = settings->value(QStringLiteral("CloseTimeStamp"), 0).toULongLong();
    settings->endGroup();
    return stamp;
}
