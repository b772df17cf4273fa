// The CTest fixture that runs the shared tours once per suite run: every
// tour into a folder of its own under the folder given, where the report
// tests then find it (MANDEL_BENCH_TOURS). Ends with 1 if a tour failed.
#include "short_tour.h"

#include <cstdio>
#include <sys/stat.h>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_tours FOLDER\n");
        return 2;
    }
    mkdir(argv[1], 0755);
    return runSharedTours(argv[1]) ? 0 : 1;
}
