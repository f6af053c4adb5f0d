// The recorder program as built. Driven by the recording controller: a short recording is a
// complete owner-only .mp4 that FFmpeg reads back with an H.264 picture stream and an AAC sound
// stream as long as the sound the client sent; a recording that meets a full disk is reported
// as a write error while it runs, and what was written before stays playable. Driven by hand
// on a local socket of the test's own: errors are reported by their cause, and a frame larger
// than the recorder takes closes the link instead of growing its buffer.

#include "platform/kivomeetingroom/testing/kivomeetingroomtesting.h"
#include "roomwindow/kivorecordcontroller.h"
#include "settings/kivosettingsmodel.h"
#include "settings/kivosettingsmodelprivate.h"
#include "tests/support/kivoteststart.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtEndian>
#include <QtTest>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {
constexpr int kWaitMs = 120000;
constexpr int kRate = 44100;
constexpr int kBlockMs = 20;
constexpr int kBlockSamples = kRate * kBlockMs / 1000;
// The largest frame the recorder takes from the client.
constexpr qint32 kMaxFrameBytes = 1024 * 1024;

int modeOf(const QString &path)
{
    struct stat info{};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// One block of 16-bit mono sound: a 440 Hz tone, or noise the encoder cannot make small.
QByteArray soundBlock(int block, bool noise)
{
    QByteArray pcm(kBlockSamples * 2, '\0');
    for (int i = 0; i < kBlockSamples; ++i) {
        const double t = double(block * kBlockSamples + i) / kRate;
        const qint16 value = noise ? qint16(QRandomGenerator::global()->bounded(-12000, 12000))
                                   : qint16(8000 * std::sin(2 * M_PI * 440 * t));
        qToLittleEndian<qint16>(value, pcm.data() + 2 * i);
    }
    return pcm;
}

void deliverSound(int firstBlock, int blocks, bool noise)
{
    for (int block = firstBlock; block < firstBlock + blocks; ++block)
        KivoMeetingRoomTesting::deliverAudio(soundBlock(block, noise), kRate, 1, 16, block * kBlockMs);
}

// What FFmpeg reads back from a recording: its streams, and how much of it decodes.
struct ReadBack
{
    bool opened = false;
    unsigned streams = 0;
    AVCodecID videoCodec = AV_CODEC_ID_NONE;
    AVCodecID audioCodec = AV_CODEC_ID_NONE;
    int audioRate = 0;
    int picturesDecoded = 0;
    int pictureErrors = 0;
    double audioSeconds = 0; // the sum of the sound packets' durations
    double fileSeconds = 0;  // the container's own duration
};

ReadBack readBack(const QString &path)
{
    ReadBack result;
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) != 0)
        return result;
    result.opened = avformat_find_stream_info(format, nullptr) >= 0;
    result.streams = format->nb_streams;
    result.fileSeconds = format->duration > 0 ? double(format->duration) / AV_TIME_BASE : 0;
    int videoIndex = -1;
    int audioIndex = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters *codec = format->streams[i]->codecpar;
        if (codec->codec_type == AVMEDIA_TYPE_VIDEO && videoIndex < 0) {
            videoIndex = int(i);
            result.videoCodec = codec->codec_id;
        } else if (codec->codec_type == AVMEDIA_TYPE_AUDIO && audioIndex < 0) {
            audioIndex = int(i);
            result.audioCodec = codec->codec_id;
            result.audioRate = codec->sample_rate;
        }
    }
    AVCodecContext *decoder = nullptr;
    if (videoIndex >= 0) {
        const AVCodec *codec = avcodec_find_decoder(result.videoCodec);
        decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (decoder && (avcodec_parameters_to_context(decoder, format->streams[videoIndex]->codecpar) < 0
                        || avcodec_open2(decoder, codec, nullptr) < 0))
            avcodec_free_context(&decoder);
    }
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    auto drain = [&] {
        while (avcodec_receive_frame(decoder, frame) == 0) {
            ++result.picturesDecoded;
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == audioIndex) {
            result.audioSeconds += packet->duration * av_q2d(format->streams[audioIndex]->time_base);
        } else if (packet->stream_index == videoIndex && decoder) {
            if (avcodec_send_packet(decoder, packet) < 0)
                ++result.pictureErrors;
            drain();
        }
        av_packet_unref(packet);
    }
    if (decoder) {
        avcodec_send_packet(decoder, nullptr);
        drain();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return result;
}

// A tmpfs of `bytes` mounted on a folder of its own; mounting needs root (or a mount namespace).
class SmallDisk
{
public:
    explicit SmallDisk(qint64 bytes)
    {
        if (!m_dir.isValid())
            return;
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData())
            != 0) {
            m_why = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        m_mounted = true;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }
    QString path() const { return m_dir.path(); }
    // Fills what is left with one file, so the next write meets a full disk.
    bool fill()
    {
        QFile filler(m_dir.filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        return true;
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};

// The recorder run by hand, connected to a local server of the test: its frames to the client
// and its exit.
class RecorderRun
{
public:
    explicit RecorderRun(const QString &savePath)
    {
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        const QString name = QStringLiteral("rilo-record-test-%1").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                                          QLatin1Char('0'));
        QLocalServer::removeServer(name);
        m_listening = m_server.listen(name);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(RILO_RECORDER),
                        {QStringLiteral("-savepath=") + savePath, QStringLiteral("-mode=0"),
                         QStringLiteral("-wndhandle=0"), QStringLiteral("-resolution=0"),
                         QStringLiteral("-ipc=") + name, QStringLiteral("-screenindex=0")});
    }
    ~RecorderRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kWaitMs);
        }
    }

    bool connect()
    {
        if (!m_listening || !m_server.waitForNewConnection(kWaitMs))
            return false;
        m_link = m_server.nextPendingConnection();
        return m_link != nullptr;
    }
    // Waits for the recorder's next message (its integers), empty when none comes.
    QList<qint32> nextMessage()
    {
        for (;;) {
            if (m_buffer.size() >= 4) {
                const qint32 size = qFromBigEndian<qint32>(m_buffer.constData());
                if (m_buffer.size() - 4 >= size) {
                    QDataStream stream(m_buffer.mid(4, size));
                    m_buffer.remove(0, 4 + size);
                    QList<qint32> values;
                    while (!stream.atEnd()) {
                        qint32 value = 0;
                        stream >> value;
                        values << value;
                    }
                    return values;
                }
            }
            if (!m_link || m_link->state() != QLocalSocket::ConnectedState || !m_link->waitForReadyRead(kWaitMs))
                return {};
            m_buffer.append(m_link->readAll());
        }
    }
    // Writes everything before it returns: nothing runs the test's event loop meanwhile.
    void send(const QByteArray &bytes)
    {
        m_link->write(bytes);
        while (m_link->bytesToWrite() > 0 && m_link->waitForBytesWritten(kWaitMs)) {
        }
    }
    // An audio frame of `bytes` payload bytes (28 of them the frame's integers), length first.
    void sendAudio(qint32 sequence, int bytes)
    {
        QByteArray payload;
        QDataStream stream(&payload, QIODevice::WriteOnly);
        const int pcm = bytes - 28;
        stream << qint32(1) << sequence << qint32(kRate) << qint32(1) << qint32(16) << qint32(0) << qint32(pcm);
        payload.append(QByteArray(pcm, '\0'));
        QByteArray frame(4, '\0');
        qToBigEndian<qint32>(payload.size(), frame.data());
        send(frame + payload);
    }
    bool waitForLinkClosed()
    {
        return m_link && (m_link->state() == QLocalSocket::UnconnectedState || m_link->waitForDisconnected(kWaitMs));
    }
    // Sends "stop", closes the link as the client does and waits for the end: the exit code,
    // or -1 when the recorder did not end normally.
    int stop()
    {
        m_process.write("{\"data\":\"stop\",\"type\":0}\n");
        if (m_link)
            m_link->disconnectFromServer();
        if (!m_process.waitForFinished(kWaitMs) || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_process.exitCode();
    }

private:
    QLocalServer m_server;
    QLocalSocket *m_link = nullptr;
    QProcess m_process;
    QByteArray m_buffer;
    bool m_listening = false;
};

// The settings a recording through the controller reads.
void useRecordFolder(const QString &folder)
{
    KivoSettingsModelPrivate *settings = kivoSettingsModel()->privateModel();
    settings->setCurrentRecordSavePath_fromui(folder);
    settings->setCurrentRecordFormat_fromui(0);
    settings->setCurrentRecordArea_fromui(0);
}
} // namespace

class TestKivoRecordProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void recordsAReadableFile();
    void fullDiskKeepsWhatWasRecorded();
    void errorsAreReportedByTheirCause_data();
    void errorsAreReportedByTheirCause();
    void frameSizeIsCapped_data();
    void frameSizeIsCapped();

private:
    QTemporaryDir m_settingsDir;
};

void TestKivoRecordProgram::initTestCase()
{
    QVERIFY(m_settingsDir.isValid());
    QVERIFY(KivoTestStart::startAppMiscService());
    QVERIFY(KivoTestStart::useDeploymentValue(m_settingsDir.path(), QStringLiteral("record_program_path"),
                                              QStringLiteral(RILO_RECORDER)));
    KivoMeetingRoomTesting::setAudioCaptureManual(true);
}

void TestKivoRecordProgram::recordsAReadableFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    useRecordFolder(dir.path());

    QWidget window;
    window.resize(320, 240);
    window.show();
    KivoRecordController controller;
    QSignalSpy finished(&controller, &KivoRecordController::recordFinish);
    controller.startRecord(&window);
    QTRY_COMPARE_WITH_TIMEOUT(controller.recordState(), 1, kWaitMs);
    // Owner-only from its creation: the recording is being written now.
    QCOMPARE(modeOf(controller.savePath()), 0600);

    // One second of a 440 Hz tone in 20 ms blocks, as the capture delivers them.
    deliverSound(0, 1000 / kBlockMs, false);
    controller.stopRecord();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kWaitMs);
    QCOMPARE(finished.at(0).at(0).toInt(), 0);
    const QString path = finished.at(0).at(1).toString();
    QVERIFY(path.endsWith(QLatin1String(".mp4")));
    QCOMPARE(modeOf(path), 0600);

    const ReadBack file = readBack(path);
    QVERIFY(file.opened);
    QCOMPARE(file.streams, 2u);
    QCOMPARE(file.videoCodec, AV_CODEC_ID_H264);
    QCOMPARE(file.audioCodec, AV_CODEC_ID_AAC);
    QCOMPARE(file.audioRate, kRate);
    QVERIFY(file.picturesDecoded >= 1);
    QCOMPARE(file.pictureErrors, 0);
    // The sound is as long as what was sent (the encoder fills its last frame up).
    QVERIFY2(file.audioSeconds >= 0.95 && file.audioSeconds <= 1.1, qPrintable(QString::number(file.audioSeconds)));
    QVERIFY2(file.fileSeconds >= 0.95, qPrintable(QString::number(file.fileSeconds)));
}

void TestKivoRecordProgram::fullDiskKeepsWhatWasRecorded()
{
    // Room for the start of the file and its first fragment (about two seconds), not for more.
    SmallDisk disk(96 * 1024);
    if (!disk.mounted())
        QSKIP(qPrintable(QStringLiteral("a small file system cannot be mounted here (%1)").arg(disk.why())));
    useRecordFolder(disk.path());

    QWidget window;
    window.resize(320, 240);
    window.show();
    std::unique_ptr<KivoRecordController> controller(new KivoRecordController);
    QSignalSpy finished(controller.get(), &KivoRecordController::recordFinish);
    controller->startRecord(&window);
    QTRY_COMPARE_WITH_TIMEOUT(controller->recordState(), 1, kWaitMs);
    const QString path = controller->savePath();
    const qint64 started = QFileInfo(path).size();

    // A second of sound, then the first fragment reaches the disk.
    deliverSound(0, 1000 / kBlockMs, false);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > started, kWaitMs);
    // Far more than the disk holds: the recorder says so while it still records (the client's own
    // free-space check may report 100 meanwhile; it does not stop anything here).
    deliverSound(1000 / kBlockMs, 30 * 1000 / kBlockMs, true);
    auto codes = [&finished] {
        QList<int> all;
        for (const QList<QVariant> &finish : finished)
            all << finish.at(0).toInt();
        return all;
    };
    QTRY_VERIFY_WITH_TIMEOUT(codes().contains(7), kWaitMs);
    QCOMPARE(controller->recordState(), 0);
    QVERIFY(!codes().contains(0));
    controller->stopRecord();
    controller.reset();

    // What was written before the disk filled plays: pictures decode, the first second of sound
    // is there.
    QCOMPARE(modeOf(path), 0600);
    const ReadBack file = readBack(path);
    QVERIFY(file.opened);
    QCOMPARE(file.streams, 2u);
    QCOMPARE(file.videoCodec, AV_CODEC_ID_H264);
    QVERIFY2(file.picturesDecoded >= 5, qPrintable(QString::number(file.picturesDecoded)));
    QCOMPARE(file.pictureErrors, 0);
    QVERIFY2(file.audioSeconds >= 0.9, qPrintable(QString::number(file.audioSeconds)));
}

void TestKivoRecordProgram::errorsAreReportedByTheirCause_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("code");
    // A device that answers every write with "no space left".
    QTest::newRow("full device") << QStringLiteral("/dev/full") << 7;
    QTest::newRow("full disk") << QStringLiteral("full-disk") << 7;
    QTest::newRow("missing folder") << QStringLiteral("missing-folder") << 2;
}

void TestKivoRecordProgram::errorsAreReportedByTheirCause()
{
    QFETCH(QString, where);
    QFETCH(int, code);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    std::unique_ptr<SmallDisk> disk;
    QString path = where;
    if (where == QLatin1String("full-disk")) {
        disk.reset(new SmallDisk(64 * 1024));
        if (!disk->mounted())
            QSKIP(qPrintable(QStringLiteral("a small file system cannot be mounted here (%1)").arg(disk->why())));
        QVERIFY(disk->fill());
        path = disk->path() + QStringLiteral("/recording.mp4");
    } else if (where == QLatin1String("missing-folder")) {
        path = dir.path() + QStringLiteral("/missing/recording.mp4");
    }

    RecorderRun recorder(path);
    QVERIFY(recorder.connect());
    QCOMPARE(recorder.nextMessage(), (QList<qint32>{3, code}));
    QCOMPARE(recorder.stop(), 0);
}

void TestKivoRecordProgram::frameSizeIsCapped_data()
{
    QTest::addColumn<qint32>("size");
    QTest::addColumn<bool>("dropped");
    QTest::newRow("largest taken") << kMaxFrameBytes << false;
    QTest::newRow("one byte over") << kMaxFrameBytes + 1 << true;
    QTest::newRow("INT_MAX") << qint32(INT_MAX) << true;
    QTest::newRow("negative") << qint32(-1) << true;
}

void TestKivoRecordProgram::frameSizeIsCapped()
{
    QFETCH(qint32, size);
    QFETCH(bool, dropped);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("recording.mp4"));
    RecorderRun recorder(path);
    QVERIFY(recorder.connect());
    QCOMPARE(recorder.nextMessage(), (QList<qint32>{2, 1}));
    if (dropped) {
        // Only the size arrives: the recorder must not wait for the rest.
        QByteArray header(4, '\0');
        qToBigEndian<qint32>(size, header.data());
        recorder.send(header + QByteArray(64, '\0'));
        QVERIFY(recorder.waitForLinkClosed());
        QCOMPARE(recorder.stop(), 0);
        return;
    }
    // A frame of the largest size is sound the recording keeps: about 11.9 s of it.
    recorder.sendAudio(0, size);
    QCOMPARE(recorder.stop(), 0);
    const ReadBack file = readBack(path);
    const double expected = double(size - 28) / 2 / kRate;
    QVERIFY2(std::abs(file.audioSeconds - expected) < 0.1, qPrintable(QString::number(file.audioSeconds)));
}

QTEST_MAIN(TestKivoRecordProgram)
#include "tst_kivorecordprogram.moc"
