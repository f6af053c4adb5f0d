/*
 * Drives the full-screen fades of two bars and their companion views by polling the pointer
 * instead of handling mouse events. A display mode change puts the widgets at their starting
 * opacity and starts or stops the timer; each tick turns the pointer position into a hover flag,
 * and step() weighs it against the "show" property to start a fade. That property changes when a
 * fade ends, not when it begins, which keeps the two directions from overlapping. Bars and views
 * must be registered first, because registration installs the opacity effect that the fades
 * animate.
 */
#include "roomwindow/kivoroomwindowanimation.h"

#include "platform/oscompat/kivotimescale.h"

#include <QCursor>
#include <QGraphicsOpacityEffect>
#include <QMenu>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QWidget>

namespace {

// Below 1.0, so a bar's effect stays enabled for as long as full screen lasts.
const double kBarOpacity = 0.96;
// Idle tick 50 still keeps the bars and tick 51 starts the hide, about 5.1 s at an unscaled 100 ms
// interval.
const int kIdleTicksKept = 50;

QGraphicsOpacityEffect *opacityOf(QWidget *widget)
{
    return widget ? qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect()) : nullptr;
}

// The effect works only while the widget is not fully opaque: an enabled effect repaints a
// part of its widget (a blinking cursor, a hovered button) without what lies beneath, so a
// see-through widget would darken with every such repaint.
void giveOpacityEffect(QWidget *widget)
{
    auto *effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(1.0);
    effect->setEnabled(false);
    QObject::connect(effect, &QGraphicsOpacityEffect::opacityChanged, effect,
                     [effect](qreal opacity) { effect->setEnabled(opacity < 1.0); });
    widget->setGraphicsEffect(effect);
}

// Sets the opacity (when the widget has an effect) and marks the widget shown.
void showAt(QWidget *widget, double opacity)
{
    if (!widget)
        return;
    if (QGraphicsOpacityEffect *effect = opacityOf(widget))
        effect->setOpacity(opacity);
    widget->setProperty("show", true);
}

// Tests the geometry alone, which a hidden widget can also satisfy, so callers check isVisible()
// first.
bool underCursor(QWidget *widget)
{
    return widget->rect().contains(widget->mapFromGlobal(QCursor::pos()));
}

} // namespace

KivoRoomWindowAnimation::KivoRoomWindowAnimation(QWidget *parent)
    : QObject(parent)
    , m_timer(this)
{
    m_timer.setInterval(kivoScaledMs(100));
    connect(&m_timer, &QTimer::timeout, this, &KivoRoomWindowAnimation::onAnimationTimeOut);
}

KivoRoomWindowAnimation::~KivoRoomWindowAnimation() = default;

void KivoRoomWindowAnimation::setTopToolbar(QWidget *toolbar)
{
    // Registering the same bar again must not install a second effect: setGraphicsEffect() deletes
    // the previous one, and a running fade would lose its target.
    if (!toolbar || toolbar == m_topToolbar)
        return;
    m_topToolbar = toolbar;
    toolbar->setProperty("show", true);
    giveOpacityEffect(toolbar);
}

void KivoRoomWindowAnimation::setToolbarContainer(QWidget *container)
{
    if (!container || container == m_container)
        return;
    m_container = container;
    container->setProperty("show", true);
    giveOpacityEffect(container);
}

void KivoRoomWindowAnimation::addFadeView(QWidget *view)
{
    if (!view || m_fadeViews.contains(view))
        return;
    giveOpacityEffect(view);
    m_fadeViews.append(view);
}

void KivoRoomWindowAnimation::addHoverWidget(QWidget *widget)
{
    // An entry that is null or whose widget is destroyed later stays in the list; each use skips
    // it.
    if (!m_hoverWidgets.contains(widget))
        m_hoverWidgets.append(widget);
}

int KivoRoomWindowAnimation::displayMode() const
{
    return m_displayMode;
}

int KivoRoomWindowAnimation::idleTicks() const
{
    return m_idleTicks;
}

QTimer *KivoRoomWindowAnimation::timer()
{
    return &m_timer;
}

QParallelAnimationGroup *KivoRoomWindowAnimation::runningGroup(bool show) const
{
    // Slot 0 holds the show fade and slot 1 the hide fade, as in startAnimation().
    return m_groups[show ? 0 : 1].data();
}

bool KivoRoomWindowAnimation::isBottomBarShown() const
{
    return m_bottomBarShown;
}

void KivoRoomWindowAnimation::setBottomBarShown(bool shown)
{
    if (shown == m_bottomBarShown)
        return;
    m_bottomBarShown = shown;
    emit bottomBarShownChanged(shown);
}

// Mode 0 is the normal window with opaque bars and no timer. Modes 1 and 2 begin with everything
// visible, so a hide needs a fresh run of idle ticks.
void KivoRoomWindowAnimation::onDisplayModeAdjusted(int mode)
{
    if (mode == m_displayMode)
        return;
    m_displayMode = mode;
    if (mode == 0) {
        restoreNormal();
        return;
    }
    // A fade begun in mode 1 may include the top bar. Mode 2 never fades that bar back in, so a
    // hide left running would leave it transparent.
    if (mode == 2) {
        for (int direction : { 1, 0 }) {
            if (m_groups[direction]) {
                m_groups[direction]->stop();
                m_groups[direction] = nullptr;
            }
        }
    }
    if (mode != 1 && mode != 2)
        return;
    showAt(m_container, kBarOpacity);
    showAt(m_topToolbar, kBarOpacity);
    setBottomBarShown(true);
    for (const QPointer<QWidget> &view : qAsConst(m_fadeViews)) {
        if (opacityOf(view))
            showAt(view, 1.0);
    }
    m_timer.start();
}

void KivoRoomWindowAnimation::restoreNormal()
{
    m_timer.stop();
    m_idleTicks = 0;
    for (QWidget *bar : { m_topToolbar.data(), m_container.data() }) {
        if (bar)
            bar->setProperty("show", true);
    }
    // Stopping comes before the opacities are set, or the next animation step would overwrite
    // them. A group stopped midway does not emit finished(), and its deletion is deferred, so the
    // slot is cleared by hand.
    for (int direction : { 1, 0 }) {
        if (m_groups[direction]) {
            m_groups[direction]->stop();
            m_groups[direction] = nullptr;
        }
    }
    showAt(m_topToolbar, 1.0);
    showAt(m_container, 1.0);
    setBottomBarShown(true);
    for (const QPointer<QWidget> &view : qAsConst(m_fadeViews)) {
        if (opacityOf(view))
            showAt(view, 1.0);
    }
}

void KivoRoomWindowAnimation::onAnimationTimeOut()
{
    auto *area = qobject_cast<QWidget *>(parent());
    if (!m_topToolbar || !m_container || !area)
        return;
    // Both areas are computed from sizes, taking the top bar to start at the parent's origin and
    // the container to touch its bottom edge. With a parent 800 high and a container 60 high, the
    // bottom area covers y 740 to 799.
    const QRect topRect(QPoint(0, 0), m_topToolbar->size());
    const QRect bottomRect(QPoint(0, area->height() - m_container->height()), m_container->size());
    const QPoint cursor = area->mapFromGlobal(QCursor::pos());
    const bool inBottom = bottomRect.contains(cursor);

    // Menus are looked up on each tick, so ones added later count too. An open menu can reach
    // beyond the bar, hence its own hover test.
    const QList<QMenu *> menus = m_container->findChildren<QMenu *>();
    bool menuHovered = false;
    for (QMenu *menu : menus) {
        if (menu->isVisible() && underCursor(menu))
            menuHovered = true;
    }
    bool extraHovered = false;
    for (const QPointer<QWidget> &widget : qAsConst(m_hoverWidgets)) {
        if (widget && widget->isVisible() && underCursor(widget))
            extraHovered = true;
    }
    const bool hover = inBottom || menuHovered || extraHovered;

    if (m_displayMode == 1) {
        const bool shown = m_topToolbar->property("show").toBool() || m_container->property("show").toBool();
        step(hover || topRect.contains(cursor), shown, true, menus);
    } else if (m_displayMode == 2) {
        // The top area is left out here: in mode 2 the pointer over the top bar does not keep the
        // bottom bar.
        step(hover, m_container->property("show").toBool(), false, menus);
    }
}

void KivoRoomWindowAnimation::step(bool hover, bool shown, bool withTop, const QList<QMenu *> &menus)
{
    // If the pointer returns during a hide fade, "show" is still true, so the last branch merely
    // resets the count. The show fade starts on a tick after the hide has finished.
    if (hover && !shown) {
        m_idleTicks = 0;
        startAnimation(true, withTop);
    } else if (!hover && shown) {
        ++m_idleTicks;
        if (m_idleTicks <= kIdleTicksKept)
            return;
        for (QMenu *menu : menus)
            menu->hide();
        for (const QPointer<QWidget> &widget : qAsConst(m_hoverWidgets)) {
            if (widget)
                widget->hide();
        }
        startAnimation(false, withTop);
        m_idleTicks = 0;
    } else {
        m_idleTicks = 0;
    }
}

void KivoRoomWindowAnimation::startAnimation(bool show, bool withTop)
{
    const int direction = show ? 0 : 1;
    // "show" stays false during the 150 ms show fade, so a 100 ms tick can ask for it again; the
    // running group makes that request a no-op.
    if (m_groups[direction])
        return;
    const int duration = kivoScaledMs(show ? 150 : 500);
    auto *group = new QParallelAnimationGroup(this);
    m_groups[direction] = group;

    const auto fade = [group, duration](QWidget *widget, double from, double to) {
        QGraphicsOpacityEffect *effect = opacityOf(widget);
        if (!effect)
            return;
        auto *animation = new QPropertyAnimation(effect, "opacity", group);
        animation->setDuration(duration);
        animation->setStartValue(from);
        animation->setEndValue(to);
        group->addAnimation(animation);
    };
    // Reported before the fade in, but after the fade out, so the bar counts as shown while any of
    // it is visible.
    if (show)
        setBottomBarShown(true);
    const double barFrom = show ? 0.0 : kBarOpacity;
    const double barTo = show ? kBarOpacity : 0.0;
    if (withTop)
        fade(m_topToolbar, barFrom, barTo);
    fade(m_container, barFrom, barTo);
    for (const QPointer<QWidget> &view : qAsConst(m_fadeViews)) {
        // Views run over the full range up to 1, where their effect switches itself off, unlike
        // the bars, which stop at 0.96.
        if (view)
            fade(view, show ? 0.0 : 1.0, show ? 1.0 : 0.0);
    }

    // Runs when a fade reaches its end, and goes by the mode at that moment: in mode 2 the top
    // bar's property is left alone.
    connect(group, &QAbstractAnimation::finished, this, [this, show, direction, group]() {
        if (m_groups[direction] == group)
            m_groups[direction] = nullptr;
        if (m_displayMode == 1) {
            if (m_container)
                m_container->setProperty("show", show);
            if (m_topToolbar)
                m_topToolbar->setProperty("show", show);
        } else if (m_displayMode == 2) {
            if (m_container)
                m_container->setProperty("show", show);
        }
        if (!show && (m_displayMode == 1 || m_displayMode == 2))
            setBottomBarShown(false);
    });
    group->start(QAbstractAnimation::DeleteWhenStopped);
}
