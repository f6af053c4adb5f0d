#pragma once
// Test face of the whiteboard library: scripted initialisation result and delay (or never) and
// the journal of the manager's calls. It works through the library's seam
// (KivoWhiteboardInterceptor), installed on first use. GUI thread.

#include <QStringList>

class KivoWhiteboardTesting
{
public:
    // Back to the defaults: initialisation succeeds after 20 ms, empty journal.
    static void reset();
    static void setInitResult(int error, int delayMs = 20);
    static void setInitNever(bool never);
    // Calls as "initialize", "clearGraphics", "uninitialize(0|1)".
    static QStringList journal();
    static void clearJournal();
};
