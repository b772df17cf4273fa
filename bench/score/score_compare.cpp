/*
 * Compares score records with the first of them and lays the result out as a document.
 * compareScores passes scoreAspects and pairScores to setSideBySide, which fills the
 * ScoreComparison; scoreComparisonDocument then turns each pairing into tables and summary
 * sentences. Throughout, names[0] is the base and p.other the record set against it, so ratios are
 * other / base and a value above 1 means the other scored higher.
 */
#include "score/score_compare.h"

#include "score/score_report.h"
#include "score/tally.h"

#include "compare/comparison.h"

#include "record/record_text.h"
#include "report/table.h"
#include "text.h"

#include <algorithm>

// Returns the reason for refusing a pair, or an empty string when the two may be compared. Suite
// and version must both match before the quick flag is looked at.
std::string scoresIncomparable(const ScoreRecord &a, const ScoreRecord &b)
{
    if (a.suite != b.suite || a.version != b.version)
        return "a score of " + b.suite + " against one of " + a.suite + ": only scores of one suite compare";
    if (a.quick != b.quick)
        return "a quick score against a full one: a quick run draws other frames";
    return "";
}

static std::vector<ContextAspect> scoreAspects(const std::vector<ScoreRecord> &scores)
{
    // The parameter is auto because each lambda below has a type of its own.
    auto aspect = [&](const char *name, auto value) { return aspectOf(name, scores, value); };
    return {aspect("CPU", [](const ScoreRecord &s) { return s.context.cpu; }),
            aspect("cores", [](const ScoreRecord &s) { return coresText(s.context); }),
            aspect("compiler", [](const ScoreRecord &s) { return s.context.compiler; }),
            aspect("build type", [](const ScoreRecord &s) { return s.context.build_type; }),
            aspect("flags", [](const ScoreRecord &s) { return s.context.flags; }),
            aspect("version", [](const ScoreRecord &s) { return s.context.version; }),
            aspect("kernel", [](const ScoreRecord &s) { return s.kernel; }),
            aspect("threads", [](const ScoreRecord &s) { return std::to_string(s.context.threads); })};
}

// Workload and team together form the key. The pointer leads into s.workloads, so it holds only
// while that vector is alive and unchanged; null means there is no such pair.
static const ScoreWorkloadRecord *findWorkload(const ScoreRecord &s, const std::string &workload,
                                               const std::string &team)
{
    for (const ScoreWorkloadRecord &w : s.workloads)
        if (w.workload == workload && w.team == team)
            return &w;
    return nullptr;
}

// Cuts out at most WINDOW_RUNS runs from the first counted one, clipped to what was recorded: with
// a window of 5 and a first run of 2, 9 runs give indices 2 to 6, but 4 runs give only 2 and 3.
// The first counted run must not lie beyond the end of the runs.
static std::vector<double> countedRuns(const ScoreWorkloadRecord &w)
{
    const auto &runs = w.frames_per_second_of_runs;
    const size_t first = static_cast<size_t>(w.first_counted_run);
    return std::vector<double>(runs.begin() + first, runs.begin() + std::min(runs.size(), first + WINDOW_RUNS));
}

// Walks a's teams and workloads and looks each up in b, so rows keep a's order and whatever only
// one side has is left out.
static ScorePairing pairScores(const ScoreRecord &a, const ScoreRecord &b, const std::string &nameA,
                               const std::string &nameB)
{
    ScorePairing p;
    for (const TeamScoreRecord &ta : a.scores) {
        const TeamScoreRecord *tb = b.scoreOf(ta.team);
        // Scores of 200 and 250 give a ratio of 1.25; a base score of 0 gives 0 instead of
        // dividing by zero.
        if (tb != nullptr)
            p.teams.push_back({ta.team, ta.score, tb->score, ta.score > 0 ? tb->score / ta.score : 0, ta.noisy,
                               tb->noisy});
    }
    std::string differs;
    for (const ScoreWorkloadRecord &wa : a.workloads) {
        const ScoreWorkloadRecord *wb = findWorkload(b, wa.workload, wa.team);
        if (wb == nullptr)
            continue;
        ComparedRow row = compareFigures(wa.frames_per_second, countedRuns(wa), wb->frames_per_second, countedRuns(*wb));
        row.group = wa.workload;
        // ComparedRow has no field for a team here, so kernel carries its name, and workloadsTable
        // prints it under "team".
        row.kernel = wa.team;
        row.threadsA = wa.threads;
        row.threadsB = wb->threads;
        row.adaptsA = wa.team_adapts;
        row.adaptsB = wb->team_adapts;
        p.workloads.push_back(row);
        // Only the first mismatch is kept, to be named in the sentence below; later ones don't
        // replace it.
        if (wa.digest != wb->digest && differs.empty())
            differs = wa.workload + " on " + wa.team;
    }
    p.frames = differs.empty() ? nameB + " draws the same pictures as " + nameA + " (every workload's digest agrees)"
                               : "the frames of " + differs + " differ: the two do not compute the same pictures";
    return p;
}

ScoreComparison compareScores(const std::vector<std::string> &paths, const std::vector<ScoreRecord> &scores)
{
    ScoreComparison c;
    setSideBySide(paths, scores, scoreAspects, pairScores, &c);
    return c;
}

// What the workloads' rows are made of, for above the verdict rule.
static const char COUNTED_RUNS[] = "A workload's frames/s is the median of its counted runs, and its range and "
                                   "verdict are over those runs.";

// The leading space lets the mark be appended straight to a number, as in "1234 NOISY".
static std::string noisyMark(bool noisy)
{
    return noisy ? " NOISY" : "";
}

static Table teamsTable(const ScoreComparison &c, const ScorePairing &p)
{
    const std::string &a = c.names[0], &b = c.names[p.other];
    std::vector<std::vector<std::string>> rows;
    for (const ScorePairing::TeamRow &r : p.teams)
        rows.push_back({r.team, format("%.0f", r.scoreA) + noisyMark(r.noisyA),
                        format("%.0f", r.scoreB) + noisyMark(r.noisyB), format("%.3f", r.ratio)});
    // The flags run parallel to the headings, true for a column of words and false for one of
    // figures. Adding a column means extending the headings, the flags and every row together.
    return scoreTable("scores-" + b, {"team", a + " score", b + " score", b + " / " + a}, {true, false, false, false},
                      rows);
}

static Table workloadsTable(const ScoreComparison &c, const ScorePairing &p)
{
    const std::string &a = c.names[0], &b = c.names[p.other];
    std::vector<std::vector<std::string>> rows;
    for (const ComparedRow &r : p.workloads)
        rows.push_back({r.group, r.kernel, format("%.2f", r.framesPerSecondA), format("%.2f", r.framesPerSecondB),
                        format("%.3f", r.ratio), format("%.3f to %.3f", r.low, r.high), verdictName(r.verdict)});
    return scoreTable("workloads-" + b,
                      {"workload", "team", a + " frames/s", b + " frames/s", b + " / " + a, "range", "verdict"},
                      {true, true, false, false, false, true, true}, rows);
}

// Builds one sentence over all shared teams, such as "B scores 1.25 times A on x, 1.10 times A on
// y"; the comma goes before every team but the first.
static std::string summary(const ScoreComparison &c, const ScorePairing &p)
{
    std::string text = c.names[p.other] + " scores";
    for (size_t k = 0; k < p.teams.size(); k++)
        text += format("%s %.2f times %s on %s", k ? "," : "", p.teams[k].ratio, c.names[0].c_str(),
                       p.teams[k].team.c_str());
    return text;
}

Document scoreComparisonDocument(const ScoreComparison &c)
{
    Document d = documentOf("mandel-bench compare: scores", "score", c, suiteText);
    d.extraColumn = "suite";
    for (const ScorePairing &p : c.pairings) {
        const std::string &a = c.names[0], &b = c.names[p.other];
        d.heading(b + " against " + a, b + " against " + a + ": the scores, and " + b + " / " + a);
        d.table(teamsTable(c, p));
        d.paragraph("Frames: " + p.frames + ".", IN_ALL, true);
        d.table(workloadsTable(c, p));
        // The same sentence is placed twice: here beside its pairing's tables for the files, and
        // after the legend for the text, where the summaries of all pairings stand together.
        d.summary(summary(c, p), IN_FILES);
    }
    d.legend(std::string(COUNTED_RUNS) + "\n" + VERDICT_RULE, IN_ALL, true);
    for (size_t k = 0; k < c.pairings.size(); k++) {
        d.summary(summary(c, c.pairings[k]), IN_TEXT);
        // blocks.back() is the summary just added, so this must directly follow that call. Only
        // the first summary gets the gap, which keeps the rest in one group.
        d.blocks.back().gapInText = k == 0;
    }
    return d;
}
