#pragma once
// The engine's media thread: generated pictures are painted and handed out there, so that
// frames reach their consumers from a thread other than the GUI thread.

#include <QObject>
#include <QThread>
#include <functional>

class KivoMediaThread
{
public:
    // Started on first use, ended when the application object goes away.
    static QThread *thread();
    static bool isRunning();
    // Waits until everything queued on the media thread so far has run (no-op on the
    // media thread itself or when it is not running).
    static void sync();
    // Runs a function on the media thread (queued).
    static void post(std::function<void()> function);
    // Deletes an object that lives on the media thread and waits for it.
    static void destroyObject(QObject *object);
};
