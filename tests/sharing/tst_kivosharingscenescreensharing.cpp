// The sharing scene controller's screen sharing and stage video in a meeting on the room
// engine's test face: who may share a screen or a media file now, the screen manager's check
// that asks to end the own media file first, the room's shared screen found when it gets
// prepared, the screen sharers' list, a cancelled target picker, and the stage windows of
// members put on the stage.

#include "app/kivouitexts.h"
#include "courseware/kivocoursewarefactory.h"
#include "courseware/kivocoursewaremodel.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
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
#include "tests/support/kivotestroom.h"
#include "settings/video/kivoobrinsourcemodel.h"
#include "video/kivovideosourcefactory.h"

#include <QGraphicsView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Test side of the engine. What is injected here reaches the code under test through the ordinary
// room models, often after a turn of the event loop, which is why many checks below poll with
// QTRY_ macros.
KivoRoomEngineTesting *sssFace()
{
    return KivoRoomEngineTesting::instance();
}

// Asks the engine anew on each call, so a test can't hold on to the room of the test before it.
// The result is dereferenced unchecked, so call it between init() and cleanup().
QSharedPointer<KivoRoomModelQt> sssRoom()
{
    return KivoTestRoom::engine()->roomManager()->currentRoom();
}

KivoRoomService *sssRoomService()
{
    return KivoCoreService::instance()->roomService();
}

// Null without a room service. The tests dereference it directly and so rely on init() having
// entered a room.
KivoVideoSourceFactory *sssSources()
{
    return sssRoomService() ? sssRoomService()->videoSourceFactory() : nullptr;
}

// Texts of the short on-screen tips recorded since the notices were last cleared. Tests compare
// the whole list, so a stray tip fails them just as a missing one does.
QStringList sssHudTexts()
{
    return KivoUtilsTesting::noticeTexts(QStringLiteral("text_hud"));
}

} // namespace

// Tests drive the controller by calling its slots and private checks directly, then look at
// signals, recorded notices, the scene's windows and calls counted by the engine's test face.
// init() and cleanup() build and drop the room and both controllers around each test row, so no
// row depends on another.
class TestKivoSharingSceneScreenSharing : public QObject
{
    Q_OBJECT

private:
    // Declared ahead of the scene controller, which gets a raw pointer to it: members are
    // destroyed in reverse order, so the tools outlive their user. cleanup() keeps the same order.
    std::unique_ptr<KivoSharingToolController> m_tools;
    std::unique_ptr<KivoSharingSceneController> m_controller;
    // Views the controller's scene without owning it, as QGraphicsView takes no ownership of a
    // scene.
    std::unique_ptr<QGraphicsView> m_view;
    // Plays the meeting window. Stays null after prepare(false), which is the case where the
    // controller has no window to put a dialog on.
    std::unique_ptr<QWidget> m_window;

    KivoSharingScene *scene() const
    {
        return qobject_cast<KivoSharingScene *>(m_controller->scene());
    }

    // Gives the tests the private checks and flags, such as screenSharingChecker() and
    // selfScreenSharing, that have no public way in.
    KivoSharingSceneControllerPrivate *d() const
    {
        return m_controller->d_func();
    }

    // Init, enter and prepared, with a view on the scene and a meeting window around it.
    void prepare(bool withWindow = true)
    {
        // Has to come first: the view and the scene rectangle below need the scene that this call
        // makes.
        m_controller->onInitScene();
        m_view.reset(new QGraphicsView(scene()));
        m_view->resize(1280, 800);
        // View and scene share the size 1280 x 800, so the stage test can take 1280 as the full
        // width when it works out its scale.
        scene()->setSceneRect(0, 0, 1280, 800);
        // Reason 1 is entering and 3 is the room being prepared, in the order a real meeting goes
        // through them. Reason 3 also looks for a screen already shared, so a test that needs one
        // there must not use prepare().
        m_controller->onLoadScene(1);
        m_controller->onLoadScene(3);
        // The window decides how questions are asked: with it the controller opens a dialog,
        // without it the question leaves as a signal.
        if (withWindow) {
            m_window.reset(new QWidget);
            m_controller->setParentWindow(m_window.get());
        }
        // Drops what the set-up itself may have reported, because the tests compare complete lists
        // of notices.
        KivoUtilsTesting::clearNotices();
    }

    // Adds a module created by another member (or the own user) and waits for its source.
    quint64 addVideoModule(uint subType, const QString &creator, const QString &title)
    {
        // Sub type 1 is a shared screen, 2 a media file; the creator is both written into the
        // module and named as its sender.
        const quint64 id = sssFace()->injectModuleAdded(KivoTestRoom::videoModule(subType, creator, title), creator);
        KivoSharingModuleWindowFactory *windows = sssSources()->sharingModuleWindowFactory();
        // The window appears some time after the module, hence the wait. It is looked up by
        // creator and sub type, so a second module of the same kind by the same member would be
        // satisfied by the first one's window. A timeout gives 0, which fails the caller's
        // QVERIFY.
        if (!QTest::qWaitFor([&] { return windows->queryWindowOfUser(creator, subType) != nullptr; }, 5000))
            return 0;
        return id;
    }

private slots:
    // Runs once, before the first _data function, so the kText_ values put into data rows are read
    // after initUiTexts().
    void initTestCase()
    {
        kivoSetTimeScale(0.01);
        KivoCoursewareModel::registerMetaType();
        initUiTexts();
    }

    // Order matters: reset the fakes, set the own user, enter the room, start the factories, add
    // members, and make the controllers last so that they find a complete room. A failed QVERIFY
    // leaves the function early, with the controllers still unset.
    void init()
    {
        KivoUtilsTesting::reset();
        KivoWhiteboardTesting::reset();
        // Given before entering, so the own user starts with the right to operate. Tests that take
        // the right away do it with the value 0.
        sssFace()->setSelfPermissions(1);
        sssFace()->setSelfState({{QStringLiteral("muted"), false}, {QStringLiteral("video"), true}});
        QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleHost));
        KivoCoursewareFactory *coursewares = sssRoomService()->coursewareFactory();
        // The spy is set up before the call because the signal may come during it. Testing for an
        // entry first avoids waiting five seconds for a signal that has already passed.
        QSignalSpy coursewaresDone(coursewares, &KivoCoursewareFactory::initializeFinished);
        coursewares->initializePostEnter();
        QVERIFY(!coursewaresDone.isEmpty() || coursewaresDone.wait(5000));
        QSignalSpy sourcesDone(sssSources(), &KivoVideoSourceFactory::initializeFinished);
        sssSources()->initializePostEnter();
        QVERIFY(!sourcesDone.isEmpty() || sourcesDone.wait(5000));
        sssSources()->applySync();
        sssSources()->enable(true);
        // Three other members, so that three media files can come from three different creators.
        sssFace()->addMember(QStringLiteral("u2"), QStringLiteral("U2"));
        sssFace()->addMember(QStringLiteral("u3"), QStringLiteral("U3"));
        sssFace()->addMember(QStringLiteral("u4"), QStringLiteral("U4"));
        m_tools.reset(new KivoSharingToolController(nullptr));
        m_controller.reset(new KivoSharingSceneController(nullptr));
        // Has to be set before prepare(), so that the scene is built with its tools known.
        m_controller->setSharingToolController(m_tools.get());
    }

    // Also runs after an init() that stopped half way, hence the null checks on the controller,
    // the room service and the factory.
    void cleanup()
    {
        if (m_controller && m_controller->scene()) {
            // The window is detached while it still exists, then the scene is taken down, and
            // after that the widgets go. Resetting m_window first would leave the controller with
            // a pointer to a deleted widget.
            m_controller->setParentWindow(nullptr);
            m_controller->onUninitScene();
        }
        m_view.reset();
        m_window.reset();
        m_controller.reset();
        m_tools.reset();
        // The courseware factory is shut down while the room is still there; leaving comes after
        // it.
        if (KivoRoomService *room = sssRoomService()) {
            if (room->coursewareFactory())
                room->coursewareFactory()->uninitialize();
        }
        KivoTestRoom::leave();
        KivoUtilsTesting::reset();
    }

    // The tip is what the media check is expected to show, and is compared when media is refused.
    // The rows show that another member's screen blocks a second screen but not a media file, that
    // the own screen blocks both, and that the media limit lies between two files (allowed) and
    // three (refused).
    void sharingIsAvailableByTheRoomsRules_data()
    {
        QTest::addColumn<QString>("screenSharer");
        QTest::addColumn<int>("mediaFiles");
        QTest::addColumn<bool>("screenAllowed");
        QTest::addColumn<bool>("mediaAllowed");
        QTest::addColumn<QString>("tip");
        QTest::newRow("nothing shared") << QString() << 0 << true << true << QString();
        QTest::newRow("another member's screen") << "u2" << 0 << false << true << kText_sharing_screen;
        QTest::newRow("the own screen") << "me" << 0 << false << false << kText_share_desk_av_unsupported;
        QTest::newRow("two media files") << QString() << 2 << true << true << QString();
        QTest::newRow("three media files") << QString() << 3 << true << false << kText_media_play_beyond_limit;
    }

    void sharingIsAvailableByTheRoomsRules()
    {
        QFETCH(QString, screenSharer);
        QFETCH(int, mediaFiles);
        QFETCH(bool, screenAllowed);
        QFETCH(bool, mediaAllowed);
        QFETCH(QString, tip);
        // Runs ahead of prepare() on purpose, since the missing scene alone must be enough for a
        // refusal.
        QVERIFY(!d()->checkIfSharingAvailable(1)); // no scene yet
        prepare();
        if (!screenSharer.isEmpty())
            QVERIFY(addVideoModule(1, screenSharer, QStringLiteral("Screen")));
        // One creator per file, because addVideoModule() finds windows by creator. With mediaFiles
        // at 3 the loop uses u2, u3 and u4, sharing clip0.mp4 to clip2.mp4.
        const QStringList members{QStringLiteral("u2"), QStringLiteral("u3"), QStringLiteral("u4")};
        for (int i = 0; i < mediaFiles; ++i)
            QVERIFY(addVideoModule(2, members.at(i), QStringLiteral("clip%1.mp4").arg(i)));
        // The factory's count decides about the next media file, so the check must wait until it
        // has caught up with the injected modules.
        QTRY_COMPARE(sssSources()->mediaFileSharingCount(), uint(mediaFiles));

        KivoUtilsTesting::clearNotices();
        // Argument 1 asks about a screen, 2 about a media file. A refused screen gives the same
        // tip whether the sharer is the own user or somebody else.
        QCOMPARE(d()->checkIfSharingAvailable(1), screenAllowed);
        if (!screenAllowed)
            QCOMPARE(sssHudTexts(), QStringList{kText_sharing_screen});
        // Without this the tip of the refused screen would still be in the list compared for the
        // media file.
        KivoUtilsTesting::clearNotices();
        QCOMPARE(d()->checkIfSharingAvailable(2), mediaAllowed);
        if (!mediaAllowed)
            QCOMPARE(sssHudTexts(), QStringList{tip});
        else
            QVERIFY(sssHudTexts().isEmpty());
        // Other kinds only wait for the scene.
        QVERIFY(d()->checkIfSharingAvailable(3));
    }

    void screenSharingCheckAsksToEndTheOwnMediaFile()
    {
        prepare();
        // Without the right to operate the check refuses with the permission tip.
        sssFace()->setMemberState(QStringLiteral("me"), {{QStringLiteral("permissions"), 0}});
        // The change reaches the user model later; calling the checker before that would test the
        // old right.
        QTRY_COMPARE(sssRoom()->self()->permissions(), 0u);
        QVERIFY(!d()->screenSharingChecker());
        QCOMPARE(sssHudTexts(), QStringList{kText_meetingRoom_no_permission_tips});
        sssFace()->setMemberState(QStringLiteral("me"), {{QStringLiteral("permissions"), 1}});
        QTRY_COMPARE(sssRoom()->self()->permissions(), 1u);
        // With the right back and no own media file, sharing may start at once. This shows that
        // the later refusals come from the media file alone.
        QVERIFY(d()->screenSharingChecker());

        // The own media file is shared: ask first, refuse for now.
        auto *current = sssRoomService()->roomControllerManager()->controller<KivoCurrentSharingModuleController>(true);
        QVERIFY(current);
        current->mainView(true);
        // Created by "me": the question concerns the own media file, not those of others.
        const quint64 media = addVideoModule(2, QStringLiteral("me"), QStringLiteral("talk.mp4"));
        QVERIFY(media);
        QTRY_VERIFY(sssSources()->isMediaFileSharingExistsOfUser(QStringLiteral("me")));
        QSignalSpy retry(m_controller.get(), &KivoSharingSceneController::tryStartScreenSharingRequested);
        // False means "not now": the caller must not start. The sharing is taken up again by the
        // retry signal if the user confirms.
        QVERIFY(!d()->screenSharingChecker());
        QVERIFY(KivoUtilsTesting::findDialog(QStringLiteral("sharing_confirm")));
        const QList<KivoNoticeRecord> dialogs = KivoUtilsTesting::notices(QStringLiteral("dialog"));
        // Exactly one dialog; its buttons are found by their text below, so the texts matter as
        // well as the number.
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.first().text, kText_sharing_media_to_share_screen);
        QCOMPARE(dialogs.first().buttons, (QStringList{kText_cancel, kText_confirm}));

        // Asking again replaces the dialog; "cancel" leaves the media file alone.
        QVERIFY(!d()->screenSharingChecker());
        // The dialog is addressed by name, so this click lands on the one that replaced the first.
        QVERIFY(KivoUtilsTesting::clickDialogButton(QStringLiteral("sharing_confirm"), kText_cancel));
        QVERIFY(KivoTestRoom::engine()->sharingModuleManager()->queryModule(media));
        QVERIFY(!KivoUtilsTesting::findDialog(QStringLiteral("sharing_confirm")));

        // "confirm" ends the media module, then the screen sharing starts again by itself.
        QVERIFY(!d()->screenSharingChecker());
        QVERIFY(KivoUtilsTesting::clickDialogButton(QStringLiteral("sharing_confirm"), kText_confirm));
        // Waits for the retry, then looks for the module without polling: the module has to be
        // gone by the time the signal is sent, or the new attempt would meet the same question
        // again.
        QTRY_COMPARE(retry.count(), 1);
        QVERIFY(!KivoTestRoom::engine()->sharingModuleManager()->queryModule(media));
    }

    // Same situation as above but with no parent window, so the controller can't show a dialog and
    // hands the question over in a signal.
    void screenSharingCheckOutsideTheWindowAsksTheOtherScene()
    {
        prepare(false);
        QVERIFY(addVideoModule(2, QStringLiteral("me"), QStringLiteral("talk.mp4")));
        QTRY_VERIFY(sssSources()->isMediaFileSharingExistsOfUser(QStringLiteral("me")));
        QSignalSpy elsewhere(m_controller.get(), &KivoSharingSceneController::confirmEndMediaSharingForScreenSharing);
        QVERIFY(!d()->screenSharingChecker());
        QCOMPARE(elsewhere.count(), 1);
        // The signal carries what a receiver needs to ask in its place: the text, the buttons in
        // order, and the module that is to be ended.
        QCOMPARE(elsewhere.first().at(0).toString(), kText_sharing_media_to_share_screen);
        QCOMPARE(elsewhere.first().at(1).toStringList(), (QStringList{kText_cancel, kText_confirm}));
        const auto module = elsewhere.first().at(2).value<QSharedPointer<KivoSharingModuleModelQt>>();
        QVERIFY(module);
        QCOMPARE(module->title(), QStringLiteral("talk.mp4"));
        // No dialog here as well, or the user would be asked twice.
        QVERIFY(!KivoUtilsTesting::findDialog(QStringLiteral("sharing_confirm")));
    }

    // Calls the scene steps by hand instead of prepare(), because the screen has to appear between
    // entering (1) and prepared (3).
    void preparedRoomWithASharedScreenEntersTheSharingState()
    {
        m_controller->onInitScene();
        m_controller->onLoadScene(1);
        QVERIFY(addVideoModule(1, QStringLiteral("u2"), QStringLiteral("Screen")));
        // The room's own state has not followed yet.
        sssRoom()->setSharingState(false);
        QCOMPARE(sssRoom()->sharingState(), 0);
        // Set up after the state was forced to 0 and before the prepared step, so that step alone
        // is counted.
        QSignalSpy remote(sssRoom().data(), &KivoRoomModelQt::sharingStateChangedByRemote);
        m_controller->onLoadScene(3);
        // Read without polling: the controller sets the state within onLoadScene(3) itself.
        QCOMPARE(sssRoom()->sharingState(), 1);
        QCOMPARE(remote.count(), 1);
        QCOMPARE(remote.first(), QVariantList{true});
        // Once only: the state is set already.
        d()->checkIfScreenSharingOnRoomPrepared();
        // The state is 1 by now, so a repeated check sends no second signal and receivers don't
        // enter the sharing state twice.
        QCOMPARE(remote.count(), 1);
    }

    // The signal's two flags say whether anybody shares and whether the own user does. The lists
    // {me, u2}, {u2} and {} therefore give (true, true), (true, false) and (false, false).
    void screenSharersFollowTheList()
    {
        prepare();
        QSignalSpy states(m_controller.get(), &KivoSharingSceneController::screenSharingStateChanged);
        QSignalSpy quit(m_controller.get(), &KivoSharingSceneController::requestQuitSharing);
        // The list is passed in directly, with no module in the room behind it. That is why the
        // empty list further down finds nothing left and asks to quit.
        m_controller->onRefreshUiForUserScreenSharing({QStringLiteral("me"), QStringLiteral("u2")});
        QCOMPARE(states.constLast(), (QVariantList{true, true}));
        QVERIFY(d()->selfScreenSharing);
        QVERIFY(m_tools->isScreenSharing());
        m_controller->onRefreshUiForUserScreenSharing({QStringLiteral("u2")});
        QCOMPARE(states.constLast(), (QVariantList{true, false}));
        // The own user stopped but u2 still shares, so the scene must stay.
        QVERIFY(quit.isEmpty());

        // Nobody shares and nothing else is shared: leave the sharing scene locally.
        m_controller->onRefreshUiForUserScreenSharing({});
        QCOMPARE(states.constLast(), (QVariantList{false, false}));
        QCOMPARE(quit.count(), 1);
        QCOMPARE(quit.first(), QVariantList{false});
        QVERIFY(!m_tools->isScreenSharing());

        // With a module left the scene stays.
        QVERIFY(addVideoModule(2, QStringLiteral("u3"), QStringLiteral("clip.mp4")));
        m_controller->onRefreshUiForUserScreenSharing({});
        // Still the one request from before: an empty list of sharers isn't enough while u3's
        // media file is open.
        QCOMPARE(quit.count(), 1);
    }

    // Three cases in a row: state 0 asks nothing, state 1 without a module asks to quit, and state
    // 1 with a module asks nothing more.
    void cancelledTargetPickerLeavesOnlyWhenNothingIsShared()
    {
        prepare();
        QSignalSpy quit(m_controller.get(), &KivoSharingSceneController::requestQuitSharing);
        // Not in the sharing state: nothing to leave.
        m_controller->onScreenSharingQuit();
        QVERIFY(quit.isEmpty());
        // Comes through the engine as the room's own change would, so the model has to be waited
        // for before the next call.
        sssFace()->injectSharingState(true);
        QTRY_COMPARE(sssRoom()->sharingState(), 1);
        m_controller->onScreenSharingQuit();
        QCOMPARE(quit.count(), 1);
        QCOMPARE(quit.first(), QVariantList{false});
        QVERIFY(addVideoModule(2, QStringLiteral("u2"), QStringLiteral("clip.mp4")));
        m_controller->onScreenSharingQuit();
        // u2's file is open, so the count stays at 1: giving up the picker must not close what
        // others show.
        QCOMPARE(quit.count(), 1);
    }

    void screenWindowsShowTheSharedScreen()
    {
        prepare();
        QSignalSpy sources(m_tools.get(), &KivoSharingToolController::screenSharingSourceChanged);
        // Source and window model are made by hand, so the test needs no shared screen in the room
        // and can compare the very same objects afterwards.
        const VideoSourceModel source(
            new KivoObrinSourceModel(QStringLiteral("u2"), QStringLiteral("U2"), nullptr, true, false));
        const WindowModel model(new KivoWindowModel(QStringLiteral("77")));
        model->setSize(QSize(480, 270));
        m_controller->showScreenSharingVideoWindow(source, model);
        QCOMPARE(m_tools->screenSharingSource(), source);
        QCOMPARE(sources.count(), 1);
        // Windows are found by user and kind; a desktop window and a stage window of one member
        // are separate entries.
        KivoWindow *window = scene()->findVideoWindow(QStringLiteral("u2"), KivoSharingScene::DesktopWindow);
        QVERIFY(window);
        QCOMPARE(window->windowModel(), model);

        // A member removed from the room loses its windows; a list without the sharer too.
        m_controller->onClearSharingsWindowByKickOut(QStringLiteral("u2"));
        // Polled, as the window may go with a delay.
        QTRY_VERIFY(!scene()->findVideoWindow(QStringLiteral("u2"), KivoSharingScene::DesktopWindow));
        // The same source and model are used again, so closing a window must leave both fit for a
        // new one.
        m_controller->showScreenSharingVideoWindow(source, model);
        QVERIFY(scene()->findVideoWindow(QStringLiteral("u2"), KivoSharingScene::DesktopWindow));
        // The list names u3 but not u2, which is enough to close u2's window even though somebody
        // is still sharing.
        m_controller->onRefreshUiForUserScreenSharing({QStringLiteral("u3")});
        QTRY_VERIFY(!scene()->findVideoWindow(QStringLiteral("u2"), KivoSharingScene::DesktopWindow));
    }

    // Sources and window models come as two lists matched by position, so their sizes have to
    // agree before the controller acts on them.
    void stageWindowsFollowTheStageList()
    {
        prepare();
        const QRect effective = scene()->effectiveGeometry();
        QVERIFY(effective.width() > 0);
        // The smallest window size scales with the usable width. If that were 960, the factor
        // would be 0.75 and the minimum 240 x 135. The int() casts cut fractions off, and the
        // expected value has to round the same way.
        const double factor = effective.width() / 1280.0;
        const VideoSourceModel first(
            new KivoObrinSourceModel(QStringLiteral("u2"), QStringLiteral("U2"), nullptr, true, true));
        const VideoSourceModel second(
            new KivoObrinSourceModel(QStringLiteral("u3"), QStringLiteral("U3"), nullptr, true, true));
        const WindowModel firstModel(new KivoWindowModel(QStringLiteral("11")));
        const WindowModel secondModel(new KivoWindowModel(QStringLiteral("12")));

        // Lists of different sizes change nothing.
        m_controller->onStageVideoSeatsChanged({first, second}, {firstModel});
        // u2 did have a model in the shorter list, yet gets no window: uneven lists are refused as
        // a whole, not used up to the shorter length.
        QVERIFY(!scene()->findVideoWindow(QStringLiteral("u2"), KivoSharingScene::StageWindow));

        m_controller->onStageVideoSeatsChanged({first, second}, {firstModel, secondModel});
        KivoWindow *window = scene()->findVideoWindow(QStringLiteral("u2"), KivoSharingScene::StageWindow);
        QVERIFY(window);
        QVERIFY(scene()->findVideoWindow(QStringLiteral("u3"), KivoSharingScene::StageWindow));
        QCOMPARE(window->windowModel(), firstModel);
        QCOMPARE(window->minimumSize(), QSize(int(320 * factor), int(180 * factor)));
        QVERIFY(firstModel->isResizable());
        QVERIFY(firstModel->isMovable());

        // Without the right to operate the windows stay put; members left off the list go.
        sssFace()->setMemberState(QStringLiteral("me"), {{QStringLiteral("permissions"), 0}});
        // The new list must come after the lost right has arrived, or the windows could still be
        // set up as movable.
        QTRY_COMPARE(sssRoom()->self()->permissions(), 0u);
        m_controller->onStageVideoSeatsChanged({second}, {secondModel});
        // secondModel was already on the stage, so the flags of an existing window have to be
        // renewed when a list comes in, not just those of a new window.
        QVERIFY(!secondModel->isResizable());
        QVERIFY(!secondModel->isMovable());
        QTRY_VERIFY(!scene()->findVideoWindow(QStringLiteral("u2"), KivoSharingScene::StageWindow));
        QVERIFY(scene()->findVideoWindow(QStringLiteral("u3"), KivoSharingScene::StageWindow));
    }

    void stageRequestsAndTheSeatsStrip()
    {
        prepare();
        KivoSharingModuleWindowFactory *windows = sssSources()->sharingModuleWindowFactory();
        QVERIFY(windows);
        // The strip of seats is 144 high, so module windows start 144 lower, at (0, 144), and
        // don't lie under it.
        m_controller->onStageVideoWindowSizeChanged(QSize(1280, 144));
        QCOMPARE(windows->windowOffset(), QPoint(0, 144));

        // A seat dropped without a place asks for nothing; with one, the room gets the module.
        const int before = sssFace()->callCount(KivoRoomOperations::ModuleCreate);
        m_controller->onMemberOnStageRequested(QStringLiteral("u2"), QRect(), QSize(1280, 800));
        QCOMPARE(sssFace()->callCount(KivoRoomOperations::ModuleCreate), before);
        m_controller->onMemberOnStageRequested(QStringLiteral("u2"), QRect(100, 200, 320, 180), QSize(1280, 800));
        QCOMPARE(sssFace()->callCount(KivoRoomOperations::ModuleCreate), before + 1);
        // Sub type 0 is the window of a member on the stage. It follows the room's new module, so
        // it is polled for.
        QTRY_VERIFY(windows->queryWindowOfUser(QStringLiteral("u2"), 0));
    }
};

// Starts a QApplication, as the test uses widgets. The moc file is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestKivoSharingSceneScreenSharing)
#include "tst_kivosharingscenescreensharing.moc"
