#pragma once
// The quick-join page of the entry window: join a meeting by number without an account, with a
// display name and the camera and microphone options.
//
// Holds for now what the entry controller calls: the user name, the attached actions, the
// history model hand-over and the page's signals; the fields and the history list come with
// the quick-join page.

#include "signin/ikivohomepage.h"

#include <QModelIndex>

class KivoConferenceHistoryListModel;

class KivoQuickJoinPage : public IKivoHomePage
{
    Q_OBJECT

public:
    explicit KivoQuickJoinPage(QWidget *parent = nullptr);
    ~KivoQuickJoinPage() override;

    void attachAutoMuteAction(QAction *action);
    void attachDisableCameraAction(QAction *action);
    void attachQuickJoinAction(QAction *action);
    // The joined-meeting history the page's meeting-number list shows; null does nothing.
    void attachRoomHistoryModel(KivoConferenceHistoryListModel *model);
    void setUserName(const QString &name);
    QString userName() const;

    void onEnter() override;
    QString verificationCodeSource() override;
    QString verificationCode() override;
    void onVerificationCodeSent(bool sent) override;

signals:
    void userNameUpdated(QString name);
    void historyRemoveRequest(QModelIndex index);

private:
    QString m_userName;
};
