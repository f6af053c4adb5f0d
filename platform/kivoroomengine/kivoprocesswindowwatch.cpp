/*
 * Finds windows a followed process has newly opened by comparing successive window lists. start()
 * takes the process id and its present handles as the baseline, update() reports handles absent
 * from the last set and then replaces it, and process id 0 means nothing is followed.
 */
#include "platform/kivoroomengine/kivoprocesswindowwatch.h"

#include <QFileInfo>

void KivoProcessWindowWatch::start(quint32 shared, const QList<KivoX11Window> &windows)
{
    // Cleared first, so a start that finds no owner does not go on following the earlier program.
    stop();
    for (const KivoX11Window &window : windows) {
        if (window.handle == shared)
            m_pid = window.pid;
    }
    if (m_pid == 0)
        return;
    for (const KivoX11Window &window : windows) {
        if (window.pid == m_pid)
            m_known.insert(window.handle);
    }
}

void KivoProcessWindowWatch::stop()
{
    m_pid = 0;
    m_known.clear();
}

bool KivoProcessWindowWatch::isActive() const
{
    return m_pid != 0;
}

quint32 KivoProcessWindowWatch::pid() const
{
    return m_pid;
}

QList<KivoX11Window> KivoProcessWindowWatch::update(const QList<KivoX11Window> &windows)
{
    QList<KivoX11Window> opened;
    if (m_pid == 0)
        return opened;
    // With handles 5 and 7 known and 7 and 9 listed, 9 is reported and the known set becomes 7 and
    // 9.
    QSet<quint32> present;
    for (const KivoX11Window &window : windows) {
        if (window.pid != m_pid)
            continue;
        present.insert(window.handle);
        if (!m_known.contains(window.handle))
            opened.append(window);
    }
    // A window that went away and comes back with the same handle is new again.
    m_known = present;
    return opened;
}

QVariantMap KivoProcessWindowWatch::describe(const KivoX11Window &window)
{
    return {{QStringLiteral("process_path"), processPath(window.pid)},
            {QStringLiteral("handle"), qulonglong(window.handle)},
            {QStringLiteral("window_title"), window.title}};
}

QString KivoProcessWindowWatch::processPath(quint32 pid)
{
    if (pid == 0)
        return QString();
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
}
