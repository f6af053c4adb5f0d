#pragma once
// The zoomable frame ("zoom_widget") around one shown courseware: a scroll area holding the
// courseware widget, magnified from 1.0 to 3.0 in steps of 0.25 by Ctrl and the wheel over the
// watched graphics item, by the zoom hot keys and by the zoom list. While zoomed, a drag pans
// the content when the owner's predicate allows it. In scroll mode a zoom resizes the
// courseware widget inside the scroll area; otherwise it scales the watched item. GUI thread
// only.

#include "screenshare/kivozoomstate.h"

#include <QCursor>
#include <QPointer>
#include <QWidget>

#include <functional>

class KivoCoursewareWidget;
class KivoWindowWatermark;
class QScrollArea;

class KivoCoursewareZoomAbility : public QWidget
{
    Q_OBJECT

public:
    using PanChecker = std::function<bool()>;
    using ContentSizeFunc = std::function<QSizeF(QSizeF)>;

    explicit KivoCoursewareZoomAbility(bool watermark);
    ~KivoCoursewareZoomAbility() override;

    // The graphics item that shows this widget (its proxy); its scene events drive the zoom.
    void attachContentItem(QObject *item);
    QObject *contentItem() const;
    KivoCoursewareWidget *contentWidget() const;
    QScrollArea *scrollArea() const;
    // Null when made without a watermark.
    KivoWindowWatermark *watermark() const;

    // Switches wheel zoom, panning and the hot keys on or off.
    void enableZoom(bool enable);
    bool isZoomEnabled() const;
    // Asked before every pan step; without one nothing pans.
    void setPanEnabledChecker(const PanChecker &checker);
    void registerDragPanFunc(const PanChecker &checker) { setPanEnabledChecker(checker); }
    // The content widget gets a function that forwards to this one, so that a later
    // registration takes effect at once.
    void registerContentSizeFunc(const ContentSizeFunc &func);

    double scale() const;
    bool isZoomed() const;
    // "Ctrl++"/"Ctrl+=" zoom in, "Ctrl+-" zoom out, "Ctrl+0" reset, each about the scene
    // centre; false for other keys and while zooming is off.
    bool handleHotKey(const QString &key);
    // Ignored outside 1.0 to 3.0; anchors at the scene centre.
    void jumpToScale(double value);
    void zoomIn();
    void zoomOut();
    // Keeps the scroll positions as fractions of their maxima, to be restored after the next
    // scale or size change.
    void saveScrollRatio();
    void setScrollMode(bool on);
    bool isScrollMode() const;
    void applyScale();

public slots:
    void reset();

signals:
    void scaleValueChanged(double value);
    void updateAfterResize(QPrivateSignal);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onHoriScrollRangeChanged(int min, int max);
    void onVeriScrollRangeChanged(int min, int max);
    void onUpdateAfterResize();

private:
    void updateScrollBarPolicy();
    void connectScrollRestore();
    bool filterItemEvent(QEvent *event);
    void panBy(const QPointF &delta);

    QScrollArea *m_area = nullptr;
    KivoCoursewareWidget *m_content = nullptr;
    KivoWindowWatermark *m_watermark = nullptr;
    QPointer<QObject> m_item;
    PanChecker m_panChecker;
    ContentSizeFunc m_contentSizeFunc;
    KivoZoomState m_state;
    QCursor m_savedCursor;
    bool m_scrollMode = false;
    bool m_zoomEnabled = true;
};
