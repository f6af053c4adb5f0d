#pragma once
// The media face of the remote room (KivoRemoteMedia, made by the factory this library exports):
// the own camera and microphone published in the meeting's Janus VideoRoom, and the other
// members' streams received from it, as rilo-server granted them (its "media" push: Janus's
// address for the media, the media room and the member's own ids), the signalling relayed by
// rilo-server over the grant's relay (without one, straight to Janus's API, as the media
// library's own tests do in the server's stead).
//
// The member publishes its camera under the publisher id the server gave it; while the own
// sharing stream (screen, window, region or media file) exists it is published as a second,
// video-only feed under the member's second id, which the others receive into the member's
// sharing stream (made when the feed appears, removed when it ends). Through the relay a feed
// is taken under the name the server gave its publisher (a member id, "|aux" after it for the
// sharing stream), which nobody else can give, as Janus announces it; straight at Janus only
// when its id is one the server named for a member of the room (the grant's members, then
// setMemberFeeds()): the name a publisher gives itself counts for nothing there. A feed of no
// member is ignored (logged once). The own frames are those of the own camera stream of the stream
// manager (the camera the settings chose, or the test picture), handed to the publisher on the
// media thread as the latest one only (frames that come faster are superseded, not queued), the
// sound a microphone or a test tone. Camera off or microphone off stop sending (nothing goes out), not only showing.
// A stream whose seat is hidden (video not active) gets no video from Janus, only its sound,
// until the seat shows again. A member's feed is received while the member's camera stream is pulled (the seats' pull
// policy: its video or audio active, and not stopped after it played), and dropped when no
// longer pulled, when the feed ends or the member leaves; receiving() tells when it connected
// (the room then plays the stream); decoded frames go to that stream (latest frame only), the sound to the audio
// output and its level to the stream (silence once no sound came for half a second). A received stream without frames for stallMs reports no
// frame rate and bit rate (the seats show "no video"); statistics of every peer connection
// reach the streams' quality details every statsMs.
//
// Janus refusing the token (433) or any other step ends in refused(); the media session closing
// in ended(). A media session lost without leave() (Janus gone or restarted, the connection or
// its keep-alive failing) shows the received members' streams as "no video" (no last frame kept
// on), and the member joins again with the same grant after a back-off (rejoinFirstMs, doubled
// up to rejoinMaxMs per failed attempt, from the first again once it is back in the room): it
// publishes its own streams and receives the others' again. A grant Janus no longer knows (the
// room went with a restart) is refused, and a fresh grant of the server is awaited. Signals come
// on the GUI thread. An own feed whose connection fails (or that Janus hangs up) is published
// anew, a received one whose connection fails, is refused or hung up is received anew (its
// stream shows no video and silence meanwhile), each
// after a back-off (rejoinFirstMs doubled up to rejoinMaxMs, from the first again once it
// connected). An own id held by another participant (Janus refuses it with 436, or announces
// it as another's publisher; the sharing id only while the own sharing participant is out, as
// Janus said it left) is reported (idTaken()): the one who granted it puts the holder out
// and grants new ids; meanwhile the camera is tried again after the back-off and the sharing
// stream waits for the next grant. An own publisher put out of the room (kicked) ends the media
// session, which joins again as after a loss. inRoom() tells each time the own publisher joined the room.

#include "platform/kivoroomengine/kivoremotemedia.h"
#include "platform/kivoroomengine/media/kivowebrtcpeer.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QUrl>

#include <atomic>
#include <memory>

class KivoJanusSession;
struct KivoJanusOwnFrames;
class KivoStreamManager;
class KivoStreamModelQt;
class QTimer;

class KivoJanusMedia : public KivoRemoteMedia
{
    Q_OBJECT
public:
    struct Settings
    {
        KivoWebRtcPeer::Settings peer; // empty local addresses: the one that reaches Janus
        int stallMs = 3000;
        int statsMs = 2000;
        bool publish = true;
        int rejoinFirstMs = 500;
        int rejoinMaxMs = 8000;
    };

    KivoJanusMedia(KivoStreamManager *streams, const Settings &settings, QObject *parent = nullptr);
    ~KivoJanusMedia() override;

    static bool available(QString *why = nullptr);

    // Connects, publishes and receives as granted; a second join replaces the first. While
    // GStreamer is still starting (KivoWebRtcPeer::prepare()) the join waits for it without
    // holding up the GUI thread.
    void join(const Grant &grant) override;
    void leave() override;
    bool isJoined() const;
    // What the own publisher sends.
    void setSending(bool video, bool audio) override;
    bool isPublishing() const;
    // The others' feeds in the room, and those received now, by their display names (the
    // member id, with "|aux" for a sharing stream).
    QStringList feedMembers() const;
    QStringList receivedMembers() const;
    // Looks at the members' streams again (the engine calls it on a pull change it knows of).
    void updateSubscriptions();
    // The room's members' publisher ids now (the server's word): feeds of others are dropped.
    void setMemberFeeds(const QHash<QString, Feeds> &members) override;

signals:
    void published();
    void feedsChanged();
    void ended(const QString &why);

private:
    struct Subscription
    {
        qint64 feed = 0;
        qint64 handle = 0;
        QString memberId;
        KivoWebRtcPeer *peer = nullptr;
        QWeakPointer<KivoStreamModelQt> stream;
        std::shared_ptr<std::atomic<qint64>> lastFrameMs;
        std::shared_ptr<std::atomic<qint64>> lastLevelMs;
        bool stalled = false;
        QString videoMid;      // the feed's video in this subscription
        bool videoSent = true; // whether Janus sends it (the seat shows the video)
        bool answered = false; // the answer to Janus's offer went out
        bool gathered = false; // and the end of its own candidates
    };

    void onSessionReady();
    void onHandleEvent(qint64 handle, const QString &kind, const QJsonObject &data, const QJsonObject &jsep);
    void takePublishers(const QJsonArray &publishers);
    // Takes the published feeds the server names for a member, drops the others.
    void matchFeeds();
    void dropFeed(qint64 feed);
    // Whose feed it is ("<member>" or "<member>|aux"; empty: nobody's).
    QString ownerOf(qint64 feed) const;
    // The own feeds: 0 the camera and microphone, 1 the sharing stream.
    void startPublisher(int which);
    void startSharing();
    // The own feed's connection failed or Janus hung it up: published anew after a back-off.
    void republishLater(int which, const QString &why);
    // A received feed's connection failed, Janus refused or hung it up: torn down, and received
    // anew after a back-off (while still pulled).
    void resubscribeLater(qint64 feed, const QString &why);
    void refuseLater(int code, const QString &why);
    void reportTaken(qint64 feed);
    void stopSharing();
    void onOwnStreamsChanged();
    void subscribe(qint64 feed);
    void unsubscribe(qint64 feed);
    bool pulled(const QString &display) const;
    // Emits settled() once the join's first signalling is done (see KivoRemoteMedia): every
    // subscription answered and its own candidates sent.
    void checkSettled();
    // checkSettled() on a later turn, for this session only.
    void settleLater();
    void settle();
    // leave() without telling that the join settled (a join starting anew).
    void stop();
    QSharedPointer<KivoStreamModelQt> feedStream(const QString &display) const;
    void wireOwnStream(int which);
    void checkStreams();
    // Asks Janus to send a subscription's video or not, as its stream's video is active.
    void followVideoPull(Subscription &s);
    void collectStats();
    KivoWebRtcPeer::Settings peerSettings() const;
    void end(const QString &why);
    void connectSession();
    void rejoinLater();

    KivoStreamManager *m_streams;
    Settings m_settings;
    Grant m_grant;
    KivoJanusSession *m_session = nullptr;
    struct Outgoing
    {
        qint64 handle = 0;
        KivoWebRtcPeer *peer = nullptr;
        QMetaObject::Connection frames;
        std::shared_ptr<KivoJanusOwnFrames> own; // shared with the own stream's frame thread
        int retryMs = 0; // the next wait before publishing anew
    };
    // Ends an own publisher's peer (the frames stop first); false when it had none.
    bool stopPeer(Outgoing &out);
    struct Retry
    {
        qint64 dueMs = 0; // m_clock time from which the feed may be received again
        int waitMs = 0;   // the last wait
    };
    QHash<qint64, Retry> m_resubscribe; // feeds whose receiving failed
    Outgoing m_out[2];
    qint64 m_privateId = 0;
    bool m_published = false;
    bool m_sendAudio = true;
    QHash<qint64, QString> m_owners;           // feed id -> "<member>" or "<member>|aux", as the server named them
    QHash<qint64, QString> m_named;            // the same, as the relayed room named its publishers
    QSet<qint64> m_announced;                  // feeds Janus says are published
    QSet<qint64> m_ignored;                    // published feeds of no member (logged once)
    QSet<qint64> m_taken;                      // own ids found held by another (reported once a grant)
    // The own sharing participant joined under the sharing id, and Janus has not yet said it left.
    bool m_ownSharingIn = false;
    QHash<qint64, QString> m_feeds;            // feed id -> its owner ("<member>" or "<member>|aux")
    QHash<qint64, Subscription> m_subscriptions; // feed id -> its subscription
    struct Watched
    {
        QPointer<KivoStreamModelQt> stream;
        QMetaObject::Connection playState;
    };
    QHash<QString, Watched> m_watched; // feeds' owners whose stream's play state is followed
    QSet<QString> m_playing; // members whose stream plays
    QSet<QString> m_stopped; // members whose stream was stopped after it played
    bool m_settled = true; // settled() emitted for the last join
    QTimer *m_watch = nullptr;
    QTimer *m_rejoin = nullptr;
    int m_rejoinMs = 0;
    quint64 m_sessionSerial = 0; // counts sessions opened and left: a late loss of an old one is ignored
    QElapsedTimer m_clock;
    qint64 m_lastStatsMs = 0;
};
