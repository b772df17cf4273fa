/*
 * Estimates how long a job still needs from the frames timed so far, and keeps one terminal line
 * up to date with it. planJob comes first, each startStage then moves one step along the plan, and
 * frameDone redraws the line with the current stage's remainder plus that of the later stages. The
 * paces of finished stages are kept by cost, so that later stages of equal cost can use them.
 */
#include "run/progress.h"

#include "run/workload.h"

#include <algorithm>
#include <cmath>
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

double jobSeconds(const std::vector<JobStage> &stages, double secondsPerCost)
{
    double seconds = 0;
    for (const JobStage &s : stages)
        seconds += s.frames * s.cost * secondsPerCost;
    return seconds;
}

std::string aboutText(double seconds)
{
    if (seconds < 90) {
        const long n = std::max(1L, std::lround(seconds));
        return "about " + std::to_string(n) + (n == 1 ? " second" : " seconds");
    }
    // At 90 seconds, 1.5 rounds to 2, so the plural fits every value that gets here.
    return "about " + std::to_string(std::lround(seconds / 60)) + " minutes";
}

void Progress::planJob(const std::vector<JobStage> &stages)
{
    plan_ = stages;
    planned_ = -1;
}

void Progress::startStage(const std::string &stage)
{
    stage_ = stage;
    // The clock's zero point lies far enough back that the stage's first frame is drawn at once.
    lastDraw_ = std::chrono::steady_clock::time_point();
    if (!plan_.empty())
        planned_++;
}

// The stages after this one: a kind of stage already run (its cost the
// same) at its own pace, any other at the pace of the first kernel's
// headline runs by its cost, or at this stage's until those have run.
double Progress::laterSeconds(int done, int total, double seconds)
{
    if (planned_ < 0 || planned_ >= static_cast<int>(plan_.size()) || done <= 0 || seconds <= 0)
        return 0;
    const double cost = plan_[planned_].cost;
    if (done == total)
        secondsPerFrame_[cost] = seconds / total;
    const auto headline = secondsPerFrame_.find(1.0);
    // Without a headline pace, 10 frames in 5 seconds at cost 0.5 give 5 / 10 / 0.5 = 1 second per
    // unit of cost, so 20 later frames of cost 2 add 40 seconds.
    const double perCost = headline != secondsPerFrame_.end() ? headline->second : seconds / done / cost;
    double later = 0;
    for (size_t k = planned_ + 1; k < plan_.size(); k++) {
        const auto seen = secondsPerFrame_.find(plan_[k].cost);
        later += plan_[k].frames * (seen != secondsPerFrame_.end() ? seen->second : plan_[k].cost * perCost);
    }
    return later;
}

void Progress::frameDone(int phase, int done, int total, double seconds)
{
    if (!enabled_)
        return;
    const auto now = std::chrono::steady_clock::now();
    // The last frame passes the 100 ms limit whatever the time, because laterSeconds stores a
    // stage's pace only when done equals total.
    if (done < total && now - lastDraw_ < std::chrono::milliseconds(100))
        return;
    lastDraw_ = now;
    const double rate = seconds > 0 ? done / seconds : 0;
    const double leftSeconds = (rate > 0 ? (total - done) / rate : 0) + laterSeconds(done, total, seconds);
    const int left = static_cast<int>(leftSeconds + 0.5);
    // The carriage return overwrites the old line, and the closing escape sequence erases what a
    // longer one would leave behind.
    std::fprintf(stderr, "\r%s  %-10s frame %d/%d  %.1f frames/s  %d:%02d left\033[K", stage_.c_str(),
                 phase >= 0 ? phaseName(phase) : "", done, total, rate, left / 60, left % 60);
    std::fflush(stderr);
    shown_ = true;
}

void Progress::say(const std::string &line)
{
    if (!enabled_)
        return;
    clear();
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

void Progress::clear()
{
    if (shown_) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        shown_ = false;
    }
}
