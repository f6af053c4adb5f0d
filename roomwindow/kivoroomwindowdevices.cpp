/*
 * Turns device events into error marks, notices and mute changes for one meeting window.
 * connectErrorState wires the settings, the device manager, the room window and the own user to
 * slots of the controller q, which also shows the notices, while w gives access to the room window
 * and the tool model. Volumes travel both ways between a tool action's data and the settings, and
 * equality tests on both sides keep that exchange from circling. connectEnableState deals apart
 * from this with clicks on masked buttons. User, stream and tool actions are looked up when a
 * connect method runs, so what does not exist at that moment stays unconnected by that call.
 */
#include "roomwindow/kivoroomwindowdevices.h"

#include "app/kivomeetingtools.h"
#include "app/kivouitexts.h"
#include "chat/kivomemberlistcontroller.h"
#include "platform/kivoroomengine/kivodevicemanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivotoolelementlist.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/oscompat/kivolog.h"
#include "room/kivoroomcontrollermanager.h"
#include "roomwindow/kivoroomwindow.h"
#include "roomwindow/kivoroomwindowcontext.h"
#include "roomwindow/kivoroomwindowcontroller.h"
#include "roomwindow/kivoroomwindowcontrollerprivate.h"
#include "settings/kivosettingscontainer.h"
#include "settings/kivosettingscontroller.h"
#include "settings/kivosettingsmodel.h"

#include <QAction>
#include <QDesktopServices>
#include <QOperatingSystemVersion>
#include <QUrl>

using namespace KivoRoomWindowContext;

namespace {
const char *const kModule = "RoomWindow";

// No microphone, as the settings list them and as the engine finds them (none it could open).
bool microphoneMissing()
{
    KivoSettingsModel *settings = kivoSettingsModel();
    KivoDeviceManager *devices = deviceManager();
    // Both lists must be empty: one microphone in either of them counts as present. Without
    // settings the answer is false, so nobody is muted for lack of knowledge; without a device
    // manager the settings' list decides alone.
    return settings && settings->availableMicrophones().isEmpty() && (!devices || devices->microphoneList().isEmpty());
}
} // namespace

// Neither pointer is owned, and both are used without null tests. The lambdas connected below
// capture this object while their context is q, so it has to live as long as those connections do.
KivoRoomWindowDevices::KivoRoomWindowDevices(KivoRoomWindowController *owner, KivoRoomWindowControllerPrivate *window)
    : q(owner)
    , w(window)
{
}

void KivoRoomWindowDevices::connectErrorState()
{
    // Lines of the window controller's operation.
    constexpr const char *kOperation = "KivoRoomWindowControllerPrivate::connectDeviceErrorStateForTool";
    KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation, "[%s][%s] entry");
    KivoSettingsModel *settings = kivoSettingsModel();
    KivoDeviceManager *devices = deviceManager();
    // The unique flag keeps a second call from doubling these connections. Qt honours it for
    // member function slots but not for lambdas, which is why the tool actions further down are
    // disconnected first. Queued delivery runs the slot from the event loop, after the emitting
    // code has returned.
    const auto queued = Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection);
    if (settings) {
        QObject::connect(settings, &KivoSettingsModel::currentCameraChanged, q,
                         &KivoRoomWindowController::onCurrentCameraChanged, queued);
        QObject::connect(settings, &KivoSettingsModel::currentMicrophoneChanged, q,
                         &KivoRoomWindowController::onCurrentMicrophoneChanged, queued);
    }
    if (devices) {
        QObject::connect(devices, &KivoDeviceManager::deviceErrorStateReset, q,
                         &KivoRoomWindowController::onDeviceErrorStateReset, queued);
        QObject::connect(devices, &KivoDeviceManager::deviceError, q, &KivoRoomWindowController::onDeviceError,
                         queued);
    }
    if (w->roomWindow) {
        // Errors the window reports itself enter the same slot as those of the device manager, so
        // marks and notices follow one path.
        QObject::connect(w->roomWindow.data(), &KivoRoomWindow::customDeviceError, q,
                         &KivoRoomWindowController::onDeviceError, queued);
    }
    const QSharedPointer<KivoUserModelQt> self = currentUser();
    if (const StreamModel stream = self ? self->stream(true) : StreamModel()) {
        // The unique flag alone leaves the type at AutoConnection, so within one thread this slot
        // runs inside the emit, unlike the queued ones above.
        QObject::connect(stream.data(), &KivoStreamModelQt::soundLevelChanged, q,
                         &KivoRoomWindowController::onSelfSoundLevelChanged, Qt::UniqueConnection);
    }

    if (w->roomWindow && settings) {
        // The signals report only later changes, so the starting marks are set by hand. They are
        // set outright: a listed camera clears an earlier mark here, whereas onCameraStateChanged
        // keeps it.
        w->roomWindow->setCameraDeviceError(settings->availableCameras().isEmpty());
        w->roomWindow->setMicrophoneDeviceError(settings->availableMicrophones().isEmpty());
        w->roomWindow->setSpeakerDeviceError(settings->availableSpeakers().isEmpty());
    }
    // Covers a machine that has no microphone from the start, for which no state change needs to
    // arrive.
    followMicrophonePresence();
    if (self) {
        // Unmuted by the meeting (the join's microphone choice, the host) while the machine has no
        // microphone: muted again, nothing can be heard anyway.
        QObject::connect(self.data(), &KivoUserModelQt::muteStateChanged, q,
                         [this](QSharedPointer<KivoUserModelQt>, bool muted) {
                             // A report with muted true ends here, so the mute made by
                             // followMicrophonePresence cannot set off another round.
                             if (!muted)
                                 followMicrophonePresence();
                         },
                         Qt::QueuedConnection);
    }
    if (devices) {
        QObject::connect(devices, &KivoDeviceManager::cameraStateChanged, q,
                         &KivoRoomWindowController::onCameraStateChanged, Qt::UniqueConnection);
        QObject::connect(devices, &KivoDeviceManager::microphoneStateChanged, q,
                         &KivoRoomWindowController::onMicrophoneStateChanged, Qt::UniqueConnection);
        QObject::connect(devices, &KivoDeviceManager::speakerStateChanged, q,
                         &KivoRoomWindowController::onSpeakerStateChanged, Qt::UniqueConnection);
    }

    // What follows hangs on the tool model; the connections and marks made above stay in force
    // without it.
    if (!w->centralTools) {
        KIVO_LOG_FOR(KivoLogLevel::Warn, kModule, kOperation, "[WARN][%s][%s] lost tool model now");
        return;
    }

    if (const QSharedPointer<QAction> video = self ? self->action(kKivoUserVideoAction) : nullptr) {
        // Cuts everything this action had connected to q, whatever the signal, so that a repeated
        // call does not show the notice twice. A connection from the action to q made elsewhere
        // beforehand is lost as well.
        QObject::disconnect(video.data(), nullptr, q, nullptr);
        QObject::connect(video.data(), &QAction::toggled, q, [this](bool checked) {
            // After a denial by the system the on/off notice is left out; onDeviceError puts the
            // privacy question for that case.
            if (lastDeviceError(kDeviceCamera) == kDevicePrivacyDenied)
                return;
            q->showTextHUD(checked ? kText_turn_on_camera : kText_turn_off_camera, false);
        });
    }

    if (const QSharedPointer<QAction> speaker = w->centralTools->action(kKivoToolSpeakerDevice)) {
        QAction *action = speaker.data();
        QObject::disconnect(action, nullptr, q, nullptr);
        QObject::connect(action, &QAction::toggled, q, [this](bool checked) {
            // Checked means off for the speaker and the microphone, the reverse of the camera
            // action above: the volume handler below checks the action when the volume falls to 0.
            q->showTextHUD(checked ? kText_turn_off_speaker : kText_turn_on_speaker, false);
        });
        // QAction::changed has no argument and fires for text, icon, check state and data alike,
        // so the handler has to find out itself whether the volume moved. It may hold the bare
        // pointer because the action is the sender, and the connection ends with it.
        QObject::connect(action, &QAction::changed, q, [action]() {
            KivoSettingsModel *model = kivoSettingsModel();
            if (!model)
                return;
            const int volume = action->data().toInt();
            const int current = model->currentSpeakerVolume();
            // Equal values mean that another property changed or that the volume has just come
            // from the settings; going on would send it back to where it came from. A current
            // volume of -1 also blocks the write.
            if (volume == current || current == -1)
                return;
            // For example, going from 30 to 0 with the speaker enabled disables it, stores 0 and
            // checks the action; going from 0 to 20 with it disabled enables it, stores 20 and
            // clears the check.
            const bool muted = volume <= 0;
            const bool enabled = model->isSpeakerEnabled();
            if (muted && enabled)
                model->enableSpeaker(false);
            else if (!muted && !enabled)
                model->enableSpeaker(true);
            // Stored before the check state changes, because setChecked emits changed again from
            // within this handler. The nested call then finds equal volumes and returns, provided
            // the settings already hold the new value.
            model->setCurrentSpeakerVolume(volume);
            if (action->isChecked() != muted)
                action->setChecked(muted);
        });
        if (settings) {
            // A lambda from an earlier call may guard an older action, so it is removed before the
            // new one is connected. This also cuts any other connection of this signal to q.
            QObject::disconnect(settings, &KivoSettingsModel::currentSpeakerVolumeChanged, q, nullptr);
            QObject::connect(settings, &KivoSettingsModel::currentSpeakerVolumeChanged, q,
                             [guard = QPointer<QAction>(action)](QString, int volume) {
                                 // A QVariant that was never set reads as 0 through toInt(), so a
                                 // reported volume of 0 would look already stored. The isValid()
                                 // test lets that first 0 through. The guard is needed because
                                 // here the settings are the sender and may outlive the action.
                                 if (guard && (guard->data().toInt() != volume || !guard->data().isValid()))
                                     guard->setData(volume);
                             });
            // Gives the action its first volume. The changed signal this raises reaches the
            // handler connected above, which sees equal volumes and writes nothing back.
            action->setData(settings->currentSpeakerVolume());
        }
    }

    if (const QSharedPointer<QAction> microphone = w->centralTools->action(kKivoToolMicrophoneDevice)) {
        QAction *action = microphone.data();
        QObject::disconnect(action, nullptr, q, nullptr);
        QObject::connect(action, &QAction::toggled, q, [this](bool checked) {
            if (lastDeviceError(kDeviceMicrophone) == kDevicePrivacyDenied)
                return;
            // Without a microphone the unmute is refused, and the notice says why instead.
            if (!checked && microphoneMissing())
                return;
            q->showTextHUD(checked ? kText_turn_off_mic : kText_turn_on_mic, false);
        });
        // Works like the speaker's handler, except that automatic gain control can take the on/off
        // switch out of it.
        QObject::connect(action, &QAction::changed, q, [action]() {
            KivoSettingsModel *model = kivoSettingsModel();
            if (!model)
                return;
            const int volume = action->data().toInt();
            const int current = model->currentMicrophoneVolume();
            if (volume == current || current == -1)
                return;
            const bool muted = volume <= 0;
            // With automatic gain control the volume is only a preference: the switch stays.
            const bool automatic = model->isMicrophoneAGCEnabled();
            // For example, a move to 0 with automatic gain on only stores 0, and the microphone
            // stays enabled with the action's check untouched. With it off, the same move disables
            // the microphone and checks the action.
            if (!automatic) {
                const bool enabled = model->isMicrophoneEnabled();
                if (muted && enabled)
                    model->enableMicrophone(false);
                else if (!muted && !enabled)
                    model->enableMicrophone(true);
            }
            model->setCurrentMicrophoneVolume(volume);
            if (!automatic && action->isChecked() != muted)
                action->setChecked(muted);
        });
        if (settings) {
            QObject::disconnect(settings, &KivoSettingsModel::currentMicrophoneVolumeChanged, q, nullptr);
            QObject::connect(settings, &KivoSettingsModel::currentMicrophoneVolumeChanged, q,
                             [guard = QPointer<QAction>(action)](QString, int volume) {
                                 if (guard && (guard->data().toInt() != volume || !guard->data().isValid()))
                                     guard->setData(volume);
                             });
            QObject::disconnect(settings, &KivoSettingsModel::microphoneAGCStateChanged, q, nullptr);
            QObject::connect(settings, &KivoSettingsModel::microphoneAGCStateChanged, q,
                             [this, guard = QPointer<QAction>(action)](bool agc) {
                // The property is kept as the opposite of automatic gain: true only while the
                // volume is set by hand.
                if (guard)
                    guard->setProperty("menu_hover_detected_enabled", !agc);
                if (w->roomWindow)
                    w->roomWindow->setMicrophoneAGCChecked(agc);
            });
            action->setData(settings->currentMicrophoneVolume());
            // Starting value of the property, since the signal above reports only later switches.
            action->setProperty("menu_hover_detected_enabled", !settings->microphoneAGCAction()->isChecked());
        }
    }
}

void KivoRoomWindowDevices::connectEnableState()
{
    // Lines of the window controller's operation.
    constexpr const char *kOperation = "KivoRoomWindowControllerPrivate::connectDeviceEnableStateForTool";
    const QSharedPointer<KivoUserModelQt> self = currentUser();
    const int role = self ? self->role() : 0;
    // The role is taken once, at the time of this call, and decides whether the masks are wired at
    // all; the click handler below reads it anew.
    if (role == kMemberRoleHost || role == kMemberRoleAdministrator) {
        KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation,
                     "[%s][%s] host or admin always can control av device, ignore");
        return;
    }
    KivoRoomControllerManager *controllers = controllerManager();
    KivoMemberListController *members = controllers ? controllers->controller<KivoMemberListController>(true) : nullptr;
    if (!members || !w->roomWindow)
        return;
    // An assistant's click goes through; anybody else hears that the host keeps the device off.
    auto maskHandler = [this](const QString &actionName, const QString &notice) {
        // The strings are captured by value because the returned handler outlives this call and
        // its arguments.
        return [this, actionName, notice]() {
            // Looking the user up at click time lets a member who became assistant after the
            // wiring through without connecting again.
            const QSharedPointer<KivoUserModelQt> user = currentUser();
            if (user && user->role() == kMemberRoleAssistant) {
                if (const QSharedPointer<QAction> action = user->action(actionName))
                    action->trigger();
                // An assistant never gets the notice, even when the action was not found and the
                // click had no effect.
                return;
            }
            q->showTextHUD(notice, false);
        };
    };
    if (KivoToolButton *camera = w->roomWindow->centralToolButton(kKivoToolCameraDevice)) {
        // The member list controller receives the button for masking; a click on the mask comes
        // back through maskClicked.
        members->attachCameraMaskButton(camera);
        QObject::disconnect(camera, nullptr, q, nullptr);
        QObject::connect(camera, &KivoToolButton::maskClicked, q,
                         maskHandler(kKivoUserVideoAction, kText_all_attendee_not_allow_camera_on_by_host));
    }
    // The central tool and the separate switch button lead to the same mute action, so both get
    // the same mask and handler; either may be absent.
    for (KivoToolButton *microphone :
         {w->roomWindow->centralToolButton(kKivoToolMicrophoneDevice), w->roomWindow->microphoneSwitchButton()}) {
        if (!microphone)
            continue;
        members->attachMicrophoneMaskButton(microphone);
        QObject::disconnect(microphone, nullptr, q, nullptr);
        QObject::connect(microphone, &KivoToolButton::maskClicked, q,
                         maskHandler(kKivoUserMuteAction, kText_all_attendee_not_allow_mic_on_by_host));
    }
}

void KivoRoomWindowDevices::showPrivacyDialog(const QString &dialogName, const QString &title, const QString &text,
                                              std::function<void(bool settingsPressed)> callback)
{
    QWidget *view = q->mainView(false);
    if (!view)
        return;
    KivoSettingsController *settings = settingsController();
    // The settings window exists once its pages are built; it is not built here.
    QWidget *settingsView = settings && settings->container() ? settings->mainView() : nullptr;
    // The dialog's name is the key against duplicates: repeated errors of one device do not stack
    // questions. In these early returns the callback does not run, so the device keeps its state.
    if ((settingsView && settingsView->isVisible()) || KivoIndicatorWrapper::hasDialog(view, dialogName))
        return;
    KivoIndicatorWrapper::DialogParam param;
    param.titleText = title;
    param.dialogName = dialogName;
    const QString settingsButton = kText_device_privacy_setting_button;
    KivoIndicatorWrapper::showDialog(
        view, text, {kText_cancel, settingsButton},
        [callback, settingsButton](KivoToolButton *clicked, bool) {
            // Runs for cancel as well, because the caller turns the device off whatever the
            // answer. The pressed button is recognised by its text, and no button at all counts as
            // not choosing the settings.
            if (callback)
                callback(clicked && clicked->text() == settingsButton);
        },
        param);
}

void KivoRoomWindowDevices::onCameraMenuVisibleChanged(bool visible)
{
    KivoToolButton *button = w->roomWindow ? w->roomWindow->centralToolButton(kKivoToolCameraDeviceExtern) : nullptr;
    if (!button)
        return;
    if (QAction *action = button->defaultAction()) {
        // The check state only mirrors the menu here; with signals blocked, listeners of toggled
        // and changed do not take it for the user's choice.
        const QSignalBlocker blocker(action);
        action->setChecked(visible);
    }
    button->setIconName(visible ? QStringLiteral("general_down_arrow") : QStringLiteral("general_up_arrow"));
}

// Sets the mark first, then picks at most one reaction by code: 0 ends after clearing the mark, a
// missing device gets its own tip, a denial leads to the question, and other codes show a failure
// text.
void KivoRoomWindowDevices::onDeviceError(const QString &deviceName, int errorCode)
{
    if (!w->roomWindow)
        return;
    const bool camera = deviceName == kDeviceCamera;
    const bool microphone = deviceName == kDeviceMicrophone;
    // Only camera and microphone are marked from an error code; the speaker's mark follows the
    // settings' list through onSpeakerStateChanged.
    if (camera)
        w->roomWindow->setCameraDeviceError(errorCode != 0);
    else if (microphone)
        w->roomWindow->setMicrophoneDeviceError(errorCode != 0);
    if (errorCode == 0)
        return;
    if (errorCode == kDeviceMissing) {
        if (camera)
            q->showTextHUD(kText_device_camera_empty_tip, true);
        else if (microphone)
            q->showTextHUD(kText_device_microphone_empty_tip, true);
        else if (deviceName == kDeviceSpeaker)
            q->showTextHUD(kText_device_speaker_empty_tip, true);
        return;
    }
    if (errorCode == kDevicePrivacyDenied) {
        // The device goes off whatever the answer, so that the engine stops retrying it; the
        // system's privacy page exists on Windows 10 and later only.
        const bool systemPage = QOperatingSystemVersion::current() >= QOperatingSystemVersion::Windows10;
        // Only camera and microphone have a privacy question; a denial for another device name
        // ends here without a notice.
        if (camera) {
            showPrivacyDialog(QStringLiteral("room_dialog_camera_privacy"), kText_device_camera_privacy_title,
                                       kText_device_camera_privacy_tip_win, [systemPage](bool settingsPressed) {
                                           // The answer may come much later, so the user is
                                           // fetched again instead of being captured, and the
                                           // device is touched only if it is still on.
                                           const QSharedPointer<KivoUserModelQt> self = currentUser();
                                           if (self && self->isVideoEnabled())
                                               self->enableVideo(false);
                                           if (settingsPressed && systemPage)
                                               QDesktopServices::openUrl(QUrl(QStringLiteral("ms-settings:privacy-webcam")));
                                       });
        } else if (microphone) {
            showPrivacyDialog(
                QStringLiteral("room_dialog_microphone_privacy"), kText_device_microphone_privacy_title,
                kText_device_microphone_privacy_tip_win, [systemPage](bool settingsPressed) {
                    // As with the camera, state is read when the answer comes; a member muted in
                    // the meantime is left alone.
                    const QSharedPointer<KivoUserModelQt> self = currentUser();
                    if (self && !self->isMuted())
                        self->setMute(true);
                    if (settingsPressed && systemPage)
                        QDesktopServices::openUrl(QUrl(QStringLiteral("ms-settings:privacy-microphone")));
                });
        }
        return;
    }
    // The bare code goes into the notice, so failures without a text of their own can still be
    // told apart. An unknown device name shows nothing.
    const QString code = QString::number(errorCode);
    if (camera)
        q->showTextHUD(kText_camera_open_close_failed_p.arg(code), true);
    else if (microphone)
        q->showTextHUD(kText_mic_open_close_failed_p.arg(code), true);
    else if (deviceName == kDeviceSpeaker)
        q->showTextHUD(kText_speaker_open_close_failed_p.arg(code), true);
}

void KivoRoomWindowDevices::onSelfSoundLevelChanged(int soundLevel)
{
    KivoSettingsModel *settings = kivoSettingsModel();
    // Sound heard from a microphone the machine does not list proves nothing.
    if (w->roomWindow && settings && soundLevel > 0 && !settings->availableSpeakers().isEmpty() && !microphoneMissing())
        w->roomWindow->setMicrophoneDeviceError(false);
}

void KivoRoomWindowDevices::onCameraStateChanged()
{
    KivoSettingsModel *settings = kivoSettingsModel();
    if (w->roomWindow && settings)
        w->roomWindow->setCameraDeviceError(settings->availableCameras().isEmpty()
                                            || w->roomWindow->cameraDeviceError());
}

void KivoRoomWindowDevices::onMicrophoneStateChanged()
{
    KivoSettingsModel *settings = kivoSettingsModel();
    if (w->roomWindow && settings) {
        // Keeps an existing mark in the same way as the camera; here sound from the own stream can
        // clear it too.
        w->roomWindow->setMicrophoneDeviceError(settings->availableMicrophones().isEmpty() ||
                                                w->roomWindow->microphoneDeviceError());
    }
    // Needed in both directions: a lost microphone mutes the member, a new one lifts the window's
    // missing state.
    followMicrophonePresence();
}

void KivoRoomWindowDevices::followMicrophonePresence()
{
    // Without settings microphoneMissing would answer false, and the window would be told that a
    // microphone is there.
    if (!kivoSettingsModel())
        return;
    // Without a microphone nothing can be heard: the own member shows muted everywhere, and the
    // engine refuses to unmute it until a microphone comes (it stays muted then).
    const bool missing = microphoneMissing();
    if (w->roomWindow)
        w->roomWindow->setMicrophoneMissing(missing);
    const QSharedPointer<KivoUserModelQt> self = currentUser();
    // The test skips a needless call when this runs again for a member who is already muted, as it
    // may on each microphone state change.
    if (missing && self && !self->isMuted())
        self->setMute(true);
}

void KivoRoomWindowDevices::onSpeakerStateChanged()
{
    KivoSettingsModel *settings = kivoSettingsModel();
    // Set outright, without keeping the old mark, because onDeviceError puts no mark on the
    // speaker that could be lost.
    if (w->roomWindow && settings)
        w->roomWindow->setSpeakerDeviceError(settings->availableSpeakers().isEmpty());
}
