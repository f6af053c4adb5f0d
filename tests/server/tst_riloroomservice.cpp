// The room service of rilo-server (the room's own rules are tst_riloroom's): the room's one
// order of events; and, with real sockets on 127.0.0.1, rights checked against the
// session's member (an attendee cannot mute the host, nobody speaks in another's name), the
// late joiner's snapshot with the member list and the chat history, paged history, a lost
// connection that comes back, and bad input that leaves the room and the others unaffected.
#include "platform/kivoappdc/kivoappdcwire.h"
#include "platform/oscompat/kivolog.h"
#include "platform/riloroomcore/riloroom.h"
#include "server/riloroomservice.h"
#include "server/rilorequestrouter.h"
#include "server/riloserver.h"
#include "server/riloserverconnection.h"
#include "tests/support/kivoscopedtimescale.h"
#include "tests/support/kivotestroomintents.h"
#include "tests/support/kivotestwireclient.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QWebSocket>
#include <QtTest>

#include <memory>

namespace {

constexpr quint32 kHost = 1;
constexpr quint32 kAssistant = 2;
constexpr quint32 kAttendee = 3;
constexpr quint32 kOutsider = 5;
constexpr quint32 kOther = 6;

const auto args = &kivoTestIntent;
const auto whiteboard = &kivoTestWhiteboardIntent;

// One member's client on a real socket: the wire test client with the session of "member-N",
// calling intents with their one object and keeping the room events it was sent.
class Member : public KivoTestWireClient
{
public:
    explicit Member(quint32 id)
        : m_session(QStringLiteral("member-%1").arg(id))
    {
    }

    bool connectTo(const QUrl &url) { return !KivoTestWireClient::connectTo(url, m_session).isEmpty(); }
    void close()
    {
        socket.close();
        (void)QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000);
    }
    void sendRaw(const QByteArray &frame) { socket.sendTextMessage(QString::fromUtf8(frame)); }

    // Calls an intent and waits for its reply.
    QJsonObject call(const QString &name, const QJsonObject &intent = QJsonObject())
    {
        return KivoTestWireClient::call(name, {intent.toVariantMap()});
    }
    static int error(const QJsonObject &reply) { return reply.value(QStringLiteral("error")).toInt(-1); }
    static QJsonObject record(const QJsonObject &reply) { return reply.value(QStringLiteral("record")).toObject(); }

    QList<QJsonObject> events() const { return pushes(QStringLiteral("room")); }
    // The first event of that kind at or after `from`, waiting for it.
    QJsonObject waitEvent(const QString &kind, int from = 0)
    {
        QJsonObject found;
        (void)QTest::qWaitFor([&] {
            const QList<QJsonObject> all = events();
            for (int i = from; i < all.size(); ++i) {
                if (all.at(i).value(QStringLiteral("event")).toString() == kind) {
                    found = all.at(i);
                    return true;
                }
            }
            return false;
        }, 5000);
        return found;
    }
    QStringList eventKinds() const
    {
        QStringList kinds;
        for (const QJsonObject &e : events())
            kinds << e.value(QStringLiteral("event")).toString();
        return kinds;
    }

private:
    QString m_session;
};

QStringList memberIds(const QJsonObject &snapshot)
{
    QStringList ids;
    for (const QJsonValue &m : snapshot.value(QStringLiteral("members")).toArray())
        ids << m.toObject().value(QStringLiteral("id")).toString();
    return ids;
}

} // namespace

class TestRiloRoomService : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void waitingMemberSeesOnlyItsOwnWay();
    void eventsInOneOrder();
    void lateJoinerSeesTheDrawing();
    void attendeeCannotMuteHost();
    void hostMutesAttendee();
    void senderIsTheSession();
    void lateJoinerGetsMembersAndChat();
    void snapshotFitsWhatAMemberMayBeSent();
    void intentForAnotherRoomIsRefused();
    void badInputLeavesTheRoomAlone();
    void lostConnectionComesBack();
    void connectionWhoseSessionEndedIsLost();
    void passwordAndEndedMeetings();
    void endEndsTheRoomForAll();
    void memberDrawingBoundedOverItsRooms();
    void largeCanvasReadInPages();

private:
    std::unique_ptr<RiloServer> m_server;
    std::unique_ptr<RiloRoomService> m_rooms;
    int m_passedOn = 0;
    static RiloServerConfig config();
    // Serves the rooms with that config (in place of the one before).
    void start(const RiloServerConfig &config);
    std::unique_ptr<Member> enter(quint32 id, const QString &room = QStringLiteral("m1"));
};

RiloServerConfig TestRiloRoomService::config()
{
    RiloServerConfig config;
    config.address = QHostAddress(QHostAddress::LocalHost);
    config.port = 0;
    config.maxFrameBytes = 256 * 1024;
    config.requestsPerSecond = 200;
    config.requestBurst = 400;
    return config;
}

void TestRiloRoomService::init()
{
    start(config());
}

void TestRiloRoomService::start(const RiloServerConfig &config)
{
    m_rooms.reset();
    m_server = std::make_unique<RiloServer>(config);
    m_passedOn = 0;
    // The session of a hello "member-N" is member N's.
    m_server->setResumer([](RiloServerConnection *c, const QByteArray &token) {
        if (!token.startsWith("member-"))
            return false;
        c->memberId = token.mid(7).toUInt();
        return c->memberId != 0;
    });
    m_rooms = std::make_unique<RiloRoomService>(m_server.get());
    RiloRequestRouter router(m_server.get());
    router.serve(QLatin1String(RiloRoomService::kCallPrefix), m_rooms.get(), &RiloRoomService::serve);
    router.watch(QLatin1String(RiloRoomService::kAttendCall), m_rooms.get(), &RiloRoomService::noteAttend);
    // Stands in for the backend: takes every other call, counts it.
    router.otherwise([this](RiloServerConnection *c, qint64 id, const QString &, const QJsonArray &) {
        ++m_passedOn;
        m_server->reply(c, id, KivoAppDCAnswer());
    });
    router.install();
    m_rooms->setMeetingLookup([](const QString &meeting, RiloRoomService::Meeting *out) {
        if (meeting == QLatin1String("locked-by-password") || meeting == QLatin1String("over")) {
            out->id = meeting;
            out->hostId = kHost;
            out->password = meeting == QLatin1String("over") ? QString() : QStringLiteral("s3cret");
            out->over = meeting == QLatin1String("over");
            out->invited = {kAssistant};
            return true;
        }
        if (meeting != QLatin1String("m1") && meeting != QLatin1String("m2") && meeting != QLatin1String("123")
            && meeting != QLatin1String("waiting"))
            return false;
        out->id = meeting == QLatin1String("123") ? QStringLiteral("m1") : meeting;
        out->hostId = kHost;
        out->waitingRoom = meeting == QLatin1String("waiting");
        return true;
    });
    m_rooms->setNameLookup([](quint32 member) { return QStringLiteral("Member %1").arg(member); });
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
}

void TestRiloRoomService::cleanup()
{
    m_rooms.reset();
    m_server.reset();
}

std::unique_ptr<Member> TestRiloRoomService::enter(quint32 id, const QString &room)
{
    auto member = std::make_unique<Member>(id);
    if (!member->connectTo(m_server->url()))
        return nullptr;
    if (Member::error(member->call(QStringLiteral("room_join"), args({{"room", room}}))) != 0)
        return nullptr;
    return member;
}

void TestRiloRoomService::eventsInOneOrder()
{
    auto host = enter(kHost);
    auto attendee = enter(kAttendee);
    QVERIFY(host && attendee);
    QVERIFY(!host->waitEvent(QStringLiteral("member_joined")).isEmpty());
    // Intents from both members at once: everybody sees the same events in the same order.
    for (int i = 0; i < 10; ++i) {
        host->sendRaw(KivoAppDCWire::request(100 + i, QStringLiteral("room_chat"), {QVariantMap{{"text", QStringLiteral("h%1").arg(i)}}}));
        attendee->sendRaw(KivoAppDCWire::request(100 + i, QStringLiteral("room_chat"), {QVariantMap{{"text", QStringLiteral("a%1").arg(i)}}}));
    }
    QTRY_COMPARE_WITH_TIMEOUT(attendee->events().size(), 20, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(host->events().size(), 21, 5000);
    QList<QJsonObject> seen = host->events().mid(1);
    QCOMPARE(seen, attendee->events());
    for (int i = 1; i < seen.size(); ++i)
        QCOMPARE(seen.at(i).value(QStringLiteral("seq")).toDouble(), seen.at(i - 1).value(QStringLiteral("seq")).toDouble() + 1);
}

void TestRiloRoomService::lateJoinerSeesTheDrawing()
{
    auto host = enter(kHost);
    auto attendee = enter(kAttendee);
    QVERIFY(host && attendee);
    const QJsonObject made = host->call(QStringLiteral("room_module_create"), whiteboard(1));
    QCOMPARE(Member::error(made), 0);
    const QString module = QString::number(Member::record(made).value(QStringLiteral("module_id")).toDouble());
    QCOMPARE(attendee->waitEvent(QStringLiteral("module_added")).value(QStringLiteral("module")).toObject().value(QStringLiteral("module_creator_id")).toString(),
             QStringLiteral("1"));
    // The attendee draws once given the permission; the host draws, then takes a stroke back.
    // The attendee's stroke claims to be the host's: the server writes the true author over it.
    const QJsonObject stroke =
        args({{"canvas", "Canvas_1_1"}, {"item", QJsonObject{{"id", "a1"}, {"kind", "path"}, {"author", "1"}}}});
    QCOMPARE(Member::error(attendee->call(QStringLiteral("room_canvas_put"), stroke)), RiloRoom::kNoPermission);
    QCOMPARE(Member::error(host->call(QStringLiteral("room_permissions"), args({{"user", "3"}, {"permissions", 3}}))), 0);
    QCOMPARE(Member::error(attendee->call(QStringLiteral("room_canvas_put"), stroke)), 0);
    for (const char *id : {"h1", "h2"})
        QCOMPARE(Member::error(host->call(QStringLiteral("room_canvas_put"),
                                          args({{"canvas", "Canvas_1_1"}, {"item", QJsonObject{{"id", id}, {"kind", "rect"}}}}))), 0);
    QCOMPARE(Member::error(host->call(QStringLiteral("room_canvas_remove"), args({{"canvas", "Canvas_1_1"}, {"id", "h2"}}))), 0);
    QCOMPARE(host->waitEvent(QStringLiteral("canvas")).value(QStringLiteral("item")).toObject().value(QStringLiteral("id")).toString(),
             QStringLiteral("a1"));
    // A page turn of the module's content.
    QCOMPARE(Member::error(host->call(QStringLiteral("room_module_set"),
                                      args({{"id", module}, {"key", "module_content"}, {"value", "{\"page\":3}"}}))), 0);
    QCOMPARE(Member::error(host->call(QStringLiteral("room_module_current"), args({{"id", module}}))), 0);

    Member late(kAssistant);
    QVERIFY(late.connectTo(m_server->url()));
    const QJsonObject sharing = Member::record(late.call(QStringLiteral("room_join"), args({{"room", "m1"}}))).value(QStringLiteral("sharing")).toObject();
    const QJsonArray modules = sharing.value(QStringLiteral("modules")).toArray();
    QCOMPARE(modules.size(), 1);
    QCOMPARE(modules.at(0).toObject().value(QStringLiteral("module_content")).toString(), QStringLiteral("{\"page\":3}"));
    QCOMPARE(sharing.value(QStringLiteral("current_module")).toString(), module);
    const QJsonArray items =
        Member::record(late.call(QStringLiteral("room_canvas_get"), args({{"canvas", "Canvas_1_1"}}))).value(QStringLiteral("items")).toArray();
    QStringList ids;
    QStringList authors;
    for (const QJsonValue &item : items) {
        ids << item.toObject().value(QStringLiteral("id")).toString();
        authors << item.toObject().value(QStringLiteral("author")).toString();
    }
    QCOMPARE(ids, (QStringList{"a1", "h1"}));
    QCOMPARE(authors, (QStringList{"3", "1"}));
}

void TestRiloRoomService::attendeeCannotMuteHost()
{
    auto host = enter(kHost);
    auto attendee = enter(kAttendee);
    QVERIFY(host && attendee);
    QCOMPARE(Member::error(host->call(QStringLiteral("room_mute"), args({{"user", "1"}, {"mute", false}}))), 0);
    const int heard = host->events().size();
    const QJsonObject refused = attendee->call(QStringLiteral("room_mute"), args({{"user", "1"}, {"mute", true}}));
    QCOMPARE(Member::error(refused), RiloRoom::kNoPermission);
    QCOMPARE(Member::error(attendee->call(QStringLiteral("room_end"))), RiloRoom::kNoPermission);
    QVERIFY(m_rooms->room(QStringLiteral("m1"))->member(kHost)->speaking);
    QVERIFY(m_rooms->room(QStringLiteral("m1"))->contains(kHost));
    // Nobody was told anything.
    QCOMPARE(Member::error(host->call(QStringLiteral("room_chat"), args({{"text", "still here"}}))), 0);
    QCOMPARE(host->waitEvent(QStringLiteral("chat"), heard).value(QStringLiteral("seq")).toDouble(),
             host->events().at(heard - 1).value(QStringLiteral("seq")).toDouble() + 1);
}

void TestRiloRoomService::hostMutesAttendee()
{
    auto host = enter(kHost);
    auto attendee = enter(kAttendee);
    QVERIFY(host && attendee);
    QCOMPARE(Member::error(attendee->call(QStringLiteral("room_mute"), args({{"user", "3"}, {"mute", false}}))), 0);
    const int from = attendee->events().size();
    QCOMPARE(Member::error(host->call(QStringLiteral("room_mute"), args({{"user", "3"}, {"mute", true}}))), 0);
    const QJsonObject state = attendee->waitEvent(QStringLiteral("member_state"), from);
    QCOMPARE(state.value(QStringLiteral("user")).toString(), QStringLiteral("3"));
    QCOMPARE(state.value(QStringLiteral("by")).toString(), QStringLiteral("1"));
    QCOMPARE(state.value(QStringLiteral("state")).toObject().value(QStringLiteral("muted")).toBool(), true);
}

void TestRiloRoomService::waitingMemberSeesOnlyItsOwnWay()
{
    const QString room = QStringLiteral("waiting");
    auto host = enter(kHost, room);
    QVERIFY(host);
    QCOMPARE(Member::error(host->call(QStringLiteral("room_chat"), args({{"text", "before"}}))), 0);
    QCOMPARE(Member::error(host->call(QStringLiteral("room_module_create"), whiteboard(1))), 0);
    auto waiting = enter(kAttendee, room);
    auto other = enter(kOther, room);
    QVERIFY(waiting && other);
    // Its snapshot: itself and the room's controls, nothing of what goes on in the room.
    const QJsonObject first = Member::record(waiting->call(QStringLiteral("room_join"), args({{"room", room}})));
    QCOMPARE(memberIds(first), QStringList{"3"});
    QCOMPARE(first.value(QStringLiteral("self")).toObject().value(QStringLiteral("wait_state")).toInt(), 1);
    QVERIFY(first.value(QStringLiteral("chat")).toArray().isEmpty());
    QVERIFY(first.value(QStringLiteral("sharing")).toObject().value(QStringLiteral("modules")).toArray().isEmpty());
    QVERIFY(first.value(QStringLiteral("controls")).toObject().value(QStringLiteral("support_wait")).toBool());
    // The room's traffic while it waits: chat, commands to all and to it by name, sharing, a
    // member joining and the room's controls.
    const QString content = QStringLiteral("{\"cmd\":\"10001\",\"data\":{}}");
    QCOMPARE(Member::error(host->call(QStringLiteral("room_chat"), args({{"text", "while waiting"}}))), 0);
    QCOMPARE(Member::error(host->call(QStringLiteral("room_command"), args({{"content", content}}))), 0);
    // A command to it alone, or to it among admitted members, reaches nobody: not delivered.
    QCOMPARE(Member::error(host->call(QStringLiteral("room_command"), args({{"content", content}, {"to", QJsonArray{"3"}}}))),
             RiloRoom::kNotFound);
    QCOMPARE(Member::error(host->call(QStringLiteral("room_command"), args({{"content", content}, {"to", QJsonArray{"1", "3"}}}))),
             RiloRoom::kNotFound);
    QCOMPARE(Member::error(host->call(QStringLiteral("room_module_create"), whiteboard(2))), 0);
    QCOMPARE(Member::error(host->call(QStringLiteral("room_control"), args({{"key", "allow_control_chat"}, {"value", false}}))), 0);
    auto assistant = enter(kAssistant, room);
    QVERIFY(assistant);
    QCOMPARE(Member::error(host->call(QStringLiteral("room_admit"), args({{"user", "2"}}))), 0);
    // Its own round trip comes after every push the host's intents gave.
    QCOMPARE(Member::error(waiting->call(QStringLiteral("room_chat_history"))), RiloRoom::kNotInRoom);
    QCOMPARE(waiting->eventKinds(), QStringList());
    QVERIFY(host->eventKinds().contains(QStringLiteral("member_joined")));

    // Let in: its admission, then the whole room at once; from then on the room's traffic.
    QCOMPARE(Member::error(host->call(QStringLiteral("room_admit"), args({{"user", "3"}}))), 0);
    const QJsonObject admitted = waiting->waitEvent(QStringLiteral("member_state"));
    QCOMPARE(admitted.value(QStringLiteral("state")).toObject().value(QStringLiteral("wait_state")).toInt(), 0);
    const QJsonObject caught = waiting->waitEvent(QStringLiteral("snapshot"));
    QCOMPARE(caught.value(QStringLiteral("user")).toString(), QStringLiteral("3"));
    const QJsonObject snapshot = caught.value(QStringLiteral("snapshot")).toObject();
    QCOMPARE(memberIds(snapshot), (QStringList{"1", "3", "6", "2"}));
    QCOMPARE(snapshot.value(QStringLiteral("chat")).toArray().size(), 2);
    QCOMPARE(snapshot.value(QStringLiteral("sharing")).toObject().value(QStringLiteral("modules")).toArray().size(), 2);
    QCOMPARE(snapshot.value(QStringLiteral("controls")).toObject().value(QStringLiteral("allow_control_chat")).toBool(), false);
    QCOMPARE(waiting->eventKinds(), (QStringList{"member_state", "snapshot"}));
    // The others hear of the admission but get no snapshot of their own.
    QVERIFY(!other->eventKinds().contains(QStringLiteral("snapshot")));
    QVERIFY(!host->eventKinds().contains(QStringLiteral("snapshot")));
    QCOMPARE(Member::error(host->call(QStringLiteral("room_chat"), args({{"text", "welcome"}}))), 0);
    QVERIFY(!waiting->waitEvent(QStringLiteral("chat")).isEmpty());
    // Moved back: again only what is about itself.
    const int before = waiting->events().size();
    QCOMPARE(Member::error(host->call(QStringLiteral("room_admit"), args({{"user", "3"}, {"wait", true}}))), 0);
    const QJsonObject back = waiting->waitEvent(QStringLiteral("member_state"), before);
    QCOMPARE(back.value(QStringLiteral("state")).toObject().value(QStringLiteral("wait_state")).toInt(), 1);
    QCOMPARE(Member::error(host->call(QStringLiteral("room_chat"), args({{"text", "not for the waiting"}}))), 0);
    QCOMPARE(Member::error(waiting->call(QStringLiteral("room_chat_history"))), RiloRoom::kNotInRoom);
    QCOMPARE(waiting->eventKinds().mid(before), QStringList{"member_state"});
    // The meeting's end reaches the waiting too, naming who ended it.
    QCOMPARE(Member::error(host->call(QStringLiteral("room_end"))), 0);
    for (Member *member : {other.get(), waiting.get()}) {
        const QJsonObject ended = member->waitEvent(QStringLiteral("ended"));
        QCOMPARE(ended.value(QStringLiteral("by")).toString(), QStringLiteral("1"));
        QCOMPARE(ended.value(QStringLiteral("name")).toString(), QStringLiteral("Member 1"));
    }
}

void TestRiloRoomService::senderIsTheSession()
{
    auto host = enter(kHost);
    auto attendee = enter(kAttendee);
    QVERIFY(host && attendee);
    // Fields naming someone else are not who speaks.
    QCOMPARE(Member::error(attendee->call(QStringLiteral("room_chat"),
                                          args({{"text", "hi"}, {"from", "1"}, {"name", "Host"}}))), 0);
    const QJsonObject chat = host->waitEvent(QStringLiteral("chat")).value(QStringLiteral("message")).toObject();
    QCOMPARE(chat.value(QStringLiteral("from")).toString(), QStringLiteral("3"));
    QCOMPARE(chat.value(QStringLiteral("name")).toString(), QStringLiteral("Member 3"));
    const QString content = QStringLiteral("{\"cmd\":\"10001\",\"data\":{\"module_id\":\"7\"}}");
    QCOMPARE(Member::error(attendee->call(QStringLiteral("room_command"),
                                          args({{"content", content}, {"to", QJsonArray{"1", "1", "1"}}, {"from", "1"}}))), 0);
    const QJsonObject command = host->waitEvent(QStringLiteral("command"));
    QCOMPARE(command.value(QStringLiteral("from")).toString(), QStringLiteral("3"));
    QCOMPARE(command.value(QStringLiteral("content")).toString(), content);
    // A command to one member reaches that member only, once however often the list names it
    // (the round trips after it are later).
    QCOMPARE(Member::error(attendee->call(QStringLiteral("room_chat_history"))), 0);
    QVERIFY(!attendee->eventKinds().contains(QStringLiteral("command")));
    QCOMPARE(Member::error(host->call(QStringLiteral("room_chat_history"))), 0);
    QCOMPARE(host->eventKinds().count(QStringLiteral("command")), 1);
}

void TestRiloRoomService::lateJoinerGetsMembersAndChat()
{
    auto host = enter(kHost);
    auto attendee = enter(kAttendee);
    QVERIFY(host && attendee);
    QCOMPARE(Member::error(host->call(QStringLiteral("room_chat"), args({{"text", "welcome"}}))), 0);
    QCOMPARE(Member::error(attendee->call(QStringLiteral("room_chat"), args({{"text", "thanks"}}))), 0);
    QCOMPARE(Member::error(host->call(QStringLiteral("room_control"), args({{"key", "allow_control_chat"}, {"value", false}}))), 0);

    Member late(kAssistant);
    QVERIFY(late.connectTo(m_server->url()));
    // The meeting number names the same room.
    const QJsonObject reply = late.call(QStringLiteral("room_join"), args({{"room", "123"}}));
    QCOMPARE(Member::error(reply), 0);
    const QJsonObject snapshot = Member::record(reply);
    QCOMPARE(memberIds(snapshot), (QStringList{"1", "3", "2"}));
    const QJsonArray chat = snapshot.value(QStringLiteral("chat")).toArray();
    QCOMPARE(chat.size(), 2);
    QCOMPARE(chat.at(0).toObject().value(QStringLiteral("text")).toString(), QStringLiteral("welcome"));
    QCOMPARE(chat.at(1).toObject().value(QStringLiteral("from")).toString(), QStringLiteral("3"));
    QCOMPARE(snapshot.value(QStringLiteral("controls")).toObject().value(QStringLiteral("allow_control_chat")).toBool(), false);
    QCOMPARE(snapshot.value(QStringLiteral("self")).toObject().value(QStringLiteral("role")).toInt(), RiloRoom::kAttendee);
    // The others see the new member.
    const QJsonObject joined = attendee->waitEvent(QStringLiteral("member_joined"));
    QCOMPARE(joined.value(QStringLiteral("member")).toObject().value(QStringLiteral("id")).toString(), QStringLiteral("2"));
}

void TestRiloRoomService::snapshotFitsWhatAMemberMayBeSent()
{
    // A small send queue: the modules' bytes served are a quarter of it, whatever the config
    // names.
    RiloServerConfig small = config();
    small.sendQueueBytes = 256 * 1024;
    start(small);
    auto host = enter(kHost);
    QVERIFY(host);
    // The room's modules up to their bytes.
    int modules = 0;
    for (int error = 0; error == 0 && modules < 100;) {
        const QJsonObject document{{"module_type", 1002}, {"module_title", QStringLiteral("Doc %1").arg(modules)},
                                   {"module_content", QString(8000, QLatin1Char('m'))}};
        error = Member::error(host->call(QStringLiteral("room_module_create"), args({{"params", document}})));
        modules += error == 0 ? 1 : 0;
        QVERIFY(error == 0 || error == RiloRoom::kNoPermission);
    }
    QVERIFY2(modules > 0 && modules < 10, qPrintable(QString::number(modules)));
    // A chat far larger than a member may be sent at once.
    for (int i = 0; i < RiloRoom::kJoinHistory; ++i) {
        const QString text = QString::number(i) + QLatin1Char(' ') + QString(RiloRoom::kMaxChatChars - 4, QLatin1Char('c'));
        QCOMPARE(Member::error(host->call(QStringLiteral("room_chat"), args({{"text", text}}))), 0);
    }
    // A late joiner is let in with a snapshot that fits: every module, the latest lines, and
    // word that there are more.
    Member late(kAttendee);
    QVERIFY(late.connectTo(m_server->url()));
    const QJsonObject reply = late.call(QStringLiteral("room_join"), args({{"room", "m1"}}));
    QCOMPARE(Member::error(reply), 0);
    const QJsonObject snapshot = Member::record(reply);
    QVERIFY2(QJsonDocument(snapshot).toJson(QJsonDocument::Compact).size() <= small.largestMessageBytes(),
             qPrintable(QString::number(QJsonDocument(snapshot).toJson(QJsonDocument::Compact).size())));
    QCOMPARE(snapshot.value(QStringLiteral("sharing")).toObject().value(QStringLiteral("modules")).toArray().size(), modules);
    const QJsonArray chat = snapshot.value(QStringLiteral("chat")).toArray();
    QVERIFY(!chat.isEmpty() && chat.size() < RiloRoom::kJoinHistory);
    QVERIFY(chat.last().toObject().value(QStringLiteral("text")).toString().startsWith(
        QStringLiteral("%1 ").arg(RiloRoom::kJoinHistory - 1)));
    QVERIFY(snapshot.value(QStringLiteral("chat_more")).toBool());
    // It is served on like every member.
    QCOMPARE(Member::error(host->call(QStringLiteral("room_chat"), args({{"text", "after"}}))), 0);
    QCOMPARE(late.waitEvent(QStringLiteral("chat")).value(QStringLiteral("message")).toObject().value(QStringLiteral("text")).toString(),
             QStringLiteral("after"));
}

void TestRiloRoomService::intentForAnotherRoomIsRefused()
{
    auto host = enter(kHost);
    auto other = enter(kAttendee, QStringLiteral("m2"));
    QVERIFY(host && other);
    const QJsonObject refused = other->call(QStringLiteral("room_chat"), args({{"room", "m1"}, {"text", "sneaking in"}}));
    QCOMPARE(Member::error(refused), RiloRoom::kNotInRoom);
    Member outsider(kOutsider);
    QVERIFY(outsider.connectTo(m_server->url()));
    QCOMPARE(Member::error(outsider.call(QStringLiteral("room_chat"), args({{"text", "hi"}}))), RiloRoom::kNotInRoom);
    QCOMPARE(Member::error(outsider.call(QStringLiteral("room_join"), args({{"room", "nope"}}))), RiloRoom::kNotFound);
    QCOMPARE(Member::error(host->call(QStringLiteral("room_chat_history"))), 0);
    QVERIFY(!host->eventKinds().contains(QStringLiteral("chat")));
}

void TestRiloRoomService::badInputLeavesTheRoomAlone()
{
    auto host = enter(kHost);
    auto attendee = enter(kAttendee);
    QVERIFY(host && attendee);
    // Without a session the server refuses a room intent before the room sees it.
    QWebSocket anonymous;
    QSignalSpy answered(&anonymous, &QWebSocket::textMessageReceived);
    anonymous.open(m_server->url());
    QTRY_VERIFY_WITH_TIMEOUT(anonymous.state() == QAbstractSocket::ConnectedState, 5000);
    anonymous.sendTextMessage(QString::fromUtf8(KivoAppDCWire::hello()));
    anonymous.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(1, QStringLiteral("room_join"), {QVariantMap{{"room", "m1"}}})));
    QTRY_COMPARE_WITH_TIMEOUT(answered.count(), 2, 5000);
    QVERIFY(QJsonDocument::fromJson(answered.at(1).at(0).toString().toUtf8()).object().value(QStringLiteral("error")).toInt() != 0);

    QCOMPARE(Member::error(attendee->call(QStringLiteral("room_chat"), QJsonObject())), RiloRoom::kInvalidParam);
    attendee->sendRaw(KivoAppDCWire::request(77, QStringLiteral("room_mute"), {QStringLiteral("not an object")}));
    QCOMPARE(Member::error(attendee->call(QStringLiteral("room_mute"), args({{"user", "3"}, {"mute", "yes"}}))), RiloRoom::kInvalidParam);
    QCOMPARE(Member::error(attendee->call(QStringLiteral("room_command"), args({{"content", "not json"}}))), RiloRoom::kInvalidParam);
    QCOMPARE(Member::error(attendee->call(QStringLiteral("room_command"),
                                          args({{"content", QStringLiteral("{\"cmd\":\"1\",\"data\":\"%1\"}").arg(QString(20000, 'x'))}}))),
             RiloRoom::kInvalidParam);
    QCOMPARE(Member::error(attendee->call(QStringLiteral("room_nonsense"))), RiloRoom::kInvalidParam);
    // Media intents of a member without a media grant (no media server here).
    QCOMPARE(Member::error(attendee->call(QStringLiteral("room_media_taken"))), RiloRoom::kNoPermission);
    QCOMPARE(Member::error(attendee->call(QStringLiteral("room_media_publishing"))), RiloRoom::kNoPermission);
    // A flood of chat lines: the server's budget refuses the excess, the room stays whole.
    for (int i = 0; i < 1000; ++i)
        attendee->sendRaw(KivoAppDCWire::request(1000 + i, QStringLiteral("room_chat"), {QVariantMap{{"text", "spam"}}}));
    QCOMPARE(Member::error(host->call(QStringLiteral("room_chat"), args({{"text", "order"}}))), 0);
    QVERIFY(m_rooms->room(QStringLiteral("m1"))->contains(kAttendee));
    QVERIFY(m_rooms->room(QStringLiteral("m1"))->member(kHost));
    QCOMPARE(m_passedOn, 0);
}

void TestRiloRoomService::connectionWhoseSessionEndedIsLost()
{
    const KivoScopedTimeScale fast(0.02);
    auto host = enter(kHost);
    auto attendee = enter(kAttendee);
    QVERIFY(host && attendee);
    // The session ends (a sign-in elsewhere) while the connection is in the room, then it closes:
    // its seat is still found, and after the grace time the member has left.
    for (RiloServerConnection *c : m_server->connections()) {
        if (c->memberId == kAttendee)
            c->memberId = 0;
    }
    attendee->close();
    const QJsonObject left = host->waitEvent(QStringLiteral("member_left"));
    QCOMPARE(left.value(QStringLiteral("user")).toString(), QString::number(kAttendee));
    QVERIFY(!m_rooms->room(QStringLiteral("m1"))->contains(kAttendee));
}

void TestRiloRoomService::lostConnectionComesBack()
{
    // A grace time of three seconds: the member's new connection, made at once, is back well
    // within it however slowly a loaded machine runs the test.
    const KivoScopedTimeScale fast(0.2);
    auto host = enter(kHost);
    auto attendee = enter(kAttendee);
    auto witness = enter(kAssistant);
    QVERIFY(host && attendee && witness);
    attendee->close();
    attendee = enter(kAttendee);
    QVERIFY(attendee);
    // Back within the grace time: nobody saw it leave. A witness lost after the attendee's loss
    // was taken leaves when its own grace time ends, which is after the attendee's would have.
    witness->close();
    const QJsonObject witnessLeft = host->waitEvent(QStringLiteral("member_left"));
    QCOMPARE(witnessLeft.value(QStringLiteral("user")).toString(), QString::number(kAssistant));
    QCOMPARE(host->eventKinds().count(QStringLiteral("member_left")), 1);
    QVERIFY(m_rooms->room(QStringLiteral("m1"))->contains(kAttendee));
    // Gone for good: after the grace time the member has left.
    const int from = host->events().size();
    attendee->close();
    const QJsonObject left = host->waitEvent(QStringLiteral("member_left"), from);
    QCOMPARE(left.value(QStringLiteral("reason")).toString(), QStringLiteral("lost"));
    QCOMPARE(left.value(QStringLiteral("user")).toString(), QStringLiteral("3"));
}

void TestRiloRoomService::passwordAndEndedMeetings()
{
    const QString room = QStringLiteral("locked-by-password");
    Member stranger(kAttendee);
    QVERIFY(stranger.connectTo(m_server->url()));
    QCOMPARE(Member::error(stranger.call(QStringLiteral("room_join"), args({{"room", room}}))), RiloRoom::kNoPermission);
    // Asking to attend with a wrong password opens nothing; with the right one the room opens.
    const auto attend = [&](const QString &password) {
        stranger.sendRaw(KivoAppDCWire::request(900, QStringLiteral("kivo_appdc_conference_attend"), {room, password, 1}));
        QTRY_COMPARE_WITH_TIMEOUT(m_passedOn, 1, 5000);
        m_passedOn = 0;
    };
    attend(QStringLiteral("guess"));
    QCOMPARE(Member::error(stranger.call(QStringLiteral("room_join"), args({{"room", room}}))), RiloRoom::kNoPermission);
    attend(QStringLiteral("s3cret"));
    QCOMPARE(Member::error(stranger.call(QStringLiteral("room_join"), args({{"room", room}}))), 0);
    // The host and the invited need no password; a meeting that is over has no room.
    QVERIFY(enter(kHost, room));
    QVERIFY(enter(kAssistant, room));
    Member late(kOutsider);
    QVERIFY(late.connectTo(m_server->url()));
    QCOMPARE(Member::error(late.call(QStringLiteral("room_join"), args({{"room", "over"}}))), RiloRoom::kNoPermission);
}

void TestRiloRoomService::endEndsTheRoomForAll()
{
    auto host = enter(kHost);
    auto attendee = enter(kAttendee);
    QVERIFY(host && attendee);
    QCOMPARE(Member::error(host->call(QStringLiteral("room_kick"), args({{"user", "3"}}))), 0);
    QCOMPARE(attendee->waitEvent(QStringLiteral("kicked")).value(QStringLiteral("user")).toString(), QStringLiteral("3"));
    QCOMPARE(Member::error(attendee->call(QStringLiteral("room_chat"), args({{"text", "still?"}}))), RiloRoom::kNotInRoom);
    attendee = enter(kAttendee);
    QVERIFY(attendee);
    QCOMPARE(Member::error(host->call(QStringLiteral("room_end"))), 0);
    QVERIFY(!attendee->waitEvent(QStringLiteral("ended")).isEmpty());
    QCOMPARE(m_rooms->roomCount(), 0);
}

// One member's drawing is bounded over all its rooms and connections; another member draws on,
// and a room that goes gives its share back.
void TestRiloRoomService::memberDrawingBoundedOverItsRooms()
{
    auto first = enter(kHost);
    auto second = enter(kHost, QStringLiteral("m2"));
    auto attendee = enter(kAttendee);
    QVERIFY(first && second && attendee);
    QCOMPARE(Member::error(first->call(QStringLiteral("room_permissions"), args({{"user", "3"}, {"permissions", 3}}))), 0);
    QStringList told;
    kivoSetLogObserver([&told](KivoLogLevel, const char *line) {
        if (QByteArray(line).contains("past its limit refused"))
            told.append(QString::fromUtf8(line));
    });
    const auto observed = qScopeGuard([] { kivoSetLogObserver({}); });
    QElapsedTimer flooding;
    flooding.start();
    const QString fill(200 * 1024, QLatin1Char('p'));
    const auto put = [&fill](Member &m, int n) {
        return m.call(QStringLiteral("room_canvas_put"),
                      args({{"canvas", QStringLiteral("Canvas_%1").arg(n % 3)},
                            {"item", QJsonObject{{"id", QStringLiteral("s%1").arg(n)}, {"fill", fill}}}}));
    };
    // Its two connections, in two rooms, take turns until one is refused.
    int accepted = 0;
    QJsonObject refused;
    for (int n = 0; n < 200 && refused.isEmpty(); ++n) {
        const QJsonObject reply = put(n % 2 ? *second : *first, n);
        if (Member::error(reply) == 0)
            ++accepted;
        else
            refused = reply;
    }
    QCOMPARE(Member::error(refused), RiloRoom::kInvalidParam);
    QVERIFY2(refused.value(QStringLiteral("text")).toString().contains(QLatin1String("a member keeps at most")),
             qPrintable(refused.value(QStringLiteral("text")).toString()));
    const qint64 item = QJsonDocument(QJsonObject{{"id", "s00"}, {"fill", fill}, {"author", "1"}}).toJson(QJsonDocument::Compact).size();
    QVERIFY2(accepted * item <= RiloRoomService::kMemberDrawingBytes && (accepted + 2) * item > RiloRoomService::kMemberDrawingBytes,
             qPrintable(QString::number(accepted)));
    // A flood of puts past the limit is told in the log once for the member and room (then with
    // the count, an interval later), not a line each.
    for (int n = 0; n < 40; ++n)
        QCOMPARE(Member::error(put(*first, 2000 + n)), RiloRoom::kInvalidParam);
    QCOMPARE(Member::error(put(*second, 3000)), RiloRoom::kInvalidParam);
    const QStringList inFirst = told.filter(QStringLiteral("room m1:"));
    QVERIFY2(!inFirst.isEmpty() && inFirst.size() <= 1 + flooding.elapsed() / RiloServer::kNoteIntervalMs, qPrintable(told.join('\n')));
    QVERIFY2(inFirst.constFirst().contains(QLatin1String("of member 1 past")), qPrintable(inFirst.constFirst()));
    // The other room of the member is told on its own.
    const QStringList inSecond = told.filter(QStringLiteral("room m2:"));
    QVERIFY2(!inSecond.isEmpty() && inSecond.size() <= 1 + flooding.elapsed() / RiloServer::kNoteIntervalMs, qPrintable(told.join('\n')));
    kivoSetLogObserver({});
    // Taking an own item back makes room; replacing an own item grows nothing.
    QCOMPARE(Member::error(first->call(QStringLiteral("room_canvas_remove"), args({{"canvas", "Canvas_0"}, {"id", "s0"}}))), 0);
    QCOMPARE(Member::error(put(*first, 0)), 0);
    QCOMPARE(Member::error(put(*first, 0)), 0);
    QCOMPARE(Member::error(put(*second, 1001)), RiloRoom::kInvalidParam);
    // The other member's drawing is its own.
    QCOMPARE(Member::error(put(*attendee, 5000)), 0);
    // The second room ends: what was drawn there no longer counts.
    QCOMPARE(Member::error(second->call(QStringLiteral("room_end"))), 0);
    QTRY_COMPARE(m_rooms->roomCount(), 1);
    QCOMPARE(Member::error(put(*first, 1002)), 0);
}

// A canvas larger than a member may be sent at once is read in pages that each fit, in order,
// with a version that tells a reader the canvas changed between its pages.
void TestRiloRoomService::largeCanvasReadInPages()
{
    RiloServerConfig small = config();
    small.sendQueueBytes = 1024 * 1024;
    start(small);
    auto host = enter(kHost);
    auto attendee = enter(kAttendee);
    QVERIFY(host && attendee);
    const QString fill(100 * 1024, QLatin1Char('q'));
    QStringList drawn;
    for (int n = 0; n < 30; ++n) {
        drawn << QStringLiteral("s%1").arg(n);
        QCOMPARE(Member::error(host->call(QStringLiteral("room_canvas_put"),
                                          args({{"canvas", "Canvas_1"}, {"item", QJsonObject{{"id", drawn.last()}, {"fill", fill}}}}))),
                 0);
    }
    QStringList read;
    QString version;
    int pages = 0;
    QJsonObject intent = args({{"canvas", "Canvas_1"}});
    for (;;) {
        const QJsonObject reply = attendee->call(QStringLiteral("room_canvas_get"), intent);
        QCOMPARE(Member::error(reply), 0);
        const QJsonObject page = Member::record(reply);
        QVERIFY2(QJsonDocument(page).toJson(QJsonDocument::Compact).size() <= small.largestMessageBytes() / 2 + 1024,
                 qPrintable(QString::number(QJsonDocument(page).toJson(QJsonDocument::Compact).size())));
        for (const QJsonValue &item : page.value(QStringLiteral("items")).toArray())
            read << item.toObject().value(QStringLiteral("id")).toString();
        QVERIFY(version.isEmpty() || version == page.value(QStringLiteral("version")).toString());
        version = page.value(QStringLiteral("version")).toString();
        ++pages;
        if (!page.contains(QStringLiteral("next")))
            break;
        intent.insert(QStringLiteral("from"), page.value(QStringLiteral("next")).toInt());
    }
    QCOMPARE(read, drawn);
    QVERIFY2(pages > 2, qPrintable(QString::number(pages)));
    // A stroke taken back between two pages changes the version the next page shows.
    QCOMPARE(Member::error(host->call(QStringLiteral("room_canvas_remove"), args({{"canvas", "Canvas_1"}, {"id", "s3"}}))), 0);
    const QJsonObject after = Member::record(attendee->call(QStringLiteral("room_canvas_get"), args({{"canvas", "Canvas_1"}, {"from", 5}})));
    QVERIFY(after.value(QStringLiteral("version")).toString() != version);
}

QTEST_GUILESS_MAIN(TestRiloRoomService)
#include "tst_riloroomservice.moc"
