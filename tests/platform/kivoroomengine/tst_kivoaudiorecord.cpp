// Audio blocks of the meeting-room base for the recorder.

#include "platform/kivomeetingroom/kivoaudiorecord.h"

#include <QtTest>
#include <atomic>

namespace {
// Shared by the thread that delivers blocks and the test thread. The mutex guards the containers,
// while the atomic count can be polled without it. Entry i of lengths and of params belong to the
// same block.
struct Received
{
    QMutex mutex;
    QList<int> lengths;
    QList<QList<int>> params;
    QSet<QThread *> threads;
    std::atomic<int> count{0};
};

// Stores one block's values under the lock and raises count last, so a count of 10 means ten
// entries are already in the lists. The data itself is not kept. The test expects p1 to p4 to be
// sample rate, channels, bits per sample and a time stamp.
void onBlock(const char *data, int length, int p1, int p2, int p3, int p4, void *userData)
{
    auto *received = static_cast<Received *>(userData);
    QMutexLocker locker(&received->mutex);
    Q_UNUSED(data);
    received->lengths.append(length);
    received->params.append({p1, p2, p3, p4});
    received->threads.insert(QThread::currentThread());
    ++received->count;
}
} // namespace

class TestKivoAudioRecord : public QObject
{
    Q_OBJECT

private slots:
    void blocksArriveOnCaptureThread()
    {
        Received received;
        kivo_audio_record_reg_record_callback(onBlock, &received);
        QCOMPARE(kivo_audio_record_enable_record(4, 44100, 1), 0);
        QCOMPARE(kivo_audio_record_is_recording(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(received.count >= 10, 5000);

        // After disabling returns, no further call is made: a second capture that delivers
        // to another receiver meanwhile leaves the first one's count as it was.
        QCOMPARE(kivo_audio_record_enable_record(0, 44100, 1), 0);
        QCOMPARE(kivo_audio_record_is_recording(), 0);
        // Taken only after the stop has returned; a block still arriving for the first receiver
        // would make the comparison at the end fail.
        const int count = received.count;
        Received later;
        kivo_audio_record_reg_record_callback(onBlock, &later);
        QCOMPARE(kivo_audio_record_enable_record(1, 44100, 1), 0);
        QTRY_VERIFY_WITH_TIMEOUT(later.count >= 3, 5000);
        QCOMPARE(kivo_audio_record_enable_record(0, 44100, 1), 0);
        // The registration holds the address of a local variable, so it is dropped before that
        // variable goes out of scope.
        kivo_audio_record_reg_record_callback(nullptr, nullptr);
        QCOMPARE(int(received.count), count);

        QMutexLocker locker(&received.mutex);
        QVERIFY(!received.threads.contains(qApp->thread()));
        for (int i = 0; i < received.lengths.size(); ++i) {
            QVERIFY(received.lengths.at(i) > 0);
            // A 16-bit mono sample takes two bytes, so an odd length would mean a sample cut in
            // half.
            QCOMPARE(received.lengths.at(i) % 2, 0);
            QCOMPARE(received.params.at(i).at(0), 44100);
            QCOMPARE(received.params.at(i).at(1), 1);
            QCOMPARE(received.params.at(i).at(2), 16);
        }
        // Time stamps go forward.
        for (int i = 1; i < received.params.size(); ++i)
            QVERIFY(received.params.at(i).at(3) >= received.params.at(i - 1).at(3));
    }

    void badValuesAreRefused()
    {
        // A rate of 10 and a count of 7 channels are each refused with -1, and neither attempt may
        // leave the capture running.
        QCOMPARE(kivo_audio_record_enable_record(4, 10, 1), -1);
        QCOMPARE(kivo_audio_record_enable_record(4, 44100, 7), -1);
        QCOMPARE(kivo_audio_record_is_recording(), 0);
        QCOMPARE(kivo_audio_record_enable_record(0, 44100, 1), 0); // stopping when stopped is fine
    }

    void withoutCallbackNothingIsCalled()
    {
        kivo_audio_record_reg_record_callback(nullptr, nullptr);
        QCOMPARE(kivo_audio_record_enable_record(4, 44100, 2), 0);
        // The capture runs on without a receiver; one registered later gets the next blocks.
        Received received;
        // Registered while the capture is already running, without starting it again.
        kivo_audio_record_reg_record_callback(onBlock, &received);
        QTRY_VERIFY_WITH_TIMEOUT(received.count >= 1, 5000);
        QCOMPARE(kivo_audio_record_enable_record(0, 44100, 2), 0);
        kivo_audio_record_reg_record_callback(nullptr, nullptr);
    }
};

QTEST_MAIN(TestKivoAudioRecord)
#include "tst_kivoaudiorecord.moc"
