// An output file that is claimed before a run and filled after it: the
// data goes to a temporary file beside the target, which replaces the
// target only once complete, so a failed run leaves nothing half-written.
#pragma once

#include <cstdio>
#include <string>

struct PendingFile {
    std::string path;
    std::string tempPath;
    std::FILE *file = nullptr;
};

// Creates the temporary file; on failure returns false with errno set.
bool openPendingFile(const std::string &path, PendingFile *pending);

// Closes the temporary file and moves it over the target, or removes it
// when the data could not be written. Returns false with errno set on failure.
bool commitPendingFile(PendingFile *pending, bool written);
