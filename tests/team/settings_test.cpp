// The OpenMP settings both programs refuse, read as the runtime reads them:
// libgomp 12 accepted and rejected exactly these values when tried.
#include "shared/threads.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// The whole list must be well formed though only its first number is handed back: "3,0" and "3,"
// fail despite a good start. A number too large for the type is valid and comes back as
// ULLONG_MAX.
TEST(ThreadSettings, ThreadCountsAsTheRuntimeReadsThem)
{
    const struct {
        const char *text;
        bool valid;
        unsigned long long first;
    } cases[] = {
        {"4", true, 4},
        {"03", true, 3},
        {"+3", true, 3},
        {" 3 ", true, 3},
        {"3,2", true, 3},
        {" 3 , 2 ", true, 3},
        {"99999999999", true, 99999999999ull},
        {"4294967298", true, 4294967298ull}, // the runtime keeps 2 of it
        {"99999999999999999999999", true, ULLONG_MAX},
        {"0", false, 0},
        {"-1", false, 0},
        {"abc", false, 0},
        {"3x", false, 0},
        {"1e3", false, 0},
        {"3,", false, 0},
        {"3,,2", false, 0},
        {"3,0", false, 0},
        {",3", false, 0},
        {" ", false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        // Reset for each case, so a number left from the case before can't pass for a result.
        unsigned long long first = 0;
        EXPECT_EQ(parseThreadCounts(c.text, &first), c.valid);
        // Nothing is asked of first when the text is refused.
        if (c.valid) {
            EXPECT_EQ(first, c.first);
        }
    }
}

// parseDynamic tells whether the text is acceptable, not which value it holds, so "false" must
// return true.
TEST(ThreadSettings, DynamicIsTrueOrFalseInAnyCase)
{
    for (const char *good : {"true", "false", "TRUE", "FaLsE", " true", "false "})
        EXPECT_TRUE(parseDynamic(good)) << "'" << good << "'";
    for (const char *bad : {"garbage", "1", "0", "yes", "on", "truee", "t", " "})
        EXPECT_FALSE(parseDynamic(bad)) << "'" << bad << "'";
}

} // namespace
