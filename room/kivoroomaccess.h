#pragma once
// Short ways from the service locator to the current meeting: each step may be missing
// (no room service, no engine, outside a room) and then gives null.

#include <QSharedPointer>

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
