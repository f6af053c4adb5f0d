/*
 * Carries the user from the home window into a meeting and back. showMainView builds the window
 * around the entry screen, and a schedule-show request later adds the signed-in screen. Either
 * screen can ask for a room: the token goes into the protocol parser, tryEnterNativeRoom logs in
 * through the room service's handler, and the outcome is handed back to a screen. Slots that fire
 * while the meeting runs record endNotice, which handleNativeRoomDestroyed turns into a message
 * and then resets. Services and the window may be missing at many of these points, so the code
 * tests them before use.
 */
#include "home/kivohomecontroller.h"

#include "app/kivoprotocolparser.h"
#include "app/kivouitexts.h"
#include "services/upgrade/kivoupgradechecker.h"
#include "home/kivoaccountcontrollermanager.h"
#include "home/kivoconferencehistorylistmodel.h"
#include "home/kivoconferencehomecontroller.h"
#include "home/kivoconferencehomewindow.h"
#include "home/kivohomecontrollerprivate.h"
#include "home/kivohomewindow.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoutils/kivoindicator.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomask.h"
#include "platform/oscompat/kivowindowing.h"
#include "services/roomlogin/kivoroomloginhandler.h"
#include "services/ikivomeetingparts.h"
#include "services/kivoaccountmodel.h"
#include "services/kivoaccountservice.h"
#include "services/kivoappmiscservice.h"
#include "services/kivoclientreport.h"
#include "services/kivoconferenceservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "services/kivoroomwindows.h"
#include "settings/kivosettingscontroller.h"
#include "signin/kivohomeentrycontroller.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QStyle>

namespace {
const char *const kModule = "HOME";
// These two values are the positions passed to attachWindow. homeScreenShown and
// updateHistoryRecords compare currentIndex() with them, so a screen attached under another index
// would not be recognised.
constexpr int kEntryScreen = 0;
constexpr int kHomeScreen = 1;
// The entry controller's quick-join page.
constexpr int kQuickJoinPage = 10;
// The data-collection library asks for an upgrade check.
constexpr int kUpgradeNeeded = 15;
// The conference service reports the meeting ended.
constexpr int kConferenceEnded = 4;
constexpr int kFatalIndicatorLevel = 10000;

// May return null. The helpers below pass that null on, so their callers test just the final
// pointer.
KivoAppMiscService *appMisc()
{
    return KivoCoreService::instance()->appMiscService();
}

KivoProtocolParser *protocolParser()
{
    KivoAppMiscService *misc = appMisc();
    return misc ? misc->protocolParser() : nullptr;
}

// A missing app service reads as "no meeting open", so room entry and closing the home window are
// not blocked by it.
bool meetingWindowOpen()
{
    KivoAppMiscService *misc = appMisc();
    return misc && misc->primaryRoomWindow();
}

KivoSettingsController *settingsController()
{
    KivoAppMiscService *misc = appMisc();
    return misc ? misc->settingsController() : nullptr;
}

KivoRoomWindows *roomWindows()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    return room ? room->roomWindows() : nullptr;
}

// Looked up afresh instead of being stored, because the room service is initialised for an entry
// and uninitialised after a failed one while this controller lives on.
KivoRoomLoginHandler *loginHandler()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    return room ? room->loginHandler() : nullptr;
}
} // namespace

// ---------------------------------------------------------------------------------------------

KivoHomeControllerPrivate::KivoHomeControllerPrivate(KivoHomeController *owner)
    : QObject(owner)
    , owner(owner)
{
    // Created before the connections below, which use it as their sender.
    entry = new KivoHomeEntryController(owner);
    // Without a manager there is no signed-in screen to drive, which is why later uses of
    // conferenceHome test it first.
    if (KivoAccountControllerManager *manager = kivoAccountControllerManager())
        conferenceHome = manager->controller<KivoConferenceHomeController>(true);

    KivoCoreService *core = KivoCoreService::instance();
    if (KivoAccountService *account = core->accountService()) {
        // Login and logout results pass straight through to the owner's signals; the account
        // update is handled here because it changes the bind tip.
        connect(account, &KivoAccountService::loginResponse, owner, &KivoHomeController::loginResponse);
        connect(account, &KivoAccountService::logoutResponse, owner, &KivoHomeController::logoutResponse);
        connect(account, &KivoAccountService::selfUpdated, this, &KivoHomeControllerPrivate::onCurrentAccountUpdated);
    }
    if (KivoAppMiscService *misc = core->appMiscService())
        connect(misc, &KivoAppMiscService::appdcErrorNotify, this, &KivoHomeControllerPrivate::onAppDCErrorNotify);
    // The connection handle is stored so that onScheduleShowResponse can drop exactly this
    // connection and no other.
    if (KivoConferenceService *conference = core->conferenceService())
        statusConnection = connect(conference, &KivoConferenceService::conferenceStatusChanged, this,
                                   &KivoHomeControllerPrivate::onServiceConferenceStatusChanged);
    // Queued, so the owner's listeners run from the event loop after the entry controller has
    // finished the code that emitted the response.
    connect(entry, &KivoHomeEntryController::autoLoginResponse, owner, &KivoHomeController::autoLoginResponse,
            Qt::QueuedConnection);
    connect(entry, &KivoHomeEntryController::pageTypeChanged, owner, &KivoHomeController::homePageTypeChanged);
    // Queued as well: the slot swaps the visible screen, which should not happen while the entry
    // controller is still inside its own emission.
    connect(entry, &KivoHomeEntryController::scheduleShowRequest, this,
            &KivoHomeControllerPrivate::onScheduleShowResponse, Qt::QueuedConnection);
    connect(entry, &KivoHomeEntryController::enterRoomRequested, this,
            &KivoHomeControllerPrivate::onHomeEntryEnterRoomRequesed);
    connect(entry, &KivoHomeEntryController::fatalIndicatorShowRequested, this,
            &KivoHomeControllerPrivate::onFatalIndicatorShow);
    if (conferenceHome) {
        connect(conferenceHome, &KivoConferenceHomeController::homeEntryRequest, this,
                &KivoHomeControllerPrivate::onHomeEntryRequest);
        connect(conferenceHome, &KivoConferenceHomeController::enterRoomRequested, this,
                &KivoHomeControllerPrivate::onScheduletEnterRoomRequesed);
    }
    // The two screens report removals to separate slots because a model index is meaningful only
    // in the model it came from.
    connect(entry, &KivoHomeEntryController::historyRemoveRequest, this,
            &KivoHomeControllerPrivate::onEntryHistoryRemoveRequest);
    if (conferenceHome)
        connect(conferenceHome, &KivoConferenceHomeController::historyRemoveRequest, this,
                &KivoHomeControllerPrivate::onAccountHistoryRemoveRequest);

    // One list per screen. updateHistoryRecords fills just the one whose screen is showing when
    // the records arrive.
    entryHistoryModel = new KivoConferenceHistoryListModel(owner);
    accountHistoryModel = new KivoConferenceHistoryListModel(owner);
}

// Cuts the service signals while the members still exist. The QObject base destructor would also
// cut them, but only after the members of this class have been destroyed.
KivoHomeControllerPrivate::~KivoHomeControllerPrivate()
{
    KivoCoreService *core = KivoCoreService::instance();
    if (KivoAccountService *account = core->accountService())
        QObject::disconnect(account, nullptr, this, nullptr);
    if (KivoAppMiscService *misc = core->appMiscService())
        QObject::disconnect(misc, nullptr, this, nullptr);
    if (KivoConferenceService *conference = core->conferenceService())
        QObject::disconnect(conference, nullptr, this, nullptr);
}

// False when there is no window, so code that branches on it falls through to the entry
// controller. With index 1 it is true, with index 0 false.
bool KivoHomeControllerPrivate::homeScreenShown() const
{
    return homeWindow && homeWindow->currentIndex() == kHomeScreen;
}

// Shows the bind tip for an account with an empty cellphone and hides it for one with a number.
// Without a signed-in screen or a current account the tip is left as it is.
void KivoHomeControllerPrivate::onCurrentAccountUpdated()
{
    KivoAccountService *account = KivoCoreService::instance()->accountService();
    KivoConferenceHomeWindow *window = conferenceHome ? conferenceHome->homeWindow() : nullptr;
    const auto current = account ? account->currentAccount() : QSharedPointer<AccountService::KivoAccountModel>();
    if (window && current)
        window->showAccountBindTip(current->m_cellphone.isEmpty());
}

void KivoHomeControllerPrivate::onAppDCErrorNotify(int errorCode, const QString &description)
{
    KIVO_LOG(kModule, "[%s][%s] error code:%d, description:%s", errorCode, description.toUtf8().constData());
    // Other codes stop here with just the log line. Code 15 goes on to the upgrade checker, if the
    // app service has one.
    if (errorCode != kUpgradeNeeded)
        return;
    KivoAppMiscService *misc = appMisc();
    if (KivoUpgradeChecker *checker = misc ? misc->upgradeChecker() : nullptr)
        checker->checkUpgrade(false);
}

void KivoHomeControllerPrivate::onServiceConferenceStatusChanged(int status, int lockConference)
{
    Q_UNUSED(lockConference)
    KIVO_LOG(kModule, "[%s][%s] entry");
    // The status matters only while a meeting window is open; the same report without one has
    // nothing to close and leaves no notice.
    if (status != kConferenceEnded || !meetingWindowOpen())
        return;
    KivoRoomWindows *manager = roomWindows();
    // When the room windows already know the conference has ended, returning here leaves endNotice
    // alone, so a notice recorded by another slot is not replaced.
    if (!manager || manager->isConferenceEnded())
        return;
    manager->onForceCloseAllRoomWindow();
    endNotice = EndedByService;
}

// Brings up the signed-in screen in a fixed order: connect its services, attach its view, set up
// the bind tip and join box, then switch to it. The history model is attached before the records
// are requested.
void KivoHomeControllerPrivate::onScheduleShowResponse()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (homeWindow && conferenceHome) {
        QObject::disconnect(statusConnection);
        // These two calls cut connections between the owner and conferenceHome. Those the
        // constructor made from conferenceHome to this object have another receiver and stay, so
        // room and history requests still arrive.
        QObject::disconnect(owner, nullptr, conferenceHome, nullptr);
        QObject::disconnect(conferenceHome, nullptr, owner, nullptr);
        // Paired with disconnectServices in onHomeEntryRequest, so the screen listens to the
        // services from the time it is shown until the user goes back to the entry page.
        conferenceHome->connectServices();
        // Has to come before switchWindow below, which selects the screen by the index given here.
        homeWindow->attachWindow(conferenceHome->mainView(true, homeWindow), kHomeScreen);
        KivoAccountService *account = KivoCoreService::instance()->accountService();
        const auto current = account ? account->currentAccount() : QSharedPointer<AccountService::KivoAccountModel>();
        if (KivoConferenceHomeWindow *window = conferenceHome->homeWindow()) {
            // Passes false when there is no current account, whereas onCurrentAccountUpdated would
            // do nothing in that case and leave the tip of an earlier account standing.
            window->showAccountBindTip(current && current->m_cellphone.isEmpty());
            window->clearJoinBox();
        }
        onCurrentAccountUpdated();
        homeWindow->switchWindow(kHomeScreen);
        if (KivoAppMiscService *misc = appMisc())
            misc->flushAppDcErrorAfterAccoutLogined();
    }
    if (conferenceHome)
        conferenceHome->attachRoomHistoryModel(accountHistoryModel);
    // Requested after the switch because the answer is filed by the screen then showing: index 1
    // sends the records to accountHistoryModel.
    updateHistoryRecords();
}

// Undoes onScheduleShowResponse and returns to the login page. It closes the view of
// conferenceHome but keeps the controller, so a later sign-in can attach the view again.
void KivoHomeControllerPrivate::onHomeEntryRequest()
{
    // The view leaves the home window's stack before closeMainView is called on it, so the stack
    // does not hold a view that is being closed.
    if (homeWindow && conferenceHome)
        homeWindow->removeWindow(conferenceHome->mainView(true, homeWindow));
    if (conferenceHome) {
        conferenceHome->disconnectServices();
        conferenceHome->closeMainView();
    }
    entry->showLoginPage();
    updateHistoryRecords();
}

// Gives the result of an entry request to the screen that asked. The fromEntry flag picks the
// receiver, not the screen now showing, so the answer matches the request even if the screen has
// changed.
void KivoHomeControllerPrivate::answerEntry(bool fromEntry, bool started)
{
    // On a refusal the settings controller is told that no room window change is under way. After
    // a successful start nothing is said here; a login that fails later sends the same call from
    // onRoomLoginFailed.
    if (!started) {
        if (KivoSettingsController *settings = settingsController())
            settings->onRoomWindowChanging(false);
    }
    // entryRefusalTip is empty for most refusals; it carries text only when the meeting part is
    // not registered.
    if (fromEntry)
        entry->onEnterRoomResponse(started, entryRefusalTip);
    else if (conferenceHome)
        conferenceHome->onEnterRoomResponse(started, entryRefusalTip);
}

void KivoHomeControllerPrivate::onHomeEntryEnterRoomRequesed(const QString &token, int attendType)
{
    // The token is masked because it is what the room login is made with and must not appear in
    // full in the log.
    KIVO_LOG(kModule, "[%s][%s] token:%s, attend type:%d", kivoMask(token).toUtf8().constData(), attendType);
    answerEntry(true, onEnterRoomRequested(token, attendType));
}

void KivoHomeControllerPrivate::onScheduletEnterRoomRequesed(const QString &token, int attendType)
{
    KIVO_LOG(kModule, "[%s][%s] token:%s, attend type:%d", kivoMask(token).toUtf8().constData(), attendType);
    answerEntry(false, onEnterRoomRequested(token, attendType));
}

// Returns whether a login was started, not whether it succeeded; the final outcome comes later
// through the login handler's signals.
bool KivoHomeControllerPrivate::onEnterRoomRequested(const QString &token, int attendType)
{
    // Cleared first, otherwise a refusal for another reason would repeat the tip of an earlier
    // attempt.
    entryRefusalTip.clear();
    // The parser carries the token from here on. tryEnterNativeRoom takes no arguments and reads
    // it back, so an entry can be run again without the original request.
    if (KivoProtocolParser *parser = protocolParser()) {
        parser->setToken(token);
        parser->setAttendType(attendType);
    }
    // One meeting at a time: with a meeting window open the request is refused, with an empty tip.
    if (meetingWindowOpen())
        return false;
    return tryEnterNativeRoom();
}

// Checks the token, brings up the room service, wires the handler's signals and then calls login.
// A true result means the login is under way; onRoomLoginSucceed or onRoomLoginFailed reports how
// it ended.
bool KivoHomeControllerPrivate::tryEnterNativeRoom()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    KivoProtocolParser *parser = protocolParser();
    if (!parser || !parser->isValid()) {
        KIVO_LOG(kModule, "[%s][%s] protocol parser has not token");
        return false;
    }
    KivoCoreService *core = KivoCoreService::instance();
    // Must precede the two lookups below, since loginHandler() is reached through the room
    // service.
    core->initRoomService();
    KivoRoomService *room = core->roomService();
    KivoRoomLoginHandler *handler = loginHandler();
    if (!room || !handler) {
        KIVO_LOG(kModule, "[%s][%s] room service is not available");
        // Tells the user the reason only when the meeting part is not registered. If it is
        // registered and the service is still missing, the refusal goes out with an empty tip.
        if (!IKivoMeetingParts::registered())
            entryRefusalTip = kText_meeting_part_missing;
        return false;
    }
    if (KivoRoomEngine *engine = room->roomEngine()) {
        if (KivoRoomManager *manager = engine->roomManager()) {
            // The callbacks capture nothing and look up the client report when called, so they do
            // not depend on this controller still existing, and a missing report is skipped.
            manager->registerClientReportFunctionCalled([](int operation, QString name) {
                if (KivoClientReport *report = KivoCoreService::instance()->clientReport())
                    report->startOperation(operation, name);
            });
            manager->registerClientReportFunctionFinished([](int operation, int code, QString first, QString second) {
                if (KivoClientReport *report = KivoCoreService::instance()->clientReport())
                    report->finishOperation(operation, code, first, second, {});
            });
        }
    }
    // Wired before the call, so that a failure the handler reports during it is seen.
    QObject::disconnect(handler, nullptr, this, nullptr);
    // Because the earlier connections were dropped just above, a second attempt on the same
    // handler does not make each slot run twice.
    connect(handler, &KivoRoomLoginHandler::canLogin, this, &KivoHomeControllerPrivate::onRoomCanLogin);
    connect(handler, &KivoRoomLoginHandler::loginSucceed, this, &KivoHomeControllerPrivate::onRoomLoginSucceed);
    connect(handler, &KivoRoomLoginHandler::loginFailed, this, &KivoHomeControllerPrivate::onRoomLoginFailed);
    connect(handler, &KivoRoomLoginHandler::kickout, this, &KivoHomeControllerPrivate::onRoomKickout);
    connect(handler, &KivoRoomLoginHandler::willLogout, this, &KivoHomeControllerPrivate::onRoomLeaving);
    connect(handler, &KivoRoomLoginHandler::willEndConference, this, &KivoHomeControllerPrivate::onConferenceWillEnd);
    connect(handler, &KivoRoomLoginHandler::conferenceEnded, this, &KivoHomeControllerPrivate::onConferenceEnded);
    if (KivoRoomWindows *manager = room->roomWindows()) {
        // Same precaution for the window manager. Its two signals only record a notice, to be
        // shown after the meeting window has gone.
        QObject::disconnect(manager, nullptr, this, nullptr);
        connect(manager, &KivoRoomWindows::roomConferenceEnd, this,
                &KivoHomeControllerPrivate::onRoomConferenceEnd);
        connect(manager, &KivoRoomWindows::roomConferenceDeleted, this,
                &KivoHomeControllerPrivate::onRoomConferenceDeleted);
    }
    // The handler takes a login right after the room service was created, so a refusal (a
    // previous meeting still being left, a machine that stopped) is a failed entry: the caller
    // answers the requesting screen with it.
    inLoginCall = true;
    // Reset for this attempt. onRoomLoginFailed sets it when it is called while inLoginCall is
    // true, which is how a failure signalled inside login() reaches the check below.
    failedInLoginCall = false;
    const bool started = handler->login(parser->token());
    inLoginCall = false;
    pendingEnter = false;
    // Either sign of refusal counts. If login() returns true but loginFailed was emitted during
    // the call, started is true and failedInLoginCall is true, and the entry is still answered as
    // failed.
    if (!started || failedInLoginCall) {
        KIVO_LOG(kModule, "[ERROR][%s][%s] login refused, disconnect from login handler");
        // Drops the result and kickout signals of the refused attempt, so a late one cannot be
        // taken for the outcome of an entry already answered with false. The next attempt connects
        // them again.
        QObject::disconnect(handler, &KivoRoomLoginHandler::loginSucceed, this, &KivoHomeControllerPrivate::onRoomLoginSucceed);
        QObject::disconnect(handler, &KivoRoomLoginHandler::loginFailed, this, &KivoHomeControllerPrivate::onRoomLoginFailed);
        QObject::disconnect(handler, &KivoRoomLoginHandler::kickout, this, &KivoHomeControllerPrivate::onRoomKickout);
        return false;
    }
    return true;
}

void KivoHomeControllerPrivate::onRoomCanLogin(bool can)
{
    if (pendingEnter && can) {
        KIVO_LOG(kModule, "[%s][%s] try enter room when already pending...");
        tryEnterNativeRoom();
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] pending enter? %d, can? %d", int(pendingEnter), int(can));
}

void KivoHomeControllerPrivate::onRoomLoginSucceed()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    pendingEnter = false;
    KIVO_LOG(kModule, "[%s][%s] disconnect from login handler");
    // The login result is consumed once. The kickout connection is kept on purpose, since a
    // kickout can still come while the user is in the meeting.
    if (KivoRoomLoginHandler *handler = loginHandler()) {
        QObject::disconnect(handler, &KivoRoomLoginHandler::loginSucceed, this, &KivoHomeControllerPrivate::onRoomLoginSucceed);
        QObject::disconnect(handler, &KivoRoomLoginHandler::loginFailed, this, &KivoHomeControllerPrivate::onRoomLoginFailed);
    }
    // Without a home window there is no screen to inform; the history is not refreshed and the
    // owner's roomLoginSucceed is not emitted either.
    if (!homeWindow) {
        KIVO_LOG(kModule, "[%s][%s] mainview is nullptr");
        return;
    }
    // From here to onConferenceEnded the slots share this choice: the signed-in controller is told
    // when its screen is showing, otherwise the entry controller. It depends on the screen now
    // showing, not on which one made the request.
    if (homeScreenShown()) {
        if (conferenceHome)
            conferenceHome->onRoomLoginSucceed();
    } else {
        entry->onRoomLoginSucceed();
    }
    updateHistoryRecords();
    emit owner->roomLoginSucceed();
}

// Handles two cases: a failure inside the login() call, which is only noted, and one that comes
// later, which is reported to the screen and followed by shutting down the room service.
void KivoHomeControllerPrivate::onRoomLoginFailed(int errorCode)
{
    // Reported during the login call: the entry attempt answers it.
    if (inLoginCall) {
        // Returning after setting the flag avoids a double answer: tryEnterNativeRoom returns
        // false and answerEntry then informs the settings controller and the requesting screen.
        failedInLoginCall = true;
        KIVO_LOG(kModule, "[%s][%s] login refused at once, error code: %d", errorCode);
        return;
    }
    KIVO_LOG(kModule, "[ERROR][%s][%s] error code: %d, disconnect from login handler", errorCode);
    if (KivoSettingsController *settings = settingsController())
        settings->onRoomWindowChanging(false);
    pendingEnter = false;
    if (KivoRoomLoginHandler *handler = loginHandler()) {
        QObject::disconnect(handler, &KivoRoomLoginHandler::loginSucceed, this, &KivoHomeControllerPrivate::onRoomLoginSucceed);
        QObject::disconnect(handler, &KivoRoomLoginHandler::loginFailed, this, &KivoHomeControllerPrivate::onRoomLoginFailed);
        // Unlike after a success, kickout is cut too, because no meeting was entered from which
        // the user could be removed.
        QObject::disconnect(handler, &KivoRoomLoginHandler::kickout, this, &KivoHomeControllerPrivate::onRoomKickout);
    }
    if (!homeWindow)
        return;
    if (homeScreenShown()) {
        if (conferenceHome)
            conferenceHome->onRoomLoginFailed(errorCode);
    } else {
        entry->onRoomLoginFailed(errorCode);
    }
    // Removing the connection before making it keeps it single, so one emission queues one call
    // even if an earlier failure has not been processed yet.
    QObject::disconnect(this, &KivoHomeControllerPrivate::roomLoginFailFinished, this,
                        &KivoHomeControllerPrivate::afterRoomLoginFailed);
    // Queued because this slot may be running inside the login handler's own emission.
    // Uninitialising the room service here directly could take the handler away while it is still
    // emitting.
    connect(this, &KivoHomeControllerPrivate::roomLoginFailFinished, this,
            &KivoHomeControllerPrivate::afterRoomLoginFailed, Qt::QueuedConnection);
    emit roomLoginFailFinished();
}

// Runs from the event loop once the failure has been reported, and removes its own connection so
// that the next failure starts from none.
void KivoHomeControllerPrivate::afterRoomLoginFailed()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    QObject::disconnect(this, &KivoHomeControllerPrivate::roomLoginFailFinished, this,
                        &KivoHomeControllerPrivate::afterRoomLoginFailed);
    KivoCoreService::instance()->uninitRoomService();
}

// Closes the settings view first, whether or not a home window exists, and then tells the current
// screen.
void KivoHomeControllerPrivate::onRoomKickout(int errorCode)
{
    KIVO_LOG(kModule, "[ERROR][%s][%s] error code: %d, disconnect from login handler", errorCode);
    if (KivoSettingsController *settings = settingsController())
        settings->closeMainView();
    // Makes the slot one-shot: a repeated kickout signal is not reported again until
    // tryEnterNativeRoom connects a new attempt.
    if (KivoRoomLoginHandler *handler = loginHandler())
        QObject::disconnect(handler, &KivoRoomLoginHandler::kickout, this, &KivoHomeControllerPrivate::onRoomKickout);
    if (!homeWindow)
        return;
    if (homeScreenShown()) {
        if (conferenceHome)
            conferenceHome->onRoomKickout();
    } else {
        entry->onRoomKickout();
    }
}

// Passes the coming logout to the current screen once per entry; the connection is renewed by the
// next tryEnterNativeRoom.
void KivoHomeControllerPrivate::onRoomLeaving()
{
    if (KivoRoomLoginHandler *handler = loginHandler())
        QObject::disconnect(handler, &KivoRoomLoginHandler::willLogout, this, &KivoHomeControllerPrivate::onRoomLeaving);
    if (!homeWindow)
        return;
    if (homeScreenShown()) {
        if (conferenceHome)
            conferenceHome->onRoomLeaving();
    } else {
        entry->onRoomLeaving();
    }
}

// Announces the end before it happens. onConferenceEnded follows up with the result, and each has
// its own connection, so dropping this one does not affect the other.
void KivoHomeControllerPrivate::onConferenceWillEnd()
{
    if (KivoRoomLoginHandler *handler = loginHandler())
        QObject::disconnect(handler, &KivoRoomLoginHandler::willEndConference, this,
                            &KivoHomeControllerPrivate::onConferenceWillEnd);
    if (!homeWindow)
        return;
    if (homeScreenShown()) {
        if (conferenceHome)
            conferenceHome->onConferenceWillEnd();
    } else {
        entry->onConferenceWillEnd();
    }
}

// Hands the success flag on unchanged; the screen has to deal with a failed end itself. The
// message after the meeting does not come from here but from endNotice.
void KivoHomeControllerPrivate::onConferenceEnded(bool success)
{
    if (KivoRoomLoginHandler *handler = loginHandler())
        QObject::disconnect(handler, &KivoRoomLoginHandler::conferenceEnded, this,
                            &KivoHomeControllerPrivate::onConferenceEnded);
    if (!homeWindow)
        return;
    if (homeScreenShown()) {
        if (conferenceHome)
            conferenceHome->onConferenceEnded(success);
    } else {
        entry->onConferenceEnded(success);
    }
}

void KivoHomeControllerPrivate::onRoomConferenceEnd(const QString &name, const QString &id)
{
    Q_UNUSED(id)
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Kept because the name is needed later, when handleNativeRoomDestroyed puts it into the
    // message text.
    endUser = name;
    endNotice = EndedByMember;
}

void KivoHomeControllerPrivate::onRoomConferenceDeleted()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // endNotice holds a single value, so if several reasons arrive before the meeting window is
    // gone, the last one recorded decides the message.
    endNotice = DeletedInUse;
}

// Shows at most one fatal indicator over the masked home window. A new request replaces the old
// indicator, and func decides after a button press whether the indicator closes.
void KivoHomeControllerPrivate::onFatalIndicatorShow(const QString &title, const QString &text,
                                                     const QStringList &buttonsText,
                                                     std::function<bool(QAction *)> func)
{
    if (fatalIndicator) {
        QWidget *old = fatalIndicator.data();
        // Disconnected before closing: otherwise the old indicator's destroyed handler would run
        // later and hide the mask that the new indicator needs.
        QObject::disconnect(old, nullptr, this, nullptr);
        fatalIndicator.clear();
        old->close();
    }
    if (!homeWindow)
        return;
    homeWindow->setMaskVisible(true);
    KivoIndicator *indicator =
        KivoIndicatorWrapper::showIndicator(homeWindow.data(), kFatalIndicatorLevel, title, text, buttonsText, true);
    if (!indicator)
        return;
    if (KivoTitleBar *bar = indicator->titleBar()) {
        bar->setObjectName(QStringLiteral("web_tips"));
        bar->setButtonsVisible(false, false, true);
        bar->setCloseAction(1);
        if (KivoToolButton *close = bar->getButton(KivoTitleBar::CloseButton))
            close->setIconName(QStringLiteral("small_close"));
        bar->setTitleOffset(10, false);
        bar->setTitleColor(QColor(QStringLiteral("#333333")), QColor(QStringLiteral("#333333")));
        bar->setTextHeight(16);
        bar->setFixedHeight(40);
        // Style sheet rules that select by object name are not evaluated again when the name
        // changes, so the bar is unpolished and polished to pick up those for "web_tips".
        bar->style()->unpolish(bar);
        bar->style()->polish(bar);
    }
    // A guarded pointer, because func may itself cause the indicator to be deleted; it is tested
    // after func has returned.
    QPointer<KivoIndicator> shown(indicator);
    connect(indicator->buttonsGroup(), &QActionGroup::triggered, this, [shown, func](QAction *action) {
        // A true result from func closes the indicator. False, or no func at all, leaves it open.
        if (func && func(action) && shown)
            shown->close();
    });
    fatalIndicator = indicator;
    connect(indicator, &QObject::destroyed, this, [this](QObject *gone) {
        // A QPointer to an object already reads null when destroyed() is emitted, hence the second
        // condition. A newer indicator is neither null nor the one gone, so it stays recorded.
        if (gone == fatalIndicator.data() || fatalIndicator.isNull())
            fatalIndicator.clear();
        if (homeWindow)
            homeWindow->setMaskVisible(false);
    });
}

// Asks the conference service for the joined meetings and fills one model when the answer comes.
// Without the service both lists keep what they have.
void KivoHomeControllerPrivate::updateHistoryRecords()
{
    KivoConferenceService *conference = KivoCoreService::instance()->conferenceService();
    if (!conference)
        return;
    // The answer may arrive after this object has been deleted, so the callback holds a guarded
    // pointer and tests it before touching a member.
    QPointer<KivoHomeControllerPrivate> self(this);
    const bool sent = conference->queryAttendHistoryRecord(
        owner, [self](int error, QVector<QPair<QString, QString>> records) {
            if (!self || !self->homeWindow) {
                KIVO_LOG(kModule, "[WARN][%s][%s] window is destoryed");
                return;
            }
            // An error leaves the records already shown in place instead of emptying the list.
            if (error != 0) {
                KIVO_LOG(kModule, "[%s][%s] get global room history error:%d", error);
                return;
            }
            // Read when the answer arrives, not when the query is sent. If the user signs in
            // between the two, the index has gone from 0 to 1 and the records go to
            // accountHistoryModel. Another index drops them.
            const int shown = self->homeWindow->currentIndex();
            if (shown == kEntryScreen)
                self->entryHistoryModel->setRecords(records);
            else if (shown == kHomeScreen)
                self->accountHistoryModel->setRecords(records);
        });
    KIVO_LOG(kModule, "[%s][%s] result:%d", int(sent));
}

// Does not take the row out of the model itself. The room number is read from the index, the
// service is asked to delete that record, and the list changes when the following query is
// answered.
void KivoHomeControllerPrivate::removeHistory(KivoConferenceHistoryListModel *model, const QModelIndex &index)
{
    if (KivoConferenceService *conference = KivoCoreService::instance()->conferenceService())
        conference->deleteAttendHistoryRecord(model->roomNumber(index));
    updateHistoryRecords();
}

void KivoHomeControllerPrivate::onEntryHistoryRemoveRequest(const QModelIndex &index)
{
    removeHistory(entryHistoryModel, index);
}

void KivoHomeControllerPrivate::onAccountHistoryRemoveRequest(const QModelIndex &index)
{
    removeHistory(accountHistoryModel, index);
}

// Needs an existing home window, since the shortcut is made its child and is deleted with it. A
// rebuilt window therefore gets its own shortcuts from showMainView.
void KivoHomeControllerPrivate::enableHotKey(const QString &key)
{
    auto *shortcut = new QShortcut(QKeySequence(key), homeWindow.data());
    // Limits the key to the time the home window is the active one, so a plain letter such as Q
    // does not fire while another window has the focus.
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setEnabled(true);
    connect(shortcut, &QShortcut::activated, this, &KivoHomeControllerPrivate::onHotKeyActivated);
    KIVO_LOG(kModule, "[%s][%s] add a new shortcut: %s", key.toUtf8().constData());
}

void KivoHomeControllerPrivate::onHotKeyActivated()
{
    KivoAccountService *account = KivoCoreService::instance()->accountService();
    const bool signedIn = account && account->currentAccount();
    // Signed-in users can use the keys on whatever page is showing. Without an account they work
    // only on the quick-join page, so typing a Q on another entry page does not open the settings.
    if (!signedIn && entry->currentPageType() != kQuickJoinPage)
        return;
    // Both shortcuts share this slot, so sender() is needed to tell which was pressed; a call from
    // something other than a shortcut is ignored.
    auto *shortcut = qobject_cast<QShortcut *>(sender());
    KivoSettingsController *settings = settingsController();
    if (!shortcut || !settings)
        return;
    // The text must equal the string given to enableHotKey, for example "Ctrl+M". A further hot
    // key needs a branch here as well, or pressing it has no effect.
    const QString key = shortcut->key().toString();
    if (key == QLatin1String("Q"))
        settings->showMainView(true);
    else if (key == QLatin1String("Ctrl+M"))
        settings->showHotKeyWindow();
}

// ---------------------------------------------------------------------------------------------

KivoHomeController::KivoHomeController(QObject *parent)
    : QObject(parent)
    , d(new KivoHomeControllerPrivate(this))
{
}

KivoHomeController::~KivoHomeController()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // The window goes before d, because events during its destruction can still reach eventFilter,
    // which reads d. Deleting it sends no close event, so the refusal to close during a meeting
    // does not apply.
    if (d->homeWindow)
        delete d->homeWindow.data();
    delete d;
    d = nullptr;
}

// The first call builds the window whatever its arguments: showMainView(false, false) still
// attaches the entry screen, tries the automatic login and registers the hot keys, and then hides
// the window.
void KivoHomeController::showMainView(bool visible, bool centred)
{
    if (!d->homeWindow) {
        auto *window = new KivoHomeWindow(nullptr);
        // Stored before the steps below, since enableHotKey and the history callback work on
        // homeWindow and not on the local variable.
        d->homeWindow = window;
        if (KivoAppMiscService *misc = appMisc())
            misc->setHomeWindow(window);
        window->attachWindow(d->entry->window(window->screenHost()), kEntryScreen);
        window->switchWindow(kEntryScreen);
        // Lets eventFilter see the window's close request before the window does.
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, d, []() { KIVO_LOG(kModule, "[%s][%s] home window is destroyed !!!"); });
        // Attached before the history is requested, so the entry screen already displays the model
        // when the records are set.
        d->entry->attachRoomHistoryModel(d->entryHistoryModel);
        d->entry->showLoginPage();
        // Its response reaches the owner through a queued connection, so the rest of this setup is
        // finished before autoLoginResponse is emitted.
        d->entry->tryAutoLogin();
        d->updateHistoryRecords();
        d->enableHotKey(QStringLiteral("Q"));
        d->enableHotKey(QStringLiteral("Ctrl+M"));
    }
    if (!visible)
        d->homeWindow->hide();
    else if (centred)
        d->homeWindow->showCentered();
    else
        raiseMainView();
}

QWidget *KivoHomeController::mainView() const
{
    return d->homeWindow.data();
}

// Does nothing without a window, so callers need not check for one first.
void KivoHomeController::raiseMainView()
{
    if (d->homeWindow)
        kivoBringToFront(d->homeWindow.data());
}

void KivoHomeController::closeMainView()
{
    if (!d->homeWindow)
        return;
    QWidget *window = d->homeWindow.data();
    // Cleared before close() on purpose: eventFilter refuses to close only the window that
    // homeWindow points to, so this close goes through even while a meeting is open.
    d->homeWindow.clear();
    window->close();
}

// On the signed-in screen the tip goes to conferenceHome; the entry controller is used in the
// other cases, including when no window exists.
void KivoHomeController::showTip(const QString &text)
{
    if (d->homeScreenShown()) {
        if (d->conferenceHome)
            d->conferenceHome->showTip(text);
        return;
    }
    d->entry->showTip(text);
}

void KivoHomeController::tryProtocolQuickJoin(bool autoTrigger)
{
    KIVO_LOG(kModule, "[%s][%s] auto trigger:%s", autoTrigger ? "true" : "false");
    if (!d->homeWindow)
        return;
    KivoProtocolParser *parser = protocolParser();
    // Without a parser the number is empty and is still passed on, which leaves the handling of an
    // empty number to the screen's controller.
    const QString number = parser ? parser->roomNumber() : QString();
    if (d->homeScreenShown()) {
        if (d->conferenceHome)
            d->conferenceHome->tryProtocolQuickJoin(number, autoTrigger);
        return;
    }
    d->entry->tryAutoQuickJoin(number, autoTrigger);
}

// Ends the meeting on the home side: informs the screen, then either continues a waiting entry or
// raises the window and shows why the meeting ended, and finally clears the notice and leaves the
// conference.
void KivoHomeController::handleNativeRoomDestroyed()
{
    if (d->homeWindow && d->conferenceHome) {
        if (d->homeScreenShown())
            d->conferenceHome->handleNativeRoomDestroyed();
        else
            d->entry->handleNativeRoomDestroyed();
    } else if (d->homeWindow) {
        d->entry->handleNativeRoomDestroyed();
    }
    if (d->pendingEnter) {
        KIVO_LOG(kModule, "[%s][%s] continue to enter room");
        d->tryEnterNativeRoom();
    } else {
        KIVO_LOG(kModule, "[%s][%s] show main view (schedule view)");
        // Raised before the message is shown, so that the message box appears over a home window
        // the user can see.
        raiseMainView();
        if (d->conferenceHome)
            d->conferenceHome->checkRoomChanged();
        QWidget *parent = d->homeWindow.data();
        switch (d->endNotice) {
        case KivoHomeControllerPrivate::EndedByMember:
            // The recorded name replaces the place marker in the text: with endUser "Ann", the
            // message names Ann as the one who ended the conference.
            KivoIndicatorWrapper::showMessageBox(parent, kText_has_end_the_conference_p.arg(d->endUser), QString(),
                                                 QString(), false);
            break;
        case KivoHomeControllerPrivate::EndedByService:
            KivoIndicatorWrapper::showConfirmMessageBox(parent, kText_common_conference_ended_already, QString(), false);
            break;
        case KivoHomeControllerPrivate::DeletedInUse:
            KivoIndicatorWrapper::showConfirmMessageBox(parent, kText_delete_conference_while_some_one_in, QString(),
                                                        false);
            break;
        default:
            break;
        }
    }
    // Reset on both paths. A waiting entry skips the message, and without the reset the old reason
    // would be shown after the next meeting.
    d->endNotice = KivoHomeControllerPrivate::NoNotice;
    if (KivoConferenceService *conference = KivoCoreService::instance()->conferenceService())
        conference->quitConference(this, [](int code) { KIVO_LOG(kModule, "[%s][%s] code:%d", code); });
}

// Keeps the home window from being closed while a meeting window is open and shows a tip instead;
// other events pass through untouched.
bool KivoHomeController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && d->homeWindow && watched == d->homeWindow.data()) {
        if (appMisc() && meetingWindowOpen()) {
            // Both steps are needed: returning true keeps the event from the window, while
            // ignore() is what makes QWidget::close() treat the request as refused.
            event->ignore();
            if (d->homeScreenShown()) {
                if (d->conferenceHome)
                    d->conferenceHome->showTip(kText_in_another_conference_already);
            } else {
                d->entry->showTip(kText_in_another_conference_already);
            }
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
