#pragma once
// Owner of the meeting windows of one stay in a room: window "0" (the primary window) or, in
// multi-screen mode, exactly two windows "0" and "1", whatever the number of screens. The window
// controllers belong to the room controller manager; this manager refers to them by name,
// places them on screens, follows screen hot-plug and the settings' screen mode, exchanges the
// two windows, distributes the video-seat and sharing scenes and closes every window once one
// of them is closed (with them the notice that the meeting is ready, when still unanswered,
// which has no parent window). It follows the room's phases, sharing state, member count and control data,
// carries this client's sharing requests through the room's sharing state, ends the meeting on
// the room's end flag or a delete command, and reacts to the host switching the own devices.
// GUI thread only.

#include "services/kivoroomwindows.h"

#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>
#include <QVector>

class KivoRoomModelQt;
class KivoRoomSceneController;
class KivoRoomWindowManagerPrivate;
class KivoUserModelQt;

class KivoRoomWindowManager : public KivoRoomWindows
{
    Q_OBJECT

public:
    explicit KivoRoomWindowManager(QObject *parent = nullptr);
    ~KivoRoomWindowManager() override;

    // Once per manager: screen detection, multi-screen mode, wiring.
    void initialize(bool detectScreens);
    void uninitialize();

    // First time: windows, scenes and their order; then the windows are placed and shown.
    void showRoomWindow() override;
    // Native ids of the windows' main views, in window-name order.
    QVector<quint64> roomWindowIds();
    bool isMultiScreenMode() const;
    bool isConferenceEnded() const override;

    // The private part (windows, scenes), for the room's other parts.
    KivoRoomWindowManagerPrivate *privatePart() const;

public slots:
    void onPreLoad(int reason, int errorCode);
    void onPostLoad(int reason, int errorCode);
    void onPreUnload(int reason, int errorCode);
    void onPostUnload(int reason, int errorCode);
    void onRoomNetworkBroken(int errorCode);
    void onRoomReconnect(int errorCode);
    void onWindowMainViewDestroyed();
    // Closes window "0" (and with it every window).
    void onForceCloseAllRoomWindow() override;
    void endUpRoom();
    void adjustHighDpi();
    // A text tip on every visible meeting window, then showTipAllWindowRequest.
    void showTipAllWindow(QString tip);

signals:
    void setRoomToSharingStateFinished(QString toolName, QVariantMap params);
    void showTipAllWindowRequest(QString tip);
    void multiScreenModeChanged(bool multiScreenMode);

private slots:
    void onScreenCountChanged(int count);
    void onSettingsScreenModeSelChanged(int index);
    void onClosingStateChanged(bool allowClose, bool showMasker);
    void onRoomWindowVisibleRequested(bool visible);
    void onWindowsSwitch();
    void onRoomCurrentSceneChanged(QString windowName, QString curSceneName);
    void onShowSharingTip(QString tip, bool isErrorStyle);
    void onSharingRequested(QString toolName, QVariantMap params);
    void onQuitSharingFromSharingScene(bool syncToRemote, bool hideDiskView);
    void onQuitSharingFromSharingScene(bool syncToRemote);
    void onQuitSharingRequestedFromSharingScene(bool syncToRemote);
    void onScreenSharingStateChanged(bool isSharing, bool isSelfScreenSharing);
    void onRoomSharingStateChangedByRemote(bool isSharing);
    void onRoomMemberCountChanged(uint count);
    void onSelfPermissionsChanged(QSharedPointer<KivoUserModelQt> user, uint permissions);
    void onRoomControlChanged(QString key, QVariantMap value);
    void onSelfMuteStateChanged(bool mute);
    void onSelfVideoEnableStateChanged(bool enabled);
    void onReceiveCustomCommand(QString fromUserId, QString fromUserName, QString content);

private:
    // Completions of this client's sharing requests (sender: the scene that asked).
    void onStartSharingFinished(KivoRoomSceneController *sender, QString toolName, QVariantMap params, int errorCode);
    void onStopSharingFinished(KivoRoomSceneController *sender, int errorCode);
    // Closes the notice that the meeting is ready when it still shows (or still waits to).
    void closePreparedDialog();
    // Shows the notice that the meeting is ready; the one waiting for the windows, if any.
    void showPreparedDialog(QPointer<KivoRoomModelQt> prepared);
    void showPendingPreparedDialog();

    friend class KivoRoomWindowManagerPrivate;
    KivoRoomWindowManagerPrivate *d;
};
