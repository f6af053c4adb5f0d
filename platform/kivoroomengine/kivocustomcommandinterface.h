#pragma once
// Custom room commands between members: JSON {"cmd": number as text, "data": object}.

#include "platform/kivoroomengine/kivoroomenginetypes.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class KivoRoomManager;

// An addressee of a custom command.
struct TargetUser
{
    QString userId;
    QString userName;
    int role = KivoUserRoleAttendee;
};

class KivoCustomCommandInterface : public QObject
{
    Q_OBJECT

public:
    using TargetUser = ::TargetUser;
    using Reply = std::function<void(uint seq, int error)>;

    explicit KivoCustomCommandInterface(QObject *parent = nullptr);
    ~KivoCustomCommandInterface() override;

    // Returns the sequence number, 0 = not sent; the reply comes once.
    uint send(const QList<TargetUser> &addressees, const QString &content, Reply reply);

    // --- engine side -------------------------------------------------------------------------
    void setRoomManager(KivoRoomManager *manager);
    void deliver(const QString &fromUserId, const QString &fromUserName, const QString &content);

signals:
    // A command addressed to the local member.
    void receive(const QString &fromUserId, const QString &fromUserName, const QString &content);

private:
    QPointer<KivoRoomManager> m_roomManager;
};
