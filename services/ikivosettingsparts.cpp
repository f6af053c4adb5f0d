/*
 * Keeps one unowned pointer to the settings parts, null until setRegistered() is called.
 */
#include "services/ikivosettingsparts.h"

namespace {
IKivoSettingsParts *g_settingsParts = nullptr;
} // namespace

IKivoSettingsParts *IKivoSettingsParts::registered()
{
    return g_settingsParts;
}

void IKivoSettingsParts::setRegistered(IKivoSettingsParts *parts)
{
    g_settingsParts = parts;
}
