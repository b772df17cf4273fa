// What both modes of the mandel program check and print at their entrance,
// before anything is opened: the usage text, the exit status of settings
// they cannot use, the OpenMP settings and the kernel MANDEL_KERNEL names.
// The speed test's start-up (mandel/startup.h) and explore mode's
// exploreMain both call these, and end the process as they say.
#pragma once

// Exit statuses besides 0 and the display's 1: a size, thread count or
// kernel the viewer cannot use.
constexpr int EXIT_UNUSABLE = 2;

// The usage text of both modes, on standard output.
void printUsage();

// Exits with EXIT_UNUSABLE and one line on standard error if the OpenMP
// settings of the environment cannot be used (see threadSettingsProblem):
// before the runtime tries to start more threads than mostThreads allows.
void checkThreadCount();

// The kernel MANDEL_KERNEL names, `unnamed` when it is unset or empty.
// Exits with EXIT_UNUSABLE and one line on standard error, listing the
// kernels this processor has, for a name that is not a kernel or one the
// processor cannot run.
int chooseKernel(int unnamed);
