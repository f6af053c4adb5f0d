#pragma once
// Zoom logic of a window that shows a shared screen: the zoomed widget sits in a scroll area
// that becomes the window's central widget; scales go from 1.0 to 3.0 in steps of 0.25, by the
// zoom hot keys, by jumps from the zoom list and by Ctrl and the wheel over the watched graphics
// item (the window's proxy). While zoomed, a drag over the item pans the scroll area. In scroll
// mode a zoom resizes the zoomed widget inside the scroll area; otherwise it scales the watched
// item. GUI thread only.

#include "screenshare/kivozoomstate.h"

#include <QCursor>
#include <QObject>
#include <QPointer>
#include <QSize>

#include <functional>

class KivoWindow;
class QScrollArea;
class QWidget;

class KivoWindowZoomAbilityImpl : public QObject
{
    Q_OBJECT

public:
    using WidgetFactory = std::function<KivoWindow *(QScrollArea *)>;

    KivoWindowZoomAbilityImpl(KivoWindow *window, const WidgetFactory &factory);
    ~KivoWindowZoomAbilityImpl() override;

    // The watched graphics item (the zoom window's proxy); its scene events drive the zoom.
    void attachWidget(QObject *item);
    QObject *attachedItem() const;
    // The zoomed widget; null once it is gone.
    QWidget *widget() const;
    QScrollArea *scrollArea() const;
    void setScrollMode(bool on);
    bool isScrollMode() const;
    // "Ctrl++"/"Ctrl+=" zoom in, "Ctrl+-" zoom out, "Ctrl+0" reset, each about the scene
    // centre; false for other keys.
    bool handleHotKey(const QString &key);
    // Ignored outside 1.0 to 3.0; anchors at the scene centre.
    void jumpToScale(double value);
    void zoomIn();
    void zoomOut();
    double scale() const;
    bool isZoomed() const;
    // Keeps the scroll positions as fractions of their maxima, to be restored after the next
    // scale or size change.
    void saveScrollRatio();
    void applyScale();

public slots:
    void reset();

signals:
    void scaleValueChanged(double value);
    void updateAfterResize(QPrivateSignal);
    void sizeSync(QSize size, QPrivateSignal);
    void posSync(QPoint pos, QPrivateSignal);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onHoriScrollRangeChanged(int min, int max);
    void onVeriScrollRangeChanged(int min, int max);
    void onUpdateAfterResize();
    void onSizeSync(QSize size);
    void onPosSync(QPoint pos);

private:
    void updateScrollBarPolicy();
    void connectScrollRestore();
    bool filterItemEvent(QEvent *event);

    QPointer<KivoWindow> m_window;
    QPointer<QWidget> m_widget;
    QPointer<QObject> m_item;
    QScrollArea *m_area = nullptr;
    bool m_scrollMode = false;
    bool m_zoomEnabled = true;
    KivoZoomState m_state;
    QCursor m_savedCursor;
};
