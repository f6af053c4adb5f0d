// The table of the room engine's operations against the remote room, with a scripted room
// service on 127.0.0.1 (the data-collection library's remote connection to a WebSocket server of
// the test's own): every operation the room service serves reaches it as its intent, and only
// those; an operation without a way to the room service is answered with an error and named in
// the log, and nothing of it is done on this client; the chat's history is the server's; the
// server's answer is the outcome, whatever this client's copy of the room says.
#include "platform/kivoappdc/kivoappdcremote.h"
#include "platform/kivoroomengine/kivocanvasitemmanager.h"
#include "platform/kivoroomengine/kivoenginecalls.h"
#include "platform/kivoroomengine/kivomessageinterface.h"
#include "platform/kivoroomengine/kivocustomcommandinterface.h"
#include "platform/kivoroomengine/kivoroomoperations.h"
#include "platform/kivoroomengine/kivouserinterface.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivotextmessagemodel.h"
#include "tests/platform/kivoroomengine/kivoroomenginefixture.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoscriptedwireserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

namespace roomoperations {

using Ops = KivoRoomOperations;

// A room service that takes every intent, keeps it, and answers as the room service does when
// it agrees.
class ScriptedRoomService : public KivoScriptedWireServer
{
public:
    ScriptedRoomService()
    {
        handler = [this](QWebSocket *, const QString &call, const QJsonArray &args) {
            return recordOf(call, args.at(0).toObject());
        };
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
    }

    // The intents refused, by name, with their code.
    QHash<QString, int> refuse;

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
    void anOperationWithoutARouteIsAnError_data();
    void anOperationWithoutARouteIsAnError();
    void theChatHistoryIsTheServers();
    void aLargeCanvasIsReadInPages();
    void theServersAnswerStandsOverAStaleCopy_data();
    void theServersAnswerStandsOverAStaleCopy();

private:
    // The arguments an operation is walked with: what the remote room needs to carry it (the
    // end of the meeting, the own choice of a module, a module it has, another member).
    QVariantList argsOf(Ops::Operation op, quint64 module) const;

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
    m_f = std::make_unique<KivoRoomEngineFixture>();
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
    const QStringList names = Ops::names();
    QCOMPARE(names.size(), int(Ops::OperationCount));
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
    for (int i = 0; i < Ops::OperationCount; ++i) {
        const auto op = Ops::Operation(i);
        QCOMPARE(Ops::find(Ops::name(op)), op);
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
    }
    QCOMPARE(Ops::find(QStringLiteral("KivoRoomManager::noSuchOperation")), Ops::NoOperation);
    QCOMPARE(Ops::servedBy(QStringLiteral("KivoRoomManager::noSuchOperation")), Ops::Served::Unknown);
}

QVariantList TestKivoRoomOperations::argsOf(Ops::Operation op, quint64 module) const
{
    switch (op) {
    case Ops::ManagerSetRoomControl:
        return {QStringLiteral("r1"), kKivoRoomControlEndFlag, true};
    case Ops::ManagerKickoutMember:
        return {QStringList{QStringLiteral("u2")}};
    case Ops::ManagerSetAssistantHost:
        return {QStringLiteral("r1"), QStringLiteral("u2"), QStringLiteral("Two"), true};
    case Ops::RoomSetCurrentSharingModuleId:
        return {QString::number(module), true};
    case Ops::ManagerEnter:
    case Ops::ManagerEnterWithToken:
        return {QStringLiteral("r1"), QStringLiteral("me"), KivoUserRoleHost};
    default:
        break;
    }
    const QString name = Ops::name(op);
    if (name.startsWith(QLatin1String("KivoSharingModuleManager::")))
        return {module, 1};
    if (name.startsWith(QLatin1String("KivoCanvasItemManager::")))
        return {QStringLiteral("canvas-1"), QVariantMap{{QStringLiteral("id"), QStringLiteral("i1")}}};
    if (name.startsWith(QLatin1String("KivoMessageInterface::")))
        return {1, 1, QStringLiteral("hello")};
    return {QStringLiteral("u2"), true};
}

void TestKivoRoomOperations::theWholeTableAgainstTheRemoteRoom()
{
    // A module the room has (from another member), for the module operations to name.
    KivoSharingModuleManager *modules = m_f->engine->sharingModuleManager();
    const quint64 module = modules->addRemoteModule(
        {{kKivoSharingModuleId, quint64(77)}, {kKivoSharingModuleType, kKivoSharingModuleTypeCourseware}},
        QStringLiteral("u2"));
    QVERIFY(modules->queryModule(module));
    QStringList expected;
    QObject context;
    for (int i = 0; i < Ops::OperationCount; ++i) {
        const auto op = Ops::Operation(i);
        const QString name = Ops::name(op);
        const bool served = Ops::servedBy(op) == Ops::Served::RoomService;
        if (served)
            expected << RiloRoomProtocol::name(Ops::intent(op));
        if (!Ops::isRequest(op)) {
            KivoEngineCalls::record(name, argsOf(op, module));
            continue;
        }
        bool answered = false;
        int error = -1;
        KivoEngineCalls::start(&context, name, argsOf(op, module), [&](const KivoEngineAnswer &answer) {
            answered = true;
            error = answer.error;
        });
        QTRY_VERIFY2(answered, qPrintable(name));
        QVERIFY2(error == 0, qPrintable(QStringLiteral("%1: %2").arg(name).arg(error)));
        // A request the room service serves is answered by it: its intent is there by then.
        if (served)
            QVERIFY2(m_service.intents() == expected,
                     qPrintable(name + QStringLiteral(": ") + m_service.intents().join(QLatin1Char(','))));
    }
    // The last notices are there once a last request is answered (one connection, in order):
    // the room service got the intents of its operations, in the table's order, and nothing else.
    bool answered = false;
    KivoEngineCalls::start(&context, Ops::name(Ops::ChatSend), {1, 1, QStringLiteral("last")},
                           [&](const KivoEngineAnswer &) { answered = true; });
    expected << RiloRoomProtocol::name(Ops::intent(Ops::ChatSend));
    QTRY_VERIFY(answered);
    QCOMPARE(m_service.intents(), expected);
    // What the intents carry, for a few that take their values from the operation's arguments.
    const int end = expected.indexOf(QStringLiteral("room_end"));
    QVERIFY(end >= 0);
    const int kick = expected.indexOf(QStringLiteral("room_kick"));
    QCOMPARE(m_service.argsOf(kick).value(QStringLiteral("user")).toString(), QStringLiteral("u2"));
    const int current = expected.indexOf(QStringLiteral("room_module_current"));
    QCOMPARE(m_service.argsOf(current).value(QStringLiteral("id")).toString(), QString::number(module));
    const int destroy = expected.indexOf(QStringLiteral("room_module_destroy"));
    QCOMPARE(m_service.argsOf(destroy).value(QStringLiteral("id")).toString(), QString::number(module));
}

void TestKivoRoomOperations::anOperationWithoutARouteIsAnError_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("request");
    // A name outside the table, as a request and as a notice.
    QTest::newRow("unknown request") << QStringLiteral("KivoRoomManager::setSomethingNew") << true;
    QTest::newRow("unknown notice") << QStringLiteral("KivoRoomModelQt::somethingNew") << false;
    // A room control the room service takes in no other way than through its own intent.
    QTest::newRow("room control other than the end") << Ops::name(Ops::ManagerSetRoomControl) << true;
}

void TestKivoRoomOperations::anOperationWithoutARouteIsAnError()
{
    QFETCH(QString, operation);
    QFETCH(bool, request);
    KivoLogCapture log;
    const auto room = m_f->room();
    QVERIFY(room);
    const bool locked = room->isLocked();
    int error = 0;
    bool answered = false;
    if (request && Ops::find(operation) == Ops::ManagerSetRoomControl) {
        // Through the room manager as a caller would use it: its completion gets the error.
        QVERIFY(m_f->manager()->setRoomControl(QStringLiteral("r1"), kKivoRoomControlLockFlag, !locked, [&](int code) {
            answered = true;
            error = code;
        }));
    } else if (request) {
        QObject context;
        QVERIFY(KivoEngineCalls::start(&context, operation, {QStringLiteral("r1")}, [&](const KivoEngineAnswer &answer) {
            answered = true;
            error = answer.error;
        }) != 0);
        QTRY_VERIFY(answered);
    } else {
        KivoEngineCalls::record(operation, {QStringLiteral("r1")});
    }
    QTRY_VERIFY(!request || answered);
    if (request)
        QCOMPARE(error, Ops::kUnroutedError);
    QVERIFY2(log.contains(operation + QStringLiteral(" has no way to the room service")), qPrintable(log.lines().join('\n')));
    // Nothing reached the server, and nothing changed here: a later intent is the first one.
    bool later = false;
    QObject context;
    KivoEngineCalls::start(&context, Ops::name(Ops::ChatSend), {1, 1, QStringLiteral("after")},
                           [&](const KivoEngineAnswer &) { later = true; });
    QTRY_VERIFY(later);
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

QTEST_MAIN(TestKivoRoomOperations)
#include "tst_kivoroomoperations.moc"
