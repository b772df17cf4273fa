// mandel-movie encode: the frames of a folder made into a video by
// Debian's ffmpeg, found on the PATH when it runs. Every frame is read
// whole and checked against the plan first; the video is written under a
// temporary name beside the output and renamed once ffmpeg is done.
#include "movie/arguments.h"
#include "movie/commands.h"
#include "movie/frame_file.h"
#include "movie/plan.h"
#include "movie/progress_line.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

struct EncodeOptions {
    std::string folder, video;
    int quality = 18; // x264's constant rate factor: 0 (best) to 51
    bool lossless = false, force = false, quiet = false;
};

// Returns -1 to go on, or the exit status of a refusal already printed. The folder and the video
// are taken by position, options only after them.
int parseEncodeOptions(int argc, char **argv, EncodeOptions *o)
{
    std::string problem;
    if (argc < 2 || argv[0][0] == '-' || argv[1][0] == '-')
        return refuse(EXIT_USAGE, "encode: the folder and the video come first (mandel-movie encode DIR VIDEO)");
    o->folder = argv[0];
    o->video = argv[1];
    for (int k = 2; k < argc; k++) {
        const std::string a = argv[k];
        const char *w = nullptr;
        long long n = 0;
        bool ok = true;
        if (a == "--quality") {
            ok = nextWord(argc, argv, &k, &w, &problem) && integerArgument("--quality", w, 0, 51, &n, &problem);
            // After a refusal n may still be 0, but the test of ok below returns before the
            // quality is used; otherwise n lies in 0..51 and the cast loses nothing.
            o->quality = static_cast<int>(n);
        } else if (a == "--lossless") {
            o->lossless = true;
        } else if (a == "--force") {
            o->force = true;
        } else if (a == "--quiet") {
            o->quiet = true;
        } else {
            ok = false;
            problem = "encode: unknown option '" + a + "' (see mandel-movie --help)";
        }
        if (!ok)
            return refuse(EXIT_USAGE, problem);
    }
    return -1;
}

// The first executable `name` on the PATH, or "".
std::string onPath(const char *name)
{
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t at = 0;
    // The <= lets an empty last entry be tried: for "/usr/bin:" (9 characters) the second round
    // starts at 9, finds no colon and yields an empty entry.
    while (at <= dirs.size()) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos)
            end = dirs.size();
        // An empty entry of PATH stands for the current directory, as in the shell.
        const std::string candidate = (end > at ? dirs.substr(at, end - at) : ".") + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        at = end + 1;
    }
    return "";
}

// The name ffmpeg writes to: hidden beside the video, with its extension
// (ffmpeg chooses the container by it).
std::string temporaryVideo(const std::string &video)
{
    // Staying in the video's own folder lets the final rename replace the name in one step. In
    // process 4321, out/movie.mp4 becomes out/.movie.partial-4321.mp4.
    const size_t slash = video.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : video.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? video : video.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // A leading dot marks a hidden name, not an extension: .clip is all stem, and its temporary
    // gets no extension.
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
    return folder + "." + stem + ".partial-" + std::to_string(getpid()) + extension;
}

// Reads every frame whole; false with one line when one is missing or
// not this plan's.
bool checkFrames(const EncodeOptions &o, const MoviePlan &plan, std::string *problem)
{
    ProgressLine progress;
    const int count = static_cast<int>(plan.frames.size());
    int missing = 0, firstMissing = 0;
    for (int number = 1; number <= count; number++) {
        const std::string path = framePath(o.folder, number);
        std::string why;
        const FrameState state = checkFrameFile(path, number, plan.digest, plan.width, plan.height, true, &why);
        if (state == FrameState::MISSING) {
            // The scan goes on past a gap to count them all, while a foreign or damaged frame ends
            // it at once. missing++ yields 0 only at the first gap: with frames 3 and 7 absent,
            // firstMissing stays 3 and missing ends as 2.
            firstMissing = missing++ ? firstMissing : number;
        } else if (state != FrameState::OURS) {
            progress.finish();
            *problem = "the frame '" + path + "' is refused: " + why;
            return false;
        }
        if (!o.quiet)
            progress.show("mandel-movie: checking the frames: " + std::to_string(number) + " of " +
                              std::to_string(count),
                          number == count);
    }
    if (missing > 0) {
        *problem = std::to_string(missing) + " of " + std::to_string(count) + " frames are not drawn yet (the first '" +
                   framePath(o.folder, firstMissing) + "'); render them first";
        return false;
    }
    return true;
}

std::vector<std::string> ffmpegArguments(const EncodeOptions &o, const MoviePlan &plan, const std::string &output)
{
    char fps[32];
    // 17 significant digits identify a double exactly, where plain %g would keep only six.
    std::snprintf(fps, sizeof fps, "%.17g", plan.fps);
    // Options before -i describe the input, and its file pattern must match the names framePath
    // builds. -frames:v stops at the plan's count, so higher-numbered files left in the folder
    // stay out of the video. -progress pipe:1 feeds the pipe that runFfmpeg reads.
    std::vector<std::string> a = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-nostats",
                                  "-progress", "pipe:1", "-y", "-framerate", fps, "-start_number", "1",
                                  "-i", o.folder + "/frame-%06d.png",
                                  "-frames:v", std::to_string(plan.frames.size())};
    // libx264rgb at -qp 0 keeps the RGB samples exactly, and the quality is then not used. yuv420p
    // stores colour at half the width and height, so the other branch loses detail even at a low
    // -crf.
    if (o.lossless)
        a.insert(a.end(), {"-c:v", "libx264rgb", "-qp", "0", "-preset", "medium", "-pix_fmt", "rgb24"});
    else
        a.insert(a.end(), {"-c:v", "libx264", "-crf", std::to_string(o.quality), "-preset", "medium", "-pix_fmt",
                           "yuv420p"});
    a.push_back(output);
    return a;
}

// Runs ffmpeg, showing its progress; its own errors go to standard error.
// Returns its exit status (or -1 when it could not start).
int runFfmpeg(const std::string &program, const std::vector<std::string> &arguments, int frames, bool quiet)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child the pipe's write end becomes standard output; the two original descriptors are
    // then closed there.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char *> argv;
    // The pointers lead into the strings of `arguments`, which must stay alive and unchanged until
    // posix_spawn returns.
    for (const std::string &a : arguments)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own write end, or fgets below would never see the end of the file
    // once ffmpeg exits.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return -1;
    }
    // ffmpeg's -progress: key=value lines, frame=N among them.
    std::FILE *lines = fdopen(fds[0], "r");
    ProgressLine progress;
    const auto start = std::chrono::steady_clock::now();
    char line[512];
    while (lines && std::fgets(line, sizeof line, lines)) {
        // With quiet the lines are still read and dropped: a pipe that is not emptied could fill
        // up and block ffmpeg.
        if (std::strncmp(line, "frame=", 6) != 0 || quiet)
            continue;
        const int done = std::atoi(line + 6);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double rate = seconds > 0 ? done / seconds : 0;
        char text[200];
        // At 50 of 200 frames after 10 s the rate is 5 frames/s, and 150 / 5 leaves 30 s.
        // clockText's temporary string lives until the snprintf call is over, so its c_str() stays
        // valid.
        std::snprintf(text, sizeof text, "mandel-movie: encoding: %d of %d frames, %.1f frames/s, %s left", done,
                      frames, rate, rate > 0 ? clockText((frames - done) / rate).c_str() : "?");
        progress.show(text);
    }
    progress.finish();
    if (lines)
        std::fclose(lines);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Death by a signal becomes 128 plus its number, as in shells: SIGKILL (9) gives 137, which
    // stays distinct from the -1 of a failed start.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

int encodeCommand(int argc, char **argv)
{
    EncodeOptions o;
    const int status = parseEncodeOptions(argc, argv, &o);
    if (status >= 0)
        return status;
    // The quick refusals come before checkFrames, which decodes every frame whole and can take
    // long.
    const std::string ffmpeg = onPath("ffmpeg");
    if (ffmpeg.empty())
        return refuse(EXIT_FAILED, "encode: ffmpeg is not on the PATH: install Debian's package ffmpeg");
    MoviePlan plan;
    std::string problem;
    if (!readPlan(o.folder, &plan, &problem))
        return refuse(EXIT_FAILED, problem);
    if (access(o.video.c_str(), F_OK) == 0 && !o.force)
        return refuse(EXIT_FAILED, "encode: '" + o.video + "' exists; give --force to replace it");
    if (!checkFrames(o, plan, &problem))
        return refuse(EXIT_FAILED, problem);

    // An existing video keeps its contents until the rename, so with --force a failed encode
    // leaves the old one in place.
    const std::string partial = temporaryVideo(o.video);
    const auto start = std::chrono::steady_clock::now();
    const int ran = runFfmpeg(ffmpeg, ffmpegArguments(o, plan, partial), static_cast<int>(plan.frames.size()), o.quiet);
    if (ran != 0) {
        unlink(partial.c_str());
        return refuse(EXIT_FAILED, ran < 0 ? "encode: cannot start '" + ffmpeg + "': " + std::strerror(errno)
                                           : "encode: ffmpeg failed (status " + std::to_string(ran) +
                                                 "); nothing written to '" + o.video + "'");
    }
    if (std::rename(partial.c_str(), o.video.c_str()) != 0) {
        // unlink may change errno, so the rename's error is saved first.
        const int error = errno;
        unlink(partial.c_str());
        return refuse(EXIT_FAILED, "encode: cannot write '" + o.video + "': " + std::strerror(error));
    }
    struct stat st;
    // A failed stat only makes the summary say 0 bytes; the video is already in place and the
    // command still succeeds.
    const long long bytes = stat(o.video.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("encoded: %s: %zu frames, %d x %d, %g frames/s, %s, %lld bytes, in %.1f s\n", o.video.c_str(),
                plan.frames.size(), plan.width, plan.height, plan.fps,
                o.lossless ? "H.264 lossless (RGB)" : ("H.264 at quality " + std::to_string(o.quality)).c_str(),
                bytes, seconds);
    return 0;
}
