#pragma once
// This test's own processes of a program: the ones the test process started, directly or
// through processes it started. Tests running at the same time start the same programs, so a
// test that waits for "no process of X left" looks only at its own.
//
// A process whose parent ended is adopted by the nearest ancestor that asked for it (Linux:
// child subreaper), else by the system's first process; a test that must still find such
// processes calls adoptOrphans first. Adopted processes that end stay as zombies of the test
// process until it ends (they are not counted: see processesOf).

#include <QList>
#include <QString>

class KivoTestProcesses
{
public:
    // Makes this process adopt its descendants whose parent ended; false when the system
    // refuses.
    static bool adoptOrphans();
    // The processes of executablePath (by their executable link, as processesOf finds them, but
    // of any user) that descend from this one.
    static QList<qint64> descendantsOf(const QString &executablePath);

    KivoTestProcesses() = delete;
};
