#pragma once
// The seam of the OS layer's desktop calls: showing a file in the desktop's file manager and
// opening a folder. The program runs on this base class, the embedded default (the file
// manager's D-Bus interface, else the desktop's handler for the folder); the test face (a
// library of its own that only tests link) installs its own when a test first uses it.
// GUI thread.

#include <QString>

class KivoDesktopInterceptor
{
public:
    virtual ~KivoDesktopInterceptor();

    // The interceptor in use: the embedded default until another is installed; installing null
    // goes back to it. The installed object must outlive its use.
    static KivoDesktopInterceptor *current();
    static void install(KivoDesktopInterceptor *interceptor);

    // Shows the file selected in the file manager, or at least opens its folder; false when the
    // file does not exist or neither could be opened.
    virtual bool showFileInFolder(const QString &path);
    // Opens an existing folder with the desktop's handler.
    virtual bool openFolder(const QString &dir);
};
