// mandel-bench compare A.json B.json [C.json ...]: records written with
// --json side by side (runs, scores or deep tours, every file of one kind),
// on standard output (standard error when an output file is standard
// output) and optionally as Markdown and HTML.
#pragma once

// argv[0] is "compare". Returns the exit status: 0 when compared, 1 when
// an output cannot be written, 2 for bad arguments, a file that is not a
// record of the kind of the others, or records that cannot be compared
// (one line on standard error says which).
int compareCommand(int argc, char **argv);
