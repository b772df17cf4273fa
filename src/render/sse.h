// The SSE and SSE2 intrinsics the kernels are written in, on every
// processor the program builds for.
//
// On x86-64 they are the compiler's own. On 64-bit ARM they come from SIMDe
// (Debian's libsimde-dev), which maps each of them onto NEON: the packed
// multiplies, adds and subtracts onto fmul, fadd and fsub, which round every
// result to nearest on its own exactly as SSE does (the build forbids
// contracting them into fused multiply-adds on both); the less-than compare
// onto fcmgt with the operands swapped, false for NaN as cmpltps is; the
// bitwise operations, the saturating packs, the integer compares and the
// sign masks onto their integer equivalents; and the conversion of two
// doubles to floats onto fcvtn, rounded to nearest. So the same kernels
// draw the same frames, bit for bit, on both.
//
// With SIMDe's native aliases the code keeps its x86 names (__m128,
// _mm_add_ps, ...), so no kernel carries a second spelling of itself.
#pragma once

#if defined(__x86_64__)
#include <emmintrin.h>
#include <xmmintrin.h>
#elif defined(__aarch64__)
#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/sse2.h>
#else
#error "mandel builds for x86-64 (SSE2) and 64-bit ARM (NEON) only"
#endif
