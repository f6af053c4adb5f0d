/*
 * Joins a module's file name to the library folder and looks up one exported function there;
 * lookup by name ends in the lookup by path, so both report failure alike.
 */
#include "platform/oscompat/kivomoduleentry.h"

#include "platform/oscompat/kivoprogramfiles.h"

#include <QLibrary>

QString kivoModuleFile(const QString &fileName)
{
    const QString folder = kivoLibraryFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + fileName;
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
    // QLibrary's destructor does not unload, so the returned pointer stays valid after this local
    // object is gone.
    QLibrary library(path);
    const QFunctionPointer function = library.resolve(entry);
    if (!function)
        *error = library.errorString();
    return function;
}
