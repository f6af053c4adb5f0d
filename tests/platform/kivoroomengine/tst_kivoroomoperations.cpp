// The table of the room engine's operations against the remote room, with a scripted room
// service on 127.0.0.1 (the data-collection library's remote connection to a WebSocket server of
// the test's own): every operation the room service serves reaches it as its intent with the
// fields its call holds, and only those; a call whose fields are not its operation's is refused
// where it is made and sent nowhere; an operation without a way to the room service is answered
// with an error and named in the log, and nothing of it is done on this client; the chat's
// history is the server's; the server's answer is the outcome, whatever this client's copy of
// the room says; the own chat line is the room's, kept once from its event whether the answer or
// the event comes first. The engine's test face, which plays the other members of the embedded
// room, changes nothing of a room kept at the server: it changes by its members' clients only.
#include "platform/kivoappdc/kivoappdcremote.h"
#include "platform/kivoappdc/kivoappdcwire.h"
#include "platform/kivoroomengine/kivocanvasitemmanager.h"
#include "platform/kivoroomengine/kivoenginecalls.h"
#include "platform/kivoroomengine/kivomessageinterface.h"
#include "platform/kivoroomengine/kivocustomcommandinterface.h"
#include "platform/kivoroomengine/kivoroomoperations.h"
#include "platform/kivoroomengine/kivouserinterface.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoroomengine/kivotextmessagemodel.h"
#include "tests/platform/kivoroomengine/kivoroomenginefixture.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoscriptedwireserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>

#include <atomic>
#include <thread>

Q_DECLARE_METATYPE(KivoRoomOperations::Call)
Q_DECLARE_METATYPE(RiloRoomProtocol::Intent)

namespace roomoperations {

using Ops = KivoRoomOperations;

// A room service that takes every intent, keeps it, and answers as the room service does when
// it agrees.
class ScriptedRoomService : public KivoScriptedWireServer
{
public:
    ScriptedRoomService()
    {
        handler = [this](QWebSocket *socket, const QString &call, const QJsonArray &args) {
            client = socket;
            const QJsonObject intent = args.at(0).toObject();
            if (call == QLatin1String("room_control") && !refuse.contains(call)) {
                // The room tells its members (the one who switched among them) before it answers.
                socket->sendTextMessage(QString::fromUtf8(KivoAppDCWire::push(
                    QStringLiteral("room"),
                    {{QStringLiteral("event"), QStringLiteral("controls")},
                     {QStringLiteral("room"), QStringLiteral("r1")},
                     {QStringLiteral("controls"), QJsonObject{{intent.value(QStringLiteral("key")).toString(), intent.value(QStringLiteral("value"))}}},
                     {QStringLiteral("by"), self}})));
            }
            if (call == QLatin1String("room_chat") && !refuse.contains(call) && !chatEvent.isEmpty()) {
                // The room tells its members of the line, before or after it answers its sender.
                const QByteArray event = KivoAppDCWire::push(
                    QStringLiteral("room"),
                    {{QStringLiteral("event"), QStringLiteral("chat")},
                     {QStringLiteral("room"), QStringLiteral("r1")},
                     {QStringLiteral("message"), QJsonObject{{QStringLiteral("id"), 9},
                                                             {QStringLiteral("time"), 1000},
                                                             {QStringLiteral("from"), self},
                                                             {QStringLiteral("name"), QStringLiteral("Me at the room")},
                                                             {QStringLiteral("text"), intent.value(QStringLiteral("text"))}}}});
                if (chatEvent == QLatin1String("before"))
                    socket->sendTextMessage(QString::fromUtf8(event));
                else
                    QTimer::singleShot(0, socket, [socket, event] { socket->sendTextMessage(QString::fromUtf8(event)); });
            }
            return recordOf(call, intent);
        };
    }
    // The room tells the engine's client of an event of room r1.
    void tell(QJsonObject event)
    {
        event.insert(QStringLiteral("room"), QStringLiteral("r1"));
        if (client)
            client->sendTextMessage(QString::fromUtf8(KivoAppDCWire::push(QStringLiteral("room"), event)));
    }
    // The intents that came, and what each carried.
    QStringList intents() const
    {
        QStringList list;
        for (const QString &call : calls)
            if (call.startsWith(QLatin1String("room_")))
                list << call;
        return list;
    }
    QJsonObject argsOf(int intent) const
    {
        int seen = -1;
        for (const QJsonObject &request : requests)
            if (request.value(QStringLiteral("call")).toString().startsWith(QLatin1String("room_")) && ++seen == intent)
                return request.value(QStringLiteral("args")).toArray().at(0).toObject();
        return QJsonObject();
    }
    void forget()
    {
        calls.clear();
        requests.clear();
        refuse.clear();
        chatEvent.clear();
    }

    // The intents refused, by name, with their code.
    QHash<QString, int> refuse;
    // The member whose client the engine is, and its connection (the last that asked).
    QString self;
    QPointer<QWebSocket> client;
    // Whether the room tells of a chat line it accepted "before" or "after" its answer (empty:
    // not at all).
    QString chatEvent;

    // The page room_chat_history answers with.
    QJsonArray history;
    // The canvas room_canvas_get answers with, in pages of pageItems items; at the page
    // changeAtPage (counted from 1) its item "i1" is taken back and its version changes.
    QJsonArray canvas;
    int pageItems = 1000;
    int changeAtPage = 0;
    int pagesServed = 0;

private:
    QJsonObject canvasPage(int from)
    {
        if (++pagesServed == changeAtPage) {
            for (int i = 0; i < canvas.size(); ++i)
                if (canvas.at(i).toObject().value(QStringLiteral("id")).toString() == QLatin1String("i1"))
                    canvas.removeAt(i--);
        }
        QJsonArray items;
        for (int i = from; i < canvas.size() && i < from + pageItems; ++i)
            items.append(canvas.at(i));
        QJsonObject page{{QStringLiteral("items"), items},
                         {QStringLiteral("version"), changeAtPage > 0 && pagesServed >= changeAtPage ? "2" : "1"}};
        if (from + pageItems < canvas.size())
            page.insert(QStringLiteral("next"), from + pageItems);
        return page;
    }

    QJsonObject recordOf(const QString &call, const QJsonObject &intent)
    {
        if (refuse.contains(call))
            return QJsonObject{{QStringLiteral("error"), refuse.value(call)}, {QStringLiteral("text"), QStringLiteral("refused")}};
        QJsonObject record;
        if (call == QLatin1String("room_join"))
            record = QJsonObject{{QStringLiteral("room"), QStringLiteral("r1")}};
        else if (call == QLatin1String("room_chat"))
            record = QJsonObject{{QStringLiteral("id"), 9}, {QStringLiteral("time"), 1000}};
        else if (call == QLatin1String("room_chat_history"))
            record = QJsonObject{{QStringLiteral("messages"), history}, {QStringLiteral("more"), false}};
        else if (call == QLatin1String("room_canvas_get"))
            record = canvasPage(intent.value(QStringLiteral("from")).toInt());
        return QJsonObject{{QStringLiteral("record"), record}};
    }
};

QJsonObject chatLine(qint64 id, const QString &text)
{
    return QJsonObject{{QStringLiteral("id"), id},      {QStringLiteral("time"), 1000 + id},
                       {QStringLiteral("from"), "u2"},  {QStringLiteral("name"), "Two"},
                       {QStringLiteral("text"), text}};
}

} // namespace roomoperations

using namespace roomoperations;

class TestKivoRoomOperations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void everyOperationOnce();
    void theWholeTableAgainstTheRemoteRoom();
    void eachIntentCarriesItsCallsFields_data();
    void eachIntentCarriesItsCallsFields();
    void aCallThatDoesNotFitItsOperationIsRefused_data();
    void aCallThatDoesNotFitItsOperationIsRefused();
    void anOperationWithoutARouteIsAnError_data();
    void anOperationWithoutARouteIsAnError();
    void theChatHistoryIsTheServers();
    void theOwnLineIsTheRoomsOnce_data();
    void theOwnLineIsTheRoomsOnce();
    void aLargeCanvasIsReadInPages();
    void theServersAnswerStandsOverAStaleCopy_data();
    void theServersAnswerStandsOverAStaleCopy();
    void theTestFaceLeavesTheServersRoomAlone_data();
    void theTestFaceLeavesTheServersRoomAlone();

private:
    // The call an operation is walked with: what the remote room needs to carry it (the end of
    // the meeting, the own choice of a module, a module it has, another member).
    Ops::Call callOf(Ops::Operation op, quint64 module) const;
    // A module the room has (from another member), for the module operations to name.
    quint64 addModule();
    // Answered once the room service has answered a last chat line (one connection, in order:
    // everything sent before it is there by then).
    void waitForALastLine();

    QTemporaryDir m_dir;
    ScriptedRoomService m_service;
    std::unique_ptr<KivoRoomEngineFixture> m_f;
};

void TestKivoRoomOperations::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestKivoRoomOperations::init()
{
    m_service.forget();
    m_service.history = QJsonArray();
    m_service.canvas = QJsonArray();
    m_service.pageItems = 1000;
    m_service.changeAtPage = 0;
    m_service.pagesServed = 0;
    // A function whose set-up failed half way may have left the service listening: one failure
    // stays one, instead of failing every function after it.
    m_service.stop();
    QVERIFY(m_service.start());
    KivoAppDCRemote::setServerUrl(m_service.url().toString());
    KivoAppDCRemote::start(m_dir.path());
    // The connection is up once a request of the library comes back (served here meanwhile).
    std::atomic_bool done{false};
    int error = -1;
    std::thread t([&] {
        error = KivoAppDCRemote::call(QStringLiteral("ping"), {}).error;
        done = true;
    });
    const bool answered = QTest::qWaitFor([&] { return done.load(); }, 30000);
    t.join();
    QVERIFY(answered);
    QCOMPARE(error, 0);
    QVERIFY(KivoAppDCRemote::active());
    // The room's requests go to the service on this thread: their time-out (a tenth of the
    // usual) outlasts a loaded machine's pauses, which the hundredth (150 ms) did not always.
    m_f = std::make_unique<KivoRoomEngineFixture>(0.1);
    QVERIFY(m_f->enterRoom());
    QCOMPARE(m_service.intents(), QStringList{QStringLiteral("room_join")});
    m_service.forget();
}

void TestKivoRoomOperations::cleanup()
{
    m_f.reset();
    KivoAppDCRemote::stop();
    KivoAppDCRemote::setServerUrl(QString());
    m_service.stop();
}

void TestKivoRoomOperations::everyOperationOnce()
{
    QSet<QString> names;
    for (int i = 0; i < Ops::OperationCount; ++i) {
        const auto op = Ops::Operation(i);
        names.insert(Ops::name(op));
        const Ops::Served served = Ops::servedBy(op);
        QVERIFY2(served != Ops::Served::Unknown, qPrintable(Ops::name(op)));
        // The room service's operations name its intent; the others none.
        const RiloRoomProtocol::Intent intent = Ops::intent(op);
        QCOMPARE(intent != RiloRoomProtocol::Intent::Unknown, served == Ops::Served::RoomService);
        // An intent the room itself decides (not the server's media intents), named on the wire
        // by the protocol's codec.
        QVERIFY2(!RiloRoomProtocol::isMedia(intent), qPrintable(Ops::name(op)));
        if (served == Ops::Served::RoomService) {
            const QString wire = RiloRoomProtocol::name(intent);
            QVERIFY2(wire.startsWith(QLatin1String(RiloRoomProtocol::kIntentPrefix)), qPrintable(Ops::name(op)));
            QCOMPARE(RiloRoomProtocol::intentOf(wire), intent);
        }
        // Each field once; only what the room service serves travels to it.
        QSet<QString> fields;
        for (const Ops::Field &f : Ops::fields(op)) {
            fields.insert(QLatin1String(f.name));
            QVERIFY2(!f.sent || served == Ops::Served::RoomService, qPrintable(Ops::name(op) + QLatin1Char(' ') + f.name));
        }
        QCOMPARE(fields.size(), Ops::fields(op).size());
    }
    QCOMPARE(names.size(), int(Ops::OperationCount));
    QCOMPARE(Ops::servedBy(Ops::NoOperation), Ops::Served::Unknown);
    QCOMPARE(Ops::servedBy(Ops::OperationCount), Ops::Served::Unknown);
}

Ops::Call TestKivoRoomOperations::callOf(Ops::Operation op, quint64 module) const
{
    const QString other = QStringLiteral("u2");
    const QString room = QStringLiteral("r1");
    const QString canvas = QStringLiteral("canvas-1");
    switch (op) {
    case Ops::EngineInitialize: return Ops::engineInitialize(1, 0);
    case Ops::ManagerEnter:
    case Ops::ManagerEnterWithToken: return Ops::managerEnter(op, room, QStringLiteral("me"), KivoUserRoleHost);
    case Ops::ManagerLeave: return Ops::managerLeave(QString(), false);
    case Ops::ManagerSetRoomControl: return Ops::managerSetRoomControl(room, kKivoRoomControlEndFlag, true);
    case Ops::ManagerGetRoomControl:
    case Ops::ManagerGetAssistantHostList:
    case Ops::ManagerGetCurrentSharingModule:
    case Ops::ManagerGetWhiteboardCounter: return Ops::managerRoomRead(op, room);
    case Ops::ManagerKickoutMember: return Ops::managerKickoutMember({other});
    case Ops::ManagerSetAssistantHost: return Ops::managerSetAssistantHost(room, other, QStringLiteral("Two"), true);
    case Ops::ManagerOnSetAssistantHostCallback: return Ops::managerOnSetAssistantHostCallback(1, 0);
    case Ops::ManagerOnGetAssistantHostListCallback: return Ops::managerOnGetAssistantHostListCallback(1, 0, QString());
    case Ops::RoomLock:
    case Ops::RoomAllowControlCamera:
    case Ops::RoomAllowControlMicrophone:
    case Ops::RoomAllowControlChat:
    case Ops::RoomCloseAllCamera:
    case Ops::RoomMuteAll: return Ops::roomControl(op, room, true);
    case Ops::RoomUnmuteAll: return Ops::roomControl(op, room, false);
    case Ops::RoomUpdateLockStatus: return Ops::roomUpdateLockStatus(true);
    case Ops::RoomUpdateRoomState: return Ops::roomUpdateRoomState({});
    case Ops::RoomSetSharingState: return Ops::roomSetSharingState(true);
    case Ops::RoomSetSharingStateRequest: return Ops::roomSetSharingStateRequest(room, true);
    case Ops::RoomSetCurrentSharingModuleId: return Ops::roomSetCurrentSharingModuleId(QString::number(module), true);
    case Ops::RoomUpdateCurrentSharingModuleInner: return Ops::roomUpdateCurrentSharingModuleInner({});
    case Ops::RoomSynchronizeLayout: return Ops::roomSynchronizeLayout(true, 2, other, QStringLiteral("me"));
    case Ops::UsersSetMemberMute: return Ops::usersSetMemberMute(other, true);
    case Ops::UsersEnableMemberVideo: return Ops::usersEnableMemberVideo(other, true);
    case Ops::UsersSetMemberPermissions: return Ops::usersSetMemberPermissions(other, 3);
    case Ops::UserSetPermissions: return Ops::userSetPermissions(other, 3);
    case Ops::UserSetMute:
    case Ops::UserEnableVideo:
    case Ops::UserSetSpeakerMute: return Ops::userSwitch(op, other, true);
    case Ops::UserSetWaitStateToRemote: return Ops::userSetWaitStateToRemote(other, 1);
    case Ops::UserBeginPlayStream: return Ops::userBeginPlayStream(other, true);
    case Ops::UserEndPlayStream: return Ops::userEndPlayStream(other, true, 0);
    case Ops::UserUpdateMainStreamParams: return Ops::userUpdateMainStreamParams(other);
    case Ops::ModuleCreate: return Ops::moduleCreate({{QStringLiteral("module_type"), 1002}}, 1, 0);
    case Ops::ModuleDestroy: return Ops::moduleDestroy(module);
    case Ops::ModuleMove:
    case Ops::ModuleResize:
    case Ops::ModuleSetZOrder:
    case Ops::ModuleSetVisible:
    case Ops::ModuleSetEnable:
    case Ops::ModuleSetWindowState:
    case Ops::ModuleSetReserved:
    case Ops::ModuleSetContent: return Ops::moduleProperty(op, module, 1);
    case Ops::ModuleGetSharingModuleList: return Ops::moduleGetSharingModuleList(1);
    case Ops::ModuleSetParentWindowSize: return Ops::moduleSetParentWindowSize(1, QSize(10, 10));
    case Ops::ChatSend: return Ops::chatSend(1, 1, QStringLiteral("hello"));
    case Ops::ChatGetHistory: return Ops::chatGetHistory(1, 1, true);
    case Ops::ChatEnableBigRoomMessage: return Ops::chatEnableBigRoomMessage(true);
    case Ops::CommandSend: return Ops::commandSend({other}, QStringLiteral("{}"));
    case Ops::CanvasPutItem: return Ops::canvasPutItem(canvas, {{QStringLiteral("id"), QStringLiteral("i1")}});
    case Ops::CanvasRemoveItem: return Ops::canvasRemoveItem(canvas, QStringLiteral("i1"));
    case Ops::CanvasClearItems:
    case Ops::CanvasGetItems: return Ops::canvasWhole(op, canvas);
    default: return Ops::shape(op);
    }
}

quint64 TestKivoRoomOperations::addModule()
{
    const quint64 id = 77;
    QJsonObject module = Ops::wireValue(QVariantMap{{kKivoSharingModuleId, id}, {kKivoSharingModuleType, kKivoSharingModuleTypeCourseware}})
                             .toObject();
    module.insert(kKivoSharingModuleCreatorId, QStringLiteral("u2"));
    m_service.tell({{QStringLiteral("event"), QStringLiteral("module_added")}, {QStringLiteral("module"), module}});
    return QTest::qWaitFor([&] { return m_f->engine->sharingModuleManager()->queryModule(id); }, 30000) ? id : 0;
}

void TestKivoRoomOperations::waitForALastLine()
{
    bool answered = false;
    QObject context;
    QVERIFY(KivoEngineCalls::start(&context, Ops::chatSend(1, 1, QStringLiteral("last")),
                                   [&](const KivoEngineAnswer &) { answered = true; }) != 0);
    QTRY_VERIFY(answered);
}

void TestKivoRoomOperations::theWholeTableAgainstTheRemoteRoom()
{
    const quint64 module = addModule();
    QVERIFY(m_f->engine->sharingModuleManager()->queryModule(module));
    QStringList expected;
    QObject context;
    for (int i = 0; i < Ops::OperationCount; ++i) {
        const auto op = Ops::Operation(i);
        const QString name = Ops::name(op);
        const bool served = Ops::servedBy(op) == Ops::Served::RoomService;
        if (served)
            expected << RiloRoomProtocol::name(Ops::intent(op));
        if (!Ops::isRequest(op)) {
            KivoEngineCalls::record(callOf(op, module));
            continue;
        }
        bool answered = false;
        int error = -1;
        QVERIFY2(KivoEngineCalls::start(&context, callOf(op, module), [&](const KivoEngineAnswer &answer) {
            answered = true;
            error = answer.error;
        }) != 0, qPrintable(name));
        QTRY_VERIFY2(answered, qPrintable(name));
        QVERIFY2(error == 0, qPrintable(QStringLiteral("%1: %2").arg(name).arg(error)));
        // A request the room service serves is answered by it: its intent is there by then.
        if (served)
            QVERIFY2(m_service.intents() == expected,
                     qPrintable(name + QStringLiteral(": ") + m_service.intents().join(QLatin1Char(','))));
    }
    // The last notices are there once a last request is answered: the room service got the
    // intents of its operations, in the table's order, and nothing else.
    waitForALastLine();
    expected << RiloRoomProtocol::name(Ops::intent(Ops::ChatSend));
    QCOMPARE(m_service.intents(), expected);
}

void TestKivoRoomOperations::eachIntentCarriesItsCallsFields_data()
{
    using I = RiloRoomProtocol::Intent;
    using C = RiloRoomProtocol::Control;
    QTest::addColumn<Ops::Operation>("op");
    QTest::addColumn<RiloRoomProtocol::Intent>("intent");
    // What the room service gets, in its own words (the walk's module is 77).
    QTest::addColumn<QJsonObject>("args");
    const auto control = [](C c, bool value) { return QJsonObject{{"key", RiloRoomProtocol::name(c)}, {"value", value}}; };
    const auto property = [](const QString &key) { return QJsonObject{{"id", "77"}, {"key", key}, {"value", 1}}; };
    QTest::newRow("enter") << Ops::ManagerEnter << I::Join << QJsonObject{{"room", "r1"}};
    QTest::newRow("enter with token") << Ops::ManagerEnterWithToken << I::Join << QJsonObject{{"room", "r1"}};
    QTest::newRow("leave") << Ops::ManagerLeave << I::Leave << QJsonObject();
    QTest::newRow("end") << Ops::ManagerSetRoomControl << I::End << QJsonObject();
    QTest::newRow("kick") << Ops::ManagerKickoutMember << I::Kick << QJsonObject{{"user", "u2"}};
    QTest::newRow("assistant") << Ops::ManagerSetAssistantHost << I::Assistant << QJsonObject{{"user", "u2"}, {"set", true}};
    QTest::newRow("lock") << Ops::RoomLock << I::Control << control(C::Locked, true);
    QTest::newRow("cameras allowed") << Ops::RoomAllowControlCamera << I::Control << control(C::AllowControlCamera, true);
    QTest::newRow("microphones allowed") << Ops::RoomAllowControlMicrophone << I::Control
                                         << control(C::AllowControlMicrophone, true);
    QTest::newRow("chat allowed") << Ops::RoomAllowControlChat << I::Control << control(C::AllowControlChat, true);
    QTest::newRow("cameras off") << Ops::RoomCloseAllCamera << I::Control << control(C::CloseAllCamera, true);
    QTest::newRow("mute all") << Ops::RoomMuteAll << I::Control << control(C::MuteAll, true);
    QTest::newRow("unmute all") << Ops::RoomUnmuteAll << I::Control << control(C::MuteAll, false);
    QTest::newRow("sharing") << Ops::RoomSetSharingStateRequest << I::Sharing << QJsonObject{{"sharing", true}};
    QTest::newRow("current module") << Ops::RoomSetCurrentSharingModuleId << I::ModuleCurrent << QJsonObject{{"id", "77"}};
    QTest::newRow("layout") << Ops::RoomSynchronizeLayout << I::Layout
                            << QJsonObject{{"syncing", true}, {"mode", 2}, {"speaker", "u2"}};
    QTest::newRow("mute") << Ops::UsersSetMemberMute << I::Mute << QJsonObject{{"user", "u2"}, {"mute", true}};
    QTest::newRow("camera") << Ops::UsersEnableMemberVideo << I::Video << QJsonObject{{"user", "u2"}, {"enable", true}};
    QTest::newRow("permissions") << Ops::UsersSetMemberPermissions << I::Permissions
                                 << QJsonObject{{"user", "u2"}, {"permissions", 3}};
    QTest::newRow("admit") << Ops::UserSetWaitStateToRemote << I::Admit << QJsonObject{{"user", "u2"}, {"wait", true}};
    QTest::newRow("module create") << Ops::ModuleCreate << I::ModuleCreate
                                   << QJsonObject{{"params", QJsonObject{{"module_type", 1002}}}, {"delete_flag", 1}, {"unique_flag", 0}};
    QTest::newRow("module destroy") << Ops::ModuleDestroy << I::ModuleDestroy << QJsonObject{{"id", "77"}};
    QTest::newRow("module move") << Ops::ModuleMove << I::ModuleSet << property(kKivoSharingModulePosition);
    QTest::newRow("module resize") << Ops::ModuleResize << I::ModuleSet << property(kKivoSharingModuleSize);
    QTest::newRow("module z-order") << Ops::ModuleSetZOrder << I::ModuleSet << property(kKivoSharingModuleZOrder);
    QTest::newRow("module visible") << Ops::ModuleSetVisible << I::ModuleSet << property(kKivoSharingModuleVisible);
    QTest::newRow("module enable") << Ops::ModuleSetEnable << I::ModuleSet << property(kKivoSharingModuleEnable);
    QTest::newRow("module window state") << Ops::ModuleSetWindowState << I::ModuleSet << property(kKivoSharingModuleWindowState);
    QTest::newRow("module reserved") << Ops::ModuleSetReserved << I::ModuleSet << property(kKivoSharingModuleReserved);
    QTest::newRow("module content") << Ops::ModuleSetContent << I::ModuleSet << property(kKivoSharingModuleContent);
    QTest::newRow("chat") << Ops::ChatSend << I::Chat << QJsonObject{{"text", "hello"}};
    QTest::newRow("chat history") << Ops::ChatGetHistory << I::ChatHistory << QJsonObject{{"after", 1}, {"count", 1}};
    QTest::newRow("command") << Ops::CommandSend << I::Command << QJsonObject{{"to", QJsonArray{"u2"}}, {"content", "{}"}};
    QTest::newRow("canvas put") << Ops::CanvasPutItem << I::CanvasPut
                                << QJsonObject{{"canvas", "canvas-1"}, {"item", QJsonObject{{"id", "i1"}}}};
    QTest::newRow("canvas remove") << Ops::CanvasRemoveItem << I::CanvasRemove << QJsonObject{{"canvas", "canvas-1"}, {"id", "i1"}};
    QTest::newRow("canvas clear") << Ops::CanvasClearItems << I::CanvasClear << QJsonObject{{"canvas", "canvas-1"}};
    QTest::newRow("canvas read") << Ops::CanvasGetItems << I::CanvasGet << QJsonObject{{"canvas", "canvas-1"}};
}

// Each operation the room service serves, made as its call: it reaches the room service once,
// as its intent, carrying that call's fields in the room service's words.
void TestKivoRoomOperations::eachIntentCarriesItsCallsFields()
{
    QFETCH(Ops::Operation, op);
    QFETCH(RiloRoomProtocol::Intent, intent);
    QFETCH(QJsonObject, args);
    QCOMPARE(Ops::servedBy(op), Ops::Served::RoomService);
    const quint64 module = addModule();
    QCOMPARE(module, quint64(77));
    QObject context;
    if (Ops::isRequest(op)) {
        int error = -1;
        QVERIFY(KivoEngineCalls::start(&context, callOf(op, module), [&](const KivoEngineAnswer &answer) {
            error = answer.error;
        }) != 0);
        QTRY_COMPARE(error, 0);
    } else {
        KivoEngineCalls::record(callOf(op, module));
        waitForALastLine();
        m_service.calls.removeLast();
        m_service.requests.removeLast();
    }
    QCOMPARE(m_service.intents(), QStringList{RiloRoomProtocol::name(intent)});
    QCOMPARE(m_service.argsOf(0), args);
}

void TestKivoRoomOperations::aCallThatDoesNotFitItsOperationIsRefused_data()
{
    QTest::addColumn<Ops::Call>("call");
    QTest::addColumn<bool>("request");
    QTest::addColumn<QString>("why");
    Ops::Call missing = Ops::usersSetMemberMute(QStringLiteral("u2"), true);
    missing.fields.remove(QStringLiteral("mute"));
    QTest::newRow("a field missing") << missing << true << "field mute missing";
    Ops::Call wrong = Ops::usersSetMemberMute(QStringLiteral("u2"), true);
    wrong.fields.insert(QStringLiteral("mute"), QStringLiteral("yes"));
    QTest::newRow("a field of another kind") << wrong << true << "field mute is a QString";
    Ops::Call number = Ops::moduleDestroy(77);
    number.fields.insert(QStringLiteral("id"), 77);
    QTest::newRow("a number of another kind") << number << true << "field id is a int";
    Ops::Call more = Ops::chatSend(1, 1, QStringLiteral("hello"));
    more.fields.insert(QStringLiteral("to"), QStringList{QStringLiteral("u2")});
    QTest::newRow("a field the operation has not") << more << true << "field to unknown";
    Ops::Call notice = Ops::roomSetSharingState(true);
    notice.fields.insert(QStringLiteral("sharing"), 1);
    QTest::newRow("a notice") << notice << false << "field sharing is a int";
    Ops::Call none = Ops::usersSetMemberMute(QStringLiteral("u2"), true);
    none.operation = Ops::OperationCount;
    QTest::newRow("no operation, as a request") << none << true << "no operation of the engine";
    QTest::newRow("no operation, as a notice") << none << false << "no operation of the engine";
}

// Such a call is refused where it is made (a request returns 0 and is never answered), named in
// the log, and reaches neither the room service nor anything here.
void TestKivoRoomOperations::aCallThatDoesNotFitItsOperationIsRefused()
{
    QFETCH(Ops::Call, call);
    QFETCH(bool, request);
    QFETCH(QString, why);
    QCOMPARE(Ops::misfit(call), why);
    addModule();
    KivoLogCapture log;
    bool answered = false;
    QObject context;
    if (request)
        QCOMPARE(KivoEngineCalls::start(&context, call, [&](const KivoEngineAnswer &) { answered = true; }), 0u);
    else
        KivoEngineCalls::record(call);
    QVERIFY2(log.contains(Ops::name(call.operation) + QStringLiteral(" refused: ") + why), qPrintable(log.lines().join('\n')));
    waitForALastLine();
    QVERIFY(!answered);
    QCOMPARE(m_service.intents(), QStringList{RiloRoomProtocol::name(RiloRoomProtocol::Intent::Chat)});
}

void TestKivoRoomOperations::anOperationWithoutARouteIsAnError_data()
{
    QTest::addColumn<Ops::Call>("call");
    // A removal that names nobody: no intent to carry.
    QTest::newRow("removal of nobody") << Ops::managerKickoutMember({});
    // A room control the room service takes in no other way than through its own intent.
    QTest::newRow("room control other than the end")
        << Ops::managerSetRoomControl(QStringLiteral("r1"), kKivoRoomControlLockFlag, true);
}

void TestKivoRoomOperations::anOperationWithoutARouteIsAnError()
{
    QFETCH(Ops::Call, call);
    KivoLogCapture log;
    const auto room = m_f->room();
    QVERIFY(room);
    const bool locked = room->isLocked();
    int error = 0;
    bool answered = false;
    QObject context;
    if (call.operation == Ops::ManagerSetRoomControl) {
        // Through the room manager as a caller would use it: its completion gets the error.
        QVERIFY(m_f->manager()->setRoomControl(QStringLiteral("r1"), kKivoRoomControlLockFlag, !locked, [&](int code) {
            answered = true;
            error = code;
        }));
    } else {
        QVERIFY(KivoEngineCalls::start(&context, call, [&](const KivoEngineAnswer &answer) {
            answered = true;
            error = answer.error;
        }) != 0);
    }
    QTRY_VERIFY(answered);
    QCOMPARE(error, Ops::kUnroutedError);
    QVERIFY2(log.contains(Ops::name(call.operation) + QStringLiteral(" has no way to the room service")),
             qPrintable(log.lines().join('\n')));
    // Nothing reached the server, and nothing changed here: a later intent is the first one.
    waitForALastLine();
    QCOMPARE(m_service.intents(), QStringList{RiloRoomProtocol::name(Ops::intent(Ops::ChatSend))});
    QCOMPARE(room->isLocked(), locked);
}

void TestKivoRoomOperations::theChatHistoryIsTheServers()
{
    KivoMessageInterface *chat = m_f->engine->messageInterface();
    QSignalSpy received(chat, &KivoMessageInterface::receive);
    // The latest page, then the one before it: each is the server's, in the order of the ids.
    m_service.history = QJsonArray{chatLine(5, QStringLiteral("five")), chatLine(6, QStringLiteral("six"))};
    chat->getHistory(0, 2, false);
    QTRY_COMPARE(received.size(), 1);
    m_service.history = QJsonArray{chatLine(3, QStringLiteral("three")), chatLine(4, QStringLiteral("four"))};
    chat->getHistory(5, 2, false);
    QTRY_COMPARE(received.size(), 2);
    QCOMPARE(m_service.intents(), (QStringList{QStringLiteral("room_chat_history"), QStringLiteral("room_chat_history")}));
    QCOMPARE(m_service.argsOf(0).value(QStringLiteral("before")).toInt(), 0);
    QCOMPARE(m_service.argsOf(0).value(QStringLiteral("count")).toInt(), 2);
    QCOMPARE(m_service.argsOf(1).value(QStringLiteral("before")).toInt(), 5);
    const auto texts = [](const QVector<QSharedPointer<KivoMessageModelQt>> &list) {
        QStringList out;
        for (const auto &m : list)
            out << m.staticCast<KivoTextMessageModel>()->text();
        return out;
    };
    QVERIFY(received.at(0).at(0).toBool());
    QCOMPARE(texts(received.at(0).at(1).value<QVector<QSharedPointer<KivoMessageModelQt>>>()),
             (QStringList{QStringLiteral("five"), QStringLiteral("six")}));
    QCOMPARE(texts(received.at(1).at(1).value<QVector<QSharedPointer<KivoMessageModelQt>>>()),
             (QStringList{QStringLiteral("three"), QStringLiteral("four")}));
    QCOMPARE(texts(chat->storedMessages()),
             (QStringList{QStringLiteral("three"), QStringLiteral("four"), QStringLiteral("five"), QStringLiteral("six")}));
}

void TestKivoRoomOperations::theOwnLineIsTheRoomsOnce_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<int>("serverError");
    QTest::newRow("event, then answer") << "before" << 0;
    QTest::newRow("answer, then event") << "after" << 0;
    QTest::newRow("refused") << "before" << int(RiloRoomProtocol::NoPermission);
}

// The sender learns the line's id and time from the answer; the chat keeps the line as the room
// tells it (with the room's name for its member), once, and does not announce it as a line of
// another member (the chat window shows its own line as it sent it). A refused line is told as
// failed and kept nowhere.
void TestKivoRoomOperations::theOwnLineIsTheRoomsOnce()
{
    QFETCH(QString, order);
    QFETCH(int, serverError);
    KivoMessageInterface *chat = m_f->engine->messageInterface();
    m_service.self = m_f->manager()->currentUser()->id();
    m_service.chatEvent = order;
    if (serverError != 0)
        m_service.refuse.insert(QStringLiteral("room_chat"), serverError);
    QSignalSpy received(chat, &KivoMessageInterface::receive);
    QStringList results;
    QVERIFY(chat->send(KivoMessageTypeText, KivoMessageCategoryUser, QStringLiteral("hello"),
                       [&](uint, int code, bool big, QString id, qint64 time) {
        results << QStringLiteral("error=%1 big=%2 id=%3 time=%4").arg(code).arg(big).arg(id).arg(code == 0 ? time : 0);
    }) != 0);
    const auto kept = [&] {
        QStringList lines;
        for (const auto &m : chat->storedMessages())
            lines << QStringLiteral("%1 %2 %3 %4 %5")
                         .arg(m->id())
                         .arg(m->userId(), m->userName(), m.staticCast<KivoTextMessageModel>()->text())
                         .arg(m->time());
        return lines;
    };
    QTRY_VERIFY(!results.isEmpty());
    if (serverError != 0) {
        // Asked once more, and answered: by then nothing else of the first could still come.
        waitForALastLine();
        QCOMPARE(results, QStringList{QStringLiteral("error=%1 big=0 id= time=0").arg(serverError)});
        QCOMPARE(kept(), QStringList());
        QCOMPARE(received.count(), 0);
        return;
    }
    QTRY_VERIFY(!kept().isEmpty());
    QCOMPARE(results, QStringList{QStringLiteral("error=0 big=0 id=9 time=1000")});
    QCOMPARE(kept(), QStringList{QStringLiteral("9 %1 Me at the room hello 1000").arg(m_service.self)});
    QCOMPARE(received.count(), 0);
}

// A canvas the server sends in pages reaches the engine whole, in order; one that changed
// between its pages is read again from the start.
void TestKivoRoomOperations::aLargeCanvasIsReadInPages()
{
    for (int i = 0; i < 7; ++i)
        m_service.canvas.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("i%1").arg(i)}});
    m_service.pageItems = 2;
    m_service.changeAtPage = 2;
    QStringList ids;
    int error = -1;
    bool answered = false;
    m_f->engine->canvasItemManager()->getItems(QStringLiteral("canvas-1"), [&](uint, int code, QList<QVariantMap> items) {
        error = code;
        for (const QVariantMap &item : items)
            ids << item.value(QStringLiteral("id")).toString();
        answered = true;
    });
    QTRY_VERIFY(answered);
    QCOMPARE(error, 0);
    QCOMPARE(ids, (QStringList{"i0", "i2", "i3", "i4", "i5", "i6"}));
    QList<int> from;
    for (int i = 0; i < m_service.intents().size(); ++i)
        from << m_service.argsOf(i).value(QStringLiteral("from")).toInt();
    const QString get = QStringLiteral("room_canvas_get");
    QCOMPARE(m_service.intents(), (QStringList{get, get, get, get, get}));
    QCOMPARE(from, (QList<int>{0, 2, 0, 2, 4}));
}

void TestKivoRoomOperations::theServersAnswerStandsOverAStaleCopy_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("serverError");
    for (const char *action : {"mute", "camera", "command", "chat", "lock", "kick"}) {
        QTest::addRow("%s accepted", action) << QString::fromLatin1(action) << 0;
        QTest::addRow("%s refused", action) << QString::fromLatin1(action) << int(RiloRoomProtocol::NoPermission);
    }
}

// This client's copy of the room lags behind the server's: it still holds the own member as an
// attendee in a room without chat, and knows nothing of member u9 who joined meanwhile (to be
// muted, its camera switched off, sent a command or removed). Its room
// core would refuse every one of these intents; the server's answer is the outcome all the same,
// and each intent reaches the server once, whatever it answers.
void TestKivoRoomOperations::theServersAnswerStandsOverAStaleCopy()
{
    QFETCH(QString, action);
    QFETCH(int, serverError);
    const auto room = m_f->room();
    QVERIFY(room);
    m_f->manager()->applyMemberState(m_f->manager()->currentUser(), {{QStringLiteral("role"), KivoUserRoleAttendee}});
    room->applyRoomState({{QStringLiteral("allow_control_chat"), false}});
    QCOMPARE(m_f->manager()->currentUser()->role(), int(KivoUserRoleAttendee));
    const QString member = QStringLiteral("u9");
    QVERIFY(!room->queryMember(member));
    const QMap<QString, RiloRoomProtocol::Intent> intents{{QStringLiteral("mute"), RiloRoomProtocol::Intent::Mute},
                                                         {QStringLiteral("camera"), RiloRoomProtocol::Intent::Video},
                                                         {QStringLiteral("command"), RiloRoomProtocol::Intent::Command},
                                                         {QStringLiteral("chat"), RiloRoomProtocol::Intent::Chat},
                                                         {QStringLiteral("lock"), RiloRoomProtocol::Intent::Control},
                                                         {QStringLiteral("kick"), RiloRoomProtocol::Intent::Kick}};
    const QString wire = RiloRoomProtocol::name(intents.value(action));
    m_service.self = m_f->manager()->currentUser()->id();
    if (serverError != 0)
        m_service.refuse.insert(wire, serverError);
    bool answered = false;
    int error = -1;
    const auto done = [&](int code) {
        answered = true;
        error = code;
    };
    QObject scope;
    if (action == QLatin1String("mute")) {
        QVERIFY(m_f->engine->userInterface()->setMemberMute(member, true, [&](int code, QString, QVariant) { done(code); }));
    } else if (action == QLatin1String("camera")) {
        QVERIFY(m_f->engine->userInterface()->enableMemberVideo(member, false, [&](int code, QString, QVariant) { done(code); }));
    } else if (action == QLatin1String("command")) {
        QVERIFY(m_f->engine->customCommandInterface()->send({TargetUser{member, QStringLiteral("Nine")}}, QStringLiteral("{}"),
                                                            [&](uint, int code) { done(code); }) != 0);
    } else if (action == QLatin1String("chat")) {
        m_f->engine->messageInterface()->send(KivoMessageTypeText, KivoMessageCategoryUser, QStringLiteral("hello"),
                                              [&](uint, int code, bool, QString, qint64) { done(code); });
    } else if (action == QLatin1String("kick")) {
        QVERIFY(m_f->manager()->kickoutMember({member}, [&](int code, QString, QVariant) { done(code); }));
    } else {
        connect(room.data(), &KivoRoomModelQt::roomLockFailed, &scope, [&](bool, int code) { done(code); });
        connect(room.data(), &KivoRoomModelQt::roomLockStatusChanged, &scope, [&](bool) { done(0); });
        room->action(kKivoRoomControlLockFlag)->trigger();
    }
    QTRY_VERIFY(answered);
    QCOMPARE(error, serverError);
    QCOMPARE(m_service.intents(), QStringList{wire});
    if (action == QLatin1String("lock"))
        QCOMPARE(room->isLocked(), serverError == 0);
}

void TestKivoRoomOperations::theTestFaceLeavesTheServersRoomAlone_data()
{
    QTest::addColumn<QString>("injection");
    for (const char *injection : {"a member joins", "a member's state", "a member's role", "a module made",
                                  "a module changed", "a module removed", "the lock", "the current module",
                                  "the sharing state", "the layout", "a drawing"})
        QTest::newRow(injection) << QString::fromLatin1(injection);
}

// What the test face would play as another member of the embedded room is refused where the room
// is kept at the server: nothing of the engine's models changes, nothing reaches the server.
void TestKivoRoomOperations::theTestFaceLeavesTheServersRoomAlone()
{
    QFETCH(QString, injection);
    const quint64 module = addModule();
    QVERIFY(module != 0);
    m_service.forget();
    const auto room = m_f->room();
    QVERIFY(room);
    const QString self = m_f->manager()->currentUser()->id();
    const QString canvas = QStringLiteral("canvas-1");
    KivoSharingModuleManager *modules = m_f->engine->sharingModuleManager();
    const auto models = [&] {
        QStringList lines;
        for (int i = 0; i < room->memberListCount(); ++i)
            if (const UserModel m = room->memberAt(i))
                lines << QStringLiteral("%1 role=%2 permissions=%3").arg(m->id()).arg(m->role()).arg(m->permissions());
        QStringList shared;
        for (const SharingModuleModel &m : modules->enumModuleList(kKivoSharingModuleTypeCourseware))
            shared << QStringLiteral("%1@%2,%3").arg(m->id()).arg(m->params().value(kKivoSharingModulePosition).toPoint().x())
                          .arg(m->params().value(kKivoSharingModulePosition).toPoint().y());
        const KivoRemoteLayoutModeState layout = room->remoteLayoutModeState();
        lines << QStringLiteral("locked=%1 current=%2 sharing=%3 layout=%4 modules=%5 drawing=%6")
                     .arg(room->isLocked())
                     .arg(room->currentSharingModuleId())
                     .arg(room->sharingState())
                     .arg(layout.syncing)
                     .arg(shared.join(QLatin1Char(',')))
                     .arg(m_f->engine->canvasItemManager()->storedItems(canvas).size());
        return lines;
    };
    const QStringList before = models();
    KivoRoomEngineTesting *face = m_f->testing;
    bool refused = true;
    if (injection == QLatin1String("a member joins"))
        refused = !face->addMember(QStringLiteral("u5"), QStringLiteral("Five"));
    else if (injection == QLatin1String("a member's state"))
        refused = !face->setMemberState(self, {{QStringLiteral("permissions"), 3}});
    else if (injection == QLatin1String("a member's role"))
        refused = !face->changeRole(self, KivoUserRoleAttendee);
    else if (injection == QLatin1String("a module made"))
        refused = face->injectModuleAdded({{kKivoSharingModuleType, kKivoSharingModuleTypeCourseware}}, QStringLiteral("u2")) == 0;
    else if (injection == QLatin1String("a module changed"))
        refused = !face->injectModuleChanged(module, kKivoSharingModulePosition, QPoint(5, 6));
    else if (injection == QLatin1String("a module removed"))
        refused = !face->injectModuleRemoved(module);
    else if (injection == QLatin1String("the lock"))
        face->injectLock(!room->isLocked());
    else if (injection == QLatin1String("the current module"))
        face->injectCurrentModule(QString::number(module), QStringLiteral("u2"), QStringLiteral("Two"));
    else if (injection == QLatin1String("the sharing state"))
        face->injectSharingState(true);
    else if (injection == QLatin1String("the layout"))
        face->injectLayoutSync(true, 2, QStringLiteral("u2"), QStringLiteral("u2"));
    else
        refused = !face->injectCanvasItems(canvas, {{{QStringLiteral("id"), QStringLiteral("x")}}});
    QVERIFY(refused);
    // Whatever it sent would be there once a later request is answered.
    waitForALastLine();
    QCOMPARE(models(), before);
    QCOMPARE(m_service.intents(), QStringList{QStringLiteral("room_chat")});
}

QTEST_MAIN(TestKivoRoomOperations)
#include "tst_kivoroomoperations.moc"
