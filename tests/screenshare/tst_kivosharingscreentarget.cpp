// The capture target of the screen-sharing manager on the local room with made-up screens:
// capture resolution, bitrate and frame rate by the shared area and the room's caps, the names
// sent for a target, the screen of a rectangle, a moved region, and the shared window followed
// while it moves, is covered, is replaced by a new window of its program and comes back.

#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivomediatypes.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/oscompat/kivotimescale.h"
#include "room/kivoroomcontrollermanager.h"
#include "services/roomlogin/kivoroomloginhandler.h"
#include "screenshare/kivodesktopviewmanager.h"
#include "screenshare/kivosharingscreenmanager.h"
#include "screenshare/kivosharingscreenmanagerprivate.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "tests/support/kivofakescreens.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivotestroom.h"
#include "tests/support/kivoteststart.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

// Checks how the sharing manager turns a chosen target into capture settings and how it follows a
// shared window. Targets are set through the manager's public calls; results are read from its
// private object, the engine's stream manager and the desktop view manager. Tests that need a room
// call enterWith first, since the manager does not exist before that; the area and rectangle
// calculations are static and run without it. The screens, room service and engine face are set up
// anew around every test, so a target or room cap set in one does not reach the next.
KivoCoreService *sstCore()
{
    return KivoCoreService::instance();
}

KivoRoomEngineTesting *sstFace()
{
    return KivoRoomEngineTesting::instance();
}

KivoStreamManager *sstStreams()
{
    return KivoTestRoom::engine()->streamManager();
}

using Private = KivoSharingScreenManagerPrivate;

// Shared by the wait for canLogin in init and the wait for the prepared room in enterWith. Both
// waits end as soon as their condition holds, so the size of the bound costs a passing run
// nothing.
constexpr int kPrepareBoundMs = 120000;

} // namespace

class TestKivoSharingScreenTarget : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<KivoFakeScreens> m_screens;
    // Stays null until enterWith has succeeded, so d() must not be used before that.
    std::unique_ptr<KivoSharingScreenManager> m_manager;

    Private *d() const
    {
        return m_manager->privateManager();
    }

    // Enters with the given room configuration and makes a manager.
    bool enterWith(const QVariantMap &config = {})
    {
        // The caps go in before the login, so that they are in place when a test later calculates
        // its capture parameters.
        for (auto it = config.begin(); it != config.end(); ++it)
            sstFace()->setRoomConfig(it.key(), it.value());
        KivoTestRoom::answerDocumentListings();
        // The spy is attached before the login starts, so an endPrepareRoom sent while login() is
        // still running is counted too.
        QSignalSpy ended(sstCore()->roomService()->roomControllerManager(), &KivoRoomControllerManager::endPrepareRoom);
        const QString token = KivoTestRoom::token(QStringLiteral("8"), QStringLiteral("Otto"));
        // Waits for the room to be prepared, however slow the build (a sanitized one is several
        // times slower); the bound only ends a run that never gets there.
        if (!sstCore()->roomService()->loginHandler()->login(token)
            || !QTest::qWaitFor([&ended] { return !ended.isEmpty(); }, kPrepareBoundMs))
            return false;
        // Made only once the room is prepared. When the login or the wait fails, m_manager stays
        // null, which is why tests wrap enterWith in QVERIFY.
        m_manager.reset(new KivoSharingScreenManager());
        m_manager->initialize();
        m_manager->setSharingRegionGetter([]() { return QRect(0, 0, 1280, 720); });
        return true;
    }

private slots:
    void initTestCase()
    {
        kivoSetTimeScale(0.05);
        KivoRoomEngine::registerMetaType();
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\n"));
        QVERIFY(KivoTestStart::startAppMiscService());
        // The window test compares notices with the kText_ variables, so they are filled in before
        // any test runs.
        initUiTexts();
    }

    void init()
    {
        // The screens stand side by side: S1 covers x from 0 to 2559 and S2 begins at 2560. The
        // rectangles and names expected below depend on this layout and on S1 coming first in the
        // list.
        m_screens.reset(new KivoFakeScreens({KivoFakeScreens::screen("S1", QRect(0, 0, 2560, 1440)),
                                             KivoFakeScreens::screen("S2", QRect(2560, 0, 1366, 768), 1.25)}));
        // The result is not used. The call makes sure the engine face exists before the room
        // service starts, because cleanup destroys it after every test.
        sstFace();
        sstCore()->initRoomService();
        // Attached after initRoomService has returned, so the test relies on canLogin arriving
        // later through the event loop; a signal sent during that call would not be counted.
        QSignalSpy canLogin(sstCore()->roomService()->loginHandler(), &KivoRoomLoginHandler::canLogin);
        QTRY_VERIFY_WITH_TIMEOUT(!canLogin.isEmpty(), kPrepareBoundMs);
    }

    void cleanup()
    {
        // The manager goes first, while the services and the engine it works with still exist, and
        // the made-up screens go last. The reset does nothing for tests that never entered a room.
        m_manager.reset();
        sstCore()->uninitRoomService();
        sstCore()->uninitDocumentService();
        KivoRoomEngineTesting::destroy();
        m_screens.reset();
    }

    // The rows sit on and around the tier limits. An area gets the smallest tier with at least as
    // many pixels: 2560 x 1440 is 3686400, which fits in 2880 x 1800 = 5184000, while 3000 x 2000
    // = 6000000 exceeds that and moves on to 3840 x 2160.
    void tiersByArea_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QSize>("capture");
        QTest::addColumn<uint>("bitrate");
        QTest::addColumn<int>("fps");
        QTest::newRow("2560x1440 region") << QSize(2560, 1440) << QSize(2880, 1800) << 2560000u << 6;
        QTest::newRow("exactly 921600") << QSize(1280, 720) << QSize(1280, 720) << 1536000u << 10;
        QTest::newRow("exactly 57600") << QSize(320, 180) << QSize(320, 180) << 307200u << 15;
        // 321 x 180 is 57780 pixels, 180 above the limit, so one more column doubles both sides of
        // the capture. The row before shows that the limit itself still belongs to the lower tier.
        QTest::newRow("just above 57600") << QSize(321, 180) << QSize(640, 360) << 614400u << 15;
        QTest::newRow("above 5184000") << QSize(3000, 2000) << QSize(3840, 2160) << 3584000u << 6;
        QTest::newRow("tiny") << QSize(10, 10) << QSize(320, 180) << 307200u << 15;
    }

    void tiersByArea()
    {
        QFETCH(QSize, area);
        QFETCH(QSize, capture);
        QFETCH(uint, bitrate);
        QFETCH(int, fps);
        const QSize resolution = Private::calcCaptureResolution(area);
        QCOMPARE(resolution, capture);
        // Bitrate and frame rate are calculated from the tier found above, not from the shared
        // area.
        QCOMPARE(Private::calcCaptureBitrate(resolution), bitrate);
        QCOMPARE(Private::calcCaptureFps(resolution), fps);
        // Sizes that are no tier of their own. 100 x 100 gets less than the 307200 of the smallest
        // tier, and 1024 x 768 lands between the values for 640 x 360 and 1280 x 720. Neither
        // check depends on the row.
        QCOMPARE(Private::calcCaptureBitrate(QSize(100, 100)), 204800u);
        QCOMPARE(Private::calcCaptureBitrate(QSize(1024, 768)), 1331200u);
    }

    void parametersOfANewTarget_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QVariantMap>("config");
        QTest::addColumn<QSize>("capture");
        QTest::addColumn<uint>("bitrate");
        QTest::addColumn<int>("captureFps");
        QTest::addColumn<uint>("framerate");
        // A whole screen is captured at its own size, unlike a region of the same area, which the
        // table above raises to 2880 x 1800. Bitrate and frame rate are the same for both.
        QTest::newRow("screen 2560x1440") << 1 << "S1" << QVariantMap() << QSize(2560, 1440) << 2560000u << 6 << 6u;
        // The size counts in scaled pixels: 1366 x 1.25 = 1707.5, expected as 1708, and 768 x 1.25
        // = 960.
        QTest::newRow("screen at 1.25") << 1 << "S2" << QVariantMap() << QSize(1708, 960) << 1536000u << 10 << 10u;
        // S3 is 3840 x 2160, so the room's cap is what brings the capture down to 1920 x 1080, and
        // bitrate and frame rate follow the capped size.
        QTest::newRow("cap index 2")
            << 1 << "S3" << QVariantMap{{"max_sharing_screen_resolution", 2}} << QSize(1920, 1080) << 2048000u << 8
            << 8u;
        // An index beyond the table does not lift the cap: the capture drops to the smallest size,
        // 320 x 180.
        QTest::newRow("cap index out of table")
            << 1 << "S3" << QVariantMap{{"max_sharing_screen_resolution", 9}} << QSize(320, 180) << 307200u << 15
            << 15u;
        // The frame-rate cap limits what is sent, not what is captured: captureFps stays at the 15
        // of the tier while the framerate parameter becomes 5. No region geometry has been set at
        // this point, and the smallest size is expected.
        QTest::newRow("region with a frame-rate cap")
            << 2 << "" << QVariantMap{{"max_sharing_screen_video_fps", 5}} << QSize(320, 180) << 307200u << 15 << 5u;
    }

    void parametersOfANewTarget()
    {
        QFETCH(int, type);
        QFETCH(QString, screen);
        QFETCH(QVariantMap, config);
        QFETCH(QSize, capture);
        QFETCH(uint, bitrate);
        QFETCH(int, captureFps);
        QFETCH(uint, framerate);
        // Added for every row, although only the cap rows share it, and before enterWith so that
        // the manager finds it from the start. It lies below S1 and does not overlap the other
        // two.
        m_screens->addScreen(KivoFakeScreens::screen("S3", QRect(0, 1440, 3840, 2160)));
        QVERIFY(enterWith(config));
        m_manager->setSharingType(type, {{"screenName", screen}});
        QSize size;
        // Works on the target chosen by setSharingType, so the order of these calls matters. It
        // returns the size through its argument and fills streamParams and captureFps along the
        // way.
        d()->initPlayParams(size);
        QCOMPARE(size, capture);
        QCOMPARE(d()->streamParams.value(kKivoStreamCaptureResolution).toSize(), capture);
        QCOMPARE(d()->streamParams.value(kKivoStreamEncodeResolution).toSize(), capture);
        QCOMPARE(d()->streamParams.value(kKivoStreamBitrate).toUInt(), bitrate);
        QCOMPARE(d()->streamParams.value(kKivoStreamFramerate).toUInt(), framerate);
        QCOMPARE(d()->captureFps, captureFps);
        // The capture rate has to reach the engine's stream manager as well, not just the private
        // field.
        QCOMPARE(sstStreams()->screenCaptureFps(), captureFps);
    }

    void namesOfTargets()
    {
        QVERIFY(enterWith());
        m_manager->setSharingType(1, {{"screenName", "S1"}});
        QCOMPARE(d()->sharingTargetName(), QStringLiteral("primary_S1"));
        m_manager->setSharingType(1, {{"screenName", "S2"}});
        QCOMPARE(d()->sharingTargetName(), QStringLiteral("secondary_S2"));
        m_manager->setSharingType(2, {});
        QCOMPARE(d()->sharingTargetName(), QStringLiteral("region"));
        // The title is longer than a target name may be: of its 200 characters 127 are kept. The
        // handle and id of the same map must arrive in the private object unchanged.
        m_manager->setSharingType(3, {{"window_title", QString(200, 'w')}, {"handle", 77}, {"id", 12}});
        QCOMPARE(d()->sharingTargetName(), QString(127, 'w'));
        QCOMPARE(d()->windowHandle, KivoWindowHandle(77));
        QCOMPARE(d()->targetId, 12);
        KivoLogCapture log;
        // An unknown type is logged and leaves an empty name, not the title of the window set
        // before it.
        m_manager->setSharingType(7, {});
        QVERIFY(log.contains("it is invalid to set the sharing type!!!"));
        QCOMPARE(d()->sharingTargetName(), QString());
    }

    void screensOfRectangles_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<bool>("scaled");
        QTest::addColumn<QString>("screen");
        // The screen with the larger overlap wins. This rectangle covers x from 2400 to 3399, 160
        // columns on S1 and 840 on S2; the next one starts at 2000 and has 560 on S1 and 440 on
        // S2.
        QTest::newRow("mostly on the second") << QRect(2400, 0, 1000, 500) << false << "S2";
        QTest::newRow("mostly on the first") << QRect(2000, 0, 1000, 500) << false << "S1";
        // Without any overlap the answer falls back to S1 instead of an empty screen.
        QTest::newRow("nowhere") << QRect(-5000, -5000, 10, 10) << false << "S1";
        // Scaled sizes reach further right: 1366 x 1.25 = 1707.
        QTest::newRow("scaled second") << QRect(3926, 0, 300, 300) << true << "S2";
        // Unscaled, S2 ends at 2560 + 1366 = 3926, exactly where this rectangle begins, so nothing
        // overlaps and the fallback S1 is expected.
        QTest::newRow("unscaled second misses") << QRect(3926, 0, 300, 300) << false << "S1";
    }

    void screensOfRectangles()
    {
        QFETCH(QRect, rect);
        QFETCH(bool, scaled);
        QFETCH(QString, screen);
        QCOMPARE(Private::screenInfoForRect(rect, scaled).name, screen);
    }

    void aMovedRegion()
    {
        QVERIFY(enterWith());
        m_manager->setSharingType(2, {});
        KivoLogCapture log;
        m_manager->setScreenSharingRegionGeometry(QRect());
        QVERIFY(log.contains("rect of region is invalid"));
        m_manager->setScreenSharingRegionGeometry(QRect(10, 10, 800, 600));
        QCOMPARE(sstStreams()->screenCaptureRect(), QRect(10, 10, 800, 600));
        QCOMPARE(d()->lastAdjustedSize, QSize(800, 600));
        // The parameters and the number of adjustments so far are kept to show that the next call,
        // which changes the position but not the size, moves the capture without calculating the
        // resolution again.
        const QVariantMap params = d()->streamParams;
        const int adjusted = log.matching("adjust resultion").size();
        m_manager->setScreenSharingRegionGeometry(QRect(50, 60, 800, 600));
        QCOMPARE(sstStreams()->screenCaptureRect(), QRect(50, 60, 800, 600));
        QCOMPARE(d()->regionRect, QRect(50, 60, 800, 600));
        QCOMPARE(d()->streamParams, params);
        QCOMPARE(log.matching("adjust resultion").size(), adjusted);
    }

    void theSharedWindowIsFollowed()
    {
        QVERIFY(enterWith());
        // Real widgets are used because the capture needs handles of existing windows and their
        // frame geometry is compared later.
        QWidget slides;
        slides.setGeometry(100, 100, 800, 600);
        slides.show();
        QWidget show;
        show.setGeometry(0, 0, 1200, 700);
        show.show();
        const auto slidesHandle = KivoWindowHandle(slides.winId());
        const auto showHandle = KivoWindowHandle(show.winId());
        m_manager->setSharingType(3, {{"window_title", "Slides"}, {"handle", qulonglong(slidesHandle)}});
        QVERIFY(d()->submitShareTarget());
        QCOMPARE(sstStreams()->screenCaptureTarget(), QStringLiteral("window"));
        // Watches the whole course of the test: no stop may be requested until the last window is
        // gone.
        QSignalSpy stops(d(), &Private::pendingStopShareStateRequest);
        KivoDesktopViewManager *views = d()->desktopViewManager;

        // Other windows are not ours to follow.
        d()->onScreenCaptureWindowStateChanged(KivoScreenCaptureWindowMoved, showHandle, QRect(1, 2, 3, 4));
        // The moved window is not the shared one yet, so its rectangle must not reach the border.
        QCOMPARE(views->windowBorderRect(), QRect());
        d()->onScreenCaptureWindowStateChanged(KivoScreenCaptureWindowMoved, slidesHandle, QRect(120, 130, 800, 600));
        QCOMPARE(d()->windowRect, QRect(120, 130, 800, 600));
        QCOMPARE(views->windowBorderRect(), QRect(120, 130, 800, 600));
        d()->onScreenCaptureWindowStateChanged(KivoScreenCaptureWindowCovered, slidesHandle, QRect());
        QCOMPARE(views->lastToolBarTip(), kText_window_cover_tip);
        // Minimizing keeps the share alive: the border goes and a notice appears, and the status
        // sent next takes the notice away again.
        d()->onScreenCaptureWindowStateChanged(KivoScreenCaptureWindowMinimized, slidesHandle, QRect());
        QCOMPARE(views->tipDialogText(), kText_share_window_is_minimized);
        QVERIFY(!views->isWindowBorderVisible());
        d()->onScreenCaptureWindowStateChanged(KivoScreenCaptureWindowStatus4, slidesHandle, QRect(120, 130, 800, 600));
        QCOMPARE(views->tipDialogText(), QString());

        // The program opens its slide show in a new window: the capture follows it (later on a
        // desktop of two screens), and returns when that window is gone.
        const QVariantMap opened = {{"process_path", "C:/Office/WPP.EXE"},
                                    {"handle", qulonglong(showHandle)},
                                    {"window_title", "Slide Show"}};
        // The new window becomes the target and the old one goes onto windowStack. The map carries
        // no rectangle, so windowRect has to come from the window itself.
        d()->onScreenProcessWindowChanged(KivoScreenCaptureWindowStatus6, opened);
        QCOMPARE(d()->windowHandle, showHandle);
        QCOMPARE(d()->windowTitle, QStringLiteral("Slide Show"));
        QCOMPARE(d()->windowRect, show.frameGeometry());
        QCOMPARE(d()->windowStack.size(), 1);
        // The border follows with a delay, so this comparison waits while the ones above do not.
        QTRY_COMPARE(views->windowBorderRect(), show.frameGeometry());
        KivoLogCapture log;
        // Reporting the window that is already shared is refused. If it were stacked again,
        // closing it would lead back to the same window.
        d()->onScreenProcessWindowChanged(KivoScreenCaptureWindowStatus6, opened);
        QVERIFY(log.contains("register window error!!!"));
        QCOMPARE(d()->windowStack.size(), 1);

        // The end of the shared window takes the earlier one off the stack with its handle, title
        // and last rectangle, and the share goes on.
        d()->onScreenCaptureWindowStateChanged(KivoScreenCaptureWindowDestroyed, showHandle, QRect());
        QCOMPARE(d()->windowHandle, slidesHandle);
        QCOMPARE(d()->windowTitle, QStringLiteral("Slides"));
        QCOMPARE(d()->windowRect, QRect(120, 130, 800, 600));
        QVERIFY(d()->windowStack.isEmpty());
        QCOMPARE(stops.size(), 0);

        // Nothing to go back to: the share stops with its notice.
        d()->onScreenCaptureWindowStateChanged(KivoScreenCaptureWindowHidden, slidesHandle, QRect());
        // Unlike a minimized window, a hidden one counts as gone. With an empty stack this leads
        // to exactly one stop request, and the notice is kept in pendingEndDialogTip.
        QCOMPARE(stops.size(), 1);
        QCOMPARE(d()->pendingEndDialogTip, kText_your_share_window_is_close);
        QVERIFY(!views->isWindowBorderShown());
    }

    void aWindowTheEngineRefuses()
    {
        QVERIFY(enterWith());
        QSignalSpy tips(m_manager.get(), &KivoSharingScreenManager::showTip);
        // No window was made for handle 4242, so the engine cannot register it. The failure shows
        // both as the false result and as a single tip to the user.
        m_manager->setSharingType(3, {{"window_title", "Gone"}, {"handle", 4242}});
        QVERIFY(!d()->submitShareTarget());
        QCOMPARE(tips.size(), 1);
        QCOMPARE(tips.first().first().toString(), QStringLiteral("register window failure..."));
        QSize size;
        // With no window to take a size from, the parameters still come out with a usable size,
        // 1920 x 1080.
        d()->initPlayParams(size);
        QCOMPARE(size, QSize(1920, 1080));
    }
};

// The window test uses widgets and so needs the application object this macro creates. The moc
// file is included below because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestKivoSharingScreenTarget)
#include "tst_kivosharingscreentarget.moc"
