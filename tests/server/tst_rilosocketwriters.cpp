// The helpers of a pass's writes (RiloSocketWriters): every item of a run is done exactly once,
// by the caller and the helpers together, and run() returns only when all are done; items wait
// for no thread that is late (a helper busy with one item leaves the rest to the others), and
// runs follow one another without a helper of the last one touching the next.
#include "server/rilosocketwriters.h"

#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

class TestRiloSocketWriters : public QObject
{
    Q_OBJECT
private slots:
    void everyItemOnceBeforeRunReturns_data();
    void everyItemOnceBeforeRunReturns();
    void aHelperTakesWhatTheCallerCannot();
};

void TestRiloSocketWriters::everyItemOnceBeforeRunReturns_data()
{
    QTest::addColumn<int>("helpers");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("runs");
    QTest::newRow("no helper, no item") << 0 << 0 << 1;
    QTest::newRow("no helper") << 0 << 37 << 3;
    QTest::newRow("helpers, one item") << 3 << 1 << 50;
    QTest::newRow("helpers, fewer items than threads") << 3 << 2 << 200;
    QTest::newRow("helpers, a crowd") << 3 << 5000 << 20;
}

void TestRiloSocketWriters::everyItemOnceBeforeRunReturns()
{
    QFETCH(int, helpers);
    QFETCH(int, count);
    QFETCH(int, runs);
    RiloSocketWriters writers(helpers);
    QCOMPARE(writers.helpers(), helpers);
    std::mutex mutex;
    std::set<std::thread::id> threads;
    for (int run = 0; run < runs; ++run) {
        // Each run's counters are its own: a helper of the run before that touched them would
        // write to memory gone.
        auto calls = std::make_unique<std::vector<std::atomic<int>>>(size_t(count));
        writers.run(size_t(count), [&](size_t i) {
            ++(*calls)[i];
            std::lock_guard<std::mutex> lock(mutex);
            threads.insert(std::this_thread::get_id());
        });
        for (int i = 0; i < count; ++i)
            QVERIFY2((*calls)[size_t(i)] == 1, qPrintable(QStringLiteral("run %1, item %2: %3 calls").arg(run).arg(i).arg(int((*calls)[size_t(i)]))));
    }
    if (helpers == 0 && count > 0)
        QCOMPARE(threads, std::set<std::thread::id>{std::this_thread::get_id()});
    QVERIFY(int(threads.size()) <= helpers + 1);
}

void TestRiloSocketWriters::aHelperTakesWhatTheCallerCannot()
{
    // The first item taken waits until the other is done: by another thread, since the one that
    // took it is held. Without helpers sharing the run it would wait for ever (and time out).
    RiloSocketWriters writers(1);
    std::mutex mutex;
    std::condition_variable changed;
    int done = 0;
    bool timedOut = false;
    std::thread::id first;
    std::thread::id second;
    writers.run(2, [&](size_t) {
        std::unique_lock<std::mutex> lock(mutex);
        if (done == 0 && first == std::thread::id()) {
            first = std::this_thread::get_id();
            timedOut = !changed.wait_for(lock, std::chrono::seconds(30), [&] { return done == 1; });
        } else {
            second = std::this_thread::get_id();
        }
        ++done;
        changed.notify_all();
    });
    QVERIFY(!timedOut);
    QCOMPARE(done, 2);
    QVERIFY(first != second);
}

QTEST_GUILESS_MAIN(TestRiloSocketWriters)
#include "tst_rilosocketwriters.moc"
