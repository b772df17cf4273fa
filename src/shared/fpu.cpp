#include "shared/fpu.h"

#include <cstdint>

#if defined(__x86_64__)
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

#elif defined(__aarch64__)

// FPCR.FZ does on ARM what FTZ and DAZ do together on x86: denormal
// results become zero, and denormal operands are read as zero, in NEON and
// scalar arithmetic and in the conversions between float and double. Every
// ARMv8 processor has it.
static constexpr uint64_t FPCR_FZ = 1u << 24;

void setFlushToZero()
{
    uint64_t fpcr;
    asm volatile("mrs %0, fpcr" : "=r"(fpcr));
    asm volatile("msr fpcr, %0" : : "r"(fpcr | FPCR_FZ));
}

#endif
