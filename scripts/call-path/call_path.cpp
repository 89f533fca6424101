// One call of a chosen export, with the coverage counters cleared just before it and written just
// after it, so that a coverage build shows exactly the source lines that call executed (the load
// hook, which installs the kernel versions, runs before main and is not counted).
// Usage: call_path nuqiAdd_16s_C1IRSfs | nuqiResize_8u_C1R | nuqiFilter_16s_C1R
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "kelvorfuncs.h"

extern "C" void __gcov_reset(void);
extern "C" void __gcov_dump(void);

namespace {

// 1920x1080 images, so that every pass runs its whole vectors and its tail.
constexpr int kWidth = 1920, kHeight = 1080;

Status callAdd(Nuqi8u* a, Nuqi8u* b, int32_t step) {
    return nuqiAdd_16s_C1IRSfs(reinterpret_cast<Nuqi16s*>(a), step, reinterpret_cast<Nuqi16s*>(b), step,
                               {kWidth / 2, kHeight}, 1);
}
Status callResizeLinear(Nuqi8u* a, Nuqi8u* b, int32_t step) {
    return nuqiResize_8u_C1R(a, {kWidth, kHeight}, step, {0, 0, kWidth, kHeight}, b, step,
                             {kWidth / 2, kHeight / 2}, 0.5, 0.5, InterpolationLinear);
}
Status callFilter16s(Nuqi8u* a, Nuqi8u* b, int32_t step) {
    static const Nuqi32s kBlur[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
    return nuqiFilter_16s_C1R(reinterpret_cast<Nuqi16s*>(a + step + 2), step, reinterpret_cast<Nuqi16s*>(b), step,
                              {kWidth / 2 - 2, kHeight - 2}, kBlur, {3, 3}, {1, 1}, 16);
}

struct Call {
    const char* name;
    Status (*run)(Nuqi8u*, Nuqi8u*, int32_t);
};
constexpr Call kCalls[] = {
    {"nuqiAdd_16s_C1IRSfs", callAdd},
    {"nuqiResize_8u_C1R", callResizeLinear},
    {"nuqiFilter_16s_C1R", callFilter16s},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: call_path EXPORT\n");
        return 2;
    }
    for (const Call& c : kCalls) {
        if (std::strcmp(argv[1], c.name) != 0) continue;
        int32_t step = 0;
        Nuqi8u* a = nuqiMalloc_8u_C1(kWidth, kHeight, &step);
        Nuqi8u* b = nuqiMalloc_8u_C1(kWidth, kHeight, &step);
        if (!a || !b) return 1;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                a[std::ptrdiff_t(y) * step + x] = Nuqi8u(x * 7 + y * 3);
                b[std::ptrdiff_t(y) * step + x] = Nuqi8u(x ^ y);
            }
        }
        __gcov_reset();
        const Status s = c.run(a, b, step);
        __gcov_dump();
        nuqiFree(a);
        nuqiFree(b);
        if (s != StatusOk) {
            std::fprintf(stderr, "%s returned %d\n", c.name, int(s));
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "call_path: no call named %s\n", argv[1]);
    return 2;
}
