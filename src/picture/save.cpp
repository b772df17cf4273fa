#include "picture/save.h"

#include "counts/frame.h"
#include "shared/version.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string reopenCommand(const ExploreView &view, uint32_t budget, int W, int H)
{
    // The window's size only where the one opened without it could not
    // draw the view (too deep for its wider pixels).
    const bool sized = engineFor(view, START_WIDTH, START_HEIGHT, budget) == ENGINE_NONE;
    return std::string("mandel --explore ") + (sized ? std::to_string(W) + " " + std::to_string(H) + " " : "") +
           "--at " + viewArguments(view) + " --iterations " + std::to_string(budget);
}

PngText viewText(const ExploreView &view, uint32_t budget, int W, int H)
{
    return {
        {"Title", "The Mandelbrot set"},
        {"Software", std::string("mandel ") + mandelVersion()},
        {"Comment", reopenCommand(view, budget, W, H)},
        {"mandel-re", view.reText},
        {"mandel-im", view.imText},
        {"mandel-width", widthText(viewWidth(view))},
        {"mandel-iterations", std::to_string(budget)},
    };
}

std::string saveName(std::time_t when, int n)
{
    std::tm local;
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return std::string("mandel-") + stamp + (n > 1 ? "-" + std::to_string(n) : "") + ".png";
}

namespace {

// The signals that would end the program part way through a save (the
// terminal hanging up, an interrupt, termination) are held while it runs,
// whichever thread they reach, and taken as they would have been once it
// is done: so the picture is whole under its name, or not there at all.
class SignalsHeldBack {
public:
    SignalsHeldBack()
    {
        for (int k = 0; k < COUNT; k++) {
            came[k] = 0;
            struct sigaction hold = {};
            hold.sa_handler = note;
            sigemptyset(&hold.sa_mask);
            hold.sa_flags = SA_RESTART;
            kept[k] = sigaction(SIGNALS[k], nullptr, &previous[k]) == 0 && previous[k].sa_handler != SIG_IGN &&
                      sigaction(SIGNALS[k], &hold, nullptr) == 0;
        }
    }
    ~SignalsHeldBack()
    {
        for (int k = 0; k < COUNT; k++)
            if (kept[k])
                sigaction(SIGNALS[k], &previous[k], nullptr);
        for (int k = 0; k < COUNT; k++)
            if (kept[k] && came[k])
                raise(SIGNALS[k]);
    }
    SignalsHeldBack(const SignalsHeldBack &) = delete;
    SignalsHeldBack &operator=(const SignalsHeldBack &) = delete;

private:
    static constexpr int COUNT = 3;
    static constexpr int SIGNALS[COUNT] = {SIGHUP, SIGINT, SIGTERM};
    static volatile sig_atomic_t came[COUNT];

    static void note(int sig)
    {
        for (int k = 0; k < COUNT; k++)
            if (SIGNALS[k] == sig)
                came[k] = 1;
    }

    struct sigaction previous[COUNT];
    bool kept[COUNT];
};

volatile sig_atomic_t SignalsHeldBack::came[SignalsHeldBack::COUNT];

// Gives the complete file at `from` the name `to` if no file has it: false
// with errno EEXIST if one has. Where the file system cannot rename so, a
// second link is made and the first removed.
bool nameIfFree(const std::string &from, const std::string &to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    if (link(from.c_str(), to.c_str()) != 0)
        return false;
    unlink(from.c_str());
    return true;
}

// The mode a new file gets: 0666 within the umask.
mode_t newFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

std::string saveView(const std::string &folder, std::time_t when, const ExploreView &view, uint32_t budget,
                     const unsigned char *slots, int W, int H, std::string *problem)
{
    return saveFile(
        folder, when, [&](std::FILE *file) { return writeSlotsPng(file, slots, W, H, viewText(view, budget, W, H)); },
        problem);
}

std::string saveFile(const std::string &folder, std::time_t when, const std::function<bool(std::FILE *)> &write,
                     std::string *problem)
{
    const std::string prefix = folder.empty() || folder == "." ? "" : folder + "/";
    const SignalsHeldBack held;
    // Written in full under a name of its own in the same folder first, then
    // given its name, so that no half-written picture ever has it.
    std::string temporary = prefix + ".mandel-save-XXXXXX";
    const int fd = mkostemp(&temporary[0], O_CLOEXEC);
    if (fd < 0) {
        *problem = "cannot create a file in '" + (prefix.empty() ? std::string(".") : folder) +
                   "': " + std::strerror(errno);
        return "";
    }
    fchmod(fd, newFileMode());
    std::FILE *file = fdopen(fd, "wb");
    if (file == nullptr) {
        *problem = "cannot write '" + temporary + "': " + std::strerror(errno);
        close(fd);
        unlink(temporary.c_str());
        return "";
    }
    const bool written = write(file);
    const int error = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        *problem = "cannot write '" + temporary + "': " + std::strerror(written ? errno : error);
        unlink(temporary.c_str());
        return "";
    }
    for (int n = 1; n < 10000; n++) {
        const std::string path = prefix + saveName(when, n);
        if (nameIfFree(temporary, path))
            return path;
        if (errno != EEXIST) {
            *problem = "cannot name the picture '" + path + "': " + std::strerror(errno);
            unlink(temporary.c_str());
            return "";
        }
    }
    unlink(temporary.c_str());
    *problem = "no free name for " + saveName(when, 1) + " in '" + folder + "'";
    return "";
}
