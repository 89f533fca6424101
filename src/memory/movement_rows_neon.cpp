// The NEON versions of the extraction and fill rows (memory_kernel_table.h): those of
// movement_vectors.h on 16-byte vectors, the extraction by the table lookup that stands for the
// byte shuffle. The wrapper's streaming store is the plain store (simd_neon.h), so the streaming
// entries differ from the cached ones only in where their blocks start.
#include "common/kernel_versions.h"

#if KELVOR_NEON_BUILT
#include <cstddef>
#include <cstdint>

#include "common/simd/simd_neon.h"
#include "memory/memory_kernel_table.h"
#include "memory/movement_rows.h"
#include "memory/movement_vectors.h"

namespace kelvor::neon {

void extractRow(const unsigned char* src, unsigned char* dst, size_t width) { vec::extractRow<Neon>(src, dst, width); }
void extractRowStreaming(const unsigned char* src, unsigned char* dst, size_t width) {
    vec::extractRowStreaming<Neon>(src, dst, width);
}
void fillRun(unsigned char* dst, size_t count, uint32_t bits) { vec::fillRun<Neon>(dst, count, bits); }
void fillLargeRun(unsigned char* dst, size_t count, uint32_t bits) { vec::fillLargeRun<Neon>(dst, count, bits); }

}  // namespace kelvor::neon
#endif
