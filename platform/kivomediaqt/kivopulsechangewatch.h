#pragma once
// The sound server's device changes, learnt from its own events: a connection to the user's
// sound server (PulseAudio, or PipeWire's server, which speaks the same protocol) subscribed to
// its sinks, sources, cards and server (the defaults). changes() counts those events, the
// connection made and the connection lost. While no server answers, a new connection is tried
// only when a server could have come: at the first question, after a change in the user's
// runtime folder or its pulse folder (where the user's server makes its socket), and at every
// question where no such folder can be watched (no runtime folder, an address named by
// PULSE_SERVER). Never starts a server. changes() is negative where libpulse's loop cannot run.
// Any thread; never waits for the server (the connection and its events live on libpulse's own
// thread).

#include <QAtomicInteger>
#include <QMutex>
#include <QString>

struct pa_context;
struct pa_threaded_mainloop;

class KivoPulseChangeWatch
{
public:
    KivoPulseChangeWatch();
    ~KivoPulseChangeWatch();
    KivoPulseChangeWatch(const KivoPulseChangeWatch &) = delete;
    KivoPulseChangeWatch &operator=(const KivoPulseChangeWatch &) = delete;

    qint64 changes();

private:
    static void stateChanged(pa_context *context, void *watch);
    bool start();
    // Whether a server could have come since the last try (reads the folders' notifications).
    bool serverMayHaveCome();
    void watchFolders();
    // Called with the loop's lock held.
    void connectToServer();

    QMutex m_lock;                       // one question at a time
    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;     // under the loop's lock
    bool m_ready = false;                // loop thread: the context reached the server
    bool m_started = false;
    bool m_failed = false;               // the loop could not run
    bool m_tried = false;
    int m_notify = -1;                   // inotify of the server's folders; -1: none
    QString m_runtime;
    QAtomicInteger<qint64> m_changes{0};
};
