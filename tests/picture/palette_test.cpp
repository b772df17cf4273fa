// Palettes: the built-ins, the file format and GIMP gradients read, every
// kind of bad file refused with one line, the colouring's options and
// the text that gives them back, sRGB, and mixing in linear light.
#include "colour/classic.h"
#include "colour/colouring.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A file of the test's own, removed when the test program ends.
std::string scratchFile(const std::string &name, const std::string &text)
{
    // Built on the first call and destroyed at normal exit, so a path handed to one test stays
    // readable until the whole program is done.
    static struct Files {
        std::vector<std::string> paths;
        ~Files()
        {
            for (const std::string &path : paths)
                std::remove(path.c_str());
        }
    } files;
    // The process id keeps two runs at once from writing to the same file. Within one run the same
    // name gives the same path, so a later call replaces the earlier text.
    const std::string path = testing::TempDir() + "palette-" + std::to_string(getpid()) + "-" + name;
    // Binary mode keeps "\r\n" and "\n" exactly as the cases spell them. The temporary stream
    // closes at the end of this statement, so the text is on disk before the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    files.paths.push_back(path);
    return path;
}

TEST(Palettes, BuiltinsLoadByNameAndClassicIsTheSpeedTestsPalette)
{
    const std::vector<std::string> &names = builtinPaletteNames();
    // Must stop the test on failure, since front() on an empty list is undefined.
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(defaultColouring().palette.name, names.front());
    for (const std::string &name : names) {
        Palette p;
        std::string problem;
        ASSERT_TRUE(loadPalette(name, &p, &problem)) << name << ": " << problem;
        EXPECT_EQ(p.classic, name == "classic");
        // A palette is run through in cycles, so position 1 meets position 0 again and unequal end
        // colours would show as an edge. Classic is left out because it is coloured by slot.
        if (!p.classic) {
            EXPECT_TRUE(p.stops.front().colour == p.stops.back().colour) << name << " has a seam";
        }
    }
    // The speed test's slots: a red-to-blue band, then green, ..., the
    // grey ramp up and down, and the upper half repeating the lower.
    EXPECT_TRUE(classicSlotColour(0) == (Rgb8{0, 0, 0}));
    EXPECT_TRUE(classicSlotColour(1) == (Rgb8{16, 0, 240}));
    EXPECT_TRUE(classicSlotColour(17) == (Rgb8{0, 16, 0}));
    EXPECT_TRUE(classicSlotColour(120) == (Rgb8{128, 128, 128}));
    EXPECT_TRUE(classicSlotColour(127) == (Rgb8{16, 16, 16}));
    // The slots repeat after 128, so 130 is 130 - 128 = 2.
    EXPECT_TRUE(classicSlotColour(130) == classicSlotColour(2));
    const ColourMap classic([] {
        Colouring c;
        builtinPalette("classic", &c.palette);
        return c;
    }());
    for (uint32_t count : {1u, 15u, 16u, 200u, 256u, 1000000u}) {
        // The expected colour is worked out from the count alone, so the 12.34 must have no effect
        // in classic. Going to linear light and back must also return each channel to its exact
        // code.
        const LinearRgb x = classic.colour(count, 12.34);
        const Rgb8 want = classicSlotColour(classicSlot(count));
        EXPECT_TRUE((Rgb8{srgbFromLinear(x.r), srgbFromLinear(x.g), srgbFromLinear(x.b)}) == want) << count;
    }
}

TEST(Palettes, FilesOfStopsAndGimpGradientsAreRead)
{
    struct Good {
        const char *what, *text;
        std::vector<PaletteStop> stops;
    };
    // Each GIMP segment gives two stops, its left and right ends; the middle position, 0.25 in the
    // first, gives none. Two segments therefore make four stops, two of them at 0.5, and channels
    // of 0 to 1 become 0 to 255. In the hex case '#' opens both a colour and a comment: "0.25
    // #FF8000 # orange" must still give 255, 128, 0.
    const Good goods[] = {
        {"hex colours, comments, blank lines and CRLF",
         "# sunset\r\n0 #000000\r\n\r\n0.25 #FF8000 # orange\r\n1 #ffffff\r\n",
         {{0, {0, 0, 0}}, {0.25, {255, 128, 0}}, {1, {255, 255, 255}}}},
        {"three numbers a colour, a jump at one position", "0 0 0 0\n0.5 10 20 30\n0.5 200 100 0\n1 0 0 0\n",
         {{0, {0, 0, 0}}, {0.5, {10, 20, 30}}, {0.5, {200, 100, 0}}, {1, {0, 0, 0}}}},
        {"a GIMP gradient of two segments",
         "GIMP Gradient\nName: Two\n2\n0 0.25 0.5 0 0 0 1 1 0 0 1 0 0\n0.5 0.75 1 1 0 0 1 1 1 1 1 0 0\n",
         {{0, {0, 0, 0}}, {0.5, {255, 0, 0}}, {0.5, {255, 0, 0}}, {1, {255, 255, 255}}}},
    };
    for (const Good &g : goods) {
        SCOPED_TRACE(g.what);
        Palette p;
        std::string problem;
        ASSERT_TRUE(readPaletteFile(scratchFile("good", g.text), &p, &problem)) << problem;
        // The loop below indexes both lists by the expected size, so a difference in length has to
        // end the test here.
        ASSERT_EQ(p.stops.size(), g.stops.size());
        for (size_t k = 0; k < g.stops.size(); k++) {
            // Exact comparison is sound because 0, 0.25, 0.5 and 1 are all exact in binary.
            EXPECT_EQ(p.stops[k].position, g.stops[k].position) << k;
            EXPECT_TRUE(p.stops[k].colour == g.stops[k].colour) << k;
        }
    }
}

TEST(Palettes, BadFilesAreRefusedWithOneLineNamingTheProblem)
{
    struct Bad {
        const char *what;
        std::string text;
        const char *mentions;
    };
    std::string tooMany;
    // One stop more than allowed, and nothing else wrong: the first lies at 0, the last at 1, and
    // the ones between share 0.5, which is allowed as a jump. Only the number of stops can be the
    // reason for refusal.
    for (int k = 0; k <= MOST_PALETTE_STOPS; k++)
        tooMany += (k == 0 ? "0" : k == MOST_PALETTE_STOPS ? "1" : "0.5") + std::string(" #000000\n");
    // Lines and stops are counted from 1 in the messages: in the out of order case 0.4 is stop 3,
    // after 0.6 as stop 2. The too large file is a single comment one byte over the limit, so the
    // complaint must be about its size and not that it has no stops.
    const Bad bads[] = {
        {"empty", "", "is empty"},
        {"blank", "  \n\n", "is empty"},
        {"comments alone", "# nothing\n", "no stops"},
        {"one stop", "0 #000000\n", "one stop"},
        {"out of order", "0 #000000\n0.6 #ffffff\n0.4 #ff0000\n1 #000000\n", "out of order (stop 3 lies before stop 2)"},
        {"not starting at 0", "0.1 #000000\n1 #ffffff\n", "first stop must be at 0"},
        {"not ending at 1", "0 #000000\n0.9 #ffffff\n", "last at 1"},
        {"a position beyond 1", "0 #000000\n1.5 #ffffff\n", "line 2: the position '1.5'"},
        {"a position that is no number", "zero #000000\n1 #ffffff\n", "line 1: the position 'zero'"},
        {"a short hex colour", "0 #fff\n1 #ffffff\n", "line 1: the colour '#fff'"},
        {"a channel above 255", "0 0 0 256\n1 0 0 0\n", "line 1: the colour is not three whole numbers"},
        {"two numbers for a colour", "0 1 2\n1 0 0 0\n", "line 1: a stop is a position and a colour"},
        {"a position alone", "0\n1 #000000\n", "line 1: a stop is"},
        {"too many stops", tooMany, "more than 4096 stops"},
        {"too large", std::string(MOST_PALETTE_BYTES + 1, '#'), "larger than 1024 KiB"},
        {"a GIMP gradient cut short", "GIMP Gradient\n2\n0 0.25 0.5 0 0 0 1 1 0 0 1 0 0\n", "ends after 1"},
        {"a GIMP colour outside 0 to 1", "GIMP Gradient\n1\n0 0.5 1 0 0 2 1 1 1 1 1 0 0\n", "outside 0 to 1"},
    };
    for (const Bad &b : bads) {
        SCOPED_TRACE(b.what);
        const std::string path = scratchFile("bad", b.text);
        Palette p;
        std::string problem;
        EXPECT_FALSE(readPaletteFile(path, &p, &problem));
        EXPECT_NE(problem.find(b.mentions), std::string::npos) << problem;
        EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
        // rfind with position 0 looks only at the start, so this asks that the message begin with
        // the file's path.
        EXPECT_EQ(problem.rfind("palette file '" + path + "'", 0), 0u) << problem;
    }
    Palette p;
    std::string problem;
    // A path that leads nowhere must give the system's own reason, while a bare word that is no
    // built-in is reported as an unknown palette.
    EXPECT_FALSE(loadPalette("/no/such/palette.txt", &p, &problem));
    EXPECT_NE(problem.find("No such file"), std::string::npos) << problem;
    EXPECT_FALSE(loadPalette("sunrise", &p, &problem));
    EXPECT_NE(problem.find("unknown palette 'sunrise'"), std::string::npos) << problem;
}

// Reads options as a command line would give them.
int parse(std::vector<std::string> words, Colouring *c, std::string *problem)
{
    // The pointers lead into words, which is this function's own copy, so they are writable and
    // stay valid until it returns.
    std::vector<char *> argv;
    for (std::string &w : words)
        argv.push_back(w.data());
    for (int k = 0; k < static_cast<int>(argv.size()); k++) {
        // The parser is handed k itself so that it can move past an option's value; the loop's own
        // step then goes on to the next option.
        const int took = parseColouringOption(static_cast<int>(argv.size()), argv.data(), &k, c, problem);
        // 0 means the word is no colouring option and -1 that its value is bad. Either ends the
        // reading, and an empty list counts as success.
        if (took <= 0)
            return took;
    }
    return 1;
}

TEST(Colouring, OptionsReadBackFromTheTextTheyGive)
{
    const std::string file = scratchFile("options", "0 #102030\n1 #405060\n");
    const std::vector<std::vector<std::string>> lines = {
        {},
        {"--palette", "fire"},
        {"--palette", "classic", "--density", "7.5", "--offset", "1.25", "--inside", "#0a0b0c"},
        {"--palette", file, "--log-density", "--density", "1e-3"},
        {"--offset", "-0.25"},
    };
    for (const std::vector<std::string> &line : lines) {
        Colouring c = defaultColouring();
        std::string problem;
        ASSERT_EQ(parse(line, &c, &problem), 1) << problem;
        const std::string text = colouringArguments(c);
        std::vector<std::string> again;
        // Every word in the text has a space before it, and at stands on that space. For "
        // --palette fire", at 0 finds the next space at 10 and takes "--palette", then at 10 finds
        // none and takes "fire" up to the end at 15. Words must not contain spaces themselves.
        for (size_t at = 0, next; at < text.size(); at = next) {
            next = text.find(' ', at + 1);
            next = next == std::string::npos ? text.size() : next;
            again.push_back(text.substr(at + 1, next - at - 1));
        }
        // Starting from the defaults again means that whatever the text leaves out must have been
        // at its default in c.
        Colouring d = defaultColouring();
        ASSERT_EQ(parse(again, &d, &problem), 1) << text << ": " << problem;
        EXPECT_EQ(d.palette.name, c.palette.name) << text;
        // Compared exactly, so the text must carry enough digits to read back as the same double.
        EXPECT_EQ(d.density, c.density) << text;
        EXPECT_EQ(d.offset, c.offset) << text;
        EXPECT_EQ(d.logarithmic, c.logarithmic) << text;
        EXPECT_TRUE(d.inside == c.inside) << text;
        // Offsets given outside one cycle, such as 1.25 and -0.25, must be brought into 0 up to
        // but not including 1.
        EXPECT_GE(c.offset, 0.0);
        EXPECT_LT(c.offset, 1.0);
    }
    Colouring c = defaultColouring();
    std::string problem;
    EXPECT_EQ(parse({"--iterations"}, &c, &problem), 0);
    for (const char *density : {"0", "-1", "nan", "inf", "1e10", "x"})
        EXPECT_EQ(parse({"--density", density}, &c, &problem), -1) << density;
    EXPECT_EQ(parse({"--density"}, &c, &problem), -1);
    EXPECT_EQ(problem, "--density needs a value");
}

TEST(Colouring, KeysStepThroughThePalettesAndKeepTheBounds)
{
    Colouring c = defaultColouring();
    const std::vector<std::string> &names = builtinPaletteNames();
    // The default is the first name, so k steps lead to index k, and the last step wraps to 0.
    // With four names the order is 1, 2, 3, 0.
    for (size_t k = 1; k <= names.size(); k++) {
        stepPalette(&c, 1);
        EXPECT_EQ(c.palette.name, names[k % names.size()]);
    }
    stepPalette(&c, -1);
    EXPECT_EQ(c.palette.name, names.back());
    scaleDensity(&c, 1e30);
    EXPECT_EQ(c.density, MOST_DENSITY);
    scaleDensity(&c, 0);
    EXPECT_EQ(c.density, LEAST_DENSITY);
    c.offset = 0;
    // Sixteenths are exact in binary, so equality holds: -1/16 wraps to 15/16, and 15/16 + 1/16
    // reaches 1, which must become 0.
    shiftOffset(&c, -1.0 / 16);
    EXPECT_EQ(c.offset, 15.0 / 16);
    shiftOffset(&c, 1.0 / 16);
    EXPECT_EQ(c.offset, 0.0);
}

TEST(Colouring, SrgbRoundTripsEveryCodeAndStopsMixInLinearLight)
{
    // An int counter, because a uint8_t would wrap from 255 to 0 and the loop would never end.
    for (int v = 0; v < 256; v++)
        EXPECT_EQ(srgbFromLinear(linearFromSrgb(static_cast<uint8_t>(v))), v);
    EXPECT_EQ(srgbFromLinear(-1.0f), 0);
    EXPECT_EQ(srgbFromLinear(2.0f), 255);
    // NaN needs a defined answer, since converting it to an integer is undefined in C++.
    EXPECT_EQ(srgbFromLinear(NAN), 0);

    // Black to white and back: halfway is half the light, sRGB 188, not
    // the 128 of mixing the codes.
    Colouring c = defaultColouring();
    std::string problem;
    ASSERT_TRUE(parsePaletteText("0 #000000\n0.5 #ffffff\n1 #000000\n", &c.palette, &problem)) << problem;
    c.density = 8;
    const ColourMap map(c);
    // 2 counts of 8 is position 0.25, midway between black at 0 and white at 0.5.
    EXPECT_EQ(srgbFromLinear(map.colour(1, 2.0).g), 188); // a quarter of a cycle
    EXPECT_EQ(srgbFromLinear(map.colour(1, 4.0).g), 255);
    // A count of 0 marks a point inside the set, so the inside colour is used and the 4.0 ignored.
    EXPECT_EQ(srgbFromLinear(map.colour(0, 4.0).g), 0) << "inside";
    // Density: the colours repeat every 8 counts; offset: half a cycle on.
    Colouring shifted = c;
    shifted.offset = 0.5;
    const ColourMap half(shifted);
    for (double v : {0.3, 1.7, 5.0, 123.4}) {
        EXPECT_EQ(map.colour(3, v).r, map.colour(3, v + 8).r) << v;
        // Half a cycle is 0.5 * 8 = 4 counts: 0.3 / 8 + 0.5 and 4.3 / 8 are both 0.5375.
        EXPECT_EQ(half.colour(3, v).r, map.colour(3, v + 4).r) << v;
    }
    Colouring inside = c;
    inside.inside = {255, 0, 0};
    EXPECT_EQ(srgbFromLinear(ColourMap(inside).colour(0, 0).r), 255);
}

} // namespace
