// Running meetings kept in the store: a room with roles, device states, controls, chat, a
// whiteboard module with its page, the current module, the layout and a drawing is written as
// it changes; a room service started anew on the same store (as a server that was killed and
// started again) takes it up exactly as it was, a member that joins again gets the same
// snapshot without anyone seeing it enter, the members that do not come back leave as lost
// after the grace time, a meeting that ended meanwhile is not taken up, and an ended room
// leaves the store. With real sockets on 127.0.0.1: a member whose connection goes silent
// (the network between gone, no close) is taken for gone by the keep-alive and leaves. A change
// the store refuses is logged, the meeting goes on, and the room is written whole by retries
// with growing pauses (not by each further change) once the store takes it again; a room that
// ended meanwhile is taken out once the store lets it. Kept rooms that cannot be read (the
// store, or their meeting) are neither taken up nor forgotten, and are read again later. When
// the commit of a pass fails, nothing of it is told before the room is in the store: written
// again on its own, or else taken back and answered with the store's error (a leaving stands);
// the other rooms of the pass stand on their own, what was read of a room taken back is read
// anew, and a connection closed meanwhile leaves nothing to a new one at its address. The
// changes of several members in several rooms read in one pass go in one transaction: another
// connection to the store sees none of them before the first answer and all of them with it;
// when that commit fails, every one of them is answered with the store's error and none is told.
// Changes made while a job is with the store's writer wait for it and go after it, in order; when
// that job is refused they are taken back with it, also those already given to the writer in a
// later job (which the store would have taken on their own). A job committed while the sync of an
// earlier one is under way starts its own sync at once; each is answered only once its own sync
// is done and after the jobs before it, and a sync the disk refuses refuses the one under way
// beside it too. After a sync the disk refused, the store has failed: every later job, of any
// room, is refused (also when its own sync would succeed) and written no more, and the failure is
// logged once, naming the store and asking for a restart.
#include "platform/kivoappdc/kivoappdcerrors.h"
#include "platform/kivoappdc/kivoappdcwire.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "platform/riloroomcore/riloroom.h"
#include "server/riloroomservice.h"
#include "server/riloroomstore.h"
#include "server/riloroomwriter.h"
#include "server/rilorequestrouter.h"
#include "server/riloserver.h"
#include "server/riloserverconnection.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoscopedtimescale.h"
#include "tests/support/kivostorecommitfault.h"
#include "tests/support/kivotestrelay.h"
#include "tests/support/kivotestwireclient.h"

#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>

namespace {

constexpr quint32 kHost = 1;
constexpr quint32 kAssistant = 2;
constexpr quint32 kAttendee = 3;
constexpr quint32 kOutsider = 4;

// One member's client: the session "member-N" is member N's.
class Member : public KivoTestWireClient
{
public:
    explicit Member(quint32 id)
        : m_id(id)
    {
    }
    bool enter(const QUrl &url, const QString &room = QStringLiteral("m1"))
    {
        return !connectTo(url, QStringLiteral("member-%1").arg(m_id)).isEmpty() && code(QStringLiteral("room_join"), {QVariantMap{{"room", room}}}) == 0;
    }
    int act(const QString &call, const QVariantMap &fields = QVariantMap()) { return code(call, {fields}); }
    QJsonObject snapshot(const QString &room = QStringLiteral("m1"))
    {
        return call(QStringLiteral("room_join"), {QVariantMap{{"room", room}}}).value(QStringLiteral("record")).toObject();
    }
    QStringList eventKinds() const
    {
        QStringList kinds;
        for (const QJsonObject &e : pushes(QStringLiteral("room")))
            kinds << e.value(QStringLiteral("event")).toString();
        return kinds;
    }

private:
    quint32 m_id;
};

constexpr int kUnanswered = std::numeric_limits<int>::min();

// One member's connection without a socket: the server reads its requests at once (so several
// of them, of several members, fall in one pass of the event loop) and what it is sent is kept.
class Seated
{
public:
    Seated(RiloServer *server, quint32 id)
        : m_server(server)
        , m_received(std::make_shared<QList<QJsonObject>>())
        , m_watch(std::make_shared<std::function<void()>>())
    {
        RiloServerConnection::Outlet outlet;
        const auto received = m_received;
        const auto watch = m_watch;
        outlet.send = [received, watch](const QByteArray &frame) {
            received->append(QJsonDocument::fromJson(frame).object());
            if (*watch)
                (*watch)();
        };
        m_connection = new RiloServerConnection(QStringLiteral("127.0.0.%1:4000").arg(id), outlet, 500, 1000);
        server->addConnection(m_connection);
        server->readMessage(m_connection,
                            QString::fromUtf8(KivoAppDCWire::hello(KivoAppDCWire::version(), QStringLiteral("member-%1").arg(id))));
    }
    qint64 send(const QString &call, const QVariantMap &fields = QVariantMap())
    {
        const qint64 id = m_nextId++;
        m_server->readMessage(m_connection, QString::fromUtf8(KivoAppDCWire::request(id, call, {fields})));
        return id;
    }
    RiloServerConnection *connection() const { return m_connection; }
    // Called with each frame the member gets, once it is in received.
    void watch(std::function<void()> f) { *m_watch = std::move(f); }
    bool answered(qint64 id) const { return !answer(id).isEmpty(); }
    // The answer's code (none while unanswered).
    int code(qint64 id) const { return answer(id).value(QStringLiteral("error")).toInt(kUnanswered); }
    QJsonObject answer(qint64 id) const
    {
        for (const QJsonObject &o : qAsConst(*m_received)) {
            if (!o.contains(QStringLiteral("push")) && o.value(QStringLiteral("id")).toDouble() == id)
                return o;
        }
        return {};
    }
    QList<QJsonObject> events() const
    {
        QList<QJsonObject> events;
        for (const QJsonObject &o : qAsConst(*m_received)) {
            if (o.value(QStringLiteral("push")).toString() == QLatin1String("room"))
                events << o;
        }
        return events;
    }

private:
    RiloServer *m_server;
    RiloServerConnection *m_connection;
    std::shared_ptr<QList<QJsonObject>> m_received;
    std::shared_ptr<std::function<void()>> m_watch;
    qint64 m_nextId = 1;
};

// Another connection to the store's SQLite file holding its write lock until released.
class StoreLock
{
public:
    StoreLock()
    {
        QSqlDatabase locker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        locker.setDatabaseName(KivoLocalBackend::database().databaseName());
        m_held = locker.open() && QSqlQuery(locker).exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
    ~StoreLock() { release(); }
    bool held() const { return m_held; }
    void release()
    {
        if (!QSqlDatabase::contains(kName))
            return;
        {
            QSqlDatabase locker = QSqlDatabase::database(kName, false);
            QSqlQuery(locker).exec(QStringLiteral("COMMIT"));
            locker.close();
        }
        QSqlDatabase::removeDatabase(kName);
        m_held = false;
    }

private:
    static constexpr const char *kName = "locker";
    bool m_held = false;
};

// The writer's syncs, each held until it is let go with its answer (in any order).
class HeldSyncs
{
public:
    ~HeldSyncs() { letAllGo(); }
    bool sync()
    {
        QMutexLocker lock(&m_mutex);
        const int mine = m_started++;
        m_changed.wakeAll();
        while (!m_all && !m_answers.contains(mine))
            m_changed.wait(&m_mutex);
        return m_answers.value(mine, true);
    }
    // The sync started `which`-th (from 0) ends with that answer.
    void letGo(int which, bool synced)
    {
        QMutexLocker lock(&m_mutex);
        m_answers.insert(which, synced);
        m_changed.wakeAll();
    }
    // Every sync, held or to come, ends as done.
    void letAllGo()
    {
        QMutexLocker lock(&m_mutex);
        m_all = true;
        m_changed.wakeAll();
    }
    // Waits until that many syncs started (false: not within five seconds).
    bool waitStarted(int count)
    {
        QMutexLocker lock(&m_mutex);
        QDeadlineTimer deadline(5000);
        while (m_started < count) {
            if (!m_changed.wait(&m_mutex, deadline))
                return m_started >= count;
        }
        return true;
    }

private:
    QMutex m_mutex;
    QWaitCondition m_changed;
    QHash<int, bool> m_answers;
    int m_started = 0;
    bool m_all = false;
};

// The host and the attendee enter `room`, the other member `otherRoom`.
void joinTwoRooms(Seated &host, Seated &attendee, Seated &other, const QString &room, const QString &otherRoom)
{
    for (Seated *member : {&host, &attendee, &other}) {
        const qint64 join = member->send(QStringLiteral("room_join"), {{"room", member == &other ? otherRoom : room}});
        QTRY_COMPARE(member->code(join), 0);
    }
}

// Everything of a saved room as one JSON text, for comparing two of them.
QByteArray text(const RiloRoom::Saved &s)
{
    QJsonObject canvases;
    for (auto it = s.canvases.cbegin(); it != s.canvases.cend(); ++it)
        canvases.insert(it.key(), it.value());
    const QJsonObject o{{"id", s.id},       {"host", double(s.hostId)}, {"waiting", s.waitingRoom},
                        {"members", s.members}, {"controls", s.controls}, {"chat", s.chat},
                        {"seq", double(s.seq)}, {"next", double(s.nextMessageId)}, {"sharing", s.sharing},
                        {"modules", s.modules}, {"canvases", canvases}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

class TestRiloRoomStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void theMeetingComesBackFromTheStore();
    void aSilentConnectionIsTakenForGone();
    void aMemberComingBackNeedsNoPasswordAgain();
    void aChangeTheStoreRefusedIsWrittenLater();
    void aBatchKeepsTheRoomsTheStoreTakes_data();
    void aBatchKeepsTheRoomsTheStoreTakes();
    void aRoomReadWithinABatchLeavesTheBatchOpen();
    void anEndedRoomLeavesTheStoreOnceItCan();
    void anEndedRoomsDrawingLeavesTheFile();
    void aPassIsStoredInOneTransactionBeforeAnyOfItIsTold_data();
    void aPassIsStoredInOneTransactionBeforeAnyOfItIsTold();
    void aPassTheStoreDidNotCommitIsToldOnlyOnceStored_data();
    void aPassTheStoreDidNotCommitIsToldOnlyOnceStored();
    void aConnectionClosedInAPassTakenBackIsForgotten();
    void aBatchLeftToSyncIsReadAtOnceAndSyncedApart_data();
    void aBatchLeftToSyncIsReadAtOnceAndSyncedApart();
    void outputSealedGoesAheadOfWhatCameAfter();
    void changesMadeWhileAJobIsWrittenFollowItInOrder_data();
    void changesMadeWhileAJobIsWrittenFollowItInOrder();
    void aLaterJobWithTheWriterGoesBackWithARefusedOne();
    void aStoreThatCannotBeReadKeepsItsRooms();
    void aRetryRefusedTwiceIsRetriedUntilTheStoreTakesIt();
    void theWriterLeavesNoConnectionOnceGone_data();
    void theWriterLeavesNoConnectionOnceGone();
    void aJobCommittedDuringASyncStartsItsOwn_data();
    void aJobCommittedDuringASyncStartsItsOwn();
    void aFailedSyncRefusesEveryLaterJob();

private:
    QTemporaryDir m_dir;
    RiloRoomStore m_store;
    std::unique_ptr<RiloServer> m_server;
    std::unique_ptr<RiloRoomService> m_rooms;
    QSet<QString> m_over; // meetings that have ended
    QSet<QString> m_unreadable; // meetings the store cannot read now
    // A server and its room service on the store, as a server starts.
    bool startServer();
};

void TestRiloRoomStore::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(KivoLocalBackend::open(m_dir.filePath(QStringLiteral("store"))));
    QVERIFY(m_store.createTables());
}

void TestRiloRoomStore::cleanup()
{
    m_rooms.reset();
    m_server.reset();
    // A commit fault a function armed ends with it, also when it was dropped while a pass's
    // transaction was open and went back with it.
    QVERIFY(KivoStoreCommitFault::disarm());
    // A sync a function failed failed the store for good: opened afresh, as by a restart.
    if (KivoLocalBackend::storeFailed())
        QVERIFY(KivoLocalBackend::open(m_dir.filePath(QStringLiteral("store"))));
}

bool TestRiloRoomStore::startServer()
{
    m_rooms.reset();
    m_server.reset();
    RiloServerConfig config;
    config.address = QHostAddress(QHostAddress::LocalHost);
    config.port = 0;
    config.requestsPerSecond = 500;
    config.requestBurst = 1000;
    m_server = std::make_unique<RiloServer>(config);
    m_server->setResumer([](RiloServerConnection *c, const QByteArray &token) {
        c->memberId = token.startsWith("member-") ? token.mid(7).toUInt() : 0;
        return c->memberId != 0;
    });
    m_rooms = std::make_unique<RiloRoomService>(m_server.get());
    RiloRequestRouter router(m_server.get());
    router.serve(QLatin1String(RiloRoomService::kCallPrefix), m_rooms.get(), &RiloRoomService::serve);
    router.watch(QLatin1String(RiloRoomService::kAttendCall), m_rooms.get(), &RiloRoomService::noteAttend);
    router.otherwise([this](RiloServerConnection *c, qint64 id, const QString &, const QJsonArray &) {
        m_server->reply(c, id, KivoAppDCAnswer());
    });
    router.install();
    m_rooms->setMeetingLookup([this](const QString &meeting, RiloRoomService::Meeting *out) {
        if (m_unreadable.contains(meeting)) {
            out->unreadable = true;
            return false;
        }
        out->id = meeting;
        out->hostId = kHost;
        out->over = m_over.contains(meeting);
        // "mp" has a password; member 4 was not invited.
        if (meeting == QLatin1String("mp"))
            out->password = QStringLiteral("s3cret");
        return meeting.startsWith(QLatin1Char('m'));
    });
    m_rooms->setNameLookup([](quint32 member) { return QStringLiteral("Member %1").arg(member); });
    m_rooms->setStore(&m_store);
    m_rooms->restoreRooms();
    QString error;
    return m_server->start(&error);
}

void TestRiloRoomStore::theMeetingComesBackFromTheStore()
{
    QVERIFY(startServer());
    auto host = std::make_unique<Member>(kHost);
    auto assistant = std::make_unique<Member>(kAssistant);
    auto attendee = std::make_unique<Member>(kAttendee);
    QVERIFY(host->enter(m_server->url()) && assistant->enter(m_server->url()) && attendee->enter(m_server->url()));
    // A second meeting that will have ended by the time the server is back.
    Member other(kAttendee + 10);
    QVERIFY(other.enter(m_server->url(), QStringLiteral("m2")));

    // The meeting as it runs.
    QCOMPARE(host->act(QStringLiteral("room_assistant"), {{"user", "2"}, {"set", true}}), 0);
    QCOMPARE(attendee->act(QStringLiteral("room_mute"), {{"user", "3"}, {"mute", false}}), 0);
    QCOMPARE(assistant->act(QStringLiteral("room_mute"), {{"user", "3"}, {"mute", true}}), 0);
    QCOMPARE(host->act(QStringLiteral("room_video"), {{"user", "1"}, {"enable", true}}), 0);
    QCOMPARE(host->act(QStringLiteral("room_permissions"), {{"user", "3"}, {"permissions", 5}}), 0);
    QCOMPARE(host->act(QStringLiteral("room_control"), {{"key", "allow_control_camera"}, {"value", false}}), 0);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(attendee->act(QStringLiteral("room_chat"), {{"text", QStringLiteral("line %1").arg(i)}}), 0);
    const QJsonObject made = host->call(QStringLiteral("room_module_create"),
                                        {QVariantMap{{"params", QVariantMap{{"module_type", 1002}, {"module_sub_type", 10},
                                                                             {"module_title", "Canvas_1"}}},
                                                     {"delete_flag", 1}}});
    const QString module = QString::number(made.value("record").toObject().value("module_id").toDouble());
    QCOMPARE(host->act(QStringLiteral("room_module_set"), {{"id", module}, {"key", "module_reserved"}, {"value", 4}}), 0);
    QCOMPARE(host->act(QStringLiteral("room_module_current"), {{"id", module}}), 0);
    QCOMPARE(host->act(QStringLiteral("room_layout"), {{"syncing", true}, {"mode", 2}, {"speaker", "1"}}), 0);
    // A module of the attendee's own, removed again: its id is never given twice.
    const QJsonObject gone = attendee->call(QStringLiteral("room_module_create"),
                                            {QVariantMap{{"params", QVariantMap{{"module_type", 1001}, {"module_sub_type", 1}}}}});
    QCOMPARE(attendee->act(QStringLiteral("room_module_destroy"), {{"id", gone.value("record").toObject().value("module_id").toDouble()}}), 0);
    for (const char *id : {"s1", "s2", "s3"})
        QCOMPARE(attendee->act(QStringLiteral("room_canvas_put"), {{"canvas", "c"}, {"item", QVariantMap{{"id", id}, {"x", 1}}}}), 0);
    QCOMPARE(host->act(QStringLiteral("room_canvas_remove"), {{"canvas", "c"}, {"id", "s2"}}), 0);
    // Drawn again in its place: it keeps its place in the order.
    QCOMPARE(host->act(QStringLiteral("room_canvas_put"), {{"canvas", "c"}, {"item", QVariantMap{{"id", "s1"}, {"x", 2}}}}), 0);
    QCOMPARE(host->act(QStringLiteral("room_canvas_put"), {{"canvas", "d"}, {"item", QVariantMap{{"id", "t1"}}}}), 0);
    QCOMPARE(host->act(QStringLiteral("room_canvas_clear"), {{"canvas", "d"}}), 0);
    const RiloRoom::Saved before = m_rooms->room(QStringLiteral("m1"))->saved();
    const QJsonObject snapshotBefore = host->snapshot();
    QCOMPARE(before.members.size(), 3);

    // The server goes (nothing is written on the way out) and comes back on the same store; a
    // meeting that ended meanwhile is not taken up and leaves the store.
    const KivoScopedTimeScale fast(0.2);
    m_over.insert(QStringLiteral("m2"));
    QVERIFY(startServer());
    QCOMPARE(m_rooms->roomCount(), 1);
    QVERIFY(!m_rooms->room(QStringLiteral("m2")));
    QCOMPARE(text(m_rooms->room(QStringLiteral("m1"))->saved()), text(before));

    // The host joins again: the same snapshot, and nobody heard of an entry.
    host = std::make_unique<Member>(kHost);
    attendee = std::make_unique<Member>(kAttendee);
    QVERIFY(!host->connectTo(m_server->url(), QStringLiteral("member-1")).isEmpty());
    const QJsonObject again = host->snapshot();
    QCOMPARE(QJsonDocument(again).toJson(), QJsonDocument(snapshotBefore).toJson());
    QVERIFY(attendee->enter(m_server->url()));
    QVERIFY(!host->eventKinds().contains(QStringLiteral("member_joined")));
    // The meeting goes on where it was: the next chat line and module have new numbers.
    QCOMPARE(attendee->call(QStringLiteral("room_chat"), {QVariantMap{{"text", "back"}}}).value("record").toObject().value("id").toInt(),
             4);
    const QJsonObject next = host->call(QStringLiteral("room_module_create"),
                                        {QVariantMap{{"params", QVariantMap{{"module_type", 1001}, {"module_sub_type", 2}}}}});
    QCOMPARE(next.value("record").toObject().value("module_id").toInt(), 3);

    // The assistant did not come back: after the grace time it has left, as lost.
    QTRY_VERIFY_WITH_TIMEOUT(host->eventKinds().contains(QStringLiteral("member_left")), 10000);
    QCOMPARE(host->pushes(QStringLiteral("room")).last().value("user").toString(), QStringLiteral("2"));
    QCOMPARE(host->pushes(QStringLiteral("room")).last().value("reason").toString(), QStringLiteral("lost"));
    bool read = false;
    const QList<RiloRoom::Saved> kept = m_store.load(&read);
    QVERIFY(read);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(text(kept.first()), text(m_rooms->room(QStringLiteral("m1"))->saved()));

    // Ended: the store keeps no room any more.
    QCOMPARE(host->act(QStringLiteral("room_end")), 0);
    QVERIFY(m_store.load().isEmpty());
}

void TestRiloRoomStore::aSilentConnectionIsTakenForGone()
{
    const KivoScopedTimeScale fast(0.02);
    QVERIFY(startServer());
    KivoTestRelay relay;
    QVERIFY(relay.start(m_server->url().port()));
    Member host(kHost);
    Member attendee(kAttendee);
    QVERIFY(host.enter(m_server->url(), QStringLiteral("m3")));
    QUrl through = m_server->url();
    through.setPort(relay.port());
    QVERIFY(attendee.enter(through, QStringLiteral("m3")));
    // A connection that answers its pings stays, however long it says nothing else: more
    // keep-alive rounds than it may miss go by.
    const int rounds = m_server->keepAliveRounds();
    QTRY_VERIFY_WITH_TIMEOUT(m_server->keepAliveRounds() >= rounds + RiloServer::kMissedPings + 2, 20000);
    QCOMPARE(m_server->connectionCount(), 2);
    // The network between goes away without closing anything: the server takes the attendee for
    // gone after the missed pings, and after the grace time the host sees it leave as lost.
    relay.goSilent();
    QTRY_COMPARE_WITH_TIMEOUT(m_server->connectionCount(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(host.eventKinds().contains(QStringLiteral("member_left")), 10000);
    QCOMPARE(host.pushes(QStringLiteral("room")).last().value("reason").toString(), QStringLiteral("lost"));
    QVERIFY(!m_rooms->room(QStringLiteral("m3"))->contains(kAttendee));
}

void TestRiloRoomStore::aMemberComingBackNeedsNoPasswordAgain()
{
    QVERIFY(startServer());
    Member host(kHost);
    QVERIFY(host.enter(m_server->url(), QStringLiteral("mp")));
    auto guest = std::make_unique<Member>(4);
    QVERIFY(!guest->connectTo(m_server->url(), QStringLiteral("member-4")).isEmpty());
    QCOMPARE(guest->code(QStringLiteral("kivo_appdc_conference_attend"), {QStringLiteral("mp"), QStringLiteral("s3cret"), 1}), 0);
    QCOMPARE(guest->act(QStringLiteral("room_join"), {{"room", "mp"}}), 0);
    // Its connection breaks; on the new one it joins again without giving the password again,
    // as it would after the server came back.
    guest = std::make_unique<Member>(4);
    QVERIFY(guest->enter(m_server->url(), QStringLiteral("mp")));
    // Someone who never gave it is still refused.
    Member stranger(5);
    QVERIFY(!stranger.enter(m_server->url(), QStringLiteral("mp")));
}

void TestRiloRoomStore::aChangeTheStoreRefusedIsWrittenLater()
{
    const KivoScopedTimeScale fast(0.02);
    QVERIFY(startServer());
    Member host(kHost);
    QVERIFY(host.enter(m_server->url(), QStringLiteral("m4")));
    auto guest = std::make_unique<Member>(kAttendee);
    QVERIFY(guest->enter(m_server->url(), QStringLiteral("m4")));
    QCOMPARE(host.act(QStringLiteral("room_chat"), {{"text", "one"}}), 0);
    const auto kept = [this] {
        for (const RiloRoom::Saved &s : m_store.load()) {
            if (s.id == QLatin1String("m4"))
                return s;
        }
        return RiloRoom::Saved();
    };
    // The store refuses chat lines for a while: a line is answered with the store's error,
    // taken back and told to nobody; the failure is logged with the store's reason.
    const KivoLogCapture log;
    QVERIFY(KivoLocalBackend::exec(QStringLiteral("ALTER TABLE running_chat RENAME TO running_chat_away")));
    QTRY_COMPARE_WITH_TIMEOUT(guest->eventKinds().count(QStringLiteral("chat")), 1, 5000);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(host.act(QStringLiteral("room_chat"), {{"text", "refused"}}), KIVO_APPDC_ERR_STORE);
    QVERIFY(log.contains(QStringLiteral("room m4: the store cannot be written (record): no such table")));
    // The room's other changes go on and are stored.
    QCOMPARE(host.act(QStringLiteral("room_mute"), {{"user", QString::number(kAttendee)}, {"mute", true}}), 0);
    QCOMPARE(guest->act(QStringLiteral("room_chat_history")), 0);
    QCOMPARE(guest->eventKinds().count(QStringLiteral("chat")), 1);
    QVERIFY(KivoLocalBackend::exec(QStringLiteral("ALTER TABLE running_chat_away RENAME TO running_chat")));
    QCOMPARE(host.act(QStringLiteral("room_chat"), {{"text", "three"}}), 0);
    QCOMPARE(kept().chat.size(), 2);
    QCOMPARE(kept().seq, m_rooms->room(QStringLiteral("m4"))->lastSeq());

    // A change that stands whatever the store says (the guest lost) is written with the whole
    // room by retries, with pauses that grow while the store still refuses it.
    QVERIFY(KivoLocalBackend::exec(QStringLiteral("ALTER TABLE running_members RENAME TO running_members_away")));
    QElapsedTimer refused;
    refused.start();
    guest.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!m_rooms->room(QStringLiteral("m4"))->contains(kAttendee), 10000);
    const auto retries = [&log] { return log.matching(QStringLiteral("room m4: writing it to the store again")).size(); };
    QTRY_VERIFY_WITH_TIMEOUT(retries() >= 4, 10000);
    qint64 pauses = 0;
    for (int n = 0, ms = RiloRoomService::kSaveRetryMs; n < 4; ++n, ms *= 2)
        pauses += kivoScaledMs(ms);
    QVERIFY2(refused.elapsed() >= pauses * 9 / 10, qPrintable(QString::number(refused.elapsed())));
    QVERIFY(KivoLocalBackend::exec(QStringLiteral("ALTER TABLE running_members_away RENAME TO running_members")));
    // Once it takes them again the whole room is written, without another change.
    QTRY_COMPARE_WITH_TIMEOUT(kept().members.size(), 1, 10000);
    QCOMPARE(kept().chat.size(), 2);
    QCOMPARE(host.act(QStringLiteral("room_end")), 0);
}

void TestRiloRoomStore::aBatchKeepsTheRoomsTheStoreTakes_data()
{
    // Rooms changed in one pass (one chat line each); the store refuses lines saying "refused".
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("all taken") << QStringList{"one", "two", "three"};
    QTest::newRow("first refused") << QStringList{"refused", "two", "three"};
    QTest::newRow("middle refused") << QStringList{"one", "refused", "three"};
    QTest::newRow("all refused") << QStringList{"refused", "refused"};
}

void TestRiloRoomStore::aBatchKeepsTheRoomsTheStoreTakes()
{
    QFETCH(QStringList, lines);
    QVERIFY(KivoLocalBackend::exec(QStringLiteral("CREATE TRIGGER refuse_chat BEFORE INSERT ON running_chat"
                                                  " WHEN NEW.body LIKE '%\"refused\"%' BEGIN SELECT RAISE(ABORT, 'line refused'); END")));
    const KivoLogCapture log;
    std::vector<std::unique_ptr<RiloRoom>> rooms;
    QVERIFY(m_store.beginBatch());
    QList<bool> written;
    for (int i = 0; i < lines.size(); ++i) {
        rooms.push_back(std::make_unique<RiloRoom>(QStringLiteral("batch%1").arg(i), kHost, false));
        RiloRoom &room = *rooms.back();
        const RiloRoom::Outcome entered = room.join(kHost, QStringLiteral("Host"));
        QCOMPARE(entered.error, 0);
        QVERIFY(m_store.record(room, entered.events));
        const RiloRoom::Outcome said = room.apply(kHost, QStringLiteral("room_chat"), {{"text", lines.at(i)}});
        QCOMPARE(said.error, 0);
        written << m_store.record(room, said.events);
    }
    QVERIFY(m_store.commitBatch());
    QVERIFY(KivoLocalBackend::exec(QStringLiteral("DROP TRIGGER refuse_chat")));
    // Each room stands on its own: the refused one's change is not in the store (its entry
    // before it is), the others' are, and the refusal is logged with the store's reason.
    QHash<QString, RiloRoom::Saved> kept;
    for (const RiloRoom::Saved &s : m_store.load())
        kept.insert(s.id, s);
    for (int i = 0; i < lines.size(); ++i) {
        const QString id = QStringLiteral("batch%1").arg(i);
        const bool refused = lines.at(i) == QLatin1String("refused");
        QCOMPARE(written.at(i), !refused);
        QVERIFY(kept.contains(id));
        QCOMPARE(kept.value(id).chat.size(), refused ? 0 : 1);
        QCOMPARE(log.contains(QStringLiteral("room %1: the store cannot be written (record): line refused").arg(id)), refused);
        QVERIFY(m_store.forget(id));
    }
}

void TestRiloRoomStore::aRoomReadWithinABatchLeavesTheBatchOpen()
{
    // A room taken up from the store in the middle of a pass (a server taking over a meeting):
    // its read neither ends the pass's transaction nor fails for it.
    RiloRoom kept(QStringLiteral("readkept"), kHost, false);
    const RiloRoom::Outcome keptEntered = kept.join(kHost, QStringLiteral("Host"));
    QVERIFY(m_store.record(kept, keptEntered.events));

    RiloRoom before(QStringLiteral("readbefore"), kHost, false);
    RiloRoom after(QStringLiteral("readafter"), kHost, false);
    QVERIFY(m_store.beginBatch());
    QVERIFY(m_store.record(before, before.join(kHost, QStringLiteral("Host")).events));
    RiloRoom::Saved read;
    bool found = false;
    QVERIFY(m_store.loadRoom(QStringLiteral("readkept"), &read, &found));
    QVERIFY(found);
    QCOMPARE(read.members.size(), 1);
    bool none = true;
    QVERIFY(m_store.loadRoom(QStringLiteral("readnowhere"), &read, &none));
    QVERIFY(!none);
    QVERIFY(m_store.inBatch());
    QVERIFY(m_store.record(after, after.join(kHost, QStringLiteral("Host")).events));
    QVERIFY(m_store.commitBatch());

    QSet<QString> stored;
    for (const RiloRoom::Saved &s : m_store.load())
        stored.insert(s.id);
    for (const char *id : {"readkept", "readbefore", "readafter"}) {
        QVERIFY2(stored.contains(QLatin1String(id)), id);
        QVERIFY(m_store.forget(QLatin1String(id)));
    }
}

namespace {

bool keptInStore(const QString &room)
{
    return KivoLocalBackend::rows(QStringLiteral("SELECT id FROM running_rooms WHERE id = ?"), {room}).size() == 1;
}

} // namespace

void TestRiloRoomStore::anEndedRoomLeavesTheStoreOnceItCan()
{
    const KivoScopedTimeScale fast(0.02);
    QVERIFY(startServer());
    Member host(kHost);
    QVERIFY(host.enter(m_server->url(), QStringLiteral("m6")));
    QVERIFY(keptInStore(QStringLiteral("m6")));
    // The store cannot take the room out when it ends: it stays there for now, and taking it
    // out is tried again until it is out.
    const KivoLogCapture log;
    QVERIFY(KivoLocalBackend::exec(QStringLiteral("ALTER TABLE running_canvas_items RENAME TO running_canvas_items_away")));
    QCOMPARE(host.act(QStringLiteral("room_end")), 0);
    QVERIFY(!m_rooms->room(QStringLiteral("m6")));
    QVERIFY(keptInStore(QStringLiteral("m6")));
    QTRY_VERIFY_WITH_TIMEOUT(log.matching(QStringLiteral("room m6: the store cannot be written (forget)")).size() >= 3, 10000);
    QVERIFY(KivoLocalBackend::exec(QStringLiteral("ALTER TABLE running_canvas_items_away RENAME TO running_canvas_items")));
    QTRY_VERIFY_WITH_TIMEOUT(!keptInStore(QStringLiteral("m6")), 10000);
    // A server started afterwards has no such room.
    QVERIFY(startServer());
    QVERIFY(!m_rooms->room(QStringLiteral("m6")));
}

// The drawing of a room that ended leaves not only the store's tables: the file and its log
// shrink again.
void TestRiloRoomStore::anEndedRoomsDrawingLeavesTheFile()
{
    QVERIFY(startServer());
    const QString file = KivoLocalBackend::databaseFile();
    const auto onDisk = [&file] { return QFileInfo(file).size() + QFileInfo(file + QStringLiteral("-wal")).size(); };
    const qint64 before = onDisk();
    Member host(kHost);
    QVERIFY(host.enter(m_server->url(), QStringLiteral("m8")));
    const QString fill(200 * 1024, QLatin1Char('d'));
    for (int n = 0; n < 40; ++n) {
        const QVariantMap item{{"id", QStringLiteral("s%1").arg(n)}, {"fill", fill}};
        QCOMPARE(host.act(QStringLiteral("room_canvas_put"), {{"canvas", "Canvas_1"}, {"item", item}}), 0);
    }
    const qint64 drawn = onDisk();
    QVERIFY2(drawn > before + 6 * 1024 * 1024, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(drawn)));
    QCOMPARE(host.act(QStringLiteral("room_end")), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!keptInStore(QStringLiteral("m8")), 10000);
    QTRY_VERIFY2_WITH_TIMEOUT(onDisk() < before + 2 * 1024 * 1024,
                              qPrintable(QStringLiteral("%1 -> %2 -> %3").arg(before).arg(drawn).arg(onDisk())), 10000);
}

void TestRiloRoomStore::aPassIsStoredInOneTransactionBeforeAnyOfItIsTold_data()
{
    QTest::addColumn<bool>("commitFails");
    QTest::newRow("the store takes the pass") << false;
    QTest::newRow("the store refuses the pass's commit") << true;
}

void TestRiloRoomStore::aPassIsStoredInOneTransactionBeforeAnyOfItIsTold()
{
    QFETCH(bool, commitFails);
    const KivoScopedTimeScale fast(0.02);
    QVERIFY(startServer());
    const QString room = QStringLiteral("m10");
    const QString otherRoom = QStringLiteral("m11");
    Seated host(m_server.get(), kHost);
    Seated attendee(m_server.get(), kAttendee);
    Seated other(m_server.get(), kOutsider);
    joinTwoRooms(host, attendee, other, room, otherRoom);
    if (QTest::currentTestFailed())
        return;
    const int heardBefore = host.events().size() + attendee.events().size() + other.events().size();

    // Another connection to the same store: it sees only what was committed.
    const QString observerName = QStringLiteral("observer");
    {
        QSqlDatabase observer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), observerName);
        observer.setDatabaseName(KivoLocalBackend::database().databaseName());
        QVERIFY(observer.open());
    }
    auto closeObserver = qScopeGuard([&] { QSqlDatabase::removeDatabase(observerName); });
    const auto stored = [&] {
        QSqlQuery q(QSqlDatabase::database(observerName, false));
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM running_chat WHERE body LIKE '%in one pass%'")) || !q.next())
            return -1;
        return q.value(0).toInt();
    };
    // What the store holds of the pass whenever a member is sent anything.
    QList<int> storedWhenTold;
    for (Seated *member : {&host, &attendee, &other})
        member->watch([&] { storedWhenTold << stored(); });

    if (commitFails)
        QVERIFY(KivoStoreCommitFault::arm(KivoStoreCommitFault::Reach::Every));
    auto disarm = qScopeGuard([] { KivoStoreCommitFault::disarm(); });
    // Several members' changes in two rooms, read in one pass.
    const QList<QPair<Seated *, qint64>> asked{
        {&host, host.send(QStringLiteral("room_chat"), {{"text", "in one pass 1"}})},
        {&attendee, attendee.send(QStringLiteral("room_chat"), {{"text", "in one pass 2"}})},
        {&attendee, attendee.send(QStringLiteral("room_mute"), {{"user", QString::number(kAttendee)}, {"mute", false}})},
        {&host, host.send(QStringLiteral("room_chat"), {{"text", "in one pass 3"}})},
        {&other, other.send(QStringLiteral("room_chat"), {{"text", "in one pass 4"}})},
    };
    // Not written yet (the pass is still open): nobody has been told anything of it, and the
    // store shows nothing of it to others.
    QVERIFY(m_server->outputHeld());
    QCOMPARE(stored(), 0);
    QVERIFY(storedWhenTold.isEmpty());
    for (const auto &a : asked)
        QVERIFY(!a.first->answered(a.second));

    QTRY_VERIFY(std::all_of(asked.begin(), asked.end(), [](const QPair<Seated *, qint64> &a) { return a.first->answered(a.second); }));
    const int heard = host.events().size() + attendee.events().size() + other.events().size() - heardBefore;
    QVERIFY(!storedWhenTold.isEmpty());
    if (!commitFails) {
        // One commit took all of it: every answer and event went out with all four lines stored.
        for (const auto &a : asked)
            QCOMPARE(a.first->code(a.second), 0);
        QCOMPARE(storedWhenTold.count(4), storedWhenTold.size());
        // Three lines and the microphone to both members of the room, one line to the other.
        QCOMPARE(heard, 4 * 2 + 1);
        QCOMPARE(m_rooms->room(room)->saved().chat.size(), 3);
    } else {
        // Nothing of the pass is kept: each request is answered with the store's error, and
        // nobody heard of any of it.
        for (const auto &a : asked)
            QCOMPARE(a.first->code(a.second), int(KIVO_APPDC_ERR_STORE));
        QCOMPARE(storedWhenTold.count(0), storedWhenTold.size());
        QCOMPARE(heard, 0);
        QCOMPARE(m_rooms->room(room)->saved().chat.size(), 0);
        QCOMPARE(m_rooms->room(otherRoom)->saved().chat.size(), 0);
        QVERIFY(!m_rooms->room(room)->member(kAttendee)->speaking);
    }
    QCOMPARE(stored(), commitFails ? 0 : 4);
    disarm.dismiss();
    QVERIFY(KivoStoreCommitFault::disarm());
    for (Seated *member : {&host, &attendee, &other})
        member->watch(nullptr);
    const qint64 end = host.send(QStringLiteral("room_end"));
    QTRY_COMPARE(host.code(end), 0);
    const qint64 gone = other.send(QStringLiteral("room_leave"));
    QTRY_COMPARE(other.code(gone), 0);
}

void TestRiloRoomStore::aPassTheStoreDidNotCommitIsToldOnlyOnceStored_data()
{
    // The failing pass changes two rooms, m8 and m9; the store refuses the commits of both, or
    // of m8 only.
    QTest::addColumn<bool>("takenAlone");
    QTest::addColumn<bool>("onlyThisRoom");
    QTest::newRow("the room written again on its own is taken") << true << false;
    QTest::newRow("the store takes nothing of the rooms") << false << false;
    QTest::newRow("the store takes nothing of one room: the other is kept") << false << true;
}

void TestRiloRoomStore::aPassTheStoreDidNotCommitIsToldOnlyOnceStored()
{
    QFETCH(bool, takenAlone);
    QFETCH(bool, onlyThisRoom);
    const bool otherKept = takenAlone || onlyThisRoom;
    const KivoScopedTimeScale fast(0.02);
    QVERIFY(startServer());
    const QString room = QStringLiteral("m8");
    const QString otherRoom = QStringLiteral("m9");
    Seated host(m_server.get(), kHost);
    Seated assistant(m_server.get(), kAssistant);
    Seated attendee(m_server.get(), kAttendee);
    for (Seated *member : {&host, &assistant, &attendee}) {
        const qint64 join = member->send(QStringLiteral("room_join"), {{"room", room}});
        QTRY_COMPARE(member->code(join), 0);
    }
    Seated other(m_server.get(), kOutsider);
    const qint64 otherJoin = other.send(QStringLiteral("room_join"), {{"room", otherRoom}});
    QTRY_COMPARE(other.code(otherJoin), 0);
    const qint64 said = host.send(QStringLiteral("room_chat"), {{"text", "kept"}});
    QTRY_COMPARE(host.code(said), 0);
    const qint64 toldBefore = m_rooms->room(room)->lastSeq();
    const auto kept = [this](const QString &id) {
        for (const RiloRoom::Saved &s : m_store.load()) {
            if (s.id == id)
                return s;
        }
        return RiloRoom::Saved();
    };

    // In one pass: a chat line, the history read, the host joining again, the assistant removed,
    // the attendee leaving, and a chat line in the other room; its commit fails.
    const KivoLogCapture log;
    QVERIFY(KivoStoreCommitFault::arm(takenAlone ? KivoStoreCommitFault::Reach::Recorded : KivoStoreCommitFault::Reach::Every,
                                      onlyThisRoom ? room : QString()));
    auto disarm = qScopeGuard([] { KivoStoreCommitFault::disarm(); });
    const qint64 line = host.send(QStringLiteral("room_chat"), {{"text", "in the failed pass"}});
    const qint64 read = host.send(QStringLiteral("room_chat_history"));
    const qint64 rejoin = host.send(QStringLiteral("room_join"), {{"room", room}});
    const qint64 kick = host.send(QStringLiteral("room_kick"), {{"user", QString::number(kAssistant)}});
    const qint64 leave = attendee.send(QStringLiteral("room_leave"));
    const qint64 otherLine = other.send(QStringLiteral("room_chat"), {{"text", "beside the failed pass"}});
    QTRY_VERIFY(host.answered(line) && host.answered(read) && host.answered(rejoin) && host.answered(kick)
                && attendee.answered(leave) && other.answered(otherLine));
    // The other room stands on its own: kept unless the store refuses it too.
    QCOMPARE(other.code(otherLine), otherKept ? 0 : int(KIVO_APPDC_ERR_STORE));
    QCOMPARE(kept(otherRoom).chat.size(), otherKept ? 1 : 0);
    QCOMPARE(m_rooms->room(otherRoom)->saved().chat.size(), otherKept ? 1 : 0);
    int otherHeard = 0;
    for (const QJsonObject &e : other.events())
        otherHeard += e.value(QStringLiteral("event")).toString() == QLatin1String("chat") ? 1 : 0;
    QCOMPARE(otherHeard, otherKept ? 1 : 0);
    // The history read after the line tells of it only when it stands.
    const QJsonArray history = host.answer(read).value(QStringLiteral("record")).toObject().value(QStringLiteral("messages")).toArray();
    QCOMPARE(host.code(read), 0);
    QCOMPARE(history.size(), takenAlone ? 2 : 1);
    QCOMPARE(host.code(rejoin), 0);
    QCOMPARE(host.answer(rejoin).value(QStringLiteral("record")).toObject().value(QStringLiteral("chat")).toArray().size(),
             takenAlone ? 2 : 1);
    QVERIFY(log.contains(QStringLiteral("the running rooms' changes cannot be committed: FOREIGN KEY constraint failed")));
    // The leaving stands whatever the store says.
    QCOMPARE(attendee.code(leave), 0);
    QVERIFY(!m_rooms->room(room)->contains(kAttendee));
    QStringList heard;
    for (const QJsonObject &e : host.events())
        heard << e.value(QStringLiteral("event")).toString();
    if (takenAlone) {
        // Written again at once, whole and on its own: told as it happened.
        QCOMPARE(host.code(line), 0);
        QCOMPARE(host.code(kick), 0);
        QCOMPARE(kept(room).chat.size(), 2);
        QCOMPARE(heard.count(QStringLiteral("chat")), 2);
        QVERIFY(!m_rooms->room(room)->contains(kAssistant));
    } else {
        // Taken back and answered with the store's error: nobody heard of the line nor of the
        // removal, the assistant is still in the room, and the leaving was told right after what
        // was told before.
        QCOMPARE(host.code(line), int(KIVO_APPDC_ERR_STORE));
        QCOMPARE(host.code(kick), int(KIVO_APPDC_ERR_STORE));
        QVERIFY(log.contains(QStringLiteral("room m8: the store took none of its last 3 change(s): taken back")));
        QCOMPARE(heard.count(QStringLiteral("chat")), 1);
        QVERIFY(m_rooms->room(room)->contains(kAssistant));
        QCOMPARE(m_rooms->room(room)->saved().chat.size(), 1);
        const QList<QJsonObject> toAssistant = assistant.events();
        QCOMPARE(toAssistant.last().value(QStringLiteral("event")).toString(), QStringLiteral("member_left"));
        QCOMPARE(qint64(toAssistant.last().value(QStringLiteral("seq")).toDouble()), toldBefore + 1);
        for (const QJsonObject &e : toAssistant)
            QVERIFY(e.value(QStringLiteral("event")).toString() != QLatin1String("kicked"));
        QCOMPARE(m_rooms->room(room)->lastSeq(), toldBefore + 1);
    }
    disarm.dismiss();
    QVERIFY(KivoStoreCommitFault::disarm());
    // The store keeps the room as its members were told of it (the retries write it whole).
    QTRY_COMPARE(text(kept(room)), text(m_rooms->room(room)->saved()));
    QTRY_COMPARE(text(kept(otherRoom)), text(m_rooms->room(otherRoom)->saved()));
    // The assistant kept its seat with its connection, and acts in the room.
    if (!takenAlone) {
        const qint64 mute = assistant.send(QStringLiteral("room_mute"), {{"user", QString::number(kAssistant)}, {"mute", true}});
        QTRY_COMPARE(assistant.code(mute), 0);
    }
    const qint64 end = host.send(QStringLiteral("room_end"));
    QTRY_COMPARE(host.code(end), 0);
    const qint64 gone = other.send(QStringLiteral("room_leave"));
    QTRY_COMPARE(other.code(gone), 0);
    QTRY_VERIFY(!keptInStore(otherRoom));
}

void TestRiloRoomStore::aBatchLeftToSyncIsReadAtOnceAndSyncedApart_data()
{
    QTest::addColumn<bool>("syncLater");
    QTest::newRow("synced apart") << true;
    QTest::newRow("synced at the commit") << false;
}

void TestRiloRoomStore::aBatchLeftToSyncIsReadAtOnceAndSyncedApart()
{
    QFETCH(bool, syncLater);
    const auto safety = [] {
        return KivoLocalBackend::row(QStringLiteral("PRAGMA synchronous")).value(QStringLiteral("synchronous")).toInt();
    };
    const int full = 2;
    QCOMPARE(safety(), full);
    RiloRoom room(syncLater ? QStringLiteral("apart") : QStringLiteral("atonce"), kHost, false);
    QVERIFY(m_store.beginBatch());
    const RiloRoom::Outcome entered = room.join(kHost, QStringLiteral("Host"));
    QVERIFY(m_store.record(room, entered.events));
    bool later = false;
    QVERIFY(m_store.commitBatch(syncLater ? &later : nullptr));
    QCOMPARE(later, syncLater);
    // Committed: every reader has it; and the store's other writes wait for the disk again.
    QCOMPARE(safety(), full);
    bool found = false;
    RiloRoom::Saved kept;
    QVERIFY(m_store.loadRoom(room.id(), &kept, &found));
    QVERIFY(found);
    QCOMPARE(kept.members.size(), 1);
    // Put on the disk apart, from another thread (as the writer's syncers do).
    if (syncLater) {
        bool synced = false;
        QScopedPointer<QThread> syncer(QThread::create([&synced] { synced = RiloRoomStore::syncNow(); }));
        syncer->start();
        QVERIFY(syncer->wait(5000));
        QVERIFY(synced);
    }
    QVERIFY(m_store.forget(room.id()));
}

void TestRiloRoomStore::outputSealedGoesAheadOfWhatCameAfter()
{
    QVERIFY(startServer());
    Seated member(m_server.get(), kHost);
    QTRY_VERIFY(!m_server->outputHeld());
    const auto pushes = [&] {
        QStringList kinds;
        const QList<QJsonObject> all = member.events();
        for (const QJsonObject &o : all)
            kinds << o.value(QStringLiteral("n")).toString();
        return kinds;
    };
    const auto push = [&](const char *n) {
        m_server->sendPush(member.connection(), QStringLiteral("room"), {{"n", QString::fromLatin1(n)}});
    };
    m_server->holdOutput();
    push("first");
    push("second");
    const quint64 seal = m_server->sealOutput();
    push("third");
    QVERIFY(pushes().isEmpty());
    m_server->releaseOutputThrough(seal);
    QCOMPARE(pushes(), (QStringList{"first", "second"}));
    // What came after the mark is still held, and goes when everything held goes.
    QVERIFY(m_server->outputHeld());
    push("fourth");
    QCOMPARE(pushes().size(), 2);
    m_server->releaseOutput();
    QCOMPARE(pushes(), (QStringList{"first", "second", "third", "fourth"}));
}

void TestRiloRoomStore::changesMadeWhileAJobIsWrittenFollowItInOrder_data()
{
    // The store refuses nothing; refuses the writes onto the room's record (the room written
    // again whole is taken); or refuses the room throughout.
    QTest::addColumn<int>("fault");
    QTest::newRow("both stored") << -1;
    QTest::newRow("the first refused, the room written again whole") << int(KivoStoreCommitFault::Reach::Recorded);
    QTest::newRow("the room refused throughout") << int(KivoStoreCommitFault::Reach::Every);
}

void TestRiloRoomStore::changesMadeWhileAJobIsWrittenFollowItInOrder()
{
    QFETCH(int, fault);
    const bool takenBack = fault == int(KivoStoreCommitFault::Reach::Every);
    const KivoScopedTimeScale fast(0.02);
    QVERIFY(startServer());
    const QString room = QStringLiteral("m12");
    Seated host(m_server.get(), kHost), attendee(m_server.get(), kAttendee), other(m_server.get(), kOutsider);
    joinTwoRooms(host, attendee, other, room, QStringLiteral("m13"));
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY(!m_server->outputHeld());
    const qint64 toldBefore = m_rooms->room(room)->lastSeq();
    const int heardBefore = attendee.events().size();
    if (fault >= 0)
        QVERIFY(KivoStoreCommitFault::arm(KivoStoreCommitFault::Reach(fault), room));
    auto disarm = qScopeGuard([] { KivoStoreCommitFault::disarm(); });

    // Another connection holds the store's write lock: the first job waits with the writer.
    StoreLock lock;
    QVERIFY(lock.held());
    // A first pass goes to the writer; a second is made while it is written, in both rooms.
    const qint64 first = host.send(QStringLiteral("room_chat"), {{"text", "first"}});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    const qint64 second = host.send(QStringLiteral("room_chat"), {{"text", "second"}});
    const qint64 mute = attendee.send(QStringLiteral("room_mute"), {{"user", QString::number(kAttendee)}, {"mute", false}});
    const qint64 beside = other.send(QStringLiteral("room_chat"), {{"text", "beside"}});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QCoreApplication::processEvents();
    // Nothing of either is told while the first is not in the store.
    for (const qint64 id : {first, second})
        QVERIFY(!host.answered(id));
    QVERIFY(!attendee.answered(mute));
    QVERIFY(!other.answered(beside));
    QCOMPARE(attendee.events().size(), heardBefore);
    lock.release();

    QTRY_VERIFY(host.answered(first) && host.answered(second) && attendee.answered(mute) && other.answered(beside));
    // The other room stands on its own.
    QCOMPARE(other.code(beside), 0);
    const int expected = takenBack ? int(KIVO_APPDC_ERR_STORE) : 0;
    QCOMPARE(host.code(first), expected);
    QCOMPARE(host.code(second), expected);
    QCOMPARE(attendee.code(mute), expected);
    // The attendee heard the changes in their one order, or none of them.
    QList<qint64> told;
    QStringList lines;
    const QList<QJsonObject> heard = attendee.events();
    for (int i = heardBefore; i < heard.size(); ++i) {
        told << qint64(heard.at(i).value(QStringLiteral("seq")).toDouble());
        const QJsonObject message = heard.at(i).value(QStringLiteral("message")).toObject();
        if (!message.isEmpty())
            lines << message.value(QStringLiteral("text")).toString();
    }
    if (takenBack) {
        QVERIFY(told.isEmpty());
        QCOMPARE(m_rooms->room(room)->lastSeq(), toldBefore);
        QVERIFY(m_rooms->room(room)->saved().chat.isEmpty());
    } else {
        QCOMPARE(told, (QList<qint64>{toldBefore + 1, toldBefore + 2, toldBefore + 3}));
        QCOMPARE(lines, (QStringList{"first", "second"}));
    }
    disarm.dismiss();
    QVERIFY(KivoStoreCommitFault::disarm());
    // The store keeps the room as its members were told of it.
    const auto kept = [this](const QString &id) {
        for (const RiloRoom::Saved &s : m_store.load()) {
            if (s.id == id)
                return s;
        }
        return RiloRoom::Saved();
    };
    QTRY_COMPARE(text(kept(room)), text(m_rooms->room(room)->saved()));
    const qint64 end = host.send(QStringLiteral("room_end"));
    QTRY_COMPARE(host.code(end), 0);
    const qint64 gone = other.send(QStringLiteral("room_leave"));
    QTRY_COMPARE(other.code(gone), 0);
}

void TestRiloRoomStore::aLaterJobWithTheWriterGoesBackWithARefusedOne()
{
    const KivoScopedTimeScale fast(0.02);
    QVERIFY(startServer());
    const QString room = QStringLiteral("m14");
    const QString otherRoom = QStringLiteral("m15");
    Seated host(m_server.get(), kHost), attendee(m_server.get(), kAttendee), other(m_server.get(), kOutsider);
    joinTwoRooms(host, attendee, other, room, otherRoom);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY(!m_server->outputHeld());
    const qint64 toldBefore = m_rooms->room(room)->lastSeq();
    const int heardBefore = attendee.events().size();
    const int otherHeardBefore = other.events().size();
    // The store fails every commit that writes the doomed line; the lines after it it takes.
    const KivoLogCapture log;
    QVERIFY(KivoStoreCommitFault::armChat(QStringLiteral("doomed")));
    auto disarm = qScopeGuard([] { KivoStoreCommitFault::disarm(); });

    // Another connection holds the store's write lock: the first job waits with the writer while
    // a second pass, in both rooms, goes to it as a job of its own.
    StoreLock lock;
    QVERIFY(lock.held());
    const qint64 doomed = host.send(QStringLiteral("room_chat"), {{"text", "doomed"}});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    const qint64 after = host.send(QStringLiteral("room_chat"), {{"text", "after it"}});
    const qint64 mute = attendee.send(QStringLiteral("room_mute"), {{"user", QString::number(kAttendee)}, {"mute", false}});
    const qint64 beside = other.send(QStringLiteral("room_chat"), {{"text", "beside it"}});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QCoreApplication::processEvents();
    QVERIFY(!host.answered(doomed) && !host.answered(after) && !attendee.answered(mute) && !other.answered(beside));
    lock.release();

    QTRY_VERIFY(host.answered(doomed) && host.answered(after) && attendee.answered(mute) && other.answered(beside));
    // The changes built on the doomed line go back with it, though the store would have taken
    // them alone: nobody heard of any of them, and the room is as before.
    QCOMPARE(host.code(doomed), int(KIVO_APPDC_ERR_STORE));
    QCOMPARE(host.code(after), int(KIVO_APPDC_ERR_STORE));
    QCOMPARE(attendee.code(mute), int(KIVO_APPDC_ERR_STORE));
    QVERIFY(log.contains(QStringLiteral("room m14: the store took none of its last 3 change(s): taken back")));
    QCOMPARE(attendee.events().size(), heardBefore);
    QCOMPARE(m_rooms->room(room)->lastSeq(), toldBefore);
    QVERIFY(m_rooms->room(room)->saved().chat.isEmpty());
    // The other room stands on its own.
    QCOMPARE(other.code(beside), 0);
    QCOMPARE(other.events().size(), otherHeardBefore + 1);
    disarm.dismiss();
    QVERIFY(KivoStoreCommitFault::disarm());
    // The store keeps both rooms as their members were told of them.
    const auto kept = [this](const QString &id) {
        for (const RiloRoom::Saved &s : m_store.load()) {
            if (s.id == id)
                return s;
        }
        return RiloRoom::Saved();
    };
    QTRY_COMPARE(text(kept(room)), text(m_rooms->room(room)->saved()));
    QTRY_COMPARE(text(kept(otherRoom)), text(m_rooms->room(otherRoom)->saved()));
    QVERIFY(kept(room).chat.isEmpty());
    const qint64 end = host.send(QStringLiteral("room_end"));
    QTRY_COMPARE(host.code(end), 0);
    const qint64 gone = other.send(QStringLiteral("room_leave"));
    QTRY_COMPARE(other.code(gone), 0);
}

void TestRiloRoomStore::aConnectionClosedInAPassTakenBackIsForgotten()
{
    const KivoScopedTimeScale fast(0.02);
    QVERIFY(startServer());
    const QString room = QStringLiteral("m10");
    Seated host(m_server.get(), kHost);
    Seated attendee(m_server.get(), kAttendee);
    for (Seated *member : {&host, &attendee}) {
        const qint64 join = member->send(QStringLiteral("room_join"), {{"room", room}});
        QTRY_COMPARE(member->code(join), 0);
    }
    // In one pass whose commit fails: the attendee says a line and is removed, its connection
    // closes and is deleted, and a new connection (another member's) comes at its address.
    const KivoLogCapture log;
    QVERIFY(KivoStoreCommitFault::arm(KivoStoreCommitFault::Reach::Every));
    auto disarm = qScopeGuard([] { KivoStoreCommitFault::disarm(); });
    const qint64 line = attendee.send(QStringLiteral("room_chat"), {{"text", "said and gone"}});
    const qint64 kick = host.send(QStringLiteral("room_kick"), {{"user", QString::number(kAttendee)}});
    RiloServerConnection *const closed = attendee.connection();
    m_server->dropConnection(closed);
    QCoreApplication::sendPostedEvents(m_server.get(), QEvent::MetaCall);
    Seated newcomer(m_server.get(), kOutsider);
    // Where the allocator gives the new connection another address (sanitizer builds), the
    // test proves less but still walks the pass to its end, leaving the store as it found it.
    if (newcomer.connection() != closed)
        qInfo("the new connection did not come at the closed one's address");
    QTRY_VERIFY(host.answered(kick));
    QVERIFY(log.contains(QStringLiteral("room m10: the store took none of its last 2 change(s): taken back")));
    QCOMPARE(host.code(kick), int(KIVO_APPDC_ERR_STORE));
    // The newcomer hears nothing of the room nor of the closed connection's request; the
    // attendee, back in the room as it was, has no connection and is lost after the grace time.
    QVERIFY(!newcomer.answered(line));
    QVERIFY(newcomer.events().isEmpty());
    QVERIFY(m_rooms->room(room)->contains(kAttendee));
    QTRY_VERIFY(!m_rooms->room(room)->contains(kAttendee));
    QVERIFY(newcomer.events().isEmpty());
    disarm.dismiss();
    QVERIFY(KivoStoreCommitFault::disarm());
    const qint64 end = host.send(QStringLiteral("room_end"));
    QTRY_COMPARE(host.code(end), 0);
}

void TestRiloRoomStore::aStoreThatCannotBeReadKeepsItsRooms()
{
    const KivoScopedTimeScale fast(0.1);
    QVERIFY(startServer());
    auto host = std::make_unique<Member>(kHost);
    QVERIFY(host->enter(m_server->url(), QStringLiteral("m7")));
    QCOMPARE(host->act(QStringLiteral("room_chat"), {{"text", "kept"}}), 0);
    const auto takenUp = [this] {
        const RiloRoom *room = m_rooms->room(QStringLiteral("m7"));
        return room && room->saved().chat.size() == 1;
    };
    const KivoLogCapture log;

    // The server starts while a part of the kept rooms cannot be read: nothing is taken up,
    // nothing forgotten, and the rooms are read again once the store answers.
    host.reset();
    QVERIFY(KivoLocalBackend::exec(QStringLiteral("ALTER TABLE running_chat RENAME TO running_chat_away")));
    QVERIFY(startServer());
    QVERIFY(!m_rooms->room(QStringLiteral("m7")));
    QVERIFY(log.contains(QStringLiteral("the running rooms cannot be read from the store")));
    QVERIFY(keptInStore(QStringLiteral("m7")));
    QVERIFY(KivoLocalBackend::exec(QStringLiteral("ALTER TABLE running_chat_away RENAME TO running_chat")));
    QTRY_VERIFY_WITH_TIMEOUT(takenUp(), 10000);
    host = std::make_unique<Member>(kHost);
    QVERIFY(host->enter(m_server->url(), QStringLiteral("m7")));

    // Its meeting cannot be read for a while: the room is kept likewise, not taken for over.
    host.reset();
    m_unreadable.insert(QStringLiteral("m7"));
    QVERIFY(startServer());
    QVERIFY(!m_rooms->room(QStringLiteral("m7")));
    QVERIFY(log.contains(QStringLiteral("room m7: its meeting cannot be read from the store")));
    QVERIFY(keptInStore(QStringLiteral("m7")));
    m_unreadable.clear();
    QTRY_VERIFY_WITH_TIMEOUT(takenUp(), 10000);

    host = std::make_unique<Member>(kHost);
    QVERIFY(host->enter(m_server->url(), QStringLiteral("m7")));
    QCOMPARE(host->act(QStringLiteral("room_end")), 0);
    QVERIFY(!keptInStore(QStringLiteral("m7")));
}

void TestRiloRoomStore::aRetryRefusedTwiceIsRetriedUntilTheStoreTakesIt()
{
    // The retries' first pause (400 ms) leaves time for a request between the refusals.
    const KivoScopedTimeScale fast(0.2);
    QVERIFY(startServer());
    const QString room = QStringLiteral("m11");
    Seated host(m_server.get(), kHost);
    Seated attendee(m_server.get(), kAttendee);
    for (Seated *member : {&host, &attendee}) {
        const qint64 join = member->send(QStringLiteral("room_join"), {{"room", room}});
        QTRY_COMPARE(member->code(join), 0);
    }
    const auto keptMembers = [this, &room] {
        for (const RiloRoom::Saved &s : m_store.load()) {
            if (s.id == room)
                return int(s.members.size());
        }
        return -1;
    };
    QCOMPARE(keptMembers(), 2);
    // The attendee leaves while the store refuses every write of the room: the leaving stands,
    // and the room is left to the retries. Before the first retry the host asks for a change the
    // room refuses; the retry's write is refused as well (at once, and written again).
    const KivoLogCapture log;
    QVERIFY(KivoStoreCommitFault::arm(KivoStoreCommitFault::Reach::Every, room));
    auto disarm = qScopeGuard([] { KivoStoreCommitFault::disarm(); });
    attendee.send(QStringLiteral("room_leave"));
    const QString retried = QStringLiteral("room m11: writing it to the store again");
    const QString takenBack = QStringLiteral("room m11: the store took none of its last");
    QTRY_VERIFY(log.contains(takenBack));
    QVERIFY(!log.contains(retried));
    QVERIFY(!m_rooms->room(room)->contains(kAttendee));
    const qint64 refused = host.send(QStringLiteral("room_controlc"), {{"key", "locked"}, {"value", true}});
    QTRY_VERIFY(host.code(refused) != kUnanswered);
    QVERIFY(host.code(refused) != 0);
    const auto retryRefused = [&] {
        const QStringList lines = log.lines();
        const int retry = KivoLogCapture::indexOf(lines, retried);
        return retry >= 0 && KivoLogCapture::indexOf(lines, takenBack, retry) >= 0;
    };
    QTRY_VERIFY(retryRefused());
    QCOMPARE(keptMembers(), 2);
    // Once the store takes writes again, a later retry writes the room as it runs: without the
    // attendee, with no other change of the room.
    disarm.dismiss();
    QVERIFY(KivoStoreCommitFault::disarm());
    QTRY_COMPARE_WITH_TIMEOUT(keptMembers(), 1, 10000);
    QVERIFY(!m_rooms->room(room)->contains(kAttendee));
    const qint64 end = host.send(QStringLiteral("room_end"));
    QTRY_COMPARE(host.code(end), 0);
}

void TestRiloRoomStore::theWriterLeavesNoConnectionOnceGone_data()
{
    QTest::addColumn<bool>("closedFirst");
    QTest::newRow("the store open") << false;
    // As at the server's end: the store is closed before the room service (and its writer) goes.
    QTest::newRow("the store closed first") << true;
}

void TestRiloRoomStore::theWriterLeavesNoConnectionOnceGone()
{
    // Once the writer is gone, nothing of its thread is left on the store: no connection of its
    // for the end of the program to close from another thread, with statements of the writer's
    // going away at the same time.
    QFETCH(bool, closedFirst);
    const auto opened = [] {
        QStringList names = QSqlDatabase::connectionNames();
        names.sort();
        return names;
    };
    const QStringList before = opened();
    // The store is open again for the functions after this one, whatever this one finds.
    const auto reopen = qScopeGuard([this] {
        if (!KivoLocalBackend::isOpen())
            KivoLocalBackend::open(m_dir.filePath(QStringLiteral("store")));
    });
    {
        RiloRoomWriter writer;
        RiloRoomWriter::Job job;
        job.id = 1;
        job.writes.append({QStringLiteral("m-gone"), "record", RiloRoomStore::forgetStatements(QStringLiteral("m-gone"))});
        writer.submit(job);
        writer.waitIdle();
        const QList<RiloRoomWriter::Result> results = writer.takeResults();
        QCOMPARE(results.size(), 1);
        QVERIFY(results.first().refused.isEmpty());
        // The writer wrote on a connection of its own.
        QCOMPARE(opened().size(), before.size() + 1);
        if (closedFirst)
            KivoLocalBackend::close();
    }
    QCOMPARE(opened(), before);
}

void TestRiloRoomStore::aJobCommittedDuringASyncStartsItsOwn_data()
{
    QTest::addColumn<bool>("firstSynced");
    QTest::addColumn<bool>("laterEndsFirst");
    QTest::newRow("the later sync ends first: answered after the earlier") << true << true;
    QTest::newRow("the earlier ends first: the later waits for its own") << true << false;
    QTest::newRow("the earlier fails: the later, under way beside it, fails with it") << false << true;
}

void TestRiloRoomStore::aJobCommittedDuringASyncStartsItsOwn()
{
    QFETCH(bool, firstSynced);
    QFETCH(bool, laterEndsFirst);
    HeldSyncs syncs;
    std::atomic<int> answering{0};
    RiloRoomWriter writer(nullptr, [&syncs] { return syncs.sync(); });
    // Whatever this function finds, the writer's syncs end before the writer goes.
    const auto release = qScopeGuard([&syncs] { syncs.letAllGo(); });
    connect(&writer, &RiloRoomWriter::written, this, [&answering] { ++answering; }, Qt::DirectConnection);
    QList<RiloRoomWriter::Result> results;
    const auto answered = [&] {
        results += writer.takeResults();
        QList<quint64> ids;
        for (const RiloRoomWriter::Result &r : qAsConst(results))
            ids << r.id;
        return ids;
    };
    const auto submit = [&writer](quint64 id, const QString &room) {
        RiloRoomWriter::Job job;
        job.id = id;
        job.writes.append({room, "forget", RiloRoomStore::forgetStatements(room)});
        writer.submit(job);
    };
    submit(1, QStringLiteral("m-synced-1"));
    QVERIFY(syncs.waitStarted(1));
    // Committed while the first job's sync is held: its own sync starts without waiting for it.
    submit(2, QStringLiteral("m-synced-2"));
    QVERIFY(syncs.waitStarted(2));
    QVERIFY(answered().isEmpty());

    if (laterEndsFirst) {
        // On the disk, but the job before it is not yet: not answered.
        syncs.letGo(1, true);
        QTRY_COMPARE(answering.load(), 1);
        QVERIFY(answered().isEmpty());
        syncs.letGo(0, firstSynced);
        QTRY_COMPARE(answered(), (QList<quint64>{1, 2}));
    } else {
        syncs.letGo(0, firstSynced);
        QTRY_COMPARE(answered(), (QList<quint64>{1}));
        syncs.letGo(1, true);
        QTRY_COMPARE(answered(), (QList<quint64>{1, 2}));
    }
    for (const RiloRoomWriter::Result &r : qAsConst(results))
        QCOMPARE(r.refused, firstSynced ? QSet<int>() : QSet<int>{0});
    // A room refused stays refused in the later jobs until it is reopened.
    submit(3, QStringLiteral("m-synced-1"));
    syncs.letGo(2, true);
    QTRY_COMPARE(answered().size(), 3);
    QCOMPARE(results.last().refused, firstSynced ? QSet<int>() : QSet<int>{0});
}

void TestRiloRoomStore::aFailedSyncRefusesEveryLaterJob()
{
    // A failed write-back may leave a hole in the log that a later sync, though it succeeds, does
    // not fill: nothing committed after it would come back at the next start.
    const KivoLogCapture log;
    HeldSyncs syncs;
    RiloRoomWriter writer(nullptr, [&syncs] { return syncs.sync(); });
    const auto release = qScopeGuard([&syncs] { syncs.letAllGo(); });
    QList<RiloRoomWriter::Result> results;
    const auto answered = [&] {
        results += writer.takeResults();
        return results.size();
    };
    const auto kept = [this](const QString &roomId) {
        bool found = false;
        RiloRoom::Saved saved;
        return m_store.loadRoom(roomId, &saved, &found) && found;
    };
    const auto submit = [&writer](quint64 id, const RiloRoom &room, const QSet<QString> &reopen = {}) {
        RiloRoomWriter::Job job;
        job.id = id;
        job.writes.append({room.id(), "save", RiloRoomStore::saveStatements(room)});
        job.reopen = reopen;
        writer.submit(job);
    };
    RiloRoom failed(QStringLiteral("m-failstop-1"), kHost, false);
    failed.join(kHost, QStringLiteral("Host"));
    RiloRoom other(QStringLiteral("m-failstop-2"), kHost, false);
    other.join(kHost, QStringLiteral("Host"));
    const auto cleanUp = qScopeGuard([this, &failed, &other] {
        // The failed store writes nothing more: opened afresh, as by a restart.
        KivoLocalBackend::open(m_dir.filePath(QStringLiteral("store")));
        m_store.forget(failed.id());
        m_store.forget(other.id());
    });

    submit(1, failed);
    QVERIFY(syncs.waitStarted(1));
    syncs.letGo(0, false);
    QTRY_COMPARE(answered(), 1);
    QCOMPARE(results.at(0).refused, QSet<int>{0});

    // Another room's job, whose own sync would succeed, and the failed room reopened: both refused,
    // and neither is written to the store.
    syncs.letGo(1, true);
    syncs.letGo(2, true);
    submit(2, other);
    QTRY_COMPARE(answered(), 2);
    submit(3, failed, {failed.id()});
    QTRY_COMPARE(answered(), 3);
    QCOMPARE(results.at(1).id, quint64(2));
    QCOMPARE(results.at(1).refused, QSet<int>{0});
    QCOMPARE(results.at(2).id, quint64(3));
    QCOMPARE(results.at(2).refused, QSet<int>{0});
    QVERIFY(!kept(other.id()));

    // Told once, naming the store and what the operator must do.
    const QStringList told = log.matching(QStringLiteral("must be restarted"));
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().contains(KivoLocalBackend::databaseFile()), qPrintable(told.first()));
    QVERIFY2(told.first().contains(QLatin1String("[ERROR]")), qPrintable(told.first()));
}

QTEST_GUILESS_MAIN(TestRiloRoomStore)
#include "tst_riloroomstore.moc"
