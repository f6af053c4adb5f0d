#pragma once
// Owner of the meeting windows of one stay in a room: window "0" (the primary window) or, in
// multi-screen mode, exactly two windows "0" and "1", whatever the number of screens. The window
// controllers belong to the room controller manager; this manager refers to them by name,
// places them on screens, follows screen hot-plug and the settings' screen mode, exchanges the
// two windows, distributes the video-seat and sharing scenes and closes every window once one
// of them is closed. GUI thread only.

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QVector>

class KivoRoomWindowManagerPrivate;

class KivoRoomWindowManager : public QObject
{
    Q_OBJECT

public:
    explicit KivoRoomWindowManager(QObject *parent = nullptr);
    ~KivoRoomWindowManager() override;

    // Once per manager: screen detection, multi-screen mode, wiring.
    void initialize(bool detectScreens);
    void uninitialize();

    // First time: windows, scenes and their order; then the windows are placed and shown.
    void showRoomWindow();
    // Native ids of the windows' main views, in window-name order.
    QVector<quint64> roomWindowIds();
    bool isMultiScreenMode() const;
    bool isConferenceEnded() const;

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
    void onForceCloseAllRoomWindow();
    void endUpRoom();
    void adjustHighDpi();
    // A text tip on every visible meeting window, then showTipAllWindowRequest.
    void showTipAllWindow(QString tip);

signals:
    void setRoomToSharingStateFinished(QString toolName, QVariantMap params);
    void roomConferenceEnd(QString endUser, QString endUserId);
    void showTipAllWindowRequest(QString tip);
    void roomConferenceDeleted();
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

private:
    friend class KivoRoomWindowManagerPrivate;
    KivoRoomWindowManagerPrivate *d;
};
