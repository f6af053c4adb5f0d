#pragma once
// Test face of the whiteboard library: scripted initialisation result and delay (or never),
// scripted answers of the canvas requests (error, delay, never, refuse; deterministic mode holds
// every answer until pump()), canvases created and removed by other members, and the journal of
// the manager's calls. It works through the library's seam (KivoWhiteboardInterceptor),
// installed on first use. GUI thread.

#include <QSize>
#include <QStringList>

class KivoWhiteboardTesting
{
public:
    // Back to the defaults: initialisation succeeds after 20 ms, canvas requests answered by
    // the library, answers not held, empty journal.
    static void reset();
    static void setInitResult(int error, int delayMs = 20);
    static void setInitNever(bool never);
    // Calls as "initialize", "clearGraphics", "uninitialize(0|1)", "createCanvas(name, mode,
    // WxH, blank 0|1)", "destroyCanvas(name)", "setOperationMode(m)", "setCurrentGraphic(g)",
    // "setGraphicColor(g, #aarrggbb)", "setGraphicSize(g, s)", "enableOperate(0|1)", and the
    // canvases' calls "canvasAbortDrawing(name)", "canvasSelectWillAbort(name)",
    // "canvasSelectAbort(name)", "canvasSelectDidAbort(name)", "canvasRefreshCursor(name)",
    // "canvasLoadGraphics(name)", "canvasEnableLoad(name, 0|1)", "canvasWaitState(name, 0|1)",
    // "canvasSetAspectRatio(name, WxH)".
    static QStringList journal();
    static void clearJournal();

    // How the next requests ("createCanvas", "destroyCanvas") are answered, until cleared.
    static void replyError(const QString &request, int error);
    static void replyNever(const QString &request);
    static void refuse(const QString &request);
    static void clearScript(const QString &request);
    // Holds the canvas answers until pump(), which runs them all (also those queued meanwhile)
    // and returns how many ran.
    static void setDeterministic(bool on);
    static int pump();

    // A canvas made or removed by another member (canvasRemoved follows a removal).
    static bool injectCanvas(const QString &name, const QSize &size, bool blank);
    static bool injectCanvasRemoved(const QString &name);
};
