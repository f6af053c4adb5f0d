// The room engine's two faces change the room alike. The own member, the room's host, acts
// through the engine (its user interface, its room's control actions, the member models) once in
// the embedded room and once as a client of rilo-server (real sockets on 127.0.0.1); the other
// members act as members of the room (in the embedded room through the engine's test face, at
// the server as clients of their own): an attendee with its microphone and camera on, and a
// member let in, switched on and sent back to the waiting room. After each row the two engines'
// models (every member's role, microphone, camera, permissions and waiting state, the room's
// controls, the sharing modules with their ids and creators, the drawing of a canvas with each
// item's author, the chat's lines as the chat keeps them, the page of the chat's history the own
// member was answered or the ids its own lines were answered with, and the room-wide
// switches the room announced with whether they were the own member's) are the same, and show
// what the row expects.
// With a server the client decides nothing: a copy of the room that is behind (the own member
// still an attendee there, as the server made it host) neither turns an answer the server gave
// into a refusal nor sends what it refused itself.
#include "platform/kivoappdc/kivoappdcremote.h"
#include "platform/kivoroomengine/kivocanvasitemmanager.h"
#include "platform/kivoroomengine/kivoroomcore.h"
#include "platform/kivoroomengine/kivomessageinterface.h"
#include "platform/kivoroomengine/kivotextmessagemodel.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoroomengine/kivouserinterface.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "tests/platform/kivoroomengine/kivoroomenginefixture.h"
#include "tests/server/riloloopbackrooms.h"
#include "tests/support/kivoscopedtimescale.h"
#include "tests/support/kivotestwait.h"
#include "tests/support/kivotestwireclient.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using Intent = RiloRoomProtocol::Intent;

const QString kHost = QStringLiteral("1");
const QString kAttendee = QStringLiteral("3");
const QString kWaiting = QStringLiteral("4");
// Administers every meeting; comes in where a row says so.
const QString kAdministrator = QStringLiteral("6");
const QString kCanvas = QStringLiteral("board");
// How far the engine's delays and its requests' time-outs shrink (KivoRoomEngineFixture): the
// embedded face answers in the process; through rilo-server every request crosses a socket and
// keeps the program's own time-out, as a round trip on a loaded machine takes longer than a
// shrunk one.
constexpr double kEmbeddedScale = 0.01;
constexpr double kThroughServerScale = 1;

QString nameOf(const QString &id)
{
    return QStringLiteral("Member %1").arg(id);
}

QVariantMap item(const QString &id)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("kind"), QStringLiteral("line")}};
}

// A document module as a member shares it.
QJsonObject document(const QString &title)
{
    return {{kKivoSharingModuleType, int(kKivoSharingModuleTypeCourseware)}, {kKivoSharingModuleSubType, 1},
            {kKivoSharingModuleTitle, title}};
}

// The engine's models as lines: one per member ("3 role=2 muted=false video=true
// permissions=0 wait=0"), two for the controls, one for the sharing modules ("modules
// 1:Notes:3": each module's id, title and creator, oldest first), one for the sharing side
// ("sharing current=1 state=0 at=1@30,40": the current module, the sharing state and each
// module's position), one for the layout the room synchronises ("layout syncing=true mode=2
// speaker=3 by=1") and one for the canvas's drawing ("canvas a=1 b=3": each item's id and
// author, oldest first), sorted.
QStringList modelsOf(const KivoRoomModelQt &room, const KivoCanvasItemManager &canvases,
                     const KivoSharingModuleManager &modules)
{
    QStringList lines;
    for (int i = 0; i < room.memberListCount(); ++i) {
        const UserModel m = room.memberAt(i);
        if (!m)
            continue;
        lines << QStringLiteral("%1 role=%2 muted=%3 video=%4 permissions=%5 wait=%6")
                     .arg(m->id())
                     .arg(m->role())
                     .arg(m->isMuted() ? "true" : "false", m->isVideoEnabled() ? "true" : "false")
                     .arg(m->permissions())
                     .arg(m->waitState());
    }
    lines << QStringLiteral("controls locked=%1 mute_all=%2 close_all_camera=%3")
                 .arg(room.isLocked() ? "true" : "false", room.isMuted() ? "true" : "false",
                      room.isCloseAllCamera() ? "true" : "false");
    lines << QStringLiteral("attendees may switch camera=%1 microphone=%2 chat=%3")
                 .arg(room.isAllowControlCamera() ? "true" : "false", room.isAllowControlMicrophone() ? "true" : "false",
                      room.isAllowControlChat() ? "true" : "false");
    QStringList drawing{QStringLiteral("canvas")};
    for (const QVariantMap &item : canvases.storedItems(kCanvas))
        drawing << QStringLiteral("%1=%2").arg(item.value(QStringLiteral("id")).toString(),
                                               item.value(QStringLiteral("author")).toString());
    lines << drawing.join(QLatin1Char(' '));
    QStringList shared{QStringLiteral("modules")};
    for (const uint type : {kKivoSharingModuleTypeVideo, kKivoSharingModuleTypeCourseware})
        for (const SharingModuleModel &m : modules.enumModuleList(type))
            shared << QStringLiteral("%1:%2:%3").arg(m->id()).arg(m->params().value(kKivoSharingModuleTitle).toString(),
                                                      m->creatorId());
    lines << shared.join(QLatin1Char(' '));
    QStringList at;
    for (const uint type : {kKivoSharingModuleTypeVideo, kKivoSharingModuleTypeCourseware})
        for (const SharingModuleModel &m : modules.enumModuleList(type)) {
            const QPoint pos = m->params().value(kKivoSharingModulePosition).toPoint();
            at << QStringLiteral("%1@%2,%3").arg(m->id()).arg(pos.x()).arg(pos.y());
        }
    lines << QStringLiteral("sharing current=%1 state=%2 at=%3")
                 .arg(room.currentSharingModuleId())
                 .arg(room.sharingState())
                 .arg(at.join(QLatin1Char(',')));
    const KivoRemoteLayoutModeState layout = room.remoteLayoutModeState();
    lines << QStringLiteral("layout syncing=%1 mode=%2 speaker=%3 by=%4")
                 .arg(layout.syncing ? "true" : "false")
                 .arg(layout.mode)
                 .arg(layout.speakerId, layout.modifyUserId);
    lines.sort();
    return lines;
}

// One member's client of rilo-server.
class Member : public KivoTestWireClient
{
public:
    int act(Intent intent, const QJsonObject &fields)
    {
        return call(RiloRoomProtocol::name(intent), {fields.toVariantMap()}).value(QStringLiteral("error")).toInt(-1);
    }
};

} // namespace

class TestKivoRoomTwoFaces : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sameModels_data();
    void sameModels();
    void theServersAnswerStands_data();
    void theServersAnswerStands();
    void managersBesideTheHostAreAnswered_data();
    void managersBesideTheHostAreAnswered();
    void sharingWithoutRightsIsRefused_data();
    void sharingWithoutRightsIsRefused();
    void theOthersLearnTheSharingState_data();
    void theOthersLearnTheSharingState();
    void aCurrentModuleTheRoomRefusedIsTakenBack();

private:
    // The sharing state another member of the room learnt last ("on", "off", "none": it heard
    // nothing): the room's at the embedded face, the last the attendee was told at the server.
    QString sharingHeardByOthers() const;
    // The engine through the face in use, in a room of the meeting with the other members as
    // the rows begin; false when it could not be made so.
    bool prepare(const QString &room);
    // The engine through the face in use enters the meeting's room as an attendee without
    // permissions, in a room without a waiting room and with nobody else.
    bool enterAsAttendee(const QString &room);
    // What another member does, through the face in use.
    int memberActs(const QString &id, Intent intent, const QJsonObject &fields);
    // The own member's step of the row, through the engine; false when it was not sent.
    bool ownStep(const QString &step);
    bool startServer();
    // Why prepare() or startServer() failed last (for the failure's message).
    QString m_why;
    bool failed(const QString &why)
    {
        m_why = why;
        return false;
    }
    void stopServer();

    QTemporaryDir m_dir;
    RiloLoopbackRooms m_loop;
    QHash<QString, std::shared_ptr<Member>> m_members;
    std::unique_ptr<KivoRoomEngineFixture> m_f;
    bool m_remote = false;
    // The member whose client the engine is (the host unless a row says otherwise), and the
    // meeting's administrators.
    QString m_own = kHost;
    QSet<quint32> m_administrators;
    // The meeting has a waiting room (the test's).
    bool m_waitingRoom = true;
    // The meeting's configuration (the row's).
    QJsonObject m_config;
    // "history" and the texts of the last page of the chat's history the own member got, or
    // "answered" and the error and id each own line was answered with.
    QString m_page;
    // "switched" and the room-wide switches the room model announced, in their order
    // ("mute_all=true by own": the own member's switch, each announced once).
    QStringList m_switched;
};

void TestKivoRoomTwoFaces::init()
{
    QVERIFY(m_dir.isValid());
    m_own = kHost;
    m_administrators = {kAdministrator.toUInt()};
    m_waitingRoom = true;
    m_config = QJsonObject();
}

void TestKivoRoomTwoFaces::cleanup()
{
    stopServer();
}

bool TestKivoRoomTwoFaces::startServer()
{
    m_loop.make();
    const QSet<quint32> administrators = m_administrators;
    const bool waitingRoom = m_waitingRoom;
    const QJsonObject config = m_config;
    m_loop.rooms->setMeetingLookup([administrators, waitingRoom, config](const QString &meeting, RiloRoomService::Meeting *out) {
        out->id = meeting;
        out->hostId = kHost.toUInt();
        out->waitingRoom = waitingRoom;
        out->config = config;
        out->administrators = administrators;
        return true;
    });
    m_loop.rooms->setNameLookup([](quint32 member) { return nameOf(QString::number(member)); });
    QString error;
    if (!m_loop.server->start(&error))
        return failed(QStringLiteral("the server did not start: %1").arg(error));
    // The own client presents its member's session.
    QFile session(m_dir.filePath(QStringLiteral("server-session")));
    if (!session.open(QIODevice::WriteOnly | QIODevice::Truncate) || session.write(QStringLiteral("member-%1").arg(m_own).toUtf8()) <= 0)
        return failed(QStringLiteral("the session file cannot be written"));
    session.close();
    KivoAppDCRemote::setServerUrl(m_loop.server->url().toString());
    // The library's time-outs are the program's while it connects: an engine of a row before
    // left its shrunk ones, shorter than a first connection takes on a loaded machine.
    const KivoScopedTimeScale programsTime(kivoTestTimeScale(1));
    KivoAppDCRemote::start(m_dir.path());
    // The connection is up once a request of the library comes back.
    std::atomic_bool done{false};
    int answer = -1;
    QElapsedTimer asked;
    asked.start();
    std::thread t([&] {
        answer = KivoAppDCRemote::call(QStringLiteral("ping"), {}).error;
        done = true;
    });
    const bool answered = QTest::qWaitFor([&] { return done.load(); }, 30000);
    const qint64 tookMs = asked.elapsed();
    t.join();
    if (!answered || answer != 0 || !KivoAppDCRemote::active())
        return failed(QStringLiteral("the library's first ping: %1%2")
                          .arg(answered ? QStringLiteral("answered %1").arg(answer) : QStringLiteral("no answer"),
                               KivoAppDCRemote::active() ? QString() : QStringLiteral(", not connected"))
                          + QStringLiteral(" after %1 ms").arg(tookMs));
    return true;
}

void TestKivoRoomTwoFaces::stopServer()
{
    m_f.reset();
    m_members.clear();
    if (m_loop.server) {
        KivoAppDCRemote::stop();
        KivoAppDCRemote::setServerUrl(QString());
    }
    m_loop.reset();
}

int TestKivoRoomTwoFaces::memberActs(const QString &id, Intent intent, const QJsonObject &fields)
{
    if (m_remote)
        return m_members.value(id)->act(intent, fields);
    return m_f->testing->actBy(id, intent, fields);
}

bool TestKivoRoomTwoFaces::prepare(const QString &roomId)
{
    // The engine of the row before goes first: its fixture takes the test face with it, and its
    // room would leave through the new server's connection.
    m_f.reset();
    if (m_remote && !startServer())
        return false;
    m_f = std::make_unique<KivoRoomEngineFixture>(m_remote ? kThroughServerScale : kEmbeddedScale);
    m_page.clear();
    if (!m_remote) {
        m_f->testing->setRoomFacts({{"id", roomId}, {"host_id", kHost}});
        m_f->testing->setRoomSwitch(QStringLiteral("support_wait"), true);
        for (auto it = m_config.begin(); it != m_config.end(); ++it)
            m_f->testing->setRoomConfig(it.key(), it.value().toVariant());
    }
    QSignalSpy entered(m_f->manager(), &KivoRoomManager::enterResult);
    if (!m_f->manager()->enter(roomId, QStringLiteral("Weekly"), kHost, nameOf(kHost), KivoUserRoleHost)
        || !entered.wait(30000) || entered.at(0).at(0).toInt() != 0)
        return failed(QStringLiteral("the own client did not enter (%1)")
                          .arg(entered.isEmpty() ? QStringLiteral("no answer") : entered.at(0).at(0).toString()));
    const auto room = m_f->room();
    for (const QString &id : {kAttendee, kWaiting}) {
        if (m_remote) {
            auto member = std::make_shared<Member>();
            if (member->connectTo(m_loop.server->url(), QStringLiteral("member-%1").arg(id)).isEmpty()
                || member->act(Intent::Join, QJsonObject{{QStringLiteral("room"), roomId}}) != 0)
                return failed(QStringLiteral("member %1 did not join through the server").arg(id));
            m_members.insert(id, member);
        } else if (m_f->testing->joinMember(id, nameOf(id)) != 0) {
            return failed(QStringLiteral("member %1 did not join").arg(id));
        }
        // The host lets the member in; it switches its microphone and camera on.
        if (!QTest::qWaitFor([&] { return room->queryMember(id); }, 30000))
            return failed(QStringLiteral("member %1 did not reach the own room").arg(id));
        if (!room->queryMember(id)->setWaitStateToRemote(0, {}) || !QTest::qWaitFor([&] {
                return room->queryMember(id)->waitState() == 0;
            }, 30000))
            return failed(QStringLiteral("member %1 was not let in").arg(id));
        if (memberActs(id, Intent::Mute, {{"user", id}, {"mute", false}}) != 0
            || memberActs(id, Intent::Video, {{"user", id}, {"enable", true}}) != 0)
            return failed(QStringLiteral("member %1 could not switch its microphone and camera on").arg(id));
        if (!QTest::qWaitFor([&] {
                const UserModel m = room->queryMember(id);
                return m && !m->isMuted() && m->isVideoEnabled();
            }, 30000))
            return failed(QStringLiteral("member %1's microphone and camera did not show on").arg(id));
    }
    // One goes back to the waiting room with its microphone and camera on.
    if (!room->queryMember(kWaiting)->setWaitStateToRemote(1, {}))
        return failed(QStringLiteral("member %1 could not be sent back to the waiting room").arg(kWaiting));
    if (!QTest::qWaitFor([&] { return room->queryMember(kWaiting)->waitState() != 0; }, 30000))
        return failed(QStringLiteral("member %1 did not show in the waiting room").arg(kWaiting));
    return true;
}

bool TestKivoRoomTwoFaces::enterAsAttendee(const QString &roomId)
{
    m_own = kAttendee;
    m_waitingRoom = false;
    m_f.reset();
    if (m_remote && !startServer())
        return false;
    m_f = std::make_unique<KivoRoomEngineFixture>();
    if (!m_remote)
        m_f->testing->setRoomFacts({{"id", roomId}, {"host_id", kHost}});
    QSignalSpy entered(m_f->manager(), &KivoRoomManager::enterResult);
    if (!m_f->manager()->enter(roomId, QStringLiteral("Weekly"), kAttendee, nameOf(kAttendee), KivoUserRoleAttendee)
        || !entered.wait(30000) || entered.at(0).at(0).toInt() != 0)
        return failed(QStringLiteral("the attendee did not enter (%1)")
                          .arg(entered.isEmpty() ? QStringLiteral("no answer") : entered.at(0).at(0).toString()));
    return true;
}

bool TestKivoRoomTwoFaces::ownStep(const QString &step)
{
    KivoUserInterface *users = m_f->engine->userInterface();
    const auto room = m_f->room();
    if (step == QLatin1String("mute the attendee"))
        return users->setMemberMute(kAttendee, true);
    if (step == QLatin1String("camera of the attendee off"))
        return users->enableMemberVideo(kAttendee, false);
    if (step == QLatin1String("permissions of the attendee"))
        return users->setMemberPermissions(kAttendee, 5);
    if (step == QLatin1String("own microphone on"))
        return users->setMemberMute(kHost, false);
    if (step == QLatin1String("own camera on"))
        return users->enableMemberVideo(kHost, true);
    if (step == QLatin1String("mute all")) {
        room->action(kKivoRoomControlDisableAudio)->trigger();
        return true;
    }
    if (step == QLatin1String("cameras off")) {
        room->action(kKivoRoomControlEnableVideo)->trigger();
        return true;
    }
    if (step == QLatin1String("lock")) {
        room->action(kKivoRoomControlLockFlag)->trigger();
        return true;
    }
    if (step == QLatin1String("forbid chat") || step == QLatin1String("forbid microphones")) {
        // As the member list's check boxes switch them.
        emit room->action(step.endsWith(QLatin1String("chat")) ? kKivoRoomControlEnableTalk : kKivoRoomControlAllowControlAudioManually)
            ->toggled(false);
        return true;
    }
    // A room control switched, and once the room announced it, switched back.
    const QHash<QString, QPair<QString, QString>> switchedBack{
        {QStringLiteral("lock, then unlock"), {kKivoRoomControlLockFlag, kKivoRoomControlLockFlag}},
        {QStringLiteral("mute all, then unmute all"), {kKivoRoomControlDisableAudio, kKivoRoomControlEnableAudio}}};
    if (switchedBack.contains(step)) {
        room->action(switchedBack.value(step).first)->trigger();
        if (!QTest::qWaitFor([&] { return m_switched.size() == 2; }, 30000))
            return false;
        room->action(switchedBack.value(step).second)->trigger();
        return true;
    }
    if (step == QLatin1String("an administrator closes all cameras")) {
        // An administrator of the meeting comes in and closes all cameras.
        if (m_remote) {
            auto member = std::make_shared<Member>();
            if (member->connectTo(m_loop.server->url(), QStringLiteral("member-%1").arg(kAdministrator)).isEmpty()
                || member->act(Intent::Join, QJsonObject{{QStringLiteral("room"), room->id()}}) != 0)
                return false;
            m_members.insert(kAdministrator, member);
        } else if (!m_f->testing->addMember(kAdministrator, nameOf(kAdministrator), KivoUserRoleAdministrator)) {
            return false;
        }
        return QTest::qWaitFor([&] { return room->queryMember(kAdministrator); }, 30000)
            && memberActs(kAdministrator, Intent::Control, {{"key", "close_all_camera"}, {"value", true}}) == 0;
    }
    if (step == QLatin1String("own lines between a member's")) {
        // The attendee and the own member take turns; each line is kept once the room told it.
        KivoMessageInterface *chat = m_f->engine->messageInterface();
        auto answers = std::make_shared<QStringList>();
        int kept = 0;
        for (const char *text : {"one", "two", "three", "four"}) {
            const bool own = kept % 2 == 1;
            if (own ? chat->send(KivoMessageTypeText, KivoMessageCategoryUser, QString::fromLatin1(text),
                                 [answers](uint, int error, bool, QString id, qint64) {
                                     *answers << QStringLiteral("%1:%2").arg(error).arg(id);
                                 }) == 0
                    : memberActs(kAttendee, Intent::Chat, {{"text", text}}) != 0)
                return false;
            ++kept;
            if (!QTest::qWaitFor([&] { return chat->storedMessages().size() >= kept && answers->size() == kept / 2; }, 30000))
                return false;
        }
        m_page = QStringLiteral("answered ") + answers->join(QLatin1Char(' '));
        return true;
    }
    if (step.startsWith(QLatin1String("a page of the history"))) {
        // The attendee says three lines; the own member asks for a page of the history.
        KivoMessageInterface *chat = m_f->engine->messageInterface();
        for (const char *text : {"one", "two", "three"})
            if (memberActs(kAttendee, Intent::Chat, {{"text", text}}) != 0)
                return false;
        if (!QTest::qWaitFor([&] { return chat->storedMessages().size() == 3; }, 30000))
            return false;
        auto page = std::make_shared<QStringList>();
        const QMetaObject::Connection answered = connect(chat, &KivoMessageInterface::receive, this,
                                                         [page](bool history, const QVector<QSharedPointer<KivoMessageModelQt>> &lines) {
            if (!history)
                return;
            *page << QStringLiteral("history");
            for (const auto &line : lines)
                *page << line.staticCast<KivoTextMessageModel>()->text();
        });
        if (step.endsWith(QLatin1String("before the last")))
            chat->getHistory(qint64(chat->storedMessages().last()->id()), 20, false);
        else if (step.endsWith(QLatin1String("after the first")))
            chat->getHistory(qint64(chat->storedMessages().first()->id()), 1, true);
        else
            chat->getHistory(0, 2, false);
        const bool got = QTest::qWaitFor([&] { return !page->isEmpty(); }, 30000);
        disconnect(answered);
        m_page = page->join(QLatin1Char(' '));
        return got;
    }
    KivoSharingModuleManager *modules = m_f->engine->sharingModuleManager();
    const auto share = [&](const QString &title, int deleteFlag, int uniqueFlag) {
        return modules->create(document(title).toVariantMap(), deleteFlag, uniqueFlag, {}) != 0;
    };
    if (step.startsWith(QLatin1String("whiteboards to the room's limit"))) {
        // As many whiteboards as the room holds (as the meeting is configured, or by default), a
        // module whose title names no whiteboard, and one whiteboard too many; the last answer
        // comes after all the others.
        const int most = m_config.value(QStringLiteral("max_sharing_whiteboards_count")).toInt(RiloRoomSharing::kMaxWhiteboards);
        for (int n = 1; n <= most; ++n)
            if (!share(QStringLiteral("Canvas_%1").arg(n), 0, 0))
                return false;
        auto refusal = std::make_shared<int>(-1);
        return share(QStringLiteral("Canvas_notes"), 0, 0)
            && modules->create(document(QStringLiteral("Canvas_%1").arg(most + 1)).toVariantMap(), 0, 0,
                               [refusal](uint, int error, quint64, QVariant) { *refusal = error; })
            && QTest::qWaitFor([&] { return *refusal == RiloRoomProtocol::NoPermission; }, 30000);
    }
    const auto firstModule = [&] {
        return QTest::qWaitFor([&] { return modules->queryModule(1); }, 30000);
    };
    const auto attendeeMayShare = [&] {
        return users->setMemberPermissions(kAttendee, 5)
            && QTest::qWaitFor([&] { return room->queryMember(kAttendee)->permissions() == 5; }, 30000);
    };
    if (step == QLatin1String("own module moved")) {
        auto moved = std::make_shared<int>(-1);
        return share(QStringLiteral("Moved"), 0, 0) && firstModule()
            && modules->move(1, QPoint(30, 40), [moved](uint, int error, quint64, QVariant) { *moved = error; })
            && QTest::qWaitFor([&] { return *moved == 0; }, 30000);
    }
    if (step == QLatin1String("a member moves a module"))
        return share(QStringLiteral("Shared"), 0, 0) && firstModule() && attendeeMayShare()
            && memberActs(kAttendee, Intent::ModuleSet,
                          {{"id", "1"}, {"key", kKivoSharingModulePosition}, {"value", QJsonObject{{"x", 7}, {"y", 8}}}}) == 0;
    if (step == QLatin1String("own current module"))
        return share(QStringLiteral("Shown"), 0, 0) && firstModule() && room->setCurrentSharingModuleId(QStringLiteral("1"), true);
    if (step == QLatin1String("a member chooses the current module"))
        return share(QStringLiteral("Shown"), 0, 0) && firstModule() && attendeeMayShare()
            && memberActs(kAttendee, Intent::ModuleCurrent, {{"id", "1"}}) == 0;
    if (step == QLatin1String("own sharing on")) {
        auto switched = std::make_shared<int>(-1);
        return room->setSharingState(true, [switched](int error, QString, QVariant) { *switched = error; })
            && QTest::qWaitFor([&] { return *switched == 0; }, 30000);
    }
    if (step == QLatin1String("own layout")) {
        auto synced = std::make_shared<int>(-1);
        return room->synchronizeLayout(true, 2, kAttendee, kHost, QPointer<QObject>(),
                                       [synced](int error, QString, QVariant) { *synced = error; })
            && QTest::qWaitFor([&] { return *synced == 0; }, 30000);
    }
    if (step == QLatin1String("a unique module twice"))
        return share(QStringLiteral("First"), 0, 1) && share(QStringLiteral("Second"), 0, 1);
    if (step == QLatin1String("a member's module goes with it")) {
        // The attendee shares a module that goes with it; the own member shares one meanwhile.
        if (!users->setMemberPermissions(kAttendee, 5)
            || !QTest::qWaitFor([&] { return room->queryMember(kAttendee)->permissions() == 5; }, 30000)
            || memberActs(kAttendee, Intent::ModuleCreate, {{"params", document(QStringLiteral("Theirs"))}, {"delete_flag", 1}}) != 0
            || !QTest::qWaitFor([&] { return modules->hasSharingModule(); }, 30000) || !share(QStringLiteral("Own"), 0, 0)
            || !QTest::qWaitFor([&] { return modules->enumModuleList(kKivoSharingModuleTypeCourseware).size() == 2; }, 30000))
            return false;
        return memberActs(kAttendee, Intent::Leave, {}) == 0;
    }
    KivoCanvasItemManager *canvases = m_f->engine->canvasItemManager();
    if (step == QLatin1String("draw, draw again"))
        return canvases->putItem(kCanvas, item("a"), {}) && canvases->putItem(kCanvas, item("b"), {})
            && canvases->putItem(kCanvas, item("a"), {});
    if (step == QLatin1String("draw, erase"))
        return canvases->putItem(kCanvas, item("a"), {}) && canvases->putItem(kCanvas, item("b"), {})
            && canvases->removeItem(kCanvas, QStringLiteral("a"), {});
    if (step == QLatin1String("a member draws, own over it") || step == QLatin1String("a member draws, own clears")) {
        // The attendee may draw once it has a permission; its item reaches the own drawing.
        if (!users->setMemberPermissions(kAttendee, 5)
            || !QTest::qWaitFor([&] { return room->queryMember(kAttendee)->permissions() == 5; }, 30000)
            || memberActs(kAttendee, Intent::CanvasPut, {{"canvas", kCanvas}, {"item", QJsonObject::fromVariantMap(item("x"))}}) != 0
            || !QTest::qWaitFor([&] { return canvases->storedItems(kCanvas).size() == 1; }, 30000))
            return false;
        if (step.endsWith(QLatin1String("clears")))
            return canvases->clearItems(kCanvas, {});
        return canvases->putItem(kCanvas, item("y"), {}) && canvases->putItem(kCanvas, item("x"), {});
    }
    return false;
}

void TestKivoRoomTwoFaces::sameModels_data()
{
    QTest::addColumn<QString>("step");
    // Lines the models show after the step (besides what both faces show alike).
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("a member's microphone") << "mute the attendee"
                                           << QStringList{"3 role=2 muted=true video=true permissions=0 wait=0"};
    QTest::newRow("a member's camera") << "camera of the attendee off"
                                       << QStringList{"3 role=2 muted=false video=false permissions=0 wait=0"};
    QTest::newRow("a member's permissions") << "permissions of the attendee"
                                            << QStringList{"3 role=2 muted=false video=true permissions=5 wait=0"};
    QTest::newRow("own microphone") << "own microphone on" << QStringList{"1 role=1 muted=false video=false permissions=4294967295 wait=0"};
    QTest::newRow("own camera") << "own camera on" << QStringList{"1 role=1 muted=true video=true permissions=4294967295 wait=0"};
    // The member in the waiting room keeps its microphone and camera: the room's switches reach
    // the members in the meeting.
    // The own switch is announced once as the own (the answer and the room's event are one).
    QTest::newRow("mute all, one waiting") << "mute all"
                                           << QStringList{"3 role=2 muted=true video=true permissions=0 wait=0",
                                                          "4 role=2 muted=false video=true permissions=0 wait=1",
                                                          "switched mute_all=true by own"};
    QTest::newRow("cameras off, one waiting") << "cameras off"
                                              << QStringList{"3 role=2 muted=false video=false permissions=0 wait=0",
                                                             "4 role=2 muted=false video=true permissions=0 wait=1",
                                                             "switched close_all_camera=true by own"};
    QTest::newRow("lock") << "lock" << QStringList{"controls locked=true mute_all=false close_all_camera=false",
                                                   "switched locked=true by own"};
    QTest::newRow("lock, then unlock") << "lock, then unlock"
                                       << QStringList{"controls locked=false mute_all=false close_all_camera=false",
                                                      "switched locked=true by own locked=false by own"};
    QTest::newRow("forbid chat") << "forbid chat" << QStringList{"attendees may switch camera=true microphone=true chat=false"};
    QTest::newRow("forbid microphones") << "forbid microphones"
                                        << QStringList{"attendees may switch camera=true microphone=false chat=true"};
    // Another manager's switch is announced as such (to the own member, a manager, too).
    QTest::newRow("an administrator closes all cameras") << "an administrator closes all cameras"
                                                         << QStringList{"controls locked=false mute_all=false close_all_camera=true",
                                                                        "3 role=2 muted=false video=false permissions=0 wait=0",
                                                                        "switched close_all_camera=true by other"};
    QTest::newRow("mute all, then unmute all") << "mute all, then unmute all"
                                               << QStringList{"3 role=2 muted=true video=true permissions=0 wait=0",
                                                              "switched mute_all=true by own mute_all=false by own"};
    // The drawing: an item put again keeps its place; each item is its last author's.
    QTest::newRow("draw, draw again") << "draw, draw again" << QStringList{"canvas a=1 b=1"};
    QTest::newRow("draw, erase") << "draw, erase" << QStringList{"canvas b=1"};
    QTest::newRow("a member draws, own over it") << "a member draws, own over it" << QStringList{"canvas x=1 y=1"};
    QTest::newRow("a member draws, own clears") << "a member draws, own clears" << QStringList{"canvas"};
    // The sharing modules: the room gives their ids; a unique one replaces the own one of its
    // kind; a member's module made to go with it goes when it leaves.
    QStringList whiteboards{QStringLiteral("modules")};
    for (int n = 1; n <= RiloRoomSharing::kMaxWhiteboards; ++n)
        whiteboards << QStringLiteral("%1:Canvas_%1:1").arg(n);
    whiteboards << QStringLiteral("%1:Canvas_notes:1").arg(RiloRoomSharing::kMaxWhiteboards + 1);
    QTest::newRow("whiteboards to the room's limit") << "whiteboards to the room's limit"
                                                     << QStringList{whiteboards.join(QLatin1Char(' '))};
    QTest::newRow("whiteboards to the meeting's limit of two") << "whiteboards to the room's limit of two"
                                                               << QStringList{"modules 1:Canvas_1:1 2:Canvas_2:1 3:Canvas_notes:1"};
    // The chat's history: the room gives the page.
    QTest::newRow("history, the latest") << "a page of the history" << QStringList{"history two three"};
    QTest::newRow("history, before the last") << "a page of the history before the last" << QStringList{"history one two"};
    QTest::newRow("history, after the first") << "a page of the history after the first" << QStringList{"history two"};
    // The own lines: answered with the room's ids, kept once each, in the room's order.
    QTest::newRow("own lines between a member's") << "own lines between a member's"
                                                  << QStringList{"chat 1:one:3 2:two:1 3:three:3 4:four:1", "answered 0:2 0:4"};
    QTest::newRow("a unique module twice") << "a unique module twice" << QStringList{"modules 2:Second:1"};
    QTest::newRow("a member's module goes with it") << "a member's module goes with it" << QStringList{"modules 2:Own:1"};
    // A module's properties, the current module and the sharing state, the own member's and
    // another member's.
    QTest::newRow("own module moved") << "own module moved" << QStringList{"sharing current= state=0 at=1@30,40"};
    QTest::newRow("a member moves a module") << "a member moves a module" << QStringList{"sharing current= state=0 at=1@7,8"};
    QTest::newRow("own current module") << "own current module" << QStringList{"sharing current=1 state=0 at=1@0,0"};
    QTest::newRow("a member's current module") << "a member chooses the current module"
                                               << QStringList{"sharing current=1 state=0 at=1@0,0"};
    QTest::newRow("own sharing on") << "own sharing on" << QStringList{"sharing current= state=1 at="};
    QTest::newRow("own layout") << "own layout" << QStringList{"layout syncing=true mode=2 speaker=3 by=1"};
}

void TestKivoRoomTwoFaces::sameModels()
{
    QFETCH(QString, step);
    QFETCH(QStringList, expected);
    if (step.endsWith(QLatin1String("limit of two")))
        m_config = QJsonObject{{QStringLiteral("max_sharing_whiteboards_count"), 2}};
    QStringList faces[2];
    for (const bool remote : {false, true}) {
        m_remote = remote;
        const char *face = remote ? "through rilo-server" : "embedded";
        QVERIFY2(prepare(QStringLiteral("faces-%1").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))),
                 qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(face), m_why)));
        const auto room = m_f->room();
        m_switched = QStringList{QStringLiteral("switched")};
        QObject scope;
        const auto switched = [this](const char *control, bool value, bool own) {
            m_switched << QStringLiteral("%1=%2 by %3")
                              .arg(QLatin1String(control), value ? QStringLiteral("true") : QStringLiteral("false"),
                                   own ? QStringLiteral("own") : QStringLiteral("other"));
        };
        connect(room.data(), &KivoRoomModelQt::roomLockChanged, &scope, [=](bool locked, bool own) { switched("locked", locked, own); });
        connect(room.data(), &KivoRoomModelQt::closeAllMicrphoneTriggered, &scope, [=](bool own) { switched("mute_all", true, own); });
        connect(room.data(), &KivoRoomModelQt::openAllMicrphoneTriggered, &scope, [=](bool own) { switched("mute_all", false, own); });
        connect(room.data(), &KivoRoomModelQt::closeAllCameraTriggered, &scope,
                [=](bool own) { switched("close_all_camera", true, own); });
        const auto models = [&] {
            QStringList chat{QStringLiteral("chat")};
            for (const auto &line : m_f->engine->messageInterface()->storedMessages())
                chat << QStringLiteral("%1:%2:%3").arg(line->id()).arg(line.staticCast<KivoTextMessageModel>()->text(), line->userId());
            return modelsOf(*room, *m_f->engine->canvasItemManager(), *m_f->engine->sharingModuleManager())
                << chat.join(QLatin1Char(' ')) << m_page << m_switched.join(QLatin1Char(' '));
        };
        QVERIFY2(ownStep(step), face);
        const bool shown = QTest::qWaitFor([&] {
            const QStringList now = models();
            for (const QString &line : expected)
                if (!now.contains(line))
                    return false;
            return true;
        }, 30000);
        faces[remote ? 1 : 0] = models();
        QVERIFY2(shown, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(face), faces[remote ? 1 : 0].join(QLatin1String("; ")))));
        stopServer();
        KivoRoomEngineTesting::destroy();
        // The embedded room's drawing outlives its engine; the other face starts without it.
        KivoRoomEngineTesting::forgetCanvasItems();
    }
    QCOMPARE(faces[0], faces[1]);
}

void TestKivoRoomTwoFaces::theServersAnswerStands_data()
{
    QTest::addColumn<QString>("step");
    // The answer the own member is given (-1: the call was not made at all).
    QTest::addColumn<int>("answer");
    // Lines the models show afterwards.
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("a member let in") << "admit the waiting member" << 0
                                     << QStringList{"4 role=2 muted=false video=true permissions=0 wait=0"};
    QTest::newRow("a member's microphone") << "mute the attendee" << 0
                                           << QStringList{"3 role=2 muted=true video=true permissions=0 wait=0"};
    QTest::newRow("the lock") << "lock" << 0 << QStringList{"controls locked=true mute_all=false close_all_camera=false"};
    // Refused before it was made (another room): the attendee stays one at the server, which
    // tells the own member of every change (the microphone that follows shows it had the chance).
    QTest::newRow("an assistant refused here") << "assistant in another room" << -1
                                               << QStringList{"3 role=2 muted=true video=true permissions=0 wait=0"};
}

void TestKivoRoomTwoFaces::theServersAnswerStands()
{
    QFETCH(QString, step);
    QFETCH(int, answer);
    QFETCH(QStringList, expected);
    m_remote = true;
    QVERIFY2(prepare(QStringLiteral("stale-%1").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))),
             qPrintable(m_why));
    const auto room = m_f->room();
    // The own member's copy is behind: an attendee here, the host at the server.
    m_f->manager()->applyMemberState(m_f->manager()->currentUser(), {{QStringLiteral("role"), KivoUserRoleAttendee}});
    QCOMPARE(m_f->manager()->currentUser()->role(), int(KivoUserRoleAttendee));
    QSignalSpy lockFailed(room.data(), &KivoRoomModelQt::roomLockFailed);
    int got = -100;
    const auto told = [&got](int error, const QString &, const QVariant &) { got = error; };
    if (step == QLatin1String("admit the waiting member")) {
        QVERIFY(room->queryMember(kWaiting)->setWaitStateToRemote(0, [&got](int error, QString, uint) { got = error; }));
    } else if (step == QLatin1String("mute the attendee")) {
        QVERIFY(m_f->engine->userInterface()->setMemberMute(kAttendee, true, told));
    } else if (step == QLatin1String("lock")) {
        room->action(kKivoRoomControlLockFlag)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(room->isLocked() || lockFailed.count() > 0, 30000);
        got = lockFailed.isEmpty() ? 0 : lockFailed.first().at(1).toInt();
    } else if (step == QLatin1String("assistant in another room")) {
        QVERIFY(!m_f->manager()->setAssistantHost(QStringLiteral("another-room"), kAttendee, nameOf(kAttendee), true, told));
        got = -1;
        QVERIFY(m_f->engine->userInterface()->setMemberMute(kAttendee, true, {}));
    } else {
        QFAIL(qPrintable(step));
    }
    QTRY_VERIFY_WITH_TIMEOUT(got != -100, 30000);
    QCOMPARE(got, answer);
    QTRY_VERIFY2_WITH_TIMEOUT(
        [&] {
            const QStringList models = modelsOf(*room, *m_f->engine->canvasItemManager(), *m_f->engine->sharingModuleManager());
            for (const QString &line : expected)
                if (!models.contains(line))
                    return false;
            return true;
        }(),
        qPrintable(modelsOf(*room, *m_f->engine->canvasItemManager(), *m_f->engine->sharingModuleManager()).join(QLatin1String("; "))), 30000);
    QCOMPARE(lockFailed.count(), 0);
}

void TestKivoRoomTwoFaces::managersBesideTheHostAreAnswered_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("rejoin");
    QTest::addColumn<QString>("step");
    QTest::newRow("an assistant locks the room") << int(KivoUserRoleAssistant) << false << "lock";
    QTest::newRow("an assistant back after leaving locks the room") << int(KivoUserRoleAssistant) << true << "lock";
    QTest::newRow("an administrator ends the meeting") << int(KivoUserRoleAdministrator) << false << "end";
}

// A manager other than the host acts through the engine as a client of rilo-server: the server's
// answer is the one the member is given. An assistant the host named keeps role and rights when
// it comes back.
void TestKivoRoomTwoFaces::managersBesideTheHostAreAnswered()
{
    QFETCH(int, role);
    QFETCH(bool, rejoin);
    QFETCH(QString, step);
    const QString own = QStringLiteral("5");
    m_own = own;
    if (role == KivoUserRoleAdministrator)
        m_administrators.insert(own.toUInt());
    QVERIFY2(startServer(), qPrintable(m_why));
    const QString roomId = QStringLiteral("managers-%1").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    auto host = std::make_shared<Member>();
    QVERIFY(!host->connectTo(m_loop.server->url(), QStringLiteral("member-%1").arg(kHost)).isEmpty());
    QCOMPARE(host->act(Intent::Join, QJsonObject{{QStringLiteral("room"), roomId}}), 0);
    m_members.insert(kHost, host);
    m_f = std::make_unique<KivoRoomEngineFixture>(kThroughServerScale);
    const auto enter = [&] {
        QSignalSpy entered(m_f->manager(), &KivoRoomManager::enterResult);
        return m_f->manager()->enter(roomId, QStringLiteral("Weekly"), own, nameOf(own), KivoUserRoleAttendee)
            && entered.wait(30000) && entered.at(0).at(0).toInt() == 0;
    };
    QVERIFY(enter());
    if (role == KivoUserRoleAssistant) {
        // Let in and named assistant by the host.
        QTRY_VERIFY_WITH_TIMEOUT(m_f->manager()->currentUser()->waitState() != 0, 30000);
        QCOMPARE(host->act(Intent::Admit, {{"user", own}, {"wait", false}}), 0);
        QCOMPARE(host->act(Intent::Assistant, {{"user", own}, {"set", true}}), 0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_f->manager()->currentUser()->role(), role, 30000);
    if (rejoin) {
        QSignalSpy left(m_f->manager(), &KivoRoomManager::leaveResult);
        QVERIFY(m_f->manager()->leave(QString(), false));
        QVERIFY(left.wait(30000));
        QCOMPARE(left.first().at(0).toInt(), 0);
        QVERIFY(enter());
        QTRY_COMPARE_WITH_TIMEOUT(m_f->manager()->currentUser()->role(), role, 30000);
    }
    const auto self = m_f->manager()->currentUser();
    QCOMPARE(self->waitState(), 0u);
    QCOMPARE(self->permissions(), uint(RiloRoom::kAllPermissions));
    const auto room = m_f->room();
    const auto hostHeard = [&host](RiloRoomProtocol::Event kind) {
        for (const QJsonObject &event : host->pushes(QStringLiteral("room")))
            if (RiloRoomProtocol::eventOf(event) == kind)
                return true;
        return false;
    };
    int answer = -100;
    if (step == QLatin1String("lock")) {
        QSignalSpy failed(room.data(), &KivoRoomModelQt::roomLockFailed);
        room->action(kKivoRoomControlLockFlag)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(room->isLocked() || !failed.isEmpty(), 30000);
        answer = failed.isEmpty() ? 0 : failed.first().at(1).toInt();
        // The host hears of it from the room.
        QTRY_VERIFY_WITH_TIMEOUT(hostHeard(RiloRoomProtocol::Event::Controls), 30000);
    } else {
        QVERIFY(m_f->manager()->setRoomControl(roomId, kKivoRoomControlEndFlag, true, [&answer](int e) { answer = e; }));
        QTRY_VERIFY_WITH_TIMEOUT(answer != -100, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(hostHeard(RiloRoomProtocol::Event::Ended), 30000);
    }
    QCOMPARE(answer, 0);
}

void TestKivoRoomTwoFaces::sharingWithoutRightsIsRefused_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("share a document") << "share";
    QTest::newRow("move a module") << "move";
    QTest::newRow("sharing on") << "sharing on";
    QTest::newRow("synchronise the layout") << "layout";
    QTest::newRow("draw") << "draw";
}

// An attendee without a permission asks for a sharing change through the engine: the room
// refuses it with its code on both faces, and nothing of it shows.
void TestKivoRoomTwoFaces::sharingWithoutRightsIsRefused()
{
    QFETCH(QString, step);
    QStringList faces[2];
    for (const bool remote : {false, true}) {
        m_remote = remote;
        const char *face = remote ? "through rilo-server" : "embedded";
        QVERIFY2(enterAsAttendee(QStringLiteral("refused-%1").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))),
                 qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(face), m_why)));
        const auto room = m_f->room();
        QCOMPARE(room->self()->permissions(), 0u);
        int answer = -100;
        const auto told = [&answer](int error, QString, QVariant) { answer = error; };
        const auto moduleTold = [&answer](uint, int error, quint64, QVariant) { answer = error; };
        KivoSharingModuleManager *modules = m_f->engine->sharingModuleManager();
        if (step == QLatin1String("share"))
            QVERIFY(modules->create(document(QStringLiteral("Doc")).toVariantMap(), 0, 0, moduleTold) != 0);
        else if (step == QLatin1String("move"))
            QVERIFY(modules->move(1, QPoint(3, 4), moduleTold));
        else if (step == QLatin1String("sharing on"))
            QVERIFY(room->setSharingState(true, told));
        else if (step == QLatin1String("layout"))
            QVERIFY(room->synchronizeLayout(true, 2, kAttendee, kAttendee, QPointer<QObject>(), told));
        else
            QVERIFY(m_f->engine->canvasItemManager()->putItem(kCanvas, item("a"), [&answer](uint, int error) { answer = error; }) != 0);
        QTRY_VERIFY_WITH_TIMEOUT(answer != -100, 30000);
        // The sharing side of the models, and the answer.
        QStringList &shown = faces[remote ? 1 : 0];
        for (const QString &line : modelsOf(*room, *m_f->engine->canvasItemManager(), *modules))
            if (line.startsWith(QLatin1String("modules")) || line.startsWith(QLatin1String("canvas"))
                || line.startsWith(QLatin1String("sharing")) || line.startsWith(QLatin1String("layout")))
                shown << line;
        shown << QStringLiteral("answer %1").arg(answer);
        stopServer();
        KivoRoomEngineTesting::destroy();
        KivoRoomEngineTesting::forgetCanvasItems();
    }
    QCOMPARE(faces[0], faces[1]);
    QVERIFY2(faces[0].contains(QStringLiteral("answer %1").arg(int(RiloRoomProtocol::NoPermission))), qPrintable(faces[0].join("; ")));
    for (const QString &line : {QStringLiteral("modules"), QStringLiteral("canvas"), QStringLiteral("sharing current= state=0 at="),
                                QStringLiteral("layout syncing=false mode=0 speaker= by=")})
        QVERIFY2(faces[0].contains(line), qPrintable(faces[0].join("; ")));
}

// An attendee without a permission chooses the current module: the room refuses it on both
// faces, and the own room model shows the module it showed before (where the choice showed
// until the room answered, the windows hear it go back and the member is told).
void TestKivoRoomTwoFaces::aCurrentModuleTheRoomRefusedIsTakenBack()
{
    QStringList faces[2];
    for (const bool remote : {false, true}) {
        m_remote = remote;
        const char *face = remote ? "through rilo-server" : "embedded";
        QVERIFY2(enterAsAttendee(QStringLiteral("refused-current")), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(face), m_why)));
        const auto room = m_f->room();
        QSignalSpy refused(room.data(), &KivoRoomModelQt::actionRefused);
        QSignalSpy changed(room.data(), &KivoRoomModelQt::currentSharingModuleChanged);
        QStringList &shown = faces[remote ? 1 : 0];
        if (room->setCurrentSharingModuleId(QStringLiteral("1"), true)) {
            QTRY_COMPARE_WITH_TIMEOUT(refused.count(), 1, 30000);
            QCOMPARE(refused.first().at(0).toInt(), int(RiloRoomProtocol::NoPermission));
            QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 30000);
            QCOMPARE(changed.first().at(1).toString(), QString());
            shown << QStringLiteral("shown, taken back");
        } else {
            QCOMPARE(changed.count(), 0);
            shown << QStringLiteral("refused at once");
        }
        shown << QStringLiteral("current=%1").arg(room->currentSharingModuleId());
        stopServer();
        KivoRoomEngineTesting::destroy();
    }
    QCOMPARE(faces[0], (QStringList{"refused at once", "current="}));
    QCOMPARE(faces[1], (QStringList{"shown, taken back", "current="}));
}

QString TestKivoRoomTwoFaces::sharingHeardByOthers() const
{
    const auto onOff = [](bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); };
    if (!m_remote) {
        RiloRoom room(QString(), 0, false);
        const std::shared_ptr<KivoRoomCore> core = m_f->room()->roomCore();
        if (!core || !core->copy(&room))
            return QStringLiteral("none");
        return onOff(room.sharing().snapshot().value(QStringLiteral("sharing")).toBool());
    }
    QString heard = QStringLiteral("none");
    for (const QJsonObject &push : m_members.value(kAttendee)->pushes(QStringLiteral("room")))
        if (RiloRoomProtocol::eventOf(push) == RiloRoomProtocol::Event::Sharing)
            heard = onOff(push.value(QStringLiteral("sharing")).toBool());
    return heard;
}

void TestKivoRoomTwoFaces::theOthersLearnTheSharingState_data()
{
    // The own member's switches in their order ("+" on, "-" off; "asked": through the request
    // whose answer it waits for, "noticed": as the sharing windows tell the room what they see).
    QTest::addColumn<QStringList>("switches");
    QTest::newRow("asked on") << QStringList{"asked +"};
    QTest::newRow("noticed on") << QStringList{"noticed +"};
    QTest::newRow("noticed on, then off") << QStringList{"noticed +", "noticed -"};
    QTest::newRow("asked on, noticed off") << QStringList{"asked +", "noticed -"};
}

// The own member switches the room's sharing state through the engine: the other members learn
// it on both faces, and the own room model shows it as the windows expect (a noticed switch
// changes the state at once and announces it after the call, never as another member's).
void TestKivoRoomTwoFaces::theOthersLearnTheSharingState()
{
    QFETCH(QStringList, switches);
    for (const bool remote : {false, true}) {
        m_remote = remote;
        const char *face = remote ? "through rilo-server" : "embedded";
        QVERIFY2(prepare(QStringLiteral("told-%1").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))
                             .remove(QLatin1Char(','))),
                 qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(face), m_why)));
        const auto room = m_f->room();
        QSignalSpy byOther(room.data(), &KivoRoomModelQt::sharingStateChangedByRemote);
        for (const QString &step : switches) {
            const bool on = step.endsWith(QLatin1Char('+'));
            if (step.startsWith(QLatin1String("asked"))) {
                int answer = -100;
                QVERIFY2(room->setSharingState(on, [&answer](int error, QString, QVariant) { answer = error; }), face);
                QTRY_VERIFY_WITH_TIMEOUT(answer != -100, 30000);
                QCOMPARE(answer, 0);
            } else {
                QSignalSpy changed(room.data(), &KivoRoomModelQt::sharingStateChanged);
                QVERIFY2(room->setSharingState(on), face);
                QCOMPARE(room->sharingState(), on ? 1 : 0);
                QCOMPARE(changed.count(), 0);
                QVERIFY2(!room->setSharingState(on), face);
                QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 30000);
                QCOMPARE(changed.first().at(0).toInt(), on ? 1 : 0);
            }
            const QString expected = on ? QStringLiteral("on") : QStringLiteral("off");
            QTRY_VERIFY2_WITH_TIMEOUT(sharingHeardByOthers() == expected,
                                      qPrintable(QStringLiteral("%1, %2: the others heard %3")
                                                     .arg(QLatin1String(face), step, sharingHeardByOthers())),
                                      30000);
            QCOMPARE(room->sharingState(), on ? 1 : 0);
        }
        QCOMPARE(byOther.count(), 0);
        stopServer();
        KivoRoomEngineTesting::destroy();
        KivoRoomEngineTesting::forgetCanvasItems();
    }
}

QTEST_MAIN(TestKivoRoomTwoFaces)
#include "tst_kivoroomtwofaces.moc"
