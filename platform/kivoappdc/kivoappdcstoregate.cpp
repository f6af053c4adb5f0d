/*
 * Holds store requests back on the library thread, using four flags under one mutex and a
 * condition variable. takeLater() turns the wish left by setLater() into a hold and clears the
 * marks of an earlier run. noteStartUpAnswered() makes waitWhileHeld() respect that hold;
 * release() and end() drop it and wake the waiters.
 */
#include "platform/kivoappdc/kivoappdcstoregate.h"

#include "platform/kivoappdc/kivoappdcengine.h"

#include <chrono>
#include <thread>

KivoAppDCStoreGate &KivoAppDCStoreGate::instance()
{
    static KivoAppDCStoreGate *gate = new KivoAppDCStoreGate;
    return *gate;
}

void KivoAppDCStoreGate::setLater(bool later)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_later = later;
}

bool KivoAppDCStoreGate::takeLater()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool later = m_later;
    m_later = false;
    m_held = later;
    m_answered = false;
    m_ended = false;
    return later;
}

void KivoAppDCStoreGate::noteStartUpAnswered()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answered = true;
}

void KivoAppDCStoreGate::release()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held = false;
    }
    m_released.notify_all();
}

void KivoAppDCStoreGate::end()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Without a hold m_ended stays false, so requests after an ordinary open are not dropped.
        if (!m_held)
            return;
        m_held = false;
        m_ended = true;
    }
    m_released.notify_all();
}

bool KivoAppDCStoreGate::waitWhileHeld()
{
    // Only the library thread waits: the program's thread (or a test's pump) is the one to
    // release it.
    if (std::this_thread::get_id() != KivoAppDCEngine::instance().workerId())
        return true;
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate absorbs spurious wake-ups. A time-out leaves m_held set and returns true, so
    // the next request can wait the full time again unless release() came first.
    if (m_held && m_answered)
        m_released.wait_for(lock, std::chrono::milliseconds(kLongestHoldMs), [this] { return !m_held; });
    return !m_ended;
}

void KivoAppDCStoreGate::reset()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_later = false;
        m_held = false;
        m_answered = false;
        m_ended = false;
    }
    m_released.notify_all();
}
