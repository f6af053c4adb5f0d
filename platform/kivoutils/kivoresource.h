#pragma once
// The library's built-in resources: the skin (theme items, style sheets, tool configurations)
// and the library's own translator, plus the product title.

#include "platform/kivoutils/kivoutilsnamespace.h"

#include <QString>

KIVO_UTILS_BEGIN_NAMESPACE

class KivoResource
{
public:
    KivoResource();
    ~KivoResource();

    // Registers the skin resources and installs the library's translator for the interface
    // language when one exists (":locale/kivoutil_<lang>"). False when the skin is missing.
    bool init();
    // The product title in Chinese or in English.
    QString title(bool chinese) const;

    // Installs the library's translator for a language ("zh_CN", "en_US"); false when absent.
    static bool installTranslator(const QString &language);
};

KIVO_UTILS_END_NAMESPACE
