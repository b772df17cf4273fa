// The explore kernels on AVX2: four 256-bit vectors in flight. This file
// alone is compiled for AVX2, and it is only called once the processor has
// been seen to have it.
#include "counts/lanes.h"

void exploreFloatAvx2(ExploreJob *job)
{
    runLanes<__m256, float, 4>(job);
}

void exploreDoubleAvx2(ExploreJob *job)
{
    runLanes<__m256d, double, 4>(job);
}
