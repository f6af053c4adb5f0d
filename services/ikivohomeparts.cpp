/*
 * Holds the registered home parts as a plain pointer, neither owned nor deleted here.
 */
#include "services/ikivohomeparts.h"

namespace {
IKivoHomeParts *g_homeParts = nullptr;
} // namespace

IKivoHomeParts *IKivoHomeParts::registered()
{
    return g_homeParts;
}

void IKivoHomeParts::setRegistered(IKivoHomeParts *parts)
{
    g_homeParts = parts;
}
