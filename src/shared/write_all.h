// Writing a whole buffer to a file descriptor: write(2) may take less than
// it is given, or be interrupted by a signal before it takes anything.
#pragma once

#include <cstddef>

// Writes all `size` bytes at `data` to fd, going on after short writes and
// EINTR; false at the first other failure (errno says which).
bool writeAll(int fd, const void *data, std::size_t size);
