#pragma once
// Test face of the OS layer's screens seam: made-up screens that a test adds, removes, moves
// and points the cursor at. While an object exists it is the installed source; destroying it
// brings back the windowing system's screens.

#include "platform/oscompat/kivoscreensource.h"

class KivoFakeScreens : public KivoScreenSource
{
    Q_OBJECT

public:
    // Starts with the given screens (the first one primary) and installs itself.
    explicit KivoFakeScreens(const QList<KivoScreenInfo> &screens = {});
    ~KivoFakeScreens() override;

    // A screen named name with that geometry (available geometry the same minus a 40 pixel
    // bar at the bottom) and pixel ratio.
    static KivoScreenInfo screen(const QString &name, const QRect &geometry, qreal ratio = 1.0);

    QList<KivoScreenInfo> screens() const override;
    int primaryIndex() const override;
    QPoint cursorPosition() const override;

    // Appends a screen and reports it.
    void addScreen(const KivoScreenInfo &screen);
    // Removes the screen of that name and reports it (a removed primary screen passes the
    // primary role to the first remaining one). False when there is no such screen.
    bool removeScreen(const QString &name);
    // Replaces the screen of the same name and reports the change.
    bool changeScreen(const KivoScreenInfo &screen);
    bool setPrimary(const QString &name);
    void setCursorPosition(const QPoint &pos);

private:
    int indexOf(const QString &name) const;

    QList<KivoScreenInfo> m_screens;
    int m_primary = -1;
    QPoint m_cursor;
};
