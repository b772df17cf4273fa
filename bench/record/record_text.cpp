/*
 * Puts parts of a report record into words. The longer texts are built from teamSizeText and
 * plural, so a thread count reads alike wherever these functions print it.
 */
#include "record/record_text.h"

#include "text.h"

#include <algorithm>

std::string kernelsText(const std::vector<std::string> &kernels)
{
    std::string text;
    // The separator goes before each name but the first, judged by whether any text is there yet.
    for (const std::string &k : kernels)
        text += (text.empty() ? "" : ", ") + k;
    return text;
}

std::string throughputFloorText(const ThroughputFloorRecord &t)
{
    if (t.vectors_of.empty())
        return "";
    // Whatever is not "avx2" is printed as SSE2, so another vector kind needs a case here.
    return format("%.3f ns per group pass in float (%d %s vectors), %.3f ns in double (%d)", t.float_ns_per_group_pass,
                  t.float_vectors, t.vectors_of == "avx2" ? "AVX2" : "SSE2", t.double_ns_per_group_pass,
                  t.double_vectors);
}

std::string medianRunsText(int repeat)
{
    return repeat == 1 ? "1 run" : format("median of %d runs", repeat);
}

std::string teamSizeText(int threads, bool adapts)
{
    return (adapts ? "up to " : "") + plural(threads, "thread", "threads");
}

std::string runSetName(const RunSetRecord &set)
{
    const std::string code = set.kernel == "scalar" ? "scalar code" : set.kernel + " kernels";
    return code + ", " + teamSizeText(set.threads, set.team.adapts);
}

std::string scalarThreadsText(const ReportRecord &r)
{
    // Stays false when there is no scalar run set; with several, the last one decides.
    bool adapts = false;
    for (const RunSetRecord &s : r.run_sets)
        if (s.kernel == "scalar")
            adapts = s.team.adapts;
    return teamSizeText(r.scalar_threads, adapts);
}

std::string teamText(const TeamRecord &t)
{
    return format("%s per frame (median; min %d, max %d), %s", plural(t.median, "thread", "threads").c_str(), t.min,
                  t.max, t.adapts ? "following the load" : "fixed");
}

std::string repeatsText(const RunSetRecord &set)
{
    // Uses the first group, which groupFigures makes the one of all frames. The conditional yields
    // a temporary, which the const reference keeps alive to the end of the function.
    const std::vector<double> &fps = set.groups.empty() ? std::vector<double>() : set.groups[0].frames_per_second_of_runs;
    // With fewer than two rates there is no spread to tell, so the number of runs is given alone.
    if (fps.size() < 2)
        return plural(static_cast<long long>(set.runs.size()), "run", "runs");
    const auto [slowest, fastest] = std::minmax_element(fps.begin(), fps.end());
    return format("median of %zu runs (slowest %.2f frames/s, fastest %.2f)", fps.size(), *slowest, *fastest);
}
