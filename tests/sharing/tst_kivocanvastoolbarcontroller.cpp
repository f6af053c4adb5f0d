// The canvas tool bar controller: tool indices and option pages, default painter options,
// colours and sizes by graphic index, and the remembered show state of a document in a room.

#include "app/kivocachemanager.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "settings/room/kivoroomaccess.h"
#include "platform/kivoutils/kivopainteroptionmodel.h"
#include "sharing/kivocanvastoolbar.h"
#include "sharing/kivocanvastoolbarcontroller.h"
#include "tests/support/kivotestroom.h"
#include "tests/support/kivoteststart.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The answer a show check gives, waited for (the cache may answer later).
int canvasCheck(KivoCanvasToolBarController &controller, bool defaultShown)
{
    // Stays -1 when no answer comes within five seconds; otherwise the result is 0 or 1, or -2
    // when the callback ran more than once.
    int answer = -1;
    int calls = 0;
    controller.checkShowProperty(defaultShown, [&answer, &calls](bool show) {
        answer = show ? 1 : 0;
        ++calls;
    });
    if (!QTest::qWaitFor(
            [&calls]() {
                // The answer may need the service's queue to run, so the queue is pumped on every
                // poll and not just once before.
                KivoAppDCTesting::pump();
                return calls > 0;
            },
            5000))
        return -1;
    // One more round of events gives a wrong second callback the chance to arrive and be counted.
    QCoreApplication::processEvents();
    return calls == 1 ? answer : -2;
}

// Writes a time as the cache keys hold it, whole seconds in decimal text: with the clock at
// 1700000400, 400 seconds ago gives "1700000000".
QString canvasSecondsAgo(int seconds)
{
    return QString::number(quint32(QDateTime::currentSecsSinceEpoch() - seconds));
}

// The answer of a show check with the scene left `seconds` ago. The time is kept in whole
// seconds: when the clock passed into the next second between storing and asking, the scene was
// left a second longer than meant, so the check is asked again (a busy machine may take that long).
int canvasCheckLeftAgo(KivoCanvasToolBarController &controller, const QString &leaveKey, int seconds)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        const qint64 stored = QDateTime::currentSecsSinceEpoch();
        KivoCacheManager::instance()->addKeyValue(leaveKey, QString::number(quint32(stored - seconds)));
        const int answer = canvasCheck(controller, false);
        // The answer counts only if the second has not changed. Stored at 1000 for 299 seconds ago
        // the key holds 701; asked at 1001 the gap would be 300, which flips the answer.
        if (QDateTime::currentSecsSinceEpoch() == stored)
            return answer;
    }
    // Reached when the clock ticked over in all 20 attempts; -3 differs from every result of
    // canvasCheck().
    return -3;
}

} // namespace

class TestKivoCanvasToolBarController : public QObject
{
    Q_OBJECT

private:
    // Holds the deployment and the cache for all tests here and is removed together with the test
    // object.
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\n"));
        QVERIFY(KivoTestStart::startAppMiscService());
        // The path has to be set before initialize(), so that the cache opens inside the temporary
        // directory.
        KivoCacheManager::instance()->setBasePath(m_dir.filePath(QStringLiteral("cache")));
        KivoCacheManager::instance()->initialize();
    }

    void toolIndices_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("optionsChange");
        QTest::newRow("selection") << "selection" << 0 << true;
        QTest::newRow("text") << "text" << 2 << true;
        QTest::newRow("ellipse") << "ellipse" << 4 << true;
        QTest::newRow("eraser") << "eraser" << 5 << true;
        QTest::newRow("undo") << "undo" << 6 << false;
        // An unknown name falls back to index 0, the same as selection, and changes the options
        // page too.
        QTest::newRow("unknown") << "lasso" << 0 << true;
    }

    void toolIndices()
    {
        QFETCH(QString, tool);
        QFETCH(int, index);
        QFETCH(bool, optionsChange);
        KivoCanvasToolBarController controller;
        KivoCanvasToolBar *window = controller.toolBar();
        QCOMPARE(controller.toolBar(), window);
        // Starts from the path page, which no row's tool uses, so each tool that changes the
        // options moves away from it. Undo must leave it alone, although showOptionsFor() itself
        // would empty the column for undo.
        window->showOptionsFor(QStringLiteral("path"), true);
        auto *pages = window->findChild<QStackedLayout *>();
        QVERIFY(pages);
        QWidget *before = pages->currentWidget();
        QSignalSpy triggered(&controller, &KivoCanvasToolBarController::triggered);
        // Called by name through the meta-object system: the argument types have to match the
        // slot's signature, or nothing runs and the count below stays 0.
        QMetaObject::invokeMethod(&controller, "onToolbarTriggered", Q_ARG(QString, tool), Q_ARG(bool, true));
        QCOMPARE(triggered.count(), 1);
        QCOMPARE(triggered.at(0).at(0).toInt(), index);
        QCOMPARE(pages->currentWidget() != before, optionsChange);
        controller.destroyToolBar();
        QVERIFY(controller.toolBarBoundingAdjustment().isNull());
    }

    void painterOptions()
    {
        KivoCanvasToolBarController controller;
        QSignalSpy selected(&controller, &KivoCanvasToolBarController::selectedChanged);
        controller.resetPainterOptions();
        // Four graphics with a colour and a size each make eight signals: first all the colours,
        // then all the sizes.
        QCOMPARE(selected.count(), 8);
        // The graphics go by tool index, in the order path 1, rect 3, ellipse 4, text 2. Entry 3
        // is thus the text colour and entry 4 begins the sizes with the path.
        const QList<int> order{1, 3, 4, 2, 1, 3, 4, 2};
        for (int i = 0; i < order.size(); ++i)
            QCOMPARE(selected.at(i).at(0).toInt(), order.at(i));
        QCOMPARE(selected.at(3).at(1).toString(), QStringLiteral("text_color"));
        QCOMPARE(selected.at(4).at(1).toString(), QStringLiteral("path_size"));
        for (int graphic : {1, 2, 3, 4}) {
            QVERIFY(controller.graphicColor(graphic).isValid());
            QVERIFY(controller.graphicSize(graphic) > 0);
        }
        // Indices without a graphic do not fail: the colour is invalid for 0, and the size falls
        // back to 1 for 5.
        QVERIFY(!controller.graphicColor(0).isValid());
        QCOMPARE(controller.graphicSize(5), 1);
    }

    void documentShowState()
    {
        QVERIFY(KivoTestRoom::enter(QStringLiteral("8"), QStringLiteral("Otto"), 1));
        const QString room = kivoRoomManager()->currentRoom()->id();
        QVERIFY(!room.isEmpty());
        KivoCacheManager *cache = KivoCacheManager::instance();
        const QString handKey = QStringLiteral("key_canvas_tool_hand_close_time_%1_1").arg(room);
        const QString leaveKey = QStringLiteral("key_canvas_tool_unit_time_%1_1").arg(room);
        KivoCanvasToolBarController controller;

        // With neither key stored the default passed in decides, here false.
        QCOMPARE(canvasCheck(controller, false), 0);
        controller.onToolBarShow(); // opened by hand on a document
        QCOMPARE(canvasCheck(controller, false), 1);
        controller.onToolBarHidden(); // closed again: both keys go
        QCOMPARE(canvasCheck(controller, false), 0);

        // The hand key is older than the 300 second limit, yet the bar still shows at 299: the
        // limit applies to the time since the scene was left. At exactly 300 it no longer shows.
        cache->addKeyValue(handKey, canvasSecondsAgo(400));
        QCOMPARE(canvasCheckLeftAgo(controller, leaveKey, 299), 1);
        QCOMPARE(canvasCheckLeftAgo(controller, leaveKey, 300), 0);
        // A leave time that is not a number counts as not shown, even with the hand key still
        // there.
        cache->addKeyValue(leaveKey, QStringLiteral("yesterday"));
        QCOMPARE(canvasCheck(controller, false), 0);

        cache->removeKeyValue(leaveKey);
        // With the leave key removed, only uninit() can write it again. An empty value counts as 0
        // in the poll, which makes the difference huge and keeps the wait going.
        controller.uninit();
        KivoAppDCTesting::pump();
        QTRY_VERIFY(QDateTime::currentSecsSinceEpoch() - [&]() {
            QString value;
            cache->getKeyValue(leaveKey, [&value](QString v) { value = v; });
            KivoAppDCTesting::pump();
            return value.isEmpty() ? 0LL : value.toLongLong();
        }() < 5);
        // The scene was left just now and the hand key is still stored, so the bar comes back
        // although the default is false.
        QCOMPARE(canvasCheck(controller, false), 1);
        KivoTestRoom::leave();
    }
};

QTEST_MAIN(TestKivoCanvasToolBarController)
#include "tst_kivocanvastoolbarcontroller.moc"
