// Helper of tst_kivodovanentrycrash: starts the application object as the program does, waits
// until the home window is shown (nobody signed in) and then crashes.
#include "program/kivodovanentry.h"

#include <QTimer>

#include <csignal>

#include <sys/resource.h>

namespace {
void crashBySegv()
{
    // The signal a bad memory access raises, sent directly: a store through a null pointer
    // would be stopped earlier by a build that checks for undefined behaviour.
    raise(SIGSEGV);
}
} // namespace

int main(int argc, char *argv[])
{
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    KivoDovanEntry::prepareEnvironment();
    KivoDovanEntry::connectPlatformLibraries();
    KivoDovanEntry app(QStringLiteral("{rilo-crash-probe}"), argc, argv);
    app.initialize(true);
    QTimer poll;
    int rounds = 0;
    QObject::connect(&poll, &QTimer::timeout, &app, [&app, &rounds]() {
        // Crash once the start-up has finished, or after 20 s in any case.
        if (app.currentHomeController() || ++rounds > 400)
            QTimer::singleShot(100, []() { crashBySegv(); });
    });
    poll.start(50);
    return app.exec();
}
