// The room service of rilo-server: every intent by each kind of member (host, assistant,
// attendee, waiting member, someone not in the room) applied or refused with its code; the
// room's one order of events; and, with real sockets on 127.0.0.1, rights checked against the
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
#include "tests/support/kivotestwireclient.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QWebSocket>
#include <QtTest>

#include <memory>

namespace {

constexpr quint32 kHost = 1;
constexpr quint32 kAssistant = 2;
constexpr quint32 kAttendee = 3;
constexpr quint32 kWaiting = 4;
constexpr quint32 kOutsider = 5;
constexpr quint32 kOther = 6;

QJsonObject args(std::initializer_list<QPair<QString, QJsonValue>> fields)
{
    QJsonObject o;
    for (const auto &f : fields)
        o.insert(f.first, f.second);
    return o;
}

// The creation intent of whiteboard number n.
QJsonObject whiteboard(int n)
{
    return args({{"params", QJsonObject{{"module_type", 1002}, {"module_sub_type", 10},
                                        {"module_title", QStringLiteral("Canvas_%1").arg(n)}}},
                 {"delete_flag", 1}});
}

// A room with a host, an assistant, an attendee and (waiting room on) one waiting member.
RiloRoom populatedRoom()
{
    RiloRoom room(QStringLiteral("m1"), kHost, false);
    room.join(kHost, QStringLiteral("Host"));
    room.join(kAssistant, QStringLiteral("Assistant"));
    room.join(kAttendee, QStringLiteral("Attendee"));
    room.apply(kHost, QStringLiteral("room_assistant"), args({{"user", "2"}, {"set", true}}));
    return room;
}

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
    void intentsByRole_data();
    void intentsByRole();
    void muteAllHoldsAttendeesOff();
    void managersOpenCamerasWhereTheRoomLetsThem();
    void assistantRoleOutlivesARejoin_data();
    void assistantRoleOutlivesARejoin();
    void waitingMemberIsAdmitted();
    void waitingMemberSeesOnlyItsOwnWay();
    void historyPages();
    void configuredWhiteboardLimit_data();
    void configuredWhiteboardLimit();
    void whiteboardLimit();
    void moduleLimits();
    void drawingLimit();
    void emptiedCanvasGoes();
    void otherCanvasesCountAgainstTheRoom();
    void administratorEndsTheMeeting();
    void waitingMemberEndsTheCurrentVideoShare();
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
    void chatBoundedByBytes();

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

void TestRiloRoomService::intentsByRole_data()
{
    QTest::addColumn<quint32>("actor");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QJsonObject>("intent");
    QTest::addColumn<int>("error");

    const int none = 0;
    const int notIn = RiloRoom::kNotInRoom;
    const int denied = RiloRoom::kNoPermission;
    const QJsonObject muteHost = args({{"user", "1"}, {"mute", true}});
    const QJsonObject muteAttendee = args({{"user", "6"}, {"mute", true}});
    const QJsonObject lock = args({{"key", "locked"}, {"value", true}});
    const QJsonObject kickAttendee = args({{"user", "6"}});
    const QJsonObject chat = args({{"text", "hello"}});
    const QJsonObject command = args({{"content", "{\"cmd\":\"10001\",\"data\":{}}"}});
    struct Row
    {
        const char *name;
        QString call;
        QJsonObject intent;
        int byHost, byAssistant, byAttendee;
    };
    const QList<Row> rows{
        {"mute host", QStringLiteral("room_mute"), muteHost, none, none, denied},
        {"mute attendee", QStringLiteral("room_mute"), muteAttendee, none, none, denied},
        {"own camera on", QStringLiteral("room_video"), {}, none, none, none},
        {"permissions", QStringLiteral("room_permissions"), args({{"user", "6"}, {"permissions", 3}}), none, none, denied},
        {"lock", QStringLiteral("room_control"), lock, none, none, denied},
        {"unknown control", QStringLiteral("room_control"), args({{"key", "x"}, {"value", true}}), RiloRoom::kInvalidParam,
         RiloRoom::kInvalidParam, denied},
        {"remove attendee", QStringLiteral("room_kick"), kickAttendee, none, none, denied},
        {"remove host", QStringLiteral("room_kick"), args({{"user", "1"}}), denied, denied, denied},
        {"name assistant", QStringLiteral("room_assistant"), args({{"user", "6"}, {"set", true}}), none, denied, denied},
        {"chat", QStringLiteral("room_chat"), chat, none, none, none},
        {"command", QStringLiteral("room_command"), command, none, none, none},
        {"command to a stranger", QStringLiteral("room_command"),
         args({{"content", "{\"cmd\":\"1\",\"data\":{}}"}, {"to", QJsonArray{"5"}}}), RiloRoom::kNotFound,
         RiloRoom::kNotFound, RiloRoom::kNotFound},
        // It would reach nobody: not delivered.
        {"command to a waiting member", QStringLiteral("room_command"),
         args({{"content", "{\"cmd\":\"1\",\"data\":{}}"}, {"to", QJsonArray{"4"}}}), RiloRoom::kNotFound,
         RiloRoom::kNotFound, RiloRoom::kNotFound},
        {"end", QStringLiteral("room_end"), {}, none, denied, denied},
        {"open whiteboard", QStringLiteral("room_module_create"), whiteboard(1), none, none, denied},
        {"synchronise layout", QStringLiteral("room_layout"), args({{"syncing", true}, {"mode", 2}}), none, none, denied},
        {"draw", QStringLiteral("room_canvas_put"), args({{"canvas", "c"}, {"item", QJsonObject{{"id", "s1"}}}}), none, none,
         denied},
        {"read drawing", QStringLiteral("room_canvas_get"), args({{"canvas", "c"}}), none, none, none},
        {"turn a gone module's page", QStringLiteral("room_module_set"),
         args({{"id", "99"}, {"key", "module_content"}, {"value", "{}"}}), RiloRoomSharing::kModuleGone,
         RiloRoomSharing::kModuleGone, denied},
        {"unknown member", QStringLiteral("room_mute"), args({{"user", "9"}, {"mute", true}}), RiloRoom::kNotFound,
         RiloRoom::kNotFound, RiloRoom::kNotFound},
    };
    for (const Row &r : rows) {
        // Own camera: each actor names itself.
        auto own = [&](quint32 actor) {
            QJsonObject i = r.intent;
            if (r.call == QLatin1String("room_video"))
                i = args({{"user", QString::number(actor)}, {"enable", true}});
            return i;
        };
        QTest::addRow("%s by host", r.name) << kHost << r.call << own(kHost) << r.byHost;
        QTest::addRow("%s by assistant", r.name) << kAssistant << r.call << own(kAssistant) << r.byAssistant;
        QTest::addRow("%s by attendee", r.name) << kAttendee << r.call << own(kAttendee) << r.byAttendee;
        QTest::addRow("%s by waiting member", r.name) << kWaiting << r.call << own(kWaiting) << notIn;
        QTest::addRow("%s by outsider", r.name) << kOutsider << r.call << own(kOutsider) << notIn;
    }
}

void TestRiloRoomService::intentsByRole()
{
    QFETCH(quint32, actor);
    QFETCH(QString, call);
    QFETCH(QJsonObject, intent);
    QFETCH(int, error);
    RiloRoom room(QStringLiteral("m1"), kHost, true);
    room.join(kHost, QStringLiteral("Host"));
    for (quint32 id : {kAssistant, kAttendee, kOther, kWaiting})
        room.join(id, QStringLiteral("Member"));
    for (quint32 id : {kAssistant, kAttendee, kOther})
        room.apply(kHost, QStringLiteral("room_admit"), args({{"user", QString::number(id)}}));
    room.apply(kHost, QStringLiteral("room_assistant"), args({{"user", "2"}, {"set", true}}));
    const QJsonObject before = room.snapshot(kHost);
    const qint64 seq = room.lastSeq();

    const RiloRoom::Outcome outcome = room.apply(actor, call, intent);
    QCOMPARE(outcome.error, error);
    if (error != 0) {
        // A refusal changes nothing and tells nobody.
        QVERIFY(!outcome.text.isEmpty());
        QVERIFY(outcome.events.isEmpty());
        QCOMPARE(room.lastSeq(), seq);
        QCOMPARE(room.snapshot(kHost), before);
    } else {
        // Reading tells nobody; every change is told.
        QCOMPARE(outcome.events.isEmpty(), call == QLatin1String("room_canvas_get"));
    }
}

void TestRiloRoomService::muteAllHoldsAttendeesOff()
{
    RiloRoom room = populatedRoom();
    QCOMPARE(room.apply(kAttendee, QStringLiteral("room_mute"), args({{"user", "3"}, {"mute", false}})).error, 0);
    QCOMPARE(room.apply(kHost, QStringLiteral("room_control"), args({{"key", "allow_control_microphone"}, {"value", false}})).error, 0);
    const RiloRoom::Outcome all = room.apply(kHost, QStringLiteral("room_control"), args({{"key", "mute_all"}, {"value", true}}));
    QCOMPARE(all.error, 0);
    // The control, then the attendee's microphone off.
    QCOMPARE(all.events.size(), 2);
    QCOMPARE(all.events.at(1).body.value(QStringLiteral("user")).toString(), QStringLiteral("3"));
    QVERIFY(!room.member(kAttendee)->speaking);
    QCOMPARE(room.apply(kAttendee, QStringLiteral("room_mute"), args({{"user", "3"}, {"mute", false}})).error,
             RiloRoom::kNoPermission);
    // Managers still open their own.
    QCOMPARE(room.apply(kAssistant, QStringLiteral("room_mute"), args({{"user", "2"}, {"mute", false}})).error, 0);
}

void TestRiloRoomService::managersOpenCamerasWhereTheRoomLetsThem()
{
    RiloRoom room = populatedRoom();
    const QJsonObject attendeeOn = args({{"user", "3"}, {"enable", true}});
    const QJsonObject hostOn = args({{"user", "1"}, {"enable", true}});
    QVERIFY(!room.managersOpenCameras());
    QCOMPARE(room.apply(kHost, QStringLiteral("room_video"), attendeeOn).error, RiloRoom::kNoPermission);
    QCOMPARE(room.apply(kAssistant, QStringLiteral("room_video"), hostOn).error, RiloRoom::kNoPermission);
    room.setManagersOpenCameras(true);
    QCOMPARE(room.apply(kHost, QStringLiteral("room_video"), attendeeOn).error, 0);
    QVERIFY(room.member(kAttendee)->video);
    // The assistant switches the host's camera too; an attendee switches nobody else's.
    QCOMPARE(room.apply(kAssistant, QStringLiteral("room_video"), hostOn).error, 0);
    QVERIFY(room.member(kHost)->video);
    QCOMPARE(room.apply(kAttendee, QStringLiteral("room_video"), args({{"user", "2"}, {"enable", true}})).error,
             RiloRoom::kNoPermission);
}

// A member named assistant who leaves and enters again is an assistant again (in its snapshot and
// in what the others are told), with the assistant's rights; one whose role was taken back, or who
// was removed, is not.
void TestRiloRoomService::assistantRoleOutlivesARejoin_data()
{
    QTest::addColumn<QString>("between"); // what happens to the assistant before it enters again
    QTest::addColumn<int>("role");
    QTest::newRow("left") << QStringLiteral("leave") << int(RiloRoom::kAssistant);
    QTest::newRow("connection lost for good") << QStringLiteral("drop") << int(RiloRoom::kAssistant);
    QTest::newRow("role taken back") << QStringLiteral("unset") << int(RiloRoom::kAttendee);
    QTest::newRow("removed") << QStringLiteral("kick") << int(RiloRoom::kAttendee);
}

void TestRiloRoomService::assistantRoleOutlivesARejoin()
{
    QFETCH(QString, between);
    QFETCH(int, role);
    // In a room with a waiting room: an assistant does not wait.
    RiloRoom room(QStringLiteral("m1"), kHost, true);
    room.join(kHost, QStringLiteral("Host"));
    room.join(kAssistant, QStringLiteral("Assistant"));
    room.apply(kHost, QStringLiteral("room_admit"), args({{"user", "2"}}));
    QCOMPARE(room.apply(kHost, QStringLiteral("room_assistant"), args({{"user", "2"}, {"set", true}})).error, 0);
    if (between == QLatin1String("unset")) {
        QCOMPARE(room.apply(kHost, QStringLiteral("room_assistant"), args({{"user", "2"}, {"set", false}})).error, 0);
        QCOMPARE(room.apply(kAssistant, QStringLiteral("room_leave"), QJsonObject()).error, 0);
    } else if (between == QLatin1String("kick")) {
        QCOMPARE(room.apply(kHost, QStringLiteral("room_kick"), args({{"user", "2"}})).error, 0);
    } else if (between == QLatin1String("drop")) {
        QCOMPARE(room.drop(kAssistant).error, 0);
    } else {
        QCOMPARE(room.apply(kAssistant, QString(QStringLiteral("room_") + between), QJsonObject()).error, 0);
    }
    QVERIFY(!room.contains(kAssistant));

    const RiloRoom::Outcome back = room.join(kAssistant, QStringLiteral("Assistant"));
    QCOMPARE(back.error, 0);
    const QJsonObject self = back.reply.value(QStringLiteral("self")).toObject();
    QCOMPARE(self.value(QStringLiteral("role")).toInt(), role);
    QCOMPARE(back.events.size(), 1);
    QCOMPARE(back.events.at(0).body.value(QStringLiteral("member")).toObject().value(QStringLiteral("role")).toInt(), role);
    const bool assistant = role == RiloRoom::kAssistant;
    QCOMPARE(self.value(QStringLiteral("wait_state")).toInt(), assistant ? 0 : 1);
    QCOMPARE(uint(self.value(QStringLiteral("permissions")).toDouble()), assistant ? RiloRoom::kAllPermissions : 0u);
    if (assistant) {
        // With the assistant's rights: it opens a whiteboard.
        QCOMPARE(room.apply(kAssistant, QStringLiteral("room_module_create"), whiteboard(1)).error, 0);
    }
    // A room taken up again from what the store kept knows the assistant in it.
    if (assistant) {
        RiloRoom again(room.saved());
        QCOMPARE(again.apply(kAssistant, QStringLiteral("room_leave"), QJsonObject()).error, 0);
        QCOMPARE(again.join(kAssistant, QStringLiteral("Assistant")).reply.value(QStringLiteral("self")).toObject()
                     .value(QStringLiteral("role")).toInt(),
                 int(RiloRoom::kAssistant));
    }
}

void TestRiloRoomService::waitingMemberIsAdmitted()
{
    RiloRoom room(QStringLiteral("w"), kHost, true);
    room.join(kHost, QStringLiteral("Host"));
    const RiloRoom::Outcome joined = room.join(kAttendee, QStringLiteral("Attendee"));
    QCOMPARE(joined.reply.value(QStringLiteral("self")).toObject().value(QStringLiteral("wait_state")).toInt(), 1);
    QCOMPARE(room.apply(kAttendee, QStringLiteral("room_chat"), args({{"text", "hi"}})).error, RiloRoom::kNotInRoom);
    QCOMPARE(room.apply(kAttendee, QStringLiteral("room_admit"), args({{"user", "3"}})).error, RiloRoom::kNotInRoom);
    QCOMPARE(room.apply(kHost, QStringLiteral("room_admit"), args({{"user", "3"}})).error, 0);
    QCOMPARE(room.member(kAttendee)->waitState, 0);
    QCOMPARE(room.apply(kAttendee, QStringLiteral("room_chat"), args({{"text", "hi"}})).error, 0);
    // A locked room takes nobody new but its host.
    QCOMPARE(room.apply(kHost, QStringLiteral("room_control"), args({{"key", "locked"}, {"value", true}})).error, 0);
    QCOMPARE(room.join(kOutsider, QStringLiteral("Late")).error, RiloRoom::kNoPermission);
    QVERIFY(!room.contains(kOutsider));
}

void TestRiloRoomService::historyPages()
{
    RiloRoom room = populatedRoom();
    for (int i = 1; i <= 130; ++i)
        QCOMPARE(room.apply(kAttendee, QStringLiteral("room_chat"), args({{"text", QString::number(i)}})).error, 0);
    const QJsonObject snapshot = room.snapshot(kAttendee);
    const QJsonArray latest = snapshot.value(QStringLiteral("chat")).toArray();
    QCOMPARE(latest.size(), RiloRoom::kJoinHistory);
    QCOMPARE(latest.last().toObject().value(QStringLiteral("text")).toString(), QStringLiteral("130"));
    QVERIFY(snapshot.value(QStringLiteral("chat_more")).toBool());
    // The page before the oldest one shown: messages 1 to 30, nothing more before them.
    const qint64 oldest = qint64(latest.first().toObject().value(QStringLiteral("id")).toDouble());
    const RiloRoom::Outcome page =
        room.apply(kAttendee, QStringLiteral("room_chat_history"), args({{"before", double(oldest)}, {"count", 50}}));
    const QJsonArray earlier = page.reply.value(QStringLiteral("messages")).toArray();
    QCOMPARE(earlier.size(), 30);
    QCOMPARE(earlier.first().toObject().value(QStringLiteral("text")).toString(), QStringLiteral("1"));
    QVERIFY(!page.reply.value(QStringLiteral("more")).toBool());
    const RiloRoom::Outcome after =
        room.apply(kAttendee, QStringLiteral("room_chat_history"), args({{"after", 125}, {"count", 3}}));
    QCOMPARE(after.reply.value(QStringLiteral("messages")).toArray().size(), 3);
    QVERIFY(after.reply.value(QStringLiteral("more")).toBool());
    // A page of no lines holds none, and tells whether there are any.
    const RiloRoom::Outcome none = room.apply(kAttendee, QStringLiteral("room_chat_history"), args({{"before", 0}, {"count", 0}}));
    QCOMPARE(none.error, 0);
    QVERIFY(none.reply.value(QStringLiteral("messages")).toArray().isEmpty());
    QVERIFY(none.reply.value(QStringLiteral("more")).toBool());
    // Limits: a line too long is refused.
    QCOMPARE(room.apply(kAttendee, QStringLiteral("room_chat"),
                        args({{"text", QString(RiloRoom::kMaxChatChars + 1, QLatin1Char('x'))}})).error,
             RiloRoom::kInvalidParam);
}

void TestRiloRoomService::whiteboardLimit()
{
    RiloRoom room = populatedRoom();
    for (int n = 1; n <= RiloRoomSharing::kMaxWhiteboards; ++n)
        QCOMPARE(room.apply(kHost, QStringLiteral("room_module_create"), whiteboard(n)).error, 0);
    const qint64 seq = room.lastSeq();
    QCOMPARE(room.apply(kAssistant, QStringLiteral("room_module_create"), whiteboard(11)).error, RiloRoom::kNoPermission);
    QCOMPARE(room.lastSeq(), seq);
    // A document is no whiteboard: it still opens.
    const QJsonObject document = args({{"params", QJsonObject{{"module_type", 1002}, {"module_title", "Plan.pdf"}}}});
    QCOMPARE(room.apply(kAssistant, QStringLiteral("room_module_create"), document).error, 0);
    // The host's whiteboards go with the host.
    const RiloRoom::Outcome left = room.apply(kHost, QStringLiteral("room_leave"), {});
    QCOMPARE(left.events.size(), 1 + RiloRoomSharing::kMaxWhiteboards);
    QCOMPARE(room.snapshot(kAssistant).value(QStringLiteral("sharing")).toObject().value(QStringLiteral("modules")).toArray().size(), 1);
}

void TestRiloRoomService::configuredWhiteboardLimit_data()
{
    QTest::addColumn<QJsonObject>("config");
    QTest::addColumn<int>("most");
    QTest::newRow("two") << QJsonObject{{"max_sharing_whiteboards_count", 2}} << 2;
    QTest::newRow("as text") << QJsonObject{{"max_sharing_whiteboards_count", "3"}} << 3;
    QTest::newRow("none") << QJsonObject{{"max_sharing_whiteboards_count", 0}} << 0;
    QTest::newRow("none below zero") << QJsonObject{{"max_sharing_whiteboards_count", -4}} << 0;
    QTest::newRow("not a number") << QJsonObject{{"max_sharing_whiteboards_count", "many"}} << RiloRoomSharing::kMaxWhiteboards;
    QTest::newRow("other keys only") << QJsonObject{{"host_control_others_camera", true}} << RiloRoomSharing::kMaxWhiteboards;
}

void TestRiloRoomService::configuredWhiteboardLimit()
{
    QFETCH(QJsonObject, config);
    QFETCH(int, most);
    RiloRoom room = populatedRoom();
    room.setConfig(config);
    QCOMPARE(room.sharing().maxWhiteboards(), most);
    for (int n = 1; n <= most; ++n)
        QCOMPARE(room.apply(kHost, QStringLiteral("room_module_create"), whiteboard(n)).error, 0);
    QCOMPARE(room.apply(kHost, QStringLiteral("room_module_create"), whiteboard(most + 1)).error, RiloRoom::kNoPermission);
    // The limit goes with the room's copies (a change taken back keeps it).
    const RiloRoom copy = room;
    QCOMPARE(copy.sharing().maxWhiteboards(), most);
}

void TestRiloRoomService::moduleLimits()
{
    RiloRoomSharing::ModuleLimits limits;
    limits.count = 4;
    limits.bytes = 4096;
    RiloRoomSharing::setModuleLimits(limits);
    const auto back = qScopeGuard([] { RiloRoomSharing::setModuleLimits(RiloRoomSharing::ModuleLimits()); });
    RiloRoom room = populatedRoom();
    const auto document = [](int n, int chars) {
        return args({{"params", QJsonObject{{"module_type", 1002}, {"module_title", QStringLiteral("Doc %1").arg(n)},
                                            {"module_content", QString(chars, QLatin1Char('c'))}}}});
    };
    const QJsonObject screen = args({{"params", QJsonObject{{"module_type", 1001}, {"module_sub_type", 1}}}, {"unique_flag", 1}});
    const auto create = [&](const QJsonObject &intent) { return room.apply(kHost, QStringLiteral("room_module_create"), intent); };
    QString first;
    for (int n = 1; n <= 3; ++n) {
        const RiloRoom::Outcome made = create(document(n, 10));
        QCOMPARE(made.error, 0);
        if (first.isEmpty())
            first = QString::number(made.reply.value(QStringLiteral("module_id")).toDouble());
    }
    QCOMPARE(create(screen).error, 0);
    // The count: a fifth module is refused and nothing is told.
    const qint64 seq = room.lastSeq();
    QCOMPARE(create(document(5, 10)).error, RiloRoom::kNoPermission);
    QCOMPARE(room.lastSeq(), seq);
    // A unique module in place of the creator's own of its kind adds none.
    const RiloRoom::Outcome replaced = create(screen);
    QCOMPARE(replaced.error, 0);
    QCOMPARE(replaced.events.size(), 2);
    // The bytes: with room in the count, a module too large for the room's bytes is refused.
    QCOMPARE(room.apply(kHost, QStringLiteral("room_module_destroy"), args({{"id", first}})).error, 0);
    QCOMPARE(create(document(6, 4000)).error, RiloRoom::kNoPermission);
    const RiloRoom::Outcome sixth = create(document(6, 1000));
    QCOMPARE(sixth.error, 0);
    // A change may not grow the modules past the bytes; a module may always shrink.
    const QString id = QString::number(sixth.reply.value(QStringLiteral("module_id")).toDouble());
    const auto content = [&](int chars) {
        return room.apply(kHost, QStringLiteral("room_module_set"),
                          args({{"id", id}, {"key", "module_content"}, {"value", QString(chars, QLatin1Char('x'))}}))
            .error;
    };
    QCOMPARE(content(4000), RiloRoom::kNoPermission);
    QCOMPARE(content(2000), 0);
    QCOMPARE(content(10), 0);
    // A room taken up again from the store counts its modules as they are.
    room = RiloRoom(room.saved());
    QCOMPARE(create(document(7, 10)).error, RiloRoom::kNoPermission);
    QCOMPARE(room.apply(kHost, QStringLiteral("room_module_destroy"), args({{"id", id}})).error, 0);
    QCOMPARE(create(document(7, 10)).error, 0);
}

void TestRiloRoomService::drawingLimit()
{
    RiloRoom room = populatedRoom();
    // Items of nearly the largest size, spread over canvases, until the room's drawing is full.
    const QString fill(RiloRoomSharing::kMaxItemBytes - 100, QLatin1Char('d'));
    const auto put = [&](int n, const QString &id) {
        return room.apply(kHost, QStringLiteral("room_canvas_put"),
                          args({{"canvas", QStringLiteral("Canvas_%1").arg(n % 7)},
                                {"item", QJsonObject{{"id", id}, {"fill", fill}}}}));
    };
    int kept = 0;
    RiloRoom::Outcome refused;
    while ((refused = put(kept, QStringLiteral("i%1").arg(kept))).error == 0)
        ++kept;
    QCOMPARE(refused.error, RiloRoom::kInvalidParam);
    QVERIFY2(refused.text.contains(QLatin1String("MiB of drawing")), qPrintable(refused.text));
    QCOMPARE(qint64(kept), RiloRoomSharing::kMaxDrawingBytes / RiloRoomSharing::kMaxItemBytes);
    // Taken up again from what was kept (a restart): the drawing counts as it did.
    room = RiloRoom(room.saved());
    QCOMPARE(put(kept, QStringLiteral("after")).error, RiloRoom::kInvalidParam);
    // Replacing an item keeps the size; a removed item or a cleared canvas makes room again.
    QCOMPARE(put(0, QStringLiteral("i0")).error, 0);
    QCOMPARE(room.apply(kHost, QStringLiteral("room_canvas_remove"), args({{"canvas", "Canvas_1"}, {"id", "i1"}})).error, 0);
    QCOMPARE(put(kept, QStringLiteral("again")).error, 0);
    QCOMPARE(put(kept + 1, QStringLiteral("more")).error, RiloRoom::kInvalidParam);
    QCOMPARE(room.apply(kHost, QStringLiteral("room_canvas_clear"), args({{"canvas", "Canvas_2"}})).error, 0);
    QCOMPARE(put(kept + 1, QStringLiteral("more")).error, 0);

    // A room taken up again from the store counts the drawing it had.
    QHash<QString, QJsonArray> full;
    for (int i = 0; i < kept; ++i)
        full[QStringLiteral("Canvas_%1").arg(i % 7)].append(QJsonObject{{"id", QStringLiteral("i%1").arg(i)}, {"fill", fill}, {"author", "1"}});
    RiloRoomSharing restored;
    restored.restore({}, {}, full);
    RiloRoomSharing::Actor host;
    host.id = kHost;
    host.manages = host.mayOperate = true;
    const QJsonObject one = args({{"canvas", "Canvas_0"}, {"item", QJsonObject{{"id", "late"}, {"fill", fill}}}});
    QCOMPARE(restored.apply(host, RiloRoomProtocol::Intent::CanvasPut, one).error, RiloRoom::kInvalidParam);
}

// A canvas whose last item is removed is gone, as a cleared one is and as the store keeps it: it
// no longer counts against the room's canvases, and a restart finds the room as it was.
void TestRiloRoomService::emptiedCanvasGoes()
{
    RiloRoom room = populatedRoom();
    const auto put = [&room](const QString &canvas, const QString &id) {
        return room.apply(kHost, QStringLiteral("room_canvas_put"), args({{"canvas", canvas}, {"item", QJsonObject{{"id", id}}}}));
    };
    for (int n = 0; n < RiloRoomSharing::kMaxCanvases; ++n)
        QCOMPARE(put(QStringLiteral("Canvas_%1").arg(n), QStringLiteral("s1")).error, 0);
    QCOMPARE(put(QStringLiteral("one more"), QStringLiteral("s1")).error, RiloRoom::kInvalidParam);
    QCOMPARE(room.apply(kHost, QStringLiteral("room_canvas_remove"), args({{"canvas", "Canvas_7"}, {"id", "s1"}})).error, 0);
    QVERIFY(!room.saved().canvases.contains(QStringLiteral("Canvas_7")));
    QCOMPARE(RiloRoom(room.saved()).saved().canvases, room.saved().canvases);
    QCOMPARE(room.apply(kHost, QStringLiteral("room_canvas_get"), args({{"canvas", "Canvas_7"}})).reply.value(QStringLiteral("items")).toArray(),
             QJsonArray());
    QCOMPARE(put(QStringLiteral("one more"), QStringLiteral("s1")).error, 0);
}

// A room restored with only the canvas an intent names (as the client's embedded room decides)
// holds to the room-wide drawing limits through the others it is told of.
void TestRiloRoomService::otherCanvasesCountAgainstTheRoom()
{
    RiloRoomSharing::Actor host;
    host.id = kHost;
    host.manages = host.mayOperate = true;
    const QJsonObject put = args({{"canvas", "c"}, {"item", QJsonObject{{"id", "s1"}}}});
    RiloRoomSharing part;
    part.restore({}, {}, {});
    part.countOtherCanvases(RiloRoomSharing::kMaxCanvases, 0);
    QCOMPARE(part.apply(host, RiloRoomProtocol::Intent::CanvasPut, put).error, RiloRoom::kInvalidParam);
    part.restore({}, {}, {{QStringLiteral("c"), QJsonArray{QJsonObject{{"id", "s0"}}}}});
    part.countOtherCanvases(RiloRoomSharing::kMaxCanvases, 0);
    // A canvas the room has takes more items.
    QCOMPARE(part.apply(host, RiloRoomProtocol::Intent::CanvasPut, put).error, 0);
    part.restore({}, {}, {});
    part.countOtherCanvases(1, RiloRoomSharing::kMaxDrawingBytes);
    const RiloRoomSharing::Result full = part.apply(host, RiloRoomProtocol::Intent::CanvasPut, put);
    QCOMPARE(full.error, RiloRoom::kInvalidParam);
    QVERIFY2(full.text.contains(QLatin1String("MiB of drawing")), qPrintable(full.text));
    // Counted until the next restore only.
    part.restore({}, {}, {});
    QCOMPARE(part.apply(host, RiloRoomProtocol::Intent::CanvasPut, put).error, 0);
}

// The host and administrators end the meeting for everybody; assistants and attendees only leave.
void TestRiloRoomService::administratorEndsTheMeeting()
{
    for (const int role : {RiloRoom::kAdministrator, RiloRoom::kAssistant, RiloRoom::kAttendee}) {
        RiloRoom room = populatedRoom();
        RiloRoom::Saved saved = room.saved();
        RiloRoom::Member other;
        other.id = 7;
        other.name = QStringLiteral("Other");
        other.role = role;
        saved.members.append(RiloRoom::memberJson(other));
        RiloRoom withOther(saved);
        const RiloRoom::Outcome end = withOther.apply(7, RiloRoomProtocol::Intent::End, QJsonObject());
        QCOMPARE(end.error, role == RiloRoom::kAdministrator ? 0 : RiloRoom::kNoPermission);
        QCOMPARE(end.ended, role == RiloRoom::kAdministrator);
    }
}

// Sent to the waiting room, a member (its client) ends the video share the room shows; nothing
// else of the room is its to change while it waits.
void TestRiloRoomService::waitingMemberEndsTheCurrentVideoShare()
{
    RiloRoom room = populatedRoom();
    const auto share = [&room](int type) {
        const QJsonObject params{{"module_type", type}, {"module_sub_type", 2}, {"module_title", "clip"}};
        return room.apply(kHost, QStringLiteral("room_module_create"), args({{"params", params}})).reply.value(QStringLiteral("module_id")).toVariant().toString();
    };
    const QString media = share(1001);
    const QString other = share(1001);
    const QString document = share(1002);
    QVERIFY(!media.isEmpty() && !other.isEmpty() && !document.isEmpty());
    RiloRoom::Saved saved = room.saved();
    RiloRoom::Member waiting;
    waiting.id = 7;
    waiting.permissions = 1;
    waiting.waitState = 1;
    saved.members.append(RiloRoom::memberJson(waiting));
    RiloRoom withWaiting(saved);
    const auto destroy = [&withWaiting](const QString &id) {
        return withWaiting.apply(7, QStringLiteral("room_module_destroy"), args({{"id", id}})).error;
    };
    QCOMPARE(withWaiting.apply(kHost, QStringLiteral("room_module_current"), args({{"id", document}})).error, 0);
    QCOMPARE(destroy(document), RiloRoom::kNotInRoom);
    QCOMPARE(withWaiting.apply(kHost, QStringLiteral("room_module_current"), args({{"id", media}})).error, 0);
    QCOMPARE(destroy(other), RiloRoom::kNotInRoom);
    QCOMPARE(withWaiting.apply(7, QStringLiteral("room_sharing"), args({{"sharing", false}})).error, RiloRoom::kNotInRoom);
    QCOMPARE(destroy(media), 0);
    QVERIFY(withWaiting.sharing().moduleRecord(media.toULongLong()).isEmpty());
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

// The chat a room keeps is bounded by its bytes as well as by its lines: long lines push the
// oldest out sooner, and the latest stay.
void TestRiloRoomService::chatBoundedByBytes()
{
    RiloRoom room = populatedRoom();
    const QString line(RiloRoom::kMaxChatChars - 8, QLatin1Char('x'));
    const int sent = 2 * int(RiloRoom::kMaxHistoryBytes / (2 * RiloRoom::kMaxChatChars));
    for (int i = 0; i < sent; ++i)
        QCOMPARE(room.apply(kHost, QStringLiteral("room_chat"), args({{"text", QString::number(i) + QLatin1Char(' ') + line}})).error, 0);
    const QJsonArray kept = room.saved().chat;
    qint64 bytes = 0;
    for (const QJsonValue &m : kept)
        bytes += 2 * m.toObject().value(QStringLiteral("text")).toString().size();
    QVERIFY2(bytes <= RiloRoom::kMaxHistoryBytes && kept.size() > sent / 3 && kept.size() < sent,
             qPrintable(QStringLiteral("%1 lines, %2 bytes").arg(kept.size()).arg(bytes)));
    QVERIFY(kept.last().toObject().value(QStringLiteral("text")).toString().startsWith(QStringLiteral("%1 ").arg(sent - 1)));
    // Short lines are kept by their count as before.
    RiloRoom chatty = populatedRoom();
    for (int i = 0; i < RiloRoom::kMaxHistory + 10; ++i)
        QCOMPARE(chatty.apply(kHost, QStringLiteral("room_chat"), args({{"text", QString::number(i)}})).error, 0);
    QCOMPARE(chatty.saved().chat.size(), RiloRoom::kMaxHistory);
}

QTEST_GUILESS_MAIN(TestRiloRoomService)
#include "tst_riloroomservice.moc"
