/*
 * Forwards calls through a process-wide table of function pointers that is filled at run time.
 * Each wrapper tests its entry first; an empty one is reported and answered with a fixed fallback,
 * so callers need no test of their own before calling. The names reported are kept in one list
 * under a mutex, apart from the table, which has no lock: assign its entries before other threads
 * make calls.
 */
#include "services/kivoplatformseam.h"

#include "platform/oscompat/kivolog.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex g_unconnectedMutex;
QStringList g_unconnected;
} // namespace

// An entry called while unassigned: logged and listed once.
void KivoPlatformSeam::reportUnconnected(const char *entry)
{
    const QString name = QString::fromLatin1(entry);
    {
        // The check and the append share one lock, so two threads calling the same entry report it
        // once. The block ends before the log call, which therefore runs without the mutex held.
        QMutexLocker locker(&g_unconnectedMutex);
        if (g_unconnected.contains(name))
            return;
        g_unconnected.append(name);
    }
    KIVO_LOG_ERROR("PlatformSeam", "[ERROR][%s][%s] %s is not connected", entry);
}

KivoPlatformSeam::Hooks &KivoPlatformSeam::hooks()
{
    // Built on the first call with null entries, and the same object is returned from then on, so
    // an assignment through the reference holds for later calls.
    static Hooks table;
    return table;
}

QStringList KivoPlatformSeam::unconnectedCalls()
{
    QMutexLocker locker(&g_unconnectedMutex);
    return g_unconnected;
}

void KivoPlatformSeam::clearUnconnectedCalls()
{
    QMutexLocker locker(&g_unconnectedMutex);
    // A name that is gone from the list counts as new, so its next unassigned call is logged
    // again.
    g_unconnected.clear();
}

void KivoPlatformSeam::registerRoomInitCallback(RoomInitCallback callback, void *userData)
{
    if (!hooks().registerRoomInitCallback)
        return reportUnconnected("registerRoomInitCallback");
    hooks().registerRoomInitCallback(callback, userData);
}

const char *KivoPlatformSeam::sdkVersion()
{
    if (!hooks().sdkVersion) {
        reportUnconnected("sdkVersion");
        return "";
    }
    const char *text = hooks().sdkVersion();
    // Null from the library becomes an empty text, so callers can pass the result straight to a %s
    // format.
    return text ? text : "";
}

const char *KivoPlatformSeam::engineVersion()
{
    if (!hooks().engineVersion) {
        reportUnconnected("engineVersion");
        return "";
    }
    const char *text = hooks().engineVersion();
    return text ? text : "";
}

KivoSwipeGestureRecognizer *KivoPlatformSeam::createSwipeGestureRecognizer()
{
    if (!hooks().createSwipeGestureRecognizer) {
        reportUnconnected("createSwipeGestureRecognizer");
        // Null is a possible result here, so the caller has to test it before registering the
        // recognizer.
        return nullptr;
    }
    return hooks().createSwipeGestureRecognizer();
}

int KivoPlatformSeam::aesDecrypt(const unsigned char *cipher, int length, unsigned char *output, const char *key,
                                 const char *iv)
{
    if (!hooks().aesDecrypt) {
        reportUnconnected("aesDecrypt");
        // Negative, as for a failed decryption, so a caller that tests for length <= 0 handles
        // both cases alike.
        return -1;
    }
    return hooks().aesDecrypt(cipher, length, output, key, iv);
}

void KivoPlatformSeam::docsUninit()
{
    if (!hooks().docsUninit)
        return reportUnconnected("docsUninit");
    hooks().docsUninit();
}
