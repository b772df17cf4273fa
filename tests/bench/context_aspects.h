// What a comparison of any kind says of its reports' machines, checked the
// same way for runs and scores.
#pragma once

#include "compare/side_by_side.h"

#include <gtest/gtest.h>

#include <vector>

// The first report ran on 6 of the machine's 15 CPUs under a quota of 4,
// the second on all 15: the "cores" aspect tells them apart.
inline void expectCpusAndQuotaToldApart(const std::vector<ContextAspect> &aspects)
{
    bool seen = false;
    for (const ContextAspect &aspect : aspects) {
        if (aspect.name != "cores")
            continue;
        seen = true;
        EXPECT_TRUE(aspect.differs);
        EXPECT_EQ(aspect.values[0], "6 of the machine's 15 CPUs, CPU quota 4 CPUs");
        EXPECT_EQ(aspect.values[1], "15 logical CPUs");
    }
    EXPECT_TRUE(seen);
}
