#include "platform/oscompat/kivoprogramfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace {

QString joined(const QString &folder, const QString &name)
{
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

} // namespace

QString kivoProgramFolder()
{
    // Before the application object exists a read must not keep an empty result for the run.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return program.isEmpty() ? QString() : QFileInfo(program).absolutePath();
}

QString kivoLibraryFolder()
{
    // This function lives in the OS layer's library, which sits with the program's other ones.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&kivoLibraryFolder), &info) || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

QString kivoProgramDataFile(const QString &name)
{
    const QString beside = joined(kivoProgramFolder(), name);
    if (beside.isEmpty() || QFileInfo::exists(beside))
        return beside;
    // Installed: the libraries in <prefix>/lib/<name>, the data in <prefix>/share/<name>.
    const QFileInfo libraries(kivoLibraryFolder());
    QDir prefix = libraries.dir();
    if (!libraries.filePath().isEmpty() && prefix.dirName() == QLatin1String("lib") && prefix.cdUp()) {
        const QString shared = prefix.filePath(QStringLiteral("share/") + libraries.fileName() + QLatin1Char('/') + name);
        if (QFileInfo::exists(shared))
            return shared;
    }
    return beside;
}

QString kivoHelperProgram(const QString &name)
{
    const QString withLibraries = joined(kivoLibraryFolder(), name);
    if (!withLibraries.isEmpty() && QFileInfo(withLibraries).isFile())
        return withLibraries;
    return joined(kivoProgramFolder(), name);
}

bool kivoInBuildFolder(const QString &program)
{
    QDir folder = QFileInfo(program).absoluteDir();
    if (folder.exists(QStringLiteral("CMakeCache.txt")))
        return true;
    return folder.cdUp() && folder.exists(QStringLiteral("CMakeCache.txt"));
}
