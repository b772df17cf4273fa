// The frames of a movie folder as files: frame-NNNNNN.png, numbered from
// 1, each written under a temporary name of its own (host and process)
// and renamed to its final name only once complete and on disk, so that a
// name that exists always holds a whole frame. Every frame carries the
// text chunk mandel-movie-frame, "NUMBER DIGEST": its number and the
// plan's digest.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// "DIR/frame-000012.png" for frame number 12.
std::string framePath(const std::string &folder, int number);

// The value of the mandel-movie-frame chunk.
std::string frameTag(int number, const std::string &digest);

// Writes the bytes to framePath through a temporary in the same folder:
// written, flushed to disk, renamed. False with one line in *problem (the
// temporary removed) when any step fails, a full disk among them.
bool writeFrameFile(const std::string &folder, int number, const std::vector<unsigned char> &bytes,
                    std::string *problem);

// What a frame file holds, as far as asked.
enum class FrameState {
    MISSING, // no file under the name
    OURS,    // its chunks say this frame of this plan
    FOREIGN, // readable, but another frame, plan or size
    DAMAGED, // not a PNG that reads to its end
};

// Checks the file's header and text chunks (and with `whole` every byte of
// its pixels, whose checksums libpng verifies) against frame `number` of
// a W x H plan with this digest. *why says what is wrong.
FrameState checkFrameFile(const std::string &path, int number, const std::string &digest, int W, int H, bool whole,
                          std::string *why);

// A PNG file's size and text chunks.
struct PngInfo {
    int width = 0, height = 0;
    std::map<std::string, std::string> text;
};
enum class PngRead { READ, MISSING, DAMAGED };
// Reads the header and text chunks before the pixels; with `whole` also
// every row and the end, so that any damage to the pixels shows in their
// checksums. *why says what is wrong unless READ.
PngRead readPngInfo(const std::string &path, bool whole, PngInfo *info, std::string *why);

// Removes the temporaries and render notes (movie/render_status.h) that
// this host's renders left when they were killed: those of processes no
// longer running. Returns how many.
int removeStaleTemporaries(const std::string &folder);

// This machine's name, for temporaries and the renders' status files.
std::string hostName();
