// Batches and medians (see compare_timer.h).
#include "compare_timer.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace compare {
namespace {

using Clock = std::chrono::steady_clock;

// steady_clock never runs backwards, so clock adjustments cannot distort a batch. The loop and the
// std::function call are part of the time.
double batchMs(const std::function<void()>& f, long calls) {
    const auto start = Clock::now();
    for (long i = 0; i < calls; ++i) f();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Calls per batch so that a batch lasts at least minBatchMs (after one warm-up call).
long batchCalls(const std::function<void()>& f, double minBatchMs) {
    f();
    long calls = 1;
    for (;;) {
        const double ms = batchMs(f, calls);
        if (ms >= minBatchMs) return calls;
        // Aims 20% past the minimum but grows at most tenfold per round. With a 10 ms minimum, one
        // call of 2 ms leads to 6 calls; one of 0.01 ms leads to 10. The calls + 1 below
        // guarantees progress.
        const double grow = ms > 0 ? 1.2 * minBatchMs / ms : 10.0;
        calls = std::max(calls + 1, long(double(calls) * std::min(grow, 10.0)));
    }
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    // Needs at least one sample. An even count averages the middle two.
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

}  // namespace

PairTiming timePair(const std::function<void()>& ours, const std::function<void()>& theirs,
                    const TimingOptions& options) {
    // Each side gets its own batch size, so a fast function runs more calls; dividing by that
    // count makes the two comparable.
    const long oursCalls = batchCalls(ours, options.minBatchMs);
    const long theirsCalls = batchCalls(theirs, options.minBatchMs);
    std::vector<double> a, b;
    for (int r = 0; r < options.repetitions; ++r) {
        a.push_back(batchMs(ours, oursCalls) / double(oursCalls));
        b.push_back(batchMs(theirs, theirsCalls) / double(theirsCalls));
    }
    return {median(a), median(b)};
}

double timeOne(const std::function<void()>& f, const TimingOptions& options) {
    const long calls = batchCalls(f, options.minBatchMs);
    std::vector<double> a;
    for (int r = 0; r < options.repetitions; ++r) a.push_back(batchMs(f, calls) / double(calls));
    return median(a);
}

}  // namespace compare
