/*
 * Each read opens the user's ini settings afresh, takes one value and lets go, so nothing but the
 * start language is held between calls. The interface language is settled in two steps: a valid
 * stored index wins, else the system locale decides. rememberStartLanguage has to run before
 * languageSwitched can give true.
 */
#include "app/kivoentrysettings.h"

#include "app/kivointerfacelanguage.h"
#include "app/kivosettingskeys.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSettings>

namespace {
constexpr int kNoLanguage = -1;
int g_startLanguage = kNoLanguage;

// The user's ini settings; without an organisation name the build name stands for both.
QSettings *openSettings()
{
    const QString application = QCoreApplication::applicationName();
    const QString organization = QCoreApplication::organizationName();
    return new QSettings(QSettings::IniFormat, QSettings::UserScope,
                         organization.isEmpty() ? application : organization, application);
}

// The stored index when it is one of the table's, else kNoLanguage.
int storedLanguage()
{
    // openSettings hands over ownership, so the scoped pointer deletes the object on return.
    QScopedPointer<QSettings> settings(openSettings());
    settings->beginGroup(kKivoSettingsAccessibility);
    bool ok = false;
    const int index = settings->value(kKivoSettingsLanguage).toInt(&ok);
    settings->endGroup();
    // toInt gives 0 for a missing or non-numeric value, and 0 is also the index of Simplified
    // Chinese; ok tells the two apart.
    if (!ok || index < KivoInterfaceLanguage::SimplifiedChinese || index > KivoInterfaceLanguage::Korean)
        return kNoLanguage;
    return index;
}
} // namespace

int KivoEntrySettings::currentLanguage()
{
    const int stored = storedLanguage();
    return stored != kNoLanguage ? stored : KivoInterfaceLanguage::indexOfLocale(QLocale::system());
}

bool KivoEntrySettings::isLanguageChinese()
{
    return currentLanguage() == KivoInterfaceLanguage::SimplifiedChinese;
}

qint64 KivoEntrySettings::appLaunchTime()
{
    QScopedPointer<QSettings> settings(openSettings());
    settings->beginGroup(kKivoSettingsApp);
    const qint64 value = settings->value(kKivoSettingsAppLanuchTime, 0).toLongLong();
    settings->endGroup();
    return value;
}

void KivoEntrySettings::setAppLaunchTime(qint64 seconds)
{
    QScopedPointer<QSettings> settings(openSettings());
    settings->beginGroup(kKivoSettingsApp);
    settings->setValue(kKivoSettingsAppLanuchTime, seconds);
    settings->endGroup();
    // Writes the value out at once and takes in changes made to the file by others.
    settings->sync();
}

void KivoEntrySettings::rememberStartLanguage()
{
    g_startLanguage = currentLanguage();
}

bool KivoEntrySettings::languageSwitched()
{
    // Compares resolved languages, not stored values: started from a Korean system locale with
    // nothing stored, saving index 4 still gives false, and saving 2 gives true.
    return g_startLanguage != kNoLanguage && currentLanguage() != g_startLanguage;
}
