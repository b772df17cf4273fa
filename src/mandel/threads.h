// How many OpenMP threads either program agrees to start.
#pragma once

// The largest team: 1024 threads, or one per processor where there are
// more. libgomp itself gives up long before memory runs out: a few tens of
// thousands of threads end in "Thread creation failed", about a hundred
// thousand in a crash, and a team much larger than the machine only waits.
int mostThreads();
