// The per-frame passes. A frame is preMandel on the view, then exactly one
// of mandelFloat or mandelDouble on the same view. Views are given as their
// left, bottom, right and top edges; image row 0 lies at yru, column 0 at xld.
#pragma once

// Computes the view at a quarter of the resolution into
// previewBufferOriginal (always in double precision), then writes that grid
// widened by one cell up, down, left and right into previewBufferFiltered.
void preMandel(double xld, double yld, double xru, double yru);

// The second half of preMandel: previewBufferFiltered cell = the OR of the
// same cell of previewBufferOriginal and its edge neighbours inside the grid.
void dilatePreview(int MINI_MAXX, int MINI_MAXY);
// The same for grid row j alone, which reads rows j - 1 .. j + 1.
void dilatePreviewRow(int j, int MINI_MAXX, int MINI_MAXY);

// Draw the whole frame into buffer, four pixels at a time, filling with 0
// every 4x4 block whose filtered preview cell is 0, then show it.
void mandelFloat(double xld, double yld, double xru, double yru);
void mandelDouble(double xld, double yld, double xru, double yru);

// Puts buffer on screen; does nothing when there is no surface.
void showFrame();
