// Wall-clock timing of one call: calls are run in batches of at least a minimum duration, and
// the figure is the median over repetitions of the batch mean. The two libraries' batches
// alternate, so slow phases of a shared machine hit both alike.
#pragma once

#include <functional>

namespace compare {

struct TimingOptions {
    int repetitions = 9;
    double minBatchMs = 10.0;
};

struct PairTiming {
    double oursMs;
    double theirsMs;
};

// Median milliseconds per call of each function.
PairTiming timePair(const std::function<void()>& ours, const std::function<void()>& theirs,
                    const TimingOptions& options);

// Median milliseconds per call of one function.
double timeOne(const std::function<void()>& f, const TimingOptions& options);

}  // namespace compare
