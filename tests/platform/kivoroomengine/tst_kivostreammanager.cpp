// Contract of the stream manager and its stream models as the video scene relies on it:
// announcements after the call, frames from an engine thread, the latest frame kept,
// scripted play states, quality and sound level, the local preview; the own camera's and a
// simulated member's picture also made at the size they are shown at; the own camera's picture
// made at no more than the size it is sent and shown at.

#include "platform/kivoroomengine/kivolocalstreammodel.h"
#include "platform/kivoroomengine/kivomediatypes.h"
#include "platform/kivoroomengine/testing/kivoroomenginemediatesting.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/kivovideocapturesource.h"
#include "platform/oscompat/kivotimescale.h"

#include <QtTest>

namespace {
// Whether the manager's camera capture (or its generated picture) runs.
bool capturing(KivoStreamManager &manager)
{
    const QList<KivoVideoCaptureSource *> sources = manager.findChildren<KivoVideoCaptureSource *>();
    return std::any_of(sources.begin(), sources.end(), [](KivoVideoCaptureSource *s) { return s->isRunning(); });
}

// The own camera stream of a manager whose local member is "me".
QSharedPointer<KivoStreamModelQt> attachOwn(KivoStreamManager &manager)
{
    manager.setLocalUser(QStringLiteral("me"), QStringLiteral("Alice"));
    return manager.attachUserStream(QStringLiteral("me"), QStringLiteral("Alice"), true);
}

// Receives frames the way a video source does: a direct connection on the thread that made the
// frame keeps the latest one only and hands that to the GUI thread queued.
class FrameSink : public QObject
{
    Q_OBJECT
public:
    explicit FrameSink(KivoStreamModelQt *stream)
    {
        connect(stream, &KivoStreamModelQt::frameAvailable, this,
                [this](const QImage &frame, int level, bool above) {
                    QMutexLocker locker(&mutex);
                    emitThreads.insert(QThread::currentThread());
                    received.ref();
                    latest = frame;
                    latestLevel = level;
                    latestAbove = above;
                    if (handOverPending)
                        return;
                    handOverPending = true;
                    QMetaObject::invokeMethod(this, [this] { takeLatest(); }, Qt::QueuedConnection);
                },
                Qt::DirectConnection);
    }

    // Frames emitted so far (counted on the emitting thread).
    int count() const { return received.loadAcquire(); }

    // What reached the GUI thread.
    QList<QImage> frames;
    QList<int> levels;
    QList<bool> aboves;
    QList<bool> onGuiThread;
    QMutex mutex;
    QSet<QThread *> emitThreads;

private:
    void takeLatest()
    {
        QMutexLocker locker(&mutex);
        handOverPending = false;
        frames.append(latest);
        levels.append(latestLevel);
        aboves.append(latestAbove);
        onGuiThread.append(QThread::currentThread() == qApp->thread());
    }

    QAtomicInt received;
    QImage latest;
    int latestLevel = 0;
    bool latestAbove = false;
    bool handOverPending = false;
};
} // namespace

class TestKivoStreamManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        kivoSetTimeScale(0.01);
    }

    void announcesStreamsAfterTheCall()
    {
        KivoStreamManager manager;
        QSignalSpy added(&manager, &KivoStreamManager::streamAdded);
        QSignalSpy attached(&manager, &KivoStreamManager::streamAttachToUser);
        QSignalSpy removed(&manager, &KivoStreamManager::streamRemoved);

        const auto stream = manager.attachUserStream(QStringLiteral("u2"), QStringLiteral("Bob"), true);
        QVERIFY(stream);
        QCOMPARE(added.count(), 0); // never inside the call
        QVERIFY(added.wait(30000));
        QCOMPARE(added.first().at(0).toString(), stream->id());
        QCOMPARE(added.first().at(1).toString(), QStringLiteral("u2"));
        QCOMPARE(attached.count(), 1);
        QCOMPARE(attached.first().at(0).toString(), QStringLiteral("u2"));

        // Attaching again gives the same stream and no second announcement.
        QCOMPARE(manager.attachUserStream(QStringLiteral("u2"), QStringLiteral("Bob"), true), stream);
        QCOMPARE(manager.queryUserStream(QStringLiteral("u2"), true), stream);
        QVERIFY(!manager.queryUserStream(QStringLiteral("u2"), false)); // no auxiliary stream
        KivoRoomEngineMediaTesting::settle();
        QCOMPARE(added.count(), 1);

        manager.detachUserStream(QStringLiteral("u2"), true);
        QVERIFY(!manager.queryUserStream(QStringLiteral("u2"), true));
        QVERIFY(removed.wait(30000));
        QCOMPARE(removed.first().at(1).toString(), QStringLiteral("u2"));
    }

    void ownStreamDeliversTestPictureFromEngineThread()
    {
        KivoStreamManager manager;
        manager.setLocalUser(QStringLiteral("me"), QStringLiteral("Alice"));
        const auto own = manager.attachUserStream(QStringLiteral("me"), QStringLiteral("Alice"), true);
        QCOMPARE(own->kind(), KivoStreamModelQt::Kind::OwnMain);
        own->setStreamParams({{kKivoStreamCaptureResolution, QSize(320, 180)},
                              {kKivoStreamEncodeResolution, QSize(320, 180)},
                              {kKivoStreamFramerate, 30},
                              {QStringLiteral("unknown"), 1}});
        QVERIFY(!own->streamParams().contains(QStringLiteral("unknown")));

        FrameSink sink(own.data());
        QElapsedTimer clock;
        clock.start();
        QTRY_VERIFY_WITH_TIMEOUT(sink.count() >= 10, 5000);
        const qint64 elapsed = clock.elapsed();
        QTRY_VERIFY(!sink.frames.isEmpty());
        QCOMPARE(own->playState(), 2);
        for (const QImage &frame : qAsConst(sink.frames))
            QCOMPARE(frame.size(), QSize(320, 180));
        QVERIFY(!sink.onGuiThread.contains(false)); // slots run on the GUI thread
        {
            QMutexLocker locker(&sink.mutex);
            QVERIFY(!sink.emitThreads.contains(qApp->thread()));
        }
        // About 30 per second: ten frames take at least a quarter of a second.
        QVERIFY2(elapsed >= 250, qPrintable(QString::number(elapsed)));
        QVERIFY(!own->latestFrame().isNull());
        QCOMPARE(own->videoSize(), QSize(320, 180));

        // Video off: the capture stops and no more frames come.
        own->setVideoActive(false);
        KivoRoomEngineMediaTesting::settle();
        QVERIFY(!capturing(manager));
        const int count = sink.count();
        KivoRoomEngineMediaTesting::settle();
        QCOMPARE(sink.count(), count);
    }

    void theOwnCameraPictureIsAlsoMadeAtTheSizeItIsShownAt_data()
    {
        QTest::addColumn<QSize>("own");
        QTest::addColumn<QSize>("preview");
        // Whether the own stream's views are mirrored.
        QTest::addColumn<bool>("turned");
        // The size of the renditions that come with the frames (none: empty).
        QTest::addColumn<QSize>("rendition");
        QTest::newRow("smaller") << QSize(320, 180) << QSize() << false << QSize(320, 180);
        QTest::newRow("smaller, mirrored") << QSize(320, 180) << QSize() << true << QSize(320, 180);
        QTest::newRow("the larger of the own stream and the preview")
            << QSize(160, 90) << QSize(322, 181) << true << QSize(322, 181);
        QTest::newRow("not smaller in both directions") << QSize(640, 200) << QSize() << false << QSize();
        QTest::newRow("not shown") << QSize() << QSize() << false << QSize();
    }

    void theOwnCameraPictureIsAlsoMadeAtTheSizeItIsShownAt()
    {
        QFETCH(QSize, own);
        QFETCH(QSize, preview);
        QFETCH(bool, turned);
        QFETCH(QSize, rendition);
        KivoStreamManager manager;
        const auto stream = attachOwn(manager);
        stream->setStreamParams({{kKivoStreamCaptureResolution, QSize(640, 360)}, {kKivoStreamFramerate, 30}});
        stream->setShownSize(own, turned);
        // The preview's views are never mirrored here: the larger one's choice counts.
        manager.localPreviewStream()->setShownSize(preview, false);
        const bool previewLarger = qint64(preview.width()) * preview.height() > qint64(own.width()) * own.height();
        struct Seen
        {
            QMutex mutex;
            QList<QPair<QSize, QSize>> sizes; // frame, rendition
            QList<bool> turned;
        } seen;
        connect(stream.data(), &KivoStreamModelQt::frameAvailable, this, [&seen](const QImage &frame, int, bool) {
            QMutexLocker locker(&seen.mutex);
            const QImage made = KivoStreamModelQt::deliveredRendition();
            seen.sizes.append({frame.size(), made.size()});
            seen.turned.append(made.text(QString::fromLatin1(kKivoTurnedPictureText)) == QLatin1String("1"));
        }, Qt::DirectConnection);
        // The sizes take effect on the picture's thread: the frames after a few have them.
        QTRY_VERIFY_WITH_TIMEOUT([&seen] {
            QMutexLocker locker(&seen.mutex);
            return seen.sizes.size() >= 6;
        }(), 5000);
        stream->setVideoActive(false);
        KivoRoomEngineMediaTesting::settle();
        QMutexLocker locker(&seen.mutex);
        for (int i = 3; i < seen.sizes.size(); ++i) {
            QCOMPARE(seen.sizes.at(i).first, QSize(640, 360));
            QCOMPARE(seen.sizes.at(i).second, rendition.isEmpty() ? QSize(0, 0) : rendition);
            QCOMPARE(seen.turned.at(i), !rendition.isEmpty() && turned && !previewLarger);
        }
    }

    void theOwnCameraPictureIsMadeAtTheSizeItIsSentAndShownAt_data()
    {
        QTest::addColumn<QSize>("capture");
        QTest::addColumn<QSize>("encode");
        // The size the own stream's sender encodes at (empty: none of its own).
        QTest::addColumn<QSize>("sent");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<QSize>("made");
        // The picture that comes with each frame at the size it is sent at (empty: none; the
        // frame is sent as it is).
        QTest::addColumn<QSize>("madeToSend");
        const QSize hd(1920, 1080);
        const QSize none;
        QTest::newRow("sent smaller than captured") << hd << hd << QSize(640, 360) << QSize() << QSize(640, 360) << none;
        QTest::newRow("shown a pixel smaller than sent")
            << hd << hd << QSize(640, 360) << QSize(639, 359) << QSize(640, 360) << none;
        QTest::newRow("shown larger than sent")
            << hd << hd << QSize(640, 360) << QSize(960, 540) << QSize(960, 540) << QSize(640, 360);
        QTest::newRow("shown square: the capture's shape covering it")
            << hd << hd << QSize(320, 180) << QSize(301, 301) << QSize(536, 302) << QSize(320, 180);
        QTest::newRow("no sender of its own: the encode resolution")
            << hd << QSize(960, 540) << QSize() << QSize(320, 180) << QSize(960, 540) << none;
        QTest::newRow("never beyond the capture resolution")
            << QSize(640, 360) << QSize(640, 360) << QSize(1280, 720) << QSize() << QSize(640, 360) << none;
        QTest::newRow("nothing known: the capture resolution")
            << QSize(1280, 720) << QSize() << QSize() << QSize(320, 180) << QSize(1280, 720) << none;
    }

    void theOwnCameraPictureIsMadeAtTheSizeItIsSentAndShownAt()
    {
        QFETCH(QSize, capture);
        QFETCH(QSize, encode);
        QFETCH(QSize, sent);
        QFETCH(QSize, shown);
        QFETCH(QSize, made);
        QFETCH(QSize, madeToSend);
        KivoStreamManager manager;
        const auto stream = attachOwn(manager);
        QVariantMap params{{kKivoStreamCaptureResolution, capture}, {kKivoStreamFramerate, 30}};
        if (!encode.isEmpty())
            params.insert(kKivoStreamEncodeResolution, encode);
        stream->setStreamParams(params);
        stream->setSentSize(sent);
        stream->setShownSize(shown);
        const QList<KivoVideoCaptureSource *> captures = manager.findChildren<KivoVideoCaptureSource *>();
        QCOMPARE(captures.size(), 1);
        // What a camera would be asked for is what the test picture makes.
        QCOMPARE(captures.first()->pictureSize(), made);
        QMutex mutex;
        QList<QSize> sizes;
        QList<QSize> toSend;
        connect(stream.data(), &KivoStreamModelQt::frameAvailable, this, [&](const QImage &frame, int, bool) {
            QMutexLocker locker(&mutex);
            sizes.append(frame.size());
            toSend.append(KivoStreamModelQt::deliveredSentRendition().size());
        }, Qt::DirectConnection);
        // The preview sends nothing: it never gets the picture made for sending.
        QAtomicInt previewGotOne;
        connect(manager.localPreviewStream().data(), &KivoStreamModelQt::frameAvailable, this, [&](const QImage &, int, bool) {
            if (!KivoStreamModelQt::deliveredSentRendition().isNull())
                previewGotOne = 1;
        }, Qt::DirectConnection);
        // The size takes effect on the picture's thread: the frames after a few have it.
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            QMutexLocker locker(&mutex);
            return sizes.size() >= 6;
        }(), 5000);
        stream->setVideoActive(false);
        KivoRoomEngineMediaTesting::settle();
        QMutexLocker locker(&mutex);
        for (int i = 3; i < sizes.size(); ++i) {
            QCOMPARE(sizes.at(i), made);
            QCOMPARE(toSend.at(i), madeToSend.isEmpty() ? QSize(0, 0) : madeToSend);
        }
        QCOMPARE(int(previewGotOne), 0);
    }

    void theOwnCameraPictureFollowsASizeChangeWhileRunning()
    {
        KivoStreamManager manager;
        const auto stream = attachOwn(manager);
        stream->setStreamParams({{kKivoStreamCaptureResolution, QSize(1280, 720)},
                                 {kKivoStreamEncodeResolution, QSize(1280, 720)},
                                 {kKivoStreamFramerate, 30}});
        FrameSink sink(stream.data());
        QTRY_VERIFY_WITH_TIMEOUT(!sink.frames.isEmpty() && sink.frames.last().size() == QSize(1280, 720), 5000);
        // Sent at a size of its own, then shown larger: the picture follows both without a stop.
        stream->setSentSize(QSize(320, 180));
        QTRY_VERIFY_WITH_TIMEOUT(sink.frames.last().size() == QSize(320, 180), 5000);
        stream->setShownSize(QSize(640, 360));
        QTRY_VERIFY_WITH_TIMEOUT(sink.frames.last().size() == QSize(640, 360), 5000);
        stream->setShownSize(QSize());
        QTRY_VERIFY_WITH_TIMEOUT(sink.frames.last().size() == QSize(320, 180), 5000);
        QVERIFY(capturing(manager));
    }

    void localPreviewFollowsTheOwnCamera()
    {
        // The camera menu shows the local preview without switching it on while the own
        // camera is on: the preview carries the camera's frames then, and stops with it.
        KivoStreamManager manager;
        manager.setLocalUser(QStringLiteral("me"), QStringLiteral("Alice"));
        const auto preview = manager.localPreviewStream();
        FrameSink previewSink(preview.data());
        const auto own = manager.attachUserStream(QStringLiteral("me"), QStringLiteral("Alice"), true);
        QVERIFY(!preview->isVideoActive());
        QTRY_VERIFY_WITH_TIMEOUT(previewSink.count() >= 2, 5000);

        own->setVideoActive(false);
        KivoRoomEngineMediaTesting::settle();
        QVERIFY(!capturing(manager));
        const int count = previewSink.count();
        KivoRoomEngineMediaTesting::settle();
        QCOMPARE(previewSink.count(), count);
    }

    void localPreviewShowsTestPicture()
    {
        KivoStreamManager manager;
        const auto preview = manager.localPreviewStream();
        QVERIFY(preview);
        QVERIFY(qobject_cast<KivoLocalStreamModel *>(preview.data()));
        QVERIFY(!preview->isVideoActive());
        FrameSink sink(preview.data());
        KivoRoomEngineMediaTesting::settle();
        QVERIFY(!capturing(manager));
        QCOMPARE(sink.count(), 0);

        // What the camera menu does: video off, on, publishing off.
        manager.setLocalPreviewNeedPresentFunc([] { return true; });
        preview->setVideoActive(false);
        preview->setVideoActive(true);
        preview->enablePublishVideo(false);
        QTRY_VERIFY_WITH_TIMEOUT(sink.count() >= 2, 5000);
        QTRY_VERIFY(!sink.frames.isEmpty());
        QCOMPARE(sink.frames.first().size(), QSize(640, 360));

        // The third switch and stop.
        preview->enablePlay(false);
        QTRY_COMPARE(preview->playState(), 0);
        KivoRoomEngineMediaTesting::settle();
        const int count = sink.count();
        KivoRoomEngineMediaTesting::settle();
        QCOMPARE(sink.count(), count);

        // Audio capture on: the level moves (synthetic without a microphone).
        QSignalSpy level(preview.data(), &KivoStreamModelQt::soundLevelChanged);
        preview->setAudioActive(true);
        QVERIFY(level.wait(30000));
        bool above = false;
        QCOMPARE(preview->soundLevel(above), level.last().at(0).toInt());
    }

    void scriptedPlayOfMemberStream()
    {
        KivoStreamManager manager;
        KivoRoomEngineMediaTesting testing(&manager, nullptr, nullptr);
        const auto stream = testing.addStream(QStringLiteral("u3"), QStringLiteral("Carol"), true);
        QSignalSpy states(stream.data(), &KivoStreamModelQt::playStateChanged);
        FrameSink sink(stream.data());

        // Frames before playing are dropped.
        QVERIFY(testing.pushFrame(QStringLiteral("u3"), true, KivoRoomEngineMediaTesting::makeFrame({64, 36}, Qt::red)));
        KivoRoomEngineMediaTesting::settle();
        QCOMPARE(sink.count(), 0);

        stream->enablePlay(true);
        QCOMPARE(states.count(), 0);
        QTRY_COMPARE(states.count(), 2);
        QCOMPARE(states.at(0).at(0).toInt(), 1);
        QCOMPARE(states.at(1).at(0).toInt(), 2);
        QCOMPARE(manager.playingStreamCount(), 1);

        QVERIFY(testing.pushFrame(QStringLiteral("u3"), true, KivoRoomEngineMediaTesting::makeFrame({64, 36}, Qt::red), 40,
                                  true));
        QVERIFY(testing.pushFrame(QStringLiteral("u3"), true, KivoRoomEngineMediaTesting::makeFrame({80, 45}, Qt::blue), 40,
                                  true));
        QTRY_COMPARE(sink.count(), 2);
        // The GUI thread gets the latest frame with its level (the first may have been passed over).
        QTRY_COMPARE(sink.frames.isEmpty() ? QSize() : sink.frames.last().size(), QSize(80, 45));
        QCOMPARE(sink.levels.last(), 40);
        QCOMPARE(sink.aboves.last(), true);
        // Only the latest frame is kept.
        QCOMPARE(stream->latestFrame().size(), QSize(80, 45));
        QCOMPARE(stream->latestFrame().pixelColor(0, 0), QColor(Qt::blue));
        QCOMPARE(stream->videoSize(), QSize(80, 45));

        stream->enablePlay(false);
        QTRY_COMPARE(stream->playState(), 0);
        QCOMPARE(states.last().at(0).toInt(), 0);

        // A scripted failure reaches the play-state signal.
        states.clear();
        testing.scriptPlayStates(QStringLiteral("u3"), true, {{1, 0}, {0, -5}});
        stream->enablePlay(true);
        QTRY_COMPARE(states.count(), 2);
        QCOMPARE(states.last().at(0).toInt(), 0);
        QCOMPARE(states.last().at(1).toInt(), -5);
    }

    void simulatedMemberGetsItsOwnPicture()
    {
        KivoStreamManager manager;
        const auto stream = manager.attachUserStream(QStringLiteral("sim1"), QStringLiteral("Sim"), true, true);
        FrameSink sink(stream.data());
        QElapsedTimer clock;
        clock.start();
        stream->enablePlay(true);
        // Emitted on an engine thread, handed to the GUI thread queued, at a steady rate
        // (15 per second: ten frames take well over a quarter of a second, never a burst).
        QTRY_VERIFY_WITH_TIMEOUT(sink.count() >= 10, 10000);
        QVERIFY2(clock.elapsed() >= 9 * 33, qPrintable(QString::number(clock.elapsed())));
        QTRY_VERIFY(!sink.frames.isEmpty());
        QVERIFY(!sink.onGuiThread.contains(false));
        {
            QMutexLocker locker(&sink.mutex);
            QVERIFY(!sink.emitThreads.isEmpty());
            QVERIFY(!sink.emitThreads.contains(qApp->thread()));
        }
        // Detaching ends its picture source on the media thread before it returns.
        manager.detachUserStream(QStringLiteral("sim1"), true);
        KivoRoomEngineMediaTesting::settle();
        const int count = sink.count();
        KivoRoomEngineMediaTesting::settle();
        QCOMPARE(sink.count(), count);
    }

    void aSimulatedMembersPictureIsAlsoMadeAtTheSizeItIsShownAt_data()
    {
        QTest::addColumn<QSize>("shown");
        // The size of the renditions that come with the frames (none: empty).
        QTest::addColumn<QSize>("rendition");
        QTest::newRow("smaller") << QSize(426, 240) << QSize(426, 240);
        QTest::newRow("not smaller in both directions") << QSize(640, 200) << QSize();
        QTest::newRow("not shown") << QSize() << QSize();
    }

    void aSimulatedMembersPictureIsAlsoMadeAtTheSizeItIsShownAt()
    {
        QFETCH(QSize, shown);
        QFETCH(QSize, rendition);
        KivoStreamManager manager;
        const auto stream = manager.attachUserStream(QStringLiteral("sim1"), QStringLiteral("Sim"), true, true);
        stream->setShownSize(shown);
        struct Seen
        {
            QMutex mutex;
            QList<QPair<QSize, QSize>> sizes; // frame, rendition
        } seen;
        connect(stream.data(), &KivoStreamModelQt::frameAvailable, this, [&seen](const QImage &frame, int, bool) {
            QMutexLocker locker(&seen.mutex);
            seen.sizes.append({frame.size(), KivoStreamModelQt::deliveredRendition().size()});
        }, Qt::DirectConnection);
        stream->enablePlay(true);
        // The size takes effect on the picture's thread: the frames after a few have it.
        QTRY_VERIFY_WITH_TIMEOUT([&seen] {
            QMutexLocker locker(&seen.mutex);
            return seen.sizes.size() >= 6;
        }(), 10000);
        manager.detachUserStream(QStringLiteral("sim1"), true);
        QMutexLocker locker(&seen.mutex);
        for (int i = 3; i < seen.sizes.size(); ++i) {
            QCOMPARE(seen.sizes.at(i).first, QSize(640, 360));
            QCOMPARE(seen.sizes.at(i).second, rendition.isEmpty() ? QSize(0, 0) : rendition);
        }
    }

    void qualityLevelsAndDetails()
    {
        KivoStreamManager manager;
        KivoRoomEngineMediaTesting testing(&manager, nullptr, nullptr);
        const auto stream = testing.addStream(QStringLiteral("u4"), QStringLiteral("Dan"), true);
        QSignalSpy quality(stream.data(), &KivoStreamModelQt::qualityChanged);
        QSignalSpy details(stream.data(), &KivoStreamModelQt::qualityDetailUpdated);
        QSignalSpy network(stream.data(), &KivoStreamModelQt::networkQualityChanged);
        QSignalSpy sound(stream.data(), &KivoStreamModelQt::soundLevelChanged);

        QCOMPARE(stream->quality(), 3);
        testing.pushQuality(QStringLiteral("u4"), true, 1);
        QCOMPARE(quality.count(), 0);
        QVERIFY(quality.wait(30000));
        QCOMPARE(quality.first().at(0).toInt(), 1);
        testing.pushQuality(QStringLiteral("u4"), true, 1); // unchanged: nothing
        testing.pushQuality(QStringLiteral("u4"), true, 9); // clamped to the worst
        QVERIFY(quality.wait(30000));
        QCOMPARE(quality.count(), 2);
        QCOMPARE(quality.last().at(0).toInt(), 3);

        const QVariantMap map{{KivoStreamModelQt::kStreamQualityVideoFramerate, 15.0},
                              {KivoStreamModelQt::kStreamQualityRtt, 40},
                              {KivoStreamModelQt::kStreamQualityLevel, 0}};
        testing.pushQualityDetails(QStringLiteral("u4"), true, map);
        QVERIFY(details.wait(30000));
        QCOMPARE(details.first().at(0).toMap(), map);
        QCOMPARE(stream->qualityDetails(), map);
        QTRY_COMPARE(stream->quality(), 0);

        stream->ignoreQualityUpdatedSignal(true);
        testing.pushQualityDetails(QStringLiteral("u4"), true, map);
        KivoRoomEngineMediaTesting::settle();
        QCOMPARE(details.count(), 1);

        testing.pushNetworkQuality(QStringLiteral("u4"), true, true); // already good
        testing.pushNetworkQuality(QStringLiteral("u4"), true, false);
        QVERIFY(network.wait(30000));
        QCOMPARE(network.count(), 1);
        QCOMPARE(network.first().at(0).toBool(), false);
        testing.pushNetworkQuality(QStringLiteral("u4"), true, false);
        KivoRoomEngineMediaTesting::settle();
        QCOMPARE(network.count(), 1);
        stream->clearNetworkQualityCount();
        testing.pushNetworkQuality(QStringLiteral("u4"), true, false);
        QVERIFY(network.wait(30000));

        testing.pushSoundLevel(QStringLiteral("u4"), true, 55, true);
        QVERIFY(sound.wait(30000));
        QCOMPARE(sound.first().at(0).toInt(), 55);
        QCOMPARE(sound.first().at(1).toBool(), true);
    }

    void engineReportsStatisticsWhilePlaying()
    {
        KivoStreamManager manager;
        KivoRoomEngineMediaTesting testing(&manager, nullptr, nullptr);
        const auto stream = testing.addStream(QStringLiteral("u5"), QStringLiteral("Eve"), true);
        QSignalSpy details(stream.data(), &KivoStreamModelQt::qualityDetailUpdated);
        stream->enablePlay(true);
        QTRY_COMPARE(stream->playState(), 2);
        QVERIFY(details.wait(30000));
        // Nothing arrives: no frame rate, no bitrate, the worst level.
        const QVariantMap map = details.last().at(0).toMap();
        QCOMPARE(map.value(KivoStreamModelQt::kStreamQualityVideoFramerate).toDouble(), 0.0);
        QCOMPARE(map.value(KivoStreamModelQt::kStreamQualityVideoBitrate).toDouble(), 0.0);
        QCOMPARE(map.value(KivoStreamModelQt::kStreamQualityLevel).toInt(), 3);
    }

    void audioSwitchesAreKept()
    {
        KivoStreamManager manager;
        QVERIFY(manager.initialize(true, 0, true));
        manager.enableLowLatency(true);
        manager.enableAGC(false);
        manager.enableMixSystemSound(true);
        manager.enableTrafficStrategy(2);
        manager.enableNoiseSuppress(false);
        manager.enableLoopback(true); // no devices here: nothing plays, nothing fails
        QVERIFY(manager.isLowLatencyEnabled());
        QVERIFY(!manager.isAGCEnabled());
        QVERIFY(manager.isMixSystemSoundEnabled());
        QCOMPARE(manager.trafficStrategy(), 2);
        QVERIFY(!manager.isNoiseSuppressEnabled());
        QVERIFY(manager.isLoopbackEnabled());
        manager.enableLoopback(false);
        QVERIFY(!manager.isLoopbackEnabled());
        manager.uninitialize();
        QVERIFY(!manager.isInitialized());
        QVERIFY(manager.localPreviewStream()); // the preview outlives uninitialize
    }

    void bitrateTablesGiveUsableValues_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("empty") << QSize();
        QTest::newRow("small") << QSize(160, 90);
        QTest::newRow("360p") << QSize(640, 360);
        QTest::newRow("720p") << QSize(1280, 720);
        QTest::newRow("1080p") << QSize(1920, 1080);
        QTest::newRow("4k") << QSize(3840, 2160);
    }

    void bitrateTablesGiveUsableValues()
    {
        QFETCH(QSize, size);
        QVERIFY(KivoStreamManager::calcMatchedBitrate(size) > 0);
        QVERIFY(KivoStreamManager::calcMatchedMediaBitrate(size) >= KivoStreamManager::calcMatchedBitrate(size));
        QVERIFY(!KivoStreamManager::toLimitedResolution(size, 1280).isEmpty());
        QVERIFY(KivoStreamManager::toLimitedResolution(size, 1280).width() <= 1280);
    }

    void limitedResolutionKeepsAspect()
    {
        QCOMPARE(KivoStreamManager::toLimitedResolution(QSize(1920, 1080), 1280), QSize(1280, 720));
        QCOMPARE(KivoStreamManager::toLimitedResolution(QSize(640, 360), 1280), QSize(640, 360));
        QVERIFY(KivoStreamManager::calcMatchedBitrate(QSize(1920, 1080))
                > KivoStreamManager::calcMatchedBitrate(QSize(640, 360)));
    }

    void sideInformationArrivesQueued()
    {
        KivoStreamManager manager;
        KivoRoomEngineMediaTesting testing(&manager, nullptr, nullptr);
        QSignalSpy side(&manager, &KivoStreamManager::streamMediaSideInfoUpdate);
        testing.pushMediaSideInfo(QStringLiteral("s1"), 77, (2u << 24) | 1500u);
        QCOMPARE(side.count(), 0);
        QVERIFY(side.wait(30000));
        QCOMPARE(side.first().at(1).toInt(), 1001);
        const QJsonObject json = QJsonDocument::fromJson(side.first().at(2).toString().toUtf8()).object();
        QCOMPARE(json.value(QStringLiteral("module_id")).toString(), QStringLiteral("77"));
        QCOMPARE(quint32(json.value(QStringLiteral("reserved")).toDouble()), (2u << 24) | 1500u);
    }
};

QTEST_MAIN(TestKivoStreamManager)
#include "tst_kivostreammanager.moc"
