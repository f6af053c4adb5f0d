// Screen-sharing and media-file sources of the video source factory on the room engine's test
// face: sources follow the room's video-sharing modules, the own share's signals and metadata,
// remote media playback kept in step by the reserved value and the stream's side information,
// and the own media file played by the engine's player. A member's shared screen shows its
// frames in a player the sharing scene shows only in part, without the player switching between
// a small and a large render zone with every frame.

#include "platform/kivoroomengine/kivomediaplayer.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginemediatesting.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivowindowmodel.h"
#include "platform/oscompat/kivotimescale.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "sharing/kivosharingmodulewindowfactory.h"
#include "tests/platform/kivoroomengine/kivowavfile.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivotestroom.h"
#include "settings/video/kivoobrinsourcemodel.h"
#include "video/kivovideosourcefactory.h"
#include "video/kivovideosourceplayer.h"

#include <QAction>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Drives the video source factory from both ends: the testing face injects what the room would
// announce, and the media testing object pushes frames, side information and player states. A test
// starts with enterAndEnable() and describes its modules with videoModule() and reservedOf(). It
// then reads the outcome back through the factory's sources and signals, the window factory and
// the engine's module manager. Changes arrive through the event loop, so results are polled with
// the QTRY_ macros, and a check that nothing happened first lets pending events run. The room is
// shared state, entered per test and left again in cleanup().
KivoRoomEngineTesting *face()
{
    return KivoRoomEngineTesting::instance();
}

// Looked up on each call instead of being kept, so no test holds a factory beyond the room service
// it belongs to. Null while there is no room service; windows() passes that null on.
KivoVideoSourceFactory *factory()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    return room ? room->videoSourceFactory() : nullptr;
}

KivoSharingModuleWindowFactory *windows()
{
    return factory() ? factory()->sharingModuleWindowFactory() : nullptr;
}

// Reads the module from the engine's manager and not from a window or source, so a check on
// content() or reserved() tells what the module itself holds. The QTRY_ macros evaluate the call
// again with each poll, which picks up later changes.
SharingModuleModel moduleOf(quint64 id)
{
    return KivoTestRoom::engine()->sharingModuleManager()->queryModule(id);
}

QVariantMap memberState()
{
    return {{QStringLiteral("muted"), false}, {QStringLiteral("video"), true}};
}

// The parameters of a video-sharing module created by `creator`.
QVariantMap videoModule(uint subType, const QString &creator, const QString &title,
                        const QVariantMap &metadata = QVariantMap(), uint reserved = 0)
{
    // The stream id is the creator's id with "_aux" added. Side information pushed in the tests
    // has to use the same form: "b_aux" is the stream of a module created by "b".
    const QJsonObject sharing{{QStringLiteral("creator_id"), creator},
                              {QStringLiteral("stream_id"), creator + QStringLiteral("_aux")}};
    QVariantMap params;
    params.insert(kKivoSharingModuleType, kKivoSharingModuleTypeVideo);
    params.insert(kKivoSharingModuleSubType, subType);
    params.insert(kKivoSharingModuleTitle, title);
    params.insert(kKivoSharingModuleVisible, true);
    params.insert(kKivoSharingModuleSize, QSize(320, 180));
    // The extra information travels as a JSON text inside the map, not as a nested map, so it is
    // serialized here.
    params.insert(kKivoSharingModuleExtraInfo,
                  QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("sharing_params"), sharing}})
                                        .toJson(QJsonDocument::Compact)));
    // Without metadata the content key is left out altogether, as for the screen shares and the
    // own media file. A content with an empty "video_metadata" object would be a different case.
    if (!metadata.isEmpty()) {
        params.insert(kKivoSharingModuleContent,
                      QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("video_metadata"),
                                                                   QJsonObject::fromVariantMap(metadata)}})
                                            .toJson(QJsonDocument::Compact)));
    }
    params.insert(kKivoSharingModuleReserved, reserved);
    return params;
}

// Packs the playback state into the top 8 bits and the position into the lower 24. For example,
// state 2 at position 500 gives 33554432 + 500 = 33554932, and shifting that right by 24 gives 2
// again. The position must stay below 16777216, or it would spill into the state. The tests use 2
// for playing and 3 for paused.
uint reservedOf(uint state, uint position)
{
    return (state << 24) | position;
}

// Enters as "me", mirrors the room's video-sharing modules and turns the factory on.
bool enterAndEnable()
{
    face()->setSelfState(memberState());
    if (!KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleHost))
        return false;
    // The spy exists before the call because the initialization may finish within it. Checking
    // isEmpty() first avoids waiting five seconds for a signal that has already been sent.
    QSignalSpy done(factory(), &KivoVideoSourceFactory::initializeFinished);
    factory()->initializePostEnter();
    if (done.isEmpty() && !done.wait(5000))
        return false;
    // Only after initializeFinished are the modules mirrored and the factory turned on. The last
    // line makes a missing window factory a failure here, so the tests can use windows() without
    // checking it.
    factory()->applySync();
    factory()->enable(true);
    return windows() != nullptr;
}

// The id of the own module of that sub type, once its window exists.
quint64 ownModuleId(uint subType)
{
    // The window's id is the module's id written as a decimal string, hence the conversion.
    // Without such a window the result is 0, so call this only after a signal has shown that the
    // share exists.
    const WindowModel window = windows()->queryWindowOfUser(QStringLiteral("me"), subType);
    return window ? window->id().toULongLong() : 0;
}

} // namespace

// The class holds no fields: what the tests have in common is the engine and the services behind
// the helpers above, which each test sets up for itself.
class TestKivoSharingVideoSources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        kivoSetTimeScale(0.01);
    }

    void cleanup()
    {
        // Qt Test runs this after each test and each data row, also when a failed check returned
        // early, so the next enterAndEnable() does not meet the old room.
        KivoTestRoom::leave();
    }

    // Follows one member's screen share from its announcement to its removal, with a second share,
    // a metadata change and unusable contents in between.
    void screenSharesBecomeSources()
    {
        QVERIFY(enterAndEnable());
        face()->addMember(QStringLiteral("a"), QStringLiteral("A"), KivoUserRoleAttendee, memberState());
        QSignalSpy requests(factory(), &KivoVideoSourceFactory::screenSharingVideoSourceRequest);
        QSignalSpy selfState(factory(), &KivoVideoSourceFactory::selfScreenSharingStateChanged);
        QSignalSpy stopped(factory(), &KivoVideoSourceFactory::screenSharingStopped);
        QSignalSpy metadata(factory(), &KivoVideoSourceFactory::screenSharingVideoMetadataChanged);

        // Both start with a value so that the checks can tell cleared from untouched. Without a
        // share the query returns false, empties the id and leaves the name alone, so a caller has
        // to go by the return value.
        QString userId = QStringLiteral("x");
        QString userName = QStringLiteral("unchanged");
        QVERIFY(!factory()->queryScreenSharingUser(userId, userName));
        QVERIFY(userId.isEmpty());
        QCOMPARE(userName, QStringLiteral("unchanged"));

        const quint64 first = face()->injectModuleAdded(videoModule(1, QStringLiteral("a"), QStringLiteral("Screen")),
                                                        QStringLiteral("a"));
        QTRY_VERIFY(factory()->queryScreenSharingVideoSource(QStringLiteral("a")));
        const VideoSourceModel source = factory()->queryScreenSharingVideoSource(QStringLiteral("a"));
        // The source is named after the member, not after the module's title "Screen".
        QCOMPARE(source->name(), QStringLiteral("A"));
        QCOMPARE(source->backgroundIcon(), QStringLiteral("screen_share_disable"));
        // No frame has come yet, so the source is still in its initial state 1. Its close action
        // exists but stays hidden, since the share belongs to someone else.
        QCOMPARE(source->videoState(), 1);
        QVERIFY(!source->closeAction()->isVisible());
        QVERIFY(factory()->queryScreenSharingUser(userId, userName));
        QCOMPARE(userId, QStringLiteral("a"));
        QCOMPARE(userName, QStringLiteral("A"));
        QVERIFY(!factory()->isSelfScreenSharing());
        QVERIFY(!requests.isEmpty());
        // The request may be sent more than once, so the last one is checked. It pairs the source
        // with its window, whose id is the module id as text.
        QCOMPARE(requests.last().at(0).value<VideoSourceModel>(), source);
        QCOMPARE(requests.last().at(1).value<WindowModel>()->id(), QString::number(first));

        // A second share of the same member adds nothing.
        face()->injectModuleAdded(videoModule(1, QStringLiteral("a"), QStringLiteral("Screen 2")), QStringLiteral("a"));
        // The second module does get a window, only no source of its own. Waiting for that window
        // makes sure the module was handled before the source is compared with the first one.
        QTRY_COMPARE(windows()->windowModels().size(), 2);
        QCOMPARE(factory()->queryScreenSharingVideoSource(QStringLiteral("a")), source);
        QVERIFY(selfState.isEmpty());

        // The sharer's metadata is passed on; other content is not.
        QVERIFY(face()->injectModuleChanged(
            first, kKivoSharingModuleContent,
            QStringLiteral(R"({"video_metadata":{"height":720,"sharing_target_name":"Desk","sharing_target_type":2,"width":1280}})")));
        // The key order and spacing of the injected text do not matter here: the signal carries a
        // parsed map.
        QTRY_COMPARE(metadata.count(), 1);
        const QVariantMap received = metadata.first().first().toMap();
        QCOMPARE(received.value(QStringLiteral("sharing_target_name")).toString(), QStringLiteral("Desk"));
        QCOMPARE(received.value(QStringLiteral("width")).toInt(), 1280);
        QVERIFY(face()->injectModuleChanged(first, kKivoSharingModuleContent, QStringLiteral(R"({"other":1})")));
        QVERIFY(face()->injectModuleChanged(first, kKivoSharingModuleContent, QStringLiteral("[1,2]")));
        QVERIFY(face()->injectModuleChanged(first, kKivoSharingModuleContent, QStringLiteral("not json")));
        // The three contents before this are an object without "video_metadata", an array and text
        // that is no JSON. A polled comparison would succeed at once with the old count, so the
        // events are run first and the count is checked afterwards.
        QCoreApplication::processEvents();
        QCOMPARE(metadata.count(), 1);

        // Only the first share is removed; the second one's module was not. The source ends all
        // the same, because it belonged to the first, and the stop is reported once, with the
        // member's id.
        QVERIFY(face()->injectModuleRemoved(first));
        QTRY_COMPARE(stopped.count(), 1);
        QCOMPARE(stopped.first().first().toString(), QStringLiteral("a"));
        QVERIFY(selfState.isEmpty());
        QVERIFY(!factory()->queryScreenSharingVideoSource(QStringLiteral("a")));
    }

    void aRemoteShareShowsItsFrames()
    {
        // The member's sharing stream arrives once the share's window exists (as the media
        // server announces it): its frames reach the source and a player shows them.
        QVERIFY(enterAndEnable());
        face()->addMember(QStringLiteral("a"), QStringLiteral("A"), KivoUserRoleAttendee, memberState());
        face()->injectModuleAdded(videoModule(1, QStringLiteral("a"), QStringLiteral("Screen")), QStringLiteral("a"));
        QTRY_VERIFY(factory()->queryScreenSharingVideoSource(QStringLiteral("a")));
        const VideoSourceModel source = factory()->queryScreenSharingVideoSource(QStringLiteral("a"));
        KivoRoomEngine *engine = KivoTestRoom::engine();
        KivoRoomEngineMediaTesting media(engine->streamManager(), engine->deviceManager(), engine->mediaPlayer());
        // The same false goes to addStream, beginPlayStream and pushFrame: it picks the member's
        // sharing stream. If one of them differed, the frames would not belong to the stream being
        // played.
        const auto stream = media.addStream(QStringLiteral("a"), QStringLiteral("A"), false);
        QVERIFY(stream);
        // Its media arrives: the room engine plays it for the member.
        const UserModel member = engine->roomManager()->currentRoom()->queryMember(QStringLiteral("a"));
        QVERIFY(member && member->beginPlayStream(false));
        QTRY_COMPARE(stream->playState(), 2);
        const QImage picture = KivoRoomEngineMediaTesting::makeFrame(QSize(320, 180), Qt::red);
        QImage shown;
        qint64 timestamp = 0;
        // The comma expression pushes a frame with each poll and yields the result of
        // currentFrame(). A single frame sent before the source is ready for it could be lost. The
        // extra parentheses keep the macro from reading the commas as separate arguments.
        QTRY_VERIFY((media.pushFrame(QStringLiteral("a"), false, picture), source->currentFrame(shown, timestamp)));
        QCOMPARE(shown.pixelColor(10, 10), QColor(Qt::red));
        // The player sits in the sharing scene, of which the view shows a part only (as a
        // share window larger than the room's window, or zoomed in): the part shown is the
        // sharer's picture, not the "no picture" icon.
        QGraphicsScene scene;
        QGraphicsView view(&scene);
        // Without scroll bars and frame the viewport is exactly 320x180. Against the scene
        // rectangle of 640x360 set below, that shows a quarter of its area, which is the partly
        // visible case the test needs.
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setFrameShape(QFrame::NoFrame);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.resize(320, 180);
        // Created without a parent because QGraphicsScene::addWidget() accepts only a top-level
        // widget. The scene's proxy then owns the player, so it is not deleted here.
        auto *player = new KivoVideoSourcePlayer(nullptr);
        player->resize(800, 450);
        player->attach(source);
        scene.addWidget(player);
        scene.setSceneRect(0, 0, 640, 360);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Grabs the view and not the player, so the colour read in the middle of the visible part
        // is what the scene really painted there.
        const auto shownColour = [&] { return view.grab().toImage().pixelColor(160, 90); };
        QTRY_VERIFY((media.pushFrame(QStringLiteral("a"), false, picture), player->renderTick(),
                     shownColour() == QColor(Qt::red)));
        // New pictures follow, and the player stays a large one meanwhile (no back and forth
        // between a small and a large render zone with every frame).
        QSignalSpy layer(source.data(), &KivoVideoSourceModel::playLayerChangeRequst);
        // Another colour than before, so that blue in the view proves a new picture was painted
        // and red cannot be a leftover. The spy above starts only now, after attaching, whose own
        // first report of the render zone is not under test.
        const QImage next = KivoRoomEngineMediaTesting::makeFrame(QSize(320, 180), Qt::blue);
        QTRY_VERIFY((media.pushFrame(QStringLiteral("a"), false, next), player->renderTick(),
                     shownColour() == QColor(Qt::blue)));
        for (int i = 0; i < 5; ++i) {
            media.pushFrame(QStringLiteral("a"), false, picture);
            player->renderTick();
            QCoreApplication::processEvents();
        }
        // Zero is expected over all the frames since the spy was made. On failure the message
        // gives the number of changes, which shows whether it was a single switch or one per
        // frame.
        QVERIFY2(layer.isEmpty(), qPrintable(QString::number(layer.count())));
    }

    void windowsBelongToTheirMembers()
    {
        QVERIFY(enterAndEnable());
        face()->addMember(QStringLiteral("a"), QStringLiteral("A"), KivoUserRoleAttendee, memberState());
        KivoLogCapture log;
        // A stage window names its member in the title; a share in its "sharing_params".
        const quint64 stage = face()->injectModuleAdded(videoModule(0, QStringLiteral("x"), QStringLiteral("a")));
        const quint64 ghost = face()->injectModuleAdded(videoModule(1, QStringLiteral("ghost"), QStringLiteral("S")));
        // Both modules were injected without naming a sender, so the windows' user data can only
        // come from the modules' own parameters. The stage module has the creator "x" and the
        // title "a", and the check below expects "a": for sub type 0 the title decides.
        QTRY_COMPARE(windows()->windowModels().size(), 2);
        QCOMPARE(windows()->queryWindowModel(QString::number(stage))->userData().toString(), QStringLiteral("a"));
        QCOMPARE(windows()->queryWindowModel(QString::number(ghost))->userData().toString(), QStringLiteral("ghost"));
        // A share whose member is not in the room gets no source; the refresh runs anyway.
        QVERIFY(!factory()->queryScreenSharingVideoSource(QStringLiteral("ghost")));
        // The log line proves that the added window was handled. Without it, the missing source
        // could just mean that the factory had not got to the window yet.
        QVERIFY(log.contains(QStringLiteral("refresh for sharing video window %1 (user id: ghost) added").arg(ghost)));
    }

    void ownScreenShareEnds_data()
    {
        QTest::addColumn<bool>("byRoom");
        QTest::addColumn<QStringList>("expected");
        // The rows differ in one event: a removal by the room announces "stopped by remote" before
        // the state changes, while the own request goes straight to the state change.
        QTest::newRow("removed by someone else") << true
                                                 << QStringList({"state:true", "stopped by remote", "state:false",
                                                                 "stopped:me"});
        QTest::newRow("ended on the own request") << false << QStringList({"state:true", "state:false", "stopped:me"});
    }

    void ownScreenShareEnds()
    {
        QFETCH(bool, byRoom);
        QFETCH(QStringList, expected);
        QVERIFY(enterAndEnable());
        // The three signals write into one list because their order is part of the check; separate
        // spies could only give counts.
        QStringList events;
        QString stateId;
        connect(factory(), &KivoVideoSourceFactory::selfScreenSharingStoppedByRemote, this,
                [&events]() { events.append(QStringLiteral("stopped by remote")); });
        connect(factory(), &KivoVideoSourceFactory::selfScreenSharingStateChanged, this,
                [&events, &stateId](QString id, bool begin) {
                    stateId = id;
                    events.append(begin ? QStringLiteral("state:true") : QStringLiteral("state:false"));
                });
        connect(factory(), &KivoVideoSourceFactory::screenSharingStopped, this,
                [&events](QString id) { events.append(QStringLiteral("stopped:") + id); });

        QVariantMap params = videoModule(1, QStringLiteral("me"), QStringLiteral("My screen"));
        const uint seq = windows()->createSharingModule(QStringLiteral("me"), params, 1, 1, nullptr);
        // Both 0 and the largest 32-bit value count as a request that was not started.
        QVERIFY(seq != 0 && seq != 4294967295u);
        QTRY_COMPARE(events, QStringList({"state:true"}));
        // Read only after "state:true" has arrived, when the own window exists; earlier the helper
        // could give 0.
        const quint64 id = ownModuleId(1);
        QCOMPARE(stateId, QString::number(id));
        QVERIFY(factory()->isSelfScreenSharing());

        factory()->setScreenSharingVideoMetadata(1, QStringLiteral("Screen 1"), QSize(1920, 1080));
        // The content can be compared as text because QJsonObject keeps its keys sorted and the
        // compact form adds no spaces.
        QTRY_COMPARE(moduleOf(id)->content(),
                     QStringLiteral(R"({"video_metadata":{"height":1080,"sharing_target_name":"Screen 1","sharing_target_type":1,"width":1920}})"));

        if (byRoom)
            QVERIFY(face()->injectModuleRemoved(id));
        else
            QVERIFY(windows()->destroySharingModule(id, false, nullptr) != 0);
        // Compares the whole list, so an extra or repeated event fails as well as a missing one.
        // The id was stored again with "state:false", so the next check covers the end signal too.
        QTRY_COMPARE(events, expected);
        QCOMPARE(stateId, QString::number(id));
        QVERIFY(!factory()->isSelfScreenSharing());
    }

    void remoteMediaFollowsTheRoom()
    {
        QVERIFY(enterAndEnable());
        face()->addMember(QStringLiteral("b"), QStringLiteral("B"), KivoUserRoleAttendee, memberState());
        face()->addMember(QStringLiteral("c"), QStringLiteral("C"), KivoUserRoleAttendee, memberState());
        // "c" was added last, so its source serves as the sign that the members have been taken in
        // before the media share arrives.
        QTRY_VERIFY(factory()->queryVideoSource(QStringLiteral("c")));
        QSignalSpy states(factory(), &KivoVideoSourceFactory::mediaFileSharingStateChanged);
        QCOMPARE(factory()->mediaFileSharingCount(), 0u);

        const QVariantMap metadata{{"file_name", "talk.mp4"}, {"duration", 90000}, {"audio_only", 0},
                                   {"width", 1280}, {"height", 720}};
        const quint64 id = face()->injectModuleAdded(
            videoModule(2, QStringLiteral("b"), QStringLiteral("Talk"), metadata, reservedOf(2, 500)),
            QStringLiteral("b"));
        QTRY_COMPARE(states.count(), 1);
        // The values are: whether the share is the own one, the member's name, the module id, the
        // title, and whether the share begins (true) or ends (false).
        QCOMPARE(states.first(), QVariantList({false, QStringLiteral("B"), QString::number(id), QStringLiteral("Talk"),
                                               true}));
        const VideoSourceModel source = factory()->queryMediaFileVideoSource(QString::number(id));
        QVERIFY(source);
        // The source is looked up by the module id but carries the member's id. Its weight below
        // is the duration from the metadata.
        QCOMPARE(source->id(), QStringLiteral("b"));
        QCOMPARE(source->description(), QStringLiteral("talk.mp4"));
        QCOMPARE(source->weight(), quint64(90000));
        QCOMPARE(source->resolution(), QSize(1280, 720));
        QVERIFY(!source->isAudioOnly());
        const QSharedPointer<QAction> play = source->action(QStringLiteral("media_play"));
        const QSharedPointer<QAction> pos = source->action(QStringLiteral("media_pos"));
        QVERIFY(play && pos);
        // For a remote file the actions only display: play is checked because the reserved value
        // says state 2, yet it is disabled, and there is no volume action. The position 500 comes
        // from the lower 24 bits of the same value.
        QVERIFY(!play->isEnabled() && play->isCheckable() && play->isChecked());
        QVERIFY(!pos->isEnabled());
        QCOMPARE(pos->data().toUInt(), 500u);
        QVERIFY(!source->action(QStringLiteral("media_volume")));
        QCOMPARE(factory()->mediaFileSharingCount(), 1u);
        QVERIFY(factory()->isMediaFileSharingExistsOfUser(QStringLiteral("b")));
        // An empty user id asks whether anyone shares a media file.
        QVERIFY(factory()->isMediaFileSharingExistsOfUser(QString()));
        QVERIFY(!factory()->isMediaFileSharingExistsOfUser(QStringLiteral("c")));

        // Paused by the sharer: its stream's side information is ignored until it plays again.
        KivoRoomEngine *engine = KivoTestRoom::engine();
        KivoRoomEngineMediaTesting media(engine->streamManager(), engine->deviceManager(), engine->mediaPlayer());
        QVERIFY(face()->injectModuleChanged(id, kKivoSharingModuleReserved, reservedOf(3, 700)));
        QTRY_COMPARE(pos->data().toUInt(), 700u);
        QVERIFY(!play->isChecked());
        media.pushMediaSideInfo(QStringLiteral("b_aux"), id, reservedOf(2, 900));
        QCoreApplication::processEvents();
        QCOMPARE(moduleOf(id)->reserved(), reservedOf(3, 700));

        QVERIFY(face()->injectModuleChanged(id, kKivoSharingModuleReserved, reservedOf(2, 800)));
        QTRY_VERIFY(play->isChecked());
        media.pushMediaSideInfo(QStringLiteral("b_aux"), id, reservedOf(2, 950));
        QTRY_COMPARE(pos->data().toUInt(), 950u);
        // No module change was injected for 950: the side information alone moved both the action
        // and the module's reserved value.
        QCOMPARE(moduleOf(id)->reserved(), reservedOf(2, 950));

        // Side information from another member's stream, or about a screen share, changes nothing.
        media.pushMediaSideInfo(QStringLiteral("c_aux"), id, reservedOf(3, 10));
        const quint64 screen =
            face()->injectModuleAdded(videoModule(1, QStringLiteral("c"), QStringLiteral("S")), QStringLiteral("c"));
        QTRY_VERIFY(factory()->queryScreenSharingVideoSource(QStringLiteral("c")));
        media.pushMediaSideInfo(QStringLiteral("c_aux"), screen, reservedOf(3, 10));
        media.pushSideInfo(QStringLiteral("b_aux"), 1001, QStringLiteral(R"({"module_id":1})"));
        // Lets everything pushed above run out before checking that nothing changed; otherwise the
        // old values would pass merely because delivery was still pending.
        KivoRoomEngineMediaTesting::settle();
        QCOMPARE(moduleOf(id)->reserved(), reservedOf(2, 950));
        QCOMPARE(moduleOf(screen)->reserved(), 0u);

        // A media module without a size keeps the source's default resolution.
        const QVariantMap noSize{{"file_name", "song.mp3"}, {"duration", 1000}, {"audio_only", 1}, {"width", 0}};
        const quint64 song = face()->injectModuleAdded(videoModule(2, QStringLiteral("c"), QStringLiteral("Song"), noSize),
                                                       QStringLiteral("c"));
        QTRY_COMPARE(states.count(), 2);
        const VideoSourceModel songSource = factory()->queryMediaFileVideoSource(QString::number(song));
        QVERIFY(songSource);
        // A fresh source supplies the default resolution, so the expectation follows the default
        // should it change.
        KivoObrinSourceModel fresh(QStringLiteral("z"), QStringLiteral("Z"), nullptr, true, false);
        QCOMPARE(songSource->resolution(), fresh.resolution());
        QVERIFY(songSource->isAudioOnly());
        QCOMPARE(factory()->mediaFileSharingCount(), 2u);

        // The room ends the share: the module is gone, the window's title names it.
        QVERIFY(face()->injectModuleRemoved(id));
        QTRY_COMPARE(states.count(), 3);
        QCOMPARE(states.last(), QVariantList({false, QString(), QString(), QStringLiteral("Talk"), false}));
        QVERIFY(!factory()->isMediaFileSharingExistsOfUser(QStringLiteral("b")));
    }

    void ownMediaFilePlaysAndKeepsTheRoomInStep()
    {
        QVERIFY(enterAndEnable());
        KivoRoomEngine *engine = KivoTestRoom::engine();
        KivoMediaPlayer *player = engine->mediaPlayer();
        QVERIFY(player);
        KivoRoomEngineMediaTesting media(engine->streamManager(), engine->deviceManager(), player);
        media.enableJournal(true);
        KivoLogCapture log;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("talk.wav"));
        QVERIFY(kivoWriteTestWav(path, 30000));
        // The file is loaded before the module is created. The player is then stopped, not idle,
        // and the new share can take its audio-only flag from it, since the module carries no
        // metadata.
        player->reset(path, false);
        QCOMPARE(player->playState(), int(KivoMediaPlayer::kStateStopped));

        QSignalSpy states(factory(), &KivoVideoSourceFactory::mediaFileSharingStateChanged);
        QVariantMap params = videoModule(2, QStringLiteral("me"), QStringLiteral("talk.wav"));
        QVERIFY(windows()->createSharingModule(QStringLiteral("me"), params, 1, 1, nullptr) != 0);
        QTRY_COMPARE(states.count(), 1);
        const quint64 id = ownModuleId(2);
        QCOMPARE(states.first(), QVariantList({true, QStringLiteral("Me"), QString::number(id),
                                               QStringLiteral("talk.wav"), true}));
        const VideoSourceModel source = factory()->queryMediaFileVideoSource(QString::number(id));
        QVERIFY(source);
        QCOMPARE(source->description(), QStringLiteral("talk.wav - Me"));
        QVERIFY(source->isAudioOnly() == player->isCurrentMediaFileAudioOnly());
        const QSharedPointer<QAction> play = source->action(QStringLiteral("media_play"));
        const QSharedPointer<QAction> pos = source->action(QStringLiteral("media_pos"));
        QVERIFY(play && pos && source->action(QStringLiteral("media_repeat")));
        QVERIFY(play->isEnabled() && !play->isChecked());
        QCOMPARE(source->action(QStringLiteral("media_volume"))->data().toInt(), 100);
        QCOMPARE(source->action(QStringLiteral("media_fullscreen"))->data().toBool(), true);
        // Exactly one call is expected: taking the share sets the player to the volume the action
        // shows.
        QCOMPARE(media.journal(QStringLiteral("KivoMediaPlayer::setVolume")), QStringList({"KivoMediaPlayer::setVolume(100)"}));
        QVERIFY(player->isMediaSideInfoSyncEnabled());

        // Play: the room learns the state by the module's reserved value.
        QVERIFY(factory()->toggleLocalMediaFilePlayAction());
        QVERIFY(play->isChecked());
        QCOMPARE(media.journal(QStringLiteral("KivoMediaPlayer::start")).size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(factory()->isMediaPlayerPlaying(), 10000);
        QTRY_COMPARE(moduleOf(id)->reserved() >> 24, 2u);

        // Pause, then play again: resumed, not restarted.
        play->setChecked(false);
        QCOMPARE(media.journal(QStringLiteral("KivoMediaPlayer::pause")).size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(factory()->isMediaPlayerPaused(), 10000);
        QTRY_COMPARE(moduleOf(id)->reserved() >> 24, 3u);
        play->setChecked(true);
        QCOMPARE(media.journal(QStringLiteral("KivoMediaPlayer::resume")).size(), 1);
        // The journal has not been cleared since the first play, so one start call in total means
        // that the second play only resumed.
        QCOMPARE(media.journal(QStringLiteral("KivoMediaPlayer::start")).size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(factory()->isMediaPlayerPlaying(), 10000);
        play->setChecked(false);
        QTRY_VERIFY_WITH_TIMEOUT(factory()->isMediaPlayerPaused(), 10000);

        // The player's position moves the action without seeking; a view's position seeks.
        // The file's decoder may still report its own position and duration after the pause;
        // the injected report is told again until it is the last one the actions saw.
        media.clearJournal();
        const QSharedPointer<QAction> duration = source->action(QStringLiteral("media_duration"));
        QTRY_VERIFY([&] {
            if (pos->data().toInt() == 1234 && duration->data().toLongLong() == 45000)
                return true;
            media.mediaDuration(45000, 1234);
            return false;
        }());
        QVERIFY(media.journal(QStringLiteral("KivoMediaPlayer::seek")).isEmpty());
        // Setting the data is how a view asks for a position. The journal was cleared before the
        // injected report and held no seek after it, so the list contains just this one call.
        pos->setData(2000);
        QCOMPARE(media.journal(QStringLiteral("KivoMediaPlayer::seek")), QStringList({"KivoMediaPlayer::seek(2000)"}));

        // A stopped player unchecks the action and calls nothing.
        play->setChecked(true);
        media.clearJournal();
        // Unchecking the action normally pauses the player, as above. Here the player itself
        // reports the stop, so the action has to follow without sending a command back. The
        // journal is cleared after the resume so that only calls caused by the report count.
        media.mediaPlayState(KivoMediaPlayer::kStateStopped);
        QTRY_VERIFY(!play->isChecked());
        QVERIFY(media.journal(QStringLiteral("KivoMediaPlayer::pause")).isEmpty());
        QVERIFY(media.journal(QStringLiteral("KivoMediaPlayer::start")).isEmpty());

        // A refused reserved value takes the room's value back.
        face()->replyError(KivoRoomOperations::ModuleSetReserved, 5, reservedOf(3, 42));
        // The paused report makes the factory send a new reserved value, which the scripted reply
        // refuses with error 5 and the room's own value. The module must end up with state 3 at
        // position 42, not with what was sent.
        media.mediaPlayState(KivoMediaPlayer::kStatePaused);
        QTRY_COMPARE(moduleOf(id)->reserved(), reservedOf(3, 42));
        QTRY_VERIFY(log.contains(QStringLiteral("RESERVED ERROR: 5, rollback to old value")));
        face()->clearScript(KivoRoomOperations::ModuleSetReserved);

        // Ending the share unloads the player. The room holds the module no more when it answers,
        // so the end names the window's title only.
        QVERIFY(windows()->destroySharingModule(id, false, nullptr) != 0);
        QTRY_COMPARE(states.count(), 2);
        QCOMPARE(states.last(), QVariantList({true, QString(), QString(), QStringLiteral("talk.wav"), false}));
        // Idle, unlike the stopped state after loading, means that no file is loaded any more, and
        // the toggle below accordingly returns false.
        QCOMPARE(player->playState(), int(KivoMediaPlayer::kStateIdle));
        QVERIFY(!factory()->toggleLocalMediaFilePlayAction());
    }
};

// QTEST_MAIN creates a QApplication here, which the widgets need. The generated moc code is
// included below because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestKivoSharingVideoSources)
#include "tst_kivosharingvideosources.moc"
