/*
 * Holds one process-wide pointer to the registered hooks object, without owning it; null until one
 * is set.
 */
#include "settings/ikivosettingsmeetinghooks.h"

namespace {
IKivoSettingsMeetingHooks *g_settingsMeetingHooks = nullptr;
} // namespace

IKivoSettingsMeetingHooks *IKivoSettingsMeetingHooks::registered()
{
    return g_settingsMeetingHooks;
}

void IKivoSettingsMeetingHooks::setRegistered(IKivoSettingsMeetingHooks *hooks)
{
    g_settingsMeetingHooks = hooks;
}
