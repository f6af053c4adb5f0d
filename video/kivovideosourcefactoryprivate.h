#pragma once
// State of the video source factory and the handlers of the room's member, stream, window,
// media-player and device events.

#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "platform/kivoutils/kivowindowmodel.h"
#include "settings/video/kivovideosourcemodel.h"

#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>
#include <QVector>

#include <functional>

class KivoSharingModuleWindowFactory;
class KivoVideoSourceFactory;
class QAction;
class QTimerEvent;

class KivoVideoSourceFactoryPrivate : public QObject
{
    Q_OBJECT

public:
    explicit KivoVideoSourceFactoryPrivate(KivoVideoSourceFactory *factory);
    ~KivoVideoSourceFactoryPrivate() override;

    // The seat order key of a source: its "role_weight" property OR its weight.
    static quint64 seatOrderKey(const VideoSourceModel &source);
    // "[id|name]" for each source, in order.
    static QString seatsKey(const videoSourceVector &sources);

    // Camera sources.
    bool addVideoSource(UserModel member);
    bool removeVideoSource(const QString &userId);
    void setVideoSourcePresentState(int kind, VideoSourceModel source, int playState, bool isSelf);
    // Begins (play true) or ends pulling the member's main stream unless it already is so.
    void followMainStream(const UserModel &user, bool play);

    // Own stream, layers.
    void checkIfTooMuchVideoCount();
    QVariantMap packSelfVideoParams();
    void applyExtendLayer(const QString &userId, bool extendLayer, bool mainStream);

    // Sharing sources.
    bool addScreenSharingVideoSource(UserModel member, SharingModuleModel module);
    bool removeScreenSharingVideoSource(const QString &userId);
    bool addMediaSharingVideoSource(UserModel member, SharingModuleModel module);
    bool removeMediaSharingVideoSource(const QString &userId);
    // The last source of the list with that id, or null.
    static VideoSourceModel findSource(const videoSourceVector &sources, const QString &id);
    // The content parser ("video_metadata") and the extra-info parser ("sharing_params").
    static void installModuleParsers(const SharingModuleModel &module);
    // Writes the own player's state and position into the own media module's reserved value.
    void sendLocalMediaModuleReserved();

    bool enabled = false;
    KivoSharingModuleWindowFactory *videoSharingWindowFactory = nullptr;
    videoSourceVector cameraSources;
    std::function<bool(const VideoSourceModel &, const VideoSourceModel &)> orderComparator;
    bool smallEncodedResolution = false;
    videoSourceVector screenSharingSources;
    videoSourceVector mediaFileSources;
    QSharedPointer<QAction> mediaPlayAction;
    QSharedPointer<QAction> mediaRepeatAction;
    QSharedPointer<QAction> mediaVolumeAction;
    QSharedPointer<QAction> mediaPosAction;
    QSharedPointer<QAction> mediaDurationAction;
    QSharedPointer<QAction> mediaFullscreenAction;
    QSharedPointer<QAction> streamEconomizeAction;
    QVector<QMetaObject::Connection> memberConnections;
    QString lineSeatsKey;
    QString stageSeatsKey;
    QString screenSharingKey;
    QString mediaSharingKey;
    QSet<QString> ignoredStreamIds;
    bool localMediaPlaying = false;
    int reservedTimerId = 0;
    QMap<QString, QPair<bool, bool>> pendingLayerRequests;
    KivoVideoSourceFactory *q;
    // The connections made by enable(true) that enable(false) takes down again.
    QVector<QMetaObject::Connection> enableConnections;

protected:
    void timerEvent(QTimerEvent *event) override;

public slots:
    void onMemberListUpdated();
    void onMemberMainStreamPlayStateChanged(UserModel user, int state, int errorCode);
    void onMemberAuxStreamPlayStateChanged(UserModel user, int state, int errorCode);
    void onMemberAVStateChanged(UserModel user, bool avAvailable);
    void onMemberVideoStateChanged(UserModel user, bool available);
    void onMemberRoleChanged(UserModel user, int role);
    void onSharingVideoWindowAdded(uint createSeq, WindowModel window);
    void onSharingVideoWindowRemoved(uint destroySeq, QString userId, WindowModel window);
    void onSharingVideoWindowUpdated(WindowModel window);
    void onScreenSharingContentChanged(SharingModuleModel screenSharingModel, QString content);
    void onMediaSharingReservedChanged(SharingModuleModel mediaSharingModel, uint reserved);
    void onMediaSideInfoUpdated(QString streamId, int cmd, QString data);
    void onStreamAdded(QString streamId, QString userId);
    void onMediaPlayStateChanged(int state);
    void onMediaCurrentDurationChanged(QString path, long total, long current);
    void onDeviceError(QString device, int errorCode);
    void onVideoSourceLayerChangeRequsted(bool extendLayer);
    void onMediaPlayActionToggled(bool checked);
    void onMediaRepeatActionToggled(bool checked);
    void onMediaVolumeValueChanged();
    void onMediaProgressValueChanged();
    void onStreamEconomizeTrigger(bool checked);
};
