#pragma once
// Janus media of rilo-server's rooms (with setPool; without one, or while Janus is down, meetings
// run without media and the members see no error; when Janus comes back the running rooms get
// their media). A running room has a Janus room of its own. A member admitted to the room
// (entered, or let in from the waiting room) is granted a token of its own, and only that
// member's connection is told of the grant, as the push {"push":"media","room":meeting id,
// "janus":Janus's address for clients (where its media goes; its API is the server's alone),
// "janus_plain":whether the config trusts the network to it for plain ws://,"media_room":id,
// "camera":id,"sharing":id} (again to a connection that joins anew; the token stays at the
// server, which puts it into the member's relayed requests): "camera" and "sharing" are the
// publisher ids the member publishes under. Nobody is told another member's ids: a member's
// client learns the feeds published in the room from Janus's announcements (relayed), each under
// the name the server gave its publisher (the member id, "|aux" after it for the sharing stream).
//
// serve() takes the media intents: "room_media_taken" {"id": one of the member's ids another
// participant holds}: the holder is put out of the Janus room and the member gets a new "media"
// push with new ids (even when the holder could not be put out); "room_media_publishing" {}: the
// member is in the Janus room under its ids. An id that is not the member's now is refused; while
// its new ids are unconfirmed a report gets the same grant again, and one report of a member is
// served at a time. Both are answered at once (refused without a grant, or busy when the
// meeting's share of the Janus work is full). "room_media_signal" {"janus":{...}} (a request of
// Janus's API) is answered 0 at once (10002 without a grant, and then Janus's error 403 for its
// transaction as well) and relayed to Janus (RiloJanusRooms::relay) as the member's own; Janus's
// answers and events come back to the member's connection as {"push":"media_signal","room":..,
// "janus":{...}}. sync() withdraws the grants of members no longer admitted (leaving, removal,
// back to the waiting room, lost after the grace time) and grants the newly admitted; the Janus
// room goes with the meeting's room (ended). Tokens are never logged nor sent to anyone. With
// several Janus instances (RiloJanusPool) the meetings of one that goes away get new media rooms
// on another at once, and their members new grants.

#include "server/riloliveroom.h"
#include "server/rilojanuspool.h"

#include <QObject>

class RiloServer;
class RiloServerConnection;

class RiloRoomMedia : public QObject
{
    Q_OBJECT
public:
    // `rooms`: the running rooms (the room service's).
    RiloRoomMedia(RiloServer *server, const RiloLiveRoom::Map &rooms, QObject *parent = nullptr);

    // The media rooms of the running meetings (null: none); not owned, outlives this.
    void setPool(RiloJanusPool *media);
    bool on() const { return m_media != nullptr; }

    // The meeting's room runs (its media room is made; the members' tokens are granted in it,
    // as calls keep their order), or went.
    void started(const QString &meetingId);
    void ended(const QString &meetingId);
    // Grants the member a token (again: a member coming back on a new connection).
    void grant(const std::shared_ptr<RiloLiveRoom> &live, quint32 member);
    // Grants and withdraws tokens as the room's admitted members are now.
    void sync(const std::shared_ptr<RiloLiveRoom> &live);
    // A media intent of a member of the room.
    void serve(RiloServerConnection *c, qint64 id, const QString &call, const QJsonObject &intent,
               const std::shared_ptr<RiloLiveRoom> &live);

private:
    // The "media" push of a grant to the member's connection; false without one.
    bool sendGrant(const RiloLiveRoom &live, quint32 member, const RiloJanusRooms::Result &r);
    void onReady(bool ready);
    // Those meetings' media server went away: their media rooms are made anew on another.
    void onMoved(const QStringList &meetingIds);
    // Janus's answer or event for a member's media signalling: to that member's connection.
    void onRelayed(const QString &meetingId, const QString &memberId, const QJsonObject &message);
    // Makes the room's media room anew and grants its members new tokens.
    void remake(const std::shared_ptr<RiloLiveRoom> &live);

    RiloServer *m_server;
    const RiloLiveRoom::Map &m_rooms;
    RiloJanusPool *m_media = nullptr;
};
