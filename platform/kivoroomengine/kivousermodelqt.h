#pragma once
// One member of the current room (shared as UserModel).
//
// Engine side: the room manager and the test face change a member through the apply*()
// members, which store the value and emit the member's signals at once. The client's setters
// (setMute, enableVideo, setSpeakerMute, setPermissions) change the local value, return true
// when it changed, and emit the signals after they have returned.

#include "platform/kivoroomengine/kivoroomenginetypes.h"

#include <QAction>
#include <QEnableSharedFromThis>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QVariantMap>

#include <functional>

class KivoUserModelQt : public QObject, public QEnableSharedFromThis<KivoUserModelQt>
{
    Q_OBJECT

public:
    using WaitStateCompletion = std::function<void(int err, QString userId, uint waitState)>;

    KivoUserModelQt(const QString &id, const QString &name, int role, bool isCurrentUser,
                    QObject *parent = nullptr);
    ~KivoUserModelQt() override;

    // identity
    QString id() const;
    QString name() const;
    int role() const;
    bool isCurrentUser() const;
    bool isValid() const;
    // Time the member entered the room, ms since the epoch.
    qint64 enterTime() const;
    QString toString() const;

    // rights
    uint permissions() const;
    // -1 (all ones) gives every bit. True when the value changed.
    bool setPermissions(uint permissions);

    // media state; setters return true when the value changed
    bool isMuted() const;
    bool setMute(bool muted);
    bool isVideoEnabled() const;
    bool enableVideo(bool enabled);
    bool isSpeakerMuted() const;
    bool setSpeakerMute(bool muted);

    // waiting room: 0 = admitted
    uint waitState() const;
    // Asks the room to move the member into (non-zero) or out of (0) the waiting room.
    // Returns whether the request was sent; the completion runs once. The room's rules decide
    // (setRoomRules): managers move attendees other than themselves.
    bool setWaitStateToRemote(uint waitState, WaitStateCompletion completion);

    // streams (main = camera, false = auxiliary: screen or media file)
    StreamModel stream(bool main) const;
    // -1 none, 1/2/3 present (2 plays), 0 stopped.
    int streamPlayState(bool main) const;
    // Starts pulling the stream (false: the member has no such stream); the play states
    // follow by main/auxStreamPlayStateChanged.
    bool beginPlayStream(bool main);
    bool endPlayStream(bool main, int reason);
    // Applies the registered stream parameter function to the main stream.
    void updateMainStreamParams();
    // One slot: the last function registered wins. Cleared when the room is left.
    void registerStreamParamFunc(std::function<QVariantMap()> func);
    // True from the function = do not activate that member's video.
    void registerVideoActivePreventer(std::function<bool(QString userId)> func);
    QVariantMap streamParams() const;
    bool isVideoActivePrevented() const;

    // actions: kKivoUserVideoAction, kKivoUserMuteAction, kKivoUserSpeakerMuteAction,
    // kKivoUserPermissionsAction; triggering one makes the engine toggle that state.
    QSharedPointer<QAction> action(const QString &name);

    // --- engine side -------------------------------------------------------------------------
    void applyRole(int role);
    void applyPermissions(uint permissions);
    void applyMute(bool muted);
    void applyVideo(bool enabled);
    void applySpeakerMute(bool muted);
    void applyWaitState(uint waitState);
    void setEnterTime(qint64 ms);
    void setName(const QString &name);
    void setStream(bool main, StreamModel stream);
    // Looks the member's streams up where the engine keeps them (used when none was set).
    void setStreamResolver(std::function<StreamModel(const QString &userId, bool main)> resolver);
    void applyStreamPlayState(bool main, int state, int error);
    // Called with the member's id after any state change (the room emits userStateChanged).
    void setStateChangedHook(std::function<void(const QString &userId)> hook);
    // Called when one of the member's actions is triggered (key, new checked state).
    void setActionHandler(std::function<void(UserModel user, const QString &key, bool checked)> handler);
    // Whether the own user may use this member's actions (the "allow_use" property).
    void setActionsAllowed(bool allowed);
    // Decides the own member's intents on this member (the room's rules, KivoRoomCore): 0 or
    // the refusal code. Without it (no room) they are refused as not in the room.
    void setRoomRules(std::function<int(RiloRoomProtocol::Intent intent, const QJsonObject &args)> rules);
    // Drops the registered stream functions (leave, disconnect, kick-out).
    void clearRegisteredFuncs();
    void syncActions();
    // The changes made inside fn were made by another member (a host switching this member's
    // microphone or camera); the signals they emit report isChangedByOther() true.
    void applyByOther(const std::function<void()> &fn);
    // While a state signal is emitted: whether another member made that change (false for the
    // client's own setters and requests and for room-wide actions).
    bool isChangedByOther() const;

signals:
    void permissionChanged(QSharedPointer<KivoUserModelQt> user, uint permissions);
    void muteStateChanged(QSharedPointer<KivoUserModelQt> user, bool muted);
    void videoStateChanged(QSharedPointer<KivoUserModelQt> user, bool enabled);
    void speakerMuteStateChanged(QSharedPointer<KivoUserModelQt> user, bool muted);
    void avStateChanged(QSharedPointer<KivoUserModelQt> user, bool avAvailable);
    void roleChanged(QSharedPointer<KivoUserModelQt> user, int role);
    void waitStateChanged(QSharedPointer<KivoUserModelQt> user, uint waitState);
    void mainStreamPlayStateChanged(QSharedPointer<KivoUserModelQt> user, int state, int error);
    void auxStreamPlayStateChanged(QSharedPointer<KivoUserModelQt> user, int state, int error);

private:
    void notifyState();
    void relayStream(bool main, const StreamModel &stream);
    void announce(std::function<void()> fn);
    UserModel self();

    QString m_id;
    QString m_name;
    int m_role;
    bool m_isCurrentUser;
    qint64 m_enterTime;
    uint m_permissions = 0;
    bool m_muted = true;
    bool m_video = false;
    bool m_speakerMuted = false;
    uint m_waitState = 0;
    bool m_actionsAllowed = false;
    bool m_later = false;
    bool m_byOther = false;
    bool m_announcingByOther = false;
    StreamModel m_streams[2];
    QPointer<QObject> m_relayed[2];
    QMetaObject::Connection m_relay[2];
    std::function<StreamModel(const QString &, bool)> m_streamResolver;
    std::function<QVariantMap()> m_streamParamFunc;
    std::function<bool(QString)> m_videoActivePreventer;
    std::function<void(const QString &)> m_stateChangedHook;
    std::function<void(UserModel, const QString &, bool)> m_actionHandler;
    std::function<int(RiloRoomProtocol::Intent, const QJsonObject &)> m_roomRules;
    QMap<QString, QSharedPointer<QAction>> m_actions;
};
