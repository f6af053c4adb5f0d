#pragma once
// The few user settings the application object reads at start and quit: the interface
// language, the stored launch time and whether the language was changed during this run; and
// the advertisement slots that the preference service's banner lists read.
// They are read from and written to the user's ini settings (the file whose folder the
// application object sets first), under the same groups and keys as the settings window
// uses, so both see the same values.

#include <QString>

#include <memory>

class QSettings;

class KivoEntrySettings
{
public:
    // The user's ini settings (organisation and application both the build name when no
    // organisation name is set).
    static std::unique_ptr<QSettings> openUserSettings();
    // Interface language index 0 to 4: the stored one, else derived from the system language.
    static int currentLanguage();
    static bool isLanguageChinese();
    // Simplified or Traditional Chinese (index 0 or 1).
    static bool isLanguageChineseVariant();
    // Stored launch time in seconds since 1970, 0 when none is stored.
    static qint64 appLaunchTime();
    static void setAppLaunchTime(qint64 seconds);
    // Remembers the language this run started with.
    static void rememberStartLanguage();
    // True when another interface language is stored than the one this run started with.
    static bool languageSwitched();
    // The language code the translators of this run were loaded for ("zh_CN", "zh", "en", ...).
    // Until it is set, the code of currentLanguage(); once set it holds for the whole run, as a
    // language picked later takes effect only after the restart.
    static void setInterfaceLanguage(const QString &code);
    static QString interfaceLanguage();
    // Whether that language is Simplified Chinese ("zh_CN", or "zh" from a launch URL).
    static bool isInterfaceLanguageChinese();
    // Id of the banner the user last closed in that slot group ("AdvertisementsId"), -1 when none.
    static int advertisementsId(const QString &group);
    // When the user last closed the banner of that close-time group ("CloseTimeStamp"), seconds
    // since the epoch; 0 when never.
    static quint64 advertisementsTimeStamp(const QString &group);

    KivoEntrySettings() = delete;
};
