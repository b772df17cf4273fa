/*
 * Repeats write(2) from where the last call stopped until the buffer is used up; size 0 succeeds
 * without a call.
 */
#include "shared/write_all.h"

#include <cerrno>
#include <unistd.h>

bool writeAll(int fd, const void *data, std::size_t size)
{
    const char *at = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = write(fd, at, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A 0 counts as failure too: retrying without progress could loop forever.
        if (n <= 0)
            return false;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}
