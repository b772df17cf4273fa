#include "run/progress.h"

#include "run/workload.h"

#include <cstdio>
#include <unistd.h>

Progress::Progress(bool enabled) : enabled_(enabled) {}

Progress::~Progress()
{
    clear();
}

bool progressWanted(bool quiet)
{
    return !quiet && isatty(STDERR_FILENO);
}

void Progress::startStage(const std::string &stage)
{
    stage_ = stage;
    lastDraw_ = std::chrono::steady_clock::time_point();
}

void Progress::frameDone(int phase, int done, int total, double seconds)
{
    if (!enabled_)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (done < total && now - lastDraw_ < std::chrono::milliseconds(100))
        return;
    lastDraw_ = now;
    const double rate = seconds > 0 ? done / seconds : 0;
    const int left = rate > 0 ? static_cast<int>((total - done) / rate + 0.5) : 0;
    std::fprintf(stderr, "\r%s  %-10s frame %d/%d  %.1f frames/s  %d:%02d left\033[K", stage_.c_str(),
                 phase >= 0 ? phaseName(phase) : "", done, total, rate, left / 60, left % 60);
    std::fflush(stderr);
    shown_ = true;
}

void Progress::clear()
{
    if (shown_) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        shown_ = false;
    }
}
