#include "roomwindow/kivoroomwindow.h"

#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivoexclusivewidgetgroup.h"
#include "platform/kivoutils/kivoswipegestureutil.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbar.h"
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
#include "video/kivocameramenucontroller.h"
#include "video/kivoroomscene.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGestureEvent>
#include <QGraphicsView>
#include <QPinchGesture>
#include <QPushButton>
#include <QResizeEvent>
#include <QSlider>
#include <QSwipeGesture>
#include <QWheelEvent>

namespace {
const char *const kModule = "RoomWindow";
constexpr int kToolbarContainerHeight = 66;
constexpr int kToolbarHeight = 54;
// Window flags of the invitation window (widget library flags).
constexpr int kInviteWindowFlags = 0x25;

// Pinch scales shared by every meeting window of the process.
double g_pinchAccumulatedScale = 1.0;
double g_pinchCurrentScale = 1.0;

KivoRoomManager *roomManager()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    KivoRoomEngine *engine = room ? room->roomEngine() : nullptr;
    return engine ? engine->roomManager() : nullptr;
}

bool canSyncLayout(int role)
{
    return role == 1 || role == 4 || role == 32;
}

KivoRoomScene *roomSceneOf(QGraphicsView *view)
{
    return view ? qobject_cast<KivoRoomScene *>(view->scene()) : nullptr;
}

// An empty menu widget: the central tool bar's menus are filled by the tools that own them.
KivoToolBarWidgetAction *noMenuWidget(QAction *, QAction *, const QSize &)
{
    return nullptr;
}
} // namespace

KivoRoomWindowPrivate::KivoRoomWindowPrivate(KivoRoomWindow *owner)
    : window(owner)
{
}

QRect KivoRoomWindowPrivate::mainViewRect() const
{
    const int barHeight = toolbarContainer ? toolbarContainer->height() : 0;
    return QRect(0, 0, container->width(), container->height() - barHeight);
}

bool KivoRoomWindowPrivate::hitsVisiblePluginView(const QVariantMap &points) const
{
    for (const QVariant &value : points) {
        QPoint point;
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

void KivoRoomWindowPrivate::detachPluginView(QWidget *view)
{
    exclusiveGroup->removeWidget(view);
    view->removeEventFilter(window);
    QObject::disconnect(view, nullptr, window, nullptr);
    view->hide();
    view->setParent(nullptr);
}

KivoRoomWindow::KivoRoomWindow(QWidget *parent)
    : QFrame(parent)
    , d(new KivoRoomWindowPrivate(this))
{
    setObjectName(QStringLiteral("room_window"));
    d->exclusiveGroup = new KivoExclusiveWidgetGroup(this);
    d->container = new QWidget(this);
    d->container->setObjectName(QStringLiteral("room_window_container"));

    d->layout = new KivoRoomWindowLayout(d->container);
    connect(d->layout, &KivoRoomWindowLayout::geometryChanged, this, &KivoRoomWindow::requestUpdatePluginViewGeometry);

    d->contentWidget = new QWidget(d->container);
    d->contentWidget->setObjectName(QStringLiteral("room_content_widget"));
    d->contentWidget->setContentsMargins(0, 0, 0, 0);
    d->contentWidget->installEventFilter(this);
    d->layout->setContentWidget(d->contentWidget);

    d->loadingMask = new KivoLoginMaskView(d->contentWidget);
    d->loadingMask->startLoading();
    d->loadingMask->hide();
    connect(d->loadingMask, &QObject::destroyed, this, [this](QObject *gone) {
        KIVO_LOG(kModule, "[%s][%s] [destroyed] login masker");
        if (gone == d->loadingMask)
            d->loadingMask = nullptr;
    });

    d->topToolbar = new KivoRoomTopToolbar(d->contentWidget);
    KivoRoomManager *rooms = roomManager();
    const QSharedPointer<KivoUserModelQt> self = rooms ? rooms->currentUser() : nullptr;
    d->topToolbar->setCanSyncLayout(self && canSyncLayout(self->role()));
    connect(d->topToolbar.data(), &KivoRoomTopToolbar::leaveRoomRequest, this, &KivoRoomWindow::leaveRoomRequest);
    d->layout->setTopToolbar(d->topToolbar);

    KivoRoomService *room = KivoCoreService::instance()->roomService();
    KivoRoomControllerManager *controllers = room ? room->roomControllerManager() : nullptr;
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
    for (const char *type : {"tableview", "more", "console"})
        d->centralToolbar->registerCustomMenuWidetFunc(QString::fromLatin1(type), &noMenuWidget);
    d->rightToolbar = new KivoToolBar(d->toolbarContainer);
    d->rightToolbar->setObjectName(QStringLiteral("room_right_tool"));
    d->rightToolbar->setContentsMargins(0, 0, 16, 0);
    d->rightToolbar->setFixedHeight(kToolbarHeight);

    d->roomView = new QGraphicsView(d->contentWidget);
    d->layout->setRoomView(d->roomView);
    d->roomView->setObjectName(QStringLiteral("room_view"));
    d->roomView->setStyleSheet(QStringLiteral("#room_view { background-color: #1a1a1a; border: none; }"));
    d->roomView->setAttribute(Qt::WA_AcceptTouchEvents);
    d->roomView->setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    d->roomView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->roomView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->roomView->installEventFilter(this);

    d->waitingView = new KivoRoomWaitingView(d->container);
    d->waitingView->setObjectName(QStringLiteral("wait_view"));
    connect(d->waitingView.data(), &KivoRoomWaitingView::leaveRoomRequest, this, &KivoRoomWindow::leaveRoomRequest);
    d->layout->setWaitingView(d->waitingView);

    d->inviteWindow = new KivoRoomInviteWindow(this, kInviteWindowFlags);
    d->inviteWindow->hide();
    connect(d->inviteWindow, &KivoRoomInviteWindow::inviteMemberRequested, this,
            &KivoRoomWindow::onInviteMemberRequested);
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
    for (QWidget *view : qAsConst(d->pluginViews)) {
        if (view)
            disconnect(view, nullptr, this, nullptr);
    }
    // The children go after the private part: none may reach it then.
    if (d->loadingMask)
        disconnect(d->loadingMask, nullptr, this, nullptr);
    delete d;
    d = nullptr;
}

void KivoRoomWindow::setTitleBar(QWidget *titleBar)
{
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
    d->hasPermissions = permissions != 0;
    onCurrentSharingListRefresh();
    if (!d->topToolbar) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] top toolbar is nullptr");
        return;
    }
    d->topToolbar->onSelfPermissionsChanged(user, permissions);
}

bool KivoRoomWindow::attachRoomScene(QGraphicsScene *scene)
{
    if (!d->roomView) {
        KIVO_LOG(kModule, "[%s][%s] room view is nullptr");
        return false;
    }
    d->roomView->setScene(scene);
    if (!scene) {
        KIVO_LOG(kModule, "[%s][%s] attach null room scene");
        return true;
    }
    const QSize size = d->roomView->size();
    KIVO_LOG(kModule, "[%s][%s] attach room scene, size: (%d * %d)", size.width(), size.height());
    scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(size)));
    return true;
}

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

KivoToolButton *KivoRoomWindow::centralToolButton(const QString &toolName) const
{
    return d->centralToolbar ? d->centralToolbar->toToolButton(toolName) : nullptr;
}

void KivoRoomWindow::hideCentralToolMenu(const QString &toolName)
{
    if (d->centralToolbar)
        d->centralToolbar->hideMenu(toolName);
}

QWidget *KivoRoomWindow::attachPluginView(const QString &toolName, QWidget *view, bool joinGroup, bool show,
                                          bool filterEvents)
{
    if (toolName.isEmpty()) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] lost tool key for plugin, abort");
        return nullptr;
    }
    QWidget *previous = d->pluginViews.value(toolName);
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
    disconnect(view, nullptr, this, nullptr);
    if (toolName == QLatin1String("chat_view"))
        view->setParent(d->roomView);
    else
        view->setParent(this);
    if (filterEvents)
        view->installEventFilter(this);
    if (joinGroup)
        d->exclusiveGroup->addWidget(view);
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
    const QMap<QString, QWidget *> views = d->pluginViews;
    for (auto it = views.cbegin(); it != views.cend(); ++it) {
        if (d->pluginViews.value(it.key()) == it.value())
            emit pluginViewMoveRequested(it.key(), it.value(), rect(), d->mainViewRect());
    }
}

void KivoRoomWindow::adjustToolbarSize()
{
    if (!d->toolbarContainer) {
        KIVO_LOG(kModule, "[%s][%s] toolbar container is nullptr");
        return;
    }
    const int containerHeight = d->toolbarContainer->height();
    d->centralToolbar->resize(d->centralToolbar->sizeHint().width(), d->centralToolbar->height());
    const int y = int((containerHeight - d->centralToolbar->height()) * 0.5);
    d->centralToolbar->move(int((width() - d->centralToolbar->width()) * 0.5), y);
    d->rightToolbar->resize(d->rightToolbar->sizeHint().width(), d->rightToolbar->height());
    d->rightToolbar->move(width() - d->rightToolbar->width(), y);
}

void KivoRoomWindow::setWaitingState(bool waiting, bool notify)
{
    d->layout->setWaitingState(waiting);
    if (waiting && notify && d->waitingView) {
        QMetaObject::invokeMethod(d->waitingView.data(), "showTextHUD",
                                  Q_ARG(QString, kText_member_list_was_enabled_conference_waiting_tips));
    } else if (!waiting && notify) {
        showTextHUD(kText_member_list_was_disabled_conference_waiting_tips, false);
    }
}

void KivoRoomWindow::showInviteWindow(bool visible, QVariantMap content, QScreen *)
{
    KivoRoomInviteWindow *invite = d->inviteWindow;
    invite->setContent(content);
    invite->setVisible(visible);
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    invite->move(origin.x() + width() / 2 - invite->width() / 2, origin.y() + height() / 2 - invite->height() / 2);
    if (visible)
        invite->raise();
}

KivoRoomInviteWindow *KivoRoomWindow::inviteWindow() const
{
    return d->inviteWindow;
}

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

bool KivoRoomWindow::hasPermissions() const
{
    return d->hasPermissions;
}

void KivoRoomWindow::updateMicButtonText(QSharedPointer<KivoUserModelQt>, bool)
{
    // The microphone tool's own menu draws the state; nothing to change while it has none.
}

void KivoRoomWindow::onCurrentSharingListRefresh() {}

namespace {
// The tool tip of a device tool's action, when the tool has a button with an action.
void setDeviceToolTip(KivoRoomWindow *window, const QString &toolName, const QString &tip)
{
    KivoToolButton *button = window->centralToolButton(toolName);
    if (QAction *action = button ? button->defaultAction() : nullptr)
        action->setToolTip(tip);
}
} // namespace

void KivoRoomWindow::setCameraDeviceError(bool error)
{
    d->cameraError = error;
    setDeviceToolTip(this, QStringLiteral("camera_device"), error ? kText_camera_error : kText_open_or_close_camera);
}

void KivoRoomWindow::setMicrophoneDeviceError(bool error)
{
    d->microphoneError = error;
    setDeviceToolTip(this, QStringLiteral("microphone_device"),
                     error ? kText_microphone_error : kText_open_or_close_microphone);
}

void KivoRoomWindow::setSpeakerDeviceError(bool error)
{
    d->speakerError = error;
    setDeviceToolTip(this, QStringLiteral("speaker_device"), error ? kText_speaker_error : kText_open_or_close_speaker);
}

bool KivoRoomWindow::cameraDeviceError() const
{
    return d->cameraError;
}

bool KivoRoomWindow::microphoneDeviceError() const
{
    return d->microphoneError;
}

void KivoRoomWindow::setMicrophoneAGCChecked(bool checked)
{
    if (auto *box = findChild<QCheckBox *>(QStringLiteral("menu_combox_mic_agc"))) {
        const QSignalBlocker blocker(box);
        box->setChecked(checked);
    }
    if (auto *slider = findChild<QSlider *>(QStringLiteral("menu_mic_volumn_slider")))
        slider->setEnabled(!checked);
}

KivoToolButton *KivoRoomWindow::microphoneSwitchButton() const
{
    return d->microphoneSwitchButton;
}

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
    info.insert(QStringLiteral("invite_url"), preference ? preference->roomShareLink() : QString());
    if (d->topToolbar)
        d->topToolbar->showConferenceInfoView(info);
}

void KivoRoomWindow::onInviteMemberRequested(QString text)
{
    QApplication::clipboard()->setText(text);
    KivoCoreService *core = KivoCoreService::instance();
    KivoAnalytics *analytics = core->analytics();
    if (!analytics)
        return;
    KivoAccountService *accounts = core->accountService();
    const QSharedPointer<AccountService::KivoAccountModel> account = accounts ? accounts->currentAccount() : nullptr;
    analytics->trackEventWithMap(
        QStringLiteral("Meetingroom_Invite_PC"),
        {{QStringLiteral("meetingroom_invite_operation"),
          text.startsWith(QLatin1String("http"), Qt::CaseSensitive) ? QStringLiteral("copy_url")
                                                                     : QStringLiteral("copy_text")},
         {QStringLiteral("role"), analytics->selfRoleName()},
         {QStringLiteral("version"), account ? account->editionName() : QStringLiteral("basic")}});
}

bool KivoRoomWindow::event(QEvent *event)
{
    KivoRoomScene *scene = roomSceneOf(d->roomView);
    if (event->type() == QEvent::Gesture) {
        auto *gestures = static_cast<QGestureEvent *>(event);
        if (auto *pinch = static_cast<QPinchGesture *>(gestures->gesture(Qt::PinchGesture))) {
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
                g_pinchCurrentScale = (pinch->totalScaleFactor() - 1) / 10 + 1;
            const bool finished = pinch->state() == Qt::GestureFinished;
            if (pinch->state() == Qt::GestureStarted) {
                g_pinchAccumulatedScale = 1.0;
                g_pinchCurrentScale = 1.0;
                emit pinchGestureStateChanged(false);
            } else if (finished) {
                g_pinchAccumulatedScale *= g_pinchCurrentScale;
                g_pinchCurrentScale = 1.0;
                emit pinchGestureStateChanged(true);
            }
            if (scene)
                scene->pinchGestureEvent(pinch->startCenterPoint().toPoint(),
                                         finished ? g_pinchAccumulatedScale : g_pinchCurrentScale, finished);
        } else if (auto *swipe = static_cast<QSwipeGesture *>(gestures->gesture(Qt::SwipeGesture))) {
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
        if (!d->hitsVisiblePluginView({{QStringLiteral("wheel"), position}}) && scene)
            scene->handleWheelEvent(wheel->modifiers(), wheel->angleDelta().y(), position);
    }
    return QFrame::event(event);
}

bool KivoRoomWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == d->roomView && event->type() == QEvent::Resize) {
        if (KivoRoomScene *scene = roomSceneOf(d->roomView)) {
            scene->onViewResize();
            scene->setSceneRect(QRectF(d->roomView->rect()));
        }
    }
    // The sharing list's menu goes with its tool button.
    if (auto *button = qobject_cast<KivoToolButton *>(watched); button && event->type() == QEvent::Hide
        && button->objectName() == QLatin1String("room_share__sharings") && d->centralToolbar) {
        d->centralToolbar->hideMenu(button->objectName());
    }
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
    d->container->setGeometry(rect());
    if (d->roomView && d->roomView->scene())
        d->roomView->scene()->setSceneRect(QRectF(0, 0, d->roomView->width(), d->roomView->height()));
    adjustToolbarSize();
    requestUpdatePluginViewGeometry();
}

void KivoRoomWindow::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    if (d->roomView && d->roomView->scene()) {
        const QSize size = d->roomView->size();
        KIVO_LOG(kModule, "[%s][%s] set room scene rect: (%d * %d)", size.width(), size.height());
        d->roomView->scene()->setSceneRect(QRectF(QPointF(0, 0), QSizeF(size)));
    } else {
        KIVO_LOG(kModule, "[%s][%s] room view or room scene is nullptr");
    }
}
