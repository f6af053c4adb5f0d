#pragma once
// The seam of the whiteboard library: every call of the whiteboard manager passes it, and it
// says how the manager's initialisation is answered. The program runs on this base class, the
// embedded default (the initialisation succeeds after 20 ms); the test face (a library of its
// own that only tests link) installs its own when a test first uses it.

#include <QString>

// How an initialisation of the whiteboard manager is answered.
struct KivoWhiteboardInit
{
    int error = 0;     // the initializeFinished error code (0 = success)
    int delayMs = 20;  // before the answer (scaled)
    bool never = false;
};

class KivoWhiteboardInterceptor
{
public:
    virtual ~KivoWhiteboardInterceptor();

    // The interceptor in use: the embedded default until another is installed; installing null
    // goes back to it. The installed object must outlive its use.
    static KivoWhiteboardInterceptor *current();
    static void install(KivoWhiteboardInterceptor *interceptor);

    // GUI thread. A call, as "name(arg)" or "name".
    virtual void called(const QString &call);
    // An initialisation of the manager: how it is answered.
    virtual KivoWhiteboardInit initializing(const KivoWhiteboardInit &init);
};
