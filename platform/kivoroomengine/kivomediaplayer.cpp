#include "platform/kivoroomengine/kivomediaplayer.h"

#include "platform/kivomeetingroom/kivomediabackend.h"
#include "platform/kivomeetingroom/kivomediadecoder.h"
#include "platform/kivoroomengine/kivomediajournal.h"
#include "platform/kivoroomengine/kivoroomoperations.h"
#include "platform/kivoroomengine/kivomediatypes.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivotimescale.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

namespace {
constexpr int kSideInfoIntervalMs = 1000;
constexpr int kPositionIntervalMs = 200;
} // namespace

class KivoMediaPlayerPrivate
{
public:
    explicit KivoMediaPlayerPrivate(KivoMediaPlayer *q)
        : q(q)
    {
    }

    // The decoder, made with the first file loaded.
    KivoMediaDecoder *decoder();
    void setState(int state);
    void complete(const KivoMediaPlayer::Completion &completion, int error);
    void fail(int error);
    void sendSideInfo();
    int mapError(int error) const;

    KivoMediaPlayer *q;
    QPointer<KivoStreamManager> streams;
    KivoMediaDecoder *player = nullptr;
    QTimer *sideInfoTimer = nullptr;
    bool initialized = false;
    QString path;
    int state = KivoMediaPlayer::kStateIdle;
    bool autoPlay = false;
    QImage firstFrame;
    QSize resolution;
    qint64 duration = 0;
    qint64 position = 0;
    int volume = 100;
    bool publish = false;
    bool sideInfoSync = false;
    QVariantMap sideInfoParams;
    QString lastSideInfo;
    bool videoAvailable = false;
};

void KivoMediaPlayerPrivate::setState(int newState)
{
    if (state == newState)
        return;
    state = newState;
    KIVO_LOG("RoomEngine", "[%s][%s] media play state: %d", newState);
    emit q->playStateChanged(newState);
    sendSideInfo();
}

void KivoMediaPlayerPrivate::complete(const KivoMediaPlayer::Completion &completion, int error)
{
    if (!completion)
        return;
    QTimer::singleShot(0, q, [completion, error] { completion(error); });
}

void KivoMediaPlayerPrivate::fail(int error)
{
    KIVO_LOG_WARN("RoomEngine", "[WARN][%s][%s] media play error: %d, path: %s", error, qUtf8Printable(path));
    const QString failedPath = path;
    QPointer<KivoMediaPlayer> guard(q);
    QMetaObject::invokeMethod(q, [guard, failedPath, error] {
        if (guard)
            emit guard->playError(failedPath, error);
    }, Qt::QueuedConnection);
}

int KivoMediaPlayerPrivate::mapError(int error) const
{
    switch (error) {
    case KivoMediaDecoder::ResourceError:
        return QFileInfo::exists(path) ? kKivoMediaErrorDemux : kKivoMediaErrorFile;
    case KivoMediaDecoder::FormatError:
        return kKivoMediaErrorCodec;
    case KivoMediaDecoder::AccessDeniedError:
        return kKivoMediaErrorPath;
    case KivoMediaDecoder::UnsupportedError:
        return kKivoMediaErrorStreamNotSupported;
    default:
        break;
    }
    return kKivoMediaErrorDemux;
}

void KivoMediaPlayerPrivate::sendSideInfo()
{
    if (!sideInfoSync || path.isEmpty())
        return;
    QJsonObject info;
    info.insert(QStringLiteral("module_id"), QString::number(sideInfoParams.value(QStringLiteral("module_id")).toULongLong()));
    info.insert(QStringLiteral("reserved"), double(q->playStateAndCurrentDuration()));
    lastSideInfo = QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact));
}

KivoMediaDecoder *KivoMediaPlayerPrivate::decoder()
{
    if (player)
        return player;
    KIVO_LOG("RoomEngine", "[%s][%s] media file decoder made");
    player = KivoMediaBackend::instance()->createDecoder(q);
    player->setNotifyInterval(kPositionIntervalMs);
    player->setVolume(volume);
    KivoMediaPlayerPrivate *const d = this;
    QObject::connect(player, &KivoMediaDecoder::frameReady, q, [d](const QImage &frame) {
        if (d->firstFrame.isNull())
            d->firstFrame = frame;
        d->resolution = frame.size();
        if (!d->publish || !d->streams)
            return;
        const QString self = d->streams->localUserId();
        if (self.isEmpty())
            return;
        auto aux = d->streams->queryUserStream(self, false);
        if (!aux)
            aux = d->streams->attachUserStream(self, QString(), false);
        if (aux->playState() != 2)
            aux->enablePlay(true);
        aux->deliverFrame(frame);
    });
    QObject::connect(player, &KivoMediaDecoder::stateChanged, q, [d](int state) {
        switch (state) {
        case KivoMediaDecoder::Playing:
            d->setState(KivoMediaPlayer::kStatePlaying);
            break;
        case KivoMediaDecoder::Paused:
            d->setState(KivoMediaPlayer::kStatePaused);
            break;
        default:
            d->setState(d->path.isEmpty() ? KivoMediaPlayer::kStateIdle : KivoMediaPlayer::kStateStopped);
            break;
        }
    });
    QObject::connect(player, &KivoMediaDecoder::durationChanged, q, [d](qint64 duration) {
        d->duration = duration;
        emit d->q->currentDurationChanged(d->path, long(d->duration), long(d->position));
    });
    QObject::connect(player, &KivoMediaDecoder::positionChanged, q, [d](qint64 position) {
        d->position = position;
        emit d->q->currentDurationChanged(d->path, long(d->duration), long(d->position));
    });
    QObject::connect(player, &KivoMediaDecoder::videoAvailableChanged, q, [d](bool available) {
        d->videoAvailable = available;
    });
    QObject::connect(player, &KivoMediaDecoder::statusChanged, q, [d](int status) {
        if (status == KivoMediaDecoder::EndOfMedia) {
            d->position = d->duration;
            emit d->q->currentDurationChanged(d->path, long(d->duration), long(d->position));
            d->setState(KivoMediaPlayer::kStateStopped);
        } else if (status == KivoMediaDecoder::InvalidMedia) {
            d->fail(kKivoMediaErrorDemux);
        } else if (status == KivoMediaDecoder::Loaded && d->autoPlay) {
            d->autoPlay = false;
            d->player->play();
        }
    });
    QObject::connect(player, &KivoMediaDecoder::failed, q, [d](int error) { d->fail(d->mapError(error)); });
    return player;
}

KivoMediaPlayer::KivoMediaPlayer(QObject *parent)
    : QObject(parent)
    , d(new KivoMediaPlayerPrivate(this))
{
    d->sideInfoTimer = new QTimer(this);
    connect(d->sideInfoTimer, &QTimer::timeout, this, [this] { d->sendSideInfo(); });
}

KivoMediaPlayer::~KivoMediaPlayer()
{
    if (d->player)
        d->player->stop();
    delete d;
}

void KivoMediaPlayer::setStreamManager(KivoStreamManager *manager) { d->streams = manager; }

bool KivoMediaPlayer::initialize()
{
    // The decoder, and the media library behind it, comes with the first file loaded.
    d->initialized = true;
    return true;
}

bool KivoMediaPlayer::isInitialized() const { return d->initialized; }

void KivoMediaPlayer::reset(const QString &path, bool autoPlay)
{
    KivoMediaJournal::record(KivoRoomOperations::PlayerReset, {path, autoPlay});
    initialize();
    KIVO_LOG("RoomEngine", "[%s][%s] path: %s, auto play: %d", qUtf8Printable(path), int(autoPlay));
    if (d->player)
        d->player->stop();
    d->firstFrame = QImage();
    d->resolution = QSize();
    d->duration = 0;
    d->position = 0;
    d->videoAvailable = false;
    d->autoPlay = false;
    d->path = path;
    if (path.isEmpty()) {
        if (d->player)
            d->player->setSource(QString());
        d->setState(kStateIdle);
        return;
    }
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        d->fail(info.exists() ? kKivoMediaErrorPath : kKivoMediaErrorFile);
        d->setState(kStateIdle);
        return;
    }
    if (!info.isReadable()) {
        d->fail(kKivoMediaErrorPath);
        d->setState(kStateIdle);
        return;
    }
    d->autoPlay = autoPlay;
    d->decoder()->setSource(info.absoluteFilePath());
    d->setState(kStateStopped);
}

void KivoMediaPlayer::start(Completion completion)
{
    KivoMediaJournal::record(KivoRoomOperations::PlayerStart);
    // The file goes out on the own sharing stream: have it ready so that its publish
    // parameters can be given before the first frame.
    if (!d->path.isEmpty() && d->streams && !d->streams->localUserId().isEmpty()
        && !d->streams->queryUserStream(d->streams->localUserId(), false))
        d->streams->attachUserStream(d->streams->localUserId(), QString(), false);
    play(std::move(completion));
}

void KivoMediaPlayer::pause(Completion completion)
{
    KivoMediaJournal::record(KivoRoomOperations::PlayerPause);
    initialize();
    if (d->path.isEmpty()) {
        d->complete(completion, kKivoMediaErrorFile);
        return;
    }
    d->decoder()->pause();
    d->complete(completion, 0);
}

void KivoMediaPlayer::resume(Completion completion)
{
    KivoMediaJournal::record(KivoRoomOperations::PlayerResume);
    play(std::move(completion));
}

void KivoMediaPlayer::play(Completion completion)
{
    initialize();
    if (d->path.isEmpty() || !d->decoder()->isAvailable()) {
        if (!d->path.isEmpty())
            d->fail(kKivoMediaErrorStreamNotSupported);
        d->complete(completion, d->path.isEmpty() ? kKivoMediaErrorFile : kKivoMediaErrorStreamNotSupported);
        return;
    }
    d->player->play();
    d->complete(completion, 0);
}

void KivoMediaPlayer::stop(Completion completion)
{
    initialize();
    if (d->player)
        d->player->stop();
    d->complete(completion, 0);
}

void KivoMediaPlayer::seek(int positionMs)
{
    KivoMediaJournal::record(KivoRoomOperations::PlayerSeek, {positionMs});
    initialize();
    if (d->path.isEmpty())
        return;
    d->decoder()->setPosition(qMax(0, positionMs));
}

void KivoMediaPlayer::setVolume(int volume)
{
    KivoMediaJournal::record(KivoRoomOperations::PlayerSetVolume, {volume});
    d->volume = qBound(0, volume, 100);
    if (d->player)
        d->player->setVolume(d->volume);
}

int KivoMediaPlayer::volume() const { return d->volume; }
int KivoMediaPlayer::playState() const { return d->state; }

quint32 KivoMediaPlayer::playStateAndCurrentDuration() const
{
    const quint32 position = quint32(qBound<qint64>(0, d->position, 0xFFFFFF));
    return (quint32(d->state & 0xFF) << 24) | position;
}

QImage KivoMediaPlayer::firstFrame() const { return d->firstFrame; }
QSize KivoMediaPlayer::resolution() const { return d->resolution; }
qint64 KivoMediaPlayer::duration() const { return d->duration; }
qint64 KivoMediaPlayer::currentDuration() const { return d->position; }
QString KivoMediaPlayer::currentMediaFilePath() const { return d->path; }

QString KivoMediaPlayer::currentMediaFileName() const
{
    return d->path.isEmpty() ? QString() : QFileInfo(d->path).fileName();
}

bool KivoMediaPlayer::isCurrentMediaFileAudioOnly() const
{
    return !d->path.isEmpty() && !d->videoAvailable && d->firstFrame.isNull();
}

void KivoMediaPlayer::setMediaSideInfoParam(const QString &key, quint64 value)
{
    d->sideInfoParams.insert(key, value);
}

void KivoMediaPlayer::enableMediaSideInfoSync(bool enable)
{
    d->sideInfoSync = enable;
    if (enable) {
        d->sideInfoTimer->start(kivoScaledMs(kSideInfoIntervalMs));
        d->sendSideInfo();
    } else {
        d->sideInfoTimer->stop();
    }
}

bool KivoMediaPlayer::isMediaSideInfoSyncEnabled() const { return d->sideInfoSync; }
QString KivoMediaPlayer::lastMediaSideInfo() const { return d->lastSideInfo; }

void KivoMediaPlayer::enablePublishMediaFileVideoData(bool enable)
{
    d->publish = enable;
    if (!enable && d->streams) {
        if (const auto aux = d->streams->queryUserStream(d->streams->localUserId(), false))
            aux->enablePlay(false);
    }
}

bool KivoMediaPlayer::isPublishMediaFileVideoDataEnabled() const { return d->publish; }

void KivoMediaPlayer::injectPlayState(int state)
{
    d->setState(state);
}

void KivoMediaPlayer::injectDuration(qint64 total, qint64 current)
{
    d->duration = total;
    d->position = current;
    emit currentDurationChanged(d->path, long(total), long(current));
}

void KivoMediaPlayer::injectError(int error)
{
    d->fail(error);
}
