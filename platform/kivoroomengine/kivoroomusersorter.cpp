/*
 * Compares two room members for sorting by trying one criterion after another until they differ; a
 * lower roleRank goes first.
 */
#include "platform/kivoroomengine/kivoroomusersorter.h"

#include "platform/kivoroomengine/kivousermodelqt.h"

KivoRoomUserSorter::KivoRoomUserSorter(bool currentUserFirst)
    : m_currentUserFirst(currentUserFirst)
{
}

int KivoRoomUserSorter::roleRank(int role)
{
    switch (role) {
    case KivoUserRoleHost:
        return 0;
    case KivoUserRoleAdministrator:
        return 1;
    case KivoUserRoleAssistant:
        return 2;
    case KivoUserRoleAttendee:
        return 3;
    default:
        return 4;
    }
}

bool KivoRoomUserSorter::operator()(const UserModel &a, const UserModel &b) const
{
    // Two null members give false both ways, so they count as equal and the ordering stays strict,
    // as std::sort requires.
    if (!a || !b)
        return a && !b;
    if (m_currentUserFirst && a->isCurrentUser() != b->isCurrentUser())
        return a->isCurrentUser();
    const int ra = roleRank(a->role());
    const int rb = roleRank(b->role());
    if (ra != rb)
        return ra < rb;
    if (a->enterTime() != b->enterTime())
        return a->enterTime() < b->enterTime();
    return a->id() < b->id();
}
