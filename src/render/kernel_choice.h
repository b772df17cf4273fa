// The frame kernels and which one draws the frames.
//
// - sse: the viewer's own path, one group of lanes per kernel call (the
//   default).
// - sse-multi: several SSE2 vectors in flight, one group each; runs on
//   every x86-64.
// - avx2: 256-bit vectors holding two groups each, several in flight;
//   needs a processor with AVX2.
// On 64-bit ARM the first two run on NEON (render/sse.h) and are named for
// it, neon and neon-multi; there is no avx2 there.
// "auto" names the widest kernel the processor has. Every kernel draws the
// same frames bit for bit; only the speed differs.
#pragma once

#include <cstddef>

constexpr int KERNEL_SSE = 0;
constexpr int KERNEL_SSE_MULTI = 1;
constexpr int KERNEL_AVX2 = 2;
constexpr int KERNEL_COUNT = 3;

// The kernel drawFrame uses; KERNEL_SSE unless the program chose another.
extern int frameKernel;

// "sse", "sse-multi", "avx2" ("neon", "neon-multi" on ARM).
const char *kernelName(int kernel);
// How captions name it: "SSE", "SSE multi", "AVX2" ("NEON", "NEON multi").
const char *kernelLabel(int kernel);

// The kernels this processor can run, as bits (1 << kernel).
unsigned availableKernels();
// The widest kernel among the available ones.
int widestKernel(unsigned available);

// Results of kernelFromName.
constexpr int KERNEL_FOUND = 0;
constexpr int KERNEL_UNKNOWN = 1;
constexpr int KERNEL_UNAVAILABLE = 2;

// Looks a kernel name up ("auto" included) among the available kernels;
// sets *kernel only when found.
int kernelFromName(const char *name, unsigned available, int *kernel);

// "sse, sse-multi, avx2, auto": the names that kernelFromName accepts
// (of the available kernels).
void listKernels(unsigned available, char *text, size_t size);
