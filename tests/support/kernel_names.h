// The names the programs give their kernels on this architecture, written
// out here rather than read from the table under test: the reports, the
// JSON and the refusals must carry exactly these.
#pragma once

#if defined(__aarch64__)
#define BASE_KERNEL "neon"
#define MULTI_KERNEL "neon-multi"
#define BASE_LABEL "NEON" // as the captions name it
#else
#define BASE_KERNEL "sse"
#define MULTI_KERNEL "sse-multi"
#define BASE_LABEL "SSE"
#endif
