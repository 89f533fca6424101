// Guarded operands: exact allocations, poisoned gaps, snapshots.
#include "guarded_operand.h"

// The poisoning is AddressSanitizer's; without it (plain builds, tool chains without the
// header) the operands are still exact, only the gaps between ranges are not reported.
#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace fuzz {
namespace {

constexpr size_t kPlaceholderBytes = 16;

struct ByteRange {
    int64_t begin;
    int64_t end;
};

// Every range of the sets, in ascending order of their starts.
std::vector<ByteRange> rangesOf(const std::vector<RowSet>& sets) {
    std::vector<ByteRange> out;
    for (const RowSet& s : sets)
        for (int64_t r = 0; r < s.rows; ++r) out.push_back({r * s.advance + s.first, r * s.advance + s.first + s.bytes});
    std::sort(out.begin(), out.end(), [](const ByteRange& a, const ByteRange& b) { return a.begin < b.begin; });
    return out;
}

}  // namespace

Operand::~Operand() {
    if (raw_) ASAN_UNPOISON_MEMORY_REGION(raw_, size_ + size_t(block_ - raw_));
    std::free(raw_);
}

void Operand::add(const RowSet& rows) {
    if (rows.rows < 1 || rows.bytes < 1) return;
    // Advances are never negative here: the lowest byte is on the first row, the highest on the last.
    const int64_t lo = rows.first;
    const int64_t hi = (rows.rows - 1) * rows.advance + rows.first + rows.bytes;
    if (sets_.empty()) {
        lo_ = lo;
        hi_ = hi;
    } else {
        lo_ = std::min(lo_, lo);
        hi_ = std::max(hi_, hi);
    }
    sets_.push_back(rows);
}

bool Operand::affordable() const {
    if (sets_.empty()) return false;
    if (hi_ - lo_ > kMaxOperandBytes) return false;
    if (lo_ > kMaxPointerDistance || lo_ < -kMaxPointerDistance) return false;
    // Rows may overlap (a step shorter than the row), so the bytes the rows cover in all are
    // bounded too: they are the work of the call and of the harness's checks.
    double covered = 0;
    for (const RowSet& s : sets_) covered += double(s.rows) * double(s.bytes);
    return covered <= double(kMaxOperandBytes) * 4;
}

void Operand::build(PixelRng& rng, int64_t misalign) {
    size_ = size_t(hi_ - lo_);
    raw_ = static_cast<unsigned char*>(std::malloc(size_ + size_t(misalign)));
    if (!raw_) std::abort();
    block_ = raw_ + misalign;
    // The skipped bytes are not the operand's.
    ASAN_POISON_MEMORY_REGION(raw_, size_t(misalign));
    for (size_t i = 0; i < size_; i += 8) {
        const uint64_t r = rng.next();
        std::memcpy(block_ + i, &r, size_ - i < 8 ? size_ - i : 8);
    }
    // The pointer the export receives: lo_ bytes before the block (it may lie outside the block,
    // as a filter's window or a resize region may start away from it). Formed as an integer so
    // the harness itself does no out-of-object pointer arithmetic.
    pointer_ = reinterpret_cast<unsigned char*>(reinterpret_cast<uintptr_t>(block_) - uintptr_t(lo_));
    protect();
}

// Only the ranges stay addressable.
void Operand::protect() {
    ASAN_POISON_MEMORY_REGION(block_, size_);
    for (const ByteRange& r : rangesOf(sets_))
        ASAN_UNPOISON_MEMORY_REGION(block_ + (r.begin - lo_), size_t(r.end - r.begin));
}

void Operand::buildPlaceholder() {
    sets_.clear();
    size_ = kPlaceholderBytes;
    raw_ = static_cast<unsigned char*>(std::malloc(size_));
    if (!raw_) std::abort();
    block_ = raw_;
    std::memset(block_, 0x5A, size_);
    pointer_ = block_;
    lo_ = 0;
    hi_ = int64_t(size_);
    snapshot_.assign(block_, block_ + size_);
    placeholder_ = true;
    ASAN_POISON_MEMORY_REGION(block_, size_);
}

void Operand::makeAddressable() {
    if (block_) ASAN_UNPOISON_MEMORY_REGION(block_, size_);
}

void Operand::snapshot() {
    // Placeholders are poisoned as a whole; their snapshot was taken before that.
    if (placeholder_) return;
    snapshot_ = contents();
}

bool Operand::changedAnywhere(int64_t* where) {
    const std::vector<unsigned char> now = contents();
    for (size_t i = 0; i < size_; ++i)
        if (now[i] != snapshot_[i]) {
            *where = int64_t(i) + lo_;
            return true;
        }
    return false;
}

bool Operand::changedOutsideRanges(int64_t* where) {
    const std::vector<unsigned char> now = contents();
    std::vector<unsigned char> inside(size_, 0);
    for (const RowSet& s : sets_)
        for (int64_t r = 0; r < s.rows; ++r) {
            const int64_t begin = r * s.advance + s.first - lo_;
            std::memset(inside.data() + begin, 1, size_t(s.bytes));
        }
    for (size_t i = 0; i < size_; ++i)
        if (!inside[i] && now[i] != snapshot_[i]) {
            *where = int64_t(i) + lo_;
            return true;
        }
    return false;
}

std::vector<unsigned char> Operand::contents() {
    makeAddressable();
    std::vector<unsigned char> out(block_, block_ + size_);
    if (sets_.empty())
        ASAN_POISON_MEMORY_REGION(block_, size_);
    else
        protect();
    return out;
}

// ---- element values ----

template <> uint8_t drawElement<uint8_t>(Fill fill, uint8_t constant, PixelRng& rng) {
    static constexpr uint8_t kExtremes[] = {0, 255, 1, 254, 127, 128};
    const uint64_t r = rng.next();
    switch (fill) {
    case Fill::Random: return uint8_t(r);
    case Fill::Constant: return constant;
    case Fill::Extremes: return kExtremes[r % std::size(kExtremes)];
    case Fill::Small: return uint8_t(r % 4);
    case Fill::Mixed: break;
    }
    return (r & 256) ? kExtremes[(r >> 9) % std::size(kExtremes)] : uint8_t(r);
}

template <> int16_t drawElement<int16_t>(Fill fill, int16_t constant, PixelRng& rng) {
    static constexpr int16_t kExtremes[] = {-32768, 32767, 0, -1, 1, 255, 256, -32767, 32766, 16384, -16384};
    const uint64_t r = rng.next();
    switch (fill) {
    case Fill::Random: return int16_t(uint16_t(r));
    case Fill::Constant: return constant;
    case Fill::Extremes: return kExtremes[r % std::size(kExtremes)];
    case Fill::Small: return int16_t(int(r % 7) - 3);
    case Fill::Mixed: break;
    }
    return (r & 65536) ? kExtremes[(r >> 17) % std::size(kExtremes)] : int16_t(uint16_t(r));
}

template <> uint16_t drawElement<uint16_t>(Fill fill, uint16_t constant, PixelRng& rng) {
    return uint16_t(drawElement<int16_t>(fill, int16_t(constant), rng));
}

template <> float drawElement<float>(Fill fill, float constant, PixelRng& rng) {
    static const float kExtremes[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, -0.5f, 1.5f, 2.5f, -2.5f, 0.49999997f,
                                      32767.0f, 32766.5f, 32767.5f, -32768.0f, -32767.5f, -32768.5f, 65536.0f,
                                      3e38f, -3e38f, 1e-45f, -1e-45f, 1.1754942e-38f,
                                      std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                      std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN()};
    const uint64_t r = rng.next();
    const auto bits = [](uint32_t b) {
        float f;
        std::memcpy(&f, &b, sizeof f);
        return f;
    };
    switch (fill) {
    case Fill::Random: return bits(uint32_t(r));
    case Fill::Constant: return constant;
    case Fill::Extremes: return kExtremes[r % std::size(kExtremes)];
    case Fill::Small: return float(int(r % 9) - 4) * 0.5f;
    case Fill::Mixed: break;
    }
    // A NaN with a payload, or a plain value of moderate size.
    if (r & 1) return kExtremes[(r >> 1) % std::size(kExtremes)];
    if (r & 2) return bits(0x7F800001u | uint32_t(r >> 8) | (uint32_t(r >> 40) << 31));
    return float(int32_t(r >> 16) % 70000) * 0.25f;
}

}  // namespace fuzz
