#pragma once
// The in-room controller of the participants panel ("member_list"). It keeps the roster table
// in step with the engine's member list, shows the member count, suspends the engine's member
// sorting while the list is on screen, routes the replies of the data-collection library's
// participant requests (remove members, set assistant, assistant list) to the engine's room
// manager, and reads the room control state again after a reconnection. Its main view holds
// the panel widget, the roster table, the hover strip and the host's pop-up.
//
// It also carries the host's room controls (lock, mute all, cameras off, what attendees may
// switch on themselves, chat), the actions on one member (microphone, sharing, camera, speaker,
// waiting room, removal, assistant role) with their notices, and the per-row menu that offers
// them by the own role and the member's role. GUI thread only.

#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "room/kivoroomcontroller.h"

#include <QModelIndex>
#include <QString>

class KivoMemberListControllerPrivate;
class KivoMemberListHoverView;
class KivoToolButton;
class QAction;
class QCheckBox;
class QWidget;

class KivoMemberListController : public KivoRoomController
{
    Q_OBJECT

public:
    explicit KivoMemberListController(QObject *parent = nullptr);
    ~KivoMemberListController() override;

    // The lock-meeting action, made on first use.
    QAction *lockAction();
    // The panel's hover strip; null before the main view exists.
    KivoMemberListHoverView *popupWidget() const;
    // Camera and microphone buttons of the meeting window, the camera menu and the desktop
    // overlays, masked while the own attendee may not switch the device on.
    void attachCameraMaskButton(KivoToolButton *button);
    void attachMicrophoneMaskButton(KivoToolButton *button);

    KivoMemberListControllerPrivate *privatePart() const;

signals:
    void clearSharingsWindowByKickOut(QString userId);

public slots:
    void onListViewVisibleStateChanged(bool visible);
    void onMemberListUpdated();
    void onRoomLockStatusChanged(bool locked);
    void onTableClicked(QModelIndex index);
    void onKickOutRequested(UserModel user);
    void onSpeakerMuteRequested(UserModel user);
    void onAssistantChangeRequested(UserModel user, bool bSet);
    void showTip(QString triggerType, bool state, int err);
    void showTip(QString triggerType, bool state);
    void showTip(QString triggerType);
    void onCloseAllMicrphoneClicked();
    void onOpenAllMicrphoneClicked();
    void onCloseAllCameraClicked();
    void onUserPermissionActionTrigger();
    void onUserMuteActionTrigger();
    void onMenuRequest();
    void onHoverViewMouseLeave();
    void onSelfNeedEntryWaitStateNotify(bool waitState);

protected:
    void onInitView() override;
    void viewWillUninit() override;
    void viewDidLoad(int reason, int errorCode) override;
    void viewWillUnload(int reason, int errorCode) override;
    void handleNetworkBroken(int errorCode) override;
    void handleReconnect(int errorCode) override;

public:
    // Member count, the pop-up's check boxes and the wiring of every room control; run when the
    // room is prepared and after each change of the own role.
    void connectRoomControl();

    // Entry builders of the per-row menu (each may leave its entry out by its own rule).
    void addCameraEntry(UserModel target);
    void addAssistantEntry(UserModel target);
    void addWaitingEntry(UserModel target);
    void addSpeakerEntry(UserModel target);
    void addRemoveEntry(UserModel target);

private:
    friend class KivoMemberListControllerPrivate;
    void connectLock();
    void connectCloseMicrphone();
    void connectOpenMicrphone();
    void connectCloseCamera();
    void connectAllowMicrphone();
    void connectAllowCamera();
    void connectAllowChat();
    // One permission check box: a click toggles the engine action and sends the analytics
    // operation (allow when checked, forbid otherwise).
    void connectPermissionBox(QCheckBox *box, const QString &actionKey, const QString &allowOperation,
                              const QString &forbidOperation);
    void onLockTriggered(bool checked);
    void onLockRequestFinished(bool unlock, int err);
    void setLockActionState(bool locked);
    void onRoomCloseAllMicrphone(bool isSelfTrigger);
    void onRoomOpenAllMicrphone(bool isSelfTrigger);
    void onRoomCloseAllCamera(bool isSelfTrigger);
    // The member of the roster row under the hover strip; null (logged) when there is none.
    UserModel hoverMember() const;
    void hideHoverStrip();
    void onCameraEntryTriggered(UserModel target, QSharedPointer<QAction> videoAction);
    void requestWaitState(UserModel target, bool waiting);
    // Text notices: on the primary meeting window, or on the panel (the primary window when the
    // panel is gone).
    void showNotice(const QString &text) const;
    void showPanelNotice(const QString &text);
    QWidget *primaryWindow() const;
    // The hover strip over the row of that member is filled again.
    void onUserStateChanged(const QString &userId);
    // One roster update on the next event-loop turn for any number of member-list notices.
    void scheduleMemberListUpdate();

    KivoMemberListControllerPrivate *d;
    bool m_updateScheduled = false;
};
