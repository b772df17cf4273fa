// The figures of mandel-bench read back from what it writes: the JSON holds
// together, with one kernel and with every kernel side by side, the
// terminal tables show the JSON's figures in 100 columns, the frames are
// the golden ones, and compare finds a known ratio, no difference between a
// run and itself, and the kernels two runs share.
#include "files_table.h"
#include "golden_frames.h"
#include "kernel_names.h"
#include "run_bench.h"
#include "short_tour.h"
#include "text_lines.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using nlohmann::json;

namespace {

// Walks the tree depth first and builds the path as it goes, so a failure names its field, for
// example .run_sets[0].runs[1].seconds. Null is refused along with infinity and NaN because JSON
// has no number for those two and a writer such as nlohmann's puts null in their place. Strings,
// booleans and integers match no branch and pass.
void expectNoNullNorNonFinite(const json &j, const std::string &where)
{
    if (j.is_null()) {
        ADD_FAILURE() << "null at " << where;
    } else if (j.is_number_float()) {
        EXPECT_TRUE(std::isfinite(j.get<double>())) << where;
    } else if (j.is_object()) {
        for (const auto &item : j.items())
            expectNoNullNorNonFinite(item.value(), where + "." + item.key());
    } else if (j.is_array()) {
        for (size_t k = 0; k < j.size(); k++)
            expectNoNullNorNonFinite(j[k], where + "[" + std::to_string(k) + "]");
    }
}

// The allowed difference is a share of the wanted value plus a fixed amount: with the defaults, a
// wanted 2000 may be missed by 2e-6. With no absolute part a wanted 0 is met by 0 alone, and a NaN
// on either side fails because the comparison is then false.
void expectClose(double got, double want, const std::string &what, double relative = 1e-9, double absolute = 0)
{
    EXPECT_LE(std::fabs(got - want), std::fabs(want) * relative + absolute) << what << ": " << got << " against " << want;
}

// The groups are copied, so the map may outlive the set it came from. A name that occurs twice
// keeps its last group and leaves the map smaller than the array, which the count in
// expectRunSetHoldsTogether then notices.
std::map<std::string, json> groupsByName(const json &set)
{
    std::map<std::string, json> groups;
    for (const json &g : set["groups"])
        groups[g["group"].get<std::string>()] = g;
    return groups;
}

// The group's frames, time and work from the per-frame records of one run.
void expectGroupMatchesItsFrames(const json &j, const json &set, const json &g)
{
    const std::string name = g["group"];
    // A group's seconds are those of the median run, so the frame times must come from that run
    // and no other. Culled share and loop passes stand once per frame in the report, not once per
    // run, and are read from j["frames"] instead.
    const json &run = set["runs"][set["median_run"].get<int>()];
    int frames = 0;
    double ms = 0, culled = 0;
    long long passes = 0;
    for (size_t k = 0; k < j["frames"].size(); k++) {
        const json &f = j["frames"][k];
        // The group's name is also the filter: it is "all", a phase or a precision, so comparing
        // it with both fields picks the right frames without knowing which kind of group it is.
        if (name != "all" && f["phase"] != name && f["precision"] != name)
            continue;
        frames++;
        ms += run["frame_ms"][k].get<double>();
        culled += f["culled_share"].get<double>();
        passes += f["loop_passes"].get<long long>();
    }
    EXPECT_EQ(g["frames"], frames);
    // On top of the relative tolerance each frame may add a nanosecond of difference, which makes
    // 2.5e-6 s for 2500 frames.
    expectClose(g["seconds"], ms / 1e3, "seconds from the frame times", 1e-9, frames * 1e-9);
    EXPECT_EQ(g["loop_passes"], passes);
    // A plain mean of the frames' shares is the group's share only because the frames weigh the
    // same. A group that matched no frame would divide zero by zero, and the NaN fails the check.
    expectClose(g["culled_share"], culled / frames, "culled share: every frame has as many blocks", 1e-9);
}

// Checks one group against itself, without the per-frame records. `runs` is the number of runs
// expected, `median` the index of the median run and `pixels` the size of one frame.
void expectGroupFiguresHoldTogether(const json &g, int runs, int median, int pixels)
{
    SCOPED_TRACE(g["group"].get<std::string>());
    // Read as doubles so that the divisions below are not integer ones.
    const double frames = g["frames"], seconds = g["seconds"];
    // An assertion, since the rates below divide by it; it ends this helper only, and the caller
    // goes on with its other checks.
    ASSERT_GT(seconds, 0);
    expectClose(g["frames_per_second"], frames / seconds, "frames/s = frames / seconds");
    expectClose(g["megapixels_per_second"], frames * pixels * 1e-6 / seconds, "Mpixel/s");
    expectClose(g["loop_passes_per_second"], g["loop_passes"].get<double>() / seconds, "loop passes per second");
    // The size must be right before the next line indexes the array with the median run.
    ASSERT_EQ(g["frames_per_second_of_runs"].size(), static_cast<size_t>(runs));
    expectClose(g["frames_per_second_of_runs"][median], g["frames_per_second"], "the median run's figure", 1e-9);
    for (const char *share : {"culled_share", "lane_use"}) {
        EXPECT_GE(g[share].get<double>(), 0) << share;
        EXPECT_LE(g[share].get<double>(), 1) << share;
    }
    // The efficiencies are only asked to be positive. Their size depends on the machine, and
    // expectEfficienciesFollowTheFloors checks how the two relate.
    EXPECT_GT(g["chain_efficiency"].get<double>(), 0);
    EXPECT_GT(g["throughput_efficiency"].get<double>(), 0);
    EXPECT_LE(g["min_ms"].get<double>(), g["median_ms"].get<double>());
    EXPECT_LE(g["median_ms"].get<double>(), g["p95_ms"].get<double>());
    EXPECT_LE(g["p95_ms"].get<double>(), g["max_ms"].get<double>());
    // The mean is held between the smallest and the largest time and not compared with the median
    // or the 95th percentile: a few slow frames can pull it above either.
    EXPECT_LE(g["min_ms"].get<double>(), g["mean_ms"].get<double>());
    EXPECT_LE(g["mean_ms"].get<double>(), g["max_ms"].get<double>());
    expectClose(g["mean_ms"], seconds * 1e3 / frames, "mean", 1e-9);
}

// The parts of a run add up to the whole: phases, and precisions.
void expectPartsAddUp(const std::map<std::string, json> &groups, const std::vector<std::string> &parts)
{
    int frames = 0;
    double seconds = 0;
    for (const std::string &p : parts) {
        // A part that the set lacks is skipped rather than looked up, since at() would throw. Its
        // frames are then missing from the sum, and the comparison with "all" fails with a
        // readable count.
        if (groups.count(p)) {
            frames += groups.at(p)["frames"].get<int>();
            seconds += groups.at(p)["seconds"].get<double>();
        }
    }
    EXPECT_EQ(frames, groups.at("all")["frames"].get<int>());
    expectClose(seconds, groups.at("all")["seconds"], "seconds of the parts", 1e-9);
}

// The two efficiencies of one precision's frames differ by the ratio of
// the floors: the same work and time, counted at each floor's pace.
void expectEfficienciesFollowTheFloors(const json &j, const json &g)
{
    const json &chain = j["floors"]["chain"], &throughput = j["floors"]["throughput"];
    const std::string name = g["group"];
    // Only these two groups are sure to hold frames of a single precision. "all" and the phases
    // can mix both, and then no single pair of floors gives the ratio.
    if (name != "float" && name != "double")
        return;
    // Work and time cancel when one efficiency is divided by the other, which leaves the floors.
    // With a throughput floor of 0.5 ns and a chain floor of 2 ns, the throughput efficiency must
    // be 0.25 of the chain efficiency.
    const double floors = throughput[name + "_ns_per_group_pass"].get<double>() / chain[name + "_ns_per_pass"].get<double>();
    expectClose(g["throughput_efficiency"].get<double>() / g["chain_efficiency"].get<double>(), floors,
                name + ": throughput efficiency against the chain efficiency", 1e-9);
}

// The floor may have been measured with either of two vector kinds, and with four or eight
// vectors, depending on the processor, so the check accepts each of these and asks only for a
// positive time.
void expectThroughputFloorMeasured(const json &floor)
{
    EXPECT_TRUE(floor["vectors_of"] == "avx2" || floor["vectors_of"] == MULTI_KERNEL) << floor["vectors_of"];
    for (const char *precision : {"float", "double"}) {
        EXPECT_GT(floor[std::string(precision) + "_ns_per_group_pass"].get<double>(), 0) << precision;
        const int vectors = floor[std::string(precision) + "_vectors"];
        EXPECT_TRUE(vectors == 4 || vectors == 8) << precision << ": " << vectors;
    }
}

// Every run of a set times every frame with the team OMP_NUM_THREADS fixed,
// and its groups add up, hold together and match the per-frame records.
void expectRunSetHoldsTogether(const json &j, const json &set, int runs)
{
    SCOPED_TRACE(set["kernel"].get<std::string>() + " at " + std::to_string(set["threads"].get<int>()));
    const size_t frames = j["frames"].size();
    // Ends the helper on a wrong count, because the median index and the per-run figures below
    // rely on it.
    ASSERT_EQ(set["runs"].size(), static_cast<size_t>(runs));
    const int median = set["median_run"];
    // OMP_NUM_THREADS fixes every team: each frame drawn by all its threads.
    const json &team = set["team"];
    EXPECT_EQ(team["adapts"], false);
    for (const char *figure : {"median", "min", "max"})
        EXPECT_EQ(team[figure], set["threads"]) << figure;
    for (const json &run : set["runs"]) {
        ASSERT_EQ(run["frame_ms"].size(), frames);
        ASSERT_EQ(run["frame_threads"].size(), frames);
        // An assertion and not an expectation, so that a wrong team size is reported once and not
        // for thousands of frames. The same holds for the per-frame loops in the tests below.
        for (const json &threads : run["frame_threads"])
            ASSERT_EQ(threads, set["threads"]);
        double ms = 0;
        for (const json &t : run["frame_ms"])
            ms += t.get<double>();
        // The slack is again a nanosecond per frame, written here in milliseconds: 2500 frames may
        // add up to 0.0025 ms of difference.
        expectClose(ms, run["seconds"].get<double>() * 1e3, "frame times add up to the run", 1e-9, frames * 1e-6);
    }
    const std::map<std::string, json> groups = groupsByName(set);
    ASSERT_EQ(groups.size(), 5u) << "all, both phases, both precisions";
    // Each frame has exactly one phase and one precision, so either pair splits the whole run
    // without overlap. That is why both pairs must give the same totals as "all".
    expectPartsAddUp(groups, {"zoom in", "zoom out"});
    expectPartsAddUp(groups, {"float", "double"});
    for (const auto &[name, g] : groups) {
        expectGroupFiguresHoldTogether(g, runs, median, SHORT_TOUR_WIDTH * SHORT_TOUR_HEIGHT);
        expectGroupMatchesItsFrames(j, set, g);
        expectEfficienciesFollowTheFloors(j, g);
    }
}

TEST(BenchReport, JsonFiguresHoldTogether)
{
    const ShortTour &t = shortTour();
    ASSERT_EQ(t.run.status, 0) << t.run.err;
    const json &j = t.json;
    // The lookups below index by key, which throws on a JSON value that is not an object, so the
    // test stops here first.
    ASSERT_TRUE(j.is_object()) << "r.json is not JSON";
    EXPECT_EQ(j["schema"], "mandel-bench/1");
    expectNoNullNorNonFinite(j, "");
    EXPECT_EQ(j["context"]["threads"], 3);
    EXPECT_EQ(j["context"]["kernel"], BASE_KERNEL);
    EXPECT_EQ(j["context"]["kernels"], json::array({BASE_KERNEL}));
    EXPECT_FALSE(j.contains("kernels")) << "no kernels table for one kernel";
    EXPECT_EQ(j["workload"]["frames"], 2500);
    EXPECT_GT(j["floors"]["chain"]["float_ns_per_pass"].get<double>(), 0);
    expectThroughputFloorMeasured(j["floors"]["throughput"]);

    const json &frames = j["frames"];
    ASSERT_EQ(frames.size(), 2500u);
    // Used with regex_match, which needs the whole string to fit: exactly sixteen lower-case
    // digits, the form hexDigest writes.
    const std::regex hex("[0-9a-f]{16}");
    for (size_t k = 0; k < frames.size(); k++) {
        const json &f = frames[k];
        ASSERT_EQ(f["index"], k);
        // The tour spends its first 1250 frames zooming in and the other 1250 zooming out, so the
        // phase follows from the index alone.
        ASSERT_EQ(f["phase"], k < 1250 ? "zoom in" : "zoom out");
        // The switch of precision depends on the width of the view: 1.9e-5 must be drawn in
        // double, while exactly 2e-5 still counts as float.
        ASSERT_EQ(f["precision"], f["view_width"].get<double>() < 2e-5 ? "double" : "float") << k;
        ASSERT_GE(f["culled_share"].get<double>(), 0);
        ASSERT_LE(f["culled_share"].get<double>(), 1);
        ASSERT_GT(f["loop_passes"].get<long long>(), 0);
        ASSERT_TRUE(std::regex_match(f["digest"].get<std::string>(), hex)) << f["digest"];
    }

    const json &sets = j["run_sets"];
    // The order matters as well as the count: the code below takes sets[0] as the headline and
    // sets[1] as the scalar baseline.
    ASSERT_EQ(sets.size(), 4u) << "the headline, the scalar baseline, then 1 and 2 threads";
    EXPECT_EQ(sets[0]["kernel"], BASE_KERNEL);
    EXPECT_EQ(sets[0]["threads"], 3);
    const json &headline = sets[0];
    const json &headlineMedian = headline["runs"][headline["median_run"].get<int>()];
    for (size_t k = 0; k < frames.size(); k++) {
        // Compared for equality without a tolerance: the frame records repeat the headline's
        // median run, they are not measured or computed again.
        ASSERT_EQ(frames[k]["ms"], headlineMedian["frame_ms"][k]);
        ASSERT_EQ(frames[k]["threads"], headlineMedian["frame_threads"][k]);
    }

    for (const json &set : sets)
        expectRunSetHoldsTogether(j, set, 2);

    ASSERT_EQ(j["scaling"].size(), 3u);
    // The one-thread rate is the base of every speed-up below. That the first entry really is for
    // one thread is checked after the loop.
    const double one = j["scaling"][0]["frames_per_second"];
    for (const json &s : j["scaling"]) {
        const int threads = s["threads"];
        const json *set = nullptr;
        // The thread count alone does not identify a set, since the scalar baseline was also run
        // at some thread count; the kernel must match too. For three threads the set found is the
        // headline itself.
        for (const json &candidate : sets)
            if (candidate["kernel"] == BASE_KERNEL && candidate["threads"] == threads)
                set = &candidate;
        ASSERT_NE(set, nullptr) << threads;
        expectClose(s["frames_per_second"], groupsByName(*set)["all"]["frames_per_second"], "scaling frames/s");
        expectClose(s["speed_up"], s["frames_per_second"].get<double>() / one, "speed-up");
        // Ideal means a speed-up equal to the number of threads: 2.7 times as fast on 3 threads is
        // a share of 0.9.
        expectClose(s["share_of_ideal"], s["speed_up"].get<double>() / threads, "share of ideal");
        EXPECT_GT(s["chain_efficiency"].get<double>(), 0);
    }
    EXPECT_EQ(j["scaling"][0]["threads"], 1);

    EXPECT_EQ(j["scalar"]["frames_identical"], true);
    // Vector and scalar seconds are looked up by group name, so the order of the rows is free
    // here. A row named after no group makes at() throw and fails the test.
    const std::map<std::string, json> vector = groupsByName(sets[0]), scalar = groupsByName(sets[1]);
    EXPECT_EQ(sets[1]["kernel"], "scalar");
    ASSERT_EQ(j["scalar"]["rows"].size(), 3u);
    for (const json &row : j["scalar"]["rows"]) {
        const std::string name = row["group"];
        expectClose(row["vector_seconds"], vector.at(name)["seconds"], name + " vector seconds");
        expectClose(row["scalar_seconds"], scalar.at(name)["seconds"], name + " scalar seconds");
        expectClose(row["speed_up"], row["scalar_seconds"].get<double>() / row["vector_seconds"].get<double>(), "speed-up");
    }
}

// Counts characters instead of bytes by leaving out UTF-8 continuation bytes, those of the form
// 10xxxxxx. "mean ± σ" has 10 bytes and counts as 8. Each character is taken to fill one column.
size_t displayWidth(const std::string &line)
{
    size_t n = 0;
    for (unsigned char c : line)
        n += (c & 0xc0) != 0x80;
    return n;
}

// Formats a JSON figure as the tables print it, so that the tests can compare text with text and
// need no tolerance for rounding: 3.14159 with 2 decimals becomes "3.14".
std::string fixed(double v, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

TEST(BenchReport, TableShowsTheJsonFiguresInAHundredColumns)
{
    const ShortTour &t = shortTour();
    ASSERT_EQ(t.run.status, 0) << t.run.err;
    const std::map<std::string, json> groups = groupsByName(t.json["run_sets"][0]);
    // The captures are group, frames, seconds, frames/s, median, 95th percentile, culled share,
    // millions of loop passes per second, the two efficiencies and lane use. The pattern fixes the
    // number of decimals too, so a row printed otherwise matches nothing and is missed by the
    // count at the end.
    const std::regex groupRow(R"(^(all|zoom in|zoom out|float|double) +(\d+) +(\d+\.\d{3}) +(\d+\.\d{2}) +(\d+\.\d{3}) +)"
                              R"((\d+\.\d{3}) +(\d+\.\d)% +(\d+\.\d) +(\d+\.\d{2}) +(\d+\.\d{2}) +(\d+)%$)");
    // Starts with blanks where the other two kinds of row start with a group name, so a line can
    // match only one of the three patterns.
    const std::regex scalingRow(R"(^ +(\d+) +(\d+\.\d{2}) +(\d+\.\d{2})x +(\d+\.\d{2}) +(\d+\.\d{2})$)");
    const std::regex scalarRow(R"(^(all|float|double) +(\d+) +(\d+\.\d{3}) +(\d+\.\d{3}) +(\d+\.\d{2})x$)");
    int groupRows = 0, scalingRows = 0, scalarRows = 0;
    std::smatch m;
    bool figures = false; // the context above them may hold a longer word, such as a CPU's name
    for (const std::string &line : lines(t.run.out)) {
        // Once the heading of the first table has been seen the flag stays set, so the width limit
        // holds from that line to the end of the output.
        figures |= line.rfind(BASE_KERNEL " kernels, ", 0) == 0;
        if (figures) {
            EXPECT_LE(displayWidth(line), 100u) << line;
        }
        if (std::regex_match(line, m, groupRow)) {
            const json &g = groups.at(m[1]);
            EXPECT_EQ(m[2], std::to_string(g["frames"].get<int>()));
            EXPECT_EQ(m[3], fixed(g["seconds"], 3));
            EXPECT_EQ(m[4], fixed(g["frames_per_second"], 2));
            EXPECT_EQ(m[5], fixed(g["median_ms"], 3));
            EXPECT_EQ(m[6], fixed(g["p95_ms"], 3));
            // The JSON keeps shares between 0 and 1 and the table shows percent: 0.4237 has to
            // appear as 42.4.
            EXPECT_EQ(m[7], fixed(100 * g["culled_share"].get<double>(), 1));
            EXPECT_EQ(m[8], fixed(g["loop_passes_per_second"].get<double>() * 1e-6, 1));
            EXPECT_EQ(m[9], fixed(g["chain_efficiency"], 2));
            EXPECT_EQ(m[10], fixed(g["throughput_efficiency"], 2));
            EXPECT_EQ(m[11], fixed(100 * g["lane_use"].get<double>(), 0));
            groupRows++;
        } else if (std::regex_match(line, m, scalingRow)) {
            // The n-th row in the terminal is compared with the n-th entry in the JSON, so both
            // must list the thread counts in the same order. The scalar rows below are paired the
            // same way.
            const json &s = t.json["scaling"][scalingRows++];
            EXPECT_EQ(m[1], std::to_string(s["threads"].get<int>()));
            EXPECT_EQ(m[2], fixed(s["frames_per_second"], 2));
            EXPECT_EQ(m[3], fixed(s["speed_up"], 2));
            EXPECT_EQ(m[4], fixed(s["share_of_ideal"], 2));
            EXPECT_EQ(m[5], fixed(s["chain_efficiency"], 2));
        } else if (std::regex_match(line, m, scalarRow)) {
            const json &s = t.json["scalar"]["rows"][scalarRows++];
            EXPECT_EQ(m[1], s["group"].get<std::string>());
            EXPECT_EQ(m[3], fixed(s["vector_seconds"], 3));
            EXPECT_EQ(m[4], fixed(s["scalar_seconds"], 3));
            EXPECT_EQ(m[5], fixed(s["speed_up"], 2));
        }
    }
    // The comparisons above run only for lines that match. Without these counts a table that
    // vanished or changed its layout would pass unnoticed.
    EXPECT_EQ(groupRows, 5) << t.run.out;
    EXPECT_EQ(scalingRows, 3) << t.run.out;
    EXPECT_EQ(scalarRows, 3) << t.run.out;

    const std::vector<double> runs = groups.at("all")["frames_per_second_of_runs"];
    // With two runs the slower and the faster are simply the minimum and maximum, so no sorting is
    // needed; more runs would need a different expression.
    const std::string spread = "median of 2 runs (slowest " + fixed(std::min(runs[0], runs[1]), 2) +
                               " frames/s, fastest " + fixed(std::max(runs[0], runs[1]), 2) + ")";
    EXPECT_NE(t.run.out.find(BASE_KERNEL " kernels, 3 threads: " + spread), std::string::npos) << t.run.out;
    // The text searched for spans the line break, which proves that the two lines are adjacent and
    // not merely both present.
    EXPECT_NE(t.run.out.find("\nteam:       3 threads per frame (median; min 3, max 3), fixed\n" BASE_KERNEL " kernels, 3 threads: "),
              std::string::npos)
        << "the team just above the table\n" << t.run.out;
    EXPECT_NE(t.run.out.find("warm-up:    1 frame; 2 runs\nkernel:     " BASE_KERNEL "\nchain floor: "), std::string::npos);
    EXPECT_NE(t.run.out.find("\nthroughput floor: "), std::string::npos);
    EXPECT_EQ(t.run.out.find("kernels side by side"), std::string::npos) << "no kernels table for one kernel";
    // Labels that must not appear anywhere in the output.
    for (const char *gone : {"eff.", "frames/sec:", "\nframes: ", "\nseconds: "})
        EXPECT_EQ(t.run.out.find(gone), std::string::npos) << gone;
}

// The kernels this processor runs, as --kernel all runs them.
std::vector<std::string> kernelsHere()
{
    // The order is part of what is expected: the tests compare this list with the report's
    // kernels, its run sets and its table rows by position, and take the first as the one the
    // others are measured against.
    std::vector<std::string> kernels = {BASE_KERNEL, MULTI_KERNEL};
#if defined(__x86_64__)
    // The builtin exists only for x86 targets, hence the guard; on other processors the list stays
    // at two.
    if (__builtin_cpu_supports("avx2"))
        kernels.push_back("avx2");
#endif
    return kernels;
}

// The order of the three rows that each kernel has in the kernels table, indexed by the row number
// modulo 3.
const char *const KERNEL_GROUPS[] = {"all", "float", "double"};

TEST(BenchReport, EveryKernelSideBySideHoldsTogether)
{
    const ShortTour &t = kernelsTour();
    ASSERT_EQ(t.run.status, 0) << t.run.err << "\n" << t.run.out;
    const json &j = t.json;
    expectNoNullNorNonFinite(j, "");
    const std::vector<std::string> kernels = kernelsHere();
    EXPECT_EQ(j["context"]["kernel"], BASE_KERNEL);
    EXPECT_EQ(j["context"]["kernels"], json(kernels));
    expectThroughputFloorMeasured(j["floors"]["throughput"]);

    const json &sets = j["run_sets"];
    // This tour has no scaling runs, so there is one set for each kernel and one for the scalar
    // code. The scalar set comes last, which lets sets[n] line up with kernels[n].
    ASSERT_EQ(sets.size(), kernels.size() + 1) << "every kernel side by side, then the scalar baseline";
    for (size_t n = 0; n < kernels.size(); n++) {
        EXPECT_EQ(sets[n]["kernel"], kernels[n]);
        EXPECT_EQ(sets[n]["threads"], 2);
    }
    EXPECT_EQ(sets[kernels.size()]["kernel"], "scalar");
    EXPECT_EQ(j["scalar"]["frames_identical"], true) << "--scalar checked every frame of every kernel";
    for (const json &set : sets)
        expectRunSetHoldsTogether(j, set, 2);

    // The kernels table: each kernel's own figures of the group, and its
    // frames/s over sse's.
    const std::map<std::string, json> sse = groupsByName(sets[0]);
    const json &rows = j["kernels"];
    ASSERT_EQ(rows.size(), 3 * kernels.size()) << "all, float and double of every kernel";
    for (size_t k = 0; k < rows.size(); k++) {
        const json &row = rows[k];
        const std::string name = row["group"];
        SCOPED_TRACE(row["kernel"].get<std::string>() + ", " + name);
        // Rows come in threes, so the quotient gives the kernel and the remainder the group: row 4
        // is the second kernel's "float".
        EXPECT_EQ(row["kernel"], kernels[k / 3]);
        EXPECT_EQ(name, KERNEL_GROUPS[k % 3]);
        // A copy and not a reference, because the map it is taken from is a temporary that is gone
        // at the end of this statement.
        const json g = groupsByName(sets[k / 3]).at(name);
        for (const char *figure : {"frames", "frames_per_second", "chain_efficiency", "throughput_efficiency"})
            EXPECT_EQ(row[figure], g[figure]) << figure;
        EXPECT_GT(row["speed_up_over_sse"].get<double>(), 0);
        expectClose(row["speed_up_over_sse"],
                    g["frames_per_second"].get<double>() / sse.at(name)["frames_per_second"].get<double>(),
                    "speed-up over sse");
        if (row["kernel"] == BASE_KERNEL) {
            // Exact, unlike the line above: a positive finite number divided by itself is 1 in
            // floating point without rounding.
            EXPECT_EQ(row["speed_up_over_sse"].get<double>(), 1.0);
        }
    }
}

TEST(BenchReport, KernelsTableShowsTheJsonFiguresInAHundredColumns)
{
    const ShortTour &t = kernelsTour();
    ASSERT_EQ(t.run.status, 0) << t.run.err;
    const std::vector<std::string> kernels = kernelsHere();
    std::string list;
    // Joins the names with commas in the order of kernelsHere, so the line searched for below also
    // checks the order printed.
    for (const std::string &k : kernels)
        list += (list.empty() ? "" : ", ") + k;
    EXPECT_NE(t.run.out.find("\nkernels:    " + list + " (run side by side; all but the kernels table are for " BASE_KERNEL ")\n"),
              std::string::npos)
        << t.run.out;
    EXPECT_NE(t.run.out.find("\nkernels side by side, 2 threads, median of 2 runs each\n"), std::string::npos);
    EXPECT_NE(t.run.out.find("(every frame identical on every kernel)"), std::string::npos);

    // The kernel's name on its first row only.
    const std::regex kernelRow("^(" BASE_KERNEL "|" MULTI_KERNEL R"(|avx2)? +(all|float|double) +(\d+) +(\d+\.\d{2}) +(\d+\.\d{2})x +)"
                               R"((\d+\.\d{2}) +(\d+\.\d{2})$)");
    const json &rows = t.json["kernels"];
    size_t matched = 0;
    bool figures = false;
    std::smatch m;
    for (const std::string &line : lines(t.run.out)) {
        figures |= line.rfind(BASE_KERNEL " kernels, ", 0) == 0;
        if (figures) {
            EXPECT_LE(displayWidth(line), 100u) << line;
        }
        // Tables of other kinds do not fit the pattern: it wants either a kernel's name or at
        // least one blank before the group. The second condition keeps rows[matched] within the
        // array if more lines match than the JSON has rows.
        if (!std::regex_match(line, m, kernelRow) || matched >= rows.size())
            continue;
        const json &row = rows[matched];
        // The name is an optional capture, and one that took no part compares equal to the empty
        // string. Rows 0, 3, 6 and so on must carry the name and the rows between must not.
        EXPECT_EQ(m[1], matched % 3 == 0 ? row["kernel"].get<std::string>() : "") << line;
        EXPECT_EQ(m[2], row["group"].get<std::string>());
        EXPECT_EQ(m[3], std::to_string(row["frames"].get<int>()));
        EXPECT_EQ(m[4], fixed(row["frames_per_second"], 2));
        EXPECT_EQ(m[5], fixed(row["speed_up_over_sse"], 2));
        EXPECT_EQ(m[6], fixed(row["chain_efficiency"], 2));
        EXPECT_EQ(m[7], fixed(row["throughput_efficiency"], 2));
        matched++;
    }
    EXPECT_EQ(matched, 3 * kernels.size()) << t.run.out;

    // In the Markdown the first row of each kernel must show its name, the group "all" and the
    // tour's 2500 frames next to each other.
    const std::string markdown = readFile(t.folder + "/k.md");
    for (const std::string &k : kernels)
        EXPECT_NE(markdown.find("| " + k + " | all | 2500 | "), std::string::npos) << k << "\n" << markdown;
}

// Sixteen digits and the terminator fill the buffer exactly. The padding matters, as the JSON
// keeps leading zeros: 255 becomes fourteen zeros and ff. The cast matches the format on platforms
// where uint64_t is another type than unsigned long long.
std::string hexDigest(uint64_t digest)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
    return text;
}

TEST(BenchReport, StartViewIsTheGoldenFrameInBothPrecisionsAndWideShowsEveryColumn)
{
    // The same view drawn in float and in double has a golden digest for each, so a run that
    // ignored --precision would not pass both rounds unless the constants were equal.
    const std::pair<const char *, uint64_t> precisions[] = {{"float", GOLDEN_START_FLOAT}, {"double", GOLDEN_START_DOUBLE}};
    for (const auto &[precision, golden] : precisions) {
        SCOPED_TRACE(precision);
        const std::string folder = makeScratchFolder();
        // One frame, one run and no warm-up also bring out the wording for these counts, "1
        // frame", "1 run" and "0 frames", which the checks below look for.
        const BenchRun run = runBench(folder,
                                      {"--view", "-2.2", "-1.1", "1.0", "1.1", "--precision", precision, "--frames",
                                       "1", "--repeat", "1", "--warmup", "0", "--wide", "--json", "s.json"},
                                      2);
        ASSERT_EQ(run.status, 0) << run.err;
        const json j = json::parse(readFile(folder + "/s.json"));
        EXPECT_EQ(j["frames"][0]["digest"], hexDigest(golden));
        EXPECT_EQ(j["frames"][0]["precision"], precision);
        EXPECT_NE(run.out.find(BASE_KERNEL " kernels, 2 threads: 1 run\n"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("workload:   1 frame of a fixed view"), std::string::npos);
        EXPECT_NE(run.out.find("warm-up:    0 frames; 1 run\n"), std::string::npos);
        for (const char *column : {"min", "max", "mean ± σ", "Mpixel/s"})
            EXPECT_NE(run.out.find(column), std::string::npos) << column;
    }
}

// The captures are the row's key, two figures, their ratio, the low and high end of a range, and
// the verdict. The key begins at the first column and ends in "thread" or "threads", which keeps
// headings and the summary from matching.
const std::regex COMPARED_ROW(R"(^(\S.*threads?) +(\d+\.\d{2}) +(\d+\.\d{2}) +(\d+\.\d{3})  (\d+\.\d{3}) to (\d+\.\d{3}) +)"
                              R"((within noise|faster|slower)$)");

// The fields stay as printed, so a test compares "1.000" as text and thereby checks the decimals
// as well.
struct Row {
    std::string key, ratio, verdict;
};

// Lines that are not rows are dropped silently, so a caller that needs all rows has to check how
// many came back. The matches are converted to strings here because they only point into the line,
// which ends with the loop step.
std::vector<Row> comparedRows(const std::string &out)
{
    std::vector<Row> rows;
    std::smatch m;
    for (const std::string &line : lines(out))
        if (std::regex_match(line, m, COMPARED_ROW))
            rows.push_back(Row{m[1], m[4], m[7]});
    return rows;
}

TEST(BenchCompare, ARunAgainstItselfIsWithinNoiseInEveryRow)
{
    const ShortTour &t = shortTour();
    ASSERT_EQ(t.run.status, 0) << t.run.err;
    const BenchRun run = runBench(t.folder, {"compare", "r.json", "r.json", "--markdown", "c.md"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<Row> rows = comparedRows(run.out);
    // Twenty rows are the 5 groups of each of the report's 4 run sets.
    EXPECT_EQ(rows.size(), 20u) << "5 groups of sse at 3, 1 and 2 threads and of the scalar code\n" << run.out;
    for (const Row &r : rows) {
        EXPECT_EQ(r.ratio, "1.000") << r.key;
        EXPECT_EQ(r.verdict, "within noise") << r.key;
    }
    EXPECT_NE(run.out.find("Nothing differs in the context."), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("B draws the same pictures as A"), std::string::npos);
    EXPECT_NE(run.out.find("Summary: B ran as fast as A within noise"), std::string::npos);

    const std::string markdown = readFile(t.folder + "/c.md");
    size_t noise = 0;
    // Adds one for each table row whose verdict cell says "within noise". The total must equal the
    // rows in the terminal, so neither format may leave one out.
    for (const std::string &line : lines(markdown))
        noise += line.rfind("| ", 0) == 0 && line.find("| within noise |") != std::string::npos;
    EXPECT_EQ(noise, rows.size()) << markdown;
}

// The report with every run as its median run, then `factor` times as
// fast, frames and figures alike: a pair of these has a known ratio and no
// spread, whatever the machine was doing while the real run went on. (The
// factors are powers of two, which scale every time exactly.)
json steadyReport(json j, double factor)
{
    for (json &set : j["run_sets"]) {
        // Must be a copy: the loop below overwrites every run of the set, including the one this
        // was taken from.
        json median = set["runs"][set["median_run"].get<int>()];
        // A factor of 0.25 stands for a quarter of the speed, so times are divided by it and rates
        // multiplied: 2 s becomes 8 s, and 100 frames/s become 25.
        median["seconds"] = median["seconds"].get<double>() / factor;
        for (json &ms : median["frame_ms"])
            ms = ms.get<double>() / factor;
        for (json &run : set["runs"])
            run = median;
        for (json &g : set["groups"]) {
            const double fps = g["frames_per_second"].get<double>() * factor;
            g["frames_per_second"] = fps;
            g["seconds"] = g["seconds"].get<double>() / factor;
            // Giving every run the same rate is what removes the spread, so the compare verdict
            // depends on the ratio alone.
            for (json &f : g["frames_per_second_of_runs"])
                f = fps;
        }
    }
    // The frame records repeat the times of the headline's median run and have to follow the
    // change. Any run will do as the source, since they are all equal by now.
    const json &headline = j["run_sets"][0]["runs"][0];
    for (size_t k = 0; k < j["frames"].size(); k++)
        j["frames"][k]["ms"] = headline["frame_ms"][k];
    return j;
}

TEST(BenchCompare, FindsAKnownRatio)
{
    const ShortTour &t = shortTour();
    ASSERT_EQ(t.run.status, 0) << t.run.err;
    // The report at factor 1 is rewritten too, since the real one still holds the differences
    // between its two runs.
    ASSERT_TRUE(writeFile(t.folder + "/steady.json", steadyReport(t.json, 1).dump()));
    ASSERT_TRUE(writeFile(t.folder + "/slow.json", steadyReport(t.json, 0.25).dump()));
    const BenchRun slower = runBench(t.folder, {"compare", "steady.json", "slow.json"});
    ASSERT_EQ(slower.status, 0) << slower.err;
    const std::vector<Row> rows = comparedRows(slower.out);
    ASSERT_EQ(rows.size(), 20u) << slower.out;
    for (const Row &r : rows) {
        // The ratio is the speed of B over that of A, so the slow report in second place gives
        // 0.250. Swapping the two files below must give the inverse, 4.000, and the opposite
        // verdict.
        EXPECT_EQ(r.ratio, "0.250") << r.key;
        EXPECT_EQ(r.verdict, "slower") << r.key;
    }
    EXPECT_NE(slower.out.find("Summary: A ran 4.00 times as fast as B"), std::string::npos) << slower.out;
    const BenchRun faster = runBench(t.folder, {"compare", "slow.json", "steady.json"});
    for (const Row &r : comparedRows(faster.out)) {
        EXPECT_EQ(r.ratio, "4.000") << r.key;
        EXPECT_EQ(r.verdict, "faster") << r.key;
    }
    EXPECT_NE(faster.out.find("Summary: B ran 4.00 times as fast as A"), std::string::npos) << faster.out;
}

TEST(BenchCompare, FindsTheDirectionOfTwoImageSizesMeasured)
{
    // One thread on an image of nine times the pixels: several times the
    // loop passes, which the reports count, and on a quiet machine about
    // as many times the time. Other work can stretch either run (in a
    // loaded suite the ratio has strayed by 2.5 times, and by more with
    // the busy threads of other tests about when the larger image had only
    // four times the pixels), so this asks only what holds even then: the
    // larger image is slower in every run, by well over the noise, and by
    // no more than four times its extra work.
    // The exact arithmetic of the ratios is held by FindsAKnownRatio.
    const std::string folder = makeScratchFolder();
    // 160 by 120 is 19200 pixels and 480 by 360 is 172800, nine times as many. View, frames and
    // runs are the same for both.
    for (const auto &[name, width, height] : {std::tuple{"small.json", "160", "120"}, std::tuple{"large.json", "480", "360"}}) {
        const BenchRun run = runBench(folder,
                                      {"--size", width, height, "--view", "-2.2", "-1.1", "1.0", "1.1", "--frames",
                                       "300", "--repeat", "3", "--json", name},
                                      1);
        ASSERT_EQ(run.status, 0) << run.err;
    }
    const json small = json::parse(readFile(folder + "/small.json")), large = json::parse(readFile(folder + "/large.json"));
    // Small over large, the same way round as the ratio of speeds: nine times the work gives about
    // 0.11. The first frame can stand for all of them because the view does not move.
    const double work = small["frames"][0]["loop_passes"].get<double>() / large["frames"][0]["loop_passes"].get<double>();
    // The bounds below make sense only if the larger image is clearly more work, so this is
    // settled before any time is looked at.
    ASSERT_LT(work, 0.5);
    const BenchRun run = runBench(folder, {"compare", "small.json", "large.json"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("  image        A: 160 x 120\n               B: 480 x 360\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("the image sizes differ"), std::string::npos);
    const std::vector<Row> rows = comparedRows(run.out);
    // A fixed view has one phase and one precision, which leaves three groups where the tour has
    // five.
    ASSERT_EQ(rows.size(), 3u) << "all, fixed view and float\n" << run.out;
    for (const Row &r : rows) {
        const double ratio = std::stod(r.ratio);
        EXPECT_LT(ratio, 1 / 1.5) << r.key;
        // With a work ratio of 0.11 the speed ratio must lie between about 0.028 and 0.67, which
        // leaves wide room for other load on the machine.
        EXPECT_GT(ratio, work / 4) << r.key;
        EXPECT_EQ(r.verdict, "slower") << r.key;
    }
}

TEST(BenchCompare, TwoRunsOfEveryKernelHaveARowForEachKernel)
{
    const ShortTour &t = kernelsTour();
    ASSERT_EQ(t.run.status, 0) << t.run.err;
    const BenchRun run = runBench(t.folder, {"compare", "k.json", "k.json"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> kernels = kernelsHere();
    const std::vector<Row> rows = comparedRows(run.out);
    EXPECT_EQ(rows.size(), 5 * (kernels.size() + 1)) << "five groups of every kernel and of the scalar code\n" << run.out;
    // Added only now, because the count above already allows for the scalar code with its plus
    // one.
    kernels.push_back("scalar");
    for (const std::string &k : kernels) {
        const std::string key = "all, " + k + ", 2 threads";
        // Exactly one whole-run row per kernel: none would mean that a kernel was lost, two that
        // the sets were paired more than once.
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [&](const Row &r) { return r.key == key; }), 1) << key;
    }
    for (const Row &r : rows)
        EXPECT_EQ(r.verdict, "within noise") << r.key;
    EXPECT_NE(run.out.find("Summary: B ran as fast as A within noise"), std::string::npos) << run.out;
}

TEST(BenchCompare, EveryFormatGivesEachFileTheSameColumns)
{
    const ShortTour &r = shortTour(), &k = kernelsTour();
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(k.run.status, 0) << k.run.err;
    const std::string folder = makeScratchFolder();
    // Both reports are written into one new folder so that each can be given by its bare name. One
    // of them is named twice below, so the same file also has to fill two columns.
    ASSERT_TRUE(writeFile(folder + "/r.json", r.json.dump()));
    ASSERT_TRUE(writeFile(folder + "/k.json", k.json.dump()));
    expectFilesTableInEveryFormat(folder, {"r.json", "k.json", "r.json"}, "runs", {"2 runs", "2 runs", "2 runs"});
}

TEST(BenchCompare, OneKernelMeetsEveryKernelOnTheOneTheyShare)
{
    const ShortTour &one = shortTour(), &every = kernelsTour();
    ASSERT_EQ(one.run.status, 0) << one.run.err;
    ASSERT_EQ(every.run.status, 0) << every.run.err;
    const std::string k = every.folder + "/k.json";
    // The command runs in the folder of the first tour, so the second report is given with its
    // folder in front.
    const BenchRun run = runBench(one.folder, {"compare", "r.json", k});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<Row> rows = comparedRows(run.out);
    ASSERT_FALSE(rows.empty()) << run.out;
    for (const Row &r : rows)
        EXPECT_TRUE(r.key.find(", " BASE_KERNEL ", ") != std::string::npos || r.key.find(", scalar, ") != std::string::npos)
            << "only the kernels both ran: " << r.key;
    // Where the two sides differ the key shows both values with a bar between them: the first tour
    // ran on 3 threads, the second on 2, and the headlines are paired all the same.
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const Row &r) { return r.key == "all, " BASE_KERNEL ", 3 | 2 threads"; }), 1)
        << "the headlines meet\n" << run.out;
    std::string list = BASE_KERNEL;
    // Starts at 1 because the first kernel of the report is the BASE_KERNEL that the list already
    // begins with.
    for (size_t n = 1; n < every.json["context"]["kernels"].size(); n++)
        list += ", " + every.json["context"]["kernels"][n].get<std::string>();
    EXPECT_NE(run.out.find("  kernel       A: " BASE_KERNEL "\n               B: " + list + "\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Summary: "), std::string::npos);
    EXPECT_EQ(run.out.find("share no whole-run row"), std::string::npos) << run.out;
}

// A run of one kernel against a run of another (the second made from the
// first as if another kernel had drawn it twice as fast): the headline runs
// meet across the kernels, the other runs only where the kernel is the same.
TEST(BenchCompare, ARunOfOneKernelMeetsARunOfAnother)
{
    const ShortTour &t = shortTour();
    ASSERT_EQ(t.run.status, 0) << t.run.err;
    json other = steadyReport(t.json, 2);
    // The kernel is renamed in the context and in the run sets alike, so that the report agrees
    // with itself. The scalar set keeps its name, which is why its rows still find a partner.
    other["context"]["kernel"] = "avx2";
    other["context"]["kernels"] = json::array({"avx2"});
    for (json &set : other["run_sets"])
        if (set["kernel"] == BASE_KERNEL)
            set["kernel"] = "avx2";
    ASSERT_TRUE(writeFile(t.folder + "/steady.json", steadyReport(t.json, 1).dump()));
    ASSERT_TRUE(writeFile(t.folder + "/other.json", other.dump()));
    const BenchRun run = runBench(t.folder, {"compare", "steady.json", "other.json", "--markdown", "other.md"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<Row> rows = comparedRows(run.out);
    // Of the four run sets on each side two find a partner: the headlines, and the scalar code
    // with itself. The runs on 1 and 2 threads have different kernels now and give no rows.
    EXPECT_EQ(rows.size(), 10u) << "5 groups of the headlines and of the scalar code\n" << run.out;
    const std::string markdown = readFile(t.folder + "/other.md");
    // The bar between the two names has to be escaped in Markdown, otherwise it would end the cell
    // and shift the rest of the row.
    EXPECT_NE(markdown.find("| all | " BASE_KERNEL " \\| avx2 | 3 | "), std::string::npos) << "one cell for both kernels\n" << markdown;
    for (const Row &r : rows) {
        EXPECT_TRUE(r.key.find(", " BASE_KERNEL " | avx2, 3 threads") != std::string::npos ||
                    r.key.find(", scalar, ") != std::string::npos)
            << r.key;
        EXPECT_EQ(r.ratio, "2.000") << r.key;
        EXPECT_EQ(r.verdict, "faster") << r.key;
    }
    EXPECT_NE(run.out.find("Summary: B ran 2.00 times as fast as A"), std::string::npos) << run.out;
}

// Text that would act on a terminal (set its title, clear it, move up a
// line, an 8-bit CSI), split a Markdown table or start a heading, or become
// HTML, as a report from another machine may hold it; and the same as the
// terminal must show it.
const std::string HOSTILE = "x\x1b]0;PWNED\x07\x1b[2J\x1b[1A\xc2\x9b" "31m | y\\| <img src=x onerror=alert(1)>\r\n# h ";
const std::string HOSTILE_SHOWN =
    "x\\x1b]0;PWNED\\x07\\x1b[2J\\x1b[1A\\u009b31m | y\\| <img src=x onerror=alert(1)>\\r\\n# h ";

// The report with hostile text in every text field the comparison shows;
// `side` tells the context of two such reports apart.
json hostileReport(json j, const std::string &side)
{
    // Each value ends in its field's name and the side, so the test can tell which field of which
    // report it sees, such as "date A".
    for (const char *field : {"date", "version", "cpu", "compiler", "build_type", "flags"})
        j["context"][field] = HOSTILE + field + " " + side;
    // Has no side in it: both reports must name the same kernel so that their run sets are paired.
    const std::string kernel = HOSTILE + "kernel";
    j["context"]["kernel"] = kernel;
    j["context"]["kernels"] = json::array({kernel});
    for (json &set : j["run_sets"])
        set["kernel"] = kernel;
    j["workload"]["precision"] = HOSTILE + "precision";
    // Groups are named by their frames' phase or precision.
    for (json &f : j["frames"]) {
        // Phase and precision get the same prefix as the group names below, so that each group
        // still matches the frames it stands for.
        f["phase"] = HOSTILE + f["phase"].get<std::string>();
        f["precision"] = HOSTILE + f["precision"].get<std::string>();
    }
    for (json &set : j["run_sets"])
        for (json &g : set["groups"])
            if (g["group"] != "all")
                g["group"] = HOSTILE + g["group"].get<std::string>();
    return j;
}

// No byte that a terminal acts on but the line break: no C0, DEL or C1.
void expectNothingATerminalObeys(const std::string &text)
{
    for (size_t k = 0; k < text.size(); k++) {
        // The C1 controls are two bytes in UTF-8, c2 followed by 80 to 9f, so the next byte is
        // needed to judge this one. A c2 before a higher byte is ordinary text: the sign ± is c2
        // b1 and passes.
        const unsigned char c = text[k], next = k + 1 < text.size() ? text[k + 1] : 0;
        ASSERT_FALSE((c < 0x20 && c != '\n') || c == 0x7f || (c == 0xc2 && next >= 0x80 && next < 0xa0))
            << "byte " << static_cast<int>(c) << " at " << k << ": " << text.substr(k > 40 ? k - 40 : 0, 80);
    }
}

// The cells of a Markdown table row: the bars that no backslash escapes.
size_t barsOf(const std::string &line)
{
    // A bar is escaped if an odd number of backslashes stands just before it. One backslash hides
    // it, while two are an escaped backslash followed by a real bar. The hostile text brings a
    // backslash of its own, so escaping only the bar would not be enough.
    size_t bars = 0, backslashes = 0;
    for (char c : line) {
        bars += c == '|' && backslashes % 2 == 0;
        backslashes = c == '\\' ? backslashes + 1 : 0;
    }
    return bars;
}

TEST(BenchCompare, TextFromAReportIsShownNeverObeyed)
{
    const std::string folder = makeScratchFolder();
    ASSERT_EQ(runBench(folder, {"--size", "64", "48", "--view", "-2.2", "-1.1", "1.0", "1.1", "--frames", "2",
                                "--repeat", "1", "--json", "view.json"}, 2).status, 0);
    const json view = json::parse(readFile(folder + "/view.json"));
    ASSERT_TRUE(writeFile(folder + "/a.json", hostileReport(view, "A").dump()));
    ASSERT_TRUE(writeFile(folder + "/b.json", hostileReport(view, "B").dump()));
    const BenchRun run = runBench(folder, {"compare", "a.json", "b.json", "--markdown", "c.md", "--html", "c.html"});
    ASSERT_EQ(run.status, 0) << run.err;
    expectNothingATerminalObeys(run.out);
    // The fields are checked from both sides, some from A and some from B. The last one is the
    // name of the phase, which appears as a group.
    for (const char *field : {"date A", "version A", "cpu A", "compiler B", "build_type B", "flags B", "kernel",
                              "precision", "fixed view"})
        EXPECT_NE(run.out.find(HOSTILE_SHOWN + field), std::string::npos) << field << "\n" << run.out;

    // Every row of a Markdown table has its header's cells; the only
    // headings are the program's own; no raw HTML.
    const std::string markdown = readFile(folder + "/c.md");
    expectNothingATerminalObeys(markdown);
    // Zero means outside a table. The first row of a table sets the number and the rows after it
    // must agree; any line that does not begin with a bar ends the table.
    size_t headerBars = 0;
    for (const std::string &line : lines(markdown)) {
        if (line.rfind("|", 0) != 0) {
            headerBars = 0;
            // The hostile text has a line break followed by "# h", so a break written out as it is
            // would start a line here that is none of the three headings.
            if (line.rfind("#", 0) == 0) {
                EXPECT_TRUE(line == "## mandel-bench compare" || line == "### Context" || line == "### B against A")
                    << line;
            }
            continue;
        }
        if (headerBars == 0)
            headerBars = barsOf(line);
        EXPECT_EQ(barsOf(line), headerBars) << line;
    }
    for (size_t at = markdown.find("<img"); at != std::string::npos; at = markdown.find("<img", at + 1))
        EXPECT_TRUE(at > 0 && markdown[at - 1] == '\\') << markdown.substr(at, 40);
    // The loop above passes if there is no "<img" at all, so this makes sure that the text was
    // shown and escaped, not left out.
    EXPECT_NE(markdown.find("\\<img src=x onerror=alert(1)\\>"), std::string::npos) << markdown;

    const std::string page = readFile(folder + "/c.html");
    EXPECT_EQ(page.find("<img src=x"), std::string::npos);
    // Counts the places in the page where the text begins.
    auto count = [&](const std::string &what) {
        size_t n = 0;
        for (size_t at = page.find(what); at != std::string::npos; at = page.find(what, at + 1))
            n++;
        return n;
    };
    // Without this the next comparison would also hold for a page that left the text out, as 0
    // equals 0.
    EXPECT_GT(count("PWNED"), 0u);
    // Each copy of the hostile text has one "PWNED" and one image tag, so equal counts mean that
    // every copy has its tag in escaped form.
    EXPECT_EQ(count("&lt;img src=x onerror=alert(1)&gt;"), count("PWNED")) << "each one escaped";

    // A report refused for what it says is quoted on one line that the
    // terminal only shows.
    json kind = view;
    // An altered kind of workload makes the pair incomparable. In the second round it is the
    // hostile precision in a.json that view.json does not share.
    kind["workload"]["kind"] = HOSTILE + "kind";
    ASSERT_TRUE(writeFile(folder + "/kind.json", kind.dump()));
    for (const char *other : {"kind.json", "view.json"}) {
        SCOPED_TRACE(other);
        const BenchRun refused = runBench(folder, {"compare", "a.json", other});
        EXPECT_EQ(refused.status, 2);
        expectNothingATerminalObeys(refused.err);
        // The hostile text holds a line break itself, so a single one in the whole message shows
        // that the quoted one was escaped.
        EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
        EXPECT_NE(refused.err.find(HOSTILE_SHOWN), std::string::npos) << refused.err;
    }
}

// One call that must be refused: `what` labels it in a failure, `args` is the full argument list,
// and `mentions` is a text that the error message has to contain.
struct BadCompare {
    const char *what;
    std::vector<std::string> args;
    const char *mentions;
};

TEST(BenchCompare, RefusesWhatItCannotCompareWithOneLineAndStatusTwo)
{
    const std::string folder = makeScratchFolder();
    const BenchRun view = runBench(folder, {"--size", "64", "48", "--view", "-2.2", "-1.1", "1.0", "1.1", "--frames",
                                            "2", "--repeat", "1", "--json", "view.json"});
    const BenchRun tour = runBench(folder, {"--size", "64", "48", "--frames", "2", "--repeat", "1", "--json", "tour.json"});
    ASSERT_EQ(view.status, 0) << view.err;
    ASSERT_EQ(tour.status, 0) << tour.err;
    // Valid JSON without any field of a report; the next file breaks off in the middle and cannot
    // be parsed at all.
    ASSERT_TRUE(writeFile(folder + "/empty.json", "{}"));
    ASSERT_TRUE(writeFile(folder + "/broken.json", "{\"schema\": "));
    json other = json::parse(readFile(folder + "/view.json"));
    other["schema"] = "mandel-bench/9";
    ASSERT_TRUE(writeFile(folder + "/future.json", other.dump()));
    // The target of a symlink is resolved from the folder that holds the link, so it has no folder
    // in front. The hard link below needs both paths in full.
    ASSERT_EQ(symlink("view.json", (folder + "/link.json").c_str()), 0);
    // A hard link is a second name for the same file with nothing in its path to show it, so
    // comparing names or resolving links does not reveal that it is the report.
    ASSERT_EQ(link((folder + "/tour.json").c_str(), (folder + "/hard.json").c_str()), 0);
    ASSERT_EQ(mkdir((folder + "/folder.json").c_str(), 0755), 0);
    const std::string viewReport = readFile(folder + "/view.json"), tourReport = readFile(folder + "/tour.json");
    // Taken after all the files above are in place, so that any difference at the end comes from
    // the compare calls.
    const std::vector<std::string> before = folderEntries(folder);

    // In the last call the Markdown file is harmless and only the HTML file hits a report, so x.md
    // must not have been written by the time the call is refused.
    const BadCompare calls[] = {
        {"one report", {"compare", "view.json"}, "two reports"},
        {"another workload", {"compare", "view.json", "tour.json"}, "workload"},
        {"a missing file", {"compare", "view.json", "none.json"}, "none.json"},
        {"not a report", {"compare", "view.json", "empty.json"}, "empty.json"},
        {"not JSON", {"compare", "broken.json", "view.json"}, "broken.json"},
        {"a later schema", {"compare", "view.json", "future.json"}, "mandel-bench/9"},
        {"unknown option", {"compare", "view.json", "view.json", "--bogus"}, "--bogus"},
        {"Markdown without a file", {"compare", "view.json", "view.json", "--markdown"}, "--markdown"},
        {"a folder", {"compare", "folder.json", "view.json"}, "cannot read 'folder.json': Is a directory"},
        {"HTML over a report", {"compare", "view.json", "view.json", "--html", "view.json"}, "the report 'view.json'"},
        {"Markdown over a report through a symlink",
         {"compare", "view.json", "view.json", "--markdown", "link.json"}, "the report 'view.json'"},
        {"over the second report through a hard link",
         {"compare", "tour.json", "tour.json", "--markdown", "x.md", "--html", "hard.json"}, "the report 'tour.json'"},
    };
    for (const BadCompare &c : calls) {
        SCOPED_TRACE(c.what);
        const BenchRun run = runBench(folder, c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(c.mentions), std::string::npos) << run.err;
        // With a start position of 0, rfind looks only at the beginning, so this asks for a
        // prefix.
        EXPECT_EQ(run.err.rfind("mandel-bench compare: ", 0), 0u) << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(folderEntries(folder), before) << "no output file left behind";
    // A report written over would leave the list of names unchanged, so the contents are compared
    // as well. This also covers the link names, which lead to the same two files.
    EXPECT_EQ(readFile(folder + "/view.json"), viewReport);
    EXPECT_EQ(readFile(folder + "/tour.json"), tourReport);
}

} // namespace
