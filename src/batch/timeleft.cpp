/*
 * Turns each progress reading into a seconds-left sample and publishes the window's mean, clamped,
 * once the window has run out.
 */
#include "batch/timeleft.h"

#include <algorithm>
#include <cmath>

int TimeLeftEstimate::sample(double overallProgress, qint64 batchStartMs, qint64 nowMs, int shownSeconds)
{
    const long long perMille = std::llround(overallProgress * 10.0);
    if (perMille > 0) {
        const double elapsed = double(nowMs - batchStartMs);
        // Elapsed time over the share done: 30000 ms at 250 per mille projects the end at start
        // plus 120000 ms, so 90 s left.
        const qint64 projectedEnd = batchStartMs + qint64(std::ceil(1000.0 * elapsed / double(perMille)));
        const qint64 msLeft = projectedEnd - nowMs;
        sum += std::llround(double(msLeft) / 1000.0); // halves away from zero
        ++count;
    }
    // No window yet publishes the first sample at once; after that, only once more than WindowMs
    // has passed.
    if (count > 0 && (!windowStart || nowMs - *windowStart > WindowMs)) {
        shownSeconds = int(std::clamp<qint64>(sum / count, MinimumSeconds, MaximumSeconds));
        sum = 0;
        count = 0;
        windowStart = nowMs;
    }
    return std::clamp(shownSeconds, MinimumSeconds, MaximumSeconds);
}
