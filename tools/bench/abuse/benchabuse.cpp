// A good member of the rilo-server program on 127.0.0.1, without and then under one attack at a
// time: one connection (from 127.0.0.1) signs in again and again on new connections, another
// sends chat lines in its meeting, each waited for; the round trip of each sign-in (its request
// to its answer) and of each chat line is measured for the set time, first without attack, then
// while strangers (or a hostile member) from other loopback addresses attack, on a fresh server
// for each attack. The attacks, as the server's review made them:
//  - connections: strangers from twenty addresses hold idle connections and half-open
//    handshakes, more than the server takes (its cap set to 400 for the case);
//  - passwords: made-up passwords of the signing-in member's own account, from three addresses;
//  - codes: codes asked for a member's number and made-up codes entered, from three addresses;
//  - meeting passwords: made-up passwords of the good member's meeting, from three addresses;
//  - password checks: wrong passwords back to back from one address, to fill the checks;
//  - requests: requests as fast as the connection takes them, from one address;
//  - chat: a hostile member (Alice) in the good member's meeting sends lines as fast as she may;
//  - drawing: Alice with sixteen connections, each in a meeting of hers, fills its whiteboard;
//  - conversions: Alice uploads damaged office files again and again, as many at once as she
//    may;
//  - log: strangers connect, say hello, send a request and go, over and over.
// With the janus program installed, each case also starts a Janus of its own (the config
// scripts/janus-config writes, its API on 127.0.0.1) as the server's media server, and measures
// the meeting's media in both phases after the other round trips: the good member attaches and
// detaches a VideoRoom handle through its own connection again and again (the server relays it
// to Janus); without Janus it says so and skips that.
// An attacker that is closed comes back at once. For each attack it prints the median and 90th
// percentile of the round trips without and under it, their ratios, the failed sign-ins, chat
// lines and media round trips, what the attackers got (answers, refusals, closes, cuts), the
// server's log bytes a second in both phases and whether Janus still runs. --cases picks some
// (by the names above). With --compare PROGRAM (an earlier build of the server) every case runs
// against that program too, and the ratios of the two under attack are printed. With
// --janus-strangers N (and the janus program installed) a media case follows: the same media
// round trip, first alone, then while N strangers' WebSockets ask Janus's API for sessions and
// handles as fast as it answers (the attack that once used up Janus's descriptors); it prints
// both, their ratio, how many sessions the strangers got, and whether Janus still runs.
//
//   build/bin/benchabuse [--seconds 5] [--cases connections,passwords,...] [--guessers 24]
//                        [--hashers 32] [--flooders 20] [--server PROGRAM] [--compare PROGRAM]
//                        [--janus-strangers N]

#include "platform/kivoappdc/kivoappdcerrors.h"
#include "platform/kivoappdc/kivoappdcwire.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "platform/kivodocs/kivodocs.h"
#include "tests/support/kivotestrawwireclient.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QProcess>
#include <QScopeGuard>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

const char kGoodMail[] = "bob@rilo.invalid";
const char kSignInMail[] = "carol@rilo.invalid";
const char kGoodPassword[] = "BenchGood2026a";
const char kVictimMail[] = "alice@rilo.invalid";
const char kVictimPhone[] = "13800000002";
const char kVictimPassword[] = "BenchVictim2026b";
const char kMeetingPassword[] = "246810";
constexpr int kWaitMs = 30000;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// Runs the event loop until done() or the time is up (false).
bool waitUntil(const std::function<bool()> &done, int ms = kWaitMs)
{
    const qint64 end = nowNs() + qint64(ms) * 1000000;
    QTimer tick;
    tick.start(5);
    while (!done()) {
        if (nowNs() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The demo company as the embedded default seeds it, the good members and the victim with the
// bench's passwords.
bool seedStore(const QString &folder, QString *error)
{
    if (!KivoLocalBackend::open(folder)) {
        *error = KivoLocalBackend::openError();
        return false;
    }
    bool ok = true;
    for (const auto &[mail, password] : {std::make_pair(kGoodMail, kGoodPassword), std::make_pair(kSignInMail, kGoodPassword),
                                         std::make_pair(kVictimMail, kVictimPassword)}) {
        const QByteArray salt = KivoLocalBackend::newSalt();
        ok = ok && KivoLocalBackend::exec(QStringLiteral("UPDATE members SET pwd_salt = ?, pwd_hash = ? WHERE email = ?"),
                                          {QString::fromLatin1(salt),
                                           QString::fromLatin1(KivoLocalBackend::passwordHash(QString::fromLatin1(password), salt)),
                                           QString::fromLatin1(mail)});
    }
    KivoLocalBackend::close();
    if (!ok)
        *error = QStringLiteral("the passwords could not be stored");
    return ok;
}

// What all attackers got.
struct Tally
{
    std::atomic<qint64> answered{0};
    std::atomic<qint64> refused{0}; // busy, too frequent, frozen
    std::atomic<qint64> closed{0};
    std::atomic<qint64> cut{0}; // connections that never got through their handshake
};

// What an attack aims at.
struct Target
{
    quint16 port = 0;
    QString meeting;         // the good member's meeting (it has a password)
    QString session;         // the hostile member's session (Alice's)
    QStringList ownMeetings; // the hostile member's own meetings, one for each drawing connection
};

// A damaged office file: a converter opens it and fails.
const QByteArray kDamaged = QByteArray("PK\x03\x04", 4) + QByteArray(2000, '\x7f');

// One attacker: a connection from its address on a worker thread; it comes back when closed.
class Attacker : public QObject
{
public:
    enum Kind {
        Idle,            // says hello and holds the connection
        HalfOpen,        // holds a TCP connection and never starts its handshake
        PasswordGuesser, // made-up passwords of the member who signs in
        CodeGuesser,     // codes asked for a number, made-up codes entered
        MeetingGuesser,  // made-up passwords of the good member's meeting
        Hasher,          // wrong passwords back to back, one at a time
        Flooder,         // requests as fast as the connection takes them
        Chatter,         // Alice in the good member's meeting, chat lines at the connection's rate
        Drawer,          // Alice in a meeting of hers, whiteboard items at the connection's rate
        Converter,       // Alice uploading damaged office files, one after another
        Visitor,         // connects, says hello, sends one request and goes
    };
    Attacker(Kind kind, const QHostAddress &from, int index, const Target &target, Tally *tally)
        : m_kind(kind)
        , m_from(from)
        , m_index(index)
        , m_target(target)
        , m_tally(tally)
    {
        // A child: it moves to the attacker's thread with it.
        m_flood.setParent(this);
        // A member's stream within its rate (50 a second); a flooder's far past it.
        m_flood.setInterval(kind == Flooder ? 1 : 20);
        connect(&m_flood, &QTimer::timeout, this, [this] { flood(); });
    }

    void begin()
    {
        if (m_stopped)
            return;
        m_leaving = false;
        m_client = std::make_unique<KivoTestRawWireClient>();
        m_client->keepReceived = false;
        KivoTestRawWireClient *client = m_client.get();
        // The connection is made with the thread's events going on (other attackers', and this
        // one's own): a close meanwhile is this call's to handle.
        QObject::connect(&client->socket, &QTcpSocket::disconnected, this, [this, client] {
            if (client != m_client.get() || m_connecting)
                return;
            if (!m_leaving)
                ++m_tally->closed;
            m_flood.stop();
            QTimer::singleShot(m_leaving ? 0 : 20, this, [this] { begin(); });
        });
        m_connecting = true;
        const bool member = m_kind == Chatter || m_kind == Drawer || m_kind == Converter;
        const bool connected = m_kind == HalfOpen
            ? client->connectBare(m_target.port, m_from, 5000)
            : client->connectTo(m_target.port, m_from, 5000, member ? m_target.session : QString());
        m_connecting = false;
        if (m_stopped) {
            m_client.reset();
            return;
        }
        if (!connected) {
            ++m_tally->cut;
            QTimer::singleShot(20, this, [this] { begin(); });
            return;
        }
        client->onMessage = [this](const QJsonObject &o) { onMessage(o); };
        switch (m_kind) {
        case Idle:
        case HalfOpen:
            return;
        case Chatter:
            client->send(QStringLiteral("kivo_appdc_conference_attend"), {m_target.meeting, QLatin1String(kMeetingPassword), 0});
            client->send(QStringLiteral("room_join"), {QVariantMap{{QStringLiteral("room"), m_target.meeting}}});
            m_flood.start();
            return;
        case Drawer:
            client->send(QStringLiteral("room_join"),
                         {QVariantMap{{QStringLiteral("room"), m_target.ownMeetings.value(m_index % std::max(1, int(m_target.ownMeetings.size())))}}});
            m_flood.start();
            return;
        case Flooder:
            m_flood.start();
            return;
        case Converter:
            upload();
            return;
        case Visitor:
            client->send(QStringLiteral("kivo_appdc_user_get_self_info"), {});
            return;
        default:
            for (int i = 0; i < (m_kind == Hasher ? 1 : 4); ++i)
                next();
        }
    }

    // Stops it (a connection being made is dropped once its making is over).
    void stop()
    {
        m_stopped = true;
        m_flood.stop();
        if (!m_connecting)
            m_client.reset();
    }

private:
    void onMessage(const QJsonObject &o)
    {
        if (o.contains(QStringLiteral("hello")))
            return;
        if (o.contains(QStringLiteral("push"))) {
            // A conversion of this attacker's ended: the next file.
            if (m_kind == Converter && o.value(QStringLiteral("push")).toString() == QLatin1String("docs_convert")
                && !m_upload.isEmpty() && o.value(QStringLiteral("upload")).toString() == m_upload
                && o.value(QStringLiteral("status")).toInt() >= KIVO_DOCS_CONVERT_DONE)
                upload();
            return;
        }
        const int error = o.value(QStringLiteral("error")).toInt();
        if (error == KIVO_APPDC_ERR_BUSY || error == KIVO_APPDC_ERR_TOO_FREQUENT || error == KIVO_APPDC_ERR_ACCOUNT_FROZEN)
            ++m_tally->refused;
        else
            ++m_tally->answered;
        switch (m_kind) {
        case Visitor:
            // Gone, and back at once (after the reader is done with this message).
            m_leaving = true;
            QTimer::singleShot(0, this, [this] {
                if (m_client)
                    m_client->socket.abort();
            });
            return;
        case Converter:
            converted(o, error);
            return;
        case CodeGuesser: {
            const QJsonObject text = QJsonDocument::fromJson(o.value(QStringLiteral("text")).toString().toUtf8()).object();
            if (text.contains(QStringLiteral("verify_seq")))
                m_verifySeq = qint64(text.value(QStringLiteral("verify_seq")).toDouble());
            next();
            return;
        }
        case PasswordGuesser:
        case MeetingGuesser:
        case Hasher:
            next();
            return;
        default:
            return;
        }
    }

    QString guess() const
    {
        return QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(1000000), 6, 10, QLatin1Char('0'));
    }

    void next()
    {
        if (!m_client || m_client->closed)
            return;
        switch (m_kind) {
        case PasswordGuesser:
            m_client->send(QStringLiteral("kivo_appdc_user_login_by_mail"), {QLatin1String(kSignInMail), guess() + QStringLiteral("Ab")});
            return;
        case Hasher:
            m_client->send(QStringLiteral("kivo_appdc_user_login_by_mail"), {QLatin1String(kVictimMail), guess() + QStringLiteral("Ab")});
            return;
        case MeetingGuesser:
            m_client->send(QStringLiteral("kivo_appdc_conference_attend"), {m_target.meeting, guess(), 0});
            return;
        default:
            if (m_step++ % 8 == 0)
                m_client->send(QStringLiteral("kivo_appdc_user_request_mobile_code"), {QStringLiteral("86"), QLatin1String(kVictimPhone), 4});
            else
                m_client->send(QStringLiteral("kivo_appdc_user_login_by_code"), {m_verifySeq, guess()});
            return;
        }
    }

    void flood()
    {
        if (!m_client || m_client->closed)
            return;
        if (m_kind == Chatter) {
            m_client->send(QStringLiteral("room_chat"), {QVariantMap{{QStringLiteral("text"), QString(200, QLatin1Char('c'))}}});
        } else if (m_kind == Drawer) {
            const QVariantMap item{{QStringLiteral("id"), QStringLiteral("a%1-%2").arg(m_index).arg(m_step++)},
                                   {QStringLiteral("points"), QString(32 * 1024, QLatin1Char('p'))}};
            m_client->send(QStringLiteral("room_canvas_put"), {QVariantMap{{QStringLiteral("canvas"), QStringLiteral("Canvas_1")},
                                                                           {QStringLiteral("item"), item}}});
        } else {
            for (int i = 0; i < 20; ++i)
                m_client->send(QStringLiteral("kivo_appdc_user_get_self_info"), {});
        }
    }

    // The next damaged file: begun, sent in one part and ended; its conversion's end starts the
    // next, and a refusal tries again a little later.
    void upload()
    {
        if (!m_client || m_client->closed)
            return;
        m_upload.clear();
        m_endId = 0;
        m_beginId = m_client->send(QStringLiteral("kivo_docs_upload_begin"),
                                   {QStringLiteral("damaged-%1-%2.odt").arg(m_index).arg(m_step++), kDamaged.size()});
    }
    void converted(const QJsonObject &o, int error)
    {
        const qint64 id = qint64(o.value(QStringLiteral("id")).toDouble());
        if ((id == m_beginId || id == m_endId) && error != 0) {
            QTimer::singleShot(100, this, [this] { upload(); });
            return;
        }
        if (id != m_beginId)
            return;
        m_upload = o.value(QStringLiteral("text")).toString();
        m_client->send(QStringLiteral("kivo_docs_upload_part"), {m_upload, QString::fromLatin1(kDamaged.toBase64())});
        m_endId = m_client->send(QStringLiteral("kivo_docs_upload_end"), {m_upload});
    }

    Kind m_kind;
    QHostAddress m_from;
    int m_index;
    Target m_target;
    Tally *m_tally;
    std::unique_ptr<KivoTestRawWireClient> m_client;
    QTimer m_flood;
    qint64 m_verifySeq = 1;
    int m_step = 0;
    QString m_upload;
    qint64 m_beginId = 0;
    qint64 m_endId = 0;
    bool m_stopped = false;
    bool m_connecting = false;
    bool m_leaving = false;
};

// How many attackers of each kind (the options).
struct Sizes
{
    int guessers = 24;
    int hashers = 32;
    int flooders = 20;
};

// The attacks, by name: what each does (as printed), and whether it needs the hostile member.
struct Case
{
    const char *name;
    const char *what;
    bool member;
};
const Case kCases[] = {
    {"connections", "20 addresses, 16 idle connections and 8 half-open handshakes each (max_connections 400)", false},
    {"passwords", "made-up passwords of the signing-in member's account, from 3 addresses", false},
    {"codes", "codes asked for a number and made-up codes, from 3 addresses", false},
    {"meeting-passwords", "made-up passwords of the member's meeting, from 3 addresses", false},
    {"password-checks", "wrong passwords back to back from one address", false},
    {"requests", "requests as fast as the connections take them, from one address", false},
    {"chat", "a member in the meeting, 4 connections sending lines at their rate", true},
    {"drawing", "a member with 16 connections filling the whiteboards of 16 meetings of hers", true},
    {"conversions", "a member uploading damaged office files, 8 at a time", true},
    {"log", "20 strangers connecting, saying hello, asking once and going, over and over", false},
};

// The attackers of one case, spread over a few threads, each with its own event loop.
class Attack
{
public:
    Attack(const QString &name, const Target &target, const Sizes &sizes)
    {
        for (int t = 0; t < kThreads; ++t) {
            m_threads.push_back(std::make_unique<QThread>());
            m_threads.back()->start();
        }
        int n = 0;
        const auto add = [&](Attacker::Kind kind, int count, const std::function<QString(int)> &address) {
            for (int i = 0; i < count; ++i, ++n) {
                auto *a = new Attacker(kind, QHostAddress(address(i)), i, target, &tally);
                a->moveToThread(m_threads[size_t(n % kThreads)].get());
                m_attackers.push_back(a);
            }
        };
        const auto three = [](int i) { return QStringLiteral("127.0.0.%1").arg(2 + i % 3); };
        const auto hostile = [](int) { return QStringLiteral("127.0.0.7"); };
        if (name == QLatin1String("connections")) {
            const auto twenty = [](int i) { return QStringLiteral("127.0.0.%1").arg(10 + i % 20); };
            add(Attacker::Idle, 20 * 16, twenty);
            add(Attacker::HalfOpen, 20 * 8, twenty);
        } else if (name == QLatin1String("passwords")) {
            add(Attacker::PasswordGuesser, sizes.guessers, three);
        } else if (name == QLatin1String("codes")) {
            add(Attacker::CodeGuesser, sizes.guessers, three);
        } else if (name == QLatin1String("meeting-passwords")) {
            add(Attacker::MeetingGuesser, sizes.guessers, three);
        } else if (name == QLatin1String("password-checks")) {
            add(Attacker::Hasher, sizes.hashers, [](int) { return QStringLiteral("127.0.0.6"); });
        } else if (name == QLatin1String("requests")) {
            add(Attacker::Flooder, sizes.flooders, [](int) { return QStringLiteral("127.0.0.5"); });
        } else if (name == QLatin1String("chat")) {
            add(Attacker::Chatter, 4, hostile);
        } else if (name == QLatin1String("drawing")) {
            add(Attacker::Drawer, 16, hostile);
        } else if (name == QLatin1String("conversions")) {
            add(Attacker::Converter, 8, hostile);
        } else if (name == QLatin1String("log")) {
            add(Attacker::Visitor, 20, [](int) { return QStringLiteral("127.0.0.8"); });
        }
        for (Attacker *a : m_attackers)
            QMetaObject::invokeMethod(a, [a] { a->begin(); }, Qt::QueuedConnection);
    }
    ~Attack()
    {
        for (Attacker *a : m_attackers)
            QMetaObject::invokeMethod(a, [a] { a->stop(); }, Qt::BlockingQueuedConnection);
        for (auto &t : m_threads) {
            t->quit();
            t->wait();
        }
        qDeleteAll(m_attackers);
    }
    Tally tally;

private:
    static constexpr int kThreads = 3;
    std::vector<std::unique_ptr<QThread>> m_threads;
    std::vector<Attacker *> m_attackers;
};

// The good members: one with a connection of its own in its meeting, another signing in on new
// connections.
class Member
{
public:
    explicit Member(const QUrl &url)
        : m_url(url)
    {
    }

    // Signs in on the member's connection, schedules a meeting with a password, starts and joins
    // it: its id (empty when any of it failed).
    QString setUp()
    {
        if (!open(m_socket, m_received) || call(m_socket, m_received, QStringLiteral("kivo_appdc_user_login_by_mail"),
                                                 {QLatin1String(kGoodMail), QLatin1String(kGoodPassword)})
                                                  .value(QStringLiteral("error"))
                                                  .toInt(-1)
                                              != 0)
            return {};
        QJsonObject body;
        body.insert(QStringLiteral("subject"), QStringLiteral("Under attack"));
        body.insert(QStringLiteral("begin_timestamp"), (QDateTime::currentMSecsSinceEpoch() / 60000 + 1) * 60000);
        body.insert(QStringLiteral("duration"), 120);
        body.insert(QStringLiteral("password"), QLatin1String(kMeetingPassword));
        const QJsonObject created = call(m_socket, m_received, QStringLiteral("kivo_appdc_conference_create"),
                                         {QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))});
        const QString meeting =
            QJsonDocument::fromJson(created.value(QStringLiteral("text")).toString().toUtf8()).object().value(QStringLiteral("id")).toString();
        if (meeting.isEmpty()
            || call(m_socket, m_received, QStringLiteral("kivo_appdc_conference_attend"), {meeting, QLatin1String(kMeetingPassword), 0})
                       .value(QStringLiteral("error"))
                       .toInt(-1)
                   != 0
            || call(m_socket, m_received, QStringLiteral("room_join"), {QVariantMap{{QStringLiteral("room"), meeting}}})
                       .value(QStringLiteral("error"))
                       .toInt(-1)
                   != 0)
            return {};
        return meeting;
    }

    // Opens the member's media session through its own connection, asking again while it has no
    // media grant yet (Janus still starting): false when none came within the wait.
    bool openMedia()
    {
        const qint64 end = nowNs() + qint64(kWaitMs) * 1000000;
        while (nowNs() < end) {
            if (signal({{QStringLiteral("janus"), QStringLiteral("create")}}).value(QStringLiteral("janus")).toString()
                == QLatin1String("success"))
                return true;
            waitUntil([] { return false; }, 200);
        }
        return false;
    }

    struct MediaFigures
    {
        std::vector<double> ms;
        int failed = 0;
    };

    // For `seconds`: a VideoRoom handle attached and detached again through the member's own
    // connection, each answer waited for; one pair every 50 ms at most, within the connection's
    // request rate.
    MediaFigures measureMedia(int seconds)
    {
        MediaFigures f;
        const qint64 end = nowNs() + qint64(seconds) * 1000000000;
        while (nowNs() < end) {
            const qint64 start = nowNs();
            const auto paced = qScopeGuard([start] { waitUntil([start] { return nowNs() - start >= 50000000; }, 100); });
            const QJsonObject attached = signal({{QStringLiteral("janus"), QStringLiteral("attach")},
                                                 {QStringLiteral("plugin"), QStringLiteral("janus.plugin.videoroom")}});
            const qint64 handle = qint64(attached.value(QStringLiteral("data")).toObject().value(QStringLiteral("id")).toDouble());
            const QJsonObject detached =
                handle ? signal({{QStringLiteral("janus"), QStringLiteral("detach")}, {QStringLiteral("handle_id"), handle}}) : QJsonObject();
            if (handle && detached.value(QStringLiteral("janus")).toString() == QLatin1String("success"))
                f.ms.push_back((nowNs() - start) / 1e6);
            else
                ++f.failed;
        }
        return f;
    }

    struct Figures
    {
        std::vector<double> signInMs;
        std::vector<double> chatMs;
        int failedSignIns = 0;
        int failedChats = 0;
    };

    // For `seconds`: a sign-in on a new connection, then five chat lines, and again.
    Figures measure(int seconds)
    {
        Figures f;
        const qint64 end = nowNs() + qint64(seconds) * 1000000000;
        while (nowNs() < end) {
            QWebSocket fresh;
            QList<QJsonObject> received;
            if (!open(fresh, received)) {
                ++f.failedSignIns;
            } else {
                const qint64 start = nowNs();
                const QJsonObject signedIn = call(fresh, received, QStringLiteral("kivo_appdc_user_login_by_mail"),
                                                  {QLatin1String(kSignInMail), QLatin1String(kGoodPassword)});
                if (signedIn.value(QStringLiteral("error")).toInt(-1) == 0)
                    f.signInMs.push_back((nowNs() - start) / 1e6);
                else
                    ++f.failedSignIns;
            }
            for (int i = 0; i < 5 && nowNs() < end; ++i) {
                const qint64 start = nowNs();
                const QJsonObject said = call(m_socket, m_received, QStringLiteral("room_chat"),
                                              {QVariantMap{{QStringLiteral("text"), QStringLiteral("line %1").arg(i)}}});
                if (said.value(QStringLiteral("error")).toInt(-1) == 0)
                    f.chatMs.push_back((nowNs() - start) / 1e6);
                else
                    ++f.failedChats;
            }
        }
        return f;
    }

private:
    bool open(QWebSocket &socket, QList<QJsonObject> &received, const QString &session = QString())
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived,
                         [&received](const QString &m) { received.append(QJsonDocument::fromJson(m.toUtf8()).object()); });
        socket.open(m_url);
        if (!waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000))
            return false;
        socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::hello(KivoAppDCWire::version(), session)));
        return waitUntil([&] {
            return std::any_of(received.begin(), received.end(), [](const QJsonObject &o) { return o.contains(QStringLiteral("hello")); });
        });
    }

    QJsonObject call(QWebSocket &socket, QList<QJsonObject> &received, const QString &function, const QVariantList &args)
    {
        const qint64 id = m_nextId++;
        socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(id, function, args)));
        QJsonObject reply;
        waitUntil([&] {
            for (const QJsonObject &o : qAsConst(received)) {
                if (!o.contains(QStringLiteral("push")) && qint64(o.value(QStringLiteral("id")).toDouble()) == id) {
                    reply = o;
                    return true;
                }
            }
            return socket.state() != QAbstractSocket::ConnectedState;
        });
        received.clear();
        return reply;
    }

    // One request of the member's media signalling and Janus's answer to it (a push).
    QJsonObject signal(QJsonObject janus)
    {
        const QString transaction = QString::number(m_nextId);
        janus.insert(QStringLiteral("transaction"), transaction);
        m_socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(
            m_nextId++, QStringLiteral("room_media_signal"), {QVariantMap{{QStringLiteral("janus"), janus.toVariantMap()}}})));
        const qint64 id = m_nextId - 1;
        QJsonObject answer;
        waitUntil([&] {
            for (const QJsonObject &o : qAsConst(m_received)) {
                // Refused by the server (no grant yet, or past the connection's rate): no answer of Janus's comes.
                if (!o.contains(QStringLiteral("push")) && qint64(o.value(QStringLiteral("id")).toDouble()) == id
                    && o.value(QStringLiteral("error")).toInt() != 0)
                    return true;
                const QJsonObject j = o.value(QStringLiteral("janus")).toObject();
                if (o.value(QStringLiteral("push")).toString() == QLatin1String("media_signal")
                    && j.value(QStringLiteral("transaction")).toString() == transaction && j.value(QStringLiteral("janus")).toString() != QLatin1String("ack")) {
                    answer = j;
                    return true;
                }
            }
            return m_socket.state() != QAbstractSocket::ConnectedState;
        });
        m_received.clear();
        return answer;
    }

    QUrl m_url;
    QWebSocket m_socket;
    QList<QJsonObject> m_received;
    qint64 m_nextId = 1;
};

// Strangers at Janus's API: each WebSocket asks for a session, and for a handle on each session
// it gets, again as soon as Janus answered.
class JanusStrangers
{
public:
    JanusStrangers(const QUrl &url, int count)
    {
        for (int i = 0; i < count; ++i) {
            m_sockets.push_back(std::make_unique<QWebSocket>());
            QWebSocket *s = m_sockets.back().get();
            QObject::connect(s, &QWebSocket::connected, [this, s] { ask(s); });
            QObject::connect(s, &QWebSocket::textMessageReceived, [this, s](const QString &text) {
                const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
                const QString kind = o.value(QStringLiteral("janus")).toString();
                const qint64 made = qint64(o.value(QStringLiteral("data")).toObject().value(QStringLiteral("id")).toDouble());
                if (kind == QLatin1String("success") && o.value(QStringLiteral("transaction")).toString() == QLatin1String("s") && made) {
                    ++sessions;
                    s->sendTextMessage(QString::fromUtf8(QJsonDocument(QJsonObject{
                        {QStringLiteral("janus"), QStringLiteral("attach")}, {QStringLiteral("plugin"), QStringLiteral("janus.plugin.videoroom")},
                        {QStringLiteral("session_id"), made}, {QStringLiteral("transaction"), QStringLiteral("h")}}).toJson(QJsonDocument::Compact)));
                    return;
                }
                ++(kind == QLatin1String("error") ? refused : answered);
                ask(s);
            });
            QNetworkRequest request(url);
            request.setRawHeader("Sec-WebSocket-Protocol", "janus-protocol");
            s->open(request);
        }
    }
    qint64 sessions = 0;
    qint64 refused = 0;
    qint64 answered = 0;

private:
    static void ask(QWebSocket *s)
    {
        s->sendTextMessage(QStringLiteral("{\"janus\":\"create\",\"transaction\":\"s\"}"));
    }
    std::vector<std::unique_ptr<QWebSocket>> m_sockets;
};

struct Run
{
    Member::Figures quiet;
    Member::Figures attacked;
    qint64 answered = 0;
    qint64 refused = 0;
    qint64 closed = 0;
    qint64 cut = 0;
    double quietLogBytesPerSecond = 0;
    double attackedLogBytesPerSecond = 0;
    QString problem;
    // The meeting's media: whether a Janus program is there, whether it was measured (else
    // mediaProblem says why), and whether Janus still ran at the end.
    bool janus = false;
    bool media = false;
    bool janusRuns = false;
    Member::MediaFigures quietMedia;
    Member::MediaFigures attackedMedia;
    QString mediaProblem;
};

// Starts the program on 127.0.0.1 with its store (and config file, when given): the address it
// listens on (invalid when it did not start).
QUrl startServer(QProcess &server, const QString &program, const QString &folder, const QString &store,
                 const QString &config = QString())
{
    QStringList args{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--store"), store,
                     QStringLiteral("--log"), QDir(folder).filePath(QStringLiteral("server.log"))};
    if (!config.isEmpty())
        args << QStringLiteral("--config") << config;
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.start(program, args);
    QUrl url;
    if (server.waitForStarted(kWaitMs)) {
        waitUntil([&] { return server.canReadLine() || server.state() == QProcess::NotRunning; });
        const QByteArray line = server.readLine().trimmed();
        const int at = line.indexOf("ws://");
        if (at >= 0)
            url = QUrl(QString::fromUtf8(line.mid(at)));
    }
    return url;
}

// The hostile member (Alice) signs in from 127.0.0.7 on the connection given, which stays open
// for the run; with `meetings`, she schedules that many meetings of her own. False when any of
// it failed.
bool prepareHostile(KivoTestRawWireClient &alice, quint16 port, int meetings, Target *target)
{
    if (!alice.connectTo(port, QHostAddress(QStringLiteral("127.0.0.7")))
        || alice.code(QStringLiteral("kivo_appdc_user_login_by_mail"), {QLatin1String(kVictimMail), QLatin1String(kVictimPassword)}) != 0)
        return false;
    target->session = alice.waitFor([](const QJsonObject &o) { return o.value(QStringLiteral("push")).toString() == QLatin1String("session"); })
                          .value(QStringLiteral("token"))
                          .toString();
    for (int m = 0; m < meetings; ++m) {
        QJsonObject body;
        body.insert(QStringLiteral("subject"), QStringLiteral("Hostile %1").arg(m));
        body.insert(QStringLiteral("begin_timestamp"), (QDateTime::currentMSecsSinceEpoch() / 60000 + 1) * 60000);
        body.insert(QStringLiteral("duration"), 120);
        const QJsonObject created = alice.call(QStringLiteral("kivo_appdc_conference_create"),
                                               {QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))});
        const QString id =
            QJsonDocument::fromJson(created.value(QStringLiteral("text")).toString().toUtf8()).object().value(QStringLiteral("id")).toString();
        if (id.isEmpty())
            return false;
        target->ownMeetings.append(id);
    }
    return !target->session.isEmpty();
}

// Janus for one run, with the config scripts/janus-config writes (its API on 127.0.0.1 at a
// free port, ICE on the loopback interface), in a folder of the run's; stopped with the object.
class JanusProcess
{
public:
    static QString program() { return QStandardPaths::findExecutable(QStringLiteral("janus")); }
    static bool available() { return !program().isEmpty(); }

    ~JanusProcess()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(kWaitMs))
            m_process.kill();
    }

    // Writes its config into `folder`/janus and starts it: empty, or why it did not start.
    QString start(const QString &folder)
    {
        QTcpServer probe;
        if (!available() || !probe.listen(QHostAddress::LocalHost, 0))
            return QStringLiteral("no janus program (Debian package janus) or no free port");
        const quint16 port = probe.serverPort();
        probe.close();
        m_adminKey = QString::number(QRandomGenerator::system()->generate64(), 36) + QStringLiteral("-bench-media-key");
        QProcess writer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RILO_JANUS_ADMIN_KEY"), m_adminKey);
        writer.setProcessEnvironment(env);
        const QString config = QDir(folder).filePath(QStringLiteral("janus"));
        writer.start(QStringLiteral("bash"), {QStringLiteral(RILO_SOURCE_DIR "/scripts/janus-config"), config, QStringLiteral("--ws"),
                                              QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("--ice-interfaces"), QStringLiteral("lo")});
        if (!writer.waitForFinished(kWaitMs) || writer.exitCode() != 0)
            return QStringLiteral("janus-config: ") + QString::fromUtf8(writer.readAllStandardError());
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(QDir(folder).filePath(QStringLiteral("janus.log")));
        m_process.start(program(), {QStringLiteral("-C"), config + QStringLiteral("/janus.jcfg"), QStringLiteral("-F"), config});
        if (!m_process.waitForStarted(kWaitMs))
            return QStringLiteral("Janus did not start");
        url = QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port));
        return {};
    }

    // The server's config section that makes this Janus its media server (the admin key in it:
    // for an owner-only file, never a command line).
    QByteArray serverConfig() const
    {
        return QStringLiteral("[janus]\nurl=%1\nadmin_key=%2\n").arg(url.toString(), m_adminKey).toUtf8();
    }

    bool runs() const { return m_process.state() == QProcess::Running; }

    QUrl url;

private:
    QProcess m_process;
    QString m_adminKey;
};

// Writes the server's config file (owner-only: it may hold the Janus admin key) into `folder`:
// its path, or empty with `problem` set.
QString writeServerConfig(const QString &folder, const QByteArray &text, QString *problem)
{
    QFile ini(QDir(folder).filePath(QStringLiteral("rilo-server.ini")));
    if (!ini.open(QIODevice::WriteOnly) || !ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || ini.write(text) != text.size()) {
        *problem = QStringLiteral("no config file");
        return {};
    }
    return ini.fileName();
}

qint64 sizeOf(const QString &path)
{
    return QFileInfo(path).size();
}

// One attack against a fresh server of the program: the good member without it, then under it.
Run runCase(const QString &program, const QString &folder, const Case &which, int seconds, const Sizes &sizes)
{
    Run run;
    const QString store = QDir(folder).filePath(QStringLiteral("store"));
    QDir().mkpath(store);
    if (!seedStore(store, &run.problem))
        return run;
    QByteArray settings;
    // A server whose descriptors allow 400 connections: the strangers try more than that.
    if (QLatin1String(which.name) == QLatin1String("connections"))
        settings += "[server]\nmax_connections=400\n";
    // A Janus of the run's own for the meeting's media, when there is one.
    JanusProcess janus;
    run.janus = JanusProcess::available();
    if (run.janus) {
        run.mediaProblem = janus.start(folder);
        if (run.mediaProblem.isEmpty())
            settings += janus.serverConfig();
    }
    QString config;
    if (!settings.isEmpty() && (config = writeServerConfig(folder, settings, &run.problem)).isEmpty())
        return run;
    QProcess server;
    const QUrl url = startServer(server, program, folder, store, config);
    const QString log = QDir(folder).filePath(QStringLiteral("server.log"));
    if (!url.isValid() || url.port() <= 0) {
        run.problem = QStringLiteral("the server did not start");
        return run;
    }
    {
        Member member(url);
        Target target;
        target.port = quint16(url.port());
        target.meeting = member.setUp();
        KivoTestRawWireClient alice;
        if (target.meeting.isEmpty()) {
            run.problem = QStringLiteral("the good member could not sign in and join its meeting");
        } else if (which.member
                   && !prepareHostile(alice, target.port, QLatin1String(which.name) == QLatin1String("drawing") ? 16 : 0, &target)) {
            run.problem = QStringLiteral("the hostile member could not sign in or schedule her meetings");
        } else {
            const bool media = run.janus && run.mediaProblem.isEmpty();
            if (media && !member.openMedia())
                run.mediaProblem = QStringLiteral("the good member got no media session in its meeting");
            run.media = media && run.mediaProblem.isEmpty();
            qint64 logAt = sizeOf(log);
            qint64 startNs = nowNs();
            run.quiet = member.measure(seconds);
            if (run.media)
                run.quietMedia = member.measureMedia(seconds);
            run.quietLogBytesPerSecond = (sizeOf(log) - logAt) / ((nowNs() - startNs) / 1e9);
            Attack attack(QLatin1String(which.name), target, sizes);
            // The attack gets going before the member is measured again.
            waitUntil([] { return false; }, 1000);
            logAt = sizeOf(log);
            startNs = nowNs();
            run.attacked = member.measure(seconds);
            if (run.media)
                run.attackedMedia = member.measureMedia(seconds);
            run.attackedLogBytesPerSecond = (sizeOf(log) - logAt) / ((nowNs() - startNs) / 1e9);
            run.answered = attack.tally.answered;
            run.refused = attack.tally.refused;
            run.closed = attack.tally.closed;
            run.cut = attack.tally.cut;
        }
    }
    run.janusRuns = janus.runs();
    server.terminate();
    if (!server.waitForFinished(kWaitMs))
        server.kill();
    return run;
}

double ratio(double a, double b)
{
    return b > 0 ? a / b : 0;
}

struct MediaRun
{
    Member::MediaFigures quiet;
    Member::MediaFigures attacked;
    qint64 sessions = 0;
    qint64 refused = 0;
    qint64 answered = 0;
    bool janusRuns = false;
    QString problem;
};

// The media case: Janus (the project's config, its API on 127.0.0.1) as the program's media
// server; the good member's media signalling alone, then under the strangers at Janus's API.
MediaRun runMedia(const QString &program, const QString &folder, int seconds, int strangers)
{
    MediaRun run;
    if (!JanusProcess::available()) {
        run.problem = QStringLiteral("no Janus (Debian package janus)");
        return run;
    }
    const QString store = QDir(folder).filePath(QStringLiteral("store"));
    QDir().mkpath(store);
    if (!seedStore(store, &run.problem))
        return run;
    JanusProcess janus;
    run.problem = janus.start(folder);
    const QString config = run.problem.isEmpty() ? writeServerConfig(folder, janus.serverConfig(), &run.problem) : QString();
    if (!run.problem.isEmpty())
        return run;
    QProcess server;
    const QUrl url = startServer(server, program, folder, store, config);
    if (!url.isValid() || url.port() <= 0) {
        run.problem = QStringLiteral("the server did not start");
    } else {
        Member member(url);
        if (member.setUp().isEmpty() || !member.openMedia()) {
            run.problem = QStringLiteral("the good member got no media session in its meeting");
        } else {
            run.quiet = member.measureMedia(seconds);
            JanusStrangers attack(janus.url, strangers);
            waitUntil([] { return false; }, 1000);
            run.attacked = member.measureMedia(seconds);
            run.sessions = attack.sessions;
            run.refused = attack.refused;
            run.answered = attack.answered;
        }
        run.janusRuns = janus.runs();
    }
    server.terminate();
    if (!server.waitForFinished(kWaitMs))
        server.kill();
    return run;
}

// The member's media signalling round trips (a handle attached and detached through its own
// connection) without and under an attack, and their ratio.
void printMediaFigures(const Member::MediaFigures &quiet, const Member::MediaFigures &attacked)
{
    const auto row = [](const char *phase, const Member::MediaFigures &f) {
        std::printf("  %-16s media %8.2f ms median %8.2f ms p90 (%zu, %d failed)\n", phase, percentile(f.ms, 0.5),
                    percentile(f.ms, 0.9), f.ms.size(), f.failed);
    };
    row("without attack", quiet);
    row("under attack", attacked);
    std::printf("  %-16s media x%.2f (p90 x%.2f)\n", "ratio", ratio(percentile(attacked.ms, 0.5), percentile(quiet.ms, 0.5)),
                ratio(percentile(attacked.ms, 0.9), percentile(quiet.ms, 0.9)));
}

void printMedia(const MediaRun &run, int strangers)
{
    if (!run.problem.isEmpty()) {
        std::printf("media: %s\n", qUtf8Printable(run.problem));
        return;
    }
    std::printf("media: a handle attached and detached through the member's own connection; attack: %d strangers at Janus's API\n",
                strangers);
    printMediaFigures(run.quiet, run.attacked);
    std::printf("  strangers: %lld sessions got, %lld asks refused, %lld other answers; Janus %s\n",
                static_cast<long long>(run.sessions), static_cast<long long>(run.refused), static_cast<long long>(run.answered),
                run.janusRuns ? "still runs" : "is gone");
}

void printRun(const Case &which, const char *program, const Run &run)
{
    std::printf("%s (%s): %s\n", which.name, program, which.what);
    if (!run.problem.isEmpty()) {
        std::printf("  %s\n", qUtf8Printable(run.problem));
        return;
    }
    const auto row = [](const char *phase, const Member::Figures &f, double logBytes) {
        std::printf("  %-16s sign-in %8.1f ms median %8.1f ms p90 (%zu, %d failed)   chat %8.2f ms median %8.2f ms p90 (%zu, %d failed)"
                    "   log %9.0f B/s\n",
                    phase, percentile(f.signInMs, 0.5), percentile(f.signInMs, 0.9), f.signInMs.size(), f.failedSignIns,
                    percentile(f.chatMs, 0.5), percentile(f.chatMs, 0.9), f.chatMs.size(), f.failedChats, logBytes);
    };
    row("without attack", run.quiet, run.quietLogBytesPerSecond);
    row("under attack", run.attacked, run.attackedLogBytesPerSecond);
    std::printf("  %-16s sign-in x%.2f (p90 x%.2f)   chat x%.2f (p90 x%.2f)   log x%.2f\n", "ratio",
                ratio(percentile(run.attacked.signInMs, 0.5), percentile(run.quiet.signInMs, 0.5)),
                ratio(percentile(run.attacked.signInMs, 0.9), percentile(run.quiet.signInMs, 0.9)),
                ratio(percentile(run.attacked.chatMs, 0.5), percentile(run.quiet.chatMs, 0.5)),
                ratio(percentile(run.attacked.chatMs, 0.9), percentile(run.quiet.chatMs, 0.9)),
                ratio(run.attackedLogBytesPerSecond, run.quietLogBytesPerSecond));
    std::printf("  attackers: %lld answered, %lld refused (busy, too frequent, frozen), %lld closed by the server, "
                "%lld connections cut before their handshake\n",
                static_cast<long long>(run.answered), static_cast<long long>(run.refused), static_cast<long long>(run.closed),
                static_cast<long long>(run.cut));
    if (!run.janus) {
        std::printf("  media: no Janus, skipped\n");
    } else if (!run.media) {
        std::printf("  media: %s\n", qUtf8Printable(run.mediaProblem));
    } else {
        printMediaFigures(run.quietMedia, run.attackedMedia);
        std::printf("  media: Janus %s\n", run.janusRuns ? "still runs" : "is gone");
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    QStringList names;
    for (const Case &c : kCases)
        names << QLatin1String(c.name);
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Seconds per phase."), QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption casesOption(QStringLiteral("cases"), QStringLiteral("The attacks, by name (%1).").arg(names.join(QLatin1Char(','))),
                                         QStringLiteral("list"), names.join(QLatin1Char(',')));
    const QCommandLineOption guessersOption(QStringLiteral("guessers"), QStringLiteral("Guessing connections."), QStringLiteral("n"), QStringLiteral("24"));
    const QCommandLineOption hashersOption(QStringLiteral("hashers"), QStringLiteral("Wrong-password connections."), QStringLiteral("n"), QStringLiteral("32"));
    const QCommandLineOption floodersOption(QStringLiteral("flooders"), QStringLiteral("Flooding connections."), QStringLiteral("n"), QStringLiteral("20"));
    const QCommandLineOption serverOption(QStringLiteral("server"), QStringLiteral("The server program."), QStringLiteral("program"),
                                          QStringLiteral(RILO_SERVER_PROGRAM));
    const QCommandLineOption compareOption(QStringLiteral("compare"), QStringLiteral("Another server program to run the same against."),
                                           QStringLiteral("program"));
    const QCommandLineOption strangersOption(QStringLiteral("janus-strangers"),
                                             QStringLiteral("Strangers at Janus's API in the media case (0: no media case)."),
                                             QStringLiteral("n"), QStringLiteral("0"));
    p.addOptions({secondsOption, casesOption, guessersOption, hashersOption, floodersOption, serverOption, compareOption, strangersOption});
    p.process(app);
    const int seconds = std::max(1, p.value(secondsOption).toInt());
    Sizes sizes;
    sizes.guessers = std::max(0, p.value(guessersOption).toInt());
    sizes.hashers = std::max(0, p.value(hashersOption).toInt());
    sizes.flooders = std::max(0, p.value(floodersOption).toInt());
    QList<Case> cases;
    for (const QString &name : p.value(casesOption).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const auto found = std::find_if(std::begin(kCases), std::end(kCases), [&](const Case &c) { return name == QLatin1String(c.name); });
        if (found == std::end(kCases)) {
            std::fprintf(stderr, "benchabuse: no attack named %s (%s)\n", qUtf8Printable(name), qUtf8Printable(names.join(QLatin1Char(','))));
            return 2;
        }
        cases.append(*found);
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "benchabuse: no temporary folder\n");
        return 1;
    }
    std::printf("a good member's sign-in and chat round trip at rilo-server on 127.0.0.1, and its media signalling through "
                "the server to Janus (%s), %d s per phase, without and under each attack (a fresh server for each)\n",
                JanusProcess::available() ? "a fresh Janus for each" : "no Janus: skipped", seconds);
    std::fflush(stdout);
    bool failed = false;
    int runs = 0;
    for (const Case &which : qAsConst(cases)) {
        const Run measured = runCase(p.value(serverOption), dir.filePath(QStringLiteral("run-%1").arg(++runs)), which, seconds, sizes);
        printRun(which, qUtf8Printable(p.value(serverOption)), measured);
        failed = failed || !measured.problem.isEmpty() || (measured.janus && !measured.media);
        if (!p.isSet(compareOption))
            continue;
        const Run other = runCase(p.value(compareOption), dir.filePath(QStringLiteral("run-%1").arg(++runs)), which, seconds, sizes);
        printRun(which, qUtf8Printable(p.value(compareOption)), other);
        if (measured.problem.isEmpty() && other.problem.isEmpty())
            std::printf("  under attack, %s / %s: sign-in median x%.2f, chat median x%.2f\n", qUtf8Printable(p.value(compareOption)),
                        qUtf8Printable(p.value(serverOption)),
                        ratio(percentile(other.attacked.signInMs, 0.5), percentile(measured.attacked.signInMs, 0.5)),
                        ratio(percentile(other.attacked.chatMs, 0.5), percentile(measured.attacked.chatMs, 0.5)));
        if (measured.media && other.media)
            std::printf("  under attack, %s / %s: media median x%.2f\n", qUtf8Printable(p.value(compareOption)),
                        qUtf8Printable(p.value(serverOption)),
                        ratio(percentile(other.attackedMedia.ms, 0.5), percentile(measured.attackedMedia.ms, 0.5)));
    }
    const int strangers = std::max(0, p.value(strangersOption).toInt());
    if (strangers > 0) {
        const MediaRun media = runMedia(p.value(serverOption), dir.filePath(QStringLiteral("media")), seconds, strangers);
        printMedia(media, strangers);
        if (!media.problem.isEmpty())
            return 1;
    }
    return failed ? 1 : 0;
}
