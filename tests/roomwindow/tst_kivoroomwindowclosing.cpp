// Leaving and ending a meeting from its window on the room engine's test face: every way of
// closing asks first, hosts and administrators may end the meeting for everybody, failed end
// requests still close the window and say so on the home window, and the "Esc" key.
#include "app/kivouitexts.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/kivoutils/kivowindow.h"
#include "room/kivologinmaskview.h"
#include "services/roomlogin/kivoroomloginhandler.h"
#include "roomwindow/kivoroomwindow.h"
#include "roomwindow/kivoroomwindowcontroller.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivopumping.h"
#include "tests/support/kivotestroom.h"
#include "tests/support/kivotestroomwindow.h"
#include "tests/support/kivoteststart.h"
#include "tests/support/kivotestscenes.h"
#include "room/kivoroomcontrollermanager.h"
#include "video/kivocameramenucontroller.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Records stay in the list after a dialog is answered, so its size counts the questions asked
// since init() and not those open now. A cancelled question followed by a new one gives 2.
QList<KivoNoticeRecord> dialogs()
{
    return KivoUtilsTesting::notices(QStringLiteral("dialog"));
}

// Esc as the user presses it: to the widget with the keyboard focus, else the window.
void pressEscape(QWidget *window)
{
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : window, Qt::Key_Escape);
}

KivoRoomLoginHandler *loginHandler()
{
    return KivoCoreService::instance()->roomService()->loginHandler();
}

} // namespace

// Each test enters a room through KivoTestRoomWindow::enter and answers questions through
// KivoUtilsTesting. The main view is often held in a QPointer, which turns null once the view is
// destroyed; that is how the tests tell a closed window from a hidden one.
class TestKivoRoomWindowClosing : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        KivoRoomEngine::registerMetaType();
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\n"));
        QVERIFY(KivoTestStart::startAppMiscService());
        KivoCoreService::instance()->initConferenceService();
        // Done before any data function runs, as those copy the kText_ strings into their rows.
        initUiTexts();
    }

    // Runs before every data row, so the notices and the journal of library calls start empty and
    // the counts below can be exact.
    void init()
    {
        KivoUtilsTesting::reset();
        KivoAppDCTesting::clearJournal();
    }

    // Runs after every row, even a failed one. A reply script that was not used up would otherwise
    // answer a later row's request, and the next row has to enter a room afresh.
    void cleanup()
    {
        KivoAppDCTesting::clearScripts();
        KivoTestRoom::leave();
    }

    void everyCloseAsksFirst_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("leave request") << "leave";
        QTest::newRow("title bar") << "title";
        QTest::newRow("close event") << "close";
        QTest::newRow("Esc") << "esc";
    }

    void everyCloseAsksFirst()
    {
        QFETCH(QString, way);
        // Role 2 is the attendee, as the rows of endDialogByRole name it; 1 is the host.
        KivoRoomWindowController *window = KivoTestRoomWindow::enter(2, true);
        QVERIFY(window);
        QPointer<KivoWindow> view = qobject_cast<KivoWindow *>(window->mainView(false));
        view->show();
        // A window in a meeting refuses to close from the start. The answer to the question is
        // what changes this.
        QVERIFY(!window->isAllowClose());
        QSignalSpy closing(window, &KivoRoomWindowController::closingStateChanged);

        // The ways enter at different points: a signal of the room window, the title bar, a close
        // event, and the controller's hot key slot. The close event has to be refused and still
        // bring up the question.
        if (way == "leave")
            emit window->roomWindow()->leaveRoomRequest();
        else if (way == "title")
            view->titleBar()->triggerClose();
        else if (way == "close")
            QVERIFY(!view->close());
        else
            window->onRoomHotKeyRequested("Esc");
        QTRY_COMPARE(dialogs().size(), 1);
        QVERIFY(view && view->isVisible());
        QCOMPARE(dialogs().first().text, kText_exit_conference_alert_tips);
        QCOMPARE(dialogs().first().buttons, (QStringList{kText_cancel, kText_confirm}));
        // The second value is true while the question is open and false once it is cancelled; the
        // first stays false in both cases.
        QCOMPARE(closing.first(), (QVariantList{false, true}));
        // The content is disabled while the question is open, and cancelling enables it again.
        QVERIFY(!window->roomWindow()->contentWidget()->isEnabled());

        // Cancelled: the window stays and refuses to close as before.
        QVERIFY(KivoUtilsTesting::clickDialogButton("dialog_room", kText_cancel, view));
        QCOMPARE(closing.constLast(), (QVariantList{false, false}));
        QVERIFY(!window->isAllowClose());
        QVERIFY(window->roomWindow()->contentWidget()->isEnabled());
        // The refused close asks a second time, which brings the count to 2 and leaves a new
        // question open for the confirmation below.
        QVERIFY(!view->close());
        QTRY_COMPARE(dialogs().size(), 2);

        // Confirmed: the window closes and goes.
        KivoLogCapture log;
        QVERIFY(KivoUtilsTesting::clickDialogButton("dialog_room", kText_confirm, view));
        // The view has to be destroyed and not merely hidden. The controller outlives it and can
        // still be asked whether closing is allowed.
        QTRY_VERIFY(!view);
        QVERIFY(window->isAllowClose());
        QVERIFY(log.contains("[WARN][RoomWindow][KivoRoomWindowController::eventFilter] !!!!!!!!!! FBI Warning: room "
                             "window start to DESTROY !!!!!!!!!!"));
        // Still 2: the confirmed window closes without asking a third time.
        QCOMPARE(dialogs().size(), 2);
    }

    void cancelKeepsAClosableWindowClosable()
    {
        KivoRoomWindowController *window = KivoTestRoomWindow::enter(2, true);
        QVERIFY(window);
        // Set before the question, so that cancelling has an earlier permission to restore.
        // everyCloseAsksFirst covers the opposite case, where false is restored.
        window->setAllowClose(true); // as after a kick-out
        emit window->roomWindow()->leaveRoomRequest();
        QVERIFY(KivoUtilsTesting::clickDialogButton("dialog_room", kText_cancel, window->mainView(false)));
        QVERIFY(window->isAllowClose());
        QPointer<QWidget> view = window->mainView(false);
        // The permission survived the cancelled question, so this close is accepted at once and
        // the count of dialogs stays at 1.
        QVERIFY(view->close());
        QTRY_VERIFY(!view);
        QCOMPARE(dialogs().size(), 1);
    }

    // An attendee waiting to be let in (nobody may ever come) leaves by the waiting view's button:
    // asked first, as every way of leaving.
    void aWaitingAttendeeLeavesFromTheWaitingView()
    {
        // Set before entering, so that the window already opens with the waiting view in place of
        // the content.
        KivoRoomEngineTesting::instance()->setRoomSwitch(QStringLiteral("support_wait"), true);
        KivoRoomWindowController *window = KivoTestRoomWindow::enter(2, true);
        QVERIFY(window);
        QPointer<KivoWindow> view = qobject_cast<KivoWindow *>(window->mainView(false));
        view->show();
        QWidget *waiting = window->roomWindow()->waitingView();
        // The button is clicked with the mouse further down, so the window has to be on the screen
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QVERIFY(waiting->isVisible());
        QVERIFY(!window->roomWindow()->contentWidget()->isVisible());
        auto *leave = waiting->findChild<QWidget *>(QStringLiteral("leave_room_btn"));
        QVERIFY(leave && leave->isVisible());
        QTest::mouseClick(leave, Qt::LeftButton);
        QTRY_COMPARE(dialogs().size(), 1);
        QCOMPARE(dialogs().first().text, kText_exit_conference_alert_tips);
        QVERIFY(KivoUtilsTesting::clickDialogButton("dialog_room", kText_confirm, view));
        QTRY_VERIFY(!view);
        QVERIFY(window->isAllowClose());
    }

    void endDialogByRole_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("buttons");
        // The second button leaves without ending the meeting in both lists, which lets the test
        // press buttons.at(1) for every role.
        const QStringList host{kText_cancel, kText_conference_leave, kText_after_the_end_of_title};
        const QStringList other{kText_cancel, kText_confirm};
        QTest::newRow("host") << 1 << kText_end_of_conference_p << host;
        QTest::newRow("administrator") << 32 << kText_end_of_conference_p << host;
        // An assistant gets the same plain question as an attendee; only the host and
        // administrator rows offer to end the meeting.
        QTest::newRow("assistant") << 4 << kText_exit_conference_alert_tips << other;
        QTest::newRow("attendee") << 2 << kText_exit_conference_alert_tips << other;
    }

    void endDialogByRole()
    {
        QFETCH(int, role);
        QFETCH(QString, text);
        QFETCH(QStringList, buttons);
        KivoRoomWindowController *window = KivoTestRoomWindow::enter(role, true);
        QVERIFY(window);
        QPointer<QWidget> view = window->mainView(false);
        QSignalSpy closing(window, &KivoRoomWindowController::closingStateChanged);
        window->endupRoom();
        // endupRoom() shows the question before it returns, so no waiting is needed here.
        QCOMPARE(dialogs().size(), 1);
        QCOMPARE(dialogs().first().text, text);
        QCOMPARE(dialogs().first().buttons, buttons);
        QCOMPARE(closing.first(), (QVariantList{false, true}));

        // A second request while the question is open is dropped.
        KivoLogCapture log;
        window->endupRoom();
        QCOMPARE(dialogs().size(), 1);
        // The dropped request leaves this warning in the log. It is the only trace, as no second
        // dialog is recorded.
        QVERIFY(log.contains("WARN!!! ????"));

        // Leaving closes the window without ending the meeting.
        QVERIFY(KivoUtilsTesting::clickDialogButton("dialog_room", buttons.at(1), view));
        QTRY_VERIFY(!view);
        // Setting the room's end flag is the first step of ending for everybody, so no such call
        // means the meeting goes on.
        QCOMPARE(KivoRoomEngineTesting::instance()->callCount(KivoRoomOperations::ManagerSetRoomControl), 0);
    }

    void endingForEverybody_data()
    {
        // The rows fail at successive steps: the flag is not sent, the flag is answered with an
        // error, or the flag is accepted and the end request fails.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("ended");
        QTest::newRow("ended") << QString() << true;
        QTest::newRow("end flag not sent") << "refuse" << false;
        QTest::newRow("end flag refused") << "room control error" << false;
        QTest::newRow("end refused") << "end error" << false;
    }

    void endingForEverybody()
    {
        QFETCH(QString, failure);
        QFETCH(bool, ended);
        KivoRoomWindowController *window = KivoTestRoomWindow::enter(1, true);
        QVERIFY(window);
        KivoRoomEngineTesting *face = KivoRoomEngineTesting::instance();
        // The failure has to be in place before endupRoom() starts the requests. Success is
        // scripted too, as a reply with code 0.
        if (failure == "refuse")
            face->refuse(KivoRoomOperations::ManagerSetRoomControl);
        else if (failure == "room control error")
            face->replyError(KivoRoomOperations::ManagerSetRoomControl, 5);
        else if (failure == "end error")
            KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceEnd, KivoAppDCScript::error(9));
        else
            KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceEnd, KivoAppDCScript::error(0));
        QPointer<QWidget> view = window->mainView(false);
        view->show();
        // The signals are watched on the login handler and not on the window, because the window
        // goes away during the test.
        QSignalSpy willEnd(loginHandler(), &KivoRoomLoginHandler::willEndConference);
        QSignalSpy result(loginHandler(), &KivoRoomLoginHandler::conferenceEnded);

        window->endupRoom();
        QVERIFY(KivoUtilsTesting::clickDialogButton("dialog_room", kText_after_the_end_of_title, view));
        // Announced once before the outcome is known, so the failing rows see it as well. The wait
        // that follows pumps the library's replies on each retry and then reads the count; without
        // the pumping the scripted answer would not arrive.
        QCOMPARE(willEnd.count(), 1);
        // The room's end flag answers on its own; the end request once the library answers.
        QTRY_COMPARE((kivoPumpUntilIdle(&KivoAppDCTesting::pump), result.count()), 1);
        QCOMPARE(result.first().first().toBool(), ended);
        // The window closes in the failing rows too. A failed end request does not keep the user
        // in the meeting.
        QTRY_VERIFY(!view);
        const QList<KivoNoticeRecord> tips = KivoUtilsTesting::notices(QStringLiteral("top_tip"));
        if (ended) {
            QVERIFY(tips.isEmpty());
        } else {
            QCOMPARE(tips.size(), 1);
            QCOMPARE(tips.first().text, kText_failure_to_close_the_conference);
            QCOMPARE(tips.first().type, 3);
            QCOMPARE(tips.first().duration, 2000);
        }
        // Checked in every row, so the test face also records a call that it was told to refuse.
        const QVariantList call = face->lastCall(KivoRoomOperations::ManagerSetRoomControl).args;
        QCOMPARE(call.value(1).toString(), QString("roomcontrol_end_flag"));
        QCOMPARE(call.value(2).toBool(), true);
        // The end request follows only an accepted flag. The "refuse" and "room control error"
        // rows therefore expect no library call, while the "ended" and "end error" rows expect
        // one.
        const bool endSent = failure.isEmpty() || failure == "end error";
        QCOMPARE(KivoAppDCTesting::callsOf("kivo_appdc_conference_end").size(), endSent ? 1 : 0);
    }

    void sharingToolBarLeave_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("done");
        // The callback gets 0 when leaving is confirmed and -1 when it is cancelled.
        QTest::newRow("confirm") << kText_confirm << 0;
        QTest::newRow("cancel") << kText_cancel << -1;
    }

    void sharingToolBarLeave()
    {
        QFETCH(QString, button);
        QFETCH(int, done);
        KivoRoomWindowController *window = KivoTestRoomWindow::enter(2, true);
        QVERIFY(window);
        QPointer<QWidget> view = window->mainView(false);
        QSignalSpy closing(window, &KivoRoomWindowController::closingStateChanged);
        QList<int> answers;
        bool openWhenDone = false;
        // The callback notes the window's state at the moment it runs. Even after a confirmation
        // the view still exists then and may not close yet, so the caller is told first and the
        // window goes afterwards.
        window->leaveFromScreenShare(0, [&](int code) {
            answers.append(code);
            openWhenDone = !view.isNull() && !window->isAllowClose();
        });
        QCOMPARE(dialogs().size(), 1);
        QCOMPARE(dialogs().first().text, kText_exit_conference_alert_tips);
        // The dialog is looked up without a parent, unlike the questions asked over the room
        // window.
        QVERIFY(KivoUtilsTesting::clickDialogButton("dialog_room", button, nullptr));
        // The answer arrives before the click returns, and exactly once.
        QCOMPARE(answers, QList<int>{done});
        QVERIFY(openWhenDone);
        if (done == 0)
            QTRY_VERIFY(!view);
        else
            QVERIFY(view && !window->isAllowClose());
        // This way of leaving never reports a closing state, in contrast to endupRoom() and the
        // window's own leave request.
        QVERIFY(closing.isEmpty());
    }

    void aSecondCloseRequestKeepsTheOpenQuestion()
    {
        KivoRoomWindowController *window = KivoTestRoomWindow::enter(2, true);
        QVERIFY(window);
        QPointer<KivoWindow> view = qobject_cast<KivoWindow *>(window->mainView(false));
        view->show();
        QSignalSpy closing(window, &KivoRoomWindowController::closingStateChanged);
        window->onRoomHotKeyRequested("Esc");
        QCOMPARE(dialogs().size(), 1);
        // Esc again, and the window's own leave request: the question already shown stays the only one.
        window->onRoomHotKeyRequested("Esc");
        emit window->roomWindow()->leaveRoomRequest();
        QCOMPARE(dialogs().size(), 1);
        // The repeated requests are dropped before they touch the closing state, so only the first
        // one is reported.
        QCOMPARE(closing.size(), 1);
        // hasDialog tells whether a question is open now, which the growing list of dialogs()
        // cannot show.
        QVERIFY(KivoIndicatorWrapper::hasDialog(view, QString()));

        // One answer ends it; the next Esc asks anew.
        QVERIFY(KivoUtilsTesting::clickDialogButton("dialog_room", kText_cancel, view));
        // A single answer leaves nothing open, so no second question was waiting underneath the
        // first.
        QVERIFY(!KivoIndicatorWrapper::hasDialog(view, QString()));
        QVERIFY(window->roomWindow()->contentWidget()->isEnabled());
        QVERIFY(!window->isAllowClose());
        window->onRoomHotKeyRequested("Esc");
        QCOMPARE(dialogs().size(), 2);
        QVERIFY(KivoUtilsTesting::clickDialogButton("dialog_room", kText_confirm, view));
        QTRY_VERIFY(!view);
    }

    void escClosesTheOpenMenuFirst()
    {
        // The camera menu open in the meeting's scene, as the scenes show it (inside the scene,
        // with the focus): the first Esc closes it and asks nothing; only the next one asks to
        // leave.
        KivoRoomWindowController *window = KivoTestRoomWindow::enter(1, true);
        QVERIFY(window);
        auto *view = qobject_cast<KivoWindow *>(window->mainView(false));
        view->show();
        // Qt reports a focus widget only for an active window, and pressEscape sends the key to
        // that widget.
        QApplication::setActiveWindow(view);
        QVERIFY(QTest::qWaitForWindowActive(view));
        KivoRecordingSceneController video(QStringLiteral("video"), 1);
        QVERIFY(window->addScene(&video, true));
        auto *menu = KivoCoreService::instance()->roomService()->roomControllerManager()
                         ->controller<KivoCameraMenuController>(true);
        QWidget *menuView = menu->mainView(true);
        QVERIFY(menuView);
        // The scene wraps the menu in a proxy, so the key has to pass through the graphics view
        // and the scene to reach it.
        QGraphicsProxyWidget *proxy = video.scene()->addWidget(menuView);
        menuView->show();
        proxy->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(menuView->isVisible());

        pressEscape(view);
        QTRY_VERIFY(!menuView->isVisible());
        // Checked only after the menu is hidden, so the first key press has been handled by then.
        QVERIFY(dialogs().isEmpty());

        pressEscape(view);
        QTRY_COMPARE(dialogs().size(), 1);
        QCOMPARE(dialogs().first().text, kText_exit_conference_alert_tips);
        video.scene()->removeItem(proxy);
        // A proxy deletes the widget it holds. Letting go of the menu first keeps it alive for its
        // controller.
        proxy->setWidget(nullptr);
        delete proxy;
    }

    void escLeavesFullScreenFirst()
    {
        KivoRoomWindowController *window = KivoTestRoomWindow::enter(1, true);
        QVERIFY(window);
        auto *view = qobject_cast<KivoWindow *>(window->mainView(false));
        view->show();
        // Full screen is entered directly on the window here; the title bar's own ways are tested
        // below.
        view->showFullScreen();
        QTRY_VERIFY(view->isFullScreen());
        window->onRoomHotKeyRequested("Esc");
        // Leaving full screen may take the window system a moment, hence the wait before checking
        // that nothing was asked.
        QTRY_VERIFY(!view->isFullScreen());
        QVERIFY(dialogs().isEmpty());
        window->onRoomHotKeyRequested("Esc");
        QCOMPARE(dialogs().size(), 1);
        QCOMPARE(dialogs().first().text, kText_exit_conference_alert_tips);
    }

    void maximiseGoesFullScreenAndEscComesBack_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("maximise button") << "button";
        QTest::newRow("double click on the title bar") << "double click";
    }

    void maximiseGoesFullScreenAndEscComesBack()
    {
        QFETCH(QString, way);
        KivoRoomWindowController *window = KivoTestRoomWindow::enter(1, true);
        QVERIFY(window);
        auto *view = qobject_cast<KivoWindow *>(window->mainView(false));
        view->show();
        QApplication::setActiveWindow(view);
        QVERIFY(QTest::qWaitForWindowActive(view));
        const QSize normal = view->size();
        const QPoint place = view->pos();
        // In normal mode the window has a fixed size: its minimum and maximum both equal its
        // current size. Full screen has to lift this limit and Esc has to bring it back.
        QCOMPARE(view->minimumSize(), normal);
        QCOMPARE(view->maximumSize(), normal);
        QVERIFY(view->screen());
        const QRect screen = view->screen()->geometry();
        // On a screen of exactly the normal size, the geometry checks below would pass without any
        // change.
        QVERIFY(normal != screen.size());

        KivoTitleBar *bar = view->titleBar();
        QVERIFY(bar);
        if (way == "button") {
            KivoToolButton *maximise = bar->getButton(KivoTitleBar::MaximizeButton);
            QVERIFY(maximise && maximise->isVisible());
            QTest::mouseClick(maximise, Qt::LeftButton);
        } else {
            QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(4, bar->height() / 2));
        }
        QTRY_VERIFY(view->isFullScreen());
        QTRY_COMPARE(view->geometry(), screen);
        // The largest size the window manager is told the window takes admits the whole screen.
        QVERIFY(view->windowHandle());
        // Read from the native window's handle, because a limit still set there could hold the
        // window at its normal size even after the widget's own limit was lifted.
        const QSize largest = view->windowHandle()->maximumSize();
        QVERIFY2(largest.width() >= screen.width() && largest.height() >= screen.height(),
                 qPrintable(QString("%1x%2").arg(largest.width()).arg(largest.height())));
        // The action has to follow the window's state, whether the button or the double click
        // changed it.
        QVERIFY(bar->maxOrFullScreenAction()->isChecked());
        // A click inside the full-screen window leaves its size alone.
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(screen.width() / 2, screen.height() / 2));
        QCOMPARE(view->geometry(), screen);

        pressEscape(view);
        QTRY_VERIFY(!view->isFullScreen());
        // Esc goes back to the normal window and does not stop at a maximised one.
        QVERIFY(!view->isMaximized());
        QTRY_COMPARE(view->size(), normal);
        QTRY_COMPARE(view->pos(), place);
        // The fixed size applies again, so the window cannot be resized after the trip through
        // full screen.
        QCOMPARE(view->minimumSize(), normal);
        QCOMPARE(view->maximumSize(), normal);
        QVERIFY(!bar->maxOrFullScreenAction()->isChecked());
        QVERIFY(dialogs().isEmpty());

        // With full screen already left, the same key now asks to leave the meeting.
        pressEscape(view);
        QTRY_COMPARE(dialogs().size(), 1);
        QCOMPARE(dialogs().first().text, kText_exit_conference_alert_tips);
    }
};

QTEST_MAIN(TestKivoRoomWindowClosing)
#include "tst_kivoroomwindowclosing.moc"
