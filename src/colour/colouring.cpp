// The colouring's options, its text, the keys' steps, sRGB, and the
// palette tabulated in linear light.
#include "colour/colouring.h"

#include "colour/classic.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int TABLE = ColourMap::TABLE;

// Without a precision, to_chars gives the fewest digits that read back as the same double, at most
// 24 characters, so the buffer is large enough.
std::string shortest(double v)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    return std::string(text, end);
}

std::string hexText(Rgb8 c)
{
    static const char digits[] = "0123456789abcdef";
    std::string s = "#";
    for (uint8_t v : {c.r, c.g, c.b}) {
        s += digits[v >> 4];
        s += digits[v & 15];
    }
    return s;
}

// The word as a shell reads it back: quoted unless it is plain.
std::string shellWord(const std::string &w)
{
    if (!w.empty() && w.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_./-+=,:") ==
                          std::string::npos)
        return w;
    std::string q = "'";
    // A quote inside the word closes the quoting, adds an escaped quote and opens it again: it's
    // becomes 'it'\''s'.
    for (char ch : w)
        q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return q + "'";
}

// The whole text must be one number: nothing before the end may be left over, and inf, nan and
// values out of range are refused. *v is written even when the answer is false.
bool finiteNumber(const char *text, double *v)
{
    char *end = nullptr;
    // strtod sets errno only on failure, so an older ERANGE would otherwise be taken for its own.
    errno = 0;
    *v = std::strtod(text, &end);
    return end != text && *end == '\0' && errno != ERANGE && std::isfinite(*v);
}

LinearRgb linear(Rgb8 c)
{
    return {linearFromSrgb(c.r), linearFromSrgb(c.g), linearFromSrgb(c.b)};
}

float srgbDecode(int v)
{
    const double x = v / 255.0;
    // Codes 0 to 10 take the straight piece (10 / 255 = 0.0392), 11 and up the power curve.
    return static_cast<float>(x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4));
}

// For srgbFromLinear: the linear values halfway between neighbouring
// codes, and the code at the start of each of BUCKETS equal steps of 0 .. 1
// (the steps are finer than the closest two codes, so a value is at most
// one code past its step's).
constexpr int BUCKETS = 16384;
struct SrgbTables {
    float decoded[256];
    float above[256]; // above[b]: the least value that encodes to b + 1 (inf for 255)
    uint8_t start[BUCKETS + 1];

    SrgbTables()
    {
        for (int v = 0; v < 256; v++)
            decoded[v] = srgbDecode(v);
        for (int v = 0; v < 255; v++)
            above[v] = 0.5f * (decoded[v] + decoded[v + 1]);
        // Infinity ends the searches at 255, so neither loop that steps past above[b] can run off
        // the table.
        above[255] = INFINITY;
        int b = 0;
        // Both x and above[] rise, so b never has to go back and one pass fills all the steps, the
        // last at x = 1.
        for (int q = 0; q <= BUCKETS; q++) {
            const float x = static_cast<float>(q) / BUCKETS;
            while (x >= above[b])
                b++;
            start[q] = static_cast<uint8_t>(b);
        }
    }
};

const SrgbTables &srgb()
{
    // Built at the first call, and only once even if several threads make it together.
    static const SrgbTables tables;
    return tables;
}

} // namespace

float linearFromSrgb(uint8_t v)
{
    return srgb().decoded[v];
}

uint8_t srgbFromLinear(float v)
{
    const SrgbTables &t = srgb();
    // Written as a negation so that NaN gives 0 too. With the test for 1 below, it keeps the index
    // into start[] within 0 .. BUCKETS - 1.
    if (!(v > 0))
        return 0;
    if (v >= 1)
        return 255;
    // For example 0.5 falls in step 8192, whose code is 188.
    int b = t.start[static_cast<int>(v * BUCKETS)];
    while (v >= t.above[b])
        b++;
    return static_cast<uint8_t>(b);
}

Colouring defaultColouring()
{
    Colouring c;
    builtinPalette(builtinPaletteNames().front(), &c.palette);
    return c;
}

// Returns 1 when the option was taken, 0 when it is not one of the colouring's, and -1 with
// *problem set when its value is missing or bad. After a taken option *k stands on the last word
// used, the value if it has one.
int parseColouringOption(int argc, char *argv[], int *k, Colouring *colouring, std::string *problem)
{
    const std::string option = argv[*k];
    if (option == "--log-density") {
        colouring->logarithmic = true;
        return 1;
    }
    if (option != "--palette" && option != "--density" && option != "--offset" && option != "--inside")
        return 0;
    if (*k + 1 >= argc) {
        *problem = option + " needs a value";
        return -1;
    }
    const char *value = argv[++*k];
    double v;
    if (option == "--palette") {
        Palette p;
        // Loaded into a local first, so a failed load leaves the colouring's palette as it was.
        if (!loadPalette(value, &p, problem))
            return -1;
        colouring->palette = p;
        colouring->paletteArgument = value;
    } else if (option == "--density") {
        if (!finiteNumber(value, &v) || v < LEAST_DENSITY || v > MOST_DENSITY) {
            *problem = "--density '" + std::string(value) + "': counts per cycle must be a number from " +
                       shortest(LEAST_DENSITY) + " to " + shortest(MOST_DENSITY);
            return -1;
        }
        colouring->density = v;
    } else if (option == "--offset") {
        if (!finiteNumber(value, &v)) {
            *problem = "--offset '" + std::string(value) + "' is not a number (a fraction of a cycle)";
            return -1;
        }
        // Starting from 0 makes a repeated option replace the earlier one, while shiftOffset wraps
        // the value: 1.25 becomes 0.25 and -0.25 becomes 0.75.
        colouring->offset = 0;
        shiftOffset(colouring, v);
    } else {
        const std::string text = value;
        bool good = text.size() == 7 && text[0] == '#';
        // Each digit is checked because strtoul alone would also accept a sign, blanks or 0x.
        for (size_t i = 1; good && i < 7; i++)
            good = std::isxdigit(static_cast<unsigned char>(text[i]));
        if (!good) {
            *problem = "--inside '" + text + "': a colour is #RRGGBB";
            return -1;
        }
        const unsigned long x = std::strtoul(text.c_str() + 1, nullptr, 16);
        // The casts keep the low eight bits: #1280ff gives 18, 128, 255.
        colouring->inside = {static_cast<uint8_t>(x >> 16), static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(x)};
    }
    return 1;
}

// Writes just the options that differ from the default, each with a space before it, so the
// default colouring gives an empty text. parseColouringOption reads the same options back.
std::string colouringArguments(const Colouring &c)
{
    const Colouring d = defaultColouring();
    std::string s;
    if (c.palette.name != d.palette.name)
        s += " --palette " + shellWord(c.paletteArgument.empty() ? c.palette.name : c.paletteArgument);
    if (c.density != d.density)
        s += " --density " + shortest(c.density);
    if (c.offset != d.offset)
        s += " --offset " + shortest(c.offset);
    if (c.logarithmic)
        s += " --log-density";
    if (!(c.inside == d.inside))
        s += " --inside " + hexText(c.inside);
    return s;
}

// Unlike colouringArguments, gives every setting, defaults included, and without shell quoting.
std::vector<std::pair<std::string, std::string>> colouringText(const Colouring &c)
{
    return {
        {"mandel-palette", c.paletteArgument.empty() ? c.palette.name : c.paletteArgument},
        {"mandel-density", shortest(c.density)},
        {"mandel-offset", shortest(c.offset)},
        {"mandel-log-density", c.logarithmic ? "yes" : "no"},
        {"mandel-inside", hexText(c.inside)},
    };
}

void stepPalette(Colouring *c, int by)
{
    const std::vector<std::string> &names = builtinPaletteNames();
    const int n = static_cast<int>(names.size());
    int at = static_cast<int>(std::find(names.begin(), names.end(), c->palette.name) - names.begin());
    if (at == n) // a palette from a file: the first step goes to the first or last built-in
        at = by > 0 ? n - 1 : 0;
    // The second % n brings a negative remainder back into range: with five names, a step of -1
    // from 0 gives 4.
    at = ((at + by) % n + n) % n;
    builtinPalette(names[static_cast<size_t>(at)], &c->palette);
    c->paletteArgument = names[static_cast<size_t>(at)];
}

void scaleDensity(Colouring *c, double factor)
{
    c->density = std::min(MOST_DENSITY, std::max(LEAST_DENSITY, c->density * factor));
}

void shiftOffset(Colouring *c, double by)
{
    // fmod keeps the sign of its argument, so a negative remainder is moved up by one cycle to
    // keep the offset in [0, 1).
    double o = std::fmod(c->offset + by, 1.0);
    if (o < 0)
        o += 1.0;
    if (o >= 1.0) // -tiny + 1 rounds to 1
        o = 0.0;
    c->offset = o;
}

// Tabulates the palette once, in linear light and again as sRGB codes under the same index. The
// classic slots are filled whatever the palette is.
ColourMap::ColourMap(const Colouring &colouring)
    : c(colouring), perCount(1.0 / colouring.density), inside(linear(colouring.inside)), insideSrgb(colouring.inside)
{
    for (int slot = 0; slot < 256; slot++) {
        classicSrgb[slot] = classicSlotColour(slot);
        classic[slot] = linear(classicSrgb[slot]);
    }
    // Both tables stay empty here; the blending below needs two stops to work between.
    if (c.palette.classic || c.palette.stops.size() < 2)
        return;
    const std::vector<PaletteStop> &stops = c.palette.stops;
    table.resize(TABLE);
    size_t s = 0;
    for (int q = 0; q < TABLE; q++) {
        // The middle of the entry's share of the cycle, so p is never exactly 0 or 1.
        const double p = (q + 0.5) / TABLE;
        // s only moves forward, which relies on stops in rising order of position; the size test
        // keeps stops[s + 1] valid.
        while (s + 2 < stops.size() && stops[s + 1].position <= p)
            s++;
        const PaletteStop &a = stops[s], &b = stops[s + 1];
        const double span = b.position - a.position;
        // Clamping gives the first stop's colour before it and the last one's after it. Two stops
        // at one place have no span and take the second colour instead of dividing by zero.
        const float f = static_cast<float>(span > 0 ? std::min(1.0, std::max(0.0, (p - a.position) / span)) : 1.0);
        const LinearRgb x = linear(a.colour), y = linear(b.colour);
        // Blended as light, not as codes: half way from black to white is 0.5, which encodes to
        // 188 rather than 128.
        table[q] = {x.r + f * (y.r - x.r), x.g + f * (y.g - x.g), x.b + f * (y.b - x.b)};
    }
    srgbTable.resize(TABLE);
    for (int q = 0; q < TABLE; q++)
        srgbTable[q] = {srgbFromLinear(table[q].r), srgbFromLinear(table[q].g), srgbFromLinear(table[q].b)};
}

double ColourMap::logPosition(double value) const
{
    // Adding 1 puts a value of 0 at position 0, and negative values are held there. A value equal
    // to the density lands at 1, three times the density at 2.
    return std::log2(1.0 + std::max(0.0, value) * perCount);
}
