/*
 * Drives the kivo_base_* calls directly and, in one test, through KivoRoomEngine, with
 * KivoMeetingRoomTesting choosing how a start is answered. A start returns before its result is
 * known; the result comes through the registered callback on another thread, so the tests pass a
 * probe as user data and wait for its count. The probe and the gate live on the test's stack, so
 * the callback is unregistered before they go out of scope. The test settings outlive a single
 * test, which is why init() resets them.
 */
#include "platform/kivomeetingroom/kivomeetingroom.h"
#include "platform/kivomeetingroom/testing/kivomeetingroomtesting.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/oscompat/kivotimescale.h"

#include <QAtomicInt>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThreadPool>
#include <QThread>
#include <QtTest>

namespace {

// The fields written by the callback are atomic because the test thread reads them meanwhile. A
// test that leaves gui null gets no thread check: onGuiThread then stays 0 wherever the callback
// runs.
struct InitProbe
{
    QAtomicInt calls = 0;
    QAtomicInt code = -1;
    QAtomicInt onGuiThread = 0;
    QThread *gui = nullptr;
};

void initCallback(int code, void *userData)
{
    auto *probe = static_cast<InitProbe *>(userData);
    probe->code = code;
    if (QThread::currentThread() == probe->gui)
        probe->onGuiThread = 1;
    // The count goes up last, and with ordering, so a test that sees the new count also sees the
    // code and thread flag stored before it.
    probe->calls.fetchAndAddOrdered(1);
}

} // namespace

class TestKivoMeetingRoom : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        kivoSetTimeScale(0.01);
        KivoMeetingRoomTesting::reset();
    }

    void initAnswersThroughTheCallbackOnALibraryThread_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("success") << 0;
        QTest::newRow("failure") << 12;
    }
    void initAnswersThroughTheCallbackOnALibraryThread()
    {
        QFETCH(int, code);
        KivoMeetingRoomTesting::setInitResult(code);
        InitProbe probe;
        probe.gui = QThread::currentThread();
        kivo_base_reg_init_callback(&initCallback, &probe);
        const unsigned char sign[32] = {1};
        QCOMPARE(kivo_base_get_appid(), 0u);
        // Both settings are made before the start and read back after it, so they must be accepted
        // early and survive kivo_base_init().
        QCOMPARE(kivo_base_set_business_type(2), 0);
        QCOMPARE(kivo_video_external_render_enable(1, 0), 0);
        // The 0 returned here means only that the start was accepted: the failure row gets it too
        // and learns of its 12 through the callback.
        QCOMPARE(kivo_base_init(1234, sign, 32), 0);
        // The answer comes on a library thread (checked below), however soon it arrives.
        QTRY_COMPARE(int(probe.calls), 1);
        QCOMPARE(int(probe.code), code);
        QCOMPARE(int(probe.onGuiThread), 0);
        QCOMPARE(kivo_base_get_appid(), 1234u);
        QCOMPARE(KivoMeetingRoomTesting::businessType(), 2);
        QVERIFY(KivoMeetingRoomTesting::externalRenderEnabled());
        kivo_base_uninit();
        QCOMPARE(kivo_base_get_appid(), 0u);
        kivo_base_reg_init_callback(nullptr, nullptr);
        QVERIFY(KivoMeetingRoomTesting::waitIdle());
        // Still one call: neither the uninit nor the unregistering produced a further answer.
        QCOMPARE(int(probe.calls), 1);
    }

    void unregisteringWaitsForARunningCallback()
    {
        // The registrant frees its user data once unregistered: a callback already running on
        // the library thread ends first.
        struct Gate
        {
            QSemaphore entered;
            QSemaphore proceed;
            QAtomicInt ended = 0;
        } gate;
        kivo_base_reg_init_callback(
            [](int, void *userData) {
                auto *g = static_cast<Gate *>(userData);
                g->entered.release();
                g->proceed.acquire();
                g->ended = 1;
            },
            &gate);
        QCOMPARE(kivo_base_init(5, nullptr, 0), 0);
        QVERIFY(gate.entered.tryAcquire(1, 10000));
        QAtomicInt unregistered = 0;
        int endedFirst = 0;
        // Unregistering is expected to block until the callback ends, so it runs on a second
        // thread; on this one it would never reach the release that lets the callback go on.
        QThread *other = QThread::create([&] {
            kivo_base_reg_init_callback(nullptr, nullptr);
            endedFirst = gate.ended;
            unregistered = 1;
        });
        other->start();
        // The callback is parked in proceed.acquire(), so the wait has to run out its 100 ms
        // without the other thread coming back from unregistering.
        QVERIFY(!QTest::qWaitFor([&] { return int(unregistered) == 1; }, 100));
        gate.proceed.release();
        QVERIFY(other->wait(10000));
        delete other;
        // endedFirst was copied straight after the unregistering returned, so 1 proves the
        // callback had finished by then. It is a plain int, readable here because wait() has seen
        // the thread end.
        QCOMPARE(endedFirst, 1);
        QVERIFY(KivoMeetingRoomTesting::waitIdle());
    }

    // The wait before an answer holds no thread of the process's shared pool, and the answer
    // does not wait for that pool's work: starts are answered while its threads are all busy.
    void answersNeedNoThreadOfTheSharedPool()
    {
        QThreadPool *shared = QThreadPool::globalInstance();
        const int threads = shared->maxThreadCount();
        auto busy = QSharedPointer<QSemaphore>::create();
        // Runs on every way out, a failed check included: it frees the blocked worker and gives
        // the pool back its thread count. The semaphores are shared pointers because the task may
        // outlast this function.
        const auto open = qScopeGuard([busy, shared, threads] {
            busy->release(1000);
            shared->setMaxThreadCount(threads);
        });
        shared->setMaxThreadCount(1);
        auto started = QSharedPointer<QSemaphore>::create();
        shared->start([busy, started] {
            started->release();
            // The 30 s limit is longer than the 10 s given to waitIdle() below, so the only pool
            // thread stays taken throughout that wait.
            busy->tryAcquire(1, 30000);
        });
        QVERIFY(started->tryAcquire(1, 10000));

        InitProbe probe;
        kivo_base_reg_init_callback(&initCallback, &probe);
        KivoMeetingRoomTesting::setInitResult(0, 2000);
        QCOMPARE(kivo_base_init(3, nullptr, 0), 0);
        QCOMPARE(kivo_base_init(4, nullptr, 0), 0);
        QVERIFY(KivoMeetingRoomTesting::waitIdle(10000));
        // Two starts with no uninit between them are each answered; the second does not replace
        // the first.
        QCOMPARE(int(probe.calls), 2);
        kivo_base_reg_init_callback(nullptr, nullptr);
    }

    void neverAndUnregisteredCallbacks()
    {
        InitProbe probe;
        kivo_base_reg_init_callback(&initCallback, &probe);
        KivoMeetingRoomTesting::setInitNever(true);
        QCOMPARE(kivo_base_init(1, nullptr, 0), 0);
        // A start that is never answered must not keep the library busy, or this wait would fail.
        QVERIFY(KivoMeetingRoomTesting::waitIdle());
        QCOMPARE(int(probe.calls), 0);
        KivoMeetingRoomTesting::setInitNever(false);
        kivo_base_reg_init_callback(nullptr, nullptr);
        QCOMPARE(kivo_base_init(1, nullptr, 0), 0);
        QVERIFY(KivoMeetingRoomTesting::waitIdle());
        QCOMPARE(int(probe.calls), 0);
        KivoMeetingRoomTesting::forceNotInitialised(true);
        QCOMPARE(kivo_base_get_appid(), 0u);
    }

    void engineInitializeStartsTheBase()
    {
        InitProbe probe;
        kivo_base_reg_init_callback(&initCallback, &probe);
        {
            KivoRoomEngine engine;
            engine.initialize(77, QByteArray(32, 'k'), 2);
            QTRY_COMPARE(int(probe.calls), 1);
            QCOMPARE(kivo_base_get_appid(), 77u);
            // A start without arguments keeps the app id of the one before, as the 77 below shows.
            engine.initialize();
            QTRY_COMPARE(int(probe.calls), 2);
            QCOMPARE(kivo_base_get_appid(), 77u);
            engine.uninitialize();
        }
        kivo_base_reg_init_callback(nullptr, nullptr);
        QCOMPARE(KivoMeetingRoomTesting::startCount(), 2);
    }

    void versionTexts()
    {
        QVERIFY(qstrlen(kivo_base_get_sdk_version()) > 0);
        QVERIFY(qstrlen(kivo_base_get_engine_version()) > 0);
        QVERIFY(qstrlen(kivo_base_get_ct1()) > 0);
        KivoMeetingRoomTesting::setVersions("9.9", "8.8");
        QCOMPARE(QByteArray(kivo_base_get_sdk_version()), QByteArray("9.9"));
        QCOMPARE(QByteArray(kivo_base_get_engine_version()), QByteArray("8.8"));
        // Reading or replacing the versions leaves no entry; the setter below is recorded with its
        // argument.
        QVERIFY(KivoMeetingRoomTesting::journal().isEmpty());
        kivo_base_set_business_type(2);
        QCOMPARE(KivoMeetingRoomTesting::journal(), QStringList{"kivo_base_set_business_type(2)"});
    }
};

QTEST_MAIN(TestKivoMeetingRoom)
#include "tst_kivomeetingroom.moc"
