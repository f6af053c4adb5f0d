#include "tests/support/kivopumping.h"

#include <QCoreApplication>

int kivoPumpUntilIdle(const std::function<int()> &pump)
{
    int total = 0;
    int idleRounds = 0;
    // The bound only ends a chain that never settles (a fault the test then shows).
    for (int round = 0; round < 100000 && idleRounds < 2; ++round) {
        const int ran = pump ? pump() : 0;
        QCoreApplication::processEvents();
        total += ran;
        idleRounds = ran == 0 ? idleRounds + 1 : 0;
    }
    return total;
}
