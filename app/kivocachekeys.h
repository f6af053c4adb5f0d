#pragma once
// Base names of the values kept in the key-value cache, registered in this order; each owner
// composes its full key from the base name and further parts.

#include <QString>

extern const QString kKivoCacheKeyStreamEconomizeRoomId;
extern const QString kKivoCacheKeyCanvasToolHandCloseTime;
extern const QString kKivoCacheKeyCanvasToolUnitTime;
extern const QString kKivoCacheKeyUpgradePopupLocalVersion;
