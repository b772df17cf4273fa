#include "render/kernel_choice.h"

#include <cstdio>
#include <cstring>

int frameKernel = KERNEL_SSE;

#if defined(__aarch64__)
static const char *const NAMES[KERNEL_COUNT] = {"neon", "neon-multi", "avx2"};
static const char *const LABELS[KERNEL_COUNT] = {"NEON", "NEON multi", "AVX2"};
#else
static const char *const NAMES[KERNEL_COUNT] = {"sse", "sse-multi", "avx2"};
static const char *const LABELS[KERNEL_COUNT] = {"SSE", "SSE multi", "AVX2"};
#endif

const char *kernelName(int kernel)
{
    return kernel >= 0 && kernel < KERNEL_COUNT ? NAMES[kernel] : "?";
}

const char *kernelLabel(int kernel)
{
    return kernel >= 0 && kernel < KERNEL_COUNT ? LABELS[kernel] : "?";
}

unsigned availableKernels()
{
    // SSE2 is the baseline of x86-64, as NEON is of 64-bit ARM. The check
    // for AVX2 includes the operating system's support for the 256-bit
    // registers.
    unsigned available = 1u << KERNEL_SSE | 1u << KERNEL_SSE_MULTI;
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2"))
        available |= 1u << KERNEL_AVX2;
#endif
    return available;
}

int widestKernel(unsigned available)
{
    for (int kernel = KERNEL_COUNT - 1; kernel > 0; kernel--)
        if (available & 1u << kernel)
            return kernel;
    return KERNEL_SSE;
}

int kernelFromName(const char *name, unsigned available, int *kernel)
{
    if (std::strcmp(name, "auto") == 0) {
        *kernel = widestKernel(available);
        return KERNEL_FOUND;
    }
    for (int k = 0; k < KERNEL_COUNT; k++) {
        if (std::strcmp(name, NAMES[k]) != 0)
            continue;
        if (!(available & 1u << k))
            return KERNEL_UNAVAILABLE;
        *kernel = k;
        return KERNEL_FOUND;
    }
    return KERNEL_UNKNOWN;
}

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
            append(text, size, NAMES[k]);
            append(text, size, ", ");
        }
    }
    append(text, size, "auto");
}
