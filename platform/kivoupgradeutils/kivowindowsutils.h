#pragma once
// Questions the upgrade flow asks about the user's rights. This platform has no UAC and the
// upgrade never runs with raised rights: what decides is whether the installed folder can be
// written.

#include <QString>

namespace Kivo {
namespace Upgrade {

class KivoWindowsUtils
{
public:
    // Always false here.
    static bool isEnableUAC();
    // Whether the program runs as the system's administrator (root).
    static bool isRunningAsAdmin();
    // Whether this user may change the folder and every file in it.
    static bool canWriteInstalledFolder(const QString &folder);

    KivoWindowsUtils() = delete;
};

} // namespace Upgrade
} // namespace Kivo
