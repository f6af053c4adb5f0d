#include "tests/support/kivoprocessstate.h"

#include <QByteArray>
#include <QFile>

char kivoProcessState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    const QByteArray text = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
    // The name in parentheses may hold spaces and parentheses itself: the state follows the last.
    const int end = text.lastIndexOf(')');
    return end < 0 || end + 2 >= text.size() ? '?' : text.at(end + 2);
}
