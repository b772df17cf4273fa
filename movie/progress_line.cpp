/*
 * Limits how often progress text reaches standard error, and writes durations as clock times.
 */
#include "movie/progress_line.h"

#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace {
// Between lines when standard error is not a terminal.
constexpr double LOG_INTERVAL = 5.0;
// Between redraws on a terminal.
constexpr double TERMINAL_INTERVAL = 0.2;
} // namespace

ProgressLine::ProgressLine() : terminal(isatty(STDERR_FILENO) == 1) {}

void ProgressLine::show(const std::string &text, bool last)
{
    const auto now = std::chrono::steady_clock::now();
    const double since = std::chrono::duration<double>(now - shown).count();
    // The first text passes because `any` is still false; `shown` holds no real time until then.
    if (!last && any && since < (terminal ? TERMINAL_INTERVAL : LOG_INTERVAL))
        return;
    any = true;
    shown = now;
    if (terminal) {
        // Returns to the start of the line and clears it, so a shorter text leaves no tail of the
        // longer one.
        std::fprintf(stderr, "\r\033[K%s", text.c_str());
        open = true;
        if (last)
            finish();
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
    std::fflush(stderr);
}

void ProgressLine::finish()
{
    if (open)
        std::fputc('\n', stderr);
    open = false;
}

std::string clockText(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return "?";
    // Rounded before it is split, so 59.6 seconds become "1:00" and not "0:60".
    const long long s = std::llround(seconds);
    char text[40];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    return text;
}
