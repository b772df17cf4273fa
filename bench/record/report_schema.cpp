/*
 * Writes the records of a report as JSON and reads them back, refusing what the rest of the
 * program could not use. Reading goes from the schema name to the ranges of the raw numbers, then
 * to the conversion, the shape and the figures, and each step relies on the ones before it. Fields
 * that older files lack get a default as they are read, and optional parts are left out when they
 * are written. The lookups at the end return pointers into the report they are given, which must
 * outlive them.
 */
#include "record/report_schema.h"

#include "record/record_kind.h"
#include "record/report_checks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

using nlohmann::json;

// The JSON library finds this function and its counterpart by the argument's type, which is how a
// whole vector of frames can be assigned or read at once. The keys are also the paths in the table
// of ranges, so the two must change together.
void to_json(json &j, const FrameRecord &f)
{
    j = {{"index", f.index},
         {"phase", f.phase},
         {"precision", f.precision},
         {"view_width", f.view_width},
         {"ms", f.ms},
         {"threads", f.threads},
         {"loop_passes", f.loop_passes},
         {"culled_share", f.culled_share},
         {"lane_use", f.lane_use},
         {"digest", f.digest}};
}

// The team of each frame came with the adapting team; files from before it
// have none (0 here).
void from_json(const json &j, FrameRecord &f)
{
    // Here at() throws if the key is missing, and reportFromJson turns that into a ReportError.
    // The default of value() below covers just a missing key; a value of the wrong type still
    // throws.
    j.at("index").get_to(f.index);
    j.at("phase").get_to(f.phase);
    j.at("precision").get_to(f.precision);
    j.at("view_width").get_to(f.view_width);
    j.at("ms").get_to(f.ms);
    f.threads = j.value("threads", 0);
    j.at("loop_passes").get_to(f.loop_passes);
    j.at("culled_share").get_to(f.culled_share);
    j.at("lane_use").get_to(f.lane_use);
    j.at("digest").get_to(f.digest);
}

void to_json(json &j, const RunRecord &r)
{
    j = {{"seconds", r.seconds}, {"frame_ms", r.frame_ms}, {"frame_threads", r.frame_threads}};
}

void from_json(const json &j, RunRecord &r)
{
    j.at("seconds").get_to(r.seconds);
    j.at("frame_ms").get_to(r.frame_ms);
    // An empty list means that no teams were recorded, and the later checks pass over it. A list
    // that is there must cover every frame.
    r.frame_threads = j.value("frame_threads", std::vector<int>());
}

void to_json(json &j, const RunSetRecord &s)
{
    j = {{"kernel", s.kernel}, {"threads", s.threads}, {"team", s.team},
         {"median_run", s.median_run}, {"runs", s.runs}, {"groups", s.groups}};
}

// Without a "team" (files from before it) the team was fixed at the threads.
void from_json(const json &j, RunSetRecord &s)
{
    j.at("kernel").get_to(s.kernel);
    j.at("threads").get_to(s.threads);
    // The default is built from s.threads, so the threads have to be read before this line.
    s.team = j.value("team", TeamRecord{false, s.threads, s.threads, s.threads});
    j.at("median_run").get_to(s.median_run);
    j.at("runs").get_to(s.runs);
    // Groups from before the throughput floor have no throughput efficiency.
    json groups = j.at("groups");
    // Works on a copy because the input is const. An element that is not an object is left as it
    // is, for the conversion below to refuse; adding the key here would quietly turn a null into
    // an object.
    for (json &g : groups)
        if (g.is_object() && !g.contains("throughput_efficiency"))
            g["throughput_efficiency"] = 0.0;
    groups.get_to(s.groups);
}

json machineContextToJson(const ContextRecord &c)
{
    json j = {{"date", c.date},         {"version", c.version},         {"cpu", c.cpu},
              {"logical_cpus", c.logical_cpus}, {"compiler", c.compiler}, {"build_type", c.build_type},
              {"flags", c.flags},       {"optimised", c.optimised},     {"threads", c.threads},
              {"kernel", c.kernel}};
    // The optional fields are written just when they are known, and the reader puts the same
    // "unknown" values back.
    if (c.cores > 0)
        j["cores"] = c.cores;
    // Worth writing only when the program sees fewer CPUs than the machine has, for example 16 of
    // 64. If absent it reads back as 0, not as the logical count.
    if (c.machine_cpus > c.logical_cpus)
        j["machine_cpus"] = c.machine_cpus;
    if (c.cpu_quota > 0)
        j["cpu_quota"] = c.cpu_quota;
    // An idle machine gives a true 0, so unknown is a negative number. It must not reach the file,
    // as the range for this key starts at 0.
    if (c.other_busy_cpus >= 0)
        j["other_busy_cpus"] = c.other_busy_cpus;
    if (c.other_busy_cpus_during_runs >= 0)
        j["other_busy_cpus_during_runs"] = c.other_busy_cpus_during_runs;
    return j;
}

ContextRecord machineContextFromJson(const json &j)
{
    ContextRecord c;
    j.at("date").get_to(c.date);
    j.at("version").get_to(c.version);
    j.at("cpu").get_to(c.cpu);
    j.at("logical_cpus").get_to(c.logical_cpus);
    c.cores = j.value("cores", 0);
    c.machine_cpus = j.value("machine_cpus", 0);
    c.cpu_quota = j.value("cpu_quota", 0);
    j.at("compiler").get_to(c.compiler);
    j.at("build_type").get_to(c.build_type);
    j.at("flags").get_to(c.flags);
    j.at("optimised").get_to(c.optimised);
    // The type of the default decides the type that is read: with -1 in place of -1.0, a load of
    // 2.5 CPUs would be cut to 2.
    c.other_busy_cpus = j.value("other_busy_cpus", -1.0);
    c.other_busy_cpus_during_runs = j.value("other_busy_cpus_during_runs", -1.0);
    j.at("threads").get_to(c.threads);
    j.at("kernel").get_to(c.kernel);
    // Files from before the kernels ran side by side, and scores, name one.
    c.kernels = j.value("kernels", std::vector<std::string>{c.kernel});
    return c;
}

// Adds what belongs to a run, such as the image and the kernels, to the part that describes the
// machine. contextFromJson undoes it in the same two steps.
json contextToJson(const ContextRecord &c)
{
    json j = machineContextToJson(c);
    j["width"] = c.width;
    j["height"] = c.height;
    j["window"] = c.window;
    j["kernels"] = c.kernels;
    j["busy_threads"] = c.busy_threads;
    return j;
}

ContextRecord contextFromJson(const json &j)
{
    ContextRecord c = machineContextFromJson(j);
    c.busy_threads = j.value("busy_threads", 0);
    j.at("width").get_to(c.width);
    j.at("height").get_to(c.height);
    j.at("window").get_to(c.window);
    return c;
}

static json workloadToJson(const WorkloadRecord &w)
{
    json j = {{"kind", w.kind},
              {"frames", w.frames},
              {"view", {w.xld, w.yld, w.xru, w.yru}},
              {"precision", w.precision},
              {"warmup_frames", w.warmup_frames},
              {"repeat", w.repeat}};
    if (w.kind == "tour") {
        j["frames_per_phase"] = w.frames_per_phase;
        j["cursor"] = {w.cursor_x, w.cursor_y};
    }
    return j;
}

static WorkloadRecord workloadFromJson(const json &j)
{
    WorkloadRecord w;
    j.at("kind").get_to(w.kind);
    // Settled first, because the kind decides which keys are required below and how the workload
    // is compared and described later.
    if (w.kind != "tour" && w.kind != "fixed view")
        throw ReportError("unknown workload kind '" + w.kind + "'");
    j.at("frames").get_to(w.frames);
    const std::vector<double> view = j.at("view").get<std::vector<double>>();
    // The ranges cover each element but not how many there are, so the length must be checked
    // before the indexing.
    if (view.size() != 4)
        throw ReportError("the workload's view needs four edges");
    w.xld = view[0];
    w.yld = view[1];
    w.xru = view[2];
    w.yru = view[3];
    j.at("precision").get_to(w.precision);
    j.at("warmup_frames").get_to(w.warmup_frames);
    j.at("repeat").get_to(w.repeat);
    if (w.kind == "tour") {
        j.at("frames_per_phase").get_to(w.frames_per_phase);
        // The coordinates fit an int because checkNumbers has already limited them to 0 to
        // INT_MAX.
        const std::vector<int> cursor = j.at("cursor").get<std::vector<int>>();
        if (cursor.size() != 2)
            throw ReportError("the tour's cursor needs two coordinates");
        w.cursor_x = cursor[0];
        w.cursor_y = cursor[1];
    }
    return w;
}

json reportToJson(const ReportRecord &r)
{
    json j;
    j["schema"] = r.schema;
    j["context"] = contextToJson(r.context);
    j["workload"] = workloadToJson(r.workload);
    j["floors"] = {{"chain", {{"float_ns_per_pass", r.chain_float_ns}, {"double_ns_per_pass", r.chain_double_ns}}}};
    // An empty kernel name marks a report without a throughput floor, such as one read from an
    // older file. Leaving the key out keeps that so when it is written again.
    if (!r.throughput_floor.vectors_of.empty())
        j["floors"]["throughput"] = r.throughput_floor;
    j["frames"] = r.frames;
    j["run_sets"] = r.run_sets;
    // Empty tables are left out altogether, and the reader asks for each with contains(), so a
    // missing table and an empty one mean the same.
    if (!r.kernels.empty())
        j["kernels"] = r.kernels;
    if (!r.scaling.empty())
        j["scaling"] = r.scaling;
    if (!r.scalar.empty())
        j["scalar"] = {{"threads", r.scalar_threads}, {"frames_identical", true}, {"rows", r.scalar}};
    return j;
}

// The kernels side by side: the headline's first, each with a headline
// run set, and the kernels table only of those.
static void checkKernels(const ReportRecord &r)
{
    const std::vector<std::string> &kernels = r.context.kernels;
    // Uses run_sets[0] without a test, so checkShape calls this only after it has refused a report
    // without run sets.
    if (kernels.empty() || kernels[0] != r.context.kernel || r.run_sets[0].kernel != r.context.kernel)
        throw ReportError("the headline kernel '" + r.context.kernel + "' is not the first run set's and the first listed");
    for (const std::string &k : kernels)
        if (headlineSetOf(r, k) == nullptr)
            throw ReportError("kernel " + k + " has no run set at the headline's threads");
    for (const KernelRecord &row : r.kernels)
        if (std::find(kernels.begin(), kernels.end(), row.kernel) == kernels.end())
            throw ReportError("the kernels table has a row of " + row.kernel + ", which did not run");
}

// The checks that make the rest of the program safe to index with what a
// file says: every run of every set has a time for every frame.
static void checkShape(const ReportRecord &r)
{
    if (r.frames.empty())
        throw ReportError("no frames");
    // The cast cannot meet a negative count, since the ranges require at least one frame.
    if (r.frames.size() != static_cast<size_t>(r.workload.frames))
        throw ReportError("the workload has " + std::to_string(r.workload.frames) + " frames, the file records " +
                          std::to_string(r.frames.size()));
    if (r.run_sets.empty())
        throw ReportError("no run sets");
    for (const RunSetRecord &s : r.run_sets) {
        // Has to be refused here, because checkRuns and checkGroup use median_run as an index
        // straight away.
        if (s.runs.empty() || s.median_run < 0 || s.median_run >= static_cast<int>(s.runs.size()))
            throw ReportError("run set " + s.kernel + " at " + std::to_string(s.threads) + " threads has no median run");
        for (const RunRecord &run : s.runs) {
            if (run.frame_ms.size() != r.frames.size())
                throw ReportError("a run of " + s.kernel + " at " + std::to_string(s.threads) +
                                  " threads does not time every frame");
            // No teams at all is allowed, for files that did not record them; a list of another
            // length is not, as it is indexed by frame.
            if (!run.frame_threads.empty() && run.frame_threads.size() != r.frames.size())
                throw ReportError("a run of " + s.kernel + " at " + std::to_string(s.threads) +
                                  " threads does not give every frame's team");
        }
        // The rates are matched with the runs by position, so their number must be equal.
        for (const GroupRecord &g : s.groups)
            if (g.frames_per_second_of_runs.size() != s.runs.size())
                throw ReportError("group '" + g.group + "' lacks a figure for some run");
    }
    checkKernels(r);
}

// Stores the name before comparing it, so the caller has it even when the schema is refused.
void checkSchema(const json &j, std::string *schema)
{
    j.at("schema").get_to(*schema);
    if (*schema != REPORT_SCHEMA)
        throw ReportError("schema '" + *schema + "', this program reads '" + REPORT_SCHEMA + "'");
}

ReportRecord reportFromJson(const json &j)
{
    if (!j.is_object() || !j.contains("schema"))
        throw ReportError("not a mandel-bench report (no \"schema\")");
    // Other kinds of report are told apart by a key of their own, and before the schema is looked
    // at, so the message can say what the file is.
    if (j.contains("deep_tour"))
        throw ReportError("the report of a deep tour, not of a run");
    if (j.contains("at_view"))
        throw ReportError("the report of an --at view, which compare does not read");
    ReportRecord r;
    try {
        // The schema comes before the numbers, so that a file of another format is refused for its
        // schema and not for some number in it. The numbers come before every conversion, as a
        // value too large for its type would be changed without notice.
        checkSchema(j, &r.schema);
        checkNumbers(j);
        r.context = contextFromJson(j.at("context"));
        r.workload = workloadFromJson(j.at("workload"));
        const json &chain = j.at("floors").at("chain");
        chain.at("float_ns_per_pass").get_to(r.chain_float_ns);
        chain.at("double_ns_per_pass").get_to(r.chain_double_ns);
        if (j.at("floors").contains("throughput"))
            j.at("floors").at("throughput").get_to(r.throughput_floor);
        j.at("frames").get_to(r.frames);
        j.at("run_sets").get_to(r.run_sets);
        if (j.contains("kernels"))
            j.at("kernels").get_to(r.kernels);
        if (j.contains("scaling"))
            j.at("scaling").get_to(r.scaling);
        if (j.contains("scalar")) {
            j.at("scalar").at("threads").get_to(r.scalar_threads);
            j.at("scalar").at("rows").get_to(r.scalar);
        }
    } catch (const json::exception &e) {
        // A missing key or a wrong type surfaces as the library's own exception; callers then have
        // just ReportError to handle.
        throw ReportError(e.what());
    }
    // The shape comes first because the figures are checked by indexing runs and frames without
    // further tests.
    checkShape(r);
    checkFiguresAgainstFrames(r);
    return r;
}

// Warm-up, repeats and cursor are not compared, so reports that differ in those alone still count
// as the same workload. The edges of a fixed view must be equal to the last bit.
bool sameWorkload(const WorkloadRecord &a, const WorkloadRecord &b)
{
    if (a.kind != b.kind || a.frames != b.frames || a.precision != b.precision)
        return false;
    if (a.kind == "tour") // its views follow from the image size
        return a.frames_per_phase == b.frames_per_phase;
    return a.xld == b.xld && a.yld == b.yld && a.xru == b.xru && a.yru == b.yru;
}

// Gives texts such as "tour, 500 frames a phase, double precision" or "fixed view, 1 frame".
// Automatic precision is not mentioned.
std::string describeWorkload(const WorkloadRecord &w)
{
    const int frames = w.kind == "tour" ? w.frames_per_phase : w.frames;
    std::string text = w.kind + ", " + std::to_string(frames) + (frames == 1 ? " frame" : " frames");
    if (w.kind == "tour")
        text += " a phase";
    if (w.precision != "auto")
        text += ", " + w.precision + " precision";
    return text;
}

// Returns the first group of that name, or null. Null is an ordinary answer, for instance when no
// frame used a precision, so callers test for it.
const GroupRecord *findGroup(const RunSetRecord &set, const std::string &group)
{
    for (const GroupRecord &g : set.groups)
        if (g.group == group)
            return &g;
    return nullptr;
}

// The thread count alone is not enough: a set with a fixed team of 15 and one that adapts up to 15
// both record 15 threads. The first set says which kind the headline is, so the report must have
// one.
bool isHeadlineSet(const ReportRecord &r, const RunSetRecord &set)
{
    return set.threads == r.context.threads && set.team.adapts == r.run_sets[0].team.adapts;
}

// Gives the set in which a kernel ran under the headline's conditions, or null if it ran only with
// other teams. checkKernels refuses a file in which a listed kernel has none.
const RunSetRecord *headlineSetOf(const ReportRecord &r, const std::string &kernel)
{
    for (const RunSetRecord &s : r.run_sets)
        if (s.kernel == kernel && isHeadlineSet(r, s))
            return &s;
    return nullptr;
}
