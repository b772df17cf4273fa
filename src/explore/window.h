// Explore mode's window: an 8-bit palette surface that can be resized,
// the viewer's colours, and the caption.
#pragma once

#include <string>

struct SDL_Surface;

// Starts the display, if not done yet. Does not return if it fails.
void startExploreDisplay();

// The widest window the display can show: SDL 1.2 holds a row of the
// screen's pixels in at most 65535 bytes (16383 pixels at 32 bits a pixel).
// Starts the display.
int widestExploreWindow();

// Opens (or, after a resize, sets again) a resizable W x H window in the
// viewer's palette. Does not return if the display fails.
SDL_Surface *openExploreWindow(int W, int H);

// Copies W x H palette slots into the surface, row by row at its pitch,
// and shows them.
void showSlots(SDL_Surface *surface, const unsigned char *slots, int W, int H);

void setExploreCaption(const std::string &text);

// Sleeps until the display has something to say (on X, its connection
// has data to read), a signal comes, or timeoutMs have passed. Call it
// only once SDL's own queue is empty.
void waitForDisplay(int timeoutMs);
