/*
 * Searches the text of the process's memory map; an unreadable map counts as no match.
 */
#include "tests/support/kivomappedlibraries.h"

#include <QFile>

bool KivoMappedLibraries::contains(const QString &text)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && QString::fromLocal8Bit(maps.readAll()).contains(text);
}
