#pragma once
// The current room: its facts, configuration, members, switches, sharing state, current
// sharing module, layout synchronisation and room controls.
//
// Every signal reaches the GUI thread after the call that caused it has returned. Engine-side
// members (apply*, addMember, ...) are used by the room manager and the test face; they change
// the state and emit at once.

#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "platform/riloroomcore/riloroomprotocol.h"

#include <QAction>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QVariantMap>
#include <QVector>

#include <functional>
#include <memory>

class KivoRoomCore;

struct KivoRoomFacts
{
    QString id;
    QString number;
    QString title;
    QString hostId;
    QString hostName;
    QString password;
    qint64 beginTime = 0;      // ms since the epoch
    qint64 durationSeconds = 0;
};

class KivoRoomModelQt : public QObject
{
    Q_OBJECT

public:
    using Completion = std::function<void(int error, QString text, QVariant value)>;

    explicit KivoRoomModelQt(const KivoRoomFacts &facts, QObject *parent = nullptr);
    ~KivoRoomModelQt() override;

    // facts
    QString id() const;
    QString number() const;
    QString title() const;
    QString hostId() const;
    QString hostName() const;
    QString password() const;
    qint64 beginTime() const;
    // Planned duration of the meeting in seconds (0 = open end).
    qint64 duration() const;
    UserModel self() const;

    // configuration: the room's value, else the caller's default
    QVariant getRoomConfig(const QString &key, const QVariant &defaultValue) const;

    // members (self included), in the engine's order
    uint memberCount() const;
    uint skipMemberListCount() const;
    int memberListCount() const;
    UserModel memberAt(int index) const;
    UserModel queryMember(const QString &id) const;
    bool isMemberSkip(const UserModel &member) const;
    // While suspended the roster keeps its order; resuming sorts it again.
    void suspendSortMember();
    void resumeSortMember();

    // room switches
    bool isCloseAllMicrphone() const;
    bool isCloseAllCamera() const;
    bool isMuted() const;
    bool isLocked() const;
    // A manager of the meeting outside the room (the backend's lock, a room-control map as
    // getRoomControl answers it: "locked", "mute_all", "close_all_camera",
    // "allow_control_camera", "allow_control_microphone", "allow_control_chat", "support_wait")
    // switched the room's controls: the embedded room takes the switches that change as that
    // manager's and its events bring them to the model (announced as another member's); whether
    // the room has a waiting room is set as given. A room kept at a server tells its own
    // controls: nothing changes here.
    void updateLockStatus(bool locked);
    void updateRoomState(const QVariantMap &state);
    QVariantMap roomState() const;
    bool isAllowControlCamera() const;
    bool isAllowControlMicrophone() const;
    bool isAllowControlChat() const;
    bool supportAttendeeWait() const;
    // Whether the meeting goes on without sound and pictures (the media could not be started).
    bool isWithoutMedia() const;

    // sharing
    int sharingState() const;
    // The state as this client's sharing windows see it (a module shared, nothing shared any
    // more): the own member's intent on the room, which the other members hear of. It reaches
    // the model at once through the event applier (sharingStateChanged after the call, never
    // sharingStateChangedByRemote); a refusal of the room is logged only. True when the state
    // changed.
    bool setSharingState(bool sharing);
    // Asks the room; returns whether the request was sent; the completion runs once. The state
    // the room answered reaches the model as the room's event (the event applier), before the
    // completion; sharingStateChangedByRemote does not follow the own change.
    bool setSharingState(bool sharing, Completion completion);
    QString currentSharingModuleId() const;
    // Sets the room's current module (decimal id, empty = none); returns whether it was
    // accepted (in a room; the own member's choice, byMember, as the room's rules allow: see
    // setSharingRules). The own member's choice reaches the model as the room's event (the event
    // applier) at once; where the room refuses it later (its answer, where it is kept at a
    // server) it is taken back to the module shown before (currentSharingModuleChanged, and
    // actionRefused tells the member). Another member's followed here (byMember false) is this
    // client's view only. Own changes are not echoed by currentSharingModuleChanged.
    bool setCurrentSharingModuleId(const QString &id, bool byMember);
    // Takes the current module from a module parameter map (as getCurrentSharingModule answers).
    void updateCurrentSharingModuleInner(const QVariantMap &params);

    // layout synchronisation
    KivoRemoteLayoutModeState remoteLayoutModeState() const;
    // Asks the room; the layout it answered reaches the model as the room's event (the event
    // applier, synchronizeLayoutChanged), before the completion.
    bool synchronizeLayout(bool syncing, int mode, const QString &speakerId, const QString &modifyUserId,
                           QPointer<QObject> guard, Completion completion);
    QString localSpeakerId() const;
    void setLocalSpeakerId(const QString &id);
    QString seeHimOnlyId() const;
    void setSeeHimOnlyId(const QString &id);

    // room controls: the keys kKivoRoomControl*; triggering/toggling asks the engine
    QSharedPointer<QAction> action(const QString &key);
    // Announces the room's control states to the interface (initMicrphoneState, initCameraState).
    void connectUI();

    // --- engine side -------------------------------------------------------------------------
    // The room's rules for the own member's sharing intents (the room core with the room's
    // sharing side): 0 or the refusal code. The sharing state, the layout and the own choice of
    // the current module follow them where the engine's own room answers.
    void setSharingRules(std::function<int(RiloRoomProtocol::Intent intent, const QJsonObject &args)> rules);
    // The room core of the meeting where the engine's own room answers (none where the room is
    // kept at a server): it decides the intents on this room and tells their events.
    void setRoomCore(std::shared_ptr<KivoRoomCore> core);
    std::shared_ptr<KivoRoomCore> roomCore() const;
    // The room's one event applier (the engine's KivoRoomEvents): the own member's sharing state,
    // current module and layout, once the room took them, reach the model through it as the
    // event the other members get.
    void setEventApplier(std::function<void(const QJsonObject &event)> applier);
    void setSelf(const UserModel &self);
    // updateRoomState without the journal entry.
    void applyRoomState(const QVariantMap &state);
    void setConfig(const QVariantMap &config);
    // Adds a member; emits memberListUpdated, memberCountChanged. False when the id exists.
    bool addMember(const UserModel &member, bool skip = false);
    UserModel removeMember(const QString &id);
    void setMemberSkip(const QString &id, bool skip);
    void resort();
    void emitUserStateChanged(const QString &userId);
    void applyLock(bool locked, bool second);
    // The room's controls as one member switched them (the room's "controls" event: mute all,
    // close all cameras, the lock, what attendees may switch themselves). own: the own member
    // switched them; announced as its own (the lock's and mute all's confirmation) and each
    // time. Another member's: mute all and closing all cameras are announced each time (they
    // act again on whoever switched back on); the other switches when they change.
    void applyControls(const QVariantMap &controls, bool own);
    // The room-wide switches; the members they switch change through the room's events.
    void applyMuteAll(bool muted, bool isSelfTrigger);
    void applyCloseAllCamera(bool isSelfTrigger);
    void applyAllowControlCamera(bool allowed);
    void applyAllowControlMicrophone(bool allowed);
    void applyAllowControlChat(bool allowed, bool fromRemote);
    void setSupportAttendeeWait(bool on);
    // The meeting goes on without media; mediaUnavailable the first time only.
    void applyMediaUnavailable();
    // The room's sharing state and current module (by another member, or the own member's as
    // its request applies them: then sharingStateChangedByRemote and currentSharingModuleChanged
    // stay silent).
    void applySharingState(bool sharing, bool byRemote);
    void applyCurrentSharingModule(const QString &id, const QString &userId, const QString &userName);
    void applyLayoutSync(const KivoRemoteLayoutModeState &state);
    void applyRoomControl(const QString &key, const QVariantMap &value);
    void applyRole(const QString &userId, int role);
    void applyAssistantNotice(const QString &userId, const QString &nickName, int type);
    // The room refused an action of the own member that showed on this screen before the room
    // answered (a drawing, a page turn, the current module, the sharing state): whoever showed
    // it takes it back; actionRefused tells the member.
    void applyActionRefused(int error);
    // Called with every member state change (the room manager emits its userStateChanged).
    void setUserStateHook(std::function<void(const QString &)> hook);
    // Drops every member's registered stream functions.
    void clearRegisteredFuncs();

signals:
    void memberCountChanged(uint count);
    void memberListUpdated();
    void userStateChanged(const QString &userId);

    void sharingStateChanged(int state);
    // Remote changes only; client code emits it as well.
    void sharingStateChangedByRemote(bool sharing);
    void currentSharingModuleChanged(const QString &oldId, const QString &currentId, const QString &userId,
                                     const QString &userName);

    void synchronizeLayoutChanged(bool syncing, int mode, const QString &speakerId, const QString &modifyUserId);
    void localSpeakerIdChanged(const QString &id);
    void seeHimOnlyUserIdChanged(const QString &id);

    void roomControlChanged(const QString &key, const QVariantMap &value);
    void allowControlChat(bool allowed, bool fromRemote);
    void allowControlCamera(bool allowed);
    void allowControlMicrphone(bool allowed);
    void allowControlMicrphoneFailed(int error);
    void allowControlCameraFailed(int error);
    void allowControlChatFailed(int error);
    void currentUserRoleChanged(int role);
    void roomLockStatusChanged(bool locked);
    void roomLockChanged(bool locked, bool second);
    void roomLockFailed(bool locked, int error);
    void closeAllMicrphoneTriggered(bool isSelfTrigger);
    void openAllMicrphoneTriggered(bool isSelfTrigger);
    void closeAllCameraTriggered(bool isSelfTrigger);
    void closeAllMicrphoneFailed(int error);
    void openAllMicrphoneFailed(int error);
    void closeAllCameraFailed(int error);
    void initMicrphoneState(bool allowed);
    void initCameraState(bool allowed);
    void assistantInfoNotify(const QString &userId, const QString &nickName, int type);
    void mediaUnavailable();
    void actionRefused(int error);

private:
    friend class KivoRoomEngineTesting;
    // ---- seam of the test face ----
    // One configuration value changed in the room (no signal).
    void setConfigValue(const QString &key, const QVariant &value);

    void onControlAction(const QString &key, bool checked);
    void syncControlActions();
    bool selfIsManager() const;
    // updateRoomState's switches, through the embedded room.
    void switchByManager(const QVariantMap &state);
    // The own member's change as the room took it, through the event applier.
    void applyOwn(const QJsonObject &event);

    KivoRoomFacts m_facts;
    UserModel m_self;
    QVariantMap m_config;
    QVector<UserModel> m_members;
    QHash<QString, UserModel> m_byId;
    QSet<QString> m_skip;
    int m_sortSuspended = 0;
    bool m_locked = false;
    bool m_muteAll = false;
    bool m_closeAllCamera = false;
    bool m_allowCamera = true;
    bool m_allowMicrophone = true;
    bool m_allowChat = true;
    bool m_supportWait = false;
    bool m_withoutMedia = false;
    int m_sharingState = 0;
    QString m_currentModuleId;
    KivoRemoteLayoutModeState m_layout;
    QString m_localSpeakerId;
    QString m_seeHimOnlyId;
    QMap<QString, QSharedPointer<QAction>> m_actions;
    std::function<void(const QString &)> m_userStateHook;
    std::function<int(RiloRoomProtocol::Intent, const QJsonObject &)> m_sharingRules;
    std::shared_ptr<KivoRoomCore> m_core;
    std::function<void(const QJsonObject &)> m_applier;
    bool m_applyingOwn = false;
    // The own change's signals reach the GUI after the call that made it (the noticed sharing
    // state).
    bool m_postOwnSignals = false;
};
