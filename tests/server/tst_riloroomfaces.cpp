// The embedded room and rilo-server decide alike. The same intents, by table, by a host, an
// assistant and an attendee, go once through rilo-server's room service (real sockets on
// 127.0.0.1, one client per member) and once through the room engine's embedded face (its user
// interface, room controls, room manager, member models, chat and custom commands) in a room
// made from the server's room as it was just before (members, roles, microphones, cameras,
// permissions, waiting states, controls). Both give the same outcome (accepted, or refused with
// the same code where the face reports one) and the same changes of members and controls, as the
// acting member sees them.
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
// members and controls, one line each ("state 6 muted=true", "controls locked=true",
// "left 6"), sorted.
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
        case RiloRoomProtocol::Event::Controls: {
            const QJsonObject controls = e.value(QStringLiteral("controls")).toObject();
            for (auto it = controls.begin(); it != controls.end(); ++it)
                lines << QStringLiteral("controls %1=%2").arg(it.key(), text(it.value()));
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

} // namespace

class TestRiloRoomFaces : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sameDecisions_data();
    void sameDecisions();

private:
    // The server's room with its members (the attendees' and managers' microphones and cameras
    // on, member 4 waiting), after the row's steps before; the host's snapshot of it.
    // before: intents in their wire form (RiloRoomIntent).
    QJsonObject prepareServer(const QJsonArray &before, quint32 actor);
    Outcome throughServer(quint32 actor, Intent intent, const QJsonObject &fields);
    Outcome throughEmbedded(const QJsonObject &snapshot, quint32 actor, Intent intent, const QJsonObject &fields);

    std::unique_ptr<RiloServer> m_server;
    std::unique_ptr<RiloRoomService> m_rooms;
    QHash<quint32, std::shared_ptr<Member>> m_members;
};

void TestRiloRoomFaces::init()
{
    kivoSetTimeScale(0.01);
    KivoRoomEngine::registerMetaType();
    RiloServerConfig config;
    config.address = QHostAddress(QHostAddress::LocalHost);
    config.port = 0;
    config.requestsPerSecond = 1000;
    config.requestBurst = 1000;
    m_server = std::make_unique<RiloServer>(config);
    m_server->setResumer([](RiloServerConnection *c, const QByteArray &token) {
        if (!token.startsWith("member-"))
            return false;
        c->memberId = token.mid(7).toUInt();
        return c->memberId != 0;
    });
    m_rooms = std::make_unique<RiloRoomService>(m_server.get());
    RiloRequestRouter router(m_server.get());
    router.serve(QLatin1String(RiloRoomService::kCallPrefix), m_rooms.get(), &RiloRoomService::serve);
    router.otherwise([this](RiloServerConnection *c, qint64 id, const QString &, const QJsonArray &) {
        m_server->reply(c, id, KivoAppDCAnswer());
    });
    router.install();
    m_rooms->setMeetingLookup([](const QString &meeting, RiloRoomService::Meeting *out) {
        if (meeting != kRoom)
            return false;
        out->id = meeting;
        out->hostId = kHost;
        out->waitingRoom = true;
        return true;
    });
    m_rooms->setNameLookup([](quint32 member) { return QStringLiteral("Member %1").arg(member); });
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
}

void TestRiloRoomFaces::cleanup()
{
    m_members.clear();
    m_rooms.reset();
    m_server.reset();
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
    // The same member again: the room as it is, and no event.
    const QJsonObject again = host.call(Intent::Join, args({{"room", kRoom}}));
    return Member::error(again) == 0 ? again.value(QStringLiteral("record")).toObject() : QJsonObject();
}

Outcome TestRiloRoomFaces::throughServer(quint32 actor, Intent intent, const QJsonObject &fields)
{
    Member &member = *m_members.value(actor);
    const int from = member.events().size();
    Outcome outcome;
    outcome.error = Member::error(member.call(intent, fields));
    // A reply that tells nothing: every event of the intent came before it.
    member.call(Intent::ChatHistory, args({{"count", 1}}));
    outcome.changes = changesOf(member.events().mid(from));
    return outcome;
}

Outcome TestRiloRoomFaces::throughEmbedded(const QJsonObject &snapshot, quint32 actor, Intent intent,
                                           const QJsonObject &fields)
{
    Outcome outcome;
    KivoRoomEngineTesting *testing = KivoRoomEngineTesting::instance();
    KivoRoomEngine engine;
    KivoRoomManager *manager = engine.roomManager();
    const QString self = QString::number(actor);
    testing->setRoomFacts({{"id", kRoom}, {"host_id", "1"}});
    const QJsonObject controls = snapshot.value(QStringLiteral("controls")).toObject();
    for (auto it = controls.begin(); it != controls.end(); ++it)
        testing->setRoomSwitch(it.key(), it.value().toBool());
    QJsonObject selfRecord;
    for (const QJsonValue &v : snapshot.value(QStringLiteral("members")).toArray())
        if (v.toObject().value(QStringLiteral("id")).toString() == self)
            selfRecord = v.toObject();
    testing->setSelfState({{"muted", selfRecord.value(QStringLiteral("muted")).toBool()},
                           {"video", selfRecord.value(QStringLiteral("video")).toBool()},
                           {"permissions", selfRecord.value(QStringLiteral("permissions")).toDouble()}});
    QSignalSpy entered(manager, &KivoRoomManager::enterResult);
    if (!manager->enter(kRoom, QStringLiteral("Faces"), self, QStringLiteral("Member %1").arg(actor),
                        selfRecord.value(QStringLiteral("role")).toInt()) || !entered.wait(30000)) {
        outcome.error = -1000;
        return outcome;
    }
    const auto room = manager->currentRoom();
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
    auto controlLine = [&changes](const char *key, bool on) {
        changes << QStringLiteral("controls %1=%2").arg(QLatin1String(key), on ? QStringLiteral("true") : QStringLiteral("false"));
    };
    connect(room.data(), &KivoRoomModelQt::roomLockChanged, &scope, [=](bool v, bool) { controlLine("locked", v); });
    connect(room.data(), &KivoRoomModelQt::allowControlCamera, &scope, [=](bool v) { controlLine("allow_control_camera", v); });
    connect(room.data(), &KivoRoomModelQt::allowControlMicrphone, &scope,
            [=](bool v) { controlLine("allow_control_microphone", v); });
    connect(room.data(), &KivoRoomModelQt::allowControlChat, &scope, [=](bool v, bool) { controlLine("allow_control_chat", v); });
    connect(room.data(), &KivoRoomModelQt::closeAllMicrphoneTriggered, &scope, [=](bool) { controlLine("mute_all", true); });
    connect(room.data(), &KivoRoomModelQt::openAllMicrphoneTriggered, &scope, [=](bool) { controlLine("mute_all", false); });
    connect(room.data(), &KivoRoomModelQt::closeAllCameraTriggered, &scope, [=](bool) { controlLine("close_all_camera", true); });
    connect(manager, &KivoRoomManager::memberOffline, &scope,
            [&changes](const QString &, const QString &id, const QString &, int) { changes << QStringLiteral("left %1").arg(id); });
    int error = -1000;
    auto failed = [&error](int e) { error = e; };
    connect(room.data(), &KivoRoomModelQt::roomLockFailed, &scope, [&error](bool, int e) { error = e; });
    connect(room.data(), &KivoRoomModelQt::allowControlCameraFailed, &scope, failed);
    connect(room.data(), &KivoRoomModelQt::allowControlMicrphoneFailed, &scope, failed);
    connect(room.data(), &KivoRoomModelQt::allowControlChatFailed, &scope, failed);
    connect(room.data(), &KivoRoomModelQt::closeAllMicrphoneFailed, &scope, failed);
    connect(room.data(), &KivoRoomModelQt::openAllMicrphoneFailed, &scope, failed);
    connect(room.data(), &KivoRoomModelQt::closeAllCameraFailed, &scope, failed);
    // The client's senders of removals and assistant changes, answered as the backend does.
    uint sent = 0;
    manager->registerKickoutFunc([&sent](QStringList) { return ++sent; });
    manager->registerSetAssistantHostFunc([&sent](QString, QString, QString, bool) { return ++sent; });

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
    case Intent::Control: {
        const QString key = fields.value(QStringLiteral("key")).toString();
        const bool value = fields.value(QStringLiteral("value")).toBool();
        error = 0;
        if (key == QLatin1String("locked"))
            emit room->action(kKivoRoomControlLockFlag)->triggered(false);
        else if (key == QLatin1String("allow_control_camera"))
            emit room->action(kKivoRoomControlAllowControlVideoManually)->toggled(value);
        else if (key == QLatin1String("allow_control_microphone"))
            emit room->action(kKivoRoomControlAllowControlAudioManually)->toggled(value);
        else if (key == QLatin1String("allow_control_chat"))
            emit room->action(kKivoRoomControlEnableTalk)->toggled(value);
        else if (key == QLatin1String("close_all_camera"))
            emit room->action(kKivoRoomControlEnableVideo)->triggered(false);
        else if (key == QLatin1String("mute_all"))
            emit room->action(value ? kKivoRoomControlDisableAudio : kKivoRoomControlEnableAudio)->triggered(false);
        break;
    }
    case Intent::Kick:
        started = manager->kickoutMember({user}, [&error](int e, QString, QVariant) { error = e; });
        if (started)
            manager->onKickoutCallback(sent, 0);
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
        started = false;
        break;
    }
    kivoPumpUntilIdle([testing] { return testing->pump(); });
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
        {"mute the host", Intent::Mute, args({{"user", "1"}, {"mute", true}}), {}},
        {"mute an attendee", Intent::Mute, args({{"user", "6"}, {"mute", true}}), {}},
        {"mute oneself", Intent::Mute, args({{"user", kSelf}, {"mute", true}}), {}},
        {"open the own microphone while all are muted", Intent::Mute, args({{"user", kSelf}, {"mute", false}}),
         Steps{{Intent::Control, control("allow_control_microphone", false)},
               {Intent::Control, control("mute_all", true)},
               {Intent::Mute, args({{"user", kSelf}, {"mute", true}})}}},
        {"mute a stranger", Intent::Mute, args({{"user", "9"}, {"mute", true}}), {}},
        {"the host's camera off", Intent::Video, args({{"user", "1"}, {"enable", false}}), {}},
        {"an attendee's camera off", Intent::Video, args({{"user", "6"}, {"enable", false}}), {}},
        {"an attendee's camera on", Intent::Video, args({{"user", "6"}, {"enable", true}}),
         Steps{{Intent::Video, args({{"user", "6"}, {"enable", false}})}}},
        {"the own camera on while all are closed", Intent::Video, args({{"user", kSelf}, {"enable", true}}),
         Steps{{Intent::Control, control("allow_control_camera", false)}, {Intent::Control, control("close_all_camera", true)},
               {Intent::Video, args({{"user", kSelf}, {"enable", false}})}}},
        {"permissions of an attendee", Intent::Permissions, args({{"user", "6"}, {"permissions", 3}}), {}},
        {"lock", Intent::Control, control("locked", true), {}},
        {"mute all", Intent::Control, control("mute_all", true), {}},
        {"close all cameras", Intent::Control, control("close_all_camera", true), {}},
        {"forbid chat", Intent::Control, control("allow_control_chat", false), {}},
        {"forbid microphones", Intent::Control, control("allow_control_microphone", false), {}},
        {"remove an attendee", Intent::Kick, args({{"user", "6"}}), {}},
        {"remove the host", Intent::Kick, args({{"user", "1"}}), {}},
        {"remove the assistant", Intent::Kick, args({{"user", "2"}}), {}},
        {"remove oneself", Intent::Kick, args({{"user", kSelf}}), {}},
        {"name an assistant", Intent::Assistant, args({{"user", "6"}, {"set", true}}), {}},
        {"take the assistant role back", Intent::Assistant, args({{"user", "2"}, {"set", false}}), {}},
        {"name the host assistant", Intent::Assistant, args({{"user", "1"}, {"set", true}}), {}},
        {"move an attendee to the waiting room", Intent::Admit, args({{"user", "6"}, {"wait", true}}), {}},
        {"let the waiting member in", Intent::Admit, args({{"user", "4"}, {"wait", false}}), {}},
        {"move the assistant to the waiting room", Intent::Admit, args({{"user", "2"}, {"wait", true}}), {}},
        {"move the host to the waiting room", Intent::Admit, args({{"user", "1"}, {"wait", true}}), {}},
        {"chat", Intent::Chat, args({{"text", "hello"}}), {}},
        {"chat while forbidden", Intent::Chat, args({{"text", "hello"}}),
         Steps{{Intent::Control, control("allow_control_chat", false)}}},
        {"an empty chat line", Intent::Chat, args({{"text", ""}}), {}},
        {"command to a member", Intent::Command, to("6"), {}},
        {"command to the waiting member", Intent::Command, to("4"), {}},
        {"command to a stranger", Intent::Command, to("9"), {}},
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

QTEST_MAIN(TestRiloRoomFaces)
#include "tst_riloroomfaces.moc"
