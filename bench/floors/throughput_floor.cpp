#include "floors/throughput_floor.h"

#include "floors/fastest.h"

#include "render/frame.h"
#include "render/kernel_choice.h"

namespace {

constexpr int PASSES = 1 << 20;
// Vectors in flight: the wide kernels' four, or twice as many.
constexpr int VECTOR_COUNTS[] = {4, 8};

// Seconds per group pass of the fastest number of vectors in flight.
double fastestGroupPass(const KernelRow &row, int precision, int *vectors)
{
    double best = 0;
    for (int k : VECTOR_COUNTS) {
        const double seconds = fastestSeconds([=] { row.runChains(precision, k, PASSES); });
        const double perGroupPass = seconds / (static_cast<double>(PASSES) * k * row.groupsPerVector);
        if (best == 0 || perGroupPass < best) {
            best = perGroupPass;
            *vectors = k;
        }
    }
    return best;
}

// The widest kernel this processor runs that has chains of its own.
int floorKernel()
{
    const unsigned available = availableKernels();
    int kernel = KERNEL_COUNT - 1;
    while (kernel > 0 && !(available & 1u << kernel && kernelRow(kernel).runChains))
        kernel--;
    return kernel;
}

} // namespace

double ThroughputFloor::secondsFor(int precision) const
{
    return precision == PRECISION_DOUBLE ? doubleSeconds : floatSeconds;
}

ThroughputFloor measureThroughputFloor()
{
    ThroughputFloor floor;
    floor.kernel = floorKernel();
    const KernelRow &row = kernelRow(floor.kernel);
    floor.floatSeconds = fastestGroupPass(row, PRECISION_FLOAT, &floor.floatVectors);
    floor.doubleSeconds = fastestGroupPass(row, PRECISION_DOUBLE, &floor.doubleVectors);
    return floor;
}
