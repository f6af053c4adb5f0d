#pragma once
// The screens seam of the OS layer: every question about screens (which there are, the primary
// one, the one under the cursor or a point, pixel ratios) and every screen change goes through
// here. By default it answers from the windowing system; a test installs a source of its own
// (for example two made-up screens) and changes them at will.
//
// GUI thread only. The signals of instance() follow whichever source is installed.

#include "platform/oscompat/kivoscreeninfo.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>

class KivoScreenSource;

class KivoScreens : public QObject
{
    Q_OBJECT

public:
    static KivoScreens *instance();

    // Makes source the one answering (the caller keeps it and uninstalls it before deleting
    // it; a deleted source falls back to the windowing system). nullptr goes back to the
    // windowing system's screens.
    static void installSource(KivoScreenSource *source);
    static KivoScreenSource *source();

    // The screens in the order the windowing system reports them.
    static QList<KivoScreenInfo> screens();
    static int count();
    // Null info when there is no screen.
    static KivoScreenInfo primaryScreen();
    // The screen whose geometry holds the point; null info when none does.
    static KivoScreenInfo screenAt(const QPoint &globalPos);
    // The screen under the mouse cursor, else the primary screen.
    static KivoScreenInfo screenUnderCursor();
    // The screen that holds the centre of a global rectangle (a window's frame), else the
    // primary screen.
    static KivoScreenInfo screenOf(const QRect &globalRect);
    static QPoint cursorPosition();

signals:
    void screenAdded(const KivoScreenInfo &screen);
    void screenRemoved(const KivoScreenInfo &screen);
    void screenChanged(const KivoScreenInfo &screen);
    void primaryScreenChanged(const KivoScreenInfo &screen);
    // After every screenAdded and screenRemoved, with the new number of screens.
    void screenCountChanged(int count);

private:
    KivoScreens();
    void attach(KivoScreenSource *source);

    KivoScreenSource *m_system = nullptr;
    QPointer<KivoScreenSource> m_installed;
};
