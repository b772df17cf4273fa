// The report of a finished run as the records of the JSON file.
#pragma once

#include "record/figures.h"
#include "record/report_schema.h"

#include <cstdint>
#include <string>

ReportRecord reportRecord(const Report &report);

// The machine and the build of a context, and the other work before the
// run; the rest (image, team, kernels, the load during the runs) is the
// run's to fill in.
ContextRecord machineContext(const SystemInfo &system);

// The throughput floor as the file gives it.
ThroughputFloorRecord throughputFloorRecord(const ThroughputFloor &floor);

// A frame digest as the file gives it: 16 lower-case hex digits.
std::string frameDigestText(uint64_t digest);
