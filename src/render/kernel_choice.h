// The frame kernels, one row each, and the choice of one by name.
//
// - sse: the viewer's own path, one group of lanes per kernel call (the
//   default).
// - sse-multi: several SSE2 vectors in flight, one group each; runs on
//   every x86-64.
// - avx2: 256-bit vectors holding two groups each, several in flight;
//   needs a processor with AVX2.
// "auto" names the widest kernel the processor has. Every kernel draws the
// same frames bit for bit; only the speed differs.
//
// A kernel is its index in the table, from the narrowest to the widest;
// everything that differs from one kernel to another is in its row, so a
// new kernel is a new row.
#pragma once

#include <cstddef>

struct WidePasses;

struct KernelRow {
    const char *name;          // as MANDEL_KERNEL, --kernel and the reports give it
    const char *label;         // as the captions name it
    const char *floatCaption;  // the viewer's caption while it draws in single precision
    const char *doubleCaption; // and in double precision
    // Whether this processor can run the kernel: the one place that asks.
    bool (*available)();
    // preMandel, then the full pass of the given precision, shown on screen.
    void (*drawFrame)(int precision, double xld, double yld, double xru, double yru);
    // The passes one thread runs, for a wide kernel; nullptr for sse.
    const WidePasses *wide;
    // The throughput floor on this kernel's vectors (see runChainsSse),
    // nullptr for none, and how many groups of lanes one vector holds.
    void (*runChains)(int precision, int vectors, int passes);
    int groupsPerVector;
};

constexpr int KERNEL_SSE = 0;
constexpr int KERNEL_SSE_MULTI = 1;
constexpr int KERNEL_AVX2 = 2;
constexpr int KERNEL_COUNT = 3;

// The row of a kernel, 0 <= kernel < KERNEL_COUNT.
const KernelRow &kernelRow(int kernel);

// "sse", "sse-multi", "avx2"; "?" for a number that is no kernel.
const char *kernelName(int kernel);
// How the captions name it: "SSE", "SSE multi", "AVX2"; "?" likewise.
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

// "sse, sse-multi, avx2, auto": the names that kernelFromName accepts.
void listKernels(unsigned available, char *text, size_t size);
