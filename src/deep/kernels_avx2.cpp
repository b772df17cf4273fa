// The deep kernel on AVX2: two vectors of four lanes in flight. This file
// alone is compiled for AVX2, and it is only called once the processor has
// been seen to have it.
#include "deep/engine.h"

void deepRowsAvx2(DeepJob *job, DeepCounters *c)
{
    runDeep<Avx2Double, 2>(*job, *c);
}
