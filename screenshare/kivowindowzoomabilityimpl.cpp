#include "screenshare/kivowindowzoomabilityimpl.h"

#include "platform/kivoutils/kivowindow.h"

#include <QScrollArea>
#include <QScrollBar>

namespace {
constexpr double kMinimumScale = 1.0;
constexpr double kMaximumScale = 3.0;
constexpr double kScaleStep = 0.25;
constexpr double kScaleTolerance = 1e-5;

double barRatio(const QScrollBar *bar)
{
    return bar && bar->maximum() > 0 ? double(bar->value()) / bar->maximum() : 0.0;
}
} // namespace

KivoWindowZoomAbilityImpl::KivoWindowZoomAbilityImpl(KivoWindow *window, const WidgetFactory &factory)
    : QObject(window)
{
    m_area = new QScrollArea(window);
    m_area->setWidgetResizable(true);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (factory) {
        if (KivoWindow *zoomed = factory(m_area)) {
            m_area->setWidget(zoomed);
            m_widget = zoomed;
        }
    }
    if (window)
        window->setupCentralWidget(m_area, true);
}

KivoWindowZoomAbilityImpl::~KivoWindowZoomAbilityImpl() = default;

void KivoWindowZoomAbilityImpl::attachWidget(QObject *item)
{
    m_item = item;
}

QObject *KivoWindowZoomAbilityImpl::attachedItem() const
{
    return m_item;
}

QWidget *KivoWindowZoomAbilityImpl::widget() const
{
    return m_widget;
}

QScrollArea *KivoWindowZoomAbilityImpl::scrollArea() const
{
    return m_area;
}

void KivoWindowZoomAbilityImpl::setScrollMode(bool on)
{
    m_scrollMode = on;
}

bool KivoWindowZoomAbilityImpl::isScrollMode() const
{
    return m_scrollMode;
}

bool KivoWindowZoomAbilityImpl::handleHotKey(const QString &key)
{
    if (key == QLatin1String("Ctrl++") || key == QLatin1String("Ctrl+=")) {
        if (m_scale < kMaximumScale - kScaleTolerance)
            applyScale(m_scale + kScaleStep);
        return true;
    }
    if (key == QLatin1String("Ctrl+-")) {
        if (m_scale > kMinimumScale + kScaleTolerance)
            applyScale(m_scale - kScaleStep);
        return true;
    }
    if (key == QLatin1String("Ctrl+0")) {
        reset();
        return true;
    }
    return false;
}

void KivoWindowZoomAbilityImpl::jumpToScale(double value)
{
    if (value < kMinimumScale || value > kMaximumScale)
        return;
    applyScale(value);
}

double KivoWindowZoomAbilityImpl::scale() const
{
    return m_scale;
}

void KivoWindowZoomAbilityImpl::saveScrollRatio()
{
    m_horizontalRatio = barRatio(m_area->horizontalScrollBar());
    m_verticalRatio = barRatio(m_area->verticalScrollBar());
}

void KivoWindowZoomAbilityImpl::reset()
{
    if (m_scale > kMinimumScale + kScaleTolerance)
        applyScale(kMinimumScale);
}

void KivoWindowZoomAbilityImpl::applyScale(double value)
{
    m_scale = value;
    emit scaleValueChanged(m_scale);
}
