// engine_survey: how many counts each engine gets right on one view.
//
//   engine_survey RE IM WIDTH BUDGET [W H [SAMPLES]]
//   engine_survey --time RE IM WIDTH BUDGET W H
//
// Draws the W x H view (default 160 x 120) at the budget with the float
// lanes and the double lanes (where their numbers hold the grid at all),
// each once and drawn again as explore mode draws them (counts/frame.h),
// with the deep engine drawn once from an orbit at the centre, skip steps
// on, as the first of its two frames is, and as explore mode draws the
// view; then iterates SAMPLES pixels spread over the frame (default 2000,
// at most all of them) in MPFR with the direct renderer, and prints one
// line: log2(spacing / largest coordinate), budget, share inside, then
// for each of the six frames the share of sampled pixels whose count is
// the direct render's and the largest difference ("-" where it cannot
// draw), and the engine explore mode chose.
//
// With --time, the seconds a frame takes in each engine instead.
//
// Not a test: docs/accuracy.md gives the table it made and how.
#include "counts/frame.h"
#include "deep/deep_counts.h"
#include "deep/direct.h"
#include "render/kernel_choice.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Score {
    bool drawn = false;
    size_t exact = 0;
    uint32_t largest = 0;
};

Score score(const std::vector<uint32_t> &frame, const std::vector<size_t> &sample,
            const std::vector<uint32_t> &direct)
{
    Score s;
    s.drawn = true;
    for (size_t q = 0; q < sample.size(); q++) {
        const uint32_t a = frame[sample[q]], b = direct[q];
        s.exact += a == b;
        s.largest = std::max(s.largest, a > b ? a - b : b - a);
    }
    return s;
}

void print(const Score &s, size_t n)
{
    if (!s.drawn)
        std::printf(" %8s %7s", "-", "-");
    else
        std::printf(" %8.3f %7u", 100.0 * static_cast<double>(s.exact) / static_cast<double>(n), s.largest);
}

} // namespace

// The median of three calls of f, in seconds.
template <typename F>
double seconds(F f)
{
    double t[3];
    for (double &each : t) {
        const double start = omp_get_wtime();
        f();
        each = omp_get_wtime() - start;
    }
    std::sort(t, t + 3);
    return t[1];
}

// engine_survey --time RE IM WIDTH BUDGET W H: the seconds a frame takes
// (median of three) in the double lanes once, drawn again (counts/frame.h),
// and in the deep engine as drawCounts has it draw (twice near double
// precision), on the team of the moment with the widest kernel.
int timeEngines(int argc, char **argv)
{
    ExploreView view;
    std::string problem;
    if (argc < 8 || !parseView(argv[2], argv[3], argv[4], &view, &problem)) {
        std::fprintf(stderr, "usage: engine_survey --time RE IM WIDTH BUDGET W H\n");
        return 2;
    }
    const uint32_t budget = static_cast<uint32_t>(std::strtoul(argv[5], nullptr, 10));
    const int W = std::atoi(argv[6]), H = std::atoi(argv[7]);
    const int kernel = widestKernel(availableKernels());
    std::vector<uint32_t> frame(static_cast<size_t>(W) * H);
    double once = 0, twice = 0;
    if (lanesHoldGrid(ENGINE_DOUBLE, view, W, H)) {
        once = seconds([&] { drawWith(ENGINE_DOUBLE, view, W, H, budget, frame.data(), kernel); });
        twice = seconds([&] { drawWith(ENGINE_DOUBLE, view, W, H, budget, frame.data(), kernel, nullptr, nullptr, true); });
    }
    drawDeepCounts(view, W, H, budget, frame.data(), kernel); // its orbits
    const double deep = seconds([&] { drawDeepCounts(view, W, H, budget, frame.data(), kernel); });
    std::printf("%-20s %-20s %-8s %7u  double once %.4f  drawn again %.4f  deep %.4f  (engine %s)\n", argv[2],
                argv[3], argv[4], budget, once, twice, deep, engineName(engineFor(view, W, H, budget)));
    return 0;
}

int main(int argc, char **argv)
{
    if (argc > 1 && std::string(argv[1]) == "--time")
        return timeEngines(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: engine_survey RE IM WIDTH BUDGET [W H [SAMPLES]]\n");
        return 2;
    }
    ExploreView view;
    std::string problem;
    if (!parseView(argv[1], argv[2], argv[3], &view, &problem)) {
        std::fprintf(stderr, "engine_survey: %s\n", problem.c_str());
        return 2;
    }
    const uint32_t budget = static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10));
    const int W = argc > 6 ? std::atoi(argv[5]) : 160, H = argc > 6 ? std::atoi(argv[6]) : 120;
    const size_t pixels = static_cast<size_t>(W) * H;
    const size_t samples = std::min(pixels, argc > 7 ? std::strtoul(argv[7], nullptr, 10) : 2000ul);
    const int kernel = widestKernel(availableKernels());

    // Pixels spread evenly over the frame, each moved by a fixed
    // pseudo-random amount within its stride.
    std::vector<size_t> sample(samples);
    uint64_t state = 0x9e3779b97f4a7c15ull;
    for (size_t q = 0; q < samples; q++) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const size_t stride = pixels / samples;
        sample[q] = q * pixels / samples + (stride > 1 ? (state >> 33) % stride : 0);
    }
    const DeepView deep = deepViewOf(view, W, H, budget);
    std::vector<uint32_t> direct(samples);
#pragma omp parallel for schedule(dynamic)
    for (size_t q = 0; q < samples; q++)
        direct[q] = deepDirectCount(deep, static_cast<int>(sample[q] % W), static_cast<int>(sample[q] / W));

    const double most = std::max(std::fabs(mpfr_get_d(view.re.get(), MPFR_RNDN)) + 0.5 * W * deep.spacing,
                                 std::fabs(mpfr_get_d(view.im.get(), MPFR_RNDN)) + 0.5 * H * deep.spacing);
    const bool lanesDraw[2] = {lanesHoldGrid(ENGINE_FLOAT, view, W, H), lanesHoldGrid(ENGINE_DOUBLE, view, W, H)};
    std::vector<uint32_t> frame(pixels);
    Score lanes[2][2];
    for (int engine = ENGINE_FLOAT; engine <= ENGINE_DOUBLE; engine++)
        for (int twice = 0; twice < 2 && lanesDraw[engine]; twice++) {
            drawWith(engine, view, W, H, budget, frame.data(), kernel, nullptr, nullptr, twice == 1);
            lanes[engine][twice] = score(frame, sample, direct);
        }
    Score once;
    if (deepDraws(deep)) {
        const DeepReference reference(deep.re, deep.im, deepPrecision(deepSpacing(deep)),
                                      static_cast<uint32_t>(std::min<uint64_t>(2ull * budget, DEEP_MAX_BUDGET)));
        DeepRenderer renderer;
        renderer.draw(reference, deep, kernel, frame.data());
        once = score(frame, sample, direct);
    }
    // And as explore mode and mandel-bench --at draw it.
    const int engine = engineFor(view, W, H, budget);
    Score drawn;
    if (engine != ENGINE_NONE) {
        drawCounts(view, W, H, budget, frame.data(), kernel);
        drawn = score(frame, sample, direct);
    }
    size_t inside = 0;
    for (uint32_t c : direct)
        inside += c == 0;
    std::printf("%-20s %-20s %-8s %7.2f %7u %6.1f", argv[1], argv[2], argv[3], std::log2(deep.spacing / most), budget,
                100.0 * static_cast<double>(inside) / static_cast<double>(samples));
    for (const auto &engine : lanes)
        for (const Score &twice : engine)
            print(twice, samples);
    print(once, samples);
    print(drawn, samples);
    std::printf(" %s\n", engineName(engine));
    return 0;
}
