/*
 * Runs the member-list panel: builds its window, hands the roster to the model and turns clicks on
 * buttons, check boxes and row menus into requests to the room, a member or a service.
 * viewDidLoad() wires the panel to the current room through connectRoomControl(), which runs again
 * when the user's own role changes, so its steps drop their earlier connections first. Room
 * signals flow back into the same widgets, with signals blocked where a change made by code must
 * not count as a click. Row actions take their target from the hover strip's index, and
 * viewWillUninit() takes the panel apart.
 */
#include "chat/kivomemberlistcontroller.h"

#include "app/kivoiconnames.h"
#include "app/kivouitexts.h"
#include "app/kivoviewparams.h"
#include "chat/kivomemberlistcontrollerprivate.h"
#include "chat/kivomemberlisthoverview.h"
#include "chat/kivomemberlistmodel.h"
#include "chat/kivomemberlistwidget.h"
#include "room/kivohovertableview.h"
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivomenu.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"
#include "platform/oscompat/kivolog.h"
#include "settings/room/kivoroomaccess.h"
#include "services/kivocoreservice.h"
#include "room/kivoroomwindowmanager.h"
#include "services/kivoappmiscservice.h"
#include "services/kivoconferenceservice.h"
#include "services/kivoroomservice.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char *const kModule = "MemberList";
constexpr int kReasonPrepared = 3;
constexpr int kNamesPerLine = 50;



// Read afresh on each call, so a role change is seen by the next caller. Without a current user
// the result is the unknown role, which spares callers a null check.
int listOwnRole()
{
    const UserModel self = kivoCurrentUser();
    return self ? self->role() : KivoUserRoleUnknown;
}

// Assistants count as managers here, for the title and the lock handling. The row menu draws a
// narrower line: its ownLeads test leaves assistants out.
bool isListManagerRole(int role)
{
    return role == KivoUserRoleHost || role == KivoUserRoleAssistant || role == KivoUserRoleAdministrator;
}

} // namespace

KivoMemberListController::KivoMemberListController(QObject *parent)
    : KivoRoomController(QStringLiteral("member_list"), parent)
    , d(new KivoMemberListControllerPrivate(this))
{
    // Queued, so the handler runs from the event loop and not inside the code that emits the
    // signal. The connection is made before connectCallback(), so a signal emitted during or after
    // that call already has its receiver.
    connect(d, &KivoMemberListControllerPrivate::memberListEvent, d,
            &KivoMemberListControllerPrivate::onMemberListEvent, Qt::QueuedConnection);
    d->connectCallback();
    KIVO_LOG(kModule, "[%s][%s] [new controller] memeber list");
    setViewParams({{kKivoViewParamShowTitle, true}, {kKivoViewParamWindowFlags, 37}}, false);
}

KivoMemberListController::~KivoMemberListController()
{
    KIVO_LOG(kModule, "[%s][%s] [delete controller] memeber list");
    // The view closes before d is deleted: the slots of this class use d without checking it, so
    // one that runs while the view closes must still find it.
    if (QWidget *view = mainView(false))
        view->close();
    delete d;
    d = nullptr;
}

KivoMemberListControllerPrivate *KivoMemberListController::privatePart() const
{
    return d;
}

QAction *KivoMemberListController::lockAction()
{
    // Created on first use and owned by the controller. The room's state is read only at creation;
    // a later call returns the action as it stands, so callers that need the present state must
    // set it themselves, as setLockActionState() does.
    if (!d->lockAction) {
        auto *action = new QAction(this);
        action->setCheckable(true);
        const auto room = kivoCurrentRoom();
        const bool locked = room && room->isLocked();
        action->setText(locked ? kText_unlock_conference : kText_lock_conference);
        action->setChecked(locked);
        d->lockAction = action;
    }
    return d->lockAction.data();
}

KivoMemberListHoverView *KivoMemberListController::popupWidget() const
{
    // Null whenever the list widget does not exist, that is before onInitView() has built it and
    // after viewWillUninit(), so callers check the result.
    return d->memberListWidget ? d->memberListWidget->hoverView() : nullptr;
}

void KivoMemberListController::attachCameraMaskButton(KivoToolButton *button)
{
    if (!button)
        return;
    const UserModel self = kivoCurrentUser();
    const auto room = kivoCurrentRoom();
    const bool attendee = self && self->role() == KivoUserRoleAttendee;
    // The mask marks a camera the user may not turn on: an attendee whose camera is off, in a room
    // where isAllowControlCamera() is false. With the camera already on, in another role, or
    // without a user or room, the button gets no mask.
    button->enableMask(attendee && !self->isVideoEnabled() && room && !room->isAllowControlCamera());
    // Dead entries go first so the list does not gather buttons that no longer exist. Attaching
    // the same button twice only works out its mask again; the list holds it once.
    d->dropDeadMaskButtons();
    if (!d->cameraMaskButtons.contains(button))
        d->cameraMaskButtons.append(button);
}

void KivoMemberListController::attachMicrophoneMaskButton(KivoToolButton *button)
{
    if (!button)
        return;
    const UserModel self = kivoCurrentUser();
    const auto room = kivoCurrentRoom();
    const bool attendee = self && self->role() == KivoUserRoleAttendee;
    // Same rule as for the camera, but the flag has the opposite sense: isMuted() is true when the
    // device is off, so it is not negated here.
    button->enableMask(attendee && self->isMuted() && room && !room->isAllowControlMicrophone());
    d->dropDeadMaskButtons();
    if (!d->microphoneMaskButtons.contains(button))
        d->microphoneMaskButtons.append(button);
}

void KivoMemberListController::onInitView()
{
    KivoRoomController::onInitView();
    auto *window = qobject_cast<KivoWindow *>(mainView(false));
    // Without a KivoWindow nothing below is built and memberListWidget stays unset, which is why
    // the other methods test it before use.
    if (!window)
        return;
    window->setMovable(false);
    window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window->setFixedSize(380, 450);
    window->setTitleHeight(0);

    auto *central = new QWidget(window);
    window->setupCentralWidget(central, true);
    auto *mainContainer = new QWidget(central);
    mainContainer->setObjectName(QStringLiteral("main_container"));

    // The model is a child of the controller while the widget belongs to the panel, so deleting
    // the widget in viewWillUninit() does not take the model with it.
    auto *model = new KivoMemberListModel(this);
    d->memberListModel = model;
    auto *widget = new KivoMemberListWidget(mainContainer);
    d->memberListWidget = widget;
    widget->setModel(model);

    connect(widget, &KivoMemberListWidget::visibleStateChanged, this,
            &KivoMemberListController::onListViewVisibleStateChanged);
    // The weak pointer forgets the widget by itself; nothing is called on it.
    connect(widget, &QObject::destroyed, this,
            []() { KIVO_LOG(kModule, "[%s][%s] [destroyed] member list view"); });
    connect(widget, &KivoMemberListWidget::menuRequest, this, &KivoMemberListController::onMenuRequest);
    connect(widget, &KivoMemberListWidget::hoverViewMouseLeave, this, &KivoMemberListController::onHoverViewMouseLeave);

    if (!d->permissionAction) {
        auto *action = new QAction(this);
        connect(action, &QAction::triggered, this, &KivoMemberListController::onUserPermissionActionTrigger);
        d->permissionAction = action;
        widget->setPermissionAction(action);
    }
    if (!d->muteAction) {
        auto *action = new QAction(this);
        connect(action, &QAction::triggered, this, &KivoMemberListController::onUserMuteActionTrigger);
        d->muteAction = action;
        widget->setMuteAction(action);
    }
    if (KivoRoomManager *manager = kivoRoomManager()) {
        // The connection is unique because the manager can outlast one showing of the panel;
        // building the view again must not make one notice arrive twice. viewWillUnload() removes
        // it.
        connect(manager, &KivoRoomManager::selfNeedEntryWaitStateNotify, this,
                &KivoMemberListController::onSelfNeedEntryWaitStateNotify, Qt::UniqueConnection);
    }

    auto *title = new QWidget(mainContainer);
    title->setObjectName(QStringLiteral("title_container"));
    title->setFixedHeight(35);
    auto *close = new KivoToolButton(kKivoIconShareThumbnailWindowClose, title);
    close->setObjectName(QStringLiteral("close_button"));
    close->setFixedSize(30, 30);
    connect(close, &QAbstractButton::clicked, this, &KivoRoomController::hideMainView);
    auto *label = new QLabel(isListManagerRole(listOwnRole()) ? kText_manage_attendee : kText_attendee, title);
    label->setObjectName(QStringLiteral("title_label"));
    label->setAlignment(Qt::AlignCenter);
    // the bold title's last letter reaches past its advance
    label->setContentsMargins(3, 0, 3, 0);
    auto *titleLayout = new QHBoxLayout(title);
    titleLayout->setSpacing(0);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    // These 30 pixels balance the 30 pixel close button on the other side. Without them the label
    // would be centred in the space left of the button and not in the whole bar.
    titleLayout->addSpacing(30);
    titleLayout->addStretch();
    titleLayout->addWidget(label);
    titleLayout->addStretch();
    titleLayout->addWidget(close);

    window->hide();

    auto *containerLayout = new QVBoxLayout(mainContainer);
    containerLayout->setSpacing(0);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    containerLayout->addWidget(title);
    containerLayout->addWidget(widget);

    // Repaints once a second, because values that are only read while painting, such as sound
    // levels, change without a signal to this class. The timer belongs to the controller and
    // outlives the widget, hence the null test at each tick; viewWillUninit() stops it.
    auto *timer = new QTimer(this);
    timer->setInterval(1000);
    connect(timer, &QTimer::timeout, this, [this]() {
        if (!d->memberListWidget)
            return;
        d->memberListWidget->update();
        // The rows (their sound-level bars) are painted by the table's viewport.
        if (QAbstractItemView *table = d->memberListWidget->tableView())
            table->viewport()->update();
    });
    timer->start();
    d->repaintTimer = timer;

    auto *centralLayout = new QHBoxLayout(central);
    centralLayout->setSpacing(0);
    // The border of 8 pixels equals the blur radius asked for below and leaves the shadow space
    // around the panel inside the frameless window.
    centralLayout->setContentsMargins(8, 8, 8, 8);
    centralLayout->addWidget(mainContainer);

    const int radius = KivoWindowShadowEffect::toLimitedBlurRadius(8, false);
    // A limited radius of 0 means no shadow: the window then stays opaque and no effect is
    // created. Translucency is needed only so that the shadow's soft edge can show what lies
    // behind it.
    if (radius > 0) {
        window->setAttribute(Qt::WA_TranslucentBackground);
        auto *shadow = new KivoWindowShadowEffect(window, radius, false, false);
        // 0.3 * 255 is 76.5, which qRound() makes 77.
        shadow->setShadowColor(QColor(0, 0, 0), qRound(0.3 * 255));
        shadow->setBackgroundColor(QColor(0x27, 0x29, 0x2b));
    }
}

void KivoMemberListController::viewDidLoad(int reason, int errorCode)
{
    // Other load stages and failed loads are ignored, so the wiring below happens only once the
    // view is reported as prepared without an error.
    if (reason != kReasonPrepared || errorCode != 0)
        return;
    const auto room = kivoCurrentRoom();
    KivoRoomManager *manager = kivoRoomManager();
    // Drops whatever an earlier load connected from this room, so a second load does not double
    // the handlers. It must come before connectRoomControl(): that call adds connections from the
    // same room to this controller, and a blanket disconnect afterwards would remove them again.
    if (room)
        disconnect(room.data(), nullptr, this, nullptr);
    connectRoomControl();
    // Filled directly the first time, since the signal connected below only reports later changes.
    onMemberListUpdated();
    if (room) {
        // A burst of member notices (many members entering at once) rebuilds the roster once.
        connect(room.data(), &KivoRoomModelQt::memberListUpdated, this, &KivoMemberListController::scheduleMemberListUpdate);
        connect(room.data(), &KivoRoomModelQt::roomLockStatusChanged, this,
                &KivoMemberListController::onRoomLockStatusChanged);
        // A new role needs the full wiring again and not just other controls: connectLock() stores
        // whether the user is a manager by value in its handlers, so the old handlers would go on
        // using the old role. The steps disconnect by signal name, which leaves this connection in
        // place.
        connect(room.data(), &KivoRoomModelQt::currentUserRoleChanged, this, [this](int role) {
            if (d->memberListWidget)
                d->memberListWidget->updateRoleControls(role);
            connectRoomControl();
        });
    }
    if (!manager)
        return;
    // The manager receives functions that forward to the kivo_appdc calls and hand back their
    // result. The UTF-8 buffers are temporaries that live until the call returns, so the pointers
    // are valid only during it.
    manager->registerSetAssistantHostFunc([](QString roomId, QString userId, QString name, bool set) -> uint {
        return kivo_appdc_room_set_assistant(roomId.toUtf8().constData(), userId.toUtf8().constData(),
                                             name.toUtf8().constData(), set);
    });
    manager->registerGetAssistantHostListFunc([](QString roomId) -> uint {
        return kivo_appdc_room_get_assistant_list(roomId.toUtf8().constData());
    });
    // Asked for after both functions are registered, so the manager already has them when it
    // handles the request.
    manager->getAssistantHostList(manager->currentRoomId(), nullptr);
    // Unique, because the disconnect at the top covers the room and not the manager; a second load
    // would otherwise double the handler.
    connect(manager, &KivoRoomManager::userStateChanged, this, &KivoMemberListController::onUserStateChanged,
            Qt::UniqueConnection);
}

void KivoMemberListController::onMemberListUpdated()
{
    // Without the room service the method leaves the model, the count and the strip as they are.
    if (!KivoCoreService::instance()->roomService()) {
        KIVO_LOG(kModule, "[%s][%s] room service is not available");
        return;
    }
    const auto room = kivoCurrentRoom();
    QVector<UserModel> roster;
    QStringList chunks;
    QString names;
    int inBuffer = 0;
    // With no room the loop does not run and the empty roster still goes to the model further
    // down, which clears the list. Null members are passed over, so the roster can be shorter than
    // memberListCount().
    for (int index = 0; room && index < room->memberListCount(); ++index) {
        const UserModel member = room->memberAt(index);
        if (!member)
            continue;
        // Skipped members stay out of the rows, and the count shown below subtracts them as well,
        // so that both describe the same people.
        if (room->isMemberSkip(member)) {
            KIVO_LOG(kModule, "[%s][%s] %s is skip", member->name().toUtf8().constData());
            continue;
        }
        roster.append(member);
        names += member->name() + QStringLiteral("; ");
        // Names are logged in groups of 50 to keep the lines short. With 120 members the lines
        // hold 50, 50 and 20 names; with exactly 100 the buffer ends empty, and the test after the
        // loop avoids a third, blank line.
        if (++inBuffer == kNamesPerLine) {
            chunks << names;
            names.clear();
            inBuffer = 0;
        }
    }
    if (!names.isEmpty())
        chunks << names;
    for (const QString &chunk : qAsConst(chunks))
        KIVO_LOG(kModule, "[%s][%s] all member name: %s", chunk.toUtf8().constData());

    // The model takes the new roster before the hover strip is examined, so the strip's index is
    // checked against the rows as they are now.
    if (d->memberListModel)
        d->memberListModel->setMembers(roster);
    KivoMemberListWidget *widget = d->memberListWidget.data();
    if (!widget || !room)
        return;
    // Both counts become int before the subtraction, so it is done with signed numbers: 52 members
    // of whom 2 are skipped show as 50.
    const int count = int(room->memberCount()) - int(room->skipMemberListCount());
    KIVO_LOG(kModule, "[%s][%s] member list count:%d", count);
    widget->setMemberCountText(kText_conference_attendees_count_p.arg(count));
    // The menu's entries were built for a member's earlier state, so it does not stay open over a
    // new roster. Hiding does not delete it; the next onMenuRequest() closes it, or
    // viewWillUninit() deletes it.
    if (d->rowMenu && d->rowMenu->isVisible())
        d->rowMenu->hide();
    KivoMemberListHoverView *hover = widget->hoverView();
    if (hover && hover->isVisible()) {
        const QModelIndex index = hover->index();
        // The strip stays only while its row still leads to a member. It is then refreshed, since
        // the same row may now show someone else; otherwise it is hidden, so its buttons cannot
        // act on a row that is gone.
        if (index.isValid() && d->memberListModel && d->memberListModel->memberAt(index))
            widget->refreshHoverView(index);
        else
            hover->hide();
    }
}

void KivoMemberListController::scheduleMemberListUpdate()
{
    // While an update is pending further notices are dropped, as the coming rebuild reads the
    // whole member list anyway: 30 notices handled before the timer fires cost one rebuild.
    if (m_updateScheduled)
        return;
    m_updateScheduled = true;
    QTimer::singleShot(0, this, [this]() {
        // Cleared before the rebuild and not after it, so a notice that arrives during the rebuild
        // schedules another one and is not lost.
        m_updateScheduled = false;
        onMemberListUpdated();
    });
}

void KivoMemberListController::onUserStateChanged(const QString &userId)
{
    // The open list shows the member's microphone, camera and rights as they are now.
    if (d->memberListModel)
        d->memberListModel->memberChanged(userId);
    // The model is told about every change, but the strip is refreshed only when it is visible and
    // its own row holds the member that changed.
    KivoMemberListWidget *widget = d->memberListWidget.data();
    KivoMemberListHoverView *hover = widget ? widget->hoverView() : nullptr;
    if (!hover || !hover->isVisible() || !hover->index().isValid() || !d->memberListModel)
        return;
    const UserModel member = d->memberListModel->memberAt(hover->index());
    // Compared by id, since the notice carries only the id and the strip knows only its row.
    if (member && member->id() == userId)
        widget->refreshHoverView(hover->index());
}

void KivoMemberListController::onListViewVisibleStateChanged(bool visible)
{
    if (!KivoCoreService::instance()->roomService())
        return;
    KIVO_LOG(kModule, "[%s][%s] visible state: %d, then %s sort member list", int(visible),
             visible ? "SUSPEND" : "RESUME");
    const auto room = kivoCurrentRoom();
    if (!room)
        return;
    // Sorting stops while the list is on screen, so rows do not change places under the pointer,
    // and resumes when it is hidden. Both calls need a room; without one the method has already
    // returned. The lock action is refreshed too, because lockAction() does not update an action
    // that exists.
    if (visible) {
        QAction *lock = lockAction();
        lock->setText(room->isLocked() ? kText_unlock_conference : kText_lock_conference);
        lock->setChecked(room->isLocked());
        room->suspendSortMember();
    } else {
        room->resumeSortMember();
    }
}

void KivoMemberListController::onTableClicked(QModelIndex) {}

void KivoMemberListController::onHoverViewMouseLeave()
{
    // Moving onto the open row menu also leaves the strip. The strip must stay then, because the
    // menu belongs to the row it shows.
    if (d->rowMenu && d->rowMenu->isVisible())
        return;
    if (d->memberListWidget && d->memberListWidget->hoverView())
        d->memberListWidget->hoverView()->hide();
}

void KivoMemberListController::onSelfNeedEntryWaitStateNotify(bool waitState)
{
    // Being sent to wait hides the panel; the end of the waiting state does not bring it back.
    if (waitState)
        hideMainView();
}

void KivoMemberListController::viewWillUnload(int, int)
{
    if (const auto room = kivoCurrentRoom()) {
        // Removes every connection from the room to this controller, including those made with
        // lambdas that use it as their context object. Connections whose receiver is d are not
        // covered by this.
        disconnect(room.data(), nullptr, this, nullptr);
        disconnect(room.data(), &KivoRoomModelQt::memberListUpdated, this, nullptr);
    }
    // Reset so that the first notice after a new load is scheduled even if an update was pending.
    // A timer already started still fires and rebuilds once, which does no more than a normal
    // update.
    m_updateScheduled = false;
    if (KivoRoomManager *manager = kivoRoomManager())
        disconnect(manager, &KivoRoomManager::selfNeedEntryWaitStateNotify, this, nullptr);
}

void KivoMemberListController::viewWillUninit()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // The central widget taken out of the window has no parent left: it goes with the panel.
    QPointer<QWidget> central;
    // The central widget is taken out so its lifetime can be settled here. It is held weakly
    // because the window may delete it during the call, in which case the pointer turns null and
    // the test at the end skips it.
    if (auto *window = qobject_cast<KivoWindow *>(mainView(false))) {
        central = window->centralWidget();
        window->setupCentralWidget(nullptr, false);
    }
    // The mask buttons belong to other views, so they are only forgotten here and not deleted.
    d->cameraMaskButtons.clear();
    d->microphoneMaskButtons.clear();
    delete d->rowMenu.data();
    if (d->repaintTimer)
        d->repaintTimer->stop();
    // The list widget goes before the central widget that contains it. Qt takes a deleted child
    // out of its parent, so deleting the parent afterwards does not reach it a second time.
    delete d->memberListWidget.data();
    d->memberListWidget = nullptr;
    // Deleted only when nothing owns it; with a parent, that parent will delete it.
    if (central && !central->parent())
        delete central.data();
}

void KivoMemberListController::handleNetworkBroken(int)
{
    hideMainView();
}

void KivoMemberListController::handleReconnect(int)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // The manager is looked up when the half second is over and not before, since it may have
    // changed or gone by then. With this controller as the context, the timer does nothing if the
    // controller is deleted first.
    QTimer::singleShot(500, this, [this]() {
        KivoRoomManager *manager = kivoRoomManager();
        if (!manager)
            return;
        // The room's controls came back with the room (its state after the reconnection); the
        // assistants are asked again.
        manager->getAssistantHostList(manager->currentRoomId(), nullptr);
    });
}

// ---- room control by the host ----------------------------------------------------------------

void KivoMemberListController::connectRoomControl()
{
    const auto room = kivoCurrentRoom();
    KivoMemberListWidget *widget = d->memberListWidget.data();
    if (widget) {
        widget->updateRoleControls(listOwnRole());
        if (room) {
            widget->setMemberCountText(
                kText_conference_attendees_count_p.arg(int(room->memberCount()) - int(room->skipMemberListCount())));
            // The boxes mirror the room; only a user's click sends anything.
            const auto mirror = [](QCheckBox *box, bool checked) {
                // On a repeated run the handlers from connectPermissionBox() are still attached at
                // this point. Without the blocker, setChecked() would fire them, record a manage
                // event and send the room's own setting back to it.
                const QSignalBlocker blocker(box);
                box->setChecked(checked);
            };
            mirror(widget->allowMicrophoneCheckBox(), room->isAllowControlMicrophone());
            mirror(widget->allowCameraCheckBox(), room->isAllowControlCamera());
            mirror(widget->allowChatCheckBox(), room->isAllowControlChat());
        }
    }
    // These steps run even without a widget or a room; each one tests for what it needs and leaves
    // out the rest.
    connectLock();
    connectCloseMicrphone();
    connectOpenMicrphone();
    connectCloseCamera();
    connectAllowMicrphone();
    connectAllowCamera();
    connectAllowChat();
}

// The text names what a click would do while the check mark shows how things are: a locked room
// has the mark set and the unlock text. setChecked() emits toggled() but not triggered(), so this
// cannot start a lock request through onLockTriggered().
void KivoMemberListController::setLockActionState(bool locked)
{
    QAction *lock = lockAction();
    lock->setText(locked ? kText_unlock_conference : kText_lock_conference);
    lock->setChecked(locked);
}

void KivoMemberListController::connectLock()
{
    // Read once and stored in the two handlers below, which is why this method must run again
    // after a role change.
    const bool isManager = isListManagerRole(listOwnRole());
    const auto room = kivoCurrentRoom();
    const bool locked = room && room->isLocked();
    if (room) {
        if (const QSharedPointer<QAction> engineLock = room->action(kKivoRoomControlLockFlag)) {
            engineLock->setCheckable(true);
            engineLock->setChecked(locked);
        }
    }
    QAction *lock = lockAction();
    lock->setCheckable(true);
    setLockActionState(locked);
    // lockAction() returns the same action on each run, so the earlier connection has to go or one
    // click would send several requests.
    disconnect(lock, nullptr, this, nullptr);
    connect(lock, &QAction::triggered, this, &KivoMemberListController::onLockTriggered);
    if (d->memberListWidget)
        d->memberListWidget->setLockAction(lock);
    if (!room)
        return;
    // Only these two signals are disconnected by name. Dropping everything from the room here
    // would also remove what viewDidLoad() connected, such as the member list updates.
    disconnect(room.data(), &KivoRoomModelQt::roomLockChanged, this, nullptr);
    disconnect(room.data(), &KivoRoomModelQt::roomLockFailed, this, nullptr);
    // The two arguments are used separately: the first is the new lock state, the second decides
    // whether a tip appears. The check mark is touched here for managers only; for the others it
    // follows roomLockStatusChanged.
    connect(room.data(), &KivoRoomModelQt::roomLockChanged, this, [this, isManager](bool nowLocked, bool second) {
        if (second)
            showTip(QStringLiteral("lock_or_unlock_conference"), nowLocked);
        if (isManager)
            setLockActionState(nowLocked);
    });
    connect(room.data(), &KivoRoomModelQt::roomLockFailed, this, [this, isManager](bool nowLocked, int err) {
        if (!isManager)
            return;
        setLockActionState(nowLocked);
        showTip(QStringLiteral("lock_or_unlock_conference_failed"), nowLocked, err);
    });
}

// Qt has already flipped the check mark when this runs, so the action shows the hoped-for state
// until the answer arrives. Each failure path must therefore put it back.
void KivoMemberListController::onLockTriggered(bool checked)
{
    QAction *lock = lockAction();
    lock->setText(checked ? kText_unlock_conference : kText_lock_conference);
    d->trackManageEvent(checked ? QStringLiteral("lock_meeting") : QStringLiteral("unlock_meeting"));
    const auto room = kivoCurrentRoom();
    KivoConferenceService *conference = KivoCoreService::instance()->conferenceService();
    if (!room || !conference) {
        setLockActionState(room && room->isLocked());
        return;
    }
    // The room's state decides, not the check mark: a room locked elsewhere is unlocked.
    const bool unlock = room->isLocked();
    QPointer<KivoMemberListController> guard(this);
    // The direction is stored with the request, since the room may have changed state by the time
    // the answer comes. The weak pointer covers a controller deleted in the meantime.
    const auto done = [guard, unlock](int err) {
        if (guard)
            guard->onLockRequestFinished(unlock, err);
    };
    const QPointer<QObject> caller(this);
    const bool sent = unlock ? conference->unlockConference(room->id(), caller, done)
                             : conference->lockConference(room->id(), caller, done);
    if (!sent) {
        // Nothing was asked: back to the room's state, with the failure tip.
        setLockActionState(room->isLocked());
        // The second argument says which text to use: a lock request that could not be sent has
        // unlock false, so true is passed and the text about failed locking is shown.
        showTip(QStringLiteral("lock_or_unlock_conference_failed"), !unlock);
    }
}

void KivoMemberListController::onLockRequestFinished(bool unlock, int err)
{
    if (unlock)
        KIVO_LOG(kModule, "[%s][%s] unLockConference callback err: %d", err);
    else
        KIVO_LOG(kModule, "[%s][%s] lockConference callback err: %d", err);
    const auto room = kivoCurrentRoom();
    // On success the check mark is not set here. The room's own lock action is triggered, and the
    // mark follows from the signals the room then emits.
    if (err == 0) {
        if (room) {
            if (const QSharedPointer<QAction> engineLock = room->action(kKivoRoomControlLockFlag))
                engineLock->activate(QAction::Trigger);
        }
        return;
    }
    // Being told that the meeting is already in the wanted state is not treated as a failure. If a
    // lock request meets a meeting that is locked already, the room is updated to locked and no
    // tip is shown.
    const int alreadyDone = unlock ? KIVO_APPDC_ERR_CONFERENCE_NOT_LOCKED : KIVO_APPDC_ERR_CONFERENCE_LOCKED;
    if (err == alreadyDone) {
        // The meeting is in that state already: the room takes it as the backend's (a room
        // kept at a server tells its own), and the check mark shows the room's lock.
        if (room)
            room->updateLockStatus(!unlock);
        setLockActionState(room ? room->isLocked() : !unlock);
        return;
    }
    // A failed request leaves the meeting as it was, and that state equals the unlock flag: an
    // unlock that failed means it is still locked, so true goes back into the mark.
    setLockActionState(unlock);
    showTip(QStringLiteral("lock_or_unlock_conference_failed"), !unlock, err);
}

void KivoMemberListController::connectCloseMicrphone()
{
    if (d->memberListWidget) {
        KivoToolButton *button = d->memberListWidget->closeAllMicrophoneButton();
        // The button outlives repeated runs of this method, so its old connection is removed
        // first; otherwise one click would open several dialogs.
        disconnect(button, nullptr, this, nullptr);
        connect(button, &QAbstractButton::clicked, this, &KivoMemberListController::onCloseAllMicrphoneClicked);
    }
    const auto room = kivoCurrentRoom();
    if (!room)
        return;
    disconnect(room.data(), &KivoRoomModelQt::closeAllMicrphoneTriggered, this, nullptr);
    disconnect(room.data(), &KivoRoomModelQt::initMicrphoneState, this, nullptr);
    connect(room.data(), &KivoRoomModelQt::closeAllMicrphoneTriggered, this,
            &KivoMemberListController::onRoomCloseAllMicrphone);
    // The same mute action serves both directions, as onUserMuteActionTrigger() shows, so it is
    // triggered only when the microphone is on. Triggering it for a muted user could turn the
    // microphone on.
    connect(room.data(), &KivoRoomModelQt::initMicrphoneState, this, [](bool flag) {
        const UserModel self = kivoCurrentUser();
        if (flag && self && !self->isMuted()) {
            if (const QSharedPointer<QAction> mute = self->action(kKivoUserMuteAction))
                mute->activate(QAction::Trigger);
        }
    });
}

void KivoMemberListController::connectOpenMicrphone()
{
    if (d->memberListWidget) {
        KivoToolButton *button = d->memberListWidget->openAllMicrophoneButton();
        disconnect(button, nullptr, this, nullptr);
        connect(button, &QAbstractButton::clicked, this, &KivoMemberListController::onOpenAllMicrphoneClicked);
    }
    const auto room = kivoCurrentRoom();
    if (!room)
        return;
    disconnect(room.data(), &KivoRoomModelQt::openAllMicrphoneTriggered, this, nullptr);
    connect(room.data(), &KivoRoomModelQt::openAllMicrphoneTriggered, this,
            &KivoMemberListController::onRoomOpenAllMicrphone);
}

void KivoMemberListController::connectCloseCamera()
{
    if (d->memberListWidget) {
        KivoToolButton *button = d->memberListWidget->closeAllVideoButton();
        disconnect(button, nullptr, this, nullptr);
        connect(button, &QAbstractButton::clicked, this, &KivoMemberListController::onCloseAllCameraClicked);
    }
    const auto room = kivoCurrentRoom();
    if (!room)
        return;
    disconnect(room.data(), &KivoRoomModelQt::closeAllCameraTriggered, this, nullptr);
    disconnect(room.data(), &KivoRoomModelQt::initCameraState, this, nullptr);
    connect(room.data(), &KivoRoomModelQt::closeAllCameraTriggered, this, &KivoMemberListController::onRoomCloseAllCamera);
    // Counterpart of the microphone rule: the video action also works both ways, so it is used
    // only while the camera is on.
    connect(room.data(), &KivoRoomModelQt::initCameraState, this, [](bool flag) {
        const UserModel self = kivoCurrentUser();
        if (flag && self && self->isVideoEnabled()) {
            if (const QSharedPointer<QAction> video = self->action(kKivoUserVideoAction))
                video->activate(QAction::Trigger);
        }
    });
}

void KivoMemberListController::connectPermissionBox(QCheckBox *box, const QString &actionKey,
                                                    const QString &allowOperation, const QString &forbidOperation)
{
    if (!box)
        return;
    disconnect(box, nullptr, this, nullptr);
    const auto room = kivoCurrentRoom();
    // The action is looked up once and kept by the handler, so the box stays tied to the room that
    // was current at that moment. A new room needs this method to run again. With no room or no
    // such action a click is recorded but changes nothing.
    const QSharedPointer<QAction> action = room ? room->action(actionKey) : QSharedPointer<QAction>();
    connect(box, &QCheckBox::stateChanged, this, [this, action, allowOperation, forbidOperation](int state) {
        const bool checked = state == Qt::Checked;
        d->trackManageEvent(checked ? allowOperation : forbidOperation);
        // The signal is emitted directly and the action's own check state is left alone. Listeners
        // are therefore told even when the action already held that value, in which case
        // setChecked() would stay silent.
        if (action)
            emit action->toggled(checked);
    });
}

void KivoMemberListController::connectAllowMicrphone()
{
    // A missing widget is passed on as a null box, which connectPermissionBox() ignores.
    connectPermissionBox(d->memberListWidget ? d->memberListWidget->allowMicrophoneCheckBox() : nullptr,
                         kKivoRoomControlAllowControlAudioManually,
                         QStringLiteral("allow_attendee_microphone_on_themselves"),
                         QStringLiteral("forbid_attendee_microphone_on_themselves"));
}

void KivoMemberListController::connectAllowCamera()
{
    connectPermissionBox(d->memberListWidget ? d->memberListWidget->allowCameraCheckBox() : nullptr,
                         kKivoRoomControlAllowControlVideoManually,
                         QStringLiteral("allow_attendee_camera_on_themselves"),
                         QStringLiteral("forbid_attendee_camera_on_themselves"));
}

void KivoMemberListController::connectAllowChat()
{
    connectPermissionBox(d->memberListWidget ? d->memberListWidget->allowChatCheckBox() : nullptr,
                         kKivoRoomControlEnableTalk, QStringLiteral("chat_unbanned"), QStringLiteral("chat_banned"));
    if (const auto room = kivoCurrentRoom()) {
        // The receiver is d and not this controller, so the disconnects aimed at the controller
        // elsewhere do not reach this connection. It needs its own here, or each run would add
        // another handler.
        disconnect(room.data(), &KivoRoomModelQt::allowControlChat, d, nullptr);
        connect(room.data(), &KivoRoomModelQt::allowControlChat, d,
                &KivoMemberListControllerPrivate::onAllowControlChatChanged);
    }
}

void KivoMemberListController::onRoomCloseAllMicrphone(bool isSelfTrigger)
{
    KIVO_LOG(kModule, "[%s][%s] closeAllMicrphoneTriggered, isSelfTrigger: %s", isSelfTrigger ? "true" : "false");
    // Whoever started the action keeps their microphone as it is; everyone else who receives the
    // signal is muted directly. The same flag then picks the tip: true gives the plain text, false
    // the one that mentions the host.
    if (!isSelfTrigger) {
        if (const UserModel self = kivoCurrentUser())
            self->setMute(true);
    }
    showTip(QStringLiteral("close_all_micrphone"), isSelfTrigger);
}

void KivoMemberListController::onRoomOpenAllMicrphone(bool isSelfTrigger)
{
    const UserModel self = kivoCurrentUser();
    // Unlike muting, this does not look at who started it: the current user is unmuted in both
    // cases. The test for isMuted() matters because the action would otherwise switch a live
    // microphone off.
    if (self && self->isMuted()) {
        if (const QSharedPointer<QAction> mute = self->action(kKivoUserMuteAction))
            mute->activate(QAction::Trigger);
    }
    showTip(QStringLiteral("open_all_micrphone"), isSelfTrigger);
}

void KivoMemberListController::onRoomCloseAllCamera(bool isSelfTrigger)
{
    // Follows the microphone rule: the user who started it keeps their camera, the others have
    // theirs turned off.
    if (!isSelfTrigger) {
        if (const UserModel self = kivoCurrentUser())
            self->enableVideo(false);
    }
    showTip(QStringLiteral("close_all_camera"), isSelfTrigger);
}

void KivoMemberListController::onRoomLockStatusChanged(bool locked)
{
    setLockActionState(locked);
}

void KivoMemberListController::showTip(QString triggerType, bool state, int err)
{
    Q_UNUSED(err)
    struct Row
    {
        const char *type;
        const QString *on;
        const QString *off;
    };
    // The table stores the addresses of the texts and not copies, so the text is read when a tip
    // is shown. A new tip needs a row whose type matches the string callers pass.
    static const Row rows[] = {
        {"lock_or_unlock_conference", &kText_lock_conference_toast, &kText_unlock_conference_toast},
        {"lock_or_unlock_conference_failed", &kText_lock_conference_failed, &kText_unlock_conference_failed},
        {"close_all_micrphone", &kText_all_attendee_mic_off, &kText_all_attendee_mic_off_by_host},
        {"open_all_micrphone", &kText_all_attendee_mic_on, &kText_all_attendee_mic_on_by_host},
        {"close_all_camera", &kText_all_attendee_camera_off, &kText_all_attendee_camera_off_by_host},
    };
    QString text;
    for (const Row &row : rows) {
        // For example, "close_all_camera" with false selects the text naming the host. A type
        // without a row leaves the text empty, and then no tip appears.
        if (triggerType == QLatin1String(row.type))
            text = state ? *row.on : *row.off;
    }
    KivoRoomService *service = KivoCoreService::instance()->roomService();
    if (text.isEmpty() || !service || !service->roomWindowManager())
        return;
    service->roomWindowManager()->showTipAllWindow(text);
}

void KivoMemberListController::showTip(QString triggerType, bool state)
{
    showTip(triggerType, state, 0);
}

void KivoMemberListController::showTip(QString triggerType)
{
    // Without a state the first text of the row is used.
    showTip(triggerType, true, 0);
}

QWidget *KivoMemberListController::primaryWindow() const
{
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    return misc ? misc->primaryRoomWindow() : nullptr;
}

void KivoMemberListController::showNotice(const QString &text) const
{
    KivoIndicatorWrapper::showTextHUD(primaryWindow(), text);
}

void KivoMemberListController::showPanelNotice(const QString &text)
{
    QWidget *panel = mainView(false);
    // The notice appears on the panel itself when there is one and otherwise on the main room
    // window, so the result of a request is still shown after the panel has gone.
    KivoIndicatorWrapper::showTextHUD(panel ? panel : primaryWindow(), text);
}

void KivoMemberListController::onCloseAllMicrphoneClicked()
{
    d->trackManageEvent(QStringLiteral("mute_all"));
    const auto room = kivoCurrentRoom();
    KivoIndicatorWrapper::DialogParam param;
    param.titleText = kText_control_all_mic_off;
    param.checkBoxText = kText_control_allow_on_mic;
    // The option starts from the room's present setting, so confirming without touching it keeps
    // that setting.
    param.optionChecked = room && room->isAllowControlMicrophone();
    QPointer<KivoMemberListController> guard(this);
    KivoIndicatorWrapper::showDialog(
        primaryWindow(), kText_control_confirm_off_all_mic_tips, {kText_cancel, kText_confirm},
        [guard](KivoToolButton *clicked, bool option) {
            // The room is fetched again when the dialog is answered, as it may have changed or
            // closed while the dialog was open.
            const auto current = kivoCurrentRoom();
            // The confirm button is recognised by its text, so the label given to the dialog and
            // the one compared here must stay the same constant. A null button counts as a
            // refusal.
            if (!guard || !clicked || clicked->text() != kText_confirm || !current)
                return;
            // The permission is sent before the mute request, so the room already knows whether
            // attendees may turn their microphones back on when they are muted.
            if (const QSharedPointer<QAction> allow = current->action(kKivoRoomControlAllowControlAudioManually))
                emit allow->toggled(option);
            if (KivoMemberListWidget *widget = guard->d->memberListWidget.data()) {
                // The room was told through toggled() just above. Without the blocker, changing
                // the box would run its handler and send the same setting again.
                const QSignalBlocker blocker(widget->allowMicrophoneCheckBox());
                widget->allowMicrophoneCheckBox()->setChecked(option);
            }
            if (const QSharedPointer<QAction> muteAll = current->action(kKivoRoomControlDisableAudio))
                emit muteAll->triggered(false);
        },
        param);
}

void KivoMemberListController::onOpenAllMicrphoneClicked()
{
    d->trackManageEvent(QStringLiteral("unmute_all"));
    KivoIndicatorWrapper::DialogParam param;
    param.titleText = kText_control_all_mic_on;
    QPointer<KivoMemberListController> guard(this);
    KivoIndicatorWrapper::showDialog(
        primaryWindow(), kText_control_confirm_on_all_mic_tips, {kText_cancel, kText_confirm},
        [guard](KivoToolButton *clicked, bool) {
            // Only the confirmation is checked here; this dialog has no option box, so the second
            // argument is unused.
            const auto current = kivoCurrentRoom();
            if (!guard || !clicked || clicked->text() != kText_confirm || !current)
                return;
            if (const QSharedPointer<QAction> unmuteAll = current->action(kKivoRoomControlEnableAudio))
                emit unmuteAll->triggered(false);
        },
        param);
}

void KivoMemberListController::onCloseAllCameraClicked()
{
    d->trackManageEvent(QStringLiteral("turn_off_camera_all"));
    const auto room = kivoCurrentRoom();
    KivoIndicatorWrapper::DialogParam param;
    param.titleText = kText_control_confirm_off_all_camera_title;
    param.checkBoxText = kText_control_allow_on_camera;
    param.optionChecked = room && room->isAllowControlCamera();
    QPointer<KivoMemberListController> guard(this);
    KivoIndicatorWrapper::showDialog(
        primaryWindow(), kText_control_confirm_off_all_camera_tips, {kText_cancel, kText_confirm},
        [guard](KivoToolButton *clicked, bool option) {
            const auto current = kivoCurrentRoom();
            if (!guard || !clicked || clicked->text() != kText_confirm || !current)
                return;
            // Same order as in the microphone dialog: first the permission, then the box with its
            // signals blocked, and last the request to turn the cameras off.
            if (const QSharedPointer<QAction> allow = current->action(kKivoRoomControlAllowControlVideoManually))
                emit allow->toggled(option);
            if (KivoMemberListWidget *widget = guard->d->memberListWidget.data()) {
                const QSignalBlocker blocker(widget->allowCameraCheckBox());
                widget->allowCameraCheckBox()->setChecked(option);
            }
            if (const QSharedPointer<QAction> camerasOff = current->action(kKivoRoomControlEnableVideo))
                emit camerasOff->triggered(false);
        },
        param);
}

// ---- actions on one member -------------------------------------------------------------------

UserModel KivoMemberListController::hoverMember() const
{
    // Resolves the strip's row through the model at the moment of the call. The result is empty
    // when there is no strip, no valid row or no member behind it, and callers then do nothing.
    KivoMemberListHoverView *hover = popupWidget();
    if (!hover || !hover->index().isValid() || !d->memberListModel)
        return {};
    const UserModel member = d->memberListModel->memberAt(hover->index());
    if (!member)
        KIVO_LOG(kModule, "[%s][%s] user is null");
    return member;
}

void KivoMemberListController::hideHoverStrip()
{
    KivoMemberListHoverView *hover = popupWidget();
    if (hover && hover->isVisible())
        hover->hide();
}

void KivoMemberListController::onUserMuteActionTrigger()
{
    const UserModel member = hoverMember();
    if (!member)
        return;
    // The event is named after what the click will do, so the state has to be read before the
    // action runs: a muted member is recorded as "attendee_microphone_on".
    d->trackManageEvent(member->isMuted() ? QStringLiteral("attendee_microphone_on")
                                          : QStringLiteral("attendee_microphone_off"));
    if (const QSharedPointer<QAction> mute = member->action(kKivoUserMuteAction))
        mute->activate(QAction::Trigger);
}

void KivoMemberListController::onUserPermissionActionTrigger()
{
    const UserModel member = hoverMember();
    if (!member)
        return;
    // One action both grants and withdraws: a member who holds any permission loses it by this
    // click, one who holds none receives it.
    const bool withdraw = member->permissions() != 0;
    d->trackManageEvent(withdraw ? QStringLiteral("attendee_share_cancel") : QStringLiteral("attendee_share"));
    // The notice follows the member's reported change, once per request; a refusal shows none.
    const QString id = member->id();
    // A second click before the first answer replaces the waiting notice, so one change does not
    // show two. If nothing is waiting, take() returns an empty connection and disconnecting it has
    // no effect.
    QObject::disconnect(d->permissionNotices.take(id));
    const QString text = (withdraw ? kText_share_authorization_withdraw_placeholder_p
                                   : kText_share_authorization_grant_placeholder_p)
                             .arg(member->name());
    // Connected before the action is triggered further down, so a change reported during that call
    // is caught as well.
    d->permissionNotices.insert(
        id, connect(member.data(), &KivoUserModelQt::permissionChanged, this, [this, id, withdraw, text](UserModel, uint now) {
            QObject::disconnect(d->permissionNotices.take(id));
            const bool granted = (now & kKivoPermissionAuthorizedMask) != 0;
            // The notice is shown only if the change matches the request. After a withdrawal
            // (withdraw true), a report in which authorised bits are still set gives granted true,
            // so the two are equal and nothing appears.
            if (granted == withdraw)
                return;
            if (KivoRoomService *service = KivoCoreService::instance()->roomService()) {
                if (KivoRoomWindowManager *windows = service->roomWindowManager())
                    windows->showTipAllWindow(text);
            }
        }));
    if (const QSharedPointer<QAction> permission = member->action(kKivoUserPermissionsAction))
        permission->activate(QAction::Trigger);
}

void KivoMemberListController::onCameraEntryTriggered(UserModel target, QSharedPointer<QAction> videoAction)
{
    // Turning a camera off needs no setting. Turning one on needs "host_control_others_camera",
    // which counts as off when it is not configured; without it only a tip is shown. In all cases
    // the strip is hidden at the end.
    if (target && target->isVideoEnabled()) {
        d->trackManageEvent(QStringLiteral("attendee_camera_off"));
        if (videoAction)
            videoAction->activate(QAction::Trigger);
    } else if (kivoRoomConfig(QStringLiteral("host_control_others_camera"), 0).toBool()) {
        d->trackManageEvent(QStringLiteral("attendee_camera_on"));
        if (videoAction)
            videoAction->activate(QAction::Trigger);
    } else if (KivoRoomService *service = KivoCoreService::instance()->roomService()) {
        if (KivoRoomWindowManager *windows = service->roomWindowManager())
            windows->showTipAllWindow(kText_audience_forbidden);
    }
    hideHoverStrip();
}

void KivoMemberListController::onSpeakerMuteRequested(UserModel user)
{
    if (!user) {
        KIVO_LOG(kModule, "[%s][%s] user is null");
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] user id:%s, name:%s, mute state before:%s", user->id().toUtf8().constData(),
             user->name().toUtf8().constData(), user->isSpeakerMuted() ? "true" : "false");
    // The current user's own entry is left unchanged; for others the new value is the opposite of
    // the state at this moment.
    if (!user->isCurrentUser())
        user->setSpeakerMute(!user->isSpeakerMuted());
}

void KivoMemberListController::requestWaitState(UserModel target, bool waiting)
{
    if (!target)
        return;
    QPointer<KivoMemberListController> guard(this);
    // The answer may arrive much later, so it carries the id and the member is looked up again.
    // Someone who has left by then gets no notice, and the wording follows the state in the answer
    // and not the one requested.
    target->setWaitStateToRemote(waiting ? 1 : 0, [guard](int err, QString userId, uint waitState) {
        if (!guard)
            return;
        if (err != 0) {
            guard->showPanelNotice(kText_member_list_enable_conference_waiting_tips_failed);
            return;
        }
        if (!KivoCoreService::instance()->roomService())
            return;
        const auto room = kivoCurrentRoom();
        const UserModel member = room ? room->queryMember(userId) : UserModel();
        if (!member)
            return;
        guard->showPanelNotice((waitState != 0 ? kText_member_list_enable_conference_waiting_tips_placeholder_p
                                               : kText_member_list_disable_conference_waiting_tips_placeholder_p)
                                   .arg(member->name()));
    });
    hideHoverStrip();
}

void KivoMemberListController::onKickOutRequested(UserModel user)
{
    if (!user) {
        KIVO_LOG(kModule, "[%s][%s] user is null");
        return;
    }
    QPointer<KivoMemberListController> guard(this);
    KivoIndicatorWrapper::showDialog(
        primaryWindow(), kText_meeting_remove_tips.arg(user->name()), {kText_cancel, kText_confirm},
        [guard, user](KivoToolButton *clicked, bool) {
            if (!guard || !clicked || clicked->text() != kText_confirm)
                return;
            // Companion members are hidden from the list but must leave together with their owner.
            // They are found among the skipped members by an id made of the prefix and the owner's
            // id: removing "42" also removes "i-rp-42".
            QStringList ids{user->id()};
            const auto room = kivoCurrentRoom();
            const QString companionPrefix = QStringLiteral("i-rp-");
            for (int index = 0; room && index < room->memberListCount(); ++index) {
                const UserModel member = room->memberAt(index);
                if (!member || !room->isMemberSkip(member) || !member->id().startsWith(companionPrefix))
                    continue;
                QString owner = member->id();
                owner.remove(companionPrefix);
                if (owner == user->id())
                    ids.append(member->id());
            }
            KivoRoomManager *manager = kivoRoomManager();
            const QString userId = user->id();
            QPointer<KivoMemberListController> again = guard;
            // A second wait begins here, after the dialog, so the controller is again held weakly.
            // Only the id is kept for the signal, which is emitted on success alone.
            const bool sent = manager && manager->kickoutMember(ids, [again, userId](int code, QString, QVariant) {
                KIVO_LOG(kModule, "[%s][%s] code:%d", code);
                if (!again)
                    return;
                if (code != 0)
                    again->showNotice(kText_meeting_remove_failed);
                else
                    emit again->clearSharingsWindowByKickOut(userId);
            });
            // Covers both a missing manager and a request that was not accepted; in these cases
            // the text is shown at once.
            if (!sent)
                guard->showNotice(kText_meeting_remove_failed);
        });
}

void KivoMemberListController::onAssistantChangeRequested(UserModel user, bool bSet)
{
    if (!user) {
        KIVO_LOG(kModule, "[%s][%s] user is isNull");
        return;
    }
    // Chosen up front because two places need it: the answer with an error and the request that
    // could not be sent.
    const QString failed = bSet ? kText_member_list_enable_assistant_tips_failed
                                : kText_member_list_disable_assistant_tips_failed;
    KivoRoomManager *manager = kivoRoomManager();
    QPointer<KivoMemberListController> guard(this);
    const bool sent = manager && manager->setAssistantHost(
        manager->currentRoomId(), user->id(), user->name(), bSet, [guard, bSet, failed](int code, QString, QVariant) {
            KIVO_LOG(kModule, "[%s][%s] code:%d", code);
            if (!guard || code == 0)
                return;
            // The limit text makes sense only when appointing someone; the same code on a removal
            // falls through to the general failure text. Without a configured limit, 100 is shown.
            // Success shows no notice.
            if (code == KIVO_APPDC_ERR_ASSISTANT_LIMIT && bSet) {
                const int limit = kivoRoomConfig(QStringLiteral("max_assistant_moderator_count"), 100).toInt();
                guard->showNotice(kText_set_assist_host_tips_reach_top_limit_p.arg(limit));
            } else {
                guard->showNotice(failed);
            }
        });
    if (!sent)
        showNotice(failed);
}

// ---- per-row menu ----------------------------------------------------------------------------

void KivoMemberListController::onMenuRequest()
{
    KivoMemberListHoverView *hover = popupWidget();
    if (!hover || !hover->index().isValid() || !d->memberListModel)
        return;
    const UserModel target = d->memberListModel->memberAt(hover->index());
    if (!target)
        return;
    const int targetRole = target->role();
    if (d->rowMenu) {
        // The old menu deletes itself when closed. The pointer is cleared as well, because the add
        // methods below put their entries into whatever d->rowMenu holds.
        d->rowMenu->close();
        d->rowMenu = nullptr;
    }
    auto *menu = new KivoMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setFixedWidth(140);
    // The entries keep their check states for their handlers, but each text already names what
    // a click does ("关闭视频"): a check mark before it would read as done, so none is drawn.
    menu->setStyleSheet(menu->styleSheet()
                        + QStringLiteral(" QMenu::indicator { width: 0px; height: 0px; image: none; }"));
    // The weak pointer forgets a closed menu by itself; a newer menu stays held.
    d->rowMenu = menu;

    const int ownRole = listOwnRole();
    const bool ownLeads = ownRole == KivoUserRoleHost || ownRole == KivoUserRoleAdministrator;
    const bool targetLeads = targetRole == KivoUserRoleHost || targetRole == KivoUserRoleAdministrator;
    const bool waiting = target->waitState() != 0;
    // The order of these tests matters. An attendee is caught first and can only change the
    // speaker setting. A waiting attendee is caught before the ownLeads cases, so hosts and
    // assistants alike see just the waiting and remove entries. Assistants fall through to the
    // last two branches, which offer no entry for appointing assistants.
    if (ownRole == KivoUserRoleAttendee) {
        addSpeakerEntry(target);
    } else if (ownLeads && targetLeads) {
        addCameraEntry(target);
        addSpeakerEntry(target);
    } else if (targetRole == KivoUserRoleAttendee && waiting) {
        addWaitingEntry(target);
        addRemoveEntry(target);
    } else if (ownLeads && targetRole == KivoUserRoleAttendee) {
        addCameraEntry(target);
        addAssistantEntry(target);
        addWaitingEntry(target);
        addSpeakerEntry(target);
        addRemoveEntry(target);
    } else if (ownLeads) {
        addCameraEntry(target);
        addAssistantEntry(target);
        addSpeakerEntry(target);
        addRemoveEntry(target);
    } else if (targetRole == KivoUserRoleAttendee) {
        addCameraEntry(target);
        addWaitingEntry(target);
        addSpeakerEntry(target);
        addRemoveEntry(target);
    } else {
        addCameraEntry(target);
        addSpeakerEntry(target);
    }

    // Each branch above includes a speaker or a remove entry, so the menu is empty only when the
    // target is no longer valid. It was never shown and will not be closed, so it is deleted
    // directly.
    if (menu->actions().isEmpty()) {
        delete menu;
        d->rowMenu = nullptr;
        return;
    }
    // pos() is relative to the button's parent, so this mapping is right only while the button is
    // a direct child of the strip. The menu opens 8 pixels to the left of the button's corner and
    // 22 below it.
    const QPoint corner = hover->mapToGlobal(hover->moreButton()->pos()) + QPoint(-8, 22);
    menu->popup(corner);
}

void KivoMemberListController::addCameraEntry(UserModel target)
{
    if (!d->rowMenu || !target || !target->isValid())
        return;
    // With the camera off the entry could only offer to open it, so it is left out when the
    // setting forbids that. A camera that is on can still be closed.
    if (!kivoRoomConfig(QStringLiteral("host_control_others_camera"), 0).toBool() && !target->isVideoEnabled())
        return;
    const QSharedPointer<QAction> video = target->action(kKivoUserVideoAction);
    const bool on = video && video->isChecked();
    auto *entry = new QAction(on ? kText_member_list_close_camera_p : kText_member_list_open_camera_p, d->rowMenu);
    entry->setCheckable(true);
    entry->setChecked(on);
    // The member and the video action are stored by value, so the handler keeps its target even if
    // the roster is rebuilt while the menu is open.
    connect(entry, &QAction::triggered, this, [this, target, video]() { onCameraEntryTriggered(target, video); });
    d->rowMenu->addAction(entry);
}

void KivoMemberListController::addAssistantEntry(UserModel target)
{
    if (!d->rowMenu || !target || !target->isValid())
        return;
    const bool assistant = target->role() == KivoUserRoleAssistant;
    auto *entry = new QAction(assistant ? kText_member_list_unset_assis_host_p : kText_member_list_set_assis_host_p,
                              d->rowMenu);
    entry->setCheckable(true);
    entry->setChecked(assistant);
    // The handler asks for the opposite of the role seen when the menu was built, which is what
    // the entry's text promised.
    connect(entry, &QAction::triggered, this, [this, target, assistant]() {
        onAssistantChangeRequested(target, !assistant);
        hideHoverStrip();
    });
    d->rowMenu->addAction(entry);
}

void KivoMemberListController::addWaitingEntry(UserModel target)
{
    if (!d->rowMenu || !target || !target->isValid())
        return;
    const auto room = kivoCurrentRoom();
    // Rooms that do not support waiting get no such entry, so a menu may be shorter than its
    // branch suggests.
    if (!room || !room->supportAttendeeWait())
        return;
    const bool waiting = target->waitState() != 0;
    auto *entry = new QAction(waiting ? kText_member_list_unset_member_waiting_p : kText_member_list_set_member_waiting_p,
                              d->rowMenu);
    entry->setCheckable(true);
    entry->setChecked(waiting);
    // Qt flips a checkable entry before it emits triggered(), so checked is already the wanted
    // state: for a member who is not waiting it arrives as true. requestWaitState() hides the
    // strip itself, unlike the handlers around it.
    connect(entry, &QAction::triggered, this, [this, target](bool checked) { requestWaitState(target, checked); });
    d->rowMenu->addAction(entry);
}

void KivoMemberListController::addSpeakerEntry(UserModel target)
{
    if (!d->rowMenu || !target || !target->isValid())
        return;
    const bool muted = target->isSpeakerMuted();
    auto *entry = new QAction(muted ? kText_member_list_speaker_enable_p : kText_member_list_speaker_disable_p,
                              d->rowMenu);
    entry->setCheckable(true);
    entry->setChecked(muted);
    // The check mark is not used here; onSpeakerMuteRequested() reads the state again at the click
    // and reverses it.
    connect(entry, &QAction::triggered, this, [this, target]() {
        onSpeakerMuteRequested(target);
        hideHoverStrip();
    });
    d->rowMenu->addAction(entry);
}

void KivoMemberListController::addRemoveEntry(UserModel target)
{
    if (!d->rowMenu || !target || !target->isValid())
        return;
    // The separator is added only after the checks above, so an invalid target does not leave a
    // lone line that would keep the menu from counting as empty.
    d->rowMenu->addSeparator();
    auto *entry = new QAction(kText_meeting_remove, d->rowMenu);
    connect(entry, &QAction::triggered, this, [this, target]() {
        onKickOutRequested(target);
        hideHoverStrip();
    });
    d->rowMenu->addAction(entry);
}
