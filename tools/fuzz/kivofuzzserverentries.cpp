#include "tools/fuzz/kivofuzzserverentries.h"

#include "platform/kivoappdc/kivoappdcanswer.h"
#include "platform/oscompat/kivotimescale.h"
#include "server/rilorequestrouter.h"
#include "server/riloroomservice.h"
#include "server/riloserver.h"
#include "server/riloserverconnection.h"
#include "tools/fuzz/kivofuzzrule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <memory>

namespace {

// The one call a connection may make without a session.
const char kOpenCall[] = "kivo_appdc_user_login";
// Lines read from one input: enough for a meeting's story, few enough to stay fast.
constexpr int kMostLines = 256;

// What one connection was sent.
struct Inbox
{
    int answers = 0; // messages that are no push
    QList<QJsonObject> pushes;
    bool closed = false;
};

// The meetings behind the room service: a plain one, one with a waiting room, one with a
// password, and one that is over. Their host is member 1.
bool fuzzMeeting(const QString &meeting, RiloRoomService::Meeting *out)
{
    static const QStringList known = {QStringLiteral("m1"), QStringLiteral("w1"), QStringLiteral("p1"),
                                      QStringLiteral("over")};
    if (!known.contains(meeting))
        return false;
    out->id = meeting;
    out->hostId = 1;
    out->waitingRoom = meeting == QLatin1String("w1");
    out->password = meeting == QLatin1String("p1") ? QStringLiteral("pw") : QString();
    out->over = meeting == QLatin1String("over");
    out->invited = {2};
    return true;
}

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

void readFrames(const QByteArray &input)
{
    RiloServerConfig config;
    config.requestsPerSecond = 1;
    config.requestBurst = 48;
    RiloServer server(config);
    server.setOpenCalls({QString::fromLatin1(kOpenCall)});
    int served = 0;
    // The session "member-N" is member N's (N from 1 to 9).
    server.setResumer([](RiloServerConnection *c, const QByteArray &token) {
        const uint member = token.startsWith("member-") && token.size() == 8 ? token.mid(7).toUInt() : 0;
        c->memberId = member;
        return member != 0;
    });
    RiloRoomService rooms(&server);
    RiloRequestRouter router(&server);
    router.serve(QLatin1String(RiloRoomService::kCallPrefix), &rooms, &RiloRoomService::serve);
    router.watch(QLatin1String(RiloRoomService::kAttendCall), &rooms, &RiloRoomService::noteAttend);
    // Stands in for the backend: serves every call it is given.
    router.otherwise([&](RiloServerConnection *c, qint64 id, const QString &, const QJsonArray &) {
        ++served;
        server.reply(c, id, KivoAppDCAnswer());
    });
    router.install();
    rooms.setMeetingLookup(fuzzMeeting);
    rooms.setNameLookup([](quint32 member) { return QStringLiteral("Member %1").arg(member); });

    std::array<Inbox, 3> inboxes;
    std::array<RiloServerConnection *, 3> connections{};
    for (size_t i = 0; i < connections.size(); ++i) {
        Inbox *inbox = &inboxes[i];
        RiloServerConnection::Outlet outlet;
        outlet.send = [inbox](const QByteArray &frame) {
            const QJsonObject o = QJsonDocument::fromJson(frame).object();
            if (o.contains(QStringLiteral("push")))
                inbox->pushes.append(o);
            else
                ++inbox->answers;
        };
        outlet.close = [inbox](QWebSocketProtocol::CloseCode, const QString &) { inbox->closed = true; };
        connections[i] = new RiloServerConnection(QStringLiteral("192.0.2.%1:4000").arg(i + 1), outlet,
                                                  config.requestsPerSecond, config.requestBurst);
        server.addConnection(connections[i]);
    }

    const QList<QByteArray> lines = input.split('\n');
    for (int n = 0; n < lines.size() && n < kMostLines; ++n) {
        const QByteArray &line = lines.at(n);
        if (line.isEmpty())
            continue;
        const size_t k = uchar(line.at(0)) % connections.size();
        Inbox &inbox = inboxes[k];
        if (inbox.closed)
            continue;
        RiloServerConnection *c = connections[k];
        const int answersBefore = inbox.answers;
        std::array<int, 3> pushesBefore{};
        for (size_t i = 0; i < inboxes.size(); ++i)
            pushesBefore[i] = inboxes[i].pushes.size();
        const int servedBefore = served;
        const QString frame = QString::fromUtf8(line.mid(1));

        server.readMessage(c, frame);

        const int answers = inbox.answers - answersBefore;
        if (answers > 1 || (answers == 0 && !inbox.closed))
            KivoFuzzRule::broken(answers == 0 ? "frame left unanswered" : "frame answered more than once", frame);
        if (c->memberId == 0 && served != servedBefore) {
            // Read as the server reads it: as text first (bytes that are no UTF-8 become U+FFFD).
            const QString call = QJsonDocument::fromJson(frame.toUtf8()).object().value(QStringLiteral("call")).toString();
            if (call != QLatin1String(kOpenCall))
                KivoFuzzRule::broken("call served without a session", frame);
        }
        for (size_t i = 0; i < inboxes.size(); ++i) {
            for (int p = pushesBefore[i]; p < inboxes[i].pushes.size(); ++p) {
                const QJsonObject &push = inboxes[i].pushes.at(p);
                if (push.value(QStringLiteral("push")).toString() != QLatin1String("room"))
                    continue;
                const quint32 actor = actorOf(push);
                if (actor != 0 && actor != c->memberId)
                    KivoFuzzRule::broken("room event names another actor than its sender",
                                         QString::fromUtf8(QJsonDocument(push).toJson(QJsonDocument::Compact)));
            }
        }
    }
    // The connections close and their members are lost once the grace time has passed: here
    // at once (the time scale shrinks it to a millisecond), so that no room and no timer is
    // left behind.
    const double scale = kivoTimeScale();
    kivoSetTimeScale(1e-9);
    server.stop();
    kivoSetTimeScale(scale);
    QElapsedTimer waited;
    waited.start();
    while (rooms.roomCount() > 0 && waited.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

} // namespace

QStringList KivoFuzzServerEntries::targets()
{
    return {QStringLiteral("server")};
}

KivoFuzzServerEntries::Entry KivoFuzzServerEntries::entry(const QString &target)
{
    return target == QLatin1String("server") ? &KivoFuzzServerEntries::server : nullptr;
}

int KivoFuzzServerEntries::server(const uint8_t *data, size_t size)
{
    readFrames(KivoFuzzRule::bytes(data, size));
    return 0;
}
