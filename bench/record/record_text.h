// Parts of a record in words, for the reports and for compare's keys.
#pragma once

#include "record/report_schema.h"

#include <string>
#include <vector>

// "sse", or "sse, sse-multi, avx2" for kernels side by side.
std::string kernelsText(const std::vector<std::string> &kernels);

// "0.485 ns per group pass in float (4 AVX2 vectors), 0.485 ns in double
// (4)"; "" for a report from before the throughput floor.
std::string throughputFloorText(const ThroughputFloorRecord &floor);

// "1 run" or "median of 3 runs".
std::string medianRunsText(int repeat);

// A team's size: "15 threads", or "up to 15 threads" when it followed the
// load.
std::string teamSizeText(int threads, bool adapts);

// "sse kernels, 15 threads", "scalar code, 1 thread", or "sse kernels, up
// to 15 threads" when the team followed the load.
std::string runSetName(const RunSetRecord &set);

// The threads of the --scalar comparison: "15 threads", or "up to 15
// threads" when both sides' teams followed the load.
std::string scalarThreadsText(const ReportRecord &report);

// The team per frame: "15 threads per frame (median; min 12, max 15),
// following the load", or "..., fixed".
std::string teamText(const TeamRecord &team);

// The median and spread of a run set's repeats in words:
// "median of 3 runs (slowest 650.12 frames/s, fastest 690.40)" or "1 run".
std::string repeatsText(const RunSetRecord &set);
