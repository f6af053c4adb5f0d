// The media backend: Qt Multimedia stays out of the process until a device or a decoder is
// first asked for, then comes with the backend module; the sound format arithmetic; what the
// backend answers for devices that are not there.

#include "platform/kivomeetingroom/kivomediabackend.h"
#include "platform/kivomeetingroom/kivomediadecoder.h"
#include "platform/kivomeetingroom/kivopcmformat.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivomappedlibraries.h"

#include <QtTest>

#include <memory>

// The slots run in the order they are declared, and loadedOnFirstUse has to stay first: its
// opening checks hold only while nothing in this process has called KivoMediaBackend::instance(),
// which missingDevices does at once.
class TestKivoMediaBackend : public QObject
{
    Q_OBJECT

private slots:
    void loadedOnFirstUse()
    {
        QVERIFY(!KivoMappedLibraries::contains(QStringLiteral("libQt5Multimedia")));
        QVERIFY(!KivoMappedLibraries::contains(QStringLiteral("libKivoMediaQt")));
        // Capturing starts before the first instance() call because the line looked for is logged
        // during that call.
        KivoLogCapture log;
        KivoMediaBackend *backend = KivoMediaBackend::instance();
        QVERIFY(backend);
        // The load is told under the backend's own name, as every other line of the layer.
        QVERIFY2(log.lines().contains(QStringLiteral("[MeetingRoom][KivoMediaBackend::loadBackend] media backend loaded")),
                 qPrintable(log.lines().join('\n')));
        QVERIFY(KivoMappedLibraries::contains(QStringLiteral("libKivoMediaQt")));
        QVERIFY(KivoMappedLibraries::contains(QStringLiteral("libQt5Multimedia")));
        // A second call gives back the same pointer, so callers share one backend.
        QCOMPARE(KivoMediaBackend::instance(), backend);
    }

    void missingDevices()
    {
        KivoMediaBackend *backend = KivoMediaBackend::instance();
        const QString camera = backend->defaultCamera();
        QStringList cameras;
        for (const auto &entry : backend->cameras())
            cameras << entry.first;
        // The machine may have a camera or none, so only agreement is checked: the default is
        // empty or one of the listed names.
        QVERIFY(camera.isEmpty() || cameras.contains(camera));
        for (bool input : {true, false}) {
            const QString device = backend->defaultAudioDevice(input);
            QVERIFY(device.isEmpty() || !backend->audioDevices(input).isEmpty());
            QObject owner;
            QVERIFY(!backend->openAudio(input, QStringLiteral("no such device"), kivoPcm16Format(16000, 1), &owner));
            // A failed open must also leave no half-made object under the owner, where it would
            // live on until the owner is destroyed.
            QVERIFY(owner.children().isEmpty());
        }
        QObject owner;
        QVERIFY(!backend->openCamera(QStringLiteral("no such camera"), QSize(640, 360), 15, &owner));
        QVERIFY(owner.children().isEmpty());
        // A decoder is always made; loading nothing plays nothing.
        std::unique_ptr<KivoMediaDecoder> decoder(backend->createDecoder(nullptr));
        QVERIFY(decoder);
        // The spy is connected before setSource() so that a state change from either call below
        // would be counted.
        QSignalSpy state(decoder.get(), &KivoMediaDecoder::stateChanged);
        decoder->setSource(QString());
        decoder->stop();
        QVERIFY(state.isEmpty());
    }

    void pcmArithmetic_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("frameBytes");
        QTest::addColumn<qint64>("bytesFor20ms");
        QTest::addColumn<qint64>("usFor1001Bytes");
        // One frame is 2 bytes; 20 ms is 320 frames, so 640 bytes. 1001 bytes hold 500 whole
        // frames and a spare byte, and 500 / 16000 s is 31250 us.
        QTest::newRow("16 kHz mono 16-bit") << 16000 << 1 << 16 << 2 << qint64(640) << qint64(31250);
        // 1001 bytes hold 250 frames of 4 bytes, about 5668.9 us, and the fraction is cut off, not
        // rounded.
        QTest::newRow("44.1 kHz stereo 16-bit") << 44100 << 2 << 16 << 4 << qint64(3528) << qint64(5668);
        QTest::newRow("8 kHz mono 8-bit") << 8000 << 1 << 8 << 1 << qint64(160) << qint64(125125);
        QTest::newRow("48 kHz stereo 32-bit") << 48000 << 2 << 32 << 8 << qint64(7680) << qint64(2604);
        // With no rate or no channels the format is invalid and both conversions must answer 0
        // instead of dividing by zero.
        QTest::newRow("no rate") << 0 << 1 << 16 << 0 << qint64(0) << qint64(0);
        QTest::newRow("no channels") << 16000 << 0 << 16 << 0 << qint64(0) << qint64(0);
    }

    void pcmArithmetic()
    {
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, bits);
        QFETCH(int, frameBytes);
        QFETCH(qint64, bytesFor20ms);
        QFETCH(qint64, usFor1001Bytes);
        const KivoPcmFormat format{rate, channels, bits};
        QCOMPARE(format.isValid(), frameBytes > 0);
        QCOMPARE(format.bytesPerFrame(), frameBytes);
        // Durations are in microseconds: 20000 is the 20 ms of the column name.
        QCOMPARE(format.bytesForDuration(20000), bytesFor20ms);
        // Only whole frames count.
        QCOMPARE(format.durationForBytes(1001), usFor1001Bytes);
        QCOMPARE(format.durationForBytes(0), qint64(0));
    }
};

QTEST_MAIN(TestKivoMediaBackend)
#include "tst_kivomediabackend.moc"
