/*
 * Paints a window's shadow and background by filtering the target's events: on Paint it draws
 * first and then lets the target's own painting run, so the contents land on top. The shadow is
 * rendered into a pixmap and reused until the size, blur radius, corner radius or shadow colour
 * changes. decorate expects a radius that has been through toLimitedBlurRadius, and also makes the
 * surrounding widgets translucent. The composition and radius answers pass through the current
 * KivoUtilsInterceptor, which can replace them.
 */
#include "platform/kivoutils/kivowindowshadoweffect.h"

#include "platform/kivoutils/kivoutilsinterceptor.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWidget>
#include <qpa/qplatformnativeinterface.h>

KIVO_UTILS_BEGIN_NAMESPACE

KivoWindowShadowEffect::KivoWindowShadowEffect(QWidget *target, int blurRadius, bool noBackground, bool)
    : QObject(target)
    , m_target(target)
    , m_radius(qMax(0, blurRadius))
    , m_noBackground(noBackground)
{
    // The target is also the QObject parent, so the effect is destroyed with it. With a null
    // target the setters still store values and paint returns at once.
    if (target) {
        target->installEventFilter(this);
        target->update();
    }
}

KivoWindowShadowEffect::~KivoWindowShadowEffect() = default;

namespace {
// Judges by the platform plugin's name; only xcb is queried further. The prefix match for Wayland
// also covers variants such as wayland-egl, and a platform not named here counts as composited.
bool detectComposition()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal") || platform.isEmpty())
        return false;
    if (platform.startsWith(QLatin1String("wayland")))
        return true;
    if (platform == QLatin1String("xcb")) {
        QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
        QScreen *screen = QGuiApplication::primaryScreen();
        if (!native || !screen)
            return false;
        // The xcb plugin returns a flag in the form of a pointer, so it is compared with null and
        // not dereferenced.
        return native->nativeResourceForScreen(QByteArrayLiteral("compositingenabled"), screen) != nullptr;
    }
    return true;
}
} // namespace

bool KivoWindowShadowEffect::isCompositionEnabled()
{
    return KivoUtilsInterceptor::current()->compositionEnabled(detectComposition());
}

KivoWindowShadowEffect *KivoWindowShadowEffect::decorate(QWidget *target, int radius, QWidget *inner, bool noBackground)
{
    auto *effect = new KivoWindowShadowEffect(target, radius, noBackground, false);
    effect->m_inner = inner;
    // Settled from the starting radius and before the call below, which reads it; setBlurRadius
    // does not change it.
    effect->m_translucent = effect->m_radius > 0;
    effect->letMarginsShowThrough();
    return effect;
}

void KivoWindowShadowEffect::letMarginsShowThrough()
{
    if (!m_translucent)
        return;
    // Each widget from the contents up to the window would otherwise fill the margins with its
    // own background over the shadow.
    QWidget *first = m_inner ? m_inner->parentWidget() : m_target.data();
    for (QWidget *w = first; w; w = w->parentWidget()) {
        w->setAttribute(Qt::WA_TranslucentBackground);
        w->setAutoFillBackground(false);
        // Tested after the attributes are set, so the window itself is included. Stopping here
        // spares the window's own parent, which for a dialog can be another top-level window.
        if (w->isWindow())
            break;
    }
}

int KivoWindowShadowEffect::toLimitedBlurRadius(int radius, bool)
{
    // Without a compositor a radius of 20 becomes 0, and a negative radius becomes 0 in either
    // case. The interceptor sees the limited value and has the last word.
    const int limited = (radius <= 0 || !isCompositionEnabled()) ? 0 : radius;
    return KivoUtilsInterceptor::current()->blurRadius(limited);
}

int KivoWindowShadowEffect::blurRadius() const
{
    return m_radius;
}

void KivoWindowShadowEffect::setBlurRadius(int radius)
{
    m_radius = qMax(0, radius);
    // paint compares only the size of the cached pixmap, so a changed radius has to drop it by
    // hand.
    m_cache = QPixmap();
    if (m_target)
        m_target->update();
}

// The cached pixmap holds only the shadow, so it survives a change of background colour.
void KivoWindowShadowEffect::setBackgroundColor(const QColor &color)
{
    m_background = color;
    if (m_target)
        m_target->update();
}

QColor KivoWindowShadowEffect::backgroundColor() const
{
    return m_background;
}

void KivoWindowShadowEffect::setShadowColor(const QColor &color)
{
    m_shadow = color;
    m_cache = QPixmap();
    if (m_target)
        m_target->update();
}

void KivoWindowShadowEffect::setShadowColor(const QColor &color, int alpha)
{
    QColor c = color;
    c.setAlpha(alpha);
    setShadowColor(c);
}

QColor KivoWindowShadowEffect::shadowColor() const
{
    return m_shadow;
}

void KivoWindowShadowEffect::setBackgroundRadius(int radius)
{
    m_backgroundRadius = qMax(0, radius);
    m_cache = QPixmap();
    if (m_target)
        m_target->update();
}

int KivoWindowShadowEffect::backgroundRadius() const
{
    return m_backgroundRadius;
}

QWidget *KivoWindowShadowEffect::target() const
{
    return m_target.data();
}

void KivoWindowShadowEffect::paint(QPainter *painter)
{
    if (!m_target)
        return;
    const QRect all = m_target->rect();
    // A 200 x 100 target with radius 10 leaves an inner area of 180 x 80 at (10, 10).
    const QRect inner = all.adjusted(m_radius, m_radius, -m_radius, -m_radius);
    if (m_radius > 0) {
        if (m_cache.isNull() || m_cacheSize != all.size()) {
            // Layered rounded rectangles with falling alpha give a soft, cheap shadow.
            QImage img(all.size(), QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            // The rectangles grow outwards and overlap, so the alpha adds up towards the window.
            // With radius 10, step 0 uses a third of the shadow's alpha and step 5 a twelfth (t =
            // 0.5). Each is shifted down by one pixel, and the last, grown by 9, ends exactly at
            // the target's bottom edge.
            for (int i = 0; i < m_radius; ++i) {
                QColor c = m_shadow;
                const qreal t = qreal(m_radius - i) / m_radius;
                c.setAlphaF(m_shadow.alphaF() * t * t / 3.0);
                p.setBrush(c);
                const QRectF r = QRectF(inner).adjusted(-i, -i + 1, i, i + 1);
                p.drawRoundedRect(r, m_backgroundRadius + i, m_backgroundRadius + i);
            }
            p.end();
            m_cache = QPixmap::fromImage(img);
            m_cacheSize = all.size();
        }
        painter->drawPixmap(0, 0, m_cache);
    }
    if (!m_noBackground) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_background);
        // With radius 0 the window stays opaque and inner is the whole target, so rounding would
        // leave the corners unpainted.
        painter->drawRoundedRect(QRectF(inner), m_radius > 0 ? m_backgroundRadius : 0, m_radius > 0 ? m_backgroundRadius : 0);
    }
}

bool KivoWindowShadowEffect::eventFilter(QObject *watched, QEvent *event)
{
    // A new parent brings new ancestors, which have not been made translucent yet.
    if (watched == m_target && event->type() == QEvent::ParentChange)
        letMarginsShowThrough();
    if (watched == m_target && event->type() == QEvent::Paint) {
        // A widget takes one active painter at a time, so this one must end with the block, before
        // the target's own paint event opens another.
        QPainter p(m_target);
        paint(&p);
    }
    return QObject::eventFilter(watched, event);
}

KIVO_UTILS_END_NAMESPACE
