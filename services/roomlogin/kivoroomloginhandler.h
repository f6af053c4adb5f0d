#pragma once
// The one place where the client enters and leaves a room.
//
// The handler owns the login state machine, starts the room engine's enter and leave requests,
// feeds the engine's results and notifications to the machine as commands, and reports the
// outcome as plain signals. On a successful entry it hands the room, user and company to the
// data-collection library and applies the room's stream settings. The room service creates one
// per meeting and wires the room manager's signals to its slots. GUI thread only.

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

class KivoLoginMachine;
class KivoRoomService;
class KivoUserModelQt;

class KivoRoomLoginHandler : public QObject
{
    Q_OBJECT

public:
    explicit KivoRoomLoginHandler(QObject *parent);
    ~KivoRoomLoginHandler() override;

    // Parameters for entering without a token: "room_id", "room_title", "user_id", "user_name"
    // (texts) and "role" (int).
    void setLoginParams(const QVariantMap &params);
    // Starts entering with the token (an empty token keeps the last one; without any token the
    // login parameters are used). True when entering started or the room is already entered.
    bool login(const QString &token);
    // Leaves the room when logged in and a room service exists; otherwise only warns.
    void logout();
    // The machine is in the logged-in state for no other reason.
    bool isLoggedIn() const;

signals:
    void canLogin(bool can);
    void loginProgress(bool begin);
    void loginSucceed();
    void loginFailed(int errorCode);
    void disconnect(int errorCode);
    void networkBroken(int errorCode);
    void reconnect(int errorCode);
    void kickout(int errorCode);
    void willLogout();
    void logouted();
    // Emitted through the handler by whoever ends the meeting, before the end request and with
    // its outcome; the handler itself never emits them.
    void willEndConference();
    void conferenceEndding(QString info);
    void conferenceEnded(bool success);

protected slots:
    void onLogin(int errorCode, QString roomId, QSharedPointer<KivoUserModelQt> self, QVariantMap extraInfo);
    void onLogout(int errorCode, QString roomId);
    void onDisconnect(int errorCode, bool temporaryBroken);
    void onReconnect(int errorCode);
    void onKickout(int reason, QString customReason);
    void onConferenceEndding(QString roomId, QString info);
    void onLoginStateChanged(int state, int lastError);
    void notifyUi();

private:
    // The room service's creators wire the room manager to the protected slots.
    friend class KivoMeetingCreators;

    void onMachineAvailable(bool available);
    void finishLogout();
    void applyRoomStreamSettings();

    QString m_token;
    QVariantMap m_loginParams;
    bool m_canLogin = false;
    bool m_logouting = false;
    // A login asked for before the machine's first run, started when it becomes available.
    bool m_loginWhenAvailable = false;
    KivoLoginMachine *m_machine = nullptr;
};
