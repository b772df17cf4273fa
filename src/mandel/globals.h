// The program's shared state. In the viewer everything here is set once at
// start-up (the sizes from the command line, the surface and its pixels by
// the display, the preview buffers by the driver) and lives for the whole
// run. Frames drawn without a window point the sizes and buffers at a
// HeadlessImage (shared/headless_image.h) instead, which may be re-pointed
// between frames: the benchmark's redraw of a report's last frame does.
//
// This is the one file of src/mandel that the rooms below it read: the
// passes write the counts here and the display shows them from here. The
// variables are defined here too (inline), so that a program that draws
// frames needs no library of the speed test for them.
#pragma once

struct SDL_Surface;

// Image width and height in pixels. MAXX is a multiple of 16, MAXY of 4.
inline int MAXX = 480;
inline int MAXY = 360;

// The display surface, or null when frames are rendered without a window.
inline SDL_Surface *surface = nullptr;

// Where the passes write the escape counts: MAXY rows of MAXX bytes.
inline unsigned char *buffer = nullptr;

// Quarter-resolution grids of (MAXX / 4) x (MAXY / 4) cells: the raw
// preview and the same grid widened by one cell in each edge direction.
inline unsigned char *previewBufferOriginal = nullptr;
inline unsigned char *previewBufferFiltered = nullptr;
