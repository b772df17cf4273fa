// Runs a test once per frame kernel. A kernel this processor lacks is
// reported as skipped, with the reason, rather than passed unseen.
#pragma once

#include "render/kernel_choice.h"

#include <gtest/gtest.h>

#include <string>

class EveryKernel : public testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        if (!(availableKernels() & 1u << GetParam()))
            GTEST_SKIP() << "this processor cannot run the " << kernelName(GetParam()) << " kernel";
        frameKernel = GetParam();
    }

    void TearDown() override { frameKernel = KERNEL_SSE; }
};

inline std::string kernelTestName(const testing::TestParamInfo<int> &info)
{
    std::string name = kernelName(info.param);
    for (char &c : name)
        if (c == '-')
            c = '_';
    return name;
}

// The kernels of this architecture: there is no avx2 on ARM.
#if defined(__x86_64__)
#define MANDEL_WIDE_KERNELS KERNEL_SSE_MULTI, KERNEL_AVX2
#else
#define MANDEL_WIDE_KERNELS KERNEL_SSE_MULTI
#endif
#define INSTANTIATE_FOR_EVERY_KERNEL(suite)                                                                  \
    INSTANTIATE_TEST_SUITE_P(Kernels, suite, testing::Values(KERNEL_SSE, MANDEL_WIDE_KERNELS), kernelTestName)
// The same for the wide kernels alone.
#define INSTANTIATE_FOR_WIDE_KERNELS(suite)                                                                   \
    INSTANTIATE_TEST_SUITE_P(WideKernels, suite, testing::Values(MANDEL_WIDE_KERNELS), kernelTestName)
