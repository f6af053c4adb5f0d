/*
 * Puts together one meeting window: a container holding the room view, the tool bars, the waiting
 * screen and attached plugin views, bound to scenes, actions and device models handed in from
 * outside. State set from outside is stored in the private part, and the painter functions
 * registered on the central bar read it when the tools are painted. Menu panels come from
 * makeMenuWidget, and the attach methods find their controls by object name, so a menu has to
 * exist before its actions and models are attached. Gestures, wheel turns and resizes go through
 * event and eventFilter to the scene, the masks and the plugin views.
 */
#include "roomwindow/kivoroomwindow.h"

#include "platform/kivoroomengine/kivodevicemanager.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivoexclusivewidgetgroup.h"
#include "platform/kivoutils/kivoswipegestureutil.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbar.h"
#include "platform/kivoutils/kivotoolbarwidgetaction.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivotoolelementlist.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/oscompat/kivolog.h"
#include "app/kivouitexts.h"
#include "room/kivologinmaskview.h"
#include "room/kivoroomcontrollermanager.h"
#include "roomwindow/kivoroominvitewindow.h"
#include "roomwindow/kivoroomtoptoolbar.h"
#include "roomwindow/kivoroomwaitingview.h"
#include "roomwindow/kivoroomwindowanimation.h"
#include "roomwindow/kivoroomwindowlayout.h"
#include "roomwindow/kivoroomwindowprivate.h"
#include "services/kivoaccountmodel.h"
#include "services/kivoaccountservice.h"
#include "services/kivoanalytics.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "services/kivoroomservice.h"
#include "settings/kivodevicestringlistmodel.h"
#include "settings/kivoelidedcombobox.h"
#include "sharing/kivocurrentsharingmodulelist.h"
#include "sharing/kivocurrentsharingmodulelistmodel.h"
#include "sharing/kivocurrentsharingmodulemenudelegate.h"
#include "video/kivocameramenucontroller.h"
#include "video/kivoroomscene.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGestureEvent>
#include <QGraphicsView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPinchGesture>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QSlider>
#include <QStackedLayout>
#include <QStyle>
#include <QSwipeGesture>
#include <QTableView>
#include <QWheelEvent>

namespace {

// The state texts of the device menus' switch buttons: the button grows up to the room its
// panel has; the tool tip holds the whole text where it is still shortened.
void fitSwitchText(KivoToolButton *button)
{
    constexpr int kWidth = 100;
    // the device panel (240) less the settings button (100) and the gap between them (8)
    constexpr int kMaxWidth = 240 - 100 - 8;
    // The style sheet's font has to be in force before the text is measured; an unpolished button
    // would answer with the default one.
    button->ensurePolished();
    const int need = qMax(button->sizeHint().width(), button->fontMetrics().horizontalAdvance(button->text()) + 12);
    // A text needing 90 px gets 100, one needing 120 gets 120, and one needing 150 is held at 132,
    // where the tool tip takes over.
    button->setFixedWidth(qBound(kWidth, need, kMaxWidth));
    button->setToolTip(button->shownText() == button->text() ? QString() : button->text());
}

// The tool button a mark of the tool is being painted on: the desktop tool bar's that borrows
// its painter while the screen is shared, or the meeting window's own.
KivoToolButton *paintedButton(QPainter *painter, const KivoRoomWindow *window, const QString &tool)
{
    // A paint device is no QObject, hence dynamic_cast. A painter working on a pixmap fails the
    // cast too and leads to the window's own button, which can be null.
    if (auto *button = dynamic_cast<KivoToolButton *>(painter->device()))
        return button;
    return window->centralToolButton(tool);
}

const char *const kModule = "RoomWindow";
constexpr int kToolbarContainerHeight = 66;
constexpr int kToolbarHeight = 54;
const char *const kRoomViewColor = "#1a1a1a";
// Window flags of the invitation window (widget library flags).
constexpr int kInviteWindowFlags = 0x25;

// Pinch scales shared by every meeting window of the process.
double g_pinchAccumulatedScale = 1.0;
// Damped scale of the running pinch; event multiplies it into the accumulated scale when the
// gesture ends and puts it back to 1.0.
double g_pinchCurrentScale = 1.0;

// Walks from the core service to the room manager and gives null as soon as the room service or
// the engine is not there, so callers test the result before use.
KivoRoomManager *roomManager()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    KivoRoomEngine *engine = room ? room->roomEngine() : nullptr;
    return engine ? engine->roomManager() : nullptr;
}

// The role is compared as a whole value, not tested as a bit mask: 4 passes, while a combined 5
// does not.
bool canSyncLayout(int role)
{
    return role == 1 || role == 4 || role == 32;
}

// A plain QGraphicsScene gives null here just as an empty view does, so callers skip their room
// scene calls in both cases.
KivoRoomScene *roomSceneOf(QGraphicsView *view)
{
    return view ? qobject_cast<KivoRoomScene *>(view->scene()) : nullptr;
}

constexpr int kSharingListWidth = 220;
constexpr int kSharingRowHeight = 36;
constexpr int kSharingListEmptyHeight = 48;
constexpr int kSharingListMaxHeight = 300;
// Last device error: the system's privacy settings deny the device.
constexpr int kDeviceErrorPrivacy = -3;
// Property of the record tool: the width its longer name needs.
const char kRecordToolRoom[] = "record_tool_room";

// Style sheet rules on dynamic properties apply again.
void repolish(QWidget *widget)
{
    // Qt matches property selectors when a widget is polished, so setting a property alone would
    // leave the old look in place.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}
} // namespace

KivoRoomWindowPrivate::KivoRoomWindowPrivate(KivoRoomWindow *owner)
    : window(owner)
{
}

// The area above the bottom bar, in container coordinates: a 1000 x 700 container with the 66 px
// bar gives 1000 x 634. The bar's height is taken off whether or not the bar is visible at the
// moment.
QRect KivoRoomWindowPrivate::mainViewRect() const
{
    const int barHeight = toolbarContainer ? toolbarContainer->height() : 0;
    return QRect(0, 0, container->width(), container->height() - barHeight);
}

// Tells whether one of the points lies on a visible plugin view; event uses it to keep wheel turns
// and swipes from the scene beneath. The keys of the map are not read, and an empty map gives
// false.
bool KivoRoomWindowPrivate::hitsVisiblePluginView(const QVariantMap &points) const
{
    for (const QVariant &value : points) {
        QPoint point;
        // Values are told apart by their exact type: a QPoint is taken as it is, a QPointF of
        // (10.6, 20.4) is rounded to (11, 20), and other types are passed over.
        if (value.canConvert<QPoint>() && value.userType() == QMetaType::QPoint)
            point = value.toPoint();
        else if (value.userType() == QMetaType::QPointF)
            point = value.toPointF().toPoint();
        else
            continue;
        for (QWidget *view : pluginViews) {
            if (view && view->isVisible() && view->geometry().contains(point))
                return true;
        }
    }
    return false;
}

// Cuts the view's ties to the window: group, event filter, connections and parent. Without a
// parent it is no longer deleted with the window, so whoever receives it has to keep or delete it.
// The entry in pluginViews is left to the caller.
void KivoRoomWindowPrivate::detachPluginView(QWidget *view)
{
    exclusiveGroup->removeWidget(view);
    view->removeEventFilter(window);
    // This takes the destroyed handler away as well, so deleting the detached view later does not
    // reach into pluginViews.
    QObject::disconnect(view, nullptr, window, nullptr);
    view->hide();
    view->setParent(nullptr);
}

// The container carries the layout; the content widget inside it holds the room view, the loading
// mask, the top bar and the lower bars' container. The lower bars have no tools until
// attachCentralToolElements and attachRightToolElements supply them.
KivoRoomWindow::KivoRoomWindow(QWidget *parent)
    : QFrame(parent)
    , d(new KivoRoomWindowPrivate(this))
{
    setObjectName(QStringLiteral("room_window"));
    d->exclusiveGroup = new KivoExclusiveWidgetGroup(this);
    d->container = new QWidget(this);
    d->container->setObjectName(QStringLiteral("room_window_container"));

    d->layout = new KivoRoomWindowLayout(d->container);
    // A new layout can change the area left to the plugin views, so it is passed on as
    // pluginViewMoveRequested for each of them.
    connect(d->layout, &KivoRoomWindowLayout::geometryChanged, this, &KivoRoomWindow::requestUpdatePluginViewGeometry);
    // The seats under the bottom bar in full screen keep their name plates above it.
    connect(d->layout, &KivoRoomWindowLayout::roomViewBottomCoverChanged, this, [this](int height) {
        if (KivoRoomScene *scene = roomSceneOf(d->roomView))
            scene->setBottomCover(height);
    });

    d->contentWidget = new QWidget(d->container);
    d->contentWidget->setObjectName(QStringLiteral("room_content_widget"));
    d->contentWidget->setContentsMargins(0, 0, 0, 0);
    // The filter hears the content widget's resizes, on which eventFilter stretches the loading
    // mask over it.
    d->contentWidget->installEventFilter(this);
    d->layout->setContentWidget(d->contentWidget);

    d->loadingMask = new KivoLoginMaskView(d->contentWidget);
    // The mask is started but kept hidden; loadingMask() hands it out to be shown from elsewhere.
    d->loadingMask->startLoading();
    d->loadingMask->hide();
    // Should the mask be deleted before the window, clearing the pointer lets eventFilter and the
    // destructor pass it over.
    connect(d->loadingMask, &QObject::destroyed, this, [this](QObject *gone) {
        KIVO_LOG(kModule, "[%s][%s] [destroyed] login masker");
        if (gone == d->loadingMask)
            d->loadingMask = nullptr;
    });

    d->topToolbar = new KivoRoomTopToolbar(d->contentWidget);
    // Without a room manager or a current user the sync right starts as refused;
    // onCurrentUserRoleChanged sets it again when a role is reported.
    KivoRoomManager *rooms = roomManager();
    const QSharedPointer<KivoUserModelQt> self = rooms ? rooms->currentUser() : nullptr;
    d->topToolbar->setCanSyncLayout(self && canSyncLayout(self->role()));
    connect(d->topToolbar.data(), &KivoRoomTopToolbar::leaveRoomRequest, this, &KivoRoomWindow::leaveRoomRequest);
    d->layout->setTopToolbar(d->topToolbar);

    KivoRoomService *room = KivoCoreService::instance()->roomService();
    KivoRoomControllerManager *controllers = room ? room->roomControllerManager() : nullptr;
    // The camera menu is optional: without a room service or its controllers the window runs on,
    // and the animation just has one hover widget less.
    if (KivoCameraMenuController *cameraMenu = controllers ? controllers->controller<KivoCameraMenuController>(true)
                                                           : nullptr) {
        QWidget *menuView = cameraMenu->mainView(true);
        KivoRoomWindowAnimation *animation = d->layout->animation();
        if (menuView && animation)
            animation->addHoverWidget(menuView);
    }
    connect(d->topToolbar.data(), &KivoRoomTopToolbar::requesetConferenceInfo, this,
            &KivoRoomWindow::onConferenceInfoRequested);

    d->toolbarContainer = new QWidget(d->contentWidget);
    d->layout->setToolbarContainer(d->toolbarContainer);
    d->toolbarContainer->setObjectName(QStringLiteral("toolbar_container"));
    d->toolbarContainer->setFixedHeight(kToolbarContainerHeight);

    d->centralToolbar = new KivoToolBar(d->toolbarContainer);
    d->centralToolbar->setObjectName(QStringLiteral("room_central_tool"));
    d->centralToolbar->setFixedHeight(kToolbarHeight);
    // A tool whose text grows (record reads "stop recording" while it records) widens the bar.
    d->centralToolbar->installEventFilter(this);
    // One menu type serves several tools ("more" is used by room_more and by both device tools),
    // so the tool's object name goes along and makeMenuWidget picks the panel from the pair.
    for (const char *type : {"tableview", "more", "console"}) {
        const QString menuType = QString::fromLatin1(type);
        d->centralToolbar->registerCustomMenuWidetFunc(menuType, [this, menuType](QAction *tool, QAction *, const QSize &) {
            return d->makeMenuWidget(menuType, tool ? tool->objectName() : QString());
        });
    }
    d->rightToolbar = new KivoToolBar(d->toolbarContainer);
    d->rightToolbar->setObjectName(QStringLiteral("room_right_tool"));
    d->rightToolbar->setContentsMargins(0, 0, 16, 0);
    d->rightToolbar->setFixedHeight(kToolbarHeight);

    d->roomView = new QGraphicsView(d->contentWidget);
    d->layout->setRoomView(d->roomView);
    d->roomView->setObjectName(QStringLiteral("room_view"));
    d->roomView->setStyleSheet(
        QStringLiteral("#room_view { background-color: %1; border: none; }").arg(QLatin1String(kRoomViewColor)));
    // The view fills its own background (the same colour): the scenes' videos repaint it many
    // times a second, and nothing beneath it need be painted again with them. A scene shown in
    // it takes the fill over (see attachRoomScene).
    d->roomView->setBackgroundBrush(QColor(QLatin1String(kRoomViewColor)));
    // Promises Qt that painting covers the whole viewport. The brush set above, or the scene's
    // own, has to keep that promise, or stale pixels would stay on screen.
    d->roomView->viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    d->roomView->setAttribute(Qt::WA_AcceptTouchEvents);
    d->roomView->setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    d->roomView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->roomView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Resizes of the view reach eventFilter, which fits the scene's rectangle to the new size.
    d->roomView->installEventFilter(this);

    d->waitingView = new KivoRoomWaitingView(d->container);
    d->waitingView->setObjectName(QStringLiteral("wait_view"));
    connect(d->waitingView.data(), &KivoRoomWaitingView::leaveRoomRequest, this, &KivoRoomWindow::leaveRoomRequest);
    d->layout->setWaitingView(d->waitingView);

    d->inviteWindow = new KivoRoomInviteWindow(this, kInviteWindowFlags);
    d->inviteWindow->hide();
    connect(d->inviteWindow, &KivoRoomInviteWindow::inviteMemberRequested, this,
            &KivoRoomWindow::onInviteMemberRequested);
    // Hiding the invitation window unchecks its tool; otherwise the tool would stay checked with
    // no window open.
    connect(d->inviteWindow, &KivoWindow::hiddenRequest, this, [this]() {
        if (KivoToolElementList *tools = d->centralToolbar->toolElements())
            tools->setToolChecked(QStringLiteral("invite"), false, false);
    });

    QString style;
    if (KivoThemer::instance()->queryStyleSheet(QStringLiteral("room_window"), style))
        setStyleSheet(style);
}

KivoRoomWindow::~KivoRoomWindow()
{
    KIVO_LOG(kModule, "[%s][%s] disconnect all plugin view, count: %d", int(d->pluginViews.size()));
    // A plugin view's destroyed handler works on the private part. The connections go first, so
    // that views deleted after this point, as children of the window or elsewhere, no longer call
    // it.
    for (QWidget *view : qAsConst(d->pluginViews)) {
        if (view)
            disconnect(view, nullptr, this, nullptr);
    }
    // The shown scene's page laid over the room view stays the scene's.
    if (KivoRoomScene *shown = roomSceneOf(d->roomView))
        shown->setHostView(nullptr);
    // The children go after the private part: none may reach it then.
    if (d->loadingMask)
        disconnect(d->loadingMask, nullptr, this, nullptr);
    delete d;
    d = nullptr;
}

void KivoRoomWindow::setTitleBar(QWidget *titleBar)
{
    // The bar moves into the container the layout belongs to before the layout receives it.
    // Changing the parent hides a widget in Qt, hence the show() further down, and the relayout
    // comes last.
    if (titleBar)
        titleBar->setParent(d->container);
    if (!d->layout) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] container layout is nullptr");
        return;
    }
    d->layout->setTitleBar(titleBar);
    if (titleBar)
        titleBar->show();
    d->layout->relayout();
}

// Top bar and layout both need the action. The absence of one is logged and does not keep the
// other from getting it.
void KivoRoomWindow::attachFullScreenAction(QAction *action)
{
    if (!d->topToolbar)
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] top toolbar is nullptr");
    else
        d->topToolbar->attachFullScreenAction(action);
    if (!d->layout)
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] container layout is nullptr");
    else
        d->layout->setFullScreenAction(action);
}

void KivoRoomWindow::setSceneName(QString sceneName)
{
    if (!d->topToolbar)
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] top toolbar is nullptr");
    else
        d->topToolbar->setSceneName(sceneName);
    if (!d->layout)
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] container layout is nullptr");
    else
        d->layout->setSceneName(sceneName);
}

void KivoRoomWindow::attachToolController(QObject *controller)
{
    if (!d->topToolbar) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] top toolbar is nullptr");
        return;
    }
    d->topToolbar->attachToolController(controller);
}

void KivoRoomWindow::setIsMultiScreen(bool multiScreen)
{
    if (!d->topToolbar) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] top toolbar is nullptr");
        return;
    }
    d->topToolbar->setIsMultiScreen(multiScreen);
}

// Uses the same role test as the constructor, so the sync right follows a change of role during
// the meeting.
void KivoRoomWindow::onCurrentUserRoleChanged(int role)
{
    if (!d->topToolbar) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] top toolbar is nullptr");
        return;
    }
    d->topToolbar->setCanSyncLayout(canSyncLayout(role));
}

void KivoRoomWindow::onSelfPermissionsChanged(QSharedPointer<KivoUserModelQt> user, uint permissions)
{
    const QByteArray who = user ? user->toString().toUtf8() : QByteArray("null");
    KIVO_LOG(kModule, "[%s][%s] user:%s, permissions:%u", who.constData(), permissions);
    // Has to be stored before the refresh below, which reads it to decide whether the sharing tool
    // is shown. Which bits are set does not matter here: a value other than 0 counts as having
    // permissions.
    d->hasPermissions = permissions != 0;
    onCurrentSharingListRefresh();
    if (!d->topToolbar) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] top toolbar is nullptr");
        return;
    }
    d->topToolbar->onSelfPermissionsChanged(user, permissions);
}

// Exchanges the scene shown in the room view. False means there is no view to show it in; a null
// scene is a regular way to empty the view and gives true.
bool KivoRoomWindow::attachRoomScene(QGraphicsScene *scene)
{
    if (!d->roomView) {
        KIVO_LOG(kModule, "[%s][%s] room view is nullptr");
        return false;
    }
    // The outgoing scene gives up this view's bottom cover and host before the new one takes over.
    // Attaching the same scene again skips this step, so it does not lose its host in between.
    if (KivoRoomScene *previous = roomSceneOf(d->roomView); previous && previous != scene) {
        previous->setBottomCover(0);
        previous->setHostView(nullptr);
    }
    d->roomView->setScene(scene);
    // The cover is read from the layout here because roomViewBottomCoverChanged reports changes,
    // not the state in which a newly attached scene starts.
    if (KivoRoomScene *shown = roomSceneOf(d->roomView)) {
        shown->setHostView(d->roomView);
        shown->setBottomCover(d->layout->roomViewBottomCover());
    }
    const QColor fill{QLatin1String(kRoomViewColor)};
    // With no scene to paint the background, the view needs its own fill back, since its viewport
    // is declared opaque.
    if (!scene) {
        d->roomView->setBackgroundBrush(fill);
        KIVO_LOG(kModule, "[%s][%s] attach null room scene");
        return true;
    }
    // The scene paints the background, in the same colour unless it has one of its own: a room
    // scene leaves out what its videos paint themselves.
    d->roomView->setBackgroundBrush(Qt::NoBrush);
    if (scene->backgroundBrush().style() == Qt::NoBrush)
        scene->setBackgroundBrush(fill);
    const QSize size = d->roomView->size();
    KIVO_LOG(kModule, "[%s][%s] attach room scene, size: (%d * %d)", size.width(), size.height());
    // The scene's origin is the view's top left corner and its extent is the view's size in
    // pixels; resizeEvent, showEvent and eventFilter set it again in the same way.
    scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(size)));
    return true;
}

// The room scene draws the notice, so without one the text is dropped and nothing is logged.
void KivoRoomWindow::showTextHUD(QString text, bool flag)
{
    if (KivoRoomScene *scene = roomSceneOf(d->roomView)) {
        KIVO_LOG(kModule, "[%s][%s] %s", text.toUtf8().constData());
        scene->showTextHUD(text, flag);
    }
}

QGraphicsView *KivoRoomWindow::roomView() const
{
    return d->roomView;
}

QWidget *KivoRoomWindow::contentWidget() const
{
    return d->contentWidget;
}

KivoLoginMaskView *KivoRoomWindow::loadingMask() const
{
    return d->loadingMask;
}

KivoRoomTopToolbar *KivoRoomWindow::topToolbar() const
{
    return d->topToolbar;
}

KivoRoomWaitingView *KivoRoomWindow::waitingView() const
{
    return d->waitingView;
}

KivoRoomWindowLayout *KivoRoomWindow::windowLayout() const
{
    return d->layout;
}

QWidget *KivoRoomWindow::toolbarContainer() const
{
    return d->toolbarContainer;
}

KivoToolBar *KivoRoomWindow::centralToolbar() const
{
    return d->centralToolbar;
}

KivoToolBar *KivoRoomWindow::rightToolbar() const
{
    return d->rightToolbar;
}

// Looked up by name on each call and null when the bar has no such tool, so callers test the
// result instead of keeping it.
KivoToolButton *KivoRoomWindow::centralToolButton(const QString &toolName) const
{
    return d->centralToolbar ? d->centralToolbar->toToolButton(toolName) : nullptr;
}

void KivoRoomWindow::hideCentralToolMenu(const QString &toolName)
{
    if (d->centralToolbar)
        d->centralToolbar->hideMenu(toolName);
}

// Registers a view under a tool's name in place of the one registered before. A replaced view is
// returned without a parent and passes to the caller; null means there was none. A null view just
// takes the present entry out.
QWidget *KivoRoomWindow::attachPluginView(const QString &toolName, QWidget *view, bool joinGroup, bool show,
                                          bool filterEvents)
{
    if (toolName.isEmpty()) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] lost tool key for plugin, abort");
        return nullptr;
    }
    QWidget *previous = d->pluginViews.value(toolName);
    // Attaching the same view twice changes nothing, not even joinGroup, show or filterEvents. The
    // view returned here is still in use by the window, unlike a replaced one, so the caller must
    // not delete it as a leftover.
    if (previous && previous == view) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] same plugin view, abort");
        return previous;
    }
    if (previous)
        d->detachPluginView(previous);
    if (!view) {
        d->pluginViews.remove(toolName);
        return previous;
    }
    d->pluginViews.insert(toolName, view);
    // A view attached earlier may still carry handlers of this window; left in place, they would
    // run next to the new ones.
    disconnect(view, nullptr, this, nullptr);
    if (toolName == QLatin1String("chat_view"))
        view->setParent(d->roomView);
    else
        view->setParent(this);
    // Lets eventFilter see the view's own resizes and ask for a new position. Without the filter,
    // the view is placed again on window resizes and layout changes but not when its own size
    // changes.
    if (filterEvents)
        view->installEventFilter(this);
    if (joinGroup)
        d->exclusiveGroup->addWidget(view);
    // A KivoWindow can be shown and hidden without its tool, so these handlers keep the tool's
    // check in step. The tool elements are fetched when the signal comes, not now, as the bar may
    // hold another set by then. A plain widget gets no such link.
    if (auto *window = qobject_cast<KivoWindow *>(view)) {
        connect(window, &KivoWindow::showRequest, this, [this, toolName]() {
            if (KivoToolElementList *tools = d->centralToolbar->toolElements())
                tools->setToolChecked(toolName, true, false);
        });
        connect(window, &KivoWindow::hiddenRequest, this, [this, toolName]() {
            if (KivoToolElementList *tools = d->centralToolbar->toolElements())
                tools->setToolChecked(toolName, false, false);
        });
    }
    // The view is already being torn down when this runs, so the handler compares its address and
    // reads the stored key, nothing of the view itself. It returns right after the erase, which
    // ends the use of the iterator.
    connect(view, &QObject::destroyed, this, [this](QObject *gone) {
        for (auto it = d->pluginViews.begin(); it != d->pluginViews.end(); ++it) {
            if (it.value() == gone) {
                KIVO_LOG(kModule, "[%s][%s] plugin: %s view is destroyed, erase from list",
                         it.key().toUtf8().constData());
                d->pluginViews.erase(it);
                return;
            }
        }
    });
    if (show)
        view->show();
    view->setProperty("plugin_support_show", show);
    // The chat editor is the one plugin view that is also handed to the window's layout and its
    // fade animation; the other names are placed through pluginViewMoveRequested alone.
    if (toolName == QLatin1String("chat_editor")) {
        if (KivoRoomWindowAnimation *animation = d->layout->animation())
            animation->addFadeView(view);
        d->layout->setPluginSupportView(view);
    }
    return previous;
}

QWidget *KivoRoomWindow::pluginView(const QString &toolName) const
{
    return d->pluginViews.value(toolName);
}

QStringList KivoRoomWindow::pluginToolNames() const
{
    return d->pluginViews.keys();
}

QRect KivoRoomWindow::mainViewRect() const
{
    return d->mainViewRect();
}

void KivoRoomWindow::requestUpdatePluginViewGeometry()
{
    if (!d->toolbarContainer) {
        KIVO_LOG(kModule, "[%s][%s] toolbar container is nullptr");
        return;
    }
    // Works on a copy and compares each entry with the live map before emitting, because a slot
    // may attach, replace or destroy a plugin view during the loop. A view that is no longer
    // registered is skipped.
    const QMap<QString, QWidget *> views = d->pluginViews;
    for (auto it = views.cbegin(); it != views.cend(); ++it) {
        if (d->pluginViews.value(it.key()) == it.value())
            emit pluginViewMoveRequested(it.key(), it.value(), rect(), d->mainViewRect());
    }
}

// Gives both bars the width they ask for, then puts the central one in the middle and the right
// one at the right edge. Runs on window resizes and, queued by eventFilter, when the central bar's
// wanted width changes.
void KivoRoomWindow::adjustToolbarSize()
{
    if (!d->toolbarContainer) {
        KIVO_LOG(kModule, "[%s][%s] toolbar container is nullptr");
        return;
    }
    if (KivoToolButton *record = d->centralToolbar->toToolButton(QStringLiteral("record"))) {
        // The record tool keeps the room of its longer name while the whole bar still fits the
        // window; in a narrower one the other tools come first.
        const int room = record->property(kRecordToolRoom).toInt();
        const int own = record->sizeHint().width();
        // The bar's wanted width with the record tool at its own size. With a hint of 700, a
        // minimum of 90 and an own width of 60 this is 670; a room of 90 then needs a window of at
        // least 670 + 30 = 700. In a narrower one the minimum falls to 0.
        const int bare = d->centralToolbar->sizeHint().width() - qMax(0, record->minimumWidth() - own);
        const int wanted = room > 0 && bare + qMax(0, room - own) <= width() ? room : 0;
        // An unchanged minimum is not written again, as a change makes the bar's layout ask anew
        // and leads back here through eventFilter.
        if (record->minimumWidth() != wanted)
            record->setMinimumWidth(wanted);
    }
    const int containerHeight = d->toolbarContainer->height();
    d->centralToolbar->resize(d->centralToolbar->sizeHint().width(), d->centralToolbar->height());
    // The 54 px bar in the 66 px container gets y = 6. The right bar has the same fixed height and
    // therefore shares the value.
    const int y = int((containerHeight - d->centralToolbar->height()) * 0.5);
    // A bar wider than the window gets a negative x and overhangs equally on both sides: 900 px in
    // an 800 px window start at -50.
    d->centralToolbar->move(int((width() - d->centralToolbar->width()) * 0.5), y);
    d->rightToolbar->resize(d->rightToolbar->sizeHint().width(), d->rightToolbar->height());
    d->rightToolbar->move(width() - d->rightToolbar->width(), y);
}

// With notify set, the text appears on the screen that is in use: on the waiting view when waiting
// begins, on the room scene when it ends. Without it the layout changes silently.
void KivoRoomWindow::setWaitingState(bool waiting, bool notify)
{
    d->layout->setWaitingState(waiting);
    if (waiting && notify && d->waitingView) {
        // The name is resolved at run time: renaming showTextHUD in the waiting view, or taking
        // away its Q_INVOKABLE, would still compile and the notice would no longer appear.
        QMetaObject::invokeMethod(d->waitingView.data(), "showTextHUD",
                                  Q_ARG(QString, kText_member_list_was_enabled_conference_waiting_tips));
    } else if (!waiting && notify) {
        showTextHUD(kText_member_list_was_disabled_conference_waiting_tips, false);
    }
}

void KivoRoomWindow::showInviteWindow(bool visible, QVariantMap content, QScreen *)
{
    KivoRoomInviteWindow *invite = d->inviteWindow;
    if (!invite)
        return;
    invite->setContent(content);
    invite->setVisible(visible);
    // Centred over this window, not over the screen passed in. With this window at (100, 100) and
    // 1000 x 700 in size, a 400 x 300 invitation goes to (400, 300).
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    invite->move(origin.x() + width() / 2 - invite->width() / 2, origin.y() + height() / 2 - invite->height() / 2);
    if (visible)
        invite->raise();
}

KivoRoomInviteWindow *KivoRoomWindow::inviteWindow() const
{
    return d->inviteWindow;
}

// paintMemberMark draws the number, so a new count needs a repaint of the tool. Without a member
// tool the count is stored all the same and read when one is painted.
void KivoRoomWindow::setMemberCount(int count)
{
    d->memberCount = count;
    if (KivoToolButton *member = centralToolButton(QStringLiteral("member")))
        member->update();
}

int KivoRoomWindow::memberCount() const
{
    return d->memberCount;
}

// paintRecordMark turns the flag into a square or a dot at the next repaint; the tool's text is
// not touched here.
void KivoRoomWindow::setRecording(bool recording)
{
    d->recording = recording;
    if (KivoToolButton *record = centralToolButton(QStringLiteral("record")))
        record->update();
}

bool KivoRoomWindow::isRecording() const
{
    return d->recording;
}

bool KivoRoomWindow::hasPermissions() const
{
    return d->hasPermissions;
}

// The text names what a click does next, so a muted microphone offers turning it on. The user
// argument is not looked at.
void KivoRoomWindow::updateMicButtonText(QSharedPointer<KivoUserModelQt>, bool muted)
{
    if (auto *button = findChild<KivoToolButton *>(QStringLiteral("menu_btn_mic_switch"))) {
        button->setText(muted ? kText_turn_on_mic_p : kText_turn_off_mic_p);
        fitSwitchText(button);
    }
}

// ---------------------------------------------------------------------------------------------
// Central tool bar: tools, menus and marks

void KivoRoomWindow::attachCentralToolElements(KivoToolElementList *elements)
{
    if (!d->centralToolbar)
        return;
    // The device buttons are looked up after the elements are set and again for each new set,
    // because the marks, masks and error states below belong to the buttons now in the bar.
    d->centralToolbar->setToolElements(elements);
    d->cameraToolButton = d->centralToolbar->toToolButton(QStringLiteral("camera_device"));
    d->speakerToolButton = d->centralToolbar->toToolButton(QStringLiteral("speaker_device"));
    d->microphoneToolButton = d->centralToolbar->toToolButton(QStringLiteral("microphone_device"));
    // The record tool is as wide as the longer of its two names, so that the bar keeps its place
    // when it reads "stop recording" while a recording runs (where the window has the room).
    if (KivoToolButton *record = d->centralToolbar->toToolButton(QStringLiteral("record"))) {
        record->ensurePolished();
        const QString shown = record->text();
        int width = 0;
        // The names are tried on the button itself, since its hint depends on font and style.
        // Hints of 56 and 92 give a room of 92, which adjustToolbarSize then grants or refuses.
        // The shown text takes part too and is put back afterwards.
        for (const QString &name : {shown, kText_toolbar_record, kText_toolbar_stop_record}) {
            record->setText(name);
            width = qMax(width, record->sizeHint().width());
        }
        record->setText(shown);
        record->setProperty(kRecordToolRoom, width);
        adjustToolbarSize();
    }

    if (KivoToolButton *camera = d->cameraToolButton) {
        // Attaching elements again must not leave two toggled handlers on the same button, which
        // would report each switch twice.
        disconnect(camera, nullptr, this, nullptr);
        connect(camera, &QAbstractButton::toggled, this, [this](bool checked) {
            QAction *action = d->cameraToolButton ? d->cameraToolButton->defaultAction() : nullptr;
            // Switching off ends the camera's error mark and puts the normal tool tip back.
            // Switching on leaves both alone, so an error set through setCameraDeviceError stays
            // visible.
            if (!checked && action) {
                d->cameraError = false;
                action->setToolTip(kText_open_or_close_camera);
            }
            // The operation names the camera's new state, as the microphone tool's does: the
            // tool carries the own video action, checked while the camera is on, so a check
            // is "camera_on" (reporting "camera_off" here would count every switch the wrong way).
            if (KivoAnalytics *analytics = KivoCoreService::instance()->analytics()) {
                analytics->trackEventWithMap(
                    QStringLiteral("Meetingroom_Devices"),
                    {{QStringLiteral("role"), analytics->selfRoleName()},
                     {QStringLiteral("meetingroom_device_operation"),
                      checked ? QStringLiteral("camera_on") : QStringLiteral("camera_off")}});
            }
        });
    }

    KivoThemer *themer = KivoThemer::instance();
    d->markBorder = QColor(QStringLiteral("#242424"));
    d->markNormal = QColor(themer->themeItem(QStringLiteral("$clr_normal")).toString());
    d->markHover = QColor(themer->themeItem(QStringLiteral("$clr_highlight")).toString());
    d->markPressed = QColor(themer->themeItem(QStringLiteral("$clr_toolbar_text_checked")).toString());
    // The painter function looks its button up when it runs instead of capturing one, since the
    // same function also serves a button of the desktop bar.
    d->centralToolbar->registerPainterFunc(QStringLiteral("member"), this,
                                           [this](QPainter *painter, const QSize &, QIcon::Mode mode) {
                                               d->paintMemberMark(painter, mode,
                                                                  paintedButton(painter, this, QStringLiteral("member")));
                                           });

    // Device error marks: the camera's on its checked (camera on) icon, the others' on the
    // normal one.
    const struct {
        const char *tool;
        QIcon::Mode mode;
        // A pointer to the flag, not its value: the painter reads the state at paint time, so the
        // error setters need no new registration.
        bool KivoRoomWindowPrivate::*error;
    } marks[] = {{"camera_device", QIcon::Selected, &KivoRoomWindowPrivate::cameraError},
                 {"microphone_device", QIcon::Normal, &KivoRoomWindowPrivate::microphoneError},
                 {"speaker_device", QIcon::Normal, &KivoRoomWindowPrivate::speakerError}};
    for (const auto &mark : marks) {
        const QString tool = QString::fromLatin1(mark.tool);
        const QIcon::Mode markMode = mark.mode;
        bool KivoRoomWindowPrivate::*error = mark.error;
        d->centralToolbar->registerPainterFunc(tool, this,
                                               [this, tool, markMode, error](QPainter *painter, const QSize &,
                                                                             QIcon::Mode mode) {
                                                   KivoToolButton *button = paintedButton(painter, this, tool);
                                                   // The mode has to match exactly: a camera error is
                                                   // not drawn on the normal icon, nor a speaker error
                                                   // on the selected one.
                                                   if (mode == markMode && button && d->*error)
                                                       d->paintDeviceError(painter, button);
                                               });
    }
    for (KivoToolButton *button : {d->cameraToolButton.data(), d->microphoneToolButton.data()}) {
        // A button that kept its mask from an earlier call is left alone; a second mask would lie
        // over the first with its own click handler.
        if (!button || button->findChild<QPushButton *>(QStringLiteral("mask_button")))
            continue;
        // The transparent mask lies over the tool and takes its clicks, so that the device's last
        // error can be looked up before the tool is switched.
        auto *mask = new QPushButton(button);
        mask->setObjectName(QStringLiteral("mask_button"));
        mask->setFlat(true);
        mask->setFocusPolicy(Qt::NoFocus);
        mask->setStyleSheet(QStringLiteral("QPushButton#mask_button { background: transparent; border: none; }"));
        mask->resize(button->size());
        mask->show();
        // A press on the tool's menu arrow still opens the tool's menu.
        mask->installEventFilter(this);
        // Resizes of the tool reach eventFilter, which gives the mask the same size. A strip left
        // uncovered would switch the device without the error check.
        button->installEventFilter(this);
        if (button == d->cameraToolButton)
            connect(mask, &QPushButton::clicked, this, &KivoRoomWindow::onCameraMaskClicked);
        else
            connect(mask, &QPushButton::clicked, this, &KivoRoomWindow::onMicrophoneMaskClicked);
    }

    d->centralToolbar->registerPainterFunc(QStringLiteral("record"), this,
                                           [this](QPainter *painter, const QSize &, QIcon::Mode) {
                                               d->paintRecordMark(painter, paintedButton(painter, this, QStringLiteral("record")));
                                           });
}

void KivoRoomWindow::attachRightToolElements(KivoToolElementList *elements)
{
    if (d->rightToolbar)
        d->rightToolbar->setToolElements(elements);
}

QPoint KivoRoomWindow::getCentralToolButtonPos(const QString &toolName) const
{
    if (!d->centralToolbar)
        return QPoint(0, 0);
    KivoToolButton *button = d->centralToolbar->toToolButton(toolName);
    if (!button) {
        KIVO_LOG(kModule, "[%s][%s] button is no exist:%s", toolName.toUtf8().constData());
        return QPoint(0, 0);
    }
    return mapFromGlobal(button->mapToGlobal(button->pos()));
}

// The checker is asked while the "More" menu is being built, so it has to be set before that.
// Setting it later adds no lock entry to a menu that already exists.
void KivoRoomWindow::setLockRoomChecker(std::function<bool()> checker)
{
    d->lockRoomChecker = std::move(checker);
}

void KivoRoomWindow::attachLockRoomAction(QAction *action)
{
    // The button exists if the checker agreed when the menu was built; otherwise the action is
    // ignored. The same action attached again is ignored too, as it would be connected twice.
    auto *button = findChild<KivoToolButton *>(QStringLiteral("menu_btn_lock_room"));
    if (!button || !action || button->defaultAction() == action)
        return;
    button->setText(action->text());
    button->attachAction(action);
    // Style sheet rules see the state through this property, so it is set first and the button
    // polished after it, here and on later changes.
    button->setProperty("is_checked", action->isChecked());
    repolish(button);
    QPointer<QAction> guard(action);
    connect(action, &QAction::changed, button, [this, button, guard]() {
        if (!guard)
            return;
        button->setProperty("is_checked", guard->isChecked());
        button->setText(guard->text());
        repolish(button);
        if (d->centralToolbar)
            d->centralToolbar->hideMenu(QString());
    });
}

void KivoRoomWindow::attachStreamEconomizeAction(QSharedPointer<QAction> action)
{
    auto *button = findChild<KivoToolButton *>(QStringLiteral("menu_btn_stream_economize"));
    if (!button || !action || button->defaultAction() == action.data())
        return;
    button->attachAction(action);
    // In Qt, triggered follows a user's activation and not setChecked, so a state changed from
    // code brings no notice and does not close the menu.
    connect(action.data(), &QAction::triggered, button, [this, button](bool checked) {
        button->setProperty("is_checked", checked);
        repolish(button);
        button->setText(KivoRoomWindowPrivate::economizeText(checked));
        if (d->centralToolbar)
            d->centralToolbar->hideMenu(QString());
        if (roomSceneOf(d->roomView))
            showTextHUD(checked ? kText_audio_only_turn_on_tips : kText_audio_only_turn_off_tips, false);
    });
    // Connected to this button and not to the action, because the event names the button click as
    // its source. Switching off is not counted.
    connect(button, &QAbstractButton::clicked, this, [](bool checked) {
        if (!checked)
            return;
        KivoAnalytics *analytics = KivoCoreService::instance()->analytics();
        if (!analytics)
            return;
        KivoRoomManager *rooms = roomManager();
        const QSharedPointer<KivoRoomModelQt> room = rooms ? rooms->currentRoom() : nullptr;
        analytics->trackEventWithMap(QStringLiteral("Meetingroom_Audi_Only"),
                                     {{QStringLiteral("audio_only_source"), QStringLiteral("audio_only_button_click")},
                                      {QStringLiteral("role"), analytics->selfRoleName()},
                                      {QStringLiteral("meeting_id"), room ? room->number() : QString()}});
    });
    // Comes after attachAction, so that the text with the on or off state replaces the one the
    // action brings along.
    button->setText(KivoRoomWindowPrivate::economizeText(action->isChecked()));
}

// Puts the model of running sharings behind the list in the sharing tool's menu. Before
// buildSharingListMenu has made that list, the call returns without keeping the model and has to
// be repeated later.
void KivoRoomWindow::attachCurrentSharingListForCentralToolbar(KivoCurrentSharingModuleListModel *model)
{
    auto *view = qobject_cast<QAbstractItemView *>(d->sharingListView.data());
    if (!view)
        return;
    KIVO_LOG(kModule, "[%s][%s] entry");
    // The former model would otherwise go on triggering refreshes for a list it no longer fills.
    if (QAbstractItemModel *old = view->model())
        disconnect(old, nullptr, this, nullptr);
    view->setModel(model);
    if (auto *table = qobject_cast<QTableView *>(view))
        table->setColumnWidth(0, kSharingListWidth);
    if (auto *delegate = qobject_cast<KivoCurrentSharingModuleMenuDelegate *>(view->itemDelegate()))
        delegate->setModel(model);
    if (model) {
        disconnect(model, nullptr, this, nullptr);
        connect(model, &KivoCurrentSharingModuleListModel::refreshRequest, this,
                &KivoRoomWindow::onCurrentSharingListRefresh);
    }
    // A model that already holds rows has not announced them to this window, so the first fitting
    // is done by hand.
    onCurrentSharingListRefresh();
}

// Fits the sharing tool to the number of running sharings: visibility of tool and separator, page
// shown in the menu, and height. Runs when a model is attached, when the model asks for it and
// when the own permissions change.
void KivoRoomWindow::onCurrentSharingListRefresh()
{
    auto *view = qobject_cast<QAbstractItemView *>(d->sharingListView.data());
    QAbstractItemModel *model = view ? view->model() : nullptr;
    if (!model || !d->centralToolbar) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] lost list menu view's list model");
        return;
    }
    const int n = model->rowCount();
    const QString tool = QStringLiteral("room_share__sharings");
    QMenu *menu = d->centralToolbar->toolMenu(tool);
    auto *container = d->centralToolbar->findChild<QWidget *>(QStringLiteral("container_sharings_list"));
    auto *pages = container ? qobject_cast<QStackedLayout *>(container->layout()) : nullptr;
    if (pages) {
        // Without rows the tool stays hidden; with rows it follows hasPermissions, so something
        // being shared is not enough to show it.
        bool visible = false;
        if (n == 0) {
            container->setFixedSize(kSharingListWidth, kSharingListEmptyHeight);
            if (menu)
                menu->setFixedHeight(kSharingListEmptyHeight);
        } else {
            visible = d->hasPermissions;
        }
        pages->setCurrentIndex(n > 0 ? 1 : 0);
        d->centralToolbar->setToolElementVisible(tool, visible);
        d->centralToolbar->setToolElementVisible(QStringLiteral("share_separator"), visible);
    }
    if (n == 0) {
        // With the filter in place, eventFilter closes the menu when the tool is hidden. Qt keeps
        // one entry per filter object, so repeated refreshes do not stack it.
        if (KivoToolButton *button = centralToolButton(tool))
            button->installEventFilter(this);
        d->centralToolbar->hideMenu(tool);
        return;
    }
    QWidget *listPage = view->parentWidget();
    const QMargins margins = listPage && listPage->layout() ? listPage->layout()->contentsMargins() : QMargins();
    // With the list page's bottom margin of 12, three rows give 36 * 3 + 12 = 120 px and eight
    // exactly 300. Nine would need 336 and are held at 300.
    const int height = qMin(kSharingListMaxHeight, margins.top() + kSharingRowHeight * n + margins.bottom());
    // Page, container and menu carry fixed heights and have to change together; one left at its
    // old value would cut the list off or leave a gap.
    if (listPage)
        listPage->setFixedHeight(height);
    if (container)
        container->setFixedHeight(height);
    if (menu)
        menu->setFixedHeight(height);
}

// ---------------------------------------------------------------------------------------------
// Device panels and marks

void KivoRoomWindow::attachMicrophoneListModel(KivoDeviceStringListModel *model)
{
    // Puts the model behind the microphone list of the device console and links both ways: the
    // user's choice goes to the model, and an index from the model comes back through
    // setMicrophoneIndex.
    auto *combo = findChild<QComboBox *>(QStringLiteral("menu_combo_mic_list"));
    if (!combo || !model || combo->model() == model)
        return;
    // The former model is unhooked before setModel, because exchanging the model moves the combo
    // box's current index, and the former model would take that for a choice by the user.
    if (auto *old = qobject_cast<KivoDeviceStringListModel *>(combo->model())) {
        disconnect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), old,
                   &KivoDeviceStringListModel::selectedIndexChanged_fromUI);
        disconnect(old, &KivoDeviceStringListModel::updateIndex_toUI, this, &KivoRoomWindow::setMicrophoneIndex);
    }
    combo->setModel(model);
    // Connected after setModel for the same reason: the entry the combo box selects by itself in a
    // new model must not reach that model as a choice.
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), model,
            &KivoDeviceStringListModel::selectedIndexChanged_fromUI);
    connect(model, &KivoDeviceStringListModel::updateIndex_toUI, this, &KivoRoomWindow::setMicrophoneIndex);
    // Unique, so that a model coming back after another one does not get a second connection and
    // report each change twice.
    connect(model, &KivoDeviceStringListModel::microphoneAGCEnableStateChanged_toui, this,
            &KivoRoomWindow::setMicrophoneAGCChecked, Qt::UniqueConnection);
    connect(model, &KivoDeviceStringListModel::currentMicrophoneVolumeChanged_toui, this,
            &KivoRoomWindow::setMicrophoneDeviceVolume, Qt::UniqueConnection);
}

void KivoRoomWindow::attachSpeakerListModel(KivoDeviceStringListModel *model)
{
    // Same steps in the same order as for the microphone list, but without the automatic volume,
    // for which the speaker panel has no box.
    auto *combo = findChild<QComboBox *>(QStringLiteral("menu_combo_speaker_list"));
    if (!combo || !model || combo->model() == model)
        return;
    if (auto *old = qobject_cast<KivoDeviceStringListModel *>(combo->model())) {
        disconnect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), old,
                   &KivoDeviceStringListModel::selectedIndexChanged_fromUI);
        disconnect(old, &KivoDeviceStringListModel::updateIndex_toUI, this, &KivoRoomWindow::setSpeakerListIndex);
    }
    combo->setModel(model);
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), model,
            &KivoDeviceStringListModel::selectedIndexChanged_fromUI);
    connect(model, &KivoDeviceStringListModel::updateIndex_toUI, this, &KivoRoomWindow::setSpeakerListIndex);
    connect(model, &KivoDeviceStringListModel::currentSpeakerVolumeChanged_toui, this,
            &KivoRoomWindow::setSpeakerDeviceVolume, Qt::UniqueConnection);
}

void KivoRoomWindow::setMicrophoneIndex(int index)
{
    auto *combo = findChild<QComboBox *>(QStringLiteral("menu_combo_mic_list"));
    if (!combo || index < 0)
        return;
    // With the signals blocked, an index that came from the model is not sent back to it as the
    // user's choice. A negative index has already been turned away above and leaves the selection
    // as it was.
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(index);
}

void KivoRoomWindow::setSpeakerListIndex(int index)
{
    auto *combo = findChild<QComboBox *>(QStringLiteral("menu_combo_speaker_list"));
    if (!combo || index < 0)
        return;
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(index);
}

namespace {
// Shows a reported volume on the slider and as a number beside it. A value outside the slider's
// range of 0 to 100 is dropped whole: 120 changes neither of them. Before the panel is built there
// is no slider, and nothing happens.
void showVolume(QWidget *window, const char *sliderName, const char *labelName, int volume)
{
    auto *slider = window->findChild<QSlider *>(QLatin1String(sliderName));
    if (!slider || volume < slider->minimum() || volume > slider->maximum())
        return;
    {
        // setValue would emit valueChanged, which is wired to the window's volume request signals,
        // and the reported volume would go out again as a request.
        const QSignalBlocker blocker(slider);
        slider->setValue(volume);
    }
    if (auto *label = window->findChild<QLabel *>(QLatin1String(labelName)))
        label->setText(QString::number(volume));
}
} // namespace

void KivoRoomWindow::setMicrophoneDeviceVolume(int volume)
{
    showVolume(this, "menu_mic_volumn_slider", "label_mic_slider_display", volume);
}

void KivoRoomWindow::setSpeakerDeviceVolume(int volume)
{
    showVolume(this, "menu_speaker_volumn_slider", "label_speaker_slider_display", volume);
}

// Shows a state that came from the model, so nothing is sent back. While the volume is automatic
// the slider is disabled, since the two would work against each other.
void KivoRoomWindow::setMicrophoneAGCChecked(bool checked)
{
    if (auto *box = findChild<QCheckBox *>(QStringLiteral("menu_combox_mic_agc"))) {
        const QSignalBlocker blocker(box);
        box->setChecked(checked);
    }
    if (auto *slider = findChild<QSlider *>(QStringLiteral("menu_mic_volumn_slider")))
        slider->setEnabled(!checked);
}

// The opposite direction: the user's click disables or enables the slider at once and goes to the
// model behind the microphone list. If that list has no such model yet, the slider is the only
// thing that changes.
void KivoRoomWindow::onAutoMicVolumnCheckBoxClicked(bool clicked)
{
    if (auto *slider = findChild<QSlider *>(QStringLiteral("menu_mic_volumn_slider")))
        slider->setEnabled(!clicked);
    auto *combo = findChild<QComboBox *>(QStringLiteral("menu_combo_mic_list"));
    if (auto *model = combo ? qobject_cast<KivoDeviceStringListModel *>(combo->model()) : nullptr)
        emit model->enableMicrophoneAGC_fromui(clicked);
}

namespace {
// Property holding the tool tip for an absent device. A tip that is not empty also serves as the
// sign that the device is absent, so the button needs no second flag.
const char kMissingDeviceTip[] = "missing_device_tip";

// A switch of a device the machine lacks stays disabled whatever its action says.
void applyMissingDevice(KivoToolButton *button)
{
    const QString missing = button->property(kMissingDeviceTip).toString();
    if (missing.isEmpty())
        return;
    button->setEnabled(false);
    button->setToolTip(missing);
}

// The switch button takes the action; its text names what a click does next.
void bindSwitchButton(KivoToolButton *button, const QSharedPointer<QAction> &action, const QString &checkedText,
                      const QString &uncheckedText)
{
    if (!button || !action)
        return;
    // The button copies the action's own text on every change: the state text is set after it.
    button->attachAction(action);
    QAction *raw = action.data();
    // The texts are captured by value, because the handlers below run long after the references
    // passed in have ended.
    auto textFor = [checkedText, uncheckedText](bool checked) { return checked ? checkedText : uncheckedText; };
    // Takes away the handlers an earlier call left between this action and this button, so that a
    // repeated attach does not run them twice.
    QObject::disconnect(raw, nullptr, button, nullptr);
    QObject::connect(raw, &QAction::triggered, button, [button, textFor](bool checked) {
        button->setText(textFor(checked));
        fitSwitchText(button);
    });
    // Besides triggered, changed is needed too: it also comes when code alters the action's
    // checked or enabled state.
    QObject::connect(raw, &QAction::changed, button, [button, raw, textFor]() {
        button->setText(textFor(raw->isChecked()));
        fitSwitchText(button);
        // Has to come last: the action's change may have enabled the button again, and
        // fitSwitchText has just written the tool tip.
        applyMissingDevice(button);
    });
    button->setText(textFor(raw->isChecked()));
    fitSwitchText(button);
    applyMissingDevice(button);
}

} // namespace

void KivoRoomWindow::attachMicrophoneSwitchAction(QSharedPointer<QAction> action)
{
    // The microphone's action is checked while muted, which is why the checked text is the one
    // that offers turning on.
    bindSwitchButton(findChild<KivoToolButton *>(QStringLiteral("menu_btn_mic_switch")), action, kText_turn_on_mic_p,
                     kText_turn_off_mic_p);
}

void KivoRoomWindow::attachSpeakerSwitchAction(QSharedPointer<QAction> action)
{
    bindSwitchButton(findChild<KivoToolButton *>(QStringLiteral("menu_btn_speaker_switch")), action, kText_open_speaker,
                     kText_close_speaker);
}

KivoToolButton *KivoRoomWindow::microphoneSwitchButton() const
{
    return d->microphoneSwitchButton;
}

namespace {
// Sets the flag and the tool tip of a device tool; nothing without the button or its action.
void setDeviceError(KivoToolButton *button, bool &flag, bool error, const QString &errorTip, const QString &normalTip)
{
    QAction *action = button ? button->defaultAction() : nullptr;
    if (!action)
        return;
    flag = error;
    action->setToolTip(error ? errorTip : normalTip);
}
} // namespace

void KivoRoomWindow::setCameraDeviceError(bool error)
{
    setDeviceError(d->cameraToolButton, d->cameraError, error, kText_camera_error, kText_open_or_close_camera);
}

void KivoRoomWindow::setMicrophoneDeviceError(bool error)
{
    setDeviceError(d->microphoneToolButton, d->microphoneError, error, kText_microphone_error,
                   kText_open_or_close_microphone);
}

void KivoRoomWindow::setMicrophoneMissing(bool missing)
{
    // Kept even when there is no button yet; buildDeviceMore reads it when the panel is built
    // later.
    d->microphoneMissing = missing;
    KivoToolButton *button = findChild<KivoToolButton *>(QStringLiteral("menu_btn_mic_switch"));
    if (!button)
        return;
    // An empty property ends the state: applyMissingDevice then returns at once and leaves the
    // button to its action.
    button->setProperty(kMissingDeviceTip, missing ? kText_device_microphone_empty_tip : QString());
    if (missing) {
        applyMissingDevice(button);
        return;
    }
    QAction *action = button->defaultAction();
    // Back to what the action allows. A button that has no action yet is simply enabled.
    button->setEnabled(!action || action->isEnabled());
    button->setToolTip(QString());
}

void KivoRoomWindow::setSpeakerDeviceError(bool error)
{
    setDeviceError(d->speakerToolButton, d->speakerError, error, kText_speaker_error, kText_open_or_close_speaker);
}

bool KivoRoomWindow::cameraDeviceError() const
{
    return d->cameraError;
}

bool KivoRoomWindow::microphoneDeviceError() const
{
    return d->microphoneError;
}

namespace {
// 0 means no error and is also the answer when the engine or its device manager is not there, so a
// click on the tool then goes straight through.
int lastDeviceError(const QString &device)
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    KivoRoomEngine *engine = room ? room->roomEngine() : nullptr;
    KivoDeviceManager *devices = engine ? engine->deviceManager() : nullptr;
    return devices ? devices->queryLastDeviceErrorState(device) : 0;
}
} // namespace

void KivoRoomWindow::onCameraMaskClicked(bool)
{
    if (!d->centralToolbar) {
        KIVO_LOG(kModule, "[%s][%s] toolbar is nullptr");
        return;
    }
    KivoToolButton *button = d->centralToolbar->toToolButton(QStringLiteral("camera_device"));
    if (!button) {
        KIVO_LOG(kModule, "[%s][%s] button is nullptr");
        return;
    }
    // The camera tool is unchecked while the camera is off, so with false the error is looked up
    // before switching on.
    d->clickDeviceTool(button, QStringLiteral("camera"), false);
}

void KivoRoomWindow::onMicrophoneMaskClicked(bool)
{
    if (!d->centralToolbar) {
        KIVO_LOG(kModule, "[%s][%s] toolbar is nullptr");
        return;
    }
    KivoToolButton *button = d->centralToolbar->toToolButton(QStringLiteral("microphone_device"));
    if (!button) {
        KIVO_LOG(kModule, "[%s][%s] button is nullptr");
        return;
    }
    // The microphone tool is checked while muted: the check runs before switching it on.
    d->clickDeviceTool(button, QStringLiteral("microphone"), true);
}

// Switches a device tool on behalf of its mask. The last error is asked for when the tool is in
// the state named by checkWhenChecked, that is, when the click would turn the device on. Turning
// it off goes straight to the click.
void KivoRoomWindowPrivate::clickDeviceTool(KivoToolButton *button, const QString &device, bool checkWhenChecked)
{
    if (button->isChecked() == checkWhenChecked) {
        const int error = lastDeviceError(device);
        // An error is reported but as a rule does not stop the switch. The exception is -3, where
        // the system denies the device: the method ends there and the tool keeps its state.
        if (error != 0)
            emit window->customDeviceError(device, error);
        if (error == kDeviceErrorPrivacy)
            return;
    }
    // click() acts on the tool itself, past the mask lying over it, so the mask's handler is not
    // entered a second time.
    button->click();
}

// ---------------------------------------------------------------------------------------------
// Menu widgets and marks of the central tool bar (private part)

QString KivoRoomWindowPrivate::economizeText(bool on)
{
    return QStringLiteral("%1: %2").arg(kText_audio_only, on ? kText_on : kText_off);
}

// Chooses the panel by menu type and tool name together and wraps it in a widget action. A pair
// without a panel gives null, and so does a central bar that has no central widget to serve as
// parent.
KivoToolBarWidgetAction *KivoRoomWindowPrivate::makeMenuWidget(const QString &menuType, const QString &toolName)
{
    QWidget *parent = centralToolbar ? centralToolbar->centralWidget() : nullptr;
    if (!parent)
        return nullptr;
    const bool microphone = toolName == QLatin1String("microphone_device");
    const bool device = microphone || toolName == QLatin1String("speaker_device");
    QWidget *panel = nullptr;
    if (menuType == QLatin1String("tableview") && toolName == QLatin1String("room_share__sharings"))
        panel = buildSharingListMenu(parent);
    else if (menuType == QLatin1String("more") && toolName == QLatin1String("room_more"))
        panel = buildRoomMoreMenu(parent);
    else if (menuType == QLatin1String("more") && device)
        panel = buildDeviceMore(parent, microphone);
    else if (menuType == QLatin1String("console") && device)
        panel = buildDeviceConsole(parent, microphone);
    if (!panel)
        return nullptr;
    auto *action = new KivoToolBarWidgetAction(parent);
    action->setDefaultWidget(panel);
    return action;
}

// Builds a stack of two pages: index 0 says that nothing is shared, index 1 holds the list.
// onCurrentSharingListRefresh relies on this order, on the container's object name and on its
// layout being a QStackedLayout.
QWidget *KivoRoomWindowPrivate::buildSharingListMenu(QWidget *parent)
{
    auto *container = new QWidget(parent);
    container->setObjectName(QStringLiteral("container_sharings_list"));
    container->setFixedWidth(kSharingListWidth);
    auto *pages = new QStackedLayout(container);
    pages->setSpacing(8);
    pages->setContentsMargins(0, 0, 0, 0);

    auto *emptyPage = new QWidget(container);
    emptyPage->setFixedSize(kSharingListWidth, kSharingRowHeight);
    auto *emptyLayout = new QVBoxLayout(emptyPage);
    emptyLayout->setSpacing(0);
    emptyLayout->setContentsMargins(0, 0, 0, 6);
    auto *none = new KivoToolButton(emptyPage);
    none->setObjectName(QStringLiteral("btn_sharings_list_empty"));
    none->setCheckable(false);
    none->setFixedSize(kSharingListWidth, kSharingRowHeight);
    none->setText(kText_none);
    emptyLayout->addWidget(none);

    auto *listPage = new QWidget(container);
    listPage->setFixedWidth(kSharingListWidth);
    auto *listLayout = new QVBoxLayout(listPage);
    listLayout->setSpacing(0);
    listLayout->setContentsMargins(0, 0, 0, 12);
    auto *list = new KivoCurrentSharingModuleList(listPage);
    list->setContextMenuPolicy(Qt::NoContextMenu);
    list->setFixedWidth(kSharingListWidth);
    // A Qt view does not take ownership of its delegate; with the list as parent it is deleted
    // together with the list.
    list->setItemDelegate(new KivoCurrentSharingModuleMenuDelegate(list));
    listLayout->addWidget(list);
    // Kept for attachCurrentSharingListForCentralToolbar, which has nothing to attach a model to
    // before this.
    sharingListView = list;

    pages->addWidget(emptyPage);
    pages->addWidget(listPage);
    pages->setCurrentIndex(0);
    return container;
}

namespace {
// A row holding the widget centred.
void addCentred(QBoxLayout *column, QWidget *widget)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(widget);
    row->addStretch();
    column->addLayout(row);
}

// An entry of the "More" menu made of a button: its text starts where the texts of the menu's
// own entries start (the room menus' items are padded 20 px), not centred.
void alignLikeMenuEntries(KivoToolButton *button, int menuWidth)
{
    const int menuTextInset = 20;
    button->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Centred in the 190 px menu, a 158 px button has 16 px on each side, so its text needs 4 more
    // to start at 20. A button narrow enough to start beyond 20 gets 0 instead of a negative
    // margin.
    button->setButtonContentsMargins(qMax(0, menuTextInset - (menuWidth - button->width()) / 2), 0, 0, 0);
}

QLabel *leftLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}
} // namespace

QWidget *KivoRoomWindowPrivate::buildRoomMoreMenu(QWidget *parent)
{
    auto *menu = new QWidget(parent);
    menu->setObjectName(QStringLiteral("room_more_menu_container"));
    auto *economize = new KivoToolButton(menu);
    economize->setObjectName(QStringLiteral("menu_btn_stream_economize"));
    economize->setFixedSize(158, 30);
    economize->setCheckable(true);
    economize->setChecked(false);
    economize->setText(economizeText(false));
    economize->setProperty("is_checked", false);
    // Keeps the look in step with the check even before attachStreamEconomizeAction has given the
    // button an action.
    QObject::connect(economize, &QAbstractButton::clicked, economize, [economize](bool checked) {
        economize->setProperty("is_checked", checked);
        repolish(economize);
    });
    KivoToolButton *lock = nullptr;
    // Asked once, while the menu is built. A checker that was not set counts as a refusal, and the
    // menu then has a single entry.
    if (lockRoomChecker && lockRoomChecker()) {
        lock = new KivoToolButton(menu);
        lock->setObjectName(QStringLiteral("menu_btn_lock_room"));
        lock->setFixedSize(158, 30);
        lock->setCheckable(true);
    }
    // Has to match the column below: 16 + 30 + 16 = 62 with one entry, and a second one adds a gap
    // of 10 and another 30 for 102.
    menu->setFixedSize(190, lock ? 102 : 62);
    alignLikeMenuEntries(economize, menu->width());
    if (lock)
        alignLikeMenuEntries(lock, menu->width());
    auto *column = new QVBoxLayout(menu);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addSpacing(16);
    addCentred(column, economize);
    if (lock) {
        column->addSpacing(10);
        addCentred(column, lock);
    }
    column->addSpacing(16);
    return menu;
}

// Builds the panel with device list and volume, for the microphone also with the box for automatic
// volume. The attach and set methods search for the object names given here, so a renamed control
// has to be renamed there too.
QWidget *KivoRoomWindowPrivate::buildDeviceConsole(QWidget *parent, bool microphone)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("container_device_console"));
    panel->setFixedWidth(240);
    auto *column = new QVBoxLayout(panel);
    column->setSpacing(0);
    column->setContentsMargins(16, 6, 16, 0);
    column->addWidget(leftLabel(microphone ? kText_microphone : kText_speaker, panel));
    column->addSpacing(10);
    // Devices are named by the machine: a long name is shortened to the field; none found is said.
    auto *combo = new KivoElidedComboBox(panel);
    combo->setObjectName(microphone ? QStringLiteral("menu_combo_mic_list") : QStringLiteral("menu_combo_speaker_list"));
    // The panel's 240 px less 16 of margin on either side leave these 208.
    combo->setFixedSize(208, 30);
    combo->setView(new QListView(combo));
    combo->setPlaceholderText(microphone ? kText_device_microphone_empty_tip : kText_device_speaker_empty_tip);
    column->addWidget(combo);
    column->addSpacing(16);
    if (microphone) {
        auto *row = new QWidget(panel);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setSpacing(0);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(leftLabel(kText_volume, row));
        rowLayout->addStretch();
        auto *agc = new QCheckBox(kText_microphone_autovolume, row);
        agc->setObjectName(QStringLiteral("menu_combox_mic_agc"));
        // a line of its font, or the descenders of its text are cut off
        agc->ensurePolished();
        agc->setFixedHeight(qMax(16, agc->fontMetrics().height()));
        // clicked comes from a user's click and not from setChecked, so setMicrophoneAGCChecked
        // does not send its state back.
        QObject::connect(agc, &QCheckBox::clicked, window, &KivoRoomWindow::onAutoMicVolumnCheckBoxClicked);
        rowLayout->addWidget(agc);
        column->addWidget(row);
    } else {
        column->addWidget(leftLabel(kText_volume, panel));
    }
    column->addSpacing(10);
    auto *volumeRow = new QWidget(panel);
    volumeRow->setFixedHeight(16);
    auto *volumeLayout = new QHBoxLayout(volumeRow);
    volumeLayout->setSpacing(8);
    volumeLayout->setContentsMargins(0, 0, 0, 0);
    auto *slider = new QSlider(Qt::Horizontal, volumeRow);
    slider->setObjectName(microphone ? QStringLiteral("menu_mic_volumn_slider")
                                     : QStringLiteral("menu_speaker_volumn_slider"));
    // Of the row's 208 px, 180 for the slider and 8 of spacing leave 20 for the number.
    slider->setFixedSize(180, 12);
    slider->setRange(0, 100);
    slider->setValue(0);
    auto *display = new QLabel(QStringLiteral("0"), volumeRow);
    display->setObjectName(microphone ? QStringLiteral("label_mic_slider_display")
                                      : QStringLiteral("label_speaker_slider_display"));
    display->setAlignment(Qt::AlignCenter);
    volumeLayout->addWidget(slider);
    volumeLayout->addWidget(display);
    column->addWidget(volumeRow);
    column->addSpacing(14);
    // Moving the slider sends a request and does not write the number beside it here; showVolume
    // does that when the volume is reported.
    if (microphone)
        QObject::connect(slider, &QSlider::valueChanged, window, &KivoRoomWindow::microphoneVolumeChangedRequested);
    else
        QObject::connect(slider, &QSlider::valueChanged, window, &KivoRoomWindow::speakerVolumeChangedRequested);
    return panel;
}

QWidget *KivoRoomWindowPrivate::buildDeviceMore(QWidget *parent, bool microphone)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("container_device_more"));
    // 16 px above and below the 30 px buttons make 62. Two buttons of 100 and the gap of 8 leave
    // 16 on each side; a switch widened to 132 by fitSwitchText fills the 240 px exactly.
    panel->setFixedSize(240, 62);
    auto *row = new QHBoxLayout(panel);
    row->setSpacing(0);
    row->setContentsMargins(0, 16, 0, 16);
    auto *more = new KivoToolButton(panel);
    more->setObjectName(microphone ? QStringLiteral("menu_btn_mic_more") : QStringLiteral("menu_btn_speaker_more"));
    more->setFixedSize(100, 30);
    more->setText(kText_setting);
    auto *switchButton = new KivoToolButton(panel);
    switchButton->setObjectName(microphone ? QStringLiteral("menu_btn_mic_switch")
                                           : QStringLiteral("menu_btn_speaker_switch"));
    switchButton->setFixedSize(100, 30);
    row->addStretch();
    row->addWidget(more);
    row->addSpacing(8);
    row->addWidget(switchButton);
    row->addStretch();
    if (microphone) {
        microphoneSwitchButton = switchButton;
        // The tip is just noted here. bindSwitchButton makes it take effect when the action is
        // attached, by disabling the button and showing the tip.
        if (microphoneMissing)
            switchButton->setProperty(kMissingDeviceTip, kText_device_microphone_empty_tip);
        QObject::connect(more, &QAbstractButton::clicked, window, &KivoRoomWindow::micSettingPageRequest);
    } else {
        QObject::connect(more, &QAbstractButton::clicked, window, &KivoRoomWindow::speakerSettingPageRequest);
    }
    return panel;
}

// Text and area of the member badge. It widens with the digits around a fixed centre at x = 33: 7
// lies from 26 to 40, 42 from 24 to 42, 250 from 22 to 44, and 1000 or more reads 999+ from 18 to
// 48.
QString KivoRoomWindowPrivate::memberMarkLayout(int count, QRectF *rect)
{
    QRectF area(26, 19, 14, 10);
    QString text = QString::number(count);
    if (count >= 1000) {
        area = QRectF(18, 19, 30, 10);
        text = QStringLiteral("999+");
    } else if (count >= 100) {
        area = QRectF(22, 19, 22, 10);
    } else if (count >= 10) {
        area = QRectF(24, 19, 18, 10);
    }
    if (rect)
        *rect = area;
    return text;
}

// How far the icon lies from the left edge for which a mark's coordinates were laid out: an icon
// at 18 with an expected 6 gives a shift of 12. Without a button or an icon the mark stays at its
// fixed place.
QPoint KivoRoomWindowPrivate::markShift(const KivoToolButton *button, int iconLeft)
{
    const QRect toolIcon = button ? button->iconRect() : QRect();
    return toolIcon.isEmpty() ? QPoint() : QPoint(toolIcon.left() - iconLeft, 0);
}

void KivoRoomWindowPrivate::paintMemberMark(QPainter *painter, QIcon::Mode mode, const KivoToolButton *button)
{
    // Painting turns a stored 0 into 1, so the badge does not read 0, and memberCount() answers 1
    // as well until another count is set.
    if (memberCount == 0)
        memberCount = 1;
    QRectF area;
    const QString text = memberMarkLayout(memberCount, &area);
    area.translate(markShift(button));
    QPen pen(markBorder, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    QFont font = window->font();
    font.setPixelSize(9);
    font.setWeight(75);
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QColor fill = mode == QIcon::Active ? markHover : mode == QIcon::Selected ? markPressed : markNormal;
    QPainterPath path;
    path.addRoundedRect(area, 5, 5);
    painter->setPen(pen);
    painter->setFont(font);
    // The 3 px outline is drawn first and the fill then covers its inner half, which leaves a
    // border of 1.5 px around the badge.
    painter->drawPath(path);
    painter->fillPath(path, fill);
    // the digits in white on a dark or middle fill, in the border's colour on a light one
    painter->setPen(fill.lightnessF() < 0.6 ? QColor(Qt::white) : markBorder);
    painter->drawText(area, Qt::AlignCenter, text);
}

void KivoRoomWindowPrivate::paintRecordMark(QPainter *painter, const KivoToolButton *button) const
{
    // Saved and restored so that the shift, the pen and the brush do not carry over to what is
    // painted next with the same painter.
    painter->save();
    // The mark sits on the lower right of the icon, as (23.5, 13) and (27.6, 17) do where the
    // icon starts at (6, 0), the record tool with its two-character Chinese name.
    painter->translate(markShift(button, 6));
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(QColor(QStringLiteral("#ff0101")), Qt::SolidPattern));
    // Both shapes are 8 px wide and share nearly the same centre: the square spans 23.5 to 31.5
    // and 13 to 21, the dot lies around (27.6, 17). The mark therefore keeps its place when a
    // recording starts.
    if (recording)
        painter->drawRect(QRectF(23.5, 13, 8, 8));
    else
        painter->drawEllipse(QPointF(27.6, 17), 4, 4);
    painter->restore();
}

void KivoRoomWindowPrivate::paintDeviceError(QPainter *painter, const KivoToolButton *button) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    // The mark sits on the lower right of the icon, as (28, 20) does where the icon starts at
    // (12, 0), a tool with a three-character Chinese name, but 6 px higher, so that it covers
    // no letter of the name below the icon. It moves with the icon (a longer name widens the
    // tool), and where a short name brings the menu arrow near, it moves left onto the icon to
    // leave the arrow free (with its 2-px outline).
    const QRect toolIcon = button->iconRect();
    QRect area(28, 14, 12, 12);
    // An icon at (20, 0) puts the mark at (36, 14). For an icon at (12, 0) the sum is (28, 14),
    // the place also used when the button reports no icon.
    if (!toolIcon.isEmpty())
        area.moveTopLeft(toolIcon.topLeft() + QPoint(16, 14));
    if (button->isMenuArrowEnabled()) {
        const QRect arrow = button->menuArrowRect();
        // The area is enlarged by 1 px because half of the 2 px outline lies outside it. With the
        // arrow starting at 36, a mark covering 28 to 39 moves to 22 to 33, which leaves two
        // columns between its area and the arrow.
        if (area.adjusted(-1, -1, 1, 1).intersects(arrow))
            area.moveRight(arrow.left() - 3);
    }
    painter->setPen(QPen(QColor(36, 36, 36, 255), 2));
    painter->setBrush(QBrush(QColor(235, 46, 31, 255), Qt::SolidPattern));
    painter->drawEllipse(area);
    const QPixmap icon = KivoThemer::instance()->truncateIcon(QStringLiteral("device_error"), QIcon::Normal, QSize(12, 12));
    QRect iconArea(QPoint(0, 0), QSize(12, 12));
    iconArea.moveCenter(area.center());
    painter->drawPixmap(iconArea, icon);
    painter->restore();
}


// Answers the top bar's request by gathering the meeting's data and handing it back to the same
// bar. With no current room the map holds nothing but the link entry.
void KivoRoomWindow::onConferenceInfoRequested()
{
    QVariantMap info;
    KivoRoomManager *rooms = roomManager();
    if (const QSharedPointer<KivoRoomModelQt> room = rooms ? rooms->currentRoom() : nullptr) {
        info.insert(QStringLiteral("conference_id"), room->number());
        info.insert(QStringLiteral("conference_subject"), room->title());
        info.insert(QStringLiteral("host_name"), room->hostName());
    }
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    KivoPreference *preference = misc ? misc->preference() : nullptr;
    // The entry is inserted even without a preference object, then with an empty text, so the
    // receiver finds the key in either case.
    info.insert(QStringLiteral("invite_url"), preference ? preference->roomShareLink() : QString());
    if (d->topToolbar)
        d->topToolbar->showConferenceInfoView(info);
}

void KivoRoomWindow::onInviteMemberRequested(QString text)
{
    // Copying comes first, so the invitation reaches the clipboard even when there is no analytics
    // service and the method ends early.
    QApplication::clipboard()->setText(text);
    KivoCoreService *core = KivoCoreService::instance();
    KivoAnalytics *analytics = core->analytics();
    if (!analytics)
        return;
    KivoAccountService *accounts = core->accountService();
    const QSharedPointer<AccountService::KivoAccountModel> account = accounts ? accounts->currentAccount() : nullptr;
    // A text beginning with lower-case http counts as a copied link; one with the link further in
    // counts as copied text. Without a current account the edition is given as basic.
    analytics->trackEventWithMap(
        QStringLiteral("Meetingroom_Invite_PC"),
        {{QStringLiteral("meetingroom_invite_operation"),
          text.startsWith(QLatin1String("http"), Qt::CaseSensitive) ? QStringLiteral("copy_url")
                                                                     : QStringLiteral("copy_text")},
         {QStringLiteral("role"), analytics->selfRoleName()},
         {QStringLiteral("version"), account ? account->editionName() : QStringLiteral("basic")}});
}

// Turns pinches, swipes and wheel turns into calls on the room scene. Without a room scene the
// pinch signals still go out, but nothing is scaled or moved. The base class receives the event
// afterwards in each case.
bool KivoRoomWindow::event(QEvent *event)
{
    KivoRoomScene *scene = roomSceneOf(d->roomView);
    if (event->type() == QEvent::Gesture) {
        auto *gestures = static_cast<QGestureEvent *>(event);
        // gesture() gives null when the event carries no gesture of that type. A pinch is looked
        // for first, so a swipe in the same event is then not handled.
        if (auto *pinch = static_cast<QPinchGesture *>(gestures->gesture(Qt::PinchGesture))) {
            // The pinch is damped to a tenth of its change: a total factor of 1.5 gives 1.05, and
            // 0.5 gives 0.95.
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
                g_pinchCurrentScale = (pinch->totalScaleFactor() - 1) / 10 + 1;
            const bool finished = pinch->state() == Qt::GestureFinished;
            if (pinch->state() == Qt::GestureStarted) {
                g_pinchAccumulatedScale = 1.0;
                g_pinchCurrentScale = 1.0;
                emit pinchGestureStateChanged(false);
            } else if (finished) {
                // The start of the gesture set this to 1.0, so it now holds the final scale and is
                // what the scene gets together with finished. Updates before the end carry the
                // current scale instead.
                g_pinchAccumulatedScale *= g_pinchCurrentScale;
                g_pinchCurrentScale = 1.0;
                emit pinchGestureStateChanged(true);
            }
            if (scene)
                scene->pinchGestureEvent(pinch->startCenterPoint().toPoint(),
                                         finished ? g_pinchAccumulatedScale : g_pinchCurrentScale, finished);
        } else if (auto *swipe = static_cast<QSwipeGesture *>(gestures->gesture(Qt::SwipeGesture))) {
            // A swipe is judged once, at its end, and dropped when one of its points lies on a
            // visible plugin view, so that it does not act on the scene behind that view.
            if (swipe->state() == Qt::GestureFinished
                && !d->hitsVisiblePluginView(swipe->property("screen_points").toMap()) && scene) {
                int direction = KivoSwipeGestureUtil::horizontalDirection(swipe);
                if (direction == QSwipeGesture::NoDirection)
                    direction = KivoSwipeGestureUtil::verticalDirection(swipe);
                scene->swipeGestureEvent(swipe->property("mouse_event").toInt(), direction,
                                         swipe->property("touch_count").toInt(),
                                         swipe->property("end_point").toPoint());
            }
        }
    } else if (event->type() == QEvent::GestureOverride) {
        event->accept();
    } else if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        const QPoint position = wheel->position().toPoint();
        // The hit test shared with the swipes takes a map, so the single position is wrapped in
        // one; its key has no meaning there.
        if (!d->hitsVisiblePluginView({{QStringLiteral("wheel"), position}}) && scene)
            scene->handleWheelEvent(wheel->modifiers(), wheel->angleDelta().y(), position);
    }
    return QFrame::event(event);
}

bool KivoRoomWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The difference in width is what ends the cycle: adjustToolbarSize makes the width equal to
    // the hint, and later layout requests then pass by. The call is queued so that the bar is
    // resized after this request has been handled, not in the middle of it.
    if (watched == d->centralToolbar && event->type() == QEvent::LayoutRequest && d->toolbarContainer
        && d->centralToolbar->width() != d->centralToolbar->sizeHint().width())
        QMetaObject::invokeMethod(this, &KivoRoomWindow::adjustToolbarSize, Qt::QueuedConnection);
    if (watched == d->roomView && event->type() == QEvent::Resize) {
        if (KivoRoomScene *scene = roomSceneOf(d->roomView)) {
            scene->onViewResize();
            scene->setSceneRect(QRectF(d->roomView->rect()));
        }
    }
    // The mask starts at the tool's top left corner, so the press position fits the arrow's
    // rectangle without mapping. Returning true consumes the press: the mask sends no click, and
    // the device is not switched.
    if (event->type() == QEvent::MouseButtonPress && watched->objectName() == QLatin1String("mask_button")) {
        auto *tool = qobject_cast<KivoToolButton *>(watched->parent());
        const QPoint at = static_cast<QMouseEvent *>(event)->pos();
        if (tool && tool->isMenuArrowEnabled() && tool->menuArrowRect().contains(at)) {
            emit tool->menuArrowClicked();
            return true;
        }
    }
    // The sharing list's menu goes with its tool button.
    if (auto *button = qobject_cast<KivoToolButton *>(watched); button && event->type() == QEvent::Hide
        && button->objectName() == QLatin1String("room_share__sharings") && d->centralToolbar) {
        d->centralToolbar->hideMenu(button->objectName());
    }
    // Just resizes matter from here on. The base class's answer is kept and returned, so the
    // fitting below does not decide whether the event goes on to its receiver.
    const bool result = QFrame::eventFilter(watched, event);
    if (event->type() != QEvent::Resize)
        return result;
    for (auto it = d->pluginViews.cbegin(); it != d->pluginViews.cend(); ++it) {
        if (it.value() != watched)
            continue;
        if (!d->toolbarContainer)
            KIVO_LOG(kModule, "[%s][%s] toolbar container is nullptr");
        else
            emit pluginViewMoveRequested(it.key(), it.value(), rect(), d->mainViewRect());
        break;
    }
    if (watched == d->contentWidget && d->loadingMask) {
        // No layout places the mask, so it is fitted by hand and raised above its siblings, such
        // as the room view and the bars.
        d->loadingMask->move(0, 0);
        d->loadingMask->resize(static_cast<QResizeEvent *>(event)->size());
        d->loadingMask->raise();
    }
    const QString name = watched->objectName();
    if (name == QLatin1String("microphone_device") || name == QLatin1String("camera_device")) {
        if (auto *mask = watched->findChild<QPushButton *>(QStringLiteral("mask_button")))
            mask->resize(static_cast<QResizeEvent *>(event)->size());
    }
    return result;
}

void KivoRoomWindow::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // Comes before the other steps, because the container's size feeds its layout and
    // mainViewRect. Asking for plugin view positions any earlier would send out the old area.
    d->container->setGeometry(rect());
    if (d->roomView && d->roomView->scene())
        d->roomView->scene()->setSceneRect(QRectF(0, 0, d->roomView->width(), d->roomView->height()));
    adjustToolbarSize();
    requestUpdatePluginViewGeometry();
}

void KivoRoomWindow::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // A scene attached while the window was hidden got the view's size of that moment; showing the
    // window sets the rectangle again to the size the view has now.
    if (d->roomView && d->roomView->scene()) {
        const QSize size = d->roomView->size();
        KIVO_LOG(kModule, "[%s][%s] set room scene rect: (%d * %d)", size.width(), size.height());
        d->roomView->scene()->setSceneRect(QRectF(QPointF(0, 0), QSizeF(size)));
    } else {
        KIVO_LOG(kModule, "[%s][%s] room view or room scene is nullptr");
    }
}
