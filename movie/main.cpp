// mandel-movie: zoom movies from the whole set down to a view, every frame
// drawn by the viewer's own engines, so that frames drawn on different
// machines join into one film without a seam.
#include "movie/commands.h"

#include "deep/memory.h"
#include "shared/fpu.h"
#include "shared/version.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

namespace {

// The defaults and bounds in this text are typed by hand. Those in force are in PlanRequest,
// MOST_FPS, MOST_SIDE and the option parsers, so a change there needs one here: "1 to 240" is
// MOST_FPS, "16 to 16384" ends at MOST_SIDE.
const char *const help =
    "Usage: mandel-movie COMMAND DIR [OPTION]...\n"
    "Zoom movies from the whole Mandelbrot set down to a view, drawn frame by frame\n"
    "with the engines of mandel, resumable, and shared out over machines by an\n"
    "existing scheduler (GNU parallel, Slurm job arrays).\n"
    "\n"
    "  plan DIR --to RE IM WIDTH\n"
    "                       the folder DIR and its plan: every frame's view, budget\n"
    "                       and colouring, from the whole set down to the view\n"
    "  plan DIR --to FILE.png\n"
    "                       the same, down to a picture saved by mandel --explore\n"
    "  --seconds S          the film's length (default 10)\n"
    "  --fps F              frames a second, 1 to 240 (default 30)\n"
    "  --size W H           even, 16 to 16384 (default 1920 1080)\n"
    "  --iterations N       the target's budget: the budget rises to it with the\n"
    "                       depth (default: the automatic rule at every frame)\n"
    "  --ease S             seconds of easing in and out (default 1, at most a\n"
    "                       quarter of the film)\n"
    "  --samples N          samples a pixel (default 1)\n"
    "  --force              replace a plan in DIR, and remove its frames\n"
    "\n"
    "  render DIR           draw the frames not drawn yet; stopped any way, the next\n"
    "                       render goes on where it stopped\n"
    "  --shard K/N          only shard K of N (every Nth frame from frame K)\n"
    "  --frames A-B         only frames A to B (numbered from 1)\n"
    "  --preview K          instead, every Kth frame at a quarter of the size, into\n"
    "                       DIR/preview, for a quick look\n"
    "  --kernel NAME        the frame kernel (default: the widest here)\n"
    "  --threads N          a fixed team of N threads\n"
    "  --quiet              no progress line\n"
    "\n"
    "  encode DIR VIDEO     the video, by ffmpeg (Debian's package ffmpeg), once\n"
    "                       every frame is checked against the plan\n"
    "  --quality Q          H.264's rate factor, 0 (best) to 51 (default 18)\n"
    "  --lossless           lossless H.264 in RGB\n"
    "  --force              replace VIDEO if it exists\n"
    "\n"
    "  status DIR           frames drawn and left, and the renders running on any\n"
    "                       machine, with their speed and the time left\n"
    "\n"
    "  --help               this text\n"
    "  --version            the version\n"
    "\n"
    "Exit status: 0 done, 1 it could not be done (one line says why), 2 a bad\n"
    "command line.\n";

// Hands each command the words after its own name, so that argv[0] there is the folder: for
// "mandel-movie plan film --to x.png" argc is 5, and planCommand gets 3 words, the first of them
// "film".
int movieMain(int argc, char **argv)
{
    // The comma operator drops fprintf's result, so the message and the exit status fit in one
    // return statement.
    if (argc < 2)
        return std::fprintf(stderr, "mandel-movie: a command is needed: plan, render, encode or status (see --help)\n"),
               EXIT_USAGE;
    const char *command = argv[1];
    // --help and --version count only in the place of the command; further on they go to the
    // command's own parser. Text that was asked for goes to standard output with status 0,
    // complaints to standard error.
    if (std::strcmp(command, "--help") == 0) {
        std::fputs(help, stdout);
        return 0;
    }
    if (std::strcmp(command, "--version") == 0) {
        std::printf("mandel-movie %s\n%s", mandelVersion(), versionNotice);
        return 0;
    }
    if (std::strcmp(command, "plan") == 0)
        return planCommand(argc - 2, argv + 2);
    if (std::strcmp(command, "render") == 0)
        return renderCommand(argc - 2, argv + 2);
    if (std::strcmp(command, "encode") == 0)
        return encodeCommand(argc - 2, argv + 2);
    if (std::strcmp(command, "status") == 0)
        return statusCommand(argc - 2, argv + 2);
    std::fprintf(stderr, "mandel-movie: '%s' is not a command: plan, render, encode or status (see --help)\n",
                 command);
    return EXIT_USAGE;
}

} // namespace

int main(int argc, char **argv)
{
    // Both calls come before any command runs, so they have taken effect before the first frame is
    // planned or drawn.
    setFlushToZero();
    exitWhenNumbersRunOutOfMemory("mandel-movie");
    try {
        // The commands report expected failures through their return value; only what is thrown
        // past them reaches the handlers below.
        return movieMain(argc, argv);
    } catch (const std::bad_alloc &) {
        // bad_alloc is itself a std::exception, so its handler has to come first or the general
        // one would take it. The fixed text needs no string to be built when memory is short.
        std::fprintf(stderr, "mandel-movie: out of memory\n");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "mandel-movie: %s\n", e.what());
    }
    // Reached only from a handler: a command that returns has already left through the try block
    // with its own status.
    return EXIT_FAILED;
}
