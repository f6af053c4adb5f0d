/*
 * Lets the user move and resize a framed rectangle inside its parent view. A mouse move with no
 * button down classifies the cursor's place and fixes the opposite corner as the anchor; a drag
 * then either spans a new rectangle from that anchor to the cursor or shifts the whole one. Both
 * end in boundedRect and applyGeometry, which stores the selection before the widget moves,
 * because the move and resize events make the view read it. Classification depends on
 * s_selectorShown, one flag for the process, set on show and cleared on hide, close and
 * destruction.
 */
#include "screenshare/kivoscreenshotselector.h"

#include "platform/oscompat/kivolog.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QtMath>

namespace {

const char *const kModule = "Screenshot";
// Bottom of the blue title strip painted at the top of the rectangle.
constexpr int kTitleBottom = 22;
bool s_selectorShown = false;

// Converts 320 x 180 device pixels to Qt's logical units: a ratio of 2 gives 160 x 90, a ratio of
// 1.25 gives 256 x 144.
QSize selectorMinimumDeviceSize()
{
    const qreal ratio = qApp->devicePixelRatio();
    return QSize(qRound(320 / ratio), qRound(180 / ratio));
}

} // namespace

KivoScreenshotSelector::KivoScreenshotSelector(const QSharedPointer<QImage> &background, int x, int y, QWidget *view)
    : QWidget(view)
    , m_background(background)
    , m_anchor(x, y)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(windowFlags() | Qt::NoDropShadowWindowHint);
    setMouseTracking(true);
    setMinimumSize(selectorMinimumDeviceSize());

    m_backgroundLabel = new QLabel(this);
    m_backgroundLabel->setAlignment(Qt::AlignCenter);
    // The label covers all but a one pixel margin, so it needs tracking as well; otherwise moves
    // without a button would stop at it and never reach hitTest.
    m_backgroundLabel->setMouseTracking(true);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_backgroundLabel);
    // An explicitly hidden child stays hidden when its parent is shown, so the rectangle appears
    // only once it has been given a geometry and shown by itself.
    hide();
}

KivoScreenshotSelector::~KivoScreenshotSelector()
{
    // The base destructor hides a visible widget, but by then the hideEvent override is no longer
    // called, so the flag has to be cleared here.
    s_selectorShown = false;
}

bool KivoScreenshotSelector::isSelectorShown()
{
    return s_selectorShown;
}

void KivoScreenshotSelector::setTransparent(bool transparent)
{
    m_transparent = transparent;
    if (!transparent) {
        KIVO_LOG(kModule, "[%s][%s] show highlight view");
        m_backgroundLabel->show();
        setMinimumSize(320, 180);
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] make higlight view transparent");
    m_backgroundLabel->hide();
    // The selection is one pixel smaller than the widget on each side. The two extra pixels keep
    // it at the full minimum: at a ratio of 2 the widget stops at 162 x 92 and the selection at
    // 160 x 90.
    setMinimumSize(selectorMinimumDeviceSize() + QSize(2, 2));
}

void KivoScreenshotSelector::clearBackground()
{
    m_backgroundLabel->setPixmap(QPixmap());
    m_background.reset();
}

void KivoScreenshotSelector::unlockAspectRatio()
{
    m_aspectRatioLocked = false;
}

QRect KivoScreenshotSelector::selectedRect() const
{
    return m_selected;
}

QRegion KivoScreenshotSelector::inputRegion() const
{
    // The edge band reaches m_edge pixels in (the hit test's reach); the title strip is painted
    // from 4 to 22 pixels down.
    const int band = m_edge + 1;
    const QRect all = rect();
    // For a 768 x 432 rectangle the hole is 750 x 401 at (9, 22). Nine pixels are kept at the
    // sides because hitTest counts the offsets 0 to 8.
    return QRegion(all).subtracted(QRegion(all.adjusted(band, qMax(band, kTitleBottom), -band, -band)));
}

QRegion KivoScreenshotSelector::paintedRegion() const
{
    // The frame is 4 pixels wide; its title strip reaches kTitleBottom down.
    const QRect all = rect();
    return QRegion(all).subtracted(QRegion(all.adjusted(4, kTitleBottom, -4, -4)));
}

void KivoScreenshotSelector::applyGeometry(const QRect &bounded)
{
    // Must come before setGeometry: the view's event filter reads selectedRect() during the move
    // and resize events that call sends. A widget at (400, 200) of 768 x 432 selects (401, 201) of
    // 766 x 430.
    m_selected = QRect(bounded.x() + 1, bounded.y() + 1, bounded.width() - 2, bounded.height() - 2);
    setGeometry(bounded);
}

void KivoScreenshotSelector::setSelectorGeometry(const QRect &rect)
{
    applyGeometry(boundedRect(rect));
    update();
}

void KivoScreenshotSelector::onMouseChange(int x, int y)
{
    show();
    // Negative coordinates leave the geometry as it was, though the rectangle has been shown by
    // now.
    if (x < 0 || y < 0)
        return;
    // The cursor may cross the anchor, as the smaller coordinate becomes the origin: anchor (900,
    // 600) and cursor (500, 300) give (500, 300) of 400 x 300.
    const QRect spanned(qMin(x, m_anchor.x()), qMin(y, m_anchor.y()), qAbs(x - m_anchor.x()), qAbs(y - m_anchor.y()));
    applyGeometry(boundedRect(spanned));
}

// Grows the rectangle to the minimum first, since the pushes back into the parent depend on its
// final size. Growth keeps the top left corner, so it goes right and down. In a parent 1920 wide,
// x = 1800 with a width of 320 would end at 2120 and is moved to 1600.
QRect KivoScreenshotSelector::boundedRect(const QRect &rect) const
{
    const QWidget *parent = parentWidget();
    const int parentWidth = parent ? parent->width() : rect.width();
    const int parentHeight = parent ? parent->height() : rect.height();
    QRect r = rect;
    if (r.width() < minimumWidth())
        r.setWidth(minimumWidth());
    if (r.height() < minimumHeight())
        r.setHeight(minimumHeight());
    if (r.left() < 0)
        r.moveLeft(0);
    if (r.top() < 0)
        r.moveTop(0);
    if (r.x() + r.width() > parentWidth)
        r.moveLeft(parentWidth - r.width());
    if (r.y() + r.height() > parentHeight)
        r.moveTop(parentHeight - r.height());
    if (r.width() > parentWidth)
        r.setWidth(parentWidth);
    if (r.height() > parentHeight)
        r.setHeight(parentHeight);
    return r;
}

// Compares in the parent's coordinates, as geometry() does. The corners are tested before the
// edges because a corner point also lies near two edges. With no selector shown it answers
// HitInside and leaves the cursor alone.
KivoScreenshotSelector::HitRegion KivoScreenshotSelector::hitTest(const QPoint &pos)
{
    if (!s_selectorShown)
        return HitInside;
    const int x = pos.x();
    const int y = pos.y();
    const int l = geometry().left();
    const int t = geometry().top();
    const int r = l + width() - 1;
    const int b = t + height() - 1;
    const int m = m_edge;
    const bool nearLeft = l <= x && x <= l + m;
    const bool nearRight = r - m <= x && x <= r;
    const bool nearTop = t <= y && y <= t + m;
    const bool nearBottom = b - m <= y && y <= b;

    HitRegion region = HitInside;
    Qt::CursorShape shape = Qt::SizeAllCursor;
    if (nearLeft && nearTop) {
        region = HitTopLeft;
        shape = Qt::SizeFDiagCursor;
    } else if (nearRight && nearBottom) {
        region = HitBottomRight;
        shape = Qt::SizeFDiagCursor;
    } else if (nearLeft && nearBottom) {
        region = HitBottomLeft;
        shape = Qt::SizeBDiagCursor;
    } else if (nearRight && nearTop) {
        region = HitTopRight;
        shape = Qt::SizeBDiagCursor;
    } else if (nearLeft) {
        region = HitLeft;
        shape = Qt::SizeHorCursor;
    } else if (nearRight) {
        region = HitRight;
        // The top edge alone reaches only offsets 0 to 6, two less than the others, which leaves
        // more of the title strip for dragging.
        shape = Qt::SizeHorCursor;
    } else if (t <= y && y <= t + m - 2) {
        region = HitTop;
        shape = Qt::SizeVerCursor;
    } else if (nearBottom) {
        region = HitBottom;
        shape = Qt::SizeVerCursor;
    }
    setCursor(shape);
    return region;
}

QPoint KivoScreenshotSelector::viewPos(const QMouseEvent *event) const
{
    // The widget itself moves during a drag, so positions are taken in the parent's coordinates,
    // which stay still.
    return mapToParent(event->pos());
}

void KivoScreenshotSelector::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        // Vector from the cursor to the top left corner. Pressing at (410, 210) on a rectangle at
        // (400, 200) gives (-10, -10), so the grabbed point stays under the cursor.
        m_dragOffset = pos() - viewPos(event);
    }
    // The base handler ignores the event, which passes it on to the parent view; there the press
    // raises the rectangle and the tool bar.
    QWidget::mousePressEvent(event);
}

void KivoScreenshotSelector::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = false;
        if (m_region != HitInside)
            setCursor(Qt::SizeAllCursor);
        KIVO_LOG(kModule, "[%s][%s] selector geometry: (%d, %d), (%d * %d)", x(), y(), width(), height());
    }
    QWidget::mouseReleaseEvent(event);
}

void KivoScreenshotSelector::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClick();
    QWidget::mouseDoubleClickEvent(event);
}

void KivoScreenshotSelector::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = viewPos(event);
    if (!(event->buttons() & Qt::LeftButton)) {
        m_region = hitTest(p);
        // These are one past the last pixel, so that the distance from the anchor to the opposite
        // side equals the full width or height.
        const int right = x() + width();
        const int bottom = y() + height();
        switch (m_region) {
        case HitTop:
        case HitTopLeft:
            m_anchor = QPoint(right, bottom);
            break;
        case HitLeft:
        case HitBottomLeft:
            m_anchor = QPoint(right, y());
            break;
        case HitTopRight:
            m_anchor = QPoint(x(), bottom);
            break;
        default:
            m_anchor = QPoint(x(), y());
            break;
        }
        QWidget::mouseMoveEvent(event);
        return;
    }
    // A held button counts only if its press was recorded here; without it m_dragOffset would be
    // out of date.
    if (!m_pressed) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // The region and anchor stay as the last move without a button left them. An edge drag passes
    // the far side for the other axis, so that size is kept: with the left edge of (400, 200) 768
    // x 432 the anchor is (1168, 200), and a cursor at x = 300 gives (300, 200) 868 x 432.
    switch (m_region) {
    case HitTop:
        onMouseChange(x(), p.y());
        break;
    case HitBottom:
        onMouseChange(x() + width(), p.y());
        break;
    case HitLeft:
    case HitRight:
        onMouseChange(p.x(), y() + height());
        break;
    case HitInside: {
        applyGeometry(boundedRect(QRect(p + m_dragOffset, size())));
        // Accepted and kept from the base handler, so moving the whole rectangle does not reach
        // the view's mouseMoveEvent, while resizing does.
        event->accept();
        return;
    }
    default:
        onMouseChange(p.x(), p.y());
        break;
    }
    QWidget::mouseMoveEvent(event);
}

void KivoScreenshotSelector::enterEvent(QEvent *event)
{
    setCursor(Qt::SizeAllCursor);
    QWidget::enterEvent(event);
}

void KivoScreenshotSelector::leaveEvent(QEvent *event)
{
    setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}

void KivoScreenshotSelector::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor band(Qt::white);
    band.setAlphaF(0.01);
    // An 8 pixel pen centred 4 pixels in covers the outer 8 pixels with a barely visible tint. The
    // blue frame, drawn afterwards, covers the outer 4 of them.
    painter.setPen(QPen(QBrush(band), 8, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRect(4, 4, width() - 8, height() - 8);
    const QColor blue(QStringLiteral("#0a84fe"));
    painter.setPen(QPen(QBrush(blue), 4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(2, 2, width() - 4, height() - 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(blue);
    // Fills rows 4 to 21, so the strip ends where paintedRegion and inputRegion expect it. Change
    // kTitleBottom rather than this height.
    painter.drawRect(4, 4, width() - 8, kTitleBottom - 4);
}

void KivoScreenshotSelector::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    emit posChange(x(), y());
}

void KivoScreenshotSelector::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QScreen *primary = QGuiApplication::primaryScreen();
    const qreal ratio = primary ? primary->devicePixelRatio() : 1.0;
    // Reports device pixels by the primary screen's ratio, whichever screen the rectangle is on,
    // and cuts fractions: 433 at 1.5 gives 649.
    emit sizeChange(static_cast<int>(width() * ratio), static_cast<int>(height() * ratio));
}

void KivoScreenshotSelector::closeEvent(QCloseEvent *event)
{
    s_selectorShown = false;
    QWidget::closeEvent(event);
}

void KivoScreenshotSelector::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepting keeps a right click from passing on to the parent view.
    event->accept();
}

void KivoScreenshotSelector::showEvent(QShowEvent *event)
{
    s_selectorShown = true;
    QWidget::showEvent(event);
}

void KivoScreenshotSelector::hideEvent(QHideEvent *event)
{
    s_selectorShown = false;
    m_anchor = QPoint(0, 0);
    m_dragOffset = QPoint(0, 0);
    // From here selectedRect() is null until a new geometry is applied.
    m_selected = QRect();
    QWidget::hideEvent(event);
}

void KivoScreenshotSelector::quitScreenshot()
{
    KIVO_LOG(kModule, "[%s][%s] quit for 1ms delay");
    QTimer::singleShot(1, this, [this]() {
        // Closing the view ends the selection and deletes this selector, so the parent is fetched
        // first and no member is touched after close(). The timer lets a handler of this widget
        // return before that happens, and is dropped if the selector is destroyed earlier.
        QWidget *view = parentWidget();
        close();
        if (view)
            view->close();
    });
}
