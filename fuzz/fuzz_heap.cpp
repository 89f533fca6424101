// Counting, failing and filling heap of the fuzz harness. The fuzzer runs one input at a time on
// one thread, so plain counters suffice.
#include "fuzz_heap.h"

#include <cstdlib>
#include <cstring>

#include "memory/heap.h"

namespace fuzzheap {
namespace {
int64_t g_requests = 0;
int64_t g_allocations = 0;
int64_t g_releases = 0;
int64_t g_failAt = 0;
unsigned char g_fill = 0xBE;
}  // namespace

void reset() {
    g_requests = 0;
    g_allocations = 0;
    g_releases = 0;
    g_failAt = 0;
    g_fill = 0xBE;
}
void failRequest(int64_t n) { g_failAt = n == 0 ? 0 : g_requests + n; }
void setFill(unsigned char fill) { g_fill = fill; }
int64_t requests() { return g_requests; }
int64_t allocations() { return g_allocations; }
int64_t releases() { return g_releases; }

}  // namespace fuzzheap

namespace kelvor {

void* heapAllocate(size_t bytes) {
    using namespace fuzzheap;
    const int64_t n = ++g_requests;
    if (n == g_failAt) return nullptr;
    void* p = std::malloc(bytes);
    if (p) {
        ++g_allocations;
        std::memset(p, g_fill, bytes);
    }
    return p;
}

void heapRelease(void* block) {
    if (block) ++fuzzheap::g_releases;
    std::free(block);
}

}  // namespace kelvor
