// mandel-bench score on the real program: a quick score and its reports
// (the figures hold together; nothing is timed), compare of two scores,
// and what score and compare refuse.
#include "files_table.h"
#include "run_bench.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

using nlohmann::json;

namespace {

// score stays null when the run failed and is a discarded value when its JSON does not parse, so a
// test checks run.status before it reads any figure.
struct QuickScore {
    std::string folder;
    BenchRun run;
    json score;
};

// One quick score with every report, shared by the tests that read it.
const QuickScore &quickScore()
{
    // The static is built on the first call, so the program runs once however many tests ask, and
    // in whichever order. It is const: a test that wants other figures changes a copy of score.
    static const QuickScore q = [] {
        QuickScore s;
        s.folder = makeScratchFolder();
        s.run = runBench(s.folder, {"score", "--quick", "--json", "s.json", "--markdown", "s.md", "--html", "s.html"});
        if (s.run.status == 0)
            s.score = json::parse(readFile(s.folder + "/s.json"), nullptr, false);
        // Parsing above is told not to throw, so a broken report reaches the first test as a value
        // that fails is_object(), not as an exception out of this initialiser.
        return s;
    }();
    return q;
}

// Rounds to a whole number in the form the reports are searched for: 1414.21 becomes "1414".
std::string scoreText(double score)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", score);
    return text;
}

TEST(BenchScore, QuickScoreHoldsTogetherInEveryReport)
{
    const QuickScore &q = quickScore();
    ASSERT_EQ(q.run.status, 0) << q.run.err;
    ASSERT_TRUE(q.score.is_object());
    EXPECT_EQ(q.score["schema"], "mandel-bench/1");
    const json &s = q.score["score"];
    EXPECT_EQ(s["suite"], "mandel score 1");
    EXPECT_EQ(s["version"], 1);
    EXPECT_EQ(s["quick"], true);
    EXPECT_EQ(q.score["context"]["kernel"], s["kernel"]);

    // Every workload on both teams; each score 1000 x the geometric mean of
    // its team's ratios, NOISY exactly when one of them is noisy.
    const json &scores = s["scores"], &workloads = s["workloads"];
    // Two teams of four workloads make eight entries. The sizes are asserted, not just expected,
    // because the indexing further down (scores[1], workloads[k + 4]) relies on them.
    ASSERT_EQ(scores.size(), 2u);
    ASSERT_EQ(workloads.size(), 8u);
    for (const json &team : scores) {
        SCOPED_TRACE(team["team"].get<std::string>());
        // The geometric mean is taken through logarithms: ratios 0.5, 2, 4 and 1 have logs that
        // add up to log 4, a quarter of that is log 1.414, and the score is 1414.
        double logs = 0;
        int count = 0;
        std::vector<std::string> noisy;
        for (const json &w : workloads) {
            if (w["team"] != team["team"])
                continue;
            SCOPED_TRACE(w["workload"].get<std::string>());
            const std::vector<double> runs = w["frames_per_second_of_runs"];
            EXPECT_EQ(runs.size(), 3u) << "a quick score runs each workload three times";
            std::vector<double> sorted = runs;
            std::sort(sorted.begin(), sorted.end());
            // With three runs the middle one of the sorted copy is the median. Runs of 100, 104
            // and 102 give 102 frames/s and a spread of 4 / 102 = 0.039, which is over 0.03 and so
            // not settled.
            EXPECT_DOUBLE_EQ(w["frames_per_second"].get<double>(), sorted[1]);
            EXPECT_NEAR(w["spread"].get<double>(), (sorted[2] - sorted[0]) / sorted[1], 1e-12);
            EXPECT_EQ(w["settled"].get<bool>(), w["spread"].get<double>() <= 0.03);
            EXPECT_GT(w["reference_frames_per_second"].get<double>(), 0);
            EXPECT_NEAR(w["ratio"].get<double>(),
                        w["frames_per_second"].get<double>() / w["reference_frames_per_second"].get<double>(), 1e-12);
            // Either cause is enough for the mark. The bound on other work is strict: exactly half
            // a CPU is not noisy yet.
            EXPECT_EQ(w["noisy"].get<bool>(), !w["settled"].get<bool>() || w["other_busy_cpus"].get<double>() > 0.5);
            EXPECT_EQ(w["digest"].get<std::string>().size(), 16u);
            // Comparing two truth values checks both directions: one thread on the team "one
            // thread", and some other number on the other team.
            EXPECT_EQ(w["threads"].get<int>() == 1, team["team"] == "one thread");
            logs += std::log(w["ratio"].get<double>());
            count++;
            if (w["noisy"])
                noisy.push_back(w["workload"]);
        }
        EXPECT_EQ(count, 4);
        // The tolerance grows with the score, about 1.4e-6 for 1414, since rounding errors in the
        // sum and the exponential do too.
        EXPECT_NEAR(team["score"].get<double>(), 1000 * std::exp(logs / count), 1e-9 * team["score"].get<double>());
        EXPECT_EQ(team["noisy"].get<bool>(), !noisy.empty());
        // Names are gathered in the order of the workloads array, so the report has to list them
        // in that order as well.
        EXPECT_EQ(team["noisy_workloads"].get<std::vector<std::string>>(), noisy);
    }
    // The pictures are the same on one thread and on the whole team.
    for (size_t k = 0; k < 4; k++)
        EXPECT_EQ(workloads[k]["digest"], workloads[k + 4]["digest"]) << workloads[k]["workload"];

    // The two scores first, as the JSON has them, NOISY where it applies.
    std::istringstream lines(q.run.out);
    // The heading comes first, then one line per team in the order of the JSON's scores array.
    std::string first, one, all;
    std::getline(lines, first);
    std::getline(lines, one);
    std::getline(lines, all);
    EXPECT_EQ(first.rfind("mandel score 1, quick", 0), 0u) << q.run.out;
    for (const auto &[line, team] : {std::pair{one, scores[0]}, std::pair{all, scores[1]}}) {
        std::string expected = team["team"].get<std::string>();
        // Padding to 12 puts both scores in one column: "one thread" gets two blanks and "all
        // threads" one, before the single blank that separates the number.
        expected.resize(12, ' ');
        expected = "  " + expected + " " + scoreText(team["score"]);
        // rfind with position 0 can match only at the start of the line, so indentation and column
        // are checked along with the number.
        EXPECT_EQ(line.rfind(expected, 0), 0u) << line << "\nnot\n" << expected;
        EXPECT_EQ(line.find("NOISY") != std::string::npos, team["noisy"].get<bool>()) << line;
    }
    const std::string markdown = readFile(q.folder + "/s.md"), html = readFile(q.folder + "/s.html");
    for (const json &team : scores) {
        EXPECT_NE(markdown.find("| " + team["team"].get<std::string>() + " | "), std::string::npos) << markdown;
        EXPECT_NE(markdown.find(scoreText(team["score"])), std::string::npos) << markdown;
        EXPECT_NE(html.find("<td>" + scoreText(team["score"])), std::string::npos) << html;
    }
    for (const json &w : workloads)
        EXPECT_NE(markdown.find("| " + w["workload"].get<std::string>() + " | " + w["team"].get<std::string>() + " | "),
                  std::string::npos);
}

// Rows of compare's workloads table: "workload  team  A  B  B/A  range  verdict".
struct ComparedWorkload {
    // The ratio is kept as printed, so that its three decimals are compared too.
    std::string workload, team, ratio, verdict;
};

// Finds the rows by their shape instead of by their place in the output: at least nine words, the
// eighth of them "to". Headings, summaries and shorter lines fail one of the two conditions and
// are skipped.
std::vector<ComparedWorkload> comparedWorkloads(const std::string &out)
{
    std::vector<ComparedWorkload> rows;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        ComparedWorkload r;
        std::string team2, a, b, low, to, high;
        if (!(words >> r.workload >> r.team >> team2 >> a >> b >> r.ratio >> low >> to >> high) || to != "to")
            continue;
        // The team's name is two words in the output; joined again it reads as in the JSON, "one
        // thread".
        r.team += " " + team2;
        // Takes the rest of the line, as a verdict may have several words; it stays empty when
        // nothing follows the range.
        std::getline(words >> std::ws, r.verdict);
        rows.push_back(r);
    }
    return rows;
}

TEST(BenchScore, CompareOfTwoScoresComparesBothScoresAndEveryWorkload)
{
    const QuickScore &q = quickScore();
    ASSERT_EQ(q.run.status, 0) << q.run.err;
    // A: the quick score with every run at its median; B: every run twice
    // as fast, and so both scores twice as high.
    // Runs that agree have no spread and have settled; the marks of other
    // work are kept as they were.
    json a = q.score;
    // All figures derived from the runs are rewritten with them, because compare refuses a score
    // whose figures do not follow from its runs. The median stays as it was, and with it the ratio
    // and the team's score.
    for (json &w : a["score"]["workloads"]) {
        for (json &f : w["frames_per_second_of_runs"])
            f = w["frames_per_second"];
        // With three equal runs the first window already agrees, so counting starts at run 0.
        w["first_counted_run"] = 0;
        w["spread"] = 0;
        w["settled"] = true;
        // As the workload is now settled, other work is the one cause left for the mark.
        w["noisy"] = w["other_busy_cpus"].get<double>() > 0.5;
    }
    // The teams' marks are worked out afresh from the workloads, since a team that was noisy only
    // through unsettled runs no longer is.
    for (json &s : a["score"]["scores"]) {
        s["noisy"] = false;
        s["noisy_workloads"] = json::array();
        for (const json &w : a["score"]["workloads"])
            if (w["team"] == s["team"] && w["noisy"].get<bool>()) {
                s["noisy"] = true;
                s["noisy_workloads"].push_back(w["workload"]);
            }
    }
    // B is copied once A is complete, so it inherits marks that already agree with its workloads.
    json b = a;
    for (json &w : b["score"]["workloads"]) {
        for (json &f : w["frames_per_second_of_runs"])
            f = 2 * f.get<double>();
        // The reference stays the same, so the ratio doubles with the frames/s. Four doubled
        // ratios multiply their product by 16, and the fourth root of 16 doubles the score.
        w["frames_per_second"] = 2 * w["frames_per_second"].get<double>();
        w["ratio"] = 2 * w["ratio"].get<double>();
    }
    for (json &s : b["score"]["scores"])
        s["score"] = 2 * s["score"].get<double>();
    // A different CPU name gives compare a difference in context to show.
    b["context"]["cpu"] = "a faster CPU";
    ASSERT_TRUE(writeFile(q.folder + "/a.json", a.dump()));
    ASSERT_TRUE(writeFile(q.folder + "/b.json", b.dump()));

    const BenchRun run = runBench(q.folder, {"compare", "a.json", "b.json", "--markdown", "c.md", "--html", "c.html"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("  CPU"), std::string::npos) << "the CPUs differ\n" << run.out;
    EXPECT_NE(run.out.find("a faster CPU"), std::string::npos) << run.out;
    // The scores' rows: team, A's score, B's, B / A.
    for (size_t k = 0; k < 2; k++) {
        const json &sa = a["score"]["scores"][k], &sb = b["score"]["scores"][k];
        std::istringstream in(run.out);
        std::string line;
        bool found = false;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string w1, w2, scoreA, scoreB, ratio;
            // Asking for the team and A's score together passes over other lines that start with
            // the same two words.
            if (words >> w1 >> w2 >> scoreA && w1 + " " + w2 == sa["team"] && scoreA == scoreText(sa["score"])) {
                // A NOISY mark may stand behind either score, depending on the machine's load
                // during the quick run. Each loop stops at the first other word: "one thread 1414
                // NOISY 2828 NOISY 2.000" leaves 2828 in scoreB and 2.000 in ratio.
                while (words >> scoreB && scoreB == "NOISY") {
                }
                while (words >> ratio && ratio == "NOISY") {
                }
                EXPECT_EQ(scoreB, scoreText(sb["score"])) << line;
                EXPECT_EQ(ratio, "2.000") << line;
                found = true;
            }
        }
        EXPECT_TRUE(found) << sa["team"] << "\n" << run.out;
    }
    const std::vector<ComparedWorkload> rows = comparedWorkloads(run.out);
    // Without this count, output with no recognisable rows would pass the loop below unchecked.
    ASSERT_EQ(rows.size(), 8u) << run.out;
    for (const ComparedWorkload &r : rows) {
        EXPECT_EQ(r.ratio, "2.000") << r.workload << ", " << r.team;
        EXPECT_EQ(r.verdict, "faster") << r.workload << ", " << r.team;
    }
    EXPECT_NE(run.out.find("B draws the same pictures as A"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Summary: B scores 2.00 times A on one thread, 2.00 times A on all threads"),
              std::string::npos)
        << run.out;
    EXPECT_NE(readFile(q.folder + "/c.md").find("| **CPU** |"), std::string::npos);
    EXPECT_NE(readFile(q.folder + "/c.html").find("Summary:"), std::string::npos);

    // Pictures that differ are named.
    b["score"]["workloads"][5]["digest"] = "0000000000000000";
    // Entry 5 is the second workload of the second team, tour-double on all threads, which the
    // message has to name.
    ASSERT_TRUE(writeFile(q.folder + "/d.json", b.dump()));
    const BenchRun differ = runBench(q.folder, {"compare", "a.json", "d.json"});
    // Differing pictures are reported but are no error: the comparison still ends with status 0.
    EXPECT_EQ(differ.status, 0) << differ.err;
    EXPECT_NE(differ.out.find("the frames of tour-double on all threads differ"), std::string::npos) << differ.out;
}

TEST(BenchScore, CompareGivesEachScoreTheSameColumnsInEveryFormat)
{
    const QuickScore &q = quickScore();
    ASSERT_EQ(q.run.status, 0) << q.run.err;
    const std::string suite = "mandel score " + std::to_string(q.score["score"]["version"].get<int>()) +
                              ", quick (a smoke test: not comparable with a full score)";
    // The same file stands on both sides, so both columns must carry the same suite text.
    expectFilesTableInEveryFormat(q.folder, {"s.json", "s.json"}, "suite", {suite, suite});
}

TEST(BenchScore, RefusesWhatItCannotRunOrCompareWithOneLineAndStatusTwo)
{
    const QuickScore &q = quickScore();
    ASSERT_EQ(q.run.status, 0) << q.run.err;
    // A folder of its own, so that the listings compared at the end hold just this test's files.
    const std::string folder = makeScratchFolder();
    ASSERT_TRUE(writeFile(folder + "/s.json", q.score.dump()));
    json full = q.score, later = q.score;
    // Only the flag changes here; the figures still agree with each other, which leaves the flag
    // as the reason to refuse.
    full["score"]["quick"] = false;
    later["score"]["suite"] = "mandel score 2";
    later["score"]["version"] = 2;
    ASSERT_TRUE(writeFile(folder + "/full.json", full.dump()));
    ASSERT_TRUE(writeFile(folder + "/later.json", later.dump()));
    // Figures that do not follow from the runs they come with.
    const struct {
        const char *name;
        void (*change)(json &score);
    } tampered[] = {
        {"negative.json", [](json &s) { s["score"]["scores"][0]["score"] = -1; }},
        {"huge.json", [](json &s) { s["score"]["scores"][0]["score"] = 1e9; }},
        {"tenfold.json",
         [](json &s) {
             // The runs keep their old values, so a median of 100 is now claimed to be 1000. The
             // marks are cleared on workloads and teams alike, to keep those two in agreement.
             json &w = s["score"]["workloads"][0];
             w["frames_per_second"] = 10 * w["frames_per_second"].get<double>();
             for (json &each : s["score"]["workloads"])
                 each["noisy"] = false;
             for (json &team : s["score"]["scores"]) {
                 team["noisy"] = false;
                 team["noisy_workloads"] = json::array();
             }
         }},
        {"calm.json",
         [](json &s) {
             // Flipping works whatever the quick run's noise was: a noisy team turns calm, and a
             // calm one turns noisy without naming a workload. Both contradict the workloads' own
             // marks.
             for (json &team : s["score"]["scores"]) {
                 team["noisy"] = !team["noisy"].get<bool>();
                 team["noisy_workloads"] = json::array();
             }
         }},
        {"reference.json",
         [](json &s) {
             // The ratio is worked out again, so this entry stays consistent: 120 frames/s against
             // 200 instead of 100 gives 0.6 instead of 1.2. The refusal has to come from the
             // reference figure.
             json &w = s["score"]["workloads"][1];
             w["reference_frames_per_second"] = 2 * w["reference_frames_per_second"].get<double>();
             w["ratio"] = w["frames_per_second"].get<double>() / w["reference_frames_per_second"].get<double>();
         }},
    };
    for (const auto &t : tampered) {
        // Each change starts from a fresh copy, so no file carries the change of another.
        json j = q.score;
        t.change(j);
        ASSERT_TRUE(writeFile(folder + "/" + t.name, j.dump()));
    }
    // A real report of the other kind, used on either side of compare below.
    const BenchRun tour = runBench(folder, {"--size", "64", "48", "--frames", "2", "--repeat", "1", "--json", "run.json"});
    ASSERT_EQ(tour.status, 0) << tour.err;
    // Listed after all inputs are written, so anything new at the end comes from a refused call,
    // such as c.md or a file named --quick.
    const std::vector<std::string> before = folderEntries(folder);

    const struct {
        const char *what;
        std::vector<std::string> args;
        const char *mentions;
    } calls[] = {
        {"an unknown argument", {"score", "--frames", "3"}, "--frames"},
        {"JSON without a file", {"score", "--json"}, "--json"},
        {"an option for a file", {"score", "--json", "--quick"}, "--quick"},
        {"a score against a run", {"compare", "s.json", "run.json"}, "run.json"},
        {"a run against a score", {"compare", "run.json", "s.json"}, "run.json"},
        {"a quick score against a full one", {"compare", "s.json", "full.json", "--markdown", "c.md"}, "quick"},
        {"another suite", {"compare", "s.json", "later.json"}, "mandel score 2"},
        {"a negative score", {"compare", "s.json", "negative.json"}, "score.scores[0].score is -1"},
        {"a score its workloads do not give", {"compare", "s.json", "huge.json"}, "is 1e+09, its workloads' "},
        {"frames/s that its runs do not give", {"compare", "s.json", "tenfold.json"}, "gives frames/s"},
        {"marks its workloads do not give", {"compare", "s.json", "calm.json"}, "is marked"},
        {"another reference machine", {"compare", "s.json", "reference.json"}, "the reference machine"},
    };
    for (const auto &c : calls) {
        SCOPED_TRACE(c.what);
        const BenchRun run = runBench(folder, c.args);
        EXPECT_EQ(run.status, 2);
        // Exactly one newline means a single line of explanation, with no usage text behind it.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(c.mentions), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(folderEntries(folder), before) << "no output file left behind";
}

} // namespace
