#pragma once
// Where the screens seam takes its screens from. The program runs on the windowing system's
// screens (KivoSystemScreenSource); tests install a source whose screens they make up.
// A source reports every change through its signals, on the GUI thread.

#include "platform/oscompat/kivoscreeninfo.h"

#include <QList>
#include <QObject>
#include <QPoint>

class KivoScreenSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~KivoScreenSource() override = default;

    // The screens in the order the windowing system reports them.
    virtual QList<KivoScreenInfo> screens() const = 0;
    // Position of the primary screen in screens(); -1 when there is none.
    virtual int primaryIndex() const = 0;
    // The mouse cursor in global coordinates.
    virtual QPoint cursorPosition() const = 0;

signals:
    void screenAdded(const KivoScreenInfo &screen);
    void screenRemoved(const KivoScreenInfo &screen);
    // Geometry, available geometry or pixel ratio of a screen changed (the info is the new one).
    void screenChanged(const KivoScreenInfo &screen);
    void primaryScreenChanged(const KivoScreenInfo &screen);
};
