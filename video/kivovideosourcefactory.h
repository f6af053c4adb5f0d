#pragma once
// The one place where the meeting's video sources are made and kept (one factory per room
// service): a camera source per member with audio or video, the screen-sharing and media-file
// sources, their seat order, the own stream's publish parameters, layer requests and reduced
// traffic. Scenes, seat pages and sharing views read its sources and follow its signals.
// GUI thread only.

#include "platform/kivoutils/kivowindowmodel.h"
#include "settings/video/kivovideosourcemodel.h"

#include <QObject>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QVariantMap>

class KivoSharingModuleWindowFactory;
class KivoVideoSourceFactoryPrivate;
class QAction;

class KivoVideoSourceFactory : public QObject
{
    Q_OBJECT

public:
    // Areas of refresh.
    enum RefreshArea { SeatArea = 0x1, ScreenSharingArea = 0x10, MediaFileArea = 0x100, AllAreas = 0x111 };

    explicit KivoVideoSourceFactory(QObject *parent);
    ~KivoVideoSourceFactory() override;

    // Creates the video-sharing window factory once and starts its post-enter initialisation;
    // initializeFinished follows.
    void initializePostEnter();
    // Turns the following of members and sharing windows on or off.
    void enable(bool enabled);
    void applySync();
    // Sorts the camera sources and emits the seat lists and the sharing sources whose content
    // changed (every list of an area when force is set); areaFlags: RefreshArea bits.
    void refresh(bool force, int areaFlags);
    // Lets the video-sharing window factory go.
    void uninitialize();

    KivoSharingModuleWindowFactory *sharingModuleWindowFactory() const;
    // A copy of the camera sources in seat order.
    videoSourceVector videoSources() const;
    VideoSourceModel queryVideoSource(const QString &id) const;
    // As queryVideoSource; onStage tells whether a sharing window shows the user.
    VideoSourceModel queryVideoSourceOfUser(const QString &userId, bool &onStage) const;
    // The sources (same order) without a member in the room or whose member is not muted; all
    // of them when all is set.
    videoSourceVector filterVideoSources(const videoSourceVector &sources, bool all) const;
    // Screen sharing: the source of a sharer; the first sharer (false when nobody shares,
    // userName then stays as it was); whether the own user shares the screen.
    VideoSourceModel queryScreenSharingVideoSource(const QString &id) const;
    bool queryScreenSharingUser(QString &userId, QString &userName) const;
    bool isSelfScreenSharing() const;
    // Writes the own screen-sharing module's content (the shared target and its size).
    void setScreenSharingVideoMetadata(int sharingTargetType, const QString &sharingTargetName, const QSize &size);

    // Media-file sharing: the source of a media window; whether a member (any member for an
    // empty id) shares a media file; how many media files are shared.
    VideoSourceModel queryMediaFileVideoSource(const QString &windowId) const;
    bool isMediaFileSharingExistsOfUser(const QString &userId) const;
    unsigned int mediaFileSharingCount() const;
    // The own media player.
    bool isMediaPlayerPlaying() const;
    bool isMediaPlayerPaused() const;
    bool toggleLocalMediaFilePlayAction();
    void enablePublishMediaFileVideo(bool enable);
    // The reduced-traffic switch shared by menus and views.
    QSharedPointer<QAction> streamEconomizeAction() const;

public slots:
    void onNeededRegisterSelfVideoParams();
    void onSelfVideoFlipedChanged(bool enabled);
    void onStreamEconomizeStateChanged(bool isStreamEconomize);

signals:
    void initializeFinished(bool succeed);
    // The seat order changed: all sources, the line seats and the stage seats.
    void refreshRequest(videoSourceVector totalSeats, videoSourceVector lineSeats, videoSourceVector stageSeats);
    void screenSharingVideoSourceRequest(VideoSourceModel videoSource, WindowModel windowModel);
    void selfScreenSharingStoppedByRemote();
    void screenSharingStopped(QString id);
    void selfScreenSharingStateChanged(QString sharingModuleId, bool begin);
    void screenSharingVideoMetadataChanged(QVariantMap videoMetadata);
    void mediaFileSharingVideoSourceRequest(videoSourceVector mediaList, QVector<WindowModel> windowList);
    void mediaFileSharingStateChanged(bool self, QString creatorName, QString moduleId, QString title, bool begin);
    void streamEconomizeStateChanged(bool isStreamEconomize);

private:
    KivoVideoSourceFactoryPrivate *d;
    friend class KivoVideoSourceFactoryPrivate;
};
