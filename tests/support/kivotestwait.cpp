/*
 * Multiplies plain-build waits and time scales by one compile-time factor, which defaults to 1.
 */
#include "tests/support/kivotestwait.h"

#ifndef RILO_TEST_TIME_SCALE
#define RILO_TEST_TIME_SCALE 1
#endif

int kivoTestWaitMs(int plainMs)
{
    return plainMs * RILO_TEST_TIME_SCALE;
}

double kivoTestTimeScale(double plainScale)
{
    return plainScale * RILO_TEST_TIME_SCALE;
}
