#include "platform/oscompat/kivotimescale.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace {

double initialScale()
{
    const char *value = std::getenv("RILO_TIME_SCALE");
    if (!value)
        return 1.0;
    const double scale = std::atof(value);
    return scale > 0.0 ? scale : 1.0;
}

std::atomic<double> &scaleValue()
{
    static std::atomic<double> value{initialScale()};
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
    scaleValue().store(scale > 0.0 ? scale : 1.0);
}

int kivoScaledMs(int ms)
{
    if (ms <= 0)
        return ms;
    const long scaled = std::lround(ms * kivoTimeScale());
    return scaled < 1 ? 1 : static_cast<int>(scaled);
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
