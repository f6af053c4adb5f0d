/*
 * Turns the room's sharing modules into window models and sends the user's changes to those
 * windows back to the room. initializePostEnter subscribes to the module manager and asks for the
 * module list; once the list has arrived, room notices edit the stored copy until applySync merges
 * it, and from then on they act on the windows. User changes show at once and are rolled back when
 * the room reports an error. Forced destroy requests wait in a pending set that a timer works
 * through again until the room confirms them. Window positions are room positions plus the window
 * offset.
 */
#include "sharing/kivosharingmodulewindowfactory.h"

#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoutils/kivowindowmodel.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivotimescale.h"
#include "settings/room/kivoroomaccess.h"
#include "sharing/kivosharingmodulewindowfactoryprivate.h"

#include <QPointer>
#include <QStringList>
#include <QTimerEvent>

#include <algorithm>

namespace {
const char *const kModule = "SharingModuleWindowFactory";
// Returned by createSharingModule when there is no module manager and so no request was made.
const uint kNoRoomSeq = 4294967295u;
const int kRetryIntervalMs = 1000;
// Minimum window size at a parent width of 1280, and the longer side of a media file's.
const QSize kMinimumBase(320, 180);
const int kMediaMinimumSide = 400;
const double kMinimumBaseParentWidth = 1280.0;

// Looked up afresh for each use instead of being kept, because the engine or its manager may be
// absent. Callers must handle null.
KivoSharingModuleManager *moduleManager()
{
    KivoRoomEngine *engine = kivoRoomEngine();
    return engine ? engine->sharingModuleManager() : nullptr;
}

const char *flagText(bool flag)
{
    return flag ? "true" : "false";
}

// Reverses the QString::number used for the window id in parseWindowParams. A text that is not a
// decimal number gives 0.
quint64 windowModuleId(const WindowModel &window)
{
    return window->id().toULongLong(nullptr, 10);
}

// Rounds each coordinate to the nearest integer: (101, 50) at a scale of 1.5 becomes (152, 75).
QPoint scaledPoint(const QPoint &point, double scale)
{
    return QPoint(qRound(point.x() * scale), qRound(point.y() * scale));
}

QSize scaledSize(const QSize &size, double scale)
{
    return QSize(qRound(size.width() * scale), qRound(size.height() * scale));
}

// The minimum size of a window at a parent width of 1280: a media file keeps the aspect of its
// previous minimum with 400 as the longer side.
QSize minimumBase(const WindowModel &window)
{
    // The sub-type is kept as text in the window, so the constant is converted before comparing.
    if (window->subType() != QString::number(kKivoSharingModuleSubTypeMediaFile))
        return kMinimumBase;
    const QSize m = window->minimumSize();
    // Without a usable previous minimum there is no aspect to keep, and the divisions below would
    // divide by zero; 400 * 225 is used instead.
    if (m.width() == 0 || m.height() == 0)
        return QSize(kMediaMinimumSide, 225);
    // Upright media: a previous minimum of 300 * 600 has a ratio of 2, so the height becomes 400
    // and the width 300 * 400 / 600 = 200.
    if (double(m.height()) / m.width() > 1.0)
        return QSize(qRound(double(m.width()) * kMediaMinimumSide / m.height()), kMediaMinimumSide);
    // Wide or square media: 600 * 300 has a ratio of 0.5, which gives 400 * 200.
    return QSize(kMediaMinimumSide, qRound(double(m.height()) / m.width() * kMediaMinimumSide));
}
} // namespace

KivoSharingModuleWindowFactory::KivoSharingModuleWindowFactory(uint moduleType, bool syncWindows, QObject *parent)
    : KivoWindowManager(2, parent)
    , d(new KivoSharingModuleWindowFactoryPrivate(this, moduleType, syncWindows))
{
    // Needed so that a WindowModel can travel as an argument of a queued signal.
    qRegisterMetaType<WindowModel>("WindowModel");
}

// Qt would drop these connections only in the QObject destructor, when this class's part is
// already gone. Ending them here stops room notices from reaching a half-destroyed factory.
KivoSharingModuleWindowFactory::~KivoSharingModuleWindowFactory()
{
    for (const QMetaObject::Connection &connection : qAsConst(d->roomConnections))
        disconnect(connection);
}

// The function is called by parseWindowParams for each module it reads, so windows parsed earlier
// keep their user data until they are parsed again. Register it before the first modules arrive.
void KivoSharingModuleWindowFactory::registerUserDataFunc(UserDataFunc func)
{
    d->userDataFunc = std::move(func);
}

// --- lifecycle -------------------------------------------------------------------------------

void KivoSharingModuleWindowFactory::initializePostEnter()
{
    KivoSharingModuleManager *modules = moduleManager();
    if (!modules) {
        emit initializeFinished(false);
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] entry");
    // The connections are made once; a second call only asks for the list again. Without this
    // check each notice would be handled twice.
    if (!d->initialized) {
        using F = KivoSharingModuleWindowFactory;
        using M = KivoSharingModuleManager;
        // Added and removed are followed even when windows are not synchronized, since
        // onAddedNotify also updates the room's sharing state. The other notices only matter to
        // windows and are connected only when these are synchronized.
        d->roomConnections.append(connect(modules, &M::added, this, &F::onAddedNotify));
        d->roomConnections.append(connect(modules, &M::removed, this, &F::onRemovedNotify));
        if (d->syncWindows) {
            d->roomConnections.append(connect(modules, &M::posChanged, this, &F::onPosChangedNotify));
            d->roomConnections.append(connect(modules, &M::sizeChanged, this, &F::onSizeChangedNotify));
            d->roomConnections.append(connect(modules, &M::zOrderChanged, this, &F::onZOrderChangedNotify));
            d->roomConnections.append(
                connect(modules, &M::visibleStateChanged, this, &F::onVisibleStateChangedNotify));
            d->roomConnections.append(connect(modules, &M::enableStateChanged, this, &F::onEnableStateChangedNotify));
            d->roomConnections.append(connect(modules, &M::windowStateChanged, this, &F::onWindowStateChangedNotify));
        }
    }
    // The reply can arrive after the factory has been deleted, so the callback holds a guarded
    // pointer instead of this.
    QPointer<KivoSharingModuleWindowFactory> guard(this);
    const bool sent = modules->getSharingModuleList(d->moduleType, [guard](int error, QList<QVariantMap> list) {
        if (guard)
            guard->onModuleList(error, list);
    });
    d->initialModules.clear();
    // Until the list reply arrives, notices act directly on the windows. onModuleList clears this
    // flag when there is a list to merge.
    d->syncApplied = true;
    if (!sent)
        emit initializeFinished(false);
    // Set even when the list request was not sent: the connections above exist by now, and another
    // call must not add them again.
    d->initialized = true;
}

// Only a successful reply with synchronized windows stores the list and opens the phase in which
// notices edit it. After an error syncApplied stays true, so applySync returns at once and the
// present windows are left alone.
void KivoSharingModuleWindowFactory::onModuleList(int errorCode, const QList<QVariantMap> &modules)
{
    KIVO_LOG(kModule, "[%s][%s] [initializePostEnter] type: %u, error code: %d. size of window list: %u", d->moduleType,
             errorCode, uint(modules.size()));
    if (errorCode != 0) {
        KIVO_LOG(kModule, "[%s][%s] [initializePostEnter] fail to getSharingModuleList code: %d", errorCode);
    } else if (d->syncWindows) {
        d->initialModules = modules.toVector();
        d->syncApplied = false;
    }
    // Emitted after the list is stored, so a slot may call applySync directly.
    emit initializeFinished(errorCode == 0);
}

bool KivoSharingModuleWindowFactory::isInitialized() const
{
    return d->initialized;
}

// Merges the stored list into the windows. With windows 3 and 7 here and modules 7 and 9 in the
// list, 7 is updated, 9 is added and 3 is removed. A second call does nothing until a new list has
// arrived.
void KivoSharingModuleWindowFactory::applySync()
{
    if (d->syncApplied)
        return;
    // Taken before anything is added, so it names just the windows that existed before the merge;
    // those the list does not name are removed below.
    const QList<WindowModel> snapshot = windowModels();
    KIVO_LOG(kModule, "[%s][%s] remote window list size: %d, current window list: %d", int(d->initialModules.size()),
             int(snapshot.size()));
    if (d->initialModules.isEmpty() && snapshot.isEmpty()) {
        d->syncApplied = true;
        return;
    }
    QVector<WindowModel> models;
    for (const QVariantMap &params : qAsConst(d->initialModules)) {
        // An entry without a module id yields a null model and is skipped. A window whose module
        // appears only in such an entry counts as unknown to the room and is removed.
        if (const WindowModel model = parseWindowParams(params))
            models.append(model);
    }
    // Sequence 0 marks windows that do not answer a create request of this client.
    for (const WindowModel &model : qAsConst(models))
        addOrUpdateWindow(model, 0);
    // Windows the room no longer names go, in ascending order of their id text.
    QStringList localOnly;
    for (const WindowModel &window : snapshot)
        localOnly.append(window->id());
    for (const WindowModel &model : qAsConst(models))
        localOnly.removeAll(model->id());
    // The ids are compared as text, so "10" comes before "9". The order decides in which sequence
    // windowRemoved is emitted.
    std::sort(localOnly.begin(), localOnly.end());
    for (const QString &id : qAsConst(localOnly)) {
        if (const WindowModel removed = removeWindow(id, false)) {
            disconnect(removed.data(), nullptr, this, nullptr);
            emit windowRemoved(0, removed->userData().toString(), removed);
        }
    }
    d->syncApplied = true;
    // Done after the merge, because the new windows have not yet received the parent's bounding
    // rectangle and minimum size, and filling windows have not yet been fitted to the area.
    for (const WindowModel &window : windowModels())
        refreshWindowGeometry(window);
}

// Returns the factory to the state before initializePostEnter, which may then be called again.
// Replies to destroy requests still under way find an empty pending set, so they do not start the
// retry timer again.
void KivoSharingModuleWindowFactory::uninitialize()
{
    if (d->initialized && moduleManager()) {
        for (const QMetaObject::Connection &connection : qAsConst(d->roomConnections))
            disconnect(connection);
        d->roomConnections.clear();
    }
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Sequences noted by cancelCreateRequest are forgotten, so a create reply that arrives after
    // this point is treated as not cancelled.
    d->cancelledSeqs.clear();
    d->pendingDestroyIds.clear();
    if (d->retryTimerId != 0) {
        killTimer(d->retryTimerId);
        d->retryTimerId = 0;
    }
    // Whatever becomes of the windows now (their views close them) is no request to the room.
    for (const WindowModel &window : windowModels()) {
        if (window)
            disconnect(window.data(), nullptr, this, nullptr);
    }
    removeAllWindows(false);
    d->syncApplied = true;
    d->initialized = false;
}

// --- windows from module parameters ----------------------------------------------------------

WindowModel KivoSharingModuleWindowFactory::parseWindowParams(const QVariantMap &params) const
{
    // Builds a detached model that only carries the values; addOrUpdateWindow copies them into the
    // window held by the manager. The module id is the one required key, and its absence gives a
    // null model. Other missing keys fall back to the defaults used below, such as sub-type 0.
    if (!params.contains(kKivoSharingModuleId)) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] invalid inited params");
        return WindowModel();
    }
    const quint64 id = params.value(kKivoSharingModuleId).toULongLong();
    const uint subType = params.value(kKivoSharingModuleSubType).toUInt();
    const QPoint pos = params.value(kKivoSharingModulePosition).toPoint();
    const QSize size = params.value(kKivoSharingModuleSize).toSize();
    const QString text = QStringLiteral("window id: %1, subtype: %2, pos: (%3, %4), size: (%5 * %6)")
                             .arg(id)
                             .arg(subType)
                             .arg(pos.x())
                             .arg(pos.y())
                             .arg(size.width())
                             .arg(size.height());
    KIVO_LOG(kModule, "[%s][%s] %s", text.toUtf8().constData());
    WindowModel model(new KivoWindowModel(QString::number(id)));
    model->setSubType(QString::number(subType));
    model->setWindowState(params.value(kKivoSharingModuleWindowState).toInt(), false);
    // Parameters hold room coordinates: with an offset of (0, 40), a module at (100, 50) gets a
    // window at (100, 90).
    model->setPos(pos + d->windowOffset, false);
    model->setSize(size, false);
    model->setAnimationEnabled(false);
    // A module that does not say otherwise is shown and takes input, as the room's module model
    // reads it: the modules this client creates carry neither key.
    model->setEnabled(params.value(kKivoSharingModuleEnable, true).toBool(), false);
    model->setVisible(params.value(kKivoSharingModuleVisible, true).toBool(), false);
    model->setZOrder(int(params.value(kKivoSharingModuleZOrder).toUInt()), false);
    model->setTitle(params.value(kKivoSharingModuleTitle).toString());
    // queryWindowOfUser compares this value with a user id, so the registered function must return
    // that id for lookups by user to work. Without a function the data is an empty string.
    model->setUserData(d->userDataFunc ? d->userDataFunc(subType, params) : QString());
    return model;
}

// True only when a new window was made. False covers three cases: windows are not synchronized,
// the parameters have no id, or the window already existed and was merely updated.
bool KivoSharingModuleWindowFactory::addWindowInner(const QVariantMap &params, uint seq)
{
    if (!d->syncWindows)
        return false;
    const WindowModel model = parseWindowParams(params);
    return model && addOrUpdateWindow(model, seq);
}

bool KivoSharingModuleWindowFactory::addOrUpdateWindow(WindowModel model, uint seq)
{
    // Must be asked before addWindow, after which the id would be found in either case. The answer
    // chooses between windowAdded and windowUpdated and is the inverse of the return value.
    const bool existed = !queryWindowModel(model->id()).isNull();
    const WindowModel window = addWindow(model->id(), model->pos(), model->size(), false);
    window->setSubType(model->subType());
    window->setAnimationEnabled(model->isAnimationEnabled());
    // The setters that take a flag get false here, as in the other places of this file that write
    // room values or roll back a user change. Keep this when adding a property.
    window->setWindowState(model->windowState(), false);
    window->setPos(model->pos(), false);
    window->setSize(model->size(), false);
    window->setEnabled(model->isEnabled(), false);
    window->setVisible(model->isVisible(), false);
    window->setZOrder(model->zOrder(), false);
    window->setTitle(model->title());
    window->setUserData(model->userData());
    // Connected again for an existing window too, which is why connectWindow first drops the old
    // handlers.
    connectWindow(window);
    if (existed)
        emit windowUpdated(window);
    else
        emit windowAdded(seq, window);
    return !existed;
}

void KivoSharingModuleWindowFactory::connectWindow(WindowModel window)
{
    if (!window) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] window is null");
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] window id: %llu", (unsigned long long)windowModuleId(window));
    // A window reconfigured by a second add keeps exactly one set of handlers.
    disconnect(window.data(), nullptr, this, nullptr);
    // The handlers hold a weak reference. A strong one captured in a connection of the window
    // itself would keep the window alive for as long as the connection exists.
    const WeakWindow weak = window.toWeakRef();
    KivoWindowModel *model = window.data();
    connect(model, &KivoWindowModel::closed, this, [this, weak]() { connectWindowClosed(weak); });
    // The drag signals are used for position and size, so these two handlers answer to dragging
    // and not to geometry set by setParentWindowSize or by room notices.
    connect(model, &KivoWindowModel::dragMoved, this,
            [this, weak](const QPoint &newPos, const QPoint &oldPos, bool unchanged) {
        connectWindowPosChanged(weak, newPos, oldPos, unchanged);
    });
    connect(model, &KivoWindowModel::dragResized, this,
            [this, weak](const QSize &size) { connectWindowSizeChanged(weak, size); });
    connect(model, &KivoWindowModel::zOrderChanged, this,
            [this, weak](int newZ, int oldZ) { connectWindowZOrderChanged(weak, newZ, oldZ); });
    connect(model, &KivoWindowModel::visibleChanged, this,
            [this, weak](bool visible) { connectWindowVisibleChanged(weak, visible); });
    connect(model, &KivoWindowModel::enableChanged, this,
            [this, weak](bool enabled) { connectWindowEnableChanged(weak, enabled); });
    connect(model, &KivoWindowModel::windowStateChanged, this,
            [this, weak](int newState, int oldState) { connectWindowStateChanged(weak, newState, oldState); });
}

// --- the user's changes go to the room --------------------------------------------------------

void KivoSharingModuleWindowFactory::connectWindowClosed(const WeakWindow &weak)
{
    const WindowModel window = weak.toStrongRef();
    if (!window || !moduleManager())
        return;
    const quint64 id = windowModuleId(window);
    KIVO_LOG(kModule, "[%s][%s] [connectWindowClosed] window id: %llu", (unsigned long long)id);
    // The destroy is forced because the user has already closed the window: a failed request is
    // repeated by the timer instead of being reported. Without a module manager nothing is queued
    // here.
    forceDestroySharingModule(id);
}

void KivoSharingModuleWindowFactory::connectWindowPosChanged(const WeakWindow &weak, const QPoint &newPos,
                                                             const QPoint &oldPos, bool unchanged)
{
    // A drag that ends where it began needs no request to the room.
    if (unchanged)
        return;
    const WindowModel window = weak.toStrongRef();
    KivoSharingModuleManager *modules = moduleManager();
    if (!window || !modules)
        return;
    const quint64 id = windowModuleId(window);
    KIVO_LOG(kModule, "[%s][%s] [connectWindowPosChanged] window id:%llu, pos:(%d, %d)", (unsigned long long)id,
             newPos.x(), newPos.y());
    QPointer<KivoSharingModuleWindowFactory> guard(this);
    // The room gets its own coordinates: a window dropped at (120, 140) with an offset of (20, 40)
    // is sent as (100, 100). On an error the position in the reply is converted back the same way.
    // The factory is guarded here because the callback reads its offset; the window may also be
    // gone by then.
    const bool sent = modules->move(id, newPos - d->windowOffset, [guard, weak](uint, int error, quint64, QVariant value) {
        const WindowModel target = weak.toStrongRef();
        if (error != 0 && target && guard)
            target->setPos(value.toPoint() + guard->d->windowOffset, false);
    });
    // If the request was not sent, no reply will correct the window, so the old position is
    // restored now. It is already in window coordinates and needs no offset.
    if (!sent)
        window->setPos(oldPos, false);
}

void KivoSharingModuleWindowFactory::connectWindowSizeChanged(const WeakWindow &weak, const QSize &size)
{
    const WindowModel window = weak.toStrongRef();
    KivoSharingModuleManager *modules = moduleManager();
    if (!window || !modules)
        return;
    const quint64 id = windowModuleId(window);
    KIVO_LOG(kModule, "[%s][%s] [connectWindowSizeChanged] window id: %llu, size:(%d * %d)", (unsigned long long)id,
             size.width(), size.height());
    // On an error reply the size it carries replaces the dragged one. Sizes are the same in the
    // room and in the window, so the callback needs only the weak window and not the factory.
    modules->resize(id, size, [weak](uint, int error, quint64, QVariant value) {
        const WindowModel target = weak.toStrongRef();
        if (error != 0 && target)
            target->setSize(value.toSize(), false);
    });
}

void KivoSharingModuleWindowFactory::connectWindowZOrderChanged(const WeakWindow &weak, int newZ, int oldZ)
{
    const WindowModel window = weak.toStrongRef();
    KivoSharingModuleManager *modules = moduleManager();
    if (!window || !modules)
        return;
    const quint64 id = windowModuleId(window);
    KIVO_LOG(kModule, "[%s][%s] [connectWindowZOrderChanged] window id:%llu, zOrder:%d", (unsigned long long)id, newZ);
    // The room counts the order as unsigned and the window as int, so the value is cast on the way
    // out and again when a refused change is rolled back.
    const bool sent = modules->setZOrder(id, uint(newZ), [weak](uint, int error, quint64, QVariant value) {
        const WindowModel target = weak.toStrongRef();
        if (error != 0 && target)
            target->setZOrder(int(value.toUInt()), false);
    });
    if (!sent)
        window->setZOrder(oldZ, false);
}

void KivoSharingModuleWindowFactory::connectWindowVisibleChanged(const WeakWindow &weak, bool visible)
{
    const WindowModel window = weak.toStrongRef();
    KivoSharingModuleManager *modules = moduleManager();
    if (!window || !modules)
        return;
    KIVO_LOG(kModule, "[%s][%s] [connectWindowVisibleChanged] window id: %s, visible: %s",
             window->id().toUtf8().constData(), flagText(visible));
    const bool sent = modules->setVisible(windowModuleId(window), visible,
                                          [weak](uint, int error, quint64, QVariant value) {
        const WindowModel target = weak.toStrongRef();
        if (error != 0 && target)
            target->setVisible(value.toBool(), false);
    });
    // The signal carries only the new flag; as it is a bool, its inverse is the state to return
    // to.
    if (!sent)
        window->setVisible(!visible, false);
}

void KivoSharingModuleWindowFactory::connectWindowEnableChanged(const WeakWindow &weak, bool enabled)
{
    const WindowModel window = weak.toStrongRef();
    KivoSharingModuleManager *modules = moduleManager();
    if (!window || !modules)
        return;
    const quint64 id = windowModuleId(window);
    KIVO_LOG(kModule, "[%s][%s] [connectWindowEnableChanged] window id: %llu, enable: %s", (unsigned long long)id,
             flagText(enabled));
    // An error reply brings the flag to restore. When the request was not sent, the inverse of the
    // new flag is restored below, as there will be no reply.
    const bool sent = modules->setEnable(id, enabled, [weak](uint, int error, quint64, QVariant value) {
        const WindowModel target = weak.toStrongRef();
        if (error != 0 && target)
            target->setEnabled(value.toBool(), false);
    });
    if (!sent)
        window->setEnabled(!enabled, false);
}

void KivoSharingModuleWindowFactory::connectWindowStateChanged(const WeakWindow &weak, int newState, int oldState)
{
    const WindowModel window = weak.toStrongRef();
    KivoSharingModuleManager *modules = moduleManager();
    if (!window || !modules)
        return;
    // Done before the request, so that a window entering a filling state takes the parent area at
    // once and does not wait for the room.
    refreshWindowGeometry(window);
    const quint64 id = windowModuleId(window);
    KIVO_LOG(kModule, "[%s][%s] [connectWindowStateChanged] window id: %llu, state: %d", (unsigned long long)id,
             newState);
    const bool sent = modules->setWindowState(id, newState, [weak](uint, int error, quint64, QVariant value) {
        const WindowModel target = weak.toStrongRef();
        if (error != 0 && target)
            target->setWindowState(value.toInt(), false);
    });
    if (!sent)
        window->setWindowState(oldState, false);
}

// --- the room's changes go to the windows -----------------------------------------------------

void KivoSharingModuleWindowFactory::onAddedNotify(quint64 moduleId, const QVariantMap &params)
{
    // Notices of other module types are ignored. A notice without a type is accepted.
    if (params.contains(kKivoSharingModuleType) && params.value(kKivoSharingModuleType).toUInt() != d->moduleType)
        return;
    if (!d->syncApplied) {
        KIVO_LOG(kModule, "[%s][%s] not apply sync yet, so add: %llu to init params list", (unsigned long long)moduleId);
        // Between the list reply and applySync the new module joins the stored list, and applySync
        // creates its window together with the others.
        d->initialModules.append(params);
        return;
    }
    KIVO_LOG(kModule,
             "[%s][%s] new sharing module: %llu add notify later then current sharing module changed, regard as "
             "SHARING state",
             (unsigned long long)moduleId);
    // The sharing state is set before the window is added, so slots of windowAdded already find
    // the room sharing. The signal goes out only if setSharingState returns true. This also runs
    // when windows are not synchronized, in which case addWindowInner then returns false.
    if (const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom()) {
        if (room->setSharingState(true)) {
            KIVO_LOG(kModule, "[%s][%s] sharing state is changed");
            emit room->sharingStateChangedByRemote(true);
        }
    }
    const bool added = addWindowInner(params, 0);
    KIVO_LOG(kModule, "[%s][%s] add window result: %s", flagText(added));
}

void KivoSharingModuleWindowFactory::onRemovedNotify(quint64 moduleId)
{
    if (d->syncApplied) {
        const QString id = QString::number(moduleId);
        // The window may already be gone, for instance because onDestroyReply removed it first.
        // Returning here avoids announcing the removal again.
        if (!queryWindowModel(id))
            return;
        KIVO_LOG(kModule, "[%s][%s] window id: %llu.", (unsigned long long)moduleId);
        if (const WindowModel removed = removeWindow(id, false)) {
            // The window's module is gone: the view closing the window asks the room nothing.
            disconnect(removed.data(), nullptr, this, nullptr);
            emit windowRemoved(0, removed->userData().toString(), removed);
        }
        return;
    }
    // The index advances only when nothing was removed, since removeAt moves the next entry into
    // its place. With ids 5, 5, 8 and a notice for 5, both entries go and 8 remains.
    for (int i = 0; i < d->initialModules.size();) {
        if (d->initialModules.at(i).value(kKivoSharingModuleId).toULongLong() == moduleId) {
            KIVO_LOG(kModule, "[%s][%s] not apply sync yet, so remove: %llu from init params list",
                     (unsigned long long)moduleId);
            d->initialModules.removeAt(i);
        } else {
            ++i;
        }
    }
}

WindowModel KivoSharingModuleWindowFactory::checkIfWindowAvailable(quint64 moduleId, const QString &key,
                                                                   const QVariant &value)
{
    // Shared first step of the change notices. After applySync it returns the window to change, or
    // null for an unknown module. Before that it writes the value into the stored parameters and
    // returns null, so the caller stops and applySync applies the value later.
    if (d->syncApplied)
        return queryWindowModel(QString::number(moduleId));
    // The loop variable is a reference because the stored entry itself has to change. Only the
    // first entry with the id is updated, and an unknown id leaves the list as it was.
    for (QVariantMap &params : d->initialModules) {
        if (params.value(kKivoSharingModuleId).toULongLong() != moduleId)
            continue;
        KIVO_LOG(kModule, "[%s][%s] not apply sync yet, so modify init params list, window id: %llu, type name: %s",
                 (unsigned long long)moduleId, value.typeName());
        params.insert(key, value);
        break;
    }
    return WindowModel();
}

void KivoSharingModuleWindowFactory::onPosChangedNotify(quint64 moduleId, SharingModuleModel, const QPoint &pos)
{
    // The stored list receives the position in room coordinates. The offset is added only when a
    // window is written, here or later in parseWindowParams, and so is applied just once.
    const WindowModel window = checkIfWindowAvailable(moduleId, kKivoSharingModulePosition, QVariant(pos));
    if (!window)
        return;
    KIVO_LOG(kModule, "[%s][%s] window id: %llu, pos: (%d, %d).", (unsigned long long)moduleId, pos.x(), pos.y());
    window->setPos(pos + d->windowOffset, false);
}

void KivoSharingModuleWindowFactory::onSizeChangedNotify(quint64 moduleId, SharingModuleModel, const QSize &size)
{
    const WindowModel window = checkIfWindowAvailable(moduleId, kKivoSharingModuleSize, QVariant(size));
    if (!window)
        return;
    KIVO_LOG(kModule, "[%s][%s] window id: %llu, size: (%d * %d).", (unsigned long long)moduleId, size.width(),
             size.height());
    window->setSize(size, false);
}

void KivoSharingModuleWindowFactory::onZOrderChangedNotify(quint64 moduleId, SharingModuleModel, uint zOrder)
{
    // Stored as uint, the type parseWindowParams reads back with toUInt before it casts to int.
    const WindowModel window = checkIfWindowAvailable(moduleId, kKivoSharingModuleZOrder, QVariant(zOrder));
    if (!window)
        return;
    KIVO_LOG(kModule, "[%s][%s] window id: %llu, zOrder: %u.", (unsigned long long)moduleId, zOrder);
    window->setZOrder(int(zOrder), false);
}

void KivoSharingModuleWindowFactory::onVisibleStateChangedNotify(quint64 moduleId, SharingModuleModel, bool visible)
{
    const WindowModel window = checkIfWindowAvailable(moduleId, kKivoSharingModuleVisible, QVariant(visible));
    if (!window)
        return;
    KIVO_LOG(kModule, "[%s][%s] window id: %llu, visible: %s.", (unsigned long long)moduleId, flagText(visible));
    window->setVisible(visible, false);
}

void KivoSharingModuleWindowFactory::onEnableStateChangedNotify(quint64 moduleId, SharingModuleModel, bool enable)
{
    const WindowModel window = checkIfWindowAvailable(moduleId, kKivoSharingModuleEnable, QVariant(enable));
    if (!window)
        return;
    KIVO_LOG(kModule, "[%s][%s] window id: %llu, enable: %s.", (unsigned long long)moduleId, flagText(enable));
    window->setEnabled(enable, false);
}

void KivoSharingModuleWindowFactory::onWindowStateChangedNotify(quint64 moduleId, SharingModuleModel, int state)
{
    const WindowModel window = checkIfWindowAvailable(moduleId, kKivoSharingModuleWindowState, QVariant(state));
    if (!window)
        return;
    KIVO_LOG(kModule, "[%s][%s] id:%llu, window state:%d.", (unsigned long long)moduleId, state);
    window->setWindowState(state, false);
    // Must follow setWindowState: the state decides whether the geometry pass makes the window
    // fill the parent area.
    refreshWindowGeometry(window);
}

// --- creation ----------------------------------------------------------------------------------

uint KivoSharingModuleWindowFactory::createSharingModule(const QString &sharingUserId, QVariantMap &params,
                                                         int deleteFlag, int uniqueFlag, ModuleWindowCallback callback)
{
    KivoSharingModuleManager *modules = moduleManager();
    if (!modules)
        return kNoRoomSeq;
    // The caller's map is changed in place: it receives this factory's module type, replacing any
    // type already there, and possibly the shifted position below.
    params.insert(kKivoSharingModuleType, d->moduleType);
    const uint subType = params.value(kKivoSharingModuleSubType).toUInt();
    const QPoint pos = params.value(kKivoSharingModulePosition).toPoint();
    const bool hasSize = params.contains(kKivoSharingModuleSize);
    const QSize size = hasSize ? params.value(kKivoSharingModuleSize).toSize() : QSize(0, 0);
    // The position is converted to room coordinates only when a size is given as well; otherwise
    // it is passed on as it came. With an offset of (20, 40), (120, 140) becomes (100, 100).
    if (params.contains(kKivoSharingModulePosition) && hasSize)
        params.insert(kKivoSharingModulePosition, pos - d->windowOffset);
    KIVO_LOG(kModule,
             "[%s][%s] sharing user id: %s, geometry: (%d, %d) (%d * %d), delete flag: %d, unique flag: %d",
             sharingUserId.toUtf8().constData(), pos.x(), pos.y(), size.width(), size.height(), deleteFlag, uniqueFlag);
    QPointer<KivoSharingModuleWindowFactory> guard(this);
    // The returned sequence number is what cancelCreateRequest expects. If the factory is deleted
    // before the reply, the callback is not run.
    return modules->create(params, deleteFlag, uniqueFlag,
                           [guard, subType, callback](uint seq, int error, quint64 id, QVariant value) {
        if (guard)
            guard->onCreateReply(seq, error, id, value, subType, callback);
    });
}

void KivoSharingModuleWindowFactory::onCreateReply(uint seq, int errorCode, quint64 moduleId, const QVariant &value,
                                                   uint subType, const ModuleWindowCallback &callback)
{
    KIVO_LOG(kModule, "[%s][%s] [createSharingModule] seq: %u, errorcode: %d, id: %llu, subtype: %u", seq, errorCode,
             (unsigned long long)moduleId, subType);
    // Looked up before the error check, so that the noted sequence is used up whether the request
    // succeeded or failed.
    const bool cancelled = d->cancelledSeqs.removeAll(seq) > 0;
    if (cancelled)
        KIVO_LOG(kModule, "[%s][%s] [createSharingModule] find out cancel request: %u", seq);
    // A failure reaches the callback with null models, but a cancelled request stays silent
    // because its caller has given up on it.
    if (errorCode != 0) {
        if (cancelled)
            KIVO_LOG(kModule, "[%s][%s] [createSharingModule] error but already cancel~ so...ignore");
        else if (callback)
            callback(seq, errorCode, moduleId, SharingModuleModel(), WindowModel());
        return;
    }
    if (cancelled) {
        KIVO_LOG(kModule, "[%s][%s] [createSharingModule] cancel this request, try destroy this module %llu",
                 (unsigned long long)moduleId);
        // The room created the module although the request was cancelled, so it has to be
        // destroyed there. No window is added and the callback is not run.
        forceDestroySharingModule(moduleId);
        return;
    }
    // False also covers a window that the room's added notice has already made; it is then only
    // updated, and the callback below still receives it. If windows are not synchronized, no
    // window is added here.
    if (!addWindowInner(value.toMap(), seq))
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] [createSharingModule] addWindowInner failed");
    if (callback)
        callback(seq, 0, moduleId, querySharingModule(moduleId), queryWindowModel(QString::number(moduleId)));
}

// Only notes the sequence; the request itself goes on, and onCreateReply deals with the result. A
// sequence of 0 is ignored, and a second cancel of the same sequence changes nothing. The note
// stays until the reply arrives or uninitialize clears it.
void KivoSharingModuleWindowFactory::cancelCreateRequest(uint seq)
{
    if (seq == 0)
        return;
    KIVO_LOG(kModule, "[%s][%s] ### try cancel request: %d", int(seq));
    if (d->cancelledSeqs.contains(seq)) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] ### already cancel, abort");
        return;
    }
    d->cancelledSeqs.append(seq);
}

// --- destruction -------------------------------------------------------------------------------

uint KivoSharingModuleWindowFactory::destroySharingModule(quint64 moduleId, bool force, ModuleWindowCallback callback)
{
    KIVO_LOG(kModule, "[%s][%s] try destroy module id: %llu, force: %d", (unsigned long long)moduleId, int(force));
    if (force) {
        // While a forced destroy of this module is pending, another one sends nothing and returns
        // 0, because the timer already repeats the request.
        if (d->pendingDestroyIds.count(moduleId) != 0)
            return 0;
        KIVO_LOG(kModule, "[%s][%s] push module id: %llu to force pending list", (unsigned long long)moduleId);
        // Must happen before destroyWindowInner, which recognizes a forced request by the presence
        // of the id in this set. The callback is run only for requests that are not forced.
        d->pendingDestroyIds.insert(moduleId);
    }
    return destroyWindowInner(moduleId, std::move(callback));
}

// False does not mean that the destroy was given up: the module may already be pending, or there
// may be no module manager now, and in both cases the timer tries again.
bool KivoSharingModuleWindowFactory::forceDestroySharingModule(quint64 moduleId)
{
    KIVO_LOG(kModule, "[%s][%s] force destroy: %llu", (unsigned long long)moduleId);
    return destroySharingModule(moduleId, true, nullptr) != 0;
}

uint KivoSharingModuleWindowFactory::destroyWindowInner(quint64 moduleId, ModuleWindowCallback callback)
{
    // Decided by the pending set and not by the caller, so an ordinary request for a module that
    // is already pending is treated as forced too. The answer is captured for the reply, by which
    // time an earlier reply may have removed the id.
    const bool forced = d->pendingDestroyIds.count(moduleId) != 0;
    // The timer is started before the manager is looked up. A forced destroy therefore remains
    // scheduled even when no request can be sent now.
    if (forced)
        checkIfPendingDestroy();
    KivoSharingModuleManager *modules = moduleManager();
    if (!modules) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] room service is not available");
        return 0;
    }
    QPointer<KivoSharingModuleWindowFactory> guard(this);
    return modules->destroy(moduleId, [guard, forced, callback](uint seq, int error, quint64 id, QVariant) {
        if (guard)
            guard->onDestroyReply(seq, error, id, forced, callback);
    });
}

void KivoSharingModuleWindowFactory::onDestroyReply(uint seq, int errorCode, quint64 moduleId, bool forced,
                                                    const ModuleWindowCallback &callback)
{
    // "Already gone" counts as done.
    if (errorCode != 0 && errorCode != kKivoErrorModuleGone) {
        // A failed forced request keeps its id in the pending set, and the timer sends it again. A
        // failed ordinary request is reported to its caller once and not repeated.
        if (forced) {
            KIVO_LOG(kModule,
                     "[%s][%s] [destroyWindowInner] destroy callback is failed, seq: %u, keep force to destroy: %llu",
                     seq, (unsigned long long)moduleId);
            checkIfPendingDestroy();
        } else {
            KIVO_LOG(kModule, "[%s][%s] [destroyWindowInner] seq: %u, destroy %llu callback, error: %u", seq,
                     (unsigned long long)moduleId, uint(errorCode));
            if (callback)
                callback(seq, errorCode, moduleId, SharingModuleModel(), WindowModel());
        }
        return;
    }
    if (forced) {
        KIVO_LOG(kModule,
                 "[%s][%s] [destroyWindowInner] destroy callback succeed, seq: %u, remove from force destroy list: %llu",
                 seq, (unsigned long long)moduleId);
        // Repeated requests can bring several replies for one module; erasing an id that is
        // already gone does nothing.
        d->pendingDestroyIds.erase(moduleId);
    }
    // Null when there was no such window, for example because the room's removed notice came
    // first.
    const WindowModel removed = removeWindow(QString::number(moduleId), false);
    if (removed)
        disconnect(removed.data(), nullptr, this, nullptr);
    if (forced) {
        // Stops the timer if this was the last pending id.
        checkIfPendingDestroy();
    } else {
        KIVO_LOG(kModule, "[%s][%s] [destroyWindowInner] seq: %u, destroy %llu callback, error: %u", seq,
                 (unsigned long long)moduleId, uint(errorCode));
        if (callback)
            callback(seq, errorCode, moduleId, SharingModuleModel(), d->syncWindows ? removed : WindowModel());
    }
    // Only a plain success is announced, not a module that was already gone. The window can be
    // null here, and the user data is then an empty string, so slots must accept both.
    if (errorCode == 0 && d->syncWindows)
        emit windowRemoved(seq, removed ? removed->userData().toString() : QString(), removed);
}

// Makes the timer match the pending set: it is stopped when the set is empty and started when ids
// wait and no timer runs. Repeated calls are harmless, as there is at most one retry timer. Call
// it after changing the set.
void KivoSharingModuleWindowFactory::checkIfPendingDestroy()
{
    if (d->pendingDestroyIds.empty() && d->retryTimerId > 0) {
        killTimer(d->retryTimerId);
        d->retryTimerId = 0;
        return;
    }
    if (!moduleManager())
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] room service is not avialable, but still check");
    if (d->pendingDestroyIds.empty() || d->retryTimerId != 0)
        return;
    d->retryTimerId = startTimer(kivoScaledMs(kRetryIntervalMs), Qt::CoarseTimer);
}

void KivoSharingModuleWindowFactory::timerEvent(QTimerEvent *event)
{
    // Other timers belong to the base class. The id check matters because a timer id of 0 means
    // that no retry timer is running.
    if (d->retryTimerId == 0 || event->timerId() != d->retryTimerId) {
        KivoWindowManager::timerEvent(event);
        return;
    }
    // Iterates over a copy, because a reply to a request sent in the loop may erase its id from
    // the set and would invalidate the iterator.
    const std::set<quint64> ids = d->pendingDestroyIds;
    for (quint64 id : ids) {
        KIVO_LOG(kModule, "[%s][%s] try destroy: %llu again", (unsigned long long)id);
        // The id is still in the set, so the request counts as forced again. The timer keeps
        // firing until onDestroyReply has removed the last id.
        destroyWindowInner(id, nullptr);
    }
}

// --- queries -----------------------------------------------------------------------------------

SharingModuleModel KivoSharingModuleWindowFactory::querySharingModule(const QString &moduleId) const
{
    bool ok = false;
    const quint64 id = moduleId.toULongLong(&ok, 10);
    // A text that is not a decimal number gives a null model instead of a lookup of module 0.
    return ok ? querySharingModule(id) : SharingModuleModel();
}

SharingModuleModel KivoSharingModuleWindowFactory::querySharingModule(quint64 moduleId) const
{
    KivoSharingModuleManager *modules = moduleManager();
    return modules ? modules->queryModule(moduleId) : SharingModuleModel();
}

// Returns the first window whose user data equals the user id and whose sub-type matches, or null.
// If a user has several windows of one sub-type, the order of windowModels decides.
WindowModel KivoSharingModuleWindowFactory::queryWindowOfUser(const QString &userId, uint subType) const
{
    const QString type = QString::number(subType);
    for (const WindowModel &window : windowModels()) {
        if (window && window->userData().toString() == userId && window->subType() == type)
            return window;
    }
    return WindowModel();
}

// The search goes through the windows, so a module that has no window here is not found even if
// the room has it.
SharingModuleModel KivoSharingModuleWindowFactory::querySharingModuleOfUser(const QString &userId, uint subType) const
{
    const WindowModel window = queryWindowOfUser(userId, subType);
    return window ? querySharingModule(window->id()) : SharingModuleModel();
}

// --- geometry ----------------------------------------------------------------------------------

void KivoSharingModuleWindowFactory::setWindowOffset(QPoint offset)
{
    // Affects only later conversions between room and window coordinates; windows that already
    // exist are not moved.
    d->windowOffset = offset;
}

QPoint KivoSharingModuleWindowFactory::windowOffset() const
{
    return d->windowOffset;
}

void KivoSharingModuleWindowFactory::setParentWindowSize(QSize size, QRect area, QPoint point)
{
    KivoSharingModuleManager *modules = moduleManager();
    if (!modules)
        return;
    // Kept for refreshWindowGeometry, which repeats this call with the same area and point.
    d->parentArea = area;
    d->parentOffset = point;
    // Must be read before the new size is stored, as the scale is the ratio of the two. The first
    // call finds no previous size and so only records the new one.
    const QPair<bool, QSize> previous = modules->queryParentWindowSize(0);
    KIVO_LOG(kModule, "[%s][%s] parent size:(%d, %d), old parent size(%s,%d,%d)", size.width(), size.height(),
             flagText(previous.first), previous.second.width(), previous.second.height());
    modules->setParentWindowSize(0, size);
    if (!previous.first)
        return;
    // Without a previous width there is nothing to scale from: the windows stay.
    if (previous.second.width() <= 0)
        return;
    // Both axes follow the width ratio, so windows keep their aspect. From 1280 to 1920 the scale
    // is 1.5, and a window of 320 * 180 at (100, 40) becomes 480 * 270 at (150, 60). The height of
    // the parent plays no part.
    const double scale = double(size.width()) / double(previous.second.width());
    // Computed in 64 bits, since the product of two int sides could overflow.
    const qint64 newArea = qint64(area.width()) * area.height();
    // Taken from the full width and not from the change, so repeated calls do not let the minimum
    // drift: at 1920 the factor is 1.5 however that width was reached.
    const double minimumFactor = size.width() / kMinimumBaseParentWidth;
    const QString screenSubType = QString::number(kKivoSharingModuleSubTypeScreen);
    for (const WindowModel &window : windowModels()) {
        // Shared screens keep their geometry.
        if (window->subType() == screenSubType)
            continue;
        const QRect bounding = window->boundingRect();
        const qint64 windowArea = qint64(bounding.width()) * bounding.height();
        // In window states 2 and 4 the window takes the whole area; in the others its own position
        // and size are scaled.
        const bool fills = window->windowState() == 2 || window->windowState() == 4;
        const QPoint targetPos = fills ? area.topLeft() : scaledPoint(window->pos(), scale);
        const QSize targetSize = fills ? area.size() : scaledSize(window->size(), scale);
        // Scaled for filling windows too, so that the geometry they return to still fits the new
        // parent size.
        window->setRestoredPos(scaledPoint(window->restoredPos(), scale));
        window->setRestoredSize(scaledSize(window->restoredSize(), scale));
        // A growing area is set before the size changes, a shrinking one after it.
        if (windowArea < newArea) {
            window->setBoundingRect(area);
            window->setPos(targetPos, false);
        }
        const QSize base = minimumBase(window);
        // Set before the size, so that the old minimum does not hold for the new size. The result
        // is cut and not rounded: at a width of 1000 the factor is 0.78125, and 320 * 180 becomes
        // 250 * 140.
        window->setMinimumSize(QSize(int(base.width() * minimumFactor), int(base.height() * minimumFactor)));
        window->setSize(targetSize, false);
        // The same comparison as above with the opposite result, so the bounding rectangle and
        // position are set exactly once for each window. Equal areas take this path.
        if (windowArea >= newArea) {
            window->setBoundingRect(area);
            window->setPos(targetPos, false);
        }
    }
}

// Repeats setParentWindowSize with the stored size of the window's parent and the last area. This
// goes over the other windows as well, except shared screens. If the size equals the stored one
// the scale is 1: ordinary windows keep their place, while bounding rectangles, minimum sizes and
// filling windows are set again.
void KivoSharingModuleWindowFactory::refreshWindowGeometry(WindowModel window)
{
    KivoSharingModuleManager *modules = moduleManager();
    if (!modules || !window)
        return;
    const QPair<uint, QSize> parent = modules->queryParentWindowSizeByModuleId(windowModuleId(window));
    setParentWindowSize(parent.second, d->parentArea, d->parentOffset);
}
