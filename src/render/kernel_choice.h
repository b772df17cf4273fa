// The frame kernels, one row each, and the choice of one by name.
//
// - sse: the viewer's own path, one group of lanes per kernel call (the
//   default).
// - sse-multi: several SSE2 vectors in flight, one group each; runs on
//   every x86-64.
// - avx2: 256-bit vectors holding two groups each, several in flight;
//   needs a processor with AVX2.
// On 64-bit ARM the first two run on NEON (render/sse.h) and are named for
// it, neon and neon-multi; there is no avx2 row there.
// "auto" names the widest kernel the processor has. Every kernel draws the
// same frames bit for bit; only the speed differs.
//
// A kernel is its index in the table, from the narrowest to the widest;
// everything that differs from one kernel to another is in its row, so a
// new kernel is a new row. The code of a row comes from one source for its
// instruction set, which compiles every engine's body for it
// (render/kernel_sets.h): kernel_set_sse.cpp (NEON on ARM) and
// kernel_set_avx2.cpp.
#pragma once

#include <cstddef>
#include <string>

struct WidePasses;
struct ExploreJob;
struct DeepJob;
struct DeepCounters;

struct KernelRow {
    const char *name;  // as MANDEL_KERNEL, --kernel and the reports give it
    const char *label; // as the captions name it
    // Whether this processor can run the kernel: the one place that asks.
    bool (*available)();
    // The passes one thread runs for the speed test's frame, for a wide
    // kernel; nullptr for sse, whose frame is preMandel and the full pass.
    const WidePasses *wide;
    // The throughput floor on this kernel's vectors (see runChainsSse),
    // nullptr for none, and how many groups of lanes one vector holds.
    void (*runChains)(int precision, int vectors, int passes);
    int groupsPerVector;
    // One thread's share of a frame of counts in float and in double
    // lanes (render/explore_job.h), and of a deep frame (render/deep_job.h).
    void (*exploreFloat)(ExploreJob *job);
    void (*exploreDouble)(ExploreJob *job);
    void (*deepRows)(DeepJob *job, DeepCounters *counters);
};

constexpr int KERNEL_SSE = 0;
constexpr int KERNEL_SSE_MULTI = 1;
#if defined(__x86_64__)
constexpr int KERNEL_AVX2 = 2;
constexpr int KERNEL_COUNT = 3;
#else
constexpr int KERNEL_COUNT = 2;
#endif

// The row of a kernel, 0 <= kernel < KERNEL_COUNT.
const KernelRow &kernelRow(int kernel);

// The viewer's caption while the kernel draws in the given precision
// (PRECISION_FLOAT or PRECISION_DOUBLE): "Single-precision mode (SSE)".
std::string precisionCaption(int kernel, int precision);

// "sse", "sse-multi", "avx2" ("neon", "neon-multi" on ARM); "?" for a
// number that is no kernel.
const char *kernelName(int kernel);
// How the captions name it: "SSE", "SSE multi", "AVX2" ("NEON", "NEON
// multi"); "?" likewise.
const char *kernelLabel(int kernel);

// The kernels this processor can run, as bits (1 << kernel).
unsigned availableKernels();
// The widest kernel among the available ones.
int widestKernel(unsigned available);

// Looks a kernel name up ("auto" included) among the available kernels;
// sets *kernel only when found. False otherwise, with the problem: "'NAME'
// is not a kernel", or "this processor cannot run NAME".
bool kernelFromName(const char *name, unsigned available, int *kernel, std::string *problem);

// Whether a kernel, available here or not, has this name.
bool isKernelName(const char *name);

// "sse, sse-multi, avx2, auto": the names that kernelFromName accepts.
void listKernels(unsigned available, char *text, size_t size);
