// The kernels side by side: for every kernel run and for all frames and
// each precision, frames/s, the speed-up over sse and the efficiency
// against both floors. As text and as JSON members.
#pragma once

#include "figures.h"
#include "json_writer.h"

#include <cstdio>
#include <string>
#include <vector>

struct KernelRow {
    int kernel;
    std::string group; // "all", "float" or "double"
    int frames;
    double framesPerSecond;
    double speedUp;               // over sse's frames of the same group; 0 when sse did not run
    double chainEfficiency;       // per thread, against the chain floor
    double throughputEfficiency;  // per thread, against the throughput floor
};

std::vector<KernelRow> kernelRows(const Report &report);

// The floors' line of the context, after the chain floor's.
void printThroughputFloor(std::FILE *out, const Report &report);
void printKernels(std::FILE *out, const Report &report);

// "kernel", "kernels" in the context; "throughput_floor" and "kernels"
// beside "chain_floor" and "groups".
void kernelContextJson(JsonWriter *j, const Report &report);
void kernelsJson(JsonWriter *j, const Report &report);
