/*
 * Keeps the room's video sources in step with members and sharing windows and hands them to the
 * views as signals. enable(true) needs an initialised window factory; it rebuilds the sharing
 * sources from the open windows, runs one member pass and then connects the private object's
 * slots. Those slots change the source lists held in the private object and end in refresh, which
 * sorts the camera sources, compares each requested area with what was last emitted and sends out
 * what changed. The query methods read the same lists.
 */
#include "video/kivovideosourcefactory.h"

#include "platform/kivoroomengine/kivodevicemanager.h"
#include "platform/kivoroomengine/kivomediaplayer.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivolog.h"
#include "settings/room/kivoroomaccess.h"
#include "sharing/kivosharingmodulewindowfactory.h"
#include "video/kivovideosourcefactoryprivate.h"

#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>

namespace {
const char *const kModule = "VideoSeats";
const uint kVideoSharingModuleType = 1001;
const uint kScreenSharingSubType = 1;
const uint kMediaFileSubType = 2;
const uint kStageSubType = 0;
const QString kInterpreterIdPrefix = QStringLiteral("i-rp-");

const char *flagText(bool flag)
{
    return flag ? "true" : "false";
}

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

// The user data of a video-sharing window: the member it belongs to. A share names its creator
// in the "sharing_params" of its extra information, a stage window carries the member id as title.
QString windowUserData(uint subType, const QVariantMap &params)
{
    if (subType == kStageSubType)
        return params.value(kKivoSharingModuleTitle).toString();
    const QJsonObject extra =
        KivoJsonReader::read(params.value(kKivoSharingModuleExtraInfo).toString().toUtf8()).object();
    const QJsonValue sharing = extra.value(QStringLiteral("sharing_params"));
    // Extra information without a "sharing_params" object or without its "creator_id" gives an
    // empty string. With {"sharing_params":{"creator_id":"u7"}} the result is u7; toVariant also
    // turns a numeric id such as 42 into the text 42.
    if (!sharing.isObject() || !sharing.toObject().contains(QStringLiteral("creator_id")))
        return QString();
    return sharing.toObject().value(QStringLiteral("creator_id")).toVariant().toString();
}
} // namespace

KivoVideoSourceFactory::KivoVideoSourceFactory(QObject *parent)
    : QObject(parent)
    , d(new KivoVideoSourceFactoryPrivate(this))
{
    KivoVideoSourceModel::registerMetaTypes();
    qRegisterMetaType<WindowModel>("WindowModel");
    qRegisterMetaType<QVector<WindowModel>>("QVector<WindowModel>");
}

KivoVideoSourceFactory::~KivoVideoSourceFactory()
{
    // d is also a QObject child of this factory; deleting it here runs its destructor while the
    // factory's QObject part still exists and takes it off the child list, so it is not deleted
    // twice.
    delete d;
}

void KivoVideoSourceFactory::initializePostEnter()
{
    if (!d->videoSharingWindowFactory) {
        d->videoSharingWindowFactory = new KivoSharingModuleWindowFactory(kVideoSharingModuleType, true, nullptr);
        connect(d->videoSharingWindowFactory, &KivoSharingModuleWindowFactory::initializeFinished, this,
                &KivoVideoSourceFactory::initializeFinished);
        d->videoSharingWindowFactory->registerUserDataFunc(windowUserData);
    }
    d->videoSharingWindowFactory->initializePostEnter();
}

// Both directions need the room engine and an initialised window factory, and a call that repeats
// the current state does nothing. A call made before the window factory is initialised therefore
// has no effect and has to be repeated later.
void KivoVideoSourceFactory::enable(bool enabled)
{
    KIVO_LOG(kModule, "[%s][%s] enabled:%s", flagText(enabled));
    KivoRoomEngine *engine = kivoRoomEngine();
    if (!engine) {
        KIVO_LOG(kModule, "[%s][%s] room service is not available");
        return;
    }
    KivoSharingModuleWindowFactory *windows = d->videoSharingWindowFactory;
    if (!windows || !windows->isInitialized()) {
        KIVO_LOG(kModule, "[%s][%s] video sharing window factory is not init");
        return;
    }
    if (enabled == d->enabled) {
        KIVO_LOG(kModule, "[%s][%s] enable is equal");
        return;
    }
    // With the keys cleared, the next refresh emits for each area that has content, even if the
    // content is the same as before the switch.
    d->lineSeatsKey.clear();
    d->stageSeatsKey.clear();
    d->screenSharingKey.clear();
    d->mediaSharingKey.clear();
    d->enabled = enabled;

    if (!enabled) {
        if (d->reservedTimerId != 0) {
            d->killTimer(d->reservedTimerId);
            d->reservedTimerId = 0;
        }
        // The stored handles let both groups be cut without touching connections made elsewhere,
        // such as those of the single sources.
        for (const QMetaObject::Connection &connection : qAsConst(d->enableConnections))
            disconnect(connection);
        d->enableConnections.clear();
        d->ignoredStreamIds.clear();
        for (const QMetaObject::Connection &connection : qAsConst(d->memberConnections))
            disconnect(connection);
        d->memberConnections.clear();
        return;
    }

    // The sharing sources are rebuilt from the windows that are open now, since windows may have
    // come and gone while the slots were disconnected.
    d->smallEncodedResolution = false;
    d->screenSharingSources.clear();
    d->mediaFileSources.clear();
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    for (const WindowModel &window : windows->windowModels()) {
        if (!window)
            continue;
        const QString userId = window->userData().toString();
        const UserModel member = room ? room->queryMember(userId) : UserModel();
        if (!member) {
            KIVO_LOG(kModule, "[%s][%s] member is null, window user data:%s", utf8(userId).constData());
            continue;
        }
        const int subType = window->subType().toInt();
        if (subType == int(kScreenSharingSubType)) {
            d->addScreenSharingVideoSource(member, windows->querySharingModuleOfUser(member->id(), kScreenSharingSubType));
        } else if (subType == int(kMediaFileSubType)) {
            d->addMediaSharingVideoSource(member, windows->querySharingModuleOfUser(member->id(), kMediaFileSubType));
        } else {
            KIVO_LOG(kModule, "[%s][%s] unknown sub type:%d", subType);
            continue;
        }
        // An own share that is already open when following starts is closed instead of carried
        // over. The slot is called directly, because windowRemoved is connected further down, and
        // it takes the source just added out again.
        if (member->isCurrentUser()) {
            windows->forceDestroySharingModule(window->id().toULongLong(nullptr, 10));
            d->onSharingVideoWindowRemoved(0, member->id(), window);
        }
    }

    // This pass comes after the window loop because it starts the auxiliary stream of members that
    // already have a screen or media source. It also builds the camera sources and, when there is
    // a room, ends in a refresh that sends the first lists.
    d->onMemberListUpdated();
    if (room) {
        d->enableConnections.append(connect(room.data(), &KivoRoomModelQt::memberListUpdated, d,
                                            &KivoVideoSourceFactoryPrivate::onMemberListUpdated));
    }

    // Dropping whatever the window factory still has connected to d keeps a slot from running
    // twice for one signal.
    disconnect(windows, nullptr, d, nullptr);
    d->enableConnections.append(connect(windows, &KivoSharingModuleWindowFactory::windowAdded, d,
                                        &KivoVideoSourceFactoryPrivate::onSharingVideoWindowAdded));
    d->enableConnections.append(connect(windows, &KivoSharingModuleWindowFactory::windowRemoved, d,
                                        &KivoVideoSourceFactoryPrivate::onSharingVideoWindowRemoved));
    d->enableConnections.append(connect(windows, &KivoSharingModuleWindowFactory::windowUpdated, d,
                                        &KivoVideoSourceFactoryPrivate::onSharingVideoWindowUpdated));
    if (KivoStreamManager *streams = engine->streamManager()) {
        disconnect(streams, nullptr, d, nullptr);
        d->enableConnections.append(connect(streams, &KivoStreamManager::streamMediaSideInfoUpdate, d,
                                            &KivoVideoSourceFactoryPrivate::onMediaSideInfoUpdated));
        d->enableConnections.append(connect(streams, &KivoStreamManager::streamAdded, d,
                                            &KivoVideoSourceFactoryPrivate::onStreamAdded));
    }

    d->ignoredStreamIds.clear();
    if (KivoMediaPlayer *player = engine->mediaPlayer()) {
        player->reset(QString(), false);
        disconnect(player, nullptr, d, nullptr);
        d->enableConnections.append(connect(player, &KivoMediaPlayer::playStateChanged, d,
                                            &KivoVideoSourceFactoryPrivate::onMediaPlayStateChanged));
        d->enableConnections.append(connect(player, &KivoMediaPlayer::currentDurationChanged, d,
                                            &KivoVideoSourceFactoryPrivate::onMediaCurrentDurationChanged));
    }
    if (KivoDeviceManager *devices = engine->deviceManager()) {
        disconnect(devices, nullptr, d, nullptr);
        connect(devices, &KivoDeviceManager::deviceError, d, &KivoVideoSourceFactoryPrivate::onDeviceError);
    }
}

void KivoVideoSourceFactory::applySync()
{
    KivoSharingModuleWindowFactory *windows = sharingModuleWindowFactory();
    if (!windows)
        return;
    KIVO_LOG(kModule, "[%s][%s] entry");
    windows->applySync();
}

// One bit stands for one area: SeatArea alone (0x1) touches only the seats, while AllAreas (0x111)
// combines 0x1, 0x10 and 0x100 and runs the three blocks in turn. Without an engine or an
// initialised window factory nothing is sorted or emitted and the keys stay as they are.
void KivoVideoSourceFactory::refresh(bool force, int areaFlags)
{
    KIVO_LOG(kModule, "[%s][%s] force:%s, area flag:%d", flagText(force), areaFlags);
    KivoSharingModuleWindowFactory *windows = sharingModuleWindowFactory();
    if (!kivoRoomEngine() || !windows)
        return;
    // Sorting happens in the stored list itself, so videoSources() and the first argument of
    // refreshRequest have the same order. Sources with equal keys may change places, as std::sort
    // is not stable.
    std::sort(d->cameraSources.begin(), d->cameraSources.end(), d->orderComparator);

    if (areaFlags & SeatArea) {
        // Counted before the seats are compared, so the own encoding follows the number of active
        // members even when no signal is emitted.
        d->checkIfTooMuchVideoCount();
        // The line seats start as a copy of the camera sources, and each stage window moves its
        // member's source out of the copy. With sources a, b, c and a stage window for b, the line
        // seats are a, c and the stage seats b; cameraSources still holds all three.
        videoSourceVector lineSeats = d->cameraSources;
        videoSourceVector stageSeats;
        // Stage seats follow the order of the windows, not the sort order. A stage window whose
        // member has no camera source adds no seat.
        for (const WindowModel &window : windows->windowModels()) {
            if (!window || window->subType().toInt() != int(kStageSubType))
                continue;
            const QString userId = window->userData().toString();
            for (int i = lineSeats.size() - 1; i >= 0; --i) {
                if (lineSeats.at(i) && lineSeats.at(i)->id() == userId) {
                    stageSeats.append(lineSeats.takeAt(i));
                    break;
                }
            }
        }
        const QString lineKey = KivoVideoSourceFactoryPrivate::seatsKey(lineSeats);
        const QString stageKey = KivoVideoSourceFactoryPrivate::seatsKey(stageSeats);
        // The keys hold ids and names only, so a seat that just changes its mute or camera state
        // causes no signal, while a changed order, name or stage place does.
        if (!force && lineKey == d->lineSeatsKey && stageKey == d->stageSeatsKey) {
            KIVO_LOG(kModule, "[%s][%s] ignore duplicate seats");
        } else {
            // Stored before the signal, so a refresh started by a receiver compares with the lists
            // now being sent.
            d->lineSeatsKey = lineKey;
            d->stageSeatsKey = stageKey;
            KIVO_LOG(kModule, "[%s][%s] refresh! line seats count: %d -> %s; stage seats count: %d -> %s",
                     int(lineSeats.size()), utf8(lineKey).constData(), int(stageSeats.size()),
                     utf8(stageKey).constData());
            emit refreshRequest(d->cameraSources, lineSeats, stageSeats);
        }
    }

    if (areaFlags & ScreenSharingArea) {
        // value(0) gives a null source for an empty list. When the last share ends, the id becomes
        // empty and differs from the stored key, so receivers get one request with a null source
        // and a null window.
        const VideoSourceModel first = d->screenSharingSources.value(0);
        const QString id = first ? first->id() : QString();
        if (id != d->screenSharingKey) {
            WindowModel window;
            if (first && windows->isInitialized())
                window = windows->queryWindowOfUser(first->id(), kScreenSharingSubType);
            emit screenSharingVideoSourceRequest(first, window);
            d->screenSharingKey = id;
        }
    }

    if (areaFlags & MediaFileArea) {
        const QString key = KivoVideoSourceFactoryPrivate::seatsKey(d->mediaFileSources);
        if (key != d->mediaSharingKey || force) {
            QVector<WindowModel> windowList;
            // windowList gets one entry for each source at the same index, null where the source
            // is null, so receivers can pair the two lists by position.
            for (const VideoSourceModel &source : qAsConst(d->mediaFileSources))
                windowList.append(source ? windows->queryWindowOfUser(source->id(), kMediaFileSubType) : WindowModel());
            emit mediaFileSharingVideoSourceRequest(d->mediaFileSources, windowList);
            d->mediaSharingKey = key;
        }
    }
}

void KivoVideoSourceFactory::uninitialize()
{
    KivoSharingModuleWindowFactory *windows = d->videoSharingWindowFactory;
    if (!windows)
        return;
    // Both receivers are disconnected first, so windows closed by uninitialize cause no source
    // removals or refreshes here.
    disconnect(windows, nullptr, this, nullptr);
    disconnect(windows, nullptr, d, nullptr);
    windows->uninitialize();
    // Deferred deletion lets calls of the window factory that are still on the stack finish. With
    // the pointer set to null, the window-based queries answer as if nothing were there and
    // initializePostEnter can build a new factory.
    windows->deleteLater();
    d->videoSharingWindowFactory = nullptr;
}

KivoSharingModuleWindowFactory *KivoVideoSourceFactory::sharingModuleWindowFactory() const
{
    KivoSharingModuleWindowFactory *windows = d->videoSharingWindowFactory;
    return windows && windows->isInitialized() ? windows : nullptr;
}

videoSourceVector KivoVideoSourceFactory::videoSources() const
{
    return d->cameraSources;
}

VideoSourceModel KivoVideoSourceFactory::queryVideoSource(const QString &id) const
{
    if (!sharingModuleWindowFactory())
        return VideoSourceModel();
    for (const VideoSourceModel &source : qAsConst(d->cameraSources)) {
        if (source && source->id() == id)
            return source;
    }
    return VideoSourceModel();
}

VideoSourceModel KivoVideoSourceFactory::queryVideoSourceOfUser(const QString &userId, bool &onStage) const
{
    KivoSharingModuleWindowFactory *windows = sharingModuleWindowFactory();
    // onStage is written only past this check; a caller that gets a null source because of it
    // finds its own value unchanged.
    if (!windows)
        return VideoSourceModel();
    onStage = false;
    const VideoSourceModel source = queryVideoSource(userId);
    if (source && kivoRoomEngine()) {
        // A window of any sub type counts here, a screen or media share as well as a stage window.
        for (const WindowModel &window : windows->windowModels()) {
            if (window && window->userData().toString() == userId) {
                onStage = true;
                break;
            }
        }
    }
    return source;
}

videoSourceVector KivoVideoSourceFactory::filterVideoSources(const videoSourceVector &sources, bool all) const
{
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    videoSourceVector kept;
    for (const VideoSourceModel &source : sources) {
        // A source without a member in the room, a null source included, is kept. Only a known
        // member who is muted is filtered out, and setting all switches that off too.
        const UserModel member = room && source ? room->queryMember(source->id()) : UserModel();
        if (!member || all || !member->isMuted())
            kept.append(source);
    }
    return kept;
}

VideoSourceModel KivoVideoSourceFactory::queryScreenSharingVideoSource(const QString &id) const
{
    return KivoVideoSourceFactoryPrivate::findSource(d->screenSharingSources, id);
}

bool KivoVideoSourceFactory::queryScreenSharingUser(QString &userId, QString &userName) const
{
    userId.clear();
    for (const VideoSourceModel &source : qAsConst(d->screenSharingSources)) {
        if (!source)
            continue;
        userId = source->id();
        userName = source->name();
        return true;
    }
    return false;
}

bool KivoVideoSourceFactory::isSelfScreenSharing() const
{
    QString userId;
    QString userName;
    const UserModel self = kivoCurrentUser();
    // Only the first sharer in the list is compared, so the answer is false while another member's
    // source comes before the own one.
    return queryScreenSharingUser(userId, userName) && self && userId == self->id();
}

void KivoVideoSourceFactory::setScreenSharingVideoMetadata(int sharingTargetType, const QString &sharingTargetName,
                                                           const QSize &size)
{
    KivoRoomEngine *engine = kivoRoomEngine();
    KivoSharingModuleWindowFactory *windows = d->videoSharingWindowFactory;
    if (!engine || !windows || !windows->isInitialized())
        return;
    QJsonObject metadata;
    metadata.insert(QStringLiteral("sharing_target_type"), sharingTargetType);
    metadata.insert(QStringLiteral("sharing_target_name"), sharingTargetName);
    metadata.insert(QStringLiteral("width"), size.width());
    metadata.insert(QStringLiteral("height"), size.height());
    // The compact text looks like
    // {"video_metadata":{"height":1080,"sharing_target_name":"Slides","sharing_target_type":1,"width":1920}}.
    // For other members' shares, onScreenSharingContentChanged reads the "video_metadata" object
    // back out of such a text.
    const QJsonObject content{{QStringLiteral("video_metadata"), metadata}};
    const QString text = QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact));
    const UserModel self = kivoCurrentUser();
    const SharingModuleModel module =
        self ? windows->querySharingModuleOfUser(self->id(), kScreenSharingSubType) : SharingModuleModel();
    if (module && engine->sharingModuleManager())
        engine->sharingModuleManager()->setContent(module->id(), text, [](uint, int, quint64, QVariant) {});
}

VideoSourceModel KivoVideoSourceFactory::queryMediaFileVideoSource(const QString &windowId) const
{
    KivoSharingModuleWindowFactory *windows = d->videoSharingWindowFactory;
    if (!windows || !windows->isInitialized())
        return VideoSourceModel();
    const WindowModel window = windows->queryWindowModel(windowId);
    return window ? KivoVideoSourceFactoryPrivate::findSource(d->mediaFileSources, window->userData().toString())
                  : VideoSourceModel();
}

bool KivoVideoSourceFactory::isMediaFileSharingExistsOfUser(const QString &userId) const
{
    KivoSharingModuleWindowFactory *windows = d->videoSharingWindowFactory;
    if (!windows || !windows->isInitialized())
        return false;
    const QString mediaType = QString::number(kMediaFileSubType);
    for (const WindowModel &window : windows->windowModels()) {
        if (!window || window->subType() != mediaType)
            continue;
        if (userId.isEmpty())
            return true;
        if (window->userData().toString() == userId) {
            KIVO_LOG(kModule, "[%s][%s] media sharing window is exists, id: %s, user: %s",
                     utf8(window->id()).constData(), utf8(userId).constData());
            return true;
        }
    }
    return false;
}

unsigned int KivoVideoSourceFactory::mediaFileSharingCount() const
{
    KivoSharingModuleWindowFactory *windows = d->videoSharingWindowFactory;
    if (!windows || !windows->isInitialized())
        return 0;
    const QString mediaType = QString::number(kMediaFileSubType);
    unsigned int count = 0;
    for (const WindowModel &window : windows->windowModels()) {
        if (window && window->subType() == mediaType)
            ++count;
    }
    return count;
}

bool KivoVideoSourceFactory::isMediaPlayerPlaying() const
{
    KivoRoomEngine *engine = kivoRoomEngine();
    KivoMediaPlayer *player = engine ? engine->mediaPlayer() : nullptr;
    return player && player->playState() == KivoMediaPlayer::kStatePlaying;
}

bool KivoVideoSourceFactory::isMediaPlayerPaused() const
{
    KivoRoomEngine *engine = kivoRoomEngine();
    KivoMediaPlayer *player = engine ? engine->mediaPlayer() : nullptr;
    // A missing player counts as paused here, whereas isMediaPlayerPlaying answers false for it.
    return !player || player->playState() == KivoMediaPlayer::kStatePaused;
}

bool KivoVideoSourceFactory::toggleLocalMediaFilePlayAction()
{
    KivoRoomEngine *engine = kivoRoomEngine();
    KivoMediaPlayer *player = engine ? engine->mediaPlayer() : nullptr;
    const QSharedPointer<QAction> play = d->mediaPlayAction;
    if (!player || player->playState() == KivoMediaPlayer::kStateIdle || !play)
        return false;
    KIVO_LOG(kModule, "[%s][%s] toggle media play action, before checked state: %s", flagText(play->isChecked()));
    // The toggled signal leads to onMediaPlayActionToggled, which starts, resumes or pauses the
    // player, so no player call is needed here.
    play->toggle();
    return true;
}

void KivoVideoSourceFactory::enablePublishMediaFileVideo(bool enable)
{
    KivoRoomEngine *engine = kivoRoomEngine();
    if (KivoMediaPlayer *player = engine ? engine->mediaPlayer() : nullptr)
        player->enablePublishMediaFileVideoData(enable);
}

QSharedPointer<QAction> KivoVideoSourceFactory::streamEconomizeAction() const
{
    return d->streamEconomizeAction;
}

void KivoVideoSourceFactory::onNeededRegisterSelfVideoParams()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    const UserModel self = kivoCurrentUser();
    if (!self)
        return;
    // The registered function can be called long after this method and may outlive the factory.
    // The guarded pointer is null then and an empty map is returned; otherwise the parameters are
    // packed at each call, so they follow the current settings.
    QPointer<KivoVideoSourceFactory> guard(this);
    self->registerStreamParamFunc([guard]() { return guard ? guard->d->packSelfVideoParams() : QVariantMap(); });
}

void KivoVideoSourceFactory::onSelfVideoFlipedChanged(bool enabled)
{
    KIVO_LOG(kModule, "[%s][%s] enabled:%s", flagText(enabled));
    const UserModel self = kivoCurrentUser();
    bool onStage = false;
    const VideoSourceModel source = self ? queryVideoSourceOfUser(self->id(), onStage) : VideoSourceModel();
    if (!source) {
        KIVO_LOG(kModule, "[%s][%s] source is null");
        return;
    }
    source->setMirrored(enabled);
}

// isStreamEconomize is only logged: the registered functions read the shared action when they are
// called. Switching the action off therefore takes effect without a new round of registration.
void KivoVideoSourceFactory::onStreamEconomizeStateChanged(bool isStreamEconomize)
{
    KIVO_LOG(kModule, "[%s][%s] is stream economize :%s", flagText(isStreamEconomize));
    const QSharedPointer<QAction> action = d->streamEconomizeAction;
    if (action && action->signalsBlocked()) {
        KIVO_LOG(kModule, "[%s][%s] video active operation blocked");
        return;
    }
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    if (!room)
        return;
    const UserModel self = kivoCurrentUser();
    const QString selfId = self ? self->id() : QString();
    const QWeakPointer<QAction> weakAction = action;
    // Members are registered one by one, so people who join later have no function yet;
    // onMemberListUpdated calls this again while the action is checked.
    for (int i = 0; i < room->memberListCount(); ++i) {
        const UserModel member = room->memberAt(i);
        // The own member and ids that start with kInterpreterIdPrefix, such as i-rp-5, get no
        // function.
        if (!member || member->isCurrentUser() || member->id().startsWith(kInterpreterIdPrefix, Qt::CaseSensitive))
            continue;
        // The function answers true when the action still exists, its signals are not blocked, the
        // user is not the own one and the action is checked. The weak pointer keeps the closure
        // from holding the action alive after its owner has gone.
        member->registerVideoActivePreventer([weakAction, selfId](QString userId) {
            KIVO_LOG(kModule, "[%s][%s] user: %s", utf8(userId).constData());
            const QSharedPointer<QAction> economize = weakAction.toStrongRef();
            return economize && !economize->signalsBlocked() && userId != selfId && economize->isChecked();
        });
    }
}
