/*
 * Builds a frameless window from two nested layouts: the outer one leaves room for the shadow, the
 * container stacks title bar and central widget. A left press either starts a border resize, when
 * it lies on an enabled edge, or goes to the body mover. Border drags and other resizes pass
 * through constrainedSize() to hold the ratio. An attached model is applied when it changes, and
 * the user's moves and resizes are reported back to it. m_adjusting marks geometry changes made by
 * the code itself, so that they are not corrected again.
 */
#include "platform/kivoutils/kivowindow.h"

#include "platform/kivoutils/kivomovableability.h"
#include "platform/kivoutils/kivopowerwatcher.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"

#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QMouseEvent>
#include <QVBoxLayout>

KIVO_UTILS_BEGIN_NAMESPACE

namespace {
constexpr int kResizeGrip = 4;
}

KivoWindow::KivoWindow(const QString &skinOrName, Flags flags, QWidget *parent, AspectRatioFlag aspectRatioFlag)
    : KivoWidget(skinOrName, parent)
    , m_flags(flags)
    , m_aspectFlag(aspectRatioFlag)
{
    Qt::WindowFlags wf = Qt::Window | Qt::FramelessWindowHint;
    if (flags & KivoUtils::WindowTool)
        wf |= Qt::Tool;
    setWindowFlags(wf);

    m_outer = new QVBoxLayout(this);
    m_outer->setSpacing(0);
    m_container = new QFrame(this);
    m_container->setObjectName(QStringLiteral("container"));
    m_outer->addWidget(m_container);
    m_containerLayout = new QVBoxLayout(m_container);
    m_containerLayout->setContentsMargins(0, 0, 0, 0);
    m_containerLayout->setSpacing(0);

    if (flags & KivoUtils::WindowTitleBar) {
        m_titleBar = new KivoTitleBar(m_container, this, true);
        const bool minMax = flags & KivoUtils::WindowMinMax;
        m_titleBar->setButtonsVisible(minMax, minMax, true);
        m_containerLayout->addWidget(m_titleBar);
        connect(m_titleBar->movableAbility(), &KivoMovableAbility::dragMoving, this, &KivoWindow::dragMoving);
        connect(m_titleBar->movableAbility(), &KivoMovableAbility::dragMoved, this, &KivoWindow::dragMoved);
    }
    // Keeps the title bar at the top while there is no central widget; setupCentralWidget()
    // deletes it.
    m_containerLayout->addStretch(1);

    m_bodyMover = new KivoMovableAbility(nullptr, this);
    m_bodyMover->setParent(this);
    connect(m_bodyMover, &KivoMovableAbility::dragMoving, this, &KivoWindow::dragMoving);
    connect(m_bodyMover, &KivoMovableAbility::dragMoved, this, &KivoWindow::dragMoved);
    // Must follow the creation of m_bodyMover, which setDragable() uses directly.
    setDragable(flags & KivoUtils::WindowDragable);

    if (flags & KivoUtils::WindowShadow) {
        m_shadowMargin = KivoWindowShadowEffect::toLimitedBlurRadius(16, false);
        if (m_shadowMargin > 0) {
            setAttribute(Qt::WA_TranslucentBackground);
            m_shadow = new KivoWindowShadowEffect(this, m_shadowMargin, false, false);
        }
    }
    if (flags & KivoUtils::WindowResizable)
        enableBorderResize(true);
    updateMargins();

    QString sheet;
    // The skin's own sheet wins; the general one is asked for only when the first query fails.
    if (KivoThemer::instance()->queryStyleSheet(skinOrName, sheet)
        || KivoThemer::instance()->queryStyleSheet(QStringLiteral("kivowindow"), sheet))
        setStyleSheet(sheet);

    connect(KivoPowerWatcher::instance(), &KivoPowerWatcher::suspending, this, &KivoWindow::apmSuspend);
    // m_model is read when the drag ends, so this one connection also serves a model set later or
    // replaced.
    connect(this, &KivoWindow::dragMoved, this, [this](const QPoint &newPos, const QPoint &oldPos, bool unchanged) {
        if (m_model && !unchanged)
            m_model->userMoved(newPos, oldPos);
    });
}

KivoWindow::~KivoWindow()
{
    // The model may be held elsewhere and change later; its signal must not reach a window being
    // destroyed.
    disconnect(m_modelConnection);
}

KivoWindow::Flags KivoWindow::windowFlagsOfKivo() const
{
    return m_flags;
}

KivoTitleBar *KivoWindow::titleBar() const
{
    return m_titleBar;
}

QWidget *KivoWindow::centralWidget() const
{
    return m_central.data();
}

QFrame *KivoWindow::container() const
{
    return m_container;
}

void KivoWindow::setupCentralWidget(QWidget *widget, bool install)
{
    // Installing the central widget again changes nothing (it must not enter the layout twice).
    if (install && widget && widget == m_central)
        return;
    // A null widget, or install set to false with any widget, also takes the current one out. It
    // is left hidden and without a parent, so the caller must keep or delete it.
    if (m_central && (!install || widget != m_central)) {
        QWidget *old = m_central;
        m_containerLayout->removeWidget(old);
        old->hide();
        old->setParent(nullptr);
        m_central = nullptr;
    }
    if (!install || !widget)
        return;
    // replace the stretch that keeps the title bar on top
    for (int i = m_containerLayout->count() - 1; i >= 0; --i) {
        // Counting down keeps the remaining indexes valid, and takeAt() hands over ownership,
        // hence the delete.
        if (m_containerLayout->itemAt(i)->spacerItem())
            delete m_containerLayout->takeAt(i);
    }
    widget->setParent(m_container);
    m_containerLayout->addWidget(widget, 1);
    widget->show();
    m_central = widget;
}

void KivoWindow::setFixedAspectRatio(const QSize &ratio)
{
    m_aspectRatio = ratio;
    // A ratio has no effect while the flag is none, so a usable ratio switches to width-led
    // sizing. An invalid or empty one lifts the constraint and leaves the size alone.
    if (m_aspectFlag == KivoUtils::AspectRatioNone && ratio.isValid() && !ratio.isEmpty())
        m_aspectFlag = KivoUtils::AspectRatioByWidth;
    if (ratio.isValid() && !ratio.isEmpty())
        resize(constrainedSize(size()));
}

QSize KivoWindow::fixedAspectRatio() const
{
    return m_aspectRatio;
}

void KivoWindow::setAspectRatioFlag(AspectRatioFlag flag)
{
    // Does not resize at once; the flag counts from the next resize on.
    m_aspectFlag = flag;
}

KivoWindow::AspectRatioFlag KivoWindow::aspectRatioFlag() const
{
    return m_aspectFlag;
}

// Keeps one side of the wanted size and computes the other, leaving the shadow margins, and in
// content-only mode the title bar, out of the ratio. For 16:9, a margin of 8 and a title bar 30
// high, a width of 1600 gives a content of 1584x891 and a window height of 891 + 16 + 30 = 937.
QSize KivoWindow::constrainedSize(const QSize &wanted, bool byHeight) const
{
    if (!m_aspectRatio.isValid() || m_aspectRatio.isEmpty() || m_aspectFlag == KivoUtils::AspectRatioNone)
        return wanted;
    const int margins = 2 * m_shadowMargin;
    const int extraH = margins + ((m_aspectFlag & KivoUtils::AspectRatioContentOnly) && m_titleBar && m_titleBar->isVisibleTo(this)
                                      ? m_titleBar->height()
                                      : 0);
    // With both direction flags set, width decides unless the caller asks for height.
    const bool heightDecides = byHeight || ((m_aspectFlag & KivoUtils::AspectRatioByHeight) && !(m_aspectFlag & KivoUtils::AspectRatioByWidth));
    if (heightDecides) {
        const int contentH = qMax(1, wanted.height() - extraH);
        const int w = qRound(qreal(contentH) * m_aspectRatio.width() / m_aspectRatio.height()) + margins;
        return QSize(w, wanted.height());
    }
    const int contentW = qMax(1, wanted.width() - margins);
    const int h = qRound(qreal(contentW) * m_aspectRatio.height() / m_aspectRatio.width()) + extraH;
    return QSize(wanted.width(), h);
}

void KivoWindow::setDragable(bool dragable)
{
    m_dragable = dragable;
    // Dragging by the body needs both switches; the title bar depends on m_movable alone.
    m_bodyMover->enableMove(dragable && m_movable);
}

bool KivoWindow::isDragable() const
{
    return m_dragable;
}

void KivoWindow::setMovable(bool movable)
{
    m_movable = movable;
    m_bodyMover->enableMove(m_dragable && movable);
    if (m_titleBar)
        m_titleBar->setMoveable(movable);
}

bool KivoWindow::isMovable() const
{
    return m_movable;
}

void KivoWindow::disableSystemMove()
{
    // Moves are always done by the library here; nothing to switch off.
}

void KivoWindow::setTitleHeight(int height)
{
    if (m_titleBar)
        m_titleBar->setFixedHeight(height);
}

void KivoWindow::setTitle(const QString &title)
{
    setWindowTitle(title);
    if (m_titleBar)
        m_titleBar->setTitle(title);
}

void KivoWindow::setCloseAction(int action)
{
    if (m_titleBar)
        m_titleBar->setCloseAction(action);
}

void KivoWindow::setWindowModel(const WindowModel &model)
{
    // The former model is cut off first, or both would drive the window.
    disconnect(m_modelConnection);
    m_model = model;
    if (!model)
        return;
    m_modelConnection = connect(model.data(), &KivoWindowModel::modelChanged, this, &KivoWindow::applyModel);
    applyModel();
}

WindowModel KivoWindow::windowModel() const
{
    return m_model;
}

void KivoWindow::applyModel()
{
    // The calls below may lead back to modelChanged; the flag stops a second pass, and also holds
    // off the model while a border drag sets the geometry.
    if (!m_model || m_adjusting)
        return;
    m_adjusting = true;
    // An empty title, an invalid size or a null bounding rectangle leaves the window's own value
    // in place.
    if (!m_model->title().isEmpty())
        setTitle(m_model->title());
    if (m_model->size().isValid())
        resize(m_model->size());
    if (m_model->minimumSize().isValid())
        setMinimumSize(m_model->minimumSize());
    move(m_model->pos());
    if (!m_model->boundingRect().isNull())
        setBoundingRect(m_model->boundingRect());
    setEnabled(m_model->isEnabled());
    setMovable(m_model->isMovable());
    // m_borders is passed on because the default argument would reset a narrower choice to all
    // borders.
    enableBorderResize(m_model->isResizable(), m_borders);
    setZValue(m_model->zOrder());
    // Only a window with a parent follows the model's visibility. QWidget's version is called
    // directly, so showRequest is not emitted.
    if (parentWidget())
        QWidget::setVisible(m_model->isVisible());
    m_adjusting = false;
}

void KivoWindow::enableBorderResize(bool enable, int borders)
{
    m_borderResize = enable;
    m_borders = borders;
    // Edge cursors need move events with no button pressed. Tracking that is already on stays on,
    // even when resizing is switched off.
    setMouseTracking(enable || hasMouseTracking());
    updateMargins();
}

bool KivoWindow::isBorderResizeEnabled() const
{
    return m_borderResize;
}

void KivoWindow::setActivable(bool activable)
{
    m_activable = activable;
    setAttribute(Qt::WA_ShowWithoutActivating, !activable);
    // Qt hides a shown window when its flags change, so the caller must show it again.
    setWindowFlag(Qt::WindowDoesNotAcceptFocus, !activable);
}

bool KivoWindow::isActivable() const
{
    return m_activable;
}

void KivoWindow::setClosableFunc(const KivoTitleBar::ClosableFunc &func)
{
    if (m_titleBar)
        m_titleBar->setClosableFunc(func);
}

int KivoWindow::shadowMargin() const
{
    return m_shadowMargin;
}

KivoWindowShadowEffect *KivoWindow::shadowEffect() const
{
    return m_shadow;
}

void KivoWindow::updateMargins()
{
    const int m = m_shadowMargin;
    m_outer->setContentsMargins(m, m, m, m);
}

void KivoWindow::setVisible(bool visible)
{
    if (visible)
        emit showRequest();
    KivoWidget::setVisible(visible);
}

void KivoWindow::hideEvent(QHideEvent *event)
{
    KivoWidget::hideEvent(event);
    emit hiddenRequest();
}

void KivoWindow::closeEvent(QCloseEvent *event)
{
    KivoWidget::closeEvent(event);
    if (event->isAccepted()) {
        // The model hears of the close before closed() is emitted; an ignored event leads to
        // neither.
        if (m_model)
            m_model->requestClose();
        emit closed();
    }
}

void KivoWindow::resizeEvent(QResizeEvent *event)
{
    KivoWidget::resizeEvent(event);
    if (m_adjusting || isMaximized() || isFullScreen())
        return;
    const QSize want = constrainedSize(size());
    if (want != size()) {
        // The corrected resize can re-enter this method; the flag makes the inner call return
        // early.
        m_adjusting = true;
        resize(want);
        m_adjusting = false;
    }
}

int KivoWindow::edgesAt(const QPoint &pos) const
{
    if (!m_borderResize || isMaximized() || isFullScreen())
        return 0;
    // The whole shadow margin serves as grip when it is wider than the minimum. With a grip of 4
    // and a width of 300, x from 0 to 3 is left and from 296 to 299 right; a corner sets two bits.
    const int grip = qMax(kResizeGrip, m_shadowMargin);
    int edges = 0;
    if (pos.x() < grip) edges |= KivoUtils::BorderLeft;
    if (pos.y() < grip) edges |= KivoUtils::BorderTop;
    if (pos.x() >= width() - grip) edges |= KivoUtils::BorderRight;
    if (pos.y() >= height() - grip) edges |= KivoUtils::BorderBottom;
    return edges & m_borders;
}

void KivoWindow::updateEdgeCursor(int edges)
{
    using namespace KivoUtils;
    if (!edges) {
        unsetCursor();
        return;
    }
    const bool l = edges & BorderLeft, r = edges & BorderRight, t = edges & BorderTop, b = edges & BorderBottom;
    // Corners are tested first, since the single-side tests would match them too.
    if ((l && t) || (r && b))
        setCursor(Qt::SizeFDiagCursor);
    else if ((r && t) || (l && b))
        setCursor(Qt::SizeBDiagCursor);
    else if (l || r)
        setCursor(Qt::SizeHorCursor);
    else
        setCursor(Qt::SizeVerCursor);
}

void KivoWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // An edge press belongs to the resize: the mover does not see it and actived is not
        // emitted.
        const int edges = edgesAt(event->pos());
        if (edges) {
            m_resizeEdges = edges;
            m_resizePressGlobal = event->globalPos();
            m_resizeStartGeometry = geometry();
            event->accept();
            return;
        }
        m_bodyMover->handleMouseEvent(event);
        emit actived(event->globalPos());
    }
    event->accept();
}

void KivoWindow::mouseMoveEvent(QMouseEvent *event)
{
    using namespace KivoUtils;
    if (m_resizeEdges) {
        // The global distance since the press is applied to the starting geometry, because local
        // positions shift as the left or top edge moves.
        const QPoint d = event->globalPos() - m_resizePressGlobal;
        QRect g = m_resizeStartGeometry;
        const QSize minS = minimumSize().expandedTo(QSize(2 * m_shadowMargin + 40, 2 * m_shadowMargin + 30));
        if (m_resizeEdges & BorderLeft) g.setLeft(qMin(g.left() + d.x(), g.right() - minS.width()));
        if (m_resizeEdges & BorderRight) g.setRight(qMax(g.right() + d.x(), g.left() + minS.width()));
        if (m_resizeEdges & BorderTop) g.setTop(qMin(g.top() + d.y(), g.bottom() - minS.height()));
        if (m_resizeEdges & BorderBottom) g.setBottom(qMax(g.bottom() + d.y(), g.top() + minS.height()));
        // When only the top or bottom edge is dragged, height must decide, or the ratio would set
        // it back from the unchanged width.
        const bool byHeight = !(m_resizeEdges & (BorderLeft | BorderRight));
        const QSize s = constrainedSize(g.size(), byHeight);
        // Dragging the top or left must keep the opposite edge in place. QRect's bottom is top +
        // height - 1, hence the + 1: bottom 299 and height 250 give top 50.
        if (m_resizeEdges & BorderTop)
            g.setTop(g.bottom() - s.height() + 1);
        if (m_resizeEdges & BorderLeft)
            g.setLeft(g.right() - s.width() + 1);
        g.setSize(s);
        m_adjusting = true;
        setGeometry(g);
        m_adjusting = false;
        event->accept();
        return;
    }
    if (m_bodyMover->handleMouseEvent(event)) {
        event->accept();
        return;
    }
    if (!(event->buttons() & Qt::LeftButton))
        updateEdgeCursor(edgesAt(event->pos()));
    KivoWidget::mouseMoveEvent(event);
}

void KivoWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_resizeEdges) {
        m_resizeEdges = 0;
        // The model gets the final size once, not each step of the drag.
        if (m_model)
            m_model->userResized(size());
        event->accept();
        return;
    }
    m_bodyMover->handleMouseEvent(event);
    event->accept();
}

void KivoWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange && m_model && !m_adjusting)
        m_model->setWindowState(int(windowState()), true);
    // The event also comes when activation is lost, hence the check.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        emit actived(QCursor::pos());
    KivoWidget::changeEvent(event);
}

bool KivoWindow::event(QEvent *event)
{
    return KivoWidget::event(event);
}

KIVO_UTILS_END_NAMESPACE
