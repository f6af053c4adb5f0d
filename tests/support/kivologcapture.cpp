#include "tests/support/kivologcapture.h"

KivoLogCapture::KivoLogCapture()
{
    kivoSetLogObserver([this](KivoLogLevel, const char *line) {
        QMutexLocker lock(&m_mutex);
        m_lines << QString::fromUtf8(line);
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
    return !matching(text).isEmpty();
}

void KivoLogCapture::clear()
{
    QMutexLocker lock(&m_mutex);
    m_lines.clear();
}

int KivoLogCapture::indexOf(const QStringList &lines, const QString &text, int from)
{
    for (int i = qMax(0, from); i < lines.size(); ++i) {
        if (lines.at(i).contains(text))
            return i;
    }
    return -1;
}
