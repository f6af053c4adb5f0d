#include "platform/kivoutils/kivopowerwatcher.h"

#include "platform/oscompat/kivodesktopbus.h"
#include "platform/oscompat/kivolog.h"

#include <QTimer>

KIVO_UTILS_BEGIN_NAMESPACE

KivoPowerWatcher *KivoPowerWatcher::instance()
{
    static KivoPowerWatcher *watcher = new KivoPowerWatcher();
    return watcher;
}

KivoPowerWatcher::KivoPowerWatcher()
{
    QTimer::singleShot(0, this, &KivoPowerWatcher::watchSystemBus);
}

void KivoPowerWatcher::watchSystemBus()
{
    kivoDesktopBusWatchSleep(this, SLOT(onPrepareForSleep(bool)));
}

void KivoPowerWatcher::notifySuspend()
{
    emit suspending(kSuspendEvent);
}

void KivoPowerWatcher::onPrepareForSleep(bool start)
{
    if (start) {
        KIVO_LOG("KivoUtils", "[%s][%s] system is about to suspend");
        notifySuspend();
    }
}

KIVO_UTILS_END_NAMESPACE
