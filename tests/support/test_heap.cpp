/*
 * Counts each heap request before it calls malloc, so that a chosen request can be refused by its
 * number. The counters are atomic and shared by whichever threads allocate.
 */
#include "test_heap.h"

#include <atomic>
#include <cstdlib>

#include "memory/heap.h"

namespace testheap {
namespace {
std::atomic<int64_t> g_requests{0};
std::atomic<int64_t> g_allocations{0};
std::atomic<int64_t> g_releases{0};
std::atomic<int64_t> g_failAt{0};
std::atomic<int64_t> g_lastBytes{0};
}  // namespace

void reset() {
    g_requests = 0;
    g_allocations = 0;
    g_releases = 0;
    g_failAt = 0;
}
// Turns the relative n into an absolute request number: after 5 requests, failRequest(1) stores 6,
// which the next request reaches. Numbers start at 1, so a stored 0 matches none.
void failRequest(int64_t n) { g_failAt = n == 0 ? 0 : g_requests + n; }
int64_t requests() { return g_requests; }
int64_t allocations() { return g_allocations; }
int64_t releases() { return g_releases; }
int64_t lastRequestBytes() { return g_lastBytes; }

}  // namespace testheap

namespace kelvor {

void* heapAllocate(size_t bytes) {
    const int64_t n = ++testheap::g_requests;
    if (n == testheap::g_failAt) return nullptr;
    void* p = std::malloc(bytes);
    if (p) {
        ++testheap::g_allocations;
        testheap::g_lastBytes = static_cast<int64_t>(bytes);
    }
    return p;
}

void heapRelease(void* block) {
    if (block) ++testheap::g_releases;
    std::free(block);
}

}  // namespace kelvor
