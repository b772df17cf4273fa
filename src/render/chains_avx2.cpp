// The throughput floor's chains on AVX2 vectors. Built for AVX2 alone and
// called only when the processor has it; the timing is done by the caller.
#include "render/wide.h"

#include "render/independent_chains.h"

void runChainsAvx2(int precision, int vectors, int passes)
{
    runChains<__m256, __m256d, __m256i>(precision, vectors, passes);
}
