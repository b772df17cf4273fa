#include "picture/save.h"

#include "shared/version.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

std::string reopenCommand(const ExploreView &view, uint32_t budget)
{
    return "mandel --explore --at " + viewArguments(view) + " --iterations " + std::to_string(budget);
}

PngText viewText(const ExploreView &view, uint32_t budget)
{
    return {
        {"Title", "The Mandelbrot set"},
        {"Software", std::string("mandel ") + mandelVersion()},
        {"Comment", reopenCommand(view, budget)},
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

std::string saveView(const std::string &folder, std::time_t when, const ExploreView &view, uint32_t budget,
                     const unsigned char *slots, int W, int H, std::string *problem)
{
    const std::string prefix = folder.empty() || folder == "." ? "" : folder + "/";
    for (int n = 1; n < 10000; n++) {
        const std::string name = saveName(when, n);
        const std::string path = prefix + name;
        // O_EXCL: the name is ours only if no file had it.
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            *problem = "cannot create '" + path + "': " + std::strerror(errno);
            return "";
        }
        std::FILE *file = fdopen(fd, "wb");
        if (file == nullptr) {
            *problem = "cannot write '" + path + "': " + std::strerror(errno);
            close(fd);
            unlink(path.c_str());
            return "";
        }
        const bool written = writeSlotsPng(file, slots, W, H, viewText(view, budget));
        const int error = errno;
        const bool closed = std::fclose(file) == 0;
        if (!written || !closed) {
            *problem = "cannot write '" + path + "': " + std::strerror(written ? errno : error);
            unlink(path.c_str());
            return "";
        }
        return path;
    }
    *problem = "no free name for " + saveName(when, 1) + " in '" + folder + "'";
    return "";
}
