/*
 * Runs a meeting window from set-up through entering, preparing, reconnecting and leaving a room
 * to its teardown. The controller receives the life-cycle calls and signals, while its private
 * part holds the shared state: room window, tool lists, scene list and the permission to close.
 * The first entry of the sorted scene list is the scene on show, so adding, taking or reordering
 * scenes ends in sortSceneByOrder(). Closing passes through eventFilter(), which turns a close
 * into a question until allowClose is set. Main view, room window and title bar have to be set up
 * in that order.
 */
#include "roomwindow/kivoroomwindowcontroller.h"

#include "app/kivotimezonesuffix.h"
#include "app/kivomeetingtools.h"
#include "app/kivouitexts.h"
#include "app/kivoviewparams.h"
#include "chat/kivochatcontroller.h"
#include "chat/kivomemberlisthoverview.h"
#include "chat/kivomemberlistcontroller.h"
#include "chat/kivosharechatwindow.h"
#include "platform/kivoroomengine/kivodevicemanager.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivoroomwindowfixedaspectratiolayout.h"
#include "platform/kivoutils/kivoswipegesturerecognizer.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/kivotoolbar.h"
#include "platform/kivoutils/kivotoolelementlist.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivotoolbar.h"
#include "platform/kivoutils/kivotoolelementlist.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/oscompat/kivoscreens.h"
#include "platform/oscompat/kivowindowing.h"
#include "platform/oscompat/kivolog.h"
#include "services/kivoconditionevaluator.h"
#include "room/kivologinmaskview.h"
#include "room/kivoroomcontrollermanager.h"
#include "services/roomlogin/kivoroomloginhandler.h"
#include "room/kivoroomwindowmanager.h"
#include "roomwindow/kivorecordcontroller.h"
#include "roomwindow/kivorecordview.h"
#include "roomwindow/kivoroomhotkeycollection.h"
#include "roomwindow/kivoroominvitewindow.h"
#include "roomwindow/kivoroomwindow.h"
#include "roomwindow/kivoroomwindowcontrollerprivate.h"
#include "roomwindow/kivoroomwindowcontext.h"
#include "roomwindow/kivoroomwindowdevices.h"
#include "roomwindow/kivoroomwindowrecording.h"
#include "roomwindow/kivoroomtoolpluginregistry.h"
#include "services/kivoanalytics.h"
#include "services/kivoappmiscservice.h"
#include "services/kivoconferenceservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "services/kivoroomlinkparam.h"
#include "services/kivoroomservice.h"
#include "app/kivosettingskeys.h"
#include "settings/kivosettingscontainer.h"
#include "settings/kivosettingscontroller.h"
#include "settings/kivosettingsmodel.h"
#include "sharing/kivocurrentsharingmodulecontroller.h"
#include "sharing/kivosharingtoolcontroller.h"
#include "video/kivovideosourcefactory.h"
#include "roomwindow/kivoroomwindowlayout.h"
#include "video/kivocameramenucontroller.h"
#include "video/kivoroomscene.h"
#include "video/kivoroomscenecontroller.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QFontMetrics>
#include <QGestureRecognizer>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QStorageInfo>
#include <QAction>
#include <QDesktopServices>
#include <QOperatingSystemVersion>
#include <QUrl>
#include <QGraphicsView>
#include <QScreen>
#include <QTimer>

#include <algorithm>

using namespace KivoRoomWindowContext;

namespace {
const char *const kModule = "RoomWindow";
// Reasons given to viewWillLoad(), loadView() and viewDidLoad(). A first entry builds the tool bar
// and grabs the gestures; an entry again refreshes the login mask and the title but leaves those
// two alone.
constexpr int kReasonEntered = 1;
constexpr int kReasonEnteredAgain = 2;
constexpr int kReasonPrepared = 3;
// Reasons given to viewWillUnload(). They reuse the numbers of the load reasons (1 is both
// kReasonEntered and kUnloadDisconnect), so the two sets must not be mixed.
constexpr int kUnloadDisconnect = 1;
constexpr int kUnloadKickout = 2;
// The meeting window: a title bar with minimise and maximise buttons, resizable by its borders.
// It is the program's main window while a meeting runs, so it is no tool window (it keeps its
// task-bar entry), it draws no shadow margin (full screen and maximised it covers the screen
// edge to edge), and it moves by its title bar only: a drag anywhere else belongs to the video
// tiles, the canvas and the shared documents inside it.
constexpr int kWindowFlags = KivoUtils::WindowTitleBar | KivoUtils::WindowMinMax | KivoUtils::WindowResizable;
// The reconnect notice waits until the scenes have shown their own state.
constexpr int kReconnectTipDelayMs = 20;
// Window size: the default, the margin kept from the screen's available area.
constexpr int kDefaultWindowWidth = 1280;
// Used as it stands when the view has no fixed-ratio layout; otherwise adjustWindowSize() works
// out the height from the layout's ratio.
constexpr int kDefaultWindowHeight = 840;
// Taken off once from the side that does not fit, so the window ends 10 pixels shorter than the
// available side and not 10 at both ends.
constexpr int kScreenMargin = 10;
constexpr int kTitleBarHeight = 24;
// The full-screen hint stands this far above the vertical middle.
constexpr int kFullScreenTipRise = 40;

// The progress and text notices of the loading steps are put on this widget. A null view or a
// widget of another class gives null, which callers test before showing or hiding a notice.
QWidget *centralWidgetOf(QWidget *view)
{
    auto *window = qobject_cast<KivoWindow *>(view);
    return window ? window->centralWidget() : nullptr;
}

// Set while the network is broken and lifted again by handleReconnect(), so the two calls have to
// stay paired. Without an own user the default-made StreamModel fails the test and nothing
// happens.
void setOwnStreamQualityIgnored(bool ignore)
{
    const QSharedPointer<KivoUserModelQt> self = currentUser();
    if (const StreamModel stream = self ? self->stream(true) : StreamModel())
        stream->ignoreQualityUpdatedSignal(ignore);
}

// The title in the first colour and the bracketed meeting number at its end in the second.
void paintTwoColourTitle(QPainter *painter, const QRect &rect, const QString &text, bool twoColours,
                         const QColor &colour1, const QColor &colour2)
{
    if (!painter)
        return;
    // The painter comes from the caller, so the pen is put back on both ways out of the function.
    painter->save();
    if (!twoColours) {
        painter->setPen(colour1);
        painter->drawText(rect, Qt::AlignCenter, text);
        painter->restore();
        return;
    }
    const QFontMetrics metrics = painter->fontMetrics();
    // The box is as wide as the whole text and centred in the rectangle, so the two pieces stand
    // where one centred text would. A text 200 wide in a rectangle from x 0 with width 1000 gets a
    // box that starts at x 400.
    QRect box(0, rect.y(), metrics.horizontalAdvance(text), rect.height());
    box.moveCenter(QPoint(rect.center().x(), box.center().y()));
    // The last bracket is taken because the title itself may hold some: "Team (A)(No. 123)" splits
    // into "Team (A)" and "(No. 123)". Without a bracket the whole text is the left piece and the
    // right one stays empty.
    const int split = text.lastIndexOf(QLatin1Char('('));
    const QString left = split < 0 ? text : text.left(split);
    const QString right = split < 0 ? QString() : text.mid(split);
    const QRect leftBox(box.left(), box.top(), metrics.horizontalAdvance(left), box.height());
    const int rightWidth = metrics.horizontalAdvance(right);
    // Measured back from the right edge of the box. If the two pieces measured apart do not add up
    // to the width of the whole text, the difference falls between them and the outer edges stay
    // centred.
    const QRect rightBox(box.left() + box.width() - rightWidth, box.top(), rightWidth, box.height());
    painter->setPen(colour1);
    painter->drawText(leftBox, Qt::AlignRight | Qt::AlignVCenter, left);
    painter->setPen(colour2);
    painter->drawText(rightBox, Qt::AlignLeft | Qt::AlignVCenter, right);
    painter->restore();
}

// Called for presses outside the menu and when the window loses activation. The view is tested
// first, so a menu that has not been shown yet is left alone.
void hideCameraMenu()
{
    KivoRoomControllerManager *controllers = controllerManager();
    KivoCameraMenuController *menu = controllers ? controllers->controller<KivoCameraMenuController>(true) : nullptr;
    if (menu && menu->mainView(false))
        menu->hideMainView();
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Private part

KivoRoomWindowControllerPrivate::KivoRoomWindowControllerPrivate(KivoRoomWindowController *owner)
    : q(owner)
    , devices(std::make_unique<KivoRoomWindowDevices>(owner, this))
    , toolPlugins(std::make_unique<KivoRoomToolPluginRegistry>(owner, this))
    , recording(std::make_unique<KivoRoomWindowRecording>(owner, this))
{
}

// Prepares the outer window before it has any content. The hot-key collection made here must exist
// before initTitleBar(), which switches on the first keys and skips them without a word if the
// collection is missing.
void KivoRoomWindowControllerPrivate::initMainView()
{
    auto *view = qobject_cast<KivoWindow *>(q->mainView(false));
    if (!view)
        return;
    QPalette palette = view->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::black, Qt::SolidPattern));
    view->setPalette(palette);
    // This filter is what brings close, resize and window-state events to eventFilter(). Without
    // it a close would go through unasked.
    view->installEventFilter(q);
    // The window is deleted once a close is accepted, which is why eventFilter() takes the central
    // widget out before it lets the close event pass.
    view->setDeleteOnClose(true);
    if (!hotKeys) {
        hotKeys = new KivoRoomHotKeyCollection(view);
        QObject::connect(hotKeys, &KivoRoomHotKeyCollection::hotKeyRequested, q,
                         &KivoRoomWindowController::onRoomHotKeyRequested);
        // Keeps hotKeys from dangling after the collection is gone. The comparison protects a
        // newer collection from being cleared by the end of an older one.
        QObject::connect(hotKeys, &QObject::destroyed, q, [this](QObject *gone) {
            if (gone == hotKeys)
                hotKeys = nullptr;
        });
    }
    // The lambda needs the handle of its own connection, which exists only after connect() has
    // returned. Both sides therefore share a heap-held handle that is filled in afterwards.
    // Cutting the connection on the first showRequest means that later ones no longer take the
    // focus or raise the window.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(view, &KivoWindow::showRequest, view, [view, once]() {
        QObject::disconnect(*once);
        view->setFocus(Qt::OtherFocusReason);
        view->raise();
    });
}

// Makes the room window, hands it to the main view as central widget and connects its requests. It
// returns early when a room window exists already; otherwise a second call would connect
// everything twice and lose the first window's pointer.
void KivoRoomWindowControllerPrivate::initRoomWindow()
{
    auto *view = qobject_cast<KivoWindow *>(q->mainView(false));
    if (!view || roomWindow)
        return;
    auto *window = new KivoRoomWindow(nullptr);
    roomWindow = window;
    view->setupCentralWidget(window, true);
    KivoTitleBar *titleBar = view->titleBar();
    if (titleBar) {
        if (QAction *action = titleBar->maxOrFullScreenAction()) {
            window->attachFullScreenAction(action);
            // The action toggles, and checked is true on the way into full screen. The hint is
            // shown on the first such switch and fullScreenTipShown suppresses it from then on.
            QObject::connect(action, &QAction::triggered, q, [this](bool checked) {
                QWidget *view = q->mainView(false);
                if (!checked || !view || fullScreenTipShown)
                    return;
                // The height is read at the moment of the switch: a view 840 high gives 420 - 40 =
                // 380.
                KivoIndicatorWrapper::showStateChangedHUD(view, kText_press_esc_key_exit_full_screen,
                                                          QPoint(0, view->height() / 2 - kFullScreenTipRise));
                fullScreenTipShown = true;
            });
        }
    }
    QObject::connect(window, &KivoRoomWindow::leaveRoomRequest, q, [this]() { requestClose(); });
    QObject::connect(window, &KivoRoomWindow::pluginViewMoveRequested, q,
                     &KivoRoomWindowController::onPluginViewMoveRequested);
    QObject::connect(window, &KivoRoomWindow::pinchGestureStateChanged, q,
                     &KivoRoomWindowController::onPinchGestureStateChanged);
    QObject::connect(window, &QObject::destroyed, q, [this](QObject *gone) {
        KIVO_LOG(kModule, "[%s][%s] [destroyed] room window");
        // When destroyed is sent, the guarded pointer has normally been cleared already, so a null
        // roomWindow is taken as a match as well. A different window still held in roomWindow
        // makes both tests fail and keeps its gestures.
        if (gone == roomWindow.data() || roomWindow.isNull()) {
            // The window is going: only the swipe type is left to release.
            roomWindow = nullptr;
            unregisterGesture();
        }
    });
    // One handler serves both the microphone and the speaker request, as both lead to the same
    // audio page. The tool menu is closed first so it does not stay open behind the settings
    // window.
    auto showAudioSettings = [this]() {
        if (roomWindow)
            roomWindow->hideCentralToolMenu(QString());
        KivoSettingsController *settings = settingsController();
        if (!settings)
            return;
        // The settings window is made on first use; it opens on the audio page.
        settings->mainView();
        if (KivoSettingsContainer *container = settings->container())
            container->setCurrentPage(kKivoSettingsPageAudio);
        settings->showMainView(true);
    };
    QObject::connect(window, &KivoRoomWindow::micSettingPageRequest, q, showAudioSettings);
    QObject::connect(window, &KivoRoomWindow::speakerSettingPageRequest, q, showAudioSettings);
    // The model is looked up when the signal arrives and not captured here, so the slider does
    // nothing while there is no settings model.
    QObject::connect(window, &KivoRoomWindow::microphoneVolumeChangedRequested, q, [](int volume) {
        if (KivoSettingsModel *model = kivoSettingsModel())
            model->setCurrentMicrophoneVolume_fromui(volume);
    });
    QObject::connect(window, &KivoRoomWindow::speakerVolumeChangedRequested, q, [](int volume) {
        if (KivoSettingsModel *model = kivoSettingsModel())
            model->setCurrentSpeakerVolume_fromui(volume);
    });
    if (titleBar) {
        QObject::connect(titleBar, &KivoTitleBar::readyMaxRestore, q, [this]() {
            // The scenes hear of the coming switch before the size limits change, so they can
            // still act on the old size.
            forEachScene([](KivoRoomSceneController *scene) { scene->onRoomWindowReadyMaxRestore(); });
            // The window's fixed size would keep it from covering the screen: lift it on the way
            // there; it is fixed again when the window comes back (event filter).
            QWidget *view = q->mainView(false);
            // The position is stored just when the window leaves its normal state. If it is full
            // screen or maximised already, the test fails and the place saved on the way there is
            // not overwritten.
            if (view && !view->isFullScreen() && !view->isMaximized()) {
                normalPosition = view->pos();
                view->setMinimumSize(0, 0);
                view->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            }
        });
    }
    // The mask offers the retry after a failed login; the slot it is connected to starts the login
    // again.
    if (KivoLoginMaskView *mask = window->loadingMask())
        QObject::connect(mask, &KivoLoginMaskView::retryRequested, q, &KivoRoomWindowController::onRetryRequested);
    window->setTitleBar(titleBar);
}

// Equips the title bar and may run more than once: buttons are looked up before they are added and
// the click connection is unique, so nothing is doubled. It needs the hot keys from
// initMainView().
void KivoRoomWindowControllerPrivate::initTitleBar()
{
    QWidget *view = q->mainView(false);
    KivoTitleBar *titleBar = titleBarOf(view);
    if (!titleBar)
        return;
    // Returning false tells the title bar not to close the window itself. The question asked by
    // requestClose() decides, and closeConfirmed() does the closing later. viewWillUninit()
    // replaces this function, which refers to the private part.
    titleBar->setClosableFunc([this]() {
        requestClose();
        return false;
    });
    titleBar->setFixedHeight(kTitleBarHeight);
    titleBar->setFullScreenOnMaximize(true);
    titleBar->setTitleColor(QColor(QStringLiteral("#edf1fa")), QColor(QStringLiteral("#b3b6ba")));
    titleBar->setObjectName(QStringLiteral("main_view_titlebar"));
    titleBar->setToolTip(kText_room_window_title_tooltip);
    titleBar->setProperty("window_flag", QStringLiteral("main_window"));
    // The painter colours the bracketed number that updateTitle() puts at the end of the text, so
    // the two functions have to agree on the brackets.
    titleBar->registerCustomTitlePainter(paintTwoColourTitle);
    titleBar->update();
    QObject::connect(titleBar, &KivoTitleBar::titleClicked, q, &KivoRoomWindowController::onTitleClicked,
                     Qt::UniqueConnection);
    titleBar->installEventFilter(q);
    // The object names double as lookup keys: enableSettingsButton() and enableEndUpRoomButton()
    // find the buttons by them. A renamed button would simply no longer react to those calls.
    if (!titleBar->findChild<KivoToolButton *>(QStringLiteral("btn_settings"))) {
        KivoToolButton *settings = titleBar->addButton(QStringLiteral("settings"), Qt::RightDockWidgetArea);
        settings->setObjectName(QStringLiteral("btn_settings"));
        QObject::connect(settings, &KivoToolButton::clicked, q, []() {
            if (KivoSettingsController *controller = settingsController())
                controller->showMainView(true);
        });
    }
    if (!titleBar->findChild<QWidget *>(QStringLiteral("btn_endup_room"))) {
        KivoToolButton *end = titleBar->addButton(QString(), Qt::RightDockWidgetArea);
        end->setObjectName(QStringLiteral("btn_endup_room"));
        end->setText(kText_conference_end);
        QObject::connect(end, &KivoToolButton::clicked, q, [this]() { endupRoom(); });
        // The button stays hidden until the room is prepared; viewDidLoad() then shows it to
        // hosts, administrators and assistants.
        enableEndUpRoomButton(false);
    }
    recording->initView();
    // These keys are switched on before a room is entered. onRoomHotKeyRequested() opens the
    // settings for Q and the hot-key window for Ctrl+M.
    if (hotKeys) {
        hotKeys->enableHotKey(QStringLiteral("Q"), true, false);
        hotKeys->enableHotKey(QStringLiteral("Ctrl+M"), true, false);
    }
}

// Builds the central and right tool lists for the user who has just entered and ties them to the
// room window. Rules and actions have to be attached before updateByEvalInterpreter() runs,
// because that call decides with them which tools are available.
void KivoRoomWindowControllerPrivate::initToolBar()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Entered again (after a disconnection): the lists are made anew with the new user's actions.
    delete centralTools;
    centralTools = nullptr;
    delete rightTools;
    rightTools = nullptr;

    // The own user may be missing; the three device actions are then null, and the code below
    // passes that on without using them.
    const QSharedPointer<KivoUserModelQt> self = currentUser();
    const QSharedPointer<QAction> videoAction = self ? self->action(kKivoUserVideoAction) : nullptr;
    const QSharedPointer<QAction> muteAction = self ? self->action(kKivoUserMuteAction) : nullptr;
    const QSharedPointer<QAction> speakerAction = self ? self->action(kKivoUserSpeakerMuteAction) : nullptr;
    // The callback below lives on in the tool list, so it holds the user's actions weakly. It does
    // not keep the actions of a departed user alive, and toStrongRef() gives null once they are
    // gone.
    const QWeakPointer<QAction> video = videoAction;
    const QWeakPointer<QAction> mute = muteAction;
    const QWeakPointer<QAction> speaker = speakerAction;
    centralTools = new KivoToolElementList(
        QStringLiteral("room_central_tool"), q, [video, mute, speaker](const QString &name) -> QSharedPointer<QAction> {
            if (name == QLatin1String("camera_device"))
                return video.toStrongRef();
            if (name == QLatin1String("microphone_device"))
                return mute.toStrongRef();
            if (name == QLatin1String("speaker_device"))
                return speaker.toStrongRef();
            // Tools other than the three devices get an action of their own. It has no parent, so
            // the shared pointer alone owns it; a parent would delete it a second time.
            return QSharedPointer<QAction>::create(nullptr);
        });

    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    KivoPreference *preference = misc ? misc->preference() : nullptr;
    if (const QSharedPointer<QAction> record = centralTools->action(QStringLiteral("record"))) {
        // Managers may record whatever the setting says. For others the room setting decides, with
        // 1 (allowed) as its default; without a preference object they may not record.
        const bool allowed = isSelfManager()
                             || (preference && preference->getRoomConfig(QStringLiteral("enable_local_recording"), 1).toBool());
        record->setProperty("allow_use", allowed);
    }
    for (const char *tool : {"camera_device", "microphone_device", "record"})
        centralTools->addNeedJudgeAllowUseAction(QString::fromLatin1(tool));
    // The invite tool ignores its condition text and depends on an invite domain being set. The
    // other tools are judged by their condition and the scene on show.
    centralTools->attachEvalInterpreter([this, preference](const QString &tool, const QString &condition) {
        if (tool == QLatin1String("invite"))
            return preference && !preference->inviteDomain().isEmpty();
        return evaluateToolCondition(condition);
    });
    if (roomWindow) {
        // The check runs when the room window asks, so a later change of role is taken into
        // account. Here a missing preference counts as permission, but the user still has to be a
        // manager.
        roomWindow->setLockRoomChecker([this, preference]() {
            return (!preference || preference->getRoomConfig(QStringLiteral("enable_lock_or_unlock_meeting"), 1).toBool())
                   && isSelfManager();
        });
        roomWindow->attachCentralToolElements(centralTools);
    }
    centralTools->updateByEvalInterpreter();
    // Returning false stops the tool before it is triggered. Sharing is refused while the factory
    // reports a screen sharer, and the notice starts with that person's name. If the factory is
    // missing, the tool is let through.
    centralTools->setTriggerValidate([this](const QString &tool, bool) {
        if (tool != QLatin1String("room_share"))
            return true;
        KivoRoomService *room = roomService();
        KivoVideoSourceFactory *factory = room ? room->videoSourceFactory() : nullptr;
        QString userId;
        QString userName;
        if (!factory || !factory->queryScreenSharingUser(userId, userName))
            return true;
        q->showTextHUD(QStringLiteral("%1%2").arg(userName, kText_sb_sharing_screen_now_you_can_not_sharing), true);
        return false;
    });
    // Connected after the first evaluation, so signals sent while the list is being set up do not
    // reach onCenterToolTriggered() as if the user had clicked.
    QObject::connect(centralTools, &KivoToolElementList::triggered, q, &KivoRoomWindowController::onCenterToolTriggered);
    QObject::connect(centralTools, &KivoToolElementList::menuVisibleChanged, q,
                     &KivoRoomWindowController::onCenterToolMenuVisibleChanged);
    // The call is made for its effect: the record controller exists from here on, before the user
    // can press the record tool.
    KivoRoomControllerManager *manager = controllerManager();
    if (manager)
        manager->controller<KivoRecordController>(true);

    if (roomWindow) {
        // The room window gets the member list's own lock action and not a copy, so both places
        // show and switch the same state.
        if (KivoMemberListController *members = manager ? manager->controller<KivoMemberListController>(true) : nullptr)
            roomWindow->attachLockRoomAction(members->lockAction());
        KivoRoomService *room = roomService();
        if (KivoVideoSourceFactory *factory = room ? room->videoSourceFactory() : nullptr)
            roomWindow->attachStreamEconomizeAction(factory->streamEconomizeAction());
        // The two device lists are attached as models, while the AGC state and both volumes are
        // copied as they stand at this moment.
        if (KivoSettingsModel *settings = kivoSettingsModel()) {
            roomWindow->attachMicrophoneListModel(settings->microphoneListModel());
            roomWindow->attachSpeakerListModel(settings->speakerListModel());
            roomWindow->setMicrophoneAGCChecked(settings->microphoneAGCAction()->isChecked());
            roomWindow->setMicrophoneDeviceVolume(settings->currentMicrophoneVolume());
            roomWindow->setSpeakerDeviceVolume(settings->currentSpeakerVolume());
        }
        roomWindow->attachMicrophoneSwitchAction(muteAction);
        roomWindow->attachSpeakerSwitchAction(speakerAction);
    }
    // Plain attendees read a neutral tip. Other roles, and also a missing own user, get the one
    // about managing attendees.
    if (const QSharedPointer<QAction> member = centralTools->action(QStringLiteral("member")))
        member->setToolTip(self && self->role() == kMemberRoleAttendee ? kText_attendee : kText_manage_attendee);

    // Tools on the right are not bound to device actions, so each name gets a fresh action owned
    // by its shared pointer.
    rightTools = new KivoToolElementList(QStringLiteral("room_right_tool"), q, [](const QString &) {
        return QSharedPointer<QAction>::create(nullptr);
    });
    rightTools->attachEvalInterpreter(
        [this](const QString &, const QString &condition) { return evaluateToolCondition(condition); });
    if (roomWindow)
        roomWindow->attachRightToolElements(rightTools);
    rightTools->updateByEvalInterpreter();
    QObject::connect(rightTools, &KivoToolElementList::triggered, q, &KivoRoomWindowController::onRightToolTriggered);
    // The device tools' error marks and host locks follow the devices from here on.
    devices->connectErrorState();
    devices->connectEnableState();
}

QString KivoRoomWindowControllerPrivate::currentSceneName() const
{
    KivoRoomSceneController *scene = q->currentScene();
    return scene ? scene->sceneName() : QString();
}

// Without a scene the answer is false and the text is not evaluated, since the context is built
// from the scene's name. Tools that depend on a condition therefore stay off until the first scene
// has been added, and the result can change with each scene switch.
bool KivoRoomWindowControllerPrivate::evaluateToolCondition(const QString &condition) const
{
    const QString sceneName = currentSceneName();
    if (sceneName.isEmpty())
        return false;
    const QByteArray text = condition.toUtf8();
    return evaluateCondition(text.constData(), buildConditionContext(sceneName, multiScreenMode)) != 0;
}

// Gives the window the default width, or less if the screen is too small, with a height that suits
// the video ratio, and fixes it at that size. It runs again after a drag, so a move to another
// screen is followed by a new calculation.
void KivoRoomWindowControllerPrivate::adjustWindowSize()
{
    QWidget *view = q->mainView(false);
    // Full screen (or maximised) the window covers its screen whatever its normal size.
    if (!view || view->isFullScreen() || view->isMaximized())
        return;
    // The screen holding the main view, else the primary one.
    const QRect avail = KivoScreens::screenOf(view->frameGeometry()).availableGeometry;
    int width = kDefaultWindowWidth;
    int height = kDefaultWindowHeight;
    // The ratio describes the video area alone, so the two bars are added on top. With a ratio of
    // 16:9, a tool bar of 60 and a title bar of 24 the height is 720 + 60 + 24 = 804.
    if (auto *layout = qobject_cast<KivoRoomWindowFixedAspectRatioLayout *>(view->layout())) {
        const QSize ratio = layout->mainViewAspectRatio();
        if (ratio.width() > 0) {
            height = int(double(ratio.height()) / double(ratio.width()) * double(kDefaultWindowWidth) +
                         double(layout->toolBarHeight()) + double(layout->titleBarHeight()));
        }
    }
    // Shrink along the bound that does not fit, keeping the ratio, until both fit.
    while (!avail.isEmpty() && width > 0 && height > 0 && (avail.width() < width || avail.height() < height)) {
        // The width is treated first. On an available area of 1024 x 768 the size 1280 x 840
        // becomes 1014 wide and int(840 / 1280 * 1014) = 665 high, which fits, so the loop ends.
        if (avail.width() < width) {
            const int newWidth = avail.width() - kScreenMargin;
            height = int(double(height) / double(width) * double(newWidth));
            width = newWidth;
        } else {
            // On 1366 x 728 just the height is too large: it becomes 718 and the width int(1280 /
            // 840 * 718) = 1094. Taking the margin off makes the treated side smaller than its
            // bound, so that side passes the next test.
            const int newHeight = avail.height() - kScreenMargin;
            width = int(double(width) / double(height) * double(newHeight));
            height = newHeight;
        }
    }
    // A fixed size sets both the minimum and the maximum. The readyMaxRestore handler has to lift
    // both before the window can cover a screen. An available side of 10 pixels or less leads to
    // zero or below, which ends the loop and is raised to 0 here.
    view->setFixedSize(qMax(width, 0), qMax(height, 0));
}

// Writes up to two titles. The window title, if asked for, holds the full subject; the title bar
// shows a shortened one, with the meeting number kept whole because users copy it from there.
void KivoRoomWindowControllerPrivate::updateTitle(QString title, QString number, bool setWindowTitle)
{
    auto *view = qobject_cast<KivoWindow *>(q->mainView(false));
    if (!view)
        return;
    const QString numberText = QString(kText_conference_id_placeholder_p).replace(QLatin1String("%1"), number);
    // Both values go in through a single arg() call, so a "%2" typed into the meeting's subject
    // stays plain text and is not replaced by the number.
    if (setWindowTitle)
        view->setWindowTitle(QStringLiteral("%1(%2)").arg(title, numberText));
    // The text may take four fifths of the window. At a width of 1280 that is 1024, and with a
    // number text 200 wide the subject is cut at 824. The limit depends on the current width,
    // which is why a resize calls this method again.
    const double maxWidth = view->width() * 4 / 5.0;
    KivoTitleBar *titleBar = view->titleBar();
    const QFontMetrics metrics(titleBar ? titleBar->font() : view->font());
    const QString elided = metrics.elidedText(title, Qt::ElideRight, int(maxWidth) - metrics.horizontalAdvance(numberText));
    // paintTwoColourTitle() looks for the last opening bracket, which is the one added here as
    // long as the number text has none itself.
    titleText = QStringLiteral("%1(%2)").arg(elided, numberText);
    view->setTitle(titleText);
}

// Lets the room window receive pinches and the program's own swipe. A type of 0 means that no
// swipe recogniser is available, and the pinch then works alone.
void KivoRoomWindowControllerPrivate::registerGesture()
{
    if (!roomWindow)
        return;
    KIVO_LOG(kModule, "[%s][%s] entry");
    roomWindow->grabGesture(Qt::PinchGesture);
    // The recogniser is registered once for the whole program; windows only grab its type.
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    const Qt::GestureType type = misc ? misc->swipeGestureType() : Qt::GestureType(0);
    if (type == Qt::GestureType(0))
        return;
    // Remembered so that unregisterGesture() can release the same type without asking the service
    // again.
    swipeGestureType = int(type);
    roomWindow->grabGesture(type);
}

// May be called twice, from viewWillUninit() and from the room window's destroyed handler. When
// the window has gone there is nothing to ungrab, and resetting the type to 0 makes a repeated
// call harmless.
void KivoRoomWindowControllerPrivate::unregisterGesture()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (roomWindow)
        roomWindow->ungrabGesture(Qt::PinchGesture);
    if (swipeGestureType != 0) {
        KIVO_LOG(kModule, "[%s][%s] ungrab custom swipe gesture: %d", swipeGestureType);
        if (roomWindow)
            roomWindow->ungrabGesture(Qt::GestureType(swipeGestureType));
        swipeGestureType = 0;
    }
}

void KivoRoomWindowControllerPrivate::applyPreference()
{
    if (!q->mainView(false))
        return;
    const QSharedPointer<KivoUserModelQt> self = currentUser();
    const int role = self ? self->role() : 0;
    if (role != kMemberRoleAttendee) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] ignore preference for host or admin");
        return;
    }
    if (roomWindow)
        KIVO_LOG(kModule, "[%s][%s] apply for self role: %d", role);
}

// Calls the function for the scenes in their sorted order and skips null entries.
void KivoRoomWindowControllerPrivate::forEachScene(const std::function<void(KivoRoomSceneController *)> &function) const
{
    if (!function)
        return;
    // The loop runs over a copy, because a scene's reaction may add, remove or reorder scenes. The
    // copy shares its data with the list until one of them is changed, so it costs little.
    const QVector<KivoRoomSceneController *> listed = scenes;
    for (KivoRoomSceneController *scene : listed) {
        if (scene)
            function(scene);
    }
}

// Sorts the scenes, shows the first one and tells the scenes that leave or take the window. It
// returns the answer of attachRoomScene(), or false when there is no room window. With force set,
// currentSceneChanged is sent even if the first scene stayed the same.
bool KivoRoomWindowControllerPrivate::sortSceneByOrder(bool force)
{
    // Taken before the sort. In addScene() the new scene stands at the end at this point, so this
    // is still the scene on show.
    KivoRoomSceneController *old = scenes.isEmpty() ? nullptr : scenes.first();
    // A higher order comes first and null entries go last. The sort is stable, so scenes of equal
    // order keep the sequence in which they were added: orders 1, 5, 5 become 5, 5, 1 with the
    // earlier 5 in front.
    std::stable_sort(scenes.begin(), scenes.end(), [](KivoRoomSceneController *a, KivoRoomSceneController *b) {
        if (!a || !b)
            return a && !b;
        return a->order() > b->order();
    });
    KivoRoomSceneController *current = scenes.isEmpty() ? nullptr : scenes.first();
    QWidget *view = q->mainView(false);
    // When the shown scene has just been taken out or destroyed, the list already starts with its
    // successor and both pointers agree. The missing parent window then shows that this scene has
    // not been activated yet.
    const bool changed = !scenes.isEmpty() && (current != old || (current && !current->parentWindow()));
    QGraphicsScene *graphics = current ? current->scene() : nullptr;
    const QString name = current ? current->sceneName() : QString();

    bool result = false;
    if (roomWindow) {
        if (changed) {
            // The camera menu can sit inside a sharing scene, so it is detached before the view
            // switches scenes. inherits() compares the class name as text, which means that the
            // string has to follow if the class is renamed.
            for (KivoRoomSceneController *each : {current, old}) {
                QGraphicsScene *scene = each ? each->scene() : nullptr;
                if (scene && scene->inherits("KivoSharingScene"))
                    static_cast<KivoRoomScene *>(scene)->detachCameraMenu();
            }
        }
        // The filter follows the scene on show: it is taken off the previous one here and put on
        // the new one below. This way eventFilter() gets the presses it needs to close the camera
        // menu.
        QGraphicsView *roomView = roomWindow->roomView();
        if (QGraphicsScene *shown = roomView ? roomView->scene() : nullptr)
            shown->removeEventFilter(q);
        KIVO_LOG(kModule, "[%s][%s] after sort scene list, the current scene: %s, is changed? %s",
                 name.toUtf8().constData(), flagText(changed));
        // With an empty list the graphics pointer is null, and the view is left without a scene.
        result = roomWindow->attachRoomScene(graphics);
        // This code runs on each sort, often with the same scene. The unique connections keep one
        // double click or press from calling the slots several times.
        if (auto *roomScene = qobject_cast<KivoRoomScene *>(graphics)) {
            QObject::connect(roomScene, &KivoRoomScene::fullScreenStateRequest, q,
                             &KivoRoomWindowController::onFullScreenRequest, Qt::UniqueConnection);
            // (the scene's own presses come through the event filter below)
            QObject::connect(roomScene, &KivoRoomScene::pagePressed, q, &KivoRoomWindowController::onScenePagePressed,
                             Qt::UniqueConnection);
        }
        // The room window's mode and scene name are refreshed after the new scene is attached and
        // before scenes and listeners are told of the change.
        syncWindowSceneState();
        if (QGraphicsScene *shown = roomView ? roomView->scene() : nullptr)
            shown->installEventFilter(q);
        // The hidden scenes take over the rectangle of the shown one, so a later switch does not
        // start from an outdated size.
        for (KivoRoomSceneController *each : qAsConst(scenes)) {
            QGraphicsScene *scene = each ? each->scene() : nullptr;
            if (scene && graphics && scene != graphics)
                scene->setSceneRect(graphics->sceneRect());
        }
    }
    KIVO_LOG(kModule, "[%s][%s] current scene is changed");
    // The old scene gives up the window before the new one receives it, so the two are not active
    // at the same time.
    if (changed && old) {
        old->setParentWindow(nullptr);
        old->onSceneDeactivated();
    }
    // A forced call also covers a first scene that is unchanged but belongs to another window: it
    // is moved to this view and activated.
    if (current && (changed || (force && current->parentWindow() != view))) {
        current->setParentWindow(view);
        current->onSceneActivated();
    }
    if (roomWindow) {
        KivoRoomControllerManager *controllers = controllerManager();
        KivoRecordController *recorder = controllers ? controllers->controller<KivoRecordController>(true) : nullptr;
        // The record state is applied again after a sort, since the tool button and the title
        // bar's indicator should agree with the recorder whichever scene is on show. State 1 is
        // kRecorderRecording.
        if (recorder && roomWindow->centralToolButton(QStringLiteral("record"))) {
            if (KivoTitleBar *titleBar = titleBarOf(view)) {
                if (QWidget *indicator = titleBar->findChild<QWidget *>(QStringLiteral("record_view")))
                    indicator->setVisible(recorder->recordState() == 1);
            }
            q->updateToolbarRecordButton(recorder->recordState());
        }
    }
    // A forced call sends the signal without a real change, so receivers have to cope with being
    // given the same scene name again.
    if (force || changed) {
        KIVO_LOG(kModule, "[%s][%s] emit sceneChanged signal, force: %s", flagText(force));
        emit q->currentSceneChanged(q->objectName(), name);
    }
    return result;
}

void KivoRoomWindowControllerPrivate::syncWindowSceneState()
{
    if (!roomWindow)
        return;
    roomWindow->setIsMultiScreen(multiScreenMode);
    KivoRoomSceneController *current = scenes.isEmpty() ? nullptr : scenes.first();
    roomWindow->setSceneName(current ? current->sceneName() : QString());
}

// Runs from the scene's destroyed signal, when its own class part has already been torn down. The
// pointer is therefore used for comparison alone, and the name comes from the copy made in
// addScene().
void KivoRoomWindowControllerPrivate::onSceneDestroyed(QObject *scene, const QString &name)
{
    KIVO_LOG(kModule, "[%s][%s] scene: %s is destroyed", name.toUtf8().constData());
    for (int i = 0; i < scenes.size(); ++i) {
        if (static_cast<QObject *>(scenes.at(i)) == scene) {
            scenes.remove(i);
            // The size is read after the removal. Of two scenes one is left, 1 < 2 holds, and the
            // change is announced even if the remaining scene was already in front; with two or
            // more left it is announced on a real change.
            sortSceneByOrder(scenes.size() < 2);
            return;
        }
    }
}

// Asks the user whether to leave. Nothing is closed here: a confirmed answer goes on to
// closeConfirmed(), and cancelling restores the state from before the question.
void KivoRoomWindowControllerPrivate::requestClose()
{
    QWidget *view = q->mainView(false);
    if (!view)
        return;
    // A second request while the question is open brings that dialog to the front and does not
    // stack another one on it.
    if (leaveDialog && !leaveDialog->isHidden()) {
        view->raise();
        leaveDialog->raise();
        return;
    }
    // Kept for the cancel branch, so a question that is turned down leaves the permission to close
    // as it was.
    const bool saved = allowClose;
    setContentEnabled(false);
    view->setFocus(Qt::OtherFocusReason);
    view->raise();
    // The second argument is true while a closing question is open. The cancel branch sends the
    // signal again with false, so listeners can undo what they did.
    emit q->closingStateChanged(false, true);
    const QString confirm = kText_confirm;
    // The answer can arrive after the controller is gone, and the private part goes with it. The
    // guarded pointer must be tested before a member is used.
    QPointer<KivoRoomWindowController> owner = q;
    leaveDialog = KivoIndicatorWrapper::showDialog(
        view, kText_exit_conference_alert_tips, {kText_cancel, confirm},
        [this, owner, confirm, saved](KivoToolButton *clicked, bool) {
            if (!owner)
                return;
            leaveDialog.clear();
            setContentEnabled(true);
            // The dialog reports the button and no code, so the choice is told by its text. A
            // dialog dismissed without a button gives null and counts as cancel.
            if (clicked && clicked->text() == confirm) {
                closeConfirmed();
                return;
            }
            emit q->closingStateChanged(false, false);
            allowClose = saved;
        });
}

// Asks how to end the meeting. Hosts and administrators can choose between leaving and ending it
// for everybody; others are asked whether they want to leave. Assistants see the button too but
// get the second question.
void KivoRoomWindowControllerPrivate::endupRoom()
{
    QWidget *view = q->mainView(false);
    if (!view)
        return;
    // Keeps a second click from opening another question over one that is already shown on this
    // window, whatever its subject.
    if (KivoIndicatorWrapper::hasDialog(view, QString())) {
        KIVO_LOG(kModule, "[%s][%s] WARN!!! ????");
        return;
    }
    const bool saved = allowClose;
    view->setFocus(Qt::OtherFocusReason);
    view->raise();
    emit q->closingStateChanged(false, true);

    const QSharedPointer<KivoUserModelQt> self = currentUser();
    const int role = self ? self->role() : 0;
    const bool host = role == kMemberRoleHost || role == kMemberRoleAdministrator;
    KivoRoomControllerManager *controllers = controllerManager();
    KivoRecordController *recorder = controllers ? controllers->controller<KivoRecordController>(true) : nullptr;
    // A running recording (state 1) replaces the text with one that mentions it, in a version for
    // hosts and one for the others.
    QString text = host ? kText_end_of_conference_p : kText_exit_conference_alert_tips;
    if (recorder && recorder->recordState() == 1)
        text = host ? kText_close_request_when_record_host : kText_close_request_when_record;

    const QString leave = kText_conference_leave;
    const QString end = kText_after_the_end_of_title;
    const QString confirm = kText_confirm;
    const QStringList buttons = host ? QStringList{kText_cancel, leave, end} : QStringList{kText_cancel, confirm};
    KivoIndicatorWrapper::DialogParam param;
    param.titleText = host ? kText_conference_end : leave;
    if (host) {
        param.list = QVariantList{QVariant(QStringList{leave, end})};
        param.text2 = QStringLiteral("  ");
    }
    QPointer<KivoRoomWindowController> owner = q;
    KivoIndicatorWrapper::showDialog(
        view, text, buttons,
        [this, owner, leave, end, confirm, saved](KivoToolButton *clicked, bool) {
            if (!owner)
                return;
            // A missing button gives an empty caption, so a dismissed dialog ends in the cancel
            // part below.
            const QString caption = clicked ? clicked->text() : QString();
            if (caption == end) {
                endConference();
                return;
            }
            // The leave button of the host's dialog and the confirm button of the plain one mean
            // the same: this member goes and the meeting carries on.
            if (caption == leave || caption == confirm) {
                closeConfirmed();
                return;
            }
            emit q->closingStateChanged(false, false);
            allowClose = saved;
        },
        param);
}

// Ends the meeting for everybody in two steps that answer later: first the room control flag, then
// the conference service. The window is hidden at once, and it is closed after success and failure
// alike, so the user isn't left with a hidden window.
void KivoRoomWindowControllerPrivate::endConference()
{
    if (QWidget *view = q->mainView(false))
        view->hide();
    KivoRoomService *room = roomService();
    KivoRoomLoginHandler *login = room ? room->loginHandler() : nullptr;
    // Sent before the requests, so listeners know that the coming end of the room is intended.
    if (login)
        emit login->willEndConference();
    const QSharedPointer<KivoRoomModelQt> model = currentRoom();
    // The id is copied now because the current room may have changed or gone by the time the
    // callbacks run.
    const QString roomId = model ? model->id() : QString();
    KivoRoomManager *rooms = roomManager();
    QPointer<KivoRoomWindowController> owner = q;
    // Answer to the first step. The conference service is asked only after the room has accepted
    // the end flag, and an error stops the chain in endFailed().
    auto ended = [owner, roomId](int errorCode) {
        if (!owner)
            return;
        KIVO_LOG(kModule, "[%s][%s] setRoomControl callback err: %d", errorCode);
        if (errorCode != 0) {
            owner->d->endFailed();
            return;
        }
        KivoConferenceService *conferences = KivoCoreService::instance()->conferenceService();
        auto done = [owner](int error) {
            if (!owner)
                return;
            KIVO_LOG(kModule, "[%s][%s] endConference callback err: %d", error);
            if (error != 0) {
                owner->d->endFailed();
                return;
            }
            // Closing may take the controller with it, so what follows works with a freshly
            // looked-up service and touches no member.
            owner->d->closeConfirmed();
            KivoRoomService *service = roomService();
            if (KivoRoomLoginHandler *handler = service ? service->loginHandler() : nullptr)
                emit handler->conferenceEnded(true);
        };
        // A service that is missing or refuses the request at once will not lead to a close
        // through the callback, so the failure path is taken here.
        if (!conferences || !conferences->endConference(roomId, owner.data(), done))
            owner->d->endFailed();
    };
    // A false return means that the request was not sent, which is treated like an error answer.
    const bool sent = rooms && rooms->setRoomControl(roomId, kKivoRoomControlEndFlag, true, ended);
    if (!sent)
        endFailed();
}

// The single way by which a confirmed leave closes the window. The permission has to be set first,
// otherwise eventFilter() would refuse the close event and ask the user again.
void KivoRoomWindowControllerPrivate::closeConfirmed()
{
    allowClose = true;
    if (QWidget *view = q->mainView(false))
        view->close();
}

// Closes the window in spite of the failure and reports it on the home window, because the room
// window is going. After the close no member is used, as the controller may be gone by then.
void KivoRoomWindowControllerPrivate::endFailed()
{
    closeConfirmed();
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    KivoIndicatorWrapper::showTopTip(misc ? misc->homeWindow() : nullptr, 3, kText_failure_to_close_the_conference,
                                     2000, 64);
    KivoRoomService *room = roomService();
    if (KivoRoomLoginHandler *login = room ? room->loginHandler() : nullptr)
        emit login->conferenceEnded(false);
}

// Switches the settings button together with its two shortcuts, so the keyboard does not offer
// what the button refuses, for instance while the network is broken.
void KivoRoomWindowControllerPrivate::enableSettingsButton(bool enabled)
{
    KivoTitleBar *titleBar = titleBarOf(q->mainView(false));
    if (!titleBar)
        return;
    KIVO_LOG(kModule, "[%s][%s] enabled: %s", flagText(enabled));
    if (auto *button = titleBar->findChild<KivoToolButton *>(QStringLiteral("btn_settings")))
        button->setEnabled(enabled);
    if (hotKeys) {
        hotKeys->enableHotKey(QStringLiteral("Q"), enabled, !enabled);
        hotKeys->enableHotKey(QStringLiteral("Ctrl+M"), enabled, !enabled);
    }
}

// Shows or hides the button and does not grey it out. Callers pass isSelfManager(), so plain
// attendees do not see it.
void KivoRoomWindowControllerPrivate::enableEndUpRoomButton(bool enabled)
{
    KivoTitleBar *titleBar = titleBarOf(q->mainView(false));
    if (!titleBar)
        return;
    KIVO_LOG(kModule, "[%s][%s] enabled: %s", flagText(enabled));
    if (auto *button = titleBar->findChild<QWidget *>(QStringLiteral("btn_endup_room")))
        button->setVisible(enabled);
}

// Shows or lifts the waiting state. It concerns attendees in rooms that support waiting; for other
// users the window is left as it is. It is called with the state found when the room is prepared,
// on each later notice, and with false on a disconnection.
void KivoRoomWindowControllerPrivate::onSelfNeedEntryWaitState(bool wait)
{
    if (!roomWindow)
        return;
    const QSharedPointer<KivoRoomModelQt> room = currentRoom();
    const QSharedPointer<KivoUserModelQt> self = currentUser();
    if (room && room->supportAttendeeWait() && self && self->role() == kMemberRoleAttendee) {
        // The second argument is false as long as firstWaitState is set and true afterwards, so
        // the room window can tell the first call from a later change.
        roomWindow->setWaitingState(wait, !firstWaitState);
        firstWaitState = false;
    }
    // Access to the microphone was denied while waiting: ask once the user is let in.
    if (!wait && self && !self->isMuted() && lastDeviceError(kDeviceMicrophone) == kDevicePrivacyDenied)
        q->onDeviceError(kDeviceMicrophone, kDevicePrivacyDenied);
}

// Connects or removes the four answers to the host's allow and forbid commands. It works on the
// current room, so the removing call has to come while that room is still the current one.
void KivoRoomWindowControllerPrivate::connectAllowControlSignals(bool connect)
{
    const QSharedPointer<KivoRoomModelQt> room = currentRoom();
    if (!room)
        return;
    KivoRoomModelQt *model = room.data();
    // The old connections are removed in both cases. A repeated connecting call, as after
    // preparing again, therefore does not show the same notice twice.
    QObject::disconnect(model, &KivoRoomModelQt::allowControlMicrphoneFailed, q,
                        &KivoRoomWindowController::onAllowControlMicrphoneFailed);
    QObject::disconnect(model, &KivoRoomModelQt::allowControlCameraFailed, q,
                        &KivoRoomWindowController::onAllowControlCameraFailed);
    QObject::disconnect(model, &KivoRoomModelQt::allowControlChatFailed, q,
                        &KivoRoomWindowController::onAllowControlChatFailed);
    QObject::disconnect(model, &KivoRoomModelQt::allowControlChat, q, &KivoRoomWindowController::onAllowControlChat);
    if (!connect)
        return;
    QObject::connect(model, &KivoRoomModelQt::allowControlMicrphoneFailed, q,
                     &KivoRoomWindowController::onAllowControlMicrphoneFailed);
    QObject::connect(model, &KivoRoomModelQt::allowControlCameraFailed, q,
                     &KivoRoomWindowController::onAllowControlCameraFailed);
    QObject::connect(model, &KivoRoomModelQt::allowControlChatFailed, q,
                     &KivoRoomWindowController::onAllowControlChatFailed);
    QObject::connect(model, &KivoRoomModelQt::allowControlChat, q, &KivoRoomWindowController::onAllowControlChat);
}

// Decides who sees the end button, may lock the room and may record regardless of the room
// setting. Without an own user the role is 0, which matches none of the three.
bool KivoRoomWindowControllerPrivate::isSelfManager() const
{
    const QSharedPointer<KivoUserModelQt> self = currentUser();
    const int role = self ? self->role() : 0;
    return role == kMemberRoleHost || role == kMemberRoleAdministrator || role == kMemberRoleAssistant;
}

// Members that the list leaves out are not counted: 12 members with 2 skipped show as 10. Both
// counts are made int before subtracting, so the result cannot wrap around as an unsigned one
// would.
int KivoRoomWindowControllerPrivate::memberCountToShow() const
{
    const QSharedPointer<KivoRoomModelQt> room = currentRoom();
    return room ? int(room->memberCount()) - int(room->skipMemberListCount()) : 0;
}

void KivoRoomWindowControllerPrivate::setContentEnabled(bool enabled)
{
    if (QWidget *content = roomWindow ? roomWindow->contentWidget() : nullptr)
        content->setEnabled(enabled);
}

// Shown when a room was entered but could not be prepared. Retry starts the preparing again; any
// other answer closes the meeting windows. The answer handler captures just the button text, so it
// also works after this controller is gone.
void KivoRoomWindowControllerPrivate::showPrepareFailed()
{
    QWidget *view = q->mainView(false);
    if (!view)
        return;
    const QString retry = kText_retry;
    KivoIndicatorWrapper::showDialog(
        view, kText_network_reconnect_failed_tips, {kText_cancel, retry}, [retry](KivoToolButton *clicked, bool) {
            KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] [showPrepareFailed] fatal, try start prepare again");
            if (clicked && clicked->text() == retry) {
                if (KivoRoomControllerManager *controllers = controllerManager())
                    controllers->startPrepare();
                return;
            }
            KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
            QWidget *primary = misc ? misc->primaryRoomWindow() : nullptr;
            if (!primary)
                return;
            // The primary window is brought up before the forced close, which can take further
            // room windows with it.
            misc->activatePrimaryRoomWindow();
            KivoRoomService *room = roomService();
            if (KivoRoomWindowManager *windows = room ? room->roomWindowManager() : nullptr)
                windows->onForceCloseAllRoomWindow();
            // Asked again because the forced close may already have removed the window; the
            // pointer from above must not be used here.
            if (QWidget *stillThere = misc->primaryRoomWindow())
                stillThere->close();
        });
}

// ---------------------------------------------------------------------------------------------
// Controller

KivoRoomWindowController::KivoRoomWindowController(QObject *parent)
    : KivoRoomController(QStringLiteral("main_window"), parent)
    , d(new KivoRoomWindowControllerPrivate(this))
{
    KIVO_LOG(kModule, "[%s][%s] [new controller] room window");
    setViewParams({{kKivoViewParamShowTitle, true},
                   {kKivoViewParamWindowFlags, kWindowFlags},
                   {kKivoViewParamCustomLayout, true}},
                  false);
}

KivoRoomWindowController::~KivoRoomWindowController()
{
    KIVO_LOG(kModule, "[%s][%s] [delete controller] room window");
    // The handlers connected to the room window use the private part, so they are cut off before
    // it is deleted. A room window that outlives the controller then no longer calls into freed
    // memory.
    if (d->roomWindow)
        disconnect(d->roomWindow.data(), nullptr, this, nullptr);
    delete d;
    d = nullptr;
}

// The order matters: the main view brings the hot keys, the room window becomes its content, the
// title bar uses both, and relayout() gives up unless view and room window exist.
void KivoRoomWindowController::onInitView()
{
    KivoRoomController::onInitView();
    d->initMainView();
    d->initRoomWindow();
    d->initTitleBar();
    relayout();
    // Queued, because eventFilter() sends the signal while the close event is still being handled.
    // The question then opens after that event is finished. Unique, so that setting up the view
    // again does not ask twice.
    connect(this, &KivoRoomWindowController::closeEventRequestClose, this,
            &KivoRoomWindowController::onCloseEventRequestClose,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
}

// Prepares the window for a step that is about to be loaded: a first entry builds the tools, both
// kinds of entry update mask and title, and a prepared room gets the parts that need the own user
// and the sharing list.
void KivoRoomWindowController::viewWillLoad(int reason, int errorCode)
{
    QWidget *view = mainView(false);
    KivoRoomService *room = roomService();
    if (!view || !room)
        return;
    const QSharedPointer<KivoRoomModelQt> model = currentRoom();
    if (reason == kReasonEntered && errorCode == 0) {
        // From here on a close is answered with a question, since the user is now in a meeting.
        d->allowClose = false;
        if (KivoSettingsController *settings = settingsController())
            settings->onRoomLogin();
        d->registerGesture();
        if (d->roomWindow) {
            d->roomWindow->setIsMultiScreen(d->multiScreenMode);
            KivoRoomSceneController *scene = currentScene();
            d->roomWindow->setSceneName(scene ? scene->sceneName() : QString());
        }
        d->initToolBar();
        d->applyPreference();
        KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
        if (KivoPreference *preference = misc ? misc->preference() : nullptr; preference && model) {
            // Hands the room's data to the preference, from which showInviteWindow() later reads
            // the share link. The duration is divided by 60, so 3600 becomes 60; the begin time is
            // given in milliseconds since the epoch.
            KivoRoomLinkParam link;
            link.duration = qint32(model->duration() / 60);
            link.beginTime = QDateTime::fromMSecsSinceEpoch(model->beginTime());
            link.subject = model->title();
            link.conferenceId = model->number();
            link.password = model->password();
            link.host = model->hostName();
            preference->updateRoomShareLink(link);
        }
        KivoRoomEngine *engine = room->roomEngine();
        if (KivoSharingModuleManager *modules = engine ? engine->sharingModuleManager() : nullptr) {
            // Removed before it is connected, so entering again does not evaluate the tools twice
            // each time the sharing list runs empty.
            disconnect(modules, &KivoSharingModuleManager::listEmpty, this,
                       &KivoRoomWindowController::onSharingModuleListEmpty);
            connect(modules, &KivoSharingModuleManager::listEmpty, this,
                    &KivoRoomWindowController::onSharingModuleListEmpty);
        }
    }
    if ((reason == kReasonEntered || reason == kReasonEnteredAgain) && errorCode == 0) {
        if (KivoLoginMaskView *mask = d->roomWindow ? d->roomWindow->loadingMask() : nullptr)
            mask->onLoginSucceed();
        // Only the title bar text is set here; the window's own title stays as it is because the
        // last argument is false.
        if (model)
            d->updateTitle(model->title(), model->number(), false);
    } else if ((reason == kReasonEntered || reason == kReasonEnteredAgain) && errorCode != 0) {
        if (KivoLoginMaskView *mask = d->roomWindow ? d->roomWindow->loadingMask() : nullptr)
            mask->onLoginFailed(errorCode);
    } else if (reason == kReasonPrepared && errorCode == 0) {
        if (KivoSettingsController *settings = settingsController())
            settings->onRoomPrepared();
        const QSharedPointer<KivoUserModelQt> self = currentUser();
        if (d->roomWindow && self) {
            // The text is set once from the current state and follows the signal from then on.
            // Without the first call the button would show an old state until the next change.
            d->roomWindow->updateMicButtonText(self, self->isMuted());
            disconnect(self.data(), &KivoUserModelQt::muteStateChanged, d->roomWindow.data(),
                       &KivoRoomWindow::updateMicButtonText);
            // Queued, so the button is updated after the code that changed the mute state has
            // finished. The line above removes an earlier connection, which keeps the slot from
            // running twice.
            connect(self.data(), &KivoUserModelQt::muteStateChanged, d->roomWindow.data(),
                    &KivoRoomWindow::updateMicButtonText, Qt::QueuedConnection);
        }
        // Asked for with false, so the list is attached if the sharing controller is there
        // already; this step does not create it.
        KivoRoomControllerManager *manager = controllerManager();
        auto *modules = manager ? manager->controller<KivoCurrentSharingModuleController>(false) : nullptr;
        if (d->roomWindow && modules && modules->listModel())
            d->roomWindow->attachCurrentSharingListForCentralToolbar(modules->listModel());
    }
}

// Tool plugins registered before the room was entered wait in the registry. They are flushed after
// the base class has loaded the view, on both kinds of successful entry.
void KivoRoomWindowController::loadView(int reason, int errorCode)
{
    KivoRoomController::loadView(reason, errorCode);
    if ((reason == kReasonEntered || reason == kReasonEnteredAgain) && errorCode == 0)
        d->toolPlugins->flushPending();
}

// Finishes a loading step: a failed entry shows the mask, a successful one starts the preparing
// notice, and a prepared room switches the window on or offers a retry. The scenes are told last
// and only of steps without an error.
void KivoRoomWindowController::viewDidLoad(int reason, int errorCode)
{
    QWidget *view = mainView(false);
    if ((reason == kReasonEntered || reason == kReasonEnteredAgain) && errorCode != 0) {
        if (KivoLoginMaskView *mask = d->roomWindow ? d->roomWindow->loadingMask() : nullptr) {
            KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] enter failed, show masker login failed");
            mask->onLoginFailed(errorCode);
        }
    } else if (reason == kReasonEntered && errorCode == 0) {
        KIVO_LOG(kModule, "[%s][%s] enter succeed, show preparing");
        handleBeginPreparing();
    } else if (reason == kReasonPrepared) {
        queryConferenceStatus();
        // Takes away the notice put up by handleBeginPreparing(). This happens after a failure
        // too, so the retry dialog does not stand over a running progress display.
        if (QWidget *central = centralWidgetOf(view))
            KivoIndicatorWrapper::hideHUD(central);
        // The content was disabled when preparing began. It is released on success and stays
        // disabled behind the retry question on failure.
        d->setContentEnabled(errorCode == 0);
        const QSharedPointer<KivoUserModelQt> self = currentUser();
        if (d->roomWindow) {
            d->roomWindow->onSelfPermissionsChanged(self, self ? self->permissions() : 0);
            d->roomWindow->hideCentralToolMenu(QStringLiteral("room_share"));
        }
        // Installing the same filter again does not double it; Qt moves it to the front, so it
        // sees events before filters added since.
        if (view)
            view->installEventFilter(this);
        if (errorCode == 0) {
            setMemberCount(d->memberCountToShow());
            d->enableEndUpRoomButton(d->isSelfManager());
            d->enableSettingsButton(true);
            KivoRoomControllerManager *controllers = controllerManager();
            // The function refers to this controller while the menu controller is a separate
            // object, so viewWillUninit() replaces it with an empty one.
            if (auto *menu = controllers ? controllers->controller<KivoCameraMenuController>(true) : nullptr)
                menu->registerVisibleChangedFunc([this](bool visible) { d->devices->onCameraMenuVisibleChanged(visible); });
            d->connectAllowControlSignals(true);
            if (const QSharedPointer<KivoRoomModelQt> model = currentRoom()) {
                disconnect(model.data(), &KivoRoomModelQt::currentUserRoleChanged, this,
                           &KivoRoomWindowController::onCurrentUserRoleChanged);
                connect(model.data(), &KivoRoomModelQt::currentUserRoleChanged, this,
                        &KivoRoomWindowController::onCurrentUserRoleChanged);
            }
            KivoRoomManager *rooms = roomManager();
            if (rooms && self) {
                // The state found now is applied first and changes are followed afterwards. A user
                // who already has to wait at this point would otherwise see the meeting.
                onSelfNeedEntryWaitState(self->waitState() != 0);
                // With a null slot this removes whatever this object has connected to the signal,
                // so preparing again does not lead to double notices.
                disconnect(rooms, &KivoRoomManager::selfNeedEntryWaitStateNotify, this, nullptr);
                connect(rooms, &KivoRoomManager::selfNeedEntryWaitStateNotify, this,
                        &KivoRoomWindowController::onSelfNeedEntryWaitState);
            }
            KIVO_LOG(kModule, "[%s][%s] prepare succeed");
        } else {
            // An engine that could not be prepared is suspended, so it does not run on behind the
            // dialog. The matching resume() is in handleBeginPreparing().
            KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] suspend room engine for prepare failed: %d", errorCode);
            KivoRoomService *room = roomService();
            if (KivoRoomEngine *engine = room ? room->roomEngine() : nullptr)
                engine->suspend();
            d->showPrepareFailed();
        }
    }
    // By now tool bar, member count and waiting state are in place, so a scene can rely on them
    // while it loads.
    if (errorCode == 0)
        d->forEachScene([reason](KivoRoomSceneController *scene) { scene->onLoadScene(reason); });
}

// Wakes the engine and covers the window with a progress notice until viewDidLoad() reports the
// room as prepared. The engine is resumed even without a view, because the preparing itself does
// not depend on the window.
void KivoRoomWindowController::handleBeginPreparing()
{
    if (KivoRoomService *room = roomService()) {
        KIVO_LOG(kModule, "[%s][%s] resume room engine");
        if (KivoRoomEngine *engine = room->roomEngine())
            engine->resume();
    }
    QWidget *view = mainView(false);
    if (!view)
        return;
    d->setContentEnabled(false);
    if (QWidget *central = centralWidgetOf(view))
        KivoIndicatorWrapper::showProgressHUD(central, kText_joining_conference, QString());
    d->forEachScene([](KivoRoomSceneController *scene) { scene->handleBeginPreparing(); });
}

// Freezes the window while the connection is being restored: content, settings and end button are
// switched off and a reconnect notice is shown. handleReconnect() takes these steps back, so a
// change in one method usually needs its counterpart in the other.
void KivoRoomWindowController::handleNetworkBroken(int errorCode)
{
    QWidget *view = mainView(false);
    if (!view)
        return;
    KIVO_LOG(kModule, "[%s][%s] entry");
    QWidget *central = centralWidgetOf(view);
    // An earlier notice is removed before the new one is shown, so the two do not overlap.
    if (central)
        KivoIndicatorWrapper::hideHUD(central);
    // Goes straight to the room window and not through setMemberCount(), so the display shows 0
    // while memberCount() still gives the last known number.
    if (d->roomWindow)
        d->roomWindow->setMemberCount(0);
    if (central)
        KivoIndicatorWrapper::showProgressHUD(central, kText_joining_conference_network_reconnect, QString());
    d->setContentEnabled(false);
    setOwnStreamQualityIgnored(true);
    d->forEachScene([errorCode](KivoRoomSceneController *scene) { scene->handleNetworkBroken(errorCode); });
    d->enableSettingsButton(false);
    d->enableEndUpRoomButton(false);
}

// Releases what handleNetworkBroken() has frozen. The end button comes back according to the role
// held now, and the conference status is asked for again because it may have changed meanwhile.
void KivoRoomWindowController::handleReconnect(int errorCode)
{
    QWidget *view = mainView(false);
    if (!view)
        return;
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (QWidget *central = centralWidgetOf(view))
        KivoIndicatorWrapper::hideHUD(central);
    // Counted anew and not restored, since members may have come or gone during the break.
    setMemberCount(d->memberCountToShow());
    d->setContentEnabled(true);
    setOwnStreamQualityIgnored(false);
    d->forEachScene([errorCode](KivoRoomSceneController *scene) { scene->handleReconnect(errorCode); });
    d->enableSettingsButton(true);
    d->enableEndUpRoomButton(d->isSelfManager());
    // Bound to this object, so the notice is dropped if the controller is destroyed within the
    // delay.
    QTimer::singleShot(kReconnectTipDelayMs, this,
                       [this]() { showTextHUD(kText_network_reconnect_succeeded, false); });
    queryConferenceStatus();
}

void KivoRoomWindowController::handlePreferenceUpdated()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    d->applyPreference();
    d->forEachScene([](KivoRoomSceneController *scene) { scene->handlePreferenceUpdated(); });
}

// Reacts to the end of a meeting before the view is unloaded. A removed member and a lost
// connection each get their own mask; for other reasons the scenes are unloaded and no mask
// appears.
void KivoRoomWindowController::viewWillUnload(int reason, int errorCode)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (errorCode == 0)
        d->forEachScene([reason](KivoRoomSceneController *scene) { scene->onUnloadScene(reason); });
    if (QWidget *central = centralWidgetOf(mainView(false)))
        KivoIndicatorWrapper::hideHUD(central);
    KivoLoginMaskView *mask = d->roomWindow ? d->roomWindow->loadingMask() : nullptr;
    if (reason == kUnloadKickout) {
        KivoRoomService *room = roomService();
        KivoVideoSourceFactory *videos = room ? room->videoSourceFactory() : nullptr;
        // The window is hidden while this member shares his own screen (the desktop tool bar
        // stands in for it) and comes back when the sharing ends, so the removal is shown on it
        // then too. Another member's screen share hides no window: a window hidden while
        // somebody else shares was put away by the user and gets no mask.
        const bool selfShares = videos && videos->isSelfScreenSharing();
        if (mask && (d->roomWindow->isVisible() || selfShares)) {
            KIVO_LOG(kModule, "[%s][%s] show masker kickout");
            // A member who was removed may close the window without being asked whether he wants
            // to leave.
            d->allowClose = true;
            mask->onKickOut(errorCode);
        }
    } else if (reason == kUnloadDisconnect) {
        // The scenes handle the disconnection and the waiting state is ended before the mask is
        // shown over them.
        d->forEachScene([errorCode](KivoRoomSceneController *scene) { scene->handleDisconnect(errorCode); });
        d->onSelfNeedEntryWaitState(false);
        if (mask) {
            KIVO_LOG(kModule, "[%s][%s] show masker disconnect");
            mask->onDisconnect(errorCode);
        }
    }
    // Done for each reason and while the room can still be looked up, because the method takes the
    // current room to remove its connections.
    d->connectAllowControlSignals(false);
    if (KivoSettingsController *settings = settingsController())
        settings->onRoomLogout();
}

// Cuts the ties that lead back to this controller while the view and the room window still exist.
// The deleting itself follows in onUninitView().
void KivoRoomWindowController::viewWillUninit()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (KivoTitleBar *titleBar = titleBarOf(mainView(false))) {
        disconnect(titleBar, nullptr, this, nullptr);
        // The function set by initTitleBar() refers to the private part and refuses to close. This
        // one refers to nothing and lets the title bar close the window without a question.
        titleBar->setClosableFunc([]() { return true; });
    }
    KIVO_LOG(kModule, "[%s][%s] unregister tool plugins: %d and close", int(d->toolPlugins->names().size()));
    // The plugin views are closed while the room window that holds them is still there.
    d->toolPlugins->closeAll();
    if (d->roomWindow) {
        // The gestures have to be released by hand here, because the next line cuts the destroyed
        // handler that would otherwise see to it.
        d->unregisterGesture();
        disconnect(d->roomWindow.data(), nullptr, this, nullptr);
        if (KivoLoginMaskView *mask = d->roomWindow->loadingMask())
            disconnect(mask, nullptr, this, nullptr);
    }
    d->recording->stopForClose();
    KivoRoomControllerManager *controllers = controllerManager();
    // Replaces the function that refers to this controller. An empty function and not a null one,
    // so the menu can still call it without a test.
    if (auto *menu = controllers ? controllers->controller<KivoCameraMenuController>(true) : nullptr)
        menu->registerVisibleChangedFunc([](bool) {});
}

void KivoRoomWindowController::onUninitView()
{
    KivoRoomController::onUninitView();
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (auto *view = qobject_cast<KivoWindow *>(mainView(false))) {
        // The room window is taken out of the main view before it is deleted below, so the view
        // does not keep a content widget that no longer exists.
        view->setupCentralWidget(nullptr, false);
        view->removeEventFilter(this);
    }
    if (d->roomWindow) {
        d->roomWindow->removeEventFilter(this);
        // The shown scene can outlive the room window, so the filter is removed from it explicitly
        // while the view can still name it.
        if (QGraphicsView *roomView = d->roomWindow->roomView()) {
            if (QGraphicsScene *scene = roomView->scene())
                scene->removeEventFilter(this);
        }
        // The guarded pointer becomes null by itself, so a later test of roomWindow is false and
        // nothing has to be reset.
        delete d->roomWindow.data();
    }
    d->forEachScene([](KivoRoomSceneController *scene) { scene->onUninitScene(); });
}

// Sees the events of the main view and the shown scene. Close events of the view are decided here;
// for the others it does its own part and passes them on to the base class, so widgets and scenes
// still get them.
bool KivoRoomWindowController::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *view = mainView(false);
    if (event->type() == QEvent::Close && watched == view) {
        // Ignoring the event and returning true keeps the window open and unaware of the attempt.
        // The question is asked through the queued signal, once this event is done.
        if (!d->allowClose) {
            event->ignore();
            emit closeEventRequestClose();
            return true;
        }
        auto *window = qobject_cast<KivoWindow *>(view);
        KIVO_LOG(kModule, "[%s][%s] !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!");
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] !!!!!!!!!! FBI Warning: room window start to DESTROY !!!!!!!!!!");
        KIVO_LOG(kModule, "[%s][%s] !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!");
        if (window) {
            // The filter goes first, so hiding the window and removing its content do not come
            // back into this method. The central widget is taken out because the window deletes
            // itself after the close.
            window->removeEventFilter(this);
            window->setupCentralWidget(nullptr, false);
            window->hide();
            // Announces the end ahead of the real deletion. The argument is null, so a receiver
            // cannot use it to find out which window is meant.
            emit window->destroyed(nullptr);
        }
        // Lets the close event go on to the window, which then really closes.
        return false;
    }
    // Only asked for the events that need it: the window may be half destroyed meanwhile.
    const bool needsRoomView = event->type() == QEvent::GraphicsSceneMousePress || event->type() == QEvent::Resize;
    // Stays null for other kinds of event, and the branches below test it before use.
    QGraphicsView *roomView = needsRoomView && d->roomWindow ? d->roomWindow->roomView() : nullptr;
    if (event->type() == QEvent::GraphicsSceneMousePress && roomView && watched == roomView->scene()) {
        // A press outside the camera menu closes it.
        KivoRoomControllerManager *controllers = controllerManager();
        KivoCameraMenuController *menu = controllers ? controllers->controller<KivoCameraMenuController>(true) : nullptr;
        QWidget *menuView = menu ? menu->mainView(false) : nullptr;
        // The menu lives inside the scene, so the press is compared with its geometry in scene
        // coordinates. A press within the menu leaves it open.
        const QPoint pos = static_cast<QGraphicsSceneMouseEvent *>(event)->scenePos().toPoint();
        if (menuView && !menuView->geometry().contains(pos))
            menu->hideMainView();
    } else if (view && watched == view) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::WindowDeactivate:
            hideCameraMenu();
            break;
        case QEvent::MouseButtonRelease:
            // A released button can be the end of a drag to another screen, so the size is worked
            // out again for the screen the window is on now.
            if (!view->isFullScreen())
                d->adjustWindowSize();
            break;
        case QEvent::WindowStateChange:
            // Back from full screen (or maximised): the normal size is fixed again, where the
            // window stood before.
            if (!view->isMinimized()) {
                // Returns without effect while the window is still full screen or maximised, so
                // the fixed size does not come back too early.
                d->adjustWindowSize();
                // The stored place is used once and cleared, and after the size is fixed, so the
                // window goes back to where it stood before the switch. Later state changes do not
                // move it again.
                if (d->normalPosition && !view->isFullScreen() && !view->isMaximized()) {
                    const QPoint place = *d->normalPosition;
                    d->normalPosition.reset();
                    view->move(place);
                }
            }
            break;
        case QEvent::Resize:
            if (d->roomWindow && roomView) {
                // The room window and its parent are given the view's new size by hand.
                d->roomWindow->resize(view->size());
                if (QWidget *parent = d->roomWindow->parentWidget())
                    parent->resize(view->size());
                const QRectF rect(0, 0, roomView->width(), roomView->height());
                KivoRoomSceneController *current = currentScene();
                // The scene on show is left out here; the hidden ones get the view's new area, so
                // they have the right size when they are switched in.
                d->forEachScene([current, rect](KivoRoomSceneController *scene) {
                    if (scene != current && scene->scene())
                        scene->scene()->setSceneRect(rect);
                });
                // The title is written again because its permitted length depends on the window's
                // width. Without a room it is built from empty texts.
                if (roomService()) {
                    const QSharedPointer<KivoRoomModelQt> room = currentRoom();
                    d->updateTitle(room ? room->title() : QString(), room ? room->number() : QString(), false);
                }
            }
            break;
        default:
            break;
        }
    }
    return KivoRoomController::eventFilter(watched, event);
}

void KivoRoomWindowController::onCloseEventRequestClose()
{
    d->requestClose();
}

// Offers a key to the scene first, then handles the window's own keys. Esc works in steps, one for
// each press: close a pop-up, close the camera menu, leave full screen, and finally ask whether to
// leave the meeting.
void KivoRoomWindowController::onRoomHotKeyRequested(QString keyString)
{
    if (KivoRoomSceneController *scene = currentScene()) {
        const QSharedPointer<KivoUserModelQt> self = currentUser();
        // While the user waits to be let in, the scene gets no keys, but the window's own keys
        // still work. A missing own user counts as not waiting. A scene that returns true has used
        // the key, and the window does nothing more.
        if (!self || self->waitState() == 0) {
            if (scene->onRoomHotKeyRequested(keyString))
                return;
        }
    }
    if (keyString == QLatin1String("Q")) {
        if (KivoSettingsController *settings = settingsController())
            settings->showMainView(true);
        return;
    }
    if (keyString == QLatin1String("Ctrl+M")) {
        if (KivoSettingsController *settings = settingsController())
            settings->showHotKeyWindow();
        return;
    }
    if (keyString != QLatin1String("Esc"))
        return;
    auto *view = qobject_cast<KivoWindow *>(mainView(false));
    if (!view)
        return;
    // Esc closes the topmost pop-up first: a menu of its own (it takes the key itself while it
    // has the keyboard), else the camera menu, which lives inside the meeting's scene and leaves
    // the key to the window. Only with none open does it go on.
    if (QWidget *popup = QApplication::activePopupWidget()) {
        KIVO_LOG(kModule, "[%s][%s] close pop-up: %s", popup->objectName().toUtf8().constData());
        popup->close();
        return;
    }
    KivoRoomControllerManager *popupOwners = controllerManager();
    // Asked for with false: looking for an open menu must not create one.
    KivoCameraMenuController *cameraMenu =
        popupOwners ? popupOwners->controller<KivoCameraMenuController>(false) : nullptr;
    if (QWidget *menuView = cameraMenu ? cameraMenu->mainView(false) : nullptr) {
        if (menuView->isVisible()) {
            KIVO_LOG(kModule, "[%s][%s] close camera menu");
            menuView->hide();
            return;
        }
    }
    KivoTitleBar *titleBar = view->titleBar();
    if (view->isFullScreen() && titleBar) {
        // Uses the title bar's own action, so its checked state and the handlers connected to it
        // stay in step with the window.
        if (QAction *action = titleBar->maxOrFullScreenAction())
            action->trigger();
        KivoRoomControllerManager *controllers = controllerManager();
        KivoCameraMenuController *menu = controllers ? controllers->controller<KivoCameraMenuController>(true) : nullptr;
        if (QWidget *menuView = menu ? menu->mainView(false) : nullptr)
            menuView->hide();
        return;
    }
    QWidget *central = view->centralWidget();
    // With the central widget disabled Esc has no effect, so a locked window does not bring up the
    // leave question.
    if (central && central->isEnabled()) {
        KIVO_LOG(kModule, "[%s][%s] request close");
        d->requestClose();
    }
}

// The mode is kept as well as passed on, because addScene() gives it to scenes that come later and
// tool conditions are evaluated with it.
void KivoRoomWindowController::setMultiScreenMode(bool multiScreenMode)
{
    d->multiScreenMode = multiScreenMode;
    d->forEachScene([multiScreenMode](KivoRoomSceneController *scene) { scene->setMultiScreenMode(multiScreenMode); });
}

bool KivoRoomWindowController::isMultiScreenMode() const
{
    return d->multiScreenMode;
}

void KivoRoomWindowController::setSecondaryWindow(bool secondary)
{
    d->secondaryWindow = secondary;
}

bool KivoRoomWindowController::isSecondaryWindow() const
{
    return d->secondaryWindow;
}

// Kept even when no room window exists, so toolController() gives the same answer in both cases.
void KivoRoomWindowController::attachToolController(KivoSharingToolController *controller)
{
    d->toolController = controller;
    if (d->roomWindow)
        d->roomWindow->attachToolController(controller);
}

KivoSharingToolController *KivoRoomWindowController::toolController() const
{
    return d->toolController;
}

// Adds a scene and sorts it in; whether it is shown depends on its order. It returns false without
// a room window, for a scene that is already listed and for one whose name is taken, so names stay
// unique within the window.
bool KivoRoomWindowController::addScene(KivoRoomSceneController *scene, bool load)
{
    if (!scene || !d->roomWindow)
        return false;
    const QString name = scene->sceneName();
    for (KivoRoomSceneController *each : qAsConst(d->scenes)) {
        if (each == scene || (each && each->sceneName() == name)) {
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] scene is exists, abort add");
            return false;
        }
    }
    // The graphics scene has to exist before the sort, because sorting may attach it to the view
    // at once.
    if (!scene->scene()) {
        KIVO_LOG(kModule, "[%s][%s] scene NOT init yet, call onInitScene");
        scene->onInitScene();
    }
    d->scenes.append(scene);
    // Names stay in sceneNames when their scene leaves the list. A scene that comes back under a
    // known name is therefore not loaded a second time and gets no forced size signal.
    const bool firstOfName = !d->sceneNames.contains(name);
    d->sceneNames.insert(name, true);
    if (!d->sortSceneByOrder(true)) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] attach the first order scene is failed, abort push");
        // A refused scene is not kept: nothing would tell the list when it goes.
        d->scenes.removeAll(scene);
        d->sortSceneByOrder(true);
        return false;
    }
    // Done after the scene has been accepted, so a refused one is given back without the mode or
    // the connections below.
    scene->setMultiScreenMode(d->multiScreenMode);
    connect(scene, &KivoRoomSceneController::orderChanged, this, &KivoRoomWindowController::onSceneOrderChanged,
            Qt::UniqueConnection);
    // The name is captured now because the scene can no longer be asked for it when destroyed
    // arrives.
    connect(scene, &QObject::destroyed, this, [this, name](QObject *gone) { d->onSceneDestroyed(gone, name); });
    // A scene added late catches up on the steps the window has already been through, in their
    // normal order: entered first, then prepared. Callers that load the scene themselves pass
    // false for load.
    if (load && firstOfName && isLoaded(kReasonEntered)) {
        scene->onLoadScene(kReasonEntered);
        KIVO_LOG(kModule, "[%s][%s] load scene for enter");
        if (isLoaded(kReasonPrepared)) {
            scene->onLoadScene(kReasonPrepared);
            KIVO_LOG(kModule, "[%s][%s] load scene for prepared");
        }
    }
    if (firstOfName) {
        KIVO_LOG(kModule, "[%s][%s] force sceneRectChanged");
        // Sent by hand although the rectangle has not changed, so that what depends on the signal
        // is laid out once for the new scene.
        if (QGraphicsScene *graphics = scene->scene())
            emit graphics->sceneRectChanged(graphics->sceneRect());
    }
    return true;
}

// Removes the scene on show without deleting it; from here on the caller is responsible for it.
// The result is null when the list is empty. The next scene in order moves up.
KivoRoomSceneController *KivoRoomWindowController::takeCurrentScene()
{
    KivoRoomSceneController *taken = nullptr;
    if (!d->scenes.isEmpty()) {
        taken = d->scenes.takeFirst();
        if (taken) {
            KIVO_LOG(kModule, "[%s][%s] take current scene: %s", taken->sceneName().toUtf8().constData());
            // Drops all connections from the scene to this controller, among them the destroyed
            // handler. The scene can then be used elsewhere without its order changes sorting this
            // list.
            disconnect(taken, nullptr, this, nullptr);
        }
    }
    d->sortSceneByOrder(true);
    return taken;
}

// Keeps the scenes that prefer the given screen and drops the others from the list without
// deleting them. The return value tells whether the first remaining scene could be attached.
bool KivoRoomWindowController::filterSceneForPreferredScreen(int index)
{
    bool erased = false;
    // Runs from the back, so a removal does not shift the entries still to be visited. With
    // preferences 0, 1, 1 and index 0 the entries at 2 and 1 go and the one at 0 stays.
    for (int i = d->scenes.size() - 1; i >= 0; --i) {
        KivoRoomSceneController *scene = d->scenes.at(i);
        if (!scene || scene->preferredScreen() == index)
            continue;
        KIVO_LOG(kModule, "[%s][%s] remove scene for preferred index: %d", scene->preferredScreen());
        d->scenes.remove(i);
        if (auto *graphics = qobject_cast<KivoRoomScene *>(scene->scene()))
            disconnect(graphics, &KivoRoomScene::fullScreenStateRequest, this,
                       &KivoRoomWindowController::onFullScreenRequest);
        erased = true;
    }
    // The change is announced by force when scenes were dropped and at most one is left, as in the
    // example above; otherwise a real change of the first scene is needed.
    return d->sortSceneByOrder(erased && d->scenes.size() <= 1);
}

bool KivoRoomWindowController::hasScene(KivoRoomSceneController *scene) const
{
    return d->scenes.contains(scene);
}

KivoRoomSceneController *KivoRoomWindowController::currentScene() const
{
    return d->scenes.isEmpty() ? nullptr : d->scenes.first();
}

QVector<KivoRoomSceneController *> KivoRoomWindowController::scenes() const
{
    return d->scenes;
}

// The scene is taken from sender(), so the slot works only when called through the signal. The new
// value is not needed as an argument, since the sort reads the order from the scenes.
void KivoRoomWindowController::onSceneOrderChanged(int)
{
    auto *scene = qobject_cast<KivoRoomSceneController *>(sender());
    if (!scene)
        return;
    KIVO_LOG(kModule, "[%s][%s] scene %s order changed", scene->sceneName().toUtf8().constData());
    d->sortSceneByOrder(false);
}

void KivoRoomWindowController::onScenePagePressed()
{
    // A press outside the camera menu closes it.
    hideCameraMenu();
}

// Toggles, since it triggers the same action as the title bar's button. A hidden window is left
// alone, so a request from a scene cannot bring it to full screen.
void KivoRoomWindowController::onFullScreenRequest()
{
    QWidget *view = mainView(false);
    KivoTitleBar *titleBar = titleBarOf(view);
    if (!view || !view->isVisible() || !titleBar)
        return;
    if (QAction *action = titleBar->maxOrFullScreenAction())
        action->trigger();
}

void KivoRoomWindowController::queryConferenceStatus()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    KivoConferenceService *conferences = KivoCoreService::instance()->conferenceService();
    const QSharedPointer<KivoRoomModelQt> room = currentRoom();
    if (conferences && room)
        conferences->queryConferenceStatus(room->id());
}

KivoRoomHotKeyCollection *KivoRoomWindowController::hotKeyCollection() const
{
    return d->hotKeys;
}

// Starts the login again and sets the mask back to its loading state, so the failure message
// disappears while the attempt runs.
void KivoRoomWindowController::onRetryRequested()
{
    KivoRoomService *room = roomService();
    if (!room)
        return;
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (KivoRoomLoginHandler *login = room->loginHandler())
        login->login(QString());
    if (KivoLoginMaskView *mask = d->roomWindow ? d->roomWindow->loadingMask() : nullptr)
        mask->startLoading();
}

void KivoRoomWindowController::onCurrentUserRoleChanged(int role)
{
    if (d->roomWindow)
        d->roomWindow->onCurrentUserRoleChanged(role);
}

void KivoRoomWindowController::relayout()
{
    if (!mainView(false) || !d->roomWindow) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] main view == null, abort relayout");
        return;
    }
    d->adjustWindowSize();
    // Called by name, so the layout must keep an invokable method called relayout. A wrong name is
    // not noticed when compiling but just gives a warning at run time.
    if (KivoRoomWindowLayout *layout = d->roomWindow->windowLayout())
        QMetaObject::invokeMethod(layout, "relayout");
    // Comes last because the tool bar is fitted to the size that the two steps before have set.
    d->roomWindow->adjustToolbarSize();
}

// Evaluates the tools again after something they depend on has changed, and brings the tool bar's
// size, the hot keys and the plugins into line with the result. Before the first entry there are
// no tool lists and nothing is done.
void KivoRoomWindowController::updateToolElements()
{
    if (!d->centralTools)
        return;
    d->centralTools->updateByEvalInterpreter();
    if (d->rightTools)
        d->rightTools->updateByEvalInterpreter();
    if (d->roomWindow)
        d->roomWindow->adjustToolbarSize();
    // A tool's key works exactly as long as the tool is available, so a hidden tool cannot be
    // triggered from the keyboard.
    if (d->hotKeys) {
        for (const QString &key : d->centralTools->availableHotKeys())
            d->hotKeys->enableHotKey(key, true, false);
        for (const QString &key : d->centralTools->invalidHotKeys())
            d->hotKeys->enableHotKey(key, false, false);
    }
    // Comes after the evaluation, so the registry judges its plugins by the new state of the
    // tools.
    d->toolPlugins->dropUnwanted();
}

bool KivoRoomWindowController::registerToolPlugin(QString toolName, KivoToolPluginConfig config)
{
    return d->toolPlugins->registerPlugin(toolName, config);
}

void KivoRoomWindowController::unregisterToolPlugin(QString toolName, bool closeView)
{
    d->toolPlugins->unregisterPlugin(toolName, closeView);
}

QStringList KivoRoomWindowController::pendingPluginNames() const
{
    return d->toolPlugins->pendingNames();
}

QStringList KivoRoomWindowController::pluginNames() const
{
    return d->toolPlugins->names();
}

void KivoRoomWindowController::requestUpdatePluginViewGeometry()
{
    if (d->roomWindow)
        d->roomWindow->requestUpdatePluginViewGeometry();
}

void KivoRoomWindowController::setToolChecked(QString toolName, bool checked, bool trigger)
{
    if (d->centralTools)
        d->centralTools->setToolChecked(toolName, checked, trigger);
}

KivoToolButton *KivoRoomWindowController::toolButton(QString toolName) const
{
    return d->roomWindow ? d->roomWindow->centralToolButton(toolName) : nullptr;
}

// Handles a click in the central tool bar in a fixed order: close the camera menu, show or hide a
// plugin's view, carry out what the window itself does for the tool, and tell the scene on show.
void KivoRoomWindowController::onCenterToolTriggered(QString toolName, bool checked)
{
    if (KivoRoomControllerManager *manager = controllerManager()) {
        KivoCameraMenuController *cameraMenu = manager->controller<KivoCameraMenuController>(true);
        if (cameraMenu && cameraMenu->mainView(false))
            cameraMenu->hideMainView();
    }
    KIVO_LOG(kModule, "[%s][%s] name:%s, checked:%s", toolName.toUtf8().constData(), flagText(checked));
    if (d->toolPlugins->contains(toolName))
        d->toolPlugins->updateViewVisibleState(toolName, checked);
    // The analytics service is optional. Without it the role stays empty and no event is sent, but
    // the device is still switched.
    KivoAnalytics *analytics = KivoCoreService::instance()->analytics();
    QVariantMap properties{{QStringLiteral("role"), analytics ? analytics->selfRoleName() : QString()}};
    const bool microphone = toolName == QLatin1String("microphone_device");
    if (toolName == QLatin1String("invite")) {
        const QList<QScreen *> screens = QGuiApplication::screens();
        // The invite window should open where the user is working, so the screen under the mouse
        // is taken. If there is none, or it is not in the list of screens, the primary one is
        // used.
        QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen || !screens.contains(screen))
            screen = QGuiApplication::primaryScreen();
        showInviteWindow(checked, screen);
    } else if (toolName == QLatin1String("room_more_settings")) {
        if (KivoSettingsController *settings = settingsController())
            settings->showMainView(true);
    } else if (toolName == QLatin1String("record")) {
        onRecordTrigger();
    } else if (microphone || toolName == QLatin1String("speaker_device")) {
        const QString device = microphone ? QStringLiteral("microphone") : QStringLiteral("speaker");
        // Checked means that the device is switched off: a checked microphone tool reports
        // "microphone_off" and calls enableMicrophone(false) below.
        properties.insert(QStringLiteral("meetingroom_device_operation"),
                          device + (checked ? QStringLiteral("_off") : QStringLiteral("_on")));
        if (analytics)
            analytics->trackEventWithMap(QStringLiteral("Meetingroom_Devices"), properties);
        if (KivoSettingsModel *settings = kivoSettingsModel()) {
            if (microphone)
                settings->enableMicrophone(!checked);
            else
                settings->enableSpeaker(!checked);
        }
    }
    // The scene hears of every central tool, including those handled above. It also gets the
    // button's position, or a null point when there is no room window.
    if (KivoRoomSceneController *scene = currentScene())
        scene->onToolTriggered(toolName, d->roomWindow ? d->roomWindow->getCentralToolButtonPos(toolName) : QPoint(),
                               checked);
}

void KivoRoomWindowController::onRightToolTriggered(QString toolName, bool checked)
{
    KIVO_LOG(kModule, "[%s][%s] tool: %s triggered, check state: %s", toolName.toUtf8().constData(),
             flagText(checked));
    // Tools on the right are handled by the scene alone, and it is given no button position.
    if (KivoRoomSceneController *scene = currentScene())
        scene->onToolTriggered(toolName, QPoint(0, 0), checked);
}

void KivoRoomWindowController::onCenterToolMenuVisibleChanged(QString toolName, bool isVisible)
{
    if (KivoRoomSceneController *scene = currentScene())
        scene->onToolStateChanged(toolName, isVisible);
}

void KivoRoomWindowController::onSharingModuleListEmpty()
{
    updateToolElements();
}

void KivoRoomWindowController::onPluginViewMoveRequested(QString toolName, QWidget *pluginView, QRect windowRect,
                                                         QRect mainViewRect)
{
    d->toolPlugins->updateViewGeometry(toolName, pluginView, windowRect, mainViewRect);
}

// While this is false, eventFilter() answers a close of the window with a question; with true the
// close goes through at once.
void KivoRoomWindowController::setAllowClose(bool allowClose)
{
    d->allowClose = allowClose;
}

bool KivoRoomWindowController::isAllowClose() const
{
    return d->allowClose;
}

void KivoRoomWindowController::showClosingMasker(bool show)
{
    // Stored before the mask is looked up, so isClosingMaskerShown() reports what was asked for
    // even when there is no mask to show.
    d->closingMasker = show;
    KivoLoginMaskView *mask = d->roomWindow ? d->roomWindow->loadingMask() : nullptr;
    if (!mask)
        return;
    if (show)
        mask->toBlank();
    else
        mask->hide();
}

bool KivoRoomWindowController::isClosingMaskerShown() const
{
    return d->closingMasker;
}

// The scene on show displays the notice itself; the main view steps in when there is no scene.
// Without either the notice is dropped.
void KivoRoomWindowController::showTextHUD(QString tip, bool isErrorStyle)
{
    if (KivoRoomSceneController *scene = currentScene()) {
        scene->showTextHUD(tip, isErrorStyle);
        return;
    }
    if (QWidget *view = mainView(false))
        KivoIndicatorWrapper::showTextHUD(view, tip, QPoint(0, 0), isErrorStyle);
}

KivoRoomWindow *KivoRoomWindowController::roomWindow() const
{
    return d->roomWindow;
}

KivoRoomInviteWindow *KivoRoomWindowController::inviteWindow() const
{
    return d->roomWindow ? d->roomWindow->inviteWindow() : nullptr;
}

// Collects what the invitation shows and hands it to the room window. Without a current room the
// room's fields are missing and just the share link is passed, so the receiving side has to accept
// an incomplete map.
void KivoRoomWindowController::showInviteWindow(bool show, QScreen *screen)
{
    if (!d->roomWindow)
        return;
    QVariantMap content;
    if (const QSharedPointer<KivoRoomModelQt> room = currentRoom()) {
        const QSharedPointer<KivoUserModelQt> self = currentUser();
        content.insert(QStringLiteral("self_name"), self ? self->name() : QString());
        content.insert(QStringLiteral("conference_id"), room->number());
        content.insert(QStringLiteral("password"), room->password());
        content.insert(QStringLiteral("conference_subject"), room->title());
        content.insert(QStringLiteral("host_name"), room->hostName());
        // Turned into local time before it is formatted, and the time zone suffix is worked out
        // from the same value, so the two belong together.
        const QDateTime begin = QDateTime::fromMSecsSinceEpoch(room->beginTime()).toLocalTime();
        content.insert(QStringLiteral("start_time"),
                       begin.toString(QStringLiteral("yyyy-MM-dd hh:mm")) + kivoTimeZoneSuffix(begin));
    }
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    KivoPreference *preference = misc ? misc->preference() : nullptr;
    content.insert(QStringLiteral("invite_url"), preference ? preference->roomShareLink() : QString());
    d->roomWindow->showInviteWindow(show, content, screen);
}

void KivoRoomWindowController::endupRoom()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    d->endupRoom();
}

// Asks about leaving while this member shares his screen. The caller learns the decision through
// done: 0 for leaving, -1 for staying. An empty function is allowed.
void KivoRoomWindowController::leaveFromScreenShare(int dialogOption, std::function<void(int)> done)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    KivoIndicatorWrapper::DialogParam param;
    param.number = dialogOption;
    const QString confirm = kText_confirm;
    QPointer<KivoRoomWindowController> owner = this;
    // The dialog has no parent window, because the meeting window is hidden during the own sharing
    // and would hide the question with it.
    KivoIndicatorWrapper::showDialog(
        nullptr, kText_exit_conference_alert_tips, {kText_cancel, confirm},
        [owner, confirm, done](KivoToolButton *clicked, bool) {
            if (!clicked || clicked->text() != confirm) {
                if (done)
                    done(-1);
                return;
            }
            // Called before the window closes, so the caller can end its part of the sharing
            // first. It runs even if the controller is gone by then, while the close itself needs
            // the controller.
            if (done)
                done(0);
            if (owner)
                owner->d->closeConfirmed();
        },
        param);
}

// An error belongs to the device that was in use, so choosing another one clears the mark by
// reporting error 0. The microphone slot below works in the same way.
void KivoRoomWindowController::onCurrentCameraChanged(QString)
{
    onDeviceError(kDeviceCamera, 0);
}

void KivoRoomWindowController::onCurrentMicrophoneChanged(QString)
{
    onDeviceError(kDeviceMicrophone, 0);
}

// The device name is passed on unchanged, so this clears the state of whichever device is named.
void KivoRoomWindowController::onDeviceErrorStateReset(QString deivceName)
{
    onDeviceError(deivceName, 0);
}

void KivoRoomWindowController::onDeviceError(QString deivceName, int errorCode)
{
    d->devices->onDeviceError(deivceName, errorCode);
}

void KivoRoomWindowController::onSelfSoundLevelChanged(int soundLevel, bool)
{
    d->devices->onSelfSoundLevelChanged(soundLevel);
}

void KivoRoomWindowController::onCameraStateChanged(QString, QString, int)
{
    d->devices->onCameraStateChanged();
}

void KivoRoomWindowController::onMicrophoneStateChanged(QString, QString, int)
{
    d->devices->onMicrophoneStateChanged();
}

void KivoRoomWindowController::onSpeakerStateChanged(QString, QString, int)
{
    d->devices->onSpeakerStateChanged();
}

// A failed request leaves the room's setting as it was. If the camera is still allowed, the
// request was to withdraw that permission, otherwise to grant it, and the text is chosen
// accordingly. The microphone and chat versions below follow the same reasoning.
void KivoRoomWindowController::onAllowControlCameraFailed(int errorCode)
{
    KIVO_LOG(kModule, "[%s][%s] error code:%d", errorCode);
    const QSharedPointer<KivoRoomModelQt> room = currentRoom();
    showTextHUD(room && room->isAllowControlCamera() ? kText_control_cancel_allow_on_camera_failed
                                                     : kText_control_allow_on_camera_failed,
                false);
}

void KivoRoomWindowController::onAllowControlMicrphoneFailed(int errorCode)
{
    KIVO_LOG(kModule, "[%s][%s] error code:%d", errorCode);
    const QSharedPointer<KivoRoomModelQt> room = currentRoom();
    showTextHUD(room && room->isAllowControlMicrophone() ? kText_control_cancel_allow_on_mic_failed
                                                         : kText_control_allow_on_mic_failed,
                false);
}

void KivoRoomWindowController::onAllowControlChatFailed(int errorCode)
{
    KIVO_LOG(kModule, "[%s][%s] error code:%d", errorCode);
    const QSharedPointer<KivoRoomModelQt> room = currentRoom();
    showTextHUD(room && room->isAllowControlChat() ? kText_control_cancel_allow_on_chat_failed
                                                   : kText_control_allow_on_chat_failed,
                false);
}

// The change can come from this user or from elsewhere. For a remote change the text names the
// host as its source; otherwise it confirms the user's own action.
void KivoRoomWindowController::onAllowControlChat(bool allowed, bool fromRemote)
{
    if (fromRemote)
        showTextHUD(allowed ? kText_chat_enabled_by_host_tips : kText_chat_disabled_by_host_tips, false);
    else
        showTextHUD(allowed ? kText_control_allow_on_chat_enable_tips : kText_control_allow_on_chat_disable_tips, false);
}

void KivoRoomWindowController::onSelfNeedEntryWaitState(bool wait)
{
    d->onSelfNeedEntryWaitState(wait);
}

// The flags are not looked at: whichever way the sharing has changed, an open share menu is out of
// date and is closed.
void KivoRoomWindowController::onScreenSharingStateChanged(bool, bool)
{
    if (d->roomWindow)
        d->roomWindow->hideCentralToolMenu(QStringLiteral("room_share"));
}

void KivoRoomWindowController::onSelfPermissionsChanged(QSharedPointer<KivoUserModelQt> user, uint permissions)
{
    if (!d->roomWindow)
        return;
    d->roomWindow->onSelfPermissionsChanged(user, permissions);
    // The permissions may have changed what the share menu offers, so it is closed and has to be
    // opened again with the new state.
    d->roomWindow->hideCentralToolMenu(QStringLiteral("room_share"));
}

// The number is stored even without a room window, so memberCount() can answer at any time.
void KivoRoomWindowController::setMemberCount(int count)
{
    d->memberCount = count;
    if (d->roomWindow)
        d->roomWindow->setMemberCount(count);
}

int KivoRoomWindowController::memberCount() const
{
    return d->memberCount;
}

// Finds a place for a floating window near the screen's left edge. The usual spot is 32 to the
// right and 178 down; if the member list or the chat window already stands exactly there, the new
// one goes beside it. A null screen is treated as one at the origin, which gives (32, 178).
QPoint KivoRoomWindowController::floatingWindowPosition(QScreen *screen)
{
    const QRect g = screen ? screen->geometry() : QRect();
    const QPoint first(g.x() + 32, g.y() + 178);
    KivoRoomControllerManager *manager = controllerManager();
    KivoMemberListController *members = manager ? manager->controller<KivoMemberListController>(true) : nullptr;
    QWidget *memberView = members ? members->mainView(true) : nullptr;
    // On a screen at x 0 with a member list 320 wide the result is (368, 178). The list ends at 32
    // + 320 = 352, so a gap of 16 remains. A window the user has moved no longer matches the spot
    // and is ignored.
    if (memberView && memberView->isVisible() && memberView->pos() == first)
        return QPoint(g.x() + memberView->width() + 48, first.y());
    KivoChatController *chat = manager ? manager->controller<KivoChatController>(true) : nullptr;
    KivoShareChatWindow *chatWindow = chat ? chat->shareChatWindow() : nullptr;
    if (chatWindow && chatWindow->isVisible() && chatWindow->pos() == first)
        return QPoint(g.x() + chatWindow->width() + 48, first.y());
    return first;
}

// Shows the member list as a window of its own or puts it away again. It returns the view in both
// cases and null when the list or the room window is missing.
QWidget *KivoRoomWindowController::showMemberListWindow(bool show, QScreen *screen)
{
    if (!d->roomWindow)
        return nullptr;
    KivoRoomControllerManager *controllers = controllerManager();
    KivoMemberListController *members = controllers ? controllers->controller<KivoMemberListController>(true) : nullptr;
    auto *view = qobject_cast<KivoWindow *>(members ? members->mainView(true) : nullptr);
    if (!view)
        return nullptr;
    QWidget *popup = members->popupWidget();
    if (show) {
        // Taken out of its parent, so it can float on its own while the meeting window is hidden
        // or covered.
        view->setParent(nullptr);
        view->setDragable(true);
        view->setMovable(true);
        view->move(floatingWindowPosition(screen ? screen : QGuiApplication::primaryScreen()));
        // Qt hides a widget when its window flags are set, so show() has to come after these two
        // calls.
        view->setWindowFlags(view->windowFlags() | Qt::WindowStaysOnTopHint);
        view->setWindowFlags(view->windowFlags() | Qt::Tool);
        if (popup)
            popup->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
        view->show();
        view->raise();
    } else {
        // Gives the popup back its ordinary window type, which the show branch had replaced, so
        // both branches have to be changed together.
        if (popup)
            popup->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        view->setDragable(false);
        view->setMovable(false);
        view->hide();
    }
    return view;
}

void KivoRoomWindowController::onTitleClicked(bool clickedInText)
{
    // Only a click on the text itself copies the meeting number; clicks on the free part of the
    // title bar are left for moving the window.
    if (!clickedInText || !roomService())
        return;
    QApplication::clipboard()->setText(currentRoomNumber());
    showTextHUD(kText_copy_succeeded, false);
}

// While a pinch is under way the swipe recogniser is told to ignore input, and it is released when
// the pinch ends. Otherwise the same finger movement could count as both. The recogniser is shared
// by the whole program, so the finishing call must not be left out.
void KivoRoomWindowController::onPinchGestureStateChanged(bool finish)
{
    KIVO_LOG(kModule, "[%s][%s] finish: %d", int(finish));
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    if (KivoSwipeGestureRecognizer *swipe = misc ? misc->swipeGestureRecognizer() : nullptr)
        swipe->ignore(!finish);
}

// The recording part holds the logic for this slot and the ones that follow; the controller just
// provides the entry points to which signals and other classes connect.
void KivoRoomWindowController::onRecordTrigger()
{
    d->recording->onRecordTrigger();
}

void KivoRoomWindowController::onRecordStateChanged(int state)
{
    d->recording->onRecordStateChanged(state);
}

void KivoRoomWindowController::onRecordFinish(int err, QString savePath)
{
    Q_UNUSED(savePath)
    d->recording->onRecordFinish(err);
}

void KivoRoomWindowController::updateToolbarRecordButton(int state)
{
    d->recording->updateToolbarRecordButton(state);
}

void KivoRoomWindowController::setRecording(bool recording)
{
    d->recording->setRecording(recording);
}

void KivoRoomWindowController::openRecordFolder()
{
    d->recording->openRecordFolder();
}
