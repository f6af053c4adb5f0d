#pragma once
// The hidden part of the participants controller: the panel's objects, the mask buttons, and
// the data-collection library's reply callbacks, which only package a reply on the library's
// thread and hand it to the GUI thread through memberListEvent (queued).

#include "platform/kivoroomengine/kivoroomenginetypes.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVector>

class KivoMemberListController;
class KivoMemberListModel;
class KivoMemberListWidget;
class KivoToolButton;
class QAction;
class QMenu;
class QTimer;

class KivoMemberListControllerPrivate : public QObject
{
    Q_OBJECT

public:
    // Reply keys of memberListEvent.
    enum ReplyKey { ReplySetAssistant = 2, ReplyAssistantList = 3 };

    explicit KivoMemberListControllerPrivate(KivoMemberListController *controller);
    ~KivoMemberListControllerPrivate() override;

    // Follows the own user and the room, and registers the three reply callbacks.
    void connectCallback();
    // Undoes connectCallback (the assistant notices stay) and unregisters the callbacks.
    void disconnectCallback();
    // "Meetingroom_Manage" with the operation, the meeting number and the own role name.
    void trackManageEvent(const QString &operation);
    // The mask of every live camera (microphone) button.
    void maskCameraButtons(bool mask);
    void maskMicrophoneButtons(bool mask);
    // Drops the destroyed buttons of both lists, cameras first.
    void dropDeadMaskButtons();

    QPointer<KivoMemberListWidget> memberListWidget;
    QPointer<KivoMemberListModel> memberListModel;
    QPointer<QAction> lockAction;
    QPointer<QAction> permissionAction;
    QPointer<QAction> muteAction;
    QPointer<QMenu> rowMenu;
    QPointer<QTimer> repaintTimer;
    QVector<QPointer<KivoToolButton>> microphoneMaskButtons;
    QVector<QPointer<KivoToolButton>> cameraMaskButtons;
    KivoMemberListController *controller = nullptr;
    // The sharing-permission notice waits for the member's permission change (member id ->
    // its one connection).
    QHash<QString, QMetaObject::Connection> permissionNotices;

signals:
    void memberListEvent(uint seq, int errorCode, int key, QVariant value);

public slots:
    void onMemberListEvent(uint seq, int errorCode, int key, QVariant value);
    void onSelfVideoStateChanged(QSharedPointer<KivoUserModelQt> self, bool videoEnable);
    void onRoomCloseAllCameraTriggered(bool allowed);
    void onRoomAllowControlCamera(bool allowed);
    void onSelfMuteStateChanged(QSharedPointer<KivoUserModelQt> self, bool muted);
    void onRoomCloseAllMicrphoneTriggered();
    void onRoomOpenAllMicrphoneTriggered();
    void onRoomAllowControlMicrphone(bool allowed);
    void onAllowControlChatChanged(bool allowed, bool fromRemote);
    void onAssistantInfoNotify(QString user_id, QString nick_name, int type);

private:
    QPointer<QObject> m_followedUser;
    QPointer<QObject> m_followedRoom;
};
