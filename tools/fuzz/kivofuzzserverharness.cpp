#include "tools/fuzz/kivofuzzserverharness.h"

#include "platform/kivoappdc/kivoappdccalls.h"
#include "platform/kivoappdc/kivoappdccontext.h"
#include "platform/kivoappdc/kivoappdcattempts.h"
#include "platform/kivoappdc/kivoappdcerrors.h"
#include "platform/kivoappdc/kivoappdcsession.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivodocs/kivodocs.h"
#include "platform/kivodocs/kivodocsstore.h"
#include "platform/kivodocs/testing/kivodocstesting.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "platform/localbackend/testing/kivolocalbackendtesting.h"
#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivotimescale.h"
#include "server/rilobackendservice.h"
#include "server/rilodocumentservice.h"
#include "server/rilojanuspool.h"
#include "server/rilojanusrooms.h"
#include "server/rilopushrelay.h"
#include "server/rilorequestrouter.h"
#include "server/riloroomservice.h"
#include "server/riloroomstore.h"
#include "server/riloserver.h"
#include "server/riloserverconnection.h"
#include "tests/support/kivostorecommitfault.h"
#include "tools/fuzz/kivofuzzjanus.h"
#include "tools/fuzz/kivofuzzjanuslink.h"
#include "tools/fuzz/kivofuzzrule.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>

namespace {

// Lines read from one input: enough for a meeting's story, few enough to stay fast.
constexpr int kMostLines = 256;
constexpr quint32 kFirstMember = 10001;
constexpr int kMembers = 6;
// The rounds a password is hashed with here: the program's code, a few rounds over.
constexpr int kPasswordRounds = 2;
// The calls whose request is answered by nothing, by design.
const QStringList &silentCalls()
{
    static const QStringList calls = {QStringLiteral("kivo_appdc_user_logout"),
                                      QStringLiteral("kivo_appdc_conference_save_selection"),
                                      QStringLiteral("kivo_appdc_conference_delete_room_history"),
                                      QStringLiteral("kivo_appdc_order_query_cancel")};
    return calls;
}

QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// An id as the server writes it back, as a key: a number as it stands, anything else null.
QString idKey(const QJsonValue &id)
{
    if (!id.isDouble())
        return QStringLiteral("null");
    return QString::fromUtf8(QJsonDocument(QJsonArray{id}).toJson(QJsonDocument::Compact));
}

// Where the store goes: a file system in memory where there is one, so that the store's syncs
// (a room's changes are put on the disk before their answers go out) cost no disk waits.
QString storeTemplate()
{
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    const QString name = QStringLiteral("rilo-fuzz-server-XXXXXX");
    return memory.isDir() && memory.isWritable() ? memory.filePath() + QLatin1Char('/') + name
                                                  : QDir::temp().filePath(name);
}

// The process's store, library, stand-in Janus and media rooms, made on first use and kept.
struct Environment
{
    QTemporaryDir dir{storeTemplate()};
    QString store;
    RiloServer *openerServer = nullptr;
    RiloBackendService *opener = nullptr;
    KivoFuzzJanus *janus = nullptr;
    RiloJanusRooms *media = nullptr;
    RiloJanusPool *pool = nullptr; // of that one instance, as the room service takes media rooms
    QString docsRoot;
    QString docsId;
    QString docsCreator;
    bool ready = false;
};

// The seeded meetings as they were first (an input may have ended, changed or deleted them).
bool seedMeetings()
{
    struct Meeting
    {
        const char *id;
        bool waiting;
        const char *password;
        int status;
    };
    const Meeting meetings[] = {{"m1", false, "", 1}, {"w1", true, "", 1}, {"p1", false, "pw", 1}, {"over", false, "", 4}};
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // In one transaction: one commit, not one for each statement.
    QSqlDatabase db = KivoLocalBackend::database();
    if (!db.transaction())
        return false;
    for (const Meeting &m : meetings) {
        if (!KivoLocalBackend::exec(QStringLiteral("DELETE FROM meeting_attendees WHERE meeting_id = ?"), {QString::fromLatin1(m.id)})
            || !KivoLocalBackend::exec(QStringLiteral("DELETE FROM meetings WHERE id = ?"), {QString::fromLatin1(m.id)})) {
            db.rollback();
            return false;
        }
        QJsonObject body{{QStringLiteral("subject"), QString::fromLatin1(m.id)},
                         {QStringLiteral("begin_timestamp"), now},
                         {QStringLiteral("duration"), 60},
                         {QStringLiteral("password"), QString::fromLatin1(m.password)},
                         {QStringLiteral("host"), QJsonObject{{QStringLiteral("id"), int(kFirstMember)}}},
                         {QStringLiteral("settings"), QJsonObject{{QStringLiteral("enable_wait"), m.waiting}}}};
        if (!KivoLocalBackend::exec(QStringLiteral("INSERT INTO meetings (id, instance_id, number, token_id, title, host_id,"
                                                   " begin_ms, duration_min, status, password, repeat_type, room_id, body,"
                                                   " created_ms, updated_ms) VALUES (?, '', ?, ?, ?, ?, ?, 60, ?, ?, 0, 0, ?, ?, ?)"),
                                    {QString::fromLatin1(m.id), QStringLiteral("77700%1").arg(int(&m - meetings)),
                                     QStringLiteral("t-%1").arg(QString::fromLatin1(m.id)), QString::fromLatin1(m.id),
                                     kFirstMember, now, m.status, QString::fromLatin1(m.password),
                                     QString::fromUtf8(compact(body)), now, now})
            || !KivoLocalBackend::exec(QStringLiteral("INSERT INTO meeting_attendees (meeting_id, member_id, email, name)"
                                                      " VALUES (?, ?, '', '')"),
                                       {QString::fromLatin1(m.id), kFirstMember + 1})) {
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

bool seedDocument(Environment *env)
{
    KivoDocsTesting::setConverter(env->dir.filePath(QStringLiteral("no-office-converter")));
    if (!KivoDocsStore::openStore(env->store, &env->docsRoot))
        return false;
    const QString incoming = KivoDocsStore::newIncomingFile(env->docsRoot);
    QFile file(incoming);
    if (incoming.isEmpty() || !file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text;
    for (int i = 0; i < 120; ++i)
        text += "Line " + QByteArray::number(i) + " of the notes the host shares with the meeting.\n";
    file.write(text);
    file.close();
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex());
    KivoDocsStoredDocument document;
    env->docsCreator = QString::number(kFirstMember);
    if (KivoDocsStore::convert(env->docsRoot, incoming, QStringLiteral("notes.txt"), env->docsCreator, hash, QSize(1334, 640),
                               &document, [](int) {})
            != KIVO_DOCS_CONVERT_DONE
        || document.pages.isEmpty())
        return false;
    env->docsId = document.docsId;
    return KivoLocalBackend::recordDocument(document.docsId, document.pages.size(), document.pages.first().size,
                                            KivoDocsStore::documentUrl(env->docsRoot, document), document.creator);
}

// Runs the library's work and the event loop until nothing more happens; `activity` counts
// what the connections and Janus were sent.
void settle(const std::function<qint64()> &activity, int waitMs = 0)
{
    int quiet = 0;
    for (int round = 0; round < 5000 && quiet < 3; ++round) {
        int work = 0;
        if (KivoAppDCTesting::offloadedCount() > 0) {
            KivoAppDCTesting::waitIdle(60000);
            ++work;
        }
        work += KivoAppDCTesting::pump();
        const qint64 before = activity();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(waitMs > 0 ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents, waitMs);
        quiet = work == 0 && activity() == before ? quiet + 1 : 0;
    }
}

Environment *environment()
{
    static Environment *env = [] {
        auto *e = new Environment;
        e->store = e->dir.filePath(QStringLiteral("store"));
        // The environment lives as long as the process and is never destroyed (the servers in
        // it are still answering when the fuzzer ends), so its folder goes at the process's
        // exit: a store in memory left by each run would fill /dev/shm.
        static const QString folder = e->dir.path();
        std::atexit([] { QDir(folder).removeRecursively(); });
        RiloServerConfig config;
        e->openerServer = new RiloServer(config);
        e->opener = new RiloBackendService(e->openerServer);
        QString error;
        KivoAppDCTesting::setDeterministic(true);
        // Every code the library sends reads the same, so that an input can prove a number or
        // address (and bind it) with the code it asked for.
        KivoAppDCTesting::setVerificationCode(QStringLiteral("246810"));
        // The store goes with the process: its commits, the room writer's too, need not wait for
        // the disk (a wait for each of the many writes of an input made the target run one input
        // a second); and a password is hashed with a few rounds, not the program's many (each
        // sign-in, sign-up or binding waited for them), which no store of the program sees.
        KivoLocalBackendTesting::setCommitsWithoutSync(true);
        KivoLocalBackendTesting::setPasswordRounds(kPasswordRounds);
        if (!e->opener->open(e->store, &error) || !RiloRoomStore().createTables(&error))
            return e;
        if (!seedMeetings() || !seedDocument(e))
            return e;
        // The media rooms reach the stand-in Janus inside the process (the same messages, no socket).
        e->janus = new KivoFuzzJanus;
        RiloJanusRooms::Settings media;
        media.url = QUrl(QStringLiteral("ws://127.0.0.1:1"));
        media.adminKey = QStringLiteral("fuzz-admin-key-5c1d8e0b");
        media.keepAliveMs = 3600 * 1000;
        media.retryMs = 50;
        media.requestTimeoutMs = 5000;
        e->media = new RiloJanusRooms(media, new KivoFuzzJanusLink(e->janus));
        e->media->start();
        QElapsedTimer waited;
        waited.start();
        while (!e->media->isReady() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        e->pool = new RiloJanusPool(QList<RiloJanusRooms *>{e->media});
        e->ready = e->media->isReady();
        return e;
    }();
    return env;
}

// A fresh session of each seeded member for this input: member N's token. In one transaction:
// one commit, not one for each statement of each sign-in.
std::array<QByteArray, kMembers + 1> newSessions()
{
    std::array<QByteArray, kMembers + 1> tokens;
    QSqlDatabase db = KivoLocalBackend::database();
    const bool batch = db.transaction();
    struct Commit
    {
        QSqlDatabase &db;
        bool batch;
        ~Commit()
        {
            if (batch && !db.commit())
                db.rollback();
        }
    } commit{db, batch};
    for (int n = 1; n <= kMembers; ++n) {
        const std::shared_ptr<KivoAppDCContext> context = KivoAppDCContext::make();
        const KivoAppDCContext::Scope scope(context.get());
        KivoAppDCSession::instance().signIn(kFirstMember + quint32(n) - 1);
        tokens[size_t(n)] = context->sessionToken();
    }
    return tokens;
}

// What one connection sent and was sent.
struct Peer
{
    RiloServerConnection *connection = nullptr;
    bool closed = false;
    int frames = 0;
    int silent = 0; // frames whose call answers nothing by design
    QHash<QString, int> sent;
    QHash<QString, int> answered;
    QHash<QString, QList<QJsonObject>> waiting; // frames by id, the oldest first
    QList<QJsonObject> pushes;
    QString lastUpload;
    QSet<QString> fetched;
    QHash<QString, qint64> uploadSize;
    QHash<QString, qint64> uploadReceived;
};

// The member a room event names as its actor, when it names one (0: none).
quint32 actorOf(const QJsonObject &push)
{
    const QString event = push.value(QStringLiteral("event")).toString();
    if (event == QLatin1String("chat"))
        return push.value(QStringLiteral("message")).toObject().value(QStringLiteral("from")).toString().toUInt();
    if (event == QLatin1String("command"))
        return push.value(QStringLiteral("from")).toString().toUInt();
    return push.value(QStringLiteral("by")).toString().toUInt();
}

QJsonObject savedJson(const RiloRoom::Saved &s)
{
    QJsonObject canvases;
    for (auto it = s.canvases.begin(); it != s.canvases.end(); ++it)
        canvases.insert(it.key(), it.value());
    return {{QStringLiteral("id"), s.id},          {QStringLiteral("host"), double(s.hostId)},
            {QStringLiteral("waiting"), s.waitingRoom}, {QStringLiteral("members"), s.members},
            {QStringLiteral("controls"), s.controls},   {QStringLiteral("chat"), s.chat},
            {QStringLiteral("seq"), double(s.seq)},     {QStringLiteral("next"), double(s.nextMessageId)},
            {QStringLiteral("sharing"), s.sharing},     {QStringLiteral("modules"), s.modules},
            {QStringLiteral("canvases"), canvases}};
}

// Why the store and the room service differ; empty when they keep the same rooms alike.
QString storeDiffers(const RiloRoomService &rooms, RiloRoomStore &store)
{
    bool ok = false;
    const QList<RiloRoom::Saved> kept = store.load(&ok);
    if (!ok)
        return QStringLiteral("the store's rooms cannot be read");
    if (kept.size() != rooms.roomCount())
        return QStringLiteral("the store keeps %1 rooms, the service runs %2").arg(kept.size()).arg(rooms.roomCount());
    for (const RiloRoom::Saved &saved : kept) {
        const RiloRoom *running = rooms.room(saved.id);
        if (!running)
            return QStringLiteral("the store keeps room %1, which does not run").arg(saved.id);
        const QByteArray stored = compact(savedJson(saved));
        const QByteArray live = compact(savedJson(running->saved()));
        if (stored != live) {
            // Where they part (a finding's line shows only so much).
            int at = 0;
            while (at < stored.size() && at < live.size() && stored.at(at) == live.at(at))
                ++at;
            const int from = qMax(0, at - 60);
            return QStringLiteral("room %1 differs at byte %2: in the store ...%3, running ...%4")
                .arg(saved.id)
                .arg(at)
                .arg(QString::fromUtf8(stored.mid(from, 160)), QString::fromUtf8(live.mid(from, 160)));
        }
    }
    return QString();
}

RiloServerConfig serverConfig()
{
    RiloServerConfig c;
    c.requestsPerSecond = 1;
    c.requestBurst = 96;
    return c;
}

// The server as the inputs of one kind meet it: its front, services, store and routes, made on
// the first input and kept for the next ones (made anew for each, they took longer than most
// inputs themselves, the room writer's thread and store connection with them). Each input leaves
// it as it found it: no connection, no running room, nothing held back, no conversion under way
// (Run's end sees to it, or throws it away to be made anew).
struct Served
{
    Served(Environment *env, KivoFuzzServerHarness::Mode mode)
        : server(serverConfig())
        , backend(&server)
        , rooms(&server)
        , documents(&server, serverConfig().maxFrameBytes)
        , router(&server)
    {
        if (mode == KivoFuzzServerHarness::Mode::Pushes) {
            backend.setRelay(&relay);
            documents.setRelay(&relay);
        }
        rooms.setStore(&store);
        rooms.setMediaRooms(env->pool);
        QString error;
        documents.open(env->store, &error);
        // The server's routes, as the program sets them up.
        router.serve(QLatin1String(RiloRoomService::kCallPrefix), &rooms, &RiloRoomService::serve);
        router.serve(QLatin1String(RiloDocumentService::kCallPrefix), &documents, &RiloDocumentService::dispatch);
        router.watch(QLatin1String(RiloRoomService::kAttendCall), &rooms, &RiloRoomService::noteAttend);
        router.otherwise(&backend, &RiloBackendService::dispatch);
        // The last word on who reaches the services: every call that arrives there.
        const QStringList open = KivoAppDCCalls::openCalls();
        server.setDispatcher([this, open](RiloServerConnection *c, qint64 id, const QString &call, const QJsonArray &args) {
            if (c->memberId == 0 && !open.contains(call))
                KivoFuzzRule::broken("call served without a session", call);
            router.dispatch(c, id, call, args);
        });
    }

    RiloServer server;
    // Never opened: what the other servers publish comes by hear(); goes after the services.
    RiloPushRelay relay;
    RiloBackendService backend;
    RiloRoomStore store;
    RiloRoomService rooms;
    RiloDocumentService documents;
    RiloRequestRouter router;
};

// The served server of each kind of input (the corpus tests replay several kinds in one process).
std::unique_ptr<Served> &servedFor(KivoFuzzServerHarness::Mode mode)
{
    static std::array<std::unique_ptr<Served>, 3> served;
    return served[size_t(mode)];
}

Served &served(Environment *env, KivoFuzzServerHarness::Mode mode)
{
    std::unique_ptr<Served> &kept = servedFor(mode);
    if (!kept)
        kept = std::make_unique<Served>(env, mode);
    return *kept;
}

class Run
{
public:
    Run(Environment *env, KivoFuzzServerHarness::Mode mode)
        : m_env(env)
        , m_mode(mode)
        , m_served(served(env, mode))
        , m_server(m_served.server)
        , m_relay(m_served.relay)
        , m_store(m_served.store)
        , m_rooms(m_served.rooms)
        , m_documents(m_served.documents)
    {
        // Each input its own story: what strangers tried in an earlier one (codes asked, passwords
        // guessed) is forgotten, so that its refusals follow from this input alone.
        KivoAppDCAttempts::clear();
        seedMeetings();
        m_rooms.restoreRooms();
        m_tokens = newSessions();
        for (size_t i = 0; i < m_peers.size(); ++i) {
            Peer *peer = &m_peers[i];
            RiloServerConnection::Outlet outlet;
            outlet.send = [this, peer](const QByteArray &frame) { received(peer, frame); };
            outlet.close = [this, peer](QWebSocketProtocol::CloseCode, const QString &) {
                peer->closed = true;
                ++m_activity;
            };
            peer->connection = new RiloServerConnection(QStringLiteral("192.0.2.%1:4000").arg(i + 1), outlet,
                                                        serverConfig().requestsPerSecond, serverConfig().requestBurst);
            m_server.addConnection(peer->connection);
        }
    }

    ~Run()
    {
        // The connections close and their members are lost once the grace time has passed (the
        // time scale makes it a moment), so that no room is left behind.
        m_server.stop();
        QElapsedTimer waited;
        waited.start();
        while ((m_rooms.roomCount() > 0 || KivoAppDCTesting::offloadedCount() > 0) && waited.elapsed() < 5000)
            settleRun(2);
        // Conversions under way end (they would tell the next input's connections). The
        // document service is reopened only after an input that used it (a document call, or
        // what another server published): reopening reads every document the store keeps.
        bool reopened = true;
        if (m_documentsUsed) {
            m_documents.close();
            QString error;
            reopened = m_documents.open(m_env->store, &error);
        }
        // A server left otherwise is thrown away (the next input gets one made anew).
        bool clean = reopened && m_rooms.roomCount() == 0 && !m_server.outputHeld() && m_server.connections().isEmpty();
        if (clean) {
            bool read = false;
            clean = m_store.load(&read).isEmpty() && read;
        }
        if (!clean)
            servedFor(m_mode).reset();
    }

    void read(const QByteArray &input)
    {
        const QList<QByteArray> lines = input.split('\n');
        for (int n = 0; n < lines.size() && n < kMostLines; ++n) {
            const QByteArray &line = lines.at(n);
            if (!line.isEmpty())
                readLine(line);
        }
        // The retries of writes the store refused come in growing pauses.
        QString differs;
        QElapsedTimer waited;
        waited.start();
        do {
            settleRun(2);
            differs = storeDiffers(m_rooms, m_store);
        } while (!differs.isEmpty() && waited.elapsed() < 3000);
        if (!differs.isEmpty())
            KivoFuzzRule::broken("the store keeps other rooms than the service runs", differs);
        // A refusal of the back-off (too many tries) is answered only a while later, on a timer.
        waited.restart();
        while (owesAnswers() && waited.elapsed() < 4 * RiloBackendService::kRefusalHoldMs) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            settleRun();
        }
        checkAnswers();
    }

private:
    qint64 activity() const { return m_activity + (m_env->janus ? m_env->janus->traffic() : 0); }

    // Until nothing more happens and no answer is held back for the store: the sync it waits
    // for ends on a thread of the store's and says so on the event loop, however long the
    // machine takes for it.
    void settleRun(int waitMs = 0)
    {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            settle([this] { return activity(); }, waitMs);
            if (!m_server.outputHeld() || waited.elapsed() > 30000)
                return;
            // The rooms' writes go on a thread of their own: what waits for them goes once
            // they are written.
            m_rooms.writeChanges();
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
    }

    QByteArray substituted(const QByteArray &frame, const Peer &peer) const
    {
        QByteArray text = frame;
        for (int n = 1; n <= kMembers; ++n)
            text.replace("member-" + QByteArray::number(n), m_tokens[size_t(n)]);
        text.replace("$U", peer.lastUpload.toUtf8());
        text.replace("$D", m_env->docsId.toUtf8());
        return text;
    }

    // What another server published, heard as the relay hears it.
    void hear(const QByteArray &payload)
    {
        const QString text = QString::fromUtf8(payload);
        std::array<int, 3> pushesBefore{};
        std::array<quint32, 3> memberBefore{};
        for (size_t i = 0; i < m_peers.size(); ++i) {
            pushesBefore[i] = m_peers[i].pushes.size();
            memberBefore[i] = m_peers[i].connection->memberId;
        }
        // The members it names, read as the services read them.
        const QJsonObject notice = KivoJsonReader::read(text.toUtf8()).object();
        QSet<quint32> named;
        if (notice.value(QStringLiteral("kind")).toString() == QLatin1String("meeting_changed")) {
            for (const QJsonValue &v : notice.value(QStringLiteral("members")).toArray())
                named.insert(RiloPushRelay::memberId(v));
        } else {
            named.insert(RiloPushRelay::memberId(notice.value(QStringLiteral("member"))));
        }
        named.remove(0);

        m_documentsUsed = true;
        m_relay.hear(text);
        settleRun();

        for (size_t i = 0; i < m_peers.size(); ++i) {
            const Peer &peer = m_peers[i];
            if (peer.pushes.size() > pushesBefore[i] && !named.contains(memberBefore[i]))
                KivoFuzzRule::broken("another server's push told a member it does not name",
                                     QStringLiteral("member %1: %2").arg(memberBefore[i]).arg(text));
            if (peer.connection->memberId != memberBefore[i] && !named.contains(memberBefore[i]))
                KivoFuzzRule::broken("another server's push ended a session of a member it does not name",
                                     QStringLiteral("member %1: %2").arg(memberBefore[i]).arg(text));
        }
    }

    void readLine(const QByteArray &line)
    {
        if (m_mode == KivoFuzzServerHarness::Mode::Pushes && line.at(0) == '!') {
            hear(line.mid(1));
            return;
        }
        const uchar pick = uchar(line.at(0));
        Peer &peer = m_peers[size_t(pick % m_peers.size())];
        if (peer.closed)
            return;
        const QString frame = QString::fromUtf8(substituted(line.mid(1), peer));
        // Read as the server reads it: as text first (bytes that are no UTF-8 become U+FFFD).
        const QJsonObject request = KivoJsonReader::read(frame.toUtf8()).object();
        // A document call, as read or as its text names it.
        const QLatin1String documents(RiloDocumentService::kCallPrefix);
        if (request.value(QStringLiteral("call")).toString().startsWith(documents) || frame.contains(documents))
            m_documentsUsed = true;
        // A connection's hello is answered (welcomed or refused) without an id, whatever id it names.
        const bool hello = !peer.connection->greeted && request.value(QStringLiteral("hello")).toString() == QLatin1String("rilo");
        const QString key = hello ? idKey(QJsonValue()) : idKey(request.value(QStringLiteral("id")));
        ++peer.frames;
        ++peer.sent[key];
        // A hello's welcome answers no call, whatever else the frame names.
        peer.waiting[key].append(hello ? QJsonObject() : request);
        if (silentCalls().contains(request.value(QStringLiteral("call")).toString()))
            ++peer.silent;
        const bool fault = pick & 0x80;
        if (fault)
            KivoStoreCommitFault::arm(KivoStoreCommitFault::Reach::Every);
        const quint32 member = peer.connection->memberId;
        std::array<int, 3> pushesBefore{};
        for (size_t i = 0; i < m_peers.size(); ++i)
            pushesBefore[i] = m_peers[i].pushes.size();

        m_server.readMessage(peer.connection, frame);
        settleRun();
        if (fault)
            KivoStoreCommitFault::disarm();

        for (size_t i = 0; i < m_peers.size(); ++i) {
            for (int p = pushesBefore[i]; p < m_peers[i].pushes.size(); ++p) {
                const QJsonObject &push = m_peers[i].pushes.at(p);
                if (push.value(QStringLiteral("push")).toString() != QLatin1String("room"))
                    continue;
                const quint32 actor = actorOf(push);
                if (actor != 0 && actor != member && actor != peer.connection->memberId)
                    KivoFuzzRule::broken("room event names another actor than its sender", QString::fromUtf8(compact(push)));
            }
        }
    }

    void received(Peer *peer, const QByteArray &frame)
    {
        ++m_activity;
        const QJsonObject o = KivoJsonReader::read(frame).object();
        if (o.contains(QStringLiteral("push"))) {
            peer->pushes.append(o);
            return;
        }
        const QString key = idKey(o.value(QStringLiteral("id")));
        ++peer->answered[key];
        QList<QJsonObject> &waiting = peer->waiting[key];
        const QJsonObject request = waiting.isEmpty() ? QJsonObject() : waiting.takeFirst();
        if (m_mode == KivoFuzzServerHarness::Mode::Documents)
            checkDocuments(peer, request, o);
    }

    // The document service's answers against what the store says.
    void checkDocuments(Peer *peer, const QJsonObject &request, const QJsonObject &answer)
    {
        const QString call = request.value(QStringLiteral("call")).toString();
        // The arguments as the services read them.
        const QVariantList args = request.value(QStringLiteral("args")).toArray().toVariantList();
        if (answer.value(QStringLiteral("error")).toInt() != 0)
            return;
        const QString member = QString::number(peer->connection->memberId);
        const QString shown = QString::fromUtf8(compact(request));
        if (call == QLatin1String("kivo_docs_upload_begin")) {
            peer->lastUpload = answer.value(QStringLiteral("text")).toString();
            peer->uploadSize.insert(peer->lastUpload, args.value(1).toLongLong());
            peer->uploadReceived.insert(peer->lastUpload, 0);
        } else if (call == QLatin1String("kivo_docs_upload_part")) {
            const QString upload = args.value(0).toString();
            const qint64 part = QByteArray::fromBase64(args.value(1).toString().toLatin1()).size();
            const qint64 received = peer->uploadReceived.value(upload) + part;
            peer->uploadReceived.insert(upload, received);
            if (KivoJsonReader::wholeNumber(answer.value(QStringLiteral("value1")), -1) != received
                || received > peer->uploadSize.value(upload))
                KivoFuzzRule::broken("upload counted otherwise than its parts", shown);
        } else if (call == QLatin1String("kivo_docs_fetch")) {
            const QString docsId = args.value(0).toString();
            KivoDocsStoredDocument document;
            const bool copy = args.value(2).toBool();
            const bool uploader = KivoDocsStore::find(m_env->docsRoot, docsId, &document) && document.creator == member
                                  && member != QLatin1String("0");
            const bool entitled = copy ? KivoLocalBackend::mayReadDocument(docsId, member)
                                       : !args.value(1).toString().isEmpty()
                                             && KivoLocalBackend::resolveShareToken(args.value(1).toString()) == docsId;
            if (!uploader && !entitled)
                KivoFuzzRule::broken("document fetched without the right to it", shown);
            peer->fetched.insert(docsId);
        } else if (call == QLatin1String("kivo_docs_fetch_part")) {
            const QString docsId = args.value(0).toString();
            if (!peer->fetched.contains(docsId))
                KivoFuzzRule::broken("document part given without a fetch", shown);
            const QByteArray part = QByteArray::fromBase64(answer.value(QStringLiteral("text")).toString().toLatin1());
            QFile file(m_env->docsRoot + QStringLiteral("/docs/") + docsId + QLatin1Char('/') + args.value(1).toString());
            const qint64 offset = args.value(2).toLongLong();
            if (!file.open(QIODevice::ReadOnly) || !file.seek(offset) || part.size() > m_documents.partBytes()
                || file.read(part.size()) != part || (part.size() < m_documents.partBytes() && !file.atEnd()))
                KivoFuzzRule::broken("document part differs from the file", shown);
        }
    }

    // Whether an open connection waits for the answer to a frame.
    bool owesAnswers() const
    {
        for (const Peer &peer : m_peers) {
            int answers = 0;
            for (const int n : peer.answered)
                answers += n;
            if (!peer.closed && answers < peer.frames - peer.silent)
                return true;
        }
        return false;
    }

    // Every frame of an open connection is answered, none more often than it was sent.
    void checkAnswers() const
    {
        for (const Peer &peer : m_peers) {
            int answers = 0;
            for (auto it = peer.answered.begin(); it != peer.answered.end(); ++it) {
                answers += it.value();
                if (it.value() > peer.sent.value(it.key()))
                    KivoFuzzRule::broken("frame answered more than once", it.key());
            }
            if (!peer.closed && answers < peer.frames - peer.silent) {
                // The ids answered fewer times than sent.
                QStringList owed;
                for (auto it = peer.sent.begin(); it != peer.sent.end(); ++it) {
                    if (peer.answered.value(it.key()) < it.value())
                        owed.append(it.key());
                }
                KivoFuzzRule::broken("frame left unanswered", QStringLiteral("%1 frames, %2 answers, owed: %3")
                                                                  .arg(peer.frames)
                                                                  .arg(answers)
                                                                  .arg(owed.join(QLatin1Char(' '))));
            }
        }
    }

    Environment *m_env;
    KivoFuzzServerHarness::Mode m_mode;
    Served &m_served;
    RiloServer &m_server;
    RiloPushRelay &m_relay;
    RiloRoomStore &m_store;
    RiloRoomService &m_rooms;
    RiloDocumentService &m_documents;
    std::array<Peer, 3> m_peers;
    std::array<QByteArray, kMembers + 1> m_tokens;
    qint64 m_activity = 0;
    bool m_documentsUsed = false;
};

} // namespace

void KivoFuzzServerHarness::run(const QByteArray &input, Mode mode)
{
    Environment *env = environment();
    if (!env->ready)
        KivoFuzzRule::broken("the server cannot be set up", env->store);
    const double scale = kivoTimeScale();
    kivoSetTimeScale(1e-4);
    // An input that starts with an empty line gets a server of its own, made for it and ended
    // after it (so that a server's start and end are read too); the others share the kept one.
    const bool own = input.startsWith('\n');
    if (own)
        servedFor(mode).reset();
    {
        Run run(env, mode);
        run.read(input);
    }
    if (own)
        servedFor(mode).reset();
    kivoSetTimeScale(scale);
}
