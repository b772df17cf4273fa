// Reports side by side: what differs in their context, and the frames/s of
// every row they share as a ratio to the first report, with a range from
// the repeats and a verdict.
//
// Rows are matched by their keys, never by position: the group ("all", a
// phase, a precision), the kernel, the thread count and whether the team
// followed the load. The headline runs (those at the thread count and with
// the kind of team a run was asked for) are compared with each other
// whatever their thread counts and teams, since that is the figure a
// machine is known by; every other run set is compared with the one of the
// same kernel, thread count and kind of team. Two reports whose headline
// kernels differ, neither having run the other's, have their headline runs
// compared with each other too (kernel "sse | avx2"): one kernel against
// another. A report with run sets of new kernels or thread counts thus
// needs no new code here.
#pragma once

#include "compare/side_by_side.h"
#include "record/report_schema.h"

#include <string>
#include <vector>

enum Verdict { VERDICT_WITHIN_NOISE, VERDICT_FASTER, VERDICT_SLOWER };

// Every run of one side more than this share faster than every run of the
// other is a difference; less is within the clock's own drift.
constexpr double NOISE_MARGIN = 0.01;

extern const char *const VERDICT_RULE; // the rule in words, for below the tables

const char *verdictName(int verdict);

struct ComparedRow {
    std::string group, kernel;
    int threadsA = 0, threadsB = 0;
    bool adaptsA = false, adaptsB = false; // the team followed the load, with at most that many threads
    double framesPerSecondA = 0, framesPerSecondB = 0; // of the median runs
    double ratio = 0;      // B / A
    double low = 0, high = 0; // B's slowest run against A's fastest, B's fastest against A's slowest
    int verdict = VERDICT_WITHIN_NOISE;
};

// The ratio, range and verdict from the two sides' figures per run.
ComparedRow compareFigures(double medianA, const std::vector<double> &runsA, double medianB,
                           const std::vector<double> &runsB);

// One report against the first.
struct Pairing {
    size_t other = 0; // index of the report
    std::vector<ComparedRow> rows;
    std::string frames; // whether the two drew the same pictures, in words
};

// The machine, the build, the workload, the team and the load of each
// report, aspect by aspect, with a mark on those that differ (other work
// only when some report had more than a trace of it).
std::vector<ContextAspect> contextAspects(const std::vector<ReportRecord> &reports);

struct Comparison : SideBySide<ReportRecord, Pairing> {};

// Reports of one workload (check sameWorkload() first).
Comparison compareReports(const std::vector<std::string> &paths, const std::vector<ReportRecord> &reports);

// "15", or "up to 15" for a team that followed the load.
std::string threadsText(int threads, bool adapts);

// The threads of a row: "15", or "15 | 8" when the two sides differ.
std::string rowThreadsText(const ComparedRow &row);

// "all, sse, 15 threads", "all, sse, 15 | 8 threads" or "all, sse, up to
// 15 | 15 threads".
std::string rowKeyText(const ComparedRow &row);

// The CPUs other work kept busy around a run: before it or during its
// timed runs, whichever was more; below 0 when unknown.
double otherWorkAround(const ReportRecord &report);
double otherWork(const ContextRecord &context);

// Parts of a context in words, as the context aspects give them:
// "15 logical CPUs, 15 cores", "0.3 CPUs busy before the run, 1.2 during
// the timed runs".
std::string coresText(const ContextRecord &context);
std::string otherWorkText(const ContextRecord &context);

// The hyperfine-style line for a pairing: its headline "all" row, faster
// report named first ("A ran 1.98 times as fast as B (1.95 to 2.01)").
std::string summaryLine(const Comparison &comparison, const Pairing &pairing);
