#include "settings/room/kivorenderhelper.h"

#include "platform/oscompat/kivolog.h"
#include "settings/ikivosettingsmeetinghooks.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <utility>

namespace {
constexpr const char *kModule = "RenderHelper";
constexpr const char *kRenderEnable = "render_enable";
} // namespace

KivoRenderHelper::KivoRenderHelper(QObject *parent)
    : QObject(nullptr)
    , m_timer(new QTimer(this))
    , m_refreshTimer(new QTimer(this))
{
    Q_UNUSED(parent);
    m_timer->setObjectName(QStringLiteral("renderTimer"));
    connect(m_timer, &QTimer::timeout, this, &KivoRenderHelper::renderTimeout);
    m_refreshTimer->setObjectName(QStringLiteral("refreshTimer"));
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setTimerType(Qt::PreciseTimer);
    connect(m_refreshTimer, &QTimer::timeout, this, &KivoRenderHelper::refreshPass);
}

KivoRenderHelper::~KivoRenderHelper()
{
    m_timer->stop();
    m_refreshTimer->stop();
    m_arrived.clear();
    m_polled.clear();
    m_widgets.clear();
    m_scenes.clear();
    m_enabled.clear();
}

void KivoRenderHelper::addWidget(QObject *object)
{
    if (!object)
        return;
    if (auto *widget = qobject_cast<QWidget *>(object)) {
        for (const QPointer<QWidget> &each : qAsConst(m_widgets)) {
            if (each == widget)
                return;
        }
        KIVO_LOG(kModule, "[%s][%s] add widget: %p, %s", static_cast<void *>(widget),
                 widget->objectName().toUtf8().constData());
        m_widgets.append(widget);
        // The property is read once here and again only when it changes: looked up by its name
        // at each pass, it was searched for among all the class's properties first.
        m_enabled.insert(widget, widget->property(kRenderEnable).toBool());
        widget->installEventFilter(this);
        connect(widget, &QObject::destroyed, this, [this, widget] { m_enabled.remove(widget); });
        // A widget that says when it has something new is repainted then; only the others
        // need the timer.
        if (widget->metaObject()->indexOfSignal("frameArrived()") >= 0) {
            connect(widget, SIGNAL(frameArrived()), this, SLOT(onFrameArrived()));
            return;
        }
        m_polled.append(widget);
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
        m_timer->setInterval(m_frameRate >= 1 ? 1000 / m_frameRate : 66);
        m_timer->start();
    }
}

bool KivoRenderHelper::isTicking() const
{
    return m_timer->isActive();
}

int KivoRenderHelper::refreshInterval() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal rate = screen ? screen->refreshRate() : 0;
    if (rate < 20 || rate > 500)
        return 16;
    return qMax(1, qRound(1000 / rate));
}

bool KivoRenderHelper::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName() == kRenderEnable) {
        auto it = m_enabled.find(watched);
        if (it != m_enabled.end())
            *it = watched->property(kRenderEnable).toBool();
    }
    return QObject::eventFilter(watched, event);
}

void KivoRenderHelper::onFrameArrived()
{
    auto *widget = qobject_cast<QWidget *>(sender());
    if (!widget)
        return;
    if (!m_arrived.contains(widget))
        m_arrived.append(widget);
    if (m_refreshTimer->isActive())
        return;
    const qint64 since = m_lastPass.isValid() ? m_lastPass.elapsed() : refreshInterval();
    m_refreshTimer->start(int(qMax<qint64>(0, refreshInterval() - since)));
}

void KivoRenderHelper::refreshPass()
{
    m_lastPass.start();
    const QVector<QPointer<QWidget>> arrived = std::exchange(m_arrived, {});
    QVector<QWidget *> widgets;
    for (const QPointer<QWidget> &widget : arrived) {
        if (widget && widget->isVisible() && m_enabled.value(widget))
            widgets.append(widget);
    }
    repaint(widgets);
}

void KivoRenderHelper::repaint(QVector<QWidget *> widgets)
{
    // Players bring their placeholders and overlays up to date and repaint their video only when
    // their sources have a newer frame (painting itself changes no widget); the meeting layer's
    // players repaint themselves, all of a pass together (no hooks before that layer is loaded).
    if (IKivoSettingsMeetingHooks *meeting = IKivoSettingsMeetingHooks::registered())
        meeting->renderTick(widgets);
    for (QWidget *widget : qAsConst(widgets)) {
        // A view paints in its viewport.
        if (auto *area = qobject_cast<QAbstractScrollArea *>(widget))
            area->viewport()->update();
        else
            widget->update();
    }
}

void KivoRenderHelper::renderTimeout()
{
    for (int i = 0; i < m_scenes.size();) {
        if (!m_scenes.at(i)) {
            m_scenes.removeAt(i);
            continue;
        }
        m_scenes.at(i)->update();
        ++i;
    }
    for (int i = 0; i < m_widgets.size();) {
        QWidget *widget = m_widgets.at(i);
        if (!widget) {
            m_widgets.removeAt(i);
            continue;
        }
        ++i;
        if (!widget->isVisible() || !m_enabled.value(widget))
            continue;
        // A widget whose frame arrived is repainted by the pass already on its way.
        if (m_refreshTimer->isActive() && m_arrived.contains(widget))
            continue;
        repaint({widget});
    }
    m_polled.removeAll(QPointer<QWidget>());
    if (m_scenes.isEmpty() && m_polled.isEmpty())
        m_timer->stop();
}
