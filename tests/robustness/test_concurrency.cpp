// Every export from many threads at once: each thread runs every job (one per export, several
// for the resize methods and the histogram's counting methods) a few times, in an order of its
// own, on shared read-only sources and destinations of its own, and every result must equal the
// single-threaded run. The ThreadSanitizer build (scripts/test-tsan.sh) runs this test to find
// data races in the exports, the dispatch through their slots and the scratch allocations.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "concurrency_jobs.h"
#include "support/test_heap.h"

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 10;

TEST(Concurrency, EveryExportFromManyThreadsMatchesTheSingleThreadedRun) {
    const std::vector<robustness::ExportJob> jobs = robustness::exportJobs();
    ASSERT_GE(jobs.size(), 42u);
    std::vector<std::vector<unsigned char>> expected;
    for (const auto& job : jobs) expected.push_back(job.run());

    testheap::reset();
    std::atomic<int> ready{0};
    std::vector<std::vector<int>> mismatches(kThreads);  // job indices, per thread
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<size_t> order(jobs.size());
            for (size_t i = 0; i < order.size(); ++i) order[i] = i;
            std::mt19937 rng(uint32_t(t) + 1);
            // Start together, so the calls overlap.
            ++ready;
            while (ready.load() < kThreads) std::this_thread::yield();
            for (int round = 0; round < kRounds; ++round) {
                std::shuffle(order.begin(), order.end(), rng);
                for (size_t i : order)
                    if (jobs[i].run() != expected[i]) mismatches[size_t(t)].push_back(int(i));
            }
        });
    }
    for (auto& th : threads) th.join();

    for (int t = 0; t < kThreads; ++t)
        for (int i : mismatches[size_t(t)]) ADD_FAILURE() << "thread " << t << ": " << jobs[size_t(i)].name << " differs";
    EXPECT_EQ(testheap::allocations(), testheap::releases());
    EXPECT_GT(testheap::allocations(), 0);
}

}  // namespace
