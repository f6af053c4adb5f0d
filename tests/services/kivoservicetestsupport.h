#pragma once
// Shared pieces of the service tests: driving a service through the data-collection library's
// test face in its deterministic mode.

#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "tests/support/kivopumping.h"

// Delivers the library's queued answers and the service events they post until nothing is left:
// a reply chain of any length settles.
inline void deliver()
{
    kivoPumpUntilIdle(&KivoAppDCTesting::pump);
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
