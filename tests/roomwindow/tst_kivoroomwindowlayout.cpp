// Placing the meeting window's parts in normal and full-screen modes, the waiting view, and the
// fading of the tool bars in full screen (ticks driven by the test).
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivotimescale.h"
#include "roomwindow/kivoroomwaitingview.h"
#include "roomwindow/kivoroomwindowanimation.h"
#include "roomwindow/kivoroomwindowlayout.h"

#include <QAction>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMenu>
#include <QParallelAnimationGroup>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Gives -1.0 for a widget without an opacity effect, to tell it from one faded out to 0.0. A
// disabled effect is still read: a view that has faded back in gives 1.0 here while fading() is
// already false.
double opacity(QWidget *widget)
{
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    return effect ? effect->opacity() : -1.0;
}

// The fade works only while it is needed: at full opacity the widget paints as it is.
bool fading(QWidget *widget)
{
    return widget->graphicsEffect() && widget->graphicsEffect()->isEnabled();
}

// A meeting window's container with every part the layout places.
struct Window
{
    Window()
    {
        // The rectangles expected by the tests are worked out from this size, with a title bar 24
        // high, a top bar 32 high and a tool bar 64 high.
        container.resize(800, 600);
        layout = new KivoRoomWindowLayout(&container);
        content = new QWidget(&container);
        roomView = new QWidget(content);
        titleBar = new QWidget(content);
        topToolbar = new QWidget(content);
        toolbars = new QWidget(content);
        // The waiting view and the plugin belong to the container and not to the content, so
        // hiding the content while waiting does not hide them along with it.
        waitingView = new QWidget(&container);
        plugin = new QWidget(&container);
        plugin->setProperty("plugin_support_show", true);
        layout->setContentWidget(content);
        layout->setWaitingView(waitingView);
        layout->setPluginSupportView(plugin);
        layout->setTitleBar(titleBar);
        layout->setRoomView(roomView);
        layout->setTopToolbar(topToolbar);
        layout->setToolbarContainer(toolbars);
        action.setCheckable(true);
        layout->setFullScreenAction(&action);
        container.show();
    }

    // The user toggles full screen.
    void setFullScreen(bool on)
    {
        // trigger() flips a checkable action as a user's click would, so it must be skipped when
        // the action is already in the wanted state; otherwise it would switch the wrong way.
        if (action.isChecked() != on)
            action.trigger();
    }

    // Full screen with the ticks driven by the test alone.
    void enterFullScreenTicksByHand()
    {
        setFullScreen(true);
        // A failure here returns from this helper alone: the test is marked as failed, but its
        // next lines still run.
        QVERIFY(layout->animation()->timer()->isActive());
        layout->animation()->timer()->stop();
    }

    // Pointer over nothing that keeps the bars (the middle of the window).
    void pointerAway() { QCursor::setPos(container.mapToGlobal(QPoint(400, 300))); }

    // Calls the timer's slot directly. No event loop runs between the ticks, so an animation
    // started by one tick has not moved on by the next, and the idle count depends on the count
    // given here alone.
    void ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            layout->animation()->onAnimationTimeOut();
    }

    QWidget container;
    KivoRoomWindowLayout *layout = nullptr;
    QWidget *content = nullptr;
    QWidget *roomView = nullptr;
    QWidget *titleBar = nullptr;
    QWidget *topToolbar = nullptr;
    QWidget *toolbars = nullptr;
    QWidget *waitingView = nullptr;
    QWidget *plugin = nullptr;
    // Declared last and so destroyed first: the container and what hangs from it outlive the
    // action that the layout was given.
    QAction action;
};

} // namespace

class TestKivoRoomWindowLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Shortens the waits for the fades. The durations checked below go through kivoScaledMs()
        // as well, so they hold at any scale.
        kivoSetTimeScale(0.05);
    }

    // Normal mode leaves 600 - 24 = 576 for the content, and the room view gets 576 - 32 - 64 =
    // 480 of it, below the top bar. Full screen with sharing gives it the whole 600, with the bars
    // on top. Full screen with video keeps the top bar clear, so 600 - 32 = 568 remain.
    void displayModeFromActionAndScene_data()
    {
        QTest::addColumn<QStringList>("scenes");
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QRect>("roomView");
        QTest::newRow("normal") << QStringList{ "sharing" } << false << 0 << QRect(0, 32, 800, 576 - 96);
        QTest::newRow("full screen, sharing") << QStringList{ "sharing" } << true << 1 << QRect(0, 0, 800, 600);
        QTest::newRow("full screen, video") << QStringList{ "purevideo" } << true << 2 << QRect(0, 32, 800, 568);
        QTest::newRow("unknown scene keeps the last") << QStringList{ "sharing", "other" } << true << 1
                                                      << QRect(0, 0, 800, 600);
    }

    void displayModeFromActionAndScene()
    {
        QFETCH(QStringList, scenes);
        QFETCH(bool, fullScreen);
        QFETCH(int, mode);
        QFETCH(QRect, roomView);
        Window window;
        for (const QString &scene : scenes)
            window.layout->setSceneName(scene);
        QSignalSpy modes(window.layout, &KivoRoomWindowLayout::displayModeChanged);
        window.setFullScreen(fullScreen);
        // The signal may come more than once on the way, so the last one counts. Without full
        // screen the action is never triggered, and the spy may have no last entry to read.
        if (fullScreen)
            QCOMPARE(modes.last().first().toInt(), mode);
        QCOMPARE(window.layout->displayMode(), mode);
        QCOMPARE(window.toolbars->property("full_screen").toBool(), fullScreen);
        QCOMPARE(window.layout->sceneName(), scenes.first());
        // In normal mode the content starts below the 24 of the title bar, in full screen at 0.
        // The tool bar is placed within the content, so its top is 600 - 24 - 64 = 512 in normal
        // mode and 600 - 64 = 536 in full screen.
        const int top = mode == 0 ? 24 : 0;
        QCOMPARE(window.content->geometry(), QRect(0, top, 800, 600 - top));
        QCOMPARE(window.roomView->geometry(), roomView);
        QCOMPARE(window.toolbars->geometry(), QRect(0, 600 - top - 64, 800, 64));
        QCOMPARE(window.topToolbar->geometry(), QRect(0, 0, 800, 32));
        QCOMPARE(window.titleBar->geometry(), QRect(0, 0, 800, 24));
        // Qt paints children in list order, so index 0 is the bottom: the room view must lie under
        // the bars that overlap it in full screen. In normal mode the parts do not overlap.
        if (mode != 0)
            QCOMPARE(window.content->children().indexOf(window.roomView), 0);

        // Leaving full screen always gives mode 0, and the property follows the action.
        window.setFullScreen(false);
        QCOMPARE(window.layout->displayMode(), 0);
        QCOMPARE(window.toolbars->property("full_screen").toBool(), false);
        QCOMPARE(window.layout->animation()->displayMode(), 0);
    }

    void everyComputationIsAnnounced()
    {
        Window window;
        QSignalSpy modes(window.layout, &KivoRoomWindowLayout::displayModeChanged);
        QSignalSpy geometry(window.layout, &KivoRoomWindowLayout::geometryChanged);
        window.layout->adjustDisplayMode(true);
        window.layout->adjustDisplayMode(false);
        QCOMPARE(modes.count(), 2);
        QCOMPARE(geometry.count(), 2);
        window.container.resize(640, 480);
        // Resizing alone places the parts again: 480 - 24 = 456 for the content, which puts the
        // tool bar at 456 - 64 = 392.
        QCOMPARE(window.toolbars->geometry(), QRect(0, 456 - 64, 640, 64));
        // A second full-screen action replaces the first.
        QAction other;
        other.setCheckable(true);
        other.setChecked(true);
        window.layout->setFullScreenAction(&other);
        // An action that is already checked takes effect when it is handed over, without a
        // trigger. No scene has been named in this test, and full screen then means mode 2.
        QCOMPARE(window.layout->displayMode(), 2);
        window.action.trigger();
        QCOMPARE(window.layout->displayMode(), 2);
        QCOMPARE(window.toolbars->property("full_screen").toBool(), true);
    }

    void waitingStateSwapsContentAndWaitingView()
    {
        Window window;
        QVERIFY(window.content->isVisible());
        QVERIFY(!window.waitingView->isVisible());
        QVERIFY(window.plugin->isVisible());
        window.layout->setWaitingState(true);
        QVERIFY(!window.content->isVisible());
        QVERIFY(window.waitingView->isVisible());
        QVERIFY(!window.plugin->isVisible());
        // The waiting view takes the very rectangle that the content has in normal mode: 24 from
        // the top and 600 - 24 = 576 high.
        QCOMPARE(window.waitingView->geometry(), QRect(0, 24, 800, 576));
        // Changed while the plugin is hidden anyway. The layout must go by the property on the way
        // back, and not simply show again what it had hidden.
        window.plugin->setProperty("plugin_support_show", false);
        window.layout->setWaitingState(false);
        QVERIFY(window.content->isVisible());
        QVERIFY(!window.plugin->isVisible());
    }

    void videoSceneKeepsTheTopBar()
    {
        Window window;
        window.layout->setSceneName(QStringLiteral("purevideo"));
        window.enterFullScreenTicksByHand();
        KivoRoomWindowAnimation *animation = window.layout->animation();
        // In full screen the bars are slightly see-through from the start, before any fade.
        QCOMPARE(opacity(window.topToolbar), 0.96);
        QCOMPARE(opacity(window.toolbars), 0.96);
        // The pointer over the top bar is no hover in this mode.
        QCursor::setPos(window.container.mapToGlobal(QPoint(400, 10)));
        // The first 50 idle ticks only count; the 51st starts the fade.
        window.ticks(51);
        QVERIFY(animation->runningGroup(false));
        // The property turns false at the end of the fade, not at its start, and the wait lets the
        // event loop drive the animation. The top bar must come out of it untouched.
        QTRY_COMPARE_WITH_TIMEOUT(window.toolbars->property("show").toBool(), false, 10000);
        QCOMPARE(opacity(window.toolbars), 0.0);
        QCOMPARE(opacity(window.topToolbar), 0.96);
        QCOMPARE(window.topToolbar->property("show").toBool(), true);

        // Back to normal: everything opaque, the timer stops.
        animation->timer()->start();
        // The timer was started again just before because the helper had stopped it; otherwise
        // finding it inactive would prove nothing. Opacity and property are back at once, with no
        // fade to wait for.
        window.setFullScreen(false);
        QVERIFY(!animation->timer()->isActive());
        QCOMPARE(opacity(window.toolbars), 1.0);
        QCOMPARE(window.toolbars->property("show").toBool(), true);
    }

    void idleTicksBeforeTheFade()
    {
        Window window;
        // Stands for a further view that fades along with the bars. The container owns it.
        QWidget *chatEditor = new QWidget(&window.container);
        window.layout->animation()->addFadeView(chatEditor);
        QVERIFY(!fading(chatEditor));
        window.layout->setSceneName(QStringLiteral("sharing"));
        window.enterFullScreenTicksByHand();
        KivoRoomWindowAnimation *animation = window.layout->animation();
        window.pointerAway();
        // The limit itself is still idle: 50 ticks give a count of 50 and no fade.
        window.ticks(50);
        QCOMPARE(animation->idleTicks(), 50);
        QVERIFY(!animation->runningGroup(false));
        // A hover tick resets the count.
        QCursor::setPos(window.container.mapToGlobal(QPoint(400, 590)));
        // At y 590 the pointer is over the tool bar, which spans 536 to 600 in full screen. The
        // count starts from 0 again, so another 50 ticks pass without a fade and the 51st brings
        // it.
        window.ticks(1);
        QCOMPARE(animation->idleTicks(), 0);
        window.pointerAway();
        window.ticks(50);
        QVERIFY(!animation->runningGroup(false));
        window.ticks(1);
        QParallelAnimationGroup *hide = animation->runningGroup(false);
        QVERIFY(hide);
        QCOMPARE(hide->duration(), kivoScaledMs(500));
        // One animation each for the top bar, the tool bar and the chat editor.
        QCOMPARE(hide->animationCount(), 3);
        QCOMPARE(animation->idleTicks(), 0);
        // Still shown while it fades: a returning pointer starts nothing.
        QCOMPARE(window.topToolbar->property("show").toBool(), true);
        // At y 10 the pointer is over the top bar, which counts as a hover in the sharing scene.
        // It stays there, so the first tick after the fade-out has ended starts the fade-in.
        QCursor::setPos(window.container.mapToGlobal(QPoint(400, 10)));
        window.ticks(1);
        QVERIFY(!animation->runningGroup(true));

        QTRY_COMPARE_WITH_TIMEOUT(window.topToolbar->property("show").toBool(), false, 10000);
        QCOMPARE(window.toolbars->property("show").toBool(), false);
        QCOMPARE(opacity(chatEditor), 0.0);
        QVERIFY(fading(chatEditor));
        QVERIFY(fading(window.toolbars));

        // The pointer comes back: a fade-in; a second request while it runs does nothing.
        window.ticks(1);
        QParallelAnimationGroup *show = animation->runningGroup(true);
        QVERIFY(show);
        QCOMPARE(show->duration(), kivoScaledMs(150));
        window.ticks(1);
        QCOMPARE(animation->runningGroup(true), show);
        QTRY_COMPARE_WITH_TIMEOUT(window.topToolbar->property("show").toBool(), true, 10000);
        // The bars return to their full-screen opacity of 0.96, but the added view returns to 1.0,
        // where its effect is no longer needed and is switched off.
        QCOMPARE(opacity(window.topToolbar), 0.96);
        QCOMPARE(opacity(chatEditor), 1.0);
        QVERIFY(!fading(chatEditor));
    }

    void menusAndHoverWidgetsKeepAndHideWithTheBars()
    {
        Window window;
        // The menu hangs from a button inside the tool bar container and is never registered. The
        // camera menu is a separate window outside that tree, so it has to be added as a hover
        // widget.
        auto *button = new QWidget(window.toolbars);
        auto *menu = new QMenu(button);
        menu->addAction(QStringLiteral("Camera"));
        auto *cameraMenu = new QWidget(nullptr, Qt::Tool);
        // The camera menu has no parent to delete it. Declared after the window, this pointer
        // frees it first, while the animation that was given it still exists.
        QScopedPointer<QWidget> ownsCameraMenu(cameraMenu);
        cameraMenu->setGeometry(window.container.mapToGlobal(QPoint(100, 100)).x(),
                                window.container.mapToGlobal(QPoint(100, 100)).y(), 50, 50);
        window.layout->animation()->addHoverWidget(cameraMenu);
        // Added twice on purpose: a repeated widget must make no difference.
        window.layout->animation()->addHoverWidget(cameraMenu);
        window.layout->setSceneName(QStringLiteral("purevideo"));
        window.enterFullScreenTicksByHand();
        KivoRoomWindowAnimation *animation = window.layout->animation();

        menu->popup(window.container.mapToGlobal(QPoint(300, 200)));
        QTRY_VERIFY(menu->isVisible());
        QCursor::setPos(menu->mapToGlobal(QPoint(5, 5)));
        // 60 ticks are more than the 51 that start a fade, so a count of 0 shows that the menu
        // under the pointer kept the bars. It opens at y 200, clear of both bars, so they cannot
        // be the reason.
        window.ticks(60);
        QCOMPARE(animation->idleTicks(), 0);

        cameraMenu->show();
        QCursor::setPos(cameraMenu->mapToGlobal(QPoint(5, 5)));
        window.ticks(60);
        QCOMPARE(animation->idleTicks(), 0);

        // Away from both: on the 51st tick both are hidden at once, without fading.
        window.pointerAway();
        window.ticks(51);
        QVERIFY(animation->runningGroup(false));
        QVERIFY(!menu->isVisible());
        QVERIFY(!cameraMenu->isVisible());
    }

    void waitingViewLaysOutAndReportsLeave()
    {
        QWidget host;
        // Declared after its parent and so destroyed before it; in the other order the parent
        // would try to delete a child that lives on the stack.
        KivoRoomWaitingView view(&host);
        QSignalSpy leave(&view, &KivoRoomWaitingView::leaveRoomRequest);
        // The parts are found by object name, so renaming one of them in the view breaks this
        // test.
        auto *title = view.findChild<QLabel *>(QStringLiteral("title_label"));
        auto *button = view.findChild<KivoToolButton *>(QStringLiteral("leave_room_btn"));
        QVERIFY(title && button && view.findChild<QLabel *>(QStringLiteral("desc_info")));
        QCOMPARE(button->size(), QSize(114, 40));
        // The title has to stay at y 291 at both heights, so its place does not depend on the
        // height of the view.
        for (int height : { 500, 900 }) {
            view.resize(600, height);
            host.show();
            view.show();
            QTRY_COMPARE(title->y(), 291);
        }
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(button, Qt::LeftButton);
        // Each click is reported anew, and the view neither hides nor locks itself after the
        // first: leaving is up to whoever receives the signal.
        QCOMPARE(leave.count(), 2);
        QVERIFY(view.isVisible());

        // Called by name through the meta-object, which works only while showTextHUD is a slot or
        // otherwise invokable with a single QString; if not, invokeMethod() returns false and the
        // check fails.
        QVERIFY(QMetaObject::invokeMethod(&view, "showTextHUD", Q_ARG(QString, QStringLiteral("Waiting"))));
        QVERIFY(KivoIndicatorWrapper::hasIndicator(&view));
    }
};

QTEST_MAIN(TestKivoRoomWindowLayout)
#include "tst_kivoroomwindowlayout.moc"
