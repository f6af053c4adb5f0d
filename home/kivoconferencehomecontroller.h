#pragma once
// Controller of the signed-in home screen ("conference_home"). It builds the home-screen window
// inside its main view, owns the today, day and week schedule lists, the week strip and the
// actions the window's buttons show, and keeps the three lists filled from the conference
// service: every refresh and page flip is debounced to one request per kind within 500 ms, a
// refresh starts again at page 1, a flip asks for the next page, and at midnight the lists move
// on to the new day. Look it up through the account controller manager
// (controller<KivoConferenceHomeController>(true)); GUI thread only.

#include "home/kivoaccountcontroller.h"

#include <QModelIndex>
#include <QString>


class KivoConferenceHistoryListModel;
class KivoConferenceHomeControllerPrivate;
class KivoConferenceHomeWindow;

class KivoConferenceHomeController : public KivoAccountController
{
    Q_OBJECT

public:
    explicit KivoConferenceHomeController(QObject *parent = nullptr);
    ~KivoConferenceHomeController() override;

    // Called by the home controller when the home screen is shown and left.
    void connectServices();
    void disconnectServices();

    void showTip(const QString &text);
    // Refreshes the list of the page shown (after a meeting was changed elsewhere).
    void refreshSchedule();
    // The day or week page is shown.
    bool isOnConferencePage() const;
    KivoConferenceHomeWindow *homeWindow() const;
    void attachRoomHistoryModel(KivoConferenceHistoryListModel *model);

    // A quick-join launch URL while the home screen is shown: the number goes into the join
    // box (and is joined at once with autoTrigger); nothing when the user is already in that
    // meeting.
    void tryProtocolQuickJoin(const QString &roomNumber, bool autoTrigger);
    // The meeting window is gone: a room-deletion notice held back during the meeting shows.
    void checkRoomChanged();
    // The account menu's red hints and remaining-minutes line.
    void updateAccountDurationView();

signals:
    void enterRoomRequested(QString token, int attendType);
    void homeEntryRequest();
    void historyRemoveRequest(QModelIndex index);

public slots:
    // A refused entry shows failureTip, or the lost connection's tip when that is empty.
    void onEnterRoomResponse(bool success, const QString &failureTip = QString());
    void onRoomLoginSucceed();
    void onRoomLoginFailed(int errorCode);
    void onRoomKickout();
    void onRoomLeaving();
    void handleNativeRoomDestroyed();
    void onConferenceWillEnd();
    void onConferenceEnded(bool success);

protected slots:
    void onInitView() override;
    void loadConfig() override;
    void viewDidInit() override;
    void onUninitView() override;
    void viewWillUninit() override;
    void viewDidUninit() override;
    void loadView(int reason, int errorCode) override;
    void viewWillLoad(int reason, int errorCode) override;
    void viewDidLoad(int reason, int errorCode) override;
    void unloadView(int reason, int errorCode) override;
    void viewWillUnload(int reason, int errorCode) override;
    void viewDidUnload(int reason, int errorCode) override;
    void handlePreferenceUpdated() override;

private:
    friend class KivoConferenceHomeControllerPrivate;
    KivoConferenceHomeControllerPrivate *d;
    QMetaObject::Connection m_messageConnection;
};
