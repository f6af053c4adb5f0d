/*
 * Drives a QMediaPlayer and translates what it reports into the codes of KivoMediaDecoder, so that
 * listeners need not know Qt's enums. Calls go straight to the player; its signals come back
 * through stateOf(), statusOf() and errorOf(), or unchanged where they carry plain values, and
 * pictures come by way of the video surface.
 */
#include "platform/kivomediaqt/kivoqtmediadecoder.h"

#include "platform/kivomediaqt/kivovideoframesurface.h"

#include <QMediaPlayer>
#include <QUrl>

namespace {
int stateOf(QMediaPlayer::State state)
{
    switch (state) {
    case QMediaPlayer::PlayingState:
        return KivoMediaDecoder::Playing;
    case QMediaPlayer::PausedState:
        return KivoMediaDecoder::Paused;
    case QMediaPlayer::StoppedState:
        break;
    }
    return KivoMediaDecoder::Stopped;
}

int statusOf(QMediaPlayer::MediaStatus status)
{
    switch (status) {
    case QMediaPlayer::LoadedMedia:
        return KivoMediaDecoder::Loaded;
    case QMediaPlayer::EndOfMedia:
        return KivoMediaDecoder::EndOfMedia;
    case QMediaPlayer::InvalidMedia:
        return KivoMediaDecoder::InvalidMedia;
    // Loading, buffering, stalled and the like all end here, so OtherStatus can be told several
    // times in a row.
    default:
        return KivoMediaDecoder::OtherStatus;
    }
}

int errorOf(QMediaPlayer::Error error)
{
    switch (error) {
    case QMediaPlayer::ResourceError:
        return KivoMediaDecoder::ResourceError;
    case QMediaPlayer::FormatError:
        return KivoMediaDecoder::FormatError;
    case QMediaPlayer::AccessDeniedError:
        return KivoMediaDecoder::AccessDeniedError;
    case QMediaPlayer::NetworkError:
    case QMediaPlayer::ServiceMissingError:
    case QMediaPlayer::MediaIsPlaylist:
        // Three causes share one code: a network error, a missing playback service and a playlist
        // in place of a media file.
        return KivoMediaDecoder::UnsupportedError;
    case QMediaPlayer::NoError:
        break;
    }
    // NoError lands here too, so this is to be called for a reported error, not to ask whether
    // there is one.
    return KivoMediaDecoder::OtherError;
}
} // namespace

KivoQtMediaDecoder::KivoQtMediaDecoder(QObject *parent)
    : KivoMediaDecoder(parent)
{
    // The flag asks Qt for a playback service that can draw on a surface.
    m_player = new QMediaPlayer(this, QMediaPlayer::VideoSurface);
    auto *surface = new KivoVideoFrameSurface(this);
    m_player->setVideoOutput(surface);
    // Not forced to be direct as in KivoQtCameraCapture: a picture presented on another thread is
    // queued to the thread of this object.
    connect(surface, &KivoVideoFrameSurface::frameReady, this, &KivoMediaDecoder::frameReady);
    connect(m_player, &QMediaPlayer::stateChanged, this,
            [this](QMediaPlayer::State state) { emit stateChanged(stateOf(state)); });
    connect(m_player, &QMediaPlayer::durationChanged, this, &KivoMediaDecoder::durationChanged);
    connect(m_player, &QMediaPlayer::positionChanged, this, &KivoMediaDecoder::positionChanged);
    connect(m_player, &QMediaPlayer::videoAvailableChanged, this, &KivoMediaDecoder::videoAvailableChanged);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) { emit statusChanged(statusOf(status)); });
    connect(m_player, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), this,
            [this](QMediaPlayer::Error error) { emit failed(errorOf(error)); });
}

KivoQtMediaDecoder::~KivoQtMediaDecoder()
{
    // The player goes before the surface it draws on.
    m_player->stop();
    // The connections still stand at this point, so listeners can hear the player stop while the
    // decoder is being destroyed.
    delete m_player;
}

bool KivoQtMediaDecoder::isAvailable() const
{
    return m_player->isAvailable();
}

void KivoQtMediaDecoder::setSource(const QString &path)
{
    // An empty path unloads the current media. fromLocalFile() escapes what has a meaning in URLs,
    // so a file named "a#1.mp4" is not cut at the "#".
    m_player->setMedia(path.isEmpty() ? QMediaContent() : QMediaContent(QUrl::fromLocalFile(path)));
}

void KivoQtMediaDecoder::play()
{
    m_player->play();
}

void KivoQtMediaDecoder::pause()
{
    m_player->pause();
}

void KivoQtMediaDecoder::stop()
{
    m_player->stop();
}

void KivoQtMediaDecoder::setPosition(qint64 ms)
{
    m_player->setPosition(ms);
}

void KivoQtMediaDecoder::setVolume(int volume)
{
    // Qt takes 0 to 100 and clamps values outside.
    m_player->setVolume(volume);
}

void KivoQtMediaDecoder::setNotifyInterval(int ms)
{
    // Sets how often positionChanged comes during playback, in milliseconds.
    m_player->setNotifyInterval(ms);
}
