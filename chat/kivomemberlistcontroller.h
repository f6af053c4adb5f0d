#pragma once
// The in-room controller of the participants panel ("member_list"). It keeps the roster table
// in step with the engine's member list, shows the member count, suspends the engine's member
// sorting while the list is on screen, routes the replies of the data-collection library's
// participant requests (remove members, set assistant, assistant list) to the engine's room
// manager, and reads the room control state again after a reconnection. Its main view holds
// the panel widget, the roster table, the hover strip and the host's pop-up.
//
// The host's room controls (lock, mass actions, permission check boxes, tips) and the actions
// on one member are least forms for now; their issues complete them. GUI thread only.

#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "room/kivoroomcontroller.h"

#include <QModelIndex>
#include <QString>

class KivoMemberListControllerPrivate;
class KivoMemberListHoverView;
class KivoToolButton;
class QAction;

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

private:
    friend class KivoMemberListControllerPrivate;
    // The room-control wiring of the prepared room (lock action, role controls).
    void connectRoomControl();
    // The hover strip over the row of that member is filled again.
    void onUserStateChanged(const QString &userId);
    // One roster update on the next event-loop turn for any number of member-list notices.
    void scheduleMemberListUpdate();

    KivoMemberListControllerPrivate *d;
    bool m_updateScheduled = false;
};
