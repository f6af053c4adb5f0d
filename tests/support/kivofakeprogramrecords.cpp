/*
 * Reads back text files with one argument per line. A file that cannot be opened gives an empty
 * list.
 */
#include "tests/support/kivofakeprogramrecords.h"

#include <QFile>

QList<QStringList> KivoFakeProgramRecords::reporterStarts(const QString &path)
{
    QList<QStringList> starts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return starts;
    QStringList current;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // Lines count as a start once this marker follows; an unfinished group is left out. Blank
        // lines before a group's first argument are skipped, later ones kept.
        if (line == "--end--") {
            starts << current;
            current.clear();
        } else if (!line.isEmpty() || !current.isEmpty()) {
            current << QString::fromUtf8(line);
        }
    }
    return starts;
}

QStringList KivoFakeProgramRecords::installerArguments(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Empty arguments stay; only the end of the last line is dropped.
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    // "a\n\n" splits into "a", "", "" and gives "a", "".
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
