#include "platform/oscompat/kivostartupprobe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

void KivoStartupProbe::installIfAsked()
{
    const QByteArray value = qgetenv("RILO_STARTUP_PROBE_FD");
    if (value.isEmpty() || !QCoreApplication::instance())
        return;
    bool ok = false;
    const int fd = value.toInt(&ok);
    if (!ok || fd < 0)
        return;
    QCoreApplication::instance()->installEventFilter(new KivoStartupProbe(fd));
}

KivoStartupProbe::KivoStartupProbe(int fd)
    : QObject(QCoreApplication::instance())
    , m_fd(fd)
{
}

bool KivoStartupProbe::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_seen && event->type() == QEvent::Expose) {
        auto *window = qobject_cast<QWindow *>(watched);
        if (window && !window->parent() && window->isExposed()) {
            m_seen = true;
            // The window paints while this event is handled; report once that is done, ahead of
            // the work the program queues for after its first window.
            QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
        }
    }
    return false;
}

bool KivoStartupProbe::event(QEvent *event)
{
    if (event->type() != QEvent::User)
        return QObject::event(event);
    report();
    return true;
}

void KivoStartupProbe::report()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const long long ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    const long cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000L
                       + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000L;
    char line[96];
    const int n = std::snprintf(line, sizeof line, "shown %lld %ld\n", ns, cpuMs);
    if (n > 0 && ::write(m_fd, line, static_cast<size_t>(n)) < 0)
        std::perror("startup probe");
    ::close(m_fd);
    QCoreApplication::quit();
}
