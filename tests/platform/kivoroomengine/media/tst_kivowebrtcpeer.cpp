// unity-build: exclude
// The DTLS key of the media's peer connections: made once a run, as GStreamer is made ready,
// and taken by every peer, the first one included; a publisher and a subscriber that start
// while it is still being made wait for it and connect all the same. The two peers of a case
// meet each other directly on 127.0.0.1 (the publisher's offer is the subscriber's, the
// answer goes back) and the subscriber decodes the publisher's frames, at the encoded size, in
// their colours and on their sides, or at the size they are shown at, which may change while
// they come. Received streams keep no pictures of their own: once frames stop, what is left of
// their pictures is what their holders hold, and one spare buffer for the process. A peer that
// stops leaves
// nothing of its pipeline running: its ICE agent (with its thread and sockets) goes with it; and
// it signals nothing after it stopped, not even what webrtcbin still owed it when it did (an
// answer, statistics), whether it lives on or is destroyed at once.

#include "platform/kivoroomengine/media/kivowebrtcpeer.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/media/kivopicturepool.h"
#include "tests/support/kivologcapture.h"

#include <QDir>
#include <QMutex>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <memory>
#include <vector>

namespace {
// The certificate fingerprint a description gives ("a=fingerprint:sha-256 AB:CD:...").
QString fingerprintOf(const QString &sdp)
{
    static const QRegularExpression line(QStringLiteral("a=fingerprint:sha-256 ([0-9A-Fa-f:]+)"));
    return line.match(sdp).captured(1).toUpper();
}

// Peers that meet on 127.0.0.1, small pictures, the sound to no device.
KivoWebRtcPeer::Settings loopbackSettings()
{
    KivoWebRtcPeer::Settings settings;
    settings.localAddresses = QStringList{QStringLiteral("127.0.0.1")};
    settings.videoSize = QSize(320, 180);
    settings.audioSink = QStringLiteral("fakesink sync=true");
    return settings;
}

// The file descriptors this process holds open.
int openDescriptors()
{
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
}

// The offer a publisher of its own makes (empty: none came), the publisher gone again.
QString publisherOffer(const KivoWebRtcPeer::Settings &settings)
{
    KivoWebRtcPeer offerer(KivoWebRtcPeer::Role::Publisher, settings);
    QString offer;
    QObject::connect(&offerer, &KivoWebRtcPeer::localDescription, [&offer](const QString &type, const QString &sdp) {
        if (type == QLatin1String("offer"))
            offer = sdp;
    });
    if (!offerer.start() || !QTest::qWaitFor([&offer] { return !offer.isEmpty(); }, 30000))
        return QString();
    return offer;
}

// A publisher and a subscriber meeting on 127.0.0.1: the publisher is handed a picture red on
// the left and blue on the right (larger than the encoded size) 30 times a second; the
// subscriber keeps the latest picture it hands over and the size it was decoded at.
struct Loopback
{
    explicit Loopback(QObject *context, const KivoWebRtcPeer::Settings &settings)
        : publisher(KivoWebRtcPeer::Role::Publisher, settings)
        , subscriber(KivoWebRtcPeer::Role::Subscriber, settings)
        , picture(640, 360, QImage::Format_RGB32)
    {
        subscriber.setFrameSink([this](const QImage &frame, const QSize &size) {
            QMutexLocker lock(&lastLock);
            last = frame.copy();
            decoded = size;
            ++frames;
        });
        QObject::connect(&publisher, &KivoWebRtcPeer::localDescription, context, [this](const QString &type, const QString &sdp) {
            if (type != QLatin1String("offer"))
                return;
            offer = sdp;
            subscriber.setRemoteDescription(type, sdp);
        });
        QObject::connect(&subscriber, &KivoWebRtcPeer::localDescription, context, [this](const QString &type, const QString &sdp) {
            if (type != QLatin1String("answer"))
                return;
            answer = sdp;
            publisher.setRemoteDescription(type, sdp);
        });
        QObject::connect(&publisher, &KivoWebRtcPeer::localCandidate, &subscriber, &KivoWebRtcPeer::addRemoteCandidate);
        QObject::connect(&subscriber, &KivoWebRtcPeer::localCandidate, &publisher, &KivoWebRtcPeer::addRemoteCandidate);
        for (KivoWebRtcPeer *peer : {&publisher, &subscriber})
            QObject::connect(peer, &KivoWebRtcPeer::failed, context, [this](const QString &text) { why = text; });
        picture.fill(Qt::red);
        QPainter(&picture).fillRect(320, 0, 320, 360, Qt::blue);
        QObject::connect(&camera, &QTimer::timeout, context, [this] { publisher.pushVideoFrame(picture); });
        camera.start(33);
    }
    // The peers stop first: until then a stream thread may still hand a picture to the sink,
    // which writes into the members below, destroyed before the peers are.
    ~Loopback()
    {
        camera.stop();
        subscriber.stop();
        publisher.stop();
    }

    // Starts both; true once the subscriber hands pictures over.
    bool start()
    {
        return subscriber.start() && publisher.start()
            && QTest::qWaitFor([this] { return frames > 0 || !why.isEmpty(); }, 60000) && why.isEmpty();
    }

    // The latest picture handed over once `count` more came, and the size it was decoded at.
    QPair<QImage, QSize> next(int count = 5)
    {
        const int seen = frames;
        if (!QTest::qWaitFor([&] { return frames > seen + count; }, 30000))
            return {};
        QMutexLocker lock(&lastLock);
        return {last, decoded};
    }

    // Whether the picture shows red on its left quarter and blue on its right quarter.
    static bool showsItsSides(const QImage &frame, QString *why)
    {
        const auto near = [](QRgb pixel, QRgb expected) {
            return qAbs(qRed(pixel) - qRed(expected)) <= 24 && qAbs(qGreen(pixel) - qGreen(expected)) <= 24
                && qAbs(qBlue(pixel) - qBlue(expected)) <= 24;
        };
        const QRgb left = frame.pixel(frame.width() / 4, frame.height() / 2);
        const QRgb right = frame.pixel(frame.width() * 3 / 4, frame.height() / 2);
        *why = QStringLiteral("left %1, right %2").arg(left, 8, 16).arg(right, 8, 16);
        return near(left, qRgb(255, 0, 0)) && near(right, qRgb(0, 0, 255));
    }

    KivoWebRtcPeer publisher;
    KivoWebRtcPeer subscriber;
    QString offer, answer, why;
    std::atomic<int> frames{0};
    QMutex lastLock;
    QImage last;
    QSize decoded;
    QTimer camera;
    QImage picture;
};
} // namespace

class TestKivoWebRtcPeer : public QObject
{
    Q_OBJECT

private slots:
    void peersTakeTheKeyMadeOnce_data();
    void peersTakeTheKeyMadeOnce();
    void receivedPicturesComeAtTheSizeTheyAreShownAt();
    void receivedStreamsKeepOnlyWhatIsHeld_data();
    void receivedStreamsKeepOnlyWhatIsHeld();
    void stoppedPeerLeavesNoAgent_data();
    void stoppedPeerLeavesNoAgent();
    void stoppedPeerSignalsNothing_data();
    void stoppedPeerSignalsNothing();

private:
    KivoLogCapture m_log;
};

void TestKivoWebRtcPeer::peersTakeTheKeyMadeOnce_data()
{
    QTest::addColumn<bool>("keyMadeFirst");
    // In this order: the first row is this process's first use of the media.
    QTest::newRow("peers start while the key is being made") << false;
    QTest::newRow("peers start after the key was made") << true;
}

void TestKivoWebRtcPeer::peersTakeTheKeyMadeOnce()
{
    QFETCH(bool, keyMadeFirst);
    KivoWebRtcPeer::prepare();
    if (keyMadeFirst)
        QTRY_VERIFY_WITH_TIMEOUT(KivoWebRtcPeer::dtlsKeyReady(), 60000);
    else
        // GStreamer has only begun to start on its thread: the key comes after it.
        QVERIFY(!KivoWebRtcPeer::dtlsKeyReady());

    const KivoWebRtcPeer::Settings settings = loopbackSettings();
    Loopback loop(this, settings);
    QVERIFY2(loop.start(), qPrintable(loop.why.isEmpty() ? QStringLiteral("no frame") : loop.why));
    // The other end sees the picture at the encoded size, in its colours and on its sides.
    const QPair<QImage, QSize> seen = loop.next();
    QCOMPARE(seen.first.size(), settings.videoSize);
    QCOMPARE(seen.second, settings.videoSize);
    QString why;
    QVERIFY2(Loopback::showsItsSides(seen.first, &why), qPrintable(why));

    // Both ends of the connection show the one key made for this run.
    const QString made = KivoWebRtcPeer::dtlsFingerprint();
    QVERIFY(!made.isEmpty());
    QCOMPARE(fingerprintOf(loop.offer), made);
    QCOMPARE(fingerprintOf(loop.answer), made);
    QCOMPARE(m_log.matching(QStringLiteral("DTLS certificate made")).size(), 1);
}

void TestKivoWebRtcPeer::receivedPicturesComeAtTheSizeTheyAreShownAt()
{
    KivoWebRtcPeer::prepare();
    QTRY_VERIFY_WITH_TIMEOUT(KivoWebRtcPeer::dtlsKeyReady(), 60000);
    const KivoWebRtcPeer::Settings settings = loopbackSettings();
    Loopback loop(this, settings);
    loop.subscriber.setFrameSize(QSize(640, 360));
    QVERIFY2(loop.start(), qPrintable(loop.why.isEmpty() ? QStringLiteral("no frame") : loop.why));
    // Sizes asked for while the pictures come, each taking effect without a new connection:
    // up, down to odd sides of the same shape, another shape (the decoded size), none.
    // With a part of the picture at that size (a seat that crops the picture to its shape shows
    // only its middle), only that part is made, marked with the size and its place: its left
    // half is the picture's red half, its right half the blue one; a part of the red half only is
    // all red; a part outside the picture, or at a size of another shape, is no part.
    struct Step
    {
        QSize asked;
        QRect part;
        QSize made;
        QSize whole;
        QPoint at;
        bool redOnly;
    };
    const QList<Step> steps = {{QSize(640, 360), {}, QSize(640, 360), QSize(640, 360), {}, false},
                               {QSize(1001, 563), {}, QSize(1001, 563), QSize(1001, 563), {}, false},
                               // A seat laid out a pixel off the picture's shape.
                               {QSize(1280, 721), {}, QSize(1280, 721), QSize(1280, 721), {}, false},
                               {QSize(1280, 721), QRect(320, 0, 640, 721), QSize(640, 721), QSize(1280, 721), {320, 0}, false},
                               {QSize(1280, 720), QRect(100, 10, 400, 600), QSize(400, 600), QSize(1280, 720), {100, 10}, true},
                               {QSize(640, 360), QRect(600, 0, 100, 360), QSize(640, 360), QSize(640, 360), {}, false},
                               {QSize(161, 91), {}, QSize(161, 91), QSize(161, 91), {}, false},
                               {QSize(300, 300), QRect(0, 0, 150, 300), settings.videoSize, settings.videoSize, {}, false},
                               {QSize(), {}, settings.videoSize, settings.videoSize, {}, false}};
    for (const Step &step : steps) {
        loop.subscriber.setFrameSize(step.asked, step.part);
        // The pictures after the one on its way have the new size.
        QPair<QImage, QSize> seen = loop.next(1);
        seen = loop.next(2);
        QCOMPARE(seen.first.size(), step.made);
        QPoint at;
        QCOMPARE(KivoStreamModelQt::wholeOf(seen.first, &at), step.whole);
        QCOMPARE(at, step.at);
        QCOMPARE(seen.second, settings.videoSize);
        QString why;
        if (step.redOnly) {
            const QRgb middle = seen.first.pixel(seen.first.width() * 3 / 4, seen.first.height() / 2);
            QVERIFY2(qRed(middle) > 230 && qBlue(middle) < 25, qPrintable(QString::number(middle, 16)));
        } else {
            QVERIFY2(Loopback::showsItsSides(seen.first, &why), qPrintable(why));
        }
    }
}

void TestKivoWebRtcPeer::receivedStreamsKeepOnlyWhatIsHeld_data()
{
    QTest::addColumn<int>("streams");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("one stream at the decoded size") << 1 << QSize();
    QTest::newRow("three streams at the decoded size") << 3 << QSize();
    QTest::newRow("three streams at a seat's size") << 3 << QSize(641, 361);
}

void TestKivoWebRtcPeer::receivedStreamsKeepOnlyWhatIsHeld()
{
    QFETCH(int, streams);
    QFETCH(QSize, shown);
    KivoWebRtcPeer::prepare();
    QTRY_VERIFY_WITH_TIMEOUT(KivoWebRtcPeer::dtlsKeyReady(), 60000);
    KivoPicturePool &pool = KivoPicturePool::instance();
    QTRY_COMPARE(pool.live(), 0);
    // Each subscriber's holder keeps its latest picture, as a stream does for its views.
    struct Holder
    {
        QMutex lock;
        QImage latest;
        int frames = 0;
    };
    // The loops (their stream threads hand pictures to the holders) end first.
    std::vector<std::unique_ptr<Holder>> holders;
    std::vector<std::unique_ptr<Loopback>> loops;
    const auto framesOf = [](Holder *h) { QMutexLocker lock(&h->lock); return h->frames; };
    for (int i = 0; i < streams; ++i) {
        loops.push_back(std::make_unique<Loopback>(this, loopbackSettings()));
        holders.push_back(std::make_unique<Holder>());
        Holder *holder = holders.back().get();
        Loopback *loop = loops.back().get();
        loop->subscriber.setFrameSize(shown);
        loop->subscriber.setFrameSink([holder, loop](const QImage &frame, const QSize &) {
            QMutexLocker lock(&holder->lock);
            holder->latest = frame;
            ++holder->frames;
            ++loop->frames;
        });
        QVERIFY2(loop->start(), qPrintable(loop->why.isEmpty() ? QStringLiteral("no frame") : loop->why));
    }
    for (const auto &holder : holders)
        QTRY_VERIFY_WITH_TIMEOUT(framesOf(holder.get()) >= 20, 30000);
    // The pictures stop: each stream is left with the one its holder keeps (none of its own
    // besides), the process with one spare at most.
    for (const auto &loop : loops)
        loop->camera.stop();
    const QSize size = shown.isEmpty() ? loopbackSettings().videoSize : shown;
    QTRY_COMPARE_WITH_TIMEOUT(pool.live(), streams, 10000);
    QVERIFY(pool.spare() <= 1);
    QString why;
    for (const auto &holder : holders) {
        QMutexLocker lock(&holder->lock);
        QCOMPARE(holder->latest.size(), size);
        QVERIFY2(Loopback::showsItsSides(holder->latest, &why), qPrintable(why));
    }
    // Let go (later frames handed to nobody), nothing is left but the spare.
    for (const auto &loop : loops)
        loop->subscriber.setFrameSink({});
    for (const auto &holder : holders) {
        QMutexLocker lock(&holder->lock);
        holder->latest = QImage();
    }
    QTRY_COMPARE(pool.live(), 0);
    QCOMPARE(pool.spare(), 1);
}

void TestKivoWebRtcPeer::stoppedPeerLeavesNoAgent_data()
{
    QTest::addColumn<bool>("publisher");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<bool>("addressed"); // given a local address, or none (nothing gathered)
    QTest::addColumn<bool>("atOnce"); // stopped the moment its offer or answer is handed out
    QTest::newRow("received stream, started and stopped") << false << false << true << false;
    QTest::newRow("received stream, answered an offer") << false << true << true << false;
    QTest::newRow("received stream, stopped as it answers") << false << true << true << true;
    QTest::newRow("received stream without an address, stopped as it answers") << false << true << false << true;
    QTest::newRow("own stream, offered") << true << false << true << false;
    QTest::newRow("own stream, stopped as it offers") << true << false << true << true;
}

void TestKivoWebRtcPeer::stoppedPeerLeavesNoAgent()
{
    QFETCH(bool, publisher);
    QFETCH(bool, offered);
    QFETCH(bool, addressed);
    QFETCH(bool, atOnce);
    KivoWebRtcPeer::prepare();
    QTRY_VERIFY_WITH_TIMEOUT(KivoWebRtcPeer::dtlsKeyReady(), 60000);
    // Peers of the rows before may still be on their way out.
    QTRY_COMPARE(KivoWebRtcPeer::iceAgents(), 0);
    const int descriptors = openDescriptors();

    KivoWebRtcPeer::Settings settings = loopbackSettings();
    if (!addressed)
        settings.localAddresses.clear();
    // A publisher's offer of its own, taken by the received stream as it starts.
    const QString offer = offered ? publisherOffer(loopbackSettings()) : QString();
    QVERIFY(!offered || !offer.isEmpty());
    QTRY_COMPARE(KivoWebRtcPeer::iceAgents(), 0);
    // Stopped at once, webrtcbin may or may not be done setting the description it handed out
    // (on a slow machine it is not): a few peers in a row.
    for (int round = 0; round < (atOnce ? 5 : 1); ++round) {
        KivoWebRtcPeer peer(publisher ? KivoWebRtcPeer::Role::Publisher : KivoWebRtcPeer::Role::Subscriber, settings);
        QString description;
        connect(&peer, &KivoWebRtcPeer::localDescription, this, [&](const QString &, const QString &sdp) {
            description = sdp;
            if (atOnce)
                peer.stop();
        });
        QVERIFY(peer.start());
        if (round == 0)
            QCOMPARE(KivoWebRtcPeer::iceAgents(), 1);
        if (offered)
            peer.setRemoteDescription(QStringLiteral("offer"), offer);
        // What it makes of its own (an offer, an answer) is made before it stops.
        if (publisher || offered)
            QTRY_VERIFY_WITH_TIMEOUT(!description.isEmpty(), 30000);
        peer.stop();
    }
    QTRY_COMPARE(KivoWebRtcPeer::iceAgents(), 0);
    // Its pipeline's sockets, pipes and wake-ups went with it.
    QTRY_COMPARE(openDescriptors(), descriptors);
}

void TestKivoWebRtcPeer::stoppedPeerSignalsNothing_data()
{
    QTest::addColumn<bool>("offered"); // an offer being answered, or statistics asked for
    QTest::addColumn<bool>("destroyed"); // the peer destroyed right after it stopped
    QTest::newRow("statistics outstanding, stopped") << false << false;
    QTest::newRow("answer outstanding, stopped") << true << false;
    QTest::newRow("statistics outstanding, destroyed") << false << true;
    QTest::newRow("answer outstanding, destroyed") << true << true;
}

void TestKivoWebRtcPeer::stoppedPeerSignalsNothing()
{
    QFETCH(bool, offered);
    QFETCH(bool, destroyed);
    KivoWebRtcPeer::prepare();
    QTRY_VERIFY_WITH_TIMEOUT(KivoWebRtcPeer::dtlsKeyReady(), 60000);
    QTRY_COMPARE(KivoWebRtcPeer::iceAgents(), 0);

    const KivoWebRtcPeer::Settings settings = loopbackSettings();
    const QString offer = offered ? publisherOffer(settings) : QString();
    QVERIFY(!offered || !offer.isEmpty());
    // A second, running peer's statistics come back: the stopped one's had their time.
    KivoWebRtcPeer witness(KivoWebRtcPeer::Role::Subscriber, settings);
    int witnessStats = 0;
    connect(&witness, &KivoWebRtcPeer::statsReady, this, [&witnessStats] { ++witnessStats; });
    QVERIFY(witness.start());

    auto peer = std::make_unique<KivoWebRtcPeer>(KivoWebRtcPeer::Role::Subscriber, settings);
    QStringList after;
    bool stopped = false;
    connect(peer.get(), &KivoWebRtcPeer::localDescription, this, [&](const QString &type, const QString &) {
        if (stopped)
            after << QStringLiteral("description ") + type;
    });
    connect(peer.get(), &KivoWebRtcPeer::statsReady, this, [&] {
        if (stopped)
            after << QStringLiteral("statistics");
    });
    connect(peer.get(), &KivoWebRtcPeer::failed, this, [&](const QString &why) {
        if (stopped)
            after << QStringLiteral("failed: ") + why;
    });
    QVERIFY(peer->start());
    if (offered)
        peer->setRemoteDescription(QStringLiteral("offer"), offer);
    else
        peer->requestStats();
    peer->stop();
    stopped = true;
    if (destroyed)
        peer.reset();
    witness.requestStats();
    QTRY_VERIFY_WITH_TIMEOUT(witnessStats > 0, 30000);
    QCOMPARE(KivoWebRtcPeer::iceAgents(), 1);
    QVERIFY2(after.isEmpty(), qPrintable(after.join(QStringLiteral("; "))));
}

QTEST_MAIN(TestKivoWebRtcPeer)
#include "tst_kivowebrtcpeer.moc"
