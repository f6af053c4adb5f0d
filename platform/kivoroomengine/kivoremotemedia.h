#pragma once
// The media face of the remote room as the room uses it: the own camera and microphone published
// and the other members' streams received in the media room rilo-server granted (its "media"
// push: the Janus address its media goes to, the media room, the member's own publisher ids, the
// members' publisher ids), with the media signalling relayed by rilo-server (the grant's relay).
//
// The face lives in a library of its own (libKivoRoomMedia.so, beside this library: Janus over
// Qt WebSockets, GStreamer's webrtcbin), so that programs start without GStreamer and what it
// loads. prepare() loads it, and starts GStreamer, on a thread of the pool as soon as meetings may
// have media (the remote room is made), so that neither waits for the other nor holds up the
// thread that asked; create() takes it (loading it itself when nothing prepared it). Without that
// library create() gives null, the reason logged once per process, and the meeting goes on
// without media: chat, rights and controls work, the seats show their members without video.
//
// join() connects with a grant, publishes and receives (a second join replaces the first);
// setMemberFeeds() brings the members' publisher ids anew (feeds no member owns are dropped);
// setSending() sets what the own publisher sends (off sends nothing); leave() ends it all.
// receiving() tells that a member's feed connected (its first frame can come); refused() that
// Janus refused the token or a step; inRoom() that the own publisher is in under its camera id;
// idTaken() that another participant holds the own publisher id it names; settled() that the
// join's first signalling is done (the feeds' answers and the own candidates for them sent).
// Signals come on the GUI thread.

#include "platform/kivoroomengine/kivomediarelay.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class KivoStreamManager;

class KivoRemoteMedia : public QObject
{
    Q_OBJECT
public:
    // A member's publisher ids: its camera and microphone, its sharing stream.
    struct Feeds
    {
        qint64 camera = 0;
        qint64 sharing = 0;
    };
    struct Grant
    {
        // With a relay: Janus's address as the member reaches its media (its host), the
        // signalling going through the relay. Without one (the media library's own tests, as a
        // server would): Janus's WebSocket API, reached with apiSecret and token.
        QUrl url;
        QPointer<KivoMediaRelay> relay;
        QString apiSecret; // a secret: never logged
        qint64 room = 0;   // the media room
        QString token;     // the member's own token (a secret: never logged)
        QString memberId;  // the own member id (the publisher's display name)
        Feeds feeds;       // the own publisher ids
        QHash<QString, Feeds> members; // the room's members' publisher ids, by member id
    };

    // Loads the media library and starts GStreamer on a thread of the pool (once); returns at once.
    static void prepare();
    // The media face on the engine's streams, with the sound server's capture device named
    // (empty: a test tone), a child of parent; null without the media library.
    static KivoRemoteMedia *create(KivoStreamManager *streams, const QString &microphone, QObject *parent);
    // The factory of the media library of that file name beside this library (loaded now, and
    // kept loaded); null when it is missing or lacks the factory, with the reason logged.
    using Factory = KivoRemoteMedia *(*)(KivoStreamManager *streams, const QString &microphone, QObject *parent);
    static Factory loadFactory(const QString &fileName);
    // The members' publisher ids as the server sends them: {"<member id>":{"camera":id,"sharing":id}}.
    static QHash<QString, Feeds> feedsFrom(const QJsonObject &members);

    using QObject::QObject;

    virtual void join(const Grant &grant) = 0;
    virtual void leave() = 0;
    virtual void setSending(bool video, bool audio) = 0;
    virtual void setMemberFeeds(const QHash<QString, Feeds> &members) = 0;

signals:
    // A member's feed is connected and its first frame can come.
    void receiving(const QString &memberId, bool mainStream);
    void refused(int code, const QString &why);
    // The own publisher joined the media room under the granted camera id.
    void inRoom();
    // Another participant holds one of the own publisher ids (Janus refused it to the own
    // publisher, or announced it while the own one did not publish under it); once per id and
    // grant. The one who granted them is to hear of it, with the id (it gives new ids).
    void idTaken(qint64 feed);
    // The join's first signalling is done: the own publisher is in the media room and the
    // members' feeds received from the start have their answers sent (their connections go on
    // off the GUI thread), or there was none to receive, or the join failed, ended or was left.
    // Once per join; what the GUI thread does next no longer holds up the first pictures.
    void settled();
};

// The factory the media library exports (a KivoRemoteMedia::Factory), and its start of
// GStreamer (void(), returns at once).
#define KIVO_REMOTE_MEDIA_CREATE "kivo_remote_media_create"
#define KIVO_REMOTE_MEDIA_PREPARE "kivo_remote_media_prepare"
