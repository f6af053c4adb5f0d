/*
 * Checks how the room manager takes requests and when it answers them: entering, leaving, removing
 * members, appointing assistants, room control and the rights behind them. A request returns at
 * once whether it was accepted, and the result follows through a signal or callback. In
 * deterministic mode, answers are held until the test calls pump or settle, which lets a test look
 * at the state before and after. The fixture's testing face scripts answers, injects room events
 * and acts for other members. Spies and registered functions have to be in place before the
 * request they observe.
 */
#include "platform/localbackend/kivolocalroomtoken.h"
#include "platform/kivoroomengine/kivouserinterface.h"
#include "tests/platform/kivoroomengine/kivoroomenginefixture.h"
#include "tests/support/kivoscopedtimescale.h"

#include <QAction>

class TestKivoRoomManager : public QObject
{
    Q_OBJECT

private slots:
    // The token built in the test names account 42 as host, so the userId column alone decides the
    // role: 42 or none gives the host, 77 an attendee.
    void enterWithTokenGivesTheMeetingFacts_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("waitingRoom");
        QTest::newRow("joining account is the host") << QString("42") << int(KivoUserRoleHost) << false;
        QTest::newRow("token without account: host") << QString() << int(KivoUserRoleHost) << false;
        QTest::newRow("another account: attendee") << QString("77") << int(KivoUserRoleAttendee) << false;
        QTest::newRow("meeting with a waiting room") << QString("77") << int(KivoUserRoleAttendee) << true;
        // Paired with the row above: both meetings have a waiting room, but only the attendee is
        // expected to wait in it.
        QTest::newRow("the host's meeting with a waiting room") << QString("42") << int(KivoUserRoleHost) << true;
    }
    void enterWithTokenGivesTheMeetingFacts()
    {
        QFETCH(QString, userId);
        QFETCH(int, role);
        QFETCH(bool, waitingRoom);
        KivoRoomEngineFixture f;
        // Holds the answer back until settle, so the test can check that nothing was emitted while
        // the request was being made.
        f.testing->setDeterministic(true);
        KivoLocalRoomToken token;
        token.meetingId = "m-9";
        token.number = "123456789";
        token.title = "Planning";
        token.hostId = 42;
        token.hostName = "Hanna";
        token.beginMs = 1700000000000;
        token.userId = userId;
        // A token without an account carries no user name either.
        token.userName = userId.isEmpty() ? QString() : QString("Guest");
        token.companyId = 7;
        token.companyName = "Rilo Demo Company";
        token.waitingRoom = waitingRoom;

        QList<QString> reports;
        // Both report functions append to one list, so the comparison at the end also proves that
        // "called" comes before "finished" and that each comes once.
        f.manager()->registerClientReportFunctionCalled([&](int op, QString name) {
            reports << QString("called %1 %2").arg(op).arg(name);
        });
        f.manager()->registerClientReportFunctionFinished([&](int op, int code, QString first, QString) {
            reports << QString("finished %1 %2 %3").arg(op).arg(code).arg(first);
        });
        QSignalSpy spy(f.manager(), &KivoRoomManager::enterResult);
        KivoCallGuard guard;
        connect(f.manager(), &KivoRoomManager::enterResult, this, [&]() { guard.answered(); });
        // Brackets the request for the guard: the answer must not arrive while enterWithToken is
        // still on the stack, since a caller may not be ready for it yet.
        guard.inCall = true;
        QVERIFY(f.manager()->enterWithToken(token.encode(), 0, 0));
        guard.inCall = false;
        QCOMPARE(spy.count(), 0);
        // A result above 0 means that settle really delivered something; with 0 the checks below
        // would have no answer to read.
        QVERIFY(f.settle() > 0);
        QCOMPARE(guard.answers, 1);
        QCOMPARE(guard.wrongPlace, 0);
        QCOMPARE(spy.at(0).at(0).toInt(), 0);
        QCOMPARE(spy.at(0).at(1).toString(), QString("m-9"));
        // The signal carries the own member itself, and it must be the same object that
        // currentUser returns later, not a copy.
        const UserModel self = spy.at(0).at(2).value<UserModel>();
        QVERIFY(self);
        QCOMPARE(self->role(), role);
        QVERIFY(self->isCurrentUser());
        QCOMPARE(spy.at(0).at(3).toMap(),
                 (QVariantMap{{"company_id", 7u}, {"company_name", "Rilo Demo Company"}}));
        const auto room = f.room();
        QVERIFY(room);
        QCOMPARE(room->number(), QString("123456789"));
        QCOMPARE(room->title(), QString("Planning"));
        QCOMPARE(room->hostName(), QString("Hanna"));
        QCOMPARE(room->beginTime(), qint64(1700000000000));
        QCOMPARE(room->supportAttendeeWait(), waitingRoom);
        // The room lets an attendee of a meeting with a waiting room wait; its host enters.
        QCOMPARE(self->waitState(), waitingRoom && role == KivoUserRoleAttendee ? 1u : 0u);
        QCOMPARE(f.manager()->currentUser(), self);
        // The finished report repeats the operation 0, gives code 0 and names the meeting id from
        // the token.
        QCOMPARE(reports, (QList<QString>{"called 0 kivo_room_enter_with_token", "finished 0 0 m-9"}));
        QCOMPARE(spy.count(), 1);
    }

    // A token that cannot be decoded, or an empty one, is refused by the return value alone: no
    // request goes out, so settle finds nothing to deliver and no signal comes.
    void unreadableTokenIsNotSent()
    {
        KivoRoomEngineFixture f;
        f.testing->setDeterministic(true);
        QSignalSpy spy(f.manager(), &KivoRoomManager::enterResult);
        QVERIFY(!f.manager()->enterWithToken("%%%not-a-token", 0, 0));
        QVERIFY(!f.manager()->enterWithToken(QString(), 0, 0));
        QCOMPARE(f.settle(), 0);
        QCOMPARE(spy.count(), 0);
    }

    // The sent column is the return value of enter, results is how many answers follow. A request
    // that is never answered still counts as sent; a refused one returns false.
    void enterRepliesAsScripted_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<int>("results");
        QTest::addColumn<int>("error");
        QTest::newRow("default") << int(KivoScriptedReply::Default) << true << 1 << 0;
        QTest::newRow("error") << int(KivoScriptedReply::Error) << true << 1 << 10086;
        QTest::newRow("never") << int(KivoScriptedReply::Never) << true << 0 << 0;
        QTest::newRow("refuse") << int(KivoScriptedReply::Refuse) << false << 0 << 0;
    }
    void enterRepliesAsScripted()
    {
        QFETCH(int, mode);
        QFETCH(bool, sent);
        QFETCH(int, results);
        QFETCH(int, error);
        KivoRoomEngineFixture f;
        f.testing->setDeterministic(true);
        KivoScriptedReply r;
        r.mode = KivoScriptedReply::Mode(mode);
        // Set in each row, though it is 0 in the rows that expect no error.
        r.error = error;
        // The script has to be in place before enter is called, as it decides the return value as
        // well as the answer.
        f.testing->script(KivoRoomOperations::ManagerEnter, r);
        QSignalSpy spy(f.manager(), &KivoRoomManager::enterResult);
        QCOMPARE(f.manager()->enter("r1", "T", "me", "Me", 2), sent);
        f.settle();
        QCOMPARE(spy.count(), results);
        // Without an answer the spy is empty and at(0) would be out of range.
        if (results) {
            QCOMPARE(spy.at(0).at(0).toInt(), error);
            // A failed entry leaves neither a room nor a user in the signal, so receivers have to
            // look at the code before using the user.
            QCOMPARE(bool(f.room()), error == 0);
            QCOMPARE(bool(spy.at(0).at(2).value<UserModel>()), error == 0);
        }
        // The call is recorded in each mode, even when it is refused, so a test can tell a refusal
        // from a call never made.
        QCOMPARE(f.testing->callCount(KivoRoomOperations::ManagerEnter), 1);
    }

    void delayedAnswerWaits()
    {
        KivoRoomEngineFixture f;
        // Keeps the time scale at 1.0 while the test runs, so that the delay of 150 is measured
        // against unshortened milliseconds.
        const KivoScopedTimeScale fullTime(1.0);
        f.testing->replyDelay(KivoRoomOperations::ManagerEnter, 150);
        QSignalSpy spy(f.manager(), &KivoRoomManager::enterResult);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(f.manager()->enter("r1", "T", "me", "Me", 1));
        QVERIFY(spy.wait(30000));
        // The limit lies 10 ms under the requested 150, so a timer that fires slightly early does
        // not fail the test.
        QVERIFY(timer.elapsed() >= 140);
    }

    void secondEnterIsRefusedAndLeaveDropsTheRoom()
    {
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom());
        // Being in a room blocks another entry, even to a different room id; the current room has
        // to be left first.
        QVERIFY(!f.manager()->enter("r2", "T", "me", "Me", 1));
        QSignalSpy left(f.manager(), &KivoRoomManager::leaveResult);
        QVERIFY(f.manager()->leave("", false));
        // An accepted leave does not drop the room yet: it stays usable until leaveResult, after
        // which room, user and room id are all gone.
        QVERIFY(f.room());
        QVERIFY(left.wait(30000));
        QCOMPARE(left.at(0).at(0).toInt(), 0);
        QCOMPARE(left.at(0).at(1).toString(), QString("r1"));
        QVERIFY(!f.room());
        QVERIFY(!f.manager()->currentUser());
        QVERIFY(f.manager()->currentRoomId().isEmpty());
        // With no room left there is nothing to leave, so the request is refused instead of being
        // answered.
        QVERIFY(!f.manager()->leave("", false));
    }

    // Leaving is accepted while the entry is still pending, but its answer must not overtake the
    // entry's. A client that hears "leave" first would take the late "enter" for a new meeting.
    void leaveWhileEnteringAnswersAfterTheEntry()
    {
        KivoRoomEngineFixture f;
        QStringList order;
        connect(f.manager(), &KivoRoomManager::enterResult, this, [&]() { order << "enter"; });
        connect(f.manager(), &KivoRoomManager::leaveResult, this, [&]() { order << "leave"; });
        QVERIFY(f.manager()->enter("r1", "T", "me", "Me", 1));
        QVERIFY(f.manager()->leave("", false));
        QTRY_COMPARE(order.size(), 2);
        QCOMPARE(order, (QStringList{"enter", "leave"}));
        QVERIFY(!f.room());
    }

    void deterministicModeWaitsForPump()
    {
        KivoRoomEngineFixture f;
        f.testing->setDeterministic(true);
        QSignalSpy spy(f.manager(), &KivoRoomManager::enterResult);
        QSignalSpy init(f.manager(), &KivoRoomManager::initializeFinished);
        QVERIFY(f.manager()->enter("r1", "T", "me", "Me", 1));
        // Running the event loop must not release the answer in this mode; only pump does.
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 0);
        // The return value is the number of answers delivered, here the one entry.
        QCOMPARE(f.testing->pump(), 1);
        QCOMPARE(spy.count(), 1);
        f.manager()->initializePostEnter();
        // The initialisation is held back in the same way as the entry.
        QCOMPARE(init.count(), 0);
        f.testing->pump();
        QCOMPARE(init.count(), 1);
        QCOMPARE(init.at(0).at(0).toBool(), true);
    }

    void roomEventsReachTheirSignals()
    {
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom(KivoUserRoleAttendee));
        const UserModel self = f.manager()->currentUser();
        int paramsCalled = 0;
        // Counts its calls, so that the end of the test can show whether the function is still
        // used after the disconnect.
        self->registerStreamParamFunc([&]() { ++paramsCalled; return QVariantMap(); });
        QSignalSpy disconnected(f.manager(), &KivoRoomManager::disconnect);
        QSignalSpy reconnected(f.manager(), &KivoRoomManager::reconnect);
        QSignalSpy kicked(f.manager(), &KivoRoomManager::kickout);
        QSignalSpy ended(f.manager(), &KivoRoomManager::conferenceEnd);
        QSignalSpy waiting(f.manager(), &KivoRoomManager::selfNeedEntryWaitStateNotify);
        // The injected events reach their signals before each call returns, so the spies are read
        // without settling.
        f.testing->injectDisconnect(3, true);
        f.testing->injectReconnect(0);
        f.testing->injectKickout(2, "10012");
        f.testing->injectConferenceEnd("over");
        f.testing->injectWaitingRoom(true);
        QCOMPARE(disconnected.count(), 1);
        QCOMPARE(disconnected.at(0).at(1).toBool(), true);
        QCOMPARE(reconnected.count(), 1);
        QCOMPARE(kicked.at(0).at(1).toString(), QString("10012"));
        // The end of the conference names the room that was entered, together with the injected
        // reason.
        QCOMPARE(ended.at(0).at(0).toString(), QString("r1"));
        QCOMPARE(ended.at(0).at(1).toString(), QString("over"));
        QCOMPARE(waiting.at(0).at(0).toBool(), true);
        // The waiting room event changes the own member's state as well as sending the
        // notification.
        QCOMPARE(self->waitState(), 1u);
        // The registered stream function is gone after a disconnect.
        QVERIFY(self->streamParams().isEmpty());
        // The registered function would return an empty map too, so this count is what proves that
        // it was not called.
        QCOMPARE(paramsCalled, 0);
    }

    // The code is used for both answers, the removal's and the assistant change's, so a single row
    // covers success or failure of both.
    void sentRequestsCompleteThroughTheirSeq_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("success") << 0;
        QTest::newRow("assistant limit") << int(kKivoErrorAssistantLimit);
    }
    // The own member sent to the waiting room is waiting in the room itself: a host there lets it
    // in again, and it hears of both.
    void theWaitingRoomIsTheRooms()
    {
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom(KivoUserRoleAttendee));
        const UserModel self = f.manager()->currentUser();
        QCOMPARE(self->waitState(), 0u);
        QSignalSpy told(f.manager(), &KivoRoomManager::selfNeedEntryWaitStateNotify);
        // The own member is only an attendee, so a host is needed in the room to let it in again.
        QVERIFY(f.testing->addMember("h1", "Hanna", KivoUserRoleHost));
        f.testing->injectWaitingRoom(true);
        QCOMPARE(self->waitState(), 1u);
        // The return value is the room's answer to h1, with 0 for allowed; the state has changed
        // by the time it returns.
        QCOMPARE(f.testing->admitBy("h1", self->id()), 0);
        QCOMPARE(self->waitState(), 0u);
        // One notification for going into the waiting room and one for coming out, in that order.
        QCOMPARE(told.count(), 2);
        QCOMPARE(told.at(0).at(0).toBool(), true);
        QCOMPARE(told.at(1).at(0).toBool(), false);
    }

    // The client sends the assistant change itself and gets back a sequence number; the manager
    // keeps the callback under it until the reply arrives with the same number. The removal needs
    // no such pairing.
    void sentRequestsCompleteThroughTheirSeq()
    {
        QFETCH(int, code);
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom());
        f.testing->setDeterministic(true);
        f.testing->addMember("u2", "Uma", KivoUserRoleAttendee);
        f.testing->addMember("u3", "Udo", KivoUserRoleAttendee);

        // The assistant change goes through the client's sender: nothing registered (or nothing
        // sent), nothing called.
        int calls = 0;
        QVERIFY(!f.manager()->setAssistantHost("r1", "u3", "Udo", true, [&](int, QString, QVariant) { ++calls; }));
        // A sender that returns 0 says that nothing was sent, so the request is refused and no
        // callback is kept.
        f.manager()->registerSetAssistantHostFunc([](QString, QString, QString, bool) { return 0u; });
        QVERIFY(!f.manager()->setAssistantHost("r1", "u3", "Udo", true, [&](int, QString, QVariant) { ++calls; }));

        // The removal is the engine's own request, answered through its seam.
        if (code != 0)
            f.testing->replyError(KivoRoomOperations::ManagerKickoutMember, code);
        // The sender counts up before returning, so the first request gets 101, a number distinct
        // from the 0 that means "not sent".
        uint nextSeq = 100;
        f.manager()->registerSetAssistantHostFunc([&](QString, QString, QString, bool) { return ++nextSeq; });
        KivoCallGuard guard;
        // Starts at -1, which is neither success nor the expected error, so an answer that never
        // comes cannot pass for one.
        int kickCode = -1;
        int assistantCode = -1;
        QSignalSpy offline(f.manager(), &KivoRoomManager::memberOffline);
        QSignalSpy notice(f.room().data(), &KivoRoomModelQt::assistantInfoNotify);
        guard.inCall = true;
        QVERIFY(f.manager()->kickoutMember({"u2"}, [&](int err, QString, QVariant) { guard.answered(); kickCode = err; }));
        QVERIFY(f.manager()->setAssistantHost("r1", "u3", "Udo", true,
                                              [&](int err, QString, QVariant) { guard.answered(); assistantCode = err; }));
        // Kept apart from nextSeq, which would move on with another request.
        const uint assistantSeq = nextSeq;
        guard.inCall = false;
        // The members to remove are recorded as one argument holding a list, not as one argument
        // per member.
        QCOMPARE(f.testing->lastCall(KivoRoomOperations::ManagerKickoutMember).args, (QVariantList{QStringList{"u2"}}));

        f.manager()->onSetAssistantHostCallback(999, 0); // unknown seq: ignored
        guard.inCall = true;
        // The reply is handed over with the guard still in a call: the callback must not run
        // inside this function but only during settle.
        f.manager()->onSetAssistantHostCallback(assistantSeq, code);
        guard.inCall = false;
        f.settle();
        QCOMPARE(guard.answers, 2);
        QCOMPARE(guard.wrongPlace, 0);
        QCOMPARE(kickCode, code);
        QCOMPARE(assistantCode, code);
        // The removal takes effect only with a successful answer: with the error code, u2 is still
        // in the room and no offline signal is sent.
        QCOMPARE(bool(f.room()->queryMember("u2")), code != 0);
        QCOMPARE(offline.count(), code == 0 ? 1 : 0);
        // The role follows the answer as well: u3 becomes an assistant on success and stays an
        // attendee, without a notice, on failure.
        QCOMPARE(f.room()->queryMember("u3")->role(), code == 0 ? int(KivoUserRoleAssistant) : int(KivoUserRoleAttendee));
        QCOMPARE(notice.count(), code == 0 ? 1 : 0);
        // A second reply for the same seq completes nothing.
        f.manager()->onSetAssistantHostCallback(assistantSeq, 0);
        f.settle();
        // In the failing row the second reply even says success, yet the sequence number is used
        // up, so the earlier result stands.
        QCOMPARE(guard.answers, 2);
        // Checked at the very end, so that callbacks of the two refused requests would also show
        // if they came late.
        QCOMPARE(calls, 0);
    }

    void assistantListAppliesRoles()
    {
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom());
        f.testing->addMember("u2", "Uma", KivoUserRoleAttendee);
        // The sender picks sequence number 7 and the test plays the reply with the same 7, which
        // joins the reply to the waiting callback.
        f.manager()->registerGetAssistantHostListFunc([](QString) { return 7u; });
        QString text;
        QVERIFY(f.manager()->getAssistantHostList("r1", [&](int, QString t, QVariant) { text = t; }));
        f.manager()->onGetAssistantHostListCallback(7, 0, "[\"u2\"]");
        // The callback gets the list as the unchanged JSON text; the manager also reads it and
        // gives u2 the assistant role.
        QTRY_COMPARE(text, QString("[\"u2\"]"));
        QCOMPARE(f.room()->queryMember("u2")->role(), int(KivoUserRoleAssistant));
    }

    void roomControlAndCountersAnswerOnce()
    {
        KivoRoomEngineFixture f;
        // Before a room is entered there is no state to report, so the request is refused.
        QVERIFY(!f.manager()->getRoomControl("r1", [](int, QString, QVariant) {}));
        QVERIFY(f.enterRoom());
        // Locks the room first, so that the state reported below differs from an unlocked default.
        f.room()->updateLockStatus(true);
        QVariantMap state;
        QString text;
        QVERIFY(f.manager()->getRoomControl("r1", [&](int err, QString t, QVariant v) {
            QCOMPARE(err, 0);
            text = t;
            state = v.toMap();
        }));
        QList<int> counters;
        QVERIFY(f.manager()->getWhiteboardCounter("r1", [&](int, QString, QVariant v) {
            counters << v.toMap().value("value").toInt();
        }));
        // Asking advances the counter: the second request gets 2 although nothing else happened in
        // between.
        QVERIFY(f.manager()->getWhiteboardCounter("r1", [&](int, QString, QVariant v) {
            counters << v.toMap().value("value").toInt();
        }));
        int endErr = -1;
        QVERIFY(f.manager()->setRoomControl("r1", kKivoRoomControlEndFlag, true, [&](int err) { endErr = err; }));
        // A request for a room other than the entered one is refused and does not reach the
        // current meeting.
        QVERIFY(!f.manager()->setRoomControl("other", kKivoRoomControlEndFlag, true, [&](int) {}));
        QTRY_COMPARE(endErr, 0);
        QCOMPARE(text, QString("r1"));
        QCOMPARE(state.value("locked").toBool(), true);
        QCOMPARE(counters, (QList<int>{1, 2}));
        const int t1 = f.manager()->serverTimestamp();
        const int t2 = f.manager()->serverTimestamp();
        // The value must rise from one call to the next, even when they come straight after each
        // other, so callers can order things by it.
        QVERIFY(t2 > t1);
    }

    void ownStateFollowsTheUserInterface()
    {
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom(KivoUserRoleAttendee));
        f.testing->setDeterministic(true);
        KivoUserInterface *ui = f.engine->userInterface();
        // These signals are meant for changes made by somebody else, so they must stay silent for
        // what the own client does itself.
        QSignalSpy muted(ui, &KivoUserInterface::selfMuteStateChanged);
        QSignalSpy video(ui, &KivoUserInterface::selfVideoEnableStateChanged);
        QSignalSpy perms(ui, &KivoUserInterface::selfPermissionsChanged);
        int err = -1;
        // An attendee may change its own microphone; only other members are out of its reach, as
        // checked further down.
        QVERIFY(ui->setMemberMute("me", false, [&](int e, QString, QVariant) { err = e; }));
        f.settle();
        QCOMPARE(err, 0);
        QCOMPARE(f.manager()->currentUser()->isMuted(), false);
        // The own camera action toggles the camera.
        f.manager()->currentUser()->action(kKivoUserVideoAction)->trigger();
        f.settle();
        QCOMPARE(f.manager()->currentUser()->isVideoEnabled(), true);
        // The own client's changes (requests, actions, setters) and mute-all are not announced
        // as another member's.
        f.manager()->currentUser()->setMute(true);
        f.testing->injectMuteAll(false);
        f.settle();
        // Up to here came a request, an action, a setter and a mute-all, and none of them may be
        // announced.
        QCOMPARE(muted.count(), 0);
        QCOMPARE(video.count(), 0);
        // A host switching the own microphone and camera is.
        f.testing->setMemberState("me", {{"muted", false}, {"video", false}});
        f.settle();
        // The microphone was muted by the setter and the camera switched on by the action, so both
        // values injected here are real changes and are announced once each.
        QCOMPARE(muted.count(), 1);
        QCOMPARE(muted.at(0).at(0).toBool(), false);
        QCOMPARE(video.count(), 1);
        QCOMPARE(video.at(0).at(0).toBool(), false);
        // An attendee may not change another member.
        f.testing->addMember("u2", "Uma", KivoUserRoleAttendee);
        // Reset so that the 0 from the earlier request cannot be taken for this answer.
        err = -1;
        // The request itself is accepted; the missing right only shows as the error in the answer,
        // so callers have to check both.
        QVERIFY(ui->setMemberMute("u2", false, [&](int e, QString, QVariant) { err = e; }));
        f.settle();
        QCOMPARE(err, int(kKivoErrorNoPermission));
        QCOMPARE(f.room()->queryMember("u2")->isMuted(), true);
        // An attendee may not give itself rights.
        err = -1;
        // No callback is passed here, so the refusal has to be read from the unchanged
        // permissions.
        QVERIFY(ui->setMemberPermissions("me", 3));
        f.settle();
        QCOMPARE(f.manager()->currentUser()->permissions(), 0u);
        QCOMPARE(perms.count(), 0);
        // The host's permission change reaches the own user.
        f.testing->changeRole("me", KivoUserRoleHost);
        // Becoming host brings the full permissions with it, announced once and without settling.
        QCOMPARE(perms.count(), 1);
        QCOMPARE(perms.at(0).at(0).toUInt(), kKivoPermissionAll);
    }

    // The local room's rights for removal, assistants, the waiting room and others' cameras.
    void memberRightsTable_data()
    {
        QTest::addColumn<int>("own");
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<bool>("assistant");
        QTest::addColumn<bool>("wait");
        const int host = KivoUserRoleHost, admin = KivoUserRoleAdministrator, assistant = KivoUserRoleAssistant,
                  attendee = KivoUserRoleAttendee;
        // Only attendees go to the waiting room; nobody removes a host or an administrator.
        QTest::newRow("host over attendee") << host << attendee << true << true << true;
        // An assistant can be removed by an administrator but not sent to wait, because the
        // waiting room takes attendees only.
        QTest::newRow("admin over assistant") << admin << assistant << true << true << false;
        QTest::newRow("host over admin") << host << admin << false << false << false;
        // An assistant manages attendees but cannot appoint another assistant.
        QTest::newRow("assistant over attendee") << assistant << attendee << true << false << true;
        QTest::newRow("assistant over host") << assistant << host << false << false << false;
        QTest::newRow("attendee over attendee") << attendee << attendee << false << false << false;
    }

    void memberRightsTable()
    {
        QFETCH(int, own);
        QFETCH(int, target);
        QFETCH(bool, remove);
        QFETCH(bool, assistant);
        QFETCH(bool, wait);
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom(own));
        f.testing->setDeterministic(true);
        const UserModel member = f.testing->addMember("u2", "Uma", target);
        // A sender with a valid sequence number is registered, so a false result below comes from
        // the rights and not from a missing sender.
        f.manager()->registerSetAssistantHostFunc([](QString, QString, QString, bool) -> uint { return 12; });
        // No reply is ever played for sequence number 12, so u2 keeps its role for the checks that
        // follow.
        QCOMPARE(f.manager()->setAssistantHost(f.room()->id(), "u2", "Uma", true, nullptr), assistant);
        // Whatever the own role, neither the own member nor an unknown id can be removed; both are
        // refused at once.
        QVERIFY(!f.manager()->kickoutMember({"me"}, nullptr));
        QVERIFY(!f.manager()->kickoutMember({"nobody"}, nullptr));
        int err = -1;
        // Unlike the removal, this request is always accepted, and the missing right comes back as
        // the error.
        QVERIFY(member->setWaitStateToRemote(1, [&err](int e, QString, uint) { err = e; }));
        f.settle();
        QCOMPARE(err, wait ? 0 : int(kKivoErrorNoPermission));
        QCOMPARE(member->waitState(), wait ? 1u : 0u);
        err = -1;
        // Nobody can send the own member to the waiting room, not even a host.
        QVERIFY(f.manager()->currentUser()->setWaitStateToRemote(1, [&err](int e, QString, uint) { err = e; }));
        f.settle();
        QCOMPARE(err, int(kKivoErrorNoPermission));
        // Only a removal the room allows is told on (where the room lives at a server, the call
        // travels there); the member then leaves.
        QCOMPARE(f.manager()->kickoutMember({"u2"}, nullptr), remove);
        f.settle();
        // The refused attempts on "me" and "nobody" were not passed on either, so one recorded
        // call at most is left, the allowed one.
        QCOMPARE(f.testing->calls(KivoRoomOperations::ManagerKickoutMember).size(), remove ? 1 : 0);
        QCOMPARE(bool(f.room()->queryMember("u2")), !remove);
        // The meeting ends for everybody by the host or an administrator only.
        int endErr = -1;
        // Comes last, since it may end the meeting that the other checks need.
        QVERIFY(f.manager()->setRoomControl(f.room()->id(), kKivoRoomControlEndFlag, true, [&endErr](int e) { endErr = e; }));
        f.settle();
        QCOMPARE(endErr, own == KivoUserRoleHost || own == KivoUserRoleAdministrator ? 0 : int(kKivoErrorNoPermission));
    }

    // The embedded room decides on what it holds itself: the facts that entered it (the members
    // the test face brings, the lock the backend set, the configuration) count; a model changed
    // by hand alone does not make the own member a manager.
    void theRoomDecidesOnWhatItHolds_data()
    {
        QTest::addColumn<QString>("fact");
        QTest::addColumn<int>("lockAnswer");
        // The two rows end with a managing role in the model; only the second has it from the
        // room, so only there is the lock allowed.
        QTest::newRow("a role the models alone show") << "own role shown" << int(kKivoErrorNoPermission);
        QTest::newRow("a role the room gave") << "own role given" << 0;
    }

    void theRoomDecidesOnWhatItHolds()
    {
        QFETCH(QString, fact);
        QFETCH(int, lockAnswer);
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom(KivoUserRoleAttendee));
        f.testing->setDeterministic(true);
        const auto room = f.room();
        // applyRole touches the model only, whereas changeRole goes through the room, which then
        // updates the model.
        if (fact == QLatin1String("own role shown"))
            room->applyRole(QStringLiteral("me"), KivoUserRoleHost);
        else
            QVERIFY(f.testing->changeRole(QStringLiteral("me"), KivoUserRoleAssistant));
        // Holds in both rows, so the different lock answers cannot come from what the model shows.
        QVERIFY(RiloRoomProtocol::manages(f.manager()->currentUser()->role()));
        QSignalSpy failed(room.data(), &KivoRoomModelQt::roomLockFailed);
        room->action(kKivoRoomControlLockFlag)->trigger();
        f.settle();
        // No failure signal counts as 0, otherwise the second argument is the error; for the first
        // row that is the missing permission.
        QCOMPARE(failed.isEmpty() ? 0 : failed.first().at(1).toInt(), lockAnswer);
        QCOMPARE(room->isLocked(), lockAnswer == 0);

        // A member the test face brings is the room's: it acts there, and the models follow.
        QVERIFY(f.testing->addMember(QStringLiteral("u2"), QStringLiteral("Uma"), KivoUserRoleAssistant));
        // u2 acts inside the room without a request from the own client; 0 means allowed, and the
        // room model follows after settling.
        QCOMPARE(f.testing->actBy(QStringLiteral("u2"), RiloRoomProtocol::Intent::Control,
                                  {{QStringLiteral("key"), RiloRoomProtocol::name(RiloRoomProtocol::Control::MuteAll)},
                                   {QStringLiteral("value"), true}}),
                 0);
        f.settle();
        QVERIFY(room->isMuted());
        // The lock the backend set keeps a stranger out; the room's configuration counts as set.
        room->updateLockStatus(true);
        // joinMember asks to come in like a stranger and is stopped by the lock, while addMember
        // below places u3 in the same locked room.
        QCOMPARE(f.testing->joinMember(QStringLiteral("u9"), QStringLiteral("Nine")), int(kKivoErrorNoPermission));
        QVERIFY(!room->queryMember(QStringLiteral("u9")));
        QVERIFY(f.testing->addMember(QStringLiteral("u3"), QStringLiteral("Ian"), KivoUserRoleAttendee, {{"video", false}}));
        // The assistant may mute everybody but not switch on a camera as long as the room's
        // configuration does not allow it.
        QCOMPARE(f.testing->actBy(QStringLiteral("u2"), RiloRoomProtocol::Intent::Video,
                                  {{QStringLiteral("user"), QStringLiteral("u3")}, {QStringLiteral("enable"), true}}),
                 int(kKivoErrorNoPermission));
        f.testing->setRoomConfig(QStringLiteral("host_control_others_camera"), 1);
        // The same intent as before: only the configuration has changed, so it alone accounts for
        // the new answer.
        QCOMPARE(f.testing->actBy(QStringLiteral("u2"), RiloRoomProtocol::Intent::Video,
                                  {{QStringLiteral("user"), QStringLiteral("u3")}, {QStringLiteral("enable"), true}}),
                 0);
        f.settle();
        QVERIFY(room->queryMember(QStringLiteral("u3"))->isVideoEnabled());
    }

    // Another member's camera is switched on only where the room lets managers do so; off always.
    void othersCameraNeedsTheRoomConfig()
    {
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom(KivoUserRoleHost));
        f.testing->setDeterministic(true);
        f.testing->addMember("u2", "Uma", KivoUserRoleAttendee, {{"video", false}});
        KivoUserInterface *ui = f.engine->userInterface();
        int err = -1;
        // Even the host is turned down while the configuration is not set, and the refusal comes
        // through the callback.
        QVERIFY(ui->enableMemberVideo("u2", true, [&](int e, QString, QVariant) { err = e; }));
        f.settle();
        QCOMPARE(err, int(kKivoErrorNoPermission));
        f.testing->setRoomConfig("host_control_others_camera", 1);
        QVERIFY(ui->enableMemberVideo("u2", true, [&](int e, QString, QVariant) { err = e; }));
        f.settle();
        QCOMPARE(err, 0);
        QVERIFY(f.room()->queryMember("u2")->isVideoEnabled());
        // The setting is withdrawn while the camera is on, so the next request tests switching off
        // without it.
        f.testing->setRoomConfig("host_control_others_camera", 0);
        QVERIFY(ui->enableMemberVideo("u2", false, [&](int e, QString, QVariant) { err = e; }));
        f.settle();
        QCOMPARE(err, 0);
    }
    // One change of a member's permissions is announced once, whether a host's change reaches
    // the own user or the own host request changes another member.
    void onePermissionChangeIsAnnouncedOnce()
    {
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom(KivoUserRoleHost));
        f.testing->setDeterministic(true);
        f.testing->addMember("u2", "Uma", KivoUserRoleAttendee);
        // Delivers what the joining of u2 may still cause before the spies are made, so that they
        // count only the changes below.
        f.settle();
        QSignalSpy own(f.manager()->currentUser().data(), &KivoUserModelQt::permissionChanged);
        QSignalSpy selfPermissions(f.engine->userInterface(), &KivoUserInterface::selfPermissionsChanged);
        QSignalSpy other(f.room()->queryMember("u2").data(), &KivoUserModelQt::permissionChanged);
        // Plays a change made by somebody else; it has to show once on the own member and once on
        // the user interface.
        QVERIFY(f.testing->setMemberState("me", {{"permissions", 5u}}));
        f.settle();
        QCOMPARE(own.count(), 1);
        QCOMPARE(own.at(0).at(1).toUInt(), 5u);
        QCOMPARE(selfPermissions.count(), 1);
        // The same permissions again change nothing.
        QVERIFY(f.testing->setMemberState("me", {{"permissions", 5u}}));
        f.settle();
        QCOMPARE(own.count(), 1);
        // The other direction: the own request changes u2, and neither the request nor its answer
        // may announce it a second time.
        QVERIFY(f.engine->userInterface()->setMemberPermissions("u2", 5));
        f.settle();
        QCOMPARE(other.count(), 1);
        QCOMPARE(f.room()->queryMember("u2")->permissions(), 5u);
        // The change of u2 must not show up as one of the own member, so this count stays where it
        // was.
        QCOMPARE(own.count(), 1);
    }
};

QTEST_MAIN(TestKivoRoomManager)
#include "tst_kivoroommanager.moc"
