#include "explore/options.h"

#include "counts/frame.h"
#include "deep/deep.h"
#include "explore/entrance.h"
#include "shared/version.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

bool wantsExplore(int argc, char *argv[])
{
    for (int k = 1; k < argc; k++)
        if (std::strcmp(argv[k], "--explore") == 0)
            return true;
    return false;
}

static int refuse(const char *format, ...) __attribute__((format(printf, 1, 2)));

static int refuse(const char *format, ...)
{
    std::fputs("mandel: ", stderr);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputs(" (see --help)\n", stderr);
    return 2;
}

// A whole number in decimal from least to most, nothing else.
static bool wholeNumber(const char *text, long long least, long long most, long long *value)
{
    char *end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || v < least || v > most)
        return false;
    *value = v;
    return true;
}

static bool looksLikeNumber(const char *text)
{
    return (text[0] >= '0' && text[0] <= '9') || ((text[0] == '-' || text[0] == '+') && text[1] >= '0' && text[1] <= '9');
}

static int takeSize(int argc, char *argv[], int *k, ExploreOptions *o)
{
    if (*k + 1 >= argc || !looksLikeNumber(argv[*k + 1]))
        return refuse("a window size needs two numbers, W and H: '%s' alone", argv[*k]);
    long long w = 0, h = 0;
    if (!wholeNumber(argv[*k], LEAST_SIDE, MOST_SIDE, &w) || !wholeNumber(argv[*k + 1], LEAST_SIDE, MOST_SIDE, &h))
        return refuse("window size '%s' '%s': each side must be a whole number from %d to %d", argv[*k], argv[*k + 1],
                      LEAST_SIDE, MOST_SIDE);
    if (w * h > INT_MAX)
        return refuse("window size %lld x %lld: at most %d pixels", w, h, INT_MAX);
    o->width = static_cast<int>(w);
    o->height = static_cast<int>(h);
    *k += 1;
    return -1;
}

static int takeAt(int argc, char *argv[], int *k, ExploreOptions *o)
{
    if (*k + 3 >= argc)
        return refuse("--at needs three values: RE IM WIDTH");
    std::string problem;
    if (!parseView(argv[*k + 1], argv[*k + 2], argv[*k + 3], &o->view, &problem))
        return refuse("--at: %s", problem.c_str());
    o->haveView = true;
    *k += 3;
    return -1;
}

static int takeCount(int argc, char *argv[], int *k, long long least, long long most, long long *value)
{
    const char *option = argv[*k];
    if (*k + 1 >= argc)
        return refuse("%s needs a value", option);
    if (!wholeNumber(argv[*k + 1], least, most, value))
        return refuse("%s '%s' must be a whole number from %lld to %lld", option, argv[*k + 1], least, most);
    *k += 1;
    return -1;
}

int parseExploreOptions(int argc, char *argv[], ExploreOptions *o)
{
    bool sized = false;
    for (int k = 1; k < argc; k++) {
        const char *arg = argv[k];
        int status = -1;
        long long value = 0;
        if (std::strcmp(arg, "--explore") == 0) {
            continue;
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            printUsage();
            return 0;
        } else if (std::strcmp(arg, "--version") == 0) {
            std::printf("mandel %s\n%s", mandelVersion(), versionNotice);
            return 0;
        } else if (std::strcmp(arg, "--at") == 0) {
            status = takeAt(argc, argv, &k, o);
        } else if (std::strcmp(arg, "--iterations") == 0) {
            status = takeCount(argc, argv, &k, 1, MOST_BUDGET, &value);
            o->iterations = static_cast<uint32_t>(value);
        } else if (std::strcmp(arg, "--samples") == 0) {
            status = takeCount(argc, argv, &k, 1, MOST_REST_SAMPLES, &value);
            o->samples = static_cast<int>(value);
        } else if (std::strcmp(arg, "--fps") == 0) {
            status = takeCount(argc, argv, &k, 0, MOST_FPS, &value);
            o->fps = static_cast<int>(value);
        } else if (looksLikeNumber(arg) && !sized) {
            status = takeSize(argc, argv, &k, o);
            sized = true;
        } else {
            std::string problem;
            const int took = parseColouringOption(argc, argv, &k, &o->colouring, &problem);
            if (took < 0)
                return refuse("%s", problem.c_str());
            if (took == 0)
                return refuse("'%s' is not an option of --explore", arg);
        }
        if (status >= 0)
            return status;
    }
    if (!o->haveView)
        o->view = startView(o->width, o->height);
    if (engineFor(o->view, o->width, o->height, o->iterations) == ENGINE_NONE)
        return refuse("--at: a width of %s is deeper than this program draws in a %d-pixel-wide window at %s",
                      widthText(viewWidth(o->view)).c_str(), o->width, o->view.reText.substr(0, 40).c_str());
    if (engineFor(o->view, o->width, o->height, o->iterations) == ENGINE_DEEP && o->iterations > DEEP_MAX_BUDGET)
        return refuse("--iterations: a budget of %u is more than the deep engine holds: at most %u", o->iterations,
                      DEEP_MAX_BUDGET);
    return -1;
}
