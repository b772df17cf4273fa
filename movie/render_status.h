// What a running render tells others: DIR/.render.HOST.PID.json, written
// again after every frame, so that `status` on any machine that sees the
// folder can say how fast the renders go and how long is left.
#pragma once

#include <string>
#include <vector>

struct RenderNote {
    std::string host;
    long pid = 0;
    std::string share;        // "shard 2/8", "frames 1-100", "all"
    int toDraw = 0;           // frames of its share not drawn when it started
    int drawn = 0;            // frames it drew since
    double framesPerSecond = 0;
    double updated = 0;       // seconds since the epoch
    std::string width;        // of the frame drawn last, as text
};

class RenderNoteFile {
public:
    RenderNoteFile(const std::string &folder);
    ~RenderNoteFile(); // removes the file
    void write(RenderNote note);

private:
    std::string path;
};

// The notes of renders that are running: updated in the last few minutes,
// and, on this host, by a process that is still there.
std::vector<RenderNote> runningRenders(const std::string &folder);

double secondsSinceEpoch();
