#pragma once
// Room controller of the participants panel (controller name "member_list"); its main view is
// the participants list.
//
// Least form for now: the main view is the base class's plain window, and the permission
// masks of the own camera and microphone buttons: a button handed in is kept weakly (once) and
// masked while the own user is an attendee whose device is off and the room does not let
// attendees switch it on; the masks follow the room's permission changes. The list, roles and
// member actions come with the participants subsystem.

#include "room/kivoroomcontroller.h"

#include <QPointer>
#include <QVector>

class KivoToolButton;

class KivoMemberListController : public KivoRoomController
{
    Q_OBJECT

public:
    explicit KivoMemberListController(QObject *parent = nullptr);
    ~KivoMemberListController() override;

    void attachCameraMaskButton(KivoToolButton *button);
    void attachMicrophoneMaskButton(KivoToolButton *button);

private slots:
    void onRoomAllowControlCamera(bool allowed);
    void onRoomAllowControlMicrphone(bool allowed);

private:
    void followRoom();
    bool cameraMask(bool allowed) const;
    bool microphoneMask(bool allowed) const;
    void dropDeadButtons();

    QVector<QPointer<KivoToolButton>> m_cameraButtons;
    QVector<QPointer<KivoToolButton>> m_microphoneButtons;
    QPointer<QObject> m_followedRoom;
};
