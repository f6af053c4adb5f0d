#pragma once
// Reads what the stand-in error reporter of the crash tests recorded: its arguments one a line,
// each start closed by a line "--end--".

#include <QList>
#include <QStringList>

class KivoFakeReporterRecords
{
public:
    // One argument list per start, oldest first; empty when the file is missing.
    static QList<QStringList> read(const QString &path);

    KivoFakeReporterRecords() = delete;
};
