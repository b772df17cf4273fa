#include "mandel/fpu.h"

#include <cstdint>
#include <xmmintrin.h>

static constexpr uint32_t MXCSR_FTZ = 1u << 15;
static constexpr uint32_t MXCSR_DAZ = 1u << 6;

// Early SSE processors fault on the DAZ bit. FXSAVE reports which MXCSR bits
// may be set; a saved mask of 0 means the default mask, which lacks DAZ.
static bool hasDenormalsAreZero()
{
    alignas(16) unsigned char area[512] = {};
    asm volatile("fxsave %0" : "=m"(area));
    uint32_t mask;
    __builtin_memcpy(&mask, area + 28, sizeof mask);
    return (mask & MXCSR_DAZ) != 0;
}

void setFlushToZero()
{
    uint32_t csr = _mm_getcsr() | MXCSR_FTZ;
    if (hasDenormalsAreZero())
        csr |= MXCSR_DAZ;
    _mm_setcsr(csr);
}
