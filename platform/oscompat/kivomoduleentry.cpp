#include "platform/oscompat/kivomoduleentry.h"

#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

QFunctionPointer kivoModuleEntry(const QString &fileName, const char *entry, QString *error)
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&kivoModuleEntry), &info) || !info.dli_fname) {
        *error = QStringLiteral("the folder of the program's libraries is unknown");
        return nullptr;
    }
    QLibrary library(QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + QLatin1Char('/') + fileName);
    const QFunctionPointer function = library.resolve(entry);
    if (!function)
        *error = library.errorString();
    return function;
}
