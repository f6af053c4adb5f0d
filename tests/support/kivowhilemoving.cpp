/*
 * Polls in slices of 50 ms, running events meanwhile, and any change of the progress value, even a
 * smaller one, restarts the stall deadline.
 */
#include "tests/support/kivowhilemoving.h"

#include <QDeadlineTimer>
#include <QTest>

bool kivoWaitWhileMoving(const std::function<bool()> &done, const std::function<long long()> &progress, int stallMs)
{
    long long last = progress();
    QDeadlineTimer stall(stallMs);
    for (;;) {
        if (QTest::qWaitFor(done, 50))
            return true;
        const long long now = progress();
        if (now != last) {
            last = now;
            stall.setRemainingTime(stallMs);
        } else if (stall.hasExpired()) {
            // One last look, for work that finished just after the slice ended.
            return done();
        }
    }
}
