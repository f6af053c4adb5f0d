#pragma once
// The engine's remote room: where the client uses a server (the data-collection library's
// remote face is active), the room lives in rilo-server's room service and this object is its
// face in the engine. Through the engine's request path (KivoEngineCalls' forwarder) the
// engine's room requests become intents on the library's connection, as the table of the
// engine's operations (KivoRoomOperations) names them: entering and leaving, ending,
// microphones, cameras, permissions, room controls, chat lines and the chat's history, custom
// commands, sharing modules and their properties, the current module, the sharing state, the
// layout sync and the canvases' drawing (an operation of the room without a way to the server
// is answered as an error, never done here alone); their finish functions run with the
// server's answer (its refusal code, or 0 and the same local effect as the embedded room's; the
// destruction of a module the room no longer has is answered here, as gone, without asking). The server's events feed the same models and signals
// the local room feeds: members joining and leaving, their states (a change by another member
// announced as such), room controls, chat, custom commands, sharing modules, the current module,
// the layout, removal and the meeting's end (ended by another member, it comes as the room's
// end flag "roomcontrol_end_flag" set by that member, as the meeting windows expect); the drawing the canvas manager answers with is the
// server's (fetched whole when a canvas is read, kept up with the own operations as the server
// answers them and with the others' operations, which the canvas manager announces as changes,
// and fetched again after the connection came back).
// While the own member waits in the waiting room its own microphone and camera switch here
// only; the server hears of them once it is let in.
// A lost connection is a temporary disconnect of the room, however long it lasts; when it is
// back the room is entered again, brought up to the server's state and reconnected. Leaving
// while it is down leaves (the server lets the member go as lost after its grace time).
// Media: the server's "media" push (the Janus address its media goes to, the media room, the
// member's own publisher ids) starts the media face (KivoRemoteMedia, loaded with the first grant) for the current room, its signalling
// relayed by the server over this connection ("room_media_signal" out, "media_signal" pushes
// back; KivoMediaRelay): the own camera and microphone are
// published as the own buttons set them (off sends nothing), the members' feeds are received as
// their seats pull them; it stops when the room is left, ended or the member removed, and starts
// again with the grant a new connection brings; it leaves at the latest when this room goes,
// which the engine deletes before the managers the media works on. An own publisher id found held by another
// participant is reported ("room_media_taken": the server puts the holder out and grants new
// ids), and each join of the own publisher is told ("room_media_publishing": the others then
// learn new ids). Without the media library the meeting goes on without media and
// its room says so (KivoRoomModelQt::mediaUnavailable). A media start tells the join's pace
// (KivoJoinPace) that its first signalling goes before the meeting window; its settling, or the
// media's stop, lets the window be built.

#include "platform/kivoroomengine/kivoenginecalls.h"
#include "platform/kivoroomengine/kivoroomoperations.h"
#include "platform/riloroomcore/riloroomprotocol.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QHash>
#include <QSharedPointer>

#include <functional>

class KivoMediaRelay;
class KivoRemoteMedia;
class KivoRoomEngine;
class KivoRoomModelQt;

class KivoRemoteRoom : public QObject
{
    Q_OBJECT

public:
    // Whether rooms are kept at a server now.
    static bool serverInUse();

    explicit KivoRemoteRoom(KivoRoomEngine *engine);
    ~KivoRemoteRoom() override;

private:
    using Finish = std::function<void(const KivoEngineAnswer &answer)>;
    struct Waiting
    {
        RiloRoomProtocol::Intent call = RiloRoomProtocol::Intent::Unknown;
        uint seq = 0;
        Finish finish;
        QString canvas; // a canvas intent's canvas
        // A canvas read in pages: the items of the pages so far, the canvas's version they
        // showed, and how often it was read again from the start because it changed meanwhile.
        QJsonArray items;
        QString version;
        bool paged = false;
        int restarts = 0;
    };
    // A canvas that keeps changing while it is read in pages is read again this often at most;
    // then its pages are taken as they came (its events bring the rest).
    static constexpr int kMostCanvasRestarts = 3;

    // Carries a call of an operation the room service serves as the intents the table of
    // operations makes of it (KivoRoomOperations::wire).
    KivoEngineCalls::Route forward(const KivoRoomOperations::Call &call, uint seq, Finish finish);
    void send(RiloRoomProtocol::Intent call, const QJsonObject &intent, uint seq, Finish finish);
    void onMessage(const QJsonObject &message);
    void onReply(const Waiting &waiting, const QJsonObject &reply);
    // Asks for the page of a canvas from that item on; its answer goes on with `waiting`.
    void readCanvasPage(const Waiting &waiting, int from);
    void onEvent(const QJsonObject &event);
    void onRoomChanged(const QSharedPointer<KivoRoomModelQt> &room);
    // Brings the current room to the server's snapshot.
    void applySnapshot(const QJsonObject &snapshot);
    // Brings it to a snapshot after a time without the room's events (the connection was down,
    // or the own member waited in the waiting room): members, chat, sharing, canvases, devices.
    void catchUp(const QJsonObject &snapshot);
    void applySharingSnapshot(const QJsonObject &sharing);
    QString selfId() const;
    // Whether the member is the own one, waiting in the waiting room.
    bool waitingSelf(const QString &userId) const;
    // Tells the server the own microphone and camera where they differ from what it knows
    // (not while the own member waits in the waiting room, where the own switches act here
    // only: once it is let in).
    void reportOwnDevices();
    void onMediaGrant(const QJsonObject &grant);
    // Starts the media of the current room once both the room and its grant are there.
    void startMedia();
    void stopMedia();
    void updateMediaSending();

    KivoRoomEngine *m_engine;
    QHash<qint64, Waiting> m_waiting;
    QJsonObject m_entered;     // the snapshot of the entry under way
    QString m_roomId;          // the room entered at the server
    bool m_reentering = false; // entering again after the connection came back
    bool m_serverMuted = true; // the own microphone and camera as the server knows them
    bool m_serverVideo = false;
    KivoRemoteMedia *m_media = nullptr;
    QJsonObject m_mediaGrant;  // the last "media" push
    KivoMediaRelay *m_relay = nullptr; // the media's signalling, over the room's connection
};
