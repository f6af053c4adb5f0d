#include "room/kivoroomwindowmanager.h"

#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/oscompat/kivolog.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"

#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace {
const char *const kModule = "RoomWindowManager";
const QSize kRoomWindowSize(1024, 640);
}

KivoRoomWindowManager::KivoRoomWindowManager(QObject *parent)
    : QObject(parent)
{
}

KivoRoomWindowManager::~KivoRoomWindowManager()
{
    KIVO_LOG(kModule, "[%s][%s] destruct");
    if (m_primaryWindow) {
        m_primaryWindow->disconnect(this);
        delete m_primaryWindow.data();
    }
}

void KivoRoomWindowManager::initialize(bool detectScreens)
{
    if (!KivoCoreService::instance()->roomService() || m_initialized) {
        KIVO_LOG(kModule, "[%s][%s] room service is NOT available, or already init");
        return;
    }
    m_initialized = true;
    if (detectScreens)
        KIVO_LOG(kModule, "[%s][%s] auto detect screen, count: %d", static_cast<int>(QGuiApplication::screens().size()));
}

void KivoRoomWindowManager::uninitialize()
{
    if (!m_initialized)
        return;
    KIVO_LOG(kModule, "[%s][%s] entry");
    m_initialized = false;
}

void KivoRoomWindowManager::showRoomWindow()
{
    if (!m_primaryWindow) {
        auto *window = new QWidget(nullptr, Qt::Window);
        window->setObjectName("room_window_0");
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(QCoreApplication::applicationName());
        window->resize(kRoomWindowSize);
        auto *label = new QLabel(QCoreApplication::applicationName(), window);
        label->setAlignment(Qt::AlignCenter);
        auto *layout = new QVBoxLayout(window);
        layout->addWidget(label);
        connect(window, &QObject::destroyed, this, &KivoRoomWindowManager::onPrimaryWindowDestroyed);
        m_primaryWindow = window;
        if (KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService()) {
            misc->setPrimaryRoomWindow(window);
            misc->setRoomWindowDestroyedFlag(false);
        }
    }
    m_primaryWindow->show();
    m_primaryWindow->raise();
    m_primaryWindow->activateWindow();
}

QWidget *KivoRoomWindowManager::primaryRoomWindow() const
{
    return m_primaryWindow.data();
}

void KivoRoomWindowManager::onPrimaryWindowDestroyed()
{
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    if (!misc)
        return;
    misc->checkRoomWindowDestroyed();
    misc->setRoomWindowDestroyedFlag(true);
}

void KivoRoomWindowManager::onForceCloseAllRoomWindow()
{
    if (m_primaryWindow)
        m_primaryWindow->close();
}

void KivoRoomWindowManager::onPreLoad(int, int) {}
void KivoRoomWindowManager::onPostLoad(int, int) {}
void KivoRoomWindowManager::onPreUnload(int, int) {}
void KivoRoomWindowManager::onPostUnload(int, int) {}
void KivoRoomWindowManager::onRoomNetworkBroken(int) {}
void KivoRoomWindowManager::onRoomReconnect(int) {}

void KivoRoomWindowManager::showTipAllWindow(const QString &tip)
{
    if (m_primaryWindow && m_primaryWindow->isVisible())
        KivoIndicatorWrapper::showTextHUD(m_primaryWindow.data(), tip);
    emit showTipAllWindowRequest(tip);
}
