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
// The sound a publisher sends is made as Opus takes it (48 kHz, one channel, one 20 ms frame a
// buffer) and encoded on the thread that made it; received sound is decoded and played on the
// thread that hands the packets over, every sample of every packet reaching the sink and its
// level reaching the meter.

#include "platform/kivoroomengine/media/kivowebrtcpeer.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/media/kivopicturepool.h"
#include "tests/support/kivologcapture.h"

#include <QDir>
#include <QMutex>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QtTest>

#include <gst/gst.h>

#include <atomic>
#include <memory>
#include <tuple>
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

namespace {
// The first element of the factory `factory` within the bin, its inner bins included.
GstElement *elementOf(GstElement *bin, const char *factory)
{
    GstIterator *it = gst_bin_iterate_recurse(GST_BIN(bin));
    GValue item = G_VALUE_INIT;
    GstElement *found = nullptr;
    while (!found && gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        auto *element = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory *made = gst_element_get_factory(element);
        if (made && g_strcmp0(GST_OBJECT_NAME(made), factory) == 0)
            found = GST_ELEMENT(gst_object_ref(element));
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    return found;
}

// What passes a pad: its buffers, their bytes' sum, the threads that pushed them, the caps.
struct PadWatch
{
    std::atomic<int> buffers{0};
    std::atomic<qint64> bytes{0};
    QMutex lock;
    QSet<GThread *> threads; // lock
    QList<QByteArray> firstBytes; // lock: the first 16 buffers' contents
    GstCaps *caps = nullptr; // lock

    ~PadWatch()
    {
        if (caps)
            gst_caps_unref(caps);
    }
    void watch(GstElement *element, const char *pad)
    {
        GstPad *watched = gst_element_get_static_pad(element, pad);
        gst_pad_add_probe(watched, GST_PAD_PROBE_TYPE_BUFFER, +[](GstPad *p, GstPadProbeInfo *info, gpointer self) {
            auto *w = static_cast<PadWatch *>(self);
            GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
            QMutexLocker lock(&w->lock);
            w->threads.insert(g_thread_self());
            if (!w->caps)
                w->caps = gst_pad_get_current_caps(p);
            if (w->firstBytes.size() < 16) {
                QByteArray bytes(int(gst_buffer_get_size(buffer)), Qt::Uninitialized);
                gst_buffer_extract(buffer, 0, bytes.data(), gsize(bytes.size()));
                w->firstBytes << bytes;
            }
            w->bytes += qint64(gst_buffer_get_size(buffer));
            ++w->buffers;
            return GST_PAD_PROBE_OK;
        }, this, nullptr);
        gst_object_unref(watched);
    }
    int capsInt(const char *field)
    {
        QMutexLocker lock(&this->lock);
        int value = -1;
        if (caps)
            gst_structure_get_int(gst_caps_get_structure(caps, 0), field, &value);
        return value;
    }
    QString capsString(const char *field)
    {
        QMutexLocker lock(&this->lock);
        return caps ? QString::fromUtf8(gst_structure_get_string(gst_caps_get_structure(caps, 0), field)) : QString();
    }
};

// The sound a publisher sends (the tone) played straight by a subscriber's branch for received
// Opus, with a queue between them in the place of the jitter buffer whose thread hands a
// subscriber's packets over; the sound ends in a synchronised fakesink, as in the benches.
struct SoundPath
{
    SoundPath()
    {
        GError *error = nullptr;
        pipeline = gst_parse_launch(QStringLiteral("%1 ! queue name=due")
                                        .arg(KivoWebRtcPeer::sentSoundBranch(QString())).toUtf8().constData(), &error);
        g_clear_error(&error);
        received = gst_parse_bin_from_description(
            KivoWebRtcPeer::receivedBranch(QStringLiteral("audio"), QStringLiteral("OPUS"), QStringLiteral("fakesink name=heard sync=true"))
                .toUtf8().constData(), TRUE, &error);
        g_clear_error(&error);
        if (!pipeline || !received)
            return;
        gst_bin_add(GST_BIN(pipeline), received);
        GstElement *due = gst_bin_get_by_name(GST_BIN(pipeline), "due");
        linked = gst_element_link(due, received);
        gst_object_unref(due);
        GstElement *source = elementOf(pipeline, "audiotestsrc");
        GstElement *encoder = elementOf(pipeline, "opusenc");
        GstElement *payloader = elementOf(pipeline, "rtpopuspay");
        GstElement *depayloader = elementOf(pipeline, "rtpopusdepay");
        GstElement *heard = elementOf(pipeline, "fakesink");
        linked = linked && source && encoder && payloader && depayloader && heard;
        for (auto [element, pad, watch] : {std::make_tuple(source, "src", &made), std::make_tuple(encoder, "sink", &encoded),
                                           std::make_tuple(payloader, "src", &sent), std::make_tuple(depayloader, "sink", &handedOver),
                                           std::make_tuple(heard, "sink", &played)}) {
            if (element) {
                watch->watch(element, pad);
                gst_object_unref(element);
            }
        }
    }
    ~SoundPath()
    {
        if (pipeline) {
            gst_element_set_state(pipeline, GST_STATE_NULL);
            gst_object_unref(pipeline);
        }
    }
    // The level messages posted so far.
    int levels()
    {
        GstBus *bus = gst_element_get_bus(pipeline);
        while (GstMessage *message = gst_bus_pop_filtered(bus, GST_MESSAGE_ELEMENT)) {
            const GstStructure *s = gst_message_get_structure(message);
            if (s && gst_structure_has_name(s, "level"))
                ++levelMessages;
            gst_message_unref(message);
        }
        gst_object_unref(bus);
        return levelMessages;
    }

    GstElement *pipeline = nullptr;
    GstElement *received = nullptr;
    bool linked = false;
    int levelMessages = 0;
    PadWatch made, encoded, sent, handedOver, played;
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
    void soundIsSentAndPlayedAsOpusTakesAndGivesIt();
    void receivedSoundReachesTheMeter();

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

void TestKivoWebRtcPeer::soundIsSentAndPlayedAsOpusTakesAndGivesIt()
{
    QString why;
    QVERIFY2(KivoWebRtcPeer::available(&why), qPrintable(why));
    SoundPath path;
    QVERIFY(path.pipeline && path.linked);
    QVERIFY(gst_element_set_state(path.pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE);
    // A second of sound and ten level readings.
    QTRY_VERIFY_WITH_TIMEOUT(path.played.buffers >= 50 && path.levels() >= 10, 30000);
    gst_element_set_state(path.pipeline, GST_STATE_NULL);

    // The encoder takes 48 kHz, one channel, 16 bits, a 20 ms frame a buffer, on the thread that
    // made the sound (nothing between them converts, resamples or hands it to another thread).
    QCOMPARE(path.encoded.capsInt("rate"), 48000);
    QCOMPARE(path.encoded.capsInt("channels"), 1);
    QCOMPARE(path.encoded.capsString("format"), QStringLiteral("S16LE"));
    QCOMPARE(path.encoded.bytes.load(), qint64(path.encoded.buffers) * 960 * 2);
    QCOMPARE(path.encoded.threads, path.made.threads);
    QCOMPARE(path.encoded.threads.size(), 1);

    // On the wire: Opus at 48 kHz, payload type 111, a packet per 20 ms frame (its RTP time 960
    // on from the one before), as the other side's description expects.
    QCOMPARE(path.sent.capsString("encoding-name"), QStringLiteral("OPUS"));
    QCOMPARE(path.sent.capsInt("clock-rate"), 48000);
    QCOMPARE(path.sent.capsInt("payload"), 111);
    {
        QMutexLocker lock(&path.sent.lock);
        QVERIFY(path.sent.firstBytes.size() >= 10);
        const auto rtpTime = [](const QByteArray &packet) {
            const auto *b = reinterpret_cast<const uchar *>(packet.constData());
            return quint32(b[4]) << 24 | quint32(b[5]) << 16 | quint32(b[6]) << 8 | quint32(b[7]);
        };
        // (The first packet's time is the encoder's look-ahead earlier.)
        for (int i = 1; i < path.sent.firstBytes.size(); ++i) {
            QCOMPARE(uchar(path.sent.firstBytes.at(i).at(1)) & 0x7f, 111);
            if (i > 1)
                QCOMPARE(rtpTime(path.sent.firstBytes.at(i)) - rtpTime(path.sent.firstBytes.at(i - 1)), 960u);
        }
    }

    // Played: 48 kHz, every packet's 960 samples, on the thread that handed the packets over.
    QCOMPARE(path.played.capsInt("rate"), 48000);
    QCOMPARE(path.played.capsString("format"), QStringLiteral("S16LE"));
    const int channels = path.played.capsInt("channels");
    QVERIFY(channels >= 1);
    const qint64 frames = path.played.bytes / (channels * 2);
    QVERIFY2(frames >= qint64(path.handedOver.buffers - 1) * 960 && frames <= qint64(path.handedOver.buffers) * 960,
             qPrintable(QStringLiteral("%1 samples from %2 packets").arg(frames).arg(path.handedOver.buffers.load())));
    QCOMPARE(path.played.threads, path.handedOver.threads);
    QCOMPARE(path.played.threads.size(), 1);
}

void TestKivoWebRtcPeer::receivedSoundReachesTheMeter()
{
    KivoWebRtcPeer::prepare();
    QTRY_VERIFY_WITH_TIMEOUT(KivoWebRtcPeer::dtlsKeyReady(), 60000);
    Loopback loop(this, loopbackSettings());
    std::atomic<int> levels{0};
    std::atomic<int> loudest{0};
    loop.subscriber.setLevelSink([&](int level) {
        ++levels;
        loudest = qMax(loudest.load(), level);
    });
    QVERIFY2(loop.start(), qPrintable(loop.why.isEmpty() ? QStringLiteral("no frame") : loop.why));
    // The tone comes through the connection and is heard: its level reaches the meter.
    QTRY_VERIFY_WITH_TIMEOUT(levels >= 5 && loudest > 0, 30000);
    loop.subscriber.stop();
}

QTEST_MAIN(TestKivoWebRtcPeer)
#include "tst_kivowebrtcpeer.moc"
