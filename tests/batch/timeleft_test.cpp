#include "batch/timeleft.h"

#include <gtest/gtest.h>

namespace {

struct Sample
{
    double overallProgress;
    qint64 startMs;
    qint64 nowMs;
    int expectedShown;
};

void runSamples(const char *name, std::initializer_list<Sample> samples, int shown = 35999)
{
    SCOPED_TRACE(name);
    TimeLeftEstimate estimate;
    int step = 0;
    for (const Sample &s : samples) {
        SCOPED_TRACE(step++);
        shown = estimate.sample(s.overallProgress, s.startMs, s.nowMs, shown);
        EXPECT_EQ(shown, s.expectedShown);
    }
}

} // namespace

TEST(TimeLeft, SamplesAreAveragedOverWindowsOfThreeSeconds)
{
    // 10 % after 10 s: the batch ends at 100 s, 90 s are left; the first sample shows at once.
    runSamples("first sample at once, then one change per window",
               {{10.0, 0, 10000, 90},
                {12.0, 0, 12000, 90},     // 88 is collected, not shown
                {13.0, 0, 13000, 90},     // exactly 3 s after the window began: still collecting
                {13.0, 0, 13001, 87},     // 88, 87 and 87 average to 87
                {50.0, 0, 14000, 87},
                {50.0, 0, 16002, 15}});   // 14 and 16 average to 15
    runSamples("a start moved forward by a pause counts only working time",
               {{10.0, 60000, 70000, 90}});
    runSamples("the mean is truncated", {{50.0, 0, 2500, 3}, {60.0, 0, 4000, 3}, {60.0, 0, 6000, 3}});
    runSamples("halves round away from zero", {{50.0, 0, 2500, 3}});
    runSamples("a finished batch shows one second", {{100.0, 0, 5000, 1}});
    runSamples("a tiny share over a long time stays within a day", {{0.1, 0, 3600000, 86399}});
}

TEST(TimeLeft, ZeroPerMilleSamplesAreLeftOut)
{
    // 0.04 % rounds to 0 per mille: nothing to project from, the shown value stays.
    runSamples("before any progress",
               {{0.0, 0, 1000, 35999}, {0.04, 0, 5000, 35999}, {10.0, 0, 10000, 90}});
    // A value left out does not dilute a window either.
    runSamples("inside a window",
               {{10.0, 0, 10000, 90}, {0.0, 0, 11000, 90}, {20.0, 0, 13500, 54}});
    runSamples("the shown value is limited even when nothing is sampled", {{0.0, 0, 1000, 86399}}, 100000);
    runSamples("and from below", {{0.0, 0, 1000, 1}}, 0);
}
