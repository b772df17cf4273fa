// The throughput floor's chains on AVX2 vectors. Built for AVX2 alone and
// called only when the processor has it; the timing is done by the caller.
#include "throughput_floor.h"

#include "independent_chains.h"

namespace {

volatile int sink;

template <int SETS>
void floatChains(int passes)
{
    __m256 re[4 * SETS];
    __m256i counters[SETS];
    for (int k = 0; k < 4 * SETS; k++)
        re[k] = _mm256_set1_ps(-0.1f - 0.01f * k);
    independentChains<SETS>(passes, re, _mm256_set1_ps(0.1f), _mm256_set1_ps(4.0f), counters);
    sink = _mm256_extract_epi32(counters[SETS - 1], 0);
}

template <int SETS>
void doubleChains(int passes)
{
    __m256d re[4 * SETS];
    __m256i counters[SETS];
    for (int k = 0; k < 4 * SETS; k++)
        re[k] = _mm256_set1_pd(-0.1 - 0.01 * k);
    independentChains<SETS>(passes, re, _mm256_set1_pd(0.1), _mm256_set1_pd(4.0), counters);
    sink = _mm256_extract_epi32(counters[SETS - 1], 0);
}

} // namespace

void runChainsAvx2(int precision, int vectors, int passes)
{
    const bool single = precision == 0;
    if (vectors == 4)
        return single ? floatChains<1>(passes) : doubleChains<1>(passes);
    return single ? floatChains<2>(passes) : doubleChains<2>(passes);
}
