// The embedded room and rilo-server decide alike. The same intents, by table, by a host, an
// assistant and an attendee, go once through rilo-server's room service (real sockets on
// 127.0.0.1, one client per member) and once through the room engine's embedded face (its user
// interface, room controls, room manager, member models, chat and custom commands) in a room
// made from the server's room as it was just before (members, roles, microphones, cameras,
// permissions, waiting states, controls, sharing modules, the drawing of the canvas the intent
// names). Both give the same outcome (accepted, or refused with the same code where the face
// reports one) and the same changes of members, as the acting member sees them. The
// sharing intents (modules, current module, sharing state, layout, drawing) and the end of the
// meeting go through the engine's sharing-module and canvas managers, its room and its room
// manager: their changes are compared with the events another member gets from the server.
// Leaving goes through the room manager, and the room's configuration (its whiteboard limit) is
// the meeting's at the server and the entered room's in the engine. Entering is
// compared apart: a member joins the server's room, and enters an engine's room made with the
// server's controls (its waiting room among them); both let it in or refuse it alike, and let it
// wait in the waiting room alike, until the host lets it in.
// The rules themselves are the room core's on both sides: the rows take each way an intent goes
// through the engine (its call, its answer or refusal, the events back) and the members the
// engine names otherwise than the server (one not in the room, one in the waiting room). The
// room's controls and the chat's history reach the models through the same events and answers
// on both faces: they are compared through both faces' models apart.
#include "platform/kivoappdc/kivoappdcanswer.h"
#include "platform/kivoroomengine/kivocanvasitemmanager.h"
#include "platform/kivoroomengine/kivocustomcommandinterface.h"
#include "platform/kivoroomengine/kivomessageinterface.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoroomengine/kivouserinterface.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/oscompat/kivotimescale.h"
#include "platform/riloroomcore/riloroomprotocol.h"
#include "server/riloroomservice.h"
#include "server/rilorequestrouter.h"
#include "server/riloserver.h"
#include "server/riloserverconnection.h"
#include "tests/server/riloloopbackrooms.h"
#include "tests/support/kivopumping.h"
#include "tests/support/kivotestwireclient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

using Intent = RiloRoomProtocol::Intent;

constexpr quint32 kHost = 1;
constexpr quint32 kAssistant = 2;
constexpr quint32 kAttendee = 3;
constexpr quint32 kWaiting = 4;
constexpr quint32 kOther = 6;
constexpr quint32 kStranger = 7;
const QString kRoom = QStringLiteral("faces");
const QString kCanvas = QStringLiteral("Canvas_1_1");
// Stands for the acting member in a row's fields.
const QString kSelf = QStringLiteral("self");

QJsonObject args(std::initializer_list<QPair<QString, QJsonValue>> fields)
{
    QJsonObject o;
    for (const auto &f : fields)
        o.insert(f.first, f.second);
    return o;
}

QJsonObject control(const char *key, bool value)
{
    return args({{"key", QString::fromLatin1(key)}, {"value", value}});
}

// The row's fields for that actor ("self" named by its id).
QJsonObject forActor(QJsonObject fields, quint32 actor)
{
    if (fields.value(QStringLiteral("user")).toString() == kSelf)
        fields.insert(QStringLiteral("user"), QString::number(actor));
    return fields;
}

// What an intent did: its code (-1: refused, where the face gives no code) and the changes of
// members, one line each ("state 6 muted=true", "left 6"), sorted.
struct Outcome
{
    int error = 0;
    QStringList changes;
};

QString text(const QJsonValue &v)
{
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isDouble())
        return QString::number(qint64(v.toDouble()));
    return v.toString();
}

// One member's client on a real socket.
class Member : public KivoTestWireClient
{
public:
    explicit Member(quint32 id)
        : id(id)
    {
    }
    bool enter(const QUrl &url)
    {
        return !connectTo(url, QStringLiteral("member-%1").arg(id)).isEmpty()
            && error(call(RiloRoomProtocol::name(Intent::Join), args({{"room", kRoom}}))) == 0;
    }
    QJsonObject call(const QString &name, const QJsonObject &intent)
    {
        return KivoTestWireClient::call(name, {intent.toVariantMap()});
    }
    QJsonObject call(Intent intent, const QJsonObject &fields) { return call(RiloRoomProtocol::name(intent), fields); }
    static int error(const QJsonObject &reply) { return reply.value(QStringLiteral("error")).toInt(-1); }
    QList<QJsonObject> events() const { return pushes(QStringLiteral("room")); }

    const quint32 id;
};

// The changes the room's events tell.
QStringList changesOf(const QList<QJsonObject> &events)
{
    QStringList lines;
    for (const QJsonObject &e : events) {
        switch (RiloRoomProtocol::eventOf(e)) {
        case RiloRoomProtocol::Event::MemberState: {
            const QJsonObject state = e.value(QStringLiteral("state")).toObject();
            for (auto it = state.begin(); it != state.end(); ++it)
                lines << QStringLiteral("state %1 %2=%3").arg(e.value(QStringLiteral("user")).toString(), it.key(), text(it.value()));
            break;
        }
        case RiloRoomProtocol::Event::MemberLeft:
            lines << QStringLiteral("left %1").arg(e.value(QStringLiteral("user")).toString());
            break;
        default:
            break;
        }
    }
    lines.sort();
    return lines;
}

bool isSharing(Intent intent)
{
    return RiloRoomProtocol::isSharing(intent) || intent == Intent::End;
}

// The sharing changes (and the end) the room's events tell another member, one line each
// ("module_added 1002", "module_changed 1 module_z_order", "canvas Canvas_1_1 put a1", ...), sorted.
QStringList sharingChangesOf(const QList<QJsonObject> &events)
{
    QStringList lines;
    for (const QJsonObject &e : events) {
        const auto field = [&e](const char *key) { return text(e.value(QLatin1String(key))); };
        switch (RiloRoomProtocol::eventOf(e)) {
        case RiloRoomProtocol::Event::ModuleAdded:
            lines << QStringLiteral("module_added %1").arg(text(e.value(QStringLiteral("module")).toObject().value(QStringLiteral("module_type"))));
            break;
        case RiloRoomProtocol::Event::ModuleRemoved:
            lines << QStringLiteral("module_removed %1").arg(field("id"));
            break;
        case RiloRoomProtocol::Event::ModuleChanged:
            lines << QStringLiteral("module_changed %1 %2=%3").arg(field("id"), field("key"), field("value"));
            break;
        case RiloRoomProtocol::Event::CurrentModule:
            lines << QStringLiteral("current_module %1 by %2").arg(field("id"), field("user"));
            break;
        case RiloRoomProtocol::Event::Sharing:
            lines << QStringLiteral("sharing %1 by %2").arg(field("sharing"), field("user"));
            break;
        case RiloRoomProtocol::Event::Layout: {
            const QJsonObject layout = e.value(QStringLiteral("layout")).toObject();
            lines << QStringLiteral("layout syncing=%1 mode=%2 speaker=%3 by %4")
                         .arg(text(layout.value(QStringLiteral("syncing"))), text(layout.value(QStringLiteral("mode"))),
                              text(layout.value(QStringLiteral("speaker"))), text(layout.value(QStringLiteral("modifier"))));
            break;
        }
        case RiloRoomProtocol::Event::Canvas: {
            const QString op = field("op");
            const QString id = op == QLatin1String("put") ? text(e.value(QStringLiteral("item")).toObject().value(QStringLiteral("id")))
                                                         : field("id");
            lines << QStringLiteral("canvas %1 %2 %3").arg(field("canvas"), op, id).trimmed();
            break;
        }
        case RiloRoomProtocol::Event::Ended:
            lines << QStringLiteral("ended by %1").arg(field("by"));
            break;
        default:
            break;
        }
    }
    lines.sort();
    return lines;
}

// A module's parameters as the engine holds them (the intents carry plain JSON values here).
QVariantMap engineParams(const QJsonObject &params)
{
    return params.toVariantMap();
}

} // namespace

class TestRiloRoomFaces : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sameDecisions_data();
    void sameDecisions();
    void sameEntries_data();
    void sameEntries();

private:
    // The server's room with its members (the attendees' and managers' microphones and cameras
    // on, member 4 waiting), after the row's steps before; the host's snapshot of it.
    // before: intents in their wire form (RiloRoomIntent).
    QJsonObject prepareServer(const QJsonArray &before, quint32 actor);
    Outcome throughServer(quint32 actor, Intent intent, const QJsonObject &fields);
    // drawing: the items of the canvas the intent names, as the server keeps them.
    Outcome throughEmbedded(const QJsonObject &snapshot, const QJsonArray &drawing, quint32 actor, Intent intent,
                            const QJsonObject &fields);
    // The engine's room as the snapshot shows it (facts, controls, configuration); without the
    // lock when `entering` is false (the member was in the room before it was locked).
    void prepareEmbedded(const QJsonObject &snapshot, bool entering);
    // The sharing intents and the end through the engine: false when not sent.
    static bool startSharing(KivoRoomEngine &engine, Intent intent, const QJsonObject &fields, int *error);

    RiloLoopbackRooms m_loop;
    RiloServer *m_server = nullptr;
    RiloRoomService *m_rooms = nullptr;
    QHash<quint32, std::shared_ptr<Member>> m_members;
    // The room's configuration of the meeting (the row's).
    QJsonObject m_config;
    // The meeting was arranged with a waiting room (the row's).
    bool m_waitingRoom = true;
};

void TestRiloRoomFaces::init()
{
    kivoSetTimeScale(0.01);
    KivoRoomEngine::registerMetaType();
    m_loop.make();
    m_server = m_loop.server.get();
    m_rooms = m_loop.rooms.get();
    m_config = QJsonObject();
    m_waitingRoom = true;
    m_rooms->setMeetingLookup([this](const QString &meeting, RiloRoomService::Meeting *out) {
        if (meeting != kRoom)
            return false;
        out->id = meeting;
        out->hostId = kHost;
        out->waitingRoom = m_waitingRoom;
        out->config = m_config;
        return true;
    });
    m_rooms->setNameLookup([](quint32 member) { return QStringLiteral("Member %1").arg(member); });
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
}

void TestRiloRoomFaces::cleanup()
{
    m_members.clear();
    m_loop.reset();
    m_rooms = nullptr;
    m_server = nullptr;
    KivoRoomEngineTesting::destroy();
}

QJsonObject TestRiloRoomFaces::prepareServer(const QJsonArray &before, quint32 actor)
{
    for (quint32 id : {kHost, kAssistant, kAttendee, kOther, kWaiting}) {
        auto member = std::make_shared<Member>(id);
        if (!member->enter(m_server->url()))
            return {};
        m_members.insert(id, member);
    }
    Member &host = *m_members.value(kHost);
    for (quint32 id : {kAssistant, kAttendee, kOther})
        host.call(Intent::Admit, args({{"user", QString::number(id)}, {"wait", false}}));
    host.call(Intent::Assistant, args({{"user", "2"}, {"set", true}}));
    for (quint32 id : {kHost, kAssistant, kAttendee, kOther}) {
        const QString self = QString::number(id);
        m_members.value(id)->call(Intent::Mute, args({{"user", self}, {"mute", false}}));
        m_members.value(id)->call(Intent::Video, args({{"user", self}, {"enable", true}}));
    }
    // A step naming "self" is the actor's own; any other is the host's.
    for (const QJsonValue &v : before) {
        const RiloRoomIntent step = RiloRoomIntent::fromJson(v.toObject());
        const bool own = step.args.value(QStringLiteral("user")).toString() == kSelf;
        if (Member::error(m_members.value(own ? actor : kHost)->call(step.call, forActor(step.args, actor))) != 0)
            return {};
    }
    // The same member again: the room as it is, and no event (the assistant: the host may have
    // left).
    const QJsonObject again = m_members.value(kAssistant)->call(Intent::Join, args({{"room", kRoom}}));
    return Member::error(again) == 0 ? again.value(QStringLiteral("record")).toObject() : QJsonObject();
}

Outcome TestRiloRoomFaces::throughServer(quint32 actor, Intent intent, const QJsonObject &fields)
{
    Member &member = *m_members.value(actor);
    // The sharing events go to the other members: member 6 watches them.
    Member &other = *m_members.value(kOther);
    const int from = member.events().size();
    const int otherFrom = other.events().size();
    Outcome outcome;
    const QJsonObject reply = member.call(intent, fields);
    outcome.error = Member::error(reply);
    // A reply that tells nothing: every event of the intent came before it.
    member.call(Intent::ChatHistory, args({{"count", 1}}));
    if (isSharing(intent)) {
        // The end removes everybody: nothing more to ask then.
        if (intent != Intent::End)
            other.call(Intent::ChatHistory, args({{"count", 1}}));
        else if (outcome.error == 0)
            (void)QTest::qWaitFor([&other, otherFrom] { return other.events().size() > otherFrom; }, 30000);
        outcome.changes = sharingChangesOf(other.events().mid(otherFrom));
    } else {
        outcome.changes = changesOf(member.events().mid(from));
    }
    return outcome;
}

bool TestRiloRoomFaces::startSharing(KivoRoomEngine &engine, Intent intent, const QJsonObject &fields, int *error)
{
    KivoSharingModuleManager *modules = engine.sharingModuleManager();
    KivoCanvasItemManager *canvases = engine.canvasItemManager();
    const auto room = engine.roomManager()->currentRoom();
    const quint64 id = fields.value(QStringLiteral("id")).toString().toULongLong();
    const QString canvas = fields.value(QStringLiteral("canvas")).toString();
    auto moduleReply = [error](uint, int e, quint64, QVariant) { *error = e; };
    auto canvasReply = [error](uint, int e) { *error = e; };
    switch (intent) {
    case Intent::ModuleCreate:
        return modules->create(engineParams(fields.value(QStringLiteral("params")).toObject()),
                               fields.value(QStringLiteral("delete_flag")).toInt(),
                               fields.value(QStringLiteral("unique_flag")).toInt(), moduleReply)
            != 0;
    case Intent::ModuleDestroy:
        return modules->destroy(id, moduleReply) != 0;
    case Intent::ModuleSet:
        // The rows change the stacking order.
        return modules->setZOrder(id, uint(fields.value(QStringLiteral("value")).toInt()), moduleReply);
    case Intent::ModuleCurrent:
        // No answer of its own: accepted or not.
        *error = room->setCurrentSharingModuleId(fields.value(QStringLiteral("id")).toString(), true) ? 0 : -1;
        return true;
    case Intent::Sharing:
        return room->setSharingState(fields.value(QStringLiteral("sharing")).toBool(),
                                     [error](int e, QString, QVariant) { *error = e; });
    case Intent::Layout:
        return room->synchronizeLayout(fields.value(QStringLiteral("syncing")).toBool(), fields.value(QStringLiteral("mode")).toInt(),
                                       fields.value(QStringLiteral("speaker")).toString(), engine.roomManager()->currentUser()->id(),
                                       QPointer<QObject>(), [error](int e, QString, QVariant) { *error = e; });
    case Intent::CanvasPut:
        return canvases->putItem(canvas, fields.value(QStringLiteral("item")).toObject().toVariantMap(), canvasReply) != 0;
    case Intent::CanvasRemove:
        return canvases->removeItem(canvas, fields.value(QStringLiteral("id")).toString(), canvasReply) != 0;
    case Intent::CanvasClear:
        return canvases->clearItems(canvas, canvasReply) != 0;
    case Intent::End:
        return engine.roomManager()->setRoomControl(kRoom, kKivoRoomControlEndFlag, true, [error](int e) { *error = e; });
    default:
        return false;
    }
}

void TestRiloRoomFaces::prepareEmbedded(const QJsonObject &snapshot, bool entering)
{
    KivoRoomEngineTesting *testing = KivoRoomEngineTesting::instance();
    testing->setRoomFacts({{"id", kRoom}, {"host_id", "1"}});
    const QJsonObject controls = snapshot.value(QStringLiteral("controls")).toObject();
    for (auto it = controls.begin(); it != controls.end(); ++it)
        if (entering || it.key() != QLatin1String("locked"))
            testing->setRoomSwitch(it.key(), it.value().toBool());
    for (auto it = m_config.begin(); it != m_config.end(); ++it)
        testing->setRoomConfig(it.key(), it.value().toVariant());
}

Outcome TestRiloRoomFaces::throughEmbedded(const QJsonObject &snapshot, const QJsonArray &drawing, quint32 actor,
                                           Intent intent, const QJsonObject &fields)
{
    Outcome outcome;
    KivoRoomEngineTesting *testing = KivoRoomEngineTesting::instance();
    KivoRoomEngine engine;
    KivoRoomManager *manager = engine.roomManager();
    const QString self = QString::number(actor);
    prepareEmbedded(snapshot, false);
    QJsonObject selfRecord;
    for (const QJsonValue &v : snapshot.value(QStringLiteral("members")).toArray())
        if (v.toObject().value(QStringLiteral("id")).toString() == self)
            selfRecord = v.toObject();
    // The member was in the room before: let in from the waiting room as the server has it.
    testing->setSelfState({{"muted", selfRecord.value(QStringLiteral("muted")).toBool()},
                           {"video", selfRecord.value(QStringLiteral("video")).toBool()},
                           {"permissions", selfRecord.value(QStringLiteral("permissions")).toDouble()},
                           {"wait_state", selfRecord.value(QStringLiteral("wait_state")).toInt()}});
    QSignalSpy entered(manager, &KivoRoomManager::enterResult);
    if (!manager->enter(kRoom, QStringLiteral("Faces"), self, QStringLiteral("Member %1").arg(actor),
                        selfRecord.value(QStringLiteral("role")).toInt()) || !entered.wait(30000)
        || entered.first().at(0).toInt() != 0) {
        outcome.error = -1000;
        return outcome;
    }
    const auto room = manager->currentRoom();
    // Locked after the member entered.
    testing->injectLock(snapshot.value(QStringLiteral("controls")).toObject().value(QStringLiteral("locked")).toBool());
    for (const QJsonValue &v : snapshot.value(QStringLiteral("members")).toArray()) {
        const QJsonObject m = v.toObject();
        const QString id = m.value(QStringLiteral("id")).toString();
        if (id == self)
            continue;
        testing->addMember(id, m.value(QStringLiteral("name")).toString(), m.value(QStringLiteral("role")).toInt(),
                           {{"muted", m.value(QStringLiteral("muted")).toBool()},
                            {"video", m.value(QStringLiteral("video")).toBool()},
                            {"permissions", m.value(QStringLiteral("permissions")).toDouble()},
                            {"wait_state", m.value(QStringLiteral("wait_state")).toInt()}});
    }

    // The room's sharing modules and the drawing of the canvas the row names.
    KivoSharingModuleManager *modules = engine.sharingModuleManager();
    for (const QJsonValue &v : snapshot.value(QStringLiteral("sharing")).toObject().value(QStringLiteral("modules")).toArray())
        testing->injectModuleAdded(engineParams(v.toObject()), v.toObject().value(QStringLiteral("module_creator_id")).toString());
    QList<QVariantMap> items;
    for (const QJsonValue &v : drawing)
        items << v.toObject().toVariantMap();
    testing->seedCanvasItems(kCanvas, items);
    auto moduleStates = [modules] {
        QMap<quint64, QVariantMap> states;
        for (uint type : {kKivoSharingModuleTypeVideo, kKivoSharingModuleTypeCourseware})
            for (const SharingModuleModel &m : modules->enumModuleList(type))
                states.insert(m->id(), m->params());
        return states;
    };
    const QMap<quint64, QVariantMap> modulesBefore = moduleStates();
    const QString currentBefore = room->currentSharingModuleId();

    // What the acting member's room shows from here on (while `scope` lives).
    QStringList changes;
    QObject scope;
    connect(modules, &KivoSharingModuleManager::added, &scope, [&changes](quint64, const QVariantMap &params) {
        changes << QStringLiteral("module_added %1").arg(params.value(kKivoSharingModuleType).toUInt());
    });
    connect(modules, &KivoSharingModuleManager::removed, &scope,
            [&changes](quint64 id) { changes << QStringLiteral("module_removed %1").arg(id); });
    connect(room.data(), &KivoRoomModelQt::sharingStateChanged, &scope, [&changes, self](int state) {
        changes << QStringLiteral("sharing %1 by %2").arg(state != 0 ? QStringLiteral("true") : QStringLiteral("false"), self);
    });
    connect(room.data(), &KivoRoomModelQt::synchronizeLayoutChanged, &scope,
            [&changes](bool syncing, int mode, const QString &speaker, const QString &by) {
                changes << QStringLiteral("layout syncing=%1 mode=%2 speaker=%3 by %4")
                               .arg(syncing ? QStringLiteral("true") : QStringLiteral("false"))
                               .arg(mode)
                               .arg(speaker, by);
            });
    for (int i = 0; i < room->memberListCount(); ++i) {
        const UserModel m = room->memberAt(i);
        const QString id = m->id();
        auto line = [&changes, id](const char *key, const QString &value) {
            changes << QStringLiteral("state %1 %2=%3").arg(id, QLatin1String(key), value);
        };
        auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
        connect(m.data(), &KivoUserModelQt::muteStateChanged, &scope, [=](UserModel, bool v) { line("muted", flag(v)); });
        connect(m.data(), &KivoUserModelQt::videoStateChanged, &scope, [=](UserModel, bool v) { line("video", flag(v)); });
        connect(m.data(), &KivoUserModelQt::permissionChanged, &scope,
                [=](UserModel, uint v) { line("permissions", QString::number(v)); });
        connect(m.data(), &KivoUserModelQt::roleChanged, &scope, [=](UserModel, int v) { line("role", QString::number(v)); });
        connect(m.data(), &KivoUserModelQt::waitStateChanged, &scope,
                [=](UserModel, uint v) { line("wait_state", QString::number(v)); });
    }
    connect(manager, &KivoRoomManager::memberOffline, &scope,
            [&changes](const QString &, const QString &id, const QString &, int) { changes << QStringLiteral("left %1").arg(id); });
    int error = -1000;
    // The client's sender of assistant changes, answered as the backend does.
    uint sent = 0;
    manager->registerSetAssistantHostFunc([&sent](QString, QString, QString, bool) { return ++sent; });
    connect(manager, &KivoRoomManager::leaveResult, &scope, [&error](int e, const QString &) { error = e; });

    testing->setDeterministic(true);
    const QString user = fields.value(QStringLiteral("user")).toString();
    bool started = true;
    switch (intent) {
    case Intent::Mute:
        started = engine.userInterface()->setMemberMute(user, fields.value(QStringLiteral("mute")).toBool(),
                                                         [&error](int e, QString, QVariant) { error = e; });
        break;
    case Intent::Video:
        started = engine.userInterface()->enableMemberVideo(user, fields.value(QStringLiteral("enable")).toBool(),
                                                             [&error](int e, QString, QVariant) { error = e; });
        break;
    case Intent::Permissions:
        // No answer of its own: accepted when the member's permissions change.
        started = engine.userInterface()->setMemberPermissions(user, uint(fields.value(QStringLiteral("permissions")).toDouble()));
        break;
    case Intent::Kick:
        started = manager->kickoutMember({user}, [&error](int e, QString, QVariant) { error = e; });
        break;
    case Intent::Assistant:
        started = manager->setAssistantHost(kRoom, user, QStringLiteral("Member %1").arg(user),
                                            fields.value(QStringLiteral("set")).toBool(),
                                            [&error](int e, QString, QVariant) { error = e; });
        if (started)
            manager->onSetAssistantHostCallback(sent, 0);
        break;
    case Intent::Admit: {
        const UserModel target = room->queryMember(user);
        started = target && target->setWaitStateToRemote(fields.value(QStringLiteral("wait")).toBool() ? 1 : 0,
                                                         [&error](int e, QString, uint) { error = e; });
        break;
    }
    case Intent::Leave:
        started = manager->leave(QString(), false);
        break;
    case Intent::Chat:
        started = engine.messageInterface()->send(KivoMessageTypeText, KivoMessageCategoryUser,
                                                  fields.value(QStringLiteral("text")).toString(),
                                                  [&error](uint, int e, bool, QString, qint64) { error = e; })
            != 0;
        break;
    case Intent::Command: {
        QList<TargetUser> to;
        for (const QJsonValue &v : fields.value(QStringLiteral("to")).toArray())
            to << TargetUser{v.toString(), QString(), KivoUserRoleAttendee};
        started = engine.customCommandInterface()->send(to, fields.value(QStringLiteral("content")).toString(),
                                                        [&error](uint, int e) { error = e; })
            != 0;
        break;
    }
    default:
        started = isSharing(intent) && startSharing(engine, intent, fields, &error);
        break;
    }
    kivoPumpUntilIdle([testing] { return testing->pump(); });
    // The changes the engine keeps without telling its own member: module properties, the
    // current module, the drawing, the end.
    const QMap<quint64, QVariantMap> modulesAfter = moduleStates();
    for (auto it = modulesAfter.cbegin(); it != modulesAfter.cend(); ++it) {
        if (!modulesBefore.contains(it.key()))
            continue;
        const QVariantMap before = modulesBefore.value(it.key());
        for (auto p = it.value().cbegin(); p != it.value().cend(); ++p)
            if (before.value(p.key()) != p.value())
                changes << QStringLiteral("module_changed %1 %2=%3").arg(it.key()).arg(p.key(), p.value().toString());
    }
    if (room->currentSharingModuleId() != currentBefore)
        changes << QStringLiteral("current_module %1 by %2").arg(room->currentSharingModuleId(), self);
    if (started && error == 0 && intent == Intent::CanvasClear)
        changes << QStringLiteral("canvas %1 clear").arg(kCanvas);
    else if (started && error == 0 && (intent == Intent::CanvasPut || intent == Intent::CanvasRemove))
        changes << QStringLiteral("canvas %1 %2 %3")
                       .arg(kCanvas, intent == Intent::CanvasPut ? QStringLiteral("put") : QStringLiteral("remove"),
                            intent == Intent::CanvasPut ? fields.value(QStringLiteral("item")).toObject().value(QStringLiteral("id")).toString()
                                                        : fields.value(QStringLiteral("id")).toString());
    if (started && error == 0 && intent == Intent::End)
        changes << QStringLiteral("ended by %1").arg(self);
    outcome.changes = changes;
    outcome.changes.sort();
    // Refused before it was sent, or no answer where refusals have none: the face tells no code.
    if (!started || (intent == Intent::ModuleCurrent && error == -1))
        outcome.error = -1;
    else if (intent == Intent::Permissions)
        outcome.error = changes.isEmpty() ? -1 : 0;
    else
        outcome.error = error;
    testing->setDeterministic(false);
    QSignalSpy left(manager, &KivoRoomManager::leaveResult);
    if (manager->leave(QString(), false))
        (void)left.wait(30000);
    return outcome;
}

void TestRiloRoomFaces::sameDecisions_data()
{
    QTest::addColumn<quint32>("actor");
    QTest::addColumn<int>("intent");
    QTest::addColumn<QJsonObject>("fields");
    QTest::addColumn<QJsonArray>("before");
    QTest::addColumn<QJsonObject>("config");

    using Steps = QList<RiloRoomIntent>;
    const QJsonObject command = args({{"content", "{\"cmd\":\"10001\",\"data\":{}}"}});
    auto to = [&command](const char *id) {
        QJsonObject c = command;
        c.insert(QStringLiteral("to"), QJsonArray{QString::fromLatin1(id)});
        return c;
    };
    const QJsonObject shareDocument = args({{"params", QJsonObject{{"module_type", 1002}, {"module_sub_type", 10}, {"module_title", "Doc"}}},
                                            {"delete_flag", 0},
                                            {"unique_flag", 0}});
    // The host's document is module 1 of the room; the host's line a1 on its canvas.
    const Steps hostShares{{Intent::ModuleCreate, shareDocument}};
    const Steps hostDraws{{Intent::CanvasPut, args({{"canvas", kCanvas}, {"item", QJsonObject{{"id", "a1"}, {"kind", "path"}}}})}};
    // The host's whiteboards 1 and 2; a third.
    auto whiteboard = [](int n) {
        return args({{"params", QJsonObject{{"module_type", 1002}, {"module_sub_type", 10}, {"module_title", QStringLiteral("Canvas_%1").arg(n)}}},
                     {"delete_flag", 0},
                     {"unique_flag", 0}});
    };
    const Steps twoWhiteboards{{Intent::ModuleCreate, whiteboard(1)}, {Intent::ModuleCreate, whiteboard(2)}};
    auto whiteboardsAtMost = [](int most) { return args({{"max_sharing_whiteboards_count", most}}); };
    struct Row
    {
        const char *name;
        Intent intent;
        QJsonObject fields;
        Steps before;
        QJsonObject config = QJsonObject();
    };
    const QList<Row> rows{
        {"mute an attendee", Intent::Mute, args({{"user", "6"}, {"mute", true}}), {}},
        {"mute oneself", Intent::Mute, args({{"user", kSelf}, {"mute", true}}), {}},
        {"open the own microphone while all are muted", Intent::Mute, args({{"user", kSelf}, {"mute", false}}),
         Steps{{Intent::Control, control("allow_control_microphone", false)},
               {Intent::Control, control("mute_all", true)},
               {Intent::Mute, args({{"user", kSelf}, {"mute", true}})}}},
        {"mute a stranger", Intent::Mute, args({{"user", "9"}, {"mute", true}}), {}},
        {"an attendee's camera off", Intent::Video, args({{"user", "6"}, {"enable", false}}), {}},
        {"an attendee's camera on", Intent::Video, args({{"user", "6"}, {"enable", true}}),
         Steps{{Intent::Video, args({{"user", "6"}, {"enable", false}})}}},
        {"the own camera on while all are closed", Intent::Video, args({{"user", kSelf}, {"enable", true}}),
         Steps{{Intent::Control, control("allow_control_camera", false)}, {Intent::Control, control("close_all_camera", true)},
               {Intent::Video, args({{"user", kSelf}, {"enable", false}})}}},
        {"permissions of an attendee", Intent::Permissions, args({{"user", "6"}, {"permissions", 3}}), {}},
        {"remove an attendee", Intent::Kick, args({{"user", "6"}}), {}},
        {"remove oneself", Intent::Kick, args({{"user", kSelf}}), {}},
        {"name an assistant", Intent::Assistant, args({{"user", "6"}, {"set", true}}), {}},
        {"take the assistant role back", Intent::Assistant, args({{"user", "2"}, {"set", false}}), {}},
        {"move an attendee to the waiting room", Intent::Admit, args({{"user", "6"}, {"wait", true}}), {}},
        {"let the waiting member in", Intent::Admit, args({{"user", "4"}, {"wait", false}}), {}},
        {"chat", Intent::Chat, args({{"text", "hello"}}), {}},
        {"chat while forbidden", Intent::Chat, args({{"text", "hello"}}),
         Steps{{Intent::Control, control("allow_control_chat", false)}}},
        {"an empty chat line", Intent::Chat, args({{"text", ""}}), {}},
        {"command to a member", Intent::Command, to("6"), {}},
        {"command to the waiting member", Intent::Command, to("4"), {}},
        {"command to a stranger", Intent::Command, to("9"), {}},
        {"share a document", Intent::ModuleCreate, shareDocument, {}},
        {"raise a module", Intent::ModuleSet, args({{"id", "1"}, {"key", "module_z_order"}, {"value", 5}}), hostShares},
        {"stop a module", Intent::ModuleDestroy, args({{"id", "1"}}), hostShares},
        {"stop a module that is gone", Intent::ModuleDestroy, args({{"id", "99"}}), {}},
        {"choose the current module", Intent::ModuleCurrent, args({{"id", "1"}}), hostShares},
        {"start sharing", Intent::Sharing, args({{"sharing", true}}), {}},
        {"synchronise the layout", Intent::Layout, args({{"syncing", true}, {"mode", 2}, {"speaker", "1"}}), {}},
        {"draw with a permission", Intent::CanvasPut, args({{"canvas", kCanvas}, {"item", QJsonObject{{"id", "a1"}, {"kind", "path"}}}}),
         Steps{{Intent::Permissions, args({{"user", "3"}, {"permissions", 1}})}}},
        {"erase a line that is not there", Intent::CanvasRemove, args({{"canvas", kCanvas}, {"id", "zz"}}), {}},
        {"clear a drawing", Intent::CanvasClear, args({{"canvas", kCanvas}}), hostDraws},
        {"end the meeting", Intent::End, QJsonObject(), {}},
        {"open a third whiteboard where the room holds two", Intent::ModuleCreate, whiteboard(3), twoWhiteboards, whiteboardsAtMost(2)},
        {"open a third whiteboard where the room holds three", Intent::ModuleCreate, whiteboard(3), twoWhiteboards, whiteboardsAtMost(3)},
        {"leave", Intent::Leave, QJsonObject(), {}},
        {"leave while the room is locked", Intent::Leave, QJsonObject(), Steps{{Intent::Control, control("locked", true)}}},
    };
    for (const Row &r : rows) {
        for (quint32 actor : {kHost, kAssistant, kAttendee}) {
            const char *who = actor == kHost ? "host" : actor == kAssistant ? "assistant" : "attendee";
            QJsonArray before;
            for (const RiloRoomIntent &step : r.before)
                before.append(step.toJson());
            QTest::addRow("%s by the %s", r.name, who) << actor << int(r.intent) << forActor(r.fields, actor) << before << r.config;
        }
    }
}

void TestRiloRoomFaces::sameDecisions()
{
    QFETCH(quint32, actor);
    QFETCH(int, intent);
    QFETCH(QJsonObject, fields);
    QFETCH(QJsonArray, before);
    QFETCH(QJsonObject, config);
    m_config = config;
    const QJsonObject snapshot = prepareServer(before, actor);
    QVERIFY(!snapshot.isEmpty());
    // The drawing of the canvas the row names, as the server keeps it before the intent.
    QJsonArray drawing;
    if (fields.contains(QStringLiteral("canvas"))) {
        const QJsonObject got = m_members.value(kHost)->call(Intent::CanvasGet, args({{"canvas", fields.value(QStringLiteral("canvas"))}}));
        QCOMPARE(Member::error(got), 0);
        drawing = got.value(QStringLiteral("record")).toObject().value(QStringLiteral("items")).toArray();
    }
    const Outcome server = throughServer(actor, Intent(intent), fields);
    const Outcome embedded = throughEmbedded(snapshot, drawing, actor, Intent(intent), fields);
    QVERIFY2(embedded.error != -1000, "the embedded face did not answer");
    // Where the embedded face gives no code, accepted or refused.
    if (embedded.error == -1)
        QVERIFY2(server.error != 0, qPrintable(QStringLiteral("server accepted, embedded refused")));
    else
        QCOMPARE(embedded.error, server.error);
    QVERIFY2(embedded.changes == server.changes,
             qPrintable(QStringLiteral("embedded: %1\nserver: %2")
                            .arg(embedded.changes.join(QStringLiteral("; ")), server.changes.join(QStringLiteral("; ")))));
}

void TestRiloRoomFaces::sameEntries_data()
{
    QTest::addColumn<quint32>("member");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("waitingRoom");
    QTest::addColumn<QJsonArray>("before");

    using Steps = QList<RiloRoomIntent>;
    const RiloRoomIntent lock{Intent::Control, control("locked", true)};
    const RiloRoomIntent removeOther{Intent::Kick, args({{"user", QString::number(kOther)}})};
    const RiloRoomIntent leave{Intent::Leave, QJsonObject()};
    struct Row
    {
        const char *name;
        quint32 member;
        int role; // the role the engine's entry names
        bool waitingRoom;
        Steps before;
    };
    const QList<Row> rows{
        {"an attendee enters", kStranger, KivoUserRoleAttendee, true, {}},
        {"an attendee enters a room without a waiting room", kStranger, KivoUserRoleAttendee, false, {}},
        {"an attendee enters a locked room", kStranger, KivoUserRoleAttendee, true, Steps{lock}},
        {"the host enters again", kHost, KivoUserRoleHost, true, Steps{leave}},
        {"the host enters its locked room again", kHost, KivoUserRoleHost, true, Steps{lock, leave}},
        {"the assistant enters again", kAssistant, KivoUserRoleAssistant, true, {}},
        {"the assistant enters its locked room again", kAssistant, KivoUserRoleAssistant, true, Steps{lock}},
        {"a removed member enters again", kOther, KivoUserRoleAttendee, true, Steps{removeOther}},
        {"a removed member enters the room locked after it", kOther, KivoUserRoleAttendee, true, Steps{removeOther, lock}},
    };
    for (const Row &r : rows) {
        QJsonArray before;
        for (const RiloRoomIntent &step : r.before)
            before.append(step.toJson());
        QTest::newRow(r.name) << r.member << r.role << r.waitingRoom << before;
    }
}

void TestRiloRoomFaces::sameEntries()
{
    QFETCH(quint32, member);
    QFETCH(int, role);
    QFETCH(bool, waitingRoom);
    QFETCH(QJsonArray, before);
    m_waitingRoom = waitingRoom;
    const QJsonObject snapshot = prepareServer(before, kHost);
    QVERIFY(!snapshot.isEmpty());

    // The member joins the server's room on a connection of its own.
    Member joining(member);
    QVERIFY(!joining.connectTo(m_server->url(), QStringLiteral("member-%1").arg(member)).isEmpty());
    const QJsonObject reply = joining.call(Intent::Join, args({{"room", kRoom}}));
    const int server = Member::error(reply);
    const int serverWait = reply.value(QStringLiteral("record")).toObject().value(QStringLiteral("self")).toObject()
                               .value(QStringLiteral("wait_state")).toInt();

    // And enters the engine's room made with the server's controls.
    prepareEmbedded(snapshot, true);
    KivoRoomEngine engine;
    KivoRoomManager *manager = engine.roomManager();
    QSignalSpy entered(manager, &KivoRoomManager::enterResult);
    QSignalSpy told(manager, &KivoRoomManager::selfNeedEntryWaitStateNotify);
    QVERIFY(manager->enter(kRoom, QStringLiteral("Faces"), QString::number(member), QStringLiteral("Member %1").arg(member), role));
    QVERIFY(entered.wait(30000));
    const int embedded = entered.first().at(0).toInt();
    QCOMPARE(embedded, server);
    QCOMPARE(manager->currentRoom().isNull(), embedded != 0);
    if (embedded != 0)
        return;
    // Waiting in the waiting room alike, and told so when it waits.
    const UserModel self = manager->currentUser();
    QCOMPARE(int(self->waitState()), serverWait);
    QCOMPARE(told.count(), serverWait != 0 ? 1 : 0);
    if (serverWait != 0) {
        QCOMPARE(told.first().at(0).toBool(), true);
        // A waiting member is let in by the host on both faces (the engine's host as its test
        // face plays it); not by itself.
        Member &host = *m_members.value(kHost);
        const QJsonObject letIn = args({{"user", QString::number(member)}, {"wait", false}});
        QCOMPARE(Member::error(joining.call(Intent::Admit, letIn)), int(RiloRoomProtocol::NotInRoom));
        QCOMPARE(KivoRoomEngineTesting::instance()->admitBy(QString::number(member), QString::number(member)),
                 int(RiloRoomProtocol::NotInRoom));
        QCOMPARE(Member::error(host.call(Intent::Admit, letIn)), 0);
        QVERIFY(KivoRoomEngineTesting::instance()->addMember(QString::number(kHost), QStringLiteral("Member 1"), KivoUserRoleHost));
        QCOMPARE(KivoRoomEngineTesting::instance()->admitBy(QString::number(kHost), QString::number(member)), 0);
        QCOMPARE(self->waitState(), 0u);
        QCOMPARE(told.count(), 2);
        QCOMPARE(told.last().at(0).toBool(), false);
    }
    QSignalSpy left(manager, &KivoRoomManager::leaveResult);
    QVERIFY(manager->leave(QString(), false));
    QVERIFY(left.wait(30000));
    QCOMPARE(left.first().at(0).toInt(), 0);
}

QTEST_MAIN(TestRiloRoomFaces)
#include "tst_riloroomfaces.moc"
