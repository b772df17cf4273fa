// The entry points of the kernel sets, one set for each instruction set:
// kernel_set_sse.cpp (SSE2, or NEON on 64-bit ARM) and kernel_set_avx2.cpp
// (x86-64 only; call only when the processor has AVX2). The table of
// kernels (kernel_choice.cpp) puts them in its rows; a new instruction set
// is a new source, its entry points here and its rows there.
#pragma once

struct WideJob;
struct ExploreJob;
struct DeepJob;
struct DeepCounters;

// One thread's share of each pass of a wide kernel's frame, taking chunks
// until none is left (wide.h): sse-multi's four SSE2 vectors in flight,
// avx2's four 256-bit ones.
void previewSseMulti(WideJob *job);
void floatPassSseMulti(WideJob *job);
void doublePassSseMulti(WideJob *job);
void previewAvx2(WideJob *job);
void floatPassAvx2(WideJob *job);
void doublePassAvx2(WideJob *job);

// The throughput floor's chains (independent_chains.h) on the vectors of
// sse-multi and of avx2: `vectors` (4 or 8) of them for `passes` passes, in
// float (precision 0) or double.
void runChainsSse(int precision, int vectors, int passes);
void runChainsAvx2(int precision, int vectors, int passes);

// One thread's share of a frame of counts (explore_job.h), taking chunks
// until none is left: sse with one vector, sse-multi with four, avx2 with
// four 256-bit vectors.
void exploreFloatSse(ExploreJob *job);
void exploreDoubleSse(ExploreJob *job);
void exploreFloatSseMulti(ExploreJob *job);
void exploreDoubleSseMulti(ExploreJob *job);
void exploreFloatAvx2(ExploreJob *job);
void exploreDoubleAvx2(ExploreJob *job);

// One thread's share of a deep frame (deep_job.h): sse with one vector of
// two lanes, sse-multi with three in flight, avx2 with two of four.
void deepRowsSse(DeepJob *job, DeepCounters *c);
void deepRowsSseMulti(DeepJob *job, DeepCounters *c);
void deepRowsAvx2(DeepJob *job, DeepCounters *c);
