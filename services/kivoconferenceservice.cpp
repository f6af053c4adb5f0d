#include "services/kivoconferenceservice.h"

#include "platform/oscompat/kivolog.h"

KivoConferenceService::KivoConferenceService(QObject *parent)
    : QObject(parent)
{
}

KivoConferenceService::~KivoConferenceService() = default;

void KivoConferenceService::initialize()
{
    KIVO_LOG("Conference", "[%s][%s] entry");
}
