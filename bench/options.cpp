#include "options.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static const char HELP[] =
    "Usage: mandel-bench [OPTION]...\n"
    "Renders frames of the Mandelbrot set with the viewer's own frame code and\n"
    "reports how fast. Without --view it runs the tour: from the start view, 1400\n"
    "frames zooming in at the pixel (3W/10, 9H/20) as the viewer does while the\n"
    "left button is held, then 1400 frames zooming out again.\n"
    "\n"
    "Workload:\n"
    "  --size W H           image size; W a positive multiple of 16, H a positive\n"
    "                       multiple of 4 (default 480 360)\n"
    "  --tour               run the tour (the default when no --view is given)\n"
    "  --view XLD YLD XRU YRU\n"
    "                       render one view over and over instead: its left,\n"
    "                       bottom, right and top edge\n"
    "  --precision P        auto, float or double (default auto: double once the\n"
    "                       view is narrower than 2e-5, as in the viewer)\n"
    "  --frames N           frames of the view (default 100), or of each tour\n"
    "                       phase (default 1400)\n"
    "  --warmup N           untimed frames before timing starts (default 20)\n"
    "  --repeat R           runs of the whole workload; the median run is\n"
    "                       reported with the fastest and slowest (default 3)\n"
    "Threads:\n"
    "  --threads N          OpenMP threads (default: the runtime's own, which\n"
    "                       follows OMP_NUM_THREADS)\n"
    "  --scaling            also run at 1, 2, 4, ... threads up to that number\n"
    "Comparisons:\n"
    "  --scalar             also run a plain scalar implementation of the same\n"
    "                       arithmetic, check that every frame is identical and\n"
    "                       report the vector code's speed-up\n"
    "  --window             show the frames in an SDL window as the viewer does\n"
    "Output:\n"
    "  --json FILE          write every figure, every frame and the context as JSON\n"
    "  --markdown FILE      write the context and the tables as Markdown\n"
    "  --html FILE          write a page with the tables and plots (no network needed)\n"
    "  --pgm FILE           write the last frame's escape counts as a binary PGM\n"
    "  --png FILE           write the last frame in the viewer's palette as PNG\n"
    "  --quiet              no progress line on standard error\n"
    "  --wide               every column of the figures table (it fits 100 columns\n"
    "                       without)\n"
    "  --help               show this text and exit\n"
    "\n"
    "mandel-bench compare A.json B.json [C.json ...] puts runs side by side;\n"
    "mandel-bench compare --help tells more.\n"
    "\n"
    "Exit status: 0 done, 1 a failure during the run (such as a scalar frame\n"
    "that differs), 2 bad arguments or an output file that cannot be written.\n";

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

// A whole-number option with a lower bound: --frames, --repeat, ...
static int takeCount(int argc, char **argv, int *i, int least, int *value)
{
    const char *opt = argv[*i];
    if (!takeValues(argc, i, 1))
        return usageError("%s needs a value", opt);
    if (!parseInt(argv[*i], value) || *value < least) {
        std::fprintf(stderr, "mandel-bench: %s: '%s' is not a whole number of at least %d (see --help)\n", opt,
                     argv[*i], least);
        return EXIT_USAGE;
    }
    return -1;
}

static int takePath(int argc, char **argv, int *i, std::string *path)
{
    const char *opt = argv[*i];
    if (!takeValues(argc, i, 1))
        return usageError("%s needs a file name", opt);
    if (argv[*i][0] == '\0') {
        std::fprintf(stderr, "mandel-bench: %s: empty file name (see --help)\n", opt);
        return EXIT_USAGE;
    }
    *path = argv[*i];
    return -1;
}

int parseBenchOptions(int argc, char **argv, BenchOptions *o)
{
    for (int i = 1; i < argc; i++) {
        const char *opt = argv[i];
        int status = -1;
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
        } else if (std::strcmp(opt, "--tour") == 0) {
            o->tour = true;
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
            status = takeCount(argc, argv, &i, 1, &o->frames);
        } else if (std::strcmp(opt, "--warmup") == 0) {
            status = takeCount(argc, argv, &i, 0, &o->warmup);
        } else if (std::strcmp(opt, "--repeat") == 0) {
            status = takeCount(argc, argv, &i, 1, &o->repeat);
        } else if (std::strcmp(opt, "--threads") == 0) {
            status = takeCount(argc, argv, &i, 1, &o->threads);
        } else if (std::strcmp(opt, "--scaling") == 0) {
            o->scaling = true;
        } else if (std::strcmp(opt, "--scalar") == 0) {
            o->scalar = true;
        } else if (std::strcmp(opt, "--window") == 0) {
            o->window = true;
        } else if (std::strcmp(opt, "--quiet") == 0) {
            o->quiet = true;
        } else if (std::strcmp(opt, "--pgm") == 0) {
            status = takePath(argc, argv, &i, &o->pgmPath);
        } else if (std::strcmp(opt, "--png") == 0) {
            status = takePath(argc, argv, &i, &o->pngPath);
        } else if (std::strcmp(opt, "--json") == 0) {
            status = takePath(argc, argv, &i, &o->jsonPath);
        } else if (std::strcmp(opt, "--markdown") == 0) {
            status = takePath(argc, argv, &i, &o->markdownPath);
        } else if (std::strcmp(opt, "--html") == 0) {
            status = takePath(argc, argv, &i, &o->htmlPath);
        } else if (std::strcmp(opt, "--wide") == 0) {
            o->wide = true;
        } else {
            return usageError("unknown option '%s'", opt);
        }
        if (status >= 0)
            return status;
    }
    if (o->tour && o->haveView)
        return usageError("%s", "--view and --tour cannot be used together: the tour has views of its own");
    const std::string *outputs[] = {&o->pgmPath, &o->pngPath, &o->jsonPath, &o->markdownPath, &o->htmlPath};
    const int count = sizeof outputs / sizeof outputs[0];
    for (int a = 0; a < count; a++)
        for (int b = a + 1; b < count; b++)
            if (!outputs[a]->empty() && *outputs[a] == *outputs[b])
                return usageError("'%s' is given for two outputs", outputs[a]->c_str());
    if (o->frames == 0)
        o->frames = runsTour(*o) ? TOUR_FRAMES_PER_PHASE : FIXED_VIEW_FRAMES;
    return -1;
}
