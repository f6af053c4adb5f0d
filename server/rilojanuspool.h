#pragma once
// The media rooms of rilo-server over one or several Janus instances (the [janus] group lists
// them): each running meeting's room is on one instance, chosen when the meeting's room is
// made: the least loaded of those reachable then (load: its rooms and the members granted in
// them, one each; the first listed on a tie). The calls of RiloJanusRooms are made on the
// meeting's instance and answer as they do there; a meeting without an instance (none was
// reachable when its room was to be made) is answered at once with a clear error.
//
// An instance that goes away takes its meetings' media with it: they lose their instance (the
// instance is told to destroy their rooms, which it does once it is back) and, while another
// instance is reachable, mediaMoved() names them, for their rooms to be made anew there and
// their members granted new tokens, as after a Janus restart (with none reachable, that is done
// for every meeting on readyChanged(true)). readyChanged(true) says that an
// instance is reachable again while none was; readyChanged(false) that the last one went.
//
// After start() the first readyChanged(true) waits until every instance is reachable, at most
// kSettleMs (scaled; instances started with the server answer within it): the meetings a server
// takes up when it starts are placed then, so they spread over every instance reachable by then
// instead of all going to the first that answered (placing them at once and moving them later
// would make their members reconnect their media).
//
// The instances are owned (made from settings) or not (given made; they must outlive the pool).

#include "server/rilojanusrooms.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

class QTimer;

class RiloJanusPool : public QObject
{
    Q_OBJECT
public:
    // One instance per settings (an unconfigured one, url empty, counts as none).
    explicit RiloJanusPool(const QList<RiloJanusRooms::Settings> &instances, QObject *parent = nullptr);
    explicit RiloJanusPool(const QList<RiloJanusRooms *> &instances, QObject *parent = nullptr);

    static constexpr int kSettleMs = 3000;

    // Connects every instance (and keeps connecting).
    void start();
    bool isConfigured() const;
    // Whether any instance is reachable.
    bool isReady() const;
    QList<RiloJanusRooms *> instances() const { return m_instances; }
    // The instance the meeting's room is on (null: none).
    RiloJanusRooms *instanceOf(const QString &meetingId) const;
    // The instance's load: its rooms and the members granted in them.
    int loadOf(const RiloJanusRooms *instance) const;

    // As on the meeting's instance (clientUrl empty and clientPlainTrusted false without one).
    QUrl clientUrl(const QString &meetingId) const;
    bool clientPlainTrusted(const QString &meetingId) const;
    // Makes the meeting's room on its instance, or else on the least loaded reachable one.
    void meetingStarted(const QString &meetingId, RiloJanusRooms::Done done);
    void memberJoined(const QString &meetingId, const QString &memberId, RiloJanusRooms::Done done);
    void memberLeft(const QString &meetingId, const QString &memberId, RiloJanusRooms::Done done);
    void feedTaken(const QString &meetingId, const QString &memberId, qint64 feed, RiloJanusRooms::Done done);
    void memberPublishing(const QString &meetingId, const QString &memberId, RiloJanusRooms::Done done);
    bool reportsBusy(const QString &meetingId) const;
    RiloJanusRooms::Feeds grantedFeeds(const QString &meetingId, const QString &memberId) const;
    // Destroys the meeting's room on its instance; the meeting has no instance from then on.
    void meetingEnded(const QString &meetingId, RiloJanusRooms::Done done);
    // Relays the member's media signalling to the meeting's instance (RiloJanusRooms::relay());
    // without one it is answered with Janus's error 403.
    void relay(const QString &meetingId, const QString &memberId, const QJsonObject &message);
    qint64 roomOf(const QString &meetingId) const;
    QHash<QString, RiloJanusRooms::Feeds> feedsOf(const QString &meetingId) const;

signals:
    void readyChanged(bool ready);
    // Those meetings lost their instance (it went away): their rooms are to be made anew.
    void mediaMoved(const QStringList &meetingIds);
    // As RiloJanusRooms::relayed() of every instance.
    void relayed(const QString &meetingId, const QString &memberId, const QJsonObject &message);

private:
    void watch(RiloJanusRooms *instance);
    void onInstanceReady(RiloJanusRooms *instance, bool ready);
    // The first moment after start() is over (every instance answered, or the bound passed).
    void settle();
    // The least loaded reachable instance (null: none).
    RiloJanusRooms *leastLoaded() const;
    // The meeting's instance, or null after answering `done` with why there is none.
    RiloJanusRooms *instanceFor(const QString &meetingId, const RiloJanusRooms::Done &done);

    QList<RiloJanusRooms *> m_instances;
    QHash<QString, RiloJanusRooms *> m_meetingOn;
    bool m_ready = false;
    bool m_settling = false; // between start() and settle()
    QTimer *m_settle = nullptr;
};
