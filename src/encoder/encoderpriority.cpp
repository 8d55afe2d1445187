/*
 * Turns the 0..4 encoder priority into a child's nice value, and drops negative values to 0 when
 * this process may not grant them.
 */
#include "encoder/encoderpriority.h"

#include <sys/resource.h>
#include <unistd.h>

int EncoderNiceValue(int encoderPriority, bool belowZeroAllowed)
{
    switch (encoderPriority) {
    case 0: return 19;
    case 1: return 10;
    case 2: return 0;
    case 3: return belowZeroAllowed ? -5 : 0;
    case 4: return belowZeroAllowed ? -10 : 0;
    default: return 0;
    }
}

bool NiceValueAllowed(int nice)
{
    if (nice >= 0 || geteuid() == 0)
        return true;
    // RLIMIT_NICE lets an unprivileged process go down to the nice value 20 - limit.
    rlimit limit{};
    if (getrlimit(RLIMIT_NICE, &limit) != 0)
        return false;
    // Going to nice -10 needs a limit of at least 20 - (-10) = 30; an unlimited RLIMIT_NICE allows
    // any value.
    return limit.rlim_cur == RLIM_INFINITY || rlim_t(20 - nice) <= limit.rlim_cur;
}

int EncoderNiceValueForThisProcess(int encoderPriority)
{
    const int wanted = EncoderNiceValue(encoderPriority, true);
    // Priority 4 asks for -10 first; if that is refused, the same priority without negative values
    // gives 0.
    return NiceValueAllowed(wanted) ? wanted : EncoderNiceValue(encoderPriority, false);
}
