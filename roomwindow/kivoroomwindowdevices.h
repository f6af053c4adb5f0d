#pragma once
// The device side of one meeting window, a part of its controller (KivoRoomWindowController):
// the camera, microphone and speaker tools' error marks follow the device manager, the
// settings and the own sound level; the speaker and microphone tools' volumes and switches
// follow the settings both ways; attendees' device tools are masked while the host locks the
// devices (an assistant's click goes through); a device error shows its notice, or, when the
// system denied access, the question that turns the device off and may open the system's
// privacy page; the camera menu's visibility is mirrored on its tool. The controller's slots
// hand their device events to it; its log lines carry the controller's operation names.
// GUI thread only.

#include <QString>

#include <functional>

class KivoRoomWindowController;
class KivoRoomWindowControllerPrivate;

class KivoRoomWindowDevices
{
public:
    KivoRoomWindowDevices(KivoRoomWindowController *owner, KivoRoomWindowControllerPrivate *window);

    // Connects the device manager, the settings, the window and the own stream to the
    // controller's device slots and sets the tools' error marks and volumes from the settings.
    void connectErrorState();
    // Masks the attendee's device tools while the host locks them (not for host or administrator).
    void connectEnableState();
    void onCameraMenuVisibleChanged(bool visible);

    // Marks and notices of a device's error state (0: no error any more).
    void onDeviceError(const QString &deviceName, int errorCode);
    void onSelfSoundLevelChanged(int soundLevel);
    void onCameraStateChanged();
    void onMicrophoneStateChanged();
    void onSpeakerStateChanged();

private:
    // Mutes the own member and locks the menu's switch while the machine has no microphone.
    void followMicrophonePresence();
    // The question that turns a device off after the system denied access to it; the callback
    // learns whether the settings button was pressed.
    void showPrivacyDialog(const QString &dialogName, const QString &title, const QString &text,
                           std::function<void(bool settingsPressed)> callback);

    KivoRoomWindowController *q = nullptr;
    KivoRoomWindowControllerPrivate *w = nullptr;
};
