#pragma once
// The seam of the whiteboard library: every call of the whiteboard manager passes it, it says
// how the manager's initialisation and its canvas requests are answered, and it delivers those
// answers. The program runs on this base class, the embedded default (the initialisation
// succeeds after 20 ms; canvas requests are answered by the library's own local canvases after
// 20 ms); the test face (a library of its own that only tests link) installs its own when a test
// first uses it.

#include <QString>

class QObject;

#include <functional>

// How an initialisation of the whiteboard manager is answered.
struct KivoWhiteboardInit
{
    int error = 0;     // the initializeFinished error code (0 = success)
    int delayMs = 20;  // before the answer (scaled)
    bool never = false;
};

// How a canvas request ("createCanvas", "destroyCanvas") is answered.
struct KivoWhiteboardReply
{
    enum Mode {
        Default, // the library's own answer
        Error,   // the error below, nothing changes
        Never,   // started, never answered
        Refuse,  // not started (the request returns false)
    };
    Mode mode = Default;
    int error = 0;
    int delayMs = 20; // before the answer (scaled)
};

class KivoWhiteboardInterceptor
{
public:
    virtual ~KivoWhiteboardInterceptor();

    // The interceptor in use: the embedded default until another is installed; installing null
    // goes back to it. The installed object must outlive its use.
    static KivoWhiteboardInterceptor *current();
    static void install(KivoWhiteboardInterceptor *interceptor);

    // GUI thread. A call, as "name(arg, ...)" or "name".
    virtual void called(const QString &call);
    // An initialisation of the manager: how it is answered.
    virtual KivoWhiteboardInit initializing(const KivoWhiteboardInit &init);
    // A canvas request of the manager: how it is answered.
    virtual KivoWhiteboardReply answering(const QString &request, const KivoWhiteboardReply &reply);
    // Runs `run` later on the GUI thread after delayMs (scaled), never inside the caller's stack;
    // nothing runs once context is gone.
    virtual void deliver(QObject *context, std::function<void()> run, int delayMs);
};
