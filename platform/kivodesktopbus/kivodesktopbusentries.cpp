// The module's entries: the calls of the OS layer that go over the desktop's session and system
// buses.

#include "platform/oscompat/kivodesktopbus.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <type_traits>

// Sends two desktop requests over D-Bus and answers each with 1 or 0. One blocks until the file
// manager replies on the session bus or timeoutMs runs out; the other leaves a signal subscription
// on the system bus, through which the receiver's slot is called later. The assertions at the end
// tie both signatures to the function types in the header, so a changed parameter stops the build.
extern "C" Q_DECL_EXPORT int kivo_desktop_bus_show_items(const QStringList *urls, int timeoutMs)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes the list of URIs and then a startup id; the empty string says there is none.
    call << *urls << QString();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, timeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage ? 1 : 0;
}

extern "C" Q_DECL_EXPORT int kivo_desktop_bus_watch_sleep(QObject *receiver, const char *slot)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return 0;
    return bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                       QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), receiver,
                       slot)
               ? 1
               : 0;
}

static_assert(std::is_same<decltype(&kivo_desktop_bus_show_items), KivoDesktopBusShowItems>::value,
              "the entry matches what the OS layer calls");
static_assert(std::is_same<decltype(&kivo_desktop_bus_watch_sleep), KivoDesktopBusWatchSleep>::value,
              "the entry matches what the OS layer calls");
