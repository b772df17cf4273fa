// Renders a workload with the frames timed one by one.
#pragma once

#include "run/frame_work.h"
#include "run/workload.h"

#include <cstdint>
#include <vector>

class Progress;

enum Renderer { RENDER_VECTOR, RENDER_SCALAR };

// The kernel name of the plain scalar code of --scalar, beside those of
// the frame kernels (kernelName()).
constexpr const char *SCALAR_KERNEL_NAME = "scalar";

struct RunTimes {
    std::vector<double> frameSeconds; // one per frame of the workload
    std::vector<int> frameTeams;      // the OpenMP team that drew each frame
    double seconds = 0;               // their sum
};

// Where the runner puts what it takes from each finished frame, outside
// the timed region; a null member is not taken.
struct FrameSinks {
    std::vector<FrameWork> *work = nullptr;         // the kernels' work per frame
    std::vector<uint64_t> *frameDigests = nullptr; // frameDigest() of each frame
    std::vector<uint64_t> *pixelDigests = nullptr; // pixelDigest() of each frame
};

// One frame as the chosen renderer draws it, the vector one with `kernel`
// (the scalar code has no kernels); untimed.
void renderFrame(Renderer renderer, int kernel, const FrameView &view);

// Renders every frame of the workload once, as renderFrame does, with
// `threads` OpenMP threads, or with the team of the moment when the team
// adapts to the load.
// Only the frame itself is inside each timing; progress and records are
// taken between frames. Returns false if the user closed the window.
bool runWorkload(const Workload &workload, Renderer renderer, int kernel, int threads, Progress *progress,
                 const FrameSinks &records, RunTimes *times);

// FNV-1a (64 bits) of the escape counts now in buffer, read row after row
// as little-endian 64-bit words, each word taken as one unit: h starts at
// 0xcbf29ce484222325 and becomes (h ^ word) * 0x100000001b3 for each word.
// The report keeps it for every frame so that runs on two machines can be
// checked to draw the same pictures.
uint64_t pixelDigest();

// pixelDigest() carried on over the two preview buffers: what the scalar
// baseline must reproduce.
uint64_t frameDigest();
