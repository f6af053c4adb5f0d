#include "platform/oscompat/kivoterminationsignals.h"

#include <QSignalSpy>
#include <QtTest>

#include <csignal>

namespace {
void (*currentHandler(int number))(int)
{
    struct sigaction now = {};
    ::sigaction(number, nullptr, &now);
    return now.sa_handler;
}
} // namespace

class TestKivoTerminationSignals : public QObject
{
    Q_OBJECT

private slots:
    void signalArrivesInTheEventLoop_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void signalArrivesInTheEventLoop()
    {
        QFETCH(int, number);
        KivoTerminationSignals watch;
        QVERIFY(watch.isWatching());
        QSignalSpy asked(&watch, &KivoTerminationSignals::terminateRequested);
        QCOMPARE(::raise(number), 0);
        // The handler only wrote a byte: the Qt signal comes from the event loop.
        QCOMPARE(asked.count(), 0);
        QVERIFY(asked.wait(5000));
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.at(0).at(0).toInt(), number);
    }

    void everySignalIsDelivered()
    {
        KivoTerminationSignals watch;
        QSignalSpy asked(&watch, &KivoTerminationSignals::terminateRequested);
        QCOMPARE(::raise(SIGTERM), 0);
        QCOMPARE(::raise(SIGINT), 0);
        QVERIFY(QTest::qWaitFor([&] { return asked.count() == 2; }, 5000));
        QCOMPARE(asked.at(0).at(0).toInt(), int(SIGTERM));
        QCOMPARE(asked.at(1).at(0).toInt(), int(SIGINT));
    }

    void oneWatchPerProcessAndDefaultsRestored()
    {
        {
            KivoTerminationSignals first;
            KivoTerminationSignals second;
            QVERIFY(first.isWatching());
            QVERIFY(!second.isWatching());
            QVERIFY(currentHandler(SIGTERM) != SIG_DFL);
            QVERIFY(currentHandler(SIGINT) != SIG_DFL);
        }
        QVERIFY(currentHandler(SIGTERM) == SIG_DFL);
        QVERIFY(currentHandler(SIGINT) == SIG_DFL);
        // A new watch after the first one ended works again.
        KivoTerminationSignals again;
        QVERIFY(again.isWatching());
    }
};

QTEST_GUILESS_MAIN(TestKivoTerminationSignals)
#include "tst_kivoterminationsignals.moc"
