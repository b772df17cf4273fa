// Explore mode's window: a true-colour surface that can be resized, and
// the caption.
#pragma once

#include <cstdint>
#include <string>

struct SDL_Surface;

// Starts the display, if not done yet. Does not return if it fails.
void startExploreDisplay();

// The widest window the display can show: SDL 1.2 holds a row of the
// screen's pixels in at most 65535 bytes (16383 pixels at 32 bits a pixel).
// Starts the display.
int widestExploreWindow();

// Opens (or, after a resize, sets again) a resizable W x H window of 32
// bits a pixel. Does not return if the display fails.
SDL_Surface *openExploreWindow(int W, int H);

// Copies W x H pixels (red, green, blue, row by row) into the surface in
// its own format, and shows them.
void showRgb(SDL_Surface *surface, const uint8_t *rgb, int W, int H);

void setExploreCaption(const std::string &text);

// Sleeps until the display has something to say (on X, its connection
// has data to read), a signal comes, or timeoutMs have passed. Call it
// only once SDL's own queue is empty.
void waitForDisplay(int timeoutMs);
