/*
 * Keeps the local models of the room's sharing modules by id and carries the own member's requests
 * to change them. A request starts an engine call; in its answer the room core decides unless the
 * room service already has, and the accepted change is passed as an event to the function given to
 * setEventApplier. Without that function the models stay as they are. addRemoteModule,
 * removeRemoteModule and changeRemoteModule update the models and announce it. While an own event
 * is being applied, added and removed notices wait until the caller has its reply, and property
 * notices are dropped.
 */
#include "platform/kivoroomengine/kivosharingmodulemanager.h"

#include "platform/kivoroomengine/kivoenginecalls.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/oscompat/kivolog.h"

#include <QDateTime>
#include <QJsonObject>

#include <algorithm>

namespace {
using Intent = RiloRoomProtocol::Intent;
} // namespace

// The seed is the clock in milliseconds times 1000, so 1,700,000,000,000 ms gives
// 1,700,000,000,000,000, and insertModule counts up from there.
KivoSharingModuleManager::KivoSharingModuleManager(QObject *parent)
    : QObject(parent)
{
    // Module ids start high enough to be told apart from small counters in logs.
    m_nextId = quint64(QDateTime::currentMSecsSinceEpoch()) * 1000u;
}

KivoSharingModuleManager::~KivoSharingModuleManager() = default;

void KivoSharingModuleManager::setRoomManager(KivoRoomManager *manager) { m_roomManager = manager; }

void KivoSharingModuleManager::setEventApplier(std::function<void(const QJsonObject &event)> applier)
{
    m_applier = std::move(applier);
}

void KivoSharingModuleManager::applyOwn(const QJsonObject &event)
{
    if (!m_applier)
        return;
    // If applying one event leads to another applyOwn, the inner call must not clear the flag,
    // since the rest of the outer event would then be announced too early. The outermost call
    // clears it.
    const bool outer = !m_applyingOwn;
    m_applyingOwn = true;
    m_applier(event);
    if (outer)
        m_applyingOwn = false;
}

// Runs the signal at once, or queues it while an own event is being applied. Queued ones go out in
// their original order when releaseHeld is called, which has to follow the reply.
void KivoSharingModuleManager::announce(std::function<void()> signal)
{
    if (m_applyingOwn)
        m_held.append(std::move(signal));
    else
        signal();
}

void KivoSharingModuleManager::releaseHeld()
{
    // A receiver of one of these signals may delete the manager, so the guard is tested before
    // each.
    QPointer<KivoSharingModuleManager> guard(this);
    // The queue is emptied into a local list first. Signals queued by a receiver then go into a
    // fresh m_held and do not disturb the loop.
    const QList<std::function<void()>> held = std::move(m_held);
    m_held.clear();
    for (const auto &signal : held) {
        if (!guard)
            return;
        signal();
    }
}

bool KivoSharingModuleManager::inRoom() const
{
    return m_roomManager && m_roomManager->currentRoom();
}

// Without a room manager or a current room, the core is asked with a null room.
KivoRoomCore::Decision KivoSharingModuleManager::decide(RiloRoomProtocol::Intent intent, const QJsonObject &args) const
{
    const auto room = m_roomManager ? m_roomManager->currentRoom() : QSharedPointer<KivoRoomModelQt>();
    return KivoRoomCore::decide(room.data(), intent, args);
}

QString KivoSharingModuleManager::selfId() const
{
    const UserModel self = m_roomManager ? m_roomManager->currentUser() : UserModel();
    return self ? self->id() : QString();
}

// Asks for a new module and replies with its id and stored parameters, or with id 0 and the error.
// The returned number identifies the call; the outcome comes through the reply.
uint KivoSharingModuleManager::create(const QVariantMap &params, int deleteFlag, int uniqueFlag, Reply reply)
{
    QPointer<KivoSharingModuleManager> guard(this);
    return KivoEngineCalls::start(this, KivoRoomOperations::moduleCreate(params, deleteFlag, uniqueFlag),
                                  [guard, params, deleteFlag, uniqueFlag, reply](const KivoEngineAnswer &answer) {
        // The answer may arrive after the manager is gone; the reply is then not called.
        if (!guard)
            return;
        int error = answer.error;
        if (error == 0 && !guard->inRoom())
            error = kKivoErrorNotInRoom;
        // The room decides (rights, the two known types, the room's limits) and makes the module:
        // its id, creator and creation time are the room's answer. The modules a unique one
        // replaces go by the room's events.
        QVariantMap made = answer.value.toMap();
        // An answer from the room service already holds the room's verdict and module, so deciding
        // again here would judge the request twice.
        if (error == 0 && !answer.roomService) {
            const KivoRoomCore::Decision decision =
                guard->decide(Intent::ModuleCreate, {{QStringLiteral("params"), KivoRoomOperations::wireValue(params)},
                                                     {QStringLiteral("delete_flag"), deleteFlag},
                                                     {QStringLiteral("unique_flag"), uniqueFlag}});
            error = decision.error;
            made = KivoRoomOperations::engineParams(decision.reply);
        }
        // Nothing was applied on this path, so there are no held signals to release.
        if (error != 0) {
            if (reply)
                reply(answer.seq, error, 0, answer.value);
            return;
        }
        // The module as the room made it reaches the models as the others' modules do.
        made.insert(kKivoSharingModuleCreatorId, guard->selfId());
        guard->applyOwn({{QStringLiteral("event"), RiloRoomProtocol::name(RiloRoomProtocol::Event::ModuleAdded)},
                         {QStringLiteral("module"), KivoRoomOperations::wireValue(made)}});
        const quint64 id = made.value(kKivoSharingModuleId).toULongLong();
        // Read back after applying, since insertModule may have filled in parameters such as the
        // creation time. If no model has that id, the room's own parameters are used.
        const SharingModuleModel module = guard->m_modules.value(id);
        const QVariantMap stored = module ? module->params() : made;
        if (reply)
            reply(answer.seq, 0, id, answer.scriptedValue ? answer.value : QVariant(stored));
        // The reply may have deleted the manager. Releasing after it lets the caller learn the new
        // id before the added signal for it arrives.
        if (guard)
            guard->releaseHeld();
    });
}

// Follows the same path as create, but replies with the id asked for, on failure as well.
uint KivoSharingModuleManager::destroy(quint64 id, Reply reply)
{
    QPointer<KivoSharingModuleManager> guard(this);
    return KivoEngineCalls::start(this, KivoRoomOperations::moduleDestroy(id),
                                  [guard, id, reply](const KivoEngineAnswer &answer) {
        if (!guard)
            return;
        int error = answer.error;
        if (error == 0 && !answer.roomService)
            error = guard->decide(Intent::ModuleDestroy, {{QStringLiteral("id"), QString::number(id)}}).error;
        // The room's consent is not enough: with no local model for the id, the caller gets
        // kKivoErrorModuleGone and no removal is applied.
        if (error == 0 && !guard->m_modules.contains(id))
            error = kKivoErrorModuleGone;
        // The room no longer holds a module it reports destroyed: its removal reaches the
        // models as the others' do; the removal notice follows the reply.
        if (error == 0)
            guard->applyOwn({{QStringLiteral("event"), RiloRoomProtocol::name(RiloRoomProtocol::Event::ModuleRemoved)},
                             {QStringLiteral("id"), QString::number(id)}});
        if (reply)
            reply(answer.seq, error, id, answer.value);
        if (guard)
            guard->releaseHeld();
    });
}

// Common path of the eight setters below, which differ in operation, key and value type. True
// means the call was started; whether the room accepted the change is told by the reply.
bool KivoSharingModuleManager::requestProperty(KivoRoomOperations::Operation operation, quint64 id, const QString &key,
                                           const QVariant &value, Reply reply)
{
    QPointer<KivoSharingModuleManager> guard(this);
    const uint seq = KivoEngineCalls::start(this, KivoRoomOperations::moduleProperty(operation, id, value),
                                            [guard, id, key, value, reply](const KivoEngineAnswer &answer) {
        if (!guard)
            return;
        // Fetched before the change is applied. changeRemoteModule edits the model in place, so
        // reading this pointer afterwards gives the new value.
        const SharingModuleModel module = guard->m_modules.value(id);
        int error = answer.error;
        if (error == 0 && !answer.roomService)
            error = guard->decide(Intent::ModuleSet, {{QStringLiteral("id"), QString::number(id)},
                                                      {QStringLiteral("key"), key},
                                                      {QStringLiteral("value"), KivoRoomOperations::wireValue(value)}}).error;
        if (error == 0 && !module)
            error = kKivoErrorModuleGone;
        // The change as the room made it reaches the models as the others' do (unannounced).
        if (error == 0)
            guard->applyOwn({{QStringLiteral("event"), RiloRoomProtocol::name(RiloRoomProtocol::Event::ModuleChanged)},
                             {QStringLiteral("id"), QString::number(id)},
                             {QStringLiteral("key"), key},
                             {QStringLiteral("value"), KivoRoomOperations::wireValue(value)}});
        QVariant result;
        // A scripted answer goes back unchanged. Otherwise the reply carries the model's present
        // value, which after a refusal is the old one, so the caller can put its view back.
        if (answer.scriptedValue)
            result = answer.value;
        else if (module)
            result = module->params().value(key);
        // No releaseHeld follows, because property changes made by the own member are dropped
        // rather than queued.
        if (reply)
            reply(answer.seq, error, id, result);
    });
    return seq != 0;
}

bool KivoSharingModuleManager::move(quint64 id, const QPoint &pos, Reply reply)
{
    return requestProperty(KivoRoomOperations::ModuleMove, id, kKivoSharingModulePosition, pos, reply);
}

bool KivoSharingModuleManager::resize(quint64 id, const QSize &size, Reply reply)
{
    return requestProperty(KivoRoomOperations::ModuleResize, id, kKivoSharingModuleSize, size, reply);
}

bool KivoSharingModuleManager::setZOrder(quint64 id, uint zOrder, Reply reply)
{
    return requestProperty(KivoRoomOperations::ModuleSetZOrder, id, kKivoSharingModuleZOrder, zOrder,
                       reply);
}

bool KivoSharingModuleManager::setVisible(quint64 id, bool visible, Reply reply)
{
    return requestProperty(KivoRoomOperations::ModuleSetVisible, id, kKivoSharingModuleVisible, visible,
                       reply);
}

bool KivoSharingModuleManager::setEnable(quint64 id, bool enable, Reply reply)
{
    return requestProperty(KivoRoomOperations::ModuleSetEnable, id, kKivoSharingModuleEnable, enable,
                       reply);
}

bool KivoSharingModuleManager::setWindowState(quint64 id, int state, Reply reply)
{
    return requestProperty(KivoRoomOperations::ModuleSetWindowState, id, kKivoSharingModuleWindowState,
                       state, reply);
}

bool KivoSharingModuleManager::setReserved(quint64 id, uint reserved, Reply reply)
{
    return requestProperty(KivoRoomOperations::ModuleSetReserved, id, kKivoSharingModuleReserved,
                       reserved, reply);
}

bool KivoSharingModuleManager::setContent(quint64 id, const QString &content, Reply reply)
{
    return requestProperty(KivoRoomOperations::ModuleSetContent, id, kKivoSharingModuleContent, content,
                       reply);
}

SharingModuleModel KivoSharingModuleManager::queryModule(quint64 id) const { return m_modules.value(id); }

bool KivoSharingModuleManager::hasSharingModule() const { return !m_modules.isEmpty(); }

// Picks the modules of one type, oldest first. The result is a new list, so callers may change
// modules while walking it.
QList<SharingModuleModel> KivoSharingModuleManager::enumModuleList(uint type) const
{
    QList<SharingModuleModel> list;
    for (const SharingModuleModel &m : m_modules)
        if (m->type() == type)
            list.append(m);
    // Modules with the same creation time keep the order in which m_modules yielded them.
    std::stable_sort(list.begin(), list.end(), [](const SharingModuleModel &a, const SharingModuleModel &b) {
        return a->createdTime() < b->createdTime();
    });
    return list;
}

// Replies with the parameters of the modules of one type. Without a reply function the answer is
// ignored.
bool KivoSharingModuleManager::getSharingModuleList(uint type, ListReply reply)
{
    QPointer<KivoSharingModuleManager> guard(this);
    const uint seq = KivoEngineCalls::start(this, KivoRoomOperations::moduleGetSharingModuleList(type),
                                            [guard, type, reply](const KivoEngineAnswer &answer) {
        if (!guard || !reply)
            return;
        QList<QVariantMap> list;
        const int error = (answer.error == 0 && !guard->inRoom()) ? kKivoErrorNotInRoom : answer.error;
        // A scripted list is passed on even along with an error; otherwise an error comes with an
        // empty list.
        if (answer.scriptedValue) {
            for (const QVariant &v : answer.value.toList())
                list.append(v.toMap());
        } else if (error == 0) {
            for (const SharingModuleModel &m : guard->enumModuleList(type))
                list.append(m->params());
        }
        reply(error, list);
    });
    return seq != 0;
}

void KivoSharingModuleManager::setParentWindowSize(uint key, const QSize &size)
{
    KivoEngineCalls::record(KivoRoomOperations::moduleSetParentWindowSize(key, size));
    // A size with a negative side is no size: the last one stays.
    if (size.isValid())
        m_parentSizes.insert(key, size);
}

// The flag tells a key with no stored size apart from one whose size is known.
QPair<bool, QSize> KivoSharingModuleManager::queryParentWindowSize(uint key) const
{
    auto it = m_parentSizes.constFind(key);
    if (it == m_parentSizes.constEnd())
        return {false, QSize()};
    return {true, it.value()};
}

QPair<uint, QSize> KivoSharingModuleManager::queryParentWindowSizeByModuleId(quint64 id) const
{
    // A module laid out before any parent size was known reports the current one.
    auto it = m_moduleParents.constFind(id);
    // Suppose a module is added while no size is known: its entry holds an invalid size. After
    // setParentWindowSize(0, 800x600) this test fails for it and the line below returns 800x600.
    if (it != m_moduleParents.constEnd() && it.value().second.isValid())
        return it.value();
    return {0u, m_parentSizes.value(0)};
}

// Stores a model for the parameters and returns the id it ended up with, which callers must use
// from then on. It emits nothing; addRemoteModule does that.
quint64 KivoSharingModuleManager::insertModule(QVariantMap params, const QString &creatorId)
{
    quint64 id = params.value(kKivoSharingModuleId).toULongLong();
    // A missing id reads as 0. That, or an id already held, is replaced by the next local one, so
    // a second module arriving with id 7 does not take the place of the first.
    if (id == 0 || m_modules.contains(id))
        id = ++m_nextId;
    params.insert(kKivoSharingModuleId, id);
    // enumModuleList sorts by this time, so a module that came without one counts as created now.
    if (!params.contains(kKivoSharingModuleCreatedTime))
        params.insert(kKivoSharingModuleCreatedTime, quint64(QDateTime::currentMSecsSinceEpoch()));
    // Set without a check: the creatorId argument overrides a creator named in the parameters.
    params.insert(kKivoSharingModuleCreatorId, creatorId);
    if (!params.contains(kKivoSharingModuleReserved))
        params.insert(kKivoSharingModuleReserved, 0u);
    SharingModuleModel module(new KivoSharingModuleModelQt(params));
    m_modules.insert(id, module);
    const QSize parent = params.value(QStringLiteral("parent_window_size")).toSize();
    // A valid parent size in the parameters wins over the one stored under key 0. The size is
    // copied, so a later change of key 0 does not alter a valid entry.
    m_moduleParents.insert(id, {0u, parent.isValid() ? parent : m_parentSizes.value(0)});
    KIVO_LOG("RoomEngine", "[%s][%s] module added: %llu, type: %u, sub type: %u", (unsigned long long)id,
             module->type(), module->subType());
    return id;
}

void KivoSharingModuleManager::eraseModule(quint64 id, bool announce)
{
    // An unknown id ends here, so removing a module twice announces it once.
    if (!m_modules.remove(id))
        return;
    m_moduleParents.remove(id);
    KIVO_LOG("RoomEngine", "[%s][%s] module removed: %llu", (unsigned long long)id);
    if (!announce)
        return;
    // The parameter hides the method of the same name, hence this->. Whether the list is empty is
    // tested when the signal runs: if a module was added while the notice was held, listEmpty is
    // not emitted.
    this->announce([this, id] {
        emit removed(id);
        if (m_modules.isEmpty())
            emit listEmpty();
    });
}

void KivoSharingModuleManager::setModuleParentSize(quint64 id, const QSize &size)
{
    // Ids without a model are ignored, so m_moduleParents gains no entry that eraseModule would
    // not clean up.
    if (m_modules.contains(id))
        m_moduleParents.insert(id, {0u, size});
}

quint64 KivoSharingModuleManager::addRemoteModule(const QVariantMap &params, const QString &creatorId)
{
    const quint64 id = insertModule(params, creatorId);
    // Taken from the model rather than from params, so that receivers see the final id and the
    // filled-in defaults.
    const QVariantMap stored = m_modules.value(id)->params();
    // If the notice was held and the module has been removed meanwhile, receivers are not told of
    // a module they could no longer query.
    announce([this, id, stored] {
        if (m_modules.contains(id))
            emit added(id, stored);
    });
    return id;
}

bool KivoSharingModuleManager::removeRemoteModule(quint64 id)
{
    if (!m_modules.contains(id))
        return false;
    eraseModule(id, true);
    return true;
}

bool KivoSharingModuleManager::changeRemoteModule(quint64 id, const QString &key, const QVariant &value)
{
    const SharingModuleModel module = m_modules.value(id);
    if (!module)
        return false;
    // Applied before the signal, so a receiver that reads the model finds the new value.
    module->applyParam(key, value);
    // The own member's changes took effect as it made them: nobody is told.
    if (!m_applyingOwn)
        emitPropertySignal(module, key, value);
    return true;
}

// Turns a parameter key into its typed signal. Keys not matched here, such as content and
// reserved, change the model without a signal.
void KivoSharingModuleManager::emitPropertySignal(const SharingModuleModel &module, const QString &key,
                                                  const QVariant &value)
{
    const quint64 id = module->id();
    if (key == kKivoSharingModulePosition)
        emit posChanged(id, module, value.toPoint());
    else if (key == kKivoSharingModuleSize)
        emit sizeChanged(id, module, value.toSize());
    else if (key == kKivoSharingModuleZOrder)
        emit zOrderChanged(id, module, value.toUInt());
    else if (key == kKivoSharingModuleVisible)
        emit visibleStateChanged(id, module, value.toBool());
    else if (key == kKivoSharingModuleEnable)
        emit enableStateChanged(id, module, value.toBool());
    else if (key == kKivoSharingModuleWindowState)
        emit windowStateChanged(id, module, value.toInt());
}

// Drops the models without emitting removed or listEmpty. The parent window sizes stay and serve
// modules added later, and the id counter goes on from where it was.
void KivoSharingModuleManager::clear()
{
    m_modules.clear();
    m_moduleParents.clear();
}

