// The files a run writes: claimed before it starts, so that an unwritable
// path is reported at once, and written after it.
#pragma once

#include "pending_file.h"

#include <string>

struct BenchOptions;
struct Report;

struct Outputs {
    PendingFile pgm, png, json;
};

// Claims every output file the options name, after checking that no two
// of them are the same file. On failure prints one line on standard error,
// releases what was claimed and returns false.
bool claimOutputs(const BenchOptions &options, Outputs *outputs);

// Whether a claimed output is standard output, which the report must then
// leave to it.
bool writesStandardOutput(Outputs *outputs);

// Writes the frame now in buffer (PGM and PNG) and the report (JSON). On a
// failure prints one line and returns false; the other files still get
// written or removed.
bool writeOutputs(const BenchOptions &options, const Report &report, Outputs *outputs);

// Removes the claimed files without writing them.
void abandonOutputs(Outputs *outputs);
