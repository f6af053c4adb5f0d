// The camera menu on the local room (room engine test face): the preview runs while the panel
// shows, also with the camera off, and publishes nothing; a missing or failing camera shows the
// placeholder; the switch button follows the own camera; a masked switch tells attendees why.

#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivodevicemanager.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginemediatesting.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivotimescale.h"
#include "room/kivoroomcontrollermanager.h"
#include "services/roomlogin/kivoroomloginhandler.h"
#include "room/kivoroomwindowmanager.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "settings/kivosettingsmodel.h"
#include "settings/kivosettingsmodelprivate.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivotestroom.h"
#include "tests/support/kivoteststart.h"
#include "video/kivocameramenucontroller.h"
#include "video/kivocameramenusurface.h"
#include "settings/video/kivovideosourcemodel.h"
#include "video/kivovideosourceplayer.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Each test here starts its own room service, enters a room through `enterWithMenu()` and then
// works the camera menu through the widgets found in its main view. Results are read from three
// places: the widgets, the engine's state, and the journal of stream calls that `m_media` keeps.
// `init()` and `cleanup()` run around every data row, so `m_menu`, `m_media` and `m_visibility`
// hold only one run's state. The widget helpers go through `m_menu` and so work only after
// `enterWithMenu()` has set it.
const QString kSelfId = QStringLiteral("8");

KivoCoreService *core()
{
    return KivoCoreService::instance();
}

KivoRoomEngineTesting *face()
{
    return KivoRoomEngineTesting::instance();
}

KivoRoomEngine *engine()
{
    return core()->roomService()->roomEngine();
}

QString roomToken()
{
    return KivoTestRoom::token(kSelfId, QStringLiteral("Otto"));
}

// Looked up anew on each call rather than kept, since every test has a new engine;
// `enterWithMenu()` checks it for null before using the user.
QSharedPointer<KivoUserModelQt> self()
{
    return engine()->roomManager()->currentUser();
}

} // namespace

class TestKivoCameraMenuController : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Obtained from the room's controller manager and not deleted here; `cleanup()` clears it
    // before the room service goes down.
    KivoCameraMenuController *m_menu = nullptr;
    std::unique_ptr<KivoRoomEngineMediaTesting> m_media;
    // Every value the visibility callback has received, in order, so a test can compare the whole
    // sequence and catch repeated notifications.
    QList<bool> m_visibility;

    // Enters the room with the own camera on or off; the menu exists before entering, so it
    // takes part in the room's load phases.
    bool enterWithMenu(bool cameraOn)
    {
        face()->setSelfState({{QStringLiteral("video"), cameraOn}});
        KivoRoomControllerManager *manager = core()->roomService()->roomControllerManager();
        m_menu = manager->controller<KivoCameraMenuController>(true);
        m_menu->registerVisibleChangedFunc([this](bool visible) { m_visibility.append(visible); });
        if (!m_menu->mainView(true))
            return false;
        // The spy must exist before `login()`. Its `wait()` counts only signals arriving while it
        // runs, so preparation has to end after `login()` returns and within five seconds.
        QSignalSpy ended(manager, &KivoRoomControllerManager::endPrepareRoom);
        KivoTestRoom::answerDocumentListings();
        if (!core()->roomService()->loginHandler()->login(roomToken()) || !ended.wait(5000))
            return false;
        if (!self())
            return false;
        // The settings follow the room's devices as the settings controller has them do in a room.
        kivoSettingsModel()->privateModel()->devices->updateDeviceList();
        // Connected after the first update, so the list is already filled when later device
        // changes come in.
        kivoSettingsModel()->privateModel()->devices->connectDeviceSignals(true);
        // The room decides the camera on entering; put it where the test wants it.
        if (self()->isVideoEnabled() != cameraOn)
            self()->action(kKivoUserVideoAction)->trigger();
        return QTest::qWaitFor([cameraOn]() { return self()->isVideoEnabled() == cameraOn; }, 5000);
    }

    QWidget *view() const
    {
        return m_menu->mainView(false);
    }

    KivoVideoSourcePlayer *player() const
    {
        return view()->findChild<KivoVideoSourcePlayer *>();
    }

    KivoToolButton *switchButton() const
    {
        return view()->findChild<KivoToolButton *>(QStringLiteral("menu_btn_camera_switch"));
    }

    // Null when the player has no placeholder or the placeholder lacks this label. Each call
    // searches again, so the `QTRY_` macros can poll it while the placeholder comes and goes.
    QLabel *errorTip() const
    {
        QWidget *placeholder = player()->placeholderWidget();
        return placeholder ? placeholder->findChild<QLabel *>(QStringLiteral("tip_camera_device_error")) : nullptr;
    }

private slots:
    void initTestCase()
    {
        kivoSetTimeScale(0.05);
        KivoRoomEngine::registerMetaType();
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\n"));
        QVERIFY(KivoTestStart::startAppMiscService());
        initUiTexts();
    }

    void init()
    {
        // Called for its effect alone: the test face has to be there before the room service
        // starts, as the previous `cleanup()` destroyed it.
        KivoRoomEngineTesting::instance();
        core()->initRoomService();
        QSignalSpy canLogin(core()->roomService()->loginHandler(), &KivoRoomLoginHandler::canLogin);
        QVERIFY(canLogin.wait(30000));
        // Takes the managers of the engine just started, so it has to be made again for each test.
        m_media.reset(new KivoRoomEngineMediaTesting(engine()->streamManager(), engine()->deviceManager(),
                                                     engine()->mediaPlayer()));
        m_visibility.clear();
    }

    // QtTest calls this after a failed test too. The order matters: `m_media` was built on the
    // engine's objects and goes before the room service, and the test face goes last.
    void cleanup()
    {
        m_media.reset();
        m_menu = nullptr;
        core()->uninitRoomService();
        core()->uninitDocumentService();
        KivoRoomEngineTesting::destroy();
    }

    void previewWithTheCameraOff()
    {
        QVERIFY(enterWithMenu(false));
        QVERIFY(!view()->isVisible());
        QVERIFY(view()->findChild<QComboBox *>(QStringLiteral("menu_combo_camera_list")));
        QTRY_COMPARE(switchButton()->text(), kText_turn_on_camera_p);
        const QSharedPointer<KivoVideoSourceModel> preview = m_menu->previewSource();
        QCOMPARE(preview->id(), QStringLiteral("self_preview"));
        QCOMPARE(player()->source(), preview);
        QVERIFY(!kivoSettingsModel()->availableCameras().isEmpty());

        // Recording is enabled only now, right before the panel is shown, so the calls checked
        // below are tied to showing it.
        m_media->enableJournal(true);
        view()->show();
        // Compared without waiting: the callback has to run inside `show()`, exactly once.
        QCOMPARE(m_visibility, QList<bool>({true}));
        QVERIFY(preview->isPresenting());
        QVERIFY(!player()->placeholderWidget());
        QVERIFY(engine()->streamManager()->localPreviewNeedPresent());
        const QStringList calls = m_media->journal();
        QVERIFY2(calls.contains(QStringLiteral("local_preview.setVideoActive(true)")), qPrintable(calls.join('\n')));
        QVERIFY2(calls.contains(QStringLiteral("local_preview.enablePublishVideo(false)")), qPrintable(calls.join('\n')));
        // Finding the `false` call is not enough, since a `true` call could stand beside it; this
        // rules that out.
        QVERIFY(!calls.contains(QStringLiteral("local_preview.enablePublishVideo(true)")));

        KivoLogCapture log;
        // The preview already presents, so asking again must take the branch that only finds the
        // state equal, which the log line proves.
        m_menu->enabledRender(true);
        QVERIFY(log.contains(QStringLiteral("[CameraMenu][KivoCameraMenuController::enabledRender] presented is equal")));

        // Emptied so that the `enablePlay(false)` looked for below can only come from hiding the
        // panel.
        m_media->clearJournal();
        view()->hide();
        QCOMPARE(m_visibility, QList<bool>({true, false}));
        QVERIFY(!preview->isPresenting());
        QVERIFY(!engine()->streamManager()->localPreviewNeedPresent());
        QVERIFY(m_media->journal().contains(QStringLiteral("local_preview.enablePlay(false)")));
    }

    void turningTheCameraOffKeepsThePreview()
    {
        QVERIFY(enterWithMenu(true));
        QTRY_COMPARE(switchButton()->text(), kText_turn_off_camera_p);
        view()->show();
        QVERIFY(m_menu->previewSource()->isPresenting());
        // The switch turns the own camera off and closes the panel.
        switchButton()->click();
        // The panel must be closed as soon as the click returns, while the camera state and the
        // button text may follow later and are polled.
        QVERIFY(!view()->isVisible());
        QTRY_VERIFY(!self()->isVideoEnabled());
        QTRY_COMPARE(switchButton()->text(), kText_turn_on_camera_p);
        view()->show();
        QVERIFY(m_menu->previewSource()->isPresenting());
        view()->hide();
    }

    void missingOrFailingCameraShowsThePlaceholder()
    {
        QVERIFY(enterWithMenu(false));
        KivoSettingsModel *settings = kivoSettingsModel();
        // Keeps the cameras of the machine running the test out of the list, so the result does
        // not depend on its hardware.
        m_media->hideSystemDevices(QStringLiteral("camera"), true);
        QTRY_VERIFY(settings->availableCameras().isEmpty());

        view()->show();
        QVERIFY(errorTip());
        QCOMPARE(errorTip()->text(), kText_camera_preview_error);
        auto *surface = qobject_cast<KivoCameraMenuSurface *>(player()->scene());
        QVERIFY(surface && surface->tipContainer()->isHidden());
        view()->hide();

        // A camera that fails shows the placeholder; choosing a working one clears it.
        m_media->plugDevice(QStringLiteral("camera"), QStringLiteral("cam-a"), QStringLiteral("Camera A"));
        // Two cameras are needed, so that one is left to choose after the other has failed.
        m_media->plugDevice(QStringLiteral("camera"), QStringLiteral("cam-b"), QStringLiteral("Camera B"));
        // The list is held in a local so that both iterators come from the same copy.
        const auto listed = [settings](const QString &id) {
            const auto cameras = settings->availableCameras();
            return std::any_of(cameras.cbegin(), cameras.cend(), [&id](const DeviceEntry &e) { return e.id == id; });
        };
        QTRY_VERIFY(listed(QStringLiteral("cam-a")) && listed(QStringLiteral("cam-b")));
        view()->show();
        QTRY_VERIFY(!errorTip());
        m_media->deviceError(QStringLiteral("camera"), -3);
        QTRY_VERIFY(errorTip());
        // The choice in the menu's own camera list.
        auto *cameraList = view()->findChild<QComboBox *>(QStringLiteral("menu_combo_camera_list"));
        // Picks the camera not in use: with `cam-b` current it is "Camera A", otherwise "Camera
        // B". `setCurrentIndex()` signals no change when the index stays the same, so picking the
        // current one would test nothing.
        const QString other = settings->currentCameraId() == QStringLiteral("cam-b") ? QStringLiteral("Camera A")
                                                                                      : QStringLiteral("Camera B");
        // `findText()` gives -1 for a missing entry, and setting that index would clear the
        // selection instead of choosing a camera.
        QVERIFY(cameraList->findText(other) >= 0);
        cameraList->setCurrentIndex(cameraList->findText(other));
        QTRY_VERIFY(!errorTip());
        QVERIFY(m_menu->previewSource()->isPresenting());
        view()->hide();
    }

    void maskedSwitch_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("triggered");
        QTest::newRow("attendee gets the tip") << int(KivoUserRoleAttendee) << false;
        QTest::newRow("assistant switches the camera") << int(KivoUserRoleAssistant) << true;
    }

    void maskedSwitch()
    {
        QFETCH(int, role);
        QFETCH(bool, triggered);
        // Set before entering, so the own user already joins with this role.
        face()->setSelfRole(role);
        QVERIFY(enterWithMenu(false));
        QCOMPARE(self()->role(), role);
        QSignalSpy tips(core()->roomService()->roomWindowManager(), &KivoRoomWindowManager::showTipAllWindowRequest);
        QSignalSpy camera(self()->action(kKivoUserVideoAction).data(), &QAction::triggered);
        // Emits the button's signal directly, in place of a real click on its mask.
        emit switchButton()->maskClicked();
        // Exactly one of the two outcomes is allowed: the attendee row expects 0 triggers and 1
        // tip, the assistant row 1 trigger and 0 tips.
        QCOMPARE(camera.count(), triggered ? 1 : 0);
        QCOMPARE(tips.count(), triggered ? 0 : 1);
        // Guarded because `first()` must not be called on the empty list that the assistant row
        // leaves.
        if (!triggered)
            QCOMPARE(tips.first().first().toString(), kText_all_attendee_not_allow_camera_on_by_host);
    }
};

// The class with `Q_OBJECT` is declared in this source file, so its generated meta-object code has
// to be included below.
QTEST_MAIN(TestKivoCameraMenuController)
#include "tst_kivocameramenucontroller.moc"
