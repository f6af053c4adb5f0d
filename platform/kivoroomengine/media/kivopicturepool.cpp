/*
 * Lends page-mapped pixel buffers to QImages and takes them back through the image's cleanup
 * function. take() reuses a spare of the right size or maps a new one; giveBack() passes the
 * buffer to put(), which keeps the newest. The lock guards the spare list and the live count,
 * while mapping and unmapping happen outside it.
 */
#include "platform/kivoroomengine/media/kivopicturepool.h"

#include <sys/mman.h>
#include <unistd.h>

namespace {
constexpr std::size_t kSpare = 1;

std::size_t pageRounded(std::size_t bytes)
{
    static const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    // With pages of 4096 bytes, 5000 becomes 8192 and 4096 stays 4096.
    return (bytes + page - 1) / page * page;
}
} // namespace

KivoPicturePool &KivoPicturePool::instance()
{
    // Never destroyed: a picture let go at the process's end still comes back to it.
    static KivoPicturePool *pool = new KivoPicturePool;
    return *pool;
}

QImage KivoPicturePool::take(const QSize &size)
{
    if (size.isEmpty())
        return QImage();
    const int rowBytes = size.width() * 4;
    const std::size_t bytes = pageRounded(std::size_t(rowBytes) * std::size_t(size.height()));
    Buffer buffer;
    {
        QMutexLocker lock(&m_lock);
        for (auto it = m_spare.begin(); it != m_spare.end(); ++it) {
            // Only the rounded size has to match, not the shape: 640x480 and 480x640 both need
            // 1228800 bytes and can trade buffers. A reused one still holds the old pixels.
            if (it->bytes == bytes) {
                buffer = *it;
                m_spare.erase(it);
                break;
            }
        }
        ++m_live; // taken back below where no memory could be mapped
    }
    if (!buffer.data) {
        void *mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) {
            QMutexLocker lock(&m_lock);
            --m_live;
            return QImage();
        }
        buffer = {static_cast<uchar *>(mapped), bytes};
    }
    auto *held = new Buffer(buffer);
    QImage picture(buffer.data, size.width(), size.height(), rowBytes, QImage::Format_RGB32, &KivoPicturePool::giveBack, held);
    // An image that could not be made never runs its cleanup, so the buffer and the count are
    // returned here.
    if (picture.isNull()) {
        giveBack(held);
        return QImage();
    }
    return picture;
}

void KivoPicturePool::giveBack(void *buffer)
{
    auto *held = static_cast<Buffer *>(buffer);
    instance().put(*held);
    delete held;
}

void KivoPicturePool::put(const Buffer &buffer)
{
    Buffer unmapped;
    {
        QMutexLocker lock(&m_lock);
        --m_live;
        m_spare.push_back(buffer);
        if (m_spare.size() > kSpare) {
            // The front is the one spared longest; the buffer just let go stays.
            unmapped = m_spare.front();
            m_spare.erase(m_spare.begin());
        }
    }
    if (unmapped.data)
        munmap(unmapped.data, unmapped.bytes);
}

int KivoPicturePool::live() const
{
    QMutexLocker lock(&m_lock);
    return m_live;
}

int KivoPicturePool::spare() const
{
    QMutexLocker lock(&m_lock);
    return int(m_spare.size());
}
