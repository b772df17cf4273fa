// A strict JSON syntax check for the tests: objects, arrays, strings with
// escapes, numbers, true, false and null, nothing else and nothing after.
#pragma once

#include <string>

// Returns "" for a valid document, else what is wrong and where.
std::string jsonProblem(const std::string &text);
