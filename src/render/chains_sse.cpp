// The throughput floor's chains on SSE2 vectors, the sse-multi kernel's;
// the timing is done by the caller.
#include "render/wide.h"

#include "render/independent_chains.h"

void runChainsSse(int precision, int vectors, int passes)
{
    runChains<__m128, __m128d, __m128i>(precision, vectors, passes);
}
