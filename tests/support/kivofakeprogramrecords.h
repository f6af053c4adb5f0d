#pragma once
// Reads what the stand-in programs of the tests recorded about how they were started: the error
// reporter of the crash tests appends its arguments one a line, each start closed by a line
// "--end--"; the upgrade installer writes the arguments of its last start, one a line.

#include <QList>
#include <QStringList>

class KivoFakeProgramRecords
{
public:
    // The reporter's starts, one argument list each, oldest first; empty when the file is missing.
    static QList<QStringList> reporterStarts(const QString &path);
    // The installer's arguments; empty when the file is missing.
    static QStringList installerArguments(const QString &path);

    KivoFakeProgramRecords() = delete;
};
