#pragma once
// The few user settings the application object reads at start and quit: the interface
// language, the stored launch time and whether the language was changed during this run.
// They are read from and written to the user's ini settings (the file whose folder the
// application object sets first), under the same groups and keys as the settings window
// uses, so both see the same values.

#include <QtGlobal>

class KivoEntrySettings
{
public:
    // Interface language index 0 to 4: the stored one, else derived from the system language.
    static int currentLanguage();
    static bool isLanguageChinese();
    // Stored launch time in seconds since 1970, 0 when none is stored.
    static qint64 appLaunchTime();
    static void setAppLaunchTime(qint64 seconds);
    // Remembers the language this run started with.
    static void rememberStartLanguage();
    // True when another interface language is stored than the one this run started with.
    static bool languageSwitched();

    KivoEntrySettings() = delete;
};
