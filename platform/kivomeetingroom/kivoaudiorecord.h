#pragma once
// Audio capture of the meeting-room base for the recorder: C functions with C linkage.
//
// While capture is enabled, the registered callback is called on the base's capture thread
// with one block of PCM audio (signed 16-bit, interleaved) every 20 ms:
//   callback(data, length, sample_rate, channels, bits_per_sample, timestamp_ms, user_data)
// timestamp_ms counts from the start of the capture. Blocks come from the current
// microphone when there is one, else they are silence. No lock is held while the callback
// runs. Disabling waits until a callback under way has returned, so that after
// kivo_audio_record_enable_record(0, ...) returns no further call is made.

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*kivo_audio_record_callback)(const char *data, int length, int p1, int p2, int p3, int p4,
                                           void *user_data);

// (null, null) removes the callback.
void kivo_audio_record_reg_record_callback(kivo_audio_record_callback callback, void *user_data);
// sources: 0 stops; 1 microphone, 2 computer sound, 4 both mixed (any non-zero value starts).
// sample_rate in Hz (8000..96000), channels 1 or 2. Returns 0 on success, -1 for bad values.
int kivo_audio_record_enable_record(int sources, int sample_rate, int channels);
// 1 while capture runs.
int kivo_audio_record_is_recording(void);

#ifdef __cplusplus
}
#endif
