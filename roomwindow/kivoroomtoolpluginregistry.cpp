/*
 * Keeps plugin configs in two maps, one for plugins still waiting and one for plugins already set
 * up, and moves them between the two. registerPlugin() picks the map by the window's load state,
 * flushPending() empties the first into the second, and unregisterPlugin() is the way out that
 * dropUnwanted() and closeAll() share for created plugins. The maps hold no views: a view is
 * fetched from the room window by tool name, so unregistering a created plugin or showing and
 * placing its view needs that window to exist. Position and size come from the config's own
 * geometry callback.
 */
#include "roomwindow/kivoroomtoolpluginregistry.h"

#include "platform/oscompat/kivolog.h"
#include "platform/kivoutils/kivotoolelementlist.h"
#include "services/kivoconditionevaluator.h"
#include "roomwindow/kivoroomwindow.h"
#include "roomwindow/kivoroomwindowcontext.h"
#include "roomwindow/kivoroomwindowcontroller.h"
#include "roomwindow/kivoroomwindowcontrollerprivate.h"
#include "video/kivoroomscenecontroller.h"

#include <QGraphicsView>
#include <QWidget>

using namespace KivoRoomWindowContext;

namespace {
const char *const kModule = "RoomWindow";
constexpr int kReasonEntered = 1;
} // namespace

KivoRoomToolPluginRegistry::KivoRoomToolPluginRegistry(KivoRoomWindowController *owner,
                                                       KivoRoomWindowControllerPrivate *window)
    : q(owner)
    , w(window)
{
}

// The answer depends on the scene, the multi-screen flag and the central tools at the moment of
// the call, and nothing is cached. A change in any of them reaches plugins already listed only
// through dropUnwanted().
bool KivoRoomToolPluginRegistry::isWanted(const QString &toolName, const KivoToolPluginConfig &config,
                                          const QString &sceneName) const
{
    if (sceneName.isEmpty())
        return false;
    // The two rules exclude each other: a plugin with a condition is judged by that alone, even if
    // its tool is hidden, and one without a condition is unwanted while there are no central
    // tools.
    if (config.visibleCondition.isEmpty())
        return w->centralTools && w->centralTools->isToolElementVisible(toolName);
    // The byte array has to be a named local, because constData() points into it and must stay
    // valid during the evaluation.
    const QByteArray condition = config.visibleCondition.toUtf8();
    return evaluateCondition(condition.constData(), buildConditionContext(sceneName, w->multiScreenMode)) != 0;
}

void KivoRoomToolPluginRegistry::dropUnwanted()
{
    // Lines of the window controller's operation.
    constexpr const char *kOperation = "KivoRoomWindowController::updateToolElements";
    if (m_pending.isEmpty() && m_plugins.isEmpty())
        return;
    KivoRoomSceneController *scene = q->currentScene();
    // Without a current scene the name is empty and isWanted() refuses everything, so the whole
    // pending list goes and every created plugin is put up for unregistering.
    const QString sceneName = scene ? scene->sceneName() : QString();

    // The iterator moves either by ++ for a kept entry or by the result of erase() for a dropped
    // one. Doing both would skip the entry after each dropped one.
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (isWanted(it.key(), it.value(), sceneName)) {
            ++it;
            continue;
        }
        if (it.value().visibleCondition.isEmpty()) {
            KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation,
                         "[%s][%s] unused plugin: %s, erase from pending list", it.key().toUtf8().constData());
        } else {
            KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation,
                         "[%s][%s] unused plugin: %s, erase from pending list, visible params: %s",
                         it.key().toUtf8().constData(), it.value().visibleCondition.toUtf8().constData());
        }
        it = m_pending.erase(it);
    }

    // Names are gathered first and unregistered in a second loop, because unregisterPlugin()
    // removes from m_plugins and would invalidate an iterator still walking it.
    QStringList unused;
    for (auto it = m_plugins.cbegin(); it != m_plugins.cend(); ++it) {
        if (!isWanted(it.key(), it.value(), sceneName))
            unused.append(it.key());
    }
    KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation,
                 "[%s][%s] unused plugin count: %d from plugin list", int(unused.size()));
    for (const QString &name : qAsConst(unused)) {
        KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation,
                     "[%s][%s] try unregister tool plugin: %s", name.toUtf8().constData());
        // False keeps the view open: it is detached from the window and passed to the plugin's
        // uninitView, which decides what becomes of it.
        unregisterPlugin(name, false);
    }
}

// The checks run in a fixed order: wanted, has a view factory, already created, window loaded. An
// unwanted plugin is therefore refused with false even if it is already in m_plugins, and nothing
// without a createView reaches the pending map from here.
bool KivoRoomToolPluginRegistry::registerPlugin(const QString &toolName, const KivoToolPluginConfig &config)
{
    // Lines of the window controller's operation.
    constexpr const char *kOperation = "KivoRoomWindowController::registerToolPlugin";
    const QByteArray name = toolName.toUtf8();
    KivoRoomSceneController *scene = q->currentScene();
    const bool wanted = isWanted(toolName, config, scene ? scene->sceneName() : QString());
    if (!config.visibleCondition.isEmpty()) {
        KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation,
                     "[%s][%s] tool name: %s visible params: %s, is needed: %s", name.constData(),
                     config.visibleCondition.toUtf8().constData(), flagText(wanted));
        if (!wanted)
            return false;
    } else if (!wanted) {
        KIVO_LOG_FOR(KivoLogLevel::Warn, kModule, kOperation,
                     "[WARN][%s][%s] tool: %s is NOT needed", name.constData());
        return false;
    }
    if (!config.createView) {
        KIVO_LOG_FOR(KivoLogLevel::Warn, kModule, kOperation,
                     "[WARN][%s][%s] tool: %s invalid plugin config, abort", name.constData());
        return false;
    }
    // A second registration keeps the first config and view and still counts as success. To
    // replace a created plugin, unregister it first.
    if (m_plugins.contains(toolName)) {
        KIVO_LOG_FOR(KivoLogLevel::Warn, kModule, kOperation,
                     "[WARN][%s][%s] tool: %s is already exists, abort", name.constData());
        return true;
    }
    if (!q->isLoaded(kReasonEntered)) {
        KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation,
                     "[%s][%s] register plugin: %s to pending map", name.constData());
        // Inserting under a name that already waits replaces its config, so of two registrations
        // before loading the later one counts. True here means accepted; whether the view can be
        // made shows only in flushPending().
        m_pending.insert(toolName, config);
        return true;
    }
    // The factory receives the main view as its argument, and a null result leaves both maps as
    // they were, so the same tool can be registered again later.
    QWidget *view = config.createView(q->mainView(false));
    if (!view) {
        KIVO_LOG_FOR(KivoLogLevel::Warn, kModule, kOperation,
                     "[WARN][%s][%s] plugin %s init failed, view == null", name.constData());
        return false;
    }
    KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation, "[%s][%s] register and init plugin: %s", name.constData());
    if (w->roomWindow)
        w->roomWindow->attachPluginView(toolName, view, config.joinGroup, config.showOnAttach, config.filterEvents);
    m_plugins.insert(toolName, config);
    return true;
}

// Does not ask isWanted() again, so a plugin whose condition has changed since it was registered
// is created all the same unless dropUnwanted() ran before. Without a room window the list is left
// untouched for a later call.
void KivoRoomToolPluginRegistry::flushPending()
{
    // Lines of the window controller's operation.
    constexpr const char *kOperation = "KivoRoomWindowController::flushPendingPlugins";
    if (!w->roomWindow)
        return;
    // Works on a copy with the member already emptied, because createView is plugin code: if it
    // registers or removes a plugin, it changes m_pending and not the map being walked.
    const QMap<QString, KivoToolPluginConfig> pending = m_pending;
    m_pending.clear();
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        const QByteArray name = it.key().toUtf8();
        QWidget *view = it.value().createView ? it.value().createView(q->mainView(false)) : nullptr;
        if (!view) {
            KIVO_LOG_FOR(KivoLogLevel::Warn, kModule, kOperation,
                         "[WARN][%s][%s] plugin %s init failed, view == null", name.constData());
            // A plugin whose view fails is gone from both maps, since the pending list was cleared
            // above, and the loop carries on with the rest. It has to be registered anew to get
            // another try.
            continue;
        }
        KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation,
                     "[%s][%s] register and init plugin: %s", name.constData());
        if (w->roomWindow)
            w->roomWindow->attachPluginView(it.key(), view, it.value().joinGroup, it.value().showOnAttach, false);
        m_plugins.insert(it.key(), it.value());
    }
}

// A waiting plugin has no view, so forgetting its config is enough and closeView plays no part.
// For a created one the order is detach, uninit, close if asked, and last the removal from
// m_plugins.
void KivoRoomToolPluginRegistry::unregisterPlugin(const QString &toolName, bool closeView)
{
    // Lines of the window controller's operation.
    constexpr const char *kOperation = "KivoRoomWindowController::unregisterToolPlugin";
    const QByteArray name = toolName.toUtf8();
    if (m_pending.remove(toolName)) {
        KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation,
                     "[%s][%s] erase plugin: %s from pending", name.constData());
        return;
    }
    // With the room window gone the entry stays in m_plugins and uninitView is not called.
    // closeAll() clears such leftovers itself.
    if (!m_plugins.contains(toolName) || !w->roomWindow)
        return;
    // Taken by value, so the callback below runs on a config that stays valid even if it changes
    // m_plugins.
    const KivoToolPluginConfig config = m_plugins.value(toolName);
    // Passing a null view takes the plugin's view out of the window, and the call's result is the
    // view used from here on. It may be null: uninitView is called with it regardless, while
    // closing tests it first.
    QWidget *view = w->roomWindow->attachPluginView(toolName, nullptr, true, false, false);
    if (config.uninitView) {
        const bool result = config.uninitView(view);
        KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation,
                     "[%s][%s] uninit plugin: %s, result: %s", name.constData(), flagText(result));
    }
    if (view && closeView) {
        KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation, "[%s][%s] close plugin view: %s", name.constData());
        view->close();
    }
    KivoRoomSceneController *scene = q->currentScene();
    KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation,
                 "[%s][%s] erase plugin: %s for current scene: %s", name.constData(),
                 (scene ? scene->sceneName() : QString()).toUtf8().constData());
    m_plugins.remove(toolName);
}

void KivoRoomToolPluginRegistry::updateViewVisibleState(const QString &toolName, bool visible)
{
    // Lines of the window controller's operation.
    constexpr const char *kOperation = "KivoRoomWindowController::updatePluginViewVisibleState";
    if (!w->roomWindow)
        return;
    const QByteArray name = toolName.toUtf8();
    if (!m_plugins.contains(toolName)) {
        KIVO_LOG_FOR(KivoLogLevel::Error, kModule, kOperation,
                     "[ERROR][%s][%s] lost tool: %s plugin !!!", name.constData());
        return;
    }
    QWidget *view = w->roomWindow->pluginView(toolName);
    if (!view) {
        KIVO_LOG_FOR(KivoLogLevel::Error, kModule, kOperation,
                     "[ERROR][%s][%s] invalid view (null) for tool: %s plugin", name.constData());
        return;
    }
    // Hiding comes before the config is looked at, so a plugin without a geometry callback can
    // still be hidden. Showing such a plugin does nothing, and its view stays as it is.
    if (!visible) {
        view->hide();
        KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation, "[%s][%s] hide tool: %s plugin", name.constData());
        return;
    }
    const KivoToolPluginConfig config = m_plugins.value(toolName);
    if (!config.queryGeometry)
        return;
    const QRect roomViewRect = w->roomWindow->roomView() ? w->roomWindow->roomView()->rect() : QRect();
    const QRect rect = config.queryGeometry(w->roomWindow->rect(), roomViewRect, view);
    // isEmpty() also catches a rectangle with only one side missing, such as 0 by 40, which
    // isNull() does not. The view then keeps its former place and visibility.
    if (rect.isNull() || rect.isEmpty()) {
        KIVO_LOG_FOR(KivoLogLevel::Error, kModule, kOperation,
                     "[ERROR][%s][%s] invalid geometry for tool: %s plugin !!!", name.constData());
        return;
    }
    // The parent comes first: the rectangle is relative to the room window, and changing a
    // widget's parent hides it, so show() must follow. raise() then puts the view above its
    // siblings.
    view->setParent(w->roomWindow);
    view->setGeometry(rect);
    view->show();
    view->raise();
    KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation, "[%s][%s] show tool: %s plugin", name.constData());
}

// Moves a view without showing, hiding or reparenting it, so it is usable while the window is
// being resized. The caller supplies the view and both rectangles, and on a failed check the old
// geometry stays.
void KivoRoomToolPluginRegistry::updateViewGeometry(const QString &toolName, QWidget *view, const QRect &windowRect,
                                                    const QRect &mainViewRect)
{
    // Lines of the window controller's operation.
    constexpr const char *kOperation = "KivoRoomWindowController::updatePluginViewGeometry";
    if (!w->roomWindow || !view)
        return;
    const QByteArray name = toolName.toUtf8();
    if (!m_plugins.contains(toolName)) {
        KIVO_LOG_FOR(KivoLogLevel::Error, kModule, kOperation,
                     "[ERROR][%s][%s] lost plugin config for tool: %s, abort", name.constData());
        return;
    }
    const KivoToolPluginConfig config = m_plugins.value(toolName);
    if (!config.queryGeometry) {
        KIVO_LOG_FOR(KivoLogLevel::Error, kModule, kOperation,
                     "[ERROR][%s][%s] lost plugin querGeometry func for tool: %s, abort",
                     name.constData());
        return;
    }
    const QRect rect = config.queryGeometry(windowRect, mainViewRect, view);
    if (rect.isNull() || rect.isEmpty()) {
        KIVO_LOG_FOR(KivoLogLevel::Error, kModule, kOperation,
                     "[ERROR][%s][%s] invalid geometry for tool: %s plugin !!!", name.constData());
        return;
    }
    view->setGeometry(rect);
    KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation,
                 "[%s][%s] set plugin tool: %s geometry: (%d, %d), (%d * %d)", name.constData(), rect.left(),
                 rect.top(), rect.width(), rect.height());
}

// Pending configs go first, so that each unregisterPlugin() call below finds the created plugin
// and does not stop at a waiting one of the same name.
void KivoRoomToolPluginRegistry::closeAll()
{
    m_pending.clear();
    // keys() returns a list of its own, which stays intact while unregisterPlugin() shrinks the
    // map.
    const QStringList created = m_plugins.keys();
    for (const QString &name : created)
        unregisterPlugin(name, true);
    // Still needed after the loop, as unregisterPlugin() leaves its entry in place when the room
    // window no longer exists.
    m_plugins.clear();
}

QStringList KivoRoomToolPluginRegistry::pendingNames() const
{
    return m_pending.keys();
}

QStringList KivoRoomToolPluginRegistry::names() const
{
    return m_plugins.keys();
}

bool KivoRoomToolPluginRegistry::contains(const QString &toolName) const
{
    return m_plugins.contains(toolName);
}
