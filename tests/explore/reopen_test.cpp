// The line a save prints reads back, through explore mode's own command
// line, as the view saved: the same centre texts, width and budget, in a
// window that can draw it.
#include "counts/frame.h"
#include "deep/deep.h"
#include "explore/options.h"
#include "picture/save.h"
#include "view/view.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(ReopenCommand, ReadsBackAsTheSavedViewInAWindowThatDrawsIt)
{
    const struct {
        int W, H;
        const char *re, *im;
        Wide width;
        bool sized; // the line names the window
    } cases[] = {
        {160, 120, "-0.75", "0", Wide(3.2), false},
        // At the deepest spacing of a narrow window, the default window's
        // pixels would be finer than the deepest.
        {16, 16, "0", "1", Wide::scaled(16 * 1.5, DEEP_MIN_SPACING_EXPONENT), true},
        {8000, 100, "0", "1", Wide::scaled(8000 * 1.5, DEEP_MIN_SPACING_EXPONENT), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H));
        ExploreView view;
        std::string problem;
        ASSERT_TRUE(parseView(c.re, c.im, widthText(c.width).c_str(), &view, &problem)) << problem;
        ASSERT_NE(engineFor(view, c.W, c.H, 5000), ENGINE_NONE);
        const std::string line = reopenCommand(view, 5000, c.W, c.H);
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string w; in >> w;)
            words.push_back(w);
        ASSERT_GE(words.size(), 2u);
        EXPECT_EQ(words[0], "mandel");
        std::vector<char *> argv;
        for (std::string &w : words)
            argv.push_back(&w[0]);
        ExploreOptions o;
        std::string refusal;
        ASSERT_TRUE(parseExploreOptions(static_cast<int>(argv.size()), argv.data(), &o, &refusal)) << line << refusal;
        EXPECT_EQ(o.view.reText, view.reText);
        EXPECT_EQ(o.view.imText, view.imText);
        EXPECT_EQ(o.view.width, view.width);
        EXPECT_EQ(o.view.widthScale, view.widthScale);
        EXPECT_EQ(o.iterations, 5000u);
        EXPECT_EQ(o.width == c.W && o.height == c.H, c.sized) << line;
    }
}

} // namespace
