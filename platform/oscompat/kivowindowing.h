#pragma once
// Window and desktop helpers of the OS layer.

#include <QString>
#include <QUrl>

class QRegion;
class QWidget;

// Brings a window to the front: clears only the minimised state (keeps maximised and
// full screen), shows, raises and activates it.
void kivoBringToFront(QWidget *window);
// Sets a window's icon from a PNG picture file, read as PNG only: a reader left to guess the
// format loads and asks every image format plugin first. A missing file, or one that is not a PNG
// picture, leaves the icon as it was; returns whether the icon was set.
bool kivoSetWindowIconPng(QWidget *window, const QString &file);
// "Stay on top" is a window flag set before the first show; later changes re-show the window.
void kivoSetTopmost(QWidget *window, bool topmost);
// Opens only http and https URLs that have a host; anything else is logged and ignored.
bool kivoOpenExternalUrl(const QUrl &url);
// Shows a file selected in the desktop's file manager, or at least opens its folder.
bool showFileInFolder(const QString &path);
bool openFolder(const QString &dir);
// There are no privacy settings pages to open on this platform.
bool openPrivacySettings(int kind);
// Lets mouse input reach a top-level window only inside the region (window coordinates), while
// the window is drawn whole; outside it input goes to what lies below. Only on X11 (the X shape
// extension, its library opened at run time); elsewhere, or when that fails, returns false and
// changes nothing. An empty region with `whole` true gives the window all its input again.
bool kivoSetInputRegion(QWidget *window, const QRegion &region, bool whole = false);
// Whether a compositing manager runs on the X11 display (see-through pixels of a window show
// what lies below); false elsewhere.
bool kivoIsCompositing();
