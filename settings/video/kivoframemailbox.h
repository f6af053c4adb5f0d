#pragma once
// Carries the frames of one stream from the thread that made them (any thread) to the GUI
// thread, the latest frame only. The boxes of all streams share one pending delivery: a frame
// put while a delivery is on its way joins it (replacing the box's earlier frame) instead of
// waking the GUI thread once more.
//
// A box is a shared handle: copies put into the same box. put() is thread-safe; the other calls
// and the receiver belong to the GUI thread.

#include <QImage>

#include <functional>
#include <memory>

class KivoFrameMailbox
{
public:
    // Runs on the GUI thread with the latest frame and the sound level put with it.
    using Receiver = std::function<void(const QImage &frame, int soundLevel, bool aboveThreshold)>;

    explicit KivoFrameMailbox(Receiver receiver);

    void put(const QImage &frame, int soundLevel, bool aboveThreshold) const;
    // Forgets a frame that was put and not yet delivered.
    void clear() const;
    // No more deliveries from this box (a frame put later is dropped).
    void close() const;

    struct Box;

private:
    std::shared_ptr<Box> m_box;
};
