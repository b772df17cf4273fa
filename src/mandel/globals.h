// The program's shared state. In the viewer everything here is set once at
// start-up (the sizes from the command line, the surface and its pixels by
// the display, the preview buffers by the driver) and lives for the whole
// run. Frames drawn without a window point the sizes and buffers at a
// HeadlessImage (mandel/headless_image.h) instead, which may be re-pointed
// between frames: the benchmark's redraw of a report's last frame does.
#pragma once

struct SDL_Surface;

// Image width and height in pixels. MAXX is a multiple of 16, MAXY of 4.
extern int MAXX;
extern int MAXY;

// The display surface, or null when frames are rendered without a window.
extern SDL_Surface *surface;

// Where the passes write the escape counts: MAXY rows of MAXX bytes.
extern unsigned char *buffer;

// Quarter-resolution grids of (MAXX / 4) x (MAXY / 4) cells: the raw
// preview and the same grid widened by one cell in each edge direction.
extern unsigned char *previewBufferOriginal;
extern unsigned char *previewBufferFiltered;
