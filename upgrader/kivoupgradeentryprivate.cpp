/*
 * Looks up two registration functions of the KivoAppDC library at run time and turns the library's
 * C callbacks into signals of the application object. That object travels as the callback context,
 * so it has to stay alive while the library can still call back.
 */
#include "upgrader/kivoupgradeentryprivate.h"

#include "platform/kivoappdc/kivoappdc.h"
#include "platform/oscompat/kivolog.h"
#include "upgrader/kivoupgradeentry.h"

#include <QLibrary>

namespace {
constexpr const char *kModule = "Entry";
}

KivoUpgradeEntryPrivate::KivoUpgradeEntryPrivate(KivoUpgradeEntry *owner)
    : owner(owner)
{
}

bool KivoUpgradeEntryPrivate::regAppDCCallbacks()
{
    const auto regInit = reinterpret_cast<void (*)(KivoAppDCInitCallback, void *)>(
        QLibrary::resolve(QStringLiteral("KivoAppDC"), "kivo_appdc_reg_init_callback"));
    if (!regInit) {
        KIVO_LOG(kModule, "[%s][%s] fail load kivo_appdc_reg_init_callback function");
        return false;
    }
    regInit(&KivoUpgradeEntryPrivate::initCallback, owner);
    const auto regPreference = reinterpret_cast<void (*)(KivoAppDCStatusCallback, void *)>(
        QLibrary::resolve(QStringLiteral("KivoAppDC"), "kivo_appdc_preference_reg_update_callback"));
    // The first callback stays registered when this lookup fails, so false does not mean that
    // nothing was registered.
    if (!regPreference) {
        KIVO_LOG(kModule, "[%s][%s] fail load kivo_appdc_preference_reg_update_callback function");
        return false;
    }
    regPreference(&KivoUpgradeEntryPrivate::preferenceCallback, owner);
    return true;
}

void KivoUpgradeEntryPrivate::initCallback(int error, void *context)
{
    if (context)
        emit static_cast<KivoUpgradeEntry *>(context)->appdcInitFinished(error);
}

void KivoUpgradeEntryPrivate::preferenceCallback(unsigned int, int error, void *context)
{
    // Error 0 becomes true, any other code false; the sequence number is dropped.
    if (context)
        emit static_cast<KivoUpgradeEntry *>(context)->preferenceUpdated(error == 0);
}
