// The texts the viewer shows in its caption and message boxes.
#pragma once

constexpr const char *usage = "Left click to zoom-in, right-click to zoom-out, ESC to quit...";
// The captions of the two precisions are each kernel's own
// (render/kernel_choice.h).

constexpr const char *alignmentFailure =
    "Your compiler is buggy... it didn't align the SSE variables...\n"
    "The application would crash. Aborting.";
constexpr const char *alignmentCaption = "Fatal Error";
constexpr const char *speedCaption = "Speed of rendering";
