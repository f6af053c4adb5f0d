#include "settings/kivosettingscontroller.h"

#include "platform/oscompat/kivolog.h"

KivoSettingsController::KivoSettingsController(QObject *parent)
    : QObject(parent)
{
    KIVO_LOG("Settings", "[%s][%s] [new controller] settings");
}

KivoSettingsController::~KivoSettingsController() = default;

void KivoSettingsController::uninitialize()
{
    KIVO_LOG("Settings", "[%s][%s] entry");
    KIVO_LOG("Settings", "[%s][%s] exit");
}
