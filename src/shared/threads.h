// How many OpenMP threads either program agrees to start, and the OpenMP
// settings of the environment that both refuse.
#pragma once

#include <string>

// The largest team: 1024 threads, or one per processor where there are
// more. libgomp itself gives up long before memory runs out: a few tens of
// thousands of threads end in "Thread creation failed", about a hundred
// thousand in a crash, and a team much larger than the machine only waits.
int mostThreads();

// Whether `text` is an OMP_NUM_THREADS the runtime accepts: whole numbers
// of at least 1, separated by commas (the teams of nested levels), each
// with spaces and a plus sign allowed about it. *first is the first number,
// the team of the frames, held at ULLONG_MAX when it is larger: the
// runtime itself keeps only its low 32 bits.
bool parseThreadCounts(const char *text, unsigned long long *first);

// Whether `text` is an OMP_DYNAMIC the runtime accepts: true or false in
// any case, with spaces about it.
bool parseDynamic(const char *text);

// What is wrong with the OpenMP settings of the environment, in one
// sentence that names the variable and the value as given; empty when
// nothing is. An OMP_NUM_THREADS or OMP_DYNAMIC the runtime rejects would
// leave its own default in place while the programs take the team for
// fixed; with `countMatters`, an OMP_NUM_THREADS above mostThreads is
// wrong as well. An empty value counts as none.
std::string threadSettingsProblem(bool countMatters);
