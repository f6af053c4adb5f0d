#pragma once
// How long the tests' helpers wait for the programs they start (a server's first line, a driven
// client's answer), and how far tests shrink the programs' own delays: as a plain build needs,
// stretched in a sanitized build, whose programs run several times slower (by the factor the
// build gives the tests' own time limits).

// `plainMs` in a plain build, that many times the build's factor otherwise.
int kivoTestWaitMs(int plainMs);
// The time scale (kivoSetTimeScale) for a test that shrinks the delays to `plainScale` in a
// plain build: stretched alike, so that a shrunk time-out still outlasts the work it waits for.
double kivoTestTimeScale(double plainScale);
