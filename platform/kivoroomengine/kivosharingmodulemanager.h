#pragma once
// The room's sharing modules. Requests answer once, on the GUI thread, after the call has
// returned, with (seq, error, module id, value); on failure value holds the room's value.
// added/removed are emitted for every module (own ones after the request's reply); the
// property signals report changes made by other members. Every module, property change and
// removal reaches the models through the room's event applier (KivoRoomEvents), the own ones
// too: the room's answer to the own request is applied as the event the others get, its
// signals held until the request's reply. Where the engine's own room answers,
// the room core decides each request (KivoRoomCore, the rules rilo-server decides with): only
// members that may operate (managers, or a permission mask that is not zero) and are in the
// room (not waiting) make, change and remove modules, with the server's limits and codes.

#include "platform/kivoroomengine/kivoroomcore.h"
#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "platform/kivoroomengine/kivoroomoperations.h"

#include <QMap>
#include <QObject>
#include <QPair>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QVariant>

#include <functional>

class KivoRoomManager;

class KivoSharingModuleManager : public QObject
{
    Q_OBJECT

public:
    using Reply = std::function<void(uint seq, int error, quint64 id, QVariant value)>;
    using ListReply = std::function<void(int error, QList<QVariantMap> modules)>;

    explicit KivoSharingModuleManager(QObject *parent = nullptr);
    ~KivoSharingModuleManager() override;

    // Returns the sequence number, 0 = not sent. Reply value: the new module's parameter map.
    // Outside a room the reply is kKivoErrorNotInRoom; a type other than 1001 and 1002 is
    // kKivoErrorInvalidParam.
    // deleteFlag non-zero: the module goes when its creator leaves. uniqueFlag non-zero: an
    // existing module of the same type and sub type created by the same member is replaced.
    // The room decides both, makes the module (its id, creator and creation time) and tells the
    // removals through its events (KivoRoomEvents).
    uint create(const QVariantMap &params, int deleteFlag, int uniqueFlag, Reply reply);
    // 120001101 = the module no longer exists.
    uint destroy(quint64 id, Reply reply);
    bool move(quint64 id, const QPoint &pos, Reply reply);
    bool resize(quint64 id, const QSize &size, Reply reply);
    bool setZOrder(quint64 id, uint zOrder, Reply reply);
    bool setVisible(quint64 id, bool visible, Reply reply);
    bool setEnable(quint64 id, bool enable, Reply reply);
    bool setWindowState(quint64 id, int state, Reply reply);
    bool setReserved(quint64 id, uint reserved, Reply reply);
    bool setContent(quint64 id, const QString &content, Reply reply);

    SharingModuleModel queryModule(quint64 id) const;
    bool hasSharingModule() const;
    // Reports whether the request was sent; the list is ordered by creation time.
    bool getSharingModuleList(uint type, ListReply reply);
    QList<SharingModuleModel> enumModuleList(uint type) const;

    void setParentWindowSize(uint key, const QSize &size);
    // (registered, size)
    QPair<bool, QSize> queryParentWindowSize(uint key) const;
    // (key, size) of the parent window the module was laid out in.
    QPair<uint, QSize> queryParentWindowSizeByModuleId(quint64 id) const;

    // --- engine side -------------------------------------------------------------------------
    void setRoomManager(KivoRoomManager *manager);
    // The applier the own requests' effects go through (the engine's room events, KivoRoomEvents).
    void setEventApplier(std::function<void(const QJsonObject &event)> applier);
    // A module created by another member; returns its id (emits added).
    quint64 addRemoteModule(const QVariantMap &params, const QString &creatorId);
    bool removeRemoteModule(quint64 id);
    bool changeRemoteModule(quint64 id, const QString &key, const QVariant &value);
    // Drops every module without signals (the room was left).
    void clear();

signals:
    void added(quint64 id, const QVariantMap &params);
    void removed(quint64 id);
    void posChanged(quint64 id, QSharedPointer<KivoSharingModuleModelQt> module, const QPoint &pos);
    void sizeChanged(quint64 id, QSharedPointer<KivoSharingModuleModelQt> module, const QSize &size);
    void zOrderChanged(quint64 id, QSharedPointer<KivoSharingModuleModelQt> module, uint zOrder);
    void visibleStateChanged(quint64 id, QSharedPointer<KivoSharingModuleModelQt> module, bool visible);
    void enableStateChanged(quint64 id, QSharedPointer<KivoSharingModuleModelQt> module, bool enable);
    void windowStateChanged(quint64 id, QSharedPointer<KivoSharingModuleModelQt> module, int state);
    void listEmpty();

private:
    friend class KivoRoomEngineTesting;
    // ---- seam of the test face ----
    // The parent window size the module was laid out in (by its creator).
    void setModuleParentSize(quint64 id, const QSize &size);

    bool requestProperty(KivoRoomOperations::Operation operation, quint64 id, const QString &key, const QVariant &value, Reply reply);
    quint64 insertModule(QVariantMap params, const QString &creatorId);
    void eraseModule(quint64 id, bool announce);
    void emitPropertySignal(const SharingModuleModel &module, const QString &key, const QVariant &value);
    QString selfId() const;
    bool inRoom() const;
    // The room's event of an own request, applied by the applier; added/removed wait for
    // releaseHeld() (after the request's reply), property signals are not raised.
    void applyOwn(const QJsonObject &event);
    void announce(std::function<void()> signal);
    void releaseHeld();
    // The room core's decision on the own member's intent (its refusal code, or its answer).
    KivoRoomCore::Decision decide(RiloRoomProtocol::Intent intent, const QJsonObject &args) const;

    QMap<quint64, SharingModuleModel> m_modules;
    QMap<quint64, QPair<uint, QSize>> m_moduleParents;
    QMap<uint, QSize> m_parentSizes;
    quint64 m_nextId = 1;
    QPointer<KivoRoomManager> m_roomManager;
    std::function<void(const QJsonObject &event)> m_applier;
    bool m_applyingOwn = false;
    QList<std::function<void()>> m_held;
};
