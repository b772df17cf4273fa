// The JSON report of mandel-bench, schema "mandel-bench/1": the records of
// the file as C++ structures. The members of each record are named as its
// JSON keys (hence snake_case here), so that the file's layout is written
// down once, in this header. docs/json-report.md documents every key and
// its unit for readers of the file (a test holds it to real reports); the
// comments here say only what the code needs: sentinels, units, order.
//
// A run writes a ReportRecord; compare, --markdown and --html read one back
// with readRecordFile<RunKind>() (record/record_kind.h) and work from nothing else, so every figure they show
// is in the file. Readers ignore keys they do not know: fields added later
// keep the schema at version 1, and readers must take them as optional. A
// change that takes away or alters a field raises the version.
#pragma once

#include "record/json_file.h"
#include "run/runner.h" // SCALAR_KERNEL_NAME

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <vector>

constexpr const char *REPORT_SCHEMA = "mandel-bench/1";

// One timed frame of the workload. Its work, its pixels and its view are
// the same in every run; `ms` and `threads` are those of the headline run's
// median run.
struct FrameRecord {
    int index = 0;
    std::string phase;     // "zoom in", "zoom out" or "fixed view"
    std::string precision; // "float" or "double"
    double view_width = 0; // xru - xld, units of the complex plane
    double ms = 0;
    int threads = 0;           // the team that drew it
    long long loop_passes = 0; // kernel loop passes, preview included
    double culled_share = 0;   // of the frame's 4x4 blocks, filled without computing
    double lane_use = 0;       // lane passes up to each lane's own escape, of all lane passes
    std::string digest;        // 16 hex digits, see frameDigestText()
};

// One run of the whole workload.
struct RunRecord {
    double seconds = 0;               // the sum of its frame times
    std::vector<double> frame_ms;     // one per frame, in workload order
    std::vector<int> frame_threads;   // the team that drew each frame, in workload order
};

// Frames of one group of one run set: "all", a phase or a precision.
struct GroupRecord {
    std::string group;
    int frames = 0;
    double seconds = 0;           // of the median run
    double frames_per_second = 0; // frames / seconds
    std::vector<double> frames_per_second_of_runs; // the same group in every run, in run order
    double median_ms = 0, p95_ms = 0, min_ms = 0, max_ms = 0, mean_ms = 0, stddev_ms = 0;
    double megapixels_per_second = 0;
    double culled_share = 0;
    long long loop_passes = 0;
    double loop_passes_per_second = 0;
    double lane_use = 0;
    double chain_efficiency = 0;      // loop passes per second per thread, times seconds per chain pass
    double throughput_efficiency = 0; // the same against the throughput floor; 0 in files from before it
};

// The team of a run set's median run: fixed at the set's threads, or
// following the load with at most that many; the threads per frame.
struct TeamRecord {
    bool adapts = false;
    int median = 0, min = 0, max = 0;
};

// Every repeat of the workload with one kernel at one thread count.
struct RunSetRecord {
    std::string kernel; // kernelName() of a frame kernel, or SCALAR_KERNEL_NAME for the baseline of --scalar
    int threads = 0;    // the team's size, or the most an adapting team may use
    TeamRecord team;
    int median_run = 0; // index into runs
    std::vector<RunRecord> runs;
    std::vector<GroupRecord> groups;
};

struct ScalingRecord {
    int threads = 0;
    double frames_per_second = 0;
    double speed_up = 0;       // over one thread
    double share_of_ideal = 0; // speed_up / threads
    double chain_efficiency = 0;
};

// One kernel beside the others, when several ran side by side (--kernel
// all): a group ("all", "float", "double") of its headline run set, and
// its speed over the sse kernel's same group.
struct KernelRecord {
    std::string kernel, group;
    int frames = 0;
    double frames_per_second = 0;
    double speed_up_over_sse = 0; // frames_per_second / sse's
    double chain_efficiency = 0, throughput_efficiency = 0;
};

// The throughput floor ("floors": {"throughput": ...}): the loop step on
// several independent vectors of the widest kind the processor has.
struct ThroughputFloorRecord {
    std::string vectors_of;             // "avx2", or "sse-multi" without AVX2
    double float_ns_per_group_pass = 0; // one group of four float lanes, one thread
    int float_vectors = 0;              // vectors in flight of the fastest measurement
    double double_ns_per_group_pass = 0; // one group of two double lanes
    int double_vectors = 0;
};

struct ScalarRecord {
    std::string group; // "all", "float", "double"
    int frames = 0;
    double vector_seconds = 0, scalar_seconds = 0;
    double speed_up = 0; // scalar_seconds / vector_seconds
};

// Records with keys added after the first reports were written: those
// are optional when read (see report_schema.cpp).
void to_json(nlohmann::json &json, const FrameRecord &frame);
void from_json(const nlohmann::json &json, FrameRecord &frame);
void to_json(nlohmann::json &json, const RunRecord &run);
void from_json(const nlohmann::json &json, RunRecord &run);
void to_json(nlohmann::json &json, const RunSetRecord &set);
void from_json(const nlohmann::json &json, RunSetRecord &set);
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(GroupRecord, group, frames, seconds, frames_per_second,
                                   frames_per_second_of_runs, median_ms, p95_ms, min_ms, max_ms, mean_ms,
                                   stddev_ms, megapixels_per_second, culled_share, loop_passes,
                                   loop_passes_per_second, lane_use, chain_efficiency, throughput_efficiency)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(TeamRecord, adapts, median, min, max)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ScalingRecord, threads, frames_per_second, speed_up, share_of_ideal,
                                   chain_efficiency)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ScalarRecord, group, frames, vector_seconds, scalar_seconds, speed_up)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(KernelRecord, kernel, group, frames, frames_per_second, speed_up_over_sse,
                                   chain_efficiency, throughput_efficiency)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ThroughputFloorRecord, vectors_of, float_ns_per_group_pass, float_vectors,
                                   double_ns_per_group_pass, double_vectors)

// The machine and the build ("context" in the file).
struct ContextRecord {
    std::string date;    // start of the run, UTC, ISO 8601
    std::string version; // mandelVersion(): the project's version and git describe
    std::string cpu;
    int logical_cpus = 0;
    int cores = 0;        // 0: unknown, and left out of the file
    int machine_cpus = 0; // the machine's, when more than logical_cpus (taskset); 0: left out
    int cpu_quota = 0;    // CPUs the cgroup's CPU quota allows; 0: none, and left out
    std::string compiler;
    std::string build_type;
    std::string flags;
    bool optimised = false;
    double other_busy_cpus = -1; // just before the run; < 0: unknown, and left out of the file
    double other_busy_cpus_during_runs = -1; // over the headline runs; < 0 as above
    int busy_threads = 0;        // --busy: busy threads of mandel-bench's own during the runs
    int width = 0, height = 0;   // pixels
    bool window = false;
    int threads = 0;             // the headline run's
    std::string kernel;          // the headline run's
    std::vector<std::string> kernels; // every kernel that ran side by side, `kernel` first
};

// What was rendered ("workload" in the file). Two reports can be compared
// only when sameWorkload() holds.
struct WorkloadRecord {
    std::string kind; // "tour" or "fixed view"
    int frames = 0;   // timed frames in one run
    int frames_per_phase = 0;   // tour only
    int cursor_x = 0, cursor_y = 0; // tour only: the zoom centre, pixels
    double xld = 0, yld = 0, xru = 0, yru = 0; // the first frame's view
    std::string precision; // "auto", "float" or "double"
    int warmup_frames = 0;
    int repeat = 0;
};

struct ReportRecord {
    std::string schema = REPORT_SCHEMA;
    ContextRecord context;
    WorkloadRecord workload;
    double chain_float_ns = 0, chain_double_ns = 0; // "floors": {"chain": ...}, ns per loop pass
    ThroughputFloorRecord throughput_floor; // vectors_of empty in files from before it
    std::vector<FrameRecord> frames;
    std::vector<RunSetRecord> run_sets; // [0] is the headline run, then the other kernels side by side
    std::vector<KernelRecord> kernels;  // empty unless several kernels ran
    std::vector<ScalingRecord> scaling; // empty without --scaling
    int scalar_threads = 0;             // with --scalar
    std::vector<ScalarRecord> scalar;   // empty without --scalar
};

nlohmann::json reportToJson(const ReportRecord &report);

// The context as "context" holds it, in every report that has one (a
// run's, a deep tour's); keys that are unknown are left out, as the
// members' comments say, and are read back as unknown.
nlohmann::json contextToJson(const ContextRecord &context);
ContextRecord contextFromJson(const nlohmann::json &json);

// The machine's and the build's part of it alone, which a score's context
// holds: no image, window, busy threads or kernels run side by side (read
// back as the one kernel, as in files from before them).
nlohmann::json machineContextToJson(const ContextRecord &context);
ContextRecord machineContextFromJson(const nlohmann::json &json);

// A file that is not a report of this schema throws ReportError, whose
// text says what is wrong.
ReportRecord reportFromJson(const nlohmann::json &json);

// The workload's identity: kind, frames, precision and the views (size,
// warm-up and repeats may differ).
bool sameWorkload(const WorkloadRecord &a, const WorkloadRecord &b);

// "tour, 1400 frames a phase" or "fixed view, 100 frames".
std::string describeWorkload(const WorkloadRecord &w);

// A run set's group of the given name (nullptr if absent).
const GroupRecord *findGroup(const RunSetRecord &set, const std::string &group);

// Whether a run set ran as the headline did, at its thread count with its
// kind of team: the headline's own, or another kernel's beside it.
bool isHeadlineSet(const ReportRecord &report, const RunSetRecord &set);

// The headline run set of one kernel (nullptr if it did not run).
const RunSetRecord *headlineSetOf(const ReportRecord &report, const std::string &kernel);
