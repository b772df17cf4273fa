/*
 * Turns explore mode's arguments into an ExploreOptions, or into one sentence saying why they
 * cannot be used. parseExploreOptions() walks the arguments once and gives each option to a
 * helper, which checks its values and moves the shared index k to the last one it used; the loop's
 * own step then goes past it. Every refusal made here goes through refuse(), whose false is passed
 * straight up. Checks that need the view, the window size and the budget together wait until the
 * walk is over.
 */
#include "explore/options.h"

#include "counts/frame.h"
#include "deep/deep.h"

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

static bool refuse(std::string *problem, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Sets the problem, pointing to the usage text; returns false.
static bool refuse(std::string *problem, const char *format, ...)
{
    va_list arguments, measure;
    va_start(arguments, format);
    // The text is formatted twice, first only to learn its length. A pass uses up its va_list, so
    // the measuring pass gets a copy.
    va_copy(measure, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text(length > 0 ? length : 0, '\0');
    // The size plus one makes room for the terminating null, which lands where the string keeps
    // its own.
    std::vsnprintf(&text[0], text.size() + 1, format, arguments);
    va_end(arguments);
    *problem = text + " (see --help)";
    return false;
}

// A whole number in decimal from least to most, nothing else.
static bool wholeNumber(const char *text, long long least, long long most, long long *value)
{
    char *end = nullptr;
    // strtoll sets errno only on failure, so an old ERANGE would otherwise refuse a good number.
    // The test below also turns down an empty text, where end stays at the start, and "12x", where
    // it stops at the x.
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || v < least || v > most)
        return false;
    *value = v;
    return true;
}

static bool looksLikeNumber(const char *text)
{
    // A sign counts only with a digit after it: "-5" is taken for a size and gets the message
    // about sizes, while "-h" stays an option.
    return (text[0] >= '0' && text[0] <= '9') || ((text[0] == '-' || text[0] == '+') && text[1] >= '0' && text[1] <= '9');
}

// W stands at *k itself, with no option name before it, so H is the only further argument used.
static bool takeSize(int argc, char *argv[], int *k, ExploreOptions *o, std::string *problem)
{
    if (*k + 1 >= argc || !looksLikeNumber(argv[*k + 1]))
        return refuse(problem, "a window size needs two numbers, W and H: '%s' alone", argv[*k]);
    long long w = 0, h = 0;
    if (!wholeNumber(argv[*k], LEAST_SIDE, MOST_SIDE, &w) || !wholeNumber(argv[*k + 1], LEAST_SIDE, MOST_SIDE, &h))
        return refuse(problem, "window size '%s' '%s': each side must be a whole number from %d to %d", argv[*k], argv[*k + 1],
                      LEAST_SIDE, MOST_SIDE);
    // Two sides within their limits can still be too many pixels: 65535 x 65535 is 4294836225,
    // above the INT_MAX of 2147483647. The product is taken in long long, which holds it.
    if (w * h > INT_MAX)
        return refuse(problem, "window size %lld x %lld: at most %d pixels", w, h, INT_MAX);
    o->width = static_cast<int>(w);
    o->height = static_cast<int>(h);
    *k += 1;
    return true;
}

static bool takeAt(int argc, char *argv[], int *k, ExploreOptions *o, std::string *problem)
{
    if (*k + 3 >= argc)
        return refuse(problem, "--at needs three values: RE IM WIDTH");
    std::string why;
    if (!parseView(argv[*k + 1], argv[*k + 2], argv[*k + 3], &o->view, &why))
        return refuse(problem, "--at: %s", why.c_str());
    o->haveView = true;
    *k += 3;
    return true;
}

// On refusal *value keeps what the caller put there. The caller's loop starts it at 0 and stores
// it before testing `took`, which then ends the parsing.
static bool takeCount(int argc, char *argv[], int *k, long long least, long long most, long long *value,
                      std::string *problem)
{
    const char *option = argv[*k];
    if (*k + 1 >= argc)
        return refuse(problem, "%s needs a value", option);
    if (!wholeNumber(argv[*k + 1], least, most, value))
        return refuse(problem, "%s '%s' must be a whole number from %lld to %lld", option, argv[*k + 1], least, most);
    *k += 1;
    return true;
}

bool parseExploreOptions(int argc, char *argv[], ExploreOptions *o, std::string *problem)
{
    bool sized = false;
    for (int k = 1; k < argc; k++) {
        const char *arg = argv[k];
        bool took = true;
        long long value = 0;
        if (std::strcmp(arg, "--explore") == 0) {
            continue;
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            o->help = true;
            return true;
        } else if (std::strcmp(arg, "--version") == 0) {
            o->version = true;
            return true;
        } else if (std::strcmp(arg, "--at") == 0) {
            took = takeAt(argc, argv, &k, o, problem);
        } else if (std::strcmp(arg, "--iterations") == 0) {
            took = takeCount(argc, argv, &k, 1, MOST_BUDGET, &value, problem);
            o->iterations = static_cast<uint32_t>(value);
        } else if (std::strcmp(arg, "--samples") == 0) {
            took = takeCount(argc, argv, &k, 1, MOST_REST_SAMPLES, &value, problem);
            o->samples = static_cast<int>(value);
        } else if (std::strcmp(arg, "--fps") == 0) {
            took = takeCount(argc, argv, &k, 0, MOST_FPS, &value, problem);
            o->fps = static_cast<int>(value);
        } else if (looksLikeNumber(arg) && !sized) {
            took = takeSize(argc, argv, &k, o, problem);
            // Only one size is taken; a later number falls through to the last branch.
            sized = true;
        } else {
            std::string why;
            const int colouring = parseColouringOption(argc, argv, &k, &o->colouring, &why);
            if (colouring < 0)
                return refuse(problem, "%s", why.c_str());
            if (colouring == 0)
                return refuse(problem, "'%s' is not an option of --explore", arg);
        }
        if (!took)
            return false;
    }
    // Done after the loop, because the start view depends on the window size, which may stand
    // anywhere among the arguments.
    if (!o->haveView)
        o->view = startView(o->width, o->height);
    if (engineFor(o->view, o->width, o->height, o->iterations) == ENGINE_NONE)
        return refuse(problem, "--at: a width of %s is deeper than this program draws in a %d-pixel-wide window at %s",
                      widthText(viewWidth(o->view)).c_str(), o->width, o->view.reText.substr(0, 40).c_str());
    // An automatic budget is 0 here and so passes; drawnBudget() in the viewer caps it for deep
    // views.
    if (engineFor(o->view, o->width, o->height, o->iterations) == ENGINE_DEEP && o->iterations > DEEP_MAX_BUDGET)
        return refuse(problem, "--iterations: a budget of %u is more than the deep engine holds: at most %u", o->iterations,
                      DEEP_MAX_BUDGET);
    return true;
}
