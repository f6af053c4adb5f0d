#pragma once
// Owner of the desktop overlays shown while the user shares the screen.
//
// Least form for now: only the capture exclusion every desktop window goes through; the
// overlays, tip dialogs and floating meeting windows come with the screen-sharing manager.

#include <QObject>
#include <QWidget>

class KivoDesktopViewManager : public QObject
{
    Q_OBJECT

public:
    explicit KivoDesktopViewManager(QObject *parent = nullptr);
    ~KivoDesktopViewManager() override;

    // Takes the widget's window out of the screen capture (excluded) or gives it back; with
    // cover, also out of what covers the captured area. Needs the room service's stream manager;
    // creates the widget's native window when it has none.
    static void setWindowExcluded(QWidget *widget, bool excluded, bool cover);
    // The same for a window id kept from earlier: a widget that is being destroyed has none left.
    static void setWindowIdExcluded(WId window, bool excluded, bool cover);
};
