#include "chat/kivomemberlistcontroller.h"

#include "app/kivoiconnames.h"
#include "app/kivouitexts.h"
#include "app/kivoviewparams.h"
#include "chat/kivomemberlistcontrollerprivate.h"
#include "chat/kivomemberlisthoverview.h"
#include "chat/kivomemberlistmodel.h"
#include "chat/kivomemberlistwidget.h"
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"
#include "platform/oscompat/kivolog.h"
#include "room/kivoroomaccess.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"

#include <QAction>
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



int listOwnRole()
{
    const UserModel self = kivoCurrentUser();
    return self ? self->role() : KivoUserRoleUnknown;
}

bool isListManagerRole(int role)
{
    return role == KivoUserRoleHost || role == KivoUserRoleAssistant || role == KivoUserRoleAdministrator;
}

} // namespace

KivoMemberListController::KivoMemberListController(QObject *parent)
    : KivoRoomController(QStringLiteral("member_list"), parent)
    , d(new KivoMemberListControllerPrivate(this))
{
    connect(d, &KivoMemberListControllerPrivate::memberListEvent, d,
            &KivoMemberListControllerPrivate::onMemberListEvent, Qt::QueuedConnection);
    d->connectCallback();
    KIVO_LOG(kModule, "[%s][%s] [new controller] memeber list");
    setViewParams({{kKivoViewParamShowTitle, true}, {kKivoViewParamWindowFlags, 37}}, false);
}

KivoMemberListController::~KivoMemberListController()
{
    KIVO_LOG(kModule, "[%s][%s] [delete controller] memeber list");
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
    return d->memberListWidget ? d->memberListWidget->hoverView() : nullptr;
}

void KivoMemberListController::attachCameraMaskButton(KivoToolButton *button)
{
    if (!button)
        return;
    if (!d->cameraMaskButtons.contains(button))
        d->cameraMaskButtons.append(button);
    d->updateCameraMasks();
}

void KivoMemberListController::attachMicrophoneMaskButton(KivoToolButton *button)
{
    if (!button)
        return;
    if (!d->microphoneMaskButtons.contains(button))
        d->microphoneMaskButtons.append(button);
    d->updateMicrophoneMasks();
}

void KivoMemberListController::onInitView()
{
    KivoRoomController::onInitView();
    auto *window = qobject_cast<KivoWindow *>(mainView(false));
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
    auto *titleLayout = new QHBoxLayout(title);
    titleLayout->setSpacing(0);
    titleLayout->setContentsMargins(0, 0, 0, 0);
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

    auto *timer = new QTimer(this);
    timer->setInterval(1000);
    connect(timer, &QTimer::timeout, this, [this]() {
        if (d->memberListWidget)
            d->memberListWidget->update();
    });
    timer->start();
    d->repaintTimer = timer;

    auto *centralLayout = new QHBoxLayout(central);
    centralLayout->setSpacing(0);
    centralLayout->setContentsMargins(8, 8, 8, 8);
    centralLayout->addWidget(mainContainer);

    const int radius = KivoWindowShadowEffect::toLimitedBlurRadius(8, false);
    if (radius > 0) {
        window->setAttribute(Qt::WA_TranslucentBackground);
        auto *shadow = new KivoWindowShadowEffect(window, radius, false, false);
        shadow->setShadowColor(QColor(0, 0, 0), qRound(0.3 * 255));
        shadow->setBackgroundColor(QColor(0x27, 0x29, 0x2b));
    }
}

void KivoMemberListController::viewDidLoad(int reason, int errorCode)
{
    if (reason != kReasonPrepared || errorCode != 0)
        return;
    const auto room = kivoCurrentRoom();
    KivoRoomManager *manager = kivoRoomManager();
    if (room)
        disconnect(room.data(), nullptr, this, nullptr);
    connectRoomControl();
    onMemberListUpdated();
    if (room) {
        // A burst of member notices (many members entering at once) rebuilds the roster once.
        connect(room.data(), &KivoRoomModelQt::memberListUpdated, this, &KivoMemberListController::scheduleMemberListUpdate);
        connect(room.data(), &KivoRoomModelQt::roomLockStatusChanged, this,
                &KivoMemberListController::onRoomLockStatusChanged);
        connect(room.data(), &KivoRoomModelQt::currentUserRoleChanged, this, [this](int role) {
            if (d->memberListWidget)
                d->memberListWidget->updateRoleControls(role);
            connectRoomControl();
        });
    }
    if (!manager)
        return;
    manager->registerKickoutFunc([](QStringList ids) -> uint {
        const auto current = kivoCurrentRoom();
        const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("user_id_list"), QJsonArray::fromStringList(ids)}})
                                    .toJson(QJsonDocument::Compact);
        return kivo_appdc_room_kickout((current ? current->id() : QString()).toUtf8().constData(), body.constData(), "");
    });
    manager->registerSetAssistantHostFunc([](QString roomId, QString userId, QString name, bool set) -> uint {
        return kivo_appdc_room_set_assistant(roomId.toUtf8().constData(), userId.toUtf8().constData(),
                                             name.toUtf8().constData(), set);
    });
    manager->registerGetAssistantHostListFunc([](QString roomId) -> uint {
        return kivo_appdc_room_get_assistant_list(roomId.toUtf8().constData());
    });
    manager->getAssistantHostList(manager->currentRoomId(), nullptr);
    connect(manager, &KivoRoomManager::userStateChanged, this, &KivoMemberListController::onUserStateChanged,
            Qt::UniqueConnection);
}

void KivoMemberListController::connectRoomControl()
{
    if (d->memberListWidget) {
        d->memberListWidget->updateRoleControls(listOwnRole());
        d->memberListWidget->setLockAction(lockAction());
    }
}

void KivoMemberListController::onMemberListUpdated()
{
    if (!KivoCoreService::instance()->roomService()) {
        KIVO_LOG(kModule, "[%s][%s] room service is not available");
        return;
    }
    const auto room = kivoCurrentRoom();
    QVector<UserModel> roster;
    QStringList chunks;
    QString names;
    int inBuffer = 0;
    for (int index = 0; room && index < room->memberListCount(); ++index) {
        const UserModel member = room->memberAt(index);
        if (!member)
            continue;
        if (room->isMemberSkip(member)) {
            KIVO_LOG(kModule, "[%s][%s] %s is skip", member->name().toUtf8().constData());
            continue;
        }
        roster.append(member);
        names += member->name() + QStringLiteral("; ");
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

    if (d->memberListModel)
        d->memberListModel->setMembers(roster);
    KivoMemberListWidget *widget = d->memberListWidget.data();
    if (!widget || !room)
        return;
    const int count = int(room->memberCount()) - int(room->skipMemberListCount());
    KIVO_LOG(kModule, "[%s][%s] member list count:%d", count);
    widget->setMemberCountText(kText_conference_attendees_count_p.arg(count));
    if (d->rowMenu && d->rowMenu->isVisible())
        d->rowMenu->hide();
    KivoMemberListHoverView *hover = widget->hoverView();
    if (hover && hover->isVisible()) {
        const QModelIndex index = hover->index();
        if (index.isValid() && d->memberListModel && d->memberListModel->memberAt(index))
            widget->refreshHoverView(index);
        else
            hover->hide();
    }
}

void KivoMemberListController::scheduleMemberListUpdate()
{
    if (m_updateScheduled)
        return;
    m_updateScheduled = true;
    QTimer::singleShot(0, this, [this]() {
        m_updateScheduled = false;
        onMemberListUpdated();
    });
}

void KivoMemberListController::onUserStateChanged(const QString &userId)
{
    KivoMemberListWidget *widget = d->memberListWidget.data();
    KivoMemberListHoverView *hover = widget ? widget->hoverView() : nullptr;
    if (!hover || !hover->isVisible() || !hover->index().isValid() || !d->memberListModel)
        return;
    const UserModel member = d->memberListModel->memberAt(hover->index());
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
    if (visible) {
        QAction *lock = lockAction();
        lock->setText(room->isLocked() ? kText_unlock_conference : kText_lock_conference);
        lock->setChecked(room->isLocked());
        room->suspendSortMember();
    } else {
        room->resumeSortMember();
    }
}

void KivoMemberListController::onRoomLockStatusChanged(bool locked)
{
    QAction *lock = lockAction();
    lock->setText(locked ? kText_unlock_conference : kText_lock_conference);
    lock->setChecked(locked);
}

void KivoMemberListController::onTableClicked(QModelIndex) {}
void KivoMemberListController::onKickOutRequested(UserModel) {}
void KivoMemberListController::onSpeakerMuteRequested(UserModel) {}
void KivoMemberListController::onAssistantChangeRequested(UserModel, bool) {}
void KivoMemberListController::showTip(QString, bool, int) {}

void KivoMemberListController::showTip(QString triggerType, bool state)
{
    showTip(triggerType, state, 0);
}

void KivoMemberListController::showTip(QString triggerType)
{
    showTip(triggerType, true, 0);
}

void KivoMemberListController::onCloseAllMicrphoneClicked() {}
void KivoMemberListController::onOpenAllMicrphoneClicked() {}
void KivoMemberListController::onCloseAllCameraClicked() {}
void KivoMemberListController::onUserPermissionActionTrigger() {}
void KivoMemberListController::onUserMuteActionTrigger() {}
void KivoMemberListController::onMenuRequest() {}

void KivoMemberListController::onHoverViewMouseLeave()
{
    if (d->rowMenu && d->rowMenu->isVisible())
        return;
    if (d->memberListWidget && d->memberListWidget->hoverView())
        d->memberListWidget->hoverView()->hide();
}

void KivoMemberListController::onSelfNeedEntryWaitStateNotify(bool waitState)
{
    if (waitState)
        hideMainView();
}

void KivoMemberListController::viewWillUnload(int, int)
{
    if (const auto room = kivoCurrentRoom()) {
        disconnect(room.data(), nullptr, this, nullptr);
        disconnect(room.data(), &KivoRoomModelQt::memberListUpdated, this, nullptr);
    }
    m_updateScheduled = false;
    if (KivoRoomManager *manager = kivoRoomManager())
        disconnect(manager, &KivoRoomManager::selfNeedEntryWaitStateNotify, this, nullptr);
}

void KivoMemberListController::viewWillUninit()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (auto *window = qobject_cast<KivoWindow *>(mainView(false)))
        window->setupCentralWidget(nullptr, false);
    d->cameraMaskButtons.clear();
    d->microphoneMaskButtons.clear();
    if (d->repaintTimer)
        d->repaintTimer->stop();
    delete d->memberListWidget.data();
    d->memberListWidget = nullptr;
}

void KivoMemberListController::handleNetworkBroken(int)
{
    hideMainView();
}

void KivoMemberListController::handleReconnect(int)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    QTimer::singleShot(500, this, [this]() {
        KivoRoomManager *manager = kivoRoomManager();
        if (!manager)
            return;
        manager->getRoomControl(manager->currentRoomId(), [](int code, QString roomId, QVariant value) {
            if (code != 0)
                return;
            if (const auto room = kivoCurrentRoom())
                room->updateRoomState(value.toMap());
            if (KivoRoomManager *again = kivoRoomManager())
                again->getAssistantHostList(roomId, nullptr);
        });
    });
}
