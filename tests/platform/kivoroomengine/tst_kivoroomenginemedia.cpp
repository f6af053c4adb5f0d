// The media half inside the engine: the own stream while in a room, members' streams,
// suspend and resume, the test face working on the engine's managers.

#include "kivoavifile.h"
#include "kivoroomenginefixture.h"

#include "platform/kivoroomengine/kivodevicemanager.h"
#include "platform/kivoroomengine/kivomediaplayer.h"
#include "platform/kivoroomengine/testing/kivoroomenginemediatesting.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/kivovideocapturesource.h"

#include <QTemporaryDir>

class TestKivoRoomEngineMedia : public QObject
{
    Q_OBJECT

private slots:
    void managersExistWithTheEngine()
    {
        KivoRoomEngineFixture f;
        QVERIFY(f.engine->streamManager());
        QVERIFY(f.engine->deviceManager());
        QVERIFY(f.engine->streamManager()->localPreviewStream());
        QCOMPARE(f.engine->streamManager(), f.engine->streamManager()); // stable
    }

    void ownStreamDeliversFramesInTheRoom()
    {
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom());
        KivoStreamManager *streams = f.engine->streamManager();
        const auto own = streams->queryUserStream(QStringLiteral("me"), true);
        QVERIFY(own);
        QCOMPARE(f.manager()->currentUser()->stream(true), own);

        QAtomicInt frames;
        QAtomicInt onGui;
        QObject probe;
        // Counted where the frame is emitted (a stream's frames are taken directly, never queued).
        connect(own.data(), &KivoStreamModelQt::frameAvailable, &probe, [&](const QImage &frame, int, bool) {
            if (!frame.isNull())
                ++frames;
            if (QThread::currentThread() == qApp->thread())
                ++onGui;
        }, Qt::DirectConnection);
        QTRY_VERIFY_WITH_TIMEOUT(frames >= 5, 5000);
        QCOMPARE(int(onGui), 0);

        // Suspended: the capture for the own stream stops; once it has handed out its last frame
        // nothing more comes.
        f.engine->suspend();
        KivoRoomEngineMediaTesting::settle();
        const QList<KivoVideoCaptureSource *> captures = streams->findChildren<KivoVideoCaptureSource *>();
        QVERIFY(!captures.isEmpty());
        for (KivoVideoCaptureSource *capture : captures)
            QVERIFY(!capture->isRunning());
        const int before = frames;
        KivoRoomEngineMediaTesting::settle();
        QCOMPARE(int(frames), before);
        f.engine->resume();
        QTRY_VERIFY_WITH_TIMEOUT(frames > before, 5000);
    }

    void membersBringStreams()
    {
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom());
        KivoStreamManager *streams = f.engine->streamManager();
        QSignalSpy added(streams, &KivoStreamManager::streamAdded);
        f.testing->addMember(QStringLiteral("u2"), QStringLiteral("Uma"));
        QTRY_VERIFY_WITH_TIMEOUT(streams->queryUserStream(QStringLiteral("u2"), true), 2000);
        QTRY_VERIFY(!added.isEmpty());

        // The test face pushes frames into the member's stream once it plays.
        KivoRoomEngineMediaTesting media(streams, f.engine->deviceManager(), f.engine->mediaPlayer());
        const auto stream = streams->queryUserStream(QStringLiteral("u2"), true);
        QAtomicInt frames;
        QObject probe;
        connect(stream.data(), &KivoStreamModelQt::frameAvailable, &probe, [&](const QImage &, int, bool) { ++frames; },
                Qt::DirectConnection);
        stream->enablePlay(true);
        QTRY_COMPARE(stream->playState(), 2);
        QVERIFY(media.pushFrame(QStringLiteral("u2"), true, KivoRoomEngineMediaTesting::makeFrame({32, 18}, Qt::red)));
        QTRY_COMPARE(int(frames), 1);

        f.testing->removeMember(QStringLiteral("u2"));
        QTRY_VERIFY_WITH_TIMEOUT(!streams->queryUserStream(QStringLiteral("u2"), true), 2000);
    }

    void scriptedPlayThroughTheMember()
    {
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom());
        KivoStreamManager *streams = f.engine->streamManager();
        KivoRoomEngineMediaTesting media(streams, f.engine->deviceManager(), f.engine->mediaPlayer());
        const UserModel member = f.testing->addMember(QStringLiteral("u7"), QStringLiteral("Vera"));
        QVERIFY(member);
        QTRY_VERIFY_WITH_TIMEOUT(streams->queryUserStream(QStringLiteral("u7"), true), 2000);
        const auto stream = member->stream(true);
        QVERIFY(stream);
        QSignalSpy states(member.data(), &KivoUserModelQt::mainStreamPlayStateChanged);
        QAtomicInt frames;
        QObject probe;
        connect(stream.data(), &KivoStreamModelQt::frameAvailable, &probe, [&](const QImage &, int, bool) { ++frames; },
                Qt::DirectConnection);

        QVERIFY(member->beginPlayStream(true));
        QCOMPARE(states.count(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!states.isEmpty() && states.last().at(1).toInt() == 2, 2000);
        QCOMPARE(member->streamPlayState(true), 2);
        media.pushFrame(QStringLiteral("u7"), true, KivoRoomEngineMediaTesting::makeFrame({48, 27}, Qt::yellow));
        QTRY_COMPARE(int(frames), 1);

        QVERIFY(member->endPlayStream(true, 0));
        QTRY_COMPARE_WITH_TIMEOUT(states.last().at(1).toInt(), 0, 2000);

        // An injected failure reaches the member's play-state signal.
        media.scriptPlayStates(QStringLiteral("u7"), true, {{1, 0}, {0, -1001}});
        states.clear();
        QVERIFY(member->beginPlayStream(true));
        QTRY_COMPARE_WITH_TIMEOUT(states.count(), 2, 2000);
        QCOMPARE(states.last().at(1).toInt(), 0);
        QCOMPARE(states.last().at(2).toInt(), -1001);
    }

    void mediaFileGoesOutOnTheOwnSharingStream()
    {
        KivoRoomEngineFixture f;
        QVERIFY(f.enterRoom());
        KivoStreamManager *streams = f.engine->streamManager();
        KivoMediaPlayer *player = f.engine->mediaPlayer();
        QVERIFY(player);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("clip.avi"));
        QList<QImage> pictures;
        for (int i = 0; i < 6; ++i)
            pictures.append(KivoRoomEngineMediaTesting::makeFrame(QSize(64, 36), Qt::cyan));
        QVERIFY(kivoWriteTestAvi(path, pictures, 10));
        QVERIFY(!streams->queryUserStream(QStringLiteral("me"), false));

        // Starting the file readies the sharing stream at once, before any frame, so that its
        // publish parameters can be set; it does not play yet.
        player->setVolume(0);
        player->reset(path, false);
        player->start();
        const auto aux = streams->queryUserStream(QStringLiteral("me"), false);
        QVERIFY(aux);
        QCOMPARE(aux->playState(), 0);
        aux->setStreamParams({{kKivoStreamEncodeResolution, QSize(64, 36)}, {kKivoStreamFramerate, 15}});
        QCOMPARE(aux->streamParams().value(kKivoStreamFramerate).toInt(), 15);

        // Published, the engine's own player feeds it (the first file of the process starts
        // GStreamer; with a fresh home its plugin registry is made first).
        player->enablePublishMediaFileVideoData(true);
        QTRY_VERIFY_WITH_TIMEOUT(!aux->latestFrame().isNull(), 60000);
        QCOMPARE(aux->latestFrame().size(), QSize(64, 36));
        QCOMPARE(streams->queryUserStream(QStringLiteral("me"), false), aux);
    }
};

QTEST_MAIN(TestKivoRoomEngineMedia)
#include "tst_kivoroomenginemedia.moc"
