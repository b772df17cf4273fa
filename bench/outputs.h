// The files a run writes: claimed before it starts, so that an unwritable
// path is reported at once, and written after it.
#pragma once

#include "pending_file.h"

#include <string>

struct BenchOptions;
struct ReportRecord;

struct Outputs {
    PendingFile pgm, png, json, markdown, html;
};

// Claims every output file the options name. On failure prints one line on
// standard error, releases what was claimed and returns false.
bool claimOutputs(const BenchOptions &options, Outputs *outputs);

// Writes the frame now in buffer (PGM and PNG) and the report (JSON,
// Markdown, HTML with the frame). On a failure prints one line and returns
// false; the other files still get written or removed.
bool writeOutputs(const BenchOptions &options, const ReportRecord &report, Outputs *outputs);

// Removes the claimed files without writing them.
void abandonOutputs(Outputs *outputs);
