/*
 * Turns option words into bounded values. The parsers fill *problem and return false without
 * printing; refuse prints the line and hands back the exit status, so a caller can return it
 * directly.
 */
#include "movie/arguments.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

bool numberArgument(const char *option, const char *text, double least, double most, double *value,
                    std::string *problem)
{
    char *end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    // An overflowing word such as 1e999 becomes infinity and is refused here, as are nan, an empty
    // word and trailing characters (12x stops at x).
    if (end == text || *end != '\0' || !std::isfinite(v) || v < least || v > most) {
        char bounds[120];
        std::snprintf(bounds, sizeof bounds, "a number from %g to %g", least, most);
        *problem = std::string(option) + ": '" + text + "' is not " + bounds;
        return false;
    }
    *value = v;
    return true;
}

bool integerArgument(const char *option, const char *text, long long least, long long most, long long *value,
                     std::string *problem)
{
    char *end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    // strtoll clamps an overflowing number to the limits of long long, which a wide bound would
    // let through, so ERANGE is tested too.
    if (end == text || *end != '\0' || errno == ERANGE || v < least || v > most) {
        *problem = std::string(option) + ": '" + text + "' is not a whole number from " + std::to_string(least) +
                   " to " + std::to_string(most);
        return false;
    }
    *value = v;
    return true;
}

bool nextWord(int argc, char **argv, int *k, const char **word, std::string *problem)
{
    if (*k + 1 >= argc) {
        *problem = std::string(argv[*k]) + " needs a value";
        return false;
    }
    *word = argv[++*k];
    return true;
}

int refuse(int status, const std::string &problem)
{
    std::fprintf(stderr, "mandel-movie: %s\n", problem.c_str());
    return status;
}
