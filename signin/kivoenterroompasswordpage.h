#pragma once
// The meeting password page of the entry window: asks for the password of a meeting joined
// without an account when the meeting needs one. The entry controller remembers on the page
// which meeting number waits for its password; the join button triggers the controller's
// quick-join action, which joins that meeting with the typed password.

#include "signin/ikivohomepage.h"

class KivoLineEdit;

class KivoEnterRoomPasswordPage : public IKivoHomePage
{
    Q_OBJECT

public:
    explicit KivoEnterRoomPasswordPage(QWidget *parent = nullptr);
    ~KivoEnterRoomPasswordPage() override;

    void attachQuickJoinAction(QAction *action);
    void setPendingRoomId(const QString &roomId);
    QString pendingRoomId() const;
    // The typed password; empty without the field.
    QString password() const;

    void clearInput() override;
    void onActivated() override;
    void onEnter() override;
    QString verificationCodeSource() override;
    QString verificationCode() override;
    void onVerificationCodeSent(bool sent) override;
    void showError(int code, int secondary) override;

private:
    KivoLineEdit *passwordEdit() const;
    void updateJoinButton();

    QString m_pendingRoomId;
};
