// The login state machine: its asynchronous start, entering, failing, and what disconnects,
// removals and leaves do once a successful entry has settled.
#include "services/roomlogin/kivologinmachine.h"

#include <QtTest>

namespace {

using Change = QPair<int, int>;

// Turns each emission into a pair of state and reason, so that a whole history compares with one
// list.
QList<Change> changesOf(const QSignalSpy &spy)
{
    QList<Change> out;
    for (const QVariantList &args : spy)
        out << Change(args.at(0).toInt(), args.at(1).toInt());
    return out;
}

} // namespace

// The tests use plain numbers. The states seen are 1 for idle, 2 for logging in and 3 for entered.
// The commands are 1 log in, 2 entering succeeded, 3 entering failed, 4 disconnected, 5 removed, 6
// left and 7 settle. On the way back to state 1 the reason is 0 after leaving, 1 after a failure,
// 2 after a disconnect and 3 after a removal, and the argument of a failure, disconnect or removal
// becomes the last error.
class TestKivoLoginMachine : public QObject
{
    Q_OBJECT

private:
    // Waits for the machine's start, then enters and waits until the entry has settled.
    static bool enter(KivoLoginMachine &machine)
    {
        // The machine announces its start from the event loop, so this must be called right after
        // construction, before any events are processed; otherwise the signal is missed and the
        // wait runs out.
        QSignalSpy available(&machine, &KivoLoginMachine::machineAvailable);
        if (!available.wait(30000) || available.first().first() != true)
            return false;
        // Both commands are queued and applied in this order by the next wait, which then sees the
        // run end with machineAvailable(false).
        if (!machine.post(1, 0) || !machine.post(2, 0))
            return false;
        if (!available.wait(30000) || available.last().first() != false)
            return false;
        return machine.currentState() == 3 && machine.currentReason() == 0;
    }

private slots:
    void startsAsynchronouslyInIdle()
    {
        QObject owner;
        // Allocated on the heap because the owner deletes its children when it goes out of scope.
        auto *machine = new KivoLoginMachine(&owner);
        QSignalSpy available(machine, &KivoLoginMachine::machineAvailable);
        QSignalSpy changes(machine, &KivoLoginMachine::sigCurrentStateChanged);
        QCOMPARE(machine->parent(), &owner);
        QCOMPARE(machine->currentState(), 1);
        QVERIFY(machine->isStartingUp());
        QVERIFY(available.wait(30000));
        QCOMPARE(available.first(), QVariantList{true});
        QVERIFY(!machine->isStartingUp());
        QCOMPARE(machine->currentState(), 1);
        // Starting up is no state change: the machine reads 1 before and after, and only
        // machineAvailable tells of it.
        QVERIFY(changes.isEmpty());
    }

    // Before the first run begins a login is refused and changes nothing; once the machine is
    // available the same commands apply in order.
    void loginBeforeTheFirstRunIsRefused()
    {
        KivoLoginMachine machine(nullptr);
        QSignalSpy available(&machine, &KivoLoginMachine::machineAvailable);
        QSignalSpy changes(&machine, &KivoLoginMachine::sigCurrentStateChanged);
        QVERIFY(machine.isStartingUp());
        QVERIFY(!machine.post(1, 0));
        QVERIFY(!machine.post(3, 9));
        QCOMPARE(machine.currentState(), 1);
        QVERIFY(available.wait(30000));
        QCOMPARE(available.first(), QVariantList{true});
        // Nothing was kept for the run.
        QCoreApplication::processEvents();
        QVERIFY(changes.isEmpty());
        QCOMPARE(machine.lastError(), 0);
        // True only means that the command was accepted. It takes effect later in the event loop,
        // which is why the changes are polled for.
        QVERIFY(machine.post(1, 0));
        QVERIFY(machine.post(3, 9));
        QTRY_COMPARE_WITH_TIMEOUT(changesOf(changes), (QList<Change>{{2, 0}, {1, 1}}), 30000);
        QCOMPARE(machine.lastError(), 9);
    }

    void entersAndSettles()
    {
        KivoLoginMachine machine(nullptr);
        QSignalSpy available(&machine, &KivoLoginMachine::machineAvailable);
        QVERIFY(available.wait(30000));
        QSignalSpy changes(&machine, &KivoLoginMachine::sigCurrentStateChanged);

        // Entering succeeded is ignored while idle.
        QVERIFY(machine.post(2, 0));
        QVERIFY(machine.post(1, 0));
        // Two commands were accepted but only one change follows, so post() also returns true for
        // a command that the current state ignores.
        QTRY_COMPARE(changesOf(changes), (QList<Change>{{2, 0}}));
        // A disconnect while logging in is ignored.
        QVERIFY(machine.post(4, 5));
        QVERIFY(machine.post(2, 0));
        QTRY_COMPARE(changesOf(changes), (QList<Change>{{2, 0}, {3, 0}}));
        // The entry settles: the run ends, the state stays 3.
        QTRY_COMPARE(available.count(), 2);
        QCOMPARE(available.last(), QVariantList{false});
        QCOMPARE(machine.currentState(), 3);
        QCOMPARE(machine.currentReason(), 0);
        // The ignored disconnect carried the argument 5, which must not show up as an error.
        QCOMPARE(machine.lastError(), 0);
        // Settling ends the run without reporting a change of its own.
        QCOMPARE(changes.count(), 2);
    }

    void enteringFails()
    {
        KivoLoginMachine machine(nullptr);
        QSignalSpy available(&machine, &KivoLoginMachine::machineAvailable);
        QVERIFY(available.wait(30000));
        QSignalSpy changes(&machine, &KivoLoginMachine::sigCurrentStateChanged);
        QVERIFY(machine.post(1, 0));
        QVERIFY(machine.post(3, 20003));
        QTRY_COMPARE(changesOf(changes), (QList<Change>{{2, 0}, {1, 1}}));
        QCOMPARE(machine.lastError(), 20003);
        // Still running: the next try starts at once.
        QVERIFY(machine.post(1, 0));
        QTRY_COMPARE(changes.count(), 3);
        QCOMPARE(changesOf(changes).last(), Change(2, 0));
        // A new login clears what the failure left behind: the reason goes from 1 to 0 and the
        // error from 20003 to 0.
        QCOMPARE(machine.currentReason(), 0);
        QCOMPARE(machine.lastError(), 0);
        // Only the first start was announced. A failed entry keeps the run going, unlike a
        // successful one, which ends it.
        QCOMPARE(available.count(), 1);
    }

    // Each row posts one command to a machine that has entered and stopped. "synchronous" means
    // that the change is complete when post() returns, and "restarted" that the command sets off a
    // new run.
    void afterEntry_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("argument");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("synchronous");
        QTest::addColumn<QList<Change>>("changes");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("restarted");

        QTest::newRow("login again: refused") << 1 << 0 << false << false << QList<Change>{} << 0 << false;
        QTest::newRow("settle again: refused") << 7 << 0 << false << false << QList<Change>{} << 0 << false;
        // Leaving needs no new run: the change to idle is made inside post(), and the machine
        // stays stopped.
        QTest::newRow("left: at once") << 6 << 0 << true << true << QList<Change>{{1, 0}} << 0 << false;
        // The machine starts again to handle the command, so the change comes later through the
        // event loop; 31 becomes the last error.
        QTest::newRow("disconnected: restart") << 4 << 31 << true << false << QList<Change>{{1, 2}} << 31 << true;
        QTest::newRow("removed: restart") << 5 << 10 << true << false << QList<Change>{{1, 3}} << 10 << true;
    }

    void afterEntry()
    {
        QFETCH(int, command);
        QFETCH(int, argument);
        QFETCH(bool, accepted);
        QFETCH(bool, synchronous);
        QFETCH(QList<Change>, changes);
        QFETCH(int, error);
        QFETCH(bool, restarted);

        KivoLoginMachine machine(nullptr);
        QVERIFY(enter(machine));
        QSignalSpy changed(&machine, &KivoLoginMachine::sigCurrentStateChanged);
        QSignalSpy available(&machine, &KivoLoginMachine::machineAvailable);

        QCOMPARE(machine.post(command, argument), accepted);
        // The synchronous case is compared without processing events, so a change that came late
        // would fail it.
        if (synchronous)
            QCOMPARE(changesOf(changed), changes);
        else
            QTRY_COMPARE(changesOf(changed), changes);
        // A refused command has an empty list of changes and leaves the machine in state 3.
        const int expectedState = changes.isEmpty() ? 3 : changes.last().first;
        QCOMPARE(machine.currentState(), expectedState);
        QCOMPARE(machine.lastError(), error);
        if (restarted) {
            // Not waited for: the restart has to be announced by the time its change has been
            // seen.
            QCOMPARE(available.count(), 1);
            QCOMPARE(available.first(), QVariantList{true});
        }
        // Nothing more follows.
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), changes.count());
        QCOMPARE(available.count(), restarted ? 1 : 0);
    }

    void restartedMachineTakesANewLogin()
    {
        KivoLoginMachine machine(nullptr);
        QVERIFY(enter(machine));
        QSignalSpy changed(&machine, &KivoLoginMachine::sigCurrentStateChanged);
        QVERIFY(machine.post(4, 1));
        QTRY_COMPARE(changed.count(), 1);
        // Accepted because the disconnect has set the machine running again; straight after an
        // entry the same login is refused.
        QVERIFY(machine.post(1, 0));
        QTRY_COMPARE(changesOf(changed), (QList<Change>{{1, 2}, {2, 0}}));
    }

    void removalAfterLeavingReportsNothing()
    {
        KivoLoginMachine machine(nullptr);
        QVERIFY(enter(machine));
        QSignalSpy changed(&machine, &KivoLoginMachine::sigCurrentStateChanged);
        QSignalSpy available(&machine, &KivoLoginMachine::machineAvailable);
        QVERIFY(machine.post(6, 0));
        QCOMPARE(changesOf(changed), (QList<Change>{{1, 0}}));
        // A late removal restarts the machine idle: it claims no new entry.
        QVERIFY(machine.post(5, 8));
        // The restart is awaited first and the remaining events are processed after it, so that
        // the removal has had its chance to report something before the history is compared.
        QVERIFY(available.wait(30000));
        QCoreApplication::processEvents();
        QCOMPARE(changesOf(changed), (QList<Change>{{1, 0}}));
        QCOMPARE(machine.currentState(), 1);
        // Stays 0 from the leaving; a removal that had counted would have made it 3.
        QCOMPARE(machine.currentReason(), 0);
    }

    void twoCommandsWhileStoppedStartOnce()
    {
        KivoLoginMachine machine(nullptr);
        QVERIFY(enter(machine));
        QSignalSpy changed(&machine, &KivoLoginMachine::sigCurrentStateChanged);
        QSignalSpy available(&machine, &KivoLoginMachine::machineAvailable);
        // Unlike a login before the first run, commands posted here while the machine is stopped
        // are kept and handled in order once it runs.
        QVERIFY(machine.post(5, 3));
        QVERIFY(machine.post(4, 4));
        QTRY_COMPARE(changed.count(), 1);
        QCoreApplication::processEvents();
        // The removal came first; the disconnect found the machine idle.
        QCOMPARE(changesOf(changed), (QList<Change>{{1, 3}}));
        // The error is the removal's 3 and not the disconnect's 4, as an ignored command leaves no
        // trace.
        QCOMPARE(machine.lastError(), 3);
        QCOMPARE(available.count(), 1);
    }
};

// Signals and queued commands need an event loop but no window, so a core application is enough.
QTEST_GUILESS_MAIN(TestKivoLoginMachine)
#include "tst_kivologinmachine.moc"
