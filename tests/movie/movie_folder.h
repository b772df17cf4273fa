// Running the real mandel-movie (and mandel-bench) on folders of a test's
// own, and reading back what they wrote.
#pragma once

#include "launcher.h"

#include <map>
#include <string>
#include <vector>

// A temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::string &path() const { return path_; }
    std::string operator/(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

Finished runMovie(const std::vector<std::string> &args, const std::vector<std::string> &env = {},
                  double seconds = 120);
Finished runBench(const std::vector<std::string> &args, double seconds = 120);

// The file's bytes ("" when it cannot be read).
std::string fileBytes(const std::string &path);
// The frame files frame-*.png of a folder, by name, with their bytes.
std::map<std::string, std::string> frameFiles(const std::string &folder);

// A PNG decoded to 8-bit RGB, whatever its colour type; empty when it
// cannot be read.
struct RgbPicture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};
RgbPicture readRgb(const std::string &path);
