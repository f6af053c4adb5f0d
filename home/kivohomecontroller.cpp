#include "home/kivohomecontroller.h"

#include "app/kivouitexts.h"
#include "home/kivoaccountcontrollermanager.h"
#include "personalcenter/kivopersonalcentercontroller.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivotimescale.h"
#include "services/kivoappmiscservice.h"
#include "services/kivoaccountservice.h"
#include "services/kivocoreservice.h"
#include "signin/kivohomeentrycontroller.h"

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
const char *const kTipLabelName = "home_tip_label";
const QSize kHomeWindowSize(820, 580);
// Screens of the home window.
constexpr int kEntryScreen = 0;
constexpr int kSignedInScreen = 1;
constexpr int kTipDurationMs = 3000;
}

KivoHomeController::KivoHomeController(QObject *parent)
    : QObject(parent)
    , m_entry(new KivoHomeEntryController(this))
{
    connect(m_entry, &KivoHomeEntryController::autoLoginResponse, this, &KivoHomeController::autoLoginResponse,
            Qt::QueuedConnection);
    connect(m_entry, &KivoHomeEntryController::scheduleShowRequest, this,
            [this]() {
                if (m_screens)
                    m_screens->setCurrentIndex(kSignedInScreen);
            },
            Qt::QueuedConnection);
}

KivoHomeController::~KivoHomeController()
{
    if (m_mainView)
        delete m_mainView.data();
}

void KivoHomeController::buildMainView()
{
    auto *window = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window->setObjectName("home_window");
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QCoreApplication::applicationName());
    window->setFixedSize(kHomeWindowSize);
    window->setStyleSheet("QWidget#home_window { background: #ffffff; border: 1px solid #d9d9d9; }");

    auto *signedIn = new QWidget(window);
    signedIn->setObjectName("home_signed_in");
    auto *closeButton = new QToolButton(signedIn);
    closeButton->setObjectName("home_close_button");
    closeButton->setText(QStringLiteral("\u00d7"));
    closeButton->setAutoRaise(true);
    connect(closeButton, &QToolButton::clicked, window, &QWidget::close);
    // Until the home screen's account menu exists: its personal-centre entry, placed as the
    // menu places it (the centre's main view centred on the home window).
    auto *personalCenter = new QToolButton(signedIn);
    personalCenter->setObjectName("btn_personal_center");
    personalCenter->setText(kText_user_center);
    personalCenter->setAutoRaise(true);
    connect(personalCenter, &QToolButton::clicked, window, [window]() {
        KivoAccountService *account = KivoCoreService::instance()->accountService();
        KivoAccountControllerManager *manager = kivoAccountControllerManager();
        if (!account || !manager)
            return;
        account->requestSelfUpdate();
        if (auto *center = manager->controller<KivoPersonalCenterController>(true)) {
            QWidget *view = center->mainView(true);
            view->move(window->mapToGlobal(window->rect().center() - QPoint(240, 180)));
            view->show();
        }
    });

    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    const QString productName = misc ? misc->productDisplayName() : QString();
    auto *title = new QLabel(productName.isEmpty() ? QCoreApplication::applicationName() : productName, signedIn);
    title->setObjectName("home_product_name");
    title->setAlignment(Qt::AlignCenter);
    QFont titleFont = title->font();
    titleFont.setPixelSize(32);
    titleFont.setBold(true);
    title->setFont(titleFont);

    auto *tip = new QLabel(signedIn);
    tip->setObjectName(kTipLabelName);
    tip->setAlignment(Qt::AlignCenter);
    tip->setTextFormat(Qt::PlainText);

    auto *top = new QHBoxLayout;
    top->addWidget(personalCenter);
    top->addStretch();
    top->addWidget(closeButton);
    auto *layout = new QVBoxLayout(signedIn);
    layout->setContentsMargins(8, 8, 8, 24);
    layout->addLayout(top);
    layout->addStretch();
    layout->addWidget(title);
    layout->addStretch();
    layout->addWidget(tip);

    auto *screens = new QStackedLayout(window);
    screens->setContentsMargins(0, 0, 0, 0);
    screens->insertWidget(kEntryScreen, m_entry->window(window));
    screens->insertWidget(kSignedInScreen, signedIn);
    KivoAccountService *account = KivoCoreService::instance()->accountService();
    screens->setCurrentIndex(account && account->isLogined() ? kSignedInScreen : kEntryScreen);

    m_mainView = window;
    m_screens = screens;

    m_entry->showLoginPage();
    m_entry->tryAutoLogin();
}

bool KivoHomeController::isEntryShown() const
{
    return m_screens && m_screens->currentIndex() == kEntryScreen;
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
    QScreen *screen = m_mainView->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        QRect area = screen->availableGeometry();
        QRect frame(QPoint(0, 0), m_mainView->size());
        frame.moveCenter(area.center());
        m_mainView->move(frame.topLeft());
    }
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
    auto *tip = m_mainView->findChild<QLabel *>(kTipLabelName);
    if (!tip)
        return;
    tip->setText(text);
    QTimer::singleShot(kivoScaledMs(kTipDurationMs), tip, [tip, text]() {
        if (tip->text() == text)
            tip->clear();
    });
}

void KivoHomeController::tryProtocolQuickJoin(bool autoTrigger)
{
    KIVO_LOG(kModule, "[%s][%s] auto trigger:%s", autoTrigger ? "true" : "false");
}

void KivoHomeController::handleNativeRoomDestroyed()
{
    if (isEntryShown())
        m_entry->handleNativeRoomDestroyed();
    raiseMainView();
}
