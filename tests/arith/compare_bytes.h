// Whole-allocation comparison of a test image with its modelled bytes, with a readable report of
// the first difference.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace testimg {

inline ::testing::AssertionResult sameBytes(const std::vector<unsigned char>& actual,
                                            const std::vector<unsigned char>& expected, size_t origin) {
    if (actual.size() != expected.size()) return ::testing::AssertionFailure() << "sizes differ";
    for (size_t i = 0; i < actual.size(); ++i)
        if (actual[i] != expected[i])
            return ::testing::AssertionFailure()
                   << "byte " << (ptrdiff_t(i) - ptrdiff_t(origin)) << " from the origin is " << int(actual[i])
                   << ", expected " << int(expected[i]);
    return ::testing::AssertionSuccess();
}

}  // namespace testimg
