// The files a run or a comparison writes: claimed before it starts, so
// that an unwritable path is reported at once, and written after it.
#pragma once

#include "output/pending_file.h"

#include <cstdio>
#include <functional>
#include <string>

struct BenchOptions;
struct CompareOptions;
struct ScoreOptions;
struct ReportRecord;

struct Outputs {
    PendingFile pgm, png, json, markdown, html;
};

// Claims every output file the options name, after checking that no two
// of them are the same file. On failure prints one line on standard error,
// releases what was claimed and returns false.
bool claimOutputs(const BenchOptions &options, Outputs *outputs);

// The same for compare's Markdown and HTML, none of which may be one of
// the reports it reads.
bool claimCompareOutputs(const CompareOptions &options, Outputs *outputs);

// The same for a score's JSON, Markdown and HTML.
bool claimScoreOutputs(const ScoreOptions &options, Outputs *outputs);

// Whether a claimed output is standard output, which the report must then
// leave to it.
bool writesStandardOutput(Outputs *outputs);

// Writes the frame now in buffer (PGM and PNG) and the report (JSON,
// Markdown, HTML with the frame). On a failure prints one line and returns
// false; the other files still get written or removed.
bool writeOutputs(const BenchOptions &options, const ReportRecord &report, Outputs *outputs);

// Writes only the image files, through the given writers, as writeOutputs
// does.
bool writeImageFiles(Outputs *outputs, const std::function<bool(std::FILE *)> &pgm,
                     const std::function<bool(std::FILE *)> &png);

// Writes only the JSON file, if one was claimed, with the given text, and
// removes the other claimed files.
bool writeJsonText(Outputs *outputs, const std::string &text);

// Writes the texts into the claimed JSON, Markdown and HTML files (those
// of a score, a deep tour, an --at view or a comparison), as writeOutputs does.
bool writeTextOutputs(Outputs *outputs, const std::string &json, const std::string &markdown,
                      const std::string &html);

// Removes the claimed files without writing them.
void abandonOutputs(Outputs *outputs);
