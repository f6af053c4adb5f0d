#include "roomwindow/kivoroomwindowcontroller.h"

#include "chat/kivochatcontroller.h"
#include "chat/kivomemberlistcontroller.h"
#include "chat/kivosharechatwindow.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/oscompat/kivolog.h"
#include "room/kivoconditionevaluator.h"
#include "room/kivoroomcontrollermanager.h"
#include "room/kivoroomloginhandler.h"
#include "roomwindow/kivoroomwindow.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "sharing/kivosharingtoolcontroller.h"
#include "video/kivoroomscenecontroller.h"

#include <QCloseEvent>
#include <QScreen>

#include <algorithm>

namespace {
const char *const kModule = "RoomWindowCtrl";
const char *const kPluginModule = "RoomWindow";
constexpr int kReasonEntered = 1;
constexpr int kReasonEnteredAgain = 2;
constexpr int kReasonPrepared = 3;

const char *flagText(bool on)
{
    return on ? "true" : "false";
}
} // namespace

KivoRoomWindowController::KivoRoomWindowController(QObject *parent)
    : KivoRoomController(QStringLiteral("main_window"), parent)
{
}

KivoRoomWindowController::~KivoRoomWindowController() = default;

void KivoRoomWindowController::onInitView()
{
    KivoRoomController::onInitView();
    QWidget *view = mainView(false);
    if (!view || m_roomWindow)
        return;
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->installEventFilter(this);
    view->resize(1024, 640);
    m_roomWindow = new KivoRoomWindow(view);
    connect(m_roomWindow.data(), &KivoRoomWindow::pluginViewMoveRequested, this,
            &KivoRoomWindowController::onPluginViewMoveRequested);
    if (auto *window = qobject_cast<KivoWindow *>(view))
        window->setupCentralWidget(m_roomWindow);
}

void KivoRoomWindowController::onUninitView()
{
    m_pendingPlugins.clear();
    const QStringList created = m_plugins.keys();
    for (const QString &name : created)
        unregisterToolPlugin(name, true);
    m_plugins.clear();
    KivoRoomController::onUninitView();
}

void KivoRoomWindowController::loadView(int reason, int errorCode)
{
    KivoRoomController::loadView(reason, errorCode);
    if ((reason == kReasonEntered || reason == kReasonEnteredAgain) && errorCode == 0)
        flushPendingPlugins();
}

bool KivoRoomWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && watched == mainView(false) && !m_allowClose) {
        event->ignore();
        return true;
    }
    return KivoRoomController::eventFilter(watched, event);
}

void KivoRoomWindowController::setMultiScreenMode(bool multiScreenMode)
{
    m_multiScreenMode = multiScreenMode;
    for (KivoRoomSceneController *scene : qAsConst(m_scenes))
        scene->setMultiScreenMode(multiScreenMode);
}

bool KivoRoomWindowController::isMultiScreenMode() const
{
    return m_multiScreenMode;
}

void KivoRoomWindowController::setSecondaryWindow(bool secondary)
{
    m_secondary = secondary;
}

bool KivoRoomWindowController::isSecondaryWindow() const
{
    return m_secondary;
}

void KivoRoomWindowController::attachToolController(KivoSharingToolController *controller)
{
    m_toolController = controller;
}

KivoSharingToolController *KivoRoomWindowController::toolController() const
{
    return m_toolController;
}

bool KivoRoomWindowController::addScene(KivoRoomSceneController *scene, bool load)
{
    if (!scene || m_scenes.contains(scene))
        return false;
    const bool firstOfName = !m_loadedSceneNames.contains(scene->sceneName());
    m_scenes.append(scene);
    scene->setMultiScreenMode(m_multiScreenMode);
    if (QWidget *view = mainView(false))
        scene->setParentWindow(view);
    connect(scene, &KivoRoomSceneController::orderChanged, this, &KivoRoomWindowController::sortScenes,
            Qt::UniqueConnection);
    connect(scene, &QObject::destroyed, this, [this](QObject *gone) {
        m_scenes.removeAll(static_cast<KivoRoomSceneController *>(gone));
    });
    if (firstOfName) {
        m_loadedSceneNames.append(scene->sceneName());
        scene->onInitScene();
        if (load) {
            if (isLoaded(kReasonEntered))
                scene->onLoadScene(kReasonEntered);
            if (isLoaded(kReasonPrepared))
                scene->onLoadScene(kReasonPrepared);
        }
    }
    sortScenes();
    return true;
}

void KivoRoomWindowController::detachScene(KivoRoomSceneController *scene)
{
    disconnect(scene, nullptr, this, nullptr);
    m_scenes.removeAll(scene);
}

KivoRoomSceneController *KivoRoomWindowController::takeCurrentScene()
{
    if (m_scenes.isEmpty())
        return nullptr;
    KivoRoomSceneController *scene = m_scenes.first();
    detachScene(scene);
    sortScenes();
    return scene;
}

void KivoRoomWindowController::filterSceneForPreferredScreen(int index)
{
    const QList<KivoRoomSceneController *> scenes = m_scenes;
    for (KivoRoomSceneController *scene : scenes) {
        if (scene->preferredScreen() != index)
            detachScene(scene);
    }
    sortScenes();
}

bool KivoRoomWindowController::hasScene(KivoRoomSceneController *scene) const
{
    return m_scenes.contains(scene);
}

KivoRoomSceneController *KivoRoomWindowController::currentScene() const
{
    return m_scenes.isEmpty() ? nullptr : m_scenes.first();
}

QList<KivoRoomSceneController *> KivoRoomWindowController::scenes() const
{
    return m_scenes;
}

void KivoRoomWindowController::sortScenes()
{
    std::stable_sort(m_scenes.begin(), m_scenes.end(), [](KivoRoomSceneController *a, KivoRoomSceneController *b) {
        return a->order() > b->order();
    });
    KivoRoomSceneController *first = currentScene();
    if (first == m_current.data())
        return;
    if (m_current && m_scenes.contains(m_current.data()))
        m_current->onSceneDeactivated();
    m_current = first;
    if (first)
        first->onSceneActivated();
    emit currentSceneChanged(objectName(), first ? first->sceneName() : QString());
}

void KivoRoomWindowController::relayout()
{
    if (!mainView(false) || !m_roomWindow) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] no main view or room window");
        return;
    }
    m_roomWindow->updateGeometry();
}

bool KivoRoomWindowController::isPluginWanted(const KivoToolPluginConfig &config, const QString &sceneName) const
{
    if (config.visibleCondition.isEmpty())
        return false; // wanted while its tool is visible; there is no tool bar yet
    if (sceneName.isEmpty())
        return false;
    const QByteArray condition = config.visibleCondition.toUtf8();
    return evaluateCondition(condition.constData(), buildConditionContext(sceneName, m_multiScreenMode)) != 0;
}

void KivoRoomWindowController::updateToolElements()
{
    if (m_pendingPlugins.isEmpty() && m_plugins.isEmpty())
        return;
    KivoRoomSceneController *scene = currentScene();
    const QString sceneName = scene ? scene->sceneName() : QString();

    for (auto it = m_pendingPlugins.begin(); it != m_pendingPlugins.end();) {
        if (isPluginWanted(it.value(), sceneName)) {
            ++it;
            continue;
        }
        if (it.value().visibleCondition.isEmpty()) {
            KIVO_LOG(kPluginModule, "[%s][%s] unused plugin: %s, erase from pending list", it.key().toUtf8().constData());
        } else {
            KIVO_LOG(kPluginModule, "[%s][%s] unused plugin: %s, erase from pending list, visible params: %s",
                     it.key().toUtf8().constData(), it.value().visibleCondition.toUtf8().constData());
        }
        it = m_pendingPlugins.erase(it);
    }

    QStringList unused;
    for (auto it = m_plugins.cbegin(); it != m_plugins.cend(); ++it) {
        if (!isPluginWanted(it.value(), sceneName))
            unused.append(it.key());
    }
    KIVO_LOG(kPluginModule, "[%s][%s] unused plugin count: %d from plugin list", int(unused.size()));
    for (const QString &name : qAsConst(unused)) {
        KIVO_LOG(kPluginModule, "[%s][%s] try unregister tool plugin: %s", name.toUtf8().constData());
        unregisterToolPlugin(name, false);
    }
}

bool KivoRoomWindowController::registerToolPlugin(QString toolName, KivoToolPluginConfig config)
{
    const QByteArray name = toolName.toUtf8();
    KivoRoomSceneController *scene = currentScene();
    const bool wanted = isPluginWanted(config, scene ? scene->sceneName() : QString());
    if (!config.visibleCondition.isEmpty()) {
        KIVO_LOG(kPluginModule, "[%s][%s] tool name: %s visible params: %s, is needed: %s", name.constData(),
                 config.visibleCondition.toUtf8().constData(), flagText(wanted));
        if (!wanted)
            return false;
    } else if (!wanted) {
        KIVO_LOG_WARN(kPluginModule, "[WARN][%s][%s] tool: %s is NOT needed", name.constData());
        return false;
    }
    if (!config.createView) {
        KIVO_LOG_WARN(kPluginModule, "[WARN][%s][%s] tool: %s invalid plugin config, abort", name.constData());
        return false;
    }
    if (m_plugins.contains(toolName)) {
        KIVO_LOG_WARN(kPluginModule, "[WARN][%s][%s] tool: %s is already exists, abort", name.constData());
        return true;
    }
    if (!isLoaded(kReasonEntered)) {
        KIVO_LOG(kPluginModule, "[%s][%s] register plugin: %s to pending map", name.constData());
        m_pendingPlugins.insert(toolName, config);
        return true;
    }
    QWidget *view = config.createView(mainView(false));
    if (!view) {
        KIVO_LOG_WARN(kPluginModule, "[WARN][%s][%s] plugin %s init failed, view == null", name.constData());
        return false;
    }
    KIVO_LOG(kPluginModule, "[%s][%s] register and init plugin: %s", name.constData());
    if (m_roomWindow)
        m_roomWindow->attachPluginView(toolName, view, config.joinGroup, config.showOnAttach, config.filterEvents);
    m_plugins.insert(toolName, config);
    return true;
}

void KivoRoomWindowController::flushPendingPlugins()
{
    if (!m_roomWindow)
        return;
    const QMap<QString, KivoToolPluginConfig> pending = m_pendingPlugins;
    m_pendingPlugins.clear();
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        const QByteArray name = it.key().toUtf8();
        QWidget *view = it.value().createView ? it.value().createView(mainView(false)) : nullptr;
        if (!view) {
            KIVO_LOG_WARN(kPluginModule, "[WARN][%s][%s] plugin %s init failed, view == null", name.constData());
            continue;
        }
        KIVO_LOG(kPluginModule, "[%s][%s] register and init plugin: %s", name.constData());
        if (m_roomWindow)
            m_roomWindow->attachPluginView(it.key(), view, it.value().joinGroup, it.value().showOnAttach, false);
        m_plugins.insert(it.key(), it.value());
    }
}

void KivoRoomWindowController::unregisterToolPlugin(QString toolName, bool closeView)
{
    const QByteArray name = toolName.toUtf8();
    if (m_pendingPlugins.remove(toolName)) {
        KIVO_LOG(kPluginModule, "[%s][%s] erase plugin: %s from pending", name.constData());
        return;
    }
    if (!m_plugins.contains(toolName) || !m_roomWindow)
        return;
    const KivoToolPluginConfig config = m_plugins.value(toolName);
    QWidget *view = m_roomWindow->attachPluginView(toolName, nullptr, true, false, false);
    if (config.uninitView) {
        const bool result = config.uninitView(view);
        KIVO_LOG(kPluginModule, "[%s][%s] uninit plugin: %s, result: %s", name.constData(), flagText(result));
    }
    if (view && closeView) {
        KIVO_LOG(kPluginModule, "[%s][%s] close plugin view: %s", name.constData());
        view->close();
    }
    KivoRoomSceneController *scene = currentScene();
    KIVO_LOG(kPluginModule, "[%s][%s] erase plugin: %s for current scene: %s", name.constData(),
             (scene ? scene->sceneName() : QString()).toUtf8().constData());
    m_plugins.remove(toolName);
}

QStringList KivoRoomWindowController::pendingPluginNames() const
{
    return m_pendingPlugins.keys();
}

QStringList KivoRoomWindowController::pluginNames() const
{
    return m_plugins.keys();
}

void KivoRoomWindowController::requestUpdatePluginViewGeometry()
{
    if (m_roomWindow)
        m_roomWindow->requestUpdatePluginViewGeometry();
}

void KivoRoomWindowController::onPluginViewMoveRequested(QString toolName, QWidget *pluginView, QRect windowRect,
                                                         QRect mainViewRect)
{
    updatePluginViewGeometry(toolName, pluginView, windowRect, mainViewRect);
}

void KivoRoomWindowController::updatePluginViewGeometry(QString toolName, QWidget *view, QRect windowRect,
                                                        QRect mainViewRect)
{
    if (!m_roomWindow || !view)
        return;
    const QByteArray name = toolName.toUtf8();
    if (!m_plugins.contains(toolName)) {
        KIVO_LOG_ERROR(kPluginModule, "[ERROR][%s][%s] lost plugin config for tool: %s, abort", name.constData());
        return;
    }
    const KivoToolPluginConfig config = m_plugins.value(toolName);
    if (!config.queryGeometry) {
        KIVO_LOG_ERROR(kPluginModule, "[ERROR][%s][%s] lost plugin querGeometry func for tool: %s, abort",
                       name.constData());
        return;
    }
    const QRect rect = config.queryGeometry(windowRect, mainViewRect, view);
    if (rect.isNull() || rect.isEmpty()) {
        KIVO_LOG_ERROR(kPluginModule, "[ERROR][%s][%s] invalid geometry for tool: %s plugin !!!", name.constData());
        return;
    }
    view->setGeometry(rect);
    KIVO_LOG(kPluginModule, "[%s][%s] set plugin tool: %s geometry: (%d, %d), (%d * %d)", name.constData(), rect.left(),
             rect.top(), rect.width(), rect.height());
}

void KivoRoomWindowController::setAllowClose(bool allowClose)
{
    m_allowClose = allowClose;
}

bool KivoRoomWindowController::isAllowClose() const
{
    return m_allowClose;
}

void KivoRoomWindowController::showClosingMasker(bool show)
{
    m_closingMasker = show;
}

bool KivoRoomWindowController::isClosingMaskerShown() const
{
    return m_closingMasker;
}

void KivoRoomWindowController::showTextHUD(QString tip, bool isErrorStyle)
{
    if (KivoRoomSceneController *scene = currentScene()) {
        scene->showTextHUD(tip, isErrorStyle);
        return;
    }
    if (QWidget *view = mainView(false))
        KivoIndicatorWrapper::showTextHUD(view, tip, QPoint(0, 0), isErrorStyle);
}

KivoRoomWindow *KivoRoomWindowController::roomWindow() const
{
    return m_roomWindow;
}

void KivoRoomWindowController::endupRoom()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    if (KivoRoomLoginHandler *login = room ? room->loginHandler() : nullptr)
        login->logout();
}

void KivoRoomWindowController::onScreenSharingStateChanged(bool, bool) {}

void KivoRoomWindowController::onSelfPermissionsChanged(QSharedPointer<KivoUserModelQt>, uint) {}

void KivoRoomWindowController::setMemberCount(uint count)
{
    m_memberCount = count;
}

uint KivoRoomWindowController::memberCount() const
{
    return m_memberCount;
}

QPoint KivoRoomWindowController::floatingWindowPosition(QScreen *screen)
{
    const QRect g = screen ? screen->geometry() : QRect();
    const QPoint first(g.x() + 32, g.y() + 178);
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    KivoRoomControllerManager *manager = room ? room->roomControllerManager() : nullptr;
    KivoMemberListController *members = manager ? manager->controller<KivoMemberListController>(true) : nullptr;
    QWidget *memberView = members ? members->mainView(true) : nullptr;
    if (memberView && memberView->isVisible() && memberView->pos() == first)
        return QPoint(g.x() + memberView->width() + 48, first.y());
    KivoChatController *chat = manager ? manager->controller<KivoChatController>(true) : nullptr;
    KivoShareChatWindow *chatWindow = chat ? chat->shareChatWindow() : nullptr;
    if (chatWindow && chatWindow->isVisible() && chatWindow->pos() == first)
        return QPoint(g.x() + chatWindow->width() + 48, first.y());
    return first;
}
