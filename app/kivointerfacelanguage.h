#pragma once
// The interface languages by the settings' language index, the translator and country-code
// resources of each, and the choice between a launch URL's language and the settings.

#include <QLocale>
#include <QString>

class KivoInterfaceLanguage
{
public:
    enum Index { SimplifiedChinese = 0, TraditionalChinese = 1, English = 2, Japanese = 3, Korean = 4 };

    // "zh_CN", "zh_TW", "en", "ja", "ko"; any other index gives "en".
    static QString codeOf(int index);
    // The language a translator is loaded for: the launch URL's language when it is exactly
    // "zh" or "en", else the code of the settings language.
    static QString translatorCode(const QString &launchLanguage, int settingsIndex);
    // ":locale/<name>_<code>"
    static QString translatorPath(const QString &name, const QString &code);
    // ":/countryJson/country_json_<code>" of the settings language (English outside 0 to 4).
    static QString countryCodeFile(int settingsIndex);
    // The language reported to the data-collection library: "zh" for Simplified Chinese,
    // "en" for every other language.
    static QString libraryLanguage(int settingsIndex);

    KivoInterfaceLanguage() = delete;
};
