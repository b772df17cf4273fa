// The groups of a thread's share of each pass, in the order the SSE passes
// walk them: the preview's, mandelFloat's and mandelDouble's, each with the
// lanes, the place of its counts, and whether the preview says it will be
// short. Rows come in chunks of four, handed out on demand.
//
// Included by one source file per instruction set, and everything here has
// internal linkage (see render/step.h).
#pragma once

#include "mandel/globals.h"
#include "render/passes.h"
#include "render/step.h"
#include "render/wide.h"

#include <cstdint>
#include <cstring>

namespace {

// A group of the float pass: four lanes, one row.
struct FloatGroup {
    __m128 re;
    float im;
    unsigned char *out;
    bool light; // its block's preview count says it will be short
};

// A group of the preview or of the double pass: two lanes.
struct DoubleGroup {
    __m128d re;
    double im;
    unsigned char *out;
    bool light;
};

// A preview count 1 .. limit, in one comparison (0 wraps round).
MANDEL_INLINE bool escapesWithin(unsigned char count, unsigned limit)
{
    return count - 1u < limit;
}

// The next chunk of four rows for this thread.
MANDEL_INLINE int takeChunk(int *next)
{
    return __atomic_fetch_add(next, 1, __ATOMIC_RELAXED);
}

// The preview's groups, row by row: two cells each at xcur and
// xstep + xcur, xcur moving on by (xstep + xstep) as in preMandel.
class PreviewWork {
public:
    explicit PreviewWork(WideJob *job)
        : job(job), cols(MAXX / 4), rows(MAXY / 4), xstep((job->xru - job->xld) / cols),
          ystep((job->yru - job->yld) / rows), xstep2(xstep + xstep), i(cols)
    {
    }

    MANDEL_INLINE bool next(DoubleGroup *g)
    {
        if (i == cols && !nextRow())
            return false;
        g->re = _mm_set_pd(xstep + xcur, xcur);
        g->im = ycur;
        g->out = row + i;
        g->light = false;
        xcur = xstep2 + xcur;
        i += 2;
        return true;
    }

private:
    bool nextRow()
    {
        if (++j >= chunkEnd) {
            if (exhausted)
                return false;
            j = 4 * takeChunk(&job->previewChunk);
            exhausted = j >= rows;
            if (exhausted)
                return false;
            chunkEnd = j + 4 < rows ? j + 4 : rows;
        }
        xcur = job->xld;
        ycur = job->yru - j * ystep;
        row = previewBufferOriginal + j * cols;
        i = 0;
        return true;
    }

    WideJob *job;
    const int cols, rows;
    const double xstep, ystep, xstep2;
    int i, j = -1, chunkEnd = 0;
    bool exhausted = false;
    double xcur = 0, ycur = 0;
    unsigned char *row = nullptr;
};

// The image rows of a chunk, and the filtered preview row they consult,
// which the thread taking the chunk writes first.
class ImageRows {
public:
    explicit ImageRows(WideJob *job)
        : job(job), xstep((job->xru - job->xld) / MAXX), ystep((job->yru - job->yld) / MAXY),
          xstep2(xstep + xstep), xstep3(xstep * 3.0), xstep4(xstep * 4.0)
    {
    }

protected:
    // Moves to the next row of the thread's work; false once there is none.
    bool nextRow()
    {
        if (++j >= chunkEnd) {
            if (exhausted)
                return false;
            const int chunk = takeChunk(&job->passChunk);
            j = 4 * chunk;
            exhausted = j >= MAXY;
            if (exhausted)
                return false;
            chunkEnd = j + 4 < MAXY ? j + 4 : MAXY;
            if (chunk < MAXY / 4)
                dilatePreviewRow(chunk, MAXX / 4, MAXY / 4);
        }
        xcur = job->xld;
        ycur = job->yru - j * ystep;
        row = buffer + j * MAXX;
        cell = previewBufferFiltered + (MAXX / 4) * (j / 4);
        i = 0;
        return true;
    }

    WideJob *job;
    const double xstep, ystep, xstep2, xstep3, xstep4;
    int j = -1, chunkEnd = 0, i = MAXX;
    bool exhausted = false;
    double xcur = 0, ycur = 0;
    unsigned char *row = nullptr;
    const unsigned char *cell = nullptr;
};

// mandelFloat's groups: lanes xcur, xstep + xcur, (xstep + xstep) + xcur,
// xstep * 3.0 + xcur formed in double and rounded; xcur moves on by
// xstep * 4.0 past every block, computed or skipped.
class FloatWork : public ImageRows {
public:
    explicit FloatWork(WideJob *job) : ImageRows(job), low(_mm_set_pd(xstep, -0.0)), high(_mm_set_pd(xstep3, xstep2))
    {
    }

    MANDEL_INLINE bool next(FloatGroup *g)
    {
        for (;;) {
            if (i == MAXX) {
                if (!nextRow())
                    return false;
                ycurf = static_cast<float>(ycur);
            }
            const bool isLight = escapesWithin(previewBufferOriginal[cell - previewBufferFiltered], job->lightCount);
            const bool culled = *cell++ == 0;
            unsigned char *p = row + i;
            const __m128d x = _mm_set1_pd(xcur);
            xcur = xstep4 + xcur;
            i += 4;
            if (culled) {
                std::memset(p, 0, 4);
                continue;
            }
            // -0.0 + xcur is xcur itself, whatever its sign.
            g->re = _mm_movelh_ps(_mm_cvtpd_ps(_mm_add_pd(low, x)), _mm_cvtpd_ps(_mm_add_pd(high, x)));
            g->im = ycurf;
            g->out = p;
            g->light = isLight;
            return true;
        }
    }

private:
    const __m128d low, high;
    float ycurf = 0;
};

// mandelDouble's groups: two per computed block, at xcur and at
// (xstep + xstep) + xcur, each moving xcur on by (xstep + xstep); a skipped
// block moves it on by xstep * 4.0.
class DoubleWork : public ImageRows {
public:
    explicit DoubleWork(WideJob *job) : ImageRows(job) {}

    MANDEL_INLINE bool next(DoubleGroup *g)
    {
        if (second) {
            second = false;
            take(g, row + i - 2);
            return true;
        }
        for (;;) {
            if (i == MAXX && !nextRow())
                return false;
            unsigned char *p = row + i;
            i += 4;
            isLight = escapesWithin(previewBufferOriginal[cell - previewBufferFiltered], job->lightCount);
            if (*cell++ == 0) {
                std::memset(p, 0, 4);
                xcur = xstep4 + xcur;
                continue;
            }
            take(g, p);
            second = true;
            return true;
        }
    }

private:
    MANDEL_INLINE void take(DoubleGroup *g, unsigned char *p)
    {
        g->re = _mm_set_pd(xstep + xcur, xcur);
        g->im = ycur;
        g->out = p;
        g->light = isLight;
        xcur = xstep2 + xcur;
    }

    bool second = false, isLight = false;
};

} // namespace
