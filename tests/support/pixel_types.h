// Pixel types under names of their own, for typed tests. CTest shows a typed case with the name
// of its type parameter: "Pixels8u" reads as the library's pixel type, where the element type
// itself would show as "unsigned char". They live outside every namespace, so the name shown
// is just that.
#pragma once

#include <cstdint>

struct Pixels8u {
    using Pixel = uint8_t;
};
struct Pixels16s {
    using Pixel = int16_t;
};
