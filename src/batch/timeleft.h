#pragma once

#include <QtGlobal>

#include <optional>

// The estimate of a batch's time left. Every parsed progress line gives a sample: the whole
// batch's projected end, from the time spent so far (pauses and prompts taken out by moving the
// start forward) and the share done. The published value is the mean of the samples of a window
// of a little over three seconds, so it changes at most once per window; the first sample of a
// batch is published at once.
class TimeLeftEstimate
{
public:
    static constexpr int MinimumSeconds = 1;
    static constexpr int MaximumSeconds = 86399; // 23:59:59
    static constexpr qint64 WindowMs = 3000;

    // Takes one sample for `overallProgress` (percent of the batch), the batch start and now
    // (milliseconds of one clock) and returns the seconds left to show, given the value shown so
    // far. The result is always within 1..86399.
    //
    // While the progress still rounds to 0 per mille there is nothing to project from: such a
    // sample is left out, and the value shown so far stays (limited to the range).
    int sample(double overallProgress, qint64 batchStartMs, qint64 nowMs, int shownSeconds);

private:
    qint64 sum = 0;
    int count = 0;
    std::optional<qint64> windowStart;
};
