// Helper of tst_kivocrashhandler: installs the crash handler and then crashes.
//   rilo_test_crashprobe <segv|overflow|thread-overflow|qthread-overflow|loop-thread-overflow|terminate|none>
//                        <dump folder> <reporter program|-> [reporter args...]
// Prints the dump file path on the first line of standard output before crashing.
#include "platform/oscompat/kivocrashhandler.h"
#include "platform/oscompat/kivothread.h"

#include <QCoreApplication>
#include <QTimer>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <exception>
#include <thread>

#include <sys/resource.h>

namespace {
std::atomic_flag g_reported = ATOMIC_FLAG_INIT;

void crashBySegv()
{
    // The signal a bad memory access raises, sent directly: a store through a null pointer
    // would be stopped earlier by a build that checks for undefined behaviour.
    raise(SIGSEGV);
}
// Runs out of stack (the limit is never reached); the handler then works on its own stack.
volatile int g_depthLimit = 1 << 30;
int recurse(int depth)
{
    if (depth > g_depthLimit)
        return 0;
    volatile char frame[4096];
    frame[depth % 4096] = static_cast<char>(depth);
    return recurse(depth + 1) + frame[(depth * 7) % 4096];
}

// A thread of the program with a run() of its own.
class OverflowingThread : public KivoThread
{
protected:
    void run() override { recurse(0); }
};
} // namespace

int main(int argc, char *argv[])
{
    // No core file: the dump is what the tests look at.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    KivoCrashHandler::install(args.at(2), &g_reported);
    if (args.at(3) != QLatin1String("-"))
        KivoCrashHandler::setReporter(args.at(3), args.mid(4));
    std::printf("%s\n", KivoCrashHandler::dumpFilePath().toLocal8Bit().constData());
    std::fflush(stdout);

    const QString mode = args.at(1);
    if (mode == QLatin1String("segv"))
        crashBySegv();
    else if (mode == QLatin1String("overflow"))
        return recurse(0);
    else if (mode == QLatin1String("thread-overflow")) {
        // The threads the program starts prepare themselves through the thread helper.
        std::thread thread = KivoThread::startThread([] { recurse(0); });
        thread.join();
    } else if (mode == QLatin1String("qthread-overflow")) {
        OverflowingThread thread;
        thread.start();
        thread.wait();
    } else if (mode == QLatin1String("loop-thread-overflow")) {
        // A worker object on a thread with an event loop.
        KivoThread thread;
        QObject worker;
        worker.moveToThread(&thread);
        thread.start();
        QTimer::singleShot(0, &worker, [] { recurse(0); });
        thread.wait();
    }
    else if (mode == QLatin1String("terminate"))
        std::terminate();
    return 0;
}
