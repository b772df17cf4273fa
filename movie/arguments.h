// Reading the values of command-line options: numbers in bounds, each
// refusal one line naming the option.
#pragma once

#include <string>

// A finite number in [least, most] from text; false with *problem set.
bool numberArgument(const char *option, const char *text, double least, double most, double *value,
                    std::string *problem);
// A whole number in [least, most].
bool integerArgument(const char *option, const char *text, long long least, long long most, long long *value,
                     std::string *problem);

// The word after option argv[*k], moving *k onto it; false with *problem
// when there is none.
bool nextWord(int argc, char **argv, int *k, const char **word, std::string *problem);

// Prints "mandel-movie: PROBLEM" and returns status.
int refuse(int status, const std::string &problem);
