// Renders a workload with the frames timed one by one.
#pragma once

#include "frame_work.h"
#include "workload.h"

#include <cstdint>
#include <vector>

class Progress;

enum Renderer { RENDER_VECTOR, RENDER_SCALAR };

struct RunTimes {
    std::vector<double> frameSeconds; // one per frame of the workload
    std::vector<int> frameTeams;      // the OpenMP team that drew each frame
    double seconds = 0;               // their sum
};

// What to take from each finished frame, outside the timed region.
struct FrameRecords {
    std::vector<FrameWork> *work = nullptr;   // the kernels' work per frame
    std::vector<uint64_t> *hashes = nullptr; // a digest of each frame's pixels and preview
};

// One frame as the chosen renderer draws it; untimed.
void renderFrame(Renderer renderer, const FrameView &view);

// Renders every frame of the workload once with `threads` OpenMP threads,
// or with the team of the moment when the team adapts to the load.
// Only the frame itself is inside each timing; progress and records are
// taken between frames. Returns false if the user closed the window.
bool runWorkload(const Workload &workload, Renderer renderer, int threads, Progress *progress,
                 const FrameRecords &records, RunTimes *times);

// The digest kept by FrameRecords::hashes for the frame now in the buffers.
uint64_t frameDigest();
