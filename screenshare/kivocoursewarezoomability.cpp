#include "screenshare/kivocoursewarezoomability.h"

#include "courseware/kivocoursewarecanvasview.h"
#include "courseware/kivocoursewaremodel.h"
#include "courseware/kivocoursewarewidget.h"
#include "platform/kivoutils/kivofloatscrollbar.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivowindowwatermark.h"
#include "platform/oscompat/kivolog.h"

#include <QEvent>
#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr const char *kCoursewareZoomModule = "Courseware";
constexpr double kCoursewareZoomMinimum = 1.0;
constexpr double kCoursewareZoomMaximum = 3.0;
constexpr double kCoursewareZoomStep = 0.25;
constexpr double kCoursewareZoomTolerance = 1e-5;

QGraphicsObject *coursewareZoomGraphicsItem(QObject *item)
{
    return qobject_cast<QGraphicsObject *>(item);
}

// A bar value as a fraction of its maximum; a bar without range gives 0 (its minimum later).
double coursewareZoomBarRatio(const QScrollBar *bar)
{
    return bar->maximum() != 0 ? double(bar->value()) / bar->maximum() : 0.0;
}
} // namespace

KivoCoursewareZoomAbility::KivoCoursewareZoomAbility(bool watermark)
    : QWidget(nullptr)
{
    setObjectName(QStringLiteral("zoom_widget"));
    installEventFilter(this);
    QString style;
    if (KivoThemer::instance()->queryStyleSheet(objectName(), style))
        setStyleSheet(style);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_area = new QScrollArea(this);
    m_area->setWidgetResizable(true);
    layout->addWidget(m_area);

    m_content = new KivoCoursewareWidget(m_area);
    m_area->setWidget(m_content);
    connect(m_content, &KivoCoursewareWidget::zoomRestoreRequested, this, &KivoCoursewareZoomAbility::reset,
            Qt::UniqueConnection);

    if (watermark) {
        m_watermark = new KivoWindowWatermark(this);
        m_watermark->setMaxRowWidth(380);
        m_watermark->setRotateAngle(-10);
        m_watermark->setSpacing(320, 280);
    }
}

KivoCoursewareZoomAbility::~KivoCoursewareZoomAbility()
{
    KIVO_LOG(kCoursewareZoomModule, "[%s][%s] entry");
    if (m_item)
        m_item->removeEventFilter(this);
}

void KivoCoursewareZoomAbility::attachContentItem(QObject *item)
{
    if (m_item == item)
        return;
    if (m_item)
        m_item->removeEventFilter(this);
    m_item = item;
    if (item)
        item->installEventFilter(this);
}

QObject *KivoCoursewareZoomAbility::contentItem() const
{
    return m_item;
}

KivoCoursewareWidget *KivoCoursewareZoomAbility::contentWidget() const
{
    return m_content;
}

QScrollArea *KivoCoursewareZoomAbility::scrollArea() const
{
    return m_area;
}

KivoWindowWatermark *KivoCoursewareZoomAbility::watermark() const
{
    return m_watermark;
}

void KivoCoursewareZoomAbility::enableZoom(bool enable)
{
    m_zoomEnabled = enable;
}

bool KivoCoursewareZoomAbility::isZoomEnabled() const
{
    return m_zoomEnabled;
}

void KivoCoursewareZoomAbility::setPanEnabledChecker(const PanChecker &checker)
{
    m_panChecker = checker;
}

void KivoCoursewareZoomAbility::registerContentSizeFunc(const ContentSizeFunc &func)
{
    m_contentSizeFunc = func;
    m_content->setContentSizeFunction([this](QSizeF size) {
        return m_contentSizeFunc ? m_contentSizeFunc(size) : size;
    });
}

double KivoCoursewareZoomAbility::scale() const
{
    return m_scale;
}

bool KivoCoursewareZoomAbility::isZoomed() const
{
    return std::fabs(m_scale - kCoursewareZoomMinimum) > kCoursewareZoomTolerance;
}

bool KivoCoursewareZoomAbility::handleHotKey(const QString &key)
{
    if (!m_zoomEnabled)
        return false;
    if (key == QLatin1String("Ctrl++") || key == QLatin1String("Ctrl+=")) {
        anchorAtSceneCentre();
        zoomIn();
        return true;
    }
    if (key == QLatin1String("Ctrl+-")) {
        anchorAtSceneCentre();
        zoomOut();
        return true;
    }
    if (key == QLatin1String("Ctrl+0")) {
        reset();
        return true;
    }
    return false;
}

void KivoCoursewareZoomAbility::jumpToScale(double value)
{
    if (value < kCoursewareZoomMinimum || value > kCoursewareZoomMaximum)
        return;
    anchorAtSceneCentre();
    m_previousScale = m_scale;
    m_scale = value;
    applyScale();
}

void KivoCoursewareZoomAbility::zoomIn()
{
    if (m_scale >= kCoursewareZoomMaximum - kCoursewareZoomTolerance)
        return;
    m_previousScale = m_scale;
    m_scale += kCoursewareZoomStep;
    applyScale();
}

void KivoCoursewareZoomAbility::zoomOut()
{
    if (m_scale <= kCoursewareZoomMinimum + kCoursewareZoomTolerance)
        return;
    m_previousScale = m_scale;
    m_scale -= kCoursewareZoomStep;
    applyScale();
}

void KivoCoursewareZoomAbility::reset()
{
    if (m_scale <= kCoursewareZoomMinimum + kCoursewareZoomTolerance)
        return;
    m_previousScale = m_scale;
    m_scale = kCoursewareZoomMinimum;
    applyScale();
}

void KivoCoursewareZoomAbility::saveScrollRatio()
{
    m_horizontalRatio = coursewareZoomBarRatio(m_area->horizontalScrollBar());
    m_verticalRatio = coursewareZoomBarRatio(m_area->verticalScrollBar());
}

void KivoCoursewareZoomAbility::setScrollMode(bool on)
{
    if (m_scrollMode == on)
        return;
    if (!on) {
        const QSize size(qRound(m_content->width() / m_scale), qRound(m_content->height() / m_scale));
        m_area->setFixedSize(size);
        m_content->setFixedSize(size);
    } else if (QGraphicsObject *item = coursewareZoomGraphicsItem(m_item)) {
        item->setScale(kCoursewareZoomMinimum);
        item->setTransformOriginPoint(m_transformOrigin);
    }
    m_scrollMode = on;
    applyScale();
}

bool KivoCoursewareZoomAbility::isScrollMode() const
{
    return m_scrollMode;
}

void KivoCoursewareZoomAbility::applyScale()
{
    // Our own resizing scrolls the courseware: that must not reach the room as a member's scroll.
    m_content->suspendLocalScrollSync();
    updateScrollBarPolicy();
    emit scaleValueChanged(m_scale);
    if (m_scrollMode) {
        connectScrollRestore();
        const QSize base(qRound(m_content->width() / m_previousScale), qRound(m_content->height() / m_previousScale));
        m_content->setFixedSize(int(base.width() * m_scale), int(base.height() * m_scale));
    } else if (QGraphicsObject *item = coursewareZoomGraphicsItem(m_item)) {
        item->setScale(m_scale);
        item->setTransformOriginPoint(m_transformOrigin);
    }
    m_content->resumeLocalScrollSync();
}

void KivoCoursewareZoomAbility::updateScrollBarPolicy()
{
    if (!m_scrollMode)
        return;
    const bool zoomed = isZoomed();
    const Qt::ScrollBarPolicy policy = zoomed ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    m_area->setHorizontalScrollBarPolicy(policy);
    m_area->setVerticalScrollBarPolicy(policy);
    m_area->horizontalScrollBar()->setEnabled(zoomed);
    m_area->verticalScrollBar()->setEnabled(zoomed);
}

void KivoCoursewareZoomAbility::connectScrollRestore()
{
    connect(m_area->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            &KivoCoursewareZoomAbility::onHoriScrollRangeChanged, Qt::UniqueConnection);
    connect(m_area->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &KivoCoursewareZoomAbility::onVeriScrollRangeChanged, Qt::UniqueConnection);
}

void KivoCoursewareZoomAbility::onHoriScrollRangeChanged(int min, int max)
{
    Q_UNUSED(min)
    QScrollBar *bar = m_area->horizontalScrollBar();
    disconnect(bar, &QScrollBar::rangeChanged, this, &KivoCoursewareZoomAbility::onHoriScrollRangeChanged);
    bar->setValue(int(max * m_horizontalRatio));
}

void KivoCoursewareZoomAbility::onVeriScrollRangeChanged(int min, int max)
{
    Q_UNUSED(min)
    QScrollBar *bar = m_area->verticalScrollBar();
    disconnect(bar, &QScrollBar::rangeChanged, this, &KivoCoursewareZoomAbility::onVeriScrollRangeChanged);
    bar->setValue(int(max * m_verticalRatio));
}

void KivoCoursewareZoomAbility::onUpdateAfterResize()
{
    disconnect(this, &KivoCoursewareZoomAbility::updateAfterResize, this,
               &KivoCoursewareZoomAbility::onUpdateAfterResize);
    if (m_scrollMode) {
        connectScrollRestore();
        const QSize s = size();
        const QSize scaled(int(s.width() * m_scale), int(s.height() * m_scale));
        if (!isZoomed())
            m_area->setFixedSize(scaled);
        m_content->setFixedSize(scaled);
    } else if (QGraphicsObject *item = coursewareZoomGraphicsItem(m_item)) {
        item->setScale(m_scale);
        item->setTransformOriginPoint(m_transformOrigin);
    }
    const QScrollBar *horizontal = m_area->horizontalScrollBar();
    const QScrollBar *vertical = m_area->verticalScrollBar();
    onHoriScrollRangeChanged(horizontal->minimum(), horizontal->maximum());
    onVeriScrollRangeChanged(vertical->minimum(), vertical->maximum());
}

void KivoCoursewareZoomAbility::setAnchor(const QPointF &scenePos)
{
    QGraphicsObject *item = coursewareZoomGraphicsItem(m_item);
    QGraphicsScene *scene = item ? item->scene() : nullptr;
    if (!scene)
        return;
    const QRectF rect = scene->sceneRect();
    m_horizontalRatio = scenePos.x() > 0 && rect.width() > 0 ? scenePos.x() / rect.width() : 1.0;
    m_verticalRatio = scenePos.y() > 0 && rect.height() > 0 ? scenePos.y() / rect.height() : 1.0;
}

void KivoCoursewareZoomAbility::anchorAtSceneCentre()
{
    QGraphicsObject *item = coursewareZoomGraphicsItem(m_item);
    if (item && item->scene())
        setAnchor(item->scene()->sceneRect().center());
}

bool KivoCoursewareZoomAbility::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this) {
        if (event->type() == QEvent::Resize) {
            const QSize newSize = static_cast<QResizeEvent *>(event)->size();
            m_area->setFixedSize(newSize);
            m_content->setFixedSize(newSize);
            connect(this, &KivoCoursewareZoomAbility::updateAfterResize, this,
                    &KivoCoursewareZoomAbility::onUpdateAfterResize,
                    Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
            emit updateAfterResize(QPrivateSignal());
        }
        return QWidget::eventFilter(watched, event);
    }
    if (watched == m_item && m_item && m_zoomEnabled && filterItemEvent(event))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool KivoCoursewareZoomAbility::filterItemEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
        if (m_scale > kCoursewareZoomMinimum) {
            m_savedCursor = cursor();
            setCursor(Qt::OpenHandCursor);
            m_dragStart = static_cast<QGraphicsSceneMouseEvent *>(event)->pos();
        }
        return false;
    case QEvent::GraphicsSceneMouseRelease:
        if (m_scale > kCoursewareZoomMinimum) {
            m_dragStart = QPointF(-1, -1);
            setCursor(m_savedCursor);
        }
        return false;
    case QEvent::GraphicsSceneMouseMove: {
        if (!m_panChecker || !m_panChecker())
            return false;
        if (m_scale <= kCoursewareZoomMinimum || m_scale >= kCoursewareZoomMaximum + 1e-4)
            return false;
        if (m_dragStart.x() <= 0 || m_dragStart.y() <= 0)
            return false;
        const QPointF p = static_cast<QGraphicsSceneMouseEvent *>(event)->pos();
        const QPointF delta = m_dragStart - p;
        m_dragStart = QPointF(-1, -1);
        if (p.x() < width() && p.y() < height()) {
            m_dragStart = p;
            panBy(delta);
        }
        return false;
    }
    case QEvent::GraphicsSceneWheel: {
        auto *wheel = static_cast<QGraphicsSceneWheelEvent *>(event);
        if (wheel->modifiers() != Qt::ControlModifier)
            return false;
        m_transformOrigin = wheel->pos();
        setAnchor(wheel->scenePos());
        if (wheel->delta() < 0)
            zoomOut();
        else
            zoomIn();
        wheel->ignore();
        return true;
    }
    default:
        return false;
    }
}

void KivoCoursewareZoomAbility::panBy(const QPointF &delta)
{
    bool horizontalTaken = false;
    bool verticalTaken = false;
    const CoursewareModel courseware = m_content->courseware();
    KivoCoursewareCanvasView *canvas = m_content->canvasView();
    if (courseware && courseware->isEnabled() && canvas) {
        const int mode = courseware->scrollMode();
        if ((mode & 4) && canvas->isScrollBarEnabled(Qt::Horizontal)) {
            if (KivoFloatScrollBar *bar = canvas->scrollBar(Qt::Horizontal)) {
                bar->setValue(int(bar->value() + delta.x()));
                horizontalTaken = true;
            }
        }
        if ((mode & 2) && canvas->isScrollBarEnabled(Qt::Vertical)) {
            if (KivoFloatScrollBar *bar = canvas->scrollBar(Qt::Vertical)) {
                bar->setValue(int(bar->value() + delta.y()));
                verticalTaken = true;
            }
        }
    }
    if (!horizontalTaken && width() > 0) {
        QScrollBar *bar = m_area->horizontalScrollBar();
        bar->setValue(int(bar->value() + bar->maximum() * delta.x() / width()));
    }
    if (!verticalTaken && height() > 0) {
        QScrollBar *bar = m_area->verticalScrollBar();
        bar->setValue(int(bar->value() + bar->maximum() * delta.y() / height()));
    }
}
