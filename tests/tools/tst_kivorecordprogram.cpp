// One short recording through the recorder program as built, driven by the recording
// controller: the file is a complete .mp4 that FFmpeg reads back with an H.264 picture stream
// and an AAC sound stream as long as the sound the client sent.

#include "platform/kivomeetingroom/kivomeetingroomtesting.h"
#include "roomwindow/kivorecordcontroller.h"
#include "settings/kivosettingscontroller.h"
#include "settings/kivosettingsmodel.h"
#include "settings/kivosettingsmodelprivate.h"
#include "tests/support/kivoteststart.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtEndian>
#include <QtTest>

#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {
constexpr int kWaitMs = 120000;
constexpr int kRate = 44100;
constexpr int kBlockMs = 20;
constexpr int kBlocks = 50; // one second of sound
} // namespace

class TestKivoRecordProgram : public QObject
{
    Q_OBJECT

private slots:
    void recordsAReadableFile();
};

void TestKivoRecordProgram::recordsAReadableFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(KivoTestStart::startAppMiscService());
    QVERIFY(KivoTestStart::useDeploymentValue(dir.path(), QStringLiteral("record_program_path"),
                                              QStringLiteral(RILO_RECORDER)));
    KivoSettingsModelPrivate *settings = kivoSettingsModel()->privateModel();
    settings->setCurrentRecordSavePath_fromui(dir.path());
    settings->setCurrentRecordFormat_fromui(0);
    settings->setCurrentRecordArea_fromui(0);
    KivoMeetingRoomTesting::setAudioCaptureManual(true);

    QWidget window;
    window.resize(320, 240);
    window.show();
    KivoRecordController controller;
    QSignalSpy finished(&controller, &KivoRecordController::recordFinish);
    controller.startRecord(&window);
    QTRY_COMPARE_WITH_TIMEOUT(controller.recordState(), 1, kWaitMs);

    // One second of a 440 Hz tone in 20 ms blocks, as the capture delivers them.
    const int samples = kRate * kBlockMs / 1000;
    for (int block = 0; block < kBlocks; ++block) {
        QByteArray pcm(samples * 2, '\0');
        for (int i = 0; i < samples; ++i) {
            const double t = double(block * samples + i) / kRate;
            qToLittleEndian<qint16>(qint16(8000 * std::sin(2 * M_PI * 440 * t)), pcm.data() + 2 * i);
        }
        KivoMeetingRoomTesting::deliverAudio(pcm, kRate, 1, 16, block * kBlockMs);
    }
    controller.stopRecord();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kWaitMs);
    QCOMPARE(finished.at(0).at(0).toInt(), 0);
    const QString path = finished.at(0).at(1).toString();
    QVERIFY(path.endsWith(QLatin1String(".mp4")));

    AVFormatContext *format = nullptr;
    QCOMPARE(avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr), 0);
    QVERIFY(avformat_find_stream_info(format, nullptr) >= 0);
    const AVStream *video = nullptr;
    const AVStream *audio = nullptr;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream *stream = format->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            video = stream;
        else if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            audio = stream;
    }
    const unsigned streams = format->nb_streams;
    const double audioSeconds = audio ? audio->duration * av_q2d(audio->time_base) : 0;
    const double fileSeconds = double(format->duration) / AV_TIME_BASE;
    const AVCodecID videoCodec = video ? video->codecpar->codec_id : AV_CODEC_ID_NONE;
    const AVCodecID audioCodec = audio ? audio->codecpar->codec_id : AV_CODEC_ID_NONE;
    const int audioRate = audio ? audio->codecpar->sample_rate : 0;
    const qint64 pictures = video ? video->nb_frames : 0;
    avformat_close_input(&format);

    QCOMPARE(streams, 2u);
    QCOMPARE(videoCodec, AV_CODEC_ID_H264);
    QCOMPARE(audioCodec, AV_CODEC_ID_AAC);
    QCOMPARE(audioRate, kRate);
    QVERIFY(pictures >= 1);
    // The sound is as long as what was sent (the encoder fills its last frame up).
    QVERIFY2(audioSeconds >= 0.95 && audioSeconds <= 1.1, qPrintable(QString::number(audioSeconds)));
    QVERIFY2(fileSeconds >= 0.95, qPrintable(QString::number(fileSeconds)));
}

QTEST_MAIN(TestKivoRecordProgram)
#include "tst_kivorecordprogram.moc"
