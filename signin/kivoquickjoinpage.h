#pragma once
// The quick-join page of the entry window: a user who is not signed in joins a meeting by its
// number. A meeting-number field with a drop-down list of the meetings joined before, a user
// name, the two joining options (microphone muted, camera off) and the join button. The page
// holds no request logic: the entry controller binds the button and the options to its
// actions, reads number and name when the join action fires and reports failures back
// through showError.

#include "signin/ikivohomepage.h"

#include <QModelIndex>

class KivoConferenceHistoryListModel;
class KivoLineEdit;
class KivoListViewEditor;
class QCheckBox;
class QLineEdit;

class KivoQuickJoinPage : public IKivoHomePage
{
    Q_OBJECT

public:
    explicit KivoQuickJoinPage(QWidget *parent = nullptr);
    ~KivoQuickJoinPage() override;

    void attachQuickJoinAction(QAction *action);
    // Binds the option boxes both ways to checkable actions (which persist the options).
    void attachAutoMuteAction(QAction *action);
    void attachDisableCameraAction(QAction *action);
    // The joined-meeting history the meeting-number list shows; null does nothing.
    void attachRoomHistoryModel(KivoConferenceHistoryListModel *model);

    // Puts the number into the number field and focuses the field still to fill in.
    void setTokenId(const QString &number);
    QString tokenId() const;
    void setUserName(const QString &name);
    QString userName() const;
    // Focuses the name field and shows the text as its error tip.
    void showUserNameTips(const QString &text);

    void clearInput() override;
    void onActivated() override;
    void onDeactivated() override;
    void onEnter() override;
    QString verificationCodeSource() override;
    QString verificationCode() override;
    void onVerificationCodeSent(bool sent) override;
    void showError(int code, int secondary) override;

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // The name field's text each time its editing finishes.
    void userNameUpdated(QString name);
    // The remove icon of a history row was clicked (index of the list's table view).
    void historyRemoveRequest(QModelIndex index);

protected:
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    KivoListViewEditor *historyEditor() const;
    QLineEdit *numberEdit() const;
    KivoLineEdit *nameEdit() const;
    void updateJoinButton();
    void hidePopups();
    void bindOption(const QString &name, QAction *action);
};
