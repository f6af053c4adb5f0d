#pragma once
// Controller of the participants panel of a meeting.
//
// Least form for now: the permission masks of the own camera and microphone buttons. A button
// handed in is kept weakly (once) and masked while the own user is an attendee whose device is
// off and the room does not let attendees switch it on; the masks follow the room's
// permission changes. The panel itself comes later.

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
