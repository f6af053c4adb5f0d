// The sharing scene's layout: the effective rectangle under the seats strip, the overlays it
// creates (guide page, end-sharing button, open-sync tip), the canvas tool bar's placement and
// remembered position, the speaker page's corner and the attached widgets' lifetimes.
#include "app/kivouitexts.h"
#include "courseware/kivocoursewaremodel.h"
#include "courseware/kivocoursewaresyncmodel.h"
#include "courseware/kivocoursewaresynctip.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "sharing/kivosharingguidepage.h"
#include "sharing/kivosharingscene.h"
#include "sharing/kivosharingsceneprivate.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoscopedtimescale.h"

#include <QAction>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

namespace {
// A scene made ready as its owner does it.
struct SharingSceneSetup
{
    // Runs initScene() before the first setSceneRect(), since the rectangle change is what drives
    // the layout and the share container has to exist by then.
    explicit SharingSceneSetup(const QSize &size)
    {
        scene.initScene();
        scene.setSceneRect(QRectF(QPointF(0, 0), size));
    }
    KivoSharingScene scene;
};

// Reads the stacking value from the widget's graphics proxy. A null widget or one without a proxy
// gives -12345, a value no test expects, so the comparison fails instead of crashing.
qreal zOf(QWidget *widget)
{
    return widget && widget->graphicsProxyWidget() ? widget->graphicsProxyWidget()->zValue() : qreal(-12345);
}
} // namespace

// Tests build their own scene and check it through its public calls as well as through d_func(),
// where the overlay pointers, the tool bar timer and the remembered fractions are kept.
class TestKivoSharingScene : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initUiTexts(); }

    void effectiveRectangle_data()
    {
        // The expected rectangles are the largest 16:9 area below the strip, centred. For
        // 1920x1080 with a strip, int(1080 * 0.1125) = 121 rows go to the strip and 959 remain;
        // 959 * 16 / 9 gives a width of 1705, and (1920 - 1705) / 2 gives x = 107. For 1280x800
        // without a strip the height is 720, so y = (800 - 720) / 2 = 40.
        QTest::addColumn<QSize>("sceneSize");
        QTest::addColumn<bool>("strip");
        QTest::addColumn<QRect>("effective");
        QTest::newRow("1920x1080") << QSize(1920, 1080) << false << QRect(0, 0, 1920, 1080);
        QTest::newRow("1920x1080 strip") << QSize(1920, 1080) << true << QRect(107, 121, 1705, 959);
        QTest::newRow("1280x800") << QSize(1280, 800) << false << QRect(0, 40, 1280, 720);
        QTest::newRow("1280x800 strip") << QSize(1280, 800) << true << QRect(9, 90, 1262, 710);
    }

    void effectiveRectangle()
    {
        QFETCH(QSize, sceneSize);
        QFETCH(bool, strip);
        QFETCH(QRect, effective);
        KivoSharingScene scene;
        scene.initScene();
        // The test doesn't delete this widget: once attached it sits in a graphics proxy, and a
        // proxy destroyed with its scene takes its widget along.
        QWidget *seats = strip ? new QWidget : nullptr;
        if (seats)
            scene.attachVideoSeatsView(seats);
        // Both spies exist before the rectangle is set, because that call emits the signals. The
        // checks read last(), so earlier emissions with intermediate values would do no harm.
        QSignalSpy geometry(&scene, &KivoSharingScene::effectiveGeometryChanged);
        QSignalSpy stripSize(&scene, &KivoSharingScene::stageVideoWindowSizeChanged);
        scene.setSceneRect(QRectF(QPointF(0, 0), sceneSize));

        QCOMPARE(scene.effectiveGeometry(), effective);
        QCOMPARE(scene.property("bounding_rect").toRect(), effective);
        QCOMPARE(geometry.last(), QVariantList({sceneSize, effective}));
        // The strip height is cut down, not rounded: 1080 * 0.1125 = 121.5 becomes 121. Without
        // seats the announced strip size is 0x0, not the scene's width by 0.
        const int stripHeight = strip ? int(sceneSize.height() * 0.1125) : 0;
        QCOMPARE(stripSize.last().at(0).toSize(), strip ? QSize(sceneSize.width(), stripHeight) : QSize(0, 0));
        QWidget *container = scene.d_func()->shareContainer;
        QCOMPARE(container->objectName(), QStringLiteral("share_container"));
        QCOMPARE(zOf(container), qreal(1));
        // The container begins right under the strip and spans the full scene width. It is
        // therefore wider than the 16:9 effective rectangle, for example 1920 against 1705.
        QCOMPARE(container->geometry().top(), stripHeight);
        QCOMPARE(container->width(), sceneSize.width());
        if (seats) {
            QCOMPARE(zOf(seats), qreal(125));
            QCOMPARE(seats->geometry(), QRect(0, 0, sceneSize.width(), stripHeight));
        }
    }

    void detachingTheStripEnlargesTheRectangle()
    {
        SharingSceneSetup setup(QSize(1920, 1080));
        auto *seats = new QWidget;
        setup.scene.attachVideoSeatsView(seats);
        // QGraphicsScene announces a scene rectangle only when it differs from the current one.
        // The detour over 1081 makes the later return to 1080 a real change, so a layout pass runs
        // without the strip.
        setup.scene.setSceneRect(0, 0, 1920, 1081);
        setup.scene.attachVideoSeatsView(nullptr);
        // Detaching leaves the widget in its proxy and only drops it to the back, which is why a
        // stacking value can still be read here.
        QCOMPARE(zOf(seats), qreal(-100));
        setup.scene.setSceneRect(0, 0, 1920, 1080);
        QCOMPARE(setup.scene.effectiveGeometry(), QRect(0, 0, 1920, 1080));
        delete seats;
    }

    void guidePageFollowsTheLastShareMode()
    {
        SharingSceneSetup setup(QSize(1280, 800));
        QAction document(QStringLiteral("doc"));
        // The action is handed over before a guide page exists, so the scene has to keep it and
        // pass it on when enableGuidePage() creates the page.
        setup.scene.setDocumentSharingAction(&document);
        setup.scene.enableGuidePage(true, true);
        setup.scene.enableGuidePage(true, false);
        auto *page = qobject_cast<KivoSharingGuidePage *>(setup.scene.d_func()->guidePage);
        QVERIFY(page);
        // The page was enabled twice with different second arguments. Counting the proxies that
        // hold a guide page shows that the second call reused or replaced the first page and did
        // not stack another on top.
        const QList<QGraphicsItem *> items = setup.scene.items();
        QCOMPARE(std::count_if(items.begin(), items.end(),
                               [](QGraphicsItem *item) {
                                   auto *proxy = dynamic_cast<QGraphicsProxyWidget *>(item);
                                   return proxy && qobject_cast<KivoSharingGuidePage *>(proxy->widget());
                               }),
                 1);
        QVERIFY(setup.scene.isGuidePageVisible());
        // The overlays share the top of the stacking range: the guide page at 2147483644 lies
        // under the end-sharing button at 2147483646, so the button stays reachable while the page
        // covers the rectangle.
        QCOMPARE(zOf(page), qreal(2147483644.0));
        QCOMPARE(page->geometry(), QRect(0, 40, 1280, 720));
        int shown = 0;
        // isVisibleTo(page) asks whether a button would show if the page did, so the count doesn't
        // depend on the page being on screen. With the second argument false no button may be
        // left.
        for (KivoToolButton *button : page->findChildren<KivoToolButton *>())
            shown += button->isVisibleTo(page) ? 1 : 0;
        QCOMPARE(shown, 0);
        // The remembered action reached the page.
        QVERIFY(page->findChildren<KivoToolButton *>().first()->defaultAction() == &document);

        // The layout pass sizes the page to the rectangle.
        setup.scene.setSceneRect(0, 0, 1920, 1080);
        QCOMPARE(page->geometry(), QRect(0, 0, 1920, 1080));

        // isGuidePageVisible() turns false at once, but the page object may outlive the call. The
        // guarded pointer lets the test wait until it is really destroyed.
        QPointer<QWidget> gone(page);
        setup.scene.enableGuidePage(false, false);
        QVERIFY(!setup.scene.isGuidePageVisible());
        QTRY_VERIFY(!gone);
    }

    void endSharingButton()
    {
        SharingSceneSetup setup(QSize(1280, 800));
        QSignalSpy end(&setup.scene, &KivoSharingScene::endCurrentSharingRequest);
        setup.scene.enableEndSharingButton(true);
        QWidget *container = setup.scene.d_func()->endSharingContainer;
        QVERIFY(container);
        QCOMPARE(container->objectName(), QStringLiteral("container_end_sharing"));
        QCOMPARE(zOf(container), qreal(2147483646.0));
        auto *button = container->findChild<KivoToolButton *>("btn_end_sharing");
        QCOMPARE(button->size(), QSize(32, 32));
        QCOMPARE(container->pos(), QPoint(1280 - 20 - 32, 23));
        button->click();
        QCOMPARE(end.count(), 1);
        setup.scene.setSceneRect(0, 0, 1920, 1200);
        // After a layout pass the button hangs on the effective rectangle. In 1920x1200 that
        // rectangle is 1080 high and starts at y = 60, so the button's y is 83.
        QCOMPARE(container->pos(), QPoint(1920 - container->width() - 20, setup.scene.effectiveGeometry().y() + 23));
    }

    void syncTipDropsBehindWithoutARunningSync()
    {
        SharingSceneSetup setup(QSize(1280, 800));
        KivoCoursewareSyncModel sync;
        setup.scene.attachCoursewareSyncModel(&sync);
        setup.scene.enableCoursewareSyncTip(true);
        auto *tip = qobject_cast<KivoCoursewareSyncTip *>(setup.scene.d_func()->syncTip);
        QVERIFY(tip);
        QCOMPARE(tip->syncModel(), &sync);
        // Without a running sync the tip still exists but lies at -1, behind the share container
        // at 1, so it is covered and not deleted.
        QCOMPARE(zOf(tip), qreal(-1));

        CoursewareModel model(new KivoCoursewareModel(true));
        model->startOpenSync({"a", "b"});
        sync.connectCourseware(model);
        // Attaching the same model again makes the scene look at its state once more. Now that a
        // courseware with a running sync is connected, the tip comes to the front.
        setup.scene.attachCoursewareSyncModel(&sync);
        QCOMPARE(zOf(tip), qreal(2147483644.0));
        // Re-centred after its numbers changed.
        QCOMPARE(tip->pos(), QPoint(int((1280 - tip->width()) * 0.5), 40 + 22));
    }

    void canvasToolBarWaitsForASettledWideScene()
    {
        // Shortens the scaled timers for this test only, so that the wait for the tool bar's
        // placement stays brief.
        KivoScopedTimeScale fast(0.05);
        SharingSceneSetup setup(QSize(900, 600));
        auto *toolBar = new KivoWidget;
        toolBar->setFixedSize(78, 300);
        KivoLogCapture log;
        setup.scene.attachCanvasToolBar(toolBar);
        toolBar->show();
        QCOMPARE(zOf(toolBar), qreal(500));
        QVERIFY(setup.scene.isCanvasToolBarVisible());
        QVERIFY(setup.scene.isFullScreenRequestBlocked());
        // Not wider than 1000 px: the timer keeps running, nothing is placed.
        QTRY_VERIFY(log.contains("reset rect") || setup.scene.d_func()->toolBarTimer.isActive());
        QVERIFY(!setup.scene.d_func()->toolBarPlaced);

        // At 1280 the scene passes the 1000 px limit, so the running timer can now place the tool
        // bar and stop.
        setup.scene.setSceneRect(0, 0, 1280, 800);
        QTRY_VERIFY_WITH_TIMEOUT(setup.scene.d_func()->toolBarPlaced, 10000);
        QVERIFY(!setup.scene.d_func()->toolBarTimer.isActive());
        const QRect e = setup.scene.effectiveGeometry();
        // QRect::right() is x + width - 1. For the rectangle (0, 40, 1280, 720) that gives 1279,
        // so the tool bar lands at x = 1279 - 78 - 20 = 1181 and y = 40 + 23 = 63.
        QCOMPARE(toolBar->pos(), QPoint(e.right() - 78 - 20, e.y() + 23));

        // The remembered fractions follow the rectangle.
        setup.scene.setSceneRect(0, 0, 1920, 1200);
        const QRect bigger = setup.scene.effectiveGeometry();
        const KivoSharingScenePrivate *d = setup.scene.d_func();
        // The position is kept as an offset from the rectangle's top left, in fractions of its
        // size: a stored 0.5 would give x = 960 in a rectangle 1920 wide.
        QCOMPARE(toolBar->pos(),
                 bigger.topLeft() + QPoint(int(bigger.width() * d->toolBarX), int(bigger.height() * d->toolBarY)));

        QSignalSpy fullScreen(&setup.scene, &KivoSharingScene::fullScreenStateRequest);
        setup.scene.setCanvasToolBarVisible(false);
        QVERIFY(!setup.scene.isFullScreenRequestBlocked());
        // The scene must notice the deletion of an attached tool bar by itself, log it and report
        // the bar as not visible, without touching the dead widget.
        delete toolBar;
        QVERIFY(log.contains("[destroyed] canvas tool bar"));
        QVERIFY(!setup.scene.isCanvasToolBarVisible());
    }

    void unplacedToolBarIsNotMovedByLayout()
    {
        SharingSceneSetup setup(QSize(1280, 800));
        auto *toolBar = new KivoWidget;
        toolBar->setFixedSize(78, 300);
        setup.scene.attachCanvasToolBar(toolBar);
        toolBar->move(5, 6);
        toolBar->show();
        // No event loop runs between attaching and this layout pass, so the placing timer can't
        // have fired. An unplaced tool bar has no remembered fractions, and the layout has to
        // leave it where it is.
        setup.scene.setSceneRect(0, 0, 1300, 800);
        QCOMPARE(toolBar->pos(), QPoint(5, 6));
        setup.scene.attachCanvasToolBar(nullptr);
        // Either outcome of detaching is accepted, no proxy at all or a proxy outside any scene.
        // The test then deletes the tool bar itself.
        QVERIFY(!toolBar->graphicsProxyWidget() || !toolBar->graphicsProxyWidget()->scene());
        delete toolBar;
    }

    void speakerPageKeepsItsCornerFractions()
    {
        SharingSceneSetup setup(QSize(1280, 800));
        auto *page = new KivoWindow(QStringLiteral("embed_video_page"), 0);
        page->resize(200, 150);
        setup.scene.attachSpeakerPage(page);
        QCOMPARE(zOf(page), qreal(2147483647.0));
        setup.scene.updateSpeakerPagePos();
        // The share container's bottom-right corner less the margins.
        const QRect container = setup.scene.d_func()->shareContainer->geometry();
        // The container is 1280 wide, so its right edge is 1279 and the page's x becomes 1279 -
        // 216 = 1063. The remembered fraction is then 1063 / 1280, about 0.83.
        QCOMPARE(page->pos(), container.bottomRight() - QPoint(200 + 16, 150 + 14));
        const QRect e = setup.scene.effectiveGeometry();
        QCOMPARE(setup.scene.d_func()->speakerPageX, double(page->x()) / e.width());

        // A dragged page keeps its new fractions across layout passes.
        page->move(100, 200);
        // No mouse drags the page here, so the test moves it and emits the drag signal itself; the
        // signal is how the scene learns of the new corner.
        emit page->dragMoved(QPoint(100, 200), QPoint(0, 0), false);
        setup.scene.setSceneRect(0, 0, 1280, 800);
        QCOMPARE(page->pos(), QPoint(100, 200));
        delete page;
        QVERIFY(!setup.scene.d_func()->speakerPage);
    }

    void speakerPageThatWouldLeaveTheSceneStays()
    {
        SharingSceneSetup setup(QSize(100, 80));
        auto *page = new KivoWindow(QStringLiteral("embed_video_page"), 0);
        page->resize(200, 150);
        page->move(3, 4);
        setup.scene.attachSpeakerPage(page);
        // In a scene 100 px wide the corner rule would give x = 99 - 216 = -117. A position
        // outside the scene is refused, and the negative fraction shows that nothing was
        // remembered.
        setup.scene.updateSpeakerPagePos();
        QCOMPARE(page->pos(), QPoint(3, 4));
        QVERIFY(setup.scene.d_func()->speakerPageX < 0);
    }

    void cameraMenuIsShownAndDetached()
    {
        SharingSceneSetup setup(QSize(1280, 800));
        auto *menu = new QWidget;
        menu->resize(100, 100);
        setup.scene.attachCameraMenu(menu, QPoint(30, 40));
        QCOMPARE(zOf(menu), qreal(2147483647.0));
        QCOMPARE(menu->pos(), QPoint(30, 40));
        QVERIFY(menu->isVisible());
        setup.scene.detachCameraMenu();
        QVERIFY(!menu->isVisible());
        // Unlike a detached seats strip, which keeps its proxy, the camera menu is released from
        // the scene entirely and is the caller's to delete.
        QVERIFY(!menu->graphicsProxyWidget());
        delete menu;
    }

    // A notice wider than 680 px is shortened in its middle; in a notice of two lines (a
    // caption and a file's path) each line is measured and shortened on its own.
    void noticeLinesAreShortenedEachOnItsOwn()
    {
        SharingSceneSetup setup(QSize(1280, 800));
        // The scene needs a view to show notices on, and the view's font is also the one the 680
        // px limit is measured with.
        QGraphicsView view(&setup.scene);
        const QFontMetrics metrics(view.font());
        const QString folder = QStringLiteral("/home/someone/Documents/RiloVideoConference/record_files");
        const QString file = QStringLiteral("RiloVideoConference_20261217004228.mp4");
        // Each line fits the limit alone while both together exceed it. Measuring the text as a
        // whole would shorten this notice, so the first case tells the two ways apart.
        QVERIFY(metrics.horizontalAdvance(folder) <= 680 && metrics.horizontalAdvance(file) <= 680);
        QVERIFY(metrics.horizontalAdvance(folder + file) > 680);
        QString wide;
        while (metrics.horizontalAdvance(wide) <= 680)
            wide += QStringLiteral("wide ");

        // The records are shared by the whole process, so they are cleared for the count of three
        // to cover this test's notices alone.
        KivoUtilsTesting::clearNotices();
        setup.scene.showTextHUD(folder + QLatin1Char('\n') + file, false);
        setup.scene.showTextHUD(wide, false);
        setup.scene.showTextHUD(folder + QLatin1Char('\n') + wide, false);
        const QList<KivoNoticeRecord> shown = KivoUtilsTesting::notices(QStringLiteral("text_hud"));
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown.at(0).text, folder + QLatin1Char('\n') + file);
        QCOMPARE(shown.at(1).text, metrics.elidedText(wide, Qt::ElideMiddle, 680));
        QCOMPARE(shown.at(2).text, folder + QLatin1Char('\n') + metrics.elidedText(wide, Qt::ElideMiddle, 680));
    }

    void sourceTypeReachesTheContainer()
    {
        SharingSceneSetup setup(QSize(1280, 800));
        setup.scene.updateSourceType(QStringLiteral("courseware"));
        QCOMPARE(setup.scene.d_func()->shareContainer->property("source_type").toString(),
                 QStringLiteral("courseware"));
    }
};

// The test class with Q_OBJECT is defined in this .cpp, so the meta-object code has to be included
// after it for the slots to be found and the program to link.
QTEST_MAIN(TestKivoSharingScene)
#include "tst_kivosharingscene.moc"
