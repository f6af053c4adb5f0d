// Microphone and speaker tests of the settings window, the engine's device errors shown as tips
// and dialogs, and the media engine the settings start and stop by themselves without a meeting.

#include "app/kivouitexts.h"
#include "platform/kivomeetingroom/kivomeetingroom.h"
#include "platform/kivomeetingroom/testing/kivomeetingroomtesting.h"
#include "platform/kivoroomengine/kivodevicemanager.h"
#include "platform/kivoroomengine/testing/kivoroomenginemediatesting.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/oscompat/kivotimescale.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoplatformseam.h"
#include "settings/ikivosettingswarmup.h"
#include "settings/kivodevicestringlistmodel.h"
#include "settings/kivosettingscontainer.h"
#include "settings/kivosettingscontroller.h"
#include "settings/kivosettingsmodel.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoscopedtimescale.h"
#include "tests/support/kivoteststart.h"

#include <QAction>
#include <QComboBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The tests encrypt with this key and vector, and useEngineDeployment() writes the same pair into
// the deployment's settings, so what cipher() makes can be read back there.
const char kKey[] = "0123456789abcdef";
const char kIv[] = "fedcba9876543210";

QByteArray cipher(const QByteArray &plain)
{
    return KivoTestStart::deploymentCipher(plain, kKey, kIv);
}

// Keeps the warm-up's starts until the test runs them.
struct HeldWarmUps : IKivoSettingsWarmUp
{
    QList<std::function<void()>> held;
    // The owner argument is dropped, so nothing here withdraws a held start when its controller
    // shuts down. The tests use this to run a start late: after a show, a meeting or
    // uninitialize().
    void scheduleWarmUp(QObject *, std::function<void()> start) override { held.append(std::move(start)); }
};

} // namespace

// The window shown without a meeting, on the settings' own managers, with the media test face.
class ShownSettings
{
public:
    // The face is built last because it takes the stream and device managers the model has at that
    // moment, after the audio page is chosen and the show is requested.
    ShownSettings()
    {
        controller.loadSettingsConfig();
        controller.mainView();
        controller.container()->setCurrentPage(QStringLiteral("audio"));
        controller.showMainView(true);
        face = std::make_unique<KivoRoomEngineMediaTesting>(controller.model()->streamManager(),
                                                            controller.model()->deviceManager(), nullptr);
    }
    // The face works on managers the controller's model hands out, so it goes before
    // uninitialize(). Left to the member order it would be destroyed only after this body, when
    // uninitialize() has already run.
    ~ShownSettings()
    {
        face.reset();
        controller.uninitialize();
    }

    // Plugs a device and runs the event loop for up to 5 seconds until the model's list of that
    // kind has an entry; the id itself is not compared. The third argument is the id in capitals,
    // so mic-a goes in with MIC-A. A kind other than microphone waits on the speaker list.
    bool plug(const QString &kind, const QString &id)
    {
        KivoSettingsModel *model = controller.model();
        face->plugDevice(kind, id, id.toUpper());
        return QTest::qWaitFor(
            [&] {
                return kind == QLatin1String("microphone") ? !model->availableMicrophones().isEmpty()
                                                          : !model->availableSpeakers().isEmpty();
            },
            5000);
    }

    KivoSettingsController controller{nullptr};
    std::unique_ptr<KivoRoomEngineMediaTesting> face;
};

class TestKivoSettingsDeviceTests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initUiTexts(); }

    // Runs after each test function, also one that a failed check left early, so a deployment set
    // up by useEngineDeployment() does not reach the next test.
    void cleanup() { KivoTestStart::dropDeployment(); }

    // Both helpers hold state shared by the whole process, so they are reset before each function
    // and not at a test's own end, which a failed check would skip.
    void init()
    {
        KivoUtilsTesting::reset();
        KivoMeetingRoomTesting::reset();
    }

    void microphoneTestWithoutMicrophoneIsRefused()
    {
        KivoSettingsController controller(nullptr);
        controller.loadSettingsConfig();
        controller.mainView();
        KivoLogCapture log;
        QAction *action = controller.model()->microphoneTestAction();
        action->trigger();
        QVERIFY(!action->isChecked());
        QVERIFY(log.contains("has no available microphone, abort test"));
        controller.uninitialize();
    }

    void withoutDevicesTheAudioPageSaysSo()
    {
        // A machine without sound devices: each choice says that none was found and its test
        // cannot be started, its tip saying why; a plugged device brings its test back.
        ShownSettings shown;
        KivoSettingsModel *model = shown.controller.model();
        // The machine running the tests may have real sound devices; hiding them gives both lists
        // the empty state the rows below rely on.
        shown.face->hideSystemDevices(QStringLiteral("microphone"), true);
        shown.face->hideSystemDevices(QStringLiteral("speaker"), true);
        QTRY_VERIFY(model->availableMicrophones().isEmpty() && model->availableSpeakers().isEmpty());
        QWidget *page = shown.controller.mainView();
        struct Row
        {
            const char *combo;
            QString missing;
            QAction *test;
        };
        const QList<Row> rows{{"microphone_combo", kText_device_microphone_empty_tip, model->microphoneTestAction()},
                              {"speaker_combo", kText_device_speaker_empty_tip, model->speakerTestAction()}};
        // Both test buttons carry the same object name, so the loops below tell them apart by
        // their default action.
        const QList<KivoToolButton *> buttons = page->findChildren<KivoToolButton *>(QStringLiteral("testVolume"));
        QCOMPARE(buttons.size(), 2);
        for (const Row &row : rows) {
            auto *combo = page->findChild<QComboBox *>(row.combo);
            QVERIFY(combo);
            QCOMPARE(combo->count(), 0);
            QCOMPARE(combo->placeholderText(), row.missing);
            // ... and the field shows it (the style draws no label without an entry).
            const QImage field = combo->grab().toImage();
            // Counts dark pixels: qGray() runs from 0 for black to 255 for white, so a grey of 100
            // counts and 200 does not. The last 30 columns are left out because a combo box has
            // its arrow at that end, which would count as text.
            int ink = 0;
            for (int y = 0; y < field.height(); ++y) {
                for (int x = 0; x < field.width() - 30; ++x)
                    ink += qGray(field.pixel(x, y)) < 160 ? 1 : 0;
            }
            QVERIFY2(ink > 20, row.combo);
            // Keeps the button whose default action is this row's test; the others pass the
            // earlier value on, and null means that no button starts this test.
            KivoToolButton *button = nullptr;
            for (KivoToolButton *candidate : buttons)
                button = candidate->defaultAction() == row.test ? candidate : button;
            QVERIFY(button);
            QTRY_VERIFY(!button->isEnabled());
            QCOMPARE(button->toolTip(), row.missing);
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY(!row.test->isChecked());
        }
        QVERIFY(shown.plug(QStringLiteral("microphone"), QStringLiteral("mic-a")));
        KivoToolButton *microphoneTest = nullptr;
        for (KivoToolButton *candidate : buttons)
            microphoneTest = candidate->defaultAction() == model->microphoneTestAction() ? candidate : microphoneTest;
        // Enabling is waited for, since plug() returns as soon as the model lists the device and
        // the button may follow later.
        QTRY_VERIFY(microphoneTest->isEnabled());
        QVERIFY(microphoneTest->toolTip().isEmpty());
    }

    void microphoneTestEndsAfterSeventyTicks()
    {
        ShownSettings shown;
        QVERIFY(shown.plug(QStringLiteral("microphone"), QStringLiteral("mic-a")));
        KivoSettingsModel *model = shown.controller.model();
        KivoStreamManager *streams = model->streamManager();
        QSignalSpy levels(model->microphoneListModel(), &KivoDeviceStringListModel::microphoneVolumeWave_toui);
        // Set after plug(), so the wait for the device ran before it. As a later local than shown
        // it is destroyed first, before shown shuts the controller down.
        const KivoScopedTimeScale fast(0.02);
        model->microphoneTestAction()->trigger();
        QVERIFY(model->microphoneTestAction()->isChecked());
        QVERIFY(streams->isLoopbackEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!model->microphoneTestAction()->isChecked(), 20000);
        // The loopback belongs to the test: it is on from the trigger and has to be off once the
        // action is unchecked, or the user would go on hearing the microphone.
        QVERIFY(!streams->isLoopbackEnabled());
        // Seventy ticks have to give at least 70 level signals; more are allowed, and the last one
        // has to carry 0 so that the level does not stay at its last reading.
        QVERIFY(levels.count() >= 70);
        QCOMPARE(levels.last().at(0).toInt(), 0);
        QVERIFY(shown.controller.model()->microphoneTestAction()->isEnabled());
    }

    void deviceErrorsOnTheirPage()
    {
        ShownSettings shown;
        KivoSettingsController &controller = shown.controller;
        KivoDeviceManager *devices = controller.model()->deviceManager();
        // Reports one device error while the given page is open and returns the texts of the top
        // tips it raised. The page is switched first and the notices cleared after that, so tips
        // from the switch or from an earlier call do not count.
        auto tipsAfter = [&](const QString &page, const QString &device, int code) {
            controller.container()->setCurrentPage(page);
            KivoUtilsTesting::clearNotices();
            QSignalSpy errors(devices, &KivoDeviceManager::deviceError);
            shown.face->deviceError(device, code);
            // A lambda that returns a value cannot use QVERIFY, so a missing error comes back as a
            // marker text. It differs from the empty list, so a case that expects no tip cannot
            // pass merely because the error never arrived.
            if (!QTest::qWaitFor([&] { return errors.count() > 0; }, 5000))
                return QStringList{QStringLiteral("<no error reported>")};
            QStringList texts;
            for (const KivoNoticeRecord &tip : KivoUtilsTesting::notices("top_tip"))
                texts << tip.text;
            return texts;
        };
        // The same error, code -6 from the microphone, gives no tip on the camera page and one on
        // the audio page: the open page decides. A speaker code of 5 is put into the text, while
        // code 0 raises no tip.
        QCOMPARE(tipsAfter("camera", "microphone", -6), QStringList());
        QCOMPARE(tipsAfter("audio", "microphone", -6), QStringList{kText_device_microphone_empty_tip});
        QCOMPARE(tipsAfter("audio", "speaker", 5), QStringList{kText_speaker_open_close_failed_p.arg(5)});
        QCOMPARE(tipsAfter("audio", "speaker", 0), QStringList());
        QCOMPARE(tipsAfter("camera", "camera", -6), QStringList{kText_device_camera_empty_tip});

        // Access denied twice: one privacy dialog; confirming opens nothing on this system.
        QCOMPARE(tipsAfter("camera", "camera", -3), QStringList());
        QCOMPARE(tipsAfter("camera", "camera", -3), QStringList());
        KivoWindow *window = controller.mainView();
        QVERIFY(KivoIndicatorWrapper::hasDialog(window, "setting_dialog_camera_privacy"));
        // Two errors were reported, so a count of 1 shows that the second one did not stack
        // another dialog on the first.
        QCOMPARE(window->findChildren<QWidget *>("dialog_common").size(), 1);
        QVERIFY(KivoUtilsTesting::clickDialogButton("setting_dialog_camera_privacy", kText_confirm, window));
        QTRY_VERIFY(!KivoIndicatorWrapper::hasDialog(window, "setting_dialog_camera_privacy"));
    }

    void speakerTestStopsTheMicrophoneTest()
    {
        ShownSettings shown;
        QVERIFY(shown.plug(QStringLiteral("microphone"), QStringLiteral("mic-a")));
        QVERIFY(shown.plug(QStringLiteral("speaker"), QStringLiteral("spk-a")));
        KivoSettingsModel *model = shown.controller.model();
        model->microphoneTestAction()->trigger();
        QVERIFY(model->streamManager()->isLoopbackEnabled());
        // Starting the speaker test has to end the microphone test within the same call, loopback
        // included, as no events run before the checks.
        model->speakerTestAction()->trigger();
        QVERIFY(model->speakerTestAction()->isChecked());
        QVERIFY(!model->microphoneTestAction()->isChecked());
        QVERIFY(!model->streamManager()->isLoopbackEnabled());
        model->speakerTestAction()->trigger();
        QVERIFY(!model->speakerTestAction()->isChecked());
    }

    // Last three: they start the core service's app-misc service for the rest of the run.
    void engineStartedAndStoppedWithoutAMeeting()
    {
        QTemporaryDir folder;
        QVERIFY(useEngineDeployment(folder.path()));
        KivoSettingsController controller(nullptr);
        controller.loadSettingsConfig();
        KivoWindow *window = controller.mainView();

        // The warm-up starts the engine; its completion shows nothing and stops the engine again.
        KivoMeetingRoomTesting::clearJournal();
        controller.initialize();
        // No scheduler is set here, and the base's init is in the journal as soon as initialize()
        // returns. The id 1234567 is the one useEngineDeployment() encrypts, so the entry also
        // proves that it was decrypted on the way.
        QVERIFY(KivoMeetingRoomTesting::journal().contains("kivo_base_init(1234567,32)"));
        QVERIFY(KivoMeetingRoomTesting::externalRenderEnabled());
        QCOMPARE(KivoMeetingRoomTesting::businessType(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(KivoMeetingRoomTesting::journal().contains("kivo_base_uninit"), 10000);
        QVERIFY(!window->isVisible());
        QCOMPARE(kivo_base_get_appid(), 0u);

        // A show starts the engine and shows the window on its completion; hiding stops it.
        KivoMeetingRoomTesting::clearJournal();
        controller.showMainView(true);
        // The show is only requested so far: the engine's completion comes through the event loop,
        // so the window is still hidden when the call returns.
        QVERIFY(!window->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), 10000);
        QCOMPARE(kivo_base_get_appid(), 1234567u);
        QVERIFY(controller.model()->deviceManager());
        controller.closeMainView();
        QVERIFY(KivoMeetingRoomTesting::journal().contains("kivo_base_uninit"));
        QVERIFY(!controller.virtualUnitSDK()); // nothing left to stop

        // A failed start leaves the window hidden; the next show starts again.
        KivoMeetingRoomTesting::setInitResult(-1);
        KivoMeetingRoomTesting::clearJournal();
        controller.showMainView(true);
        // waitIdle() lets the base finish the failed start, and processEvents() delivers what was
        // posted to this thread. Without them the check would prove little, as the window is
        // hidden before the completion too.
        QVERIFY(KivoMeetingRoomTesting::waitIdle());
        QCoreApplication::processEvents();
        QVERIFY(!window->isVisible());
        KivoMeetingRoomTesting::setInitResult(0);
        controller.showMainView(true);
        QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), 10000);
        controller.closeMainView();

        // With a room service the base is left to the meeting.
        KivoCoreService::instance()->initRoomService();
        // Cleared after initRoomService(), so the empty journal speaks for the two virtual calls
        // alone: both return false and leave the base untouched.
        KivoMeetingRoomTesting::clearJournal();
        QVERIFY(!controller.virtualInitSDK());
        QVERIFY(!controller.virtualUnitSDK());
        QVERIFY(KivoMeetingRoomTesting::journal().isEmpty());
        KivoCoreService::instance()->uninitRoomService();
        controller.uninitialize();
        KivoTestStart::dropDeployment();
    }

    void warmUpEndsWithAShowOrAMeeting()
    {
        QTemporaryDir folder;
        QVERIFY(useEngineDeployment(folder.path()));
        KivoLogCapture log;
        // Declared outside the blocks because the controllers are given only its address, so it
        // has to outlive them.
        HeldWarmUps warmUps;
        QList<std::function<void()>> &held = warmUps.held;

        {
            // The window opened before the warm-up started: the show starts the engine, and the
            // warm-up, when it comes, has nothing left to do.
            KivoSettingsController controller(nullptr);
            controller.setWarmUpScheduler(&warmUps);
            KivoWindow *window = controller.mainView();
            KivoMeetingRoomTesting::clearJournal();
            controller.initialize();
            // A start that is only scheduled already counts as warming up, though the base has not
            // been called.
            QVERIFY(controller.isWarmingUp());
            QCOMPARE(held.size(), 1);
            QVERIFY(KivoMeetingRoomTesting::journal().isEmpty());
            controller.showMainView(true);
            QVERIFY(!controller.isWarmingUp());
            QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), 10000);
            held.takeFirst()();
            // The count covers the show's init and the late warm-up, so 1 means the warm-up added
            // none. The window and the id are checked too, since a warm-up that ran to its end
            // would stop the engine.
            QCOMPARE(KivoMeetingRoomTesting::journal().count("kivo_base_init(1234567,32)"), 1);
            QVERIFY(window->isVisible());
            QCOMPARE(kivo_base_get_appid(), 1234567u);
            controller.closeMainView();
            QCOMPARE(kivo_base_get_appid(), 0u);
            controller.uninitialize();
        }
        {
            // The window opened while the warm-up's engine is starting: it shows at once, and the
            // engine's completion keeps the engine for it.
            KivoSettingsController controller(nullptr);
            KivoWindow *window = controller.mainView();
            KivoMeetingRoomTesting::setInitResult(0, 200);
            log.clear();
            controller.initialize();
            QVERIFY(controller.isWarmingUp());
            controller.showMainView(true);
            // Unlike a show with no engine under way, which waits for the completion, this one is
            // visible when the call returns.
            QVERIFY(window->isVisible());
            // The window is already up, so it cannot tell when the completion was handled; the
            // handler's exit line does. An id still at 1234567 after it means the engine was kept,
            // not stopped as after an unseen warm-up.
            QTRY_VERIFY_WITH_TIMEOUT(log.contains("[Settings][KivoSettingsController::onRoomSDKInitFinished] exit"), 10000);
            QVERIFY(window->isVisible());
            QCOMPARE(kivo_base_get_appid(), 1234567u);
            QVERIFY(controller.model()->deviceManager());
            controller.closeMainView();
            QCOMPARE(kivo_base_get_appid(), 0u);
            controller.uninitialize();
            KivoMeetingRoomTesting::setInitResult(0);
        }
        {
            // A meeting began before the warm-up started (a launch link that joins at once): the
            // meeting's engine serves the settings and the warm-up starts nothing.
            KivoSettingsController controller(nullptr);
            controller.setWarmUpScheduler(&warmUps);
            controller.initialize();
            KivoCoreService::instance()->initRoomService();
            KivoMeetingRoomTesting::clearJournal();
            log.clear();
            held.takeFirst()();
            QVERIFY(!controller.isWarmingUp());
            QVERIFY(!KivoMeetingRoomTesting::journal().contains("kivo_base_init(1234567,32)"));
            QVERIFY(log.contains("[Settings][KivoSettingsController::startWarmUp] room is available, warm up skipped"));
            QVERIFY(!log.contains("[Settings][KivoSettingsController::onShowRequest] entry"));
            KivoCoreService::instance()->uninitRoomService();
            controller.uninitialize();
        }
        KivoTestStart::dropDeployment();
    }

    void shutDownWhileTheWarmUpIsPending()
    {
        QTemporaryDir folder;
        QVERIFY(useEngineDeployment(folder.path()));
        KivoLogCapture log;
        // Counts top-level windows by object name, hidden ones included, so a window created but
        // not shown is found too. The comparisons retry because a window may be deleted through
        // the event loop.
        auto settingsWindows = [] {
            int count = 0;
            for (QWidget *widget : QApplication::topLevelWidgets())
                count += widget->objectName() == QLatin1String("settings") ? 1 : 0;
            return count;
        };
        {
            // Shut down before the warm-up started: it starts nothing afterwards.
            HeldWarmUps warmUps;
            QList<std::function<void()>> &held = warmUps.held;
            KivoSettingsController controller(nullptr);
            controller.setWarmUpScheduler(&warmUps);
            controller.initialize();
            QCOMPARE(held.size(), 1);
            controller.uninitialize();
            QVERIFY(!controller.isWarmingUp());
            KivoMeetingRoomTesting::clearJournal();
            // The controller is still alive here, only uninitialized, so the held start can be
            // called; it has to notice the shutdown and leave the base alone.
            held.takeFirst()();
            QVERIFY(KivoMeetingRoomTesting::journal().isEmpty());
        }
        QTRY_COMPARE(settingsWindows(), 0);
        {
            // Shut down while the warm-up's engine is starting: its completion opens no window.
            KivoSettingsController controller(nullptr);
            // Watches the service and not the controller: the completion still reaches the service
            // after the shutdown, and waiting for it shows that there was something to ignore.
            // wait() counts only a signal sent while it runs.
            QSignalSpy finished(KivoCoreService::instance()->appMiscService(),
                                &KivoAppMiscService::roomSDKInitFinished);
            KivoMeetingRoomTesting::setInitResult(0, 200);
            KivoMeetingRoomTesting::clearJournal();
            controller.initialize();
            QVERIFY(KivoMeetingRoomTesting::journal().contains("kivo_base_init(1234567,32)"));
            log.clear();
            controller.uninitialize();
            QVERIFY(finished.wait(10000));
            // Gives a handler queued behind the signal its chance to run, so the log lines are not
            // missing merely because it is too early.
            QCoreApplication::processEvents();
            QVERIFY(!log.contains("[Settings][KivoSettingsController::onRoomSDKInitFinished]"));
            QVERIFY(!log.contains("[Settings][KivoSettingsController::onShowRequest]"));
            QTRY_COMPARE(settingsWindows(), 0);
            KivoMeetingRoomTesting::setInitResult(0);
        }
        KivoTestStart::dropDeployment();
    }

private:
    // A deployment with an application id and sign, and the app-misc service started on it.
    static bool useEngineDeployment(const QString &folder)
    {
        if (!KivoTestStart::useDeployment(folder, "[deployment]\naes_key=" + QByteArray(kKey) + "\naes_iv=" + kIv
                                                      + "\napp_id_cipher=" + cipher("1234567")
                                                      + "\napp_sign_cipher=" + cipher("s1gn") + "\n"))
            return false;
        // The base's completion reaches the app-misc service as in the program (a service started
        // before the base's test state was reset starts again to register for it).
        KivoPlatformSeam::hooks().registerRoomInitCallback = &kivo_base_reg_init_callback;
        KivoCoreService::instance()->uninitAppMiscService();
        return KivoTestStart::startAppMiscService() != nullptr;
    }
};

QTEST_MAIN(TestKivoSettingsDeviceTests)
#include "tst_kivosettingsdevicetests.moc"
