#pragma once
// Plays a local media file for sharing it: its frames go to the own sharing stream while
// publishing is on; state and position are reported on the GUI thread.
//
// Positions and durations are in milliseconds.
// Play states: 0 idle, 1 stopped, 2 playing, 3 paused. playStateAndCurrentDuration packs
// the state into bits 24..31 and the position (ms, 24 bits) into bits 0..23.
// Errors (playError): -1 file, -2 path, -3 codec, -4 stream not supported, -5 demux,
// -6 silent.

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <functional>

class KivoMediaPlayerPrivate;
class KivoStreamManager;

class KivoMediaPlayer : public QObject
{
    Q_OBJECT
public:
    using Completion = std::function<void(int error)>;

    static constexpr int kStateIdle = 0;
    static constexpr int kStateStopped = 1;
    static constexpr int kStatePlaying = 2;
    static constexpr int kStatePaused = 3;

    explicit KivoMediaPlayer(QObject *parent = nullptr);
    ~KivoMediaPlayer() override;

    // The stream manager whose own sharing stream takes the published frames.
    void setStreamManager(KivoStreamManager *manager);
    // Makes the player ready; the decoder of the media backend (and the media library behind it)
    // is made only with the first file loaded, so that a meeting that shares no file never starts
    // it.
    bool initialize();
    bool isInitialized() const;

    // Loads path (empty: unloads); autoPlay starts it once loaded.
    void reset(const QString &path, bool autoPlay);
    // Starts the loaded file; with a stream manager and an own user it first makes the own
    // sharing stream (not playing yet) when it is missing.
    void start(Completion completion = nullptr);
    void pause(Completion completion = nullptr);
    void resume(Completion completion = nullptr);
    void stop(Completion completion = nullptr);
    void seek(int positionMs);
    void setVolume(int volume);
    int volume() const;

    int playState() const;
    quint32 playStateAndCurrentDuration() const;
    QImage firstFrame() const;
    QSize resolution() const;
    // ms
    qint64 duration() const;
    qint64 currentDuration() const;
    QString currentMediaFileName() const;
    QString currentMediaFilePath() const;
    bool isCurrentMediaFileAudioOnly() const;

    void setMediaSideInfoParam(const QString &key, quint64 value);
    void enableMediaSideInfoSync(bool enable);
    void enablePublishMediaFileVideoData(bool enable);
    bool isPublishMediaFileVideoDataEnabled() const;
    bool isMediaSideInfoSyncEnabled() const;
    // The side information the player last sent with its stream ({"module_id", "reserved"}).
    QString lastMediaSideInfo() const;

signals:
    void playStateChanged(int state);
    void currentDurationChanged(QString path, long total, long current);
    void playError(QString path, int error);

private:
    // Starts or resumes the loaded file.
    void play(Completion completion);

    // ---- seam of the test face (KivoRoomEngineMediaTesting) ----
    void injectPlayState(int state);
    void injectDuration(qint64 total, qint64 current);
    void injectError(int error);

    KivoMediaPlayerPrivate *d;
    friend class KivoMediaPlayerPrivate;
    friend class KivoRoomEngineMediaTesting;
};
