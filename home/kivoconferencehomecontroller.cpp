#include "home/kivoconferencehomecontroller.h"

#include "app/kivoupgradechecker.h"
#include "app/kivouitexts.h"
#include "home/kivoconferencehomecontrollerprivate.h"
#include "home/kivoconferencehomewindow.h"
#include "home/kivoconferencescheduletablemodel.h"
#include "home/kivoweekcalendarmodel.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/oscompat/kivolog.h"
#include "services/kivoaccountservice.h"
#include "services/kivoappmiscservice.h"
#include "services/kivoconferenceservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "settings/kivosettingscontroller.h"
#include "settings/kivosettingsmodel.h"

#include <QAction>
#include <QActionGroup>

namespace {
const char *const kModule = "ConferenceHome";
// The meeting asks for its password.
constexpr int kNeedsMeetingPassword = 20010;
}

KivoConferenceHomeController::KivoConferenceHomeController(QObject *parent)
    : KivoAccountController(QStringLiteral("conference_home"), parent)
    , d(new KivoConferenceHomeControllerPrivate(this))
{
}

KivoConferenceHomeController::~KivoConferenceHomeController()
{
    disconnectServices();
    delete d;
    d = nullptr;
}

void KivoConferenceHomeController::loadConfig()
{
    KivoAccountController::loadConfig();
    d->createModelsAndActions();
}

void KivoConferenceHomeController::onInitView()
{
    KivoAccountController::onInitView();
    auto *view = qobject_cast<KivoWindow *>(mainView(false));
    if (!view || d->window)
        return;
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    KivoPreference *preference = misc ? misc->preference() : nullptr;
    auto *window = new KivoConferenceHomeWindow(preference && preference->isFeatureEnabled(8), view);
    d->window = window;
    // The window pointer clears itself; reading it here would cast an object already past
    // its own destructor.
    connect(window, &QObject::destroyed, d, []() {
        KIVO_LOG(kModule, "[%s][%s] conference home window is destroyed !!!");
    });
    view->setupCentralWidget(window, true);
    d->wireWindow();
    if (KivoUpgradeChecker *checker = misc ? misc->upgradeChecker() : nullptr)
        window->setUpgradeRedDotAction(checker->redDotAction());
    connect(d->weekCalendarModel, &KivoWeekCalendarModel::selectedDateChanged, d, [this](const QDate &date) {
        if (d->window)
            d->window->setWeekTitle(date.toString(kText_year_and_month_p));
        d->onUpdateWeekSchedule(date);
    });
}

void KivoConferenceHomeController::viewDidInit()
{
    d->homePageAction->activate(QAction::Trigger);
    KivoSettingsModel *settings = kivoSettingsModel();
    const bool all = settings && settings->isScheduleDisplayAll();
    if (d->window) {
        d->showAll = all;
        if (settings)
            settings->setScheduleDisplayAll(all);
        d->updateSchedule();
    }
}

void KivoConferenceHomeController::onUninitView() {}
void KivoConferenceHomeController::viewWillUninit() {}
void KivoConferenceHomeController::viewDidUninit() {}
void KivoConferenceHomeController::viewWillLoad(int, int) {}
void KivoConferenceHomeController::unloadView(int, int) {}
void KivoConferenceHomeController::viewWillUnload(int, int) {}
void KivoConferenceHomeController::handlePreferenceUpdated() {}

void KivoConferenceHomeController::loadView(int reason, int errorCode)
{
    Q_UNUSED(reason)
    if (errorCode != 0)
        return;
    KivoAccountService *account = KivoCoreService::instance()->accountService();
    if (d->window && account && account->currentAccount())
        d->window->setAccount(account->currentAccount());
    d->restartTimer(KivoConferenceHomeControllerPrivate::TodayRefresh);
    if (d->window)
        d->window->setWeekTitle(d->weekTitle());
    d->homePageAction->activate(QAction::Trigger);
}

void KivoConferenceHomeController::viewDidLoad(int, int)
{
    d->addDateChangedListener();
}

void KivoConferenceHomeController::viewDidUnload(int, int)
{
    d->stopTimers();
    if (!d->todayModel)
        return;
    // The next account must not see this account's meetings or its held notice.
    d->todayModel->setSchedule({});
    d->dayModel->setSchedule({});
    d->weekModel->setSchedule({});
    d->roomDeletedPending = false;
    d->roomDeletedName.clear();
}

void KivoConferenceHomeController::connectServices()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!d || !d->serviceConnections.isEmpty())
        return;
    KivoCoreService *core = KivoCoreService::instance();
    if (KivoConferenceService *conference = core->conferenceService())
        d->serviceConnections << connect(conference, &KivoConferenceService::conferenceChanged, d,
                                         &KivoConferenceHomeControllerPrivate::onServiceConferenceChanged);
    if (KivoAccountService *account = core->accountService())
        d->serviceConnections << connect(account, &KivoAccountService::selfUpdated, d,
                                         &KivoConferenceHomeControllerPrivate::onCurrentAccountUpdated);
}

void KivoConferenceHomeController::disconnectServices()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!d)
        return;
    for (const QMetaObject::Connection &connection : qAsConst(d->serviceConnections))
        disconnect(connection);
    d->serviceConnections.clear();
}

void KivoConferenceHomeController::showTip(const QString &text)
{
    if (d->window)
        d->window->showTip(text, false);
}

void KivoConferenceHomeController::refreshSchedule()
{
    if (d->window)
        d->updateSchedule();
}

bool KivoConferenceHomeController::isOnConferencePage() const
{
    return d->window && d->window->currentStackedIndex() != KivoConferenceHomeWindow::HomePage;
}

KivoConferenceHomeWindow *KivoConferenceHomeController::homeWindow() const
{
    return d->window.data();
}

void KivoConferenceHomeController::attachRoomHistoryModel(KivoConferenceHistoryListModel *model)
{
    if (d->window)
        d->window->setHistoryModel(model);
}

void KivoConferenceHomeController::tryAttendConference(const QString &tokenId, const QString &password,
                                                       bool recordHistory, std::function<void(int)> callback)
{
    KivoConferenceService *service = KivoCoreService::instance()->conferenceService();
    if (d->window)
        d->window->showProgressTip(kText_joining_conference, true);
    QPointer<KivoConferenceHomeController> self(this);
    const bool sent = service && service->attendConference(
        tokenId, password, recordHistory, d,
        [self, tokenId, recordHistory, callback](int error, ConferenceService::KivoConferenceModel conference,
                                                 QString roomToken) {
            if (callback)
                callback(error);
            if (!self)
                return;
            KivoConferenceHomeWindow *window = self->d->window.data();
            if (window && error != 0)
                window->hideLoadingTip(true);
            KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
            if (error == kNeedsMeetingPassword) {
                if (window)
                    window->showPasswordPrompt(tokenId, recordHistory, true);
                return;
            }
            if (error != 0) {
                self->showTip(kText_network_failure);
                return;
            }
            if (misc && misc->primaryRoomWindow()) {
                if (window)
                    window->hideLoadingTip(true);
                self->showTip(kText_in_another_conference_already);
                return;
            }
            if (window)
                window->showPasswordPrompt(tokenId, recordHistory, false);
            emit self->enterRoomRequested(roomToken, conference.settings.enterMediaMode(conference.host.id));
        });
    if (!sent) {
        if (d->window)
            d->window->hideLoadingTip(true);
        if (callback)
            callback(-1);
    }
}

void KivoConferenceHomeController::onEnterRoomResponse(bool success)
{
    KIVO_LOG(kModule, "[%s][%s] success:%s", success ? "true" : "false");
    if (success || !d->window)
        return;
    d->window->setLoading(false, true);
    d->window->showTip(kText_network_reconnect_failed_tips, false);
}

void KivoConferenceHomeController::onRoomLoginSucceed()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!d->window)
        return;
    KivoIndicatorWrapper::hideHUD(d->window.data());
    d->window->setLoading(false, true);
}

void KivoConferenceHomeController::onRoomLoginFailed(int errorCode)
{
    KIVO_LOG(kModule, "[%s][%s] error:%d", errorCode);
    onRoomLoginSucceed();
}

void KivoConferenceHomeController::onRoomKickout()
{
    onRoomLoginSucceed();
}

void KivoConferenceHomeController::handleNativeRoomDestroyed()
{
    onRoomLoginSucceed();
}

void KivoConferenceHomeController::onConferenceEnded(bool success)
{
    if (!success)
        onRoomLoginSucceed();
}

void KivoConferenceHomeController::onRoomLeaving()
{
    if (d->window)
        d->window->showProgressTip(kText_room_leaving, true);
}

void KivoConferenceHomeController::onConferenceWillEnd()
{
    onRoomLeaving();
}
