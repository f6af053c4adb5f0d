#pragma once
// The content of one meeting window, installed by its controller as the central widget of the
// window's main view. It builds the fixed parts (top tool bar, the bottom tool bar container
// with a central and a right tool bar, the room view "room_view" that shows the current scene,
// the waiting view, the loading mask and the invitation window), places them through a
// KivoRoomWindowLayout, keeps the tool plugins' views by tool name, and turns touch gestures and
// the mouse wheel into calls on the current scene. GUI thread only.

#include <QFrame>
#include <QRect>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class KivoLoginMaskView;
class KivoRoomInviteWindow;
class KivoRoomTopToolbar;
class KivoRoomWaitingView;
class KivoRoomWindowLayout;
class KivoRoomWindowPrivate;
class KivoToolBar;
class KivoToolButton;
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
    bool hasPermissions() const;
    // The microphone tool's text follows the own mute state.
    void updateMicButtonText(QSharedPointer<KivoUserModelQt> user, bool muted);

    // Error marks of the device tools: the flag and the tool tip of the tool's action.
    void setCameraDeviceError(bool error);
    void setMicrophoneDeviceError(bool error);
    void setSpeakerDeviceError(bool error);
    bool cameraDeviceError() const;
    bool microphoneDeviceError() const;
    // The automatic volume box of the microphone panel takes the state; the volume slider is
    // usable only without it.
    void setMicrophoneAGCChecked(bool checked);
    // The on/off switch of the microphone panel (null until the panel is built).
    KivoToolButton *microphoneSwitchButton() const;

public slots:
    void onSelfPermissionsChanged(QSharedPointer<KivoUserModelQt> user, uint permissions);
    // Sizes the sharing-list menu to the current sharing modules.
    void onCurrentSharingListRefresh();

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
