// A frame drawn in parts, so that a long one can be stopped and taken up
// again: its rows are handed out in order, in runs of `rowsEach` (one for
// the deep engine, a chunk of four for explore mode's lanes), from `first`
// down. Once `stop` is true no further run is begun, and the runs begun are
// finished: rows first .. done - 1 are then complete, and each pixel's count
// depending on its own point alone, the parts make the same frame as one
// call. Once `abandon` is true (the program is quitting), no further pixel
// is begun at all, and the counts are not to be used.
#pragma once

#include <atomic>

struct FrameRows {
    // Where to begin: a multiple of rowsEach (a part's `done`, or 0).
    int first = 0;
    std::atomic<bool> stop{false}, abandon{false};
    // Runs of rows handed out so far, those above `first` counted, while the
    // frame is drawn (another thread may read it for a progress report).
    std::atomic<int> next{0};
    int rowsEach = 1;
    // Once the frame returns: rows first .. done - 1 are complete.
    int done = 0;

    // Read by the frame's threads, in code built for any instruction set,
    // hence forced inline.
    __attribute__((always_inline)) inline bool stopped() const { return stop.load(std::memory_order_relaxed); }
    __attribute__((always_inline)) inline bool abandoned() const
    {
        return abandon.load(std::memory_order_relaxed);
    }

    // The rows begun so far, of `height`.
    int begun(int height) const
    {
        const long long rows = static_cast<long long>(next.load(std::memory_order_relaxed)) * rowsEach;
        return rows < height ? static_cast<int>(rows) : height;
    }

    // Before the frame's threads start: the counters from `first` on.
    void begin(int each)
    {
        rowsEach = each;
        next = first / each;
    }

    // After they have ended.
    void end(int height) { done = abandoned() ? first : begun(height); }
};
