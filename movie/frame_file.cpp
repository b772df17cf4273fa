/*
 * Stores and verifies numbered PNG frames. writeFrameFile puts finished bytes on disk through a
 * temporary; checkFrameFile goes the other way, letting readPngInfo parse a file and then
 * comparing its tag and size with the plan. removeStaleTemporaries depends on the host and process
 * number that temporaryPath puts into a name, so the two must change together. Failures come back
 * as a value, and nothing is printed.
 */
#include "movie/frame_file.h"

#include "shared/write_all.h"

#include <png.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

std::string framePath(const std::string &folder, int number)
{
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06d.png", number);
    return folder + name;
}

std::string frameTag(int number, const std::string &digest)
{
    return std::to_string(number) + " " + digest;
}

std::string hostName()
{
    // The zeroed buffer, offered one byte short, stays null-terminated even if a long name is cut.
    char name[256] = "";
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "localhost";
    return name;
}

namespace {

// ".frame-000012.png.HOST.PID.tmp": hidden from the final names, and
// telling which process left it.
std::string temporaryPath(const std::string &folder, int number)
{
    char name[48];
    std::snprintf(name, sizeof name, "/.frame-%06d.png.", number);
    return folder + name + hostName() + "." + std::to_string(getpid()) + ".tmp";
}

} // namespace

bool writeFrameFile(const std::string &folder, int number, const std::vector<unsigned char> &bytes,
                    std::string *problem)
{
    const std::string temporary = temporaryPath(folder, number);
    const std::string final = framePath(folder, number);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        *problem = "cannot write frame " + std::to_string(number) + " in '" + folder + "': " + std::strerror(errno);
        return false;
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    bool ok = writeAll(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
    // The calls below can change errno, so the first failure's value is kept for the message; it
    // means nothing while ok holds.
    int error = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && rename(temporary.c_str(), final.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlink(temporary.c_str());
        *problem = "cannot write frame " + std::to_string(number) + " in '" + folder + "': " + std::strerror(error);
    }
    return ok;
}

namespace {

struct PngReading {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::FILE *file = nullptr;
    ~PngReading()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (file)
            std::fclose(file);
    }
};

void quietWarning(png_structp, png_const_charp) {}

// libpng's errors kept for the one line that reports them, not printed.
void keptError(png_structp png, png_const_charp message)
{
    *static_cast<std::string *>(png_get_error_ptr(png)) = message;
    // libpng requires that an error handler does not return; this jumps to the setjmp in
    // readPngInfo.
    png_longjmp(png, 1);
}

} // namespace

PngRead readPngInfo(const std::string &path, bool whole, PngInfo *info, std::string *why)
{
    PngReading r;
    r.file = std::fopen(path.c_str(), "rb");
    if (r.file == nullptr) {
        *why = std::strerror(errno);
        return errno == ENOENT ? PngRead::MISSING : PngRead::DAMAGED;
    }
    unsigned char signature[8];
    if (std::fread(signature, 1, 8, r.file) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        *why = "not a PNG file";
        return PngRead::DAMAGED;
    }
    std::string error;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, keptError, quietWarning);
    r.info = r.png ? png_create_info_struct(r.png) : nullptr;
    if (r.info == nullptr) {
        *why = "out of memory";
        return PngRead::DAMAGED;
    }
    // Declared before setjmp, so that a jump back from a libpng error does not bypass the vector's
    // destructor.
    std::vector<unsigned char> row;
    if (setjmp(png_jmpbuf(r.png))) {
        *why = "damaged or cut short (" + error + ")";
        return PngRead::DAMAGED;
    }
    png_init_io(r.png, r.file);
    // The signature check above has already consumed these eight bytes, so libpng must not expect
    // them again.
    png_set_sig_bytes(r.png, 8);
    png_read_info(r.png, r.info);
    png_textp text = nullptr;
    int count = 0;
    // png_read_info stops at the pixel data, so a tag is found only if its chunk comes before the
    // pixels.
    png_get_text(r.png, r.info, &text, &count);
    info->text.clear();
    for (int k = 0; k < count; k++)
        info->text[text[k].key].assign(text[k].text, text[k].text_length);
    info->width = static_cast<int>(png_get_image_width(r.png, r.info));
    info->height = static_cast<int>(png_get_image_height(r.png, r.info));
    if (whole) {
        row.resize(png_get_rowbytes(r.png, r.info));
        // An interlaced PNG takes 7 passes over the rows, any other just 1. One row buffer is
        // overwritten throughout, since only the decoding matters here.
        const int passes = png_set_interlace_handling(r.png);
        for (int pass = 0; pass < passes; pass++)
            for (int j = 0; j < info->height; j++)
                png_read_row(r.png, row.data(), nullptr);
        // Reads on to the closing chunk, so a file cut off after its last row counts as damaged
        // too.
        png_read_end(r.png, nullptr);
    }
    return PngRead::READ;
}

FrameState checkFrameFile(const std::string &path, int number, const std::string &digest, int W, int H, bool whole,
                          std::string *why)
{
    PngInfo info;
    const PngRead read = readPngInfo(path, whole, &info, why);
    if (read != PngRead::READ)
        return read == PngRead::MISSING ? FrameState::MISSING : FrameState::DAMAGED;
    const auto tag = info.text.find("mandel-movie-frame");
    if (tag == info.text.end()) {
        *why = "not a frame of a movie";
        return FrameState::FOREIGN;
    }
    // Number and digest are compared together, so a frame of the right plan copied to another
    // number's name is refused as well.
    if (tag->second != frameTag(number, digest)) {
        *why = "frame \"" + tag->second + "\", not frame \"" + frameTag(number, digest) + "\" of this plan";
        return FrameState::FOREIGN;
    }
    if (info.width != W || info.height != H) {
        *why = std::to_string(info.width) + " x " + std::to_string(info.height) + " pixels, not " + std::to_string(W) +
               " x " + std::to_string(H);
        return FrameState::FOREIGN;
    }
    return FrameState::OURS;
}

int removeStaleTemporaries(const std::string &folder)
{
    DIR *dir = opendir(folder.c_str());
    if (dir == nullptr)
        return 0;
    // Temporaries and render notes both name their host and process:
    // ".frame-000012.png.HOST.PID.tmp", ".render.HOST.PID.json".
    const std::string mine = "." + hostName() + ".";
    int removed = 0;
    while (const dirent *e = readdir(dir)) {
        const std::string name = e->d_name;
        // A process number means something only on its own host, so other hosts' files are left
        // alone. On host box, .frame-000012.png.box.4321.tmp matches at ".box." and strtol then
        // reads 4321.
        const size_t at = name.find(mine);
        if ((name.rfind(".frame-", 0) != 0 && name.rfind(".render.", 0) != 0) || at == std::string::npos)
            continue;
        char *end = nullptr;
        const long pid = std::strtol(name.c_str() + at + mine.size(), &end, 10);
        // Signal 0 sends nothing and only tests whether the process exists. ESRCH means it is
        // gone; EPERM means it runs under another user, so its file stays. Zero and negative
        // numbers would address process groups, hence pid > 0.
        if (pid > 0 && *end == '.' && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH &&
            unlink((folder + "/" + name).c_str()) == 0)
            removed++;
    }
    closedir(dir);
    return removed;
}
