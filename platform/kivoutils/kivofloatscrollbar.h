#pragma once
// A thin scroll bar laid over a scroll area (or any QAbstractScrollArea) instead of beside it:
// it follows the area's own scroll bar, shows while the content overflows, and scrolls the
// area when dragged. Style names: "floatscrollbar", "floatscrollbar_room",
// "floatscrollbar_main", "floatscrollbar_minor".

#include <QPointer>
#include <QWidget>

class QAbstractScrollArea;
class QScrollBar;

class KivoFloatScrollBar : public QWidget
{
    Q_OBJECT
public:
    KivoFloatScrollBar(Qt::Orientation orientation, QWidget *target, const QString &styleName = QStringLiteral("floatscrollbar"));
    ~KivoFloatScrollBar() override;

    Qt::Orientation orientation() const;
    void setOrientation(Qt::Orientation orientation);
    void setPosOffset(const QPoint &offset);
    void enableScroll(bool enable);
    bool isScrollEnabled() const;
    void setRange(int minimum, int maximum);
    int minimum() const;
    int maximum() const;
    void setPageStep(int step);
    int pageStep() const;
    // The scroll offset.
    int value() const;
    void setValue(int value);
    void setScrollSpeedFactor(qreal factor);
    qreal scrollSpeedFactor() const;
    // Thickness in pixels (4 to 10).
    void setThickness(int pixels);

signals:
    void valueChanged(int value);
    void hoverEntered();
    void hoverLeft();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QScrollBar *sourceBar() const;
    void syncFromSource();
    void place();
    QRect handleRect() const;

    Qt::Orientation m_orientation;
    QPointer<QWidget> m_target;
    QPointer<QAbstractScrollArea> m_area;
    QPointer<QWidget> m_viewport;
    QPoint m_offset;
    bool m_enabled = true;
    int m_min = 0;
    int m_max = 0;
    int m_page = 10;
    int m_value = 0;
    qreal m_speed = 1.0;
    int m_thickness = 6;
    bool m_hover = false;
    bool m_dragging = false;
    int m_dragStartPos = 0;
    int m_dragStartValue = 0;
};
