// The whiteboard library's canvases on its test face: requests answer once, later; canvases are
// kept by name; removals are announced; scripted failures; drawing, undo and clearing.

#include "platform/kivowhiteboard/kivowhiteboardcanvas.h"
#include "platform/kivowhiteboard/kivowhiteboardmanager.h"
#include "platform/kivowhiteboard/testing/kivowhiteboardtesting.h"
#include "platform/oscompat/kivotimescale.h"
#include "tests/platform/kivowhiteboard/kivowhiteboardmouse.h"

#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsTextItem>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Collects the answer to one request. The callback from reply() keeps a pointer to this object, so
// the object must stay in place and outlive the answer. The error starts at -1 so that an answer
// that never came cannot pass for success, which is 0.
struct WhiteboardAnswer
{
    bool answered = false;
    int error = -1;
    quint64 id = 0;
    QString name;
    KivoWhiteboardManager::CanvasReply reply()
    {
        return [this](int e, quint64 i, QString n) {
            // A second answer fails the test here, and because QVERIFY returns from the lambda,
            // the values of the first answer are kept.
            QVERIFY(!answered);
            answered = true;
            error = e;
            id = i;
            name = n;
        };
    }
};

// One instance serves all tests, so canvases and settings would carry over from one to the next if
// init() did not clear them.
KivoWhiteboardManager *boards()
{
    return KivoWhiteboardManager::instance();
}

} // namespace

class TestKivoWhiteboardManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kivoSetTimeScale(0.01); }

    void init()
    {
        KivoWhiteboardTesting::reset();
        // Drawing permission is switched on again because a test that stops half-way could leave
        // it off. The journal is cleared last, so that entries made by these calls cannot come
        // before the createCanvas entry that createAndDestroy() expects first.
        boards()->uninitialize(false);
        boards()->enableOperate(true);
        KivoWhiteboardTesting::clearJournal();
    }

    void createAndDestroy()
    {
        QSignalSpy removed(boards(), &KivoWhiteboardManager::canvasRemoved);
        WhiteboardAnswer created;
        QVERIFY(boards()->createCanvas(QStringLiteral("Canvas_a"), 1, QSize(6400, 720), true, created.reply()));
        // Answered later, never inside the call.
        QVERIFY(!created.answered);
        // The name is not known to the manager either until the answer has come.
        QVERIFY(!boards()->queryCanvas(QStringLiteral("Canvas_a")));
        QTRY_VERIFY(created.answered);
        QCOMPARE(created.error, 0);
        QCOMPARE(created.name, QStringLiteral("Canvas_a"));
        const WhiteboardCanvas canvas = boards()->queryCanvas(QStringLiteral("Canvas_a"));
        QVERIFY(canvas);
        QCOMPARE(canvas->id(), created.id);
        QCOMPARE(canvas->aspectRatio(), QSize(6400, 720));
        QVERIFY(canvas->isBlank());

        // The same name again is the same canvas.
        WhiteboardAnswer again;
        // The different size and flag do not lead to a second canvas: the request succeeds and
        // answers with the first one's id.
        QVERIFY(boards()->createCanvas(QStringLiteral("Canvas_a"), 1, QSize(100, 100), false, again.reply()));
        QTRY_VERIFY(again.answered);
        QCOMPARE(again.error, 0);
        QCOMPARE(again.id, created.id);

        WhiteboardAnswer destroyed;
        QVERIFY(boards()->destroyCanvas(QStringLiteral("Canvas_a"), destroyed.reply()));
        QTRY_VERIFY(destroyed.answered);
        QCOMPARE(destroyed.error, 0);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.first(), QVariantList({0, QStringLiteral("Canvas_a")}));
        QVERIFY(!boards()->queryCanvas(QStringLiteral("Canvas_a")));

        // Gone already.
        WhiteboardAnswer gone;
        // Destroying a missing canvas is still accepted as a request, so the call returns true and
        // the error comes through the answer. No second removal is announced.
        QVERIFY(boards()->destroyCanvas(QStringLiteral("Canvas_a"), gone.reply()));
        QTRY_VERIFY(gone.answered);
        QCOMPARE(gone.error, kKivoWhiteboardErrorCanvasGone);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(KivoWhiteboardTesting::journal().first(), QStringLiteral("createCanvas(Canvas_a, 1, 6400x720, 1)"));
    }

    // Two kinds of failure are told apart. When started is false, createCanvas() returns false and
    // no answer follows, so the error column is unused. When it is true, the request is accepted
    // and the error arrives in the answer.
    void refusedAndFailedRequests_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<uint>("mode");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("started");
        QTest::addColumn<int>("error");
        QTest::newRow("no name") << QString() << 1u << QSize(10, 10) << QString() << false << 0;
        QTest::newRow("empty size") << "c" << 1u << QSize(0, 10) << QString() << true
                                    << kKivoWhiteboardErrorInvalidParam;
        QTest::newRow("unknown mode") << "c" << 3u << QSize(10, 10) << QString() << true
                                      << kKivoWhiteboardErrorInvalidParam;
        // The 42 must match the code that the test body passes to replyError().
        QTest::newRow("scripted error") << "c" << 1u << QSize(10, 10) << "error" << true << 42;
        QTest::newRow("refused") << "c" << 1u << QSize(10, 10) << "refuse" << false << 0;
    }

    void refusedAndFailedRequests()
    {
        QFETCH(QString, name);
        QFETCH(uint, mode);
        QFETCH(QSize, size);
        QFETCH(QString, script);
        QFETCH(bool, started);
        QFETCH(int, error);
        if (script == QLatin1String("error"))
            KivoWhiteboardTesting::replyError(QStringLiteral("createCanvas"), 42);
        else if (script == QLatin1String("refuse"))
            KivoWhiteboardTesting::refuse(QStringLiteral("createCanvas"));
        WhiteboardAnswer answer;
        // Has to come before the request: the answer then waits for pump(), which returns how many
        // it delivered. A result of 0 for a request that did not start shows that nothing was left
        // queued.
        KivoWhiteboardTesting::setDeterministic(true);
        QCOMPARE(boards()->createCanvas(name, mode, size, false, answer.reply()), started);
        QCOMPARE(KivoWhiteboardTesting::pump(), started ? 1 : 0);
        QCOMPARE(answer.answered, started);
        if (started) {
            // Checked only for started requests, since otherwise the fields still hold their
            // initial values.
            QCOMPARE(answer.error, error);
            QCOMPARE(answer.id, 0u);
        }
        // Whichever way the request failed, no canvas may stay registered under any name.
        QVERIFY(boards()->canvasNames().isEmpty());
    }

    void canvasesOfOtherMembers()
    {
        QSignalSpy removed(boards(), &KivoWhiteboardManager::canvasRemoved);
        // The canvas appears without any createCanvas() call here, yet it is found by name like
        // the others.
        QVERIFY(KivoWhiteboardTesting::injectCanvas(QStringLiteral("Canvas_doc"), QSize(1280, 720), false));
        QVERIFY(boards()->queryCanvas(QStringLiteral("Canvas_doc")));
        QVERIFY(KivoWhiteboardTesting::injectCanvasRemoved(QStringLiteral("Canvas_doc")));
        // The second removal is refused and stays silent, so the signal count remains 1.
        QVERIFY(!KivoWhiteboardTesting::injectCanvasRemoved(QStringLiteral("Canvas_doc")));
        QCOMPARE(removed.count(), 1);

        // Leaving the room closes the canvases without announcing each.
        QVERIFY(KivoWhiteboardTesting::injectCanvas(QStringLiteral("Canvas_b"), QSize(10, 10), true));
        boards()->uninitialize(true);
        QVERIFY(!boards()->queryCanvas(QStringLiteral("Canvas_b")));
        QCOMPARE(removed.count(), 1);
    }

    void drawingFollowsTheSettings()
    {
        QVERIFY(KivoWhiteboardTesting::injectCanvas(QStringLiteral("Canvas_draw"), QSize(1000, 1000), true));
        const WhiteboardCanvas canvas = boards()->queryCanvas(QStringLiteral("Canvas_draw"));
        // A graphic is chosen, but the mode decides first: in select mode the stroke adds nothing.
        boards()->setOperationMode(kKivoWhiteboardModeSelect);
        boards()->setCurrentGraphic(kKivoWhiteboardGraphicPath);
        kivoCanvasStroke(canvas.data(), QPointF(10, 10), QPointF(50, 50));
        QVERIFY(canvas->graphics().isEmpty());

        boards()->setOperationMode(kKivoWhiteboardModeDraw);
        // Colour and size are stored per kind of graphic, so they can be set while the pen is
        // still current and take effect when the rectangle is drawn later.
        boards()->setGraphicColor(kKivoWhiteboardGraphicRect, QColor(Qt::blue));
        boards()->setGraphicSize(kKivoWhiteboardGraphicRect, 5);
        kivoCanvasStroke(canvas.data(), QPointF(10, 10), QPointF(50, 50));
        // A pen stroke starts where it is pressed, not at the canvas's corner.
        auto *stroke = dynamic_cast<QGraphicsPathItem *>(canvas->graphics().value(0));
        // value(0) gives null for an empty list, so a missing stroke fails here instead of
        // crashing.
        QVERIFY(stroke);
        // One element per mouse event: the press at (10, 10), the move at (30, 30) and the release
        // at (50, 50).
        QCOMPARE(stroke->path().elementCount(), 3);
        QCOMPARE(QPointF(stroke->path().elementAt(0)), QPointF(10, 10));
        QVERIFY(stroke->path().elementAt(0).isMoveTo());
        QCOMPARE(stroke->path().currentPosition(), QPointF(50, 50));
        boards()->setCurrentGraphic(kKivoWhiteboardGraphicRect);
        kivoCanvasStroke(canvas.data(), QPointF(300, 300), QPointF(200, 250));
        QCOMPARE(canvas->graphics().size(), 2);
        auto *rect = dynamic_cast<QGraphicsRectItem *>(canvas->graphics().last());
        QVERIFY(rect);
        // Drawn from bottom right to top left, the rectangle is still stored with positive sides:
        // left 200, top 250, width 300 - 200 = 100, height 300 - 250 = 50.
        QCOMPARE(rect->rect(), QRectF(200, 250, 100, 50));
        QCOMPARE(rect->pen().color(), QColor(Qt::blue));
        QCOMPARE(rect->pen().width(), 5);

        // A member who may not draw draws nothing.
        boards()->enableOperate(false);
        QVERIFY(!boards()->isOperateEnabled());
        kivoCanvasStroke(canvas.data(), QPointF(600, 600), QPointF(700, 700));
        QCOMPARE(canvas->graphics().size(), 2);
        boards()->enableOperate(true);

        boards()->setCurrentGraphic(kKivoWhiteboardGraphicText);
        // A press alone begins a text, and the text counts as a graphic at once, before anything
        // is typed.
        kivoCanvasMouse(canvas.data(), QEvent::GraphicsSceneMousePress, QPointF(400, 400));
        QVERIFY(canvas->isDrawingText());
        QCOMPARE(canvas->graphics().size(), 3);

        // Erasing removes the shape under the pointer; undo the last step; clearing the rest.
        boards()->setOperationMode(kKivoWhiteboardModeErase);
        // The point is the centre of the rectangle, 200 + 100 / 2 and 250 + 50 / 2, so the pen
        // stroke and the text remain.
        kivoCanvasMouse(canvas.data(), QEvent::GraphicsSceneMousePress, QPointF(250, 275));
        QCOMPARE(canvas->graphics().size(), 2);
        // Undo takes away the text and does not bring back the erased rectangle, which is why the
        // pen stroke is the one left.
        canvas->undo();
        QCOMPARE(canvas->graphics().size(), 1);
        QVERIFY(dynamic_cast<QGraphicsPathItem *>(canvas->graphics().first()));
        // Called on the manager, not the canvas, and it still empties the canvas. The scene's own
        // item list is checked too, so that no helper item stays behind.
        boards()->clearGraphics();
        QVERIFY(canvas->graphics().isEmpty());
        QVERIFY(canvas->items().isEmpty());
        QVERIFY(KivoWhiteboardTesting::journal().contains(QStringLiteral("setOperationMode(3)")));
    }
};

QTEST_MAIN(TestKivoWhiteboardManager)
#include "tst_kivowhiteboardmanager.moc"
