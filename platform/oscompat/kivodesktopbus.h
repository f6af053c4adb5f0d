#pragma once
// The desktop's buses (D-Bus) for the OS layer and the libraries above it: the calls go through
// the module libKivoDesktopBus.so beside this library, loaded with the first call and kept, so
// that programs start without Qt D-Bus and the libraries it links. Without the module a call
// logs why and does nothing (false). GUI thread.

#include <QStringList>

class QObject;

// The module's entries (extern "C", by these names).
#define KIVO_DESKTOP_BUS_SHOW_ITEMS "kivo_desktop_bus_show_items"
#define KIVO_DESKTOP_BUS_WATCH_SLEEP "kivo_desktop_bus_watch_sleep"
typedef int (*KivoDesktopBusShowItems)(const QStringList *urls, int timeoutMs);
typedef int (*KivoDesktopBusWatchSleep)(QObject *receiver, const char *slot);

// Asks the desktop's file manager (org.freedesktop.FileManager1 on the session bus) to show the
// items (file URLs) selected; true when it answered within timeoutMs.
bool kivoDesktopBusShowItems(const QStringList &urls, int timeoutMs);

// Connects logind's PrepareForSleep(bool) on the system bus to `slot` of receiver (SLOT(...));
// false without a system bus.
bool kivoDesktopBusWatchSleep(QObject *receiver, const char *slot);
