/*
 * Measures the shortest time one group of pixels takes per iteration pass when independent chains
 * keep the vector units filled. measureThroughputFloor chooses AVX2 or SSE once, then
 * fastestGroupPass times four and eight vectors in flight for each precision and keeps the better.
 * The chain functions only do the work; the timing is wrapped around them.
 */
#include "throughput_floor.h"

#include "chain_floor.h"
#include "independent_chains.h"

#include "mandel/frame.h"
#include "render/kernel_choice.h"

namespace {

constexpr int PASSES = 1 << 20;
// Vectors in flight: the wide kernels' four, or twice as many.
constexpr int VECTOR_COUNTS[] = {4, 8};

// A volatile store must be carried out, so the compiler cannot drop the chains as unused work.
volatile int sink;

// The starting values step from -0.1 by -0.01, so no two vectors repeat the same computation.
template <int SETS>
void floatChains(int passes)
{
    __m128 re[4 * SETS];
    __m128i counters[SETS];
    for (int k = 0; k < 4 * SETS; k++)
        re[k] = _mm_set1_ps(-0.1f - 0.01f * k);
    independentChains<SETS>(passes, re, _mm_set1_ps(0.1f), _mm_set1_ps(4.0f), counters);
    sink = _mm_cvtsi128_si32(counters[SETS - 1]);
}

template <int SETS>
void doubleChains(int passes)
{
    __m128d re[4 * SETS];
    __m128i counters[SETS];
    for (int k = 0; k < 4 * SETS; k++)
        re[k] = _mm_set1_pd(-0.1 - 0.01 * k);
    independentChains<SETS>(passes, re, _mm_set1_pd(0.1), _mm_set1_pd(4.0), counters);
    sink = _mm_cvtsi128_si32(counters[SETS - 1]);
}

// Any `vectors` other than 4 runs eight, so VECTOR_COUNTS and this choice must change together.
void runChainsSse(int precision, int vectors, int passes)
{
    const bool single = precision == PRECISION_FLOAT;
    if (vectors == 4)
        return single ? floatChains<1>(passes) : doubleChains<1>(passes);
    return single ? floatChains<2>(passes) : doubleChains<2>(passes);
}

// Seconds per group pass of the fastest number of vectors in flight.
double fastestGroupPass(bool avx2, int precision, int *vectors)
{
    // An AVX2 vector holds two groups of either precision, an SSE one one.
    const int groupsPerVector = avx2 ? 2 : 1;
    double best = 0;
    for (int k : VECTOR_COUNTS) {
        const double seconds = fastestSeconds([=] {
            if (avx2)
                runChainsAvx2(precision, k, PASSES);
            else
                runChainsSse(precision, k, PASSES);
        });
        // With AVX2 and k = 8, a run makes 2^20 * 8 * 2 = 16777216 group passes, so 0.0168 seconds
        // is about 1 ns each.
        const double perGroupPass = seconds / (static_cast<double>(PASSES) * k * groupsPerVector);
        // Zero marks that nothing is timed yet, so the first count is taken and *vectors gets set;
        // on a tie the smaller count stays.
        if (best == 0 || perGroupPass < best) {
            best = perGroupPass;
            *vectors = k;
        }
    }
    return best;
}

} // namespace

double ThroughputFloor::secondsFor(int precision) const
{
    return precision == PRECISION_DOUBLE ? doubleSeconds : floatSeconds;
}

ThroughputFloor measureThroughputFloor()
{
    ThroughputFloor floor;
    // The shift binds tighter than &, so this tests the AVX2 bit; AVX2 chains must not run without
    // it.
    const bool avx2 = availableKernels() & 1u << KERNEL_AVX2;
    floor.kernel = avx2 ? KERNEL_AVX2 : KERNEL_SSE_MULTI;
    floor.floatSeconds = fastestGroupPass(avx2, PRECISION_FLOAT, &floor.floatVectors);
    floor.doubleSeconds = fastestGroupPass(avx2, PRECISION_DOUBLE, &floor.doubleVectors);
    return floor;
}
