// Pixel value generators for the randomized comparisons: uniform bits for the integer types,
// and for floats a mixture weighted towards the places where conversions go wrong (exact halves
// and their neighbours, the saturation bounds, infinities, NaNs, -0.0, subnormals).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace gen {

template <typename T> T anyBits(std::mt19937& rng) {
    const uint32_t bits = rng();
    T v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

inline float bitsToFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

inline float interestingFloat(std::mt19937& rng) {
    static const float kSpecial[] = {
        std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN(), bitsToFloat(0xFFC00000u), bitsToFloat(0x7F800001u),
        32767.0f, 32767.5f, 32766.5f, 32766.99f, -32768.0f, -32768.5f, -32767.5f, -32767.99f,
        -0.0f, 0.0f, 0.5f, -0.5f, 0.49999997f, 1.5f, -1.5f, 2.5f, -2.5f,
        std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
        std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(), 2147483648.0f, -2147483904.0f};
    switch (rng() % 5) {
        case 0: return anyBits<float>(rng);
        case 1: {  // quarters over and beyond the 16-bit range: exact halves included
            const int32_t q = int32_t(rng() % (4 * 66000)) - 4 * 33000;
            return float(q) / 4.0f;
        }
        case 2: {  // one ulp either side of an exact half
            const float h = float(int32_t(rng() % 66000) - 33000) + 0.5f;
            return std::nextafter(h, rng() % 2 ? 1e9f : -1e9f);
        }
        case 3: {  // anything in range, with a random fraction
            const double u = double(rng()) / 4294967296.0;
            return float(-40000.0 + 80000.0 * u);
        }
        default: return kSpecial[rng() % (sizeof kSpecial / sizeof kSpecial[0])];
    }
}

}  // namespace gen
