// The delay of a room event: the host switches a member's microphone (a "room_mute" intent)
// and the bench waits until every other member's connection has the room's "member_state"
// event. The server (rilo-server's WebSocket front and room service) runs on a thread of its
// own on 127.0.0.1; the members are WebSocket connections speaking the room protocol as the
// room engine's remote face does (hello with the session, one JSON message per frame). Each
// count of members runs the given number of actions; prints the median and 90th percentile of
// the delay to the last member and to any member, and the ratio of the large room to the
// small one in the same run.
//
//   build/bin/benchroom [--actions 50] [--members 2,20]

#include "platform/kivoappdc/kivoappdcwire.h"
#include "server/riloroomservice.h"
#include "server/riloserver.h"
#include "server/riloserverconnection.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

// The server on a thread of its own.
class ServerThread
{
public:
    QUrl start()
    {
        m_thread.start();
        QUrl url;
        QMetaObject::invokeMethod(m_context, [this, &url] {
            RiloServerConfig config;
            config.address = QHostAddress(QHostAddress::LocalHost);
            config.port = 0;
            config.requestsPerSecond = 10000;
            config.requestBurst = 10000;
            m_server = new RiloServer(config, m_context);
            m_server->setResumer([](RiloServerConnection *c, const QByteArray &token) {
                c->memberId = token.mid(7).toUInt();
                return c->memberId != 0;
            });
            auto *rooms = new RiloRoomService(m_server, m_context);
            rooms->setMeetingLookup([](const QString &, RiloRoomService::Meeting *out) {
                out->id = QStringLiteral("bench");
                out->hostId = 1;
                return true;
            });
            rooms->setNameLookup([](quint32 member) { return QStringLiteral("Member %1").arg(member); });
            QString error;
            if (m_server->start(&error))
                url = m_server->url();
        }, Qt::BlockingQueuedConnection);
        return url;
    }
    void stop()
    {
        QMetaObject::invokeMethod(m_context, [this] { m_server->stop(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    ServerThread()
    {
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    }

private:
    QThread m_thread;
    QObject *m_context = nullptr;
    RiloServer *m_server = nullptr;
};

struct Member
{
    QWebSocket socket;
    qint64 lastSeq = 0;       // the newest member_state event's seq
    qint64 receivedAtNs = 0;  // when it came
    bool replied = false;
};

bool waitFor(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * (v.size() - 1) + 0.5))];
}

struct Figures
{
    double lastMedian = 0, last90 = 0, anyMedian = 0;
};

bool run(const QUrl &url, int count, int actions, Figures *out)
{
    std::vector<std::unique_ptr<Member>> members;
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= count; ++i) {
        auto m = std::make_unique<Member>();
        Member *raw = m.get();
        QObject::connect(&raw->socket, &QWebSocket::textMessageReceived, [raw, &clock](const QString &text) {
            const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
            if (o.value(QStringLiteral("event")).toString() == QLatin1String("member_state")) {
                raw->lastSeq = qint64(o.value(QStringLiteral("seq")).toDouble());
                raw->receivedAtNs = clock.nsecsElapsed();
            } else if (o.contains(QStringLiteral("id"))) {
                raw->replied = true;
            }
        });
        raw->socket.open(url);
        if (!waitFor([raw] { return raw->socket.state() == QAbstractSocket::ConnectedState; }))
            return false;
        raw->socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::hello(KivoAppDCWire::version(), QStringLiteral("member-%1").arg(i))));
        raw->socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(1, QStringLiteral("room_join"), {QVariantMap{{"room", "bench"}}})));
        if (!waitFor([raw] { return raw->replied; }))
            return false;
        members.push_back(std::move(m));
    }
    std::vector<double> last, any;
    qint64 seq = 0;
    for (int a = 0; a < actions; ++a) {
        const qint64 before = members[1]->lastSeq;
        const qint64 sentNs = clock.nsecsElapsed();
        members[0]->socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(
            100 + a, QStringLiteral("room_mute"), {QVariantMap{{"user", "2"}, {"mute", a % 2 == 0}}})));
        if (!waitFor([&] {
                for (size_t i = 1; i < members.size(); ++i)
                    if (members[i]->lastSeq <= before)
                        return false;
                return true;
            }))
            return false;
        seq = members[1]->lastSeq;
        qint64 slowest = 0, fastest = std::numeric_limits<qint64>::max();
        for (size_t i = 1; i < members.size(); ++i) {
            slowest = std::max(slowest, members[i]->receivedAtNs - sentNs);
            fastest = std::min(fastest, members[i]->receivedAtNs - sentNs);
        }
        last.push_back(slowest / 1e6);
        any.push_back(fastest / 1e6);
    }
    Q_UNUSED(seq)
    out->lastMedian = percentile(last, 0.5);
    out->last90 = percentile(last, 0.9);
    out->anyMedian = percentile(any, 0.5);
    for (auto &m : members)
        m->socket.close();
    waitFor([&] { return false; }, 200);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("actions"), QStringLiteral("host actions per room"), QStringLiteral("n"), QStringLiteral("50")});
    parser.addOption({QStringLiteral("members"), QStringLiteral("member counts"), QStringLiteral("list"), QStringLiteral("2,20")});
    parser.process(app);
    const int actions = parser.value(QStringLiteral("actions")).toInt();
    ServerThread server;
    const QUrl url = server.start();
    if (url.isEmpty()) {
        std::fprintf(stderr, "benchroom: the server did not start\n");
        return 1;
    }
    std::printf("host action -> every other member's event, %d actions, rilo-server room service on 127.0.0.1\n", actions);
    std::printf("%8s %14s %14s %14s\n", "members", "median ms", "p90 ms", "first ms");
    double baseline = 0;
    for (const QString &text : parser.value(QStringLiteral("members")).split(QLatin1Char(','))) {
        const int count = text.toInt();
        Figures f;
        if (count < 2 || !run(url, count, actions, &f)) {
            std::fprintf(stderr, "benchroom: the room of %d members failed\n", count);
            server.stop();
            return 1;
        }
        if (baseline == 0)
            baseline = f.lastMedian;
        std::printf("%8d %14.3f %14.3f %14.3f   x%.2f\n", count, f.lastMedian, f.last90, f.anyMedian,
                    baseline > 0 ? f.lastMedian / baseline : 0.0);
    }
    server.stop();
    return 0;
}
