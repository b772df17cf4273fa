#include "shared/threads.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <omp.h>
#include <strings.h>

int mostThreads()
{
    return std::max(1024, omp_get_num_procs());
}

static const char *skipSpaces(const char *p)
{
    while (std::isspace(static_cast<unsigned char>(*p)))
        p++;
    return p;
}

bool parseThreadCounts(const char *text, unsigned long long *first)
{
    const char *p = text;
    for (int item = 0;; item++) {
        p = skipSpaces(p);
        if (*p == '+')
            p++;
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            return false;
        unsigned long long value = 0;
        for (; std::isdigit(static_cast<unsigned char>(*p)); p++) {
            const unsigned digit = static_cast<unsigned>(*p - '0');
            value = value > (ULLONG_MAX - digit) / 10 ? ULLONG_MAX : value * 10 + digit;
        }
        if (value == 0)
            return false;
        if (item == 0)
            *first = value;
        p = skipSpaces(p);
        if (*p == '\0')
            return true;
        if (*p++ != ',')
            return false;
    }
}

bool parseDynamic(const char *text)
{
    const char *start = skipSpaces(text);
    size_t length = std::strlen(start);
    while (length > 0 && std::isspace(static_cast<unsigned char>(start[length - 1])))
        length--;
    return (length == 4 && strncasecmp(start, "true", 4) == 0) || (length == 5 && strncasecmp(start, "false", 5) == 0);
}

// The runtime reads OMP_NUM_THREADS and OMP_DYNAMIC in its own initialiser,
// before main, and answers a value it rejects with a warning of its own
// and its default. An entry of the executable's pre-initialisation array
// runs before any shared library's initialiser: there a rejected value is
// taken out of the environment (the runtime then says nothing and keeps
// its default) and kept here, for the start-up checks to refuse in one
// line of their own. The environment is not yet in `environ` at that
// point, only in the array the entry is given.
static const char *rejectedCount = nullptr;
static const char *rejectedDynamic = nullptr;

static const char *valueOf(const char *entry, const char *name)
{
    const size_t length = std::strlen(name);
    return std::strncmp(entry, name, length) == 0 && entry[length] == '=' ? entry + length + 1 : nullptr;
}

static void takeRejectedSettings(int, char **, char **envp)
{
    if (envp == nullptr)
        return;
    char **kept = envp;
    for (char **entry = envp; *entry != nullptr; entry++) {
        const char *count = valueOf(*entry, "OMP_NUM_THREADS");
        const char *dynamic = valueOf(*entry, "OMP_DYNAMIC");
        unsigned long long first = 0;
        if (count != nullptr && count[0] != '\0' && !parseThreadCounts(count, &first))
            rejectedCount = count;
        else if (dynamic != nullptr && dynamic[0] != '\0' && !parseDynamic(dynamic))
            rejectedDynamic = dynamic;
        else
            *kept++ = *entry;
    }
    *kept = nullptr;
}

__attribute__((section(".preinit_array"), used)) static void (*const takeRejectedSettingsEarly)(int, char **,
                                                                                             char **) =
    takeRejectedSettings;

std::string threadSettingsProblem(bool countMatters)
{
    const char *dynamic = rejectedDynamic ? rejectedDynamic : std::getenv("OMP_DYNAMIC");
    if (dynamic != nullptr && dynamic[0] != '\0' && !parseDynamic(dynamic))
        return std::string("OMP_DYNAMIC '") + dynamic + "' is neither true nor false";
    const char *count = rejectedCount ? rejectedCount : std::getenv("OMP_NUM_THREADS");
    if (count == nullptr || count[0] == '\0')
        return "";
    unsigned long long first = 0;
    if (!parseThreadCounts(count, &first))
        return std::string("OMP_NUM_THREADS '") + count +
               "' is not a number of threads: a whole number of at least 1, or a list of them separated by commas";
    if (countMatters && first > static_cast<unsigned long long>(mostThreads()))
        return std::string("OMP_NUM_THREADS '") + count + "' asks for more threads than can be started: at most " +
               std::to_string(mostThreads());
    return "";
}
