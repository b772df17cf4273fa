// A frame drawn in parts, so that a long one can be stopped and taken up
// again: its rows are handed out in order, in runs of `rowsEach` (one for
// the deep engine, a chunk of four for explore mode's lanes), from `first`
// down, and once `stop` is true no further run is begun. The runs begun are
// finished. Each pixel's count depends on its own point alone, so the parts
// make the same frame as one call.
#pragma once

#include <atomic>

struct FrameRows {
    // Where to begin: a multiple of rowsEach (a part's `done`, or 0).
    int first = 0;
    std::atomic<bool> stop{false};
    // Runs of rows handed out so far, those above `first` counted, while the
    // frame is drawn (another thread may read it for a progress report).
    std::atomic<int> next{0};
    int rowsEach = 1;
    // Once the frame returns: rows first .. done - 1 are complete.
    int done = 0;

    // The rows begun so far, of `height`.
    int begun(int height) const
    {
        const long long rows = static_cast<long long>(next.load(std::memory_order_relaxed)) * rowsEach;
        return rows < height ? static_cast<int>(rows) : height;
    }
};
