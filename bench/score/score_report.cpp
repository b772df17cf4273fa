/*
 * Lays a score record out for the terminal, as Markdown and as an HTML page. scoresTable,
 * workloadsTable and machine turn the record into finished strings, scoreTable adds the columns,
 * and scoreText, scoreMarkdown and scoreHtml pass the results to the renderer of their format, so
 * a figure reads the same in each. The terminal lists the team scores as plain lines instead of a
 * table. Escaping is left to the output functions, since the strings are shared by all three.
 */
#include "score/score_report.h"

#include "score/tally.h"

#include "compare/comparison.h"

#include "report/svg_plot.h"
#include "record/record_text.h"
#include "run/system_info.h"
#include "text.h"

#include <algorithm>

// The 3 %, the 8 runs and the half CPU are written out, not taken from the constants of the tally
// or the BUSY_CPUS that noiseText tests: a change of the rule must be made here too. The extern
// declaration in the header gives this const external linkage.
const char *const NOISE_RULE =
    "NOISY: a workload is noisy when no three of its runs in a row agreed within 3 % in 8 runs, or when other "
    "work kept more than half a CPU busy over its runs; a score is noisy when one of its workloads is. Its "
    "frames/s is the median of the three runs in a row that agreed best.";

// What the workloads table's columns mean.
static const char LEGEND[] =
    "threads: of a team that followed the load, the median per frame. frames: in one lap of the workload; a run "
    "of the whole team draws laps until it has lasted a second. ratio: frames/s over the reference machine's; "
    "a score is 1000 x the geometric mean of its team's ratios. runs: the counted runs, of all.";

Table scoreTable(const std::string &id, const std::vector<std::string> &titles, const std::vector<bool> &left,
                 const std::vector<std::vector<std::string>> &rows)
{
    Table t;
    t.id = id;
    // `left` and every row need an entry for each title, as they are indexed without a check.
    for (size_t c = 0; c < titles.size(); c++) {
        TableColumn col;
        col.title = titles[c];
        col.align = left[c] ? ALIGN_LEFT : ALIGN_RIGHT;
        col.gap = c == 0 ? 0 : 2;
        // The title sets the least width and the cells widen it: "workload" has 8 characters, but
        // a "tour-double" below it makes the column 11 wide.
        col.width = displayWidth(titles[c]);
        for (const std::vector<std::string> &r : rows)
            col.width = std::max(col.width, displayWidth(r[c]));
        t.columns.push_back(col);
    }
    // A last column read from the left needs no padding after it.
    if (!t.columns.empty() && t.columns.back().align == ALIGN_LEFT)
        t.columns.back().width = 0;
    for (const std::vector<std::string> &r : rows)
        t.rows.push_back({r, "", ""});
    return t;
}

std::string suiteText(const ScoreRecord &s)
{
    return s.suite + (s.quick ? ", quick (a smoke test: not comparable with a full score)" : "");
}

std::string teamScoreText(const TeamScoreRecord &s)
{
    // Rounded to a whole number, so 1011.6 reads "1012".
    std::string text = format("%.0f", s.score);
    if (!s.noisy)
        return text;
    text += " NOISY (";
    for (size_t k = 0; k < s.noisy_workloads.size(); k++)
        text += (k ? ", " : "") + s.noisy_workloads[k];
    return text + ")";
}

std::string noiseText(const ScoreWorkloadRecord &w)
{
    // Worked out from the two causes, not from the noisy mark. Unknown other work is negative and
    // so adds nothing.
    std::string text = w.settled ? "" : "did not settle";
    if (w.other_busy_cpus > BUSY_CPUS)
        text += (text.empty() ? "" : ", ") + format("other work %.1f CPUs", w.other_busy_cpus);
    return text;
}

// "1", "15", or "3 of up to 15" for a team that followed the load: the
// median threads per frame.
static std::string teamText(const ScoreWorkloadRecord &w)
{
    if (!w.team_adapts)
        return std::to_string(w.threads);
    return format("%d of up to %d", w.median_team, w.threads);
}

static Table scoresTable(const ScoreRecord &s)
{
    std::vector<std::vector<std::string>> rows;
    // A team's score holds no thread count, so it is taken from the team's workloads; the last one
    // found decides, and "1" stays if there is none.
    for (const TeamScoreRecord &team : s.scores) {
        std::string threads = "1";
        for (const ScoreWorkloadRecord &w : s.workloads)
            if (w.team == team.team)
                threads = teamSizeText(w.threads, w.team_adapts);
        rows.push_back({team.team, threads, teamScoreText(team)});
    }
    return scoreTable("scores", {"team", "threads", "score"}, {true, true, true}, rows);
}

static Table workloadsTable(const ScoreRecord &s)
{
    // Cells, titles and alignments are three lists of ten in the same order; a new column goes
    // into all of them. Runs are counted from 0 in the record and from 1 here: with a window of
    // three, a first counted run of 2 out of 5 reads "3-5 of 5". The spread is a fraction, so
    // 0.012 reads "1.2 %".
    std::vector<std::vector<std::string>> rows;
    for (const ScoreWorkloadRecord &w : s.workloads)
        rows.push_back({w.workload, w.team, teamText(w), std::to_string(w.frames), format("%.2f", w.frames_per_second),
                        format("%.2f", w.reference_frames_per_second), format("%.3f", w.ratio),
                        format("%d-%d of %zu", w.first_counted_run + 1, w.first_counted_run + WINDOW_RUNS,
                               w.frames_per_second_of_runs.size()),
                        format("%.1f %%", 100 * w.spread), noiseText(w)});
    return scoreTable("workloads",
                      {"workload", "team", "threads", "frames", "frames/s", "reference", "ratio", "runs", "spread",
                       "noisy"},
                      {true, true, false, false, false, false, false, false, false, true}, rows);
}

// The machine and the build, as name and value.
static std::vector<std::pair<std::string, std::string>> machine(const ScoreRecord &s)
{
    const ContextRecord &c = s.context;
    // Negative means unknown. The load before the run is then said to be unknown, while the load
    // during it is left out.
    std::string other = c.other_busy_cpus < 0 ? "unknown before the run"
                                              : format("%.1f CPUs busy before the run", c.other_busy_cpus);
    if (c.other_busy_cpus_during_runs >= 0)
        other += format(", %.1f during it", c.other_busy_cpus_during_runs);
    // The order here is the order shown in every format.
    return {{"suite", suiteText(s)},
            {"kernel", s.kernel},
            {"reference", s.reference},
            {"date", c.date},
            {"CPU", c.cpu},
            {"cores", coresText(c)},
            {"compiler", c.compiler},
            {"build", c.build_type + (c.optimised ? "" : " (not optimised: scores say little)")},
            {"flags", c.flags},
            {"version", c.version},
            {"other work", other}};
}

std::string scoreText(const ScoreRecord &s)
{
    std::string out = suiteText(s) + ", " + s.kernel + " kernel\n";
    for (const TeamScoreRecord &team : s.scores)
        out += "  " + padRight(team.team, 12) + " " + teamScoreText(team) + "\n";
    out += "\n" + textTable(workloadsTable(s));
    out += wrapText(LEGEND, 100, 0) + "\n";
    out += wrapText(NOISE_RULE, 100, 2) + "\n\n";
    // The longest name, "other work", has 10 characters, so padding to 11 leaves a space before
    // the value. The last argument of wrapText is the same 11 and should change with it.
    for (const auto &[name, value] : machine(s))
        out += wrapText(padRight(name, 11) + value, 100, 11) + "\n";
    return out;
}

std::string scoreMarkdown(const ScoreRecord &s)
{
    std::string out = "## " + markdownCell(suiteText(s)) + "\n\n" + markdownTable(scoresTable(s));
    out += "\n### Workloads\n\n" + markdownTable(workloadsTable(s));
    // A pipe table needs a header row, hence the empty one. The names below are literals from
    // machine() and go in as they are; the values come from the record and pass through
    // markdownCell.
    out += "\n" + markdownCell(LEGEND) + " " + markdownCell(NOISE_RULE) + "\n\n### Machine\n\n| | |\n|---|---|\n";
    for (const auto &[name, value] : machine(s))
        out += "| " + name + " | " + markdownCell(value) + " |\n";
    return out;
}

std::string scorePage(const std::string &title, const std::string &body)
{
    // The title is escaped here but the body goes in as it is, so callers must pass finished HTML.
    // The "#scores" rule relies on the id that scoresTable gives its table.
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + escapeHtml(title) +
           "</title><style>body{font:15px/1.45 sans-serif;color:#1d1d1f;margin:24px auto;max-width:1060px;"
           "padding:0 16px}table{border-collapse:collapse;margin:8px 0}td,th{padding:3px 8px;border-bottom:1px "
           "solid #ddd;text-align:right}td:first-child,th{text-align:left}p.legend{color:#555;font-size:13px}"
           "#scores td{font-size:20px}</style></head><body>\n<h1>" +
           escapeHtml(title) + "</h1>\n" + body + "</body></html>\n";
}

std::string scoreHtml(const ScoreRecord &s)
{
    std::string body = htmlTable(scoresTable(s)) + "<h2>Workloads</h2>\n" + htmlTable(workloadsTable(s));
    // Plain text, escaped at this point because scorePage does not escape the body.
    body += "<p class=\"legend\">" + escapeHtml(std::string(LEGEND) + " " + NOISE_RULE) + "</p>\n<h2>Machine</h2>\n";
    std::vector<std::vector<std::string>> context;
    for (const auto &[name, value] : machine(s))
        context.push_back({name, value});
    return scorePage(suiteText(s), body + htmlTable(scoreTable("context", {"", ""}, {true, true}, context)));
}
