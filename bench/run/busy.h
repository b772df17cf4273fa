// Busy threads of mandel-bench's own (--busy): other work on the machine
// that anyone can reproduce with one option. Each spins without pause at
// normal priority, free to run on any CPU of the process, so the render
// team meets them as it would meet a busy program: they are not render
// threads, and the load readings count them as other work.
#pragma once

#include <string>

// Starts `count` busy threads; false with the reason in *error if the
// system would not give them all (those started are stopped again).
bool startBusyThreads(int count, std::string *error);

// Stops and joins every busy thread; nothing if none runs.
void stopBusyThreads();
