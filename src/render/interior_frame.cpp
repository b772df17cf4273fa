// Squares of a frame proved inside: see render/interior_frame.h.
#include "render/interior_frame.h"

#include "render/frame_rows.h"
#include "render/interior_proof.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace {

// What the orbit of c does within `steps` steps of the lanes' arithmetic
// in T: it escapes, it repeats an earlier iterate bit for bit (which the
// lanes find soon, without a proof), or neither. A hint only, which
// decides what is tried, never what is proved.
constexpr int HINT_ESCAPES = 0;
constexpr int HINT_REPEATS = 1;
constexpr int HINT_STAYS = 2;

template <typename T>
int hintFor(T cr, T ci, uint32_t steps)
{
    T x = 0, y = 0, heldX = 0, heldY = 0;
    for (uint32_t n = 0; n < steps; n++) {
        const T t = x * y, xx = x * x, yy = y * y;
        if (!(xx + yy < 4))
            return HINT_ESCAPES;
        x = (xx - yy) + cr;
        y = (t + t) + ci;
        if (x == heldX && y == heldY)
            return HINT_REPEATS;
        if ((n & (n + 1)) == 0)
            heldX = x, heldY = y;
    }
    return HINT_STAYS;
}

template <typename T>
struct Squares {
    const T *re, *im;
    int W, H;
    uint32_t budget;
    double unit;
    unsigned char *inside;

    // The square of side `side` from column i and row j, clipped to the
    // frame; cut in four when it cannot be proved whole.
    void prove(int i, int j, int side, InteriorTube *tube) const
    {
        const int i1 = i + side < W ? i + side : W, j1 = j + side < H ? j + side : H;
        if (i >= i1 || j >= j1)
            return;
        // The square's points lie between those of its first and last
        // columns and rows; a step of T further out on every side, the
        // disc holds the exact points of the grid as well (within half a
        // step of the lanes'), and the points the frames drawn again move
        // them to (counts/frame.h).
        const T up = std::numeric_limits<T>::infinity();
        const double reLow = std::nextafter(re[i] < re[i1 - 1] ? re[i] : re[i1 - 1], -up),
                     reHigh = std::nextafter(re[i] < re[i1 - 1] ? re[i1 - 1] : re[i], up);
        const double imLow = std::nextafter(im[j] < im[j1 - 1] ? im[j] : im[j1 - 1], -up),
                     imHigh = std::nextafter(im[j] < im[j1 - 1] ? im[j1 - 1] : im[j], up);
        double cr, ci, radius;
        discOfPoints(reLow, reHigh, imLow, imHigh, &cr, &ci, &radius);
        const int verdict = followOrbits(cr, ci, radius, budget, unit, tube);
        if (verdict == ORBITS_INSIDE) {
            for (int row = j; row < j1; row++)
                std::memset(inside + static_cast<size_t>(row) * W + i, 1, static_cast<size_t>(i1 - i));
            return;
        }
        if (verdict != ORBITS_CUT || side <= LEAST_SIDE)
            return;
        const int half = side / 2;
        prove(i, j, half, tube);
        prove(i + half, j, half, tube);
        prove(i, j + half, half, tube);
        prove(i + half, j + half, half, tube);
    }
};

// Whether proving is worth its cost: following a disc costs about as much
// as iterating a hundred pixels, and pays only where squares of pixels
// stay inside whole without soon repeating an iterate bit for bit. A
// sparse sample of the frame's points (at most 512 steps each, so that it
// stays cheap beside the frame) must find a quarter of them so.
template <typename T>
bool worthProving(const T *re, const T *im, int W, int H, uint32_t budget)
{
    constexpr int ACROSS = 12, DOWN = 7;
    const uint32_t steps = budget < 512 ? budget : 512;
    int stay = 0;
    for (int a = 0; a < ACROSS; a++)
        for (int d = 0; d < DOWN; d++)
            stay += hintFor(re[(2 * a + 1) * W / (2 * ACROSS)], im[(2 * d + 1) * H / (2 * DOWN)], steps) == HINT_STAYS;
    return 4 * stay >= ACROSS * DOWN;
}

template <typename T>
bool provePixels(const T *re, const T *im, int W, int H, uint32_t budget, double unit, unsigned char *inside,
                 const FrameRows *part)
{
    std::memset(inside, 0, static_cast<size_t>(W) * H);
    if (W < SQUARE_SIDE || H < SQUARE_SIDE || !worthProving(re, im, W, H, budget))
        return false;
    const Squares<T> squares{re, im, W, H, budget, unit, inside};
    const int across = (W + SQUARE_SIDE - 1) / SQUARE_SIDE, down = (H + SQUARE_SIDE - 1) / SQUARE_SIDE;
#pragma omp parallel
    {
        // Room to work in; without it this thread proves nothing, which
        // only costs time.
        const std::unique_ptr<InteriorTube> tube(new (std::nothrow) InteriorTube);
#pragma omp for schedule(dynamic, 1)
        for (int k = 0; k < across * down; k++)
            if (tube && (part == nullptr || !(part->stopped() || part->abandoned())))
                squares.prove(k % across * SQUARE_SIDE, k / across * SQUARE_SIDE, SQUARE_SIDE, tube.get());
    }
    return std::memchr(inside, 1, static_cast<size_t>(W) * H) != nullptr;
}

} // namespace

bool proveInsidePixels(const float *re, const float *im, int W, int H, uint32_t budget, unsigned char *inside,
                       const FrameRows *part)
{
    return provePixels(re, im, W, H, budget, FLOAT_LANES_UNIT, inside, part);
}

bool proveInsidePixels(const double *re, const double *im, int W, int H, uint32_t budget, unsigned char *inside,
                       const FrameRows *part)
{
    return provePixels(re, im, W, H, budget, DOUBLE_LANES_UNIT, inside, part);
}
