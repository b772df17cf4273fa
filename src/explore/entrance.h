// What both modes of the mandel program check and print at their entrance,
// before anything is opened: the usage text, the exit status of settings
// they cannot use, the message a refusal ends with, and the kernel
// MANDEL_KERNEL names. SDL_main and explore mode's exploreMain both call
// these (the OpenMP settings they check with threadSettingsProblem).
#pragma once

#include <string>

// Exit statuses besides 0 and the display's 1: a size, thread count or
// kernel the viewer cannot use.
constexpr int EXIT_UNUSABLE = 2;

// The usage text of both modes, on standard output.
void printUsage();

// Writes "mandel: " and the problem as one line on standard error, and
// returns the exit status to end with. The entrances alone end the process;
// what they call says what went wrong in a problem text instead.
int endWith(int status, const std::string &problem);

// The kernel MANDEL_KERNEL names, or `unnamed` when it is unset or empty.
// False, and why in *problem (listing the kernels this processor has), for
// a name that is not a kernel or one the processor cannot run; the program
// then ends with EXIT_UNUSABLE.
bool kernelFromEnvironment(int unnamed, int *kernel, std::string *problem);
