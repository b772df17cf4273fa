#pragma once

// Sets the calling thread's SSE flush-to-zero bit, and denormals-are-zero
// where the processor has it. Threads started afterwards inherit the bits.
void setFlushToZero();
