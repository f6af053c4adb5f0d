/*
 * Drives repainting from one timer that the first registered object starts. Each tick walks the
 * scenes and then the widgets, drops the entries whose object has died, and asks the rest to
 * update. The timer keeps running when both lists have become empty, and stops when the helper is
 * destroyed.
 */
#include "room/kivorenderhelper.h"

#include "platform/oscompat/kivolog.h"
#include "settings/ikivosettingsmeetinghooks.h"

#include <QAbstractScrollArea>
#include <QGraphicsScene>
#include <QTimer>
#include <QVariant>
#include <QWidget>

namespace {
constexpr const char *kModule = "RenderHelper";
} // namespace

KivoRenderHelper::KivoRenderHelper(QObject *parent)
    : QObject(nullptr)
    , m_timer(new QTimer(this))
{
    Q_UNUSED(parent);
    connect(m_timer, &QTimer::timeout, this, &KivoRenderHelper::renderTimeout);
}

KivoRenderHelper::~KivoRenderHelper()
{
    m_timer->stop();
    m_widgets.clear();
    m_scenes.clear();
}

void KivoRenderHelper::addWidget(QObject *object)
{
    if (!object)
        return;
    if (auto *widget = qobject_cast<QWidget *>(object)) {
        // A second entry for the same widget would have it handled twice in each tick.
        for (const QPointer<QWidget> &each : qAsConst(m_widgets)) {
            if (each == widget)
                return;
        }
        KIVO_LOG(kModule, "[%s][%s] add widget: %p, %s", static_cast<void *>(widget),
                 widget->objectName().toUtf8().constData());
        m_widgets.append(widget);
    } else if (auto *scene = qobject_cast<QGraphicsScene *>(object)) {
        for (const QPointer<QGraphicsScene> &each : qAsConst(m_scenes)) {
            if (each == scene)
                return;
        }
        KIVO_LOG(kModule, "[%s][%s] add scene: %p, %s", static_cast<void *>(scene),
                 scene->objectName().toUtf8().constData());
        m_scenes.append(scene);
    }
    if (!m_timer->isActive()) {
        // Integer division gives 1000 / 15 = 66 ms. A rate below 1 falls back to the same 66,
        // which also avoids dividing by zero.
        m_timer->setInterval(m_frameRate >= 1 ? 1000 / m_frameRate : 66);
        m_timer->start();
    }
}

bool KivoRenderHelper::isTicking() const
{
    return m_timer->isActive();
}

void KivoRenderHelper::renderTimeout()
{
    // The index stays put after a removal, because the next entry has moved into that place.
    for (int i = 0; i < m_scenes.size();) {
        if (!m_scenes.at(i)) {
            m_scenes.removeAt(i);
            continue;
        }
        m_scenes.at(i)->update();
        ++i;
    }
    // The meeting layer's players repaint themselves (null before that layer is loaded).
    IKivoSettingsMeetingHooks *meeting = IKivoSettingsMeetingHooks::registered();
    for (int i = 0; i < m_widgets.size();) {
        QWidget *widget = m_widgets.at(i);
        if (!widget) {
            m_widgets.removeAt(i);
            continue;
        }
        // Advanced before the checks below, so that their continue statements cannot stall the
        // loop on one widget.
        ++i;
        // A widget that never had the property set yields an invalid QVariant, which reads as
        // false, so it is skipped.
        if (!widget->isVisible() || !widget->property("render_enable").toBool())
            continue;
        // A player brings its placeholder and overlay up to date and repaints its video only
        // when its source has a newer frame (painting itself changes no widget).
        if (meeting && meeting->renderTick(widget))
            continue;
        // A view paints in its viewport.
        if (auto *area = qobject_cast<QAbstractScrollArea *>(widget))
            area->viewport()->update();
        else
            widget->update();
    }
}
