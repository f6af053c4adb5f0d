// The own camera's VP8 encoder at the size and rate it is sent (640x360, 15 frames a second, the
// publisher's bit rate), on the test picture as the publisher gets it (made at the sent size and
// packed into I420 beforehand, so that only the encoder is timed), with the publisher's own
// settings and with variants of them. Each variant encodes the same frames; the passes go round
// the variants in turn (alternating, so that a change of the machine's load falls on all). Per
// variant (the median of the passes): the process CPU per frame while encoding, the bit rate of
// the stream made, and the luma PSNR of the stream decoded against the frames put in (mean and
// the worst frame), with the ratios to the publisher's settings.
//
//   build/bin/benchencoder [--frames N] [--passes N] [--variant "vp8enc properties"]...
//
// Without --variant it tries the encoder's speed, its static threshold, fewer key frames and no
// error resilience; a variant's properties are added after the publisher's own (a later
// property replaces an earlier one).

#include "platform/kivoroomengine/kivopackedframe.h"
#include "platform/kivoroomengine/kivotestpicturesource.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QStringList>
#include <QVector>

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kFps = 15;
constexpr int kBitrate = 600000;

using Frame = std::vector<uchar>;

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::vector<Frame> makeFrames(int count)
{
    std::vector<Frame> frames;
    const QDateTime start(QDate(2026, 12, 18), QTime(10, 0));
    const std::size_t luma = std::size_t(kWidth) * kHeight;
    for (int n = 0; n < count; ++n) {
        const QImage picture = KivoTestPictureSource::render(QSize(kWidth, kHeight), QStringLiteral("Alice"), quint64(n),
                                                             start.addMSecs(qint64(n) * 1000 / kFps));
        Frame frame(luma * 3 / 2);
        KivoPackedFrame::Planes planes;
        planes.data[0] = frame.data();
        planes.data[1] = frame.data() + luma;
        planes.data[2] = frame.data() + luma + luma / 4;
        planes.stride[0] = kWidth;
        planes.stride[1] = planes.stride[2] = kWidth / 2;
        KivoPackedFrame::packPlanar(picture, QSize(kWidth, kHeight), planes);
        frames.push_back(std::move(frame));
    }
    return frames;
}

// Pushes `input` through `description` (appsrc "in" ... appsink "out") and gives back what came out.
std::vector<Frame> run(const QString &description, const std::vector<Frame> &input, const char *caps,
                       double *cpuSeconds = nullptr)
{
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    if (!pipeline) {
        std::fprintf(stderr, "benchencoder: %s\n", error ? error->message : "no pipeline");
        g_clear_error(&error);
        return {};
    }
    GstElement *in = gst_bin_get_by_name(GST_BIN(pipeline), "in");
    GstElement *out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    GstCaps *inCaps = gst_caps_from_string(caps);
    g_object_set(in, "caps", inCaps, "format", GST_FORMAT_TIME, "block", TRUE, "max-bytes", guint64(0), nullptr);
    gst_caps_unref(inCaps);
    g_object_set(out, "sync", FALSE, "max-buffers", 0u, nullptr);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    std::vector<Frame> made;
    const auto take = [&made](GstSample *sample) {
        GstMapInfo map;
        GstBuffer *b = gst_sample_get_buffer(sample);
        if (gst_buffer_map(b, &map, GST_MAP_READ)) {
            made.emplace_back(map.data, map.data + map.size);
            gst_buffer_unmap(b, &map);
        }
        gst_sample_unref(sample);
    };
    const double cpuBefore = processCpuSeconds();
    for (std::size_t n = 0; n < input.size(); ++n) {
        GstBuffer *buffer = gst_buffer_new_allocate(nullptr, input[n].size(), nullptr);
        gst_buffer_fill(buffer, 0, input[n].data(), input[n].size());
        GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(n, GST_SECOND, kFps);
        GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(1, GST_SECOND, kFps);
        gst_app_src_push_buffer(GST_APP_SRC(in), buffer);
        // Taken as it comes, so that the encoder works frame by frame as the publisher's does.
        while (GstSample *sample = gst_app_sink_try_pull_sample(GST_APP_SINK(out), 0))
            take(sample);
    }
    gst_app_src_end_of_stream(GST_APP_SRC(in));
    while (GstSample *sample = gst_app_sink_pull_sample(GST_APP_SINK(out)))
        take(sample);
    if (cpuSeconds)
        *cpuSeconds = processCpuSeconds() - cpuBefore;
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(in);
    gst_object_unref(out);
    gst_object_unref(pipeline);
    return made;
}

struct Result
{
    double msPerFrame = 0;
    double kbits = 0;
    double psnr = 0;
    double worstPsnr = 0;
};

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

Result encode(const QString &properties, const std::vector<Frame> &frames)
{
    const QString caps = QStringLiteral("video/x-raw,format=I420,width=%1,height=%2,framerate=%3/1,colorimetry=bt601")
                             .arg(kWidth).arg(kHeight).arg(kFps);
    double cpu = 0;
    const std::vector<Frame> stream = run(QStringLiteral("appsrc name=in ! vp8enc %1 ! appsink name=out").arg(properties),
                                          frames, caps.toUtf8().constData(), &cpu);
    Result result;
    result.msPerFrame = 1000.0 * cpu / double(frames.size());
    double bytes = 0;
    for (const Frame &f : stream)
        bytes += double(f.size());
    result.kbits = bytes * 8 / 1000 / (double(frames.size()) / kFps);
    const std::vector<Frame> decoded = run(QStringLiteral("appsrc name=in ! vp8dec ! video/x-raw,format=I420 ! appsink name=out"),
                                           stream, QStringLiteral("video/x-vp8,width=%1,height=%2,framerate=%3/1")
                                                       .arg(kWidth).arg(kHeight).arg(kFps).toUtf8().constData());
    const std::size_t luma = std::size_t(kWidth) * kHeight;
    double sum = 0;
    result.worstPsnr = 1000;
    const std::size_t count = std::min(decoded.size(), frames.size());
    for (std::size_t n = 0; n < count; ++n) {
        double error = 0;
        for (std::size_t i = 0; i < luma && i < decoded[n].size(); ++i) {
            const double d = double(decoded[n][i]) - double(frames[n][i]);
            error += d * d;
        }
        const double psnr = error == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / (error / double(luma)));
        sum += psnr;
        result.worstPsnr = std::min(result.worstPsnr, psnr);
    }
    result.psnr = count ? sum / double(count) : 0;
    if (count != frames.size())
        std::fprintf(stderr, "benchencoder: %zu frames decoded of %zu (%s)\n", count, frames.size(), qPrintable(properties));
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    // The pictures need fonts, not a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    gst_init(&argc, &argv);
    int count = 300;
    int passes = 3;
    QStringList variants;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--frames") && i + 1 < args.size())
            count = qMax(kFps, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--passes") && i + 1 < args.size())
            passes = qMax(1, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--variant") && i + 1 < args.size())
            variants << args.at(++i);
    }
    if (variants.isEmpty())
        variants = QStringList{QStringLiteral("cpu-used=12"), QStringLiteral("cpu-used=16"),
                               QStringLiteral("static-threshold=100"), QStringLiteral("keyframe-max-dist=300"),
                               QStringLiteral("error-resilient=default")};
    // The publisher's own settings (KivoWebRtcPeer) first.
    const QString own = QStringLiteral("deadline=1 cpu-used=8 end-usage=cbr target-bitrate=%1 keyframe-max-dist=%2"
                                       " error-resilient=partitions")
                            .arg(kBitrate).arg(kFps * 2);
    variants.prepend(QString());
    const std::vector<Frame> frames = makeFrames(count);
    QVector<QVector<Result>> results(variants.size());
    for (int pass = 0; pass < passes; ++pass)
        for (int v = 0; v < variants.size(); ++v)
            results[v].append(encode(own + QLatin1Char(' ') + variants.at(v), frames));
    std::printf("benchencoder: %d frames of %dx%d at %d fps, %d passes (medians)\n", count, kWidth, kHeight, kFps, passes);
    std::printf("%-56s %9s %7s %9s %7s %9s %9s\n", "variant", "ms/frame", "ratio", "kbit/s", "ratio", "PSNR dB", "worst dB");
    Result base;
    for (int v = 0; v < variants.size(); ++v) {
        Result r;
        QVector<double> ms, kbits, psnr, worst;
        for (const Result &p : qAsConst(results[v])) {
            ms << p.msPerFrame;
            kbits << p.kbits;
            psnr << p.psnr;
            worst << p.worstPsnr;
        }
        r = {median(ms), median(kbits), median(psnr), median(worst)};
        if (v == 0)
            base = r;
        std::printf("%-56s %9.2f %6.2fx %9.0f %6.2fx %9.2f %9.2f\n",
                    v == 0 ? "the publisher's own" : qPrintable(variants.at(v)), r.msPerFrame,
                    r.msPerFrame / qMax(1e-9, base.msPerFrame), r.kbits, r.kbits / qMax(1e-9, base.kbits), r.psnr,
                    r.worstPsnr);
    }
    return 0;
}
