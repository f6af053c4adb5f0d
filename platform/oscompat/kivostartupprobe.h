#pragma once
// Start-up measurement for the start-up benchmark (tools/bench/startup). When the environment
// names a file descriptor in RILO_STARTUP_PROBE_FD, the program writes one line
// "shown <CLOCK_MONOTONIC ns> <CPU ms of the process> <shared objects loaded>" to it as soon as its
// first window has been exposed and painted, then one line "so <path>" per shared object and a
// line "end", and then quits. Without the variable nothing is installed: one read of
// the environment at start is all it costs.

#include <QObject>

class KivoStartupProbe : public QObject
{
public:
    // Installs the probe on the application when the benchmark asks for it. Call once, after the
    // application object exists.
    static void installIfAsked();

    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    explicit KivoStartupProbe(int fd);
    void report();

    int m_fd = -1;
    bool m_seen = false;
};
