#include "explore/viewer.h"

#include "counts/frame.h"
#include "deep/deep_counts.h"
#include "deep/memory.h"
#include "explore/entrance.h"
#include "explore/frame_thread.h"
#include "explore/options.h"
#include "explore/window.h"
#include "picture/colour_values.h"
#include "picture/png_file.h"
#include "picture/save.h"
#include "picture/still.h"
#include "render/kernel_choice.h"
#include "shared/team.h"
#include "shared/termination.h"
#include "shared/threads.h"
#include "shared/version.h"
#include "view/budget.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// The zoom rate in doublings a second: x2 a second to start with, from
// x2^(1/16) to x2^16 with the keys [ and ].
constexpr double START_DOUBLINGS = 1.0, LEAST_DOUBLINGS = 1.0 / 16, MOST_DOUBLINGS = 16.0;
// One notch of the wheel: x2^(1/2), about the pointer.
constexpr double WHEEL_DOUBLINGS = 0.5;
// How often the caption's frame rate is brought up to date while drawing.
constexpr double CAPTION_SECONDS = 0.25;
// Colour cycling: cycles of the palette a second.
constexpr double CYCLES_A_SECOND = 0.25;
// A frame that takes longer than this shows in the caption how far it is.
constexpr double PROGRESS_SECONDS = 0.5;
// How often the window's thread looks at input and signals while a frame
// is drawn.
constexpr int LOOK_MILLISECONDS = 20;

// What a frame drawn in parts was drawn for: a frame stopped part way is
// taken up again where it stopped while these stay the same.
struct FrameKey {
    std::string re, im;
    double width = 0;
    int W = 0, H = 0;
    uint32_t budget = 0;
    int64_t widthScale = 0;
    bool operator==(const FrameKey &o) const
    {
        return re == o.re && im == o.im && width == o.width && W == o.W && H == o.H && budget == o.budget &&
               widthScale == o.widthScale;
    }
};

struct Explorer {
    SDL_Surface *surface = nullptr;
    int W = 0, H = 0, fps = 0, kernel = KERNEL_SSE;
    ExploreView view;
    uint32_t manualBudget = 0; // 0: automatic
    double doublings = START_DOUBLINGS;

    bool zoomIn = false, zoomOut = false, panning = false;
    // The Shift keys down, from the key events in their order. SDL's own
    // modifier state is that of the last event it has read, which may lie
    // after the button press being handled.
    unsigned shiftKeys = 0;
    int cursorX = 0, cursorY = 0;
    Clock::time_point lastZoom;
    bool dirty = true, stuck = false, deepest = false, quit = false;
    bool awaitingOrbit = false; // a deep view waits for its reference orbit
    int orbitPercent = 0;       // of it, as the caption says
    bool saveWanted = false;    // s was pressed: save once the screen shows the view
    int widest = MOST_SIDE;     // the widest window the display shows

    // The frames are drawn on a thread of their own; one stopped part way
    // (input or a signal came) is taken up again at its next row.
    FrameThread frameThread;
    FrameRows rows;
    FrameKey partial;           // what the stopped frame is for (W = 0: none)
    int progress = -1;          // per cent of a long frame's rows started, -1 if none

    Colouring colouring;
    int mostSamples = 16; // a pixel's samples once the refinement at rest is done
    std::unique_ptr<ColourMap> colours;
    bool recolour = false; // the colouring changed, the view did not
    bool cycling = false;  // the palette's offset moves on by itself
    Clock::time_point lastCycle;
    // The one sample a pixel drawn first (its counts and colour values), the
    // sum of the samples so far and the picture on screen.
    std::vector<uint32_t> counts;
    std::vector<double> escape; // the iterates the values are taken from
    std::vector<double> values;
    std::unique_ptr<SampleSum> sum;
    std::vector<uint8_t> rgb;
    int shownSamples = 0;
    ExploreView shown;
    uint32_t shownBudget = 0;
    int shownEngine = ENGINE_FLOAT;

    unsigned long long frames = 0;
    double drawingSeconds = 0;
    Clock::time_point lastFrameEnd, wokeAt, captionAt;
    std::deque<Clock::time_point> recentFrames;
    double shownFps = 0;
};

uint32_t budgetOf(const Explorer &e)
{
    return e.manualBudget > 0 ? e.manualBudget : automaticBudget(viewWidth(e.view));
}

// The budget the view is drawn with: the one asked for, within what the
// deep engine holds on a deep view.
uint32_t drawnBudget(const Explorer &e)
{
    const uint32_t budget = budgetOf(e);
    return engineFor(e.view, e.W, e.H, budget) == ENGINE_DEEP ? std::min(budget, DEEP_MAX_BUDGET) : budget;
}

bool holdingZoom(const Explorer &e)
{
    return (e.zoomIn || e.zoomOut) && !e.stuck;
}

// Takes the view `next` if the program can draw it; otherwise keeps the
// view and notes that zooming in went as deep as it can.
bool tryView(Explorer *e, const ExploreView &next, bool inwards)
{
    if (next.width > MOST_WIDTH)
        return false;
    if (mpfr_cmpabs_ui(next.re.get(), static_cast<unsigned long>(MOST_COORDINATE)) > 0 ||
        mpfr_cmpabs_ui(next.im.get(), static_cast<unsigned long>(MOST_COORDINATE)) > 0)
        return false;
    if (engineFor(next, e->W, e->H, budgetOf(*e)) == ENGINE_NONE) {
        e->deepest = inwards || e->deepest;
        return false;
    }
    e->view = next;
    e->deepest = false;
    e->dirty = true;
    return true;
}

// Zooms by 2^doublings about (x, y), but never past the deepest spacing
// the deep engine draws nor wider than a view may be: however far one step
// would go (a high rate, a long frame), it stops there.
bool zoomBy(Explorer *e, double doublings, int x, int y)
{
    // In doublings (log2 of the widths), since the deepest width is far
    // below what a double holds; a step goes at most 2^1000 at once.
    const Wide now = viewWidth(e->view);
    const double at = std::log2(now.m) + static_cast<double>(now.e);
    const double deepest = static_cast<double>(DEEP_MIN_SPACING_EXPONENT) + std::log2(e->W);
    double step = std::clamp(doublings, -1000.0, 1000.0);
    if (!(at - step >= deepest))
        step = at - deepest;
    if (!(at - step <= std::log2(MOST_WIDTH)))
        step = at - std::log2(MOST_WIDTH);
    if (doublings > 0 && !(step > 0)) {
        e->deepest = true;
        return false;
    }
    ExploreView next = e->view;
    zoomAbout(&next, e->W, e->H, x, y, std::exp2(step));
    // The width divided out again may land a rounding below the deepest.
    if (doublings > 0 && engineFor(next, e->W, e->H, budgetOf(*e)) == ENGINE_NONE && step < doublings) {
        const double factor = std::exp2(at - deepest) / (1 + 0x1p-40);
        if (!(factor > 1)) {
            e->deepest = true;
            return false;
        }
        next = e->view;
        zoomAbout(&next, e->W, e->H, x, y, factor);
    }
    return tryView(e, next, doublings > 0);
}

void panPixels(Explorer *e, double dx, double dy)
{
    ExploreView next = e->view;
    panBy(&next, e->W, dx, dy);
    tryView(e, next, false);
}

// The held button's zoom since the last step: by the rate, for the time
// that has passed, so that a second held zooms as far at any frame rate.
void zoomStep(Explorer *e)
{
    const Clock::time_point now = Clock::now();
    const double seconds = secondsBetween(e->lastZoom, now);
    e->lastZoom = now;
    const double doublings = e->doublings * seconds * (e->zoomIn ? 1.0 : -1.0);
    e->stuck = !zoomBy(e, doublings, e->cursorX, e->cursorY);
}

void allocatePicture(Explorer *e)
{
    const size_t pixels = static_cast<size_t>(e->W) * e->H;
    e->counts.assign(pixels, 0);
    e->escape.assign(2 * pixels, 0.0);
    e->values.assign(pixels, 0.0);
    e->rgb.assign(3 * pixels, 0);
    e->sum.reset();
    e->shownSamples = 0;
}

void resize(Explorer *e, int W, int H)
{
    W = std::clamp(W, LEAST_SIDE, e->widest);
    H = std::clamp(H, LEAST_SIDE, MOST_SIDE);
    if (static_cast<long long>(W) * H > INT_MAX)
        H = INT_MAX / W;
    std::vector<uint32_t> counts;
    std::vector<double> escape, values;
    std::vector<uint8_t> rgb;
    try {
        counts.assign(static_cast<size_t>(W) * H, 0);
        escape.assign(2 * counts.size(), 0.0);
        values.assign(counts.size(), 0.0);
        rgb.assign(3 * counts.size(), 0);
    } catch (const std::bad_alloc &) {
        // The window goes back to the size it had.
        std::fprintf(stderr, "mandel: out of memory for a %d x %d frame; the window stays %d x %d\n", W, H, e->W,
                     e->H);
        e->surface = openExploreWindow(e->W, e->H);
        e->dirty = true;
        return;
    }
    const Wide s = viewSpacing(e->view, e->W);
    e->W = W;
    e->H = H;
    // The same pixels, as many more as the window holds, within the widest
    // view (so that the line a save prints can be read back).
    const Wide width = s * Wide(W);
    setViewWidth(&e->view, width < Wide(MOST_WIDTH) ? width : Wide(MOST_WIDTH));
    settleCentre(&e->view);
    e->surface = openExploreWindow(W, H);
    e->counts.swap(counts);
    e->escape.swap(escape);
    e->values.swap(values);
    e->rgb.swap(rgb);
    e->sum.reset();
    e->shownSamples = 0;
    e->dirty = true;
}

// The most refined picture there is.
void save(const Explorer &e)
{
    std::string problem;
    const std::string name = savePicture(".", std::time(nullptr), e.shown, e.shownBudget, e.colouring,
                                         e.shownSamples, e.rgb.data(), e.W, e.H, &problem);
    if (name.empty()) {
        std::fprintf(stderr, "mandel: the picture was not saved: %s\n", problem.c_str());
        return;
    }
    std::printf("saved %s: %s\n", name.c_str(), reopenCommand(e.shown, e.shownBudget, e.W, e.H, e.colouring).c_str());
    std::fflush(stdout);
}

// The colouring keys: p and Shift+p the next and previous palette, d and
// Shift+d twice and half the counts a cycle, o and Shift+o the offset on
// and back by a sixteenth of a cycle, l logarithmic spacing on or off, c
// colour cycling on or off. True when the key was one of them.
bool onColourKey(Explorer *e, const SDL_keysym &key)
{
    const bool shift = (key.mod & KMOD_SHIFT) != 0;
    switch (key.sym) {
    case SDLK_p: stepPalette(&e->colouring, shift ? -1 : 1); break;
    case SDLK_d: scaleDensity(&e->colouring, shift ? 0.5 : 2.0); break;
    case SDLK_o: shiftOffset(&e->colouring, shift ? -1.0 / 16 : 1.0 / 16); break;
    case SDLK_l: e->colouring.logarithmic = !e->colouring.logarithmic; break;
    case SDLK_c:
        e->cycling = !e->cycling;
        e->lastCycle = Clock::now();
        break;
    default: return false;
    }
    e->colours = std::make_unique<ColourMap>(e->colouring);
    e->recolour = true;
    return true;
}

void changeBudget(Explorer *e, bool up)
{
    const uint32_t now = drawnBudget(*e);
    // At the largest budget only a view too deep for the lanes is the deep engine's.
    const uint32_t most = engineFor(e->view, e->W, e->H, MOST_BUDGET) == ENGINE_DEEP ? DEEP_MAX_BUDGET : MOST_BUDGET;
    e->manualBudget = up ? std::min<uint32_t>(most, now * 2) : std::max<uint32_t>(1, now / 2);
    e->dirty = true;
}

void onKey(Explorer *e, SDLKey key)
{
    switch (key) {
    case SDLK_ESCAPE: e->quit = true; break;
    case SDLK_HOME:
    case SDLK_r: tryView(e, startView(e->W, e->H), false); break;
    case SDLK_LEFT: panPixels(e, e->W / 8.0, 0); break;
    case SDLK_RIGHT: panPixels(e, -e->W / 8.0, 0); break;
    case SDLK_UP: panPixels(e, 0, e->H / 8.0); break;
    case SDLK_DOWN: panPixels(e, 0, -e->H / 8.0); break;
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS: changeBudget(e, true); break;
    case SDLK_MINUS:
    case SDLK_KP_MINUS: changeBudget(e, false); break;
    case SDLK_a: e->manualBudget = 0; e->dirty = true; break;
    case SDLK_LEFTBRACKET: e->doublings = std::max(LEAST_DOUBLINGS, e->doublings / 2); e->dirty = true; break;
    case SDLK_RIGHTBRACKET: e->doublings = std::min(MOST_DOUBLINGS, e->doublings * 2); e->dirty = true; break;
    case SDLK_s: e->saveWanted = true; break;
    default: break;
    }
}

void onButton(Explorer *e, const SDL_MouseButtonEvent &b, bool down)
{
    // The zoom held until now, up to the moment it is let go.
    if (!down && holdingZoom(*e) && (b.button == SDL_BUTTON_LEFT || b.button == SDL_BUTTON_RIGHT))
        zoomStep(e);
    e->cursorX = b.x;
    e->cursorY = b.y;
    const bool shift = e->shiftKeys != 0;
    if (b.button == SDL_BUTTON_WHEELUP && down)
        zoomBy(e, WHEEL_DOUBLINGS, b.x, b.y);
    else if (b.button == SDL_BUTTON_WHEELDOWN && down)
        zoomBy(e, -WHEEL_DOUBLINGS, b.x, b.y);
    else if (b.button == SDL_BUTTON_MIDDLE || (b.button == SDL_BUTTON_LEFT && (shift || e->panning) && !e->zoomIn))
        e->panning = down;
    else if (b.button == SDL_BUTTON_LEFT)
        e->zoomIn = down;
    else if (b.button == SDL_BUTTON_RIGHT)
        e->zoomOut = down;
    e->lastZoom = Clock::now();
    e->stuck = false;
}

void onMotion(Explorer *e, const SDL_MouseMotionEvent &m)
{
    if (e->panning)
        panPixels(e, m.x - e->cursorX, m.y - e->cursorY);
    e->cursorX = m.x;
    e->cursorY = m.y;
    e->stuck = false;
}

void onEvent(Explorer *e, const SDL_Event &event)
{
    switch (event.type) {
    case SDL_QUIT: e->quit = true; break;
    case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_LSHIFT || event.key.keysym.sym == SDLK_RSHIFT)
            e->shiftKeys |= event.key.keysym.sym == SDLK_LSHIFT ? 1 : 2;
        if (!onColourKey(e, event.key.keysym))
            onKey(e, event.key.keysym.sym);
        break;
    case SDL_KEYUP:
        if (event.key.keysym.sym == SDLK_LSHIFT || event.key.keysym.sym == SDLK_RSHIFT)
            e->shiftKeys &= event.key.keysym.sym == SDLK_LSHIFT ? ~1u : ~2u;
        break;
    case SDL_MOUSEBUTTONDOWN: onButton(e, event.button, true); break;
    case SDL_MOUSEBUTTONUP: onButton(e, event.button, false); break;
    case SDL_MOUSEMOTION: onMotion(e, event.motion); break;
    case SDL_VIDEORESIZE: resize(e, event.resize.w, event.resize.h); break;
    case SDL_VIDEOEXPOSE: e->dirty = true; break;
    default: break;
    }
}

// Waits for the next event, or for a termination signal, which SDL 1.2's
// SDL_WaitEvent would never return for (and it looks for events every
// 10 ms, which costs a little processor time all along). False when a
// signal came.
bool waitForEvent(SDL_Event *event)
{
    while (!SDL_PollEvent(event)) {
        if (terminationRequested())
            return false;
        waitForDisplay(250);
    }
    return true;
}

std::string caption(const Explorer &e)
{
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.3g", std::exp2(e.doublings));
    char fps[32];
    std::snprintf(fps, sizeof fps, "%.0f", e.shownFps);
    // The frame on screen, or the view asked for while its frame is still
    // to come (its orbit, or the rest of a long frame).
    const bool coming = e.awaitingOrbit || e.progress >= 0;
    const Wide width = viewWidth(coming ? e.view : e.shown);
    const uint32_t budget = coming ? drawnBudget(e) : e.shownBudget;
    const int engine = coming ? engineFor(e.view, e.W, e.H, budget) : e.shownEngine;
    std::string text = "mandel: width " + widthText(width) + ", " + std::to_string(budget) + " iterations" +
                       (e.manualBudget == 0 ? " (auto)" : "") +
                       (engine == ENGINE_DEEP && budgetOf(e) >= DEEP_MAX_BUDGET ? " (the most deep views take)" : "") +
                       ", zoom x" + rate + "/s, " + fps + " frames/s, " + kernelLabel(e.kernel) + " " +
                       engineName(engine);
    text += ", palette " +
            (e.colouring.paletteArgument.empty() ? e.colouring.palette.name : e.colouring.paletteArgument);
    char colouring[96];
    std::snprintf(colouring, sizeof colouring, ", density %g%s, offset %g, %d sample%s", e.colouring.density,
                  e.colouring.logarithmic ? " (log)" : "", e.colouring.offset, e.shownSamples,
                  e.shownSamples == 1 ? "" : "s");
    text += colouring;
    if (e.cycling)
        text += ", cycling";
    if (e.deepest)
        text += ", the deepest view this program draws";
    if (e.awaitingOrbit)
        text += ", reference orbit " + std::to_string(e.orbitPercent) + " %";
    if (e.progress >= 0)
        text += ", drawing: " + std::to_string(e.progress) + " %";
    return text;
}

// Whether the view can be drawn now. A deep view may first need its
// reference orbit, computed on a thread of its own: meanwhile the last
// frame stays up, the caption says so, and the loop goes on reading input.
bool readyToDraw(Explorer *e, uint32_t budget)
{
    const bool ready =
        engineFor(e->view, e->W, e->H, budget) != ENGINE_DEEP || deepFrameReady(e->view, e->W, e->H, budget);
    const int percent = ready ? 0 : static_cast<int>(100 * deepOrbitProgress());
    if (ready != !e->awaitingOrbit || percent != e->orbitPercent) {
        e->awaitingOrbit = !ready;
        e->orbitPercent = percent;
        setExploreCaption(caption(*e));
    }
    if (!ready)
        SDL_Delay(5);
    return ready;
}

// What has come in since the frame started asks it to go on, to stop
// between rows (any input but the pointer moving, which only moves the
// point a held zoom is about, unless the view is being dragged) or to be
// given up at once (a termination signal, Escape, the window closed). The
// events stay queued for the loop.
enum class Interruption { NONE, STOP, QUIT };

Interruption interruption(const Explorer &e)
{
    if (terminationRequested())
        return Interruption::QUIT;
    SDL_PumpEvents();
    SDL_Event events[64];
    const int n = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_ALLEVENTS);
    Interruption found = Interruption::NONE;
    for (int k = 0; k < n; k++) {
        const SDL_Event &ev = events[k];
        if (ev.type == SDL_QUIT || (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_ESCAPE))
            return Interruption::QUIT;
        if (ev.type != SDL_MOUSEMOTION || e.panning)
            found = Interruption::STOP;
    }
    return found;
}

// Draws the view's counts on the frame thread, taking up a frame stopped
// part way if it was for the same view. Meanwhile this thread looks at
// input and signals, stops the frame when they ask for it, and shows in the
// caption how far a long frame is. True when the frame is complete.
bool drawCountsWatched(Explorer *e, uint32_t budget, int *engine)
{
    const FrameKey key = {e->view.reText, e->view.imText, e->view.width, e->W, e->H, budget, e->view.widthScale};
    const bool goesOn = e->partial == key;
    e->rows.first = goesOn ? e->rows.done : 0;
    if (!goesOn)
        e->progress = -1;
    e->rows.next = e->rows.first;
    e->rows.stop = false;
    e->rows.abandon = false;
    e->partial = FrameKey();
    const ExploreView view = e->view;
    uint32_t *counts = e->counts.data();
    double *escape = e->escape.data();
    const int W = e->W, H = e->H, kernel = e->kernel;
    FrameRows *rows = &e->rows;
    e->frameThread.start([=] { *engine = drawCounts(view, W, H, budget, counts, kernel, rows, escape); });
    const Clock::time_point start = Clock::now();
    Clock::time_point captionAt = start;
    while (!e->frameThread.wait(LOOK_MILLISECONDS)) {
        if (!e->rows.abandon) {
            const Interruption asked = interruption(*e);
            e->rows.stop = e->rows.stop || asked != Interruption::NONE;
            e->rows.abandon = asked == Interruption::QUIT;
        }
        const Clock::time_point now = Clock::now();
        if (secondsBetween(start, now) >= PROGRESS_SECONDS && secondsBetween(captionAt, now) >= CAPTION_SECONDS) {
            e->progress = static_cast<int>(100LL * e->rows.begun(H) / H);
            setExploreCaption(caption(*e));
            captionAt = now;
        }
    }
    if (e->rows.abandon)
        return false;
    if (e->rows.done < H) {
        e->partial = key;
        return false;
    }
    e->progress = -1;
    return true;
}

// Shows the picture of the first sample alone, in the colouring of the
// moment, and starts the refinement again from it.
void showFirstSample(Explorer *e)
{
    e->sum.reset(); // made when the refinement starts
    e->frameThread.run(
        [e] { colourPixels(e->counts.data(), e->values.data(), e->counts.size(), *e->colours, e->rgb.data()); });
    e->shownSamples = 1;
    showRgb(e->surface, e->rgb.data(), e->W, e->H);
    e->recolour = false;
}

// Whether the refinement must stop: the picture is to change, or the
// program to end.
bool refinementStopped(const Explorer &e)
{
    return e.dirty || holdingZoom(e) || e.recolour || e.cycling || e.quit || terminationRequested();
}

// Whether the picture at rest can be refined further.
bool refining(const Explorer &e)
{
    return e.shownSamples > 0 && !refinementStopped(e) && !e.awaitingOrbit && e.partial.W == 0 &&
           e.shownSamples < e.mostSamples;
}

// The next pass of the refinement, sample by sample, reading input between
// samples: input that changes the picture drops the pass at once (the
// samples already summed are kept only while the view and colouring stay).
void refine(Explorer *e)
{
    // Passes of 4, 16, 64, ... samples a pixel in all, up to the most.
    int target = 4;
    while (target <= e->shownSamples)
        target *= 4;
    target = std::min(target, e->mostSamples);
    if (!e->sum) {
        e->sum = std::make_unique<SampleSum>(e->W, e->H);
        e->frameThread.run([e] { e->sum->add(e->counts.data(), e->values.data(), *e->colours); });
    }
    SDL_Event event;
    while (e->sum->samples() < target) {
        // On the frame thread, whose team draws.
        e->frameThread.run([e] { e->sum->addSample(e->shown, e->shownBudget, *e->colours, e->kernel); });
        while (SDL_PollEvent(&event))
            onEvent(e, event);
        if (e->saveWanted && !e->dirty) { // the most refined picture there is
            save(*e);
            e->saveWanted = false;
        }
        if (refinementStopped(*e))
            return;
    }
    e->frameThread.run([e] { e->sum->toRgb(&e->rgb); });
    e->shownSamples = target;
    showRgb(e->surface, e->rgb.data(), e->W, e->H);
    setExploreCaption(caption(*e));
}

// Colour cycling: the offset moves on with the time, and the first
// sample's values are coloured again.
void cycleColours(Explorer *e)
{
    const Clock::time_point now = Clock::now();
    shiftOffset(&e->colouring, CYCLES_A_SECOND * secondsBetween(e->lastCycle, now));
    e->lastCycle = now;
    e->colours = std::make_unique<ColourMap>(e->colouring);
    e->recolour = true;
}

void draw(Explorer *e)
{
    const Clock::time_point start = Clock::now();
    const uint32_t budget = drawnBudget(*e);
    if (!readyToDraw(e, budget))
        return;
    int engine = ENGINE_NONE;
    if (!drawCountsWatched(e, budget, &engine))
        return;
    e->shownEngine = engine;
    e->frameThread.run([e, engine] {
        valuesFromEscapes(e->view, e->W, e->H, engine, e->counts.data(), e->escape.data(), e->values.data());
    });
    showFirstSample(e);
    const bool captionChanged = e->shownBudget != budget || e->frames == 0;
    e->shown = e->view;
    e->shownBudget = budget;
    e->dirty = false;

    const Clock::time_point end = Clock::now();
    e->frames++;
    e->drawingSeconds += secondsBetween(std::max(e->lastFrameEnd, e->wokeAt), end);
    e->lastFrameEnd = end;
    e->recentFrames.push_back(end);
    while (e->recentFrames.size() > 2 && secondsBetween(e->recentFrames.front(), end) > 1.0)
        e->recentFrames.pop_front();
    if (e->recentFrames.size() >= 2 && e->recentFrames.front() >= e->wokeAt)
        e->shownFps = (e->recentFrames.size() - 1) / secondsBetween(e->recentFrames.front(), end);
    else
        e->shownFps = 1.0 / std::max(1e-6, secondsBetween(start, end));
    if (captionChanged || secondsBetween(e->captionAt, end) >= CAPTION_SECONDS) {
        setExploreCaption(caption(*e));
        e->captionAt = end;
    }
    if (e->fps > 0 && holdingZoom(*e)) {
        const double left = 1.0 / e->fps - secondsBetween(start, Clock::now());
        if (left > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(left));
    }
}

void run(Explorer *e)
{
    e->wokeAt = e->lastFrameEnd = e->captionAt = e->lastZoom = Clock::now();
    SDL_Event event;
    while (!e->quit) {
        if (!e->dirty && !holdingZoom(*e) && !e->recolour && !e->cycling && !refining(*e)) {
            // The caption's last word on the frame that stays up.
            setExploreCaption(caption(*e));
            if (!waitForEvent(&event))
                break;
            e->wokeAt = Clock::now();
            e->recentFrames.clear();
            onEvent(e, event);
        }
        while (SDL_PollEvent(&event))
            onEvent(e, event);
        if (terminationRequested() || e->quit)
            break;
        // A frame stopped part way is finished before the held zoom goes
        // on, which then takes the time it took at once, as after any long
        // frame.
        if (holdingZoom(*e) && e->partial.W == 0)
            zoomStep(e);
        if (e->cycling && !e->dirty)
            cycleColours(e);
        if (e->dirty) {
            draw(e);
        } else if (e->recolour && e->shownSamples > 0) {
            showFirstSample(e);
            setExploreCaption(caption(*e));
            if (e->cycling && e->fps > 0)
                std::this_thread::sleep_for(std::chrono::duration<double>(1.0 / e->fps));
        } else if (refining(*e)) {
            refine(e);
        }
        if (e->saveWanted && !e->dirty) {
            save(*e);
            e->saveWanted = false;
        }
    }
}

} // namespace

int exploreMain(int argc, char *argv[])
{
    ExploreOptions options;
    std::string problem;
    if (!parseExploreOptions(argc, argv, &options, &problem))
        return endWith(EXIT_UNUSABLE, problem);
    if (options.help) {
        printUsage();
        return 0;
    }
    if (options.version) {
        std::printf("mandel %s\n%s", mandelVersion(), versionNotice);
        return 0;
    }
    problem = threadSettingsProblem(true);
    if (!problem.empty())
        return endWith(EXIT_UNUSABLE, problem);
    exitWhenNumbersRunOutOfMemory("mandel");
    // The widest kernel unless MANDEL_KERNEL names one.
    int kernel = 0;
    if (!kernelFromEnvironment(widestKernel(availableKernels()), &kernel, &problem))
        return endWith(EXIT_UNUSABLE, problem);
    catchTerminationSignals();

    Explorer e;
    e.kernel = kernel;
    e.fps = options.fps;
    e.manualBudget = options.iterations;
    e.view = options.view;
    e.W = options.width;
    e.H = options.height;
    e.colouring = options.colouring;
    e.mostSamples = options.samples;
    e.colours = std::make_unique<ColourMap>(e.colouring);
    // Refused before a window is tried: SDL would end with "A scanline is
    // too wide".
    e.widest = std::min(MOST_SIDE, widestExploreWindow());
    if (e.W > e.widest) {
        std::fprintf(stderr, "mandel: a window %d pixels wide is more than this display shows: at most %d\n", e.W,
                     e.widest);
        return 2;
    }
    try {
        // The frame's memory first, so that too little of it is said before
        // a window opens.
        allocatePicture(&e);
        e.surface = openExploreWindow(e.W, e.H);
        SDL_EnableKeyRepeat(SDL_DEFAULT_REPEAT_DELAY, SDL_DEFAULT_REPEAT_INTERVAL);
        // On the frame thread: its team is the one that draws.
        if (!environmentFixesTeam())
            e.frameThread.run(startTeam);
        run(&e);
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "mandel: out of memory for a %d x %d frame\n", e.W, e.H);
        return 1;
    }
    const double rate = e.drawingSeconds > 0 ? e.frames / e.drawingSeconds : 0.0;
    std::printf("Frames/sec: %.2f (%llu frames in %.2f s of drawing)\n", rate, e.frames, e.drawingSeconds);
    std::fflush(stdout);
    return 0;
}
