#include "roomwindow/kivoroomwindowlayout.h"

#include "roomwindow/kivoroomwindowanimation.h"

#include <QAction>
#include <QEvent>
#include <QStyle>

namespace {
constexpr int kTitleHeight = 24;
constexpr int kTopToolbarHeight = 32;
constexpr int kToolbarHeight = 64;

// The part's own parent size, or an empty size when it has none.
QSize parentSize(QWidget *part)
{
    QWidget *parent = part ? part->parentWidget() : nullptr;
    return parent ? parent->size() : QSize();
}
} // namespace

KivoRoomWindowLayout::KivoRoomWindowLayout(QWidget *parent)
    : QObject(parent)
    , m_animation(new KivoRoomWindowAnimation(parent))
{
    if (parent)
        parent->installEventFilter(this);
    connect(this, &KivoRoomWindowLayout::displayModeChanged, m_animation.data(),
            &KivoRoomWindowAnimation::onDisplayModeAdjusted);
}

KivoRoomWindowLayout::~KivoRoomWindowLayout() = default;

void KivoRoomWindowLayout::setTitleBar(QWidget *titleBar)
{
    m_titleBar = titleBar;
}

void KivoRoomWindowLayout::setRoomView(QWidget *view)
{
    m_roomView = view;
}

void KivoRoomWindowLayout::setTopToolbar(QWidget *toolbar)
{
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
    m_contentWidget = content;
    updateVisibility();
    relayout();
}

void KivoRoomWindowLayout::setWaitingView(QWidget *view)
{
    m_waitingView = view;
    updateVisibility();
    relayout();
}

void KivoRoomWindowLayout::setPluginSupportView(QWidget *view)
{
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
    if (m_fullScreenAction)
        disconnect(m_fullScreenAction.data(), nullptr, this, nullptr);
    m_fullScreenAction = action;
    if (!action)
        return;
    connect(action, &QAction::triggered, this, &KivoRoomWindowLayout::adjustDisplayMode);
    adjustDisplayMode(action->isChecked());
}

void KivoRoomWindowLayout::setSceneName(QString sceneName)
{
    if (sceneName == m_sceneName
        || (sceneName != QLatin1String("sharing") && sceneName != QLatin1String("purevideo")))
        return;
    m_sceneName = sceneName;
    adjustDisplayMode(m_fullScreenAction && m_fullScreenAction->isChecked());
}

KivoRoomWindowAnimation *KivoRoomWindowLayout::animation() const
{
    return m_animation;
}

int KivoRoomWindowLayout::displayMode() const
{
    return m_displayMode;
}

bool KivoRoomWindowLayout::isWaiting() const
{
    return m_waiting;
}

void KivoRoomWindowLayout::adjustDisplayMode(bool)
{
    if (!m_fullScreenAction)
        return;
    const bool full = m_fullScreenAction->isChecked();
    m_displayMode = !full ? 0 : (m_sceneName == QLatin1String("sharing") ? 1 : 2);
    emit displayModeChanged(m_displayMode);
    if (auto *container = qobject_cast<QWidget *>(parent())) {
        container->setProperty("full_screen", full);
        container->style()->unpolish(container);
        container->style()->polish(container);
        container->update();
    }
    relayout();
}

void KivoRoomWindowLayout::updateVisibility()
{
    if (m_contentWidget)
        m_contentWidget->setVisible(!m_waiting);
    if (m_waitingView)
        m_waitingView->setVisible(m_waiting);
    if (m_pluginSupportView && m_pluginSupportView->property("plugin_support_show").toBool())
        m_pluginSupportView->setVisible(!m_waiting);
}

void KivoRoomWindowLayout::relayout()
{
    const int top = m_displayMode == 0 ? kTitleHeight : 0;
    auto place = [](QWidget *part, auto rectOf) {
        if (!part || !part->parentWidget())
            return;
        const QSize size = parentSize(part);
        part->setGeometry(rectOf(size.width(), size.height()));
    };
    place(m_contentWidget, [top](int w, int h) { return QRect(0, top, w, h - top); });
    place(m_waitingView, [top](int w, int h) { return QRect(0, top, w, h - top); });
    place(m_titleBar, [](int w, int) { return QRect(0, 0, w, kTitleHeight); });
    place(m_topToolbar, [](int w, int) { return QRect(0, 0, w, kTopToolbarHeight); });
    const int mode = m_displayMode;
    place(m_roomView, [mode](int w, int h) {
        if (mode == 1)
            return QRect(0, 0, w, h);
        if (mode == 2)
            return QRect(0, kTopToolbarHeight, w, h - kTopToolbarHeight);
        return QRect(0, kTopToolbarHeight, w, h - kTopToolbarHeight - kToolbarHeight);
    });
    if (m_roomView && m_roomView->parentWidget() && mode != 0)
        m_roomView->lower();
    place(m_toolbarContainer, [](int w, int h) { return QRect(0, h - kToolbarHeight, w, kToolbarHeight); });
    emit geometryChanged();
}

bool KivoRoomWindowLayout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        relayout();
    return QObject::eventFilter(watched, event);
}
