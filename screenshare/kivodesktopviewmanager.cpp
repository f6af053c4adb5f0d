#include "screenshare/kivodesktopviewmanager.h"

#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/oscompat/kivolog.h"
#include "room/kivoroomaccess.h"
#include "screenshare/kivocountdownwindow.h"
#include "services/kivocoreservice.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

namespace {
const char *const kModule = "SharingScreen";
constexpr int kCountDownFrom = 3;

KivoStreamManager *streamManager()
{
    if (!KivoCoreService::instance()->roomService())
        return nullptr;
    KivoRoomEngine *engine = kivoRoomEngine();
    return engine ? engine->streamManager() : nullptr;
}
} // namespace

KivoDesktopViewManager::KivoDesktopViewManager(QObject *parent)
    : QObject(parent)
{
}

KivoDesktopViewManager::~KivoDesktopViewManager()
{
    dismissAll();
}

void KivoDesktopViewManager::setWindowExcluded(QWidget *widget, bool excluded, bool cover)
{
    if (!widget || !streamManager())
        return;
    setWindowIdExcluded(widget->winId(), excluded, cover);
}

void KivoDesktopViewManager::setWindowIdExcluded(WId window, bool excluded, bool cover)
{
    KivoStreamManager *streams = streamManager();
    if (!streams || window == 0)
        return;
    streams->setExcludedWindow(window, excluded);
    if (cover)
        streams->setCoverExcludedWindow(window, excluded);
}

void KivoDesktopViewManager::setStopShareAction(QAction *action)
{
    m_stopShareAction = action;
}

void KivoDesktopViewManager::setCancelAction(QAction *action)
{
    m_cancelAction = action;
}

void KivoDesktopViewManager::setConfirmAction(QAction *action)
{
    m_confirmAction = action;
}

void KivoDesktopViewManager::setCurrentScreenGetter(ScreenGetter getter)
{
    m_currentScreenGetter = std::move(getter);
}

void KivoDesktopViewManager::setRectScreenGetter(RectScreenGetter getter)
{
    m_rectScreenGetter = std::move(getter);
}

void KivoDesktopViewManager::setSharingTargetGetter(SharingTargetGetter getter)
{
    m_sharingTargetGetter = std::move(getter);
}

void KivoDesktopViewManager::showTargetPicker(bool)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    m_targetPickerShown = true;
}

void KivoDesktopViewManager::closeTargetPicker()
{
    m_targetPickerShown = false;
}

void KivoDesktopViewManager::showCountDown()
{
    closeCountDown();
    auto *window = new KivoCountDownWindow(kCountDownFrom, nullptr);
    m_countDown = window;
    connect(window, &KivoCountDownWindow::finished, this, &KivoDesktopViewManager::countDownFinish);
    if (QScreen *screen = currentScreen())
        window->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->size(), screen->geometry()));
    setWindowExcluded(window, true, true);
    const WId id = window->winId();
    connect(window, &QObject::destroyed, this, [id]() { setWindowIdExcluded(id, false, true); });
    window->show();
    window->start();
}

void KivoDesktopViewManager::closeCountDown()
{
    if (KivoCountDownWindow *window = m_countDown.data()) {
        m_countDown = nullptr;
        disconnect(window, &KivoCountDownWindow::finished, this, nullptr);
        window->close();
    }
}

void KivoDesktopViewManager::popupRegionScreenshotView()
{
    m_regionViewShown = true;
}

void KivoDesktopViewManager::putRegionScreenshotViewEffect(int error)
{
    m_regionViewEffect = error;
}

void KivoDesktopViewManager::closeRegionView()
{
    m_regionViewShown = false;
}

void KivoDesktopViewManager::showFullScreenBorder()
{
    m_fullBorderShown = true;
}

void KivoDesktopViewManager::deleteFullBorder()
{
    m_fullBorderShown = false;
}

void KivoDesktopViewManager::showWindowBorder(QRect rect)
{
    m_windowBorderShown = true;
    m_windowBorderVisible = true;
    m_windowBorderRect = rect;
}

void KivoDesktopViewManager::placeWindowBorder(QRect rect)
{
    m_windowBorderRect = rect;
}

void KivoDesktopViewManager::setWindowBorderVisible(bool visible)
{
    m_windowBorderVisible = visible;
}

void KivoDesktopViewManager::raiseWindowBorder()
{
}

void KivoDesktopViewManager::deleteWindowBorder()
{
    m_windowBorderShown = false;
    m_windowBorderVisible = false;
}

void KivoDesktopViewManager::showDesktopToolBar()
{
    m_toolBarShown = true;
}

void KivoDesktopViewManager::prepareDesktopVideoWindow()
{
}

void KivoDesktopViewManager::showToolBarTip(QString tip)
{
    m_lastToolBarTip = tip;
}

void KivoDesktopViewManager::setToolsDisabled(bool disabled)
{
    m_toolsDisabled = disabled;
}

void KivoDesktopViewManager::showProgressHud(QString text)
{
    m_progressHud = text;
}

void KivoDesktopViewManager::deleteProgressHud()
{
    m_progressHud.clear();
}

void KivoDesktopViewManager::showDialog(QString tip, QScreen *)
{
    m_tipDialog = tip;
}

void KivoDesktopViewManager::closeTipDialog()
{
    m_tipDialog.clear();
}

void KivoDesktopViewManager::excludeInviteWindow()
{
}

void KivoDesktopViewManager::updateAllView()
{
}

void KivoDesktopViewManager::dismissAll()
{
    closeTargetPicker();
    closeCountDown();
    closeRegionView();
    deleteFullBorder();
    deleteWindowBorder();
    deleteProgressHud();
    closeTipDialog();
    m_toolBarShown = false;
    m_toolsDisabled = false;
}

bool KivoDesktopViewManager::isTargetPickerShown() const
{
    return m_targetPickerShown;
}

KivoCountDownWindow *KivoDesktopViewManager::countDownWindow() const
{
    return m_countDown.data();
}

bool KivoDesktopViewManager::isRegionViewShown() const
{
    return m_regionViewShown;
}

int KivoDesktopViewManager::regionViewEffect() const
{
    return m_regionViewEffect;
}

bool KivoDesktopViewManager::isFullBorderShown() const
{
    return m_fullBorderShown;
}

bool KivoDesktopViewManager::isWindowBorderShown() const
{
    return m_windowBorderShown;
}

bool KivoDesktopViewManager::isWindowBorderVisible() const
{
    return m_windowBorderVisible;
}

QRect KivoDesktopViewManager::windowBorderRect() const
{
    return m_windowBorderRect;
}

bool KivoDesktopViewManager::isDesktopToolBarShown() const
{
    return m_toolBarShown;
}

bool KivoDesktopViewManager::areToolsDisabled() const
{
    return m_toolsDisabled;
}

QString KivoDesktopViewManager::progressHudText() const
{
    return m_progressHud;
}

QString KivoDesktopViewManager::lastToolBarTip() const
{
    return m_lastToolBarTip;
}

QString KivoDesktopViewManager::tipDialogText() const
{
    return m_tipDialog;
}

QAction *KivoDesktopViewManager::stopShareAction() const
{
    return m_stopShareAction;
}

QAction *KivoDesktopViewManager::cancelAction() const
{
    return m_cancelAction;
}

QAction *KivoDesktopViewManager::confirmAction() const
{
    return m_confirmAction;
}

QScreen *KivoDesktopViewManager::currentScreen() const
{
    QScreen *screen = m_currentScreenGetter ? m_currentScreenGetter() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}
