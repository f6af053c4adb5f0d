#include "tools/fuzz/kivofuzzclient.h"

#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoappdc/kivoappdcerrors.h"
#include "platform/kivoappdc/kivoappdcremote.h"
#include "platform/kivoappdc/kivoappdcwire.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoroomengine/kivodevicemanager.h"
#include "platform/kivoroomengine/testing/kivoroomenginemediatesting.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivotimescale.h"
#include "tools/fuzz/kivofuzzrule.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <memory>

namespace {

const QString kMember = QStringLiteral("10001");
const QString kMeeting = QStringLiteral("m1");
// A Janus address that refuses at once: a closed port on this machine.
const QString kNoJanus = QStringLiteral("ws://127.0.0.1:1");

// The stand-in server: answers the client's hello and requests, and sends what it is given.
class Server : public QObject
{
public:
    bool listen()
    {
        connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
            while (QWebSocket *socket = m_server.nextPendingConnection()) {
                m_socket = socket;
                connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) { onText(text); });
            }
        });
        return m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString url() const { return QStringLiteral("ws://127.0.0.1:%1").arg(m_server.serverPort()); }
    bool greeted() const { return m_greeted; }

    // The next entry is answered with this record (text, sent as it stands).
    void setEntryRecord(const QByteArray &record) { m_entry = record; }
    // A frame the server sends: read by the library's connection as it reads what comes over
    // its socket, without the socket's round trip.
    void send(QByteArray frame)
    {
        frame.replace("$ID", QByteArray::number(m_lastId));
        if (!KivoAppDCTesting::receiveRemoteFrame(QString::fromUtf8(frame).toUtf8()))
            KivoFuzzRule::broken("the library has no connection to read a frame on", QString());
    }
    int entries() const { return m_entries; }
    // What it got of the client since forgetSeen(): its joins, and how often it said hello.
    QString seen() const
    {
        return QStringLiteral("hellos %1 since the start; joins: ").arg(m_hellos) + m_joins.join(QStringLiteral(", "));
    }
    void forgetSeen() { m_joins.clear(); }

private:
    void onText(const QString &text)
    {
        const QJsonObject o = KivoJsonReader::read(text.toUtf8()).object();
        if (o.contains(QStringLiteral("hello"))) {
            m_greeted = true;
            ++m_hellos;
            m_socket->sendTextMessage(QString::fromUtf8(KivoAppDCWire::helloAccepted(QStringLiteral("rilo-server fuzz"), true)));
            return;
        }
        const qint64 id = KivoJsonReader::wholeNumber(o.value(QStringLiteral("id")));
        m_lastId = id;
        const QString call = o.value(QStringLiteral("call")).toString();
        if (call == QLatin1String("room_join")) {
            ++m_entries;
            m_joins << QString::number(id);
            const QString answer = QStringLiteral("{\"id\":%1,\"error\":0,\"record\":%2}").arg(id).arg(QString::fromUtf8(m_entry));
            m_socket->sendTextMessage(answer);
            // An answer the client cannot read, it drops: the entry is then refused at once
            // rather than left to the request's time-out (a quarter of a second per input).
            QString unread;
            KivoAppDCWire::parse(answer.toUtf8(), &unread);
            if (!unread.isEmpty())
                m_socket->sendTextMessage(QStringLiteral("{\"id\":%1,\"error\":%2,\"text\":\"not understood\"}").arg(id).arg(KIVO_APPDC_ERR_PROTOCOL));
            return;
        }
        m_socket->sendTextMessage(QStringLiteral("{\"id\":%1,\"error\":0,\"text\":\"\",\"record\":{}}").arg(id));
    }

    QWebSocketServer m_server{QStringLiteral("rilo-server"), QWebSocketServer::NonSecureMode};
    QWebSocket *m_socket = nullptr;
    bool m_greeted = false;
    QByteArray m_entry;
    qint64 m_lastId = 0;
    int m_entries = 0;
    int m_hellos = 0;
    QStringList m_joins;
};

struct Environment
{
    QTemporaryDir dir;
    Server server;
    KivoRoomEngine *engine = nullptr;
    QObject barrier;
    int barriers = 0;
};

Environment *environment()
{
    static Environment *env = [] {
        auto *e = new Environment;
        // A request the server leaves unanswered fails within a moment, not half a minute.
        kivoSetTimeScale(0.01);
        if (!e->server.listen())
            KivoFuzzRule::broken("the stand-in server cannot listen", QString());
        kivo_appdc_set_server_url(e->server.url().toUtf8().constData());
        if (!kivo_appdc_init("rilo-fuzz", 0, e->dir.filePath(QStringLiteral("library")).toUtf8().constData()))
            KivoFuzzRule::broken("the data-collection library cannot start", QString());
        QElapsedTimer waited;
        waited.start();
        while (!e->server.greeted() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        if (!e->server.greeted())
            KivoFuzzRule::broken("the library's connection never said hello", e->server.url());
        KivoRoomEngine::registerMetaType();
        e->engine = new KivoRoomEngine;
        // No sound devices nor cameras to look for (the engine's polls would list them on a
        // thread of their own all along).
        auto *devices = new KivoRoomEngineMediaTesting(e->engine->streamManager(), e->engine->deviceManager(),
                                                       e->engine->mediaPlayer(), e->engine);
        devices->setAudioDeviceListing([] { return KivoAudioDeviceList(); });
        devices->setCameraListing([] { return QList<QPair<QString, QString>>(); });
        e->engine->initialize();
        KivoAppDCRemote::setPushListener(QStringLiteral("fuzz_barrier"), [e](const QJsonObject &) { ++e->barriers; },
                                         &e->barrier);
        return e;
    }();
    return env;
}

// Runs the event loop until done() holds (false when it did not within ms). With nothing to
// handle the loop sleeps until something comes (the library's answer from its thread, a timer
// due), leaving the processor to the library's thread rather than polling for it.
bool waitFor(const std::function<bool()> &done, int ms)
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    QElapsedTimer waited;
    waited.start();
    QTimer wake;
    wake.setSingleShot(true);
    while (!done() && waited.elapsed() < ms) {
        if (dispatcher->processEvents(QEventLoop::AllEvents) || done())
            continue;
        wake.start(int(qMax<qint64>(1, ms - waited.elapsed())));
        dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        wake.stop();
    }
    return done();
}

// Handles what is there to handle at once, without waiting.
void handlePending()
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    for (int round = 0; round < 10000 && dispatcher->processEvents(QEventLoop::AllEvents); ++round) {
    }
}

// A "media" push with its Janus address replaced; any other frame as it is.
QByteArray harmless(const QByteArray &frame)
{
    QJsonObject o = KivoJsonReader::read(frame).object();
    if (o.value(QStringLiteral("push")).toString() != QLatin1String("media"))
        return frame;
    o.insert(QStringLiteral("janus"), kNoJanus);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

void checkRoom(KivoRoomEngine *engine, const QString &shown)
{
    const auto room = engine->roomManager()->currentRoom();
    if (!room)
        return;
    QSet<QString> ids;
    bool self = false;
    for (int i = 0; i < room->memberListCount(); ++i) {
        const UserModel member = room->memberAt(i);
        if (!member)
            continue;
        if (member->id().isEmpty())
            KivoFuzzRule::broken("room member without an id", shown);
        if (ids.contains(member->id()))
            KivoFuzzRule::broken("room holds a member twice", shown);
        ids.insert(member->id());
        self = self || member->id() == kMember;
    }
    if (!self || !room->self() || room->self()->id() != kMember)
        KivoFuzzRule::broken("room lost the own member", shown);
    QSet<quint64> modules;
    for (const uint type : {kKivoSharingModuleTypeVideo, kKivoSharingModuleTypeCourseware}) {
        for (const SharingModuleModel &m : engine->sharingModuleManager()->enumModuleList(type)) {
            if (!m)
                continue;
            if (modules.contains(m->id()))
                KivoFuzzRule::broken("sharing module held twice", shown);
            modules.insert(m->id());
            if (engine->sharingModuleManager()->queryModule(m->id()) != m)
                KivoFuzzRule::broken("sharing module not the one its id names", shown);
        }
    }
}

} // namespace

void KivoFuzzClient::run(const QByteArray &input)
{
    Environment *env = environment();
    KivoRoomManager *manager = env->engine->roomManager();
    QList<QByteArray> lines = input.split('\n');
    const QByteArray record = lines.isEmpty() ? QByteArray() : lines.takeFirst();
    const QString shown = QString::fromUtf8(input.left(300));
    env->server.setEntryRecord(record);

    int entered = 0;
    int enterError = 0;
    const QMetaObject::Connection entry = QObject::connect(manager, &KivoRoomManager::enterResult, [&entered, &enterError](int error) {
        ++entered;
        enterError = error;
    });
    const int entriesBefore = env->server.entries();
    env->server.forgetSeen();
    if (!manager->enter(kMeeting, QStringLiteral("Weekly"), kMember, QStringLiteral("Demo User"), 1))
        KivoFuzzRule::broken("the entry was not sent", shown);
    // Answered with the record (or, when the record is no JSON, with the refusal that follows it).
    if (!waitFor([&] { return entered > 0; }, 60000))
        KivoFuzzRule::broken("the entry never answered", shown);
    // A request's time is short here (see environment()): on a loaded machine the process may
    // not run for longer, and the entry then fails with the network error before the stand-in
    // has read it. It reaches the stand-in all the same and is waited for, so that it counts for
    // this entry and not for the next.
    if (enterError == KivoAppDCRemote::kNetworkError)
        waitFor([&] { return env->server.entries() > entriesBefore; }, 20000);
    if (env->server.entries() != entriesBefore + 1)
        KivoFuzzRule::broken(env->server.entries() > entriesBefore ? "the entry asked more than once" : "the entry never reached the server",
                             QStringLiteral("answered %1; %2\n").arg(enterError).arg(env->server.seen()) + shown);

    for (int n = 0; n < lines.size() && n < 128; ++n)
        env->server.send(harmless(lines.at(n)));
    const int barriers = env->barriers;
    env->server.send(QByteArrayLiteral("{\"push\":\"fuzz_barrier\"}"));
    if (!waitFor([&] { return env->barriers > barriers; }, 20000))
        KivoFuzzRule::broken("the client never read the frames", shown);
    checkRoom(env->engine, shown);
    if (entered != 1)
        KivoFuzzRule::broken("the entry answered more than once", shown);
    QObject::disconnect(entry);

    // Out again, whatever the frames did to the room.
    if (manager->currentRoom()) {
        manager->leave(QStringLiteral("fuzz"), false);
        if (!waitFor([manager] { return !manager->currentRoom(); }, 60000))
            KivoFuzzRule::broken("the room was never left", shown);
    }
    // What the leave set off is done with before the next input.
    handlePending();
}
