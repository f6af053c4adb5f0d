#pragma once
// Controller of one meeting window (controller name "main_window"; object name "0" for the
// primary window, "1" for the second window of multi-screen mode). It owns the meeting window
// frame inside its main view, the window's hot keys and its scenes, kept sorted by order,
// highest first: the first is the current scene and is shown in the window's room view. It
// follows the room's phases (enter, prepared, unload), network loss and reconnection and
// preference updates, and forwards each to its scenes. Its device reactions, tool-plugin
// registry and recording are parts of their own (KivoRoomWindowDevices,
// KivoRoomToolPluginRegistry, KivoRoomWindowRecording) that its operations hand over to.
// GUI thread only.

#include "room/kivoroomcontroller.h"
#include "roomwindow/kivotoolpluginconfig.h"

#include <QList>
#include <QPoint>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class KivoRoomHotKeyCollection;
class KivoRoomInviteWindow;
class KivoRoomSceneController;
class KivoRoomWindow;
class KivoRoomWindowControllerPrivate;
class KivoSharingToolController;
class KivoToolButton;
class KivoUserModelQt;
class QScreen;

class KivoRoomWindowController : public KivoRoomController
{
    Q_OBJECT

public:
    explicit KivoRoomWindowController(QObject *parent);
    ~KivoRoomWindowController() override;

    // Stores the flag and passes it to every scene of the window.
    void setMultiScreenMode(bool multiScreenMode);
    bool isMultiScreenMode() const;
    // The non-primary window of multi-screen mode.
    void setSecondaryWindow(bool secondary);
    bool isSecondaryWindow() const;
    void attachToolController(KivoSharingToolController *controller);
    KivoSharingToolController *toolController() const;

    // False for a null scene, without a window, for a scene already listed (also another
    // object of the same name) and when the window cannot show it. With load, a scene whose
    // name is new to the window is loaded for the phases (entered, then prepared) the window
    // has passed.
    bool addScene(KivoRoomSceneController *scene, bool load);
    // Removes and returns the current scene; null without scenes.
    KivoRoomSceneController *takeCurrentScene();
    // Keeps only the scenes whose preferred screen is index.
    bool filterSceneForPreferredScreen(int index);
    bool hasScene(KivoRoomSceneController *scene) const;
    KivoRoomSceneController *currentScene() const;
    QVector<KivoRoomSceneController *> scenes() const;

    void queryConferenceStatus();
    KivoRoomHotKeyCollection *hotKeyCollection() const;

    void relayout();
    // Drops the pending and created tool plugins the window no longer wants (a created one is
    // unregistered without closing its view).
    void updateToolElements();
    // True when the plugin is now pending (the window is not loaded for entering yet), attached,
    // or was already attached; false when the window does not want it or its view cannot be made.
    bool registerToolPlugin(QString toolName, KivoToolPluginConfig config);
    void unregisterToolPlugin(QString toolName, bool closeView);
    QStringList pendingPluginNames() const;
    QStringList pluginNames() const;
    void requestUpdatePluginViewGeometry();
    // Checks or unchecks a tool of the central tool bar; with trigger it is reported as triggered.
    void setToolChecked(QString toolName, bool checked, bool trigger);
    // The central tool bar's button of that tool, null without a window.
    KivoToolButton *toolButton(QString toolName) const;
    // Whether a close event of the main view may close the meeting window (true by default,
    // false once the room is entered).
    void setAllowClose(bool allowClose);
    bool isAllowClose() const;
    void showClosingMasker(bool show);
    bool isClosingMaskerShown() const;
    // Through the current scene, else as a notice over the main view.
    void showTextHUD(QString tip, bool isErrorStyle);
    KivoRoomWindow *roomWindow() const;
    KivoRoomInviteWindow *inviteWindow() const;
    // Shows the invitation over the window with the current meeting's facts, or hides it.
    void showInviteWindow(bool show, QScreen *screen);
    // The leave-or-end request of the meeting window.
    void endupRoom();
    // The leave question of the desktop sharing tool bar (a top-level dialog; dialogOption goes
    // into the dialog's number): done(0) before the window closes, done(-1) when cancelled.
    void leaveFromScreenShare(int dialogOption, std::function<void(int)> done);
    // Members shown on the member tool.
    void setMemberCount(int count);
    int memberCount() const;
    // Where a floating chat or participants window opens on that screen: 32 pixels from the
    // left edge and 178 below the top, or beside the floating participants or chat window
    // already standing there.
    QPoint floatingWindowPosition(QScreen *screen);
    // Floats the member list as a stay-on-top panel on that screen (the primary screen when
    // null), or docks and hides it again; the member list view, null without a window.
    QWidget *showMemberListWindow(bool show, QScreen *screen);

    // The record tool: starts a recording (the window or the screen, by the record-area
    // setting) or, while one runs, asks before stopping it.
    void onRecordTrigger();
    // The record mark of the window's record tool.
    void setRecording(bool recording);
    // Shows the last recorded file in the file manager (when the setting allows it).
    void openRecordFolder();

public slots:
    void onScreenSharingStateChanged(bool isSharing, bool isSelfScreenSharing);
    void onSelfPermissionsChanged(QSharedPointer<KivoUserModelQt> user, uint permissions);
    void onPluginViewMoveRequested(QString toolName, QWidget *pluginView, QRect windowRect, QRect mainViewRect);
    void onCenterToolTriggered(QString toolName, bool checked);
    void onRightToolTriggered(QString toolName, bool checked);
    void onCenterToolMenuVisibleChanged(QString toolName, bool isVisible);
    void onSharingModuleListEmpty();
    void onRetryRequested();
    void onCurrentUserRoleChanged(int role);
    void onSceneOrderChanged(int order);
    void onFullScreenRequest();
    // A press on the page a scene lays over the room view (never on the camera menu above it).
    void onScenePagePressed();
    virtual void onRoomHotKeyRequested(QString keyString);
    void onRecordStateChanged(int state);
    void onRecordFinish(int err, QString savePath);
    // Record mark, and the record tool's text, tool tip and check state, for the recorder state.
    void updateToolbarRecordButton(int state);
    // A click on the title: inside its text, copies the meeting number.
    void onTitleClicked(bool clickedInText);
    // Swipes are ignored while a pinch runs.
    void onPinchGestureStateChanged(bool finish);
    // Devices of the own user.
    void onCurrentCameraChanged(QString id);
    void onCurrentMicrophoneChanged(QString id);
    void onDeviceErrorStateReset(QString deivceName);
    void onDeviceError(QString deivceName, int errorCode);
    void onSelfSoundLevelChanged(int soundLevel, bool aboveThreshold);
    void onCameraStateChanged(QString deviceId, QString deviceName, int state);
    void onMicrophoneStateChanged(QString deviceId, QString deviceName, int state);
    void onSpeakerStateChanged(QString deviceId, QString deviceName, int state);
    // Outcomes of the host's changes to what attendees may do.
    void onAllowControlCameraFailed(int errorCode);
    void onAllowControlMicrphoneFailed(int errorCode);
    void onAllowControlChatFailed(int errorCode);
    void onAllowControlChat(bool allowed, bool fromRemote);
    void onSelfNeedEntryWaitState(bool wait);

signals:
    void closingStateChanged(bool allowClose, bool showMasker);
    void currentSceneChanged(QString windowName, QString curSceneName);
    void tipsRequest(QString tip);
    // A close event of the main view that must ask first (delivered queued to the controller).
    void closeEventRequestClose();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

protected slots:
    void onInitView() override;
    void onUninitView() override;
    void viewWillUninit() override;
    void loadView(int reason, int errorCode) override;
    void viewWillLoad(int reason, int errorCode) override;
    void viewDidLoad(int reason, int errorCode) override;
    void viewWillUnload(int reason, int errorCode) override;
    void handleBeginPreparing() override;
    void handleNetworkBroken(int errorCode) override;
    void handleReconnect(int errorCode) override;
    void handlePreferenceUpdated() override;

private slots:
    void onCloseEventRequestClose();

private:
    friend class KivoRoomWindowControllerPrivate;

    KivoRoomWindowControllerPrivate *d;
};
