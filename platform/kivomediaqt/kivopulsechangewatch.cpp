/*
 * Keeps a running count of changes at the user's sound server, so that a caller can compare two
 * answers to learn whether its device lists are stale. A question goes through start(), which sets
 * up libpulse's loop once, then looks at the connection, and without a good one lets
 * serverMayHaveCome() decide on a new try. From there the loop's own thread carries on:
 * stateChanged() subscribes and counts the server coming and going, eventCame() counts its events.
 * The two sides meet in the atomic counter; the context itself is touched under the loop's lock.
 */
#include "platform/kivomediaqt/kivopulsechangewatch.h"

#include "platform/oscompat/kivocrashhandler.h"
#include "platform/oscompat/kivolog.h"

#include <QFileInfo>
#include <QMutexLocker>

#include <pulse/pulseaudio.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {
const char *const kModule = "MeetingRoom";

void eventCame(pa_context *, pa_subscription_event_type_t, uint32_t, void *changes)
{
    static_cast<QAtomicInteger<qint64> *>(changes)->ref();
}

void prepareLoopThread(pa_threaded_mainloop *, void *)
{
    KivoCrashHandler::prepareThread();
}
} // namespace

KivoPulseChangeWatch::KivoPulseChangeWatch() = default;

KivoPulseChangeWatch::~KivoPulseChangeWatch()
{
    // The loop's thread is stopped first, so no callback can run while the context goes; the
    // context goes before the loop whose API it uses.
    if (m_loop) {
        pa_threaded_mainloop_stop(m_loop);
        if (m_context) {
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        pa_threaded_mainloop_free(m_loop);
    }
    if (m_notify >= 0)
        ::close(m_notify);
}

// A new connection is only begun here, so the answer right after a try usually still holds the old
// count. With a server running, the first question can give 0 and a later one 1 or more, once the
// connection is ready.
qint64 KivoPulseChangeWatch::changes()
{
    QMutexLocker locker(&m_lock);
    if (!start())
        return -1;
    pa_threaded_mainloop_lock(m_loop);
    // A context still connecting counts as good too, so a quick second question does not tear down
    // a try under way.
    const bool connected = m_context && PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context));
    pa_threaded_mainloop_unlock(m_loop);
    if (!connected && serverMayHaveCome()) {
        pa_threaded_mainloop_lock(m_loop);
        connectToServer();
        pa_threaded_mainloop_unlock(m_loop);
    }
    return m_changes.loadAcquire();
}

bool KivoPulseChangeWatch::start()
{
    // The loop gets one attempt in the object's life: after a failure each later question ends
    // here and changes() gives -1.
    if (m_started)
        return !m_failed;
    m_started = true;
    m_loop = pa_threaded_mainloop_new();
    if (m_loop) {
        pa_threaded_mainloop_set_name(m_loop, "KivoSoundServer");
        pa_threaded_mainloop_once_unlocked(m_loop, prepareLoopThread, nullptr);
    }
    if (!m_loop || pa_threaded_mainloop_start(m_loop) < 0) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] the sound server's changes cannot be followed");
        if (m_loop)
            pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
        m_failed = true;
        return false;
    }
    // Where the user's server makes its socket, unless an address is named.
    m_runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // With an address named, m_notify stays -1, which serverMayHaveCome() takes as leave to try at
    // every question.
    if (!m_runtime.isEmpty() && qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        m_notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    watchFolders();
    return true;
}

void KivoPulseChangeWatch::watchFolders()
{
    if (m_notify < 0)
        return;
    constexpr uint32_t events = IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_ATTRIB
        | IN_DELETE_SELF | IN_MOVE_SELF;
    bool watching = false;
    for (const QString &folder : {m_runtime, m_runtime + QStringLiteral("/pulse")}) {
        // Adding a folder that is already watched just renews its watch, so this may run again
        // whenever the pulse folder could have appeared.
        if (QFileInfo(folder).isDir() && inotify_add_watch(m_notify, folder.toLocal8Bit().constData(), events) >= 0)
            watching = true;
    }
    if (!watching) {
        ::close(m_notify);
        m_notify = -1;
    }
}

bool KivoPulseChangeWatch::serverMayHaveCome()
{
    // A server that was already running changes nothing in the folders, so the first try cannot
    // wait for a notification.
    if (!m_tried) {
        m_tried = true;
        return true;
    }
    if (m_notify < 0)
        return true;
    bool came = false;
    char buffer[4096];
    // Reads the queue until it is empty, so that the many events of one server start lead to one
    // try. The descriptor is non-blocking, else the last read would hang.
    while (::read(m_notify, buffer, sizeof buffer) > 0)
        came = true;
    if (came)
        watchFolders(); // the pulse folder may be new
    // Looked at again because watchFolders() closes the descriptor when both folders are gone.
    return came || m_notify < 0;
}

void KivoPulseChangeWatch::connectToServer()
{
    // The callbacks come off first, so that the old context cannot report into the state of the
    // new one.
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    m_ready = false;
    pa_mainloop_api *api = pa_threaded_mainloop_get_api(m_loop);
    m_context = pa_context_new(api, "RiloVideoConference device watch");
    if (!m_context)
        return;
    pa_context_set_state_callback(m_context, stateChanged, this);
    pa_context_set_subscribe_callback(m_context, eventCame, &m_changes);
    pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
}

void KivoPulseChangeWatch::stateChanged(pa_context *context, void *data)
{
    auto *watch = static_cast<KivoPulseChangeWatch *>(data);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY: {
        watch->m_ready = true;
        const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE
                                                              | PA_SUBSCRIPTION_MASK_CARD | PA_SUBSCRIPTION_MASK_SERVER);
        if (pa_operation *operation = pa_context_subscribe(context, mask, nullptr, nullptr))
            pa_operation_unref(operation);
        watch->m_changes.ref(); // what the server has is new to the listing
        KIVO_LOG(kModule, "[%s][%s] following the sound server's devices");
        break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // Only a connection that had been ready counts as lost; a failed try leaves the count
        // alone, or callers would list devices again for nothing.
        if (watch->m_ready) {
            watch->m_ready = false;
            watch->m_changes.ref(); // its devices went with it
            KIVO_LOG(kModule, "[%s][%s] the sound server went away");
        }
        break;
    default:
        break;
    }
}
