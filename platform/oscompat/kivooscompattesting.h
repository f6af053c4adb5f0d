#pragma once
// Test face of the OS layer's desktop calls: every file shown in the file manager and every
// folder opened is recorded instead of reaching the desktop, and the answer can be scripted.
// It works through the layer's seam (KivoDesktopInterceptor), installed on first use.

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

    KivoOsCompatTesting() = delete;
};
