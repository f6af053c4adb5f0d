/*
 * Drives a full-screen view for choosing a region of the desktop to share, together with its
 * selection rectangle, its tool bar and a border window. A view is created, told to begin
 * selecting, and then places a first rectangle that synthetic mouse events move and resize; the
 * tool bar is positioned from that rectangle. The room service holds the current view, so a test
 * has to close and destroy its view before the next one can create another. The tool bar is also
 * tested alone, steered through the data of its share action, and rendered over several desktop
 * colours.
 */
#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoutils/kivospinner.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "screenshare/kivoscreenshotborderview.h"
#include "screenshare/kivoscreenshotpublishtoolbar.h"
#include "screenshare/kivoscreenshotselector.h"
#include "screenshare/kivoscreenshotview.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "tests/support/kivofakescreens.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoteststart.h"

#include <QtTest>

#include <QAction>
#include <QFrame>
#include <QImage>
#include <QLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>

namespace {

// Usable between initRoomService() in initTestCase() and uninitRoomService() in cleanupTestCase().
KivoRoomService *regionRoomService()
{
    return KivoCoreService::instance()->roomService();
}

void regionMouse(QWidget *target, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons)
{
    // As with real Qt events, a move names no button of its own; what is held down is told by
    // `buttons`. The event is delivered before the function returns, so the result can be checked
    // right after it.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// Hovers at a point of the view, presses there, drags to another point of the view and lets go.
void regionDrag(KivoScreenshotSelector *selector, const QPoint &from, const QPoint &to)
{
    // The points are mapped anew for each event because the selector moves and resizes under the
    // pointer. View point (900, 250) is local (800, 150) while the rectangle starts at (100, 100),
    // but local (500, 150) once it starts at (400, 100).
    regionMouse(selector, QEvent::MouseMove, selector->mapFromParent(from), Qt::NoButton);
    regionMouse(selector, QEvent::MouseButtonPress, selector->mapFromParent(from), Qt::LeftButton);
    regionMouse(selector, QEvent::MouseMove, selector->mapFromParent(to), Qt::LeftButton);
    regionMouse(selector, QEvent::MouseButtonRelease, selector->mapFromParent(to), Qt::NoButton);
}

KivoToolButton *regionButton(QWidget *bar, const QString &name)
{
    return bar->findChild<KivoToolButton *>(name);
}

// A region tool bar bound to an exit and an idle start action, as the desktop view manager binds it.
struct PublishBarFixture
{
    PublishBarFixture()
    {
        // The bar reads its state from this data: 1 is idle, 2 is starting or stopping, 0 is
        // sharing. It is set before binding, so the bar starts out idle.
        shareAction.setData(1);
        bar.setExitAction(&exitAction);
        bar.setShareAction(&shareAction);
    }
    KivoScreenshotPublishToolBar bar;
    QAction exitAction;
    QAction shareAction;
};

// A view as the desktop view manager prepares it, selecting, with its first rectangle placed.
struct RegionViewFixture
{
    // Selecting begins last, after the tool bar, the transparency and the span are set. The result
    // of the wait for the full-screen geometry is dropped, so a test has to check placed() before
    // it uses the selector.
    RegionViewFixture()
    {
        view = KivoScreenshotView::create();
        (void)QTest::qWaitFor([this]() { return view->geometry() == QGuiApplication::primaryScreen()->geometry(); });
        bar = new KivoScreenshotPublishToolBar;
        view->setToolBar(bar);
        view->clearBackground();
        view->setTransparent(true);
        view->spanAllScreens(true);
        view->beginSelect();
    }
    // Closing has to come first, since destroy() leaves an open view alone. Deferred deletions are
    // then carried out at once, so the old view does not linger into the next test.
    ~RegionViewFixture()
    {
        if (view)
            view->close();
        KivoScreenshotView::destroy();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The rectangle may appear only after beginSelect() has returned, so this runs the event loop
    // until it is visible. It gives false when the wait times out.
    bool placed() { return QTest::qWaitFor([this]() { return view->selector() && view->selector()->isVisible(); }); }

    // Guarded, because the view can be deleted through destroy() and not by this fixture.
    QPointer<KivoScreenshotView> view;
    QPointer<KivoScreenshotPublishToolBar> bar;
};

} // namespace

// The tests share one room service and one testing engine. A test that leaves its view open makes
// create() return null in the next.
class TestKivoScreenshotView : public QObject
{
    Q_OBJECT

private:
    // Holds the deployment written in initTestCase() and is removed from disk with the test
    // object.
    QTemporaryDir m_dir;

private slots:
    // The testing engine is created before the room service is initialised, and cleanupTestCase()
    // takes them down in the reverse order. If a check fails here, Qt Test does not run the tests.
    void initTestCase()
    {
        KivoRoomEngine::registerMetaType();
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\n"));
        QVERIFY(KivoTestStart::startAppMiscService());
        KivoRoomEngineTesting::instance();
        KivoCoreService::instance()->initRoomService();
        QVERIFY(regionRoomService());
    }

    void cleanupTestCase()
    {
        KivoCoreService::instance()->uninitRoomService();
        KivoRoomEngineTesting::destroy();
    }

    void oneViewAtATime()
    {
        QPointer<KivoScreenshotView> view = KivoScreenshotView::create();
        QVERIFY(view);
        QCOMPARE(regionRoomService()->screenshotView(), view.data());
        QVERIFY(view->isVisible());
        QVERIFY(view->windowFlags() & Qt::WindowStaysOnTopHint);
        // While a view is open, a second create() gives null and leaves the first one registered.
        QVERIFY(!KivoScreenshotView::create());

        // Open: destroying does nothing.
        KivoScreenshotView::destroy();
        // Carries out pending deletions now, so that a view wrongly marked for deletion would
        // already be gone at the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(view);

        QSignalSpy finished(view.data(), &KivoScreenshotView::finished);
        // Leaving by exit() and then closing must still report the end just once.
        view->exit();
        view->close();
        QCOMPARE(finished.count(), 1);
        // With the view closed, the service forgets it at once, while the object itself goes
        // later, hence the retrying check.
        KivoScreenshotView::destroy();
        QVERIFY(!regionRoomService()->screenshotView());
        QTRY_VERIFY(!view);

        // A view left hidden (not closed) is replaced by the next one.
        QPointer<KivoScreenshotView> hidden = KivoScreenshotView::create();
        // Hiding is not closing, but it does free the place: the next create() succeeds, registers
        // the new view and has the hidden one deleted.
        hidden->hide();
        QPointer<KivoScreenshotView> next = KivoScreenshotView::create();
        QVERIFY(next && next != hidden);
        QCOMPARE(regionRoomService()->screenshotView(), next.data());
        QTRY_VERIFY(!hidden);
        next->close();
        KivoScreenshotView::destroy();
        QTRY_VERIFY(!next);
    }

    void firstRectangleOnOneScreen()
    {
        KivoFakeScreens screens({KivoFakeScreens::screen(QStringLiteral("A"), QRect(0, 0, 800, 600))});
        KivoScreenshotView *view = KivoScreenshotView::create();
        // The full-screen geometry arrives from the windowing system.
        QTRY_COMPARE(view->geometry(), QGuiApplication::primaryScreen()->geometry());
        QSignalSpy changed(view, &KivoScreenshotView::selectorChange);
        QSignalSpy ready(view, &KivoScreenshotView::readyForLive);
        view->beginSelect();
        // The signal has been sent by the time beginSelect() returns, while the rectangle may take
        // until later to show.
        QCOMPARE(ready.count(), 1);
        QTRY_VERIFY(view->selector() && view->selector()->isVisible());
        // The first rectangle is 768 x 432 in the middle of the view. In a view of 800 x 600 it
        // would start at (16, 84).
        const QRect expected = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, QSize(768, 432), view->rect());
        QCOMPARE(view->selector()->geometry(), expected);
        // The selected region leaves out a border of one pixel on each side, so 768 x 432 selects
        // 766 x 430.
        QCOMPARE(view->selector()->selectedRect(), expected.adjusted(1, 1, -1, -1));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toRect(), expected.adjusted(1, 1, -1, -1));
        view->close();
        KivoScreenshotView::destroy();
    }

    void spansTwoScreens()
    {
        KivoFakeScreens screens({KivoFakeScreens::screen(QStringLiteral("A"), QRect(0, 0, 1280, 720)),
                                 KivoFakeScreens::screen(QStringLiteral("B"), QRect(-1280, 0, 1280, 720), 1.5)});
        RegionViewFixture f;
        // Screens shifted to x >= 0: B (1920 x 1080 device pixels) at 0, A at 1280.
        QCOMPARE(f.view->spanRect(), QRect(0, 0, 2560, 1080));
        QCOMPARE(f.view->geometry(), QRect(0, 0, 2560, 1080));
        QVERIFY(f.placed());
        // The rectangle is not centred in the span, which would put it at (896, 324).
        QCOMPARE(f.view->selector()->geometry(), QRect(400, 200, 768, 432));
    }

    void dragging()
    {
        KivoFakeScreens screens({KivoFakeScreens::screen(QStringLiteral("A"), QRect(0, 0, 800, 600))});
        RegionViewFixture f;
        QVERIFY(f.placed());
        KivoScreenshotSelector *selector = f.view->selector();
        // Read from the selector and not written as a number, because the minimum depends on
        // whether the view is transparent.
        const QSize minimum = selector->minimumSize();
        selector->setSelectorGeometry(QRect(100, 100, 400, 300));

        // The inside: moved, stopped at the view's edge with its size.
        regionDrag(selector, QPoint(300, 250), QPoint(900, 250));
        // The pointer moves 600 to the right, which would put the left edge at 700; it stops where
        // the right edge meets the view's edge.
        QCOMPARE(selector->geometry(), QRect(f.view->width() - 400, 100, 400, 300));
        regionDrag(selector, QPoint(f.view->width() - 200, 250), QPoint(-100, 50));
        // Both directions overshoot here. The top would land at 100 - 200 = -100 and is held at 0,
        // as is the left edge.
        QCOMPARE(selector->geometry(), QRect(0, 0, 400, 300));

        // The right edge: the left edge stays.
        selector->setSelectorGeometry(QRect(100, 100, 400, 300));
        regionDrag(selector, QPoint(498, 250), QPoint(600, 250));
        // The edge goes to the pointer and is not shifted by the distance dragged: 600 - 100 makes
        // a width of 500, although the pointer moved 102.
        QCOMPARE(selector->geometry(), QRect(100, 100, 500, 300));
        // The left edge past the right one flips the rectangle; too narrow, it keeps the minimum.
        selector->setSelectorGeometry(QRect(50, 100, 330, 300));
        regionDrag(selector, QPoint(51, 250), QPoint(750, 250));
        // The old right edge, 50 + 330 = 380, becomes the left one, and the width is 750 - 380 =
        // 370.
        QCOMPARE(selector->geometry(), QRect(380, 100, 370, 300));
        regionDrag(selector, QPoint(381, 250), QPoint(760, 250));
        // Flipping around 750 would leave a width of 760 - 750 = 10. The minimum width is used
        // instead, and the rectangle ends at the view's right edge.
        QCOMPARE(selector->geometry(), QRect(f.view->width() - minimum.width(), 100, minimum.width(), 300));
        // The bottom-right corner dragged onto the top-left: never below the minimum size.
        selector->setSelectorGeometry(QRect(100, 100, 400, 300));
        regionDrag(selector, QPoint(498, 398), QPoint(110, 110));
        QCOMPARE(selector->geometry().topLeft(), QPoint(100, 100));
        QCOMPARE(selector->geometry().size(), minimum);
        // The top edge.
        selector->setSelectorGeometry(QRect(100, 100, 400, 300));
        regionDrag(selector, QPoint(300, 101), QPoint(300, 50));
        // The bottom stays where it was, so the 50 pixels gained at the top make the height 350.
        QCOMPARE(selector->geometry(), QRect(100, 50, 400, 350));

        // A release reports the selected region.
        QSignalSpy changed(f.view.data(), &KivoScreenshotView::selectorChange);
        regionDrag(selector, QPoint(300, 250), QPoint(310, 260));
        // One report for the whole drag: the hover, the press and the move add none of their own.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toRect(), selector->selectedRect());

        // A point with a negative coordinate changes nothing.
        const QRect before = selector->geometry();
        selector->onMouseChange(-1, 40);
        QCOMPARE(selector->geometry(), before);
    }

    // Positions are in the view's coordinates, like the rectangle. Region and cursor are stored as
    // int, so the enums need no registration as meta types.
    void hitTest_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<int>("region");
        QTest::addColumn<int>("cursor");
        // Rectangle (100, 100, 400, 300): L 100, T 100, R 499, B 399.
        QTest::newRow("top-left") << QPoint(108, 108) << int(KivoScreenshotSelector::HitTopLeft) << int(Qt::SizeFDiagCursor);
        // Eight pixels in from both edges, 499 - 8 and 399 - 8, still counts as the corner and not
        // as an edge or the inside.
        QTest::newRow("bottom-right") << QPoint(491, 391) << int(KivoScreenshotSelector::HitBottomRight) << int(Qt::SizeFDiagCursor);
        QTest::newRow("bottom-left") << QPoint(100, 399) << int(KivoScreenshotSelector::HitBottomLeft) << int(Qt::SizeBDiagCursor);
        QTest::newRow("top-right") << QPoint(499, 100) << int(KivoScreenshotSelector::HitTopRight) << int(Qt::SizeBDiagCursor);
        QTest::newRow("left") << QPoint(104, 250) << int(KivoScreenshotSelector::HitLeft) << int(Qt::SizeHorCursor);
        QTest::newRow("right") << QPoint(495, 250) << int(KivoScreenshotSelector::HitRight) << int(Qt::SizeHorCursor);
        // Away from the corners, the top edge reaches six rows in: 106 is the edge and 107 is
        // already inside.
        QTest::newRow("top row 6") << QPoint(300, 106) << int(KivoScreenshotSelector::HitTop) << int(Qt::SizeVerCursor);
        QTest::newRow("top row 7") << QPoint(300, 107) << int(KivoScreenshotSelector::HitInside) << int(Qt::SizeAllCursor);
        QTest::newRow("top row 8") << QPoint(300, 108) << int(KivoScreenshotSelector::HitInside) << int(Qt::SizeAllCursor);
        // The bottom edge reaches further in than the top one: 399 - 8 = 391 is still the edge,
        // and 390 is inside.
        QTest::newRow("bottom row -8") << QPoint(300, 391) << int(KivoScreenshotSelector::HitBottom) << int(Qt::SizeVerCursor);
        QTest::newRow("bottom row -9") << QPoint(300, 390) << int(KivoScreenshotSelector::HitInside) << int(Qt::SizeAllCursor);
    }

    void hitTest()
    {
        QFETCH(QPoint, pos);
        QFETCH(int, region);
        QFETCH(int, cursor);
        KivoFakeScreens screens({KivoFakeScreens::screen(QStringLiteral("A"), QRect(0, 0, 800, 600))});
        RegionViewFixture f;
        QVERIFY(f.placed());
        KivoScreenshotSelector *selector = f.view->selector();
        selector->setSelectorGeometry(QRect(100, 100, 400, 300));
        // The call also sets the cursor for the region it finds, so the cursor has to be checked
        // after it.
        QCOMPARE(int(selector->hitTest(pos)), region);
        QCOMPARE(int(selector->cursor().shape()), cursor);
    }

    void toolBarFollowsTheRectangle()
    {
        KivoFakeScreens screens({KivoFakeScreens::screen(QStringLiteral("A"), QRect(0, 0, 800, 600))});
        RegionViewFixture f;
        QVERIFY(f.placed());
        KivoScreenshotSelector *selector = f.view->selector();
        QCOMPARE(f.view->toolBar(), f.bar.data());
        QVERIFY(f.bar->isVisible());
        const int width = f.bar->width();
        const int height = f.bar->height();
        const int viewHeight = f.view->height();

        selector->setSelectorGeometry(QRect(100, 100, 400, 300));
        f.view->adjustToolBarGeometry();
        // The selected region ends at (498, 398), one pixel inside the rectangle. The bar goes 10
        // below it, with its left edge at 498 - width + 2.
        QCOMPARE(f.bar->pos(), QPoint(498 - width + 2, 398 + 10));

        selector->setSelectorGeometry(QRect(100, viewHeight - 300, 400, 300));
        f.view->adjustToolBarGeometry();
        // With no room below, the bar goes above. The region's top is at viewHeight - 299, and the
        // bar's own height and a gap of 10 are taken off that.
        QCOMPARE(f.bar->pos(), QPoint(498 - width + 2, viewHeight - 299 - height - 10));

        selector->setSelectorGeometry(QRect(100, 0, 400, viewHeight));
        f.view->adjustToolBarGeometry();
        // A rectangle as high as the view leaves room neither below nor above, so the bar lies
        // inside, centred on the region at its top row, 1.
        QCOMPARE(f.bar->pos(), QPoint(selector->selectedRect().center().x() - width / 2, 1));

        // Ending the selection removes the rectangle and hides the bar with it.
        f.view->endSelect();
        QVERIFY(!f.view->selector());
        QVERIFY(!f.bar->isVisible());
    }

    void transparency()
    {
        KivoFakeScreens screens({KivoFakeScreens::screen(QStringLiteral("A"), QRect(0, 0, 800, 600))});
        KivoLogCapture log;
        KivoScreenshotView *view = KivoScreenshotView::create();
        QSignalSpy transparent(view, &KivoScreenshotView::transparentStateChanged);
        // Before selecting, the request is refused: a warning is logged and no signal is sent. The
        // same call works after beginSelect().
        view->setTransparent(true);
        QVERIFY(log.contains(QStringLiteral("[WARN][Screenshot][KivoScreenshotView::setTransparent] NOT ready for live")));
        QCOMPARE(transparent.count(), 0);
        view->beginSelect();
        QCOMPARE(view->selector()->minimumSize(), QSize(320, 180));
        view->setTransparent(true);
        QCOMPARE(transparent.count(), 1);
        // Transparent, the minimum grows by one border pixel on each side, so the selected region
        // itself can still not go below 320 x 180.
        QCOMPARE(view->selector()->minimumSize(), QSize(322, 182));
        view->setTransparent(false);
        QCOMPARE(view->selector()->minimumSize(), QSize(320, 180));
        view->close();
        KivoScreenshotView::destroy();
    }

    void escapeAndClose()
    {
        KivoScreenshotView *view = KivoScreenshotView::create();
        QSignalSpy escape(view, &KivoScreenshotView::escapeRequested);
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &other);
        // A new key event counts as accepted, so this shows that the view passed the key on.
        QVERIFY(!other.isAccepted());
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &key);
        QVERIFY(key.isAccepted());
        QCOMPARE(escape.count(), 1);
        QVERIFY(escape.at(0).at(0).toULongLong() != 0);

        QSignalSpy finished(view, &KivoScreenshotView::finished);
        view->beginSelect();
        // Closing in the middle of a selection also ends it: the selector is gone afterwards and
        // the end is reported once.
        view->close();
        QCOMPARE(finished.count(), 1);
        QVERIFY(!view->selector());
        KivoScreenshotView::destroy();
    }

    void publishToolBar()
    {
        PublishBarFixture f;
        KivoScreenshotPublishToolBar &bar = f.bar;
        QAction &shareAction = f.shareAction;
        KivoToolButton *exitButton = regionButton(&bar, QStringLiteral("exit_button"));
        KivoToolButton *share = regionButton(&bar, QStringLiteral("share_button"));
        auto *container = bar.findChild<QFrame *>(QStringLiteral("maintools_container"));
        auto *spinner = share->findChild<KivoSpinner *>();
        QCOMPARE(exitButton->text(), kText_exit);
        QCOMPARE(share->text(), kText_screen_sharing_tool_begin);
        QCOMPARE(container->width(), 297);

        // The guard lies over the share button until the region is allowed.
        auto *stack = bar.findChild<QStackedLayout *>();
        // The stack shows another button in place of the share button. Clicking it reports why
        // sharing is denied, and setShareAllowed(true) brings the share button to the front.
        QVERIFY(stack->currentWidget() != share);
        QSignalSpy denied(&bar, &KivoScreenshotPublishToolBar::sigOperationDenied);
        qobject_cast<QAbstractButton *>(stack->currentWidget())->click();
        QCOMPARE(denied.count(), 1);
        QCOMPARE(denied.at(0).at(0).toString(), kText_screen_sharing_failure_region_invalid);
        bar.setShareAllowed(true);
        QCOMPARE(stack->currentWidget(), share);
        QSignalSpy triggered(&shareAction, &QAction::triggered);
        share->click();
        QCOMPARE(triggered.count(), 1);
        QSignalSpy masked(&bar, &KivoScreenshotPublishToolBar::shareButtonMaskClicked);
        bar.enableShareMask(true);
        // A mouse event is sent here and not click(), which would act on the button without any
        // mouse input for the mask to catch. The action's count stays at 1.
        QTest::mouseClick(share, Qt::LeftButton);
        QCOMPARE(masked.count(), 1);
        QCOMPARE(triggered.count(), 1);
        bar.enableShareMask(false);

        // Starting: spinner in the dominant colour, empty disabled button.
        shareAction.setData(2);
        QVERIFY(spinner->isSpinning());
        QCOMPARE(spinner->color(), QColor(KivoThemer::instance()->themeItem(QStringLiteral("$clr_dominant")).toString()));
        QVERIFY(share->text().isEmpty());
        QVERIFY(!share->isEnabled());

        // Sharing: stop text, exit button gone, narrow tool bar.
        QSignalSpy sized(&bar, &KivoScreenshotPublishToolBar::sizeChanged);
        // The fixed width drops from 297 to 148 as the exit button goes, and the change is
        // reported once.
        shareAction.setData(0);
        QVERIFY(!spinner->isSpinning());
        QCOMPARE(share->property("publishing").toString(), QStringLiteral("true"));
        QCOMPARE(share->text(), kText_stop_screen_share);
        QVERIFY(share->isEnabled());
        // isHidden() is used because the bar itself is not shown in this test, so isVisible()
        // would be false for the button either way.
        QVERIFY(exitButton->isHidden());
        QCOMPARE(container->width(), 148);
        QCOMPARE(sized.count(), 1);

        // Stopping: the spinner in red.
        shareAction.setData(2);
        // The data is 2 as it was when starting, so the colour depends on the state before it:
        // after idle the dominant colour, after sharing red.
        QCOMPARE(spinner->color(), QColor(QStringLiteral("#ea4328")));
        shareAction.setData(1);
        QCOMPARE(share->property("publishing").toString(), QStringLiteral("false"));
        QCOMPARE(share->text(), kText_screen_sharing_tool_begin);
    }

    // The tool bar lies on the shared content: its plate and texts read the same over a dark and
    // a bright desktop.
    void publishToolBarReadableOverAnyContent_data()
    {
        // The colour stands for whatever lies behind the bar when it is drawn.
        QTest::addColumn<QColor>("desktop");
        QTest::addRow("dark") << QColor(Qt::black);
        QTest::addRow("bright") << QColor(Qt::white);
        QTest::addRow("blue") << QColor(QStringLiteral("#2f7df6"));
    }

    void publishToolBarReadableOverAnyContent()
    {
        QFETCH(QColor, desktop);
        PublishBarFixture f;
        KivoScreenshotPublishToolBar &bar = f.bar;
        bar.setShareAllowed(true);
        KivoToolButton *exitButton = regionButton(&bar, QStringLiteral("exit_button"));
        // a text of its own: the test has no UI text table
        exitButton->setText(QStringLiteral("Exit"));
        // The bar is not shown in this test, so its style and size have to be applied by hand
        // before it is rendered.
        bar.ensurePolished();
        bar.adjustSize();
        QImage shot(bar.size(), QImage::Format_ARGB32);
        shot.fill(desktop);
        // DrawChildren alone leaves out the bar's own window background, so the desktop colour
        // stays wherever the children paint nothing.
        bar.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);

        // The plate beside the exit text is the plate's colour whatever lies below.
        const QRect exitRect(exitButton->mapTo(&bar, QPoint()), exitButton->size());
        // Twelve pixels in from the button's left edge, at half height. A plate that let the
        // desktop through would give a tinted colour here and fail the comparison with white.
        const QColor plate = shot.pixelColor(exitRect.left() + 12, exitRect.center().y());
        QCOMPARE(plate, QColor(Qt::white));
        // The exit text is dark on it.
        int darkest = 255;
        // Scans one row across the button and keeps the lowest lightness found, starting from the
        // highest possible value, 255. The text has to bring it below 100.
        for (int x = exitRect.left(); x <= exitRect.right(); ++x)
            darkest = qMin(darkest, shot.pixelColor(x, exitRect.center().y()).lightness());
        QVERIFY2(darkest < 100, qPrintable(QString::number(darkest)));
    }

    void borderView()
    {
        auto *border = new KivoScreenshotBorderView;
        QPointer<KivoScreenshotBorderView> guard(border);
        // The border lies over the screen content, so mouse input has to pass through it to what
        // is below.
        QVERIFY(border->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(border->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(border->findChild<QLabel *>()->styleSheet(), QStringLiteral("background: transparent; border: 4px solid #0a84fe;"));
        border->show();
        // Closing also deletes the border window, so the test does not delete it. The deletion may
        // come later through the event loop, hence the retrying check.
        border->close();
        QTRY_VERIFY(!guard);
    }
};

// As the class is declared in this source file, its moc output has to be included after it.
QTEST_MAIN(TestKivoScreenshotView)
#include "tst_kivoscreenshotview.moc"
