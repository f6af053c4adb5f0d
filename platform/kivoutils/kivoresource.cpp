/*
 * Registers the compiled-in skin, then installs the translator of the current locale; init()
 * reports on the skin alone, so a missing translation does not make it fail.
 */
#include "platform/kivoutils/kivoresource.h"

#include "platform/oscompat/kivolog.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QTranslator>

// Outside the library's namespace: the resource's registration function is a global one.
static void kivoInitSkinResources()
{
    Q_INIT_RESOURCE(kivoutils);
}

KIVO_UTILS_BEGIN_NAMESPACE

KivoResource::KivoResource() = default;
KivoResource::~KivoResource() = default;

bool KivoResource::init()
{
    kivoInitSkinResources();
    const bool ok = QFile::exists(QStringLiteral(":/kivoutils/theme/default.json"));
    if (!ok)
        KIVO_LOG_ERROR("KivoResource", "[ERROR][%s][%s] skin resources missing");
    // QLocale().name() gives a form such as "zh_CN", which completes the translator's file name.
    installTranslator(QLocale().name());
    return ok;
}

QString KivoResource::title(bool chinese) const
{
    return chinese ? QStringLiteral("Rilo\u89c6\u9891\u4f1a\u8bae") : QStringLiteral("Rilo Video Conference");
}

bool KivoResource::installTranslator(const QString &language)
{
    // Shared by the whole program, so a second call replaces the first translator instead of
    // stacking another.
    static QTranslator *installed = nullptr;
    auto *translator = new QTranslator();
    // Loading comes first: when it fails, the translator in use stays installed.
    if (!translator->load(QStringLiteral(":locale/kivoutil_") + language)) {
        delete translator;
        return false;
    }
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

KIVO_UTILS_END_NAMESPACE
