/*
 * Gives a monotonic millisecond clock and a sleep that blocks the calling thread.
 */
#include "batch/batchclock.h"

#include <chrono>
#include <thread>

qint64 BatchClockMs()
{
    using namespace std::chrono;
    // Only differences between two readings are meaningful, since the steady clock's epoch is
    // unspecified.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void BatchSleepMs(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
