// Timing for the floors: a short piece of code called a few times on the
// calling thread, the fastest call kept, since anything else the machine
// does can only make a call slower.
#pragma once

#include <functional>

// The fastest of a few timed calls of run, in seconds.
double fastestSeconds(const std::function<void()> &run);
