/*
 * Runs the conference home page for the signed-in account. The base class drives the phases:
 * loadConfig creates the models and actions, onInitView builds the window on top of them, loadView
 * fills in the account, and viewDidUnload empties the lists again. The state lives in the private
 * object d, which also receives the service signals. d->window is a guarded pointer that is null
 * before the window is built and after it is destroyed, so it is checked before use. The room
 * callbacks at the end bring the window back from its loading state and show the outcome.
 */
#include "home/kivoconferencehomecontroller.h"

#include "services/upgrade/kivoupgradechecker.h"
#include "app/kivouitexts.h"
#include "home/kivoaccountcontrollermanager.h"
#include "home/kivoconferencehomecontrollerprivate.h"
#include "home/kivoconferencehomewindow.h"
#include "home/kivoconferencescheduletablemodel.h"
#include "home/kivoweekcalendarmodel.h"
#include "platform/kivoappdc/kivoappdcerrors.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivowindow.h"
#include "personalcenter/kivopersonalcentercontroller.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/oscompat/kivolog.h"
#include "scheduling/kivoconferencecontroller.h"
#include "services/kivoroomservice.h"
#include "services/kivoaccountservice.h"
#include "services/kivoappmiscservice.h"
#include "services/kivoconferenceservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "settings/kivosettingscontroller.h"
#include "settings/kivosettingsmodel.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>

namespace {
const char *const kModule = "ConferenceHome";
}

KivoConferenceHomeController::KivoConferenceHomeController(QObject *parent)
    : KivoAccountController(QStringLiteral("conference_home"), parent)
    , d(new KivoConferenceHomeControllerPrivate(this))
{
    // Kept apart from d->serviceConnections: this connection lasts from the constructor to the
    // destructor, while the others come and go with connectServices and disconnectServices.
    if (KivoAccountService *account = KivoCoreService::instance()->accountService())
        m_messageConnection = connect(account, &KivoAccountService::appDCMessageNotify, d,
                                      &KivoConferenceHomeControllerPrivate::onAppDCMessageNotify);
}

KivoConferenceHomeController::~KivoConferenceHomeController()
{
    disconnect(m_messageConnection);
    // Must run before d is deleted, as the list of connections is kept in it.
    disconnectServices();
    delete d;
    d = nullptr;
}

void KivoConferenceHomeController::loadConfig()
{
    KivoAccountController::loadConfig();
    // Has to happen before the view phases: onInitView connects to d->weekCalendarModel, and
    // viewDidInit and loadView use d->homePageAction without checking it.
    d->createModelsAndActions();
}

void KivoConferenceHomeController::onInitView()
{
    KivoAccountController::onInitView();
    auto *view = qobject_cast<KivoWindow *>(mainView(false));
    // A window that is still alive is kept; building a second one would wire everything twice.
    if (!view || d->window)
        return;
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    KivoPreference *preference = misc ? misc->preference() : nullptr;
    auto *window = new KivoConferenceHomeWindow(preference && preference->isFeatureEnabled(8), view);
    // Stored before the calls below, because updateAccountDurationView finds the window through
    // d->window.
    d->window = window;
    // The window pointer clears itself; reading it here would cast an object already past
    // its own destructor.
    connect(window, &QObject::destroyed, d, []() {
        KIVO_LOG(kModule, "[%s][%s] conference home window is destroyed !!!");
    });
    view->setupCentralWidget(window, true);
    d->wireWindow();
    updateAccountDurationView();
    // Asked for again at each opening of the account menu, so the minutes left and the red hints
    // are up to date when the user looks.
    connect(window, &KivoConferenceHomeWindow::accountMenuShow, this,
            &KivoConferenceHomeController::updateAccountDurationView);
    if (KivoUpgradeChecker *checker = misc ? misc->upgradeChecker() : nullptr)
        window->setUpgradeRedDotAction(checker->redDotAction());
    // The model can report a date while there is no window. Only the title depends on the window;
    // the week's schedule is brought up to date either way.
    connect(d->weekCalendarModel, &KivoWeekCalendarModel::selectedDateChanged, d, [this](const QDate &date) {
        if (d->window)
            d->window->setWeekTitle(date.toString(kText_year_and_month_p));
        d->onUpdateWeekSchedule(date);
    });
}

void KivoConferenceHomeController::viewDidInit()
{
    // Triggers the action instead of calling the window, so that whatever is connected to the
    // action runs as if the user had chosen it.
    d->homePageAction->activate(QAction::Trigger);
    KivoSettingsModel *settings = kivoSettingsModel();
    // Without a settings model the choice counts as false.
    const bool all = settings && settings->isScheduleDisplayAll();
    if (d->window) {
        d->showAll = all;
        if (settings)
            settings->setScheduleDisplayAll(all);
        d->updateSchedule();
    }
}

// These phases have nothing to do here: the window is set up in onInitView and viewDidInit, and
// the account's part is done in loadView, viewDidLoad and viewDidUnload.
void KivoConferenceHomeController::onUninitView() {}
void KivoConferenceHomeController::viewWillUninit() {}
void KivoConferenceHomeController::viewDidUninit() {}
void KivoConferenceHomeController::viewWillLoad(int, int) {}
void KivoConferenceHomeController::unloadView(int, int) {}
void KivoConferenceHomeController::viewWillUnload(int, int) {}
void KivoConferenceHomeController::handlePreferenceUpdated() {}

// Does nothing after a failed sign-in, so the window keeps what it showed. After a good one it
// hands over the account, starts the refresh timer that viewDidUnload stops, and goes back to the
// home page.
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
    // The timers stop first, so that none of them works on the lists while they are being emptied.
    d->stopTimers();
    // No today model means the configuration was never loaded; this one check stands for all three
    // models below.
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
    // A filled list means the services are already connected, so a second call cannot double the
    // slots. If no service was there the first time, the list is still empty and a later call
    // tries again.
    if (!d || !d->serviceConnections.isEmpty())
        return;
    KivoCoreService *core = KivoCoreService::instance();
    KivoConferenceService *conference = core->conferenceService();
    KivoAccountService *account = core->accountService();
    KivoAppMiscService *misc = core->appMiscService();
    if (conference) {
        d->serviceConnections << connect(conference, &KivoConferenceService::conferenceChanged, d,
                                         &KivoConferenceHomeControllerPrivate::onServiceConferenceChanged);
        d->serviceConnections << connect(conference, &KivoConferenceService::conferenceStatusChanged, d,
                                         &KivoConferenceHomeControllerPrivate::onServiceConferenceStatusChanged);
    }
    if (account)
        d->serviceConnections << connect(account, &KivoAccountService::organizationStatucChange, d,
                                         &KivoConferenceHomeControllerPrivate::onOrganizationStatueChange);
    if (misc)
        d->serviceConnections << connect(misc, &KivoAppMiscService::appdcErrorNotify, d,
                                         &KivoConferenceHomeControllerPrivate::onAppDCErrorNotify);
    if (account)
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
    // Emptying the list is what lets connectServices connect again.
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

// True for any page other than the home page, and false when there is no window.
bool KivoConferenceHomeController::isOnConferencePage() const
{
    return d->window && d->window->currentStackedIndex() != KivoConferenceHomeWindow::HomePage;
}

KivoConferenceHomeWindow *KivoConferenceHomeController::homeWindow() const
{
    return d->window.data();
}

// The model is passed on only to a window that exists; it is not kept for one built later, so call
// this after onInitView.
void KivoConferenceHomeController::attachRoomHistoryModel(KivoConferenceHistoryListModel *model)
{
    if (d->window)
        d->window->setHistoryModel(model);
}

// Joins a meeting asked for from outside the window. While a room window is open no second meeting
// is started; otherwise the other windows are closed first, so the join box that gets the number
// is not covered.
void KivoConferenceHomeController::tryProtocolQuickJoin(const QString &roomNumber, bool autoTrigger)
{
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    if (misc && misc->primaryRoomWindow()) {
        KivoRoomService *room = KivoCoreService::instance()->roomService();
        KivoRoomEngine *engine = room ? room->roomEngine() : nullptr;
        KivoRoomManager *manager = engine ? engine->roomManager() : nullptr;
        const QSharedPointer<KivoRoomModelQt> current = manager ? manager->currentRoom() : nullptr;
        // The numbers are compared as text, so both need the same form. With 123 open, a request
        // for 123 is silently dropped, while one for 456 shows the tip; the tip also appears when
        // the current room is not known.
        if (room && current && current->number() == roomNumber)
            return;
        showTip(kText_in_another_conference_already);
        return;
    }
    KivoIndicatorWrapper::hideAllMessageBox();
    if (KivoSettingsController *settings = misc ? misc->settingsController() : nullptr)
        settings->closeMainView();
    if (KivoAccountControllerManager *manager = kivoAccountControllerManager()) {
        if (auto *scheduling = manager->controller<KivoConferenceController>(true))
            scheduling->closeAllWindows();
        if (auto *center = manager->controller<KivoPersonalCenterController>(true))
            center->closeMainView();
    }
    if (d->window)
        d->window->fillJoinInput(roomNumber, autoTrigger);
}

void KivoConferenceHomeController::checkRoomChanged()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!d->roomDeletedPending)
        return;
    // The flag and the name are cleared before the notice is shown, so a call that comes in
    // meanwhile finds nothing held and does not show it twice.
    d->roomDeletedPending = false;
    const QString content = d->roomDeletedName;
    d->roomDeletedName.clear();
    d->showRoomDeletedNotice(content);
}

// Works in two steps: the red hints are set at once from the settings, and the minutes left follow
// when the account service has answered. Without a settings model both hints are hidden.
void KivoConferenceHomeController::updateAccountDurationView()
{
    if (d->window) {
        KivoSettingsModel *settings = kivoSettingsModel();
        if (auto *hint = d->window->findChild<QLabel *>(QStringLiteral("label_account_name_red_hint")))
            hint->setVisible(settings && settings->isTitleBarRedHintEnabled());
        if (auto *hint = d->window->findChild<QLabel *>(QStringLiteral("label_account_account_red_hint")))
            hint->setVisible(settings && settings->isAccountMenuRedHintEnabled());
    }
    KivoAccountService *account = KivoCoreService::instance()->accountService();
    if (!account)
        return;
    // The answer can come after the controller or its window is gone; the guarded pointer lets the
    // callback notice that and stop.
    QPointer<KivoConferenceHomeController> self(this);
    account->queryServiceData(this, [self](int error, QVariant data) {
        if (!self || !self->d->window) {
            KIVO_LOG(kModule, "[WARN][%s][%s] window is destoryed");
            return;
        }
        // Looked up again instead of captured, because the account may have changed or signed out
        // while the query was under way.
        KivoAccountService *account = KivoCoreService::instance()->accountService();
        const auto current = account ? account->currentAccount() : QSharedPointer<AccountService::KivoAccountModel>();
        // The minutes known so far are the fallback. With 120 known, a reply without "data" shows
        // 120; a reply with con_time 90 shows 90 and stores it in the account.
        qint32 minutes = current ? current->conferenceTime() : 0;
        if (error != 0)
            KIVO_LOG(kModule, "[ERROR][%s][%s] queryServiceData error err: %d", error);
        const QVariantMap reply = data.toMap();
        if (reply.contains(QStringLiteral("data"))) {
            // A "data" map without con_time counts as 0 minutes, since an empty value converts to
            // 0.
            minutes = reply.value(QStringLiteral("data")).toMap().value(QStringLiteral("con_time")).toInt();
            if (current)
                current->setConferenceTime(minutes);
        }
        // A negative number is stored as it came but shown as 0, so -5 reads as no minutes left.
        if (auto *line = self->d->window->findChild<QLabel *>(QStringLiteral("label_account_duration_hint")))
            line->setText(kText_account_left_time_in_minutes_p.arg(qMax(minutes, 0)));
    });
}

void KivoConferenceHomeController::onEnterRoomResponse(bool success, const QString &failureTip)
{
    KIVO_LOG(kModule, "[%s][%s] success:%s", success ? "true" : "false");
    // A success changes nothing here; the loading state is ended later by onRoomLoginSucceed or
    // onRoomLoginFailed.
    if (success || !d->window)
        return;
    d->window->setLoading(false, true);
    // An empty tip from the caller is replaced by the general network text, so the user does not
    // get a blank message.
    d->window->showTip(failureTip.isEmpty() ? kText_network_reconnect_failed_tips : failureTip, false);
}

// Brings the window out of its waiting state and updates the schedule. Being removed from a room,
// the room's destruction and a failed attempt to end a meeting take this same path, so a change
// here affects them all.
void KivoConferenceHomeController::onRoomLoginSucceed()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!d->window)
        return;
    KivoIndicatorWrapper::hideHUD(d->window.data());
    d->window->setLoading(false, true);
    // A meeting entered (or left) has a new state: the list shown says so, with its join button
    // while the meeting is in progress.
    d->updateSchedule();
}

void KivoConferenceHomeController::onRoomLoginFailed(int errorCode)
{
    KIVO_LOG(kModule, "[%s][%s] code:%d", errorCode);
    // The settings controller is told before the window is checked, so it learns of the failure
    // even when there is no home window.
    if (KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService()) {
        if (KivoSettingsController *settings = misc->settingsController())
            settings->onRoomWindowChanging(false);
    }
    QString text;
    // Picks the message by error code: 10020003 gives the password text, and a code not listed
    // here falls back to the general network text.
    switch (errorCode) {
    case 10020001: text = kText_room_not_exist; break;
    case 10020003: text = kText_pwd_error; break;
    case 10020004: text = kText_token_error; break;
    case 10020007: text = kText_room_is_cancel; break;
    case 10020008: text = kText_conference_not_started; break;
    case 52001105: text = kText_conference_room_out_limit; break;
    // Another server of the cluster serves the meeting, at an address this client may not go to.
    case KIVO_APPDC_ERR_ELSEWHERE: text = kText_conference_server_not_followed; break;
    default: text = kText_network_reconnect_failed_tips; break;
    }
    if (!d->window)
        return;
    KivoIndicatorWrapper::hideHUD(d->window.data());
    // Loading ends before the tip is shown, so the user can try again. Unlike onRoomLoginSucceed,
    // this path does not update the schedule.
    d->window->setLoading(false, true);
    d->window->showTip(text, false);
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
    // Only a failed end is handled here: the window leaves the waiting state it entered in
    // onConferenceWillEnd. A successful end does nothing in this method.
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
    // Ending a meeting shows the same progress text as leaving one.
    onRoomLeaving();
}
