#include "platform/kivoroomengine/kivoremoteroom.h"

#include "platform/kivoappdc/kivoappdcremote.h"
#include "platform/kivoroomengine/kivocanvasitemmanager.h"
#include "platform/kivoroomengine/kivodevicemanager.h"
#include "platform/kivoroomengine/kivoenginecalls.h"
#include "platform/kivoroomengine/kivojoinpace.h"
#include "platform/kivoroomengine/kivomessageinterface.h"
#include "platform/kivoroomengine/kivomediarelay.h"
#include "platform/kivoroomengine/kivoremotemedia.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroomevents.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivolog.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

const char kModule[] = "RoomEngine";
// The remote room whose forwarder and listener are installed (one engine at a time).
KivoRemoteRoom *g_installed = nullptr;

using Ops = KivoRoomOperations;
using Route = KivoEngineCalls::Route;
using Intent = RiloRoomProtocol::Intent;
using Event = RiloRoomProtocol::Event;
using Control = RiloRoomProtocol::Control;

// The intents whose effect the member's screen shows before the room answers: a drawing, an
// erasure, a page turn, the current module, the sharing state, a module closed.
bool shownBeforeAnswered(Intent call)
{
    switch (call) {
    case Intent::CanvasPut:
    case Intent::CanvasRemove:
    case Intent::CanvasClear:
    case Intent::ModuleSet:
    case Intent::ModuleCurrent:
    case Intent::ModuleDestroy:
    case Intent::Sharing:
    case Intent::Layout:
        return true;
    default:
        return false;
    }
}

} // namespace

bool KivoRemoteRoom::serverInUse()
{
    return KivoAppDCRemote::active();
}

KivoRemoteRoom::KivoRemoteRoom(KivoRoomEngine *engine)
    : QObject(engine)
    , m_engine(engine)
{
    g_installed = this;
    KivoAppDCRemote::setPushListener(QLatin1String(KivoAppDCRemote::kRoomPushes),
                                     [this](const QJsonObject &message) { onMessage(message); }, this);
    KivoAppDCRemote::setPushListener(QStringLiteral("media"), [this](const QJsonObject &grant) { onMediaGrant(grant); }, this);
    // The media's signalling travels over this connection, as the own member's.
    m_relay = new KivoMediaRelay([this](const QJsonObject &message) {
        if (!m_roomId.isEmpty())
            send(Intent::MediaSignal, QJsonObject{{QStringLiteral("room"), m_roomId}, {QStringLiteral("janus"), message}}, 0, {});
    }, this);
    KivoAppDCRemote::setPushListener(QLatin1String(RiloRoomProtocol::kMediaSignalPush), [this](const QJsonObject &push) {
        if (push.value(QStringLiteral("room")).toString() == m_roomId && !m_roomId.isEmpty())
            m_relay->deliver(push.value(QStringLiteral("janus")).toObject());
    }, this);
    KivoEngineCalls::setForwarder([this](QObject *, const Ops::Call &call, uint seq, KivoEngineCalls::Finish finish) {
        return forward(call, seq, std::move(finish));
    });
    connect(engine->roomManager(), &KivoRoomManager::currentRoomChanged, this, &KivoRemoteRoom::onRoomChanged);
    // The media's library and GStreamer start meanwhile, ready by the time the grant comes.
    KivoRemoteMedia::prepare();
    KIVO_LOG(kModule, "[%s][%s] rooms are kept at the server");
}

KivoRemoteRoom::~KivoRemoteRoom()
{
    // The media leaves first, while the engine's managers it works on are there (the engine
    // deletes this room before them).
    delete m_media;
    m_media = nullptr;
    if (g_installed != this)
        return;
    g_installed = nullptr;
    KivoEngineCalls::setForwarder({});
    KivoAppDCRemote::setPushListener(QLatin1String(KivoAppDCRemote::kRoomPushes), {});
    KivoAppDCRemote::setPushListener(QStringLiteral("media"), {});
    KivoAppDCRemote::setPushListener(QLatin1String(RiloRoomProtocol::kMediaSignalPush), {});
}

QString KivoRemoteRoom::selfId() const
{
    const auto self = m_engine->roomManager()->currentUser();
    return self ? self->id() : QString();
}

bool KivoRemoteRoom::waitingSelf(const QString &userId) const
{
    const auto self = m_engine->roomManager()->currentUser();
    return self && self->id() == userId && self->waitState() != 0;
}

Route KivoRemoteRoom::forward(const Ops::Call &call, uint seq, Finish finish)
{
    const Ops::Served served = Ops::servedBy(call.operation);
    if (served == Ops::Served::Unknown)
        return Route::Unrouted;
    if (served != Ops::Served::RoomService)
        return Route::Local;
    const Intent intent = Ops::intent(call.operation);
    const QList<QJsonObject> intents = Ops::wire(call);
    if (!finish) {
        // A request recorded without an answer was refused before it was made: nothing to carry.
        // A notice tells the room service what this member did (the sharing state its windows
        // saw, an assistant it named: the room service checks them again and tells the members
        // concerned), and is this client's all the same.
        if (!Ops::isRequest(call.operation))
            for (const QJsonObject &carried : intents)
                send(intent, carried, 0, {});
        return Route::Local;
    }
    // A call that carries nothing to the room service (a room control other than the end, no
    // member to remove) has no way to it.
    if (intents.isEmpty())
        return Route::Unrouted;
    switch (intent) {
    case Intent::Join:
        m_entered = QJsonObject();
        break;
    case Intent::Mute:
    case Intent::Video:
        if (waitingSelf(intents.first().value(QStringLiteral("user")).toString())) {
            // The own microphone or camera while waiting: switched here, told to the server once
            // the own member is let in (the room's snapshot then).
            QTimer::singleShot(0, this, [seq, finish = std::move(finish)] {
                KivoEngineAnswer answer;
                answer.seq = seq;
                finish(answer);
            });
            return Route::Taken;
        }
        break;
    case Intent::ModuleDestroy:
        // A module the room no longer has (its removal came from the server) is gone: the
        // engine answers so itself, as the local room does, instead of asking again.
        if (!m_engine->sharingModuleManager()->queryModule(call.fields.value(QStringLiteral("id")).toULongLong()))
            return Route::Local;
        break;
    default:
        break;
    }
    if (intents.size() == 1) {
        send(intent, intents.first(), seq, std::move(finish));
        return Route::Taken;
    }
    // Several intents (one removal for each member): the request is answered when all are,
    // with the first refusal, if any.
    auto left = std::make_shared<int>(intents.size());
    auto refusal = std::make_shared<KivoEngineAnswer>();
    Finish shared = std::move(finish);
    for (const QJsonObject &carried : intents) {
        send(intent, carried, seq, [left, refusal, shared](const KivoEngineAnswer &answer) {
            if (answer.error != 0 && refusal->error == 0)
                *refusal = answer;
            if (--*left == 0)
                shared(refusal->error != 0 ? *refusal : answer);
        });
    }
    return Route::Taken;
}

void KivoRemoteRoom::send(Intent call, const QJsonObject &intent, uint seq, Finish finish)
{
    const qint64 id = KivoAppDCRemote::sendRoom(RiloRoomProtocol::name(call), intent);
    Waiting waiting;
    waiting.call = call;
    waiting.seq = seq;
    waiting.finish = std::move(finish);
    waiting.canvas = intent.value(QStringLiteral("canvas")).toString();
    m_waiting.insert(id, std::move(waiting));
}

void KivoRemoteRoom::readCanvasPage(const Waiting &waiting, int from)
{
    const qint64 id = KivoAppDCRemote::sendRoom(RiloRoomProtocol::name(Intent::CanvasGet),
                                                QJsonObject{{QStringLiteral("canvas"), waiting.canvas},
                                                            {QStringLiteral("from"), from}});
    m_waiting.insert(id, waiting);
}

void KivoRemoteRoom::onMessage(const QJsonObject &message)
{
    if (message.contains(QStringLiteral("push"))) {
        onEvent(message);
        return;
    }
    const QString link = message.value(QStringLiteral("link")).toString();
    KivoRoomManager *manager = m_engine->roomManager();
    if (link == QLatin1String("lost")) {
        if (manager->currentRoom()) {
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] connection to the room lost");
            manager->injectDisconnect(KivoAppDCRemote::kNetworkError, true);
        }
        return;
    }
    if (link == QLatin1String("back")) {
        if (manager->currentRoom() && !m_roomId.isEmpty()) {
            m_reentering = true;
            send(Intent::Join, QJsonObject{{QStringLiteral("room"), m_roomId}}, 0, {});
        }
        return;
    }
    const auto it = m_waiting.find(KivoJsonReader::wholeNumber(message.value(QStringLiteral("id"))));
    if (it == m_waiting.end())
        return;
    const Waiting waiting = it.value();
    m_waiting.erase(it);
    onReply(waiting, message);
}

void KivoRemoteRoom::onReply(const Waiting &waiting, const QJsonObject &reply)
{
    KivoEngineAnswer answer;
    answer.seq = waiting.seq;
    answer.error = reply.value(QStringLiteral("error")).toInt();
    const QJsonObject record = reply.value(QStringLiteral("record")).toObject();
    if (answer.error != 0) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] %s refused: %d %s", qUtf8Printable(RiloRoomProtocol::name(waiting.call)),
                      answer.error,
                      qUtf8Printable(reply.value(QStringLiteral("text")).toString()));
        // The sharing state this client's windows noticed (no request waits for it) stays as they
        // see it, as the embedded room leaves it: the member asked for nothing.
        const bool noticed = !waiting.finish && waiting.call == Intent::Sharing;
        if (shownBeforeAnswered(waiting.call) && !noticed && answer.error > 0 && answer.error != RiloRoomProtocol::NotInRoom
            && answer.error != RiloRoomProtocol::ModuleGone) {
            // What the member did shows already where the room refused it: it is taken back
            // there (by whoever showed it) and the member is told.
            if (const auto room = m_engine->roomManager()->currentRoom())
                room->applyActionRefused(answer.error);
        }
    }
    if (waiting.call == Intent::Join) {
        if (answer.error == 0)
            m_roomId = record.value(QStringLiteral("room")).toString();
        if (m_reentering && !waiting.finish) {
            m_reentering = false;
            KivoRoomManager *manager = m_engine->roomManager();
            // Lost again before the server answered: the next return enters again.
            if (answer.error == KivoAppDCRemote::kNetworkError)
                return;
            if (answer.error != 0) {
                // The room is gone (ended, or this member removed) while the connection was down.
                manager->injectDisconnect(answer.error, false);
                return;
            }
            catchUp(record);
            manager->injectReconnect(0);
            return;
        }
        m_entered = record;
    } else if (waiting.call == Intent::Leave) {
        // Leaving a room the server no longer has is leaving all the same; so is leaving while
        // the server cannot be reached (it lets the member go as lost after its grace time):
        // the meeting window closes whatever the network does.
        if (answer.error == 10001 || answer.error == KivoAppDCRemote::kNetworkError)
            answer.error = 0;
        m_roomId.clear();
    } else if (answer.error == 0 && record.contains(QStringLiteral("event"))) {
        // The own operation as the room made it (a drawing's put, removal or clearing) changes
        // the models as the others' events do, before the request hears of its answer.
        m_engine->roomEvents()->apply(record);
    } else if (waiting.call == Intent::ModuleCreate && answer.error == 0) {
        answer.value = Ops::engineParams(record);
    } else if (waiting.call == Intent::CanvasGet && answer.error == 0) {
        // A large canvas comes in pages: they are gathered, and read again from the start when
        // the canvas changed between them.
        Waiting more = waiting;
        const QString version = record.value(QStringLiteral("version")).toString();
        if (waiting.paged && version != waiting.version && waiting.restarts < kMostCanvasRestarts) {
            more.items = QJsonArray();
            more.paged = false;
            ++more.restarts;
            readCanvasPage(more, 0);
            return;
        }
        for (const QJsonValue &item : record.value(QStringLiteral("items")).toArray())
            more.items.append(item);
        more.version = version;
        more.paged = true;
        if (record.contains(QStringLiteral("next"))) {
            readCanvasPage(more, record.value(QStringLiteral("next")).toInt());
            return;
        }
        // The server's drawing becomes the one the engine answers with; after the connection
        // came back (no one waits for the answer) what changed meanwhile is the others' doing.
        QList<QVariantMap> items;
        for (const QJsonValue &item : qAsConst(more.items))
            items.append(item.toObject().toVariantMap());
        if (waiting.finish)
            m_engine->canvasItemManager()->keepItems(waiting.canvas, items);
        else
            m_engine->canvasItemManager()->applyOthersItems(waiting.canvas, items, true);
    } else if (waiting.call == Intent::ChatHistory && answer.error == 0) {
        // The server's page is the request's answer (the chat keeps the lines it does not hold).
        answer.value = record.toVariantMap();
    } else if (waiting.call == Intent::Chat && answer.error == 0) {
        answer.value = QVariantMap{{QStringLiteral("id"), record.value(QStringLiteral("id")).toVariant()},
                                   {QStringLiteral("time"), record.value(QStringLiteral("time")).toVariant()}};
    }
    if (waiting.finish)
        waiting.finish(answer);
}

void KivoRemoteRoom::onRoomChanged(const QSharedPointer<KivoRoomModelQt> &room)
{
    if (!room) {
        m_roomId.clear();
        stopMedia();
        return;
    }
    const QJsonObject snapshot = m_entered;
    m_entered = QJsonObject();
    applySnapshot(snapshot);
    // The server learns the microphone and camera this client entered with, and follows every
    // later change of them (the own buttons, the meeting's preparation).
    const auto self = m_engine->roomManager()->currentUser();
    const QJsonObject own = snapshot.value(QStringLiteral("self")).toObject();
    if (!self || own.isEmpty())
        return;
    m_serverMuted = own.value(QStringLiteral("muted")).toBool();
    m_serverVideo = own.value(QStringLiteral("video")).toBool();
    connect(self.data(), &KivoUserModelQt::muteStateChanged, this, [this](UserModel, bool) { reportOwnDevices(); });
    connect(self.data(), &KivoUserModelQt::videoStateChanged, this, [this](UserModel, bool) { reportOwnDevices(); });
    reportOwnDevices();
    startMedia();
}

void KivoRemoteRoom::catchUp(const QJsonObject &snapshot)
{
    applySnapshot(snapshot);
    // The canvases this client knows catch up with what was drawn while it was away.
    for (const QString &canvas : m_engine->canvasItemManager()->canvasNames())
        send(Intent::CanvasGet, QJsonObject{{QStringLiteral("canvas"), canvas}}, 0, {});
    const QJsonObject own = snapshot.value(QStringLiteral("self")).toObject();
    m_serverMuted = own.value(QStringLiteral("muted")).toBool(true);
    m_serverVideo = own.value(QStringLiteral("video")).toBool();
    reportOwnDevices();
}

void KivoRemoteRoom::reportOwnDevices()
{
    updateMediaSending();
    const auto self = m_engine->roomManager()->currentUser();
    // A waiting member's devices are not the room's business yet: they are told with the
    // room's snapshot that comes when it is let in.
    if (!self || m_roomId.isEmpty() || self->waitState() != 0)
        return;
    if (self->isMuted() != m_serverMuted) {
        m_serverMuted = self->isMuted();
        send(Intent::Mute, QJsonObject{{QStringLiteral("user"), self->id()}, {QStringLiteral("mute"), m_serverMuted}}, 0, {});
    }
    if (self->isVideoEnabled() != m_serverVideo) {
        m_serverVideo = self->isVideoEnabled();
        send(Intent::Video, QJsonObject{{QStringLiteral("user"), self->id()}, {QStringLiteral("enable"), m_serverVideo}}, 0, {});
    }
}

void KivoRemoteRoom::applySnapshot(const QJsonObject &snapshot)
{
    KivoRoomManager *manager = m_engine->roomManager();
    const auto room = manager->currentRoom();
    if (!room || snapshot.isEmpty())
        return;
    const QString self = selfId();
    QSet<QString> present;
    for (const QJsonValue &v : snapshot.value(QStringLiteral("members")).toArray()) {
        const QJsonObject m = v.toObject();
        const QString id = m.value(QStringLiteral("id")).toString();
        present.insert(id);
        if (id == self) {
            QVariantMap state = KivoRoomEvents::memberState(m);
            // The own microphone and camera are this client's; the server follows them.
            state.remove(QStringLiteral("muted"));
            state.remove(QStringLiteral("video"));
            manager->applyMemberState(room->self(), state);
            if (m.value(QStringLiteral("wait_state")).toInt() != 0)
                manager->injectWaitingRoom(true);
        } else if (const UserModel known = room->queryMember(id)) {
            manager->applyMemberState(known, KivoRoomEvents::memberState(m));
        } else {
            manager->addMember(id, m.value(QStringLiteral("name")).toString(), m.value(QStringLiteral("role")).toInt(),
                               KivoRoomEvents::memberState(m));
        }
    }
    for (int i = room->memberListCount() - 1; i >= 0; --i) {
        const UserModel m = room->memberAt(i);
        if (m && !present.contains(m->id()) && m->id() != self)
            manager->removeMember(m->id());
    }
    room->applyRoomState(snapshot.value(QStringLiteral("controls")).toObject().toVariantMap());
    applySharingSnapshot(snapshot.value(QStringLiteral("sharing")).toObject());
    KivoMessageInterface *messages = m_engine->messageInterface();
    QSet<quint64> stored;
    for (const auto &m : messages->storedMessages())
        stored.insert(m->id());
    for (const QJsonValue &v : snapshot.value(QStringLiteral("chat")).toArray()) {
        const QJsonObject c = v.toObject();
        if (!stored.contains(quint64(qMax<qint64>(0, KivoJsonReader::wholeNumber(c.value(QStringLiteral("id")))))))
            messages->storeMessage(KivoRoomEvents::messageFrom(c));
    }
}

void KivoRemoteRoom::onEvent(const QJsonObject &event)
{
    KivoRoomManager *manager = m_engine->roomManager();
    const auto room = manager->currentRoom();
    if (!room || event.value(QStringLiteral("room")).toString() != m_roomId)
        return;
    const Event kind = RiloRoomProtocol::eventOf(event);
    const QString self = selfId();
    if (kind == Event::Snapshot) {
        // Let in from the waiting room: the room as it is now, which it did not see while it waited.
        if (event.value(QStringLiteral("user")).toString() == self)
            catchUp(event.value(QStringLiteral("snapshot")).toObject());
        return;
    }
    if (kind == Event::Kicked || kind == Event::Ended) {
        m_roomId.clear();
        stopMedia();
    } else if (kind == Event::MemberState && event.value(QStringLiteral("user")).toString() == self) {
        // The own microphone and camera as the server knows them now.
        const QJsonObject state = event.value(QStringLiteral("state")).toObject();
        m_serverMuted = state.value(QStringLiteral("muted")).toBool(m_serverMuted);
        m_serverVideo = state.value(QStringLiteral("video")).toBool(m_serverVideo);
        // Sent back to the waiting room: the meeting's sound and pictures end with it (the server
        // has withdrawn the media grant; a new one comes when it is let in again).
        const auto own = manager->currentUser();
        if (own && own->waitState() == 0 && state.value(QStringLiteral("wait_state")).toInt() != 0)
            stopMedia();
    }
    m_engine->roomEvents()->apply(event);
}

void KivoRemoteRoom::applySharingSnapshot(const QJsonObject &sharing)
{
    KivoSharingModuleManager *modules = m_engine->sharingModuleManager();
    const auto room = m_engine->roomManager()->currentRoom();
    QSet<quint64> present;
    for (const QJsonValue &v : sharing.value(QStringLiteral("modules")).toArray()) {
        const QVariantMap params = Ops::engineParams(v.toObject());
        const quint64 id = params.value(kKivoSharingModuleId).toULongLong();
        present.insert(id);
        const SharingModuleModel known = modules->queryModule(id);
        if (!known) {
            modules->addRemoteModule(params, params.value(kKivoSharingModuleCreatorId).toString());
            continue;
        }
        // A module this client has: what changed while it was away (a page turned, a window
        // moved) changes here too, as the others' changes do.
        for (const QString &key : KivoRoomEvents::moduleProperties()) {
            if (params.contains(key) && known->params().value(key) != params.value(key))
                modules->changeRemoteModule(id, key, params.value(key));
        }
    }
    for (const uint type : {kKivoSharingModuleTypeVideo, kKivoSharingModuleTypeCourseware})
        for (const SharingModuleModel &m : modules->enumModuleList(type))
            if (m && !present.contains(m->id()))
                modules->removeRemoteModule(m->id());
    // The room as it is now, switched off while this client was away included: sharing ended,
    // no current module any more, layout synchronisation stopped.
    room->applySharingState(sharing.value(QStringLiteral("sharing")).toBool(), true);
    const QString current = sharing.value(QStringLiteral("current_module")).toString();
    if (current != room->currentSharingModuleId())
        room->applyCurrentSharingModule(current, sharing.value(QStringLiteral("current_module_by")).toString(), QString());
    const QJsonObject layout = sharing.value(QStringLiteral("layout")).toObject();
    if (layout.value(QStringLiteral("syncing")).toBool() || room->remoteLayoutModeState().syncing)
        m_engine->roomEvents()->apply(QJsonObject{{QStringLiteral("event"), RiloRoomProtocol::name(Event::Layout)},
                                                   {QStringLiteral("layout"), layout}});
}

void KivoRemoteRoom::onMediaGrant(const QJsonObject &grant)
{
    KIVO_LOG(kModule, "[%s][%s] media granted in room %s", qUtf8Printable(grant.value(QStringLiteral("room")).toString()));
    m_mediaGrant = grant;
    startMedia();
}

void KivoRemoteRoom::startMedia()
{
    const auto self = m_engine->roomManager()->currentUser();
    if (m_mediaGrant.isEmpty() || !self || m_roomId.isEmpty()
        || m_mediaGrant.value(QStringLiteral("room")).toString() != m_roomId)
        return;
    KivoRemoteMedia::Grant grant;
    grant.url = QUrl(m_mediaGrant.value(QStringLiteral("janus")).toString());
    grant.relay = m_relay;
    grant.room = KivoJsonReader::wholeNumber(m_mediaGrant.value(QStringLiteral("media_room")));
    grant.memberId = self->id();
    grant.feeds.camera = KivoJsonReader::wholeNumber(m_mediaGrant.value(QStringLiteral("camera")));
    grant.feeds.sharing = KivoJsonReader::wholeNumber(m_mediaGrant.value(QStringLiteral("sharing")));
    // The signalling goes over this connection to the server; Janus's address only says where
    // the media goes.
    m_mediaGrant = QJsonObject();
    if (grant.room == 0 || grant.url.host().isEmpty()) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] media grant unusable: room %lld, address %s",
                      static_cast<long long>(grant.room), qUtf8Printable(grant.url.toString(QUrl::RemoveUserInfo)));
        return;
    }
    if (!m_media) {
        // The microphone the settings chose (or the system's default one); without one, a tone.
        const KivoDeviceManager *devices = m_engine->deviceManager();
        QString microphone = devices ? devices->currentMicrophone() : QString();
        if (microphone.isEmpty() && devices)
            microphone = devices->defaultMicrophone();
        m_media = KivoRemoteMedia::create(m_engine->streamManager(), microphone, this);
        // Without the media library the meeting goes on without media (logged once by create(),
        // the meeting's windows tell the user).
        if (!m_media) {
            if (const auto room = m_engine->roomManager()->currentRoom())
                room->applyMediaUnavailable();
            return;
        }
        // A member's media arrives: its camera stream plays (relayed to the member) unless it
        // does already.
        connect(m_media, &KivoRemoteMedia::receiving, this, [this](const QString &memberId, bool mainStream) {
            const auto room = m_engine->roomManager()->currentRoom();
            const UserModel member = room ? room->queryMember(memberId) : UserModel();
            if (member && member->streamPlayState(mainStream) == 0)
                member->beginPlayStream(mainStream);
        });
        connect(m_media, &KivoRemoteMedia::refused, this, [](int code, const QString &why) {
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] media refused: %d %s", code, qUtf8Printable(why));
        });
        // The server puts whoever holds an own id out of the media room and grants new ids (a
        // "media" push); the others learn them once the own publisher is in the room under them.
        connect(m_media, &KivoRemoteMedia::idTaken, this, [this](qint64 feed) {
            if (!m_roomId.isEmpty())
                send(Intent::MediaTaken, QJsonObject{{QStringLiteral("id"), feed}}, 0, {});
        });
        connect(m_media, &KivoRemoteMedia::inRoom, this, [this] {
            if (!m_roomId.isEmpty())
                send(Intent::MediaPublishing, QJsonObject(), 0, {});
        });
        connect(m_media, &KivoRemoteMedia::settled, KivoJoinPace::instance(), &KivoJoinPace::mediaSettled);
    }
    updateMediaSending();
    // The media's first signalling goes before the meeting window is built (if it is not yet).
    KivoJoinPace::instance()->mediaJoining();
    m_media->join(grant);
}

void KivoRemoteRoom::stopMedia()
{
    m_mediaGrant = QJsonObject();
    KivoJoinPace::instance()->mediaSettled();
    if (m_media)
        m_media->leave();
}

void KivoRemoteRoom::updateMediaSending()
{
    const auto self = m_engine->roomManager()->currentUser();
    if (m_media && self)
        m_media->setSending(self->isVideoEnabled(), !self->isMuted());
}
