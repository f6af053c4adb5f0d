/*
 * Forwards two desktop bus calls to entries looked up by name in a separately loaded module, and
 * turns their int results into bool.
 */
#include "platform/oscompat/kivodesktopbus.h"

#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomoduleentry.h"

namespace {

// The entry of the module, resolved once per entry; null (and logged once) when missing.
QFunctionPointer busEntry(const char *name)
{
    QString error;
    const QFunctionPointer entry = kivoModuleEntry(QStringLiteral("libKivoDesktopBus.so"), name, &error);
    if (!entry)
        KIVO_LOG_ERROR("OsCompat", "[ERROR][%s][%s] no desktop bus: %s", error.toUtf8().constData());
    return entry;
}

} // namespace

bool kivoDesktopBusShowItems(const QStringList &urls, int timeoutMs)
{
    // A failed lookup is kept as well: once null, this call returns false until the process ends,
    // even if the module appears later.
    static const auto show = reinterpret_cast<KivoDesktopBusShowItems>(busEntry(KIVO_DESKTOP_BUS_SHOW_ITEMS));
    return show && show(&urls, timeoutMs) != 0;
}

bool kivoDesktopBusWatchSleep(QObject *receiver, const char *slot)
{
    static const auto watch = reinterpret_cast<KivoDesktopBusWatchSleep>(busEntry(KIVO_DESKTOP_BUS_WATCH_SLEEP));
    return watch && watch(receiver, slot) != 0;
}
