/*
 * Lets tests script and observe the meeting-room base through its interceptor. The first use of
 * face() installs one KivoMeetingRoomFace; from then on the base's calls are journalled and its
 * starts answered from the values set here. The face's fields are shared between test and library
 * threads under its mutex. Functions that only ask the base, such as businessType() and
 * waitIdle(), do not install the face, so calls made before the first use of face() are missing
 * from the journal.
 */
#include "platform/kivomeetingroom/testing/kivomeetingroomtesting.h"

#include "platform/kivomeetingroom/kivoaudiocapturer.h"
#include "platform/kivomeetingroom/kivomeetingroombase.h"
#include "platform/kivomeetingroom/kivomeetingroominterceptor.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

// The test face's side of the base's seam.
class KivoMeetingRoomFace : public KivoMeetingRoomInterceptor
{
public:
    void called(const QString &call) override
    {
        QMutexLocker lock(&mutex);
        journal.append(call);
    }

    KivoMeetingRoomStart started(const KivoMeetingRoomStart &) override
    {
        QMutexLocker lock(&mutex);
        ++starts;
        // The answer is copied out under the lock, so a changed script affects later starts only;
        // one already accepted keeps its code and delay.
        return start;
    }

    void versions(QByteArray *sdk, QByteArray *engine) override
    {
        QMutexLocker lock(&mutex);
        // Only a null text leaves the base's own version in place; an empty but non-null one
        // replaces it.
        if (!sdkVersion.isNull())
            *sdk = sdkVersion;
        if (!engineVersion.isNull())
            *engine = engineVersion;
    }

    uint32_t appId(uint32_t appId) override
    {
        QMutexLocker lock(&mutex);
        // Only the reported id changes, not the base's state: an id of 7 reads 0 while forced and
        // 7 again afterwards.
        return forcedNotInitialised ? 0 : appId;
    }

    bool audioCaptureRuns(int, int, int) override
    {
        QMutexLocker lock(&mutex);
        return !audioManual;
    }

    QMutex mutex;
    QStringList journal;
    bool audioManual = false;
    KivoMeetingRoomStart start;
    int starts = 0;
    QByteArray sdkVersion;
    QByteArray engineVersion;
    bool forcedNotInitialised = false;
};

// Installed on first use, for the rest of the process (pool threads may still call it).
KivoMeetingRoomFace &face()
{
    // The initialiser runs once even when several threads come first together. The face is not
    // deleted, because current() goes on handing out its address.
    static KivoMeetingRoomFace *instance = [] {
        auto *created = new KivoMeetingRoomFace;
        KivoMeetingRoomInterceptor::install(created);
        return created;
    }();
    return *instance;
}

} // namespace

void KivoMeetingRoomTesting::reset()
{
    {
        QMutexLocker lock(&face().mutex);
        face().journal.clear();
        face().start = KivoMeetingRoomStart();
        face().starts = 0;
        face().sdkVersion = QByteArray();
        face().engineVersion = QByteArray();
        face().forcedNotInitialised = false;
        face().audioManual = false;
    }
    // Starts still pending are not cancelled: their answers come later and go to whatever callback
    // is registered by then. Call waitIdle() first to keep them out of the next test.
    KivoMeetingRoomBase::instance().reset();
}

void KivoMeetingRoomTesting::setInitResult(int code, int delayMs)
{
    QMutexLocker lock(&face().mutex);
    face().start.code = code;
    face().start.delayMs = delayMs;
}

void KivoMeetingRoomTesting::setInitNever(bool never)
{
    QMutexLocker lock(&face().mutex);
    // A start that is never answered still counts in startCount(), but the base does not count it
    // as running, so waitIdle() does not wait for it.
    face().start.never = never;
}

void KivoMeetingRoomTesting::setVersions(const QString &sdk, const QString &engine)
{
    QMutexLocker lock(&face().mutex);
    face().sdkVersion = sdk.toUtf8();
    face().engineVersion = engine.toUtf8();
}

void KivoMeetingRoomTesting::forceNotInitialised(bool on)
{
    QMutexLocker lock(&face().mutex);
    face().forcedNotInitialised = on;
}

int KivoMeetingRoomTesting::businessType() { return KivoMeetingRoomBase::instance().businessType(); }
bool KivoMeetingRoomTesting::externalRenderEnabled() { return KivoMeetingRoomBase::instance().externalRender(); }

int KivoMeetingRoomTesting::startCount()
{
    QMutexLocker lock(&face().mutex);
    return face().starts;
}

bool KivoMeetingRoomTesting::waitIdle(int timeoutMs) { return KivoMeetingRoomBase::instance().waitIdle(timeoutMs); }

QStringList KivoMeetingRoomTesting::journal()
{
    QMutexLocker lock(&face().mutex);
    return face().journal;
}

void KivoMeetingRoomTesting::clearJournal()
{
    QMutexLocker lock(&face().mutex);
    face().journal.clear();
}

void KivoMeetingRoomTesting::setAudioCaptureManual(bool manual)
{
    QMutexLocker lock(&face().mutex);
    // Set this before capture is enabled, since the base asks when capture is turned on.
    face().audioManual = manual;
}

void KivoMeetingRoomTesting::deliverAudio(const QByteArray &pcm, int p1, int p2, int p3, int p4)
{
    // The length is in bytes: 20 ms at the default 44100 Hz, mono, 16-bit is 882 frames, or 1764
    // bytes.
    KivoAudioCapturer::instance().deliverBlock(pcm.constData(), pcm.size(), p1, p2, p3, p4);
}
