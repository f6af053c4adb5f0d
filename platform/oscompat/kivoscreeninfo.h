#pragma once
// One screen of the desktop as the screens seam describes it: a name, its rectangles in global
// (device-independent) coordinates and its device pixel ratio.

#include <QMetaType>
#include <QRect>
#include <QString>

struct KivoScreenInfo
{
    QString name;
    QRect geometry;
    QRect availableGeometry;
    qreal devicePixelRatio = 1.0;

    // An info that names no screen (what lookups answer when there is none).
    bool isNull() const { return name.isEmpty() && geometry.isNull(); }
    bool operator==(const KivoScreenInfo &other) const
    {
        return name == other.name && geometry == other.geometry && availableGeometry == other.availableGeometry
               && qFuzzyCompare(devicePixelRatio, other.devicePixelRatio);
    }
    bool operator!=(const KivoScreenInfo &other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(KivoScreenInfo)
