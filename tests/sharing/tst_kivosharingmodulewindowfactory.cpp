// The sharing-module window factory on the room engine's test face: the module list received
// after entering waits for applySync, room notifications mirror modules into windows, own
// creations and destructions carry their sequence numbers, cancelled creations are undone and
// forced destructions are retried until the room confirms them; a window the factory let go asks
// the room nothing when its view closes it.

#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoutils/kivowindowmodel.h"
#include "platform/oscompat/kivotimescale.h"
#include "sharing/kivosharingmodulewindowfactory.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivotestroom.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

KivoRoomEngineTesting *face()
{
    return KivoRoomEngineTesting::instance();
}

KivoSharingModuleManager *modules()
{
    return KivoTestRoom::engine()->sharingModuleManager();
}

// Parameters of a module at (10, 20) with size 320 x 180, shared by the tests as a starting point.
// There is no id, since the room gives it out, no creator, which is passed separately, and no
// enable or z-order key; tests that need those insert them.
QVariantMap module(uint type, uint subType, const QString &title)
{
    return {{kKivoSharingModuleType, type},
            {kKivoSharingModuleSubType, subType},
            {kKivoSharingModuleTitle, title},
            {kKivoSharingModuleVisible, true},
            {kKivoSharingModulePosition, QPoint(10, 20)},
            {kKivoSharingModuleSize, QSize(320, 180)}};
}

// Keeps the order of the windows, so a comparison with the result checks the order as well as the
// set of ids.
QStringList idsOf(const QList<WindowModel> &windows)
{
    QStringList ids;
    for (const WindowModel &window : windows)
        ids.append(window->id());
    return ids;
}

} // namespace

// Modules come into being in two ways here: the engine's test face injects them as if other users
// had shared them, or the factory creates them itself. The same face scripts the room's replies
// and keeps a journal of the requests. Windows follow the room's modules only after applySync, so
// nearly each test calls it right after initialising.
class TestKivoSharingModuleWindowFactory : public QObject
{
    Q_OBJECT

private:
    // Made anew by each test that needs it. cleanup uninitialises and deletes it before the room
    // is left, since the factory works on the objects of that room.
    std::unique_ptr<KivoSharingModuleWindowFactory> m_windows;

    // Enters the room and initialises a video-sharing factory whose user data is the title.
    bool enterAndInitialize()
    {
        if (!KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleHost))
            return false;
        m_windows.reset(new KivoSharingModuleWindowFactory(kKivoSharingModuleTypeVideo, true, nullptr));
        // The user data of a window becomes its module's title. That is why the tests can
        // recognise a removed window by a text such as "a" in the second argument of
        // windowRemoved.
        m_windows->registerUserDataFunc(
            [](uint, const QVariantMap &params) { return params.value(kKivoSharingModuleTitle).toString(); });
        QSignalSpy done(m_windows.get(), &KivoSharingModuleWindowFactory::initializeFinished);
        m_windows->initializePostEnter();
        // In a room the list arrives after initializePostEnter has returned, so the spy can wait
        // for it. A true result means initialised and list received, but not applied: the caller
        // decides when to call applySync.
        return m_windows->isInitialized() && done.wait(5000) && done.first().first().toBool();
    }

private slots:
    void initTestCase()
    {
        kivoSetTimeScale(0.01);
    }

    void cleanup()
    {
        // cleanup also runs after a failed test and after createErrors, which deletes the factory
        // and leaves the room itself. Hence the null check, and leave may be called a second time.
        if (m_windows)
            m_windows->uninitialize();
        m_windows.reset();
        KivoTestRoom::leave();
    }

    void receivedListWaitsForApplySync()
    {
        QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleHost));
        // These modules must be in the room before the factory starts, so the steps of
        // enterAndInitialize are written out here. The second one is of type 1002, which a factory
        // for type 1001 has to pass over.
        const quint64 early = face()->injectModuleAdded(module(1001, 1, QStringLiteral("a")), QStringLiteral("a"));
        face()->injectModuleAdded(module(1002, 10, QStringLiteral("doc")), QStringLiteral("a"));
        m_windows.reset(new KivoSharingModuleWindowFactory(kKivoSharingModuleTypeVideo, true, nullptr));
        m_windows->registerUserDataFunc(
            [](uint, const QVariantMap &params) { return params.value(kKivoSharingModuleTitle).toString(); });
        QSignalSpy added(m_windows.get(), &KivoSharingModuleWindowFactory::windowAdded);
        QSignalSpy done(m_windows.get(), &KivoSharingModuleWindowFactory::initializeFinished);
        m_windows->initializePostEnter();
        QVERIFY(done.wait(5000));

        // While the list waits, notifications change the list only.
        const quint64 late = face()->injectModuleAdded(module(1001, 2, QStringLiteral("b")), QStringLiteral("b"));
        // Added and removed again while the list waits, so this module must not turn up as a
        // window after applySync, not even for a moment: windowAdded is counted twice below, for
        // "early" and "late" alone.
        const quint64 gone = face()->injectModuleAdded(module(1001, 2, QStringLiteral("c")), QStringLiteral("c"));
        QVERIFY(face()->injectModuleRemoved(gone));
        QVERIFY(face()->injectModuleChanged(late, kKivoSharingModuleTitle, QStringLiteral("b2")));
        QVERIFY(m_windows->windowModels().isEmpty());
        QVERIFY(added.isEmpty());

        m_windows->applySync();
        QCOMPARE(idsOf(m_windows->windowModels()), QStringList({QString::number(early), QString::number(late)}));
        QCOMPARE(added.count(), 2);
        // Sequence number 0 marks a window that does not answer a request of this factory. Own
        // requests come back with the number createSharingModule returned.
        QCOMPARE(added.first().first().toUInt(), 0u);
        const WindowModel window = m_windows->queryWindowModel(QString::number(early));
        QCOMPARE(window->subType(), QStringLiteral("1"));
        QCOMPARE(window->userData().toString(), QStringLiteral("a"));
        QCOMPARE(window->pos(), QPoint(10, 20));
        // The lookup takes creator and sub type together. User "a" shares with sub type 1 here, so
        // asking for sub type 2 finds nothing although the user has a window.
        QCOMPARE(m_windows->queryWindowOfUser(QStringLiteral("a"), 1), window);
        QVERIFY(!m_windows->queryWindowOfUser(QStringLiteral("a"), 2));
        QCOMPARE(m_windows->querySharingModuleOfUser(QStringLiteral("a"), 1)->id(), early);
        QVERIFY(window->isVisible());
        QVERIFY(window->isEnabled());

        // Applied: the room's changes now reach the windows at once; a second applySync does nothing.
        m_windows->applySync();
        QCOMPARE(added.count(), 2);
        // A module without the visible and enabled keys (as this program creates them) is shown
        // and takes input; one that says so is hidden and disabled.
        QVariantMap bare = module(1001, 1, QStringLiteral("e"));
        bare.remove(kKivoSharingModuleVisible);
        bare.remove(kKivoSharingModuleEnable);
        const quint64 plain = face()->injectModuleAdded(bare, QStringLiteral("e"));
        QVERIFY(m_windows->queryWindowModel(QString::number(plain))->isVisible());
        QVERIFY(m_windows->queryWindowModel(QString::number(plain))->isEnabled());
        bare.insert(kKivoSharingModuleVisible, false);
        bare.insert(kKivoSharingModuleEnable, false);
        const quint64 hidden = face()->injectModuleAdded(bare, QStringLiteral("f"));
        QVERIFY(!m_windows->queryWindowModel(QString::number(hidden))->isVisible());
        QVERIFY(!m_windows->queryWindowModel(QString::number(hidden))->isEnabled());
        QVERIFY(face()->injectModuleRemoved(plain));
        QVERIFY(face()->injectModuleRemoved(hidden));
        added.clear();
        QSignalSpy removed(m_windows.get(), &KivoSharingModuleWindowFactory::windowRemoved);
        QVERIFY(face()->injectModuleRemoved(early));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.first().at(0).toUInt(), 0u);
        QCOMPARE(removed.first().at(1).toString(), QStringLiteral("a"));
        face()->injectModuleAdded(module(1002, 10, QStringLiteral("doc2")), QStringLiteral("a"));
        // What remains is the window of "late" alone: "early", the plain and the hidden module
        // were removed, and "doc2" is of a type this factory does not show.
        QCOMPARE(m_windows->windowModels().size(), 1);
    }

    void ownCreationsAndCancellations()
    {
        QVERIFY(enterAndInitialize());
        m_windows->applySync();
        QSignalSpy added(m_windows.get(), &KivoSharingModuleWindowFactory::windowAdded);
        QSignalSpy updated(m_windows.get(), &KivoSharingModuleWindowFactory::windowUpdated);
        // Each callback is stored as sequence number, error, id, whether a module came with it,
        // and the window's id or an empty text. One comparison can then check a whole reply.
        QList<QVariantList> callbacks;
        const auto callback = [&callbacks](uint seq, int error, quint64 id, SharingModuleModel module,
                                           WindowModel window) {
            callbacks.append({seq, error, id, !module.isNull(), window ? window->id() : QString()});
        };

        // The type is taken out again so that the factory has to supply it. createSharingModule
        // writes into the caller's map, which is why params must be a variable and holds type 1001
        // after the call.
        QVariantMap params = module(1, 1, QStringLiteral("me"));
        params.remove(kKivoSharingModuleType);
        const uint seq = m_windows->createSharingModule(QStringLiteral("me"), params, 1, 1, callback);
        QCOMPARE(params.value(kKivoSharingModuleType).toUInt(), kKivoSharingModuleTypeVideo);
        QVariantMap second = module(1001, 2, QStringLiteral("me"));
        const uint cancelled = m_windows->createSharingModule(QStringLiteral("me"), second, 1, 0, callback);
        KivoLogCapture log;
        // Neither of the two requests may be disturbed by cancelling 0. Of the two calls with the
        // real number the first marks the request and the second finds the mark and merely logs.
        m_windows->cancelCreateRequest(0);
        m_windows->cancelCreateRequest(cancelled);
        m_windows->cancelCreateRequest(cancelled);
        QVERIFY(log.contains(QStringLiteral("### already cancel, abort")));

        QTRY_COMPARE(callbacks.size(), 1);
        const quint64 id = callbacks.first().at(2).toULongLong();
        // Error 0, a module, and a window whose id is the module's id as text. The window exists
        // already when the callback runs.
        QCOMPARE(callbacks.first(), QVariantList({seq, 0, id, true, QString::number(id)}));
        // The window of an own creation is announced with the request's number instead of the 0
        // used for modules from others.
        QCOMPARE(added.first().first().toUInt(), seq);
        QCOMPARE(added.first().at(1).value<WindowModel>()->id(), QString::number(id));
        // The room's own notice of the new module follows the reply: an update.
        QTRY_COMPARE(updated.count(), 1);
        // The cancelled module was made by the room and is destroyed again, without a window.
        QTRY_VERIFY(log.contains(QStringLiteral("[createSharingModule] cancel this request, try destroy this module")));
        // Two modules were made by the room. A cancelled request cannot be called back, so the
        // factory destroys the result once its reply arrives, which brings the room's list down to
        // one.
        QTRY_COMPARE(modules()->enumModuleList(kKivoSharingModuleTypeVideo).size(), 1);
        QCOMPARE(idsOf(m_windows->windowModels()), QStringList({QString::number(id)}));
        // Checked again at the end because the cancelled request's reply has come in meanwhile; it
        // must not have reached the callback.
        QCOMPARE(callbacks.size(), 1);
    }

    void destructions()
    {
        QVERIFY(enterAndInitialize());
        m_windows->applySync();
        const quint64 first = face()->injectModuleAdded(module(1001, 1, QStringLiteral("a")), QStringLiteral("a"));
        const quint64 second = face()->injectModuleAdded(module(1001, 2, QStringLiteral("b")), QStringLiteral("b"));
        QCOMPARE(m_windows->windowModels().size(), 2);
        QSignalSpy removed(m_windows.get(), &KivoSharingModuleWindowFactory::windowRemoved);

        // A normal destruction: its sequence number and the window's user data.
        int calledBack = 0;
        const uint seq = m_windows->destroySharingModule(
            first, false, [&calledBack](uint, int error, quint64, SharingModuleModel, WindowModel window) {
                // A good reply adds 1 and a bad one 100, so the final value of 1 proves one single
                // call, without an error and with the window still at hand. A second good call
                // would give 2.
                calledBack += (error == 0 && window) ? 1 : 100;
            });
        QVERIFY(seq != 0);
        QTRY_COMPARE(removed.count(), 1);
        QCOMPARE(removed.first().at(0).toUInt(), seq);
        QCOMPARE(removed.first().at(1).toString(), QStringLiteral("a"));
        QCOMPARE(calledBack, 1);

        // A forced destruction the room keeps refusing is sent again until it succeeds.
        face()->replyError(KivoRoomOperations::ModuleDestroy, 5);
        // The first call sends the request and notes the id as pending; the second finds it
        // pending and returns false without starting another round.
        QVERIFY(m_windows->forceDestroySharingModule(second));
        QVERIFY(!m_windows->forceDestroySharingModule(second));
        // The journal still holds the normal destruction from above, so three calls mean that the
        // forced one went out at least twice, that is with one retry or more.
        QTRY_VERIFY(face()->callCount(KivoRoomOperations::ModuleDestroy) >= 3);
        // As long as the room refuses, the window stays. It disappears with the first retry that
        // succeeds after the script is cleared.
        QVERIFY(m_windows->queryWindowModel(QString::number(second)));
        face()->clearScript(KivoRoomOperations::ModuleDestroy);
        QTRY_VERIFY(!m_windows->queryWindowModel(QString::number(second)));
        QVERIFY(!modules()->queryModule(second));
        QCOMPARE(removed.count(), 2);

        // "Already gone" removes the window and calls back, but announces nothing.
        const quint64 third = face()->injectModuleAdded(module(1001, 1, QStringLiteral("c")), QStringLiteral("c"));
        face()->replyError(KivoRoomOperations::ModuleDestroy, kKivoErrorModuleGone);
        calledBack = 0;
        m_windows->destroySharingModule(third, false,
                                        [&calledBack](uint, int error, quint64, SharingModuleModel, WindowModel) {
                                            // The callback receives the room's error unchanged,
                                            // yet the window is gone: for the factory a module
                                            // that no longer exists is a finished destruction.
                                            calledBack = error;
                                        });
        QTRY_COMPARE(calledBack, kKivoErrorModuleGone);
        QVERIFY(!m_windows->queryWindowModel(QString::number(third)));
        QCOMPARE(removed.count(), 2);

        // Leaving removes every window without announcing it.
        face()->clearScript(KivoRoomOperations::ModuleDestroy);
        face()->injectModuleAdded(module(1001, 1, QStringLiteral("d")), QStringLiteral("d"));
        m_windows->uninitialize();
        QVERIFY(m_windows->windowModels().isEmpty());
        // Still 2 from the two successful destructions. Neither the "already gone" case nor
        // leaving the room adds to it.
        QCOMPARE(removed.count(), 2);
        QVERIFY(!m_windows->isInitialized());
    }
    // The user's change of a window is sent to the room; a request the room refuses to take sets
    // the window back, an error reply sets it to the room's value.
    void userChangesGoToTheRoom_data()
    {
        // Each row walks one property through three steps. For "move": (10, 20) to (50, 60) is
        // accepted; going back to (10, 20) is answered with an error and (7, 8), which the window
        // takes; then (50, 60) is refused and the window returns to (7, 8).
        QTest::addColumn<KivoRoomOperations::Operation>("operation");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<QVariant>("after");
        QTest::addColumn<QVariant>("roomValue");
        QTest::addColumn<bool>("setBackWhenRefused");
        QTest::newRow("move") << KivoRoomOperations::ModuleMove << kKivoSharingModulePosition << QVariant(QPoint(10, 20))
                              << QVariant(QPoint(50, 60)) << QVariant(QPoint(7, 8)) << true;
        // The one row whose last column is false: a resize that cannot be sent leaves the window
        // at the user's 640 x 360 instead of setting it back.
        QTest::newRow("resize") << KivoRoomOperations::ModuleResize << kKivoSharingModuleSize << QVariant(QSize(320, 180))
                                << QVariant(QSize(640, 360)) << QVariant(QSize(100, 50)) << false;
        QTest::newRow("z-order") << KivoRoomOperations::ModuleSetZOrder << kKivoSharingModuleZOrder << QVariant(3u) << QVariant(9u)
                                 << QVariant(5u) << true;
        QTest::newRow("visible") << KivoRoomOperations::ModuleSetVisible << kKivoSharingModuleVisible << QVariant(true) << QVariant(false)
                                 << QVariant(true) << true;
        QTest::newRow("enable") << KivoRoomOperations::ModuleSetEnable << kKivoSharingModuleEnable << QVariant(true) << QVariant(false)
                                << QVariant(true) << true;
        QTest::newRow("window state") << KivoRoomOperations::ModuleSetWindowState << kKivoSharingModuleWindowState << QVariant(0)
                                      << QVariant(2) << QVariant(4) << true;
    }

    void userChangesGoToTheRoom()
    {
        QFETCH(KivoRoomOperations::Operation, operation);
        QFETCH(QString, key);
        QFETCH(QVariant, before);
        QFETCH(QVariant, after);
        QFETCH(QVariant, roomValue);
        QFETCH(bool, setBackWhenRefused);
        QVERIFY(enterAndInitialize());
        m_windows->applySync();
        QVariantMap params = module(1001, 2, QStringLiteral("a"));
        // module() sets neither key, and the rows for enable and z-order need known starting
        // values, true and 3.
        params.insert(kKivoSharingModuleEnable, true);
        params.insert(kKivoSharingModuleZOrder, 3u);
        const quint64 id = face()->injectModuleAdded(params, QStringLiteral("a"));
        const WindowModel window = m_windows->queryWindowModel(QString::number(id));
        QVERIFY(window);
        const KivoRoomOperations::Operation op = operation;
        // Reads from the window the property the row's key stands for; a key that matches none of
        // the five comparisons means the window state.
        const auto windowValue = [&]() -> QVariant {
            if (key == kKivoSharingModulePosition)
                return window->pos();
            if (key == kKivoSharingModuleSize)
                return window->size();
            // The window keeps its z-order as int while the room's parameters use an unsigned
            // value, so it is converted to compare with the table's 3u, 9u and 5u.
            if (key == kKivoSharingModuleZOrder)
                return uint(window->zOrder());
            if (key == kKivoSharingModuleVisible)
                return window->isVisible();
            if (key == kKivoSharingModuleEnable)
                return window->isEnabled();
            return window->windowState();
        };
        // The user's action, as the bound window reports it.
        const auto userChanges = [&](const QVariant &value) {
            if (key == kKivoSharingModulePosition)
                window->userMoved(value.toPoint(), windowValue().toPoint());
            else if (key == kKivoSharingModuleSize)
                window->userResized(value.toSize());
            else if (key == kKivoSharingModuleZOrder)
                window->setZOrder(int(value.toUInt()), true);
            else if (key == kKivoSharingModuleVisible)
                window->setVisible(value.toBool(), true);
            else if (key == kKivoSharingModuleEnable)
                window->setEnabled(value.toBool(), true);
            else
                window->setWindowState(value.toInt(), true);
        };
        QCOMPARE(windowValue(), before);

        // Accepted: the room takes the value, the window keeps it.
        face()->clearJournal();
        userChanges(after);
        // The request is in the journal as soon as the user's change returns, while the room's
        // module changes later, with the reply; hence the plain comparison here and the waiting
        // one below. Argument 0 is the module id, argument 1 the new value.
        QCOMPARE(face()->callCount(op), 1);
        QCOMPARE(face()->lastCall(op).args.value(1), after);
        QTRY_COMPARE(modules()->queryModule(id)->params().value(key), after);
        QCOMPARE(windowValue(), after);

        // An error reply: the window takes the value the room returned.
        face()->replyError(op, 7, roomValue);
        userChanges(before);
        // The window shows the user's value until the reply arrives, and only the error puts the
        // returned value in its place.
        QCOMPARE(windowValue(), before);
        QTRY_COMPARE(windowValue(), roomValue);
        // The error reply corrects the window alone; the room's module still has the value
        // accepted in the first step.
        QCOMPARE(modules()->queryModule(id)->params().value(key), after);

        // Not sent: the window goes back to what it was (a resize stays).
        face()->refuse(op);
        userChanges(after);
        // A request that is not sent gives no reply to wait for, so the window must be set back
        // before the call returns. Its earlier value is the one taken from the error reply,
        // roomValue.
        QCOMPARE(windowValue(), setBackWhenRefused ? roomValue : after);
    }

    void dragThatEndsWhereItBeganSendsNothing()
    {
        QVERIFY(enterAndInitialize());
        m_windows->applySync();
        const quint64 id = face()->injectModuleAdded(module(1001, 2, QStringLiteral("a")), QStringLiteral("a"));
        const WindowModel window = m_windows->queryWindowModel(QString::number(id));
        face()->clearJournal();
        // A step of a drag in progress does not go to the room, and neither does an end at the
        // position where the drag started. A move is requested when userMoved reports two
        // different positions.
        emit window->dragMoved(QPoint(40, 40), QPoint(10, 20), true);
        window->userMoved(window->pos(), window->pos());
        QCOMPARE(face()->callCount(KivoRoomOperations::ModuleMove), 0);
    }

    void roomChangesReachTheWindows_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        // The room knows nothing of the offset: its (10, 10) becomes (10, 130) in the window with
        // the offset (0, 120) set below. The other properties come through unchanged, apart from
        // the z-order, which turns from unsigned to int.
        QTest::newRow("position, by the window offset") << kKivoSharingModulePosition << QVariant(QPoint(10, 10))
                                                        << QVariant(QPoint(10, 130));
        QTest::newRow("size") << kKivoSharingModuleSize << QVariant(QSize(800, 450)) << QVariant(QSize(800, 450));
        QTest::newRow("z-order") << kKivoSharingModuleZOrder << QVariant(77u) << QVariant(77);
        QTest::newRow("visible") << kKivoSharingModuleVisible << QVariant(false) << QVariant(false);
        QTest::newRow("enable") << kKivoSharingModuleEnable << QVariant(false) << QVariant(false);
        QTest::newRow("window state") << kKivoSharingModuleWindowState << QVariant(2) << QVariant(2);
    }

    void roomChangesReachTheWindows()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        QVERIFY(enterAndInitialize());
        // Set before the module is added, so the offset applies to the first placement too: (10,
        // 20) from the room gives (10, 140).
        m_windows->setWindowOffset(QPoint(0, 120));
        m_windows->applySync();
        QVariantMap params = module(1001, 2, QStringLiteral("a"));
        params.insert(kKivoSharingModuleEnable, true);
        const quint64 id = face()->injectModuleAdded(params, QStringLiteral("a"));
        const WindowModel window = m_windows->queryWindowModel(QString::number(id));
        QCOMPARE(window->pos(), QPoint(10, 140));
        face()->clearJournal();
        // Started after the window is placed, so the spies see just the effect of the one injected
        // change. The window has to take it without raising these signals.
        QSignalSpy moved(window.data(), &KivoWindowModel::dragMoved);
        QSignalSpy stacked(window.data(), &KivoWindowModel::zOrderChanged);
        QSignalSpy shown(window.data(), &KivoWindowModel::visibleChanged);
        QVERIFY(face()->injectModuleChanged(id, key, value));
        // Collects the six properties under their room keys, so the row's key picks the one to
        // compare and the test needs no branch per property.
        const QVariantMap now{{kKivoSharingModulePosition, window->pos()},
                              {kKivoSharingModuleSize, window->size()},
                              {kKivoSharingModuleZOrder, window->zOrder()},
                              {kKivoSharingModuleVisible, window->isVisible()},
                              {kKivoSharingModuleEnable, window->isEnabled()},
                              {kKivoSharingModuleWindowState, window->windowState()}};
        QCOMPARE(now.value(key), expected);
        // The room's value is not sent back to the room.
        QVERIFY(moved.isEmpty() && stacked.isEmpty() && shown.isEmpty());
        const QList<KivoRoomOperations::Operation> setters{
            KivoRoomOperations::ModuleSetZOrder,      KivoRoomOperations::ModuleSetVisible,
            KivoRoomOperations::ModuleSetEnable,      KivoRoomOperations::ModuleSetWindowState,
            KivoRoomOperations::ModuleSetReserved,    KivoRoomOperations::ModuleSetContent};
        for (const KivoEngineCall &call : face()->journal())
            QVERIFY2(!setters.contains(call.operation), qPrintable(KivoRoomOperations::name(call.operation)));
    }

    // Positions go to the room less the window offset and come back with it.
    void windowOffsetConvertsPositions()
    {
        QVERIFY(enterAndInitialize());
        m_windows->applySync();
        m_windows->setWindowOffset(QPoint(0, 120));
        QVariantMap params = module(1001, 2, QStringLiteral("me"));
        params.insert(kKivoSharingModulePosition, QPoint(10, 130));
        SharingModuleModel created;
        m_windows->createSharingModule(QStringLiteral("me"), params, 1, 0,
                                       [&created](uint, int, quint64, SharingModuleModel module, WindowModel) {
                                           created = module;
                                       });
        // createSharingModule rewrites the position in the caller's map to the room's coordinates:
        // 130 - 120 = 10. The window made from the reply adds the offset again and stands at (10,
        // 130), where the caller wanted it.
        QCOMPARE(params.value(kKivoSharingModulePosition).toPoint(), QPoint(10, 10));
        QTRY_VERIFY(created);
        QCOMPARE(created->position(), QPoint(10, 10));
        const WindowModel window = m_windows->queryWindowModel(created->idString());
        QCOMPARE(window->pos(), QPoint(10, 130));

        // Without a size the position is the caller's own.
        QVariantMap unsized = module(1001, 2, QStringLiteral("me"));
        unsized.remove(kKivoSharingModuleSize);
        m_windows->createSharingModule(QStringLiteral("me"), unsized, 1, 0, nullptr);
        // With the offset subtracted this would be (10, -100); the map must still hold (10, 20).
        QCOMPARE(unsized.value(kKivoSharingModulePosition).toPoint(), QPoint(10, 20));

        window->userMoved(QPoint(50, 200), window->pos());
        // 200 in the window less the offset of 120 is 80 in the room.
        QTRY_COMPARE(created->position(), QPoint(50, 80));
        // A refused move comes back from the room's value plus the offset.
        face()->replyError(KivoRoomOperations::ModuleMove, 3, QPoint(50, 80));
        window->userMoved(QPoint(0, 0), window->pos());
        // Moving to (0, 0) fails and the room answers (50, 80), so the window goes to (50, 80 +
        // 120).
        QTRY_COMPARE(window->pos(), QPoint(50, 200));
    }

    // The first parent size only registers; each later one rescales from the one before.
    void parentSizeRescalesWindows_data()
    {
        QTest::addColumn<uint>("subType");
        QTest::addColumn<int>("state");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<int>("fromWidth");
        QTest::addColumn<int>("toWidth");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("expectedMinimum");
        // Not at the origin, so the two rows that fill the area show that its position is taken
        // over as well as its size.
        const QRect area(5, 6, 1500, 844);
        // The factor is 1500 / 1000 = 1.5, and results are rounded: x 101 gives 151.5 and becomes
        // 152, height 201 gives 301.5 and becomes 302. The new minimum width of 375 is a quarter
        // of 1500.
        QTest::newRow("normal window") << 0u << 0 << QSize() << 1000 << 1500 << area << QPoint(152, 60)
                                       << QSize(450, 302) << QSize(375, 210);
        QTest::newRow("maximised fills the area") << 0u << 2 << QSize() << 1000 << 1500 << area << QPoint(5, 6)
                                                  << QSize(1500, 844) << QSize(375, 210);
        QTest::newRow("full screen fills the area") << 10u << 4 << QSize() << 1000 << 1500 << area << QPoint(5, 6)
                                                    << QSize(1500, 844) << QSize(375, 210);
        // A window of sub type 1 keeps position, size and minimum whatever the parent does.
        QTest::newRow("shared screen stays") << 1u << 0 << QSize(10, 10) << 1000 << 1500 << area << QPoint(101, 40)
                                             << QSize(300, 201) << QSize(10, 10);
        QTest::newRow("media file without minimum") << 2u << 0 << QSize(0, 0) << 1000 << 1280 << area
                                                    << QPoint(129, 51) << QSize(384, 257) << QSize(400, 225);
        // The minimum keeps its own shape, with the longer side at 400: 200 x 300 becomes 267 x
        // 400. Position and size follow the factor 1.28 as usual, so width 300 gives 384.
        QTest::newRow("media file, tall minimum") << 2u << 0 << QSize(200, 300) << 1000 << 1280 << area
                                                  << QPoint(129, 51) << QSize(384, 257) << QSize(267, 400);
        // Shrinking to half: x 101 gives 50.5 and becomes 51, height 201 gives 100.5 and becomes
        // 101. The longer side of the minimum is 200 at width 640 and 400 at width 1280, the same
        // share of the parent.
        QTest::newRow("media file, wide minimum") << 2u << 0 << QSize(320, 180) << 1280 << 640 << area
                                                  << QPoint(51, 20) << QSize(150, 101) << QSize(200, 112);
        // A parent without width gives the factor 0, and everything collapses to zero. The next
        // size is scaled from the one before, so a width of 0 is a special case for a later call.
        QTest::newRow("zero width") << 0u << 0 << QSize() << 1000 << 0 << QRect() << QPoint(0, 0) << QSize(0, 0)
                                    << QSize(0, 0);
    }

    void parentSizeRescalesWindows()
    {
        QFETCH(uint, subType);
        QFETCH(int, state);
        QFETCH(QSize, minimum);
        QFETCH(int, fromWidth);
        QFETCH(int, toWidth);
        QFETCH(QRect, area);
        QFETCH(QPoint, pos);
        QFETCH(QSize, size);
        QFETCH(QSize, expectedMinimum);
        QVERIFY(enterAndInitialize());
        m_windows->applySync();
        QVariantMap params = module(1001, subType, QStringLiteral("a"));
        params.insert(kKivoSharingModulePosition, QPoint(101, 40));
        params.insert(kKivoSharingModuleSize, QSize(300, 201));
        params.insert(kKivoSharingModuleWindowState, state);
        const quint64 id = face()->injectModuleAdded(params, QStringLiteral("a"));
        const WindowModel window = m_windows->queryWindowModel(QString::number(id));
        window->setMinimumSize(minimum);
        // The geometry to restore to is scaled along, otherwise a maximised window would return to
        // a place meant for the old parent size. With the factor 1.5 the position becomes (150,
        // 150) and the size 300 x 150.
        window->setRestoredPos(QPoint(100, 100));
        window->setRestoredSize(QSize(200, 100));

        // No earlier size exists to scale from, so nothing on the window may move, not even its
        // minimum. The size is still handed to the module manager, where the next comparison finds
        // it.
        m_windows->setParentWindowSize(QSize(fromWidth, 600), QRect(0, 0, fromWidth, 600), QPoint());
        QCOMPARE(window->pos(), QPoint(101, 40));
        QCOMPARE(window->size(), QSize(300, 201));
        QCOMPARE(window->minimumSize(), minimum);
        QCOMPARE(modules()->queryParentWindowSize(0), qMakePair(true, QSize(fromWidth, 600)));

        m_windows->setParentWindowSize(QSize(toWidth, 844), area, QPoint(3, 4));
        QCOMPARE(modules()->queryParentWindowSize(0), qMakePair(true, QSize(toWidth, 844)));
        QCOMPARE(window->pos(), pos);
        QCOMPARE(window->size(), size);
        QCOMPARE(window->minimumSize(), expectedMinimum);
        // The shared screen is left out because its window is not touched at all; for the other
        // sub types the restored geometry is scaled and the bounding rectangle becomes the new
        // area.
        if (subType != kKivoSharingModuleSubTypeScreen) {
            const double scale = double(toWidth) / fromWidth;
            QCOMPARE(window->restoredPos(), QPoint(qRound(100 * scale), qRound(100 * scale)));
            QCOMPARE(window->restoredSize(), QSize(qRound(200 * scale), qRound(100 * scale)));
            QCOMPARE(window->boundingRect(), area);
        }
    }

    // A window-state change re-applies the parent size the module was laid out in first.
    void windowStateChangeRefreshesGeometry()
    {
        QVERIFY(enterAndInitialize());
        m_windows->applySync();
        QVariantMap params = module(1001, 2, QStringLiteral("a"));
        params.insert(kKivoSharingModulePosition, QPoint(100, 50));
        params.insert(kKivoSharingModuleSize, QSize(400, 200));
        const quint64 id = face()->injectModuleAdded(params, QStringLiteral("a"));
        // This module was laid out by its sharer in a parent of 2000 x 1000, twice the size the
        // local parent gets below.
        QVERIFY(face()->injectModuleParentSize(id, QSize(2000, 1000)));
        const WindowModel window = m_windows->queryWindowModel(QString::number(id));
        // The first size merely registers, so the window is still at (100, 50) with 400 x 200 when
        // the state change arrives.
        m_windows->setParentWindowSize(QSize(1000, 500), QRect(0, 0, 1000, 500), QPoint());

        // The room's state change, then the module's parent size (2000) over the local 1000.
        QVERIFY(face()->injectModuleChanged(id, kKivoSharingModuleWindowState, 0));
        // The factor is 2000 / 1000 = 2, so (100, 50) becomes (200, 100) and 400 x 200 becomes 800
        // x 400. Afterwards 2000 x 1000 is the registered parent size, from which a later local
        // size would scale.
        QCOMPARE(window->pos(), QPoint(200, 100));
        QCOMPARE(window->size(), QSize(800, 400));
        QCOMPARE(modules()->queryParentWindowSize(0).second, QSize(2000, 1000));
    }

    // Closing a window forces the module's destruction once; a normal destruction of a pending id
    // joins the forced one.
    void closingAWindowForcesDestruction()
    {
        QVERIFY(enterAndInitialize());
        m_windows->applySync();
        const quint64 id = face()->injectModuleAdded(module(1001, 2, QStringLiteral("a")), QStringLiteral("a"));
        const WindowModel window = m_windows->queryWindowModel(QString::number(id));
        face()->clearJournal();
        // Replies are held back until pump(), so the second close and the normal destruction are
        // certain to happen while the forced one is pending. Without this the first reply might
        // come in between.
        face()->setDeterministic(true);
        window->requestClose();
        window->requestClose();
        const auto destroy = KivoRoomOperations::ModuleDestroy;
        QCOMPARE(face()->callCount(destroy), 1);
        bool calledBack = false;
        const uint seq = m_windows->destroySharingModule(
            id, false, [&calledBack](uint, int, quint64, SharingModuleModel, WindowModel) { calledBack = true; });
        // The joined request gets a valid sequence number, but its callback is not run: the reply
        // belongs to the forced destruction, and the window is announced as removed one single
        // time.
        QVERIFY(seq != 0);
        QSignalSpy removed(m_windows.get(), &KivoSharingModuleWindowFactory::windowRemoved);
        face()->pump();
        // Switched back before the checks, since a failing check returns from the test and would
        // leave the replies held for the tests after it.
        face()->setDeterministic(false);
        QVERIFY(!m_windows->queryWindowModel(QString::number(id)));
        QVERIFY(!calledBack);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.first().at(1).toString(), QStringLiteral("a"));
    }

    // A window whose module the room removed, that the room's list no longer names, or that the
    // factory dropped on leaving, is closed by its view afterwards: no destruction goes out.
    void aWindowLetGoAsksNothingWhenClosed_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("module removed") << QStringLiteral("removed");
        QTest::newRow("not in the room's list") << QStringLiteral("sync");
        QTest::newRow("room left") << QStringLiteral("uninitialize");
    }

    void aWindowLetGoAsksNothingWhenClosed()
    {
        QFETCH(QString, how);
        QVERIFY(enterAndInitialize());
        m_windows->applySync();
        const quint64 id = face()->injectModuleAdded(module(1001, 1, QStringLiteral("a")), QStringLiteral("a"));
        // The shared pointer keeps the window model alive after the factory has dropped it, as a
        // view that closes late would.
        const WindowModel window = m_windows->queryWindowModel(QString::number(id));
        QVERIFY(window);
        if (how == QLatin1String("removed")) {
            QVERIFY(face()->injectModuleRemoved(id));
        } else if (how == QLatin1String("sync")) {
            // The module stays in the room, but the scripted reply names none. Initialising again
            // fetches this empty list, and applySync then drops the window.
            face()->replyValue(KivoRoomOperations::ModuleGetSharingModuleList, QVariantList());
            QSignalSpy done(m_windows.get(), &KivoSharingModuleWindowFactory::initializeFinished);
            m_windows->initializePostEnter();
            QVERIFY(done.wait(5000));
            m_windows->applySync();
        } else {
            m_windows->uninitialize();
        }
        QVERIFY(!m_windows->queryWindowModel(QString::number(id)));
        face()->clearJournal();
        KivoLogCapture log;
        // A request would be in the engine's journal at once.
        window->requestClose();
        // Checked without waiting, because a request is written to the journal at the moment it is
        // made.
        QCOMPARE(face()->callCount(KivoRoomOperations::ModuleDestroy), 0);
        QVERIFY(!log.contains(QStringLiteral("force destroy")));
    }

    // Retries of a forced destruction go out in ascending id order until uninitialize.
    void forcedDestructionRetriesUntilLeaving()
    {
        QVERIFY(enterAndInitialize());
        m_windows->applySync();
        const quint64 first = face()->injectModuleAdded(module(1001, 2, QStringLiteral("a")), QStringLiteral("a"));
        const quint64 second = face()->injectModuleAdded(module(1001, 2, QStringLiteral("b")), QStringLiteral("b"));
        const auto destroy = KivoRoomOperations::ModuleDestroy;
        face()->replyError(destroy, 5);
        // Forced in the order second, first, so that the ascending order of the retries cannot be
        // taken for the order of the calls.
        QVERIFY(m_windows->forceDestroySharingModule(second));
        QVERIFY(m_windows->forceDestroySharingModule(first));
        // Six calls are the two first attempts and two full rounds of two retries.
        QTRY_VERIFY(face()->callCount(destroy) >= 6);
        QList<quint64> ids;
        for (const KivoEngineCall &call : face()->calls(destroy))
            ids.append(call.args.value(0).toULongLong());
        // mid(2, 4) skips the first attempts and takes both rounds; the ids in a round are
        // ascending because the room gave the smaller one to the module injected first.
        QCOMPARE(ids.mid(2, 4), QList<quint64>({first, second, first, second}));
        KivoLogCapture log;
        QTRY_VERIFY(log.contains(QStringLiteral("try destroy: %1 again").arg(first)));
        // Leaving forgets both: a later forced destruction of one of them retries that one only.
        m_windows->uninitialize();
        face()->clearScript(destroy);
        // The factory is uninitialised but the room is still entered, so a forced destruction
        // works. Had leaving kept the old pending ids, the retries would take the second module
        // away as well.
        QVERIFY(m_windows->forceDestroySharingModule(first));
        QTRY_VERIFY(!modules()->queryModule(first));
        QVERIFY(modules()->queryModule(second));
    }

    void createErrors()
    {
        QVERIFY(enterAndInitialize());
        m_windows->applySync();
        const auto create = KivoRoomOperations::ModuleCreate;
        face()->replyError(create, 9);
        QList<int> errors;
        const auto callback = [&errors](uint, int error, quint64, SharingModuleModel module, WindowModel window) {
            // An error must come without a module or a window; -1 would stand in the list if
            // either were passed along.
            errors.append(module || window ? -1 : error);
        };
        QVariantMap params = module(1001, 2, QStringLiteral("me"));
        m_windows->createSharingModule(QStringLiteral("me"), params, 1, 0, callback);
        const uint cancelled = m_windows->createSharingModule(QStringLiteral("me"), params, 1, 0, callback);
        KivoLogCapture log;
        m_windows->cancelCreateRequest(cancelled);
        QTRY_VERIFY(log.contains(QStringLiteral("[createSharingModule] error but already cancel~ so...ignore")));
        // Both requests failed, yet only the first appears: a cancelled request is not called
        // back, whether it succeeds or fails.
        QCOMPARE(errors, QList<int>({9}));
        QVERIFY(m_windows->windowModels().isEmpty());

        // Outside a room nothing is sent.
        m_windows->uninitialize();
        m_windows.reset();
        KivoTestRoom::leave();
        KivoSharingModuleWindowFactory outside(kKivoSharingModuleTypeVideo, true, nullptr);
        QSignalSpy done(&outside, &KivoSharingModuleWindowFactory::initializeFinished);
        outside.initializePostEnter();
        // Without a room there is no reply to wait for, so initializeFinished comes out of the
        // call itself, with false.
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.first().first().toBool(), false);
        // The largest unsigned value says that the creation was not sent, whereas
        // destroySharingModule says the same with 0. Callers have to test for the value that
        // belongs to the method.
        QCOMPARE(outside.createSharingModule(QStringLiteral("me"), params, 1, 0, callback), 4294967295u);
        QCOMPARE(outside.destroySharingModule(1, false, callback), 0u);
        QVERIFY(!outside.querySharingModule(1));
    }

    // A factory without windows keeps the room's sharing state but no windows.
    void factoryWithoutWindows()
    {
        QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleHost));
        m_windows.reset(new KivoSharingModuleWindowFactory(kKivoSharingModuleTypeCourseware, false, nullptr));
        QSignalSpy done(m_windows.get(), &KivoSharingModuleWindowFactory::initializeFinished);
        face()->clearJournal();
        // Initialising twice fetches the list twice and reports twice, but must connect to the
        // room's notifications once; the log count further down shows whether one notification was
        // handled twice.
        m_windows->initializePostEnter();
        m_windows->initializePostEnter();
        QTRY_COMPARE(done.count(), 2);
        QCOMPARE(face()->callCount(KivoRoomOperations::ModuleGetSharingModuleList), 2);
        QSignalSpy added(m_windows.get(), &KivoSharingModuleWindowFactory::windowAdded);
        QSignalSpy removed(m_windows.get(), &KivoSharingModuleWindowFactory::windowRemoved);
        // The room's sharing state has to follow remote modules even where no window is made, so
        // this signal is expected although windowAdded stays silent.
        QSignalSpy sharing(KivoTestRoom::engine()->roomManager()->currentRoom().data(),
                           &KivoRoomModelQt::sharingStateChangedByRemote);
        KivoLogCapture log;
        face()->injectModuleAdded(module(1002, 10, QStringLiteral("doc")), QStringLiteral("a"));
        QCOMPARE(sharing.count(), 1);
        // Connected once: one notification is handled once.
        QCOMPARE(log.matching(QStringLiteral("add window result: false")).size(), 1);

        QVariantMap params = module(1002, 10, QStringLiteral("mine"));
        QVariantList result;
        m_windows->createSharingModule(QStringLiteral("me"), params, 1, 0,
                                       [&result](uint, int error, quint64 id, SharingModuleModel module,
                                                 WindowModel window) {
                                           // Stores error, id, whether there is a module and
                                           // whether there is a window. For this factory a
                                           // successful creation means a module without a window.
                                           result = {error, id, !module.isNull(), !window.isNull()};
                                       });
        QTRY_VERIFY(!result.isEmpty());
        QCOMPARE(result.value(2).toBool(), true);
        QCOMPARE(result.value(3).toBool(), false);
        // With windows switched off, adding one fails by design; the creation itself still
        // succeeds and is called back.
        QVERIFY(log.contains(QStringLiteral("[createSharingModule] addWindowInner failed")));
        bool destroyed = false;
        m_windows->destroySharingModule(result.value(1).toULongLong(), false,
                                        [&destroyed](uint, int error, quint64, SharingModuleModel, WindowModel window) {
                                            // True requires both a reply without an error and a
                                            // null window, since there was none to hand over.
                                            destroyed = error == 0 && !window;
                                        });
        QTRY_VERIFY(destroyed);
        QVERIFY(m_windows->windowModels().isEmpty());
        QVERIFY(added.isEmpty());
        QVERIFY(removed.isEmpty());
    }

    // applySync drops windows the received list does not name, in ascending id order.
    void applySyncDropsWindowsTheRoomForgot()
    {
        QVERIFY(enterAndInitialize());
        // The list arrived before any window: a live module shows at once, then a re-entry's list
        // no longer holds it.
        m_windows->applySync();
        const quint64 first = face()->injectModuleAdded(module(1001, 2, QStringLiteral("a")), QStringLiteral("a"));
        const quint64 second = face()->injectModuleAdded(module(1001, 2, QStringLiteral("b")), QStringLiteral("b"));
        // The two modules still exist in the room; only the next reply to the list request is
        // empty. The windows must therefore go because of the list and not because of a removal
        // notice.
        face()->replyValue(KivoRoomOperations::ModuleGetSharingModuleList, QVariantList());
        QSignalSpy done(m_windows.get(), &KivoSharingModuleWindowFactory::initializeFinished);
        m_windows->initializePostEnter();
        QVERIFY(done.wait(5000));
        // Receiving the list does not touch the windows, they stay until applySync compares them
        // with it.
        QCOMPARE(m_windows->windowModels().size(), 2);
        QSignalSpy removed(m_windows.get(), &KivoSharingModuleWindowFactory::windowRemoved);
        m_windows->applySync();
        QCOMPARE(removed.count(), 2);
        QStringList expected{QString::number(first), QString::number(second)};
        // Ids are sorted as text, the form in which windows carry them, so "10" would come before
        // "9". With ids of equal length this is the numeric order as well.
        std::sort(expected.begin(), expected.end());
        QCOMPARE(idsOf({removed.at(0).at(2).value<WindowModel>(), removed.at(1).at(2).value<WindowModel>()}),
                 expected);
        // No request of this factory led to the removal, hence the sequence number 0.
        QCOMPARE(removed.first().at(0).toUInt(), 0u);
        QVERIFY(m_windows->windowModels().isEmpty());
    }
};

QTEST_MAIN(TestKivoSharingModuleWindowFactory)
#include "tst_kivosharingmodulewindowfactory.moc"
