#pragma once
// Drives a test face's deterministic mode to rest.

#include <functional>

// Runs `pump` (a test face's pump(), returning how much it ran) and then the events posted to
// this thread, round after round, until two rounds in a row ran nothing: answers, the events
// they post and the requests those make all settle, however long the chain. Returns the sum of
// what `pump` ran.
int kivoPumpUntilIdle(const std::function<int()> &pump);
