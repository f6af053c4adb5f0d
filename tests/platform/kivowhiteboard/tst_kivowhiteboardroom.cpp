// The whiteboard library keeps its drawings in the room: a canvas closed and made again under its
// name, or made again after the meeting was left and entered anew, shows the drawing, in the
// order drawn, and undo and the eraser go on across that; the canvases another member's modules
// show exist here too, with their drawing, until the last module showing them goes; undo takes back only the member's own
// drawings, a drawing the room refuses to keep is taken off, and a removal the room refuses shows the drawing again; an open canvas follows the
// others' changes without losing the member's own work; a cleared canvas stays clear when made
// again, while a canvas dropped here only loads the room's drawing again; drawings the room hands over that make
// no sense are left out, and a text is shown as plain text.

#include "platform/kivoroomengine/kivocanvasitemmanager.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "platform/kivowhiteboard/kivowhiteboardcanvas.h"
#include "platform/kivowhiteboard/kivowhiteboardmanager.h"
#include "platform/kivowhiteboard/testing/kivowhiteboardtesting.h"
#include "platform/oscompat/kivotimescale.h"
#include "tests/support/kivologcapture.h"
#include "tests/platform/kivowhiteboard/kivowhiteboardmouse.h"

#include <QApplication>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsTextItem>
#include <QSignalSpy>
#include <QTextCursor>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

KivoWhiteboardManager *boards()
{
    return KivoWhiteboardManager::instance();
}

// The canvas `name` made through the library, once its answer came; null on failure.
WhiteboardCanvas makeCanvas(const QString &name)
{
    int error = -1;
    if (!boards()->createCanvas(name, 1, QSize(1280, 720), false, [&](int e, quint64, QString) { error = e; }))
        return WhiteboardCanvas();
    if (!QTest::qWaitFor([&] { return error != -1; }, 5000) || error != 0)
        return WhiteboardCanvas();
    return boards()->queryCanvas(name);
}

bool closeCanvas(const QString &name)
{
    int error = -1;
    return boards()->destroyCanvas(name, [&](int e, quint64, QString) { error = e; })
           && QTest::qWaitFor([&] { return error != -1; }, 5000) && error == 0;
}

// Kinds of the canvas's drawings in order: "path", "rect", "ellipse", "text:<text>".
QStringList kinds(const WhiteboardCanvas &canvas)
{
    QStringList out;
    for (QGraphicsItem *item : canvas->graphics()) {
        if (auto *text = qgraphicsitem_cast<QGraphicsTextItem *>(item))
            out << QStringLiteral("text:") + text->toPlainText();
        else if (qgraphicsitem_cast<QGraphicsPathItem *>(item))
            out << QStringLiteral("path");
        else if (qgraphicsitem_cast<QGraphicsRectItem *>(item))
            out << QStringLiteral("rect");
        else if (qgraphicsitem_cast<QGraphicsEllipseItem *>(item))
            out << QStringLiteral("ellipse");
        else
            out << QStringLiteral("?");
    }
    return out;
}

// Another member's drawings as the room keeps them.
QVariantMap othersPath(const QString &id)
{
    return {{"id", id}, {"type", 1}, {"color", "#ff000000"}, {"size", 3}, {"points", QVariantList{0, 0, 10, 10}}};
}

QVariantMap othersRect(const QString &id)
{
    return {{"id", id}, {"type", 8}, {"color", "#ffff0000"}, {"size", 2}, {"rect", QVariantList{5, 5, 40, 30}}};
}

QVariantMap othersText(const QString &id, const QString &text)
{
    return {{"id", id}, {"type", 2}, {"color", "#ff000000"}, {"size", 16}, {"text", text}, {"pos", QVariantList{50, 50}}};
}

QStringList idsShown(const WhiteboardCanvas &canvas)
{
    QStringList ids;
    for (QGraphicsItem *item : canvas->graphics())
        ids << KivoWhiteboardCanvas::graphicId(item);
    return ids;
}

} // namespace

class TestKivoWhiteboardRoom : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<KivoRoomEngine> m_engine;

    // A meeting's engine in room "r1", attached to the library as the room service does.
    bool enterMeeting()
    {
        m_engine = std::make_unique<KivoRoomEngine>();
        QSignalSpy entered(m_engine->roomManager(), &KivoRoomManager::enterResult);
        if (!m_engine->roomManager()->enter(QStringLiteral("r1"), QStringLiteral("Weekly"), QStringLiteral("me"),
                                            QStringLiteral("Me"), KivoUserRoleHost)
            || !entered.wait(30000) || entered.at(0).at(0).toInt() != 0)
            return false;
        boards()->attachRoom(m_engine->canvasItemManager());
        return true;
    }

    void leaveMeeting()
    {
        boards()->uninitialize(false);
        m_engine.reset();
    }

    // Waits until the room answered everything asked before (its answers come in order).
    bool roomAnswered()
    {
        bool answered = false;
        return m_engine->canvasItemManager()->getItems(QStringLiteral("any"),
                                                       [&](uint, int, QList<QVariantMap>) { answered = true; })
               && QTest::qWaitFor([&] { return answered; }, 5000);
    }

    // The canvas `name` made, with what the room keeps for it shown; null on failure.
    WhiteboardCanvas openedCanvas(const QString &name)
    {
        WhiteboardCanvas canvas = makeCanvas(name);
        return canvas && roomAnswered() ? canvas : WhiteboardCanvas();
    }

    QStringList roomKinds(const QString &canvas) const
    {
        QStringList out;
        for (const QVariantMap &item : KivoRoomEngineTesting::instance()->canvasItems(canvas))
            out << item.value(QStringLiteral("type")).toString();
        return out;
    }

private slots:
    void initTestCase()
    {
        kivoSetTimeScale(0.01);
        KivoRoomEngine::registerMetaType();
        KivoRoomEngineTesting::instance();
    }

    void init()
    {
        KivoWhiteboardTesting::reset();
        KivoRoomEngineTesting::instance()->clearScripts();
        KivoRoomEngineTesting::forgetCanvasItems();
        boards()->enableOperate(true);
        boards()->setOperationMode(kKivoWhiteboardModeDraw);
        QVERIFY(enterMeeting());
    }

    void cleanup() { leaveMeeting(); }

    void drawingComesBackWhenTheCanvasIsMadeAgain()
    {
        WhiteboardCanvas canvas = makeCanvas(QStringLiteral("doc-1"));
        QVERIFY(canvas);
        boards()->setCurrentGraphic(kKivoWhiteboardGraphicPath);
        kivoCanvasStroke(canvas.data(), QPointF(10, 10), QPointF(60, 80));
        boards()->setCurrentGraphic(kKivoWhiteboardGraphicRect);
        boards()->setGraphicColor(kKivoWhiteboardGraphicRect, QColor(Qt::blue));
        boards()->setGraphicSize(kKivoWhiteboardGraphicRect, 5);
        kivoCanvasStroke(canvas.data(), QPointF(300, 300), QPointF(200, 250));
        boards()->setCurrentGraphic(kKivoWhiteboardGraphicText);
        kivoCanvasMouse(canvas.data(), QEvent::GraphicsSceneMousePress, QPointF(400, 400));
        auto *text = qgraphicsitem_cast<QGraphicsTextItem *>(canvas->graphics().last());
        QVERIFY(text);
        text->textCursor().insertText(QStringLiteral("note"));
        QTRY_COMPARE(roomKinds(QStringLiteral("doc-1")), (QStringList{"1", "8", "2"}));
        const QVariantMap rectKept = KivoRoomEngineTesting::instance()->canvasItems(QStringLiteral("doc-1")).at(1);
        QCOMPARE(rectKept.value(QStringLiteral("size")).toInt(), 5);

        // Closed: the canvas goes, the room keeps the drawing; made again, it shows it.
        canvas.reset();
        text = nullptr;
        QVERIFY(closeCanvas(QStringLiteral("doc-1")));
        QVERIFY(!boards()->queryCanvas(QStringLiteral("doc-1")));
        canvas = makeCanvas(QStringLiteral("doc-1"));
        QVERIFY(canvas);
        QTRY_COMPARE(kinds(canvas), (QStringList{"path", "rect", "text:note"}));
        auto *rect = qgraphicsitem_cast<QGraphicsRectItem *>(canvas->graphics().at(1));
        QCOMPARE(rect->rect(), QRectF(200, 250, 100, 50));
        QCOMPARE(rect->pen().color(), QColor(Qt::blue));
        QCOMPARE(rect->pen().width(), 5);
        // Another canvas name has its own drawing (none).
        const WhiteboardCanvas other = makeCanvas(QStringLiteral("Canvas_2_me"));
        QVERIFY(other);
        QVERIFY(other->graphics().isEmpty());

        // Undo goes on across it, in the room too; so does the eraser.
        canvas->undo();
        QCOMPARE(kinds(canvas), (QStringList{"path", "rect"}));
        QTRY_COMPARE(roomKinds(QStringLiteral("doc-1")), (QStringList{"1", "8"}));
        boards()->setOperationMode(kKivoWhiteboardModeErase);
        kivoCanvasMouse(canvas.data(), QEvent::GraphicsSceneMousePress, QPointF(250, 275));
        QCOMPARE(kinds(canvas), QStringList{"path"});
        QTRY_COMPARE(roomKinds(QStringLiteral("doc-1")), QStringList{"1"});
    }

    void drawingComesBackAfterEnteringTheMeetingAgain()
    {
        WhiteboardCanvas canvas = makeCanvas(QStringLiteral("Canvas_1_me"));
        QVERIFY(canvas);
        boards()->setCurrentGraphic(kKivoWhiteboardGraphicEllipse);
        kivoCanvasStroke(canvas.data(), QPointF(10, 10), QPointF(90, 50));
        boards()->setCurrentGraphic(kKivoWhiteboardGraphicPath);
        kivoCanvasStroke(canvas.data(), QPointF(100, 100), QPointF(150, 120));
        QTRY_COMPARE(roomKinds(QStringLiteral("Canvas_1_me")), (QStringList{"16", "1"}));
        canvas.reset();

        leaveMeeting();
        QVERIFY(boards()->canvasNames().isEmpty());
        QVERIFY(enterMeeting());
        canvas = makeCanvas(QStringLiteral("Canvas_1_me"));
        QVERIFY(canvas);
        QTRY_COMPARE(kinds(canvas), (QStringList{"ellipse", "path"}));
        canvas->undo();
        canvas->undo();
        QVERIFY(canvas->graphics().isEmpty());
        QTRY_VERIFY(KivoRoomEngineTesting::instance()->canvasItems(QStringLiteral("Canvas_1_me")).isEmpty());
    }

    // As the meeting window closes after the meeting was left: the stroke in hand ends, a late
    // refresh loads the canvas again; the room answers the stroke outside the meeting.
    void requestsCutShortByLeavingAreNoFault()
    {
        KivoLogCapture log;
        WhiteboardCanvas canvas = openedCanvas(QStringLiteral("doc-6"));
        QVERIFY(canvas);
        boards()->setCurrentGraphic(kKivoWhiteboardGraphicPath);
        kivoCanvasStroke(canvas.data(), QPointF(10, 10), QPointF(60, 80));
        QTRY_COMPARE(roomKinds(QStringLiteral("doc-6")), QStringList{"1"});
        kivoCanvasMouse(canvas.data(), QEvent::GraphicsSceneMousePress, QPointF(100, 100));
        kivoCanvasMouse(canvas.data(), QEvent::GraphicsSceneMouseMove, QPointF(120, 110));
        QSignalSpy left(m_engine->roomManager(), &KivoRoomManager::leaveResult);
        QVERIFY(m_engine->roomManager()->leave(QStringLiteral("bye"), false));
        QVERIFY(left.wait(5000));
        QCOMPARE(left.at(0).at(0).toInt(), 0);

        canvas->abortDrawing();
        canvas->loadGraphics();
        QVERIFY(roomAnswered());
        QCOMPARE(log.matching(QStringLiteral("[ERROR][Whiteboard]")), QStringList());
        QVERIFY(log.contains(QStringLiteral("not kept, the meeting was left")));
    }

    void drawingMadeBeforeTheRoomAnswersStaysLast()
    {
        KivoRoomEngineTesting *face = KivoRoomEngineTesting::instance();
        face->seedCanvasItems(QStringLiteral("doc-2"),
                              {QVariantMap{{"id", "old"}, {"type", 8}, {"color", "#ff0000ff"}, {"size", 2},
                                           {"rect", QVariantList{1, 2, 3, 4}}}});
        face->replyNever(KivoRoomOperations::CanvasGetItems);
        WhiteboardCanvas canvas = makeCanvas(QStringLiteral("doc-2"));
        QVERIFY(canvas);
        boards()->setCurrentGraphic(kKivoWhiteboardGraphicPath);
        kivoCanvasStroke(canvas.data(), QPointF(10, 10), QPointF(60, 80));
        QCOMPARE(kinds(canvas), QStringList{"path"});
        face->clearScript(KivoRoomOperations::CanvasGetItems);
        canvas->loadGraphics();
        QVERIFY(roomAnswered());
        QCOMPARE(kinds(canvas), (QStringList{"rect", "path"}));
        // Loading again adds nothing twice.
        canvas->loadGraphics();
        QVERIFY(roomAnswered());
        QCOMPARE(kinds(canvas), (QStringList{"rect", "path"}));
        QCOMPARE(canvas->items().size(), 2);
    }

    // After a gap (the room waited, or the room was attached anew) the canvas may have missed
    // the others' changes: the next load reads the room again and shows them.
    void loadAfterAGapReadsTheRoomAgain_data()
    {
        QTest::addColumn<bool>("waited");
        QTest::newRow("room waited") << true;
        QTest::newRow("room attached again") << false;
    }

    void loadAfterAGapReadsTheRoomAgain()
    {
        QFETCH(bool, waited);
        KivoRoomEngineTesting *face = KivoRoomEngineTesting::instance();
        const QString name = QStringLiteral("Canvas_3_other");
        WhiteboardCanvas canvas = openedCanvas(name);
        QVERIFY(canvas);
        // In step: loading again does not read the room.
        const int reads = face->callCount(KivoRoomOperations::CanvasGetItems);
        canvas->loadGraphics();
        QCOMPARE(face->callCount(KivoRoomOperations::CanvasGetItems), reads);

        if (waited)
            canvas->onWaitStateChanged(true);
        // Drawn by another member while this canvas heard nothing of it.
        QVERIFY(face->seedCanvasItems(name, {othersRect(QStringLiteral("missed"))}));
        QVERIFY(canvas->graphics().isEmpty());
        if (waited)
            canvas->onWaitStateChanged(false);
        else
            boards()->attachRoom(m_engine->canvasItemManager());
        canvas->loadGraphics();
        QVERIFY(roomAnswered());
        QCOMPARE(idsShown(canvas), QStringList{"missed"});
        QCOMPARE(face->callCount(KivoRoomOperations::CanvasGetItems), reads + 2);
    }

    // An open canvas follows what another member draws, writes, undoes and clears, at once,
    // without reading the room again and without sending anything back.
    // Another member's whiteboard and document canvas appear with their modules, with the size,
    // kind and drawing the room has, found too by a member that enters later; they go with the
    // last module that shows them. The member's own canvas stays its own to end.
    void canvasesOfTheOthersComeAndGoWithTheirModules()
    {
        KivoRoomEngineTesting *face = KivoRoomEngineTesting::instance();
        const auto module = [](const QString &content) {
            return QVariantMap{{kKivoSharingModuleType, kKivoSharingModuleTypeCourseware},
                               {kKivoSharingModuleSubType, kKivoSharingModuleSubTypeCourseware},
                               {kKivoSharingModuleContent, content}};
        };
        const QString boardName = QStringLiteral("Canvas_1_other");
        QVERIFY(face->seedCanvasItems(boardName, {othersPath(QStringLiteral("o1"))}));
        QSignalSpy removed(boards(), &KivoWhiteboardManager::canvasRemoved);
        const quint64 board = face->injectModuleAdded(
            module(QStringLiteral(R"({"whiteboard_metadata":{"canvas_name":"Canvas_1_other","width":6400,"height":720}})")),
            QStringLiteral("other"));
        QVERIFY(board);
        WhiteboardCanvas shown = boards()->queryCanvas(boardName);
        QVERIFY(shown);
        QCOMPARE(shown->aspectRatio(), QSize(6400, 720));
        QVERIFY(shown->isBlank());
        QVERIFY(roomAnswered());
        QTRY_COMPARE(idsShown(shown), QStringList{"o1"});
        const quint64 document = face->injectModuleAdded(
            module(QStringLiteral(R"({"file_metadata":{"file_id":"d1"},"whiteboard_metadata":{"canvas_name":"d1"}})")),
            QStringLiteral("other"));
        QVERIFY(document);
        QVERIFY(boards()->queryCanvas(QStringLiteral("d1")));
        QVERIFY(!boards()->queryCanvas(QStringLiteral("d1"))->isBlank());
        QCOMPARE(boards()->queryCanvas(QStringLiteral("d1"))->aspectRatio(), QSize(1280, 720));

        // The own whiteboard, with its module: it does not go with the module.
        QVERIFY(openedCanvas(QStringLiteral("Canvas_2_me")));
        const quint64 own = face->injectModuleAdded(
            module(QStringLiteral(R"({"whiteboard_metadata":{"canvas_name":"Canvas_2_me","width":6400,"height":720}})")),
            QStringLiteral("me"));
        QVERIFY(face->injectModuleRemoved(own));
        QVERIFY(boards()->queryCanvas(QStringLiteral("Canvas_2_me")));
        QCOMPARE(removed.count(), 0);

        // A member that enters now finds both of the others' canvases at once.
        boards()->uninitialize(false);
        QVERIFY(!boards()->queryCanvas(boardName));
        boards()->attachRoom(m_engine->canvasItemManager());
        QVERIFY(boards()->queryCanvas(boardName));
        QVERIFY(boards()->queryCanvas(QStringLiteral("d1")));

        QVERIFY(face->injectModuleRemoved(board));
        QVERIFY(!boards()->queryCanvas(boardName));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(0).toInt(), 0);
        QCOMPARE(removed.at(0).at(1).toString(), boardName);
        QVERIFY(boards()->queryCanvas(QStringLiteral("d1")));
        // Its drawing stays in the room.
        QCOMPARE(face->canvasItems(boardName).size(), 1);
        QVERIFY(face->injectModuleRemoved(document));
        QVERIFY(!boards()->queryCanvas(QStringLiteral("d1")));
        QCOMPARE(removed.count(), 2);
    }

    void openCanvasFollowsTheOthers()
    {
        KivoRoomEngineTesting *face = KivoRoomEngineTesting::instance();
        const QString name = QStringLiteral("Canvas_1_other");
        WhiteboardCanvas canvas = openedCanvas(name);
        QVERIFY(canvas);
        const int loads = canvas->loadCount();
        const int reads = face->callCount(KivoRoomOperations::CanvasGetItems);
        const int puts = face->callCount(KivoRoomOperations::CanvasPutItem);
        const int removals = face->callCount(KivoRoomOperations::CanvasRemoveItem);

        const QVariantMap p1 = othersPath(QStringLiteral("o1"));
        const QVariantMap r1 = othersRect(QStringLiteral("o2"));
        QVERIFY(face->injectCanvasItems(name, {p1}));
        QCOMPARE(kinds(canvas), QStringList{"path"});
        QVERIFY(face->injectCanvasItems(name, {p1, r1}));
        QCOMPARE(kinds(canvas), (QStringList{"path", "rect"}));
        // A text being written grows in place.
        QVERIFY(face->injectCanvasItems(name, {p1, r1, othersText(QStringLiteral("t"), QStringLiteral("ab"))}));
        QVERIFY(face->injectCanvasItems(name, {p1, r1, othersText(QStringLiteral("t"), QStringLiteral("abc"))}));
        QCOMPARE(kinds(canvas), (QStringList{"path", "rect", "text:abc"}));
        QCOMPARE(canvas->items().size(), 3);
        // Undone, then cleared.
        QVERIFY(face->injectCanvasItems(name, {p1, othersText(QStringLiteral("t"), QStringLiteral("abc"))}));
        QCOMPARE(kinds(canvas), (QStringList{"path", "text:abc"}));
        QVERIFY(face->injectCanvasItems(name, {}));
        QVERIFY(canvas->graphics().isEmpty());
        QVERIFY(canvas->items().isEmpty());

        // Another canvas's change leaves this one alone.
        QVERIFY(face->injectCanvasItems(QStringLiteral("Canvas_9_other"), {p1}));
        QVERIFY(canvas->graphics().isEmpty());
        QVERIFY(roomAnswered());
        QCOMPARE(canvas->loadCount(), loads);
        QCOMPARE(face->callCount(KivoRoomOperations::CanvasGetItems), reads + 1);
        QCOMPARE(face->callCount(KivoRoomOperations::CanvasPutItem), puts);
        QCOMPARE(face->callCount(KivoRoomOperations::CanvasRemoveItem), removals);
    }

    // What the member is doing survives the others' changes: the stroke being drawn, an undo on
    // its way (the drawing does not come back), a stroke on its way (a clear does not take it).
    void ownWorkSurvivesTheOthersChanges()
    {
        KivoRoomEngineTesting *face = KivoRoomEngineTesting::instance();
        const QString name = QStringLiteral("Canvas_2_me");
        WhiteboardCanvas canvas = openedCanvas(name);
        QVERIFY(canvas);
        boards()->setCurrentGraphic(kKivoWhiteboardGraphicRect);
        kivoCanvasStroke(canvas.data(), QPointF(10, 10), QPointF(60, 80));
        QVERIFY(roomAnswered());
        const QList<QVariantMap> kept = face->canvasItems(name);
        QCOMPARE(kept.size(), 1);
        const QString rectId = kept.at(0).value(QStringLiteral("id")).toString();

        boards()->setCurrentGraphic(kKivoWhiteboardGraphicPath);
        kivoCanvasMouse(canvas.data(), QEvent::GraphicsSceneMousePress, QPointF(100, 100));
        kivoCanvasMouse(canvas.data(), QEvent::GraphicsSceneMouseMove, QPointF(150, 150));
        QVERIFY(canvas->isDrawing());
        QVERIFY(face->injectCanvasItems(name, kept + QList<QVariantMap>{othersPath(QStringLiteral("o1"))}));
        QCOMPARE(kinds(canvas), (QStringList{"rect", "path", "path"}));
        QVERIFY(canvas->isDrawing());
        kivoCanvasMouse(canvas.data(), QEvent::GraphicsSceneMouseRelease, QPointF(200, 120));
        QVERIFY(roomAnswered());
        QCOMPARE(face->canvasItems(name).size(), 3);
        const QString strokeId = face->canvasItems(name).at(2).value(QStringLiteral("id")).toString();
        QCOMPARE(idsShown(canvas), (QStringList{rectId, "o1", strokeId}));

        face->replyNever(KivoRoomOperations::CanvasRemoveItem);
        canvas->undo();
        QVERIFY(face->injectCanvasItems(name, face->canvasItems(name) + QList<QVariantMap>{othersPath(QStringLiteral("o2"))}));
        QCOMPARE(idsShown(canvas), (QStringList{rectId, "o1", "o2"}));
        face->clearScript(KivoRoomOperations::CanvasRemoveItem);

        face->replyNever(KivoRoomOperations::CanvasPutItem);
        kivoCanvasStroke(canvas.data(), QPointF(300, 300), QPointF(350, 320));
        const QString onItsWay = idsShown(canvas).last();
        QVERIFY(face->injectCanvasItems(name, {}));
        QCOMPARE(idsShown(canvas), QStringList{onItsWay});
        QCOMPARE(canvas->items().size(), 1);
        face->clearScript(KivoRoomOperations::CanvasPutItem);
    }

    // Undo takes back the member's own last drawing, never one another member drew after it or
    // before it; with none of the member's own it does nothing.
    void undoTakesBackOnlyOwnDrawings()
    {
        KivoRoomEngineTesting *face = KivoRoomEngineTesting::instance();
        const QString name = QStringLiteral("Canvas_3_me");
        WhiteboardCanvas canvas = openedCanvas(name);
        QVERIFY(canvas);
        const int removals = face->callCount(KivoRoomOperations::CanvasRemoveItem);
        canvas->undo();
        QVERIFY(canvas->graphics().isEmpty());

        QVariantMap before = othersPath(QStringLiteral("o1"));
        before.insert(QStringLiteral("author"), QStringLiteral("bob"));
        QVERIFY(face->injectCanvasItems(name, {before}));
        canvas->undo();
        QCOMPARE(idsShown(canvas), QStringList{"o1"});
        QVERIFY(roomAnswered());
        QCOMPARE(face->callCount(KivoRoomOperations::CanvasRemoveItem), removals);

        boards()->setCurrentGraphic(kKivoWhiteboardGraphicRect);
        kivoCanvasStroke(canvas.data(), QPointF(10, 10), QPointF(60, 80));
        QVERIFY(roomAnswered());
        QList<QVariantMap> kept = face->canvasItems(name);
        QCOMPARE(kept.size(), 2);
        const QString mine = kept.at(1).value(QStringLiteral("id")).toString();
        QCOMPARE(kept.at(1).value(QStringLiteral("author")).toString(), QStringLiteral("me"));
        // Another member's stroke arrives after the member's own.
        QVERIFY(face->injectCanvasItems(name, kept + QList<QVariantMap>{othersRect(QStringLiteral("o2"))}));
        QCOMPARE(idsShown(canvas), (QStringList{"o1", mine, "o2"}));

        canvas->undo();
        QCOMPARE(idsShown(canvas), (QStringList{"o1", "o2"}));
        QVERIFY(roomAnswered());
        QStringList inRoom;
        for (const QVariantMap &item : face->canvasItems(name))
            inRoom << item.value(QStringLiteral("id")).toString();
        QCOMPARE(inRoom, (QStringList{"o1", "o2"}));
        canvas->undo();
        QCOMPARE(idsShown(canvas), (QStringList{"o1", "o2"}));
        QVERIFY(roomAnswered());
        QCOMPARE(face->callCount(KivoRoomOperations::CanvasRemoveItem), removals + 1);
    }

    // An undo or erasure the room refuses leaves the drawing in the room: the canvas shows it
    // again where it stood, and a later undo takes it.
    void refusedRemovalShowsTheDrawingAgain_data()
    {
        QTest::addColumn<bool>("erase");
        QTest::newRow("undo") << false;
        QTest::newRow("eraser") << true;
    }

    void refusedRemovalShowsTheDrawingAgain()
    {
        QFETCH(bool, erase);
        KivoRoomEngineTesting *face = KivoRoomEngineTesting::instance();
        const QString name = QStringLiteral("Canvas_4_me");
        WhiteboardCanvas canvas = openedCanvas(name);
        QVERIFY(canvas);
        boards()->setCurrentGraphic(kKivoWhiteboardGraphicPath);
        kivoCanvasStroke(canvas.data(), QPointF(300, 300), QPointF(350, 320));
        boards()->setCurrentGraphic(kKivoWhiteboardGraphicRect);
        kivoCanvasStroke(canvas.data(), QPointF(10, 10), QPointF(60, 80));
        QVERIFY(roomAnswered());
        const QStringList drawn = idsShown(canvas);
        QCOMPARE(drawn.size(), 2);

        face->replyError(KivoRoomOperations::CanvasRemoveItem, 10002);
        if (erase) {
            boards()->setOperationMode(kKivoWhiteboardModeErase);
            kivoCanvasMouse(canvas.data(), QEvent::GraphicsSceneMousePress, QPointF(30, 40));
        } else {
            canvas->undo();
        }
        QCOMPARE(idsShown(canvas), QStringList{drawn.at(0)});
        QVERIFY(roomAnswered());
        QCOMPARE(idsShown(canvas), drawn);
        QCOMPARE(kinds(canvas), (QStringList{"path", "rect"}));
        QCOMPARE(canvas->items().size(), 2);
        QCOMPARE(face->canvasItems(name).size(), 2);

        face->clearScript(KivoRoomOperations::CanvasRemoveItem);
        canvas->undo();
        QVERIFY(roomAnswered());
        QCOMPARE(idsShown(canvas), QStringList{drawn.at(0)});
        QCOMPARE(face->canvasItems(name).size(), 1);
    }

    // A drawing the room refuses to keep (the member may not draw, the room is at its limit) goes
    // from the canvas again: the board shows what the room, and so every other member, has.
    void refusedDrawingIsTakenOff_data()
    {
        QTest::addColumn<int>("error");
        QTest::newRow("no permission") << 10002;
        QTest::newRow("over a limit") << 10005;
    }

    void refusedDrawingIsTakenOff()
    {
        QFETCH(int, error);
        KivoRoomEngineTesting *face = KivoRoomEngineTesting::instance();
        const QString name = QStringLiteral("Canvas_7_me");
        QVERIFY(face->seedCanvasItems(name, {othersRect("o1")}));
        WhiteboardCanvas canvas = openedCanvas(name);
        QVERIFY(canvas);
        QVERIFY(roomAnswered());
        face->replyError(KivoRoomOperations::CanvasPutItem, error);
        boards()->setCurrentGraphic(kKivoWhiteboardGraphicPath);
        kivoCanvasStroke(canvas.data(), QPointF(300, 300), QPointF(350, 320));
        QCOMPARE(idsShown(canvas).size(), 2);
        QVERIFY(roomAnswered());
        QCOMPARE(idsShown(canvas), QStringList{"o1"});
        QCOMPARE(canvas->items().size(), 1);
        QCOMPARE(face->canvasItems(name).size(), 1);

        // Accepted again: the next stroke stays, and the undo finds it.
        face->clearScript(KivoRoomOperations::CanvasPutItem);
        kivoCanvasStroke(canvas.data(), QPointF(100, 100), QPointF(150, 120));
        QVERIFY(roomAnswered());
        QCOMPARE(idsShown(canvas).size(), 2);
        QCOMPARE(face->canvasItems(name).size(), 2);
        canvas->undo();
        QVERIFY(roomAnswered());
        QCOMPARE(idsShown(canvas), QStringList{"o1"});
    }

    // A drawing whose put never reached the room (the connection was down) stays on the board
    // and goes to the room again when the canvas next follows it (the room came back), unless
    // the room has it by then (the put reached it, only its answer was lost).
    void drawingLostOnTheWayGoesAgain_data()
    {
        QTest::addColumn<bool>("roomHasIt");
        QTest::newRow("lost on the way") << false;
        QTest::newRow("kept, its answer lost") << true;
    }

    void drawingLostOnTheWayGoesAgain()
    {
        QFETCH(bool, roomHasIt);
        KivoRoomEngineTesting *face = KivoRoomEngineTesting::instance();
        const QString name = QStringLiteral("Canvas_8_me");
        WhiteboardCanvas canvas = openedCanvas(name);
        QVERIFY(canvas);
        QVERIFY(roomAnswered());
        const int puts = face->callCount(KivoRoomOperations::CanvasPutItem);
        face->replyError(KivoRoomOperations::CanvasPutItem, -102);
        boards()->setCurrentGraphic(kKivoWhiteboardGraphicPath);
        kivoCanvasStroke(canvas.data(), QPointF(300, 300), QPointF(350, 320));
        QVERIFY(roomAnswered());
        const QStringList mine = idsShown(canvas);
        QCOMPARE(mine.size(), 1);
        QVERIFY(face->canvasItems(name).isEmpty());
        face->clearScript(KivoRoomOperations::CanvasPutItem);

        // The room comes back with another member's drawing (and, where it kept it, this one).
        QList<QVariantMap> back{othersRect(QStringLiteral("o1"))};
        if (roomHasIt) {
            QVariantMap kept = othersPath(mine.first());
            back.append(kept);
        }
        QVERIFY(face->injectCanvasItems(name, back));
        QVERIFY(roomAnswered());
        QStringList inRoom;
        for (const QVariantMap &item : face->canvasItems(name))
            inRoom << item.value(QStringLiteral("id")).toString();
        QCOMPARE(inRoom, (QStringList{QStringLiteral("o1"), mine.first()}));
        QCOMPARE(idsShown(canvas), inRoom);
        QCOMPARE(face->callCount(KivoRoomOperations::CanvasPutItem), puts + (roomHasIt ? 1 : 2));
    }

    // A text goes to the room once per pause in the writing, not at each key, and at once when
    // the member turns to something else; while it waits, the others' changes leave it alone.
    void textGoesToTheRoomAtEachPause()
    {
        KivoRoomEngineTesting *face = KivoRoomEngineTesting::instance();
        const QString name = QStringLiteral("Canvas_6_me");
        WhiteboardCanvas canvas = openedCanvas(name);
        QVERIFY(canvas);
        const int puts = face->callCount(KivoRoomOperations::CanvasPutItem);
        boards()->setCurrentGraphic(kKivoWhiteboardGraphicText);
        kivoCanvasMouse(canvas.data(), QEvent::GraphicsSceneMousePress, QPointF(40, 40));
        auto *text = qgraphicsitem_cast<QGraphicsTextItem *>(canvas->graphics().last());
        QVERIFY(text);
        for (const QString &key : QStringList{"n", "o", "t", "e"})
            text->textCursor().insertText(key);
        text->clearFocus();
        QVERIFY(face->injectCanvasItems(name, {othersPath(QStringLiteral("o1"))}));
        QCOMPARE(kinds(canvas), (QStringList{"path", "text:note"}));
        QTRY_COMPARE(face->canvasItems(name).size(), 2);
        QCOMPARE(face->callCount(KivoRoomOperations::CanvasPutItem), puts + 1);
        QCOMPARE(face->canvasItems(name).last().value(QStringLiteral("text")).toString(), QStringLiteral("note"));

        // Written on and left at once for a stroke: the stroke finds the text in the room first.
        text->setFocus();
        text->textCursor().insertText(QStringLiteral("s"));
        boards()->setCurrentGraphic(kKivoWhiteboardGraphicPath);
        kivoCanvasMouse(canvas.data(), QEvent::GraphicsSceneMousePress, QPointF(200, 200));
        QCOMPARE(face->callCount(KivoRoomOperations::CanvasPutItem), puts + 2);
        kivoCanvasMouse(canvas.data(), QEvent::GraphicsSceneMouseRelease, QPointF(240, 210));
        QVERIFY(roomAnswered());
        QCOMPARE(face->canvasItems(name).at(1).value(QStringLiteral("text")).toString(), QStringLiteral("notes"));
        QCOMPARE(face->callCount(KivoRoomOperations::CanvasPutItem), puts + 3);
        // The canvas read the room when it was made and follows it: loading reads nothing again.
        const int reads = face->callCount(KivoRoomOperations::CanvasGetItems);
        canvas->loadGraphics();
        QCOMPARE(face->callCount(KivoRoomOperations::CanvasGetItems), reads);
    }

    void clearedDrawingsStayGone()
    {
        KivoRoomEngineTesting *face = KivoRoomEngineTesting::instance();
        const QString name = QStringLiteral("Canvas_5_me");
        QVERIFY(face->seedCanvasItems(name, {othersRect("o1"), othersPath("o2")}));
        WhiteboardCanvas canvas = openedCanvas(name);
        QVERIFY(canvas);
        QCOMPARE(idsShown(canvas), (QStringList{"o1", "o2"}));
        // Dropped here only (the connection was lost): the room keeps them for the next load.
        canvas->dropGraphics();
        QVERIFY(canvas->graphics().isEmpty());
        QCOMPARE(face->canvasItems(name).size(), 2);
        canvas->loadGraphics();
        QVERIFY(roomAnswered());
        QCOMPARE(idsShown(canvas), (QStringList{"o1", "o2"}));

        // A clear the room refuses shows the room's drawings again.
        face->replyError(KivoRoomOperations::CanvasClearItems, 10002);
        canvas->clearGraphics();
        QVERIFY(canvas->graphics().isEmpty());
        QTRY_COMPARE(idsShown(canvas), (QStringList{"o1", "o2"}));
        face->clearScript(KivoRoomOperations::CanvasClearItems);

        // Cleared: gone from the room too, also when the canvas is made again.
        canvas->clearGraphics();
        QVERIFY(roomAnswered());
        QVERIFY(face->canvasItems(name).isEmpty());
        canvas.reset();
        QVERIFY(closeCanvas(name));
        canvas = openedCanvas(name);
        QVERIFY(canvas);
        QVERIFY(canvas->graphics().isEmpty());
    }

    void roomDrawingsThatMakeNoSenseAreLeftOut_data()
    {
        QTest::addColumn<QVariantMap>("item");
        QTest::addColumn<QString>("shown");
        const QVariantMap path{{"id", "p"}, {"type", 1}, {"color", "#ff000000"}, {"size", 3},
                               {"points", QVariantList{0, 0, 10, 10}}};
        QTest::newRow("path") << path << "path";
        QVariantMap dot = path;
        dot["points"] = QVariantList{4, 5};
        QTest::newRow("dot (a click with the pen)") << dot << "path";
        QVariantMap odd = path;
        odd["points"] = QVariantList{0, 0, 10};
        QTest::newRow("odd point list") << odd << "";
        QVariantMap nan = path;
        nan["points"] = QVariantList{0, 0, std::numeric_limits<double>::quiet_NaN(), 1};
        QTest::newRow("not a number") << nan << "";
        QVariantMap far = path;
        far["points"] = QVariantList{0, 0, 1e12, 1};
        QTest::newRow("far away") << far << "";
        QVariantMap noId = path;
        noId.remove("id");
        QTest::newRow("no id") << noId << "";
        QVariantMap huge = path;
        huge["size"] = 100000;
        QTest::newRow("pen too wide") << huge << "";
        QVariantMap badColor = path;
        badColor["color"] = "nocolour";
        QTest::newRow("no colour") << badColor << "";
        QVariantMap longAuthor = path;
        longAuthor["author"] = QString(300, QLatin1Char('a'));
        QTest::newRow("author too long") << longAuthor << "";
        QVariantMap unknown = path;
        unknown["type"] = 4;
        QTest::newRow("unknown type") << unknown << "";
        QTest::newRow("negative rectangle")
            << QVariantMap{{"id", "r"}, {"type", 8}, {"color", "#ff000000"}, {"size", 1},
                           {"rect", QVariantList{0, 0, -5, 5}}}
            << "";
        QTest::newRow("text is plain")
            << QVariantMap{{"id", "t"}, {"type", 2}, {"color", "#ff000000"}, {"size", 16}, {"text", "<b>x</b>"},
                           {"pos", QVariantList{5, 5}}}
            << "text:<b>x</b>";
    }

    void roomDrawingsThatMakeNoSenseAreLeftOut()
    {
        QFETCH(QVariantMap, item);
        QFETCH(QString, shown);
        KivoRoomEngineTesting::instance()->seedCanvasItems(QStringLiteral("doc-3"), {item});
        WhiteboardCanvas canvas = openedCanvas(QStringLiteral("doc-3"));
        QVERIFY(canvas);
        QCOMPARE(kinds(canvas), shown.isEmpty() ? QStringList() : QStringList{shown});
        // What is shown is written back as the room has it (the form an eraser's refusal restores).
        if (!shown.isEmpty())
            QCOMPARE(KivoWhiteboardCanvas::graphicToMap(canvas->graphics().first()), item);
    }
};

QTEST_MAIN(TestKivoWhiteboardRoom)
#include "tst_kivowhiteboardroom.moc"
