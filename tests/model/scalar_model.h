// A plain scalar model of the renderer's arithmetic, written to be read
// rather than to be fast: one lane at a time, in the same order of
// operations and with the same group rule as the SSE kernels, and whole
// frames computed with ordinary 2-D indexing. The tests hold the kernels
// and passes to it bit for bit, and the benchmark's own scalar baseline
// (bench/run/scalar_frame.cpp, which mandel-bench --scalar times) too.
#pragma once

#include <cstdint>
#include <vector>

// Escape counts of one group of lanes that iterate together. Returns the
// number of loop passes the group ran (1..239).
int modelGroupFloat(const float re[4], float im, unsigned char counts[4]);
int modelGroupDouble(const double re[2], double im, unsigned char counts[2]);

// The kernels' lane set-up followed by the group: counts of the points
// xcur + k xstep (k = 0..3 or 0..1) on the row at ycur.
int modelKernelFloat(double xcur, double ycur, double xstep, unsigned char counts[4]);
int modelKernelDouble(double xcur, double ycur, double xstep, unsigned char counts[2]);

struct ModelFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> preview;  // (width / 4) x (height / 4) raw counts
    std::vector<uint8_t> filtered; // the preview widened by one cell
    std::vector<uint8_t> pixels;   // width x height escape counts
    long long groupsComputed = 0;  // kernel groups of the full pass
    long long groupsCulled = 0;    // four-pixel groups filled with 0
    long long passes = 0;          // loop passes of all groups, preview included
};

// The preview grid and its dilation for a view.
void modelPreview(int width, int height, double xld, double yld, double xru, double yru, ModelFrame *frame);

// The full pass of the given precision (0 float, 1 double) over the
// frame's filtered preview.
void modelPass(int precision, double xld, double yld, double xru, double yru, ModelFrame *frame);

// A whole frame: modelPreview then modelPass.
ModelFrame modelFrame(int width, int height, int precision, double xld, double yld, double xru, double yru);

struct ModelView {
    double xld, yld, xru, yru;
};

// The viewer's start view for a width x height window.
ModelView modelStartView(int width, int height);

// One zoom step towards (direction 1) or away from (direction -1) the point
// under the cursor (x, y) of a width x height window, by the formula alone:
// without the limits the viewer keeps at the ends of double precision, so
// these are the views it shows everywhere in between.
ModelView modelZoom(ModelView v, int width, int height, int x, int y, double direction);
