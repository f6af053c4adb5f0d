#include "video/kivovideosourcefactoryprivate.h"

#include "app/kivoroomconfigkeys.h"
#include "platform/kivoroomengine/kivomediatypes.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/oscompat/kivolog.h"
#include "room/kivoroomaccess.h"
#include "settings/kivosettingscontroller.h"
#include "settings/kivosettingsmodel.h"
#include "video/kivoobrinsourcemodel.h"
#include "video/kivovideosourcefactory.h"

#include <QAction>
#include <QSignalBlocker>
#include <QSize>
#include <QVariant>

#include <algorithm>

namespace {
const char *const kModule = "VideoSeats";
const char *const kRoleWeightProperty = "role_weight";
const char *const kAddToMenuProperty = "add_to_menu";
const quint64 kBaseWeight = quint64(0xF00) << 32;
const QString kMuteActionName = QStringLiteral("mute");
const QString kCameraActionName = QStringLiteral("camera");
const QString kPermissionsActionName = QStringLiteral("permissions");
const QString kFullscreenActionName = QStringLiteral("fullscreen");
const int kSmallEncodePixels = 921600;

const char *flagText(bool flag)
{
    return flag ? "true" : "false";
}

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

quint64 roleWeight(int role)
{
    if (role == KivoUserRoleHost)
        return quint64(0xF0000000) << 32;
    if (role == KivoUserRoleAdministrator)
        return quint64(0xE0000000) << 32;
    return quint64(0xC0000000) << 32;
}

// Whether the seat menus list another member's camera action.
bool cameraActionInMenu(bool self, bool manager, bool on)
{
    if (self)
        return true;
    if (on)
        return manager;
    return manager && kivoRoomConfig(kKivoRoomConfigHostControlOthersCamera, false).toBool();
}
} // namespace

KivoVideoSourceFactoryPrivate::KivoVideoSourceFactoryPrivate(KivoVideoSourceFactory *factory)
    : QObject(factory)
    , mediaPlayAction(new QAction())
    , mediaRepeatAction(new QAction())
    , mediaVolumeAction(new QAction())
    , mediaPosAction(new QAction())
    , mediaDurationAction(new QAction())
    , mediaFullscreenAction(new QAction())
    , streamEconomizeAction(new QAction())
    , q(factory)
{
    orderComparator = [](const VideoSourceModel &a, const VideoSourceModel &b) {
        if (!a)
            return false;
        if (!b)
            return true;
        return seatOrderKey(a) > seatOrderKey(b);
    };
    mediaPlayAction->setCheckable(true);
    mediaRepeatAction->setCheckable(true);
    streamEconomizeAction->setCheckable(true);
    streamEconomizeAction->setChecked(false);
    connect(mediaPlayAction.data(), &QAction::toggled, this, &KivoVideoSourceFactoryPrivate::onMediaPlayActionToggled);
    connect(mediaRepeatAction.data(), &QAction::toggled, this,
            &KivoVideoSourceFactoryPrivate::onMediaRepeatActionToggled);
    connect(mediaVolumeAction.data(), &QAction::changed, this,
            &KivoVideoSourceFactoryPrivate::onMediaVolumeValueChanged);
    connect(mediaPosAction.data(), &QAction::changed, this,
            &KivoVideoSourceFactoryPrivate::onMediaProgressValueChanged);
    connect(streamEconomizeAction.data(), &QAction::triggered, this,
            &KivoVideoSourceFactoryPrivate::onStreamEconomizeTrigger);
}

KivoVideoSourceFactoryPrivate::~KivoVideoSourceFactoryPrivate()
{
    for (const QMetaObject::Connection &connection : qAsConst(memberConnections))
        disconnect(connection);
}

quint64 KivoVideoSourceFactoryPrivate::seatOrderKey(const VideoSourceModel &source)
{
    if (!source)
        return 0;
    return source->property(kRoleWeightProperty).toULongLong() | source->weight();
}

QString KivoVideoSourceFactoryPrivate::seatsKey(const videoSourceVector &sources)
{
    QString key;
    for (const VideoSourceModel &source : sources) {
        if (source)
            key += QLatin1Char('[') + source->id() + QLatin1Char('|') + source->name() + QLatin1Char(']');
        else
            key += QStringLiteral("[|]");
    }
    return key;
}

bool KivoVideoSourceFactoryPrivate::addVideoSource(UserModel member)
{
    if (!member)
        return false;
    if (member->isMuted() && !member->isVideoEnabled())
        return false;

    const bool self = member->isCurrentUser();
    const bool manager = kivoIsSelfManager();
    const QSharedPointer<QAction> mute = member->action(kKivoUserMuteAction);
    const QSharedPointer<QAction> camera = member->action(kKivoUserVideoAction);
    const QSharedPointer<QAction> permissions = member->action(kKivoUserPermissionsAction);
    if (mute)
        mute->setProperty(kAddToMenuProperty, self || manager);
    if (camera)
        camera->setProperty(kAddToMenuProperty, cameraActionInMenu(self, manager, camera->isChecked()));
    if (permissions)
        permissions->setProperty(kAddToMenuProperty, manager && !self && member->role() == KivoUserRoleAttendee);

    const quint64 weight = kBaseWeight - quint64(member->enterTime());
    bool onStage = false;
    VideoSourceModel source = q->queryVideoSourceOfUser(member->id(), onStage);
    if (source) {
        setVideoSourcePresentState(0, source, member->streamPlayState(true), self);
        source->setAction(kMuteActionName, mute);
        source->setAction(kCameraActionName, camera);
        source->setAction(kPermissionsActionName, permissions);
        source->setWeight(weight);
        // The role can change during the meeting (a new host): the seat order follows it.
        source->setProperty(kRoleWeightProperty, QVariant::fromValue<quint64>(roleWeight(member->role())));
        return true;
    }

    source = VideoSourceModel(new KivoObrinSourceModel(member->id(), member->name(), nullptr, true, true));
    source->setVideoState(1);
    source->setBackgroundIcon(QStringLiteral("camera_disabled"));
    if (QAction *close = source->closeAction())
        close->setVisible(false);
    source->setAction(kMuteActionName, mute);
    source->setAction(kCameraActionName, camera);
    source->setAction(kPermissionsActionName, permissions);
    const QSharedPointer<QAction> fullscreen = source->ensureAction(kFullscreenActionName);
    fullscreen->setObjectName(member->id());
    fullscreen->setData(false);
    source->setWeight(weight);
    source->setProperty(kRoleWeightProperty, QVariant::fromValue<quint64>(roleWeight(member->role())));
    setVideoSourcePresentState(0, source, member->streamPlayState(true), self);
    if (!self) {
        applyExtendLayer(member->id(), false, true);
        connect(source.data(), &KivoVideoSourceModel::playLayerChangeRequst, this,
                &KivoVideoSourceFactoryPrivate::onVideoSourceLayerChangeRequsted);
    }
    cameraSources.append(source);
    return true;
}

bool KivoVideoSourceFactoryPrivate::removeVideoSource(const QString &userId)
{
    for (int i = 0; i < cameraSources.size(); ++i) {
        const VideoSourceModel source = cameraSources.at(i);
        if (!source || source->id() != userId)
            continue;
        source->stopPresent();
        disconnect(source.data(), nullptr, this, nullptr);
        cameraSources.removeAt(i);
        return true;
    }
    return false;
}

void KivoVideoSourceFactoryPrivate::setVideoSourcePresentState(int kind, VideoSourceModel source, int playState,
                                                               bool isSelf)
{
    if (!source) {
        KIVO_LOG(kModule, "[%s][%s] source is null");
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] source:%s, state:%d, is self:%s, flag:%d", utf8(source->id()).constData(), playState,
             flagText(isSelf), kind);
    if (playState >= 1 && playState <= 3)
        source->startPresent();
    else
        source->stopPresent();
}

void KivoVideoSourceFactoryPrivate::checkIfTooMuchVideoCount()
{
    const UserModel self = kivoCurrentUser();
    if (!kivoRoomEngine() || !self || !self->isVideoEnabled())
        return;
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    uint count = 0;
    for (const VideoSourceModel &source : qAsConst(cameraSources)) {
        const UserModel member = room && source ? room->queryMember(source->id()) : UserModel();
        if (member && (member->isVideoEnabled() || !member->isMuted()))
            ++count;
    }
    KIVO_LOG(kModule, "[%s][%s] enabled video member count: %u", count);
    const int threshold = kivoRoomConfig(kKivoRoomConfigResolutionControlMemberCountThreshold, 7).toInt();
    bool small = smallEncodedResolution;
    if (int(count) >= threshold)
        small = true;
    else if (int(count) <= std::max(threshold - 2, 1))
        small = false;
    else
        return;
    if (small == smallEncodedResolution)
        return;
    KIVO_LOG(kModule, "[%s][%s] !!!!!! small encoded resolution flag changed from: %s to: %s",
             flagText(smallEncodedResolution), flagText(small));
    smallEncodedResolution = small;
    if (const StreamModel stream = self->stream(true)) {
        KIVO_LOG(kModule, "[%s][%s] try apply new params to self stream");
        stream->setStreamParams(packSelfVideoParams());
    }
}

QVariantMap KivoVideoSourceFactoryPrivate::packSelfVideoParams()
{
    const int defaultRow = 2;
    KivoSettingsModel *settings = kivoSettingsModel();
    const QSize capture = settings ? settings->currentCameraResolution()
                                   : kivoRoomConfigResolution(
                                         kivoRoomConfig(kKivoRoomConfigCameraResolution, defaultRow).toInt(), defaultRow);
    QSize encode = capture;
    if (smallEncodedResolution && qint64(capture.width()) * capture.height() >= kSmallEncodePixels)
        encode = QSize(qRound(capture.width() / 2.0), qRound(capture.height() / 2.0));
    const uint bitrate = KivoStreamManager::calcMatchedBitrate(encode);
    const int fps = kivoRoomConfig(kKivoRoomConfigVideoFps, 15).toInt();
    const int scaleFactor = 1;
    QVariantMap params;
    params.insert(kKivoStreamCaptureResolution, capture);
    params.insert(kKivoStreamEncodeResolution, encode);
    params.insert(kKivoStreamFramerate, fps);
    params.insert(kKivoStreamBitrate, bitrate);
    params.insert(kKivoStreamSVCScaleFactor, scaleFactor);
    KIVO_LOG(kModule, "[%s][%s] capture res: (%d * %d), encoded res: (%d * %d), bitrate: %u, svc scale factor: %d",
             capture.width(), capture.height(), encode.width(), encode.height(), bitrate, scaleFactor);
    return params;
}

void KivoVideoSourceFactoryPrivate::applyExtendLayer(const QString &userId, bool extendLayer, bool mainStream)
{
    KivoRoomEngine *engine = kivoRoomEngine();
    KivoStreamManager *streams = engine ? engine->streamManager() : nullptr;
    if (!streams)
        return;
    KIVO_LOG(kModule, "[%s][%s] user: %s extend layer: %s, main: %s", utf8(userId).constData(), flagText(extendLayer),
             flagText(mainStream));
    const StreamModel stream = streams->queryUserStream(userId, mainStream);
    if (!stream) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] target stream %s is null", utf8(userId).constData());
        pendingLayerRequests.insert(userId, qMakePair(extendLayer, mainStream));
        return;
    }
    const int state = stream->streamState();
    if (state != 0 && state != 1)
        stream->setExtendLayer(extendLayer);
}

bool KivoVideoSourceFactoryPrivate::addScreenSharingVideoSource(UserModel, SharingModuleModel)
{
    return false;
}

bool KivoVideoSourceFactoryPrivate::addMediaSharingVideoSource(UserModel, SharingModuleModel)
{
    return false;
}

void KivoVideoSourceFactoryPrivate::onMemberListUpdated()
{
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    if (!kivoRoomEngine() || !room) {
        KIVO_LOG(kModule, "[%s][%s] room service is not available");
        return;
    }
    for (const QMetaObject::Connection &connection : qAsConst(memberConnections))
        disconnect(connection);
    memberConnections.clear();
    QStringList keptIds;
    for (int i = 0; i < room->memberListCount(); ++i) {
        const UserModel member = room->memberAt(i);
        if (!member)
            continue;
        KivoUserModelQt *user = member.data();
        memberConnections.append(connect(user, &KivoUserModelQt::mainStreamPlayStateChanged, this,
                                         &KivoVideoSourceFactoryPrivate::onMemberMainStreamPlayStateChanged));
        memberConnections.append(connect(user, &KivoUserModelQt::auxStreamPlayStateChanged, this,
                                         &KivoVideoSourceFactoryPrivate::onMemberAuxStreamPlayStateChanged));
        memberConnections.append(connect(user, &KivoUserModelQt::avStateChanged, this,
                                         &KivoVideoSourceFactoryPrivate::onMemberAVStateChanged));
        memberConnections.append(connect(user, &KivoUserModelQt::videoStateChanged, this,
                                         &KivoVideoSourceFactoryPrivate::onMemberVideoStateChanged));
        memberConnections.append(connect(user, &KivoUserModelQt::roleChanged, this,
                                         &KivoVideoSourceFactoryPrivate::onMemberRoleChanged));
        if (addVideoSource(member)) {
            member->beginPlayStream(true);
            keptIds.append(member->id());
        }
        if (!member->isCurrentUser() && member->streamPlayState(false) != -1) {
            const auto hasSource = [&member](const videoSourceVector &sources) {
                return std::any_of(sources.cbegin(), sources.cend(), [&member](const VideoSourceModel &source) {
                    return source && source->id() == member->id();
                });
            };
            if (hasSource(screenSharingSources)) {
                KIVO_LOG(kModule, "[%s][%s] try play screen aux stream: %s", utf8(member->toString()).constData());
                member->beginPlayStream(false);
            }
            if (hasSource(mediaFileSources)) {
                KIVO_LOG(kModule, "[%s][%s] try play media file aux stream: %s",
                         utf8(member->toString()).constData());
                member->beginPlayStream(false);
            }
        }
    }
    for (int i = cameraSources.size() - 1; i >= 0; --i) {
        const VideoSourceModel source = cameraSources.at(i);
        if (!source || !keptIds.contains(source->id(), Qt::CaseSensitive)) {
            if (source) {
                source->stopPresent();
                disconnect(source.data(), nullptr, this, nullptr);
            }
            cameraSources.removeAt(i);
        }
    }
    if (streamEconomizeAction && streamEconomizeAction->isChecked())
        q->onStreamEconomizeStateChanged(true);
    KIVO_LOG(kModule, "[%s][%s] refresh for member list updated");
    q->refresh(false, KivoVideoSourceFactory::AllAreas);
}

void KivoVideoSourceFactoryPrivate::onMemberMainStreamPlayStateChanged(UserModel user, int state, int errorCode)
{
    if (!user) {
        KIVO_LOG(kModule, "[%s][%s] user = null, state: %d, error: %d", state, errorCode);
        return;
    }
    const VideoSourceModel source = q->queryVideoSource(user->id());
    if (!source) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] video source = null, user: %s, state: %d, error: %d",
                       utf8(user->toString()).constData(), state, errorCode);
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] try to change video source present state, user: %s, state: %d, error: %d",
             utf8(user->toString()).constData(), state, errorCode);
    setVideoSourcePresentState(0, source, state, user->isCurrentUser());
}

void KivoVideoSourceFactoryPrivate::onMemberAuxStreamPlayStateChanged(UserModel, int, int) {}

void KivoVideoSourceFactoryPrivate::onMemberAVStateChanged(UserModel user, bool avAvailable)
{
    if (!user) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] user = null, av available: %s", flagText(avAvailable));
        return;
    }
    const bool changed = avAvailable ? addVideoSource(user) : removeVideoSource(user->id());
    if (!changed)
        return;
    KIVO_LOG(kModule, "[%s][%s] refresh for user: %s av available: %s changed", utf8(user->toString()).constData(),
             flagText(avAvailable));
    q->refresh(false, KivoVideoSourceFactory::AllAreas);
}

void KivoVideoSourceFactoryPrivate::onMemberVideoStateChanged(UserModel user, bool available)
{
    if (!user) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] user = null, video state: %s", flagText(available));
        return;
    }
    const StreamModel stream = user->stream(true);
    if (!user->isCurrentUser() && stream)
        stream->setVideoActive(!(streamEconomizeAction && streamEconomizeAction->isChecked()));
    if (stream)
        stream->clearNetworkQualityCount();
    KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] user: %s, video state: %s", utf8(user->toString()).constData(),
                   flagText(available));
    const VideoSourceModel source = q->queryVideoSource(user->id());
    if (!source)
        return;
    const bool self = user->isCurrentUser();
    if (self) {
        source->setVideoState(1);
        source->setBackgroundIcon(QStringLiteral("camera_disabled"));
    }
    if (const QSharedPointer<QAction> camera = source->action(kCameraActionName)) {
        {
            const QSignalBlocker blocker(camera.data());
            camera->setProperty(kAddToMenuProperty, cameraActionInMenu(self, kivoIsSelfManager(), available));
        }
        emit camera->changed();
    }
    if (available)
        source->startPresent();
    else
        source->stopPresent();
}

void KivoVideoSourceFactoryPrivate::onMemberRoleChanged(UserModel user, int)
{
    if (!user || !addVideoSource(user))
        return;
    KIVO_LOG(kModule, "[%s][%s] refresh for user: %s role changed", utf8(user->toString()).constData());
    q->refresh(false, KivoVideoSourceFactory::AllAreas);
}

void KivoVideoSourceFactoryPrivate::onSharingVideoWindowAdded(uint, WindowModel) {}

void KivoVideoSourceFactoryPrivate::onSharingVideoWindowRemoved(uint, QString, WindowModel) {}

void KivoVideoSourceFactoryPrivate::onSharingVideoWindowUpdated(WindowModel) {}

void KivoVideoSourceFactoryPrivate::onMediaSideInfoUpdated(QString, int, QString) {}

void KivoVideoSourceFactoryPrivate::onStreamAdded(QString, QString userId)
{
    KivoRoomEngine *engine = kivoRoomEngine();
    KivoStreamManager *streams = engine ? engine->streamManager() : nullptr;
    if (!streams || !pendingLayerRequests.contains(userId))
        return;
    const QPair<bool, bool> request = pendingLayerRequests.value(userId);
    const StreamModel stream = streams->queryUserStream(userId, request.second);
    if (!stream) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] target stream %s is null", utf8(userId).constData());
        return;
    }
    const int state = stream->streamState();
    if (state != 0 && state != 1)
        stream->setExtendLayer(request.first);
    pendingLayerRequests.remove(userId);
}

void KivoVideoSourceFactoryPrivate::onMediaPlayStateChanged(int) {}

void KivoVideoSourceFactoryPrivate::onMediaCurrentDurationChanged(QString, long, long) {}

void KivoVideoSourceFactoryPrivate::onDeviceError(QString device, int errorCode)
{
    if (device != QLatin1String("camera"))
        return;
    const UserModel self = kivoCurrentUser();
    const VideoSourceModel source = self ? q->queryVideoSource(self->id()) : VideoSourceModel();
    if (!source) {
        KIVO_LOG(kModule, "[%s][%s] self video source is null");
        return;
    }
    if (errorCode != 0) {
        source->setVideoState(2);
        source->setBackgroundIcon(QStringLiteral("camera_error"));
    } else {
        source->setVideoState(0);
        source->setBackgroundIcon(QString());
    }
}

void KivoVideoSourceFactoryPrivate::onVideoSourceLayerChangeRequsted(bool extendLayer)
{
    auto *source = qobject_cast<KivoObrinSourceModel *>(sender());
    if (!source)
        return;
    KIVO_LOG(kModule, "[%s][%s] source: %s (name: %s) extend layer: %s changed, is main source: %s",
             utf8(source->id()).constData(), utf8(source->name()).constData(), flagText(extendLayer),
             flagText(source->isMainStream()));
    applyExtendLayer(source->id(), extendLayer, source->isMainStream());
}

void KivoVideoSourceFactoryPrivate::onMediaPlayActionToggled(bool) {}

void KivoVideoSourceFactoryPrivate::onMediaRepeatActionToggled(bool) {}

void KivoVideoSourceFactoryPrivate::onMediaVolumeValueChanged() {}

void KivoVideoSourceFactoryPrivate::onMediaProgressValueChanged() {}

void KivoVideoSourceFactoryPrivate::onStreamEconomizeTrigger(bool checked)
{
    q->onStreamEconomizeStateChanged(checked);
    emit q->streamEconomizeStateChanged(checked);
}
