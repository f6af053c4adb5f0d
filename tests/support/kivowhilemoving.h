#pragma once
// A wait for work whose length depends on the machine (a loaded computer, a sanitizer build run
// it several times slower): it ends as soon as the work is done and fails only when the work
// stopped moving, not when it takes long as a whole.

#include <functional>

// Waits (running this thread's events) until `done` holds; false when `progress` (any measure
// that grows while the work goes on: bytes logged, messages received) stayed the same for
// `stallMs` in a row first.
bool kivoWaitWhileMoving(const std::function<bool()> &done, const std::function<long long()> &progress, int stallMs);
