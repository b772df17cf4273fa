// The speed limits of the kernels' loop on this machine.
//
// The chain floor: each loop pass depends on the one before (x and y feed
// the next multiply), so one group can never run faster than one pass per
// latency of that chain. It is measured directly: the kernels' loop step,
// on a point that never escapes, for many passes in a row.
//
// The throughput floor (throughput_floor.h): the same step on enough
// independent vectors to keep the core's vector units busy.
#pragma once

struct ChainFloor {
    double floatSeconds = 0;  // seconds per loop pass, four single-precision lanes
    double doubleSeconds = 0; // seconds per loop pass, two double-precision lanes

    double secondsFor(int precision) const;
};

// Times the chain a few times on the calling thread and keeps the fastest.
ChainFloor measureChainFloor();
