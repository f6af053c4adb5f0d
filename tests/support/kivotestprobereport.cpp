/*
 * Reads a file of key=value lines into a map, which stays empty when the file cannot be opened.
 */
#include "tests/support/kivotestprobereport.h"

#include <QFile>

QMap<QString, QString> KivoTestProbeReport::read(const QString &path)
{
    QMap<QString, QString> report;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return report;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const int equals = line.indexOf('=');
        // Split at the first equals sign: "a=b=c" gives "b=c" under "a". Lines without a key are
        // skipped, and a repeated key keeps its last value.
        if (equals > 0)
            report.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
    }
    return report;
}
