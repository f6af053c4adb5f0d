// The meeting window's own devices on the room engine's test face: device errors and their
// notices and marks, the privacy question after denied access, volumes passed between the device
// tools and the settings, the host's device locks, and the outcomes of the host's changes to
// what attendees may do.
#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivodevicemanager.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginemediatesting.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/kivoutils/kivowindow.h"
#include "room/kivoroomcontrollermanager.h"
#include "room/kivoroomcontrollerprivate.h"
#include "roomwindow/kivoroomwaitingview.h"
#include "roomwindow/kivoroomwindow.h"
#include "roomwindow/kivoroomwindowcontroller.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "app/kivosettingskeys.h"
#include "settings/kivosettingscontainer.h"
#include "settings/kivosettingscontroller.h"
#include "settings/kivosettingsmodel.h"
#include "tests/support/kivotestroom.h"
#include "tests/support/kivotestroomwindow.h"
#include "tests/support/kivoteststart.h"
#include "video/kivocameramenucontroller.h"

#include <QAction>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Looked up anew on each call and not kept, because each test row enters a meeting of its own and
// cleanup() leaves it again.
QSharedPointer<KivoUserModelQt> self()
{
    return KivoTestRoom::engine()->roomManager()->currentUser();
}

// Builds a new face over the managers and the media player of the current engine. The caller owns
// it and may drop it at any time: devices plugged through one face are still there for the next,
// which is how the tests can unplug what enterWithDevices() plugged.
std::unique_ptr<KivoRoomEngineMediaTesting> mediaFace()
{
    KivoRoomEngine *engine = KivoTestRoom::engine();
    return std::make_unique<KivoRoomEngineMediaTesting>(engine->streamManager(), engine->deviceManager(),
                                                        engine->mediaPlayer());
}

// Text notices shown over the window, with "!" in front of the error-style ones.
QStringList notices()
{
    QStringList texts;
    // Type 1 is the error style, so a single string carries both text and style: a record of type
    // 1 with the text "X" becomes "!X", another type stays "X". Tests that compare the whole list
    // also fail on a notice too many or too few.
    for (const KivoNoticeRecord &record : KivoUtilsTesting::notices(QStringLiteral("text_hud")))
        texts.append((record.type == 1 ? QStringLiteral("!") : QString()) + record.text);
    return texts;
}

// Counts by dialog id, so a test can tell no question (0) from one (1) and from the same question
// asked twice (2).
int dialogsNamed(const QString &name)
{
    int count = 0;
    for (const KivoNoticeRecord &record : KivoUtilsTesting::notices(QStringLiteral("dialog")))
        count += record.id == name ? 1 : 0;
    return count;
}

// Null both when the window has no tool of that name and when its button has no default action.
QAction *toolAction(KivoRoomWindowController *window, const QString &tool)
{
    KivoToolButton *button = window->roomWindow()->centralToolButton(tool);
    return button ? button->defaultAction() : nullptr;
}

// The primary window of a prepared meeting whose machine has a camera, a microphone and a
// speaker (plugged once the window follows the devices, which clears the marks of the start).
KivoRoomWindowController *enterWithDevices(int role)
{
    KivoRoomWindowController *window = KivoTestRoomWindow::enter(role, true);
    if (!window)
        return nullptr;
    auto media = mediaFace();
    media->plugDevice(QStringLiteral("camera"), QStringLiteral("cam-1"), QStringLiteral("Desk camera"));
    media->plugDevice(QStringLiteral("microphone"), QStringLiteral("mic-1"), QStringLiteral("Desk microphone"));
    media->plugDevice(QStringLiteral("speaker"), QStringLiteral("spk-1"), QStringLiteral("Desk speaker"));
    // A silent microphone: heard sound would clear a microphone mark at any moment.
    if (const StreamModel own = self()->stream(true))
        own->setAudioActive(false);
    else
        return nullptr;
    KivoRoomWindow *frame = window->roomWindow();
    // The plugged devices reach the window through the event loop, so the wait keeps it running
    // for up to 10 seconds and ends once both marks are off. A plain if is used because QVERIFY
    // expands to a bare return, which does not compile in a function that returns a value.
    if (!QTest::qWaitFor([frame]() { return !frame->cameraDeviceError() && !frame->microphoneDeviceError(); },
                         10000))
        return nullptr;
    return window;
}

} // namespace

// Qt Test runs init() and cleanup() around each data row, but initTestCase() once for the whole
// run. Every test below therefore enters its own meeting, while the settings and the services live
// on from row to row. A test that depends on a setting has to set it, and one that adds a device
// the settings would remember has to take it away again.
class TestKivoRoomWindowDevices : public QObject
{
    Q_OBJECT

private:
    // Holds the deployment used by initTestCase(). As a member it lives as long as the test
    // object, so the directory stays in place for all rows and is removed at the end.
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // Qt must know the engine's types before they can travel in queued signals or be recorded
        // by a QSignalSpy, so this comes ahead of any meeting.
        KivoRoomEngine::registerMetaType();
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\n"));
        // The settings controller and its window are reached through this service, in cleanup() as
        // well as in the tests.
        QVERIFY(KivoTestStart::startAppMiscService());
        // Has to happen here at the latest: the _data functions build their rows from the kText_
        // texts, and Qt Test calls them after initTestCase().
        initUiTexts();
    }

    void init()
    {
        // Starts the row without notices, dialogs or other test state left by the row before.
        KivoUtilsTesting::reset();
        // Named before a test enters its meeting, because the tests look up the window's central
        // tools by name. QFINDTESTDATA gives an empty string and a warning when the file is not
        // found.
        KivoUtilsTesting::setToolConfigurationFile("room_central_tool", QFINDTESTDATA("data/room_central_tool.json"));
    }

    // Runs also after a row that failed half-way, so a settings window left open or a meeting
    // still going cannot reach into the next row.
    void cleanup()
    {
        if (KivoSettingsController *settings = KivoCoreService::instance()->appMiscService()->settingsController()) {
            settings->closeMainView();
        }
        KivoTestRoom::leave();
    }

    // Code -6 means there is no such device and has a text of its own for each kind. The other
    // codes, negative or positive, are put into the failure text, as -5 is into the camera's. The
    // speaker rows leave the tool tip empty, because no mark is expected for a speaker.
    void deviceErrorsMarkTheToolAndTellTheUser_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("no camera") << "camera" << -6 << "!" + kText_device_camera_empty_tip << kText_camera_error;
        QTest::newRow("no microphone") << "microphone" << -6 << "!" + kText_device_microphone_empty_tip
                                       << kText_microphone_error;
        QTest::newRow("no speaker") << "speaker" << -6 << "!" + kText_device_speaker_empty_tip << QString();
        QTest::newRow("camera failure") << "camera" << -5 << "!" + kText_camera_open_close_failed_p.arg("-5")
                                        << kText_camera_error;
        QTest::newRow("microphone failure") << "microphone" << 12 << "!" + kText_mic_open_close_failed_p.arg("12")
                                            << kText_microphone_error;
        QTest::newRow("speaker failure") << "speaker" << -2 << "!" + kText_speaker_open_close_failed_p.arg("-2")
                                         << QString();
    }

    void deviceErrorsMarkTheToolAndTellTheUser()
    {
        QFETCH(QString, device);
        QFETCH(int, code);
        QFETCH(QString, notice);
        QFETCH(QString, toolTip);
        KivoRoomWindowController *window = enterWithDevices(1);
        QVERIFY(window);
        KivoRoomWindow *frame = window->roomWindow();
        // Entering and plugging may have shown notices of their own; the comparison below allows
        // exactly one.
        KivoUtilsTesting::clearNotices();

        auto media = mediaFace();
        media->deviceError(device, code);
        // The error arrives through the event loop, so this line waits; once the notice is there,
        // the marks can be read at once. In the speaker rows both marks are expected to be false,
        // so a speaker error must not mark either of the other tools.
        QTRY_COMPARE(notices(), QStringList{notice});
        QCOMPARE(frame->cameraDeviceError(), device == "camera");
        QCOMPARE(frame->microphoneDeviceError(), device == "microphone");
        // Tools are named after their device: "camera" leads to "camera_device".
        const QString tool = device + "_device";
        if (!toolTip.isEmpty())
            QCOMPARE(toolAction(window, tool)->toolTip(), toolTip);

        // Choosing another device, or the device manager forgetting its errors, clears the mark.
        if (device == "camera")
            window->onCurrentCameraChanged(QString());
        else
            media->resetDeviceErrors();
        QTRY_VERIFY(!frame->cameraDeviceError() && !frame->microphoneDeviceError());
        // Taking the mark away is silent: the one notice is still that of the error.
        QCOMPARE(notices().size(), 1);

        // Sound heard from the own stream clears a microphone mark while a speaker is there.
        if (device == "microphone") {
            // The mark was cleared above, so the error is reported again. The sound levels are
            // then handed straight to the controller: level 0 with false leaves the mark, level 20
            // with true clears it within the call. Since enterWithDevices() made the own stream
            // silent, no real sound can clear it in between.
            media->deviceError(device, code);
            QTRY_VERIFY(frame->microphoneDeviceError());
            window->onSelfSoundLevelChanged(0, false);
            QVERIFY(frame->microphoneDeviceError());
            window->onSelfSoundLevelChanged(20, true);
            QVERIFY(!frame->microphoneDeviceError());
        }
    }

    void withoutMicrophoneTheOwnMemberStaysMuted_data()
    {
        QTest::addColumn<bool>("machineListsNone");
        QTest::addColumn<bool>("atJoin");
        // The system's devices left out of the lists, or a machine whose sound system lists no
        // microphone at all (no stand-in counts as one); lost while speaking, or never there.
        QTest::newRow("lost, system devices left out") << false << false;
        QTest::newRow("lost, the machine lists none") << true << false;
        QTest::newRow("none at the join") << true << true;
    }

    void withoutMicrophoneTheOwnMemberStaysMuted()
    {
        QFETCH(bool, machineListsNone);
        QFETCH(bool, atJoin);
        // The machine loses its only microphone while the own member speaks, or joins without
        // one: the member is muted (the tool shows it), and unmuting says why it cannot be until
        // one is plugged.
        KivoRoomWindowController *window = nullptr;
        // Neither way hides a plugged microphone: mic-1 still has to be unplugged for the loss,
        // and mic-2 counts as a microphone later on in all three rows.
        auto noMicrophone = [machineListsNone](KivoRoomEngineMediaTesting *media) {
            if (machineListsNone)
                media->setAudioDeviceListing([] { return KivoAudioDeviceList(); });
            else
                media->hideSystemDevices(QStringLiteral("microphone"), true);
        };
        if (atJoin) {
            // Entered with false, and phases 1 and 3 are loaded by hand below, so that the window
            // first meets the devices when the machine already has no microphone. The camera and
            // the speaker are plugged as usual, which leaves the microphone as the one thing
            // amiss.
            window = KivoTestRoomWindow::enter(1, false);
            QVERIFY(window);
            auto media = mediaFace();
            media->plugDevice(QStringLiteral("camera"), QStringLiteral("cam-1"), QStringLiteral("Desk camera"));
            media->plugDevice(QStringLiteral("speaker"), QStringLiteral("spk-1"), QStringLiteral("Desk speaker"));
            noMicrophone(media.get());
            // Loading earlier could still find a system microphone in the list, and the row would
            // no longer test a join without one.
            QVERIFY(KivoRoomEngineMediaTesting::waitForAudioListings());
            QTRY_VERIFY(KivoTestRoom::engine()->deviceManager()->microphoneList().isEmpty());
            KivoTestRoomWindow::load(window, 1, 0);
            KivoTestRoomWindow::load(window, 3, 0);
        } else {
            window = enterWithDevices(1);
            QVERIFY(window);
            // The member has to be speaking first, or the mute expected after the loss could
            // simply be the state it started in. A checked microphone tool stands for muted, an
            // unchecked one for speaking.
            if (self()->isMuted())
                self()->setMute(false);
            QTRY_VERIFY(!self()->isMuted());
            QTRY_VERIFY(!toolAction(window, "microphone_device")->isChecked());
        }
        KivoRoomWindow *frame = window->roomWindow();
        QAction *tool = toolAction(window, "microphone_device");
        QVERIFY(tool);
        // Drops what the loading or entering has shown, so that the list compared after the click
        // holds the click's notice alone. In the two "lost" rows the unplugging comes after this,
        // so it must not add a notice of its own.
        KivoUtilsTesting::clearNotices();

        auto media = mediaFace();
        // The system's microphones go before mic-1. The other way round, one of them could step in
        // for the unplugged device and the machine would not be without a microphone.
        if (!atJoin) {
            noMicrophone(media.get());
            media->unplugDevice(QStringLiteral("microphone"), QStringLiteral("mic-1"));
        }
        // The mute follows the loss through the event loop, and the tool follows the mute, hence
        // the two waits. By then the mark must be set as well.
        QTRY_VERIFY(self()->isMuted());
        QTRY_VERIFY(tool->isChecked());
        QVERIFY(frame->microphoneDeviceError());
        // The settings say the same: no microphone.
        QTRY_VERIFY(kivoSettingsModel()->availableMicrophones().isEmpty());

        KivoToolButton *button = frame->centralToolButton("microphone_device");
        // The click asks to unmute. It must end in the notice about the missing microphone and
        // leave both the member and the tool muted.
        button->click();
        QTRY_COMPARE(notices(), QStringList{"!" + kText_device_microphone_empty_tip});
        QVERIFY(self()->isMuted());
        QVERIFY(tool->isChecked());
        // Unmuted by the meeting itself (the join's choice, the host): muted again.
        self()->setMute(false);
        QTRY_VERIFY(self()->isMuted());

        // With a microphone again the member may speak; it was not unmuted behind its back.
        media->plugDevice(QStringLiteral("microphone"), QStringLiteral("mic-2"), QStringLiteral("Headset"));
        // Waits until the settings know the headset, since the click below can only unmute once a
        // microphone is there. The check for muted in between has to come before that click.
        QTRY_VERIFY(!kivoSettingsModel()->availableMicrophones().isEmpty());
        QVERIFY(self()->isMuted());
        button->click();
        QTRY_VERIFY(!self()->isMuted());

        // The headset goes with this meeting's machine: the settings forget it before the next.
        media->unplugDevice(QStringLiteral("microphone"), QStringLiteral("mic-2"));
        QTRY_VERIFY(kivoSettingsModel()->availableMicrophones().isEmpty());
    }

    // The button is left empty where the settings window is open: no dialog comes there, and the
    // test returns before it would click one. The other rows take both answers for each device, as
    // both must switch it off.
    void deniedAccessAsksAndSwitchesTheDeviceOff_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("settingsVisible");
        const QString camera = "room_dialog_camera_privacy";
        const QString microphone = "room_dialog_microphone_privacy";
        QTest::newRow("camera, cancel") << "camera" << camera << kText_cancel << false;
        QTest::newRow("camera, settings") << "camera" << camera << kText_device_privacy_setting_button << false;
        QTest::newRow("microphone, cancel") << "microphone" << microphone << kText_cancel << false;
        QTest::newRow("microphone, settings") << "microphone" << microphone << kText_device_privacy_setting_button
                                              << false;
        QTest::newRow("camera, settings window open") << "camera" << camera << QString() << true;
        QTest::newRow("microphone, settings window open") << "microphone" << microphone << QString() << true;
    }

    void deniedAccessAsksAndSwitchesTheDeviceOff()
    {
        QFETCH(QString, device);
        QFETCH(QString, dialog);
        QFETCH(QString, button);
        QFETCH(bool, settingsVisible);
        KivoRoomWindowController *window = enterWithDevices(1);
        QVERIFY(window);
        const bool camera = device == "camera";
        // Both devices are on before the denial, so finding one off at the end is the work of the
        // answer, and finding both on with the settings window open shows that nothing was
        // switched.
        self()->enableVideo(true);
        self()->setMute(false);
        if (settingsVisible)
            KivoCoreService::instance()->appMiscService()->settingsController()->mainView()->show();
        KivoUtilsTesting::clearNotices();

        auto media = mediaFace();
        // Code -3 is denied access. It marks the tool like other errors, but leads to a question
        // with two buttons.
        media->deviceError(device, -3);
        QTRY_COMPARE(camera ? window->roomWindow()->cameraDeviceError() : window->roomWindow()->microphoneDeviceError(),
                     true);
        // With the settings window visible the mark is all that happens: no question, and both
        // camera and microphone stay on.
        if (settingsVisible) {
            QCOMPARE(dialogsNamed(dialog), 0);
            QVERIFY(self()->isVideoEnabled() && !self()->isMuted());
            return;
        }
        QCOMPARE(dialogsNamed(dialog), 1);
        const KivoNoticeRecord shown = KivoUtilsTesting::notices("dialog").constLast();
        QCOMPARE(shown.text, camera ? kText_device_camera_privacy_tip_win : kText_device_microphone_privacy_tip_win);
        QCOMPARE(shown.buttons, (QStringList{kText_cancel, kText_device_privacy_setting_button}));

        // A second denial while the question is open asks nothing more.
        QSignalSpy reported(KivoTestRoom::engine()->deviceManager(), &KivoDeviceManager::deviceError);
        media->deviceError(device, -3);
        QVERIFY(reported.wait(10000));
        QCoreApplication::processEvents();
        QCOMPARE(dialogsNamed(dialog), 1);

        // Either answer switches the device off (nothing else happens off Windows).
        QVERIFY(KivoUtilsTesting::clickDialogButton(dialog, button, window->mainView(false)));
        if (camera)
            QVERIFY(!self()->isVideoEnabled());
        else
            QVERIFY(self()->isMuted());

        // Switching the device while its access is denied shows no notice.
        KivoUtilsTesting::clearNotices();
        if (camera)
            self()->enableVideo(true);
        else
            self()->setMute(false);
        // Handlers queued by the switch run here, so an empty list means that no notice came and
        // not that one is still on its way.
        QCoreApplication::processEvents();
        QVERIFY(notices().isEmpty());
    }

    // With automatic gain, volume 0 is just a level: the microphone stays enabled, its tool stays
    // unchecked and no notice comes. In the other two rows volume 0 also means off.
    void volumesFromTheToolsSwitchTheDevices_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<bool>("agc");
        QTest::addColumn<bool>("switches");
        QTest::newRow("speaker") << "speaker_device" << false << true;
        QTest::newRow("microphone") << "microphone_device" << false << true;
        QTest::newRow("microphone with automatic gain") << "microphone_device" << true << false;
    }

    void volumesFromTheToolsSwitchTheDevices()
    {
        QFETCH(QString, tool);
        QFETCH(bool, agc);
        QFETCH(bool, switches);
        KivoSettingsModel *settings = kivoSettingsModel();
        const bool speaker = tool == "speaker_device";
        // Both lambdas read the settings again on each call, so the same check works before and
        // after a change, for the speaker and the microphone alike.
        auto enabled = [&]() { return speaker ? settings->isSpeakerEnabled() : settings->isMicrophoneEnabled(); };
        auto volume = [&]() { return speaker ? settings->currentSpeakerVolume() : settings->currentMicrophoneVolume(); };
        // The microphone is on in the meeting too: the tool shows the meeting's state.
        KivoRoomEngineTesting::instance()->setSelfState({{QStringLiteral("muted"), false}});
        KivoRoomWindowController *window = enterWithDevices(1);
        QVERIFY(window);
        // The settings outlive a meeting, so the row sets gain, switch and volume itself and does
        // not rely on what an earlier row left. A start volume of 50 differs from both 0 and 40
        // used below, so each step is a real change.
        settings->enableMicrophoneAGC_fromui(agc);
        if (speaker) {
            settings->enableSpeaker(true);
            settings->setCurrentSpeakerVolume_fromui(50);
        } else {
            settings->enableMicrophone(true);
            settings->setCurrentMicrophoneVolume_fromui(50);
        }
        QAction *action = toolAction(window, tool);
        QVERIFY(action);
        // The tool follows the settings' volume.
        QTRY_COMPARE(action->data().toInt(), 50);
        // Unchecked means that the device is on, so the checks below start from the "on" state.
        QVERIFY(!action->isChecked());
        // The microphone's hover property is the opposite of automatic gain: false when the gain
        // is automatic, true otherwise.
        if (!speaker)
            QCOMPARE(action->property("menu_hover_detected_enabled").toBool(), !agc);
        KivoUtilsTesting::clearNotices();

        // Volume 0 from the tool's slider switches the device off and checks the tool.
        action->setData(0);
        // QAction::setData() emits changed() within the call, and the results are expected right
        // after it without waiting. For the speaker, 0 gives volume 0, disabled, checked and one
        // notice; with automatic gain it gives volume 0 and leaves the rest as it was.
        QCOMPARE(volume(), 0);
        QCOMPARE(enabled(), !switches);
        QCOMPARE(action->isChecked(), switches);
        if (switches)
            QCOMPARE(notices(), QStringList{speaker ? kText_turn_off_speaker : kText_turn_off_mic});

        // A volume again switches it on.
        action->setData(40);
        QCOMPARE(volume(), 40);
        QVERIFY(enabled());
        QVERIFY(!action->isChecked());
        // The notice about switching off still stands first in the list, so the last one is
        // compared.
        if (switches)
            QCOMPARE(notices().constLast(), speaker ? kText_turn_on_speaker : kText_turn_on_mic);
    }

    // A click on the camera tool's mask has three outcomes: for role 2 it is refused with a
    // notice, for role 4 it switches the camera, and for role 1 it does nothing at all, which is
    // why that row has neither a notice nor a switch.
    void lockedDevicesByRole_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("cameraNotice");
        QTest::addColumn<bool>("switched");
        QTest::newRow("attendee") << 2 << kText_all_attendee_not_allow_camera_on_by_host << false;
        QTest::newRow("assistant") << 4 << kText_turn_on_camera << true;
        QTest::newRow("host") << 1 << QString() << false;
    }

    void lockedDevicesByRole()
    {
        QFETCH(int, role);
        QFETCH(QString, cameraNotice);
        QFETCH(bool, switched);
        KivoRoomWindowController *window = enterWithDevices(role);
        QVERIFY(window);
        KivoToolButton *camera = window->roomWindow()->centralToolButton("camera_device");
        KivoToolButton *microphone = window->roomWindow()->centralToolButton("microphone_device");
        QVERIFY(camera && microphone);
        // Counts how often the member's video action is triggered, whatever state it ends in, so a
        // click handled twice shows up even if the camera ends up as it was.
        QSignalSpy video(self()->action(kKivoUserVideoAction).data(), &QAction::triggered);
        KivoUtilsTesting::clearNotices();

        // Emitting the signal directly makes the test independent of whether the mask is on
        // screen.
        emit camera->maskClicked();
        QCOMPARE(notices(), cameraNotice.isEmpty() ? QStringList() : QStringList{cameraNotice});
        QCOMPARE(video.count(), switched ? 1 : 0);
        if (role == 2) {
            emit microphone->maskClicked();
            QCOMPARE(notices().constLast(), kText_all_attendee_not_allow_mic_on_by_host);
        }

        // Building the bindings again does not double them.
        KivoTestRoomWindow::load(window, 1, 0);
        KivoUtilsTesting::clearNotices();
        emit camera->maskClicked();
        // The assistant's first click turned the camera on, so this one turns it off and brings
        // the count to 2. A doubled binding would trigger twice and give 3, and an attendee would
        // get the same notice twice.
        const QString again = switched ? kText_turn_off_camera : cameraNotice;
        QCOMPARE(notices(), again.isEmpty() ? QStringList() : QStringList{again});
        QCOMPARE(video.count(), switched ? 2 : 0);
    }

    // The column "allowed" is the room's state before the attempt, and triggering the control
    // tries to reverse it. With the permission given, taking it back fails; with it locked, giving
    // it fails. That decides which of the two notices a row expects.
    void failedRoomControlsAreReported_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("roomSwitch");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QByteArray>("failure");
        QTest::addColumn<QString>("notice");
        // The failure signals go into a column as text, so one test body can spy on any of the
        // three. Such a signature is matched at run time and has to agree with the signal's name
        // letter for letter, "Micrphone" included.
        const QByteArray camera = SIGNAL(allowControlCameraFailed(int));
        const QByteArray microphone = SIGNAL(allowControlMicrphoneFailed(int));
        const QByteArray chat = SIGNAL(allowControlChatFailed(int));
        QTest::newRow("camera, allowed") << kKivoRoomControlAllowControlVideoManually << "allow_control_camera" << true
                                         << camera << kText_control_cancel_allow_on_camera_failed;
        QTest::newRow("camera, locked") << kKivoRoomControlAllowControlVideoManually << "allow_control_camera" << false
                                        << camera << kText_control_allow_on_camera_failed;
        QTest::newRow("microphone, allowed") << kKivoRoomControlAllowControlAudioManually
                                             << "allow_control_microphone" << true << microphone
                                             << kText_control_cancel_allow_on_mic_failed;
        QTest::newRow("microphone, locked") << kKivoRoomControlAllowControlAudioManually
                                            << "allow_control_microphone" << false << microphone
                                            << kText_control_allow_on_mic_failed;
        QTest::newRow("chat, allowed") << kKivoRoomControlEnableTalk << "allow_control_chat" << true << chat
                                       << kText_control_cancel_allow_on_chat_failed;
        QTest::newRow("chat, locked") << kKivoRoomControlEnableTalk << "allow_control_chat" << false << chat
                                      << kText_control_allow_on_chat_failed;
    }

    void failedRoomControlsAreReported()
    {
        QFETCH(QString, control);
        QFETCH(QString, roomSwitch);
        QFETCH(bool, allowed);
        QFETCH(QByteArray, failure);
        QFETCH(QString, notice);
        // Set before entering, so that the room has this state from the start and the control is
        // triggered from it.
        KivoRoomEngineTesting::instance()->setRoomSwitch(roomSwitch, allowed);
        // An attendee may not change room-wide controls: the engine refuses.
        KivoRoomWindowController *window = enterWithDevices(2);
        QVERIFY(window);
        // Holding the shared pointer keeps the room model alive through the unload below, after
        // which it is still used.
        QSharedPointer<KivoRoomModelQt> room = KivoTestRoom::engine()->roomManager()->currentRoom();
        KivoUtilsTesting::clearNotices();
        room->action(control)->trigger();
        QTRY_COMPARE(notices(), QStringList{notice});

        // The host switching chat is told so; after unload nothing more is reported.
        if (control == kKivoRoomControlEnableTalk) {
            // The host's change is the opposite of the state the row began with: a row with chat
            // allowed gets false here and expects the text about chat being disabled.
            KivoRoomEngineTesting::instance()->injectAllowControlChat(!allowed);
            QTRY_COMPARE(notices().constLast(),
                         allowed ? kText_chat_disabled_by_host_tips : kText_chat_enabled_by_host_tips);
        }
        KivoUtilsTesting::clearNotices();
        // Runs the three phases in order, as the window must have given up its connections to the
        // room by the end of them.
        for (int phase = 1; phase <= 3; ++phase)
            window->privateController()->unload(1, 0, phase);
        // Waiting for the failure itself is what gives the empty list its meaning: the attempt was
        // made and refused again, and the window no longer answers to it.
        QSignalSpy failed(room.data(), failure.constData());
        room->action(control)->trigger();
        QVERIFY(failed.wait(10000));
        QVERIFY(notices().isEmpty());
    }

    void cameraMenuVisibilityShowsOnItsTool()
    {
        KivoRoomWindowController *window = enterWithDevices(1);
        QVERIFY(window);
        KivoToolButton *button = window->roomWindow()->centralToolButton("camera_device_extern");
        QVERIFY(button && button->defaultAction());
        // The tool's checked state goes on and off again below, yet this spy must stay at 0:
        // showing the menu's visibility must not look like a user toggling the tool.
        QSignalSpy toggled(button->defaultAction(), &QAction::toggled);
        auto *menu = KivoCoreService::instance()->roomService()->roomControllerManager()
                         ->controller<KivoCameraMenuController>(true);
        QWidget *view = menu->mainView(true);
        view->show();
        QTRY_VERIFY(button->defaultAction()->isChecked());
        QCOMPARE(button->iconName(), QString("general_down_arrow"));
        view->hide();
        QTRY_VERIFY(!button->defaultAction()->isChecked());
        QCOMPARE(button->iconName(), QString("general_up_arrow"));
        QCOMPARE(toggled.count(), 0);
    }

    void deviceMenuSettingsOpenTheAudioPage_data()
    {
        QTest::addColumn<bool>("microphone");
        QTest::newRow("microphone menu") << true;
        QTest::newRow("speaker menu") << false;
    }

    void deviceMenuSettingsOpenTheAudioPage()
    {
        // The settings button of a device menu (the window's request) opens the settings window on
        // its audio page, whatever page it was left on.
        QFETCH(bool, microphone);
        KivoRoomWindowController *window = enterWithDevices(1);
        QVERIFY(window);
        KivoSettingsController *settings = KivoCoreService::instance()->appMiscService()->settingsController();
        QVERIFY(settings && settings->mainView());
        // Left on another page first, so that ending on the audio page can only be the work of the
        // request.
        settings->container()->setCurrentPage(kKivoSettingsPageCamera);
        if (microphone)
            emit window->roomWindow()->micSettingPageRequest();
        else
            emit window->roomWindow()->speakerSettingPageRequest();
        QTRY_VERIFY(settings->mainView()->isVisible());
        QCOMPARE(settings->container()->currentPageId(), kKivoSettingsPageAudio);
        // cleanup() closes the window too, for a row that fails before it gets here.
        settings->closeMainView();
    }

    // The waiting room needs both an attendee (role 2) and a room that supports it; the other two
    // rows each lack one of these.
    void waitingRoomOnlyForAttendees_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("support");
        QTest::addColumn<bool>("waits");
        QTest::newRow("attendee") << 2 << true << true;
        QTest::newRow("attendee, no waiting room") << 2 << false << false;
        QTest::newRow("host") << 1 << true << false;
    }

    void waitingRoomOnlyForAttendees()
    {
        QFETCH(int, role);
        QFETCH(bool, support);
        QFETCH(bool, waits);
        KivoRoomEngineTesting::instance()->setRoomSwitch(QStringLiteral("support_wait"), support);
        // The member was let in before (an attendee entering a room with a waiting room waits);
        // the room moves it into the waiting room and back.
        KivoRoomEngineTesting::instance()->setSelfWaitState(0);
        KivoRoomWindowController *window = enterWithDevices(role);
        QVERIFY(window);
        KivoRoomWaitingView *waiting = window->roomWindow()->waitingView();
        // isHidden() tells the view's own state, while isVisible() would also be false whenever a
        // parent is not shown.
        QVERIFY(waiting->isHidden());
        // The same move is sent in all three rows, and the two that do not wait must ignore it.
        // The view is checked without waiting, so the change has to take effect within the call.
        KivoRoomEngineTesting::instance()->injectWaitingRoom(true);
        QCOMPARE(!waiting->isHidden(), waits);
        KivoRoomEngineTesting::instance()->injectWaitingRoom(false);
        QVERIFY(waiting->isHidden());
    }
};

// Supplies main() with the application object that the widgets need. The moc file is included
// below it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestKivoRoomWindowDevices)
#include "tst_kivoroomwindowdevices.moc"
