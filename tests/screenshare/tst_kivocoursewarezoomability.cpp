// The courseware zoom frame in a graphics scene: zooming by Ctrl and the wheel, by the hot keys
// and by jumps to a scale, the bounds of 1.0 and 3.0, anchoring the scroll bars at the pointer
// or the scene centre, panning a zoomed courseware by dragging, the two zoom modes (resizing
// the courseware inside the scroll area, or scaling the graphics item) and resizing the frame.

#include "courseware/kivocoursewarecanvasview.h"
#include "courseware/kivocoursewarefactoryprivate.h"
#include "courseware/kivocoursewaremodel.h"
#include "courseware/kivocoursewarewidget.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoutils/kivofloatscrollbar.h"
#include "platform/kivoutils/kivowindowwatermark.h"
#include "platform/kivowhiteboard/testing/kivowhiteboardtesting.h"
#include "screenshare/kivocoursewarezoomability.h"
#include "tests/support/kivologcapture.h"

#include <QGraphicsProxyWidget>
#include <QJsonDocument>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A zoom frame of 400 x 300 in a scene of 800 x 600, in scroll mode as its owners put it.
struct CzaSetup
{
    // The frame covers only the top left quarter of the scene, so a ratio taken of the scene
    // differs from one taken of the frame. The proxy sits at the scene's origin, so unscaled item
    // and scene coordinates are equal.
    explicit CzaSetup(bool scrollMode = true, bool watermark = false)
    {
        scene.setSceneRect(0, 0, 800, 600);
        zoom = new KivoCoursewareZoomAbility(watermark);
        // As its owners do: the frame may then shrink below its scroll area's fixed size.
        zoom->setMinimumSize(128, 79);
        // The proxy owns the embedded widget and the scene owns the proxy, so both raw pointers
        // stay valid just as long as the scene member does.
        proxy = scene.addWidget(zoom);
        zoom->attachContentItem(proxy);
        zoom->setScrollMode(scrollMode);
        zoom->setGeometry(0, 0, 400, 300);
        settle();
    }

    // Lets the queued resize handling and the scroll area's layout run.
    void settle()
    {
        // The first pass may post new events, such as layout requests after a resize, and the
        // second pass delivers those.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
    }

    // Sends the event straight to the proxy, not through the scene, so a position outside the
    // frame still arrives and serves as an anchor. The return value tells whether the event was
    // taken; the accepted flag is kept apart in lastWheelAccepted, because a taken event may still
    // be marked as ignored.
    bool wheel(QPointF scenePos, int delta, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QGraphicsSceneWheelEvent event(QEvent::GraphicsSceneWheel);
        event.setScenePos(scenePos);
        event.setPos(proxy->mapFromScene(scenePos));
        event.setDelta(delta);
        event.setModifiers(modifiers);
        // Starts out accepted, so a false flag afterwards can only come from the handling.
        event.setAccepted(true);
        const bool handled = QCoreApplication::sendEvent(proxy, &event);
        lastWheelAccepted = event.isAccepted();
        return handled;
    }

    // Takes a position in item coordinates, unlike wheel(), and derives the scene position from
    // it.
    void mouse(QEvent::Type type, QPointF pos)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setPos(pos);
        event.setScenePos(proxy->mapToScene(pos));
        event.setButton(Qt::LeftButton);
        // buttons() lists what is still held after the event, so a release of the only button
        // reports none.
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
        QCoreApplication::sendEvent(proxy, &event);
    }

    QScrollBar *hbar() const { return zoom->scrollArea()->horizontalScrollBar(); }
    QScrollBar *vbar() const { return zoom->scrollArea()->verticalScrollBar(); }

    QGraphicsScene scene;
    KivoCoursewareZoomAbility *zoom = nullptr;
    QGraphicsProxyWidget *proxy = nullptr;
    bool lastWheelAccepted = true;
};

// A whiteboard courseware scrolled horizontally (scroll mode 4) on the canvas of that name.
CoursewareModel czaBoard(const QString &canvas)
{
    // The module carries its content and extra info as JSON text, so the nested maps are written
    // out as strings here.
    const auto json = [](const QVariantMap &map) {
        return QString::fromUtf8(QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact));
    };
    const QVariantMap sharing{{"creator_id", "u1"}, {"default_style", QVariantMap{{"scroll_mode", 4}}}};
    SharingModuleModel module(new KivoSharingModuleModelQt(
        {{kKivoSharingModuleId, quint64(7)},
         {kKivoSharingModuleType, 1002u},
         {kKivoSharingModuleSubType, 10u},
         {kKivoSharingModuleTitle, QStringLiteral("Board")},
         {kKivoSharingModuleContent, json({{"whiteboard_metadata", QVariantMap{{"canvas_name", canvas}}}})},
         {kKivoSharingModuleExtraInfo, json({{"sharing_params", sharing}})},
         {kKivoSharingModuleReserved, 0u}}));
    // The parse functions are set before the model gets the module, so the model meets one whose
    // JSON texts can be turned into maps.
    module->setParseContentParamsFunc(&KivoCoursewareFactoryPrivate::parseContentToMap);
    module->setParseExtraInfoParamsFunc(&KivoCoursewareFactoryPrivate::parseExtraInfoToMap);
    CoursewareModel model(new KivoCoursewareModel(true));
    model->attachSharingModule(module);
    // A drag moves the courseware's own bar only while the model is enabled;
    // dragMovesTheCanvasBarFirst() switches this off later to show the difference.
    model->setEnabled(true);
    return model;
}

} // namespace

class TestKivoCoursewareZoomAbility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KivoCoursewareModel::registerMetaType();
    }

    void buildsTheFrame()
    {
        // The capture is opened outside the inner block, so it is still listening when both frames
        // are destroyed at the block's end and the destructor writes its line.
        KivoLogCapture log;
        {
            CzaSetup plain(true, false);
            QCOMPARE(plain.zoom->objectName(), QStringLiteral("zoom_widget"));
            QVERIFY(plain.zoom->contentWidget());
            QCOMPARE(plain.zoom->scrollArea()->widget(), plain.zoom->contentWidget());
            QVERIFY(plain.zoom->scrollArea()->widgetResizable());
            QVERIFY(!plain.zoom->watermark());
            QCOMPARE(plain.zoom->scale(), 1.0);
            QVERIFY(!plain.zoom->isZoomed());
            QVERIFY(plain.zoom->isZoomEnabled());
            // Not zoomed: no scroll bars.
            QCOMPARE(plain.zoom->scrollArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            QCOMPARE(plain.zoom->scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

            CzaSetup marked(true, true);
            QVERIFY(marked.zoom->watermark());
            QCOMPARE(marked.zoom->watermark()->parentWidget(), marked.zoom);
        }
        QVERIFY(log.contains(QStringLiteral("[Courseware][KivoCoursewareZoomAbility::~KivoCoursewareZoomAbility] entry")));
    }

    void ctrlWheelZoomsInStepsAndResets()
    {
        CzaSetup setup;
        QSignalSpy scales(setup.zoom, &KivoCoursewareZoomAbility::scaleValueChanged);
        // Each notch of 120 adds 0.25, so four of them go 1.25, 1.5, 1.75, 2.0 with one signal
        // each.
        for (int i = 0; i < 4; ++i) {
            QVERIFY(setup.wheel(QPointF(200, 150), 120));
            // The wheel event is reported as taken but left unaccepted, so both results are
            // checked.
            QVERIFY(!setup.lastWheelAccepted);
        }
        QCOMPARE(setup.zoom->scale(), 2.0);
        QCOMPARE(scales.count(), 4);
        QCOMPARE(scales.last().at(0).toDouble(), 2.0);
        QVERIFY(setup.zoom->isZoomed());
        // The courseware grows inside the scroll area, whose bars now show.
        QCOMPARE(setup.zoom->contentWidget()->size(), QSize(800, 600));
        QCOMPARE(setup.zoom->scrollArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(setup.hbar()->isEnabled());

        QVERIFY(setup.wheel(QPointF(200, 150), -120));
        QCOMPARE(setup.zoom->scale(), 1.75);

        QVERIFY(setup.zoom->handleHotKey(QStringLiteral("Ctrl+0")));
        QCOMPARE(setup.zoom->scale(), 1.0);
        // Four steps in, one step out and the reset make six signals.
        QCOMPARE(scales.count(), 6);
        QCOMPARE(setup.zoom->contentWidget()->size(), QSize(400, 300));
        QCOMPARE(setup.zoom->scrollArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(!setup.hbar()->isEnabled());
        // At 1.0 the key is still taken, so it goes no further, but nothing changes and no seventh
        // signal comes.
        QVERIFY(setup.zoom->handleHotKey(QStringLiteral("Ctrl+0")));
        QCOMPARE(scales.count(), 6);
    }

    void wheelWithoutExactlyCtrlPassesThrough_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("none") << int(Qt::NoModifier);
        QTest::newRow("shift") << int(Qt::ShiftModifier);
        // This row needs an exact comparison with Ctrl; testing only whether the Ctrl bit is set
        // would zoom here too.
        QTest::newRow("ctrl and shift") << int(Qt::ControlModifier | Qt::ShiftModifier);
    }

    void wheelWithoutExactlyCtrlPassesThrough()
    {
        QFETCH(int, modifiers);
        CzaSetup setup;
        QSignalSpy scales(setup.zoom, &KivoCoursewareZoomAbility::scaleValueChanged);
        // False means that the event was not taken, which leaves it free for the courseware to
        // scroll with.
        QVERIFY(!setup.wheel(QPointF(200, 150), 120, Qt::KeyboardModifiers(modifiers)));
        QCOMPARE(setup.zoom->scale(), 1.0);
        QCOMPARE(scales.count(), 0);
    }

    // Each row gives the scale to start from, the key, whether the frame takes the key, the scale
    // afterwards and the number of signals. At a bound the key is still taken, but the scale stays
    // and nothing is emitted; a key that is no zoom key is refused.
    void hotKeys_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("emitted");
        QTest::newRow("plus") << 1.0 << "Ctrl++" << true << 1.25 << 1;
        QTest::newRow("equals acts like plus") << 2.0 << "Ctrl+=" << true << 2.25 << 1;
        QTest::newRow("plus at the maximum") << 3.0 << "Ctrl++" << true << 3.0 << 0;
        QTest::newRow("minus") << 2.0 << "Ctrl+-" << true << 1.75 << 1;
        QTest::newRow("minus at the minimum") << 1.0 << "Ctrl+-" << true << 1.0 << 0;
        QTest::newRow("reset") << 2.5 << "Ctrl+0" << true << 1.0 << 1;
        QTest::newRow("other key") << 2.0 << "Ctrl+1" << false << 2.0 << 0;
    }

    void hotKeys()
    {
        QFETCH(double, start);
        QFETCH(QString, key);
        QFETCH(bool, taken);
        QFETCH(double, scale);
        QFETCH(int, emitted);
        CzaSetup setup;
        // The spy is created after this jump, so the jump's own signal does not count towards the
        // key's.
        setup.zoom->jumpToScale(start);
        QSignalSpy scales(setup.zoom, &KivoCoursewareZoomAbility::scaleValueChanged);
        QCOMPARE(setup.zoom->handleHotKey(key), taken);
        QCOMPARE(setup.zoom->scale(), scale);
        QCOMPARE(scales.count(), emitted);
    }

    void disabledZoomIgnoresKeysAndWheel()
    {
        CzaSetup setup;
        // The switch covers the keys and the wheel only; jumpToScale() does not obey it, as the
        // end of the test shows.
        setup.zoom->enableZoom(false);
        QSignalSpy scales(setup.zoom, &KivoCoursewareZoomAbility::scaleValueChanged);
        QVERIFY(!setup.zoom->handleHotKey(QStringLiteral("Ctrl++")));
        QVERIFY(!setup.wheel(QPointF(200, 150), 120));
        QCOMPARE(setup.zoom->scale(), 1.0);
        QCOMPARE(scales.count(), 0);
        // The zoom list still jumps.
        setup.zoom->jumpToScale(1.5);
        QCOMPARE(setup.zoom->scale(), 1.5);
    }

    void jumpsWithinBoundsAnchoredAtTheSceneCentre()
    {
        CzaSetup setup;
        QSignalSpy scales(setup.zoom, &KivoCoursewareZoomAbility::scaleValueChanged);
        // A jump out of bounds is dropped, not clamped: 3.25 leaves the scale at 1.0 and does not
        // take it to 3.0.
        setup.zoom->jumpToScale(3.25);
        setup.zoom->jumpToScale(0.75);
        QCOMPARE(scales.count(), 0);
        QCOMPARE(setup.zoom->scale(), 1.0);

        setup.zoom->jumpToScale(2.0);
        QCOMPARE(setup.zoom->scale(), 2.0);
        QCOMPARE(scales.count(), 1);
        // Both bars come to rest at half their range (the scene centre is (400, 300) of 800 x 600).
        QTRY_VERIFY(setup.hbar()->maximum() > 0);
        QTRY_VERIFY(setup.vbar()->maximum() > 0);
        QTRY_COMPARE(setup.hbar()->value(), int(setup.hbar()->maximum() * 0.5));
        QTRY_COMPARE(setup.vbar()->value(), int(setup.vbar()->maximum() * 0.5));

        // The same scale again applies once more.
        setup.zoom->jumpToScale(2.0);
        // Unlike a hot key at a bound, a jump to the current scale is carried out and reported
        // again.
        QCOMPARE(scales.count(), 2);
    }

    // The anchor is the pointer's share of the scene, not of the frame: (800, 150) in 800 x 600
    // gives 800/800 = 1.0 and 150/600 = 0.25. A coordinate of zero or less counts as 1.0, so (0,
    // 450) gives 1.0 and 0.75, and (-10, -5) gives 1.0 for both.
    void wheelAnchorsAtThePointer_data()
    {
        QTest::addColumn<QPointF>("scenePos");
        QTest::addColumn<double>("horizontal");
        QTest::addColumn<double>("vertical");
        QTest::newRow("right edge") << QPointF(800, 150) << 1.0 << 0.25;
        QTest::newRow("left edge counts as the end") << QPointF(0, 450) << 1.0 << 0.75;
        QTest::newRow("left of the scene") << QPointF(-10, -5) << 1.0 << 1.0;
        QTest::newRow("quarter") << QPointF(200, 300) << 0.25 << 0.5;
    }

    void wheelAnchorsAtThePointer()
    {
        QFETCH(QPointF, scenePos);
        QFETCH(double, horizontal);
        QFETCH(double, vertical);
        CzaSetup setup;
        // Two notches reach 1.5, which makes the courseware 600 x 450 in a 400 x 300 frame, so
        // both bars have room to move.
        QVERIFY(setup.wheel(scenePos, 120));
        QVERIFY(setup.wheel(scenePos, 120));
        QTRY_VERIFY(setup.hbar()->maximum() > 0);
        // int() cuts the fraction off, so the bar has to sit at the truncated value, not at the
        // rounded one.
        QTRY_COMPARE(setup.hbar()->value(), int(setup.hbar()->maximum() * horizontal));
        QTRY_COMPARE(setup.vbar()->value(), int(setup.vbar()->maximum() * vertical));
    }

    void dragPansOnlyWhenZoomedAndAllowed()
    {
        CzaSetup setup;
        bool allowed = true;
        // The lambda holds a reference to allowed, so flipping the variable later changes the
        // answer in the middle of a drag.
        setup.zoom->setPanEnabledChecker([&allowed] { return allowed; });
        const Qt::CursorShape initial = setup.zoom->cursor().shape();

        // Not zoomed: neither cursor nor bars change.
        const int unzoomed = setup.hbar()->value();
        setup.mouse(QEvent::GraphicsSceneMousePress, QPointF(200, 150));
        // At scale 1.0 a press must not even show the hand cursor.
        QCOMPARE(setup.zoom->cursor().shape(), initial);
        setup.mouse(QEvent::GraphicsSceneMouseMove, QPointF(150, 100));
        setup.mouse(QEvent::GraphicsSceneMouseRelease, QPointF(150, 100));
        QCOMPARE(setup.hbar()->value(), unzoomed);

        setup.zoom->saveScrollRatio();
        setup.zoom->jumpToScale(2.0);
        QTRY_VERIFY(setup.hbar()->maximum() > 0);
        QTRY_VERIFY(setup.vbar()->maximum() > 0);
        // Starting away from both ends keeps the coming move from being cut off at the end of the
        // range.
        setup.hbar()->setValue(100);
        setup.vbar()->setValue(100);

        setup.mouse(QEvent::GraphicsSceneMousePress, QPointF(200, 150));
        QCOMPARE(setup.zoom->cursor().shape(), Qt::OpenHandCursor);
        // Dragging left and up by (40, 30) moves the bars by their maximum times 40/400 and 30/300.
        const int hmax = setup.hbar()->maximum();
        const int vmax = setup.vbar()->maximum();
        setup.mouse(QEvent::GraphicsSceneMouseMove, QPointF(160, 120));
        // The bar moves against the pointer and in proportion to its range: with a maximum of 400,
        // going 40 left in a frame 400 wide adds 40 and gives 140.
        QCOMPARE(setup.hbar()->value(), int(100 + hmax * 40.0 / 400));
        QCOMPARE(setup.vbar()->value(), int(100 + vmax * 30.0 / 300));

        // The owner forbids panning: nothing moves.
        allowed = false;
        const int h = setup.hbar()->value();
        setup.mouse(QEvent::GraphicsSceneMouseMove, QPointF(100, 100));
        QCOMPARE(setup.hbar()->value(), h);

        // A move outside the frame ends the drag.
        allowed = true;
        // x = 500 lies beyond the frame's width of 400. The next move is inside again and panning
        // is allowed, yet the bar stays, because only a new press can begin another drag.
        setup.mouse(QEvent::GraphicsSceneMouseMove, QPointF(500, 100));
        setup.mouse(QEvent::GraphicsSceneMouseMove, QPointF(100, 100));
        QCOMPARE(setup.hbar()->value(), h);

        setup.mouse(QEvent::GraphicsSceneMouseRelease, QPointF(100, 100));
        // The release gives the frame its first cursor back although the drag had already ended.
        QCOMPARE(setup.zoom->cursor().shape(), initial);
    }

    void dragMovesTheCanvasBarFirst()
    {
        // The whiteboard test state is reached through static calls and so outlives a single test;
        // it is cleared before the canvas is added.
        KivoWhiteboardTesting::reset();
        // The canvas goes in under the name that czaBoard() writes into the module's metadata,
        // before the courseware that refers to it is attached.
        QVERIFY(KivoWhiteboardTesting::injectCanvas(QStringLiteral("board_z"), QSize(6400, 720), true));
        CzaSetup setup;
        setup.zoom->setPanEnabledChecker([] { return true; });
        const CoursewareModel board = czaBoard(QStringLiteral("board_z"));
        setup.zoom->contentWidget()->attachCourseware(board);
        KivoCoursewareCanvasView *canvas = setup.zoom->contentWidget()->canvasView();
        QVERIFY(canvas);
        // Zoomed to 2.0, the scroll area has ranges of its own, so both it and the canvas could
        // take the drag and the order between them matters.
        setup.zoom->jumpToScale(2.0);
        QTRY_VERIFY(setup.vbar()->maximum() > 0);
        setup.settle();

        canvas->enableScrollBar(Qt::Horizontal, true, 0, 1000, 100);
        KivoFloatScrollBar *canvasBar = canvas->scrollBar(Qt::Horizontal);
        QVERIFY(canvasBar);
        canvasBar->setValue(100);
        const int canvasStart = canvasBar->value();
        QCOMPARE(canvasStart, 100);
        setup.hbar()->setValue(50);
        setup.vbar()->setValue(50);
        setup.mouse(QEvent::GraphicsSceneMousePress, QPointF(200, 150));
        const int vmax = setup.vbar()->maximum();
        setup.mouse(QEvent::GraphicsSceneMouseMove, QPointF(160, 120));
        // Horizontally the courseware's own bar takes the drag; vertically the scroll area does.
        QCOMPARE(canvasBar->value(), canvasStart + 40);
        QCOMPARE(setup.hbar()->value(), 50);
        QCOMPARE(setup.vbar()->value(), int(50 + vmax * 30.0 / 300));

        // A courseware the member may not operate leaves its bars alone.
        board->setEnabled(false);
        // The bar is enabled again after the model was disabled, so it is the model's state that
        // keeps the drag away from it, not a bar that happens to be off.
        canvas->enableScrollBar(Qt::Horizontal, true, 0, 1000, 100);
        const int canvasNow = canvasBar->value();
        const int hNow = setup.hbar()->value();
        // Continues the same drag 20 further left. With the canvas bar out of play, the scroll
        // area's horizontal bar takes the movement.
        setup.mouse(QEvent::GraphicsSceneMouseMove, QPointF(140, 120));
        QCOMPARE(canvasBar->value(), canvasNow);
        QVERIFY(setup.hbar()->value() != hNow);
        // Detached while the board and the frame both still exist; the local board is destroyed
        // before the setup.
        setup.zoom->contentWidget()->detachCourseware();
    }

    void itemScalingMode()
    {
        // Without scroll mode the zoom scales the proxy item, and the widgets inside keep their
        // size.
        CzaSetup setup(false);
        QVERIFY(!setup.zoom->isScrollMode());
        QVERIFY(setup.wheel(QPointF(300, 200), 120));
        QCOMPARE(setup.proxy->scale(), 1.25);
        // The origin of the scaling is the pointer, so the point under it stays in place. That
        // point maps to itself at any scale, which is why mapping it after the zoom still gives
        // the right value.
        QCOMPARE(setup.proxy->transformOriginPoint(), setup.proxy->mapFromScene(QPointF(300, 200)));
        // The courseware keeps its size; the item is scaled instead.
        QCOMPARE(setup.zoom->contentWidget()->size(), QSize(400, 300));

        // Entering scroll mode puts the item back to 1.0 and resizes the courseware instead.
        setup.zoom->setScrollMode(true);
        QCOMPARE(setup.proxy->scale(), 1.0);
        QCOMPARE(setup.zoom->contentWidget()->size(), QSize(500, 375));

        // Leaving it fixes the scroll area and the courseware to the unscaled size.
        setup.zoom->setScrollMode(false);
        QCOMPARE(setup.zoom->scrollArea()->size(), QSize(400, 300));
        QCOMPARE(setup.zoom->contentWidget()->minimumSize(), QSize(400, 300));
        // The item takes over the kept 1.25 again, so switching back and forth loses no zoom.
        QCOMPARE(setup.proxy->scale(), 1.25);
    }

    void restoreRequestOfTheCoursewareResets()
    {
        CzaSetup setup;
        setup.zoom->jumpToScale(2.5);
        // Emitted from outside in place of the courseware, so this covers the frame's connection
        // to the signal.
        emit setup.zoom->contentWidget()->zoomRestoreRequested();
        QCOMPARE(setup.zoom->scale(), 1.0);
    }

    void resizeKeepsTheScale()
    {
        CzaSetup setup;
        setup.zoom->jumpToScale(1.5);
        setup.zoom->resize(600, 400);
        // The scale applies to the new frame size: 600 x 400 times 1.5 is 900 x 600. The resize is
        // handled through queued events, hence the wait.
        QTRY_COMPARE(setup.zoom->contentWidget()->size(), QSize(900, 600));
        QCOMPARE(setup.zoom->scrollArea()->size(), QSize(600, 400));

        // Back at 1.0 the courseware has to match the frame exactly, with nothing left of the
        // earlier 900 x 600.
        setup.zoom->reset();
        setup.zoom->resize(500, 300);
        QTRY_COMPARE(setup.zoom->contentWidget()->size(), QSize(500, 300));
        QCOMPARE(setup.zoom->scrollArea()->size(), QSize(500, 300));
    }
};

QTEST_MAIN(TestKivoCoursewareZoomAbility)
#include "tst_kivocoursewarezoomability.moc"
