#include "platform/oscompat/kivomoduleentry.h"

#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

QString kivoModuleFile(const QString &fileName)
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&kivoModuleFile), &info) || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + QLatin1Char('/') + fileName;
}

QFunctionPointer kivoModuleEntry(const QString &fileName, const char *entry, QString *error)
{
    const QString path = kivoModuleFile(fileName);
    if (path.isEmpty()) {
        *error = QStringLiteral("the folder of the program's libraries is unknown");
        return nullptr;
    }
    return kivoLibraryEntry(path, entry, error);
}

QFunctionPointer kivoLibraryEntry(const QString &path, const char *entry, QString *error)
{
    QLibrary library(path);
    const QFunctionPointer function = library.resolve(entry);
    if (!function)
        *error = library.errorString();
    return function;
}
