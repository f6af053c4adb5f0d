/*
 * Turns pictures and PCM into one interleaved recording through FFmpeg. Opening sets up the
 * container, both encoders and the file, in that order, and the written header is what marks the
 * recorder as open. Pictures are scaled and encoded at once, while sound goes through a resampler
 * into a queue that is cut into encoder-sized frames; both paths end in the same packet loop and
 * share one packet. Errors pass through a single function, which on a write failure also releases
 * everything, so code that goes on after a failed step must look at m_headerWritten before it
 * touches any FFmpeg object. All of it is plain state without locks.
 */
#include "tools/record/kivorecordencoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/oscompat/kivopaths.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace {
// Sets the nominal rate and the key picture distance only: 10 * 2 = 20 pictures, two seconds at
// this pace. The times of the pictures come from the caller.
constexpr int kFrameRate = 10;
constexpr int kAudioBitRate = 96000;
// An .mp4 is cut into fragments at every video key picture, each written with its own index;
// the index at the start describes the streams only.
const char *const kFragmentedMp4 = "frag_keyframe+empty_moov+default_base_moof";

// Errors that mean the disk (or the user's share of it) is full or failing, whatever the step.
bool isWriteError(int code)
{
    return code == AVERROR(ENOSPC) || code == AVERROR(EDQUOT) || code == AVERROR(EFBIG) || code == AVERROR(EIO);
}

QString avText(int code)
{
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof(buffer));
    return QString::fromUtf8(buffer);
}

const AVCodec *videoEncoder(AVCodecID *id)
{
    // H.264 through libx264 where Debian's libavcodec has it, else whatever H.264 encoder
    // there is, else MPEG-4 part 2 (both containers take it).
    if (const AVCodec *codec = avcodec_find_encoder_by_name("libx264")) {
        *id = AV_CODEC_ID_H264;
        return codec;
    }
    if (const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_H264)) {
        *id = AV_CODEC_ID_H264;
        return codec;
    }
    *id = AV_CODEC_ID_MPEG4;
    // May be null, which openVideo reports as a missing encoder.
    return avcodec_find_encoder(AV_CODEC_ID_MPEG4);
}
} // namespace

KivoRecordEncoder::KivoRecordEncoder() = default;

KivoRecordEncoder::~KivoRecordEncoder()
{
    // Without finish() before it, this writes no trailer and does not drain the encoders.
    close();
}

bool KivoRecordEncoder::isOpen() const
{
    return m_headerWritten;
}

KivoRecordEncoder::Failure KivoRecordEncoder::failure() const
{
    return m_failure;
}

QString KivoRecordEncoder::errorText() const
{
    return m_error;
}

QString KivoRecordEncoder::videoCodecName() const
{
    return m_video && m_video->codec ? QString::fromLatin1(m_video->codec->name) : QString();
}

// Records the failure and returns false, so callers can return its result directly. A code of 0
// means there is no FFmpeg text to add. The failure and its text survive the close() below, which
// leaves both alone.
bool KivoRecordEncoder::fail(Failure failure, const QString &what, int code)
{
    m_failure = failure;
    m_error = code ? QStringLiteral("%1: %2").arg(what, avText(code)) : what;
    if (failure == WriteFailure && m_headerWritten) {
        // Nothing more goes to a file that could not be written: what it holds stays as it is.
        close();
    }
    return false;
}

bool KivoRecordEncoder::createFile(const QString &path)
{
    struct stat info{};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode))
        return true;
    int error = 0;
    if (kivoMakePrivateFile(path, &error))
        return true;
    // Turns the errno into FFmpeg's negative form so that one test serves both: ENOSPC becomes a
    // WriteFailure, EACCES a FileFailure.
    const int code = AVERROR(error);
    return fail(isWriteError(code) ? WriteFailure : FileFailure, QStringLiteral("cannot create the output file"), code);
}

bool KivoRecordEncoder::open(const QString &path, const QSize &videoSize, int sampleRate, int channels)
{
    // Lets the same object be opened again: an earlier recording still open is dropped as the
    // destructor would drop it.
    close();
    m_failure = NoFailure;
    m_error.clear();
    const QByteArray file = QFile::encodeName(path);
    const bool flv = path.endsWith(QLatin1String(".flv"), Qt::CaseInsensitive);
    int rc = avformat_alloc_output_context2(&m_format, nullptr, flv ? "flv" : "mp4", file.constData());
    if (rc < 0 || !m_format)
        return fail(EncoderFailure, QStringLiteral("no output format"), rc);
    m_packet = av_packet_alloc();
    if (!m_packet) {
        fail(EncoderFailure, QStringLiteral("out of memory"));
        close();
        return false;
    }
    // The file comes last, so a missing encoder or a refused format leaves no empty file behind.
    // It must still come before avio_open, which then opens the file already made with its
    // owner-only mode.
    if (!openVideo(videoSize) || !openAudio(sampleRate, channels) || !createFile(path)) {
        close();
        return false;
    }
    rc = avio_open(&m_format->pb, file.constData(), AVIO_FLAG_WRITE);
    if (rc < 0) {
        fail(isWriteError(rc) ? WriteFailure : FileFailure, QStringLiteral("cannot open the output file"), rc);
        close();
        return false;
    }
    // Every packet goes to the file when the muxer hands it over, so a failing disk shows at once;
    // pictures wait at most a second for sound that lags behind (and the other way round).
    m_format->flush_packets = 1;
    m_format->max_interleave_delta = AV_TIME_BASE;
    AVDictionary *options = nullptr;
    if (!flv)
        av_dict_set(&options, "movflags", kFragmentedMp4, 0);
    rc = avformat_write_header(m_format, &options);
    // The muxer leaves options it did not take in the dictionary, so it is freed whether or not
    // the header was written.
    av_dict_free(&options);
    // Output is buffered, so the call can succeed while the write beneath it failed; that error is
    // kept in pb->error.
    if (rc < 0 || m_format->pb->error < 0) {
        fail(WriteFailure, QStringLiteral("cannot write the header"), rc < 0 ? rc : m_format->pb->error);
        close();
        return false;
    }
    // From here on a WriteFailure closes everything by itself; before this line, open() has to
    // call close() on each failure.
    m_headerWritten = true;
    return true;
}

bool KivoRecordEncoder::openVideo(const QSize &size)
{
    AVCodecID id = AV_CODEC_ID_NONE;
    const AVCodec *codec = videoEncoder(&id);
    if (!codec)
        return fail(EncoderFailure, QStringLiteral("no video encoder"));
    // The stream belongs to m_format and is freed with it, which is why close() only clears the
    // pointer.
    m_videoStream = avformat_new_stream(m_format, nullptr);
    m_video = avcodec_alloc_context3(codec);
    if (!m_videoStream || !m_video)
        return fail(EncoderFailure, QStringLiteral("out of memory"));
    // YUV420P stores colour at half the width and height, so both are rounded down to even
    // numbers: 1367x769 is recorded as 1366x768. The floor of 2 covers an empty size.
    m_video->width = qMax(2, size.width() & ~1);
    m_video->height = qMax(2, size.height() & ~1);
    m_video->pix_fmt = AV_PIX_FMT_YUV420P;
    // Times in milliseconds: pictures come when they are grabbed, not at a fixed pace.
    m_video->time_base = AVRational{1, 1000};
    m_video->framerate = AVRational{kFrameRate, 1};
    m_video->gop_size = kFrameRate * 2;
    // Without B-frames the packets leave the encoder in the order of their times, and no picture
    // waits for a later one.
    m_video->max_b_frames = 0;
    if (id == AV_CODEC_ID_H264) {
        // The results are not looked at: an H.264 encoder other than libx264 may not know these
        // options and then runs with its own defaults.
        av_opt_set(m_video->priv_data, "preset", "veryfast", 0);
        av_opt_set(m_video->priv_data, "tune", "zerolatency", 0);
        av_opt_set(m_video->priv_data, "crf", "26", 0);
    } else {
        m_video->bit_rate = 2000000;
    }
    // Such containers keep the codec's parameters in their header instead of in the stream. The
    // flag has to be set before avcodec_open2, which produces them.
    if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
        m_video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int rc = avcodec_open2(m_video, codec, nullptr);
    if (rc < 0)
        return fail(EncoderFailure, QStringLiteral("cannot open the video encoder"), rc);
    rc = avcodec_parameters_from_context(m_videoStream->codecpar, m_video);
    if (rc < 0)
        return fail(EncoderFailure, QStringLiteral("video parameters"), rc);
    // Only a proposal: the muxer may choose another time base when it writes the header, so
    // encode() converts every packet.
    m_videoStream->time_base = m_video->time_base;
    m_picture = av_frame_alloc();
    if (!m_picture)
        return fail(EncoderFailure, QStringLiteral("out of memory"));
    m_picture->format = m_video->pix_fmt;
    m_picture->width = m_video->width;
    m_picture->height = m_video->height;
    // Allocates from the format and size set just above, so those must come first.
    rc = av_frame_get_buffer(m_picture, 0);
    return rc < 0 ? fail(EncoderFailure, QStringLiteral("picture buffer"), rc) : true;
}

bool KivoRecordEncoder::openAudio(int sampleRate, int channels)
{
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec)
        return fail(EncoderFailure, QStringLiteral("no AAC encoder"));
    m_audioStream = avformat_new_stream(m_format, nullptr);
    m_audio = avcodec_alloc_context3(codec);
    if (!m_audioStream || !m_audio)
        return fail(EncoderFailure, QStringLiteral("out of memory"));
    m_audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
    m_audio->sample_rate = sampleRate;
    av_channel_layout_default(&m_audio->ch_layout, channels);
    m_audio->bit_rate = kAudioBitRate;
    // One tick is one sample, so m_audioSamples can serve as the time directly.
    m_audio->time_base = AVRational{1, sampleRate};
    if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
        m_audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int rc = avcodec_open2(m_audio, codec, nullptr);
    if (rc < 0)
        return fail(EncoderFailure, QStringLiteral("cannot open the audio encoder"), rc);
    rc = avcodec_parameters_from_context(m_audioStream->codecpar, m_audio);
    if (rc < 0)
        return fail(EncoderFailure, QStringLiteral("audio parameters"), rc);
    m_audioStream->time_base = m_audio->time_base;
    // frame_size is known only once the encoder is open. With AAC's usual 1024 samples the queue
    // starts at 4096, and it grows when more is written.
    m_fifo = av_audio_fifo_alloc(m_audio->sample_fmt, channels, m_audio->frame_size * 4);
    m_samples = av_frame_alloc();
    if (!m_fifo || !m_samples)
        return fail(EncoderFailure, QStringLiteral("out of memory"));
    m_samples->format = m_audio->sample_fmt;
    m_samples->sample_rate = sampleRate;
    m_samples->nb_samples = m_audio->frame_size;
    av_channel_layout_copy(&m_samples->ch_layout, &m_audio->ch_layout);
    rc = av_frame_get_buffer(m_samples, 0);
    return rc < 0 ? fail(EncoderFailure, QStringLiteral("sample buffer"), rc) : true;
}

// Hands one frame to the encoder and writes every packet that is ready; one frame may give none or
// several. A null frame starts the draining, after which the loop runs until AVERROR_EOF.
bool KivoRecordEncoder::encode(AVCodecContext *codec, AVStream *stream, AVFrame *frame)
{
    int rc = avcodec_send_frame(codec, frame);
    if (rc < 0 && rc != AVERROR_EOF)
        return fail(EncoderFailure, QStringLiteral("encoding failed"), rc);
    for (;;) {
        rc = avcodec_receive_packet(codec, m_packet);
        // EAGAIN means the encoder wants another frame first, so neither code is an error here.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0)
            return fail(EncoderFailure, QStringLiteral("encoding failed"), rc);
        // For example, 250 ms in the encoder's 1/1000 base becomes 4000 in a stream of 1/16000.
        av_packet_rescale_ts(m_packet, codec->time_base, stream->time_base);
        m_packet->stream_index = stream->index;
        // Takes over the packet's data and leaves m_packet blank, so it can be filled again
        // without an unref.
        rc = av_interleaved_write_frame(m_format, m_packet);
        if (rc >= 0 && m_format->pb->error < 0)
            rc = m_format->pb->error;
        // fail() has freed the codec and the packet by the time it returns, so the loop must end
        // here.
        if (rc < 0)
            return fail(WriteFailure, QStringLiteral("writing the file failed"), rc);
    }
}

bool KivoRecordEncoder::addPicture(const QImage &picture, qint64 timeMs)
{
    if (!m_headerWritten || picture.isNull())
        return m_headerWritten;
    // Times must rise strictly for the muxer: after 100, another 100 is skipped and 101 is taken.
    // The start value of -1 lets a picture at 0 through.
    if (timeMs <= m_lastVideoMs)
        return true;
    const QImage rgb = picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    // RGB32 lies in memory as B, G, R, A on a little-endian machine. The cached scaler is reused
    // while the picture size stays the same and replaced when it changes; the output size never
    // changes, so another aspect ratio is stretched to fit.
    m_scaler = sws_getCachedContext(m_scaler, rgb.width(), rgb.height(), AV_PIX_FMT_BGRA, m_video->width,
                                    m_video->height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_scaler)
        return fail(EncoderFailure, QStringLiteral("no picture scaler"));
    // The encoder may still hold the previous picture's buffer; this gives the frame a buffer of
    // its own before it is overwritten.
    int rc = av_frame_make_writable(m_picture);
    if (rc < 0)
        return fail(EncoderFailure, QStringLiteral("picture buffer"), rc);
    const uint8_t *source[1] = {rgb.constBits()};
    const int stride[1] = {int(rgb.bytesPerLine())};
    sws_scale(m_scaler, source, stride, 0, rgb.height(), m_picture->data, m_picture->linesize);
    m_picture->pts = timeMs;
    m_lastVideoMs = timeMs;
    return encode(m_video, m_videoStream, m_picture);
}

bool KivoRecordEncoder::addAudio(const QByteArray &pcm, int sampleRate, int channels)
{
    if (!m_headerWritten)
        return false;
    if (pcm.isEmpty() || sampleRate <= 0 || channels <= 0)
        return true;
    // The converter is tied to one input format, so it is rebuilt when the rate or channel count
    // changes; the output side stays as openAudio fixed it.
    if (!m_resampler || sampleRate != m_inRate || channels != m_inChannels) {
        swr_free(&m_resampler);
        AVChannelLayout inLayout;
        av_channel_layout_default(&inLayout, channels);
        int rc = swr_alloc_set_opts2(&m_resampler, &m_audio->ch_layout, m_audio->sample_fmt, m_audio->sample_rate,
                                     &inLayout, AV_SAMPLE_FMT_S16, sampleRate, 0, nullptr);
        av_channel_layout_uninit(&inLayout);
        if (rc < 0 || swr_init(m_resampler) < 0) {
            swr_free(&m_resampler);
            return fail(EncoderFailure, QStringLiteral("no audio converter"), rc);
        }
        m_inRate = sampleRate;
        m_inChannels = channels;
    }
    // Two bytes a sample: 3840 bytes of stereo are 3840 / 4 = 960 samples per channel. A trailing
    // incomplete sample is left out.
    const int inSamples = pcm.size() / (2 * channels);
    // An upper bound that also counts what the converter still holds from earlier calls.
    const int outMax = swr_get_out_samples(m_resampler, inSamples);
    uint8_t **converted = nullptr;
    int rc = av_samples_alloc_array_and_samples(&converted, nullptr, m_audio->ch_layout.nb_channels, qMax(outMax, 1),
                                                m_audio->sample_fmt, 0);
    if (rc < 0)
        return fail(EncoderFailure, QStringLiteral("out of memory"), rc);
    const uint8_t *in[1] = {reinterpret_cast<const uint8_t *>(pcm.constData())};
    const int out = swr_convert(m_resampler, converted, outMax, in, inSamples);
    bool ok = out >= 0;
    // Zero samples out is no error: the converter has kept the input for the next call.
    if (out > 0)
        ok = av_audio_fifo_write(m_fifo, reinterpret_cast<void **>(converted), out) == out;
    // All channels share one allocation that starts at the first pointer, so it is freed first and
    // the pointer array after it.
    av_freep(&converted[0]);
    av_freep(&converted);
    if (!ok)
        return fail(EncoderFailure, QStringLiteral("audio conversion failed"));
    return encodeAudioFrames(false);
}

// Encodes whole frames and leaves the rest queued unless flushing. With 2500 samples and frames of
// 1024, two frames go out at times 0 and 1024 and 452 samples wait; a flush sends them at 2048
// with 572 samples of silence.
bool KivoRecordEncoder::encodeAudioFrames(bool flush)
{
    const int frameSize = m_audio->frame_size;
    while (av_audio_fifo_size(m_fifo) >= frameSize || (flush && av_audio_fifo_size(m_fifo) > 0)) {
        int rc = av_frame_make_writable(m_samples);
        if (rc < 0)
            return fail(EncoderFailure, QStringLiteral("sample buffer"), rc);
        const int take = qMin(frameSize, av_audio_fifo_size(m_fifo));
        if (take < frameSize) {
            // The last, short frame is filled up with silence.
            av_samples_set_silence(m_samples->data, take, frameSize - take, m_audio->ch_layout.nb_channels,
                                   m_audio->sample_fmt);
        }
        if (av_audio_fifo_read(m_fifo, reinterpret_cast<void **>(m_samples->data), take) != take)
            return fail(EncoderFailure, QStringLiteral("audio buffer"));
        m_samples->pts = m_audioSamples;
        m_audioSamples += frameSize;
        // After a write failure the queue is already freed, so the loop condition must not be
        // reached again.
        if (!encode(m_audio, m_audioStream, m_samples))
            return false;
    }
    return true;
}

bool KivoRecordEncoder::finish()
{
    if (!m_headerWritten)
        return false;
    // A failure to write on the way closes the file: nothing after it is tried.
    bool ok = encodeAudioFrames(true);
    // The call stands before "&& ok" so that both encoders are drained even when an earlier step
    // failed. An encoder failure makes the result false but still lets the trailer be written.
    if (m_headerWritten)
        ok = encode(m_video, m_videoStream, nullptr) && ok;
    if (m_headerWritten)
        ok = encode(m_audio, m_audioStream, nullptr) && ok;
    if (!m_headerWritten)
        return false;
    const int rc = av_write_trailer(m_format);
    if (rc < 0)
        ok = fail(WriteFailure, QStringLiteral("cannot write the trailer"), rc);
    if (!m_headerWritten)
        return false;
    // The last buffered bytes go out here, so a full disk can still show at this point. The
    // pointer is cleared, which keeps close() from closing the file twice.
    const int closed = avio_closep(&m_format->pb);
    if (closed < 0)
        ok = fail(WriteFailure, QStringLiteral("cannot close the file"), closed);
    m_headerWritten = false;
    close();
    return ok;
}

// Can be called in any state and repeatedly, since each pointer is null after it is freed.
// m_failure and m_error are kept so that the caller can still read the reason.
void KivoRecordEncoder::close()
{
    // Freeing the format context does not close its file, so this has to happen while m_format
    // still exists.
    if (m_format && m_format->pb)
        avio_closep(&m_format->pb);
    avcodec_free_context(&m_video);
    avcodec_free_context(&m_audio);
    av_frame_free(&m_picture);
    av_frame_free(&m_samples);
    av_packet_free(&m_packet);
    if (m_fifo) {
        av_audio_fifo_free(m_fifo);
        m_fifo = nullptr;
    }
    sws_freeContext(m_scaler);
    m_scaler = nullptr;
    swr_free(&m_resampler);
    avformat_free_context(m_format);
    m_format = nullptr;
    m_videoStream = nullptr;
    m_audioStream = nullptr;
    m_headerWritten = false;
    m_lastVideoMs = -1;
    m_audioSamples = 0;
    m_inRate = 0;
    m_inChannels = 0;
}
