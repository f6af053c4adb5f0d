/*
 * Creates, places and removes the windows that lie over the desktop while a screen is shared:
 * target picker, countdown, region selection, borders, tool bar, progress notice and dialog. The
 * user's choices leave as signals, and the owner answers by calling back, for example with
 * putRegionScreenshotViewEffect once a start has succeeded or failed. The windows are held through
 * pointers that turn null when a window is destroyed, so methods test them before use. Many
 * windows are also registered with the stream manager to be left out of the shared picture.
 * Actions and screen getters should be set before the windows that use them are shown.
 */
#include "screenshare/kivodesktopviewmanager.h"

#include "app/kivouitexts.h"
#include "chat/kivochatcontroller.h"
#include "chat/kivomemberlistcontroller.h"
#include "chat/kivosharechatwindow.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivoindicator.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivotipdialog.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivotoolelementlist.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivoscreens.h"
#include "settings/room/kivoroomaccess.h"
#include "room/kivoroomcontrollermanager.h"
#include "room/kivoroomwindowmanager.h"
#include "roomwindow/kivoroominvitewindow.h"
#include "roomwindow/kivorecordcontroller.h"
#include "roomwindow/kivoroomwindowcontroller.h"
#include "screenshare/kivocountdownwindow.h"
#include "screenshare/kivodesktoptoolbar.h"
#include "screenshare/kivodesktopvideocontroller.h"
#include "screenshare/kivoscreenshotborderview.h"
#include "screenshare/kivoscreenshotpublishtoolbar.h"
#include "screenshare/kivoscreenshotselector.h"
#include "screenshare/kivoscreenshotview.h"
#include "screenshare/kivosharethumbnailcontroller.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "services/kivoroomservice.h"
#include "settings/kivosettingscontroller.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <memory>

namespace {
const char *const kModule = "SharingScreen";
constexpr int kCountDownFrom = 3;
// Key under which the controller of the meeting window is looked up.
const QString kPrimaryRoomWindow = QStringLiteral("0");
// Smallest region that can be shared, in device pixels.
constexpr int kMinRegionWidth = 300;
constexpr int kMinRegionHeight = 170;
// Width of the frame the border view draws.
constexpr int kBorderWidth = 4;
// How long the region view may wait for its full-screen size before it selects anyway.
constexpr int kFullScreenWaitMs = 1000;

// Null without a room service, so callers must test the result.
KivoRoomControllerManager *roomControllers()
{
    return KivoCoreService::instance()->roomService() ? kivoRoomControllerManager() : nullptr;
}

// Decides both on the entry that ends the meeting and on recording without a look at the
// preference. Role 0, which showDesktopToolBar uses when there is no user, is refused.
bool mayEndMeeting(int role)
{
    return role == 1 || role == 32 || role == 4;
}

// Null when the room service, the engine or its stream manager is absent; excluding a window then
// does nothing.
KivoStreamManager *streamManager()
{
    if (!KivoCoreService::instance()->roomService())
        return nullptr;
    KivoRoomEngine *engine = kivoRoomEngine();
    return engine ? engine->streamManager() : nullptr;
}
} // namespace

KivoDesktopViewManager::KivoDesktopViewManager(QObject *parent)
    : QObject(parent)
{
    // Without a QApplication there are no widgets to manage, so the screens are not watched. The
    // queued connection runs the handler from the event loop, after the signal has been delivered.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        connect(KivoScreens::instance(), &KivoScreens::screenCountChanged, this,
                &KivoDesktopViewManager::onScreenCountChanged, Qt::QueuedConnection);
    }
}

KivoDesktopViewManager::~KivoDesktopViewManager()
{
    dismissAll();
}

// The stream manager is tested first because winId creates a native window for a widget that has
// none yet.
void KivoDesktopViewManager::setWindowExcluded(QWidget *widget, bool excluded, bool cover)
{
    if (!widget || !streamManager())
        return;
    setWindowIdExcluded(widget->winId(), excluded, cover);
}

// Works on the bare id, so it can also be called for a widget that no longer exists. An id of 0
// means no native window and is ignored. With cover set, the second list is changed in step with
// the first.
void KivoDesktopViewManager::setWindowIdExcluded(WId window, bool excluded, bool cover)
{
    KivoStreamManager *streams = streamManager();
    if (!streams || window == 0)
        return;
    streams->setExcludedWindow(window, excluded);
    if (cover)
        streams->setCoverExcludedWindow(window, excluded);
}

// Read when the desktop tool bar is built and when a region share has started, so a later change
// does not reach a bar that is already up.
void KivoDesktopViewManager::setStopShareAction(QAction *action)
{
    m_stopShareAction = action;
}

// Becomes the exit action of the region tool bar when popupRegionScreenshotView builds it.
void KivoDesktopViewManager::setCancelAction(QAction *action)
{
    m_cancelAction = action;
}

// Becomes the share action of the region tool bar until sharing has started; then the stop action
// takes its place.
void KivoDesktopViewManager::setConfirmAction(QAction *action)
{
    m_confirmAction = action;
}

// The getter may be empty or return null; currentScreen then falls back to the primary screen.
void KivoDesktopViewManager::setCurrentScreenGetter(ScreenGetter getter)
{
    m_currentScreenGetter = std::move(getter);
}

// Used by placeWindowBorder to find the screen a shared window lies on, with the primary screen as
// fallback.
void KivoDesktopViewManager::setRectScreenGetter(RectScreenGetter getter)
{
    m_rectScreenGetter = std::move(getter);
}

// Asked only when the picker opens with a preselection; without a getter an empty map is passed.
void KivoDesktopViewManager::setSharingTargetGetter(SharingTargetGetter getter)
{
    m_sharingTargetGetter = std::move(getter);
}

// Call this after the window flags are set: changing them later can give the widget a new native
// window, and the id noted here would no longer match. Without a stream manager the id may still
// be 0, which the later call ignores.
void KivoDesktopViewManager::excludeUntilDestroyed(QWidget *window)
{
    setWindowExcluded(window, true, true);
    // A destroyed widget has no id left to ask: keep the one it had.
    const WId id = window->internalWinId();
    connect(window, &QObject::destroyed, this, [id]() { setWindowIdExcluded(id, false, true); });
}

// The tool bar is tied again to the screen its window is on and shown there. The region view was
// spread over the former set of screens, so the selection is ended instead of being fitted to the
// new set.
void KivoDesktopViewManager::onScreenCountChanged()
{
    if (KivoDesktopToolBar *bar = m_toolBar.data()) {
        if (QWindow *handle = bar->windowHandle())
            bar->setScreen(handle->screen());
        bar->showOnScreen();
    }
    if (KivoScreenshotView *view = m_regionView.data()) {
        view->exit();
        KivoScreenshotView::destroy();
    }
}

// The outcome arrives later through thumbnailSelectFinished or thumbnailSelectCancel. Neither
// clears the shown flag; that is left to closeTargetPicker and dismissAll.
void KivoDesktopViewManager::showTargetPicker(bool preselect)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    KivoRoomControllerManager *controllers = roomControllers();
    KivoShareThumbnailController *picker =
        controllers ? controllers->controller<KivoShareThumbnailController>(true) : nullptr;
    if (!picker)
        return;
    m_targetPickerShown = true;
    picker->showThumbNailWindow(currentScreen());
    if (preselect)
        picker->selectTarget(m_sharingTargetGetter ? m_sharingTargetGetter() : QVariantMap());

    // One outcome of each kind is passed on per call; both connections end with the first
    // outcome, so a picker shown again does not deliver an old call's outcome twice.
    auto chosen = std::make_shared<QMetaObject::Connection>();
    // The handles are shared because each lambda must hold both, while connect fills them in only
    // after the lambda has been made.
    auto cancelled = std::make_shared<QMetaObject::Connection>();
    *chosen = connect(picker, &KivoShareThumbnailController::shareScreenStart, this,
                      [this, chosen, cancelled](int type, QVariantMap param) {
                          // Both connections are cut before the signal goes out, so a listener may
                          // open the picker again from its slot.
                          disconnect(*chosen);
                          disconnect(*cancelled);
                          emit thumbnailSelectFinished(type, param);
                      });
    *cancelled = connect(picker, &KivoShareThumbnailController::cancelRequest, this, [this, chosen, cancelled]() {
        disconnect(*chosen);
        disconnect(*cancelled);
        emit thumbnailSelectCancel();
    });
}

// The flag is cleared even when there are no controllers left to ask.
void KivoDesktopViewManager::closeTargetPicker()
{
    m_targetPickerShown = false;
    KivoRoomControllerManager *controllers = roomControllers();
    if (!controllers)
        return;
    if (KivoShareThumbnailController *picker = controllers->controller<KivoShareThumbnailController>(false))
        picker->closeThumbnailWindow();
}

// A countdown still running is closed first, so there is one at a time. Its end is passed on as
// countDownFinish.
void KivoDesktopViewManager::showCountDown()
{
    if (KivoCountDownWindow *alive = m_countDown.data())
        alive->close();
    auto *window = new KivoCountDownWindow(kCountDownFrom, nullptr);
    m_countDown = window;
    // The comparison keeps a late signal from an older window from clearing the pointer to a newer
    // one.
    connect(window, &KivoCountDownWindow::closed, this, [this, window]() {
        if (m_countDown == window)
            m_countDown = nullptr;
    });
    connect(window, &KivoCountDownWindow::finished, this, &KivoDesktopViewManager::countDownFinish);
    window->start();

    QScreen *screen = currentScreen();
    // The first show happens off screen, so the window exists and has its place before the user
    // sees it; otherwise it could flash up elsewhere and then jump.
    window->setAttribute(Qt::WA_DontShowOnScreen, true);
    const QRect target = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->size(), screen->geometry());
    window->show();
    window->setGeometry(target);
    window->hide();
    window->setAttribute(Qt::WA_DontShowOnScreen, false);
    window->show();

    excludeUntilDestroyed(window);
}

// The pointer is cleared by the closed handler set in showCountDown, not here.
void KivoDesktopViewManager::closeCountDown()
{
    if (KivoCountDownWindow *window = m_countDown.data())
        window->close();
}

// Opens the region selection with its tool bar, unless one is already open. The chosen rectangle
// is reported on every valid change, and sharing itself starts through the confirm action on the
// bar.
void KivoDesktopViewManager::popupRegionScreenshotView()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (m_regionView)
        return;
    // A widget cannot have the manager as its parent object: it is the view's child once
    // adopted, and deleted here when no view adopts it.
    auto *bar = new KivoScreenshotPublishToolBar(nullptr);
    bar->setExitAction(m_cancelAction);
    bar->setShareAction(m_confirmAction);
    connect(bar, &KivoScreenshotPublishToolBar::sigOperationDenied, this, [this](QString tip) {
        if (KivoScreenshotView *view = m_regionView.data())
            KivoIndicatorWrapper::showTextHUD(view, tip, QPoint(0, 0), false);
    });

    KivoScreenshotView *view = KivoScreenshotView::create();
    if (!view) {
        // The room service still holds a view of its own: nothing to adopt the tool bar.
        delete bar;
        return;
    }
    // Stored before the selection begins, since the handlers reach the view through this member.
    m_regionView = view;
    view->setToolBar(bar);
    connect(bar, &KivoScreenshotPublishToolBar::sizeChanged, view, &KivoScreenshotView::adjustToolBarGeometry);
    connect(bar, &KivoScreenshotPublishToolBar::shareButtonMaskClicked, this, [this]() {
        if (KivoDesktopToolBar *toolBar = m_toolBar.data())
            toolBar->showTextHUD(kText_operator_failure);
    });
    connect(view, &KivoScreenshotView::selectorChange, this, [this, bar](QRect rect) {
        // Both sides must reach the minimum: 300 by 170 is accepted, 300 by 169 is not. A region
        // that is too small blocks the share button and is not reported, so listeners keep the
        // last valid one.
        const bool allowed = rect.width() >= kMinRegionWidth && rect.height() >= kMinRegionHeight;
        bar->setShareAllowed(allowed);
        if (allowed) {
            emit screenSharingRegionGeometryChanged(rect);
        } else {
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] [selectorChange], selected region is too small, size: (%d * %d)",
                          rect.width(), rect.height());
        }
    });
    // Queued because the handler destroys the view that sends the signal; the view must first
    // return from its own code.
    connect(
        view, &KivoScreenshotView::finished, this,
        [this]() {
            KIVO_LOG(kModule, "[%s][%s] [finished] screen sharing is over");
            KivoScreenshotView::destroy();
            m_regionView = nullptr;
            emit screenshotViewEscapeHotKeyRequested(0);
        },
        Qt::QueuedConnection);
    connect(view, &KivoScreenshotView::escapeRequested, this,
            &KivoDesktopViewManager::screenshotViewEscapeHotKeyRequested);

    view->clearBackground();
    view->setTransparent(true);
    // Spanning comes before the selection starts, because beginSelectOnceSized compares the size
    // of the view with the screen.
    view->spanAllScreens(true);
    beginSelectOnceSized(view);

    excludeUntilDestroyed(view);
    if (auto *error = view->findChild<QLabel *>(QStringLiteral("errorLabel"))) {
        error->setText(QString());
        error->hide();
    }
}

// Starts the selection at once when there are several screens or the view already fills its
// screen. Otherwise a watcher starts it after a fitting resize or when the waiting time is over.
void KivoDesktopViewManager::beginSelectOnceSized(KivoScreenshotView *view)
{
    // On one screen the first rectangle is centred on the view: a full-screen view whose size
    // has not come from the windowing system yet would get it clamped into a small corner.
    auto sized = [view]() {
        if (KivoScreens::count() > 1)
            return true;
        QScreen *screen = view->windowHandle() ? view->windowHandle()->screen() : QGuiApplication::primaryScreen();
        return !screen || view->geometry() == screen->geometry();
    };
    if (sized()) {
        view->beginSelect();
        return;
    }
    // Being a child of the view, the watcher cannot outlive it, so the raw pointers here and in
    // the captured test stay valid.
    class SizeWatcher : public QObject
    {
    public:
        SizeWatcher(KivoScreenshotView *watched, std::function<bool()> ready)
            : QObject(watched)
            , m_view(watched)
            , m_ready(std::move(ready))
        {
            watched->installEventFilter(this);
            // Never wait for ever: a window manager may not give the full size.
            QTimer::singleShot(kFullScreenWaitMs, this, [this]() { begin(); });
        }

    protected:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            // The filter sees the resize before the view handles it, so the start is put off to
            // the event loop. Returning false lets the event go on to the view.
            if (watched == m_view && event->type() == QEvent::Resize && m_ready())
                QTimer::singleShot(0, this, [this]() { begin(); });
            return false;
        }

    private:
        void begin()
        {
            // The filter goes first, so resizes during the selection no longer trigger a start.
            // Deleting the watcher also cancels the one-second timer if it is still pending, since
            // the watcher is its context.
            m_view->removeEventFilter(this);
            m_view->beginSelect();
            deleteLater();
        }

        KivoScreenshotView *m_view;
        std::function<bool()> m_ready;
    };
    new SizeWatcher(view, sized);
}

// Takes the result of starting the share, 0 for success. On failure the confirm action stays on
// the bar, so the user can try again; on success the same button turns into the stop button. The
// code is stored even when no view is open.
void KivoDesktopViewManager::putRegionScreenshotViewEffect(int error)
{
    m_regionViewEffect = error;
    KivoScreenshotView *view = m_regionView.data();
    if (!view)
        return;
    if (error != 0) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] failure to start screen sharing, error code: %d", error);
        // The notice goes over the selector when there is one, otherwise over the view itself.
        QWidget *over = view->selector() ? static_cast<QWidget *>(view->selector()) : view;
        KivoIndicatorWrapper::showTextHUD(over, kText_screen_sharing_failure, QPoint(0, 0), false);
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (auto *bar = qobject_cast<KivoScreenshotPublishToolBar *>(view->toolBar()))
        bar->setShareAction(m_stopShareAction);
}

void KivoDesktopViewManager::closeRegionView()
{
    if (KivoScreenshotView *view = m_regionView.data()) {
        view->exit();
        KivoScreenshotView::destroy();
    }
}

// Replaces an earlier border. The flags are set before show, and the window is excluded last, when
// its native id is settled.
void KivoDesktopViewManager::showFullScreenBorder()
{
    if (KivoScreenshotBorderView *alive = m_fullBorder.data()) {
        alive->hide();
        alive->deleteLater();
    }
    auto *border = new KivoScreenshotBorderView(nullptr);
    m_fullBorder = border;
    border->setWindowFlags(border->windowFlags() | Qt::WindowStaysOnTopHint);
    border->setGeometry(currentScreen()->geometry());
    border->show();
    excludeUntilDestroyed(border);
    QPointer<KivoDesktopViewManager> self(this);
    // Raised once more from the event loop. The border is the timer's context, so the call is
    // dropped if it has been deleted, and the comparison skips a border that a newer one has
    // replaced.
    QTimer::singleShot(0, border, [self, border]() {
        if (self && self->m_fullBorder == border)
            border->raise();
    });
}

// Deletion waits for the event loop, so the border is hidden at once to disappear without delay.
void KivoDesktopViewManager::deleteFullBorder()
{
    if (KivoScreenshotBorderView *border = m_fullBorder.data()) {
        border->hide();
        border->deleteLater();
    }
}

namespace {

// Lifts a window above the others without leaving it on top for good: the flag is set and then
// taken away. Qt hides a window when its flags change, hence a show after each step. A hidden
// window becomes visible by this.
void bringToFront(QWidget *window)
{
    window->setWindowFlags(window->windowFlags() | Qt::WindowStaysOnTopHint);
    window->show();
    window->setWindowFlags(window->windowFlags() & ~Qt::WindowStaysOnTopHint);
    window->show();
}

} // namespace

// An earlier border is deleted at once, and the new one is moved into place after it has been
// brought to the front.
void KivoDesktopViewManager::showWindowBorder(QRect rect)
{
    delete m_windowBorder.data();
    auto *border = new KivoScreenshotBorderView(nullptr);
    m_windowBorder = border;
    border->show();
    if (m_windowBorder)
        bringToFront(border);
    placeWindowBorder(rect);
}

// Converts a rectangle in device pixels into Qt's coordinates and puts the frame around it. Only
// the distance from the screen's origin is scaled. With origin 0, ratio 2 and a rectangle at 200,
// 100 of 800 by 600, the border lands at 96, 46 and measures 408 by 308. The rectangle is stored
// even when no border exists.
void KivoDesktopViewManager::placeWindowBorder(QRect rect)
{
    m_windowBorderRect = rect;
    KivoScreenshotBorderView *border = m_windowBorder.data();
    if (!border)
        return;
    QScreen *screen = m_rectScreenGetter ? m_rectScreenGetter(rect, true) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect g = screen->geometry();
    const qreal ratio = screen->devicePixelRatio();
    const int left = g.x() - int((g.x() - rect.x()) / ratio) - kBorderWidth;
    const int top = g.y() - int((g.y() - rect.y()) / ratio) - kBorderWidth;
    const int width = int(rect.width() / ratio + 2 * kBorderWidth);
    const int height = int(rect.height() / ratio + 2 * kBorderWidth);
    border->setGeometry(left, top, width, height);
}

// Only hides or shows: a hidden border still counts for isWindowBorderShown, but not for
// isWindowBorderVisible.
void KivoDesktopViewManager::setWindowBorderVisible(bool visible)
{
    if (KivoScreenshotBorderView *border = m_windowBorder.data())
        border->setVisible(visible);
}

// This also shows a border that setWindowBorderVisible has hidden.
void KivoDesktopViewManager::raiseWindowBorder()
{
    if (KivoScreenshotBorderView *border = m_windowBorder.data())
        bringToFront(border);
}

void KivoDesktopViewManager::deleteWindowBorder()
{
    delete m_windowBorder.data();
}

// Builds a fresh tool bar each time. closeToolBar runs first, which also closes the chat, member
// and invite windows opened from the former bar. What the bar offers then depends on the user's
// role, the recording preference and the controllers that exist.
void KivoDesktopViewManager::showDesktopToolBar()
{
    closeToolBar();
    KIVO_LOG(kModule, "[%s][%s] entry");
    auto *bar = new KivoDesktopToolBar(nullptr);
    m_toolBar = bar;

    KivoRoomManager *rooms = KivoCoreService::instance()->roomService() ? kivoRoomManager() : nullptr;
    const QSharedPointer<KivoUserModelQt> user = rooms ? rooms->currentUser() : QSharedPointer<KivoUserModelQt>();
    // Held weakly, so that the tool bar does not keep the user's actions alive; a user that is
    // gone yields null actions. Tools with other names get a plain action of their own.
    QWeakPointer<QAction> video, mute, speakerMute;
    if (user) {
        video = user->action(kKivoUserVideoAction);
        mute = user->action(kKivoUserMuteAction);
        speakerMute = user->action(kKivoUserSpeakerMuteAction);
    }
    auto *elements = new KivoToolElementList(
        QStringLiteral("desktop_tool"), bar, [video, mute, speakerMute](const QString &name) -> QSharedPointer<QAction> {
            if (name == QLatin1String("camera_device"))
                return video.toStrongRef();
            if (name == QLatin1String("microphone_device"))
                return mute.toStrongRef();
            if (name == QLatin1String("speaker_device"))
                return speakerMute.toStrongRef();
            return QSharedPointer<QAction>(new QAction(nullptr));
        });
    elements->addNeedJudgeAllowUseAction(QStringLiteral("camera_device"));
    elements->addNeedJudgeAllowUseAction(QStringLiteral("microphone_device"));
    bar->setToolElements(elements);
    bar->setStopShareAction(m_stopShareAction);
    connect(bar, &KivoDesktopToolBar::toolBarButtonMaskClicked, bar,
            [bar](const QString &) { bar->showTextHUD(kText_operator_failure); });

    // Without a user the role is 0, so the entry for ending the meeting and its separator are
    // removed.
    const int role = user ? user->role() : 0;
    if (!mayEndMeeting(role)) {
        bar->removeToolElementMenuAction(QStringLiteral("stop_conference"));
        bar->removeToolElementMenuAction(QStringLiteral("menu_separator"));
    }

    KivoRoomControllerManager *controllers = roomControllers();
    if (KivoRoomWindowController *window =
            controllers ? controllers->controller<KivoRoomWindowController>(kPrimaryRoomWindow, false) : nullptr) {
        // The desktop buttons paint what the meeting window's buttons paint.
        for (const QString &name : {QStringLiteral("camera_device"), QStringLiteral("microphone_device"),
                                    QStringLiteral("member"), QStringLiteral("record")}) {
            KivoToolButton *roomButton = window->toolButton(name);
            KivoToolButton *desktopButton = bar->toolButton(name);
            if (roomButton && desktopButton && roomButton->painterFunc())
                desktopButton->registerPainterFunc(window->mainView(false), roomButton->painterFunc());
        }
    }

    setWindowExcluded(bar, true, true);
    if (rooms) {
        if (const QSharedPointer<KivoRoomModelQt> room = rooms->currentRoom())
            bar->setMeetingNumber(room->number());
    }
    bar->setScreen(currentScreen());
    bar->showOnScreen();
    bar->raise();
    connect(bar, &KivoDesktopToolBar::toolBarTriggered, this, &KivoDesktopViewManager::onDesktopToolBarTriggered);
    KivoRoomService *roomService = KivoCoreService::instance()->roomService();
    if (KivoRoomWindowManager *windows = roomService ? roomService->roomWindowManager() : nullptr) {
        // The bar is the context, so tips stop arriving when it is destroyed, with no need to
        // disconnect.
        connect(windows, &KivoRoomWindowManager::showTipAllWindowRequest, bar,
                [bar](QString tip) { bar->showTextHUD(tip); });
    }

    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    KivoPreference *preference = misc ? misc->preference() : nullptr;
    // Those who may end the meeting can always record. For others the preference decides, with yes
    // as its default; if there is no preference object, the answer is no.
    const bool recordingAllowed =
        mayEndMeeting(role)
        || (preference && preference->getRoomConfig(QStringLiteral("enable_local_recording"), true).toBool());
    if (recordingAllowed && controllers) {
        // A missing record controller is created here and handed to the controller manager, so the
        // next tool bar finds the same one.
        KivoRecordController *record = controllers->controller<KivoRecordController>(false);
        if (!record) {
            record = new KivoRecordController(nullptr);
            controllers->addController(record);
        }
        // The controller outlives a single tool bar. Without this, each new bar would add another
        // connection and a change of state would be handled several times.
        disconnect(record, nullptr, this, nullptr);
        // The signal tells of changes only, so a recording already running is applied by hand to
        // the new button and to the meeting window.
        onRecordStateChanged(record->recordState());
        if (KivoRoomWindowController *window = controllers->controller<KivoRoomWindowController>(kPrimaryRoomWindow, true))
            window->setRecording(record->recordState() == 1);
        connect(record, &KivoRecordController::recordStateChanged, this, &KivoDesktopViewManager::onRecordStateChanged);
    } else if (!recordingAllowed) {
        if (KivoToolButton *button = bar->toolButton(QStringLiteral("record")))
            button->hide();
        bar->removeToolElementMenuAction(QStringLiteral("record_separator"));
    }
}

// Also closes the windows opened from the bar, even when no bar is up. The member is cleared
// before close, so code that runs during closing already finds no tool bar.
void KivoDesktopViewManager::closeToolBar()
{
    if (KivoDesktopToolBar *bar = m_toolBar.data()) {
        m_toolBar = nullptr;
        bar->close();
        bar->deleteLater();
    }
    KivoRoomControllerManager *controllers = roomControllers();
    if (!controllers)
        return;
    if (KivoChatController *chat = controllers->controller<KivoChatController>(false))
        chat->showShareChatWindow(false, nullptr);
    if (KivoRoomWindowController *window = controllers->controller<KivoRoomWindowController>(kPrimaryRoomWindow, false)) {
        window->showMemberListWindow(false, nullptr);
        window->showInviteWindow(false, nullptr);
    }
}

// Opens what belongs to the pressed tool and leaves the opened window out of the shared picture.
// Names not listed here are ignored; the camera, microphone and speaker tools carry actions of
// their own.
void KivoDesktopViewManager::onDesktopToolBarTriggered(QString toolName, bool checked)
{
    QScreen *screen = currentScreen();
    KivoRoomControllerManager *controllers = roomControllers();
    auto primaryWindow = [controllers]() {
        return controllers ? controllers->controller<KivoRoomWindowController>(kPrimaryRoomWindow, true) : nullptr;
    };
    if (toolName == QLatin1String("room_more_settings")) {
        KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
        KivoSettingsController *settings = misc ? misc->settingsController() : nullptr;
        if (KivoCoreService::instance()->roomService() && settings) {
            settings->showMainView(true);
            setWindowExcluded(settings->mainView(), true, true);
        }
    } else if (toolName == QLatin1String("invite")) {
        if (KivoRoomWindowController *window = primaryWindow()) {
            window->showInviteWindow(true, screen);
            setWindowExcluded(window->inviteWindow(), true, true);
        }
    } else if (toolName == QLatin1String("talk")) {
        if (KivoChatController *chat = controllers ? controllers->controller<KivoChatController>(true) : nullptr) {
            chat->showShareChatWindow(true, screen);
            setWindowExcluded(chat->shareChatWindow(), true, true);
        }
    } else if (toolName == QLatin1String("screen_share")) {
        // The target being shared now is preselected, as the user is changing it.
        showTargetPicker(true);
    } else if (toolName == QLatin1String("member")) {
        KivoRoomWindowController *window = primaryWindow();
        if (!window)
            return;
        QWidget *members = window->showMemberListWindow(checked, screen);
        // The exclusion follows the button: it is set when the list opens and lifted when it
        // closes.
        setWindowExcluded(members, checked, true);
        auto *close = members ? members->findChild<KivoToolButton *>(QStringLiteral("close_button")) : nullptr;
        if (close) {
            // The list can be closed with its own button, which the tool bar does not notice; this
            // one-time handler then unchecks the member tool. The handle is shared so that the
            // lambda can disconnect itself.
            auto once = std::make_shared<QMetaObject::Connection>();
            *once = connect(close, &KivoToolButton::clicked, this, [this, once]() {
                disconnect(*once);
                KivoDesktopToolBar *bar = m_toolBar.data();
                if (!bar || !bar->isVisible())
                    return;
                if (KivoToolButton *member = bar->toolButton(QStringLiteral("member"))) {
                    if (QAction *action = member->defaultAction())
                        action->setChecked(false);
                }
            });
        }
    } else if (toolName == QLatin1String("stop_conference")) {
        // Only a request: ending the meeting is left to whoever listens.
        emit requestStopConference();
    } else if (toolName == QLatin1String("record")) {
        // The button is not changed here; its text follows when onRecordStateChanged reports the
        // new state.
        if (KivoRoomWindowController *window = primaryWindow())
            window->onRecordTrigger();
    }
}

// State 1 means that a recording is running; any other value puts the button back to its start
// text. Does nothing when the bar or its record button is missing.
void KivoDesktopViewManager::onRecordStateChanged(int state)
{
    KivoDesktopToolBar *bar = m_toolBar.data();
    KivoToolButton *button = bar ? bar->toolButton(QStringLiteral("record")) : nullptr;
    if (!button)
        return;
    button->setText(state == 1 ? kText_toolbar_stop_record : kText_toolbar_record);
    button->setChecked(state == 1);
}

// A widget has no window handle before it is first shown, so the view is shown off screen once.
// That lets the handle be moved to the current screen before the window really appears.
void KivoDesktopViewManager::prepareDesktopVideoWindow()
{
    KivoRoomControllerManager *controllers = roomControllers();
    KivoDesktopVideoController *videos =
        controllers ? controllers->controller<KivoDesktopVideoController>(true) : nullptr;
    if (!videos)
        return;
    if (QWidget *view = videos->mainView(true)) {
        view->setAttribute(Qt::WA_DontShowOnScreen, true);
        view->show();
        if (QWindow *handle = view->windowHandle())
            handle->setScreen(currentScreen());
        view->hide();
        view->setAttribute(Qt::WA_DontShowOnScreen, false);
    }
    videos->showDesktopVideoWindow();
}

// The tip is remembered even when there is no tool bar to show it, and lastToolBarTip returns it.
void KivoDesktopViewManager::showToolBarTip(QString tip)
{
    m_lastToolBarTip = tip;
    if (KivoDesktopToolBar *bar = m_toolBar.data())
        bar->showTextHUD(tip);
}

// Reaches only the windows that exist at this moment, so call it after they have been created. The
// two bars get a mask over their buttons, while the video strip is disabled as a whole.
void KivoDesktopViewManager::setToolsDisabled(bool disabled)
{
    m_toolsDisabled = disabled;
    if (KivoDesktopToolBar *bar = m_toolBar.data())
        bar->enableButtonMask(disabled);
    if (KivoScreenshotView *view = m_regionView.data()) {
        if (auto *bar = qobject_cast<KivoScreenshotPublishToolBar *>(view->toolBar()))
            bar->enableShareMask(disabled);
    }
    KivoRoomControllerManager *controllers = roomControllers();
    if (KivoDesktopVideoController *videos =
            controllers ? controllers->controller<KivoDesktopVideoController>(false) : nullptr) {
        if (QWidget *view = videos->mainView(true))
            view->setDisabled(disabled);
    }
}

// Replaces an earlier notice at once. The new one is centred last, because text and icon can
// change the size that is read for it.
void KivoDesktopViewManager::showProgressHud(QString text)
{
    delete m_progressHud.data();
    KivoIndicator *hud = KivoIndicator::createInstance(0, 4, nullptr);
    m_progressHud = hud;
    hud->setText(text);
    hud->setIcon(1);
    hud->setHUDDuration(0);
    hud->setAttribute(Qt::WA_TranslucentBackground);
    hud->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    hud->show();
    hud->raise();
    hud->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, hud->size(), currentScreen()->geometry()));
}

void KivoDesktopViewManager::deleteProgressHud()
{
    delete m_progressHud.data();
}

// Shows one dialog at a time. Without a given screen it goes to the primary screen, not to the one
// currentScreen would name.
void KivoDesktopViewManager::showDialog(QString tip, QScreen *screen)
{
    closeTipDialog();
    KIVO_LOG(kModule, "[%s][%s] show dialog tip %s...", tip.toUtf8().constData());
    auto *dialog = new KivoTipDialog(nullptr);
    dialog->setObjectName(QStringLiteral("dialog_room"));
    // Nothing else owns it: a closed dialog goes, and gives its window back to the capture.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_tipDialog = dialog;
    dialog->setText(tip);
    dialog->setButtonList({kText_confirm});
    dialog->setIsChecked(true);
    dialog->setScreen(screen ? screen : QGuiApplication::primaryScreen());
    dialog->init(QVariantList());
    // The comparison protects a newer dialog from the late closed signal of an older one.
    connect(dialog, &KivoTipDialog::closed, this, [this, dialog]() {
        if (m_tipDialog == dialog)
            m_tipDialog = nullptr;
    });
    dialog->setWindowFlags(dialog->windowFlags() | Qt::WindowStaysOnTopHint);
    dialog->registerButtonClickFunc([](int, const QString &, bool) {});
    dialog->show();
    // Comes after the flags and the show, so that the id registered is the one the dialog keeps.
    excludeUntilDestroyed(dialog);
    dialog->raise();
}

// The member is cleared before close, because the dialog deletes itself on closing and must not be
// reached through it any more.
void KivoDesktopViewManager::closeTipDialog()
{
    if (KivoTipDialog *dialog = m_tipDialog.data()) {
        m_tipDialog = nullptr;
        dialog->close();
    }
}

// Looks up the meeting window without forcing its creation, and skips an invite window that is
// hidden.
void KivoDesktopViewManager::excludeInviteWindow()
{
    KivoRoomControllerManager *controllers = roomControllers();
    KivoRoomWindowController *window =
        controllers ? controllers->controller<KivoRoomWindowController>(kPrimaryRoomWindow, false) : nullptr;
    QWidget *invite = window ? window->inviteWindow() : nullptr;
    if (invite && !invite->isHidden())
        setWindowExcluded(invite, true, true);
}

// Raises and repaints the overlays. Each raise puts its window above those before, so the order of
// the list is the stacking order: the region view lowest, the tool bar above it, then the invite,
// member and chat windows.
void KivoDesktopViewManager::updateAllView()
{
    const QList<QWidget *> overlays{m_regionView.data(), m_fullBorder.data(), m_windowBorder.data(),
                                    m_countDown.data(), m_toolBar.data()};
    for (QWidget *overlay : overlays) {
        if (overlay) {
            overlay->raise();
            overlay->update();
        }
    }
    // The overlays above are handled even without a room service; the other windows can be reached
    // only through it.
    if (!KivoCoreService::instance()->roomService()) {
        KIVO_LOG(kModule, "[%s][%s] room service is not available");
        return;
    }
    KivoRoomControllerManager *controllers = kivoRoomControllerManager();
    if (!controllers)
        return;
    auto refresh = [](QWidget *window) {
        if (window) {
            window->raise();
            window->update();
        }
    };
    if (KivoRoomWindowController *window = controllers->controller<KivoRoomWindowController>(kPrimaryRoomWindow, false)) {
        refresh(window->inviteWindow());
        if (KivoMemberListController *members = controllers->controller<KivoMemberListController>(false))
            refresh(members->mainView(false));
    }
    if (KivoChatController *chat = controllers->controller<KivoChatController>(false))
        refresh(chat->shareChatWindow());
}

// Takes everything down and may be called at any time, as each part copes with a window that is
// not there. The destructor relies on that. The last region result, border rectangle and tool bar
// tip are kept.
void KivoDesktopViewManager::dismissAll()
{
    closeTipDialog();
    if (KivoScreenshotBorderView *border = m_fullBorder.data()) {
        border->hide();
        border->deleteLater();
    }
    delete m_windowBorder.data();
    if (KivoScreenshotView *view = m_regionView.data()) {
        view->exit();
        KivoScreenshotView::destroy();
    }
    closeToolBar();
    closeCountDown();
    if (KivoRoomControllerManager *controllers = roomControllers()) {
        if (KivoDesktopVideoController *videos = controllers->controller<KivoDesktopVideoController>(false))
            videos->hideDesktopVideoWindow();
        if (KivoShareThumbnailController *picker = controllers->controller<KivoShareThumbnailController>(false))
            picker->closeThumbnailWindow();
    }
    // Both flags go back to their start values, so the next share does not inherit them.
    m_targetPickerShown = false;
    delete m_progressHud.data();
    m_toolsDisabled = false;
}

// Reports the flag, not the window: it stays true after a choice until the picker is closed
// through this manager.
bool KivoDesktopViewManager::isTargetPickerShown() const
{
    return m_targetPickerShown;
}

KivoCountDownWindow *KivoDesktopViewManager::countDownWindow() const
{
    return m_countDown.data();
}

bool KivoDesktopViewManager::isRegionViewShown() const
{
    return !m_regionView.isNull();
}

// The code last given to putRegionScreenshotViewEffect, with 0 for success.
int KivoDesktopViewManager::regionViewEffect() const
{
    return m_regionViewEffect;
}

// Visibility is tested too, because a border that waits for its deletion is hidden but still
// exists.
bool KivoDesktopViewManager::isFullBorderShown() const
{
    return m_fullBorder && m_fullBorder->isVisible();
}

bool KivoDesktopViewManager::isWindowBorderShown() const
{
    return !m_windowBorder.isNull();
}

bool KivoDesktopViewManager::isWindowBorderVisible() const
{
    return m_windowBorder && m_windowBorder->isVisible();
}

// The last rectangle asked for, in device pixels, and not the geometry of the border widget.
QRect KivoDesktopViewManager::windowBorderRect() const
{
    return m_windowBorderRect;
}

bool KivoDesktopViewManager::isDesktopToolBarShown() const
{
    return !m_toolBar.isNull();
}

bool KivoDesktopViewManager::areToolsDisabled() const
{
    return m_toolsDisabled;
}

// Empty when no notice is up.
QString KivoDesktopViewManager::progressHudText() const
{
    return m_progressHud ? m_progressHud->text() : QString();
}

QString KivoDesktopViewManager::lastToolBarTip() const
{
    return m_lastToolBarTip;
}

QString KivoDesktopViewManager::tipDialogText() const
{
    return m_tipDialog ? m_tipDialog->text() : QString();
}

QAction *KivoDesktopViewManager::stopShareAction() const
{
    return m_stopShareAction;
}

QAction *KivoDesktopViewManager::cancelAction() const
{
    return m_cancelAction;
}

QAction *KivoDesktopViewManager::confirmAction() const
{
    return m_confirmAction;
}

KivoScreenshotView *KivoDesktopViewManager::regionView() const
{
    return m_regionView.data();
}

KivoScreenshotBorderView *KivoDesktopViewManager::fullScreenBorder() const
{
    return m_fullBorder.data();
}

KivoScreenshotBorderView *KivoDesktopViewManager::windowBorder() const
{
    return m_windowBorder.data();
}

KivoDesktopToolBar *KivoDesktopViewManager::desktopToolBar() const
{
    return m_toolBar.data();
}

KivoTipDialog *KivoDesktopViewManager::tipDialog() const
{
    return m_tipDialog.data();
}

KivoIndicator *KivoDesktopViewManager::progressHud() const
{
    return m_progressHud.data();
}

// The common choice of screen for new windows: the getter's answer if it gives one, otherwise the
// primary screen.
QScreen *KivoDesktopViewManager::currentScreen() const
{
    QScreen *screen = m_currentScreenGetter ? m_currentScreenGetter() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}
