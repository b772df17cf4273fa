// mandel-bench score: the fixed suite, its two scores and its reports.
#pragma once


// argv[0] is "score". Returns the exit status: 0 done, 1 a file that could
// not be written, 2 bad arguments or an output that cannot be claimed.
int scoreCommand(int argc, char **argv);
