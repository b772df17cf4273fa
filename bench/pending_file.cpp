/*
 * Opening makes a uniquely named temporary in the target's own folder, so that the commit can put
 * it in place with a rename inside one filesystem. Both functions hand the first failure back
 * through errno, saving it around the clean-up calls.
 */
#include "pending_file.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

bool openPendingFile(const std::string &path, PendingFile *pending)
{
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    std::string temp = path + ".XXXXXX";
    // mkstemp fills in the X's within temp itself, which then holds the real name.
    const int fd = mkstemp(&temp[0]);
    if (fd < 0)
        return false;
    std::FILE *file = fdopen(fd, "wb");
    if (file == nullptr) {
        const int saved = errno;
        close(fd);
        unlink(temp.c_str());
        errno = saved;
        return false;
    }
    pending->path = path;
    pending->tempPath = temp;
    pending->file = file;
    return true;
}

bool commitPendingFile(PendingFile *pending, bool written)
{
    bool ok = written && !std::ferror(pending->file);
    int saved = errno;
    if (std::fclose(pending->file) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    pending->file = nullptr;
    // mkstemp creates the file private to its owner; give it the usual
    // permissions of a new file.
    const mode_t mask = umask(0);
    // The mask can be read only by setting it, so it is put back at once.
    umask(mask);
    // With a mask of 022 this gives 0644.
    chmod(pending->tempPath.c_str(), 0666 & ~mask);
    if (ok && std::rename(pending->tempPath.c_str(), pending->path.c_str()) == 0)
        return true;
    if (ok)
        saved = errno;
    unlink(pending->tempPath.c_str());
    errno = saved;
    return false;
}
