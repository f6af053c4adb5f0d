#pragma once
// The content of one meeting window, installed by its controller as the central widget of the
// window's main view. It builds the fixed parts (top tool bar, the bottom tool bar container
// with a central and a right tool bar, the room view "room_view" that shows the current scene,
// the waiting view, the loading mask and the invitation window), places them through a
// KivoRoomWindowLayout, keeps the tool plugins' views by tool name, and turns touch gestures and
// the mouse wheel into calls on the current scene. GUI thread only.

#include <QFrame>
#include <QPoint>
#include <QRect>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class KivoCurrentSharingModuleListModel;
class KivoDeviceStringListModel;
class KivoLoginMaskView;
class KivoRoomInviteWindow;
class KivoRoomTopToolbar;
class KivoRoomWaitingView;
class KivoRoomWindowLayout;
class KivoRoomWindowPrivate;
class KivoToolBar;
class KivoToolButton;
class KivoToolElementList;
class KivoUserModelQt;
class QAction;
class QGraphicsScene;
class QGraphicsView;
class QScreen;

class KivoRoomWindow : public QFrame
{
    Q_OBJECT

public:
    explicit KivoRoomWindow(QWidget *parent);
    ~KivoRoomWindow() override;

    // Moves the title bar into the container and hands it to the layout.
    void setTitleBar(QWidget *titleBar);
    void attachFullScreenAction(QAction *action);
    void setSceneName(QString sceneName);
    void attachToolController(QObject *controller);
    void setIsMultiScreen(bool multiScreen);
    void onCurrentUserRoleChanged(int role);

    // Shows the scene in the room view (null shows none); false without a room view.
    bool attachRoomScene(QGraphicsScene *scene);
    // A notice over the current scene (only when the room view shows a room scene).
    void showTextHUD(QString text, bool flag);
    QGraphicsView *roomView() const;
    QWidget *contentWidget() const;
    KivoLoginMaskView *loadingMask() const;
    KivoRoomTopToolbar *topToolbar() const;
    KivoRoomWaitingView *waitingView() const;
    KivoRoomWindowLayout *windowLayout() const;
    QWidget *toolbarContainer() const;
    KivoToolBar *centralToolbar() const;
    KivoToolBar *rightToolbar() const;
    // The central tool bar's button of that tool, or null.
    KivoToolButton *centralToolButton(const QString &toolName) const;
    // Hides the central tool bar's menu of that tool ("" hides every menu).
    void hideCentralToolMenu(const QString &toolName);
    // The tools of the central tool bar, with the device marks and mask buttons and the member
    // and record marks; the right tool bar's tools.
    void attachCentralToolElements(KivoToolElementList *elements);
    void attachRightToolElements(KivoToolElementList *elements);
    // Where scenes place what a tool opens: the button's top-left corner in window coordinates
    // plus the button's position inside its parent; (0, 0) without the button.
    QPoint getCentralToolButtonPos(const QString &toolName) const;
    // The modules listed by the sharing-list menu.
    void attachCurrentSharingListForCentralToolbar(KivoCurrentSharingModuleListModel *model);
    // Asked whenever the room's more menu is built: whether it offers the lock button.
    void setLockRoomChecker(std::function<bool()> checker);
    void attachLockRoomAction(QAction *action);
    void attachStreamEconomizeAction(QSharedPointer<QAction> action);

    // Device panels of the microphone and speaker tools, and the device tools' error marks.
    void attachMicrophoneListModel(KivoDeviceStringListModel *model);
    void attachSpeakerListModel(KivoDeviceStringListModel *model);
    void attachMicrophoneSwitchAction(QSharedPointer<QAction> action);
    void attachSpeakerSwitchAction(QSharedPointer<QAction> action);
    // The switch button of the microphone's menu, null until that menu is built.
    KivoToolButton *microphoneSwitchButton() const;
    void setCameraDeviceError(bool error);
    void setMicrophoneDeviceError(bool error);
    void setSpeakerDeviceError(bool error);
    bool cameraDeviceError() const;
    bool microphoneDeviceError() const;
    // The machine has no microphone: the menu's switch cannot unmute (its tip says why).
    void setMicrophoneMissing(bool missing);

    // Registers view under the tool name (a null view removes the name) and returns the view
    // registered before, or null. The view becomes a child of the window (of the room view for
    // "chat_view"); joinGroup adds it to the window's exclusive group, show shows it (its
    // property "plugin_support_show" holds show), filterEvents reports its resizes.
    QWidget *attachPluginView(const QString &toolName, QWidget *view, bool joinGroup, bool show, bool filterEvents);
    QWidget *pluginView(const QString &toolName) const;
    QStringList pluginToolNames() const;
    // The area above the tool bar container, origin 0,0.
    QRect mainViewRect() const;
    // pluginViewMoveRequested for every plugin view, in tool-name order.
    void requestUpdatePluginViewGeometry();
    void adjustToolbarSize();

    // The waiting view replaces the content while waiting; with notify a notice tells so.
    void setWaitingState(bool waiting, bool notify);
    void showInviteWindow(bool visible, QVariantMap content, QScreen *screen);
    KivoRoomInviteWindow *inviteWindow() const;

    void setMemberCount(int count);
    int memberCount() const;
    // The record mark drawn on the record tool.
    void setRecording(bool recording);
    bool isRecording() const;
    bool hasPermissions() const;
    // The microphone tool's text follows the own mute state.
    void updateMicButtonText(QSharedPointer<KivoUserModelQt> user, bool muted);

public slots:
    void onSelfPermissionsChanged(QSharedPointer<KivoUserModelQt> user, uint permissions);
    // Sizes the sharing-list menu to the current sharing modules.
    void onCurrentSharingListRefresh();
    void setMicrophoneIndex(int index);
    void setSpeakerListIndex(int index);
    void setMicrophoneDeviceVolume(int volume);
    void setSpeakerDeviceVolume(int volume);
    void setMicrophoneAGCChecked(bool checked);
    void onAutoMicVolumnCheckBoxClicked(bool clicked);
    // Clicks on the camera and microphone tools land here first: a device error is reported
    // before the tool is clicked (a camera denied by the system's privacy settings stays off).
    void onCameraMaskClicked(bool checked);
    void onMicrophoneMaskClicked(bool checked);

signals:
    void pluginViewMoveRequested(QString toolName, QWidget *pluginView, QRect windowRect, QRect mainViewRect);
    void pluginViewHidden(QString toolName);
    void cameraSettingPageRequest();
    void pinchGestureStateChanged(bool finish);
    void microphoneVolumeChangedRequested(int volume);
    void speakerVolumeChangedRequested(int volume);
    void micSettingPageRequest();
    void speakerSettingPageRequest();
    void customDeviceError(QString deviceName, int errorCode);
    void leaveRoomRequest();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void onConferenceInfoRequested();
    void onInviteMemberRequested(QString text);

    KivoRoomWindowPrivate *d;
};
