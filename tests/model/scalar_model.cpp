/*
 * Computes escape counts of z = z * z + c in plain scalar code. modelFrame takes one ModelFrame
 * through two stages: modelPreview samples one double-precision point per 4 x 4 block and widens
 * the non-zero cells, then modelPass computes just the blocks whose cell is non-zero. The second
 * stage reads width, height and filtered from the frame, so these must be set first.
 * modelStartView and modelZoom work on views alone.
 */
#include "scalar_model.h"

#include <cstddef>

namespace {

constexpr int BUDGET = 239;

// T is float or double, N the lane count. Each lane runs the iteration in
// scalar code; the group stops when no lane was inside on a pass.
template <typename T, int N>
int modelGroup(const T re[N], T im, unsigned char counts[N])
{
    T x[N], y[N];
    int counter[N];
    bool inside[N];
    for (int k = 0; k < N; k++) {
        x[k] = 0;
        y[k] = 0;
        counter[k] = 0;
    }
    int passes = 0;
    for (;;) {
        passes++;
        bool any = false;
        for (int k = 0; k < N; k++) {
            // m comes from x and y before this pass updates them, so pass 1 tests 0 and counts
            // every lane. For re = 1, im = 0 the passes see m = 0, 1 and 4: count 2 after 3
            // passes.
            const T t = x[k] * y[k];
            const T xx = x[k] * x[k];
            const T yy = y[k] * y[k];
            const T m = xx + yy;
            x[k] = (xx - yy) + re[k];
            y[k] = (t + t) + im;
            inside[k] = m < T(4);
            if (inside[k])
                counter[k]++;
            any = any || inside[k];
        }
        if (!any)
            break;
        // A lane still inside on pass 239 gets 0, while one first found outside on that pass keeps
        // 238. Pass 1 counts every lane, so a final 0 can only mean that the budget ran out.
        if (passes == BUDGET) {
            for (int k = 0; k < N; k++)
                if (inside[k])
                    counter[k] = 0;
            break;
        }
    }
    for (int k = 0; k < N; k++)
        counts[k] = static_cast<unsigned char>(counter[k]);
    return passes;
}

} // namespace

int modelGroupFloat(const float re[4], float im, unsigned char counts[4])
{
    return modelGroup<float, 4>(re, im, counts);
}

int modelGroupDouble(const double re[2], double im, unsigned char counts[2])
{
    return modelGroup<double, 2>(re, im, counts);
}

int modelKernelFloat(double xcur, double ycur, double xstep, unsigned char counts[4])
{
    // The sums are formed in double and narrowed last, each directly from xcur.
    const float re[4] = {
        static_cast<float>(xcur),
        static_cast<float>(xstep + xcur),
        static_cast<float>((xstep + xstep) + xcur),
        static_cast<float>(xstep * 3.0 + xcur),
    };
    return modelGroupFloat(re, static_cast<float>(ycur), counts);
}

int modelKernelDouble(double xcur, double ycur, double xstep, unsigned char counts[2])
{
    const double re[2] = {xcur, xstep + xcur};
    return modelGroupDouble(re, ycur, counts);
}

void modelPreview(int width, int height, double xld, double yld, double xru, double yru, ModelFrame *f)
{
    const int cols = width / 4;
    const int rows = height / 4;
    f->width = width;
    f->height = height;
    f->preview.assign(static_cast<std::size_t>(cols) * rows, 0);
    f->filtered.assign(f->preview.size(), 0);
    const double xstep = (xru - xld) / cols;
    const double ystep = (yru - yld) / rows;
    for (int j = 0; j < rows; j++) {
        const double ycur = yru - j * ystep;
        double xcur = xld;
        for (int i = 0; i < cols; i += 2) {
            // Each call writes two neighbouring cells, so cols must be even for the last pair to
            // stay in its row.
            f->passes += modelKernelDouble(xcur, ycur, xstep, &f->preview[j * cols + i]);
            xcur = (xstep + xstep) + xcur;
        }
    }
    auto cell = [&](int i, int j) -> uint8_t {
        if (i < 0 || j < 0 || i >= cols || j >= rows)
            return 0;
        return f->preview[j * cols + i];
    };
    for (int j = 0; j < rows; j++)
        for (int i = 0; i < cols; i++)
            f->filtered[j * cols + i] =
                cell(i, j) | cell(i, j - 1) | cell(i, j + 1) | cell(i - 1, j) | cell(i + 1, j);
}

void modelPass(int precision, double xld, double yld, double xru, double yru, ModelFrame *f)
{
    const int width = f->width;
    const int height = f->height;
    f->pixels.assign(static_cast<std::size_t>(width) * height, 0);
    const double xstep = (xru - xld) / width;
    const double ystep = (yru - yld) / height;
    for (int j = 0; j < height; j++) {
        const double ycur = yru - j * ystep;
        uint8_t *row = &f->pixels[static_cast<std::size_t>(j) * width];
        double xcur = xld;
        for (int i = 0; i < width; i += 4) {
            // At width 480, pixel 479 of row 7 reads cell 1 * 120 + 119 = 239.
            const bool culled = f->filtered[(j / 4) * (width / 4) + i / 4] == 0;
            if (culled) {
                f->groupsCulled++;
                xcur = xstep * 4.0 + xcur;
            } else if (precision == 0) {
                f->groupsComputed++;
                f->passes += modelKernelFloat(xcur, ycur, xstep, row + i);
                xcur = xstep * 4.0 + xcur;
            } else {
                f->groupsComputed++;
                f->passes += modelKernelDouble(xcur, ycur, xstep, row + i);
                // Stepping twice by 2 xstep can round differently from one step by 4 xstep, so the
                // form of these additions matters to an exact match.
                xcur = (xstep + xstep) + xcur;
                f->passes += modelKernelDouble(xcur, ycur, xstep, row + i + 2);
                xcur = (xstep + xstep) + xcur;
            }
        }
    }
}

ModelFrame modelFrame(int width, int height, int precision, double xld, double yld, double xru, double yru)
{
    ModelFrame f;
    modelPreview(width, height, xld, yld, xru, yru, &f);
    modelPass(precision, xld, yld, xru, yru, &f);
    return f;
}

ModelView modelStartView(int width, int height)
{
    // Integer division: 480 x 360 gives q = 1 and a right edge of 1.0; a window taller than wide
    // gives -2.0.
    const int q = width / height;
    return {-2.2, -1.1, 3.0 * q - 2.0, 1.1};
}

ModelView modelZoom(ModelView v, int width, int height, int x, int y, double direction)
{
    const double rx = static_cast<double>(x) / width, ry = static_cast<double>(y) / height;
    const double w = v.xru - v.xld, h = v.yru - v.yld;
    ModelView n;
    // Each edge moves by its share of 1 % of the span, which keeps the point under the cursor in
    // place. At rx = 0.25, direction 1, the left edge moves in by 0.0025 w and the right by 0.0075
    // w, leaving 0.99 w.
    n.xld = rx * (w * 0.01) * direction + v.xld;
    n.xru = (rx - 1.0) * (w * 0.01) * direction + v.xru;
    n.yld = (1.0 - ry) * (0.01 * h) * direction + v.yld;
    n.yru = v.yru - (0.01 * h) * ry * direction;
    return n;
}
