#pragma once
// The media rooms of rilo-server: one Janus VideoRoom per running meeting, made and kept over
// Janus's WebSocket API (subprotocol "janus-protocol": one session, one VideoRoom handle,
// keep-alives, the connection tried again when it is lost).
//
// A room is created with the VideoRoom admin key and a secret of its own; both stay on the
// server (never logged, never handed to clients). The room's id and secret are derived from the
// meeting id with a key of the server (HMAC-SHA256 of the room key, or else of the admin key;
// the secret is kept nowhere), so a server started anew after it died reaches the rooms it left
// in Janus: a meeting started again destroys and remakes its room (tokens granted before no
// longer admit), a meeting ended destroys it even when this run never made it. The room admits only the tokens on its
// `allowed` list: a member who joins gets a token of its own, which is taken off the list when
// the member leaves or is removed, and the room is destroyed when the meeting ends. A member
// then reaches Janus at clientUrl() with the room id and its token.
//
// Every call answers exactly once through its callback, never before the call returns (the
// answer is queued on the event loop), unless the object is destroyed first. Requests go to
// Janus one after another in the order of the calls, so a member granted right after its
// meeting started is granted in that meeting's room. A lost connection is tried again after
// half a second, then at doubled waits up to retryMs. Without Janus (not configured, not
// running, gone) calls answer at once with a clear error, the server keeps serving meetings
// without media, and the outage is logged once per cause, not at every retry.
//
// Janus's API is the server's alone: every request carries the API secret (apiSecretFor(): what
// scripts/janus-config writes into Janus's config, made from the admin key), and members never
// reach it. A granted member's media signalling comes through relay(): requests of Janus's API
// as its client words them ("create", "keepalive", "attach", "detach", "message", "trickle",
// "destroy"). The member gets a Janus session of its own ("create" again replaces it; one per
// member), on which it may hold two handles more than twice the room's granted members; its
// VideoRoom requests are rebuilt by RiloJanusRelayRules with the member's room, token, ids,
// display and private id, so it publishes only under its own ids and receives only the feeds of
// the room's members. Anything else, or anything on a session or handle not its own, is answered
// with Janus's error 403 (458 without a session, 459 for a handle not its own). Janus's answers
// and the events of the member's session come back as relayed() with the client's transaction.
// The member's session ends (destroyed at Janus) when its grant is withdrawn or the meeting
// ends; when Janus goes away, every member's client is told that its session timed out.

#include "server/rilojanusrelayrules.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <functional>

class RiloJanusLink;
class RiloTimer;
class RiloTimers;

class RiloJanusRooms : public QObject
{
    Q_OBJECT
public:
    struct Settings
    {
        QUrl url;        // Janus's WebSocket API as the server reaches it; empty: no media
        QUrl clientUrl;  // as clients reach it; empty: url
        QString adminKey; // the VideoRoom admin key (a secret)
        // The key rooms' ids and secrets are derived from (a secret); empty: the admin key's.
        QByteArray roomKey;
        // Hosts that url or clientUrl may name with plain ws:// besides loopback addresses.
        QStringList plainHosts;
        int keepAliveMs = 25000;
        int retryMs = 5000; // the longest wait between tries; the first ones come sooner
        int requestTimeoutMs = 10000;
    };
    struct Result
    {
        bool ok = false;
        QString error; // why not, when !ok (never holds a secret)
        qint64 room = 0;
        QString token; // memberJoined: the member's own token (a secret of that member)
        qint64 camera = 0;  // memberJoined: the member's publisher id for its camera
        qint64 sharing = 0; // memberJoined: and for its sharing stream
        // memberPublishing: the member's ids are named from now on; feedTaken: the ids it had
        // been named under are named no more (either way feedsOf() changed).
        bool announced = false;
    };
    struct Feeds
    {
        qint64 camera = 0;
        qint64 sharing = 0;
    };
    using Done = std::function<void(const Result &)>;

    explicit RiloJanusRooms(const Settings &settings, QObject *parent = nullptr);
    // The same over a link of the caller's (taken over): Janus reached another way than by the
    // WebSocket of RiloJanusLink itself.
    RiloJanusRooms(const Settings &settings, RiloJanusLink *link, QObject *parent = nullptr);
    // The same with the time-outs, retries and keep-alives on timers of the source's (which
    // outlives the rooms): the others run on real time (RiloTimers::real()).
    RiloJanusRooms(const Settings &settings, RiloJanusLink *link, RiloTimers *timers, QObject *parent = nullptr);
    ~RiloJanusRooms() override;

    // Connects (and keeps connecting) to Janus; does nothing when no url is configured.
    void start();
    bool isConfigured() const;
    bool isReady() const;
    QUrl clientUrl() const;
    // Whether the address is wss://, or plain ws:// to a loopback address or one of the hosts.
    static bool plainAllowed(const QUrl &url, const QStringList &plainHosts);
    // Whether clients reach Janus with plain ws:// at a host the config trusts (not loopback).
    bool clientPlainTrusted() const;

    // Creates the meeting's room (a meeting that has one answers it again).
    void meetingStarted(const QString &meetingId, Done done);
    // Grants the member a token in the meeting's room (a member that has one gets it again).
    void memberJoined(const QString &meetingId, const QString &memberId, Done done);
    // Withdraws the member's token; a member without one answers ok.
    void memberLeft(const QString &meetingId, const QString &memberId, Done done);
    // The member found its publisher id `feed` held by another participant (Janus refused it
    // the id, or announced it while the member did not publish under it): the holders of its
    // ids are kicked out of the room and the member gets new ids (the answer's camera and
    // sharing, with its token), which feedsOf() leaves out until memberPublishing() found the
    // member in the room under them. A member without a grant, or naming an id that is not
    // its own now, is refused; so is one whose report is still being served. A member whose
    // new ids are not yet confirmed gets its grant again (nobody else knows those ids). The
    // grant is answered even when the holders could not be put out (logged).
    void feedTaken(const QString &meetingId, const QString &memberId, qint64 feed, Done done);
    // The member says it joined the room under the ids it was given: ids that feedsOf() left
    // out are named there from now on once Janus lists a participant with its camera id (the
    // answer's announced). Ids named already, or a check already on its way, answer ok at
    // once; a check Janus did not answer is tried again a few times.
    void memberPublishing(const QString &meetingId, const QString &memberId, Done done);
    // Whether the meeting's share of the queue to Janus is full for reports of its members
    // (feedTaken(), memberPublishing()): they are refused as busy then.
    bool reportsBusy(const QString &meetingId) const;
    // The member's own publisher ids, confirmed or not (zeros without a grant).
    Feeds grantedFeeds(const QString &meetingId, const QString &memberId) const;

    // Reports of a meeting's members that may wait in the queue to Janus at once.
    static constexpr int kReportsPerMeeting = 16;
    // A publishing check Janus did not answer is tried this many times in all.
    static constexpr int kPublishingTries = 3;
    // Destroys the meeting's room; the meeting is forgotten here whatever Janus answers. A room
    // that Janus could not be told to destroy (away, or gone while asked) is destroyed as soon
    // as it is back, before readyChanged(true).
    void meetingEnded(const QString &meetingId, Done done);
    // The same for a meeting that goes on with its media made anew (on another media server, or
    // here once this one is back): only the log tells it apart.
    void meetingMediaMoved(const QString &meetingId);

    // Relays one request of the member's media signalling (see above); answers come as relayed().
    void relay(const QString &meetingId, const QString &memberId, const QJsonObject &message);
    // The members' Janus sessions open now.
    int relaySessions() const;
    // The API secret Janus is configured with for this admin key (as scripts/janus-config makes it).
    static QString apiSecretFor(const QString &adminKey);

    // The member's token in the meeting's room (a secret), empty without a grant.
    QString tokenOf(const QString &meetingId, const QString &memberId) const;
    // The meeting's room id, 0 when it has none.
    qint64 roomOf(const QString &meetingId) const;
    // The publisher ids of the members granted in the meeting's room, by member id (but for
    // new ids after feedTaken() not yet seen in the room).
    QHash<QString, Feeds> feedsOf(const QString &meetingId) const;

signals:
    void readyChanged(bool ready);
    // A message of Janus's for the member's client: the answer to a relayed request (with its
    // transaction), or an event of its session.
    void relayed(const QString &meetingId, const QString &memberId, const QJsonObject &message);

private:
    struct Meeting
    {
        qint64 room = 0;
        QString secret;
        QHash<QString, QString> tokens; // member id -> token
        QHash<QString, Feeds> feeds;    // member id -> its publisher ids
        QSet<QString> unconfirmed;      // members with new ids not yet seen in the room under them
        QSet<QString> taking;           // members whose feedTaken() is on its way
        QSet<QString> checking;         // members whose memberPublishing() is on its way
    };
    // A member's own Janus session.
    struct Relay
    {
        QString meetingId;
        QString memberId;
        quint64 serial = 0;   // which "create" it is
        qint64 session = 0;   // Janus's session (0 while it is made)
        int attaching = 0;    // handles asked for, not yet answered
        QHash<qint64, RiloJanusRelayRules::Use> handles;
        qint64 privateId = 0; // its camera publisher's
    };
    // A relayed request waiting for Janus's answer.
    struct RelayWait
    {
        enum class What { Other, Create, Attach, CameraJoin };
        QString key;          // the member's relay
        quint64 serial = 0;   // of its session
        QString transaction;  // the client's
        What what = What::Other;
        bool ackEnds = false; // Janus's "ack" is the whole answer (keep-alives, candidates)
    };
    using Answer = std::function<void(const QJsonObject &data, const QString &error)>;
    using Step = std::function<void()>;

    void connectNow();
    void onConnected();
    void createSession();
    void onDisconnected();
    void onMessage(const QString &text);
    void goDown(const QString &reason);
    void send(QJsonObject message, Answer answer);
    // Writes a request to Janus as it is (with the API secret).
    void sendRaw(QJsonObject message);
    void sendRelay(QJsonObject message, qint64 session, const RelayWait &wait);
    // A Janus message for a member's relay; false when it is none.
    bool routeRelayed(const QJsonObject &message);
    void relayAnswer(const QString &meetingId, const QString &memberId, const QJsonObject &message);
    // Ends the member's relay; its Janus session is destroyed unless Janus is away.
    void endRelay(const QString &key);
    static QString relayKey(const QString &meetingId, const QString &memberId);
    void pluginRequest(const QJsonObject &body, Answer answer);
    void enqueue(Step step);
    // A step of memberPublishing(), the tries left after this one.
    void checkPublishing(const QString &meetingId, const QString &memberId, int triesLeft, const Done &done);
    void stepFinished();
    void failLater(const Done &done, const QString &error);
    void answerLater(const Done &done, const Result &result);
    QString unavailableText() const;
    int firstRetryMs() const;
    // A step: asks Janus to destroy a room; an unanswered ask is kept for destroyLeftRooms().
    void destroyRoom(qint64 room, const QString &secret, const QString &meetingId, const Done &done, bool goesOn = false);
    void destroyLeftRooms();
    void leaveMeeting(const QString &meetingId, Done done, bool goesOn);
    static QString newSecret();
    // Publisher ids for a member that no member of the meeting has.
    static Feeds newFeeds(const Meeting &m);
    // Kicks every participant of the room whose id the function picks.
    void kickWhere(qint64 room, const QString &secret, const std::function<bool(qint64 id)> &kick,
                   std::function<void(const QString &error)> finished);
    void createRoom(const QString &meetingId, const Done &done, bool firstTry);
    Meeting takeMeeting(const QString &meetingId);
    bool derivesRooms() const;
    QByteArray derive(const QByteArray &label) const;
    qint64 derivedRoom(const QString &meetingId) const;
    QString derivedSecret(qint64 room) const;

    Settings m_settings;
    RiloJanusLink *m_link = nullptr;
    RiloTimers *m_timers = nullptr;
    RiloTimer *m_keepAlive = nullptr;
    RiloTimer *m_retry = nullptr;
    RiloTimer *m_connectTimeout = nullptr;
    int m_retryDelayMs = 0;
    bool m_started = false;
    bool m_ready = false;
    QString m_outageLogged; // the cause of the outage last logged
    qint64 m_session = 0;
    qint64 m_handle = 0;
    quint64 m_nextTransaction = 1;
    QHash<QString, Answer> m_pending; // transaction -> answer
    std::deque<Step> m_queue;
    bool m_stepRunning = false;
    QHash<QString, Meeting> m_meetings;
    // Rooms still to destroy: their secret, meeting, and whether that meeting goes on.
    struct Left
    {
        QString secret;
        QString meetingId;
        bool goesOn = false;
    };
    QHash<qint64, Left> m_undestroyed;
    QString m_apiSecret;
    QHash<QString, Relay> m_relays;         // relayKey() -> the member's relay
    QHash<qint64, QString> m_relayOfSession; // Janus session -> relayKey()
    QHash<QString, RelayWait> m_relayWaits;  // the transaction sent to Janus -> its wait
    quint64 m_relaySerial = 0;
};
