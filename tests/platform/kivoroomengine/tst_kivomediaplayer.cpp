// The media player as the media-file sharing relies on it: states, durations, the packed
// reserved value, errors, and the test face's injections.

#include "kivoavifile.h"
#include "kivowavfile.h"

#include "platform/kivomeetingroom/kivomediadecoder.h"
#include "platform/kivoroomengine/kivomediaplayer.h"
#include "platform/kivoroomengine/testing/kivoroomenginemediatesting.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/oscompat/kivotimescale.h"

#include <QtTest>

// Plays short sound and video files, written into temporary folders, through real KivoMediaPlayer
// objects, and checks the states, positions, errors and pictures they report. Each test makes its
// own player and files; what the tests share is the process: the time scale set at the start, and
// GStreamer, which stays up once a file was loaded. Most results arrive on later turns of the
// event loop, so the tests wait with signal spies or QTRY macros rather than reading them straight
// after a call. Where an exact state, position or error code is needed, it is injected through
// KivoRoomEngineMediaTesting instead of played. The two descriptor helpers serve the last check on
// players that are gone.
class TestKivoMediaPlayer : public QObject
{
    Q_OBJECT

    // A player loads the file until its duration is known, and goes.
    static bool openedToTheEnd(const QString &path)
    {
        // The player is local, so it is destroyed on return whether the duration came or the
        // minute ran out; callers count on that when they look for what it left behind.
        KivoMediaPlayer player;
        if (!player.initialize())
            return false;
        player.reset(path, false);
        return QTest::qWaitFor([&player] { return player.duration() > 0; }, 60000);
    }
    static int openDescriptors()
    {
        // Each entry of this folder is one open descriptor of the process. QDir::System is needed
        // because links to sockets and pipes point to no ordinary file and would be left out of
        // the list. The descriptor used to read the folder may count too, but alike in each call,
        // so it cancels out when two counts are compared.
        return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
    }

private slots:
    void initTestCase()
    {
        // Qt Test runs this slot once before the first test, and nothing here sets the scale back,
        // so it holds for all players below.
        kivoSetTimeScale(0.01);
    }

    // Made ready, asked to stop, seek, pause or unload, the player makes no decoder (nor starts
    // the media library behind one); the first file loaded makes it.
    void noDecoderUntilAFileIsLoaded()
    {
        KivoMediaPlayer player;
        QVERIFY(player.initialize());
        QVERIFY(player.isInitialized());
        player.reset(QString(), false);
        player.stop();
        player.seek(1000);
        player.setVolume(30);
        int paused = 0;
        // With no file loaded the completion still comes, with -1. The variable starts at 0, the
        // value of success, so a completion that never comes cannot pass for the error.
        player.pause([&paused](int error) { paused = error; });
        QTRY_COMPARE(paused, -1);
        QVERIFY(!player.findChild<KivoMediaDecoder *>());
        QCOMPARE(player.playState(), int(KivoMediaPlayer::kStateIdle));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tone.wav"));
        QVERIFY(kivoWriteTestWav(path, 300));
        player.reset(path, false);
        // Looked up with no turn of the event loop since reset(), so the decoder must be made
        // inside that call.
        QVERIFY(player.findChild<KivoMediaDecoder *>());
        // The first file of the process starts GStreamer (with a fresh home, its plugin registry
        // is made first).
        QTRY_VERIFY_WITH_TIMEOUT(player.duration() > 0, 60000);
        // The volume was set before there was a decoder; loading the file must not lose it.
        QCOMPARE(player.volume(), 30);
    }

    void playsGeneratedFileToTheEnd()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tone.wav"));
        // The length is in milliseconds: the duration read back below must be within 100 of 600.
        QVERIFY(kivoWriteTestWav(path, 600));

        KivoMediaPlayer player;
        QVERIFY(player.initialize());
        // The spies are made before the file is loaded, so they also record what loading itself
        // emits.
        QSignalSpy states(&player, &KivoMediaPlayer::playStateChanged);
        QSignalSpy durations(&player, &KivoMediaPlayer::currentDurationChanged);
        QSignalSpy errors(&player, &KivoMediaPlayer::playError);

        player.reset(path, false);
        QCOMPARE(player.currentMediaFilePath(), path);
        QCOMPARE(player.currentMediaFileName(), QStringLiteral("tone.wav"));
        QCOMPARE(player.playState(), int(KivoMediaPlayer::kStateStopped));

        // A value that is neither success nor an expected error, so that "not called yet" can be
        // told from a result of 0.
        int completed = -100;
        player.start([&completed](int error) { completed = error; });
        QCOMPARE(completed, -100); // never inside the call
        QTRY_COMPARE_WITH_TIMEOUT(completed, 0, 2000);
        QTRY_COMPARE_WITH_TIMEOUT(player.playState(), int(KivoMediaPlayer::kStatePlaying), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(player.duration() > 0, 5000);
        QVERIFY(qAbs(player.duration() - 600) < 100);
        QVERIFY(player.isCurrentMediaFileAudioOnly());

        // Reaches the end and stops.
        QTRY_COMPARE_WITH_TIMEOUT(player.playState(), int(KivoMediaPlayer::kStateStopped), 5000);
        QVERIFY(errors.isEmpty());
        QVERIFY(!durations.isEmpty());
        QCOMPARE(durations.last().at(0).toString(), path);
        // The last position announced must be exactly the full length, so a listener sees the file
        // reach its end.
        QCOMPARE(qint64(durations.last().at(1).toLongLong()), player.duration());
        QList<int> seen;
        for (const auto &args : qAsConst(states))
            seen.append(args.at(0).toInt());
        QVERIFY(seen.contains(KivoMediaPlayer::kStatePlaying));
        QCOMPARE(seen.last(), int(KivoMediaPlayer::kStateStopped));

        // Unloading goes back to idle.
        player.reset(QString(), false);
        QCOMPARE(player.playState(), int(KivoMediaPlayer::kStateIdle));
        QVERIFY(player.currentMediaFileName().isEmpty());
    }

    void videoFramesGoToTheOwnSharingStream()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("clip.avi"));
        QList<QImage> pictures;
        // Ten pictures at 10 a second, half green and half blue, make a clip of 1000 ms, which the
        // duration check further down relies on.
        for (int i = 0; i < 10; ++i)
            pictures.append(KivoRoomEngineMediaTesting::makeFrame(QSize(160, 96), i < 5 ? Qt::green : Qt::blue));
        QVERIFY(kivoWriteTestAvi(path, pictures, 10));

        // Declared before the player, so it is destroyed after it: the player is given a plain
        // pointer to it.
        KivoStreamManager streams;
        streams.setLocalUser(QStringLiteral("me"), QStringLiteral("Alice"));
        KivoMediaPlayer player;
        player.setStreamManager(&streams);
        player.setVolume(0);
        player.enablePublishMediaFileVideoData(true);
        player.reset(path, false);
        player.start();
        QTRY_VERIFY_WITH_TIMEOUT(!player.firstFrame().isNull(), 5000);
        QCOMPARE(player.resolution(), QSize(160, 96));
        QVERIFY(!player.isCurrentMediaFileAudioOnly());
        // The stream is found under the id given to setLocalUser() above. The check after it ends
        // the test on null, before the pointer is used.
        const auto aux = streams.queryUserStream(QStringLiteral("me"), false);
        QVERIFY(aux);
        QTRY_VERIFY_WITH_TIMEOUT(!aux->latestFrame().isNull(), 5000);
        QCOMPARE(aux->latestFrame().size(), QSize(160, 96));
        QTRY_COMPARE_WITH_TIMEOUT(player.playState(), int(KivoMediaPlayer::kStateStopped), 5000);
        QVERIFY(qAbs(player.duration() - 1000) <= 100);

        // Publishing off stops the sharing stream.
        player.enablePublishMediaFileVideoData(false);
        QTRY_COMPARE(aux->playState(), 0);
    }

    void pauseAndResume()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("long.wav"));
        QVERIFY(kivoWriteTestWav(path, 3000));
        KivoMediaPlayer player;
        // With true the file plays by itself once loaded; start() is not called.
        player.reset(path, true);
        QTRY_COMPARE_WITH_TIMEOUT(player.playState(), int(KivoMediaPlayer::kStatePlaying), 5000);
        player.pause();
        QTRY_COMPARE_WITH_TIMEOUT(player.playState(), int(KivoMediaPlayer::kStatePaused), 2000);
        // The upper 8 bits hold the state, where 3 is paused, and the lower 24 bits the position
        // in milliseconds.
        QCOMPARE(player.playStateAndCurrentDuration() >> 24, 3u);
        player.resume();
        QTRY_COMPARE_WITH_TIMEOUT(player.playState(), int(KivoMediaPlayer::kStatePlaying), 2000);
        player.seek(2500);
        QTRY_VERIFY_WITH_TIMEOUT(player.currentDuration() >= 2500, 3000);
        // The mask drops the state. 24 bits reach 16777215 ms, over four and a half hours, so a
        // position in this file is stored unclamped.
        QCOMPARE(player.playStateAndCurrentDuration() & 0xFFFFFFu, quint32(player.currentDuration()));
    }

    void badFilesReportErrors_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isFolder");
        QTest::addColumn<int>("error");
        QTest::newRow("missing") << QStringLiteral("missing.mp4") << false << -1;
        QTest::newRow("folder") << QStringLiteral("folder") << true << -2;
    }

    void badFilesReportErrors()
    {
        QFETCH(QString, name);
        QFETCH(bool, isFolder);
        QFETCH(int, error);
        QTemporaryDir dir;
        // For the missing file the path is only named and nothing is created there; for the folder
        // the path exists but is no file, which has its own code.
        const QString path = dir.filePath(name);
        if (isFolder)
            QVERIFY(QDir().mkpath(path));
        KivoMediaPlayer player;
        QSignalSpy errors(&player, &KivoMediaPlayer::playError);
        player.reset(path, true);
        // No error may come from inside reset(). The wait on the next line needs this too, as it
        // only sees a signal emitted after it began.
        QCOMPARE(errors.count(), 0);
        QVERIFY(errors.wait(30000));
        QCOMPARE(errors.first().at(0).toString(), path);
        QCOMPARE(errors.first().at(1).toInt(), error);
        QCOMPARE(player.playState(), int(KivoMediaPlayer::kStateIdle));

        // Zero stands here for both "not called" and success, so the wait below passes only if
        // starting with nothing loaded reports an error.
        int completed = 0;
        player.reset(QString(), false);
        player.start([&completed](int e) { completed = e; });
        QTRY_VERIFY(completed != 0);
    }

    void unreadableContentIsAnError()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("broken.mp4"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        // Closed before the player opens the path, so that the buffered bytes are in the file.
        file.close();
        KivoMediaPlayer player;
        QSignalSpy errors(&player, &KivoMediaPlayer::playError);
        player.reset(path, true);
        QVERIFY(errors.wait(30000));
        // Only the sign is checked, not a particular code: the file exists and can be read, but
        // its content is no media.
        QVERIFY(errors.first().at(1).toInt() < 0);
        QVERIFY(player.playState() != KivoMediaPlayer::kStatePlaying);
    }

    void packsStateAndPosition()
    {
        KivoMediaPlayer player;
        KivoRoomEngineMediaTesting testing(nullptr, nullptr, &player);
        QSignalSpy states(&player, &KivoMediaPlayer::playStateChanged);
        QSignalSpy durations(&player, &KivoMediaPlayer::currentDurationChanged);
        testing.mediaPlayState(KivoMediaPlayer::kStatePaused);
        testing.mediaDuration(90000, 0x1234567); // beyond 24 bits: clamped
        QCOMPARE(states.count(), 0);
        QVERIFY(states.wait(30000));
        // Polled rather than waited for with the spy, since this signal may already have come
        // during the wait for the state.
        QTRY_COMPARE(durations.count(), 1);
        // 0x1234567 is clamped to 0xFFFFFF, giving 0x03FFFFFF. Merely cut to 24 bits it would read
        // 0x234567, a believable but wrong position.
        QCOMPARE(player.playStateAndCurrentDuration(), (3u << 24) | 0xFFFFFFu);
        testing.mediaDuration(90000, 1500);
        QTRY_COMPARE(durations.count(), 2);
        // 1500 is 0x5DC, so the packed value is 0x030005DC.
        QCOMPARE(player.playStateAndCurrentDuration(), (3u << 24) | 1500u);

        QSignalSpy errors(&player, &KivoMediaPlayer::playError);
        testing.mediaError(-3);
        QVERIFY(errors.wait(30000));
        QCOMPARE(errors.first().at(1).toInt(), -3);
    }

    // Players that go while their file is still being opened: the messages their pipelines
    // posted meanwhile (and while they were taken down) go with them, untouched (the sanitized
    // build reports any use of a pipeline after it was deleted).
    void aPlayerGoneWhileItsFileOpensLeavesNothingBehind()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tone.wav"));
        QVERIFY(kivoWriteTestWav(path, 200));
        // No turn of the event loop comes between reset() and the end of a round, so each player
        // is destroyed before it could handle any message about its file.
        for (int i = 0; i < 8; ++i) {
            KivoMediaPlayer player;
            QVERIFY(player.initialize());
            player.reset(path, false);
            QVERIFY(player.findChild<KivoMediaDecoder *>());
        }
        // A last one opens the file to its end: the decoders before left the media library sound.
        KivoMediaPlayer player;
        QVERIFY(player.initialize());
        player.reset(path, false);
        QTRY_VERIFY_WITH_TIMEOUT(player.duration() > 0, 60000);
    }

    // A player's pipeline goes with it: once its decoder went, nothing of it (the wake-up
    // descriptor of its message bus among the rest) is left open.
    void playersGoneLeaveNoPipelineOpen()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tone.wav"));
        QVERIFY(kivoWriteTestWav(path, 200));
        // The first one starts GStreamer: its plugins, threads and registry stay for the process.
        QVERIFY(openedToTheEnd(path));
        // Counted only after one player has come and gone, so that what GStreamer keeps open for
        // the process is not taken for a leak.
        const int before = openDescriptors();
        for (int i = 0; i < 4; ++i)
            QVERIFY(openedToTheEnd(path));
        // One descriptor left by each of the four players would put the count 4 above the first.
        // It is polled because closing may end a little later, and fewer is allowed because the
        // first player's own may still have been open when counted.
        QTRY_VERIFY2(openDescriptors() <= before,
                     qPrintable(QStringLiteral("%1 open, %2 before").arg(openDescriptors()).arg(before)));
    }

    void sideInformationCarriesModuleAndReserved()
    {
        KivoMediaPlayer player;
        KivoRoomEngineMediaTesting testing(nullptr, nullptr, &player);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tone.wav"));
        QVERIFY(kivoWriteTestWav(path, 200));
        player.reset(path, false);
        player.setMediaSideInfoParam(QStringLiteral("module_id"), 4242);
        player.enableMediaSideInfoSync(true);
        const QJsonObject info = QJsonDocument::fromJson(player.lastMediaSideInfo().toUtf8()).object();
        // The parameter is set as a number but travels as a JSON string.
        QCOMPARE(info.value(QStringLiteral("module_id")).toString(), QStringLiteral("4242"));
        // JSON numbers are read as doubles, which hold any 32-bit value exactly. The file is
        // loaded but not started, so the position stays put between the two reads.
        QCOMPARE(quint32(info.value(QStringLiteral("reserved")).toDouble()), player.playStateAndCurrentDuration());
    }
};

// Makes main() with the application object whose event loop the waits above need. The .moc include
// follows because a class with Q_OBJECT declared in a .cpp file needs its generated code in the
// same file.
QTEST_MAIN(TestKivoMediaPlayer)
#include "tst_kivomediaplayer.moc"
