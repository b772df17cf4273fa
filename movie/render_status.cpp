/*
 * Keeps one small JSON note per rendering process in the movie's folder and reads back those of
 * renders still at work. A writer replaces its note whole at each write and removes it when its
 * object goes; a reader scans the folder and drops notes that are too old or whose process has
 * ended. The two sides share only the folder, the file name's shape and the JSON keys, so a change
 * to one needs the same change in the other.
 */
#include "movie/render_status.h"

#include "movie/frame_file.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <unistd.h>

namespace {
// A note older than this is of a render that stopped without removing it
// (killed, or its machine went away).
constexpr double STALE_SECONDS = 300;
} // namespace

double secondsSinceEpoch()
{
    // Wall clock rather than a steady one, because other machines compare the value with their own
    // time.
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Host and process id keep the notes of renders that share a folder apart.
RenderNoteFile::RenderNoteFile(const std::string &folder)
    : path(folder + "/.render." + hostName() + "." + std::to_string(getpid()) + ".json")
{
}

RenderNoteFile::~RenderNoteFile()
{
    unlink(path.c_str());
}

void RenderNoteFile::write(RenderNote n)
{
    // Whatever the caller put in these three fields is replaced.
    n.host = hostName();
    n.pid = getpid();
    n.updated = secondsSinceEpoch();
    const nlohmann::json j = {{"host", n.host},   {"pid", n.pid},
                              {"share", n.share}, {"to_draw", n.toDraw},
                              {"drawn", n.drawn}, {"frames_per_second", n.framesPerSecond},
                              {"updated", n.updated}, {"width", n.width}};
    // A note is only a help for status: one that cannot be written is let go.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary);
        out << j.dump() << "\n";
        if (!out)
            return;
    }
    // The rename swaps the finished note in at one stroke, so a reader finds the old text or the
    // new. The temporary name ends in .tmp, which the reader's .json test passes over.
    std::rename(temporary.c_str(), path.c_str());
}

std::vector<RenderNote> runningRenders(const std::string &folder)
{
    std::vector<RenderNote> notes;
    DIR *dir = opendir(folder.c_str());
    if (dir == nullptr)
        return notes;
    const double now = secondsSinceEpoch();
    const std::string host = hostName();
    while (const dirent *e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name.rfind(".render.", 0) != 0 || name.size() < 5 || name.compare(name.size() - 5, 5, ".json") != 0)
            continue;
        try {
            std::ifstream in(folder + "/" + name);
            const nlohmann::json j = nlohmann::json::parse(in);
            RenderNote n;
            n.host = j.at("host");
            n.pid = j.at("pid");
            n.share = j.at("share");
            n.toDraw = j.at("to_draw");
            n.drawn = j.at("drawn");
            n.framesPerSecond = j.at("frames_per_second");
            n.updated = j.at("updated");
            n.width = j.at("width");
            // Signal 0 only asks whether the process exists. Any error but ESRCH, such as EPERM
            // for another user's process, still means it is there; a process id from another host
            // says nothing here, so those notes are judged by age alone.
            const bool gone = n.host == host && kill(static_cast<pid_t>(n.pid), 0) != 0 && errno == ESRCH;
            if (!gone && now - n.updated < STALE_SECONDS)
                notes.push_back(n);
        } catch (const nlohmann::json::exception &) {
            // Half written by its render or not one of ours: not counted.
        }
    }
    closedir(dir);
    return notes;
}
