// Start-up work queued for after the first window: it waits for a top-level window to be exposed,
// keeps its order, drops work whose owner is gone, and gives up waiting when no window comes.

#include "app/kivofirstwindowqueue.h"
#include "platform/oscompat/kivotimescale.h"

#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <memory>

class TestKivoFirstWindowQueue : public QObject
{
    Q_OBJECT
private slots:
    void workWaitsForFirstWindow();
    void workAfterFirstWindowRunsOnNextTurn();
    void noWindowEndsTheWait();
};

void TestKivoFirstWindowQueue::workWaitsForFirstWindow()
{
    // Time does not end this wait: the queue waits for the window however long it takes.
    kivoSetTimeScale(1000);
    KivoFirstWindowQueue queue;
    QVERIFY(!queue.isOpen());
    auto window = std::make_unique<QWidget>();
    QStringList ran;
    bool exposedFirst = true;
    QObject context;
    auto gone = std::make_unique<QObject>();
    queue.add(&context, [&]() {
        ran << "first";
        exposedFirst = window->windowHandle() && window->windowHandle()->isExposed();
    });
    queue.add(gone.get(), [&]() { ran << "owner gone"; });
    queue.add(&context, [&]() {
        ran << "second";
        queue.add(&context, [&]() { ran << "added by work"; });
    });
    gone.reset();
    QCoreApplication::processEvents();
    QVERIFY(ran.isEmpty());

    window->show();
    QTRY_COMPARE(ran, (QStringList{"first", "second", "added by work"}));
    QVERIFY(queue.isOpen());
    QVERIFY(exposedFirst);
}

void TestKivoFirstWindowQueue::workAfterFirstWindowRunsOnNextTurn()
{
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    KivoFirstWindowQueue queue;
    QVERIFY(queue.isOpen());
    int runs = 0;
    queue.add(this, [&runs]() { ++runs; });
    QCOMPARE(runs, 0);
    QTRY_COMPARE(runs, 1);
}

void TestKivoFirstWindowQueue::noWindowEndsTheWait()
{
    kivoSetTimeScale(0.01);
    KivoFirstWindowQueue queue;
    QVERIFY(!queue.isOpen());
    int runs = 0;
    queue.add(this, [&runs]() { ++runs; });
    QTRY_COMPARE(runs, 1);
    QVERIFY(queue.isOpen());
}

QTEST_MAIN(TestKivoFirstWindowQueue)
#include "tst_kivofirstwindowqueue.moc"
