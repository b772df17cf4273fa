/*
 * Serves the two entrances with the steps that come before a window opens: printing the help,
 * turning a problem text into an exit status, and reading the kernel choice from the environment.
 * Nothing here ends the process or keeps state between calls. A failure travels as text:
 * kernelFromEnvironment() returns false and fills a string, the caller hands that string to
 * endWith(), and the caller's own return carries the status out. Callers pass in the kernel to use
 * when the environment names none, so each mode can have its own default.
 */
#include "explore/entrance.h"

#include "render/kernel_choice.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// One string, joined from the adjacent literals; the #if picks the MANDEL_KERNEL paragraph for the
// processor the program is built for. The limits and defaults are typed out by hand, so a change
// to ExploreOptions or to the constants in options.h, such as 1024 for MOST_REST_SAMPLES or 240
// for fps, has to be made here as well.
static const char HELP[] =
    "Usage: mandel [WIDTH HEIGHT]\n"
    "  or:  mandel --explore [W H] [--at RE IM WIDTH] [--iterations N] [--fps N]\n"
    "                        [--palette NAME|FILE] [--density D] [--offset F]\n"
    "                        [--log-density] [--inside #RRGGBB] [--samples N]\n"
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
    "  --palette NAME|FILE  the colours: azure (the default), fire, ice, forest,\n"
    "                       grey, classic (the speed test's, by count), or a\n"
    "                       palette file of stops (see docs/explore.md)\n"
    "  --density D          counts a cycle of the palette (default 32)\n"
    "  --offset F           where the palette starts, a fraction of a cycle\n"
    "  --log-density        lay the palette on a logarithmic scale of the counts\n"
    "  --inside #RRGGBB     the colour inside the set (default #000000)\n"
    "  --samples N          samples a pixel once the view rests, 1 to 1024\n"
    "                       (default 16; 1: no refinement)\n"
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
    "  p and Shift + p      the next and the previous built-in palette\n"
    "  d and Shift + d      twice and half the counts a cycle of the palette\n"
    "  o and Shift + o      move the palette on and back by 1/16 of a cycle\n"
    "  l                    logarithmic spacing of the palette on or off\n"
    "  c                    cycle the colours on or off\n"
    "  s                    save the most refined picture as\n"
    "                       mandel-YYYYMMDD-HHMMSS.png in the current folder, in\n"
    "                       true colour with the view and its colouring in its\n"
    "                       text chunks, and print the command that opens it again\n"
    "  Escape               quit (as does closing the window), printing the\n"
    "                       frames drawn per second of drawing\n"
    "While the view moves each pixel has one sample; at rest the picture is\n"
    "refined to 4, 16, ... samples a pixel, each pass shown as it is done, and\n"
    "any input that changes the picture stops it at once.\n"
    "The caption shows the width, the budget, the zoom rate, the frames per\n"
    "second, the kernel and its precision, the colouring and the samples a\n"
    "pixel. mandel-bench --at RE IM WIDTH draws the same views.\n"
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
    // Written with fputs because the text holds bare percent signs, as in "1 % a frame", which
    // printf would take for the start of a conversion. fputs adds no newline, so the text brings
    // its own last one.
    std::fputs(HELP, stdout);
}

// Hands the status back unchanged, so that a caller can print and leave in one statement: return
// endWith(EXIT_UNUSABLE, problem).
int endWith(int status, const std::string &problem)
{
    // The problem is an argument and not the format, since it can quote what the user typed,
    // percent signs included. The newline is added here, so problem texts come without one.
    std::fprintf(stderr, "mandel: %s\n", problem.c_str());
    return status;
}

// Settles on a kernel in two steps: the caller's default first, then the variable's name if it has
// one. *problem is written only when the result is false, so a caller may reuse one string for
// several checks, as exploreMain does. That caller passes the widest available kernel as
// `unnamed`.
bool kernelFromEnvironment(int unnamed, int *kernel, std::string *problem)
{
    const char *name = std::getenv("MANDEL_KERNEL");
    *kernel = unnamed;
    // The null test has to come first, as name[0] cannot be read without a string. An empty value
    // counts as no choice: MANDEL_KERNEL= in front of the command gives the default and no error.
    if (name == nullptr || name[0] == '\0')
        return true;
    // Asked for once and used both to resolve the name and to list the alternatives, so the
    // message cannot disagree with the decision it explains.
    const unsigned available = availableKernels();
    std::string why;
    if (kernelFromName(name, available, kernel, &why))
        return true;
    // The variable names its value first, whichever the problem.
    char names[128];
    // The message tells a mistyped name from a real kernel that this processor lacks. With the
    // value foo, if that is no kernel's name, it reads "MANDEL_KERNEL 'foo' is not a kernel;
    // kernels available here: " and then the list. The array may be local because its text is
    // copied into *problem.
    listKernels(available, names, sizeof names);
    *problem = std::string("MANDEL_KERNEL '") + name + "'" +
               (isKernelName(name) ? ": this processor cannot run it" : " is not a kernel") +
               "; kernels available here: " + names;
    return false;
}
