#include "render/kernel_choice.h"

#include "render/frame.h"
#include "render/kernel_sets.h"
#include "render/wide.h"

#include <cassert>
#include <cstdio>
#include <cstring>

namespace {

// SSE2 is the baseline of x86-64, as NEON is of 64-bit ARM.
bool always()
{
    return true;
}

#if defined(__x86_64__)
// The check includes the operating system's support for the 256-bit
// registers.
bool hasAvx2()
{
    return __builtin_cpu_supports("avx2");
}
#endif

const WidePasses SSE_MULTI_PASSES = {previewSseMulti, floatPassSseMulti, doublePassSseMulti};
#if defined(__x86_64__)
const WidePasses AVX2_PASSES = {previewAvx2, floatPassAvx2, doublePassAvx2};
#endif

// Each row: name and label; the check; the frame's wide passes; the
// floor's chains and the groups of lanes in one of their vectors (an SSE2
// or NEON vector holds one group of either precision, an AVX2 one two);
// the lanes of counts in float and double; the deep lanes.
const KernelRow KERNELS[] = {
#if defined(__aarch64__)
    {"neon", "NEON", always, nullptr, nullptr, 0,
     exploreFloatSse, exploreDoubleSse, deepRowsSse},
    {"neon-multi", "NEON multi", always, &SSE_MULTI_PASSES, runChainsSse, 1,
     exploreFloatSseMulti, exploreDoubleSseMulti, deepRowsSseMulti},
#else
    {"sse", "SSE", always, nullptr, nullptr, 0,
     exploreFloatSse, exploreDoubleSse, deepRowsSse},
    {"sse-multi", "SSE multi", always, &SSE_MULTI_PASSES, runChainsSse, 1,
     exploreFloatSseMulti, exploreDoubleSseMulti, deepRowsSseMulti},
    {"avx2", "AVX2", hasAvx2, &AVX2_PASSES, runChainsAvx2, 2,
     exploreFloatAvx2, exploreDoubleAvx2, deepRowsAvx2},
#endif
};
// Checks only the number of rows: their order must also follow the KERNEL_ constants, since the
// number is used directly as the index.
static_assert(sizeof KERNELS / sizeof KERNELS[0] == KERNEL_COUNT, "KERNEL_COUNT counts the rows");

} // namespace

const KernelRow &kernelRow(int kernel)
{
    assert(kernel >= 0 && kernel < KERNEL_COUNT);
    return KERNELS[kernel];
}

std::string precisionCaption(int kernel, int precision)
{
    return std::string(precision == PRECISION_DOUBLE ? "Double" : "Single") + "-precision mode (" +
           kernelLabel(kernel) + ")";
}

const char *kernelName(int kernel)
{
    return kernel >= 0 && kernel < KERNEL_COUNT ? KERNELS[kernel].name : "?";
}

const char *kernelLabel(int kernel)
{
    return kernel >= 0 && kernel < KERNEL_COUNT ? KERNELS[kernel].label : "?";
}

unsigned availableKernels()
{
    unsigned available = 0;
    for (int k = 0; k < KERNEL_COUNT; k++)
        if (KERNELS[k].available())
            available |= 1u << k;
    return available;
}

// Searches from the widest down, so mask 3 (bits 0 and 1) gives KERNEL_SSE_MULTI. Bit 0 is not
// tested: an empty mask still gives KERNEL_SSE.
int widestKernel(unsigned available)
{
    for (int kernel = KERNEL_COUNT - 1; kernel > 0; kernel--)
        if (available & 1u << kernel)
            return kernel;
    return KERNEL_SSE;
}

bool kernelFromName(const char *name, unsigned available, int *kernel, std::string *problem)
{
    if (std::strcmp(name, "auto") == 0) {
        *kernel = widestKernel(available);
        return true;
    }
    for (int k = 0; k < KERNEL_COUNT; k++) {
        if (std::strcmp(name, KERNELS[k].name) != 0)
            continue;
        if (!(available & 1u << k)) {
            *problem = std::string("this processor cannot run ") + name;
            return false;
        }
        *kernel = k;
        return true;
    }
    *problem = std::string("'") + name + "' is not a kernel";
    return false;
}

bool isKernelName(const char *name)
{
    for (int k = 0; k < KERNEL_COUNT; k++)
        if (std::strcmp(name, KERNELS[k].name) == 0)
            return true;
    return std::strcmp(name, "auto") == 0;
}

// Needs text already terminated within size, which keeps size - used at least 1; what does not fit
// is cut off and the result stays terminated.
static void append(char *text, size_t size, const char *more)
{
    const size_t used = std::strlen(text);
    std::snprintf(text + used, size - used, "%s", more);
}

void listKernels(unsigned available, char *text, size_t size)
{
    if (size == 0)
        return;
    text[0] = '\0';
    for (int k = 0; k < KERNEL_COUNT; k++) {
        if (available & 1u << k) {
            append(text, size, KERNELS[k].name);
            append(text, size, ", ");
        }
    }
    // Coming last whatever the mask, "auto" lets every name before it carry its own separator:
    // mask 3 gives "sse, sse-multi, auto".
    append(text, size, "auto");
}
