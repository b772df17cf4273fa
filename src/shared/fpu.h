#pragma once

// Sets the calling thread's flush-to-zero mode: on x86-64 the SSE
// flush-to-zero bit, and denormals-are-zero where the processor has it; on
// 64-bit ARM the FZ bit of FPCR. Threads started afterwards inherit it.
void setFlushToZero();
