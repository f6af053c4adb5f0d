#include "platform/kivomeetingroom/kivoaudiorecord.h"

#include "platform/kivomeetingroom/kivoaudiocapturer.h"

extern "C" {

void kivo_audio_record_reg_record_callback(kivo_audio_record_callback callback, void *user_data)
{
    KivoAudioCapturer::instance().setCallback(callback, user_data);
}

int kivo_audio_record_enable_record(int sources, int sample_rate, int channels)
{
    if (sources == 0) {
        KivoAudioCapturer::instance().stop();
        return 0;
    }
    if (sample_rate < 8000 || sample_rate > 96000 || (channels != 1 && channels != 2))
        return -1;
    return KivoAudioCapturer::instance().start(sources, sample_rate, channels) ? 0 : -1;
}

int kivo_audio_record_is_recording(void)
{
    return KivoAudioCapturer::instance().isRunning() ? 1 : 0;
}

} // extern "C"
