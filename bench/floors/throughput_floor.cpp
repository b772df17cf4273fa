#include "floors/throughput_floor.h"

#include "floors/chain_floor.h"
#include "floors/independent_chains.h"

#include "mandel/frame.h"
#include "render/kernel_choice.h"

namespace {

constexpr int PASSES = 1 << 20;
// Vectors in flight: the wide kernels' four, or twice as many.
constexpr int VECTOR_COUNTS[] = {4, 8};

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
                runChains<__m128, __m128d, __m128i>(precision, k, PASSES);
        });
        const double perGroupPass = seconds / (static_cast<double>(PASSES) * k * groupsPerVector);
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
    const bool avx2 = availableKernels() & 1u << KERNEL_AVX2;
    floor.kernel = avx2 ? KERNEL_AVX2 : KERNEL_SSE_MULTI;
    floor.floatSeconds = fastestGroupPass(avx2, PRECISION_FLOAT, &floor.floatVectors);
    floor.doubleSeconds = fastestGroupPass(avx2, PRECISION_DOUBLE, &floor.doubleVectors);
    return floor;
}
