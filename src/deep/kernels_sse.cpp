// The deep kernels on SSE2: sse with one vector of two lanes, sse-multi
// with three vectors in flight.
#include "deep/engine.h"

void deepRowsSse(DeepJob *job, DeepCounters *c)
{
    runDeep<SseDouble, 1>(*job, *c);
}

void deepRowsSseMulti(DeepJob *job, DeepCounters *c)
{
    runDeep<SseDouble, 3>(*job, *c);
}
