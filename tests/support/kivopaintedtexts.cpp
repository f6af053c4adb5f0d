#include "tests/support/kivopaintedtexts.h"

#include "tests/support/kivorecordingpaintdevice.h"

#include <QFontMetricsF>
#include <QGraphicsEffect>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>

#include <climits>

namespace {

// The widget of a graphics view's scene under a point of its viewport, or the viewport.
QWidget *sceneWidgetAt(QWidget *viewport, const QPoint &point)
{
    auto *view = qobject_cast<QGraphicsView *>(viewport->parentWidget());
    if (!view || view->viewport() != viewport)
        return viewport;
    for (QGraphicsItem *item : view->items(point)) {
        auto *proxy = qgraphicsitem_cast<QGraphicsProxyWidget *>(item);
        if (!proxy || !proxy->widget() || !proxy->isVisible())
            continue;
        const QPoint inWidget = proxy->mapFromScene(view->mapToScene(point)).toPoint();
        QWidget *child = proxy->widget()->childAt(inWidget);
        return child ? child : proxy->widget();
    }
    return viewport;
}

// Whether the widget or one of its ancestors is drawn through an enabled graphics effect.
bool underEffect(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w->graphicsEffect() && w->graphicsEffect()->isEnabled())
            return true;
    return false;
}

class RecordingEngine final : public QPaintEngine
{
public:
    explicit RecordingEngine(QWidget *window)
        : QPaintEngine(QPaintEngine::AllFeatures)
        , m_window(window)
    {
    }

    QVector<KivoPaintedTexts::Item> items;

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawRects(const QRect *, int) override {}
    void drawRects(const QRectF *, int) override {}
    void drawLines(const QLine *, int) override {}
    void drawLines(const QLineF *, int) override {}
    void drawEllipse(const QRectF &) override {}
    void drawEllipse(const QRect &) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPoints(const QPointF *, int) override {}
    void drawPoints(const QPoint *, int) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawTextItem(const QPointF &origin, const QTextItem &textItem) override
    {
        QPainter *p = painter();
        const QString text = textItem.text();
        if (!p || text.trimmed().isEmpty())
            return;
        QTransform toDevice = p->deviceTransform();
        QWidget *painted = p->device() && p->device()->devType() == QInternal::Widget
            ? static_cast<QWidget *>(p->device())
            : nullptr;
        // A widget under a graphics effect (a notice fading in or out) is handed a painter whose
        // transform counts the widget's offset in the window twice when the window is rendered
        // onto another device; on the screen it is drawn where it lies. The letters are taken back
        // to the widget's own place.
        QPointF shift;
        if (painted && painted != m_window && underEffect(painted)) {
            shift = QPointF(painted->mapTo(m_window, QPoint())) - toDevice.map(QPointF());
            toDevice *= QTransform::fromTranslate(shift.x(), shift.y());
        }
        // The ink of the letters: their tight box on the base line (the advance where it is wider,
        // for texts of spaces and marks).
        const QFontMetricsF metrics(textItem.font());
        QRectF ink = metrics.tightBoundingRect(text);
        if (ink.isEmpty())
            ink = QRectF(0, -textItem.ascent(), textItem.width(), textItem.ascent() + textItem.descent());
        if (textItem.renderFlags() & QTextItem::RightToLeft)
            ink.moveRight(textItem.width());
        const QRect shown = toDevice.mapRect(ink.translated(origin)).toAlignedRect();

        QRegion visible = systemClip();
        if (visible.isEmpty())
            visible = QRegion(QRect(QPoint(), m_window->size()));
        else if (!shift.isNull())
            visible.translate(shift.toPoint());
        if (p->hasClipping())
            visible &= toDevice.map(p->clipRegion());

        QWidget *widget = nullptr;
        if (p->device() && p->device()->devType() == QInternal::Widget)
            widget = static_cast<QWidget *>(p->device());
        if (widget) {
            // Inside a graphics view the viewport paints the scene's embedded widgets.
            const QPoint centre = widget == m_window ? shown.center() : widget->mapFrom(m_window, shown.center());
            widget = sceneWidgetAt(widget, centre);
        }
        items.append({widget, text, textItem.font(), shown, visible});
    }

private:
    QWidget *m_window;
};

class RecordingDevice final : public KivoRecordingPaintDevice
{
public:
    explicit RecordingDevice(QWidget *window)
        : KivoRecordingPaintDevice(window->size(), &m_engine)
        , m_engine(window)
    {
    }

    QVector<KivoPaintedTexts::Item> items() const { return m_engine.items; }

private:
    RecordingEngine m_engine;
};

} // namespace

QVector<KivoPaintedTexts::Item> KivoPaintedTexts::of(QWidget *window)
{
    RecordingDevice device(window);
    window->render(&device, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return device.items();
}
