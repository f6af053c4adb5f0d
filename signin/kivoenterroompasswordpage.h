#pragma once
// The meeting password page of the entry window: the password of a meeting joined quickly.
//
// Holds for now what the entry controller calls: the attached join action and the meeting
// number waiting for its password; the field and the error table come with the quick-join
// pages.

#include "signin/ikivohomepage.h"

class KivoEnterRoomPasswordPage : public IKivoHomePage
{
    Q_OBJECT

public:
    explicit KivoEnterRoomPasswordPage(QWidget *parent = nullptr);
    ~KivoEnterRoomPasswordPage() override;

    void attachQuickJoinAction(QAction *action);
    void setPendingRoomId(const QString &roomId);
    QString pendingRoomId() const;

    void onEnter() override;
    QString verificationCodeSource() override;
    QString verificationCode() override;
    void onVerificationCodeSent(bool sent) override;

private:
    QString m_pendingRoomId;
};
