#pragma once
// State of the sharing-module window factory: the module type it mirrors, whether it keeps
// windows, the room visit's cancelled creations and pending forced destructions, the module list
// received after entering, and the geometry used between the room and the local window area.

#include "platform/kivoutils/kivowindowmodel.h"

#include <QMetaObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVariantMap>
#include <QVector>

#include <functional>
#include <set>

class KivoSharingModuleWindowFactory;

class KivoSharingModuleWindowFactoryPrivate
{
public:
    KivoSharingModuleWindowFactoryPrivate(KivoSharingModuleWindowFactory *factory, uint moduleType, bool syncWindows);

    uint moduleType;
    // Clear: no windows are kept (none added, the room's geometry and state are not followed,
    // the received list is not stored, no removal is reported).
    bool syncWindows;
    bool initialized = false;
    // Create requests cancelled before their reply.
    QVector<uint> cancelledSeqs;
    // Modules whose forced destruction the room has not confirmed, ascending.
    std::set<quint64> pendingDestroyIds;
    // The timer that re-sends forced destructions (0: none).
    int retryTimerId = 0;
    // The module list received after entering, applied by applySync.
    QVector<QVariantMap> initialModules;
    // False while a received module list waits for applySync.
    bool syncApplied = true;
    // The area last given with the local parent window size.
    QRect parentArea;
    // The room's origin inside the window area.
    QPoint windowOffset;
    // The point last given with the local parent window size (handed back on refreshes).
    QPoint parentOffset;
    std::function<QString(uint subType, const QVariantMap &params)> userDataFunc;
    KivoSharingModuleWindowFactory *q;

    // The connections to the room's module notifications.
    QVector<QMetaObject::Connection> roomConnections;
};
