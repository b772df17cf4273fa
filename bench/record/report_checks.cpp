/*
 * Refuses a report whose numbers or summaries cannot hold, in two passes that the reader runs at
 * different moments. The first walks the raw JSON along the dotted paths of a table and tests each
 * value it meets against a range. The second works on the converted records: it adds up the frame
 * times again and compares runs, teams and groups with the sums. It indexes runs and frames
 * without testing their sizes, so the shape must have been checked before it. Both stop at the
 * first mismatch by throwing ReportError.
 */
#include "record/report_checks.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

// ---- Ranges.

// Bounds beyond what this machine's runs can reach, since a report may come
// from a larger one: threads and CPUs, frames (a run times at most two
// million), repeats, and times (a frame of a day at most).
constexpr double MOST_CPUS = 65536;
constexpr double MOST_FRAMES = 2000000;
constexpr double MOST_REPEAT = 1000;
constexpr double MOST_FRAME_MS = 86400e3;
// The most frames, each repeated the most times and each lasting a day: 2,000,000 * 1,000 * 86,400
// s = 1.728e14 s. It bounds a sum of frame times, so it must grow with the three bounds it is made
// of.
constexpr double MOST_SECONDS = MOST_FRAMES * MOST_REPEAT * 86400;
constexpr double ANY = DBL_MAX; // no bound but being finite

// The kind decides both the test in fits and the wording in rangeText, so a new kind needs a case
// in each.
enum Kind {
    WHOLE,    // a whole number from least to most
    REAL,     // from least to most
    POSITIVE, // above 0, at most most
};

// One range for every value that a path reaches. For POSITIVE the table gives a least of 0, which
// fits then excludes.
struct NumberRule {
    const char *path; // keys by '.', "[]" after a key for every element of its array
    Kind kind;
    double least, most;
};

// One table serves runs, deep tours and scores, because a path that a file lacks is passed over. A
// key renamed in the JSON must be renamed here too: a path that no longer matches raises no error,
// it just stops checking. Every WHOLE rule needs a finite most, since rangeText prints it as the
// upper end.
const NumberRule RULES[] = {
    {"context.logical_cpus", WHOLE, 1, MOST_CPUS},
    {"context.cores", WHOLE, 1, MOST_CPUS},
    {"context.other_busy_cpus", REAL, 0, MOST_CPUS},
    {"context.other_busy_cpus_during_runs", REAL, 0, MOST_CPUS},
    {"context.busy_threads", WHOLE, 0, MOST_CPUS},
    {"context.width", WHOLE, 16, INT_MAX},
    {"context.height", WHOLE, 4, INT_MAX},
    {"context.threads", WHOLE, 1, MOST_CPUS},
    {"workload.frames", WHOLE, 1, MOST_FRAMES},
    {"workload.frames_per_phase", WHOLE, 1, MOST_FRAMES / 2},
    {"workload.cursor[]", WHOLE, 0, INT_MAX},
    {"workload.view[]", REAL, -ANY, ANY},
    {"workload.warmup_frames", WHOLE, 0, 1000000},
    {"workload.repeat", WHOLE, 1, MOST_REPEAT},
    {"floors.chain.float_ns_per_pass", POSITIVE, 0, 1e9},
    {"floors.chain.double_ns_per_pass", POSITIVE, 0, 1e9},
    {"floors.throughput.float_ns_per_group_pass", POSITIVE, 0, 1e9},
    {"floors.throughput.double_ns_per_group_pass", POSITIVE, 0, 1e9},
    {"floors.throughput.float_vectors", WHOLE, 1, 64},
    {"floors.throughput.double_vectors", WHOLE, 1, 64},
    {"frames[].index", WHOLE, 0, MOST_FRAMES},
    {"frames[].view_width", POSITIVE, 0, ANY},
    {"frames[].ms", POSITIVE, 0, MOST_FRAME_MS},
    {"frames[].threads", WHOLE, 0, MOST_CPUS}, // 0 in files from before the team
    {"frames[].loop_passes", WHOLE, 0, 1e18},
    {"frames[].culled_share", REAL, 0, 1},
    {"frames[].lane_use", REAL, 0, 1},
    {"run_sets[].threads", WHOLE, 1, MOST_CPUS},
    {"run_sets[].team.median", WHOLE, 0, MOST_CPUS},
    {"run_sets[].team.min", WHOLE, 0, MOST_CPUS},
    {"run_sets[].team.max", WHOLE, 0, MOST_CPUS},
    {"run_sets[].median_run", WHOLE, 0, MOST_REPEAT},
    {"run_sets[].runs[].seconds", POSITIVE, 0, MOST_SECONDS},
    {"run_sets[].runs[].frame_ms[]", POSITIVE, 0, MOST_FRAME_MS},
    {"run_sets[].runs[].frame_threads[]", WHOLE, 1, MOST_CPUS},
    {"run_sets[].groups[].frames", WHOLE, 1, MOST_FRAMES},
    {"run_sets[].groups[].seconds", POSITIVE, 0, MOST_SECONDS},
    {"run_sets[].groups[].frames_per_second", POSITIVE, 0, ANY},
    {"run_sets[].groups[].frames_per_second_of_runs[]", POSITIVE, 0, ANY},
    {"run_sets[].groups[].median_ms", REAL, 0, MOST_FRAME_MS},
    {"run_sets[].groups[].p95_ms", REAL, 0, MOST_FRAME_MS},
    {"run_sets[].groups[].min_ms", REAL, 0, MOST_FRAME_MS},
    {"run_sets[].groups[].max_ms", REAL, 0, MOST_FRAME_MS},
    {"run_sets[].groups[].mean_ms", REAL, 0, MOST_FRAME_MS},
    {"run_sets[].groups[].stddev_ms", REAL, 0, MOST_FRAME_MS},
    {"run_sets[].groups[].megapixels_per_second", REAL, 0, ANY},
    {"run_sets[].groups[].culled_share", REAL, 0, 1},
    {"run_sets[].groups[].loop_passes", WHOLE, 0, 1e18},
    {"run_sets[].groups[].loop_passes_per_second", REAL, 0, ANY},
    {"run_sets[].groups[].lane_use", REAL, 0, 1},
    {"run_sets[].groups[].chain_efficiency", REAL, 0, ANY},
    {"run_sets[].groups[].throughput_efficiency", REAL, 0, ANY},
    {"kernels[].frames", WHOLE, 1, MOST_FRAMES},
    {"kernels[].frames_per_second", POSITIVE, 0, ANY},
    {"kernels[].speed_up_over_sse", REAL, 0, ANY},
    {"kernels[].chain_efficiency", REAL, 0, ANY},
    {"kernels[].throughput_efficiency", REAL, 0, ANY},
    {"scaling[].threads", WHOLE, 1, MOST_CPUS},
    {"scaling[].frames_per_second", POSITIVE, 0, ANY},
    {"scaling[].speed_up", REAL, 0, ANY},
    {"scaling[].share_of_ideal", REAL, 0, ANY},
    {"scaling[].chain_efficiency", REAL, 0, ANY},
    {"scalar.threads", WHOLE, 1, MOST_CPUS},
    {"scalar.rows[].frames", WHOLE, 1, MOST_FRAMES},
    {"scalar.rows[].vector_seconds", POSITIVE, 0, MOST_SECONDS},
    {"scalar.rows[].scalar_seconds", POSITIVE, 0, MOST_SECONDS},
    {"scalar.rows[].speed_up", POSITIVE, 0, ANY},
    // A deep tour's (--tour deep): budgets as --iterations allows them.
    {"deep_tour.width", WHOLE, 16, INT_MAX},
    {"deep_tour.height", WHOLE, 4, INT_MAX},
    {"deep_tour.brute_force.iterations_per_second", POSITIVE, 0, ANY},
    {"deep_tour.frames", WHOLE, 1, MOST_FRAMES},
    {"deep_tour.seconds", POSITIVE, 0, MOST_SECONDS},
    {"deep_tour.frames_per_second", POSITIVE, 0, ANY},
    {"deep_tour.reference_orbits", WHOLE, 0, MOST_FRAMES},
    {"deep_tour.reference_seconds", REAL, 0, MOST_SECONDS},
    {"deep_tour.skipped_share", REAL, 0, 1},
    {"deep_tour.work_per_second", POSITIVE, 0, ANY},
    {"deep_tour.work_ratio", POSITIVE, 0, ANY},
    {"deep_tour.stops[].budget", WHOLE, 1, 100000000},
    {"deep_tour.stops[].frames", WHOLE, 1, MOST_FRAMES},
    {"deep_tour.stops[].seconds", POSITIVE, 0, MOST_SECONDS},
    {"deep_tour.stops[].frames_per_second", POSITIVE, 0, ANY},
    {"deep_tour.stops[].reference_orbits", WHOLE, 0, MOST_FRAMES},
    {"deep_tour.stops[].reference_seconds", REAL, 0, MOST_SECONDS},
    {"deep_tour.stops[].skipped_share", REAL, 0, 1},
    {"deep_tour.stops[].work_per_second", POSITIVE, 0, ANY},
    {"deep_tour.stops[].work_ratio", POSITIVE, 0, ANY},
    {"deep_tour.check.frames", WHOLE, 0, MOST_FRAMES},
    {"deep_tour.check.pixels", WHOLE, 0, 1e18},
    {"deep_tour.check.exact_share", REAL, 0, 1},
    {"deep_tour.check.worst_frame_share", REAL, 0, 1},
    {"deep_tour.check.largest_difference", WHOLE, 0, 100000000},
    // A score's (mandel-bench score): other_busy_cpus is -1 where unknown.
    {"score.version", WHOLE, 1, INT_MAX},
    {"score.scores[].score", POSITIVE, 0, ANY},
    {"score.workloads[].threads", WHOLE, 1, MOST_CPUS},
    {"score.workloads[].median_team", WHOLE, 0, MOST_CPUS},
    {"score.workloads[].frames", WHOLE, 1, MOST_FRAMES},
    {"score.workloads[].frames_per_second_of_runs[]", POSITIVE, 0, ANY},
    {"score.workloads[].laps_of_runs[]", WHOLE, 1, MOST_REPEAT},
    {"score.workloads[].first_counted_run", WHOLE, 0, MOST_REPEAT},
    {"score.workloads[].frames_per_second", POSITIVE, 0, ANY},
    {"score.workloads[].spread", REAL, 0, ANY},
    {"score.workloads[].other_busy_cpus", REAL, -1, MOST_CPUS},
    {"score.workloads[].reference_frames_per_second", POSITIVE, 0, ANY},
    {"score.workloads[].ratio", POSITIVE, 0, ANY},
};

// Fifteen significant digits keep the text free of binary rounding tails: 0.1 prints as 0.1, and
// 86400e3 as 86400000. The longest result, with sign, point and a three-digit exponent, is 22
// characters, well within the buffer.
std::string number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", v);
    return text;
}

// Words a rule for the error message. A most of ANY becomes an empty text and drops out of the
// sentence, so a frame's ms reads "above 0 and at most 86400000", while a rate without a bound
// reads "above 0".
std::string rangeText(const NumberRule &rule)
{
    const std::string most = rule.most == ANY ? "" : number(rule.most);
    switch (rule.kind) {
    case WHOLE:
        return "a whole number from " + number(rule.least) + " to " + most;
    case POSITIVE:
        return "above 0" + (most.empty() ? std::string() : " and at most " + most);
    default:
        return most.empty() ? "a finite number" : "from " + number(rule.least) + " to " + most;
    }
}

bool fits(const json &value, const NumberRule &rule)
{
    if (!value.is_number())
        return false;
    const double v = value.get<double>();
    // Written as a negated "within" because each comparison with NaN is false: testing for v <
    // least or v > most instead would let NaN pass.
    if (!(v >= rule.least && v <= rule.most))
        return false; // NaN and the infinities too
    // The range above has let 0 through. It has to be refused here, because times of this kind
    // become divisors later, in roundingShare and in the frame rates.
    if (rule.kind == POSITIVE)
        return v > 0;
    // A whole number may be written as a float: 15 and 15.0 both pass, 15.5 does not, as its floor
    // is 15.
    return rule.kind != WHOLE || value.is_number_integer() || v == std::floor(v);
}

// A value as the file gives it, cut short: a refusal is one short line.
std::string shortDump(const json &value)
{
    const std::string text = value.dump();
    return text.size() > 40 ? text.substr(0, 40) + "..." : text;
}

// Follows the rule's path from `node` (at `where`, segment `from` on).
void checkAlong(const json &node, const std::vector<std::string> &segments, size_t from, const std::string &where,
                const NumberRule &rule)
{
    // The path is used up, so this node is the value that the rule is about. With no segments
    // left, `where` holds its full name for the message.
    if (from == segments.size()) {
        if (!fits(node, rule))
            throw ReportError(where + " is " + shortDump(node) + "; it must be " + rangeText(rule));
        return;
    }
    // A copy, since the "[]" is cut off below and the segments are shared by all the branches of
    // the walk.
    std::string key = segments[from];
    const bool each = key.size() > 2 && key.compare(key.size() - 2, 2, "[]") == 0;
    if (each)
        key.resize(key.size() - 2);
    if (!node.is_object() || !node.contains(key))
        return; // the shape is the reader's to check
    const json &next = node.at(key);
    // Builds the name that the message shows, with real indices in place of "[]", such as
    // run_sets[0].runs[2].seconds. The top level has no name, hence no leading dot.
    const std::string at = where.empty() ? key : where + "." + key;
    if (!each) {
        checkAlong(next, segments, from + 1, at, rule);
        return;
    }
    // A value that should be an array and is not is left to the reader's conversion, just as a
    // missing key is.
    if (!next.is_array())
        return;
    // Each element is followed on its own with the rest of the path, so nested arrays fan out:
    // run_sets[].runs[].seconds reaches every run of every set. An empty array has nothing to
    // check and passes.
    for (size_t k = 0; k < next.size(); k++)
        checkAlong(next[k], segments, from + 1, at + "[" + std::to_string(k) + "]", rule);
}

// Splits a path at its dots and leaves the "[]" on its key for checkAlong to read: "frames[].ms"
// gives "frames[]" and "ms".
std::vector<std::string> segmentsOf(const char *path)
{
    std::vector<std::string> segments;
    std::string s = path;
    for (size_t start = 0;;) {
        const size_t dot = s.find('.', start);
        // At the last segment dot is npos, and the difference is a count far past the end, which
        // substr cuts to what is left of the string.
        segments.push_back(s.substr(start, dot - start));
        if (dot == std::string::npos)
            return segments;
        start = dot + 1;
    }
}

// ---- Figures against the frames.

// The figures were worked out from the frame times before those were
// rounded to the nanosecond for the file, and summed in another order: a
// time of `frames` frames that took `seconds` in all, and a rate from it,
// may be off by this share.
double roundingShare(int frames, double seconds)
{
    // Allows a nanosecond for every frame, twice what rounding to the nearest can cost, plus a few
    // floating-point steps for each addition. 1,000 frames in 10 s give a share of about 1e-7,
    // which is 1 microsecond of those 10 s. The seconds must be above 0, which the ranges of the
    // frame times ensure.
    return frames * (1e-9 / seconds + 4 * DBL_EPSILON) + DBL_EPSILON;
}

// The tolerance is a share of the figure from the frames, so the order of the two arguments
// matters. A NaN on either side fails the comparison and counts as disagreement.
bool agrees(double given, double fromFrames, double share)
{
    return std::fabs(given - fromFrames) <= share * std::fabs(fromFrames);
}

std::string setName(const RunSetRecord &s)
{
    return "run set " + s.kernel + " at " + std::to_string(s.threads) + " threads";
}

void checkImage(const ReportRecord &r)
{
    const ContextRecord &c = r.context;
    // The product is taken in long long because each side may be as large as INT_MAX, and an int
    // would overflow before the comparison could refuse it.
    if (c.width % 16 != 0 || c.height % 4 != 0 || static_cast<long long>(c.width) * c.height > INT_MAX)
        throw ReportError("an image of " + std::to_string(c.width) + " x " + std::to_string(c.height) +
                          " pixels cannot be drawn (the width a multiple of 16, the height of 4, at most " +
                          std::to_string(INT_MAX) + " pixels)");
    const WorkloadRecord &w = r.workload;
    // Just the upper edges are tested, as the table of ranges has already refused negative
    // coordinates.
    if (w.kind == "tour" && (w.cursor_x >= c.width || w.cursor_y >= c.height))
        throw ReportError("the tour's cursor (" + std::to_string(w.cursor_x) + ", " + std::to_string(w.cursor_y) +
                          ") is outside the image");
    // A tour has two phases of equal length, so 500 frames a phase make 1,000. Doubling cannot
    // overflow, since the range for frames_per_phase ends at half of MOST_FRAMES.
    if (w.kind == "tour" && w.frames != 2 * w.frames_per_phase)
        throw ReportError("a tour of " + std::to_string(w.frames_per_phase) + " frames a phase has " +
                          std::to_string(2 * w.frames_per_phase) + " frames, not " + std::to_string(w.frames));
}

// Checks a set's run times, its choice of median run and its team. For the first set it also
// compares the per-frame table. It relies on checkShape for median_run being a valid index and for
// every run having as many times as there are frames.
void checkRuns(const ReportRecord &r, const RunSetRecord &s)
{
    std::vector<double> seconds;
    for (size_t k = 0; k < s.runs.size(); k++) {
        const RunRecord &run = s.runs[k];
        double ms = 0;
        for (double t : run.frame_ms)
            ms += t;
        // The run's seconds are stored unrounded while its frame times are rounded, so the two can
        // agree only within the tolerance.
        if (!agrees(run.seconds, ms / 1e3, roundingShare(static_cast<int>(run.frame_ms.size()), ms / 1e3)))
            throw ReportError(setName(s) + ": run " + std::to_string(k) + " lasted " + number(run.seconds) +
                              " s, its frames " + number(ms / 1e3) + " s");
        seconds.push_back(run.seconds);
    }
    std::sort(seconds.begin(), seconds.end());
    // Compared exactly, since both sides are the same stored doubles. With an even number of runs
    // the lower middle one counts: of four, index (4 - 1) / 2 = 1, the second fastest. When runs
    // tie, either index is accepted, because the seconds are compared and not the positions.
    if (s.runs[s.median_run].seconds != seconds[(seconds.size() - 1) / 2])
        throw ReportError(setName(s) + ": run " + std::to_string(s.median_run) + " is not the median run");
    const RunRecord &median = s.runs[s.median_run];
    // Files without a team per frame have nothing to compare with. Otherwise the team's median is
    // the lower middle one too, so the teams 12, 14, 15, 15 give 14.
    if (!median.frame_threads.empty()) {
        std::vector<int> teams = median.frame_threads;
        std::sort(teams.begin(), teams.end());
        if (s.team.median != teams[(teams.size() - 1) / 2] || s.team.min != teams.front() || s.team.max != teams.back())
            throw ReportError(setName(s) + ": its team disagrees with its median run's frames");
    }
    // Tells the headline set by its address, so the caller must pass a reference into r.run_sets:
    // a copy would skip the comparison below.
    if (&s != &r.run_sets[0])
        return;
    // Exact equality is right here, because the writer puts both values through the same rounding
    // to the nanosecond and JSON keeps doubles exactly.
    for (size_t k = 0; k < r.frames.size(); k++)
        if (r.frames[k].ms != median.frame_ms[k] ||
            (!median.frame_threads.empty() && r.frames[k].threads != median.frame_threads[k]))
            throw ReportError("frame " + std::to_string(k) + " is not as the headline's median run timed it");
}

// Adds up the group's frames anew for every run, then compares the count, the median run's seconds
// and all the rates. A frame belongs if the group is "all" or names the frame's phase or
// precision, so one frame counts in several groups.
void checkGroup(const ReportRecord &r, const RunSetRecord &s, const GroupRecord &g)
{
    int frames = 0;
    std::vector<double> ms(s.runs.size(), 0.0);
    for (size_t k = 0; k < r.frames.size(); k++) {
        const FrameRecord &f = r.frames[k];
        if (g.group != "all" && g.group != f.phase && g.group != f.precision)
            continue;
        frames++;
        for (size_t run = 0; run < s.runs.size(); run++)
            ms[run] += s.runs[run].frame_ms[k];
    }
    const std::string where = setName(s) + ", group '" + g.group + "'";
    // A group that matches no frame is refused even if it claims 0 frames. That also keeps the
    // divisions below from meeting a total of 0.
    if (frames == 0 || g.frames != frames)
        throw ReportError(where + " has " + std::to_string(g.frames) + " frames; the frames give " +
                          std::to_string(frames));
    const double seconds = ms[s.median_run] / 1e3;
    if (!agrees(g.seconds, seconds, roundingShare(frames, seconds)))
        throw ReportError(where + " lasted " + number(g.seconds) + " s, its frames " + number(seconds) + " s");
    // The loop goes one past the last run, and that extra pass, the final one, checks the median
    // run's figure. With three runs, passes 0 to 2 take the runs and pass 3 takes
    // frames_per_second.
    for (size_t run = 0; run <= s.runs.size(); run++) {
        // The median run's figure, then every run's.
        const bool median = run == s.runs.size();
        const double given = median ? g.frames_per_second : g.frames_per_second_of_runs[run];
        const double took = ms[median ? s.median_run : run] / 1e3;
        if (!agrees(given, frames / took, roundingShare(frames, took)))
            throw ReportError(where + (median ? "" : " in run " + std::to_string(run)) + " ran " + number(given) +
                              " frames/s, its frames " + number(frames / took));
    }
}

} // namespace

// Has to come before the conversion, because the JSON library casts integers without a range
// check: 4294967297 read into a 32-bit int would come out as 1 and look plausible.
void checkNumbers(const json &report)
{
    for (const NumberRule &rule : RULES)
        checkAlong(report, segmentsOf(rule.path), 0, "", rule);
}

void checkFiguresAgainstFrames(const ReportRecord &r)
{
    checkImage(r);
    // The checks below use a frame's place in the list as its number in every run's times, so the
    // indices must count up from 0 without gaps. This comes before the sets for that reason.
    for (size_t k = 0; k < r.frames.size(); k++)
        if (r.frames[k].index != static_cast<int>(k))
            throw ReportError("frame " + std::to_string(k) + " has the index " + std::to_string(r.frames[k].index));
    for (const RunSetRecord &s : r.run_sets) {
        checkRuns(r, s);
        for (const GroupRecord &g : s.groups)
            checkGroup(r, s, g);
    }
}
