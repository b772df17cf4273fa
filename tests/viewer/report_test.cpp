// The viewer's pieces that need no window: the speed report's text and the
// alignment check on printed addresses.
#include "mandel/loop.h"
#include "mandel/startup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(SpeedReport, TextOfTheRate)
{
    const struct {
        uint32_t frames, elapsedMs;
        const char *text;
    } cases[] = {
        {0, 0, "Frames/sec: 0.00\n\n"},      // quit at once
        {250, 0, "Frames/sec: 0.00\n\n"},    // no time elapsed: never inf
        {0, 5000, "Frames/sec: 0.00\n\n"},
        {1000, 2000, "Frames/sec:500.00\n\n"},
        {2, 3, "Frames/sec:666.67\n\n"},
        {7, 1, "Frames/sec:7000.00\n\n"},
        // 2^24 + 1 frames has no single-precision float of its own.
        {16777217, 1000, "Frames/sec:16777216.00\n\n"},
    };
    for (const auto &c : cases) {
        char speed[256];
        formatSpeed(speed, sizeof speed, c.frames, c.elapsedMs);
        EXPECT_EQ(std::string(speed), c.text) << c.frames << " frames in " << c.elapsedMs << " ms";
    }
}

TEST(AlignmentCheck, OnlyMultiplesOfSixteenPass)
{
    const struct {
        uintptr_t address;
        bool aligned;
    } cases[] = {
        {0x1000, true}, {0x1004, false}, {0x1008, false}, {0x100f, false},
        {0x7ffd12345670, true}, {0x7ffd12345678, false}, {0x100000000, true}, {0x1ffffffff, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(alignedTo16(reinterpret_cast<const void *>(c.address)), c.aligned) << std::hex << c.address;
}

} // namespace
