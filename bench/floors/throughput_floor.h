// The throughput floor: the kernels' loop step on several independent
// vectors of the widest kind the processor has, so that the core overlaps
// their chains and the vector units, not the latency, set the pace. It is
// the machine's limit for this arithmetic; a kernel's efficiency against it
// says how much of the core the kernel uses.
#pragma once

struct ThroughputFloor {
    int kernel = 0;            // whose vectors: the widest kernel here with chains (avx2, or sse-multi)
    int floatVectors = 0;      // vectors in flight of the fastest float measurement
    int doubleVectors = 0;     // the same in double
    double floatSeconds = 0;   // seconds per pass of one group of four float lanes
    double doubleSeconds = 0;  // seconds per pass of one group of two double lanes

    double secondsFor(int precision) const;
};

// Times 4 and 8 vectors in flight a few times each on the calling thread
// and keeps the fastest.
ThroughputFloor measureThroughputFloor();
