/*
 * Turns the measurements of a tour into a record, lays the record out as JSON and reads it back.
 * On the way out, deepTourRecord() derives the rates of each stop, sums the stops and derives the
 * whole tour's rates from the sums. On the way in, deepTourFromJson() fills a record and
 * checkTour() works its totals out again from the stops. Both directions have to keep the same
 * keys and formulas, or a file written here would be refused when read.
 */
#include "record/deep_tour_record.h"

#include "record/record_kind.h"
#include "record/report_checks.h"
#include "record/report_record.h"

#include "render/kernel_choice.h"

#include <mpfr.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

using nlohmann::json;

// Gives the conversions that let a whole vector of stops be written and read as a JSON array. They
// have to stand outside the unnamed namespace, beside the type, for the library to find them.
// Reading takes each key with at(), so a stop that lacks one throws.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(DeepStopRecord, width, budget, frames, seconds, frames_per_second,
                                   reference_orbits, reference_seconds, skipped_share, work_per_second, work_ratio)

namespace {

DeepStopRecord stopRecord(const DeepStopResult &r, double bruteForce)
{
    DeepStopRecord s;
    s.width = r.stop->width;
    s.budget = static_cast<int>(r.stop->budget);
    s.frames = r.frames;
    s.seconds = r.seconds;
    s.frames_per_second = r.frames / r.seconds;
    s.reference_orbits = r.references;
    s.reference_seconds = r.referenceSeconds;
    s.skipped_share = r.iterations ? static_cast<double>(r.skipped) / r.iterations : 0.0;
    s.work_per_second = r.iterations / r.seconds;
    // Uses the rate set on the line before. With 2e9 iterations in 4 s and a brute-force rate of
    // 1e8, the work rate is 5e8 and the ratio 5.
    s.work_ratio = s.work_per_second / bruteForce;
    return s;
}

ContextRecord tourContext(const DeepTourRun &run)
{
    ContextRecord c = machineContext(run.system);
    c.other_busy_cpus_during_runs = run.otherCpusDuring;
    c.width = run.width;
    c.height = run.height;
    c.threads = run.threads;
    c.kernel = kernelName(run.kernel);
    // Lists the deep kernel alone, taken from the field just filled; the brute-force kernel has
    // its own field in the tour's record.
    c.kernels = {c.kernel};
    return c;
}

// ---- The whole tour against its stops.

std::string number(double v)
{
    // Fifteen significant digits show a difference that agrees() refuses. Sign, point and exponent
    // included, the text stays well under 32 characters.
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", v);
    return text;
}

// The figures were worked out from the same times in another order.
bool agrees(double given, double expected)
{
    // The slack is relative: an expected 200 allows 2e-7 either way, and an expected 0 only an
    // exact 0. A NaN on either side compares false and so counts as disagreement.
    return std::fabs(given - expected) <= 1e-9 * std::fabs(expected);
}

// The message is an argument, so callers build it even when the check holds.
void expect(bool holds, const std::string &what)
{
    if (!holds)
        throw ReportError(what);
}

// A tour has every stop of the table, or, recorded before the tour went
// below the range of a double, those at its point alone: compare then
// holds the two on the stops both have.
bool tourStopCount(size_t stops)
{
    return stops == static_cast<size_t>(DEEP_TOUR_STOPS) || stops == static_cast<size_t>(deepTourStopsAtItsPoint());
}

std::string stopCountProblem(size_t stops)
{
    return "deep_tour: " + std::to_string(stops) + " stops, the tour has " + std::to_string(DEEP_TOUR_STOPS) +
           " (" + std::to_string(deepTourStopsAtItsPoint()) + " in a tour recorded before its stops below 1e-300)";
}

void checkStop(const DeepTourRecord &t, const DeepStopRecord &s)
{
    const std::string at = "deep_tour: the stop at " + s.width;
    // Read in MPFR, whose exponents reach the tour's deepest widths (1e-1000
    // is 0 as a double).
    char *end = nullptr;
    mpfr_t width;
    // Only the sign and finiteness are asked for, so 53 bits are enough whatever digits the text
    // has.
    mpfr_init2(width, 53);
    mpfr_strtofr(width, s.width.c_str(), &end, 10, MPFR_RNDN);
    // The parser stops at the first character it cannot use, so the whole text was a number only
    // if that is the terminator. Empty text would pass that test and is excluded first; "inf" and
    // "nan" parse, and mpfr_number_p() turns them away. The answer is kept in a bool so that the
    // variable is cleared before expect() may throw.
    const bool positive = !s.width.empty() && *end == '\0' && mpfr_number_p(width) && mpfr_sgn(width) > 0;
    mpfr_clear(width);
    expect(positive, at + " has no width: it must be a positive number");
    expect(agrees(s.frames_per_second, s.frames / s.seconds),
           at + " ran " + number(s.frames_per_second) + " frames/s, its frames " + number(s.frames / s.seconds));
    expect(agrees(s.work_ratio, s.work_per_second / t.brute_force_iterations_per_second),
           at + " has a work ratio of " + number(s.work_ratio) + ", its work per second against the brute-force rate " +
               number(s.work_per_second / t.brute_force_iterations_per_second));
    expect(s.reference_orbits <= s.frames, at + " computed more reference orbits than it drew frames");
}

// Works the whole-tour figures out again from the stops and throws at the first that differs.
// Counts must match exactly, times and rates within the slack of agrees().
void checkTour(const DeepTourRecord &t)
{
    expect(!t.stops.empty(), "deep_tour: no stops");
    // Has to come before the loop, which uses the stop's index in the tour's table.
    expect(tourStopCount(t.stops.size()), stopCountProblem(t.stops.size()));
    // Compared as text: the same number written with another digit is another point.
    expect(t.re == DEEP_TOUR_RE && t.im == DEEP_TOUR_IM, "deep_tour: another point than the tour's");
    int frames = 0, references = 0;
    double seconds = 0, referenceSeconds = 0, work = 0;
    for (size_t k = 0; k < t.stops.size(); k++) {
        const DeepStopRecord &s = t.stops[k];
        checkStop(t, s);
        // A stop is known by its width and budget: one changed would drop
        // out of a comparison while the whole tour still counted it.
        const DeepTourStop &tours = DEEP_TOUR[k];
        expect(s.width == tours.width && s.budget == static_cast<long long>(tours.budget),
               "deep_tour.stops[" + std::to_string(k) + "] is the stop at " + s.width + " with a budget of " +
                   std::to_string(s.budget) + "; the tour's is at " + tours.width + " with " +
                   std::to_string(tours.budget));
        frames += s.frames;
        seconds += s.seconds;
        references += s.reference_orbits;
        referenceSeconds += s.reference_seconds;
        // A rate times its seconds gives the stop's work back, so the total is weighted by time.
        // Stops of 100 a second for 1 s and 400 for 3 s make 1300 over 4 s, or 325, where a plain
        // mean would say 250.
        work += s.work_per_second * s.seconds;
    }
    expect(t.frames == frames, "deep_tour: " + std::to_string(t.frames) + " frames; its stops have " +
                                   std::to_string(frames));
    expect(agrees(t.seconds, seconds), "deep_tour lasted " + number(t.seconds) + " s, its stops " + number(seconds));
    expect(agrees(t.frames_per_second, frames / seconds),
           "deep_tour ran " + number(t.frames_per_second) + " frames/s, its stops " + number(frames / seconds));
    expect(t.reference_orbits == references, "deep_tour: " + std::to_string(t.reference_orbits) +
                                                 " reference orbits; its stops have " + std::to_string(references));
    expect(agrees(t.reference_seconds, referenceSeconds),
           "deep_tour: reference orbits of " + number(t.reference_seconds) + " s, its stops' " + number(referenceSeconds));
    expect(agrees(t.work_per_second, work / seconds),
           "deep_tour: work of " + number(t.work_per_second) + " a second, its stops' " + number(work / seconds));
    expect(agrees(t.work_ratio, t.work_per_second / t.brute_force_iterations_per_second),
           "deep_tour: a work ratio of " + number(t.work_ratio) + ", its work against the brute-force rate " +
               number(t.work_per_second / t.brute_force_iterations_per_second));
    if (t.checked) {
        expect(t.check.frames <= frames, "deep_tour.check: " + std::to_string(t.check.frames) +
                                             " frames checked of the " + std::to_string(frames) + " drawn");
        // The overall share is an average over the sampled pixels, so the worst frame cannot lie
        // above it: frames with 90 and 100 exact pixels of 100 each give 0.95 overall and 0.9 for
        // the worst.
        expect(t.check.worst_frame_share <= t.check.exact_share,
               "deep_tour.check: the worst frame is better than all of them together");
    }
}

} // namespace

DeepTourRecord deepTourRecord(const DeepTourRun &run)
{
    DeepTourRecord t;
    t.context = tourContext(run);
    t.re = DEEP_TOUR_RE;
    t.im = DEEP_TOUR_IM;
    t.width = run.width;
    t.height = run.height;
    t.kernel = kernelName(run.kernel);
    t.brute_force_kernel = kernelName(run.plainKernel);
    t.brute_force_iterations_per_second = run.bruteForce;
    // Kept beside the record, which holds only shares and rates. The tour's skipped share comes
    // from these sums: 90 skipped of 100 and 0 of 900 give 0.09, not the 0.45 that averaging the
    // two stops would.
    uint64_t iterations = 0, skipped = 0;
    for (const DeepStopResult &r : run.stops) {
        t.stops.push_back(stopRecord(r, run.bruteForce));
        t.frames += r.frames;
        t.seconds += r.seconds;
        t.reference_orbits += r.references;
        t.reference_seconds += r.referenceSeconds;
        iterations += r.iterations;
        skipped += r.skipped;
    }
    // The rates wait until the loop has finished adding up frames, seconds and iterations.
    t.frames_per_second = t.frames / t.seconds;
    // The cast keeps this from being an integer division, which would give 0 for any share below
    // one.
    t.skipped_share = iterations ? static_cast<double>(skipped) / iterations : 0.0;
    t.work_per_second = iterations / t.seconds;
    t.work_ratio = t.work_per_second / run.bruteForce;
    t.checked = run.checked;
    if (run.checked)
        t.check = deepCheckRecord(run.check);
    return t;
}

DeepCheckRecord deepCheckRecord(const DeepCheck &c)
{
    // The values follow the order in which the struct declares its members. With no pixel sampled
    // the exact share is 1, the member's own default.
    return DeepCheckRecord{c.frames, static_cast<long long>(c.sampled),
                           c.sampled ? static_cast<double>(c.exact) / c.sampled : 1.0, c.worstShare,
                           c.largestDifference};
}

json deepTourToJson(const DeepTourRecord &t)
{
    json tour = {{"re", t.re},
                 {"im", t.im},
                 {"width", t.width},
                 {"height", t.height},
                 {"kernel", t.kernel},
                 {"brute_force",
                  {{"kernel", t.brute_force_kernel}, {"iterations_per_second", t.brute_force_iterations_per_second}}},
                 {"frames", t.frames},
                 {"seconds", t.seconds},
                 {"frames_per_second", t.frames_per_second},
                 {"reference_orbits", t.reference_orbits},
                 {"reference_seconds", t.reference_seconds},
                 {"skipped_share", t.skipped_share},
                 {"work_per_second", t.work_per_second},
                 {"work_ratio", t.work_ratio},
                 {"stops", t.stops}};
    // The key is left out when no check was made; its presence is what the reader takes as the
    // flag.
    if (t.checked)
        tour["check"] = t.check;
    return {{"schema", t.schema}, {"context", contextToJson(t.context)}, {"deep_tour", tour}};
}

DeepTourRecord deepTourFromJson(const json &j)
{
    if (!j.is_object() || !j.contains("schema"))
        throw ReportError("not a mandel-bench report (no \"schema\")");
    DeepTourRecord t;
    try {
        // The schema and the ranges of the numbers are checked before any figure is read into the
        // record.
        checkSchema(j, &t.schema);
        checkNumbers(j);
        t.context = contextFromJson(j.at("context"));
        const json &tour = j.at("deep_tour");
        tour.at("re").get_to(t.re);
        tour.at("im").get_to(t.im);
        tour.at("width").get_to(t.width);
        tour.at("height").get_to(t.height);
        tour.at("kernel").get_to(t.kernel);
        tour.at("brute_force").at("kernel").get_to(t.brute_force_kernel);
        tour.at("brute_force").at("iterations_per_second").get_to(t.brute_force_iterations_per_second);
        tour.at("frames").get_to(t.frames);
        tour.at("seconds").get_to(t.seconds);
        tour.at("frames_per_second").get_to(t.frames_per_second);
        tour.at("reference_orbits").get_to(t.reference_orbits);
        tour.at("reference_seconds").get_to(t.reference_seconds);
        tour.at("skipped_share").get_to(t.skipped_share);
        tour.at("work_per_second").get_to(t.work_per_second);
        tour.at("work_ratio").get_to(t.work_ratio);
        // Counted before they are read: a file of a hundred thousand stops
        // is refused without building them.
        const json &stops = tour.at("stops");
        // An empty array passes here so that checkTour() can report it as having no stops, and a
        // value that is no array fails in get_to() below. The ReportError thrown here is not a
        // JSON exception, so the catch leaves it as it is.
        if (stops.is_array() && !stops.empty() && !tourStopCount(stops.size()))
            throw ReportError(stopCountProblem(stops.size()));
        stops.get_to(t.stops);
        t.checked = tour.contains("check");
        if (t.checked)
            tour.at("check").get_to(t.check);
    } catch (const json::exception &e) {
        // A missing key or a value of the wrong type becomes a ReportError with its default
        // status, so callers handle one kind of failure.
        throw ReportError(e.what());
    }
    // Runs last, as it compares fields with each other and needs them all filled.
    checkTour(t);
    return t;
}
