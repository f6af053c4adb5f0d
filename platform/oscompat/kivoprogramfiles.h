#pragma once
// The files a program of ours brings along (its deployment file, sounds, helper programs), found
// relative to the running program, so that a program started from its build folder and one
// installed under a prefix both find their own and nothing of another installation:
//
//   build folder   bin/<programs, data files, helper programs>   lib/<libraries, worker>
//   installed      bin/<programs>   lib/<name>/<libraries, helper programs>   share/<name>/<data files>
//
// <name> is the name of the folder the program's own libraries were loaded from ("rilo" for the
// client, "rilo-server" for the server), so an installed server never reads the client's files.

#include <QString>

// The folder of the running program, also before the application object exists (read from
// /proc/self/exe then); empty when it cannot be told.
QString kivoProgramFolder();

// The folder the program's own libraries were loaded from; empty when it cannot be told.
QString kivoLibraryFolder();

// A data file of the program's own: "<program folder>/<name>" when that exists (a build
// folder), else, with the libraries in <prefix>/lib/<lib name>, "<prefix>/share/<lib name>/<name>"
// when that exists (an installation); else the path beside the program, where a missing file is
// looked for and reported. Empty when the program's folder cannot be told.
QString kivoProgramDataFile(const QString &name);

// A helper program of ours (recorder, error reporter, upgrade installer): beside the program's
// own libraries when it is there (an installation keeps its helpers out of bin/), else beside
// the program, where a missing one is reported.
QString kivoHelperProgram(const QString &name);

// Whether a program lies in a CMake build folder (its folder, or the folder above, holds
// CMakeCache.txt), which goes with the next clean build: nothing that outlives the run (a
// log-on entry, a link handler) should name it.
bool kivoInBuildFolder(const QString &program);
