#pragma once
// The floor the media benches hold the client's receiving against: one member's camera feed
// received from Janus with GStreamer alone. Signalling through a KivoJanusSession, a webrtcbin
// whose received streams go through the same elements as the client's subscriber
// (KivoWebRtcPeer::receivedBranch), each decoded frame pulled from the appsink and let go at
// once: no copy, no stream, nothing kept. ICE as the client's (only the session's own address,
// libnice's UPnP off through the hook KivoWebRtcPeer installs: KivoWebRtcPeer::available() is
// called first). It joins the room as a participant of its own (publishing nothing) for the
// private id the room asks its subscribers for. A refused subscription (the feed not yet published) is tried again every
// half second. Lives on the GUI thread; frames() is read from any thread.

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <atomic>

class KivoJanusSession;
class QTimer;
typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;
typedef struct _GstPromise GstPromise;

class KivoBenchBareReceiver : public QObject
{
    Q_OBJECT
public:
    KivoBenchBareReceiver(KivoJanusSession *session, qint64 room, const QString &token, qint64 feed,
                          const QString &audioSink, QObject *parent = nullptr);
    ~KivoBenchBareReceiver() override;

    // Asks for the feed (once the session is ready).
    void start();
    quint64 frames() const { return m_frames; }

private:
    void subscribe();
    void retryLater();
    bool build(const QJsonObject &offer);
    void onHandleEvent(qint64 handle, const QString &kind, const QJsonObject &data);
    void onPadAdded(GstPad *pad);
    void onOfferSet();
    void onAnswer(GstPromise *promise);

    KivoJanusSession *m_session;
    qint64 m_room;
    QString m_token; // a secret
    qint64 m_feed;
    QString m_audioSink;
    QString m_localAddress;
    qint64 m_participant = 0; // the handle that joined the room as a participant
    qint64 m_privateId = 0;
    qint64 m_handle = 0;
    GstElement *m_pipeline = nullptr;
    GstElement *m_webrtc = nullptr;
    QTimer *m_retry;
    std::atomic<quint64> m_frames{0};
};
