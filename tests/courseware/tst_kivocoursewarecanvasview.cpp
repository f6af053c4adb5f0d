// The canvas view of a courseware: its floating scroll bars and their hover, the scene
// rectangle and view size that follow its size, readiness and the work deferred until then,
// the scroll-position publishing requests, the keys it leaves to its parent and the left click
// it replays after a right click, a text edit or a lost focus.

#include "courseware/kivocoursewarecanvasview.h"
#include "platform/kivoutils/kivofloatscrollbar.h"
#include "platform/kivowhiteboard/kivowhiteboardcanvas.h"
#include "tests/support/kivologcapture.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QSignalSpy>
#include <QTextCursor>
#include <QtTest>

#include <memory>

// The parent of a canvas view: records the keys that reach it.
class KivoCanvasViewTestParent : public QWidget
{
public:
    // Starts empty in each test, because init() builds a new parent.
    QList<int> keys;

protected:
    // A key lands here once the view has left it alone, so the list shows which keys the view gave
    // up and in what order.
    void keyPressEvent(QKeyEvent *event) override
    {
        keys.append(event->key());
        event->accept();
    }
};

namespace {

// Records the mouse presses and releases that reach the view's viewport.
class CanvasViewMouseLog : public QObject
{
public:
    // Positions are kept as the event carries them: local is relative to the viewport the filter
    // sits on.
    struct Entry
    {
        QEvent::Type type;
        Qt::MouseButton button;
        QPointF local;
        QPointF screen;
    };
    QList<Entry> entries;

protected:
    // Returning false lets the event go on to the view; swallowing it would keep the view from
    // seeing the click it has to replay. Qt runs the filter installed last first, so an original
    // event is logged before the view's handling of it can add a replayed one.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            entries.append({event->type(), mouse->button(), mouse->localPos(), mouse->screenPos()});
        }
        return false;
    }
};

// Reads the first argument of each recorded signal, in order of emission, so a test can compare
// both which orientations were sent and their sequence.
QList<Qt::Orientation> orientationsOf(const QSignalSpy &spy)
{
    QList<Qt::Orientation> list;
    for (const QList<QVariant> &call : spy)
        list.append(call.first().value<Qt::Orientation>());
    return list;
}

// A scene counts as active (as in a focused window), so items may take the focus.
void activate(QGraphicsScene *scene)
{
    // sendEvent delivers on the spot, so the scene is already active when the caller sets the
    // focus on an item.
    QEvent activation(QEvent::WindowActivate);
    QApplication::sendEvent(scene, &activation);
}

} // namespace

// Each slot, and each data row, runs between init() and cleanup() on a new view. Qt Test runs the
// slots in declaration order, which the first one depends on.
class TestKivoCoursewareCanvasView : public QObject
{
    Q_OBJECT

private:
    // Owns the whole widget tree. The view is its child and dies with it, so m_view is a plain
    // pointer, valid only from init() to cleanup().
    std::unique_ptr<KivoCanvasViewTestParent> m_parent;
    KivoCoursewareCanvasView *m_view = nullptr;

private slots:
    void initTestCase()
    {
        // Lets QSignalSpy store orientation arguments as QVariants that can be read back by type.
        qRegisterMetaType<Qt::Orientation>();
    }

    void init()
    {
        m_parent.reset(new KivoCanvasViewTestParent);
        m_parent->resize(400, 300);
        m_view = new KivoCoursewareCanvasView(m_parent.get());
        // Below the size at which a view becomes ready, so a test decides itself when that
        // happens.
        m_view->resize(50, 50);
        m_parent->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_parent.get()));
    }

    void cleanup()
    {
        m_parent.reset();
    }

    // First: the first publishing resize happens once in the whole program.
    void firstSyncPublishesBothOrientationsOnce()
    {
        // Both bars are enabled up front, so the silence of the next resizeInner() comes from the
        // sync switch being off and not from the bars.
        m_view->enableScrollBar(Qt::Vertical, true, 0, 1000, 100);
        m_view->enableScrollBar(Qt::Horizontal, true, 0, 1000, 100);
        QSignalSpy sync(m_view, &KivoCoursewareCanvasView::scrollValueSyncRequest);
        m_view->resizeInner(false);
        QCOMPARE(sync.count(), 0);
        m_view->enableScrollSync(true);
        // Neither the call made with sync off nor this one with true uses up the first
        // publication: the next call with false still sends both orientations, vertical before
        // horizontal.
        m_view->resizeInner(true);
        QCOMPARE(sync.count(), 0);
        m_view->resizeInner(false);
        QCOMPARE(orientationsOf(sync), (QList<Qt::Orientation>{Qt::Vertical, Qt::Horizontal}));
        // A real resize and an explicit adjustment add nothing to the two requests already
        // counted.
        m_view->resize(300, 200);
        m_view->adjustContentSize();
        QCOMPARE(sync.count(), 2);

        // Another view later publishes only a forced orientation.
        KivoCoursewareCanvasView other(m_parent.get());
        other.enableScrollBar(Qt::Vertical, true, 0, 1000, 100);
        other.enableScrollSync(true);
        QSignalSpy otherSync(&other, &KivoCoursewareCanvasView::scrollValueSyncRequest);
        // Set up like the first view, with an enabled vertical bar and sync on, yet silent: the
        // one publication was spent by m_view above.
        other.resizeInner(false);
        QCOMPARE(otherSync.count(), 0);
        // The horizontal bar of this view was not enabled, so forcing does not depend on the bar's
        // state. After two passes, one with true and one with false, the spy holds two horizontal
        // requests and no vertical one.
        other.forceScrollValueSync(Qt::Horizontal);
        other.resizeInner(true);
        other.resizeInner(false);
        QCOMPARE(orientationsOf(otherSync), (QList<Qt::Orientation>{Qt::Horizontal, Qt::Horizontal}));
    }

    void isBuiltWithTwoDisabledBars()
    {
        QCOMPARE(m_view->objectName(), QStringLiteral("canvas"));
        QCOMPARE(m_view->contextMenuPolicy(), Qt::NoContextMenu);
        QVERIFY(m_view->testAttribute(Qt::WA_TranslucentBackground));
        KivoFloatScrollBar *vertical = m_view->scrollBar(Qt::Vertical);
        KivoFloatScrollBar *horizontal = m_view->scrollBar(Qt::Horizontal);
        QVERIFY(vertical && horizontal && vertical != horizontal);
        QCOMPARE(vertical->objectName(), QStringLiteral("floatscrollbar_room"));
        QCOMPARE(vertical->orientation(), Qt::Vertical);
        QCOMPARE(vertical->width(), 6);
        QCOMPARE(horizontal->height(), 6);
        // Being enabled can be asked of the view and of the bar itself; both must say no at the
        // start.
        QVERIFY(!m_view->isScrollBarEnabled(Qt::Vertical));
        QVERIFY(!m_view->isScrollBarEnabled(Qt::Horizontal));
        QVERIFY(!vertical->isScrollEnabled());
    }

    void scrollBarTakesOnlyRealRangesAndSteps()
    {
        KivoFloatScrollBar *bar = m_view->scrollBar(Qt::Vertical);
        KivoLogCapture log;
        m_view->enableScrollBar(Qt::Vertical, true, 0, 1000, 100);
        QVERIFY(m_view->isScrollBarEnabled(Qt::Vertical));
        QVERIFY(bar->isScrollEnabled());
        QCOMPARE(bar->maximum(), 1000);
        QCOMPARE(bar->pageStep(), 100);
        QVERIFY(log.contains(QStringLiteral("[Canvas][KivoCoursewareCanvasView::enableScrollBar] orient: vertical, "
                                            "enable: 1, max: 1000, step: 100")));
        // Set before the spy exists, so this change is not counted. The value of 800 lies outside
        // the smaller range applied later.
        bar->setValue(800);

        QSignalSpy value(bar, &KivoFloatScrollBar::valueChanged);
        // A range whose ends are equal, 0 to 0 or 300 to 300, is ignored along with its step of 0:
        // the bar keeps its maximum of 1000 and its page step of 100.
        m_view->enableScrollBar(Qt::Vertical, true, 0, 0, 0);
        m_view->enableScrollBar(Qt::Vertical, true, 300, 300, 0);
        QCOMPARE(bar->maximum(), 1000);
        QCOMPARE(bar->pageStep(), 100);
        // A smaller range pulls the value in without a signal.
        m_view->enableScrollBar(Qt::Vertical, true, 0, 500, 20);
        QCOMPARE(bar->maximum(), 500);
        QCOMPARE(bar->pageStep(), 20);
        // 800 is cut to the new maximum of 500. The spy still counts zero, so code listening to
        // valueChanged does not learn of this move.
        QCOMPARE(bar->value(), 500);
        QCOMPARE(value.count(), 0);

        // Disabling is logged as well, with the range and step exactly as passed, even a step of
        // 0.
        m_view->enableScrollBar(Qt::Horizontal, false, 0, 40, 0);
        QVERIFY(!m_view->isScrollBarEnabled(Qt::Horizontal));
        QVERIFY(log.contains(QStringLiteral("orient: horizontal, enable: 0, max: 40, step: 0")));
    }

    void reportsTheHoverOfItsBars()
    {
        QSignalSpy hover(m_view, &KivoCoursewareCanvasView::scrollBarHoverStateChanged);
        // Sends the hover events straight to the bar, so the test needs no real cursor, and the
        // signals can be counted as soon as the calls return.
        const auto send = [](QWidget *bar, QEvent::Type type) {
            QHoverEvent event(type, QPointF(1, 1), QPointF(-1, -1));
            QApplication::sendEvent(bar, &event);
        };
        send(m_view->scrollBar(Qt::Vertical), QEvent::HoverEnter);
        send(m_view->scrollBar(Qt::Vertical), QEvent::HoverLeave);
        send(m_view->scrollBar(Qt::Horizontal), QEvent::HoverEnter);
        QCOMPARE(hover.count(), 3);
        QCOMPARE(hover.at(0).at(0).value<Qt::Orientation>(), Qt::Vertical);
        QCOMPARE(hover.at(0).at(1).toBool(), true);
        QCOMPARE(hover.at(1).at(1).toBool(), false);
        QCOMPARE(hover.at(2).at(0).value<Qt::Orientation>(), Qt::Horizontal);
    }

    // A request is expected when sync is on and either the bar is enabled or the caller did not
    // ask for enabled bars only. The first row has everything else in favour, so only the switch
    // can stop it.
    void syncRequestsFollowTheSwitches_data()
    {
        QTest::addColumn<bool>("syncOn");
        QTest::addColumn<bool>("barEnabled");
        QTest::addColumn<bool>("onlyIfEnabled");
        QTest::addColumn<bool>("requested");
        QTest::newRow("sync off") << false << true << false << false;
        QTest::newRow("enabled bar") << true << true << true << true;
        QTest::newRow("disabled bar, only if enabled") << true << false << true << false;
        QTest::newRow("disabled bar, anyway") << true << false << false << true;
    }

    void syncRequestsFollowTheSwitches()
    {
        QFETCH(bool, syncOn);
        QFETCH(bool, barEnabled);
        QFETCH(bool, onlyIfEnabled);
        QFETCH(bool, requested);
        m_view->enableScrollBar(Qt::Horizontal, barEnabled, 0, 100, 10);
        m_view->enableScrollSync(syncOn);
        // Created after the set-up calls, so it counts only what syncScrollValue() sends.
        QSignalSpy sync(m_view, &KivoCoursewareCanvasView::scrollValueSyncRequest);
        m_view->syncScrollValue(Qt::Horizontal, onlyIfEnabled);
        QCOMPARE(sync.count(), requested ? 1 : 0);
    }

    void sceneFollowsTheViewSize()
    {
        KivoWhiteboardCanvas canvas(1, QStringLiteral("c1"), QSize(6400, 720), true, nullptr);
        m_view->setScene(&canvas);
        m_view->resize(320, 180);
        QTRY_COMPARE(canvas.viewSize(), QSize(320, 180));
        // The canvas was built with 6400 x 720, but its scene rectangle takes the size of the
        // view.
        QCOMPARE(canvas.sceneRect(), QRectF(0, 0, 320, 180));

        // An ordinary scene has no view size to update; its rectangle must follow the view all the
        // same.
        QGraphicsScene plain;
        m_view->setScene(&plain);
        m_view->resize(200, 150);
        QTRY_COMPARE(plain.sceneRect(), QRectF(0, 0, 200, 150));
        // Detaches the local scene before it goes out of scope, since the view lives on until
        // cleanup().
        m_view->setScene(nullptr);
    }

    // Two views of one canvas (the same courseware in two windows), of different sizes: each
    // shows a drawing where it was drawn, whichever was sized last.
    void aSecondViewMovesNoDrawing_data()
    {
        // The two sizes lie on either side of the first view's 320 x 240.
        QTest::addColumn<QSize>("other");
        QTest::newRow("smaller") << QSize(160, 120);
        QTest::newRow("larger") << QSize(380, 280);
    }

    void aSecondViewMovesNoDrawing()
    {
        QFETCH(QSize, other);
        KivoWhiteboardCanvas canvas(1, QStringLiteral("c2"), QSize(6400, 720), true, nullptr);
        m_view->setScene(&canvas);
        m_view->resize(320, 240);
        QTRY_COMPARE(canvas.viewSize(), QSize(320, 240));
        auto *second = new KivoCoursewareCanvasView(m_parent.get());
        second->setScene(&canvas);
        second->resize(other);
        second->show();
        // The canvas holds a single view size, and the view sized last sets it, although the first
        // view is still 320 x 240.
        QTRY_COMPARE(canvas.viewSize(), other);
        // Lies inside even the smallest view. Were the 160 x 120 scene centred in the 320 x 240
        // view, as Qt does by default, it would shift by (80, 60) and this point would show at
        // (120, 90).
        const QPointF drawn(40, 30);
        QCOMPARE(m_view->mapFromScene(drawn), drawn.toPoint());
        QCOMPARE(second->mapFromScene(drawn), drawn.toPoint());
        delete second;
        m_view->setScene(nullptr);
    }

    void becomesReadyAboveOneHundredPixels()
    {
        QGraphicsScene scene;
        m_view->setScene(&scene);
        QList<QGraphicsScene *> calls;
        m_view->callWhenReady([&calls](QGraphicsScene *s) { calls.append(s); });
        // A width of exactly 100 is not enough, however tall the view is: both sides must exceed
        // 100, so 101 x 101 is the smallest ready size.
        m_view->resize(100, 500);
        QTRY_COMPARE(m_view->height(), 500);
        QVERIFY(!m_view->isReady());
        QVERIFY(calls.isEmpty());
        m_view->resize(101, 101);
        QTRY_VERIFY(m_view->isReady());
        // The deferred call ran once and was handed the view's current scene.
        QCOMPARE(calls, QList<QGraphicsScene *>{&scene});
        // Ready and shown: at once.
        m_view->callWhenReady([&calls](QGraphicsScene *s) { calls.append(s); });
        QCOMPARE(calls.size(), 2);
        m_view->setScene(nullptr);
    }

    void workWaitingWhileHiddenIsDropped()
    {
        QGraphicsScene scene;
        m_view->setScene(&scene);
        m_view->hide();
        int calls = 0;
        m_view->callWhenReady([&calls](QGraphicsScene *) { ++calls; });
        // Qt holds back the resize event of a hidden widget until it is shown, hence the event
        // sent by hand below.
        m_view->resize(300, 300);
        // The view hears of its size through its viewport.
        QResizeEvent resize(QSize(300, 300), QSize(50, 50));
        QApplication::sendEvent(m_view->viewport(), &resize);
        // The view becomes ready while still hidden; this is the moment the waiting work is lost
        // instead of being kept for the next show.
        QVERIFY(m_view->isReady());
        m_view->show();
        // Differs from 300 x 300, so the shown view gets a real resize, another chance to run the
        // work, and the counter must still be 0.
        m_view->resize(320, 320);
        QTRY_COMPARE(m_view->width(), 320);
        QCOMPARE(calls, 0);
        m_view->setScene(nullptr);
    }

    void arrowKeysGoToTheParentUnlessAnItemHasTheFocus()
    {
        QGraphicsScene scene;
        m_view->setScene(&scene);
        m_view->setFocus();
        QTest::keyClick(m_view, Qt::Key_Down);
        QTest::keyClick(m_view, Qt::Key_PageUp);
        QCOMPARE(m_parent->keys, (QList<int>{Qt::Key_Down, Qt::Key_PageUp}));

        auto *text = scene.addText(QStringLiteral("hello"));
        text->setTextInteractionFlags(Qt::TextEditorInteraction);
        // Without an active scene the text item would not become the focus item, and the keys
        // would go to the parent as before.
        activate(&scene);
        text->setFocus();
        QVERIFY(scene.focusItem() == text);
        QTest::keyClick(m_view, Qt::Key_Left);
        QTest::keyClick(m_view, Qt::Key_Down);
        // Still the two earlier keys: Left and Down stayed with the view while the text had the
        // focus.
        QCOMPARE(m_parent->keys.size(), 2);
        m_view->setScene(nullptr);
    }

    void tellsWhetherTextIsBeingDrawn()
    {
        KivoWhiteboardCanvas canvas(1, QStringLiteral("c1"), QSize(640, 360), true, nullptr);
        m_view->setScene(&canvas);
        QVERIFY(!m_view->isDrawingText());
        auto *text = canvas.addText(QStringLiteral("note"));
        text->setTextInteractionFlags(Qt::TextEditorInteraction);
        activate(&canvas);
        text->setFocus();
        QVERIFY(m_view->isDrawingText());
        // The text on the canvas is left as it was; only the view's scene changes, and the answer
        // follows the scene being shown.
        QGraphicsScene plain;
        m_view->setScene(&plain);
        QVERIFY(!m_view->isDrawingText());
        m_view->setScene(nullptr);
    }

    void rightClickIsFollowedByALeftClick()
    {
        QGraphicsScene scene;
        m_view->setScene(&scene);
        m_view->resize(300, 200);
        CanvasViewMouseLog mouse;
        m_view->viewport()->installEventFilter(&mouse);

        QTest::mousePress(m_view->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(30, 40));
        QTest::mouseRelease(m_view->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(30, 40));
        // Two events from the right click plus the replayed left press and release, which arrive
        // before mouseRelease() returns.
        QCOMPARE(mouse.entries.size(), 4);
        QCOMPARE(mouse.entries.at(2).type, QEvent::MouseButtonPress);
        QCOMPARE(mouse.entries.at(2).button, Qt::LeftButton);
        QCOMPARE(mouse.entries.at(2).local, QPointF(30, 40));
        QCOMPARE(mouse.entries.at(3).type, QEvent::MouseButtonRelease);
        // The replayed release names no button, unlike the press before it, so code matching
        // releases by Qt::LeftButton will not see it.
        QCOMPARE(mouse.entries.at(3).button, Qt::NoButton);

        // Consumed: a plain left click replays nothing, until the focus is lost.
        mouse.entries.clear();
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QCOMPARE(mouse.entries.size(), 2);
        // Losing the focus arms the replay again, so the next left click gives four events instead
        // of two.
        QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(m_view, &focusOut);
        // The press is remembered; the replay comes at its place, not at the release's.
        mouse.entries.clear();
        QTest::mousePress(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 12));
        QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 70));
        QCOMPARE(mouse.entries.size(), 4);
        QCOMPARE(mouse.entries.at(2).local, QPointF(10, 12));
        QCOMPARE(mouse.entries.at(3).local, QPointF(10, 12));

        // Disarmed: nothing more.
        m_view->enableSimulateClick(false);
        // The same focus loss that armed the replay before has no effect once the simulated click
        // is switched off.
        QApplication::sendEvent(m_view, &focusOut);
        mouse.entries.clear();
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QCOMPARE(mouse.entries.size(), 2);

        // Ending a drag rectangle: a button-less release at (1, 1).
        mouse.entries.clear();
        m_view->handClearDragRect();
        QCOMPARE(mouse.entries.size(), 1);
        QCOMPARE(mouse.entries.first().type, QEvent::MouseButtonRelease);
        QCOMPARE(mouse.entries.first().local, QPointF(1, 1));
        m_view->viewport()->removeEventFilter(&mouse);
        m_view->setScene(nullptr);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestKivoCoursewareCanvasView)
#include "tst_kivocoursewarecanvasview.moc"
