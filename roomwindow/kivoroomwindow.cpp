#include "roomwindow/kivoroomwindow.h"

#include "app/kivomeetingtools.h"
#include "platform/oscompat/kivolog.h"

#include <QEvent>
#include <QResizeEvent>

namespace {
const char *const kModule = "RoomWindow";
} // namespace

KivoRoomWindow::KivoRoomWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("room_window"));
}

KivoRoomWindow::~KivoRoomWindow()
{
    // The views still attached go with the window; their notices must not reach it half-destroyed.
    for (const QPointer<QWidget> &view : qAsConst(m_pluginViews)) {
        if (view)
            disconnect(view.data(), nullptr, this, nullptr);
    }
}

QWidget *KivoRoomWindow::attachPluginView(const QString &toolName, QWidget *view, bool joinGroup, bool show,
                                          bool filterEvents)
{
    Q_UNUSED(joinGroup) // no exclusive group of plugin views yet
    if (toolName.isEmpty()) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] lost tool key for plugin, abort");
        return nullptr;
    }
    QWidget *previous = m_pluginViews.value(toolName).data();
    if (view && previous == view) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] same plugin view, abort");
        return previous;
    }
    if (previous)
        detachPluginView(previous);
    if (!view) {
        m_pluginViews.remove(toolName);
        return previous;
    }
    m_pluginViews.insert(toolName, view);
    disconnect(view, nullptr, this, nullptr);
    view->setParent(this);
    if (filterEvents)
        view->installEventFilter(this);
    connect(view, &QObject::destroyed, this, [this](QObject *gone) {
        for (auto it = m_pluginViews.begin(); it != m_pluginViews.end(); ++it) {
            if (it.value().isNull() || it.value().data() == gone) {
                KIVO_LOG(kModule, "[%s][%s] plugin: %s view is destroyed, erase from list",
                         it.key().toUtf8().constData());
                m_pluginViews.erase(it);
                return;
            }
        }
    });
    if (show)
        view->show();
    view->setProperty(kKivoToolPluginSupportShow.toUtf8().constData(), show);
    return previous;
}

void KivoRoomWindow::detachPluginView(QWidget *view)
{
    view->removeEventFilter(this);
    disconnect(view, nullptr, this, nullptr);
    view->hide();
    view->setParent(nullptr);
}

QWidget *KivoRoomWindow::pluginView(const QString &toolName) const
{
    return m_pluginViews.value(toolName).data();
}

QStringList KivoRoomWindow::pluginToolNames() const
{
    return m_pluginViews.keys();
}

QRect KivoRoomWindow::mainViewRect() const
{
    return QRect(0, 0, width(), height());
}

void KivoRoomWindow::requestUpdatePluginViewGeometry()
{
    const QMap<QString, QPointer<QWidget>> views = m_pluginViews;
    for (auto it = views.cbegin(); it != views.cend(); ++it) {
        if (it.value())
            emit pluginViewMoveRequested(it.key(), it.value().data(), rect(), mainViewRect());
    }
}

bool KivoRoomWindow::eventFilter(QObject *watched, QEvent *event)
{
    const bool result = QWidget::eventFilter(watched, event);
    if (event->type() != QEvent::Resize)
        return result;
    for (auto it = m_pluginViews.cbegin(); it != m_pluginViews.cend(); ++it) {
        if (it.value().data() == watched) {
            emit pluginViewMoveRequested(it.key(), it.value().data(), rect(), mainViewRect());
            break;
        }
    }
    return result;
}

void KivoRoomWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    requestUpdatePluginViewGeometry();
}

void KivoRoomWindow::onCurrentSharingListRefresh() {}
