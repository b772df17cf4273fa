// The deep tour's report: its JSON with the run's context, the terminal's
// table, Markdown and HTML drawn from it, compare of two deep tours stop
// by stop, and what compare refuses: a deep tour against a run of another
// kind, and a tour whose numbers are out of range or disagree.
#include "files_table.h"
#include "kernel_names.h"
#include "run_bench.h"
#include "short_tour.h"
#include "text_lines.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

// The words of a line, or with `bar` its cells between bars, trimmed.
std::vector<std::string> words(const std::string &line, char bar = 0)
{
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string w;
    if (!bar) {
        while (in >> w)
            out.push_back(w);
        return out;
    }
    // The text before the first bar counts as a cell, but nothing is returned after a closing bar:
    // "| a | b |" gives "", "a" and "b".
    while (std::getline(in, w, bar)) {
        // A blank cell is safe to trim: the first erase then gets npos and empties it, and in the
        // second npos + 1 wraps to 0, which erases nothing more.
        w.erase(0, w.find_first_not_of(' '));
        w.erase(w.find_last_not_of(' ') + 1);
        out.push_back(w);
    }
    return out;
}

// Rebuilds a figure as the reports print it, from the unrounded value in the JSON, so that the
// tests can compare text with text.
std::string fixed(double v, int digits)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return text;
}

// Four significant digits, with an exponent where the size calls for one: 1234567 becomes
// "1.235e+06".
std::string general(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.4g", v);
    return text;
}

// The lines that follow the first one starting with `head`.
std::vector<std::string> linesAfter(const std::string &text, const std::string &head, size_t count)
{
    // Fewer than `count` lines come back if the text ends first, and none if no line starts with
    // `head`, so callers check the size before they index.
    const std::vector<std::string> all = lines(text);
    for (size_t k = 0; k < all.size(); k++)
        if (all[k].rfind(head, 0) == 0)
            return std::vector<std::string>(all.begin() + k + 1, all.begin() + std::min(all.size(), k + 1 + count));
    return {};
}

// The rows of the Markdown table whose rule line starts with `rule`.
std::vector<std::string> tableRows(const std::string &markdown, const std::string &rule)
{
    // The 1000 is only a cap above the size of the tables here; the table really ends at the first
    // line that does not open with a bar.
    std::vector<std::string> rows = linesAfter(markdown, rule, 1000);
    const auto end = std::find_if(rows.begin(), rows.end(), [](const std::string &l) { return l.rfind("|", 0) != 0; });
    rows.erase(end, rows.end());
    return rows;
}

size_t occurrences(const std::string &text, const std::string &what)
{
    size_t n = 0;
    // The search resumes one character on, not after the match, so overlapping matches would count
    // too: "aa" is in "aaa" twice.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

TEST(BenchDeepReport, EveryReportShowsTheContextAndTheStopsOfTheJson)
{
    const ShortTour &d = deepTour();
    ASSERT_EQ(d.run.status, 0) << d.run.err;
    ASSERT_TRUE(d.json.is_object());
    EXPECT_EQ(d.json["schema"], "mandel-bench/1");
    const json &context = d.json["context"], &tour = d.json["deep_tour"];
    EXPECT_FALSE(context["cpu"].get<std::string>().empty());
    EXPECT_GE(context["logical_cpus"].get<int>(), 1);
    EXPECT_EQ(context["threads"], 2);
    EXPECT_EQ(context["kernel"], BASE_KERNEL);
    EXPECT_EQ(context["width"], 32);
    EXPECT_EQ(context["height"], 24);
    EXPECT_TRUE(context["optimised"].is_boolean());
    const json &stops = tour["stops"];
    // The counts are asserted, not merely expected, because the loop below indexes the text and
    // Markdown rows by the stop's number.
    ASSERT_EQ(stops.size(), 15u);

    // The terminal's rows, Markdown's and HTML's, each stop's figures as
    // the file gives them.
    const std::vector<std::string> text = linesAfter(d.run.out, "width ", 15);
    ASSERT_EQ(text.size(), 15u) << d.run.out;
    const std::string markdown = readFile(d.folder + "/d.md");
    const std::vector<std::string> rows = tableRows(markdown, "|---|---:|");
    ASSERT_EQ(rows.size(), 15u) << markdown;
    const std::string page = readFile(d.folder + "/d.html");
    for (size_t k = 0; k < stops.size(); k++) {
        const json &s = stops[k];
        SCOPED_TRACE(s["width"].get<std::string>());
        // The eight cells of a stop in the order of the Markdown and HTML columns. Shares are
        // fractions in the file and percentages on show: 0.5 becomes "50.0%".
        const std::vector<std::string> shown = {s["width"].get<std::string>(),
                                                std::to_string(s["budget"].get<int>()),
                                                fixed(s["frames_per_second"], 2),
                                                std::to_string(s["reference_orbits"].get<int>()),
                                                fixed(s["reference_seconds"], 3),
                                                fixed(100 * s["skipped_share"].get<double>(), 1) + "%",
                                                general(s["work_per_second"]),
                                                fixed(s["work_ratio"], 1)};
        std::vector<std::string> inText = shown;
        // Index 3 is the count of reference orbits, which leaves seven words for the terminal's
        // row. A column put in before it in `shown` would move this index.
        inText.erase(inText.begin() + 3); // the orbits only with --wide
        EXPECT_EQ(words(text[k]), inText) << text[k];
        std::vector<std::string> cells = words(rows[k], '|');
        // Eight columns and the empty text before the first bar, which the comparison below skips.
        ASSERT_EQ(cells.size(), 9u) << rows[k];
        EXPECT_EQ(std::vector<std::string>(cells.begin() + 1, cells.end()), shown) << rows[k];
        // The row is looked for as one piece, so a cell that is missing, out of order or given an
        // attribute fails the test.
        std::string html;
        for (const std::string &cell : shown)
            html += "<td>" + cell + "</td>";
        EXPECT_NE(page.find("<tr>" + html + "</tr>"), std::string::npos) << html;
    }
    // One sentence serves all three formats; only what introduces it differs between the terminal
    // and Markdown.
    const std::string whole = fixed(tour["frames_per_second"], 2) + " frames/s; " +
                              std::to_string(tour["reference_orbits"].get<int>()) + " reference orbits";
    EXPECT_NE(d.run.out.find("all:        " + whole), std::string::npos) << d.run.out;
    EXPECT_NE(markdown.find("**Whole tour:** " + whole), std::string::npos) << markdown;
    EXPECT_NE(page.find(whole), std::string::npos);
    for (const char *row : {"| CPU | ", "| threads | 2 |", "| image | 32 x 24 |", "| check | not checked |"})
        EXPECT_NE(markdown.find(row), std::string::npos) << row << "\n" << markdown;
    // The count covers every row of the page, so a line added to the context table changes this
    // total as well.
    EXPECT_EQ(occurrences(page, "<tr>"), 1u + 15u + 15u) << "the titles, the stops, the context";
    EXPECT_EQ(occurrences(page, "data-points=\"15\""), 3u) << "the work ratio's line and points, the frames/s";
}

TEST(BenchDeepReport, ACheckedTourCarriesItsCheckInEveryReport)
{
    const ShortTour &e = checkedDeepTour();
    ASSERT_EQ(e.run.status, 0) << e.run.err;
    const json &check = e.json["deep_tour"]["check"];
    // At 16 x 4 double precision still resolves the first stop, but its
    // budget is beyond what the double lanes keep exact.
    EXPECT_EQ(check["frames"], 15);
    // 15 frames of 16 x 4 pixels make 960, the number that the sentence below repeats.
    EXPECT_EQ(check["pixels"], 15 * 16 * 4);
    EXPECT_EQ(check["exact_share"], 1.0);
    const std::string says = "15 deep frames, 960 pixels against the direct render: 100.00 % exact";
    EXPECT_NE(e.run.out.find("check:      " + says), std::string::npos) << e.run.out;
    EXPECT_NE(readFile(e.folder + "/e.md").find("**Check:** " + says), std::string::npos);
    EXPECT_NE(readFile(e.folder + "/e.md").find("| check | 100.00 % exact (worst frame 100.00 %), largest difference 0 |"),
              std::string::npos);
    EXPECT_NE(readFile(e.folder + "/e.html").find(says), std::string::npos);
}

// B: the tour A drew, twice as fast; its stop at 1e-50 with another budget.
json twiceAsFast(json j)
{
    // `j` is the function's own copy, so the caller's tour stays as it was. The pointers collected
    // below remain valid because no stop is added or removed while they are in use.
    json &tour = j["deep_tour"];
    std::vector<json *> figures = {&tour};
    for (json &s : tour["stops"])
        figures.push_back(&s);
    // Rates double while seconds halve, so each product of the two, the frames drawn and the work
    // done, is unchanged: 10 frames/s for 2 s becomes 20 frames/s for 1 s, still 20 frames.
    // Changing the rate alone would make the record contradict itself, which compare refuses.
    for (json *f : figures) {
        for (const char *rate : {"frames_per_second", "work_per_second", "work_ratio"})
            (*f)[rate] = 2 * (*f)[rate].get<double>();
        (*f)["seconds"] = (*f)["seconds"].get<double>() / 2;
    }
    // A second name for the CPU gives the comparison a line of context on which the two tours
    // differ.
    j["context"]["cpu"] = "a faster CPU";
    return j;
}

TEST(BenchDeepReport, CompareGivesEachTourTheSameColumnsInEveryFormat)
{
    const ShortTour &d = deepTour(), &e = checkedDeepTour();
    ASSERT_EQ(d.run.status, 0) << d.run.err;
    ASSERT_EQ(e.run.status, 0) << e.run.err;
    const std::string folder = makeScratchFolder();
    ASSERT_TRUE(writeFile(folder + "/d.json", d.json.dump()));
    ASSERT_TRUE(writeFile(folder + "/e.json", e.json.dump()));
    expectFilesTableInEveryFormat(folder, {"d.json", "e.json"}, "", {});
}

// The record of a tour from before its stops below 1e-300: its first 13
// stops, with the whole tour's figures theirs.
json olderTour(json j)
{
    json &tour = j["deep_tour"];
    json &stops = tour["stops"];
    // Stops 0 to 12 stay. The totals below must then be worked out again, as compare refuses a
    // tour whose own figures disagree with its stops.
    stops.erase(stops.begin() + 13, stops.end());
    int frames = 0, orbits = 0;
    double seconds = 0, orbitSeconds = 0, work = 0;
    for (const json &s : stops) {
        frames += s["frames"].get<int>();
        seconds += s["seconds"].get<double>();
        orbits += s["reference_orbits"].get<int>();
        orbitSeconds += s["reference_seconds"].get<double>();
        // A rate has to be weighted by its time before it is summed: 100 a second for 2 s and 400
        // a second for 1 s are 600 in 3 s, so 200 a second, not the mean of 250.
        work += s["work_per_second"].get<double>() * s["seconds"].get<double>();
    }
    tour["frames"] = frames;
    tour["seconds"] = seconds;
    tour["frames_per_second"] = frames / seconds;
    tour["reference_orbits"] = orbits;
    tour["reference_seconds"] = orbitSeconds;
    tour["work_per_second"] = work / seconds;
    // The brute-force rate is kept from the full tour, so only the work rate above it changes with
    // the stops left out.
    tour["work_ratio"] = work / seconds / tour["brute_force"]["iterations_per_second"].get<double>();
    return j;
}

// An older tour still reads, and compare holds it to a tour of today on
// the stops both drew, either way round.
TEST(BenchDeepReport, CompareHoldsAnOlderTourToTodaysOnTheStopsBothHave)
{
    const ShortTour &d = deepTour();
    ASSERT_EQ(d.run.status, 0) << d.run.err;
    const std::string folder = makeScratchFolder();
    ASSERT_TRUE(writeFile(folder + "/old.json", olderTour(d.json).dump()));
    ASSERT_TRUE(writeFile(folder + "/new.json", twiceAsFast(d.json).dump()));
    // Both orders are run because the shorter tour may be A or B.
    for (const std::vector<std::string> &files : {std::vector<std::string>{"old.json", "new.json"},
                                                  std::vector<std::string>{"new.json", "old.json"}}) {
        SCOPED_TRACE(files[0] + " against " + files[1]);
        const BenchRun run = runBench(folder, {"compare", files[0], files[1]});
        ASSERT_EQ(run.status, 0) << run.err;
        // Thirteen shared stops and the row for the whole. As linesAfter returns no more than it
        // is asked for, the size alone would not show an extra stop; finding "all" in the last
        // place does.
        const std::vector<std::string> rows = linesAfter(run.out, "width ", 14);
        ASSERT_EQ(rows.size(), 14u) << run.out;
        EXPECT_EQ(words(rows[12])[0], "1e-300") << run.out;
        EXPECT_EQ(words(rows[13])[0], "all") << run.out;
        EXPECT_EQ(run.out.find("1e-1000"), std::string::npos) << run.out;
    }
}

TEST(BenchDeepReport, CompareSetsTwoToursSideBySideStopByStop)
{
    const ShortTour &d = deepTour();
    ASSERT_EQ(d.run.status, 0) << d.run.err;
    const std::string folder = makeScratchFolder();
    ASSERT_TRUE(writeFile(folder + "/a.json", d.json.dump()));
    ASSERT_TRUE(writeFile(folder + "/b.json", twiceAsFast(d.json).dump()));
    const BenchRun run = runBench(folder, {"compare", "a.json", "b.json", "--markdown", "c.md", "--html", "c.html"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("a faster CPU"), std::string::npos) << run.out;

    // width, budget, A frames/s, B frames/s, B / A, verdict, A x brute, B x brute, work B / A
    const std::vector<std::string> rows = linesAfter(run.out, "width ", 16);
    // Fifteen stops and the row for the whole tour.
    ASSERT_EQ(rows.size(), 16u) << run.out;
    const json &stops = d.json["deep_tour"]["stops"];
    size_t k = 0;
    for (const json &s : stops) {
        const std::vector<std::string> w = words(rows[k++]);
        ASSERT_EQ(w.size(), 9u) << rows[k - 1];
        EXPECT_EQ(w[0], s["width"]);
        EXPECT_EQ(w[2], fixed(s["frames_per_second"], 2));
        // Doubled before it is rounded: 1.234 frames/s must show as 2.47, where doubling the
        // printed 1.23 would give 2.46.
        EXPECT_EQ(w[3], fixed(2 * s["frames_per_second"].get<double>(), 2));
        EXPECT_EQ(w[4], "2.000");
        EXPECT_EQ(w[5], "faster");
        EXPECT_EQ(w[8], "2.000");
    }
    // The row for the whole tour has no budget, so it holds eight words where a stop's row has
    // nine, and each figure after the name stands one place further left.
    const std::vector<std::string> all = words(rows.back());
    EXPECT_EQ(all, (std::vector<std::string>{"all", fixed(d.json["deep_tour"]["frames_per_second"], 2),
                                             fixed(2 * d.json["deep_tour"]["frames_per_second"].get<double>(), 2),
                                             "2.000", "faster", fixed(d.json["deep_tour"]["work_ratio"], 1),
                                             fixed(2 * d.json["deep_tour"]["work_ratio"].get<double>(), 1), "2.000"}));
    EXPECT_NE(run.out.find("Summary: B drew the deep tour 2.00 times as fast as A; work per second over its own "
                           "brute-force rate: B 2.00 times A's"),
              std::string::npos)
        << run.out;
    const std::string markdown = readFile(folder + "/c.md");
    EXPECT_NE(markdown.find("| **CPU** |"), std::string::npos);
    EXPECT_EQ(tableRows(markdown, "|---|---:|").size(), 16u) << "15 stops and the whole tour\n" << markdown;
    const std::string page = readFile(folder + "/c.html");
    // Every stop and the whole tour are marked faster, since the rates of all of them were
    // doubled.
    EXPECT_EQ(occurrences(page, "<tr class=\"faster\">"), 16u);
    EXPECT_NE(page.find("<tr class=\"differs\"><td>CPU</td>"), std::string::npos);
}

// Holds an escape sequence that sets a terminal's title, one that clears the screen, a control
// character of two bytes in UTF-8, bars with and without a backslash, an HTML tag, and a line
// break before a Markdown heading. The literal is split after \x9b because a hex escape takes
// every hex digit that follows, and "31" would join it.
const std::string HOSTILE = "x\x1b]0;PWNED\x07\x1b[2J\xc2\x9b" "31m | y\\| <img src=x onerror=alert(1)>\r\n# h ";

TEST(BenchDeepReport, TextFromATourIsShownNeverObeyed)
{
    const ShortTour &d = deepTour();
    ASSERT_EQ(d.run.status, 0) << d.run.err;
    json j = d.json;
    // The field's name is added to the end, so the eight hostile texts, six here and two kernels
    // below, differ from one another.
    for (const char *field : {"date", "version", "cpu", "compiler", "build_type", "flags"})
        j["context"][field] = HOSTILE + field;
    j["deep_tour"]["kernel"] = HOSTILE + "kernel";
    j["deep_tour"]["brute_force"]["kernel"] = HOSTILE + "brute";
    const std::string folder = makeScratchFolder();
    ASSERT_TRUE(writeFile(folder + "/a.json", j.dump()));
    ASSERT_TRUE(writeFile(folder + "/a b.json", d.json.dump()));
    const BenchRun run = runBench(folder, {"compare", "a.json", "a b.json", "--markdown", "c.md", "--html", "c.html"});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const std::string &text : {run.out, readFile(folder + "/c.md")}) {
        for (size_t k = 0; k < text.size(); k++) {
            // Unsigned, as a plain char may be negative for bytes from 0x80 up and the comparisons
            // would go wrong. The last test finds U+0080 to U+009F, written in UTF-8 as 0xc2 and a
            // second byte below 0xa0: c2 9b is refused, while c2 a0, a no-break space, passes.
            const unsigned char c = text[k], next = k + 1 < text.size() ? text[k + 1] : 0;
            ASSERT_FALSE((c < 0x20 && c != '\n') || c == 0x7f || (c == 0xc2 && next >= 0x80 && next < 0xa0))
                << "byte " << static_cast<int>(c) << " at " << k;
        }
    }
    // The control bytes must appear spelled out in printable characters, which shows that the text
    // was escaped and not just dropped.
    EXPECT_GE(occurrences(run.out, "x\\x1b]0;PWNED\\x07"), 7u) << run.out;
    // Every Markdown table row has its header's cells (bars no backslash
    // escapes), and the headings are the program's own.
    size_t headerBars = 0;
    for (const std::string &line : lines(readFile(folder + "/c.md"))) {
        if (line.rfind("|", 0) != 0) {
            // A line outside a table ends the one before it, so the next line with a bar is taken
            // as a new header and sets the count afresh.
            headerBars = 0;
            if (line.rfind("#", 0) == 0) {
                // The hostile text has a line break followed by "# h": if the break got through, a
                // heading that is not among these three would turn up here.
                EXPECT_TRUE(line == "## mandel-bench compare: deep tours" || line == "### Context" ||
                            line == "### B against A")
                    << line;
            }
            continue;
        }
        size_t bars = 0, backslashes = 0;
        for (char c : line) {
            // A bar divides cells only after an even number of backslashes: in "\|" it is text, in
            // "\\|" the backslash is the escaped one and the bar counts. The run of backslashes is
            // updated afterwards because the test concerns those before this character.
            bars += c == '|' && backslashes % 2 == 0;
            backslashes = c == '\\' ? backslashes + 1 : 0;
        }
        if (headerBars == 0)
            headerBars = bars;
        EXPECT_EQ(bars, headerBars) << line;
    }
    const std::string page = readFile(folder + "/c.html");
    EXPECT_EQ(page.find("<img src=x"), std::string::npos);
    // Equal counts mean that each copy of the hostile text on the page also carries its tag in
    // escaped form, in full.
    EXPECT_EQ(occurrences(page, "&lt;img src=x onerror=alert(1)&gt;"), occurrences(page, "PWNED"));
    EXPECT_GE(occurrences(page, "PWNED"), 7u);
}

TEST(BenchDeepReport, CompareRefusesAMixedPairAndATamperedTourWithOneLine)
{
    const ShortTour &d = deepTour();
    ASSERT_EQ(d.run.status, 0) << d.run.err;
    const std::string folder = makeScratchFolder();
    // An ordinary run, to be set against the deep tour in either order.
    ASSERT_EQ(runBench(folder, {"--size", "64", "48", "--frames", "2", "--repeat", "1", "--json", "run.json"}).status,
              0);
    ASSERT_TRUE(writeFile(folder + "/d.json", d.json.dump()));
    // What is changed in the tour, and what the refusal names.
    const struct {
        const char *mentions;
        // A plain function pointer is enough because none of the lambdas captures anything; each
        // gets a fresh copy of the tour to change.
        void (*change)(json &j);
    } tampered[] = {
        {"deep_tour.stops[3].skipped_share", [](json &j) { j["deep_tour"]["stops"][3]["skipped_share"] = 1.5; }},
        {"deep_tour.stops[0].budget", [](json &j) { j["deep_tour"]["stops"][0]["budget"] = 0; }},
        {"deep_tour.work_per_second", [](json &j) { j["deep_tour"]["work_per_second"] = -1; }},
        {"the stop at 1e-75 ran",
         [](json &j) { j["deep_tour"]["stops"][3]["frames_per_second"] = 2 * j["deep_tour"]["stops"][3]["frames_per_second"].get<double>(); }},
        {"a work ratio of",
         [](json &j) { j["deep_tour"]["work_ratio"] = 3 * j["deep_tour"]["work_ratio"].get<double>(); }},
        {"has no width", [](json &j) { j["deep_tour"]["stops"][5]["width"] = "deep"; }},
        {"its stops have", [](json &j) { j["deep_tour"]["frames"] = 14; }},
        {"no \"schema\"", [](json &j) {
             // The tour is copied out first, then the whole record is replaced by an object with
             // that single member, which leaves it without schema or context.
             const json tour = j["deep_tour"];
             j = {{"deep_tour", tour}};
         }},
        {"deep_tour: no stops", [](json &j) { j["deep_tour"]["stops"] = json::array(); }},
        // A stop of another budget or width, and a stop more or less.
        {"deep_tour.stops[4] is the stop at", [](json &j) {
             // One more than the real budget is still a possible number; it is refused because the
             // stop no longer matches the tour's own.
             j["deep_tour"]["stops"][4]["budget"] = j["deep_tour"]["stops"][4]["budget"].get<int>() + 1;
         }},
        {"deep_tour.stops[6] is the stop at 1e-123", [](json &j) { j["deep_tour"]["stops"][6]["width"] = "1e-123"; }},
        {"deep_tour: 14 stops, the tour has 15 (13 in a tour recorded before its stops below 1e-300)",
         [](json &j) { j["deep_tour"]["stops"].erase(14); }},
        {"deep_tour: 16 stops, the tour has 15",
         [](json &j) { j["deep_tour"]["stops"].push_back(j["deep_tour"]["stops"][14]); }},
        {"another point", [](json &j) { j["deep_tour"]["re"] = "0.25"; }},
        {"deep_tour.check.exact_share is 2",
         [](json &j) {
             // 768 is the 32 x 24 pixels of a frame, so frames and pixels agree with the tour and
             // the share above 1 is the one thing wrong.
             j["deep_tour"]["check"] = {{"frames", 15}, {"pixels", 15 * 768}, {"exact_share", 2},
                                        {"worst_frame_share", 1}, {"largest_difference", 0}};
         }},
        {"the worst frame is better", [](json &j) {
             // Each share is within its range, but the worst frame cannot be wholly exact when
             // only half of all the pixels are.
             j["deep_tour"]["check"] = {{"frames", 15}, {"pixels", 15 * 768}, {"exact_share", 0.5},
                                        {"worst_frame_share", 1}, {"largest_difference", 3}};
         }},
    };
    std::vector<std::pair<const char *, std::vector<std::string>>> calls = {
        {"'run.json' is not a deep tour's report", {"compare", "d.json", "run.json"}},
        {"'run.json' is not a deep tour's report", {"compare", "run.json", "d.json"}},
    };
    // The files are named by their place in the table, t0.json for the first case, which the trace
    // of a failure then shows.
    for (size_t k = 0; k < std::size(tampered); k++) {
        json j = d.json;
        tampered[k].change(j);
        const std::string name = "t" + std::to_string(k) + ".json";
        ASSERT_TRUE(writeFile(folder + "/" + name, j.dump()));
        calls.push_back({tampered[k].mentions, {"compare", "d.json", name}});
    }

    // Listed once every input has been written, so that whatever is new at the end was left by a
    // refused compare.
    const std::vector<std::string> before = folderEntries(folder);
    for (auto &[mentions, args] : calls) {
        SCOPED_TRACE(args[1] + " " + args[2]);
        // Both output files are asked for on each call; without them the check that no file is
        // left behind would prove nothing.
        args.insert(args.end(), {"--markdown", "c.md", "--html", "c.html"});
        const BenchRun run = runBench(folder, args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        // Together with the single line break counted above, this makes the refusal one line that
        // opens with the command's name.
        EXPECT_EQ(run.err.rfind("mandel-bench compare: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(mentions), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(folderEntries(folder), before) << "no output file left behind";
}

TEST(BenchDeepReport, AnAtViewsReportCarriesItsDeepLineAndItsCheck)
{
    const ShortTour &a = deepAtView();
    ASSERT_EQ(a.run.status, 0) << a.run.err;
    const json &view = a.json["at_view"];
    EXPECT_EQ(a.json["schema"], "mandel-bench/1");
    EXPECT_EQ(a.json["context"]["threads"], 2);
    EXPECT_EQ(view["engine"], "deep");
    EXPECT_EQ(view["budget"], 1000);
    EXPECT_EQ(view["kernels"].size(), a.json["context"]["kernels"].size());
    for (const json &k : view["kernels"]) {
        // With a single repeat there is one run per kernel, so the kernel's figure must be exactly
        // that run's.
        ASSERT_EQ(k["frames_per_second_of_runs"].size(), 1u);
        EXPECT_EQ(k["frames_per_second"], k["frames_per_second_of_runs"][0]);
        char line[128];
        // The line breaks at both ends make the search match a complete line: the name padded to
        // 10 columns, then the rate in 12 with three decimals.
        std::snprintf(line, sizeof line, "\n%-10s %12.3f\n", k["kernel"].get<std::string>().c_str(),
                      k["frames_per_second"].get<double>());
        EXPECT_NE(a.run.out.find(line), std::string::npos) << line << a.run.out;
    }
    // The terminal's deep line, from the figures in the file.
    const json &deep = view["deep"];
    // Built once from the file's figures and looked for in the terminal's text, the Markdown and
    // the page, so the three must round alike.
    char says[256];
    std::snprintf(says, sizeof says,
                  "reference orbit %.3f s; %.1f %% of the iterations skipped, %.2f perturbed steps and %.2f "
                  "restarts a pixel",
                  deep["reference_seconds"].get<double>(), 100 * deep["skipped_share"].get<double>(),
                  deep["perturbed_steps_per_pixel"].get<double>(), deep["restarts_per_pixel"].get<double>());
    EXPECT_NE(a.run.out.find(std::string("deep:       ") + says), std::string::npos) << says << "\n" << a.run.out;
    EXPECT_GT(deep["skipped_share"].get<double>(), 0.0);
    EXPECT_GT(deep["perturbed_steps_per_pixel"].get<double>(), 0.0);
    const std::string markdown = readFile(a.folder + "/a.md"), page = readFile(a.folder + "/a.html");
    EXPECT_NE(markdown.find(std::string("**Deep:** ") + says), std::string::npos) << markdown;
    EXPECT_NE(page.find(says), std::string::npos);
    // Two frames of every kernel the processor has, each of 24 x 16 pixels.
    const int checked = 2 * static_cast<int>(view["kernels"].size());
    const std::string check = std::to_string(checked) + " deep frames, " + std::to_string(checked * 24 * 16) +
                              " pixels against the direct render: 100.00 % exact";
    EXPECT_EQ(view["check"]["frames"], checked);
    EXPECT_NE(markdown.find("**Check:** " + check), std::string::npos) << markdown;
    EXPECT_NE(page.find(check), std::string::npos);
    EXPECT_NE(page.find("id=\"last-frame\""), std::string::npos);
    // One row for each kernel measured, however many the processor offers.
    EXPECT_EQ(tableRows(markdown, "|---|---:|").size(), view["kernels"].size()) << markdown;

    EXPECT_EQ(deep["proved_share"], 0.0) << "no pixel of the view is inside";

    // compare reads runs, deep tours and scores, not these.
    const BenchRun compare = runBench(a.folder, {"compare", "a.json", "a.json"});
    EXPECT_EQ(compare.status, 2);
    // The message is compared whole, so any further line on standard error fails the test too.
    EXPECT_EQ(compare.err, "mandel-bench compare: 'a.json': the report of an --at view, which compare does not read\n");
}

// A view of a minibrot's nucleus, whose reference orbit closes on its
// cycle: the deep line says how many of the pixels were proved inside.
TEST(BenchDeepReport, AnAtViewOfAMinibrotSaysHowManyPixelsWereProvedInside)
{
    const std::string folder = makeScratchFolder();
    const BenchRun run = runBench(folder,
                                  {"--at", "-3.991057695385071052740966488201036708108137916761218398296156960697151e-16",
                                   "1.000000000000001194092808772765616482607865283273634346669816975594289", "1e-30",
                                   "--iterations", "600", "--size", "64", "48", "--frames", "1", "--repeat", "1",
                                   "--json", "n.json"},
                                  2);
    ASSERT_EQ(run.status, 0) << run.err;
    // Held by value: the parsed document is a temporary that is gone after this statement, and a
    // reference into it would dangle.
    const json deep = json::parse(readFile(folder + "/n.json"))["at_view"]["deep"];
    // Only a lower bound is set for the share; the exact figure is taken from the file for the
    // sentence below.
    EXPECT_GT(deep["proved_share"].get<double>(), 0.3);
    char says[64];
    // The sentence must end the line, as the break is part of the text looked for. A share of
    // 0.456 reads "45.6 %".
    std::snprintf(says, sizeof says, "; %.1f %% of the pixels proved inside\n", 100 * deep["proved_share"].get<double>());
    EXPECT_NE(run.out.find(says), std::string::npos) << says << run.out;
}

} // namespace
