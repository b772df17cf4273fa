// The commands of mandel-movie. Each takes the words after its name and
// returns the exit status: 0 done, 1 it could not be done (one line on
// standard error saying why), 2 a bad command line.
#pragma once

int planCommand(int argc, char **argv);
int renderCommand(int argc, char **argv);
int encodeCommand(int argc, char **argv);
int statusCommand(int argc, char **argv);

constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;
