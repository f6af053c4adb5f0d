#pragma once
// The zoom state that the courseware zoom frame and the screen-share zoom window share: the
// scale (1.0 to 3.0 in steps of 0.25) and the one before the last change, the point the watched
// graphics item is scaled about, the scroll positions to restore after a change (fractions of
// the bars' maxima) and the start of a drag. Comparisons with the bounds allow 1e-5.

#include <QPointF>
#include <QSize>

class QObject;
class QScrollArea;
class QScrollBar;

class KivoZoomState
{
public:
    static constexpr double Minimum = 1.0;
    static constexpr double Maximum = 3.0;
    static constexpr double Step = 0.25;
    static constexpr double Tolerance = 1e-5;

    double scale = Minimum;
    double previousScale = Minimum;
    QPointF transformOrigin;
    double horizontalRatio = 1.0;
    double verticalRatio = 1.0;
    // (-1, -1) while no drag is under way.
    QPointF dragStart{-1, -1};

    bool isZoomed() const;
    static bool isInRange(double value);
    // Each changes the scale (keeping the one before) and answers true, or answers false at
    // the bound it would cross.
    bool stepIn();
    bool stepOut();
    bool toMinimum();
    void setScale(double value);

    // Anchors the restored scroll positions at a point of the watched item's scene, as
    // fractions of the scene rectangle (1 for a coordinate of 0 or less); nothing while the
    // item is in no scene.
    void anchorAt(QObject *item, const QPointF &scenePos);
    void anchorAtSceneCentre(QObject *item);
    void saveScrollRatio(const QScrollArea *area);
    // Puts a bar at its maximum times the ratio of its direction.
    void restoreBar(QScrollBar *bar, int maximum, Qt::Orientation orientation) const;
    // In scroll mode both bars are on and enabled while zoomed, off otherwise.
    void applyScrollBarPolicy(QScrollArea *area) const;
    // The watched item scaled about the transform origin.
    void scaleItem(QObject *item, double value) const;
    // A size at the previous scale brought to the current one.
    QSize rescaled(const QSize &size) const;

    // A mouse move of a drag: true with the delta (start minus position) when it continues a
    // drag within (width, height); a move outside ends the drag.
    bool dragTo(const QPointF &pos, int width, int height, QPointF *delta);
    // Moves a bar by its maximum times delta / extent.
    static void panBar(QScrollBar *bar, double delta, int extent);
};
