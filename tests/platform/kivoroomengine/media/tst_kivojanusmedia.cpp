// unity-build: exclude
// The media face against a real Janus, inside a private network namespace that the test makes
// by starting itself again under `unshare --net` (skipped, saying why, where it cannot): `lo`
// and a veth pair with documentation addresses, Janus bound to one of them with its ICE on
// that interface only. Two members meet in one media room, each in a process of its own (the
// other member is this program started once more as "peerProcess", steered over standard
// input): each receives the other's test picture (decoded pixels of the picture's colour bars)
// and test tone; the other's camera off stops its frames here within a bound and the stream
// reports no video; a wrong or missing token cannot receive a feed (433); no socket of the
// namespace is bound outside its own addresses or to every interface; and the connections to
// Janus torn down under everyone (Janus forgets their sessions, the room stays): the other's
// stream reports no video at once, both join again with the grants they have and the frames
// come back (the time is printed). A session whose keep-alive Janus leaves unanswered (Janus
// stopped where it is) ends before the next one. One failing peer connection, received or
// published, is made again alone (received pictures someone holds, 30 of them, neither stop
// the frames nor lose their pixels when their connection goes). A member whose grant the
// server withdraws receives nothing more though its client does nothing. A granted member that takes another's publisher id (the
// camera id before its owner joins, the sharing id while its owner does not share) is found out
// by the owner's client; the server puts it out and gives the owner new ids that the others
// learn once the owner is in under them (on a Janus of its own, see there).

#include "platform/kivoroomengine/kivomediathread.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/media/kivojanusmedia.h"
#include "platform/kivoroomengine/media/kivojanussession.h"
#include "platform/kivoroomengine/testing/kivoroomenginemediatesting.h"
#include "server/rilojanusrooms.h"
#include "tests/support/kivologcapture.h"
#include "tests/platform/kivoroomengine/media/kivotestjanusclient.h"
#include "tests/support/kivotestnetns.h"
#include "tests/support/kivotestpicturecheck.h"

#include <QtTest>

#include <QHostAddress>
#include <QPainter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTcpServer>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>

namespace {
const char kPeerGrant[] = "RILO_MEDIA_PEER";
const QString kAdminKey = QStringLiteral("media-test-admin-key-0123456789");
const QString kJanusAddress = KivoTestNetns::janusAddress();
const QString kSecondJanusAddress = QStringLiteral("192.0.2.3"); // on rilo3, for a Janus of a test's own
const QStringList kOwnAddresses{QStringLiteral("127.0.0.1"), kJanusAddress, KivoTestNetns::peerAddress()};

// Tells of every peer connection made as a child of the watched object, on the turn after it
// was made (fully constructed by then), before anything it posts itself.
class PeersMade : public QObject
{
    Q_OBJECT
public:
    explicit PeersMade(QObject *watched)
    {
        watched->installEventFilter(this);
    }

signals:
    void made(KivoWebRtcPeer *peer);

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            const QPointer<QObject> child = static_cast<QChildEvent *>(event)->child();
            QMetaObject::invokeMethod(this, [this, child] {
                if (auto *peer = qobject_cast<KivoWebRtcPeer *>(child.data()))
                    emit made(peer);
            }, Qt::QueuedConnection);
        }
        return false;
    }
};
constexpr int kMediaMs = 30000;

KivoJanusMedia::Settings mediaSettings()
{
    KivoJanusMedia::Settings s;
    // No addresses given: the one that reaches Janus.
    s.peer.videoSize = QSize(320, 180);
    s.peer.bitrate = 400000;
    s.peer.audioSink = QStringLiteral("fakesink sync=true");
    s.stallMs = 1500;
    s.statsMs = 1000;
    return s;
}

// One member: its stream manager (own test picture), the other member's stream, its media.
struct Member
{
    explicit Member(const QString &id, const QString &other)
        : media(&streams, mediaSettings())
    {
        streams.setLocalUser(id, id.toUpper());
        own = streams.attachUserStream(id, id.toUpper(), true);
        // Captured larger than the publisher sends, as a room asks for its camera.
        own->setStreamParams({{kKivoStreamCaptureResolution, QSize(1280, 720)},
                              {kKivoStreamEncodeResolution, QSize(1280, 720)},
                              {kKivoStreamFramerate, 15}});
        seen = streams.attachUserStream(other, other.toUpper(), true);
        seen->enablePlay(true); // the other member's seat pulls its stream
    }
    KivoStreamManager streams;
    QSharedPointer<KivoStreamModelQt> own;
    QSharedPointer<KivoStreamModelQt> seen;
    KivoJanusMedia media;
};

QJsonObject feedsJson(const QHash<QString, RiloJanusRooms::Feeds> &feeds)
{
    QJsonObject members;
    for (auto it = feeds.cbegin(); it != feeds.cend(); ++it)
        members.insert(it.key(), QJsonObject{{"camera", it->camera}, {"sharing", it->sharing}});
    return members;
}

// A member's grant as rilo-server sends it: its token and publisher ids, the members' ids.
QJsonObject grantJson(const QUrl &url, qint64 room, const RiloJanusRooms::Result &r, const QString &member,
                      const QHash<QString, RiloJanusRooms::Feeds> &feeds)
{
    return {{"url", url.toString()}, {"room", room}, {"token", r.token}, {"member", member},
            {"camera", r.camera}, {"sharing", r.sharing}, {"feeds", feedsJson(feeds)}};
}

KivoJanusMedia::Grant grantFrom(const QJsonObject &o)
{
    KivoJanusMedia::Grant g;
    g.url = QUrl(o.value("url").toString());
    g.room = qint64(o.value("room").toDouble());
    g.token = o.value("token").toString();
    // Straight to Janus's API, as the server would: with the secret it has.
    g.apiSecret = RiloJanusRooms::apiSecretFor(kAdminKey);
    g.memberId = o.value("member").toString();
    g.feeds.camera = qint64(o.value("camera").toDouble());
    g.feeds.sharing = qint64(o.value("sharing").toDouble());
    g.members = KivoJanusMedia::feedsFrom(o.value("feeds").toObject());
    return g;
}

// The sockets of a /proc/net table of this namespace, each as its fields (1: local address,
// 2: remote address, in hex).
QList<QList<QByteArray>> socketTable(const QString &proto)
{
    QList<QList<QByteArray>> table;
    QFile f(QStringLiteral("/proc/net/") + proto);
    if (!f.open(QIODevice::ReadOnly))
        return table;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
        if (fields.size() >= 3)
            table.append(fields);
    }
    return table;
}

// Sockets of the namespace: "proto address:port" for every bound one (/proc/net of this
// namespace, IPv4 and IPv6).
QStringList boundSockets()
{
    QStringList sockets;
    for (const QString &proto : {QStringLiteral("tcp"), QStringLiteral("udp"), QStringLiteral("tcp6"), QStringLiteral("udp6")}) {
        for (const QList<QByteArray> &fields : socketTable(proto)) {
            const QList<QByteArray> local = fields.at(1).split(':');
            const QByteArray hex = local.value(0);
            QHostAddress address;
            if (hex.size() == 8) {
                // The address's bytes in memory order, written as a number of this machine.
                address = QHostAddress(qFromBigEndian(qToLittleEndian(quint32(hex.toUInt(nullptr, 16)))));
            } else if (hex.size() == 32) {
                Q_IPV6ADDR a;
                for (int w = 0; w < 4; ++w) {
                    const quint32 word = quint32(hex.mid(w * 8, 8).toUInt(nullptr, 16));
                    for (int b = 0; b < 4; ++b)
                        a[w * 4 + b] = quint8(word >> (8 * b));
                }
                address = QHostAddress(a);
            }
            sockets.append(QStringLiteral("%1 %2:%3").arg(proto, address.toString()).arg(local.value(1).toUInt(nullptr, 16)));
        }
    }
    return sockets;
}

// TCP sockets of the namespace neither at Janus's API port nor connected to it ("local remote",
// ports in hex as /proc/net writes them): ICE over TCP would make them.
QStringList tcpOffJanusApi()
{
    const QByteArray api = QByteArray::number(8188, 16).toUpper().rightJustified(4, '0');
    QStringList off;
    for (const QString &proto : {QStringLiteral("tcp"), QStringLiteral("tcp6")}) {
        for (const QList<QByteArray> &fields : socketTable(proto)) {
            if (!fields.at(1).endsWith(':' + api) && !fields.at(2).endsWith(':' + api))
                off.append(QString::fromLatin1(fields.at(1) + ' ' + fields.at(2)));
        }
    }
    return off;
}

} // namespace

class TestKivoJanusMedia : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void membersSeeAndHearEachOther();
    void aReceivedPictureComesAtTheSizeItIsShownAt();
    void aBurstOfOwnFramesSendsTheLatest();
    void cameraOffStopsFramesAtTheOther();
    void microphoneOffStopsSoundAtTheOther();
    void aHiddenSeatGetsNoVideo();
    void receivingNeedsTheMembersToken_data();
    void receivingNeedsTheMembersToken();
    void sharingGoesOutAsASecondFeed();
    void aFeedOfNoMemberIsNotShown_data();
    void aFeedOfNoMemberIsNotShown();
    void socketsStayOnTheNamespacesAddresses();
    void aLostMediaSessionJoinsAgain();
    void anUnansweredKeepAliveEndsTheSession();
    void aFailedPeerConnectionIsMadeAgain();
    void aRemovedMemberReceivesNoMore_data();
    void aRemovedMemberReceivesNoMore();
    void anIdTakenByAnotherIsWonBack_data();
    void anIdTakenByAnotherIsWonBack();
    // Last: the other member leaves.
    void aJoinSettlesBeforeItsFirstFrame_data();
    void aJoinSettlesBeforeItsFirstFrame();
    void aMemberLeavingEndsItsFeed();
    void peerProcess();

private:
    void startPeer(const RiloJanusRooms::Result &granted);
    QString askPeer(const QString &command);
    std::optional<RiloJanusRooms::Result> grant(const QString &member);
    // A media-room call of the server for the member (memberLeft, feedTaken, memberPublishing).
    RiloJanusRooms::Result serverCall(void (RiloJanusRooms::*call)(const QString &, const QString &, RiloJanusRooms::Done),
                                      const QString &member);
    // The answer of a media-room call given the callback.
    RiloJanusRooms::Result answerOf(const std::function<void(RiloJanusRooms::Done)> &call);
    // The ids of the media room's participants now.
    QSet<qint64> participants();

    QTemporaryDir m_dir;
    KivoTestNetns m_net;
    QUrl m_janusUrl; // of the media room's Janus (m_net's but in the taken-id test)
    bool m_secondInterface = false;
    KivoLogCapture m_log;
    QString m_token; // member a's
    std::unique_ptr<RiloJanusRooms> m_rooms;
    std::unique_ptr<Member> m_a;
    std::unique_ptr<QProcess> m_peer;
    qint64 m_room = 0;
};

void TestKivoJanusMedia::initTestCase()
{
    if (qEnvironmentVariableIsSet(kPeerGrant))
        return;
    QString why;
    if (!KivoTestNetns::enter(&why))
        QSKIP(qPrintable(QStringLiteral("no private network namespace: %1").arg(why)));
    QString reason;
    if (!KivoJanusMedia::available(&reason))
        QSKIP(qPrintable(reason));
    QVERIFY(m_dir.isValid());
    if (!m_net.startJanus(QStringLiteral(RILO_SOURCE_DIR), m_dir.filePath(QStringLiteral("janus")), kAdminKey, &why)) {
        if (why.startsWith(QLatin1String("janus is missing")))
            QSKIP(qPrintable(why));
        QFAIL(qPrintable(why));
    }

    RiloJanusRooms::Settings settings;
    m_janusUrl = m_net.janusUrl();
    settings.url = m_janusUrl;
    settings.adminKey = kAdminKey;
    settings.retryMs = 100;
    m_rooms = std::make_unique<RiloJanusRooms>(settings);
    m_rooms->start();
    QTRY_VERIFY_WITH_TIMEOUT(m_rooms->isReady(), 15000);
    std::optional<RiloJanusRooms::Result> started;
    m_rooms->meetingStarted(QStringLiteral("m1"), [&](const RiloJanusRooms::Result &r) { started = r; });
    QTRY_VERIFY_WITH_TIMEOUT(started.has_value(), 10000);
    QVERIFY2(started->ok, qPrintable(started->error));
    m_room = started->room;

    m_a = std::make_unique<Member>(QStringLiteral("a"), QStringLiteral("b"));
    const auto grantedA = grant(QStringLiteral("a"));
    const auto grantedB = grant(QStringLiteral("b"));
    QVERIFY(grantedA && grantedB);
    startPeer(*grantedB);
    QSignalSpy published(&m_a->media, &KivoJanusMedia::published);
    m_token = grantedA->token;
    m_a->media.join(grantFrom(grantJson(settings.url, m_room, *grantedA, QStringLiteral("a"), m_rooms->feedsOf(QStringLiteral("m1")))));
    QVERIFY(published.wait(kMediaMs) || !published.isEmpty());
}

std::optional<RiloJanusRooms::Result> TestKivoJanusMedia::grant(const QString &member)
{
    std::optional<RiloJanusRooms::Result> granted;
    m_rooms->memberJoined(QStringLiteral("m1"), member, [&](const RiloJanusRooms::Result &r) { granted = r; });
    if (!QTest::qWaitFor([&] { return granted.has_value(); }, 10000) || !granted->ok)
        return std::nullopt;
    return granted;
}

RiloJanusRooms::Result TestKivoJanusMedia::serverCall(
    void (RiloJanusRooms::*call)(const QString &, const QString &, RiloJanusRooms::Done), const QString &member)
{
    return answerOf([&](RiloJanusRooms::Done done) { (m_rooms.get()->*call)(QStringLiteral("m1"), member, done); });
}

RiloJanusRooms::Result TestKivoJanusMedia::answerOf(const std::function<void(RiloJanusRooms::Done)> &call)
{
    std::optional<RiloJanusRooms::Result> answered;
    call([&](const RiloJanusRooms::Result &r) { answered = r; });
    if (QTest::qWaitFor([&] { return answered.has_value(); }, 10000))
        return *answered;
    RiloJanusRooms::Result none;
    none.error = QStringLiteral("no answer");
    return none;
}

QSet<qint64> TestKivoJanusMedia::participants()
{
    QSet<qint64> ids;
    KivoTestJanusClient client;
    const KivoJanusSession::Answer listed = client.open(m_janusUrl, RiloJanusRooms::apiSecretFor(kAdminKey))
        ? client.ask({{"request", "listparticipants"}, {"room", m_room}})
        : KivoJanusSession::Answer{};
    for (const QJsonValue &p : listed.data.value("participants").toArray())
        ids.insert(qint64(p.toObject().value("id").toDouble()));
    return ids;
}

void TestKivoJanusMedia::startPeer(const RiloJanusRooms::Result &granted)
{
    const QJsonObject grant = grantJson(m_janusUrl, m_room, granted, QStringLiteral("b"), m_rooms->feedsOf(QStringLiteral("m1")));
    m_peer = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kPeerGrant), QString::fromUtf8(QJsonDocument(grant).toJson(QJsonDocument::Compact)));
    m_peer->setProcessEnvironment(env);
    m_peer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_peer->start(QCoreApplication::applicationFilePath(), {QStringLiteral("peerProcess")});
    QVERIFY(m_peer->waitForStarted(10000));
    QCOMPARE(askPeer(QStringLiteral("published")), QStringLiteral("ok"));
}

// One command to the other member's process; its answer line ("ok ..." or "fail ...").
QString TestKivoJanusMedia::askPeer(const QString &command)
{
    m_peer->write(command.toUtf8() + '\n');
    QElapsedTimer t;
    t.start();
    // Its test log lines go by; the answer is the line that starts with "@ ".
    while (t.elapsed() < kMediaMs + 5000 && m_peer->state() == QProcess::Running) {
        while (m_peer->canReadLine()) {
            const QByteArray line = m_peer->readLine().trimmed();
            if (line.startsWith("@ "))
                return QString::fromUtf8(line.mid(2));
        }
        m_peer->waitForReadyRead(200);
    }
    return QStringLiteral("fail no answer to %1").arg(command);
}

void TestKivoJanusMedia::cleanupTestCase()
{
    if (m_peer) {
        m_peer->write("quit\n");
        if (!m_peer->waitForFinished(10000))
            m_peer->kill();
    }
    m_a.reset();
    m_rooms.reset();
    m_net.stopJanus();
}

void TestKivoJanusMedia::membersSeeAndHearEachOther()
{
    // Here: the other member's picture and tone.
    QTRY_VERIFY_WITH_TIMEOUT(m_a->media.feedMembers() == QStringList{QStringLiteral("b")}, kMediaMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_a->seen->deliveredFrameCount() >= 10, kMediaMs);
    const QImage frame = m_a->seen->latestFrame();
    QCOMPARE(frame.size(), QSize(320, 180));
    QString why;
    QVERIFY2(KivoTestPictureCheck::showsBars(frame, &why), qPrintable(why));
    // The own picture is made at the size it is sent at, not at the capture resolution.
    QTRY_COMPARE_WITH_TIMEOUT(m_a->own->latestFrame().size(), QSize(320, 180), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(m_a->seen->soundLevel() >= 30, 10000);
    // The stream's statistics come from the peer connection: what arrives, at what rate, and
    // a good network on a veth link.
    const auto details = [this](const QString &key) { return m_a->seen->qualityDetails().value(key).toDouble(); };
    QTRY_VERIFY_WITH_TIMEOUT(details(KivoStreamModelQt::kStreamQualityVideoFramerate) >= 5
                                 && details(KivoStreamModelQt::kStreamQualityVideoBitrate) > 10, 10000);
    QCOMPARE(details(KivoStreamModelQt::kStreamQualityVideoWidth), 320.0);
    QCOMPARE(details(KivoStreamModelQt::kStreamQualityVideoHeight), 180.0);
    QVERIFY(details(KivoStreamModelQt::kStreamQualityPkgLostRate) < 1.0);
    QTRY_COMPARE_WITH_TIMEOUT(m_a->seen->quality(), 0, 5000);
    const auto own = [this](const QString &key) { return m_a->own->qualityDetails().value(key).toDouble(); };
    QTRY_VERIFY_WITH_TIMEOUT(own(KivoStreamModelQt::kStreamQualityVideoFramerate) >= 5
                                 && own(KivoStreamModelQt::kStreamQualityVideoBitrate) > 10, 10000);
    // There: this member's picture and tone, as the other process decoded them.
    QCOMPARE(askPeer(QStringLiteral("seen")), QStringLiteral("ok"));
}

void TestKivoJanusMedia::aReceivedPictureComesAtTheSizeItIsShownAt()
{
    QTRY_VERIFY_WITH_TIMEOUT(m_a->seen->deliveredFrameCount() >= 10, kMediaMs);
    // The views' size reaches the received stream while it plays, and back: no view size
    // known, the decoded size. The stream's own size stays the decoded one throughout.
    for (const QSize &shown : {QSize(640, 360), QSize(161, 91), QSize()}) {
        m_a->seen->setShownSize(shown);
        const QSize expected = shown.isEmpty() ? QSize(320, 180) : shown;
        QTRY_COMPARE_WITH_TIMEOUT(m_a->seen->latestFrame().size(), expected, 5000);
        QCOMPARE(m_a->seen->videoSize(), QSize(320, 180));
        QString why;
        QVERIFY2(KivoTestPictureCheck::showsBars(m_a->seen->latestFrame(), &why), qPrintable(why));
    }
    // Views that show only a part of it (a seat cropping the picture to its shape): only that
    // part comes, marked with the size shown and its place, where the views mirror it the part
    // of the picture as it is decoded (turned back).
    struct Part
    {
        bool turned;
        QRect shown;
        QPoint at;
    };
    for (const Part &part : {Part{false, QRect(160, 0, 320, 360), QPoint(160, 0)},
                             Part{true, QRect(100, 10, 300, 340), QPoint(240, 10)}}) {
        m_a->seen->setShownSize(QSize(640, 360), part.turned, part.shown);
        QTRY_COMPARE_WITH_TIMEOUT(m_a->seen->latestFrame().size(), part.shown.size(), 5000);
        QPoint at;
        QCOMPARE(KivoStreamModelQt::wholeOf(m_a->seen->latestFrame(), &at), QSize(640, 360));
        QCOMPARE(at, part.at);
        QCOMPARE(m_a->seen->videoSize(), QSize(320, 180));
    }
    m_a->seen->setShownSize(QSize());
    QTRY_COMPARE_WITH_TIMEOUT(m_a->seen->latestFrame().size(), QSize(320, 180), 5000);
    QCOMPARE(KivoStreamModelQt::wholeOf(m_a->seen->latestFrame()), QSize(320, 180));
}

void TestKivoJanusMedia::aBurstOfOwnFramesSendsTheLatest()
{
    // Frames that come faster than they are sent wait as the latest one only: a burst of 300
    // does not reach the publisher as 300 frames (its frame rate counts what it was handed).
    const auto ownRate = [this] { return m_a->own->qualityDetails().value(KivoStreamModelQt::kStreamQualityVideoFramerate).toDouble(); };
    QTRY_VERIFY_WITH_TIMEOUT(ownRate() >= 5, kMediaMs);
    QSignalSpy reported(m_a->own.data(), &KivoStreamModelQt::qualityDetailUpdated);
    QVERIFY(reported.wait(5000));
    // The media thread is held while the burst comes, so that how far it keeps up with the burst
    // (a matter of the machine's load) does not decide what it is handed.
    QSemaphore hold;
    KivoMediaThread::post([&hold] { hold.acquire(); });
    QImage picture(320, 180, QImage::Format_RGB32);
    for (int i = 0; i < 300; ++i) {
        picture.fill(QColor::fromHsv(i % 360, 255, 255));
        m_a->own->deliverFrame(picture.copy(), true);
    }
    hold.release();
    // The report whose period holds the burst, and the next.
    double highest = 0;
    for (int report = 0; report < 2; ++report) {
        const int before = reported.size();
        QVERIFY(QTest::qWaitFor([&] { return reported.size() > before; }, 5000));
        highest = qMax(highest, ownRate());
    }
    QVERIFY2(highest < 60, qPrintable(QString::number(highest)));
    // The picture goes on at its own pace.
    QCOMPARE(askPeer(QStringLiteral("seen")), QStringLiteral("ok"));
}

void TestKivoJanusMedia::cameraOffStopsFramesAtTheOther()
{
    QTRY_VERIFY_WITH_TIMEOUT(m_a->seen->deliveredFrameCount() >= 10, kMediaMs);
    QCOMPARE(askPeer(QStringLiteral("camera 0")), QStringLiteral("ok"));
    // Frames stop: none for a second, within a bound; the stream then reports no video.
    quint64 count = m_a->seen->deliveredFrameCount();
    QElapsedTimer still;
    still.start();
    const auto stillForASecond = [&] {
        if (m_a->seen->deliveredFrameCount() != count) {
            count = m_a->seen->deliveredFrameCount();
            still.restart();
        }
        return still.elapsed() >= 1000;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(stillForASecond(), "frames kept coming after the camera was switched off", 5000);
    QTRY_COMPARE_WITH_TIMEOUT(m_a->seen->qualityDetails().value(KivoStreamModelQt::kStreamQualityVideoFramerate).toDouble(), 0.0, 5000);
    // The sound goes on.
    QTRY_VERIFY_WITH_TIMEOUT(m_a->seen->soundLevel() >= 30, 5000);
    // Camera on again: frames come back.
    QCOMPARE(askPeer(QStringLiteral("camera 1")), QStringLiteral("ok"));
    const quint64 before = m_a->seen->deliveredFrameCount();
    QTRY_VERIFY_WITH_TIMEOUT(m_a->seen->deliveredFrameCount() >= before + 5, kMediaMs);
}

void TestKivoJanusMedia::microphoneOffStopsSoundAtTheOther()
{
    QTRY_VERIFY_WITH_TIMEOUT(m_a->seen->soundLevel() >= 30, kMediaMs);
    QCOMPARE(askPeer(QStringLiteral("microphone 0")), QStringLiteral("ok"));
    QTRY_COMPARE_WITH_TIMEOUT(m_a->seen->soundLevel(), 0, 5000);
    // The picture goes on.
    const quint64 frames = m_a->seen->deliveredFrameCount();
    QTRY_VERIFY_WITH_TIMEOUT(m_a->seen->deliveredFrameCount() >= frames + 5, 5000);
    QCOMPARE(askPeer(QStringLiteral("microphone 1")), QStringLiteral("ok"));
    QTRY_VERIFY_WITH_TIMEOUT(m_a->seen->soundLevel() >= 30, 10000);
}

void TestKivoJanusMedia::aHiddenSeatGetsNoVideo()
{
    // The seat pull policy hides the other member's seat: Janus stops sending its video, the
    // sound goes on; shown again, the video comes back.
    QTRY_VERIFY_WITH_TIMEOUT(m_a->seen->deliveredFrameCount() >= 5, kMediaMs);
    m_a->seen->setVideoActive(false);
    QTRY_COMPARE_WITH_TIMEOUT(m_a->seen->qualityDetails().value(KivoStreamModelQt::kStreamQualityVideoFramerate).toDouble(), 0.0, 8000);
    QVERIFY(m_a->seen->soundLevel() >= 30);
    m_a->seen->setVideoActive(true);
    const quint64 frames = m_a->seen->deliveredFrameCount();
    QTRY_VERIFY_WITH_TIMEOUT(m_a->seen->deliveredFrameCount() >= frames + 5, kMediaMs);
}

void TestKivoJanusMedia::receivingNeedsTheMembersToken_data()
{
    // A client without the member's token: it asks to join as a publisher first (to be given a
    // private id), or asks for the feed straight away with no private id or a made-up one.
    // Or a member whose token was withdrawn (it left or was removed) asks with the private id it
    // was given while it was in.
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("publisherFirst");
    QTest::addColumn<qint64>("privateId");
    QTest::addColumn<bool>("withdrawn");
    QTest::newRow("wrong token, as publisher") << QStringLiteral("not-a-granted-token") << true << qint64(0) << false;
    QTest::newRow("missing token, as publisher") << QString() << true << qint64(0) << false;
    QTest::newRow("wrong token, feed only") << QStringLiteral("not-a-granted-token") << false << qint64(0) << false;
    QTest::newRow("missing token, made-up private id") << QString() << false << qint64(123456789) << false;
    QTest::newRow("withdrawn token, its private id") << QString() << false << qint64(0) << true;
}

void TestKivoJanusMedia::receivingNeedsTheMembersToken()
{
    QFETCH(QString, token);
    QFETCH(bool, publisherFirst);
    QFETCH(qint64, privateId);
    QFETCH(bool, withdrawn);
    QTRY_VERIFY_WITH_TIMEOUT(!m_a->media.feedMembers().isEmpty(), kMediaMs);
    KivoTestJanusClient client;
    QVERIFY(client.open(m_janusUrl, RiloJanusRooms::apiSecretFor(kAdminKey)));
    if (withdrawn) {
        // Member w joins as a publisher with its token and ids, then leaves the meeting.
        const auto w = grant(QStringLiteral("w"));
        QVERIFY(w);
        const KivoJanusSession::Answer in = client.ask({{"request", "join"}, {"ptype", "publisher"}, {"room", m_room},
                                                 {"display", "w"}, {"id", w->camera}, {"token", w->token}});
        QVERIFY2(in.ok, qPrintable(in.error));
        privateId = qint64(in.data.value("private_id").toDouble());
        QVERIFY(privateId != 0);
        token = w->token;
        std::optional<RiloJanusRooms::Result> left;
        m_rooms->memberLeft(QStringLiteral("m1"), QStringLiteral("w"), [&](const RiloJanusRooms::Result &r) { left = r; });
        QTRY_VERIFY_WITH_TIMEOUT(left.has_value(), 10000);
        QVERIFY2(left->ok, qPrintable(left->error));
        // It is put out of the room (and, as the room asks for private ids, the subscription it
        // made with it): its participant is gone.
        const KivoJanusSession::Answer listed = client.ask({{"request", "listparticipants"}, {"room", m_room}});
        QVERIFY2(listed.ok, qPrintable(listed.error));
        for (const QJsonValue &p : listed.data.value("participants").toArray())
            QVERIFY(qint64(p.toObject().value("id").toDouble()) != w->camera);
    }
    QJsonObject body{{"request", "join"}, {"room", m_room}};
    if (!token.isEmpty())
        body.insert("token", token);
    if (publisherFirst) {
        body.insert("ptype", "publisher");
        body.insert("display", "intruder");
        const KivoJanusSession::Answer joined = client.ask(body);
        QVERIFY(!joined.ok);
        QCOMPARE(joined.code, 433);
        return;
    }
    // The feed of member b as member a's client knows it.
    const qint64 feed = m_rooms->feedsOf(QStringLiteral("m1")).value(QStringLiteral("b")).camera;
    QVERIFY(feed != 0);
    body.insert("ptype", "subscriber");
    body.insert("streams", QJsonArray{QJsonObject{{"feed", feed}}});
    if (privateId)
        body.insert("private_id", privateId);
    const KivoJanusSession::Answer joined = client.ask(body);
    QVERIFY2(!joined.ok, QJsonDocument(joined.data).toJson().constData());
    QCOMPARE(joined.code, 433);
    QVERIFY(joined.jsep.isEmpty());
}

void TestKivoJanusMedia::socketsStayOnTheNamespacesAddresses()
{
    QTRY_VERIFY_WITH_TIMEOUT(m_a->seen->deliveredFrameCount() >= 1, kMediaMs);
    const QStringList sockets = boundSockets();
    QVERIFY(!sockets.isEmpty());
    bool media = false;
    for (const QString &s : sockets) {
        const QString address = s.section(QLatin1Char(' '), 1).section(QLatin1Char(':'), 0, -2);
        QVERIFY2(kOwnAddresses.contains(address), qPrintable(QStringLiteral("bound outside the namespace's addresses: %1").arg(s)));
        // The clients' media: on the address that reaches Janus, outside Janus's own ports.
        const int port = s.section(QLatin1Char(':'), -1).toInt();
        media = media || (s.startsWith(QLatin1String("udp ")) && address == kJanusAddress && (port < 20000 || port > 20199));
    }
    QVERIFY2(media, qPrintable(sockets.join(QLatin1Char('\n'))));
    // No ICE over TCP: the only TCP is Janus's API and the connections to it.
    const QStringList tcp = tcpOffJanusApi();
    QVERIFY2(tcp.isEmpty(), qPrintable(tcp.join(QLatin1Char('\n'))));
    // Every libnice agent of both members has UPnP off, read back from the agents themselves,
    // and no secret token was logged.
    int upnp = -1;
    QVERIFY(KivoWebRtcPeer::iceAgents(&upnp) > 0);
    QCOMPARE(upnp, 0);
    QCOMPARE(askPeer(QStringLiteral("upnp")), QStringLiteral("ok"));
    QVERIFY(!m_log.lines().isEmpty());
    QVERIFY(!m_log.contains(QStringLiteral("UPnP could not be switched off")));
    QVERIFY(!m_log.contains(QStringLiteral("no local address for media")));
    QVERIFY(!m_token.isEmpty());
    QVERIFY(!m_log.contains(m_token));
}

void TestKivoJanusMedia::sharingGoesOutAsASecondFeed()
{
    // The other member shares (a picture: red on the left, blue on the right): a second feed,
    // received into its sharing stream here once that plays.
    QCOMPARE(askPeer(QStringLiteral("share 1")), QStringLiteral("ok"));
    QTRY_VERIFY_WITH_TIMEOUT(m_a->media.feedMembers() == (QStringList{QStringLiteral("b"), QStringLiteral("b|aux")}), kMediaMs);
    const auto shared = m_a->streams.queryUserStream(QStringLiteral("b"), false);
    QVERIFY(shared);
    shared->enablePlay(true);
    QTRY_VERIFY_WITH_TIMEOUT(shared->deliveredFrameCount() >= 5, kMediaMs);
    const QImage frame = shared->latestFrame();
    QCOMPARE(frame.size(), QSize(320, 180));
    for (const auto &[x, colour] : {std::make_pair(40, QColor(Qt::red)), std::make_pair(280, QColor(Qt::blue))}) {
        const QColor seen = frame.pixelColor(x, 90);
        QVERIFY2(qAbs(seen.red() - colour.red()) < 40 && qAbs(seen.green() - colour.green()) < 40
                     && qAbs(seen.blue() - colour.blue()) < 40,
                 qPrintable(seen.name()));
    }
    // The camera feed goes on beside it.
    const quint64 camera = m_a->seen->deliveredFrameCount();
    QTRY_VERIFY_WITH_TIMEOUT(m_a->seen->deliveredFrameCount() >= camera + 5, 5000);
    // Sharing ends: the feed and the sharing stream go.
    QCOMPARE(askPeer(QStringLiteral("share 0")), QStringLiteral("ok"));
    QTRY_VERIFY_WITH_TIMEOUT(m_a->media.feedMembers() == QStringList{QStringLiteral("b")}, 10000);
    QVERIFY(!m_a->streams.queryUserStream(QStringLiteral("b"), false));
}

void TestKivoJanusMedia::aFeedOfNoMemberIsNotShown_data()
{
    // A client with a token of its own publishes under ids the server gave nobody, calling
    // itself member b, or member b's sharing stream, or a name of no member.
    QTest::addColumn<QString>("display");
    QTest::addColumn<bool>("sharing");
    QTest::newRow("as member b's camera") << QStringLiteral("b") << false;
    QTest::newRow("as member b's sharing") << QStringLiteral("b") << true;
    QTest::newRow("as no member") << QStringLiteral("intruder") << false;
}

void TestKivoJanusMedia::aFeedOfNoMemberIsNotShown()
{
    QFETCH(QString, display);
    QFETCH(bool, sharing);
    QTRY_VERIFY_WITH_TIMEOUT(m_a->media.feedMembers() == QStringList{QStringLiteral("b")}, kMediaMs);
    const auto c = grant(QStringLiteral("c"));
    QVERIFY(c);
    static qint64 madeUp = 900001;
    KivoJanusMedia::Grant rogueGrant;
    rogueGrant.url = m_janusUrl;
    rogueGrant.apiSecret = RiloJanusRooms::apiSecretFor(kAdminKey);
    rogueGrant.room = m_room;
    rogueGrant.token = c->token;
    rogueGrant.memberId = display;
    rogueGrant.feeds = {madeUp++, madeUp++};
    Member rogue(display, QStringLiteral("a"));
    QSignalSpy published(&rogue.media, &KivoJanusMedia::published);
    if (sharing) {
        const auto aux = rogue.streams.attachUserStream(display, display, false);
        aux->setStreamParams({{kKivoStreamEncodeResolution, QSize(320, 180)}});
    }
    rogue.media.join(rogueGrant);
    QVERIFY(published.wait(kMediaMs) || !published.isEmpty());
    // Member a's client hears of the feeds and takes none of them.
    const qint64 shown = sharing ? rogueGrant.feeds.sharing : rogueGrant.feeds.camera;
    QTRY_VERIFY_WITH_TIMEOUT(m_log.contains(QStringLiteral("feed %1 is no member's: ignored").arg(shown)), kMediaMs);
    QCOMPARE(m_a->media.feedMembers(), QStringList{QStringLiteral("b")});
    QCOMPARE(m_a->media.receivedMembers(), QStringList{QStringLiteral("b")});
    QVERIFY(!m_a->streams.queryUserStream(QStringLiteral("b"), false));
    QVERIFY(!m_a->streams.queryUserStream(QStringLiteral("intruder"), true));
    rogue.media.leave();
}

void TestKivoJanusMedia::aJoinSettlesBeforeItsFirstFrame_data()
{
    QTest::addColumn<bool>("ownToken");
    QTest::newRow("granted") << true;
    QTest::newRow("a token Janus refuses") << false;
}

void TestKivoJanusMedia::aJoinSettlesBeforeItsFirstFrame()
{
    // A member joining: its first signalling (in the room, the other's feed asked for, the
    // answer and its own candidates sent) settles once, before the other's first frame arrives, so the program may
    // build its windows then without holding the pictures up; a refused join settles as well.
    QFETCH(bool, ownToken);
    QTRY_VERIFY_WITH_TIMEOUT(!m_a->media.feedMembers().isEmpty(), kMediaMs);
    const auto granted = grant(QStringLiteral("c"));
    QVERIFY(granted);
    KivoJanusMedia::Settings settings = mediaSettings();
    settings.publish = false;
    Member c(QStringLiteral("c"), QStringLiteral("b"));
    KivoJanusMedia media(&c.streams, settings);
    QSignalSpy settled(&media, &KivoRemoteMedia::settled);
    QSignalSpy refused(&media, &KivoRemoteMedia::refused);
    // Which of its peer connections have handed out the end of their own candidates.
    PeersMade peers(&media);
    QSet<KivoWebRtcPeer *> gathered;
    connect(&peers, &PeersMade::made, this, [&](KivoWebRtcPeer *peer) {
        connect(peer, &KivoWebRtcPeer::localCandidate, this, [&gathered, peer](int, const QString &candidate) {
            if (candidate.isEmpty())
                gathered.insert(peer);
        });
    });
    qint64 framesAtSettle = -1;
    int receivingAtSettle = -1, gatheredAtSettle = -1;
    connect(&media, &KivoRemoteMedia::settled, this, [&] {
        framesAtSettle = qint64(c.seen->deliveredFrameCount());
        receivingAtSettle = gatheredAtSettle = 0;
        for (KivoWebRtcPeer *peer : media.findChildren<KivoWebRtcPeer *>()) {
            if (peer->role() != KivoWebRtcPeer::Role::Subscriber)
                continue;
            ++receivingAtSettle;
            gatheredAtSettle += gathered.contains(peer) ? 1 : 0;
        }
    });
    KivoJanusMedia::Grant g = grantFrom(grantJson(m_janusUrl, m_room, *granted, QStringLiteral("c"), m_rooms->feedsOf(QStringLiteral("m1"))));
    if (!ownToken)
        g.token = QStringLiteral("not-the-members-token");
    media.join(g);
    if (ownToken) {
        QTRY_VERIFY_WITH_TIMEOUT(c.seen->deliveredFrameCount() >= 3, kMediaMs);
        QCOMPARE(framesAtSettle, qint64(0));
        // Its candidates went out before it settled: Janus's checks do not wait for a busy thread.
        QCOMPARE(receivingAtSettle, 1);
        QCOMPARE(gatheredAtSettle, 1);
        QCOMPARE(media.receivedMembers(), QStringList{QStringLiteral("b")});
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!refused.isEmpty(), kMediaMs);
        QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 1, 5000);
    }
    QCOMPARE(settled.count(), 1);
    // Once per join: leaving after it settled tells nothing new.
    media.leave();
    QCOMPARE(settled.count(), 1);
    QVERIFY(serverCall(&RiloJanusRooms::memberLeft, QStringLiteral("c")).ok);
}

void TestKivoJanusMedia::aMemberLeavingEndsItsFeed()
{
    QTRY_VERIFY_WITH_TIMEOUT(m_a->media.receivedMembers() == QStringList{QStringLiteral("b")}, kMediaMs);
    QCOMPARE(askPeer(QStringLiteral("leave")), QStringLiteral("ok"));
    QTRY_VERIFY_WITH_TIMEOUT(m_a->media.feedMembers().isEmpty(), 10000);
    QVERIFY(m_a->media.receivedMembers().isEmpty());
    // Its stream gets no frames any more, while the own camera goes on making a dozen.
    const quint64 frames = m_a->seen->deliveredFrameCount();
    const quint64 own = m_a->own->deliveredFrameCount();
    QTRY_VERIFY_WITH_TIMEOUT(m_a->own->deliveredFrameCount() >= own + 12, 10000);
    QCOMPARE(m_a->seen->deliveredFrameCount(), frames);
}

void TestKivoJanusMedia::aFailedPeerConnectionIsMadeAgain()
{
    // One peer connection fails (its ICE, say) while the media session and the others go on:
    // that one alone is made again after the back-off.
    QTRY_VERIFY_WITH_TIMEOUT(m_a->seen->deliveredFrameCount() >= 10 && m_a->media.isPublishing(), kMediaMs);
    const auto peerOf = [this](KivoWebRtcPeer::Role role) {
        for (KivoWebRtcPeer *peer : m_a->media.findChildren<KivoWebRtcPeer *>())
            if (peer->role() == role)
                return peer;
        return static_cast<KivoWebRtcPeer *>(nullptr);
    };
    QPointer<KivoWebRtcPeer> receiving = peerOf(KivoWebRtcPeer::Role::Subscriber);
    QVERIFY(receiving);
    // Received pictures held by whoever got them: frames keep coming while 30 are held, and the
    // held ones stay whole after their connection and its pipeline are gone.
    QMutex heldLock;
    QList<QImage> held;
    const QMetaObject::Connection holding = connect(m_a->seen.data(), &KivoStreamModelQt::frameAvailable, this,
                                                    [&](const QImage &frame) {
                                                        QMutexLocker locker(&heldLock);
                                                        if (held.size() < 30)
                                                            held.append(frame);
                                                    }, Qt::DirectConnection);
    const auto heldCount = [&] { QMutexLocker locker(&heldLock); return held.size(); };
    QTRY_COMPARE_WITH_TIMEOUT(heldCount(), 30, kMediaMs);
    const quint64 whileHeld = m_a->seen->deliveredFrameCount();
    QTRY_VERIFY_WITH_TIMEOUT(m_a->seen->deliveredFrameCount() >= whileHeld + 10, kMediaMs);
    disconnect(holding);
    // Each held picture is its own: no later frame was decoded into its pixels.
    QSet<const uchar *> pixels;
    {
        QMutexLocker locker(&heldLock);
        for (const QImage &frame : qAsConst(held))
            pixels.insert(frame.constBits());
    }
    QCOMPARE(pixels.size(), 30);
    QVERIFY(!pixels.contains(m_a->seen->latestFrame().constBits()));
    emit receiving->failed(QStringLiteral("ICE failed"));
    QTRY_VERIFY_WITH_TIMEOUT(m_log.contains(QStringLiteral("receiving b: ICE failed; again in 500 ms")), 5000);
    // Meanwhile the seat shows no video, not a frozen frame.
    QCOMPARE(m_a->seen->qualityDetails().value(KivoStreamModelQt::kStreamQualityVideoFramerate).toDouble(), 0.0);
    QTRY_VERIFY_WITH_TIMEOUT(!receiving, 5000);
    QString why;
    for (const QImage &frame : qAsConst(held))
        QVERIFY2(KivoTestPictureCheck::showsBars(frame, &why), qPrintable(why));
    {
        QMutexLocker locker(&heldLock);
        held.clear();
    }
    QVERIFY(m_a->media.isJoined());
    const quint64 before = m_a->seen->deliveredFrameCount();
    QTRY_VERIFY_WITH_TIMEOUT(m_a->seen->deliveredFrameCount() >= before + 10, kMediaMs);
    QVERIFY2(KivoTestPictureCheck::showsBars(m_a->seen->latestFrame(), &why), qPrintable(why));

    QSignalSpy published(&m_a->media, &KivoJanusMedia::published);
    QPointer<KivoWebRtcPeer> sending = peerOf(KivoWebRtcPeer::Role::Publisher);
    QVERIFY(sending);
    emit sending->failed(QStringLiteral("ICE failed"));
    QVERIFY(!m_a->media.isPublishing());
    QTRY_VERIFY_WITH_TIMEOUT(m_log.contains(QStringLiteral("own camera and microphone: publishing: ICE failed; published again in 500 ms")),
                             5000);
    QVERIFY(published.wait(kMediaMs) || !published.isEmpty());
    QVERIFY(!sending);
    QVERIFY(m_a->media.isPublishing());
    // The other member receives this one again, and this one still receives the other.
    QCOMPARE(askPeer(QStringLiteral("seen")), QStringLiteral("ok"));
    const quint64 still = m_a->seen->deliveredFrameCount();
    QTRY_VERIFY_WITH_TIMEOUT(m_a->seen->deliveredFrameCount() >= still + 10, kMediaMs);
}

void TestKivoJanusMedia::aRemovedMemberReceivesNoMore_data()
{
    // Member w receives member b with the media face, or with a client of its own that takes
    // its publisher out of the room first and keeps only the subscription it made with it.
    QTest::addColumn<bool>("publisherLeftFirst");
    QTest::newRow("client does nothing") << false;
    QTest::newRow("publisher left first") << true;
}

void TestKivoJanusMedia::aRemovedMemberReceivesNoMore()
{
    // The server withdraws w's grant (it left, was removed or sent to the waiting room) while
    // w's client does nothing of its own: what it receives stops.
    QFETCH(bool, publisherLeftFirst);
    QTRY_VERIFY_WITH_TIMEOUT(m_a->seen->deliveredFrameCount() >= 5, kMediaMs);
    const QString id = publisherLeftFirst ? QStringLiteral("w3") : QStringLiteral("w2");
    const auto w = grant(id);
    QVERIFY(w);
    std::atomic<quint64> frames{0};
    Member member(id, QStringLiteral("b"));
    KivoTestJanusClient client;
    std::unique_ptr<KivoWebRtcPeer> peer;
    const auto received = [&]() -> quint64 { return peer ? frames.load() : member.seen->deliveredFrameCount(); };
    if (!publisherLeftFirst) {
        member.media.join(grantFrom(grantJson(m_janusUrl, m_room, *w, id, m_rooms->feedsOf(QStringLiteral("m1")))));
    } else {
        QVERIFY(client.open(m_janusUrl, RiloJanusRooms::apiSecretFor(kAdminKey)));
        const qint64 publisher = client.attach();
        const KivoJanusSession::Answer in = client.ask(publisher, {{"request", "join"}, {"ptype", "publisher"}, {"room", m_room},
                                                                   {"display", id}, {"id", w->camera}, {"token", w->token}});
        QVERIFY2(in.ok, qPrintable(in.error));
        const qint64 subscriber = client.attach();
        const qint64 feed = m_rooms->feedsOf(QStringLiteral("m1")).value(QStringLiteral("b")).camera;
        const KivoJanusSession::Answer offered =
            client.ask(subscriber, {{"request", "join"}, {"ptype", "subscriber"}, {"room", m_room},
                                    {"private_id", in.data.value("private_id")}, {"streams", QJsonArray{QJsonObject{{"feed", feed}}}}});
        QVERIFY2(offered.ok && !offered.jsep.isEmpty(), qPrintable(offered.error));
        KivoWebRtcPeer::Settings settings = mediaSettings().peer;
        settings.localAddresses = QStringList{client.session.localAddress()};
        peer = std::make_unique<KivoWebRtcPeer>(KivoWebRtcPeer::Role::Subscriber, settings);
        peer->setFrameSink([&](const QImage &, const QSize &) { ++frames; });
        KivoJanusSession &session = client.session;
        connect(peer.get(), &KivoWebRtcPeer::localDescription, this, [&session, subscriber](const QString &type, const QString &sdp) {
            session.message(subscriber, {{"request", "start"}}, {{"type", type}, {"sdp", sdp}}, [](const KivoJanusSession::Answer &) {});
        });
        connect(peer.get(), &KivoWebRtcPeer::localCandidate, this, [&session, subscriber](int mline, const QString &candidate) {
            session.trickle(subscriber, mline, candidate);
        });
        connect(&session, &KivoJanusSession::handleEvent, this,
                [&peer, subscriber](qint64 handle, const QString &kind, const QJsonObject &data) {
                    if (handle == subscriber && kind == QLatin1String("trickle"))
                        peer->addRemoteCandidate(data.value("sdpMLineIndex").toInt(), data.value("candidate").toString());
                });
        QVERIFY(peer->start());
        peer->setRemoteDescription(QStringLiteral("offer"), offered.jsep.value("sdp").toString());
        QTRY_VERIFY_WITH_TIMEOUT(frames >= 10, kMediaMs);
        // Its publisher leaves the room; the subscription it made stays.
        QVERIFY(client.ask(publisher, {{"request", "leave"}}).ok);
        QTRY_VERIFY_WITH_TIMEOUT(!participants().contains(w->camera), 5000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(received() >= 10, kMediaMs);
    const RiloJanusRooms::Result left = serverCall(&RiloJanusRooms::memberLeft, id);
    QVERIFY2(left.ok, qPrintable(left.error));
    QVERIFY(!participants().contains(w->camera));
    // Frames stop (none for two seconds, within a bound), while member a goes on receiving b.
    quint64 count = received();
    QElapsedTimer still;
    still.start();
    const auto stillForTwoSeconds = [&] {
        if (received() != count) {
            count = received();
            still.restart();
        }
        return still.elapsed() >= 2000;
    };
    // Janus ends the subscriptions of a participant it kicks; one whose participant is gone
    // already is kept by Janus until its own handle hangs up (the room would have to be made
    // anew under everyone to end it).
    QEXPECT_FAIL("publisher left first", "Janus keeps the subscriptions of a participant that left before its removal", Abort);
    QTRY_VERIFY2_WITH_TIMEOUT(stillForTwoSeconds(), "the removed member kept receiving", 8000);
    const quint64 seenByA = m_a->seen->deliveredFrameCount();
    QTRY_VERIFY_WITH_TIMEOUT(m_a->seen->deliveredFrameCount() >= seenByA + 10, kMediaMs);
    QCOMPARE(received(), count);
    if (peer)
        peer->stop();
    member.media.leave();
}

void TestKivoJanusMedia::anIdTakenByAnotherIsWonBack_data()
{
    // Member s (a granted member) takes member o's camera id before o joins, or publishes
    // under o's sharing id while o does not share.
    QTest::addColumn<bool>("sharing");
    QTest::newRow("camera id") << false;
    QTest::newRow("sharing id") << true;
}

void TestKivoJanusMedia::anIdTakenByAnotherIsWonBack()
{
    QFETCH(bool, sharing);
    // A Janus of its own, with its media room and the server's calls to it in place of the
    // shared ones for this test: Debian's Janus (1.1.2) now and then crashes as the sessions go
    // after a join was refused for an id another participant holds (a use-after-free of Janus's),
    // and the tests after this one need the shared one alive.
    QString why;
    if (!m_secondInterface) {
        m_secondInterface = KivoTestNetns::addInterface(QStringLiteral("rilo3"), kSecondJanusAddress, &why);
        QVERIFY2(m_secondInterface, qPrintable(why));
    }
    QTemporaryDir dir;
    KivoTestNetns janus;
    janus.setJanusAddress(kSecondJanusAddress, QStringLiteral("rilo3"), QStringLiteral("20200-20399"));
    QVERIFY2(janus.startJanus(QStringLiteral(RILO_SOURCE_DIR), dir.filePath(QStringLiteral("janus")), kAdminKey, &why), qPrintable(why));
    RiloJanusRooms::Settings settings;
    settings.url = janus.janusUrl();
    settings.adminKey = kAdminKey;
    settings.retryMs = 100;
    auto rooms = std::make_unique<RiloJanusRooms>(settings);
    rooms->start();
    QTRY_VERIFY_WITH_TIMEOUT(rooms->isReady(), 15000);
    std::optional<RiloJanusRooms::Result> started;
    rooms->meetingStarted(QStringLiteral("m1"), [&](const RiloJanusRooms::Result &r) { started = r; });
    QTRY_VERIFY_WITH_TIMEOUT(started.has_value(), 10000);
    QVERIFY2(started->ok, qPrintable(started->error));
    qint64 room = started->room;
    QUrl url = janus.janusUrl();
    const auto swapped = [&] {
        std::swap(m_rooms, rooms);
        std::swap(m_room, room);
        std::swap(m_janusUrl, url);
    };
    swapped();
    // Back to the shared ones after everything below has gone (members, sessions), before this
    // Janus ends.
    const auto back = qScopeGuard(swapped);

    const QString o = sharing ? QStringLiteral("o2") : QStringLiteral("o1");
    const QString s = sharing ? QStringLiteral("s2") : QStringLiteral("s1");
    const auto owner = grant(o);
    const auto squatter = grant(s);
    QVERIFY(owner && squatter);
    Member own(o, QStringLiteral("b"));
    QSignalSpy taken(&own.media, &KivoJanusMedia::idTaken);
    QSignalSpy inRoom(&own.media, &KivoJanusMedia::inRoom);
    const auto ownGrant = [&](const RiloJanusRooms::Result &r) {
        return grantFrom(grantJson(m_janusUrl, m_room, r, o, m_rooms->feedsOf(QStringLiteral("m1"))));
    };
    KivoTestJanusClient client;
    Member rogue(s, QStringLiteral("b"));
    if (sharing) {
        own.media.join(ownGrant(*owner));
        QVERIFY(inRoom.wait(kMediaMs) || !inRoom.isEmpty());
        KivoJanusMedia::Grant rogueGrant = grantFrom(grantJson(m_janusUrl, m_room, *squatter, s, {}));
        rogueGrant.feeds.camera = owner->sharing;
        QSignalSpy published(&rogue.media, &KivoJanusMedia::published);
        rogue.media.join(rogueGrant);
        QVERIFY(published.wait(kMediaMs) || !published.isEmpty());
    } else {
        // The squatter's own session joins under o's camera id with its own token.
        QVERIFY(client.open(m_janusUrl, RiloJanusRooms::apiSecretFor(kAdminKey)));
        const KivoJanusSession::Answer joined =
            client.ask({{"request", "join"}, {"ptype", "publisher"}, {"room", m_room}, {"display", o},
                                         {"id", owner->camera}, {"token", squatter->token}});
        QVERIFY2(joined.ok, qPrintable(joined.error));
        own.media.join(ownGrant(*owner));
    }
    // The owner's media finds its id held and says so.
    QVERIFY(taken.wait(kMediaMs) || !taken.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(m_log.contains(QStringLiteral("own publisher id %1 is held by another participant")
                                                .arg(sharing ? owner->sharing : owner->camera)),
                             5000);
    // The server puts the holder out and gives the owner new ids, which the others do not
    // learn yet: nobody but the owner knows them.
    const qint64 held = sharing ? owner->sharing : owner->camera;
    QCOMPARE(taken.first().at(0).toLongLong(), held);
    const auto report = [&](qint64 feed) {
        return answerOf([&](RiloJanusRooms::Done done) { m_rooms->feedTaken(QStringLiteral("m1"), o, feed, done); });
    };
    const RiloJanusRooms::Result fresh = report(held);
    QVERIFY2(fresh.ok, qPrintable(fresh.error));
    QVERIFY(fresh.camera != owner->camera && fresh.sharing != owner->sharing);
    QCOMPARE(fresh.token, owner->token);
    const QSet<qint64> in = participants();
    QVERIFY(!in.contains(owner->camera) && !in.contains(owner->sharing));
    QVERIFY(!m_rooms->feedsOf(QStringLiteral("m1")).contains(o));
    QVERIFY(m_rooms->feedsOf(QStringLiteral("m1")).contains(s));
    // Not yet in under them: still unnamed. A report of them meanwhile gets the same grant
    // again (nobody else knows them); one of the old ids is refused.
    QVERIFY(!serverCall(&RiloJanusRooms::memberPublishing, o).announced);
    const RiloJanusRooms::Result again = report(fresh.camera);
    QVERIFY2(again.ok && !again.announced, qPrintable(again.error));
    QCOMPARE(again.camera, fresh.camera);
    QCOMPARE(again.sharing, fresh.sharing);
    QVERIFY(!report(held).ok);
    // The owner joins with them and publishes; once Janus lists it, the others learn them.
    QSignalSpy published(&own.media, &KivoJanusMedia::published);
    own.media.join(ownGrant(fresh));
    QVERIFY(published.wait(kMediaMs) || !published.isEmpty());
    const RiloJanusRooms::Result named = serverCall(&RiloJanusRooms::memberPublishing, o);
    QVERIFY2(named.ok && named.announced, qPrintable(named.error));
    QCOMPARE(m_rooms->feedsOf(QStringLiteral("m1")).value(o).camera, fresh.camera);
    QCOMPARE(m_rooms->feedsOf(QStringLiteral("m1")).value(o).sharing, fresh.sharing);
    QCOMPARE(taken.size(), 1);
    own.media.leave();
    rogue.media.leave();
    for (const QString &member : {o, s})
        QVERIFY(serverCall(&RiloJanusRooms::memberLeft, member).ok);
}

void TestKivoJanusMedia::aLostMediaSessionJoinsAgain()
{
    QTRY_VERIFY_WITH_TIMEOUT(m_a->seen->deliveredFrameCount() >= 10, kMediaMs);
    QCOMPARE(askPeer(QStringLiteral("seen")), QStringLiteral("ok"));
    QSignalSpy ended(&m_a->media, &KivoJanusMedia::ended);
    QElapsedTimer t;
    t.start();
    // Every TCP connection to Janus's API aborted: a network that failed under the sessions.
    QProcess ss;
    ss.start(QStringLiteral("ss"), {"-K", "dst", kJanusAddress, "dport", "=", ":8188"});
    QVERIFY(ss.waitForFinished(10000) && ss.exitCode() == 0);
    QVERIFY(ended.wait(5000) || !ended.isEmpty());
    // No frozen frame while the media is away.
    QCOMPARE(m_a->seen->qualityDetails().value(KivoStreamModelQt::kStreamQualityVideoFramerate).toDouble(), 0.0);
    QCOMPARE(m_a->seen->soundLevel(), 0);
    const quint64 before = m_a->seen->deliveredFrameCount();
    QTRY_VERIFY_WITH_TIMEOUT(m_a->seen->deliveredFrameCount() >= before + 10, kMediaMs);
    qInfo("frames back %lld ms after the connections to Janus were torn down", static_cast<long long>(t.elapsed()));
    QString why;
    QVERIFY2(KivoTestPictureCheck::showsBars(m_a->seen->latestFrame(), &why), qPrintable(why));
    QVERIFY(m_a->media.isPublishing());
    QCOMPARE(askPeer(QStringLiteral("seen")), QStringLiteral("ok"));
}

void TestKivoJanusMedia::anUnansweredKeepAliveEndsTheSession()
{
    KivoJanusSession session;
    // Each keep-alive has until the next one to be answered: a second, which Janus takes even on
    // a loaded machine.
    KivoRoomEngineMediaTesting::setKeepAliveInterval(&session, 1000);
    QSignalSpy ready(&session, &KivoJanusSession::ready);
    QSignalSpy closed(&session, &KivoJanusSession::closed);
    session.open(m_janusUrl, RiloJanusRooms::apiSecretFor(kAdminKey));
    QVERIFY(ready.wait(10000));
    // Answered keep-alives keep it: it is not closed over three of them.
    QVERIFY2(!closed.wait(3500), qPrintable(closed.isEmpty() ? QString() : closed.first().value(0).toString()));
    QVERIFY(m_net.pauseJanus(true));
    const std::unique_ptr<KivoTestNetns, void (*)(KivoTestNetns *)> resume(&m_net, [](KivoTestNetns *n) { n->pauseJanus(false); });
    QVERIFY(closed.wait(10000) || !closed.isEmpty());
    QVERIFY2(closed.first().value(0).toString().contains(QStringLiteral("keep-alive")), qPrintable(closed.first().value(0).toString()));
    QVERIFY(!session.isReady());
}

// The other member (this program started again with a grant): publishes its test picture and
// tone, receives member a, and answers commands on standard input, one line each:
//   published   "ok" once its own streams are published
//   seen        "ok" once member a's picture and tone arrived here
//   camera 0|1  switches its camera off or on; "ok"
//   microphone 0|1  switches its microphone off or on; "ok"
//   share 1|0   starts (ends) sharing a picture, red on the left, blue on the right; "ok"
//   leave       leaves the media room; "ok"
//   upnp        "ok" when its libnice agents (one at least) all have UPnP off
//   quit        ends
void TestKivoJanusMedia::peerProcess()
{
    if (!qEnvironmentVariableIsSet(kPeerGrant))
        QSKIP("runs as the other member's process only");
    const KivoJanusMedia::Grant grant = grantFrom(QJsonDocument::fromJson(qgetenv(kPeerGrant)).object());
    Member b(grant.memberId, QStringLiteral("a"));
    QSignalSpy published(&b.media, &KivoJanusMedia::published);
    b.media.join(grant);
    const auto answer = [](const QString &text) {
        std::cout << "@ " << text.toStdString() << std::endl;
    };
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    bool quit = false;
    bool camera = true;
    bool microphone = true;
    QTimer sharing;
    QByteArray pending;
    connect(&input, &QSocketNotifier::activated, this, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof(buffer));
        if (n <= 0) {
            quit = true;
            return;
        }
        pending.append(buffer, int(n));
    });
    while (!quit) {
        // The next command line, or the end of the input.
        if (!QTest::qWaitFor([&] { return quit || pending.contains('\n'); }, kMediaMs))
            continue;
        const int end = pending.indexOf('\n');
        if (end < 0)
            continue;
        const QString command = QString::fromUtf8(pending.left(end)).trimmed();
        pending.remove(0, end + 1);
        if (command == QLatin1String("quit")) {
            quit = true;
        } else if (command == QLatin1String("published")) {
            QTRY_VERIFY_WITH_TIMEOUT(!published.isEmpty(), kMediaMs);
            answer(QStringLiteral("ok"));
        } else if (command == QLatin1String("seen")) {
            (void)QTest::qWaitFor([&] { return b.seen->deliveredFrameCount() >= 10 && b.seen->soundLevel() >= 30; }, kMediaMs);
            const QImage frame = b.seen->latestFrame();
            QString why;
            const bool bars = KivoTestPictureCheck::showsBars(frame, &why);
            answer(frame.size() == QSize(320, 180) && bars && b.seen->soundLevel() >= 30
                       ? QStringLiteral("ok")
                       : QStringLiteral("fail %1 frames, %2, level %3")
                             .arg(b.seen->deliveredFrameCount()).arg(why).arg(b.seen->soundLevel()));
        } else if (command.startsWith(QLatin1String("camera "))) {
            camera = command.endsWith(QLatin1Char('1'));
            b.media.setSending(camera, microphone);
            answer(QStringLiteral("ok"));
        } else if (command == QLatin1String("share 1")) {
            // A shared picture, as the screen capture or the media player hands frames to the
            // own sharing stream.
            const auto aux = b.streams.attachUserStream(grant.memberId, grant.memberId.toUpper(), false);
            aux->setStreamParams({{kKivoStreamEncodeResolution, QSize(320, 180)}});
            aux->enablePlay(true);
            QImage picture(320, 180, QImage::Format_RGB32);
            picture.fill(Qt::blue);
            QPainter(&picture).fillRect(0, 0, 160, 180, Qt::red);
            sharing.setInterval(66);
            connect(&sharing, &QTimer::timeout, aux.data(), [aux, picture] { aux->deliverFrame(picture); });
            sharing.start();
            answer(QStringLiteral("ok"));
        } else if (command == QLatin1String("share 0")) {
            sharing.stop();
            b.streams.detachUserStream(grant.memberId, false);
            answer(QStringLiteral("ok"));
        } else if (command == QLatin1String("upnp")) {
            int upnp = -1;
            const int agents = KivoWebRtcPeer::iceAgents(&upnp);
            answer(agents > 0 && upnp == 0 ? QStringLiteral("ok")
                                           : QStringLiteral("fail %1 agents, %2 with UPnP").arg(agents).arg(upnp));
        } else if (command == QLatin1String("leave")) {
            b.media.leave();
            answer(QStringLiteral("ok"));
        } else if (command.startsWith(QLatin1String("microphone "))) {
            microphone = command.endsWith(QLatin1Char('1'));
            b.media.setSending(camera, microphone);
            answer(QStringLiteral("ok"));
        } else {
            answer(QStringLiteral("fail unknown command"));
        }
    }
}

QTEST_MAIN(TestKivoJanusMedia)
#include "tst_kivojanusmedia.moc"
