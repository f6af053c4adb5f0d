#pragma once
// Test seam for the program's delays: every specified delay of more than a few
// milliseconds goes through kivoScaledMs(), so tests can shrink seconds to milliseconds.

// The factor applied to delays (1.0 in the program; only tests change it, see
// KivoOsCompatTesting::applyTimeScaleFromEnvironment for the programs they start).
double kivoTimeScale();
void kivoSetTimeScale(double scale);
// ms scaled by the factor, at least 1 when ms is positive.
int kivoScaledMs(int ms);
// ms scaled, but not shorter than leastMs (nor longer than ms): for intervals a slow or busy
// machine must still keep, such as keep-alives, which would take a live peer for gone.
int kivoScaledMs(int ms, int leastMs);

// Monotonic milliseconds for intervals between user actions (double presses, level holds).
// The program reads the steady clock; a test may install a clock of its own (null restores
// the steady clock).
using KivoMonotonicClock = long long (*)();
long long kivoMonotonicMs();
void kivoSetMonotonicClock(KivoMonotonicClock clock);
