// The recorder's reading of its socket frames and standard-input commands: frames come off the
// buffer whole, a bad size stops the link, and only audio the encoder can convert is taken (a
// rate of 1 Hz or a thousand channels would make the resampler ask for unbounded memory).
#include "tools/record/kivorecordprotocol.h"

#include <QDataStream>
#include <QtEndian>
#include <QtTest>

namespace {

// Builds an audio payload without its size prefix: seven big-endian 32-bit integers (28 bytes),
// then pcmBytes bytes of sound. The type is 1 and the sequence 5, which audioFrames() expects
// back. length is what the header claims and pcmBytes what really follows, so a row can make the
// two disagree.
QByteArray audioPayload(qint32 rate, qint32 channels, qint32 bits, qint32 length, int pcmBytes)
{
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    stream << qint32(1) << qint32(5) << rate << channels << bits << qint32(0) << length;
    payload.append(QByteArray(pcmBytes, '\x01'));
    return payload;
}

} // namespace

class TestKivoRecordProtocol : public QObject
{
    Q_OBJECT

private slots:
    void framesComeOffWhole()
    {
        QByteArray buffer = KivoRecordProtocol::frame({2, 1}) + KivoRecordProtocol::frame({3, 7});
        const QByteArray second = KivoRecordProtocol::frame({3, 7});
        // Each frame is 12 bytes, a 4-byte size and two integers, so 23 of 24 bytes remain: the
        // first frame is whole and the second lacks one byte.
        buffer.chop(1);
        QByteArray payload;
        QCOMPARE(KivoRecordProtocol::takeFrame(&buffer, &payload), KivoRecordProtocol::FrameState::Complete);
        QCOMPARE(payload.size(), 8);
        QCOMPARE(qFromBigEndian<qint32>(payload.constData()), 2);
        // Incomplete must leave the 11 bytes in the buffer, or the byte appended next could not
        // complete the frame.
        QCOMPARE(KivoRecordProtocol::takeFrame(&buffer, &payload), KivoRecordProtocol::FrameState::Incomplete);
        buffer.append(second.right(1));
        QCOMPARE(KivoRecordProtocol::takeFrame(&buffer, &payload), KivoRecordProtocol::FrameState::Complete);
        QCOMPARE(qFromBigEndian<qint32>(payload.constData() + 4), 7);
        QVERIFY(buffer.isEmpty());

        // The four size bytes alone must give Bad; Incomplete would have the caller wait for a
        // payload of that size. At 0x7fffffff, adding the prefix length in 32 bits would overflow.
        for (qint32 size : {qint32(-1), KivoRecordProtocol::kMaxFrameBytes + 1, qint32(0x7fffffff)}) {
            QByteArray bad(4, '\0');
            qToBigEndian<qint32>(size, bad.data());
            QCOMPARE(KivoRecordProtocol::takeFrame(&bad, &payload), KivoRecordProtocol::FrameState::Bad);
        }
    }

    void audioFrames_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("taken");
        QTest::newRow("mono 44.1 kHz") << audioPayload(44100, 1, 16, 64, 64) << true;
        // The header claims 32 of the 64 bytes that follow; the frame is taken and its sound is
        // only those 32.
        QTest::newRow("stereo 48 kHz, PCM shorter than the frame") << audioPayload(48000, 2, 16, 32, 64) << true;
        QTest::newRow("rate of 1 Hz") << audioPayload(1, 1, 16, 64, 64) << false;
        QTest::newRow("rate of 2 GHz") << audioPayload(2000000000, 1, 16, 64, 64) << false;
        QTest::newRow("no channel") << audioPayload(44100, 0, 16, 64, 64) << false;
        QTest::newRow("a thousand channels") << audioPayload(44100, 1000, 16, 64, 64) << false;
        QTest::newRow("8 bits") << audioPayload(44100, 1, 8, 64, 64) << false;
        // One byte more is claimed than follows, the smallest overrun.
        QTest::newRow("PCM longer than the frame") << audioPayload(44100, 1, 16, 65, 64) << false;
        QTest::newRow("negative length") << audioPayload(44100, 1, 16, -1, 64) << false;
        // 20 bytes end after the bits field, so the length cannot be read.
        QTest::newRow("cut header") << audioPayload(44100, 1, 16, 0, 0).left(20) << false;
        // mid(4) strips the size prefix, leaving a payload whose first integer is 2 instead of 1.
        QTest::newRow("state frame") << KivoRecordProtocol::frame({2, 1}).mid(4) << false;
    }
    void audioFrames()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, taken);
        KivoRecordProtocol::AudioFrame audio;
        QCOMPARE(KivoRecordProtocol::readAudioFrame(payload, &audio), taken);
        if (taken) {
            QCOMPARE(audio.sequence, 5);
            // Offset 24 holds the length, the seventh integer, and the sound starts at 28.
            QCOMPARE(audio.pcm, payload.mid(28, qFromBigEndian<qint32>(payload.constData() + 24)));
        }
    }

    void commands_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("hasWindow");
        QTest::newRow("stop") << QByteArray("{\"data\":\"stop\",\"type\":0}") << 0 << -1 << false;
        // data is a string that itself holds JSON, hence the doubled escaping, and the window
        // handle is a decimal string inside it.
        QTest::newRow("window target")
            << QByteArray("{\"type\":4,\"data\":\"{\\\"mode\\\":1,\\\"wndhandle\\\":\\\"77\\\"}\"}") << 4 << 1 << true;
        // With no handle in the command, hasWindow is false, which tells this apart from a command
        // that names a window.
        QTest::newRow("screen target keeps the window")
            << QByteArray("{\"type\":4,\"data\":\"{\\\"mode\\\":0}\"}") << 4 << 0 << false;
        // An array has no mode to read: the command keeps its type 4, and mode stays -1.
        QTest::newRow("target without a mode") << QByteArray("{\"type\":4,\"data\":\"[]\"}") << 4 << -1 << false;
        QTest::newRow("user data") << QByteArray("{\"type\":5,\"data\":\"{\\\"u\\\":1}\"}") << 5 << -1 << false;
        // An unknown type and a line that is not JSON both read as type -1.
        QTest::newRow("unknown type") << QByteArray("{\"type\":9}") << -1 << -1 << false;
        QTest::newRow("no JSON") << QByteArray("stop") << -1 << -1 << false;
    }
    void commands()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, type);
        QFETCH(int, mode);
        QFETCH(bool, hasWindow);
        const KivoRecordProtocol::Command command = KivoRecordProtocol::readCommand(line);
        QCOMPARE(command.type, type);
        QCOMPARE(command.mode, mode);
        QCOMPARE(command.hasWindow, hasWindow);
        if (hasWindow)
            QCOMPARE(command.window, quint64(77));
    }
};

QTEST_GUILESS_MAIN(TestKivoRecordProtocol)
#include "tst_kivorecordprotocol.moc"
