// The window, its palette, fatal display errors and the per-frame input
// poll, all through SDL 1.2.
#pragma once

// Results of kbhit. The two zoom results are ZOOM_IN and ZOOM_OUT of
// render/frame.h (2 and 3).
constexpr int INPUT_NONE = 0;
constexpr int INPUT_QUIT = 1;

// The widest and highest window there can be: X gives a window's sides as
// 16-bit numbers, and asking for more ends in an X protocol error.
constexpr int MOST_WINDOW_SIDE = 65535;

// Opens the MAXX x MAXY window in 8-bit palette colour, loads the palette
// and sets surface and buffer. Does not return if the display fails.
void init256();

// Starts SDL with its video: the driver the user named in SDL_VIDEODRIVER,
// or else a graphical one. Without a graphical display, ends the process
// through panic with "Couldn't initialize SDL: ...".
void startVideoDriver();

// If the frames go to the terminal, through a text-mode driver the user
// chose, closes the display so that the terminal is itself again: what is
// written to it afterwards stays there.
void giveBackTerminal();

// Writes the formatted text to standard error and ends the process with
// status 1.
[[noreturn]] void panic(const char *format, ...) __attribute__((format(printf, 1, 2)));

// What the user wants now, without waiting: INPUT_QUIT for Escape or a
// close request, ZOOM_IN / ZOOM_OUT while the left / right button is held
// (the cursor position is then stored through xx and yy), else INPUT_NONE.
int kbhit(int *xx, int *yy);
