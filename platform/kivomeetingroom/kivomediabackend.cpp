#include "platform/kivomeetingroom/kivomediabackend.h"

#include "platform/kivomeetingroom/kivomediadecoder.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomoduleentry.h"

namespace {
const char *const kModule = "MeetingRoom";

// A decoder that can play nothing.
class KivoSilentDecoder : public KivoMediaDecoder
{
public:
    using KivoMediaDecoder::KivoMediaDecoder;
    bool isAvailable() const override { return false; }
    void setSource(const QString &) override {}
    void play() override {}
    void pause() override {}
    void stop() override {}
    void setPosition(qint64) override {}
    void setVolume(int) override {}
    void setNotifyInterval(int) override {}
};

// The backend of a machine without the media module: no devices, nothing plays.
class KivoNoMediaBackend : public KivoMediaBackend
{
public:
    QList<QPair<QString, QString>> cameras() override { return {}; }
    QString defaultCamera() override { return QString(); }
    QStringList audioDevices(bool) override { return {}; }
    QString defaultAudioDevice(bool) override { return QString(); }
    qint64 audioServerChanges() override { return 0; }
    KivoAudioStream *openAudio(bool, const QString &, const KivoPcmFormat &, QObject *) override { return nullptr; }
    KivoCameraCapture *openCamera(const QString &, const QSize &, int, QObject *) override { return nullptr; }
    KivoMediaDecoder *createDecoder(QObject *parent) override { return new KivoSilentDecoder(parent); }
};

} // namespace

KivoMediaBackend *KivoMediaBackend::loadBackend()
{
    QString error;
    if (auto create = reinterpret_cast<KivoMediaBackendCreate>(
            kivoModuleEntry(QStringLiteral("libKivoMediaQt.so"), KIVO_MEDIA_BACKEND_CREATE, &error))) {
        if (KivoMediaBackend *backend = create()) {
            KIVO_LOG(kModule, "[%s][%s] media backend loaded");
            return backend;
        }
    }
    KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] no media backend: %s", error.toUtf8().constData());
    return new KivoNoMediaBackend;
}

KivoMediaBackend *KivoMediaBackend::instance()
{
    // Devices are listed from the GUI thread and opened from capture threads: the first call
    // of any of them loads the module once.
    static KivoMediaBackend *const backend = loadBackend();
    return backend;
}
