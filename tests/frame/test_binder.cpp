// The waterfall and the binder on synthetic tables, including the refusal and its texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/dispatch.h"

namespace {

using kelvor::AnyFn;
using kelvor::DispatchEntry;

// Distinct function addresses to stand for implementations of each variant.
template <int V> void variantFn() {}
// Indexed by variant number, so kVariantFns[c] is the address a slot must hold once variant c is
// bound.
const AnyFn kVariantFns[4] = {&variantFn<0>, &variantFn<1>, &variantFn<2>, &variantFn<3>};

struct SyntheticTable {
    // Each row keeps a pointer into this vector, so it must not be resized after construction, and
    // a copied table would still write to the original's slots. The slots start null, which lets a
    // test tell an unwritten slot from a bound one.
    std::vector<AnyFn> slots;
    std::vector<DispatchEntry> rows;
    explicit SyntheticTable(size_t n, bool variantsPresent[4]) : slots(n, nullptr), rows(n) {
        for (size_t i = 0; i < n; ++i) {
            rows[i].slot = &slots[i];
            for (int v = 0; v < 4; ++v) rows[i].variant[v] = variantsPresent[v] ? kVariantFns[v] : nullptr;
        }
    }
};

struct Recorder {
    // Shared by all tests because the reporter's callbacks are static functions without a context
    // argument; a test that checks the events must clear them first.
    static inline std::vector<std::string> events;
    static void copyText(char* buffer, const char* text) {
        // The buffer arrives zero-filled: everything after the text must stay zero.
        for (size_t i = 0; i < kelvor::kRefusalBufferSize; ++i)
            if (buffer[i] != 0) events.push_back("buffer not zeroed");
        // The copy has to follow the scan above, since the text itself would count as nonzero
        // bytes.
        std::strcpy(buffer, text);
        events.push_back("copy");
    }
    static void beep(uint32_t type) { events.push_back("beep " + std::to_string(type)); }
    static void showBox(const char* text, const char* caption, uint32_t style) {
        events.push_back(std::string("box [") + caption + "] [" + text + "] " + std::to_string(style));
    }
};
const kelvor::RefusalReporter kRecorder = {Recorder::copyText, Recorder::beep, Recorder::showBox};

TEST(Waterfall, Rows) {
    const std::vector<std::vector<int>> expected = {{0}, {1, 0}, {2, 1, 0}, {3, 2, 1, 0}};
    for (int c = 0; c < 4; ++c) {
        const int32_t* row = kelvor::waterfallRow(c);
        std::vector<int> tried;
        // The width is tested before the entry is read, so a row that uses its full width needs no
        // end marker.
        for (int i = 0; i < kelvor::kWaterfallWidth && row[i] != kelvor::kWaterfallEnd; ++i) tried.push_back(row[i]);
        EXPECT_EQ(tried, expected[c]) << "class " << c;
    }
}

TEST(Binder, StopsAtFirstMissingRowKeepingEarlierSlots) {
    bool present[4] = {true, false, true, false};
    SyntheticTable t(42, present);
    t.rows[10].variant[2] = nullptr;
    EXPECT_FALSE(kelvor::bindVariant(t.rows.data(), t.rows.size(), 2));
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(t.slots[i], kVariantFns[2]) << "row " << i;
    // Rows 11 to 41 do have variant 2, so their null slots show that binding stops at the gap
    // instead of skipping it.
    for (size_t i = 10; i < 42; ++i) EXPECT_EQ(t.slots[i], nullptr) << "row " << i;
}

TEST(Attach, FallsBackAndOverwritesAPartialBinding) {
    // Class 2 tries 2, 1, 0: variant 2 fails at row 10 after writing rows 0..9, variant 1 is
    // absent, variant 0 binds every row over them.
    bool present[4] = {true, false, true, false};
    SyntheticTable t(42, present);
    t.rows[10].variant[2] = nullptr;
    Recorder::events.clear();
    EXPECT_TRUE(kelvor::attachProcess(t.rows.data(), t.rows.size(), 2, kRecorder));
    for (size_t i = 0; i < 42; ++i) EXPECT_EQ(t.slots[i], kVariantFns[0]) << "row " << i;
    // A successful fallback is silent: the failed attempts on the way must not reach the reporter.
    EXPECT_TRUE(Recorder::events.empty());
}

TEST(Attach, OwnVariantWinsWhenComplete) {
    bool present[4] = {true, true, true, true};
    SyntheticTable t(42, present);
    // The table is reused, so from class 1 on the slots still hold the previous class's functions
    // and must be overwritten.
    for (int c = 0; c < 4; ++c) {
        ASSERT_TRUE(kelvor::attachProcess(t.rows.data(), t.rows.size(), c, kRecorder));
        EXPECT_EQ(t.slots[41], kVariantFns[c]) << "class " << c;
    }
}

TEST(Attach, RefusesWithBeepThenBoxWhenNoVariantIsComplete) {
    bool present[4] = {true, true, true, true};
    SyntheticTable t(42, present);
    // Only the last row is incomplete, so every variant fails at the latest possible point, after
    // 41 good rows.
    for (int v = 0; v < 4; ++v) t.rows[41].variant[v] = nullptr;
    for (int c = 0; c < 4; ++c) {
        Recorder::events.clear();
        EXPECT_FALSE(kelvor::attachProcess(t.rows.data(), t.rows.size(), c, kRecorder)) << "class " << c;
        // The whole list is compared, so class 3, which runs through four variants, must still
        // report just once, in this order.
        const std::vector<std::string> expected = {
            "copy", "beep 16",
            "box [Set nuq library error] [ No nuq matching to CPU was found during the Waterfall] 16"};
        EXPECT_EQ(Recorder::events, expected) << "class " << c;
    }
}

}  // namespace
