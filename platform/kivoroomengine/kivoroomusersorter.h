#pragma once
// The order of the room's members: the own user first (when asked), then hosts,
// administrators, assistants, attendees, others; within a role by enter time, then by id.

#include "platform/kivoroomengine/kivoroomenginetypes.h"

class KivoRoomUserSorter
{
public:
    explicit KivoRoomUserSorter(bool currentUserFirst = true);
    // True when a goes before b. Null members go last.
    bool operator()(const UserModel &a, const UserModel &b) const;
    static int roleRank(int role);

private:
    bool m_currentUserFirst;
};
