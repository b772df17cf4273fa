/*
 * Puts GMP's allocation on malloc, realloc and free, ending the program on failure because GMP's
 * callbacks must not return null.
 */
#include "deep/memory.h"

#include <gmp.h>

#include <cstdio>
#include <cstdlib>

namespace {

const char *programName = "mandel";

[[noreturn]] void outOfMemory()
{
    std::fprintf(stderr, "%s: out of memory for a high-precision number\n", programName);
    std::exit(1);
}

void *allocate(size_t size)
{
    void *p = std::malloc(size);
    if (!p)
        outOfMemory();
    return p;
}

void *reallocate(void *old, size_t, size_t size)
{
    void *p = std::realloc(old, size);
    if (!p)
        outOfMemory();
    return p;
}

void release(void *p, size_t)
{
    std::free(p);
}

} // namespace

void exitWhenNumbersRunOutOfMemory(const char *program)
{
    programName = program;
    // Install before any GMP or MPFR number exists, or blocks from the previous allocator could
    // reach this realloc or free.
    mp_set_memory_functions(allocate, reallocate, release);
}
