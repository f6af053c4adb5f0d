// The layout mode manager: the mode from the sharing, screen and room facts, the user's choice,
// the synchronisation switch and the room's synchronisation, on the room engine's test face.
#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/oscompat/kivotimescale.h"
#include "room/kivoroomlayoutmanager.h"
#include "room/kivoroomwindowmanager.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "tests/support/kivologcapture.h"

#include <QtTest>

namespace {

// The one manager instance serves the whole run, so what one test sets on it can reach the next;
// cleanup() calls uninit() on it for that reason.
KivoRoomLayoutManager *layout()
{
    return KivoRoomLayoutManager::instance();
}

// Looks the face up on each call instead of keeping a pointer, because cleanup() destroys it after
// each test and data row and init() asks for it again.
KivoRoomEngineTesting *engineFace()
{
    return KivoRoomEngineTesting::active();
}

KivoRoomModelQt *room()
{
    // data() hands out a plain pointer that keeps no reference of its own, so it is good only
    // while the room manager holds the room. Use it after enter() has succeeded.
    return KivoCoreService::instance()->roomService()->roomEngine()->roomManager()->currentRoom().data();
}

// The operation whose calls the tests count, read back, refuse or answer with an error. Its
// arguments, as compared below, are the on/off flag, the mode, the speaker id and the id of the
// user who made the change.
const auto kSync = KivoRoomOperations::RoomSynchronizeLayout;

} // namespace

// Drives the manager from two sides: its own setters stand for local facts and user choices, and
// the engine's test face plays the room. Results are read from the manager's signals, from the
// calls recorded under kSync and from the tips requested of the window manager. modeFromFacts()
// needs no room and feeds the manager directly; the other tests call enter() first.
class TestKivoRoomLayoutManager : public QObject
{
    Q_OBJECT

private:
    // Enters a room as "me" with that role and attaches the manager to it.
    static bool enter(int role)
    {
        KivoRoomManager *rooms = KivoCoreService::instance()->roomService()->roomEngine()->roomManager();
        // The spy must exist before enter() is called, or a result could arrive unseen. If enter()
        // returns false, the wait is skipped and the helper fails at once.
        QSignalSpy entered(rooms, &KivoRoomManager::enterResult);
        if (!rooms->enter("r1", "Weekly", "me", "Me", role) || !entered.wait(30000))
            return false;
        // The second member gives the tests a valid remote speaker and a user who can start the
        // synchronisation. It joins before the manager is attached.
        engineFace()->addMember("u2", "Hanna", KivoUserRoleAttendee);
        layout()->init();
        return true;
    }

    static QSignalSpy *tips()
    {
        // The caller owns the spy; the tests put it in a QScopedPointer, so it is gone before
        // cleanup() takes the room service down. It watches the current room service's window
        // manager, so it has to be made anew in each test.
        return new QSignalSpy(KivoCoreService::instance()->roomService()->roomWindowManager(),
                              &KivoRoomWindowManager::showTipAllWindowRequest);
    }

    static int lastMode(const QSignalSpy &spy)
    {
        // -1 stands for no signal at all. No test expects that mode, so a missing signal shows up
        // as a failed comparison instead of a read from an empty list.
        return spy.isEmpty() ? -1 : spy.last().first().toInt();
    }

private slots:
    void initTestCase()
    {
        kivoSetTimeScale(0.05);
        KivoRoomEngine::registerMetaType();
        initUiTexts();
    }

    // Qt Test runs this and cleanup() around each data row too, so each row gets a new room
    // service. The test face is set up before the service that works on it.
    void init()
    {
        KivoRoomEngineTesting::instance();
        KivoCoreService::instance()->initRoomService();
    }

    void cleanup()
    {
        // Undoes init() in reverse: the manager is detached while the room service still exists,
        // and the face goes last.
        layout()->uninit();
        KivoCoreService::instance()->uninitRoomService();
        KivoRoomEngineTesting::destroy();
    }

    void modeFromFacts_data()
    {
        QTest::addColumn<bool>("multiScreen");
        QTest::addColumn<bool>("sharing");
        QTest::addColumn<bool>("ownScreenSharing");
        QTest::addColumn<int>("remoteMode"); // 0: the room does not synchronise
        QTest::addColumn<int>("mode");

        // Even with no fact set, the setters must emit a mode, because the test reads it from the
        // signal: 1 here, not -1.
        QTest::newRow("nothing") << false << false << false << 0 << 1;
        QTest::newRow("sharing") << false << true << false << 0 << 3;
        QTest::newRow("sharing, room syncs speaker") << false << true << false << 2 << 3;
        // On one screen with sharing on, the room's data only mode (5) replaces the default 3,
        // while its speaker mode (2) in the row above does not.
        QTest::newRow("sharing, room syncs data only") << false << true << false << 5 << 5;
        QTest::newRow("room syncs embed") << false << false << false << 4 << 1;
        QTest::newRow("room syncs speaker") << false << false << false << 2 << 2;
        QTest::newRow("multi screen, room syncs data only") << true << false << false << 5 << 1;
        // With several screens the room's 4 becomes 2, while its 5 gives 1, with or without
        // sharing. On one screen without sharing, 4 gives 1.
        QTest::newRow("multi screen, room syncs embed") << true << false << false << 4 << 2;
        QTest::newRow("multi screen, sharing") << true << true << false << 5 << 1;
        // Own screen sharing outranks the rest: neither the room's mode 2 nor several screens keep
        // the result from being 6.
        QTest::newRow("own screen sharing") << false << true << true << 2 << 6;
        QTest::newRow("own screen sharing, multi screen") << true << true << true << 0 << 6;
    }

    void modeFromFacts()
    {
        QFETCH(bool, multiScreen);
        QFETCH(bool, sharing);
        QFETCH(bool, ownScreenSharing);
        QFETCH(int, remoteMode);
        QFETCH(int, mode);

        QSignalSpy modes(layout(), &KivoRoomLayoutManager::layoutModeChanged);
        // With 0 the call is left out entirely, so the manager never hears of a synchronising
        // room.
        if (remoteMode)
            layout()->onSyncingLayoutStateChangedByRemote(true, remoteMode, QString(), "u9");
        layout()->setIsMultiScreen(multiScreen);
        layout()->setIsSharing(sharing);
        layout()->setIsScreenSharing(ownScreenSharing, ownScreenSharing);
        // Only the last signal counts, as each setter may pass through a mode in between. In "own
        // screen sharing" the facts so far would give 3 before the last setter makes it 6.
        QCOMPARE(lastMode(modes), mode);
        QCOMPARE(int(layout()->layoutMode()), mode);

        // Someone else's screen sharing changes nothing.
        modes.clear();
        layout()->setIsScreenSharing(true, false);
        QVERIFY(modes.isEmpty());
    }

    void userChoiceAndSwitch()
    {
        QVERIFY(enter(KivoUserRoleHost));
        QScopedPointer<QSignalSpy> shown(tips());
        QSignalSpy modes(layout(), &KivoRoomLayoutManager::layoutModeChanged);
        QSignalSpy syncing(layout(), &KivoRoomLayoutManager::remoteSyncingStateChanged);

        // Embedded video without any video source: the mode still switches, with a tip.
        layout()->setIsSharing(true);
        layout()->setLayoutMode(RoomService::LayoutModeEmbeddedVideo);
        QCOMPARE(lastMode(modes), 4);
        QCOMPARE(shown->count(), 1);
        QCOMPARE(shown->last().first().toString(), QString("sync_layout_embed_no_picture"));
        // The choice stayed local because synchronisation is still off.
        QCOMPARE(engineFace()->callCount(kSync), 0);

        // Switching synchronisation on sends the own layout; the room keeps it.
        QSignalSpy changed(room(), &KivoRoomModelQt::synchronizeLayoutChanged);
        layout()->setSyncingStateToRemote(true);
        // The signal is expected as soon as the call returns, before the room has answered;
        // switchFailures() shows it being taken back on an error.
        QCOMPARE(syncing.last(), (QVariantList{true, "me"}));
        // 4 is the embedded video mode chosen above, and the speaker id is empty. In speaker mode
        // the id is filled in, as the last test shows.
        QCOMPARE(engineFace()->lastCall(kSync).args, (QVariantList{true, 4, QString(), "me"}));
        QVERIFY(changed.wait(30000));
        QTRY_COMPARE(shown->last().first().toString(), QString("sync_layout_start_send"));
        QVERIFY(layout()->isSyncingToRemote());

        // The same state again sends nothing.
        layout()->setSyncingStateToRemote(true);
        QCOMPARE(engineFace()->callCount(kSync), 1);
        QVERIFY(layout()->isSyncingToRemote());

        // A new choice is sent while syncing; the own screen sharing shows 6 and sends nothing.
        layout()->setLayoutMode(RoomService::LayoutModeDataOnly);
        QCOMPARE(engineFace()->callCount(kSync), 2);
        layout()->setIsScreenSharing(true, true);
        QCOMPARE(lastMode(modes), 6);
        QCOMPARE(engineFace()->callCount(kSync), 2);
        // The room's mode settles on 5, the last one sent, while the local mode is 6. The room's
        // answer comes later, hence the retrying comparison.
        QTRY_COMPARE(int(layout()->remoteLayoutMode()), 5);
    }

    void switchFailures_data()
    {
        // A refused call fails at once by returning false; the other row lets the call through and
        // fails it later in the reply.
        QTest::addColumn<bool>("refused");
        QTest::newRow("refused") << true;
        QTest::newRow("answered with an error") << false;
    }

    void switchFailures()
    {
        QFETCH(bool, refused);
        QVERIFY(enter(KivoUserRoleHost));
        if (refused)
            engineFace()->refuse(kSync);
        else
            engineFace()->replyError(kSync, 30010);
        QScopedPointer<QSignalSpy> shown(tips());
        QSignalSpy syncing(layout(), &KivoRoomLayoutManager::remoteSyncingStateChanged);
        KivoLogCapture log;

        layout()->updateLayoutMode();
        layout()->setSyncingStateToRemote(true);
        if (refused) {
            // One signal only: after a refusal the state is never announced as on.
            QCOMPARE(syncing.count(), 1);
            QCOMPARE(syncing.first(), (QVariantList{false, "me"}));
            QVERIFY(log.contains("Set syncing state to remote failed cause call syncing function return false!"));
        } else {
            // Here the switch is first announced as on, then withdrawn when error 30010 arrives,
            // which makes two signals.
            QCOMPARE(syncing.first(), (QVariantList{true, "me"}));
            QTRY_COMPARE(syncing.count(), 2);
            QCOMPARE(syncing.last(), (QVariantList{false, "me"}));
            QVERIFY(log.contains("Set syncing state to remote failed: 30010"));
        }
        // Both ways of failing must end alike, with synchronisation off and the same tip.
        QVERIFY(!layout()->isSyncingToRemote());
        QCOMPARE(shown->last().first().toString(), QString("sync_layout_start_failed"));
    }

    void followingTheRoom()
    {
        QVERIFY(enter(KivoUserRoleAttendee));
        QScopedPointer<QSignalSpy> shown(tips());
        QSignalSpy modes(layout(), &KivoRoomLayoutManager::layoutModeChanged);
        QSignalSpy syncing(layout(), &KivoRoomLayoutManager::remoteSyncingStateChanged);

        // Another member starts synchronising the speaker layout: the own speaker follows.
        engineFace()->injectLayoutSync(true, 2, "u2", "u2");
        QCOMPARE(syncing.last(), (QVariantList{true, "u2"}));
        QCOMPARE(lastMode(modes), 2);
        QCOMPARE(shown->last().first().toString(), QString("sync_layout_start_recv_p").arg("Hanna"));
        // The mode and the tip are there right after the injected change, but the speaker may
        // follow later, so this one retries.
        QTRY_COMPARE(room()->localSpeakerId(), QString("u2"));
        // An attendee does not take the room's flag, so its speaker changes are not forwarded.
        QVERIFY(!layout()->isSyncingToRemote());
        QSignalSpy speaker(room(), &KivoRoomModelQt::localSpeakerIdChanged);
        room()->setLocalSpeakerId("me");
        QVERIFY(speaker.wait(30000));
        QCOMPARE(engineFace()->callCount(kSync), 0);

        // The room stops: back to the last normal mode (speaker now); the own change shows no tip.
        const int tipsBefore = shown->count();
        engineFace()->injectLayoutSync(false, 2, "u2", "me");
        QCOMPARE(syncing.last(), (QVariantList{false, "me"}));
        QCOMPARE(lastMode(modes), 2);
        QCOMPARE(shown->count(), tipsBefore);
        // The room's last mode is still remembered after the synchronisation has stopped.
        QCOMPARE(int(layout()->remoteLayoutMode()), 2);
    }

    void speakerForwardedWhileSyncingToRemote()
    {
        QVERIFY(enter(KivoUserRoleHost));
        // Chosen before the switch is on, so it sends nothing by itself; the count of 1 below
        // comes from the switch alone.
        layout()->setLayoutMode(RoomService::LayoutModeSpeaker);
        QSignalSpy changed(room(), &KivoRoomModelQt::synchronizeLayoutChanged);
        layout()->setSyncingStateToRemote(true);
        QVERIFY(changed.wait(30000));
        QCOMPARE(engineFace()->callCount(kSync), 1);
        KivoLogCapture log;

        // A speaker that is no member is never sent; a member is, with the room's modifier.
        room()->setLocalSpeakerId("ghost");
        // Waiting for the log line makes sure the "ghost" change has been handled before the next
        // one is made. Had it been sent, the count would already be 2 and the last call would not
        // name "u2".
        QTRY_VERIFY(log.contains("Speaker is invalid, can't set current layout state to remote, current layout mode: 2"));
        room()->setLocalSpeakerId("u2");
        QTRY_COMPARE(engineFace()->callCount(kSync), 2);
        QCOMPARE(engineFace()->lastCall(kSync).args, (QVariantList{true, 2, "u2", "me"}));
    }
};

// Supplies the application object and event loop that the spies' wait() and the retrying
// comparisons depend on.
QTEST_MAIN(TestKivoRoomLayoutManager)
#include "tst_kivoroomlayoutmanager.moc"
