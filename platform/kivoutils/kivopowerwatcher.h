#pragma once
// Follows the system's suspend notice (logind's PrepareForSleep on the system bus) and passes
// it on to the windows of the library. The first window makes the watcher; it connects to the
// system bus (through the OS layer's desktop bus module, loaded then) once a window is on screen
// and the event loop is done with it, so that the first window does not wait for the bus.

#include "platform/kivoutils/kivoutilsnamespace.h"

#include <QObject>

KIVO_UTILS_BEGIN_NAMESPACE

class KivoPowerWatcher : public QObject
{
    Q_OBJECT
public:
    static KivoPowerWatcher *instance();
    // The event number windows report with apmSuspend (the system is about to suspend).
    static constexpr int kSuspendEvent = 4;
    static constexpr int kResumeEvent = 7;

    void notifySuspend();

signals:
    void suspending(int event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onPrepareForSleep(bool start);

private:
    KivoPowerWatcher();
    void watchSystemBus();
};

KIVO_UTILS_END_NAMESPACE
