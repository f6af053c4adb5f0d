#include "platform/kivowhiteboard/kivowhiteboardcanvas.h"

#include "platform/kivowhiteboard/kivowhiteboardinterceptor.h"
#include "platform/kivowhiteboard/kivowhiteboardmanager.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QPainterPath>
#include <QPen>
#include <QTextCursor>

KivoWhiteboardCanvas::KivoWhiteboardCanvas(quint64 id, const QString &name, const QSize &aspectRatio, bool blank,
                                           KivoWhiteboardManager *manager)
    : m_id(id)
    , m_name(name)
    , m_aspectRatio(aspectRatio)
    , m_blank(blank)
    , m_manager(manager)
{
    setSceneRect(QRectF(QPointF(0, 0), QSizeF(aspectRatio)));
}

KivoWhiteboardCanvas::~KivoWhiteboardCanvas() = default;

quint64 KivoWhiteboardCanvas::id() const { return m_id; }
QString KivoWhiteboardCanvas::name() const { return m_name; }
QSize KivoWhiteboardCanvas::aspectRatio() const { return m_aspectRatio; }
bool KivoWhiteboardCanvas::isBlank() const { return m_blank; }
void KivoWhiteboardCanvas::setContentDirection(Qt::Orientation direction) { m_direction = direction; }
Qt::Orientation KivoWhiteboardCanvas::contentDirection() const { return m_direction; }
void KivoWhiteboardCanvas::ignoreContentDirection(bool ignore) { m_directionIgnored = ignore; }
bool KivoWhiteboardCanvas::isContentDirectionIgnored() const { return m_directionIgnored; }
void KivoWhiteboardCanvas::setViewSize(const QSize &size) { m_viewSize = size; }
QSize KivoWhiteboardCanvas::viewSize() const { return m_viewSize; }
QList<QGraphicsItem *> KivoWhiteboardCanvas::graphics() const { return m_graphics; }

bool KivoWhiteboardCanvas::isDrawingText() const
{
    const auto *text = dynamic_cast<const QGraphicsTextItem *>(focusItem());
    return text && (text->textInteractionFlags() & Qt::TextEditable);
}

void KivoWhiteboardCanvas::clearGraphics()
{
    m_drawing = nullptr;
    const QList<QGraphicsItem *> graphics = m_graphics;
    m_graphics.clear();
    for (QGraphicsItem *item : graphics) {
        removeItem(item);
        delete item;
    }
}

void KivoWhiteboardCanvas::undo()
{
    if (m_graphics.isEmpty())
        return;
    QGraphicsItem *item = m_graphics.takeLast();
    if (item == m_drawing)
        m_drawing = nullptr;
    removeItem(item);
    delete item;
}

void KivoWhiteboardCanvas::setAspectRatio(const QSize &aspectRatio)
{
    KivoWhiteboardInterceptor::current()->called(
        QStringLiteral("canvasSetAspectRatio(%1, %2x%3)").arg(m_name).arg(aspectRatio.width()).arg(aspectRatio.height()));
    m_aspectRatio = aspectRatio;
}

void KivoWhiteboardCanvas::abortDrawing()
{
    KivoWhiteboardInterceptor::current()->called(QStringLiteral("canvasAbortDrawing(%1)").arg(m_name));
    m_drawing = nullptr;
}

bool KivoWhiteboardCanvas::isDrawing() const
{
    return m_drawing != nullptr;
}

void KivoWhiteboardCanvas::selectWillAbort()
{
    KivoWhiteboardInterceptor::current()->called(QStringLiteral("canvasSelectWillAbort(%1)").arg(m_name));
}

void KivoWhiteboardCanvas::onSelectAbort()
{
    KivoWhiteboardInterceptor::current()->called(QStringLiteral("canvasSelectAbort(%1)").arg(m_name));
    clearSelection();
}

void KivoWhiteboardCanvas::selectDidAbort()
{
    KivoWhiteboardInterceptor::current()->called(QStringLiteral("canvasSelectDidAbort(%1)").arg(m_name));
}

void KivoWhiteboardCanvas::refreshCursor()
{
    KivoWhiteboardInterceptor::current()->called(QStringLiteral("canvasRefreshCursor(%1)").arg(m_name));
    const bool drawing = mayDraw() && m_manager->operationMode() != kKivoWhiteboardModeSelect;
    for (QGraphicsView *view : views())
        view->viewport()->setCursor(drawing ? Qt::CrossCursor : Qt::ArrowCursor);
}

void KivoWhiteboardCanvas::loadGraphics()
{
    KivoWhiteboardInterceptor::current()->called(QStringLiteral("canvasLoadGraphics(%1)").arg(m_name));
    m_loadEnabled = true;
    ++m_loadCount;
    update();
}

void KivoWhiteboardCanvas::enableLoad(bool enable)
{
    KivoWhiteboardInterceptor::current()->called(QStringLiteral("canvasEnableLoad(%1, %2)").arg(m_name).arg(enable ? 1 : 0));
    m_loadEnabled = enable;
}

bool KivoWhiteboardCanvas::isLoadEnabled() const { return m_loadEnabled; }
int KivoWhiteboardCanvas::loadCount() const { return m_loadCount; }

void KivoWhiteboardCanvas::onWaitStateChanged(bool waiting)
{
    KivoWhiteboardInterceptor::current()->called(QStringLiteral("canvasWaitState(%1, %2)").arg(m_name).arg(waiting ? 1 : 0));
    m_waiting = waiting;
    if (waiting)
        m_drawing = nullptr;
}

bool KivoWhiteboardCanvas::isWaiting() const { return m_waiting; }

bool KivoWhiteboardCanvas::mayDraw() const
{
    return m_manager && m_manager->isOperateEnabled() && !m_waiting;
}

void KivoWhiteboardCanvas::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (!mayDraw() || event->button() != Qt::LeftButton || m_manager->operationMode() == kKivoWhiteboardModeSelect) {
        QGraphicsScene::mousePressEvent(event);
        return;
    }
    const QPointF at = event->scenePos();
    if (m_manager->operationMode() == kKivoWhiteboardModeErase) {
        for (QGraphicsItem *item : items(at)) {
            if (m_graphics.removeOne(item)) {
                removeItem(item);
                delete item;
                break;
            }
        }
        event->accept();
        return;
    }
    const uint graphic = m_manager->currentGraphic();
    QPen pen(m_manager->graphicColor(graphic));
    pen.setWidth(int(m_manager->graphicSize(graphic)));
    m_start = at;
    m_drawingGraphic = graphic;
    switch (graphic) {
    case kKivoWhiteboardGraphicPath: {
        // A path item made from a path that holds only its start point drops that point (such a
        // path counts as empty); the item gets the path afterwards so that the stroke starts here.
        auto *item = addPath(QPainterPath(), pen);
        QPainterPath path;
        path.moveTo(at);
        item->setPath(path);
        m_drawing = item;
        break;
    }
    case kKivoWhiteboardGraphicRect:
        m_drawing = addRect(QRectF(at, at), pen);
        break;
    case kKivoWhiteboardGraphicEllipse:
        m_drawing = addEllipse(QRectF(at, at), pen);
        break;
    case kKivoWhiteboardGraphicText: {
        auto *text = addText(QString());
        QFont font = text->font();
        font.setPixelSize(int(m_manager->graphicSize(graphic)));
        text->setFont(font);
        text->setDefaultTextColor(m_manager->graphicColor(graphic));
        text->setPos(at);
        text->setTextInteractionFlags(Qt::TextEditorInteraction);
        text->setFocus();
        m_graphics.append(text);
        event->accept();
        return;
    }
    default:
        QGraphicsScene::mousePressEvent(event);
        return;
    }
    m_graphics.append(m_drawing);
    event->accept();
}

void KivoWhiteboardCanvas::updateShape(const QPointF &to)
{
    if (!m_drawing)
        return;
    if (m_drawingGraphic == kKivoWhiteboardGraphicPath) {
        auto *item = static_cast<QGraphicsPathItem *>(m_drawing);
        QPainterPath path = item->path();
        if (path.elementCount() == 0)
            path.moveTo(m_start);
        path.lineTo(to);
        item->setPath(path);
    } else if (m_drawingGraphic == kKivoWhiteboardGraphicRect) {
        static_cast<QGraphicsRectItem *>(m_drawing)->setRect(QRectF(m_start, to).normalized());
    } else if (m_drawingGraphic == kKivoWhiteboardGraphicEllipse) {
        static_cast<QGraphicsEllipseItem *>(m_drawing)->setRect(QRectF(m_start, to).normalized());
    }
}

void KivoWhiteboardCanvas::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_drawing) {
        QGraphicsScene::mouseMoveEvent(event);
        return;
    }
    updateShape(event->scenePos());
    event->accept();
}

void KivoWhiteboardCanvas::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_drawing) {
        QGraphicsScene::mouseReleaseEvent(event);
        return;
    }
    updateShape(event->scenePos());
    m_drawing = nullptr;
    event->accept();
}
