// unity-build: exclude
// The server's event loop (RiloEventDispatcher) serves what Qt's own loop serves: timers in
// order, stopped and nested; sockets read and written as they are ready, and told of their end;
// events posted from other threads; a program's pipes. Its own program: the loop is installed
// before the application object.
#include "server/riloeventdispatcher.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

class TestRiloEventDispatcher : public QObject
{
    Q_OBJECT
private slots:
    void isTheLoop();
    void timersFireInOrder_data();
    void timersFireInOrder();
    void aTimerStoppedOrNestedIsNotFired();
    void socketsCarryMoreThanTheNetworkTakesAtOnce();
    void postedFromAnotherThreadWakesTheWait_data();
    void postedFromAnotherThreadWakesTheWait();
    void aProgramsPipesAreRead();
};

void TestRiloEventDispatcher::isTheLoop()
{
    QVERIFY(qobject_cast<RiloEventDispatcher *>(QAbstractEventDispatcher::instance()));
}

void TestRiloEventDispatcher::timersFireInOrder_data()
{
    QTest::addColumn<QList<int>>("intervals");
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("at once") << QList<int>{0} << QList<int>{0};
    QTest::newRow("later first") << QList<int>{60, 0, 30} << QList<int>{1, 2, 0};
    QTest::newRow("same time, as started") << QList<int>{20, 20, 20} << QList<int>{0, 1, 2};
}

void TestRiloEventDispatcher::timersFireInOrder()
{
    QFETCH(QList<int>, intervals);
    QFETCH(QList<int>, order);
    QList<int> fired;
    for (int i = 0; i < intervals.size(); ++i)
        QTimer::singleShot(intervals.at(i), Qt::PreciseTimer, this, [&fired, i] { fired.append(i); });
    QTRY_COMPARE(fired.size(), intervals.size());
    QCOMPARE(fired, order);

    // A repeating timer keeps firing, no sooner than its interval, and knows its time left.
    QElapsedTimer clock;
    clock.start();
    QTimer repeating;
    repeating.setTimerType(Qt::PreciseTimer);
    repeating.setInterval(15);
    int ticks = 0;
    connect(&repeating, &QTimer::timeout, this, [&ticks] { ++ticks; });
    repeating.start();
    QVERIFY(repeating.remainingTime() > 0 && repeating.remainingTime() <= 15);
    QTRY_VERIFY(ticks >= 4);
    QVERIFY(clock.elapsed() >= 4 * 15);
}

void TestRiloEventDispatcher::aTimerStoppedOrNestedIsNotFired()
{
    // One timer stops another due at the same time.
    auto stopped = std::make_unique<QTimer>();
    stopped->setSingleShot(true);
    bool stoppedFired = false;
    connect(stopped.get(), &QTimer::timeout, this, [&] { stoppedFired = true; });
    bool stopperFired = false;
    QTimer::singleShot(10, Qt::PreciseTimer, this, [&] {
        stopperFired = true;
        stopped->stop();
    });
    stopped->start(10);
    // A timer whose handler runs a loop of its own is not fired again inside it; others are.
    QTimer outer;
    outer.setInterval(5);
    int outerRuns = 0;
    int innerTicks = 0;
    connect(&outer, &QTimer::timeout, this, [&] {
        if (++outerRuns > 1)
            return;
        QTimer inner;
        inner.setInterval(2);
        connect(&inner, &QTimer::timeout, this, [&] { ++innerTicks; });
        inner.start();
        QEventLoop nested;
        QTimer::singleShot(60, &nested, &QEventLoop::quit);
        nested.exec();
        QCOMPARE(outerRuns, 1);
    });
    outer.start();
    QTRY_VERIFY(outerRuns >= 2);
    QVERIFY(innerTicks >= 3);
    QVERIFY(stopperFired);
    QVERIFY(!stoppedFired);
}

void TestRiloEventDispatcher::socketsCarryMoreThanTheNetworkTakesAtOnce()
{
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, listener.serverPort());
    QTRY_VERIFY(listener.hasPendingConnections());
    std::unique_ptr<QTcpSocket> served(listener.nextPendingConnection());
    QTRY_COMPARE(client.state(), QAbstractSocket::ConnectedState);
    // More than the kernel buffers: the rest goes as the socket says it can take more.
    QByteArray sent(24 * 1024 * 1024, '\0');
    for (int i = 0; i < sent.size(); ++i)
        sent[i] = char(i * 7 + (i >> 13));
    served->write(sent);
    QByteArray received;
    connect(&client, &QTcpSocket::readyRead, this, [&] { received += client.readAll(); });
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), sent.size(), 20000);
    QVERIFY(received == sent);
    // And the other way, then the end.
    client.write("back");
    QTRY_COMPARE(served->bytesAvailable(), qint64(4));
    QCOMPARE(served->readAll(), QByteArray("back"));
    bool ended = false;
    connect(&client, &QTcpSocket::disconnected, this, [&] { ended = true; });
    served->close();
    QTRY_VERIFY(ended);
}

void TestRiloEventDispatcher::postedFromAnotherThreadWakesTheWait_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("pauseEvery");
    QTest::newRow("one at a time") << 50 << 1;
    QTest::newRow("in bursts") << 200000 << 7;
}

void TestRiloEventDispatcher::postedFromAnotherThreadWakesTheWait()
{
    // Nothing else is due but a guard far off: only the posts end the loop's waits. One at a
    // time and in bursts, each after the loop went to wait again: a wake-up lost while the loop
    // takes one in would leave the rest until the guard.
    QFETCH(int, count);
    QFETCH(int, pauseEvery);
    QEventLoop loop;
    QTimer::singleShot(20000, &loop, [&loop] { loop.exit(1); });
    QSemaphore waiting;
    const QMetaObject::Connection blocks = connect(
        QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            [&waiting] {
                if (waiting.available() == 0)
                    waiting.release();
            },
            Qt::DirectConnection);
    std::atomic<int> posted{0};
    std::atomic<bool> over{false};
    int received = 0;
    QElapsedTimer clock;
    clock.start();
    std::thread poster([&] {
        for (int i = 0; i < count && !over; ++i) {
            // A burst starts: a wait the loop went to before it does not count.
            if (i % pauseEvery == 0)
                waiting.tryAcquire(waiting.available());
            QMetaObject::invokeMethod(
                &loop,
                [&] {
                    if (++received == count)
                        loop.exit(0);
                },
                Qt::QueuedConnection);
            ++posted;
            // The burst is out: the next one once the loop took it in and waits again.
            if (i % pauseEvery == pauseEvery - 1 && i + 1 < count)
                waiting.tryAcquire(1, 20000);
        }
    });
    const int code = loop.exec();
    disconnect(blocks);
    over = true;
    waiting.release();
    poster.join();
    QCOMPARE(code, 0);
    QCOMPARE(received, posted.load());
    QVERIFY(clock.elapsed() < 15000);
}

void TestRiloEventDispatcher::aProgramsPipesAreRead()
{
    QProcess process;
    bool finished = false;
    connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, [&] { finished = true; });
    process.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("head -c 300000 /dev/zero | tr '\\0' x; exit 3")});
    QTRY_VERIFY_WITH_TIMEOUT(finished, 20000);
    QCOMPARE(process.exitCode(), 3);
    QCOMPARE(process.readAllStandardOutput(), QByteArray(300000, 'x'));
}

int main(int argc, char *argv[])
{
    QCoreApplication::setEventDispatcher(new RiloEventDispatcher);
    QCoreApplication app(argc, argv);
    TestRiloEventDispatcher test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_riloeventdispatcher.moc"
