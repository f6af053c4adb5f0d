#pragma once
// One media stream of the room: a member's camera stream (main) or sharing stream
// (auxiliary: screen share or media file), or the local preview.
//
// Threads: frameAvailable is emitted on the thread that produced the frame (capture, decoder
// or network thread), once per frame. A receiver on another thread takes it with a direct
// connection, keeps the latest frame only and hands that over queued (the video sources'
// KivoFrameMailbox does both); latestFrame() may also be read at paint time. Never connect it
// automatic or queued to a GUI object: every frame would wait in the event queue, and a busy
// GUI thread would fall behind the stream. Every other signal comes on the GUI thread, after
// the call that caused it has returned.
//
// Switches (the engine's names for them):
//   setVideoActive(bool)     video capture (own streams) / pull video (received streams)
//   setAudioActive(bool)     audio capture (own streams) / pull audio (received streams)
//   enablePlay(bool)         the stream on or off; false stops it (play state 0). A stream
//                            that plays or is being started is not started again; a start
//                            stopped again before it went through announces nothing.
//   enablePublishVideo(bool) the own video goes out to the room (the preview keeps running)

#include "platform/kivoroomengine/kivomediatypes.h"

#include <QImage>
#include <QObject>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QVariantMap>
#include <QVector>
#include <QPair>
#include <QPoint>
#include <QRect>

class KivoStreamModelQtPrivate;

class KivoStreamModelQt : public QObject
{
    Q_OBJECT
public:
    // Keys of the quality details (qualityDetailUpdated / qualityDetails).
    static const QString kStreamQualityPkgLostRate;      // double, percent
    static const QString kStreamQualityRtt;              // int, ms
    static const QString kStreamQualityAudioFramerate;   // double
    static const QString kStreamQualityAudioBitrate;     // double, kb/s
    static const QString kStreamQualityVideoWidth;       // int
    static const QString kStreamQualityVideoHeight;      // int
    static const QString kStreamQualityVideoFramerate;   // double
    static const QString kStreamQualityVideoBitrate;     // double, kb/s
    static const QString kStreamQualityLevel;            // int, 0 best .. 3 worst
    static const QString kStreamQualityDelay;            // int, ms
    static const QString kStreamQualityDelayPeerToPeer;  // int, ms

    // What feeds a stream in the embedded engine.
    enum class Kind {
        Remote,      // a member's stream: frames come from the room (or the test face)
        OwnMain,     // the own camera stream: the camera or the test picture
        OwnAux,      // the own sharing stream: screen capture or media-file frames
        Preview,     // the local preview: same source as the own camera stream
    };

    KivoStreamModelQt(const QString &streamId, const QString &userId, const QString &userName,
                      bool mainStream, Kind kind, QObject *parent = nullptr);
    ~KivoStreamModelQt() override;

    QString id() const;
    QString userId() const;
    QString userName() const;
    bool isMainStream() const;
    Kind kind() const;
    // Current video size: the size of the last frame (the stream's own size where the frame was
    // made at another), else the configured resolution.
    QSize videoSize() const;

    // 0 not playing, 1 starting, 2 plays; other values come from the room (test face).
    virtual int playState() const;
    // Sending/receiving state of the stream; 0 and 1 mean "not yet established".
    virtual int streamState() const;
    virtual bool isVideoActive() const;
    virtual void setVideoActive(bool active);
    virtual bool isAudioActive() const;
    virtual void setAudioActive(bool active);
    virtual void enablePlay(bool play);
    virtual void setExtendLayer(bool extendLayer);
    bool isExtendLayer() const;
    virtual void enablePublishVideo(bool publish);
    bool isPublishVideoEnabled() const;

    // Publish parameters (kKivoStream* keys); only known keys are taken.
    virtual void setStreamParams(const QVariantMap &params);
    QVariantMap streamParams() const;
    // Commits the parameters given before (screen share: after a new target).
    virtual void commitStreamParams(bool commit);
    // Scalable video coding of the own sharing stream.
    virtual void enableSVC(bool enable);
    bool isSVCEnabled() const;

    // Current sound level 0..100; aboveThreshold tells whether it counts as speaking.
    virtual int soundLevel(bool &aboveThreshold) const;
    int soundLevel() const;

    int quality() const;
    QVariantMap qualityDetails() const;
    void clearNetworkQualityCount();
    void ignoreQualityUpdatedSignal(bool ignore);
    bool isQualityUpdatedSignalIgnored() const;

    // The latest frame delivered (null before the first one).
    QImage latestFrame() const;
    quint64 deliveredFrameCount() const;

    // ---- engine side (stream manager, room half, test face) ----
    // Hands a frame to the consumers; callable from any thread. Dropped while the stream
    // does not play or its video is not active, unless shown is set (the local preview shows
    // the camera whenever the own camera is on).
    void deliverFrame(const QImage &frame, bool shown = false);
    // A frame made at another size than the stream's own on its way (a received picture turned
    // into pixels at the size its views show it at): videoSize() gives the stream's own size.
    void deliverFrame(const QImage &frame, const QSize &streamSize);
    // The next frame delivered from this thread comes with this picture of it at the size it
    // is shown at (a test picture's): consumers that show it take it from
    // deliveredRendition() while frameAvailable is emitted.
    void offerRendition(const QImage &rendition);
    // While frameAvailable is emitted on this thread: the rendition that came with the frame,
    // else a null image.
    static QImage deliveredRendition();
    // The same for the picture at the size it is sent at (the own camera's test picture, where
    // its sender encodes at a size of its own): deliveredSentRendition() while frameAvailable is
    // emitted, else a null image.
    void offerSentRendition(const QImage &rendition);
    static QImage deliveredSentRendition();
    // The largest size, in device pixels, at which the views show the stream (GUI thread; an
    // empty size: none known), whether they show it mirrored, and the part of the picture at that
    // size they show (in the views' pixels, turned where they mirror it; an empty rectangle: all
    // of it, as where views of other sizes show it too); shownSizeChanged on a change of any.
    // A maker that can (a received picture's decoder) then makes only that part, marked so
    // (markPart).
    void setShownSize(const QSize &size, bool turned = false, const QRect &part = QRect());
    QSize shownSize() const;
    bool isShownTurned() const;
    QRect shownPart() const;
    // The shown part where the picture is not turned (the maker's own pixels): the shown part
    // turned back about the middle where the views mirror it; empty for all of it.
    QRect shownPartUnturned() const;
    // Marks `frame` as the part at `at` of a picture of the size `whole` (the part's own pixels
    // at the whole's scale); an empty whole takes the mark away.
    static void markPart(QImage &frame, const QSize &whole, const QPoint &at);
    // The size of the picture `frame` is a part of, and where it lies in it (`at`); the frame's
    // own size and (0, 0) for a whole picture.
    static QSize wholeOf(const QImage &frame, QPoint *at = nullptr);
    // The size its frames go out to the room at, where its sender encodes them at a size of its
    // own (the network's publisher of the own camera), else an empty size (GUI thread);
    // sentSizeChanged on a change.
    void setSentSize(const QSize &size);
    QSize sentSize() const;
    // Sets the sound level; emits soundLevelChanged (queued to the GUI thread).
    void updateSoundLevel(int level, bool aboveThreshold);
    void updateSoundLevel(int level);
    // Sets the play state as the room reports it; emits playStateChanged on change.
    void setPlayState(int state, int error = 0);
    void setQuality(int quality);
    void setQualityDetails(const QVariantMap &details);
    void setNetworkQuality(bool good);
    void setUserName(const QString &name);
    // Play states (state, error) that the next enablePlay(true) goes through instead of
    // 1 then 2 (test face).
    void scriptPlayStates(const QVector<QPair<int, int>> &steps);
    // Whether the engine reports statistics by itself (off once details were pushed).
    void setAutomaticQuality(bool automatic);
    // The sound level above which a member counts as speaking.
    static int speakingThreshold();

signals:
    void frameAvailable(const QImage &frame, int soundLevel, bool aboveThreshold);
    void shownSizeChanged(QSize size);
    void sentSizeChanged(QSize size);
    void qualityChanged(int quality);
    void qualityDetailUpdated(QVariantMap qualities);
    void networkQualityChanged(bool good);
    void soundLevelChanged(int soundLevel, bool aboveThreshold);
    // The room half relays these to the member (main/auxStreamPlayStateChanged).
    void playStateChanged(int state, int error);
    void videoActiveChanged(bool active);
    void audioActiveChanged(bool active);
    void streamParamsChanged(QVariantMap params);
    // The stream wants frames (play, video active) or no longer does: sources follow it.
    void producingChanged(bool producing);

protected:
    bool isProducing() const;

private:
    // ---- seam of the test face (KivoRoomEngineMediaTesting) ----
    // Sets what streamState() gives (no signal).
    void setStreamState(int state);

    void updateProducing();
    void emitQualityDetails();
    void deliver(const QImage &frame, bool shown, const QSize &streamSize);

    KivoStreamModelQtPrivate *d;
    friend class KivoStreamModelQtPrivate;
    friend class KivoRoomEngineMediaTesting;
};
