// mandel-movie render: the frames of a plan not yet drawn, all of them or
// a share, each written whole under its final name (movie/frame_file.h),
// so that a render stopped any way loses only the frame in flight and
// the next one goes on from there. Renders on several machines may fill
// one folder; two that happen to draw the same frame draw it bit for bit
// alike, so the second rename changes nothing.
#include "movie/arguments.h"
#include "movie/commands.h"
#include "movie/frame_file.h"
#include "movie/frame_picture.h"
#include "movie/plan.h"
#include "movie/progress_line.h"
#include "movie/render_status.h"

#include "counts/frame.h"
#include "deep/deep_counts.h"
#include "shared/team.h"
#include "shared/termination.h"
#include "render/kernel_choice.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <omp.h>
#include <sys/stat.h>

namespace {

struct RenderOptions {
    std::string folder;
    // Zero means not given for the numbers here; the parser takes them only from 1, so the two
    // cannot be confused.
    int shard = 0, shards = 0;     // --shard K/N
    int firstFrame = 0, lastFrame = 0; // --frames A-B, numbers from 1
    // Negative until --kernel sets it; parseRenderOptions then puts in the widest one, so later
    // code sees a real kernel.
    int kernel = -1;
    int threads = 0;
    int previewEvery = 0; // --preview K
    bool quiet = false;
};

// "K/N" or "A-B": two whole numbers around the separator.
bool twoNumbers(const char *option, const char *text, char separator, long long *a, long long *b,
                std::string *problem)
{
    const char *at = std::strchr(text, separator);
    // "2/8" splits at the first separator into "2" and "8". Without a separator both parts stay
    // empty, and the test below stops before parsing them.
    const std::string first = at ? std::string(text, at) : "", second = at ? at + 1 : "";
    if (at == nullptr || !integerArgument(option, first.c_str(), 1, MOST_FRAMES, a, problem) ||
        !integerArgument(option, second.c_str(), 1, MOST_FRAMES, b, problem)) {
        *problem = std::string(option) + ": '" + text + "' is not " +
                   (separator == '/' ? "K/N, shard K of N (1 <= K <= N)" : "A-B, frames A to B (from 1)");
        return false;
    }
    return true;
}

int parseRenderOptions(int argc, char **argv, RenderOptions *o)
{
    std::string problem;
    if (argc < 1 || argv[0][0] == '-')
        return refuse(EXIT_USAGE, "render: the folder of the movie comes first (mandel-movie render DIR)");
    o->folder = argv[0];
    for (int k = 1; k < argc; k++) {
        const std::string a = argv[k];
        const char *w = nullptr;
        long long x = 0, y = 0;
        bool ok = true;
        if (a == "--shard") {
            ok = nextWord(argc, argv, &k, &w, &problem) && twoNumbers("--shard", w, '/', &x, &y, &problem);
            // twoNumbers checks each number alone; their order is checked here, so 5/4 is refused
            // and 4/4 is the last shard.
            if (ok && x > y) {
                ok = false;
                problem = std::string("--shard: '") + w + "': K must be from 1 to N";
            }
            o->shard = static_cast<int>(x);
            o->shards = static_cast<int>(y);
        } else if (a == "--frames") {
            ok = nextWord(argc, argv, &k, &w, &problem) && twoNumbers("--frames", w, '-', &x, &y, &problem);
            if (ok && x > y) {
                ok = false;
                problem = std::string("--frames: '") + w + "': the first frame comes after the last";
            }
            o->firstFrame = static_cast<int>(x);
            o->lastFrame = static_cast<int>(y);
        } else if (a == "--kernel") {
            ok = nextWord(argc, argv, &k, &w, &problem);
            char names[200];
            // The list is made before the name is looked up, because the refusal quotes it.
            listKernels(availableKernels(), names, sizeof names);
            std::string why;
            // The lookup is skipped when no word followed, since w may then be null.
            if (ok && !kernelFromName(w, availableKernels(), &o->kernel, &why)) {
                ok = false;
                problem = "--kernel: " + why + "; kernels available here: " + names;
            }
        } else if (a == "--threads") {
            ok = nextWord(argc, argv, &k, &w, &problem) && integerArgument("--threads", w, 1, 1024, &x, &problem);
            o->threads = static_cast<int>(x);
        } else if (a == "--preview") {
            ok = nextWord(argc, argv, &k, &w, &problem) &&
                 integerArgument("--preview", w, 1, MOST_FRAMES, &x, &problem);
            o->previewEvery = static_cast<int>(x);
        } else if (a == "--quiet") {
            o->quiet = true;
        } else {
            ok = false;
            problem = "render: unknown option '" + a + "' (see mandel-movie --help)";
        }
        if (!ok)
            return refuse(EXIT_USAGE, problem);
    }
    // Checked after the loop, so the two options clash in whichever order they come.
    if (o->shards > 0 && o->lastFrame > 0)
        return refuse(EXIT_USAGE, "render: --shard and --frames choose the frames two ways; give one of them");
    if (o->kernel < 0)
        o->kernel = widestKernel(availableKernels());
    return -1;
}

struct Share {
    std::string name;          // how the progress and the note name it
    std::vector<int> indices;  // frame indices from 0, in order
};

// Picks the frames by shard or range, then thins them for a preview. The indices come out in
// rising order, which lets deep frames that follow one another share an orbit.
Share shareOf(const RenderOptions &o, const MoviePlan &plan)
{
    Share s;
    const int count = static_cast<int>(plan.frames.size());
    for (int i = 0; i < count; i++) {
        // --frames counts from 1 and i from 0, hence i + 1. A range beyond the end is cut by the
        // loop: 290-400 of 300 frames gives indices 289 to 299.
        const bool mine = o.shards > 0    ? inShard(i, o.shard, o.shards)
                          : o.lastFrame > 0 ? i + 1 >= o.firstFrame && i + 1 <= o.lastFrame
                                            : true;
        // The film's last frame is kept in a preview even when it is off the step: every 100th of
        // 300 frames gives indices 0, 100, 200 and 299. With shards, only the shard that owns the
        // last frame adds it.
        if (mine && (o.previewEvery == 0 || i % o.previewEvery == 0 || i == count - 1))
            s.indices.push_back(i);
    }
    s.name = o.shards > 0      ? "shard " + std::to_string(o.shard) + "/" + std::to_string(o.shards)
             : o.lastFrame > 0 ? "frames " + std::to_string(o.firstFrame) + "-" + std::to_string(std::min(o.lastFrame, count))
                               : "all frames";
    if (o.previewEvery > 0)
        s.name += ", every " + std::to_string(o.previewEvery) + "th as a preview";
    return s;
}

// Where the frames go and how large: the plan's folder and size, or for
// a preview its folder preview/ and a quarter of the size.
struct Target {
    std::string folder;
    int width, height;
};

std::string progressText(const Share &share, int drawn, int left, double seconds, const PlannedFrame &f)
{
    // The mean rate since the start: 30 frames in 60 seconds are 0.5 a second, so 10 frames left
    // take 20 seconds, shown as "0:20". With no rate yet the time is "?", which also avoids
    // dividing by zero.
    const double rate = seconds > 0 ? drawn / seconds : 0;
    char text[300];
    // snprintf cuts the text to the buffer, so a long share name or width cannot overrun it.
    std::snprintf(text, sizeof text, "mandel-movie: %s: %d drawn, %d left, %.2f frames/s, %s left, depth %s wide (%s)",
                  share.name.c_str(), drawn, left, rate, rate > 0 ? clockText(left / rate).c_str() : "?",
                  widthText(viewWidth(f.view)).c_str(), engineName(f.engine));
    return text;
}

} // namespace

int renderCommand(int argc, char **argv)
{
    RenderOptions o;
    const int status = parseRenderOptions(argc, argv, &o);
    if (status >= 0)
        return status;
    MoviePlan plan;
    std::string problem;
    if (!readPlan(o.folder, &plan, &problem))
        return refuse(EXIT_FAILED, problem);
    // planCommand refuses such a colouring too, but this plan comes from a file, and drawFramePng
    // would pass over the options without a word.
    if (!colouringDrawable(plan.colouring, &problem))
        return refuse(EXIT_FAILED, "the plan '" + planPath(o.folder) + "': " + problem);
    Target target{o.folder, plan.width, plan.height};
    if (o.previewEvery > 0) {
        // 1920 x 1080 becomes 480 x 270; a side under 64 is held at 16 pixels.
        target = {o.folder + "/preview", std::max(16, plan.width / 4), std::max(16, plan.height / 4)};
        if (mkdir(target.folder.c_str(), 0755) != 0 && errno != EEXIST)
            return refuse(EXIT_FAILED, "cannot make '" + target.folder + "': " + std::strerror(errno));
    }
    removeStaleTemporaries(o.folder);
    if (target.folder != o.folder)
        removeStaleTemporaries(target.folder);

    // Every frame of the share already there is checked before any is
    // drawn: one that is not this plan's is refused by name.
    const Share share = shareOf(o, plan);
    // The missing frames of the share, listed once. Other renders may fill some of them meanwhile,
    // so each is checked again just before it is drawn.
    std::vector<int> todo;
    for (int i : share.indices) {
        const std::string path = framePath(target.folder, i + 1);
        std::string why;
        // Checked against the size drawn now, a preview's own when there is one, and against the
        // plan's digest, so a frame of another plan cannot slip into the film.
        const FrameState state = checkFrameFile(path, i + 1, plan.digest, target.width, target.height, false, &why);
        if (state == FrameState::MISSING)
            todo.push_back(i);
        else if (state != FrameState::OURS)
            return refuse(EXIT_FAILED, "the frame '" + path + "' is refused: " + why + "; remove it to draw it again");
    }

    // The team is settled before the first frame: --threads comes first, then a team fixed by the
    // environment, and only then the program's own choice.
    if (o.threads > 0)
        omp_set_num_threads(o.threads);
    else if (!environmentFixesTeam())
        startTeam();

    // The note goes to the plan's folder even when the frames go to preview/.
    RenderNoteFile noteFile(o.folder);
    RenderNote note;
    note.share = share.name;
    note.toDraw = static_cast<int>(todo.size());
    ProgressLine progress;
    // The clock starts after the existing frames are checked, so that check does not lower the
    // rate shown.
    const auto start = std::chrono::steady_clock::now();
    int drawn = 0, deep = 0, orbits = 0;
    double orbitSeconds = 0;
    std::vector<unsigned char> png;
    // SIGINT or SIGTERM (Ctrl-C, a scheduler's time limit): the frame in
    // flight is finished and kept, then the render stops; a second signal
    // ends it at once.
    catchTerminationSignals();
    for (size_t n = 0; n < todo.size(); n++) {
        // Looked at only between frames, so a frame once begun is also written.
        if (terminationRequested()) {
            // Ends the line redrawn in place, so that the message starts on a line of its own.
            progress.finish();
            return refuse(EXIT_FAILED, "stopped by a signal after " + std::to_string(drawn) +
                                           " frames; render again to go on");
        }
        const int i = todo[n];
        const PlannedFrame &f = plan.frames[i];
        std::string why;
        // Another render may have drawn it since.
        if (checkFrameFile(framePath(target.folder, i + 1), i + 1, plan.digest, target.width, target.height, false,
                           &why) != FrameState::MISSING)
            continue;
        // The tag ties the picture to its number and to the plan's digest, so a later render can
        // tell whose frame it is.
        if (!drawFramePng(f.view, target.width, target.height, f.budget, plan.colouring, o.kernel,
                          {{"mandel-movie-frame", frameTag(i + 1, plan.digest)}}, &png))
            return refuse(EXIT_FAILED, "frame " + std::to_string(i + 1) + " cannot be drawn or encoded");
        // Frames written earlier are complete files under their final names, so a failure here
        // costs this one only.
        if (!writeFrameFile(target.folder, i + 1, png, &problem)) {
            progress.finish();
            return refuse(EXIT_FAILED, problem + " (nothing else lost: render again to go on)");
        }
        drawn++;
        // Asked again at the size drawn and not read from f.engine, because a preview's smaller
        // size may call for another engine than the plan's.
        if (engineFor(f.view, target.width, target.height, f.budget) == ENGINE_DEEP) {
            deep++;
            // Asked only after a deep frame, since otherwise the answer would be about an earlier
            // one. Counting new references shows how many frames shared an orbit.
            if (lastDeepFrame().newReference) {
                orbits++;
                orbitSeconds += lastDeepFrame().referenceSeconds;
            }
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        note.drawn = drawn;
        note.framesPerSecond = seconds > 0 ? drawn / seconds : 0;
        note.width = widthText(viewWidth(f.view));
        noteFile.write(note);
        // Counts places in the list, not frames drawn, so frames skipped above are off it too:
        // with 10 to do, 9 are left after the first.
        const int left = static_cast<int>(todo.size() - n - 1);
        // The note is written either way; --quiet silences only this line.
        if (!o.quiet)
            progress.show(progressText(share, drawn, left, seconds, f), left == 0);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Whatever was not drawn here was there already, before the start or from another render: a
    // share of 100 with 60 drawn reports 40.
    std::printf("rendered: %s: %d frame%s drawn in %.1f s, %d there already, into %s\n", share.name.c_str(), drawn,
                drawn == 1 ? "" : "s", seconds, static_cast<int>(share.indices.size()) - drawn, target.folder.c_str());
    if (deep > 0)
        std::printf("deep:     %d of them by the deep engine, from %d reference orbit%s computed in %.1f s\n", deep,
                    orbits, orbits == 1 ? "" : "s", orbitSeconds);
    return 0;
}
