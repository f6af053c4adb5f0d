#pragma once
// What a member's client may ask of Janus through rilo-server, and in which words: the rules
// of the media signalling the server relays (RiloJanusRooms::relay). Pure functions, no state.
//
// A VideoRoom request of a member is rebuilt from the few fields the client may choose, and
// every field that names the member, the room or its rights is the server's:
// - "join" as "publisher": under the member's camera or sharing id only (the client picks one of
//   the two, nothing else), with the display the server gives it (the member id, "|aux" after
//   it for the sharing id), the member's room and token.
// - "join" as "subscriber": the member's room and token, its own publisher's private id (when
//   Janus gave it one), and 1 to kStreamsPerSubscription streams, each the feed of another
//   member granted in the room (a "mid" may come with it).
// - "publish" and "configure" on a publisher's handle: codecs among VP8 and Opus, a bit rate,
//   audio/video on or off, a key frame; "configure" on a subscriber's handle: streams by "mid"
//   sent or not; "start" on a subscriber's handle; "unpublish" and "leave".
// Every other request (making, changing or destroying rooms, listing or kicking participants,
// forwarding, recording, moderation, another display) is refused. A description (JSEP) goes
// on as its "type" and "sdp" only; a trickled candidate as its "candidate", "sdpMLineIndex" and
// "sdpMid", or as {"completed":true}.

#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>

class RiloJanusRelayRules
{
public:
    // What a handle of a member was joined as.
    enum class Use { None, Camera, Sharing, Subscriber };

    // The member as the server granted it.
    struct Member
    {
        QString memberId;
        qint64 room = 0;
        QString token;      // the member's token in the room (a secret)
        qint64 camera = 0;  // its publisher ids
        qint64 sharing = 0;
        qint64 privateId = 0; // its camera publisher's private id in the room (0: none yet)
        QSet<qint64> others;  // the publisher ids of the room's other granted members
    };

    struct Checked
    {
        bool ok = false;
        QString error;      // why not, when !ok (never holds a secret)
        QJsonObject body;   // the request to send on
        QJsonObject jsep;   // its description, if any
        Use use = Use::None; // what the handle is used as from now on
    };

    static constexpr int kStreamsPerSubscription = 4;
    // Janus's own code for a request it refuses as unauthorised, which the server answers too.
    static constexpr int kRefused = 403;

    // A VideoRoom request ("body" and "jsep" of a Janus "message") on a handle used as `use`.
    static Checked pluginMessage(const QJsonObject &body, const QJsonValue &jsep, Use use, const Member &member);
    // A trickled candidate, rebuilt; false for anything else.
    static bool candidate(const QJsonValue &in, QJsonObject *out);
    // A description, rebuilt ("offer" or "answer" with an SDP text); false for anything else.
    static bool description(const QJsonValue &in, QJsonObject *out);
    // Janus's error answer to the client's transaction.
    static QJsonObject errorAnswer(const QString &transaction, int code, const QString &reason);

    RiloJanusRelayRules() = delete;
};
