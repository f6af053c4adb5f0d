/*
 * Passes on the system's sleep notice as a suspending signal. The bus watch is put off until a
 * window is on screen: the constructor either schedules it or filters the application's events for
 * the first exposed top-level window.
 */
#include "platform/kivoutils/kivopowerwatcher.h"

#include "platform/oscompat/kivodesktopbus.h"
#include "platform/oscompat/kivolog.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace {

bool windowOnScreen()
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.cbegin(), windows.cend(), [](const QWindow *window) { return window->isExposed(); });
}

} // namespace

KIVO_UTILS_BEGIN_NAMESPACE

KivoPowerWatcher *KivoPowerWatcher::instance()
{
    // Created on the first call and not deleted by this code.
    static KivoPowerWatcher *watcher = new KivoPowerWatcher();
    return watcher;
}

KivoPowerWatcher::KivoPowerWatcher()
{
    if (!QCoreApplication::instance() || windowOnScreen())
        QTimer::singleShot(0, this, &KivoPowerWatcher::watchSystemBus);
    else
        QCoreApplication::instance()->installEventFilter(this);
}

bool KivoPowerWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose) {
        auto *window = qobject_cast<QWindow *>(watched);
        // Expose events also come when a window is hidden, hence the isExposed() check.
        if (window && !window->parent() && window->isExposed()) {
            // Removed at the first match, so later windows do not start the watch again.
            QCoreApplication::instance()->removeEventFilter(this);
            // The zero timer lets the current expose event finish first.
            QTimer::singleShot(0, this, &KivoPowerWatcher::watchSystemBus);
        }
    }
    return QObject::eventFilter(watched, event);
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
    // A false argument emits nothing.
    if (start) {
        KIVO_LOG("KivoUtils", "[%s][%s] system is about to suspend");
        notifySuspend();
    }
}

KIVO_UTILS_END_NAMESPACE
