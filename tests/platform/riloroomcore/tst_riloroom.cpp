// One meeting's room (RiloRoom) on its own: every intent by each kind of member (host,
// assistant, attendee, waiting member, someone not in the room) applied or refused with its
// code, assistants over a rejoin and over the store, the waiting room, the chat's history and its
// bounds, and the sharing modules' and canvases' limits.
#include "platform/riloroomcore/riloroom.h"
#include "tests/support/kivotestroomintents.h"

#include <QScopeGuard>
#include <QtTest>

namespace {

constexpr quint32 kHost = 1;
constexpr quint32 kAssistant = 2;
constexpr quint32 kAttendee = 3;
constexpr quint32 kWaiting = 4;
constexpr quint32 kOutsider = 5;
constexpr quint32 kOther = 6;

const auto args = &kivoTestIntent;
const auto whiteboard = &kivoTestWhiteboardIntent;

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

} // namespace

class TestRiloRoom : public QObject
{
    Q_OBJECT

private slots:
    void intentsByRole_data();
    void intentsByRole();
    void muteAllHoldsAttendeesOff();
    void managersOpenCamerasWhereTheRoomLetsThem();
    void assistantRoleOutlivesARejoin_data();
    void assistantRoleOutlivesARejoin();
    void waitingMemberIsAdmitted();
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
    void chatBoundedByBytes();
};

void TestRiloRoom::intentsByRole_data()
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

void TestRiloRoom::intentsByRole()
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

void TestRiloRoom::muteAllHoldsAttendeesOff()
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

void TestRiloRoom::managersOpenCamerasWhereTheRoomLetsThem()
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
void TestRiloRoom::assistantRoleOutlivesARejoin_data()
{
    QTest::addColumn<QString>("between"); // what happens to the assistant before it enters again
    QTest::addColumn<int>("role");
    QTest::newRow("left") << QStringLiteral("leave") << int(RiloRoom::kAssistant);
    QTest::newRow("connection lost for good") << QStringLiteral("drop") << int(RiloRoom::kAssistant);
    QTest::newRow("role taken back") << QStringLiteral("unset") << int(RiloRoom::kAttendee);
    QTest::newRow("removed") << QStringLiteral("kick") << int(RiloRoom::kAttendee);
}

void TestRiloRoom::assistantRoleOutlivesARejoin()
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
    // A room taken up from what the store kept meanwhile gives the member the same role.
    RiloRoom kept(room.saved());
    QCOMPARE(kept.join(kAssistant, QStringLiteral("Assistant")).reply.value(QStringLiteral("self")).toObject()
                 .value(QStringLiteral("role")).toInt(),
             role);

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

void TestRiloRoom::waitingMemberIsAdmitted()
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

void TestRiloRoom::historyPages()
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

void TestRiloRoom::whiteboardLimit()
{
    RiloRoom room = populatedRoom();
    for (int n = 1; n <= RiloRoomSharing::kMaxWhiteboards; ++n)
        QCOMPARE(room.apply(kHost, QStringLiteral("room_module_create"), whiteboard(n)).error, 0);
    const qint64 seq = room.lastSeq();
    QCOMPARE(room.apply(kAssistant, QStringLiteral("room_module_create"), whiteboard(11)).error, RiloRoom::kNoPermission);
    QCOMPARE(room.lastSeq(), seq);
    // A document is no whiteboard, nor a module whose title names no whiteboard's number: they
    // still open.
    for (const char *title : {"Plan.pdf", "Canvas_notes", "Canvas_0", "Canvas_"}) {
        const QJsonObject document = args({{"params", QJsonObject{{"module_type", 1002}, {"module_title", title}}}});
        QVERIFY2(room.apply(kAssistant, QStringLiteral("room_module_create"), document).error == 0, title);
    }
    // The host's whiteboards go with the host.
    const RiloRoom::Outcome left = room.apply(kHost, QStringLiteral("room_leave"), {});
    QCOMPARE(left.events.size(), 1 + RiloRoomSharing::kMaxWhiteboards);
    QCOMPARE(room.snapshot(kAssistant).value(QStringLiteral("sharing")).toObject().value(QStringLiteral("modules")).toArray().size(), 4);
}

void TestRiloRoom::configuredWhiteboardLimit_data()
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

void TestRiloRoom::configuredWhiteboardLimit()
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

void TestRiloRoom::moduleLimits()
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
    // Its creator hears of the replaced module's removal; of the new module, its answer tells.
    QVERIFY(room.reaches(replaced.events.at(0), kHost));
    QVERIFY(!room.reaches(replaced.events.at(1), kHost));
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

void TestRiloRoom::drawingLimit()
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
void TestRiloRoom::emptiedCanvasGoes()
{
    RiloRoom room = populatedRoom();
    const auto put = [&room](const QString &canvas, const QString &id) {
        return room.apply(kHost, QStringLiteral("room_canvas_put"), args({{"canvas", canvas}, {"item", QJsonObject{{"id", id}}}}));
    };
    for (int n = 0; n < RiloRoomSharing::kMaxCanvases; ++n)
        QCOMPARE(put(QStringLiteral("Canvas_%1").arg(n), QStringLiteral("s1")).error, 0);
    QCOMPARE(put(QStringLiteral("one more"), QStringLiteral("s1")).error, RiloRoom::kInvalidParam);
    const RiloRoom::Outcome removed = room.apply(kHost, QStringLiteral("room_canvas_remove"), args({{"canvas", "Canvas_7"}, {"id", "s1"}}));
    QCOMPARE(removed.error, 0);
    // The answer is the operation as the others hear of it, naming who did it.
    QCOMPARE(removed.events.size(), 1);
    QJsonObject told = removed.events.first().body;
    told.remove(QStringLiteral("room"));
    told.remove(QStringLiteral("seq"));
    QCOMPARE(removed.reply, told);
    QCOMPARE(told.value(QStringLiteral("by")).toString(), RiloRoom::idText(kHost));
    QVERIFY(!room.saved().canvases.contains(QStringLiteral("Canvas_7")));
    QCOMPARE(RiloRoom(room.saved()).saved().canvases, room.saved().canvases);
    QCOMPARE(room.apply(kHost, QStringLiteral("room_canvas_get"), args({{"canvas", "Canvas_7"}})).reply.value(QStringLiteral("items")).toArray(),
             QJsonArray());
    QCOMPARE(put(QStringLiteral("one more"), QStringLiteral("s1")).error, 0);
}

// A room restored with only the canvas an intent names (as the client's embedded room decides)
// holds to the room-wide drawing limits through the others it is told of.
void TestRiloRoom::otherCanvasesCountAgainstTheRoom()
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
void TestRiloRoom::administratorEndsTheMeeting()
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
void TestRiloRoom::waitingMemberEndsTheCurrentVideoShare()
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

// The chat a room keeps is bounded by its bytes as well as by its lines: long lines push the
// oldest out sooner, and the latest stay.
void TestRiloRoom::chatBoundedByBytes()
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

QTEST_GUILESS_MAIN(TestRiloRoom)
#include "tst_riloroom.moc"
