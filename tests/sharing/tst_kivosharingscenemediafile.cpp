// The sharing scene controller's media-file sharing in a meeting on the room engine's test face:
// picking a file asks the room for the sharing state first, a picked file is played muted,
// paused at its start and published with its encoding parameters, a second own file asks before
// it replaces the first, player errors become tips, media windows are placed where no other one
// stands, and the keys of the own media window.

#include "tests/platform/kivoroomengine/kivoavifile.h"

#include "app/kivouitexts.h"
#include "courseware/kivocoursewarefactory.h"
#include "courseware/kivocoursewaremodel.h"
#include "platform/kivoroomengine/kivomediaplayer.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginemediatesting.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/kivoutils/kivowindowmodel.h"
#include "platform/kivowhiteboard/testing/kivowhiteboardtesting.h"
#include "platform/oscompat/kivotimescale.h"
#include "room/kivoroomcontrollermanager.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "sharing/kivocurrentsharingmodulecontroller.h"
#include "sharing/kivosharingmodulewindowfactory.h"
#include "sharing/kivosharingscene.h"
#include "sharing/kivosharingscenecontroller.h"
#include "sharing/kivosharingscenecontrollerprivate.h"
#include "sharing/kivosharingtoolcontroller.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivotestroom.h"
#include "settings/video/kivoobrinsourcemodel.h"
#include "video/kivovideosourcefactory.h"

#include <QGraphicsView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

KivoRoomEngineTesting *smfFace()
{
    return KivoRoomEngineTesting::instance();
}

// Looked up anew on each call instead of being kept, because init() enters a room and cleanup()
// leaves it around every test function, so a pointer held over from one test would show a room
// that has been left.
QSharedPointer<KivoRoomModelQt> smfRoom()
{
    return KivoTestRoom::engine()->roomManager()->currentRoom();
}

KivoRoomService *smfRoomService()
{
    return KivoCoreService::instance()->roomService();
}

// Null while there is no room service. The tests use the result directly, which holds only after
// init() has entered the room.
KivoVideoSourceFactory *smfSources()
{
    return smfRoomService() ? smfRoomService()->videoSourceFactory() : nullptr;
}

KivoMediaPlayer *smfPlayer()
{
    return KivoTestRoom::engine()->mediaPlayer();
}

// A short video of that size.
bool smfWriteClip(const QString &path, const QSize &size)
{
    QList<QImage> pictures;
    // Neighbouring pictures differ in colour, even ones blue and odd ones green, so the clip is
    // not one still image repeated.
    for (int i = 0; i < 20; ++i)
        pictures.append(KivoRoomEngineMediaTesting::makeFrame(size, i % 2 ? Qt::darkGreen : Qt::darkBlue));
    return kivoWriteTestAvi(path, pictures, 10);
}

// Made by hand with no module or stream behind it, so windows and placement can be tried without
// the room. An empty resolution is allowed and stands for a size that is not known yet.
VideoSourceModel smfSource(const QString &userId, const QSize &resolution)
{
    const VideoSourceModel source(new KivoObrinSourceModel(userId, userId.toUpper(), nullptr, true, false));
    source->setResolution(resolution);
    return source;
}

} // namespace

// Qt Test runs init() before and cleanup() after every test function and every data row, so each
// starts with a freshly entered room and a new controller. Tests call prepare() themselves, then
// feed the controller either through its own slots or through the test face. They read the outcome
// from the player, the room models, the recorded notices, the log and the controller's private
// state.
class TestKivoSharingSceneMediaFile : public QObject
{
    Q_OBJECT

private:
    // Handed to the controller as a bare pointer, so it has to outlive it: cleanup() resets the
    // controller first and this one after it.
    std::unique_ptr<KivoSharingToolController> m_tools;
    std::unique_ptr<KivoSharingSceneController> m_controller;
    std::unique_ptr<QGraphicsView> m_view;
    std::unique_ptr<QWidget> m_window;
    // One folder for the whole run, not one per test. Each test therefore writes its clip under a
    // name of its own, so that no test finds a file left by another.
    QTemporaryDir m_dir;

    // Gives null when the controller has no scene or one of another type, so it is of use only
    // after prepare() has run onInitScene().
    KivoSharingScene *scene() const
    {
        return qobject_cast<KivoSharingScene *>(m_controller->scene());
    }

    // Opens the controller's private part, which the tests need for the pending flag, the pending
    // path and the placement function.
    KivoSharingSceneControllerPrivate *d() const
    {
        return m_controller->d_func();
    }

    // Init, enter and prepared, on one screen of a meeting window, with a 1280 wide effective
    // rectangle.
    void prepare()
    {
        // Has to come first: the view below is built on scene(), and the scene rectangle is set on
        // it as well.
        m_controller->onInitScene();
        m_view.reset(new QGraphicsView(scene()));
        m_controller->onLoadScene(1);
        m_controller->onLoadScene(3);
        m_controller->setMultiScreenMode(true);
        scene()->setSceneRect(0, 0, 1280, 720);
        m_window.reset(new QWidget);
        m_controller->setParentWindow(m_window.get());
        // Drops whatever the set-up itself may have shown, as several tests compare the complete
        // list of notices and not just the last one.
        KivoUtilsTesting::clearNotices();
    }

    void enterSharingState()
    {
        // The face only injects the state. The room model may follow later, and the controller's
        // choice between asking the room and playing at once depends on it, hence the wait for up
        // to five seconds.
        smfFace()->injectSharingState(true);
        QVERIFY(QTest::qWaitFor([] { return smfRoom()->sharingState() != 0; }, 5000));
    }

    // The own media-file module, once its window exists.
    quint64 ownMediaModule() const
    {
        // The window model's id is the module id written as digits, so "31" becomes 31. That lets
        // callers compare the result with the id returned by injectModuleAdded(). Zero means there
        // is no such window, which is why tests poll for a value other than 0.
        const WindowModel window = smfSources()->sharingModuleWindowFactory()->queryWindowOfUser(
            QStringLiteral("me"), kKivoSharingModuleSubTypeMediaFile);
        return window ? window->id().toULongLong() : 0;
    }

private slots:
    void initTestCase()
    {
        kivoSetTimeScale(0.01);
        KivoCoursewareModel::registerMetaType();
        initUiTexts();
        // Checked once for all tests, since every clip is written below this folder.
        QVERIFY(m_dir.isValid());
    }

    void init()
    {
        KivoUtilsTesting::reset();
        KivoWhiteboardTesting::reset();
        // Permissions, states and room limits are set on the face before KivoTestRoom::enter(), so
        // that the room is entered with them. Tests that need other values change them later
        // through setMemberState() and wait for the model to follow.
        smfFace()->setSelfPermissions(1);
        smfFace()->setSelfWaitState(0);
        smfFace()->setSelfState({{QStringLiteral("muted"), false}, {QStringLiteral("video"), true}});
        // These three limits decide the encoding checked in
        // aPickedFileIsSharedPausedWithItsEncoding(): with the value 4 a 1280 x 720 file is sent
        // as 640 x 360, and with 30 allowed here the stream still gets 15 frames.
        smfFace()->setRoomConfig(QStringLiteral("max_sharing_media_resolution"), 4);
        smfFace()->setRoomConfig(QStringLiteral("max_sharing_media_video_fps"), 30);
        smfFace()->setRoomConfig(QStringLiteral("enable_media_video_svc"), 0);
        QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleHost));
        KivoCoursewareFactory *coursewares = smfRoomService()->coursewareFactory();
        // The spy must exist before the call, as the signal may come during initializePostEnter()
        // itself. For the same reason the list is looked at before wait(): wait() counts only a
        // further emission and would run into its timeout if the signal had already been sent.
        QSignalSpy coursewaresDone(coursewares, &KivoCoursewareFactory::initializeFinished);
        coursewares->initializePostEnter();
        QVERIFY(!coursewaresDone.isEmpty() || coursewaresDone.wait(5000));
        QSignalSpy sourcesDone(smfSources(), &KivoVideoSourceFactory::initializeFinished);
        smfSources()->initializePostEnter();
        QVERIFY(!sourcesDone.isEmpty() || sourcesDone.wait(5000));
        smfSources()->applySync();
        smfSources()->enable(true);
        // A second member, in whose name some tests inject a module or pass a source, to tell
        // other people's media from the own one.
        smfFace()->addMember(QStringLiteral("u2"), QStringLiteral("U2"));
        m_tools.reset(new KivoSharingToolController(nullptr));
        m_controller.reset(new KivoSharingSceneController(nullptr));
        m_controller->setSharingToolController(m_tools.get());
    }

    void cleanup()
    {
        // Done first and without condition, because cleanup() also runs after a test that stopped
        // half-way, possibly between switching this on and off again.
        smfFace()->setDeterministic(false);
        // The controller is null when init() failed before making it, and it may have no scene
        // when a test never reached prepare().
        if (m_controller && m_controller->scene()) {
            // The window is taken from the controller while it still exists; it is destroyed a few
            // lines below.
            m_controller->setParentWindow(nullptr);
            m_controller->onUninitScene();
        }
        m_view.reset();
        m_window.reset();
        m_controller.reset();
        m_tools.reset();
        // The courseware factory belongs to the room service, so it is shut down before the room
        // is left. Both checks cover an init() that did not get that far.
        if (KivoRoomService *room = smfRoomService()) {
            if (room->coursewareFactory())
                room->coursewareFactory()->uninitialize();
        }
        KivoTestRoom::leave();
        smfFace()->resetRoomTemplate();
        KivoUtilsTesting::reset();
    }

    void pickingAFileAsksForTheSharingStateFirst()
    {
        prepare();
        QSignalSpy requests(m_controller.get(), &KivoSharingSceneController::sharingRequested);
        const QString path = m_dir.filePath(QStringLiteral("picked/talk.avi"));
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("picked"))));
        QVERIFY(smfWriteClip(path, QSize(64, 36)));

        // Cancelled: nothing.
        KivoUtilsTesting::enqueueFilesDialogAnswer({});
        // The dialog takes its answer from the queue filled just before, and an empty list plays
        // the part of a cancelled dialog.
        m_controller->onGuidePageMediaSharingRequested();
        QVERIFY(requests.isEmpty());
        // Each record holds the dialog's title at 0, its starting folder at 1 and its file filter
        // at 2.
        QList<QStringList> dialogs = KivoUtilsTesting::filesDialogs();
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.first().at(0), kText_open_media_file);
        QCOMPARE(dialogs.first().at(2),
                 QStringLiteral("Files(*.mp3 *.mp4 *.m4a *.flv *.avi *.wav *.aac *.rmvb *.mkv *.wmv *.webm)"));

        // Chosen outside the sharing state: the room is asked with the path; the folder is kept.
        KivoUtilsTesting::enqueueFilesDialogAnswer({path});
        m_controller->onGuidePageMediaSharingRequested();
        // The spy has counted since the start of the test, so 1 also confirms that the cancelled
        // dialog asked for nothing.
        QCOMPARE(requests.count(), 1);
        QCOMPARE(requests.first().at(0).toString(), QStringLiteral("room_share__media_share"));
        QCOMPARE(requests.first().at(1).toMap(), (QVariantMap{{QStringLiteral("media_path"), path}}));
        KivoUtilsTesting::enqueueFilesDialogAnswer({});
        // Cancelled again on purpose: this dialog is opened only to read its starting folder,
        // which must now be the folder of the file picked before.
        m_controller->onGuidePageMediaSharingRequested();
        dialogs = KivoUtilsTesting::filesDialogs();
        QCOMPARE(dialogs.last().at(1), m_dir.filePath(QStringLiteral("picked")));

        // Moved to the waiting room while choosing: nothing.
        smfFace()->setMemberState(QStringLiteral("me"), {{QStringLiteral("wait_state"), 1}});
        // The change made on the face reaches the member model later, and the controller must see
        // it before the next request.
        QTRY_VERIFY(smfRoom()->self()->waitState() != 0);
        KivoUtilsTesting::enqueueFilesDialogAnswer({path});
        m_controller->onGuidePageMediaSharingRequested();
        // Still the single request from the earlier step, so this pick added none.
        QCOMPARE(requests.count(), 1);
        smfFace()->setMemberState(QStringLiteral("me"), {{QStringLiteral("wait_state"), 0}});
        QTRY_COMPARE(smfRoom()->self()->waitState(), 0u);

        // Without the right to operate: the tip, no dialog.
        smfFace()->setMemberState(QStringLiteral("me"), {{QStringLiteral("permissions"), 0}});
        QTRY_COMPARE(smfRoom()->self()->permissions(), 0u);
        // The list of dialogs grows over the whole test, so the count is taken before the call and
        // compared after it.
        const int asked = KivoUtilsTesting::filesDialogs().size();
        m_controller->onGuidePageMediaSharingRequested();
        QCOMPARE(KivoUtilsTesting::filesDialogs().size(), asked);
        // The complete list is compared, not its last entry, so this also shows that none of the
        // earlier steps raised a tip of this kind.
        QCOMPARE(KivoUtilsTesting::noticeTexts(QStringLiteral("text_hud")),
                 QStringList{kText_meetingRoom_no_permission_tips});
    }

    void aPickedFileIsSharedPausedWithItsEncoding()
    {
        prepare();
        enterSharingState();
        const QString path = m_dir.filePath(QStringLiteral("wide.avi"));
        QVERIFY(smfWriteClip(path, QSize(1280, 720)));
        KivoUtilsTesting::enqueueFilesDialogAnswer({path});
        m_controller->onGuidePageMediaSharingRequested();
        // Read without waiting, so path and volume must be set within the request itself. The
        // publishing that follows takes time and is polled for below.
        QCOMPARE(smfPlayer()->currentMediaFilePath(), path);
        QCOMPARE(smfPlayer()->volume(), 0);

        // Paused at its start and published as the own media-file module (the first file of the
        // process starts GStreamer; with a fresh home its plugin registry is made first).
        QTRY_VERIFY_WITH_TIMEOUT(ownMediaModule() != 0, 60000);
        QCOMPARE(smfPlayer()->playState(), int(KivoMediaPlayer::kStatePaused));
        // The flag covers the time from the request to the published module and must be down again
        // by now, otherwise the controller would still count the sharing as under way.
        QVERIFY(!d()->mediaSharingPending);
        const SharingModuleModel module = KivoTestRoom::engine()->sharingModuleManager()->queryModule(ownMediaModule());
        QVERIFY(module);
        // The title is the bare file name, without the folder.
        QCOMPARE(module->title(), QStringLiteral("wide.avi"));

        // Encoded at most 640 wide (row 4), at most 15 frames, without scalable coding.
        const StreamModel stream =
            KivoTestRoom::engine()->streamManager()->queryUserStream(QStringLiteral("me"), false);
        QVERIFY(stream);
        const QVariantMap params = stream->streamParams();
        // 1280 x 720 is halved to 640 x 360, which keeps the 16:9 shape.
        QCOMPARE(params.value(kKivoStreamEncodeResolution).toSize(), QSize(640, 360));
        QCOMPARE(params.value(kKivoStreamFramerate).toInt(), 15);
        // The expected rate is worked out from the encoded size, not from the size of the file.
        QCOMPARE(params.value(kKivoStreamBitrate).toUInt(),
                 KivoStreamManager::calcMatchedMediaBitrate(QSize(640, 360)));
        QVERIFY(!stream->isSVCEnabled());

        // The same file again is not played anew.
        KivoLogCapture log;
        m_controller->handleMediaPlayRequested(path);
        // Leaving the file alone changes nothing that could be observed, so the log line is the
        // proof that the request arrived and was turned down.
        QVERIFY(log.contains("NO necessary for play the SAME media file"));
        QCOMPARE(smfPlayer()->playState(), int(KivoMediaPlayer::kStatePaused));
    }

    void aSecondOwnFileAsksBeforeReplacingTheFirst()
    {
        prepare();
        enterSharingState();
        auto *current = smfRoomService()->roomControllerManager()->controller<KivoCurrentSharingModuleController>(true);
        QVERIFY(current);
        current->mainView(true);
        // Only the room learns of this module; the player never loads old.mp4. That is why an
        // empty player path later on proves that the new file has not been started.
        const quint64 old = smfFace()->injectModuleAdded(
            KivoTestRoom::videoModule(kKivoSharingModuleSubTypeMediaFile, QStringLiteral("me"), QStringLiteral("old.mp4")),
            QStringLiteral("me"));
        QTRY_COMPARE(ownMediaModule(), old);
        // The window and the source factory's own record are waited for separately, as both should
        // know the first file before a second one is requested.
        QTRY_VERIFY(smfSources()->isMediaFileSharingExistsOfUser(QStringLiteral("me")));
        const QString path = m_dir.filePath(QStringLiteral("next.avi"));
        QVERIFY(smfWriteClip(path, QSize(64, 36)));

        m_controller->handleMediaPlayRequested(path);
        const QList<KivoNoticeRecord> dialogs = KivoUtilsTesting::notices(QStringLiteral("dialog"));
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.first().text, QStringLiteral("%1\n%2").arg(kText_current_sharing_media_file_p.arg("old.mp4"),
                                                                    kText_end_current_media_play_and_begin_new_on));
        QCOMPARE(dialogs.first().buttons, (QStringList{kText_cancel, kText_confirm}));
        // "cancel" keeps the current file.
        QVERIFY(KivoUtilsTesting::clickDialogButton(QStringLiteral("sharing_confirm"), kText_cancel));
        QVERIFY(KivoTestRoom::engine()->sharingModuleManager()->queryModule(old));
        // Cancelling must leave both sides untouched: the old module is still there and the player
        // has not loaded the new file.
        QVERIFY(smfPlayer()->currentMediaFilePath().isEmpty());

        // "confirm" ends it and plays the new file once the old window has gone.
        m_controller->handleMediaPlayRequested(path);
        QVERIFY(KivoUtilsTesting::clickDialogButton(QStringLiteral("sharing_confirm"), kText_confirm));
        // Zero has to be excluded as well, because there may be a moment when the old window has
        // gone and the new one does not exist yet. Testing only for a different id would accept
        // that gap as success.
        QTRY_VERIFY_WITH_TIMEOUT(ownMediaModule() != 0 && ownMediaModule() != old, 10000);
        QVERIFY(!KivoTestRoom::engine()->sharingModuleManager()->queryModule(old));
        QCOMPARE(smfPlayer()->currentMediaFilePath(), path);
        QVERIFY(!d()->mediaSharingPending);
        // Both the flag and the remembered path are cleared once the new file has taken over, so
        // nothing is left that could start it a second time.
        QVERIFY(d()->pendingMediaPath.isEmpty());
    }

    void aFileDeletedMeanwhileIsNotPlayed()
    {
        prepare();
        enterSharingState();
        auto *current = smfRoomService()->roomControllerManager()->controller<KivoCurrentSharingModuleController>(true);
        current->mainView(true);
        const quint64 old = smfFace()->injectModuleAdded(
            KivoTestRoom::videoModule(kKivoSharingModuleSubTypeMediaFile, QStringLiteral("me"), QStringLiteral("old.mp4")),
            QStringLiteral("me"));
        QTRY_COMPARE(ownMediaModule(), old);
        QTRY_VERIFY(smfSources()->isMediaFileSharingExistsOfUser(QStringLiteral("me")));
        const QString path = m_dir.filePath(QStringLiteral("gone.avi"));
        QVERIFY(smfWriteClip(path, QSize(64, 36)));

        // From here the face holds its events back until pump() is called. This keeps the old
        // module's removal waiting after the confirmation and gives the test a definite moment in
        // which to delete the file.
        smfFace()->setDeterministic(true);
        m_controller->handleMediaPlayRequested(path);
        QVERIFY(KivoUtilsTesting::clickDialogButton(QStringLiteral("sharing_confirm"), kText_confirm));
        // The replacement has been agreed to but waits for the old window to go.
        QVERIFY(d()->mediaSharingPending);
        // The order matters: the file is removed before pump() lets the old module's end through,
        // so the check for its existence finds it missing.
        QVERIFY(QFile::remove(path));
        KivoLogCapture log;
        // A count above zero shows that events really were held back; with none, the deletion
        // would not have fallen into the waiting time.
        QVERIFY(smfFace()->pump() > 0);
        smfFace()->setDeterministic(false);
        QTRY_VERIFY(log.contains("is NOT exists now, ABORT play the next file"));
        QVERIFY(!d()->mediaSharingPending);
        QVERIFY(d()->pendingMediaPath.isEmpty());
        // The path stays empty because the old module was only injected and the new file was given
        // up before loading.
        QVERIFY(smfPlayer()->currentMediaFilePath().isEmpty());
    }

    void playerErrorsBecomeTips_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("tip");
        // An empty tip means that this code must show no notice at all.
        QTest::newRow("silent") << -6 << QString();
        QTest::newRow("demux") << -5 << kText_media_play_demux_error;
        QTest::newRow("stream") << -4 << kText_media_play_stream_not_supported;
        QTest::newRow("codec") << -3 << kText_media_play_codec_error;
        QTest::newRow("path") << -2 << kText_media_play_path_error;
        QTest::newRow("file") << -1 << kText_media_play_file_error;
        // A code without a text of its own gets the general text with the number added, so -7 ends
        // in ":-7".
        QTest::newRow("other") << -7 << kText_media_play_failed + QStringLiteral(":-7");
    }

    void playerErrorsBecomeTips()
    {
        QFETCH(int, error);
        QFETCH(QString, tip);
        prepare();
        // The module of the other member keeps something shared, which separates this case from
        // aPlayerErrorWithNothingSharedLeavesTheSharingState().
        QVERIFY(smfFace()->injectModuleAdded(
            KivoTestRoom::videoModule(kKivoSharingModuleSubTypeMediaFile, QStringLiteral("u2"), QStringLiteral("clip.mp4")),
            QStringLiteral("u2")));
        QSignalSpy quit(m_controller.get(), &KivoSharingSceneController::requestQuitSharing);
        // Raised by hand, as no file was really requested. The check after the call then shows
        // that the error handler lowers it, for the silent code too.
        d()->mediaSharingPending = true;
        m_controller->onMediaPlayError(QStringLiteral("/tmp/x.mp4"), error);
        QVERIFY(!d()->mediaSharingPending);
        QCOMPARE(KivoUtilsTesting::noticeTexts(QStringLiteral("text_hud")),
                 tip.isEmpty() ? QStringList() : QStringList{tip});
        // Another module is still shared: the scene stays.
        QVERIFY(quit.isEmpty());
    }

    void aPlayerErrorWithNothingSharedLeavesTheSharingState()
    {
        prepare();
        QSignalSpy quit(m_controller.get(), &KivoSharingSceneController::requestQuitSharing);
        // No module was injected here, so the same handler now finds nothing left to show and asks
        // to leave the sharing.
        m_controller->onMediaPlayError(QStringLiteral("/tmp/x.mp4"), -3);
        QCOMPARE(quit.count(), 1);
        QCOMPARE(quit.first(), QVariantList{false});
        // The last-module tip goes on the view itself, not the scene's notice.
        const QList<KivoNoticeRecord> huds = KivoUtilsTesting::notices(QStringLiteral("text_hud"));
        QCOMPARE(huds.size(), 1);
        QCOMPARE(huds.first().text, kText_media_play_codec_error);
        QCOMPARE(huds.first().offset, QPoint(0, 0));
        m_controller->onMediaPlayError(QStringLiteral("/tmp/x.mp4"), -6);
        // The silent code brings no tip of its own but still leads to a second request to quit.
        QCOMPARE(quit.count(), 2);
    }

    void mediaWindowsStandWhereNoOtherOneStands()
    {
        prepare();
        // Expected positions are built from this rectangle and not from fixed coordinates, because
        // its origin and height are not assumed; only the width is checked.
        const QRect effective = scene()->effectiveGeometry();
        QCOMPARE(effective.width(), 1280);
        // The first place is centred; 400 x 225 for 1920 x 1080 on a 1280 wide area.
        const QRect first = d()->findMediaSharingWindowProperInitGeometry(QSize(1920, 1080));
        // The longer side becomes 400 and the other follows the shape: 400 x 1080 / 1920 = 225.
        // The left edge is then (1280 - 400) / 2 = 440.
        QCOMPARE(first.size(), QSize(400, 225));
        QCOMPARE(first.topLeft(), QPoint(effective.x() + 440, effective.y() + (effective.height() - 225) / 2));
        // Portrait files stand 400 high; an unknown size counts as 16:9.
        QCOMPARE(d()->findMediaSharingWindowProperInitGeometry(QSize(1080, 1920)).size(), QSize(225, 400));
        QCOMPARE(d()->findMediaSharingWindowProperInitGeometry(QSize()).size(), QSize(400, 225));

        // Each occupied place moves the next window 20 px down-right, up to five places.
        QList<QPoint> places;
        for (int i = 0; i < 5; ++i) {
            // The place is worked out from the windows already on the scene, so the answer changes
            // with every round: offsets of 0, 20, 40, 60 and 80 from the first place.
            const QRect rect = d()->findMediaSharingWindowProperInitGeometry(QSize(1920, 1080));
            QCOMPARE(rect.topLeft(), first.topLeft() + QPoint(20 * i, 20 * i));
            // Every source has its own id, m0 to m4, so that each round gets a window of its own.
            KivoWindow *window = scene()->createStageVideoWindow(smfSource(QStringLiteral("m%1").arg(i), QSize()),
                                                                 false, 1, KivoSharingScene::MediaWindow, 0, true);
            QVERIFY(window);
            // Moving the window to the place just given is what occupies it; without this the next
            // round would not find that place taken.
            window->move(rect.topLeft());
        }
        // With all five places taken the search gives up shifting and returns the origin, with the
        // size unchanged.
        QCOMPARE(d()->findMediaSharingWindowProperInitGeometry(QSize(1920, 1080)), QRect(0, 0, 400, 225));
    }

    void mediaSourcesMakeTheirWindows()
    {
        prepare();
        const QRect effective = scene()->effectiveGeometry();
        const VideoSourceModel own = smfSource(QStringLiteral("me"), QSize(1920, 1080));
        const VideoSourceModel other = smfSource(QStringLiteral("u2"), QSize(1080, 1920));
        // The ids are module ids as text; "31" is made the room's current module further down.
        const WindowModel ownModel(new KivoWindowModel(QStringLiteral("31")));
        const WindowModel otherModel(new KivoWindowModel(QStringLiteral("32")));
        // Another member's window keeps a place of its own.
        otherModel->setRestoredPos(QPoint(100, 120));
        otherModel->setRestoredSize(QSize(225, 400));
        // Set to the opposite of what is expected, so that the later check proves the controller
        // itself turned it off.
        ownModel->setResizable(true);

        // Two sources with only one window model do not pair up, and the controller then makes no
        // window, not even for the source that has a model.
        m_controller->onMediaVideoSourceChanged({own, other}, {ownModel});
        QVERIFY(!scene()->findVideoWindow(QStringLiteral("me"), KivoSharingScene::MediaWindow));

        m_controller->onMediaVideoSourceChanged({own, other}, {ownModel, otherModel});
        KivoWindow *ownWindow = scene()->findVideoWindow(QStringLiteral("me"), KivoSharingScene::MediaWindow);
        QVERIFY(ownWindow);
        QVERIFY(scene()->findVideoWindow(QStringLiteral("u2"), KivoSharingScene::MediaWindow));
        QVERIFY(!ownModel->isResizable());
        QVERIFY(!ownModel->isMovable());
        QCOMPARE(ownModel->restoredSize(), QSize(400, 225));
        // The own model came without a place and receives the first free one, the same centred
        // place as in mediaWindowsStandWhereNoOtherOneStands().
        QCOMPARE(ownModel->restoredPos(), QPoint(effective.x() + 440, effective.y() + (effective.height() - 225) / 2));
        QCOMPARE(otherModel->restoredPos(), QPoint(100, 120));
        QCOMPARE(ownWindow->minimumSize(), QSize(400, 225));
        // Active while its module is the room's current one.
        QVERIFY(!ownModel->canActivate());
        // Names module 31, the own window's id, as current. The wait is on the room's id, and the
        // window model must already agree once that has changed.
        smfFace()->injectCurrentModule(QStringLiteral("31"), QStringLiteral("me"), QStringLiteral("Me"));
        QTRY_COMPARE(smfRoom()->currentSharingModuleId(), QStringLiteral("31"));
        QVERIFY(ownModel->canActivate());

        // A source no longer listed loses its window.
        m_controller->onMediaVideoSourceChanged({other}, {otherModel});
        // Polled, as the window need not be gone at the moment the call returns.
        QTRY_VERIFY(!scene()->findVideoWindow(QStringLiteral("me"), KivoSharingScene::MediaWindow));
        // A removed member's media window goes.
        m_controller->onClearSharingsWindowByKickOut(QStringLiteral("u2"));
        QTRY_VERIFY(!scene()->findVideoWindow(QStringLiteral("u2"), KivoSharingScene::MediaWindow));
    }

    void keysOfTheOwnMediaWindow()
    {
        prepare();
        KivoLogCapture log;
        // The first argument is the owner of the media window. Keys for somebody else's are
        // dropped, and the log line is the only trace of that.
        m_controller->onTopLevelMediaPlayHotKeyRequested(QStringLiteral("u2"), QStringLiteral("Space"));
        QVERIFY(log.contains("triggered source: u2, key: Space, is not belong to myself, so ignore"));

        // Seeking only while a file is loaded and playing or paused (no window here: the scene
        // reports the missing window).
        log.clear();
        m_controller->onTopLevelMediaPlayHotKeyRequested(QStringLiteral("me"), QStringLiteral("Left"));
        // Must be checked before the next key is sent, since both write into the same capture.
        // "Left" ends at the player's state and never reaches the scene, while "Up" gets as far as
        // looking for the window.
        QVERIFY(!log.contains("invalid media play window"));
        m_controller->onTopLevelMediaPlayHotKeyRequested(QStringLiteral("me"), QStringLiteral("Up"));
        QVERIFY(log.contains("invalid media play window"));

        // Without the right to operate nothing happens.
        smfFace()->setMemberState(QStringLiteral("me"), {{QStringLiteral("permissions"), 0}});
        QTRY_COMPARE(smfRoom()->self()->permissions(), 0u);
        log.clear();
        m_controller->onTopLevelMediaPlayHotKeyRequested(QStringLiteral("u2"), QStringLiteral("Space"));
        // The same call logged this line at the start of the test. Its absence now shows that the
        // right to operate is checked before the owner of the window.
        QVERIFY(log.lines().filter(QStringLiteral("is not belong to myself")).isEmpty());
    }
};

// Supplies main() with an application object, which the widgets and the graphics view need. The
// included moc file is required because the Q_OBJECT class is declared in a source file and not in
// a header.
QTEST_MAIN(TestKivoSharingSceneMediaFile)
#include "tst_kivosharingscenemediafile.moc"
