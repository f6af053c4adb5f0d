// Contract of the data-collection library's replies: numbers, threads, refusals, scripts,
// deterministic pumping, registrations and uninit.
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"

#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace {

// Checks how a C library answers the requests made to it. Each test registers a callback with a
// Recorder or Gate as its user data, makes requests and compares the numbers they returned with
// those the callback received. The callbacks turn their arguments into Seen entries, stamped with
// the delivering thread, so a test can tell the library's thread from its own. init() starts the
// library and waits until it is idle, and cleanup() clears the registrations before shutting it
// down. Scripts are set before the request they shape, and a count of answers is final only once
// waitIdle() or pump() has returned.
struct Seen
{
    KivoSeq seq = 0;
    int error = 0;
    QByteArray text;
    QByteArray text2;
    std::thread::id thread;
};

// Shared by the delivering thread and the test's thread: the mutex guards the list, while the
// count is atomic so that a wait condition can poll it without the lock.
struct Recorder
{
    std::mutex mutex;
    QList<Seen> seen;
    std::atomic<int> count{0};

    // Appends before it counts, so a test that has seen the count go up finds the entry in all().
    void add(const Seen &s)
    {
        std::lock_guard<std::mutex> lock(mutex);
        seen.append(s);
        ++count;
    }
    // Returns a copy made under the lock, so the caller can walk it while further answers are
    // still being added.
    QList<Seen> all()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return seen;
    }
};

// Takes the thread id inside the callback, which is what makes it the delivering thread's.
void statusCb(KivoSeq seq, int error, void *ud)
{
    Seen s;
    s.seq = seq;
    s.error = error;
    s.thread = std::this_thread::get_id();
    static_cast<Recorder *>(ud)->add(s);
}

void textCb(KivoSeq seq, int error, const char *text, void *ud)
{
    Seen s;
    s.seq = seq;
    s.error = error;
    // A null text is stored as an empty array, so the two compare equal in the tests.
    s.text = text ? QByteArray(text) : QByteArray();
    s.thread = std::this_thread::get_id();
    static_cast<Recorder *>(ud)->add(s);
}

void localCb(KivoSeq seq, int error, const char *key, const char *value, void *ud)
{
    Seen s;
    s.seq = seq;
    s.error = error;
    // Assigning the C string copies its bytes, so the entry does not depend on the pointer after
    // the callback has returned.
    s.text = key;
    s.text2 = value;
    s.thread = std::this_thread::get_id();
    static_cast<Recorder *>(ud)->add(s);
}

// The init answer carries no request number, so seq stays 0 in its entry.
void initCb(int code, void *ud)
{
    Seen s;
    s.error = code;
    s.thread = std::this_thread::get_id();
    static_cast<Recorder *>(ud)->add(s);
}

// Blocks inside the callback until opened.
struct Gate
{
    std::mutex mutex;
    std::condition_variable opened;
    bool isOpen = false;
    // Both flags are read by the test's thread without the mutex: entered says that the callback
    // is running, finished that it has got past its wait.
    std::atomic<bool> entered{false};
    std::atomic<bool> finished{false};

    // Sets the flag under the lock, so that a waiter which has just found it false cannot miss the
    // notification. Opening before the callback waits works too, as the wait checks the flag
    // first.
    void open()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            isOpen = true;
        }
        opened.notify_all();
    }
};

void gateCb(KivoSeq, int, void *ud)
{
    auto *gate = static_cast<Gate *>(ud);
    gate->entered = true;
    {
        std::unique_lock<std::mutex> lock(gate->mutex);
        gate->opened.wait(lock, [gate] { return gate->isOpen; });
    }
    gate->finished = true;
}

// Clears the registration it is being called through, on the delivering thread. A clearing that
// waits for the running callback would wait for itself here. The entry it records is empty: the
// count is what matters.
void unregisterSelfCb(KivoSeq, int, void *ud)
{
    kivo_appdc_preference_reg_update_callback(nullptr, nullptr);
    static_cast<Recorder *>(ud)->add(Seen());
}

// Keeps the test's event loop running while it polls, and gives false when the condition still
// fails after ms milliseconds, 3 seconds by default.
bool waitFor(const std::function<bool()> &condition, int ms = 3000)
{
    return QTest::qWaitFor(condition, ms);
}

} // namespace

// Qt Test runs init() and cleanup() around each test and each data row, so a test starts with a
// freshly initialised library and no registrations of an earlier one.
class TestKivoAppDCReplies : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void initCallbackOnceFromLibraryThread();
    void oneAnswerPerAcceptedRequest_data();
    void oneAnswerPerAcceptedRequest();
    void refusedRequestIsNeverAnswered();
    void noAnswerAfterUnregistering();
    void answerBeforeRequestReturns();
    void numbersAreNonZeroAndUnique();
    void deterministicPumpAndOrder();
    void duplicateAnswersWhenScripted();
    void unregisterWaitsForRunningCallback();
    void unregisterFromInsideCallback();
    void uninitStopsDeliveries();
    void localDataFansOutPerUserData();
    void journalRecordsDecodedArguments();
    void requestRightAfterInitIsServed();

private:
    // One folder for the whole run, removed with the test object. The tests share the library's
    // folder "misc" in it.
    QTemporaryDir m_dir;
};

// The delay is set to 0 before the library starts, and waiting for idle gets the start-up over
// with, so that it does not show in the pending counts the tests check.
void TestKivoAppDCReplies::init()
{
    KivoAppDCTesting::reset();
    KivoAppDCTesting::setInitDelayMs(0);
    QVERIFY(kivo_appdc_init("RiloVideoConference", 0x2910009Bu, m_dir.filePath("misc").toUtf8().constData()));
    QVERIFY(KivoAppDCTesting::waitIdle());
}

// Also runs after a test that failed half-way. The registrations point to objects on the test's
// stack, so they are cleared before the library is shut down.
void TestKivoAppDCReplies::cleanup()
{
    kivo_appdc_preference_reg_update_callback(nullptr, nullptr);
    kivo_appdc_preference_reg_server_config_callback(nullptr, nullptr);
    kivo_appdc_update_reg_check_callback(nullptr, nullptr);
    kivo_appdc_base_reg_local_data_callback(nullptr, nullptr);
    kivo_appdc_reg_init_callback(nullptr, nullptr);
    kivo_appdc_uninit();
}

// Shuts down what init() started and starts again, this time with the callback registered before
// the call, so that the answer finds it.
void TestKivoAppDCReplies::initCallbackOnceFromLibraryThread()
{
    kivo_appdc_uninit();
    KivoAppDCTesting::reset();
    // The answer follows at once by default; a delay holds it back that long.
    KivoAppDCTesting::setInitDelayMs(10);
    Recorder rec;
    kivo_appdc_reg_init_callback(initCb, &rec);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(kivo_appdc_init("RiloVideoConference", 1, m_dir.filePath("misc").toUtf8().constData()));
    QVERIFY(waitFor([&] { return rec.count == 1; }));
    // One millisecond less than the delay of 10 leaves room for the rounding of the clock.
    QVERIFY(timer.elapsed() >= 9);
    // Waiting for idle after the first answer gives a second one the chance to be counted.
    QVERIFY(KivoAppDCTesting::waitIdle());
    QCOMPARE(rec.count.load(), 1);
    QCOMPARE(rec.all().first().error, 0);
    QVERIFY(rec.all().first().thread != std::this_thread::get_id());
}

// The number picks the branch of the switch in the test, which pairs a registration with its
// request.
void TestKivoAppDCReplies::oneAnswerPerAcceptedRequest_data()
{
    QTest::addColumn<int>("which");
    QTest::newRow("preference update") << 0;
    QTest::newRow("server configuration") << 1;
    QTest::newRow("upgrade check") << 2;
    QTest::newRow("cache query") << 3;
}

void TestKivoAppDCReplies::oneAnswerPerAcceptedRequest()
{
    QFETCH(int, which);
    Recorder rec;
    KivoSeq seq = 0;
    // Each branch registers before it asks: the answer comes from another thread and may be there
    // before the request has returned.
    switch (which) {
    case 0:
        kivo_appdc_preference_reg_update_callback(statusCb, &rec);
        seq = kivo_appdc_preference_update();
        break;
    case 1:
        kivo_appdc_preference_reg_server_config_callback(textCb, &rec);
        seq = kivo_appdc_preference_server_config();
        break;
    case 2:
        kivo_appdc_update_reg_check_callback(textCb, &rec);
        seq = kivo_appdc_update_check(1);
        break;
    case 3:
        kivo_appdc_base_reg_local_data_callback(localCb, &rec);
        seq = kivo_appdc_cache_query("nothing");
        break;
    }
    QVERIFY(seq != 0);
    // Waits for at least one answer, not exactly one, so that a surplus answer fails at the count
    // below with its number instead of running into the timeout.
    QVERIFY(waitFor([&] { return rec.count >= 1; }));
    // Idle: nothing queued or running, so nothing more can come.
    QVERIFY(KivoAppDCTesting::waitIdle());
    QCOMPARE(rec.count.load(), 1);
    const Seen s = rec.all().first();
    QCOMPARE(s.seq, seq);
    QCOMPARE(s.error, 0);
    QVERIFY(s.thread != std::this_thread::get_id());
    QVERIFY(s.thread == KivoAppDCTesting::libraryThreadId());
}

// A refusal shows in the return value alone: the request gives 0, nothing is queued and the
// callback stays silent.
void TestKivoAppDCReplies::refusedRequestIsNeverAnswered()
{
    Recorder rec;
    kivo_appdc_preference_reg_update_callback(statusCb, &rec);
    KivoAppDCTesting::scriptNext(KivoAppDCReply::PreferenceUpdate, KivoAppDCScript::refused());
    QCOMPARE(kivo_appdc_preference_update(), KivoSeq(0));
    QCOMPARE(KivoAppDCTesting::pendingCount(), 0);
    QVERIFY(KivoAppDCTesting::waitIdle());
    QCOMPARE(rec.count.load(), 0);
}

void TestKivoAppDCReplies::noAnswerAfterUnregistering()
{
    Recorder rec;
    kivo_appdc_preference_reg_update_callback(statusCb, &rec);
    // The delay of 50 ms keeps the answer queued while the registration is cleared. Without it the
    // answer could be delivered first and be counted.
    KivoAppDCTesting::scriptNext(KivoAppDCReply::PreferenceUpdate, KivoAppDCScript::error(0).delayed(50));
    QVERIFY(kivo_appdc_preference_update() != 0);
    kivo_appdc_preference_reg_update_callback(nullptr, nullptr);
    QVERIFY(KivoAppDCTesting::waitIdle());
    QCOMPARE(rec.count.load(), 0);
}

// A caller must cope with an answer whose number it has not been given yet: the callback runs on
// another thread while the request is still being made.
void TestKivoAppDCReplies::answerBeforeRequestReturns()
{
    Recorder rec;
    kivo_appdc_preference_reg_update_callback(statusCb, &rec);
    KivoAppDCTesting::scriptNext(KivoAppDCReply::PreferenceUpdate, KivoAppDCScript::beforeReturn());
    const KivoSeq seq = kivo_appdc_preference_update();
    QCOMPARE(rec.count.load(), 1); // already answered when the call returned
    QCOMPARE(rec.all().first().seq, seq);
    QVERIFY(rec.all().first().thread != std::this_thread::get_id());
}

// The never() scripts leave the requests unanswered, which keeps their numbers outstanding. From
// 0xFFFFFFFE the numbers go on to 0xFFFFFFFF and then to 1, leaving out 0.
void TestKivoAppDCReplies::numbersAreNonZeroAndUnique()
{
    // Numbering wraps around without ever giving 0 or a number still outstanding.
    KivoAppDCTesting::scriptNext(KivoAppDCReply::PreferenceUpdate, KivoAppDCScript::never());
    KivoAppDCTesting::setNextSeq(0xFFFFFFFEu);
    QCOMPARE(kivo_appdc_preference_update(), KivoSeq(0xFFFFFFFEu));
    KivoAppDCTesting::scriptNext(KivoAppDCReply::PreferenceUpdate, KivoAppDCScript::never());
    QCOMPARE(kivo_appdc_preference_update(), KivoSeq(0xFFFFFFFFu));
    KivoAppDCTesting::scriptNext(KivoAppDCReply::PreferenceUpdate, KivoAppDCScript::never());
    QCOMPARE(kivo_appdc_preference_update(), KivoSeq(1));
    // Starts again at 0xFFFFFFFE. That number, 0xFFFFFFFF and 1 are still outstanding and 0 is not
    // given, so the next free number is 2.
    KivoAppDCTesting::setNextSeq(0xFFFFFFFEu);
    KivoAppDCTesting::scriptNext(KivoAppDCReply::PreferenceUpdate, KivoAppDCScript::never());
    QCOMPARE(kivo_appdc_preference_update(), KivoSeq(2));

    std::set<KivoSeq> numbers;
    for (int i = 0; i < 200; ++i) {
        KivoAppDCTesting::scriptNext(KivoAppDCReply::PreferenceUpdate, KivoAppDCScript::never());
        const KivoSeq seq = kivo_appdc_preference_update();
        QVERIFY(seq != 0);
        // insert() reports false for a number already in the set, so one repeat among the 200
        // fails the test.
        QVERIFY(numbers.insert(seq).second);
    }
}

void TestKivoAppDCReplies::deterministicPumpAndOrder()
{
    KivoAppDCTesting::setDeterministic(true);
    Recorder rec;
    kivo_appdc_preference_reg_update_callback(statusCb, &rec);
    // Scripts of one kind are used up in the order they were set: the first request gets error 7
    // after 100 ms, the second error 8 at once.
    KivoAppDCTesting::scriptNext(KivoAppDCReply::PreferenceUpdate, KivoAppDCScript::error(7).delayed(100));
    KivoAppDCTesting::scriptNext(KivoAppDCReply::PreferenceUpdate, KivoAppDCScript::error(8));
    const KivoSeq first = kivo_appdc_preference_update();
    const KivoSeq second = kivo_appdc_preference_update();
    // The library thread takes nothing in this mode, however long the test waits.
    QVERIFY(KivoAppDCTesting::waitIdle());
    QCOMPARE(rec.count.load(), 0);
    QCOMPARE(KivoAppDCTesting::pendingCount(), 2);
    // pump() returns how many answers it delivered, the delayed one included. The last check of
    // the test shows 0 once the queue is empty.
    QCOMPARE(KivoAppDCTesting::pump(), 2);
    const QList<Seen> seen = rec.all();
    QCOMPARE(seen.size(), 2);
    // The delayed answer comes last; both on the pumping thread.
    QCOMPARE(seen.at(0).seq, second);
    QCOMPARE(seen.at(0).error, 8);
    QCOMPARE(seen.at(1).seq, first);
    QCOMPARE(seen.at(1).error, 7);
    QVERIFY(seen.at(0).thread == std::this_thread::get_id());
    QCOMPARE(KivoAppDCTesting::pump(), 0);
}

void TestKivoAppDCReplies::duplicateAnswersWhenScripted()
{
    KivoAppDCTesting::setDeterministic(true);
    Recorder rec;
    kivo_appdc_preference_reg_update_callback(statusCb, &rec);
    // The argument is the total: duplicated(2) gives two answers with the same number, not one and
    // two more.
    KivoAppDCTesting::scriptNext(KivoAppDCReply::PreferenceUpdate, KivoAppDCScript::error(0).duplicated(2));
    const KivoSeq seq = kivo_appdc_preference_update();
    KivoAppDCTesting::pump();
    QCOMPARE(rec.count.load(), 2);
    QCOMPARE(rec.all().at(0).seq, seq);
    QCOMPARE(rec.all().at(1).seq, seq);
}

// Three threads take part: the library's sits in gateCb, the test's clears the registration, and
// the releaser opens the gate. The finished flag is checked right after the clearing, before
// anything else could give the callback time to end.
void TestKivoAppDCReplies::unregisterWaitsForRunningCallback()
{
    Gate gate;
    kivo_appdc_preference_reg_update_callback(gateCb, &gate);
    QVERIFY(kivo_appdc_preference_update() != 0);
    // The callback must be running before the registration is cleared. Otherwise the answer could
    // be dropped, and finished would stay false.
    QVERIFY(waitFor([&] { return gate.entered.load(); }));
    // Released once unregistering below is under way (its call is on record, made under the lock
    // it then waits with), however late the machine runs it: one that did not wait for the
    // callback would return while the callback still runs.
    std::thread releaser([&] {
        // (Bounded only so that a fault cannot hold the test for ever.)
        KivoAppDCTesting::waitForCall(QStringLiteral("kivo_appdc_preference_reg_update_callback"),
                                      [](const KivoAppDCCall &c) { return !c.args.value(0).toBool(); });
        gate.open();
    });
    kivo_appdc_preference_reg_update_callback(nullptr, nullptr);
    // Once unregistering returned, the callback is no longer running.
    QVERIFY(gate.finished.load());
    releaser.join();
}

void TestKivoAppDCReplies::unregisterFromInsideCallback()
{
    Recorder rec;
    kivo_appdc_preference_reg_update_callback(unregisterSelfCb, &rec);
    QVERIFY(kivo_appdc_preference_update() != 0);
    QVERIFY(waitFor([&] { return rec.count == 1; }));
    // The request is still accepted and numbered with nobody registered, but the count stays at 1.
    QVERIFY(kivo_appdc_preference_update() != 0);
    QVERIFY(KivoAppDCTesting::waitIdle());
    QCOMPARE(rec.count.load(), 1);
}

void TestKivoAppDCReplies::uninitStopsDeliveries()
{
    Recorder rec;
    kivo_appdc_preference_reg_update_callback(statusCb, &rec);
    // The delay of 80 ms makes sure the answer is still queued when the library is shut down.
    KivoAppDCTesting::scriptNext(KivoAppDCReply::PreferenceUpdate, KivoAppDCScript::error(0).delayed(80));
    QVERIFY(kivo_appdc_preference_update() != 0);
    kivo_appdc_uninit();
    // After the shutdown requests are refused with 0.
    QCOMPARE(kivo_appdc_preference_update(), KivoSeq(0));
    // The queued answer was dropped: nothing is left to deliver.
    QCOMPARE(KivoAppDCTesting::pendingCount(), 0);
    QVERIFY(KivoAppDCTesting::waitIdle());
    QCOMPARE(rec.count.load(), 0);
}

// Registrations are told apart by their user data: the same function registered with two recorders
// gets each answer twice, once for each.
void TestKivoAppDCReplies::localDataFansOutPerUserData()
{
    Recorder cache;
    Recorder preference;
    kivo_appdc_base_reg_local_data_callback(localCb, &cache);
    kivo_appdc_base_reg_local_data_callback(localCb, &preference);
    kivo_appdc_cache_set("k", "v");
    const KivoSeq seq = kivo_appdc_cache_query("k");
    QVERIFY(waitFor([&] { return cache.count == 1 && preference.count == 1; }));
    QCOMPARE(cache.all().first().seq, seq);
    QCOMPARE(cache.all().first().text2, QByteArray("v"));
    QCOMPARE(preference.all().first().text, QByteArray("k"));

    // A null function with user data takes out that one registration and leaves the other in
    // place.
    kivo_appdc_base_reg_local_data_callback(nullptr, &preference);
    kivo_appdc_cache_query("k");
    QVERIFY(waitFor([&] { return cache.count == 2; }));
    // The first recorder reaching 2 does not show that the second was left out. Only when the
    // library is idle is its count final.
    QVERIFY(KivoAppDCTesting::waitIdle());
    QCOMPARE(preference.count.load(), 1);

    // A null function with null user data clears the registrations that are left.
    kivo_appdc_base_reg_local_data_callback(nullptr, nullptr);
    kivo_appdc_cache_query("k");
    QVERIFY(KivoAppDCTesting::waitIdle());
    QCOMPARE(cache.count.load(), 2);
}

void TestKivoAppDCReplies::journalRecordsDecodedArguments()
{
    // The braces set the fields not filled in below to zero.
    KivoConferenceQueryParam param{};
    param.beginMs = 1000;
    param.endMs = 2000;
    param.pageSize = 16;
    param.statusFilter = 7;
    KivoAppDCTesting::clearJournal();
    const KivoSeq seq = kivo_appdc_conference_query(&param);
    const QList<KivoAppDCCall> calls = KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_conference_query"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().seq, seq);
    // The structure passed by pointer is journalled as a map of its fields, so the entry can be
    // read without the caller's structure.
    const QVariantMap map = calls.first().args.value(0).toMap();
    QCOMPARE(map.value("begin_ms").toLongLong(), 1000);
    QCOMPARE(map.value("page_size").toInt(), 16);
    QCOMPARE(map.value("status_filter").toInt(), 7);
}

// Does not wait between starting the library and asking it, as init() does. The two answers are
// awaited together, so either may come first.
void TestKivoAppDCReplies::requestRightAfterInitIsServed()
{
    kivo_appdc_uninit();
    Recorder init;
    Recorder cache;
    kivo_appdc_reg_init_callback(initCb, &init);
    kivo_appdc_base_reg_local_data_callback(localCb, &cache);
    QVERIFY(kivo_appdc_init("RiloVideoConference", 1, m_dir.filePath("misc").toUtf8().constData()));
    kivo_appdc_cache_query("k");
    QVERIFY(waitFor([&] { return cache.count == 1 && init.count == 1; }));
    QCOMPARE(cache.all().first().error, 0);
    QCOMPARE(init.all().first().error, 0);
}

// Needs no window system: a core application is enough for the event loop that the waits run.
QTEST_GUILESS_MAIN(TestKivoAppDCReplies)
#include "tst_kivoappdcreplies.moc"
