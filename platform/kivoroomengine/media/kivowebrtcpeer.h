#pragma once
// One WebRTC peer connection of the media face, made with GStreamer's webrtcbin: a publisher
// (video frames handed in, VP8 at the size, frame rate and bit rate given; the microphone or,
// without one, a test tone, Opus) or a subscriber (VP8 decoded to frames handed out, latest
// frame only; Opus to the audio output, its level handed out). A frame handed out is a picture
// of the pool all received streams share (KivoPicturePool): it stays whole while anyone holds it
// (also after the peer ended), one who paints into it while another holds it gets a copy of its
// own, and the peer keeps none of its own between frames.
//
// ICE: libnice's UPnP is switched off (a peer whose agent cannot be reached to make sure of it
// fails to start) and only the given local addresses are used (candidates
// on other addresses are neither gathered nor handed out); no STUN or TURN server, no ICE-TCP.
// Signals come on the GUI thread. The frame and level functions run on GStreamer's threads.
// Stopping (or destroying) the peer ends its pipeline; no function runs and no signal comes
// after it returned (a reply webrtcbin still owed it, such as an answer or statistics, is dropped).

#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

class KivoWebRtcPeerPrivate;

class KivoWebRtcPeer : public QObject
{
    Q_OBJECT
public:
    enum class Role { Publisher, Subscriber };
    struct Settings
    {
        QStringList localAddresses;   // the only addresses ICE uses (empty: none, no media)
        QSize videoSize{640, 360};    // publisher: the encoded size
        int framerate = 15;           // publisher
        uint bitrate = 600000;        // publisher: video bit rate, bit/s
        QString microphone;           // publisher: a sound server's capture device (empty, or no
                                      // sound server: a 440 Hz tone)
        bool audio = true;            // publisher: sends sound at all (sharing streams do not)
        QString audioSink;            // subscriber: the audio output element (empty: automatic)
        // The size a publisher encodes its pictures at.
        QSize sentVideoSize() const { return videoSize.isValid() ? videoSize : QSize(640, 360); }
    };
    // A received picture, at the size it is shown at where one is set (setFrameSize), and the
    // size it was decoded at.
    using FrameSink = std::function<void(const QImage &frame, const QSize &decoded)>;
    using LevelSink = std::function<void(int level)>; // 0..100

    KivoWebRtcPeer(Role role, const Settings &settings, QObject *parent = nullptr);
    ~KivoWebRtcPeer() override;

    // Starts GStreamer on a thread of its own (once; what peers need is loaded there too), so
    // that a later peer or available() finds it ready.
    static void prepare();
    // Whether the DTLS key that every peer of this process uses (made once, beside GStreamer's
    // start) is made; never waits.
    static bool dtlsKeyReady();
    // That key's certificate's SHA-256 fingerprint, as a peer's description gives it ("AB:CD:...");
    // waits for GStreamer and the key (empty: none).
    static QString dtlsFingerprint();
    // While GStreamer is still starting: runs `then` on the context's thread once it is (not
    // when the context is gone first) and answers true; false when it has started already.
    static bool whenPrepared(QObject *context, std::function<void()> then);
    // Whether GStreamer and the elements a peer needs are there (why not, when not); waits for
    // GStreamer's start.
    static bool available(QString *why = nullptr);
    // The libnice agents of this process that live now, and how many of them have UPnP on.
    static int iceAgents(int *withUpnp = nullptr);

    // The elements (a gst-launch description) a publisher sends its sound with, from the source
    // (the sound server's capture device `microphone`, empty: the 440 Hz tone) to the RTP
    // payloader (Opus at 48 kHz and 32 kbit/s, 20 ms frames, payload type 111); its valve "mute"
    // lets the sound through or not. The source's thread encodes each frame it makes.
    static QString sentSoundBranch(const QString &microphone);
    // The elements (a gst-launch description) a subscriber plays a received stream of the
    // media kind ("video", "audio") and encoding with: decoded video ends in the appsink
    // "frames", sound in the level "level" and then the audio sink (empty: automatic); other
    // kinds in a fakesink. Sound is decoded and played on the thread that hands the received
    // packets over.
    static QString receivedBranch(const QString &media, const QString &encoding, const QString &audioSink);

    Role role() const;
    // Builds and starts the pipeline; a publisher then offers (localDescription). False with
    // failed() when it cannot be built.
    bool start();
    void stop();
    // The other side's description ("offer" or "answer"); a subscriber answers an offer.
    void setRemoteDescription(const QString &type, const QString &sdp);
    void addRemoteCandidate(int mlineIndex, const QString &candidate);

    // Publisher: a frame to send (any thread; sampled at the encoded size and made planar in one
    // pass, KivoPackedFrame::packPlanar).
    void pushVideoFrame(const QImage &frame);
    // Publisher: whether the microphone (tone) goes out; off sends no audio at all.
    void setAudioSending(bool sending);
    bool isAudioSending() const;
    // Subscriber: where decoded frames and audio levels go (set before start()).
    void setFrameSink(FrameSink sink);
    // Subscriber: the size decoded pictures are handed over at (any thread, also while frames
    // come; the next picture has it): each is turned from the decoder's planes into pixels of
    // that size in one pass (KivoPackedFrame::unpackPlanar) on the stream's thread. An empty
    // size, or one of another shape than the picture's (beyond a pixel): the decoded size.
    // With a part (a rectangle within that size), only that part of the picture at that size is
    // made, marked as such (KivoStreamModelQt::markPart), for views that show only that part.
    void setFrameSize(const QSize &size, const QRect &part = QRect());
    void setLevelSink(LevelSink sink);

    // Asks webrtcbin for its statistics; statsReady follows with the kStreamQuality* keys
    // of KivoStreamModelQt that could be worked out (a publisher's video bit rate is that of
    // the video it sends, its audio bit rate the rest).
    void requestStats();

signals:
    void localDescription(const QString &type, const QString &sdp);
    // A local candidate, or the end of them (empty candidate).
    void localCandidate(int mlineIndex, const QString &candidate);
    void connected();
    void failed(const QString &why);
    void statsReady(const QVariantMap &quality);

private:
    std::unique_ptr<KivoWebRtcPeerPrivate> d;
    friend class KivoWebRtcPeerPrivate;
};
