#pragma once
// Mirrors the room's sharing modules of one module type into window models (one window per
// module, the window id is the module id in decimal).
//
// Least form for now: initialisation after entering (the module list request), the window
// queries and the forced destruction of a module; the received list is not yet mirrored into
// windows and room notifications are not followed.

#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "platform/kivoutils/kivowindowmanager.h"

#include <QString>
#include <QVariantMap>

#include <functional>

class KivoSharingModuleWindowFactory : public KivoWindowManager
{
    Q_OBJECT

public:
    using UserDataFunc = std::function<QString(uint subType, const QVariantMap &params)>;

    KivoSharingModuleWindowFactory(uint moduleType, bool syncWindows, QObject *parent);
    ~KivoSharingModuleWindowFactory() override;

    void registerUserDataFunc(UserDataFunc func);
    // Asks the room for its modules of this type; initializeFinished follows.
    void initializePostEnter();
    bool isInitialized() const;
    // Mirrors the received module list into windows.
    void applySync();
    // Removes every window and stops following the room.
    void uninitialize();

    // Asks the room to destroy the module; true when the request was sent.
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

private:
    uint m_moduleType;
    bool m_syncWindows;
    bool m_initialized = false;
    UserDataFunc m_userDataFunc;
};
