#pragma once
// System queries: folder sizes and the system language.

#include <QLocale>
#include <QString>

class KivoSystemInfo
{
public:
    // Total size in bytes of the regular files below a folder (links are not followed).
    static quint64 direcotrySize(const QString &path);
    // The system language as a QLocale::Language number; Traditional Chinese (zh_TW, zh_HK,
    // Hant script) is reported as 32.
    static int getSystemLanguage();
    static int languageOf(const QLocale &locale);

    static constexpr int kTraditionalChinese = 32;
};
