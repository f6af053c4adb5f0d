// The drawings the room keeps for its canvases: the reply rules of put, remove, clear and get,
// what the meeting keeps past its engines until it ends, the limits, the test face's scripts, the changes by
// others the room announces; the canvases the room's modules show, whoever opened them; and the
// whiteboard numbers the room hands out, which come back free when a whiteboard closes.

#include "platform/kivoroomengine/kivocanvasitemmanager.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "tests/platform/kivoroomengine/kivoroomenginefixture.h"

#include <QRegularExpression>

namespace {

QVariantMap item(const QString &id, const QString &text = QStringLiteral("x"))
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("text"), text}};
}

QStringList idsOf(const QList<QVariantMap> &items)
{
    QStringList ids;
    for (const QVariantMap &each : items)
        ids << each.value(QStringLiteral("id")).toString() + QLatin1Char(':') + each.value(QStringLiteral("text")).toString();
    return ids;
}

// Runs one step ("put id text", "remove id", "clear", "get") on canvas "c" and waits for its
// answer; the error, -2 when the request was not sent.
int runStep(KivoCanvasItemManager *items, const QString &step, QList<QVariantMap> *got = nullptr)
{
    KivoCallGuard guard;
    int error = -1;
    const QStringList words = step.split(QLatin1Char(' '));
    const QString canvas = QStringLiteral("c");
    uint seq = 0;
    guard.inCall = true;
    if (words.at(0) == QLatin1String("put"))
        seq = items->putItem(canvas, item(words.value(1), words.value(2)), [&](uint, int e) {
            guard.answered();
            error = e;
        });
    else if (words.at(0) == QLatin1String("remove"))
        seq = items->removeItem(canvas, words.value(1), [&](uint, int e) {
            guard.answered();
            error = e;
        });
    else if (words.at(0) == QLatin1String("clear"))
        seq = items->clearItems(canvas, [&](uint, int e) {
            guard.answered();
            error = e;
        });
    else
        seq = items->getItems(canvas, [&](uint, int e, QList<QVariantMap> list) {
            guard.answered();
            error = e;
            if (got)
                *got = list;
        });
    guard.inCall = false;
    if (seq == 0)
        return -2;
    if (!QTest::qWaitFor([&] { return guard.answers > 0; }, 5000))
        return -3;
    // Once, later, on the GUI thread.
    if (guard.wrongPlace != 0 || guard.answers != 1)
        return -4;
    return error;
}

QVariantMap whiteboardModule(int number)
{
    return {{kKivoSharingModuleType, kKivoSharingModuleTypeCourseware},
            {kKivoSharingModuleSubType, kKivoSharingModuleSubTypeCourseware},
            {kKivoSharingModuleTitle, QStringLiteral("Canvas_%1").arg(number)}};
}

// A courseware module as the courseware factory makes one, its content given as JSON text.
QVariantMap coursewareModule(const QString &content, uint type = kKivoSharingModuleTypeCourseware)
{
    return {{kKivoSharingModuleType, type},
            {kKivoSharingModuleSubType, kKivoSharingModuleSubTypeCourseware},
            {kKivoSharingModuleTitle, QStringLiteral("Shared")},
            {kKivoSharingModuleContent, content}};
}

// The room's canvases as "name WxH blank|document", in order.
QStringList canvasesOf(KivoCanvasItemManager *items)
{
    QStringList out;
    for (const QVariantMap &c : items->roomCanvases())
        out << QStringLiteral("%1 %2x%3 %4")
                   .arg(c.value(QStringLiteral("name")).toString())
                   .arg(c.value(QStringLiteral("width")).toInt())
                   .arg(c.value(QStringLiteral("height")).toInt())
                   .arg(c.value(QStringLiteral("blank")).toBool() ? QStringLiteral("blank") : QStringLiteral("document"));
    return out;
}

int askNumber(KivoRoomManager *manager)
{
    int number = -1;
    if (!manager->getWhiteboardCounter(QStringLiteral("r1"), [&](int error, QString, QVariant value) {
            number = error == 0 ? value.toMap().value(QStringLiteral("value")).toInt() : -error;
        }))
        return -2;
    return QTest::qWaitFor([&] { return number != -1; }, 5000) ? number : -3;
}

} // namespace

class TestKivoCanvasItems : public QObject
{
    Q_OBJECT

private slots:
    void init() { KivoRoomEngineTesting::forgetCanvasItems(); }

    void replyRules_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<int>>("errors");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("put keeps the order drawn")
            << QStringList{"put a 1", "put b 2", "put c 3"} << QList<int>{0, 0, 0} << QStringList{"a:1", "b:2", "c:3"};
        QTest::newRow("put of a known id replaces it where it stands")
            << QStringList{"put a 1", "put b 2", "put a 9"} << QList<int>{0, 0, 0} << QStringList{"a:9", "b:2"};
        QTest::newRow("remove takes that item out")
            << QStringList{"put a 1", "put b 2", "remove a"} << QList<int>{0, 0, 0} << QStringList{"b:2"};
        QTest::newRow("remove of an unknown id is not found")
            << QStringList{"put a 1", "remove z", "remove"} << QList<int>{0, kKivoErrorNotFound, kKivoErrorNotFound}
            << QStringList{"a:1"};
        QTest::newRow("an item without id is refused")
            << QStringList{"put a 1", "put"} << QList<int>{0, kKivoErrorInvalidParam} << QStringList{"a:1"};
        QTest::newRow("clear empties the canvas")
            << QStringList{"put a 1", "put b 2", "clear", "put c 3"} << QList<int>{0, 0, 0, 0} << QStringList{"c:3"};
    }

    void replyRules()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, errors);
        QFETCH(QStringList, kept);
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom());
        KivoCanvasItemManager *items = f.engine->canvasItemManager();
        QList<int> answered;
        for (const QString &step : steps)
            answered << runStep(items, step);
        QCOMPARE(answered, errors);
        QList<QVariantMap> got;
        QCOMPARE(runStep(items, QStringLiteral("get"), &got), 0);
        QCOMPARE(idsOf(got), kept);
        QCOMPARE(idsOf(f.testing->canvasItems(QStringLiteral("c"))), kept);
        // Every request went through the engine's seam with its arguments.
        QCOMPARE(f.testing->callCount(KivoRoomOperations::CanvasPutItem),
                 steps.filter(QRegularExpression(QStringLiteral("^put"))).size());
    }

    void outsideARoomNothingIsKept()
    {
        KivoRoomEngineFixture f;
        KivoCanvasItemManager *items = f.engine->canvasItemManager();
        for (const QString &step : {QStringLiteral("put a 1"), QStringLiteral("remove a"), QStringLiteral("clear"),
                                    QStringLiteral("get")})
            QCOMPARE(runStep(items, step), kKivoErrorNotInRoom);
        QVERIFY(f.enterRoom());
        QList<QVariantMap> got;
        QCOMPARE(runStep(items, QStringLiteral("get"), &got), 0);
        QVERIFY(got.isEmpty());
    }

    // The meeting keeps the drawing, not the engine: the meeting entered again (by the next
    // meeting's engine too) gets it, another meeting does not, and a meeting that ended has none.
    void keptForTheMeetingUntilItEnds()
    {
        {
            KivoRoomEngineFixture f;
            QVERIFY(f.enterRoom());
            QCOMPARE(runStep(f.engine->canvasItemManager(), QStringLiteral("put a 1")), 0);
            QCOMPARE(runStep(f.engine->canvasItemManager(), QStringLiteral("put b 2")), 0);
        }
        {
            KivoRoomEngineFixture f;
            QVERIFY(f.enterRoom());
            // The room's copy is there from the entry on, before anybody reads it.
            QCOMPARE(idsOf(f.engine->canvasItemManager()->storedItems(QStringLiteral("c"))), (QStringList{"a:1", "b:2"}));
            QList<QVariantMap> got;
            QCOMPARE(runStep(f.engine->canvasItemManager(), QStringLiteral("get"), &got), 0);
            QCOMPARE(idsOf(got), (QStringList{"a:1", "b:2"}));
        }
        {
            KivoRoomEngineFixture f;
            QSignalSpy entered(f.manager(), &KivoRoomManager::enterResult);
            QVERIFY(f.manager()->enter(QStringLiteral("r2"), QStringLiteral("Other"), QStringLiteral("me"),
                                       QStringLiteral("Me"), KivoUserRoleHost));
            QVERIFY(entered.wait(30000));
            QList<QVariantMap> got;
            QCOMPARE(runStep(f.engine->canvasItemManager(), QStringLiteral("get"), &got), 0);
            QVERIFY(got.isEmpty());
        }
        {
            // The host ends the meeting: its drawing goes with it.
            KivoRoomEngineFixture f;
            QVERIFY(f.enterRoom());
            int ended = -1;
            QVERIFY(f.manager()->setRoomControl(QStringLiteral("r1"), kKivoRoomControlEndFlag, true, [&](int e) { ended = e; }));
            QTRY_COMPARE(ended, 0);
        }
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom());
        QList<QVariantMap> got;
        QCOMPARE(runStep(f.engine->canvasItemManager(), QStringLiteral("get"), &got), 0);
        QVERIFY(got.isEmpty());
        QVERIFY(f.engine->canvasItemManager()->storedItems(QStringLiteral("c")).isEmpty());
    }

    void limits()
    {
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom());
        KivoCanvasItemManager *items = f.engine->canvasItemManager();
        // An item over the size limit.
        int error = -1;
        QVERIFY(items->putItem(QStringLiteral("c"), item(QStringLiteral("big"), QString(kKivoCanvasItemMaxBytes, 'x')),
                               [&](uint, int e) { error = e; }));
        QTRY_COMPARE(error, kKivoErrorInvalidParam);
        // A full canvas takes no new item, but its items can still change.
        QList<QVariantMap> full;
        for (int i = 0; i < kKivoCanvasItemMaxCount; ++i)
            full << item(QString::number(i));
        QVERIFY(f.testing->seedCanvasItems(QStringLiteral("c"), full));
        QCOMPARE(runStep(items, QStringLiteral("put new 1")), kKivoErrorInvalidParam);
        QCOMPARE(runStep(items, QStringLiteral("put 7 changed")), 0);
        QCOMPARE(f.testing->canvasItems(QStringLiteral("c")).size(), kKivoCanvasItemMaxCount);
        // Empty canvas names are refused.
        error = -1;
        QVERIFY(items->getItems(QString(), [&](uint, int e, QList<QVariantMap>) { error = e; }));
        QTRY_COMPARE(error, kKivoErrorInvalidParam);
    }

    void scriptedAnswersLeaveTheRoomAsItWas()
    {
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom());
        KivoCanvasItemManager *items = f.engine->canvasItemManager();
        QCOMPARE(runStep(items, QStringLiteral("put a 1")), 0);
        f.testing->replyError(KivoRoomOperations::CanvasRemoveItem, 5);
        QCOMPARE(runStep(items, QStringLiteral("remove a")), 5);
        f.testing->refuse(KivoRoomOperations::CanvasPutItem);
        QCOMPARE(runStep(items, QStringLiteral("put b 2")), -2);
        QCOMPARE(idsOf(f.testing->canvasItems(QStringLiteral("c"))), QStringList{"a:1"});
    }

    // The room tells when a canvas's items change by another member's doing, with the stored
    // copy already changed; the client's own requests, and a change that changes nothing, are
    // not announced; outside a room nothing is.
    void othersChangesAreAnnounced()
    {
        KivoRoomEngineFixture f;
        KivoCanvasItemManager *items = f.engine->canvasItemManager();
        QSignalSpy changed(items, &KivoCanvasItemManager::itemsChanged);
        QVERIFY(!f.testing->injectCanvasItems(QStringLiteral("c"), {item(QStringLiteral("a"))}));
        QVERIFY(f.enterRoom());
        QStringList storedWhenAnnounced;
        connect(items, &KivoCanvasItemManager::itemsChanged, this, [&](const QString &canvas) {
            storedWhenAnnounced = idsOf(items->storedItems(canvas));
        });
        for (const QString &step : {QStringLiteral("put a 1"), QStringLiteral("put b 2"), QStringLiteral("remove a"),
                                    QStringLiteral("clear"), QStringLiteral("get")})
            QCOMPARE(runStep(items, step), 0);
        QCOMPARE(changed.count(), 0);

        const QList<QVariantMap> drawn{item(QStringLiteral("o1"), QStringLiteral("1")), item(QStringLiteral("o2"), QStringLiteral("2"))};
        QVERIFY(f.testing->injectCanvasItems(QStringLiteral("c"), drawn));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("c"));
        QCOMPARE(storedWhenAnnounced, (QStringList{"o1:1", "o2:2"}));
        QVERIFY(f.testing->injectCanvasItems(QStringLiteral("c"), drawn));
        QCOMPARE(changed.count(), 1);
        QVERIFY(f.testing->injectCanvasItems(QStringLiteral("c"), {}));
        QCOMPARE(changed.count(), 2);
        QVERIFY(items->storedItems(QStringLiteral("c")).isEmpty());
        QList<QVariantMap> got;
        QCOMPARE(runStep(items, QStringLiteral("get"), &got), 0);
        QVERIFY(got.isEmpty());
        QCOMPARE(items->canvasNames(), QStringList{"c"});
    }

    // The canvases the room's modules name, whoever opened them: a whiteboard, a document with its
    // canvas; not a document without one, nor content that names none or is no JSON, nor a
    // module of another type. A canvas two modules name is one; it goes with the last of them.
    // Every courseware module that comes or goes, and the room's change, is announced.
    void roomCanvasesAreThoseItsModulesShow()
    {
        KivoRoomEngineFixture f;
        KivoCanvasItemManager *items = f.engine->canvasItemManager();
        QSignalSpy changed(items, &KivoCanvasItemManager::roomCanvasesChanged);
        QVERIFY(f.enterRoom());
        QCOMPARE(changed.count(), 1);
        QVERIFY(items->roomCanvases().isEmpty());
        const QString board = QStringLiteral(
            R"({"whiteboard_metadata":{"canvas_name":"Canvas_1_10001","whiteboard_id":"7","page_count":5,"width":6400,"height":720}})");
        const QString document = QStringLiteral(
            R"({"file_metadata":{"file_id":"d1","docs_file_id":"x"},"whiteboard_metadata":{"canvas_name":"d1","width":800,"height":600}})");
        const quint64 first = f.testing->injectModuleAdded(coursewareModule(board), QStringLiteral("10001"));
        QVERIFY(first);
        QCOMPARE(changed.count(), 2);
        const quint64 doc = f.testing->injectModuleAdded(coursewareModule(document), QStringLiteral("10001"));
        for (const QString &none : {QStringLiteral(R"({"file_metadata":{"file_id":"d2"}})"), QString(),
                                    QStringLiteral("not json"), QStringLiteral(R"({"whiteboard_metadata":{"width":5}})")})
            QVERIFY(f.testing->injectModuleAdded(coursewareModule(none), QStringLiteral("10001")));
        QVERIFY(f.testing->injectModuleAdded(coursewareModule(board, kKivoSharingModuleTypeVideo), QStringLiteral("10001")));
        QCOMPARE(changed.count(), 7);
        const quint64 again = f.testing->injectModuleAdded(coursewareModule(board), QStringLiteral("10002"));
        const QStringList both{"Canvas_1_10001 6400x720 blank", "d1 800x600 document"};
        QCOMPARE(canvasesOf(items), both);

        // The whiteboard stays with the later module that names it, listed where that came.
        QVERIFY(f.testing->injectModuleRemoved(first));
        QCOMPARE(canvasesOf(items), (QStringList{both.at(1), both.at(0)}));
        QVERIFY(f.testing->injectModuleRemoved(again));
        QCOMPARE(canvasesOf(items), QStringList{"d1 800x600 document"});
        const int before = changed.count();
        QVERIFY(f.testing->injectModuleRemoved(doc));
        QCOMPARE(changed.count(), before + 1);
        QVERIFY(items->roomCanvases().isEmpty());

        // Outside a room there are none, and the room's going was announced.
        QVERIFY(f.testing->injectModuleAdded(coursewareModule(board), QStringLiteral("10002")));
        QCOMPARE(items->roomCanvases().size(), 1);
        const int inRoom = changed.count();
        QVERIFY(f.manager()->leave(QString(), false));
        QTRY_VERIFY(!f.room());
        QVERIFY(changed.count() > inRoom);
        QVERIFY(items->roomCanvases().isEmpty());
    }

    // A whiteboard's number is the lowest one no whiteboard of the room holds: numbers handed
    // out are held while their whiteboard is made, and a closed whiteboard's number is free again.
    void whiteboardNumbersComeBackFree()
    {
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom());
        KivoSharingModuleManager *modules = f.engine->sharingModuleManager();
        QCOMPARE(askNumber(f.manager()), 1);
        QCOMPARE(askNumber(f.manager()), 2);
        quint64 first = 0;
        QVERIFY(modules->create(whiteboardModule(1), 0, 0, [&](uint, int, quint64 id, QVariant) { first = id; }));
        quint64 second = 0;
        QVERIFY(modules->create(whiteboardModule(2), 0, 0, [&](uint, int, quint64 id, QVariant) { second = id; }));
        QTRY_VERIFY(first != 0 && second != 0);
        QCOMPARE(askNumber(f.manager()), 3);
        // Number 3 was handed out but its whiteboard never came: it stays held for a while.
        bool destroyed = false;
        QVERIFY(modules->destroy(first, [&](uint, int, quint64, QVariant) { destroyed = true; }));
        QTRY_VERIFY(destroyed);
        QCOMPARE(askNumber(f.manager()), 1);
    }
};

QTEST_MAIN(TestKivoCanvasItems)
#include "tst_kivocanvasitems.moc"
