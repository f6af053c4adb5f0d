/*
 * Sends hand-built mouse events to KivoWindow, its title bar and its helpers, then compares
 * positions, sizes, signals, palettes and window attributes with worked-out values. QtTest runs
 * the private slots as tests, calling init() before each one, and the slot whose name ends in
 * _data feeds rows to its namesake. Each test builds its own windows, while the forced blur radius
 * is set through KivoUtilsTesting, outside any window. Drags go through one helper that delivers
 * press, moves and release directly to a widget, so no real pointer takes part. Results that may
 * need the event loop are awaited with the QTRY macros, and the others are compared at once.
 */
#include "platform/kivoutils/kivomovableability.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/kivoutils/kivowindowmanager.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLayout>
#include <QtTest>

namespace {
void sendMouse(QWidget *w, QEvent::Type type, const QPoint &local, Qt::MouseButtons buttons = Qt::LeftButton)
{
    const QPoint global = w->mapToGlobal(local);
    QMouseEvent e(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Drags from a point of a widget by a distance, with global positions that follow the drag.
void drag(QWidget *w, const QPoint &from, const QPoint &by)
{
    // The global start is taken once, before the press, because the window moves under the drag
    // and mapping again would add that movement a second time. The local positions keep counting
    // from the widget's original place.
    const QPoint startGlobal = w->mapToGlobal(from);
    QMouseEvent press(QEvent::MouseButtonPress, from, startGlobal, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    for (int i = 1; i <= 4; ++i) {
        // QPoint division rounds to the nearest pixel: for by = (40, 30) the offsets are (10, 8),
        // (20, 15), (30, 23) and (40, 30). The last one is exactly by, so rounding does not affect
        // where the drag ends.
        const QPoint g = startGlobal + by * i / 4;
        QMouseEvent move(QEvent::MouseMove, from + by * i / 4, g, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    }
    // The held buttons describe the state after the event, so they are empty on release while the
    // event's own button is still the left one.
    QMouseEvent release(QEvent::MouseButtonRelease, from + by, startGlobal + by, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}
} // namespace

class TestKivoWindow : public QObject
{
    Q_OBJECT

private slots:
    // Runs again for every data row as well, so both radius rows start from a fresh reset.
    void init()
    {
        KivoUtilsTesting::reset();
    }

    void titleBarButtonsAndCloseActions()
    {
        // Allocated with new because the window deletes itself once it is really closed; a window
        // on the stack would be destroyed twice.
        auto *window = new KivoWindow("home_window", KivoUtils::WindowTitleBar | KivoUtils::WindowMinMax, nullptr, 1);
        QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
        window->setDeleteOnClose(true);
        KivoTitleBar *bar = window->titleBar();
        QVERIFY(bar);
        // With these flags the buttons are numbered 0 to 2: button 1 drives the maximise action
        // and button 2 is the close button.
        QVERIFY(bar->getButton(0) && bar->getButton(1) && bar->getButton(2));
        QVERIFY(!bar->getButton(3));
        QCOMPARE(bar->closeButton(), bar->getButton(2));

        QSignalSpy showSpy(window, &KivoWindow::showRequest);
        QSignalSpy hiddenSpy(window, &KivoWindow::hiddenRequest);
        QSignalSpy closedSpy(window, &KivoWindow::closed);
        QSignalSpy destroyedSpy(window, &QObject::destroyed);
        window->resize(600, 400);
        window->show();
        window->show(); // every request is reported
        QCOMPARE(showSpy.count(), 2);

        // maximise/restore through the action; it is checked while maximised
        QAction *max = bar->maxOrFullScreenAction();
        QVERIFY(max->isCheckable());
        bar->getButton(1)->click();
        // The window state may change only after the event loop has run, so this waits; the check
        // mark is compared once the state has arrived.
        QTRY_VERIFY(window->isMaximized());
        QVERIFY(max->isChecked());
        max->trigger();
        QTRY_VERIFY(!window->isMaximized());
        QVERIFY(!max->isChecked());

        // close action 2 hides
        window->setCloseAction(2);
        // Hiding must not count as closing: although delete-on-close is set, closed stays at 0 and
        // the object survives to be shown again below.
        bar->closeButton()->click();
        QVERIFY(!window->isVisible());
        QCOMPARE(hiddenSpy.count(), 1);
        QCOMPARE(closedSpy.count(), 0);

        // a closable function that answers false keeps the window
        window->show();
        window->setCloseAction(1);
        window->setClosableFunc([] { return false; });
        // Created only now, so the earlier click that hid the window is not counted. The click is
        // reported even though the closable function then keeps the window open.
        QSignalSpy closeClicked(bar, &KivoTitleBar::titleCloseClicked);
        bar->closeButton()->click();
        QCOMPARE(closeClicked.count(), 1);
        QVERIFY(window->isVisible());
        // cleared: the close button closes, closed comes before the deletion
        window->setClosableFunc({});
        // The closed signal must have arrived by the time click() returns, while the deletion may
        // follow from the event loop. Neither window nor bar may be used after this click.
        bar->closeButton()->click();
        QCOMPARE(closedSpy.count(), 1);
        QTRY_COMPARE(destroyedSpy.count(), 1);
    }

    // A light window opened inside the meeting window (dark title bar) writes its title-bar
    // buttons (the documents window's tabs) in dark ink, not in the meeting window's light ink.
    void childWindowTitleBarButtonsAreReadable()
    {
        KivoWindow meeting("main_window", KivoUtils::WindowTitleBar, nullptr, 1);
        // The meeting window is the parent and owns this one, so it needs no delete of its own.
        auto *inner = new KivoWindow("courseware_disk", KivoUtils::WindowTitleBar, &meeting, 1);
        auto *tab = new KivoToolButton(QString(), inner->titleBar());
        tab->setText(QStringLiteral("tab"));
        auto *meetingButton = new KivoToolButton(QString(), meeting.titleBar());
        meetingButton->setText(QStringLiteral("title"));
        meeting.show();
        inner->show();
        QVERIFY(QTest::qWaitForWindowExposed(&meeting));
        // Polishing applies the style to the widget; a palette read before that could still hold
        // the default colours.
        tab->ensurePolished();
        meetingButton->ensurePolished();
        // Light on the meeting's dark bar, dark on the inner window's light bar.
        QVERIFY(meetingButton->palette().color(QPalette::ButtonText).lightness() > 160);
        // Lightness runs from 0 to 255, and the gap between the two limits is deliberate room: a
        // middle grey such as 128 fails both checks.
        QVERIFY(tab->palette().color(QPalette::ButtonText).lightness() < 96);
    }

    void titleBarAndWholeWindowDrag()
    {
        KivoWindow window("drag_window", KivoUtils::WindowTitleBar);
        window.resize(400, 300);
        window.move(100, 100);
        window.show();
        QSignalSpy moved(&window, &KivoWindow::dragMoved);
        const QPoint start = window.pos();
        drag(window.titleBar(), QPoint(150, 20), QPoint(40, 30));
        QCOMPARE(window.pos(), start + QPoint(40, 30));
        // Four move events still give one dragMoved, and its second argument is the position from
        // before the drag.
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.at(0).at(1).toPoint(), start);

        // the body drags only when dragable
        const QPoint before = window.pos();
        // The point lies in the body, well below the title bar, and the window starts out not
        // dragable there, so nothing moves.
        drag(&window, QPoint(200, 200), QPoint(25, 5));
        QCOMPARE(window.pos(), before);
        window.setDragable(true);
        drag(&window, QPoint(200, 200), QPoint(25, 5));
        QCOMPARE(window.pos(), before + QPoint(25, 5));

        // not movable at all
        window.setMovable(false);
        const QPoint fixed = window.pos();
        // Dragable is still true from above, so this shows that setMovable(false) overrides it for
        // the body as well as for the title bar.
        drag(window.titleBar(), QPoint(150, 20), QPoint(40, 30));
        drag(&window, QPoint(200, 200), QPoint(25, 5));
        QCOMPARE(window.pos(), fixed);
    }

    void borderResizeKeepsAspectRatio()
    {
        KivoWindow window("video_window", 0, nullptr, KivoUtils::AspectRatioByWidth);
        window.setFixedAspectRatio(QSize(16, 9));
        // The requested height of 100 is given up in favour of the ratio: the width of 320
        // decides, and 320 * 9 / 16 = 180.
        window.resize(320, 100);
        window.enableBorderResize(true);
        window.move(50, 50);
        window.show();
        QCOMPARE(window.size(), QSize(320, 180));
        // drag the right edge 160 px wider: the height follows the ratio
        drag(&window, QPoint(window.width() - 1, 90), QPoint(160, 0));
        // 320 + 160 = 480 wide, and 480 * 9 / 16 = 270 high. The press was on the last pixel
        // column, width() - 1, since width() itself is already outside.
        QCOMPARE(window.width(), 480);
        QCOMPARE(window.height(), 270);
        // the bottom edge decides the width
        drag(&window, QPoint(200, window.height() - 1), QPoint(0, -90));
        // Here the height leads, although the window was built with AspectRatioByWidth: 270 - 90 =
        // 180 high, and 180 * 16 / 9 = 320 wide.
        QCOMPARE(window.height(), 180);
        QCOMPARE(window.width(), 320);
        // resize only on the enabled borders
        window.enableBorderResize(true, KivoUtils::BorderBottom);
        drag(&window, QPoint(window.width() - 1, 90), QPoint(100, 0));
        QCOMPARE(window.width(), 320);
    }

    void shadowMarginFollowsTheBlurRadius()
    {
        QCOMPARE(KivoWindowShadowEffect::toLimitedBlurRadius(16, false), 0); // offscreen: no compositor
        // The forced value is in place before each window is built: shadowed gets a margin of 8,
        // while flat, with the same flags but a radius of 0, gets no margin, effect or
        // translucency.
        KivoUtilsTesting::forceBlurRadius(8);
        QCOMPARE(KivoWindowShadowEffect::toLimitedBlurRadius(16, false), 8);
        KivoWindow shadowed("shadowed", KivoUtils::WindowTitleBar | KivoUtils::WindowShadow);
        QCOMPARE(shadowed.shadowMargin(), 8);
        QVERIFY(shadowed.testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(shadowed.shadowEffect());
        QCOMPARE(shadowed.layout()->contentsMargins(), QMargins(8, 8, 8, 8));
        shadowed.resize(300, 200);
        // grab() renders the widget into a pixmap, which runs the paint code without showing the
        // window.
        QVERIFY(!shadowed.grab().isNull()); // paints with the shadow
        KivoUtilsTesting::forceBlurRadius(0);
        KivoWindow flat("flat", KivoUtils::WindowTitleBar | KivoUtils::WindowShadow);
        QCOMPARE(flat.shadowMargin(), 0);
        QVERIFY(!flat.testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(!flat.shadowEffect());
    }

    void decoratedWindowLetsItsMarginsShowThrough_data()
    {
        QTest::addColumn<int>("radius");
        QTest::newRow("compositor") << 8;
        QTest::newRow("none") << 0;
    }

    // The shadow on the window itself, its margins kept by the central widget; and the shadow on
    // a page that is built first and installed as the central widget afterwards.
    void decoratedWindowLetsItsMarginsShowThrough()
    {
        QFETCH(int, radius);
        const bool shows = radius > 0;

        KivoWindow window("kivowindow", 2);
        auto *central = new QWidget;
        window.setupCentralWidget(central);
        auto *inner = new QWidget(central);
        (new QHBoxLayout(central))->addWidget(inner);
        // The window is the target that carries the shadow, and inner is the content that stays
        // opaque inside the margins.
        KivoWindowShadowEffect *effect = KivoWindowShadowEffect::decorate(&window, radius, inner);
        QCOMPARE(effect->blurRadius(), radius);
        QCOMPARE(effect->target(), &window);
        // The whole chain from the window through its container to the central widget has to
        // agree: one opaque background in between would cover the margins. With radius 0 none of
        // them may be translucent.
        for (QWidget *w : {static_cast<QWidget *>(&window), static_cast<QWidget *>(window.container()), central})
            QCOMPARE(w->testAttribute(Qt::WA_TranslucentBackground), shows);
        QVERIFY(!inner->testAttribute(Qt::WA_TranslucentBackground)); // the contents keep their own background

        KivoWindow holder("kivowindow", 2);
        auto *page = new QWidget(&holder);
        auto *contents = new QWidget(page);
        (new QHBoxLayout(page))->addWidget(contents);
        // At this point the page is not yet in the container, so the attribute can reach the
        // container and the holder only when the page is installed.
        KivoWindowShadowEffect::decorate(page, radius, contents);
        holder.setupCentralWidget(page); // moves the page into the window's frame
        for (QWidget *w : {page, static_cast<QWidget *>(holder.container()), static_cast<QWidget *>(&holder)})
            QCOMPARE(w->testAttribute(Qt::WA_TranslucentBackground), shows);
        QVERIFY(!contents->testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(!holder.grab().isNull());
    }

    void centralWidgetInstallAndRemove()
    {
        KivoWindow window("entry_window", 2);
        QVERIFY(!window.titleBar());
        auto *page = new QWidget;
        window.setupCentralWidget(page, true);
        QCOMPARE(window.centralWidget(), page);
        QVERIFY(window.isAncestorOf(page));
        // Installed again: still one entry of the layout.
        QLayout *layout = page->parentWidget()->layout();
        // The layout is that of the page's parent, so the count includes whatever else the frame
        // holds; only a change in it matters.
        const int items = layout->count();
        window.setupCentralWidget(page, true);
        QCOMPARE(layout->count(), items);
        // Passing null takes the page out without deleting it. It is no longer a descendant of the
        // window, so the test owns it again and deletes it.
        window.setupCentralWidget(nullptr, false);
        QVERIFY(!window.centralWidget());
        QVERIFY(!window.isAncestorOf(page));
        delete page;
    }

    void suspendAndWindowModel()
    {
        KivoWindow window("sharing", KivoUtils::WindowTitleBar);
        QSignalSpy suspend(&window, &KivoWindow::apmSuspend);
        KivoUtilsTesting::simulateSystemSuspend();
        QCOMPARE(suspend.count(), 1);

        KivoWindowManager manager(2);
        WindowModel model = manager.addWindow("1001", QPoint(10, 20), QSize(320, 240), false);
        // A known id gives back the existing model and ignores the new geometry: the size is still
        // 320x240 when the window takes it over below.
        QCOMPARE(manager.addWindow("1001", QPoint(), QSize(), false), model);
        QVERIFY(manager.queryWindowModel("1001"));
        manager.addWindow("1002", QPoint(0, 0), QSize(100, 100), false);
        QCOMPARE(manager.windowModels().size(), 2);
        QCOMPARE(manager.windowModels().first()->id(), QStringLiteral("1001"));
        manager.setActiveWindow("1001");
        // Activating a window lifts its z-order above the other one's.
        QVERIFY(manager.queryWindowModel("1001")->zOrder() > manager.queryWindowModel("1002")->zOrder());

        // setters are silent; the user's drag reports
        QSignalSpy dragMoved(model.data(), &KivoWindowModel::dragMoved);
        QSignalSpy zChanged(model.data(), &KivoWindowModel::zOrderChanged);
        model->setZOrder(5, false);
        model->setPos(QPoint(30, 40));
        QCOMPARE(zChanged.count(), 0);
        QCOMPARE(dragMoved.count(), 0);
        // Attaching the model moves and sizes the window to the model's values, which are the
        // position set just above and the size given to addWindow().
        window.setWindowModel(model);
        QCOMPARE(window.pos(), QPoint(30, 40));
        QCOMPARE(window.size(), QSize(320, 240));
        window.show();
        drag(window.titleBar(), QPoint(100, 20), QPoint(10, 10));
        QCOMPARE(dragMoved.count(), 1);
        // (30, 40) + (10, 10) = (40, 50). The drag on the window's title bar is written back to
        // the model and reported by it, once for the whole drag.
        QCOMPARE(dragMoved.at(0).at(0).toPoint(), QPoint(40, 50));
        QCOMPARE(dragMoved.at(0).at(2).toBool(), false);
        QCOMPARE(model->pos(), QPoint(40, 50));

        QSignalSpy closed(model.data(), &KivoWindowModel::closed);
        window.close();
        QCOMPARE(closed.count(), 1);
        // Removal hands back the model that was registered; a second removal of the same id finds
        // nothing and gives null.
        QCOMPARE(manager.removeWindow("1001", false), model);
        QVERIFY(!manager.removeWindow("1001", false));
        manager.removeAllWindows(false);
        QVERIFY(manager.windowModels().isEmpty());
    }

    void movableAbilityMovesTheWindow()
    {
        QWidget window;
        window.resize(300, 200);
        window.move(10, 10);
        auto *handle = new QWidget(&window);
        handle->setGeometry(0, 0, 300, 40);
        window.show();
        // Works on a plain QWidget: dragging the handle moves the window given as second argument.
        // Declared last, the ability is destroyed first, while handle and window still exist.
        KivoMovableAbility ability(handle, &window);
        drag(handle, QPoint(20, 20), QPoint(30, 15));
        QCOMPARE(window.pos(), QPoint(40, 25));
        // Switched off, the same drag leaves the window at (40, 25), which was (10, 10) + (30,
        // 15).
        ability.enableMove(false);
        drag(handle, QPoint(20, 20), QPoint(30, 15));
        QCOMPARE(window.pos(), QPoint(40, 25));
        Q_UNUSED(sendMouse);
    }
};

QTEST_MAIN(TestKivoWindow)
#include "tst_kivowindow.moc"
