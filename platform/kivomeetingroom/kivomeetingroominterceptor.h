#pragma once
// The seam of the meeting-room base: every call of its C functions passes it, it says how a start
// is answered, and it may change the versions and application id the base reports. The program
// runs on this base class, the embedded default (a start succeeds after 20 ms, the build's
// version texts); the test face (a library of its own that only tests link) installs its own
// when a test first uses it.

#include <QByteArray>
#include <QString>

#include <cstdint>

// How a start of the base is answered.
struct KivoMeetingRoomStart
{
    int code = 0;      // the init callback's code
    int delayMs = 20;  // before the callback (scaled)
    bool never = false;
};

class KivoMeetingRoomInterceptor
{
public:
    virtual ~KivoMeetingRoomInterceptor();

    // The interceptor in use: the embedded default until another is installed; installing null
    // goes back to it. The installed object must outlive its use.
    static KivoMeetingRoomInterceptor *current();
    static void install(KivoMeetingRoomInterceptor *interceptor);

    // Any thread. A call, as "name(arg,arg)" or "name".
    virtual void called(const QString &call);
    // A start of the base (also the room engine's): how it is answered.
    virtual KivoMeetingRoomStart started(const KivoMeetingRoomStart &start);
    // The version texts and the application id the base reports.
    virtual void versions(QByteArray *sdk, QByteArray *engine);
    virtual uint32_t appId(uint32_t appId);
    // Audio capture for recording is turned on: whether the base's own capture thread runs
    // (the embedded default: yes). Without it, blocks reach the callback only from
    // KivoAudioCapturer::deliverBlock.
    virtual bool audioCaptureRuns(int sources, int sampleRate, int channels);
};
