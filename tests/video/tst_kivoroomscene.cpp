// The scene bases of the meeting window: order, text notices only once prepared, notice ids
// per object, the full-screen double click, the parent window, and the background left out
// beneath embedded opaque video views.

#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "video/kivoroomscene.h"
#include "video/kivoroomscenecontroller.h"

#include <QGraphicsOpacityEffect>
#include <QGraphicsProxyWidget>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Answers that full-screen requests are blocked. fullScreenDoubleClick() sends it an ordinary left
// double click on an embedded widget and expects no request signal.
class BlockingScene : public KivoRoomScene
{
public:
    bool isFullScreenRequestBlocked() override { return true; }
};

// Opens the background painting to the test.
class PaintingScene : public KivoRoomScene
{
public:
    using KivoRoomScene::drawBackground;
};

// The smallest concrete controller: it supplies a name and a scene and leaves the rest to the
// base, so the tests below exercise the base's own behaviour.
class SceneController : public KivoRoomSceneController
{
public:
    explicit SceneController(QGraphicsScene *scene)
        : m_scene(scene)
    {
    }
    QString sceneName() override { return QStringLiteral("purevideo"); }
    QGraphicsScene *scene() override { return m_scene; }

private:
    // Borrowed, not owned. The tests declare the scene before the controller, so the controller is
    // destroyed first and the pointer stays valid for its whole life.
    QGraphicsScene *m_scene;
};

// A double click as the scene receives it: the first press and release, then the double click.
// Without the first click, the pair's first press went to another window (one that closed
// under the pointer), and the scene sees only the double click.
void doubleClick(QGraphicsScene *scene, QGraphicsView *view, const QPointF &scenePos, Qt::MouseButton button,
                 bool firstClickHere = true)
{
    // Sent in this order. The release that would follow the double click is left out, so a request
    // must come from one of these three events to be counted.
    const QEvent::Type types[] = {QEvent::GraphicsSceneMousePress, QEvent::GraphicsSceneMouseRelease,
                                  QEvent::GraphicsSceneMouseDoubleClick};
    for (const QEvent::Type type : types) {
        if (!firstClickHere && type != QEvent::GraphicsSceneMouseDoubleClick)
            continue;
        // The event is built by hand and goes straight to the scene instead of through the view's
        // mouse handling, so it also works with a view that is not shown.
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(scenePos);
        // mapFromScene() gives viewport coordinates, so the viewport does the mapping to the
        // screen; the view itself would be off by its frame.
        event.setScreenPos(view->viewport()->mapToGlobal(view->mapFromScene(scenePos)));
        event.setButton(button);
        // buttons() holds what is still down after the event, which is nothing once the button is
        // released, while button() keeps naming the one that caused it.
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : button);
        // sendEvent() delivers synchronously, so the spies can be compared as soon as
        // doubleClick() returns, and the event may live on the stack.
        QCoreApplication::sendEvent(scene, &event);
    }
}

} // namespace

class TestKivoRoomScene : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row. The notices are recorded
    // outside the test objects, and the tests compare exact totals, so records left from an
    // earlier test would break them.
    void init()
    {
        KivoUtilsTesting::reset();
        KivoUtilsTesting::clearNotices();
    }

    void order()
    {
        KivoRoomScene scene;
        SceneController controller(&scene);
        // The spy is attached before initOrder(), so the count of 0 below covers the initial order
        // as well as the refused setOrder(1).
        QSignalSpy changed(&controller, &KivoRoomSceneController::orderChanged);
        controller.initOrder(1);
        QCOMPARE(controller.order(), 1);
        QCOMPARE(controller.defaultOrder(), 1);
        // Setting the order already held returns false and emits nothing. Setting 3 returns true
        // and emits once with the new value, while the default stays at the 1 given to
        // initOrder().
        QVERIFY(!controller.setOrder(1));
        QCOMPARE(changed.count(), 0);
        QVERIFY(controller.setOrder(3));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toInt(), 3);
        QCOMPARE(controller.defaultOrder(), 1);
        // The bases' defaults.
        QVERIFY(controller.onToolTriggered(QStringLiteral("member"), QPoint(), true));
        QVERIFY(controller.onToolStateChanged(QStringLiteral("member"), true));
        QVERIFY(!controller.onRoomHotKeyRequested(QStringLiteral("F11")));
        QVERIFY(!scene.handleHotKeyEvent(QStringLiteral("F11")));
        QVERIFY(!scene.isFullScreenRequestBlocked());
    }

    void textNoticesOnlyWhilePrepared()
    {
        KivoRoomScene scene;
        QGraphicsView view(&scene);
        SceneController controller(&scene);
        // No onLoadScene() has run yet, so this notice is dropped, not kept for later: it does not
        // turn up in the records after the state becomes 3.
        controller.showTextHUD(QStringLiteral("early"));
        controller.onLoadScene(3);
        controller.showTextHUD(QStringLiteral("prepared"), true);
        // Going back from 3 to 2 still lets notices through, but 1 stops them again. Of the four
        // calls, those made at 3 and 2 are recorded.
        controller.onLoadScene(2);
        controller.showTextHUD(QStringLiteral("again"));
        controller.onLoadScene(1);
        controller.showTextHUD(QStringLiteral("entering"));
        const QList<KivoNoticeRecord> notices = KivoUtilsTesting::notices(QStringLiteral("text_hud"));
        // A failed QCOMPARE leaves the test function, so checking the size first protects the at()
        // calls below.
        QCOMPARE(notices.size(), 2);
        QCOMPARE(notices.at(0).text, QStringLiteral("prepared"));
        // The second argument of showTextHUD() decides the type: true is recorded as 1, and
        // leaving it out as 0.
        QCOMPARE(notices.at(0).type, 1);
        // The notice is aimed at the view showing the scene; the controller finds it through
        // scene(), as the test hands it no view.
        QCOMPARE(notices.at(0).target.data(), &view);
        QCOMPARE(notices.at(1).text, QStringLiteral("again"));
        QCOMPARE(notices.at(1).type, 0);
    }

    void progressNoticesPerObject()
    {
        KivoRoomScene scene;
        QGraphicsView view(&scene);
        SceneController controller(&scene);
        // Two hex digits per pointer byte: 8 * 2 = 16 digits on a 64-bit build, 4 * 2 = 8 on a
        // 32-bit one. The id must be padded to that full width, in lower case.
        const QString width = QString::number(sizeof(void *) * 2);
        QVERIFY(QRegularExpression(QStringLiteral("^0x[0-9a-f]{%1}_hud$").arg(width)).match(scene.hudId()).hasMatch());
        // Scene and controller need ids of their own, so that a progress notice of one can be told
        // from that of the other.
        QVERIFY(scene.hudId() != controller.hudId());
        scene.showProgressHUD(QStringLiteral("scene"));
        controller.showProgressHUD(QStringLiteral("controller"));
        const QList<KivoNoticeRecord> notices = KivoUtilsTesting::notices(QStringLiteral("progress_hud"));
        QCOMPARE(notices.size(), 2);
        QCOMPARE(notices.at(0).id, scene.hudId());
        QCOMPARE(notices.at(1).id, controller.hudId());
        // No view: nothing shown.
        KivoRoomScene alone;
        // This scene has no view to aim a notice at. The two HUD calls must simply do nothing, and
        // showDialog() must report false.
        alone.showProgressHUD(QStringLiteral("none"));
        alone.showTextHUD(QStringLiteral("none"), false);
        QVERIFY(!alone.showDialog(QStringLiteral("text"), {QStringLiteral("ok")}, QString(), QString(), QString(), {},
                                  false, {}));
        // Called without a kind, notices() covers the text notices too. The two records from above
        // are still the whole list, so none of the three calls on the lone scene added one.
        QCOMPARE(KivoUtilsTesting::notices().size(), 2);
    }

    void fullScreenDoubleClick()
    {
        KivoRoomScene scene;
        QGraphicsView view(&scene);
        view.resize(600, 400);
        scene.setSceneRect(0, 0, 600, 400);
        view.show();

        // No delete is needed: addWidget() below hands the widget to its proxy, and the scene owns
        // the proxy.
        auto *seats = new QWidget;
        seats->setObjectName(QStringLiteral("video_seats_view"));
        seats->resize(300, 200);
        // A view with its own scene inside an embedded widget. The outer scene has just one proxy
        // for the whole of it, so the nested button can be told from empty video area by looking
        // into the inner scene as well.
        auto *inner = new QGraphicsView(seats);
        inner->setGeometry(0, 0, 300, 200);
        auto *innerScene = new QGraphicsScene(0, 0, 300, 200, inner);
        inner->setScene(innerScene);
        QGraphicsProxyWidget *button = innerScene->addWidget(new QPushButton(QStringLiteral("mute")));
        // Covers 250..290 x 150..190 of the inner scene. That scene is as large as its view and
        // the proxy sits at 0,0, so the outer point (270, 170) falls in the middle of the button
        // and (50, 50) well away from it.
        button->setGeometry(QRectF(250, 150, 40, 40));
        QGraphicsProxyWidget *proxy = scene.addWidget(seats);
        proxy->setPos(0, 0);
        scene.addRect(400, 0, 100, 100)->setBrush(Qt::red);
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QSignalSpy requested(&scene, &KivoRoomScene::fullScreenStateRequest);
        // Empty area of the embedded view, left button, complete click: the case that asks for
        // full screen.
        doubleClick(&scene, &view, QPointF(50, 50), Qt::LeftButton);
        QCOMPARE(requested.count(), 1);
        doubleClick(&scene, &view, QPointF(270, 170), Qt::LeftButton); // on the nested button
        doubleClick(&scene, &view, QPointF(50, 50), Qt::RightButton);
        doubleClick(&scene, &view, QPointF(450, 50), Qt::LeftButton); // a plain item
        // Still 1 after three double clicks: on a nested control, with the right button, and on an
        // item that is not an embedded widget.
        QCOMPARE(requested.count(), 1);
        // The first click opened a document in the window above, which closed under the pointer.
        doubleClick(&scene, &view, QPointF(50, 50), Qt::LeftButton, false);
        // A double click whose first press the scene did not see must not ask for full screen.
        QCOMPARE(requested.count(), 1);
        // The complete click works again, so the refused one before it left nothing behind that
        // blocks later requests.
        doubleClick(&scene, &view, QPointF(50, 50), Qt::LeftButton);
        QCOMPARE(requested.count(), 2);

        BlockingScene blocked;
        QGraphicsView blockedView(&blocked);
        auto *zoom = new QWidget;
        zoom->setObjectName(QStringLiteral("zoom_widget"));
        zoom->resize(100, 100);
        blocked.addWidget(zoom);
        QSignalSpy blockedRequests(&blocked, &KivoRoomScene::fullScreenStateRequest);
        // The point lies inside the 100 x 100 widget. The view is not shown, which does not matter
        // as the events go directly to the scene.
        doubleClick(&blocked, &blockedView, QPointF(10, 10), Qt::LeftButton);
        QCOMPARE(blockedRequests.count(), 0);
    }

    // The first row is the one case where the area beneath the video stays unpainted. Each later
    // row changes exactly one condition of it and expects the background to be painted there
    // again.
    void backgroundLeavesOpaqueVideosOut_data()
    {
        QTest::addColumn<bool>("opaque");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<qreal>("opacity");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<bool>("faded");
        QTest::addColumn<bool>("filledBeneath");
        QTest::newRow("opaque video") << true << false << 1.0 << 1.0 << false << false;
        // WA_OpaquePaintEvent is the widget's promise to paint all its pixels. Without it the
        // background may show through and has to be there.
        QTest::newRow("video with a see-through viewport") << false << false << 1.0 << 1.0 << false << true;
        QTest::newRow("hidden video") << true << true << 1.0 << 1.0 << false << true;
        // A page at opacity 0.5 is blended with what lies beneath, so an unpainted area would
        // shine through even under an opaque video.
        QTest::newRow("half-transparent page") << true << false << 0.5 << 1.0 << false << true;
        QTest::newRow("scaled painting") << true << false << 1.0 << 2.0 << false << true;
        QTest::newRow("video with an opacity effect") << true << false << 1.0 << 1.0 << true << true;
    }

    void backgroundLeavesOpaqueVideosOut()
    {
        QFETCH(bool, opaque);
        QFETCH(bool, hidden);
        QFETCH(qreal, opacity);
        QFETCH(qreal, scale);
        QFETCH(bool, faded);
        QFETCH(bool, filledBeneath);

        PaintingScene scene;
        // Red marks what drawBackground() painted. The image starts out blue, so blue marks what
        // it left out.
        scene.setBackgroundBrush(Qt::red);
        auto *page = new QWidget;
        page->resize(200, 120);
        auto *video = new QGraphicsView(page);
        // Without a frame the viewport fills the whole 60 x 40 view; with one, the opaque area
        // would be smaller than the pixels checked below.
        video->setFrameShape(QFrame::NoFrame);
        video->setGeometry(20, 30, 60, 40);
        video->viewport()->setAttribute(Qt::WA_OpaquePaintEvent, opaque);
        // A child hidden explicitly stays hidden when its parent is shown, so embedding the page
        // does not bring the video back.
        video->setVisible(!hidden);
        if (faded)
            video->setGraphicsEffect(new QGraphicsOpacityEffect);
        QGraphicsProxyWidget *proxy = scene.addWidget(page);
        // Shifts the page: the video starts at 10 + 20 = 30 and 5 + 30 = 35 in the scene and ends
        // before 30 + 60 = 90 and 35 + 40 = 75.
        proxy->setPos(10, 5);
        proxy->setOpacity(opacity);

        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::blue);
        {
            QPainter painter(&image);
            // At scale 2 the 200 x 150 background fills the 400 x 300 image exactly; the points
            // checked below are scaled the same way.
            painter.scale(scale, scale);
            // Paints the background alone, not the items, so the video cannot colour the image
            // itself.
            scene.drawBackground(&painter, QRectF(0, 0, 200, 150));
        }
        // Beneath the video (scene 30..90 x 35..75), at its edges and beside it.
        const QColor beneath = filledBeneath ? QColor(Qt::red) : QColor(Qt::blue);
        // The first and last pixel inside the video and one in its middle. The far edges are
        // exclusive, hence 89 and 74.
        for (const QPoint &at : {QPoint(30, 35), QPoint(89, 74), QPoint(60, 50)})
            QCOMPARE(image.pixelColor(at * scale), beneath);
        // One pixel left of the video, the first to its right and the first below, then one point
        // off the page and one elsewhere on it. An area left out one pixel too large fails here.
        for (const QPoint &at : {QPoint(29, 35), QPoint(90, 74), QPoint(60, 75), QPoint(5, 5), QPoint(150, 100)})
            QCOMPARE(image.pixelColor(at * scale), QColor(Qt::red));
    }

    void backgroundFollowsVideosComingAndGoing()
    {
        PaintingScene scene;
        scene.setBackgroundBrush(Qt::red);
        auto *page = new QWidget;
        page->resize(300, 120);
        const auto addVideo = [](QWidget *parent, const QRect &geometry) {
            auto *video = new QGraphicsView(parent);
            video->setFrameShape(QFrame::NoFrame);
            video->setGeometry(geometry);
            video->viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
            // A child added to a parent that is already visible stays hidden until shown, which
            // matters for the video added later.
            video->show();
            return video;
        };
        QGraphicsView *first = addVideo(page, QRect(0, 0, 50, 50));
        scene.addWidget(page);
        // Paints into a fresh image each time, so a result reflects the widgets as they are at
        // that call and not an earlier painting.
        const auto filled = [&scene](const QPoint &at) {
            QImage image(300, 120, QImage::Format_RGB32);
            image.fill(Qt::blue);
            QPainter painter(&image);
            scene.drawBackground(&painter, QRectF(0, 0, 300, 120));
            return image.pixelColor(at) == QColor(Qt::red);
        };
        QVERIFY(!filled(QPoint(10, 10)));
        QVERIFY(filled(QPoint(110, 10)));
        // A seat's video added later, deep inside: left out beneath it too.
        auto *seat = new QWidget(page);
        // The seat starts at x = 100 and its video at its corner, so the video covers 100..150 x
        // 0..50 of the scene, with the probe point (110, 10) inside.
        seat->setGeometry(100, 0, 100, 100);
        seat->show();
        QGraphicsView *second = addVideo(seat, QRect(0, 0, 50, 50));
        QVERIFY(!filled(QPoint(110, 10)));
        // Gone, or moved elsewhere: filled again.
        delete first;
        QVERIFY(filled(QPoint(10, 10)));
        QWidget elsewhere;
        // Moves the video to a window outside the scene, so the page must no longer count it
        // although the object lives on.
        second->setParent(&elsewhere);
        QVERIFY(filled(QPoint(110, 10)));
        second->setParent(seat);
        // setParent() hides a widget, so it must be shown again before it can cover the
        // background.
        second->show();
        QVERIFY(!filled(QPoint(110, 10)));
    }

    void parentWindow()
    {
        KivoRoomScene scene;
        QGraphicsView view(&scene);
        SceneController controller(&scene);
        // On the heap because it is deleted in mid-test, to see how the controller takes the end
        // of a former parent window.
        auto *first = new QWidget;
        QWidget second;
        KivoIndicatorWrapper::DialogParam param;
        // The name is what hasDialog() looks the dialog up by.
        param.dialogName = QStringLiteral("sharing_confirm");
        KivoIndicatorWrapper::showDialog(&view, QStringLiteral("share?"), {QStringLiteral("ok")}, {}, param);
        QVERIFY(KivoIndicatorWrapper::hasDialog(&view, QStringLiteral("sharing_confirm")));
        // Changing the parent window closes the dialog open on the scene's view, even when there
        // was no parent before.
        controller.setParentWindow(first);
        QVERIFY(!KivoIndicatorWrapper::hasDialog(&view, QStringLiteral("sharing_confirm")));

        // Put up again, since the change above closed it; otherwise the check for the unchanged
        // window would have nothing to find.
        KivoIndicatorWrapper::showDialog(&view, QStringLiteral("share?"), {QStringLiteral("ok")}, {}, param);
        controller.setParentWindow(first); // the same window: nothing happens
        QVERIFY(KivoIndicatorWrapper::hasDialog(&view, QStringLiteral("sharing_confirm")));
        controller.setParentWindow(&second);
        QVERIFY(!KivoIndicatorWrapper::hasDialog(&view, QStringLiteral("sharing_confirm")));
        QCOMPARE(controller.parentWindow(), &second);

        // Destroying a window that is no longer the parent changes nothing; the parent's does.
        delete first;
        QCOMPARE(controller.parentWindow(), &second);
        auto *third = new QWidget;
        controller.setParentWindow(third);
        delete third;
        // The controller must notice the end of its current parent and return null instead of a
        // dangling pointer.
        QVERIFY(!controller.parentWindow());
    }
};

QTEST_MAIN(TestKivoRoomScene)
#include "tst_kivoroomscene.moc"
