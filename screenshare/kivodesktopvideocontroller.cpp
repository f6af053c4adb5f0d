/*
 * Builds the floating video strip and decides which remote streams are pulled with video.
 * onInitView puts the strip into the main view, and viewDidInit connects it to the room. From then
 * on, changes in sources, page or attached streams end in setVideosOnlyPullAudio, which asks a
 * yes-or-no function about each stream it finds. Hiding takes this back: it cuts the notices, asks
 * for all videos again and only then closes the view.
 */
#include "screenshare/kivodesktopvideocontroller.h"

#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"
#include "platform/oscompat/kivolog.h"
#include "settings/room/kivoroomaccess.h"
#include "screenshare/kivodesktopvideocontrollerprivate.h"
#include "screenshare/kivodesktopvideowindow.h"
#include "screenshare/kivodesktopviewmanager.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "video/kivovideosourcefactory.h"

#include <QAction>
#include <QFrame>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QWindow>

namespace {

const char *const kModule = "DesktopVideo";

// Looked up anew on each use, since it is null while there is no room service; callers have to
// check the result.
KivoVideoSourceFactory *stripFactory()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    return room ? room->videoSourceFactory() : nullptr;
}

// False without a room or for an id the room does not know. Roles are compared for equality, so no
// role includes another.
bool memberHasRole(const QString &userId, int role)
{
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    const UserModel member = room ? room->queryMember(userId) : UserModel();
    return member && member->role() == role;
}

} // namespace

KivoDesktopVideoController::KivoDesktopVideoController(QObject *parent)
    : KivoRoomController(QString(), parent)
    , d(new KivoDesktopVideoControllerPrivate(this))
{
}

// d is a QObject child of the controller, so Qt deletes it and no delete is needed here.
KivoDesktopVideoController::~KivoDesktopVideoController() = default;

KivoDesktopVideoWindow *KivoDesktopVideoController::desktopVideoWindow() const
{
    return d->window;
}

void KivoDesktopVideoController::onInitView()
{
    KivoRoomController::onInitView();
    auto *view = qobject_cast<KivoWindow *>(mainView(false));
    if (!view)
        return;
    view->disableSystemMove();
    // Closing the view deletes it together with the strip inside, which clears d->window. The
    // check below then lets the next view get a new strip.
    view->setAttribute(Qt::WA_DeleteOnClose);
    if (d->window)
        return;

    auto *window = new KivoDesktopVideoWindow(view);
    d->window = window;
    const QSharedPointer<KivoUserModelQt> self = kivoCurrentUser();
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    window->setProperty("self_id", self ? self->id() : QString());
    window->setProperty("host_name", room ? room->hostName() : QString());
    // Both checkers capture nothing and query the room on each call, so a role that changes later
    // is seen.
    window->setAdministratorChecker([](QString userId) { return memberHasRole(userId, KivoUserRoleAdministrator); });
    window->setHostChecker([](QString userId) { return memberHasRole(userId, KivoUserRoleHost); });
    // d->window is a weak pointer: it is cleared when the strip is destroyed

    view->setupCentralWidget(window, true);
    // The same value goes to the layout margins and to the shadow; the two have to stay in step.
    const int margin = KivoWindowShadowEffect::toLimitedBlurRadius(10, false);
    if (QLayout *layout = view->layout()) {
        layout->setSpacing(0);
        layout->setContentsMargins(margin, margin, margin, margin);
    }
    // The shadow is drawn only in margins the window keeps: none without a compositor.
    auto *shadow = KivoWindowShadowEffect::decorate(view, margin, view->container(), true);
    shadow->setBackgroundRadius(6);
    shadow->setBackgroundColor(QColor(QStringLiteral("#27292b")));
    shadow->setShadowColor(Qt::black);

    if (KivoTitleBar *bar = view->titleBar())
        bar->hide();
    view->setWindowFlags(view->windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    view->setWindowFlags(view->windowFlags() | Qt::WindowFlags(int(Qt::SubWindow)));
    view->setContentsMargins(0, 0, 0, 0);
    view->setMovable(true);
    view->setDragable(true);
}

// The room's signals are connected with d as the context object, because hideDesktopVideoWindow
// drops them by that receiver. They are made once per strip; if they stayed, the next strip would
// have each notice handled twice.
void KivoDesktopVideoController::viewDidInit()
{
    QWidget *view = mainView(false);
    KivoVideoSourceFactory *factory = stripFactory();
    if (factory && d->window) {
        connect(factory, &KivoVideoSourceFactory::refreshRequest, d,
                &KivoDesktopVideoControllerPrivate::updateVideoSources);
        // First fill. The pull request the strip sends during it goes unheard, as that signal is
        // connected only further down; showDesktopVideoWindow applies the pull policy at its end.
        d->updateVideoSources(factory->videoSources(), videoSourceVector(), videoSourceVector());
        // The strip gives only a direction, so the current source list is fetched here at the
        // moment of the page turn.
        connect(d->window, &KivoDesktopVideoWindow::videoPlayerPageTurnRequest, d, [this](bool isPageUp) {
            if (KivoVideoSourceFactory *sources = stripFactory(); sources && d->window)
                d->window->disposePageTurn(sources->videoSources(), isPageUp);
        });
        connect(d->window, &KivoDesktopVideoWindow::refreshRequest, d, [this]() {
            if (KivoVideoSourceFactory *sources = stripFactory())
                d->updateVideoSources(sources->videoSources(), videoSourceVector(), videoSourceVector());
        });
        if (KivoRoomManager *rooms = kivoRoomManager()) {
            // A pass of the policy reaches only the streams that exist when it runs, so a stream
            // attached later needs another pass.
            connect(rooms, &KivoRoomManager::streamAttachToUser, d, [this]() {
                KIVO_LOG(kModule, "[%s][%s] AdjustPullStreamStrategyRequest by KivoRoomManager::streamAttachToUser...");
                pullShownVideosOnly();
            });
            connect(rooms, &KivoRoomManager::userStateChanged, d, [this]() {
                KIVO_LOG(kModule, "[%s][%s] AdjustPullStreamStrategyRequest by KivoRoomManager::userStateChanged...");
                pullShownVideosOnly();
            });
        }
        KivoRoomEngine *engine = kivoRoomEngine();
        if (KivoStreamManager *streams = engine ? engine->streamManager() : nullptr) {
            connect(streams, &KivoStreamManager::streamAttachToUser, d, [this]() {
                KIVO_LOG(kModule,
                         "[%s][%s] AdjustPullStreamStrategyRequest by KivoStreamManager::streamAttachToUser...");
                pullShownVideosOnly();
            });
        }
        connect(d->window, &KivoDesktopVideoWindow::adjustPullStreamStrategyRequest, this,
                &KivoDesktopVideoController::onAdjustPullStreamStrategyRequest);
    }
    if (view) {
        KivoDesktopViewManager::setWindowExcluded(view, true, true);
        // the id is kept: a widget being destroyed has no native window left to ask
        const WId id = view->winId();
        connect(view, &QObject::destroyed, this, [id]() { KivoDesktopViewManager::setWindowIdExcluded(id, false, true); });
    }
}

// The ids are copied into the function, so a whole pass judges by one fixed list. With A and B
// shown, the stream of C gets false.
void KivoDesktopVideoController::pullShownVideosOnly()
{
    if (!d->window)
        return;
    const QStringList shown = d->window->visibleSourceIds();
    setVideosOnlyPullAudio([shown](QSharedPointer<KivoStreamModelQt> stream) { return shown.contains(stream->userId()); });
}

void KivoDesktopVideoController::showDesktopVideoWindow()
{
    QWidget *view = mainView(true);
    // Refreshed before showing, so that a strip kept from an earlier show does not come up with
    // old sources.
    if (d->window)
        emit d->window->refreshRequest();
    showMainView(false);
    if (view) {
        QScreen *screen = view->windowHandle() ? view->windowHandle()->screen() : nullptr;
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        // The available geometry leaves out task bars and docks. With 1920 by 1040 at (0, 0), a
        // view 300 wide lands at x = 1920 - 300 = 1620, y = 0.
        if (screen)
            view->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignTop | Qt::AlignRight, view->size(),
                                                  screen->availableGeometry()));
    }
    pullShownVideosOnly();
}

// The order matters. Notices are cut first, or one of them could narrow the pulling again. The
// videos are asked for while the strip still exists, because setVideosOnlyPullAudio does nothing
// without it. The view is closed last.
void KivoDesktopVideoController::hideDesktopVideoWindow()
{
    if (!mainView(false))
        return;
    // With d as receiver and no method named, this also drops lambdas connected with d as context,
    // and leaves other receivers of the factory alone.
    if (KivoVideoSourceFactory *factory = stripFactory())
        disconnect(factory, nullptr, d, nullptr);
    // the room's notices are connected again with the next strip
    if (KivoRoomManager *rooms = kivoRoomManager())
        disconnect(rooms, nullptr, d, nullptr);
    KivoRoomEngine *engine = kivoRoomEngine();
    if (KivoStreamManager *streams = engine ? engine->streamManager() : nullptr)
        disconnect(streams, nullptr, d, nullptr);
    setVideosOnlyPullAudio([](QSharedPointer<KivoStreamModelQt>) { return true; });
    closeMainView();
}

// Works from the list that came with the signal instead of asking the strip again.
void KivoDesktopVideoController::onAdjustPullStreamStrategyRequest(QStringList idList)
{
    setVideosOnlyPullAudio([idList](QSharedPointer<KivoStreamModelQt> stream) { return idList.contains(stream->userId()); });
}

// Walks the factory's sources and looks up the stream of each, so a stream whose user has no
// source there keeps its state.
void KivoDesktopVideoController::setVideosOnlyPullAudio(PullVideoFunc pullVideo)
{
    KivoVideoSourceFactory *factory = stripFactory();
    if (factory) {
        const QSharedPointer<QAction> economize = factory->streamEconomizeAction();
        if (economize && economize->isChecked())
            return;
    }
    if (!factory || !d->window || !KivoCoreService::instance()->roomService())
        return;
    KivoRoomEngine *engine = kivoRoomEngine();
    KivoStreamManager *streams = engine ? engine->streamManager() : nullptr;
    if (!streams)
        return;
    const QSharedPointer<KivoUserModelQt> self = kivoCurrentUser();
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    for (const VideoSourceModel &source : factory->videoSources()) {
        const QSharedPointer<KivoStreamModelQt> stream = streams->queryUserStream(source->id(), true);
        if (!stream)
            continue;
        // The own stream is left alone whatever pullVideo would say. While the current user is
        // unknown, no stream is skipped here.
        if (self && stream->userId() == self->id())
            continue;
        // Example: C is muted and not shown, so video is false, the stream is stopped and C is
        // noted in stoppedStreams. When a page turn shows C, video is true, the note is removed
        // and the stream plays again. D, not muted and not shown, only loses the video and stays
        // audible.
        const bool video = pullVideo(stream);
        KIVO_LOG(kModule, "[%s][%s] %s, %s", stream->userName().toUtf8().constData(), video ? "true" : "false");
        stream->setVideoActive(video);
        // For a member the room does not know there is no mute state to go by, so the stream is
        // not stopped.
        const UserModel member = room ? room->queryMember(stream->userId()) : UserModel();
        if (member && !video && member->isMuted()) {
            stream->enablePlay(false);
            // The note marks the stop as the policy's own. remove() below is true only for a noted
            // id, so a stream stopped elsewhere is not started from here.
            d->stoppedStreams.insert(stream->userId());
        } else if (video && d->stoppedStreams.remove(stream->userId())) {
            // A stop not yet gone through still reads as playing; starting again is harmless.
            KIVO_LOG(kModule, "[%s][%s] play the stream of %s again", stream->userName().toUtf8().constData());
            stream->enablePlay(true);
        }
    }
}
