// The HTML report opened in a real browser, headless Chromium: the page it
// builds (its DOM, dumped) has every plot with as many points as the report
// has figures, and its screenshot is not blank. The page must stand alone:
// no script, nothing to fetch.
#include "run_bench.h"
#include "short_tour.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using nlohmann::json;

namespace {

// Both the DOM dump and the screenshot start from these switches, and each caller then adds its
// own mode and the page's address. The profile directory lies inside the tour's folder, so a run
// neither reads nor changes the profile of whoever runs the tests.
std::vector<std::string> browserArgs(const std::string &folder)
{
    std::vector<std::string> args = {"--headless",
                                     "--disable-gpu",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--disable-quic",
                                     "--hide-scrollbars",
                                     "--user-data-dir=" + folder + "/profile"};
    if (geteuid() == 0)
        args.push_back("--no-sandbox"); // Chromium refuses to run as root with its sandbox
    return args;
}

// The DOM of the page after Chromium has built it.
std::string dumpDom(const std::string &folder, const std::string &page)
{
    std::vector<std::string> args = browserArgs(folder);
    args.push_back("--dump-dom");
    args.push_back("file://" + folder + "/" + page);
    const BenchRun run = runProgram(CHROMIUM_PATH, folder, args, 120);
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so cannot
    // stand in a function that returns a string. After a failed run the caller still gets whatever
    // was printed.
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
}

// The part of the DOM that is the plot with this id.
std::string plotElement(const std::string &dom, const std::string &id)
{
    // The closing quote belongs to the match, so an id that merely begins with this one is not
    // taken for it. The class must come directly before the id. A plot that is not there gives an
    // empty string, in which the helpers below find no series, no bars and no circles.
    const size_t start = dom.find("<svg class=\"plot\" id=\"" + id + "\"");
    if (start == std::string::npos)
        return "";
    return dom.substr(start, dom.find("</svg>", start) - start);
}

// The value of an attribute of the element that starts at `at`.
std::string attribute(const std::string &dom, size_t at, const std::string &name)
{
    // The tag's own '>' bounds the search: an attribute found beyond it belongs to a later element
    // and counts as absent. The space before the name matters too, since without it "points" would
    // also match inside "data-points".
    const size_t end = dom.find('>', at);
    const size_t start = dom.find(" " + name + "=\"", at);
    if (start == std::string::npos || start > end)
        return "";
    // Steps over the space, the name, the equals sign and the opening quote: for "points" that is
    // 6 + 3 = 9 characters.
    const size_t value = start + name.size() + 3;
    return dom.substr(value, dom.find('"', value) - value);
}

// The polyline of the named series: its data-points and the coordinate
// pairs it really has. (Searched by hand: std::regex recurses once per
// character and overflows the stack on a long points list.)
std::pair<int, int> linePoints(const std::string &plot, const std::string &name)
{
    // The name is found somewhere inside the tag, so the search then goes back to the "<polyline"
    // that opens it, because attribute() reads from the start of an element. A missing series
    // gives -1 for both numbers, which no expected pair equals.
    const size_t at = plot.find("data-name=\"" + name + "\"");
    if (at == std::string::npos)
        return {-1, -1};
    const size_t start = plot.rfind("<polyline", at);
    const std::string points = attribute(plot, start, "points");
    // Each coordinate pair is written "x,y" and has one comma, so "0,5 1,7" counts as two points.
    // Returning the declared number beside the drawn one lets a single comparison check both.
    return {std::stoi(attribute(plot, start, "data-points")), static_cast<int>(std::count(points.begin(), points.end(), ','))};
}

// Returns the sum of the data-count values and puts the number of bars in *bars. A rect without
// data-count is no bar and is passed over. Both results are 0 for an empty plot.
long long barCounts(const std::string &plot, int *bars)
{
    long long sum = 0;
    *bars = 0;
    for (size_t at = plot.find("<rect "); at != std::string::npos; at = plot.find("<rect ", at + 1)) {
        const std::string count = attribute(plot, at, "data-count");
        if (!count.empty()) {
            sum += std::stoll(count);
            ++*bars;
        }
    }
    return sum;
}

// Moves on by one character after a match, so overlapping matches would each count; the texts
// searched for here cannot overlap themselves.
int count(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

// The number is returned as text so that a missing group can be told from one with 0 frames:
// "none" never equals a printed total, and it shows up in the failure message.
std::string groupFrames(const json &set, const std::string &name)
{
    for (const json &g : set["groups"])
        if (g["group"] == name)
            return std::to_string(g["frames"].get<int>());
    return "none";
}

// Width and height from a PNG's header, base64-encoded in a data URI.
std::pair<int, int> dataUriPngSize(const std::string &base64)
{
    // Only the first 24 bytes are decoded, which take 32 base64 characters: 8 of signature, 8 of
    // the first chunk's length and type, then 4 of width and 4 of height. A caller may therefore
    // pass just the beginning of the data.
    std::string bytes;
    int bits = 0, value = 0;
    for (char c : base64) {
        const char *digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char *at = std::strchr(digits, c);
        if (c == '=' || at == nullptr)
            break;
        // Each character adds 6 bits at the low end, and a byte is taken as soon as 8 are waiting.
        // With "iV", 34 and 21 make 2197; of its 12 bits the upper 8 are 2197 >> 4 = 137, the
        // first byte of a PNG. The mask drops bits already used, so the shift cannot overflow on
        // long input.
        value = (value << 6 | static_cast<int>(at - digits)) & 0xffffff;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>(value >> bits & 0xff);
        }
        if (bytes.size() >= 24)
            break;
    }
    // The letters start at offset 1, after the signature's first byte 137. Data that is too short
    // or no PNG gives a size of 0 by 0.
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0)
        return {0, 0};
    // PNG stores its numbers with the highest byte first: 0, 0, 3, 232 is 3 * 256 + 232 = 1000.
    // The casts keep a byte above 127 from turning negative where char is signed.
    auto word = [&](size_t at) {
        return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
    };
    return {static_cast<int>(word(16)), static_cast<int>(word(20))};
}

// Searches the raw text, so the forbidden words may not appear even in the page's visible text or
// its comments.
void expectSelfContained(const std::string &page)
{
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("url("), std::string::npos);
    EXPECT_EQ(page.find("@import"), std::string::npos);
    // Every src and href must hold its content inline as a data: URI; even a link to a place
    // within the page fails. The 5 is the length of "data:".
    for (const char *link : {"src=\"", "href=\""})
        for (size_t at = page.find(link); at != std::string::npos; at = page.find(link, at + 1))
            EXPECT_EQ(page.compare(at + std::strlen(link), 5, "data:"), 0) << "a link to fetch: " << page.substr(at, 60);
}

// The screenshot of the page, read back: it must show more than a blank.
void expectScreenshotNotBlank(const std::string &folder, const std::string &page)
{
    std::vector<std::string> args = browserArgs(folder);
    args.push_back("--window-size=1000,2400");
    args.push_back("--screenshot=" + folder + "/shot.png");
    args.push_back("file://" + folder + "/" + page);
    const BenchRun run = runProgram(CHROMIUM_PATH, folder, args, 120);
    ASSERT_EQ(run.status, 0) << run.err;

    // The order of these calls matters: libpng wants the version set before the read begins, the
    // header then fills in width and height, and PNG_IMAGE_SIZE needs those together with the
    // chosen format. A row stride of 0 means rows without padding.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (folder + "/shot.png").c_str())) << "no screenshot";
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    EXPECT_EQ(image.width, 1000u);
    size_t inked = 0;
    std::set<unsigned> colours;
    for (size_t k = 0; k + 2 < pixels.size(); k += 3) {
        const unsigned rgb = pixels[k] << 16 | pixels[k + 1] << 8 | pixels[k + 2];
        inked += rgb != 0xffffff;
        colours.insert(rgb);
    }
    // Three bytes make a pixel, so size / 3 is the number of pixels and a twentieth of that is 5
    // %. At 1000 by 2400, more than 120,000 pixels must differ from pure white.
    EXPECT_GT(inked, pixels.size() / 3 / 20) << "less than 5 % of the page is drawn on";
    EXPECT_GT(colours.size(), 30u) << "text, plots and the frame show many colours";
}

// The DOM of one of a tour's pages, which must stand alone.
std::string builtPage(const ShortTour &t, const std::string &page)
{
    // The file is checked as it was written, before the browser has parsed it.
    expectSelfContained(readFile(t.folder + "/" + page));
    const std::string dom = dumpDom(t.folder, page);
    EXPECT_NE(dom.find("</html>"), std::string::npos) << dom.substr(0, 500);
    return dom;
}

class BenchHtml : public testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test's body from running, so the tests can start the
        // browser without checking for it again.
        if (std::string(CHROMIUM_PATH).empty() || access(CHROMIUM_PATH, X_OK) != 0)
            GTEST_SKIP() << "chromium is not installed (scripts/install-deps.sh installs it)";
    }
};

TEST_F(BenchHtml, RunPageHasEveryPlotWithItsPoints)
{
    const ShortTour &t = shortTour();
    ASSERT_EQ(t.run.status, 0) << t.run.err;
    const std::string dom = builtPage(t, "r.html");
    const json &headline = t.json["run_sets"][0];

    const std::string times = plotElement(dom, "frame-times");
    EXPECT_EQ(linePoints(times, "this run: frame time"), std::make_pair(2500, 2500));
    EXPECT_EQ(linePoints(times, "zoom depth"), std::make_pair(2500, 2500));
    EXPECT_EQ(count(times, "class=\"band double\""), 1) << "one stretch of double-precision frames";

    for (const char *precision : {"float", "double"}) {
        SCOPED_TRACE(precision);
        int bars = 0;
        // The bars' counts must add up to the group's frames in the JSON, however the frames are
        // divided among the bars.
        const long long frames = barCounts(plotElement(dom, std::string("distribution-") + precision), &bars);
        EXPECT_EQ(std::to_string(frames), groupFrames(headline, precision)) << "every frame in some bar";
        EXPECT_GT(bars, 1);
    }

    const std::string scaling = plotElement(dom, "scaling");
    EXPECT_EQ(count(scaling, "<circle"), static_cast<int>(t.json["scaling"].size()));
    EXPECT_EQ(linePoints(scaling, "ideal"), std::make_pair(2, 2));

    int bars = 0;
    barCounts(plotElement(dom, "kernels"), &bars);
    EXPECT_EQ(bars, 2 * 5) << "sse and scalar, five groups each";

    const size_t image = dom.find("<img id=\"last-frame\"");
    ASSERT_NE(image, std::string::npos);
    const std::string source = attribute(dom, image, "src"), prefix = "data:image/png;base64,";
    // Has to stop the test on failure: substr below throws when the source is shorter than the
    // prefix.
    ASSERT_EQ(source.compare(0, prefix.size(), prefix), 0) << source.substr(0, 40);
    EXPECT_EQ(dataUriPngSize(source.substr(prefix.size())), std::make_pair(SHORT_TOUR_WIDTH, SHORT_TOUR_HEIGHT));
    for (const char *label : {"frame time, ms", "zoom depth, decades", "frame of the workload", "threads", "frames per second"})
        EXPECT_NE(dom.find(label), std::string::npos) << "axis label " << label;

    expectScreenshotNotBlank(t.folder, "r.html");
}

// The bars of one series of a bar plot: how many, and the frames they count.
std::pair<int, long long> seriesBars(const std::string &plot, const std::string &name)
{
    // The series ends at the first "</g>" after its name. Without that cut, barCounts would add
    // the bars of the series that follow.
    const size_t at = plot.find("data-name=\"" + name + "\"");
    if (at == std::string::npos)
        return {0, 0};
    int bars = 0;
    const long long frames = barCounts(plot.substr(at, plot.find("</g>", at) - at), &bars);
    return {bars, frames};
}

// Sums over all groups of a run set, to be compared with what seriesBars counts in the plot.
long long framesOfGroups(const json &set)
{
    long long frames = 0;
    for (const json &g : set["groups"])
        frames += g["frames"].get<long long>();
    return frames;
}

TEST_F(BenchHtml, KernelsPageShowsEveryKernelThatRanWithItsFigures)
{
    const ShortTour &t = kernelsTour();
    ASSERT_EQ(t.run.status, 0) << t.run.err;
    const std::string dom = builtPage(t, "k.html");

    // A bar for each group of every run set at the headline's threads: the
    // kernels and the scalar code.
    const std::string plot = plotElement(dom, "kernels");
    const json &sets = t.json["run_sets"];
    // One set for each kernel listed in the context, and one more for the scalar code.
    ASSERT_EQ(sets.size(), t.json["context"]["kernels"].size() + 1);
    for (const json &set : sets) {
        const std::string kernel = set["kernel"];
        SCOPED_TRACE(kernel);
        EXPECT_NE(plot.find("data-name=\"" + kernel + "\" data-points=\"5\""), std::string::npos) << plot.substr(0, 400);
        EXPECT_EQ(seriesBars(plot, kernel), std::make_pair(5, framesOfGroups(set)));
    }
    // Counted over the whole plot this time, so a bar outside the series checked above is noticed:
    // three sets, for example, must give exactly 15.
    int bars = 0;
    barCounts(plot, &bars);
    EXPECT_EQ(bars, 5 * static_cast<int>(sets.size()));

    // The kernels table with the JSON's figures, row by row.
    const size_t table = dom.find("<table id=\"kernels-table\">");
    ASSERT_NE(table, std::string::npos);
    const std::string rows = dom.substr(table, dom.find("</table>", table) - table);
    EXPECT_EQ(count(rows, "<tr>"), 1 + static_cast<int>(t.json["kernels"].size()));
    for (const json &k : t.json["kernels"]) {
        // The row is matched as one string, so a right figure in the wrong column fails too.
        // Figures are rounded to two decimals, 12.346 becoming 12.35, and the page has to print
        // them the same way.
        char cells[160];
        std::snprintf(cells, sizeof cells, "<td>%s</td><td>%s</td><td>%d</td><td>%.2f</td><td>%.2f×</td>",
                      k["kernel"].get<std::string>().c_str(), k["group"].get<std::string>().c_str(),
                      k["frames"].get<int>(), k["frames_per_second"].get<double>(),
                      k["speed_up_over_sse"].get<double>());
        EXPECT_NE(rows.find(cells), std::string::npos) << cells;
    }
    EXPECT_NE(dom.find("Every frame identical on every kernel."), std::string::npos);
    EXPECT_NE(dom.find("<td>throughput floor</td>"), std::string::npos);
    expectScreenshotNotBlank(t.folder, "k.html");
}

TEST_F(BenchHtml, ComparePageHasARatioForEveryRow)
{
    const ShortTour &t = shortTour();
    ASSERT_EQ(t.run.status, 0) << t.run.err;
    // The report is compared with itself, so both sides have the same figures and every row must
    // come out within noise. It relies on the r.json that the tour left in its folder.
    const BenchRun run = runBench(t.folder, {"compare", "r.json", "r.json", "--html", "c.html"});
    ASSERT_EQ(run.status, 0) << run.err;
    expectSelfContained(readFile(t.folder + "/c.html"));
    const std::string dom = dumpDom(t.folder, "c.html");
    const std::string ratios = plotElement(dom, "ratios-B");
    // The 20 rows are checked three ways: the declared number here, the circles drawn, and the
    // verdicts in the table below.
    EXPECT_NE(ratios.find("data-points=\"20\""), std::string::npos) << ratios.substr(0, 300);
    EXPECT_EQ(count(ratios, "<circle"), 20);
    const std::string times = plotElement(dom, "frame-times");
    EXPECT_EQ(linePoints(times, "A: frame time"), std::make_pair(2500, 2500));
    EXPECT_EQ(linePoints(times, "B: frame time"), std::make_pair(2500, 2500));
    EXPECT_EQ(count(dom, "<td>within noise</td>"), 20);
    const size_t image = dom.find("<img id=\"last-frame\"");
    ASSERT_NE(image, std::string::npos) << "the last frame, drawn again, has the digest A recorded";
    // 22 is the length of "data:image/png;base64,".
    EXPECT_EQ(dataUriPngSize(attribute(dom, image, "src").substr(22)), std::make_pair(SHORT_TOUR_WIDTH, SHORT_TOUR_HEIGHT));
    expectScreenshotNotBlank(t.folder, "c.html");
}

TEST_F(BenchHtml, DeepTourPageHasEveryStopInItsTableAndItsPlot)
{
    const ShortTour &d = deepTour();
    ASSERT_EQ(d.run.status, 0) << d.run.err;
    const std::string dom = builtPage(d, "d.html");
    const size_t stops = dom.find("<table id=\"stops\">");
    ASSERT_NE(stops, std::string::npos);
    // "<tr" is left open so that rows with attributes count as well.
    EXPECT_EQ(count(dom.substr(stops, dom.find("</table>", stops) - stops), "<tr"), 16) << "the titles and 15 stops";
    const std::string plot = plotElement(dom, "depth");
    EXPECT_EQ(linePoints(plot, "× brute"), std::make_pair(15, 15)) << plot.substr(0, 400);
    EXPECT_EQ(linePoints(plot, "frames/s"), std::make_pair(15, 15));
    expectScreenshotNotBlank(d.folder, "d.html");

    // An --at view's page stands alone too, with its last frame.
    const ShortTour &a = deepAtView();
    ASSERT_EQ(a.run.status, 0) << a.run.err;
    const std::string at = builtPage(a, "a.html");
    const size_t image = at.find("id=\"last-frame\"");
    ASSERT_NE(image, std::string::npos);
    const size_t data = at.find("base64,", image);
    // The 7 skips "base64,". The 64 characters taken decode to 48 bytes, more than the 24 that the
    // size needs.
    EXPECT_EQ(dataUriPngSize(at.substr(data + 7, 64)), std::make_pair(24, 16));
}

} // namespace
