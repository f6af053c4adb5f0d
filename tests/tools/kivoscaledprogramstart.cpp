// Linked into the editions of the programs that the tests start (rilo-server, the error
// reporter): the program's delays take the factor the test puts into RILO_TIME_SCALE.
#include "platform/oscompat/testing/kivooscompattesting.h"

namespace {
const bool kScaled = KivoOsCompatTesting::applyTimeScaleFromEnvironment();
} // namespace
