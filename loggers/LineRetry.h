#pragma once

#include "onewire/TabletDevice.h"

/// How every model retries a step on the line: up to 8 attempts, 100 ms of line time after a
/// failed one, and none once the adapter has gone away, since nothing can answer then.
namespace LineRetry {

constexpr int attempts = 8;
constexpr int pauseMs = 100;

/// Where the pauses fall. The reads also pause after their last failed attempt and the DS1921's
/// writes do not; each keeps its own so that the line's timing stays as it has always been.
enum class Pause {
    BetweenAttempts,
    AfterEachFailure,
};

/// Runs `attempt` (a callable answering bool) until it succeeds, at most `attempts` times.
template <typename Attempt>
bool run(TabletDevice& device, Pause pause, Attempt&& attempt)
{
    for (int done = 1; done <= attempts; ++done) {
        if (attempt())
            return true;
        if (device.isAdapterGone())
            break;
        if (pause == Pause::AfterEachFailure || done < attempts)
            device.waitMs(pauseMs);
    }
    return false;
}

} // namespace LineRetry
