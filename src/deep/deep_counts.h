// Explore views past double precision, drawn by the deep engine
// (deep/deep.h) on the grid of view/view.h: one reference orbit at the
// centre of a view is kept, and serves the frames that follow while it
// can (a zoom reuses it for up to 2^64 of depth, while its centre stays
// within 2^20 pixels); a view it cannot serve needs a new one. A view
// whose spacing is within 2^64 of its coordinates, at a budget of at most
// 100 000, is drawn a second time
// from a second orbit, and the pixels where the two frames differ are
// given the direct render's count (see deep_counts.cpp).
//
// The viewer asks deepFrameReady first: a new orbit is then computed on a
// thread of its own, and the viewer keeps its last frame up and goes on
// reading input until it is there. drawDeepCounts computes the orbit
// itself when none serves, as mandel-bench wants.
#pragma once

#include "deep/deep.h"
#include "view/view.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// What the last deep frame took.
struct DeepFrameNote {
    bool newReference = false;   // its reference orbit was computed for it
    double referenceSeconds = 0; // the time of the orbits it was drawn from
    DeepStats stats;             // of the frame from the first orbit
    size_t directPixels = 0;     // pixels whose count the direct render gave
};

// The deep engine's state from one frame to the next: the reference orbit
// kept, the one being computed on a thread of its own (cancelled through an
// atomic flag when a view no longer needs it), the renderer with its cache
// of skip tables, and what the last frame took. The functions below use the
// program's one engine (deepEngine); a test may hold engines of its own.
// Frames are drawn by one thread at a time.
class DeepEngine {
public:
    DeepEngine();
    ~DeepEngine();
    DeepEngine(const DeepEngine &) = delete;
    DeepEngine &operator=(const DeepEngine &) = delete;

    bool frameReady(const ExploreView &view, int W, int H, uint32_t budget);
    // escape as for drawCounts (counts/frame.h).
    void draw(const ExploreView &view, int W, int H, uint32_t budget, uint32_t *counts, int kernel,
              FrameRows *rows = nullptr, double *escape = nullptr);
    const DeepFrameNote &lastFrame() const { return note; }
    // The share of the reference orbit being computed that is done, from 0
    // to 1 (1 when none is).
    double orbitProgress() const;
    // A kept orbit serves later views, but their counts may differ from
    // those drawn from an orbit of their own (the orbit's precision and
    // length play a part). For frames that must be exactly those of a
    // fresh process: forgets the kept orbit unless it is the one draw would
    // compute for this view, so that the next draw of it computes that one.
    void forgetOrbitUnlessMadeFor(const DeepView &view);

private:
    class Background;
    bool serve(const DeepView &view) const;
    void drawTwice(const DeepView &view, int kernel, uint32_t *counts, FrameRows *rows, double *escape);
    // The orbit of the frames and, for views that are drawn twice, the
    // second one, with the renderer of each.
    std::unique_ptr<DeepReference> reference, check;
    std::unique_ptr<Background> background;
    DeepRenderer renderer, checkRenderer;
    std::vector<uint32_t> checkCounts;
    // A view drawn twice in parts: its frame, the row the parts began at,
    // and how far each of its two frames has come.
    struct Chain {
        bool under = false;
        Real re, im;
        double spacing = 0;
        int width = 0, height = 0;
        uint32_t budget = 0;
        int first = 0, mainDone = 0, checkDone = 0;
        bool takesUp(const DeepView &view, const FrameRows *rows) const;
        void start(const DeepView &view, const FrameRows *rows);
    } chain;
    DeepFrameNote note;
    bool computedHere = false; // the kept orbit has not been drawn from yet
};

// The engine the viewer and mandel-bench draw with.
DeepEngine &deepEngine();

// The view as the deep engine takes it.
DeepView deepViewOf(const ExploreView &view, int W, int H, uint32_t budget);

// deepEngine()'s frameReady: whether a reference orbit that serves the
// view is there. If not, one is being computed on its own thread (the one
// already under way if it will serve, otherwise a new one in its place).
// Throws std::bad_alloc when that thread ran out of memory.
bool deepFrameReady(const ExploreView &view, int W, int H, uint32_t budget);

// deepEngine()'s draw: fills counts (W x H) for the view at budget N with
// the kernel and the team of the moment, computing a reference orbit first if none is there
// that serves the view. The view must be one that engineFor gives to the
// deep engine, and N at most DEEP_MAX_BUDGET. With `rows`, draws that part
// of the frame (render/frame_rows.h). escape as for drawCounts
// (counts/frame.h).
void drawDeepCounts(const ExploreView &view, int W, int H, uint32_t budget, uint32_t *counts, int kernel,
                    FrameRows *rows = nullptr, double *escape = nullptr);

const DeepFrameNote &lastDeepFrame();

// The share of the reference orbit being computed that is done, from 0
// to 1 (1 when none is).
double deepOrbitProgress();
// Whether draw computes the same orbit, bit for bit, for both views:
// frames drawn in order share an orbit while this holds.
bool sameDeepOrbit(const DeepView &a, const DeepView &b);
