// The buffers the harness hands to an export. An operand is the pointer the export receives and
// the byte ranges (relative to that pointer) that the export is documented to read or write: the
// region's rows, the filter's window, the resize source rows and columns the method samples. The
// allocation is exactly the span of those ranges, so AddressSanitizer reports any access before
// the first or after the last byte; the bytes between the ranges (row padding, the parts of a
// resize image the method does not sample) are poisoned, so reads and writes there are reported
// too (exactly where a range starts on an 8-byte boundary, since the shadow memory has 8-byte
// granules). Every byte starts random and is snapshot, so the checks after the call prove that a
// source is unchanged, that an output changed only inside its ranges, and that a failing call
// wrote nothing.
//
// Calls whose documented checks fail get placeholders instead: small blocks poisoned as a whole,
// so any access at all is reported, which lets the harness pass 2^31 - 1 as a width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_input.h"

namespace fuzz {

// The largest operand the harness builds; a valid call that would need more is skipped.
inline constexpr int64_t kMaxOperandBytes = int64_t{1} << 20;
// How far the operand pointer may lie from its bytes (filter anchors, resize region offsets):
// well inside the address space, so the pointer arithmetic of the export cannot wrap (on a
// 32-bit host, well inside ptrdiff_t).
inline constexpr int64_t kMaxPointerDistance = sizeof(void*) >= 8 ? int64_t{1} << 40 : int64_t{1} << 26;

// Row r of `rows` rows covers the bytes [r * advance + first, r * advance + first + bytes).
struct RowSet {
    int64_t rows;
    int64_t advance;
    int64_t first;
    int64_t bytes;
};

// Where the elements of an image lie: element (x, y) at y * advance + first + x * stride.
struct ImageShape {
    int64_t width;
    int64_t height;
    int64_t advance;
    int64_t first = 0;
    int64_t elemBytes = 1;
    int64_t stride = 0;  // 0: elemBytes

    int64_t strideBytes() const { return stride ? stride : elemBytes; }
    int64_t offset(int64_t x, int64_t y) const { return y * advance + first + x * strideBytes(); }
    RowSet rowSet() const { return {height, advance, first, (width - 1) * strideBytes() + elemBytes}; }
    int64_t elements() const { return width * height; }
};

// How the harness fills the elements of a source: random bits, one value, the type's extremes,
// small values, or a mixture.
enum class Fill { Random, Constant, Extremes, Small, Mixed };

class Operand {
public:
    Operand() = default;
    Operand(const Operand&) = delete;
    Operand& operator=(const Operand&) = delete;
    ~Operand();

    void add(const RowSet& rows);
    void addImage(const ImageShape& shape) {
        add(shape.rowSet());
        if (shape.elemBytes > 1) allowOddAddress();
    }
    void addBytes(int64_t first, int64_t count) { add({1, 0, first, count}); }

    // Fits the harness's budget (and has something in it).
    bool affordable() const;

    // 16- and 32-bit images and tables may start at an odd address (the exports reach their
    // elements through unaligned accesses); typed cells and 32-bit arrays may not.
    void allowOddAddress() { mayMisalign_ = true; }
    bool mayMisalign() const { return mayMisalign_; }

    // misalign: bytes the block starts past a malloc boundary (0 or 1).
    void build(PixelRng& rng, int64_t misalign = 0);
    void buildPlaceholder();
    bool isPlaceholder() const { return placeholder_; }

    unsigned char* pointer() const { return pointer_; }
    template <typename T> T* as() const { return reinterpret_cast<T*>(pointer_); }

    template <typename T> T get(int64_t offset) const {
        T v;
        std::memcpy(&v, pointer_ + offset, sizeof v);
        return v;
    }
    template <typename T> void set(int64_t offset, T v) { std::memcpy(pointer_ + offset, &v, sizeof v); }

    // The state that the checks after the call compare with.
    void snapshot();
    // First differing byte (offset from the pointer) anywhere, or outside the ranges; false when
    // there is none.
    bool changedAnywhere(int64_t* where);
    bool changedOutsideRanges(int64_t* where);
    // Every byte of the block now, for comparing two runs of one call (the poisoning stays).
    std::vector<unsigned char> contents();
    const std::vector<unsigned char>& snapshotBytes() const { return snapshot_; }
    int64_t lowOffset() const { return lo_; }

private:
    void protect();
    void makeAddressable();

    std::vector<RowSet> sets_;
    int64_t lo_ = 0;
    int64_t hi_ = 0;
    unsigned char* raw_ = nullptr;
    unsigned char* block_ = nullptr;
    unsigned char* pointer_ = nullptr;
    size_t size_ = 0;
    bool placeholder_ = false;
    bool mayMisalign_ = false;
    std::vector<unsigned char> snapshot_;
};

// What an output should hold after the call: its snapshot, then the writes of the harness's
// reference in the documented order (so overlapping rows come out as the export's do).
class Model {
public:
    explicit Model(const Operand& op) : lo_(op.lowOffset()), bytes_(op.snapshotBytes()) {}
    template <typename T> T get(int64_t offset) const {
        T v;
        std::memcpy(&v, bytes_.data() + (offset - lo_), sizeof v);
        return v;
    }
    template <typename T> void set(int64_t offset, T v) { std::memcpy(bytes_.data() + (offset - lo_), &v, sizeof v); }
    // The first byte (offset from the pointer) where the operand differs from the model.
    bool differs(Operand& op, int64_t* where) const {
        const std::vector<unsigned char> now = op.contents();
        for (size_t i = 0; i < now.size(); ++i)
            if (now[i] != bytes_[i]) {
                *where = int64_t(i) + lo_;
                return true;
            }
        return false;
    }

private:
    int64_t lo_;
    std::vector<unsigned char> bytes_;
};

// Element values for the fills.
template <typename T> T drawElement(Fill fill, T constant, PixelRng& rng);

// Writes the image's elements with the chosen fill.
template <typename T> void fillImage(Operand& op, const ImageShape& shape, Fill fill, PixelRng& rng) {
    const T constant = drawElement<T>(Fill::Random, T{}, rng);
    for (int64_t y = 0; y < shape.height; ++y)
        for (int64_t x = 0; x < shape.width; ++x) op.set<T>(shape.offset(x, y), drawElement<T>(fill, constant, rng));
}

inline Fill drawFill(FuzzInput& in) {
    static constexpr Fill kFills[] = {Fill::Random, Fill::Mixed, Fill::Extremes, Fill::Small, Fill::Constant};
    return in.pick(kFills);
}

}  // namespace fuzz
