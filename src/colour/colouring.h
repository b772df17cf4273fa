// How a picture is coloured: a palette of stops mixed in linear light, the
// density and offset that lay it along the continuous colour value, and
// the inside colour; with the command-line options that set them and the
// text that gives them back (for the reopen line and the PNG's chunks).
//
// A pixel's colour value is its escape count with a fractional part
// (picture/colour_values.h); count 0 is inside. A gradient palette takes
// position t = frac(value / density + offset) (or of log2(value) when the
// spacing is logarithmic); "classic" is the speed test's 8-bit palette,
// indexed by the count alone, exactly as the viewer showed it before.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

struct Rgb8 {
    uint8_t r, g, b;
};

inline bool operator==(Rgb8 a, Rgb8 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// A colour in linear light, each channel 0 .. 1.
struct LinearRgb {
    float r, g, b;
};

// One stop of a gradient: a colour at a position in [0, 1].
struct PaletteStop {
    double position;
    Rgb8 colour;
};

struct Palette {
    std::string name; // a built-in's name, or the file it was read from
    // Stops in increasing position, the first at 0 and the last at 1 (the
    // gradient wraps round from the last to the first). Empty for classic.
    std::vector<PaletteStop> stops;
    bool classic = false; // the speed test's palette, by count
};

// The built-in palettes, the default first.
const std::vector<std::string> &builtinPaletteNames();
// Sets *palette to the built-in of that name; false if there is none.
bool builtinPalette(const std::string &name, Palette *palette);

// The palette file format (docs/explore.md): UTF-8 text, one stop a line,
//   POSITION COLOUR
// POSITION a number from 0 to 1, COLOUR #RRGGBB or three numbers 0 .. 255;
// '#' at the start of a line or after the stop begins a comment; blank
// lines are skipped. At least two stops, positions not decreasing, the
// first 0 and the last 1; at most MOST_PALETTE_STOPS stops in a file of
// at most MOST_PALETTE_BYTES. GIMP gradient files (.ggr) are read too.
constexpr int MOST_PALETTE_STOPS = 4096;
constexpr long MOST_PALETTE_BYTES = 1 << 20;
bool parsePaletteText(const std::string &text, Palette *palette, std::string *problem);
bool readPaletteFile(const std::string &path, Palette *palette, std::string *problem);
// A built-in's name, else a file's path.
bool loadPalette(const std::string &nameOrPath, Palette *palette, std::string *problem);

struct Colouring {
    Palette palette;             // the default built-in unless set
    std::string paletteArgument; // what --palette was given ("" for the default)
    double density = 32;         // counts per cycle of the palette, > 0
    double offset = 0;           // a fraction of a cycle, kept in [0, 1)
    bool logarithmic = false;    // lay the palette along log2 of the value
    Rgb8 inside = {0, 0, 0};
};

// The default colouring (the first built-in palette).
Colouring defaultColouring();

// The bounds of --density.
constexpr double LEAST_DENSITY = 1e-3;
constexpr double MOST_DENSITY = 1e9;

// Reads one colouring option at argv[*k]:
//   --palette NAME|FILE  --density D  --offset F  --log-density  --inside #RRGGBB
// Returns 1 when it took the option (and its value: *k is left on the last
// word it read), 0 when argv[*k] is no colouring option, -1 when its value
// is bad, with one line saying why in *problem.
int parseColouringOption(int argc, char *argv[], int *k, Colouring *colouring, std::string *problem);

// The options that give this colouring back, each with a leading space,
// or "" for the default: " --palette fire --density 64".
std::string colouringArguments(const Colouring &colouring);

// (keyword, value) pairs for a PNG's text chunks: mandel-palette,
// mandel-density, mandel-offset, mandel-log-density, mandel-inside.
std::vector<std::pair<std::string, std::string>> colouringText(const Colouring &colouring);

// Steps for explore mode's keys: the next or previous built-in palette;
// the density times factor (kept in bounds); the offset plus a fraction.
void stepPalette(Colouring *colouring, int by);
void scaleDensity(Colouring *colouring, double factor);
void shiftOffset(Colouring *colouring, double by);

// sRGB's transfer function, both ways.
float linearFromSrgb(uint8_t v);
uint8_t srgbFromLinear(float v); // rounded to nearest, clamped to 0 .. 255

// A colouring made ready to apply: the palette tabulated in linear light.
class ColourMap {
public:
    explicit ColourMap(const Colouring &colouring);

    // The colour of a pixel with this count and colour value (count 0:
    // the inside colour; classic: by count alone).
    LinearRgb colour(uint32_t count, double value) const
    {
        return count == 0 ? inside : table.empty() ? classic[classicIndex(count)] : table[entry(value)];
    }
    // The same colour in sRGB: a picture of one sample a pixel.
    Rgb8 srgb(uint32_t count, double value) const
    {
        return count == 0 ? insideSrgb : table.empty() ? classicSrgb[classicIndex(count)] : srgbTable[entry(value)];
    }

    static constexpr int TABLE = 4096;

private:
    static unsigned classicIndex(uint32_t count) { return count == 0 ? 0 : 1 + (count - 1) % 255; }
    // The entry of the table for a value.
    size_t entry(double value) const
    {
        double t = (c.logarithmic ? logPosition(value) : value * perCount) + c.offset;
        t -= std::floor(t);
        const int q = static_cast<int>(t * TABLE);
        return static_cast<size_t>(q < 0 ? 0 : q >= TABLE ? TABLE - 1 : q);
    }
    double logPosition(double value) const;

    Colouring c;
    double perCount;              // 1 / density
    std::vector<LinearRgb> table; // TABLE entries a cycle
    std::vector<Rgb8> srgbTable;  // the same in sRGB
    LinearRgb classic[256], inside;
    Rgb8 classicSrgb[256], insideSrgb;
};
