#include "scheduling/kivoconferencecontroller.h"

KivoConferenceController::KivoConferenceController(QObject *parent)
    : KivoAccountController(QStringLiteral("conference"), parent)
{
}

KivoConferenceController::~KivoConferenceController() = default;

void KivoConferenceController::closeAllWindows() {}

void KivoConferenceController::hideConferenceDetailWindow() {}
