#include "options.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static const char HELP[] =
    "Usage: mandel-bench [OPTION]...\n"
    "Renders frames of the Mandelbrot set headless, with the viewer's own frame\n"
    "code, and reports how fast.\n"
    "\n"
    "  --size W H           image size; W a positive multiple of 16, H a positive\n"
    "                       multiple of 4 (default 480 360)\n"
    "  --view XLD YLD XRU YRU\n"
    "                       left, bottom, right and top edge of the view\n"
    "                       (default: the viewer's start view for the size)\n"
    "  --precision P        auto, float or double (default auto: double once the\n"
    "                       view is narrower than 2e-5, as in the viewer)\n"
    "  --frames N           frames to render (default 100)\n"
    "  --pgm FILE           write the last frame's escape counts as a binary PGM\n"
    "  --help               show this text and exit\n";

static int usageError(const char *format, const char *what)
{
    std::fprintf(stderr, "mandel-bench: ");
    std::fprintf(stderr, format, what);
    std::fprintf(stderr, " (see --help)\n");
    return EXIT_USAGE;
}

static bool parseInt(const char *text, int *value)
{
    char *end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    *value = static_cast<int>(v);
    return true;
}

static bool parseDouble(const char *text, double *value)
{
    char *end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno == ERANGE || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// Checks that option argv[*i] has `count` values after it and moves *i past
// the option itself.
static bool takeValues(int argc, int *i, int count)
{
    if (*i + count >= argc)
        return false;
    ++*i;
    return true;
}

int parseBenchOptions(int argc, char **argv, BenchOptions *o)
{
    for (int i = 1; i < argc; i++) {
        const char *opt = argv[i];
        if (std::strcmp(opt, "--help") == 0 || std::strcmp(opt, "-h") == 0) {
            std::fputs(HELP, stdout);
            return 0;
        } else if (std::strcmp(opt, "--size") == 0) {
            if (!takeValues(argc, &i, 2))
                return usageError("%s needs two values: W H", opt);
            if (!parseInt(argv[i], &o->width) || o->width <= 0 || o->width % 16 != 0)
                return usageError("--size: width '%s' is not a positive multiple of 16", argv[i]);
            if (!parseInt(argv[i + 1], &o->height) || o->height <= 0 || o->height % 4 != 0)
                return usageError("--size: height '%s' is not a positive multiple of 4", argv[i + 1]);
            if (static_cast<long long>(o->width) * o->height > INT_MAX)
                return usageError("--size: %s pixels do not fit a 32-bit image size", "W x H");
            i += 1;
        } else if (std::strcmp(opt, "--view") == 0) {
            if (!takeValues(argc, &i, 4))
                return usageError("%s needs four values: XLD YLD XRU YRU", opt);
            double *edges[4] = {&o->xld, &o->yld, &o->xru, &o->yru};
            for (int k = 0; k < 4; k++)
                if (!parseDouble(argv[i + k], edges[k]))
                    return usageError("--view: '%s' is not a finite number", argv[i + k]);
            o->haveView = true;
            i += 3;
        } else if (std::strcmp(opt, "--precision") == 0) {
            if (!takeValues(argc, &i, 1))
                return usageError("%s needs a value: auto, float or double", opt);
            if (std::strcmp(argv[i], "auto") == 0)
                o->precision = -1;
            else if (std::strcmp(argv[i], "float") == 0)
                o->precision = 0;
            else if (std::strcmp(argv[i], "double") == 0)
                o->precision = 1;
            else
                return usageError("--precision: '%s' is not auto, float or double", argv[i]);
        } else if (std::strcmp(opt, "--frames") == 0) {
            if (!takeValues(argc, &i, 1))
                return usageError("%s needs a value", opt);
            if (!parseInt(argv[i], &o->frames) || o->frames < 1)
                return usageError("--frames: '%s' is not a whole number of at least 1", argv[i]);
        } else if (std::strcmp(opt, "--pgm") == 0) {
            if (!takeValues(argc, &i, 1))
                return usageError("%s needs a file name", opt);
            if (argv[i][0] == '\0')
                return usageError("--pgm: %s file name", "empty");
            o->pgmPath = argv[i];
        } else {
            return usageError("unknown option '%s'", opt);
        }
    }
    return -1;
}
