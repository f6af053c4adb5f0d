#pragma once
// How long the tests' helpers wait for the programs they start (a server's first line, a
// driven client's answer): the time a plain build needs, stretched in a sanitized build, whose
// programs run several times slower (the factor the build gives the tests' own time limits).

// `plainMs` in a plain build, that many times the build's factor otherwise.
int kivoTestWaitMs(int plainMs);
