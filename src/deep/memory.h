// MPFR takes its memory through GMP, whose default on failure is to abort
// the process. With this, a failed allocation of a high-precision number
// ends the program with one line on standard error and status 1 instead.
#pragma once

// `program` names the program in that line; it must outlive the run.
void exitWhenNumbersRunOutOfMemory(const char *program);
