// The embedded room and rilo-server decide alike where the engine takes its own way to the
// room. The same intents, by table, by a host, an assistant and an attendee, go once through
// rilo-server's room service (real sockets on 127.0.0.1, one client per member) and once through
// the room engine's embedded face (its user interface, room controls, room manager, member
// models, chat and custom commands) in a room made from the server's room as it was just before
// (members, roles, microphones, cameras, permissions, waiting states, controls). Both give the
// same outcome (accepted, or refused with the same code where the face reports one) and the same
// changes of members, as the acting member sees them; the end of the meeting, through the room
// manager, is compared with the event another member gets from the server. Leaving goes through
// the room manager. Entering is compared apart: a member joins the server's room, and enters an
// engine's room made with the server's controls (its waiting room among them); both let it in or
// refuse it alike, and let it wait in the waiting room alike, until the host lets it in.
// The rules themselves are the room core's on both sides: the rows take each way an intent goes
// through the engine (its call, its answer or refusal, the events back) and the members the
// engine names otherwise than the server (one not in the room, one in the waiting room). The
// sharing side, the room's controls and the chat's history reach the models through the same
// events and answers on both faces: they are compared through both faces' models apart.
#include "platform/kivoappdc/kivoappdcanswer.h"
#include "platform/kivoroomengine/kivocustomcommandinterface.h"
#include "platform/kivoroomengine/kivomessageinterface.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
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

// The end the room's events tell another member ("ended by 1").
QStringList endOf(const QList<QJsonObject> &events)
{
    QStringList lines;
    for (const QJsonObject &e : events)
        if (RiloRoomProtocol::eventOf(e) == RiloRoomProtocol::Event::Ended)
            lines << QStringLiteral("ended by %1").arg(text(e.value(QStringLiteral("by"))));
    return lines;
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
    Outcome throughEmbedded(const QJsonObject &snapshot, quint32 actor, Intent intent, const QJsonObject &fields);
    // The engine's room as the snapshot shows it (facts, controls); without the lock when `entering` is false (the member was in the room before it was locked).
    void prepareEmbedded(const QJsonObject &snapshot, bool entering);

    RiloLoopbackRooms m_loop;
    RiloServer *m_server = nullptr;
    RiloRoomService *m_rooms = nullptr;
    QHash<quint32, std::shared_ptr<Member>> m_members;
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
    m_waitingRoom = true;
    m_rooms->setMeetingLookup([this](const QString &meeting, RiloRoomService::Meeting *out) {
        if (meeting != kRoom)
            return false;
        out->id = meeting;
        out->hostId = kHost;
        out->waitingRoom = m_waitingRoom;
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
    // The end reaches the other members: member 6 watches them.
    Member &other = *m_members.value(kOther);
    const int from = member.events().size();
    const int otherFrom = other.events().size();
    Outcome outcome;
    const QJsonObject reply = member.call(intent, fields);
    outcome.error = Member::error(reply);
    // A reply that tells nothing: every event of the intent came before it.
    member.call(Intent::ChatHistory, args({{"count", 1}}));
    if (intent == Intent::End) {
        // The end removes everybody: nothing more to ask then.
        if (outcome.error == 0)
            (void)QTest::qWaitFor([&other, otherFrom] { return other.events().size() > otherFrom; }, 30000);
        outcome.changes = endOf(other.events().mid(otherFrom));
    } else {
        outcome.changes = changesOf(member.events().mid(from));
    }
    return outcome;
}

void TestRiloRoomFaces::prepareEmbedded(const QJsonObject &snapshot, bool entering)
{
    KivoRoomEngineTesting *testing = KivoRoomEngineTesting::instance();
    testing->setRoomFacts({{"id", kRoom}, {"host_id", "1"}});
    const QJsonObject controls = snapshot.value(QStringLiteral("controls")).toObject();
    for (auto it = controls.begin(); it != controls.end(); ++it)
        if (entering || it.key() != QLatin1String("locked"))
            testing->setRoomSwitch(it.key(), it.value().toBool());
}

Outcome TestRiloRoomFaces::throughEmbedded(const QJsonObject &snapshot, quint32 actor, Intent intent,
                                           const QJsonObject &fields)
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

    // What the acting member's room shows from here on (while `scope` lives).
    QStringList changes;
    QObject scope;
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
    case Intent::End:
        started = manager->setRoomControl(kRoom, kKivoRoomControlEndFlag, true, [&error](int e) { error = e; });
        break;
    default:
        started = false;
        break;
    }
    kivoPumpUntilIdle([testing] { return testing->pump(); });
    // The end, which the engine keeps without telling its own member.
    if (started && error == 0 && intent == Intent::End)
        changes << QStringLiteral("ended by %1").arg(self);
    outcome.changes = changes;
    outcome.changes.sort();
    // Refused before it was sent: the face tells no code.
    if (!started)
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

    using Steps = QList<RiloRoomIntent>;
    const QJsonObject command = args({{"content", "{\"cmd\":\"10001\",\"data\":{}}"}});
    auto to = [&command](const char *id) {
        QJsonObject c = command;
        c.insert(QStringLiteral("to"), QJsonArray{QString::fromLatin1(id)});
        return c;
    };
    struct Row
    {
        const char *name;
        Intent intent;
        QJsonObject fields;
        Steps before;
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
        {"end the meeting", Intent::End, QJsonObject(), {}},
        {"leave", Intent::Leave, QJsonObject(), {}},
        {"leave while the room is locked", Intent::Leave, QJsonObject(), Steps{{Intent::Control, control("locked", true)}}},
    };
    for (const Row &r : rows) {
        for (quint32 actor : {kHost, kAssistant, kAttendee}) {
            const char *who = actor == kHost ? "host" : actor == kAssistant ? "assistant" : "attendee";
            QJsonArray before;
            for (const RiloRoomIntent &step : r.before)
                before.append(step.toJson());
            QTest::addRow("%s by the %s", r.name, who) << actor << int(r.intent) << forActor(r.fields, actor) << before;
        }
    }
}

void TestRiloRoomFaces::sameDecisions()
{
    QFETCH(quint32, actor);
    QFETCH(int, intent);
    QFETCH(QJsonObject, fields);
    QFETCH(QJsonArray, before);
    const QJsonObject snapshot = prepareServer(before, actor);
    QVERIFY(!snapshot.isEmpty());
    const Outcome server = throughServer(actor, Intent(intent), fields);
    const Outcome embedded = throughEmbedded(snapshot, actor, Intent(intent), fields);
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
