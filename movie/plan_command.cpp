// mandel-movie plan: the folder of a movie and its plan.
#include "movie/arguments.h"
#include "movie/commands.h"
#include "movie/frame_file.h"
#include "movie/frame_picture.h"
#include "movie/plan.h"

#include "counts/frame.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The bound --samples is parsed against; colouringDrawable then decides which counts can be drawn.
constexpr int MOST_SAMPLES_A_PIXEL = 1024;

struct PlanOptions {
    std::string folder;
    PlanRequest request;
    // Set once --to has been parsed, even when it named a picture whose view is still to be read.
    bool haveTarget = false;
    bool force = false;
};

// The target of a picture saved by explore mode: its view and budget from
// its text chunks, and its colouring too unless the command line gave one,
// so that the film ends on that very picture.
bool targetFromPicture(const std::string &path, PlanRequest *r, std::string *problem)
{
    PngInfo info;
    std::string why;
    if (readPngInfo(path, false, &info, &why) != PngRead::READ) {
        *problem = "--to: cannot read '" + path + "': " + why;
        return false;
    }
    const auto re = info.text.find("mandel-re"), im = info.text.find("mandel-im"),
               width = info.text.find("mandel-width"), budget = info.text.find("mandel-iterations");
    // The three parts of the view are required; the budget and the colouring chunks are optional.
    if (re == info.text.end() || im == info.text.end() || width == info.text.end()) {
        *problem = "--to: '" + path + "' holds no view (no mandel-re, mandel-im and mandel-width text chunks)";
        return false;
    }
    if (!parseView(re->second.c_str(), im->second.c_str(), width->second.c_str(), &r->target, &why)) {
        *problem = "--to: the view in '" + path + "': " + why;
        return false;
    }
    long long n = 0;
    // A budget of 0 means that none was given, so --iterations wins over the picture. As the
    // picture is read after all options, their order on the command line does not matter.
    if (budget != info.text.end() && r->targetBudget == 0) {
        if (!integerArgument("mandel-iterations", budget->second.c_str(), 1, MOST_BUDGET, &n, problem))
            return false;
        r->targetBudget = static_cast<uint32_t>(n);
    }
    // All or nothing: a single colouring option on the command line keeps out all of the
    // picture's, so the two are never mixed.
    if (r->colouring.arguments.empty())
        for (const char *option : {"palette", "density", "offset", "inside", "log-density"}) {
            const auto chunk = info.text.find(std::string("mandel-") + option);
            if (chunk == info.text.end())
                continue;
            const std::string name = std::string("--") + option;
            // This option stands without a value, so its chunk is a yes or no; the others become
            // an option and its value, just as takeColouringOption stores them.
            if (name == "--log-density") {
                if (chunk->second == "yes")
                    r->colouring.arguments.push_back(name);
            } else {
                r->colouring.arguments.push_back(name);
                r->colouring.arguments.push_back(chunk->second);
            }
        }
    return true;
}

// Returns -1 to go on, else the exit status.
int parsePlanOptions(int argc, char **argv, PlanOptions *o)
{
    std::string problem;
    std::string picture;
    PlanRequest &r = o->request;
    // The folder has to be the first word, so a leading dash here means that it was left out.
    if (argc < 1 || argv[0][0] == '-')
        return refuse(EXIT_USAGE, "plan: the folder of the movie comes first (mandel-movie plan DIR --to ...)");
    o->folder = argv[0];
    for (int k = 1; k < argc; k++) {
        const std::string a = argv[k];
        const char *w1 = nullptr, *w2 = nullptr, *w3 = nullptr;
        double x = 0, y = 0;
        long long n = 0;
        // May move k on to the option's value. 1 means taken, 0 leaves the word to the chain
        // below, and -1 has already filled in the problem.
        const int colouring = takeColouringOption(argc, argv, &k, &r.colouring, &problem);
        if (colouring == 1)
            continue;
        bool ok = colouring == 0;
        // An empty branch on purpose: after a bad colouring option the chain is skipped and the
        // refusal at the end of the loop reports it.
        if (!ok) {
        } else if (a == "--to") {
            ok = nextWord(argc, argv, &k, &w1, &problem);
            // When no word follows, w1 may still be null, so an empty string is measured in its
            // place.
            const size_t length = std::strlen(ok ? w1 : "");
            // Only the last four characters count, in any case: in "end.PNG", 7 long, the
            // comparison starts at offset 3.
            const bool isPicture = length >= 4 && strcasecmp(w1 + length - 4, ".png") == 0;
            // w1 is already taken, so two more words must follow. They are taken as they stand,
            // since a coordinate may well begin with a minus sign.
            if (ok && !isPicture && k + 2 < argc) {
                w2 = argv[++k];
                w3 = argv[++k];
                ok = parseView(w1, w2, w3, &r.target, &problem);
                if (!ok)
                    problem = "--to: " + problem;
            } else if (ok && isPicture) {
                // Only the name is kept; the file is opened after the loop, when it is known what
                // the command line itself has set.
                picture = w1;
            } else if (ok) {
                ok = false;
                problem = "--to needs RE IM WIDTH, or a PNG file saved by explore mode";
            }
            o->haveTarget = ok;
        } else if (a == "--iterations") {
            ok = nextWord(argc, argv, &k, &w1, &problem) &&
                 integerArgument("--iterations", w1, 1, MOST_BUDGET, &n, &problem);
            r.targetBudget = static_cast<uint32_t>(n);
        } else if (a == "--seconds") {
            ok = nextWord(argc, argv, &k, &w1, &problem) && numberArgument("--seconds", w1, 0.01, 1e6, &r.seconds, &problem);
        } else if (a == "--fps") {
            ok = nextWord(argc, argv, &k, &w1, &problem) && numberArgument("--fps", w1, 1, MOST_FPS, &r.fps, &problem);
        } else if (a == "--ease") {
            ok = nextWord(argc, argv, &k, &w1, &problem) && numberArgument("--ease", w1, 0, 1e6, &r.ease, &problem);
        } else if (a == "--size") {
            ok = nextWord(argc, argv, &k, &w1, &problem) && nextWord(argc, argv, &k, &w2, &problem) &&
                 numberArgument("--size", w1, 16, MOST_SIDE, &x, &problem) &&
                 numberArgument("--size", w2, 16, MOST_SIDE, &y, &problem);
            // The sizes are read as doubles, so whole numbers are checked here: 1080.5 fails the
            // floor test, 1081 the test for even.
            if (ok && (x != std::floor(x) || y != std::floor(y) || static_cast<long>(x) % 2 || static_cast<long>(y) % 2)) {
                ok = false;
                problem = "--size: the width and height must be even whole numbers (a video's colour planes are "
                          "half size)";
            }
            // Stored even when the check failed, which does no harm, as the refusal below ends the
            // command.
            r.width = static_cast<int>(x);
            r.height = static_cast<int>(y);
        } else if (a == "--samples") {
            ok = nextWord(argc, argv, &k, &w1, &problem) &&
                 integerArgument("--samples", w1, 1, MOST_SAMPLES_A_PIXEL, &n, &problem);
            r.colouring.samples = static_cast<int>(n);
        } else if (a == "--force") {
            o->force = true;
        } else {
            ok = false;
            problem = "plan: unknown option '" + a + "' (see mandel-movie --help)";
        }
        if (!ok)
            return refuse(EXIT_USAGE, problem);
    }
    if (!o->haveTarget)
        return refuse(EXIT_USAGE, "plan: --to RE IM WIDTH or --to FILE.png is needed: where the zoom ends");
    // Has to come before the colouring check, because the picture may add colouring options of its
    // own.
    if (!picture.empty() && !targetFromPicture(picture, &r, &problem))
        return refuse(EXIT_USAGE, problem);
    // Refused here, so that no plan is written that render would turn down: --samples 4 passes its
    // range check above but not this one.
    if (!colouringDrawable(r.colouring, &problem))
        return refuse(EXIT_USAGE, problem);
    return -1;
}

// Removes the frames and temporaries of an earlier plan in the folder.
int removeOldFrames(const std::string &folder)
{
    // A folder that cannot be opened counts as holding nothing to remove.
    DIR *dir = opendir(folder.c_str());
    if (dir == nullptr)
        return 0;
    int removed = 0;
    while (const dirent *e = readdir(dir)) {
        const std::string name = e->d_name;
        // rfind from position 0 tests for a prefix. Whatever begins with "frame-" or ".frame-"
        // goes, whoever put it there, while plan.json stays; a file that cannot be removed is just
        // not counted.
        if ((name.rfind("frame-", 0) == 0 || name.rfind(".frame-", 0) == 0) &&
            unlink((folder + "/" + name).c_str()) == 0)
            removed++;
    }
    closedir(dir);
    return removed;
}

bool writePlanFile(const std::string &folder, const std::string &text, std::string *problem)
{
    // The temporary file lies beside the plan, so the rename stays within one file system and
    // replaces the plan in one step: a reader finds the old plan or the new one, never half of
    // one.
    const std::string path = planPath(folder), temporary = path + ".tmp";
    std::FILE *file = std::fopen(temporary.c_str(), "w");
    // The order matters: fflush hands the buffered text to the system, and only then can fsync
    // bring it to the disk. A file that did not open stops the chain before it is used.
    bool ok = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size() &&
              std::fflush(file) == 0 && fsync(fileno(file)) == 0;
    // Kept now, because fclose and unlink may change errno before the message is made.
    const int error = errno;
    // Closing can still report a failed write, and then the plan must not be renamed into place.
    if (file != nullptr && std::fclose(file) != 0)
        ok = false;
    if (ok && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    // After a failure the temporary goes and any earlier plan is still in its place.
    unlink(temporary.c_str());
    *problem = "cannot write '" + path + "': " + std::strerror(error ? error : errno);
    return false;
}

// Needs a plan with at least one frame, for front and back; makePlan guarantees two.
void printPlan(const MoviePlan &p)
{
    int deep = 0;
    for (const PlannedFrame &f : p.frames)
        deep += f.engine == ENGINE_DEEP;
    std::printf("plan:    %zu frames, %d x %d, %g frames/s, %g s (eased %g s at each end)\n", p.frames.size(),
                p.width, p.height, p.fps, p.seconds, p.ease);
    std::printf("zoom:    from %s wide to --at %s, budget %u to %u\n", widthText(viewWidth(p.frames.front().view)).c_str(),
                viewArguments(p.target).c_str(), p.frames.front().budget, p.frames.back().budget);
    std::printf("engines: %d group%s;", static_cast<int>(p.groups.size()), p.groups.size() == 1 ? "" : "s");
    // One pass over the frames for each engine, so the counts come in the order of the engines,
    // and engines without frames are left out.
    for (int e = ENGINE_FLOAT; e <= ENGINE_DEEP; e++) {
        int n = 0;
        for (const PlannedFrame &f : p.frames)
            n += f.engine == e;
        if (n > 0)
            std::printf(" %d %s", n, engineName(e));
    }
    std::printf("%s\n", deep > 0 ? " (the deep frames' groups share a reference orbit each)" : "");
}

} // namespace

int planCommand(int argc, char **argv)
{
    PlanOptions o;
    const int status = parsePlanOptions(argc, argv, &o);
    if (status >= 0)
        return status;
    MoviePlan plan;
    std::string problem;
    // The whole plan is worked out before the disk is touched, so an impossible request leaves no
    // folder behind.
    if (!makePlan(o.request, &plan, &problem))
        return refuse(EXIT_USAGE, problem);

    // An existing name is no error yet; the stat below finds out whether it is a folder. Only the
    // last part of the path is made, so its parent has to exist.
    if (mkdir(o.folder.c_str(), 0755) != 0 && errno != EEXIST)
        return refuse(EXIT_FAILED, "cannot make the folder '" + o.folder + "': " + std::strerror(errno));
    struct stat st;
    if (stat(o.folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return refuse(EXIT_FAILED, "'" + o.folder + "' is not a folder");
    if (access(planPath(o.folder).c_str(), F_OK) == 0 && !o.force)
        return refuse(EXIT_FAILED, "'" + o.folder + "' already holds a plan; give --force to replace it and its frames");
    // The new plan is written before the old frames go, so a failed write costs no frames. If the
    // command is stopped in between, the frames left carry the old digest.
    if (!writePlanFile(o.folder, planText(&plan), &problem))
        return refuse(EXIT_FAILED, problem);
    // Runs without --force too, as a folder may hold frames but no plan.
    const int removed = removeOldFrames(o.folder);
    printPlan(plan);
    if (removed > 0)
        std::printf("removed: %d frames of the plan replaced\n", removed);
    std::printf("next:    mandel-movie render %s\n", o.folder.c_str());
    return 0;
}
