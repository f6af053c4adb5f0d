#include "home/kivohomecontroller.h"

#include "app/kivouitexts.h"
#include "home/kivoaccountcontrollermanager.h"
#include "personalcenter/kivopersonalcentercontroller.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomask.h"
#include "platform/oscompat/kivotimescale.h"
#include "services/kivoappmiscservice.h"
#include "services/kivoaccountservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "services/kivoaccountmodel.h"
#include "app/kivoprotocolparser.h"
#include "home/kivoconferencehomecontroller.h"
#include "home/kivoconferencehomewindow.h"
#include "home/kivohomewindow.h"
#include "room/kivoroomloginhandler.h"
#include "services/kivoroomservice.h"
#include "signin/kivohomeentrycontroller.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace {
const char *const kModule = "HOME";
// Screens of the home window.
constexpr int kEntryScreen = 0;
constexpr int kSignedInScreen = 1;
}

KivoHomeController::KivoHomeController(QObject *parent)
    : QObject(parent)
    , m_entry(new KivoHomeEntryController(this))
{
    connect(m_entry, &KivoHomeEntryController::autoLoginResponse, this, &KivoHomeController::autoLoginResponse,
            Qt::QueuedConnection);
    connect(m_entry, &KivoHomeEntryController::scheduleShowRequest, this, &KivoHomeController::showHomeScreen,
            Qt::QueuedConnection);
    if (KivoConferenceHomeController *home = conferenceHome())
        connect(home, &KivoConferenceHomeController::enterRoomRequested, this,
                &KivoHomeController::onScheduleEnterRoomRequested);
}

KivoHomeController::~KivoHomeController()
{
    if (m_mainView)
        delete m_mainView.data();
}

void KivoHomeController::buildMainView()
{
    auto *window = new KivoHomeWindow(nullptr);
    m_mainView = window;
    if (KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService())
        misc->setHomeWindow(window);
    window->attachWindow(m_entry->window(window), kEntryScreen);
    window->switchWindow(kEntryScreen);
    connect(window, &QObject::destroyed, this, []() { KIVO_LOG(kModule, "[%s][%s] home window is destroyed !!!"); });

    KivoAccountService *account = KivoCoreService::instance()->accountService();
    if (account && account->isLogined())
        showHomeScreen();

    m_entry->showLoginPage();
    m_entry->tryAutoLogin();
}

void KivoHomeController::attachSignedInScreen()
{
    // The signed-in screen is the home-screen controller's main view; without an account
    // service (no controller) a bare home-screen window stands in.
    KivoHomeWindow *window = m_mainView;
    QWidget *signedIn = nullptr;
    if (KivoConferenceHomeController *home = conferenceHome()) {
        signedIn = home->mainView(true, window);
        m_home = home->homeWindow();
    }
    if (!signedIn || !m_home) {
        if (!m_home) {
            KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
            KivoPreference *preference = misc ? misc->preference() : nullptr;
            // Feature 8: the account menu offers the account entry.
            m_home = new KivoConferenceHomeWindow(preference && preference->isFeatureEnabled(8), window);
        }
        signedIn = m_home;
    }
    window->attachWindow(signedIn, kSignedInScreen);
    if (signedIn->property("home_personal_center").toBool())
        return;
    signedIn->setProperty("home_personal_center", true);
    // Until the home-screen controller runs the account menu: its personal-centre entry, which
    // shows the centre's main view centred on the home window.
    KivoConferenceHomeWindow *homeWindow = m_home;
    auto *personalCenter = new QAction(kText_user_center, homeWindow);
    homeWindow->setPersonalCenterAction(personalCenter);
    connect(personalCenter, &QAction::triggered, homeWindow, [homeWindow]() {
        KivoAccountService *account = KivoCoreService::instance()->accountService();
        KivoAccountControllerManager *manager = kivoAccountControllerManager();
        if (!account || !manager)
            return;
        account->requestSelfUpdate();
        if (auto *center = manager->controller<KivoPersonalCenterController>(true)) {
            QWidget *view = center->mainView(true);
            view->move(homeWindow->mapToGlobal(homeWindow->rect().center() - QPoint(240, 180)));
            view->show();
        }
    });
}

bool KivoHomeController::isEntryShown() const
{
    return m_mainView && m_mainView->currentIndex() == kEntryScreen;
}

void KivoHomeController::showMainView(bool show, bool second)
{
    if (!m_mainView)
        buildMainView();
    if (!show) {
        m_mainView->hide();
        return;
    }
    if (second)
        showCentered();
    else
        raiseMainView();
}

void KivoHomeController::showCentered()
{
    m_mainView->showCentered();
    raiseMainView();
}

QWidget *KivoHomeController::mainView() const
{
    return m_mainView.data();
}

void KivoHomeController::raiseMainView()
{
    if (!m_mainView)
        return;
    m_mainView->setWindowState((m_mainView->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    m_mainView->show();
    m_mainView->raise();
    m_mainView->activateWindow();
    if (QWindow *handle = m_mainView->windowHandle())
        handle->requestActivate();
}

void KivoHomeController::closeMainView()
{
    if (!m_mainView)
        return;
    QWidget *view = m_mainView.data();
    m_mainView.clear();
    view->close();
}

void KivoHomeController::showTip(const QString &text)
{
    if (!m_mainView)
        return;
    if (isEntryShown()) {
        m_entry->showTip(text);
        return;
    }
    if (m_home)
        m_home->showTip(text, true);
}

void KivoHomeController::showHomeScreen()
{
    if (!m_mainView)
        return;
    attachSignedInScreen();
    if (!m_home)
        return;
    KivoAccountService *account = KivoCoreService::instance()->accountService();
    const QSharedPointer<AccountService::KivoAccountModel> signedIn =
        account ? account->currentAccount() : QSharedPointer<AccountService::KivoAccountModel>();
    if (signedIn) {
        m_home->setAccount(signedIn);
        m_home->showAccountBindTip(signedIn->m_cellphone.isEmpty());
    }
    m_mainView->switchWindow(kSignedInScreen);
    if (KivoConferenceHomeController *home = conferenceHome())
        home->connectServices();
}

KivoConferenceHomeController *KivoHomeController::conferenceHome() const
{
    KivoAccountControllerManager *manager = kivoAccountControllerManager();
    return manager ? manager->controller<KivoConferenceHomeController>(true) : nullptr;
}

void KivoHomeController::onHomeEntryEnterRoomRequested(const QString &token, int attendType)
{
    KIVO_LOG(kModule, "[%s][%s] token:%s, attend type:%d", kivoMask(token).toUtf8().constData(), attendType);
    m_entry->onEnterRoomResponse(onEnterRoomRequested(token, attendType));
}

void KivoHomeController::onScheduleEnterRoomRequested(const QString &token, int attendType)
{
    KIVO_LOG(kModule, "[%s][%s] token:%s, attend type:%d", kivoMask(token).toUtf8().constData(), attendType);
    const bool started = onEnterRoomRequested(token, attendType);
    if (KivoConferenceHomeController *home = conferenceHome())
        home->onEnterRoomResponse(started);
}

bool KivoHomeController::onEnterRoomRequested(const QString &token, int attendType)
{
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    if (KivoProtocolParser *parser = misc ? misc->protocolParser() : nullptr) {
        parser->setToken(token);
        parser->setAttendType(attendType);
    }
    if (misc && misc->primaryRoomWindow())
        return false;
    return tryEnterNativeRoom();
}

bool KivoHomeController::tryEnterNativeRoom()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    KivoCoreService *core = KivoCoreService::instance();
    KivoAppMiscService *misc = core->appMiscService();
    KivoProtocolParser *parser = misc ? misc->protocolParser() : nullptr;
    if (!parser || !parser->isValid()) {
        KIVO_LOG(kModule, "[%s][%s] protocol parser has not token");
        return false;
    }
    core->initRoomService();
    KivoRoomService *room = core->roomService();
    KivoRoomLoginHandler *handler = room ? room->loginHandler() : nullptr;
    if (!handler) {
        KIVO_LOG(kModule, "[%s][%s] room service is not available");
        return false;
    }
    m_pendingEnter = !handler->login(parser->token());
    disconnect(handler, nullptr, this, nullptr);
    connect(handler, &KivoRoomLoginHandler::canLogin, this, &KivoHomeController::onRoomCanLogin);
    connect(handler, &KivoRoomLoginHandler::loginSucceed, this, &KivoHomeController::onRoomLoginSucceed);
    connect(handler, &KivoRoomLoginHandler::loginFailed, this, &KivoHomeController::onRoomLoginFailed);
    return true;
}

void KivoHomeController::onRoomCanLogin(bool can)
{
    if (m_pendingEnter && can) {
        KIVO_LOG(kModule, "[%s][%s] try enter room when already pending...");
        tryEnterNativeRoom();
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] pending enter? %d, can? %d", int(m_pendingEnter), int(can));
}

void KivoHomeController::onRoomLoginSucceed()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    m_pendingEnter = false;
    if (isEntryShown())
        m_entry->onRoomLoginSucceed();
    else if (KivoConferenceHomeController *home = conferenceHome())
        home->onRoomLoginSucceed();
    emit roomLoginSucceed();
}

void KivoHomeController::onRoomLoginFailed(int errorCode)
{
    KIVO_LOG(kModule, "[%s][%s] error:%d", errorCode);
    m_pendingEnter = false;
    if (isEntryShown())
        m_entry->onRoomLoginFailed(errorCode);
    else if (KivoConferenceHomeController *home = conferenceHome())
        home->onRoomLoginFailed(errorCode);
    // The room service goes once the handler has finished reporting.
    QMetaObject::invokeMethod(this, []() { KivoCoreService::instance()->uninitRoomService(); }, Qt::QueuedConnection);
}

void KivoHomeController::tryProtocolQuickJoin(bool autoTrigger)
{
    KIVO_LOG(kModule, "[%s][%s] auto trigger:%s", autoTrigger ? "true" : "false");
}

void KivoHomeController::handleNativeRoomDestroyed()
{
    if (isEntryShown())
        m_entry->handleNativeRoomDestroyed();
    else if (KivoConferenceHomeController *home = conferenceHome())
        home->handleNativeRoomDestroyed();
    if (m_pendingEnter) {
        KIVO_LOG(kModule, "[%s][%s] continue to enter room");
        tryEnterNativeRoom();
    }
    raiseMainView();
}
