// One explore-mode viewer in an X server of its own, for the tests that
// drive it: started with its arguments, its caption and picture read back,
// keys pressed.
#pragma once

#include "harness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

struct Explore {
    XServer x;
    std::unique_ptr<Viewer> viewer;
    Window window = 0;

    // Starts `mandel --explore` with the arguments and puts the pointer in
    // the middle of its window (keyboard focus follows the pointer on a bare
    // X server).
    void start(const std::vector<std::string> &arguments, const std::vector<std::string> &env = {},
               const std::string &folder = "")
    {
        ASSERT_TRUE(x.ok());
        std::vector<std::string> args = {"--explore"};
        args.insert(args.end(), arguments.begin(), arguments.end());
        viewer = std::make_unique<Viewer>(x.name(), args, env, folder);
        window = waitForViewerWindow(x.display, 30.0);
        ASSERT_NE(window, 0u) << viewer->err();
        int wx = 0, wy = 0, width = 0, height = 0;
        windowGeometry(x.display, window, &wx, &wy, &width, &height);
        movePointer(x.display, window, width / 2, height / 2);
    }
    std::string title() { return caption(x.display, window); }
    std::vector<uint32_t> picture() { return capture(x.display, window); }
    void key(unsigned long keysym)
    {
        setKey(x.display, keysym, true);
        setKey(x.display, keysym, false);
    }
    // Waits until the caption holds `text`.
    bool captionSays(const std::string &text, double seconds = 20.0)
    {
        return pollUntil(seconds, [&] { return title().find(text) != std::string::npos; });
    }
};
