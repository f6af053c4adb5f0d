/*
 * Sets up a Janus with its media rooms and measures how soon a joining member sees a first frame.
 * start() comes first, since startMeeting(), grant() and feeds() use the rooms object it makes.
 * Answers that arrive by callback are turned into plain return values by waiting with the event
 * loop running. A publisher is this same program started again: the grant travels to it as JSON in
 * an environment variable, a line on its standard output reports success, and closing its standard
 * input ends it.
 */
#include "tools/bench/media/kivobenchjanus.h"

#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "server/rilojanusrooms.h"
#include "tools/bench/media/kivobenchinterrupt.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QProcess>
#include <QSocketNotifier>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <iostream>

#include <unistd.h>

namespace {
const char kGrantVariable[] = "RILO_BENCH_MEDIA_GRANT";
} // namespace

const QSize KivoBenchJanus::kSize(640, 360);

KivoBenchJanus::KivoBenchJanus() = default;
KivoBenchJanus::~KivoBenchJanus()
{
    // Runs before the members are destroyed, so the pointer still matches the registered one. It
    // is null when start() never made the folder, and forgetting null changes nothing.
    KivoBenchInterrupt::forget(m_dir.get());
}

bool KivoBenchJanus::start(const QString &adminKey, QString *why)
{
    if (!KivoTestNetns::enter(why) || !KivoJanusMedia::available(why))
        return false;
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid()) {
        *why = QStringLiteral("no scratch folder: %1").arg(m_dir->errorString());
        return false;
    }
    // Registered before Janus starts, so a stop during the waits below already removes the folder.
    KivoBenchInterrupt::watch(m_dir.get());
    if (!m_net.startJanus(QStringLiteral(RILO_SOURCE_DIR), m_dir->filePath(QStringLiteral("janus")), adminKey, why))
        return false;
    RiloJanusRooms::Settings settings;
    settings.url = m_net.janusUrl();
    settings.adminKey = adminKey;
    settings.retryMs = 100;
    m_adminKey = adminKey;
    m_rooms = std::make_unique<RiloJanusRooms>(settings);
    m_rooms->start();
    if (!QTest::qWaitFor([&] { return m_rooms->isReady(); }, 15000)) {
        *why = QStringLiteral("the media rooms are not ready");
        return false;
    }
    return true;
}

QUrl KivoBenchJanus::janusUrl() const { return m_net.janusUrl(); }

qint64 KivoBenchJanus::janusPid() const { return m_net.janusPid(); }

std::optional<qint64> KivoBenchJanus::startMeeting(const QString &meeting)
{
    // Empty means no answer yet, which keeps a timeout apart from an answer that reports failure;
    // both give nullopt.
    std::optional<RiloJanusRooms::Result> started;
    m_rooms->meetingStarted(meeting, [&](const RiloJanusRooms::Result &r) { started = r; });
    if (!QTest::qWaitFor([&] { return started.has_value(); }, 10000) || !started->ok)
        return std::nullopt;
    return started->room;
}

KivoJanusMedia::Grant KivoBenchJanus::grant(const QString &meeting, const QString &memberId)
{
    std::optional<RiloJanusRooms::Result> result;
    m_rooms->memberJoined(meeting, memberId, [&](const RiloJanusRooms::Result &r) { result = r; });
    // Address and member are filled in before the wait, so a refused or late answer still returns
    // a grant naming them, but without room or token.
    KivoJanusMedia::Grant g;
    g.url = janusUrl();
    g.memberId = memberId;
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000) || !result->ok)
        return g;
    g.room = result->room;
    g.token = result->token;
    // Straight to Janus's API in the server's stead, with the secret it has.
    g.apiSecret = RiloJanusRooms::apiSecretFor(m_adminKey);
    g.feeds = {result->camera, result->sharing};
    g.members = feeds(meeting);
    return g;
}

QHash<QString, KivoJanusMedia::Feeds> KivoBenchJanus::feeds(const QString &meeting) const
{
    QHash<QString, KivoJanusMedia::Feeds> all;
    const auto granted = m_rooms->feedsOf(meeting);
    for (auto it = granted.cbegin(); it != granted.cend(); ++it)
        all.insert(it.key(), {it->camera, it->sharing});
    return all;
}

QJsonObject KivoBenchJanus::toJson(const KivoJanusMedia::Grant &grant)
{
    // The keys here and in grantFrom() must stay the same: a key missing there reads as zero or an
    // empty string, with no error.
    QJsonObject members;
    for (auto it = grant.members.cbegin(); it != grant.members.cend(); ++it)
        members.insert(it.key(), QJsonObject{{"camera", it->camera}, {"sharing", it->sharing}});
    return {{"url", grant.url.toString()}, {"api_secret", grant.apiSecret}, {"room", grant.room}, {"token", grant.token},
            {"member", grant.memberId},
            {"camera", grant.feeds.camera}, {"sharing", grant.feeds.sharing}, {"feeds", members}};
}

KivoJanusMedia::Grant KivoBenchJanus::grantFrom(const QJsonObject &json)
{
    KivoJanusMedia::Grant g;
    g.url = QUrl(json.value("url").toString());
    // Numbers pass through a double, which is exact for whole numbers up to 2^53
    // (9007199254740992); a larger id would come back changed.
    g.room = qint64(json.value("room").toDouble());
    g.token = json.value("token").toString();
    g.apiSecret = json.value("api_secret").toString();
    g.memberId = json.value("member").toString();
    g.feeds = {qint64(json.value("camera").toDouble()), qint64(json.value("sharing").toDouble())};
    g.members = KivoJanusMedia::feedsFrom(json.value("feeds").toObject());
    return g;
}

KivoJanusMedia::Settings KivoBenchJanus::peerSettings(bool publish)
{
    KivoJanusMedia::Settings s;
    s.publish = publish;
    s.peer.videoSize = kSize;
    s.peer.framerate = kFps;
    s.peer.bitrate = KivoStreamManager::calcMatchedBitrate(kSize);
    // With sync=true the sink takes sound at the pace of the pipeline's clock instead of as fast
    // as it arrives.
    s.peer.audioSink = QStringLiteral("fakesink sync=true");
    return s;
}

int KivoBenchJanus::runUntilInputCloses()
{
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [] {
        char buffer[64];
        // Input is read only to be dropped: 100 waiting bytes take two activations, 64 and then
        // 36. A result of 0 is the end of input and a negative one an error; both quit the loop.
        if (::read(STDIN_FILENO, buffer, sizeof(buffer)) <= 0)
            QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}

bool KivoBenchJanus::startPublisher(QProcess &publisher, const QString &meeting, const QString &memberId)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kGrantVariable),
               QString::fromUtf8(QJsonDocument(toJson(grant(meeting, memberId))).toJson(QJsonDocument::Compact)));
    publisher.setProcessEnvironment(env);
    // Errors go straight to the bench's own standard error, leaving standard output to carry the
    // marker awaited below.
    publisher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    publisher.start(QCoreApplication::applicationFilePath(), QStringList());
    // A child that fails to start also shows up here, as false after 30 s. The process stays the
    // caller's to end.
    return QTest::qWaitFor([&] { return publisher.readAllStandardOutput().contains("@ published"); }, 30000);
}

int KivoBenchJanus::publishIfAsked()
{
    if (!qEnvironmentVariableIsSet(kGrantVariable))
        return -1;
    const KivoJanusMedia::Grant g = grantFrom(QJsonDocument::fromJson(qgetenv(kGrantVariable)).object());
    // Declared before the media object that holds a pointer to it, so it is destroyed after it.
    KivoStreamManager streams;
    streams.setLocalUser(g.memberId, g.memberId);
    const auto own = streams.attachUserStream(g.memberId, g.memberId, true);
    own->setStreamParams({{kKivoStreamEncodeResolution, kSize}, {kKivoStreamFramerate, kFps}});
    KivoJanusMedia media(&streams, peerSettings(true));
    // Connected before join() so the signal cannot be missed. The flush by endl matters: output to
    // a pipe is buffered, and the parent would otherwise wait in vain for the line.
    QObject::connect(&media, &KivoJanusMedia::published, [] { std::cout << "@ published" << std::endl; });
    media.join(g);
    return runUntilInputCloses();
}

QList<double> KivoBenchJanus::firstFrameTimes(const QString &meeting, const QString &memberId, const QString &from, int joins)
{
    QList<double> times;
    for (int i = 0; i < joins; ++i) {
        // A new manager and media object for each join, so the frame count awaited below belongs
        // to this join alone.
        KivoStreamManager streams;
        streams.setLocalUser(memberId, memberId);
        const auto seen = streams.attachUserStream(from, from, true);
        seen->enablePlay(true);
        KivoJanusMedia media(&streams, peerSettings(false));
        // Fetched before the clock starts, which keeps the room service's answer time out of the
        // figure.
        const KivoJanusMedia::Grant g = grant(meeting, memberId);
        QElapsedTimer t;
        t.start();
        media.join(g);
        // The wait polls with short sleeps of about 10 ms, so a time can read slightly high.
        if (QTest::qWaitFor([&] { return seen->deliveredFrameCount() > 0; }, 20000))
            times.append(double(t.elapsed()));
        else
            std::fprintf(stderr, "bench: media join %d brought no frame in 20 s\n", i + 1);
        media.leave();
    }
    // Sorted for reading medians and percentiles by position. Callers must use the list's own
    // size: 5 joins with one failure give 4 times, and it can be empty.
    std::sort(times.begin(), times.end());
    return times;
}
