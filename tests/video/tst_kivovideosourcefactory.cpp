// The video source factory on the room engine's test face: camera sources follow the members,
// the seat order (role, then entry time) with its line/stage split is emitted only on change,
// the own stream's parameters shrink with many videos, layer requests wait for the stream,
// a member's stream is pulled when the camera or microphone goes on later and let go when both
// go off, reduced traffic registers its preventers, device errors and menu entries of the actions.

#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginemediatesting.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoroomengine/kivomediatypes.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "sharing/kivosharingmodulewindowfactory.h"
#include "tests/support/kivotestroom.h"
#include "video/kivovideosourcefactory.h"

#include <QAction>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Shortcut to the engine's testing singleton. The tests push members, states and room settings in
// through it, and then look at what the factory made of them.
KivoRoomEngineTesting *face()
{
    return KivoRoomEngineTesting::instance();
}

// The factory is looked up afresh on each call, so no test keeps a pointer to it across leaving
// and entering a room. Without a room service the result is null, and the callers below use it
// unchecked: call this when the core service is up.
KivoVideoSourceFactory *factory()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    return room ? room->videoSourceFactory() : nullptr;
}

// Mind the order of the two flags: muted comes first, then the camera. So (true, false) is a
// member with both devices off, (false, true) one with both on, and (true, true) a silent member
// with a picture.
QVariantMap memberState(bool muted, bool video, qint64 enterTime = 0)
{
    return {{QStringLiteral("muted"), muted}, {QStringLiteral("video"), video},
            {QStringLiteral("enter_time"), enterTime}};
}

// A null source is written as "<null>", so a bad list fails its comparison with a readable text
// instead of crashing the test run.
QStringList idsOf(const videoSourceVector &sources)
{
    QStringList ids;
    for (const VideoSourceModel &source : sources)
        ids.append(source ? source->id() : QStringLiteral("<null>"));
    return ids;
}

// Enters the room as "me" (with the given own camera and microphone) and turns the factory on.
bool enterAndEnable(int role, bool selfVideo, bool selfMuted = true)
{
    // The own state is set before entering, so the room already starts with these devices.
    face()->setSelfState(memberState(selfMuted, selfVideo));
    if (!KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), role))
        return false;
    // The spy must exist before initializePostEnter(), because the signal may come during that
    // very call. That is also why the wait is skipped when the spy already holds one: waiting then
    // would be for a second signal and could run into the 30 seconds.
    QSignalSpy done(factory(), &KivoVideoSourceFactory::initializeFinished);
    factory()->initializePostEnter();
    if (done.isEmpty() && !done.wait(30000))
        return false;
    // The factory is enabled only after initialization has finished; the tests that use this
    // helper thus start with a factory that is ready to sort and report.
    factory()->enable(true);
    return true;
}

// Gives a null model when there is no room. Callers that ask for a member who has just been added
// poll the result, since the member may not have arrived yet.
UserModel member(const QString &id)
{
    const QSharedPointer<KivoRoomModelQt> room = KivoTestRoom::engine()->roomManager()->currentRoom();
    return room ? room->queryMember(id) : UserModel();
}

// Reads what the factory has written into the own user's stream parameters. If the key is absent
// the result is an invalid size, which equals none of the sizes expected below.
QSize encodedSize()
{
    const UserModel self = KivoTestRoom::engine()->roomManager()->currentUser();
    return self->streamParams().value(kKivoStreamEncodeResolution).toSize();
}

} // namespace

// Each test enters its own room and looks at the factory from outside. Changes made through face()
// can arrive later, so the checks after them poll with the QTRY_ macros; calls made directly on
// the factory are mostly checked at once with plain macros. Keep that difference, as a plain check
// is also a statement that the effect is immediate.
class TestKivoVideoSourceFactory : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test and after each data row, also when a failed check returned early, so
    // the next one does not start inside an old room.
    void cleanup()
    {
        KivoTestRoom::leave();
    }

    // Walks one room through sorting, forced and unforced refreshes, a role change and a stage
    // window. The steps build on each other: the lists expected later contain the members and
    // roles set up earlier.
    void seatOrderByRoleThenEntry()
    {
        QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleAttendee));
        // Before the window factory is ready nothing is sorted or emitted.
        QSignalSpy early(factory(), &KivoVideoSourceFactory::refreshRequest);
        // The forced refresh is used here on purpose: it is the call that would emit even without
        // a change, so silence shows that the missing initialization alone holds it back.
        factory()->refresh(true, KivoVideoSourceFactory::AllAreas);
        QCOMPARE(early.count(), 0);
        KivoTestRoom::leave();

        // The own user has camera and microphone off here and so takes no seat, which is why "me"
        // is in none of the lists below.
        QVERIFY(enterAndEnable(KivoUserRoleAttendee, false));
        QSignalSpy refreshes(factory(), &KivoVideoSourceFactory::refreshRequest);
        // The members are added in another order than the one expected, so the arrival order
        // cannot pass the test by accident. The last number of each state is the entry time.
        face()->addMember(QStringLiteral("a"), QStringLiteral("A"), KivoUserRoleAttendee, memberState(false, true, 100));
        face()->addMember(QStringLiteral("b"), QStringLiteral("B"), KivoUserRoleAttendee, memberState(false, true, 200));
        face()->addMember(QStringLiteral("h"), QStringLiteral("H"), KivoUserRoleHost, memberState(false, true, 400));
        face()->addMember(QStringLiteral("d"), QStringLiteral("D"), KivoUserRoleAdministrator, memberState(true, true, 300));
        face()->addMember(QStringLiteral("s"), QStringLiteral("S"), KivoUserRoleAssistant, memberState(false, true, 150));
        // The host comes first although he entered last (400), then the administrator (300). The
        // assistant has no rank of his own here: he is sorted among the attendees by time, a at
        // 100, s at 150, b at 200.
        QTRY_COMPARE(idsOf(factory()->videoSources()), QStringList({"h", "d", "a", "s", "b"}));
        QVERIFY(!refreshes.isEmpty());
        // The signal carries three lists: 0 is the whole order, 1 the line seats, 2 the stage
        // seats. With no stage window yet, the line holds everybody.
        QCOMPARE(idsOf(refreshes.last().at(1).value<videoSourceVector>()), QStringList({"h", "d", "a", "s", "b"}));

        refreshes.clear();
        // Nothing has changed since the last signal, so unforced refreshes stay silent, while each
        // forced one emits again: two calls, two signals.
        factory()->refresh(false, KivoVideoSourceFactory::SeatArea);
        factory()->refresh(false, KivoVideoSourceFactory::SeatArea);
        QCOMPARE(refreshes.count(), 0);
        factory()->refresh(true, KivoVideoSourceFactory::SeatArea);
        factory()->refresh(true, KivoVideoSourceFactory::SeatArea);
        QCOMPARE(refreshes.count(), 2);

        // A member who becomes host joins the hosts, by entry time.
        refreshes.clear();
        // The entry time stays as it was, so b (200) now goes ahead of the older host h (400). One
        // signal is expected for the one change.
        QVERIFY(face()->changeRole(QStringLiteral("b"), KivoUserRoleHost));
        QTRY_COMPARE(refreshes.count(), 1);
        QCOMPARE(idsOf(refreshes.last().at(0).value<videoSourceVector>()), QStringList({"b", "h", "d", "a", "s"}));

        // A member on a stage window leaves the line seats only.
        WindowModel stage = factory()->sharingModuleWindowFactory()->addWindow(QStringLiteral("77"), QPoint(), QSize(320, 180));
        // The window is tied to member a through its sub type and user data. Both are set before
        // the refresh below, which works out the split from them.
        stage->setSubType(QStringLiteral("0"));
        stage->setUserData(QStringLiteral("a"));
        refreshes.clear();
        // The whole order is the same as before, yet an unforced refresh emits: the move of a from
        // the line to the stage counts as a change too.
        factory()->refresh(false, KivoVideoSourceFactory::SeatArea);
        QCOMPARE(refreshes.count(), 1);
        QCOMPARE(idsOf(refreshes.last().at(0).value<videoSourceVector>()), QStringList({"b", "h", "d", "a", "s"}));
        QCOMPARE(idsOf(refreshes.last().at(1).value<videoSourceVector>()), QStringList({"b", "h", "d", "s"}));
        QCOMPARE(idsOf(refreshes.last().at(2).value<videoSourceVector>()), QStringList({"a"}));
        // The flag is an output of the query. It is not reset between the two calls, so the second
        // one has to write false itself for the last check to hold.
        bool onStage = false;
        QVERIFY(factory()->queryVideoSourceOfUser(QStringLiteral("a"), onStage));
        QVERIFY(onStage);
        QVERIFY(factory()->queryVideoSourceOfUser(QStringLiteral("s"), onStage));
        QVERIFY(!onStage);

        // filterVideoSources drops muted members unless all are asked for.
        QCOMPARE(idsOf(factory()->filterVideoSources(factory()->videoSources(), false)), QStringList({"b", "h", "a", "s"}));
        // Without the flag d is missing, as he is the one muted member, though his camera is on.
        // Member a stays in although he sits on the stage. With the flag all five come back.
        QCOMPARE(factory()->filterVideoSources(factory()->videoSources(), true).size(), 5);
    }

    // A seat needs at least one of the two devices on. The test moves one member across that
    // border in both directions and also lets a member leave.
    void membersWithoutAudioAndVideoGetNoSource()
    {
        QVERIFY(enterAndEnable(KivoUserRoleHost, false));
        // The rule holds for the own user as well: muted and without camera, even the host has no
        // source.
        QVERIFY(!factory()->queryVideoSource(QStringLiteral("me")));
        face()->addMember(QStringLiteral("q"), QStringLiteral("Quiet"), KivoUserRoleAttendee, memberState(true, false));
        face()->addMember(QStringLiteral("v"), QStringLiteral("Viewer"), KivoUserRoleAttendee, memberState(true, true));
        // Waiting for v, who was added after q, gives q's arrival time to be handled. Only then
        // does the check that q has no source mean anything.
        QTRY_VERIFY(factory()->queryVideoSource(QStringLiteral("v")));
        QVERIFY(!factory()->queryVideoSource(QStringLiteral("q")));

        // The microphone alone is enough for a source; the camera stays off.
        QVERIFY(face()->setMemberState(QStringLiteral("q"), memberState(false, false)));
        QTRY_VERIFY(factory()->queryVideoSource(QStringLiteral("q")));
        const VideoSourceModel source = factory()->queryVideoSource(QStringLiteral("q"));
        QCOMPARE(source->name(), QStringLiteral("Quiet"));
        // With the camera off the seat shows an icon instead of a picture.
        QCOMPARE(source->backgroundIcon(), QStringLiteral("camera_disabled"));
        QVERIFY(!source->closeAction()->isVisible());
        // The action carries the member's id as its object name, so code that receives the action
        // can tell whose seat it belongs to.
        QCOMPARE(source->action(QStringLiteral("fullscreen"))->objectName(), QStringLiteral("q"));
        QVERIFY(source->action(QStringLiteral("mute")));

        // Both devices off again takes the source away while the member stays in the room; v below
        // loses his by leaving, with the camera still on.
        QVERIFY(face()->setMemberState(QStringLiteral("q"), memberState(true, false)));
        QTRY_VERIFY(!factory()->queryVideoSource(QStringLiteral("q")));
        QVERIFY(face()->removeMember(QStringLiteral("v")));
        QTRY_VERIFY(!factory()->queryVideoSource(QStringLiteral("v")));
    }

    // Follows one stream through off, on, off and on. In the play states checked here 0 is a
    // stream that is not pulled and 2 one that is playing.
    void cameraTurnedOnLaterIsPlayed()
    {
        QVERIFY(enterAndEnable(KivoUserRoleHost, false));
        face()->addMember(QStringLiteral("late"), QStringLiteral("Late"), KivoUserRoleAttendee, memberState(true, false));
        QTRY_VERIFY(member(QStringLiteral("late")));
        // The user model is kept for the whole test, so the play states before and after each
        // switch are read from the same object.
        const UserModel late = member(QStringLiteral("late"));
        QVERIFY(!factory()->queryVideoSource(QStringLiteral("late")));
        QCOMPARE(late->streamPlayState(true), 0);

        // The camera goes on long after the member list arrived: the stream is pulled and shown.
        QVERIFY(face()->setMemberState(QStringLiteral("late"), memberState(true, true)));
        QTRY_VERIFY(factory()->queryVideoSource(QStringLiteral("late")));
        QTRY_COMPARE(late->streamPlayState(true), 2);
        // Playing and presenting are checked apart: the stream can be at 2 while the seat still
        // has no picture to show.
        QTRY_VERIFY(factory()->queryVideoSource(QStringLiteral("late"))->isPresenting());

        // Camera and microphone off: no longer pulled; on again: pulled again.
        QVERIFY(face()->setMemberState(QStringLiteral("late"), memberState(true, false)));
        QTRY_VERIFY(!factory()->queryVideoSource(QStringLiteral("late")));
        QTRY_COMPARE(late->streamPlayState(true), 0);
        QVERIFY(face()->setMemberState(QStringLiteral("late"), memberState(true, true)));
        QTRY_COMPARE(late->streamPlayState(true), 2);

        // A member heard but not seen: the stream stopped meanwhile plays again with the camera.
        late->endPlayStream(true, 0);
        // Now the microphone is on and the camera off. The member keeps his source, but the stream
        // that was stopped by hand stays at 0 until the camera comes on in the next step.
        QVERIFY(face()->setMemberState(QStringLiteral("late"), memberState(false, false)));
        QTRY_COMPARE(late->streamPlayState(true), 0);
        QVERIFY(factory()->queryVideoSource(QStringLiteral("late")));
        QVERIFY(face()->setMemberState(QStringLiteral("late"), memberState(false, true)));
        QTRY_COMPARE(late->streamPlayState(true), 2);
        QVERIFY(factory()->queryVideoSource(QStringLiteral("late"))->isPresenting());
    }

    // A playing stream is not enough to present a picture; the camera has to be on as well. The
    // test checks this for the own preview and for another member.
    void aCameraThatIsOffShowsNoPicture()
    {
        // The own preview keeps running with the camera off: the seat must not show it, neither
        // when the seat is made nor when the stream's state changes later.
        QVERIFY(enterAndEnable(KivoUserRoleHost, false, false));
        // Both users have the microphone on and the camera off, so both get a seat, but neither
        // has a picture.
        face()->addMember(QStringLiteral("x"), QStringLiteral("X"), KivoUserRoleAttendee, memberState(false, false));
        QTRY_VERIFY(factory()->queryVideoSource(QStringLiteral("x")));
        const VideoSourceModel self = factory()->queryVideoSource(QStringLiteral("me"));
        const VideoSourceModel other = factory()->queryVideoSource(QStringLiteral("x"));
        QVERIFY(self);
        // Both streams must have reached 2 first. Otherwise the seats could be without a picture
        // simply because nothing plays yet, and the checks below would prove nothing.
        QTRY_COMPARE(member(QStringLiteral("me"))->streamPlayState(true), 2);
        QTRY_COMPARE(member(QStringLiteral("x"))->streamPlayState(true), 2);
        QVERIFY(!self->isPresenting());
        QVERIFY(!other->isPresenting());
        KivoRoomEngine *engine = KivoTestRoom::engine();
        KivoRoomEngineMediaTesting media(engine->streamManager(), engine->deviceManager(), engine->mediaPlayer());
        // The stream is already at 2, so it is taken through 1 first. That makes the second call a
        // real change, which the seat has to ignore while the camera is off.
        QVERIFY(media.setPlayState(QStringLiteral("me"), true, 1));
        QVERIFY(media.setPlayState(QStringLiteral("me"), true, 2));
        QVERIFY(!self->isPresenting());

        // The same source object is watched while the camera goes on and off: the microphone keeps
        // the seat alive, and only the picture comes and goes.
        QVERIFY(face()->setMemberState(QStringLiteral("x"), memberState(false, true)));
        QTRY_VERIFY(other->isPresenting());
        QVERIFY(face()->setMemberState(QStringLiteral("x"), memberState(false, false)));
        QTRY_VERIFY(!other->isPresenting());
    }

    // The last three columns are the expected "add_to_menu" marks on another member's actions; the
    // first three are the setup.
    void menuEntriesOfTheMembersActions_data()
    {
        QTest::addColumn<int>("selfRole");
        QTest::addColumn<bool>("cameraOn");
        QTest::addColumn<bool>("hostControlsCamera");
        QTest::addColumn<bool>("mute");
        QTest::addColumn<bool>("camera");
        QTest::addColumn<bool>("permissions");
        // The room setting is on in this row, so it shows that the setting alone gives an attendee
        // nothing.
        QTest::newRow("attendee sees nothing") << int(KivoUserRoleAttendee) << true << true << false << false << false;
        QTest::newRow("host, camera on") << int(KivoUserRoleHost) << true << false << true << true << true;
        // A host may switch a running camera off, but needs the setting to switch one on. So the
        // camera entry is missing in this row and comes back in the next, where only the setting
        // differs.
        QTest::newRow("host, camera off") << int(KivoUserRoleHost) << false << false << true << false << true;
        QTest::newRow("host, camera off, may switch on") << int(KivoUserRoleHost) << false << true << true << true << true;
        QTest::newRow("assistant") << int(KivoUserRoleAssistant) << true << false << true << true << true;
    }

    void menuEntriesOfTheMembersActions()
    {
        QFETCH(int, selfRole);
        QFETCH(bool, cameraOn);
        QFETCH(bool, hostControlsCamera);
        // Set before entering, so the setting is in place when the seats and their actions are
        // made.
        face()->setRoomConfig(QStringLiteral("host_control_others_camera"), hostControlsCamera);
        QVERIFY(enterAndEnable(selfRole, true, false));
        face()->addMember(QStringLiteral("x"), QStringLiteral("X"), KivoUserRoleAttendee, memberState(false, cameraOn));
        QTRY_VERIFY(factory()->queryVideoSource(QStringLiteral("x")));
        const VideoSourceModel other = factory()->queryVideoSource(QStringLiteral("x"));
        // QTEST compares with the column of the current row that has the given name, so these
        // names must match those in the _data function.
        QTEST(other->action(QStringLiteral("mute"))->property("add_to_menu").toBool(), "mute");
        QTEST(other->action(QStringLiteral("camera"))->property("add_to_menu").toBool(), "camera");
        QTEST(other->action(QStringLiteral("permissions"))->property("add_to_menu").toBool(), "permissions");

        // The own seat always lists microphone and camera, never permissions.
        const VideoSourceModel self = factory()->queryVideoSource(QStringLiteral("me"));
        // The own camera and microphone were turned on when entering; without one of them there
        // would be no own seat to look at.
        QVERIFY(self);
        QVERIFY(self->action(QStringLiteral("mute"))->property("add_to_menu").toBool());
        QVERIFY(self->action(QStringLiteral("camera"))->property("add_to_menu").toBool());
        QVERIFY(!self->action(QStringLiteral("permissions"))->property("add_to_menu").toBool());
    }

    // The switch back has a margin: seven videos set the smaller size, six keep it and five clear
    // it. Without the margin one member coming and going at the border would change the encoder
    // size each time.
    void ownStreamShrinksWithManyVideos()
    {
        QVERIFY(enterAndEnable(KivoUserRoleHost, true));
        // The parameters are registered by hand here, which gives the full size as a starting
        // point with one video in the room.
        factory()->onNeededRegisterSelfVideoParams();
        QCOMPARE(encodedSize(), QSize(1920, 1080));
        // The own camera counts: 1 + 6 members = 7 reaches the threshold.
        for (int i = 1; i <= 6; ++i)
            face()->addMember(QStringLiteral("m%1").arg(i), QStringLiteral("M%1").arg(i), KivoUserRoleAttendee,
                              memberState(i % 2 == 0, true, i));
        // Every second member is muted but all have the camera on, so each counts as a video. At
        // seven the encoded size is halved on both sides: 1920 to 960 and 1080 to 540.
        QTRY_COMPARE(factory()->videoSources().size(), 7);
        QTRY_COMPARE(encodedSize(), QSize(960, 540));
        const QVariantMap params = KivoTestRoom::engine()->roomManager()->currentUser()->streamParams();
        // Only the encoded size shrinks. The camera goes on capturing at full size, so going back
        // needs no other capture format.
        QCOMPARE(params.value(kKivoStreamCaptureResolution).toSize(), QSize(1920, 1080));
        QCOMPARE(params.value(kKivoStreamFramerate).toInt(), 15);
        QCOMPARE(params.value(kKivoStreamSVCScaleFactor).toInt(), 1);

        QVERIFY(face()->removeMember(QStringLiteral("m6")));
        QTRY_COMPARE(factory()->videoSources().size(), 6);
        QCOMPARE(encodedSize(), QSize(960, 540)); // 6 keeps the flag
        QVERIFY(face()->removeMember(QStringLiteral("m5")));
        QTRY_COMPARE(factory()->videoSources().size(), 5);
        QCOMPARE(encodedSize(), QSize(1920, 1080)); // 5 clears it
    }

    // The row names give the capture size. 1280x720 is halved to 640x360, a 640x360 capture is
    // sent as it is, and an unknown level behaves like 1920x1080, which gives 960x540 when halved.
    void smallCapturesAreNeverHalved_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QSize>("encoded");
        QTest::newRow("640x360") << 4 << QSize(640, 360);
        QTest::newRow("1280x720") << 3 << QSize(640, 360);
        QTest::newRow("outside the table") << 9 << QSize(960, 540);
    }

    void smallCapturesAreNeverHalved()
    {
        QFETCH(int, level);
        face()->setRoomConfig(QStringLiteral("camera_resolution"), level);
        // The threshold is lowered to two, so the own camera and a single member are enough to ask
        // for the smaller size.
        face()->setRoomConfig(QStringLiteral("resolution_control_member_count_threshold"), 2);
        QVERIFY(enterAndEnable(KivoUserRoleHost, true));
        factory()->onNeededRegisterSelfVideoParams();
        face()->addMember(QStringLiteral("m1"), QStringLiteral("M1"), KivoUserRoleAttendee, memberState(false, true));
        // The size is read only after both videos are counted; earlier it could still be the one
        // for a single video.
        QTRY_COMPARE(factory()->videoSources().size(), 2);
        QTEST(encodedSize(), "encoded");
    }

    // A request made while there is no stream must be kept and applied once the stream is back;
    // one made with a stream takes effect during the call.
    void layerRequestWaitsForTheStream()
    {
        QVERIFY(enterAndEnable(KivoUserRoleHost, false));
        KivoRoomEngine *engine = KivoTestRoom::engine();
        KivoRoomEngineMediaTesting media(engine->streamManager(), engine->deviceManager(), engine->mediaPlayer());
        face()->addMember(QStringLiteral("u2"), QStringLiteral("U2"), KivoUserRoleAttendee, memberState(false, true));
        QTRY_VERIFY(factory()->queryVideoSource(QStringLiteral("u2")));
        const VideoSourceModel source = factory()->queryVideoSource(QStringLiteral("u2"));
        // The member's stream goes away; a request now waits for it.
        media.removeStream(QStringLiteral("u2"), true);
        // The old stream must really be gone. Otherwise the request would be applied to it at once
        // and nothing would be left waiting.
        QTRY_VERIFY(!engine->streamManager()->queryUserStream(QStringLiteral("u2"), true));
        emit source->playLayerChangeRequst(true);

        const QSharedPointer<KivoStreamModelQt> stream = media.addStream(QStringLiteral("u2"), QStringLiteral("U2"), true);
        // The new stream starts without the extended layer. The plain check right after this and
        // the polled one show that the waiting request is applied a little later, not inside this
        // call.
        QVERIFY(media.setStreamState(QStringLiteral("u2"), true, 2));
        QVERIFY(!stream->isExtendLayer());
        QTRY_VERIFY(stream->isExtendLayer());

        // With the stream there, a request applies at once.
        emit source->playLayerChangeRequst(false);
        // No polling here: the request must have been applied by the time the signal returns.
        QVERIFY(!stream->isExtendLayer());
    }

    // The action works as a switch, and its effect depends on the member: p1 is held back, while
    // "i-rp-1" and the own user are left alone.
    void reducedTrafficPreventsOthersVideo()
    {
        QVERIFY(enterAndEnable(KivoUserRoleHost, true));
        face()->addMember(QStringLiteral("p1"), QStringLiteral("P1"), KivoUserRoleAttendee, memberState(false, true));
        face()->addMember(QStringLiteral("i-rp-1"), QStringLiteral("Interpreter"), KivoUserRoleAttendee,
                          memberState(false, true));
        // Own seat plus two members. All three must be known before the switch, so that the
        // exceptions are not just members who came too late.
        QTRY_COMPARE(factory()->videoSources().size(), 3);
        QSignalSpy economize(factory(), &KivoVideoSourceFactory::streamEconomizeStateChanged);
        factory()->streamEconomizeAction()->trigger();
        QCOMPARE(economize.count(), 1);
        QVERIFY(economize.first().first().toBool());
        QVERIFY(member(QStringLiteral("p1"))->isVideoActivePrevented());
        QVERIFY(!member(QStringLiteral("i-rp-1"))->isVideoActivePrevented());
        QVERIFY(!member(QStringLiteral("me"))->isVideoActivePrevented());

        // A member who comes later gets it too; switching off lets video through again.
        face()->addMember(QStringLiteral("p2"), QStringLiteral("P2"), KivoUserRoleAttendee, memberState(false, true));
        // The member is tested for null first because the expression is polled from the start,
        // also before p2 has arrived.
        QTRY_VERIFY(member(QStringLiteral("p2")) && member(QStringLiteral("p2"))->isVideoActivePrevented());
        factory()->streamEconomizeAction()->trigger();
        QVERIFY(!member(QStringLiteral("p1"))->isVideoActivePrevented());
    }

    // Error 0 clears an earlier error. Only the camera's errors may mark the seat, as the mixed
    // sequence below shows.
    void cameraDeviceErrorMarksTheOwnSeat()
    {
        QVERIFY(enterAndEnable(KivoUserRoleHost, true));
        const VideoSourceModel self = factory()->queryVideoSource(QStringLiteral("me"));
        QVERIFY(self);
        KivoRoomEngine *engine = KivoTestRoom::engine();
        KivoRoomEngineMediaTesting media(engine->streamManager(), engine->deviceManager(), engine->mediaPlayer());
        media.deviceError(QStringLiteral("camera"), -6);
        QTRY_COMPARE(self->videoState(), 2);
        QCOMPARE(self->backgroundIcon(), QStringLiteral("camera_error"));
        // The microphone error stays uncleared while the camera's is cleared. The state still
        // returns to 0, so a microphone error does not count for the picture.
        media.deviceError(QStringLiteral("microphone"), -6);
        media.deviceError(QStringLiteral("camera"), 0);
        QTRY_COMPARE(self->videoState(), 0);
        QCOMPARE(self->backgroundIcon(), QString());

        factory()->onSelfVideoFlipedChanged(true);
        QVERIFY(self->isMirrored());
    }

    // One spy runs through the whole test, so the single signal at the end covers all three calls:
    // none for the repeated enable, none for switching off, one for switching on again.
    void enablingTwiceChangesNothing()
    {
        QVERIFY(enterAndEnable(KivoUserRoleHost, true));
        QSignalSpy refreshes(factory(), &KivoVideoSourceFactory::refreshRequest);
        factory()->enable(true);
        QCOMPARE(refreshes.count(), 0);
        // Off: members are no longer followed; on again rebuilds and reports the seats.
        factory()->enable(false);
        face()->addMember(QStringLiteral("late"), QStringLiteral("Late"), KivoUserRoleAttendee, memberState(false, true));
        // Gives queued signals the chance to be delivered, so the missing source means that the
        // member is ignored and not merely late.
        QCoreApplication::processEvents();
        QVERIFY(!factory()->queryVideoSource(QStringLiteral("late")));
        factory()->enable(true);
        // Checked without polling: switching on rebuilds the seats within the call and picks up
        // the member who came in meanwhile.
        QVERIFY(factory()->queryVideoSource(QStringLiteral("late")));
        QCOMPARE(refreshes.count(), 1);
    }
};

// Supplies main() with an application object and runs the private slots. As the class with
// Q_OBJECT lives in a .cpp file, the moc output has to be included below, or its meta-object would
// be undefined.
QTEST_MAIN(TestKivoVideoSourceFactory)
#include "tst_kivovideosourcefactory.moc"
