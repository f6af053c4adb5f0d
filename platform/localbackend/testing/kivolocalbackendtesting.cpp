/*
 * Passes both settings straight on to static functions of KivoLocalBackend and keeps no state of
 * its own.
 */
#include "platform/localbackend/testing/kivolocalbackendtesting.h"

#include "platform/localbackend/kivolocalbackend.h"

void KivoLocalBackendTesting::setPasswordRounds(int rounds)
{
    KivoLocalBackend::setPasswordRounds(rounds);
}

void KivoLocalBackendTesting::setCommitsWithoutSync(bool on)
{
    KivoLocalBackend::setCommitsWithoutSync(on);
}
