// The desktop overlays of a screen share in a local room: the region view and its size rule,
// the window border's placement, the desktop tool bar by role and recording setting, the tip
// dialog, changed screens, the capture exclusion of overlays and a dismissal with nothing shown.

#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoutils/kivotipdialog.h"
#include "platform/kivoutils/kivotoolbar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivotoolelementlist.h"
#include "platform/oscompat/kivotimescale.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "settings/room/kivoroomaccess.h"
#include "room/kivoroomcontrollermanager.h"
#include "chat/kivochatcontroller.h"
#include "screenshare/kivocountdownwindow.h"
#include "screenshare/kivodesktopvideocontroller.h"
#include "screenshare/kivosharethumbnailcontroller.h"
#include "screenshare/kivodesktoptoolbar.h"
#include "screenshare/kivodesktopviewmanager.h"
#include "screenshare/kivoscreenshotborderview.h"
#include "screenshare/kivoscreenshotpublishtoolbar.h"
#include "screenshare/kivoscreenshotselector.h"
#include "screenshare/kivoscreenshotview.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "tests/support/kivofakescreens.h"
#include "tests/support/kivotestroom.h"
#include "tests/support/kivoteststart.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

KivoStreamManager *dvmStreams()
{
    return KivoTestRoom::engine()->streamManager();
}

// Names of the entries of the tool bar's "more" menu (separators by object name).
QStringList dvmMoreMenuEntries(KivoDesktopToolBar *bar)
{
    // An action with an object name is listed under it. Any other is found by comparing pointers
    // with the actions of the named tool elements, and left out if none matches. Without a tool
    // bar, element list or menu the result is empty.
    auto *tools = bar->findChild<KivoToolBar *>();
    auto *elements = bar->findChild<KivoToolElementList *>();
    QStringList names;
    if (!tools || !elements)
        return names;
    QMenu *menu = tools->toolMenu(QStringLiteral("room_more"));
    if (!menu)
        return names;
    for (QAction *action : menu->actions()) {
        if (!action->objectName().isEmpty()) {
            names << action->objectName();
            continue;
        }
        for (const QString &name : elements->elementNames()) {
            if (elements->action(name).data() == action)
                names << name;
        }
    }
    return names;
}

} // namespace

// Each test gets its own fake screen and view manager from init(), and cleanup() removes them even
// when the test has failed. Tests that need a room call enter() themselves.
class TestKivoDesktopViewManager : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Declared before m_views, so the screens outlive the manager here too, as they do in
    // cleanup().
    std::unique_ptr<KivoFakeScreens> m_screens;
    std::unique_ptr<KivoDesktopViewManager> m_views;
    // The three actions are lent to the manager by address. cleanup() destroys the manager while
    // they still exist.
    QAction m_cancel;
    QAction m_confirm;
    QAction m_stop;

    // The recording setting is written on each entry, even with its default, so the value from an
    // earlier data row cannot carry over. It is set before entering the room that is to use it.
    bool enter(int role, bool localRecording = true)
    {
        KivoRoomEngineTesting::instance()->setRoomConfig(QStringLiteral("enable_local_recording"), localRecording);
        return KivoTestRoom::enter(QStringLiteral("8"), QStringLiteral("Otto"), role);
    }

private slots:
    void initTestCase()
    {
        kivoSetTimeScale(0.05);
        // Needed before signals with the engine's own types can be recorded by a spy or delivered
        // through a queued connection.
        KivoRoomEngine::registerMetaType();
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\n"));
        QVERIFY(KivoTestStart::startAppMiscService());
        initUiTexts();
    }

    void init()
    {
        // One screen of known size makes the placement tests independent of the machine they run
        // on. It has to exist before the manager and its windows.
        m_screens.reset(new KivoFakeScreens({KivoFakeScreens::screen(QStringLiteral("S1"), QRect(0, 0, 800, 600))}));
        KivoRoomEngineTesting::instance();
        m_views.reset(new KivoDesktopViewManager());
        m_views->setCancelAction(&m_cancel);
        m_views->setConfirmAction(&m_confirm);
        m_views->setStopShareAction(&m_stop);
    }

    void cleanup()
    {
        // The overlays go first, while the room and the screens they were opened on still exist;
        // the fake screens go last.
        m_views.reset();
        KivoTestRoom::leave();
        m_screens.reset();
    }

    // The smallest region that may be shared is 300 by 170, and both sides have to reach it. Each
    // refused row is one pixel short on one side with plenty on the other, so neither check can
    // hide behind the other.
    void regionViewSharesLargeEnoughRegions_data()
    {
        QTest::addColumn<QRect>("region");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("too narrow") << QRect(10, 10, 299, 400) << false;
        QTest::newRow("too low") << QRect(10, 10, 400, 169) << false;
        QTest::newRow("smallest") << QRect(10, 10, 300, 170) << true;
    }

    void regionViewSharesLargeEnoughRegions()
    {
        QFETCH(QRect, region);
        QFETCH(bool, allowed);
        QVERIFY(enter(1));
        // Asked for twice on purpose: the second call must reuse the open view. A second set-up of
        // it would show as a second publish tool bar below.
        m_views->popupRegionScreenshotView();
        m_views->popupRegionScreenshotView();
        KivoScreenshotView *view = m_views->regionView();
        QVERIFY(view);
        QCOMPARE(view->findChildren<KivoScreenshotPublishToolBar *>().size(), 1);
        // The overlay must not appear in the shared picture, so its native window id has to be on
        // the stream manager's exclusion list.
        QVERIFY(dvmStreams()->excludedWindows().contains(view->winId()));

        // The first rectangle waits for the view's full-screen size, then sits in its middle.
        QTRY_VERIFY(view->selector() && view->selector()->isVisible());
        QCOMPARE(view->geometry(), QGuiApplication::primaryScreen()->geometry());
        // In a view of 800 by 600 the frame starts at (800 - 768) / 2 = 16 and (600 - 432) / 2 =
        // 84.
        QCOMPARE(view->selector()->geometry(),
                 QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, QSize(768, 432), view->rect()));

        QSignalSpy region_changed(m_views.get(), &KivoDesktopViewManager::screenSharingRegionGeometryChanged);
        // Emitting the view's own signal stands for the user dragging the frame to this size; the
        // frame itself is not moved.
        emit view->selectorChange(region);
        auto *stack = view->findChild<QStackedLayout *>();
        QVERIFY(stack);
        // Compares two truth values: the share button is the page on top exactly when the region
        // is allowed, and some other page is when it is not.
        QCOMPARE(stack->currentWidget()->objectName() == QLatin1String("share_button"), allowed);
        QCOMPARE(region_changed.count(), allowed ? 1 : 0);
        // A refused region sends no signal, so there is no first entry to read then.
        if (allowed)
            QCOMPARE(region_changed.at(0).at(0).toRect(), region);

        // Read before closing, because the view cannot be asked once it is gone. An id left on the
        // list would outlive its window.
        const WId id = view->winId();
        m_views->closeRegionView();
        QTRY_VERIFY(!m_views->regionView());
        QVERIFY(!dvmStreams()->excludedWindows().contains(id));
    }

    void regionViewLetsTheFramedDesktopBeUsed()
    {
        QVERIFY(enter(1));
        m_views->popupRegionScreenshotView();
        KivoScreenshotView *view = m_views->regionView();
        QVERIFY(view);
        // The selector may not exist yet on the first tries, hence the null check inside the
        // retried condition. The tool bar is awaited too, since check() reads its geometry.
        QTRY_VERIFY(view->selector() && view->selector()->isVisible() && view->toolBar()->isVisible());
        // Only the frame's edge, its title strip and the tool bar take the mouse: inside the
        // frame and around it, clicks reach the desktop.
        const auto takesMouse = [view](const QPoint &p) { return view->mask().contains(p); };
        // A failing QVERIFY leaves only this lambda, not the test function. The failure is still
        // recorded, but the lines after the call run on.
        const auto check = [&]() {
            const QRect frame = view->selector()->geometry();
            // An empty region contains no point, so the three checks below would pass for the
            // wrong reason. For Qt, an empty mask also means no mask at all, and the view would
            // take every click.
            QVERIFY(!view->mask().isEmpty());
            QVERIFY(!takesMouse(frame.center()));
            // A point 40 below the top is already past the title strip, which is probed at 15
            // further down. The next point lies 20 to the left of the frame.
            QVERIFY(!takesMouse(frame.topLeft() + QPoint(30, 40)));
            QVERIFY(!takesMouse(QPoint(frame.left() - 20, frame.center().y())));
            // bottomRight() of a QRect is the last pixel inside it, so both corners belong to the
            // frame. The side and bottom points lie 3 pixels in, which sets a lower limit for the
            // width of the edge.
            for (const QPoint &edge : {frame.topLeft(), frame.bottomRight(), QPoint(frame.left() + 3, frame.center().y()),
                                       QPoint(frame.right() - 3, frame.center().y()),
                                       QPoint(frame.center().x(), frame.bottom() - 3),
                                       QPoint(frame.center().x(), frame.top() + 15)})
                QVERIFY2(takesMouse(edge), qPrintable(QStringLiteral("%1,%2").arg(edge.x()).arg(edge.y())));
            QVERIFY(takesMouse(view->toolBar()->geometry().center()));
        };
        check();
        // The input region follows the frame when it moves or is resized.
        view->selector()->setSelectorGeometry(QRect(50, 60, 400, 250));
        QCOMPARE(view->selector()->geometry(), QRect(50, 60, 400, 250));
        check();
        // The frame now spans x 50 to 449 and y 60 to 309. The point is inside it, 9 pixels above
        // the bottom row, so the edge that takes the mouse must be thinner than that.
        QVERIFY(!takesMouse(QPoint(400, 300)));

        m_views->closeRegionView();
        QTRY_VERIFY(!m_views->regionView());
    }

    void windowBorderFollowsTheRectangle()
    {
        // Answers with the primary screen whatever rectangle it is given, so placing the border
        // needs no lookup of a real window's screen. This test needs no room either.
        m_views->setRectScreenGetter([](QRect, bool) { return QGuiApplication::primaryScreen(); });
        m_views->placeWindowBorder(QRect(1, 1, 10, 10)); // nothing to place
        QVERIFY(!m_views->windowBorder());
        m_views->showWindowBorder(QRect(300, 150, 600, 300));
        KivoScreenshotBorderView *border = m_views->windowBorder();
        QVERIFY(border);
        // The border lies 4 pixels outside the rectangle on each side: 300 - 4 = 296, 150 - 4 =
        // 146, 600 + 8 = 608 and 300 + 8 = 308. Its right side ends beyond 800 and is not cut to
        // the screen's width.
        QCOMPARE(border->geometry(), QRect(296, 146, 608, 308));
        // Hiding keeps the object, so the pointer may still be used; only deleteWindowBorder()
        // gives it up, and that at once, without waiting for the event loop.
        m_views->setWindowBorderVisible(false);
        QVERIFY(!border->isVisible());
        m_views->deleteWindowBorder();
        QVERIFY(!m_views->windowBorder());
    }

    // Attendees (2) cannot end the meeting, and they can record only if local recording is
    // allowed. The host (1), administrator (32) and assistant (4) get both, as the rows for host
    // and assistant show with the setting off.
    void toolBarByRoleAndRecordingSetting_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("localRecording");
        QTest::addColumn<bool>("endsMeeting");
        QTest::addColumn<bool>("records");
        QTest::newRow("attendee") << 2 << true << false << true;
        QTest::newRow("attendee, no local recording") << 2 << false << false << false;
        QTest::newRow("host, no local recording") << 1 << false << true << true;
        QTest::newRow("administrator") << 32 << true << true << true;
        QTest::newRow("assistant") << 4 << false << true << true;
    }

    void toolBarByRoleAndRecordingSetting()
    {
        QFETCH(int, role);
        QFETCH(bool, localRecording);
        QFETCH(bool, endsMeeting);
        QFETCH(bool, records);
        QVERIFY(enter(role, localRecording));
        m_views->showDesktopToolBar();
        KivoDesktopToolBar *bar = m_views->desktopToolBar();
        QVERIFY(bar);
        QVERIFY(bar->isVisible());
        QVERIFY(dvmStreams()->excludedWindows().contains(bar->winId()));
        const QStringList entries = dvmMoreMenuEntries(bar);
        // This entry is expected for each role. It also shows that the menu was found, without
        // which the checks for absent entries would pass on an empty list.
        QVERIFY(entries.contains(QStringLiteral("room_more_settings")));
        QCOMPARE(entries.contains(QStringLiteral("stop_conference")), endsMeeting);
        // The separator comes and goes with the entry it sets apart, so an attendee's menu has no
        // stray line.
        QCOMPARE(entries.contains(QStringLiteral("menu_separator")), endsMeeting);
        QCOMPARE(entries.contains(QStringLiteral("record_separator")), records);
        KivoToolButton *record = bar->toolButton(QStringLiteral("record"));
        // The button exists in each row; the setting and the role decide only whether it is
        // hidden.
        QVERIFY(record);
        QCOMPARE(!record->isHidden(), records);
        if (records) {
            QCOMPARE(record->text(), kText_toolbar_record);
            // Reports a running recording straight to the manager, so none has to be started. The
            // button must then offer to stop it.
            m_views->onRecordStateChanged(1);
            QCOMPARE(record->text(), kText_toolbar_stop_record);
            QVERIFY(record->isChecked());
        }

        QSignalSpy stop(m_views.get(), &KivoDesktopViewManager::requestStopConference);
        // Emits the tool bar's signal instead of using the menu, so the step also works for
        // attendees, who have no such entry. The manager has to pass it on exactly once.
        emit bar->toolBarTriggered(QStringLiteral("stop_conference"), false);
        QCOMPARE(stop.count(), 1);

        m_views->dismissAll();
        QTRY_VERIFY(!m_views->desktopToolBar());
    }

    void toolBarCameraFollowsTheOwnVideo()
    {
        // Set before entering, so that the user joins with the camera already on.
        KivoRoomEngineTesting::instance()->setSelfState({{QStringLiteral("video"), true}});
        QVERIFY(enter(2));
        const QSharedPointer<KivoUserModelQt> self = kivoRoomManager()->currentUser();
        QVERIFY(self);
        QTRY_VERIFY(self->isVideoEnabled());
        // The same action object is kept for the whole test, so a change made through the tool
        // bar's button can be seen on it.
        const QSharedPointer<QAction> camera = self->action(kKivoUserVideoAction);
        QVERIFY(camera->isChecked());

        // sharing starts: the camera keeps running and its button says so
        m_views->showDesktopToolBar();
        KivoDesktopToolBar *bar = m_views->desktopToolBar();
        QVERIFY(bar);
        KivoToolButton *button = bar->toolButton(QStringLiteral("camera_device"));
        QVERIFY(button);
        QVERIFY(self->isVideoEnabled());
        QVERIFY(camera->isChecked());
        QVERIFY(button->isChecked());

        // a click turns it off, and both say off
        button->click();
        // Turning the camera off goes through the room and is waited for; the action must agree as
        // soon as the user's state does.
        QTRY_VERIFY(!self->isVideoEnabled());
        QVERIFY(!camera->isChecked());
        m_views->dismissAll();
        QTRY_VERIFY(!m_views->desktopToolBar());
    }

    void tipDialogOnePerManager()
    {
        QVERIFY(enter(1));
        m_views->showDialog(QStringLiteral("first"), nullptr);
        // A guarded pointer, because the second dialog is expected to delete the first one.
        QPointer<KivoTipDialog> first = m_views->tipDialog();
        QVERIFY(first);
        QCOMPARE(first->objectName(), QStringLiteral("dialog_room"));
        QCOMPARE(first->windowHandle()->screen(), QGuiApplication::primaryScreen());
        const WId id = first->winId();
        // Dialogs are looked up in coverExcludedWindows(), a different list from the one checked
        // for the region view, tool bar and countdown.
        QVERIFY(dvmStreams()->coverExcludedWindows().contains(id));
        m_views->showDialog(QStringLiteral("second"), nullptr);
        QTRY_VERIFY(!first);
        // The replaced dialog's id must leave the list with it, or the list would grow with each
        // dialog shown.
        QVERIFY(!dvmStreams()->coverExcludedWindows().contains(id));
        QCOMPARE(m_views->tipDialogText(), QStringLiteral("second"));
        m_views->closeTipDialog();
        QCOMPARE(m_views->tipDialogText(), QString());
    }

    void countDownCentredAndExcluded()
    {
        QVERIFY(enter(1));
        QSignalSpy finished(m_views.get(), &KivoDesktopViewManager::countDownFinish);
        m_views->showCountDown();
        QPointer<KivoCountDownWindow> window = m_views->countDownWindow();
        QVERIFY(window);
        // Centres are compared, so the test does not depend on the window's size.
        QCOMPARE(window->geometry().center(), QGuiApplication::primaryScreen()->geometry().center());
        const WId id = window->winId();
        QVERIFY(dvmStreams()->excludedWindows().contains(id));
        // The countdown has to end by itself within five seconds. Its window is then deleted,
        // possibly a little later, and the manager must no longer hand it out.
        QVERIFY(finished.wait(5000));
        QTRY_VERIFY(!window);
        QVERIFY(!m_views->countDownWindow());
        QVERIFY(!dvmStreams()->excludedWindows().contains(id));
    }

    void screenCountChangeClosesTheRegionView()
    {
        QVERIFY(enter(1));
        m_views->showDesktopToolBar();
        m_views->popupRegionScreenshotView();
        QVERIFY(m_views->regionView());
        // The second screen joins on the right, starting at x 800 where the first one ends. The
        // region view was laid out for the old set of screens and must close, while the tool bar
        // stays open and visible.
        m_screens->addScreen(KivoFakeScreens::screen(QStringLiteral("S2"), QRect(800, 0, 800, 600)));
        QTRY_VERIFY(!m_views->regionView());
        QVERIFY(m_views->desktopToolBar());
        QVERIFY(m_views->desktopToolBar()->isVisible());
    }

    void dismissWithNothingShown()
    {
        QVERIFY(enter(1));
        KivoRoomControllerManager *controllers = KivoCoreService::instance()->roomService()->roomControllerManager();
        // topLevelWidgets() counts hidden windows too, so even one that was created and never
        // shown would be noticed below.
        const int windows = QApplication::topLevelWidgets().size();
        m_views->dismissAll();
        m_views->updateAllView();
        QCOMPARE(QApplication::topLevelWidgets().size(), windows);
        // The argument false has to mean looking up without creating, or these checks could not
        // hold. They show that neither call above brought a controller to life just to dismiss or
        // update it.
        QVERIFY(!controllers->controller<KivoShareThumbnailController>(false));
        QVERIFY(!controllers->controller<KivoDesktopVideoController>(false));
        QVERIFY(!controllers->controller<KivoChatController>(false));
    }
};

QTEST_MAIN(TestKivoDesktopViewManager)
#include "tst_kivodesktopviewmanager.moc"
