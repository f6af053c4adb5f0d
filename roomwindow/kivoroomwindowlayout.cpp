/*
 * Computes where the parts of a meeting window stand and which of them show. The setters keep the
 * widgets in QPointers, so a part destroyed elsewhere is simply skipped. A full screen or scene
 * change goes through adjustDisplayMode, which derives the mode, announces it and calls relayout;
 * a resize of the container reaches relayout through the event filter. relayout places the parts,
 * then refreshes the height the bottom bar covers and emits geometryChanged.
 */
#include "roomwindow/kivoroomwindowlayout.h"

#include "roomwindow/kivoroomwindowanimation.h"

#include <QAction>
#include <QEvent>
#include <QStyle>
#include <QWidget>

namespace {

const QString kSharingScene = QStringLiteral("sharing");
const QString kPureVideoScene = QStringLiteral("purevideo");

// The part's parent widget when the part is alive and has one.
QWidget *placedIn(const QPointer<QWidget> &part)
{
    // Geometry is relative to a widget's own parent, so relayout measures each part against this
    // parent and not against the container.
    return part ? part->parentWidget() : nullptr;
}

} // namespace

KivoRoomWindowLayout::KivoRoomWindowLayout(QWidget *parent)
    : QObject(parent)
{
    if (parent)
        parent->installEventFilter(this);
    m_animation = new KivoRoomWindowAnimation(parent);
    connect(this, &KivoRoomWindowLayout::displayModeChanged, m_animation.data(),
            &KivoRoomWindowAnimation::onDisplayModeAdjusted);
    // The bar can be shown or hidden without a relayout, so the cover has to follow this signal as
    // well.
    connect(m_animation.data(), &KivoRoomWindowAnimation::bottomBarShownChanged, this,
            &KivoRoomWindowLayout::updateRoomViewBottomCover);
}

KivoRoomWindowLayout::~KivoRoomWindowLayout() = default;

void KivoRoomWindowLayout::setTitleBar(QWidget *titleBar)
{
    // Only stored; the widget takes its place at the next relayout. The same holds for the room
    // view and both tool bars.
    m_titleBar = titleBar;
}

void KivoRoomWindowLayout::setRoomView(QWidget *roomView)
{
    m_roomView = roomView;
}

void KivoRoomWindowLayout::setTopToolbar(QWidget *toolbar)
{
    // Null is ignored, so a tool bar can be replaced but not taken away.
    if (!toolbar || toolbar == m_topToolbar)
        return;
    m_topToolbar = toolbar;
    if (m_animation)
        m_animation->setTopToolbar(toolbar);
}

void KivoRoomWindowLayout::setToolbarContainer(QWidget *container)
{
    if (!container || container == m_toolbarContainer)
        return;
    m_toolbarContainer = container;
    if (m_animation)
        m_animation->setToolbarContainer(container);
}

void KivoRoomWindowLayout::setContentWidget(QWidget *content)
{
    m_content = content;
    updateVisibility();
    relayout();
}

void KivoRoomWindowLayout::setWaitingView(QWidget *waitingView)
{
    m_waitingView = waitingView;
    updateVisibility();
    relayout();
}

void KivoRoomWindowLayout::setPluginSupportView(QWidget *view)
{
    // This view is only shown or hidden here; relayout does not place it.
    m_pluginSupportView = view;
    updateVisibility();
}

void KivoRoomWindowLayout::setWaitingState(bool waiting)
{
    if (waiting == m_waiting)
        return;
    m_waiting = waiting;
    updateVisibility();
    relayout();
}

void KivoRoomWindowLayout::setFullScreenAction(QAction *action)
{
    if (action == m_fullScreenAction)
        return;
    // Otherwise a replaced action would still trigger adjustDisplayMode.
    if (m_fullScreenAction)
        disconnect(m_fullScreenAction.data(), nullptr, this, nullptr);
    m_fullScreenAction = action;
    if (!action)
        return;
    // QAction emits triggered for a user's click or trigger(), not for setChecked(); after the
    // latter, adjustDisplayMode must be called separately.
    connect(action, &QAction::triggered, this, &KivoRoomWindowLayout::adjustDisplayMode);
    adjustDisplayMode(action->isChecked());
}

void KivoRoomWindowLayout::setSceneName(QString sceneName)
{
    if (sceneName == m_sceneName || (sceneName != kSharingScene && sceneName != kPureVideoScene))
        return;
    m_sceneName = sceneName;
    adjustDisplayMode();
}

KivoRoomWindowAnimation *KivoRoomWindowLayout::animation() const
{
    return m_animation.data();
}

int KivoRoomWindowLayout::displayMode() const
{
    return m_displayMode;
}

int KivoRoomWindowLayout::roomViewBottomCover() const
{
    return m_roomViewBottomCover;
}

void KivoRoomWindowLayout::updateRoomViewBottomCover()
{
    int height = 0;
    // Intersecting the rectangles makes sense only under one parent. For example, in an area 600
    // high the view reaches down to 600 in both full screen modes and the bar starts at 536, so
    // the cover is 64. isVisibleTo ignores whether the window itself is shown yet.
    if (m_displayMode != 0 && m_roomView && m_toolbarContainer && m_toolbarContainer->isVisibleTo(m_toolbarContainer->parentWidget())
        && (!m_animation || m_animation->isBottomBarShown())
        && m_roomView->parentWidget() == m_toolbarContainer->parentWidget())
        height = qMax(0, (m_roomView->geometry() & m_toolbarContainer->geometry()).height());
    if (height == m_roomViewBottomCover)
        return;
    m_roomViewBottomCover = height;
    emit roomViewBottomCoverChanged(height);
}

bool KivoRoomWindowLayout::isWaiting() const
{
    return m_waiting;
}

QString KivoRoomWindowLayout::sceneName() const
{
    return m_sceneName;
}

void KivoRoomWindowLayout::adjustDisplayMode(bool checked)
{
    Q_UNUSED(checked) // the action's own state counts
    if (!m_fullScreenAction)
        return;
    const bool fullScreen = m_fullScreenAction->isChecked();
    // A scene not yet set counts like "purevideo": full screen then gives 2. The signal goes out
    // even if the mode stays the same.
    m_displayMode = !fullScreen ? 0 : (m_sceneName == kSharingScene ? 1 : 2);
    emit displayModeChanged(m_displayMode);
    if (m_toolbarContainer) {
        // Over the picture the bottom bar keeps a ground of its own, the window's ground that it
        // stands on in a window, so that its names read the same over any picture.
        m_toolbarContainer->setAutoFillBackground(fullScreen);
        m_toolbarContainer->setProperty("full_screen", fullScreen);
        // Qt does not re-evaluate style sheet rules when a dynamic property changes; unpolish and
        // polish make the new full_screen value take effect.
        m_toolbarContainer->style()->unpolish(m_toolbarContainer);
        m_toolbarContainer->style()->polish(m_toolbarContainer);
        m_toolbarContainer->update();
    }
    relayout();
}

void KivoRoomWindowLayout::relayout()
{
    // The 24 pixels belong to the title bar; full screen gives them to the content.
    const int top = m_displayMode == 0 ? 24 : 0;
    for (const QPointer<QWidget> &part : { m_content, m_waitingView }) {
        if (QWidget *area = placedIn(part))
            part->setGeometry(0, top, area->width(), area->height() - top);
    }
    if (QWidget *area = placedIn(m_titleBar))
        m_titleBar->setGeometry(0, 0, area->width(), 24);
    if (QWidget *area = placedIn(m_topToolbar))
        m_topToolbar->setGeometry(0, 0, area->width(), 32);
    if (QWidget *area = placedIn(m_roomView)) {
        const int w = area->width();
        const int h = area->height();
        if (m_displayMode == 1) {
            m_roomView->setGeometry(0, 0, w, h);
            // The view now lies under the tool bars' area, so it goes to the bottom of the
            // stacking order to keep them visible.
            m_roomView->lower();
        } else if (m_displayMode == 2) {
            m_roomView->setGeometry(0, 32, w, h - 32);
            m_roomView->lower();
        } else {
            // 96 is 32 for the top bar plus 64 for the bottom bar: in an area 600 high the view
            // runs from 32 to 536, where the bottom bar begins.
            m_roomView->setGeometry(0, 32, w, h - 96);
        }
    }
    if (QWidget *area = placedIn(m_toolbarContainer))
        m_toolbarContainer->setGeometry(0, area->height() - 64, area->width(), 64);
    // Must follow the placing, since it reads the new geometry; listeners of geometryChanged then
    // find the cover up to date.
    updateRoomViewBottomCover();
    emit geometryChanged();
}

void KivoRoomWindowLayout::updateVisibility()
{
    if (m_content)
        m_content->setVisible(!m_waiting);
    if (m_waitingView)
        m_waitingView->setVisible(m_waiting);
    // The property is read only here, so changing it needs another updateVisibility call.
    if (m_pluginSupportView)
        m_pluginSupportView->setVisible(!m_waiting && m_pluginSupportView->property("plugin_support_show").toBool());
}

bool KivoRoomWindowLayout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        relayout();
    // The event is passed on, so the container still handles its own resize.
    return QObject::eventFilter(watched, event);
}
