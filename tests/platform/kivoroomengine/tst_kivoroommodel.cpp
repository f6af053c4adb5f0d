/*
 * Drives a simulated room end to end and checks how its model, members and manager react. Nearly
 * every test builds a fixture and enters a room. It then acts in one of two ways: through the
 * room's own methods and actions, or through the fixture's testing face, which plays the remote
 * side. Signal spies and string lists record what comes back. The main distinction is timing:
 * requests by the own user return first and answer later from the event loop, while injected
 * remote changes are visible as soon as the injecting call returns.
 */
#include "platform/kivoroomengine/kivoroomusersorter.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "tests/platform/kivoroomengine/kivoroomenginefixture.h"

#include <QAction>

// Qt Test runs each private slot as a test and calls it once per row of the slot with the same
// name plus _data. Fixtures and members are created inside the tests, so no state passes from one
// test or row to the next.
class TestKivoRoomModel : public QObject
{
    Q_OBJECT

private slots:
    // One list collects three kinds of signal, so the comparison checks their relative order as
    // well as their number. The lambdas are connected after enterRoom, which keeps the signals of
    // entering out of the list.
    void membersAreAnnouncedInEngineOrder()
    {
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom());
        QStringList order;
        connect(f.manager(), &KivoRoomManager::memberOnline, this, [&](QString, QString id, QString, int) {
            order << "online:" + id;
        });
        connect(f.manager(), &KivoRoomManager::memberOffline, this, [&](QString, QString id, QString, int) {
            order << "offline:" + id;
        });
        connect(f.room().data(), &KivoRoomModelQt::memberListUpdated, this, [&]() { order << "list"; });
        connect(f.room().data(), &KivoRoomModelQt::memberCountChanged, this, [&](uint n) {
            order << QString("count:%1").arg(n);
        });
        // The own member is already present, so the count goes from 1 to 2 and back to 1. The
        // repeated add, the second removal and the removal of "me" must all return false and leave
        // no entry in the list.
        QVERIFY(f.testing->addMember("u2", "Uma", KivoUserRoleAttendee));
        QVERIFY(!f.testing->addMember("u2", "Uma again", KivoUserRoleAttendee));
        QVERIFY(f.testing->removeMember("u2"));
        QVERIFY(!f.testing->removeMember("u2"));
        QVERIFY(!f.testing->removeMember("me"));
        QCOMPARE(order, (QStringList{"online:u2", "list", "count:2", "offline:u2", "list", "count:1"}));
        // Lookups that find nothing give a null member, whether the id has left the room or the
        // index is too large or negative.
        QVERIFY(!f.room()->queryMember("u2"));
        QVERIFY(!f.room()->memberAt(5));
        QVERIFY(!f.room()->memberAt(-1));
    }

    void skippedMembersAreCountedApart()
    {
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom());
        f.testing->addMember("rec", "Recorder", KivoUserRoleAttendee, {{"skip", true}});
        f.testing->addMember("u2", "Uma", KivoUserRoleAttendee);
        // The total still includes the skipped member: "me", "rec" and "u2" make 3, of which 1 is
        // skipped. Code that wants only the listed members has to subtract.
        QCOMPARE(f.room()->memberCount(), 3u);
        QCOMPARE(f.room()->skipMemberListCount(), 1u);
        QVERIFY(f.room()->isMemberSkip(f.room()->queryMember("rec")));
        QVERIFY(!f.room()->isMemberSkip(f.room()->queryMember("u2")));
    }

    void sorterOrder_data()
    {
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("self, host, administrator, assistant, attendees by enter time")
            << QStringList{"me", "h", "adm", "as", "a1", "a2", "x"};
    }
    void sorterOrder()
    {
        QFETCH(QStringList, expected);
        // The input is deliberately out of order, and "me" has the attendee role, so its first
        // place can only come from the own-user flag. "x" has the unknown role and must end up
        // behind the attendees.
        QVector<UserModel> users{
            UserModel(new KivoUserModelQt("a2", "A2", KivoUserRoleAttendee, false)),
            UserModel(new KivoUserModelQt("x", "X", KivoUserRoleUnknown, false)),
            UserModel(new KivoUserModelQt("as", "As", KivoUserRoleAssistant, false)),
            UserModel(new KivoUserModelQt("a1", "A1", KivoUserRoleAttendee, false)),
            UserModel(new KivoUserModelQt("me", "Me", KivoUserRoleAttendee, true)),
            UserModel(new KivoUserModelQt("adm", "Adm", KivoUserRoleAdministrator, false)),
            UserModel(new KivoUserModelQt("h", "H", KivoUserRoleHost, false)),
        };
        // "a2" stands before "a1" in the input but entered later, 2000 against 1000, so a
        // comparison that ignored enter time could leave them in the wrong order.
        users[0]->setEnterTime(2000);
        users[3]->setEnterTime(1000);
        // std::sort requires a strict weak ordering; a comparator that breaks it gives undefined
        // behaviour, which is why irreflexivity and null handling are checked separately below.
        std::sort(users.begin(), users.end(), KivoRoomUserSorter(true));
        QStringList ids;
        for (const auto &u : users)
            ids << u->id();
        QCOMPARE(ids, expected);
        // Irreflexive and asymmetric; null goes last.
        KivoRoomUserSorter sorter(true);
        // The vector is sorted by now, so users[0] is "me" and users[1] is the host "h".
        QVERIFY(!sorter(users[0], users[0]));
        QVERIFY(sorter(users[1], UserModel()));
        QVERIFY(!sorter(UserModel(), users[1]));
        // Without the own-user flag the own attendee sorts with the attendees.
        QVERIFY(!KivoRoomUserSorter(false)(users[0], users[1]));
        // The room keeps this order until sorting is suspended.
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom(KivoUserRoleAttendee));
        f.testing->addMember("h", "H", KivoUserRoleHost);
        f.testing->addMember("a", "A", KivoUserRoleAttendee);
        QCOMPARE(f.room()->memberAt(1)->id(), QString("h"));
        // While sorting is suspended a newcomer is appended: after "me", "h" and "a" the
        // administrator lands at index 3. Resuming moves it to index 2, ahead of the attendee.
        f.room()->suspendSortMember();
        f.testing->addMember("adm", "Adm", KivoUserRoleAdministrator);
        QCOMPARE(f.room()->memberAt(3)->id(), QString("adm"));
        QSignalSpy updated(f.room().data(), &KivoRoomModelQt::memberListUpdated);
        // The reordering is done when resumeSortMember returns, but the list signal comes later.
        // QSignalSpy::wait only succeeds for a signal that arrives during the wait, so an emission
        // from inside the call would fail this test.
        f.room()->resumeSortMember();
        QCOMPARE(f.room()->memberAt(2)->id(), QString("adm"));
        QVERIFY(updated.wait(30000));
    }

    // Each row pairs a room action with the request it must cause and the two signals that may
    // answer it. The signals are kept as SIGNAL() strings because their parameter lists differ, so
    // their member pointers would not fit one column type.
    void roomControlsAnswerThroughTheirSignals_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("toggle"); // toggled(value) instead of triggered(false)
        QTest::addColumn<bool>("value");
        QTest::addColumn<KivoRoomOperations::Operation>("operation");
        QTest::addColumn<QByteArray>("okSignal");
        QTest::addColumn<QByteArray>("failSignal");
        QTest::newRow("lock") << kKivoRoomControlLockFlag << false << false << KivoRoomOperations::RoomLock
                              << QByteArray(SIGNAL(roomLockChanged(bool, bool)))
                              << QByteArray(SIGNAL(roomLockFailed(bool, int)));
        QTest::newRow("camera switch") << kKivoRoomControlAllowControlVideoManually << true << false
                                       << KivoRoomOperations::RoomAllowControlCamera
                                       << QByteArray(SIGNAL(allowControlCamera(bool)))
                                       << QByteArray(SIGNAL(allowControlCameraFailed(int)));
        QTest::newRow("microphone switch") << kKivoRoomControlAllowControlAudioManually << true << false
                                           << KivoRoomOperations::RoomAllowControlMicrophone
                                           << QByteArray(SIGNAL(allowControlMicrphone(bool)))
                                           << QByteArray(SIGNAL(allowControlMicrphoneFailed(int)));
        QTest::newRow("chat switch") << kKivoRoomControlEnableTalk << true << false
                                     << KivoRoomOperations::RoomAllowControlChat
                                     << QByteArray(SIGNAL(allowControlChat(bool, bool)))
                                     << QByteArray(SIGNAL(allowControlChatFailed(int)));
        QTest::newRow("close all cameras") << kKivoRoomControlEnableVideo << false << false
                                           << KivoRoomOperations::RoomCloseAllCamera
                                           << QByteArray(SIGNAL(closeAllCameraTriggered(bool)))
                                           << QByteArray(SIGNAL(closeAllCameraFailed(int)));
        QTest::newRow("mute all") << kKivoRoomControlDisableAudio << false << false << KivoRoomOperations::RoomMuteAll
                                  << QByteArray(SIGNAL(closeAllMicrphoneTriggered(bool)))
                                  << QByteArray(SIGNAL(closeAllMicrphoneFailed(int)));
        QTest::newRow("unmute all") << kKivoRoomControlEnableAudio << false << false << KivoRoomOperations::RoomUnmuteAll
                                    << QByteArray(SIGNAL(openAllMicrphoneTriggered(bool)))
                                    << QByteArray(SIGNAL(openAllMicrphoneFailed(int)));
    }
    void roomControlsAnswerThroughTheirSignals()
    {
        QFETCH(QString, key);
        QFETCH(bool, toggle);
        QFETCH(bool, value);
        QFETCH(KivoRoomOperations::Operation, operation);
        QFETCH(QByteArray, okSignal);
        QFETCH(QByteArray, failSignal);
        // A fresh fixture per round keeps the scripted error and the call counts from leaking into
        // the next round.
        for (int round = 0; round < 3; ++round) {
            // 0: host succeeds; 1: scripted failure; 2: attendee is refused by the room.
            KivoRoomEngineFixture f;
            QVERIFY(f.enterRoom(round == 2 ? KivoUserRoleAttendee : KivoUserRoleHost));
            // The member starts unmuted with the camera on, so that muting all and closing all
            // cameras have something to change.
            f.testing->addMember("u2", "Uma", KivoUserRoleAttendee, {{"muted", false}, {"video", true}});
            if (round == 1)
                f.testing->replyError(operation, 4711);
            QSignalSpy ok(f.room().data(), okSignal.constData());
            QSignalSpy fail(f.room().data(), failSignal.constData());
            // The action's signal is emitted directly instead of calling trigger(), so the handler
            // gets exactly the value of the row and the checked state of the action itself stays
            // as it was.
            QSharedPointer<QAction> act = f.room()->action(key);
            QVERIFY(act);
            if (toggle)
                emit act->toggled(value);
            else
                emit act->triggered(false);
            // Nothing may answer while the action is being handled. Afterwards exactly one of the
            // two signals arrives, and the request has been counted once even when it ends in
            // failure.
            QCOMPARE(ok.count() + fail.count(), 0);
            QTRY_COMPARE(ok.count() + fail.count(), 1);
            QCOMPARE(f.testing->callCount(operation), 1);
            if (round == 0) {
                QCOMPARE(ok.count(), 1);
                // Only the three bulk operations have "Triggered" in their success signal; the
                // first argument of the switches and the lock means something else and is not
                // checked here.
                if (okSignal.contains("Triggered"))
                    QCOMPARE(ok.at(0).at(0).toBool(), true); // started by the own user
            } else {
                QCOMPARE(fail.count(), 1);
                // The error code is the last argument, not the first: roomLockFailed(bool, int)
                // carries a flag before it, while the other failure signals carry the code alone.
                const int err = fail.at(0).at(fail.at(0).size() - 1).toInt();
                QCOMPARE(err, round == 1 ? 4711 : int(kKivoErrorNoPermission));
            }
            // State may change only in round 0. After muting all, "u2" is muted in round 0 and
            // still unmuted in rounds 1 and 2; cameras and the lock follow the same pattern.
            if (key == kKivoRoomControlDisableAudio)
                QCOMPARE(f.room()->queryMember("u2")->isMuted(), round == 0);
            if (key == kKivoRoomControlEnableVideo)
                QCOMPARE(f.room()->queryMember("u2")->isVideoEnabled(), round != 0);
            if (key == kKivoRoomControlLockFlag)
                QCOMPARE(f.room()->isLocked(), round == 0);
        }
        // A fixture that never entered a room has a null room.
        QVERIFY(!KivoRoomEngineFixture().room());
    }

    void remoteControlsAndRoles()
    {
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom(KivoUserRoleAttendee));
        const auto room = f.room();
        QSignalSpy chat(room.data(), &KivoRoomModelQt::allowControlChat);
        QSignalSpy lock(room.data(), &KivoRoomModelQt::roomLockChanged);
        QSignalSpy lockStatus(room.data(), &KivoRoomModelQt::roomLockStatusChanged);
        QSignalSpy closeMic(room.data(), &KivoRoomModelQt::closeAllMicrphoneTriggered);
        QSignalSpy role(room.data(), &KivoRoomModelQt::currentUserRoleChanged);
        QSignalSpy control(room.data(), &KivoRoomModelQt::roomControlChanged);
        QSignalSpy notice(room.data(), &KivoRoomModelQt::assistantInfoNotify);
        QSignalSpy userStateRoom(room.data(), &KivoRoomModelQt::userStateChanged);
        QSignalSpy userStateManager(f.manager(), &KivoRoomManager::userStateChanged);
        // These injections run back to back without the event loop in between, and the checks
        // below follow directly, so every signal must already have been emitted by then.
        f.testing->injectAllowControlChat(false);
        f.testing->injectLock(true);
        f.testing->injectMuteAll(true);
        f.testing->changeRole("me", KivoUserRoleAssistant);
        f.testing->injectRoomControl(kKivoRoomControlEndFlag,
                                     {{"value", "1"}, {"modify_user_name", "H"}, {"modify_user_id", "h"}});
        f.testing->injectAssistantNotice("me", "Me", 0);
        QCOMPARE(chat.at(0), (QVariantList{false, true}));
        QVERIFY(!room->isAllowControlChat());
        // Another manager's lock: not announced as the own member's switch.
        QCOMPARE(lock.at(0), (QVariantList{true, false}));
        QCOMPARE(lockStatus.count(), 1);
        QCOMPARE(closeMic.at(0).at(0).toBool(), false);
        // Muting everyone from remote is reflected twice, in the room's own flag and in the state
        // of the current user.
        QVERIFY(room->isMuted());
        QVERIFY(f.manager()->currentUser()->isMuted());
        QCOMPARE(role.at(0).at(0).toInt(), int(KivoUserRoleAssistant));
        // Becoming an assistant raises the own member, who entered as an attendee, to the full
        // permission set.
        QCOMPARE(f.manager()->currentUser()->permissions(), kKivoPermissionAll);
        QCOMPARE(control.at(0).at(0).toString(), kKivoRoomControlEndFlag);
        QCOMPARE(control.at(0).at(1).toMap().value("value").toString(), QString("1"));
        QCOMPARE(notice.at(0), (QVariantList{"me", "Me", 0}));
        // Both objects report member state changes, together.
        QVERIFY(userStateRoom.count() > 0);
        QCOMPARE(userStateRoom.count(), userStateManager.count());
        // The test face's switches act at once inside a room.
        QSignalSpy camera(room.data(), &KivoRoomModelQt::allowControlCamera);
        f.testing->setRoomSwitch("allow_control_camera", false);
        QCOMPARE(camera.count(), 1);
        QVERIFY(!room->isAllowControlCamera());
        // A room-control map from the room restores the switches.
        room->updateRoomState({{"locked", false}, {"allow_control_chat", true}});
        QVERIFY(!room->isLocked());
        QVERIFY(room->isAllowControlChat());
    }

    // Permissions are a bit mask. Going from 15 to 13 clears only the bit worth 2 (1111 to 1101),
    // and 3 to 3 is the case where the setter returns false and no signal follows.
    void permissionsAndMemberSetters_data()
    {
        QTest::addColumn<uint>("from");
        QTest::addColumn<uint>("to");
        QTest::addColumn<bool>("changed");
        QTest::newRow("grant") << 0u << 3u << true;
        QTest::newRow("clear page flipping") << 15u << 13u << true;
        QTest::newRow("all bits") << 0u << kKivoPermissionAll << true;
        QTest::newRow("same") << 3u << 3u << false;
    }
    void permissionsAndMemberSetters()
    {
        QFETCH(uint, from);
        QFETCH(uint, to);
        QFETCH(bool, changed);
        UserModel user(new KivoUserModelQt("u", "U", KivoUserRoleAttendee, false));
        // The starting value is applied before the spy exists, so only the change made by the
        // setter is counted.
        user->applyPermissions(from);
        QSignalSpy spy(user.data(), &KivoUserModelQt::permissionChanged);
        QCOMPARE(user->setPermissions(to), changed);
        QCOMPARE(user->permissions(), to);
        // The signal follows after the setter has returned.
        QCOMPARE(spy.count(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), changed ? 1 : 0);
        if (changed)
            QCOMPARE(spy.at(0).at(1).toUInt(), to);
        // The action is checked as soon as any bit of the authorized mask is set; it mirrors the
        // permissions without being triggered.
        QSharedPointer<QAction> share = user->action(kKivoUserPermissionsAction);
        QCOMPARE(share->isChecked(), (to & kKivoPermissionAuthorizedMask) != 0);
        QCOMPARE(share->property("isSelf").toBool(), false);
        QVERIFY(!user->action("no such action"));
        // Media setters report a change only once.
        QSignalSpy muted(user.data(), &KivoUserModelQt::muteStateChanged);
        // The first call returns true, which shows that a new member starts muted; the following
        // enableVideo(true) shows the same for a camera that starts off.
        QVERIFY(user->setMute(false));
        QVERIFY(!user->setMute(false));
        QCOMPARE(muted.count(), 0);
        QTRY_COMPARE(muted.count(), 1);
        QVERIFY(user->enableVideo(true));
        QVERIFY(!user->enableVideo(true));
    }

    // A member has audio or video while unmuted or with the camera on; the signal tells each
    // change of that, after the muting or camera signal of the change.
    void audioVideoAvailability_data()
    {
        QTest::addColumn<bool>("muted");
        QTest::addColumn<bool>("video");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("value");
        QTest::addColumn<QVariantList>("announced");
        QTest::newRow("unmuted, camera off") << true << false << "mute" << false << QVariantList{true};
        QTest::newRow("camera on, muted") << true << false << "video" << true << QVariantList{true};
        QTest::newRow("muted, camera off") << false << false << "mute" << true << QVariantList{false};
        QTest::newRow("camera off, muted") << true << true << "video" << false << QVariantList{false};
        QTest::newRow("unmuted with camera on") << true << true << "mute" << false << QVariantList();
        QTest::newRow("muted with camera on") << false << true << "mute" << true << QVariantList();
        QTest::newRow("camera on, unmuted") << false << false << "video" << true << QVariantList();
        QTest::newRow("camera off, unmuted") << false << true << "video" << false << QVariantList();
    }
    void audioVideoAvailability()
    {
        QFETCH(bool, muted);
        QFETCH(bool, video);
        QFETCH(QString, change);
        QFETCH(bool, value);
        QFETCH(QVariantList, announced);
        UserModel user(new KivoUserModelQt("u", "U", KivoUserRoleAttendee, false));
        // The starting state is applied before anything is connected, so it leaves no trace in the
        // recorded order.
        user->applyMute(muted);
        user->applyVideo(video);
        QStringList order;
        connect(user.data(), &KivoUserModelQt::muteStateChanged, this, [&] { order << "mute"; });
        connect(user.data(), &KivoUserModelQt::videoStateChanged, this, [&] { order << "video"; });
        connect(user.data(), &KivoUserModelQt::avStateChanged, this, [&] { order << "av"; });
        QSignalSpy av(user.data(), &KivoUserModelQt::avStateChanged);

        // Reported by the engine: at once.
        if (change == QLatin1String("mute"))
            user->applyMute(value);
        else
            user->applyVideo(value);
        QCOMPARE(av.count(), announced.size());
        for (int i = 0; i < announced.size(); ++i) {
            QVERIFY(av.at(i).at(0).value<UserModel>() == user);
            QCOMPARE(av.at(i).at(1), announced.at(i));
        }
        // For a row that announces something the list reads "mute", "av" or "video", "av";
        // otherwise it holds the changed part alone.
        const QStringList expected = announced.isEmpty() ? QStringList{change} : QStringList{change, "av"};
        QCOMPARE(order, expected);

        // Set by the client and back: after the setter has returned, the other way round.
        av.clear();
        // The list is not cleared, only the spy is. The reverse change therefore doubles its
        // length, from 1 to 2 or from 2 to 4, and the announced value must be the opposite of the
        // first one.
        QVERIFY(change == QLatin1String("mute") ? user->setMute(!value) : user->enableVideo(!value));
        QCOMPARE(av.count(), 0);
        QTRY_COMPARE(order.size(), announced.isEmpty() ? 2 : 4);
        QCOMPARE(av.count(), announced.size());
        if (!announced.isEmpty())
            QCOMPARE(av.at(0).at(1).toBool(), !announced.at(0).toBool());
    }

    void hostControlsAnotherMember()
    {
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom(KivoUserRoleHost));
        const UserModel u2 = f.testing->addMember("u2", "Uma", KivoUserRoleAttendee, {{"muted", false}});
        QSignalSpy muted(u2.data(), &KivoUserModelQt::muteStateChanged);
        // The action belongs to the other member, and it is usable here with the own user as host.
        // Triggering it mutes "u2" only once the answer has arrived.
        QSharedPointer<QAction> mute = u2->action(kKivoUserMuteAction);
        QCOMPARE(mute->property("allow_use").toBool(), true);
        mute->trigger();
        QTRY_COMPARE(muted.count(), 1);
        QVERIFY(u2->isMuted());
        QVERIFY(mute->isChecked());
        // Waiting room: the request answers with the member and the new state.
        uint state = 99;
        QString who;
        QVERIFY(u2->setWaitStateToRemote(1, [&](int err, QString id, uint ws) {
            QCOMPARE(err, 0);
            who = id;
            state = ws;
        }));
        QCOMPARE(state, 99u);
        QTRY_COMPARE(state, 1u);
        QCOMPARE(who, QString("u2"));
        QCOMPARE(u2->waitState(), 1u);
    }

    void sharingStateAndCurrentModule()
    {
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom());
        const auto room = f.room();
        QSignalSpy state(room.data(), &KivoRoomModelQt::sharingStateChanged);
        QSignalSpy byRemote(room.data(), &KivoRoomModelQt::sharingStateChangedByRemote);
        QSignalSpy current(room.data(), &KivoRoomModelQt::currentSharingModuleChanged);
        // The new state is readable at once and a repeated request returns false, yet the signal
        // comes later. The own change must not show up as one made by remote.
        QVERIFY(room->setSharingState(true));
        QVERIFY(!room->setSharingState(true));
        QCOMPARE(room->sharingState(), 1);
        QCOMPARE(state.count(), 0);
        QTRY_COMPARE(state.count(), 1);
        QCOMPARE(byRemote.count(), 0);
        int err = -1;
        QVERIFY(room->setSharingState(false, [&](int e, QString, QVariant) { err = e; }));
        QCOMPARE(err, -1);
        QTRY_COMPARE(err, 0);
        QCOMPARE(room->sharingState(), 0);
        f.testing->setDeterministic(true);
        // A refused request returns false and its completion is never called: err keeps the 0 of
        // the previous request instead of becoming 99.
        f.testing->refuse(KivoRoomOperations::RoomSetSharingStateRequest);
        QVERIFY(!room->setSharingState(true, [&](int, QString, QVariant) { err = 99; }));
        QCOMPARE(f.settle(), 0);
        QCOMPARE(err, 0);
        f.testing->injectSharingState(true);
        QCOMPARE(byRemote.count(), 1);
        QCOMPARE(byRemote.at(0).at(0).toBool(), true);

        // The own choice names a module the room has.
        QVERIFY(!room->setCurrentSharingModuleId("17", true));
        QCOMPARE(room->currentSharingModuleId(), QString());
        // The module is added with the number 17, while the room names it by the string "17". Only
        // after this does the same choice that was rejected above succeed.
        QCOMPARE(f.testing->injectModuleAdded(
                     {{kKivoSharingModuleId, quint64(17)}, {kKivoSharingModuleType, kKivoSharingModuleTypeCourseware}}, "u2"),
                 quint64(17));
        QVERIFY(room->setCurrentSharingModuleId("17", true));
        QCOMPARE(room->currentSharingModuleId(), QString("17"));
        // A remote choice is accepted even though module 18 was never added. The signal carries
        // the previous id, the new id, then the id and name of the user; the count of 1 shows that
        // the own choice of 17 has emitted nothing up to here.
        f.testing->injectCurrentModule("18", "u2", "Uma");
        QCOMPARE(current.count(), 1);
        QCOMPARE(current.at(0), (QVariantList{"17", "18", "u2", "Uma"}));
    }

    void layoutSynchronisation()
    {
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom());
        const auto room = f.room();
        QSignalSpy sync(room.data(), &KivoRoomModelQt::synchronizeLayoutChanged);
        int err = -1;
        // The completion is tied to the guard object passed before it, here the test itself, which
        // outlives the call.
        QVERIFY(room->synchronizeLayout(true, RoomService::LayoutModeSpeaker, "u9", "me", QPointer<QObject>(this),
                                        [&](int e, QString, QVariant) { err = e; }));
        QTRY_COMPARE(err, 0);
        QCOMPARE(sync.count(), 1);
        KivoRemoteLayoutModeState s = room->remoteLayoutModeState();
        QVERIFY(s.syncing);
        // The state stores the mode as a plain number: 2 for the speaker layout, and 5 for the
        // data-only layout injected further down.
        QCOMPARE(s.mode, 2);
        QCOMPARE(s.speakerId, QString("u9"));
        QCOMPARE(s.modifyUserId, QString("me"));
        // The completion is skipped once its guard object is gone.
        auto *owner = new QObject;
        err = -1;
        QVERIFY(room->synchronizeLayout(false, 1, "", "me", QPointer<QObject>(owner),
                                        [&](int e, QString, QVariant) { err = e; }));
        // Deleting the owner before the event loop runs drops only the completion. The layout
        // change itself still goes through, so the second signal arrives while err stays at -1.
        delete owner;
        QTRY_COMPARE(sync.count(), 2);
        QCOMPARE(err, -1);
        f.testing->injectLayoutSync(true, RoomService::LayoutModeDataOnly, "", "h");
        QCOMPARE(room->remoteLayoutModeState().mode, 5);
        QSignalSpy speaker(room.data(), &KivoRoomModelQt::localSpeakerIdChanged);
        // Setting the same speaker twice announces it once, and the signal arrives only from the
        // event loop.
        room->setLocalSpeakerId("u9");
        room->setLocalSpeakerId("u9");
        QVERIFY(speaker.wait(30000));
        QCOMPARE(speaker.count(), 1);
        QCOMPARE(room->localSpeakerId(), QString("u9"));
    }

    void memberStreamsPlayThroughTheMember()
    {
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom());
        const UserModel u2 = f.testing->addMember("u2", "Uma", KivoUserRoleAttendee, {{"video", true}});
        // The flag picks one of two streams, and true is the one reported by
        // mainStreamPlayStateChanged. This member has only that one, so playing the other is
        // refused.
        QVERIFY(u2->stream(true));
        QCOMPARE(u2->streamPlayState(false), int(kKivoStreamPlayStateNone));
        QVERIFY(!u2->beginPlayStream(false));
        QSignalSpy states(u2.data(), &KivoUserModelQt::mainStreamPlayStateChanged);
        QVERIFY(u2->beginPlayStream(true));
        QCOMPARE(states.count(), 0);
        QTRY_COMPARE(u2->streamPlayState(true), int(kKivoStreamPlayStatePlaying));
        // At least one, not exactly one, since states on the way to playing may be reported too;
        // only the last has to be the playing state.
        QVERIFY(states.count() >= 1);
        QCOMPARE(states.last().at(1).toInt(), int(kKivoStreamPlayStatePlaying));
        // Ending playback leaves the stream in the stopped state and does not return it to the
        // initial none state.
        QVERIFY(u2->endPlayStream(true, 0));
        QTRY_COMPARE(u2->streamPlayState(true), int(kKivoStreamPlayStateStopped));
        QCOMPARE(states.last().at(1).toInt(), int(kKivoStreamPlayStateStopped));
    }

    void roomConfigFallsBackToTheDefault()
    {
        KivoRoomEngineFixture f;
        // The value is set before the room is entered. A configured key wins over the default
        // given by the caller, so the result is 4 and not 2; the two keys below are not configured
        // here and return their defaults.
        f.testing->setRoomConfig("camera_resolution", 4);
        QVERIFY(f.enterRoom());
        QCOMPARE(f.room()->getRoomConfig("camera_resolution", 2).toInt(), 4);
        QCOMPARE(f.room()->getRoomConfig("video_fps", 15).toInt(), 15);
        QCOMPARE(f.room()->getRoomConfig("max_file_size", 104857600).toLongLong(), 104857600LL);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included here,
// after the class definition; without it the meta-object code would be missing at link time.
QTEST_MAIN(TestKivoRoomModel)
#include "tst_kivoroommodel.moc"
