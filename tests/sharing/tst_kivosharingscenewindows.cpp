// The sharing scene's video windows and input: creating, finding and closing windows of the
// three kinds, operating rights, dragging a seat onto the stage, pinch, swipe, hot keys and
// the wheel.
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/kivoutils/kivowindowmodel.h"
#include "screenshare/kivoscreensharewindowzoomability.h"
#include "screenshare/kivosharingmediawindow.h"
#include "screenshare/kivowindowzoomabilityimpl.h"
#include "sharing/kivosharingscene.h"
#include "sharing/kivosharingsceneprivate.h"
#include "tests/support/kivologcapture.h"
#include "settings/video/kivovideosourcemodel.h"

#include <QAction>
#include <QGraphicsProxyWidget>
#include <QGraphicsSceneMouseEvent>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Stands in for a video source. The constructor of the model serves as it is, and only an id and a
// name are filled in.
class SceneWindowsSource : public KivoVideoSourceModel
{
public:
    SceneWindowsSource(const QString &id, const QString &name)
        : KivoVideoSourceModel(nullptr, true)
    {
        setSourceInfo(id, name, QString());
    }
};

// Builds a source whose display name follows from its id, so "u1" is named "Name u1". The shared
// pointer is typed as the base class, as the scene takes it. Each call makes a new object, so a
// test that checks the source's actions afterwards must keep the pointer.
QSharedPointer<KivoVideoSourceModel> sceneSource(const QString &id)
{
    return QSharedPointer<SceneWindowsSource>::create(id, QStringLiteral("Name ") + id);
}

// Gives each test, and each data row, a fresh scene, so windows, rights and snapshots cannot leak
// from one case to the next.
struct SceneWindowsSetup
{
    SceneWindowsSetup()
    {
        scene.initScene();
        // The size fixes the numbers used in the tests. In 1280 x 800 the effective rectangle is
        // 1280 x 720 and starts at y 40, which leaves a band of 40 pixels above and below it.
        // Changing this size means recalculating the drop and pinch rows.
        scene.setSceneRect(0, 0, 1280, 800);
    }
    KivoSharingScene scene;
};
} // namespace

// Drives a scene directly, without a view or real input devices. Results are read from return
// values, from signals through QSignalSpy, from captured log lines, and from the private data
// through d_func(). Renaming those private members breaks the tests even if the behaviour stays
// the same.
class TestKivoSharingSceneWindows : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test function, so the texts and meta types are ready
    // before a scene or source is created.
    void initTestCase()
    {
        initUiTexts();
        KivoVideoSourceModel::registerMetaTypes();
    }

    // Covers creation for the three window types: 0 is a stage window, 1 a shared screen and 2 a
    // media window. It also checks that a stage window is reused for the same source and that
    // closing a screen clears what the scene keeps for it.
    void createsFindsAndReusesWindows()
    {
        SceneWindowsSetup setup;
        KivoSharingScene &scene = setup.scene;
        // A null source and a type outside 0 to 2 both give a null window, so callers have to
        // check the result.
        QVERIFY(!scene.createStageVideoWindow(nullptr, false, 10, 0, 0, false));
        QVERIFY(!scene.createStageVideoWindow(sceneSource("u1"), false, 10, 3, 0, false));

        auto stage = sceneSource("u1");
        KivoWindow *window = scene.createStageVideoWindow(stage, false, 10, KivoSharingScene::StageWindow, 0, true);
        QVERIFY(window);
        QCOMPARE(window->graphicsProxyWidget()->zValue(), qreal(10));
        // Without a snapshot the first geometry is the effective rectangle.
        QCOMPARE(window->geometry(), scene.effectiveGeometry());
        QCOMPARE(window->boundingRect(), scene.effectiveGeometry());
        // Nobody has been given operating rights yet, so the new window cannot be dragged and its
        // close action stays hidden.
        QVERIFY(!window->isDragable());
        QVERIFY(!stage->closeAction()->isVisible());
        QCOMPARE(scene.findVideoWindow("u1", 0), window);
        QVERIFY(!scene.findVideoWindow("u1", 2));
        // The id decides whether a window is reused. A second call with the same source returns
        // the existing window, although the requested z value is now 11, and the list still holds
        // one entry.
        QCOMPARE(scene.createStageVideoWindow(stage, false, 11, 0, 0, true), window);
        QCOMPARE(scene.d_func()->stageWindows.size(), 1);
        // A position counts as taken when it is within a small tolerance of a window's top left
        // corner: an offset of (2, -2) still matches, while 3 pixels to the right does not.
        QVERIFY(scene.isWindowAtPosition(window->x() + 2, window->y() - 2, 0));
        QVERIFY(!scene.isWindowAtPosition(window->x() + 3, window->y(), 0));

        auto media = sceneSource("m1");
        // Made visible beforehand so that the later check shows that creating the media window
        // hides it.
        media->ensureAction("media_fullscreen")->setVisible(true);
        auto *mediaWindow = qobject_cast<KivoSharingMediaWindow *>(
            scene.createStageVideoWindow(media, false, 20, KivoSharingScene::MediaWindow, 0, false));
        QVERIFY(mediaWindow);
        QVERIFY(!media->action("media_fullscreen")->isVisible());

        // Another member's screen sits in a zoom window.
        KivoWindow *screen = scene.createStageVideoWindow(sceneSource("s1"), false, 30, 1, 0, false);
        QVERIFY(screen);
        QCOMPARE(screen->property("type").toString(), QStringLiteral("screen_sharing"));
        // A guarded pointer of the test's own. It outlives the scene's member being cleared, which
        // lets the end of the test watch the object itself being destroyed.
        QPointer<KivoScreenShareWindowZoomAbility> zoom = scene.d_func()->screenShareZoomWindow;
        QVERIFY(zoom);
        QCOMPARE(zoom->zoomAbility()->widget(), screen);
        // The z value goes to the proxy of the outer zoom window, because the screen window is
        // only its content.
        QCOMPARE(zoom->graphicsProxyWidget()->zValue(), qreal(30));
        QSignalSpy scale(&scene, &KivoSharingScene::coursewareScaleValueChangedFromWidget);
        // The zoom response is accepted only while a zoom window exists. It reports the new factor
        // through the signal, and the same call returns false once the screen is closed.
        QVERIFY(scene.onWidgetZoomResponse(2.0));
        QCOMPARE(scale.last().at(0).toDouble(), 2.0);
        QVERIFY(scene.handleZoomHotKey("Ctrl+0"));
        QVERIFY(!scene.handleZoomHotKey("Ctrl+K"));
        screen->close();
        QVERIFY(!scene.d_func()->screenShareZoomWindow);
        QVERIFY(scene.d_func()->desktopWindows.isEmpty());
        QVERIFY(!scene.onWidgetZoomResponse(2.0));
        // The scene forgets the zoom window at once, but the object may be deleted later from the
        // event loop. QTRY_VERIFY keeps processing events until the pointer is null or the time
        // runs out.
        QTRY_VERIFY(!zoom);
    }

    // Closes windows by one id and by a list of ids to keep. A window that has a window model is
    // not temporary, which decides whether the restricted close may remove it.
    void closingByIds()
    {
        SceneWindowsSetup setup;
        KivoSharingScene &scene = setup.scene;
        for (const char *id : {"a", "b", "c"})
            scene.createStageVideoWindow(sceneSource(id), false, 5, 0, 0, false);
        // Only "b" gets a model, so "a" and "c" remain temporary.
        scene.findVideoWindow("b", 0)->setWindowModel(WindowModel(new KivoWindowModel("2")));

        // The list names the windows to keep. With all three ids in it nothing is closed.
        scene.closeExcludeStageVideoWindow({"a", "b", "c"}, 0);
        QCOMPARE(scene.d_func()->stageWindows.size(), 3);
        // Temporary windows only: "b" is mirrored in the room.
        scene.closeStageVideoWindow("b", true, 0);
        QVERIFY(scene.findVideoWindow("b", 0));
        scene.closeStageVideoWindow("a", true, 0);
        QVERIFY(!scene.findVideoWindow("a", 0));
        // An empty list keeps nothing. This closes "c" and also "b", since this call does not
        // spare windows with a model.
        scene.closeExcludeStageVideoWindow({}, 0);
        QVERIFY(scene.d_func()->stageWindows.isEmpty());
    }

    void operatingRightsFollowTheWindows()
    {
        SceneWindowsSetup setup;
        KivoSharingScene &scene = setup.scene;
        auto stage = sceneSource("a");
        KivoWindow *window = scene.createStageVideoWindow(stage, false, 5, 0, 0, false);
        window->setWindowModel(WindowModel(new KivoWindowModel("7")));
        // Granting rights updates windows that already exist, not just later ones. Withdrawing
        // them has to undo both the dragging and the visible close action.
        scene.enableOperate("me", true);
        QVERIFY(window->isDragable());
        QVERIFY(window->isBorderResizeEnabled());
        QVERIFY(stage->closeAction()->isVisible());
        QVERIFY(stage->closeAction()->isEnabled());
        scene.enableOperate("me", false);
        QVERIFY(!window->isDragable());
        QVERIFY(!stage->closeAction()->isVisible());
    }

    // The whole snapshot must fit in the effective rectangle, not just its top left corner.
    void seatDroppedOnTheStage_data()
    {
        QTest::addColumn<QPoint>("dropAt");
        QTest::addColumn<bool>("staged");
        // 1280 x 800: the rectangle is (0, 40, 1280, 720); the snapshot is 320 x 180.
        QTest::newRow("inside") << QPoint(100, 100) << true;
        // The right edge would be at 961 + 320 = 1281, one more than the width of 1280. The last x
        // that fits is 960.
        QTest::newRow("one pixel out") << QPoint(961, 100) << false;
        // The rectangle starts at y 40, so 39 is one pixel too high.
        QTest::newRow("above") << QPoint(100, 39) << false;
    }

    // Plays a drag from press to release. The press creates the snapshot, and the release sends
    // exactly one request whether or not the drop is accepted. A refused drop is marked by an
    // invalid rectangle in that request.
    void seatDroppedOnTheStage()
    {
        QFETCH(QPoint, dropAt);
        QFETCH(bool, staged);
        SceneWindowsSetup setup;
        KivoSharingScene &scene = setup.scene;
        QSignalSpy request(&scene, &KivoSharingScene::newStageRequest);
        QPixmap picture(64, 36);
        picture.fill(Qt::red);
        scene.onVideoSeatPressed("u9", picture, dropAt, QSize());
        QWidget *snapshot = scene.d_func()->snapshot;
        QVERIFY(snapshot);
        // The snapshot has its own size of 320 x 180, independent of the 64 x 36 picture passed
        // in.
        QCOMPARE(snapshot->size(), QSize(320, 180));
        scene.onVideoSeatReleased(sceneSource("u9"), false, 40, false);
        QCOMPARE(request.count(), 1);
        const QVariantList args = request.takeFirst();
        QCOMPARE(args.at(0).toString(), QStringLiteral("u9"));
        if (staged) {
            QCOMPARE(args.at(1).toRect(), QRect(dropAt, QSize(320, 180)));
            // The size of the effective rectangle travels with the position, so the receiver can
            // relate the two.
            QCOMPARE(args.at(2).toSize(), QSize(1280, 720));
            // The new window takes over the exact place and size of the snapshot.
            QCOMPARE(scene.findVideoWindow("u9", 0)->geometry(), QRect(dropAt, QSize(320, 180)));
            // The owner removes the snapshot.
            QVERIFY(scene.d_func()->snapshot);
            // The id must match the dragged seat; closing with another id leaves the snapshot in
            // place.
            scene.closeSnapshot("other");
            QVERIFY(scene.d_func()->snapshot);
            scene.closeSnapshot("u9");
        } else {
            QVERIFY(!args.at(1).toRect().isValid());
            QVERIFY(!scene.findVideoWindow("u9", 0));
        }
        // Holds for both branches. After a refused drop the release has already removed the
        // snapshot, without a call to closeSnapshot.
        QVERIFY(!scene.d_func()->snapshot);
    }

    // Withdrawing rights in the middle of a drag ends it like a refused drop: one request with the
    // seat's id and an invalid rectangle, and the snapshot is gone.
    void losingRightsDropsTheSnapshot()
    {
        SceneWindowsSetup setup;
        QSignalSpy request(&setup.scene, &KivoSharingScene::newStageRequest);
        setup.scene.onVideoSeatPressed("u3", QPixmap(16, 9), QPoint(10, 50), QSize());
        setup.scene.enableOperate("me", false);
        QCOMPARE(request.count(), 1);
        QCOMPARE(request.first().at(0).toString(), QStringLiteral("u3"));
        QVERIFY(!request.first().at(1).toRect().isValid());
        QVERIFY(!setup.scene.d_func()->snapshot);
    }

    // The directions are 1 left, 2 right, 3 up, 4 down and 0 none. An empty key means that no
    // signal is expected.
    void swipesBecomeKeys_data()
    {
        QTest::addColumn<int>("mouseEvent");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("touches");
        QTest::addColumn<bool>("verticalSwipe");
        QTest::addColumn<QString>("key");
        // Touch and mouse are mirrored horizontally: a touch swipe to the left gives "Right", a
        // mouse swipe to the left gives "Left". Up and down give the same key for both in these
        // rows.
        QTest::newRow("touch left, two fingers") << 0 << 1 << 2 << true << "Right";
        // One finger is not enough for a touch swipe. Mouse rows pass 0 touches and are not held
        // to that minimum.
        QTest::newRow("touch left, one finger") << 0 << 1 << 1 << true << "";
        QTest::newRow("mouse left") << 1 << 1 << 0 << true << "Left";
        QTest::newRow("mouse right") << 1 << 2 << 0 << true << "Right";
        QTest::newRow("touch right") << 0 << 2 << 3 << true << "Left";
        QTest::newRow("mouse up") << 1 << 3 << 0 << true << "Down";
        QTest::newRow("touch up") << 0 << 3 << 2 << true << "Down";
        QTest::newRow("down") << 1 << 4 << 0 << true << "Up";
        QTest::newRow("up, vertical off") << 1 << 3 << 0 << false << "";
        // Switching vertical swipes off leaves the horizontal ones working.
        QTest::newRow("left, vertical off") << 1 << 1 << 0 << false << "Left";
        QTest::newRow("no direction") << 1 << 0 << 0 << true << "";
    }

    void swipesBecomeKeys()
    {
        QFETCH(int, mouseEvent);
        QFETCH(int, direction);
        QFETCH(int, touches);
        QFETCH(bool, verticalSwipe);
        QFETCH(QString, key);
        SceneWindowsSetup setup;
        setup.scene.enableOperate("me", true);
        setup.scene.setVerticalSwipeEnabled(verticalSwipe);
        QSignalSpy keys(&setup.scene, &KivoSharingScene::hotKeyRequestFromGestureEvent);
        // The point is the middle of the scene, inside the effective rectangle and with no window
        // under it, so only direction, touches and the vertical setting decide the result.
        setup.scene.swipeGestureEvent(mouseEvent, direction, touches, QPoint(640, 400));
        if (key.isEmpty()) {
            QVERIFY(keys.isEmpty());
        } else {
            QCOMPARE(keys.count(), 1);
            QCOMPARE(keys.first().at(0).toString(), key);
        }
    }

    // Checks the conditions that stop a swipe before it becomes a key. Missing rights and the
    // guide page stop it silently, while a window under the mouse or a point outside the rectangle
    // leaves a log line.
    void swipesThatAreRefused()
    {
        SceneWindowsSetup setup;
        KivoSharingScene &scene = setup.scene;
        QSignalSpy keys(&scene, &KivoSharingScene::hotKeyRequestFromGestureEvent);
        KivoLogCapture log;
        // Without rights, or over the guide page: nothing and no log line.
        scene.swipeGestureEvent(1, 1, 0, QPoint());
        scene.enableOperate("me", true);
        scene.enableGuidePage(true, true);
        scene.swipeGestureEvent(1, 1, 0, QPoint());
        QVERIFY(!log.contains("swipe"));
        // The guide page must be off again, or the next swipes would be dropped without the log
        // lines expected below.
        scene.enableGuidePage(false, true);

        // A mouse swipe that ends on a stage window drags the window.
        KivoWindow *window = scene.createStageVideoWindow(sceneSource("a"), false, 5, 0, 0, false);
        window->setGeometry(100, 100, 200, 120);
        // The window covers x 100 to 299 and y 100 to 219, so (150, 150) lies on it.
        scene.swipeGestureEvent(1, 1, 0, QPoint(150, 150));
        QVERIFY(log.contains("move stage video window, abort swipe gesture from mouse event"));
        // Outside the rectangle.
        scene.swipeGestureEvent(1, 1, 0, QPoint(640, 10));
        QVERIFY(log.contains("not in effective geometry"));
        // Checked once at the end, so it covers all the swipes above.
        QVERIFY(keys.isEmpty());
    }

    // Each row gives a start rectangle, a factor and the expected result. Scaling keeps the pinch
    // centre where it can, then the minimum size and the effective rectangle take precedence.
    void pinchStaysInTheRectangle_data()
    {
        QTest::addColumn<QRect>("start");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QRect>("expected");
        // Rectangle (0, 40, 1280, 720).
        QTest::newRow("grow past the right edge") << QRect(1000, 100, 200, 100) << 2.0 << QRect(880, 49, 400, 200);
        // Scaling gives 20 x 10, which is raised to the minimum of 100 x 40. Around the centre
        // (199, 149) that puts the corner at (199 - 50, 149 - 20) = (149, 129).
        QTest::newRow("shrink below the minimum") << QRect(100, 100, 200, 100) << 0.1 << QRect(149, 129, 100, 40);
    }

    // Runs the same pinch twice, first as an intermediate step and then as the final one. Both
    // must reach the same rectangle, but only the final one may emit the drag signals.
    void pinchStaysInTheRectangle()
    {
        QFETCH(QRect, start);
        QFETCH(double, scale);
        QFETCH(QRect, expected);
        SceneWindowsSetup setup;
        KivoSharingScene &scene = setup.scene;
        scene.enableOperate("me", true);
        KivoWindow *window = scene.createStageVideoWindow(sceneSource("a"), false, 5, 0, 0, false);
        // Sets the lower limit that the shrinking row relies on.
        window->setMinimumSize(100, 40);
        WindowModel model(new KivoWindowModel("9"));
        // Model and window are given the same start rectangle, since the test reads the result
        // from the model but pinches at a point on the window.
        model->setPos(start.topLeft());
        model->setSize(start.size());
        window->setWindowModel(model);
        window->setGeometry(start);
        QSignalSpy moved(model.data(), &KivoWindowModel::dragMoved);
        QSignalSpy resized(model.data(), &KivoWindowModel::dragResized);

        // For the growing row the centre is (1099, 149), because QRect rounds down. A size of 400
        // x 200 around it would start at x 899 and end at 1299, so it is moved left to 880, while
        // y becomes 149 - 100 = 49.
        scene.pinchGestureEvent(start.center(), scale, false);
        QVERIFY(moved.isEmpty());
        QCOMPARE(QRect(model->pos(), model->size()), expected);
        // Back to the start, otherwise the second pinch would scale the already scaled rectangle.
        model->setPos(start.topLeft());
        model->setSize(start.size());
        window->setGeometry(start);
        scene.pinchGestureEvent(start.center(), scale, true);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.first().at(0).toPoint(), expected.topLeft());
        QCOMPARE(resized.first().at(0).toSize(), expected.size());

        // A window in another state is left alone.
        model->setWindowState(1);
        scene.pinchGestureEvent(window->geometry().center(), 1.5, true);
        // The count still stands at one from the final pinch, so the window in state 1 emitted
        // nothing.
        QCOMPARE(moved.count(), 1);
    }

    // A hot key is taken only when a media window has the focus and the key is one it handles.
    // Each refusal returns false, so the caller can tell that the key was not used.
    void hotKeysGoToTheFocusedMediaWindow()
    {
        SceneWindowsSetup setup;
        KivoSharingScene &scene = setup.scene;
        QVERIFY(!scene.handleHotKeyEvent("Space"));
        KivoWindow *media = scene.createStageVideoWindow(sceneSource("m"), true, 9, 2, 0, false);
        QSignalSpy request(&scene, &KivoSharingScene::topLevelMediaWindowHotKeyRequest);
        // The window exists now but has not been given the focus, so the key is still refused.
        QVERIFY(!scene.handleHotKeyEvent("Space"));
        scene.setFocusItem(media->graphicsProxyWidget());
        // Focus depends on the platform the test runs on. Skipping avoids a failure that would say
        // nothing about the hot keys.
        if (scene.focusItem() != media->graphicsProxyWidget())
            QSKIP("the platform gives no focus to the scene");
        QVERIFY(!scene.handleHotKeyEvent("Enter"));
        QVERIFY(scene.handleHotKeyEvent("Left"));
        // The signal carries the source id along with the key, so the receiver knows which media
        // window is meant.
        QCOMPARE(request.first(), QVariantList({QStringLiteral("m"), QStringLiteral("Left")}));
    }

    void wheelAndClicksAreRelayed()
    {
        SceneWindowsSetup setup;
        QSignalSpy wheel(&setup.scene, &KivoSharingScene::wheelRequestFromEvent);
        setup.scene.handleWheelEvent(Qt::ControlModifier, 120, QPoint(3, 4));
        QCOMPARE(wheel.count(), 1);
        QCOMPARE(wheel.first().at(1).toInt(), 120);
        QCOMPARE(wheel.first().at(2).toPoint(), QPoint(3, 4));

        QSignalSpy clicked(&setup.scene, &KivoSharingScene::mouseClicked);
        // The event is built by hand and sent straight to the scene, so no view is needed.
        // sendEvent delivers it before returning, and the spy can be read at once.
        QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
        release.setScenePos(QPointF(5, 6));
        release.setButton(Qt::LeftButton);
        QCoreApplication::sendEvent(&setup.scene, &release);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.first().at(0).toPointF(), QPointF(5, 6));
    }

    // Neither call finds a window for the id. Each leaves its own log line, hence two.
    void unknownMediaWindowIsLogged()
    {
        SceneWindowsSetup setup;
        KivoLogCapture log;
        setup.scene.adjustMediaPlayProcess("none", 5);
        setup.scene.adjustMediaPlayVolume("none", -5);
        QCOMPARE(log.lines().filter("invalid media play window").size(), 2);
    }
};

QTEST_MAIN(TestKivoSharingSceneWindows)
#include "tst_kivosharingscenewindows.moc"
