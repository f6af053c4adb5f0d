/*
 * Keeps the delay factor and the replaceable clock in process-wide atomics, so threads can read
 * them while a test changes them.
 */
#include "platform/oscompat/kivotimescale.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

namespace {

std::atomic<double> &scaleValue()
{
    static std::atomic<double> value{1.0};
    return value;
}

std::atomic<KivoMonotonicClock> &monotonicClock()
{
    static std::atomic<KivoMonotonicClock> clock{nullptr};
    return clock;
}

} // namespace

double kivoTimeScale()
{
    return scaleValue().load();
}

void kivoSetTimeScale(double scale)
{
    // Zero, negative and NaN factors fail the comparison and become 1.0.
    scaleValue().store(scale > 0.0 ? scale : 1.0);
}

int kivoScaledMs(int ms)
{
    if (ms <= 0)
        return ms;
    const long scaled = std::lround(ms * kivoTimeScale());
    // With a factor of 0.01, 3000 ms becomes 30, while 20 ms rounds to 0 and is raised to 1.
    return scaled < 1 ? 1 : static_cast<int>(scaled);
}

int kivoScaledMs(int ms, int leastMs)
{
    // With a factor of 0.01 and leastMs 200, 5000 gives 200, but 100 stays 100.
    return std::min(ms, std::max(kivoScaledMs(ms), leastMs));
}

long long kivoMonotonicMs()
{
    if (KivoMonotonicClock clock = monotonicClock().load())
        return clock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void kivoSetMonotonicClock(KivoMonotonicClock clock)
{
    monotonicClock().store(clock);
}
