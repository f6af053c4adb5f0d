/*
 * Waits for the first exposed top-level window, then reports the start-up figures and quits. The
 * application-wide event filter spots the expose event and posts a User event to the probe itself;
 * event() receives it and calls report(), which writes everything, closes the descriptor and ends
 * the event loop.
 */
#include "platform/oscompat/kivostartupprobe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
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
    // The constructor makes the probe a child of the application, which therefore deletes it.
    QCoreApplication::instance()->installEventFilter(new KivoStartupProbe(fd));
}

KivoStartupProbe::KivoStartupProbe(int fd)
    : QObject(QCoreApplication::instance())
    , m_fd(fd)
{
}

bool KivoStartupProbe::eventFilter(QObject *watched, QEvent *event)
{
    // m_seen limits the probe to one report; the descriptor is closed after it.
    if (!m_seen && event->type() == QEvent::Expose) {
        auto *window = qobject_cast<QWindow *>(watched);
        // An expose event also arrives when a window stops being exposed, hence the isExposed()
        // test. Child windows do not count.
        if (window && !window->parent() && window->isExposed()) {
            m_seen = true;
            // The window paints while this event is handled; report once that is done, ahead of
            // the work the program queues for after its first window.
            QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
        }
    }
    // The event is passed on, since the window must still handle it to paint.
    return false;
}

bool KivoStartupProbe::event(QEvent *event)
{
    if (event->type() != QEvent::User)
        return QObject::event(event);
    report();
    return true;
}

namespace {

// The shared objects mapped into this process, read from /proc/self/maps.
std::set<std::string> loadedLibraries()
{
    std::set<std::string> found;
    FILE *maps = std::fopen("/proc/self/maps", "r");
    if (!maps)
        return found;
    char line[4096];
    while (std::fgets(line, sizeof line, maps)) {
        // The fields before the path hold no slash, so the first one starts it. Anonymous mappings
        // have none and are skipped.
        const char *path = std::strchr(line, '/');
        if (!path || !std::strstr(path, ".so"))
            continue;
        std::string name(path);
        while (!name.empty() && (name.back() == '\n' || name.back() == ' '))
            name.pop_back();
        // A library is usually mapped in several pieces, one line for each; the set keeps its path
        // once.
        found.insert(name);
    }
    std::fclose(maps);
    return found;
}

} // namespace

void KivoStartupProbe::report()
{
    // The clock and CPU time are taken before the maps are read, so that work is not in the
    // figures.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Below, the microseconds are added before the division: 1600 user and 1600 system give 3 ms,
    // not 1 + 1.
    const long long ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    const long cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000L
                       + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000L;
    const std::set<std::string> libraries = loadedLibraries();
    char line[96];
    const int n = std::snprintf(line, sizeof line, "shown %lld %ld %zu\n", ns, cpuMs, libraries.size());
    std::string text(line, n > 0 ? static_cast<size_t>(n) : 0);
    for (const std::string &library : libraries)
        text += "so " + library + "\n";
    text += "end\n";
    for (size_t done = 0; done < text.size();) {
        const ssize_t written = ::write(m_fd, text.data() + done, text.size() - done);
        // A failed write ends the report early, but the descriptor is still closed and the program
        // still quits.
        if (written <= 0) {
            std::perror("startup probe");
            break;
        }
        done += static_cast<size_t>(written);
    }
    ::close(m_fd);
    QCoreApplication::quit();
}
