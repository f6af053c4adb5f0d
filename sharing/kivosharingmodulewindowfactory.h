#pragma once
// Mirrors the room's sharing modules of one module type into window models (one window per
// module, the window id is the module id in decimal), and creates and destroys modules for its
// owner.
//
// Least form for now: the module list after entering with applySync, the room's added and
// removed notifications, creation and destruction (forced destruction retried every second)
// and the window queries. Geometry (window offset, parent sizes), the room's property
// notifications and the user's window changes are not followed yet.

#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "platform/kivoutils/kivowindowmanager.h"

#include <QMetaObject>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <QVector>

#include <functional>

class KivoSharingModuleWindowFactory : public KivoWindowManager
{
    Q_OBJECT

public:
    using UserDataFunc = std::function<QString(uint subType, const QVariantMap &params)>;
    using ModuleWindowCallback =
        std::function<void(uint seq, int errorCode, quint64 moduleId, SharingModuleModel module, WindowModel window)>;

    KivoSharingModuleWindowFactory(uint moduleType, bool syncWindows, QObject *parent);
    ~KivoSharingModuleWindowFactory() override;

    void registerUserDataFunc(UserDataFunc func);
    // Follows the room's module notifications and asks for its modules of this type;
    // initializeFinished follows.
    void initializePostEnter();
    bool isInitialized() const;
    // Mirrors the received module list into windows.
    void applySync();
    // Removes every window and stops following the room.
    void uninitialize();

    // The sequence number of the create request, 4294967295 without a room. params gets the
    // factory's module type.
    uint createSharingModule(const QString &sharingUserId, QVariantMap &params, int deleteFlag, int uniqueFlag,
                             ModuleWindowCallback callback);
    void cancelCreateRequest(uint seq);
    // The sequence number of the destroy request, 0 when nothing was sent.
    uint destroySharingModule(quint64 moduleId, bool force, ModuleWindowCallback callback);
    // Asks the room to destroy the module until it confirms; true when a request was sent.
    bool forceDestroySharingModule(quint64 moduleId);

    SharingModuleModel querySharingModule(const QString &moduleId) const;
    SharingModuleModel querySharingModule(quint64 moduleId) const;
    // The first window (in window order) with that user data and sub type, or null.
    WindowModel queryWindowOfUser(const QString &userId, uint subType) const;
    SharingModuleModel querySharingModuleOfUser(const QString &userId, uint subType) const;

signals:
    void windowAdded(uint createSeq, WindowModel window);
    void windowRemoved(uint destroySeq, QString userId, WindowModel window);
    void windowUpdated(WindowModel window);
    void initializeFinished(bool succeed);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void onModuleList(int errorCode, const QList<QVariantMap> &modules);
    void onAddedNotify(quint64 moduleId, const QVariantMap &params);
    void onRemovedNotify(quint64 moduleId);
    WindowModel parseWindowParams(const QVariantMap &params) const;
    bool addWindowInner(const QVariantMap &params, uint seq);
    bool addOrUpdateWindow(const WindowModel &model, uint seq);
    uint destroyWindowInner(quint64 moduleId, ModuleWindowCallback callback);
    void checkIfPendingDestroy();

    uint m_moduleType;
    bool m_syncWindows;
    bool m_initialized = false;
    QVector<uint> m_cancelledSeqs;
    QSet<quint64> m_pendingDestroyIds;
    int m_retryTimerId = 0;
    QList<QVariantMap> m_initialModules;
    bool m_syncApplied = true;
    UserDataFunc m_userDataFunc;
    QVector<QMetaObject::Connection> m_roomConnections;
};
