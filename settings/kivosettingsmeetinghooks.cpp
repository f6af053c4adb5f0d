/*
 * Provides the shared hook table, a static created empty on first call.
 */
#include "settings/kivosettingsmeetinghooks.h"

KivoSettingsMeetingHooks &kivoSettingsMeetingHooks()
{
    static KivoSettingsMeetingHooks hooks;
    return hooks;
}
