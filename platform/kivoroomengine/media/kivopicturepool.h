#pragma once
// The pixels of received pictures (32-bit, RGB32), one pool for every received stream of the
// process. A stream takes a picture for each frame it decodes and writes it; the buffer comes
// back when the picture's last holder lets it go. Between two frames a stream keeps nothing of
// its own: what received video costs is the pictures their holders keep (a stream's latest, a
// view's), and the process keeps one buffer spare for whichever stream decodes next (a buffer
// let go while one is spare takes the spare's place, so a spare of a size no longer made goes;
// the other goes back to the system). Buffers are mapped from the system apart from the
// allocator: one let go leaves no resident memory behind in an allocator's arena.
//
// A picture taken is its taker's alone (writing it copies nothing); its copies share it, and
// a holder that writes into a picture shared with another gets a copy of its own, as QImage
// does. Any thread: pictures are taken on the streams' threads and let go on any.

#include <QImage>
#include <QMutex>
#include <QSize>

#include <cstddef>
#include <vector>

class KivoPicturePool
{
public:
    // The one pool of the process (it lives on to the end: pictures may outlive everything else).
    static KivoPicturePool &instance();

    // A picture of `size` (RGB32, rows of width * 4 bytes), its pixels not yet written; null for
    // an empty size or when no memory could be mapped.
    QImage take(const QSize &size);

    // Buffers in pictures that live now.
    int live() const;
    // Buffers kept for the next picture (at most one).
    int spare() const;

private:
    struct Buffer
    {
        uchar *data = nullptr;
        std::size_t bytes = 0;
    };
    KivoPicturePool() = default;
    static void giveBack(void *buffer);
    void put(const Buffer &buffer);

    mutable QMutex m_lock;
    std::vector<Buffer> m_spare; // m_lock
    int m_live = 0;              // m_lock
};
