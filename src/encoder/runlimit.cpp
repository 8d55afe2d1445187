/*
 * Adds the floor, the size share and the playing time in double, counting negative or non-finite
 * inputs as zero; with the defaults, 10 MiB gives 720000 ms.
 */
#include "encoder/runlimit.h"

#include <algorithm>
#include <cmath>
#include <limits>

qint64 RunLimit::msFor(qint64 fileBytes, double playingSeconds) const
{
    // Caps the sum under the qint64 range so the final cast cannot overflow.
    constexpr double Most = double(std::numeric_limits<qint64>::max() / 4);
    const double bytes = double(std::max<qint64>(fileBytes, 0));
    const double playing = std::isfinite(playingSeconds) && playingSeconds > 0 ? playingSeconds * 1000.0 : 0.0;
    const double ms = double(std::max<qint64>(floorMs, 0)) + bytes * double(std::max<qint64>(perMiBMs, 0)) / 1048576.0
        + playing;
    return qint64(std::min(ms, Most));
}
