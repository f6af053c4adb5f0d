#include "roomwindow/kivoroomwindowcontroller.h"

#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/oscompat/kivolog.h"
#include "room/kivoroomloginhandler.h"
#include "roomwindow/kivoroomwindow.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "sharing/kivosharingtoolcontroller.h"
#include "video/kivoroomscenecontroller.h"

#include <QCloseEvent>

#include <algorithm>

namespace {
const char *const kModule = "RoomWindowCtrl";
constexpr int kReasonEntered = 1;
constexpr int kReasonPrepared = 3;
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
    if (auto *window = qobject_cast<KivoWindow *>(view))
        window->setupCentralWidget(m_roomWindow);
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

void KivoRoomWindowController::updateToolElements() {}

void KivoRoomWindowController::requestUpdatePluginViewGeometry() {}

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
