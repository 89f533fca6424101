// What a kernel table chosen for a made-up processor must hold, written apart from the tables'
// own fill code: per entry, the version of each column the test knows of (by address), and the
// columns each made-up processor runs, by hand. The table test (tests/common/
// test_kernel_columns.cpp) then expects every entry to hold the version of the highest column
// that both has a version of it and is run, and names the column an entry does hold otherwise.
//
// A subsystem lists its versions with the per-set macros over its table's entry list,
//
//     KELVOR_ARITH_KERNELS(KELVOR_VERSION_BASELINE)
//     KELVOR_ARITH_KERNELS(KELVOR_VERSION_AVX2)        (under #if KELVOR_AVX2_BUILT)
//     KELVOR_VERSION_SSSE3(, extractRow)                one entry
//
// with `versions` the TableVersions being filled, and reads the chosen table `held` into it with
// KELVOR_ARITH_KERNELS(KELVOR_VERSION_HELD).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "frame/isa_support.h"

namespace testcolumns {

using AnyFn = void (*)();
template <typename F>
AnyFn asAny(F* f) {
    return reinterpret_cast<AnyFn>(f);
}

// The columns in rising order, as kIsaColumns lists them (the test checks the two agree).
enum Column { kBaseline, kSsse3, kAvx2, kAvx2Fma, kNeon, kColumnCount };
inline constexpr const char* kColumnNames[kColumnCount] = {"baseline", "ssse3", "avx2", "avx2fma", "neon"};

struct Entry {
    std::string name;
    std::array<AnyFn, kColumnCount> version{};  // null: the entry has no version in the column
    AnyFn held = nullptr;
    bool read = false;
};

class TableVersions {
public:
    void add(const char* name, Column column, AnyFn f) { entry(name).version[column] = f; }
    void hold(const char* name, AnyFn f) {
        Entry& e = entry(name);
        e.held = f;
        e.read = true;
    }
    const std::vector<Entry>& entries() const { return entries_; }

private:
    Entry& entry(const char* name) {
        for (Entry& e : entries_)
            if (e.name == name) return e;
        entries_.push_back({name});
        return entries_.back();
    }
    std::vector<Entry> entries_;
};

}  // namespace testcolumns

#define KELVOR_VERSION_OF_(set, column, name) \
    versions.add(#name, testcolumns::column, testcolumns::asAny(&kelvor::set::name));
#define KELVOR_VERSION_BASELINE(type, name) KELVOR_VERSION_OF_(baseline, kBaseline, name)
#define KELVOR_VERSION_SSSE3(type, name) KELVOR_VERSION_OF_(ssse3, kSsse3, name)
#define KELVOR_VERSION_AVX2(type, name) KELVOR_VERSION_OF_(avx2, kAvx2, name)
#define KELVOR_VERSION_AVX2FMA(type, name) KELVOR_VERSION_OF_(avx2fma, kAvx2Fma, name)
#define KELVOR_VERSION_NEON(type, name) KELVOR_VERSION_OF_(neon, kNeon, name)
#define KELVOR_VERSION_HELD(type, name) versions.hold(#name, testcolumns::asAny(held.name));
