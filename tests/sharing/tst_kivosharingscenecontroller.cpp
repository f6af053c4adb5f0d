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
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivowhiteboard/kivowhiteboardtesting.h"
#include "platform/oscompat/kivotimescale.h"
#include "room/kivoroomcontrollermanager.h"
#include "screenshare/kivosharingembedvideopage.h"
#include "screenshare/kivosharingvideocontroller.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "sharing/kivocanvastoolbarcontroller.h"
#include "sharing/kivosharingscene.h"
#include "sharing/kivosharingscenecontroller.h"
#include "sharing/kivosharingscenecontrollerprivate.h"
#include "sharing/kivosharingsceneprivate.h"
#include "sharing/kivosharingtoolcontroller.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivotestroom.h"

#include <QAction>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

KivoRoomEngineTesting *sscFace()
{
    return KivoRoomEngineTesting::instance();
}

QSharedPointer<KivoRoomModelQt> sscRoom()
{
    return KivoTestRoom::engine()->roomManager()->currentRoom();
}

KivoRoomControllerManager *sscControllers()
{
    return KivoCoreService::instance()->roomService()->roomControllerManager();
}

KivoCoursewareFactory *sscFactory()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    return room ? room->coursewareFactory() : nullptr;
}

} // namespace

class TestKivoSharingSceneController : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<KivoSharingToolController> m_tools;
    std::unique_ptr<KivoSharingSceneController> m_controller;

    KivoSharingScene *scene() const
    {
        return qobject_cast<KivoSharingScene *>(m_controller->scene());
    }

    // Enters the room and takes the controller through init, enter and prepared.
    bool prepare()
    {
        m_controller->onInitScene();
        m_controller->onLoadScene(1);
        m_controller->onLoadScene(3);
        return scene() != nullptr;
    }

private slots:
    void initTestCase()
    {
        kivoSetTimeScale(0.01);
        KivoCoursewareModel::registerMetaType();
        initUiTexts();
    }

    void init()
    {
        KivoWhiteboardTesting::reset();
        sscFace()->setSelfPermissions(1);
        QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleHost));
        QVERIFY(sscFactory());
        QSignalSpy done(sscFactory(), &KivoCoursewareFactory::initializeFinished);
        sscFactory()->initializePostEnter();
        QVERIFY(!done.isEmpty() || done.wait(5000));
        m_tools.reset(new KivoSharingToolController(nullptr));
        m_controller.reset(new KivoSharingSceneController(nullptr));
        m_controller->setSharingToolController(m_tools.get());
    }

    void cleanup()
    {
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

        KivoLogCapture log;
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
        QCOMPARE(otherScene.count(), 1);
        QCOMPARE(otherScene.first(), (QVariantList{"late", true}));

        QPointer<QAction> document = d->documentAction;
        m_controller->onUninitScene();
        QVERIFY(!m_controller->scene());
        QVERIFY(!document);
        QVERIFY(!d->syncModel);
    }

    void orderAndScreenModeApplyTheControls()
    {
        QVERIFY(prepare());
        QVERIFY(!m_controller->setOrder(m_controller->order()));
        // Sharing with nothing shared on one screen: the guide page, no page tool bar features.
        sscFace()->injectSharingState(true);
        QTRY_COMPARE(sscRoom()->sharingState(), 1);
        m_tools->paginationModel()->setFeatures(15);
        QVERIFY(m_controller->setOrder(2));
        QVERIFY(scene()->isGuidePageVisible());
        QCOMPARE(m_tools->paginationModel()->features(), 0u);
        QVERIFY(!m_controller->setOrder(2));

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
        m_controller->showVideoSeatsView(false);
        QVERIFY(!m_controller->isVideoSeatsViewShown());
        KivoSharingVideoController *videos = sscControllers()->controller<KivoSharingVideoController>(false);
        QVERIFY(videos && videos->videoSeatsViewState());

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
        m_controller->d_func()->savedCanvasToolAction.reset();
        m_tools->paginationModel()->setFeatures(KivoCoursewarePaginationModel::FeatureCanvasTool);
        m_tools->paginationModel()->setCanvasToolVisible(true, false);
        QVERIFY(m_tools->paginationModel()->isCanvasToolVisible());
        m_controller->setRoomSharingState(false);
        QVERIFY(m_controller->d_func()->savedCanvasToolAction);
        QVERIFY(m_controller->d_func()->savedCanvasToolAction->isChecked());
        QCOMPARE(states.constLast(), QVariantList{false});
        // A second change keeps the first remembered toggle.
        m_tools->paginationModel()->setCanvasToolVisible(false, false);
        m_controller->setRoomSharingState(false);
        QVERIFY(m_controller->d_func()->savedCanvasToolAction->isChecked());

        m_controller->setRoomSharingState(true);
        QVERIFY(!m_controller->d_func()->savedCanvasToolAction);
        QCOMPARE(states.constLast(), QVariantList{true});
    }

    void reconnectionAsksForTheCurrentModule()
    {
        QVERIFY(prepare());
        const quint64 id = sscFace()->injectModuleAdded(
            {{kKivoSharingModuleType, 1001u}, {kKivoSharingModuleSubType, 1u}}, QStringLiteral("u2"));
        QVERIFY(id != 0);
        QVERIFY(sscRoom()->currentSharingModuleId() != QString::number(id));
        sscFace()->replyValue("KivoRoomManager::getCurrentSharingModule",
                              QVariantMap{{kKivoSharingModuleId, id}, {kKivoSharingModuleCreatorId, "u2"}});
        m_controller->handleReconnect(0);
        QTRY_COMPARE(sscRoom()->currentSharingModuleId(), QString::number(id));

        // A failed answer changes nothing.
        sscFace()->replyError("KivoRoomManager::getCurrentSharingModule", 1,
                              QVariantMap{{kKivoSharingModuleId, id + 1}});
        sscFace()->setDeterministic(true);
        const int asked = sscFace()->callCount("KivoRoomManager::getCurrentSharingModule");
        m_controller->handleReconnect(0);
        QTRY_COMPARE(sscFace()->callCount("KivoRoomManager::getCurrentSharingModule"), asked + 1);
        QVERIFY(sscFace()->pump() > 0);
        sscFace()->setDeterministic(false);
        QCOMPARE(sscRoom()->currentSharingModuleId(), QString::number(id));
    }
};

QTEST_MAIN(TestKivoSharingSceneController)
#include "tst_kivosharingscenecontroller.moc"
