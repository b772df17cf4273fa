// The frame loop and the speed report.
#pragma once

#include <cstddef>
#include <cstdint>

// Draws the current view with `kernel` again and again, switching precision by its width
// and zooming while a button is held, until the user quits (or a first
// SIGINT or SIGTERM comes). Returns the number of frames counted (the one
// on screen at the quit is not).
uint32_t frameLoop(int kernel);

// Writes "Frames/sec:" and the rate of frames over elapsedMs milliseconds
// into speed, computed in single precision; 0.00 when no time has elapsed.
void formatSpeed(char *speed, size_t size, uint32_t frames, uint32_t elapsedMs);

// Shows the rate since startTicks on standard output and in a message box;
// while the box is up, a termination signal ends the process at once.
void reportSpeed(uint32_t frames, uint32_t startTicks);
