/*
 * Writes a score record as JSON and reads it back, refusing one whose figures do not follow from
 * its own runs. scoreFromJson checks the schema and the numbers, fills the record and passes it to
 * checkScore. That first makes sure of the teams and run indexes, then has checkWorkloadFigures
 * and checkScoreFigures tally the figures again with tallyWorkload and tallyScores, which runScore
 * also uses. A mismatch throws ReportError, so a caller gets a consistent record or none.
 */
#include "score/score_record.h"

#include "record/record_kind.h"
#include "record/report_checks.h"
#include "score/tally.h"

#include <algorithm>
#include <cmath>
#include <cstdio>


using nlohmann::json;

// Both directions come from this one list: a member left out is neither written nor read, and
// renaming one changes the file format. Reading throws a json exception on a missing key, which
// scoreFromJson turns into a ReportError.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ScoreWorkloadRecord, workload, team, threads, team_adapts, median_team, frames,
                                   frames_per_second_of_runs, laps_of_runs, first_counted_run, frames_per_second, spread, settled,
                                   other_busy_cpus, reference_frames_per_second, ratio, noisy, digest)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(TeamScoreRecord, team, score, noisy, noisy_workloads)

const TeamScoreRecord *ScoreRecord::scoreOf(const std::string &team) const
{
    // The first match counts; the pointer leads into scores and lasts only until that vector
    // changes.
    for (const TeamScoreRecord &s : scores)
        if (s.team == team)
            return &s;
    return nullptr;
}


json scoreToJson(const ScoreRecord &s)
{
    // scoreFromJson spells out the same keys by hand, so a key added or renamed here must change
    // there too.
    return {{"schema", s.schema},
            {"context", machineContextToJson(s.context)},
            {"score",
             {{"suite", s.suite},
              {"version", s.version},
              {"quick", s.quick},
              {"kernel", s.kernel},
              {"reference", s.reference},
              {"scores", s.scores},
              {"workloads", s.workloads}}}};
}

bool isScoreJson(const json &j)
{
    // Only the key's presence is tested, enough to choose a reader; scoreFromJson checks what is
    // under it.
    return j.is_object() && j.contains("score");
}

namespace {

// Whether a figure read back is the one recomputed, but for the last
// digits of its decimal form.
bool agrees(double given, double recomputed)
{
    // The tolerance is relative: at 360.17 it is about 3.6e-7. With <= two zeros agree, where <
    // would refuse them, and a NaN agrees with nothing.
    return std::fabs(given - recomputed) <= 1e-9 * std::max(std::fabs(given), std::fabs(recomputed));
}

std::string figure(double v)
{
    // Six significant digits, for messages only; agrees() compares the full doubles.
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

// The workload's figures follow from its runs and the reference machine,
// as the run that wrote them tallied them.
void checkWorkloadFigures(const ScoreRecord &s, const ScoreWorkloadRecord &w)
{
    const std::string where = "workload " + w.workload + " on " + w.team;
    const int runs = static_cast<int>(w.frames_per_second_of_runs.size());
    // The laps may be absent, but when given there must be one count for each run.
    if (!w.laps_of_runs.empty() && static_cast<int>(w.laps_of_runs.size()) != runs)
        throw ReportError(where + " has " + std::to_string(runs) + " runs and laps for " +
                          std::to_string(w.laps_of_runs.size()));
    // Any name but the one thread's becomes SCORE_ALL_THREADS here, and the check below then
    // refuses it unless it is that team's name. The index into the reference table is thus a valid
    // one.
    const int team = w.team == scoreTeamName(SCORE_ONE_THREAD) ? SCORE_ONE_THREAD : SCORE_ALL_THREADS;
    if (w.team != scoreTeamName(team))
        throw ReportError(where + ": no such team");
    // The reference table belongs to the present suite version. A record of another version is
    // tallied against the reference figure it carries itself.
    if (s.version == SCORE_SUITE_VERSION) {
        const double reference = referenceFramesPerSecond(w.workload, team);
        if (reference == 0)
            throw ReportError(where + ": no such workload in " + SCORE_SUITE_NAME);
        if (!agrees(w.reference_frames_per_second, reference))
            throw ReportError(where + " gives the reference machine " + figure(w.reference_frames_per_second) +
                              " frames/s, " + SCORE_SUITE_NAME + " " + figure(reference));
    }
    // Only the runs and the other work are handed over. The team, threads and digest in `again`
    // are not the record's, so they must not be compared below.
    MeasuredWorkload m;
    m.workload = w.workload;
    m.framesPerSecond = w.frames_per_second_of_runs;
    m.otherBusyCpus = w.other_busy_cpus;
    const ScoreWorkloadRecord again = tallyWorkload(m, w.reference_frames_per_second);
    // Compared before the other figures, which are taken over the counted runs: a different window
    // would shift them as well, and this message names the cause.
    if (again.first_counted_run != w.first_counted_run)
        throw ReportError(where + " counts the runs from run " + std::to_string(w.first_counted_run) +
                          ", its runs from run " + std::to_string(again.first_counted_run));
    const struct {
        const char *what;
        double given, recomputed;
    } figures[] = {
        {"frames/s", w.frames_per_second, again.frames_per_second},
        {"a spread of", w.spread, again.spread},
        {"a ratio of", w.ratio, again.ratio},
    };
    for (const auto &f : figures)
        if (!agrees(f.given, f.recomputed))
            throw ReportError(where + " gives " + f.what + " " + figure(f.given) + ", its runs " +
                              figure(f.recomputed));
    if (again.settled != w.settled || again.noisy != w.noisy)
        throw ReportError(where + std::string(" is marked ") + (w.noisy ? "noisy" : "steady") + (w.settled ? ", settled" : ", not settled") +
                          ", its runs are " + (again.noisy ? "noisy" : "steady") +
                          (again.settled ? ", settled" : ", not settled"));
}

// Each team's score, and its NOISY mark, follow from its workloads.
void checkScoreFigures(const ScoreRecord &s)
{
    // Scores are matched by team name, so their order in the file does not matter. The names of
    // the noisy workloads, however, must come in the tally's order.
    const std::vector<TeamScoreRecord> again = tallyScores(s.workloads);
    if (again.size() != s.scores.size())
        throw ReportError("a score of " + std::to_string(s.scores.size()) + " teams whose workloads ran on " +
                          std::to_string(again.size()));
    for (const TeamScoreRecord &given : s.scores) {
        const auto same = std::find_if(again.begin(), again.end(),
                                       [&](const TeamScoreRecord &t) { return t.team == given.team; });
        if (same == again.end())
            throw ReportError("the score of " + given.team + " has no workloads");
        if (!agrees(given.score, same->score))
            throw ReportError("the score of " + given.team + " is " + figure(given.score) + ", its workloads' " +
                              figure(same->score));
        if (given.noisy != same->noisy || given.noisy_workloads != same->noisy_workloads)
            throw ReportError("the score of " + given.team + " is marked " + (given.noisy ? "noisy" : "steady") +
                              " where its workloads are " + (same->noisy ? "noisy" : "steady"));
    }
}

} // namespace

// What the reports index by: each team's score, and every workload with
// its counted runs; and the figures against each other.
static void checkScore(const ScoreRecord &s)
{
    if (s.scores.empty() || s.workloads.empty())
        throw ReportError("a score without scores or workloads");
    for (const ScoreWorkloadRecord &w : s.workloads) {
        if (s.scoreOf(w.team) == nullptr)
            throw ReportError("workload " + w.workload + " ran on " + w.team + ", which has no score");
        const int runs = static_cast<int>(w.frames_per_second_of_runs.size());
        // With 5 runs the first counted one may be 0 to 4. This comes before checkWorkloadFigures,
        // so that the tally there has at least one run to work on.
        if (runs == 0 || w.first_counted_run < 0 || w.first_counted_run >= runs)
            throw ReportError("workload " + w.workload + " on " + w.team + " has no counted run");
        checkWorkloadFigures(s, w);
    }
    checkScoreFigures(s);
}

ScoreRecord scoreFromJson(const json &j)
{
    ScoreRecord s;
    try {
        checkSchema(j, &s.schema);
        checkNumbers(j);
        s.context = machineContextFromJson(j.at("context"));
        const json &score = j.at("score");
        score.at("suite").get_to(s.suite);
        score.at("version").get_to(s.version);
        score.at("quick").get_to(s.quick);
        score.at("kernel").get_to(s.kernel);
        score.at("reference").get_to(s.reference);
        score.at("scores").get_to(s.scores);
        score.at("workloads").get_to(s.workloads);
    } catch (const json::exception &e) {
        // A missing key or a wrong type reaches the caller as the same ReportError as a failed
        // check, so it has one kind of error to catch.
        throw ReportError(e.what());
    }
    checkScore(s);
    return s;
}
