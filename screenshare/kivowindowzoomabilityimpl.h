#pragma once
// Zoom logic of a window that shows a shared screen: the zoomed widget sits in a scroll area
// that becomes the window's central widget; scales go from 1.0 to 3.0 in steps of 0.25.
//
// Least form for now: it keeps the scale, answers the zoom hot keys and jump requests with
// scaleValueChanged, keeps the watched item and the scroll mode, and stores the scroll ratio.
// Panning, anchoring and resizing the zoomed widget come with the zoom subsystem.

#include <QObject>
#include <QPointer>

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

    // The watched graphics item (the zoom window's proxy).
    void attachWidget(QObject *item);
    QObject *attachedItem() const;
    // The zoomed widget; null once it is gone.
    QWidget *widget() const;
    QScrollArea *scrollArea() const;
    void setScrollMode(bool on);
    bool isScrollMode() const;
    // "Ctrl++"/"Ctrl+=" zoom in, "Ctrl+-" zoom out, "Ctrl+0" reset; false for other keys.
    bool handleHotKey(const QString &key);
    // Ignored outside 1.0 to 3.0.
    void jumpToScale(double value);
    double scale() const;
    void saveScrollRatio();

public slots:
    void reset();

signals:
    void scaleValueChanged(double value);

private:
    void applyScale(double value);

    QPointer<QWidget> m_widget;
    QPointer<QObject> m_item;
    QScrollArea *m_area = nullptr;
    bool m_scrollMode = false;
    double m_scale = 1.0;
    double m_horizontalRatio = 1.0;
    double m_verticalRatio = 1.0;
};
