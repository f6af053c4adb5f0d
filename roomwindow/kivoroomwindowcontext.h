#pragma once
// What the parts of a meeting window's controller (KivoRoomWindowController and the parts split
// from it: devices, tool plugins, recording) look up in the running program: the room service
// and the engine's current room and own user, the in-room controllers, the settings and the
// analytics. Every function answers null (or an empty value) while the thing is missing.
// GUI thread only.

#include <QSharedPointer>
#include <QString>

class KivoAnalytics;
class KivoDeviceManager;
class KivoRecordController;
class KivoRoomControllerManager;
class KivoRoomManager;
class KivoRoomModelQt;
class KivoRoomService;
class KivoSettingsController;
class KivoTitleBar;
class KivoUserModelQt;
class QWidget;

namespace KivoRoomWindowContext {

// Member roles.
constexpr int kMemberRoleHost = 1;
constexpr int kMemberRoleAttendee = 2;
constexpr int kMemberRoleAssistant = 4;
constexpr int kMemberRoleAdministrator = 32;
// Recorder state of a running recording.
constexpr int kRecorderRecording = 1;
// Device names and the device manager's error codes.
inline const QString kDeviceCamera = QStringLiteral("camera");
inline const QString kDeviceMicrophone = QStringLiteral("microphone");
inline const QString kDeviceSpeaker = QStringLiteral("speaker");
constexpr int kDevicePrivacyDenied = -3;
constexpr int kDeviceMissing = -6;

const char *flagText(bool on);
KivoRoomService *roomService();
KivoRoomManager *roomManager();
QSharedPointer<KivoRoomModelQt> currentRoom();
QSharedPointer<KivoUserModelQt> currentUser();
KivoRoomControllerManager *controllerManager();
KivoSettingsController *settingsController();
// The title bar of a KivoWindow, null for other widgets.
KivoTitleBar *titleBarOf(QWidget *view);
KivoDeviceManager *deviceManager();
// The last error the device manager recorded for "camera", "microphone" or "speaker".
int lastDeviceError(const QString &device);
KivoRecordController *recordController(bool create);
KivoAnalytics *analytics();
// What the analytics events call the record area and the own role.
QString recordTypeName();
QString ownRoleName();
QString currentRoomNumber();

} // namespace KivoRoomWindowContext
