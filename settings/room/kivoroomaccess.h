#pragma once
// Short ways from the service locator to the current meeting: each step may be missing
// (no room service, no engine, outside a room) and then gives null.

#include <QSharedPointer>
#include <QVariant>

class KivoRoomControllerManager;
class KivoRoomEngine;
class KivoRoomManager;
class KivoRoomModelQt;
class KivoUserModelQt;

KivoRoomEngine *kivoRoomEngine();
KivoRoomManager *kivoRoomManager();
KivoRoomControllerManager *kivoRoomControllerManager();
QSharedPointer<KivoRoomModelQt> kivoCurrentRoom();
QSharedPointer<KivoUserModelQt> kivoCurrentUser();
// The own user is host, administrator or assistant.
bool kivoIsSelfManager();
// A room configuration value through the preferences (the current room's own value while no
// preferences exist; defaultValue outside a room).
QVariant kivoRoomConfig(const QString &key, const QVariant &defaultValue);
