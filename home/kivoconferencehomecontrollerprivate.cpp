/*
 * Feeds the home screen's three schedule lists and carries out what its buttons and the service
 * notices ask for. Refreshes and page flips start a timer per kind; timerEvent turns the timer
 * into an Impl call, and the Impl calls share query(), which sets the page, sends the request and
 * hands the reply to the model. Joins go through tryAttendConference, which checks the account's
 * other devices first, then tryAttendConferenceImpl, and end in enterRoomRequested or a message.
 * The window can go away while a reply or a message box is pending, so it is tested again
 * afterwards. createModelsAndActions has to run before wireWindow.
 */
#include "home/kivoconferencehomecontrollerprivate.h"

#include "app/kivouitexts.h"
#include "home/kivoaccountcontrollermanager.h"
#include "home/kivoconferencehomecontroller.h"
#include "home/kivoconferencehomewindow.h"
#include "home/kivoconferencescheduletablemodel.h"
#include "home/kivohomeclock.h"
#include "home/kivoweekcalendarmodel.h"
#include "personalcenter/kivopaycontroller.h"
#include "personalcenter/kivopersonalcentercontroller.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivomessagebox.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomask.h"
#include "scheduling/kivoconferencecontroller.h"
#include "services/kivoanalytics.h"
#include "services/kivoappmiscservice.h"
#include "services/kivopreference.h"
#include "services/kivoroomservice.h"
#include "services/kivoroomwindows.h"
#include "platform/oscompat/kivotimescale.h"
#include "scheduling/kivoconferencedetailwindow.h"
#include "services/kivoaccountmodel.h"
#include "services/kivoaccountservice.h"
#include "services/kivoconferenceservice.h"
#include "services/kivocoreservice.h"
#include "settings/kivosettingscontroller.h"
#include "settings/kivosettingsmodel.h"

#include <QAction>
#include <QActionGroup>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QTimer>
#include <QTimerEvent>

namespace {
const char *const kModule = "ConferenceHome";
// Quiet time in milliseconds before a requested refresh or flip is sent; restartTimer passes it
// through kivoScaledMs, so the real wait can differ from 500 ms.
constexpr int kDebounceMs = 500;
// Reply code of a schedule query that gets its own "too frequent" tip; other nonzero codes of that
// query are shown as a network failure.
constexpr int kTooFrequent = -107;
// Attend replies answered with a dialog or the password prompt.
constexpr int kNeedsMeetingPassword = 20010;
// This code and the next one end in popMessageBox, while the password code above reopens the
// prompt in the window.
constexpr int kMeetingLocked = 20011;
constexpr int kHostBalanceLow = 20019;
// A minutes notice lights the red hints after this delay.
constexpr int kMinutesHintDelayMs = 2500;
// Names of dynamic properties on this object that carry a date from the request to the timer that
// sends it. Refresh and flip of the day list have separate ones, so a flip can't change the date
// of a refresh that is still waiting.
const char *const kDayDateBegin = "day_date_begin";
const char *const kDayFlipDateBegin = "day_flip_date_begin";
const char *const kWeekDateBegin = "week_date_begin";

// Local midnight at which the day begins; the lower bound of the schedule queries.
QDateTime startOf(const QDate &date)
{
    return QDateTime(date, QTime(0, 0));
}

// The last millisecond of the day.
QDateTime endOf(const QDate &date)
{
    // Steps back one millisecond from the next midnight: for 1 May this gives 1 May 23:59:59.999,
    // so a meeting starting at 00:00 on 2 May lies outside the range.
    return QDateTime(date.addDays(1), QTime(0, 0)).addMSecs(-1);
}
} // namespace

namespace {
KivoAppMiscService *appMisc()
{
    return KivoCoreService::instance()->appMiscService();
}

// Tells whether a room window exists, the test used before joining, logging out or holding back a
// notice. Without the service the answer is false.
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

// Tells the settings controller that a room window is about to appear (true) or that the attempt
// is off (false). Every path of a join that fails after the request was sent has to pass false, or
// the settings keep believing a room is on its way.
void roomWindowChanging(bool changing)
{
    if (KivoSettingsController *settings = settingsController())
        settings->onRoomWindowChanging(changing);
}

// The result may be null, so callers test it before use; the shared pointer keeps the model alive
// for as long as the caller holds it, even if the service drops it meanwhile.
QSharedPointer<AccountService::KivoAccountModel> signedInAccount()
{
    KivoAccountService *account = KivoCoreService::instance()->accountService();
    return account ? account->currentAccount() : QSharedPointer<AccountService::KivoAccountModel>();
}

KivoRoomWindows *roomWindows()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    return room ? room->roomWindows() : nullptr;
}

void forceCloseRoomWindows()
{
    if (KivoRoomWindows *manager = roomWindows())
        manager->onForceCloseAllRoomWindow();
}

// Fetches a controller from the account controller manager; null without a manager, so the result
// is tested at each use.
template<typename T>
T *accountController()
{
    KivoAccountControllerManager *manager = kivoAccountControllerManager();
    return manager ? manager->controller<T>(true) : nullptr;
}

// Remaining meeting minutes read from a notice: 0 when the content is not a number.
qint32 minutesOf(const QString &content)
{
    // toInt accepts nothing but a whole number: " 45 " gives 45, while "45 min", an empty text or
    // a number too large for an int gives 0.
    return content.trimmed().toInt();
}
} // namespace

// The owner is also the QObject parent, so this object is deleted with it. Callbacks that may
// outlive it hold a QPointer to it.
KivoConferenceHomeControllerPrivate::KivoConferenceHomeControllerPrivate(KivoConferenceHomeController *owner)
    : QObject(owner)
    , owner(owner)
{
}

// Builds the models, actions and groups once; a second call returns at the todayModel test. They
// belong to the controller and not to the window, so wireWindow can hand the same set to a window
// built later, with page, view and checked state kept.
void KivoConferenceHomeControllerPrivate::createModelsAndActions()
{
    if (todayModel)
        return;
    todayModel = new KivoConferenceScheduleTableModel(owner);
    todayModel->setDateHeadersEnabled(false);
    todayModel->setMarkRelativeToToday(true);
    dayModel = new KivoConferenceScheduleTableModel(owner);
    dayModel->setDateHeadersEnabled(true);
    weekModel = new KivoConferenceScheduleTableModel(owner);
    weekModel->setDateHeadersEnabled(false);
    weekCalendarModel = new KivoWeekCalendarModel(owner);
    // The three lists share one join handler; it tells the sources apart by the signal's "from"
    // text and by the page shown.
    for (KivoConferenceScheduleTableModel *model : {todayModel, dayModel, weekModel})
        connect(model, &KivoConferenceScheduleTableModel::attendConferenceRequest, this,
                &KivoConferenceHomeControllerPrivate::onAttendConferenceResponse);

    auto make = [this](const QString &text, bool checkable) {
        auto *action = new QAction(text, owner);
        action->setCheckable(checkable);
        return action;
    };
    refreshAction = make(QString(), false);
    QFont arrangeFont;
    arrangeFont.setPixelSize(12);
    // The floating button has room for 40 pixels of text at a 12 pixel font, so a longer
    // translation is cut with an ellipsis; the tooltip keeps it in full.
    arrangeAction = make(QFontMetrics(arrangeFont).elidedText(kText_arrange, Qt::ElideRight, 40), false);
    arrangeAction->setToolTip(kText_arrange);
    joinAction = make(kText_conference_detail_join, false);
    homePageAction = make(kText_page_title_home, true);
    homePageAction->setChecked(true);
    conferencePageAction = make(kText_page_title_conference, true);
    dayViewAction = make(QString(), true);
    weekViewAction = make(QString(), true);
    selfAccountAction = make(QString(), false);
    personalCenterAction = make(kText_user_center, false);
    settingsAction = make(kText_system_settings, false);
    logoutAction = make(kText_logout_alert_title, false);
    for (QAction *action : {selfAccountAction, personalCenterAction, settingsAction, logoutAction})
        action->setToolTip(QString());
    previousWeekAction = make(QString(), false);
    nextWeekAction = make(QString(), false);

    // Both groups are exclusive, so checking one action unchecks its neighbour. Other methods rely
    // on this: dayViewAction not being checked is read as "the week view is chosen".
    pageGroup = new QActionGroup(owner);
    pageGroup->setExclusive(true);
    pageGroup->addAction(homePageAction);
    pageGroup->addAction(conferencePageAction);
    viewGroup = new QActionGroup(owner);
    viewGroup->setExclusive(true);
    viewGroup->addAction(dayViewAction);
    viewGroup->addAction(weekViewAction);

    connect(refreshAction, &QAction::triggered, this, &KivoConferenceHomeControllerPrivate::onRefreshConferenceTrigger);
    // The floating button of the day and week pages shows this action.
    connect(arrangeAction, &QAction::triggered, this, [this]() { onRequestArrangeConference(); });
    connect(joinAction, &QAction::triggered, this, &KivoConferenceHomeControllerPrivate::onAttendHisotryConference);
    connect(selfAccountAction, &QAction::triggered, this, &KivoConferenceHomeControllerPrivate::onAccountPayTriggered);
    connect(personalCenterAction, &QAction::triggered, this,
            &KivoConferenceHomeControllerPrivate::onAccountCenterTriggered);
    connect(settingsAction, &QAction::triggered, this, &KivoConferenceHomeControllerPrivate::onSettingsTriggered);
    connect(logoutAction, &QAction::triggered, this, &KivoConferenceHomeControllerPrivate::onLogoutTriggered);
    // The groups' triggered signal fires when an action is triggered, not on setChecked. That is
    // why the code below can check an action silently, and why code that wants to switch the page
    // calls activate(QAction::Trigger).
    connect(pageGroup, &QActionGroup::triggered, this, &KivoConferenceHomeControllerPrivate::onPageActionTriggered);
    connect(viewGroup, &QActionGroup::triggered, this, &KivoConferenceHomeControllerPrivate::onViewActionTriggered);
    connect(previousWeekAction, &QAction::triggered, this, [this]() { weekCalendarModel->flipWeek(false); });
    connect(nextWeekAction, &QAction::triggered, this, [this]() { weekCalendarModel->flipWeek(true); });

    KivoSettingsModel *settings = kivoSettingsModel();
    // The stored mode is 1 for day and 2 for week, the values onViewActionTriggered saves. With 0,
    // an unknown value or no settings neither branch checks an action, and the fallback below
    // picks the day view, so one of the two is checked in the end.
    const int mode = settings ? settings->scheduleMode() : 0;
    if (mode == 1)
        dayViewAction->setChecked(true);
    else if (mode == 2)
        weekViewAction->setChecked(true);
    if (!dayViewAction->isChecked() && !weekViewAction->isChecked())
        dayViewAction->setChecked(true);
}

// Hands models and actions to a new window and connects its signals. The window must exist and the
// models and actions must have been created. Call it once per window: most connections here would
// be doubled by a second call, and one click would then be handled twice.
void KivoConferenceHomeControllerPrivate::wireWindow()
{
    KivoConferenceHomeWindow *w = window.data();
    KivoSettingsModel *settings = kivoSettingsModel();
    w->setDisplayAllChecked(settings && settings->isScheduleDisplayAll());
    w->setTodayScheduleModel(todayModel);
    w->setDayScheduleModel(dayModel);
    w->setWeekScheduleModel(weekModel);
    w->setWeekCalendarModel(weekCalendarModel);
    w->setRefreshAction(refreshAction);
    w->setArrangeAction(arrangeAction);
    w->setAttendAction(joinAction);
    w->setHomePageAction(homePageAction);
    w->setConferencePageAction(conferencePageAction);
    w->setDayViewAction(dayViewAction);
    w->setWeekViewAction(weekViewAction);
    w->setSelfAccountAction(selfAccountAction);
    w->setPersonalCenterAction(personalCenterAction);
    w->setSettingsAction(settingsAction);
    w->setLogoutAction(logoutAction);
    w->setPreviousWeekAction(previousWeekAction);
    w->setNextWeekAction(nextWeekAction);

    connect(w, &KivoConferenceHomeWindow::requestDisplayAllConference, this,
            &KivoConferenceHomeControllerPrivate::onDisplayAllConferenceResponse);
    connect(w, &KivoConferenceHomeWindow::requestUpdateDaySchedule, this,
            &KivoConferenceHomeControllerPrivate::onUpdateDaySchedule);
    connect(w, &KivoConferenceHomeWindow::requestFlipDaySchedulePage, this,
            &KivoConferenceHomeControllerPrivate::onFlipDaySchedulePage);
    connect(w, &KivoConferenceHomeWindow::requestFlipTodaySchedulePage, this,
            &KivoConferenceHomeControllerPrivate::onFlipTodaySchedulePage);
    connect(w, &KivoConferenceHomeWindow::requestFlipWeekSchedulePage, this,
            &KivoConferenceHomeControllerPrivate::onFlipWeekSchedulePage);
    connect(w, &KivoConferenceHomeWindow::pageChanged, this,
            [this](KivoConferenceHomeWindow::StackedIndex page) { onPageChanged(page); });
    connect(w, &KivoConferenceHomeWindow::skipToAllConferencePage, this,
            [this]() { conferencePageAction->activate(QAction::Trigger); });
    // Passed straight from signal to signal: the history list isn't handled here, so the owner's
    // listeners do the removal.
    connect(w, &KivoConferenceHomeWindow::historyRemoveRequest, owner,
            &KivoConferenceHomeController::historyRemoveRequest);
    connect(w, &KivoConferenceHomeWindow::requestDisplayConferenceDetail, this,
            [this](KivoConferenceHomeWindow::StackedIndex page, const QModelIndex &index) {
                onDisplayConferenceDetailByClick(int(page), index);
            });
    connect(w, &KivoConferenceHomeWindow::requestArrangeConference, this,
            &KivoConferenceHomeControllerPrivate::onRequestArrangeConference);
    connect(w, &KivoConferenceHomeWindow::homePageMaskClicked, this,
            &KivoConferenceHomeControllerPrivate::hideConferenceDetail);
    // The conference controller is not created with the window, so its signals may already be
    // connected from an earlier one; the method called here copes with that.
    wireConferenceController();
    // Queued, so the window finishes its own handler before the join starts. The join may show a
    // message box or change the password prompt, which would otherwise happen in the middle of the
    // window's code.
    connect(w, &KivoConferenceHomeWindow::attendConferenceRequested, this,
            [this](const QString &tokenId, const QString &password, bool recordHistory) {
                tryAttendConference(tokenId, password, recordHistory, [](bool) {});
            },
            Qt::QueuedConnection);
    connect(w, &KivoConferenceHomeWindow::accountBindMobileRequest, this,
            &KivoConferenceHomeControllerPrivate::onAccountBindMobileRequest);
}

// Year and month of the day selected in the week strip, in the translated format; it follows the
// selection, not today's date.
QString KivoConferenceHomeControllerPrivate::weekTitle()
{
    return weekCalendarModel->selectedDate().toString(kText_year_and_month_p);
}

// Starts the wait afresh, so a burst of calls ends in one request after the last of them. At an
// unscaled 500 ms, calls at 0, 200 and 400 ms give a single timer event at about 900 ms. A slot
// holds -1 when no timer runs, and each kind has its own slot, so a refresh doesn't cancel a flip.
void KivoConferenceHomeControllerPrivate::restartTimer(Timer timer)
{
    if (timerIds[timer] != -1)
        killTimer(timerIds[timer]);
    timerIds[timer] = startTimer(kivoScaledMs(kDebounceMs), Qt::CoarseTimer);
}

// Drops waiting refreshes and flips and the midnight timer as well. After this the lists no longer
// follow the date until addDateChangedListener is called again.
void KivoConferenceHomeControllerPrivate::stopTimers()
{
    for (int &id : timerIds) {
        if (id != -1)
            killTimer(id);
        id = -1;
    }
}

void KivoConferenceHomeControllerPrivate::timerEvent(QTimerEvent *event)
{
    for (int timer = 0; timer < TimerCount; ++timer) {
        if (timerIds[timer] != event->timerId())
            continue;
        // startTimer repeats, so the timer is killed at its first event. The slot is cleared
        // before the handler runs, because the handler may start the same kind again and its new
        // id must not be overwritten.
        killTimer(timerIds[timer]);
        timerIds[timer] = -1;
        switch (timer) {
        case TodayRefresh: onUpdateTodayScheduleImpl(); break;
        case TodayFlip: onFlipTodaySchedulePageImpl(); break;
        case DayRefresh: onUpdateDayScheduleImpl(property(kDayDateBegin).toDate()); break;
        case DayFlip: onFlipDaySchedulePageImpl(property(kDayFlipDateBegin).toDate()); break;
        case WeekRefresh: onUpdateWeekScheduleImpl(property(kWeekDateBegin).toDate()); break;
        case WeekFlip: onFlipWeekSchedulePageImpl(); break;
        // The midnight timer arms itself for the following day after the lists have moved on.
        case DateChange:
            onDateChanged();
            addDateChangedListener();
            break;
        default: break;
        }
        return;
    }
}

// Requests a refresh for the list on show and leaves the others as they are; a list that was
// hidden is brought up to date by onPageChanged when its page appears. The day and week lists take
// their date from the calendar at the moment of the call.
void KivoConferenceHomeControllerPrivate::updateSchedule()
{
    if (!window)
        return;
    switch (window->currentStackedIndex()) {
    case KivoConferenceHomeWindow::HomePage: restartTimer(TodayRefresh); break;
    case KivoConferenceHomeWindow::DayPage: onUpdateDaySchedule(window->dayCalendarDate()); break;
    case KivoConferenceHomeWindow::WeekPage: onUpdateWeekSchedule(weekCalendarModel->selectedDate()); break;
    default: break;
    }
}

void KivoConferenceHomeControllerPrivate::onRefreshConferenceTrigger(bool)
{
    updateSchedule();
}

void KivoConferenceHomeControllerPrivate::onPageChanged(int)
{
    updateSchedule();
}

void KivoConferenceHomeControllerPrivate::onServiceConferenceChanged()
{
    updateSchedule();
}

void KivoConferenceHomeControllerPrivate::onUpdateTodaySchedule()
{
    restartTimer(TodayRefresh);
}

void KivoConferenceHomeControllerPrivate::onFlipTodaySchedulePage()
{
    restartTimer(TodayFlip);
}

void KivoConferenceHomeControllerPrivate::onFlipWeekSchedulePage()
{
    restartTimer(WeekFlip);
}

// The date is stored for the timer, and a later call overwrites it: with 3 May and then 4 May
// inside the waiting time, one request for 4 May goes out.
void KivoConferenceHomeControllerPrivate::onUpdateDaySchedule(QDate begin)
{
    setProperty(kDayDateBegin, begin);
    restartTimer(DayRefresh);
}

void KivoConferenceHomeControllerPrivate::onFlipDaySchedulePage(QDate begin)
{
    setProperty(kDayFlipDateBegin, begin);
    restartTimer(DayFlip);
}

void KivoConferenceHomeControllerPrivate::onUpdateWeekSchedule(QDate date)
{
    setProperty(kWeekDateBegin, date);
    restartTimer(WeekRefresh);
}

// Sends one page request for a list and passes the records of a good reply to onSuccess, which
// replaces or appends them. Callers make sure that window is set, as it is used at once. The
// lambda holds the model by QPointer and tests the window again, since either can be gone when the
// reply comes.
void KivoConferenceHomeControllerPrivate::query(KivoConferenceScheduleTableModel *model, bool flip,
                                                const QDateTime &from, const QDateTime &to, int listKind,
                                                bool displayAll, const Completion &onSuccess)
{
    window->setLoading(true, true);
    const int before = model->page();
    // The page is changed before sending because the request reads it from the model. On page 2 a
    // flip asks for 3, while a refresh asks for 1 whatever the page was.
    model->setPage(flip ? before + 1 : 1);
    QPointer<KivoConferenceScheduleTableModel> target(model);
    KivoConferenceService *service = KivoCoreService::instance()->conferenceService();
    const bool sent = service && service->querySchedule(
        from, to, model->page(), listKind, displayAll, this,
        [this, target, flip, before, onSuccess](int error, QVector<ConferenceService::KivoConferenceModel> records) {
            if (!window) {
                KIVO_LOG_WARN(kModule, "[WARN][%s][%s] window is destoryed");
                return;
            }
            // Ends the loading state before the error test, so it is cleared for good and bad
            // replies alike.
            window->setLoading(false, true);
            if (error != 0) {
                window->showTip(error == kTooFrequent ? kText_operation_too_frequent : kText_network_failure, false);
                // A failed flip must not skip a page: the next flip asks for the same one again.
                if (flip && target)
                    target->setPage(before);
                return;
            }
            if (target)
                onSuccess(target, records);
        });
    // A request that wasn't accepted is undone here: the loading state ends, and a flip goes back
    // to its old page so that the next one asks for the same page. No tip is shown in this case.
    if (!sent) {
        window->setLoading(false, true);
        if (flip)
            model->setPage(before);
    }
}

void KivoConferenceHomeControllerPrivate::onUpdateTodayScheduleImpl()
{
    if (!window)
        return;
    KIVO_LOG(kModule, "[%s][%s] entry");
    // The date is read when the timer fires, not when the refresh was asked for: one requested at
    // 23:59:59.8 and sent half a second later already asks for the new day. The today list passes
    // false for displayAll, so the user's "display all" choice doesn't reach it.
    const QDate today = KivoHomeClock::today();
    query(todayModel, false, startOf(today), endOf(today), 1, false,
          [](KivoConferenceScheduleTableModel *model, QVector<ConferenceService::KivoConferenceModel> records) {
              model->setSchedule(records);
          });
}

void KivoConferenceHomeControllerPrivate::onFlipTodaySchedulePageImpl()
{
    if (!window)
        return;
    KIVO_LOG(kModule, "[%s][%s] page:%d", todayModel->page() + 1);
    const QDate today = KivoHomeClock::today();
    query(todayModel, true, startOf(today), endOf(today), 1, false,
          [](KivoConferenceScheduleTableModel *model, QVector<ConferenceService::KivoConferenceModel> records) {
              model->appendSchedule(records);
          });
}

void KivoConferenceHomeControllerPrivate::onUpdateDayScheduleImpl(const QDate &begin)
{
    if (!window)
        return;
    KIVO_LOG(kModule, "[%s][%s] begin:%s", begin.toString(Qt::ISODate).toUtf8().constData());
    // The null end date leaves the day list's range without an upper bound: it starts at the
    // chosen day and goes on over later days, page by page, while the today and week lists end
    // with their day.
    query(dayModel, false, startOf(begin), QDateTime(), 0, showAll,
          [this, begin](KivoConferenceScheduleTableModel *model,
                        QVector<ConferenceService::KivoConferenceModel> records) {
              model->setPageDate(begin);
              model->setSchedule(records);
              // Read after setSchedule, so the rectangle belongs to the rows just loaded; the
              // window uses it as the anchor for its day date.
              if (window)
                  window->setDayDateAnchorRect(model->arrowRect());
          });
}

// Works on a date of its own, given with the flip, and appends to the rows shown. Like the refresh
// it sets the page date before the rows.
void KivoConferenceHomeControllerPrivate::onFlipDaySchedulePageImpl(const QDate &begin)
{
    if (!window)
        return;
    KIVO_LOG(kModule, "[%s][%s] begin:%s, page:%d", begin.toString(Qt::ISODate).toUtf8().constData(),
             dayModel->page() + 1);
    query(dayModel, true, startOf(begin), QDateTime(), 0, showAll,
          [begin](KivoConferenceScheduleTableModel *model, QVector<ConferenceService::KivoConferenceModel> records) {
              model->setPageDate(begin);
              model->appendSchedule(records);
          });
}

// Loads the single day selected in the week strip, not the whole week: both bounds come from the
// same date.
void KivoConferenceHomeControllerPrivate::onUpdateWeekScheduleImpl(const QDate &date)
{
    if (!window)
        return;
    KIVO_LOG(kModule, "[%s][%s] date:%s", date.toString(Qt::ISODate).toUtf8().constData());
    query(weekModel, false, startOf(date), endOf(date), 0, showAll,
          [](KivoConferenceScheduleTableModel *model, QVector<ConferenceService::KivoConferenceModel> records) {
              model->setSchedule(records);
          });
}

void KivoConferenceHomeControllerPrivate::onFlipWeekSchedulePageImpl()
{
    if (!window)
        return;
    // Unlike the day flip, this takes the date when the timer fires, so the page belongs to the
    // day selected at that time.
    const QDate date = weekCalendarModel->selectedDate();
    KIVO_LOG(kModule, "[%s][%s] date:%s, page:%d", date.toString(Qt::ISODate).toUtf8().constData(),
             weekModel->page() + 1);
    query(weekModel, true, startOf(date), endOf(date), 0, showAll,
          [](KivoConferenceScheduleTableModel *model, QVector<ConferenceService::KivoConferenceModel> records) {
              model->appendSchedule(records);
          });
}

void KivoConferenceHomeControllerPrivate::addDateChangedListener()
{
    if (timerIds[DateChange] != -1)
        killTimer(timerIds[DateChange]);
    timerIds[DateChange] = -1;
    const QDateTime now = KivoHomeClock::now();
    const QDateTime next(now.date().addDays(1), QTime(0, 0, 1));
    const qint64 interval = qMax<qint64>(1, now.msecsTo(next));
    KIVO_LOG(kModule, "[%s][%s] add listener, current time:%s, next time:%s, mesc:%lld",
             now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8().constData(),
             next.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8().constData(),
             static_cast<long long>(interval));
    timerIds[DateChange] = startTimer(static_cast<int>(interval), Qt::CoarseTimer);
}

// Moves both calendars to the new day and both lists back to page 1, whichever page is shown, but
// reloads just the visible list; the others load when their page is opened.
void KivoConferenceHomeControllerPrivate::onDateChanged()
{
    if (!window)
        return;
    dayModel->setPage(1);
    window->resetDayCalendarToday();
    weekModel->setPage(1);
    {
        // resetToToday would announce the new date even with another page in front. The signal is
        // held back here and sent by hand below for the week page alone.
        const QSignalBlocker blocker(weekCalendarModel);
        weekCalendarModel->resetToToday();
    }
    switch (window->currentStackedIndex()) {
    case KivoConferenceHomeWindow::HomePage: restartTimer(TodayRefresh); break;
    case KivoConferenceHomeWindow::DayPage: onUpdateDaySchedule(window->dayCalendarDate()); break;
    case KivoConferenceHomeWindow::WeekPage:
        emit weekCalendarModel->selectedDateChanged(weekCalendarModel->selectedDate());
        break;
    default: break;
    }
}

// Gives the window the account's new data and reloads the visible list, whose contents depend on
// who is signed in. Without an account service the reload is still requested.
void KivoConferenceHomeControllerPrivate::onCurrentAccountUpdated()
{
    if (!window)
        return;
    if (KivoAccountService *account = KivoCoreService::instance()->accountService())
        window->setAccount(account->currentAccount());
    updateSchedule();
}

void KivoConferenceHomeControllerPrivate::onDisplayAllConferenceResponse(bool displayAll)
{
    if (!window)
        return;
    // showAll goes into the day and week queries; it is set before the refresh so that the request
    // carries the new choice. The setting keeps it for the next window, where wireWindow restores
    // the check mark.
    showAll = displayAll;
    if (KivoSettingsModel *settings = kivoSettingsModel())
        settings->setScheduleDisplayAll(displayAll);
    updateSchedule();
}

// Used when the page changes, when the mask over the home page is clicked and when a detail
// request could not be sent.
void KivoConferenceHomeControllerPrivate::hideConferenceDetail()
{
    KivoAccountControllerManager *manager = kivoAccountControllerManager();
    if (KivoConferenceController *conference = manager ? manager->controller<KivoConferenceController>(true) : nullptr)
        conference->hideConferenceDetailWindow();
}

void KivoConferenceHomeControllerPrivate::onPageActionTriggered(QAction *action)
{
    // The detail panel belongs to the list it was opened from: it goes with the page.
    hideConferenceDetail();
    if (!window)
        return;
    if (action == homePageAction) {
        window->setCurrentPage(KivoConferenceHomeWindow::HomePage);
        window->scrollToTop(KivoConferenceHomeWindow::HomePage);
        return;
    }
    // The conference page action stands for two pages; the view group decides which one opens.
    const auto target = dayViewAction->isChecked() ? KivoConferenceHomeWindow::DayPage
                                                   : KivoConferenceHomeWindow::WeekPage;
    window->setCurrentPage(target);
    window->scrollToTop(target);
}

// Saves the chosen view, puts its list on page 1 and its calendar on today, and then triggers the
// conference page action. That leads to onPageActionTriggered, which opens the day or week page by
// the checked action; the group has already updated the check mark at this point.
void KivoConferenceHomeControllerPrivate::onViewActionTriggered(QAction *action)
{
    if (!window)
        return;
    window->hidePopupMenus();
    KivoSettingsModel *settings = kivoSettingsModel();
    if (action == dayViewAction) {
        if (settings)
            settings->setScheduleMode(1);
        dayModel->setPage(1);
        window->resetDayCalendarToday();
    } else if (action == weekViewAction) {
        if (settings)
            settings->setScheduleMode(2);
        weekModel->setPage(1);
        weekCalendarModel->resetToToday();
    }
    // Triggered instead of checked, because setChecked wouldn't fire the group's triggered signal
    // and the page would stay as it was.
    conferencePageAction->activate(QAction::Trigger);
}


// Records a join attempt together with the device settings it starts with. It is called before the
// request, so it counts attempts; the outcome follows as "Join_Result".
void KivoConferenceHomeControllerPrivate::trackJoin(const QString &currentPage, const QString &role)
{
    KivoAnalytics *analytics = KivoCoreService::instance()->analytics();
    if (!analytics)
        return;
    KivoSettingsModel *settings = kivoSettingsModel();
    QVariantMap properties;
    properties.insert(QStringLiteral("current_page"), currentPage);
    properties.insert(QStringLiteral("role"), role);
    // The settings say "muted" and "camera disabled" while the event says "joins with", hence the
    // negation: with auto-mute on, is_microphone_join is false. Without settings both values are
    // true, and the mirror and padding values are false.
    properties.insert(QStringLiteral("is_microphone_join"), !(settings && settings->isMicrophoneAutoMutedEnterRoom()));
    properties.insert(QStringLiteral("is_camera_join"), !(settings && settings->isDisableCameraEnterRoom()));
    properties.insert(QStringLiteral("is_mirror_join"), settings && settings->isCameraFlipEnabled());
    properties.insert(QStringLiteral("is_padding_join"), settings && settings->isCameraFillModeEnabled());
    analytics->trackEventWithMap(QStringLiteral("Join"), properties);
}

void KivoConferenceHomeControllerPrivate::onAttendHisotryConference()
{
    if (!window)
        return;
    QString number = window->joinInputText();
    // The join box shows a number in groups ("123 456 789") and people paste it so: the spaces
    // are no part of the number, and a number sent with them would be unknown to the backend.
    number.remove(QLatin1Char(' '));
    if (number.isEmpty()) {
        window->showTip(kText_conference_id_empty, false);
        return;
    }
    // Only a number is known here, not the meeting's host, so the role is admin or attendee and
    // can't be host.
    const auto account = signedInAccount();
    trackJoin(QStringLiteral("home_page_list_join"),
              account && account->isAdmin() ? QStringLiteral("admin") : QStringLiteral("attendee"));
    tryAttendConference(number, QString(), true, [](bool) {});
}

// Handles a join from a schedule list or from the detail window, despite the word "Response" in
// its name. No password is sent; if the meeting needs one, the reply opens the prompt, which
// starts a new attempt with it.
void KivoConferenceHomeControllerPrivate::onAttendConferenceResponse(const QString &tokenId, const QString &,
                                                                     const QString &from, int hostId)
{
    const bool onConferencePage = window && window->currentStackedIndex() != KivoConferenceHomeWindow::HomePage;
    // The home value is the default and stays for a list join on the home page or an unknown
    // source. "page_list" on the day page gives "meeting_page_list_join"; "page_detail" on the
    // home page gives "home_page_detail_join".
    QString page = QStringLiteral("home_page_list_join");
    if (from == QLatin1String("page_list") && onConferencePage)
        page = QStringLiteral("meeting_page_list_join");
    else if (from == QLatin1String("page_detail"))
        page = onConferencePage ? QStringLiteral("meeting_page_detail_join") : QStringLiteral("home_page_detail_join");
    const auto account = signedInAccount();
    QString role = QStringLiteral("attendee");
    // Being the host comes first: an admin who joins a meeting of their own is counted as host.
    if (account && qint64(account->m_id) == qint64(hostId))
        role = QStringLiteral("host");
    else if (account && account->isAdmin())
        role = QStringLiteral("admin");
    trackJoin(page, role);
    tryAttendConference(tokenId, QString(), false, [](bool) {});
}

// First step of a join: asks whether the account is already in a meeting on another device, then
// goes on to tryAttendConferenceImpl. The callback gets true when the attend request was sent,
// which doesn't mean that the meeting was entered, and false when the window or this object is
// gone or the user declines.
void KivoConferenceHomeControllerPrivate::tryAttendConference(const QString &tokenId, const QString &password,
                                                              bool recordHistory, std::function<void(bool)> callback)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!callback)
        callback = [](bool) {};
    if (!window) {
        callback(false);
        return;
    }
    QPointer<KivoConferenceHomeControllerPrivate> self(this);
    KivoAccountService *account = KivoCoreService::instance()->accountService();
    const bool sent = account && account->queryDeviceAttendStatus(
        this, [self, tokenId, password, recordHistory, callback](int error, QVariant data) {
            if (!self) {
                callback(false);
                return;
            }
            const QVariantMap map = data.toMap();
            const int platform = map.value(QStringLiteral("platform")).toInt();
            const QString otherToken = map.value(QStringLiteral("con_token_id")).toString();
            // Goes on without asking when the status is unknown, the platform is 1 or 2, or no
            // meeting token came back, so a failed status query doesn't block joining. Platform 3
            // with a token, for example, leads to the question below.
            if (error != 0 || platform == 1 || platform == 2 || otherToken.isEmpty()) {
                callback(self->tryAttendConferenceImpl(tokenId, password, recordHistory));
                return;
            }
            // The account is in a meeting on another kind of device.
            const int answer = KivoIndicatorWrapper::showMessageBox(
                self->window.data(), kText_device_manage_meeting_already_tip_p.arg(kText_device_manage_mobile),
                QString(), QString());
            // The box waits for an answer, and this object may be deleted meanwhile, so self is
            // tested again. 0 is the confirming answer; any other ends the attempt.
            if (answer == 0 && self)
                callback(self->tryAttendConferenceImpl(tokenId, password, recordHistory));
            else
                callback(false);
        });
    // The status query is a courtesy to the user: if it can't be sent, the join goes ahead without
    // it.
    if (!sent)
        callback(tryAttendConferenceImpl(tokenId, password, recordHistory));
}

// Sends the attend request and returns whether it was sent; the result of the join arrives later
// in the lambda. A second meeting is refused here and once more in the reply, as a room window may
// have opened in between.
bool KivoConferenceHomeControllerPrivate::tryAttendConferenceImpl(const QString &tokenId, const QString &password,
                                                                  bool recordHistory)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!window)
        return false;
    if (meetingWindowOpen()) {
        window->showTip(kText_in_another_conference_already, false);
        return false;
    }
    KIVO_LOG(kModule, "[%s][%s] token id:%s, record history:%d", kivoMask(tokenId).toUtf8().constData(),
             int(recordHistory));
    window->showProgressTip(kText_joining_conference, true);
    QPointer<KivoConferenceHomeControllerPrivate> self(this);
    KivoConferenceService *conference = KivoCoreService::instance()->conferenceService();
    const bool sent = conference && conference->attendConference(
        tokenId, password, recordHistory, this,
        [self, tokenId, recordHistory](int error, ConferenceService::KivoConferenceModel record, QString roomToken) {
            // Recorded before the window test, so the result is counted even if the home screen
            // has gone.
            if (KivoAnalytics *analytics = KivoCoreService::instance()->analytics()) {
                QVariantMap properties;
                properties.insert(QStringLiteral("meeting_id"), tokenId);
                properties.insert(QStringLiteral("error_code"), QString::number(error));
                analytics->trackEventWithMap(QStringLiteral("Join_Result"), properties);
            }
            // With no window left nobody can enter the room, so the announced window change is
            // withdrawn and the reply is dropped.
            if (!self || !self->window) {
                roomWindowChanging(false);
                KIVO_LOG(kModule, "[WARN][%s][%s] window is destoryed");
                return;
            }
            const bool meetingOpen = meetingWindowOpen();
            // Taken back for failures and for a meeting opened meanwhile. For a successful join
            // the flag stays set, as the room window is still to come.
            if (error != 0 || meetingOpen)
                roomWindowChanging(false);
            KIVO_LOG(kModule, "[%s][%s] code:%d", error);
            KivoConferenceHomeWindow *w = self->window.data();
            switch (error) {
            case kMeetingLocked:
            case kHostBalanceLow:
                self->popMessageBox(error);
                return;
            // The prompt gets the same token and history choice, so the next attempt differs by
            // its password alone.
            case kNeedsMeetingPassword:
                w->setLoading(false, true);
                w->showPasswordPrompt(tokenId, recordHistory, true);
                return;
            // Puts the password prompt away first, as this may be the attempt it started. On the
            // path that enters the room the loading state is left on; it is ended here just when
            // another meeting is already open.
            case 0:
                w->showPasswordPrompt(QString(), recordHistory, false);
                if (meetingOpen) {
                    w->setLoading(false, true);
                    w->showTip(kText_in_another_conference_already, false);
                    return;
                }
                // Hands over the room token from the reply, not the meeting's token id. The second
                // value is the media mode that the meeting's settings give for its host.
                emit self->owner->enterRoomRequested(roomToken, record.settings.enterMediaMode(record.host.id));
                return;
            default: {
                w->setLoading(false, true);
                // Known codes have a message of their own; an empty text means the code has none,
                // and the general failure message is used.
                QString text = KivoConferenceService::joinErrorMessage(error);
                if (text.isEmpty())
                    text = kText_join_conference_failed;
                w->showTip(text, true);
                return;
            }
            }
        });
    // Announces the coming room window if the request went out; otherwise false clears the mark,
    // and the lines below end the progress tip and show the failure.
    roomWindowChanging(sent);
    if (sent)
        return true;
    if (window) {
        window->setLoading(false, true);
        window->showTip(kText_join_conference_failed, false);
    }
    return false;
}

// Ends the progress state before opening the box, so the window isn't left loading behind it.
// Codes other than the two handled here show no box.
void KivoConferenceHomeControllerPrivate::popMessageBox(int errorCode)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (window)
        window->setLoading(false, true);
    if (errorCode == kMeetingLocked)
        KivoIndicatorWrapper::showConfirmMessageBox(window.data(), kText_conference_locked_alert, QString());
    else if (errorCode == kHostBalanceLow)
        KivoIndicatorWrapper::showMessageBox(window.data(), kText_iap_low_balance_host_join_fail_alert_msg);
}

// Places a separate view relative to the middle of the home window. The offset is taken off the
// centre point, so half the view's size centres it: (240, 180) fits a view of 480 by 360. Nothing
// happens without a view or a window.
void KivoConferenceHomeControllerPrivate::showOverWindow(QWidget *view, const QPoint &offset)
{
    if (!view || !window)
        return;
    view->move(window->mapToGlobal(window->geometry().center() - offset));
    view->show();
}

void KivoConferenceHomeControllerPrivate::onAccountPayTriggered(bool)
{
    if (!window)
        return;
    window->hidePopupMenus();
    // Opening the account page counts as having seen the hint: the label is hidden now, and the
    // setting keeps it off until a minutes notice turns it on again.
    if (auto *hint = window->findChild<QLabel *>(QStringLiteral("label_account_account_red_hint")))
        hint->hide();
    if (KivoSettingsModel *settings = kivoSettingsModel())
        settings->enableAccountMenuRedHint(false);
    if (auto *pay = accountController<KivoPayController>()) {
        QWidget *view = pay->mainView(true);
        const QSize size = view->size();
        // The added 126 raises the view by 63 pixels above the centred position: for a view of 400
        // by 600 the offset is (200, 363) instead of (200, 300).
        showOverWindow(view, QPoint(qRound(size.width() * 0.5), qRound((size.height() + 126) * 0.5)));
    }
    if (KivoAnalytics *analytics = KivoCoreService::instance()->analytics())
        analytics->trackEventWithText(QStringLiteral("Account_Page"), QStringLiteral("original_location"),
                                      QStringLiteral("account_button"));
}

void KivoConferenceHomeControllerPrivate::onAccountCenterTriggered(bool)
{
    if (!window)
        return;
    window->hidePopupMenus();
    // Asks for the account's current data as the centre opens; the centre is shown without waiting
    // for the reply.
    if (KivoAccountService *account = KivoCoreService::instance()->accountService())
        account->requestSelfUpdate();
    if (auto *center = accountController<KivoPersonalCenterController>())
        showOverWindow(center->mainView(true), QPoint(240, 180));
}

void KivoConferenceHomeControllerPrivate::onAccountBindMobileRequest()
{
    if (KivoAccountService *account = KivoCoreService::instance()->accountService())
        account->requestSelfUpdate();
    if (auto *center = accountController<KivoPersonalCenterController>()) {
        showOverWindow(center->mainView(true), QPoint(240, 180));
        // Called after the centre has been shown, so that it opens on the page for binding a
        // mobile number.
        center->showBindMobilePage();
    }
}

void KivoConferenceHomeControllerPrivate::onSettingsTriggered()
{
    if (!window)
        return;
    if (KivoSettingsController *settings = settingsController())
        settings->showMainView(true);
    // Showing the settings can run other code, so the window is tested again before its menus are
    // closed.
    if (window)
        window->hidePopupMenus();
}

void KivoConferenceHomeControllerPrivate::onLogoutTriggered()
{
    if (!window)
        return;
    window->hidePopupMenus();
    const int answer = KivoIndicatorWrapper::showMessageBox(window.data(), kText_popup_logout, QString(), QString(), false);
    if (answer != 0)
        return;
    // Tested after the question, because a meeting may have started while the box was open;
    // logging out would pull the account from under it. The window is tested again for the same
    // reason.
    if (meetingWindowOpen()) {
        if (window)
            window->showTip(kText_in_another_conference_already, false);
        return;
    }
    logoutToEntry();
}

// Ends the session before asking for the entry screen. The request is emitted even without an
// account service, so the user isn't left on the home screen.
void KivoConferenceHomeControllerPrivate::logoutToEntry()
{
    if (KivoAccountService *account = KivoCoreService::instance()->accountService())
        account->logout();
    emit owner->homeEntryRequest();
}

// Clears the screen before a forced logout. The timers go first, so no waiting refresh is sent for
// a session that has ended. Message boxes are hidden before the windows they belong to are closed,
// and closeAllInstance at the end takes the remaining ones. The window itself stays open.
void KivoConferenceHomeControllerPrivate::closeAccountWindows()
{
    stopTimers();
    if (KivoSettingsController *settings = settingsController())
        settings->closeMainView();
    if (auto *scheduling = accountController<KivoConferenceController>()) {
        KivoIndicatorWrapper::hideMessageBox(scheduling->mainView(true));
        scheduling->closeAllWindows();
    }
    KivoIndicatorWrapper::hideMessageBox(window.data());
    if (auto *center = accountController<KivoPersonalCenterController>()) {
        KivoIndicatorWrapper::hideMessageBox(center->mainView(true));
        center->closeMainView();
    }
    if (auto *pay = accountController<KivoPayController>())
        pay->closeMainView();
    if (meetingWindowOpen()) {
        KIVO_LOG(kModule, "[%s][%s] try force close all room window.");
        forceCloseRoomWindows();
    }
    KivoMessageBox::closeAllInstance();
}

void KivoConferenceHomeControllerPrivate::onAppDCErrorNotify(int errorCode, const QString &description)
{
    KIVO_LOG(kModule, "[%s][%s] error code:%d, description:%s", errorCode, description.toUtf8().constData());
    // Only these three codes end the session, other notices are just logged. Code 20 tells the
    // user about a login on another computer; 1 and 21 share the text for an invalid login.
    if (errorCode != 1 && errorCode != 20 && errorCode != 21)
        return;
    // Has to come before the notice below: closing the message boxes afterwards would take the
    // notice away too.
    closeAccountWindows();
    const QString text = errorCode == 20 ? kText_logout_another_pc_login : kText_login_invalid_alert_msg;
    KivoIndicatorWrapper::showConfirmMessageBox(window.data(), text, QString(), false);
    // The session is already gone at the backend: the box only informs.
    logoutToEntry();
}

// Shown at once or, if a meeting was on, after it. The list is reloaded once the box is closed,
// and the window is tested again by then.
void KivoConferenceHomeControllerPrivate::showRoomDeletedNotice(const QString &content)
{
    KivoIndicatorWrapper::showConfirmMessageBox(window.data(), kText_rearrange_meeting_for_mettingroom_delete_p.arg(content),
                                                QString(), false);
    if (window)
        updateSchedule();
}

void KivoConferenceHomeControllerPrivate::onAppDCMessageNotify(int messageId, const QString &content)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    KIVO_LOG(kModule, "[%s][%s] onAppDCMessageNotify: messgId: %d, content: %s", messageId,
             content.toUtf8().constData());
    switch (messageId) {
    case 10004:
        if (meetingWindowOpen()) {
            KIVO_LOG(kModule, "[%s][%s] primaryRoomWindow is exist, set m_roomDeleteHint true");
            // During a meeting the notice is kept for checkRoomChanged. There is one place for it,
            // so a second notice replaces the name of the first.
            roomDeletedPending = true;
            roomDeletedName = content;
        } else {
            showRoomDeletedNotice(content);
        }
        return;
    // These two do everything 10009 does and light the hints as well. The fall-through stores the
    // minutes right away, so the account already has the new value when the delayed part updates
    // the view. With "15" as content, 15 is set now and the hints follow 2.5 seconds later,
    // unscaled. The timer is bound to this object and is dropped with it.
    case 10007:
    case 10008:
        QTimer::singleShot(kivoScaledMs(kMinutesHintDelayMs), this, [this]() {
            if (KivoSettingsModel *settings = kivoSettingsModel()) {
                settings->enableTitleBarRedHint(true);
                settings->enableAccountMenuRedHint(true);
            }
            owner->updateAccountDurationView();
        });
        Q_FALLTHROUGH();
    case 10009:
        if (const auto account = signedInAccount())
            account->setConferenceTime(minutesOf(content));
        return;
    default:
        return;
    }
}

// Reacts to a change of the account's company membership; statuses other than 1 and 4 are ignored.
// Status 1, type 2 and feature 16 off: room windows are closed, the user is told, then logged out.
// Status 4 with type 1: no box, the conference page opens and the session goes on.
void KivoConferenceHomeControllerPrivate::onOrganizationStatueChange(int status, int type)
{
    if (!window)
        return;
    KIVO_LOG(kModule, "[%s][%s] status: %d, type:%d", status, type);
    if (status != 1 && status != 4)
        return;
    KivoAppMiscService *misc = appMisc();
    const bool keep = misc && misc->preference() && misc->preference()->isFeatureEnabled(16);
    if (type != 1) {
        if (!keep && meetingWindowOpen())
            forceCloseRoomWindows();
        const auto account = signedInAccount();
        const QString last = account ? account->m_lastCompanyName : QString();
        const QString company = account ? account->m_companyName : QString();
        // Status 1 names the company that was left, taken from m_lastCompanyName; status 4 names
        // the current one. The two-argument arg() fills both places in one pass, so a "%2" inside
        // a company name isn't replaced.
        QString message;
        if (status == 1)
            message = keep ? kText_company_enterprise_to_personal_p.arg(last) : kText_company_quit_by_host_alert_msg_p.arg(last);
        else
            message = (keep ? kText_company_personal_to_enterprise_p : kText_org_bind_change_only_biz_yes_p)
                          .arg(company, kText_company_enterprise);
        // The membership is already changed at the backend: the box only informs.
        KivoIndicatorWrapper::showConfirmMessageBox(window.data(), message, QString(), false);
    }
    // The user stays signed in if feature 16 is on or the status is 4; just status 1 without the
    // feature goes on to the logout below.
    if (keep || status == 4) {
        conferencePageAction->activate(QAction::Trigger);
        if (window)
            updateSchedule();
        return;
    }
    logoutToEntry();
}

void KivoConferenceHomeControllerPrivate::onServiceConferenceStatusChanged(int status, int lockConference)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (status == 4 && meetingWindowOpen()) {
        KivoRoomWindows *manager = roomWindows();
        // If the room already knows that the conference has ended, it isn't closed again and the
        // user isn't told twice.
        if (manager && !manager->isConferenceEnded()) {
            manager->onForceCloseAllRoomWindow();
            KivoIndicatorWrapper::showConfirmMessageBox(window.data(), kText_common_conference_ended_already, QString(),
                                                        false);
        }
    }
    // The meeting's lock as the backend reports it: the room takes it as a manager's switch from
    // outside (a room kept at a server tells its own), and its events bring it to the model.
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    KivoRoomEngine *engine = room ? room->roomEngine() : nullptr;
    KivoRoomManager *manager = engine ? engine->roomManager() : nullptr;
    // 1 means locked, any other value unlocked. Without a current room the lock state is dropped.
    if (const QSharedPointer<KivoRoomModelQt> current = manager ? manager->currentRoom() : nullptr)
        current->updateLockStatus(lockConference == 1);
}

// Connects the conference controller's results to this object. UniqueConnection makes repeated
// calls harmless when the controller outlives a window: a created meeting is still handled once.
// Qt can detect duplicates for member functions but not for lambdas, so these must stay real
// slots.
void KivoConferenceHomeControllerPrivate::wireConferenceController()
{
    KivoAccountControllerManager *manager = kivoAccountControllerManager();
    KivoConferenceController *conference = manager ? manager->controller<KivoConferenceController>(true) : nullptr;
    if (!conference)
        return;
    connect(conference, &KivoConferenceController::conferenceCreate, this,
            &KivoConferenceHomeControllerPrivate::onConferenceCreate, Qt::UniqueConnection);
    connect(conference, &KivoConferenceController::conferenceUpdate, this,
            &KivoConferenceHomeControllerPrivate::onConferenceUpdate, Qt::UniqueConnection);
    connect(conference, &KivoConferenceController::conferenceDetailRefreshRequest, this,
            &KivoConferenceHomeControllerPrivate::onDisplayConferenceDetailById, Qt::UniqueConnection);
}

// Opens the detail window for a clicked row and then requests the details. Page numbers 0, 1 and 2
// stand for the today, day and week lists. An invalid index is merely logged; the test for an
// empty conference id is what ends the call.
void KivoConferenceHomeControllerPrivate::onDisplayConferenceDetailByClick(int pageIndex, QModelIndex index)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!window)
        return;
    if (!index.isValid())
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] index is invalid");
    KivoConferenceScheduleTableModel *model = pageIndex == 0 ? todayModel
                                              : pageIndex == 1 ? dayModel
                                              : pageIndex == 2 ? weekModel
                                                               : nullptr;
    if (!model) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] model is null");
        return;
    }
    const QString conferenceId = model->data(index, Qt::UserRole + 1).toString();
    const QString instanceId = model->data(index, Qt::UserRole + 3).toString();
    if (conferenceId.isEmpty()) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] conferenceId is invalid");
        return;
    }
    KivoAccountControllerManager *manager = kivoAccountControllerManager();
    if (KivoConferenceController *conference = manager ? manager->controller<KivoConferenceController>(true) : nullptr) {
        // The window is shown and told which meeting it stands for before the request goes out, so
        // it is on screen during the wait and the reply has a place to go.
        window->enableHomePageMask(true, true);
        conference->showConferenceDetailWindow(window);
        conference->setConferenceDetailId(conferenceId, instanceId);
    }
    onDisplayConferenceDetailById(conferenceId, instanceId);
}

// Loads a meeting's details into the detail window without opening it, so it also serves the
// window's own refresh request. The instance id may be empty; an empty conference id ends the
// call.
void KivoConferenceHomeControllerPrivate::onDisplayConferenceDetailById(QString conferenceId, QString instanceId)
{
    if (conferenceId.isEmpty()) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] conferenceId is invalid");
        return;
    }
    KivoConferenceService *service = KivoCoreService::instance()->conferenceService();
    const bool sent =
        service
        && service->queryConference(conferenceId, instanceId, this,
                                    [this](int error, ConferenceService::KivoConferenceModel record) {
                                        if (!window) {
                                            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] window is destoryed");
                                            return;
                                        }
                                        KIVO_LOG(kModule, "[%s][%s] queryConference callback err: %d", error);
                                        KivoAccountControllerManager *manager = kivoAccountControllerManager();
                                        KivoConferenceController *conference =
                                            manager ? manager->controller<KivoConferenceController>(true) : nullptr;
                                        if (error == 0) {
                                            if (!conference)
                                                return;
                                            // This runs for each meeting displayed, so the old
                                            // connection is removed first. Without that, after
                                            // three displayed meetings one click on join would
                                            // start three joins.
                                            disconnect(conference, &KivoConferenceController::enterConferenceRequest, this,
                                                       &KivoConferenceHomeControllerPrivate::onAttendConferenceResponse);
                                            connect(conference, &KivoConferenceController::enterConferenceRequest, this,
                                                    &KivoConferenceHomeControllerPrivate::onAttendConferenceResponse);
                                            conference->displayConferenceDetail(record);
                                            KivoAccountService *account = KivoCoreService::instance()->accountService();
                                            const QSharedPointer<AccountService::KivoAccountModel> self =
                                                account ? account->currentAccount()
                                                        : QSharedPointer<AccountService::KivoAccountModel>();
                                            const QString role = self && int(self->m_id) == record.host.id
                                                                     ? QStringLiteral("host")
                                                                 : self && self->isAdmin() ? QStringLiteral("admin")
                                                                                           : QStringLiteral("attendee");
                                            if (KivoAnalytics *analytics = KivoCoreService::instance()->analytics())
                                                analytics->trackEventWithMap(
                                                    QStringLiteral("Meeting_Detail_Click"),
                                                    {{QStringLiteral("current_page"),
                                                      window->currentStackedIndex() == 0 ? QStringLiteral("home_page_detail")
                                                                                         : QStringLiteral("meeting_page_detail")},
                                                     {QStringLiteral("role"), role}});
                                            return;
                                        }
                                        QString text;
                                        // 20001 and 20007 both read as "already deleted", and -102
                                        // as a network failure. For -107 the text stays empty: no
                                        // tip appears, but showConferenceDetailError is still
                                        // called, with the empty text.
                                        if (error == 20001 || error == 20007)
                                            text = kText_conference_delete_already;
                                        else if (error == -102)
                                            text = kText_network_failure;
                                        else if (error != -107)
                                            text = kText_conference_detail_get_failed;
                                        if (!conference)
                                            return;
                                        if (!text.isEmpty() && conference->conferenceDetailWindow())
                                            KivoIndicatorWrapper::showTopTip(
                                                conference->conferenceDetailWindow()->centralWidget(), 3, text, 3000, 0);
                                        conference->showConferenceDetailError(text);
                                    });
    // No reply will fill the detail window in this case, so it is closed again.
    if (!sent)
        hideConferenceDetail();
}

// Opens the form for a new meeting with the signed-in account as host and one attendee. Without an
// account the host fields keep their defaults and the form still opens.
void KivoConferenceHomeControllerPrivate::onRequestArrangeConference()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    KivoAccountControllerManager *manager = kivoAccountControllerManager();
    KivoConferenceController *conference = manager ? manager->controller<KivoConferenceController>(true) : nullptr;
    if (!conference)
        return;
    KivoAccountService *account = KivoCoreService::instance()->accountService();
    const QSharedPointer<AccountService::KivoAccountModel> self =
        account ? account->currentAccount() : QSharedPointer<AccountService::KivoAccountModel>();
    ConferenceService::KivoConferenceModel record;
    if (self) {
        record.host.id = qint32(self->m_id);
        record.host.name = self->m_name;
    }
    record.attendeeCount = 1;
    KivoConferenceFormOptions options;
    options.hostOrAdmin = false;
    options.serviceModeTwo = self && self->isServiceModeTwo();
    conference->showConferenceWindow(record, 0, options);
}

void KivoConferenceHomeControllerPrivate::onConferenceCreate(int errorCode, QString)
{
    if (errorCode != 0 || !window)
        return;
    // Brings up the conference page, in the day or week view last chosen, so the user sees the
    // list the new meeting belongs to.
    conferencePageAction->activate(QAction::Trigger);
    // 1 is the day page and 2 the week page, the same numbers as in
    // onDisplayConferenceDetailByClick.
    window->scrollToTop(dayViewAction->isChecked() ? 1 : 2);
    // The page may already have been shown: the new meeting must appear all the same.
    owner->refreshSchedule();
}

// Unlike after a creation, the user stays on the current page: the list is scrolled to the top
// just when the conference page is chosen. The refresh is requested in either case.
void KivoConferenceHomeControllerPrivate::onConferenceUpdate(int errorCode)
{
    if (errorCode != 0)
        return;
    if (conferencePageAction->isChecked() && window)
        window->scrollToTop(dayViewAction->isChecked() ? 1 : 2);
    owner->refreshSchedule();
}
