/*
 * Holds the state that scene controllers share (parent window, order, preferred screen,
 * multi-screen mode, prepared flag) and gives neutral defaults for the window's phases. The
 * subclass supplies scene(), which is asked again at each use, so a null scene just drops the
 * notice. Text notices go through the room scene and depend on the flag that onLoadScene keeps.
 * Progress notices go straight to the indicator wrapper under this controller's own id.
 */
#include "video/kivoroomscenecontroller.h"

#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "video/kivoroomscene.h"

#include <QGraphicsView>
#include <QWidget>

KivoRoomSceneController::KivoRoomSceneController(QObject *parent)
    : QObject(parent)
{
}

KivoRoomSceneController::~KivoRoomSceneController() = default;

QString KivoRoomSceneController::hudId() const
{
    return kivoHudId(this);
}

void KivoRoomSceneController::setParentWindow(QWidget *window)
{
    if (m_parentWindow == window)
        return;
    // Without this, the old window's later destruction would still run its handler, whose check
    // compares with the old window, and would clear the new one.
    if (m_windowDestroyed)
        disconnect(m_windowDestroyed);
    m_parentWindow = window;
    // The cast gives null both for a missing scene and for one of another class, so the dialog is
    // hidden only where a room scene exists.
    if (auto *roomScene = qobject_cast<KivoRoomScene *>(scene()))
        roomScene->hideDialog(QStringLiteral("sharing_confirm"));
    if (window) {
        // Passing this as context ends the connection with the controller, so the handler cannot
        // run on a destroyed object.
        m_windowDestroyed = connect(window, &QObject::destroyed, this, [this, window](QObject *gone) {
            if (gone == window)
                m_parentWindow = nullptr;
        });
    }
}

QWidget *KivoRoomSceneController::parentWindow()
{
    return m_parentWindow;
}

void KivoRoomSceneController::showTextHUD(QString tips, bool isErrorStyle)
{
    // A notice that comes too early is dropped, not kept for later.
    if (!m_prepared)
        return;
    if (auto *roomScene = qobject_cast<KivoRoomScene *>(scene()))
        roomScene->showTextHUD(tips, isErrorStyle);
}

void KivoRoomSceneController::showTextHUD(QString tips)
{
    // Goes through the virtual overload, so a subclass that overrides it handles these plain
    // notices too.
    showTextHUD(tips, false);
}

void KivoRoomSceneController::showProgressHUD(QString tips)
{
    QGraphicsScene *shown = scene();
    // first() needs a non-empty list, so a scene shown in no view gets no notice. The prepared
    // flag is not asked here, unlike for text.
    if (!shown || shown->views().isEmpty())
        return;
    KivoIndicatorWrapper::showProgressHUD(shown->views().first(), tips, hudId());
}

void KivoRoomSceneController::hideHUD()
{
    // Works by id alone, so the notice can be hidden even after the scene has lost its view.
    KivoIndicatorWrapper::hideHUD(hudId());
}

void KivoRoomSceneController::onRoomWindowReadyMaxRestore()
{
}

bool KivoRoomSceneController::isMultiScreenMode()
{
    return m_multiScreenMode;
}

void KivoRoomSceneController::setMultiScreenMode(bool multiScreen)
{
    m_multiScreenMode = multiScreen;
}

void KivoRoomSceneController::initOrder(int order)
{
    m_order = order;
    m_defaultOrder = order;
}

int KivoRoomSceneController::defaultOrder()
{
    return m_defaultOrder;
}

bool KivoRoomSceneController::setOrder(int order)
{
    if (m_order == order)
        return false;
    // Stored before the signal, so a slot that reads order() gets the new value. After
    // initOrder(5), setOrder(8) leaves order 8 and default 5, and a second setOrder(8) returns
    // false without a signal.
    m_order = order;
    emit orderChanged(order);
    return true;
}

int KivoRoomSceneController::order()
{
    return m_order;
}

bool KivoRoomSceneController::onRoomHotKeyRequested(QString keyString)
{
    Q_UNUSED(keyString);
    return false;
}

bool KivoRoomSceneController::onToolStateChanged(QString toolName, bool state)
{
    Q_UNUSED(toolName);
    Q_UNUSED(state);
    return true;
}

bool KivoRoomSceneController::onToolTriggered(QString toolName, QPoint buttonPosition, bool checked)
{
    Q_UNUSED(toolName);
    Q_UNUSED(buttonPosition);
    Q_UNUSED(checked);
    return true;
}

void KivoRoomSceneController::onInitScene()
{
}

void KivoRoomSceneController::onUninitScene()
{
}

void KivoRoomSceneController::onLoadScene(int reason)
{
    // Any other reason leaves the flag as it was, and so does onUnloadScene.
    if (reason == 1)
        m_prepared = false;
    else if (reason == 3)
        m_prepared = true;
}

void KivoRoomSceneController::onUnloadScene(int reason)
{
    Q_UNUSED(reason);
}

void KivoRoomSceneController::onSceneActivated()
{
}

void KivoRoomSceneController::onSceneDeactivated()
{
}

void KivoRoomSceneController::handleBeginPreparing()
{
}

void KivoRoomSceneController::handleNetworkBroken(int errorCode)
{
    Q_UNUSED(errorCode);
}

void KivoRoomSceneController::handleReconnect(int errorCode)
{
    Q_UNUSED(errorCode);
}

void KivoRoomSceneController::handleDisconnect(int errorCode)
{
    Q_UNUSED(errorCode);
}

void KivoRoomSceneController::handlePreferenceUpdated()
{
}

void KivoRoomSceneController::onCanvasToolBarShowRequested(int state)
{
    Q_UNUSED(state);
}

int KivoRoomSceneController::preferredScreen() const
{
    return m_preferredScreen;
}

void KivoRoomSceneController::setPreferredScreen(int screen)
{
    m_preferredScreen = screen;
}

bool KivoRoomSceneController::isPrepared() const
{
    return m_prepared;
}
