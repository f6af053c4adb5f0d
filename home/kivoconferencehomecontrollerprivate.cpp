#include "home/kivoconferencehomecontrollerprivate.h"

#include "app/kivouitexts.h"
#include "home/kivoaccountcontrollermanager.h"
#include "home/kivoconferencehomecontroller.h"
#include "home/kivoconferencehomewindow.h"
#include "home/kivoconferencescheduletablemodel.h"
#include "home/kivohomeclock.h"
#include "home/kivoweekcalendarmodel.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivotimescale.h"
#include "scheduling/kivoconferencecontroller.h"
#include "scheduling/kivoconferencedetailwindow.h"
#include "services/kivoaccountmodel.h"
#include "services/kivoaccountservice.h"
#include "services/kivoanalytics.h"
#include "services/kivoconferenceservice.h"
#include "services/kivocoreservice.h"
#include "settings/kivosettingscontroller.h"
#include "settings/kivosettingsmodel.h"

#include <QAction>
#include <QActionGroup>
#include <QFont>
#include <QFontMetrics>
#include <QTimerEvent>

namespace {
const char *const kModule = "ConferenceHome";
constexpr int kDebounceMs = 500;
constexpr int kTooFrequent = -107;
const char *const kDayDateBegin = "day_date_begin";
const char *const kDayFlipDateBegin = "day_flip_date_begin";
const char *const kWeekDateBegin = "week_date_begin";

QDateTime startOf(const QDate &date)
{
    return QDateTime(date, QTime(0, 0));
}

// The last millisecond of the day.
QDateTime endOf(const QDate &date)
{
    return QDateTime(date.addDays(1), QTime(0, 0)).addMSecs(-1);
}
} // namespace

KivoConferenceHomeControllerPrivate::KivoConferenceHomeControllerPrivate(KivoConferenceHomeController *owner)
    : QObject(owner)
    , owner(owner)
{
}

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

    pageGroup = new QActionGroup(owner);
    pageGroup->setExclusive(true);
    pageGroup->addAction(homePageAction);
    pageGroup->addAction(conferencePageAction);
    viewGroup = new QActionGroup(owner);
    viewGroup->setExclusive(true);
    viewGroup->addAction(dayViewAction);
    viewGroup->addAction(weekViewAction);

    connect(refreshAction, &QAction::triggered, this, &KivoConferenceHomeControllerPrivate::onRefreshConferenceTrigger);
    connect(joinAction, &QAction::triggered, this, &KivoConferenceHomeControllerPrivate::onAttendHisotryConference);
    connect(pageGroup, &QActionGroup::triggered, this, &KivoConferenceHomeControllerPrivate::onPageActionTriggered);
    connect(viewGroup, &QActionGroup::triggered, this, &KivoConferenceHomeControllerPrivate::onViewActionTriggered);
    connect(previousWeekAction, &QAction::triggered, this, [this]() { weekCalendarModel->flipWeek(false); });
    connect(nextWeekAction, &QAction::triggered, this, [this]() { weekCalendarModel->flipWeek(true); });

    KivoSettingsModel *settings = kivoSettingsModel();
    const int mode = settings ? settings->scheduleMode() : 0;
    if (mode == 1)
        dayViewAction->setChecked(true);
    else if (mode == 2)
        weekViewAction->setChecked(true);
    if (!dayViewAction->isChecked() && !weekViewAction->isChecked())
        dayViewAction->setChecked(true);
}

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
    connect(w, &KivoConferenceHomeWindow::historyRemoveRequest, owner,
            &KivoConferenceHomeController::historyRemoveRequest);
    connect(w, &KivoConferenceHomeWindow::requestDisplayConferenceDetail, this,
            [this](KivoConferenceHomeWindow::StackedIndex page, const QModelIndex &index) {
                onDisplayConferenceDetailByClick(int(page), index);
            });
    connect(w, &KivoConferenceHomeWindow::requestArrangeConference, this,
            &KivoConferenceHomeControllerPrivate::onRequestArrangeConference);
    connect(w, &KivoConferenceHomeWindow::homePageMaskClicked, this, [] {
        KivoAccountControllerManager *manager = kivoAccountControllerManager();
        if (KivoConferenceController *conference = manager ? manager->controller<KivoConferenceController>(true) : nullptr)
            conference->hideConferenceDetailWindow();
    });
    wireConferenceController();
    connect(w, &KivoConferenceHomeWindow::attendConferenceRequested, this,
            [this](const QString &tokenId, const QString &password, bool recordHistory) {
                owner->tryAttendConference(tokenId, password, recordHistory, [](int) {});
            },
            Qt::QueuedConnection);
}

QString KivoConferenceHomeControllerPrivate::weekTitle()
{
    return weekCalendarModel->selectedDate().toString(kText_year_and_month_p);
}

void KivoConferenceHomeControllerPrivate::restartTimer(Timer timer)
{
    if (timerIds[timer] != -1)
        killTimer(timerIds[timer]);
    timerIds[timer] = startTimer(kivoScaledMs(kDebounceMs), Qt::CoarseTimer);
}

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
        killTimer(timerIds[timer]);
        timerIds[timer] = -1;
        switch (timer) {
        case TodayRefresh: onUpdateTodayScheduleImpl(); break;
        case TodayFlip: onFlipTodaySchedulePageImpl(); break;
        case DayRefresh: onUpdateDayScheduleImpl(property(kDayDateBegin).toDate()); break;
        case DayFlip: onFlipDaySchedulePageImpl(property(kDayFlipDateBegin).toDate()); break;
        case WeekRefresh: onUpdateWeekScheduleImpl(property(kWeekDateBegin).toDate()); break;
        case WeekFlip: onFlipWeekSchedulePageImpl(); break;
        case DateChange:
            onDateChanged();
            addDateChangedListener();
            break;
        default: break;
        }
        return;
    }
}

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

void KivoConferenceHomeControllerPrivate::query(KivoConferenceScheduleTableModel *model, bool flip,
                                                const QDateTime &from, const QDateTime &to, int listKind,
                                                bool displayAll, const Completion &onSuccess)
{
    window->setLoading(true, true);
    const int before = model->page();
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
    query(dayModel, false, startOf(begin), QDateTime(), 0, showAll,
          [this, begin](KivoConferenceScheduleTableModel *model,
                        QVector<ConferenceService::KivoConferenceModel> records) {
              model->setPageDate(begin);
              model->setSchedule(records);
              if (window)
                  window->setDayDateAnchorRect(model->arrowRect());
          });
}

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

void KivoConferenceHomeControllerPrivate::onDateChanged()
{
    if (!window)
        return;
    dayModel->setPage(1);
    window->resetDayCalendarToday();
    weekModel->setPage(1);
    {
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
    showAll = displayAll;
    if (KivoSettingsModel *settings = kivoSettingsModel())
        settings->setScheduleDisplayAll(displayAll);
    updateSchedule();
}

void KivoConferenceHomeControllerPrivate::onPageActionTriggered(QAction *action)
{
    if (!window)
        return;
    if (action == homePageAction) {
        window->setCurrentPage(KivoConferenceHomeWindow::HomePage);
        window->scrollToTop(KivoConferenceHomeWindow::HomePage);
        return;
    }
    const auto target = dayViewAction->isChecked() ? KivoConferenceHomeWindow::DayPage
                                                   : KivoConferenceHomeWindow::WeekPage;
    window->setCurrentPage(target);
    window->scrollToTop(target);
}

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
    conferencePageAction->activate(QAction::Trigger);
}

void KivoConferenceHomeControllerPrivate::onAttendConferenceResponse(const QString &tokenId, const QString &, const QString &,
                                                                     int)
{
    owner->tryAttendConference(tokenId, QString(), true, [](int) {});
}

void KivoConferenceHomeControllerPrivate::onAttendHisotryConference()
{
    if (!window)
        return;
    QString number = window->joinInputText();
    number.remove(QLatin1Char(' '));
    if (number.isEmpty())
        return;
    owner->tryAttendConference(number, QString(), true, [](int) {});
}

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
        window->enableHomePageMask(true, true);
        conference->showConferenceDetailWindow(window);
        conference->setConferenceDetailId(conferenceId, instanceId);
    }
    onDisplayConferenceDetailById(conferenceId, instanceId);
}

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
    if (!sent) {
        KivoAccountControllerManager *manager = kivoAccountControllerManager();
        if (KivoConferenceController *conference = manager ? manager->controller<KivoConferenceController>(true) : nullptr)
            conference->hideConferenceDetailWindow();
    }
}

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
    conferencePageAction->activate(QAction::Trigger);
    window->scrollToTop(dayViewAction->isChecked() ? 1 : 2);
    // The page may already have been shown: the new meeting must appear all the same.
    owner->refreshSchedule();
}

void KivoConferenceHomeControllerPrivate::onConferenceUpdate(int errorCode)
{
    if (errorCode != 0)
        return;
    if (conferencePageAction->isChecked() && window)
        window->scrollToTop(dayViewAction->isChecked() ? 1 : 2);
    owner->refreshSchedule();
}
