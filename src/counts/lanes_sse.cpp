// The explore kernels on SSE2: one vector (sse) or four in flight
// (sse-multi).
#include "counts/lanes.h"

void exploreFloatSse(ExploreJob *job)
{
    runLanes<__m128, float, 1>(job);
}

void exploreDoubleSse(ExploreJob *job)
{
    runLanes<__m128d, double, 1>(job);
}

void exploreFloatSseMulti(ExploreJob *job)
{
    runLanes<__m128, float, 4>(job);
}

void exploreDoubleSseMulti(ExploreJob *job)
{
    runLanes<__m128d, double, 4>(job);
}
