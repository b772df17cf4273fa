/*
 * Caps team size: 64 processors give 1024, 2048 give 2048.
 */
#include "mandel/threads.h"

#include <algorithm>
#include <omp.h>

int mostThreads()
{
    return std::max(1024, omp_get_num_procs());
}
