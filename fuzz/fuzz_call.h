// One export call of the harness: the status the documented checks predict, the operands with
// their roles, and the checks after the call.
//
// Roles: a Source must be unchanged after any call; an Output (written, or read and written in
// place) must be unchanged after a failing call or a warning that does no work, and unchanged
// outside its ranges after a successful one. When the prediction is a failed argument check (or
// the no-operation warning of the resize exports), every operand is a placeholder that must not be
// touched at all.
#pragma once

#include <deque>
#include <limits>

#include "fuzz_heap.h"
#include "fuzz_report.h"
#include "guarded_operand.h"

namespace fuzz {

// The first failing check of the ordinary check order (null pointers, sizes, steps), or StatusOk.
// Exports with other orders compose these helpers themselves.
inline bool anyNull(std::initializer_list<bool> nulls) {
    for (bool n : nulls)
        if (n) return true;
    return false;
}
inline bool badSize(ImageSize s) { return s.width < 1 || s.height < 1; }
inline bool badStep(std::initializer_list<int32_t> steps) {
    for (int32_t s : steps)
        if (s < 1) return true;
    return false;
}
inline Status ordinaryChecks(std::initializer_list<bool> nulls, ImageSize roi, std::initializer_list<int32_t> steps) {
    if (anyNull(nulls)) return StatusNullPointerError;
    if (badSize(roi)) return StatusSizeError;
    if (badStep(steps)) return StatusStepError;
    return StatusOk;
}

// 16-bit operations that step between rows in whole elements.
inline int64_t evenStep(int32_t step) { return step & ~int32_t{1}; }

// A predicted status that comes from an argument check, so that nothing may be touched.
inline bool untouchedStatus(Status s) { return (s < 0 && s != StatusMemoryError) || s == StatusNoOperation; }

enum class Role { Source, Output };

class Call {
public:
    Call(FuzzInput& in, Status want) : want_(want), rng_(in.u64()), oddAddresses_(in.byte()) {}

    Status want() const { return want_; }
    void setWant(Status s) { want_ = s; }
    PixelRng& rng() { return rng_; }

    Operand& source() { return add(Role::Source, false); }
    Operand& output() { return add(Role::Output, false); }
    // A source the export reads even though its final status is a failed check (the 16-bit
    // filter scales its kernel before it checks the images).
    Operand& sourceReadAnyway() { return add(Role::Source, true); }

    // Builds every operand (placeholders when nothing may be touched); false when a call that
    // does work would exceed the harness's budget, so the input is skipped.
    bool build() { return buildAs(touches()); }
    // For a predicted failure after which nothing was read or written although no argument
    // check failed (a scratch allocation that fails first).
    bool buildUntouched() { return buildAs(false); }
    bool touches() const { return !untouchedStatus(want_); }

    // After the harness wrote the source pixels.
    void snapshot() {
        for (Entry& e : ops_) e.op.snapshot();
    }

    // The status and the untouched bytes. `worked`: the call did its work (success, or a
    // warning that comes after the work).
    void check(Status got) {
        expectStatus(got, want_);
        const bool worked = got >= 0 && got != StatusNoOperation;
        int index = 0;
        for (Entry& e : ops_) {
            int64_t where = 0;
            if (e.role == Role::Source || !worked) {
                FUZZ_REQUIRE(!e.op.changedAnywhere(&where), "operand %d (%s) changed at byte %lld after status %d",
                             index, e.role == Role::Source ? "source" : "output", (long long)where, int(got));
            } else {
                FUZZ_REQUIRE(!e.op.changedOutsideRanges(&where), "output operand %d written outside its region at byte %lld",
                             index, (long long)where);
            }
            ++index;
        }
    }

private:
    struct Entry {
        Role role;
        bool readAnyway;
        Operand op;
    };
    Operand& add(Role role, bool readAnyway) {
        ops_.emplace_back();
        ops_.back().role = role;
        ops_.back().readAnyway = readAnyway;
        return ops_.back().op;
    }
    bool buildAs(bool touch) {
        for (Entry& e : ops_)
            if ((touch || e.readAnyway) && !e.op.affordable()) return false;
        unsigned index = 0;
        for (Entry& e : ops_) {
            const int64_t misalign = e.op.mayMisalign() ? (oddAddresses_ >> (index++ % 8)) & 1 : 0;
            if (touch || e.readAnyway)
                e.op.build(rng_, misalign);
            else
                e.op.buildPlaceholder();
        }
        return true;
    }

    Status want_;
    PixelRng rng_;
    uint8_t oddAddresses_;  // bit i: the i-th operand that allows it starts at an odd address
    std::deque<Entry> ops_;
};

// Injects the chosen heap failure for the next call; `requests` is how many heap requests the
// call makes when nothing fails. Returns true when the failure hits one of them.
inline bool injectFailure(int32_t failing, int64_t requests) {
    fuzzheap::failRequest(failing);
    return failing >= 1 && failing <= requests;
}

}  // namespace fuzz
