#pragma once
// Test face of the meeting-room base: scripted init result and delay (or never), version
// texts, forced "not initialised", and the journal of calls. It works through the base's seam
// (KivoMeetingRoomInterceptor), installed on first use.

#include <QByteArray>
#include <QString>
#include <QStringList>

class KivoMeetingRoomTesting
{
public:
    // Back to the defaults: not initialised, result 0 after 20 ms, no callback, empty journal.
    static void reset();
    static void setInitResult(int code, int delayMs = 20);
    static void setInitNever(bool never);
    static void setVersions(const QString &sdk, const QString &engine);
    static void forceNotInitialised(bool on);
    static int businessType();
    static bool externalRenderEnabled();
    static int startCount();
    // Waits until every start so far has run its init callback (or found none registered).
    static bool waitIdle(int timeoutMs = 5000);
    static QStringList journal();
    // Audio capture for recording by hand: the base's capture thread does not run, and the
    // registered callback gets exactly the blocks delivered here (on the calling thread).
    static void setAudioCaptureManual(bool manual);
    static void deliverAudio(const QByteArray &pcm, int p1 = 44100, int p2 = 1, int p3 = 16, int p4 = 0);
    static void clearJournal();
};
