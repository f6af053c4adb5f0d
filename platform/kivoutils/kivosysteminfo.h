#pragma once
// System queries: folder sizes and the system language.

#include "platform/kivoutils/kivoutilsnamespace.h"

#include <QLocale>
#include <QString>

KIVO_UTILS_BEGIN_NAMESPACE

class KivoSystemInfo
{
public:
    // Total size in bytes of the regular files below a folder (links are not followed).
    static quint64 direcotrySize(const QString &path);
    // The system language as a QLocale::Language number, with one exception: Traditional
    // Chinese (zh_TW, zh_HK, zh_MO or Hant script) is reported as 32, so the language whose
    // Qt number is 32 (Esperanto) is reported as QLocale::AnyLanguage.
    static int getSystemLanguage();
    static int languageOf(const QLocale &locale);

    static constexpr int kTraditionalChinese = 32;
};

KIVO_UTILS_END_NAMESPACE
