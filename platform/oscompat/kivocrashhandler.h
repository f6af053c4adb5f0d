#pragma once
// Crash handler of the process: on a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT)
// or std::terminate it writes "<dump folder>/<id>.dmp" and starts the error reporter.
//
// Everything the crash needs is prepared beforehand: the dump path and the reporter's argument
// vector live in storage allocated at install time, and setReporter() rebuilds the vector
// whenever the program's state changes. At crash time the handler only makes async-signal-safe
// calls (open/write/close, backtrace_symbols_fd, fork/execv), on an alternate signal stack.
// The reporter is started once per process; later crash reports return at once. After the
// hand-over the signal's default action ends the process.

#include <QString>
#include <QStringList>

#include <atomic>

class KivoCrashHandler
{
public:
    // Creates the dump folder with its parents, makes the dump id and installs the handlers.
    // reported is the flag set by the first crash report (it must outlive the process's run);
    // null uses a flag of the handler. A second call only changes nothing and returns true.
    static bool install(const QString &dumpFolder, std::atomic_flag *reported = nullptr);
    static bool isInstalled();
    // Gives the calling thread an alternate signal stack of its own (given back when the thread
    // ends), so that a stack overflow on it still reaches the handler. Every thread the program
    // starts calls it first; the thread that calls install() has one already.
    static void prepareThread();
    // The owner of the flag given to install() goes away: a crash from now on uses the handler's
    // own flag, which takes over the state of the given one.
    static void releaseReportedFlag(std::atomic_flag *reported);
    // "<dump folder>/<id>.dmp"; empty before install().
    static QString dumpFilePath();
    // The program started on a crash and its arguments (without the program itself).
    // Arguments too long for the prepared storage are cut; an empty program starts nothing.
    static void setReporter(const QString &program, const QStringList &arguments);
    // What a crash would start now.
    static QString reporterProgram();
    static QStringList reporterArguments();

    KivoCrashHandler() = delete;
};
