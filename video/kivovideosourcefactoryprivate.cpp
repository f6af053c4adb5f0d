/*
 * Holds the source lists behind the factory and the slots that change them. Member signals build,
 * update and remove the camera sources, sharing windows do the same for the screen and media
 * sources, and the factory's refresh announces the result. Local media play runs in a circle: the
 * shared actions steer the player, the player's signals update the actions, and state and position
 * go out through the sharing module. For other members, the module's value or side information in
 * the stream drives display actions. Code that writes an action only to report the player's state
 * must keep the action's own slot from running.
 */
#include "video/kivovideosourcefactoryprivate.h"

#include "app/kivoroomconfigkeys.h"
#include "courseware/kivocoursewarefactoryprivate.h"
#include "platform/kivoroomengine/kivomediaplayer.h"
#include "platform/kivoroomengine/kivomediatypes.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivotimescale.h"
#include "settings/room/kivoroomaccess.h"
#include "sharing/kivosharingmodulewindowfactory.h"
#include "settings/kivosettingsmodel.h"
#include "settings/video/kivoobrinsourcemodel.h"
#include "video/kivovideosourcefactory.h"

#include <QAction>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalBlocker>
#include <QTimerEvent>
#include <QSize>
#include <QVariant>

#include <algorithm>

namespace {
const char *const kModule = "VideoSeats";
const char *const kRoleWeightProperty = "role_weight";
const char *const kAddToMenuProperty = "add_to_menu";
// Start value from which addVideoSource subtracts the enter time, so an earlier entry leaves a
// larger weight. It fills bits 40 to 43; for enter times from 0 up to this value the result stays
// below 2^44 and clear of the role bits 60 to 63.
const quint64 kBaseWeight = quint64(0xF00) << 32;
const QString kMuteActionName = QStringLiteral("mute");
const QString kCameraActionName = QStringLiteral("camera");
const QString kPermissionsActionName = QStringLiteral("permissions");
const QString kFullscreenActionName = QStringLiteral("fullscreen");
// 1280 * 720 is exactly this number of pixels, so a capture of that size is already halved when
// smallEncodedResolution is set; 640 * 480 (307200) is not.
const int kSmallEncodePixels = 921600;
const uint kScreenSharingSubType = 1;
const uint kMediaFileSubType = 2;
const int kReservedIntervalMs = 1000;
const QString kVideoMetadataKey = QStringLiteral("video_metadata");
const QString kSharingParamsKey = QStringLiteral("sharing_params");
const QString kCreatorIdKey = QStringLiteral("creator_id");
const QString kStreamIdKey = QStringLiteral("stream_id");

// The media module's reserved value: play state in bits 24..31, position in bits 0..23.
uint mediaPlayState(uint reserved)
{
    // For the value 33554532 (0x02000064) the state is 2 and the position 100.
    return (reserved >> 24) & 0xFF;
}

uint mediaPosition(uint reserved)
{
    return reserved & 0xFFFFFF;
}

const char *flagText(bool flag)
{
    return flag ? "true" : "false";
}

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

// Role part of the seat order, in the top four bits: 0xF for a host, 0xE for an administrator and
// 0xC for the others. It lies above the bits of the enter-time weight, so the role decides first.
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
    // A camera that is on is listed for a manager, whereas one that is off is listed only if the
    // room configuration also allows it, which is false by default. The own camera is listed in
    // both states.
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
    // Sorts by descending key with null sources at the end. A null a gives false even against a
    // null b, which keeps the strict ordering std::sort demands.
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
    // toggled fires for setChecked as well as for a click, so code that only mirrors the player's
    // state in this action has to block its signals, or it would steer the player.
    connect(mediaPlayAction.data(), &QAction::toggled, this, &KivoVideoSourceFactoryPrivate::onMediaPlayActionToggled);
    connect(mediaRepeatAction.data(), &QAction::toggled, this,
            &KivoVideoSourceFactoryPrivate::onMediaRepeatActionToggled);
    connect(mediaVolumeAction.data(), &QAction::changed, this,
            &KivoVideoSourceFactoryPrivate::onMediaVolumeValueChanged);
    connect(mediaPosAction.data(), &QAction::changed, this,
            &KivoVideoSourceFactoryPrivate::onMediaProgressValueChanged);
    // triggered comes from an activation, such as a click or trigger(), and not from setChecked,
    // so setting the switch in code does not start this slot.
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
    // The two parts occupy separate bits, so the OR acts like a sum: a host who entered late still
    // comes before an attendee who entered first, and within one role the earlier entry wins.
    return source->property(kRoleWeightProperty).toULongLong() | source->weight();
}

QString KivoVideoSourceFactoryPrivate::seatsKey(const videoSourceVector &sources)
{
    // Sources a (Ann) and b (Bob) give "[a|Ann][b|Bob]"; a null source adds "[|]", so that its
    // place counts in the comparison too.
    QString key;
    for (const VideoSourceModel &source : sources) {
        if (source)
            key += QLatin1Char('[') + source->id() + QLatin1Char('|') + source->name() + QLatin1Char(']');
        else
            key += QStringLiteral("[|]");
    }
    return key;
}

// Creates the member's camera source or updates the one that exists, so it can be called again for
// each change. True means that the member has a source afterwards, not that one was made; callers
// rely on this to keep the id or to refresh.
bool KivoVideoSourceFactoryPrivate::addVideoSource(UserModel member)
{
    if (!member)
        return false;
    // A member with both microphone and camera off gets no source. An existing one is not removed
    // here; that is left to onMemberAVStateChanged and the clean-up in onMemberListUpdated.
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

    // Entry at 100 gives a weight 100 below the base and entry at 200 one 200 below it, so the
    // first of the two sorts ahead within the same role.
    const quint64 weight = kBaseWeight - quint64(member->enterTime());
    bool onStage = false;
    VideoSourceModel source = q->queryVideoSourceOfUser(member->id(), onStage);
    // A camera that is off shows no picture, even where its stream still runs (the own preview).
    const int playState = member->isVideoEnabled() ? member->streamPlayState(true) : 0;
    if (source) {
        setVideoSourcePresentState(0, source, playState, self);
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
    setVideoSourcePresentState(0, source, playState, self);
    // The layer request is connected only once, on creation; the update path above returns
    // earlier, so no request is handled twice. The own source gets no layer handling.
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
        // Presentation stops and the layer signal is cut before the list lets go of the source,
        // because a view may still hold the shared pointer and keep the object alive.
        source->stopPresent();
        disconnect(source.data(), nullptr, this, nullptr);
        cameraSources.removeAt(i);
        return true;
    }
    return false;
}

// kind is only logged: callers pass 0 for a camera, 1 for a screen and 2 for a media source.
// States 1 to 3 start the presentation; the others, such as 0 for a camera that is off or -1 for a
// member who has left, stop it.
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

// Decides whether the own camera is encoded smaller, from the number of members with camera or
// microphone on. It does nothing while the own camera is off, so the flag then keeps its last
// value until a later refresh.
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
    // The gap between the two limits prevents flipping back and forth. With the default threshold
    // 7, seven members or more switch to small, five or fewer switch back, and six leave the flag
    // unchanged; max keeps the lower limit from falling below 1 for small thresholds.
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
    // The flag is set first because packSelfVideoParams reads it. Without an own main stream, the
    // flag alone is kept and applies the next time the parameters are packed.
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
    // Both sides are halved, so 1920 * 1080 becomes 960 * 540, a quarter of the pixels. qint64
    // keeps the product from overflowing int; the capture size itself is not changed.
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
        // A request made before the stream exists is stored under the user id and taken up again
        // by onStreamAdded.
        pendingLayerRequests.insert(userId, qMakePair(extendLayer, mainStream));
        return;
    }
    const int state = stream->streamState();
    if (state != 0 && state != 1)
        stream->setExtendLayer(extendLayer);
}

VideoSourceModel KivoVideoSourceFactoryPrivate::findSource(const videoSourceVector &sources, const QString &id)
{
    for (int i = sources.size() - 1; i >= 0; --i) {
        if (sources.at(i) && sources.at(i)->id() == id)
            return sources.at(i);
    }
    return VideoSourceModel();
}

// Gives the module the functions that split its content and its extra information into named
// groups. The lookups through contentParams and extraInfoParams, used for metadata, creator id and
// stream id, build on them.
void KivoVideoSourceFactoryPrivate::installModuleParsers(const SharingModuleModel &module)
{
    if (!module)
        return;
    module->setParseContentParamsFunc([](const QString &text, QMap<QString, QVariantMap> &groups) {
        const QJsonDocument document = KivoJsonReader::read(text.toUtf8());
        if (document.isObject() && document.object().contains(kVideoMetadataKey))
            groups.insert(kVideoMetadataKey, document.object().value(kVideoMetadataKey).toVariant().toMap());
    });
    module->setParseExtraInfoParamsFunc(&KivoCoursewareFactoryPrivate::parseExtraInfoToMap);
}

bool KivoVideoSourceFactoryPrivate::addScreenSharingVideoSource(UserModel member, SharingModuleModel module)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!member) {
        KIVO_LOG(kModule, "[%s][%s] user is null");
        return false;
    }
    // There is one screen source per member. Returning false for a repeat keeps callers from
    // starting the stream and announcing the share a second time.
    if (findSource(screenSharingSources, member->id())) {
        KIVO_LOG(kModule, "[%s][%s] same screen share user: %s exists", utf8(member->id()).constData());
        return false;
    }
    const bool self = member->isCurrentUser();
    if (!self && module) {
        KIVO_LOG(kModule, "[%s][%s] connect screen sharing model: %llu for user: %s", module->id(),
                 utf8(member->id()).constData());
        disconnect(module.data(), nullptr, this, nullptr);
        connect(module.data(), &KivoSharingModuleModelQt::contentChanged, this,
                &KivoVideoSourceFactoryPrivate::onScreenSharingContentChanged);
    }
    const VideoSourceModel source(new KivoObrinSourceModel(member->id(), member->name(), nullptr, true, false));
    source->setVideoState(1);
    source->setBackgroundIcon(QStringLiteral("screen_share_disable"));
    source->setStaticFrame(true, QImage());
    if (QAction *close = source->closeAction())
        close->setVisible(false);
    if (!self) {
        // The extended layer is requested at once for a shared screen, while cameras and media
        // files start without it. The last argument, false, selects the auxiliary stream, which
        // carries the shares.
        applyExtendLayer(member->id(), true, false);
        connect(source.data(), &KivoVideoSourceModel::playLayerChangeRequst, this,
                &KivoVideoSourceFactoryPrivate::onVideoSourceLayerChangeRequsted);
    }
    setVideoSourcePresentState(1, source, member->streamPlayState(false), self);
    screenSharingSources.append(source);
    KIVO_LOG(kModule, "[%s][%s] screen sharing list add, id:%s, name:%s", utf8(source->id()).constData(),
             utf8(source->name()).constData());
    return true;
}

bool KivoVideoSourceFactoryPrivate::removeScreenSharingVideoSource(const QString &userId)
{
    for (int i = screenSharingSources.size() - 1; i >= 0; --i) {
        const VideoSourceModel source = screenSharingSources.at(i);
        if (!source || source->id() != userId)
            continue;
        const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
        const UserModel member = room ? room->queryMember(userId) : UserModel();
        // The stream is ended before its state is read, so the state passed on below is the one
        // after the end. For a member who has already left, -1 stops the presentation and the
        // source is still taken out.
        if (member)
            member->endPlayStream(false, 0);
        screenSharingSources.removeAt(i);
        KIVO_LOG(kModule, "[%s][%s] screen sharing list take, id:%s, name:%s", utf8(source->id()).constData(),
                 utf8(source->name()).constData());
        setVideoSourcePresentState(1, source, member ? member->streamPlayState(false) : -1,
                                   member && member->isCurrentUser());
        return true;
    }
    return false;
}

// Unlike a screen share, a media share needs a valid module, because position and metadata are
// exchanged through it. Two set-up paths follow: the own source is tied to the local player,
// another member's source mirrors the module.
bool KivoVideoSourceFactoryPrivate::addMediaSharingVideoSource(UserModel member, SharingModuleModel module)
{
    if (!member || !module || !module->isValid()) {
        KIVO_LOG(kModule, "[%s][%s] invalid params, user is null:%s, media model is null:%s", flagText(!member),
                 flagText(!module));
        return false;
    }
    if (findSource(mediaFileSources, member->id())) {
        KIVO_LOG(kModule, "[%s][%s] same user: %s for share media file", utf8(member->id()).constData());
        return false;
    }
    const bool self = member->isCurrentUser();
    const VideoSourceModel source(new KivoObrinSourceModel(member->id(), member->name(), nullptr, true, false));
    if (QAction *close = source->closeAction())
        close->setVisible(false);
    if (!self) {
        applyExtendLayer(member->id(), false, false);
        connect(source.data(), &KivoVideoSourceModel::playLayerChangeRequst, this,
                &KivoVideoSourceFactoryPrivate::onVideoSourceLayerChangeRequsted);
    }
    setVideoSourcePresentState(2, source, member->streamPlayState(false), self);
    installModuleParsers(module);

    KivoRoomEngine *engine = kivoRoomEngine();
    KivoMediaPlayer *player = engine ? engine->mediaPlayer() : nullptr;
    if (self && player) {
        KIVO_LOG(kModule, "[%s][%s] show first frame for self media");
        source->setStaticFrame(true, player->firstFrame());
        // The two-argument arg() fills both places in one pass, so a file name that itself
        // contains %2 is not altered. clip.mp4 shared by Ann gives "clip.mp4 - Ann".
        source->setDescription(QStringLiteral("%1 - %2").arg(player->currentMediaFileName(), member->name()));
        const qint64 duration = player->duration();
        // The weight of a media source holds the duration. A negative duration is raised to 0, as
        // the conversion to quint64 would turn -1 into a huge number.
        source->setWeight(quint64(std::max<qint64>(duration, 0)));
        source->setResolution(player->resolution());
        {
            // Signals are blocked because an action still checked from an earlier file would
            // otherwise run its slot and pause the player.
            const QSignalBlocker blocker(mediaPlayAction.data());
            mediaPlayAction->setChecked(false);
        }
        mediaRepeatAction->setChecked(false);
        {
            // With the signal blocked the slot does not run by itself; it is called once below,
            // which applies the volume even if the action already held 100.
            const QSignalBlocker blocker(mediaVolumeAction.data());
            mediaVolumeAction->setData(100);
        }
        onMediaVolumeValueChanged();
        {
            // Without the blocker the write would be taken for a user's move and seek the player
            // to 0.
            const QSignalBlocker blocker(mediaPosAction.data());
            mediaPosAction->setData(0);
        }
        mediaDurationAction->setData(duration);
        mediaFullscreenAction->setData(true);
        source->setAction(QStringLiteral("media_play"), mediaPlayAction);
        source->setAction(QStringLiteral("media_repeat"), mediaRepeatAction);
        source->setAction(QStringLiteral("media_volume"), mediaVolumeAction);
        source->setAction(QStringLiteral("media_pos"), mediaPosAction);
        source->setAction(QStringLiteral("media_duration"), mediaDurationAction);
        source->setAction(QStringLiteral("media_fullscreen"), mediaFullscreenAction);
        // The module id travels with the side information; receivers look the module up by it in
        // onMediaSideInfoUpdated and drop information without it.
        player->setMediaSideInfoParam(QStringLiteral("module_id"), module->id());
        player->enableMediaSideInfoSync(true);
        source->setAudioOnly(player->isCurrentMediaFileAudioOnly());
        // The check prevents a second timer, which would overwrite the stored id and leave the
        // first timer running with nothing to kill it by.
        if (reservedTimerId == 0)
            reservedTimerId = startTimer(kivoScaledMs(kReservedIntervalMs), Qt::CoarseTimer);
        const QSize resolution = player->resolution();
        KIVO_LOG(kModule, "[%s][%s] module id: %llu, resolution: (%d * %d), duration: %ld, and enable sync media side info",
                 module->id(), resolution.width(), resolution.height(), long(duration));
    } else if (!self) {
        const uint reserved = module->reserved();
        KIVO_LOG(kModule,
                 "[%s][%s] module id: %llu, try add media source from module, content: %s, extrainfo: %s, reserved: %u",
                 module->id(), utf8(module->content()).constData(), utf8(module->extraInfo()).constData(), reserved);
        source->setStaticFrame(true, QImage());
        const QSharedPointer<QAction> play = source->ensureAction(QStringLiteral("media_play"));
        // Another member's play and position actions only display state: they are disabled, and
        // onMediaSharingReservedChanged keeps them up to date.
        play->setEnabled(false);
        play->setCheckable(true);
        play->setChecked(mediaPlayState(reserved) == KivoMediaPlayer::kStatePlaying);
        const QSharedPointer<QAction> pos = source->ensureAction(QStringLiteral("media_pos"));
        pos->setEnabled(false);
        // The module's present value gives the first position, so with 33554532 the position 100
        // is there at once, without waiting for the next change.
        pos->setData(mediaPosition(reserved));
        disconnect(module.data(), nullptr, this, nullptr);
        connect(module.data(), &KivoSharingModuleModelQt::reservedChanged, this,
                &KivoVideoSourceFactoryPrivate::onMediaSharingReservedChanged);
        // Each metadata field is optional and leaves the source as it was when absent. The
        // resolution is set only if both sides are present and not 0, so 1280 by 0 is ignored.
        const QVariantMap metadata = module->contentParams(kVideoMetadataKey);
        if (metadata.contains(QStringLiteral("file_name")))
            source->setDescription(metadata.value(QStringLiteral("file_name")).toString());
        if (metadata.contains(QStringLiteral("duration")))
            source->setWeight(metadata.value(QStringLiteral("duration")).toUInt());
        if (metadata.contains(QStringLiteral("audio_only")))
            source->setAudioOnly(metadata.value(QStringLiteral("audio_only")).toInt() != 0);
        const int width = metadata.value(QStringLiteral("width")).toInt();
        const int height = metadata.value(QStringLiteral("height")).toInt();
        if (metadata.contains(QStringLiteral("width")) && metadata.contains(QStringLiteral("height")) && width != 0 &&
            height != 0)
            source->setResolution(QSize(width, height));
    }
    mediaFileSources.append(source);
    return true;
}

bool KivoVideoSourceFactoryPrivate::removeMediaSharingVideoSource(const QString &userId)
{
    for (int i = mediaFileSources.size() - 1; i >= 0; --i) {
        const VideoSourceModel source = mediaFileSources.at(i);
        if (!source || source->id() != userId)
            continue;
        const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
        const UserModel member = room ? room->queryMember(userId) : UserModel();
        if (member) {
            member->endPlayStream(false, 0);
            KivoRoomEngine *engine = kivoRoomEngine();
            KivoMediaPlayer *player = engine ? engine->mediaPlayer() : nullptr;
            // An own share that ends takes the loaded file with it. Player and timer are stopped
            // together, and the id goes back to 0 so that the next share starts a new timer.
            if (member->isCurrentUser() && player && player->playState() != KivoMediaPlayer::kStateIdle) {
                player->reset(QString(), false);
                if (reservedTimerId != 0)
                    killTimer(reservedTimerId);
                reservedTimerId = 0;
            }
        }
        mediaFileSources.removeAt(i);
        setVideoSourcePresentState(2, source, member ? member->streamPlayState(false) : -1,
                                   member && member->isCurrentUser());
        return true;
    }
    return false;
}

// Publishes the own play state and position in one number. It is called on each state change of
// the player and from the timer while playing, and does nothing without an own media module.
void KivoVideoSourceFactoryPrivate::sendLocalMediaModuleReserved()
{
    KivoRoomEngine *engine = kivoRoomEngine();
    KivoSharingModuleWindowFactory *windows = videoSharingWindowFactory;
    if (!engine || !windows || !windows->isInitialized())
        return;
    const UserModel self = kivoCurrentUser();
    const SharingModuleModel module =
        self ? windows->querySharingModuleOfUser(self->id(), kMediaFileSubType) : SharingModuleModel();
    KivoMediaPlayer *player = engine->mediaPlayer();
    KivoSharingModuleManager *modules = engine->sharingModuleManager();
    if (!module || !player || !modules)
        return;
    const quint32 value = player->playStateAndCurrentDuration();
    KIVO_LOG(kModule, "[%s][%s] try set %llu RESERVED value: %u, play state(HI8) = %u, duration(LO24) = %u",
             module->id(), value, mediaPlayState(value), mediaPosition(value));
    // The local module takes the value at once, before the room confirms it. If the room reports
    // an error, the callback puts back the value from the reply.
    module->setReserved(value);
    const QWeakPointer<KivoSharingModuleModelQt> weakModule = module;
    modules->setReserved(module->id(), value, [weakModule, value](uint, int error, quint64 id, QVariant reply) {
        if (error != 0) {
            const SharingModuleModel alive = weakModule.toStrongRef();
            if (!alive)
                return;
            const uint roomValue = reply.toUInt();
            KIVO_LOG_ERROR(kModule,
                           "[ERROR][%s][%s] [setReserved] set id: %llu RESERVED ERROR: %d, rollback to old value: %u",
                           id, error, roomValue);
            alive->setReserved(roomValue);
            return;
        }
        KIVO_LOG(kModule,
                 "[%s][%s] [setReserved] set id: %llu RESERVED: %u SUCCEED, play state(HI8) = %u, duration(LO24) = %u",
                 id, value, mediaPlayState(value), mediaPosition(value));
    });
}

void KivoVideoSourceFactoryPrivate::timerEvent(QTimerEvent *event)
{
    if (reservedTimerId == 0 || event->timerId() != reservedTimerId) {
        QObject::timerEvent(event);
        return;
    }
    // While paused nothing is sent from here, because the position stands still and
    // onMediaPlayStateChanged has already sent the paused state.
    if (localMediaPlaying)
        sendLocalMediaModuleReserved();
}

// Brings the camera sources in line with the room's member list. Member connections are rebuilt
// from scratch, so a member who stays is not connected twice and one who left is no longer
// listened to.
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
        // enable makes the sharing sources without starting their streams, so the auxiliary stream
        // of another member is started here. A member whose auxiliary play state is -1 is left
        // out.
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
    // Running from the end keeps the remaining indexes valid while entries are removed. Members
    // who left and members with microphone and camera both off lose their source here.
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
    // Registers the function for members who are new in the list, as long as the reduced-traffic
    // switch is on.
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
    // A camera that is off counts as state 0 whatever the stream reports, so the picture does not
    // start just because the stream is still running.
    setVideoSourcePresentState(0, source, user->isVideoEnabled() ? state : 0, user->isCurrentUser());
}

void KivoVideoSourceFactoryPrivate::onMemberAuxStreamPlayStateChanged(UserModel user, int state, int errorCode)
{
    if (!user)
        return;
    const bool self = user->isCurrentUser();
    if (const VideoSourceModel screen = findSource(screenSharingSources, user->id())) {
        KIVO_LOG(kModule,
                 "[%s][%s] try to change screen share video source present state, user: %s, state: %d, error: %d",
                 utf8(user->toString()).constData(), state, errorCode);
        setVideoSourcePresentState(1, screen, state, self);
    }
    if (const VideoSourceModel media = findSource(mediaFileSources, user->id())) {
        KIVO_LOG(kModule, "[%s][%s] try to change media video source present state, user: %s, state: %d, error: %d",
                 utf8(user->toString()).constData(), state, errorCode);
        setVideoSourcePresentState(2, media, state, self);
        // State -1 while the media source still exists leads to another play request, as the share
        // goes on until its window is removed.
        if (state == -1) {
            KIVO_LOG(kModule, "[%s][%s] try begin play stream when media file is still sharing");
            user->beginPlayStream(false);
        }
    }
}

void KivoVideoSourceFactoryPrivate::onMemberAVStateChanged(UserModel user, bool avAvailable)
{
    if (!user) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] user = null, av available: %s", flagText(avAvailable));
        return;
    }
    const bool changed = avAvailable ? addVideoSource(user) : removeVideoSource(user->id());
    if (!changed)
        return;
    // The member's main stream is pulled while the member has a camera source: a member who turns
    // the microphone or the camera on after the member list arrived is played from now on, and
    // another member who turns both off is no longer pulled.
    if (avAvailable)
        followMainStream(user, true);
    else if (!user->isCurrentUser())
        followMainStream(user, false);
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
        // The own source goes back to the camera-disabled icon whether the camera went on or off;
        // a camera report with error code 0 in onDeviceError clears it.
        source->setVideoState(1);
        source->setBackgroundIcon(QStringLiteral("camera_disabled"));
    }
    if (const QSharedPointer<QAction> camera = source->action(kCameraActionName)) {
        {
            const QSignalBlocker blocker(camera.data());
            // This uses the state delivered by the signal. For another member seen by a manager, a
            // camera switched off leaves the menu unless the room configuration allows control of
            // it.
            camera->setProperty(kAddToMenuProperty, cameraActionInMenu(self, kivoIsSelfManager(), available));
        }
        // Setting a dynamic property does not raise changed by itself, so the signal is sent by
        // hand for whatever listens to the action.
        emit camera->changed();
    }
    if (available) {
        // A camera turned on while the microphone was on: the stream may have been stopped since.
        followMainStream(user, true);
        source->startPresent();
    } else {
        // Only the picture stops. The main stream goes on, since the microphone may still be on;
        // onMemberAVStateChanged ends it for another member when both are off.
        source->stopPresent();
    }
}

// Compares the wanted with the actual state first, so a repeated call neither starts nor ends a
// stream twice. States 1 to 3 count as playing, the same range that starts a presentation. user
// must not be null.
void KivoVideoSourceFactoryPrivate::followMainStream(const UserModel &user, bool play)
{
    const int state = user->streamPlayState(true);
    const bool playing = state >= 1 && state <= 3;
    if (play == playing)
        return;
    KIVO_LOG(kModule, "[%s][%s] %s main stream of user: %s, play state: %d", play ? "begin" : "end",
             utf8(user->toString()).constData(), state);
    if (play)
        user->beginPlayStream(true);
    else
        user->endPlayStream(true, 0);
}

void KivoVideoSourceFactoryPrivate::onMemberRoleChanged(UserModel user, int)
{
    // addVideoSource renews the role part of the seat order, and the refresh then moves the seat.
    // A member with microphone and camera off has no seat to move.
    if (!user || !addVideoSource(user))
        return;
    KIVO_LOG(kModule, "[%s][%s] refresh for user: %s role changed", utf8(user->toString()).constData());
    q->refresh(false, KivoVideoSourceFactory::AllAreas);
}

// Screen and media windows get a source and their stream is started, whereas a stage window only
// leads to the refresh, which then moves its member to the stage seats.
void KivoVideoSourceFactoryPrivate::onSharingVideoWindowAdded(uint createSeq, WindowModel window)
{
    if (!window) {
        KIVO_LOG(kModule, "[%s][%s] window is null");
        return;
    }
    const QString userId = window->userData().toString();
    const int subType = window->subType().toInt();
    KIVO_LOG(kModule, "[%s][%s] id:%s, title:%s, sub type:%d", utf8(window->id()).constData(),
             utf8(window->title()).constData(), subType);
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    if (subType == int(kScreenSharingSubType) || subType == int(kMediaFileSubType)) {
        const bool screen = subType == int(kScreenSharingSubType);
        if (screen)
            KIVO_LOG(kModule, "[%s][%s] seq: %u, add video source for screen sharing, user: %s", createSeq,
                     utf8(userId).constData());
        else
            KIVO_LOG(kModule, "[%s][%s] seq: %u, add video source for media file sharing, user: %s", createSeq,
                     utf8(userId).constData());
        const UserModel member = room ? room->queryMember(userId) : UserModel();
        KivoSharingModuleWindowFactory *windows = videoSharingWindowFactory;
        const SharingModuleModel module = windows ? windows->querySharingModule(window->id()) : SharingModuleModel();
        // member is used below without a check, because both add methods return false for a null
        // member; the media one also does so for a null module.
        if (screen && addScreenSharingVideoSource(member, module)) {
            // A createSeq other than 0 marks a share started here, and only such a one is
            // announced as the own screen share. If the module is not found, the window id stands
            // in for its id.
            if (createSeq != 0)
                emit q->selfScreenSharingStateChanged(module ? module->idString() : window->id(), true);
            KIVO_LOG(kModule, "[%s][%s] add screen sharing video source succeed, begin play aux stream");
            member->beginPlayStream(false);
        } else if (!screen && addMediaSharingVideoSource(member, module)) {
            emit q->mediaFileSharingStateChanged(createSeq != 0, member->name(), module->idString(), module->title(),
                                                 true);
            KIVO_LOG(kModule, "[%s][%s] add media video source succeed, begin play aux stream");
            member->beginPlayStream(false);
        }
    }
    KIVO_LOG(kModule, "[%s][%s] seq: %u, refresh for sharing video window %s (user id: %s) added", createSeq,
             utf8(window->id()).constData(), utf8(userId).constData());
    q->refresh(false, KivoVideoSourceFactory::AllAreas);
}

// Undoes onSharingVideoWindowAdded. A null window stands for a window that could not be added; the
// forced refresh then sends the seat lists again although their keys are unchanged, so views that
// had already moved a seat return to the real state.
void KivoVideoSourceFactoryPrivate::onSharingVideoWindowRemoved(uint destroySeq, QString, WindowModel window)
{
    if (!window) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] maybe add stage video window failed, force refresh to rollback");
        q->refresh(true, KivoVideoSourceFactory::AllAreas);
        return;
    }
    const QString userId = window->userData().toString();
    const int subType = window->subType().toInt();
    if (subType == int(kScreenSharingSubType)) {
        KIVO_LOG(kModule, "[%s][%s] remove video source for screen sharing user: %s, destroy seq: %u",
                 utf8(userId).constData(), destroySeq);
        if (removeScreenSharingVideoSource(userId)) {
            const UserModel self = kivoCurrentUser();
            if (self && self->id() == userId) {
                // A destroySeq of 0 for the own share means that the close did not start here, and
                // this is announced before the general end signals.
                if (destroySeq == 0)
                    emit q->selfScreenSharingStoppedByRemote();
                emit q->selfScreenSharingStateChanged(window->id(), false);
            }
            emit q->screenSharingStopped(userId);
        }
    } else if (subType == int(kMediaFileSubType)) {
        KIVO_LOG(kModule, "[%s][%s] remove video source for media play user: %s, destroy seq: %u",
                 utf8(userId).constData(), destroySeq);
        QString moduleId;
        QString title = window->title();
        KivoSharingModuleWindowFactory *windows = videoSharingWindowFactory;
        if (const SharingModuleModel module = windows ? windows->querySharingModule(window->id()) : SharingModuleModel()) {
            moduleId = module->idString();
            title = module->title();
            const QString streamId = module->extraInfoParams(kSharingParamsKey).value(kStreamIdKey).toString();
            // A paused share leaves its stream id among the ignored ones; removing it here stops
            // the entry from outliving the share.
            ignoredStreamIds.remove(streamId);
            KIVO_LOG(kModule, "[%s][%s] try remove stream id: %s from ignored list", utf8(streamId).constData());
        }
        if (removeMediaSharingVideoSource(userId))
            emit q->mediaFileSharingStateChanged(destroySeq != 0, QString(), moduleId, title, false);
    }
    KIVO_LOG(kModule, "[%s][%s] refresh for sharing video window %s (user id: %s) removed",
             utf8(window->id()).constData(), utf8(userId).constData());
    q->refresh(false, KivoVideoSourceFactory::AllAreas);
}

void KivoVideoSourceFactoryPrivate::onSharingVideoWindowUpdated(WindowModel window)
{
    KivoSharingModuleWindowFactory *windows = videoSharingWindowFactory;
    if (!window || !windows || !windows->isInitialized())
        return;
    const SharingModuleModel module = windows->querySharingModule(window->id());
    // Screen modules get their parsers only here, as addScreenSharingVideoSource installs none;
    // for a media module the same functions are set again.
    if (module && module->isValid())
        installModuleParsers(module);
    else
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] video sharing module is invalid, id: %s", utf8(window->id()).constData());
}

void KivoVideoSourceFactoryPrivate::onScreenSharingContentChanged(SharingModuleModel, QString content)
{
    const QJsonDocument document = KivoJsonReader::read(content.toUtf8());
    if (!document.isObject() || !document.object().contains(kVideoMetadataKey))
        return;
    emit q->screenSharingVideoMetadataChanged(document.object().value(kVideoMetadataKey).toVariant().toMap());
}

// Mirrors another member's play state and position in that member's source. The source is found
// through the creator id in the module's extra information. The signal is connected only for
// modules of other members, so the local player's actions are not touched.
void KivoVideoSourceFactoryPrivate::onMediaSharingReservedChanged(SharingModuleModel module, uint reserved)
{
    if (mediaFileSources.isEmpty())
        return;
    if (!module || module->subType() != kMediaFileSubType) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] not the media sharing model, abort");
        return;
    }
    const QVariantMap sharing = module->extraInfoParams(kSharingParamsKey);
    if (!sharing.contains(kCreatorIdKey) || !sharing.contains(kStreamIdKey)) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] media sharing model is lost creator id or stream id, abort");
        return;
    }
    const VideoSourceModel source = findSource(mediaFileSources, sharing.value(kCreatorIdKey).toString());
    if (!source)
        return;
    const uint position = mediaPosition(reserved);
    KIVO_LOG(kModule, "[%s][%s] media pos(current duration) is changed: %u", position);
    if (const QSharedPointer<QAction> pos = source->action(QStringLiteral("media_pos")))
        pos->setData(position);
    const QString streamId = sharing.value(kStreamIdKey).toString();
    const bool playing = mediaPlayState(reserved) == KivoMediaPlayer::kStatePlaying;
    // A stream whose module is not playing goes on the ignored list, so late side information
    // cannot move the position or set it playing again. The entry goes away as soon as the
    // module's value says playing.
    if (playing) {
        if (!ignoredStreamIds.isEmpty()) {
            ignoredStreamIds.remove(streamId);
            KIVO_LOG(kModule, "[%s][%s] try remove stream id: %s from ignored list", utf8(streamId).constData());
        }
    } else {
        ignoredStreamIds.insert(streamId);
        KIVO_LOG(kModule, "[%s][%s] try insert stream id: %s to ignored list", utf8(streamId).constData());
    }
    if (const QSharedPointer<QAction> play = source->action(QStringLiteral("media_play")))
        play->setChecked(playing);
}

void KivoVideoSourceFactoryPrivate::onMediaSideInfoUpdated(QString streamId, int cmd, QString data)
{
    // Second way for the position to arrive: the value travels with the media stream instead of
    // through the room's sharing module.
    if (cmd != kKivoSideInfoCmdModule)
        return;
    const QJsonObject info = KivoJsonReader::read(data.toUtf8()).object();
    if (!info.contains(QStringLiteral("module_id")) || !info.contains(QStringLiteral("reserved")))
        return;
    KivoSharingModuleWindowFactory *windows = videoSharingWindowFactory;
    const quint64 moduleId = info.value(QStringLiteral("module_id")).toVariant().toULongLong();
    const SharingModuleModel module = windows ? windows->querySharingModule(moduleId) : SharingModuleModel();
    if (!module || module->subType() != kMediaFileSubType)
        return;
    if (ignoredStreamIds.contains(streamId)) {
        KIVO_LOG(kModule, "[%s][%s] ignore this stream: %s, ignored list size: %u", utf8(streamId).constData(),
                 uint(ignoredStreamIds.size()));
        return;
    }
    // Only the sharer's own stream may move the module's position and play state.
    if (module->extraInfoParams(kSharingParamsKey).value(kStreamIdKey).toString() != streamId)
        return;
    // Stored in the module rather than in the source, so that both ways of delivery meet in the
    // module's reservedChanged.
    module->setReserved(info.value(QStringLiteral("reserved")).toVariant().toUInt());
}

void KivoVideoSourceFactoryPrivate::onStreamAdded(QString, QString userId)
{
    KivoRoomEngine *engine = kivoRoomEngine();
    KivoStreamManager *streams = engine ? engine->streamManager() : nullptr;
    if (!streams || !pendingLayerRequests.contains(userId))
        return;
    const QPair<bool, bool> request = pendingLayerRequests.value(userId);
    const StreamModel stream = streams->queryUserStream(userId, request.second);
    // The stream that arrived can be the member's other one, so the request stays stored until the
    // stream it was made for can be found.
    if (!stream) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] target stream %s is null", utf8(userId).constData());
        return;
    }
    const int state = stream->streamState();
    if (state != 0 && state != 1)
        stream->setExtendLayer(request.first);
    pendingLayerRequests.remove(userId);
}

void KivoVideoSourceFactoryPrivate::onMediaPlayStateChanged(int state)
{
    KIVO_LOG(kModule, "[%s][%s] state: %d", state);
    // The end of a file must uncheck the play switch, but with signals blocked: otherwise
    // onMediaPlayActionToggled would send a pause to a player that has already stopped.
    if (state == KivoMediaPlayer::kStateIdle || state == KivoMediaPlayer::kStateStopped) {
        const QSignalBlocker blocker(mediaPlayAction.data());
        mediaPlayAction->setChecked(false);
    }
    // The timer reads this flag to decide on the regular reports. The direct call below also tells
    // the others about a pause, for which the timer sends nothing.
    localMediaPlaying = state == KivoMediaPlayer::kStatePlaying;
    sendLocalMediaModuleReserved();
}

void KivoVideoSourceFactoryPrivate::onMediaCurrentDurationChanged(QString path, long total, long current)
{
    if (quint64(total) != mediaDurationAction->data().toULongLong()) {
        KIVO_LOG(kModule, "[%s][%s] total duration changed: %ld for media file: %s", total, utf8(path).constData());
        mediaDurationAction->setData(qint64(total));
    }
    // Only this one slot is disconnected while the position is written, or each report of the
    // player would seek it to that same position. Blocking all signals would also hide the change
    // from views listening to the action.
    disconnect(mediaPosAction.data(), &QAction::changed, this,
               &KivoVideoSourceFactoryPrivate::onMediaProgressValueChanged);
    mediaPosAction->setData(qint64(current));
    connect(mediaPosAction.data(), &QAction::changed, this, &KivoVideoSourceFactoryPrivate::onMediaProgressValueChanged);
}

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
    // An error code other than 0 shows the camera-error icon with state 2; code 0 sets state 0 and
    // removes the icon. Only the own camera source is concerned.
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
    // sender() is set only during a signal call, so this slot does nothing when called directly.
    // isMainStream picks which of the member's two streams the request is for.
    auto *source = qobject_cast<KivoObrinSourceModel *>(sender());
    if (!source)
        return;
    KIVO_LOG(kModule, "[%s][%s] source: %s (name: %s) extend layer: %s changed, is main source: %s",
             utf8(source->id()).constData(), utf8(source->name()).constData(), flagText(extendLayer),
             flagText(source->isMainStream()));
    applyExtendLayer(source->id(), extendLayer, source->isMainStream());
}

void KivoVideoSourceFactoryPrivate::onMediaPlayActionToggled(bool checked)
{
    KivoRoomEngine *engine = kivoRoomEngine();
    KivoMediaPlayer *player = engine ? engine->mediaPlayer() : nullptr;
    if (!player)
        return;
    // Checked means resume when the player is paused and start in its other states; unchecked
    // means pause. The callbacks ignore the result of the call.
    if (checked && player->playState() == KivoMediaPlayer::kStatePaused) {
        KIVO_LOG(kModule, "[%s][%s] resume media play");
        player->resume([](int) {});
    } else if (checked) {
        KIVO_LOG(kModule, "[%s][%s] start media play");
        player->start([](int) {});
    } else {
        KIVO_LOG(kModule, "[%s][%s] pause media play");
        player->pause([](int) {});
    }
}

void KivoVideoSourceFactoryPrivate::onMediaRepeatActionToggled(bool) {}

void KivoVideoSourceFactoryPrivate::onMediaVolumeValueChanged()
{
    KivoRoomEngine *engine = kivoRoomEngine();
    if (KivoMediaPlayer *player = engine ? engine->mediaPlayer() : nullptr)
        player->setVolume(mediaVolumeAction->data().toInt());
}

void KivoVideoSourceFactoryPrivate::onMediaProgressValueChanged()
{
    KivoRoomEngine *engine = kivoRoomEngine();
    // Reached when a view writes the position; the writes made for the player's own reports and
    // for a new share keep this slot from running.
    if (KivoMediaPlayer *player = engine ? engine->mediaPlayer() : nullptr)
        player->seek(mediaPosAction->data().toInt());
}

void KivoVideoSourceFactoryPrivate::onStreamEconomizeTrigger(bool checked)
{
    // The members' functions are in place before the signal goes out, so a receiver that asks them
    // again already gets the new answer.
    q->onStreamEconomizeStateChanged(checked);
    emit q->streamEconomizeStateChanged(checked);
}
