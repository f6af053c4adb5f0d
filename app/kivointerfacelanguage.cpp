/*
 * Maps the settings' language index to the strings that select resources. codeOf holds the mapping
 * that the translator code and the country file share, while libraryLanguage decides by itself.
 */
#include "app/kivointerfacelanguage.h"

QString KivoInterfaceLanguage::codeOf(int index)
{
    switch (index) {
    case SimplifiedChinese:
        return QStringLiteral("zh_CN");
    case TraditionalChinese:
        return QStringLiteral("zh_TW");
    case Japanese:
        return QStringLiteral("ja");
    case Korean:
        return QStringLiteral("ko");
    case English:
    default:
        return QStringLiteral("en");
    }
}

QString KivoInterfaceLanguage::translatorCode(const QString &launchLanguage, int settingsIndex)
{
    // A launch "zh" is passed on as it stands, not as "zh_CN"; a launch "ja" is ignored in favour
    // of the settings.
    if (launchLanguage == QLatin1String("zh") || launchLanguage == QLatin1String("en"))
        return launchLanguage;
    return codeOf(settingsIndex);
}

QString KivoInterfaceLanguage::translatorPath(const QString &name, const QString &code)
{
    return QStringLiteral(":locale/%1_%2").arg(name, code);
}

QString KivoInterfaceLanguage::countryCodeFile(int settingsIndex)
{
    return QStringLiteral(":/countryJson/country_json_") + codeOf(settingsIndex);
}

QString KivoInterfaceLanguage::libraryLanguage(int settingsIndex)
{
    // Traditional Chinese gives "en" here.
    return settingsIndex == SimplifiedChinese ? QStringLiteral("zh") : QStringLiteral("en");
}
