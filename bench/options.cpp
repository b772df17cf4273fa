/*
 * Turns the command lines of the benchmark, its compare command and its score command into option
 * structs. Each parser walks argv once, and the take functions consume an option's values and move
 * the caller's index past them. Throughout, a status of -1 means carry on, while 0 or more is an
 * exit status to be returned at once. What concerns one value is checked as it is read; what
 * concerns several options waits until the whole line is known, which is also when the defaults
 * that depend on the mode are filled in.
 */
#include "options.h"

#include "counts/frame.h"
#include "deep/deep.h"
#include "display/display.h"
#include "picture/image_files.h"
#include "picture/still.h"
#include "shared/threads.h"
#include "shared/version.h"
#include "view/budget.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <omp.h>

// Limits and defaults are written out here as plain text, so a change to a constant such as
// MOST_SAMPLES or DEEP_TOUR_FRAMES has to be repeated in these lines. The text goes out through
// fputs, not printf, so a percent sign as in "99.9 %" stands for itself.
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
    "  --tour deep          run the deep tour instead: 15 stops from 1e-13 to\n"
    "                       1e-1000 wide, towards the edge of a minibrot down to\n"
    "                       1e-300 and then about a Misiurewicz point, drawn by\n"
    "                       the deep engine (--frames a stop, default 3), beside\n"
    "                       the double kernel's rate on a shallow view\n"
    "  --view XLD YLD XRU YRU\n"
    "                       render one view over and over instead: its left,\n"
    "                       bottom, right and top edge\n"
    "  --at RE IM WIDTH     render the view of mandel --explore --at RE IM WIDTH\n"
    "                       instead, with its grid, budget and kernels: its\n"
    "                       centre, as many digits as given, and its width; then\n"
    "                       any --size W H goes (at most 2147483647 pixels),\n"
    "                       --frames, --warmup and --repeat default to 10, 0, 1,\n"
    "                       and --kernel to the widest, as in the viewer\n"
    "  --iterations N       with --at: the budget, 1 to 100000000 (default: the\n"
    "                       viewer's automatic budget for the width)\n"
    "  --precision P        auto, float or double (default auto: double once the\n"
    "                       view is narrower than 2e-5, as in the viewer)\n"
    "  --frames N           frames of the view (default 100), or of each tour\n"
    "                       phase (default 1400); at most 1000000\n"
    "  --warmup N           untimed frames before timing starts (default 20;\n"
    "                       an adapting team draws more until it has met the\n"
    "                       load, at most 2 seconds); at most 1000000\n"
    "  --repeat R           runs of the whole workload; the median run is\n"
    "                       reported with the fastest and slowest (default 3);\n"
    "                       at most 1000, and all runs together time at most\n"
    "                       2000000 frames (with --kernel all, every kernel's)\n"
#if defined(__aarch64__)
    "  --kernel NAME        the frame kernel: neon (the viewer's own, the\n"
    "                       default), neon-multi, auto (the widest) or all:\n"
    "                       both side by side, compared in one table\n"
#else
    "  --kernel NAME        the frame kernel: sse (the viewer's own, the default),\n"
    "                       sse-multi, avx2, auto (the widest this processor\n"
    "                       has) or all: every kernel it has, side by side,\n"
    "                       compared in one table\n"
#endif
    "Threads:\n"
    "  --threads N          a fixed team of N OpenMP threads (default: a team\n"
    "                       that leaves the cores other programs are using, or\n"
    "                       the runtime's own when OMP_NUM_THREADS or OMP_DYNAMIC\n"
    "                       is set); at most 1024, or one per processor where\n"
    "                       there are more, and not above OMP_THREAD_LIMIT\n"
    "  --scaling            also run fixed teams of 1, 2, 4, ... threads up to\n"
    "                       the most the run may use (with --kernel all, for\n"
#if defined(__aarch64__)
    "                       the neon kernel)\n"
#else
    "                       the sse kernel)\n"
#endif
    "  --busy K             keep K threads of this program busy (normal priority,\n"
    "                       not pinned) from the warm-up until the timed runs\n"
    "                       are done, to measure under load (default 0, at\n"
    "                       most 1024)\n"
    "Comparisons:\n"
    "  --check              with --at or --tour deep: hold every timed deep frame\n"
    "                       to a direct MPFR render of 1000 of its pixels (all of\n"
    "                       a smaller frame); one below 99.9 % exact fails the run\n"
    "  --scalar             also run a plain scalar implementation of the same\n"
    "                       arithmetic, check that every frame is identical and\n"
    "                       report the vector code's speed-up\n"
    "  --window             show the frames in an SDL window as the viewer does\n"
    "                       (each side at most 65535)\n"
    "Output:\n"
    "  --json FILE          write every figure, every frame and the context as JSON\n"
    "  --markdown FILE      write the context and the tables as Markdown\n"
    "  --html FILE          write a page with the tables and plots (no network needed)\n"
    "  --pgm FILE           write the last frame's escape counts as a binary PGM\n"
    "                       (with --at: 16-bit when the budget is above 256, and\n"
    "                       for budgets up to 65536)\n"
    "  --png FILE           write the last frame in the viewer's palette as PNG\n"
    "                       (with --at: the picture in true colour, with the view\n"
    "                       and its colouring in its text chunks, as explore mode\n"
    "                       saves it)\n"
    "  --samples N          with --at: samples a pixel of --png, 1 to 1024,\n"
    "                       averaged in linear light (default 1)\n"
    "  --palette NAME|FILE  with --at: the palette of --png: azure (the default),\n"
    "                       fire, ice, forest, grey, classic (the speed test's), or\n"
    "                       a palette file (see the explore mode manual)\n"
    "  --density D          with --at: counts a cycle of the palette (default 32)\n"
    "  --offset F           with --at: where the palette starts, a fraction of a\n"
    "                       cycle (default 0)\n"
    "  --log-density        with --at: lay the palette on a logarithmic scale\n"
    "  --inside #RRGGBB     with --at: the colour inside the set (default #000000)\n"
    "  --picture            with --at: time each frame as explore mode shows it:\n"
    "                       the colour values, coloured, with --samples samples a\n"
    "                       pixel, in sRGB (without: the counts alone)\n"
    "  --quiet              no progress line on standard error\n"
    "  --wide               every column of the figures table (it fits 100 columns\n"
    "                       without)\n"
    "  --help               show this text and exit\n"
    "  --version            show the version and exit\n"
    "Each FILE may be - for standard output (the report then goes to standard\n"
    "error), a device or a FIFO, which are written through; a regular file is\n"
    "replaced only once complete, keeping its permissions and links.\n"
    "\n"
    "mandel-bench compare A.json B.json [C.json ...] puts runs side by side;\n"
    "mandel-bench compare --help tells more. mandel-bench score runs the fixed\n"
    "suite that gives a score to quote; mandel-bench score --help tells more.\n"
    "\n"
    "Exit status: 0 done, 1 a failure during the run (such as a scalar frame\n"
    "that differs or a file that could not be written), 2 bad arguments or an\n"
    "output file that cannot be claimed; a run ended by a signal removes its\n"
    "unfinished files and ends by that signal.\n";

// A text of its own, since main sends the compare command away before parseBenchOptions sees the
// line; the --help of one command does not reach the other's parser.
static const char COMPARE_HELP[] =
    "Usage: mandel-bench compare A.json B.json [C.json ...] [--markdown FILE] [--html FILE]\n"
    "Puts reports of mandel-bench (written with --json) side by side: first what\n"
    "differs in their context, then the frames/s of every row that B (C, ...) shares\n"
    "with A, as a ratio to A's with its range over the repeats and a verdict:\n"
    "faster, slower or within noise. Only runs of the same workload can be compared.\n"
    "Scores (mandel-bench score --json) compare with scores of the same suite: both\n"
    "scores and every workload on each team. Deep tours (--tour deep --json)\n"
    "compare with deep tours, stop by stop: frames/s and the work ratio.\n"
    "\n"
    "  --markdown FILE   also write the comparison as Markdown\n"
    "  --html FILE       also write it as a page with plots (no network needed)\n"
    "  --help            show this text and exit\n"
    "Each FILE may be - for standard output (the comparison then goes to standard\n"
    "error), a device or a FIFO; a regular file is replaced only once complete.\n"
    "\n"
    "Exit status: 0 compared, 1 an output file that could not be written in the\n"
    "end, 2 bad arguments, an output file that cannot be claimed, a file that is\n"
    "not a report, or reports of different workloads.\n";

// Printed with fputs as well: "within 3 % (at" would be read as a conversion if this were a printf
// format.
static const char SCORE_HELP[] =
    "Usage: mandel-bench score [--quick] [--json FILE] [--markdown FILE] [--html FILE]\n"
    "Runs the fixed suite of the score (mandel score 1) with the widest kernel this\n"
    "processor has: each workload on one thread, then on the whole team, repeated\n"
    "until three runs in a row agree within 3 % (at most 8 runs). Each workload's\n"
    "frames/s is divided by the reference machine's; each score is 1000 times the\n"
    "geometric mean of those ratios, so the reference machine scores 1000 and a\n"
    "machine twice as fast 2000. A score is marked NOISY when a workload did not\n"
    "settle or other work kept more than half a CPU busy. It takes about a minute.\n"
    "\n"
    "  --quick           a tenth of each workload, three runs each: a smoke test\n"
    "                    of a few seconds, not comparable with a full score\n"
    "  --json FILE       also write the score as JSON (for compare)\n"
    "  --markdown FILE   also write it as Markdown\n"
    "  --html FILE       also write it as a page\n"
    "  --quiet           no progress line on standard error\n"
    "  --help            show this text and exit\n"
    "Each FILE may be - for standard output (the report then goes to standard\n"
    "error), a device or a FIFO; a regular file is replaced only once complete.\n"
    "mandel-bench compare A.json B.json compares two scores' JSON files.\n"
    "\n"
    "Exit status: 0 done, 1 a file that could not be written in the end, 2 bad\n"
    "arguments or an output file that cannot be claimed.\n";

// The start of each error line. The compare and score parsers replace it before they read an
// argument, so that usageError names the command the user typed.
const char *programName = "mandel-bench";

// Declared apart from its body because GCC does not take an attribute after the parameter list of
// a definition. With it the compiler checks the arguments of each call against the format.
static int usageError(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Returns the exit status for bad arguments, so a caller can report and leave in one statement.
// Callers that return something else, as takeValues does, drop the result and signal the failure
// in their own way.
static int usageError(const char *format, ...)
{
    std::fprintf(stderr, "%s: ", programName);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fprintf(stderr, " (see --help)\n");
    return EXIT_USAGE;
}

// A word that stands where a value should: two dashes ("--quiet", "--"),
// or a dash and one letter ("-h"). Negative numbers and "-" (standard
// output) are values; a file named like an option can be given as ./--x.
static bool looksLikeOption(const char *word)
{
    // Anything without a leading dash is a value, the empty string included; takePath refuses an
    // empty name itself.
    if (word[0] != '-')
        return false;
    // "-5" and "-.5" are values because a digit or a point follows the dash, and "-" is one
    // because nothing does. "-inf" has more than one letter, so it passes here and is refused
    // later by parseDouble. The cast is needed because isalpha is undefined for a negative char.
    return word[1] == '-' || (std::isalpha(static_cast<unsigned char>(word[1])) && word[2] == '\0');
}

// Takes the `count` values of option argv[*i]: returns the first of them
// and moves *i to the last. A value that is missing or is itself an option
// is an error naming the option; it prints one line and returns nullptr.
static char **takeValues(int argc, char **argv, int *i, int count, const char *what)
{
    // Kept before *i moves, so that the messages name the option and not one of its values.
    const char *opt = argv[*i];
    // All the values are looked at before *i changes, so a failure leaves the index on the option.
    // For "--size 640 --quiet" the first word passes and the second is reported as an option
    // instead of being swallowed as a height.
    for (int k = 1; k <= count; k++) {
        if (*i + k >= argc) {
            usageError("%s needs %s", opt, what);
            return nullptr;
        }
        if (looksLikeOption(argv[*i + k])) {
            usageError("%s needs %s; '%s' is an option", opt, what, argv[*i + k]);
            return nullptr;
        }
    }
    // Points into argv, so nothing is copied or has to be freed. With the option at index 3 and
    // two values, the result points at index 4 and *i becomes 5; the i++ of the parser's loop then
    // lands on the next option at 6.
    char **values = argv + *i + 1;
    *i += count;
    // The caller may read exactly `count` entries from here; what follows them belongs to the next
    // option or is the end of argv.
    return values;
}

// A whole number in decimal; values beyond long long are held at its ends.
static bool parseWhole(const char *text, long long *value)
{
    // Two tests make the whole word count: end equal to text means that no digits were found, as
    // in an empty word, and a character left at end means trailing text, as in "12x". On failure
    // *value keeps what it had.
    char *end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0')
        return false;
    *value = v;
    // A number such as 99999999999999999999 succeeds here as the largest long long; the range
    // tests of the callers then refuse it.
    return true;
}

// Any finite number strtod reads, subnormal ones and those that underflow
// to zero included; only overflow is refused.
static bool parseDouble(const char *text, double *value)
{
    // strtod also reads the words "inf" and "nan", which isfinite turns away together with an
    // overflow such as 1e999. A value like 1e-400 comes back as zero or close to it and is
    // accepted.
    char *end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// A whole-number option from least to most: --frames, --repeat, ...
static int takeCount(int argc, char **argv, int *i, int least, int most, int *value)
{
    // Read first, since takeValues moves *i on to the value.
    const char *opt = argv[*i];
    char **v = takeValues(argc, argv, i, 1, "a value");
    if (v == nullptr)
        return EXIT_USAGE;
    // The range is tested in long long, before the value is narrowed. As an int, 4294967297 could
    // turn into 1 and pass. Too small and not a number share one message, too large has its own,
    // and *value is written only after both tests.
    long long n = 0;
    if (!parseWhole(v[0], &n) || n < least)
        return usageError("%s: '%s' is not a whole number of at least %d", opt, v[0], least);
    if (n > most)
        return usageError("%s: '%s' is too large: at most %d", opt, v[0], most);
    *value = static_cast<int>(n);
    return -1;
}

// --kernel NAME: one kernel, or all that the processor has.
static int takeKernels(int argc, char **argv, int *i, std::vector<int> *kernels)
{
    // The kernels this processor has are listed up front because the names are needed for the
    // error message further down.
    const unsigned available = availableKernels();
    char names[128];
    listKernels(available, names, sizeof names);
    char **v = takeValues(argc, argv, i, 1, "a value: a kernel's name, auto or all");
    if (v == nullptr)
        return EXIT_USAGE;
    const char *name = v[0];
    // Empties the list so that this option replaces the default, and so that the last of several
    // --kernel options wins instead of adding to the earlier ones.
    kernels->clear();
    if (std::strcmp(name, "all") == 0) {
        // Bit k of the mask stands for kernel k, and the shift binds tighter than the &. A mask of
        // binary 101 gives the list 0, 2, so the kernels come in ascending order.
        for (int k = 0; k < KERNEL_COUNT; k++)
            if (available & 1u << k)
                kernels->push_back(k);
        return -1;
    }
    int kernel = KERNEL_SSE;
    std::string problem;
    if (!kernelFromName(name, available, &kernel, &problem))
        return usageError("--kernel: %s; kernels available here: %s, all", problem.c_str(), names);
    // One name gives a list of one, so the rest of the program can treat a single kernel and
    // --kernel all alike.
    kernels->push_back(kernel);
    return -1;
}

// Takes a file name as it stands, "-" included; nothing is opened here. An empty name is refused
// because an empty path in the options means that the output was not asked for, which is how
// checkAt and checkDeep read pgmPath.
static int takePath(int argc, char **argv, int *i, std::string *path)
{
    const char *opt = argv[*i];
    char **v = takeValues(argc, argv, i, 1, "a file name");
    if (v == nullptr)
        return EXIT_USAGE;
    if (v[0][0] == '\0')
        return usageError("%s: empty file name", opt);
    *path = v[0];
    return -1;
}

// Only what holds for any size is checked here. That width and height must be multiples of 16 and
// 4 depends on --at, which may come later on the line, so checkAt decides it.
static int takeSize(int argc, char **argv, int *i, BenchOptions *o)
{
    char **v = takeValues(argc, argv, i, 2, "two values: W H");
    if (v == nullptr)
        return EXIT_USAGE;
    long long width = 0, height = 0;
    // A width too large for long long arrives here as its largest value and fails the INT_MAX
    // test, so clamped numbers do not get through.
    if (!parseWhole(v[0], &width) || width <= 0 || width > INT_MAX)
        return usageError("--size: width '%s' is not a positive whole number", v[0]);
    if (!parseWhole(v[1], &height) || height <= 0 || height > INT_MAX)
        return usageError("--size: height '%s' is not a positive whole number", v[1]);
    // Each side is at most INT_MAX by now, so the product stays below 2^62 and cannot overflow
    // long long. 65536 x 32768 is 2147483648 pixels, one more than allowed.
    if (width * height > INT_MAX)
        return usageError("--size: %lld x %lld is %lld pixels; at most %d", width, height, width * height, INT_MAX);
    o->width = static_cast<int>(width);
    o->height = static_cast<int>(height);
    return -1;
}

// Reads the edges straight into the options, then judges them together. A failure part of the way
// leaves some edges written, which does no harm as the status ends the parsing.
static int takeView(int argc, char **argv, int *i, BenchOptions *o)
{
    char **v = takeValues(argc, argv, i, 4, "four values: XLD YLD XRU YRU");
    if (v == nullptr)
        return EXIT_USAGE;
    // In the order of the command line: left, bottom, right, top.
    double *edges[4] = {&o->xld, &o->yld, &o->xru, &o->yru};
    for (int k = 0; k < 4; k++)
        if (!parseDouble(v[k], edges[k]))
            return usageError("--view: '%s' is not a finite number", v[k]);
    // Judged by the width and height the frames work with: the program
    // flushes subnormal results to zero, so a view narrower than DBL_MIN
    // would be drawn as a single point. Which of the two is wrong is told
    // apart in long double, which the flush of doubles does not touch.
    const double width = o->xru - o->xld, height = o->yru - o->yld;
    // "--view 0 0 1e-310 1" fails here and is told that it is too narrow, because in long double
    // its width is still above zero. "--view 1 0 0 1" has a width of -1 and gets the message about
    // inverted edges instead.
    if (!(width >= DBL_MIN && height >= DBL_MIN)) {
        const long double exactWidth = static_cast<long double>(o->xru) - o->xld;
        const long double exactHeight = static_cast<long double>(o->yru) - o->yld;
        if (exactWidth > 0 && exactHeight > 0)
            return usageError("--view: %s %s %s %s is %.3Lg wide and %.3Lg high; each must be at least the smallest "
                              "normal double, %.17g, as smaller steps are flushed to zero",
                              v[0], v[1], v[2], v[3], exactWidth, exactHeight, DBL_MIN);
        return usageError("--view: %s %s %s %s is empty or inverted: XLD must be below XRU and YLD below YRU",
                          v[0], v[1], v[2], v[3]);
    }
    // Two finite edges can still be too far apart: from -1.7e308 to 1.7e308 the difference
    // overflows to infinity, which passes the test for the smallest width above and is caught
    // here.
    if (!(width <= DBL_MAX && height <= DBL_MAX))
        return usageError("--view: %s %s %s %s is wider or higher than a double holds", v[0], v[1], v[2], v[3]);
    o->haveView = true;
    return -1;
}

// Hands the three words to parseView as text, not as doubles, which would cut a long centre to
// about 17 digits. Whether the view can be drawn at all also depends on the size and the budget,
// so that question waits for checkAt.
static int takeAt(int argc, char **argv, int *i, BenchOptions *o)
{
    char **v = takeValues(argc, argv, i, 3, "three values: RE IM WIDTH");
    if (v == nullptr)
        return EXIT_USAGE;
    std::string problem;
    if (!parseView(v[0], v[1], v[2], &o->at, &problem))
        return usageError("--at: %s", problem.c_str());
    o->haveAt = true;
    return -1;
}

// What --at allows, once every option has been read.
static int checkAt(BenchOptions *o)
{
    // Without --at, the options that only make sense with it are refused. A deep tour takes this
    // branch too, since checkDeep has already ruled out --at beside it, so its size must also be a
    // multiple of 16 by 4.
    if (!o->haveAt) {
        if (o->colouringGiven || o->samplesGiven)
            return usageError("--palette, --density, --offset, --log-density, --inside, --samples and --picture go "
                              "with --at: "
                              "the other frames are coloured as the speed test colours them");
        // Zero means that --iterations was not given, as the option itself takes nothing below 1.
        if (o->iterations > 0)
            return usageError("--iterations goes with --at: the other frames have a budget of their own");
        if (o->width % 16 != 0)
            return usageError("--size: width '%d' is not a multiple of 16 (any width goes with --at)", o->width);
        if (o->height % 4 != 0)
            return usageError("--size: height '%d' is not a multiple of 4 (any height goes with --at)", o->height);
        return -1;
    }
    // Pairs of "was it given" and the name to print. If several clash with --at, the first in this
    // order is reported. A new option that cannot go with --at needs an entry here.
    const struct {
        bool given;
        const char *option;
    } others[] = {{o->haveView, "--view"}, {o->tour, "--tour"}, {o->precisionGiven, "--precision"},
                  {o->scalar, "--scalar"}, {o->scaling, "--scaling"}, {o->window, "--window"},
                  {o->busy > 0, "--busy"}, {o->wide, "--wide"}};
    for (const auto &other : others)
        if (other.given)
            return usageError("--at and %s cannot be used together", other.option);
    // The budget the view will really have, given or automatic. engineFor takes it along with the
    // view and the size, so none of these can be judged alone and the checks have to come after
    // the whole line has been read.
    const uint32_t budget = o->iterations > 0 ? o->iterations : automaticBudget(viewWidth(o->at));
    if (engineFor(o->at, o->width, o->height, budget) == ENGINE_NONE)
        return usageError("--at: a width of %s is deeper than this program draws at %d pixels across",
                          widthText(viewWidth(o->at)).c_str(), o->width);
    if (!o->pgmPath.empty() && o->iterations > MOST_PGM_BUDGET)
        return usageError("--pgm: a budget of %u is more than a PGM's 16-bit counts hold: at most %u", o->iterations,
                          MOST_PGM_BUDGET);
    if (engineFor(o->at, o->width, o->height, budget) == ENGINE_DEEP && budget > DEEP_MAX_BUDGET)
        return usageError("--iterations: a budget of %u is more than the deep engine holds: at most %u", budget,
                          DEEP_MAX_BUDGET);
    // A still is drawn as explore mode draws it, with the widest kernel.
    if (!o->kernelGiven)
        o->kernels = {widestKernel(availableKernels())};
    // Zero still means not given, as --frames starts at 1. This has to be settled before
    // checkTogether fills in its own default, which would otherwise give a view of --at the frame
    // count of another mode.
    if (o->frames == 0)
        o->frames = AT_FRAMES;
    // Here 0 is a value a user may give, so a flag and not the number tells whether --warmup was
    // on the line.
    if (!o->warmupGiven)
        o->warmup = 0;
    // The same with a flag: an explicit --repeat equal to the general default could not be told
    // from no option at all.
    if (!o->repeatGiven)
        o->repeat = 1;
    return -1;
}

// Stores -1 for auto, 0 for float and 1 for double. The caller also notes that the option was
// given, so that even "--precision auto" is refused beside --at or --tour deep.
static int takePrecision(int argc, char **argv, int *i, BenchOptions *o)
{
    char **v = takeValues(argc, argv, i, 1, "a value: auto, float or double");
    if (v == nullptr)
        return EXIT_USAGE;
    if (std::strcmp(v[0], "auto") == 0)
        o->precision = -1;
    else if (std::strcmp(v[0], "float") == 0)
        o->precision = 0;
    else if (std::strcmp(v[0], "double") == 0)
        o->precision = 1;
    else
        return usageError("--precision: '%s' is not auto, float or double", v[0]);
    return -1;
}

// What --tour deep and --check allow.
static int checkDeep(BenchOptions *o)
{
    // Comes before the early return below, since it is about lines that have neither --at nor
    // --tour deep.
    if (o->check && !o->haveAt && !o->deepTour)
        return usageError("--check goes with --at or --tour deep: it holds deep frames to the direct render");
    if (!o->deepTour)
        return -1;
    // The same kind of table as in checkAt. --at stands here as well, and because checkDeep runs
    // first, a line with both gets the message that names --tour deep.
    const struct {
        bool given;
        const char *option;
    } others[] = {{o->haveView, "--view"}, {o->haveAt, "--at"}, {o->precisionGiven, "--precision"},
                  {o->scalar, "--scalar"}, {o->scaling, "--scaling"}, {o->window, "--window"},
                  {o->busy > 0, "--busy"}, {!o->pgmPath.empty(), "--pgm"}, {!o->pngPath.empty(), "--png"},
                  {o->iterations > 0, "--iterations"}};
    for (const auto &other : others)
        if (other.given)
            return usageError("--tour deep and %s cannot be used together", other.option);
    // Frames for each stop; set here so that the general default in checkTogether finds a count
    // and leaves it alone.
    if (o->frames == 0)
        o->frames = DEEP_TOUR_FRAMES;
    return -1;
}

// What the options ask for together, once they have all been read.
static int checkTogether(BenchOptions *o)
{
    // checkDeep and checkAt go first because they fill in frames, repeat and kernels for their
    // modes. The sum of timed frames below needs these numbers in their final form.
    if (const int status = checkDeep(o); status >= 0)
        return status;
    if (const int status = checkAt(o); status >= 0)
        return status;
    if (o->tour && o->haveView)
        return usageError("--view and --tour cannot be used together: the tour has views of its own");
    // Reached with 0 only when neither special mode has set a count and --frames was not given.
    if (o->frames == 0)
        o->frames = runsTour(*o) ? TOUR_FRAMES_PER_PHASE : FIXED_VIEW_FRAMES;
    // Every kernel of --kernel all runs the workload R times.
    const int kernels = static_cast<int>(o->kernels.size());
    // The first factor is widened so that the whole product is worked out in long long. A tour of
    // 1400 frames a phase, repeated 3 times on one kernel, times 1400 * 2 * 3 * 1 = 8400 frames;
    // on three kernels it is 25200.
    const long long timed = static_cast<long long>(o->frames) * (runsTour(*o) ? 2 : 1) * o->repeat * kernels;
    if (timed > MOST_TIMED_FRAMES) {
        // The number of kernels is named only when there are several, since a user who asked for
        // --kernel all may not expect it to multiply the frames.
        const std::string on = kernels > 1 ? " on " + std::to_string(kernels) + " kernels" : "";
        return usageError("--frames %d and --repeat %d%s time %lld frames; at most %lld", o->frames, o->repeat,
                          on.c_str(), timed, MOST_TIMED_FRAMES);
    }
    // Only --window brings in this limit on each side; otherwise the limit on the pixels in
    // takeSize is enough.
    if (o->window && (o->width > MOST_WINDOW_SIDE || o->height > MOST_WINDOW_SIDE))
        return usageError("--size: %d x %d is too large for a window: each side at most %d with --window", o->width,
                          o->height, MOST_WINDOW_SIDE);
    // The runtime never starts more than OMP_THREAD_LIMIT: a larger team
    // would be reported but never run.
    if (o->threads > omp_get_thread_limit())
        return usageError("--threads %d: OMP_THREAD_LIMIT lets at most %d threads run", o->threads,
                          omp_get_thread_limit());
    // --threads replaces the count of OMP_NUM_THREADS, not its form.
    const std::string problem = threadSettingsProblem(o->threads == 0);
    if (!problem.empty())
        return usageError("%s", problem.c_str());
    return -1;
}

// Fills *o from left to right, so a later option overrides an earlier one of the same kind. --help
// and --version act as soon as they are met: a mistake before them is still reported, one after
// them is not seen. On -1 all the checks have passed and the defaults are in place.
int parseBenchOptions(int argc, char **argv, BenchOptions *o)
{
    for (int i = 1; i < argc; i++) {
        const char *opt = argv[i];
        int status = -1;
        if (std::strcmp(opt, "--help") == 0 || std::strcmp(opt, "-h") == 0) {
            std::fputs(HELP, stdout);
            return 0;
        } else if (std::strcmp(opt, "--version") == 0) {
            std::printf("mandel-bench %s\n%s", mandelVersion(), versionNotice);
            return 0;
        } else if (std::strcmp(opt, "--size") == 0) {
            status = takeSize(argc, argv, &i, o);
        } else if (std::strcmp(opt, "--view") == 0) {
            status = takeView(argc, argv, &i, o);
        } else if (std::strcmp(opt, "--at") == 0) {
            status = takeAt(argc, argv, &i, o);
        } else if (std::strcmp(opt, "--iterations") == 0) {
            // takeCount writes an int while the budget is unsigned, hence the detour. If it fails,
            // n is still 0, but the status ends the parsing before anyone uses it.
            int n = 0;
            status = takeCount(argc, argv, &i, 1, static_cast<int>(MOST_BUDGET), &n);
            o->iterations = static_cast<uint32_t>(n);
        } else if (std::strcmp(opt, "--tour") == 0) {
            o->tour = true;
            // The word is optional, so it is looked at ahead and consumed only if it is exactly
            // "deep". Any other word stays for the next turn of the loop. takeValues would insist
            // on a value and make a plain --tour an error.
            if (i + 1 < argc && std::strcmp(argv[i + 1], "deep") == 0)
                o->deepTour = true, i++;
        } else if (std::strcmp(opt, "--precision") == 0) {
            status = takePrecision(argc, argv, &i, o);
            // Set even when the value was bad, which does not matter as the status is returned at
            // the end of this turn. The other flags of this kind work the same way.
            o->precisionGiven = true;
        } else if (std::strcmp(opt, "--frames") == 0) {
            // The lower limit of 1 is what keeps 0 free to mean that no count was given.
            status = takeCount(argc, argv, &i, 1, MOST_FRAMES, &o->frames);
        } else if (std::strcmp(opt, "--warmup") == 0) {
            status = takeCount(argc, argv, &i, 0, MOST_WARMUP, &o->warmup);
            o->warmupGiven = true;
        } else if (std::strcmp(opt, "--repeat") == 0) {
            status = takeCount(argc, argv, &i, 1, MOST_REPEAT, &o->repeat);
            o->repeatGiven = true;
        } else if (std::strcmp(opt, "--threads") == 0) {
            status = takeCount(argc, argv, &i, 1, mostThreads(), &o->threads);
        } else if (std::strcmp(opt, "--busy") == 0) {
            // "--busy 0" is allowed and equals leaving the option out: the checks for clashes ask
            // for more than 0.
            status = takeCount(argc, argv, &i, 0, MOST_BUSY_THREADS, &o->busy);
        } else if (std::strcmp(opt, "--kernel") == 0) {
            status = takeKernels(argc, argv, &i, &o->kernels);
            o->kernelGiven = true;
        } else if (std::strcmp(opt, "--scaling") == 0) {
            o->scaling = true;
        } else if (std::strcmp(opt, "--check") == 0) {
            o->check = true;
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
        } else if (std::strcmp(opt, "--picture") == 0) {
            o->picture = true;
            // Counts as a colouring option, so that checkAt refuses --picture without --at.
            o->colouringGiven = true;
        } else if (std::strcmp(opt, "--samples") == 0) {
            status = takeCount(argc, argv, &i, 1, MOST_SAMPLES, &o->samples);
            o->samplesGiven = true;
        } else {
            // What is left may be a colouring option such as --palette. parseColouringOption gets
            // the index so that it can take values too; a negative result means a bad value with
            // the reason in problem, and 0 means that the option is not one of its own.
            std::string problem;
            const int took = parseColouringOption(argc, argv, &i, &o->colouring, &problem);
            if (took < 0)
                return usageError("%s", problem.c_str());
            if (took == 0)
                return usageError("unknown option '%s'", opt);
            o->colouringGiven = true;
        }
        // The one place where a failure of the take functions leaves the loop. It must stay behind
        // the whole chain, or a rejected value would go unnoticed and the loop would carry on.
        if (status >= 0)
            return status;
    }
    return checkTogether(o);
}

// Options and report paths may be mixed in any order; whatever is not an option is taken as a
// path. The files are not opened here, only counted.
int parseCompareOptions(int argc, char **argv, CompareOptions *o)
{
    programName = "mandel-bench compare";
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        int status = -1;
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            std::fputs(COMPARE_HELP, stdout);
            return 0;
        } else if (std::strcmp(arg, "--markdown") == 0) {
            status = takePath(argc, argv, &i, &o->markdownPath);
        } else if (std::strcmp(arg, "--html") == 0) {
            status = takePath(argc, argv, &i, &o->htmlPath);
        } else if (looksLikeOption(arg)) {
            // Tested after the known options, so only unknown ones get here. A lone "-" does not
            // look like an option and goes on to the paths.
            return usageError("unknown option '%s'", arg);
        } else {
            // The order is kept because it carries meaning: the first report is the one the others
            // are measured against.
            o->paths.push_back(arg);
        }
        if (status >= 0)
            return status;
    }
    if (o->paths.size() < 2)
        return usageError("needs at least two reports to compare");
    return -1;
}

// Takes no plain words, so anything that is not listed is an error, a file name included. The
// suite is fixed, and apart from --quick the options only choose the outputs and the progress
// line.
int parseScoreOptions(int argc, char **argv, ScoreOptions *o)
{
    programName = "mandel-bench score";
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        int status = -1;
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            std::fputs(SCORE_HELP, stdout);
            return 0;
        } else if (std::strcmp(arg, "--quick") == 0) {
            o->quick = true;
        } else if (std::strcmp(arg, "--quiet") == 0) {
            o->quiet = true;
        } else if (std::strcmp(arg, "--json") == 0) {
            status = takePath(argc, argv, &i, &o->jsonPath);
        } else if (std::strcmp(arg, "--markdown") == 0) {
            status = takePath(argc, argv, &i, &o->markdownPath);
        } else if (std::strcmp(arg, "--html") == 0) {
            status = takePath(argc, argv, &i, &o->htmlPath);
        } else {
            return usageError("unknown argument '%s'", arg);
        }
        if (status >= 0)
            return status;
    }
    // There is no --threads here, so the size of the team comes from the OpenMP runtime and thus
    // from OMP_NUM_THREADS. It is held to the same limit that parseBenchOptions sets for
    // --threads.
    if (omp_get_max_threads() > mostThreads())
        return usageError("OMP_NUM_THREADS asks for %d threads; at most %d", omp_get_max_threads(), mostThreads());
    return -1;
}
