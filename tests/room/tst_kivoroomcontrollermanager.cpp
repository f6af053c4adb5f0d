// The room controller manager inside the room service, on the room engine's and the whiteboard
// library's test faces: the enter load and the preparation of the room's modules, the own
// microphone and camera decisions, failures, and the own state kept over a new entry.
#include "app/kivoprotocolparser.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivouserinterface.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivowhiteboard/testing/kivowhiteboardtesting.h"
#include "platform/oscompat/kivotimescale.h"
#include "room/kivoroomcontroller.h"
#include "room/kivoroomcontrollerprivate.h"
#include "room/kivoroomcontrollermanager.h"
#include "services/roomlogin/kivoroomloginhandler.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "settings/kivosettingscontroller.h"
#include "settings/kivosettingsmodel.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivotestroom.h"
#include "tests/support/kivoteststart.h"

#include <QAction>
#include <QTemporaryDir>
#include <QtTest>

// The program's room features ("member_list_visible", "whiteboard_enable" and "joinlive_window_visible" on) or none.
static void useProgramFeatures(bool on)
{
    // The two resource macros cannot be used inside a namespace, which is why this function stands
    // before the anonymous one. Switching the resource does not change a running service; that
    // takes loadFeaturesConfig() or a new start.
    if (on)
        Q_INIT_RESOURCE(kivoroomfeatures);
    else
        Q_CLEANUP_RESOURCE(kivoroomfeatures);
}

namespace {

// Records the load and unload phases it completes and the start of preparations.
class PhaseController : public KivoRoomController
{
    Q_OBJECT

public:
    explicit PhaseController(QObject *parent = nullptr)
        : KivoRoomController(QString(), parent)
    {
    }

    // Only the closing phase of a load or unload is recorded, so one complete load gives one
    // entry. A failed preparation shows as "load 3 -1".
    QStringList calls;

protected:
    void viewDidLoad(int reason, int error) override { calls << QString("load %1 %2").arg(reason).arg(error); }
    void viewDidUnload(int reason, int error) override { calls << QString("unload %1 %2").arg(reason).arg(error); }
    void handleBeginPreparing() override { calls << "preparing"; }
    void handleNetworkBroken(int error) override { calls << QString("broken %1").arg(error); }
    void handleReconnect(int error) override { calls << QString("reconnect %1").arg(error); }
};

KivoCoreService *core()
{
    return KivoCoreService::instance();
}

// Looked up on every call, because init() and cleanup() start and end the room service around each
// test and the manager goes with it.
KivoRoomControllerManager *manager()
{
    return core()->roomService()->roomControllerManager();
}

// Usable only between init(), which creates the face, and cleanup(), which destroys it.
KivoRoomEngineTesting *engineFace()
{
    return KivoRoomEngineTesting::active();
}

// The own user's id. It goes into the login token and is expected again in the recorded engine
// calls, so the two must agree.
const QString kSelfId = QStringLiteral("8");

QString roomToken()
{
    return KivoTestRoom::token(kSelfId, QStringLiteral("Otto"));
}

// Asked anew each time, so that after a second login the checks look at the current user and not
// at one kept from the earlier entry.
QSharedPointer<KivoUserModelQt> self()
{
    return core()->roomService()->roomEngine()->roomManager()->currentUser();
}

// The manager's signals as "name args" in the order they came.
class SignalOrder : public QObject
{
public:
    // Needs no Q_OBJECT because it only receives, through lambdas. Passing this as the context
    // ends the connections when the recorder is destroyed, before a lambda could write to a dead
    // list.
    explicit SignalOrder(KivoRoomControllerManager *manager)
    {
        // Builds a handler for the signals that carry a reason and an error: preLoad with 1 and 0
        // is noted as "preLoad 1 0". The name is captured as a bare pointer, so it has to be a
        // string literal.
        auto pair = [this](const char *name) {
            return [this, name](int a, int b) { events << QString("%1 %2 %3").arg(QLatin1String(name)).arg(a).arg(b); };
        };
        connect(manager, &KivoRoomControllerManager::preLoad, this, pair("preLoad"));
        connect(manager, &KivoRoomControllerManager::postLoad, this, pair("postLoad"));
        connect(manager, &KivoRoomControllerManager::preUnload, this, pair("preUnload"));
        connect(manager, &KivoRoomControllerManager::postUnload, this, pair("postUnload"));
        connect(manager, &KivoRoomControllerManager::beginPrepareRoom, this, [this] { events << "begin"; });
        connect(manager, &KivoRoomControllerManager::prepareProcessing, this,
                [this](int percent) { events << QString("progress %1").arg(percent); });
        connect(manager, &KivoRoomControllerManager::endPrepareRoom, this,
                [this](bool ok) { events << QString("end %1").arg(ok); });
        connect(manager, &KivoRoomControllerManager::neededRegisterVideoParams, this,
                [this] { events << "registerVideo"; });
    }

    // One list for all signals. Separate spies would count each signal but could not show how they
    // interleave.
    QStringList events;
};

} // namespace

// init() and cleanup() run around every test and every data row, so each starts with a fresh room
// service and engine face. The settings and the protocol parser live longer and are therefore set
// again in init().
class TestKivoRoomControllerManager : public QObject
{
    Q_OBJECT

private:
    // Holds the deployment files for as long as the test object lives. The directory is removed
    // with it.
    QTemporaryDir m_dir;

    // Logs in and waits until the preparation has ended; its result.
    static bool enterAndPrepare(bool *prepared = nullptr)
    {
        // Attached before the login so that no end of a preparation is missed.
        QSignalSpy ended(manager(), &KivoRoomControllerManager::endPrepareRoom);
        KivoTestRoom::answerDocumentListings();
        // A true return means only that the preparation ended, not that it succeeded; that is
        // reported through the pointer. A refused login returns at once without the wait.
        if (!core()->roomService()->loginHandler()->login(roomToken()) || !ended.wait(30000))
            return false;
        if (prepared)
            *prepared = ended.first().first().toBool();
        return true;
    }

    static void setSettings(bool joinMuted, bool cameraOff)
    {
        // Goes through the checkable actions of the shared settings model, so the values last
        // until they are set again.
        kivoSettingsModel()->microphoneAutoMutedEnterRoomAction()->setChecked(joinMuted);
        kivoSettingsModel()->disableCameraEnterRoomAction()->setChecked(cameraOff);
    }

private slots:
    void initTestCase()
    {
        kivoSetTimeScale(0.05);
        KivoRoomEngine::registerMetaType();
        // The deployment is put in place before the service is started. The settings model is
        // checked here because every init() uses it without looking.
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\n"));
        QVERIFY(KivoTestStart::startAppMiscService());
        QVERIFY(kivoSettingsModel());
    }

    void init()
    {
        // The features go before the service starts, so a test begins with the short preparation
        // unless it loads them itself. The engine face must likewise exist before
        // initRoomService().
        useProgramFeatures(false);
        KivoWhiteboardTesting::reset();
        KivoRoomEngineTesting::instance();
        setSettings(false, false);
        core()->appMiscService()->protocolParser()->setAttendType(4);
        core()->initRoomService();
        // The handler exists only once the service runs, so the spy cannot be attached earlier. A
        // login is tried only after this signal.
        QSignalSpy canLogin(core()->roomService()->loginHandler(), &KivoRoomLoginHandler::canLogin);
        QVERIFY(canLogin.wait(30000));
    }

    void cleanup()
    {
        // The services end before the engine face they use is destroyed. The feature resource is
        // registered again last, which leaves the state the next init() starts from.
        core()->uninitRoomService();
        core()->uninitDocumentService();
        KivoRoomEngineTesting::destroy();
        useProgramFeatures(true);
    }

    void enterLoadsPreparesAndLoadsPrepared()
    {
        auto *controller = new PhaseController();
        // The view is made before the entry, so the controller gets the loads as they happen and
        // not as late ones.
        QVERIFY(controller->mainView(true));
        SignalOrder order(manager());
        KivoLogCapture log;

        bool prepared = false;
        QVERIFY(enterAndPrepare(&prepared));
        QVERIFY(prepared);
        // Without room features only documents and courseware are prepared.
        QCOMPARE(order.events, (QStringList{"preLoad 1 0", "postLoad 1 0", "begin", "registerVideo", "progress 50",
                                            "end 1", "preLoad 3 0", "postLoad 3 0"}));
        // The controller hears of the preparation between the two loads: entered, preparing,
        // prepared.
        QCOMPARE(controller->calls, (QStringList{"load 1 0", "preparing", "load 3 0"}));
        QVERIFY(controller->isLoaded(3));
        QCOMPARE(controller->privateController()->loadCount, 1);
        QCOMPARE(engineFace()->lastCall(KivoRoomOperations::ChatEnableBigRoomMessage).args, QVariantList{false});
        // Without the features neither the post-enter data nor the whiteboard is touched. This is
        // the contrast to the test with every module.
        QCOMPARE(engineFace()->callCount(KivoRoomOperations::ManagerInitializePostEnter), 0);
        QCOMPARE(KivoWhiteboardTesting::journal(), QStringList());
        QCOMPARE(engineFace()->calls(KivoRoomOperations::ModuleGetSharingModuleList).size(), 1);
        QCOMPARE(engineFace()->lastCall(KivoRoomOperations::ModuleGetSharingModuleList).args, QVariantList{1002u});
        // The own stream plays; the own state was decided (attend type 4: muted, camera on).
        QCOMPARE(engineFace()->lastCall(KivoRoomOperations::UserBeginPlayStream).args, (QVariantList{kSelfId, true}));
        QVERIFY(self()->isMuted());
        QVERIFY(self()->isVideoEnabled());
        // One of two tasks done gives the 50 percent seen above. The last task is reported by the
        // end signal and not as 100 percent.
        QVERIFY(log.contains("[CtrlMgr][KivoRoomControllerManager::checkIfRoomPrepared] prepare process: 1/2"));
        QVERIFY(log.contains("[CtrlMgr][KivoRoomControllerManager::applyOwnChoice] mute=1, video=1"));

        // A retry while nothing runs prepares again; a second one while it runs only logs.
        order.events.clear();
        KivoTestRoom::answerDocumentListings();
        // The first call leaves the preparation running, since its results arrive through the
        // event loop. The second therefore meets the guard, and "begin" appears once.
        manager()->startPrepare();
        manager()->startPrepare();
        QVERIFY(log.contains("[CtrlMgr][KivoRoomControllerManager::startPrepare] already preparing now... abort"));
        QTRY_COMPARE(order.events.last(), QString("postLoad 3 0"));
        QCOMPARE(order.events.count("begin"), 1);

        // Leaving unloads with reason 3.
        order.events.clear();
        controller->calls.clear();
        core()->roomService()->loginHandler()->logout();
        // Unload reasons count differently from load reasons. A load has 1 for the entry and 3 for
        // the preparation; an unload has 1 for a disconnect, 2 for a removal and 3 for leaving.
        // The comparison follows directly, so logout() must unload before it returns.
        QCOMPARE(order.events, (QStringList{"preUnload 3 0", "postUnload 3 0"}));
        QCOMPARE(controller->calls, QStringList{"unload 3 0"});
    }

    void everyModuleWithFailureAndRetry()
    {
        useProgramFeatures(true);
        // init() started the service without features, so registering the resource is not enough;
        // the service has to read it again before the login.
        core()->roomService()->loadFeaturesConfig();
        engineFace()->setSelfRole(KivoUserRoleAttendee);
        // Makes the whiteboard's initialisation fail, and with it the preparation as a whole.
        KivoWhiteboardTesting::setInitResult(7);
        SignalOrder order(manager());
        // A host and an assistant present: the room's post-enter data gives them every right.
        connect(core()->roomService()->loginHandler(), &KivoRoomLoginHandler::loginSucceed, this, [] {
            // The members join as soon as the login succeeds, so they are in the room before the
            // preparation works on the post-enter data that gives the rights.
            engineFace()->addMember("5", "Hanna", KivoUserRoleHost);
            engineFace()->addMember("6", "Ida", KivoUserRoleAssistant);
            engineFace()->addMember("7", "Jon", KivoUserRoleAttendee);
        });

        // Starts as true so that the check below can pass only if the result was really written.
        bool prepared = true;
        QVERIFY(enterAndPrepare(&prepared));
        QVERIFY(!prepared);
        QCOMPARE(order.events.mid(0, 4), (QStringList{"preLoad 1 0", "postLoad 1 0", "begin", "registerVideo"}));
        // Five tasks give 20 percent each, and the fifth is reported by the end. The failure still
        // leads to a load for reason 3, but with -1, so controllers learn that the room is not
        // prepared.
        QCOMPARE(order.events.mid(4), (QStringList{"progress 20", "progress 40", "progress 60", "progress 80", "end 0",
                                                   "preLoad 3 -1", "postLoad 3 -1"}));
        QCOMPARE(KivoWhiteboardTesting::journal(), QStringList{"initialize"});
        QCOMPARE(engineFace()->callCount(KivoRoomOperations::ManagerInitializePostEnter), 1);
        // The own stream starts only after a successful preparation, while the mute decision is
        // already made by now.
        QCOMPARE(engineFace()->callCount(KivoRoomOperations::UserBeginPlayStream), 0);
        QVERIFY(manager()->getMuteState());
        auto room = core()->roomService()->roomEngine()->roomManager()->currentRoom();
        // Minus one as unsigned has every bit set, which stands for every right. The host and the
        // assistant get it and the attendee does not.
        QCOMPARE(room->queryMember("5")->permissions(), uint(-1));
        QVERIFY(room->queryMember("6")->action(kKivoUserPermissionsAction)->isChecked());
        QVERIFY(room->queryMember("7")->permissions() != uint(-1));

        // The retry succeeds once the whiteboard does.
        KivoWhiteboardTesting::setInitResult(0);
        QSignalSpy ended(manager(), &KivoRoomControllerManager::endPrepareRoom);
        KivoTestRoom::answerDocumentListings();
        manager()->startPrepare();
        QVERIFY(ended.wait(30000));
        QCOMPARE(ended.first(), QVariantList{true});
        QCOMPARE(engineFace()->callCount(KivoRoomOperations::UserBeginPlayStream), 1);
    }

    void ownStateDecisions_data()
    {
        // Roles 1, 2 and 4 are host, attendee and assistant. Attend type 1 closes both devices, 2
        // opens the microphone, 4 the camera and 8 both. The remaining columns can only take a
        // device away from that choice.
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariantMap>("config");
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<bool>("joinMuted");
        QTest::addColumn<bool>("cameraOff");
        QTest::addColumn<int>("attendType");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<bool>("video");

        const QVariantMap none;
        // A 0 forbids the device to an attendee; a key left out restricts nothing.
        const QVariantMap noMic{{"allow_use_mic", 0}};
        const QVariantMap noDevices{{"allow_use_mic", 0}, {"allow_use_camera", 0}};
        QTest::newRow("attend type 2") << 2 << none << QStringList() << false << false << 2 << false << false;
        QTest::newRow("attend type 4") << 2 << none << QStringList() << false << false << 4 << true << true;
        QTest::newRow("attend type 1") << 2 << none << QStringList() << false << false << 1 << true << false;
        QTest::newRow("attend type 8") << 2 << none << QStringList() << false << false << 8 << false << true;
        // Type 2 alone would leave the microphone open, so the muted result comes from the
        // allowance.
        QTest::newRow("attendee, no mic allowed") << 2 << noMic << QStringList() << false << false << 2 << true << false;
        QTest::newRow("attendee, no devices") << 2 << noDevices << QStringList() << false << false << 8 << true
                                              << false;
        QTest::newRow("host ignores the allowance") << 1 << noDevices << QStringList() << false << false << 8 << false
                                                    << true;
        // The host escapes the allowance but not the room switch. Type 8 opens both devices,
        // "mute_all" closes the microphone, and the camera stays on.
        QTest::newRow("host, all microphones closed")
            << 1 << noMic << QStringList{"mute_all"} << false << false << 8 << true << true;
        QTest::newRow("assistant, all cameras closed")
            << 4 << none << QStringList{"close_all_camera"} << false << false << 8 << false << false;
        // Type 8 would open both devices, and each of the two settings closes one.
        QTest::newRow("settings: join muted, camera off") << 2 << none << QStringList() << true << true << 8 << true
                                                          << false;
    }

    void ownStateDecisions()
    {
        QFETCH(int, role);
        QFETCH(QVariantMap, config);
        QFETCH(QStringList, switches);
        QFETCH(bool, joinMuted);
        QFETCH(bool, cameraOff);
        QFETCH(int, attendType);
        QFETCH(bool, muted);
        QFETCH(bool, video);

        // Role, configuration and switches must be in place before the login, because the
        // decisions are made from what the room reports on entry.
        engineFace()->setSelfRole(role);
        for (auto it = config.cbegin(); it != config.cend(); ++it)
            engineFace()->setRoomConfig(it.key(), it.value());
        for (const QString &name : switches)
            engineFace()->setRoomSwitch(name, true);
        setSettings(joinMuted, cameraOff);
        core()->appMiscService()->protocolParser()->setAttendType(attendType);

        QVERIFY(enterAndPrepare());
        // Compares the manager's decision first and then, through self(), the state the user
        // really has. A decision that was never applied would fail the second pair.
        QCOMPARE(manager()->getMuteState(), muted);
        QCOMPARE(manager()->getVideoEnableState(), video);
        // The decisions were applied to the own user.
        QCOMPARE(self()->isMuted(), muted);
        QCOMPARE(self()->isVideoEnabled(), video);
    }

    void switchesRightAfterTheEntryStay()
    {
        // Attend type 4: the join's choice is muted with the camera on. The member switches both
        // with the own actions (as the meeting window's buttons do) the moment the room is
        // entered, long before the preparation ends.
        core()->appMiscService()->protocolParser()->setAttendType(4);
        bool choiceShown = false;
        connect(core()->roomService()->loginHandler(), &KivoRoomLoginHandler::loginSucceed, this, [&choiceShown] {
            // Read inside the slot, because the next two lines change both states. Checked later,
            // it could no longer show what the entry had applied.
            choiceShown = self()->isMuted() && self()->isVideoEnabled();
            // Each trigger flips one state: the camera from on to off, the microphone from muted
            // to open. Both end opposite to the join's choice, so a manager that applied the
            // choice again after the preparation would be caught.
            self()->action(kKivoUserVideoAction)->trigger();
            self()->action(kKivoUserMuteAction)->trigger();
        });
        QVERIFY(enterAndPrepare());
        // What the buttons showed then was already the join's choice, and the switches stay.
        QVERIFY(choiceShown);
        // Polled because the engine answers the switch requests later through the event loop.
        QTRY_VERIFY(!self()->isVideoEnabled() && !self()->isMuted());
        QCOMPARE(engineFace()->lastCall(KivoRoomOperations::UserBeginPlayStream).args, (QVariantList{kSelfId, true}));
    }

    void newEntryRestoresTheRecordedState_data()
    {
        QTest::addColumn<bool>("kickout");
        // How often the second entry asks for the recorded rights: once after a disconnect, not at
        // all after a removal, which records them as 0.
        QTest::addColumn<int>("permissionRequests");
        QTest::newRow("after a disconnect") << false << 1;
        QTest::newRow("after a removal") << true << 0;
    }

    void newEntryRestoresTheRecordedState()
    {
        QFETCH(bool, kickout);
        QFETCH(int, permissionRequests);

        engineFace()->setSelfRole(KivoUserRoleAttendee);
        engineFace()->setSelfPermissions(1);
        // Type 2 gives an open microphone and a closed camera, the reverse of the state recorded
        // later. A restored state can therefore not be mistaken for a fresh decision.
        core()->appMiscService()->protocolParser()->setAttendType(2);
        QVERIFY(enterAndPrepare());
        QVERIFY(!self()->isMuted());
        QVERIFY(!self()->isVideoEnabled());

        // In the meeting the own microphone is closed, the camera opened and a right granted.
        KivoUserInterface *users = core()->roomService()->roomEngine()->userInterface();
        int answered = 0;
        auto count = [&answered](int, QString, QVariant) { ++answered; };
        // The return value says only that the request was taken. Both answers are awaited so that
        // the states are settled before the connection ends.
        QVERIFY(users->setMemberMute(kSelfId, true, count));
        QVERIFY(users->enableMemberVideo(kSelfId, true, count));
        QTRY_COMPARE(answered, 2);
        // Raises the rights from 1 to 3 as if granted in the meeting. The record after a
        // disconnect must hold 3, the current value, and not the one from the entry.
        engineFace()->setMemberState(kSelfId, {{"permissions", 3}});
        SignalOrder order(manager());
        KivoLogCapture log;
        // canLogin comes again once the room has been left, and only then can the second login
        // start.
        QSignalSpy left(core()->roomService()->loginHandler(), &KivoRoomLoginHandler::canLogin);
        if (kickout)
            engineFace()->injectKickout(5, "10012");
        else
            engineFace()->injectDisconnect(30001, false);
        QVERIFY(left.wait(30000));
        const QStringList unloads = kickout ? QStringList{"preUnload 2 10012", "postUnload 2 10012"}
                                            : QStringList{"preUnload 1 30001", "postUnload 1 30001"};
        QCOMPARE(order.events, unloads);
        QVERIFY(log.contains(kickout ? "record self state: mute=1, video=1, permissions=0"
                                     : "error code: 30001, record self state: mute=1, video=1, permissions=3"));
        // Only the disconnect clears the whiteboard's graphics.
        QCOMPARE(KivoWhiteboardTesting::journal().count("clearGraphics"), kickout ? 0 : 1);

        // The settings now say otherwise; the recorded state wins.
        setSettings(false, true);
        // Empties the call journal so that the count of permission requests covers the second
        // entry alone.
        engineFace()->clearJournal();
        QVERIFY(enterAndPrepare());
        QVERIFY(self()->isMuted());
        QVERIFY(self()->isVideoEnabled());
        QCOMPARE(engineFace()->callCount(KivoRoomOperations::UsersSetMemberPermissions), permissionRequests);
        if (permissionRequests)
            QCOMPARE(engineFace()->lastCall(KivoRoomOperations::UsersSetMemberPermissions).args,
                     (QVariantList{kSelfId, 3u}));
    }

    void connectionLostWhilePreparing()
    {
        // One of the two preparation tasks never gets its answer, so the preparation hangs
        // halfway. The connection can then be cut at a known moment.
        engineFace()->replyNever(KivoRoomOperations::ModuleGetSharingModuleList);
        auto *controller = new PhaseController();
        QVERIFY(controller->mainView(true));
        SignalOrder order(manager());
        QSignalSpy progress(manager(), &KivoRoomControllerManager::prepareProcessing);
        KivoTestRoom::answerDocumentListings();
        // Logs in directly, since enterAndPrepare() would wait for an end that does not come here.
        // The first progress signal marks the halfway point instead.
        QVERIFY(core()->roomService()->loginHandler()->login(roomToken()));
        QVERIFY(progress.wait(30000));

        order.events.clear();
        controller->calls.clear();
        QSignalSpy disconnected(core()->roomService()->loginHandler(), &KivoRoomLoginHandler::disconnect);
        engineFace()->injectDisconnect(30001, false);
        QVERIFY(disconnected.wait(30000));
        // The preparation fails first, then the unload runs.
        QCOMPARE(order.events, (QStringList{"end 0", "preLoad 3 -1", "postLoad 3 -1", "preUnload 1 30001",
                                            "postUnload 1 30001"}));
        // A preparation that has begun is always closed for the controller before the unload, so
        // it never stays in the preparing state.
        QCOMPARE(controller->calls, (QStringList{"load 3 -1", "unload 1 30001"}));
        QVERIFY(!manager()->isRoomPrepared());
        QCOMPARE(engineFace()->callCount(KivoRoomOperations::UserBeginPlayStream), 0);
    }

    void networkBreakTellsControllersWithViews()
    {
        auto *withView = new PhaseController();
        QVERIFY(withView->mainView(true));
        // Registered like the other one but without a view; it must hear nothing of the break or
        // the return.
        auto *withoutView = new PhaseController();
        QVERIFY(enterAndPrepare());
        withView->calls.clear();
        withoutView->calls.clear();
        KivoLogCapture log;

        QSignalSpy broken(core()->roomService()->loginHandler(), &KivoRoomLoginHandler::networkBroken);
        // The second argument separates the cases: true is a break that the connection may recover
        // from, false in the other tests ends the room. No unload follows here, as the exact
        // comparison below shows.
        engineFace()->injectDisconnect(30002, true);
        QTRY_COMPARE(broken.count(), 1);
        QSignalSpy back(core()->roomService()->loginHandler(), &KivoRoomLoginHandler::reconnect);
        engineFace()->injectReconnect(0);
        QTRY_COMPARE(back.count(), 1);
        const QStringList networkCalls{"broken 30002", "reconnect 0"};
        QCOMPARE(withView->calls, networkCalls);
        QCOMPARE(withoutView->calls, QStringList());
        // The own state is recorded at the break already, here the muted microphone and open
        // camera of attend type 4. The text stops before the permissions, so their value is not
        // checked.
        QVERIFY(log.contains("[WARN][CtrlMgr][KivoRoomControllerManager::onRoomNetworkBroken] error code: 30002, "
                             "record self state: mute=1, video=1, permissions="));
        // A break also closes the settings window.
        QVERIFY(log.contains("[Settings][KivoSettingsController::closeMainView] entry"));
    }
};

QTEST_MAIN(TestKivoRoomControllerManager)
#include "tst_kivoroomcontrollermanager.moc"
