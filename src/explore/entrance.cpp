#include "explore/entrance.h"

#include "render/kernel_choice.h"

#include <cstdio>
#include <cstdlib>
#include <string>

static const char HELP[] =
    "Usage: mandel [WIDTH HEIGHT]\n"
    "  or:  mandel --explore [W H] [--at RE IM WIDTH] [--iterations N] [--fps N]\n"
    "Zooms into the Mandelbrot set in real time, in a window of WIDTH x HEIGHT\n"
    "pixels (default 480 x 360). Both are rounded down to multiples of 16; only a\n"
    "pair of numbers counts, any other arguments give the default size.\n"
    "\n"
    "Controls:\n"
    "  left button          hold to zoom in by 1 % a frame about the cursor\n"
    "  right button         hold to zoom out by 1 % a frame\n"
    "  Escape               quit (as does closing the window) and show the frames\n"
    "                       per second\n"
    "\n"
    "Exit status:\n"
    "  0                    a normal run, once the report has been dismissed\n"
    "  1                    the display could not be set up, or memory ran out\n"
    "  2                    a side below 16 or above 65520, more than 2147483647\n"
    "                       pixels, more threads than can be started, an\n"
    "                       OMP_NUM_THREADS or OMP_DYNAMIC that the OpenMP\n"
    "                       runtime rejects, a MANDEL_KERNEL that is not a\n"
    "                       kernel or that this processor cannot run; in\n"
    "                       explore mode, any option or value it cannot use\n"
    "\n"
    "Explore mode (--explore), to explore the set with: a W x H window (default\n"
    "480 x 360, each side 16 to 65535, not rounded) that can be resized. It draws\n"
    "only while the view changes, with the widest kernel this processor has.\n"
    "  --at RE IM WIDTH     start at the centre RE + IM i (decimal numbers, every\n"
    "                       digit kept) with WIDTH units across the window\n"
    "                       (default: the whole set, centre -0.75)\n"
    "  --iterations N       the iteration budget, 1 to 100000000 (default:\n"
    "                       automatic, rising with the depth)\n"
    "  --fps N              draw at most N frames a second (default 240; 0: no cap)\n"
    "Explore mode's controls:\n"
    "  left / right button  hold to zoom in / out about the pointer, at a rate a\n"
    "                       second (x2 to start with) whatever the frame rate\n"
    "  wheel                zoom in or out by x1.41 a notch, about the pointer\n"
    "  middle button, or    drag the picture\n"
    "  Shift + left button\n"
    "  arrow keys           move the view by an eighth of the window\n"
    "  [ and ]              halve and double the zoom rate\n"
    "  + and -              double and halve the iteration budget; a: automatic\n"
    "  Home or r            back to the start view\n"
    "  s                    save the picture as mandel-YYYYMMDD-HHMMSS.png in the\n"
    "                       current folder, with the view in its text chunks,\n"
    "                       and print the command that opens the view again\n"
    "  Escape               quit (as does closing the window), printing the\n"
    "                       frames drawn per second of drawing\n"
    "The caption shows the width, the budget, the zoom rate, the frames per\n"
    "second, the kernel and its precision. mandel-bench --at RE IM WIDTH draws the\n"
    "same views.\n"
    "\n"
    "Options:\n"
    "  -h, --help           show this text and exit\n"
    "  --version            show the version and exit\n"
    "\n"
    "Environment:\n"
    "  OMP_NUM_THREADS      a fixed number of threads for the rows (default: one\n"
    "                       for each CPU other programs leave free, read again\n"
    "                       five times a second)\n"
    "  OMP_DYNAMIC          leave the number of threads to the OpenMP runtime\n"
    "  MANDEL_TEAM_TRACE    any value: print each reading of the load, and the\n"
    "                       threads it leads to, on standard error\n"
#if defined(__aarch64__)
    "  MANDEL_KERNEL        the frame kernel: neon (the default; auto in\n"
    "                       explore mode), neon-multi or auto (the widest);\n"
    "                       all draw the same frames, only the speed differs\n"
#else
    "  MANDEL_KERNEL        the frame kernel: sse (the default; auto in explore\n"
    "                       mode), sse-multi, avx2\n"
    "                       or auto (the widest this processor has); all draw\n"
    "                       the same frames, only the speed differs\n"
#endif
    "\n"
;

void printUsage()
{
    std::fputs(HELP, stdout);
}

int endWith(int status, const std::string &problem)
{
    std::fprintf(stderr, "mandel: %s\n", problem.c_str());
    return status;
}

bool kernelFromEnvironment(int unnamed, int *kernel, std::string *problem)
{
    const char *name = std::getenv("MANDEL_KERNEL");
    *kernel = unnamed;
    if (name == nullptr || name[0] == '\0')
        return true;
    const unsigned available = availableKernels();
    const int found = kernelFromName(name, available, kernel);
    if (found == KERNEL_FOUND)
        return true;
    char names[128];
    listKernels(available, names, sizeof names);
    *problem = std::string("MANDEL_KERNEL '") + name + "'" +
               (found == KERNEL_UNKNOWN ? " is not a kernel" : ": this processor cannot run it") +
               "; kernels available here: " + names;
    return false;
}
