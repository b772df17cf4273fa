/*
 * Gives a test a scratch folder, runs the two programs to their end through the launcher, and
 * reads back what they left on disk. The readers report no errors: a file, folder or picture that
 * cannot be opened comes back empty, so a test has to check for that itself.
 */
#include "movie_folder.h"

#include <png.h>

#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>

TempFolder::TempFolder()
{
    // mkdtemp writes the chosen name over the X's, so this must be a writable array. If it fails,
    // path_ stays empty and the destructor removes nothing.
    char name[] = "/tmp/mandel-movie-test-XXXXXX";
    if (mkdtemp(name) != nullptr)
        path_ = name;
}

TempFolder::~TempFolder()
{
    if (!path_.empty()) {
        // With an error code a failed removal is not thrown out of the destructor, which would end
        // the test program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

Finished runMovie(const std::vector<std::string> &args, const std::vector<std::string> &env, double seconds)
{
    Launch launch;
    launch.program = MANDEL_MOVIE_PATH;
    launch.args = args;
    launch.env = env;
    return runToEnd(launch, seconds);
}

Finished runBench(const std::vector<std::string> &args, double seconds)
{
    Launch launch;
    launch.program = MANDEL_BENCH_PATH;
    launch.args = args;
    return runToEnd(launch, seconds);
}

std::string fileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::map<std::string, std::string> frameFiles(const std::string &folder)
{
    std::map<std::string, std::string> files;
    DIR *dir = opendir(folder.c_str());
    if (dir == nullptr)
        return files;
    while (const dirent *e = readdir(dir)) {
        const std::string name = e->d_name;
        // Searching backwards from position 0 matches a prefix only, so a name such as
        // ".frame-..." is left out.
        if (name.rfind("frame-", 0) == 0)
            files[name] = fileBytes(folder + "/" + name);
    }
    closedir(dir);
    return files;
}

RgbPicture readRgb(const std::string &path)
{
    RgbPicture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return picture;
    // The format has to be set before PNG_IMAGE_SIZE, which works out the buffer's size from it.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return picture;
    }
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgb = std::move(rgb);
    return picture;
}
