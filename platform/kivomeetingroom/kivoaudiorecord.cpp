/*
 * C functions that switch the recording on and off through the one KivoAudioCapturer. The two that
 * change something first report their call to the current interceptor, which can also keep a
 * capture from running.
 */
#include "platform/kivomeetingroom/kivoaudiorecord.h"

#include "platform/kivomeetingroom/kivoaudiocapturer.h"
#include "platform/kivomeetingroom/kivomeetingroominterceptor.h"

#include <QString>

extern "C" {

void kivo_audio_record_reg_record_callback(kivo_audio_record_callback callback, void *user_data)
{
    KivoMeetingRoomInterceptor::current()->called(callback ? QStringLiteral("kivo_audio_record_reg_record_callback(set)")
                                                            : QStringLiteral("kivo_audio_record_reg_record_callback(null)"));
    KivoAudioCapturer::instance().setCallback(callback, user_data);
}

int kivo_audio_record_enable_record(int sources, int sample_rate, int channels)
{
    KivoMeetingRoomInterceptor::current()->called(
        QStringLiteral("kivo_audio_record_enable_record(%1,%2,%3)").arg(sources).arg(sample_rate).arg(channels));
    // Checked before the format, so a caller that stops may pass anything as rate and channels.
    if (sources == 0) {
        KivoAudioCapturer::instance().stop();
        return 0;
    }
    // A refused format, such as 7999 Hz or 3 channels, leaves a running capture as it is.
    if (sample_rate < 8000 || sample_rate > 96000 || (channels != 1 && channels != 2))
        return -1;
    // Held back by the interceptor, the call still succeeds with 0, though is_recording then gives
    // 0.
    if (!KivoMeetingRoomInterceptor::current()->audioCaptureRuns(sources, sample_rate, channels)) {
        KivoAudioCapturer::instance().stop();
        return 0;
    }
    return KivoAudioCapturer::instance().start(sources, sample_rate, channels) ? 0 : -1;
}

int kivo_audio_record_is_recording(void)
{
    return KivoAudioCapturer::instance().isRunning() ? 1 : 0;
}

} // extern "C"
