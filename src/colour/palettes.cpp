// The built-in palettes and the palette file reader.
#include "colour/colouring.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// An empty stop list is how an entry says it is the classic palette: builtinPalette derives the
// classic flag from it.
struct Builtin {
    const char *name;
    std::vector<PaletteStop> stops;
};

// Each cast keeps only the low eight bits of the shifted value, so 0x1d5bbf gives r = 0x1d, g =
// 0x5b, b = 0xbf.
constexpr Rgb8 hex(uint32_t v)
{
    return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

// Each gradient ends on the colour it starts with, so its cycles join
// without a seam.
const std::vector<Builtin> &builtins()
{
    // Built on the first call and kept until the program ends. The order here is the order
    // builtinPaletteNames gives, so the default must stay first.
    static const std::vector<Builtin> all = {
        {"azure",
         {{0.0, hex(0x00074a)}, {0.18, hex(0x1d5bbf)}, {0.42, hex(0xeef8ff)}, {0.64, hex(0xffb020)},
          {0.84, hex(0x3a0e00)}, {1.0, hex(0x00074a)}}},
        {"fire",
         {{0.0, hex(0x100000)}, {0.3, hex(0x9a0a00)}, {0.55, hex(0xff6a00)}, {0.78, hex(0xfff1a0)},
          {1.0, hex(0x100000)}}},
        {"ice",
         {{0.0, hex(0x000c1e)}, {0.3, hex(0x0a58a8)}, {0.6, hex(0x9ee8ff)}, {0.75, hex(0xffffff)},
          {1.0, hex(0x000c1e)}}},
        {"forest",
         {{0.0, hex(0x06140a)}, {0.35, hex(0x2f7a2a)}, {0.6, hex(0xd8d070)}, {0.8, hex(0x6a3a10)},
          {1.0, hex(0x06140a)}}},
        {"grey", {{0.0, hex(0x000000)}, {0.5, hex(0xffffff)}, {1.0, hex(0x000000)}}},
        {"classic", {}},
    };
    return all;
}

// The result is false in every case, so a caller can set the message and leave in one return
// statement. The problem pointer must not be null.
bool fail(std::string *problem, const std::string &what)
{
    *problem = what;
    return false;
}

// A number that is all of `word`, finite.
bool number(const std::string &word, double *v)
{
    // On an empty word strtod stops at once on the terminator, and the test of *end below would
    // take that for a number.
    if (word.empty())
        return false;
    char *end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an ERANGE left from
    // earlier would refuse a good number.
    errno = 0;
    *v = std::strtod(word.c_str(), &end);
    // Stopping short of the terminator refuses "0.5x"; isfinite refuses "inf" and "nan", which
    // strtod reads without an error.
    return *end == '\0' && errno != ERANGE && std::isfinite(*v);
}

bool channel(const std::string &word, uint8_t *c)
{
    // The range is tested before the cast, since converting a double that does not fit uint8_t is
    // undefined. Fractions are refused rather than rounded: "12.5" fails, while "1e2" passes as
    // 100.
    double v;
    if (!number(word, &v) || v < 0 || v > 255 || v != std::floor(v))
        return false;
    *c = static_cast<uint8_t>(v);
    return true;
}

bool hexColour(const std::string &word, Rgb8 *c)
{
    if (word.size() != 7 || word[0] != '#')
        return false;
    // strtoul would accept a sign and would stop quietly at a bad digit, so all six are checked
    // first.
    for (size_t k = 1; k < 7; k++)
        if (!std::isxdigit(static_cast<unsigned char>(word[k])))
            return false;
    *c = hex(static_cast<uint32_t>(std::strtoul(word.c_str() + 1, nullptr, 16)));
    return true;
}

// The stops as read: at least two, in order, from 0 to 1.
bool checkStops(const std::vector<PaletteStop> &stops, std::string *problem)
{
    if (stops.empty())
        return fail(problem, "it has no stops");
    if (stops.size() < 2)
        return fail(problem, "it has one stop; a gradient needs at least two");
    if (stops.size() > static_cast<size_t>(MOST_PALETTE_STOPS))
        return fail(problem, "it has more than " + std::to_string(MOST_PALETTE_STOPS) + " stops");
    // Equal positions pass, which GIMP gradients need: one segment's right end is the next one's
    // left. The message counts stops from 1, so a fault found at k = 1 reads "stop 2 lies before
    // stop 1".
    for (size_t k = 1; k < stops.size(); k++)
        if (stops[k].position < stops[k - 1].position)
            return fail(problem, "its stops are out of order (stop " + std::to_string(k + 1) + " lies before stop " +
                                     std::to_string(k) + ")");
    if (stops.front().position != 0 || stops.back().position != 1)
        return fail(problem, "its first stop must be at 0 and its last at 1");
    return true;
}

// A GIMP gradient: "GIMP Gradient", an optional "Name:" line, the number
// of segments, then a line per segment: left middle right, the left and
// right colours as RGBA from 0 to 1, and the blending (read as linear).
bool parseGimpGradient(std::istringstream &in, Palette *palette, std::string *problem)
{
    // The caller has already consumed the "GIMP Gradient" line, so reading starts at the second
    // line.
    std::string line;
    std::getline(in, line);
    if (line.rfind("Name:", 0) == 0)
        std::getline(in, line);
    double segments;
    // A segment gives two stops, hence half the stop limit: 2048 segments make 4096 stops. The
    // bounds also make the cast to int in the loop below well defined.
    if (!number(line, &segments) || segments < 1 || segments > MOST_PALETTE_STOPS / 2 ||
        segments != std::floor(segments))
        return fail(problem, "its number of segments is not a whole number from 1 to " +
                                 std::to_string(MOST_PALETTE_STOPS / 2));
    std::vector<PaletteStop> stops;
    for (int s = 0; s < static_cast<int>(segments); s++) {
        if (!std::getline(in, line))
            return fail(problem, "it ends after " + std::to_string(s) + " of its segments");
        std::istringstream words(line);
        double v[11];
        // By index: 0 left, 1 middle, 2 right, 3 to 6 the left RGBA, 7 to 10 the right. Words
        // after the eleventh are ignored.
        for (double &x : v) {
            std::string w;
            if (!(words >> w) || !number(w, &x))
                return fail(problem, "segment " + std::to_string(s + 1) + " is not eleven numbers");
        }
        // Indices 6 and 10, the alphas, are left out because they are not used. The check keeps
        // the rounded channels below within 0 to 255.
        for (int c : {3, 4, 5, 7, 8, 9})
            if (v[c] < 0 || v[c] > 1)
                return fail(problem, "segment " + std::to_string(s + 1) + " has a colour outside 0 to 1");
        // lround takes halves away from zero, so 0.5 becomes 127.5 and then 128.
        const auto rgb = [&](int at) {
            return Rgb8{static_cast<uint8_t>(std::lround(255 * v[at])), static_cast<uint8_t>(std::lround(255 * v[at + 1])),
                        static_cast<uint8_t>(std::lround(255 * v[at + 2]))};
        };
        stops.push_back({v[0], rgb(3)});
        stops.push_back({v[2], rgb(7)});
    }
    if (!checkStops(stops, problem))
        return false;
    // Written only once all checks have passed, so a failed parse leaves the caller's palette as
    // it was.
    palette->stops = stops;
    palette->classic = false;
    return true;
}

} // namespace

const std::vector<std::string> &builtinPaletteNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const Builtin &b : builtins())
            n.push_back(b.name);
        return n;
    }();
    return names;
}

// Without a match *palette is untouched, and loadPalette goes on to try a file.
bool builtinPalette(const std::string &name, Palette *palette)
{
    for (const Builtin &b : builtins()) {
        if (name == b.name) {
            palette->name = b.name;
            palette->stops = b.stops;
            palette->classic = b.stops.empty();
            return true;
        }
    }
    return false;
}

// Fills in the stops and the classic flag but not the name, which readPaletteFile sets afterwards.
bool parsePaletteText(const std::string &text, Palette *palette, std::string *problem)
{
    std::istringstream in(text);
    std::string line;
    if (text.rfind("GIMP Gradient", 0) == 0) {
        std::getline(in, line);
        return parseGimpGradient(in, palette, problem);
    }
    std::vector<PaletteStop> stops;
    // Blank and comment lines are counted too, so the number in a message is the line's place in
    // the file.
    for (int number_ = 1; std::getline(in, line); number_++) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) {
            // In "0.5 #ff0000 # warm" the first '#' word comes when w holds one word and is kept
            // as the colour; the second comes when w holds two and ends the line.
            if (word[0] == '#' && (w.empty() || w.size() == 2 || w.size() == 4))
                break; // a comment, unless it is the #RRGGBB after a position
            w.push_back(word);
        }
        if (w.empty())
            continue;
        const std::string where = "line " + std::to_string(number_);
        if (stops.size() == static_cast<size_t>(MOST_PALETTE_STOPS))
            return fail(problem, "it has more than " + std::to_string(MOST_PALETTE_STOPS) + " stops");
        PaletteStop stop;
        if (!number(w[0], &stop.position) || stop.position < 0 || stop.position > 1)
            return fail(problem, where + ": the position '" + w[0] + "' is not a number from 0 to 1");
        if (w.size() == 2) {
            if (!hexColour(w[1], &stop.colour))
                return fail(problem, where + ": the colour '" + w[1] + "' is not #RRGGBB");
        } else if (w.size() == 4) {
            if (!channel(w[1], &stop.colour.r) || !channel(w[2], &stop.colour.g) || !channel(w[3], &stop.colour.b))
                return fail(problem, where + ": the colour is not three whole numbers from 0 to 255");
        } else {
            return fail(problem, where + ": a stop is a position and a colour (#RRGGBB or R G B)");
        }
        stops.push_back(stop);
    }
    if (!checkStops(stops, problem))
        return false;
    palette->stops = stops;
    palette->classic = false;
    return true;
}

bool readPaletteFile(const std::string &path, Palette *palette, std::string *problem)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fail(problem, "palette file '" + path + "': " + std::strerror(errno));
    std::string text;
    char chunk[65536];
    // The last, partial read fails but still leaves bytes in gcount, so the second condition takes
    // them in; the read after it gets none and ends the loop.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, static_cast<size_t>(in.gcount()));
        // Tested after each chunk, so an oversized file is given up at most one chunk past the
        // limit.
        if (static_cast<long>(text.size()) > MOST_PALETTE_BYTES)
            return fail(problem, "palette file '" + path + "' is larger than " +
                                     std::to_string(MOST_PALETTE_BYTES >> 10) + " KiB");
    }
    if (in.bad())
        return fail(problem, "palette file '" + path + "' cannot be read");
    std::string why;
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        return fail(problem, "palette file '" + path + "' is empty");
    if (!parsePaletteText(text, palette, &why))
        return fail(problem, "palette file '" + path + "': " + why);
    palette->name = path;
    return true;
}

bool loadPalette(const std::string &nameOrPath, Palette *palette, std::string *problem)
{
    // Built-in names come first, so a file called "fire" has to be given as "./fire".
    if (builtinPalette(nameOrPath, palette))
        return true;
    // A word with neither slash nor dot is taken for a mistyped name, and the answer lists the
    // choices instead of reporting a file that cannot be opened.
    if (nameOrPath.find('/') == std::string::npos && nameOrPath.find('.') == std::string::npos) {
        std::string names;
        for (const std::string &n : builtinPaletteNames())
            names += (names.empty() ? "" : ", ") + n;
        return fail(problem, "unknown palette '" + nameOrPath + "' (the palettes are " + names +
                                 ", or a file's path)");
    }
    return readPaletteFile(nameOrPath, palette, problem);
}
