#include "platform/kivoupgradeutils/kivowindowsutils.h"

#include "platform/oscompat/kivopaths.h"

#include <unistd.h>

namespace Kivo {
namespace Upgrade {

bool KivoWindowsUtils::isEnableUAC()
{
    return false;
}

bool KivoWindowsUtils::isRunningAsAdmin()
{
    return ::geteuid() == 0;
}

bool KivoWindowsUtils::canWriteInstalledFolder(const QString &folder)
{
    return kivoIsFolderTreeWritable(folder);
}

} // namespace Upgrade
} // namespace Kivo
