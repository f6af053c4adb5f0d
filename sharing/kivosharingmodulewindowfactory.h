#pragma once
// Mirrors the room's sharing modules of one module type into window models (one window per
// module, the window id is the module id in decimal) and keeps both sides in step: the room's
// notifications change the windows, the user's changes of a window go to the room as requests
// and a window the room refuses to change is set back. It also creates modules (a creation can
// be cancelled before its reply) and destroys them (a forced destruction is re-sent every second
// until the room confirms it) for its owner. A window the factory no longer holds (its module
// went, the room's list no longer names it, or the room was left) is no longer followed: what
// its view does to it afterwards (closing it, say) asks the room nothing.
//
// Positions are converted between the room and the window area by the window offset; when the
// local parent window size changes, the windows are rescaled to it.

#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "platform/kivoutils/kivowindowmanager.h"

#include <QPoint>
#include <QRect>
#include <QScopedPointer>
#include <QSize>
#include <QString>
#include <QVariantMap>
#include <QWeakPointer>

#include <functional>

class KivoSharingModuleWindowFactoryPrivate;

class KivoSharingModuleWindowFactory : public KivoWindowManager
{
    Q_OBJECT

public:
    using UserDataFunc = std::function<QString(uint subType, const QVariantMap &params)>;
    using ModuleWindowCallback =
        std::function<void(uint seq, int errorCode, quint64 moduleId, SharingModuleModel module, WindowModel window)>;

    KivoSharingModuleWindowFactory(uint moduleType, bool syncWindows, QObject *parent);
    ~KivoSharingModuleWindowFactory() override;

    // The user data of a module's window (owners: the id of the member who created it).
    void registerUserDataFunc(UserDataFunc func);
    // Follows the room's module notifications and asks for its modules of this type;
    // initializeFinished follows.
    void initializePostEnter();
    bool isInitialized() const;
    // Mirrors the received module list into windows.
    void applySync();
    // Removes every window (without windowRemoved) and stops following the room.
    void uninitialize();

    // The sequence number of the create request, 4294967295 without a room. params gets the
    // factory's module type and, with a size, the position in room coordinates.
    uint createSharingModule(const QString &sharingUserId, QVariantMap &params, int deleteFlag, int uniqueFlag,
                             ModuleWindowCallback callback);
    // The reply of that create request will destroy the new module again instead of showing it.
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

    // The room's origin inside the window area; windows shown already stay where they are.
    void setWindowOffset(QPoint offset);
    QPoint windowOffset() const;
    // Registers the local parent window size and rescales the windows from the size registered
    // before to it (windows that fill the parent take `area`).
    void setParentWindowSize(QSize size, QRect area, QPoint point);

signals:
    void windowAdded(uint createSeq, WindowModel window);
    void windowRemoved(uint destroySeq, QString userId, WindowModel window);
    void windowUpdated(WindowModel window);
    void initializeFinished(bool succeed);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    using WeakWindow = QWeakPointer<KivoWindowModel>;

    void onModuleList(int errorCode, const QList<QVariantMap> &modules);
    void onCreateReply(uint seq, int errorCode, quint64 moduleId, const QVariant &value, uint subType,
                       const ModuleWindowCallback &callback);
    void onDestroyReply(uint seq, int errorCode, quint64 moduleId, bool forced, const ModuleWindowCallback &callback);

    WindowModel parseWindowParams(const QVariantMap &params) const;
    bool addWindowInner(const QVariantMap &params, uint seq);
    bool addOrUpdateWindow(WindowModel model, uint seq);
    void connectWindow(WindowModel window);
    uint destroyWindowInner(quint64 moduleId, ModuleWindowCallback callback);
    void checkIfPendingDestroy();
    WindowModel checkIfWindowAvailable(quint64 moduleId, const QString &key, const QVariant &value);
    void refreshWindowGeometry(WindowModel window);

    // The room's notifications.
    void onAddedNotify(quint64 moduleId, const QVariantMap &params);
    void onRemovedNotify(quint64 moduleId);
    void onPosChangedNotify(quint64 moduleId, SharingModuleModel module, const QPoint &pos);
    void onSizeChangedNotify(quint64 moduleId, SharingModuleModel module, const QSize &size);
    void onZOrderChangedNotify(quint64 moduleId, SharingModuleModel module, uint zOrder);
    void onVisibleStateChangedNotify(quint64 moduleId, SharingModuleModel module, bool visible);
    void onEnableStateChangedNotify(quint64 moduleId, SharingModuleModel module, bool enable);
    void onWindowStateChangedNotify(quint64 moduleId, SharingModuleModel module, int state);

    // The user's changes of a window.
    void connectWindowClosed(const WeakWindow &window);
    void connectWindowPosChanged(const WeakWindow &window, const QPoint &newPos, const QPoint &oldPos, bool unchanged);
    void connectWindowSizeChanged(const WeakWindow &window, const QSize &size);
    void connectWindowZOrderChanged(const WeakWindow &window, int newZ, int oldZ);
    void connectWindowVisibleChanged(const WeakWindow &window, bool visible);
    void connectWindowEnableChanged(const WeakWindow &window, bool enabled);
    void connectWindowStateChanged(const WeakWindow &window, int newState, int oldState);

    QScopedPointer<KivoSharingModuleWindowFactoryPrivate> d;
};
