// The home controller: its window and the two screens, room entry (refused entries, failures,
// room events reaching the shown screen once), the notices after a meeting, the history lists,
// the fatal indicator and launch-URL quick joins.
#include "app/kivoprotocolparser.h"
#include "app/kivouitexts.h"
#include "home/kivoaccountcontrollermanager.h"
#include "home/kivoconferencehistorylistmodel.h"
#include "home/kivoconferencehomecontroller.h"
#include "home/kivoconferencehomewindow.h"
#include "home/kivohomecontroller.h"
#include "home/kivohomewindow.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroomcore.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoutils/kivoindicator.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "services/roomlogin/kivoroomloginhandler.h"
#include "room/kivoroomwindowmanager.h"
#include "services/kivoappmiscservice.h"
#include "services/kivoconferenceservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "signin/kivohomeentrycontroller.h"
#include "signin/kivohomeentrywindow.h"
#include "tests/services/kivoservicetestsupport.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivotestroom.h"
#include "tests/support/kivoteststart.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

namespace {
KivoCoreService *core()
{
    return KivoCoreService::instance();
}

// Goes through the core singleton to the misc service, which initTestCase starts before the first
// test runs, so the tests and cleanup can call it without a check.
KivoAppMiscService *misc()
{
    return core()->appMiscService();
}
} // namespace

// Test slots run between init(), which builds a fresh controller on a scripted backend library,
// and cleanup(), which takes both down again. The tests act as the user or the services by
// emitting signals on the child controllers and the login handler, then read the result from the
// window's index, the recorded notices, the captured log and the engine's call counts. Because the
// notices and the services are shared by the whole process, a test may rely on counts that start
// from init(), not on anything an earlier test left.
class TestKivoHomeController : public QObject
{
    Q_OBJECT

private:
    // Owned by the fixture: made in init(), deleted and set back to null in cleanup().
    KivoHomeController *m_home = nullptr;

    // Found by type among the controller's children, so the tests can emit the sign-in screen's
    // signals themselves instead of driving its widgets.
    KivoHomeEntryController *entry() const { return m_home->findChild<KivoHomeEntryController *>(); }
    // Null while the controller has no main view, that is before the first showMainView() and
    // after closeMainView(), since the cast of a null pointer gives null.
    KivoHomeWindow *window() const { return qobject_cast<KivoHomeWindow *>(m_home->mainView()); }

    // Brings the window from the sign-in screen (index 0) to the home screen (index 1). The window
    // must have been shown before, as window() is dereferenced here. A wait that fails marks the
    // test as failed but returns from this helper, not from the test that called it.
    void showHomeScreen()
    {
        emit entry()->scheduleShowRequest();
        QTRY_COMPARE(window()->currentIndex(), 1);
    }

    // A room entry from the sign-in screen; the handler is wired afterwards.
    KivoRoomLoginHandler *enterRoom(const QString &token = QStringLiteral("room-token"))
    {
        emit entry()->enterRoomRequested(token, 4);
        // Read after the emit, because the entry itself creates the room service: init() makes the
        // account and conference services but no room service. The handler is null when the
        // service does not exist.
        KivoRoomService *room = core()->roomService();
        return room ? room->loginHandler() : nullptr;
    }

    // The conference service reports meeting 8's status and lock (as the backend answers a
    // query), and the screens have heard of it; false when the report did not come.
    bool reportMeetingStatus(int status, int lock)
    {
        // The answer's first value carries the status and its second the lock, so
        // reportMeetingStatus(4, 0) reports status 4 with the lock open.
        KivoAppDCAnswer answer;
        answer.value1 = status;
        answer.value2 = lock;
        // The answer is scripted before the query is sent, so that the query finds it waiting, and
        // the spy is in place before deliver() can bring the signal.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceQueryStatus, KivoAppDCScript::with(answer));
        QSignalSpy told(core()->conferenceService(), &KivoConferenceService::conferenceStatusChanged);
        core()->conferenceService()->queryConferenceStatus(QStringLiteral("8"));
        deliver();
        if (!QTest::qWaitFor([&] { return told.size() == 1; }, 5000))
            return false;
        // One more turn of the event loop lets queued work that the signal started finish before
        // the caller looks at the screens.
        QCoreApplication::processEvents();
        return true;
    }

private slots:
    // Runs once for the class. The texts are loaded first because the tests compare notices with
    // the kText_ values.
    void initTestCase()
    {
        initUiTexts();
        QVERIFY(KivoTestStart::startAppMiscService());
    }

    // The scripted library comes before the services and the controller comes last, so whatever
    // the controller asks while it is built meets scripted answers. Message boxes are scripted
    // too, since a real one would wait for a click, and the notices are cleared so that a test
    // counts its own.
    void init()
    {
        startScriptedLibrary();
        core()->initAccountService();
        core()->initConferenceService();
        KivoUtilsTesting::setScriptedMessageBoxes(true);
        KivoUtilsTesting::clearNotices();
        m_home = new KivoHomeController;
    }

    // Undoes init() backwards: the controller goes first, while the services it uses still exist,
    // then the room service ahead of the engine's test face, then the conference and account
    // services, and the scripted library after them. Runs after a failed test as well, so it may
    // not count on how far the test came.
    void cleanup()
    {
        delete m_home;
        m_home = nullptr;
        // A test that stops early can leave its local widget registered as the primary room
        // window; clearing it keeps the next test from starting as if a meeting were open.
        misc()->setPrimaryRoomWindow(nullptr);
        core()->uninitRoomService();
        KivoRoomEngineTesting::destroy();
        core()->uninitConferenceService();
        core()->uninitAccountService();
        finishScriptedLibrary();
        KivoUtilsTesting::setScriptedMessageBoxes(false);
    }

    void showCentredThenHideAndRaise()
    {
        QVERIFY(!m_home->mainView());
        m_home->showMainView(true, true);
        QWidget *view = m_home->mainView();
        QVERIFY(window());
        QCOMPARE(misc()->homeWindow(), view);
        QVERIFY(view->isVisible());
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // One pixel of play is allowed because the centre of a rectangle with an even side is
        // rounded to a whole pixel.
        QVERIFY(qAbs(view->frameGeometry().center().x() - area.center().x()) <= 1);
        QVERIFY(qAbs(view->frameGeometry().center().y() - area.center().y()) <= 1);
        // Nobody is signed in: the sign-in screen shows; the home screen comes with a sign-in.
        QCOMPARE(window()->currentIndex(), 0);
        QVERIFY(view->findChild<KivoHomeEntryWindow *>()->isVisible());

        // With the first flag false the window is hidden but kept: the pointer stays the same, and
        // the later show reuses it.
        m_home->showMainView(false, true);
        QCOMPARE(m_home->mainView(), view);
        QVERIFY(!view->isVisible());
        // Minimized while hidden, so the next show has to drop the minimized state as well as make
        // the window visible; otherwise it would come back as a task bar entry.
        view->setWindowState(Qt::WindowMinimized);
        m_home->showMainView(true, false);
        QVERIFY(view->isVisible());
        QVERIFY(!(view->windowState() & Qt::WindowMinimized));
    }

    void signInShowsTheHomeScreenAndSignOutBringsSignInBack()
    {
        m_home->showMainView(true, true);
        showHomeScreen();
        auto *home = window()->findChild<KivoConferenceHomeWindow *>();
        QVERIFY(home && home->isVisible());
        m_home->showTip(QStringLiteral("<b>tip</b>"));
        // The tip goes to whichever screen is shown: here a "top_tip" on the home window, and
        // further down, after the return to sign-in, a "text_hud". The exact list compared there
        // also shows that this first tip did not appear as a HUD.
        QCOMPARE(KivoUtilsTesting::notices("top_tip").last().target.data(), home);

        // The home screen asks to return to sign-in (as after a sign-out).
        auto *conferenceHome = kivoAccountControllerManager()->controller<KivoConferenceHomeController>(true);
        // Emitted on the controller the account controller manager hands out, which is the one the
        // home controller listens to. The switch to index 0 is checked without waiting, so it has
        // to happen within the emit.
        emit conferenceHome->homeEntryRequest();
        QCOMPARE(window()->currentIndex(), 0);
        QCOMPARE(entry()->currentPageType(), 0);
        QVERIFY(window()->findChild<KivoHomeEntryWindow *>()->isVisible());
        m_home->showTip(QStringLiteral("on sign-in"));
        QCOMPARE(KivoUtilsTesting::noticeTexts("text_hud"), QStringList{"on sign-in"});
    }

    void closeForgetsWindowUnlessAMeetingWindowIsOpen()
    {
        m_home->showMainView(true, true);
        QPointer<QWidget> view = m_home->mainView();
        QWidget meeting;
        // A plain widget is enough, since the check asks whether a primary room window is
        // registered. While one is, close() is refused with a notice and the window stays visible.
        misc()->setPrimaryRoomWindow(&meeting);
        view->close();
        QVERIFY(view->isVisible());
        QVERIFY(KivoUtilsTesting::noticeTexts().contains(kText_in_another_conference_already));

        misc()->setPrimaryRoomWindow(nullptr);
        // The controller forgets the window at once, so mainView() is null straight away, but the
        // widget itself is deleted on a later turn of the event loop; hence the wait on the
        // guarded pointer.
        m_home->closeMainView();
        QVERIFY(!m_home->mainView());
        QTRY_VERIFY(view.isNull());
        // Nothing left to close or raise.
        m_home->closeMainView();
        m_home->raiseMainView();
        // A new window is built on the next show.
        m_home->showMainView(true, true);
        QVERIFY(m_home->mainView());
    }

    void automaticSignInAnsweredOnce()
    {
        QSignalSpy spy(m_home, &KivoHomeController::autoLoginResponse);
        m_home->showMainView(true, true);
        // The second show must not ask for or announce another automatic sign-in; the count of 1
        // below covers both shows.
        m_home->showMainView(true, false);
        deliver();
        QTRY_COMPARE(spy.count(), 1);
        // A further turn after the first response gives a second one the chance to arrive and be
        // counted.
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 1);
    }

    // A fresh room service takes the entry at once: nothing is refused, nothing retried.
    void entryRightAfterTheRoomServiceIsCreated()
    {
        KivoRoomEngineTesting *face = KivoRoomEngineTesting::instance();
        // Captures from before the entry, so the checks for absent lines cover the whole way from
        // the first show to the login.
        KivoLogCapture log;
        m_home->showMainView(true, true);
        QSignalSpy entered(m_home, &KivoHomeController::roomLoginSucceed);
        QVERIFY(enterRoom(KivoTestRoom::token(QStringLiteral("8"), QStringLiteral("Otto"))));
        QVERIFY(!log.contains("machine NOT ready"));
        QTRY_COMPARE_WITH_TIMEOUT(entered.size(), 1, 30000);
        // A single engine call means the entry was neither held back nor sent again. The notices
        // agree: one joining progress, and no text HUD that would tell of a refusal.
        QCOMPARE(face->callCount(KivoRoomOperations::ManagerEnterWithToken), 1);
        QVERIFY(!log.contains("try enter room when already pending..."));
        QCOMPARE(KivoUtilsTesting::noticeTexts("progress_hud"), QStringList{kText_joining_conference});
        QVERIFY(KivoUtilsTesting::noticeTexts("text_hud").isEmpty());
    }

    // Two states of a handler that has been in a meeting. With the leave unanswered it is still
    // logging out; with the leave answered it is out, but its machine is not ready for a login.
    // The log line tells which of the two refusals took place.
    void refusedEntryFailsAtOnce_data()
    {
        QTest::addColumn<bool>("leaveAnswered");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("previous meeting still being left") << false << "login] logouting now, abort";
        QTest::newRow("previous meeting left") << true << "login] machine NOT ready, so can NOT login now, abort";
    }

    // A login the handler refuses is a failed entry: the screen hears it once and nothing pends.
    void refusedEntryFailsAtOnce()
    {
        QFETCH(bool, leaveAnswered);
        QFETCH(QString, refusal);
        KivoRoomEngineTesting *face = KivoRoomEngineTesting::instance();
        m_home->showMainView(true, true);
        QSignalSpy entered(m_home, &KivoHomeController::roomLoginSucceed);
        KivoRoomLoginHandler *handler = enterRoom(KivoTestRoom::token(QStringLiteral("8"), QStringLiteral("Otto")));
        QTRY_COMPARE_WITH_TIMEOUT(entered.size(), 1, 30000);
        misc()->setPrimaryRoomWindow(nullptr);
        // Has to be set before logout(): with no reply to the leave, the handler stays in its
        // logging-out state for the rest of the test. In the other row the test waits for logouted
        // instead.
        if (!leaveAnswered)
            face->replyNever(KivoRoomOperations::ManagerLeave);
        QSignalSpy logouted(handler, &KivoRoomLoginHandler::logouted);
        handler->logout();
        if (leaveAnswered)
            QTRY_COMPARE_WITH_TIMEOUT(logouted.size(), 1, 30000);
        // The first entry put up notices of its own; cleared here, the lists below hold what the
        // refused entry shows.
        KivoUtilsTesting::clearNotices();

        KivoLogCapture log;
        enterRoom(KivoTestRoom::token(QStringLiteral("8"), QStringLiteral("Otto")));
        // Checked right after the emit without a wait, as the refusal is decided inside the call.
        QVERIFY(log.contains(refusal));
        QVERIFY(log.contains("[ERROR][HOME][KivoHomeControllerPrivate::tryEnterNativeRoom] login refused, disconnect from login handler"));
        QCOMPARE(KivoUtilsTesting::noticeTexts("text_hud"), QStringList{kText_network_reconnect_failed_tips});
        // Nothing pends: neither availability nor the meeting window going starts it again.
        emit handler->canLogin(true);
        // The first number is the pending flag and the second the value just emitted, so "0" and
        // "1" say the handler became available and no entry was waiting for it.
        QVERIFY(log.contains("pending enter? 0, can? 1"));
        m_home->handleNativeRoomDestroyed();
        QVERIFY(!log.contains("continue to enter room"));
        // The one call is that of the first, successful entry: the refused one did not get as far
        // as the engine.
        QCOMPARE(face->callCount(KivoRoomOperations::ManagerEnterWithToken), 1);
        // A refusal is no login failure: the room service is not torn down for it.
        QCoreApplication::processEvents();
        QVERIFY(core()->roomService());
        QCOMPARE(KivoUtilsTesting::noticeTexts("text_hud"), QStringList{kText_network_reconnect_failed_tips});
    }

    // Event 1 emits roomConferenceEnd and any other value roomConferenceDeleted. The kind is the
    // name under which the notice is recorded, and it differs between the two.
    void noticeAfterTheMeetingWindowIsGone_data()
    {
        QTest::addColumn<int>("event");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("ended by a member") << 1 << "message_box" << kText_has_end_the_conference_p.arg("Alice");
        QTest::newRow("deleted in use") << 3 << "confirm_message_box" << kText_delete_conference_while_some_one_in;
    }

    void noticeAfterTheMeetingWindowIsGone()
    {
        QFETCH(int, event);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        m_home->showMainView(true, true);
        QSignalSpy entered(m_home, &KivoHomeController::roomLoginSucceed);
        KivoRoomLoginHandler *handler = enterRoom();
        // Success is emitted by hand, so the plain token needs no scripted room behind it and the
        // controller's own signal can be checked at once.
        emit handler->loginSucceed();
        QCOMPARE(entered.size(), 1);
        KivoRoomWindowManager *manager = core()->roomService()->roomWindowManager();
        if (event == 1)
            emit manager->roomConferenceEnd(QStringLiteral("Alice"), QStringLiteral("7"));
        else
            emit manager->roomConferenceDeleted();
        // The room events above leave a notice behind, and the end of the meeting window brings it
        // up, placed on the main view. Showing it uses it up, which is why the second call further
        // down adds no box.
        m_home->handleNativeRoomDestroyed();
        const QList<KivoNoticeRecord> boxes = KivoUtilsTesting::notices(kind);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text, text);
        QCOMPARE(boxes.first().target.data(), m_home->mainView());
        // Shown once.
        m_home->handleNativeRoomDestroyed();
        QCOMPARE(KivoUtilsTesting::notices(kind).size(), 1);
    }

    void hostsEndWhileEnteringOutweighsTheMeetingStatus_data()
    {
        QTest::addColumn<bool>("homeScreen");
        QTest::newRow("sign-in screen") << false;
        QTest::newRow("home screen") << true;
    }

    // The host ends the meeting while this client is still entering it (its meeting window not
    // yet prepared); the meeting's status, asked when the window is prepared, then says it
    // ended. The one notice names the host, whichever screen asked: no generic one instead.
    void hostsEndWhileEnteringOutweighsTheMeetingStatus()
    {
        QFETCH(bool, homeScreen);
        m_home->showMainView(true, true);
        if (homeScreen)
            showHomeScreen();
        QSignalSpy entered(m_home, &KivoHomeController::roomLoginSucceed);
        enterRoom(KivoTestRoom::token(QStringLiteral("8"), QStringLiteral("Otto")));
        QTRY_COMPARE_WITH_TIMEOUT(entered.size(), 1, 30000);
        // In the room, its meeting window not prepared yet (nothing here prepares it): the
        // host's end arrives, as the room engine hands it on.
        QSignalSpy ended(core()->roomService()->roomWindowManager(), &KivoRoomWindowManager::roomConferenceEnd);
        // The room is taken from the engine's manager, so the control applied below travels the
        // same path as one from the backend: model, window manager, home controller.
        const QSharedPointer<KivoRoomModelQt> room = core()->roomService()->roomEngine()->roomManager()->currentRoom();
        QVERIFY(room);
        room->applyRoomControl(
            QStringLiteral("roomcontrol_end_flag"),
            {{QStringLiteral("value"), QStringLiteral("1")}, {QStringLiteral("modify_user_name"), QStringLiteral("Host")},
             {QStringLiteral("modify_user_id"), QStringLiteral("7")}});
        // The end signal has already come when applyRoomControl() returns, so the controller knows
        // the host's name before the status report arrives.
        QCOMPARE(ended.size(), 1);
        QWidget meeting;
        // Registers a meeting window for the time of the status report, and takes it away again
        // before the controller hears that the window is gone, in the order of a real meeting.
        misc()->setPrimaryRoomWindow(&meeting);
        QVERIFY(reportMeetingStatus(4, 0));
        misc()->setPrimaryRoomWindow(nullptr);
        m_home->handleNativeRoomDestroyed();
        // Both kinds of box are compared with exact lists: a single message_box with the host's
        // name, and no confirm_message_box beside it.
        QCOMPARE(KivoUtilsTesting::noticeTexts("message_box"), QStringList{kText_has_end_the_conference_p.arg("Host")});
        QCOMPARE(KivoUtilsTesting::noticeTexts("confirm_message_box"), QStringList());
    }

    // The first two rows make the report differ from the room, once in either direction; the third
    // reports what the room already holds and must change nothing.
    void theMeetingStatusLockGoesThroughTheRoom_data()
    {
        QTest::addColumn<bool>("roomLocked");
        QTest::addColumn<int>("reported");
        QTest::newRow("reported locked, the room open") << false << 1;
        QTest::newRow("reported open, the room locked") << true << 0;
        QTest::newRow("reported as the room holds it") << true << 1;
    }

    // The meeting's status as the conference service reports it names a lock: the room takes it
    // (as another manager's switch) and what it shows follows the room, so the room and the
    // model never differ.
    void theMeetingStatusLockGoesThroughTheRoom()
    {
        QFETCH(bool, roomLocked);
        QFETCH(int, reported);
        m_home->showMainView(true, true);
        showHomeScreen();
        QSignalSpy entered(m_home, &KivoHomeController::roomLoginSucceed);
        enterRoom(KivoTestRoom::token(QStringLiteral("8"), QStringLiteral("Otto")));
        QTRY_COMPARE_WITH_TIMEOUT(entered.size(), 1, 30000);
        const QSharedPointer<KivoRoomModelQt> room = core()->roomService()->roomEngine()->roomManager()->currentRoom();
        QVERIFY(room && room->roomCore());
        // Another manager of the meeting switched the room's lock.
        QCOMPARE(room->roomCore()->switchControls(room.data(), {{QStringLiteral("locked"), roomLocked}}).error, 0);
        QCOMPARE(room->isLocked(), roomLocked);
        // Created after that switch, so it counts what the status report causes and not the
        // preparation.
        QSignalSpy lockShown(room.data(), &KivoRoomModelQt::roomLockStatusChanged);
        QVERIFY(reportMeetingStatus(1, reported));
        const bool locked = reported == 1;
        QTRY_COMPARE(room->isLocked(), locked);
        // Filled from the room core, to compare the core's own lock with what the model shows.
        RiloRoom held(QString(), 0, false);
        QVERIFY(room->roomCore()->copy(&held));
        QCOMPARE(held.controls().value(QStringLiteral("locked")).toBool(), locked);
        // One signal for a real change, none for a repeat: an open room reported locked gives 1, a
        // locked room reported locked gives 0.
        QTRY_COMPARE(lockShown.count(), locked != roomLocked ? 1 : 0);
    }

    void twoEntriesDeliverEachRoomEventOnce()
    {
        KivoLogCapture log;
        m_home->showMainView(true, true);
        showHomeScreen();
        enterRoom();
        // The second entry meets a handler the controller is already connected to. Were the
        // connections doubled, the kickout would be logged twice and the failure shown twice.
        KivoRoomLoginHandler *handler = enterRoom();
        emit handler->kickout(5);
        QCOMPARE(log.matching("error code: 5, disconnect from login handler").size(), 1);
        // The failure reaches the home screen once; the room service goes on the next turn.
        emit handler->loginFailed(10020003);
        QCOMPARE(KivoUtilsTesting::noticeTexts("top_tip").count(kText_pwd_error), 1);
        // Still there right after the emit: the handler belongs to the service, and removing the
        // service while the handler is sending its signal would pull it away under its own call.
        QVERIFY(core()->roomService());
        QTRY_VERIFY(!core()->roomService());
    }

    void historyFollowsTheShownScreenAndRemovalsRefreshIt()
    {
        // A JSON object whose keys are meeting numbers and whose values are themselves JSON
        // written as strings, hence the doubled escapes. It is scripted before the first show
        // because showing the window fetches the history.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceRoomHistory,
                                     KivoAppDCScript::payload("{\"123-456-789\":\"{\\\"timestamp\\\":2}\","
                                                              "\"555\":\"{\\\"timestamp\\\":1}\"}"));
        m_home->showMainView(true, true);
        deliver();
        const QList<KivoConferenceHistoryListModel *> models = m_home->findChildren<KivoConferenceHistoryListModel *>(QString(), Qt::FindDirectChildrenOnly);
        // One list for the sign-in screen and one for the home screen. Children are found in the
        // order they were added, so index 0 is the sign-in list.
        QCOMPARE(models.size(), 2);
        KivoConferenceHistoryListModel *entryModel = models.at(0);
        QCOMPARE(entryModel->rowCount(), 2);
        // Forgets the fetch made by the show, so the one history call counted at the end is the
        // refresh that follows the removal.
        KivoAppDCTesting::clearJournal();
        emit entry()->historyRemoveRequest(entryModel->index(0, 0));
        const QList<KivoAppDCCall> removed = KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_conference_delete_room_history"));
        QCOMPARE(removed.size(), 1);
        // Row 0 is "123-456-789"; the number goes to the backend without its dashes.
        QCOMPARE(removed.first().args.value(0).toString(), QStringLiteral("123456789"));
        QCOMPARE(KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_conference_room_history")).size(), 1);
    }

    void fatalIndicatorMasksTheWindowUntilItCloses()
    {
        m_home->showMainView(true, true);
        int pressed = 0;
        emit entry()->fatalIndicatorShowRequested(QStringLiteral("title"), QStringLiteral("text"),
                                                   {QStringLiteral("ok")}, [&pressed](QAction *) {
                                                       ++pressed;
                                                       return true;
                                                   });
        QPointer<KivoIndicator> indicator = KivoIndicator::instances().value(0);
        QVERIFY(indicator);
        QCOMPARE(indicator->titleBar()->objectName(), QStringLiteral("web_tips"));
        QWidget *mask = nullptr;
        // The mask has no name to look for, so it is known by its shape: a visible direct child
        // that covers the window's whole rectangle. Of several matches the last is taken, which is
        // the one on top.
        for (QWidget *child : window()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (child->geometry() == window()->rect() && child->isVisible())
                mask = child;
        QVERIFY(mask);
        indicator->buttonsGroup()->actions().first()->trigger();
        QCOMPARE(pressed, 1);
        QTRY_VERIFY(indicator.isNull());
        // The mask remains as a hidden child, so the pointer is still good after the indicator has
        // gone.
        QVERIFY(!mask->isVisible());
    }

    void quickJoinGoesToTheShownScreen()
    {
        KivoLogCapture log;
        // Called before any window exists and before any URL is parsed; it must get by without
        // either, and the log shows it was reached.
        m_home->tryProtocolQuickJoin(true);
        QVERIFY(log.contains("[HOME][KivoHomeController::tryProtocolQuickJoin] auto trigger:true"));
        // The parser is shared through the misc service: the URL is parsed first, and the later
        // quick join picks up the number from it. A result of 0 means the URL was taken.
        QVERIFY(misc()->protocolParser()->parse(QUrl(QStringLiteral("rilo://quickjoin?rn=123456789"))) == 0);
        m_home->showMainView(true, true);
        showHomeScreen();
        m_home->tryProtocolQuickJoin(false);
        auto *home = window()->findChild<KivoConferenceHomeWindow *>();
        // The field may group the digits with blanks, so these are removed before the comparison.
        QCOMPARE(home->joinInputText().remove(' '), QStringLiteral("123456789"));
    }
};

// Provides main() with a QApplication, which the widgets need. The .moc include after it is
// required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestKivoHomeController)
#include "tst_kivohomecontroller.moc"
