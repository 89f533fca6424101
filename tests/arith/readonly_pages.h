// Memory that the test can fill and then make read-only, to prove that a call writes nothing:
// any store into it faults and ends the test run. On hosts without mmap/mprotect the block
// stays writable and the callers' before/after comparison is the only check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#include <unistd.h>
#define KELVOR_TEST_HAS_MPROTECT 1
#endif

namespace testimg {

class ReadOnlyPages {
public:
    explicit ReadOnlyPages(size_t bytes) {
#ifdef KELVOR_TEST_HAS_MPROTECT
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        size_ = (bytes + page - 1) / page * page;
        void* p = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        data_ = p == MAP_FAILED ? nullptr : static_cast<unsigned char*>(p);
#else
        size_ = bytes;
        fallback_.resize(bytes);
        data_ = fallback_.data();
#endif
    }
    ReadOnlyPages(const ReadOnlyPages&) = delete;
    ReadOnlyPages& operator=(const ReadOnlyPages&) = delete;
    ~ReadOnlyPages() {
#ifdef KELVOR_TEST_HAS_MPROTECT
        if (data_) munmap(data_, size_);
#endif
    }

    bool valid() const { return data_ != nullptr; }
    unsigned char* data() { return data_; }
    size_t size() const { return size_; }
    void fill(unsigned char pattern) { std::memset(data_, pattern, size_); }
    // From here on every store into the block faults.
    bool protect() {
#ifdef KELVOR_TEST_HAS_MPROTECT
        return mprotect(data_, size_, PROT_READ) == 0;
#else
        return true;
#endif
    }
    std::vector<unsigned char> snapshot() const { return std::vector<unsigned char>(data_, data_ + size_); }

private:
    unsigned char* data_ = nullptr;
    size_t size_ = 0;
#ifndef KELVOR_TEST_HAS_MPROTECT
    std::vector<unsigned char> fallback_;
#endif
};

}  // namespace testimg
