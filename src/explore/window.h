// Explore mode's window: an 8-bit palette surface that can be resized,
// the viewer's colours, and the caption.
#pragma once

#include <string>

struct SDL_Surface;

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
