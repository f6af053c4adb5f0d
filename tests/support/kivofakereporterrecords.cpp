/*
 * Gathers the recorded lines into a list until a marker line closes it; lines after the last
 * marker are dropped.
 */
#include "tests/support/kivofakereporterrecords.h"

#include <QFile>

QList<QStringList> KivoFakeReporterRecords::read(const QString &path)
{
    QList<QStringList> starts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return starts;
    QStringList current;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // An empty line counts as an argument only once its list has begun.
        if (line == "--end--") {
            starts << current;
            current.clear();
        } else if (!line.isEmpty() || !current.isEmpty()) {
            current << QString::fromUtf8(line);
        }
    }
    return starts;
}
