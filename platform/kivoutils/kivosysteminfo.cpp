/*
 * Sums file sizes below a path and maps a locale to a language number in which Traditional Chinese
 * has a value of its own. Both answers are computed anew on each call.
 */
#include "platform/kivoutils/kivosysteminfo.h"

#include "platform/kivoutils/kivoutilsinterceptor.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>

KIVO_UTILS_BEGIN_NAMESPACE

quint64 KivoSystemInfo::direcotrySize(const QString &path)
{
    quint64 total = 0;
    const QFileInfo root(path);
    // A missing path and a link both count as 0 bytes; a plain file gives its own size.
    if (!root.exists() || root.isSymLink())
        return 0;
    if (root.isFile())
        return quint64(root.size());
    // Hidden and system files are asked for explicitly, as the iterator would leave them out.
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        // The size of a link is that of its target, which may lie outside the folder or be counted
        // already.
        if (fi.isSymLink())
            continue;
        total += quint64(fi.size());
    }
    return total;
}

int KivoSystemInfo::languageOf(const QLocale &locale)
{
    const QLocale::Language language = locale.language();
    switch (language) {
    case QLocale::Chinese:
        // Either the script or the territory decides: zh_TW gives 32, while zh_CN falls through to
        // QLocale::Chinese.
        if (locale.script() == QLocale::TraditionalChineseScript || locale.country() == QLocale::Taiwan
            || locale.country() == QLocale::HongKong || locale.country() == QLocale::Macau)
            return kTraditionalChinese;
        return int(QLocale::Chinese);
    case QLocale::English:
    case QLocale::Japanese:
    case QLocale::Korean:
        return int(language);
    default:
        // Other languages keep their number, except the one whose number stands for
        // Traditional Chinese here: it reads as no particular language.
        return int(language) == kTraditionalChinese ? int(QLocale::AnyLanguage) : int(language);
    }
}

int KivoSystemInfo::getSystemLanguage()
{
    // The system's locale as the library's seam gives it.
    return languageOf(KivoUtilsInterceptor::current()->systemLocale());
}

KIVO_UTILS_END_NAMESPACE
