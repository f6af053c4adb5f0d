/*
 * Defines four base names for cache values; changing a text makes the stored value unreachable,
 * because the store finds values by key.
 */
#include "app/kivocachekeys.h"

const QString kKivoCacheKeyStreamEconomizeRoomId = QString::fromLatin1("key_stream_economize_room_id");
const QString kKivoCacheKeyCanvasToolHandCloseTime = QString::fromLatin1("key_canvas_tool_hand_close_time");
const QString kKivoCacheKeyCanvasToolUnitTime = QString::fromLatin1("key_canvas_tool_unit_time");
const QString kKivoCacheKeyUpgradePopupLocalVersion = QString::fromLatin1("key_upgrade_popup_local_version");
