#pragma once
// State of the home controller: the two screens' controllers, the home window, the history
// models, the pending room entry and the notice to show once the meeting window is gone.

#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class KivoConferenceHistoryListModel;
class KivoConferenceHomeController;
class KivoHomeController;
class KivoHomeEntryController;
class KivoHomeWindow;
class QAction;
class QWidget;

class KivoHomeControllerPrivate : public QObject
{
    Q_OBJECT

public:
    // What to tell the user once the meeting window is gone.
    enum EndNotice { NoNotice = 0, EndedByMember = 1, EndedByService = 2, DeletedInUse = 3 };

    explicit KivoHomeControllerPrivate(KivoHomeController *owner);
    ~KivoHomeControllerPrivate() override;

    void enableHotKey(const QString &key);
    void updateHistoryRecords();
    // The home-screen controller is the current screen (index 1 shown).
    bool homeScreenShown() const;

    KivoHomeController *owner = nullptr;
    bool pendingEnter = false;
    // Inside the login handler's login call, and whether it reported a failure during it.
    bool inLoginCall = false;
    bool failedInLoginCall = false;
    // The tip of a refused room entry when it is not the lost connection's (the meeting layer
    // missing); set by the entry attempt.
    QString entryRefusalTip;
    KivoConferenceHistoryListModel *entryHistoryModel = nullptr;
    KivoConferenceHistoryListModel *accountHistoryModel = nullptr;
    QPointer<KivoConferenceHomeController> conferenceHome;
    KivoHomeEntryController *entry = nullptr;
    QPointer<KivoHomeWindow> homeWindow;
    QPointer<QWidget> fatalIndicator;
    int endNotice = NoNotice;
    QString endUser;
    QMetaObject::Connection statusConnection;

signals:
    void roomLoginFailFinished();

public slots:
    void onCurrentAccountUpdated();
    void onAppDCErrorNotify(int errorCode, const QString &description);
    void onServiceConferenceStatusChanged(int status, int lockConference);
    void onScheduleShowResponse();
    void onHomeEntryEnterRoomRequesed(const QString &token, int attendType);
    void onFatalIndicatorShow(const QString &title, const QString &text, const QStringList &buttonsText,
                              std::function<bool(QAction *)> func);
    void onEntryHistoryRemoveRequest(const QModelIndex &index);
    void onHomeEntryRequest();
    void onScheduletEnterRoomRequesed(const QString &token, int attendType);
    void onAccountHistoryRemoveRequest(const QModelIndex &index);
    bool onEnterRoomRequested(const QString &token, int attendType);
    bool tryEnterNativeRoom();
    void onRoomCanLogin(bool can);
    void onRoomLoginSucceed();
    void onRoomLoginFailed(int errorCode);
    void onRoomKickout(int errorCode);
    void onRoomLeaving();
    void onConferenceWillEnd();
    void onConferenceEnded(bool success);
    void onRoomConferenceEnd(const QString &name, const QString &id);
    void onRoomConferenceDeleted();
    void afterRoomLoginFailed();
    void onHotKeyActivated();

private:
    // Asks the attend request's screen whether it started (the answer of a room entry); a refused
    // entry also ends the room-window change its attend request began.
    void answerEntry(bool fromEntry, bool started);
    void removeHistory(KivoConferenceHistoryListModel *model, const QModelIndex &index);
};
