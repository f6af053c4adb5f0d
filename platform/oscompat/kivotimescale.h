#pragma once
// Test seam for the program's delays: every specified delay of more than a few
// milliseconds goes through kivoScaledMs(), so tests can shrink seconds to milliseconds.

// The factor applied to delays (1.0 in the program; RILO_TIME_SCALE sets it at start).
double kivoTimeScale();
void kivoSetTimeScale(double scale);
// ms scaled by the factor, at least 1 when ms is positive.
int kivoScaledMs(int ms);
