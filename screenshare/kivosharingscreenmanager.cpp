/*
 * Wires the video controller, the room and the screens to the handlers of d and turns public calls
 * into request signals, which the state machine in d answers or ignores by its current state. The
 * target stored by setSharingType() is only data; d reads it when it starts or switches the
 * capture. initialize() can run again because it first drops the earlier connections to d.
 * uninitialize() clears the callbacks before it emits its request, so whatever that request sets
 * off already finds them empty.
 */
#include "screenshare/kivosharingscreenmanager.h"

#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivoscreens.h"
#include "settings/room/kivoroomaccess.h"
#include "room/kivoroomcontrollermanager.h"
#include "screenshare/kivosharingscreenmanagerprivate.h"
#include "screenshare/kivosharingvideocontroller.h"
#include "services/kivocoreservice.h"
#include "settings/kivosettingsmodel.h"

#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QState>
#include <QTimer>

namespace {
const char *const kModule = "SharingScreen";

// Looked up afresh on each call, so no pointer is kept beyond the room service. Null means no
// service or no engine, and the callers then skip the stream call.
KivoStreamManager *screenStreamManager()
{
    if (!KivoCoreService::instance()->roomService())
        return nullptr;
    KivoRoomEngine *engine = kivoRoomEngine();
    return engine ? engine->streamManager() : nullptr;
}
} // namespace

// The private object's constructor already connects to slots of this object; that works because
// the QObject base is initialised before d.
KivoSharingScreenManager::KivoSharingScreenManager(QObject *parent)
    : QObject(parent)
    , d(new KivoSharingScreenManagerPrivate(this))
{
}

KivoSharingScreenManager::~KivoSharingScreenManager()
{
    // The private object is created without a QObject parent, so nothing else frees it.
    delete d;
}

void KivoSharingScreenManager::initialize()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    KivoRoomControllerManager *controllers = kivoRoomControllerManager();
    if (KivoSharingVideoController *videos =
            controllers ? controllers->controller<KivoSharingVideoController>(true) : nullptr) {
        // With a null signal and a null method this removes all connections from the controller to
        // d; without it a second initialize() would deliver each notification twice.
        disconnect(videos, nullptr, d, nullptr);
        connect(videos, &KivoSharingVideoController::screenSharingVideoChanged, d,
                &KivoSharingScreenManagerPrivate::onScreenSharingVideoSourceChanged);
        connect(videos, &KivoSharingVideoController::screenSharingVideoRemovedByRemote, d,
                &KivoSharingScreenManagerPrivate::onSelfScreenSharingEndupByRemote);
        connect(videos, &KivoSharingVideoController::screenSharingVideoRemoved, d,
                &KivoSharingScreenManagerPrivate::onScreenSharingEndup);
    }
    if (KivoCoreService::instance()->roomService()) {
        // Only the room present at this moment is connected. If there is none yet, the remote
        // sharing state stays unwatched until initialize() runs again.
        if (const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom()) {
            disconnect(room.data(), nullptr, d, nullptr);
            connect(room.data(), &KivoRoomModelQt::sharingStateChangedByRemote, d,
                    &KivoSharingScreenManagerPrivate::onSharingStateChanged);
        }
    }
    // The screens: a changed count, and a screen whose geometry changed (the desktop resized).
    KivoScreens *screens = KivoScreens::instance();
    disconnect(screens, nullptr, d, nullptr);
    connect(screens, &KivoScreens::screenCountChanged, d, &KivoSharingScreenManagerPrivate::onScreenCountChanged,
            Qt::QueuedConnection);
    // The last known geometry of each screen by name. The lambdas share its ownership, so it goes
    // away when the disconnect above removes them.
    auto geometries = QSharedPointer<QHash<QString, QRect>>::create();
    for (const KivoScreenInfo &screen : KivoScreens::screens())
        geometries->insert(screen.name, screen.geometry);
    // Runs directly at the signal while the comparison below is queued, so a newly plugged screen
    // is already in the table and isn't taken for a resized one.
    connect(screens, &KivoScreens::screenCountChanged, d, [geometries]() {
        geometries->clear();
        for (const KivoScreenInfo &screen : KivoScreens::screens())
            geometries->insert(screen.name, screen.geometry);
    });
    connect(
        screens, &KivoScreens::screenChanged, d,
        [this, geometries](const KivoScreenInfo &screen) {
        // The whole rectangle is compared, position included: 1920x1080 becoming 2560x1440 ends
        // the share, a notification with the same geometry does not. An unknown name yields a null
        // rectangle and so counts as changed.
        const QRect before = geometries->value(screen.name);
        geometries->insert(screen.name, screen.geometry);
        if (before != screen.geometry)
            d->onScreenResized(KivoScreens::count());
    },
        Qt::QueuedConnection);
}

void KivoSharingScreenManager::uninitialize()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    d->screenSharingChecker = nullptr;
    d->sharingRegionGetter = nullptr;
    d->currentScreenGetter = nullptr;
    KIVO_LOG(kModule, "[%s][%s] uninitialize emit d->notSharedStateRequest();");
    emit d->notSharedStateRequest();
}

void KivoSharingScreenManager::setScreenSharingChecker(std::function<bool()> checker)
{
    d->screenSharingChecker = std::move(checker);
}

void KivoSharingScreenManager::setSharingRegionGetter(std::function<QRect()> getter)
{
    d->sharingRegionGetter = std::move(getter);
}

void KivoSharingScreenManager::setCurrentScreenGetter(std::function<QScreen *()> getter)
{
    d->currentScreenGetter = std::move(getter);
}

KivoSharingScreenManagerPrivate *KivoSharingScreenManager::privateManager() const
{
    return d;
}

void KivoSharingScreenManager::onTryStartScreenSharing()
{
    if (KivoScreens::count() == 0) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] lost all screens, ABORT");
        return;
    }
    // An empty checker counts as consent. The request only has a transition in NotShared, so
    // asking again during a share changes nothing.
    if (!d->screenSharingChecker || d->screenSharingChecker())
        emit d->selectTargetStateRequest();
}

void KivoSharingScreenManager::setSharingType(int type, QVariantMap param)
{
    d->sharingType = type;
    // The remembered windows belong to the previous target; kept, they would be restored when a
    // window of the new target closes.
    d->windowStack.clear();
    if (type == 1) {
        KIVO_LOG(kModule, "[%s][%s] set the share type to screen...");
        d->screenName = param.value(QStringLiteral("screenName")).toString();
    } else if (type == 2) {
        KIVO_LOG(kModule, "[%s][%s] set the share type to region...");
    } else if (type == 3) {
        const QString title = param.value(QStringLiteral("window_title")).toString();
        KIVO_LOG(kModule, "[%s][%s] set the share type to window, title:%s", title.toUtf8().constData());
        d->windowHandle = static_cast<KivoWindowHandle>(param.value(QStringLiteral("handle")).toULongLong());
        d->windowTitle = title;
        if (KivoStreamManager *streams = screenStreamManager())
            streams->showSourceThumbnailWindow(d->windowHandle, 1);
    } else {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] it is invalid to set the sharing type!!!");
    }
    // A parameter map without an id leaves the earlier one in place.
    if (param.contains(QStringLiteral("id")))
        d->targetId = param.value(QStringLiteral("id")).toInt();

    // The computer-sound choice of the target; while sharing it applies at once.
    QPointer<KivoSharingScreenManagerPrivate> p = d;
    // Put off to the next turn of the event loop because the caller may be in the middle of
    // entering a state. In ReadyShare the choice is only stored and onCountDownFinish() applies
    // it.
    QTimer::singleShot(0, d, [p, param]() {
        if (!p || p->NotShared->active())
            return;
        p->shareComputerSound = param.value(QStringLiteral("share_computer_voice")).toBool();
        if (p->ReadyShare->active() || p->SelectTarget->active())
            return;
        if (KivoSettingsModel *settings = kivoSettingsModel()) {
            settings->enableSystemSound(p->shareComputerSound);
            settings->setSystemSoundOnShareScreen(p->shareComputerSound);
        }
    });
}

void KivoSharingScreenManager::setScreenSharingRegionGeometry(QRect rect)
{
    if (rect.isNull() || rect.isEmpty() || !rect.isValid()) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] rect of region is invalid");
        return;
    }
    if (rect == d->regionRect)
        return;
    // Stored even when no region is shared yet, since submitShareTarget() reads it when the share
    // starts.
    d->regionRect = rect;
    if (!KivoCoreService::instance()->roomService() || d->sharingType != 2)
        return;
    if (KivoStreamManager *streams = screenStreamManager())
        streams->setScreenCaptureRect(rect);
    // Moving the region without resizing it ends early in adjustPlayParms(), so dragging only
    // shifts the capture rectangle.
    d->adjustPlayParms(rect.size());
}

void KivoSharingScreenManager::onScreenshotViewDismiss()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
}
