// The speaker-test player: play state and sound level while a WAV file plays.

#include "kivowavfile.h"

#include "platform/kivoroomengine/kivowavplayer.h"

#include <QtTest>

// Each test makes its own player on a file in a temporary folder and connects the spies before
// start(), so that even the first signal is counted.
class TestKivoWavPlayer : public QObject
{
    Q_OBJECT

private slots:
    void playsToTheEndWithLevels()
    {
        // Declared before the player, so the folder and its file are removed only after the player
        // is destroyed.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("speaker_test.wav"));
        QVERIFY(kivoWriteTestWav(path, 400));
        KivoWavPlayer player(path);
        QSignalSpy state(&player, &KivoWavPlayer::playStateChanged);
        QSignalSpy level(&player, &KivoWavPlayer::soundLevelChanged);
        QVERIFY(!player.isPlaying());
        QVERIFY(player.start());
        QVERIFY(player.isPlaying());
        // No event loop has run since start(), so the signal has to come from within that call.
        QCOMPARE(state.count(), 1);
        QCOMPARE(state.first().at(0).toBool(), true);
        QTRY_COMPARE_WITH_TIMEOUT(state.count(), 2, 3000);
        QCOMPARE(state.last().at(0).toBool(), false);
        QVERIFY(!player.isPlaying());
        // Stays 0 if no level was signalled; the peak check then fails before last() is called on
        // an empty list.
        int peak = 0;
        for (const auto &args : qAsConst(level)) {
            QVERIFY(args.at(0).toInt() >= 0 && args.at(0).toInt() <= 100);
            peak = qMax(peak, args.at(0).toInt());
        }
        QVERIFY(peak >= 40); // a half-scale tone
        QCOMPARE(level.last().at(0).toInt(), 0);
    }

    void stopEndsAtOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("long.wav"));
        QVERIFY(kivoWriteTestWav(path, 5000));
        KivoWavPlayer player(path);
        QSignalSpy state(&player, &KivoWavPlayer::playStateChanged);
        QSignalSpy level(&player, &KivoWavPlayer::soundLevelChanged);
        QVERIFY(player.start());
        QVERIFY(player.start()); // already playing: nothing more
        QCOMPARE(state.count(), 1);
        // Returns at the first level signal, so stop() comes in mid-play; 30 s is only the upper
        // limit.
        QVERIFY(level.wait(30000)); // under way
        player.stop();
        QCOMPARE(state.count(), 2);
        QCOMPARE(state.last().at(0).toBool(), false);
        player.stop();
        QCOMPARE(state.count(), 2);
    }

    void unusableFilesDoNotStart_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not wav") << QByteArray("hello world, not a riff file at all");
        // The length is given because the text holds zero bytes: without it the array would end
        // after 5 bytes instead of 16.
        QTest::newRow("truncated header") << QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16);
    }

    void unusableFilesDoNotStart()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.wav"));
        // Empty content leaves the file uncreated; otherwise leaving this block closes it, which
        // flushes the bytes before the player reads them.
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        KivoWavPlayer player(path);
        QSignalSpy state(&player, &KivoWavPlayer::playStateChanged);
        QVERIFY(!player.start());
        QVERIFY(!player.isPlaying());
        QCOMPARE(state.count(), 0);
    }
};

QTEST_MAIN(TestKivoWavPlayer)
#include "tst_kivowavplayer.moc"
