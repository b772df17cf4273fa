// One frame of explore mode as the kernels see it: the grid's columns and
// rows as points in the lanes' own precision, the budget, and where the
// counts go. Shared by all threads of the frame's parallel region.
#pragma once

#include <cstdint>

struct ExploreJob {
    const void *re;   // width values, float or double: the real part of each column
    const void *im;   // height values: the imaginary part of each row
    int width, height;
    uint32_t budget;  // N: iterates z_0 .. z_(N - 1) are tested
    uint32_t *counts; // width x height, row by row
    int nextChunk;    // the next chunk of four rows to hand out
    int failed;       // set when a thread could not get its memory
};

// One thread's share of the frame, taking chunks until none is left: the
// sse kernel (one SSE vector), sse-multi (four), avx2 (four 256-bit
// vectors, x86-64 only; call only when the processor has it).
void exploreFloatSse(ExploreJob *job);
void exploreDoubleSse(ExploreJob *job);
void exploreFloatSseMulti(ExploreJob *job);
void exploreDoubleSseMulti(ExploreJob *job);
void exploreFloatAvx2(ExploreJob *job);
void exploreDoubleAvx2(ExploreJob *job);
