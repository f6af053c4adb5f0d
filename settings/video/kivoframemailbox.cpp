/*
 * Gathers the latest frame of each box under one mutex and hands them over in a single queued
 * call. put() fills the box, lists it once and posts deliverAll() unless that is already posted;
 * deliverAll() takes the frames out under the lock and calls the receivers after releasing it. The
 * list shares ownership of its boxes, so a box outlives its handles until it is delivered.
 */
#include "settings/video/kivoframemailbox.h"

#include <QCoreApplication>
#include <QMutex>
#include <QVector>

struct KivoFrameMailbox::Box
{
    KivoFrameMailbox::Receiver receiver;
    // Guarded by the shared mutex below.
    QImage frame;
    int soundLevel = 0;
    bool aboveThreshold = false;
    bool queued = false;
    bool open = true;
};

namespace {
QMutex s_mutex;
// Boxes holding a frame for the pending delivery; whether that delivery has been posted.
QVector<std::shared_ptr<KivoFrameMailbox::Box>> s_waiting;
bool s_posted = false;

void deliverAll()
{
    struct Delivery
    {
        std::shared_ptr<KivoFrameMailbox::Box> box;
        QImage frame;
        int soundLevel;
        bool aboveThreshold;
    };
    QVector<Delivery> deliveries;
    {
        QMutexLocker locker(&s_mutex);
        // Reset in the same locked step that empties the list, so that a later put() lists its box
        // again and posts a new delivery.
        s_posted = false;
        deliveries.reserve(s_waiting.size());
        for (const auto &box : qAsConst(s_waiting)) {
            box->queued = false;
            if (!box->open || box->frame.isNull())
                continue;
            deliveries.append({box, box->frame, box->soundLevel, box->aboveThreshold});
            box->frame = QImage();
        }
        s_waiting.clear();
    }
    for (const Delivery &delivery : qAsConst(deliveries)) {
        // A receiver may close another box (or its own) on the way.
        bool open;
        {
            QMutexLocker locker(&s_mutex);
            open = delivery.box->open;
        }
        // The mutex is not recursive: the receiver runs without it and may itself call put(),
        // clear() or close().
        if (open)
            delivery.box->receiver(delivery.frame, delivery.soundLevel, delivery.aboveThreshold);
    }
}
} // namespace

KivoFrameMailbox::KivoFrameMailbox(Receiver receiver)
    : m_box(std::make_shared<Box>())
{
    m_box->receiver = std::move(receiver);
}

void KivoFrameMailbox::put(const QImage &frame, int soundLevel, bool aboveThreshold) const
{
    QMutexLocker locker(&s_mutex);
    if (!m_box->open)
        return;
    m_box->frame = frame;
    m_box->soundLevel = soundLevel;
    m_box->aboveThreshold = aboveThreshold;
    if (!m_box->queued) {
        m_box->queued = true;
        s_waiting.append(m_box);
    }
    if (s_posted)
        return;
    QCoreApplication *application = QCoreApplication::instance();
    // The frame stays listed and s_posted stays false, so the next put() tries to post again.
    if (!application)
        return;
    s_posted = true;
    QMetaObject::invokeMethod(application, deliverAll, Qt::QueuedConnection);
}

void KivoFrameMailbox::clear() const
{
    QMutexLocker locker(&s_mutex);
    // The box may stay listed; deliverAll() skips it for its null frame.
    m_box->frame = QImage();
}

void KivoFrameMailbox::close() const
{
    QMutexLocker locker(&s_mutex);
    m_box->open = false;
    m_box->frame = QImage();
}
