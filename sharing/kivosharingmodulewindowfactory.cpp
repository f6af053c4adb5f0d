#include "sharing/kivosharingmodulewindowfactory.h"

#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoutils/kivowindowmodel.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivotimescale.h"
#include "room/kivoroomaccess.h"

#include <QPointer>
#include <QTimerEvent>

#include <algorithm>

namespace {
const char *const kModule = "SharingModuleWindowFactory";
const uint kNoRoomSeq = 4294967295u;
const int kRetryIntervalMs = 1000;

KivoSharingModuleManager *moduleManager()
{
    KivoRoomEngine *engine = kivoRoomEngine();
    return engine ? engine->sharingModuleManager() : nullptr;
}

const char *flagText(bool flag)
{
    return flag ? "true" : "false";
}
} // namespace

KivoSharingModuleWindowFactory::KivoSharingModuleWindowFactory(uint moduleType, bool syncWindows, QObject *parent)
    : KivoWindowManager(2, parent)
    , m_moduleType(moduleType)
    , m_syncWindows(syncWindows)
{
    qRegisterMetaType<WindowModel>("WindowModel");
}

KivoSharingModuleWindowFactory::~KivoSharingModuleWindowFactory()
{
    for (const QMetaObject::Connection &connection : qAsConst(m_roomConnections))
        disconnect(connection);
}

void KivoSharingModuleWindowFactory::registerUserDataFunc(UserDataFunc func)
{
    m_userDataFunc = std::move(func);
}

void KivoSharingModuleWindowFactory::initializePostEnter()
{
    KivoSharingModuleManager *modules = moduleManager();
    if (!modules) {
        emit initializeFinished(false);
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!m_initialized) {
        m_roomConnections.append(
            connect(modules, &KivoSharingModuleManager::added, this, &KivoSharingModuleWindowFactory::onAddedNotify));
        m_roomConnections.append(connect(modules, &KivoSharingModuleManager::removed, this,
                                         &KivoSharingModuleWindowFactory::onRemovedNotify));
    }
    QPointer<KivoSharingModuleWindowFactory> guard(this);
    const bool sent = modules->getSharingModuleList(m_moduleType, [guard](int error, QList<QVariantMap> list) {
        if (guard)
            guard->onModuleList(error, list);
    });
    m_initialModules.clear();
    m_syncApplied = true;
    if (!sent)
        emit initializeFinished(false);
    m_initialized = true;
}

void KivoSharingModuleWindowFactory::onModuleList(int errorCode, const QList<QVariantMap> &modules)
{
    KIVO_LOG(kModule, "[%s][%s] [initializePostEnter] type: %u, error code: %d. size of window list: %u", m_moduleType,
             errorCode, uint(modules.size()));
    if (errorCode != 0) {
        KIVO_LOG(kModule, "[%s][%s] [initializePostEnter] fail to getSharingModuleList code: %d", errorCode);
    } else if (m_syncWindows) {
        m_initialModules = modules;
        m_syncApplied = false;
    }
    emit initializeFinished(errorCode == 0);
}

bool KivoSharingModuleWindowFactory::isInitialized() const
{
    return m_initialized;
}

void KivoSharingModuleWindowFactory::applySync()
{
    if (m_syncApplied)
        return;
    const QList<WindowModel> snapshot = windowModels();
    KIVO_LOG(kModule, "[%s][%s] remote window list size: %d, current window list: %d", int(m_initialModules.size()),
             int(snapshot.size()));
    m_syncApplied = true;
    if (m_initialModules.isEmpty() && snapshot.isEmpty())
        return;
    QVector<WindowModel> models;
    for (const QVariantMap &params : qAsConst(m_initialModules)) {
        if (const WindowModel model = parseWindowParams(params))
            models.append(model);
    }
    for (const WindowModel &model : qAsConst(models))
        addOrUpdateWindow(model, 0);
    QStringList localOnly;
    for (const WindowModel &window : snapshot) {
        if (window)
            localOnly.append(window->id());
    }
    for (const WindowModel &model : qAsConst(models))
        localOnly.removeAll(model->id());
    std::sort(localOnly.begin(), localOnly.end());
    for (const QString &id : qAsConst(localOnly)) {
        if (const WindowModel removed = removeWindow(id, false))
            emit windowRemoved(0, removed->userData().toString(), removed);
    }
}

void KivoSharingModuleWindowFactory::uninitialize()
{
    if (m_initialized && moduleManager()) {
        for (const QMetaObject::Connection &connection : qAsConst(m_roomConnections))
            disconnect(connection);
        m_roomConnections.clear();
    }
    KIVO_LOG(kModule, "[%s][%s] entry");
    m_cancelledSeqs.clear();
    m_pendingDestroyIds.clear();
    if (m_retryTimerId != 0) {
        killTimer(m_retryTimerId);
        m_retryTimerId = 0;
    }
    removeAllWindows(false);
    m_syncApplied = true;
    m_initialized = false;
}

void KivoSharingModuleWindowFactory::onAddedNotify(quint64 moduleId, const QVariantMap &params)
{
    if (params.contains(kKivoSharingModuleType) && params.value(kKivoSharingModuleType).toUInt() != m_moduleType)
        return;
    if (!m_syncApplied) {
        KIVO_LOG(kModule, "[%s][%s] not apply sync yet, so add: %llu to init params list", moduleId);
        m_initialModules.append(params);
        return;
    }
    KIVO_LOG(kModule,
             "[%s][%s] new sharing module: %llu add notify later then current sharing module changed, regard as "
             "SHARING state",
             moduleId);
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
    if (m_syncApplied) {
        const QString id = QString::number(moduleId);
        if (!queryWindowModel(id))
            return;
        KIVO_LOG(kModule, "[%s][%s] window id: %llu.", moduleId);
        if (const WindowModel removed = removeWindow(id, false))
            emit windowRemoved(0, removed->userData().toString(), removed);
        return;
    }
    for (int i = m_initialModules.size() - 1; i >= 0; --i) {
        if (m_initialModules.at(i).value(kKivoSharingModuleId).toULongLong() == moduleId) {
            KIVO_LOG(kModule, "[%s][%s] not apply sync yet, so remove: %llu from init params list", moduleId);
            m_initialModules.removeAt(i);
        }
    }
}

WindowModel KivoSharingModuleWindowFactory::parseWindowParams(const QVariantMap &params) const
{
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
    model->setPos(pos, false);
    model->setSize(size, false);
    model->setAnimationEnabled(false);
    model->setEnabled(params.value(kKivoSharingModuleEnable).toBool(), false);
    model->setVisible(params.value(kKivoSharingModuleVisible).toBool(), false);
    model->setZOrder(int(params.value(kKivoSharingModuleZOrder).toUInt()), false);
    model->setTitle(params.value(kKivoSharingModuleTitle).toString());
    model->setUserData(m_userDataFunc ? m_userDataFunc(subType, params) : QString());
    return model;
}

bool KivoSharingModuleWindowFactory::addWindowInner(const QVariantMap &params, uint seq)
{
    if (!m_syncWindows)
        return false;
    const WindowModel model = parseWindowParams(params);
    return model && addOrUpdateWindow(model, seq);
}

bool KivoSharingModuleWindowFactory::addOrUpdateWindow(const WindowModel &model, uint seq)
{
    const bool existed = !queryWindowModel(model->id()).isNull();
    const WindowModel window = addWindow(model->id(), model->pos(), model->size(), false);
    window->setSubType(model->subType());
    window->setAnimationEnabled(model->isAnimationEnabled());
    window->setWindowState(model->windowState(), false);
    window->setPos(model->pos(), false);
    window->setSize(model->size(), false);
    window->setEnabled(model->isEnabled(), false);
    window->setVisible(model->isVisible(), false);
    window->setZOrder(model->zOrder(), false);
    window->setTitle(model->title());
    window->setUserData(model->userData());
    if (existed)
        emit windowUpdated(window);
    else
        emit windowAdded(seq, window);
    return !existed;
}

uint KivoSharingModuleWindowFactory::createSharingModule(const QString &sharingUserId, QVariantMap &params,
                                                         int deleteFlag, int uniqueFlag, ModuleWindowCallback callback)
{
    KivoSharingModuleManager *modules = moduleManager();
    if (!modules)
        return kNoRoomSeq;
    params.insert(kKivoSharingModuleType, m_moduleType);
    const uint subType = params.value(kKivoSharingModuleSubType).toUInt();
    const QPoint pos = params.value(kKivoSharingModulePosition).toPoint();
    const QSize size = params.value(kKivoSharingModuleSize).toSize();
    KIVO_LOG(kModule,
             "[%s][%s] sharing user id: %s, geometry: (%d, %d) (%d * %d), delete flag: %d, unique flag: %d",
             sharingUserId.toUtf8().constData(), pos.x(), pos.y(), params.contains(kKivoSharingModuleSize) ? size.width() : 0,
             params.contains(kKivoSharingModuleSize) ? size.height() : 0, deleteFlag, uniqueFlag);
    QPointer<KivoSharingModuleWindowFactory> guard(this);
    return modules->create(params, deleteFlag, uniqueFlag,
                           [guard, subType, callback](uint seq, int error, quint64 id, QVariant value) {
        if (!guard)
            return;
        KIVO_LOG(kModule, "[%s][%s] [createSharingModule] seq: %u, errorcode: %d, id: %llu, subtype: %u", seq, error,
                 id, subType);
        const bool cancelled = guard->m_cancelledSeqs.removeAll(seq) > 0;
        if (cancelled)
            KIVO_LOG(kModule, "[%s][%s] [createSharingModule] find out cancel request: %u", seq);
        if (error != 0) {
            if (cancelled)
                KIVO_LOG(kModule, "[%s][%s] [createSharingModule] error but already cancel~ so...ignore");
            else if (callback)
                callback(seq, error, id, SharingModuleModel(), WindowModel());
            return;
        }
        if (cancelled) {
            KIVO_LOG(kModule, "[%s][%s] [createSharingModule] cancel this request, try destroy this module %llu", id);
            guard->forceDestroySharingModule(id);
            return;
        }
        if (!guard->addWindowInner(value.toMap(), seq))
            KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] [createSharingModule] addWindowInner failed");
        if (callback) {
            KivoSharingModuleManager *manager = moduleManager();
            callback(seq, 0, id, manager ? manager->queryModule(id) : SharingModuleModel(),
                     guard->queryWindowModel(QString::number(id)));
        }
    });
}

void KivoSharingModuleWindowFactory::cancelCreateRequest(uint seq)
{
    if (seq == 0)
        return;
    KIVO_LOG(kModule, "[%s][%s] ### try cancel request: %d", int(seq));
    if (m_cancelledSeqs.contains(seq)) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] ### already cancel, abort");
        return;
    }
    m_cancelledSeqs.append(seq);
}

uint KivoSharingModuleWindowFactory::destroySharingModule(quint64 moduleId, bool force, ModuleWindowCallback callback)
{
    KIVO_LOG(kModule, "[%s][%s] try destroy module id: %llu, force: %d", moduleId, int(force));
    if (force) {
        if (m_pendingDestroyIds.contains(moduleId))
            return 0;
        KIVO_LOG(kModule, "[%s][%s] push module id: %llu to force pending list", moduleId);
        m_pendingDestroyIds.insert(moduleId);
    }
    return destroyWindowInner(moduleId, std::move(callback));
}

bool KivoSharingModuleWindowFactory::forceDestroySharingModule(quint64 moduleId)
{
    KIVO_LOG(kModule, "[%s][%s] force destroy: %llu", moduleId);
    return destroySharingModule(moduleId, true, nullptr) != 0;
}

uint KivoSharingModuleWindowFactory::destroyWindowInner(quint64 moduleId, ModuleWindowCallback callback)
{
    const bool forced = m_pendingDestroyIds.contains(moduleId);
    if (forced)
        checkIfPendingDestroy();
    KivoSharingModuleManager *modules = moduleManager();
    if (!modules) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] room service is not available");
        return 0;
    }
    QPointer<KivoSharingModuleWindowFactory> guard(this);
    return modules->destroy(moduleId, [guard, forced, callback](uint seq, int error, quint64 id, QVariant) {
        if (!guard)
            return;
        if (error != 0 && error != kKivoErrorModuleGone) {
            if (forced) {
                KIVO_LOG(kModule, "[%s][%s] [destroyWindowInner] destroy callback is failed, seq: %u, keep force to "
                                  "destroy: %llu",
                         seq, id);
                guard->checkIfPendingDestroy();
            } else {
                KIVO_LOG(kModule, "[%s][%s] [destroyWindowInner] seq: %u, destroy %llu callback, error: %u", seq, id,
                         uint(error));
                if (callback)
                    callback(seq, error, id, SharingModuleModel(), WindowModel());
            }
            return;
        }
        if (forced) {
            KIVO_LOG(kModule,
                     "[%s][%s] [destroyWindowInner] destroy callback succeed, seq: %u, remove from force destroy "
                     "list: %llu",
                     seq, id);
            guard->m_pendingDestroyIds.remove(id);
        }
        const WindowModel removed = guard->removeWindow(QString::number(id), false);
        if (removed)
            QObject::disconnect(removed.data(), nullptr, guard.data(), nullptr);
        if (forced) {
            guard->checkIfPendingDestroy();
        } else {
            KIVO_LOG(kModule, "[%s][%s] [destroyWindowInner] seq: %u, destroy %llu callback, error: %u", seq, id,
                     uint(error));
            if (callback)
                callback(seq, error, id, SharingModuleModel(), guard->m_syncWindows ? removed : WindowModel());
        }
        if (error == 0 && guard->m_syncWindows)
            emit guard->windowRemoved(seq, removed ? removed->userData().toString() : QString(), removed);
    });
}

void KivoSharingModuleWindowFactory::checkIfPendingDestroy()
{
    if (m_pendingDestroyIds.isEmpty() && m_retryTimerId > 0) {
        killTimer(m_retryTimerId);
        m_retryTimerId = 0;
        return;
    }
    if (!moduleManager())
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] room service is not avialable, but still check");
    if (m_pendingDestroyIds.isEmpty() || m_retryTimerId != 0)
        return;
    m_retryTimerId = startTimer(kivoScaledMs(kRetryIntervalMs), Qt::CoarseTimer);
}

void KivoSharingModuleWindowFactory::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_retryTimerId || m_retryTimerId == 0) {
        KivoWindowManager::timerEvent(event);
        return;
    }
    QList<quint64> ids = m_pendingDestroyIds.values();
    std::sort(ids.begin(), ids.end());
    for (quint64 id : qAsConst(ids)) {
        KIVO_LOG(kModule, "[%s][%s] try destroy: %llu again", id);
        destroyWindowInner(id, nullptr);
    }
}

SharingModuleModel KivoSharingModuleWindowFactory::querySharingModule(const QString &moduleId) const
{
    bool ok = false;
    const quint64 id = moduleId.toULongLong(&ok, 10);
    return ok ? querySharingModule(id) : SharingModuleModel();
}

SharingModuleModel KivoSharingModuleWindowFactory::querySharingModule(quint64 moduleId) const
{
    KivoSharingModuleManager *modules = moduleManager();
    return modules ? modules->queryModule(moduleId) : SharingModuleModel();
}

WindowModel KivoSharingModuleWindowFactory::queryWindowOfUser(const QString &userId, uint subType) const
{
    const QString type = QString::number(subType);
    for (const WindowModel &window : windowModels()) {
        if (window && window->userData().toString() == userId && window->subType() == type)
            return window;
    }
    return WindowModel();
}

SharingModuleModel KivoSharingModuleWindowFactory::querySharingModuleOfUser(const QString &userId, uint subType) const
{
    const WindowModel window = queryWindowOfUser(userId, subType);
    return window ? querySharingModule(window->id()) : SharingModuleModel();
}
