// The screen-sharing manager on the local room with made-up screens: a share runs from the
// target picker through the countdown to sharing and back through the stop; cancelling, a
// region target, creation errors, a countdown that ends first, network breaks, lost rights,
// changed screens and another member's share take their own roads.

#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivotipdialog.h"
#include "platform/kivoutils/kivodialog.h"
#include "platform/oscompat/kivotimescale.h"
#include "room/kivoroomcontrollermanager.h"
#include "services/roomlogin/kivoroomloginhandler.h"
#include "screenshare/kivodesktopviewmanager.h"
#include "screenshare/kivosharingscreenmanager.h"
#include "screenshare/kivosharingscreenmanagerprivate.h"
#include "screenshare/kivosharingvideocontroller.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "tests/support/kivofakescreens.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivotestroom.h"
#include "tests/support/kivoteststart.h"
#include "video/kivovideosourcefactory.h"

#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QState>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

KivoCoreService *ssmCore()
{
    return KivoCoreService::instance();
}

KivoRoomEngineTesting *ssmFace()
{
    return KivoRoomEngineTesting::instance();
}

KivoVideoSourceFactory *ssmFactory()
{
    // Looked up again on each call rather than cached, because init() and cleanup() create and
    // drop the room service around each test and a kept pointer would dangle.
    return ssmCore()->roomService()->videoSourceFactory();
}

KivoStreamManager *ssmStreams()
{
    return KivoTestRoom::engine()->streamManager();
}

// Builds the map that a picked screen sends along with thumbnailSelectFinished(). The id is fixed
// at 1, so the screen name is what tells S1 from S2.
QVariantMap ssmScreenTarget(const QString &name, bool sound = false)
{
    return {{QStringLiteral("id"), 1}, {QStringLiteral("screenName"), name},
            {QStringLiteral("share_computer_voice"), sound}};
}

} // namespace

// QtTest runs initTestCase() once, then init() and cleanup() around each test and each data row,
// so a test starts with a fresh room, manager and pair of screens and may remove screens or plant
// replies freely.
class TestKivoSharingScreenManager : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<KivoFakeScreens> m_screens;
    std::unique_ptr<KivoSharingScreenManager> m_manager;

    // Reaches the state machine, actions and dialogs behind the manager. It is valid only between
    // the creation of m_manager in init() and its reset in cleanup().
    KivoSharingScreenManagerPrivate *d() const
    {
        return m_manager->privateManager();
    }

    KivoDesktopViewManager *views() const
    {
        return d()->desktopViewManager;
    }

    // Logs in as user "8", Otto, then readies the sharing windows and the main view that the
    // manager works with. Returns false when the login is refused or a wait runs past 5 s, which
    // fails init().
    bool enterPrepared()
    {
        KivoRoomControllerManager *controllers = ssmCore()->roomService()->roomControllerManager();
        KivoTestRoom::answerDocumentListings();
        // The spy has to exist before login() is called. wait() counts signals arriving during the
        // wait itself, so the end of the preparation is expected from the event loop after login()
        // has returned.
        QSignalSpy ended(controllers, &KivoRoomControllerManager::endPrepareRoom);
        const QString token = KivoTestRoom::token(QStringLiteral("8"), QStringLiteral("Otto"));
        if (!ssmCore()->roomService()->loginHandler()->login(token) || !ended.wait(5000))
            return false;
        if (!ssmFactory()->sharingModuleWindowFactory()) {
            QSignalSpy done(ssmFactory(), &KivoVideoSourceFactory::initializeFinished);
            ssmFactory()->initializePostEnter();
            // initializeFinished may already have been emitted inside initializePostEnter().
            // wait() would then look for a second one and time out, so the recorded signals are
            // checked first.
            if (done.isEmpty() && !done.wait(5000))
                return false;
        }
        controllers->controller<KivoSharingVideoController>(true)->mainView(true);
        ssmFactory()->applySync();
        ssmFactory()->enable(true);
        return true;
    }

    // Picks a target in the picker and waits for the share to run.
    bool shareScreen(const QString &name)
    {
        m_manager->onTryStartScreenSharing();
        if (!QTest::qWaitFor([this]() { return d()->SelectTarget->active(); }, 5000))
            return false;
        // Emitting the view manager's signal stands in for the user's click in the picker. Type 1
        // goes with a screen target, while type 2 opens the region view in the tests below.
        emit views()->thumbnailSelectFinished(1, ssmScreenTarget(name));
        // The limit is longer than the picker's because the share passes through ReadyShare and
        // its countdown before Sharing becomes active.
        return QTest::qWaitFor([this]() { return d()->Sharing->active(); }, 10000);
    }

private slots:
    void initTestCase()
    {
        // Set before any service or manager exists, so none of them starts its timers on another
        // scale.
        kivoSetTimeScale(0.05);
        KivoRoomEngine::registerMetaType();
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\n"));
        QVERIFY(KivoTestStart::startAppMiscService());
        initUiTexts();
        // These two templates are set after initUiTexts(), so that call can't replace them. The
        // tests can then compare whole strings: "%1 stopped sharing" with Vera gives "Vera stopped
        // sharing".
        kText_screen_share_has_been_exited_p = QStringLiteral("%1 stopped sharing");
        kText_screen_share_failure_error_code_p = QStringLiteral("failed: %1");
    }

    void init()
    {
        // S1 covers x 0 to 2559 and S2 begins at x 2560, so the screens touch without overlapping.
        // The positions expected by the placement tests follow from these rectangles.
        m_screens.reset(new KivoFakeScreens({KivoFakeScreens::screen("S1", QRect(0, 0, 2560, 1440)),
                                             KivoFakeScreens::screen("S2", QRect(2560, 0, 1366, 768), 1.25)}));
        // The own member may operate (share).
        ssmFace()->setSelfPermissions(kKivoPermissionOperate);
        ssmCore()->initRoomService();
        // The login handler belongs to the room service, so the spy can be attached only after
        // initRoomService().
        QSignalSpy canLogin(ssmCore()->roomService()->loginHandler(), &KivoRoomLoginHandler::canLogin);
        QVERIFY(canLogin.wait(30000));
        QVERIFY(enterPrepared());
        m_manager.reset(new KivoSharingScreenManager());
        m_manager->initialize();
        // A fixed region for the getter. The region tests send their own rectangle through
        // screenSharingRegionGeometryChanged() and expect that one to be used.
        m_manager->setSharingRegionGetter([]() { return QRect(0, 0, 1280, 720); });
        QTRY_VERIFY(d()->NotShared->active());
        // Drops the calls recorded during login, so lastCall() in a test finds what the test
        // itself caused.
        ssmFace()->clearJournal();
    }

    // Tears down in reverse order: the manager goes while the room service it works with still
    // exists, then the services and the engine face, and the screens last.
    void cleanup()
    {
        // init() creates the manager after the login, so the pointer is still null if an earlier
        // step failed.
        if (m_manager)
            m_manager->uninitialize();
        m_manager.reset();
        ssmCore()->uninitRoomService();
        ssmCore()->uninitDocumentService();
        KivoRoomEngineTesting::destroy();
        m_screens.reset();
    }

    void startIsRefused()
    {
        KivoLogCapture log;
        m_manager->setScreenSharingChecker([]() { return false; });
        m_manager->onTryStartScreenSharing();
        QVERIFY(m_screens->removeScreen("S1"));
        QVERIFY(m_screens->removeScreen("S2"));
        // Clearing the checker lets the second attempt get past it to the screen check, which then
        // logs the abort because both screens are gone.
        m_manager->setScreenSharingChecker(nullptr);
        m_manager->onTryStartScreenSharing();
        QVERIFY(log.contains("lost all screens, ABORT"));
        // Lets queued state changes run first. Without this, NotShared could still look active
        // just because a wrong transition had not been handled yet.
        QCoreApplication::processEvents();
        QVERIFY(d()->NotShared->active());
        QVERIFY(!views()->isTargetPickerShown());
    }

    void aShareRunsAndStops()
    {
        QSignalSpy visible(m_manager.get(), &KivoSharingScreenManager::roomWindowVisibleRequested);
        QSignalSpy tips(m_manager.get(), &KivoSharingScreenManager::showTip);
        QSignalSpy shown(m_manager.get(), &KivoSharingScreenManager::showScreenSharingVideoWindow);
        m_manager->onTryStartScreenSharing();
        QTRY_VERIFY(d()->SelectTarget->active());
        QVERIFY(views()->isTargetPickerShown());

        emit views()->thumbnailSelectFinished(1, ssmScreenTarget("S1"));
        QTRY_VERIFY(d()->ReadyShare->active());
        QVERIFY(!views()->isTargetPickerShown());
        QVERIFY(views()->countDownWindow());
        // The room window is asked to hide once, as soon as the target is picked and before the
        // countdown has ended.
        QCOMPARE(visible.size(), 1);
        QCOMPARE(visible.first().first().toBool(), false);
        QVERIFY(ssmStreams()->screenCaptureTarget().startsWith("screen:"));
        QVERIFY(ssmStreams()->isScreenCapturing());
        // Capturing already runs during the countdown, but it is marked ready only once Sharing is
        // reached.
        QVERIFY(!ssmStreams()->isCaptureReady());
        const QVariantMap params = ssmFace()->lastCall(KivoRoomOperations::ModuleCreate).args.value(0).toMap();
        QCOMPARE(params.value(kKivoSharingModuleSubType).toInt(), 1);
        // The module content is text, so a fragment is matched. The target name carries a
        // "primary_" prefix before the screen's own name, S1.
        QVERIFY(params.value(kKivoSharingModuleContent).toString().contains("\"sharing_target_name\":\"primary_S1\""));

        QTRY_VERIFY_WITH_TIMEOUT(d()->Sharing->active(), 10000);
        QVERIFY(ssmStreams()->isCaptureReady());
        // The action's data follows the share: 0 while a screen is shared, 2 for a region and 1
        // once nothing is shared any more.
        QCOMPARE(d()->stopAction->data().toInt(), 0);
        QVERIFY(views()->isFullBorderShown());
        QVERIFY(views()->isDesktopToolBarShown());
        // Retried because the signal may arrive after the state has become active.
        QTRY_COMPARE(shown.size(), 1);

        // Stopping asks first; confirming stops and removes the own share.
        d()->stopAction->trigger();
        QVERIFY(d()->stopDialog);
        QCOMPARE(d()->stopDialog->objectName(), QStringLiteral("dialog_room"));
        QVERIFY(d()->stopDialog->clickButton(kText_confirm));
        QTRY_VERIFY_WITH_TIMEOUT(d()->NotShared->active(), 10000);
        QVERIFY(!d()->stopDialog);
        // Looks for a module of user "8" with subtype 1, the subtype the share was created with,
        // to show that the room itself dropped it.
        QVERIFY(!ssmFactory()->sharingModuleWindowFactory()->querySharingModuleOfUser("8", 1));
        QCOMPARE(visible.last().first().toBool(), true);
        QVERIFY(!tips.isEmpty());
        QCOMPARE(tips.last().first().toString(), kText_screen_share_has_been_exited_p.arg(kText_you));
        QCOMPARE(d()->stopAction->data().toInt(), 1);
    }

    void leavingWaitsForTheOwnShareAWhileOnly()
    {
        // Leaving the meeting from the desktop tool bar ends the own share and waits for the room
        // to remove it; a removal that never comes ends the wait, says so, and the leave goes on.
        QVERIFY(shareScreen("S1"));
        // The removal request gets no answer, so the wait for the room can end only by its own
        // time limit.
        ssmFace()->replyNever(KivoRoomOperations::ModuleDestroy);
        KivoLogCapture log;
        emit views()->requestStopConference();
        KivoDialog *question = nullptr;
        // The question is found by its text among all open dialogs. If none matches, the pointer
        // stays null and the check after the loop stops the test before it is used.
        for (KivoDialog *dialog : KivoDialog::instances()) {
            if (dialog->text() == kText_exit_conference_alert_tips)
                question = dialog;
        }
        QVERIFY(question);
        // Both log lines are checked right after this call without waiting, so the click has to
        // return only once the wait for the removal has ended.
        QVERIFY(question->clickButton(kText_confirm));
        QVERIFY(log.contains("stop screen share beacuse stop conference"));
        QVERIFY(log.contains("own share not removed within"));
    }

    void cancellingThePicker()
    {
        QSignalSpy cancelled(m_manager.get(), &KivoSharingScreenManager::thumbnailSelectCancel);
        QSignalSpy pending(m_manager.get(), &KivoSharingScreenManager::pendingStopShareStateEntered);
        m_manager->onTryStartScreenSharing();
        QTRY_VERIFY(d()->SelectTarget->active());
        emit views()->thumbnailSelectCancel();
        QTRY_VERIFY(d()->NotShared->active());
        QCOMPARE(cancelled.size(), 1);
        // Nothing had been created in the room yet, so cancelling returns straight to NotShared
        // without passing through the pending stop state.
        QCOMPARE(pending.size(), 0);
    }

    void aRegionWaitsForItsConfirmation()
    {
        QSignalSpy visible(m_manager.get(), &KivoSharingScreenManager::roomWindowVisibleRequested);
        m_manager->onTryStartScreenSharing();
        QTRY_VERIFY(d()->SelectTarget->active());
        emit views()->thumbnailSelectFinished(2, {});
        QCOMPARE(visible.size(), 1);
        QVERIFY(views()->isRegionViewShown());
        // Gives a premature transition the chance to happen, so the next check proves that picking
        // a region alone does not start the share.
        QCoreApplication::processEvents();
        QVERIFY(d()->SelectTarget->active());
        emit views()->screenSharingRegionGeometryChanged(QRect(100, 100, 800, 600));
        // Compared without a retry: the new rectangle is stored while the signal is being emitted,
        // so it is in place before the confirmation.
        QCOMPARE(d()->regionRect, QRect(100, 100, 800, 600));
        d()->confirmAction->trigger();
        QTRY_VERIFY(d()->ReadyShare->active());
        QCOMPARE(ssmStreams()->screenCaptureRect(), QRect(100, 100, 800, 600));
        QCOMPARE(d()->stopAction->data().toInt(), 2);
        // Still one request: the room window was hidden when the region view opened, and
        // confirming does not ask for it again.
        QCOMPARE(visible.size(), 1);
    }

    // The stop question opens out of what the others see: beside a shared region that covers the
    // middle of the screen, on the other screen when a whole screen is shared.
    void theStopQuestionStaysOutOfWhatIsShared()
    {
        m_manager->onTryStartScreenSharing();
        QTRY_VERIFY(d()->SelectTarget->active());
        emit views()->thumbnailSelectFinished(2, {});
        // Spans x 600 to 1999 and y 300 to 1199, so it covers the middle of S1 at (1280, 720) but
        // leaves a strip 560 wide on the right.
        const QRect region(600, 300, 1400, 900);
        emit views()->screenSharingRegionGeometryChanged(region);
        d()->confirmAction->trigger();
        QTRY_VERIFY(d()->ReadyShare->active());
        d()->stopAction->trigger();
        QVERIFY(d()->stopDialog);
        const QRect asked = d()->stopDialog->geometry();
        QVERIFY2(!asked.intersects(region), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(asked.x()).arg(asked.y())
                                                           .arg(asked.width()).arg(asked.height())));
        QVERIFY(QRect(0, 0, 2560, 1440).contains(asked));
    }

    void placesOutsideTheSharedArea_data()
    {
        QTest::addColumn<QRect>("shared");
        QTest::addColumn<QRect>("expected"); // where a 400x200 window goes
        const QRect s1(0, 0, 2560, 1440);
        const QRect s2(2560, 0, 1366, 768);
        // The default place is the middle of the first screen: (2560 - 400) / 2 = 1080 and (1440 -
        // 200) / 2 = 620. The small shared corner does not reach it.
        QTest::newRow("away from the middle") << QRect(0, 0, 300, 300) << QRect(1080, 620, 400, 200);
        // The window moves into the strip right of the region, which starts at x 2000 and is 560
        // wide: 2000 + (560 - 400) / 2 = 2080. The height stays centred on the screen.
        QTest::newRow("over the middle") << QRect(600, 300, 1400, 900) << QRect(2080, 620, 400, 200);
        // With no room left on S1 the window is centred on S2: 2560 + (1366 - 400) / 2 = 3043 and
        // (768 - 200) / 2 = 284.
        QTest::newRow("the whole screen") << s1 << QRect(3043, 284, 400, 200);
        // When no screen has free space, the middle of the first screen is used although it is
        // shared.
        QTest::newRow("both screens") << s1.united(s2) << QRect(1080, 620, 400, 200);
        QTest::newRow("nothing shared") << QRect() << QRect(1080, 620, 400, 200);
    }

    void placesOutsideTheSharedArea()
    {
        QFETCH(QRect, shared);
        QFETCH(QRect, expected);
        const QList<QRect> screens{QRect(0, 0, 2560, 1440), QRect(2560, 0, 1366, 768)};
        QCOMPARE(KivoSharingScreenManagerPrivate::placeOutside(QSize(400, 200), shared, screens.first(), screens), expected);
    }

    void creationErrors_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("tip");
        // One code has a text of its own, while the other row shows the general template filled
        // with the number. Data functions run after initTestCase(), so the texts are already set
        // here.
        QTest::newRow("already sharing") << 120001120 << kText_sharing_screen;
        QTest::newRow("other") << 10005 << QStringLiteral("failed: 10005");
    }

    void creationErrors()
    {
        QFETCH(int, error);
        QFETCH(QString, tip);
        // Planted before the target is picked, because picking it is what sends the creation
        // request.
        ssmFace()->replyError(KivoRoomOperations::ModuleCreate, error);
        QSignalSpy tips(m_manager.get(), &KivoSharingScreenManager::showTip);
        QSignalSpy pending(m_manager.get(), &KivoSharingScreenManager::pendingStopShareStateEntered);
        m_manager->onTryStartScreenSharing();
        QTRY_VERIFY(d()->SelectTarget->active());
        emit views()->thumbnailSelectFinished(1, ssmScreenTarget("S1"));
        QTRY_COMPARE(tips.size(), 1);
        QCOMPARE(tips.first().at(0).toString(), tip);
        QCOMPARE(tips.first().at(1).toBool(), true);
        QTRY_VERIFY(d()->NotShared->active());
        // Unlike a cancelled picker, a failed creation goes through the pending stop state once,
        // which also has the started capture to end.
        QCOMPARE(pending.size(), 1);
        QVERIFY(!ssmStreams()->isScreenCapturing());
    }

    void theCountdownEndsFirst()
    {
        ssmFace()->replyNever(KivoRoomOperations::ModuleCreate);
        m_manager->onTryStartScreenSharing();
        QTRY_VERIFY(d()->SelectTarget->active());
        emit views()->thumbnailSelectFinished(1, ssmScreenTarget("S1"));
        QTRY_VERIFY(d()->ReadyShare->active());
        QTRY_VERIFY_WITH_TIMEOUT(d()->NotShared->active(), 10000);
        // No reply ever came, so there is no error code to show and the template is filled with 0.
        QCOMPARE(d()->pendingEndDialogTip, QStringLiteral("failed: 0"));
    }

    void aBreakWhileGettingReadyInterruptsTheShare()
    {
        // The delayed reply keeps the creation open, so the break falls into ReadyShare.
        ssmFace()->replyDelay(KivoRoomOperations::ModuleCreate, 5);
        m_manager->onTryStartScreenSharing();
        QTRY_VERIFY(d()->SelectTarget->active());
        emit views()->thumbnailSelectFinished(1, ssmScreenTarget("S1"));
        QTRY_VERIFY(d()->ReadyShare->active());
        ssmFace()->injectDisconnect(1, true);
        // The break is first noted in a flag, and ShareInterrupt follows later, hence the longer
        // limit on the next wait.
        QTRY_VERIFY(d()->disconnectedWhileReady);
        QTRY_VERIFY_WITH_TIMEOUT(d()->ShareInterrupt->active(), 10000);
        QCOMPARE(views()->progressHudText(), kText_room_network_broken);
        QVERIFY(views()->areToolsDisabled());
        QVERIFY(!ssmStreams()->isCaptureReady());

        // A new target is refused while interrupted.
        emit views()->thumbnailSelectFinished(3, {});
        QCOMPARE(views()->lastToolBarTip(), kText_operator_failure);
        QVERIFY(d()->ShareInterrupt->active());

        ssmFace()->injectReconnect(0);
        // Reconnecting resumes the same share without a new pick or countdown, and clears the flag
        // so that the earlier break is not acted on again.
        QTRY_VERIFY(d()->Sharing->active());
        QVERIFY(!d()->disconnectedWhileReady);
        QVERIFY(ssmStreams()->isCaptureReady());
        QCOMPARE(views()->lastToolBarTip(), kText_network_reconnect_succeeded);
        QVERIFY(!views()->areToolsDisabled());
    }

    void losingTheRightsWhilePicking()
    {
        // Gives the member a right first, so that setting 0 later is a real loss and not a
        // repeated value.
        QVERIFY(ssmFace()->setMemberState(QStringLiteral("8"), {{"permissions", 1}}));
        QSignalSpy pending(m_manager.get(), &KivoSharingScreenManager::pendingStopShareStateEntered);
        m_manager->onTryStartScreenSharing();
        QTRY_VERIFY(d()->SelectTarget->active());
        QVERIFY(ssmFace()->setMemberState(QStringLiteral("8"), {{"permissions", 0}}));
        QTRY_VERIFY(d()->NotShared->active());
        QCOMPARE(pending.size(), 0);
        QCOMPARE(d()->pendingEndDialogTip, kText_authorization_cancelled);
    }

    void changedScreensStopTheShare_data()
    {
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("tip");
        // Losing a screen that is not shared stops the share too. The two rows differ in the tip,
        // which depends on whether the removed screen was the shared one.
        QTest::newRow("another screen") << QStringLiteral("S2") << kText_monitor_is_disconnected;
        QTest::newRow("the shared screen") << QStringLiteral("S1") << kText_external_monitor_is_disconnected;
    }

    void changedScreensStopTheShare()
    {
        QFETCH(QString, removed);
        QFETCH(QString, tip);
        QSignalSpy dialogs(m_manager.get(), &KivoSharingScreenManager::showTipDialog);
        QVERIFY(shareScreen("S1"));
        QVERIFY(m_screens->removeScreen(removed));
        QTRY_VERIFY_WITH_TIMEOUT(d()->NotShared->active(), 10000);
        // The tip dialog may be requested after NotShared becomes active, so its count is retried.
        QTRY_COMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.first().first().toString(), tip);
    }

    void aResizedDesktopStopsTheShare()
    {
        QSignalSpy dialogs(m_manager.get(), &KivoSharingScreenManager::showTipDialog);
        QVERIFY(shareScreen("S1"));
        // Same name and origin but a smaller size, so this counts as a changed screen, not a
        // removed one, and brings a tip of its own.
        QVERIFY(m_screens->changeScreen(KivoFakeScreens::screen("S1", QRect(0, 0, 1920, 1080))));
        QTRY_VERIFY_WITH_TIMEOUT(d()->NotShared->active(), 10000);
        QTRY_COMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.first().first().toString(), kText_screen_resolution_changed);
    }

    void anotherMembersShareEnding()
    {
        // The removal signal carries just the id "7", so the member must be in the room for the
        // tip to show the name Vera.
        ssmFace()->addMember(QStringLiteral("7"), QStringLiteral("Vera"));
        QSignalSpy tips(m_manager.get(), &KivoSharingScreenManager::showTip);
        KivoSharingVideoController *videos =
            ssmCore()->roomService()->roomControllerManager()->controller<KivoSharingVideoController>(false);
        // Emitted directly on the controller, with no real share by Vera. The tip is counted on
        // the next line without waiting, so it has to be shown during the emission.
        emit videos->screenSharingVideoRemoved(QStringLiteral("7"));
        QCOMPARE(tips.size(), 1);
        QCOMPARE(tips.first().at(0).toString(), QStringLiteral("Vera stopped sharing"));
        QCOMPARE(tips.first().at(2).toBool(), true);
    }
};

// Supplies main() with the application object that the windows and dialogs need. The .moc include
// after it is required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestKivoSharingScreenManager)
#include "tst_kivosharingscreenmanager.moc"
