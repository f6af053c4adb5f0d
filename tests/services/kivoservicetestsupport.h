#pragma once
// Shared pieces of the service tests: driving a service through the data-collection library's
// test face in its deterministic mode.

#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "tests/support/kivopumping.h"

// Delivers the library's queued answers and the service events they post until nothing is left:
// a reply chain of any length settles. Work the library runs on its pool (a password's check)
// is waited for: its answer is queued only when it is done, however slow the build.
inline void deliver()
{
    kivoPumpUntilIdle([] {
        const bool offloaded = KivoAppDCTesting::offloadedCount() > 0 && KivoAppDCTesting::waitIdle(60000);
        return KivoAppDCTesting::pump() + (offloaded ? 1 : 0);
    });
}

// Before a test: a fresh test face that answers only when the test pumps it.
inline void startScriptedLibrary()
{
    KivoAppDCTesting::reset();
    KivoAppDCTesting::setDeterministic(true);
}

// After a test, once its service is gone: what is still queued is delivered, then the test
// face forgets its scripts and calls.
inline void finishScriptedLibrary()
{
    deliver();
    KivoAppDCTesting::reset();
}
