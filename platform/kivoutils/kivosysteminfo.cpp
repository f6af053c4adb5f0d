#include "platform/kivoutils/kivosysteminfo.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>

KIVO_UTILS_BEGIN_NAMESPACE

quint64 KivoSystemInfo::direcotrySize(const QString &path)
{
    quint64 total = 0;
    const QFileInfo root(path);
    if (!root.exists() || root.isSymLink())
        return 0;
    if (root.isFile())
        return quint64(root.size());
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        if (fi.isSymLink())
            continue;
        total += quint64(fi.size());
    }
    return total;
}

int KivoSystemInfo::languageOf(const QLocale &locale)
{
    if (locale.language() == QLocale::Chinese
        && (locale.script() == QLocale::TraditionalChineseScript || locale.country() == QLocale::Taiwan
            || locale.country() == QLocale::HongKong || locale.country() == QLocale::Macau))
        return kTraditionalChinese;
    return int(locale.language());
}

int KivoSystemInfo::getSystemLanguage()
{
    return languageOf(QLocale::system());
}

KIVO_UTILS_END_NAMESPACE
