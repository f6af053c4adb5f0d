// The sharing scene controller in a meeting on the room engine's test face: it builds and tears
// down its scene, takes the canvas tool bar, speaker page and member list on entering, applies
// order and multi-screen changes to the scene's controls, waits with the video seats view while
// deferred, keeps the canvas toggle while the room leaves the sharing state, and asks the room
// for its current module after a reconnection.

#include "app/kivouitexts.h"
#include "chat/kivomemberlistcontroller.h"
#include "courseware/kivocoursewarefactory.h"
#include "courseware/kivocoursewaremodel.h"
#include "courseware/kivocoursewarepaginationmodel.h"
#include "courseware/kivocoursewaresyncmodel.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivowhiteboard/kivowhiteboardmanager.h"
#include "platform/kivowhiteboard/testing/kivowhiteboardtesting.h"
#include "platform/oscompat/kivotimescale.h"
#include "sharing/kivocurrentsharingmodulelistmodel.h"
#include "sharing/kivocurrentsharingmodulecontroller.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "room/kivoroomcontrollermanager.h"
#include "screenshare/kivosharingembedvideopage.h"
#include "screenshare/kivosharingvideocontroller.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "sharing/kivocanvastoolbarcontroller.h"
#include "sharing/kivocurrentsharingmodulewidgetaio.h"
#include "sharing/kivosharingscene.h"
#include "sharing/kivosharingscenecontroller.h"
#include "sharing/kivosharingscenecontrollerprivate.h"
#include "sharing/kivosharingsceneprivate.h"
#include "sharing/kivosharingtoolcontroller.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivotestroom.h"

#include <QAction>
#include <QDateTime>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The test face plays the room's server side: inject calls act as events from the room or other
// members, reply calls prepare the answer to an operation, and callCount() tells how often one was
// asked.
KivoRoomEngineTesting *sscFace()
{
    return KivoRoomEngineTesting::instance();
}

// Looks the room up on each call instead of keeping it, because init() enters a room anew for each
// test.
QSharedPointer<KivoRoomModelQt> sscRoom()
{
    return KivoTestRoom::engine()->roomManager()->currentRoom();
}

KivoRoomControllerManager *sscControllers()
{
    return KivoCoreService::instance()->roomService()->roomControllerManager();
}

// Tolerates a missing room service, so cleanup() can ask for the factory and skip its teardown
// when there is none.
KivoCoursewareFactory *sscFactory()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    return room ? room->coursewareFactory() : nullptr;
}

// Module content and extra info travel as JSON text inside the property map, not as nested maps.
QString sscJson(const QVariantMap &map)
{
    return QString::fromUtf8(QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact));
}

// A document module (or a blank whiteboard without its file) as another member publishes it.
QVariantMap sscCourseware(const QString &creator, bool withDocument, const QString &canvas = "Canvas_1_u2")
{
    // The sharing parameters name the creator and the default style; they go into the extra info,
    // apart from the content that says what is shared.
    const QVariantMap sharing{{"creator_id", creator},
                              {"creator_name", creator.toUpper()},
                              {"creator_role", 2},
                              {"default_style", QVariantMap{{"scroll_mode", 1}, {"payload", "PDF"}}}};
    // The content alone separates the two kinds, as both use type 1002 and subtype 10. A document
    // carries file metadata with 3 pages; a blank whiteboard carries a canvas name, which has to
    // match the canvas a test injects beforehand.
    QVariantMap content;
    if (withDocument)
        content.insert("file_metadata", QVariantMap{{"file_id", "f1"}, {"docs_file_id", "k-f1"}, {"page_count", 3}});
    else
        content.insert("whiteboard_metadata", QVariantMap{{"canvas_name", canvas}, {"page_count", 5}});
    return {{kKivoSharingModuleType, 1002u},
            {kKivoSharingModuleSubType, 10u},
            {kKivoSharingModuleTitle, withDocument ? "Deck" : "Board"},
            {kKivoSharingModuleContent, sscJson(content)},
            {kKivoSharingModuleExtraInfo, sscJson({{"sharing_params", sharing}})},
            {kKivoSharingModuleReserved, 0u},
            {kKivoSharingModuleVisible, true},
            {kKivoSharingModulePosition, QPoint(0, 0)},
            {kKivoSharingModuleSize, QSize(640, 360)}};
}

// Reads back what updateSourceType() leaves on the share container, the value by which the scene
// tells a media player from normal content.
QString sscSourceType(KivoSharingScene *scene)
{
    return scene->d_func()->shareContainer->property("source_type").toString();
}

} // namespace

// Before each test init() enters a room as host and builds the tool controller and the scene
// controller, and cleanup() takes them down. Most tests start with prepare(), then change the room
// through the test face and wait for the change to arrive.
class TestKivoSharingSceneController : public QObject
{
    Q_OBJECT

private:
    // Declared before the scene controller, which holds a plain pointer to it. Members are
    // destroyed in reverse order, so the tools outlive their user.
    std::unique_ptr<KivoSharingToolController> m_tools;
    std::unique_ptr<KivoSharingSceneController> m_controller;

    // Gives null before onInitScene() and after onUninitScene(); callers rely on prepare() having
    // succeeded.
    KivoSharingScene *scene() const
    {
        return qobject_cast<KivoSharingScene *>(m_controller->scene());
    }

    // Enters the room and takes the controller through init, enter and prepared.
    bool prepare()
    {
        // The order matters: the scene must exist before step 1 attaches the tool bar, speaker
        // page and member list to it, and step 3 marks the room as prepared, before which sharing
        // tips are refused.
        m_controller->onInitScene();
        m_controller->onLoadScene(1);
        m_controller->onLoadScene(3);
        return scene() != nullptr;
    }

private slots:
    void initTestCase()
    {
        // Runs the scaled delays at a hundredth of their length for the whole program, so the
        // waits below stay short.
        kivoSetTimeScale(0.01);
        KivoCoursewareModel::registerMetaType();
        initUiTexts();
    }

    void init()
    {
        // Whiteboard state is shared between tests; without the reset, canvases injected by an
        // earlier test would still be there.
        KivoWhiteboardTesting::reset();
        // Set before entering, so the member starts with the right to operate. Tests take it away
        // by setting the permissions to 0.
        sscFace()->setSelfPermissions(1);
        QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleHost));
        QVERIFY(sscFactory());
        // The spy is created before the call because initialization may finish inside it. The
        // check after it therefore accepts a signal already recorded as well as one that arrives
        // within 5 seconds.
        QSignalSpy done(sscFactory(), &KivoCoursewareFactory::initializeFinished);
        sscFactory()->initializePostEnter();
        QVERIFY(!done.isEmpty() || done.wait(5000));
        sscFactory()->applySync();
        m_tools.reset(new KivoSharingToolController(nullptr));
        m_controller.reset(new KivoSharingSceneController(nullptr));
        m_controller->setSharingToolController(m_tools.get());
    }

    // Takes things down from the user to the used: the scene first, then the controller, the tools
    // it points to, the courseware factory, and last the room they all worked in.
    void cleanup()
    {
        // A test may have removed the scene itself, and init() may have stopped before a
        // controller was made, so both are checked.
        if (m_controller && m_controller->scene())
            m_controller->onUninitScene();
        m_controller.reset();
        m_tools.reset();
        if (sscFactory())
            sscFactory()->uninitialize();
        KivoTestRoom::leave();
    }

    void sceneLivesFromInitToUninit()
    {
        QCOMPARE(m_controller->sceneName(), QString("sharing"));
        QVERIFY(!m_controller->scene());
        m_controller->onInitScene();
        QGraphicsScene *first = m_controller->scene();
        QVERIFY(qobject_cast<KivoSharingScene *>(first));
        QCOMPARE(m_tools->fullScreenAction()->text(), kText_fullscreen);
        // The courseware widget set lives on the scene, over its effective rectangle.
        KivoCurrentSharingModuleWidgetAIO *widgets = m_controller->d_func()->widgetSet;
        QVERIFY(widgets);
        // The widget set starts at 120, just below the 125 of the seats strip, so the strip stays
        // on top of the shared content.
        QCOMPARE(widgets->baseZOrder(), 120);
        first->setSceneRect(0, 0, 1280, 800);
        QCOMPARE(widgets->effectiveGeometry(), qobject_cast<KivoSharingScene *>(first)->effectiveGeometry());

        KivoLogCapture log;
        // A second init must keep the existing scene, as other objects already point to it; it
        // only logs and returns.
        m_controller->onInitScene();
        QVERIFY(log.contains("sharing scene is already exists"));
        QCOMPARE(m_controller->scene(), first);

        // Entering takes the canvas tool bar, the speaker page and the member list.
        m_controller->onLoadScene(1);
        KivoSharingSceneControllerPrivate *d = m_controller->d_func();
        QVERIFY(d->canvasToolBarController);
        QVERIFY(d->speakerPage);
        QVERIFY(sscControllers()->controller<KivoMemberListController>(false));
        QVERIFY(!d->roomPrepared);
        // Tips wait for the prepared room.
        QSignalSpy otherScene(m_controller.get(), &KivoSharingSceneController::showSharingTipInOtherScene);
        m_controller->showSharingTip("early");
        QVERIFY(log.contains("NOT allow show sharing tips: early"));
        m_controller->onLoadScene(3);
        QVERIFY(d->roomPrepared);
        // Without a meeting window the other scene shows the tip.
        m_controller->showSharingTip("late", true);
        // The spy was already listening when the early tip was refused, so a count of one also
        // shows that the refused tip was neither emitted nor kept for later.
        QCOMPARE(otherScene.count(), 1);
        QCOMPARE(otherScene.first(), (QVariantList{"late", true}));

        // The guarded pointer shows whether the action dies with the scene. The controller itself
        // lives on, so its private data can still be read after the uninit.
        QPointer<QAction> document = d->documentAction;
        m_controller->onUninitScene();
        QVERIFY(!m_controller->scene());
        QVERIFY(!document);
        QVERIFY(!d->syncModel);
        QVERIFY(!d->widgetSet);
    }

    void orderAndScreenModeApplyTheControls()
    {
        QVERIFY(prepare());
        // setOrder() reports whether anything changed; setting the current order is a no-op and
        // returns false.
        QVERIFY(!m_controller->setOrder(m_controller->order()));
        // Sharing with nothing shared on one screen: the guide page, no page tool bar features.
        sscFace()->injectSharingState(true);
        // Injected room events need not arrive within the call, so the test waits for the room
        // model to show the state before going on.
        QTRY_COMPARE(sscRoom()->sharingState(), 1);
        // Starts with all four feature bits set, so the 0 expected below can only come from
        // applying the controls.
        m_tools->paginationModel()->setFeatures(15);
        QVERIFY(m_controller->setOrder(2));
        QVERIFY(scene()->isGuidePageVisible());
        QCOMPARE(m_tools->paginationModel()->features(), 0u);
        QVERIFY(!m_controller->setOrder(2));

        // With a second screen the guide page and the seats both leave the sharing scene; going
        // back to one screen must restore both without a new order.
        m_controller->setMultiScreenMode(true);
        QVERIFY(m_controller->isMultiScreenMode());
        QVERIFY(!scene()->isGuidePageVisible());
        QVERIFY(!m_controller->isVideoSeatsViewShown());
        m_controller->setMultiScreenMode(false);
        QVERIFY(scene()->isGuidePageVisible());
        QVERIFY(m_controller->isVideoSeatsViewShown());
    }

    void deferredSeatsWaitForTheWindow()
    {
        QVERIFY(prepare());
        // Entering on one screen puts the seats view beside the content.
        QVERIFY(m_controller->isVideoSeatsViewShown());
        // Hiding takes the view out of the scene only. The video controller's own state stays set,
        // which the next lines check.
        m_controller->showVideoSeatsView(false);
        QVERIFY(!m_controller->isVideoSeatsViewShown());
        KivoSharingVideoController *videos = sscControllers()->controller<KivoSharingVideoController>(false);
        QVERIFY(videos && videos->videoSeatsViewState());

        // On one screen the mode call would normally put the seats into the scene, as in the test
        // before. While deferred it must leave them out.
        m_controller->setVideoSeatsViewDeferred(true);
        m_controller->setMultiScreenMode(false);
        QVERIFY(!m_controller->isVideoSeatsViewShown());
        // The window's first showing applies it.
        m_controller->showVideoSeatsView(true);
        m_controller->setVideoSeatsViewDeferred(false);
        QVERIFY(m_controller->isVideoSeatsViewShown());

        // Only layout mode 3 keeps the seats beside the content.
        m_controller->onRoomLayoutModeChanged(RoomService::LayoutModeGallery);
        QVERIFY(!m_controller->isVideoSeatsViewShown());
        m_controller->onRoomLayoutModeChanged(RoomService::LayoutModeSideBySide);
        QVERIFY(m_controller->isVideoSeatsViewShown());
    }

    void leavingTheSharingStateKeepsTheCanvasToggle()
    {
        QVERIFY(prepare());
        QSignalSpy states(m_tools.get(), &KivoSharingToolController::roomSharingChanged);
        // Clears what entering the room may have remembered, so that the saved toggle checked
        // below comes from this test.
        m_controller->d_func()->savedCanvasToolAction.reset();
        m_tools->paginationModel()->setFeatures(KivoCoursewarePaginationModel::FeatureCanvasTool);
        // The toggle is turned on while its feature bit is set, as the state to be remembered when
        // the room leaves the sharing state.
        m_tools->paginationModel()->setCanvasToolVisible(true, false);
        QVERIFY(m_tools->paginationModel()->isCanvasToolVisible());
        m_controller->setRoomSharingState(false);
        QVERIFY(m_controller->d_func()->savedCanvasToolAction);
        QVERIFY(m_controller->d_func()->savedCanvasToolAction->isChecked());
        QCOMPARE(states.constLast(), QVariantList{false});
        // A second change keeps the first remembered toggle.
        m_tools->paginationModel()->setCanvasToolVisible(false, false);
        // The toggle is off by now, yet the saved one must stay checked: overwriting it on a
        // repeated change would lose the state from before the first change.
        m_controller->setRoomSharingState(false);
        QVERIFY(m_controller->d_func()->savedCanvasToolAction->isChecked());

        // Returning to the sharing state uses up the saved toggle, so the next departure can
        // remember a fresh one.
        m_controller->setRoomSharingState(true);
        QVERIFY(!m_controller->d_func()->savedCanvasToolAction);
        QCOMPARE(states.constLast(), QVariantList{true});
    }

    void reconnectionAsksForTheCurrentModule()
    {
        QVERIFY(prepare());
        // The module is added but not made current, like a change missed while disconnected. The
        // check on the current id confirms this starting point.
        const quint64 id = sscFace()->injectModuleAdded(
            {{kKivoSharingModuleType, 1001u}, {kKivoSharingModuleSubType, 1u}}, QStringLiteral("u2"));
        QVERIFY(id != 0);
        QVERIFY(sscRoom()->currentSharingModuleId() != QString::number(id));
        // The answer has to be prepared before handleReconnect() sends the question.
        sscFace()->replyValue(KivoRoomOperations::ManagerGetCurrentSharingModule,
                              QVariantMap{{kKivoSharingModuleId, id}, {kKivoSharingModuleCreatorId, "u2"}});
        m_controller->handleReconnect(0);
        QTRY_COMPARE(sscRoom()->currentSharingModuleId(), QString::number(id));

        // A failed answer changes nothing.
        sscFace()->replyError(KivoRoomOperations::ManagerGetCurrentSharingModule, 1,
                              QVariantMap{{kKivoSharingModuleId, id + 1}});
        // In this mode answers wait until pump() delivers them. A pump() above 0 shows that the
        // failure did arrive, so the unchanged id below isn't just a check made too early.
        sscFace()->setDeterministic(true);
        const int asked = sscFace()->callCount(KivoRoomOperations::ManagerGetCurrentSharingModule);
        m_controller->handleReconnect(0);
        QTRY_COMPARE(sscFace()->callCount(KivoRoomOperations::ManagerGetCurrentSharingModule), asked + 1);
        QVERIFY(sscFace()->pump() > 0);
        // The test face is shared by all tests, so the mode is put back for those that follow.
        sscFace()->setDeterministic(false);
        QCOMPARE(sscRoom()->currentSharingModuleId(), QString::number(id));
    }
    void controlStateFollowsTheCurrentModule()
    {
        QVERIFY(prepare());
        KivoSharingSceneControllerPrivate *d = m_controller->d_func();
        KivoSharingScenePrivate *s = scene()->d_func();
        sscFace()->injectSharingState(true);
        QTRY_COMPARE(sscRoom()->sharingState(), 1);

        // Another member's media file: the media player look, no page tool bar, the end button.
        const quint64 media = sscFace()->injectModuleAdded(
            {{kKivoSharingModuleType, 1001u}, {kKivoSharingModuleSubType, 2u}, {kKivoSharingModuleTitle, "clip"}},
            "u2");
        sscFace()->injectCurrentModule(QString::number(media), "u2", "U2");
        QTRY_COMPARE(sscRoom()->currentSharingModuleId(), QString::number(media));
        m_tools->paginationModel()->setFeatures(15);
        // Called directly so the controls are brought up to date at a known moment, whatever
        // signals are still on their way.
        d->updateControlWidgetsForCurrentSharing();
        QCOMPARE(sscSourceType(scene()), QString("media_player"));
        QCOMPARE(m_tools->paginationModel()->features(), 0u);
        QVERIFY(!scene()->isGuidePageVisible());
        QVERIFY(s->endSharingContainer);
        QVERIFY(!s->syncTip);

        // A document: every feature for a member who may operate, and the open-sync tip.
        const quint64 document = sscFace()->injectModuleAdded(sscCourseware("u2", true), "u2");
        // The factory builds a courseware from the added module with some delay. It must know the
        // document before the module becomes current, or the controls would find nothing to go by.
        QTRY_VERIFY(sscFactory()->queryCourseware(QString::number(document)));
        sscFace()->injectCurrentModule(QString::number(document), "u2", "U2");
        QTRY_COMPARE(sscRoom()->currentSharingModuleId(), QString::number(document));
        d->updateControlWidgetsForCurrentSharing();
        QCOMPARE(sscSourceType(scene()), QString("normal"));
        QCOMPARE(m_tools->paginationModel()->features(), 15u);
        QVERIFY(s->syncTip);
        QVERIFY(s->endSharingContainer);

        // Losing the right to operate: page numbers and zoom only, no end button; a host gets no tip.
        QSignalSpy tips(m_controller.get(), &KivoSharingSceneController::showSharingTipInOtherScene);
        // No direct update call follows here: the member's change alone has to take the features
        // from 15 down to 5 and remove the end button and the canvas tool bar.
        QVERIFY(sscFace()->setMemberState("me", {{"permissions", 0u}}));
        QTRY_COMPARE(m_tools->paginationModel()->features(), 5u);
        QVERIFY(!s->endSharingContainer);
        QVERIFY(!scene()->isCanvasToolBarVisible());
        QCOMPARE(tips.count(), 0);

        // A blank whiteboard has no open-sync tip.
        QVERIFY(sscFace()->setMemberState("me", {{"permissions", 1u}}));
        QTRY_COMPARE(m_tools->paginationModel()->features(), 15u);
        // The canvas goes in first because the whiteboard module refers to it by this name, the
        // default one in sscCourseware().
        QVERIFY(KivoWhiteboardTesting::injectCanvas("Canvas_1_u2", QSize(6400, 720), true));
        const quint64 board = sscFace()->injectModuleAdded(sscCourseware("u2", false), "u2");
        QTRY_VERIFY(sscFactory()->queryCourseware(QString::number(board)));
        sscFace()->injectCurrentModule(QString::number(board), "u2", "U2");
        QTRY_COMPARE(sscRoom()->currentSharingModuleId(), QString::number(board));
        d->updateControlWidgetsForCurrentSharing();
        QVERIFY(!s->syncTip);
    }

    void attendeesAreToldAboutTheirRights()
    {
        QVERIFY(prepare());
        QVERIFY(sscFace()->changeRole("me", KivoUserRoleAttendee));
        // Created after the role change, so that a tip caused by the change itself would not be
        // counted.
        QSignalSpy tips(m_controller.get(), &KivoSharingSceneController::showSharingTipInOtherScene);
        QVERIFY(sscFace()->setMemberState("me", {{"permissions", 0u}}));
        QTRY_COMPARE(tips.count(), 1);
        QCOMPARE(tips.last().first().toString(), kText_authorization_cancelled);
        // The tip follows the step from no rights to some. A value of 4 is enough for it, while
        // the host in the other tests operates with 1.
        QVERIFY(sscFace()->setMemberState("me", {{"permissions", 4u}}));
        QTRY_COMPARE(tips.count(), 2);
        QCOMPARE(tips.last().first().toString(), kText_share_authotization_granted);
    }

    void pendingMediaKeepsTheSharingState()
    {
        QVERIFY(prepare());
        sscFace()->injectSharingState(true);
        QTRY_COMPARE(sscRoom()->sharingState(), 1);
        QSignalSpy quits(m_controller.get(), &KivoSharingSceneController::requestQuitSharing);
        // While a media file is still on its way an empty module list is only a gap. Quitting then
        // would leave the sharing state just before the file appears, so neither a quit nor the
        // guide page may follow.
        m_controller->d_func()->mediaSharingPending = true;
        m_controller->onCurrentSharingModuleUpdateToEmpty();
        QCOMPARE(quits.count(), 0);
        QVERIFY(!scene()->isGuidePageVisible());

        m_controller->d_func()->mediaSharingPending = false;
        m_controller->onCurrentSharingModuleUpdateToEmpty();
        QCOMPARE(quits.count(), 1);
        // The argument is false when the last module went away; the user's own way back to video
        // in the last test sends true.
        QCOMPARE(quits.first(), QVariantList{false});
        QVERIFY(scene()->isGuidePageVisible());
    }

    void endingAModuleReportsTheOutcome()
    {
        QVERIFY(prepare());
        QSignalSpy tips(m_controller.get(), &KivoSharingSceneController::showSharingTipInOtherScene);
        // With the third argument true the controller stays silent, even on success. Otherwise the
        // fourth decides: 3 is reported as a failure and 0 as an ended module with its title.
        m_controller->onClosingSharingModuleRequested("7", "Deck", true, 0);
        QCOMPARE(tips.count(), 0);
        m_controller->onClosingSharingModuleRequested("7", "Deck", false, 3);
        m_controller->onClosingSharingModuleRequested("7", "Deck", false, 0);
        QCOMPARE(tips.count(), 2);
        QCOMPARE(tips.at(0), (QVariantList{kText_end_sharing_current_module_failure, true}));
        QCOMPARE(tips.at(1), (QVariantList{kText_you_have_ended_sharing_module + "Deck", false}));
    }
    void blankWhiteboardsStopAtTheRoomLimit()
    {
        QVERIFY(prepare());
        QSignalSpy requests(m_controller.get(), &KivoSharingSceneController::sharingRequested);
        QSignalSpy tips(m_controller.get(), &KivoSharingSceneController::showSharingTipInOtherScene);
        // Outside the sharing state the room enters it first.
        m_controller->onGuidePageOpenCanvasRequested();
        QCOMPARE(requests.count(), 1);
        QCOMPARE(requests.first(), (QVariantList{"room_share__canvas", QVariantMap()}));

        sscFace()->injectSharingState(true);
        QTRY_COMPARE(sscRoom()->sharingState(), 1);
        // The count so far is the baseline, and the checks look at the difference. In the sharing
        // state each allowed request asks the room for its whiteboard counter once.
        const int asked = sscFace()->callCount(KivoRoomOperations::ManagerGetWhiteboardCounter);
        m_controller->onGuidePageOpenCanvasRequested();
        QCOMPARE(sscFace()->callCount(KivoRoomOperations::ManagerGetWhiteboardCounter), asked + 1);

        // Ten blank whiteboards fill the room.
        for (int i = 0; i < 10; ++i) {
            // The names run from Canvas_10_u2 to Canvas_19_u2, so the ten canvases are distinct
            // and don't clash with the default Canvas_1_u2.
            const QString name = QStringLiteral("Canvas_%1_u2").arg(i + 10);
            QVERIFY(KivoWhiteboardTesting::injectCanvas(name, QSize(6400, 720), true));
            const quint64 id = sscFace()->injectModuleAdded(sscCourseware("u2", false, name), "u2");
            QTRY_VERIFY(sscFactory()->queryCourseware(QString::number(id)));
        }
        QTRY_COMPARE(sscFactory()->blankCanvasCount(), 10u);
        // The limit is checked against the factory's own count before the room is asked, so the
        // eleventh request leaves the number of counter calls unchanged and only shows the tip.
        m_controller->onGuidePageOpenCanvasRequested();
        QCOMPARE(sscFace()->callCount(KivoRoomOperations::ManagerGetWhiteboardCounter), asked + 1);
        QCOMPARE(tips.count(), 1);
        QCOMPARE(tips.first().first().toString(), kText_open_blank_count_exceed_limit_p.arg(10));

        // Without rights nothing is asked of the room.
        QVERIFY(sscFace()->setMemberState("me", {{"permissions", 0u}}));
        // The permission change arrives later; asking before mayOperate() turns false would still
        // run into the limit tip instead of the one about rights.
        QTRY_VERIFY(!KivoSharingSceneControllerPrivate::mayOperate());
        m_controller->onGuidePageOpenCanvasRequested();
        QCOMPARE(requests.count(), 1);
        QCOMPARE(tips.constLast().first().toString(), kText_meetingRoom_no_permission_tips);
    }

    void typedPagesTurnOnlyValidPages()
    {
        QVERIFY(prepare());
        sscFace()->injectSharingState(true);
        QTRY_COMPARE(sscRoom()->sharingState(), 1);
        const quint64 document = sscFace()->injectModuleAdded(sscCourseware("u2", true), "u2");
        QTRY_VERIFY(sscFactory()->queryCourseware(QString::number(document)));
        const QString id = QString::number(document);
        const CoursewareModel courseware = sscFactory()->queryCourseware(id);
        // The courseware display gives it its page actions.
        courseware->connectActions(2);
        QVERIFY(courseware->action("skip_page"));
        QSignalSpy turned(courseware->action("skip_page").data(), &QAction::triggered);
        KivoCoursewarePaginationModel *pagination = m_tools->paginationModel();
        // With page numbers alone, a typed page is ignored even when it is valid, as page 2 of 3
        // is here.
        pagination->setFeatures(KivoCoursewarePaginationModel::FeaturePageNumber);
        m_controller->onCoursewareEditCurrentPageRequested(id, "2");
        QCOMPARE(turned.count(), 0);

        pagination->setFeatures(15);
        // The page field shows the courseware's page 2; a number typed into it that turns no
        // page leaves it at the page shown.
        pagination->connectCourseware(courseware, true);
        courseware->action("current_page")->setText("2");
        QCOMPARE(pagination->currentPageAction()->text(), QString("2"));
        // The document has 3 pages, so 0 and -1 lie below the range, 4 lies above it and x is no
        // number. The text is put into the field first, so the return to 2 shows that the
        // controller restored it.
        for (const char *text : {"0", "-1", "4", "x"}) {
            pagination->currentPageAction()->setText(text);
            m_controller->onCoursewareEditCurrentPageRequested(id, text);
            QCOMPARE(pagination->currentPageAction()->text(), QString("2"));
        }
        QCOMPARE(turned.count(), 0);
        // The last page is still valid. The target page travels in the data of skip_page, and
        // triggering that action is what turns the page.
        m_controller->onCoursewareEditCurrentPageRequested(id, "3");
        QCOMPARE(turned.count(), 1);
        QCOMPARE(courseware->action("skip_page")->data().toInt(), 3);
        // An unknown courseware is ignored.
        m_controller->onCoursewareEditCurrentPageRequested("404", "1");
        QCOMPARE(turned.count(), 1);
    }

    void canvasToolsDriveTheWhiteboard()
    {
        QVERIFY(prepare());
        KivoWhiteboardManager *whiteboard = KivoCoreService::instance()->roomService()->whiteboardManager();
        QVERIFY(whiteboard);
        // Pairs a tool's index with the whiteboard mode and graphic it must select; the four
        // drawing tools share one mode and differ in the graphic.
        struct Row {
            int index;
            uint mode;
            uint graphic;
        };
        const Row rows[] = {{0, kKivoWhiteboardModeSelect, kKivoWhiteboardGraphicNone},
                            {1, kKivoWhiteboardModeDraw, kKivoWhiteboardGraphicPath},
                            {2, kKivoWhiteboardModeDraw, kKivoWhiteboardGraphicText},
                            {3, kKivoWhiteboardModeDraw, kKivoWhiteboardGraphicRect},
                            {4, kKivoWhiteboardModeDraw, kKivoWhiteboardGraphicEllipse},
                            {5, kKivoWhiteboardModeErase, kKivoWhiteboardGraphicNone}};
        for (const Row &row : rows) {
            m_controller->onCanvasToolItemTriggered(row.index, true);
            QCOMPARE(whiteboard->operationMode(), row.mode);
            QCOMPARE(whiteboard->currentGraphic(), row.graphic);
        }
        QSignalSpy undo(m_controller.get(), &KivoSharingSceneController::undoActivedCanvas);
        // Index 6 is a one-time command, not a tool: it emits the undo signal instead of choosing
        // a mode.
        m_controller->onCanvasToolItemTriggered(6, true);
        QCOMPARE(undo.count(), 1);

        // Painter options: the pen colour, the text size.
        m_controller->onCanvasToolSelectedItemChanged(1, "path_color", QString("#ff0000"));
        QCOMPARE(whiteboard->graphicColor(kKivoWhiteboardGraphicPath), QColor("#ff0000"));
        m_controller->onCanvasToolSelectedItemChanged(2, "text_size", 24);
        QCOMPARE(whiteboard->graphicSize(kKivoWhiteboardGraphicText), 24u);
    }

    void canvasToolBarNeedsTheRightToOperate()
    {
        QVERIFY(prepare());
        sscFace()->injectSharingState(true);
        QTRY_COMPARE(sscRoom()->sharingState(), 1);
        const quint64 document = sscFace()->injectModuleAdded(sscCourseware("u2", true), "u2");
        QTRY_VERIFY(sscFactory()->queryCourseware(QString::number(document)));
        sscFace()->injectCurrentModule(QString::number(document), "u2", "U2");
        QTRY_COMPARE(sscRoom()->currentSharingModuleId(), QString::number(document));
        m_controller->d_func()->updateControlWidgetsForCurrentSharing();
        QVERIFY(!scene()->isGuidePageVisible());

        m_controller->onCanvasToolVisibleRequested(true);
        QVERIFY(scene()->isCanvasToolBarVisible());
        QVERIFY(sscFace()->setMemberState("me", {{"permissions", 0u}}));
        QTRY_VERIFY(!scene()->isCanvasToolBarVisible());
        // Losing the right hides the tool bar, and asking for it again has to be refused too;
        // otherwise the toggle would bring back tools the member may not use.
        m_controller->onCanvasToolVisibleRequested(true);
        QVERIFY(!scene()->isCanvasToolBarVisible());
    }

    void onlyDocumentsWaitForTheOpenSync()
    {
        QVERIFY(prepare());
        KivoSharingSceneControllerPrivate *d = m_controller->d_func();
        const quint64 document = sscFace()->injectModuleAdded(sscCourseware("u2", true), "u2");
        QVERIFY(KivoWhiteboardTesting::injectCanvas("Canvas_1_u2", QSize(6400, 720), true));
        const quint64 board = sscFace()->injectModuleAdded(sscCourseware("u2", false), "u2");
        QTRY_VERIFY(sscFactory()->queryCourseware(QString::number(board)));
        QTRY_VERIFY(sscFactory()->queryCourseware(QString::number(document)));

        // The whiteboard comes first, while the sync model is still empty, so the empty result
        // can't be left over from a document. The document must then be connected as the very
        // model the factory holds.
        m_controller->onCurrentSharingModuleUpdateToCourseware(sscFactory()->queryCourseware(QString::number(board)));
        QVERIFY(!d->syncModel->courseware());
        m_controller->onCurrentSharingModuleUpdateToCourseware(
            sscFactory()->queryCourseware(QString::number(document)));
        QCOMPARE(d->syncModel->courseware(), sscFactory()->queryCourseware(QString::number(document)));
    }
    void detachedSeatsStayHiddenWithAWindow()
    {
        // Multi-screen mode: the seats view is not in the sharing scene.
        m_controller->setMultiScreenMode(true);
        QVERIFY(prepare());
        KivoSharingVideoController *videos = sscControllers()->controller<KivoSharingVideoController>(false);
        // Asks for the view with true first, since the later mainView(false) calls use their
        // result without a null check.
        QVERIFY(videos && videos->mainView(true));
        QWidget window;
        m_controller->setParentWindow(&window);
        QVERIFY(!videos->mainView(false)->isVisible());
        m_controller->setParentWindow(nullptr);

        // One screen: the seats view in the scene shows with the window.
        m_controller->setMultiScreenMode(false);
        // Shown here means attached to the scene. There is no window yet, so the view itself
        // becomes visible only with the next call.
        QVERIFY(m_controller->isVideoSeatsViewShown());
        m_controller->setParentWindow(&window);
        QVERIFY(videos->mainView(false)->isVisible());
        KivoLogCapture log;
        m_controller->setParentWindow(&window);
        QVERIFY(log.contains("same window, ignore"));
        // The window is a local widget while the controller lives until cleanup(), so it is taken
        // back before it goes out of scope.
        m_controller->setParentWindow(nullptr);
        QVERIFY(!videos->mainView(false)->isVisible());
    }
    void seatsComeBackBesideTheContentInAWindow()
    {
        QVERIFY(prepare());
        KivoSharingVideoController *videos = sscControllers()->controller<KivoSharingVideoController>(false);
        QVERIFY(videos && videos->mainView(true));
        QWidget *seats = videos->mainView(false);

        // Another layout took the seats away before the scene got its window; the window comes
        // first, then the side-by-side layout brings the seats back.
        m_controller->onRoomLayoutModeChanged(RoomService::LayoutModeGallery);
        QVERIFY(!seats->isVisible());
        QWidget window;
        // A window makes attached seats visible but does not attach them; in the gallery layout
        // they stay away.
        m_controller->setParentWindow(&window);
        QVERIFY(!seats->isVisible());
        m_controller->onRoomLayoutModeChanged(RoomService::LayoutModeSideBySide);
        QVERIFY(m_controller->isVideoSeatsViewShown());
        QVERIFY(seats->isVisible());
        // Being visible is not enough, because a detached view could show as a window of its own;
        // its proxy must be in this controller's scene.
        QVERIFY(seats->graphicsProxyWidget() && seats->graphicsProxyWidget()->scene() == m_controller->scene());

        // Without a window the seats are attached but stay hidden until one comes.
        m_controller->setParentWindow(nullptr);
        // Hiding and showing again without a window attaches the seats anew, so the following
        // check covers a fresh attachment and not one left from before.
        m_controller->showVideoSeatsView(false);
        m_controller->showVideoSeatsView(true);
        QVERIFY(!seats->isVisible());
        m_controller->setParentWindow(&window);
        QVERIFY(seats->isVisible());
        m_controller->setParentWindow(nullptr);
    }
    void hotKeysTurnPagesAndCanvasTools()
    {
        QVERIFY(prepare());
        KivoLogCapture log;
        // The result tells whether the key was used up. Without a window the controller takes no
        // key, returns false and leaves it to others.
        QVERIFY(!m_controller->onRoomHotKeyRequested("Right"));
        QVERIFY(log.contains("lost scene or parent window, abort hot key: Right"));
        QWidget window;
        m_controller->setParentWindow(&window);

        sscFace()->injectSharingState(true);
        QTRY_COMPARE(sscRoom()->sharingState(), 1);
        const quint64 document = sscFace()->injectModuleAdded(sscCourseware("u2", true), "u2");
        QTRY_VERIFY(sscFactory()->queryCourseware(QString::number(document)));
        const CoursewareModel courseware = sscFactory()->queryCourseware(QString::number(document));
        courseware->connectActions(2);
        sscFace()->injectCurrentModule(QString::number(document), "u2", "U2");
        QTRY_COMPARE(sscRoom()->currentSharingModuleId(), QString::number(document));
        m_controller->onCurrentSharingModuleUpdateToCourseware(courseware);
        QVERIFY(!scene()->isGuidePageVisible());
        KivoCoursewarePaginationModel *pagination = m_tools->paginationModel();
        KivoSharingSceneControllerPrivate *d = m_controller->d_func();

        // Without page flipping the page keys and Tab are left to others.
        pagination->setFeatures(KivoCoursewarePaginationModel::FeaturePageNumber);
        // A time of 0 makes the last key long past, so the filter for keys held down can't
        // interfere with what is checked next.
        d->lastHotKeyTime = 0;
        QVERIFY(!m_controller->onRoomHotKeyRequested("Tab"));
        QVERIFY(!m_controller->onRoomHotKeyRequested("Right"));

        pagination->setFeatures(15);
        QVERIFY(pagination->nextPageAction()->isEnabled());
        QSignalSpy next(pagination->nextPageAction(), &QAction::triggered);
        QVERIFY(m_controller->onRoomHotKeyRequested("Right"));
        QCOMPARE(next.count(), 1);
        // Held down: swallowed within 200 ms (the last key counts as just pressed, however
        // slowly the test runs).
        d->lastHotKeyTime = QDateTime::currentMSecsSinceEpoch();
        // The key is used up although no page turns; returning false would hand the repeats of a
        // held key on to other receivers.
        QVERIFY(m_controller->onRoomHotKeyRequested("Right"));
        QCOMPARE(next.count(), 1);
        // Down passes the 200 ms filter but pages at most once in 300 ms.
        d->lastHotKeyTime = QDateTime::currentMSecsSinceEpoch();
        // Down is used up without turning a page while the last key is recent, and turns one as
        // soon as the recorded time is set back to 0.
        QVERIFY(m_controller->onRoomHotKeyRequested("Down"));
        QCOMPARE(next.count(), 1);
        d->lastHotKeyTime = 0;
        QVERIFY(m_controller->onRoomHotKeyRequested("Down"));
        QCOMPARE(next.count(), 2);
        d->lastHotKeyTime = 0;
        QVERIFY(m_controller->onRoomHotKeyRequested("Tab"));
        d->lastHotKeyTime = 0;
        // Zoom keys zoom and still go on to others; keys of other places are left alone.
        QVERIFY(!m_controller->onRoomHotKeyRequested("Ctrl+="));
        QVERIFY(!m_controller->onRoomHotKeyRequested("Esc"));
        QVERIFY(!m_controller->onRoomHotKeyRequested("Q"));
        QVERIFY(m_controller->onRoomHotKeyRequested("P"));

        // Canvas keys only while the canvas tool bar shows.
        QSignalSpy undo(m_controller.get(), &KivoSharingSceneController::undoActivedCanvas);
        d->lastHotKeyTime = 0;
        m_controller->onCanvasToolVisibleRequested(false);
        QVERIFY(!m_controller->onRoomHotKeyRequested("Ctrl+Z"));
        // Setting the toggle in the pagination model is enough to bring up the tool bar. It shows
        // after a delay, and the undo key counts only from then on.
        pagination->setCanvasToolVisible(true, true);
        QTRY_VERIFY(scene()->isCanvasToolBarVisible());
        QVERIFY(m_controller->onRoomHotKeyRequested("Ctrl+Z"));
        QCOMPARE(undo.count(), 1);
        m_controller->setParentWindow(nullptr);
    }

    void endingAsksFirstAndTheWaitingRoomDropsTheQuestion()
    {
        QVERIFY(prepare());
        QSignalSpy quits(m_controller.get(), &KivoSharingSceneController::requestQuitSharing);
        // Nothing shared: back to video at once.
        QVERIFY(m_controller->onToolTriggered("back_to_purevideo", QPoint(), false));
        QCOMPARE(quits.count(), 1);
        QCOMPARE(quits.first(), QVariantList{true});

        KivoCurrentSharingModuleController *modules =
            sscControllers()->controller<KivoCurrentSharingModuleController>(false);
        QVERIFY(modules);
        // The modules' view is asked for first so that the list model is there when the question
        // about ending is raised.
        modules->mainView(true);
        QVERIFY(modules->listModel());
        // The question is created as a child of the scene's view, so without a view there would be
        // no dialog to find.
        QGraphicsView view(scene());
        m_controller->onEndCurrentSharingModuleRequested();
        QWidget *dialog = view.findChild<QWidget *>("sharing_confirm");
        QVERIFY(dialog);
        // A second question replaces the first.
        QPointer<QWidget> first(dialog);
        m_controller->onEndCurrentSharingModuleRequested();
        QTRY_VERIFY(!first || !first->isVisible());
        QPointer<QWidget> second;
        for (QWidget *each : view.findChildren<QWidget *>("sharing_confirm")) {
            if (each != first.data())
                second = each;
        }
        QVERIFY(second);
        // Sent to the waiting room: the question goes.
        sscFace()->injectWaitingRoom(true);
        QTRY_VERIFY(!second);
        // Still only the quit from the start of the test: removing the question must not count as
        // a yes.
        QCOMPARE(quits.count(), 1);
    }
};

QTEST_MAIN(TestKivoSharingSceneController)
#include "tst_kivosharingscenecontroller.moc"
