// What a finished frame cost the kernels, worked out afterwards from the
// frame itself, so that counting never runs inside the timed region.
#pragma once

struct FrameWork {
    long long passes = 0;       // kernel loop passes, preview included
    long long lanePasses = 0;   // passes times lanes: every lane runs every pass of its group
    long long usefulPasses = 0; // lane passes up to each lane's own escape
    long long blocks = 0;       // 4x4 blocks of the image
    long long culledBlocks = 0; // blocks filled with 0 without computing

    void add(const FrameWork &o)
    {
        passes += o.passes;
        lanePasses += o.lanePasses;
        usefulPasses += o.usefulPasses;
        blocks += o.blocks;
        culledBlocks += o.culledBlocks;
    }
};

// Reads buffer and the two preview buffers after a frame of the given
// precision. A group of lanes runs until its slowest lane escapes: the
// largest count + 1 passes, or the whole budget when some lane never escaped
// (count 0).
FrameWork measureFrameWork(int precision);
