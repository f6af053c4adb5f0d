/*
 * Runs the region selection from a full-screen window. create() registers one view with the room
 * service, beginSelect() builds the rectangle, and a zero timer gives it its first place. From
 * then on the event filter on the rectangle drives the rest: it reports the region, moves the tool
 * bar and reshapes the area that takes the mouse. endSelect() undoes this and is also run by
 * closing. s_regionViewOpen, shared by the static methods and the close and hide handlers, tells a
 * view in use from one that is merely still registered.
 */
#include "screenshare/kivoscreenshotview.h"

#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivoscreens.h"
#include "platform/oscompat/kivowindowing.h"
#include "screenshare/kivoscreenshotselector.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTimer>
#include <QtMath>

namespace {

const char *const kModule = "Screenshot";
// The corner radius of the region tool bar's plate.
constexpr qreal kToolBarRadius = 8;
bool s_regionViewOpen = false;

KivoRoomService *screenshotRoomService()
{
    return KivoCoreService::instance()->roomService();
}

// The built-in cursor: an arrow whose tip sits at the hot spot (15, 23) of a 29 x 45 picture.
QPixmap screenshotCursorPicture()
{
    QPixmap picture(29, 45);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    arrow.moveTo(15, 23);
    arrow.lineTo(15, 40);
    arrow.lineTo(19, 36);
    arrow.lineTo(22, 43);
    arrow.lineTo(25, 42);
    arrow.lineTo(22, 35);
    arrow.lineTo(27, 35);
    arrow.closeSubpath();
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(Qt::black);
    painter.drawPath(arrow);
    return picture;
}

} // namespace

// Replaces a registered view that was closed or hidden, but answers null while one is in use. The
// registration is tested again under the lock, so two callers cannot both pass the test and
// register a view.
KivoScreenshotView *KivoScreenshotView::create()
{
    KivoRoomService *service = screenshotRoomService();
    if (!service) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] no room service");
        return nullptr;
    }
    if (!s_regionViewOpen && service->screenshotView())
        destroy();
    static QMutex mutex;
    QMutexLocker locker(&mutex);
    if (service->screenshotView())
        return nullptr;
    // Set before construction because the constructor already shows the view.
    s_regionViewOpen = true;
    auto *view = new KivoScreenshotView;
    service->setScreenshotView(view);
    return view;
}

void KivoScreenshotView::destroy()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (s_regionViewOpen)
        return;
    KivoRoomService *service = screenshotRoomService();
    if (!service)
        return;
    if (QWidget *view = service->screenshotView()) {
        // Deletion waits for the event loop, so a handler of the view that is still running can
        // return. The registration is dropped at once, which lets create() go on to register a
        // successor in the same call.
        view->deleteLater();
        service->setScreenshotView(nullptr);
    }
}

KivoScreenshotView::KivoScreenshotView()
    : QWidget(nullptr)
{
    setWindowFlags(windowFlags() | Qt::SubWindow | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    m_backgroundLabel = new QLabel(this);
    m_backgroundLabel->setAlignment(Qt::AlignCenter);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_backgroundLabel);

    setCursorImage(QString());
    showFullScreen();
    stayOnTop(true);
    const QPoint cursor = KivoScreens::cursorPosition();
    emit cursorPosChange(cursor.x(), cursor.y());
    KIVO_LOG(kModule, "[%s][%s] construct");
}

KivoScreenshotView::~KivoScreenshotView()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // The selector is a child widget held by a shared pointer: let go of it before the children go.
    if (m_selector)
        m_selector->removeEventFilter(this);
    m_selector.reset();
    m_background.reset();
    KivoRoomService *service = screenshotRoomService();
    // A view deleted late by destroy() may find its successor registered already; the comparison
    // keeps it from removing that one.
    if (service && service->screenshotView() == this)
        service->setScreenshotView(nullptr);
}

void KivoScreenshotView::exit()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (m_toolBar)
        m_toolBar->close();
    close();
}

// Takes over the bar as a child, so its position is relative to the view. Null or the present bar
// changes nothing, and a replaced bar is closed and deleted from the event loop. The new one stays
// hidden until adjustToolBarGeometry shows it.
void KivoScreenshotView::setToolBar(QWidget *bar)
{
    if (!bar || bar == m_toolBar)
        return;
    if (m_toolBar) {
        m_toolBar->close();
        m_toolBar->deleteLater();
    }
    m_toolBar = bar;
    bar->setParent(this);
    bar->hide();
}

QWidget *KivoScreenshotView::toolBar() const
{
    return m_toolBar;
}

KivoScreenshotSelector *KivoScreenshotView::selector() const
{
    return m_selector.data();
}

void KivoScreenshotView::clearBackground()
{
    m_backgroundLabel->setPixmap(QPixmap());
    m_background.reset();
}

void KivoScreenshotView::setTransparent(bool transparent)
{
    KIVO_LOG(kModule, "[%s][%s] %d", transparent ? 1 : 0);
    // Refused before beginSelect() and after endSelect(), and then no signal is sent.
    if (!m_selecting) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] NOT ready for live");
        return;
    }
    m_backgroundLabel->setVisible(!transparent);
    if (m_selector) {
        m_selector->clearBackground();
        m_selector->setTransparent(transparent);
    }
    // Has to follow the label's change of visibility, which decides whether the whole view takes
    // the mouse.
    updateInputRegion();
    emit transparentStateChanged(transparent);
}

// Shifts the screens so that the leftmost and topmost origins become 0, then unites them. With
// 1920 x 1080 screens at x = -1920 and x = 0, both at ratio 1, the shift is -1920, they land at 0
// and 1920, and the union is 3840 x 1080. Screens reporting a ratio of zero are left out of the
// union.
QRect KivoScreenshotView::spanRect()
{
    if (!m_spanRect.isEmpty())
        return m_spanRect;
    const QList<KivoScreenInfo> screens = KivoScreens::screens();
    int shiftX = 0;
    int shiftY = 0;
    for (const KivoScreenInfo &screen : screens) {
        shiftX = qMin(shiftX, screen.geometry.x());
        shiftY = qMin(shiftY, screen.geometry.y());
    }
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    for (const KivoScreenInfo &screen : screens) {
        if (qFuzzyIsNull(screen.devicePixelRatio))
            continue;
        const QRect device(screen.geometry.x() - shiftX, screen.geometry.y() - shiftY,
                           static_cast<int>(screen.geometry.width() * screen.devicePixelRatio),
                           static_cast<int>(screen.geometry.height() * screen.devicePixelRatio));
        left = qMin(left, device.left());
        top = qMin(top, device.top());
        right = qMax(right, device.right());
        bottom = qMax(bottom, device.bottom());
    }
    // right() and bottom() are inclusive in QRect, and so is this constructor: 0 to 3839 makes a
    // width of 3840.
    const QRect united(QPoint(left, top), QPoint(right, bottom));
    m_spanRect = QRect(QApplication::desktop()->pos(), united.size());
    return m_spanRect;
}

void KivoScreenshotView::spanAllScreens(bool frameless)
{
    if (KivoScreens::count() <= 1)
        return;
    setUpdatesEnabled(false);
    // Changing the flags of a shown window makes Qt hide it, and the hide event would clear
    // s_regionViewOpen. With the hidden state set beforehand Qt skips that hide, and the show()
    // below still takes effect.
    setAttribute(Qt::WA_WState_Hidden, true);
    if (frameless) {
        setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
        show();
        // Only the frameless form is stretched over all screens; the other branch just has the
        // span computed.
        setGeometry(spanRect());
    } else {
        setWindowFlags(windowFlags() & ~Qt::FramelessWindowHint);
        show();
        spanRect();
    }
    stayOnTop(false);
    setAttribute(Qt::WA_WState_Hidden, false);
    setUpdatesEnabled(true);
}

void KivoScreenshotView::stayOnTop(bool isInit)
{
    // The view carries the stay-on-top hint from its creation; here it is shown and raised above
    // windows that came to the front since. The span is kept for the placement of the view.
    if (!isInit)
        spanRect();
    if (!isVisible())
        show();
    raise();
}

void KivoScreenshotView::stayOnTop()
{
    stayOnTop(false);
}

void KivoScreenshotView::adjustToolBarGeometry()
{
    if (!m_toolBar || !m_selector || !m_selecting)
        return;
    m_toolBar->show();
    // The size has to be settled before it is read for the placement below.
    m_toolBar->adjustSize();
    const QRect selected = m_selector->selectedRect();
    const int toolWidth = m_toolBar->width();
    const int toolHeight = m_toolBar->height();
    const QRect viewRect = rect();
    // Tries below the selection, then above it, then over its top edge, centred. In a view 1080
    // high with a bar of 50, below is chosen while selected.bottom() is under 1029, and above
    // while selected.top() is over 50. The 2 lines the bar up with the outer frame:
    // selected.right() of 1166 and a bar 200 wide give x = 968, and its last pixel is 1167, the
    // frame's own.
    if (selected.bottom() < viewRect.bottom() - toolHeight)
        m_toolBar->move(selected.right() - toolWidth + 2, selected.bottom() + 10);
    else if (viewRect.top() + toolHeight < selected.top())
        m_toolBar->move(selected.right() - toolWidth + 2, selected.top() - toolHeight - 10);
    else
        m_toolBar->move(selected.center().x() - toolWidth / 2, selected.top());
    m_toolBar->raise();
    updateInputRegion();
}

void KivoScreenshotView::updateInputRegion()
{
    const bool shown = m_selector && m_selector->isVisible();
    // A label without a pixmap does not count as a picture, so a view left visible over the bare
    // desktop still lets clicks through.
    const bool picture = m_backgroundLabel->isVisible() && !m_backgroundLabel->pixmap(Qt::ReturnByValue).isNull();
    if (!m_selecting || !shown || picture) {
        clearMask();
        kivoSetInputRegion(this, QRegion(), true);
        return;
    }
    // The selector gives its regions in its own coordinates, while input region and mask are in
    // the view's, hence the shift by its position.
    QRegion region = m_selector->inputRegion().translated(m_selector->pos());
    if (m_toolBar && m_toolBar->isVisible())
        region += m_toolBar->geometry();
    // Clicks inside the frame go to the desktop below. Where only the input can be shaped, the
    // frame and the tool bar are drawn whole under a compositing manager (their see-through
    // parts stay see-through); without one, see-through pixels would show black, so only what
    // is drawn opaque is shown. Elsewhere the window itself is cut to the region.
    if (!kivoSetInputRegion(this, region)) {
        setMask(region);
        return;
    }
    if (kivoIsCompositing()) {
        clearMask();
        return;
    }
    QRegion painted = m_selector->paintedRegion().translated(m_selector->pos());
    if (m_toolBar && m_toolBar->isVisible()) {
        QPainterPath bar;
        // The corners outside the plate's curve are see-through, so the mask follows the rounded
        // shape instead of the bar's full rectangle.
        bar.addRoundedRect(QRectF(m_toolBar->geometry()), kToolBarRadius, kToolBarRadius);
        painted += QRegion(bar.toFillPolygon().toPolygon());
    }
    setMask(painted);
}

void KivoScreenshotView::onCapturedWindowMoved(void *, int, int, int, int)
{
}

// Does nothing while a selector exists, so endSelect() must come before a new selection.
void KivoScreenshotView::beginSelect()
{
    if (m_selector)
        return;
    const QPoint cursor = KivoScreens::cursorPosition();
    m_selector.reset(new KivoScreenshotSelector(m_background, cursor.x(), cursor.y(), this));
    m_selector->unlockAspectRatio();
    m_selector->installEventFilter(this);
    // Runs once control is back in the event loop, after m_selecting is set below. The show event
    // of the rectangle then finds the view ready to place the tool bar and shape the input.
    QTimer::singleShot(0, this, &KivoScreenshotView::placeFirstSelection);
    // Set before readyForLive, because a slot that calls setTransparent() in answer would
    // otherwise be turned away.
    m_selecting = true;
    emit readyForLive();
    setCursor(Qt::ArrowCursor);
    adjustToolBarGeometry();
}

void KivoScreenshotView::placeFirstSelection()
{
    // The selection may have ended between the timer's start and this call.
    if (!m_selector)
        return;
    const QSize size(768, 432);
    // On a single screen the rectangle is centred: a 1920 x 1080 view puts it at (576, 324). With
    // several screens the middle of the view can fall on the border between two of them, so a
    // fixed place is used.
    const QRect first = KivoScreens::count() == 1 ? QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, rect())
                                                  : QRect(QPoint(400, 200), size);
    // Comes before show(), since the show event makes the filter report selectedRect(), which is
    // still null until a geometry is applied.
    m_selector->setSelectorGeometry(first);
    m_selector->show();
    m_selector->raise();
    raise();
}

void KivoScreenshotView::endSelect()
{
    if (!m_selector)
        return;
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (m_toolBar)
        m_toolBar->hide();
    // Cleared first, so that from here on setTransparent() and adjustToolBarGeometry() turn back.
    m_selecting = false;
    setCursorImage(QString());
    // The filter comes off before the selector is deleted, so events sent during its destruction
    // do not get back into this view. The mask and input region are then reset, because nothing
    // else would widen them again without a selector.
    m_selector->removeEventFilter(this);
    m_selector.reset();
    clearMask();
    kivoSetInputRegion(this, QRegion(), true);
    update();
}

void KivoScreenshotView::setCursorImage(const QString &path)
{
    QPixmap picture;
    if (!path.isEmpty())
        picture.load(path);
    else
        picture = screenshotCursorPicture();
    // The hot spot is fixed, so a picture loaded from a path must also have its tip at (15, 23).
    setCursor(QCursor(picture, 15, 23));
}

// Adds the desktop's origin in logical units, then scales by the selector's ratio and cuts
// fractions. With the origin at (0, 0) and a ratio of 1.5, (401, 201) 766 x 430 becomes (601, 301)
// 1149 x 645.
QRect KivoScreenshotView::selectionRegion(const QRect &selected) const
{
    const qreal appRatio = qApp->devicePixelRatio();
    const QPoint desktop = QApplication::desktop()->pos();
    const QPoint logicalTopLeft = selected.topLeft() + QPoint(qRound(desktop.x() / appRatio), qRound(desktop.y() / appRatio));
    const qreal scale = m_selector ? m_selector->devicePixelRatioF() : 1.0;
    return QRect(static_cast<int>(logicalTopLeft.x() * scale), static_cast<int>(logicalTopLeft.y() * scale),
                 static_cast<int>(selected.width() * scale), static_cast<int>(selected.height() * scale));
}

// Sees the selector's events before the selector does, and passes them on through the base class
// so that they are still handled there.
bool KivoScreenshotView::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_selector || watched != m_selector.data())
        return QWidget::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    // Qt has already marked the widget invisible when it sends Hide, so this gives the mouse back
    // to the whole view.
    if (type == QEvent::Hide)
        updateInputRegion();
    if (type != QEvent::MouseButtonRelease && type != QEvent::Move && type != QEvent::Resize && type != QEvent::Show)
        return QWidget::eventFilter(watched, event);

    const QRect region = selectionRegion(m_selector->selectedRect());
    const qreal scale = m_selector->devicePixelRatioF();
    if (!qFuzzyCompare(scale, 1.0) && !qFuzzyCompare(scale, 2.0)) {
        // Fractional scaling leaves traces of the moving rectangle: repaint around it.
        const QRect g = m_selector->geometry();
        // Four strips of 200 pixels around the rectangle: for (400, 200) 768 x 432 the left one is
        // (200, 0) 200 x 832.
        update(QRect(g.left() - 200, g.top() - 200, 200, g.height() + 400));
        update(QRect(g.right(), g.top() - 200, 200, g.height() + 400));
        update(QRect(g.left() - 200, g.top() - 200, g.width() + 400, 200));
        update(QRect(g.left() - 200, g.bottom(), g.width() + 400, 200));
    }
    // Moves and resizes are not reported, so listeners hear of a drag once, when the button is
    // released.
    if (type == QEvent::MouseButtonRelease || type == QEvent::Show)
        emit selectorChange(region);
    adjustToolBarGeometry();
    // The call above returns early when there is no tool bar, and the input region must follow the
    // rectangle then too.
    updateInputRegion();
    return QWidget::eventFilter(watched, event);
}

void KivoScreenshotView::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // Presses on the rectangle arrive here as well, because its base handler ignores them. The bar
    // is raised last so that it stays above the rectangle where they overlap.
    if (m_selector)
        m_selector->raise();
    if (m_toolBar)
        m_toolBar->raise();
}

void KivoScreenshotView::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
}

void KivoScreenshotView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
}

void KivoScreenshotView::mouseMoveEvent(QMouseEvent *event)
{
    emit cursorPosChange(event->pos().x(), event->pos().y());
    if (KivoScreenshotSelector::isSelectorShown())
        stayOnTop(false);
    QWidget::mouseMoveEvent(event);
}

void KivoScreenshotView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        KIVO_LOG(kModule, "[%s][%s] request escape hotkey");
        // The number is the address of the event, not a key code. It is valid only until this
        // handler returns, so a queued slot must not turn it back into a pointer. The view does
        // not close itself here.
        emit escapeRequested(static_cast<qulonglong>(reinterpret_cast<quintptr>(event)));
        event->accept();
        return;
    }
    event->ignore();
    QWidget::keyPressEvent(event);
}

void KivoScreenshotView::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Several closes send finished() once. It goes out before endSelect(), so slots can still read
    // the selector and its region. As s_regionViewOpen is normally still set then, a slot that
    // calls destroy() directly has no effect.
    if (!m_finished) {
        m_finished = true;
        KIVO_LOG(kModule, "[%s][%s] emit finished");
        emit finished();
    }
    endSelect();
    if (m_toolBar)
        m_toolBar->close();
    // From here create() may discard this view and register a new one.
    s_regionViewOpen = false;
}

void KivoScreenshotView::hideEvent(QHideEvent *event)
{
    // A hidden view counts as no longer in use, so the next create() replaces it even if it was
    // never closed.
    s_regionViewOpen = false;
    QWidget::hideEvent(event);
}
