#pragma once
// The threads the client and its programs start. Each one prepares itself for the crash
// handler before it runs anything (KivoCrashHandler::prepareThread: an alternate signal stack of
// its own), so that a stack overflow on it still leaves a dump and starts the error reporter.
// KivoThread is a QThread that does so, also when a subclass overrides run();
// KivoThread::startThread starts a std::thread that does so. Pool tasks call prepareThread
// themselves as their first step.

#include "platform/oscompat/kivocrashhandler.h"

#include <QThread>

#include <thread>
#include <utility>

class KivoThread : public QThread
{
    Q_OBJECT

public:
    explicit KivoThread(QObject *parent = nullptr);
    ~KivoThread() override;

    // A running std::thread that prepares itself and then calls function().
    template <typename Function>
    static std::thread startThread(Function &&function)
    {
        return std::thread([function = std::forward<Function>(function)]() mutable {
            KivoCrashHandler::prepareThread();
            function();
        });
    }
};
