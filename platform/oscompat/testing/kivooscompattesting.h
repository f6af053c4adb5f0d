#pragma once
// Test face of the OS layer's desktop calls: every file shown in the file manager and every
// folder opened is recorded instead of reaching the desktop, and the answer can be scripted.
// It works through the layer's seam (KivoDesktopInterceptor), installed on first use.
// Programs the tests start (built for the tests with this face) take the factor of their delays
// from the environment.

#include <QStringList>

class KivoOsCompatTesting
{
public:
    // Forgets the records; the desktop calls answer true again.
    static void reset();
    // Paths given to showFileInFolder, in order.
    static QStringList shownFiles();
    // Folders given to openFolder, in order.
    static QStringList openedFolders();
    static void setDesktopAnswer(bool succeeds);

    // Delays scaled by the factor in RILO_TIME_SCALE (a positive number) when it is set; other
    // values leave the factor as it is. Returns whether a factor was applied.
    static bool applyTimeScaleFromEnvironment();

    KivoOsCompatTesting() = delete;
};
