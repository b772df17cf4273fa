// An output file that is claimed before a run and filled after it.
//
// A regular file is written to a temporary file beside it, which replaces
// it only once complete, so a failed or interrupted run leaves nothing
// half-written; the temporary takes the target's permissions and owner
// first. Where the file system has them the temporary is an unnamed file
// (O_TMPFILE), linked in at the commit, so that not even SIGKILL leaves it
// behind; elsewhere it is NAME.XXXXXX. Where replacing would lose something (the target has other hard
// links, or its owner cannot be kept, or its folder may not be written),
// the target is written in place instead, once all its data is ready, as
// the shell's > would. A symlink is followed to its target. A character
// device or a FIFO is written straight through, never replaced. "-", or a
// path to the same pipe or file as standard output, is standard output.
// Anything else (a folder, a block device, a socket) is refused.
//
// Until a temporary is committed or abandoned it is on a list that is
// cleared however the process ends: at exit, on every signal whose default
// action ends the process (which then dies of the signal as it would have),
// and in std::terminate. The temporary's folder stays open meanwhile: the
// temporary is removed, or put in place of the target, in that folder even
// if it has been moved during the run, as a file the shell's > had opened
// would be written where it now is.
#pragma once

#include <cstdio>
#include <string>
#include <sys/types.h>

enum OutputKind {
    OUTPUT_REPLACE,  // a regular file, replaced by a complete temporary
    OUTPUT_IN_PLACE, // a regular file, overwritten once the data is complete
    OUTPUT_THROUGH,  // a character device or FIFO
    OUTPUT_STANDARD, // standard output
};

struct PendingFile {
    std::string path;   // as given
    std::string target; // symlinks followed
    OutputKind kind = OUTPUT_REPLACE;
    // The file as found: its identity, or the full path it will have.
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string canonical;

    std::FILE *file = nullptr; // where the data goes until the commit
    int folderFd = -1;         // OUTPUT_REPLACE: the target's folder, open from the temporary's creation
    bool unnamed = false;      // OUTPUT_REPLACE: the temporary has no name until the commit (O_TMPFILE)
    std::string tempName;      // OUTPUT_REPLACE: the named temporary beside the target, in that folder
    int targetFd = -1;         // OUTPUT_IN_PLACE: the target, open for writing
};

// Works out where the path leads, creating and opening nothing. Returns
// nullptr, or what is wrong.
const char *resolvePendingFile(const std::string &path, PendingFile *pending);

// Whether two resolved outputs would write the same file.
bool sameFile(const PendingFile &a, const PendingFile &b);

// Opens the resolved output for its data: the temporary, the device or
// FIFO (which waits for a reader), standard output. Returns nullptr, or
// what is wrong.
const char *openPendingFile(PendingFile *pending);

// Finishes the file: when the data was written in full, puts it in place;
// otherwise throws it away, leaving the target as it was. Returns nullptr,
// or what went wrong.
const char *commitPendingFile(PendingFile *pending, bool written);
