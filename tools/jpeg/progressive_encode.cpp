// Scans over stored coefficients. Each scan is walked once: its symbols, with the bits that
// follow them, go into a compact list while they are counted; the optimised tables are made
// from the counts and the list is then written with them, without a second walk over the
// coefficients.
//
// The blocks are visited only where they hold something: a block's band gives bit masks (bit
// k for zigzag position k) of its coefficients that are non-zero after the point transform and
// of those that become non-zero in a refinement scan (non-zero at al, zero at al + 1), and the
// coder steps from one set bit to the next, the run of zeros before each being the distance.
#include "progressive_encode.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "entropy_writer.h"
#include "huffman_code.h"
#include "huffman_optimal.h"
#include "jpeg_markers.h"
#include "jpeg_tables.h"

namespace kelvor::tool {
namespace {


// A scan's symbols and bits in the order they are written, one 32-bit item each:
//   bits 21..31  0 for bits alone, else 1 + slot * 256 + symbol (slots 0..3: luma DC, luma AC,
//                chroma DC, chroma AC);
//   bits 16..20  how many bits follow the symbol's code (0..16), or kMarker for a restart marker;
//   bits  0..15  those bits, right-aligned (the marker's number for a marker).
// Bits appended after an item join it while they fit, so correction bits and DC refinement
// bits take few items.
class SymbolList {
public:
    static constexpr uint32_t kMarker = 31;
    static constexpr int kSymbols = 1 + 4 * 256;

    void reserve(size_t items) { items_.reserve(items); }
    void clear() {
        items_.clear();
        std::fill_n(frequency_, kSymbols, 0u);
    }

    // Symbol `s` of table slot `slot`, followed by the `n` (<= 16) bits `bits`.
    void symbol(int slot, int s, uint32_t bits, int n) {
        const uint32_t index = 1 + static_cast<uint32_t>(slot << 8 | s);
        ++frequency_[index];
        items_.push_back(index << 21 | static_cast<uint32_t>(n) << 16 | bits);
    }
    // `n` (<= 16) bits.
    void bits(uint32_t bits, int n) { append(items_, bits, n); }
    // `n` (<= 64) bits, the first one the highest.
    void longBits(uint64_t bits, int n) { appendLong(items_, bits, n); }
    void marker(int number) { items_.push_back(kMarker << 16 | static_cast<uint32_t>(number)); }
    // Bits gathered elsewhere, as items of bits alone.
    void take(const std::vector<uint32_t>& items) { items_.insert(items_.end(), items.begin(), items.end()); }

    const uint32_t* frequency(int slot) const { return frequency_ + 1 + 256 * slot; }
    const std::vector<uint32_t>& items() const { return items_; }

    static void append(std::vector<uint32_t>& items, uint32_t bits, int n) {
        if (!items.empty()) {
            uint32_t& last = items.back();
            const int held = static_cast<int>(last >> 16 & 31);
            if (held + n <= 16) {  // never for a marker (31)
                last = (last & 0xFFE00000u) | static_cast<uint32_t>(held + n) << 16 | (last & 0xFFFFu) << n |
                       bits;
                return;
            }
        }
        items.push_back(static_cast<uint32_t>(n) << 16 | bits);
    }
    static void appendLong(std::vector<uint32_t>& items, uint64_t bits, int n) {
        for (; n > 16; n -= 16) append(items, static_cast<uint32_t>(bits >> (n - 16)) & 0xFFFFu, 16);
        if (n > 0) append(items, static_cast<uint32_t>(bits) & lowBits(n), n);
    }

private:
    std::vector<uint32_t> items_;
    uint32_t frequency_[kSymbols] = {};
};

// Writes `list` with the codes `table` (code << 8 | length per item index, 0 for index 0),
// restart markers between flushed intervals.
void writeList(const SymbolList& list, const uint32_t* table, EntropyWriter& w, std::vector<uint8_t>& out) {
    const uint32_t* item = list.items().data();
    const uint32_t* const end = item + list.items().size();
    while (item != end) {
        {
            EntropyWriter::Local bits(w);
            for (; item != end; ++item) {
                const uint32_t x = *item;
                const uint32_t n = x >> 16 & 31;
                if (n == SymbolList::kMarker) [[unlikely]]
                    break;
                const uint32_t code = table[x >> 21];
                // A code of at most 16 bits and at most 16 more: 32 bits at most.
                bits.put((code >> 8) << n | (x & 0xFFFFu), static_cast<int>((code & 0xFF) + n));
            }
        }
        if (item == end) break;
        w.flush();
        out.push_back(0xFF);
        out.push_back(static_cast<uint8_t>(kRst0 + (*item & 7)));
        ++item;
    }
}

// Bit k set where zigzag position k of block `z` is non-zero after the point transform al, for
// the shifts that have no stored mask.
uint64_t nonzeroMask(const int16_t* z, int al) {
    uint64_t m = 0;
    for (int k = 0; k < 64; ++k) m |= static_cast<uint64_t>((z[k] < 0 ? -z[k] : z[k]) >> al != 0) << k;
    return m;
}

inline uint64_t nonzeroMask(const StoredPlane& p, size_t i, int al) {
    return al < StoredPlane::kMasks ? p.masks[i * StoredPlane::kMasks + static_cast<size_t>(al)]
                                    : nonzeroMask(p.block(i), al);
}

inline int32_t magnitude(int16_t v) { return v < 0 ? -v : v; }

// Bits lo..hi (0 <= lo <= hi <= 63).
inline uint64_t bitRange(int lo, int hi) { return (~uint64_t{0} >> (63 - hi)) & (~uint64_t{0} << lo); }

class ScanCoder {
public:
    ScanCoder(SymbolList& list, std::vector<StoredComponent>& comps, const ScanSpec& scan, int32_t mcusX,
              int32_t mcusY, int32_t restartInterval)
        : list_(list),
          comps_(comps),
          scan_(scan),
          mcusX_(mcusX),
          mcusY_(mcusY),
          restart_(restartInterval),
          band_(bitRange(scan.ss, scan.se)) {}

    void run() {
        if (scan_.ss == 0 && scan_.se == 63) {
            walk([this](StoredComponent& c, size_t i) { sequential(c, i); });
        } else if (scan_.ss == 0) {
            const int al = scan_.al;
            if (scan_.ah == 0) {
                walk([this](StoredComponent& c, size_t i) { dcFirst(c, i); });
            } else {
                walk([this, al](StoredComponent& c, size_t i) {
                    list_.bits(static_cast<uint32_t>(c.plane.dc[i] >> al) & 1, 1);
                });
            }
        } else if (scan_.ah == 0) {
            walk([this](StoredComponent& c, size_t i) { acFirst(c, i); });
        } else {
            walk([this](StoredComponent& c, size_t i) { acRefine(c, i); });
        }
    }

private:
    // Calls block(component, block index) for the scan's blocks in order, with restart markers.
    template <class Block>
    void walk(Block&& block) {
        for (int32_t c : scan_.components) comps_[c].predictor = 0;
        int64_t mcu = 0;
        int32_t restarts = 0;
        auto restartIfDue = [&] {
            if (restart_ == 0 || mcu == 0 || mcu % restart_ != 0) return;
            flushEob();
            list_.marker(restarts & 7);
            ++restarts;
            for (int32_t c : scan_.components) comps_[c].predictor = 0;
        };
        if (scan_.components.size() > 1) {
            for (int32_t my = 0; my < mcusY_; ++my)
                for (int32_t mx = 0; mx < mcusX_; ++mx, ++mcu) {
                    restartIfDue();
                    for (int32_t ci : scan_.components) {
                        StoredComponent& c = comps_[ci];
                        for (int32_t v = 0; v < c.v; ++v)
                            for (int32_t h = 0; h < c.h; ++h)
                                block(c, c.plane.index(mx * c.h + h, my * c.v + v));
                    }
                }
        } else {
            StoredComponent& c = comps_[scan_.components.front()];
            for (int32_t by = 0; by < c.plane.scanBlocksHigh; ++by) {
                const size_t row = c.plane.index(0, by);
                for (int32_t bx = 0; bx < c.plane.scanBlocksWide; ++bx, ++mcu) {
                    if (restart_) restartIfDue();
                    block(c, row + static_cast<size_t>(bx));
                }
            }
        }
        flushEob();
    }

    void sequential(StoredComponent& c, size_t i) {
        const int16_t* z = c.plane.block(i);
        const int32_t diff = std::clamp(z[0] - c.predictor, -2047, 2047);
        c.predictor = z[0];
        const int size = sizeOf(diff);
        list_.symbol(c.slot, size, extraBits(diff, size), size);
        const uint64_t nonzero = nonzeroMask(c.plane, i, 0) & ~uint64_t{1};
        const int last = nonzero ? acCoefficients(c.slot + 1, z, nonzero, 1, 0) : 0;
        if (last != 63) list_.symbol(c.slot + 1, 0x00, 0, 0);  // end of block
    }

    void dcFirst(StoredComponent& c, size_t i) {
        const int32_t value = c.plane.dc[i] >> scan_.al;  // arithmetic shift, as decoders undo it
        const int32_t diff = value - c.predictor;
        c.predictor = value;
        const int size = sizeOf(diff);
        list_.symbol(c.slot, size, extraBits(diff, size), size);
    }

    // The coefficients of `nonzero` (positions from `first` on) as run/size codes of their
    // values shifted down by al; returns the position of the last.
    int acCoefficients(int slot, const int16_t* z, uint64_t nonzero, int first, int al) {
        int last = first - 1;
        while (nonzero) {
            const int k = std::countr_zero(nonzero);
            nonzero &= nonzero - 1;
            int run = k - last - 1;
            last = k;
            for (; run >= 16; run -= 16) list_.symbol(slot, 0xF0, 0, 0);
            const int32_t m = magnitude(z[k]) >> al;
            const int size = std::bit_width(static_cast<uint32_t>(m));
            list_.symbol(slot, run << 4 | size, extraBits(z[k] < 0 ? -m : m, size), size);
        }
        return last;
    }

    // End-of-band runs: r/0 codes 2^r + (r extra bits) blocks whose band is done; the correction
    // bits of those blocks follow.
    void flushEob() {
        if (eobRun_ == 0) return;
        const int r = std::bit_width(static_cast<uint32_t>(eobRun_)) - 1;
        list_.symbol(eobSlot_, r << 4, static_cast<uint32_t>(eobRun_) & lowBits(r), r);
        eobRun_ = 0;
        list_.take(pendingCorrections_);
        pendingCorrections_.clear();
    }

    void acFirst(StoredComponent& c, size_t i) {
        const int slot = c.slot + 1;
        eobSlot_ = slot;
        const uint64_t nonzero = nonzeroMask(c.plane, i, scan_.al) & band_;
        if (nonzero) {
            flushEob();
            if (acCoefficients(slot, c.plane.block(i), nonzero, scan_.ss, scan_.al) == scan_.se) return;
        }
        if (++eobRun_ == 0x7FFF) flushEob();
    }

    // A refinement scan: coefficients new at bit al (magnitude 1 after the shift) are +-1 codes
    // (run/1 and a sign bit); those already non-zero get one correction bit each (bit al of
    // their magnitude), sent after the next code that passes them. Runs of sixteen zeros are
    // coded only before the last new coefficient; after it, zeros and corrections belong to the
    // end of band.
    void acRefine(StoredComponent& c, size_t i) {
        const int slot = c.slot + 1;
        eobSlot_ = slot;
        const int al = scan_.al;
        const uint64_t nonzero = nonzeroMask(c.plane, i, al) & band_;
        if (nonzero == 0) {
            if (++eobRun_ == 0x7FFF) flushEob();
            return;
        }
        const uint64_t one = nonzero & ~nonzeroMask(c.plane, i, al + 1);
        const int16_t* z = c.plane.block(i);
        uint64_t corrections = 0;  // of this block, not yet sent; the first one highest
        int count = 0;
        int lastNew = -1;
        if (one) {
            lastNew = 63 - std::countl_zero(one);
            uint64_t passed = nonzero & bitRange(0, lastNew);
            int last = scan_.ss - 1, run = 0;
            while (passed) {
                const int k = std::countr_zero(passed);
                passed &= passed - 1;
                run += k - last - 1;
                last = k;
                if (run > 15) {
                    flushEob();
                    for (; run > 15; run -= 16) {
                        list_.symbol(slot, 0xF0, 0, 0);
                        list_.longBits(corrections, count);
                        corrections = 0;
                        count = 0;
                    }
                }
                if (one >> k & 1) {
                    flushEob();
                    list_.symbol(slot, run << 4 | 1, z[k] < 0 ? 0 : 1, 1);
                    list_.longBits(corrections, count);
                    corrections = 0;
                    count = 0;
                    run = 0;
                } else {
                    corrections = corrections << 1 | static_cast<uint64_t>(magnitude(z[k]) >> al & 1);
                    ++count;
                }
            }
            if (lastNew == scan_.se) return;
        }
        // The rest of the band holds only zeros and corrections.
        for (uint64_t rest = lastNew >= 0 ? nonzero & ~bitRange(0, lastNew) : nonzero; rest;
             rest &= rest - 1) {
            corrections =
                corrections << 1 | static_cast<uint64_t>(magnitude(z[std::countr_zero(rest)]) >> al & 1);
            ++count;
        }
        ++eobRun_;
        SymbolList::appendLong(pendingCorrections_, corrections, count);
        if (eobRun_ == 0x7FFF) flushEob();
    }

    SymbolList& list_;
    std::vector<StoredComponent>& comps_;
    const ScanSpec& scan_;
    int32_t mcusX_, mcusY_, restart_;
    uint64_t band_;
    int32_t eobRun_ = 0;
    int eobSlot_ = 1;
    std::vector<uint32_t> pendingCorrections_;  // of the blocks of the pending end-of-band run
};

void putTables(std::vector<uint8_t>& out, const std::vector<std::pair<int32_t, OwnedHuffmanTable>>& tables) {
    int32_t bytes = 0;
    for (const auto& t : tables) bytes += 17 + t.second.symbolCount;
    putMarker(out, kDht, bytes);
    for (const auto& t : tables) putHuffmanTable(out, t.first, t.second.view());
}

// Optimised tables for the slots a scan uses, from its symbol counts: written as a DHT segment
// and returned as the writer's table (code << 8 | length by item index).
void optimisedTables(std::vector<uint8_t>& out, const SymbolList& list,
                     uint32_t table[SymbolList::kSymbols]) {
    std::vector<std::pair<int32_t, OwnedHuffmanTable>> tables;
    std::fill_n(table, SymbolList::kSymbols, 0u);
    for (int slot = 0; slot < 4; ++slot) {
        const uint32_t* frequency = list.frequency(slot);
        if (std::all_of(frequency, frequency + 256, [](uint32_t f) { return f == 0; })) continue;
        const OwnedHuffmanTable t = optimalHuffmanTable(frequency);
        const HuffmanEncoder encoder = makeHuffmanEncoder(t.view());
        std::copy_n(encoder.codeAndLength, 256, table + 1 + 256 * slot);
        tables.emplace_back((slot & 1) << 4 | slot >> 1, t);
    }
    if (!tables.empty()) putTables(out, tables);
}

}  // namespace

void StoredMemoryRelease::operator()(void* p) const {
#if defined(__linux__)
    if (mappedBytes) {
        munmap(p, mappedBytes);
        return;
    }
#endif
    std::free(p);
}

namespace {

// Room for `count` elements, not cleared. The planes of a large image are tens of megabytes,
// each page first touched by storing a block: the kernel's fault, one per 4 KiB page, then
// costs more than a scan. Where the system allows, large arrays are mapped with all their pages
// at once instead, in one call.
template <class T>
StoredPlane::Array<T> uninitialisedArray(uint64_t count) {
    // A 32-bit system cannot hold the largest images' planes (2^32 coefficients of 2 bytes).
    if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    const size_t bytes = std::max<size_t>(static_cast<size_t>(count), 1) * sizeof(T);
#if defined(__linux__) && defined(MAP_POPULATE)
    if (bytes >= (size_t{8} << 20)) {  // smaller arrays fault a few hundred pages at most
        void* p =
            mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (p != MAP_FAILED) return StoredPlane::Array<T>(static_cast<T*>(p), StoredMemoryRelease{bytes});
    }
#endif
    void* p = std::malloc(bytes);
    if (!p) throw std::bad_alloc();
    return StoredPlane::Array<T>(static_cast<T*>(p));
}

}  // namespace

void StoredPlane::allocate() {
    const uint64_t blocks = static_cast<uint64_t>(blocksWide) * static_cast<uint64_t>(blocksHigh);
    coefficients = uninitialisedArray<int16_t>(blocks * 64);
    streamStores = blocks * 64 * sizeof(int16_t) >= kStreamBytes &&
                   reinterpret_cast<uintptr_t>(coefficients.get()) % 16 == 0;
    dc = uninitialisedArray<int16_t>(blocks);
    masks = uninitialisedArray<uint64_t>(blocks * kMasks);
}

void storeBlock(StoredPlane& p, int32_t bx, int32_t by, const int16_t natural[64]) {
    // DC values of 8-bit samples lie in -1024 .. 1016 and AC values below 1024 in magnitude, as
    // in the sequential coder; the clamps only guard the code tables' range.
    alignas(16) int16_t clamped[64];
    for (int n = 0; n < 64; ++n)
        clamped[n] = static_cast<int16_t>(std::clamp<int32_t>(natural[n], -1023, 1023));
    clamped[0] = static_cast<int16_t>(std::clamp<int32_t>(natural[0], -1024, 1023));
    alignas(16) int16_t z[64];
    for (int k = 0; k < 64; ++k) z[k] = clamped[kZigzagToNatural[k]];
    const size_t i = p.index(bx, by);
    int16_t* const stored = p.coefficients.get() + i * 64;
    p.dc[i] = z[0];
    uint64_t* masks = p.masks.get() + i * StoredPlane::kMasks;
#if defined(__SSE2__)
    // A plane far larger than the caches is read again only once the whole image is stored:
    // streaming stores write the block without first reading its lines in.
    if (p.streamStores) {
        for (int k = 0; k < 64; k += 8)
            _mm_stream_si128(reinterpret_cast<__m128i*>(stored + k),
                             _mm_load_si128(reinterpret_cast<const __m128i*>(z + k)));
    } else {
        std::memcpy(stored, z, sizeof z);
    }
    // |v| >> al is non-zero where |v| > 2^al - 1.
    const __m128i zero = _mm_setzero_si128();
    const __m128i limits[StoredPlane::kMasks] = {zero, _mm_set1_epi16(1), _mm_set1_epi16(3)};
    uint64_t m[StoredPlane::kMasks] = {};
    for (int k = 0; k < 64; k += 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(z + k));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(z + k + 8));
        a = _mm_max_epi16(a, _mm_sub_epi16(zero, a));
        b = _mm_max_epi16(b, _mm_sub_epi16(zero, b));
        // Greater lanes are all ones; packing keeps them -1, so one mask bit per lane.
        for (int al = 0; al < StoredPlane::kMasks; ++al)
            m[al] |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(
                         _mm_packs_epi16(_mm_cmpgt_epi16(a, limits[al]), _mm_cmpgt_epi16(b, limits[al])))))
                     << k;
    }
    for (int al = 0; al < StoredPlane::kMasks; ++al) masks[al] = m[al];
#else
    std::memcpy(stored, z, sizeof z);
    for (int al = 0; al < StoredPlane::kMasks; ++al) masks[al] = nonzeroMask(z, al);
#endif
}

// The scan script of progressive files: DC first (its lowest bit later), luma's lowest
// frequencies early, each band's two lowest bits in refinement scans.
std::vector<ScanSpec> progressiveScript(int32_t count) {
    if (count == 1)
        return {{{0}, 0, 0, 0, 1},  {{0}, 1, 5, 0, 2}, {{0}, 6, 63, 0, 2},
                {{0}, 1, 63, 2, 1}, {{0}, 0, 0, 1, 0}, {{0}, 1, 63, 1, 0}};
    return {{{0, 1, 2}, 0, 0, 0, 1}, {{0}, 1, 5, 0, 2},  {{2}, 1, 63, 0, 1},      {{1}, 1, 63, 0, 1},
            {{0}, 6, 63, 0, 2},      {{0}, 1, 63, 2, 1}, {{0, 1, 2}, 0, 0, 1, 0}, {{2}, 1, 63, 1, 0},
            {{1}, 1, 63, 1, 0},      {{0}, 1, 63, 1, 0}};
}

void putScanHeader(std::vector<uint8_t>& out, const ScanSpec& scan, bool colour) {
    const int32_t n = static_cast<int32_t>(scan.components.size());
    putMarker(out, kSos, 1 + 2 * n + 3);
    out.push_back(static_cast<uint8_t>(n));
    for (int32_t c : scan.components) {
        out.push_back(static_cast<uint8_t>(c + 1));
        out.push_back(colour && c > 0 ? 0x11 : 0x00);
    }
    out.push_back(static_cast<uint8_t>(scan.ss));
    out.push_back(static_cast<uint8_t>(scan.se));
    out.push_back(static_cast<uint8_t>(scan.ah << 4 | scan.al));
}

void encodeStoredScans(std::vector<uint8_t>& out, std::vector<StoredComponent>& comps,
                       const std::vector<ScanSpec>& scans, bool colour, int32_t mcusX, int32_t mcusY,
                       int32_t restartInterval) {
    // The list's room is kept from scan to scan. Most scans of most images take up to a few
    // items per block: room for that much (touched only as far as used, at most 64 MiB) saves
    // growing it.
    SymbolList list;
    uint64_t blocks = 0;
    for (const StoredComponent& c : comps)
        blocks += static_cast<uint64_t>(c.plane.blocksWide) * c.plane.blocksHigh;
    list.reserve(static_cast<size_t>(std::min<uint64_t>(blocks * 4, uint64_t{1} << 24)));
    for (const ScanSpec& scan : scans) {
        list.clear();
        ScanCoder(list, comps, scan, mcusX, mcusY, restartInterval).run();
        uint32_t table[SymbolList::kSymbols];
        optimisedTables(out, list, table);
        putScanHeader(out, scan, colour);
        EntropyWriter w(out);
        writeList(list, table, w, out);
        w.flush();
    }
}

}  // namespace kelvor::tool
