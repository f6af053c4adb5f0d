/*
 * Stores each observed log line and the time it was made in two lists that share their indexes.
 * One mutex guards both, so the lists must grow and be cleared together under it; readers get
 * copies.
 */
#include "tests/support/kivologcapture.h"

#include <time.h>

KivoLogCapture::KivoLogCapture()
{
    kivoSetLogObserver([this](KivoLogLevel, const char *line) {
        timespec now{};
        // The time is taken before the lock, so waiting for a reader does not make the line look
        // later.
        clock_gettime(CLOCK_MONOTONIC, &now);
        QMutexLocker lock(&m_mutex);
        m_lines << QString::fromUtf8(line);
        // Widened before multiplying so that the product is 64 bits wide: 2 s and 5 ns give
        // 2000000005.
        m_madeNs << qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    });
}

KivoLogCapture::~KivoLogCapture()
{
    kivoSetLogObserver({});
}

QStringList KivoLogCapture::lines() const
{
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

QStringList KivoLogCapture::matching(const QString &text) const
{
    QMutexLocker lock(&m_mutex);
    QStringList result;
    for (const QString &line : m_lines) {
        if (line.contains(text))
            result << line;
    }
    return result;
}

bool KivoLogCapture::contains(const QString &text) const
{
    // matching() takes the lock; the mutex is not recursive, so locking here too would deadlock.
    return !matching(text).isEmpty();
}

void KivoLogCapture::clear()
{
    QMutexLocker lock(&m_mutex);
    m_lines.clear();
    m_madeNs.clear();
}

int KivoLogCapture::count() const
{
    QMutexLocker lock(&m_mutex);
    return m_lines.size();
}

qint64 KivoLogCapture::madeAtNs(const QString &text, int from) const
{
    QMutexLocker lock(&m_mutex);
    // indexOf() works on the list it is given and takes no lock, so it can run under this one.
    const int at = indexOf(m_lines, text, from);
    return at < 0 ? 0 : m_madeNs.at(at);
}

QList<QPair<qint64, QString>> KivoLogCapture::timedLines(int from) const
{
    QMutexLocker lock(&m_mutex);
    QList<QPair<qint64, QString>> timed;
    for (int i = qMax(0, from); i < m_lines.size(); ++i)
        timed.append({m_madeNs.at(i), m_lines.at(i)});
    return timed;
}

int KivoLogCapture::indexOf(const QStringList &lines, const QString &text, int from)
{
    for (int i = qMax(0, from); i < lines.size(); ++i) {
        if (lines.at(i).contains(text))
            return i;
    }
    return -1;
}
