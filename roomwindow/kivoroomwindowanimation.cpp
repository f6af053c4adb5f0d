#include "roomwindow/kivoroomwindowanimation.h"

#include <QGraphicsOpacityEffect>
#include <QVariant>

KivoRoomWindowAnimation::KivoRoomWindowAnimation(QWidget *parent)
    : QObject(parent)
{
}

KivoRoomWindowAnimation::~KivoRoomWindowAnimation() = default;

void KivoRoomWindowAnimation::prepareBar(QWidget *bar)
{
    bar->setProperty("show", QVariant(true));
    auto *effect = new QGraphicsOpacityEffect(bar);
    effect->setOpacity(1.0);
    bar->setGraphicsEffect(effect);
}

void KivoRoomWindowAnimation::setTopToolbar(QWidget *toolbar)
{
    if (!toolbar || toolbar == m_topToolbar)
        return;
    m_topToolbar = toolbar;
    prepareBar(toolbar);
}

void KivoRoomWindowAnimation::setToolbarContainer(QWidget *container)
{
    if (!container || container == m_toolbarContainer)
        return;
    m_toolbarContainer = container;
    prepareBar(container);
}

void KivoRoomWindowAnimation::addFadeView(QWidget *view)
{
    if (!view || m_fadeViews.contains(view))
        return;
    auto *effect = new QGraphicsOpacityEffect(view);
    effect->setOpacity(1.0);
    view->setGraphicsEffect(effect);
    m_fadeViews.append(view);
}

void KivoRoomWindowAnimation::addHoverWidget(QWidget *widget)
{
    if (!m_hoverWidgets.contains(widget))
        m_hoverWidgets.append(widget);
}

QList<QPointer<QWidget>> KivoRoomWindowAnimation::hoverWidgets() const
{
    return m_hoverWidgets;
}

QList<QPointer<QWidget>> KivoRoomWindowAnimation::fadeViews() const
{
    return m_fadeViews;
}

int KivoRoomWindowAnimation::displayMode() const
{
    return m_displayMode;
}

void KivoRoomWindowAnimation::onDisplayModeAdjusted(int displayMode)
{
    m_displayMode = displayMode;
}
