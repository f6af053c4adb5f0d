#pragma once
// The streams of the room: the own camera and sharing streams, the members' streams, the
// local preview, the screen capture for the own sharing stream and the share-target
// thumbnails.
//
// Signals come on the GUI thread after the call that caused them has returned; frames come
// on the stream models (KivoStreamModelQt::frameAvailable).

#include "platform/kivoroomengine/kivomediatypes.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"

#include <QHash>
#include <QObject>
#include <QRect>
#include <QRectF>
#include <QSharedPointer>
#include <QSize>
#include <QVariantList>
#include <QVariantMap>
#include <QWindow>
#include <functional>

class KivoLocalStreamModel;
class KivoStreamManagerPrivate;
class KivoThumbnailList;

class KivoStreamManager : public QObject
{
    Q_OBJECT
public:
    explicit KivoStreamManager(QObject *parent = nullptr);
    ~KivoStreamManager() override;

    // ---- life and audio ----
    bool initialize(bool enableAudio = true, int mode = 0, bool enableVideo = true);
    void uninitialize();
    bool isInitialized() const;
    void enableLowLatency(bool enable);
    void enableAGC(bool enable);
    void enableMixSystemSound(bool enable);
    // Plays the captured microphone back on the speaker while true.
    void enableLoopback(bool enable);
    void enableTrafficStrategy(int strategy);
    void enableNoiseSuppress(bool enable);
    bool isLowLatencyEnabled() const;
    bool isAGCEnabled() const;
    bool isMixSystemSoundEnabled() const;
    bool isLoopbackEnabled() const;
    int trafficStrategy() const;
    bool isNoiseSuppressEnabled() const;

    // ---- preview and lookup ----
    // Exists as long as the manager exists.
    QSharedPointer<KivoStreamModelQt> localPreviewStream() const;
    // One slot: the last function set wins (the settings window and the camera menu both
    // set it). While it returns true the preview keeps its source running even when no
    // consumer asked for it through enablePlay.
    void setLocalPreviewNeedPresentFunc(std::function<bool()> func);
    bool localPreviewNeedPresent() const;
    // The member's main (camera) stream, or with mainStream false the auxiliary (sharing)
    // stream; null when the member has no such stream.
    QSharedPointer<KivoStreamModelQt> queryUserStream(const QString &userId, bool mainStream) const;
    QSharedPointer<KivoStreamModelQt> queryStream(const QString &streamId) const;
    QList<QSharedPointer<KivoStreamModelQt>> streams() const;
    int maxPlayStreamCount() const;
    int playingStreamCount() const;

    // ---- statics ----
    static uint calcMatchedBitrate(const QSize &resolution);
    static uint calcMatchedMediaBitrate(const QSize &resolution);
    // The size scaled down (keeping its aspect) so that its width is at most width.
    static QSize toLimitedResolution(const QSize &resolution, int width);

    // ---- screen capture into the own sharing stream ----
    bool showSourceThumbnailWindow(KivoWindowHandle handle, int mode);
    bool windowRect(KivoWindowHandle handle, QRect &rect) const;
    void setScreenCaptureBlackBar(bool enable);
    void setScreenCaptureFps(int fps);
    bool setScreenCaptureScreen(const char *utf8ScreenName);
    void setScreenCaptureRect(const QRect &globalRect);
    bool setScreenCaptureWindow(KivoWindowHandle handle);
    void setScreenCaptureWindowMode(int mode);
    void setCaptureReady(bool ready);
    bool startScreenCapture(int fps);
    void stopScreenCapture();
    bool isScreenCapturing() const;
    bool isCaptureReady() const;
    // What is captured: empty, "screen:<name>", "rect" or "window".
    QString screenCaptureTarget() const;
    QRect screenCaptureRect() const;
    int screenCaptureFps() const;
    void setExcludedWindow(WId window, bool excluded);
    void setCoverExcludedWindow(WId window, bool excluded);
    void clearAllExcludedWindow();
    QList<WId> excludedWindows() const;
    QList<WId> coverExcludedWindows() const;

    // ---- thumbnails of share targets ----
    // Entries: "thumbnail_id" (int), "handle" (qulonglong), "window_title", "isScreen" (bool),
    // "image_bits" (screens) / "icon_bits" (windows): {"width", "height", "bits" (ARGB32)}.
    QVariantList enumThumbnailWindowList();
    bool registerThumbnailWindow(unsigned int window, int thumbnailId, const QRectF &destination,
                                 const QRectF &visibleArea);
    bool updateThumbnailRect(int thumbnailId, const QRectF &destination, const QRectF &visibleArea);
    bool unRegisterThumbnailWindow(int thumbnailId);
    void connectThumbnailStatusChange();
    void disconnectThumbnailStatusChange();
    bool isThumbnailStatusConnected() const;
    // Registered thumbnails: id -> {"window", "destination", "visible_area"}.
    QHash<int, QVariantMap> registeredThumbnails() const;

    // ---- engine side (engine object, room half, test face) ----
    // The own user; own streams created later carry this name.
    void setLocalUser(const QString &userId, const QString &userName);
    QString localUserId() const;
    // Creates the stream when missing and announces it (streamAdded, streamAttachToUser).
    // Own streams (userId == local user) take the camera / capture sources; testPicture gives
    // a member's main stream a generated picture of its own, which also makes each frame at the
    // stream's shown size (its rendition), as the own camera's picture does.
    QSharedPointer<KivoStreamModelQt> attachUserStream(const QString &userId, const QString &userName,
                                                       bool mainStream, bool testPicture = false);
    void detachUserStream(const QString &userId, bool mainStream);
    void detachUserStreams(const QString &userId);
    void detachAllStreams();
    // Own camera: the device chosen (empty or the test pattern id = generated picture).
    void setCaptureCamera(const QString &cameraId);
    QString captureCamera() const;
    // Suspends / resumes what the own streams publish (engine suspend/resume).
    void setPublishingSuspended(bool suspended);
    bool isPublishingSuspended() const;

signals:
    void streamAdded(QString streamId, QString userId);
    void streamAttachToUser(QString userId);
    void streamRemoved(QString streamId, QString userId);
    void streamMediaSideInfoUpdate(QString streamId, int cmd, QString data);
    void screenCaptureWindowError(int error);
    void screenCaptureWindowStateChanged(KivoScreenCaptureWindowStatus status, KivoWindowHandle handle, QRect rect);
    void screenProcessWindowChanged(KivoScreenCaptureWindowStatus status, QVariantMap processParams);
    void dwmCompositionChanged();
    void thumbnailStatusChanged(int code, QVariantMap info);

private:
    // ---- seam of the test face (KivoRoomEngineMediaTesting) ----
    // The share targets; the face adds window sources besides the screens to it.
    KivoThumbnailList *thumbnailList() const;
    // Delivers side information of a stream (streamMediaSideInfoUpdate, queued to the GUI thread).
    void postMediaSideInfo(const QString &streamId, int cmd, const QString &data);
    // The number of streams the pages may keep playing (maxPlayStreamCount); at least 1.
    void setMaxPlayStreamCount(int count);

    KivoStreamManagerPrivate *d;
    friend class KivoStreamManagerPrivate;
    friend class KivoRoomEngineMediaTesting;
};
