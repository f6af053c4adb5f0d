// The media rooms' time on a clock the test moves on (the server's test face of its timers,
// RiloTimersTesting), against the fuzz targets' stand-in Janus reached inside the process: a
// request Janus leaves unanswered times out when its time is due, the call is answered with the
// outage, and the connection is tried again after the first retry wait, in that order and at
// those times, without real time passing. And the test face's own promises: what is due fires
// in the order it is due, a stopped or re-armed timer fires at its new time or not at all, a
// repeating one again at every interval, and nothing fires for an owner that is gone.
#include "server/rilojanusrooms.h"
#include "server/rilotimer.h"
#include "server/testing/rilotimerstesting.h"
#include "tools/fuzz/kivofuzzjanus.h"
#include "tools/fuzz/kivofuzzjanuslink.h"

#include <QAbstractEventDispatcher>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

namespace {

// Handles what the loop holds; whenever nothing is left and done() does not hold, fires the next
// timer due within an hour of the clock's time now.
void settle(RiloTimersTesting &timers, const std::function<bool()> &done)
{
    const qint64 until = timers.now() + 3600 * 1000;
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    for (;;) {
        for (int round = 0; round < 10000 && dispatcher->processEvents(QEventLoop::AllEvents); ++round) {
        }
        if (done() || !timers.fireNext(until))
            return;
    }
}

} // namespace

class TestRiloJanusRoomsClock : public QObject
{
    Q_OBJECT
private slots:
    void anUnansweredRequestTimesOutThenTheConnectionIsTriedAgain();
    void theTestFaceFiresWhatIsDueInOrder();
};

void TestRiloJanusRoomsClock::anUnansweredRequestTimesOutThenTheConnectionIsTriedAgain()
{
    KivoFuzzJanus janus;
    RiloTimersTesting timers;
    RiloJanusRooms::Settings settings;
    settings.url = QUrl(QStringLiteral("ws://127.0.0.1:1")); // named only: the line reaches the stand-in
    settings.adminKey = QStringLiteral("clock-admin-key-5f0e21");
    settings.requestTimeoutMs = 60000;
    settings.retryMs = 30000; // the first retry comes after half a second
    RiloJanusRooms rooms(settings, new KivoFuzzJanusLink(&janus), &timers);
    QStringList seen;
    connect(&rooms, &RiloJanusRooms::readyChanged, this, [&](bool ready) {
        seen << QStringLiteral("%1 at %2").arg(ready ? QStringLiteral("ready") : QStringLiteral("down")).arg(timers.now());
    });
    rooms.start();
    settle(timers, [&] { return rooms.isReady(); });
    QCOMPARE(seen, QStringList{QStringLiteral("ready at 0")});

    // Janus answers nothing to the next request (the keep-alives meanwhile it answers).
    janus.setScript({QByteArrayLiteral("-")});
    std::optional<RiloJanusRooms::Result> started;
    rooms.meetingStarted(QStringLiteral("m1"), [&](const RiloJanusRooms::Result &r) {
        started = r;
        seen << QStringLiteral("answered at %1").arg(timers.now());
    });
    settle(timers, [&] { return started && rooms.isReady(); });
    QCOMPARE(seen, (QStringList{QStringLiteral("ready at 0"), QStringLiteral("down at 60000"),
                                QStringLiteral("answered at 60000"), QStringLiteral("ready at 60500")}));
    QVERIFY(started);
    QVERIFY(!started->ok);
    QVERIFY2(started->error.contains(QLatin1String("not reachable")), qPrintable(started->error));
}

void TestRiloJanusRoomsClock::theTestFaceFiresWhatIsDueInOrder()
{
    RiloTimersTesting timers;
    QStringList fired;
    const auto mark = [&](const QString &what) { fired << QStringLiteral("%1 at %2").arg(what).arg(timers.now()); };
    QObject owner;
    auto gone = std::make_unique<QObject>();
    timers.singleShot(30, &owner, [&] { mark(QStringLiteral("late")); });
    timers.singleShot(10, &owner, [&] { mark(QStringLiteral("early")); });
    timers.singleShot(10, gone.get(), [&] { mark(QStringLiteral("gone")); });
    RiloTimer *stopped = timers.newTimer(&owner);
    connect(stopped, &RiloTimer::timeout, this, [&] { mark(QStringLiteral("stopped")); });
    stopped->setSingleShot(true);
    stopped->start(5);
    stopped->stop();
    RiloTimer *moved = timers.newTimer(&owner);
    connect(moved, &RiloTimer::timeout, this, [&] { mark(QStringLiteral("moved")); });
    moved->setSingleShot(true);
    moved->start(5);
    moved->start(20);
    RiloTimer *repeating = timers.newTimer(&owner);
    connect(repeating, &RiloTimer::timeout, this, [&] { mark(QStringLiteral("repeating")); });
    repeating->start(12);
    gone.reset();
    QVERIFY(!stopped->isActive());
    QVERIFY(moved->isActive());

    while (timers.fireNext(40)) {
    }
    QCOMPARE(fired, (QStringList{QStringLiteral("early at 10"), QStringLiteral("repeating at 12"), QStringLiteral("moved at 20"),
                                 QStringLiteral("repeating at 24"), QStringLiteral("late at 30"),
                                 QStringLiteral("repeating at 36")}));
    QVERIFY(!moved->isActive());
    QVERIFY(repeating->isActive());
    QCOMPARE(timers.nextDue(), qint64(48));
    QCOMPARE(timers.now(), qint64(36));
}

QTEST_GUILESS_MAIN(TestRiloJanusRoomsClock)
#include "tst_rilojanusroomsclock.moc"
