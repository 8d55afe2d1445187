#pragma once

#include <QtGlobal>

// Milliseconds of a monotonic clock (not changed by setting the system time).
qint64 BatchClockMs();

void BatchSleepMs(int milliseconds);
