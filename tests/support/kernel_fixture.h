// Runs a test once per frame kernel, given as the test's parameter. A
// kernel this processor lacks is reported as skipped, with the reason,
// rather than passed unseen.
#pragma once

#include "render/kernel_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class EveryKernel : public testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        if (!(availableKernels() & 1u << GetParam()))
            GTEST_SKIP() << "this processor cannot run the " << kernelName(GetParam()) << " kernel";
    }
};

// The kernels with wide passes, in the table's order.
inline std::vector<int> wideKernels()
{
    std::vector<int> kernels;
    for (int k = 0; k < KERNEL_COUNT; k++)
        if (kernelRow(k).wide)
            kernels.push_back(k);
    return kernels;
}

inline std::string kernelTestName(const testing::TestParamInfo<int> &info)
{
    std::string name = kernelName(info.param);
    for (char &c : name)
        if (c == '-')
            c = '_';
    return name;
}

#define INSTANTIATE_FOR_EVERY_KERNEL(suite)                                                                  \
    INSTANTIATE_TEST_SUITE_P(Kernels, suite, testing::Range(0, KERNEL_COUNT), kernelTestName)
// The same for the wide kernels alone.
#define INSTANTIATE_FOR_WIDE_KERNELS(suite)                                                                   \
    INSTANTIATE_TEST_SUITE_P(WideKernels, suite, testing::ValuesIn(wideKernels()), kernelTestName)
