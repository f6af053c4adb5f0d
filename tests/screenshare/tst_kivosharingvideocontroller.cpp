// The sharing video controller on the local room: the three video sharing modules it asks the
// room for (stage video, own screen share, own media file) with their parameters and flags, the
// removal of the own screen share and the cancelling of its pending creation, the stage-window
// updates, the seat column of its page per layout mode and the play/pause filter.

#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivomediaplayer.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/testing/kivoroomenginemediatesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/oscompat/kivotimescale.h"
#include "room/kivoroomcontrollermanager.h"
#include "services/roomlogin/kivoroomloginhandler.h"
#include "screenshare/kivosharingvideocontroller.h"
#include "screenshare/kivosharingvideopage.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "sharing/kivosharingmodulewindowfactory.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivotestroom.h"
#include "tests/support/kivoteststart.h"
#include "video/kivoroomvideoemptypage.h"
#include "video/kivoroomvideoseatcontroller.h"
#include "video/kivoroomvideoseatpage.h"
#include "video/kivovideosourcefactory.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Checks the requests the sharing video controller sends to the engine and what it does with the
// answers. init logs the own user "8" in, prepares the video source factory and fetches the
// controller; the tests then call it and read the engine's journal for the parameters sent, while
// a SvcCompletion collects the answer that arrives later through the event loop. Stage and layout
// changes are played in by emitting the signals of the factory and the seat controller by hand.
// The journal is cleared after entering, so call counts cover the test's own requests alone.
KivoCoreService *svcCore()
{
    return KivoCoreService::instance();
}

KivoRoomEngineTesting *svcFace()
{
    return KivoRoomEngineTesting::instance();
}

// Looked up on every call instead of being kept, because cleanup takes the room service down after
// each test.
KivoVideoSourceFactory *svcFactory()
{
    return svcCore()->roomService()->videoSourceFactory();
}

KivoRoomControllerManager *svcControllers()
{
    return svcCore()->roomService()->roomControllerManager();
}

// The own user's name, long enough that a title built from it has to be cut, while the creator
// name in the extra info must stay whole. It is static because callers get a reference.
const QString &svcLongName()
{
    static const QString name = QString(200, QLatin1Char('n'));
    return name;
}

// Time of the fake clock in milliseconds. It moves only when the play/pause test adds to it, so
// the interval between two toggles is exact.
long long svcClockNow = 100000;
long long svcClock()
{
    return svcClockNow;
}

// Reads the latest module creation from the journal: argument 0 holds the parameters, 1 the delete
// flag and 2 the unique flag. Without such a call the map is empty and the flags are 0, so a check
// that expects 0 proves little on its own.
QVariantMap svcLastCreateParams(int *deleteFlag = nullptr, int *uniqueFlag = nullptr)
{
    const KivoEngineCall call = svcFace()->lastCall(KivoRoomOperations::ModuleCreate);
    if (deleteFlag)
        *deleteFlag = call.args.value(1).toInt();
    if (uniqueFlag)
        *uniqueFlag = call.args.value(2).toInt();
    return call.args.value(0).toMap();
}

// Text that is not a JSON object gives an empty object, so the checks on its values fail instead
// of crashing.
QJsonObject svcJson(const QVariant &text)
{
    return QJsonDocument::fromJson(text.toString().toUtf8()).object();
}

// Waits for one creation to complete; gives the error code (or -100 without an answer).
struct SvcCompletion
{
    int calls = 0;
    // A value the tests do not expect from a real answer, so an error of 0 proves that the
    // completion has run.
    int error = -100;
    quint64 moduleId = 0;
    WindowModel window;

    // The function captures this object, so it must outlive the request. The tests keep it on the
    // stack and wait for calls to become 1, or cancel the request first.
    KivoSharingVideoController::CreateCompletion function()
    {
        return [this](uint, int code, quint64 id, SharingModuleModel, WindowModel made) {
            ++calls;
            error = code;
            moduleId = id;
            window = made;
        };
    }
};

} // namespace

class TestKivoSharingVideoController : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Not owned here: cleanup merely clears it. The exception is the last test, which takes the
    // controller out of the manager and deletes it itself.
    KivoSharingVideoController *m_controller = nullptr;

    // Brings the room to the state the tests start from. The order matters: the window factory is
    // fetched through the video source factory, which has to be initialized after entering, and
    // the page is checked only after mainView has been called.
    bool enterPrepared()
    {
        KivoTestRoom::answerDocumentListings();
        QSignalSpy ended(svcControllers(), &KivoRoomControllerManager::endPrepareRoom);
        const QString token = KivoTestRoom::token(QStringLiteral("8"), svcLongName());
        // wait() counts only signals that arrive while it runs, so this relies on endPrepareRoom
        // coming after login() has returned.
        if (!svcCore()->roomService()->loginHandler()->login(token) || !ended.wait(5000))
            return false;
        if (!svcFactory()->sharingModuleWindowFactory()) {
            QSignalSpy done(svcFactory(), &KivoVideoSourceFactory::initializeFinished);
            svcFactory()->initializePostEnter();
            // The check for an empty spy comes first because the initialization may finish inside
            // the call above; wait() would then run its full 5 seconds for a second signal and
            // fail.
            if (done.isEmpty() && !done.wait(5000))
                return false;
        }
        svcFactory()->applySync();
        svcFactory()->enable(true);
        m_controller = svcControllers()->controller<KivoSharingVideoController>(true);
        m_controller->mainView(true);
        return m_controller->videoPage() != nullptr;
    }

    KivoSharingModuleWindowFactory *windows() const
    {
        return svcFactory()->sharingModuleWindowFactory();
    }

private slots:
    void initTestCase()
    {
        kivoSetTimeScale(0.05);
        KivoRoomEngine::registerMetaType();
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\n"));
        QVERIFY(KivoTestStart::startAppMiscService());
        initUiTexts();
        // Replaces the text set by initUiTexts, so it must come after it. The fixed wording with
        // one place for the name lets the title test build the expected title itself.
        kText_someone_sharing_screen = QStringLiteral("%1 is sharing the screen");
    }

    void init()
    {
        // The own member may operate (share).
        svcFace()->setSelfPermissions(kKivoPermissionOperate);
        svcCore()->initRoomService();
        QSignalSpy canLogin(svcCore()->roomService()->loginHandler(), &KivoRoomLoginHandler::canLogin);
        QVERIFY(canLogin.wait(30000));
        QVERIFY(enterPrepared());
        // Entering the room makes engine calls of its own; without this they would count in the
        // checks that expect no calls.
        svcFace()->clearJournal();
    }

    void cleanup()
    {
        m_controller = nullptr;
        // Takes the fake clock out again, even when the test that set it stopped early on a failed
        // check.
        kivoSetMonotonicClock(nullptr);
        svcCore()->uninitRoomService();
        svcCore()->uninitDocumentService();
        KivoRoomEngineTesting::destroy();
    }

    // The delete flag depends on whose video it is: 1 for the own user "8", 0 for another member.
    // A user who is not in the room must not cause a request at all.
    void stageVideoModules_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<int>("deleteFlag");
        QTest::newRow("another member") << QStringLiteral("7") << true << 0;
        QTest::newRow("own stage window") << QStringLiteral("8") << true << 1;
        QTest::newRow("not a member") << QStringLiteral("99") << false << 0;
    }

    void stageVideoModules()
    {
        QFETCH(QString, userId);
        QFETCH(bool, sent);
        QFETCH(int, deleteFlag);
        // Added before the request, because the controller takes name and role from the room's
        // members. The quotes in the name check that it is escaped when it is written into the
        // JSON content.
        svcFace()->addMember(QStringLiteral("7"), QStringLiteral("Vera \"V\""), KivoUserRoleAttendee);
        SvcCompletion done;
        const uint seq = m_controller->createVideoSharingModule(userId, QRect(10, 20, 320, 180), done.function());
        // A refused request is recognised by the sequence number 0, and nothing may have reached
        // the engine.
        if (!sent) {
            QCOMPARE(seq, 0u);
            QCOMPARE(svcFace()->callCount(KivoRoomOperations::ModuleCreate), 0);
            return;
        }
        QVERIFY(seq != 0);
        // The start values differ from what is expected below, so the checks cannot pass on values
        // left untouched.
        int flag = -1;
        int unique = 0;
        const QVariantMap params = svcLastCreateParams(&flag, &unique);
        QCOMPARE(flag, deleteFlag);
        QCOMPARE(unique, -1);
        QCOMPARE(params.value(kKivoSharingModuleType).toUInt(), kKivoSharingModuleTypeVideo);
        QCOMPARE(params.value(kKivoSharingModuleSubType).toInt(), 0);
        // The title carries the user id; the display name travels in the metadata.
        QCOMPARE(params.value(kKivoSharingModuleTitle).toString(), userId);
        QCOMPARE(params.value(kKivoSharingModuleWindowState).toInt(), 0);
        QCOMPARE(params.value(kKivoSharingModuleReserved).toInt(), 0);
        QCOMPARE(params.value(kKivoSharingModuleSize).toSize(), QSize(320, 180));
        // The content is JSON text inside the parameter map and has to be parsed before its values
        // can be compared.
        const QJsonObject metadata = svcJson(params.value(kKivoSharingModuleContent)).value("video_metadata").toObject();
        QCOMPARE(metadata.value("user_id").toString(), userId);
        QCOMPARE(metadata.value("user_role").toInt(), svcFace()->roomManager()->currentRoom()->queryMember(userId)->role());
        if (userId == "7")
            QCOMPARE(metadata.value("user_name").toString(), QStringLiteral("Vera \"V\""));
        // The creator is always the own user.
        const QJsonObject sharing = svcJson(params.value(kKivoSharingModuleExtraInfo)).value("sharing_params").toObject();
        QCOMPARE(sharing.value("creator_id").toString(), QStringLiteral("8"));
        QCOMPARE(sharing.value("creator_name").toString(), svcLongName());
        QVERIFY(sharing.contains("stream_id"));

        // The completion comes with the engine's answer, after the create call has returned, so it
        // has to be waited for.
        QTRY_COMPARE(done.calls, 1);
        QCOMPARE(done.error, 0);
        QVERIFY(done.window);
        QCOMPARE(windows()->queryWindowOfUser(userId, 0), done.window);
    }

    void screenShareModule()
    {
        SvcCompletion done;
        const uint seq = m_controller->createScreenSharingModule(3, QStringLiteral("Slides"), QSize(1280, 720),
                                                                 QRect(0, 0, 640, 360), done.function());
        QVERIFY(seq != 0);
        int flag = 0;
        const QVariantMap params = svcLastCreateParams(&flag);
        // The own screen share is created with delete flag 1, like the own stage window, but with
        // sub type 1 and window state 2 instead of 0 and 0.
        QCOMPARE(flag, 1);
        QCOMPARE(params.value(kKivoSharingModuleSubType).toInt(), 1);
        QCOMPARE(params.value(kKivoSharingModuleWindowState).toInt(), 2);
        const QString title = params.value(kKivoSharingModuleTitle).toString();
        // The name alone has 200 characters, so the cut at 127 falls inside it and nothing of the
        // words after the name is left.
        QCOMPARE(title.size(), 127);
        QCOMPARE(title, kText_someone_sharing_screen.arg(svcLongName()).left(127));
        // The text is compared as a whole, so the order of the keys and the absence of spaces
        // count as well as the values.
        QCOMPARE(params.value(kKivoSharingModuleContent).toString(),
                 QStringLiteral("{\"video_metadata\":{\"height\":720,\"sharing_target_name\":\"Slides\","
                                "\"sharing_target_type\":3,\"width\":1280}}"));
        QTRY_COMPARE(done.calls, 1);
        QCOMPARE(done.error, 0);
        QVERIFY(windows()->querySharingModuleOfUser(QStringLiteral("8"), 1));
    }

    void mediaFileModule()
    {
        SvcCompletion done;
        const uint seq = m_controller->createMediaFileSharingModule(QStringLiteral("clip.mp4"), 5000, true,
                                                                    QSize(1280, 720), 2, QRect(0, 0, 640, 360),
                                                                    done.function());
        QVERIFY(seq != 0);
        int flag = 0;
        const QVariantMap params = svcLastCreateParams(&flag);
        QCOMPARE(flag, 1);
        QCOMPARE(params.value(kKivoSharingModuleSubType).toInt(), 2);
        QCOMPARE(params.value(kKivoSharingModuleTitle).toString(), QStringLiteral("clip.mp4"));
        // The second-to-last number of the request, 2, is packed into the top byte of the reserved
        // value: 2 << 24 = 33554432.
        QCOMPARE(params.value(kKivoSharingModuleReserved).toUInt(), 2u << 24);
        // The flag true arrives as the number 1 in audio_only, and 5000 as the duration.
        QCOMPARE(params.value(kKivoSharingModuleContent).toString(),
                 QStringLiteral("{\"video_metadata\":{\"audio_only\":1,\"duration\":5000,\"file_name\":\"clip.mp4\","
                                "\"height\":720,\"width\":1280}}"));
        QTRY_COMPARE(done.calls, 1);
    }

    // Both rows run the same steps; the forced removal differs in what is logged at the end.
    void destroyingTheOwnScreenShare_data()
    {
        QTest::addColumn<bool>("force");
        QTest::newRow("normal") << false;
        QTest::newRow("forced") << true;
    }

    void destroyingTheOwnScreenShare()
    {
        QFETCH(bool, force);
        KivoLogCapture log;
        // Nothing shared: nothing to cancel without a request number.
        QVERIFY(!m_controller->destroyScreenSharingVideo(0, force));
        // With request number 0 there is no creation to cancel, so not even an attempt may be
        // logged.
        QVERIFY(!log.contains("try cancel request"));
        // A pending creation is cancelled: its module is removed as soon as it is made.
        SvcCompletion pending;
        // No events are processed between this request and the next call, so the creation is still
        // pending when it is cancelled.
        const uint seq = m_controller->createScreenSharingModule(1, "primary_x", QSize(640, 360), QRect(0, 0, 64, 36),
                                                                 pending.function());
        // The result is false although the request is cancelled, because it tells whether an
        // existing module was destroyed. The log is what shows the cancelling.
        QVERIFY(!m_controller->destroyScreenSharingVideo(seq, force));
        QVERIFY(log.contains(QStringLiteral("cancel request: %1").arg(seq)));
        // The creation has already gone to the engine and cannot be taken back, so the module is
        // first made and then destroyed. The completion of a cancelled request must not run.
        QTRY_VERIFY(svcFace()->callCount(KivoRoomOperations::ModuleDestroy) >= 1);
        QCOMPARE(pending.calls, 0);
        QTRY_VERIFY(!windows()->querySharingModuleOfUser(QStringLiteral("8"), 1));

        // A module that exists is destroyed.
        SvcCompletion done;
        m_controller->createScreenSharingModule(1, "primary_x", QSize(640, 360), QRect(0, 0, 64, 36), done.function());
        QTRY_COMPARE(done.calls, 1);
        QVERIFY(windows()->querySharingModuleOfUser(QStringLiteral("8"), 1));
        QSignalSpy removed(windows(), &KivoSharingModuleWindowFactory::windowRemoved);
        // Now a module exists, so the call returns true without a request number. The module
        // itself still goes later, with the engine's answer.
        QVERIFY(m_controller->destroyScreenSharingVideo(0, force));
        QTRY_VERIFY(!windows()->querySharingModuleOfUser(QStringLiteral("8"), 1));
        // Only the normal removal logs this line. The text includes the id of the second module,
        // so the cancelled one before it cannot satisfy the check.
        QCOMPARE(log.contains(QStringLiteral("destory module: %1").arg(uint(done.moduleId))), !force);
    }

    void stageSeatWindows()
    {
        svcFace()->addMember(QStringLiteral("7"), QStringLiteral("Vera"), KivoUserRoleAttendee,
                             {{"muted", false}, {"video", true}});
        // The source appears some time after the member has joined, and the lists built below need
        // it.
        QTRY_VERIFY(svcFactory()->queryVideoSource(QStringLiteral("7")));
        const VideoSourceModel vera = svcFactory()->queryVideoSource(QStringLiteral("7"));
        // A source without a window, to show that the list keeps its place with a null entry
        // instead of leaving it out.
        const VideoSourceModel other = VideoSourceModel(new KivoVideoSourceModel());

        SvcCompletion done;
        m_controller->createVideoSharingModule(QStringLiteral("7"), QRect(0, 0, 160, 90), done.function());
        QTRY_COMPARE(done.calls, 1);

        // Seats-view state false: one window entry per stage seat, null without a window.
        QSignalSpy stage(m_controller, &KivoSharingVideoController::stageVideoSeatsChanged);
        // Emitted by hand in place of a real change on the stage. The controller answers with a
        // list of windows in the order of the seats.
        emit svcFactory()->refreshRequest({vera, other}, {}, {vera, other});
        QCOMPARE(stage.size(), 1);
        const auto windowList = stage.first().at(1).value<QVector<QSharedPointer<KivoWindowModel>>>();
        QCOMPARE(windowList.size(), 2);
        QCOMPARE(windowList.at(0), done.window);
        QVERIFY(!windowList.at(1));

        // Seats-view state true: the member who stays keeps his window, one who leaves loses it.
        m_controller->changeVideoSeatsViewState(true);
        // The counts below must cover only what is sent after the change of state: with the state
        // true, a refresh no longer announces the seats.
        stage.clear();
        emit svcFactory()->refreshRequest({vera}, {}, {vera});
        QCOMPARE(stage.size(), 0);
        QCOMPARE(svcFace()->callCount(KivoRoomOperations::ModuleDestroy), 0);
        // The member is still in the first list but missing from the third, and it is the third
        // that decides who keeps a window. The window goes only once the engine has destroyed its
        // module, hence the wait.
        emit svcFactory()->refreshRequest({vera}, {}, {});
        QTRY_VERIFY(!windows()->queryWindowOfUser(QStringLiteral("7"), 0));
        QVERIFY(svcFace()->callCount(KivoRoomOperations::ModuleDestroy) >= 1);
    }

    void seatColumnFollowsTheLayoutMode()
    {
        KivoSharingVideoPage *page = m_controller->videoPage();
        QVBoxLayout *column = page->seatColumnLayout();
        KivoRoomVideoSeatController *seats = svcControllers()->controller<KivoRoomVideoSeatController>(false);
        QVERIFY(seats);
        m_controller->setLayoutMode(RoomService::LayoutModeSideBySide);
        // Setting the same mode twice must not put the seat page into the column a second time, so
        // the count stays 1.
        m_controller->setLayoutMode(RoomService::LayoutModeSideBySide);
        QCOMPARE(column->count(), 1);
        // The cast gives both sides the same type, which QCOMPARE requires.
        QCOMPARE(column->itemAt(0)->widget(), static_cast<QWidget *>(seats->seatPage()));
        QCOMPARE(column->contentsMargins(), QMargins(0, 2, 0, 2));

        // Changing between two modes that both show the column keeps the one seat page in it.
        m_controller->setLayoutMode(RoomService::LayoutModeSpeaker);
        QCOMPARE(page->layoutMode(), int(RoomService::LayoutModeSpeaker));
        QCOMPARE(column->count(), 1);

        // This mode empties the column, and the new mode is passed on to the seat controller as
        // well.
        m_controller->setLayoutMode(RoomService::LayoutModeDataOnly);
        QCOMPARE(column->count(), 0);
        QCOMPARE(seats->layoutMode(), RoomService::LayoutModeDataOnly);

        // The page shows the seats only while the seat controller has any.
        emit seats->videoSourcesChanged({});
        // Index 0 is the empty page and index 1 the seats. The signal is emitted by hand, so its
        // list alone decides which one shows.
        QCOMPARE(page->currentIndex(), 0);
        QCOMPARE(page->emptyPage()->objectName(), QStringLiteral("sharing_video_empty_page"));
        emit seats->videoSourcesChanged({VideoSourceModel(new KivoVideoSourceModel())});
        QCOMPARE(page->currentIndex(), 1);
    }

    void mediaPlayToggleIsFiltered()
    {
        kivoSetMonotonicClock(svcClock);
        KivoLogCapture log;
        // Nothing playing: the factory refuses, so the time of the last toggle stays.
        m_controller->toggleLocalMediaFilePlayAction();
        // Both toggles happen at the same clock time. If the first, refused one had been recorded,
        // this one would be filtered.
        m_controller->toggleLocalMediaFilePlayAction();
        QVERIFY(!log.contains("filter for toggled interval too short"));

        // Feeds a play state into the engine's media player as if the engine had reported it, so
        // that the factory accepts the toggles that follow.
        KivoRoomEngineMediaTesting media(nullptr, nullptr, KivoTestRoom::engine()->mediaPlayer());
        media.mediaPlayState(2);
        QTRY_COMPARE(KivoTestRoom::engine()->mediaPlayer()->playState(), 2);
        const QString toggled = QStringLiteral("toggle media play action");
        m_controller->toggleLocalMediaFilePlayAction();
        QCOMPARE(log.matching(toggled).size(), 1);
        // 299 ms after the accepted toggle the next one is still filtered, and the count stays at
        // 1.
        svcClockNow += 299;
        m_controller->toggleLocalMediaFilePlayAction();
        QCOMPARE(log.matching(toggled).size(), 1);
        QVERIFY(log.contains("filter for toggled interval too short"));
        // One more makes 300 ms since the last accepted toggle, which is enough. It also shows
        // that the filtered toggle did not restart the interval, as only 1 ms has passed since
        // that one.
        svcClockNow += 1;
        m_controller->toggleLocalMediaFilePlayAction();
        QCOMPARE(log.matching(toggled).size(), 2);
    }

    void unloadingForgetsThePage()
    {
        // The guarded pointer turns null when the page is deleted, so the test can see the
        // deletion without touching freed memory.
        QPointer<KivoSharingVideoPage> page = m_controller->videoPage();
        svcControllers()->removeController(m_controller);
        QVERIFY(!page);
        QVERIFY(!m_controller->videoPage());
        // removeController has deleted the page but not the controller, which was still used in
        // the line above, so the test has to delete it.
        delete m_controller;
    }
};

// The macro creates the application object that the pages and layouts need. The moc file has to
// follow the class, as it is compiled as part of this source.
QTEST_MAIN(TestKivoSharingVideoController)
#include "tst_kivosharingvideocontroller.moc"
