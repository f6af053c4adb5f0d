// The home-screen controller: which schedule queries its lists send (debounced, paged, by view),
// what a failed or late reply does, the roll-over at midnight and what a sign-out leaves.
#include "app/kivouitexts.h"
#include "home/kivoaccountcontrollermanager.h"
#include "home/kivoconferencehomecontroller.h"
#include "home/kivoconferencehomecontrollerprivate.h"
#include "home/kivoconferencehomewindow.h"
#include "home/kivoconferencepasswordwindow.h"
#include "home/kivoconferencescheduletablemodel.h"
#include "home/kivohomeclock.h"
#include "home/kivoweekcalendarmodel.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "scheduling/kivoconferencecontroller.h"
#include "scheduling/kivoconferencedetailwindow.h"
#include "scheduling/kivoconferencewindow.h"
#include "platform/oscompat/kivotimescale.h"
#include "services/kivoaccountmodel.h"
#include "services/kivoaccountservice.h"
#include "services/kivoaccountserviceprivate.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "settings/kivosettingsmodel.h"
#include "tests/services/kivoservicetestsupport.h"
#include "tests/support/kivomodelprobeset.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoscopedtimescale.h"
#include "tests/support/kivoteststart.h"

#include <QAbstractItemView>
#include <QAction>
#include <QtTest>

namespace {

// The fixed date every test starts from. The clock source reads g_today at each call, so a test
// can move the day forward by assigning it, and init() puts it back.
const QDate kToday(2026, 12, 15);
QDate g_today = kToday;

// Local midnight of the date, in milliseconds since the epoch.
qlonglong startMs(const QDate &date)
{
    return QDateTime(date, QTime(0, 0)).toMSecsSinceEpoch();
}

// The last millisecond of the date, taken as the next midnight minus one and not as start plus 24
// hours, so it also holds on a day when the clocks change. On an ordinary day the end is 86399999
// ms after the start.
qlonglong endMs(const QDate &date)
{
    return QDateTime(date.addDays(1), QTime(0, 0)).toMSecsSinceEpoch() - 1;
}

// Reads the schedule queries journalled since the last clearJournal(), oldest first. Each call
// carries its whole query as a map in argument 0.
QList<QVariantMap> queries()
{
    QList<QVariantMap> sent;
    for (const KivoAppDCCall &call : KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_conference_query")))
        sent << call.args.value(0).toMap();
    return sent;
}

// (begin, end, page, flag) of a sent query.
QVariantList shape(const QVariantMap &query)
{
    return {query.value("begin_ms"), query.value("end_ms"), query.value("page"), query.value("flag")};
}

QVariantList expected(qlonglong begin, qlonglong end, int page, int flag)
{
    return {begin, end, page, flag};
}

// Queues the answer to the next schedule query, so it has to run before that query is answered.
// Called without arguments it scripts a success with an empty list; a non-zero error makes the
// reply a failure.
void answerList(const QByteArray &list = QByteArray("[]"), int error = 0)
{
    KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceScheduleQuery,
                                 KivoAppDCScript::payload("{\"conference_list\":" + list + "}", error));
}

KivoAppDCScript attendStatus(int platform, const QByteArray &token)
{
    return KivoAppDCScript::payload("{\"platform\":" + QByteArray::number(platform) + ",\"con_token_id\":\"" + token
                                    + "\"}");
}

// The record is filled the same way for success and failure; only the error differs between rows.
// The struct is zeroed first so that fields not set here stay empty, and qstrcpy checks no bounds,
// so the literals must stay short. text2 is the token that attendReplies() expects to come out of
// enterRoomRequested.
KivoAppDCScript attendReply(int error)
{
    KivoConferenceAttendInfo info = {};
    qstrcpy(info.confId, "c-1");
    qstrcpy(info.tokenId, "123456789");
    info.hostId = 9;
    KivoAppDCAnswer answer;
    answer.error = error;
    answer.record = KivoAppDCTesting::attendInfoToMap(info);
    answer.text2 = "room-token";
    return KivoAppDCScript::with(answer);
}

int calls(const char *function)
{
    return KivoAppDCTesting::callsOf(QString::fromLatin1(function)).size();
}

// Shared names for counting journalled calls. kAttendCall is expected once in some tests and not
// at all in others, so both kinds depend on the same spelling.
const char *const kAttendStatusCall = "kivo_appdc_conference_query_attend_status";
const char *const kAttendCall = "kivo_appdc_conference_attend";

} // namespace

// Each test starts with the home page up and today's first query already answered, so the journal
// is empty. It then emits a window signal, triggers an action or injects a library notice, and
// checks the one query that follows through settleOneQuery(). Queries are compared as (begin, end,
// page, flag): today's list sends the day's bounds with flag 1, the day list sends end 0 with flag
// 0, and the week list sends the selected day's bounds with flag 0.
class TestKivoConferenceHomeController : public QObject
{
    Q_OBJECT

private:
    // Fetched from the account controller manager for each test and not deleted here; cleanup()
    // only drops the pointer.
    KivoConferenceHomeController *m_controller = nullptr;
    // Becomes null by itself when the window is deleted, which one test does on purpose while a
    // reply is still pending.
    QPointer<KivoConferenceHomeWindow> m_window;
    KivoModelProbeSet m_probes;

    // Finds the private object among the controller's QObject children, which gives tests its
    // timer ids and the slots that have no public trigger.
    KivoConferenceHomeControllerPrivate *d() const
    {
        return m_controller->findChild<KivoConferenceHomeControllerPrivate *>();
    }

    // Returns null when there is no such button or it has no default action. Most callers trigger
    // the result directly, so a renamed button crashes the test instead of failing a check.
    QAction *buttonAction(const char *name) const
    {
        auto *button = m_window->findChild<KivoToolButton *>(QLatin1String(name));
        return button ? button->defaultAction() : nullptr;
    }

    // Waits for the one query a request sends, answers it and forgets the journal.
    QVariantMap settleOneQuery()
    {
        // QTRY_COMPARE leaves its function with a plain return, which a function returning a map
        // can't contain, so it sits in a lambda. A timeout is recorded as a failure but execution
        // goes on here, and value(0) then yields an empty map.
        [&] { QTRY_COMPARE(queries().size(), 1); }();
        const QVariantMap sent = queries().value(0);
        deliver();
        // Clearing after the delivery lets the next wait count from zero. A surplus query sent
        // later is then taken for the next one and upsets that comparison.
        KivoAppDCTesting::clearJournal();
        return sent;
    }

private slots:
    void initTestCase()
    {
        initUiTexts();
        // Delays run at a fiftieth of their length, so a 1000 ms wait takes about 20 ms.
        // cleanupTestCase() sets the full scale again.
        kivoSetTimeScale(0.02);
        // The time of day stands still at 9:30; only the date moves, with g_today.
        KivoHomeClock::setSource([] { return QDateTime(g_today, QTime(9, 30)); });
        QVERIFY(KivoTestStart::startAppMiscService());
    }

    void cleanupTestCase()
    {
        KivoHomeClock::setSource({});
        kivoSetTimeScale(1.0);
    }

    void init()
    {
        // The midnight test leaves g_today one day ahead.
        g_today = kToday;
        // The scripted library has to be up before the services that use it. cleanup() takes
        // things down in the reverse order: view, conference service, account service, library.
        startScriptedLibrary();
        KivoCoreService *core = KivoCoreService::instance();
        core->initAccountService();
        core->initConferenceService();
        // Some tests save another view mode. It is reset before the controller is fetched because
        // the controller reads the mode while building its actions.
        kivoSettingsModel()->setScheduleMode(0);
        kivoSettingsModel()->setScheduleDisplayAll(false);
        m_controller = kivoAccountControllerManager()->controller<KivoConferenceHomeController>(true);
        QVERIFY(m_controller->mainView(true));
        m_window = m_controller->homeWindow();
        QVERIFY(m_window);
        // The first view refreshes today's list once.
        QCOMPARE(shape(settleOneQuery()), expected(startMs(kToday), endMs(kToday), 1, 1));
        // Several tests compare the complete list of notices, so whatever start-up showed must be
        // gone.
        KivoUtilsTesting::clearNotices();
        // The home window's lists and calendars, as the controller fills them.
        QVERIFY(m_probes.attachAll(m_window) > 0);
    }

    void cleanup()
    {
        // The probes watch the window's models, so their verdict and failure texts are collected
        // while the window may still exist. The verdict is raised only at the very end, because a
        // failing QVERIFY2 returns at once and would skip the teardown for the next test.
        const bool kept = m_probes.check();
        const QString failures = m_probes.failures().join(QLatin1Char('\n'));
        m_probes.clear();
        delete m_controller->mainView(false);
        KivoCoreService *core = KivoCoreService::instance();
        core->uninitConferenceService();
        core->uninitAccountService();
        finishScriptedLibrary();
        m_controller = nullptr;
        QVERIFY2(kept, qPrintable(failures));
    }

    void daySelectionsWithinDebounceSendOneQueryForTheLastDate()
    {
        // Switching the page sends a query of its own, which is settled first so that it isn't
        // counted with the selections below.
        m_window->setCurrentPage(KivoConferenceHomeWindow::DayPage);
        settleOneQuery();
        // The last date emitted, two days ahead, is neither the nearest nor the furthest. A query
        // for it shows that the latest selection wins, not the smallest or largest date.
        emit m_window->requestUpdateDaySchedule(kToday.addDays(1));
        emit m_window->requestUpdateDaySchedule(kToday.addDays(4));
        emit m_window->requestUpdateDaySchedule(kToday.addDays(2));
        QCOMPARE(shape(settleOneQuery()), expected(startMs(kToday.addDays(2)), 0, 1, 0));
        // A later flip of the day list asks for the next page from its own date.
        emit m_window->requestFlipDaySchedulePage(kToday.addDays(2));
        QCOMPARE(shape(settleOneQuery()), expected(startMs(kToday.addDays(2)), 0, 2, 0));
    }

    void todayFlipsAskForTheNextPagesAndAFailedFlipAsksAgain()
    {
        auto *today = qobject_cast<KivoConferenceScheduleTableModel *>(
            m_window->findChild<QAbstractItemView *>("table_today_schedule")->model());
        QVERIFY(today);
        // The answer is queued before the flip, so it is ready when the query goes out.
        answerList(R"([{"id":"a","subject":"one"}])");
        emit m_window->requestFlipTodaySchedulePage();
        QCOMPARE(shape(settleOneQuery()), expected(startMs(kToday), endMs(kToday), 2, 1));
        // An empty page still counts as loaded: the model moves to page 3 and the next flip asks
        // for page 4.
        answerList();
        emit m_window->requestFlipTodaySchedulePage();
        QCOMPARE(shape(settleOneQuery()), expected(startMs(kToday), endMs(kToday), 3, 1));
        const int rows = today->rowCount();

        // A failed flip must leave the rows and the page alone. The model stays at page 3, so the
        // retry below asks for page 4 again and not for page 5.
        answerList("[]", -107);
        emit m_window->requestFlipTodaySchedulePage();
        QCOMPARE(shape(settleOneQuery()).value(2).toInt(), 4);
        QVERIFY(KivoUtilsTesting::noticeTexts().contains(QStringLiteral("operation_too_frequent")));
        QCOMPARE(today->rowCount(), rows);
        QCOMPARE(today->page(), 3);

        // The same failed page with another error code, which has its own notice text.
        answerList("[]", 20001);
        emit m_window->requestFlipTodaySchedulePage();
        QCOMPARE(shape(settleOneQuery()).value(2).toInt(), 4);
        QVERIFY(KivoUtilsTesting::noticeTexts().contains(QStringLiteral("network_failure")));

        // A refresh starts again at page 1.
        m_controller->refreshSchedule();
        QCOMPARE(shape(settleOneQuery()), expected(startMs(kToday), endMs(kToday), 1, 1));
    }

    void replyAfterTheWindowIsGoneOnlyLogs()
    {
        emit m_window->requestFlipTodaySchedulePage();
        // The query is out but not yet answered. Deleting the window now makes the reply arrive
        // with nowhere to go.
        QTRY_COMPARE(queries().size(), 1);
        KivoLogCapture log;
        delete m_window.data();
        QVERIFY(!m_controller->homeWindow());
        deliver();
        QVERIFY(log.contains(QStringLiteral("[ConferenceHome]")));
        QVERIFY(log.contains(QStringLiteral("window is destoryed")));
        QVERIFY(KivoUtilsTesting::noticeTexts().isEmpty());
        // Nothing left to show: no request without a window.
        KivoAppDCTesting::clearJournal();
        m_controller->refreshSchedule();
        // The slot is called directly, since no window is left to emit the signal.
        d()->onFlipTodaySchedulePage();
        // Waits until the flip's debounce timer has run out. Checking for no queries earlier would
        // pass merely because the timer had not fired yet.
        QTRY_COMPARE(d()->timerIds[KivoConferenceHomeControllerPrivate::TodayFlip], -1);
        QVERIFY(queries().isEmpty());
    }

    void weekViewSavesItsModeSelectsTodayAndQueriesOnce()
    {
        auto *strip = qobject_cast<KivoWeekCalendarModel *>(
            m_window->findChild<QAbstractItemView *>("table_week_calender")->model());
        QVERIFY(strip);
        // Moves the strip off the current week, so that today being selected below is the work of
        // the week view. The flip sends a query too, settled on the next line.
        strip->flipWeek(true);
        settleOneQuery();
        QAction *week = buttonAction("btn_menu_week_view");
        QVERIFY(week);
        week->trigger();
        QCOMPARE(kivoSettingsModel()->scheduleMode(), 2);
        QCOMPARE(strip->selectedDate(), kToday);
        QCOMPARE(m_window->currentStackedIndex(), int(KivoConferenceHomeWindow::WeekPage));
        QVERIFY(m_controller->isOnConferencePage());
        // The week list asks for the selected day only: begin and end are the bounds of today, not
        // of seven days.
        QCOMPARE(shape(settleOneQuery()), expected(startMs(kToday), endMs(kToday), 1, 0));
        // The next request is the flip: no second week refresh was queued.
        emit m_window->requestFlipWeekSchedulePage();
        QCOMPARE(shape(settleOneQuery()), expected(startMs(kToday), endMs(kToday), 2, 0));

        // Back to the home page and to the day view.
        buttonAction("btn_home_page")->trigger();
        QCOMPARE(m_window->currentStackedIndex(), int(KivoConferenceHomeWindow::HomePage));
        // Returning to the home page refreshes its list. That query is settled before the day view
        // sends its own.
        settleOneQuery();
        buttonAction("btn_menu_day_view")->trigger();
        QCOMPARE(kivoSettingsModel()->scheduleMode(), 1);
        QCOMPARE(m_window->currentStackedIndex(), int(KivoConferenceHomeWindow::DayPage));
        QCOMPARE(shape(settleOneQuery()), expected(startMs(kToday), 0, 1, 0));
    }

    // A meeting's detail panel opened from one list goes away when either page tab is used, and
    // takes the home page's mask with it.
    void pageTabsHideTheMeetingDetail()
    {
        m_controller->mainView(true)->show();
        auto *scheduling = kivoAccountControllerManager()->controller<KivoConferenceController>(true);
        QVERIFY(scheduling);
        // Both tabs go through the same steps, with the mask and the detail panel set up afresh
        // each time.
        for (const char *tab : {"btn_conference_page", "btn_home_page"}) {
            m_window->enableHomePageMask(true, true);
            scheduling->showConferenceDetailWindow(m_window);
            QPointer<KivoConferenceDetailWindow> detail = scheduling->conferenceDetailWindow();
            QVERIFY(detail && detail->isVisible());
            buttonAction(tab)->trigger();
            // The panel is destroyed some time after the click and not within it, so the test
            // waits for the guarded pointer to turn null.
            QTRY_VERIFY_WITH_TIMEOUT(detail.isNull(), 5000);
            QVERIFY(!m_window->findChild<QWidget *>(QStringLiteral("home_page_mask"))->isVisible());
            // Each tab sends a list query; left unsettled, it would add to the count of the next
            // round.
            settleOneQuery();
        }
    }

    // The floating arrange button of the meeting page opens the form of a new meeting.
    void floatingArrangeButtonOpensTheMeetingForm()
    {
        // The button must really be visible, as it is clicked with the mouse below and not
        // triggered through its action.
        m_controller->mainView(true)->show();
        buttonAction("btn_conference_page")->trigger();
        settleOneQuery();
        auto *arrange = m_window->findChild<KivoToolButton *>(QStringLiteral("btn_arrange"));
        QVERIFY(arrange && arrange->isVisible());
        auto *scheduling = kivoAccountControllerManager()->controller<KivoConferenceController>(true);
        QVERIFY(scheduling);
        // Makes sure that no form is open yet, or the wait after the click would prove nothing.
        QVERIFY(!scheduling->conferenceWindow() || !scheduling->conferenceWindow()->isVisible());
        QTest::mouseClick(arrange, Qt::LeftButton);
        QTRY_VERIFY(scheduling->conferenceWindow() && scheduling->conferenceWindow()->isVisible());
        // The form belongs to the scheduling controller, and cleanup() deletes only the home
        // controller's view.
        scheduling->closeAllWindows();
    }

    void midnightOnTheWeekPageMovesStripTitleAndList()
    {
        buttonAction("btn_menu_week_view")->trigger();
        settleOneQuery();
        // Brings the week list to page 2, so that the query for page 1 after midnight shows that
        // paging started over.
        emit m_window->requestFlipWeekSchedulePage();
        settleOneQuery();
        auto *strip = qobject_cast<KivoWeekCalendarModel *>(
            m_window->findChild<QAbstractItemView *>("table_week_calender")->model());
        g_today = kToday.addDays(1);
        // Calls the roll-over slot directly instead of waiting for its timer. The clock already
        // gives the new day, so strip and list both move to 16 December.
        d()->onDateChanged();
        QCOMPARE(strip->selectedDate(), g_today);
        QCOMPARE(shape(settleOneQuery()), expected(startMs(g_today), endMs(g_today), 1, 0));
        emit m_window->requestFlipWeekSchedulePage();
        QCOMPARE(shape(settleOneQuery()).value(2).toInt(), 2);

        // The listener aims at one second past the next midnight.
        KivoLogCapture log;
        // The clock stands at 09:30 on 16 December, so the target is 00:00:01 on the 17th, 14
        // hours 30 minutes and 1 second ahead.
        d()->addDateChangedListener();
        QVERIFY(log.contains(QStringLiteral("next time:2026-12-17 00:00:01")));
        QVERIFY(d()->timerIds[KivoConferenceHomeControllerPrivate::DateChange] != -1);
    }

    void signOutStopsTimersAndEmptiesTheLists()
    {
        KivoAccountControllerManager *manager = kivoAccountControllerManager();
        // Signing in asks for today's list again and starts the date timer. The answer queued
        // below still comes in time for that query.
        manager->onAccountLoginSucceed();
        auto *today = qobject_cast<KivoConferenceScheduleTableModel *>(
            m_window->findChild<QAbstractItemView *>("table_today_schedule")->model());
        answerList(R"([{"id":"a","subject":"one"}])");
        QCOMPARE(shape(settleOneQuery()), expected(startMs(kToday), endMs(kToday), 1, 1));
        QVERIFY(today->rowCount() > 0);
        QVERIFY(d()->timerIds[KivoConferenceHomeControllerPrivate::DateChange] != -1);

        // Leaves a refresh under way, so that the sign-out has more to stop than the date timer.
        m_controller->refreshSchedule();
        manager->onAccountLogout();
        // A timer id of -1 means that the timer isn't running.
        for (int id : d()->timerIds)
            QCOMPARE(id, -1);
        QCOMPARE(today->rowCount(), 0);
    }

    // Only mode 2 opens the week page. Mode 0, the value init() sets, and a value such as 7 that
    // no view uses both fall back to the day page.
    void viewModeSettingPicksTheCheckedView_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("page");
        QTest::newRow("absent") << 0 << int(KivoConferenceHomeWindow::DayPage);
        QTest::newRow("day") << 1 << int(KivoConferenceHomeWindow::DayPage);
        QTest::newRow("week") << 2 << int(KivoConferenceHomeWindow::WeekPage);
        QTest::newRow("unknown") << 7 << int(KivoConferenceHomeWindow::DayPage);
    }

    void viewModeSettingPicksTheCheckedView()
    {
        QFETCH(int, mode);
        QFETCH(int, page);
        // A fresh controller reads the mode when it builds its actions.
        delete m_controller->mainView(false);
        // Restarting the account service makes the manager hand out a new controller. The mode is
        // stored before that, and m_controller and m_window must both be fetched again because the
        // old ones are gone.
        KivoCoreService::instance()->uninitAccountService();
        KivoCoreService::instance()->initAccountService();
        kivoSettingsModel()->setScheduleMode(mode);
        m_controller = kivoAccountControllerManager()->controller<KivoConferenceHomeController>(true);
        m_controller->mainView(true);
        m_window = m_controller->homeWindow();
        settleOneQuery();
        // This signal names no page; the controller takes the one of the view that is checked.
        emit m_window->skipToAllConferencePage();
        QCOMPARE(m_window->currentStackedIndex(), page);
    }

    // --- joining -------------------------------------------------------------------------------

    void emptyJoinBoxOnlyTips()
    {
        m_window->clearJoinBox();
        buttonAction("btn_attend_history")->trigger();
        // Lets pending replies run, so that the zero counts below aren't just too early.
        deliver();
        QCOMPARE(KivoUtilsTesting::noticeTexts("top_tip"), QStringList{kText_conference_id_empty});
        QCOMPARE(calls(kAttendStatusCall), 0);
        QCOMPARE(calls(kAttendCall), 0);
    }

    void deviceElsewhereAsksFirst_data()
    {
        // The question comes only when both conditions hold: platform 3 and a token that isn't
        // empty. Each of the other rows breaks one of them.
        QTest::addColumn<int>("platform");
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<bool>("asked");
        QTest::newRow("platform 1") << 1 << QByteArray("t-1") << false;
        QTest::newRow("platform 2") << 2 << QByteArray("t-1") << false;
        QTest::newRow("no token") << 3 << QByteArray() << false;
        QTest::newRow("platform 3 with a token") << 3 << QByteArray("t-1") << true;
    }

    void deviceElsewhereAsksFirst()
    {
        QFETCH(int, platform);
        QFETCH(QByteArray, token);
        QFETCH(bool, asked);
        // Scripting has to be on before the join starts, or a real message box would block the
        // test. The queued answer 1 declines the question.
        KivoUtilsTesting::setScriptedMessageBoxes(true);
        KivoUtilsTesting::enqueueMessageBoxAnswer(1);
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceAttendStatus, attendStatus(platform, token));
        // With false the number is only filled in and the button starts the join; attendReplies()
        // passes true, which starts it without a click.
        m_window->fillJoinInput(QStringLiteral("123456789"), false);
        buttonAction("btn_attend_history")->trigger();
        deliver();
        KivoUtilsTesting::setScriptedMessageBoxes(false);
        const QStringList boxes = KivoUtilsTesting::noticeTexts("message_box");
        if (asked) {
            QCOMPARE(boxes, QStringList{kText_device_manage_meeting_already_tip_p.arg(kText_device_manage_mobile)});
            // Declined: nothing more is sent.
            QCOMPARE(calls(kAttendCall), 0);
        } else {
            QVERIFY(boxes.isEmpty());
            QCOMPARE(calls(kAttendCall), 1);
        }
    }

    void attendReplies_data()
    {
        // Three outcomes of the attend call: 20010 opens the password prompt, 0 enters the room,
        // and a code without its own handling shows the general failure tip.
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("tip");
        QTest::newRow("password needed") << 20010 << QString();
        QTest::newRow("unknown code") << 30000 << kText_join_conference_failed;
        QTest::newRow("accepted") << 0 << QString();
    }

    void attendReplies()
    {
        QFETCH(int, error);
        QFETCH(QString, tip);
        QSignalSpy enter(m_controller, &KivoConferenceHomeController::enterRoomRequested);
        // The status check fails here, yet the attend call is still expected: not knowing about
        // other devices doesn't stop a join.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceAttendStatus, KivoAppDCScript::error(-1));
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceAttend, attendReply(error));
        m_window->fillJoinInput(QStringLiteral("123456789"), true);
        deliver();
        QCOMPARE(calls(kAttendCall), 1);
        QCOMPARE(KivoAppDCTesting::callsOf(QString::fromLatin1(kAttendCall)).first().args.value(0).toString(),
                 QStringLiteral("123456789"));
        KivoConferencePasswordWindow *prompt = nullptr;
        // The prompt is a top-level window and not a child of the home window, so it is looked up
        // among all of the application's top-level widgets.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<KivoConferencePasswordWindow *>(top))
                prompt = found;
        const bool promptShown = prompt && !prompt->isHidden();
        QCOMPARE(promptShown, error == 20010);
        if (promptShown)
            QCOMPARE(prompt->tokenId(), QStringLiteral("123456789"));
        if (!tip.isEmpty())
            QVERIFY(KivoUtilsTesting::noticeTexts("top_tip").contains(tip));
        // The signal must appear only for an accepted join, and it then carries the room token,
        // text2 of the scripted reply, as its first argument.
        QCOMPARE(enter.size(), error == 0 ? 1 : 0);
        if (error == 0)
            QCOMPARE(enter.first().first().toString(), QStringLiteral("room-token"));
    }

    void roomLoginFailureTexts_data()
    {
        // Three codes have their own text; 12345 stands for all others, which get the general
        // reconnect text.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("wrong password") << 10020003 << kText_pwd_error;
        QTest::newRow("room limit") << 52001105 << kText_conference_room_out_limit;
        QTest::newRow("served by a server not followed") << -10090 << kText_conference_server_not_followed;
        QTest::newRow("other") << 12345 << kText_network_reconnect_failed_tips;
    }

    // Entering a meeting, and the meeting window going away, ask for the list shown again: the
    // meeting's new state (in progress, with its join button, or ended) shows without a refresh.
    void roomEnteredOrLeftRefreshesTheListShown()
    {
        m_controller->onRoomLoginSucceed();
        QCOMPARE(shape(settleOneQuery()), expected(startMs(kToday), endMs(kToday), 1, 1));
        m_controller->handleNativeRoomDestroyed();
        QCOMPARE(shape(settleOneQuery()), expected(startMs(kToday), endMs(kToday), 1, 1));
        // on the day page, its list from the same day
        m_window->setCurrentPage(KivoConferenceHomeWindow::DayPage);
        // The day list's query is kept as the reference: after the kick-out, the same date and
        // page must be asked for again.
        const QVariantList dayList = shape(settleOneQuery());
        m_controller->onRoomKickout();
        QCOMPARE(shape(settleOneQuery()), dayList);
    }

    void roomLoginFailureTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        m_controller->onRoomLoginFailed(code);
        QCOMPARE(KivoUtilsTesting::noticeTexts("top_tip"), QStringList{text});
    }

    void quickJoinIntoTheMeetingAlreadyOpenTips()
    {
        // An empty widget is enough to act as the open meeting. It lives on the stack, so the
        // service must be told to forget it before the test returns.
        QWidget meeting;
        KivoCoreService::instance()->appMiscService()->setPrimaryRoomWindow(&meeting);
        m_controller->tryProtocolQuickJoin(QStringLiteral("123456789"), true);
        KivoCoreService::instance()->appMiscService()->setPrimaryRoomWindow(nullptr);
        QCOMPARE(KivoUtilsTesting::noticeTexts("top_tip"), QStringList{kText_in_another_conference_already});
        // The join ends at the tip, before even the status check is sent.
        QCOMPARE(calls(kAttendStatusCall), 0);
    }

    // --- service notices -----------------------------------------------------------------------

    void signedInElsewhereDuringAMeetingClosesEverythingAndSignsOut()
    {
        KivoLogCapture log;
        QSignalSpy back(m_controller, &KivoConferenceHomeController::homeEntryRequest);
        // Service notices reach the controller only while it is connected, so the test connects it
        // itself and disconnects it again below.
        m_controller->connectServices();
        QWidget meeting;
        KivoCoreService::instance()->appMiscService()->setPrimaryRoomWindow(&meeting);
        KivoUtilsTesting::setScriptedMessageBoxes(true);
        KivoUtilsTesting::enqueueMessageBoxAnswer(1);
        // A code other than 20 must open no box. The queued answer is therefore still there for
        // the real notice.
        KivoAppDCTesting::injectAppError(7, QStringLiteral("other"));
        deliver();
        QVERIFY(KivoUtilsTesting::notices("confirm_message_box").isEmpty());
        KivoAppDCTesting::injectAppError(20, QStringLiteral("elsewhere"));
        deliver();
        KivoUtilsTesting::setScriptedMessageBoxes(false);
        KivoCoreService::instance()->appMiscService()->setPrimaryRoomWindow(nullptr);
        m_controller->disconnectServices();
        QVERIFY(log.contains("try force close all room window."));
        QCOMPARE(KivoUtilsTesting::noticeTexts("confirm_message_box"), QStringList{kText_logout_another_pc_login});
        // Not confirmed, but the session is gone anyway.
        QCOMPARE(back.size(), 1);
        for (int id : d()->timerIds)
            QCOMPARE(id, -1);
    }

    void minutesNoticeUpdatesTheTimeAndLightsTheHints()
    {
        KivoAccountService *service = KivoCoreService::instance()->accountService();
        // Gives the service a current account, which the minutes notice then updates and the test
        // reads back.
        service->findChild<KivoAccountServicePrivate *>()->parseAccount({{QStringLiteral("id"), 42}});
        KivoSettingsModel *settings = kivoSettingsModel();
        // Both hints start switched off, so that finding them on later is the effect of the
        // notice.
        settings->enableTitleBarRedHint(false);
        settings->enableAccountMenuRedHint(false);
        {
            // The hints wait their whole delay here: a loaded machine can take longer than a
            // scaled one to deliver the notice.
            const KivoScopedTimeScale fullTime(1.0);
            KivoAppDCTesting::injectUserMessage(R"([{"msg_type":10008,"content":"30"}])");
            deliver();
        }
        auto account = service->currentAccount();
        QVERIFY(account);
        QCOMPARE(account->conferenceTime(), 30);
        // The time changes at once but the hints come on after a delay. This check fails if they
        // light together with the delivery.
        QVERIFY(!settings->isTitleBarRedHintEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(settings->isTitleBarRedHintEnabled(), 15000);
        QVERIFY(settings->isAccountMenuRedHintEnabled());

        // Content that isn't a number counts as 0 minutes and replaces the earlier 30.
        KivoAppDCTesting::injectUserMessage(R"([{"msg_type":10009,"content":"many"}])");
        deliver();
        QCOMPARE(account->conferenceTime(), 0);
        // The settings model is shared by all tests, so the hints are switched off again.
        settings->enableTitleBarRedHint(false);
        settings->enableAccountMenuRedHint(false);
    }

    void roomDeletedDuringAMeetingWaitsForTheMeetingWindow()
    {
        KivoUtilsTesting::setScriptedMessageBoxes(true);
        QWidget meeting;
        KivoCoreService::instance()->appMiscService()->setPrimaryRoomWindow(&meeting);
        // With a meeting open, the notice is only remembered: no box appears until
        // checkRoomChanged() runs after the meeting window is gone.
        KivoAppDCTesting::injectUserMessage(R"([{"msg_type":10004,"content":"Room A"}])");
        deliver();
        QVERIFY(KivoUtilsTesting::notices("confirm_message_box").isEmpty());
        KivoCoreService::instance()->appMiscService()->setPrimaryRoomWindow(nullptr);
        KivoAppDCTesting::clearJournal();
        // Called twice on purpose. The first call shows the box and uses up the remembered room,
        // so the second must add no other box.
        m_controller->checkRoomChanged();
        m_controller->checkRoomChanged();
        KivoUtilsTesting::setScriptedMessageBoxes(false);
        QCOMPARE(KivoUtilsTesting::noticeTexts("confirm_message_box"),
                 QStringList{kText_rearrange_meeting_for_mettingroom_delete_p.arg("Room A")});
        // The list of the shown page is asked again.
        QTRY_COMPARE(queries().size(), 1);
    }

    void leftTheOrganisationWithoutNoticeSignsOut()
    {
        QSignalSpy back(m_controller, &KivoConferenceHomeController::homeEntryRequest);
        // Removed from the organisation by a sync (type 1), feature bit 16 off.
        KivoAppDCTesting::setFeatureBits(0);
        // The slot is called directly. With the feature bits at 0 the sign-out goes through
        // without a confirm box, and homeEntryRequest is emitted once.
        d()->onOrganizationStatueChange(1, 1);
        QCOMPARE(back.size(), 1);
        QVERIFY(KivoUtilsTesting::notices("confirm_message_box").isEmpty());
    }
};

// Supplies main() with the application object that the widgets need, and runs the private slots as
// tests. The moc include after it is required because the Q_OBJECT class is defined in a source
// file.
QTEST_MAIN(TestKivoConferenceHomeController)
#include "tst_kivoconferencehomecontroller.moc"
