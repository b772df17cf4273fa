// The texts the viewer shows in its caption and message boxes.
#pragma once

constexpr const char *usage = "Left click to zoom-in, right-click to zoom-out, ESC to quit...";
// The captions name the kernel: on 64-bit ARM the first two run on NEON.
#if defined(__aarch64__)
constexpr const char *floats = "Single-precision mode (NEON)";
constexpr const char *doubles = "Double-precision mode (NEON)";
constexpr const char *floatsSseMulti = "Single-precision mode (NEON multi)";
constexpr const char *doublesSseMulti = "Double-precision mode (NEON multi)";
#else
constexpr const char *floats = "Single-precision mode (SSE)";
constexpr const char *doubles = "Double-precision mode (SSE)";
constexpr const char *floatsSseMulti = "Single-precision mode (SSE multi)";
constexpr const char *doublesSseMulti = "Double-precision mode (SSE multi)";
#endif
constexpr const char *floatsAvx2 = "Single-precision mode (AVX2)";
constexpr const char *doublesAvx2 = "Double-precision mode (AVX2)";

constexpr const char *alignmentFailure =
    "Your compiler is buggy... it didn't align the SSE variables...\n"
    "The application would crash. Aborting.";
constexpr const char *alignmentCaption = "Fatal Error";
constexpr const char *speedCaption = "Speed of rendering";
