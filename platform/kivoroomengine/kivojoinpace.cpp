/*
 * Holds back one function until the media of a join settles or a timer runs out.
 * whenWindowMayBuild() stores the function with its context, and both mediaSettled() and the timer
 * end in release(), which hands it on at most once. Without an earlier mediaJoining() there is no
 * wait.
 */
#include "platform/kivoroomengine/kivojoinpace.h"

#include "platform/oscompat/kivolog.h"

#include <QCoreApplication>
#include <QTimer>

namespace {
const char kModule[] = "RoomEngine";
}

KivoJoinPace *KivoJoinPace::instance()
{
    static QPointer<KivoJoinPace> pace;
    if (!pace)
        pace = new KivoJoinPace(QCoreApplication::instance());
    return pace;
}

KivoJoinPace::KivoJoinPace(QObject *parent)
    : QObject(parent)
    , m_bound(new QTimer(this))
{
    m_bound->setSingleShot(true);
    connect(m_bound, &QTimer::timeout, this, [this] {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] the media did not settle in time: the meeting window is built now");
        // Cleared here as well, so that a mediaSettled() coming after the bound returns early.
        m_joining = false;
        release(true);
    });
}

void KivoJoinPace::mediaJoining()
{
    m_joining = true;
}

void KivoJoinPace::mediaSettled()
{
    if (!m_joining)
        return;
    m_joining = false;
    release(true);
}

void KivoJoinPace::whenWindowMayBuild(QObject *context, std::function<void()> then, int boundMs)
{
    m_context = context;
    m_then = std::move(then);
    if (!m_joining) {
        release(false);
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] the meeting window waits for the media's first signalling");
    m_bound->start(qMax(0, boundMs));
}

void KivoJoinPace::release(bool queued)
{
    m_bound->stop();
    // The members are emptied before then() runs, so it may call whenWindowMayBuild() again
    // without its new function being wiped.
    std::function<void()> then = std::move(m_then);
    m_then = nullptr;
    const QPointer<QObject> context = m_context;
    m_context = nullptr;
    if (!then || !context)
        return;
    if (!queued) {
        then();
        return;
    }
    // Never inside the media's own callbacks: on a later turn of the event loop.
    QMetaObject::invokeMethod(context, [then = std::move(then)] { then(); }, Qt::QueuedConnection);
}
